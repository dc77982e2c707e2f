#pragma once

// The resize frame of a frameless tool form: a band as thick as the form's frame
// thickness along its edges. Hovering the band shows the cursor of the edge or corner
// under the mouse; a press in it resizes the form through the window system's resize
// where the platform offers one, and otherwise by following the mouse until the
// button is released (or the form hides, or the mouse comes back without the button
// held). It watches the form's native window, whose events come before
// any widget's, so the band works over whatever child lies along the edge.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QMouseEvent;
class QWidget;
class QWindow;

class TKestFormResizeFrame : public QObject
{
public:
    // Thickness: in logical pixels, read at each event (the form's property may change).
    TKestFormResizeFrame(QWidget *Form, std::function<int()> Thickness);
    ~TKestFormResizeFrame() override;

    // Watches the form's current native window (a new one after the form's flags
    // changed); call when the form is shown.
    void Attach();
    bool IsResizing() const { return FEdges != Qt::Edges(); }
    // Ends a resize the form follows: its form hides, or the mouse is seen again with
    // no button held (the release went elsewhere).
    void EndResize();

    // The edges whose band holds Pos (form coordinates) in a form of Size.
    static Qt::Edges EdgesAt(QSize Size, QPoint Pos, int Thickness);
    static Qt::CursorShape CursorFor(Qt::Edges Edges);
    // Start moved by Delta on Edges, held within the size limits: the opposite edges
    // stay where they are.
    static QRect ResizedGeometry(const QRect &Start, Qt::Edges Edges, QPoint Delta, QSize MinSize, QSize MaxSize);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Hover(QPoint Pos);
    bool Press(const QMouseEvent *Event);
    void Follow(QPoint Global);
    void ShowCursor(Qt::Edges Edges);

    QPointer<QWidget> FForm; // the owner
    std::function<int()> FThickness;
    QPointer<QWindow> FWindow;
    Qt::Edges FEdges;     // being resized by the form itself
    QRect FStartGeometry; // of the form when that resize began
    QPoint FStartPos;     // global position of the press
    bool FCursorShown = false;
};
