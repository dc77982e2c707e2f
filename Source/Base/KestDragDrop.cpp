/*
 * Default behaviour of a drag: the cursor shows whether the drag is accepted, and the window
 * active at BeginEvent is activated again at EndEvent.
 */
#include "KestDragDrop.h"

#include <QApplication>

#include "KestAssert.h"
#include "KestGraphicControl.h"

TKestDragDropObject::TKestDragDropObject(TKestGraphicPrimitive *Source) : FSource(Source)
{
}

TKestDragDropObject::~TKestDragDropObject()
{
    FSource = nullptr;
    FTarget = nullptr;
}

void TKestDragDropObject::BeginEvent()
{
    SetMouseCursor(FCursor);
    FActiveForm = QApplication::activeWindow();
}

void TKestDragDropObject::MoveEvent(const TPoint &Pos)
{
    // Chosen anew on each move, since the target may have changed; Pos is left to overrides.
    SetMouseCursor(IsAccepted() ? FAcceptedCursor : FCursor);
}

void TKestDragDropObject::AcceptEvent()
{
    // IsAccepted is virtual, so a subclass with its own rule can pass without a target.
    KEST_ASSERT(IsAccepted());
}

void TKestDragDropObject::EndEvent()
{
    SetMouseCursor(crArrow);
    // Null when no window was active at the start or it was destroyed during the drag.
    if (FActiveForm)
        FActiveForm->activateWindow();
}

void TKestDragDropObject::PaintEvent(TKestPainter &Painter)
{
}

bool TKestDragDropObject::IsAccepted() const
{
    return FTarget != nullptr;
}

TPoint TKestDragDropObject::GetCursorPos()
{
    const QPointF P = GetMousePosition();
    return {RoundHalfEven(P.x()), RoundHalfEven(P.y())};
}

TKestNativeDragObject::TKestNativeDragObject(TKestGraphicControl *Control, TKestGraphicPrimitive *Source)
    : TKestDragDropObject(Source), FGraphicControl(Control)
{
}
