// The docking browser's main form: its shell, its page tabs at the centre of the dock
// site and its three tool panels on the right, moved through the manager and through a
// saved layout.

#include "BrowserFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>

#include "DemoProgram.h"
#include "FavoritesFrame.h"
#include "HistoryFrame.h"
#include "KestAlignLayout.h"
#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingTabBar.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingWindow.h"
#include "SettingsFrame.h"

// Reads the form as SetUp left it and moves nothing, so the shape, order and geometry found here
// are the starting point the later tests go back to. The shell comes first, then what the manager
// and the engine report, then the rectangles on the screen.
TEST_F(BrowserTest, StartsWithOnePageInTheCentreAndTheToolGroupOnTheRight)
{
    EXPECT_EQ(Form->windowTitle(), "KestDemoForm");
    EXPECT_EQ(Form->GetProductTitle(), DemoProductTitle("KestDocking", "1.0.0"));
    EXPECT_TRUE(Form->GetProductTitle().startsWith("KestDocking 1.0.0 for "));
    EXPECT_TRUE(Form->GetSettingsLayout()->isHidden());
    EXPECT_EQ(GetPadding(Form->GetMainLayout()), QMargins(0, 80, 0, 0));
    ASSERT_EQ(Form->MenuBar1()->actions().size(), 1);
    EXPECT_EQ(Form->MenuBar1()->actions()[0], Form->NewPage());
    EXPECT_EQ(Form->NewPage()->text(), "New Page");
    EXPECT_EQ(Form->MenuBar1()->height(), 24);

    // The site fills Contents; the pages are its central control.
    EXPECT_EQ(Manager().SiteControl(), Form->GetContents());
    // The same pointer is compared again at the end of the tests that move panels, to show that no
    // docking step replaced the pages.
    EXPECT_EQ(Manager().CentralControl(), Form->GetPages());
    QTabWidget &Pages = *Form->GetPages();
    ASSERT_EQ(Pages.count(), 1);
    EXPECT_EQ(Pages.tabText(0), "Web Page 0");
    EXPECT_EQ(Pages.currentIndex(), 0);

    EXPECT_EQ(SiteShape(), DockedShape);
    const QStringList Titles{"Settings", "History", "Favorites"};
    for (int I = 0; I < 3; ++I) {
        TKestDockControlPanel *Panel = ToolPanels()[size_t(I)];
        ASSERT_NE(Panel, nullptr);
        EXPECT_EQ(Panel->GetTitle(), Titles[I]);
        // The first pass compares the Settings group with itself; the passes for History and
        // Favorites are the ones that prove a shared group.
        EXPECT_EQ(GroupOf(Panel), GroupOf(Form->GetSettingsPanel()));
        // The cast gives null when the content is not a tool frame, and the assertion then ends
        // the test before Label1() is reached through it.
        auto *Frame = dynamic_cast<TToolFrame *>(Panel->GetContent());
        ASSERT_NE(Frame, nullptr);
        EXPECT_EQ(Frame->Label1()->text(), Titles[I]);
        EXPECT_TRUE(Frame->Label1()->font().bold());
    }
    EXPECT_NE(dynamic_cast<TSettings *>(Form->GetSettingsPanel()->GetContent()), nullptr);
    EXPECT_NE(dynamic_cast<THistory *>(Form->GetHistoryPanel()->GetContent()), nullptr);
    EXPECT_NE(dynamic_cast<TFavorites *>(Form->GetFavoritesPanel()->GetContent()), nullptr);
    // The group lies right of the pages, over the site's whole height.
    const QRect Central = InSite(Engine().GetCentralPanel());
    // Both rectangles are mapped to Contents first, because the group and the central panel have
    // different parents and their own geometry could not be compared.
    const QRect Group = InSite(GroupOf(Form->GetSettingsPanel()));
    const QRect Site = Form->GetContents()->rect();
    // QRect::right() is the last column inside the rectangle. A centre 700 wide at x 0 ends at
    // 699, so a group starting at 700 or later passes, which leaves room for a splitter between
    // them.
    EXPECT_GT(Group.left(), Central.right());
    EXPECT_EQ(Group.right(), Site.right());
    EXPECT_EQ(Group.height(), Site.height());
    EXPECT_EQ(Central.height(), Site.height());
    // Its tabs read whole.
    const QTabBar *Tabs = GroupOf(Form->GetSettingsPanel())->PanelTabBar()->TabControl();
    // Has to stop the test on failure: the loop below uses the tab index in Titles, which holds
    // three entries.
    ASSERT_EQ(Tabs->count(), 3);
    for (int I = 0; I < Tabs->count(); ++I)
        EXPECT_GE(Tabs->tabRect(I).width(), Tabs->fontMetrics().horizontalAdvance(Titles[I])) << I;
    ExpectSane();
}

// Page 0 comes with the form, so the first click must give index 1 and a count of 2, and the
// second click index 2 and a count of 3. The dock tree must not notice: pages are tabs inside the
// central control and add no panel.
TEST_F(BrowserTest, EachNewPageTakesTheNextIndexAndIsActivated)
{
    QTabWidget &Pages = *Form->GetPages();
    // Through the menu bar, as a user does.
    const QPoint Item = Form->MenuBar1()->actionGeometry(Form->NewPage()).center();
    for (int Index = 1; Index <= 2; ++Index) {
        QTest::mouseClick(Form->MenuBar1(), Qt::LeftButton, {}, Item);
        ASSERT_EQ(Pages.count(), Index + 1);
        EXPECT_EQ(Pages.tabText(Index), QStringLiteral("Web Page %1").arg(Index));
        EXPECT_EQ(Pages.currentIndex(), Index);
        EXPECT_TRUE(Page(Index).isVisible());
    }
    // The log has to be attached before the event loop can finish page 2's load; attached later,
    // WaitFor(1) would wait for a load that had already ended.
    TLoadLog Loads(Page(2).WebBrowser1());
    ASSERT_TRUE(Loads.WaitFor(1));
    EXPECT_TRUE(Loads.LastOk);
    EXPECT_EQ(Page(2).WebBrowser1()->url(), TWebPage::StartAddress());

    // Pages are only added: no tab offers to close.
    EXPECT_FALSE(Pages.tabsClosable());
    // Both sides are asked because the style decides on which side of a tab a close button sits.
    // tabButton() gives null for a side without one.
    for (int Index = 0; Index < Pages.count(); ++Index)
        for (QTabBar::ButtonPosition Side : {QTabBar::LeftSide, QTabBar::RightSide})
            EXPECT_EQ(Pages.tabBar()->tabButton(Index, Side), nullptr);
    EXPECT_EQ(SiteShape(), DockedShape);
}

// Three round trips on one form: float, auto-hide, close. The first two end at DockedShape again,
// so each trip starts from a known tree and a failure points to the trip it happened in.
TEST_F(BrowserTest, ToolPanelsFloatAutoHideCloseAndComeBack)
{
    TKestDockControlPanel *Settings = Form->GetSettingsPanel();
    TKestDockControlPanel *History = Form->GetHistoryPanel();
    TKestDockControlPanel *Favorites = Form->GetFavoritesPanel();

    // Floating a docked panel floats its group; docking takes it back.
    Manager().SetDockPanelFloat(History, true);
    // This pointer is read again after the group has docked, so the test relies on the window
    // being hidden then and not destroyed.
    TKestDockWindow *Window = WindowOf(History);
    ASSERT_NE(Window, nullptr);
    for (TKestDockControlPanel *Panel : ToolPanels())
        EXPECT_EQ(WindowOf(Panel), Window);
    EXPECT_TRUE(Window->IsVisible());
    // The emptied group stays for the way back.
    EXPECT_EQ(SiteShape(), EmptiedShape);
    ExpectSane();
    // Only History is named, yet the whole group must return: DockedShape lists all three panels
    // in their first order.
    Manager().SetDockPanelFloat(History, false);
    EXPECT_EQ(SiteShape(), DockedShape);
    EXPECT_FALSE(Window->IsVisible());
    ExpectSane();

    // Auto-hidden, the group goes to the right strip and the pages take the width.
    Manager().SetDockPanelAutoHide(Settings, true);
    // The call named Settings alone; its two mates must follow it into the strip.
    for (TKestDockControlPanel *Panel : ToolPanels())
        EXPECT_TRUE(Panel->IsAutoHide());
    auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(Engine().GetAutoHideWindow(TKestDockPanelArea::RightDockPanelArea));
    ASSERT_NE(Strip, nullptr);
    EXPECT_TRUE(Strip->IsVisible());
    EXPECT_EQ(Strip->TabBar()->GetPanelCount(), 3);
    EXPECT_EQ(SiteShape(), EmptiedShape);
    // One is added because right() is inclusive: a centre from 0 with a width of 1000 has right()
    // 999, and the bar must start at 1000. Any gap or overlap between pages and strip fails here.
    EXPECT_EQ(InSite(Engine().GetCentralPanel()).right() + 1, qRound(Strip->BarRect().Left));
    ExpectSane();
    // Shown through the manager, a panel slides out and the strip marks its tab.
    Manager().ShowDockPanel(History, false);
    // Read straight after the call, with no wait for the slide: the active panel and the marked
    // tab must be set at once, even while the panel is still moving.
    EXPECT_EQ(Strip->GetAutoHidePanel()->ActivePanel(), History);
    EXPECT_EQ(Strip->TabBar()->CurrentIndex(), Strip->TabBar()->IndexOfPanel(History));
    // Given for Settings while History is the one slid out; the group leaves the strip as a whole
    // whichever of its panels is named.
    Manager().SetDockPanelAutoHide(Settings, false);
    EXPECT_EQ(SiteShape(), DockedShape);
    EXPECT_FALSE(Strip->IsVisible());
    ExpectSane();

    // A closed panel comes back to its group.
    Manager().CloseDockPanel(Favorites);
    EXPECT_TRUE(Favorites->IsClosed());
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[Settings,History]))");
    Manager().ShowDockPanel(Favorites, false);
    // Checks the group and the activation only, not the place of the tab among the others.
    EXPECT_EQ(GroupOf(Favorites), GroupOf(Settings));
    EXPECT_TRUE(Favorites->IsActive());
    ExpectSane();
    // The pages stayed where they were.
    EXPECT_EQ(Manager().CentralControl(), Form->GetPages());
    EXPECT_EQ(Form->GetPages()->count(), 1);
}

// Takes three layouts as bytes and loads each over a different arrangement, so a load that did
// nothing would be caught by the checks after it.
TEST_F(BrowserTest, ASavedLayoutBringsThePanelsBack)
{
    TKestDockControlPanel *Settings = Form->GetSettingsPanel();
    TKestDockControlPanel *Favorites = Form->GetFavoritesPanel();
    // Saved before anything moves; it is the state the test returns to between the other two.
    const QByteArray Docked = SavedLayout(&Manager());
    ASSERT_FALSE(Docked.isEmpty());

    Manager().SetDockPanelFloat(Settings, true);
    const QByteArray Floating = SavedLayout(&Manager());
    ASSERT_TRUE(LoadLayout(&Manager(), Docked));
    EXPECT_EQ(SiteShape(), DockedShape);
    EXPECT_FALSE(Settings->IsFloat());
    ExpectSane();

    ASSERT_TRUE(LoadLayout(&Manager(), Floating));
    // The floating layout also has to record the emptied group in the site, or the shape would
    // lack its T[] part after the load.
    EXPECT_EQ(SiteShape(), EmptiedShape);
    for (TKestDockControlPanel *Panel : ToolPanels()) {
        EXPECT_TRUE(Panel->IsFloat()) << Panel->GetTitle().toStdString();
        EXPECT_EQ(WindowOf(Panel), WindowOf(Settings));
    }
    // Needed after the loop above: if no panel had a window, each comparison there would be null
    // against null and would pass.
    ASSERT_NE(WindowOf(Settings), nullptr);
    EXPECT_TRUE(WindowOf(Settings)->IsVisible());
    ExpectSane();

    ASSERT_TRUE(LoadLayout(&Manager(), Docked));
    Manager().SetDockPanelAutoHide(Favorites, true);
    const QByteArray Hidden = SavedLayout(&Manager());
    // Loaded in between so that the hidden layout is applied to docked panels. Without it the
    // panels would be auto-hidden already and the next load would prove nothing.
    ASSERT_TRUE(LoadLayout(&Manager(), Docked));
    ASSERT_TRUE(LoadLayout(&Manager(), Hidden));
    for (TKestDockControlPanel *Panel : ToolPanels())
        EXPECT_TRUE(Panel->IsAutoHide()) << Panel->GetTitle().toStdString();
    // and from the strip back to the group the file recorded.
    Manager().SetDockPanelAutoHide(Favorites, false);
    EXPECT_EQ(SiteShape(), DockedShape);
    ExpectSane();

    // Every load kept the pages and the panels' contents.
    EXPECT_EQ(Manager().CentralControl(), Form->GetPages());
    EXPECT_TRUE(Page(0).isVisible());
    EXPECT_NE(dynamic_cast<TSettings *>(Settings->GetContent()), nullptr);
}

// Compares painted pixels with the palette of each look, which shows that a change of style
// reaches the splitters' painting and not just their settings.
TEST_F(BrowserTest, TheSplittersTakeTheColourOfEachLook)
{
    // Collected once and used for every look, so selecting a style must leave the splitter objects
    // in place.
    const QList<TKestDockPanelSplitter *> Splitters = Form->findChildren<TKestDockPanelSplitter *>();
    ASSERT_FALSE(Splitters.isEmpty());
    for (int Style = 0; Style < TKestDemoForm::StyleBookCount; ++Style) {
        Form->SelectStyle(Style);
        const QRgb Window = Form->GetStyleBook(Style)->Palette.color(QPalette::Window).rgb();
        for (TKestDockPanelSplitter *Splitter : Splitters) {
            // grab() makes the widget paint itself into a pixmap, so there is no need to wait
            // until the screen shows the new look.
            const QImage Image = Splitter->grab().toImage();
            EXPECT_EQ(Image.pixel(Image.rect().center()), Window) << TKestDemoForm::StyleBookResources[size_t(Style)];
        }
    }
}
