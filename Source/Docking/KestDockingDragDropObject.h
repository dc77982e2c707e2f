#pragma once

// The drag object of a dock panel manager: it moves a panel (a control panel, a tab
// group or the root of a floating window) when the user drags a title bar or a tab.
//
// Call flow:
//   StartDrag                 a press on a title bar or tab arms the drag
//   ExecDrag(Panel, Grab, Cursor)
//                             past the caller's threshold (or at once for a window
//                             caption): floats the panel first; from then on the point of
//                             the window that was at Grab stays under the cursor
//   MoveDrag(Point)           each move: the window follows, the target search runs
//                             (KestDockingDropTarget.h), the preview follows the target
//   release of the button     AcceptDrag (dock as a tab, beside the target, or leave
//                             floating), then StopDrag
//   Escape (armed or running) StopDrag: nothing is dropped, the panel stays where the
//                             drag has put it (floating, when it was torn out)
//
// No nested loop runs: ExecDrag returns at once and the drag is driven by the pointer's
// events. The drag object moves the window itself, under any window manager: a window
// manager's own move keeps the pointer from the program (some report where the window
// went only when their move ends) and puts a new window's corner at the cursor. The
// window the drag started from holds the pointer until the release, so that no move is
// lost where the pointer leaves the program's windows. The window's caption stays on
// the screen under the cursor.
//
// The drop runs once the release has been dispatched, as it may free the widget that
// received it. The tree may change meanwhile: the target is held weakly and looked for
// again when the drop runs.
//
// The drag holds the pointer from the press on, and what it moves: the panel pressed
// while armed, then the dragged window's root and the control panels in it. Whatever
// frees one of them (a delete, the engine, a clear, a load, the manager) ends the drag
// first, as does a batch of changes that closes one or takes it out of the window: the
// pointer is released and nothing is dropped, so the next click goes where it points.

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

#include "KestDockingDropTarget.h"

class TKestDockCustomWindow;
class TKestDockHighlightWindow;
class TKestEventFilter;

class TKestDockDragDropObject : public QObject
{
    Q_OBJECT

public:
    explicit TKestDockDragDropObject(TKestDockPanelManager *Manager);
    ~TKestDockDragDropObject() override;

    TKestDockPanelManager *DockManager() const { return FManager; }

    // Arms a drag of Panel (may be null) on a press on Holder (a title bar or a tab
    // strip; may be null), which holds the pointer from now on.
    void StartDrag(TKestDockPanelBase *Panel = nullptr, QWidget *Holder = nullptr);
    bool IsDragStart() const { return FStartDrag; }
    // Starts the drag of Panel with the mouse at the screen point Cursor. Grab is the
    // screen point of the panel that the cursor holds from now on (where the button
    // went down on the panel's title bar).
    void ExecDrag(TKestDockPanelBase *Panel, const TPoint &Grab, const TPoint &Cursor);
    void MoveDrag(const TPoint &Point, Qt::KeyboardModifiers Shift);
    void AcceptDrag();
    void StopDrag();
    // The end of a drag at the release of the button: AcceptDrag while armed, then
    // StopDrag. Runs at once when a drop is still waiting as a new drag starts.
    void EndDrag();
    // Node (a panel, a layout panel, a floating window's root) is about to be freed or
    // to lose its window: a drag holding it, or holding a panel inside it, stops.
    void EndDragOf(const TKestDockPanelBase *Node);
    // After a batch of tree changes: a drag stops when a panel it holds was closed or
    // left the dragged window.
    void CheckHeldPanels();

    TKestDockPanelBase *DockPanel() const { return FDockPanel; }
    bool IsDragging() const { return !FDockPanel.isNull(); }
    bool IsMoved() const { return FMoved; }
    const TKestDockDropTarget &Target() const { return FTarget; }
    TRect DragFrameRect() const { return FDragFrameRect; }
    TKestDockHighlightWindow *PreviewWindow() const { return FPhantomControl.get(); }

private:
    void InitDrag(TKestDockPanelBase *Panel, const TPoint &Grab, const TRect &FrameRect);
    // The window's rectangle for the cursor at Point: the grab point under the cursor,
    // the caption kept on the cursor's screen.
    TRect FrameRectAt(const TPoint &Point) const;
    void FitMadeWindowOnScreen();
    void HoldPointer(QWidget *Holder);
    // The application's events reach HandleEvent from the press on until the drag ends.
    void WatchEvents();
    void StopWatchingEvents();
    void UpdatePreview();
    void FreePreview();
    bool HandleEvent(QObject *Watched, QEvent *Event);
    void Released();
    QWidget *DraggedForm() const;
    bool IsWindowRoot(const TKestDockPanelBase *Panel) const;
    bool Holds(const TKestDockPanelBase *Node) const;

    TKestDockPanelManager *FManager; // owns the drag object
    QPointer<TKestDockPanelBase> FDockPanel;
    QPointer<TKestDockPanelBase> FArmedPanel; // pressed, while the drag is armed
    // The control panels in FDockPanel when the drag began. Held as the base class: a
    // panel under destruction is compared, never converted.
    std::vector<QPointer<TKestDockPanelBase>> FHeldPanels;
    QPointer<QWidget> FPointerHolder; // the window holding the pointer while the drag runs
    std::unique_ptr<TKestDockDropTargetSearch> FSearch;
    TKestDockDropTarget FTarget;
    std::unique_ptr<TKestDockHighlightWindow> FPhantomControl;
    std::unique_ptr<TKestEventFilter> FFilter; // follows the mouse while a drag runs
    bool FStartDrag = false;
    bool FAttachLast = false;
    bool FFloatable = false;
    bool FDockable = false;
    bool FUseAlphaDragDrop = true;
    bool FMoved = false;       // a move has happened since the drag started
    bool FHadTarget = false;   // the last move found a target
    bool FDropPending = false; // released; the drop waits for the release to be dispatched
    bool FDropping = false;    // the drop moves and frees what the drag holds itself
    bool FInHandler = false;   // HandleEvent runs (inside the filter)
    bool FEscapeEnded = false; // a shortcut check of Escape ended the drag; its key press goes too
    TSize FTabDefaultSize{80, 24};
    TRect FDragFrameRect;
    TPoint FGrabOffset; // of the cursor from the window's top-left corner
    int FCaptionHeight = 0;
    bool FMadeWindow = false; // the drag floated its panel into a new window
    TRect FLastRect;
    TPoint FLastPos;
};
