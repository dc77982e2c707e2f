#pragma once

// TKestGraphicControl: the QWidget that hosts one primitive tree, paints it in z-order,
// hit-tests it and routes mouse, wheel, key, focus, context-menu and drag input into it.
//
// Coordinates: Qt hands the widget logical coordinates (floats); primitives live in
// device pixels. A logical point becomes a primitive point with
// ScalePoint(P, GetControlScale()); an invalidated primitive rectangle goes back with
// UnscaleRect. The input operations (MouseDown, MouseMove, ...) take logical
// coordinates; the Qt event handlers only translate events into them.

#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "KestGraphicPrimitive.h"
#include "KestPalette.h"

class QMimeData;
class QPainter;
class QRegion;
class TKestEffects;
class TKestDragDropObject;

enum class TKestDragDropState { dragNone, dragPreparing, dragActive };

enum class TDragOperation { None, Move, Copy, Link };

class TKestGraphicControl : public QWidget
{
    Q_OBJECT

public:
    explicit TKestGraphicControl(QWidget *Parent = nullptr);
    ~TKestGraphicControl() override;

    // --- own virtual operations --------------------------------------------------
    virtual void StyleChanged();
    virtual void DragDropMove(const TPoint &Point, TKestDragDropObject *DragObject);
    virtual void EndDragDrop();
    virtual std::unique_ptr<TKestDragDropObject> CreateNativeDragObject(const TPoint &Point);
    virtual bool IsPaintLocked() const;

    // --- state -------------------------------------------------------------------
    TKestDragDropState DragDropState() const { return FDragDropState; }
    // The button held now was pressed for a drag that became active: its release is no
    // click, also when the drag was cancelled or ended before it (Escape, a lost grab, the
    // dragged item removed).
    bool IsPressDragged() const { return FPressDragged; }
    TKestDragDropObject *GetDragDropObject() const { return FDragDropObject.get(); }
    TKestGraphicPrimitive *GetFocusedGP() const { return FFocusedGP; }
    TKestGraphicPrimitive *GetActiveGP() const { return FActiveGP; }
    void SetActiveGP(TKestGraphicPrimitive *GraphicPrimitive) { FActiveGP = GraphicPrimitive; }
    TKestGraphicPrimitive *GetOverGP() const { return FOverGP; }
    TKestGraphicPrimitive *PressedGP() const { return FPressedGP; }
    TKestGraphicPrimitive *RootGP() const { return FRootGP.get(); }
    TKestEffects &Effects() const { return *FEffects; }
    // The control's own opacity; applied once, through the root's paint data.
    double GetOpacity() const { return FOpacity; }
    void SetOpacity(double Value) { FOpacity = Value; }
    const QFont &Font() const { return FFont; }
    void SetFont(const QFont &Font) { FFont = Font; }
    TKestPalette GetPalette() const { return FPalette; }
    void SetPalette(const TKestPalette &Palette) { FPalette = Palette; }

    void UpdateLayout();
    void SetFocusGP(TKestGraphicPrimitive *GraphicPrimitive, int Reason = 0);
    void SetPressedGP(TKestGraphicPrimitive *GraphicPrimitive);
    void setToolTip(const QString &Tip);
    void MouseOverUpdate(const TPoint &Pos, bool ForcePressGP);
    // Finds the primitive under the mouse again after the primitives moved; within a
    // TGeometryChanges scope once, when the outermost scope ends.
    void GeometryChanged();
    // GeometryChanged at the next turn of the event loop, or sooner where the next paint
    // or mouse event comes first; calls before it runs are one.
    void GeometryChangedLater();

    // Holds back GeometryChanged while a layout pass moves the primitives several times.
    // A Deferred outermost hold leaves the search to GeometryChangedLater: a program's
    // calls one after another then search once, not once per call.
    class TGeometryChanges
    {
    public:
        explicit TGeometryChanges(TKestGraphicControl *Control, bool Deferred = false);
        ~TGeometryChanges();
        TGeometryChanges(const TGeometryChanges &) = delete;
        TGeometryChanges &operator=(const TGeometryChanges &) = delete;

    private:
        QPointer<TKestGraphicControl> FControl;
        bool FDeferred;
    };

    // Device pixels per logical pixel: the scale of the device being painted while a
    // paint pass runs, otherwise the scale the root was last fitted to.
    float GetControlScale() const;

    // --- root and tree services (unit routines of the host) ----------------------
    // Takes ownership of Root and frees the previous root. Passing the current root
    // changes nothing; a primitive of the current tree is detached before the old root goes.
    void SetRootPrimitive(std::unique_ptr<TKestGraphicPrimitive> Root);
    void FitRootPrimitive();
    TKestGraphicPrimitive *PrimitiveAtPoint(const TPoint &Pos) const;
    TRect PrimitiveSiteRect(const TKestGraphicPrimitive *Primitive) const;
    void ForgetPrimitive(TKestGraphicPrimitive *Primitive);
    void InvalidateControlRect(const TRect &R);
    void HandleMouseMove(const TPoint &Pos, TShiftState Shift);

    // --- input operations (logical coordinates) --------------------------------
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
    void MouseMove(TShiftState Shift, float X, float Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
    void MouseDoubleClickPressed(TMouseButton Button, TShiftState Shift, float X, float Y);
    // At the current mouse position; MouseWheelAt takes the position (logical) explicitly.
    void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled);
    void MouseWheelAt(const QPointF &LocalPos, TShiftState Shift, int WheelDelta, bool &Handled);
    void KeyDown(uint16_t &Key, char16_t &KeyChar, TShiftState Shift);
    void KeyUp(uint16_t &Key, char16_t &KeyChar, TShiftState Shift);
    void DialogKey(uint16_t &Key, TShiftState Shift);
    bool ShowContextMenu(const QPointF &ScreenPosition);
    void DragEnter(const QMimeData *Data, const QPointF &Point);
    void DragOver(const QMimeData *Data, const QPointF &Point, TDragOperation &Operation);
    void DragDrop(const QMimeData *Data, const QPointF &Point);
    void DragLeave();
    void DoEnter();
    void DoExit();
    void DoMouseEnter();
    void DoMouseLeave();
    // Cancels a prepared or active internal drag without dropping (lost mouse grab,
    // window deactivation, Escape).
    void CancelDragDrop();
    // Frees the drag object at once, without its end events, for a host or a part of its
    // tree that is going away: the object's destructor still finds what it points at.
    void FreeDragDropObject();

    // To call when IsPaintLocked turns False: a paint that was skipped while locked is
    // made up by repainting the whole control.
    void PaintLockReleased();

    // A weak reference to a primitive of this control's tree: it reads null once the
    // primitive has been freed. Dispatch code holds one across every virtual call.
    class TPrimitiveRef
    {
    public:
        TPrimitiveRef(TKestGraphicControl &Control, TKestGraphicPrimitive *Primitive);
        ~TPrimitiveRef();
        TPrimitiveRef(const TPrimitiveRef &) = delete;
        TPrimitiveRef &operator=(const TPrimitiveRef &) = delete;
        TKestGraphicPrimitive *Get() const { return FPrimitive; }
        void Reset(TKestGraphicPrimitive *Primitive) { FPrimitive = Primitive; }
        explicit operator bool() const { return FPrimitive != nullptr; }
        TKestGraphicPrimitive *operator->() const { return FPrimitive; }

    private:
        // The control may go while the reference lives (a nested event loop that closed
        // the window): the reference then only forgets it.
        QPointer<TKestGraphicControl> FControl;
        TKestGraphicPrimitive *FPrimitive; // not owned
    };

    // The parent of the widgets of windowless primitives: one hidden child of the control,
    // so that its own children, which Qt walks on every paint, render and show, stay few
    // however many primitives the tree holds.
    QWidget *WindowlessWidgetParent();

    // The paint pass: paints the tree over Region (logical coordinates) on Painter,
    // whose device's pixel ratio is the scale used for this pass.
    void PaintTo(QPainter &Painter, const QRegion &Region);
    // Renders the whole control into a new image of the given device pixel ratio.
    QImage RenderToImage(float Scale);

signals:
    // Emitted at the end of every paint pass (embedded widgets follow their primitives).
    void PaintPassFinished();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dragLeaveEvent(QDragLeaveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool event(QEvent *Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    friend class TKestGraphicPrimitive;

    // Weak references to Primitive read null from now on.
    void ClearWeakRefs(const TKestGraphicPrimitive *Primitive);
    void PressedTimerTick();
    bool HasFocusWithin() const;
    void DispatchKeyEvent(QKeyEvent *Event, bool Down);
    enum class TMouseButtonEvent { Press, DoubleClick, Release };
    void DispatchMouseButton(QMouseEvent *Event, TMouseButtonEvent Kind);
    void FitRootToScale(float Scale);
    TPoint ScaledPoint(float X, float Y) const;
    TPoint MousePositionInPrimitiveSpace() const;
    TPoint LocalPos(const TPoint &Pos, const TKestGraphicPrimitive *Primitive) const;
    void PaintRegionRect(TKestPainter &Painter, const TRect &UpdateClip, TKestPaintOrder &Order);
    void PrepareDragDrop(const TPoint &P, const TPoint &L);
    void ActivateDragDrop();
    void DropDragObject(const TPoint &P);
    void DeliverDrop(const TPoint &P);
    void DiscardNativeDragObject();
    void FinishDragDrop();
    void SetNativeMimeData(const QMimeData *Data);
    void ReleaseDragGrab();
    void ApplyCursor(TCursor Cursor);
    template <typename TFunction>
    void Guarded(const char *Where, TFunction &&Function);

    TKestDragDropState FDragDropState = TKestDragDropState::dragNone;
    TPoint FDragStartPos;
    std::unique_ptr<TKestEffects> FEffects;
    bool FUpdateFocus = false;
    TKestPalette FPalette;
    QTimer FPressedTimer;
    TKestGraphicPrimitive *FOverGP = nullptr;    // not owned
    TKestGraphicPrimitive *FAnnouncedOverGP = nullptr; // not owned; got the last MouseEnterEvent
    TKestGraphicPrimitive *FPressedGP = nullptr; // not owned
    TKestGraphicPrimitive *FActiveGP = nullptr;  // not owned
    TKestGraphicPrimitive *FFocusedGP = nullptr; // not owned
    std::unique_ptr<TKestGraphicPrimitive> FRootGP;
    std::unique_ptr<TKestDragDropObject> FDragDropObject;
    bool FDragDropObjectOwner = false;
    QFont FFont;
    int FStyleChangedId = 0;
    float FControlScale = 1.0f;    // scale the root was fitted to
    float FPaintScale = 0.0f;      // scale of the device being painted; 0 outside a pass
    bool FPaintSkippedWhileLocked = false;
    double FOpacity = 1.0;
    bool FDestroying = false;
    int FGeometryChangesHeld = 0;
    QPointer<QWidget> FWindowlessParent; // owned as a Qt child; made on first use
    bool FGeometryChangePending = false;
    bool FGeometryChangePosted = false; // a GeometryChangedLater waits for the event loop
    bool FDragGrabbed = false;       // the control grabbed the mouse for an active drag
    bool FPressDragged = false;      // see IsPressDragged
    bool FReleasingGrab = false;
    TMouseButton FPressedButton = TMouseButton::mbLeft;
    TCursor FAppliedCursor = crDefault;
    std::vector<TKestGraphicPrimitive **> FWeakRefs; // slots of live TPrimitiveRef objects
};

// Platform services used by primitives and drag objects.
QPointF GetMousePosition();          // screen position, (-1, -1) without a mouse
void SetMouseCursor(TCursor Cursor); // the application-wide mouse cursor (crArrow restores the normal one)
void RestoreArrowCursor();           // back to the normal (arrow) cursor
Qt::CursorShape CursorShapeOf(TCursor Cursor);
