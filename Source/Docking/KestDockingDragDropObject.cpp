#include "KestDockingDragDropObject.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "KestAssert.h"
#include "KestDockingLayoutPanel.h"
#include "KestDockingPanelManager.h"
#include "KestDockingPreviewWindow.h"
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
// TKestDockSystemWindowMover

bool TKestDockSystemWindowMover::StartSystemMove(QWidget *Form)
{
    QWindow *Window = Form->windowHandle();
    return Window && Form->isVisible() && Window->startSystemMove();
}

void TKestDockSystemWindowMover::MoveWindow(QWidget *Form, const TPoint &TopLeft)
{
    Form->move(TopLeft.ToQPoint());
}

TPoint TKestDockSystemWindowMover::CursorPos() const
{
    return TPoint::FromQPoint(QCursor::pos());
}

// ---------------------------------------------------------------------------------
// TKestDockDragDropObject

TKestDockDragDropObject::TKestDockDragDropObject(TKestDockPanelManager *Manager)
    : FManager(Manager), FMover(std::make_unique<TKestDockSystemWindowMover>())
{
    KEST_ASSERT(Manager);
}

TKestDockDragDropObject::~TKestDockDragDropObject() = default;

void TKestDockDragDropObject::SetWindowMover(std::unique_ptr<TKestDockWindowMover> Mover)
{
    KEST_ASSERT(Mover && !IsDragging());
    FMover = std::move(Mover);
}

void TKestDockDragDropObject::StartDrag()
{
    // A drop still waiting for its release to be dispatched comes first; a drag whose
    // release never arrived (swallowed by the window system) ends where it is.
    if (FDropPending)
        EndDrag();
    else if (FDockPanel)
        StopDrag();
    FStartDrag = true;
    FLastRect = TRect();
}

bool TKestDockDragDropObject::IsWindowRoot(const TKestDockPanelBase *Panel) const
{
    const TKestDockCustomWindow *Window = Panel->DockWindow();
    return Window && Window->IsFloatingWindow() && Window->GetLayoutPanel() == Panel
           && IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Split);
}

QWidget *TKestDockDragDropObject::DraggedForm() const
{
    auto *Window = FDockPanel ? dynamic_cast<TKestDockWindow *>(FDockPanel->TopDockWindow()) : nullptr;
    return Window ? Window->GetForm() : nullptr;
}

void TKestDockDragDropObject::ExecDrag(TKestDockPanelBase *Panel, const TPoint &Cursor)
{
    KEST_ASSERT(Panel);
    FUseAlphaDragDrop = FManager->IsDockPanelTransparentWhileDragging();
    // Only the translucent-preview drag exists; without it no drag runs.
    if (!FUseAlphaDragDrop) {
        StopDrag();
        return;
    }
    TKestDockCustomWindow *Window = Panel->DockWindow();
    if (!IsWindowRoot(Panel)) {
        const TKestDockUpdateLock Lock(FManager);
        Window = FManager->AddDockWindow(Panel, Panel->ScreenRect());
        Panel = Window ? Window->GetLayoutPanel() : nullptr;
    }
    auto *Floating = dynamic_cast<TKestDockWindow *>(Window);
    if (!Floating || !Panel) {
        StopDrag();
        return;
    }
    InitDrag(Panel, Cursor, Floating->ScreenGeometry());
    FSystemMove = FMover->StartSystemMove(Floating->GetForm());
    FFilter = std::make_unique<TKestEventFilter>([this](QObject *Watched, QEvent *Event) {
        return HandleEvent(Watched, Event);
    });
}

void TKestDockDragDropObject::InitDrag(TKestDockPanelBase *Panel, const TPoint &Pos, const TRect &FrameRect)
{
    KEST_ASSERT(!FDockPanel);
    FDockPanel = Panel;
    FLastPos = Pos;
    FDragFrameRect = FrameRect;
    FTarget = TKestDockDropTarget();
    FAttachLast = false;
    FMoved = false;
    FSearch = std::make_unique<TKestDockDropTargetSearch>(FManager, Panel);
    FFloatable = FSearch->IsFloatable();
    FDockable = FSearch->IsDockable();
}

bool TKestDockDragDropObject::HandleEvent(QObject *Watched, QEvent *Event)
{
    // A widget's event, not its window's copy of it.
    if (!FDockPanel || FDropPending || !Watched->isWidgetType())
        return false;
    if (Event->type() == QEvent::MouseMove && !FSystemMove) {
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

void TKestDockDragDropObject::WindowMoved(TKestDockCustomWindow *Window)
{
    if (!FDockPanel || !FSystemMove || FDropPending || FDockPanel->TopDockWindow() != Window || !Window->IsVisible())
        return;
    MoveDrag(FMover->CursorPos(), QGuiApplication::keyboardModifiers());
}

void TKestDockDragDropObject::MoveDrag(const TPoint &Point, Qt::KeyboardModifiers Shift)
{
    if (!FDockPanel)
        return;
    const TPoint Delta = Point - FLastPos;
    FDragFrameRect.Offset(Delta.X, Delta.Y);
    if (!FSystemMove)
        if (QWidget *Form = DraggedForm())
            FMover->MoveWindow(Form, FDragFrameRect.TopLeft());
    FTarget = TKestDockDropTarget();
    if (!(Shift & Qt::ControlModifier) && FDockable)
        FTarget = FSearch->Find(Point);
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
    FPhantomControl->setGeometry(R.ToQRect());
    FPhantomControl->show();
    FPhantomControl->update();
}

void TKestDockDragDropObject::AcceptDrag()
{
    // A release before any move leaves the panel where it is.
    if (!FMoved || !FDockPanel)
        return;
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
}

void TKestDockDragDropObject::StopDrag()
{
    FDockPanel = nullptr;
    FStartDrag = false;
    FDropPending = false;
    FMoved = false;
    FSystemMove = false;
    FDragFrameRect = TRect();
    FTarget = TKestDockDropTarget();
    FSearch.reset();
    FFilter.reset();
    FreePreview();
}
