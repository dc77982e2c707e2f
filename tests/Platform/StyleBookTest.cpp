/*
 * Checks style books from loading to pixels: a tree of named elements is built from a palette or
 * from JSON, looked up by dotted name, made active for the application or one window, and painted
 * into images. Lookup tests start from a palette in which the roles have different colours; loader
 * tests compare either the resulting tree or the text of the error. The manager tests change the
 * application-wide active book, so their fixture resets it after each test. The paint tests draw
 * on opaque white, so an untouched pixel reads 0xFFFFFFFF, and they probe pixels just inside and
 * outside the expected edges.
 */
#include "KestMessageManager.h"
#include "KestStyleBook.h"
#include "KestStyleManager.h"

#include "TestSupport.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

using enum TStyleElementClass;

// A palette whose roles all differ, so a wrong role shows.
QPalette DistinctPalette()
{
    // The role number goes into the blue byte in steps of 5: role 0 becomes 0xFF000010, role 1
    // 0xFF000015. The byte holds 48 roles before it would carry into green, as 16 + 47 * 5 = 251.
    QPalette Palette;
    for (int Role = 0; Role < QPalette::NColorRoles; ++Role)
        Palette.setColor(QPalette::ColorRole(Role), QColor::fromRgba(0xFF000000u | uint(0x10 + Role * 5)));
    return Palette;
}

// Reads the Active group, as an unsigned 0xAARRGGBB value that can be compared directly with an
// element's colours.
TAlphaColor RoleColor(const QPalette &Palette, QPalette::ColorRole Role)
{
    return Palette.color(QPalette::Active, Role).rgba();
}

// Each row looks up one dotted name in the default book and compares one colour of the element
// found with the palette role it has to come from.
TEST(StyleBookTest, DefaultStyleAnswersDottedLookupsWithPaletteColours)
{
    const QPalette P = DistinctPalette();
    // The book is built from P and not from the application's palette, so the expected colours
    // don't depend on the desktop theme.
    const std::unique_ptr<TStyleBook> Book = TStyleBook::CreateDefault(P);
    struct TCase
    {
        const char *Name;
        TStyleElementClass Class;
        // Picks the colour to compare, because the element classes keep it in different members:
        // fill, stroke, font colour or the normal colour of a button text.
        std::function<TAlphaColor(const TStyleElement &)> Read;
        QPalette::ColorRole Role;
    };
    const auto FillOf = [](const TStyleElement &E) { return E.Fill.Color; };
    const auto FontOf = [](const TStyleElement &E) { return E.FontColor; };
    // A name may appear twice when two of its colours matter: "gridstyle.background" is checked
    // once for its fill (Base) and once for its stroke (Mid).
    const TCase Cases[] = {
        {"backgroundstyle", Rectangle, FillOf, QPalette::Window},
        {"gridstyle.background", Rectangle, FillOf, QPalette::Base},
        {"gridstyle.background", Rectangle, [](const TStyleElement &E) { return E.Stroke.Color; }, QPalette::Mid},
        {"gridstyle.linefill", BrushObject, FillOf, QPalette::Midlight},
        {"gridstyle.AlternatingRowBackground", BrushObject, FillOf, QPalette::AlternateBase},
        {"gridstyle.content.selection", Rectangle, FillOf, QPalette::Highlight},
        {"gridstyle.selection", Rectangle, FillOf, QPalette::Highlight}, // depth-first below "gridstyle"
        {"speedbuttonstyle.text", Text, FontOf, QPalette::ButtonText},
        {"donetoolbutton.text", ButtonStyleTextObject, [](const TStyleElement &E) { return E.NormalColor; },
         QPalette::HighlightedText},
        {"priortoolbuttonbordered.text", ButtonStyleTextObject, [](const TStyleElement &E) { return E.NormalColor; },
         QPalette::ButtonText},
        {"nexttoolbuttonbordered.background", Rectangle, [](const TStyleElement &E) { return E.Stroke.Color; },
         QPalette::Dark},
        {"headeritemstyle.text", Text, FontOf, QPalette::ButtonText},
        {"headeritemstyle.background", Rectangle, FillOf, QPalette::Button},
        {"expanderstyle.text", Text, FontOf, QPalette::BrightText},
        {"calendarlabelstyle.text", Text, FontOf, QPalette::WindowText},
        {"treeviewexpanderbuttonstyle.minus", Rectangle, FillOf, QPalette::BrightText},
        {"treeviewexpanderbuttonstyle.plus", Rectangle, FillOf, QPalette::BrightText},
        {"menuitemstyle.background", Rectangle, FillOf, QPalette::Window},
        {"menuitemstyle.text", Text, FontOf, QPalette::WindowText},
    };
    for (const TCase &C : Cases) {
        // Adds the name to a failure inside the loop; the expectations alone would not tell which
        // row failed.
        SCOPED_TRACE(C.Name);
        const TStyleElement *E = Book->FindStyleResource(QString::fromLatin1(C.Name));
        // Has to be fatal, since the next lines dereference E. It ends the whole test, so later
        // rows are not checked after a miss.
        ASSERT_NE(E, nullptr);
        EXPECT_EQ(E->Class, C.Class);
        EXPECT_EQ(C.Read(*E), RoleColor(P, C.Role));
    }

    // These elements are reached by class and not by name: the style is looked up first, then the
    // search goes on below it for the first node of the wanted class.
    const TStyleElement *TextCell = Book->FindStyleResource(QStringLiteral("textcellstyle"))->FindChildOfClass(BrushObject);
    ASSERT_NE(TextCell, nullptr);
    EXPECT_EQ(TextCell->Fill.Color, RoleColor(P, QPalette::Text));
    const TStyleElement *Expander = Book->FindStyleResource(QStringLiteral("expanderstyle"))->FindChildOfClass(Rectangle);
    ASSERT_NE(Expander, nullptr);
    EXPECT_EQ(Expander->Fill.Color, RoleColor(P, QPalette::Dark));
    const TStyleElement *Check = Book->FindStyleResource(QStringLiteral("checkboxstyle"))->FindChildOfClass(Rectangle);
    ASSERT_NE(Check, nullptr);
    // Here the colour under test is the one for the checked state, not the normal fill.
    EXPECT_EQ(Check->TriggerColors.IsChecked, RoleColor(P, QPalette::Highlight));
    // For these styles only their presence is checked, not their colours.
    for (const char *Name : {"panelstyle", "grouppanelstyle", "filterpanelstyle", "summarycellstyle"})
        EXPECT_NE(Book->FindStyleResource(QString::fromLatin1(Name)), nullptr) << Name;

    // A node finds its own class first; a dotted name never matches the node it starts from.
    const TStyleElement *Grid = Book->Element(QStringLiteral("gridstyle"));
    // The grid style is itself a Layout, so the search stops at its starting node and returns that
    // same pointer.
    EXPECT_EQ(Grid->FindChildOfClass(Layout), Grid);
    EXPECT_EQ(Grid->FindStyleResource(QStringLiteral("gridstyle")), nullptr);
    // Empty segments, as in "gridstyle..background" or a trailing dot, match nothing. A bare
    // "background" fails because the first segment must name a top-level style, and
    // "selection.content" fails for the same reason. Levels may be skipped only after that first
    // segment, as "gridstyle.selection" shows above.
    for (const char *Missing : {"", "nothing", "gridstyle.nothing", "gridstyle..background", "gridstyle.",
                                "background", "selection.content"})
        EXPECT_EQ(Book->FindStyleResource(QString::fromLatin1(Missing)), nullptr) << Missing;
}

// Covers the accepted forms in one book: a palette role given as one colour or per colour group,
// colours with and without alpha (alpha comes first), "none" for a brush, margins as four numbers,
// and elements nested three deep.
const char *const ValidBook = R"({
  "Name": "Dusk",
  "StyleSheet": "QToolTip { color: #ffffff; }",
  "Palette": { "Window": "#ff202830", "Text": { "Active": "#ffe0e0e0", "Disabled": "#80e0e0e0" } },
  "Elements": [
    { "StyleName": "gridstyle", "Class": "Layout", "Padding": [1, 2, 3, 4], "Children": [
        { "StyleName": "background", "Class": "Rectangle", "Fill": "#303840", "Stroke": "none",
          "CornerRadius": 3, "Triggers": { "IsMouseOver": "#ff404850" } },
        { "StyleName": "content", "Class": "Layout", "Children": [
            { "StyleName": "selection", "Class": "Rectangle", "Fill": "#ff3060a0", "FixedHeight": 20 } ] } ] },
    { "StyleName": "donetoolbutton", "Class": "Layout", "Children": [
        { "StyleName": "text", "Class": "ButtonStyleTextObject", "NormalColor": "#ff111111",
          "HotColor": "#ff222222", "PressedColor": "#ff333333", "FocusedColor": "#ff444444",
          "Font": { "Family": "DejaVu Sans", "PointSize": 11, "Bold": true } } ] }
  ]
})";

TEST(StyleBookTest, LoadsAJsonBook)
{
    // A refused book throws, so reaching the next line already means that the JSON was accepted.
    const std::unique_ptr<TStyleBook> Book = TStyleBook::LoadFromData(ValidBook, QStringLiteral("dusk.json"));
    EXPECT_EQ(Book->Name, QStringLiteral("Dusk"));
    EXPECT_EQ(Book->StyleSheet, QStringLiteral("QToolTip { color: #ffffff; }"));
    EXPECT_EQ(RoleColor(Book->Palette, QPalette::Window), 0xFF202830u);
    // The Disabled and Active colours of Text differ in alpha alone (0x80 and 0xFF), so a loader
    // that dropped the alpha or mixed up the groups would fail here.
    EXPECT_EQ(Book->Palette.color(QPalette::Disabled, QPalette::Text).rgba(), 0x80E0E0E0u);
    EXPECT_EQ(Book->Palette.color(QPalette::Active, QPalette::Text).rgba(), 0xFFE0E0E0u);

    const TStyleElement *Background = Book->FindStyleResource(QStringLiteral("gridstyle.background"));
    ASSERT_NE(Background, nullptr);
    // The file says "#303840" without alpha; six digits are read as fully opaque, giving
    // 0xFF303840.
    EXPECT_EQ(Background->Fill, TBrush(TBrushKind::Solid, 0xFF303840));
    EXPECT_EQ(Background->Stroke.Kind, TBrushKind::None);
    EXPECT_EQ(Background->CornerRadius, 3.0f);
    EXPECT_EQ(Background->TriggerColors.IsMouseOver, 0xFF404850u);
    // A trigger that the JSON does not mention stays unset, so painting can fall back to the
    // normal fill.
    EXPECT_FALSE(Background->TriggerColors.IsPressed);
    // Children point back to the very node that the book hands out for the parent's name, not to a
    // copy.
    EXPECT_EQ(Background->Parent(), Book->Element(QStringLiteral("gridstyle")));
    EXPECT_EQ(Book->Element(QStringLiteral("gridstyle"))->Padding, QMarginsF(1, 2, 3, 4));
    EXPECT_EQ(Book->FindStyleResource(QStringLiteral("gridstyle.content.selection"))->FixedHeight, 20.0f);

    const TStyleElement *Done = Book->FindStyleResource(QStringLiteral("donetoolbutton.text"));
    ASSERT_NE(Done, nullptr);
    EXPECT_EQ(Done->Class, ButtonStyleTextObject);
    // Compares the four state colours at once, so that two swapped states cannot pass.
    EXPECT_EQ(std::tie(Done->NormalColor, Done->HotColor, Done->PressedColor, Done->FocusedColor),
              std::make_tuple(0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF444444u));
    // The font is optional on an element and has to be present before it is dereferenced below.
    ASSERT_TRUE(Done->Font);
    EXPECT_EQ(Done->Font->pointSizeF(), 11.0);
    EXPECT_TRUE(Done->Font->bold());
}

// Builds a book from the inside out: a leaf wrapped in Depth parents, which makes Depth + 1 levels
// of elements. Nested(0) is the leaf alone.
QByteArray Nested(int Depth)
{
    QByteArray Element = R"({"StyleName": "leaf", "Class": "Layout"})";
    for (int I = 0; I < Depth; ++I)
        Element = R"({"StyleName": "n", "Class": "Layout", "Children": [)" + Element + "]}";
    return R"({"Elements": [)" + Element + "]}";
}

// Each row is a book with one fault. The loader has to throw EStyleBookError with a message that
// starts with the source name and contains the row's fault text.
TEST(StyleBookTest, MalformedBooksAreRefusedNamingSourceAndFault)
{
    struct TCase
    {
        QByteArray Json;
        // A fragment of the expected message, not all of it; where it includes the element path,
        // as in "a" > "b" Fill, it pins that the fault is located as well as described.
        const char *Fault;
    };
    // The rows go from broken syntax through wrong structure to bad values. 1e300 is a valid JSON
    // number but far beyond the range of a float, so it is refused in the same way as a negative
    // thickness.
    const TCase Cases[] = {
        {R"({"Elements": [ )", "malformed JSON"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"Elements": {}})", "expected an array"},
        {R"({"Colour": 1})", "unknown property \"Colour\""},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Circle"} ]})", "unknown value \"Circle\""},
        {R"({"Elements": [ {"StyleName": "a"} ]})", "missing Class"},
        {R"({"Elements": [ {"Class": "Layout"} ]})", "no StyleName"},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Text"}, {"StyleName": "a", "Class": "Text"} ]})",
         "duplicate style name \"a\""},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Rectangle", "Fil": "#ffffff"} ]})",
         "element \"a\": unknown property \"Fil\""},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Layout", "Children": [ {"StyleName": "b", "Class": "Rectangle", "Fill": "red"} ]} ]})",
         "element \"a\" > \"b\" Fill: expected a colour"},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Rectangle", "StrokeThickness": -1} ]})", "StrokeThickness: expected a number"},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Rectangle", "FixedWidth": 1e300} ]})", "FixedWidth: expected a number"},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Rectangle", "Margins": [1, 2, 3]} ]})", "expected an array of 4 numbers"},
        {R"({"Elements": [ {"StyleName": "a", "Class": "Rectangle", "Triggers": {"IsHot": "#ffffff"}} ]})", "unknown value \"IsHot\""},
        {R"({"Elements": [ {"StyleName": "a", "Class": "StyleObject", "Bitmap": {"Resource": "no_such_png"}} ]})",
         "Resource \"no_such_png\" not found"},
        {R"({"Elements": [ {"StyleName": "a", "Class": "StyleObject", "Bitmap": {"Resource": "grid_filter_png", "SourceRect": [0, 0, 1000, 4]}} ]})",
         "SourceRect lies outside the image"},
        {R"({"Palette": {"Windoww": "#ffffff"}})", "unknown colour role \"Windoww\""},
        {Nested(40), "nested deeper than 32 levels"},
    };
    // ADD_FAILURE and EXPECT are not fatal, so one wrongly accepted book does not hide the
    // remaining rows. An exception of another type is not caught here and fails the test.
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Fault);
        try {
            TStyleBook::LoadFromData(C.Json, QStringLiteral("broken.json"));
            ADD_FAILURE() << "accepted";
        } catch (const EStyleBookError &Error) {
            EXPECT_TRUE(Error.Message().startsWith(QStringLiteral("Style book \"broken.json\": "))) << Error.what();
            EXPECT_TRUE(Error.Message().contains(QString::fromLatin1(C.Fault))) << Error.what();
        }
    }
    // The counterpart to Nested(40): 31 levels stay within the limit of 32, while 41 exceed it.
    // This keeps the depth check from refusing books that are merely deep.
    EXPECT_NO_THROW(TStyleBook::LoadFromData(Nested(30), QStringLiteral("deep.json")));
    try {
        TStyleBook::LoadFromResource(QStringLiteral("no_such_style"));
        ADD_FAILURE() << "accepted a missing resource";
    } catch (const EStyleBookError &Error) {
        // The whole message is compared here. The name appears twice because it is both the source
        // of the book and the resource that was looked for.
        EXPECT_EQ(Error.Message(),
                  QStringLiteral("Style book \"no_such_style\": Resource \"no_such_style\" not found"));
    }
}

// ---------------------------------------------------------------------------------

class StyleManagerTest : public ::testing::Test
{
protected:
    // The active book outlives a test, so it is reset here. TearDown also runs after a fatal
    // assertion has cut the test body short.
    void TearDown() override { SetActiveStyleBook(nullptr); }

    // Makes a minimal book in which Color is both the Window role and the fill of
    // "backgroundstyle", so a test can tell from either one which book is in force. Color is
    // pasted into the JSON as it is and must be a colour string the loader accepts, such as
    // "#ffc00000".
    static TStyleBookPtr BookWithWindow(const char *Color)
    {
        return TStyleBook::LoadFromData(
            QByteArray(R"({"Palette": {"Window": ")") + Color + R"("}, "Elements": [
                {"StyleName": "backgroundstyle", "Class": "Rectangle", "Fill": ")" + Color + R"("}]})",
            QStringLiteral("window.json"));
    }
};

TEST_F(StyleManagerTest, SwitchingBooksRestylesTheApplicationAndSendsOneMessage)
{
    // Taken before any book is set, as the reference for the default book now and for the restored
    // palette at the end.
    const QPalette Original = QApplication::palette();
    const TStyleBookPtr Default = ActiveStyleBook();
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(RoleColor(Default->Palette, QPalette::Window), RoleColor(Original, QPalette::Window));
    EXPECT_EQ(Default->FindStyleResource(QStringLiteral("backgroundstyle"))->Fill.Color,
              RoleColor(Original, QPalette::Window));

    int Messages = 0;
    // The handler counts into a local variable by reference, so it must be unsubscribed before
    // this function returns.
    const int Id = TMessageManager::DefaultManager().SubscribeToMessage(TMessageKind::StyleChanged,
                                                                        [&](const TMessage &) { ++Messages; });
    const TStyleBookPtr Red = BookWithWindow("#ffc00000");
    const TStyleBookPtr Green = BookWithWindow("#ff00c000");
    // Setting a book sends the message once and replaces the application palette before the call
    // returns, so both can be checked without running an event loop.
    SetActiveStyleBook(Red);
    EXPECT_EQ(Messages, 1);
    EXPECT_EQ(ActiveStyleBook(), Red);
    EXPECT_EQ(RoleColor(QApplication::palette(), QPalette::Window), 0xFFC00000u);
    SetActiveStyleBook(Red);
    EXPECT_EQ(Messages, 1); // the same book again changes nothing
    SetActiveStyleBook(Green);
    EXPECT_EQ(Messages, 2);
    EXPECT_EQ(RoleColor(QApplication::palette(), QPalette::Window), 0xFF00C000u);

    // Null does not mean "no book": it brings back the default one, and this counts as a change,
    // hence the third message.
    SetActiveStyleBook(nullptr);
    EXPECT_EQ(Messages, 3);
    // Done before the counter goes out of scope, because TearDown sets the active book once more
    // after the test body has ended.
    TMessageManager::DefaultManager().Unsubscribe(TMessageKind::StyleChanged, Id);
    EXPECT_EQ(RoleColor(QApplication::palette(), QPalette::Window), RoleColor(Original, QPalette::Window));
    EXPECT_EQ(RoleColor(ActiveStyleBook()->Palette, QPalette::Window), RoleColor(Original, QPalette::Window));
}

// Follows one child widget while its window gains, loses and again gains a book of its own; a
// second window without a book shows that the setting stays local.
TEST_F(StyleManagerTest, ASceneTakesItsWindowsBookOrElseTheActiveOne)
{
    const TStyleBookPtr Red = BookWithWindow("#ffc00000");
    const TStyleBookPtr Green = BookWithWindow("#ff00c000");
    SetActiveStyleBook(Red);
    auto Window = std::make_unique<QWidget>();
    // Owned by Window through the Qt parent link, so it is deleted along with it and must not be
    // used after the reset below.
    auto *Scene = new QWidget(Window.get());
    QWidget Other;

    // Without a widget there is no style at all, not even the active book.
    EXPECT_EQ(SceneStyle(nullptr), nullptr);
    EXPECT_EQ(SceneStyle(Scene), Red);
    SetStyleBook(Scene, Green); // stored on the scene's window
    EXPECT_EQ(WindowStyleBook(Window.get()), Green);
    EXPECT_EQ(SceneStyle(Scene), Green);
    EXPECT_EQ(SceneStyle(&Other), Red);
    // The palette is set on the window and reaches the scene by inheritance; the scene has none of
    // its own.
    EXPECT_EQ(RoleColor(Scene->palette(), QPalette::Window), 0xFF00C000u);
    EXPECT_EQ(SceneStyle(Scene)->FindStyleResource(QStringLiteral("backgroundstyle"))->Fill.Color, 0xFF00C000u);

    // Clearing the window's book makes the scene fall back to the active one, in lookups as well
    // as in its palette.
    SetStyleBook(Window.get(), nullptr);
    EXPECT_EQ(SceneStyle(Scene), Red);
    EXPECT_EQ(RoleColor(Scene->palette(), QPalette::Window), 0xFFC00000u);

    SetStyleBook(Window.get(), Green);
    // Only the difference is compared, as the count also includes the local pointer. Destroying
    // the window must release exactly one reference.
    const long Holders = Green.use_count();
    Window.reset();
    EXPECT_EQ(Green.use_count(), Holders - 1) << "a destroyed window keeps no book";
}

// Sets three books in a row on the same shown window. Each brings a palette and a style sheet, and
// no palette may be left over from the book before it.
TEST_F(StyleManagerTest, WindowBooksWithStyleSheetsReplaceEachOthersPalette)
{
    // The return type is spelled out so that the loader's unique pointer is converted to the
    // shared one that SetStyleBook takes.
    const auto Book = [](const char *Color) -> TStyleBookPtr {
        return TStyleBook::LoadFromData(QByteArray(R"({"Palette": {"Window": ")") + Color
                                            + R"("}, "StyleSheet": "QPushButton { color: )" + Color + R"(; }"})",
                                        QStringLiteral("sheet.json"));
    };
    QWidget Window;
    // Recorded before the window is shown and before it gets a book, as the state that clearing
    // the book has to restore.
    const QPalette Original = Window.palette();
    Window.show(); // a shown window is polished by the style sheet style
    for (const char *Color : {"#ffc00000", "#ff00c000", "#ff0000c0"}) {
        SetStyleBook(&Window, Book(Color));
        // QColor reads the eight-digit form as alpha, red, green, blue, the same order as in the
        // book, so the string itself provides the expected value.
        EXPECT_EQ(RoleColor(Window.palette(), QPalette::Window), QColor(Color).rgba()) << Color;
    }
    SetStyleBook(&Window, nullptr);
    EXPECT_EQ(RoleColor(Window.palette(), QPalette::Window), RoleColor(Original, QPalette::Window));
    EXPECT_TRUE(Window.styleSheet().isEmpty());
}

// ---------------------------------------------------------------------------------

QImage PaintElement(const TStyleElement &E, QSize Size, TStyleTriggers Triggers = {})
{
    // White and opaque to start with, so that pixels the element leaves alone can be told from
    // painted ones.
    QImage Image(Size, QImage::Format_ARGB32);
    Image.fill(0xFFFFFFFF);
    QPainter Painter(&Image);
    E.Paint(Painter, QRectF(QPointF(0, 0), Size), Triggers);
    return Image;
}

// The stroke lies wholly inside the rectangle: with thickness 2, columns 0 and 1 are blue and
// column 2 already shows the fill.
TEST(StyleElementPaintTest, RectangleFillsStrokesInsideAndFollowsTriggers)
{
    TStyleElement E(QStringLiteral("r"), Rectangle);
    E.Fill = TBrush(TBrushKind::Solid, 0xFFFF0000);
    E.Stroke = TBrush(TBrushKind::Solid, 0xFF0000FF);
    E.StrokeThickness = 2;
    // Only these two triggers get a colour, so the checks below can cover a single trigger, two at
    // once and one without a colour.
    E.TriggerColors.IsPressed = 0xFF00FF00;
    E.TriggerColors.IsMouseOver = 0xFF00FFFF;

    const QImage Normal = PaintElement(E, {40, 30});
    EXPECT_EQ(Normal.pixel(20, 15), 0xFFFF0000u);
    EXPECT_EQ(Normal.pixel(0, 15), 0xFF0000FFu);
    EXPECT_EQ(Normal.pixel(1, 15), 0xFF0000FFu);
    EXPECT_EQ(Normal.pixel(2, 15), 0xFFFF0000u);
    EXPECT_EQ(Normal.pixel(39, 29), 0xFF0000FFu);
    KEST_SAVE_IMAGE_ON_FAILURE(Normal, "style_rectangle");

    EXPECT_EQ(PaintElement(E, {40, 30}, {TStyleTrigger::IsMouseOver}).pixel(20, 15), 0xFF00FFFFu);
    // With both triggers on, the pressed colour wins over the mouse-over colour.
    EXPECT_EQ(PaintElement(E, {40, 30}, {TStyleTrigger::IsMouseOver, TStyleTrigger::IsPressed}).pixel(20, 15),
              0xFF00FF00u);
    // The checked trigger has no colour here, so the normal fill stays.
    EXPECT_EQ(PaintElement(E, {40, 30}, {TStyleTrigger::IsChecked}).pixel(20, 15), 0xFFFF0000u);
}

// The override names its element by pointer and lists the sides that are still drawn and the
// corners that are still rounded; what is not listed is left open or square.
TEST(StyleElementPaintTest, AShapeOverrideDropsSidesAndSquaresCornersOfItsTargetOnly)
{
    TStyleElement Root(QStringLiteral("root"), TStyleElementClass::Layout);
    auto Make = [](const QString &Name) {
        auto E = std::make_unique<TStyleElement>(Name, Rectangle);
        E->Fill = TBrush(TBrushKind::Solid, 0xFFFF0000);
        E->Stroke = TBrush(TBrushKind::Solid, 0xFF0000FF);
        E->StrokeThickness = 2;
        E->CornerRadius = 8;
        return E;
    };
    // AddChild takes ownership and returns the plain pointer, which stays valid as long as Root
    // does.
    const TStyleElement *Target = Root.AddChild(Make(QStringLiteral("background")));
    const TStyleElement Other(QStringLiteral("other"), Rectangle);
    TStyleShapeOverride Override{Target, {}};
    // Top and right remain, with only the corner between them rounded. Left and bottom lose their
    // stroke, and the other three corners become square.
    Override.Shape.Sides = {TStyleSide::Top, TStyleSide::Right};
    Override.Shape.Corners = {TStyleCorner::TopRight};
    QImage Image(40, 30, QImage::Format_ARGB32);
    Image.fill(0xFFFFFFFF);
    QPainter Painter(&Image);
    Root.Paint(Painter, QRectF(0, 0, 40, 30), {}, &Override);
    Painter.end();
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "style_shape_override");
    // Left and bottom sides are gone: fill up to the edge.
    EXPECT_EQ(Image.pixel(0, 15), 0xFFFF0000u);
    // Row 29 is the last one. With the bottom stroke it would be blue; without it the fill reaches
    // the edge.
    EXPECT_EQ(Image.pixel(20, 29), 0xFFFF0000u);
    // Top and right sides stay.
    EXPECT_EQ(Image.pixel(20, 0), 0xFF0000FFu);
    EXPECT_EQ(Image.pixel(39, 15), 0xFF0000FFu);
    // Only the top right corner is rounded; the right side runs down to the open bottom.
    EXPECT_EQ(Image.pixel(0, 29), 0xFFFF0000u);
    EXPECT_EQ(Image.pixel(39, 29), 0xFF0000FFu);
    // The top side runs into the squared top left corner, so this pixel is stroke even though the
    // left side is gone.
    EXPECT_EQ(Image.pixel(0, 0), 0xFF0000FFu);
    // The corner radius of 8 cuts this pixel off, so the white background shows.
    EXPECT_EQ(Image.pixel(39, 0), 0xFFFFFFFFu);

    // The default shape and an override aimed elsewhere paint the element as it is.
    const QImage Plain = PaintElement(Root, {40, 30});
    // Without an override the left side is stroked again, and the bottom left corner is rounded
    // away to white.
    EXPECT_EQ(Plain.pixel(0, 15), 0xFF0000FFu);
    EXPECT_EQ(Plain.pixel(0, 29), 0xFFFFFFFFu);
    // The same shape, aimed at an element outside the painted tree: nothing matches, so the result
    // must equal the plain picture pixel for pixel.
    TStyleShapeOverride Elsewhere{&Other, Override.Shape};
    QImage Same(40, 30, QImage::Format_ARGB32);
    Same.fill(0xFFFFFFFF);
    QPainter SamePainter(&Same);
    Root.Paint(SamePainter, QRectF(0, 0, 40, 30), {}, &Elsewhere);
    SamePainter.end();
    EXPECT_EQ(Same, Plain);
    EXPECT_TRUE(TStyleRectShape().IsFull());
}

TEST(StyleElementPaintTest, BitmapFillsTileFromTheTopLeftOrStretch)
{
    // Two yellow pixels on one diagonal and two black ones on the other, so a shifted or mirrored
    // tile would change the picture.
    QImage Checker(2, 2, QImage::Format_ARGB32);
    Checker.fill(0xFF000000);
    Checker.setPixel(0, 0, 0xFFFFFF00);
    Checker.setPixel(1, 1, 0xFFFFFF00);
    TStyleElement E(QStringLiteral("r"), Rectangle);
    E.Stroke.Kind = TBrushKind::None;
    E.Fill = TBrush(TBrushKind::Bitmap, 0);
    E.Fill.Bitmap = Checker;
    E.Fill.WrapMode = TWrapMode::TileOriginal;
    const QImage Tiled = PaintElement(E, {6, 4});
    // Tiling starts at the top left pixel with a period of 2, so yellow falls where X + Y is even:
    // (0, 0) and (1, 1) are yellow, (1, 0) is black.
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 6; ++X)
            EXPECT_EQ(Tiled.pixel(X, Y), (X + Y) % 2 == 0 ? 0xFFFFFF00u : 0xFF000000u) << X << "," << Y;
    KEST_SAVE_IMAGE_ON_FAILURE(Tiled, "style_bitmap_tile");

    E.Fill.WrapMode = TWrapMode::TileStretch;
    // Each source pixel now covers a block of 4 x 4. The probes lie well inside the blocks, away
    // from the seams at 4.
    const QImage Stretched = PaintElement(E, {8, 8});
    EXPECT_EQ(Stretched.pixel(1, 1), 0xFFFFFF00u);
    EXPECT_EQ(Stretched.pixel(6, 1), 0xFF000000u);
    EXPECT_EQ(Stretched.pixel(6, 6), 0xFFFFFF00u);
    KEST_SAVE_IMAGE_ON_FAILURE(Stretched, "style_bitmap_stretch");
}

// The child's box follows from 20 x 20 by steps: padding 2 leaves 2 to 18 each way, the left
// margin 3 moves the left edge to 5, and the fixed height 4 limits the rows to 2 to 5.
TEST(StyleElementPaintTest, ChildrenArePlacedByPaddingMarginsAndFixedSizeAndTextDrawsNothing)
{
    TStyleElement Root(QStringLiteral("root"), Layout);
    Root.Padding = QMarginsF(2, 2, 2, 2);
    auto Child = std::make_unique<TStyleElement>(QStringLiteral("child"), Rectangle);
    Child->Fill = TBrush(TBrushKind::Solid, 0xFF000080);
    Child->Stroke.Kind = TBrushKind::None;
    Child->Margins = QMarginsF(3, 0, 0, 0);
    Child->FixedHeight = 4;
    Root.AddChild(std::move(Child));
    // A text node with a colour but no caption, which must leave no trace in the picture.
    auto Label = std::make_unique<TStyleElement>(QStringLiteral("text"), Text);
    Label->FontColor = 0xFFFF0000;
    Root.AddChild(std::move(Label));

    const QImage Image = PaintElement(Root, {20, 20});
    EXPECT_EQ(Image.pixel(4, 3), 0xFFFFFFFFu);  // left of the margin
    EXPECT_EQ(Image.pixel(5, 2), 0xFF000080u);  // padding + margin
    EXPECT_EQ(Image.pixel(17, 5), 0xFF000080u); // up to the right padding, 4 high
    EXPECT_EQ(Image.pixel(18, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Image.pixel(10, 6), 0xFFFFFFFFu);
    EXPECT_EQ(Image.pixel(10, 15), 0xFFFFFFFFu); // nothing from the text node
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "style_children");
}

// The caption comes from the JSON and is painted as it is, unless a text override aimed at that
// very node replaces it with an empty string.
TEST(StyleElementPaintTest, ATextShowsItsCaptionUnlessAnOverrideEmptiesIt)
{
    const std::unique_ptr<TStyleBook> Book = TStyleBook::LoadFromData(
        R"({"Elements": [{"StyleName": "item", "Class": "Layout", "Children": [
              {"StyleName": "text", "Class": "Text", "FontColor": "#FFFF0000", "Text": "Cap"}]}]})",
        QStringLiteral("caption.json"));
    const TStyleElement *Item = Book->Element(QStringLiteral("item"));
    const TStyleElement *Caption = Book->FindStyleResource(QStringLiteral("item.text"));
    ASSERT_NE(Caption, nullptr);
    EXPECT_EQ(Caption->Text, QStringLiteral("Cap"));
    // A clone has to carry the caption along with the other properties.
    EXPECT_EQ(Caption->Clone()->Text, QStringLiteral("Cap"));

    auto Paint = [&](const TStyleTextOverride *Override) {
        QImage Image(80, 20, QImage::Format_ARGB32);
        Image.fill(0xFFFFFFFF);
        QPainter Painter(&Image);
        // The shape override is passed as null, so only the text override can change the picture.
        Item->Paint(Painter, QRectF(0, 0, 80, 20), {}, nullptr, Override);
        return Image;
    };
    const QImage Shown = Paint(nullptr);
    KEST_SAVE_IMAGE_ON_FAILURE(Shown, "style_text_caption");
    // A lower bound and not an exact count, because the number of red pixels depends on the font
    // in use.
    EXPECT_GT(ReddishPixels(Shown), 10);
    // The caption starts at the left edge, centred vertically.
    EXPECT_EQ(ReddishPixels(Shown.copy(40, 0, 40, 20)), 0);

    const TStyleTextOverride Emptied{Caption, QString()};
    EXPECT_EQ(ReddishPixels(Paint(&Emptied)), 0);
    // Has the same name and class as the caption node but is another object. The override must not
    // affect the caption, which shows that targets are matched by identity and not by name.
    const TStyleElement Other(QStringLiteral("text"), Text);
    const TStyleTextOverride Elsewhere{&Other, QString()};
    EXPECT_EQ(Paint(&Elsewhere), Shown);
}

TEST(StyleElementPaintTest, StyleObjectDrawsANinePartImage)
{
    // 3 x 3 source: four coloured corners, grey edges, a black centre.
    QImage Source(3, 3, QImage::Format_ARGB32);
    Source.fill(0xFF808080);
    Source.setPixel(0, 0, 0xFFFF0000);
    Source.setPixel(2, 0, 0xFF00FF00);
    Source.setPixel(0, 2, 0xFF0000FF);
    Source.setPixel(2, 2, 0xFFFFFF00);
    Source.setPixel(1, 1, 0xFF000000);
    // The edges and the centre are a single source pixel of one colour, so stretching and tiling
    // must give the same result.
    for (TStyleCapMode Mode : {TStyleCapMode::Stretch, TStyleCapMode::Tile}) {
        TStyleElement E(QStringLiteral("button"), StyleObject);
        // Margins of 1 on each side split the source into nine single pixels: the corners keep
        // their size, while the edges and the centre fill the rest.
        E.Bitmap = TStyleBitmap{Source, QRectF(0, 0, 3, 3), QMarginsF(1, 1, 1, 1), Mode};
        const QImage Image = PaintElement(E, {10, 8});
        EXPECT_EQ(Image.pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(Image.pixel(9, 0), 0xFF00FF00u);
        EXPECT_EQ(Image.pixel(0, 7), 0xFF0000FFu);
        EXPECT_EQ(Image.pixel(9, 7), 0xFFFFFF00u);
        EXPECT_EQ(Image.pixel(5, 0), 0xFF808080u);
        EXPECT_EQ(Image.pixel(0, 4), 0xFF808080u);
        // At 10 x 8 the centre covers columns 1 to 8 and rows 1 to 6. This pixel and the next are
        // its opposite corners, so together they pin the width of all four borders.
        EXPECT_EQ(Image.pixel(1, 1), 0xFF000000u);
        EXPECT_EQ(Image.pixel(8, 6), 0xFF000000u);
        KEST_SAVE_IMAGE_ON_FAILURE(Image, "style_ninepart");
    }
}

TEST(StyleElementPaintTest, ABitmapWithoutSourceRectShowsTheWholeImage)
{
    const std::unique_ptr<TStyleBook> Book = TStyleBook::LoadFromData(
        R"({"Elements": [ {"StyleName": "a", "Class": "StyleObject", "Bitmap": {"Resource": "grid_filter_png"}} ]})",
        QStringLiteral("whole.json"));
    const TStyleElement *E = Book->FindStyleResource(QStringLiteral("a"));
    ASSERT_NE(E, nullptr);
    // The empty rectangle is kept as it is in the loaded element; painting takes it to mean the
    // whole image.
    EXPECT_TRUE(E->Bitmap.SourceRect.isEmpty());
    const QImage &Source = E->Bitmap.Bitmap;
    ASSERT_FALSE(Source.isNull());
    QImage Expected(Source.size(), QImage::Format_ARGB32); // the image over PaintElement's white
    Expected.fill(0xFFFFFFFF);
    // The painter is a temporary and finishes at the end of this statement, before Expected is
    // compared.
    QPainter(&Expected).drawImage(0, 0, Source);
    // Painted at the image's own size, so no scaling takes place and the result can be compared
    // exactly.
    const QImage Image = PaintElement(*E, Source.size());
    EXPECT_EQ(Image, Expected);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "style_whole_bitmap");
}

} // namespace
