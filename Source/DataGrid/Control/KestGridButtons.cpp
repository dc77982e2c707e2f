/*
 * Implements the grid's small painted controls: buttons, an embedded check box, and popup windows
 * with a soft shadow. The button classes share one base that turns mouse events into repaints and
 * clicks; derived buttons change the size, the texture or the whole painting. A shadowed window
 * and its shadow are two linked primitives that follow each other's position, visibility and
 * lifetime. Text sizes, margins and themes come from the hosting grid, with fallbacks when the
 * primitive sits in another kind of control.
 */
#include "KestGridButtons.h"

#include <QCheckBox>
#include <QPainter>

#include <cmath>
#include <vector>

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridMetrics.h"
#include "KestGridThemeManager.h"
#include "KestGraphicControl.h"
#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"
#include "KestThemeManager.h"

namespace {

// Widths of the texture's edge strips for the nine-part drawing: corners keep their size while the
// middle stretches to the button.
constexpr int FaceMarginLeft = 6;
constexpr int FaceMarginTop = 6;
constexpr int FaceMarginRight = 5;
constexpr int FaceMarginBottom = 5;
constexpr int PushFaceMargin = 2;
constexpr int IconTextSpacing = 5;
constexpr int SmallButtonSize = 13;

TKestCustomDataGrid *GridOf(const TKestGraphicPrimitive *Primitive)
{
    // Gives nullptr when the host is not a grid; the helpers here take that as the sign to use
    // their fallback.
    return dynamic_cast<TKestCustomDataGrid *>(Primitive->GraphicControl());
}

constexpr int DefaultHeaderMargin = 5; // the grid metrics' header margin

int GridHeaderMargin(const TKestGraphicPrimitive *Primitive)
{
    if (TKestCustomDataGrid *Grid = GridOf(Primitive))
        return Grid->GetMetrics()->GetPixelMetric(TKEstGridMetrics::pmHeaderMargin);
    return DefaultHeaderMargin;
}


// Blurs the alpha channel A (W x H) in place with three box passes per axis, which
// approximates a gaussian of the same radius.
void BlurAlpha(std::vector<int> &A, int W, int H, int Radius)
{
    if (Radius <= 0 || W <= 0 || H <= 0)
        return;
    std::vector<int> Line;
    // Averages Lines lines of Count cells each. Stride is the step between cells of one line and
    // LineStride the step between line starts, so the same code runs along rows (1, W) and down
    // columns (W, 1).
    auto BoxPass = [&](int Count, int Stride, int Lines, int LineStride) {
        Line.resize(size_t(Count));
        const int Window = 2 * Radius + 1;
        for (int L = 0; L < Lines; ++L) {
            int *Base = A.data() + size_t(L) * size_t(LineStride);
            // The averages overwrite the line in place, so the sums must read from a copy of the
            // old values.
            for (int I = 0; I < Count; ++I)
                Line[size_t(I)] = Base[size_t(I) * size_t(Stride)];
            int Sum = 0;
            for (int I = -Radius; I <= Radius; ++I)
                Sum += (I >= 0 && I < Count) ? Line[size_t(I)] : 0;
            for (int I = 0; I < Count; ++I) {
                Base[size_t(I) * size_t(Stride)] = Sum / Window;
                // Slides the window by one cell, dropping the leftmost value and adding the next
                // on the right, so the cost per cell does not grow with the radius.
                const int Out = I - Radius, In = I + Radius + 1;
                Sum -= (Out >= 0) ? Line[size_t(Out)] : 0;
                Sum += (In < Count) ? Line[size_t(In)] : 0;
            }
        }
    };
    for (int Pass = 0; Pass < 3; ++Pass) {
        BoxPass(W, 1, H, W);
        BoxPass(H, W, W, 1);
    }
}

} // namespace

TSize GridTextSizeHint(const TKestGraphicPrimitive *Primitive, const QFont &Font, const QString &Text)
{
    if (TKestCustomDataGrid *Grid = GridOf(Primitive))
        return Grid->GetMetrics()->column_sizeHint(nullptr, Font, 1.0, Text);
    // An empty text still gets a full line's height, so a button without text is not flattened.
    // With a font height of 14 the result is 10 x 24, the margin of 5 being added on both sides.
    const TSize Extent = Text.isEmpty() ? TSize(0, GridFontHeight(Primitive, Font))
                                        : GridTextExtent(Primitive, Font, Text);
    return TSize(Extent.cx + 2 * DefaultHeaderMargin, Extent.cy + 2 * DefaultHeaderMargin);
}

TSize GridTextExtent(const TKestGraphicPrimitive *Primitive, const QFont &Font, const QString &Text)
{
    if (TKestCustomDataGrid *Grid = GridOf(Primitive))
        return Grid->GetMetrics()->BoundedText(Font, Text, false);
    // This path needs a primitive that has a graphic control, because the scale is read from it.
    const TKestCanvasInfo Canvas{Font, Primitive->GraphicControl()->GetControlScale()};
    return MeasureBoundedText(&Canvas, Text, false, &Font);
}

int GridFontHeight(const TKestGraphicPrimitive *Primitive, const QFont &Font)
{
    if (TKestCustomDataGrid *Grid = GridOf(Primitive))
        return Grid->GetMetrics()->FontHeight(Font);
    const TKestCanvasInfo Canvas{Font, Primitive->GraphicControl()->GetControlScale()};
    return FontLineHeight(&Canvas, &Font);
}


// ---------------------------------------------------------------------------------
// Shadow effect

int TShadowEffect::BlurRadius() const
{
    // Softness 0.5 gives a radius of 8. A negative softness gives 0, which makes BlurAlpha return
    // at once and leaves a hard-edged shadow.
    return std::max(0, RoundHalfEven(Softness * 16));
}

// Replaces the bitmap by its shadow alone: the alpha channel is shifted, blurred and filled with
// the shadow colour, and the source colours are lost. The size stays the same, so whatever is
// shifted or blurred past the edges is cut off; the caller must leave an empty margin. A null
// bitmap is left as it is.
void TShadowEffect::ProcessEffect(QImage &Bitmap) const
{
    if (Bitmap.isNull())
        return;
    // A known 32-bit format lets the rows below be read as QRgb whatever format came in.
    const QImage Source = Bitmap.convertToFormat(QImage::Format_ARGB32);
    const int W = Source.width(), H = Source.height();
    const double Angle = Direction * M_PI / 180.0;
    // Direction is in degrees and y grows downwards, so 0 points right and 90 points down.
    // Distance 4 at 45 degrees gives 2.83 on each axis, rounded to a shift of 3 right and 3 down.
    const int DX = RoundHalfEven(Distance * std::cos(Angle));
    const int DY = RoundHalfEven(Distance * std::sin(Angle));

    std::vector<int> Alpha(size_t(W) * size_t(H), 0);
    for (int Y = 0; Y < H; ++Y) {
        // Works backwards from the target pixel to the source pixel; targets whose source lies
        // outside the image keep alpha 0.
        const int SY = Y - DY;
        if (SY < 0 || SY >= H)
            continue;
        const auto *Line = reinterpret_cast<const QRgb *>(Source.constScanLine(SY));
        for (int X = 0; X < W; ++X) {
            const int SX = X - DX;
            if (SX >= 0 && SX < W)
                Alpha[size_t(Y) * size_t(W) + size_t(X)] = qAlpha(Line[SX]);
        }
    }
    BlurAlpha(Alpha, W, H, BlurRadius());

    // Joins the effect's opacity with the colour's own alpha. Opacity 0.5 with an opaque colour
    // gives 0.5, so a fully covered pixel of 255 ends at 128.
    const double Scale = std::clamp(Opacity, 0.0, 1.0) * AlphaOf(ShadowColor) / 255.0;
    QImage Result(W, H, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < H; ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Result.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            const int A = std::clamp(RoundHalfEven(Alpha[size_t(Y) * size_t(W) + size_t(X)] * Scale), 0, 255);
            // The result format is premultiplied, so the colour channels must be scaled by the
            // alpha before they are stored.
            Line[X] = qPremultiply(qRgba(RedOf(ShadowColor), GreenOf(ShadowColor), BlueOf(ShadowColor), A));
        }
    }
    // The new image starts with a ratio of 1; without this copy, a bitmap for a dense screen would
    // be drawn at another size.
    Result.setDevicePixelRatio(Bitmap.devicePixelRatio());
    Bitmap = Result;
}

// ---------------------------------------------------------------------------------
// Shadow and shadowed window

TKestGridShadowPrimitive::TKestGridShadowPrimitive(TKestGridWinShadowedPrimitive *Primitive,
                                                   TKestGraphicPrimitive *Parent)
    : TKestGraphicPrimitive(Parent), FPrimitive(Primitive), FEffect(std::make_unique<TShadowEffect>())
{
    SetTransparent(true);
    // The border is the room around the window into which the shifted and blurred shadow can
    // spread.
    SetBorder(ShadowBorder);
    FEffect->Softness = 0.5;
    FEffect->ShadowColor = 0xFF000000;
    FEffect->Distance = 4;
    FEffect->Opacity = 0.5;
    FEffect->Direction = 45;
}

TKestGridShadowPrimitive::~TKestGridShadowPrimitive()
{
    // Window and shadow point at each other. Whichever is destroyed first clears the other's
    // pointer, so the survivor does not use a dead object.
    if (FPrimitive)
        FPrimitive->FShadow = nullptr;
}

void TKestGridShadowPrimitive::PaintEvent(TKestPainter &Painter)
{
    if (!FPrimitive || GetWidth() <= 0 || GetHeight() <= 0)
        return;
    QImage Bitmap(GetWidth(), GetHeight(), QImage::Format_ARGB32_Premultiplied);
    Bitmap.fill(Qt::transparent);
    {
        QPainter Canvas(&Bitmap);
        TKestPainter Offscreen(Canvas, 1.0);
        // Skips the border, so the window's background lies in the bitmap where the window itself
        // lies over this primitive.
        Offscreen.Translate(BorderLeft(), BorderTop());
        FPrimitive->PaintBackground(Offscreen);
    }
    Painter.DrawBitmap(TPoint(0, 0), Bitmap, true);
    // Turns the drawn background into its shadow, so the shadow takes the exact shape the window
    // paints, rounded corners included.
    FEffect->ProcessEffect(Bitmap);
    Painter.DrawBitmap(TPoint(0, 0), Bitmap, true);

    Painter.Save();
    Painter.Translate(BorderLeft(), BorderTop());
    // The background is painted once more, directly and on top, because the shadow just drawn also
    // covers the window's own area.
    FPrimitive->PaintBackground(Painter);
    Painter.Restore();
}

// Deliberately empty: the border area belongs to the shadow that PaintEvent draws there.
void TKestGridShadowPrimitive::PaintBorder(TKestPainter &)
{
}

// The shadow is created under the same parent, as a sibling and not a child, so it can lie below
// the window in z-order and reach beyond its bounds.
TKestGridWinShadowedPrimitive::TKestGridWinShadowedPrimitive(TKestGraphicPrimitive *Parent)
    : TKestGraphicPrimitive(Parent), FShadow(new TKestGridShadowPrimitive(this, Parent))
{
    // A window over the rows: the rows' live check boxes must not show through it.
    SetCoversWidgets(true);
}

TKestGridWinShadowedPrimitive::~TKestGridWinShadowedPrimitive()
{
    if (FShadow) {
        // Unlinks first, so the shadow's destructor does not write back into this half-destroyed
        // window.
        FShadow->FPrimitive = nullptr;
        delete FShadow;
        FShadow = nullptr;
    }
}

void TKestGridWinShadowedPrimitive::RectChangedEvent(const TRect &Rect)
{
    if (FShadow) {
        // The shadow's rectangle is the window's, grown by the shadow's border on each side. With
        // a border of 10, a window at (100, 50, 300, 200) gets a shadow at (90, 40, 310, 210).
        FShadow->SetRect(TRect(Rect.Left - FShadow->BorderLeft(), Rect.Top - FShadow->BorderTop(),
                               Rect.Right + FShadow->BorderRight(), Rect.Bottom + FShadow->BorderBottom()));
        // One level below the window, so the shadow is drawn behind it.
        FShadow->SetZIndex(ZIndex() - 1);
        FShadow->SetVisibility(GetVisibility());
    }
    TKestGraphicPrimitive::RectChangedEvent(Rect);
}

void TKestGridWinShadowedPrimitive::PaintPopupFrame(TKestPainter &Painter, const TKestPainterPath &Path,
                                                    const TBrush &Brush, TAlphaColor FrameColor)
{
    // An opaque black layer goes under the brush, so a translucent brush blends with black and the
    // rows behind do not show through.
    const TBrush Black(TBrushKind::Solid, 0xFF000000);
    Painter.FillPath(Path, &Black);
    Painter.FillPath(Path, &Brush);
    Painter.Save();
    Painter.SetPenColor(FrameColor);
    Painter.SetPenThickness(1);
    Painter.DrawPath(Path);
    Painter.Restore();
}

void TKestGridWinShadowedPrimitive::SetWinVisible(bool Visible)
{
    // The window and its shadow are repainted where they show: before they hide, so that
    // the area they leave is painted again without them.
    const auto Repaint = [this] {
        Update();
        if (FShadow)
            FShadow->Update();
    };
    if (!Visible)
        Repaint();
    SetVisibility(Visible);
    if (FShadow) {
        FShadow->SetVisibility(Visible);
        // The shadow takes over the window's fixed flags for both axes, so the two are positioned
        // by the same rule.
        SetFixedGPX(FShadow, IsGPFixedX(this));
        SetFixedGPY(FShadow, IsGPFixedY(this));
    }
    if (Visible)
        Repaint();
}

// ---------------------------------------------------------------------------------
// Check box

TKestGridCheckBoxPrimitive::TKestGridCheckBoxPrimitive(TKestGraphicPrimitive *Parent, bool)
    : TKestEmbedGraphicPrimitive(Parent->GraphicControl(), Parent)
{
    SetWidget(new QCheckBox());
}

QCheckBox *TKestGridCheckBoxPrimitive::CheckBox() const
{
    // The cast is unchecked and relies on the constructor having installed a QCheckBox; putting
    // another kind of widget into this primitive would break each method that uses it.
    return static_cast<QCheckBox *>(GetWidget());
}

TSize TKestGridCheckBoxPrimitive::SizeHint()
{
    TSize Size = TKestEmbedGraphicPrimitive::SizeHint();
    // Caps the width at the height, leaving a square for the box: a hint of 80 x 20 becomes 20 x
    // 20, while 16 x 20 stays.
    if (Size.cx > Size.cy)
        Size.cx = Size.cy;
    return Size;
}

void TKestGridCheckBoxPrimitive::MouseEnterEvent(const TPoint &Pos)
{
    TKestEmbedGraphicPrimitive::MouseEnterEvent(Pos);
    // The parent is told as well, so it counts as hovered while the mouse is over the box. The
    // position goes through site coordinates because each primitive has its own origin;
    // MouseLeaveEvent is the counterpart.
    if (ParentGP())
        ParentGP()->MouseEnterEvent(ParentGP()->MapFromSite(MapToSite(Pos)));
}

void TKestGridCheckBoxPrimitive::MouseLeaveEvent()
{
    TKestEmbedGraphicPrimitive::MouseLeaveEvent();
    if (ParentGP())
        ParentGP()->MouseLeaveEvent();
}

void TKestGridCheckBoxPrimitive::SetText(const QString &Text)
{
    CheckBox()->setText(Text);
}

void TKestGridCheckBoxPrimitive::SetChecked(bool Checked)
{
    CheckBox()->setChecked(Checked);
}

bool TKestGridCheckBoxPrimitive::IsChecked() const
{
    return CheckBox()->isChecked();
}

void TKestGridCheckBoxPrimitive::SetFont(const QFont &Font)
{
    CheckBox()->setFont(Font);
}

// ---------------------------------------------------------------------------------
// Shade button

TKestGridShadeButtonPrimitive::TKestGridShadeButtonPrimitive(TKestGraphicPrimitive *Parent)
    : TKestStyledGraphicPrimitive(Parent->GraphicControl(), Parent)
{
    InitTexture();
}

TKestGridShadeButtonPrimitive::~TKestGridShadeButtonPrimitive() = default;

void TKestGridShadeButtonPrimitive::Click()
{
    if (FOnClick)
        FOnClick(this);
}

QImage TKestGridShadeButtonPrimitive::CreateTexture()
{
    return LoadDataGridBitmap(QStringLiteral("glass_background_rounded_png"));
}

// The colour argument is ignored: the face is the texture, and the button's state shows through
// the opacity that PaintEvent sets beforehand.
void TKestGridShadeButtonPrimitive::PaintButtonFace(TKestPainter &Painter, TAlphaColor, const TRect &Rect)
{
    DrawBitmapNineGrid(Painter, Rect, FTexture, FaceMarginLeft, FaceMarginTop, FaceMarginRight, FaceMarginBottom);
}

TKestPalette TKestGridShadeButtonPrimitive::GetPalette()
{
    TKestPalette Palette = GraphicControl()->GetPalette();
    const TKestPalette &Shade = *GridThemeManagerOf(this).ShadePalette();
    // Only Mid, Light and Dark come from the theme's shade palette, in each colour group; other
    // roles, such as the button text, stay those of the control.
    for (int Group = 0; Group < TKestPalette::GroupCount; ++Group)
        for (TKestPalette::TColorRole Role : {TKestPalette::Mid, TKestPalette::Light, TKestPalette::Dark})
            Palette.SetColor(Group, Role, Shade.GetColor(Group, Role));
    return Palette;
}

QFont TKestGridShadeButtonPrimitive::ButtonFont() const
{
    return GraphicControl()->Font();
}

bool TKestGridShadeButtonPrimitive::IsShownPressed() const
{
    // Dragging off the button while holding the mouse button lifts the pressed look, and dragging
    // back restores it.
    return IsLeftButtonPressed() && IsMouseOverRecursive();
}

TSize TKestGridShadeButtonPrimitive::SizeHint()
{
    TSize Size = GridTextSizeHint(this, ButtonFont(), FText);
    // Reserves a square of the hint's height plus 6 for the icon, whatever the icon's real width:
    // a text hint of 60 x 24 becomes 90 x 24.
    if (!FIcon.isNull() && FIcon.width() > 0 && FIcon.height() > 0)
        Size.cx += Size.cy + 6;
    return Size;
}

void TKestGridShadeButtonPrimitive::PaintEvent(TKestPainter &Painter)
{
    TKestStyledGraphicPrimitive::PaintEvent(Painter);
    const TKestPalette Palette = GetPalette();
    Painter.Save();

    // Zero means no face. That is how an auto-rise button stays flat until it is hovered or
    // pressed; other buttons show a faint face at rest.
    TAlphaColor Face = 0;
    if (IsShownPressed()) {
        Face = Palette.GetDark();
        Painter.SetOpacity(1.0f);
    } else if (IsMouseOverRecursive()) {
        Face = Palette.GetLight();
        Painter.SetOpacity(0.8f);
    } else if (!FAutoRise) {
        Face = Palette.GetMid();
        Painter.SetOpacity(0.7f);
    }
    if (Face != 0) {
        PaintButtonFace(Painter, Face, TRect(0, 0, GetWidth(), GetHeight()));
        // Back to full opacity, or the icon and text would be drawn as faint as the face.
        Painter.SetOpacity(1.0f);
    }

    const int Margin = GridHeaderMargin(this);
    TRect R(Margin, 0, GetWidth() - Margin, GetHeight());
    Painter.SetFont(ButtonFont());
    Painter.SetTextColor(Palette.GetButtonText());
    // Moves only the content, since the face is already painted; the one-pixel shift makes the
    // press visible.
    if (IsLeftButtonPressed() && IsMouseOver())
        Painter.Translate(1, 1);
    const QImage *Icon = FIcon.isNull() ? nullptr : &FIcon;
    // Without text the icon is centred; with text both start at the left margin and a long text is
    // cut with an ellipsis.
    DrawIconAndText(Painter, R, Icon, FText, FText.isEmpty() ? taCenter : taLeftJustify, taVerticalCenter,
                    TKestTextElideMode::ElideRight, TKestIconApperance::IconAlignLeft, TOrientation::Horizontal,
                    IconTextSpacing);
    Painter.Restore();
}

void TKestGridShadeButtonPrimitive::MouseMoveEvent(const TPoint &Pos, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseMoveEvent(Pos, Shift);
    Update();
    // A sub-button lies on another primitive that must keep following the mouse, so moves, enters
    // and leaves are passed to the parent, with positions in the parent's coordinates.
    if (FSubButton && ParentGP())
        ParentGP()->MouseMoveEvent(ParentGP()->MapFromSite(MapToSite(Pos)), Shift);
}

void TKestGridShadeButtonPrimitive::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
    Update();
}

void TKestGridShadeButtonPrimitive::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
    Update();
    // Only a release that IsClickTarget accepts counts as a click. Click comes last, so nothing in
    // this method touches the button after the handler has run.
    if (IsClickTarget(this, Pos, Button, Shift))
        Click();
}

void TKestGridShadeButtonPrimitive::MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseDblClickEvent(Pos, Button, Shift);
    Update();
}

void TKestGridShadeButtonPrimitive::MouseEnterEvent(const TPoint &Pos)
{
    TKestStyledGraphicPrimitive::MouseEnterEvent(Pos);
    Update();
    if (FSubButton && ParentGP())
        ParentGP()->MouseEnterEvent(ParentGP()->MapFromSite(MapToSite(Pos)));
}

void TKestGridShadeButtonPrimitive::MouseLeaveEvent()
{
    TKestStyledGraphicPrimitive::MouseLeaveEvent();
    Update();
    if (FSubButton && ParentGP())
        ParentGP()->MouseLeaveEvent();
}

// ---------------------------------------------------------------------------------
// Pin, close and push buttons

TKestGridPinButtonPrimitive::TKestGridPinButtonPrimitive(TKestGridViewBase *View, TKestGraphicPrimitive *Parent)
    : TKestGridShadeButtonPrimitive(Parent), FView(View)
{
}

TSize TKestGridPinButtonPrimitive::SizeHint()
{
    return TSize(SmallButtonSize, SmallButtonSize);
}

// Does not call the inherited painting, so the pin has no glass face or text, just its icon.
void TKestGridPinButtonPrimitive::PaintEvent(TKestPainter &Painter)
{
    Painter.Save();
    if (IsLeftButtonPressed() && IsMouseOver())
        Painter.Translate(1, 1);
    // A missing view or missing options counts as no auto-hide and shows the pin-on icon.
    const bool AutoHide = FView && FView->GetOptions() && FView->GetOptions()->GetFilterPanelAutoHide();
    // Leaves one pixel free on each side, so a 13 x 13 button asks for an 11 x 11 icon and the
    // pressed shift still fits.
    const QImage Icon = GridThemeManagerOf(this).GetIcon(
        AutoHide ? TKestThemeManager::FrozenPinOffIcon : TKestThemeManager::FrozenPinOnIcon,
        TSize(GetWidth() - 2, GetHeight() - 2));
    const TRect Bounds = BoundedRect();
    Painter.DrawBitmap(AlignSizeInRect(taCenter, taVerticalCenter, TSize(Icon.width(), Icon.height()), Bounds),
                       Icon, false);
    Painter.Restore();
}

TKestGridCloseButtonPrimitive::TKestGridCloseButtonPrimitive(TKestGraphicPrimitive *Parent)
    : TKestGridShadeButtonPrimitive(Parent),
      FTexturePress(LoadDataGridBitmap(QStringLiteral("grid_header_tab_close_press_png"))),
      FTextureOver(LoadDataGridBitmap(QStringLiteral("grid_header_tab_close_over_png"))),
      FTexture(LoadDataGridBitmap(QStringLiteral("grid_header_tab_close_png")))
{
}

TSize TKestGridCloseButtonPrimitive::SizeHint()
{
    return TSize(SmallButtonSize, SmallButtonSize);
}

void TKestGridCloseButtonPrimitive::PaintEvent(TKestPainter &Painter)
{
    Paint(Painter, BoundedRect(), IsLeftButtonPressed(), IsMouseOver());
}

void TKestGridCloseButtonPrimitive::Paint(TKestPainter &Painter, const TRect &Rect, bool Pressed, bool Over)
{
    // The pressed image wins even when the mouse has left the button, but the shift below needs
    // both states. Rectangle and states are arguments, so the result does not depend on this
    // primitive's own position or mouse state.
    const QImage &Image = Pressed ? FTexturePress : (Over ? FTextureOver : FTexture);
    Painter.Save();
    if (Pressed && Over)
        Painter.Translate(1, 1);
    Painter.DrawBitmap(AlignSizeInRect(taCenter, taVerticalCenter, TSize(Image.width(), Image.height()), Rect),
                       Image, false);
    Painter.Restore();
}

TKestGridPushButtonPrimitive::TKestGridPushButtonPrimitive(TKestGraphicPrimitive *Parent)
    : TKestGridShadeButtonPrimitive(Parent)
{
    // While the base constructor runs, virtual calls reach the base class's versions; the texture
    // is set up again here so that this class's CreateTexture is the one used.
    InitTexture();
}

void TKestGridPushButtonPrimitive::PaintButtonFace(TKestPainter &Painter, TAlphaColor, const TRect &Rect)
{
    DrawBitmapNineGrid(Painter, Rect, GetTexture(), PushFaceMargin, PushFaceMargin, PushFaceMargin, PushFaceMargin);
}

QImage TKestGridPushButtonPrimitive::CreateTexture()
{
    return LoadDataGridBitmap(QStringLiteral("glass_background_png"));
}

TKestPalette TKestGridPushButtonPrimitive::GetPalette()
{
    return TKestGridShadeButtonPrimitive::GetPalette();
}

TSize TKestGridPushButtonPrimitive::SizeHint()
{
    return TKestGridShadeButtonPrimitive::SizeHint();
}

// ---------------------------------------------------------------------------------

TKestThemeManager &GridThemeManagerOf(const TKestGraphicPrimitive *Primitive)
{
    if (TKestCustomDataGrid *Grid = GridOf(Primitive))
        return *Grid->GetThemeManager();
    // One manager shared by the primitives outside a grid, built on first use and kept until the
    // process ends; callers get a reference and must not delete it.
    static TKestThemeManager Default;
    return Default;
}
