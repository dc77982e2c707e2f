/*
 * Tests the loading of embedded images and the helpers that tint, stretch and colour them. Image
 * loading is checked against the two name tables at the top: one lists what must load, the other
 * exempts images from the black glyph check. The colour tests mostly run tables of input and
 * expected result through a loop, so a new case is usually one more row. Each test loads or builds
 * its own images, and the tests do not depend on their order.
 */
#include "KestResourceLoader.h"
#include "KestResources.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

// Every embedded image the program refers to by name.
const char *const ImageNames[] = {
    "acrylic_noise_png", "glass_background_png", "glass_background_rounded_png",
    "selected_background_png", "selected_background_over_png", "topheader_png",
    "vorlanlogo32x32_png", "vorlanlogo64x64_png", "grid_quickbutton_png", "grid_focusrowselect_png",
    "grid_filter_png", "grid_filter_over_png", "grid_menu_button_icon_png",
    "grid_sort_indicator_asc_png", "grid_sort_indicator_desc_png", "grid_sort_indicator_menu_asc_png",
    "grid_sort_indicator_menu_desc_png", "grid_frozen_pin_on_png", "grid_frozen_pin_off_png",
    "grid_frozen_place_top_png", "grid_frozen_place_bottom_png", "grid_dragdrop_icon_png",
    "grid_rowedit_icon_png", "grid_rowedit_modify_icon_png", "grid_rowedit_valid_icon_png",
    "grid_zoom_in_icon_png", "grid_zoom_out_icon_png", "grid_newrow_icon_png", "grid_text_btn_png",
    "grid_clear_btn_png", "grid_choice_btn_png", "grid_settings_btn_png", "grid_select_btn_png",
    "grid_fieldchooser_icon_png", "grid_fieldchooser_button_icon_png", "grid_groupbybox_icon_png",
    "grid_groupbyfield_icon_png", "grid_align_left_icon_png", "grid_align_center_icon_png",
    "grid_align_right_icon_png", "grid_fixed_left_icon_png", "grid_fixed_right_icon_png",
    "grid_cbimageicon_png", "grid_cbtexticon_png", "grid_arrow_png", "gridcross_png",
    "gridoffice11plus_png", "gridoffice11minus_png", "grid_header_tab_close_png",
    "grid_header_tab_close_over_png", "grid_header_tab_close_press_png", "titlebar_close-18x18_png",
    "titlebar_pin-18x18_png", "titlebar_pinned-18x18_png", "indicator_arrowdown-18x18_png",
    "summaryMenuSum_png", "summaryMenuAvg_png", "summaryMenuCount_png", "summaryMenuMax_png",
    "summaryMenuMin_png",
};

// Images that carry their own colours instead of a black glyph for tinting.
const QSet<QString> ColouredImages = {
    "acrylic_noise_png", "glass_background_png", "glass_background_rounded_png",
    "selected_background_png", "selected_background_over_png", "topheader_png",
    "vorlanlogo32x32_png", "vorlanlogo64x64_png", "grid_rowedit_valid_icon_png",
    "grid_header_tab_close_over_png", "grid_header_tab_close_press_png",
};


// Counts pixels that are both visible and exactly black, whatever their alpha. The alpha test
// matters because a fully transparent pixel is often stored as 0x00000000 and would otherwise pass
// as black. Each comparison adds 0 or 1.
int BlackGlyphPixels(const QImage &Image)
{
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Count += qAlpha(Image.pixel(X, Y)) > 0 && (Image.pixel(X, Y) & 0xFFFFFF) == 0;
    return Count;
}

} // namespace

TEST(ResourcesTest, EveryNamedImageLoadsAtASensibleSize)
{
    // Anchored at the end, so only a size right before "_png" counts: "titlebar_close-18x18_png"
    // must be 18 by 18, while "gridoffice11plus_png" has no match and falls to the range check.
    const QRegularExpression SizeInName(QStringLiteral("(\\d+)x(\\d+)_png$"));
    for (const char *Name : ImageNames) {
        // Adds the image name to any failure below, as the checks themselves do not show it.
        SCOPED_TRACE(Name);
        const QImage Image = LoadBitmapResource(QString::fromLatin1(Name));
        // An assertion ends the whole test, so the names after the first image that fails to load
        // are not checked in that run.
        ASSERT_FALSE(Image.isNull());
        EXPECT_EQ(Image.format(), QImage::Format_ARGB32);
        if (const auto Match = SizeInName.match(QLatin1String(Name)); Match.hasMatch()) {
            EXPECT_EQ(Image.width(), Match.captured(1).toInt());
            EXPECT_EQ(Image.height(), Match.captured(2).toInt());
        } else {
            EXPECT_GE(Image.width(), 8);
            EXPECT_LE(Image.width(), 128);
            EXPECT_GE(Image.height(), 8);
            EXPECT_LE(Image.height(), 128);
        }
        // Glyphs are drawn in pure black so that tinting can recolour them.
        if (!ColouredImages.contains(QLatin1String(Name))) {
            // At least five black pixels are needed. Soft edges count too, as long as they are
            // black with partial alpha. A new image with its own colours has to be added to
            // ColouredImages or it fails here.
            EXPECT_GT(BlackGlyphPixels(Image), 4);
        }
    }
    EXPECT_EQ(LoadDataGridBitmap(QStringLiteral("grid_cbimageicon_png")).size(), QSize(16, 16));
}

TEST(ResourcesTest, MissingResourceGivesNullImageAndWarningNamingIt)
{
    TWarningCapture Warnings;
    EXPECT_TRUE(LoadBitmapResource(QStringLiteral("no_such_image_png")).isNull());
    // An empty name is treated like a missing one: null image and a warning.
    EXPECT_TRUE(LoadDataGridBitmap(QString()).isNull());
    // Exactly one warning per failed load. It is an assertion because the next line indexes the
    // list.
    ASSERT_EQ(Warnings.Messages.size(), 2);
    EXPECT_TRUE(Warnings.Messages[0].contains(QLatin1String("\"no_such_image_png\""))) << Warnings.Messages[0].toStdString();
}

TEST(ResourcesTest, ThrowingLoaderNamesMissingAndUndecodableResources)
{
    try {
        LoadResourceImage(QStringLiteral("no_such_image_png"));
        // Reached only when nothing was thrown.
        FAIL() << "no error for a missing resource";
    } catch (const EResourceError &Error) {
        EXPECT_EQ(Error.ResourceName(), QStringLiteral("no_such_image_png"));
        EXPECT_TRUE(Error.Message().contains(QLatin1String("\"no_such_image_png\"")));
    }
    try {
        // The bytes start like a PNG signature but hold no image. The length 24 counts the escape
        // as a single byte.
        LoadImageFromData(QStringLiteral("garbage_png"), QByteArray("\x89PNG not really an image", 24));
        FAIL() << "no error for undecodable bytes";
    } catch (const EResourceError &Error) {
        EXPECT_EQ(Error.ResourceName(), QStringLiteral("garbage_png"));
        EXPECT_TRUE(Error.Message().contains(QLatin1String("decodable")));
    }
}

TEST(ResourcesTest, TintBitmapRecoloursOnlyVisibleBlackPixels)
{
    struct Case { QRgb Pixel; bool All; QRgb Expected; };
    // Only the tint's colour reaches the result; the expected alpha is that of the pixel, so 0x80
    // stays 0x80 although the tint is opaque.
    const TAlphaColor Tint = 0xFF3366CC;
    const Case Cases[] = {
        {0xFF000000, false, 0xFF3366CC},  // opaque black
        {0x80000000, false, 0x803366CC},  // half-transparent black keeps its alpha
        {0x00000000, false, 0x00000000},  // invisible: untouched
        {0xFFFF0000, false, 0xFFFF0000},  // coloured: untouched
        {0xFF010000, false, 0xFF010000},  // near-black is not black
        {0x40FF0000, true, 0x403366CC},   // All: every visible pixel
        {0x00FF0000, true, 0x00FF0000},   // All still skips invisible pixels
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(QString::number(C.Pixel, 16).toStdString());
        QImage Image(1, 1, QImage::Format_ARGB32);
        // A single pixel is enough, since each row states one pixel's value before and after.
        Image.setPixel(0, 0, C.Pixel);
        TintBitmap(Image, Tint, C.All);
        EXPECT_EQ(Image.pixel(0, 0), C.Expected);
    }
    // A premultiplied image is tinted on its straight colours: the alpha survives.
    QImage Premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    Premultiplied.fill(QColor(0, 0, 0, 100));
    TintBitmap(Premultiplied, Tint);
    EXPECT_EQ(qAlpha(Premultiplied.pixel(0, 0)), 100);
    // 0x33 is 51. Multiplied by alpha 100 it would be 20, so a value near 51 shows that the tint
    // was not left scaled down; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(qRed(Premultiplied.pixel(0, 0)), 0x33, 1);
    QImage Null;
    // A null image has to pass through without a crash and stay null.
    TintBitmap(Null, Tint);
    EXPECT_TRUE(Null.isNull());
}

TEST(ResourcesTest, ResizeBitmapStretchesTheWholeSourceOntoTransparency)
{
    // One opaque red pixel beside one invisible pixel. At 20 wide each covers about ten columns,
    // so columns 1 and 18 lie near the outer edges, away from any blending in the middle.
    QImage Source(2, 1, QImage::Format_ARGB32);
    Source.setPixel(0, 0, 0xFFFF0000);
    Source.setPixel(1, 0, 0x00000000);
    const QImage Resized = ResizeBitmap(Source, TSize(20, 10));
    // Must hold before the pixel reads below, which would otherwise fall outside the image.
    ASSERT_EQ(Resized.size(), QSize(20, 10));
    EXPECT_EQ(Resized.format(), QImage::Format_ARGB32);
    EXPECT_EQ(Resized.pixel(1, 5), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(Resized.pixel(18, 5)), 0);
    // An empty target size gives a null image.
    EXPECT_TRUE(ResizeBitmap(Source, TSize(0, 0)).isNull());
}

TEST(ResourcesTest, BlendColorScalesChannelsRoundingHalfToEven)
{
    struct Case { TAlphaColor Color; double Factor; TAlphaColor Expected; };
    // The third row fixes the rounding: 5 x 0.5 = 2.5 goes down to 2 and 3 x 0.5 = 1.5 goes up to
    // 2, while rounding halves up would give 3 for the first. The last row shows that alpha is not
    // scaled even by a factor of 0.
    const Case Cases[] = {
        {0xFF404040, 0.8, 0xFF333333},  // 51.2 -> 51
        {0x80FF0000, 0.5, 0x80800000},  // 127.5 -> 128, alpha kept
        {0xFF050305, 0.5, 0xFF020202},  // 2.5 -> 2, 1.5 -> 2
        {0xFF102030, 1.0, 0xFF102030},
        {0xFFFFFFFF, 0.0, 0xFF000000},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(BlendColor(C.Color, C.Factor), C.Expected) << std::hex << C.Color << " x " << C.Factor;
}

TEST(ResourcesTest, ReadableTextKeepsThePreferredColourOnlyWhereItReads)
{
    // The two ends of the scale: black on white gives 1.05 / 0.05 = 21, and a colour on itself
    // gives 1.
    EXPECT_NEAR(ContrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
    // Pure red has luminance 0.2126, so the ratio is 1.05 / 0.2626, just under 4.0. That is below
    // the 4.5 asked for further down, which is why red on white is a case that must move.
    EXPECT_NEAR(ContrastRatio(0xFFFF0000, 0xFFFFFFFF), 4.0, 0.01);
    const auto Filled = [](QRgb Color) {
        QImage Image(6, 6, QImage::Format_ARGB32);
        Image.fill(Color);
        return Image;
    };
    // Kept: the preferred colour itself. A grey text turns black or white; a coloured one
    // moves toward black (Darker) or white until 7:1, keeping its hue.
    enum TMove { Kept, Darker, Lighter, Black, White };
    struct Case { const char *Name; QRgb Background; TAlphaColor Preferred; TMove Move; };
    const Case Cases[] = {
        {"dark text on a light face", 0xFFE8F0FF, 0xFF202020, Kept},
        {"a dark style's light text on a light face", 0xFFE8F0FF, 0xFFE0E0E0, Black},
        {"light text on a dark face", 0xFF303030, 0xFFE0E0E0, Kept},
        {"dark on dark", 0xFF303030, 0xFF101010, White},
        {"blue summary on near-black", 0xFF242424, 0xFF0000FF, Lighter},
        {"red summary on white (4.0:1)", 0xFFFFFFFF, 0xFFFF0000, Darker},
        {"black on the purple selection", 0xFF800080, 0xFF000000, White},
        {"white on light grey", 0xFFD8D8D8, 0xFFFFFFFF, Black},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        const TAlphaColor Result = ReadableTextOn(Filled(C.Background), C.Preferred);
        // The face is one flat colour, so the image and the plain colour overloads must agree.
        EXPECT_EQ(Result, ReadableTextOn(TAlphaColor(C.Background), C.Preferred));
        // Holds for every case, including those where the preferred colour is kept.
        EXPECT_GE(ContrastRatio(Result, C.Background), 4.5) << std::hex << Result;
        if (C.Move == Kept || C.Move == Black || C.Move == White) {
            EXPECT_EQ(Result, C.Move == Kept ? C.Preferred : C.Move == Black ? 0xFF000000 : 0xFFFFFFFF);
            continue;
        }
        EXPECT_GE(ContrastRatio(Result, C.Background), 7.0) << "a moved colour reads clearly";
        // Compares brightness to check the direction of the move. Pure red has a qGray of 87, so
        // the darker red must come out below that; pure blue has 39, so the lighter blue must come
        // out above it.
        const int Gray = qGray(QRgb(Result)), PreferredGray = qGray(QRgb(C.Preferred));
        EXPECT_TRUE(C.Move == Darker ? Gray < PreferredGray : Gray > PreferredGray) << std::hex << Result;
    }
    // The hue survives: the red stays red, only darker; the blue turns a light blue.
    const TAlphaColor Red = ReadableTextOn(TAlphaColor(0xFFFFFFFF), 0xFFFF0000);
    EXPECT_GT(qRed(Red), 150);
    // Moving red toward black leaves the zero channels at zero; a green part would mean the hue
    // had shifted.
    EXPECT_EQ(qGreen(Red), 0);
    const TAlphaColor Blue = ReadableTextOn(TAlphaColor(0xFF242424), 0xFF0000FF);
    // Moving blue toward white raises red and green while blue stays full. Red below 255 shows
    // that it stopped short of white.
    EXPECT_EQ(qBlue(Blue), 255);
    EXPECT_LT(qRed(Blue), 255);
    EXPECT_EQ(ReadableTextOn(TAlphaColor(0xFF242424), 0x800000FF) >> 24, 0x80u) << "alpha kept";
    EXPECT_EQ(ReadableTextOn(QImage(), 0xFFE0E0E0), 0xFFE0E0E0u) << "no face: the preferred colour";
}

TEST(ResourcesTest, DecodedImagesAreSharedAndIndependentOfTheirCopies)
{
    QImage First = LoadBitmapResource(QStringLiteral("acrylic_noise_png"));
    // Guards the pixel access below, which needs a loaded image.
    ASSERT_FALSE(First.isNull());
    const QRgb Original = First.pixel(0, 0);
    // Inverting every bit gives a value that differs from the original whatever the image holds,
    // so a leaked change could not go unnoticed. First is not const because it is written to here.
    First.setPixel(0, 0, ~Original);
    const QImage Second = LoadBitmapResource(QStringLiteral("acrylic_noise_png"));
    EXPECT_EQ(Second.pixel(0, 0), Original) << "a caller's change never reaches the next caller";
}
