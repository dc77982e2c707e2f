// The docking browser as a user sees it, saved under <build>/test-output/: the start
// page with the tool group docked, one panel floating beside the window, and the group
// auto-hidden in its strip (closed, then slid out). Run under a real display server
// (xvfb-run, QT_QPA_PLATFORM=xcb) for the screen as it is; offscreen, Qt composes its
// top-level windows onto its virtual screen.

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
    const QImage Docked = GrabScreen(Form);
    SaveTestImage(Docked, "dockbrowser_docked");
    const QRect FormRect = Form.frameGeometry();
    // The page's header band on the screen: the engine's frame is composed into the window.
    const QPoint Header = View.mapToGlobal(QPoint(8, 8)) - Form.screen()->geometry().topLeft();
    EXPECT_EQ(Docked.pixel(Header), StartPageHeaderColor);

    // One panel in a window of its own beside the form; its two mates stay docked.
    TKestDockControlPanel *Favorites = Form.GetFavoritesPanel();
    auto *Window = static_cast<TKestDockWindow *>(Manager.AddDockWindow(
        Favorites, RectFromBounds(FormRect.right() - 120, FormRect.top() + 60, 280, 360)));
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Favorites->IsFloat());
    EXPECT_FALSE(Form.GetSettingsPanel()->IsFloat());
    EXPECT_TRUE(WaitUntil([&] { return Window->GetForm()->isVisible(); }));
    SaveTestImage(GrabScreen(Form), "dockbrowser_floating");

    // Favorites back; the group hidden in the right strip, then slid out.
    Manager.SetDockPanelFloat(Favorites, false);
    Manager.SetDockPanelAutoHide(Form.GetHistoryPanel(), true);
    auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(Engine.GetAutoHideWindow(TKestDockPanelArea::RightDockPanelArea));
    ASSERT_NE(Strip, nullptr);
    ASSERT_TRUE(Strip->IsVisible());
    EXPECT_TRUE(WaitUntil([&] { return !Strip->GetAutoHidePanel()->HasAnimation(); }));
    SaveTestImage(GrabScreen(Form), "dockbrowser_autohidden");
    Manager.ShowDockPanel(Form.GetHistoryPanel(), false);
    EXPECT_EQ(Strip->GetAutoHidePanel()->ActivePanel(), Form.GetHistoryPanel());
    EXPECT_TRUE(WaitUntil([&] { return !Strip->GetAutoHidePanel()->HasAnimation(); }));
    const QImage SlidOut = GrabScreen(Form);
    SaveTestImage(SlidOut, "dockbrowser_slidout");
    // The slid-out panel hides the page below it: its frame is opaque.
    QWidget *Frame = Form.GetHistoryPanel()->GetContent();
    const QPoint Inside = Frame->mapToGlobal(QPoint(Frame->width() - 4, 4)) - Form.screen()->geometry().topLeft();
    EXPECT_EQ(SlidOut.pixel(Inside), Frame->palette().color(QPalette::Window).rgb());

    // In a dark look.
    Form.SelectStyle(3);
    SaveTestImage(GrabScreen(Form), "dockbrowser_slidout_dimgray");
}
