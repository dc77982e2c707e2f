/*
 * Owns the nodes and windows of one docking layout: layout panels and control panels sit in two
 * lists, the central panel is held apart from both, and the root split panel is only a plain
 * pointer to a listed layout panel. Panels enter and leave the registers one at a time, and
 * structural changes mark the layout dirty. The clean-up then frees emptied groups, splits and
 * windows, and does nothing unless that mark is set. Geometry updates run inside a limits pass,
 * whose number tells whether size limits computed earlier still hold.
 */
#include "KestDockingLayoutEngine.h"

#include <cmath>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "KestAssert.h"
#include "KestDockingCentralPanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingDocument.h"
#include "KestDockingMainFormLayout.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"

namespace {

using TOwned = std::vector<std::unique_ptr<TKestDockPanelBase>>;

// Searches by address and returns end() when the panel is not owned here; callers check for that
// before they touch the entry.
TOwned::iterator FindOwned(TOwned &List, const TKestDockPanelBase *Panel)
{
    return std::find_if(List.begin(), List.end(), [Panel](const auto &P) { return P.get() == Panel; });
}

// The cast is unchecked, so T must fit every entry of the list. The result is a snapshot, which
// lets callers free panels while they loop over it.
template <typename T>
std::vector<T *> RawList(const TOwned &List)
{
    std::vector<T *> Result;
    Result.reserve(List.size());
    for (const auto &P : List)
        Result.push_back(static_cast<T *>(P.get()));
    return Result;
}

} // namespace

TKestDockLayoutEngine::TKestDockLayoutEngine(TKestDockPanelManager *Manager) : FManager(Manager)
{
}

TKestDockLayoutEngine::~TKestDockLayoutEngine()
{
    // A destructor must not throw: a broken register only stops the freeing early.
    try {
        ClearLayout(true);
    } catch (...) {
    }
}

TKestDockPanelBase *TKestDockLayoutEngine::Init(bool DocumentLayout)
{
    // The root has to exist first, because CreateCentralPanel puts a first central panel into it.
    if (!FRootSplitPanel)
        SetRootPanel(new TKestDockSplitLayoutPanel(FManager));
    return CreateCentralPanel(DocumentLayout);
}

TKestDockPanelBase *TKestDockLayoutEngine::CreateCentralPanel(bool DocumentLayout)
{
    KEST_ASSERT(FManager);
    std::unique_ptr<TKestDockPanelBase> Panel;
    if (DocumentLayout) {
        // Made as a layout panel, then held as the central panel instead of listed.
        auto *Area = new TKestDockDocumentLayoutPanel(FManager);
        const auto It = FindOwned(FLayoutPanelList, Area);
        KEST_ASSERT(It != FLayoutPanelList.end());
        // Released before the erase, so that removing the entry does not delete the panel; from
        // here on the local pointer owns it.
        Panel.reset(It->release());
        FLayoutPanelList.erase(It);
        FRegistered.erase(Area);
    } else {
        Panel = std::make_unique<TKestDockCentralControl>(FManager);
    }
    if (FCentralPanel) {
        auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(FCentralPanel->GetParentPanel());
        KEST_ASSERT(Split);
        // The old panel must still be alive and in the tree while it is swapped for the new one.
        // The assignment that follows destroys it.
        Split->ReplacePanel(FCentralPanel.get(), Panel.get());
        FCentralPanel = std::move(Panel);
    } else {
        FCentralPanel = std::move(Panel);
        FRootSplitPanel->Init(FCentralPanel.get(), true);
    }
    return FCentralPanel.get();
}

namespace {

// Pass numbers are unique across engines: a load moves panels from one to another.
int NewLimitsPassID()
{
    static int Serial = 0;
    // The first number handed out is 1, which leaves 0 free to mean that no pass is running or
    // that no limits are kept.
    return ++Serial;
}

} // namespace

void TKestDockLayoutEngine::SetLayoutDirty()
{
    FDirty = true;
    InvalidateLimits();
}

void TKestDockLayoutEngine::InvalidateLimits()
{
    // Forgets the kept limits, so the next resize computes afresh. If a pass is running it also
    // gets a new number: limits worked out under 7 no longer match once the pass goes on as 8.
    // Outside a pass the number stays 0.
    FKeptPassID = 0;
    if (FLimitsPassID != 0)
        FLimitsPassID = NewLimitsPassID();
}

bool TKestDockLayoutEngine::ControlPanelLimitsKept() const
{
    // Sizes are compared position by position, so an added or removed control panel, or two with
    // different minimums that changed places, counts as a change.
    if (FKeptMinimumSizes.size() != FControlPanelList.size())
        return false;
    for (size_t I = 0; I < FControlPanelList.size(); ++I)
        if (FControlPanelList[I]->minimumSize() != FKeptMinimumSizes[I])
            return false;
    return true;
}

void TKestDockLayoutEngine::KeepPassLimits()
{
    // Equal numbers mean a resize reused the kept limits. The stored sizes were compared with the
    // panels when that pass began, so they need no second copy.
    if (FKeptPassID == FLimitsPassID)
        return;
    FKeptPassID = FLimitsPassID;
    FKeptMinimumSizes.resize(FControlPanelList.size());
    for (size_t I = 0; I < FControlPanelList.size(); ++I)
        FKeptMinimumSizes[I] = FControlPanelList[I]->minimumSize();
}

// Opens a pass, or renumbers the running one when nested. FNested is settled before the body gives
// the engine a number; tested later, every pass would look nested. A null engine makes the whole
// object do nothing.
TKestDockLimitsPass::TKestDockLimitsPass(TKestDockLayoutEngine *Engine, bool Resize)
    : FEngine(Engine), FNested(Engine && Engine->FLimitsPassID != 0)
{
    if (!Engine || FNested) {
        if (Engine)
            Engine->FLimitsPassID = NewLimitsPassID();
        return;
    }
    // Reuse needs three things: a pure resize, kept limits and unchanged minimum sizes. After a
    // pass numbered 7, such a resize runs as 7 again and its limits still match; otherwise it gets
    // a fresh number.
    const bool Keep = Resize && Engine->FKeptPassID != 0 && Engine->ControlPanelLimitsKept();
    Engine->FLimitsPassID = Keep ? Engine->FKeptPassID : NewLimitsPassID();
}

TKestDockLimitsPass::~TKestDockLimitsPass()
{
    if (!FEngine)
        return;
    // Whatever the inner pass did, the outer one goes on with limits computed afresh.
    if (FNested) {
        FEngine->FLimitsPassID = NewLimitsPassID();
        return;
    }
    // What this pass computed holds for the tree as it is now (a change in between
    // began a new pass number).
    FEngine->KeepPassLimits();
    // Reset only after KeepPassLimits, which copies this number; the other way round it would
    // record 0, meaning nothing kept.
    FEngine->FLimitsPassID = 0;
}

bool TKestDockLayoutEngine::IsValid() const
{
    return FRootSplitPanel && FManager && FCentralPanel
           && (FCentralPanel->ClassNameIs(KestDockClass::CentralControl)
               || FCentralPanel->ClassNameIs(KestDockClass::DocumentLayout));
}

TKestDockCustomWindow *TKestDockLayoutEngine::GetAutoHideWindow(TKestDockPanelArea Area) const
{
    // The area is used as an array index, so it must be one of the dock sides. The result is null
    // while that side has no window.
    KEST_ASSERT(IsDockSide(Area));
    return FAutoHideWindows[size_t(Area)].get();
}

// ---------------------------------------------------------------------------------
// Registers

void TKestDockLayoutEngine::AddDockPanelToList(TKestDockPanelBase *Panel)
{
    // From here the register owns the panel, so it must have been allocated with new and must not
    // be listed already.
    KEST_ASSERT(Panel && !IsRegistered(Panel));
    switch (Panel->NodeRole()) {
    case TKestDockNodeRole::Central:
        return; // held as the central panel, not listed
    case TKestDockNodeRole::Layout:
        FLayoutPanelList.emplace_back(Panel);
        break;
    case TKestDockNodeRole::Control:
        FControlPanelList.emplace_back(Panel);
        break;
    }
    // Reached only by listed panels. The central panel returned earlier, so IsRegistered answers
    // false for it.
    FRegistered.insert(Panel);
}

// Drops the entry of a panel whose destruction is under way. The owning pointer is released, never
// reset, since a reset would delete the panel a second time.
void TKestDockLayoutEngine::ForgetDockPanel(TKestDockPanelBase *Panel)
{
    if (FCentralPanel.get() == Panel) {
        (void)FCentralPanel.release();
        return;
    }
    // FreePanel and FreePanels unregister a panel before deleting it, so such a panel ends here
    // and its list is not searched.
    if (!FRegistered.erase(Panel))
        return;
    TOwned &List = Panel->NodeRole() == TKestDockNodeRole::Control ? FControlPanelList : FLayoutPanelList;
    const auto It = FindOwned(List, Panel);
    KEST_ASSERT(It != List.end());
    (void)It->release(); // the panel is being destroyed already
    List.erase(It);
    if (Panel == FRootSplitPanel)
        FRootSplitPanel = nullptr;
    // The groups kept only as its owners go at the next clean-up (a save's too).
    SetLayoutDirty();
}

bool TKestDockLayoutEngine::IsRegistered(const TKestDockPanelBase *Panel) const
{
    return FRegistered.count(Panel) > 0;
}

std::vector<TKestDockPanelBase *> TKestDockLayoutEngine::LayoutPanelList() const
{
    return RawList<TKestDockPanelBase>(FLayoutPanelList);
}

std::vector<TKestDockControlPanel *> TKestDockLayoutEngine::ControlPanelList() const
{
    return RawList<TKestDockControlPanel>(FControlPanelList);
}

// Takes the panel out of the tree, its window and the register, in that order, and only then
// deletes it. It must be the central panel or a listed one.
void TKestDockLayoutEngine::FreePanel(TKestDockPanelBase *Panel)
{
    const bool Control = Panel->NodeRole() == TKestDockNodeRole::Control;
    // A panel freed out of the tree leaves a batch that lays out what is left, and a
    // floating window goes with its last panel.
    std::optional<TKestDockUpdateLock> Lock;
    // The lock is taken only for a control panel that is in the tree of the manager's current
    // engine. It lasts until the function returns, so the panel is already gone and the layout
    // marked dirty when it is released.
    if (Control && Panel->GetParentPanel() && FManager->LayoutEngine() == this)
        Lock.emplace(FManager);
    Panel->SetParentPanel(nullptr);
    if (Panel->DockWindow())
        Panel->DockWindow()->SetLayoutPanel(nullptr);
    std::unique_ptr<TKestDockPanelBase> Owned;
    if (FCentralPanel.get() == Panel) {
        Owned = std::move(FCentralPanel);
    } else {
        TOwned &List = Control ? FControlPanelList : FLayoutPanelList;
        const auto It = FindOwned(List, Panel);
        KEST_ASSERT(It != List.end());
        Owned = std::move(*It);
        List.erase(It);
        FRegistered.erase(Panel);
    }
    if (Panel == FRootSplitPanel)
        FRootSplitPanel = nullptr;
    // Neither the register nor FCentralPanel refers to the panel any more, so a call to
    // ForgetDockPanel during its destruction finds nothing to do.
    Owned.reset();
    if (Control)
        SetLayoutDirty(); // groups kept only as its owners go at the next clean-up
}

// Frees several listed panels at once. The central panel is not accepted because it is not
// registered, and a panel given twice fails the assert on its second turn.
void TKestDockLayoutEngine::FreePanels(const std::vector<TKestDockPanelBase *> &Panels)
{
    TKestDockPanelSet Freed;
    for (TKestDockPanelBase *Panel : Panels) {
        KEST_ASSERT(IsRegistered(Panel));
        Panel->SetParentPanel(nullptr);
        if (Panel->DockWindow())
            Panel->DockWindow()->SetLayoutPanel(nullptr);
        Freed.insert(Panel);
        FRegistered.erase(Panel);
        if (Panel == FRootSplitPanel)
            FRootSplitPanel = nullptr;
    }
    // Out of the registers first, so no destructor finds itself listed; then freed in
    // register order. A panel detached for deletion is still the Qt child of its old
    // parent: when that goes first, it takes the child along.
    std::vector<QPointer<TKestDockPanelBase>> Doomed;
    for (TOwned *List : {&FLayoutPanelList, &FControlPanelList}) {
        // The panels to keep move to the front and the doomed ones to the back, both in their old
        // order, so the register order of the survivors does not change.
        const auto Kept = std::stable_partition(List->begin(), List->end(),
                                                [&Freed](const auto &P) { return !Freed.count(P.get()); });
        for (auto It = Kept; It != List->end(); ++It)
            Doomed.emplace_back(It->release());
        List->erase(Kept, List->end());
    }
    // If A is the Qt parent of B and both are doomed, deleting A deletes B as well. B's QPointer
    // then turns null, and deleting null does nothing.
    for (const QPointer<TKestDockPanelBase> &Panel : Doomed)
        delete Panel.data();
}

// ---------------------------------------------------------------------------------
// Windows

TKestDockCustomWindow *TKestDockLayoutEngine::AddDockWindow(std::unique_ptr<TKestDockCustomWindow> Window)
{
    KEST_ASSERT(Window);
    for (const auto &W : FWindowList)
        KEST_ASSERT(W.get() != Window.get());
    FWindowList.push_back(std::move(Window));
    // The pointer stays good when the list grows, since only the owning pointers move and not the
    // windows themselves.
    return FWindowList.back().get();
}

std::vector<TKestDockCustomWindow *> TKestDockLayoutEngine::GetWindowList() const
{
    // The result can hold nulls, because ResetDockWindow and DeleteDockWindow empty a slot without
    // removing it. Callers must test each entry.
    std::vector<TKestDockCustomWindow *> Result;
    for (const auto &W : FWindowList)
        Result.push_back(W.get());
    return Result;
}

// Gives up ownership without deleting the window. The slot stays as null until
// DeleteEmptyDockControls sweeps it out, so loops over the list are not disturbed.
void TKestDockLayoutEngine::ResetDockWindow(TKestDockCustomWindow *Window)
{
    for (auto &W : FWindowList)
        if (W.get() == Window)
            (void)W.release();
}

bool TKestDockLayoutEngine::DeleteDockWindow(TKestDockCustomWindow *Window)
{
    KEST_ASSERT(Window);
    // A window that still shows a layout panel is not deleted; the caller has to take the panel
    // off it first.
    if (Window->GetLayoutPanel())
        return false;
    for (auto &W : FWindowList)
        if (W.get() == Window) {
            // The slot empties first, so the window's destructor finds no entry.
            std::unique_ptr<TKestDockCustomWindow> Owned = std::move(W);
            Owned.reset();
            return true;
        }
    return false;
}

// Hands ownership to the caller and removes the slot altogether, unlike ResetDockWindow. Returns
// null when the window is not in the list.
std::unique_ptr<TKestDockCustomWindow> TKestDockLayoutEngine::TakeDockWindow(TKestDockCustomWindow *Window)
{
    const auto It = std::find_if(FWindowList.begin(), FWindowList.end(),
                                 [Window](const auto &W) { return W.get() == Window; });
    if (It == FWindowList.end())
        return nullptr;
    std::unique_ptr<TKestDockCustomWindow> Taken = std::move(*It);
    FWindowList.erase(It);
    return Taken;
}

void TKestDockLayoutEngine::DockWindowActivated(TKestDockCustomWindow *Window)
{
    const auto It = std::find_if(FWindowList.begin(), FWindowList.end(),
                                 [Window](const auto &W) { return W.get() == Window; });
    KEST_ASSERT(It != FWindowList.end());
    // Moves the activated window to the front and keeps the order of the others: with A, B, C,
    // activating C gives C, A, B.
    std::rotate(FWindowList.begin(), It, It + 1);
}

void TKestDockLayoutEngine::DetachDockPanel(TKestDockPanelBase *Panel)
{
    KEST_ASSERT(Panel);
    // The panel leaves the tree but stays registered, so the engine still owns it. Only a floating
    // window lets go of it.
    Panel->SetParentPanel(nullptr);
    if (Panel->DockWindow() && Panel->DockWindow()->IsFloatingWindow())
        Panel->DockWindow()->SetLayoutPanel(nullptr);
}

// ---------------------------------------------------------------------------------
// Queries

TKestDockPanelBase *TKestDockLayoutEngine::GetControlPanelByID(const QString &ID) const
{
    if (FCentralPanel && FCentralPanel->GetID() == ID)
        return FCentralPanel.get();
    for (const auto &P : FControlPanelList)
        if (P->GetID() == ID)
            return P.get();
    return nullptr;
}

// Climbs from the panel towards the root until a parent settles the side. An auto-hide parent
// gives its own area; a split counts once one of its children contains the central panel. Reaching
// the top or the central panel itself gives no area.
TKestDockPanelArea TKestDockLayoutEngine::FindDockPanelArea(const TKestDockPanelBase *Panel) const
{
    for (;;) {
        if (!Panel || !Panel->GetParentPanel() || Panel == FCentralPanel.get())
            return NoDockPanelArea;
        const TKestDockPanelBase *Parent = Panel->GetParentPanel();
        if (IsLayoutPanelKind(Parent, TKestDockLayoutPanel::Kind::AutoHide))
            return static_cast<const TKestDockLayoutPanel *>(Parent)->GetDockArea();
        if (auto *Split = qobject_cast<const TKestDockSplitLayoutPanel *>(Parent);
            Split && Split->GetLayoutType() == TKestDockLayoutPanel::Kind::Split && FCentralPanel) {
            const TKestDockPanelArray &Children = Split->ChildPanelList();
            for (size_t I = 0; I < Children.size(); ++I) {
                if (Children[I]->ContainsPanel(FCentralPanel.get()) == -1)
                    continue;
                // In a horizontal split of A, central, B the central panel is found at index 1, so
                // A, before it, is on the left and B on the right. A vertical split gives top and
                // bottom in the same way.
                const bool Before = Split->IsPanelBeforePosition(Panel, int(I));
                if (Split->IsHorizontal())
                    return Before ? TKestDockPanelArea::LeftDockPanelArea : TKestDockPanelArea::RightDockPanelArea;
                return Before ? TKestDockPanelArea::TopDockPanelArea : TKestDockPanelArea::BottomDockPanelArea;
            }
        }
        // No side at this level, so the parent is tried next: a panel in a nested split without
        // the central panel takes the side of that whole split.
        Panel = Parent;
    }
}

// ---------------------------------------------------------------------------------
// Site and geometry

void TKestDockLayoutEngine::SetRootPanel(TKestDockSplitLayoutPanel *Panel)
{
    KEST_ASSERT(Panel);
    FRootSplitPanel = Panel;
    QWidget *Site = FManager->DockLayout();
    if (Panel->parentWidget() != Site)
        Panel->setParent(Site);
    // Qt hides a widget when its parent changes, so it must be shown again. Without a site it
    // stays hidden, since a widget with no parent would appear as a window of its own.
    if (Site)
        Panel->show();
}

void TKestDockLayoutEngine::UpdateDockSite()
{
    QWidget *Site = FManager->DockLayout();
    if (FRootSplitPanel) {
        FRootSplitPanel->setParent(Site);
        if (Site)
            FRootSplitPanel->show();
    }
    for (const auto &Window : FAutoHideWindows)
        if (Window)
            Window->UpdateDockSite();
}

void TKestDockLayoutEngine::UpdateLayoutGeometry(bool Resize)
{
    if (QWidget *Site = FManager->DockLayout())
        UpdateAutoHideGeometry(TRectF(0, 0, float(Site->width()), float(Site->height())), Resize);
}

void TKestDockLayoutEngine::UpdateAutoHideGeometry(const TRectF &Rect, bool Resize)
{
    if (FFinalized)
        return;
    // Covers the whole function, so the placement of the root and the minimum size read from it
    // afterwards belong to the same pass.
    const TKestDockLimitsPass Pass(this, Resize);
    TRectF R = Rect;
    // Each window receives what the one before it left over, so the order of the slots decides
    // which strip gets the corners.
    for (const auto &Window : FAutoHideWindows)
        if (Window)
            R = Window->SetGeometryEx(R);
    for (const auto &Window : FAutoHideWindows)
        if (Window)
            Window->UpdateGeometryEx();
    const float M = FManager->GetMargin();
    if (M != 0)
        R = TRectF(R.Left + M, R.Top + M, R.Right - M, R.Bottom - M);
    // Taken before the clamp below, so it holds the full need of strips and margin. On a site 800
    // wide, a strip of 20 and a margin of 4 leave 772 and a border of 28; on a site 20 wide the
    // border is still 28, though the root gets 0.
    FSiteBorder = TSizeF(Rect.Width() - R.Width(), Rect.Height() - R.Height());
    // Strips and margin may take more than a small site has: the root gets nothing.
    R.Right = std::max(R.Left, R.Right);
    R.Bottom = std::max(R.Top, R.Bottom);
    if (FRootSplitPanel) {
        FRootSplitPanel->SetGeometry(R);
        FRootMinimumSize = FRootSplitPanel->PassMinMaxData().MinSize;
    }
}

QSize TKestDockLayoutEngine::SiteMinimumSize() const
{
    if (!FRootSplitPanel)
        return QSize(0, 0);
    // Uses the values stored by the last geometry update and computes no limits itself. Rounding
    // goes up so that nothing is cut off: 100.2 plus a border of 28 gives 129.
    const TSizeF Min = FRootMinimumSize;
    return QSize(int(std::ceil(std::max(0.0f, Min.cx + FSiteBorder.cx))),
                 int(std::ceil(std::max(0.0f, Min.cy + FSiteBorder.cy))));
}

void TKestDockLayoutEngine::SendPanelToAutoHide(TKestDockPanelBase *Panel)
{
    // The side must be found while the panel is still in the tree, because the search follows its
    // parents. A panel without a side goes to the left.
    TKestDockPanelArea Side = FindDockPanelArea(Panel);
    if (!IsDockSide(Side))
        Side = TKestDockPanelArea::LeftDockPanelArea;
    std::unique_ptr<TKestDockCustomWindow> &Slot = FAutoHideWindows[size_t(Side)];
    if (!Slot)
        Slot = FManager->CreateAutoHideWindow(Side);
    // Without auto-hide windows in this build the panel stays where it is.
    if (!Slot || !Slot->GetLayoutPanel())
        return;
    if (Slot->FindTabbedPanelToHide(Panel))
        return;
    TKestDockPanelBase *Group = nullptr;
    // A single control panel gets a new tabbed group around it, and a tabbed group is cloned. For
    // other kinds Group stays null and nothing moves.
    if (qobject_cast<TKestDockControlPanel *>(Panel)) {
        Panel->SetParentPanel(nullptr);
        auto *NewGroup = new TKestDockTabbedLayoutPanel(FManager);
        NewGroup->Init(Panel);
        Group = NewGroup;
    } else if (IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Tabbed)) {
        Group = Panel->Clone(nullptr);
        KEST_ASSERT(IsLayoutPanelKind(Group, TKestDockLayoutPanel::Kind::Tabbed));
    }
    if (Group)
        Group->SetParentPanel(Slot->GetLayoutPanel());
}

void TKestDockLayoutEngine::SetAutoHideWindow(TKestDockPanelArea Area, std::unique_ptr<TKestDockCustomWindow> Window)
{
    // A slot may be filled only while it is empty, so a window in use is never replaced and
    // destroyed here.
    KEST_ASSERT(IsDockSide(Area) && !FAutoHideWindows[size_t(Area)]);
    FAutoHideWindows[size_t(Area)] = std::move(Window);
}

void TKestDockLayoutEngine::CloseAutoHideWindow(TKestDockCustomWindow *Window)
{
    for (auto &Slot : FAutoHideWindows) {
        if (Slot.get() != Window)
            continue;
        TKestDockLayoutPanel *Popup = Window->GetLayoutPanel();
        Window->SetLayoutPanel(nullptr);
        // The loop walks a copy of the child list, because detaching a child may change the list
        // it came from.
        if (Popup) {
            // Its groups are empty; the clean-up frees them.
            for (TKestDockPanelBase *Child : TKestDockPanelArray(Popup->ChildPanelList()))
                Child->SetParentPanel(nullptr);
            FreePanel(Popup);
        }
        // The window is parked instead of destroyed, so it outlives this call. The dirty mark set
        // next makes sure the clean-up that destroys it is not skipped.
        FClosedWindows.push_back(std::move(Slot));
        SetLayoutDirty();
        return;
    }
}

// ---------------------------------------------------------------------------------
// Clearing

void TKestDockLayoutEngine::ClearLayout(bool FreeControlPanels)
{
    ClearLayoutExcept({}, {});
    KEST_ASSERT(FLayoutPanelList.empty());
    if (!FreeControlPanels)
        return;
    if (FCentralPanel)
        FreePanel(FCentralPanel.get());
    // ClearLayoutExcept has already taken these panels out of the tree, so FreePanel opens no
    // update lock for them.
    for (TKestDockControlPanel *Panel : ControlPanelList())
        FreePanel(Panel);
}

// InPlace panels keep their place in the tree, and Kept ones survive but are detached unless they
// are also in InPlace. A layout panel that is only in InPlace is still freed.
void TKestDockLayoutEngine::ClearLayoutExcept(const TKestDockPanelSet &Kept, const TKestDockPanelSet &InPlace)
{
    FreeWindows();
    const std::vector<TKestDockPanelBase *> Layouts = LayoutPanelList();
    for (TKestDockPanelBase *Panel : Layouts) {
        if (InPlace.count(Panel))
            continue;
        Panel->SetParentPanel(nullptr);
        // Also cuts the Qt parent link; otherwise deleting a freed panel would take a kept child
        // along.
        Panel->setParent(nullptr);
    }
    for (TKestDockControlPanel *Panel : ControlPanelList())
        if (!InPlace.count(Panel))
            Panel->SetParentPanel(nullptr);
    if (FCentralPanel && !InPlace.count(FCentralPanel.get()))
        FCentralPanel->SetParentPanel(nullptr);
    std::vector<TKestDockPanelBase *> Freed;
    for (TKestDockPanelBase *Panel : Layouts)
        if (!Kept.count(Panel))
            Freed.push_back(Panel);
    FreePanels(Freed);
}

void TKestDockLayoutEngine::FreeWindows()
{
    // Only the pointer is dropped. The root panel itself stays in the register, and whoever needs
    // a root again must set one or call RebuildRoot.
    FRootSplitPanel = nullptr;
    while (!FWindowList.empty()) {
        // Each window leaves the list before it is destroyed, and it lets go of its layout panel
        // first, since that panel belongs to the register.
        std::unique_ptr<TKestDockCustomWindow> Window = std::move(FWindowList.front());
        FWindowList.erase(FWindowList.begin());
        if (Window)
            Window->SetLayoutPanel(nullptr);
    }
    for (auto &Window : FAutoHideWindows) {
        std::unique_ptr<TKestDockCustomWindow> Owned = std::move(Window);
        if (Owned)
            Owned->SetLayoutPanel(nullptr);
    }
    FClosedWindows.clear();
}

// Puts the listed panels first, in the given order, and the others behind them in their old order:
// A, B, C with the order C, A becomes C, A, B.
void TKestDockLayoutEngine::OrderLayoutPanels(const std::vector<TKestDockPanelBase *> &Order)
{
    std::unordered_map<const TKestDockPanelBase *, size_t> Rank;
    for (size_t I = 0; I < Order.size(); ++I)
        Rank.emplace(Order[I], I);
    TOwned Ordered(Order.size());
    TOwned Rest;
    for (auto &Panel : FLayoutPanelList) {
        const auto It = Rank.find(Panel.get());
        if (It == Rank.end())
            Rest.push_back(std::move(Panel));
        else
            Ordered[It->second] = std::move(Panel);
    }
    // A slot stays empty when Order names a panel that is not in the list or names one twice,
    // since only the first rank counts.
    for (const auto &Panel : Ordered)
        KEST_ASSERT(Panel);
    std::move(Rest.begin(), Rest.end(), std::back_inserter(Ordered));
    FLayoutPanelList = std::move(Ordered);
}

void TKestDockLayoutEngine::RebuildRoot()
{
    if (FRootSplitPanel)
        return;
    SetRootPanel(new TKestDockSplitLayoutPanel(FManager));
    if (FCentralPanel)
        FRootSplitPanel->Init(FCentralPanel.get(), true);
}

// Lets go of the central and control panels without deleting them, so another owner must be in
// place by then.
void TKestDockLayoutEngine::ClearControlPanels()
{
    (void)FCentralPanel.release();
    for (auto &P : FControlPanelList) {
        FRegistered.erase(P.get());
        (void)P.release();
    }
    FControlPanelList.clear();
}

std::vector<TKestDockPanelBase *> TKestDockLayoutEngine::PreservedPanels() const
{
    std::vector<TKestDockPanelBase *> Preserved;
    for (TKestDockControlPanel *Panel : ControlPanelList()) {
        // A group counts as in use when it is a control panel's present parent or its remembered
        // docking or floating owner, so an empty group can survive as a place to return to. The
        // same group may appear several times.
        for (TKestDockPanelBase *Owner : {Panel->GetInfo().DockingOwner.data(), Panel->GetInfo().FloatingOwner.data(),
                                          Panel->GetParentPanel()})
            if (Owner)
                Preserved.push_back(Owner);
    }
    return Preserved;
}

bool TKestDockLayoutEngine::FreeEmptyPanelsPass()
{
    const std::vector<TKestDockPanelBase *> PreservedList = PreservedPanels();
    const TKestDockPanelSet Preserved(PreservedList.begin(), PreservedList.end());
    std::vector<TKestDockPanelBase *> Freed;
    for (TKestDockPanelBase *Panel : LayoutPanelList()) {
        KEST_ASSERT(Panel);
        auto *Layout = static_cast<TKestDockLayoutPanel *>(Panel);
        if (Layout->GetLayoutType() == TKestDockLayoutPanel::Kind::Tabbed) {
            if (Preserved.count(Panel))
                continue;
        } else if (Layout->GetLayoutType() == TKestDockLayoutPanel::Kind::Split) {
            // The site's root stays even when it is empty.
            if (Panel == FRootSplitPanel)
                continue;
            // A split with one child is dissolved only when its parent split holds nothing but
            // this split. Its child then moves up, and the nesting loses one level.
            if (Layout->GetChildCount() == 1) {
                auto *Parent = qobject_cast<TKestDockSplitLayoutPanel *>(Panel->GetParentPanel());
                if (!Parent || Parent->GetChildCount() != 1)
                    continue;
                LiftSingleChild(Layout);
            } else if (Layout->GetChildCount() != 0) {
                continue;
            }
        } else {
            continue;
        }
        Panel->DetachForDeletion(); // empty now: no node is among its Qt children
        // Only collected here: the loop still runs over raw pointers, so deleting at once could
        // leave a later one dangling.
        Freed.push_back(Panel);
    }
    FreePanels(Freed);
    return !Freed.empty();
}

void TKestDockLayoutEngine::DeleteEmptyDockControls()
{
    if (!FDirty)
        return;
    // Freeing one level can empty the next. With an empty group as the only child of a split, the
    // first pass may free just the group, the second the split, and the last one finds nothing and
    // ends the loop.
    while (FreeEmptyPanelsPass()) {
    }
    // Works on a snapshot, as deleting a window empties its slot. Windows that still have a layout
    // panel stay, and the emptied slots are removed afterwards.
    for (TKestDockCustomWindow *Window : GetWindowList())
        if (Window) {
            Window->CheckToFinalize();
            DeleteDockWindow(Window);
        }
    FWindowList.erase(std::remove(FWindowList.begin(), FWindowList.end(), nullptr), FWindowList.end());
    FClosedWindows.clear();
    // Cleared last, so a mark set while the clean-up itself runs does not cause another one.
    FDirty = false;
}
