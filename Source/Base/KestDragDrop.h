#pragma once

// Drag objects: one drag-and-drop operation inside a primitive tree.
//
// The primitive where a drag starts creates the object (CreateDragDropObject); the
// host control owns it while the drag lasts and runs the state machine
// (dragNone -> dragPreparing -> dragActive -> dragNone). Subclasses do the work in the
// event operations. A drag coming from another application is carried by a
// TKestNativeDragObject whose mime data is valid only during the Qt drag event that
// passed it.

#include <QPointer>
#include <QWidget>

#include "KestTypes.h"

class QMimeData;
class TKestGraphicControl;
class TKestGraphicPrimitive;
class TKestPainter;

class TKestDragDropObject
{
    friend class TKestGraphicControl;

public:
    explicit TKestDragDropObject(TKestGraphicPrimitive *Source);
    virtual ~TKestDragDropObject();

    TKestDragDropObject(const TKestDragDropObject &) = delete;
    TKestDragDropObject &operator=(const TKestDragDropObject &) = delete;

    // The drag became active: shows the "no target" cursor, remembers the active window.
    virtual void BeginEvent();
    // Pos is in primitive space of the host control (not relative to any primitive).
    virtual void MoveEvent(const TPoint &Pos);
    // Performs the drop; called after the target's DropEvent.
    virtual void AcceptEvent();
    // The drag ended: restores the arrow cursor and reactivates the remembered window.
    virtual void EndEvent();
    // Drag feedback over the whole tree, in primitive space of the host.
    virtual void PaintEvent(TKestPainter &Painter);
    virtual bool IsAccepted() const;

    bool GetImmediateStart() const { return FImmediateStart; }
    void SetImmediateStart(bool ImmediateStart) { FImmediateStart = ImmediateStart; }
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Cursor) { FCursor = Cursor; }
    void SetDefaultCursor() { FCursor = crNo; }
    TCursor AcceptedCursor() const { return FAcceptedCursor; }
    void SetAcceptedCursor(TCursor Cursor) { FAcceptedCursor = Cursor; }
    void SetDefaultAcceptedCursor() { FAcceptedCursor = crArrow; }

    TKestGraphicPrimitive *GetSource() const { return FSource; }
    TKestGraphicPrimitive *GetTarget() const { return FTarget; }
    void SetTarget(TKestGraphicPrimitive *Target) { FTarget = Target; }
    // The drag ends without a drop (Escape, a lost grab, the host's cancel): its EndEvent
    // changes nothing that only a release would.
    bool IsCancelled() const { return FCancelled; }

    // Current mouse position in screen coordinates; (-1, -1) without a mouse.
    static TPoint GetCursorPos();

private:
    QPointer<QWidget> FActiveForm;          // not owned
    TKestGraphicPrimitive *FSource;         // not owned; cleared when the source is freed
    TKestGraphicPrimitive *FTarget = nullptr; // not owned; cleared when the target is freed
    bool FImmediateStart = false;
    bool FCancelled = false;
    TCursor FCursor = crNo;
    TCursor FAcceptedCursor = crArrow;
};

// The drag object of a platform drag that entered the host control.
class TKestNativeDragObject : public TKestDragDropObject
{
public:
    TKestNativeDragObject(TKestGraphicControl *Control, TKestGraphicPrimitive *Source);

    // Valid only during the Qt drag event that handed it over; null otherwise.
    const QMimeData *GetMimeData() const { return FData; }
    void SetMimeData(const QMimeData *Data) { FData = Data; }
    TKestGraphicControl *GetControl() const { return FGraphicControl; }

private:
    TKestGraphicControl *FGraphicControl; // not owned
    const QMimeData *FData = nullptr;     // not owned
};
