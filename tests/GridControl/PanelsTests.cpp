// The panels of the view graphic, ScaleFontSize and the zoom indicator.

#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestEffects.h"
#include "KestGridFilterPanel.h"
#include "KestGridGroupPanel.h"
#include "KestGridZoomIndicator.h"
#include "TestSupport.h"

namespace {

TEST(ScaleFontSizeTest, RoundsToWholePointsWithHalvesToEven)
{
    struct Case { double Size; double Factor; int Expected; };
    const Case Cases[] = {
        {12, 0.9, 11},  // 10.8
        {15, 0.9, 14},  // 13.5: even neighbour
        {25, 0.5, 12},  // 12.5: down to the even neighbour, not away from zero
        {27, 0.5, 14},  // 13.5
        {9, 1.25, 11},  // 11.25
        {10, 2.0, 20},
    };
    // The product is rounded once, to a whole number: 15 x 0.9 = 13.5 and 27 x 0.5 = 13.5 both
    // give 14, while 25 x 0.5 = 12.5 gives 12.
    for (const Case &C : Cases) {
        QFont Font(QStringLiteral("DejaVu Sans"));
        Font.setPointSizeF(C.Size);
        ScaleFontSize(Font, C.Factor);
        EXPECT_EQ(Font.pointSize(), C.Expected) << C.Size << " x " << C.Factor;
    }
}

// A QFont sized in pixels reports a point size of -1, so scaling has to work on the pixel size: 20
// x 0.9 = 18. Setting a point size instead would make pixelSize() return -1.
TEST(ScaleFontSizeTest, PixelSizedFontKeepsItsUnit)
{
    QFont Font;
    Font.setPixelSize(20);
    ScaleFontSize(Font, 0.9);
    EXPECT_EQ(Font.pixelSize(), 18);
}

class PanelsTest : public ::testing::Test
{
protected:
    PanelsTest() : Model(2, {{Variant(1), Variant(2)}}), Grid(&Model) {}

    TKestGridViewGraphic &Graphic() { return *Grid.View().GetLayout(); }
    TKestGridViewOptions &Options() { return *Grid.View().GetOptions(); }

    // Declared before Grid, which is given its address: members are built in this order and
    // destroyed in reverse, so the model outlives the grid.
    TMemoryTestModel Model;
    TGridTestGrid Grid;
};

TEST_F(PanelsTest, ViewGraphicBuildsItsPanelsInPlace)
{
    TKestGridViewGraphic &G = Graphic();
    // Stops the test here if a panel is missing, since the checks below dereference them.
    ASSERT_TRUE(G.Header() && G.Footer() && G.RowsPanel() && G.GroupPanel() && G.FilterPanel());
    EXPECT_EQ(G.Header()->ParentGP(), &G);
    EXPECT_EQ(G.Footer()->ParentGP(), &G);
    EXPECT_EQ(G.RowsPanel()->ParentGP(), &G);
    EXPECT_EQ(G.FilterPanel()->ParentGP(), &G);
    // The group panel is the exception: it sits inside the header, while the other four are direct
    // children of the graphic. Columns() is the header itself under a second name.
    EXPECT_EQ(G.GroupPanel()->ParentGP(), G.Header());
    EXPECT_EQ(G.Columns(), G.Header());
    EXPECT_EQ(G.Footer()->ZIndex(), 55);
    EXPECT_EQ(G.GetID(), 3);
    EXPECT_FALSE(G.FilterPanel()->GetVisibility());
    const TKestGraphicPrimitive *Panels[] = {G.Header(), G.Footer(), G.RowsPanel(), G.FilterPanel()};
    for (const TKestGraphicPrimitive *P : Panels)
        EXPECT_TRUE(TKestGraphicPrimitive::IsGPFixedX(P) && TKestGraphicPrimitive::IsGPFixedY(P));
    // The rows panel owns the view's rows layout engine.
    EXPECT_EQ(G.RowsLayoutEngine(), &Grid.View().Engine());
    EXPECT_EQ(G.Footer()->BorderLeft() + G.Footer()->BorderRight() + G.Footer()->BorderTop()
                  + G.Footer()->BorderBottom(),
              0);
}

TEST_F(PanelsTest, ZoomIndicatorFontIsAQuarterOfTheSmallerSideClamped)
{
    struct Case { int Width; int Height; double Points; };
    // The size is min(Width, Height) / 4, kept between 10 and 100 and not rounded: 30 / 4 = 7.5
    // becomes 10, 800 / 4 = 200 becomes 100, and 150 / 4 stays 37.5.
    const Case Cases[] = {{400, 30, 10}, {1000, 800, 100}, {400, 300, 75}, {150, 600, 37.5}};
    for (const Case &C : Cases) {
        Graphic().SetRect(TRect(0, 0, C.Width, C.Height));
        Graphic().StartZooming();
        const TKestGridZoomIndicatorGraphic *Indicator = Graphic().ZoomIndicator();
        ASSERT_TRUE(Indicator && Indicator->GetFont());
        EXPECT_DOUBLE_EQ(Indicator->GetFont()->pointSizeF(), C.Points) << C.Width << " x " << C.Height;
        EXPECT_TRUE(Indicator->GetFont()->bold());
        EXPECT_FALSE(Indicator->GetFont()->italic());
        // Centred, never at a negative position.
        const TRect R = Indicator->GetRect();
        EXPECT_GE(R.Left, 0);
        EXPECT_GE(R.Top, 0);
        // Centring can only be checked when the indicator fits. An odd remainder leaves a
        // difference of 1: an indicator 101 wide in 400 starts at 149 and ends at 250, and 149 +
        // 250 = 399.
        if (R.Width() <= C.Width) {
            EXPECT_LE(std::abs((R.Left + R.Right) - C.Width), 1) << C.Width << " x " << C.Height;
        }
    }
    // Wider than its parent: it starts at the left edge.
    Graphic().SetRect(TRect(0, 0, 20, 200));
    // 20 / 4 = 5 is raised to the minimum of 10 points, which makes the text wider than the 20
    // available. Centring would give a negative left edge, so 0 is expected.
    Graphic().StartZooming();
    EXPECT_GT(Graphic().ZoomIndicator()->GetWidth(), 20);
    EXPECT_EQ(Graphic().ZoomIndicator()->GetLeft(), 0);
    EXPECT_EQ(Graphic().ZoomIndicator()->ZIndex(), 1000);
}

TEST_F(PanelsTest, ZoomIndicatorOnlyWhenTheOptionIsOn)
{
    Options().SetZoomIndicatorActive(false);
    Graphic().StartZooming();
    EXPECT_EQ(Graphic().ZoomIndicator(), nullptr);
    Options().SetZoomIndicatorActive(true);
    Graphic().StartZooming();
    EXPECT_NE(Graphic().ZoomIndicator(), nullptr);
}

TEST(ZoomIndicatorTextTest, PercentOfTheZoomFactor)
{
    struct Case { double Factor; const char *Text; };
    // The last two cases are halves, 0.5 and 112.5, and both go to the even neighbour, 0 and 112,
    // rather than up.
    for (const Case C : {Case{0.25, "25%"}, Case{1.0, "100%"}, Case{1.25, "125%"}, Case{5.0, "500%"},
                         Case{0.005, "0%"}, Case{1.125, "112%"}})
        EXPECT_EQ(TKestGridZoomIndicatorGraphic::ZoomText(C.Factor), QString::fromLatin1(C.Text)) << C.Factor;
}

class ZoomIndicatorFadeTest : public PanelsTest
{
protected:
    // Effects read their time from Now, so it advances only when a test adds to it. The lambda
    // holds this, so TearDown has to take the clock away before the fixture is destroyed.
    void SetUp() override { SetEffectClock([this] { return Now; }); }
    void TearDown() override { SetEffectClock({}); }

    int64_t Now = 5000;
};

// Compares the whole value including alpha, so antialiased edges and half-transparent text blended
// with the background do not count, only pixels in exactly this colour.
int CountPixels(const QImage &Image, QRgb Color)
{
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Count += Image.pixel(X, Y) == Color ? 1 : 0;
    return Count;
}

TEST_F(ZoomIndicatorFadeTest, ShowsLightGreyTextThenFadesAndHides)
{
    Options().SetZoomFactor(1.25f);
    Graphic().StartZooming();
    TKestGridZoomIndicatorGraphic *Indicator = Graphic().ZoomIndicator();
    ASSERT_TRUE(Indicator->IsActive());

    // The first render draws the text at full opacity and also starts the fade: the indicator is
    // active before it, and afterwards it is inactive with an effect registered for it.
    const QImage Shown = Grid.Grid().RenderToImage(1.0f);
    EXPECT_FALSE(Indicator->IsActive());
    ASSERT_NE(Grid.Grid().Effects().FindEffect(Indicator), nullptr);
    EXPECT_GT(CountPixels(Shown, 0xFFD3D3D3), 50);
    KEST_SAVE_IMAGE_ON_FAILURE(Shown, QStringLiteral("ZoomIndicatorShown"));

    Now += 450; // half faded: no pixel is the opaque text colour any more
    const QImage Half = Grid.Grid().RenderToImage(1.0f);
    EXPECT_EQ(CountPixels(Half, 0xFFD3D3D3), 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Half, QStringLiteral("ZoomIndicatorHalf"));

    // 450 was half of the fade, so 950 after its start is past the end.
    Now += 500; // over: the effect list drops the fade, and the indicator hides
    Grid.Grid().RenderToImage(1.0f);
    // Update takes the finished fade off the list. The indicator is expected to be hidden only
    // after the render that follows, so the order of these calls matters.
    Grid.Grid().Effects().Update();
    EXPECT_EQ(Grid.Grid().Effects().FindEffect(Indicator), nullptr);
    Grid.Grid().RenderToImage(1.0f);
    EXPECT_FALSE(Indicator->GetVisibility());

    // Zooming again shows it at full opacity.
    Graphic().StartZooming();
    // The clock has not moved since the old fade ended, so the full colour in the next render
    // shows that zooming starts afresh instead of continuing the finished fade.
    EXPECT_TRUE(Indicator->GetVisibility());
    const QImage Again = Grid.Grid().RenderToImage(1.0f);
    EXPECT_GT(CountPixels(Again, 0xFFD3D3D3), 50);
}

} // namespace
