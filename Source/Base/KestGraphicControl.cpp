#include "KestGraphicControl.h"

// Sections: platform services (cursor, mouse) - construction - scale and the root -
// paint pass - hit test and mapping - mouse - drag and drop - wheel, keys, context
// menu - focus and mouse-over tracking - Qt event handlers.
//
// Every Qt handler funnels into the input operations below through Guarded(), which
// keeps exceptions thrown by primitives from unwinding through Qt. Dispatch code holds
// a TPrimitiveRef across each virtual call, since a handler may free the primitive it
// runs on (an editor closing itself, a popup freeing its tree).

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

#include "KestAssert.h"
#include "KestDeleteManager.h"
#include "KestDragDrop.h"
#include "KestEffects.h"
#include "KestGeometry.h"
#include "KestMessageManager.h"
#include "KestPainter.h"
#include "KestQtInput.h"

// ---------------------------------------------------------------------------------
// Platform services

Qt::CursorShape CursorShapeOf(TCursor Cursor)
{
    switch (Cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

namespace {

// Whether SetMouseCursor pushed the application override cursor it now changes.
bool GOverrideCursorSet = false;

} // namespace

QPointF GetMousePosition()
{
    if (!QGuiApplication::instance())
        return {-1, -1};
    return QCursor::pos();
}

void SetMouseCursor(TCursor Cursor)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (Cursor == crArrow || Cursor == crDefault) {
        RestoreArrowCursor();
        return;
    }
    const QCursor Shape(CursorShapeOf(Cursor));
    if (GOverrideCursorSet) {
        QGuiApplication::changeOverrideCursor(Shape);
    } else {
        QGuiApplication::setOverrideCursor(Shape);
        GOverrideCursorSet = true;
    }
}

void RestoreArrowCursor()
{
    if (!GOverrideCursorSet)
        return;
    GOverrideCursorSet = false;
    QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------
// Weak primitive references

TKestGraphicControl::TPrimitiveRef::TPrimitiveRef(TKestGraphicControl &Control, TKestGraphicPrimitive *Primitive)
    : FControl(&Control), FPrimitive(Primitive)
{
    Control.FWeakRefs.push_back(&FPrimitive);
}

TKestGraphicControl::TPrimitiveRef::~TPrimitiveRef()
{
    if (!FControl)
        return;
    auto &Refs = FControl->FWeakRefs;
    // Refs nest like the calls holding them: the own slot is almost always the last.
    for (auto It = Refs.rbegin(); It != Refs.rend(); ++It)
        if (*It == &FPrimitive) {
            Refs.erase(std::next(It).base());
            break;
        }
}

// ---------------------------------------------------------------------------------
// Construction

TKestGraphicControl::TKestGraphicControl(QWidget *Parent) : QWidget(Parent)
{
    setMouseTracking(true); // mouse-over tracking without a pressed button
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    FEffects = std::make_unique<TKestEffects>(this);
    FPressedTimer.setInterval(20);
    connect(&FPressedTimer, &QTimer::timeout, this, [this] { Guarded("pressed timer", [this] { PressedTimerTick(); }); });
    FStyleChangedId = TMessageManager::DefaultManager().SubscribeToMessage(
        TMessageKind::StyleChanged, [this](const TMessage &) { Guarded("style change", [this] { StyleChanged(); }); });
    FControlScale = float(devicePixelRatioF());
}

TKestGraphicControl::~TKestGraphicControl()
{
    FDestroying = true;
    // Primitives queued for deletion still refer to this host while they are destroyed.
    TDeleteManager::FreeQueuedPrimitivesOf(this);
    TMessageManager::DefaultManager().Unsubscribe(TMessageKind::StyleChanged, FStyleChangedId);
    FPressedTimer.stop();
    // The drag object goes before the tree: its destructor may free primitives of it.
    FreeDragDropObject();
    std::unique_ptr<TKestGraphicPrimitive> Root = std::move(FRootGP);
    Root.reset();
    FEffects.reset();
}

QWidget *TKestGraphicControl::WindowlessWidgetParent()
{
    if (!FWindowlessParent) {
        FWindowlessParent = new QWidget(this);
        FWindowlessParent->setObjectName(QStringLiteral("WindowlessWidgets"));
        FWindowlessParent->hide(); // stays hidden: shown, the control would show its children
    }
    return FWindowlessParent;
}

template <typename TFunction>
void TKestGraphicControl::Guarded(const char *Where, TFunction &&Function)
{
    try {
        Function();
    } catch (const std::exception &E) {
        qCritical("%s: %s", Where, E.what());
    } catch (...) {
        qCritical("%s: unknown exception", Where);
    }
}

// ---------------------------------------------------------------------------------
// Own virtual operations and simple state

void TKestGraphicControl::StyleChanged()
{
    if (FRootGP)
        FRootGP->StyleChangedEvent();
}

bool TKestGraphicControl::IsPaintLocked() const
{
    return false;
}

void TKestGraphicControl::UpdateLayout()
{
    if (FRootGP)
        FRootGP->UpdateLayout();
}

void TKestGraphicControl::setToolTip(const QString &Tip)
{
    QWidget::setToolTip(Tip); // Qt shows no hint for an empty text
}

void TKestGraphicControl::SetPressedGP(TKestGraphicPrimitive *GraphicPrimitive)
{
    if (GraphicPrimitive == FPressedGP)
        return;
    if (FPressedGP)
        FPressedGP->FIsLeftButtonPressed = false;
    FPressedGP = GraphicPrimitive;
    if (FPressedGP)
        FPressedGP->FIsLeftButtonPressed = true;
}

// ---------------------------------------------------------------------------------
// Scale and the root

float TKestGraphicControl::GetControlScale() const
{
    return FPaintScale > 0 ? FPaintScale : FControlScale;
}

void TKestGraphicControl::FitRootPrimitive()
{
    // Inside a paint pass (a resize can arrive while a child widget is rendered) the
    // pass's scale holds.
    FitRootToScale(FPaintScale > 0 ? FPaintScale : float(devicePixelRatioF()));
}

// A new scale (another screen, an image of another resolution) changes every device
// size, so the tree is laid out again.
void TKestGraphicControl::FitRootToScale(float Scale)
{
    const bool ScaleChanged = Scale != FControlScale;
    FControlScale = Scale;
    if (!FRootGP)
        return;
    FRootGP->SetRect(ScaleRect(TRectF(0, 0, float(width()), float(height())), Scale));
    if (ScaleChanged && FRootGP)
        FRootGP->UpdateLayout();
}

void TKestGraphicControl::SetRootPrimitive(std::unique_ptr<TKestGraphicPrimitive> Root)
{
    if (Root && Root.get() == FRootGP.get()) {
        Root.release(); // already ours
        return;
    }
    if (Root) {
        KEST_ASSERT(Root->FGraphicControl == this);
        // A primitive of the current tree must leave it before the old root is freed.
        Root->DetachFromParent();
    }
    std::unique_ptr<TKestGraphicPrimitive> Old = std::move(FRootGP);
    Old.reset();
    FRootGP = std::move(Root);
    if (!FRootGP)
        return;
    FitRootPrimitive();
    if (FRootGP && HasFocusWithin())
        SetFocusGP(FRootGP.get());
    StyleChanged();
}

void TKestGraphicControl::ForgetPrimitive(TKestGraphicPrimitive *Primitive)
{
    if (FEffects) // a primitive may run several effects: each would read it at the next tick
        while (TKestSmoothEffect *Effect = FEffects->FindEffect(Primitive))
            FEffects->Stop(Effect);
    if (FFocusedGP == Primitive)
        FFocusedGP = nullptr;
    if (FOverGP == Primitive)
        FOverGP = nullptr;
    if (FAnnouncedOverGP == Primitive)
        FAnnouncedOverGP = nullptr;
    if (FPressedGP == Primitive)
        FPressedGP = nullptr;
    if (FActiveGP == Primitive)
        FActiveGP = nullptr;
    if (FRootGP.get() == Primitive)
        FRootGP.release(); // being freed by its owner right now
    if (FDragDropObject) {
        if (FDragDropObject->FSource == Primitive)
            FDragDropObject->FSource = nullptr;
        if (FDragDropObject->FTarget == Primitive)
            FDragDropObject->FTarget = nullptr;
    }
    ClearWeakRefs(Primitive);
}

void TKestGraphicControl::ClearWeakRefs(const TKestGraphicPrimitive *Primitive)
{
    for (TKestGraphicPrimitive **Slot : FWeakRefs)
        if (*Slot == Primitive)
            *Slot = nullptr;
}

void TKestGraphicControl::InvalidateControlRect(const TRect &R)
{
    const TRectF F = UnscaleRect(TRect(R.Left, R.Top, R.Right + 1, R.Bottom + 1), GetControlScale());
    const int Left = int(std::floor(F.Left)), Top = int(std::floor(F.Top));
    const int Right = int(std::ceil(F.Right)), Bottom = int(std::ceil(F.Bottom));
    if (Right > Left && Bottom > Top)
        update(QRect(Left, Top, Right - Left, Bottom - Top));
}

// ---------------------------------------------------------------------------------
// Paint pass

void TKestGraphicControl::PaintLockReleased()
{
    if (!FPaintSkippedWhileLocked || IsPaintLocked())
        return;
    FPaintSkippedWhileLocked = false;
    // The skipped pass consumed its region; without this, primitives invalidated while
    // locked would keep FUpdating and never invalidate again.
    if (FRootGP)
        FRootGP->ClearUpdatingRecursive();
    update();
}

void TKestGraphicControl::PaintTo(QPainter &Painter, const QRegion &Region)
{
    if (!FRootGP)
        return;
    if (IsPaintLocked()) {
        FPaintSkippedWhileLocked = true;
        return;
    }
    const float Scale = float(Painter.device() ? Painter.device()->devicePixelRatioF() : devicePixelRatioF());
    if (Scale != FControlScale)
        FitRootToScale(Scale);
    struct TScaleScope
    {
        float &Value;
        ~TScaleScope() { Value = 0.0f; }
    } Scope{FPaintScale};
    FPaintScale = Scale;

    // The host's opacity enters once, through the root's paint data.
    TKestPainter KestPainter(Painter, 1.0);
    TKestPaintOrder Order;
    const QRect Bounds = rect();
    // Many small rectangles cost a tree walk each; their bounding box costs one.
    const QRegion Work = Region.rectCount() > 8 ? QRegion(Region.boundingRect()) : Region;
    for (const QRect &UpdateRect : Work) {
        const QRect Local = UpdateRect.intersected(Bounds);
        if (Local.isEmpty() || !FRootGP)
            continue;
        const TRectF LogicalClip(float(Local.left()), float(Local.top()), float(Local.left() + Local.width()),
                                 float(Local.top() + Local.height()));
        PaintRegionRect(KestPainter, ScaleRect(LogicalClip, Scale), Order);
    }
    emit PaintPassFinished();
}

void TKestGraphicControl::PaintRegionRect(TKestPainter &Painter, const TRect &UpdateClip, TKestPaintOrder &Order)
{
    Order.Clear();
    FRootGP->ExecutePaint(0, 0, 0, 0, FOpacity, UpdateClip, Order);
    for (const TKestGraphicPaintData &D : Order.InPaintingOrder()) {
        TKestGraphicPrimitive *GP = D.GP;
        Painter.Save();
        try {
            if (GP->NeedsClip() || D.Clip.Width() != GP->GetWidth() || D.Clip.Height() != GP->GetHeight())
                Painter.IntersectClipRect(D.Clip);
            Painter.Translate(D.GX, D.GY);
            Painter.SetOpacity(float(D.Opacity));
            GP->PaintEvent(Painter);
            GP->PaintBorder(Painter);
        } catch (const std::exception &E) {
            // One failing primitive must not blank the rest of the pass.
            qCritical("paint of %s: %s", qPrintable(GP->GetClassName()), E.what());
        }
        GP->FUpdating = false;
        Painter.Restore();
    }
    if (FDragDropObject && FDragDropState == TKestDragDropState::dragActive) {
        Painter.Save();
        try {
            FDragDropObject->PaintEvent(Painter);
        } catch (const std::exception &E) {
            qCritical("paint of the drag object: %s", E.what());
        }
        Painter.Restore();
    }
}

QImage TKestGraphicControl::RenderToImage(float Scale)
{
    const TRect Device = ScaleRect(TRectF(0, 0, float(width()), float(height())), Scale);
    QImage Image(std::max(Device.Width(), 1), std::max(Device.Height(), 1), QImage::Format_ARGB32_Premultiplied);
    Image.setDevicePixelRatio(Scale);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Guarded("render", [&] { PaintTo(Painter, QRegion(rect())); });
    return Image;
}

// ---------------------------------------------------------------------------------
// Hit test and mapping

TKestGraphicPrimitive *TKestGraphicControl::PrimitiveAtPoint(const TPoint &Pos) const
{
    TKestGraphicPrimitive *Root = FRootGP.get();
    if (!Root)
        return nullptr;
    int BestZ = Root->ZIndex();
    const TRect Clip(0, 0, Root->GetWidth(), Root->GetHeight());
    return Root->HitTest(Pos, 0, 0, 0, 0, Clip, std::nullopt, BestZ);
}

TRect TKestGraphicControl::PrimitiveSiteRect(const TKestGraphicPrimitive *Primitive) const
{
    return TKestGraphicPrimitive::MapPrimitiveRect(Primitive, Primitive->GetRect(), true, true);
}

TPoint TKestGraphicControl::LocalPos(const TPoint &Pos, const TKestGraphicPrimitive *Primitive) const
{
    return Pos - PrimitiveSiteRect(Primitive).TopLeft();
}

TPoint TKestGraphicControl::ScaledPoint(float X, float Y) const
{
    return ScalePoint(TPointF(X, Y), GetControlScale());
}

TPoint TKestGraphicControl::MousePositionInPrimitiveSpace() const
{
    const QPointF Local = mapFromGlobal(GetMousePosition());
    return ScaledPoint(float(Local.x()), float(Local.y()));
}

// ---------------------------------------------------------------------------------
// Mouse

void TKestGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    setFocus(Qt::MouseFocusReason);
    FPressedTimer.start();
    if (!FRootGP)
        return;
    if (Shift.Contains(TShiftStateItem::ssDouble)) {
        MouseDoubleClickPressed(Button, Shift, X, Y);
        return;
    }
    FPressDragged = false;
    const TPoint P = ScaledPoint(X, Y);
    // A press may come before any move did (the first click into an inactive window): the
    // hover state follows the press point first, so what shows only under the mouse is
    // there to be pressed. An entered primitive may show a child under the point, which is
    // then entered as a second move would.
    for (int Pass = 0; Pass < 2 && FDragDropState == TKestDragDropState::dragNone && !FPressedGP &&
                       PrimitiveAtPoint(P) != FAnnouncedOverGP;
         ++Pass)
        MouseOverUpdate(P, false);
    TKestGraphicPrimitive *GP = PrimitiveAtPoint(P);
    if (!GP)
        return; // an invisible or transparent root: nothing to press
    SetPressedGP(GP);
    FPressedButton = Button;
    const TPoint L = LocalPos(P, GP);
    if (Button == TMouseButton::mbLeft)
        PrepareDragDrop(P, L);
    if (FPressedGP)
        FPressedGP->MouseDownEvent(LocalPos(P, FPressedGP), Button, Shift);
}

void TKestGraphicControl::MouseDoubleClickPressed(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (!FRootGP)
        return;
    const TPoint P = ScaledPoint(X, Y);
    TKestGraphicPrimitive *GP = PrimitiveAtPoint(P);
    if (!GP)
        return;
    FPressedGP = GP;
    FPressedButton = Button;
    GP->FIsLeftButtonPressed = true;
    GP->FIsLeftButtonDblClicked = true;
    GP->MouseDblClickEvent(LocalPos(P, GP), Button, Shift);
}

void TKestGraphicControl::MouseMove(TShiftState Shift, float X, float Y)
{
    HandleMouseMove(ScaledPoint(X, Y), Shift);
}

void TKestGraphicControl::HandleMouseMove(const TPoint &Pos, TShiftState Shift)
{
    if (!FRootGP)
        return;
    if (FDragDropState == TKestDragDropState::dragPreparing) {
        const TPoint D = Pos - FDragStartPos;
        if (std::abs(D.X) + std::abs(D.Y) >= 4.0 * GetControlScale())
            ActivateDragDrop();
    }
    if (FDragDropState == TKestDragDropState::dragActive) {
        KEST_ASSERT(FDragDropObject);
        DragDropMove(Pos, FDragDropObject.get());
    }
    if (FDragDropState != TKestDragDropState::dragNone)
        return;
    MouseOverUpdate(Pos, false);
    const bool Captured = FPressedGP != nullptr;
    if (TKestGraphicPrimitive *Target = Captured ? FPressedGP : FOverGP)
        Target->MouseMoveEvent(LocalPos(Pos, Target), Shift);
    if (TKestGraphicPrimitive *Source = Captured ? FPressedGP : FOverGP)
        ApplyCursor(Source->GetCursor());
}

void TKestGraphicControl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    FPressedTimer.stop();
    const TPoint P = ScaledPoint(X, Y);
    const bool Dragged = FPressDragged;
    if (FPressedGP) {
        FPressedGP->MouseUpEvent(LocalPos(P, FPressedGP), Button, Shift);
        if (FPressedGP) {
            FPressedGP->FIsLeftButtonPressed = false;
            FPressedGP->FIsLeftButtonDblClicked = false;
        }
        FPressedGP = nullptr;
    }
    FPressDragged = false;
    if (FDragDropObject)
        DropDragObject(P);
    else if (Dragged && FRootGP)
        // A drag that ended before the release (Escape, a lost grab, the dragged item
        // removed) brought the hover up to date while the button was still held, so enter
        // and leave were held back: they catch up now, as after a drop, not at the next move.
        MouseOverUpdate(P, false);
}

void TKestGraphicControl::PressedTimerTick()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // A release that never reached the control (a grab broken by the window system, a
    // popup opened mid-press) would leave the primitive pressed and capturing: make it up.
    if (!FPressedGP) {
        FPressedTimer.stop();
        return;
    }
    const QPointF Local = mapFromGlobal(GetMousePosition());
    MouseUp(FPressedButton, {}, float(Local.x()), float(Local.y()));
}

void TKestGraphicControl::ApplyCursor(TCursor Cursor)
{
    if (Cursor == FAppliedCursor)
        return;
    FAppliedCursor = Cursor;
    if (Cursor == crDefault)
        unsetCursor();
    else
        setCursor(CursorShapeOf(Cursor));
}

// ---------------------------------------------------------------------------------
// Drag and drop

void TKestGraphicControl::PrepareDragDrop(const TPoint &P, const TPoint &L)
{
    TPrimitiveRef GP(*this, FPressedGP);
    if (!GP->IsDragDropSource(L) || !GP)
        return;
    std::unique_ptr<TKestDragDropObject> Drag = GP->CreateDragDropObject(L);
    if (!Drag)
        return;
    // A drag left over from a release that never arrived gives way to the new one.
    if (FDragDropObject)
        CancelDragDrop();
    FDragDropObject = std::move(Drag);
    FDragStartPos = P;
    FDragDropObjectOwner = false;
    if (FDragDropObject->GetImmediateStart())
        ActivateDragDrop();
    else
        FDragDropState = TKestDragDropState::dragPreparing;
}

void TKestGraphicControl::ActivateDragDrop()
{
    FDragDropState = TKestDragDropState::dragActive;
    FPressDragged = FPressedGP != nullptr;
    if (isVisible() && !FDragGrabbed) {
        grabMouse();
        FDragGrabbed = true;
    }
    if (TKestGraphicPrimitive *Source = FDragDropObject->GetSource())
        Source->DragDropStartedEvent();
    if (FDragDropObject)
        FDragDropObject->BeginEvent();
}

void TKestGraphicControl::DragDropMove(const TPoint &Point, TKestDragDropObject *DragObject)
{
    // Only the topmost primitive under the point is asked; its ancestors are not.
    TPrimitiveRef Target(*this, PrimitiveAtPoint(Point));
    if (Target && !Target->AcceptsDrop(LocalPos(Point, Target.Get()), DragObject))
        Target.Reset(nullptr);
    DragObject->SetTarget(Target.Get());
    DragObject->MoveEvent(Point);
}

// The drop step of a release: the target and the drag object do the work, and the drag
// ends even when one of them throws.
void TKestGraphicControl::DropDragObject(const TPoint &P)
{
    struct TEndScope
    {
        TKestGraphicControl &Control;
        ~TEndScope()
        {
            if (Control.FDragDropObject)
                Control.Guarded("end of drag", [this] { Control.EndDragDrop(); });
        }
    } Scope{*this};
    KEST_ASSERT(FDragDropState != TKestDragDropState::dragNone);
    DeliverDrop(P);
}

// An accepted drop: the target's DropEvent, then the drag object's AcceptEvent.
void TKestGraphicControl::DeliverDrop(const TPoint &P)
{
    if (!FDragDropObject->IsAccepted())
        return;
    if (TKestGraphicPrimitive *Target = FDragDropObject->GetTarget())
        Target->DropEvent(LocalPos(P, Target), FDragDropObject.get(), this);
    if (FDragDropObject)
        FDragDropObject->AcceptEvent();
}

void TKestGraphicControl::ReleaseDragGrab()
{
    if (!FDragGrabbed)
        return;
    FDragGrabbed = false;
    FReleasingGrab = true;
    releaseMouse();
    FReleasingGrab = false;
}

void TKestGraphicControl::EndDragDrop()
{
    KEST_ASSERT(FDragDropObject);
    {
        // The drag ends even when one of its handlers throws.
        struct TFinishScope
        {
            TKestGraphicControl &Control;
            ~TFinishScope() { Control.FinishDragDrop(); }
        } Scope{*this};
        if (FDragDropState == TKestDragDropState::dragActive) {
            if (TKestGraphicPrimitive *Source = FDragDropObject->GetSource())
                Source->DragDropFinishedEvent();
            if (FDragDropObject)
                FDragDropObject->EndEvent();
        }
    }
    HandleMouseMove(MousePositionInPrimitiveSpace(), {});
}

void TKestGraphicControl::FinishDragDrop()
{
    std::unique_ptr<TKestDragDropObject> Drag = std::move(FDragDropObject);
    Drag.reset();
    ReleaseDragGrab();
    FDragDropState = TKestDragDropState::dragNone;
    FDragDropObjectOwner = false;
}

void TKestGraphicControl::CancelDragDrop()
{
    if (!FDragDropObject)
        return;
    if (FDragDropObjectOwner) {
        DiscardNativeDragObject();
        return;
    }
    FDragDropObject->SetTarget(nullptr);
    FDragDropObject->FCancelled = true;
    EndDragDrop();
}

void TKestGraphicControl::FreeDragDropObject()
{
    if (!FDragDropObject)
        return;
    if (FDragDropState == TKestDragDropState::dragActive)
        RestoreArrowCursor();
    FinishDragDrop();
}

std::unique_ptr<TKestDragDropObject> TKestGraphicControl::CreateNativeDragObject(const TPoint &Point)
{
    return std::make_unique<TKestNativeDragObject>(this, PrimitiveAtPoint(Point));
}

void TKestGraphicControl::SetNativeMimeData(const QMimeData *Data)
{
    if (auto *Native = dynamic_cast<TKestNativeDragObject *>(FDragDropObject.get()))
        Native->SetMimeData(Data);
}

void TKestGraphicControl::DiscardNativeDragObject()
{
    struct TFinishScope
    {
        TKestGraphicControl &Control;
        ~TFinishScope() { Control.FinishDragDrop(); }
    } Scope{*this};
    FDragDropObjectOwner = false;
    FDragDropObject->EndEvent();
}

void TKestGraphicControl::DragEnter(const QMimeData *Data, const QPointF &Point)
{
    if (FDragDropState == TKestDragDropState::dragActive) {
        SetNativeMimeData(Data);
        return;
    }
    // A press that prepared an internal drag but never moved: the platform drag wins.
    if (FDragDropObject)
        CancelDragDrop();
    const TPoint P = ScaledPoint(float(Point.x()), float(Point.y()));
    std::unique_ptr<TKestDragDropObject> Drag = CreateNativeDragObject(P);
    if (!Drag)
        return;
    FDragDropObject = std::move(Drag);
    SetNativeMimeData(Data);
    FDragDropObjectOwner = true;
    FDragDropState = TKestDragDropState::dragActive;
    FDragDropObject->SetTarget(PrimitiveAtPoint(P));
    FDragDropObject->BeginEvent();
}

void TKestGraphicControl::DragOver(const QMimeData *Data, const QPointF &Point, TDragOperation &Operation)
{
    Operation = TDragOperation::None;
    SetNativeMimeData(Data);
    if (!FDragDropObject)
        return;
    DragDropMove(ScaledPoint(float(Point.x()), float(Point.y())), FDragDropObject.get());
    if (FDragDropObject && FDragDropObject->IsAccepted())
        Operation = TDragOperation::Move;
}

void TKestGraphicControl::DragDrop(const QMimeData *Data, const QPointF &Point)
{
    if (!FDragDropObject)
        return;
    SetNativeMimeData(Data);
    struct TEndScope
    {
        TKestGraphicControl &Control;
        ~TEndScope()
        {
            if (Control.FDragDropObject)
                Control.Guarded("end of drag", [this] { Control.DiscardNativeDragObject(); });
        }
    } Scope{*this};
    DeliverDrop(ScaledPoint(float(Point.x()), float(Point.y())));
}

void TKestGraphicControl::DragLeave()
{
    SetNativeMimeData(nullptr);
    if (!FDragDropObject)
        return;
    FDragDropObject->SetTarget(nullptr);
    FDragDropObject->MoveEvent(TPoint(-1, -1));
    if (FDragDropObjectOwner && FDragDropObject)
        DiscardNativeDragObject();
}

// ---------------------------------------------------------------------------------
// Wheel, keys, context menu

void TKestGraphicControl::MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    MouseWheelAt(mapFromGlobal(GetMousePosition()), Shift, WheelDelta, Handled);
}

void TKestGraphicControl::MouseWheelAt(const QPointF &LocalPos, TShiftState Shift, int WheelDelta, bool &Handled)
{
    const TPoint P = ScaledPoint(float(LocalPos.x()), float(LocalPos.y()));
    TKestGraphicPrimitive *Start = PrimitiveAtPoint(P);
    if (!Start)
        Start = FFocusedGP;
    TPrimitiveRef GP(*this, Start);
    while (GP && !Handled) {
        GP->MouseWheelEvent(this->LocalPos(P, GP.Get()), Shift, WheelDelta, Handled);
        // A primitive freed by its own handler ends the chain: its ancestors are unknown.
        GP.Reset(GP ? GP->ParentGP() : nullptr);
    }
}

void TKestGraphicControl::KeyDown(uint16_t &Key, char16_t &KeyChar, TShiftState Shift)
{
    TPrimitiveRef GP(*this, FFocusedGP);
    while (GP && (Key != 0 || KeyChar != 0)) {
        GP->KeyDownEvent(Key, KeyChar, Shift);
        GP.Reset(GP ? GP->ParentGP() : nullptr);
    }
}

void TKestGraphicControl::KeyUp(uint16_t &Key, char16_t &KeyChar, TShiftState Shift)
{
    TPrimitiveRef GP(*this, FFocusedGP);
    while (GP && (Key != 0 || KeyChar != 0)) {
        GP->KeyUpEvent(Key, KeyChar, Shift);
        GP.Reset(GP ? GP->ParentGP() : nullptr);
    }
}

void TKestGraphicControl::DialogKey(uint16_t &Key, TShiftState Shift)
{
    if (Key != KestKeys::vkTab)
        return;
    char16_t KeyChar = 0;
    KeyDown(Key, KeyChar, Shift);
}

bool TKestGraphicControl::ShowContextMenu(const QPointF &ScreenPosition)
{
    const QPointF Local = mapFromGlobal(ScreenPosition);
    const TPoint P = ScaledPoint(float(Local.x()), float(Local.y()));
    TKestGraphicPrimitive *GP = PrimitiveAtPoint(P);
    if (!GP)
        return false;
    GP->ContextMenuEvent(LocalPos(P, GP), TPoint(RoundHalfEven(ScreenPosition.x()), RoundHalfEven(ScreenPosition.y())));
    return true;
}

// ---------------------------------------------------------------------------------
// Focus and mouse-over tracking

void TKestGraphicControl::SetFocusGP(TKestGraphicPrimitive *GraphicPrimitive, int Reason)
{
    if (GraphicPrimitive == FFocusedGP)
        return;
    const bool HasFocus = HasFocusWithin();
    struct TFlagScope
    {
        bool &Flag;
        ~TFlagScope() { Flag = false; }
    } Scope{FUpdateFocus};
    FUpdateFocus = true;
    TPrimitiveRef NewGP(*this, GraphicPrimitive);
    if (TKestGraphicPrimitive *Old = FFocusedGP)
        Old->FocusOutEvent();
    FActiveGP = NewGP.Get();
    FFocusedGP = HasFocus ? NewGP.Get() : nullptr;
    if (FFocusedGP)
        FFocusedGP->FocusInEvent();
}

// The control counts as focused while the Qt focus is on it or on one of its embedded
// widgets: an in-place editor holding the focus keeps its primitive focused.
bool TKestGraphicControl::HasFocusWithin() const
{
    return hasFocus() || isAncestorOf(QApplication::focusWidget());
}

void TKestGraphicControl::DoEnter()
{
    if (FUpdateFocus)
        return;
    if (!FActiveGP)
        FActiveGP = FRootGP.get();
    if (FActiveGP)
        SetFocusGP(FActiveGP);
}

void TKestGraphicControl::DoExit()
{
    if (FUpdateFocus)
        return;
    TPrimitiveRef Focused(*this, FFocusedGP);
    SetFocusGP(nullptr);
    FActiveGP = Focused.Get();
}

// FOverGP always follows the mouse. Enter and leave are held back while a primitive is
// pressed (unless forced) and then catch up: FAnnouncedOverGP is the primitive that got
// the last MouseEnterEvent, so the one entered before the press still gets its leave.
void TKestGraphicControl::MouseOverUpdate(const TPoint &Pos, bool ForcePressGP)
{
    TKestGraphicPrimitive *GP = PrimitiveAtPoint(Pos);
    FOverGP = GP;
    if (GP == FAnnouncedOverGP || (!ForcePressGP && FPressedGP))
        return;
    TKestGraphicPrimitive *Old = FAnnouncedOverGP;
    FAnnouncedOverGP = GP;
    TPrimitiveRef New(*this, GP);
    if (Old)
        Old->MouseLeaveEvent();
    if (New && New.Get() == FAnnouncedOverGP)
        New->MouseEnterEvent(LocalPos(Pos, New.Get()));
}

void TKestGraphicControl::GeometryChanged()
{
    // A hidden control has no primitive under the mouse to find again: showing it brings
    // an enter event that finds it.
    if (FDestroying || !isVisible()) {
        FGeometryChangePosted = false;
        return;
    }
    if (FGeometryChangesHeld > 0) {
        FGeometryChangePending = true;
        return;
    }
    FGeometryChangePosted = false;
    MouseOverUpdate(MousePositionInPrimitiveSpace(), true);
}

void TKestGraphicControl::GeometryChangedLater()
{
    if (FDestroying || FGeometryChangePosted)
        return;
    FGeometryChangePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FGeometryChangePosted)
                Guarded("geometry change", [this] { GeometryChanged(); });
        },
        Qt::QueuedConnection);
}

TKestGraphicControl::TGeometryChanges::TGeometryChanges(TKestGraphicControl *Control, bool Deferred)
    : FControl(Control), FDeferred(Deferred)
{
    if (FControl)
        ++FControl->FGeometryChangesHeld;
}

TKestGraphicControl::TGeometryChanges::~TGeometryChanges()
{
    if (!FControl || --FControl->FGeometryChangesHeld > 0 || !FControl->FGeometryChangePending)
        return;
    FControl->FGeometryChangePending = false;
    if (FDeferred)
        FControl->GeometryChangedLater();
    else
        FControl->GeometryChanged();
}

void TKestGraphicControl::DoMouseEnter()
{
    if (FRootGP && FDragDropState == TKestDragDropState::dragNone)
        MouseOverUpdate(MousePositionInPrimitiveSpace(), false);
}

void TKestGraphicControl::DoMouseLeave()
{
    if (!FRootGP)
        return;
    RestoreArrowCursor();
    if (FDragDropState != TKestDragDropState::dragNone)
        return;
    FOverGP = nullptr;
    if (TKestGraphicPrimitive *Old = FAnnouncedOverGP) {
        FAnnouncedOverGP = nullptr;
        Old->MouseLeaveEvent();
    }
}

// ---------------------------------------------------------------------------------
// Qt event handlers


void TKestGraphicControl::paintEvent(QPaintEvent *Event)
{
    // What shows under the mouse is drawn as it is now, not as before the last layout.
    if (FGeometryChangePosted)
        Guarded("geometry change", [this] { GeometryChanged(); });
    QPainter Painter(this);
    Guarded("paint", [&] { PaintTo(Painter, Event->region()); });
}

void TKestGraphicControl::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Guarded("resize", [this] { FitRootPrimitive(); });
}

void TKestGraphicControl::mousePressEvent(QMouseEvent *Event)
{
    DispatchMouseButton(Event, TMouseButtonEvent::Press);
}

void TKestGraphicControl::mouseDoubleClickEvent(QMouseEvent *Event)
{
    DispatchMouseButton(Event, TMouseButtonEvent::DoubleClick);
}

void TKestGraphicControl::mouseMoveEvent(QMouseEvent *Event)
{
    const QPointF P = Event->position();
    Guarded("mouse move", [&] { MouseMove(ShiftStateOf(Event->modifiers(), Event->buttons()), float(P.x()), float(P.y())); });
    Event->accept();
}

void TKestGraphicControl::mouseReleaseEvent(QMouseEvent *Event)
{
    DispatchMouseButton(Event, TMouseButtonEvent::Release);
}

// Buttons the primitives do not handle (back, forward) go to QWidget's handling.
void TKestGraphicControl::DispatchMouseButton(QMouseEvent *Event, TMouseButtonEvent Kind)
{
    TMouseButton Button;
    if (!MouseButtonOf(Event->button(), Button)) {
        if (Kind == TMouseButtonEvent::Release)
            QWidget::mouseReleaseEvent(Event);
        else
            QWidget::mousePressEvent(Event);
        return;
    }
    const float X = float(Event->position().x());
    const float Y = float(Event->position().y());
    TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    switch (Kind) {
    case TMouseButtonEvent::Press:
        Guarded("mouse down", [&] { MouseDown(Button, Shift, X, Y); });
        break;
    case TMouseButtonEvent::DoubleClick:
        Shift.Include(TShiftStateItem::ssDouble);
        Guarded("double click", [&] { MouseDown(Button, Shift, X, Y); });
        break;
    case TMouseButtonEvent::Release:
        Guarded("mouse up", [&] { MouseUp(Button, Shift, X, Y); });
        break;
    }
    Event->accept();
}

void TKestGraphicControl::wheelEvent(QWheelEvent *Event)
{
    const QPoint Angle = Event->angleDelta();
    TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    int Delta = Angle.y();
    if (Delta == 0 && Angle.x() != 0) {
        Delta = Angle.x();
        Shift.Include(TShiftStateItem::ssHorizontal);
    }
    bool Handled = false;
    Guarded("wheel", [&] { MouseWheelAt(Event->position(), Shift, Delta, Handled); });
    Event->setAccepted(Handled); // unhandled turns go on to the parent widget
}

void TKestGraphicControl::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape && FDragDropState != TKestDragDropState::dragNone && !FDragDropObjectOwner) {
        Guarded("drag cancel", [this] { CancelDragDrop(); });
        Event->accept();
        return;
    }
    DispatchKeyEvent(Event, true);
}

void TKestGraphicControl::keyReleaseEvent(QKeyEvent *Event)
{
    DispatchKeyEvent(Event, false);
}

// A key the primitives consume (Key and KeyChar zeroed) stops here; anything else
// goes on to QWidget's handling.
void TKestGraphicControl::DispatchKeyEvent(QKeyEvent *Event, bool Down)
{
    uint16_t Key = VirtualKeyOf(*Event);
    char16_t KeyChar = KeyCharOf(*Event);
    if (Key != 0 || KeyChar != 0) {
        const TShiftState Shift = ShiftStateOf(Event->modifiers());
        if (Down)
            Guarded("key down", [&] { KeyDown(Key, KeyChar, Shift); });
        else
            Guarded("key up", [&] { KeyUp(Key, KeyChar, Shift); });
        if (Key == 0 && KeyChar == 0) {
            Event->accept();
            return;
        }
    }
    if (Down)
        QWidget::keyPressEvent(Event);
    else
        QWidget::keyReleaseEvent(Event);
}

void TKestGraphicControl::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    Guarded("focus in", [this] { DoEnter(); });
}

void TKestGraphicControl::focusOutEvent(QFocusEvent *Event)
{
    QWidget::focusOutEvent(Event);
    // Focus moving into an embedded widget stays inside the control.
    if (isAncestorOf(QApplication::focusWidget()))
        return;
    Guarded("focus out", [this] { DoExit(); });
}

void TKestGraphicControl::enterEvent(QEnterEvent *Event)
{
    Guarded("mouse enter", [this] { DoMouseEnter(); });
}

void TKestGraphicControl::leaveEvent(QEvent *Event)
{
    Guarded("mouse leave", [this] { DoMouseLeave(); });
}

void TKestGraphicControl::contextMenuEvent(QContextMenuEvent *Event)
{
    bool Shown = false;
    Guarded("context menu", [&] { Shown = ShowContextMenu(Event->globalPos()); });
    Event->setAccepted(Shown);
}

void TKestGraphicControl::dragEnterEvent(QDragEnterEvent *Event)
{
    Guarded("drag enter", [&] { DragEnter(Event->mimeData(), Event->position()); });
    Guarded("drag enter", [this] { SetNativeMimeData(nullptr); });
    Event->setAccepted(FDragDropObject != nullptr);
}

void TKestGraphicControl::dragMoveEvent(QDragMoveEvent *Event)
{
    TDragOperation Operation = TDragOperation::None;
    Guarded("drag over", [&] { DragOver(Event->mimeData(), Event->position(), Operation); });
    SetNativeMimeData(nullptr);
    if (Operation == TDragOperation::Move && (Event->possibleActions() & Qt::MoveAction)) {
        Event->setDropAction(Qt::MoveAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TKestGraphicControl::dragLeaveEvent(QDragLeaveEvent *Event)
{
    Guarded("drag leave", [this] { DragLeave(); });
}

void TKestGraphicControl::dropEvent(QDropEvent *Event)
{
    Guarded("drop", [&] { DragDrop(Event->mimeData(), Event->position()); });
    Event->acceptProposedAction();
}

void TKestGraphicControl::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && FDragDropObject && !FDragDropObjectOwner)
        Guarded("drag cancel", [this] { CancelDragDrop(); });
    else if (Event->type() == QEvent::StyleChange)
        Guarded("style change", [this] { StyleChanged(); });
}

bool TKestGraphicControl::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress: {
        // Tab belongs to the primitives, not to Qt's focus chain.
        auto *Key = static_cast<QKeyEvent *>(Event);
        if ((Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab)
            && !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            uint16_t Code = KestKeys::vkTab;
            Guarded("tab", [&] { DialogKey(Code, ShiftStateOf(Key->modifiers())); });
            Key->accept();
            return true;
        }
        break;
    }
    case QEvent::UngrabMouse:
        if (FDragGrabbed && !FReleasingGrab) {
            FDragGrabbed = false;
            Guarded("drag cancel", [this] { CancelDragDrop(); });
        }
        break;
    default:
        break;
    }
    return QWidget::event(Event);
}

bool TKestGraphicControl::focusNextPrevChild(bool Next)
{
    return false;
}
