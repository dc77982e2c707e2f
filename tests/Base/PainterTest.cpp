/*
 * Draws through TKestPainter into small transparent images and compares the resulting pixels,
 * state and conversions with exact expectations. TDrawing ties image, canvas and painter together:
 * tests draw through its painter, then call Finish, which closes both before the pixels are read.
 * The parameterized tests repeat the same drawing at several scales and expect identical device
 * pixels, since coordinates are device pixels and the scale must not show. Text depends on the
 * installed fonts, so its tests compare renderings with each other or check bounds instead of
 * fixed pixels.
 */
#include "KestPainter.h"

#include "KestAssert.h"
#include "KestGeometry.h"

#include "TestSupport.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// An image of W x H device pixels at scale S, transparent, drawn on through a painter.
class TDrawing
{
public:
    // W and H count device pixels whatever the scale. The pixel ratio is set before the canvas
    // begins on the image, and the canvas is active before the painter is built on it.
    TDrawing(int W, int H, qreal Scale, double AbsoluteOpacity = 1.0)
        : FImage(W, H, QImage::Format_ARGB32_Premultiplied)
    {
        FImage.setDevicePixelRatio(Scale);
        FImage.fill(Qt::transparent);
        FCanvas.begin(&FImage);
        FPainter.emplace(FCanvas, AbsoluteOpacity);
    }

    TKestPainter &Painter() { return *FPainter; }
    QPainter &Canvas() { return FCanvas; }

    // Ends the drawing in dependency order: the painter goes first because it works on the canvas,
    // then the canvas lets go of the image. Painter() must not be called afterwards, and the
    // returned reference lives only as long as this object.
    const QImage &Finish()
    {
        FPainter.reset();
        FCanvas.end();
        return FImage;
    }

private:
    QImage FImage;
    QPainter FCanvas;
    // Optional so that Finish can destroy it early. Declared last, it is also destroyed before the
    // canvas and the image when Finish was not called.
    std::optional<TKestPainter> FPainter;
};

// Returns the image by value because D, which owns it, ends with this function.
QImage Draw(int W, int H, qreal Scale, const std::function<void(TKestPainter &)> &Paint)
{
    TDrawing D(W, H, Scale);
    Paint(D.Painter());
    return D.Finish();
}

// The pixels drawn (alpha > 0) must be exactly the fully opaque Expected ones.
void ExpectCoverage(const QImage &Image, const std::function<bool(int, int)> &Expected, const QString &Name)
{
    int Wrong = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const int A = qAlpha(Image.pixel(X, Y));
            // Partly transparent pixels fail on both sides, so an antialiased edge is caught as
            // well as a misplaced one.
            const bool Ok = Expected(X, Y) ? A == 255 : A == 0;
            // Only the first five wrong pixels are reported, while Wrong goes on counting them
            // all.
            if (!Ok && Wrong++ < 5)
                ADD_FAILURE() << "pixel (" << X << ", " << Y << ") alpha " << A;
        }
    EXPECT_EQ(Wrong, 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, Name);
}

QString ScaleName(const char *What, qreal Scale)
{
    // Keeps the images of different scales apart, for example "fill1.5" and "fill2".
    return QString::fromLatin1(What) + QString::number(Scale);
}

class PainterScaleTest : public ::testing::TestWithParam<qreal>
{
};

TEST_P(PainterScaleTest, FillRectCoversExactlyItsDevicePixels)
{
    const qreal S = GetParam();
    // The right and bottom edges are exclusive: 1 to 4 covers the columns and rows 1, 2 and 3.
    const QImage Image = Draw(8, 8, S, [](TKestPainter &P) { P.FillRect(TRect(1, 1, 4, 4), 0xFF0000FF); });
    ExpectCoverage(Image, [](int X, int Y) { return X >= 1 && X <= 3 && Y >= 1 && Y <= 3; }, ScaleName("fill", S));
    EXPECT_EQ(Image.pixel(2, 2), 0xFF0000FFu);
}

TEST_P(PainterScaleTest, DrawRectStrokesInsideTheRectangle)
{
    const qreal S = GetParam();
    for (int T : {1, 2}) {
        const QImage Image = Draw(12, 12, S, [T](TKestPainter &P) {
            P.SetPenThickness(T);
            P.DrawRect(TRect(0, 0, 10, 10), 0xFF00FF00);
        });
        ExpectCoverage(
            Image,
            [T](int X, int Y) {
                const bool Inside = X < 10 && Y < 10;
                // With T = 2 the interior is 2 to 7 in both directions, so the stroke fills 0, 1,
                // 8 and 9 and does not reach outside the 10 x 10 rectangle.
                const bool Interior = X >= T && X < 10 - T && Y >= T && Y < 10 - T;
                return Inside && !Interior;
            },
            ScaleName(T == 1 ? "rect1_" : "rect2_", S));
    }
}

TEST_P(PainterScaleTest, LinesCoverRowsFromTheirCoordinateDown)
{
    const qreal S = GetParam();
    // The stroke is moved by half its thickness in both directions. With thickness 2 the line from
    // (0, 5) to (10, 5) runs from x = 1 to 11 around y = 6, which covers the columns 1 to 10 and
    // the rows 5 and 6.
    const QImage H = Draw(12, 12, S, [](TKestPainter &P) {
        P.SetPenThickness(2);
        P.SetPenColor(0xFF000000);
        P.DrawLine(TPoint(0, 5), TPoint(10, 5));
    });
    ExpectCoverage(H, [](int X, int Y) { return (Y == 5 || Y == 6) && X >= 1 && X <= 10; }, ScaleName("hline", S));

    // A bottom border: a one-pixel line along the last row of a 100 x 20 box.
    const QImage B = Draw(100, 20, S, [](TKestPainter &P) {
        // No pen colour is set here, so the test also needs the default pen to be opaque.
        P.SetPenThickness(1);
        P.DrawLine(TKestLine(0, 19, 100, 19));
    });
    ExpectCoverage(B, [](int, int Y) { return Y == 19; }, ScaleName("bottom", S));

    // The same shift on the other axis: the line is centred on x = 1, covering the columns 0 and
    // 1, and runs from y = 1 to 11, covering the rows 1 to 10.
    const QImage V = Draw(6, 12, S, [](TKestPainter &P) {
        P.SetPenThickness(2);
        P.DrawLine(TPoint(0, 0), TPoint(0, 10));
    });
    ExpectCoverage(V, [](int X, int Y) { return X <= 1 && Y >= 1 && Y <= 10; }, ScaleName("vline", S));
}

TEST_P(PainterScaleTest, TranslateAndClipWorkInDevicePixels)
{
    const qreal S = GetParam();
    const QImage Image = Draw(12, 12, S, [](TKestPainter &P) {
        P.Translate(3, 0);
        // Translations add up, so a zero one must leave the shift of 3 as it is.
        P.Translate(0, 0);
        P.IntersectClipRect(TRect(0, 0, 5, 8));
        P.FillRect(TRect(0, 1, 4, 3), 0xFFFF0000); // device columns 3..6, clipped to 3..7
        P.FillRect(TRect(5, 5, 8, 8), 0xFFFF0000); // outside the clip
    });
    ExpectCoverage(Image, [](int X, int Y) { return X >= 3 && X <= 6 && Y >= 1 && Y <= 2; }, ScaleName("shift", S));
}

// Fractional scales must not bleed into neighbouring pixels nor change a rectangle's size.
TEST_P(PainterScaleTest, BitmapsLandOnWholePixels)
{
    const qreal S = GetParam();
    // Four different colours show which source pixel landed where, so a swapped axis or a blended
    // enlargement is noticed.
    QImage Bitmap(2, 2, QImage::Format_ARGB32);
    Bitmap.setPixel(0, 0, 0xFFFF0000);
    Bitmap.setPixel(1, 0, 0xFF00FF00);
    Bitmap.setPixel(0, 1, 0xFF0000FF);
    Bitmap.setPixel(1, 1, 0xFFFFFFFF);
    const QImage Image = Draw(12, 12, S, [&](TKestPainter &P) {
        // The 2 x 2 bitmap is enlarged to 4 x 4, so each source pixel becomes a 2 x 2 block: red
        // fills the columns and rows 1 and 2, green starts at column 3, blue at row 3.
        P.DrawBitmap(TRect(1, 1, 5, 5), Bitmap, true);
        P.DrawBitmap(TPoint(7, 7), Bitmap, RectFromBounds(1, 1, 1, 1), true);
    });
    ExpectCoverage(
        Image, [](int X, int Y) { return (X >= 1 && X <= 4 && Y >= 1 && Y <= 4) || (X == 7 && Y == 7); },
        ScaleName("bitmap", S));
    EXPECT_EQ(Image.pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(Image.pixel(3, 2), 0xFF00FF00u);
    EXPECT_EQ(Image.pixel(2, 4), 0xFF0000FFu);
    // The source rectangle starts at (1, 1) and is one pixel large, so only the white pixel is
    // copied.
    EXPECT_EQ(Image.pixel(7, 7), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Scales, PainterScaleTest, ::testing::Values(1.0, 1.5, 2.0));

TEST(PainterTest, OpacityMultipliesTheHostsAndIsNotSaved)
{
    // The host's opacity is 0.5 and the painter's own is multiplied by it: 0.5 * 0.5 = 0.25, an
    // alpha of about 64 out of 255.
    TDrawing D(4, 1, 1.0, 0.5);
    TKestPainter &P = D.Painter();
    P.SetOpacity(0.5);
    EXPECT_FLOAT_EQ(P.GetOpacity(), 0.25f);
    P.FillRect(TRect(0, 0, 1, 1), 0xFFFFFFFF);

    // Restore must not bring back the opacity of 0.5 that was in force at Save. The value 1.0 set
    // in between stays, which gives 0.5 * 1.0 and an alpha of about 128.
    P.Save();
    P.SetOpacity(1.0);
    P.Restore();
    P.FillRect(TRect(1, 0, 2, 1), 0xFFFFFFFF); // still at full own opacity

    P.Save();
    // The same with a lower value: 0.5 * 0.2 = 0.1, an alpha of about 26. The tolerance of 1 in
    // the checks allows for rounding.
    P.SetOpacity(0.2f);
    P.Restore();
    P.FillRect(TRect(2, 0, 3, 1), 0xFFFFFFFF);
    const QImage &Image = D.Finish();
    EXPECT_NEAR(qAlpha(Image.pixel(0, 0)), 64, 1);
    EXPECT_NEAR(qAlpha(Image.pixel(1, 0)), 128, 1);
    EXPECT_NEAR(qAlpha(Image.pixel(2, 0)), 26, 1);
}

TEST(PainterTest, PenFillAndFontArePartOfTheSavedState)
{
    TDrawing D(4, 4, 1.0);
    TKestPainter &P = D.Painter();
    const QFont Before = P.GetFont();
    P.SetPenThickness(1);
    P.Save();
    P.SetPenThickness(3);
    QFont Big = Before;
    Big.setPointSize(30);
    P.SetFont(Big);
    P.SetTextColor(0xFFFF0000);
    P.Restore();
    EXPECT_FLOAT_EQ(P.GetPenThickness(), 1.0f);
    EXPECT_EQ(P.GetFont(), Before);
    P.SetPenColor(0xFF00FF00);
    P.DrawLine(TPoint(0, 0), TPoint(4, 0));
    EXPECT_EQ(D.Finish().pixel(1, 0), 0xFF00FF00u);
}

TEST(PainterTest, UnbalancedStateIsAProgrammingError)
{
    TDrawing D(4, 4, 2.0);
    // Nothing was saved, so there is no state to return to. The painter must remain usable after
    // the exception, as the fill at the end shows.
    EXPECT_THROW(D.Painter().Restore(), EAssertionFailure);

    // Destroying with saved states must not throw; the canvas comes back as it was.
    {
        // A second painter on the same canvas leaves two saves open at its end. If its shift by
        // (5, 5) survived, the fill below would land outside the 4 x 4 image and pixel (0, 0)
        // would stay transparent.
        TKestPainter Inner(D.Canvas(), 1.0);
        Inner.Save();
        Inner.Translate(5, 5);
        Inner.Save();
    }
    D.Painter().FillRect(TRect(0, 0, 1, 1), 0xFF000000);
    EXPECT_EQ(qAlpha(D.Finish().pixel(0, 0)), 255);
}

TEST(PainterTest, AnInactiveCanvasMeasuresButDrawsNothing)
{
    QImage Null;
    // A painter cannot begin on a null image, so the canvas stays inactive. The calls below must
    // cope with that, and text can still be measured at scale 1.
    QPainter Canvas(&Null);
    ASSERT_FALSE(Canvas.isActive());
    TKestPainter P(Canvas, 1.0);
    EXPECT_FLOAT_EQ(P.GetScaleFactor(), 1.0f);
    P.Save();
    P.FillRect(TRect(0, 0, 10, 10), 0xFF000000);
    P.DrawText(TRect(0, 0, 50, 20), "Text", false, {}, taLeftJustify, taAlignTop, TTextTrimming::None);
    P.Restore();
    EXPECT_GT(P.BoundedText("Text", false, nullptr).cx, 1);
    EXPECT_EQ(&P.PlatformCanvas(), &Canvas);
}

TEST(PainterTest, ClearReplacesPixelsRegardlessOfOpacity)
{
    TDrawing D(6, 6, 1.5);
    TKestPainter &P = D.Painter();
    P.SetOpacity(0.5);
    P.Translate(2, 2);
    // Clear reaches pixel (0, 0) although the origin is shifted to (2, 2), and it writes the full
    // colour in spite of the opacity.
    P.Clear(0xFF102030);
    // ClearRect does follow the shift and covers the pixels 2 and 3 on both axes. Blending a
    // transparent colour would change nothing, so a result of 0 proves that pixels are replaced.
    P.ClearRect(TRect(0, 0, 2, 2), 0x00000000);
    const QImage &Image = D.Finish();
    EXPECT_EQ(Image.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(Image.pixel(5, 5), 0xFF102030u);
    EXPECT_EQ(Image.pixel(2, 2), 0u);
    EXPECT_EQ(Image.pixel(3, 3), 0u);
    EXPECT_EQ(Image.pixel(4, 4), 0xFF102030u);
}

TEST(PainterTest, DashedLinesAlternateWholePixels)
{
    const QImage Image = Draw(12, 3, 2.0, [](TKestPainter &P) {
        P.SetPenDash(TStrokeDash::Dot);
        P.SetPenThickness(1);
        P.DrawLine(TPoint(0, 1), TPoint(10, 1));
    });
    // The stroke runs from 0.5 to 10.5: dots cover the pixels 0, 2, 4, 6, 8.
    ExpectCoverage(Image, [](int X, int Y) { return Y == 1 && X < 10 && X % 2 == 0; }, "dotted");
}

TEST(PainterTest, TextKeepsItsLogicalSizeAndStaysInItsRectangle)
{
    const auto Render = [](qreal S) {
        return Draw(200, 60, S, [](TKestPainter &P) {
            P.SetTextColor(0xFF000000);
            P.DrawText(TRect(10, 10, 190, 50), QStringLiteral("Hg text"), false, {}, taLeftJustify, taAlignTop,
                       TTextTrimming::None);
        });
    };
    const auto DrawnBox = [](const QImage &Image) {
        // United with a one-pixel rectangle for each drawn pixel, the box grows to the bounds of
        // the text; it stays empty if nothing was drawn.
        QRect Box;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X)
                if (qAlpha(Image.pixel(X, Y)) > 0)
                    Box |= QRect(X, Y, 1, 1);
        return Box;
    };
    const QImage Image1 = Render(1.0), Image2 = Render(2.0);
    const QRect At1 = DrawnBox(Image1), At2 = DrawnBox(Image2);
    ASSERT_FALSE(At1.isEmpty());
    EXPECT_TRUE(QRect(10, 10, 180, 40).contains(At1));
    EXPECT_TRUE(QRect(10, 10, 180, 40).contains(At2));
    // The rectangle stays the same in device pixels while the text doubles with the scale. A few
    // pixels of tolerance cover glyph edges that round differently at the two sizes.
    EXPECT_NEAR(At2.height(), 2 * At1.height(), 3);
    EXPECT_NEAR(At2.width(), 2 * At1.width(), 4);
    KEST_SAVE_IMAGE_ON_FAILURE(Image2, "text_scale2");
}

TEST(PainterTest, TextIsClippedAndTrimmed)
{
    const QString Long = QStringLiteral("A rather long caption that cannot fit");
    const auto Render = [&](TTextTrimming Trimming) {
        return Draw(80, 20, 1.0, [&](TKestPainter &P) {
            P.SetTextColor(0xFF000000);
            P.DrawText(TRect(0, 0, 60, 20), Long, false, {}, taLeftJustify, taVerticalCenter, Trimming);
        });
    };
    const QImage Clipped = Render(TTextTrimming::None);
    const QImage Trimmed = Render(TTextTrimming::Character);
    // The box ends at column 60 of an image 80 wide, so the last 20 columns show text that escapes
    // the clip, trimmed or not.
    for (const QImage *Image : {&Clipped, &Trimmed})
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 60; X < 80; ++X)
                ASSERT_EQ(qAlpha(Image->pixel(X, Y)), 0) << X << "," << Y;
    EXPECT_NE(Clipped, Trimmed);
}

TEST(PainterTest, WrappedTextTrimsItsLastVisibleLine)
{
    const auto Render = [](const QString &Text, TTextTrimming Trimming) {
        return Draw(80, 40, 1.0, [&](TKestPainter &P) {
            P.SetTextColor(0xFF000000);
            // Two line heights and a little slack: the second line fits whole and a third does
            // not, which makes the second line the one to trim.
            const int TwoLines = 2 * QFontMetricsF(P.GetFont()).height() + 2;
            P.DrawText(TRect(0, 0, 80, TwoLines), Text, true, {}, taLeftJustify, taAlignTop, Trimming);
        });
    };
    const QString Long = QStringLiteral("many words in a text that needs four or five lines here");
    EXPECT_NE(Render(Long, TTextTrimming::None), Render(Long, TTextTrimming::Word));
    EXPECT_NE(Render(Long, TTextTrimming::Character), Render(Long, TTextTrimming::Word));
    const QString Short = QStringLiteral("two short lines");
    // A text that fits needs no trimming, so the mode must make no difference.
    EXPECT_EQ(Render(Short, TTextTrimming::None), Render(Short, TTextTrimming::Character));
}

// Qt aligns only the wrapped lines that it laid out until the box was full, which cut the
// first line of a centred text by up to half a line; a text taller than its box starts at
// the top whatever its alignment, and a text that fits keeps its alignment.
TEST(PainterTest, AWrappedTextTallerThanItsBoxStartsAtTheTop)
{
    const auto Render = [](const QString &Text, int Height, TVerticalAlignment Alignment) {
        return Draw(80, 120, 1.0, [&](TKestPainter &P) {
            P.SetTextColor(0xFF000000);
            P.DrawText(TRect(0, 10, 80, 10 + Height), Text, true, {}, taLeftJustify, Alignment, TTextTrimming::None);
        });
    };
    const QString Long = QStringLiteral("many words in a text that needs five or six lines in a box this narrow");
    const int Line = int(QFontMetricsF(QFont()).height());
    for (const TVerticalAlignment Alignment : {taVerticalCenter, taAlignBottom})
        for (int Height = Line + 1; Height < 4 * Line; Height += 3) {
            const QImage Drawn = Render(Long, Height, Alignment);
            ASSERT_EQ(Drawn, Render(Long, Height, taAlignTop)) << int(Alignment) << " " << Height;
        }
    const QString Short = QStringLiteral("two lines of text");
    // In a box 100 high the short text leaves free space, so the three alignments must give
    // different pictures.
    EXPECT_NE(Render(Short, 100, taVerticalCenter), Render(Short, 100, taAlignTop));
    EXPECT_NE(Render(Short, 100, taAlignBottom), Render(Short, 100, taVerticalCenter));
}

TEST(PainterTest, ConversionsUseTheCanvasScale)
{
    TDrawing D(4, 4, 1.5);
    TKestPainter &P = D.Painter();
    EXPECT_FLOAT_EQ(P.GetScaleFactor(), 1.5f);
    // Divided by the scale of 1.5: 3, 6, 9 and 12 become 2, 4, 6 and 8.
    EXPECT_EQ(P.FromPixelRect(TRect(3, 6, 9, 12)), TRectF(2, 4, 6, 8));
    // 1 * 1.5 = 1.5 rounds to 2 and 3 * 1.5 = 4.5 rounds to 4, both to the even neighbour.
    EXPECT_EQ(P.ToPixelRect(TRectF(1, 1, 3, 3)), TRect(2, 2, 4, 4));
    EXPECT_EQ(P.ToPixelPoint(TPointF(1, 3)), TPoint(2, 4)); // 1.5 and 4.5 round to even
    EXPECT_FLOAT_EQ(P.FromPixelPoint(TPoint(3, 0)).X, 2);
    EXPECT_EQ(&P.PlatformCanvas(), &D.Canvas());
}

TEST(PainterPathTest, RectanglesAndTheirSquareCornerForm)
{
    TDrawing D(16, 16, 1.0);
    TKestPainter &P = D.Painter();
    P.SetPenThickness(2);
    TKestPainterPath A(P), B(P);
    A.AddRect(TRect(2, 2, 10, 10));
    B.AddRoundedRect(TRect(2, 2, 10, 10), 0, -1);
    EXPECT_EQ(A.Data(), B.Data());
    // One move and four lines, the last of which returns to the start.
    EXPECT_EQ(A.Data().elementCount(), 5);
    EXPECT_EQ(A.Data().elementAt(0), QPointF(3, 3)); // moved by half the thickness
    EXPECT_EQ(A.Data().boundingRect(), QRectF(3, 3, 8, 8));
    // A radius above 0 together with 0 as the last argument is refused.
    EXPECT_THROW(B.AddRoundedRect(TRect(0, 0, 4, 4), 2, 0), EAssertionFailure);

    P.SetFillColor(0xFF0000FF);
    P.FillPath(A);
    // Emptying the path does not touch what was already filled with it.
    A.Clear();
    EXPECT_TRUE(A.Data().isEmpty());
    const QImage &Image = D.Finish();
    EXPECT_EQ(Image.pixel(6, 6), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(Image.pixel(1, 1)), 0);
}

TEST(PainterPathTest, ArcsRunClockwiseOnScreen)
{
    TDrawing D(4, 4, 1.0);
    TKestPainterPath Path(D.Painter());
    Path.MoveTo(20, 10);
    // The arc lies around (10, 10) with radius 10. Since y grows downwards, a positive sweep of 90
    // ends at (10, 20); QPainterPath's own arcs count positive angles the other way.
    Path.ArcTo(10, 10, 10, 10, 0, 90); // from 3 o'clock down to 6 o'clock
    const QPointF End = Path.Data().currentPosition();
    EXPECT_NEAR(End.x(), 10, 1e-6);
    EXPECT_NEAR(End.y(), 20, 1e-6);
}

} // namespace
