// The public panel operations of the dock panel manager. Each raises its event first
// where it has one (a handler that sets Handled cancels it) and batches its work
// between BeginUpdate and EndUpdate, so the clean-up and layout pass runs once.
//
// A panel is docked (in a tab group of the site), floating (its top window is a
// floating window), auto-hidden (its group lies in an auto-hide strip) or closed.
//
// The operations also take the other nodes of the tree:
//   node                   close, remove          show               float, auto-hide
//   tab group              each of its panels     its front panel    the group as a whole
//   split, window root,    each panel below       the front panel    float false docks a
//   strip, document area                          of its first group floating window back;
//                                                                    else nothing
//   central control        nothing                nothing            nothing
// Close and show act through each control panel's own operation (and event); the
// central panel never leaves the site.

#include "KestDockingPanelManager.h"
#include "KestDockingWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include "KestAssert.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingMainFormLayout.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"
#include "KestGeometry.h"

namespace {

TRect CentredRect(QPoint Centre)
{
    using namespace KestDockConst;
    return RectFromBounds(Centre.x() - FloatWidth / 2, Centre.y() - FloatHeight / 2, FloatWidth, FloatHeight);
}

TRect DesktopCenterRect()
{
    const QScreen *Screen = QGuiApplication::primaryScreen();
    return CentredRect(Screen ? Screen->availableGeometry().center() : QPoint(0, 0));
}

// The control panels below a layout panel, in tree order; guarded, as acting on one
// may free the groups of the others.
std::vector<QPointer<TKestDockControlPanel>> ControlPanelsBelow(const TKestDockPanelBase *Panel)
{
    std::vector<QPointer<TKestDockControlPanel>> Found;
    auto *Layout = qobject_cast<const TKestDockLayoutPanel *>(Panel);
    if (!Layout)
        return Found;
    for (TKestDockPanelBase *Child : Layout->ChildPanelList()) {
        if (auto *Control = qobject_cast<TKestDockControlPanel *>(Child)) {
            Found.emplace_back(Control);
            continue;
        }
        for (const QPointer<TKestDockControlPanel> &P : ControlPanelsBelow(Child))
            Found.push_back(P);
    }
    return Found;
}

// The panel a layout panel shows first: a group's active panel, else the active panel
// of its first group that has one.
TKestDockControlPanel *FrontPanelOf(const TKestDockPanelBase *Panel)
{
    if (auto *Group = qobject_cast<const TKestDockTabbedLayoutPanel *>(Panel))
        return Group->ActivePanel();
    if (auto *Layout = qobject_cast<const TKestDockLayoutPanel *>(Panel))
        for (const TKestDockPanelBase *Child : Layout->ChildPanelList())
            if (TKestDockControlPanel *Front = FrontPanelOf(Child))
                return Front;
    return nullptr;
}

} // namespace

TKestDockControlPanel *TKestDockPanelManager::AddDockPanel(const QString &Title, TKestDockPanelArea Area,
                                                           TKestDockPanelBase *TargetPanel)
{
    return AddDockPanel(Title, TSizeF(0, 0), Area, TargetPanel);
}

TKestDockControlPanel *TKestDockPanelManager::AddDockPanel(const QString &Title, TSizeF DefaultSize,
                                                           TKestDockPanelArea Area, TKestDockPanelBase *TargetPanel)
{
    // A target that cannot take a panel there is refused before the panel is made.
    if (!CanInsertDockPanel(nullptr, Area, TargetPanel))
        return nullptr;
    auto *Panel = new TKestDockControlPanel(this, Title);
    InsertDockPanel(Panel, DefaultSize, Area, TargetPanel);
    return Panel;
}

void TKestDockPanelManager::InsertDockPanel(TKestDockPanelBase *Panel, TKestDockPanelArea Area,
                                            TKestDockPanelBase *TargetPanel)
{
    InsertDockPanel(Panel, TSizeF(0, 0), Area, TargetPanel);
}

void TKestDockPanelManager::InsertDockPanel(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelArea Area,
                                            TKestDockPanelBase *TargetPanel)
{
    // Checked before anything changes, so a refused call leaves everything as it was
    // (CanInsertDockPanel tells a caller beforehand).
    if (!Panel || !CanInsertDockPanel(Panel, Area, TargetPanel))
        return;
    const bool Inside = Area == TKestDockPanelArea::InsideDockPanelArea && TargetPanel;
    if (Inside && JoinTabGroupDirectly(Panel, DefaultSize, TargetPanel))
        return;
    InsertDockPanelWithSize(Panel, DefaultSize, Area, TargetPanel);
    if (Inside)
        AttachDockPanel(Panel, TargetPanel);
}

void TKestDockPanelManager::RemoveDockPanel(TKestDockPanelBase *Panel)
{
    if (!IsOwnNode(Panel))
        return;
    // A batch of its own: a floating window goes with its last panel.
    const TKestDockUpdateLock Lock(this);
    if (qobject_cast<TKestDockControlPanel *>(Panel)) {
        Panel->SetParentPanel(nullptr);
        return;
    }
    // A layout goes with its panels (the clean-up frees what they leave empty); a group
    // taken out whole would hold them in no tree.
    for (const QPointer<TKestDockControlPanel> &Control : ControlPanelsBelow(Panel))
        if (Control)
            Control->SetParentPanel(nullptr);
}

void TKestDockPanelManager::ClearDockPanels()
{
    const TKestDockUpdateLock Lock(this);
    FLayoutEngine->ClearLayout(false);
    // The groups the survivors name are gone; a fresh root takes the central panel,
    // so the site accepts panels again.
    for (TKestDockControlPanel *Panel : FLayoutEngine->ControlPanelList())
        Panel->GetInfo().Clear();
    FLayoutEngine->RebuildRoot();
}

TKestDockCustomWindow *TKestDockPanelManager::AddDockWindow(TKestDockPanelBase *Panel, const TRect &ScreenRect)
{
    // A control panel or a group with panels floats; anything else stays where it is, as
    // everything does without a floating window kind.
    const bool Control = qobject_cast<TKestDockControlPanel *>(Panel) != nullptr;
    if (!FFloatingWindowFactory || !IsOwnNode(Panel) || (!Control && !(IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Tabbed)
                                                            && FrontPanelOf(Panel))))
        return nullptr;
    const TKestDockUpdateLock Lock(this);
    if (Control)
        Panel->SetParentPanel(nullptr);
    else
        Panel = Panel->Clone(nullptr);
    TKestDockCustomWindow *Window = FLayoutEngine->AddDockWindow(FFloatingWindowFactory(this, Panel));
    // A window floated here opens whole on the screen where it fits; only a window the
    // user drags on, or a loaded one, may hang over the edge with its title bar inside.
    Window->ShowOnScreen(ScreenRect.IsEmpty() ? ScreenRect : KeepWindowOnScreen(ScreenRect));
    return Window;
}

bool TKestDockPanelManager::IsDockPanelFloat(const TKestDockPanelBase *Panel) const
{
    return Panel && Panel->IsInFloatingWindow();
}

TRect TKestDockPanelManager::FloatRectOnSite() const
{
    if (!FLayout)
        return RectFromBounds(100, 100, KestDockConst::FloatWidth, KestDockConst::FloatHeight);
    const TRect Site = ControlScreenRect(FLayout);
    return CentredRect(QPoint(Site.Left + Site.Width() / 2, Site.Top + Site.Height() / 2));
}

void TKestDockPanelManager::SetDockPanelFloat(TKestDockPanelBase *Panel, bool Float)
{
    if (!IsOwnNode(Panel))
        return;
    const bool Control = qobject_cast<TKestDockControlPanel *>(Panel) != nullptr;
    const bool Group = IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Tabbed);
    // Only panels and groups float (a group without panels has nothing to float); any
    // node in a floating window docks its window back.
    if (!Control && ((Float && !Group) || (Group && !FrontPanelOf(Panel))))
        return;
    if (RaiseEvent(OnFloatPanel, Panel))
        return;
    const bool AutoHidden = Panel->IsAutoHide();
    const bool Floating = Panel->IsInFloatingWindow() && !AutoHidden;
    const bool Docked = !Floating && !AutoHidden;
    if (Float) {
        if (!Docked)
            AddDockWindow(Panel, FloatRectOnSite());
        else if (Group)
            AddDockWindow(Panel, Panel->ScreenRect());
        else if (TKestDockPanelBase *ParentGroup = Panel->GetParentPanel())
            AddDockWindow(ParentGroup, ParentGroup->ScreenRect());
        else
            AddDockWindow(Panel, DesktopCenterRect());
        return;
    }
    if (Docked)
        return;
    // A group restored from its strip is emptied and freed.
    const QPointer<TKestDockPanelBase> Guard(Panel);
    if (AutoHidden)
        SetDockPanelAutoHide(Panel, false);
    if (Guard && Panel->IsInFloatingWindow())
        RestoreDockPanelOwner(Panel->TopDockWindow()->GetLayoutPanel());
}

bool TKestDockPanelManager::IsDockPanelAutoHide(const TKestDockPanelBase *Panel) const
{
    return Panel && Panel->IsAutoHide();
}

void TKestDockPanelManager::SetDockPanelAutoHide(TKestDockPanelBase *Panel, bool AutoHide)
{
    // Panels and groups of this manager go to a strip and back, nothing else.
    if (!IsOwnNode(Panel))
        return;
    if (!qobject_cast<TKestDockControlPanel *>(Panel) && !IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Tabbed))
        return;
    if (RaiseEvent(OnAutoHidePanel, Panel))
        return;
    if (!AutoHide) {
        // Only an auto-hidden panel goes back; any other stays as it is.
        if (Panel->IsAutoHide())
            RestoreDockPanelOwner(qobject_cast<TKestDockControlPanel *>(Panel) ? Panel->GetParentPanel() : Panel);
        return;
    }
    AutoHideDockPanelGroup(Panel);
}

void TKestDockPanelManager::ShowDockPanel(TKestDockPanelBase *Panel, bool SetFocus)
{
    if (!IsOwnNode(Panel) || !FLayoutEngine)
        return;
    auto *Control = qobject_cast<TKestDockControlPanel *>(Panel);
    // A layout shows its front panel; without one there is nothing to show.
    if (!Control) {
        if (TKestDockControlPanel *Front = FrontPanelOf(Panel))
            ShowDockPanel(Front, SetFocus);
        return;
    }
    if (RaiseEvent(OnShowPanel, Panel))
        return;
    const TKestDockUpdateLock Lock(this);
    if (auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(Panel->GetParentPanel())) {
        Group->ShowChildPanel(Control, SetFocus);
        // A panel shown in a hidden floating window shows the window.
        if (TKestDockCustomWindow *Window = Group->TopDockWindow();
            Window && Window->IsFloatingWindow() && !Window->IsVisible())
            Window->Show();
    } else if (!Panel->GetParentPanel() && Control) {
        if (auto *Last = qobject_cast<TKestDockTabbedLayoutPanel *>(Control->GetInfo().LastOwner.data())) {
            Panel->SetParentPanel(Last);
            Last->SetActivePanel(Control, SetFocus, true);
            if (TKestDockCustomWindow *Window = Last->TopDockWindow(); Window && Window->IsFloatingWindow())
                Window->Show();
        }
    }
    if (!Panel->GetParentPanel())
        SetDockPanelFloat(Panel, true);
    if (SetFocus && FLayoutCreated)
        Panel->setVisible(Panel->GetParentPanel() != nullptr);
    if (SetFocus)
        Panel->setFocus();
}

bool TKestDockPanelManager::IsDockPanelClosed(const TKestDockPanelBase *Panel) const
{
    return !Panel || !Panel->GetParentPanel();
}

void TKestDockPanelManager::CloseDockPanel(TKestDockPanelBase *Panel)
{
    if (!IsOwnNode(Panel))
        return;
    const TKestDockUpdateLock Lock(this);
    if (!qobject_cast<TKestDockControlPanel *>(Panel)) {
        // Closing a layout closes each panel below it, each with its own event.
        for (const QPointer<TKestDockControlPanel> &Control : ControlPanelsBelow(Panel))
            if (Control)
                CloseDockPanel(Control);
        return;
    }
    if (!RaiseEvent(OnClosePanel, Panel))
        Panel->SetParentPanel(nullptr);
}

void TKestDockPanelManager::BestFit()
{
    // The pass at the end gives the filler back its own rule, so a save holds what a
    // load of it gives.
    const TKestDockUpdateLock Lock(this);
    for (TKestDockPanelBase *Panel : FLayoutEngine->LayoutPanelList())
        if (auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(Panel))
            Split->AdjustSize();
}
