#pragma once

// A tab group: control panels stacked on each other, the active one shown, and a tab
// strip along the bottom while it holds more than one panel (never inside an
// auto-hide strip). An emptied group is "preserved": it keeps no geometry but stays
// in the tree while some control panel names it as its owner, so the panel can come
// back to it. The group wires its panels' title-bar buttons to its own handlers.

#include <QPointer>

#include <vector>

#include "KestDockingLayoutPanel.h"

class TKestDockControlPanel;
class TKestDockPanelTabBar;
class TKestDockTitleBar;

class TKestDockTabbedLayoutPanel : public TKestDockLayoutPanel
{
    Q_OBJECT

public:
    explicit TKestDockTabbedLayoutPanel(TKestDockPanelManager *Manager,
                                        const QString &ClassName = KestDockClass::TabbedLayout);
    ~TKestDockTabbedLayoutPanel() override;

    Kind GetLayoutType() const override { return Kind::Tabbed; }

    void InsertChildPanel(TKestDockPanelBase *Panel) override;
    void RemoveChildPanel(TKestDockPanelBase *Panel) override;
    void Init(TKestDockPanelBase *Panel);
    TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap) override;
    void Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap) override;
    void ResetForLoad() override;

    TKestDockControlPanel *ActivePanel() const { return FActivePanel; }
    void SetActivePanel(TKestDockControlPanel *Panel, bool Focus, bool Update);
    void ShowChildPanel(TKestDockControlPanel *Panel, bool Focus);
    QString GetTitle() const;
    bool IsActive() const { return FActive; }
    bool IsPreserved() const { return FPreserved; }
    void SetTitleVisible(bool Visible) { FTitleVisible = Visible; }
    virtual bool IsTitleVisible() const;
    virtual bool IsTabsVisible() const;
    void RestoreFocus();
    // The tab strip, one tab per child in child order. It is made when first needed
    // and brought up to date when asked for, so a batch of changes rebuilds it once.
    TKestDockPanelTabBar *PanelTabBar() const;
    TKestDockTabPosition GetTabPosition() const { return TKestDockTabPosition::BottomTabPosition; }
    void SetTabPosition(TKestDockTabPosition Position);

    bool IsAutoHide() const override;
    bool CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center) override;
    // Whether a drag pointer at the screen point targets this group as a tab drop.
    bool CanDockInRect(const TRect &Rect, const TPoint &Point) const;
    void GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const override;
    void UpdatePanel(bool ActivateChanged) override;
    void SetGeometry(const TRectF &Rect) override;
    void ParentLayoutChanged() override;

    // Stores the group's present size along its side before it is auto-hidden.
    void StoreSizeForAutoHide();
    // Panel, when it next joins this group, goes back to the place it had among the
    // panels there now (it is docked back), not after them.
    void ExpectReturnOf(TKestDockControlPanel *Panel);

    // The title-bar button handlers (public for the menu and for tests).
    void CloseClick();
    void AutoHideClick();

protected:
    virtual void UpdateTabBar();
    virtual void SetChildrenGeometry(const TRectF &Rect);

private:
    void SyncTabs() const;
    void SelectActiveTab() const;
    void TabChanged(int Index);
    void SetPreserved(bool Preserved);
    void ConnectTitleBar(TKestDockControlPanel *Panel);
    static void DisconnectTitleBar(TKestDockControlPanel *Panel);
    int TabBarHeight() const;
    int FormerIndexOf(const TKestDockControlPanel *Panel) const;
    void RecordTabOrder(TKestDockControlPanel *Panel);

    TKestDockControlPanel *FActivePanel = nullptr; // a child
    mutable TKestDockPanelTabBar *FTabBar = nullptr; // child widget, made on demand
    mutable bool FTabsDirty = false;
    bool FTitleVisible = false;
    bool FActive = false;
    bool FMaximized = false;
    bool FEnsureSelectedTab = false;
    bool FPreserved = false;
    // The panels it held in tab order, those that left still where they were.
    std::vector<QPointer<TKestDockControlPanel>> FTabOrder;
    QPointer<TKestDockControlPanel> FReturning;
};
