#pragma once

// TBrowserForm: the docking browser. The demo shell's Contents is the dock site: in its
// centre a tab control of web pages (the manager's central control), on its right the
// tab group of the "Settings", "History" and "Favorites" panels, which the user floats,
// auto-hides, docks again and closes. "New Page" in the menu bar opens another page;
// pages are never closed.
//
//   Form (the shell's, caption "KestDemoForm")
//   └ MainLayout               padding 0, 80 (the header band), 0, 0
//     ├ StyleCustomization
//     ├ MenuBar1               top, 24 high: "New Page"
//     ├ SettingsLayout         hidden
//     └ Contents               the dock site
//   KestDockPanelManager1      the dock panel manager, owned by the form

#include <QPointer>
#include <QTabWidget>

#include "DemoMainForm.h"
#include "KestDockingControlPanel.h"

class QAction;
class QMenuBar;
class TKestDockPanelManager;
class TWebPage;

class TBrowserForm : public TKestDemoForm
{
    Q_OBJECT

public:
    explicit TBrowserForm(QWidget *Owner = nullptr);
    ~TBrowserForm() override;

    QMenuBar *MenuBar1() const { return FMenuBar1; }
    QAction *NewPage() const { return FNewPage; }
    TKestDockPanelManager *KestDockPanelManager1() const { return FKestDockPanelManager1; }
    QTabWidget *GetPages() const { return FPages; }
    // The page of tab Index, or nullptr.
    TWebPage *GetWebPage(int Index) const;
    TKestDockControlPanel *GetSettingsPanel() const { return FSettingsPanel; }
    TKestDockControlPanel *GetHistoryPanel() const { return FHistoryPanel; }
    TKestDockControlPanel *GetFavoritesPanel() const { return FFavoritesPanel; }

    void NewPageClick();

private:
    void CreateControls();
    void FormCreate();
    void CreateToolPanels();
    void AddWebPage();

    // Children of the form, owned through the QObject tree.
    QMenuBar *FMenuBar1 = nullptr;
    QAction *FNewPage = nullptr;
    TKestDockPanelManager *FKestDockPanelManager1 = nullptr;
    // Docking nodes and what they show belong to the manager's tree.
    QPointer<QTabWidget> FPages;
    QPointer<TKestDockControlPanel> FSettingsPanel;
    QPointer<TKestDockControlPanel> FHistoryPanel;
    QPointer<TKestDockControlPanel> FFavoritesPanel;
};
