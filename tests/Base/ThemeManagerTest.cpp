/*
 * Checks a theme manager that turns the style elements of a widget's style book into palette
 * colours, brushes and a shade colour, and serves icons from a cache. Small helpers build an
 * element tree in a book, a scene attaches the book to a window, and loading the palette from that
 * window lets a test compare the result with literal colours. A null window stands for the
 * built-in defaults. The icon tests use a subclass that supplies one tiny image and counts how
 * often it is made, so that cache hits show as an unchanged count or an equal image key.
 */
#include "KestResources.h"
#include "KestStyleManager.h"
#include "KestThemeManager.h"
#include "TestSupport.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace {

using C = TStyleElementClass;
using R = TKestPalette;

// Makes an element that belongs to no tree yet; the unique_ptr holds it until Add or Top passes it
// on. Name is read as Latin-1.
std::unique_ptr<TStyleElement> Element(const char *Name, C Class)
{
    return std::make_unique<TStyleElement>(QString::fromLatin1(Name), Class);
}

// Hands a new element to Parent and returns the plain pointer from AddChild, so a caller can set a
// field in the same expression or nest further children. The pointer is not for deleting.
TStyleElement *Add(TStyleElement *Parent, const char *Name, C Class)
{
    return Parent->AddChild(Element(Name, Class));
}

// Class defaults to Layout because most callers need the top element only as a named container;
// the element under test is then a child of it.
TStyleElement *Top(TStyleBook &Book, const char *Name, C Class = C::Layout)
{
    return Book.AddElement(Element(Name, Class));
}

TBrush Solid(TAlphaColor Color) { return TBrush(TBrushKind::Solid, Color); }

// A top-level window carrying its own style book, as a scene.
struct TStyledScene
{
    // Window is declared as a member, so it is already constructed when this body runs and can
    // receive the book.
    explicit TStyledScene(std::shared_ptr<TStyleBook> Book) { SetStyleBook(&Window, std::move(Book)); }
    QWidget Window;
};

// Serves one test image for QuickButtonIcon and counts how often it is made.
class TTestThemeManager : public TKestThemeManager
{
public:
    // The base class is asked first, so kinds it can serve pass straight through and leave Created
    // alone. Only a QuickButtonIcon that the base leaves null gets the test image, and other kinds
    // stay null.
    QImage CreateIconBitmap(IconKind Kind) override
    {
        if (QImage Inherited = TKestThemeManager::CreateIconBitmap(Kind); !Inherited.isNull())
            return Inherited;
        if (Kind != QuickButtonIcon)
            return QImage();
        ++Created;
        // The top row holds the four cases for recolouring: opaque black, black at alpha 0x80,
        // fully transparent, and opaque red. The format is not premultiplied, so these values are
        // stored exactly as written.
        QImage Image(4, 2, QImage::Format_ARGB32);
        const QRgb Pixels[] = {0xFF000000, 0x80000000, 0x00000000, 0xFFFF0000,
                               0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
        // Fills row by row: index 5, for instance, lands at x = 5 % 4 = 1, y = 5 / 4 = 1.
        for (int I = 0; I < 8; ++I)
            Image.setPixel(I % 4, I / 4, Pixels[I]);
        return Image;
    }
    int Created = 0;
};


// Uses EXPECT inside the loop, so one wrong group does not hide the others, and the message names
// the group that differs.
void ExpectRoleInAllGroups(const TKestPalette &Palette, R::TColorRole Role, TAlphaColor Expected)
{
    for (int Group = 0; Group < R::GroupCount; ++Group)
        EXPECT_EQ(Palette.GetColor(Group, Role), Expected) << "group " << Group << " role " << int(Role);
}

} // namespace

TEST(ThemeManagerTest, ConstructionGivesZeroPalettesDefaultBrushesAndFaintNoise)
{
    TKestThemeManager Theme;
    EXPECT_TRUE(Theme.GetPalette().Equals(TKestPalette::Zeros()));
    EXPECT_EQ(Theme.ShadeColor(), 0u);
    EXPECT_TRUE(Theme.UseShadeColorForIcons());
    EXPECT_EQ(Theme.GetWindowBackgroundBrush(), Solid(0xFFA9A9A9));
    EXPECT_EQ(Theme.GetGridBackgroundBrush(), Solid(0xFFFFFFFF));
    EXPECT_EQ(Theme.GetGridLineBrush(), Solid(0xFFD3D3D3));
    const TBrush &Header = Theme.GetGridHeaderBrush();
    EXPECT_EQ(Header.Kind, TBrushKind::Bitmap);
    EXPECT_EQ(Header.Color, 0xFF808080u);
    ASSERT_FALSE(Theme.ShadeBackground().isNull());
    // Equal cache keys mean that the header brush shares the image data of the shade background
    // and does not hold a separately made picture.
    EXPECT_EQ(Header.Bitmap.cacheKey(), Theme.ShadeBackground().cacheKey());
    // The opaque noise drawn at opacity 0.05: alpha about 0.05 x 255 = 13 (the raster
    // engine's 8-bit opacity gives a little less).
    EXPECT_EQ(Theme.ShadeBackground().size(), LoadBitmapResource("acrylic_noise_png").size());
    EXPECT_NEAR(qAlpha(Theme.ShadeBackground().pixel(3, 3)), 12, 2);
    EXPECT_FALSE(Theme.SelectedDecorBitmap().isNull());
    EXPECT_FALSE(Theme.SelectedDecorOverBitmap().isNull());
    EXPECT_FALSE(Theme.ButtonGlassTexture().isNull());

    TKestThemeManager Other;
    // The pixels are left unset because only the size is compared: a new shade background must
    // also reach the grid header brush.
    Other.SetShadeBackground(QImage(5, 5, QImage::Format_ARGB32));
    EXPECT_EQ(Other.GetGridHeaderBrush().Bitmap.size(), QSize(5, 5));
}

// Loading with no window replaces the zero palette of a fresh manager with fixed defaults.
TEST(ThemeManagerTest, NoStyleGivesTheDefaultPaletteAndShade)
{
    TKestThemeManager Theme;
    Theme.LoadPalette(nullptr);
    const TKestPalette &P = Theme.GetPalette();
    const std::pair<R::TColorRole, TAlphaColor> Defaults[] = {
        {R::Base, 0xFFFFFFFF},      {R::AlternateBase, 0xFFD3D3D3}, {R::Text, 0xFFA9A9A9},
        {R::ButtonText, 0xFFA9A9A9}, {R::BrightText, 0xFF000000},   {R::Window, 0x00000000},
        {R::WindowText, 0xFF808080}, {R::Light, 0xFF000000},        {R::Shadow, 0xFF000000},
        {R::Midlight, 0xFFE3E3E3},   {R::Highlight, 0xFF3399FF},
    };
    for (const auto &[Role, Color] : Defaults)
        EXPECT_EQ(P.GetColor(Role), Color) << "role " << int(Role);
    // The shade differs from the main palette's Midlight, 0xFFE3E3E3. The shade palette carries
    // the shade in that role, while its Base matches the ordinary default.
    EXPECT_EQ(Theme.ShadeColor(), 0xFFF5F5F5u);
    ExpectRoleInAllGroups(*Theme.ShadePalette(), R::Midlight, 0xFFF5F5F5);
    EXPECT_EQ(Theme.ShadePalette()->GetBase(), 0xFFFFFFFFu);
    EXPECT_EQ(Theme.GetGridBackgroundBrush(), Solid(0xFFFFFFFF));
}

// Each row builds one small book and names the single role it should affect. Rows with an element
// of an unsuitable class expect the default colour of the role, which shows that a matching name
// alone is not enough.
TEST(ThemeManagerTest, StyleObjectsSetPaletteRolesOnlyWhenPresentWithTheirClass)
{
    struct Case
    {
        const char *Label;
        std::function<void(TStyleBook &)> Build;
        R::TColorRole Role;
        TAlphaColor Expected;
    };
    const Case Cases[] = {
        {"background rectangle below backgroundstyle",
         [](TStyleBook &B) { Add(Top(B, "backgroundstyle"), "bg", C::Rectangle)->Fill = Solid(0xFF112233); },
         R::Window, 0xFF112233},
        {"solid grid background",
         [](TStyleBook &B) { Add(Top(B, "gridstyle"), "background", C::Rectangle)->Fill = Solid(0xFF223344); },
         R::Base, 0xFF223344},
        {"bitmap grid background makes Base transparent",
         [](TStyleBook &B) {
             // The brush has an opaque colour of its own, yet Base must come out with alpha 0: for
             // a bitmap that colour is not used.
             Add(Top(B, "gridstyle"), "background", C::BrushObject)->Fill = TBrush(TBrushKind::Bitmap, 0xFF223344);
         },
         R::Base, 0x00000000},
        {"grid background stroke",
         [](TStyleBook &B) {
             Add(Top(B, "gridstyle"), "background", C::Rectangle)->Stroke = TBrush(TBrushKind::Solid, 0xFF556677);
         },
         R::Shadow, 0xFF556677},
        {"grid background as brush object gives no stroke",
         [](TStyleBook &B) {
             // The expected 0xFF000000 is the default Shadow, so the stroke set here must be
             // ignored; the same stroke on a Rectangle is taken in the row before.
             Add(Top(B, "gridstyle"), "background", C::BrushObject)->Stroke = TBrush(TBrushKind::Solid, 0xFF556677);
         },
         R::Shadow, 0xFF000000},
        {"speed button text",
         [](TStyleBook &B) { Add(Top(B, "speedbuttonstyle"), "text", C::Text)->FontColor = 0xFF010203; },
         R::ButtonText, 0xFF010203},
        {"speed button text of the wrong class",
         [](TStyleBook &B) { Add(Top(B, "speedbuttonstyle"), "text", C::Rectangle)->FontColor = 0xFF010203; },
         R::ButtonText, 0xFFA9A9A9},
        {"done button state text",
         [](TStyleBook &B) {
             // This class supplies its colour through NormalColor, a plain Text through FontColor;
             // both end up in the Light role.
             Add(Top(B, "donetoolbutton"), "text", C::ButtonStyleTextObject)->NormalColor = 0xFF0A0B0C;
         },
         R::Light, 0xFF0A0B0C},
        {"done button plain text",
         [](TStyleBook &B) { Add(Top(B, "donetoolbutton"), "text", C::Text)->FontColor = 0xFF0D0E0F; },
         R::Light, 0xFF0D0E0F},
        {"header text",
         [](TStyleBook &B) { Add(Top(B, "headeritemstyle"), "text", C::Text)->FontColor = 0xFF404040; },
         R::Midlight, 0xFF404040},
        {"header background",
         [](TStyleBook &B) {
             Add(Top(B, "headeritemstyle"), "background", C::Rectangle)->Fill = Solid(0xFF998877);
         },
         R::Button, 0xFF998877},
        {"first brush object below the text cell style",
         [](TStyleBook &B) {
             // The brush sits two levels below textcellstyle, so looking at direct children would
             // not find it. The second brush, under another top element, must not replace its
             // colour.
             TStyleElement *Inner = Add(Top(B, "textcellstyle"), "inner", C::Layout);
             Add(Inner, "ink", C::BrushObject)->Fill = Solid(0xFF123123);
             Add(Top(B, "unrelated"), "ink2", C::BrushObject)->Fill = Solid(0xFF999999);
         },
         R::Text, 0xFF123123},
        {"alternating rows",
         [](TStyleBook &B) {
             Add(Top(B, "gridstyle"), "AlternatingRowBackground", C::BrushObject)->Fill = Solid(0xFFEEEEE0);
         },
         R::AlternateBase, 0xFFEEEEE0},
        {"alternating rows of the wrong class",
         [](TStyleBook &B) {
             Add(Top(B, "gridstyle"), "AlternatingRowBackground", C::Rectangle)->Fill = Solid(0xFFEEEEE0);
         },
         R::AlternateBase, 0xFFD3D3D3},
        {"selection below content",
         [](TStyleBook &B) {
             // The selection is a grandchild of gridstyle, reached through the content layout.
             TStyleElement *Content = Add(Top(B, "gridstyle"), "content", C::Layout);
             Add(Content, "selection", C::Rectangle)->Fill = Solid(0xFF0078D7);
         },
         R::Highlight, 0xFF0078D7},
        {"expander rectangle",
         [](TStyleBook &B) { Add(Top(B, "expanderstyle"), "box", C::Rectangle)->Fill = Solid(0xFF445566); },
         R::Dark, 0xFF445566},
        {"expander text",
         [](TStyleBook &B) { Add(Top(B, "expanderstyle"), "text", C::Text)->FontColor = 0xFFABCDEF; },
         R::BrightText, 0xFFABCDEF},
    };
    for (const Case &Test : Cases) {
        SCOPED_TRACE(Test.Label);
        // Book, scene and manager are new for each row, so a colour set by one case cannot satisfy
        // the next. The book is filled before the scene receives it.
        auto Book = std::make_shared<TStyleBook>();
        Test.Build(*Book);
        TStyledScene Scene(Book);
        TKestThemeManager Theme;
        Theme.LoadPalette(&Scene.Window);
        ExpectRoleInAllGroups(Theme.GetPalette(), Test.Role, Test.Expected);
    }
}

TEST(ThemeManagerTest, StyleObjectsSetBrushesAndShade)
{
    auto Book = std::make_shared<TStyleBook>();
    // Here the top element is itself the brush, whereas the table above puts a rectangle below
    // backgroundstyle.
    Top(*Book, "backgroundstyle", C::BrushObject)->Fill = TBrush(TBrushKind::Gradient, 0xFF101010);
    TStyleElement *Grid = Top(*Book, "gridstyle");
    Add(Grid, "linefill", C::Rectangle)->Fill = Solid(0xFF202020);
    Add(Top(*Book, "headeritemstyle"), "text", C::Text)->FontColor = 0xFF404040;
    TStyledScene Scene(Book);

    TKestThemeManager Theme;
    Theme.LoadPalette(&Scene.Window);
    EXPECT_EQ(Theme.GetWindowBackgroundBrush(), TBrush(TBrushKind::Gradient, 0xFF101010));
    // A non-solid window brush leaves Window at its default.
    EXPECT_EQ(Theme.GetPalette().GetWindow(), 0x00000000u);
    EXPECT_EQ(Theme.GetGridLineBrush(), Solid(0xFF202020));
    // The grid style in this book has a linefill but no background child, so the grid background
    // keeps its default white.
    EXPECT_EQ(Theme.GetGridBackgroundBrush(), Solid(0xFFFFFFFF));
    // The shade is not the header text colour itself: each channel is 0x33 (51) where the text has
    // 0x40 (64), about four fifths. The main palette keeps the text colour as Midlight, and the
    // shade palette has the darker value there.
    EXPECT_EQ(Theme.ShadeColor(), 0xFF333333u);
    ExpectRoleInAllGroups(*Theme.ShadePalette(), R::Midlight, 0xFF333333);
    EXPECT_EQ(Theme.GetPalette().GetMidlight(), 0xFF404040u);
}

TEST(ThemeManagerTest, BitmapStyleElementBecomesABitmapBrushOfItsInnerPart)
{
    auto Book = std::make_shared<TStyleBook>();
    TStyleElement *Face = Top(*Book, "backgroundstyle", C::StyleObject);
    Face->Bitmap.Bitmap = QImage(10, 10, QImage::Format_ARGB32);
    Face->Bitmap.Bitmap.fill(0xFF00FF00);
    Face->Bitmap.CapInsets = QMarginsF(2, 1, 3, 4);
    Face->Bitmap.CapMode = TStyleCapMode::Tile;
    TBrush Brush;
    ASSERT_TRUE(LoadBrushFromStyle(Book.get(), "backgroundstyle", Brush, true));
    EXPECT_EQ(Brush.Kind, TBrushKind::Bitmap);
    EXPECT_EQ(Brush.WrapMode, TWrapMode::TileOriginal);
    // The insets are left 2, top 1, right 3, bottom 4, so the inner part is 10 - 2 - 3 = 5 wide
    // and 10 - 1 - 4 = 5 high. The size is asserted first because the pixel read below relies on
    // it.
    ASSERT_EQ(Brush.Bitmap.size(), QSize(5, 5));
    EXPECT_EQ(Brush.Bitmap.pixel(2, 2), 0xFF00FF00u);
    // An unknown name and a null book are both reported by returning false.
    EXPECT_FALSE(LoadBrushFromStyle(Book.get(), "missing", Brush, true));
    EXPECT_FALSE(LoadBrushFromStyle(nullptr, "backgroundstyle", Brush, true));
}

// One manager is loaded three times in a row, so each load must replace the colours of the one
// before; the null load at the end must bring back the default highlight.
TEST(ThemeManagerTest, PaletteFollowsTheStyleOfEachScene)
{
    const auto MakeBook = [](TAlphaColor Selection) {
        auto Book = std::make_shared<TStyleBook>();
        TStyleElement *Content = Add(Top(*Book, "gridstyle"), "content", C::Layout);
        Add(Content, "selection", C::Rectangle)->Fill = Solid(Selection);
        return Book;
    };
    TStyledScene First(MakeBook(0xFF111111));
    TStyledScene Second(MakeBook(0xFF222222));
    TKestThemeManager Theme;
    Theme.LoadPalette(&First.Window);
    EXPECT_EQ(Theme.GetPalette().GetHighlight(), 0xFF111111u);
    Theme.LoadPalette(&Second.Window);
    EXPECT_EQ(Theme.GetPalette().GetHighlight(), 0xFF222222u);
    Theme.LoadPalette(nullptr);
    EXPECT_EQ(Theme.GetPalette().GetHighlight(), 0xFF3399FFu);
}

TEST(ThemeManagerTest, IconsAreCachedPerKindAndSize)
{
    TTestThemeManager Theme;
    const QImage Native = Theme.GetIcon(TKestThemeManager::QuickButtonIcon);
    EXPECT_EQ(Native.size(), QSize(4, 2));
    // A size of 0 x 0 asks for the native size and must hit the entry made by the call without a
    // size, so Created stays at 1.
    EXPECT_EQ(Theme.GetIcon(TKestThemeManager::QuickButtonIcon, TSize(0, 0)).cacheKey(), Native.cacheKey());
    EXPECT_EQ(Theme.Created, 1);

    const QImage Large = Theme.GetIcon(TKestThemeManager::QuickButtonIcon, TSize(8, 4));
    EXPECT_EQ(Large.size(), QSize(8, 4));
    EXPECT_NE(Large.cacheKey(), Native.cacheKey());
    EXPECT_EQ(Theme.GetIcon(TKestThemeManager::QuickButtonIcon, TSize(8, 4)).cacheKey(), Large.cacheKey());
    // The larger icon has its own entry and asks for the source image again instead of scaling the
    // cached native one; the repeated 8 x 4 request adds nothing.
    EXPECT_EQ(Theme.Created, 2);

    // The base serves the title-bar kinds from the embedded images at their own size.
    EXPECT_EQ(Theme.GetIcon(TKestThemeManager::TitleBarCloseIcon).size(), QSize(18, 18));
    EXPECT_EQ(Theme.GetIcon(TKestThemeManager::TitleBarMenuIcon, TSize(9, 9)).size(), QSize(9, 9));

    // A caller's copy outlives the cache.
    Theme.ClearCache();
    EXPECT_EQ(Native.size(), QSize(4, 2));
    EXPECT_NE(Theme.GetIcon(TKestThemeManager::QuickButtonIcon).cacheKey(), Native.cacheKey());
    // The three creations are the native icon, the 8 x 4 icon and the native icon after clearing.
    // The title-bar icons do not count, as the base supplies them.
    EXPECT_EQ(Theme.Created, 3);
}

TEST(ThemeManagerTest, IconsTakeTheShadeColourOnTheirBlackPixels)
{
    TTestThemeManager Theme;
    Theme.SetShadeColor(0xFF3366CC);
    const QImage Icon = Theme.GetIcon(TKestThemeManager::QuickButtonIcon);
    EXPECT_EQ(Icon.pixel(0, 0), 0xFF3366CCu);
    // Recolouring replaces the black but keeps the alpha: 0x80000000 becomes 0x803366CC. The fully
    // transparent pixel and the red one stay as they were.
    EXPECT_EQ(Icon.pixel(1, 0), 0x803366CCu);
    EXPECT_EQ(Icon.pixel(2, 0), 0x00000000u);
    EXPECT_EQ(Icon.pixel(3, 0), 0xFFFF0000u);

    Theme.SetShadeColor(0xFF00AA00);
    EXPECT_EQ(Theme.GetIcon(TKestThemeManager::QuickButtonIcon).pixel(0, 0), 0xFF00AA00u);
    // The copy fetched under the earlier shade keeps its colour when the manager makes a new icon.
    EXPECT_EQ(Icon.pixel(0, 0), 0xFF3366CCu);

    // Turning the shade off must also take effect at once: the green icon cached a moment ago may
    // not be returned, and the black comes back unchanged.
    Theme.SetUseShadeColorForIcons(false);
    EXPECT_EQ(Theme.GetIcon(TKestThemeManager::QuickButtonIcon).pixel(0, 0), 0xFF000000u);
}

TEST(ThemeManagerTest, ShadeChangesAndLoadPaletteEmptyTheCache)
{
    TTestThemeManager Theme;
    // Only the key is kept, as a plain number, so it can still be compared after the image it came
    // from has gone.
    const qint64 First = Theme.GetIcon(TKestThemeManager::QuickButtonIcon).cacheKey();
    Theme.SetShadeColor(0xFF102030);
    const qint64 AfterShade = Theme.GetIcon(TKestThemeManager::QuickButtonIcon).cacheKey();
    EXPECT_NE(AfterShade, First);
    Theme.LoadPalette(nullptr);
    EXPECT_NE(Theme.GetIcon(TKestThemeManager::QuickButtonIcon).cacheKey(), AfterShade);
    // One creation at first, one after the shade change and one after loading the palette, which
    // empties the cache even without a style.
    EXPECT_EQ(Theme.Created, 3);
    // A new shade background keeps the cached icons.
    Theme.SetShadeBackground(QImage(2, 2, QImage::Format_ARGB32));
    // The returned image is of no interest; the call would raise Created if the cache had been
    // emptied.
    Theme.GetIcon(TKestThemeManager::QuickButtonIcon);
    EXPECT_EQ(Theme.Created, 3);
}

TEST(ThemeManagerTest, KindWithoutImageGivesAnEmptyIconAndAWarning)
{
    TKestThemeManager Theme;
    // Declared after the manager, so that warnings from its construction are not captured and the
    // first message belongs to the icon request.
    TWarningCapture Warnings;
    const QImage Sized = Theme.GetIcon(TKestThemeManager::ZoomInIcon, TSize(16, 16));
    // With a size given, the result is a transparent image of that size; without one there is
    // nothing to take a size from, and the icon is empty.
    ASSERT_EQ(Sized.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(Sized.pixel(8, 8)), 0);
    EXPECT_TRUE(Theme.GetIcon(TKestThemeManager::ZoomInIcon).size().isEmpty());
    ASSERT_FALSE(Warnings.Messages.isEmpty());
    EXPECT_TRUE(Warnings.Messages[0].contains(QLatin1String("icon kind"))) << Warnings.Messages[0].toStdString();
}

// Without any embedded image the manager still starts, with empty pictures and warnings.
TEST(ThemeManagerTest, MissingImagesDoNotStopConstruction)
{
    // Unregisters the embedded images for the whole process, so they must be registered again
    // before the test can end.
    Q_CLEANUP_RESOURCE(KestImages);
    {
        TWarningCapture Warnings;
        std::unique_ptr<TKestThemeManager> Theme;
        EXPECT_NO_THROW(Theme = std::make_unique<TKestThemeManager>());
        // Comes before the first ASSERT, which would leave the function on failure and deprive
        // later tests of their images. EXPECT_NO_THROW records an exception and carries on, so
        // this line is reached in that case too.
        Q_INIT_RESOURCE(KestImages);
        ASSERT_TRUE(Theme);
        // The images are available again by now, so a null picture shows that the manager keeps
        // what construction found and does not load it later on request.
        EXPECT_TRUE(Theme->ShadeBackground().isNull());
        EXPECT_TRUE(Theme->SelectedDecorBitmap().isNull());
        EXPECT_TRUE(Warnings.Messages.join('\n').contains(QLatin1String("\"acrylic_noise_png\"")));
        EXPECT_EQ(Warnings.Messages.size(), 4);
    }
    // Confirms that the images are registered again for the tests that follow.
    EXPECT_FALSE(LoadBitmapResource(QStringLiteral("acrylic_noise_png")).isNull());
}
