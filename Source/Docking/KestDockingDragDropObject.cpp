#include "KestDockingDragDropObject.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "KestAssert.h"
#include "KestDockingLayoutPanel.h"
#include "KestDockingPanelManager.h"
#include "KestDockingPreviewWindow.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestMessageLoop.h"
#include "KestRounding.h"

namespace {

TPoint RoundedPoint(QPointF P)
{
    return TPoint(RoundHalfEven(P.x()), RoundHalfEven(P.y()));
}

} // namespace

// ---------------------------------------------------------------------------------
// TKestDockDragDropObject

TKestDockDragDropObject::TKestDockDragDropObject(TKestDockPanelManager *Manager) : FManager(Manager)
{
    KEST_ASSERT(Manager);
}

TKestDockDragDropObject::~TKestDockDragDropObject()
{
    HoldPointer(nullptr);
}

void TKestDockDragDropObject::StartDrag(TKestDockPanelBase *Panel, QWidget *Holder)
{
    // A drop still waiting for its release to be dispatched comes first; a drag whose
    // release never arrived (swallowed by the window system) ends where it is.
    if (FDropPending)
        EndDrag();
    else if (!FDockPanel.isNull())
        StopDrag();
    FStartDrag = true;
    FArmedPanel = Panel;
    FLastRect = TRect();
    WatchEvents();
    HoldPointer(Holder);
}

void TKestDockDragDropObject::WatchEvents()
{
    if (FFilter)
        return;
    // The filter may outlive the drag object by a turn of the event loop (it is freed
    // late when the drag ends inside it): it reaches the object through a guard.
    const QPointer<TKestDockDragDropObject> Self(this);
    FFilter = std::make_unique<TKestEventFilter>([Self](QObject *Watched, QEvent *Event) {
        return Self && Self->HandleEvent(Watched, Event);
    });
}

void TKestDockDragDropObject::StopWatchingEvents()
{
    if (!FFilter)
        return;
    if (FInHandler) {
        // Ending the drag from inside the filter's own call: it goes once that returns.
        FFilter.release()->deleteLater();
        return;
    }
    FFilter.reset();
}

bool TKestDockDragDropObject::Holds(const TKestDockPanelBase *Node) const
{
    if (!FDockPanel.isNull())
        return Node == FDockPanel.data() || FDockPanel->HoldsPanel(Node)
               || std::any_of(FHeldPanels.begin(), FHeldPanels.end(),
                              [Node](const QPointer<TKestDockPanelBase> &P) { return P.data() == Node; });
    return FStartDrag && !FArmedPanel.isNull() && Node->HoldsPanel(FArmedPanel.data());
}

void TKestDockDragDropObject::EndDragOf(const TKestDockPanelBase *Node)
{
    if (!FDropping && Node && Holds(Node))
        StopDrag();
}

void TKestDockDragDropObject::CheckHeldPanels()
{
    if (FDropping || !FStartDrag)
        return;
    if (FDockPanel.isNull()) {
        // Armed: the pressed panel must still stand somewhere.
        if (FArmedPanel && !FArmedPanel->GetParentPanel())
            StopDrag();
        return;
    }
    const bool Intact = IsWindowRoot(FDockPanel)
                        && std::all_of(FHeldPanels.begin(), FHeldPanels.end(), [this](const auto &P) {
                               return !P.isNull() && FDockPanel->HoldsPanel(P.data());
                           });
    if (!Intact)
        StopDrag();
}

bool TKestDockDragDropObject::IsWindowRoot(const TKestDockPanelBase *Panel) const
{
    const TKestDockCustomWindow *Window = Panel->DockWindow();
    return Window && Window->IsFloatingWindow() && Window->GetLayoutPanel() == Panel
           && IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Split);
}

QWidget *TKestDockDragDropObject::DraggedForm() const
{
    auto *Window = !FDockPanel.isNull() ? dynamic_cast<TKestDockWindow *>(FDockPanel->TopDockWindow()) : nullptr;
    return Window ? Window->GetForm() : nullptr;
}

void TKestDockDragDropObject::ExecDrag(TKestDockPanelBase *Panel, const TPoint &Grab, const TPoint &Cursor)
{
    KEST_ASSERT(Panel);
    FUseAlphaDragDrop = FManager->IsDockPanelTransparentWhileDragging();
    // Only the translucent-preview drag exists; without it no drag runs.
    if (!FUseAlphaDragDrop) {
        StopDrag();
        return;
    }
    // The window the press went to; it stays on screen while the drag runs. The widget
    // pressed lets the pointer go before its panel moves into a window of its own.
    QWidget *Source = Panel->window();
    HoldPointer(nullptr);
    TKestDockCustomWindow *Window = Panel->DockWindow();
    FMadeWindow = !IsWindowRoot(Panel);
    if (FMadeWindow) {
        const TKestDockUpdateLock Lock(FManager);
        Window = FManager->AddDockWindow(Panel, Panel->ScreenRect());
        Panel = Window ? Window->GetLayoutPanel() : nullptr;
    }
    auto *Floating = dynamic_cast<TKestDockWindow *>(Window);
    if (!Floating || !Panel) {
        StopDrag();
        return;
    }
    FCaptionHeight = Floating->TitleBar()->GetDefaultSize().height();
    InitDrag(Panel, Grab, Floating->ScreenGeometry());
    WatchEvents();
    HoldPointer(Source && Source->isVisible() ? Source : Floating->GetForm());
    // The mouse went past the caller's threshold: the window catches up with it. The
    // search for a target waits for the next move, so that a release now leaves the
    // window where it is.
    if (Cursor != Grab) {
        FDragFrameRect = FrameRectAt(Cursor);
        Floating->GetForm()->move(FDragFrameRect.TopLeft().ToQPoint());
        FLastPos = Cursor;
    }
}

void TKestDockDragDropObject::InitDrag(TKestDockPanelBase *Panel, const TPoint &Grab, const TRect &FrameRect)
{
    KEST_ASSERT(FDockPanel.isNull());
    FDockPanel = Panel;
    FLastPos = Grab;
    FGrabOffset = Grab - FrameRect.TopLeft();
    FDragFrameRect = FrameRect;
    FTarget = TKestDockDropTarget();
    FAttachLast = false;
    FMoved = false;
    FHadTarget = false;
    FArmedPanel = nullptr;
    FHeldPanels.clear();
    for (TKestDockPanelBase *P : Panel->FindPanels(KestDockClass::ControlPanel))
        FHeldPanels.emplace_back(P);
    FSearch = std::make_unique<TKestDockDropTargetSearch>(FManager, Panel);
    FFloatable = FSearch->IsFloatable();
    FDockable = FSearch->IsDockable();
}

void TKestDockDragDropObject::HoldPointer(QWidget *Holder)
{
    if (FPointerHolder && QWidget::mouseGrabber() == FPointerHolder)
        FPointerHolder->releaseMouse();
    FPointerHolder = Holder;
    if (Holder)
        Holder->grabMouse();
}

TRect TKestDockDragDropObject::FrameRectAt(const TPoint &Point) const
{
    const TPoint TopLeft = Point - FGrabOffset;
    const TRect R = FDragFrameRect.Offsetted(TopLeft.X - FDragFrameRect.Left, TopLeft.Y - FDragFrameRect.Top);
    // A caption off the screen could never be grabbed again: it stays on the
    // cursor's screen (else the nearest one).
    return KeepCaptionOnScreen(R, FCaptionHeight, QGuiApplication::screenAt(Point.ToQPoint()));
}

bool TKestDockDragDropObject::HandleEvent(QObject *Watched, QEvent *Event)
{
    const struct THandlerScope
    {
        bool &Flag;
        bool Was;
        ~THandlerScope() { Flag = Was; }
    } Scope{FInHandler, std::exchange(FInHandler, true)};
    // Escape, armed or dragging, ends the drag with nothing dropped: the panel stays
    // where the drag has put it. The shortcut check comes first, so that no Escape
    // shortcut of the program acts on it.
    if ((Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)
        && static_cast<const QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
        const bool Override = Event->type() == QEvent::ShortcutOverride;
        if (FStartDrag && !FDropPending) {
            Event->accept();
            StopDrag();
            // The key press of the same Escape follows: it ends here too.
            FEscapeEnded = Override;
            return true;
        }
        if (!Override && std::exchange(FEscapeEnded, false))
            return true;
    }
    // A widget's event, not its window's copy of it. The dragged panel may be under
    // destruction here (its QWidget part sends its last events): the guard is tested,
    // never converted, as the object is no dock panel any more.
    if (FDockPanel.isNull() || FDropPending || !Watched->isWidgetType())
        return false;
    if (Event->type() == QEvent::MouseMove) {
        // An event that a widget ignores reaches its parents too: one move per point.
        const auto *Move = static_cast<const QMouseEvent *>(Event);
        const TPoint Point = RoundedPoint(Move->globalPosition());
        if ((Move->buttons() & Qt::LeftButton) && Point != FLastPos)
            MoveDrag(Point, Move->modifiers());
    } else if (Event->type() == QEvent::MouseButtonRelease
               && static_cast<const QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        Released();
    }
    return false;
}

void TKestDockDragDropObject::Released()
{
    FDropPending = true;
    QTimer::singleShot(0, this, [this] {
        if (FDropPending)
            EndDrag();
    });
}

void TKestDockDragDropObject::EndDrag()
{
    FDropPending = false;
    if (FStartDrag)
        AcceptDrag();
    StopDrag();
}

void TKestDockDragDropObject::MoveDrag(const TPoint &Point, Qt::KeyboardModifiers Shift)
{
    if (FDockPanel.isNull())
        return;
    FDragFrameRect = FrameRectAt(Point);
    if (QWidget *Form = DraggedForm())
        Form->move(FDragFrameRect.TopLeft().ToQPoint());
    FTarget = TKestDockDropTarget();
    if (!(Shift & Qt::ControlModifier) && FDockable)
        FTarget = FSearch->Find(Point);
    FHadTarget = FTarget.TargetPanel != nullptr;
    FLastPos = Point;
    UpdatePreview();
    FMoved = true;
}

void TKestDockDragDropObject::FreePreview()
{
    FPhantomControl.reset();
}

void TKestDockDragDropObject::UpdatePreview()
{
    if (FManager->IsDockPanelFullContentsWhileDraggingShown() && !FTarget.TargetPanel && FFloatable
        && !FDragFrameRect.IsEmpty()) {
        // The dragged window itself shows where it lands.
        FreePreview();
        FLastRect = FDragFrameRect;
        FAttachLast = false;
        return;
    }
    const TRect R = FTarget.TargetPanel ? FTarget.ContainerRect : TRect();
    FLastRect = R;
    if (FTarget.Attach != FAttachLast) {
        FAttachLast = FTarget.Attach;
        FreePreview(); // a fresh window for the new mode
    }
    if (R.IsEmpty()) {
        if (FPhantomControl)
            FPhantomControl->hide();
        return;
    }
    if (!FPhantomControl)
        FPhantomControl = std::make_unique<TKestDockHighlightWindow>(this, false);
    if (FTarget.Attach) {
        const int W = std::min(FTabDefaultSize.cx, R.Width() - 10);
        const int H = std::min(FTabDefaultSize.cy, RoundHalfEven(R.Height() / 2.0));
        FPhantomControl->SetTabPosition(TKestDockTabPosition::BottomTabPosition);
        FPhantomControl->SetTabVisible(true);
        FPhantomControl->SetTabRect(TRect(R.Left + 10, R.Bottom + 1, R.Left + 10 + W, R.Bottom + H));
    } else {
        FPhantomControl->SetTabPosition(TKestDockTabPosition::NoneTabPosition);
        FPhantomControl->SetTabVisible(false);
        FPhantomControl->SetTabRect(TRect());
    }
    FPhantomControl->ShowAt(R);
}

void TKestDockDragDropObject::AcceptDrag()
{
    // A release before any move leaves the panel where it is.
    if (FDockPanel.isNull())
        return;
    if (!FMoved) {
        FitMadeWindowOnScreen();
        return;
    }
    FDropping = true;
    const struct TDropScope
    {
        bool &Flag;
        ~TDropScope() { Flag = false; }
    } Scope{FDropping};
    // The target may have gone or moved since the last move: it is found again.
    if (FHadTarget)
        FTarget = FSearch->Find(FLastPos);
    const TKestDockUpdateLock Lock(FManager);
    if (FTarget.Attach) {
        KEST_ASSERT(IsLayoutPanelKind(FTarget.TargetPanel, TKestDockLayoutPanel::Kind::Tabbed)
                    || IsLayoutPanelKind(FTarget.TargetPanel, TKestDockLayoutPanel::Kind::Document));
        FManager->AttachDockPanel(FDockPanel, FTarget.TargetPanel);
        return;
    }
    if (FTarget.TargetPanel) {
        FManager->DockPanelNextToTarget(FDockPanel, FTarget.TargetArea, FTarget.TargetPanel);
        FManager->ActivateDropTarget(FTarget.TargetPanel);
        return;
    }
    // A window root has been moved with the mouse already and stays where it is.
    if (FFloatable && !IsWindowRoot(FDockPanel))
        FManager->AddDockWindow(FDockPanel, FDragFrameRect);
    else
        FitMadeWindowOnScreen();
}

void TKestDockDragDropObject::FitMadeWindowOnScreen()
{
    // The window hung from the cursor by its caption; what it floats opens whole on
    // the screen, so that none of it is out of reach. A window only moved stays put.
    if (!FMadeWindow || !IsWindowRoot(FDockPanel))
        return;
    if (auto *Window = dynamic_cast<TKestDockWindow *>(FDockPanel->DockWindow()))
        Window->SetScreenGeometry(KeepWindowOnScreen(Window->ScreenGeometry()));
}

void TKestDockDragDropObject::StopDrag()
{
    FDockPanel = nullptr;
    FArmedPanel = nullptr;
    FHeldPanels.clear();
    FStartDrag = false;
    FDropPending = false;
    FMoved = false;
    FHadTarget = false;
    FDragFrameRect = TRect();
    FTarget = TKestDockDropTarget();
    FSearch.reset();
    StopWatchingEvents();
    HoldPointer(nullptr);
    FreePreview();
}
