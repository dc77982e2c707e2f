/*
 * Keeps a primitive's drawing in a QImage so that repeated paints become a copy. PaintEvent calls
 * PaintBuffer only while the buffer is marked empty; Update and a changed size set that mark
 * through Reset. BeginPaint and EndPaint must come in pairs, as only EndPaint clears the mark.
 */
#include "KestBufferedPrimitive.h"

#include <QPainter>

#include "KestAssert.h"
#include "KestPainter.h"

// ---------------------------------------------------------------------------------
// TKestGraphicPaintBuffer

TKestGraphicPaintBuffer::TKestGraphicPaintBuffer() : FBuffer(0, 0, QImage::Format_ARGB32_Premultiplied)
{
    Reset();
}

TKestGraphicPaintBuffer::~TKestGraphicPaintBuffer() = default;

void TKestGraphicPaintBuffer::setSize(const TSizeF &Size)
{
    // RectChangedEvent passes whole sizes, so moving a rectangle without resizing it returns here
    // and keeps the picture.
    if (Size.cx == FBuffer.width() && Size.cy == FBuffer.height())
        return;
    FBuffer = QImage(std::max(0, RoundHalfEven(Size.cx)), std::max(0, RoundHalfEven(Size.cy)),
                     QImage::Format_ARGB32_Premultiplied);
    Reset();
}

TKestPainter &TKestGraphicPaintBuffer::BeginPaint()
{
    KEST_ASSERT(!FPainter);
    FBuffer.fill(QColor::fromRgba(0xFFFFFFFF));
    // A 0 x 0 picture cannot be painted on: the content is then drawn into a scratch pixel.
    if (FBuffer.isNull())
        FScratch = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    FCanvas = std::make_unique<QPainter>(FBuffer.isNull() ? &FScratch : &FBuffer);
    FPainter = std::make_unique<TKestPainter>(*FCanvas, 1.0);
    return *FPainter;
}

void TKestGraphicPaintBuffer::EndPaint()
{
    // The order matters: the outer painter refers to the canvas, and the canvas must end before
    // the scratch image it may be painting on is replaced.
    FPainter.reset();
    FCanvas.reset();
    FScratch = QImage();
    FEmpty = false;
}

void TKestGraphicPaintBuffer::Reset()
{
    FBuffer.fill(QColor::fromRgba(0xFF000000));
    FEmpty = true;
}

// ---------------------------------------------------------------------------------
// TKestBufferedGraphicPrimitive

TKestBufferedGraphicPrimitive::TKestBufferedGraphicPrimitive(TKestGraphicControl *Control,
                                                             TKestGraphicPrimitive *ParentPrimitive)
    : TKestGraphicPrimitive(Control, ParentPrimitive), FPaintBuffer(std::make_unique<TKestGraphicPaintBuffer>())
{
}

TKestBufferedGraphicPrimitive::~TKestBufferedGraphicPrimitive() = default;

void TKestBufferedGraphicPrimitive::Update(const TRect &R)
{
    // Discards the whole picture, however small R is, before the base class handles the update.
    FPaintBuffer->Reset();
    TKestGraphicPrimitive::Update(R);
}

void TKestBufferedGraphicPrimitive::RectChangedEvent(const TRect &Rect)
{
    const TRect B = BoundedRect();
    FPaintBuffer->setSize(TSizeF(float(std::max(0, B.Width())), float(std::max(0, B.Height()))));
    TKestGraphicPrimitive::RectChangedEvent(Rect);
}

void TKestBufferedGraphicPrimitive::PaintEvent(TKestPainter &Painter)
{
    if (FPaintBuffer->isEmpty()) {
        TKestPainter &BufferPainter = FPaintBuffer->BeginPaint();
        // Ends the painting on leaving the block, even by an exception, and so before the picture
        // is copied below.
        struct TEnd
        {
            TKestGraphicPaintBuffer &Buffer;
            ~TEnd() { Buffer.EndPaint(); }
        } End{*FPaintBuffer};
        PaintBuffer(BufferPainter);
    }
    Painter.DrawBitmap(BoundedRect(), FPaintBuffer->buffer(), true);
}
