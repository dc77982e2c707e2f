#include "KestDockingLayoutPanel.h"

#include <unordered_set>

#include "KestAssert.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"

TKestDockLayoutPanel::TKestDockLayoutPanel(TKestDockPanelManager *Manager, const QString &ClassName)
    : TKestDockPanelBase(Manager, ClassName, TKestDockNodeRole::Layout)
{
}

TKestDockLayoutPanel::~TKestDockLayoutPanel()
{
    EndDragOfThis();
    // The engine frees a layout panel emptied; a node freed otherwise leaves its
    // children detached (they stay the engine's).
    for (TKestDockPanelBase *Child : FChildPanelList)
        OrphanChildForDeletion(Child);
    FChildPanelList.clear();
}

namespace {

void CollectSubtree(const TKestDockLayoutPanel *Layout, std::vector<TKestDockPanelBase *> &Nodes)
{
    for (TKestDockPanelBase *Child : Layout->ChildPanelList()) {
        Nodes.push_back(Child);
        if (auto *ChildLayout = qobject_cast<const TKestDockLayoutPanel *>(Child))
            CollectSubtree(ChildLayout, Nodes);
    }
}

} // namespace

void TKestDockLayoutPanel::LeaveLayoutForDeletion() noexcept
{
    TKestDockPanelManager *Manager = DockManager();
    TKestDockLayoutEngine *Engine = Manager ? Manager->CurrentLayoutEngine() : nullptr;
    // The engine frees its panels out of its registers and emptied: nothing to do.
    if (!Engine || !Engine->IsRegistered(this))
        return;
    try {
        const TKestDockUpdateLock Lock(Manager);
        TKestDockPanelBase *Central = Engine->GetCentralPanel();
        const bool WasRoot = this == Engine->GetRootPanel();
        // Out of the registers first, so that no clean-up on the way frees it again.
        Engine->ForgetDockPanel(this);
        // A drag holding it ends while the links still show what it holds.
        EndDragOfThis();
        // The central panel stays on the site: in the place of the split that held it.
        auto *Parent = qobject_cast<TKestDockSplitLayoutPanel *>(GetParentPanel());
        if (Central && Parent && Central != this && HoldsPanel(Central))
            Parent->ReplacePanel(this, Central);
        // Deepest first, so each node leaves a parent that still holds it.
        std::vector<TKestDockPanelBase *> Below;
        CollectSubtree(this, Below);
        for (auto It = Below.rbegin(); It != Below.rend(); ++It)
            (*It)->SetParentPanel(nullptr);
        // The groups taken out are no place to go back to: panels that name them forget
        // them, and the clean-up frees them.
        Below.push_back(this);
        const std::unordered_set<const TKestDockPanelBase *> Gone(Below.begin(), Below.end());
        for (TKestDockControlPanel *Control : Engine->ControlPanelList()) {
            TKestDockControlPanelInfo &Info = Control->GetInfo();
            for (QPointer<TKestDockPanelBase> *Owner : {&Info.DockingOwner, &Info.FloatingOwner, &Info.LastOwner})
                if (Gone.count(Owner->data()))
                    *Owner = nullptr;
        }
        // Out of its parent's widget too, which the clean-up may free before this is gone.
        SetParentPanel(nullptr);
        if (TKestDockCustomWindow *Window = DockWindow()) {
            Window->SetLayoutPanel(nullptr);
            if (GetLayoutType() == Kind::AutoHide)
                Engine->CloseAutoHideWindow(Window);
        }
        if (WasRoot)
            Engine->RebuildRoot();
    } catch (...) {
    }
}

bool TKestDockLayoutPanel::CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool)
{
    return IsValidDockArea(Area) && GetAllowedAreas(DragPanel, KestDockClass::ControlPanel).Contains(Area);
}

TKestDockPanelArray TKestDockLayoutPanel::FindPanels(const QString &ClassName)
{
    TKestDockPanelArray Result;
    if (ClassNameIs(ClassName)) {
        // An empty panel of the sought class hides its subtree as well.
        if (IsEmpty())
            return Result;
        Result.push_back(this);
    }
    for (TKestDockPanelBase *Child : FChildPanelList) {
        TKestDockPanelArray Found = Child->FindPanels(ClassName);
        Result.insert(Result.end(), Found.begin(), Found.end());
    }
    return Result;
}

bool TKestDockLayoutPanel::IsEmpty() const
{
    for (const TKestDockPanelBase *Child : FChildPanelList)
        if (!Child->IsEmpty())
            return false;
    return true;
}

int TKestDockLayoutPanel::ContainsPanel(const TKestDockPanelBase *PanelBase) const
{
    if (PanelBase == this)
        return 1;
    for (size_t I = 0; I < FChildPanelList.size(); ++I)
        if (FChildPanelList[I]->ContainsPanel(PanelBase) != -1)
            return int(I);
    return -1;
}

void TKestDockLayoutPanel::ChildLayoutChanged()
{
    if (GetParentPanel())
        GetParentPanel()->ChildLayoutChanged();
    if (DockWindow() && DockWindow()->IsFloatingWindow())
        DockWindow()->ChildLayoutChanged();
}

void TKestDockLayoutPanel::ParentLayoutChanged()
{
    for (TKestDockPanelBase *Child : TKestDockPanelArray(FChildPanelList))
        Child->ParentLayoutChanged();
}

TKestDockPanelAreas TKestDockLayoutPanel::GetAllowedAreas(TKestDockPanelBase *PanelBase, const QString &ClassName)
{
    TKestDockPanelAreas Result;
    if (!PanelBase)
        return Result;
    for (TKestDockPanelBase *Found : PanelBase->FindPanels(ClassName)) {
        auto *Control = qobject_cast<TKestDockControlPanel *>(Found);
        if (!Control)
            continue;
        for (int A = 0; A <= int(TKestDockPanelArea::InsideDockPanelArea); ++A)
            if (Control->IsAreaAllowed(TKestDockPanelArea(A)))
                Result.Include(TKestDockPanelArea(A));
    }
    return Result;
}

bool IsLayoutPanelKind(const TKestDockPanelBase *Panel, TKestDockLayoutPanel::Kind Kind)
{
    auto *Layout = qobject_cast<const TKestDockLayoutPanel *>(Panel);
    return Layout && Layout->GetLayoutType() == Kind;
}

TKestDockLayoutPanel *AsLayoutPanel(TKestDockPanelBase *Panel, TKestDockLayoutPanel::Kind Kind)
{
    return IsLayoutPanelKind(Panel, Kind) ? static_cast<TKestDockLayoutPanel *>(Panel) : nullptr;
}
