#pragma once

// The drag object of a dock panel manager: it moves a panel (a control panel, a tab
// group or the root of a floating window) when the user drags a title bar or a tab.
//
// Call flow:
//   StartDrag                 a press on a title bar or tab arms the drag
//   ExecDrag(Panel, Cursor)   past the caller's threshold (or at once for a window
//                             caption): floats the panel first, then the floating
//                             window follows the mouse
//   MoveDrag(Point)           each move: the frame follows, the target search runs
//                             (KestDockingDropTarget.h), the preview follows the target
//   release of the button     AcceptDrag (dock as a tab, beside the target, or leave
//                             floating), then StopDrag
//
// No nested loop runs: ExecDrag returns at once and the drag is driven by events.
// The window mover decides how the window follows: when the window system takes the
// move (startSystemMove answers True) each move of the window reports the cursor;
// otherwise every mouse move places the window by hand. The drop runs once the
// release has been dispatched, as it may free the widget that received it.

#include <QObject>
#include <QPointer>

#include <memory>

#include "KestDockingDropTarget.h"

class TKestDockCustomWindow;
class TKestDockHighlightWindow;
class TKestEventFilter;

// How a dragged floating window follows the mouse.
class TKestDockWindowMover
{
public:
    virtual ~TKestDockWindowMover() = default;
    // Hands the move of Form to the window system; True when it moves the form.
    virtual bool StartSystemMove(QWidget *Form) = 0;
    // Places Form by hand with its top-left corner at the screen point.
    virtual void MoveWindow(QWidget *Form, const TPoint &TopLeft) = 0;
    // The mouse position on the screen, read while the window system moves the form.
    virtual TPoint CursorPos() const = 0;
};

// QWindow::startSystemMove, QWidget::move and QCursor::pos.
class TKestDockSystemWindowMover : public TKestDockWindowMover
{
public:
    bool StartSystemMove(QWidget *Form) override;
    void MoveWindow(QWidget *Form, const TPoint &TopLeft) override;
    TPoint CursorPos() const override;
};

class TKestDockDragDropObject : public QObject
{
    Q_OBJECT

public:
    explicit TKestDockDragDropObject(TKestDockPanelManager *Manager);
    ~TKestDockDragDropObject() override;

    TKestDockPanelManager *DockManager() const { return FManager; }
    TKestDockWindowMover *WindowMover() const { return FMover.get(); }
    void SetWindowMover(std::unique_ptr<TKestDockWindowMover> Mover);

    void StartDrag();
    bool IsDragStart() const { return FStartDrag; }
    // Starts the drag of Panel with the mouse at the screen point Cursor.
    void ExecDrag(TKestDockPanelBase *Panel, const TPoint &Cursor);
    void MoveDrag(const TPoint &Point, Qt::KeyboardModifiers Shift);
    void AcceptDrag();
    void StopDrag();
    // The end of a drag at the release of the button: AcceptDrag while armed, then
    // StopDrag. Runs at once when a drop is still waiting as a new drag starts.
    void EndDrag();
    // A move of a floating window's form; drives the drag while the window system
    // moves the dragged window.
    void WindowMoved(TKestDockCustomWindow *Window);

    TKestDockPanelBase *DockPanel() const { return FDockPanel; }
    bool IsDragging() const { return FDockPanel != nullptr; }
    bool IsMoved() const { return FMoved; }
    bool IsSystemMove() const { return FSystemMove; }
    const TKestDockDropTarget &Target() const { return FTarget; }
    TRect DragFrameRect() const { return FDragFrameRect; }
    TKestDockHighlightWindow *PreviewWindow() const { return FPhantomControl.get(); }

private:
    void InitDrag(TKestDockPanelBase *Panel, const TPoint &Pos, const TRect &FrameRect);
    void UpdatePreview();
    void FreePreview();
    bool HandleEvent(QObject *Watched, QEvent *Event);
    void Released();
    QWidget *DraggedForm() const;
    bool IsWindowRoot(const TKestDockPanelBase *Panel) const;

    TKestDockPanelManager *FManager; // owns the drag object
    std::unique_ptr<TKestDockWindowMover> FMover;
    QPointer<TKestDockPanelBase> FDockPanel;
    std::unique_ptr<TKestDockDropTargetSearch> FSearch;
    TKestDockDropTarget FTarget;
    std::unique_ptr<TKestDockHighlightWindow> FPhantomControl;
    std::unique_ptr<TKestEventFilter> FFilter; // follows the mouse while a drag runs
    bool FStartDrag = false;
    bool FAttachLast = false;
    bool FFloatable = false;
    bool FDockable = false;
    bool FUseAlphaDragDrop = true;
    bool FSystemMove = false;
    bool FMoved = false;       // a move has happened since the drag started
    bool FDropPending = false; // released; the drop waits for the release to be dispatched
    TSize FTabDefaultSize{80, 24};
    TRect FDragFrameRect;
    TRect FLastRect;
    TPoint FLastPos;
};
