/*
 * Checks that a buffered primitive paints its picture once and reuses it until an update or a new
 * client size, and that the paint buffer underneath keeps or drops its picture correctly. The
 * fixture puts one paint-counting primitive on a blue root; tests render the host, then compare
 * the count and probe pixels. Two tests do without that rendering: one calls PaintEvent on a
 * canvas of its own, the other takes a bare buffer through setSize, BeginPaint and EndPaint.
 */
#include <QPainter>

#include <gtest/gtest.h>

#include "TestColors.h"
#include "KestBufferedPrimitive.h"
#include "KestPainter.h"
#include "RecordingPrimitive.h"
#include "TestSupport.h"

namespace {


// Paints its left half red; counts the paints of its picture.
class TCountingBufferedPrimitive : public TKestBufferedGraphicPrimitive
{
public:
    using TKestBufferedGraphicPrimitive::TKestBufferedGraphicPrimitive;
    int Paints = 0;

    void PaintBuffer(TKestPainter &Painter) override
    {
        ++Paints;
        // The picture has its own origin, so only the rectangle's size counts: 40 x 20 gives a red
        // part 20 wide, which lands on host columns 10 to 29.
        const TRect B = BoundedRect();
        Painter.FillRect(TRect(0, 0, B.Width() / 2, B.Height()), Red);
    }
};

struct TBufferedFixture
{
    TRecordingHost Host{100, 60};
    TCountingBufferedPrimitive *P;

    TBufferedFixture()
    {
        Host.Root->FillColor = Blue;
        P = new TCountingBufferedPrimitive(Host.Control.get(), Host.Root);
        P->SetRect(TRect(10, 10, 50, 30));
    }
    QImage Render() { return Host.Control->RenderToImage(1.0f); }
};

} // namespace

TEST(BufferedPrimitiveTest, PaintsThePictureOnceUntilInvalidated)
{
    TBufferedFixture F;
    const QImage First = F.Render();
    F.Render();
    EXPECT_EQ(F.P->Paints, 1);
    // The picture fills the client rectangle: painted half red, the rest white.
    EXPECT_EQ(First.pixel(10, 10), Red);
    EXPECT_EQ(First.pixel(29, 29), Red);
    EXPECT_EQ(First.pixel(30, 10), 0xFFFFFFFFu);
    EXPECT_EQ(First.pixel(49, 29), 0xFFFFFFFFu);
    EXPECT_EQ(First.pixel(50, 10), Blue);
    KEST_SAVE_IMAGE_ON_FAILURE(First, "BufferedPicture");

    F.P->Update(TRect(0, 0, 1, 1)); // however small
    F.Render();
    EXPECT_EQ(F.P->Paints, 2);
}

TEST(BufferedPrimitiveTest, MovingKeepsThePictureAndResizingRepaintsIt)
{
    TBufferedFixture F;
    F.Render();
    // A move leaves the client size alone, so the count stays at 1 while the picture appears at
    // column 40 and the root's blue returns at column 10.
    F.P->SetLeft(40);
    const QImage Moved = F.Render();
    EXPECT_EQ(F.P->Paints, 1);
    EXPECT_EQ(Moved.pixel(40, 10), Red);
    EXPECT_EQ(Moved.pixel(10, 10), Blue);

    F.P->SetWidth(30);
    F.Render();
    EXPECT_EQ(F.P->Paints, 2);
    EXPECT_EQ(F.P->PaintBufferObject().buffer().size(), QSize(30, 20));

    // Borders shrink the client rectangle the picture covers.
    F.P->SetBorder(2);
    F.P->SetWidth(34);
    // The border takes 2 from each side: 34 - 4 = 30 and 20 - 4 = 16. Nothing is rendered after
    // the setters, so the buffer must have its new size before a paint.
    EXPECT_EQ(F.P->PaintBufferObject().buffer().size(), QSize(30, 16));
}

TEST(BufferedPrimitiveTest, ZeroSizedClientStillPaintsOncePerInvalidation)
{
    TBufferedFixture F;
    // With an empty client the buffer is 0 x 0, so its size cannot tell whether it was painted;
    // the second PaintEvent must still not paint again.
    F.P->SetRect(TRect(10, 10, 10, 10));
    QImage Image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter Canvas(&Image);
    TKestPainter Painter(Canvas, 1.0);
    F.P->PaintEvent(Painter);
    F.P->PaintEvent(Painter);
    EXPECT_EQ(F.P->PaintBufferObject().buffer().size(), QSize(0, 0));
    EXPECT_EQ(F.P->Paints, 1);
    F.P->Update();
    F.P->PaintEvent(Painter);
    EXPECT_EQ(F.P->Paints, 2);
}

TEST(BufferedPrimitiveTest, PaintBufferResetsToBlackAndPaintsOnWhite)
{
    TKestGraphicPaintBuffer Buffer;
    EXPECT_TRUE(Buffer.isEmpty());
    Buffer.setSize(TSizeF(4.5f, 3.0f)); // rounded half to even
    EXPECT_EQ(Buffer.buffer().size(), QSize(4, 3));
    EXPECT_EQ(Buffer.buffer().pixel(0, 0), 0xFF000000u);
    Buffer.BeginPaint().FillRect(TRect(0, 0, 1, 1), Red);
    Buffer.EndPaint();
    EXPECT_FALSE(Buffer.isEmpty());
    EXPECT_EQ(Buffer.buffer().pixel(0, 0), Red);
    EXPECT_EQ(Buffer.buffer().pixel(3, 2), 0xFFFFFFFFu);
    Buffer.setSize(TSizeF(4.5f, 3.0f)); // compared exactly with the picture's 4 x 3: differs
    EXPECT_TRUE(Buffer.isEmpty());
    Buffer.BeginPaint();
    Buffer.EndPaint();
    Buffer.setSize(TSizeF(4.0f, 3.0f));
    EXPECT_FALSE(Buffer.isEmpty());
}
