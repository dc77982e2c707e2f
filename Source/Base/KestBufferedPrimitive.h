#pragma once

// A primitive that paints its content once into an off-screen picture and afterwards only
// copies the picture, until an Update or a size change of its client rectangle.

#include <QImage>

#include <memory>

#include "KestGraphicPrimitive.h"

class QPainter;

// The picture and the painter drawing into it (the painter exists only between
// BeginPaint and EndPaint).
class TKestGraphicPaintBuffer
{
public:
    TKestGraphicPaintBuffer();
    ~TKestGraphicPaintBuffer();
    TKestGraphicPaintBuffer(const TKestGraphicPaintBuffer &) = delete;
    TKestGraphicPaintBuffer &operator=(const TKestGraphicPaintBuffer &) = delete;

    // A different size (compared exactly) resizes the picture to the rounded size and resets it.
    void setSize(const TSizeF &Size);
    // Fills the picture with opaque white and returns the painter over it.
    TKestPainter &BeginPaint();
    void EndPaint();
    const QImage &buffer() const { return FBuffer; }
    bool isEmpty() const { return FEmpty; }
    // Clears the picture to opaque black and marks it to be painted again.
    void Reset();

private:
    std::unique_ptr<TKestPainter> FPainter;
    QImage FBuffer;
    bool FEmpty = true;
    std::unique_ptr<QPainter> FCanvas;
    QImage FScratch;
};

class TKestBufferedGraphicPrimitive : public TKestGraphicPrimitive
{
public:
    TKestBufferedGraphicPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive);
    ~TKestBufferedGraphicPrimitive() override;

    using TKestGraphicPrimitive::Update;
    void Update(const TRect &R) override;
    void PaintEvent(TKestPainter &Painter) override;
    void RectChangedEvent(const TRect &Rect) override;

    // Draws the content; the origin is the top-left corner of the client rectangle.
    virtual void PaintBuffer(TKestPainter &Painter) = 0;

    const TKestGraphicPaintBuffer &PaintBufferObject() const { return *FPaintBuffer; }

private:
    std::unique_ptr<TKestGraphicPaintBuffer> FPaintBuffer;
};
