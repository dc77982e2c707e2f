// The floating tool windows of a column drag: placement and size, painting switched off
// while "hidden", the drag header image and the four arrows.

#include <QApplication>
#include <QImage>
#include <QTransform>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestGridThemeManager.h"
#include "KestGridToolForms.h"
#include "TestSupport.h"

namespace {

// Replaces the screen's scale with a chosen one, so the size calculation can be checked without
// depending on the display that runs the test.
class TScaledToolForm : public TKestGridToolForm
{
public:
    explicit TScaledToolForm(float AScale) : Scale(AScale) {}
    float GetScreenScale() const override { return Scale; }
    float Scale;
};

// Stops at the first pixel with any alpha. An image without pixels also counts as transparent, so
// a true result alone does not show that the image had a size.
bool IsFullyTransparent(const QImage &Image)
{
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (qAlpha(Image.pixel(X, Y)) != 0)
                return false;
    return true;
}

TEST(ToolFormTest, SizeIsTheHintInLogicalPixelsPlusOne)
{
    // The expected size is the hint divided by the scale, brought to a whole number, plus one. At
    // 1.5 a width of 100 gives 66.7, then 67, then 68, and a height of 40 gives 26.7, then 27,
    // then 28.
    struct Case { float Scale; int Width; int Height; };
    for (const Case C : {Case{1.0f, 101, 41}, Case{2.0f, 51, 21}, Case{1.5f, 68, 28}}) {
        TScaledToolForm Form(C.Scale);
        Form.SetSizeHint(TSize(100, 40));
        // The size is applied even by a call that leaves the form hidden, and showing it
        // afterwards must not add the extra pixel again.
        Form.SetVisibleOnScreen(false);
        EXPECT_FALSE(Form.isVisible());
        EXPECT_EQ(Form.size(), QSize(C.Width, C.Height)) << "scale " << C.Scale;
        Form.SetVisibleOnScreen(true);
        EXPECT_TRUE(Form.isVisible());
        EXPECT_EQ(Form.size(), QSize(C.Width, C.Height)) << "scale " << C.Scale;
    }
}

TEST(ToolFormTest, MoveToKeepsTheSizeAndNeverTakesTheFocus)
{
    TKestGridToolForm Form;
    EXPECT_TRUE(Form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Form.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(Form.windowType(), Qt::Tool);
    // Painting is off from construction; nothing has asked for the form to be shown yet.
    EXPECT_TRUE(Form.IsPaintDisabled());
    Form.SetSizeHint(TSize(30, 12));
    Form.SetVisibleOnScreen(true);
    const QSize Size = Form.size();
    // Includes a negative x, which is a valid position, and ends at the origin.
    for (const QPoint P : {QPoint(300, 200), QPoint(-20, 15), QPoint(0, 0)}) {
        Form.MoveTo(P.x(), P.y());
        EXPECT_EQ(Form.pos(), P);
        EXPECT_EQ(Form.size(), Size);
    }
    EXPECT_NE(QApplication::activeWindow(), &Form);
    EXPECT_FALSE(Form.hasFocus());
}

class ArrowFormTest : public ::testing::Test
{
protected:
    ArrowFormTest() : Model(1, {{Variant(1)}}), Grid(&Model) {}

    // Builds a new form for each call, so no state passes from one zone to the next. The fixed
    // pixel format lets images be compared with each other and read as ARGB values.
    QImage Render(TKestGridLayoutZone Zone)
    {
        TKestGridColumnArrowForm Form(&Grid.Grid(), Zone);
        Form.SetVisibleOnScreen(true);
        return Form.RenderImage().convertToFormat(QImage::Format_ARGB32);
    }

    TMemoryTestModel Model;
    TGridTestGrid Grid;
};

// The way an arrow points along one axis (+1 or -1, 0 when undecided): the arrow is widest
// at the base of its head; from there the head narrows slowly to the tip, while the shaft
// on the other side is much narrower at once.
int PointingSign(const QImage &Image, bool Vertical)
{
    // Lines run along the axis being tested and Across at right angles to it, so the same code
    // serves both directions.
    const int Lines = Vertical ? Image.height() : Image.width();
    const int Across = Vertical ? Image.width() : Image.height();
    // Sums alpha instead of counting pixels, so a half-covered edge pixel adds only about half.
    std::vector<int> Width(size_t(Lines), 0);
    for (int L = 0; L < Lines; ++L)
        for (int A = 0; A < Across; ++A)
            Width[size_t(L)] += qAlpha(Vertical ? Image.pixel(A, L) : Image.pixel(L, A));
    const int Base = int(std::max_element(Width.begin(), Width.end()) - Width.begin());
    // A neighbour outside the image counts as 0, which keeps the comparison valid when the widest
    // line is the first or the last.
    const int Before = Base > 0 ? Width[size_t(Base - 1)] : 0;
    const int After = Base + 1 < Lines ? Width[size_t(Base + 1)] : 0;
    // With line widths of 3, 9 and 7 around the base, the side after it is wider, so the head lies
    // there and the result is +1: down on the vertical axis, right on the horizontal one.
    return After > Before ? 1 : After < Before ? -1 : 0;
}

TEST_F(ArrowFormTest, ArrowsPointTheirZonesWay)
{
    // The downward arrow is the reference from which the other three are derived by rotation, so
    // its size and content are checked first.
    const QImage Down = Render(ZoneDown);
    ASSERT_EQ(Down.size(), QSize(9, 9));
    ASSERT_FALSE(IsFullyTransparent(Down));
    KEST_SAVE_IMAGE_ON_FAILURE(Down.scaled(90, 90), QStringLiteral("ArrowDown"));

    struct Case { TKestGridLayoutZone Zone; int Angle; QPoint Points; };
    const Case Cases[] = {
        {ZoneDown, 0, {0, 1}}, {ZoneLeft, 90, {-1, 0}}, {ZoneRight, 270, {1, 0}}, {ZoneUp, 180, {0, -1}}};
    for (const Case &C : Cases) {
        const QImage Image = Render(C.Zone);
        // In image coordinates, where y grows downwards, a positive angle turns clockwise: down
        // turned by 90 degrees points left, and by 270 degrees right.
        EXPECT_EQ(Image, Down.transformed(QTransform().rotate(C.Angle))) << "zone " << C.Zone;
        const bool Vertical = C.Points.x() == 0;
        // Comparing rotations alone would pass if all four arrows were turned the same wrong way;
        // this checks the direction itself.
        EXPECT_EQ(PointingSign(Image, Vertical), Vertical ? C.Points.y() : C.Points.x()) << "zone " << C.Zone;
        KEST_SAVE_IMAGE_ON_FAILURE(Image.scaled(90, 90), QStringLiteral("Arrow%1").arg(C.Zone));
    }
}

TEST_F(ArrowFormTest, ArrowTakesTheShadeColour)
{
    const TAlphaColor Shade = Grid.Grid().GetThemeManager()->ShadeColor();
    const QImage Down = Render(ZoneDown);
    // Counts the fully opaque pixels, since the colour check covers only those and would pass
    // without comparing anything if there were none.
    int Opaque = 0;
    for (int Y = 0; Y < Down.height(); ++Y)
        for (int X = 0; X < Down.width(); ++X)
            if (qAlpha(Down.pixel(X, Y)) == 255) {
                ++Opaque;
                EXPECT_EQ(Down.pixel(X, Y) & 0xFFFFFF, Shade & 0xFFFFFF) << X << "," << Y;
            }
    EXPECT_GT(Opaque, 0);
}

TEST_F(ArrowFormTest, HiddenArrowStaysOpenAndPaintsNothing)
{
    TKestGridColumnArrowForm Form(&Grid.Grid(), ZoneLeft);
    Form.SetVisibleOnScreen(true);
    // Shows that the arrow does paint while visible, so the transparent images further down are a
    // result of hiding it.
    ASSERT_FALSE(IsFullyTransparent(Form.RenderImage()));
    // With a translucent window, hiding only switches the painting off; the window itself stays
    // open.
    Form.SetVisibleOnScreen(false);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Form.IsPaintDisabled());
    EXPECT_TRUE(IsFullyTransparent(Form.RenderImage()));
    // What reaches the screen: the window grabbed as it paints now.
    EXPECT_TRUE(IsFullyTransparent(Form.grab().toImage()));
}

TEST_F(ArrowFormTest, DragHeaderIsTheHeaderAtSeventyPercentOpacity)
{
    TKestGridColumnBase *Column = Grid.View().GetColumn(0);
    ASSERT_NE(Column, nullptr);
    TKestGridDragColumnForm Form(Column, TSize(80, 24));
    EXPECT_EQ(Form.Column(), Column);
    // Not shown yet, so painting is still disabled and the image is empty.
    EXPECT_TRUE(IsFullyTransparent(Form.RenderImage()));

    Form.SetVisibleOnScreen(true);
    const QImage Image = Form.RenderImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(Image.size(), QSize(80, 24));
    // Inside the frame, off the caption: the background at 0.7.
    EXPECT_NEAR(qAlpha(Image.pixel(3, 12)), 0.7 * 255, 1.5);
    // 0.7 * 255 is 178.5, so with the tolerance the alpha may reach 180. Text drawn over the
    // background must not make the header more opaque than that.
    EXPECT_LE(qAlpha(Image.pixel(40, 12)), 0.7 * 255 + 1.5);
    // The caption is drawn (right-justified): the right half holds other colours.
    const QRgb Background = Image.pixel(3, 12);
    // The scanned area stops two pixels short of the top, right and bottom edges, so the frame is
    // not mistaken for caption pixels.
    int Caption = 0;
    for (int Y = 2; Y < 22; ++Y)
        for (int X = 40; X < 78; ++X)
            Caption += Image.pixel(X, Y) != Background ? 1 : 0;
    EXPECT_GT(Caption, 10);
    KEST_SAVE_IMAGE_ON_FAILURE(Image.scaled(320, 96), QStringLiteral("DragHeader"));
}

TEST_F(ArrowFormTest, WithoutTranslucencyAnArrowTakesItsShapeAndShowsOpaque)
{
    // Declared before the form, so it is in force from the form's construction until after its
    // destruction.
    const TWithoutWindowTranslucency Display;
    const TAlphaColor Shade = Grid.Grid().GetThemeManager()->ShadeColor();
    TKestGridColumnArrowForm Form(&Grid.Grid(), ZoneDown);
    Form.SetVisibleOnScreen(true);
    EXPECT_TRUE(Form.isVisible());
    const QImage Arrow = Form.RenderImage().convertToFormat(QImage::Format_ARGB32);
    const QImage Shown = Form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int Inside = 0, Outside = 0;
    for (int Y = 0; Y < Arrow.height(); ++Y)
        for (int X = 0; X < Arrow.width(); ++X) {
            // Alpha 128 is the dividing line: a pixel at or above it belongs to the window's mask,
            // and a fainter edge pixel is cut off.
            const bool Opaque = qAlpha(Arrow.pixel(X, Y)) >= 128;
            (Opaque ? Inside : Outside) += 1;
            EXPECT_EQ(Form.mask().contains(QPoint(X, Y)), Opaque) << X << "," << Y;
            // Inside the shape the arrow's colour at full opacity; no black anywhere.
            if (Opaque) {
                // Edge pixels inside the mask also show the plain shade: one with alpha 200 in the
                // rendered image appears with 255 on the window.
                EXPECT_EQ(Shown.pixel(X, Y), Shade | 0xFF000000u) << X << "," << Y;
            }
        }
    // Both counts must be above zero; an all-opaque or an empty arrow would satisfy the pixel
    // checks without having a shape.
    EXPECT_GT(Inside, 0);
    EXPECT_GT(Outside, 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Shown.scaled(90, 90), QStringLiteral("ArrowWithoutTranslucency"));
    // Painting nothing, it shows nothing: it is hidden.
    Form.SetVisibleOnScreen(false);
    // Differs from the translucent case, where the window stays visible and merely paints nothing.
    EXPECT_FALSE(Form.isVisible());
    Form.SetVisibleOnScreen(true);
    EXPECT_TRUE(Form.isVisible());
}

TEST_F(ArrowFormTest, WithoutTranslucencyTheDragHeaderIsOpaque)
{
    const TWithoutWindowTranslucency Display;
    TKestGridDragColumnForm Form(Grid.View().GetColumn(0), TSize(80, 24));
    Form.SetVisibleOnScreen(true);
    const QImage Image = Form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The same point has an alpha of about 179 when the window can be translucent; here the header
    // must cover what lies below it.
    EXPECT_EQ(qAlpha(Image.pixel(3, 12)), 255);
    EXPECT_EQ(qAlpha(Image.pixel(40, 12)), 255);
    EXPECT_TRUE(Form.mask().contains(QRect(1, 1, 78, 22)));
    KEST_SAVE_IMAGE_ON_FAILURE(Image.scaled(320, 96), QStringLiteral("DragHeaderWithoutTranslucency"));
}

} // namespace
