/*
 * Turns a scene's style book into the palette, brushes and shade colour that painting uses, and
 * hands out icons by kind and size. LoadPalette starts from the defaults, lets ReadStyle replace
 * whatever the book declares, and then publishes the result through SetShadePalette and
 * SetShadeColor. Both of these empty the icon cache, because cached icons may be tinted with the
 * old shade; GetIcon fills it again on demand. The noise picture is shared with the grid header
 * brush, so the two are set together.
 */
#include "KestThemeManager.h"

#include "KestResources.h"
#include "KestRounding.h"
#include "KestStyleManager.h"

#include <QPainter>
#include <QtGlobal>

// Other code stores these ordinals; keep the order.
static_assert(TKestThemeManager::TitleBarCloseIcon == 22 && TKestThemeManager::TitleBarMenuIcon == 25);
// Adding or removing a kind stops the build here, a reminder to check the stored ordinals.
static_assert(TKestThemeManager::IconKindCount == 37);

namespace {

// The shade used when the style book has no "headeritemstyle.text" of class Text.
constexpr TAlphaColor DefaultShadeColor = 0xFFF5F5F5;

// The noise texture drawn faintly onto a transparent image of its own size.
QImage MakeShadeBackground()
{
    const QImage Noise = LoadBitmapResource(QStringLiteral("acrylic_noise_png"));
    if (Noise.isNull())
        return QImage();
    QImage Background(Noise.size(), QImage::Format_ARGB32_Premultiplied);
    Background.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted. At an opacity of 0.05 a
        // fully opaque noise pixel ends up with an alpha of about 13 out of 255.
        QPainter Painter(&Background);
        Painter.setOpacity(0.05);
        Painter.drawImage(QRectF(Background.rect()), Noise);
    }
    return Background.convertToFormat(QImage::Format_ARGB32);
}

// The element Name when it exists and has the class, otherwise nullptr.
const TStyleElement *Find(const TStyleElement *Root, const QString &Name, TStyleElementClass Class)
{
    // The class is checked because it decides which fields mean something: callers read FontColor
    // from a Text but Fill from a Rectangle or BrushObject.
    const TStyleElement *Element = Root ? Root->FindStyleResource(Name) : nullptr;
    return Element && Element->Class == Class ? Element : nullptr;
}

const TStyleElement *Find(const TStyleBook &Style, const QString &Name, TStyleElementClass Class)
{
    const TStyleElement *Element = Style.FindStyleResource(Name);
    return Element && Element->Class == Class ? Element : nullptr;
}

// The inner part of a bitmap style element (its source less the cap insets) as an image.
QImage StyleObjectPicture(const TStyleElement &Element)
{
    const TStyleBitmap &Link = Element.Bitmap;
    // An empty source rectangle stands for the whole bitmap.
    const QRectF Source = Link.SourceRect.isEmpty() ? QRectF(Link.Bitmap.rect()) : Link.SourceRect;
    const QMarginsF &Insets = Link.CapInsets;
    const int Width = RoundHalfEven(Source.width() - Insets.left() - Insets.right());
    const int Height = RoundHalfEven(Source.height() - Insets.top() - Insets.bottom());
    if (Width <= 0 || Height <= 0)
        return QImage();
    QImage Picture(Width, Height, QImage::Format_ARGB32_Premultiplied);
    Picture.fill(Qt::transparent);
    {
        QPainter Painter(&Picture);
        // The target starts left of and above the picture, so the caps fall outside and are
        // clipped. For a 30 x 30 source with insets of 5, the picture is 20 x 20 and the element
        // is painted at (-5, -5) in its full 30 x 30.
        Element.Paint(Painter, QRectF(-Insets.left(), -Insets.top(), Source.width(), Source.height()));
    }
    return Picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Brush is written only when True is returned. ReadStyle relies on this: it ignores the answer,
// and a brush the book does not declare keeps the default from Clear.
bool LoadBrushFromStyle(const TStyleBook *Style, const QString &Name, TBrush &Brush, bool SearchChildren)
{
    const TStyleElement *Element = Style ? Style->FindStyleResource(Name) : nullptr;
    if (!Element)
        return false;
    switch (Element->Class) {
    case TStyleElementClass::StyleObject:
        Brush.Kind = TBrushKind::Bitmap;
        Brush.Bitmap = StyleObjectPicture(*Element);
        Brush.WrapMode = Element->Bitmap.CapMode == TStyleCapMode::Tile ? TWrapMode::TileOriginal
                                                                        : TWrapMode::TileStretch;
        return true;
    case TStyleElementClass::BrushObject:
        Brush = Element->Fill;
        return true;
    default:
        break;
    }
    // SearchChildren is for an element that holds its background as a child Rectangle; without it
    // the named element must be a Rectangle itself.
    const TStyleElement *Rectangle = SearchChildren ? Element->FindChildOfClass(TStyleElementClass::Rectangle)
                                     : Element->Class == TStyleElementClass::Rectangle ? Element
                                                                                       : nullptr;
    if (!Rectangle)
        return false;
    Brush = Rectangle->Fill;
    return true;
}

TKestThemeManager::TKestThemeManager()
{
    // A missing image only leaves its picture empty (LoadBitmapResource warns): a
    // program must still start when one resource is absent.
    FShadeBackground = MakeShadeBackground();
    FSelectedDecorBitmap = LoadBitmapResource(QStringLiteral("selected_background_png"));
    FSelectedDecorOverBitmap = LoadBitmapResource(QStringLiteral("selected_background_over_png"));
    FButtonGlassTexture = LoadBitmapResource(QStringLiteral("glass_background_rounded_png"));
    // Comes last, because it puts the noise picture loaded above into the header brush.
    Clear();
}

TKestThemeManager::~TKestThemeManager() = default;

// Only the four title bar kinds have a picture here. The others answer a null image, which GetIcon
// replaces with a transparent one.
QImage TKestThemeManager::CreateIconBitmap(IconKind Kind)
{
    switch (Kind) {
    case TitleBarCloseIcon:
        return LoadBitmapResource(QStringLiteral("titlebar_close-18x18_png"));
    case TitleBarPinIcon:
        return LoadBitmapResource(QStringLiteral("titlebar_pin-18x18_png"));
    case TitleBarPinnedIcon:
        return LoadBitmapResource(QStringLiteral("titlebar_pinned-18x18_png"));
    case TitleBarMenuIcon:
        return LoadBitmapResource(QStringLiteral("indicator_arrowdown-18x18_png"));
    default:
        return QImage();
    }
}

void TKestThemeManager::SetShadePalette(const TKestPalette &Palette)
{
    ClearCache();
    FShadePalette = Palette;
}

void TKestThemeManager::SetShadeBackground(const QImage &Background)
{
    // A deep copy, so the theme shares no pixels with the caller's image. The header brush holds
    // the picture too and has to follow it.
    FShadeBackground = Background.copy();
    FGridHeaderBrush.Bitmap = FShadeBackground;
}

// Resets only the brushes; the palettes, the shade and the cached icons stay as they are.
void TKestThemeManager::Clear()
{
    FWindowBackgroundBrush = TBrush(TBrushKind::Solid, 0xFFA9A9A9);
    FGridBackgroundBrush = TBrush(TBrushKind::Solid, 0xFFFFFFFF);
    FGridLineBrush = TBrush(TBrushKind::Solid, 0xFFD3D3D3);
    FGridHeaderBrush = TBrush(TBrushKind::Bitmap, 0xFF808080);
    FGridHeaderBrush.Bitmap = FShadeBackground;
}

void TKestThemeManager::LoadPalette(const QWidget *Scene)
{
    Clear();
    TKestPalette Palette;
    Palette.SetColor(TKestPalette::Base, 0xFFFFFFFF);
    Palette.SetColor(TKestPalette::AlternateBase, 0xFFD3D3D3);
    Palette.SetColor(TKestPalette::Text, 0xFFA9A9A9);
    Palette.SetColor(TKestPalette::ButtonText, 0xFFA9A9A9);
    Palette.SetColor(TKestPalette::BrightText, 0xFF000000);
    Palette.SetColor(TKestPalette::Window, 0x00000000);
    Palette.SetColor(TKestPalette::WindowText, 0xFF808080);
    Palette.SetColor(TKestPalette::Light, 0xFF000000);
    Palette.SetColor(TKestPalette::Shadow, 0xFF000000);
    TAlphaColor Shade = DefaultShadeColor;

    // Captures by reference, so it publishes whatever Palette and Shade hold at the time of the
    // call. SetShadePalette has to come before SetShadeColor, which changes one colour of the
    // palette stored by it.
    const auto Apply = [&] {
        FPalette = Palette;
        SetShadePalette(Palette);
        SetShadeColor(Shade);
    };
    // ReadStyle writes the brushes directly but the colours only into the local Palette. If it
    // throws midway, what was read so far is still published, so the new brushes do not stand
    // beside the previous palette, and the error then goes on to the caller.
    try {
        if (const TStyleBookPtr Style = SceneStyle(Scene))
            ReadStyle(*Style, Palette, Shade);
    } catch (...) {
        Apply();
        throw;
    }
    Apply();
}

// Each lookup stands alone: an element that is missing or of another class leaves its default in
// place and the reading goes on.
void TKestThemeManager::ReadStyle(const TStyleBook &Style, TKestPalette &Palette, TAlphaColor &Shade)
{
    using C = TStyleElementClass;
    LoadBrushFromStyle(&Style, QStringLiteral("backgroundstyle"), FWindowBackgroundBrush, true);
    LoadBrushFromStyle(&Style, QStringLiteral("gridstyle.background"), FGridBackgroundBrush, false);
    LoadBrushFromStyle(&Style, QStringLiteral("gridstyle.linefill"), FGridLineBrush, false);

    // A bitmap background has no single colour to give, so Window then keeps its transparent
    // default. Base starts out white and therefore has to be set to transparent explicitly below.
    if (FWindowBackgroundBrush.Kind == TBrushKind::Solid)
        Palette.SetColor(TKestPalette::Window, FWindowBackgroundBrush.Color);
    Palette.SetColor(TKestPalette::Base,
                     FGridBackgroundBrush.Kind == TBrushKind::Solid ? FGridBackgroundBrush.Color : 0x00000000);

    if (const TStyleElement *Text = Find(Style, QStringLiteral("speedbuttonstyle.text"), C::Text))
        Palette.SetColor(TKestPalette::ButtonText, Text->FontColor);

    // Two classes are accepted, and each keeps its label colour in a different field.
    if (const TStyleElement *Done = Style.FindStyleResource(QStringLiteral("donetoolbutton.text"))) {
        if (Done->Class == C::ButtonStyleTextObject)
            Palette.SetColor(TKestPalette::Light, Done->NormalColor);
        else if (Done->Class == C::Text)
            Palette.SetColor(TKestPalette::Light, Done->FontColor);
    }

    if (const TStyleElement *Header = Find(Style, QStringLiteral("headeritemstyle.text"), C::Text)) {
        Palette.SetColor(TKestPalette::Midlight, Header->FontColor);
        // Midlight keeps the plain header colour in FPalette only. In the shade palette
        // SetShadeColor later overwrites it with this blended one.
        Shade = BlendColor(Header->FontColor, 0.8);
    }
    if (const TStyleElement *Header = Find(Style, QStringLiteral("headeritemstyle.background"), C::Rectangle))
        Palette.SetColor(TKestPalette::Button, Header->Fill.Color);

    // The cell text colour comes from a brush inside the cell style, not from a Text element.
    if (const TStyleElement *Cell = Style.FindStyleResource(QStringLiteral("textcellstyle")))
        if (const TStyleElement *Brush = Cell->FindChildOfClass(C::BrushObject))
            Palette.SetColor(TKestPalette::Text, Brush->Fill.Color);

    if (const TStyleElement *Grid = Style.FindStyleResource(QStringLiteral("gridstyle"))) {
        if (const TStyleElement *Rows = Find(Grid, QStringLiteral("AlternatingRowBackground"), C::BrushObject))
            Palette.SetColor(TKestPalette::AlternateBase, Rows->Fill.Color);
        // Shadow takes the colour of the background's outline; its fill has already been read into
        // FGridBackgroundBrush.
        if (const TStyleElement *Background = Find(Grid, QStringLiteral("background"), C::Rectangle))
            Palette.SetColor(TKestPalette::Shadow, Background->Stroke.Color);
        if (const TStyleElement *Selection = Find(Grid, QStringLiteral("content.selection"), C::Rectangle))
            Palette.SetColor(TKestPalette::Highlight, Selection->Fill.Color);
    }

    if (const TStyleElement *Expander = Style.FindStyleResource(QStringLiteral("expanderstyle"))) {
        if (const TStyleElement *Rectangle = Expander->FindChildOfClass(C::Rectangle))
            Palette.SetColor(TKestPalette::Dark, Rectangle->Fill.Color);
        if (const TStyleElement *Text = Find(Expander, QStringLiteral("text"), C::Text))
            Palette.SetColor(TKestPalette::BrightText, Text->FontColor);
    }
}

void TKestThemeManager::SetShadeColor(TAlphaColor Color)
{
    // Changes a copy and stores it through SetShadePalette, so the icon cache is emptied as well.
    // FPalette is not touched.
    TKestPalette Palette = FShadePalette;
    Palette.SetColor(TKestPalette::Midlight, Color);
    SetShadePalette(Palette);
}

void TKestThemeManager::SetUseShadeColorForIcons(bool Value)
{
    if (Value == FUseShadeColorForIcons)
        return;
    FUseShadeColorForIcons = Value;
    // Cached icons carry the old tinting.
    ClearCache();
}

// Cached under the size asked for, not the size of the picture found, so (0, 0) has an entry of
// its own.
QImage TKestThemeManager::GetIcon(IconKind Kind, TSize Size)
{
    auto &BySize = FIconCache[Kind];
    const std::pair<int, int> Key(Size.cx, Size.cy);
    if (const auto Found = BySize.find(Key); Found != BySize.end())
        return Found->second;

    QImage Image = CreateIconBitmap(Kind);
    if (Image.isNull()) {
        // Reached from painting code: an empty icon instead of an error there.
        qWarning("No icon image for icon kind %d", int(Kind));
        // The substitute is cached like a real icon, so the warning comes once for each kind and
        // size until the cache is cleared, not on every paint. A negative size is raised to 0.
        Image = QImage(qMax(Size.cx, 0), qMax(Size.cy, 0), QImage::Format_ARGB32);
        Image.fill(Qt::transparent);
    } else if (FUseShadeColorForIcons) {
        TintBitmap(Image, ShadeColor());
    }
    // A size of (0, 0) asks for the picture's own size. For an 18 x 18 picture, (0, 0) and (18,
    // 18) both return it unscaled, and other sizes are resized after the tinting.
    QImage Icon = Size == TSize(0, 0) || Image.size() == QSize(Size.cx, Size.cy) ? Image : ResizeBitmap(Image, Size);
    BySize.emplace(Key, Icon);
    return Icon;
}

// Icons already handed out stay valid, since GetIcon returns a QImage by value and its pixels live
// as long as a copy refers to them.
void TKestThemeManager::ClearCache()
{
    FIconCache.clear();
}
