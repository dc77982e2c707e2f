// The docking browser as a user sees it, saved under <build>/test-output/: the start
// page with the tool group docked, one panel floating beside the window, and the group
// auto-hidden in its strip (closed, then slid out). Run under a real display server
// (xvfb-run, QT_QPA_PLATFORM=xcb) for the screen as it is; offscreen, Qt composes its
// top-level windows onto its virtual screen, and the images' names end in "_offscreen".

#include "BrowserFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"

namespace {

QImage GrabScreen(const QWidget &Form)
{
    QApplication::processEvents();
    return Form.screen()->grabWindow(0).toImage();
}

void SaveScreen(const QImage &Screen, const QString &Step)
{
    const bool Offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    SaveTestImage(Screen, QStringLiteral("dockbrowser_") + Step + (Offscreen ? QStringLiteral("_offscreen") : QString()));
}

// The screen once the pixel of Widget at Point shows Color: a display server shows a
// window's new frame a little after the widgets have painted it.
QImage GrabScreenShowing(const QWidget &Form, const QWidget &Widget, QPoint Point, QRgb Color)
{
    const QPoint OnScreen = Widget.mapToGlobal(Point) - Form.screen()->geometry().topLeft();
    QImage Screen;
    const bool Shown = WaitUntil(
        [&] {
            Screen = GrabScreen(Form);
            return Screen.valid(OnScreen) && Screen.pixel(OnScreen) == Color;
        },
        WebEngineTimeout, 50);
    EXPECT_TRUE(Shown) << "the screen does not show " << std::hex << Color << " at " << OnScreen.x() << ","
                       << OnScreen.y();
    return Screen;
}

} // namespace

TEST(BrowserScreenshotsTest, DockedFloatingAndAutoHidden)
{
    // At the size a user gets: half the screen, centred.
    TBrowserForm Form;
    TLoadLog Loads(Form.GetWebPage(0)->WebBrowser1());
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    ASSERT_TRUE(Loads.WaitFor(1));
    QWebEngineView &View = *Form.GetWebPage(0)->WebBrowser1();
    ASSERT_TRUE(WaitForStartPageFrame(View));

    TKestDockPanelManager &Manager = *Form.KestDockPanelManager1();
    TKestDockLayoutEngine &Engine = *Manager.LayoutEngine();
    // The page's header band on the screen: the engine's frame is composed into the window.
    SaveScreen(GrabScreenShowing(Form, View, QPoint(8, 8), StartPageHeaderColor), "docked");
    const QRect FormRect = Form.frameGeometry();

    // One panel in a window of its own beside the form; its two mates stay docked.
    TKestDockControlPanel *Favorites = Form.GetFavoritesPanel();
    auto *Window = static_cast<TKestDockWindow *>(Manager.AddDockWindow(
        Favorites, RectFromBounds(FormRect.right() - 120, FormRect.top() + 60, 280, 360)));
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Favorites->IsFloat());
    EXPECT_FALSE(Form.GetSettingsPanel()->IsFloat());
    EXPECT_TRUE(WaitUntil([&] { return Window->GetForm()->isVisible(); }));
    QWidget *FavoritesFrame = Favorites->GetContent();
    SaveScreen(GrabScreenShowing(Form, *FavoritesFrame, QPoint(FavoritesFrame->width() - 4, 4),
                                 FavoritesFrame->palette().color(QPalette::Window).rgb()),
               "floating");

    // Favorites back; the group hidden in the right strip, then slid out.
    Manager.SetDockPanelFloat(Favorites, false);
    Manager.SetDockPanelAutoHide(Form.GetHistoryPanel(), true);
    auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(Engine.GetAutoHideWindow(TKestDockPanelArea::RightDockPanelArea));
    ASSERT_NE(Strip, nullptr);
    ASSERT_TRUE(Strip->IsVisible());
    EXPECT_TRUE(WaitUntil([&] { return !Strip->GetAutoHidePanel()->HasAnimation(); }));
    SaveScreen(GrabScreen(Form), "autohidden");
    Manager.ShowDockPanel(Form.GetHistoryPanel(), false);
    EXPECT_EQ(Strip->GetAutoHidePanel()->ActivePanel(), Form.GetHistoryPanel());
    EXPECT_TRUE(WaitUntil([&] { return !Strip->GetAutoHidePanel()->HasAnimation(); }));
    // The slid-out panel hides the page below it: its frame is opaque.
    QWidget *Frame = Form.GetHistoryPanel()->GetContent();
    SaveScreen(
        GrabScreenShowing(Form, *Frame, QPoint(Frame->width() - 4, 4), Frame->palette().color(QPalette::Window).rgb()),
        "slidout");

    // In a dark look.
    Form.SelectStyle(3);
    SaveScreen(
        GrabScreenShowing(Form, *Frame, QPoint(Frame->width() - 4, 4), Frame->palette().color(QPalette::Window).rgb()),
        "slidout_dimgray");
}
