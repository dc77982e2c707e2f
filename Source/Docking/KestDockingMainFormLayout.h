#pragma once

// The site layout "RootLayout": the widget the engine parents the root split and the
// auto-hide strips to. It fills its site, lays the docking site out on every resize,
// and on destruction first unlinks its manager, so that the engine takes the docking
// nodes out before Qt frees the layout's children.
//
// TKestDockMainForm: a ready-made tool form with its own site layout and manager.

#include <QPointer>
#include <QWidget>

#include "KestCustomForm.h"
#include "KestDockingTypes.h"

class TKestDockControlPanel;
class TKestDockCustomWindow;
class TKestDockPanelBase;

class TKestDockMainFormLayout : public QWidget
{
    Q_OBJECT

public:
    explicit TKestDockMainFormLayout(QWidget *Parent = nullptr);
    ~TKestDockMainFormLayout() override;

    // Out of line: the manager's header includes this one.
    TKestDockPanelManager *DockPanelManager() const;
    void SetDockPanelManager(TKestDockPanelManager *Manager);
    void UpdateGeometry();
    // The least size the docking site shows every group's title bar at; a main form
    // that holds this layout takes it into its own minimum (no other owner does).
    void SetSiteMinimumSize(QSize Size);
    QSize SiteMinimumSize() const { return FSiteMinimumSize; }

    QWidget *GetMenuBar() const { return FMenuBar; }
    void SetMenuBar(QWidget *MenuBar) { FMenuBar = MenuBar; }
    QWidget *GetStatusBar() const { return FStatusBar; }
    void SetStatusBar(QWidget *StatusBar) { FStatusBar = StatusBar; }
    QWidget *GetCentralControl() const { return FCentralControl; }
    void SetCentralControl(QWidget *Control) { FCentralControl = Control; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    QPointer<TKestDockPanelManager> FDockPanelManager; // not owned
    QPointer<QWidget> FMenuBar;                        // not owned
    QPointer<QWidget> FStatusBar;                      // not owned
    QPointer<QWidget> FCentralControl;                 // not owned
    QSize FSiteMinimumSize{0, 0};
};

class TKestDockMainForm : public TKestCustomForm
{
    Q_OBJECT

public:
    explicit TKestDockMainForm(QWidget *Owner = nullptr);
    ~TKestDockMainForm() override;

    TKestDockPanelManager *DockPanelManager() const;
    TKestDockMainFormLayout *FormLayout() const { return FFormLayout; }

    QWidget *GetMenuBar() const { return FFormLayout->GetMenuBar(); }
    void SetMenuBar(QWidget *MenuBar);
    QWidget *GetStatusBar() const { return FFormLayout->GetStatusBar(); }
    void SetStatusBar(QWidget *StatusBar);
    QWidget *GetCentralControl() const { return FFormLayout->GetCentralControl(); }
    void SetCentralControl(QWidget *Control) { FFormLayout->SetCentralControl(Control); }

    TKestDockCustomWindow *AddDockWindow(TKestDockPanelBase *Panel, const TRect &ScreenRect);
    TKestDockControlPanel *AddDockPanel(const QString &Title, TKestDockPanelArea Area, TKestDockPanelBase *TargetPanel);
    TKestDockControlPanel *AddDockPanel(const QString &Title, TSizeF DefaultSize, TKestDockPanelArea Area,
                                        TKestDockPanelBase *TargetPanel);
    void InsertDockPanel(TKestDockPanelBase *Panel, TKestDockPanelArea Area, TKestDockPanelBase *TargetPanel);
    void InsertDockPanel(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelArea Area,
                         TKestDockPanelBase *TargetPanel);
    void RemoveDockPanel(TKestDockPanelBase *Panel);
    void ClearDockPanels();

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    friend class TKestDockMainFormLayout;
    void ArrangeChildren();
    void UpdateMinimumSize();

    TKestDockMainFormLayout *FFormLayout; // child widget
};
