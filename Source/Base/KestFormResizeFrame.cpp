/*
 * Lets a form be resized by dragging a band along its inner edges, filtering the mouse events of
 * its native window before the widgets get them. Attach must run once that window exists, and
 * again whenever it is replaced. Moves with no button held pick the cursor; a left press in the
 * band is offered to the system's own resize first. If that does not start, the press records the
 * edges, geometry and pointer position, and later moves compute the new geometry from them until
 * the button is released.
 */
#include "KestFormResizeFrame.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

TKestFormResizeFrame::TKestFormResizeFrame(QWidget *Form, std::function<int()> Thickness)
    : FForm(Form), FThickness(std::move(Thickness))
{
}

TKestFormResizeFrame::~TKestFormResizeFrame()
{
    if (FWindow)
        FWindow->removeEventFilter(this);
}

void TKestFormResizeFrame::Attach()
{
    QWindow *Window = FForm ? FForm->windowHandle() : nullptr;
    // Calling again for the same window changes nothing, so a drag in progress survives.
    if (Window == FWindow)
        return;
    if (FWindow)
        FWindow->removeEventFilter(this);
    FWindow = Window;
    // A drag begun on the old window ends here, since its release would no longer reach this
    // filter.
    FEdges = {};
    if (Window)
        Window->installEventFilter(this);
}

Qt::Edges TKestFormResizeFrame::EdgesAt(QSize Size, QPoint Pos, int Thickness)
{
    Qt::Edges Edges;
    if (Thickness <= 0 || !QRect(QPoint(0, 0), Size).contains(Pos))
        return Edges;
    // With a 200x100 size and thickness 10, (195, 5) gives right and top, a corner. Where the
    // bands overlap on a tiny form, left and top win.
    if (Pos.x() < Thickness)
        Edges |= Qt::LeftEdge;
    else if (Pos.x() >= Size.width() - Thickness)
        Edges |= Qt::RightEdge;
    if (Pos.y() < Thickness)
        Edges |= Qt::TopEdge;
    else if (Pos.y() >= Size.height() - Thickness)
        Edges |= Qt::BottomEdge;
    return Edges;
}

Qt::CursorShape TKestFormResizeFrame::CursorFor(Qt::Edges Edges)
{
    const bool Horizontal = Edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool Vertical = Edges & (Qt::TopEdge | Qt::BottomEdge);
    if (Horizontal && Vertical) {
        const bool MainDiagonal = Edges == (Qt::LeftEdge | Qt::TopEdge) || Edges == (Qt::RightEdge | Qt::BottomEdge);
        return MainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

QRect TKestFormResizeFrame::ResizedGeometry(const QRect &Start, Qt::Edges Edges, QPoint Delta, QSize MinSize,
                                            QSize MaxSize)
{
    // One axis at a time: the moved edge goes by the delta, held so that the size
    // stays within the limits while the opposite edge stays put.
    auto Resize = [](int Near, int Far, bool MoveNear, bool MoveFar, int D, int Min, int Max) {
        if (MoveNear)
            Near = std::clamp(Near + D, Far - Max, Far - Min);
        else if (MoveFar)
            Far = std::clamp(Far + D, Near + Min, Near + Max);
        return std::pair(Near, Far);
    };
    // The far side is left plus width, because QRect::right() is one less. Dragging the left edge
    // of a form at 100, 300 wide, by +150 with minimum 200 clamps 250 to 200; the right side stays
    // at 400.
    const auto [Left, Right] = Resize(Start.left(), Start.left() + Start.width(), Edges & Qt::LeftEdge,
                                      Edges & Qt::RightEdge, Delta.x(), MinSize.width(), MaxSize.width());
    const auto [Top, Bottom] = Resize(Start.top(), Start.top() + Start.height(), Edges & Qt::TopEdge,
                                      Edges & Qt::BottomEdge, Delta.y(), MinSize.height(), MaxSize.height());
    return QRect(Left, Top, Right - Left, Bottom - Top);
}

bool TKestFormResizeFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != FWindow || !FForm)
        return false;
    switch (Event->type()) {
    case QEvent::MouseMove: {
        const auto *Move = static_cast<const QMouseEvent *>(Event);
        // The release may have gone elsewhere; a move without the left button ends the drag and is
        // then treated as a hover.
        if (IsResizing() && !(Move->buttons() & Qt::LeftButton))
            EndResize();
        if (IsResizing()) {
            Follow(Move->globalPosition().toPoint());
            return true;
        }
        if (Move->buttons() == Qt::NoButton)
            Hover(Move->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return Press(static_cast<const QMouseEvent *>(Event));
    case QEvent::MouseButtonRelease:
        if (!IsResizing())
            return false;
        EndResize();
        return true;
    case QEvent::Leave:
        if (!IsResizing())
            ShowCursor({});
        return false;
    default:
        return false;
    }
}

void TKestFormResizeFrame::EndResize()
{
    FEdges = {};
}

void TKestFormResizeFrame::Hover(QPoint Pos)
{
    ShowCursor(EdgesAt(FForm->size(), Pos, FThickness()));
}

bool TKestFormResizeFrame::Press(const QMouseEvent *Event)
{
    // Other buttons are swallowed during a drag and passed on otherwise.
    if (Event->button() != Qt::LeftButton)
        return IsResizing();
    const Qt::Edges Edges = EdgesAt(FForm->size(), Event->position().toPoint(), FThickness());
    if (!Edges)
        return false;
    // The press is the frame's: the child below the band never sees it.
    if (Event->type() == QEvent::MouseButtonPress && FWindow->startSystemResize(Edges))
        return true;
    // Reached when the system resize did not start, or on a double click, which never asks for it.
    FEdges = Edges;
    FStartGeometry = FForm->geometry();
    // Global coordinates, because window-local ones shift as the left or top edge moves.
    FStartPos = Event->globalPosition().toPoint();
    return true;
}

void TKestFormResizeFrame::Follow(QPoint Global)
{
    // The least a form is made: its minimum, and room for the frame itself.
    const int Frame = 2 * std::max(1, FThickness());
    const QSize MinSize = FForm->minimumSize().expandedTo(QSize(Frame, Frame));
    FForm->setGeometry(ResizedGeometry(FStartGeometry, FEdges, Global - FStartPos, MinSize, FForm->maximumSize()));
}

void TKestFormResizeFrame::ShowCursor(Qt::Edges Edges)
{
    if (Edges) {
        FForm->setCursor(CursorFor(Edges));
        FCursorShown = true;
    } else if (FCursorShown) {
        // Unset only a cursor set here, so one the form got elsewhere survives ordinary hovering.
        FForm->unsetCursor();
        FCursorShown = false;
    }
}
