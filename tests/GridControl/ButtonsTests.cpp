/*
 * Checks how the grid's buttons, check box, shadowed window and shadow effect look, size
 * themselves and react to the pointer. Most tests put a primitive on a TButtonHost, move and press
 * the mouse through the grid's own handlers, then render the grid to an image. PixelBox turns the
 * pixels of one colour into a rectangle that can be compared with the expected place. Small
 * subclasses record what pixels cannot show, such as the opacity of a face or the events a parent
 * receives. The glass button is an ordinary widget and is rendered without a host.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>

#include <memory>
#include <optional>
#include <vector>

#include "KestDataGrid.h"
#include "KestGlassButton.h"
#include "KestGridButtons.h"
#include "KestGridMetrics.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "TestSupport.h"

namespace {

// Three different greys, one for each shade palette entry, so the recorded face colour tells which
// entry was used.
constexpr TAlphaColor ShadeMid = 0xFF101010;
constexpr TAlphaColor ShadeLight = 0xFF202020;
constexpr TAlphaColor ShadeDark = 0xFF303030;
// A strong blue lets IsTextBlue tell text from the grey faces and the red icons.
constexpr TAlphaColor TextBlue = 0xFF0000FF;

// A grid without a view whose root is a plain primitive the tests put buttons on.
struct TButtonHost
{
    TKestDataGrid Grid;
    // A plain pointer for the tests to use as a parent. The grid owns the primitive.
    TKestGraphicPrimitive *Root = nullptr;

    explicit TButtonHost(int Width = 200, int Height = 100)
    {
        Grid.resize(Width, Height);
        auto R = std::make_unique<TKestGraphicPrimitive>(&Grid, nullptr);
        // The pointer is taken before the move, as R is empty afterwards.
        Root = R.get();
        Grid.SetRootPrimitive(std::move(R));
        Root->SetRect(TRect(0, 0, Width, Height));
        // The palette is copied, changed and set as a whole, so the entries not named here keep
        // the theme's values.
        TKestPalette Shade = *Grid.GetThemeManager()->ShadePalette();
        Shade.SetColor(TKestPalette::Mid, ShadeMid);
        Shade.SetColor(TKestPalette::Light, ShadeLight);
        Shade.SetColor(TKestPalette::Dark, ShadeDark);
        Grid.GetThemeManager()->SetShadePalette(Shade);
        TKestPalette Palette = Grid.GetPalette();
        Palette.SetColor(TKestPalette::ButtonText, TextBlue);
        Grid.SetPalette(Palette);
        Grid.show();
    }

    // At scale 1.0 one image pixel is one grid unit, so the tests can compare pixel positions with
    // primitive rectangles directly.
    QImage Render() { return Grid.RenderToImage(1.0f); }
    void MoveTo(int X, int Y) { Grid.MouseMove({}, float(X), float(Y)); }
    void Press(int X, int Y)
    {
        // The pointer is moved first, so the button already knows it is under the mouse when the
        // press comes.
        MoveTo(X, Y);
        Grid.MouseDown(TMouseButton::mbLeft, {}, float(X), float(Y));
    }
    // Does not move the pointer. To release somewhere else, a test calls MoveTo first.
    void Release(int X, int Y) { Grid.MouseUp(TMouseButton::mbLeft, {}, float(X), float(Y)); }
};

// Bounding box of the pixels Match accepts; empty when none does.
template <typename TMatch>
TRect PixelBox(const QImage &Image, TMatch Match)
{
    // Starts inside out, with the left at the image width and the right at 0, so the first match
    // sets all four sides. Right and bottom are exclusive: a single match at (15, 10) gives (15,
    // 10, 16, 11).
    TRect Box(Image.width(), Image.height(), 0, 0);
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Match(Image.pixel(X, Y)))
                Box = TRect(std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1),
                            std::max(Box.Bottom, Y + 1));
    // Without a match the box is still inside out. It is turned into a default TRect so that tests
    // can compare it with TRect().
    return Box.IsEmpty() ? TRect() : Box;
}

// The limits are narrow because the test icons are solid red and drawn at their own size, so their
// pixels keep the full colour.
bool IsRed(QRgb P)
{
    return qAlpha(P) > 200 && qRed(P) > 200 && qGreen(P) < 60 && qBlue(P) < 60;
}

// Looser than IsRed, as the smoothed edges of glyphs are only partly opaque. Blue has to lead red
// and green by more than 60, which no grey does.
bool IsTextBlue(QRgb P)
{
    return qAlpha(P) > 60 && qBlue(P) > qRed(P) + 60 && qBlue(P) > qGreen(P) + 60;
}

QImage SolidImage(int Width, int Height, QRgb Color)
{
    QImage Image(Width, Height, QImage::Format_ARGB32);
    Image.fill(Color);
    return Image;
}

struct TFace
{
    TAlphaColor Color;
    float Opacity;
    TRect Rect;
};

class TFaceRecordingButton : public TKestGridShadeButtonPrimitive
{
public:
    using TKestGridShadeButtonPrimitive::TKestGridShadeButtonPrimitive;
    void PaintButtonFace(TKestPainter &Painter, TAlphaColor Color, const TRect &Rect) override
    {
        // The opacity is read from the painter at the moment of the call, since the caller sets it
        // there rather than passing it. The inherited painting follows, so the image stays real.
        Faces.push_back({Color, Painter.GetOpacity(), Rect});
        TKestGridShadeButtonPrimitive::PaintButtonFace(Painter, Color, Rect);
    }
    std::vector<TFace> Faces;
};

// A window that paints a solid rectangle as its background.
class TSolidWindow : public TKestGridWinShadowedPrimitive
{
public:
    using TKestGridWinShadowedPrimitive::TKestGridWinShadowedPrimitive;
    void PaintBackground(TKestPainter &Painter) override
    {
        // The shadow is made from what the window paints, so an opaque face gives it a full shape.
        Painter.FillRect(BoundedRect(), 0xFFFFFFFF);
    }
};

// Records the events a parent receives from its sub-buttons.
class TEventParent : public TKestGraphicPrimitive
{
public:
    using TKestGraphicPrimitive::TKestGraphicPrimitive;
    // Keeps the last position as well, so a test can check that it was converted to the parent's
    // coordinates.
    void MouseMoveEvent(const TPoint &Pos, TShiftState) override { Log.push_back("move"); LastPos = Pos; }
    void MouseEnterEvent(const TPoint &) override { Log.push_back("enter"); }
    void MouseLeaveEvent() override { Log.push_back("leave"); }
    std::vector<std::string> Log;
    TPoint LastPos;
};

} // namespace

TEST(ShadeButtonTest, FaceColourAndOpacityFollowPointerAndAutoRaise)
{
    enum class TState { Elsewhere, Over, PressedOver, PressedLeft };
    struct TCase
    {
        bool AutoRaise;
        TState State;
        // Empty means that no face may be painted at all; Opacity is then not looked at.
        std::optional<TAlphaColor> Face;
        float Opacity;
    } Cases[] = {
        {false, TState::Elsewhere, ShadeMid, 0.7f},
        {true, TState::Elsewhere, std::nullopt, 0},
        {true, TState::Over, ShadeLight, 0.8f},
        {false, TState::PressedOver, ShadeDark, 1.0f},
        {true, TState::PressedOver, ShadeDark, 1.0f},
        {false, TState::PressedLeft, ShadeMid, 0.7f},
        {true, TState::PressedLeft, std::nullopt, 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(::testing::Message() << "auto-raise " << C.AutoRaise << " state " << int(C.State));
        // Each case gets a new host, so a button left pressed by one case cannot affect the next.
        TButtonHost Host;
        auto *Button = new TFaceRecordingButton(Host.Root);
        Button->SetRect(TRect(10, 10, 90, 40));
        Button->SetAutoRaise(C.AutoRaise);
        switch (C.State) {
        case TState::Elsewhere: Host.MoveTo(150, 80); break;
        case TState::Over: Host.MoveTo(20, 20); break;
        case TState::PressedOver: Host.Press(20, 20); break;
        // The button is still held down here, but with the pointer away it must look the same as
        // in the Elsewhere case.
        case TState::PressedLeft: Host.Press(20, 20); Host.MoveTo(150, 80); break;
        }
        // Drops faces recorded by any earlier painting, so the size of 1 below counts this render
        // alone.
        Button->Faces.clear();
        const QImage Image = Host.Render();
        if (!C.Face) {
            EXPECT_TRUE(Button->Faces.empty());
            // Nothing but text and icon: without either, the button leaves no pixel.
            EXPECT_EQ(PixelBox(Image, [](QRgb P) { return qAlpha(P) != 0; }), TRect());
            continue;
        }
        ASSERT_EQ(Button->Faces.size(), 1u);
        EXPECT_EQ(Button->Faces[0].Color, *C.Face);
        EXPECT_FLOAT_EQ(Button->Faces[0].Opacity, C.Opacity);
        // The face is given in the button's own coordinates: a button from (10, 10) to (90, 40)
        // paints (0, 0, 80, 30).
        EXPECT_EQ(Button->Faces[0].Rect, TRect(0, 0, 80, 30));
        // The face is the glass texture, stretched over the button.
        EXPECT_EQ(PixelBox(Image, [](QRgb P) { return qAlpha(P) != 0; }), TRect(10, 10, 90, 40));
        KEST_SAVE_IMAGE_ON_FAILURE(Image, "ShadeButtonFace");
    }
}

TEST(ShadeButtonTest, IconCentredWithoutTextLeftWithFivePixelGapBeforeText)
{
    struct TCase
    {
        QString Text;
        bool Pressed;
        // The button is 100 by 30 at (10, 10) and keeps 5 pixels free at each side. A lone 10 by
        // 10 icon lands at x = 10 + 5 + (90 - 10) / 2 = 55 and y = 10 + 10 = 20. Pressing moves it
        // by one pixel both ways, to (56, 21).
        TPoint IconAt;
    } Cases[] = {
        {QString(), false, {10 + 5 + (90 - 10) / 2, 10 + 10}},
        {QString(), true, {10 + 5 + (90 - 10) / 2 + 1, 10 + 10 + 1}},
        {QStringLiteral("Abc"), false, {10 + 5, 10 + 10}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString() + (C.Pressed ? " pressed" : ""));
        TButtonHost Host;
        auto *Button = new TKestGridShadeButtonPrimitive(Host.Root);
        Button->SetRect(TRect(10, 10, 110, 40));
        Button->SetAutoRaise(true);
        Button->SetText(C.Text);
        Button->SetIcon(SolidImage(10, 10, 0xFFFF0000));
        if (C.Pressed)
            Host.Press(12, 12);
        const QImage Image = Host.Render();
        const TRect Icon = PixelBox(Image, IsRed);
        EXPECT_EQ(Icon, TRect(C.IconAt, C.IconAt + TPoint(10, 10)));
        if (!C.Text.isEmpty()) {
            const TRect Text = PixelBox(Image, IsTextBlue);
            ASSERT_FALSE(Text.IsEmpty());
            // With text the icon takes x 15 to 25, so the first glyph pixel is expected from 30 to
            // 32.
            EXPECT_GE(Text.Left, Icon.Right + 5);
            EXPECT_LE(Text.Left, Icon.Right + 7); // the glyph's own side bearing
        }
        KEST_SAVE_IMAGE_ON_FAILURE(Image, "ShadeButtonIconText");
    }
}

TEST(ShadeButtonTest, SizeHintIsTheHeaderSizeOfItsTextWidenedForAnIcon)
{
    TButtonHost Host;
    auto *Button = new TKestGridShadeButtonPrimitive(Host.Root);
    Button->SetText(QStringLiteral("Filter text"));
    // The expected size comes from the same metrics call that sizes a column header, so the test
    // does not depend on the font installed.
    const TSize Expected = Host.Grid.GetMetrics()->column_sizeHint(nullptr, Host.Grid.Font(), 1.0,
                                                                   QStringLiteral("Filter text"));
    EXPECT_EQ(Button->SizeHint(), Expected);
    QImage Icon = SolidImage(8, 8, 0xFFFF0000);
    Button->SetIcon(Icon);
    Icon.fill(0xFF00FF00); // the button keeps its own copy
    EXPECT_EQ(Button->GetIcon().pixel(0, 0), 0xFFFF0000u);
    // An icon widens the hint by the height plus 6, whatever the icon's own size: 80 by 22 would
    // become 108 by 22.
    EXPECT_EQ(Button->SizeHint(), TSize(Expected.cx + Expected.cy + 6, Expected.cy));
}

TEST(ShadeButtonTest, ClicksOnlyWhenReleasedOverItAndSubButtonsForwardPointerEvents)
{
    TButtonHost Host;
    auto *Parent = new TEventParent(Host.Root);
    // The parent covers the whole host and the button sits at (10, 10) in it, which gives the
    // offset checked at the end.
    Parent->SetRect(TRect(0, 0, 200, 100));
    auto *Button = new TKestGridShadeButtonPrimitive(Parent);
    Button->SetRect(TRect(10, 10, 60, 30));
    int Clicks = 0;
    Button->FOnClick = [&](TKestGridShadeButtonPrimitive *Sender) {
        EXPECT_EQ(Sender, Button);
        ++Clicks;
    };

    Host.Press(20, 20);
    Host.Release(20, 20);
    EXPECT_EQ(Clicks, 1);
    // Pressed on the button but released at (150, 80), outside it. The count stays at 1, so
    // letting go elsewhere cancels the click.
    Host.Press(20, 20);
    Host.MoveTo(150, 80);
    Host.Release(150, 80);
    EXPECT_EQ(Clicks, 1);

    // A plain button keeps its pointer events; a sub-button passes them on, in the
    // parent's coordinates.
    auto Deliver = [&] {
        // Emptied for each delivery, so the result holds only the events of this round. The
        // handlers are called directly and no hit test is involved.
        Parent->Log.clear();
        Button->MouseEnterEvent(TPoint(1, 1));
        Button->MouseMoveEvent(TPoint(15, 12), {});
        Button->MouseLeaveEvent();
        return Parent->Log;
    };
    EXPECT_TRUE(Deliver().empty());
    Button->SetSubButton(true);
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"enter", "move", "leave"}));
    // The move was sent at (15, 12) in the button; adding the button's origin of (10, 10) gives
    // (25, 22).
    EXPECT_EQ(Parent->LastPos, TPoint(25, 22));
}

TEST(CloseButtonTest, ImageFollowsPressAndOverShiftedOnlyWhenBoth)
{
    struct TCase
    {
        bool Pressed;
        bool Over;
        const char *Resource;
        // Pixels the image moves right and down. A press with the pointer away shows the same
        // image as one with the pointer over it, but without the shift.
        int Shift;
    } Cases[] = {
        {false, false, "grid_header_tab_close_png", 0},
        {false, true, "grid_header_tab_close_over_png", 0},
        {true, false, "grid_header_tab_close_press_png", 0},
        {true, true, "grid_header_tab_close_press_png", 1},
    };
    TButtonHost Host;
    auto *Button = new TKestGridCloseButtonPrimitive(Host.Root);
    EXPECT_EQ(Button->SizeHint(), TSize(13, 13));
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Resource);
        const QImage Texture = LoadDataGridBitmap(QString::fromLatin1(C.Resource));
        ASSERT_FALSE(Texture.isNull());
        QImage Drawn(30, 30, QImage::Format_ARGB32_Premultiplied);
        Drawn.fill(Qt::transparent);
        {
            QPainter Canvas(&Drawn);
            TKestPainter Painter(Canvas, 1.0);
            // Paint takes the two states as arguments, so one button serves all four cases without
            // any mouse calls.
            Button->Paint(Painter, TRect(0, 0, 30, 30), C.Pressed, C.Over);
        }
        QImage Expected(30, 30, QImage::Format_ARGB32_Premultiplied);
        Expected.fill(Qt::transparent);
        {
            QPainter Canvas(&Expected);
            // Integer division centres the image; if the difference is odd, the spare pixel ends
            // up at the right and bottom.
            Canvas.drawImage((30 - Texture.width()) / 2 + C.Shift, (30 - Texture.height()) / 2 + C.Shift, Texture);
        }
        EXPECT_EQ(Drawn, Expected);
        KEST_SAVE_IMAGE_ON_FAILURE(Drawn, "CloseButtonPaint");
    }
}

TEST(CloseButtonTest, PressedButtonShowsThePressImageUnshiftedOnceThePointerLeft)
{
    TButtonHost Host;
    auto *Button = new TKestGridCloseButtonPrimitive(Host.Root);
    Button->SetRect(TRect(20, 20, 33, 33));
    Host.Press(25, 25);
    Host.MoveTo(150, 80);
    // Confirms the state under test, held down with the pointer away, before its picture is
    // judged.
    ASSERT_TRUE(Button->IsLeftButtonPressed());
    ASSERT_FALSE(Button->IsMouseOver());
    // Cuts out the button's 13 by 13 area. QImage compares the format too, so both images have to
    // be in the same one.
    const QImage Image = Host.Render().copy(20, 20, 13, 13).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const QImage Press = LoadDataGridBitmap(QStringLiteral("grid_header_tab_close_press_png"));
    QImage Expected(13, 13, QImage::Format_ARGB32_Premultiplied);
    Expected.fill(Qt::transparent);
    {
        QPainter Canvas(&Expected);
        Canvas.drawImage((13 - Press.width()) / 2, (13 - Press.height()) / 2, Press);
    }
    EXPECT_EQ(Image, Expected);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "CloseButtonPressedLeft");
}

TEST(ShadowedWindowTest, ShadowFollowsTheWindowFiftyLargerOneZBelow)
{
    TButtonHost Host(400, 300);
    auto *Window = new TSolidWindow(Host.Root);
    TKestGridShadowPrimitive *Shadow = Window->GetShadow();
    ASSERT_NE(Shadow, nullptr);
    // The shadow is a sibling of the window, not its child, so it can lie behind the window and
    // reach beyond it.
    EXPECT_EQ(Shadow->ParentGP(), Host.Root);
    EXPECT_TRUE(Shadow->GetTransparent());
    const TShadowEffect &Effect = Shadow->GetEffect();
    EXPECT_EQ(Effect.Softness, 0.5);
    EXPECT_EQ(Effect.ShadowColor, 0xFF000000u);
    EXPECT_EQ(Effect.Distance, 4);
    EXPECT_EQ(Effect.Opacity, 0.5);
    EXPECT_EQ(Effect.Direction, 45);

    Window->SetZIndex(7);
    Window->SetRect(TRect(100, 100, 200, 150));
    // The window's rectangle grows by 50 on every side, which leaves room for the blur: (100, 100,
    // 200, 150) becomes (50, 50, 250, 200).
    EXPECT_EQ(Shadow->GetRect(), TRect(50, 50, 250, 200));
    EXPECT_EQ(Shadow->ZIndex(), 6);
    Window->SetRect(TRect(120, 90, 220, 140));
    EXPECT_EQ(Shadow->GetRect(), TRect(70, 40, 270, 190));

    // Only the x direction is fixed. The checks below expect the shadow to take on that flag and
    // to leave y free.
    TKestGraphicPrimitive::SetFixedGPX(Window, true);
    Window->SetWinVisible(false);
    EXPECT_FALSE(Window->GetVisibility());
    EXPECT_FALSE(Shadow->GetVisibility());
    Window->SetWinVisible(true);
    EXPECT_TRUE(Shadow->GetVisibility());
    EXPECT_TRUE(TKestGraphicPrimitive::IsGPFixedX(Shadow));
    EXPECT_FALSE(TKestGraphicPrimitive::IsGPFixedY(Shadow));

    // The shadow paints the window's face, and a soft shadow below and right of it.
    const QImage Image = Host.Render();
    EXPECT_EQ(Image.pixel(170, 115), 0xFFFFFFFFu);
    // The window now covers (120, 90) to (220, 140), so this is its last pixel at the bottom right
    // and must still be plain white.
    EXPECT_EQ(Image.pixel(219, 139), 0xFFFFFFFFu);
    // Three pixels right of the window's edge, where only the shadow can paint. At an opacity of
    // 0.5 its alpha cannot pass 128.
    const int ShadowAlpha = qAlpha(Image.pixel(223, 133));
    EXPECT_GT(ShadowAlpha, 20);
    EXPECT_LE(ShadowAlpha, 128);
    // This point lies inside the shadow's rectangle, which starts at (70, 40), so it is empty
    // because the blur does not reach it and not because of clipping.
    EXPECT_EQ(qAlpha(Image.pixel(130, 50)), 0);    // above-left: no shadow
    EXPECT_EQ(qAlpha(Image.pixel(300, 250)), 0);   // far away
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "ShadowedWindow");
}

TEST(ShadowedWindowTest, FreeingTheWindowFreesItsShadow)
{
    TButtonHost Host(400, 300);
    auto *Window = new TSolidWindow(Host.Root);
    Window->SetRect(TRect(100, 100, 200, 150));
    // The window brought its shadow along, so the root has two children after one was created.
    ASSERT_EQ(Host.Root->ChildrenCount(), 2);
    // Deleting a primitive takes it out of its parent. Here the shadow has to go as well, or it
    // would be left painting a window that is gone.
    delete Window;
    EXPECT_EQ(Host.Root->ChildrenCount(), 0);
    Host.Render(); // nothing left that paints a freed window
}

TEST(ShadowEffectTest, ShadowIsTheBlurredShapeCastDownRightAtHalfOpacity)
{
    QImage Bitmap(80, 80, QImage::Format_ARGB32_Premultiplied);
    Bitmap.fill(Qt::transparent);
    {
        QPainter Canvas(&Bitmap);
        Canvas.fillRect(QRect(20, 20, 40, 40), QColor(255, 0, 0));
    }
    TShadowEffect Effect;
    // Works in place: the red square goes in, and the same bitmap comes out holding the shadow.
    Effect.ProcessEffect(Bitmap);
    // A distance of 4 at 45 degrees is 4 * 0.707 = 2.83 in each direction, rounded to 3. The
    // square's middle moves from 40 to 43.
    const int Offset = RoundHalfEven(4 * std::cos(M_PI / 4)); // 3
    // Black at (about) half opacity in the shifted shape's middle, fading at its edges,
    // nothing far from it.
    EXPECT_EQ(Bitmap.pixel(40 + Offset, 40 + Offset) & 0x00FFFFFFu, 0u);
    EXPECT_GT(qAlpha(Bitmap.pixel(40 + Offset, 40 + Offset)), 110);
    EXPECT_LE(qAlpha(Bitmap.pixel(40 + Offset, 40 + Offset)), 128);
    // The left edge of the shifted square is at x = 23. Blurring spreads the edge evenly to both
    // sides, so about half of the full alpha is left there, near 64 of 128.
    const int EdgeAlpha = qAlpha(Bitmap.pixel(20 + Offset, 40 + Offset));
    EXPECT_GT(EdgeAlpha, 30);
    EXPECT_LT(EdgeAlpha, 100);
    EXPECT_EQ(qAlpha(Bitmap.pixel(2, 2)), 0);
    // Symmetric around the shifted centre (the blur itself does not move the shape).
    EXPECT_NEAR(qAlpha(Bitmap.pixel(20 + Offset - 4, 40 + Offset)), qAlpha(Bitmap.pixel(59 + Offset + 4, 40 + Offset)), 2);
}

TEST(CheckBoxPrimitiveTest, SizeHintCutsTheWidthToTheHeightAndStateGoesToTheCheckBox)
{
    TButtonHost Host;
    auto *Parent = new TEventParent(Host.Root);
    Parent->SetRect(TRect(0, 0, 200, 100));
    auto *Box = new TKestGridCheckBoxPrimitive(Parent);
    ASSERT_NE(Box->CheckBox(), nullptr);
    Box->SetText(QStringLiteral("A caption that makes the check box wide"));
    const QSize Native = Box->CheckBox()->sizeHint();
    // The cut to the height can be seen only if the native box is wider than it is high, so this
    // is made certain first.
    ASSERT_GT(Native.width(), Native.height());
    const TSize Hint = Box->SizeHint();
    // The frame adds one pixel at the top and one at the bottom. The width then follows the
    // height, so the long caption does not count.
    EXPECT_EQ(Hint.cy, Native.height() + 2); // the embed primitive's frame
    EXPECT_EQ(Hint.cx, Hint.cy);

    Box->SetChecked(true);
    EXPECT_TRUE(Box->IsChecked());
    EXPECT_TRUE(Box->CheckBox()->isChecked());
    // Changed on the widget this time, behind the primitive's back. IsChecked must follow, so the
    // primitive may not keep a state of its own.
    Box->CheckBox()->setChecked(false);
    EXPECT_FALSE(Box->IsChecked());

    // Enter and leave reach the parent without a SetSubButton call, which the shade button needs.
    Box->MouseEnterEvent(TPoint(1, 1));
    Box->MouseLeaveEvent();
    EXPECT_EQ(Parent->Log, (std::vector<std::string>{"enter", "leave"}));
}

TEST(GlassButtonTest, GlassFaceWhileHoveredOrPressedIconCentred)
{
    TKestGlassButton Button;
    Button.resize(40, 30);
    Button.SetIcon(SolidImage(10, 10, 0xFFFF0000));
    auto Render = [&] {
        QImage Image(40, 30, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        // With DrawChildren alone the widget's background is not filled in, so pixels the button
        // does not paint stay transparent and can be told from its face.
        Button.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
        return Image;
    };
    const QImage Idle = Render();
    // A 10 by 10 icon in a 40 by 30 button starts at (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10.
    // Hovering must not move it.
    EXPECT_EQ(PixelBox(Idle, IsRed), TRect(15, 10, 25, 20));
    EXPECT_EQ(qAlpha(Idle.pixel(3, 15)), 0);

    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The enter event is sent by hand because the button is not shown and no real pointer can
    // enter it.
    QCoreApplication::sendEvent(&Button, &Enter);
    ASSERT_TRUE(Button.IsMouseOver());
    const QImage Hovered = Render();
    EXPECT_NE(qAlpha(Hovered.pixel(3, 15)), 0);
    EXPECT_EQ(PixelBox(Hovered, IsRed), TRect(15, 10, 25, 20));

    // Sets the pressed look without a click. The pointer still counts as over the button, so the
    // two images differ by the press alone.
    Button.setDown(true);
    const QImage Pressed = Render();
    // Darkened inside the face's inset (2 left and right, 3 top and bottom), not outside.
    EXPECT_LT(qGray(Pressed.pixel(5, 15)), qGray(Hovered.pixel(5, 15)));
    // The column x = 0 lies outside the 2-pixel inset, so pressing must leave it exactly as it was
    // when hovered.
    EXPECT_EQ(Pressed.pixel(0, 15), Hovered.pixel(0, 15));
    KEST_SAVE_IMAGE_ON_FAILURE(Pressed, "GlassButtonPressed");
}

TEST(GlassButtonTest, DefaultIconIsTheGridCrossAndIconsAreCopied)
{
    TKestGlassButton Button;
    EXPECT_EQ(Button.GetIcon(), LoadDataGridBitmap(QStringLiteral("gridcross_png")));
    QImage Icon = SolidImage(4, 4, 0xFF00FF00);
    Button.SetIcon(Icon);
    // Repainting the caller's image after the call must not reach the button, whose icon stays
    // green.
    Icon.fill(0xFFFF0000);
    EXPECT_EQ(Button.GetIcon().pixel(0, 0), 0xFF00FF00u);
    int Clicks = 0;
    Button.OnClick = [&](TKestGlassButton *Sender) {
        EXPECT_EQ(Sender, &Button);
        ++Clicks;
    };
    // click() presses and releases in one call, so OnClick has to run once, with the button itself
    // as the sender.
    Button.click();
    EXPECT_EQ(Clicks, 1);
}
