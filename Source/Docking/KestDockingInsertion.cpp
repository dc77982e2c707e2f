// Tree surgery of the dock panel manager: inserting a panel next to a target,
// attaching panels as tabs, docking a dragged layout, moving panels back to their
// recorded owners, sending a group to the auto-hide strip, activating a drop target.
//
// Insertion shapes (InsertPanelIntoLayout):
//   area     orientation  goes
//   Left     horizontal   before
//   Right    horizontal   after
//   Top      vertical     before
//   Bottom   vertical     after
//   Inside   vertical     before
// A control panel is always wrapped in a new tab group first (a document in a
// document group). Into a split of the
// needed orientation the group goes right before or after the target; otherwise a
// new split of that orientation takes the target's place and holds both.
//
// Inside a batch, a control panel inserted Inside a docked tab group joins it at once
// (JoinTabGroupDirectly): the wrapping group would only be emptied and freed by the
// batch's clean-up. The tree ends the same: the split the wrapping group needed
// beside the target stays, and the panel is activated, deactivated and activated
// again as on its way through a group of its own.

#include "KestDockingPanelManager.h"

#include <QApplication>

#include "KestAssert.h"
#include "KestDockingControlPanel.h"
#include "KestDockingDocument.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"

namespace {

// A new group holding Panel: a document group for a document.
TKestDockTabbedLayoutPanel *WrapInGroup(TKestDockPanelManager *Manager, TKestDockPanelBase *Panel)
{
    TKestDockTabbedLayoutPanel *Group = Panel->ClassNameIs(KestDockClass::DocumentPanel)
                                            ? new TKestDockDocumentTabbedLayoutPanel(Manager)
                                            : new TKestDockTabbedLayoutPanel(Manager);
    Group->Init(Panel);
    return Group;
}

struct TAreaShape
{
    bool Horizontal;
    bool After;
};

TAreaShape ShapeOf(TKestDockPanelArea Area)
{
    switch (Area) {
    case TKestDockPanelArea::LeftDockPanelArea:
        return {true, false};
    case TKestDockPanelArea::RightDockPanelArea:
        return {true, true};
    case TKestDockPanelArea::BottomDockPanelArea:
        return {false, true};
    default:
        return {false, false};
    }
}

bool IsSplitOrDocument(const TKestDockPanelBase *Panel)
{
    return IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Split)
           || IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Document);
}

// A target that is closed or lies in an auto-hide strip stands for the site.
bool StandsForTheSite(const TKestDockPanelBase *Target)
{
    auto *Control = qobject_cast<const TKestDockControlPanel *>(Target);
    return !Target || Target->IsAutoHide() || IsLayoutPanelKind(Target, TKestDockLayoutPanel::Kind::AutoHide)
           || (Control && Control->IsClosed());
}

// A new split of the given orientation takes Target's place in Parent and holds it.
TKestDockSplitLayoutPanel *SplitAroundTarget(TKestDockPanelManager *Manager, TKestDockSplitLayoutPanel *Parent,
                                             TKestDockPanelBase *Target, bool Horizontal)
{
    auto *Split = new TKestDockSplitLayoutPanel(Manager);
    Parent->ReplacePanel(Target, Split);
    Split->Init(Target, Horizontal);
    return Split;
}

// Whether Panel is a control panel or a layout holding one: what an attach can take.
bool HoldsControlPanel(const TKestDockPanelBase *Panel)
{
    if (qobject_cast<const TKestDockControlPanel *>(Panel))
        return true;
    auto *Layout = qobject_cast<const TKestDockLayoutPanel *>(Panel);
    if (!Layout || IsLayoutPanelKind(Layout, TKestDockLayoutPanel::Kind::AutoHide))
        return false;
    for (const TKestDockPanelBase *Child : Layout->ChildPanelList())
        if (HoldsControlPanel(Child))
            return true;
    return false;
}

} // namespace

TKestDockPanelBase *TKestDockPanelManager::GetRecordedOwner(TKestDockPanelBase *Panel, bool Docked) const
{
    auto *Control = qobject_cast<TKestDockControlPanel *>(Panel);
    if (!Control || !FLayoutEngine->IsRegistered(Control))
        return nullptr;
    return Docked ? Control->GetInfo().FloatingOwner.data() : Control->GetInfo().DockingOwner.data();
}

void TKestDockPanelManager::TakeInsertionSize(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelArea Area)
{
    TSizeF Size = DefaultSize;
    if (Size.cx == 0 && Size.cy == 0)
        Size = Area == TKestDockPanelArea::InsideDockPanelArea && GetLayoutPanel() ? GetLayoutPanel()->GetDockSize()
                                                                                   : Panel->GetDockSize();
    Panel->SetGeometry(TRectF(0, 0, Size.cx, Size.cy));
    Panel->SetDockSize(TSizeF(Panel->GetGeometry().Width(), Panel->GetGeometry().Height()));
}

void TKestDockPanelManager::InsertDockPanelWithSize(TKestDockPanelBase *Panel, TSizeF DefaultSize,
                                                    TKestDockPanelArea Area, TKestDockPanelBase *Target)
{
    TakeInsertionSize(Panel, DefaultSize, Area);
    InsertPanelIntoLayout(Panel, Area, Target);
}

TKestDockTabbedLayoutPanel *TKestDockPanelManager::GroupToJoinDirectly(TKestDockPanelBase *Panel,
                                                                        TKestDockPanelBase *Target) const
{
    // Outside a batch the wrapping group is recorded as the panel's owner and stays.
    if (FUpdateCount == 0 || !qobject_cast<TKestDockControlPanel *>(Panel) || Panel->GetParentPanel()
        || StandsForTheSite(Target) || Target->DockWindow() || Target == GetLayoutPanel())
        return nullptr;
    TKestDockPanelBase *Group = qobject_cast<TKestDockControlPanel *>(Target) ? Target->GetParentPanel() : Target;
    if (!IsLayoutPanelKind(Group, TKestDockLayoutPanel::Kind::Tabbed) || !IsSplitOrDocument(Group->GetParentPanel()))
        return nullptr;
    return static_cast<TKestDockTabbedLayoutPanel *>(Group);
}

bool TKestDockPanelManager::JoinTabGroupDirectly(TKestDockPanelBase *Panel, TSizeF DefaultSize,
                                                 TKestDockPanelBase *Target)
{
    TKestDockTabbedLayoutPanel *Group = GroupToJoinDirectly(Panel, Target);
    if (!Group)
        return false;
    auto *Control = static_cast<TKestDockControlPanel *>(Panel);
    const TKestDockUpdateLock Lock(this);
    TakeInsertionSize(Panel, DefaultSize, TKestDockPanelArea::InsideDockPanelArea);
    SetActiveDockPanel(Control, true);
    const TAreaShape Shape = ShapeOf(TKestDockPanelArea::InsideDockPanelArea);
    auto *Parent = static_cast<TKestDockSplitLayoutPanel *>(Group->GetParentPanel());
    if (Parent->IsHorizontal() != Shape.Horizontal)
        SplitAroundTarget(this, Parent, Group, Shape.Horizontal);
    SetActiveDockPanel(Control, false);
    Control->SetParentPanel(Group);
    return true;
}

void TKestDockPanelManager::InsertIntoSplit(TKestDockSplitLayoutPanel *Split, TKestDockPanelBase *Next, bool After,
                                            TKestDockPanelBase *Panel)
{
    Split->SetExtraInsertParam(Next, After);
    Panel->SetParentPanel(Split);
}

TKestDockPanelBase *TKestDockPanelManager::InsertionTarget(TKestDockPanelBase *Target) const
{
    if (StandsForTheSite(Target))
        return GetLayoutPanel();
    TKestDockCustomWindow *Window = Target->DockWindow();
    if ((Window && Window->IsFloatingWindow()) || Target == GetLayoutPanel())
        return Target;
    if (IsLayoutPanelKind(Target->GetParentPanel(), TKestDockLayoutPanel::Kind::Tabbed))
        Target = Target->GetParentPanel();
    return IsSplitOrDocument(Target->GetParentPanel()) ? Target : nullptr;
}

TKestDockPanelBase *TKestDockPanelManager::AttachTarget(TKestDockPanelBase *Target)
{
    if (qobject_cast<TKestDockControlPanel *>(Target))
        Target = Target->GetParentPanel();
    const bool Fits = IsLayoutPanelKind(Target, TKestDockLayoutPanel::Kind::Tabbed)
                      || IsLayoutPanelKind(Target, TKestDockLayoutPanel::Kind::Document);
    return Fits ? Target : nullptr;
}

bool TKestDockPanelManager::CanInsertDockPanel(const TKestDockPanelBase *Panel, TKestDockPanelArea Area,
                                               TKestDockPanelBase *Target) const
{
    if (!GetLayoutPanel() || (Panel && (Panel->GetParentPanel() || Panel->DockWindow())))
        return false;
    // Nodes of another manager, and a target inside the panel itself, have no place here.
    if ((Panel && !IsOwnNode(Panel)) || (Target && !IsOwnNode(Target)))
        return false;
    if (Panel && Panel->HoldsPanel(Target))
        return false;
    if (Area == TKestDockPanelArea::InsideDockPanelArea && Target
        && (!AttachTarget(Target) || (Panel && !HoldsControlPanel(Panel))))
        return false;
    return InsertionTarget(Target) != nullptr;
}

void TKestDockPanelManager::InsertPanelIntoLayout(TKestDockPanelBase *Panel, TKestDockPanelArea Area,
                                                  TKestDockPanelBase *Target)
{
    KEST_ASSERT(Panel && !Panel->GetParentPanel());
    Target = InsertionTarget(Target);
    KEST_ASSERT(Target);
    const TKestDockUpdateLock Lock(this);

    const TAreaShape Shape = ShapeOf(Area);
    if (qobject_cast<TKestDockControlPanel *>(Panel))
        Panel = WrapInGroup(this, Panel);
    TKestDockCustomWindow *Window = Target->DockWindow();
    if ((Window && Window->IsFloatingWindow()) || Target == GetLayoutPanel()) {
        // A root: of a floating window or of the site.
        auto *Root = qobject_cast<TKestDockSplitLayoutPanel *>(Target);
        if (Root && Root->IsHorizontal() == Shape.Horizontal) {
            InsertIntoSplit(Root, nullptr, Shape.After, Panel);
            return;
        }
        auto *Split = new TKestDockSplitLayoutPanel(this);
        if (Window)
            Window->SetLayoutPanel(Split);
        Split->Init(Target, Shape.Horizontal);
        InsertIntoSplit(Split, nullptr, Shape.After, Panel);
        if (!Window) {
            Split->SetGeometry(TRectF());
            FLayoutEngine->SetRootPanel(Split);
        }
        return;
    }
    auto *Parent = static_cast<TKestDockSplitLayoutPanel *>(Target->GetParentPanel());
    if (Parent->IsHorizontal() == Shape.Horizontal) {
        InsertIntoSplit(Parent, Target, Shape.After, Panel);
        return;
    }
    InsertIntoSplit(SplitAroundTarget(this, Parent, Target, Shape.Horizontal), Target, Shape.After, Panel);
}

void TKestDockPanelManager::AttachPanelToTabbedLayout(TKestDockPanelBase *Panel, TKestDockPanelBase *Target)
{
    KEST_ASSERT(Panel && Target);
    Target = AttachTarget(Target);
    KEST_ASSERT(Target);
    const bool ToDocuments = IsLayoutPanelKind(Target, TKestDockLayoutPanel::Kind::Document);
    TKestDockPanelArray Controls;
    if (qobject_cast<TKestDockControlPanel *>(Panel)) {
        // A single panel joins a document area in a group of its own.
        Controls.push_back(Panel);
    } else {
        KEST_ASSERT(IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Split)
                    || IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Tabbed)
                    || IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Document));
        Controls = Panel->FindPanels(KestDockClass::ControlPanel);
        KEST_ASSERT(!Controls.empty());
    }
    const TKestDockUpdateLock Lock(this);
    for (TKestDockPanelBase *Control : Controls) {
        if (!ToDocuments) {
            Control->SetParentPanel(Target);
            continue;
        }
        Control->SetParentPanel(nullptr);
        auto *Group = new TKestDockDocumentTabbedLayoutPanel(this);
        Group->Init(Control);
        Group->SetParentPanel(Target);
    }
}

void TKestDockPanelManager::AttachDockPanel(TKestDockPanelBase *Panel, TKestDockPanelBase *Target)
{
    // Refused before anything changes: a target that is no group or document area, a
    // panel that holds no control panel, nodes of another manager.
    if (!IsOwnNode(Panel) || !IsOwnNode(Target))
        return;
    TKestDockPanelBase *Into = AttachTarget(Target);
    if (!Into || !HoldsControlPanel(Panel) || Panel->HoldsPanel(Into))
        return;
    // The attach brackets its changes itself, after its checks: a refused call
    // records no owners either.
    AttachPanelToTabbedLayout(Panel, Target);
}

void TKestDockPanelManager::DockPanelNextToTarget(TKestDockPanelBase *Panel, TKestDockPanelArea Area,
                                                  TKestDockPanelBase *Target)
{
    if (IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Split)) {
        const TKestDockPanelArray Groups = Panel->FindPanels(KestDockClass::TabbedLayout);
        if (Groups.size() == 1)
            Panel = Groups.front();
    }
    const TKestDockUpdateLock Lock(this);
    if (qobject_cast<TKestDockControlPanel *>(Panel))
        Panel->SetParentPanel(nullptr);
    else
        Panel = Panel->Clone(nullptr);
    InsertPanelIntoLayout(Panel, Area, Target);
}

void TKestDockPanelManager::RestoreDockPanelOwner(TKestDockPanelBase *Panel)
{
    KEST_ASSERT(Panel);
    const TKestDockUpdateLock Lock(this);
    const bool Docked = !Panel->TopDockWindow() && !Panel->IsAutoHide();
    if (auto *Control = qobject_cast<TKestDockControlPanel *>(Panel)) {
        MoveDockPanelToOwner(Control, GetRecordedOwner(Control, Docked));
        return;
    }
    if (IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Split)
        || IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Tabbed)) {
        const TKestDockPanelArray Found = Panel->FindPanels(KestDockClass::ControlPanel);
        TKestDockControlPanel *Active = nullptr, *Focused = nullptr;
        for (TKestDockPanelBase *P : Found) {
            auto *C = static_cast<TKestDockControlPanel *>(P);
            if (C->IsActive())
                Active = C;
            if (C == QApplication::focusWidget() || C->isAncestorOf(QApplication::focusWidget()))
                Focused = C;
        }
        TKestDockPanelBase *Previous = nullptr;
        for (TKestDockPanelBase *P : Found) {
            auto *C = static_cast<TKestDockControlPanel *>(P);
            TKestDockPanelBase *Owner = GetRecordedOwner(C, Docked);
            if (!MoveDockPanelToOwner(C, Owner ? Owner : Previous)) {
                if (Active == C)
                    Active = nullptr;
                if (Focused == C)
                    Focused = nullptr;
            }
            Previous = Owner ? Owner : C->GetParentPanel();
        }
        if (TKestDockControlPanel *Shown = Focused ? Focused : Active)
            ShowDockPanel(Shown, true);
    }
}

bool TKestDockPanelManager::MoveDockPanelToOwner(TKestDockControlPanel *Panel, TKestDockPanelBase *Owner)
{
    const bool Floating = Panel->IsInFloatingWindow() && !Panel->IsAutoHide();
    const bool AutoHidden = Panel->IsAutoHide();
    const bool Docked = !Floating && !AutoHidden;
    const TKestDockPanelFeatures Features = Panel->GetFeatures();
    if ((Floating && !Features.Contains(TKestDockPanelFeature::DockPanelDockable))
        || (Docked && !Features.Contains(TKestDockPanelFeature::DockPanelFloatable)))
        return false;
    const TRect R = Panel->ScreenRect();
    if (Owner) {
        // Docked back among the panels there now, at the place it left.
        auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(Owner);
        if (Group)
            Group->ExpectReturnOf(Panel);
        AttachDockPanel(Panel, Owner);
        if (Group)
            Group->ExpectReturnOf(nullptr);
        TKestDockCustomWindow *Window = Owner->TopDockWindow();
        if (Window && Window->IsFloatingWindow() && !Window->IsVisible())
            Window->ShowOnScreen(R);
    } else {
        AddDockWindow(Panel, R);
    }
    return true;
}

void TKestDockPanelManager::AutoHideDockPanelGroup(TKestDockPanelBase *Panel)
{
    KEST_ASSERT(Panel);
    const TKestDockUpdateLock Lock(this);
    TKestDockPanelBase *Group = qobject_cast<TKestDockControlPanel *>(Panel) ? Panel->GetParentPanel() : Panel;
    if (Group && (Group->GetParentPanel() || Group->DockWindow())) {
        if (auto *Strip = AsLayoutPanel(Group->GetParentPanel(), TKestDockLayoutPanel::Kind::AutoHide))
            Strip->CloseActivePanel(false);
        else
            FLayoutEngine->SendPanelToAutoHide(Group);
    }
}

void TKestDockPanelManager::ActivateDropTarget(TKestDockPanelBase *Target)
{
    KEST_ASSERT(Target);
    if (qobject_cast<TKestDockControlPanel *>(Target)) {
        ShowDockPanel(Target, false);
        Target = Target->GetParentPanel();
    }
    if (Target && Target->DockWindow())
        Target->DockWindow()->DoRaise();
}
