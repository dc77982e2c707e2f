// The demo shell form: geometry, structure, style switching and the header band.

#include "DemoMainForm.h"

#include "DemoColorButton.h"
#include "DemoElidedLabel.h"
#include "DemoProgram.h"
#include "KestAlignLayout.h"
#include "KestResourceLoader.h"
#include "KestStyleBook.h"
#include "TestSupport.h"

#include <QDir>

#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// The widget is drawn together with its children into an image of its own size, so pixel
// coordinates in the image match widget coordinates as long as the scale is one to one.
QImage Render(QWidget &Widget)
{
    QImage Image(Widget.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory. Filling it first makes a pixel the widget leaves
    // unpainted come out black instead of random, so two renders can be compared.
    Image.fill(Qt::black);
    Widget.render(&Image);
    return Image;
}

// Both loops include their end, because QRect's bottom() and right() name the last row and column
// inside the rectangle: a height of 80 from 0 ends at 79. Area must lie within the image, since
// pixel() has no valid answer outside it.
int CountPixels(const QImage &Image, const QRect &Area, QRgb Color)
{
    int Count = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            Count += Image.pixel(X, Y) == Color;
    return Count;
}

class DemoFormTest : public ::testing::Test
{
protected:
    // Each test of the fixture gets a form of its own, already on screen, so a style or title set
    // in one test does not carry over to the next. A failed ASSERT in SetUp keeps the test body
    // from running.
    void SetUp() override
    {
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    TKestDemoForm Form;
};

} // namespace

// InitialGeometry takes its sizes as plain values, so screens that are not attached can be tried
// here. The size is half the screen, raised to the designed size, then cut to the desktop, and the
// result is centred in the desktop.
TEST(DemoFormGeometryTest, HalfTheScreenCentredOnTheDesktopButNoSmallerThanDesigned)
{
    // An empty Designed is QSize's default of -1 by -1, which is below half of any screen and so
    // sets no minimum.
    struct Case { QSize Screen; QRect Desktop; QSize Designed; QRect Expected; };
    // Offsets drop their half pixel, while halved sizes round to even. For 1365 by 767 the size is
    // 682 by 384, and the left edge is (1365 - 682) / 2 = 341.5, taken as 341. On the second
    // screen the left edge is 1920 + (1920 - 960) / 2 = 2400.
    const Case Cases[] = {
        {{1920, 1080}, {0, 0, 1920, 1080}, {}, {480, 270, 960, 540}},
        // Halves round to even: 682.5 -> 682, 383.5 -> 384.
        {{1365, 767}, {0, 0, 1365, 767}, {}, {341, 191, 682, 384}},
        // A second screen whose desktop leaves room for a task bar.
        {{1920, 1080}, {1920, 0, 1920, 1040}, {}, {2400, 250, 960, 540}},
        // A smaller design takes half the screen; a larger one its own size.
        {{1920, 1080}, {0, 0, 1920, 1080}, {679, 490}, {480, 270, 960, 540}},
        {{1920, 1080}, {0, 0, 1920, 1080}, {932, 554}, {480, 263, 960, 554}},
        {{1920, 1080}, {0, 0, 1920, 1080}, {1327, 745}, {296, 167, 1327, 745}},
        // No larger than the desktop holds.
        {{1365, 767}, {0, 0, 1365, 727}, {1327, 745}, {19, 0, 1327, 727}},
        {{1024, 768}, {0, 0, 1024, 768}, {1327, 745}, {0, 11, 1024, 745}},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(TKestDemoForm::InitialGeometry(C.Screen, C.Desktop, C.Designed), C.Expected)
            << C.Screen.width() << " " << C.Designed.width();
}

// A form designed larger than half the screen opens at its designed size, as far as the
// desktop holds it, so that what it holds is not cut.
TEST(DemoFormGeometryTest, AFormOpensAtLeastAtItsDesignedSize)
{
    // The sizes run from smaller than half a common screen to larger than it, so which of the two
    // limits decides depends on the screen the test runs on.
    for (const QSize Designed : {QSize(932, 554), QSize(1327, 745), QSize(1143, 735), QSize(300, 200)}) {
        TKestDemoForm Form(nullptr, Designed);
        const QScreen *Screen = Form.screen();
        ASSERT_NE(Screen, nullptr);
        const QRect Desktop = Screen->availableGeometry();
        // Half is rounded up, so the upper bounds below hold whichever way the form rounds an odd
        // screen size: 1365 gives 683 here, while the form may take 682.
        const QSize Half((Screen->size().width() + 1) / 2, (Screen->size().height() + 1) / 2);
        EXPECT_GE(Form.width(), std::min(Designed.width(), Desktop.width())) << Designed.width();
        EXPECT_GE(Form.height(), std::min(Designed.height(), Desktop.height())) << Designed.width();
        // The other side of the rule: a form grows past half the screen only as far as its
        // designed size asks and the desktop allows.
        EXPECT_LE(Form.width(), std::max(Half.width(), std::min(Designed.width(), Desktop.width())));
        EXPECT_LE(Form.height(), std::max(Half.height(), std::min(Designed.height(), Desktop.height())));
        EXPECT_TRUE(Desktop.contains(Form.geometry())) << Designed.width();
    }
}

TEST_F(DemoFormTest, OpensAtHalfTheScreenWithItsAreas)
{
    // The expected size is worked out from the real screen, so the test does not depend on one
    // resolution.
    const QScreen *Screen = Form.screen();
    // The size: a form as wide as the desktop may be nudged by the window's frame.
    EXPECT_EQ(Form.size(), TKestDemoForm::InitialGeometry(Screen->size(), Screen->availableGeometry(),
                                                          Form.GetDesignedClientSize())
                               .size());
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("KestDemoForm"));
    // The designed size, where every button fits.
    Form.resize(1143, 618);
    // The top padding of 80 leaves room for the header band, which is painted by the form and is
    // not part of the layout.
    EXPECT_EQ(GetPadding(Form.GetMainLayout()), QMargins(20, 80, 20, 20));
    EXPECT_EQ(Form.GetMainLayout()->geometry(), Form.rect());

    // At 1143 by 618 the style strip spans x 20 to 1122 and y 80 to 152. The settings take the
    // rightmost 207 pixels, from x 916, and the contents fill x 20 to 915. Both start below the
    // strip and end 20 pixels above the form's lower edge.
    const QRect Settings = Form.GetSettingsLayout()->geometry();
    const QRect Contents = Form.GetContents()->geometry();
    const QRect Style = Form.GetStyleCustomization()->geometry();
    EXPECT_EQ(Style, QRect(20, 80, Form.width() - 40, 73));
    EXPECT_EQ(Settings.width(), 207);
    // right() is the last pixel inside, so 20 pixels of padding give width - 20 - 1.
    EXPECT_EQ(Settings.right(), Form.width() - 21);
    EXPECT_EQ(Settings.top(), Style.bottom() + 1);
    EXPECT_EQ(Contents.right() + 1, Settings.left());
    EXPECT_EQ(Contents.left(), 20);
    EXPECT_EQ(Contents.bottom(), Form.height() - 21);

    // Buttons are 60 wide and start every 110 pixels, which leaves gaps of 50. Their positions
    // count from the strip's corner, not the form's, and the height of 53 is the strip's 73 less
    // 10 above and 10 below.
    for (int I = 0; I < TKestDemoForm::StyleButtonCount; ++I) {
        TKestColorButton *Button = Form.GetStyleButton(I);
        EXPECT_EQ(Button->geometry(), QRect(10 + I * 110, 10, 60, 53)) << I;
        EXPECT_EQ(Button->GetColor(), TKestDemoForm::StyleButtonColors[size_t(I)]);
    }
    EXPECT_EQ(Form.GetStyleButton(1)->GetColor(), 0xFF6495EDu);
    EXPECT_EQ(Form.GetStyleButton(4)->GetColor(), 0xFF696969u);
    EXPECT_TRUE(Form.GetCustomizationDescription()->text().startsWith(QStringLiteral("Press color button")));
    // The description starts where a button with index 6 would: 10 + 6 * 110 = 670.
    EXPECT_EQ(Form.GetCustomizationDescription()->geometry().left(), 10 + 6 * 110);
}

// The description never cuts its text: what does not fit ends in an ellipsis, and the
// tool tip holds the whole text.
TEST_F(DemoFormTest, TheDescriptionElidesWhatDoesNotFit)
{
    // The cast is unchecked, so the description has to remain a TKestElidedLabel for ShownText to
    // be callable.
    auto *Description = static_cast<TKestElidedLabel *>(Form.GetCustomizationDescription());
    const QString Full = Description->text();
    EXPECT_EQ(Description->toolTip(), Full);
    const QFontMetrics Metrics = Description->fontMetrics();
    struct Case { int Width; bool Elided; };
    for (const Case C : {Case{240, true}, Case{150, true}, Case{2000, false}}) {
        SCOPED_TRACE(C.Width);
        // Works back from the wanted label width to the form's: 40 for the form's side padding, 20
        // for the strip's margins and 660 for the buttons. A label of 240 needs a form 960 wide.
        Form.resize(2 * 20 + 2 * 10 + 6 * 110 + C.Width, 540);
        // Stops here if the form did not take the requested width, as the checks below would then
        // measure the wrong case.
        ASSERT_EQ(Description->width(), C.Width);
        const QString Shown = Description->ShownText();
        if (!C.Elided) {
            EXPECT_EQ(Shown, Full);
            continue;
        }
        // Shown text carries its own line breaks, so the number of lines times the font height
        // must fit the label, and each line must fit its width.
        const QStringList Lines = Shown.split(QLatin1Char('\n'));
        EXPECT_LE(int(Lines.size()) * Metrics.height(), Description->height());
        for (const QString &Line : Lines)
            EXPECT_LE(Metrics.horizontalAdvance(Line), C.Width) << Line.toStdString();
        // This has to hold before the chop below, which removes the last character on the
        // assumption that it is the ellipsis.
        ASSERT_TRUE(Shown.endsWith(QChar(0x2026)));
        // Wrapping puts line breaks where the text had spaces. Joining the lines with spaces and
        // dropping the ellipsis must therefore give the beginning of the full text, with runs of
        // white space reduced to one.
        QString Kept = Lines.join(QLatin1Char(' '));
        Kept.chop(1);
        EXPECT_TRUE(Full.simplified().startsWith(Kept)) << Kept.toStdString();
    }
}

TEST_F(DemoFormTest, ColourButtonsSwitchTheStyleBook)
{
    EXPECT_EQ(WindowStyleBook(&Form), nullptr);
    for (int I = 1; I < TKestDemoForm::StyleButtonCount; ++I) {
        Form.GetStyleButton(I)->click();
        ASSERT_EQ(WindowStyleBook(&Form), Form.GetStyleBook(I - 1)) << "button " << I;
        EXPECT_EQ(Form.palette().color(QPalette::Window), Form.GetStyleBook(I - 1)->Palette.color(QPalette::Window));
    }
    // Taking the book off must bring the application's own palette back, not leave the last book's
    // colours behind.
    Form.GetStyleButton(0)->click();
    EXPECT_EQ(WindowStyleBook(&Form), nullptr);
    EXPECT_EQ(Form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    EXPECT_TRUE(Form.styleSheet().isEmpty());

    // SelectStyle counts books, not buttons: 2 is the book of button 3. An index of 5 leaves the
    // current book in place, while -1 takes it off.
    Form.SelectStyle(2);
    EXPECT_EQ(WindowStyleBook(&Form), Form.GetStyleBook(2));
    Form.SelectStyle(5);
    EXPECT_EQ(WindowStyleBook(&Form), Form.GetStyleBook(2));
    Form.SelectStyle(-1);
    EXPECT_EQ(WindowStyleBook(&Form), nullptr);
}

TEST_F(DemoFormTest, TheHeaderBandShowsTilesLogoAndTitle)
{
    // The expected pixels come from the same resources the form paints, so new artwork needs no
    // new numbers here as long as the header stays 80 high.
    const QImage Header = TKestDemoForm::LoadPngResource(QStringLiteral("topheader_png"));
    const QImage Logo = TKestDemoForm::LoadPngResource(QStringLiteral("vorlanlogo64x64_png"));
    ASSERT_EQ(Header.height(), 80);
    EXPECT_THROW(TKestDemoForm::LoadPngResource(QStringLiteral("no_such_png")), EResourceError);
    // Taken before a title is set, as the reference for the title checks below. Row 3 is used for
    // the tiles because a centred logo up to 64 high starts at row 8 or lower and cannot cover it.
    const QImage Untitled = Render(Form);
    // The tiles repeat across the band from its left edge.
    for (const int X : {0, 5, Header.width() + 5, Form.width() - 3})
        EXPECT_EQ(Untitled.pixel(X, 3), Header.pixel(X % Header.width(), 3)) << X;
    // The logo sits 10 pixels in from the band's left edge, centred vertically.
    const QPoint LogoAt(10, (80 - Logo.height()) / 2);
    // The logo must be opaque at this point, or the tile behind it would blend into the pixel.
    EXPECT_EQ(Untitled.pixel(LogoAt + QPoint(32, 32)), Logo.pixel(32, 32));

    Form.SetProductTitle(QStringLiteral("KestDataGrid 1.8.0 for Qt"));
    const QImage Titled = Render(Form);
    const QRect TitleArea(10 + Logo.width() + 10, 0, 400, 80);
    // White that the tiles already contain is counted in both images and cancels out, which leaves
    // what the title added. The area needs a form at least 400 pixels wider than its left edge.
    const int White = CountPixels(Titled, TitleArea, 0xFFFFFFFF) - CountPixels(Untitled, TitleArea, 0xFFFFFFFF);
    // A loose lower bound shows that text was painted without tying the test to one font or its
    // smoothing.
    EXPECT_GT(White, 200);
    // Nothing of the title lies left of the logo's right edge plus the margin.
    EXPECT_EQ(Titled.copy(0, 0, TitleArea.left(), 80), Untitled.copy(0, 0, TitleArea.left(), 80));
    KEST_SAVE_IMAGE_ON_FAILURE(Titled, QStringLiteral("demo_header"));
}

TEST(DemoColorButtonTest, ShowsItsColourDarkerWhilePressed)
{
    // The button is never shown, so it has to be given a size by hand. The point (30, 26) is the
    // middle of 60 by 53, well away from the rounded corners.
    TKestColorButton Button(0xFFDC143C);
    Button.resize(60, 53);
    const QImage Normal = Render(Button);
    EXPECT_EQ(Normal.pixel(30, 26), 0xFFDC143Cu);
    Button.setDown(true);
    const QImage Pressed = Render(Button);
    // darker(115) divides the colour's brightness by 1.15, so the red of 220 falls to about 191.
    EXPECT_EQ(Pressed.pixel(30, 26), QColor::fromRgba(0xFFDC143C).darker(115).rgba());
    Button.setDown(false);
    Button.SetColor(0xFF800080);
    EXPECT_EQ(Render(Button).pixel(30, 26), 0xFF800080u);
    // The corners stay clear of the rounded swatch.
    EXPECT_EQ(Normal.pixel(0, 0), Button.palette().color(QPalette::Window).rgba());
}

TEST(DemoStyleBooksTest, EveryBookStylesTheGridShellAndFrameLegibly)
{
    // The ratio of the lighter to the darker luminance, each raised by 0.05. It runs from 1 for
    // equal colours to 1.05 / 0.05 = 21 for black on white, and the order of the arguments does
    // not matter.
    const auto Contrast = [](const QColor &A, const QColor &B) {
        const auto Luminance = [](const QColor &C) {
            // Stored channel values are not proportional to light, so they are made linear before
            // they are weighted. Alpha plays no part.
            const auto Channel = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
            return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
        };
        const double L1 = Luminance(A), L2 = Luminance(B);
        return (std::max(L1, L2) + 0.05) / (std::min(L1, L2) + 0.05);
    };
    for (const char *Name : TKestDemoForm::StyleBookResources) {
        const auto Book = TStyleBook::LoadFromResource(QString::fromLatin1(Name));
        const QPalette &P = Book->Palette;
        // Lookup is by name and gives null for a name the book does not have, so a renamed element
        // shows up here with its book.
        for (const char *Element : {"backgroundstyle", "gridstyle.background", "gridstyle.linefill",
                                    "gridstyle.AlternatingRowBackground", "gridstyle.content.selection",
                                    "headeritemstyle.background", "headeritemstyle.text", "textcellstyle",
                                    "speedbuttonstyle.text", "donetoolbutton.text", "priortoolbuttonbordered.text",
                                    "nexttoolbuttonbordered.text", "expanderstyle",
                                    "calendarlabelstyle.text", "checkboxstyle", "panelstyle", "grouppanelstyle",
                                    "filterpanelstyle", "summarycellstyle", "menubarstyle",
                                    "treeviewexpanderbuttonstyle.plus", "menuitemstyle.text", "splitterstyle"})
            EXPECT_NE(Book->FindStyleResource(QString::fromLatin1(Element)), nullptr) << Name << " " << Element;
        // Running text is held to 7, button and header text to 4.5, and selected text to 3, the
        // loosest limit of the three.
        EXPECT_GE(Contrast(P.color(QPalette::Text), P.color(QPalette::Base)), 7.0) << Name;
        EXPECT_GE(Contrast(P.color(QPalette::WindowText), P.color(QPalette::Window)), 7.0) << Name;
        EXPECT_GE(Contrast(P.color(QPalette::HighlightedText), P.color(QPalette::Highlight)), 3.0) << Name;
        EXPECT_GE(Contrast(P.color(QPalette::ButtonText), P.color(QPalette::Button)), 4.5) << Name;
        const TStyleElement *HeaderText = Book->FindStyleResource(QStringLiteral("headeritemstyle.text"));
        const TStyleElement *Header = Book->FindStyleResource(QStringLiteral("headeritemstyle.background"));
        EXPECT_GE(Contrast(QColor::fromRgba(HeaderText->FontColor), QColor::fromRgba(Header->Fill.Color)), 4.5) << Name;
        // Qt passes no palette on to the children of a widget with a style sheet.
        EXPECT_TRUE(Book->StyleSheet.isEmpty()) << Name;
    }
    const auto Dark = TStyleBook::LoadFromResource(QStringLiteral("dimgray_style"));
    // Lightness runs from 0 to 255, so these limits demand a dark window with light text, which a
    // contrast check alone would not tell from the reverse.
    EXPECT_LT(Dark->Palette.color(QPalette::Window).lightness(), 90);
    EXPECT_GT(Dark->Palette.color(QPalette::Text).lightness(), 200);
}

TEST(DemoProgramTest, TheWorkingFolderLiesThreeFoldersAboveTheExecutable)
{
    // Three folder names are dropped from the end: totals_showcase, KestDataGrid and bin. In the
    // relative path below nothing remains after that, which gives ".", and its closing slash does
    // not count as a name.
    EXPECT_EQ(ProgramWorkingFolder(QStringLiteral("/opt/kest/bin/KestDataGrid/totals_showcase")),
              QStringLiteral("/opt/kest"));
    EXPECT_EQ(ProgramWorkingFolder(QStringLiteral("bin/KestDataGrid/bulkrows_showcase/")), QStringLiteral("."));
    // The running program's own folder decides, wherever it was started from.
    const QString Started = QDir::currentPath();
    // Moving to the temporary folder first shows that the result does not come from where the test
    // was started.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_TRUE(EnterProgramWorkingFolder());
    EXPECT_EQ(QDir::currentPath(), ProgramWorkingFolder(QCoreApplication::applicationDirPath()));
    // The current folder belongs to the whole process, so it is put back for the tests that run
    // later.
    QDir::setCurrent(Started);
    EXPECT_TRUE(GridProductTitle().startsWith(QStringLiteral("KestDataGrid 1.8.0 for ")));
    // QT_VERSION_STR is the version compiled against, so the expected title follows the Qt headers
    // in use.
    EXPECT_EQ(DemoProductTitle(QStringLiteral("KestDocking"), QStringLiteral("1.0.0")),
              QStringLiteral("KestDocking 1.0.0 for Qt ") + QStringLiteral(QT_VERSION_STR));
}
