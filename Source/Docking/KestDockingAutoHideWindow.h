#pragma once

// One edge of the site for auto-hidden panels: a strip with one tab per hidden panel
// and the popup (the auto-hide layout panel) that slides a chosen panel out over the
// site. Both are child widgets of the site layout; the engine owns the window, the
// strip belongs to the window, and the popup is a node the engine owns.
//
// Two geometry passes, sides in the order left, right, top, bottom:
//   SetGeometryEx    each strip takes its band off the site rectangle, so the left
//                    and right strips run the full height;
//   UpdateGeometryEx tab bars and popups; a left or right strip leaves the corners to
//                    a shown top or bottom strip.
// The tabs face the site: a left strip has its tabs on the right, and so on.

#include <memory>

#include "KestDockingPanel.h"
#include "KestDockingTabBar.h"

class TKestDockAutoHideLayoutPanel;

// The strip's tabs: one per auto-hidden control panel, side set by the window.
class TKestDockAutoHideTabBar : public TKestDockTabBar
{
    Q_OBJECT

public:
    explicit TKestDockAutoHideTabBar(TKestDockPanelManager *Manager, QWidget *Parent = nullptr);
};

class TKestDockAutoHideWindow : public TKestDockCustomWindow
{
public:
    TKestDockAutoHideWindow(TKestDockPanelManager *Manager, TKestDockPanelArea DockArea);
    ~TKestDockAutoHideWindow() override;

    TKestDockPanelArea GetDockArea() const { return FDockArea; }
    bool IsHorizontal() const { return FHorizontal; }
    TKestDockAutoHideLayoutPanel *GetAutoHidePanel() const { return FAutoHidePanel; }
    TKestDockAutoHideTabBar *TabBar() const { return FTabBar; }
    QWidget *Strip() const { return FLayout.get(); }
    TRectF BarRect() const { return FBarRect; }

    void SetLayoutPanel(TKestDockLayoutPanel *LayoutPanel) override;
    void UpdateDockSite() override;
    void Show() override;
    void Hide() override;
    void DoRaise() override;
    bool IsVisible() const override;

    TRectF SetGeometryEx(const TRectF &Rect) override;
    void UpdateGeometryEx() override;
    bool FindTabbedPanelToHide(TKestDockPanelBase *Panel) override;
    bool HasShownPanel() const override;
    bool Contains(const QWidget *Control) const override;
    void CloseActivePanel(bool Animated) override;
    void ChildLayoutChanged() override { DoRebuildTabs(); }

    // The tabs again from the popup's groups, keeping the selected index when valid.
    void DoRebuildTabs();
    // The tab control's change: whatever is out closes at once, and the panel of the
    // tab opens unless it was the one out (a second click closes it).
    void TabChanged(int Index);
    // Gives the strip back to the engine; only an empty strip goes.
    void CloseWindow();

private:
    int StripThickness() const;
    bool HasShownStrip(TKestDockPanelArea Side) const;
    std::vector<TKestDockControlPanel *> HiddenPanels() const;

    std::unique_ptr<QWidget> FLayout;          // the strip; a child of the site layout
    TKestDockAutoHideTabBar *FTabBar;          // child widget of the strip
    TKestDockAutoHideLayoutPanel *FAutoHidePanel = nullptr; // the root, not owned
    TRectF FBarRect;
    TKestDockPanelArea FDockArea;
    bool FHorizontal;
};

// The manager's auto-hide window kind: a window for Side with a new, empty popup.
std::unique_ptr<TKestDockCustomWindow> CreateDockAutoHideWindow(TKestDockPanelManager *Manager, TKestDockPanelArea Side);
