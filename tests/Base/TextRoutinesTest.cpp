/*
 * Tests the free functions that measure, wrap, align and draw text, icons and bitmaps. Drawing is
 * checked by pixels: Render paints into a transparent image through a TKestPainter at scale 1, and
 * PixelsOf reduces the result to a bounding box that can be compared with an expected rectangle.
 * Measuring is checked against QFontMetricsF or against a second route through the same functions,
 * because text sizes depend on the font in use. Rounding, alignment and conversion rules are
 * pinned by small tables of inputs and results.
 */
#include "GeometryPrinters.h"
#include "KestTextRoutines.h"
#include "KestTextWrap.h"

#include "KestAssert.h"
#include "KestGeometry.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace {

// The image starts fully transparent, so a pixel with any alpha was drawn by Paint. Text is opaque
// black unless Paint changes it, which lets tests find text by its colour.
QImage Render(int W, int H, const std::function<void(TKestPainter &)> &Paint)
{
    QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Canvas(&Image);
    {
        TKestPainter Painter(Canvas, 1.0);
        Painter.SetTextColor(0xFF000000);
        Paint(Painter);
    }
    // The inner scope has destroyed the TKestPainter before the QPainter under it is closed, and
    // the image is handed out only when nothing paints on it any more.
    Canvas.end();
    return Image;
}

// Bounding box of the pixels of one colour (or of any drawn pixel when Color is 0).
TRect PixelsOf(const QImage &Image, QRgb Color = 0)
{
    // Starts null, and uniting a null rectangle with another gives the other, so without a match
    // the box stays empty. As a TRect its right and bottom edges are exclusive: columns 10 to 29
    // become 10 and 30.
    QRect Box;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb P = Image.pixel(X, Y);
            if (Color ? P == Color : qAlpha(P) > 0)
                Box |= QRect(X, Y, 1, 1);
        }
    return TRect::FromQRect(Box);
}

TEST(TextRoutinesTest, ScaleValueRoundsHalvesToEven)
{
    struct TCase
    {
        int Value;
        float Scale;
        int Expected;
    };
    // Exact halves go to the even neighbour: 3 x 1.5 = 4.5 gives 4, but 5 x 1.5 = 7.5 gives 8. The
    // same holds below zero, where -1.5 becomes -2.
    const TCase Cases[] = {{3, 1.5f, 4}, {5, 1.5f, 8}, {1, 0.5f, 0}, {3, 0.5f, 2}, {-1, 0.5f, 0}, {-3, 0.5f, -2},
                           {7, 2, 14}};
    for (const TCase &C : Cases)
        EXPECT_EQ(ScaleValue(C.Value, C.Scale), C.Expected) << C.Value << " x " << C.Scale;
}

TEST(TextRoutinesTest, AlignmentConversion)
{
    EXPECT_EQ(AlignmentToTextAlign(taLeftJustify), TTextAlign::Leading);
    EXPECT_EQ(AlignmentToTextAlign(taCenter), TTextAlign::Center);
    EXPECT_EQ(AlignmentToTextAlign(taRightJustify), TTextAlign::Trailing);
    EXPECT_EQ(VertAlignmentToTextAlign(taAlignTop), TTextAlign::Leading);
    EXPECT_EQ(VertAlignmentToTextAlign(taVerticalCenter), TTextAlign::Center);
    EXPECT_EQ(VertAlignmentToTextAlign(taAlignBottom), TTextAlign::Trailing);
}

TEST(TextRoutinesTest, AlignSizeInRectTruncatesCentring)
{
    struct TCase
    {
        TAlignment H;
        TVerticalAlignment V;
        TSize Size;
        TRect R, Expected;
    };
    // Truncation goes toward zero, so an oversized item at (2 - 5) / 2 = -1.5 starts at -1, where
    // flooring would give -2. The size is not cut to the rectangle: 30 wide, right-justified in
    // 20, starts at -10.
    const TCase Cases[] = {
        {taCenter, taVerticalCenter, {3, 3}, {0, 0, 4, 4}, {0, 0, 3, 3}},     // Trunc(0.5) = 0
        {taCenter, taVerticalCenter, {5, 5}, {0, 0, 2, 2}, {-1, -1, 4, 4}},   // Trunc(-1.5) = -1
        {taRightJustify, taAlignBottom, {2, 2}, {10, 10, 20, 20}, {18, 18, 20, 20}},
        {taLeftJustify, taAlignTop, {4, 6}, {10, 10, 20, 20}, {10, 10, 14, 16}},
        {taCenter, taAlignTop, {16, 16}, {0, 0, 100, 20}, {42, 0, 58, 16}},
        {taRightJustify, taVerticalCenter, {30, 8}, {0, 0, 20, 20}, {-10, 6, 20, 14}},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(AlignSizeInRect(C.H, C.V, C.Size, C.R), C.Expected) << C.H << "/" << C.V;
}

TEST(TextRoutinesTest, NoCanvasMeasuresNothing)
{
    const QFont Font = QApplication::font();
    // A null canvas is an accepted argument that yields a zero size or height, with or without a
    // font.
    EXPECT_EQ(LayoutTextRect(nullptr, RectFromBounds(0, 0, 100, 100), "Text", false, &Font), TSize());
    EXPECT_EQ(MeasureBoundedText(nullptr, "Text", false, nullptr), TSize());
    EXPECT_EQ(MeasureBoundedText(nullptr, "Text", true, &Font), TSize());
    EXPECT_EQ(FontLineHeight(nullptr, &Font), 0);
}

TEST(TextRoutinesTest, LineHeightIsTheScaledMeasureOfAgPlusOne)
{
    const QFont Font = QApplication::font();
    const double Height = QFontMetricsF(Font).height();
    for (float Scale : {1.0f, 1.5f, 2.0f}) {
        const TKestCanvasInfo Canvas{Font, Scale};
        // The 1 is added after scaling and rounding: a height of 15.5 at scale 2 gives 31 + 1 =
        // 32, not twice the 17 of scale 1. A null font means the canvas's own.
        EXPECT_EQ(FontLineHeight(&Canvas, nullptr), RoundHalfEven(Height * Scale) + 1) << Scale;
    }
    QFont Big = Font;
    Big.setPointSize(Font.pointSize() * 3);
    const TKestCanvasInfo Canvas{Font, 1.0f};
    // Shows that a given font replaces the canvas font. Three times the point size is compared
    // with a factor of only 2, which leaves room for rounding.
    EXPECT_GT(FontLineHeight(&Canvas, &Big), 2 * FontLineHeight(&Canvas, nullptr));
}

TEST(TextRoutinesTest, BoundedWrapWidthMakesABlockAboutAsWideAsHigh)
{
    struct TCase
    {
        TSize Measured;
        int Expected;
    };
    // The expected widths equal the rounded square root of (cx + cy) * cy: 400 x 20 gives the root
    // of 8400, about 91.65, hence 92, and 60 x 15 the root of 1125, about 33.5, hence 34. A width
    // of 0 still yields the line height, 20.
    const TCase Cases[] = {{{400, 20}, 92}, {{0, 20}, 20}, {{100, 1}, 10}, {{60, 15}, 34}};
    for (const TCase &C : Cases)
        EXPECT_EQ(BoundedWrapWidth(C.Measured), C.Expected) << C.Measured.cx << "x" << C.Measured.cy;
}

TEST(TextRoutinesTest, MeasureBoundedTextWrapsIntoTheDerivedWidth)
{
    const QString Long = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen");
    const TKestCanvasInfo Canvas{QApplication::font(), 1.0f};
    const TSize Line = MeasureBoundedText(&Canvas, Long, false, nullptr);
    const int LineHeight = FontLineHeight(&Canvas, nullptr);
    EXPECT_EQ(Line.cy, LineHeight);
    // Measuring without wrapping must equal a layout in a box too large to limit the text.
    EXPECT_EQ(Line, LayoutTextRect(&Canvas, RectFromBounds(0, 0, 10000, 10000), Long, false, nullptr));

    const TSize Block = MeasureBoundedText(&Canvas, Long, true, nullptr);
    // The wrap width is derived from the one-line size measured above; the 1 is slack for
    // rounding.
    EXPECT_LE(Block.cx, BoundedWrapWidth(Line) + 1);
    EXPECT_GT(Block.cy, 2 * LineHeight);
    EXPECT_LT(Block.cx, Line.cx / 2);

    const TKestCanvasInfo Double{QApplication::font(), 2.0f};
    const TSize Line2 = MeasureBoundedText(&Double, Long, false, nullptr);
    // Rounding is applied at each scale separately, so doubling the scale doubles the size only to
    // within a few pixels.
    EXPECT_NEAR(Line2.cx, 2 * Line.cx, 3);
    EXPECT_NEAR(Line2.cy, 2 * Line.cy, 3);
}

TEST(TextRoutinesTest, LogicalMeasurements)
{
    const QFont Font = QApplication::font();
    const QFontMetricsF Metrics(Font);
    EXPECT_EQ(TextWidth("", Font), 0);
    EXPECT_EQ(TextSize("", Font), TRect());
    // Empty text yields -1 and not 0, so a caller that adds heights up has to treat it separately.
    EXPECT_EQ(WrappedTextHeight("", 100, Font, TTextAlign::Leading, TTextAlign::Leading), -1);

    EXPECT_EQ(TextWidth("Hello", Font), Trunc(Metrics.horizontalAdvance("Hello")));
    EXPECT_EQ(TextSize("Hello", Font), RectFromBounds(0, 0, TextWidth("Hello", Font), Trunc(Metrics.height())));

    const int OneLine = WrappedTextHeight("Word", 1000, Font, TTextAlign::Leading, TTextAlign::Leading);
    EXPECT_EQ(OneLine, int(std::ceil(Metrics.height()))); // rounded up: the box holds the line
    // A word wider than the width is broken into lines, and 10 come on top.
    const QString Broken = WrapTextAtWords("Overlongword", Font, 10);
    EXPECT_GT(Broken.count(u'\n'), 2);
    // The right side measures text that is already broken, at a width of 1000, so both sides count
    // the same lines and differ only by the added 10.
    EXPECT_EQ(WrappedTextHeight("Overlongword", 10, Font, TTextAlign::Center, TTextAlign::Center),
              WrappedTextHeight(Broken, 1000, Font, TTextAlign::Center, TTextAlign::Center, false) + 10);
    // Wide enough for one pair of words with 2 to spare, so the six words below fill three lines.
    const int Width = Trunc(Metrics.horizontalAdvance("alpha beta")) + 2;
    const int Three = WrappedTextHeight("alpha beta alpha beta alpha beta", Width, Font, TTextAlign::Leading,
                                        TTextAlign::Leading);
    EXPECT_NEAR(Three, 3 * Metrics.lineSpacing(), 2);
}

TEST(TextRoutinesTest, DrawFocusRectIsDottedAndLeavesThePenSo)
{
    const QImage Image = Render(12, 14, [](TKestPainter &P) {
        // A thickness other than 1 shows that DrawFocusRect sets its own. The line drawn after it
        // then shows which pen is left behind.
        P.SetPenThickness(3);
        DrawFocusRect(P, 0xFF0000FF, TRect(0, 0, 10, 10));
        EXPECT_FLOAT_EQ(P.GetPenThickness(), 1);
        P.DrawLine(TPoint(0, 12), TPoint(10, 12));
    });
    // Dots fall on the even columns, both in the rectangle's top edge (row 0) and in the later
    // line (row 12), so the dotted style is still in force there.
    for (int X = 0; X < 10; ++X) {
        EXPECT_EQ(Image.pixel(X, 0) == 0xFF0000FFu, X % 2 == 0) << X;
        EXPECT_EQ(qAlpha(Image.pixel(X, 12)) > 0, X % 2 == 0) << X;
    }
    EXPECT_EQ(qAlpha(Image.pixel(5, 5)), 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "focus_rect");
}

TEST(TextRoutinesTest, DrawTextInRectWrapsOnRequest)
{
    const QString Text = QStringLiteral("several words that need more than one line");
    const auto Draw = [&](bool WordWrap) {
        return PixelsOf(Render(80, 80, [&](TKestPainter &P) {
            DrawTextInRect(P, Text, TRect(0, 0, 80, 80), taLeftJustify, taAlignTop, WordWrap);
        }));
    };
    // The unwrapped text stays on one line, so the height of its pixels is the yardstick for the
    // wrapped drawing.
    const TRect Single = Draw(false), Wrapped = Draw(true);
    EXPECT_GT(Wrapped.Height(), 2 * Single.Height());
    EXPECT_LE(Wrapped.Right, 80);
}

// Each part of a 6 x 6 bitmap with 2-pixel margins has its own colour.
QImage NineColourBitmap()
{
    const QRgb Colors[3][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                               {0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF},
                               {0xFF800000, 0xFF008000, 0xFF000080}};
    QImage Bitmap(6, 6, QImage::Format_ARGB32);
    // Dividing by 2 maps pixels 0-1, 2-3 and 4-5 to the indices 0, 1 and 2, so each 2 x 2 block is
    // one part of the grid.
    for (int Y = 0; Y < 6; ++Y)
        for (int X = 0; X < 6; ++X)
            Bitmap.setPixel(X, Y, Colors[Y / 2][X / 2]);
    return Bitmap;
}

TEST(TextRoutinesTest, NineGridKeepsMarginsAndStretchesTheRest)
{
    const QImage Bitmap = NineColourBitmap();
    const QImage Image = Render(40, 30, [&](TKestPainter &P) {
        DrawBitmapNineGrid(P, TRect(10, 10, 30, 22), Bitmap, 2, 2, 2, 2);
    });
    EXPECT_EQ(PixelsOf(Image), TRect(10, 10, 30, 22));
    // Destination columns 10-11 | 12-27 | 28-29, rows 10-11 | 12-19 | 20-21.
    const int Xs[3][2] = {{10, 11}, {19, 20}, {28, 29}};
    // The outer samples cover both pixels of a margin; the inner ones lie midway in the stretched
    // part, away from the seams where scaling could blend two colours.
    const int Ys[3][2] = {{10, 11}, {15, 16}, {20, 21}};
    for (int Row = 0; Row < 3; ++Row)
        for (int Col = 0; Col < 3; ++Col)
            for (int I = 0; I < 2; ++I)
                EXPECT_EQ(Image.pixel(Xs[Col][I], Ys[Row][I]), Bitmap.pixel(Col * 2, Row * 2))
                    << "part " << Row << "," << Col;
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "nine_grid");

    // Zero margins: the whole bitmap stretched into R.
    const QImage Whole = Render(40, 40, [&](TKestPainter &P) {
        DrawBitmapNineGrid(P, TRect(0, 0, 30, 30), Bitmap, 0, 0, 0, 0);
    });
    EXPECT_EQ(PixelsOf(Whole), TRect(0, 0, 30, 30));
    EXPECT_EQ(Whole.pixel(0, 0), Bitmap.pixel(0, 0));
    // Stretching 6 pixels to 30 makes each source pixel 5 wide: 15 / 5 = 3, and 29 / 5 is 5 in
    // whole numbers.
    EXPECT_EQ(Whole.pixel(15, 15), Bitmap.pixel(3, 3));
    EXPECT_EQ(Whole.pixel(29, 29), Bitmap.pixel(5, 5));
}

// Differs from the black of the text, so icon and text pixels can be located separately.
constexpr QRgb IconColor = 0xFFFF8000;

QImage Icon16()
{
    QImage Icon(16, 16, QImage::Format_ARGB32);
    Icon.fill(IconColor);
    return Icon;
}

TEST(TextRoutinesTest, DrawIconAndTextSplitsTheRectangle)
{
    struct TCase
    {
        const char *Name;
        bool WithIcon;
        const char *Text;
        TKestIconApperance Apperance;
        TRect TextRect, IconRect;
    };
    using A = TKestIconApperance;
    // The icon is 16 wide and the gap is 5. On the left, text starts at 16 + 5 = 21; on the right,
    // the icon starts at 100 - 16 = 84 and the text ends at 84 - 5 = 79. An icon alone is centred
    // at (100 - 16) / 2 = 42, and empty text is treated like IconOnly.
    const TCase Cases[] = {
        {"left", true, "Caption", A::IconAlignLeft, {21, 0, 100, 20}, {0, 2, 16, 18}},
        {"right", true, "Caption", A::IconAlignRight, {0, 0, 79, 20}, {84, 2, 100, 18}},
        {"only", true, "Caption", A::IconOnly, {}, {42, 2, 58, 18}},
        {"empty text", true, "", A::IconAlignLeft, {}, {42, 2, 58, 18}},
        {"invisible", true, "Caption", A::IconInvisible, {0, 0, 100, 20}, {}},
        {"no icon", false, "Caption", A::IconAlignRight, {0, 0, 100, 20}, {}},
    };
    const QImage Icon = Icon16();
    for (const TCase &C : Cases) {
        TRect Result;
        // Starts as true, so the false expected in the rows without a text rectangle must have
        // been written by the call.
        bool Fits = true;
        const QImage Image = Render(100, 20, [&](TKestPainter &P) {
            Result = DrawIconAndText(P, TRect(0, 0, 100, 20), C.WithIcon ? &Icon : nullptr, C.Text, taLeftJustify,
                                     taVerticalCenter, TKestTextElideMode::ElideRight, C.Apperance,
                                     TOrientation::Horizontal, 5, &Fits);
        });
        EXPECT_EQ(Result, C.TextRect) << C.Name;
        EXPECT_EQ(PixelsOf(Image, IconColor), C.IconRect) << C.Name;
        EXPECT_EQ(Fits, !C.TextRect.IsEmpty()) << C.Name; // "Caption" fits easily
        const bool TextDrawn = PixelsOf(Image, 0xFF000000) != TRect();
        EXPECT_EQ(TextDrawn, !C.TextRect.IsEmpty() && *C.Text) << C.Name;
    }
}

TEST(TextRoutinesTest, DrawIconAndTextReportsOverflowAndRejectsVertical)
{
    const QImage Icon = Icon16();
    bool Fits = true;
    // Icon and gap leave 60 - 21 = 39 pixels, too few for the caption, so Fits has to come back
    // false.
    Render(60, 20, [&](TKestPainter &P) {
        DrawIconAndText(P, TRect(0, 0, 60, 20), &Icon, "A caption far too long for the box", taLeftJustify,
                        taVerticalCenter, TKestTextElideMode::ElideRight, TKestIconApperance::IconAlignLeft,
                        TOrientation::Horizontal, 5, &Fits);
        EXPECT_FALSE(Fits);
        // Vertical orientation breaks a precondition and surfaces as an exception. It is caught
        // inside the lambda, so the painter is still closed in the normal way.
        EXPECT_THROW(DrawIconAndText(P, TRect(0, 0, 60, 20), nullptr, "x", taLeftJustify, taVerticalCenter,
                                     TKestTextElideMode::ElideRight, TKestIconApperance::IconAlignLeft,
                                     TOrientation::Vertical, 5, nullptr),
                     EAssertionFailure);
    });
}

// Each elide mode cuts the end it names; ElideNone only clips.
TEST(TextRoutinesTest, DrawIconAndTextElidesTheNamedEnd)
{
    const QString Text = QStringLiteral("Beginning of a caption that does not fit at all End");
    const TRect R(0, 0, 90, 20);
    const auto Drawn = [&](TKestTextElideMode Mode) {
        return Render(100, 20, [&](TKestPainter &P) {
            DrawIconAndText(P, R, nullptr, Text, taLeftJustify, taVerticalCenter, Mode,
                            TKestIconApperance::IconAlignLeft, TOrientation::Horizontal, 5);
        });
    };
    // Builds the reference by letting Qt elide the text for the same width and drawing the result
    // unwrapped, so whole images can be compared. At scale 1 the logical width is also the width
    // in pixels.
    const auto Expected = [&](Qt::TextElideMode Mode) {
        return Render(100, 20, [&](TKestPainter &P) {
            const QString Shown = QFontMetricsF(P.GetFont()).elidedText(Text, Mode, R.Width());
            P.DrawText(R, Shown, false, {}, taLeftJustify, taVerticalCenter, TTextTrimming::None);
        });
    };
    EXPECT_EQ(Drawn(TKestTextElideMode::ElideLeft), Expected(Qt::ElideLeft));
    EXPECT_EQ(Drawn(TKestTextElideMode::ElideMiddle), Expected(Qt::ElideMiddle));
    EXPECT_EQ(Drawn(TKestTextElideMode::ElideRight), Expected(Qt::ElideRight));
    EXPECT_EQ(Drawn(TKestTextElideMode::ElideNone), Expected(Qt::ElideNone));
    // Guards the equalities above, which would also hold if nothing were drawn at all or the mode
    // had no effect on either side.
    EXPECT_NE(Drawn(TKestTextElideMode::ElideLeft), Drawn(TKestTextElideMode::ElideRight));
    EXPECT_NE(Drawn(TKestTextElideMode::ElideMiddle), Drawn(TKestTextElideMode::ElideNone));
}

TEST(TextRoutinesTest, BitmapVariantRoundTrip)
{
    QImage Bitmap(3, 2, QImage::Format_ARGB32);
    // Half-transparent, to check that alpha survives. Format_ARGB32 is not premultiplied, and
    // neither is PNG, so the value can come back exactly.
    Bitmap.fill(0x80FF0000);
    Bitmap.setPixel(2, 1, 0xFF00FF00);
    // Holds an int at first, to show that the old content and type are replaced.
    QVariant Data = 5;
    ASSERT_TRUE(BitmapToVariant(Bitmap, Data));
    ASSERT_EQ(Data.typeId(), QMetaType::QByteArray);
    // The \x89 escape ends before the P, which is not a hexadecimal digit.
    EXPECT_TRUE(Data.toByteArray().startsWith("\x89PNG"));

    // The size differs from the stored 3 x 2, so loading has to replace the image and not draw
    // into it.
    QImage Back(7, 7, QImage::Format_ARGB32);
    ASSERT_TRUE(VariantToBitmap(Data, Back));
    ASSERT_EQ(Back.size(), QSize(3, 2));
    EXPECT_EQ(Back.pixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(Back.pixel(0, 0), 0x80FF0000u);

    struct TCase
    {
        QVariant Data;
        bool Expected;
    };
    // The result tells only whether the variant held a byte array. Bytes that are no image, or no
    // bytes at all, give true with a null image, so a caller has to test isNull() as well.
    const TCase Cases[] = {{QVariant(), false}, {QVariant(42), false}, {QVariant(QString("png")), false},
                           {QVariant(QByteArray("no image here")), true}, {QVariant(QByteArray()), true}};
    for (const TCase &C : Cases) {
        QImage Out(4, 4, QImage::Format_ARGB32);
        EXPECT_EQ(VariantToBitmap(C.Data, Out), C.Expected) << C.Data.typeName();
        EXPECT_TRUE(Out.isNull()) << C.Data.typeName();
    }
}

TEST(TextRoutinesTest, IsFiniteFloat)
{
    using L = std::numeric_limits<double>;
    EXPECT_FALSE(IsFiniteFloat(L::quiet_NaN()));
    EXPECT_FALSE(IsFiniteFloat(-L::quiet_NaN()));
    EXPECT_FALSE(IsFiniteFloat(L::infinity()));
    EXPECT_FALSE(IsFiniteFloat(-L::infinity()));
    // The largest values, both zeros and the smallest denormal all count as finite; NaN and the
    // infinities above do not.
    for (double V : {L::max(), -L::max(), 0.0, -0.0, L::denorm_min(), 1.0})
        EXPECT_TRUE(IsFiniteFloat(V)) << V;
}

} // namespace
