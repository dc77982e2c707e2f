/*
 * Builds and tears down the manager, attaches it to a site widget and decides when the docking
 * tree is laid out. Changes run between BeginUpdate and EndUpdate; the outermost BeginUpdate
 * records where panels sit, and the matching EndUpdate leads through ApplyDockLayout to
 * LayOutSite, then to the windows' geometry and the drag object. The layout engine holds the tree,
 * so it must exist before a site is set and outlive the last SetDockSite call. Focus and style
 * messages arrive through subscriptions held from constructor to destructor.
 */
#include "KestDockingPanelManager.h"

#include <QApplication>
#include <QEvent>

#include "KestAssert.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingCentralPanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingDocument.h"
#include "KestDockingDragDropObject.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingLayoutPanel.h"
#include "KestDockingMainFormLayout.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingWindow.h"
#include "KestMessageManager.h"
#include "KestStyledPrimitive.h"
#include "KestThemeManager.h"

namespace {

// Keeps the site layout filling its site.
class TSiteResizeFilter : public QObject
{
public:
    // Parented to the layout, so it goes when SetDockSite deletes the layout, and a former site is
    // no longer watched.
    TSiteResizeFilter(QWidget *Site, QWidget *Layout) : QObject(Layout), FLayout(Layout) { Site->installEventFilter(this); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Installed on the site alone, so Watched is a widget. The rect is in site coordinates,
        // which a child's geometry needs: a site of 800 by 600 gives the layout (0, 0, 800, 600).
        if (Event->type() == QEvent::Resize)
            FLayout->setGeometry(static_cast<QWidget *>(Watched)->rect());
        return false;
    }

private:
    QWidget *FLayout; // the parent
};

} // namespace

TKestDockPanelManager::TKestDockPanelManager(QObject *Owner)
    : TKestDockPanelManagerBase(Owner), FThemeManager(std::make_unique<TKestThemeManager>())
{
    TMessageManager &Messages = TMessageManager::DefaultManager();
    FFocusChangedId = Messages.SubscribeToMessage(TMessageKind::FocusChanging, [this](const TMessage &Message) {
        FocusChangingHandler(Message.NewFocus);
    });
    FStyleChangedId = Messages.SubscribeToMessage(TMessageKind::StyleChanged,
                                                  [this](const TMessage &) { StyleChangedHandler(); });
    FThemeManager->SetUseShadeColorForIcons(false);
    FFloatingWindowFactory = CreateDockWindow;
    FAutoHideWindowFactory = CreateDockAutoHideWindow;
    // The engine has to be there before SetDockSite below, which uses it without a null check.
    FLayoutEngine = std::make_unique<TKestDockLayoutEngine>(this);
    FLayoutEngine->Init(false);
    FDragDropObject = std::make_unique<TKestDockDragDropObject>(this);
    if (auto *Site = qobject_cast<QWidget *>(Owner))
        SetDockSite(Site);
}

TKestDockPanelManager::~TKestDockPanelManager()
{
    // Both handlers capture this, so they are unsubscribed before anything they use is freed.
    TMessageManager &Messages = TMessageManager::DefaultManager();
    Messages.Unsubscribe(TMessageKind::FocusChanging, FFocusChangedId);
    Messages.Unsubscribe(TMessageKind::StyleChanged, FStyleChangedId);
    FFocusChangedId = FStyleChangedId = 0;
    FDragDropObject.reset();
    // Has to precede the engine's release, because detaching the site still calls UpdateDockSite
    // on it.
    SetDockSite(nullptr);
    // Freed while the engine is still the current one, so every node finds it. A
    // destructor must not throw: a broken register only stops the freeing early.
    try {
        FLayoutEngine->ClearLayout(true);
    } catch (...) {
    }
    FLayoutEngine.reset();
}

TKestDockLayoutEngine *TKestDockPanelManager::CurrentLayoutEngine() const
{
    if (!FLayoutEngine)
        return nullptr;
    // While the engine has a copy layout, that copy is the current engine; otherwise it is the
    // engine itself.
    return FLayoutEngine->CopyLayout() ? FLayoutEngine->CopyLayout() : FLayoutEngine.get();
}

TKestDockSplitLayoutPanel *TKestDockPanelManager::GetLayoutPanel() const
{
    return FLayoutEngine ? FLayoutEngine->GetRootPanel() : nullptr;
}

TKestDockDocumentLayoutPanel *TKestDockPanelManager::GetCentralDocumentPanel()
{
    if (!FLayoutEngine)
        return nullptr;
    if (!FLayoutEngine->GetCentralPanel())
        FLayoutEngine->Init(true);
    // The cast yields null when the centre is a central control instead of a document area.
    return qobject_cast<TKestDockDocumentLayoutPanel *>(FLayoutEngine->GetCentralPanel());
}

// ---------------------------------------------------------------------------------
// Site

QWidget *TKestDockPanelManager::SiteControl() const
{
    return FLayout ? FLayout->parentWidget() : nullptr;
}

void TKestDockPanelManager::SetDockSite(QWidget *Site)
{
    if ((!FLayout && !Site) || (FLayout && FLayout->parentWidget() == Site))
        return;
    delete FLayout.data(); // unlinks itself first
    if (Site) {
        auto *Layout = new TKestDockMainFormLayout(Site);
        Layout->setObjectName(QStringLiteral("RootLayout"));
        Layout->SetDockPanelManager(this);
        // Not a leak: the constructor makes the layout its parent.
        new TSiteResizeFilter(Site, Layout);
        // The filter reacts only to later resizes, so the first geometry is set by hand.
        Layout->setGeometry(Site->rect());
        // Qt keeps a child hidden when it is added to a parent already on screen, until it is
        // shown explicitly.
        Layout->show();
        FThemeManager->LoadPalette(Site->window());
    }
    FLayoutEngine->UpdateDockSite();
}

QWidget *TKestDockPanelManager::CentralControl() const
{
    auto *Central = qobject_cast<TKestDockCentralControl *>(FLayoutEngine->GetCentralPanel());
    return Central ? Central->GetContent() : nullptr;
}

void TKestDockPanelManager::SetCentralControl(QWidget *Control)
{
    if (auto *Central = qobject_cast<TKestDockCentralControl *>(FLayoutEngine->GetCentralPanel()))
        Central->SetContent(Control);
}

void TKestDockPanelManager::SetCentralPanelVisible(bool Value)
{
    if (Value == FCentralPanelVisible)
        return;
    // The layout pass runs when this lock leaves the scope, after the flag is set and the layout
    // marked dirty.
    const TKestDockUpdateLock Lock(this);
    FCentralPanelVisible = Value;
    if (TKestDockPanelBase *Central = FLayoutEngine->GetCentralPanel()) {
        KEST_ASSERT(Central->GetParentPanel());
        Central->GetParentPanel()->ChildLayoutChanged();
    }
    FLayoutEngine->SetLayoutDirty();
}

TKestDockPanelArea TKestDockPanelManager::GetPanelDockArea(const TKestDockPanelBase *Panel) const
{
    return FLayoutEngine ? FLayoutEngine->FindDockPanelArea(Panel) : TKestDockPanelArea::TopDockPanelArea;
}

std::unique_ptr<TKestDockCustomWindow> TKestDockPanelManager::CreateAutoHideWindow(TKestDockPanelArea Side)
{
    return FAutoHideWindowFactory ? FAutoHideWindowFactory(this, Side) : nullptr;
}

// ---------------------------------------------------------------------------------
// Batching

void TKestDockPanelManager::BeginUpdate()
{
    // Recorded before the count rises: if this throws, the count stays 0 and no EndUpdate is owed.
    if (FUpdateCount == 0)
        RecordPanelOwners();
    ++FUpdateCount;
}

void TKestDockPanelManager::EndUpdate()
{
    KEST_ASSERT(FUpdateCount >= 1);
    // With two nested brackets the count goes 2, 1, 0 and only the last step lays out. It is
    // already 0 during the pass, so a bracket opened inside the pass counts as outermost and runs
    // a pass of its own.
    if (--FUpdateCount != 0)
        return;
    ApplyDockLayout();
    if (FDragDropObject)
        FDragDropObject->CheckHeldPanels();
}

void TKestDockUpdateLock::EndUpdateLogged(TKestDockPanelManager *Manager) noexcept
{
    // Nothing may escape a noexcept function, or the program terminates; hence the second handler
    // for exceptions not derived from std::exception.
    try {
        Manager->EndUpdate();
    } catch (const std::exception &Error) {
        qCritical("Docking layout pass failed: %s", Error.what());
    } catch (...) {
        qCritical("Docking layout pass failed");
    }
}

void TKestDockPanelManager::RecordPanelOwners()
{
    for (TKestDockControlPanel *Panel : FLayoutEngine->ControlPanelList()) {
        TKestDockPanelBase *Group = Panel->GetParentPanel();
        // An auto-hidden or parentless panel keeps its earlier records, so the group it came from
        // is still known.
        if (!Group || IsLayoutPanelKind(Group->GetParentPanel(), TKestDockLayoutPanel::Kind::AutoHide))
            continue;
        TKestDockControlPanelInfo &Info = Panel->GetInfo();
        // A reference to one of two slots, so the other survives. A panel moved from docked group
        // A to floating group B keeps DockingOwner A, while FloatingOwner and LastOwner become B.
        QPointer<TKestDockPanelBase> &Owner = Group->IsInFloatingWindow() ? Info.FloatingOwner : Info.DockingOwner;
        // A group no longer named may be empty: the batch's clean-up looks again.
        if (Owner != Group || Info.LastOwner != Group)
            FLayoutEngine->SetLayoutDirty();
        Info.LastOwner = Group;
        Owner = Group;
    }
}

void TKestDockPanelManager::ApplyDockLayout()
{
    // Outside the normal state, or once the engine is finalized, ending a batch lays out nothing.
    if (FState != TKestDockManagerState::dsNormalState || FLayoutEngine->IsFinalized())
        return;
    RecalcDockLayout();
    for (TKestDockCustomWindow *Window : FLayoutEngine->GetWindowList())
        if (Window)
            Window->UpdateGeometry();
}

void TKestDockPanelManager::RecalcDockLayout()
{
    LayOutSite(false);
}

void TKestDockPanelManager::ResizeDockLayout()
{
    LayOutSite(true);
}

void TKestDockPanelManager::LayOutSite(bool Resize)
{
    if (!FLayoutEngine || !FLayoutEngine->GetRootPanel())
        return;
    // Empty groups go first, so the geometry step gives them no room.
    FLayoutEngine->DeleteEmptyDockControls();
    FLayoutEngine->UpdateLayoutGeometry(Resize);
    FLayoutCreated = true;
    ++FLayoutPassCount;
    // Last: a form that grows to it lays the site out once more. Not on a load's way,
    // whose passes see a tree still being built.
    if (FLayout && FState == TKestDockManagerState::dsNormalState)
        FLayout->SetSiteMinimumSize(FLayoutEngine->SiteMinimumSize());
}

// ---------------------------------------------------------------------------------
// Activation, events, messages

void TKestDockPanelManager::SetActiveDockPanel(TKestDockControlPanel *Panel, bool Active)
{
    // Activation events cannot be vetoed: what a handler puts here is dropped.
    bool Ignored = false;
    if (Active) {
        if (Panel == FActivePanel)
            return;
        // Going from A to B, this handler runs while A is still the active panel; OnActivation
        // follows once B is. A null Panel with Active set only deactivates A.
        if (FActivePanel && OnDeactivation)
            OnDeactivation(this, FActivePanel, Ignored);
        FActivePanel = Panel;
        if (OnActivation && FActivePanel)
            OnActivation(this, FActivePanel, Ignored);
    } else if (Panel && Panel == FActivePanel) {
        // Cleared before the event, so the handler finds no active panel. A deactivation for a
        // panel that is not the active one is ignored.
        FActivePanel = nullptr;
        if (OnDeactivation)
            OnDeactivation(this, Panel, Ignored);
    }
}

bool TKestDockPanelManager::RaiseEvent(const TKestDockPanelNotifyEvent &Event, TKestDockPanelBase *Panel)
{
    bool Handled = false;
    if (Event)
        Event(this, Panel, Handled);
    // Without a handler the answer is false, meaning no veto.
    return Handled;
}

void TKestDockPanelManager::CloseAutoHidePanels(bool Animated)
{
    // Relies on the values 0 to 3 of TKestDockPanelArea being the four sides.
    for (int Side = 0; Side < 4; ++Side)
        if (TKestDockCustomWindow *Window = FLayoutEngine->GetAutoHideWindow(TKestDockPanelArea(Side)))
            Window->CloseActivePanel(Animated);
}

void TKestDockPanelManager::FocusChangingHandler(QWidget *NewFocus)
{
    // The message comes from the event loop: a focus that has moved on since is stale.
    if (!NewFocus || !FLayoutEngine || NewFocus != QApplication::focusWidget())
        return;
    for (int Side = 0; Side < 4; ++Side) {
        TKestDockCustomWindow *Window = FLayoutEngine->GetAutoHideWindow(TKestDockPanelArea(Side));
        // Focus inside the window that shows the panel leaves it open; at most one window is
        // closed per message.
        if (Window && Window->HasShownPanel() && !Window->Contains(NewFocus)) {
            Window->CloseActivePanel(true);
            return;
        }
    }
}

void TKestDockPanelManager::StyleChangedHandler()
{
    if (!FLayout)
        return;
    // Holds the layout back until the palette and the styles of site and windows are all renewed,
    // so one pass measures the new look.
    const TKestDockUpdateLock Lock(this);
    FThemeManager->LoadPalette(FLayout->window());
    ReapplyStyleLookup(FLayout);
    for (TKestDockCustomWindow *Window : FLayoutEngine->GetWindowList())
        if (Window) {
            Window->UpdateStyle();
            if (Window->GetLayoutPanel())
                ReapplyStyleLookup(Window->GetLayoutPanel());
        }
    FLayoutEngine->SetLayoutDirty();
}
