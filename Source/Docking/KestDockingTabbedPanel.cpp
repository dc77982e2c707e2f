/*
 * Stacks control panels in one rectangle, shows the active one and mirrors the stack in a tab
 * strip. A change to the child list only marks the strip stale; the next PanelTabBar() call
 * rebuilds it with signals blocked, so a rebuild is not taken for a user's choice. A user's tab
 * click runs the other way, from currentChanged through TabChanged() to SetActivePanel(), which
 * lays the children out and moves the focus. FTabOrder keeps the place of a panel that left, so
 * ExpectReturnOf() followed by InsertChildPanel() can put it back there. Layout sizes the strip
 * first and gives the children the rest.
 */
#include "KestDockingTabbedPanel.h"

#include <QSignalBlocker>

#include <algorithm>

#include "KestAssert.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"

TKestDockTabbedLayoutPanel::TKestDockTabbedLayoutPanel(TKestDockPanelManager *Manager, const QString &ClassName)
    : TKestDockLayoutPanel(Manager, ClassName)
{
}

TKestDockPanelTabBar *TKestDockTabbedLayoutPanel::PanelTabBar() const
{
    // Being const, this can be called from queries; the strip and its stale flag are mutable for
    // that reason. The strip is a child widget of the group, so Qt deletes it with the group.
    if (!FTabBar) {
        auto *Self = const_cast<TKestDockTabbedLayoutPanel *>(this);
        FTabBar = new TKestDockPanelTabBar(DockManager(), Self);
        FTabBar->hide();
        FTabBar->SetTabPosition(TKestDockTabPosition::BottomTabPosition);
        connect(FTabBar->TabControl(), &QTabBar::currentChanged, Self, &TKestDockTabbedLayoutPanel::TabChanged);
        FTabsDirty = true;
    }
    if (FTabsDirty)
        SyncTabs();
    return FTabBar;
}

void TKestDockTabbedLayoutPanel::SyncTabs() const
{
    // Cleared before the work, not after: SelectActiveTab() below returns at once while the flag
    // is set, and the rebuilt strip would then keep the wrong tab selected.
    FTabsDirty = false;
    // Filling the strip can change its current tab. Unblocked, that would reach TabChanged() and
    // replace the active panel.
    const QSignalBlocker Block(FTabBar->TabControl());
    std::vector<TKestDockControlPanel *> Panels;
    for (TKestDockPanelBase *Child : FChildPanelList)
        Panels.push_back(static_cast<TKestDockControlPanel *>(Child));
    FTabBar->SetPanels(Panels);
    SelectActiveTab();
}

TKestDockTabbedLayoutPanel::~TKestDockTabbedLayoutPanel()
{
    // While this destructor body runs, virtual calls still reach this class's overrides; from a
    // base destructor they no longer would.
    LeaveLayoutForDeletion();
}

// ---------------------------------------------------------------------------------
// Tree hooks

void TKestDockTabbedLayoutPanel::InsertChildPanel(TKestDockPanelBase *Panel)
{
    auto *Control = qobject_cast<TKestDockControlPanel *>(Panel);
    KEST_ASSERT(Control);
    // The former place counts for one insertion only: FReturning is dropped here whichever panel
    // arrives. A returning panel already has its entry in FTabOrder, so only the other branch
    // records one.
    const int Former = Control == FReturning ? FormerIndexOf(Control) : -1;
    FReturning = nullptr;
    if (Former >= 0) {
        FChildPanelList.insert(FChildPanelList.begin() + Former, Panel);
    } else {
        FChildPanelList.push_back(Panel);
        RecordTabOrder(Control);
    }
    FPreserved = false;
    FTabsDirty = true;
    // The newcomer becomes the active panel and takes the focus. Code that adds several panels
    // must therefore set the wanted active panel afterwards, as Assign() does.
    SetActivePanel(Control, true, true);
    ConnectTitleBar(Control);
}

void TKestDockTabbedLayoutPanel::ExpectReturnOf(TKestDockControlPanel *Panel)
{
    FReturning = Panel;
}

int TKestDockTabbedLayoutPanel::FormerIndexOf(const TKestDockControlPanel *Panel) const
{
    // Gives the insertion index among the present children, or -1 for a panel not on record. With
    // the order A B C D and only A and D still here, a returning C has A and B before it; A alone
    // is present, so the index is 1 and the tabs become A C D.
    const auto Place = std::find(FTabOrder.begin(), FTabOrder.end(), Panel);
    if (Place == FTabOrder.end())
        return -1;
    // The panels here now that stood before it.
    return int(std::count_if(FChildPanelList.begin(), FChildPanelList.end(), [&](const TKestDockPanelBase *Child) {
        return std::find(FTabOrder.begin(), Place, Child) != Place;
    }));
}

void TKestDockTabbedLayoutPanel::RecordTabOrder(TKestDockControlPanel *Panel)
{
    // Appended as the last tab: right after the tab before it, or where it stood when
    // it is the only one.
    FTabOrder.erase(std::remove_if(FTabOrder.begin(), FTabOrder.end(), [](const auto &P) { return P.isNull(); }),
                    FTabOrder.end());
    // The panel is already the last child when this runs. Entries of panels that left are kept:
    // with the order A B C and only A here, adding D gives A D B C, so a returning B lands after
    // D.
    const auto Kept = std::find(FTabOrder.begin(), FTabOrder.end(), Panel);
    if (FChildPanelList.size() < 2) {
        if (Kept == FTabOrder.end())
            FTabOrder.emplace_back(Panel);
        return;
    }
    if (Kept != FTabOrder.end())
        FTabOrder.erase(Kept);
    // The second last child is the tab just before the new one. It is looked up in FTabOrder only
    // after the erase above, which would have invalidated an earlier iterator.
    const TKestDockPanelBase *Previous = FChildPanelList[FChildPanelList.size() - 2];
    const auto After = std::find(FTabOrder.begin(), FTabOrder.end(), Previous);
    FTabOrder.insert(After == FTabOrder.end() ? After : After + 1, QPointer<TKestDockControlPanel>(Panel));
}

void TKestDockTabbedLayoutPanel::RemoveChildPanel(TKestDockPanelBase *Panel)
{
    KEST_ASSERT(Panel->GetParentPanel() == this);
    const int Index = IndexOfPanel(FChildPanelList, Panel);
    KEST_ASSERT(Index >= 0);
    FChildPanelList.erase(FChildPanelList.begin() + Index);
    auto *Control = qobject_cast<TKestDockControlPanel *>(Panel);
    // The manager must not go on treating a panel as active once it has left the group.
    if (Control && DockManager()->GetActiveDockPanel() == Control)
        DockManager()->SetActiveDockPanel(Control, false);
    FTabsDirty = true;
    // An emptied group is kept as preserved rather than deleted here.
    if (FChildPanelList.empty())
        SetPreserved(true);
    if (Control)
        DisconnectTitleBar(Control);
    if (Panel == FActivePanel) {
        // Cleared first so that, with no child left, SetActivePanel(nullptr) finds nothing to
        // change and starts no layout. Otherwise the last child takes over, whichever tab stood
        // next to the removed one.
        FActivePanel = nullptr;
        SetActivePanel(FChildPanelList.empty() ? nullptr : qobject_cast<TKestDockControlPanel *>(FChildPanelList.back()),
                       true, true);
    }
}

void TKestDockTabbedLayoutPanel::Init(TKestDockPanelBase *Panel)
{
    KEST_ASSERT(Panel);
    // The group takes over the dock size of its first panel before it adopts the panel.
    SetDockSize(Panel->GetDockSize());
    Panel->SetParentPanel(this);
    SetActivePanel(qobject_cast<TKestDockControlPanel *>(Panel), true, true);
}

TKestDockPanelBase *TKestDockTabbedLayoutPanel::Clone(TKestDockPanelMap *PanelMap)
{
    return ClonePanel(this, PanelMap);
}

void TKestDockTabbedLayoutPanel::Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap)
{
    TKestDockPanelBase::Assign(Source, PanelMap);
    auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(Source);
    KEST_ASSERT(Group);
    FActive = false;
    FActivePanel = nullptr;
    // The base version stores the rectangle without laying out tabs and children, which have not
    // been moved over yet.
    TKestDockPanelBase::SetGeometry(Group->GetGeometry());
    FTitleVisible = false;
    FMaximized = Group->FMaximized;
    // Read before the moves, because the source picks another active panel whenever its active one
    // is removed.
    TKestDockControlPanel *SourceActive = Group->FActivePanel;
    // Control panels are moved, never copied.
    for (TKestDockPanelBase *Child : TKestDockPanelArray(Group->ChildPanelList())) {
        KEST_ASSERT(qobject_cast<TKestDockControlPanel *>(Child));
        // The loop walks a copy of the source's child list, so panels that leave it do not disturb
        // the iteration. In the map each panel stands for itself, since the same object goes on
        // living here.
        Child->SetParentPanel(this);
        if (PanelMap)
            (*PanelMap)[Child] = Child;
    }
    // InsertChildPanel() activates whichever panel came last, so the source's choice is put back
    // at the end, without moving the focus.
    if (SourceActive)
        SetActivePanel(SourceActive, false, true);
}

void TKestDockTabbedLayoutPanel::ResetForLoad()
{
    TKestDockLayoutPanel::ResetForLoad();
    FTitleVisible = false;
    FMaximized = false;
    FEnsureSelectedTab = false;
    // The file gives the tab order.
    FTabOrder.clear();
    FReturning = nullptr;
    // A new group is preserved only once it has lost a panel.
    if (FChildPanelList.empty())
        FPreserved = false;
    // Only an existing strip is corrected; going through PanelTabBar() would create one just for
    // this.
    if (FTabBar && FTabBar->TabPosition() != GetTabPosition())
        FTabBar->SetTabPosition(GetTabPosition());
}

// ---------------------------------------------------------------------------------
// Activation

void TKestDockTabbedLayoutPanel::SetActivePanel(TKestDockControlPanel *Panel, bool Focus, bool Update)
{
    // Choosing the panel that is already active skips layout and tab selection, but the focus part
    // below still runs, so a click can bring the focus back to it.
    if (Panel != FActivePanel) {
        FActivePanel = Panel;
        if (Update) {
            FEnsureSelectedTab = true;
            SetChildrenGeometry(LocalRect());
        } else {
            // Without Update the change goes through UpdatePanel(), which also passes it on to the
            // parent and does nothing while the group has no parent.
            UpdatePanel(true);
        }
        SelectActiveTab();
    }
    if (Focus && Panel) {
        DockManager()->SetActiveDockPanel(Panel, true);
        // A layout being loaded moves no focus, even through the groups it keeps.
        if (isVisible() && DockManager()->State() != TKestDockManagerState::dsReadState)
            Panel->setFocus();
    }
}

void TKestDockTabbedLayoutPanel::ShowChildPanel(TKestDockControlPanel *Panel, bool Focus)
{
    KEST_ASSERT(Panel);
    // In an auto-hide strip the parent decides what is shown. IsAutoHide() has just tested the
    // parent's kind, and the cast relies on that.
    if (IsAutoHide()) {
        static_cast<TKestDockLayoutPanel *>(GetParentPanel())->ShowActivePanel(Panel, Focus);
        return;
    }
    SetActivePanel(Panel, Focus, true);
}

QString TKestDockTabbedLayoutPanel::GetTitle() const
{
    return FActivePanel ? FActivePanel->GetTitle() : QString();
}

bool TKestDockTabbedLayoutPanel::IsTitleVisible() const
{
    return FTitleVisible && FActivePanel
           && !FActivePanel->GetFeatures().Contains(TKestDockPanelFeature::DockPaneNoCaption);
}

bool TKestDockTabbedLayoutPanel::IsTabsVisible() const
{
    return !IsAutoHide() && GetChildCount() > 1;
}

void TKestDockTabbedLayoutPanel::RestoreFocus()
{
    if (FActivePanel)
        FActivePanel->setFocus();
    else
        setFocus();
}

void TKestDockTabbedLayoutPanel::SetTabPosition(TKestDockTabPosition Position)
{
    PanelTabBar()->SetTabPosition(Position);
}

void TKestDockTabbedLayoutPanel::TabChanged(int Index)
{
    // FTabBar is read directly because PanelTabBar() could rebuild the tabs while the strip is
    // still emitting its signal. An index without a panel leaves the active panel as it is.
    if (TKestDockControlPanel *Panel = FTabBar->GetPanelByIndex(Index))
        SetActivePanel(Panel, true, true);
}

void TKestDockTabbedLayoutPanel::SelectActiveTab() const
{
    // A stale strip may still list panels that left, so its indexes mean nothing yet; SyncTabs()
    // selects the tab once it has rebuilt them.
    if (!FTabBar || FTabsDirty)
        return;
    const QSignalBlocker Block(FTabBar->TabControl());
    const int Tab = FTabBar->IndexOfPanel(FActivePanel);
    if (Tab >= 0)
        FTabBar->SetCurrentIndex(Tab);
}

// ---------------------------------------------------------------------------------
// Title-bar wiring

void TKestDockTabbedLayoutPanel::ConnectTitleBar(TKestDockControlPanel *Panel)
{
    TKestDockTitleBar *TitleBar = Panel->GetTitleBar();
    if (!TitleBar)
        return;
    // The handlers hold a bare pointer to this group, so RemoveChildPanel() has to clear them when
    // the panel leaves; a later click would otherwise act on the wrong group or a deleted one.
    TitleBar->OnCloseClick = [this](TKestDockTitleBar *) { CloseClick(); };
    TitleBar->OnAutoHideClick = [this](TKestDockTitleBar *) { AutoHideClick(); };
    TitleBar->OnMenuClick = [](TKestDockTitleBar *) {};
}

void TKestDockTabbedLayoutPanel::DisconnectTitleBar(TKestDockControlPanel *Panel)
{
    if (TKestDockTitleBar *TitleBar = Panel->GetTitleBar()) {
        TitleBar->OnCloseClick = nullptr;
        TitleBar->OnAutoHideClick = nullptr;
        TitleBar->OnMenuClick = nullptr;
    }
}

void TKestDockTabbedLayoutPanel::CloseClick()
{
    TKestDockPanelManager *Manager = DockManager();
    if (!Manager->GetCloseGroupOnButtonClick()) {
        if (FActivePanel)
            Manager->CloseDockPanel(FActivePanel);
        return;
    }
    // The clean-up of the outermost EndUpdate may free this group: touch only locals.
    const TKestDockPanelArray Held = FChildPanelList;
    const TKestDockUpdateLock Lock(Manager);
    // Iterating over FChildPanelList itself would break as soon as a closed panel is removed from
    // it.
    for (TKestDockPanelBase *Panel : Held)
        Manager->CloseDockPanel(Panel);
}

void TKestDockTabbedLayoutPanel::AutoHideClick()
{
    if (!FActivePanel)
        return;
    TKestDockPanelManager *Manager = DockManager();
    // In an auto-hide strip the same button docks back, either the whole group or the active panel
    // alone, depending on the manager's setting.
    if (IsAutoHide()) {
        Manager->RestoreDockPanelOwner(Manager->GetHideGroupOnButtonClick() ? static_cast<TKestDockPanelBase *>(this)
                                                                            : FActivePanel);
        return;
    }
    // Must come before the panel moves, as both the side and the length are read from the group's
    // present place.
    StoreSizeForAutoHide();
    // Held in a local because FActivePanel passes to another child, or to null, once this panel is
    // removed.
    TKestDockControlPanel *Active = FActivePanel;
    DisconnectTitleBar(Active);
    Manager->SetDockPanelAutoHide(Active, true);
}

void TKestDockTabbedLayoutPanel::StoreSizeForAutoHide()
{
    TKestDockLayoutEngine *Engine = DockManager()->LayoutEngine();
    // Without a layout engine the side counts as top, so the height is stored. A group 240 wide
    // and 600 high on the left side stores 240 for itself and for its children that are not empty.
    const TKestDockPanelArea Side = Engine ? Engine->FindDockPanelArea(this) : TKestDockPanelArea::TopDockPanelArea;
    const bool Horizontal = Side == TKestDockPanelArea::LeftDockPanelArea || Side == TKestDockPanelArea::RightDockPanelArea;
    const float Length = Horizontal ? GetGeometry().Width() : GetGeometry().Height();
    SetDockLength(Horizontal, Length);
    for (TKestDockPanelBase *Child : FChildPanelList) {
        KEST_ASSERT(qobject_cast<TKestDockControlPanel *>(Child));
        if (!Child->IsEmpty())
            Child->SetDockLength(Horizontal, Length);
    }
}

// ---------------------------------------------------------------------------------
// Queries and layout

bool TKestDockTabbedLayoutPanel::IsAutoHide() const
{
    return IsLayoutPanelKind(GetParentPanel(), Kind::AutoHide);
}

bool TKestDockTabbedLayoutPanel::CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center)
{
    if (!TKestDockLayoutPanel::CanDock(Area, DragPanel, Center))
        return false;
    bool InDocumentArea = false;
    for (TKestDockPanelBase *P = GetParentPanel(); P; P = P->GetParentPanel())
        if (P->ClassNameIs(KestDockClass::DocumentLayout)) {
            InDocumentArea = true;
            break;
        }
    // Past the base class's veto, a drag that holds document panels is accepted only here: a
    // centre drop on a dock side, in a group somewhere below a document layout. Drags without
    // document panels pass either way.
    if (IsDockSide(Area) && Center && InDocumentArea)
        return true;
    return DragPanel->FindPanels(KestDockClass::DocumentPanel).empty();
}

bool TKestDockTabbedLayoutPanel::CanDockInRect(const TRect &, const TPoint &Point) const
{
    if (!FActivePanel || FActivePanel->ClassNameIs(KestDockClass::DocumentPanel))
        return false;
    if (ControlScreenRect(FActivePanel->GetTitleBar()).Contains(Point))
        return true;
    // Visibility is tested first so that a mere drag query does not create a strip for a group
    // that shows none.
    return IsTabsVisible() && ControlScreenRect(PanelTabBar()).Contains(Point);
}

int TKestDockTabbedLayoutPanel::TabBarHeight() const
{
    return IsTabsVisible() ? PanelTabBar()->GetDefaultSize().height() : 0;
}

void TKestDockTabbedLayoutPanel::GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const
{
    TKestDockPanelBase::GetMinMaxData(MinMaxSize);
    if (FChildPanelList.empty())
        return;
    const float T = IsTabsVisible() ? float(TabBarHeight() - 1) : 0;
    // The children share one rectangle, so it has to suit them all: the largest minimum and the
    // smallest maximum win. Minimum widths of 100 and 150 give 150, maximum widths of 400 and 300
    // give 300.
    for (const TKestDockPanelBase *Child : FChildPanelList) {
        const TKestDockMinMaxSize Limits = Child->PassMinMaxData();
        MinMaxSize.MinSize.cx = std::max(MinMaxSize.MinSize.cx, Limits.MinSize.cx);
        MinMaxSize.MinSize.cy = std::max(MinMaxSize.MinSize.cy, Limits.MinSize.cy + T);
        MinMaxSize.MaxSize.cx = std::min(MinMaxSize.MaxSize.cx, Limits.MaxSize.cx);
        MinMaxSize.MaxSize.cy = std::min(MinMaxSize.MaxSize.cy, Limits.MaxSize.cy);
    }
    AdjustMinMaxClientSize(MinMaxSize, false);
}

void TKestDockTabbedLayoutPanel::UpdateTabBar()
{
    if (!IsTabsVisible()) {
        if (FTabBar) {
            FTabBar->hide();
            FTabBar->setGeometry(QRect());
        }
        return;
    }
    // PanelTabBar() also rebuilds stale tabs, so the default size read next belongs to the present
    // panels. In a group 300 high, a strip of 24 starts at 276.
    PanelTabBar()->show();
    const QSize Size = FTabBar->GetDefaultSize();
    const int W = RoundHalfEven(GetGeometry().Width()), H = RoundHalfEven(GetGeometry().Height());
    FTabBar->setGeometry(KestDockConst::TabBarShift, H - Size.height(), W, Size.height());
}

void TKestDockTabbedLayoutPanel::SetChildrenGeometry(const TRectF &)
{
    // The argument is ignored, since children are placed in the group's own coordinates. A group
    // 200 high with a visible strip of 24 leaves them 176.
    TRectF R = LocalRect();
    // A group lower than its tabs leaves its panels nothing, not less.
    R.Bottom = std::max(R.Top, R.Bottom - float(!FTabBar || FTabBar->isHidden() ? 0 : FTabBar->height()));
    for (TKestDockPanelBase *Child : FChildPanelList) {
        KEST_ASSERT(qobject_cast<TKestDockControlPanel *>(Child));
        // Hidden children get the same rectangle as the active one; visibility alone tells them
        // apart.
        Child->SetGeometry(R);
        SetWidgetVisible(Child, Child == FActivePanel);
    }
}

void TKestDockTabbedLayoutPanel::SetGeometry(const TRectF &Rect)
{
    TKestDockPanelBase::SetGeometry(Rect);
    // A preserved group has no children to lay out, so it only stores the rectangle.
    if (FPreserved)
        return;
    // The strip goes first because SetChildrenGeometry() subtracts its current height, or nothing
    // while it is hidden.
    UpdateTabBar();
    SetChildrenGeometry(Rect);
    FEnsureSelectedTab = false;
}

void TKestDockTabbedLayoutPanel::UpdatePanel(bool ActivateChanged)
{
    if (!GetParentPanel())
        return;
    // The active child gets the same rectangle as in a full layout, the others an
    // empty one: a panel never reaches past its group.
    if (ActivateChanged)
        SetChildrenGeometry(LocalRect());
    GetParentPanel()->UpdatePanel(ActivateChanged);
}

void TKestDockTabbedLayoutPanel::SetPreserved(bool Preserved)
{
    if (FPreserved == Preserved)
        return;
    // Set before the parent is told, so that IsPreserved() already gives the new answer when the
    // parent lays itself out again.
    FPreserved = Preserved;
    if (Preserved)
        TKestDockPanelBase::SetGeometry(TRectF());
    if (GetParentPanel())
        GetParentPanel()->ChildLayoutChanged();
    ParentLayoutChanged();
}

void TKestDockTabbedLayoutPanel::ParentLayoutChanged()
{
    // The caption is off again after each change of the parent's layout, until SetTitleVisible()
    // turns it back on.
    FTitleVisible = false;
    TKestDockLayoutPanel::ParentLayoutChanged();
}
