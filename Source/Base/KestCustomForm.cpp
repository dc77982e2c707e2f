/*
 * Implements a tool window with an optional native frameless mode, dragging by mouse and painting
 * from an image with alpha. In frameless mode a resize frame object is kept and attached again
 * when the form is shown. StartDrag prefers the system's own window move and otherwise follows the
 * mouse itself while a message loop runs. Where the platform has no translucency, ShapeToImage
 * cuts the window to the image's shape and PaintTranslucentImage draws it opaque; both ask the
 * same question, so they agree.
 */
#include "KestCustomForm.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include "KestAssert.h"
#include "KestFormResizeFrame.h"
#include "KestMessageLoop.h"
#include "KestRounding.h"
#include "KestWindowSystem.h"

#include <memory>

TKestCustomForm::TKestCustomForm(QWidget *Owner, bool Frameless)
    : QWidget(Owner), FNativeFrameless(Frameless)
{
    setWindowFlags(FormFlags());
    UpdateResizeFrame();
}

TKestCustomForm::~TKestCustomForm() = default;

// Brings the frame object in line with FNativeFrameless, and can be called repeatedly: an existing
// frame is kept and only attached again. The thickness is read through the lambda on each call, so
// a later change needs no new frame.
void TKestCustomForm::UpdateResizeFrame()
{
    if (!FNativeFrameless)
        FResizeFrame.reset();
    else if (!FResizeFrame)
        FResizeFrame = std::make_unique<TKestFormResizeFrame>(this, [this] { return FFrameThickness; });
    if (FResizeFrame)
        FResizeFrame->Attach();
}

bool TKestCustomForm::event(QEvent *Event)
{
    // A shown form has its native window (a new one after its flags changed).
    if (Event->type() == QEvent::Show && FResizeFrame)
        FResizeFrame->Attach();
    // A hidden form gets no release: a resize it was following ends here.
    if (Event->type() == QEvent::Hide && FResizeFrame)
        FResizeFrame->EndResize();
    return QWidget::event(Event);
}

Qt::WindowFlags TKestCustomForm::FormFlags() const
{
    Qt::WindowFlags Flags = Qt::Tool;
    if (FNativeFrameless)
        Flags |= Qt::FramelessWindowHint;
    return Flags;
}

void TKestCustomForm::SetNativeFrameless(bool Value)
{
    if (Value == FNativeFrameless)
        return;
    FNativeFrameless = Value;
    // New flags re-create the native window, which hides it.
    const bool WasVisible = isVisible();
    setWindowFlags(FormFlags());
    UpdateResizeFrame();
    if (WasVisible)
        show();
}

float TKestCustomForm::GetScreenScale() const
{
    const qreal Scale = devicePixelRatioF();
    // Never returns zero, because SetScaledPosition divides by it.
    return Scale > 0 ? float(Scale) : 1.0f;
}

// Only the size is scaled, the position is taken as it is. At a scale of 1.5, a 200 x 100 form at
// (100, 50) gives the rectangle (100, 50, 400, 200).
TRect TKestCustomForm::GetScaledBounds() const
{
    const float Scale = GetScreenScale();
    const QPoint Pos = pos();
    return TRect(Pos.x(), Pos.y(), Pos.x() + RoundHalfEven(double(width()) * Scale),
                 Pos.y() + RoundHalfEven(double(height()) * Scale));
}

// The inverse of GetScaledBounds: a width of 300 at a scale of 1.5 becomes 200 again.
void TKestCustomForm::SetScaledPosition(const TRect &Rect)
{
    const float Scale = GetScreenScale();
    move(Rect.Left, Rect.Top);
    resize(RoundHalfEven(double(Rect.Width()) / Scale), RoundHalfEven(double(Rect.Height()) / Scale));
}

namespace {

// Moves a window with the mouse: on each move the window goes to the mouse's global
// position minus the offset the press had inside it.
class TWindowFollower
{
public:
    // With the window at (100, 100) and a press at (130, 110) the offset is (30, 10); a mouse at
    // (200, 150) then puts the window at (170, 140).
    TWindowFollower(QWidget *Window, const QPoint &PressPos)
        : FWindow(Window), FOffset(PressPos - Window->pos()),
          FFilter([this](QObject *, QEvent *Event) {
              if (Event->type() == QEvent::MouseMove && FWindow) {
                  const auto *Move = static_cast<const QMouseEvent *>(Event);
                  if (Move->buttons() != Qt::NoButton)
                      FWindow->move(Move->globalPosition().toPoint() - FOffset);
              }
              // The event is only observed and still reaches its receiver.
              return false;
          })
    {
    }

private:
    // Becomes null if the window is deleted during the drag, which the filter checks before moving
    // it.
    QPointer<QWidget> FWindow;
    QPoint FOffset;
    // Declared last and so destroyed first: the callback cannot run after the members it uses are
    // gone.
    TKestEventFilter FFilter;
};

// False without a native window, for a hidden form or when the platform declines; StartDrag then
// moves the window itself.
bool StartSystemMove(QWidget *Form)
{
    QWindow *Window = Form->windowHandle();
    return Window && Form->isVisible() && Window->startSystemMove();
}

} // namespace

void TKestCustomForm::StartDrag(QWidget *Form, const TPoint &Pos)
{
    KEST_ASSERT(Form);
    // A release already queued ends the drag at once.
    QCoreApplication::processEvents();
    // Lives outside the if so that it keeps following until the loop below returns.
    std::unique_ptr<TWindowFollower> Follower;
    if (!StartSystemMove(Form))
        Follower = std::make_unique<TWindowFollower>(Form, Pos.ToQPoint());
    TKestDragWindowMessageLoop Loop;
    Loop.Run();
}

// ---------------------------------------------------------------------------------
// Translucency

namespace {

// The pixels at least half opaque, in the image's logical pixels.
QRegion AlphaShape(const QImage &Image)
{
    if (Image.isNull() || !Image.hasAlphaChannel())
        return Image.isNull() ? QRegion() : QRegion(QRect(QPoint(0, 0), Image.deviceIndependentSize().toSize()));
    QImage Mask = Image.createAlphaMask(Qt::ThresholdAlphaDither);
    const QSize Logical = Image.deviceIndependentSize().toSize();
    // The mask has the image's physical pixels, while a window mask is in logical ones: a 200
    // pixel image at ratio 2 shrinks to 100.
    if (Mask.size() != Logical)
        Mask = Mask.scaled(Logical);
    return QRegion(QBitmap::fromImage(Mask));
}

// The shape's pixels in their colours at full opacity, the others transparent.
QImage OpaqueImage(const QImage &Image)
{
    // Unpremultiplied, so raising alpha to full keeps the true colour: 0x80FF0000 becomes
    // 0xFFFF0000, while 0x7FFF0000 becomes 0.
    QImage Opaque = Image.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Opaque.height(); ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Opaque.scanLine(Y));
        for (int X = 0; X < Opaque.width(); ++X)
            Line[X] = qAlpha(Line[X]) >= 128 ? Line[X] | 0xFF000000u : 0u;
    }
    return Opaque;
}

} // namespace

bool TKestCustomForm::IsTranslucencyAvailable()
{
    return IsWindowTranslucencyAvailable();
}

// Returns false only when a mask is needed and the image has no pixel to form it; the previous
// mask then stays. With translucency, a leftover mask is removed since alpha alone shapes the
// window.
bool TKestCustomForm::ShapeToImage(const QImage &Image)
{
    if (IsTranslucencyAvailable()) {
        if (!mask().isEmpty())
            clearMask();
        return true;
    }
    const QRegion Shape = AlphaShape(Image);
    if (Shape.isEmpty())
        return false;
    if (Shape != mask())
        setMask(Shape);
    return true;
}

void TKestCustomForm::PaintTranslucentImage(const QImage &Image)
{
    QPainter Canvas(this);
    // Source mode overwrites the old pixels with transparency; blending a transparent colour over
    // them would change nothing.
    Canvas.setCompositionMode(QPainter::CompositionMode_Source);
    Canvas.fillRect(rect(), Qt::transparent);
    if (Image.isNull())
        return;
    Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (IsTranslucencyAvailable())
        Canvas.drawImage(QPointF(0, 0), Image);
    else
        Canvas.drawImage(QPointF(0, 0), OpaqueImage(Image));
}

// ---------------------------------------------------------------------------------

TKestPopup::TKestPopup(QWidget *Parent) : QWidget(Parent, Qt::Popup)
{
}

TKestPopup::~TKestPopup() = default;
