#pragma once

// A floating dock window: a top-level tool form whose client layout holds the
// window's own title bar on top and a tree of dock panels torn out of the site below.
// The window object owns the form; the engine owns the window and the nodes.
//
// The window's own title bar shows when it holds two or more tab groups; with a
// single group the panels' title bars act as the caption and the form takes the
// group's title.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "KestCustomForm.h"
#include "KestDockingPanel.h"

class QScreen;
class TKestDockControlPanel;
class TKestDockTitleBar;
class TKestDockWindow;

class TKestDockWindowForm : public TKestCustomForm
{
    Q_OBJECT

public:
    explicit TKestDockWindowForm(TKestDockWindow *DockWindow);
    TKestDockWindow *DockWindow() const { return FDockWindow; }

protected:
    void changeEvent(QEvent *Event) override;
    // The contents follow a resize, by the window manager as well as from code.
    void resizeEvent(QResizeEvent *Event) override;

private:
    TKestDockWindow *FDockWindow; // owns the form
};

class TKestDockWindowLayout : public QWidget
{
    Q_OBJECT

public:
    explicit TKestDockWindowLayout(QWidget *Parent);

    TKestDockTitleBar *GetTitleBar() const { return FTitleBar; }
    void SetTitleBar(TKestDockTitleBar *TitleBar);
    QWidget *GetCentralControl() const { return FCentralControl; }
    void SetCentralControl(QWidget *Control);
    // Title bar on top at its default height (when shown), the central control below.
    void UpdateGeometry();

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    TKestDockTitleBar *FTitleBar = nullptr; // child widget
    QPointer<QWidget> FCentralControl;      // child widget while set (a node: the engine owns it)
    bool FResizing = false;                 // within a resize of the layout
};

class TKestDockWindow : public TKestDockCustomWindow
{
public:
    explicit TKestDockWindow(TKestDockPanelManager *Manager);
    ~TKestDockWindow() override;

    // Wraps the panel (a control panel in a new tab group) in a new root split.
    void InitWindow(TKestDockPanelBase *Panel);
    void FinitWindow();

    bool IsFloatingWindow() const override { return true; }
    void SetLayoutPanel(TKestDockLayoutPanel *LayoutPanel) override;
    void Show() override;
    void Hide() override;
    void DoRaise() override;
    bool IsVisible() const override;
    void ShowOnScreen(const TRect &Rect) override;
    void CheckToFinalize() override;
    void ChildLayoutChanged() override;
    void UpdatePanel(bool ActivateChanged) override;
    void UpdateGeometry() override;
    // The window layout takes the form's size (and lays the contents out when that
    // changes).
    void FitLayoutToForm();
    // The form takes the palette of the site's form, so floating windows look like it.
    void UpdateStyle() override;
    // A screen went or its available area changed: the window stays reachable.
    void KeepOnScreen();

    // The active panel when the window holds exactly one tab group.
    TKestDockControlPanel *SelectedPanel() const;
    // Closes every panel of the window that may be closed.
    void CloseDockPanel();
    void SetTitle(const QString &Title);
    TKestDockWindowForm *GetForm() const { return FForm.get(); }
    TKestDockTitleBar *TitleBar() const { return FTitleBar; }
    TRect ScreenGeometry() const;
    // A hidden window stands exactly at Rect (as a layout file has it); the caption
    // rule applies once it is shown.
    void PlaceHidden(const TRect &Rect);
    // Places the form at Rect, its title bar kept on a screen.
    void SetScreenGeometry(const TRect &Rect);
    // A load that takes the window over for another tree places it as a new window:
    // no minimum from what it held before (the whole tree gives it its own).
    void ForgetMinimumSize();
    // The height of the strip that must stay on a screen.
    int CaptionHeight() const;

private:
    void WatchScreens();
    // The form's minimum: its layout's, title bar included, within its screen's area.
    void UpdateMinimumSize();

    std::unique_ptr<TKestDockWindowForm> FForm;
    TKestDockWindowLayout *FLayout;  // child widget of the form
    TKestDockTitleBar *FTitleBar;    // child widget of the layout
};

// Rect made no larger than the available area of a screen and moved so that its top
// CaptionHeight rows lie within it, so that the user can always reach the window's
// title bar, buttons and edges: the given screen, else the one Rect overlaps most,
// else the nearest. Unchanged without screens.
TRect KeepCaptionOnScreen(const TRect &Rect, int CaptionHeight, const QScreen *Screen = nullptr);
// The same for a window the program places (floated from the site, dropped in the open):
// the whole window lies within the available area.
TRect KeepWindowOnScreen(const TRect &Rect, const QScreen *Screen = nullptr);

// The manager's floating window kind: a new window initialised with Panel.
std::unique_ptr<TKestDockCustomWindow> CreateDockWindow(TKestDockPanelManager *Manager, TKestDockPanelBase *Panel);
