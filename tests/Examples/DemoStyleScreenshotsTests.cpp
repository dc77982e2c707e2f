// The shell with a grid and the settings frame in each of the six looks: every look is
// rendered to <build>/test-output/demo_style_<n>.png, and its colours reach the shell,
// the frame and the grid.

#include "DemoMainForm.h"

#include "../GridControl/GridTestView.h"
#include "DemoProgram.h"
#include "DemoSettingsFrame.h"
#include "KestAlignLayout.h"
#include "KestGridThemeManager.h"
#include "TestSupport.h"

#include <QTest>

#include <set>

// One form is taken through all its looks, with the grid in the contents and the frame in the
// settings column. Each pass selects a look, renders the form to an image and compares sampled
// pixels and the grid's theme with the palette or style book behind that look.
TEST(DemoStyleScreenshotsTest, EachLookReachesShellFrameAndGrid)
{
    TKestDemoForm Form;
    TMemoryTestModel Model(3, NumberRows(30, 3));
    TGridTestGrid Grid(&Model);
    Form.SetProductTitle(GridProductTitle());
    Form.GetSettingsLayout()->resize(250, Form.GetSettingsLayout()->height());
    Grid.Grid().setParent(Form.GetContents());
    SetAlign(&Grid.Grid(), TAlignLayout::Client);
    auto *Frame = new TKestDataGridSettingsFrame(Form.GetSettingsLayout());
    Frame->Initialize(&Grid.Grid());
    Form.resize(960, 640);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    // A widget has the focus only while its window is active, hence the wait for activation first.
    EXPECT_TRUE(Grid.Grid().hasFocus()) << "Initialize gives the grid the focus";

    const QRect Settings = Form.GetSettingsLayout()->geometry();
    const QPoint EmptyFrameArea(Settings.center().x(), Settings.bottom() - 20);
    const QPoint StyleArea(Form.GetStyleCustomization()->geometry().right() - 5,
                           Form.GetStyleCustomization()->geometry().top() + 3);
    std::set<QRgb> FrameColors;
    // Index -1 selects the look without a style book, whose colours are the application's palette.
    // File names count from Index + 1, so it becomes demo_style_0.
    for (int Index = -1; Index < TKestDemoForm::StyleBookCount; ++Index) {
        Form.SelectStyle(Index);
        // Lets updates queued by the style change run before the form is rendered.
        QApplication::processEvents();
        QImage Image(Form.size(), QImage::Format_ARGB32);
        Form.render(&Image);
        const QString Name = QStringLiteral("demo_style_%1").arg(Index + 1);
        SaveTestImage(Image, Name);
        const QPalette Expected = Index < 0 ? QApplication::palette() : Form.GetStyleBook(Index)->Palette;
        const QRgb Window = Expected.color(QPalette::Window).rgba();
        EXPECT_EQ(Image.pixel(StyleArea), Window) << Name.toStdString();
        FrameColors.insert(Image.pixel(EmptyFrameArea));
        if (Index >= 0) {
            // The grid's theme reads the window's book.
            const TStyleElement *Background = Form.GetStyleBook(Index)->FindStyleResource(QStringLiteral("gridstyle.background"));
            EXPECT_EQ(Grid.Grid().GetThemeManager()->GetGridBackgroundBrush().Color, Background->Fill.Color) << Name.toStdString();
        }
    }
    // The frame's group box follows every look.
    EXPECT_EQ(FrameColors.size(), size_t(TKestDemoForm::StyleButtonCount));
    // A parent deletes the child widgets it still has, so the link made above is undone before the
    // locals are destroyed.
    Grid.Grid().setParent(nullptr);
}
