/*
 * Records the events a control sends to its primitives as text entries, so that a test can compare
 * a whole sequence with one string. Primitives and drag objects write to the same log through a
 * pointer, which keeps entries from different senders in the order they happened. The host owns
 * both the log and the control, builds the root primitive and clears what the setup logged;
 * children created from a recording parent take over its log pointer. A test sets the public flags
 * and handlers first, sends events to the control, then reads the log back whole or filtered.
 */
#pragma once

// Test fixtures for the primitive tree: a primitive that logs every event it receives
// (with the local position the host computed) and a drag object that logs its events.
// Log entries look like "A:Down(3,4)", "B:Key(65)", "A:Paint".

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "KestDragDrop.h"
#include "KestGraphicControl.h"
#include "KestGraphicPrimitive.h"
#include "KestPainter.h"

struct TEventLog
{
    QStringList Entries;

    void Add(const QString &Entry) { Entries.append(Entry); }
    void Clear() { Entries.clear(); }
    std::string Join() const { return Entries.join(QStringLiteral(" ")).toStdString(); }
    // Entries whose sender or event starts with Kind: Only("Paint") -> "A:Paint B:Paint",
    // Only("Drag") -> "S:DragStarted Drag:Begin ...".
    std::string Only(const QString &Kind) const
    {
        // Both tests are prefix matches, so a short Kind can take in more than one event:
        // Only("Key") keeps "B:Key(65)" and "B:KeyUp(65)". The sender is matched as well, so a
        // primitive whose name starts with Kind has all its entries kept.
        QStringList Kept;
        for (const QString &E : Entries)
            if (E.startsWith(Kind) || E.section(QLatin1Char(':'), 1).startsWith(Kind))
                Kept.append(E);
        return Kept.join(QStringLiteral(" ")).toStdString();
    }
    // Entries of one primitive (or of "Drag").
    std::string Of(const QString &Sender) const
    {
        // Compares the whole text before the first colon, so Of("A") leaves out "AB:Paint". A
        // primitive's name must therefore contain no colon.
        QStringList Kept;
        for (const QString &E : Entries)
            if (E.section(QLatin1Char(':'), 0, 0) == Sender)
                Kept.append(E);
        return Kept.join(QStringLiteral(" ")).toStdString();
    }
};

inline QString PointText(const TPoint &P)
{
    // Written without spaces because Join, Only and Of separate entries with a space.
    return QStringLiteral("(%1,%2)").arg(P.X).arg(P.Y);
}

class TRecordingDragObject : public TKestDragDropObject
{
public:
    TRecordingDragObject(TKestGraphicPrimitive *Source, TEventLog *Log) : TKestDragDropObject(Source), FLog(Log) {}
    // Logging from the destructor lets a test see when the drag object is destroyed relative to
    // other events. The log must therefore outlive every drag object.
    ~TRecordingDragObject() override { FLog->Add(QStringLiteral("Drag:Freed")); }

    // Logs before calling the base, so entries caused by the base call follow this one.
    void BeginEvent() override { FLog->Add(QStringLiteral("Drag:Begin")); TKestDragDropObject::BeginEvent(); }
    void MoveEvent(const TPoint &Pos) override
    {
        FLog->Add(QStringLiteral("Drag:Move") + PointText(Pos));
        TKestDragDropObject::MoveEvent(Pos);
    }
    void AcceptEvent() override { FLog->Add(QStringLiteral("Drag:Accept")); }
    void EndEvent() override { FLog->Add(QStringLiteral("Drag:End")); TKestDragDropObject::EndEvent(); }

private:
    TEventLog *FLog; // not owned
};

class TRecordingPrimitive : public TKestGraphicPrimitive
{
public:
    TRecordingPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *Parent, const QString &Name,
                        TEventLog *Log, const TRect &Rect = TRect())
        : TKestGraphicPrimitive(Control, Parent), Name(Name), Log(Log)
    {
        // Runs after Name, Log and the field defaults are set, so an event raised by SetRect can
        // already be logged and counted.
        SetRect(Rect);
    }
    // A child that shares the parent's log.
    TRecordingPrimitive(TRecordingPrimitive *Parent, const QString &Name, const TRect &Rect)
        : TRecordingPrimitive(Parent->GraphicControl(), Parent, Name, Parent->Log, Rect)
    {
    }

    QString Name;
    TEventLog *Log; // not owned
    TAlphaColor FillColor = 0; // filled over its whole rectangle when not 0
    // Clears both Key and KeyChar on key down and key up, after the entry is logged.
    bool ConsumeKeys = false;
    bool HandleWheel = false;
    bool DragSource = false;
    // Read when the drag object is created, so set it before the drag begins.
    bool ImmediateDrag = false;
    bool AcceptDrop = false;
    // Counted instead of logged, so layout changes add no entries to the sequences tests compare.
    int RectChangedCount = 0;
    std::function<void(TRecordingPrimitive *)> OnMouseUp;  // runs after logging
    std::function<void(TRecordingPrimitive *)> OnKeyDown;  // runs after logging
    std::function<void(TRecordingPrimitive *)> OnWheel;    // runs after logging

    void PaintEvent(TKestPainter &Painter) override
    {
        Add(QStringLiteral("Paint"));
        if (FillColor != 0)
            Painter.FillRect(TRect(0, 0, GetWidth(), GetHeight()), FillColor);
    }
    void RectChangedEvent(const TRect &Rect) override
    {
        ++RectChangedCount;
        TKestGraphicPrimitive::RectChangedEvent(Rect);
    }
    void MouseWheelEvent(const TPoint &Pos, TShiftState Shift, int WheelDelta, bool &Handled) override
    {
        // A delta of -120 at (3,4) on primitive A gives "A:Wheel-120@(3,4)".
        Add(QStringLiteral("Wheel%1@%2").arg(WheelDelta).arg(PointText(Pos)));
        // Written on every wheel event, even when false, and before the handler runs, because no
        // member may be read once the handler may have freed this primitive.
        Handled = HandleWheel;
        if (auto Handler = OnWheel) // a copy: the handler may free this primitive
            Handler(this);
    }
    void FocusInEvent() override { Add(QStringLiteral("FocusIn")); }
    void FocusOutEvent() override { Add(QStringLiteral("FocusOut")); }
    void MouseMoveEvent(const TPoint &Pos, TShiftState Shift) override { Add(QStringLiteral("Move") + PointText(Pos)); }
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override
    {
        Add(QStringLiteral("Down") + PointText(Pos));
    }
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override
    {
        Add(QStringLiteral("Up") + PointText(Pos));
        if (auto Handler = OnMouseUp) // a copy: the handler may free this primitive
            Handler(this);
    }
    void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override
    {
        Add(QStringLiteral("DblClick") + PointText(Pos));
    }
    void MouseEnterEvent(const TPoint &Pos) override { Add(QStringLiteral("Enter") + PointText(Pos)); }
    void MouseLeaveEvent() override { Add(QStringLiteral("Leave")); }
    void KeyDownEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift) override
    {
        // Logged before the key is cleared, so a consumed key still shows its real code.
        Add(QStringLiteral("Key(%1)").arg(Key));
        if (ConsumeKeys)
            Key = 0, KeyChar = 0;
        if (auto Handler = OnKeyDown) // a copy: the handler may free this primitive
            Handler(this);
    }
    void KeyUpEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift) override
    {
        Add(QStringLiteral("KeyUp(%1)").arg(Key));
        if (ConsumeKeys)
            Key = 0, KeyChar = 0;
    }
    bool IsDragDropSource(const TPoint &Pos) override { return DragSource; }
    std::unique_ptr<TKestDragDropObject> CreateDragDropObject(const TPoint &Pos) override
    {
        // The drag object gets this primitive's log, so "Drag:" entries interleave with those of
        // the primitives.
        auto Drag = std::make_unique<TRecordingDragObject>(this, Log);
        Drag->SetImmediateStart(ImmediateDrag);
        return Drag;
    }
    void DragDropStartedEvent() override { Add(QStringLiteral("DragStarted")); }
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override { return AcceptDrop; }
    void DropEvent(const TPoint &Pos, TKestDragDropObject *DragObject, TKestGraphicControl *Control) override
    {
        Add(QStringLiteral("Drop") + PointText(Pos));
        TKestGraphicPrimitive::DropEvent(Pos, DragObject, Control);
    }
    void DragDropFinishedEvent() override { Add(QStringLiteral("DragFinished")); }
    void ContextMenuEvent(const TPoint &Pos, const TPoint &ScreenPos) override
    {
        Add(QStringLiteral("Context") + PointText(Pos));
    }

private:
    // Puts the name and a colon in front, the form that Only and Of split on.
    void Add(const QString &What) { Log->Add(Name + QLatin1Char(':') + What); }
};

// A host control of a given logical size with a recording root covering it.
struct TRecordingHost
{
    // Declared before Control and so destroyed after it: primitives that Control frees can still
    // write to the log while it is torn down.
    TEventLog Log;
    std::unique_ptr<TKestGraphicControl> Control;
    TRecordingPrimitive *Root = nullptr; // owned by Control

    explicit TRecordingHost(int Width = 200, int Height = 100,
                            std::unique_ptr<TKestGraphicControl> AControl = nullptr)
        : Control(AControl ? std::move(AControl) : std::make_unique<TKestGraphicControl>())
    {
        Control->resize(Width, Height);
        auto R = std::make_unique<TRecordingPrimitive>(Control.get(), nullptr, QStringLiteral("root"), &Log);
        // Taken before the move, which leaves R null.
        Root = R.get();
        Control->SetRootPrimitive(std::move(R));
        // Drops the entries made during setup so a test starts with an empty log. The root's
        // RectChangedCount is not reset.
        Log.Clear();
    }

    TRecordingPrimitive *Add(TRecordingPrimitive *Parent, const QString &Name, const TRect &Rect)
    {
        // Parent must not be null, since the constructor reads its control and its log.
        return new TRecordingPrimitive(Parent, Name, Rect); // owned by Parent
    }
};
