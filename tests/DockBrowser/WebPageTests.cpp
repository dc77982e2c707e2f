// A page of the docking browser: the start page it ships, addresses typed and sent with
// GO or Return, the way back and forth, and addresses the engine cannot load.

#include "BrowserFixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "KestStyledPrimitive.h"

namespace {

// Two local pages, "One" and "Two", in a folder of their own.
class WebPageTest : public BrowserTest
{
protected:
    // The base must run first: it makes the form and waits for the start page. Loads is attached
    // after that, so the first load it sees is one that a test causes.
    void SetUp() override
    {
        BrowserTest::SetUp();
        Loads = std::make_unique<TLoadLog>(Page(0).WebBrowser1());
        ASSERT_TRUE(Folder.isValid());
        for (const char *Title : {"One", "Two"}) {
            QFile File(Folder.filePath(QStringLiteral("%1.html").arg(Title)));
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            // arg() replaces both places marked %1, so file One.html has the title "One" and the
            // body "Page One". The file is flushed and closed when File goes out of scope, before
            // any test loads it.
            File.write(QStringLiteral("<html><head><title>%1</title></head><body>Page %1</body></html>")
                           .arg(Title).toUtf8());
        }
    }

    QUrl Local(const char *Title) const
    {
        return QUrl::fromLocalFile(Folder.filePath(QStringLiteral("%1.html").arg(Title)));
    }

    // Types Text into the address edit of page 0, as a user does, and clicks GO.
    std::optional<bool> TypeAndGo(const QString &Text)
    {
        TWebPage &P = Page(0);
        // The action runs inside After, so the log is already listening when the load starts. An
        // empty optional equals neither true nor false, so a load that never ends fails both kinds
        // of comparison in the tests.
        return Loads->After([&] {
            P.edtURL()->clear();
            QTest::keyClicks(P.edtURL(), Text);
            QTest::mouseClick(P.btnGO(), Qt::LeftButton);
        });
    }

    QWebEngineView &View() const { return *Page(0).WebBrowser1(); }

    void TearDown() override
    {
        // The log watches page 0's view, which goes with the form, so it is released first.
        Loads.reset();
        BrowserTest::TearDown();
    }

    // Removes the folder and its pages when the fixture is destroyed, which is after TearDown has
    // closed the form.
    QTemporaryDir Folder;
    std::unique_ptr<TLoadLog> Loads; // page 0's loads after its start page
};

} // namespace

// Uses the fixture's StartLoad, because Loads was attached too late to see this page.
TEST_F(WebPageTest, OpensAtTheStartPageShippedWithTheProgram)
{
    TWebPage &P = Page(0);
    EXPECT_TRUE(StartLoad->LastOk);
    EXPECT_EQ(View().url(), TWebPage::StartAddress());
    EXPECT_EQ(View().url().scheme(), "qrc");
    EXPECT_EQ(View().title(), "KestDocking: the docking browser");
    EXPECT_EQ(P.edtURL()->text(), TWebPage::StartAddress().toString());
    const QString Text = PageText(View());
    EXPECT_TRUE(Text.contains("Using the panels")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("Auto Hide"));
    EXPECT_TRUE(WaitForStartPageFrame(View()));

    // The bars and buttons as the frame lays them out.
    EXPECT_EQ(P.ToolBar1()->geometry(), QRect(0, 0, P.width(), 48));
    EXPECT_EQ(P.StatusBar1()->geometry(), QRect(0, P.height() - 44, P.width(), 44));
    // With a page 1000 wide, GO starts at 1000 - 5 - 48 = 947. The edit then starts at 6 and is
    // 947 - 75 - 6 = 866 wide, which leaves 75 pixels free before GO.
    EXPECT_EQ(P.btnGO()->geometry(), QRect(P.width() - 5 - 48, 0, 48, 48));
    EXPECT_EQ(P.edtURL()->geometry(), QRect(6, 6, P.btnGO()->x() - 75 - 6, 42));
    EXPECT_EQ(P.btnBack()->geometry(), QRect(5, 0, 48, 44));
    // right() is the last column inside: at a width of 1000 it must be 994, leaving columns 995 to
    // 999 as the margin of 5.
    EXPECT_EQ(P.btnForward()->geometry().right(), P.width() - 1 - 5);
    // The browser takes what the two bars leave: a page 700 high gives it 700 - 48 - 44 = 608,
    // starting at 48.
    EXPECT_EQ(P.WebBrowser1()->geometry(), QRect(0, 48, P.width(), P.height() - 48 - 44));
    EXPECT_EQ(P.btnGO()->GetStyleLookup(), "donetoolbutton");
    EXPECT_EQ(P.btnBack()->GetStyleLookup(), "priortoolbuttonbordered");
    EXPECT_EQ(P.btnForward()->GetStyleLookup(), "nexttoolbuttonbordered");
    EXPECT_EQ(P.btnGO()->text(), "GO");
    EXPECT_EQ(P.btnBack()->text(), "Back");
    EXPECT_EQ(P.btnForward()->text(), "Forward");
}

// The history becomes start page, One, Two. Two steps back reach the start page and two forward
// reach Two again, each waiting for its own load before the next click.
TEST_F(WebPageTest, GoBackAndForwardWalkTwoLocalPages)
{
    ASSERT_EQ(TypeAndGo(Local("One").toString()), true);
    EXPECT_EQ(View().url(), Local("One"));
    EXPECT_EQ(View().title(), "One");
    ASSERT_EQ(TypeAndGo(Local("Two").toString()), true);
    EXPECT_EQ(View().title(), "Two");

    TWebPage &P = Page(0);
    ASSERT_EQ(Loads->After([&] { QTest::mouseClick(P.btnBack(), Qt::LeftButton); }), true);
    EXPECT_EQ(View().url(), Local("One"));
    EXPECT_EQ(View().title(), "One");
    // The edit still held the address of the page being left, so it has to follow the move.
    EXPECT_EQ(P.edtURL()->text(), Local("One").toString());
    ASSERT_EQ(Loads->After([&] { QTest::mouseClick(P.btnBack(), Qt::LeftButton); }), true);
    EXPECT_EQ(View().url(), TWebPage::StartAddress());
    ASSERT_EQ(Loads->After([&] { QTest::mouseClick(P.btnForward(), Qt::LeftButton); }), true);
    EXPECT_EQ(View().title(), "One");
    ASSERT_EQ(Loads->After([&] { QTest::mouseClick(P.btnForward(), Qt::LeftButton); }), true);
    EXPECT_EQ(View().title(), "Two");
    EXPECT_EQ(P.edtURL()->text(), Local("Two").toString());
}

TEST_F(WebPageTest, ReturnInTheAddressEditLoadsItAndFocusesGO)
{
    Form->activateWindow();
    // focusWidget() can only name GO later if the window is active, and activation takes effect
    // after the request, so it is awaited.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    TWebPage &P = Page(0);
    P.edtURL()->setFocus();
    P.edtURL()->clear();
    // Typed as a plain path without a scheme; the view must still end up at the file URL that
    // Local gives.
    QTest::keyClicks(P.edtURL(), Local("One").toLocalFile());
    ASSERT_EQ(Loads->After([&] { QTest::keyClick(P.edtURL(), Qt::Key_Return); }), true);
    EXPECT_EQ(View().url(), Local("One"));
    EXPECT_EQ(QApplication::focusWidget(), P.btnGO());
    // Other keys are the edit's own.
    P.edtURL()->setFocus();
    QTest::keyClick(P.edtURL(), Qt::Key_Backspace);
    // After the load the edit holds the full URL, not the path typed before, so Backspace turns an
    // ending of ".html" into ".htm".
    EXPECT_EQ(P.edtURL()->text(), Local("One").toString().chopped(1));
    EXPECT_FALSE(P.edtURLKeyDown(Qt::Key_Escape));
}

TEST_F(WebPageTest, AnAddressThatCannotBeLoadedShowsTheEnginesErrorPage)
{
    const QString Missing = Folder.filePath("missing.html");
    // Requires a load that ended and failed: a load that never ended would give an empty optional,
    // which is not equal to false.
    ASSERT_EQ(TypeAndGo(Missing), false);
    // The view keeps the address asked for, although what it shows is the error page.
    EXPECT_EQ(View().url(), QUrl::fromLocalFile(Missing));
    EXPECT_TRUE(PageText(View()).contains("ERR_FILE_NOT_FOUND"));
    // The page goes on working.
    ASSERT_EQ(TypeAndGo(Local("One").toString()), true);
    EXPECT_EQ(View().title(), "One");
}

TEST_F(WebPageTest, AnEmptyAddressGoesToTheBrowserAsItIs)
{
    // Loads a page with text first, so the empty text at the end cannot be left over from an empty
    // start.
    ASSERT_EQ(TypeAndGo(Local("One").toString()), true);
    // Only asks that a load ended, whether it succeeded or not. The handler is called directly
    // here, with no mouse click.
    ASSERT_TRUE(Loads->After([&] {
        Page(0).edtURL()->clear();
        Page(0).btnGOClick();
    }).has_value());
    // The engine shows an empty page for the empty address.
    EXPECT_TRUE(View().url().isEmpty() || View().url() == QUrl("about:blank")) << View().url().toString().toStdString();
    EXPECT_EQ(PageText(View()), "");
}

// The counterpart to the walk back and forth, where an untouched edit follows the page: here its
// text differs from the page's address, and the move must leave it alone.
TEST_F(WebPageTest, TextTheUserTypedStaysWhileThePageMoves)
{
    ASSERT_EQ(TypeAndGo(Local("One").toString()), true);
    TWebPage &P = Page(0);
    P.edtURL()->clear();
    QTest::keyClicks(P.edtURL(), "half typed");
    ASSERT_EQ(Loads->After([&] { P.btnBackClick(); }), true);
    EXPECT_EQ(View().url(), TWebPage::StartAddress());
    EXPECT_EQ(P.edtURL()->text(), "half typed");
}

// Needs no form, since TypedAddress is called on the class alone and nothing is loaded.
TEST(WebPageAddressTest, TypedAddressesLoadAsTyped)
{
    struct Case
    {
        const char *Typed;
        const char *Loaded;
    };
    // Addresses with a known scheme stay as they are, outer spaces go, a leading slash makes a
    // file URL and the rest gets http. In "localhost:8080/x" the part before the colon is a host,
    // though it could be read as a scheme. Blank text gives an empty URL.
    const Case Cases[] = {
        {"http://example.com/a?b=1#c", "http://example.com/a?b=1#c"},
        {"https://example.com/docs/", "https://example.com/docs/"},
        {"file:///tmp/page.html", "file:///tmp/page.html"},
        {"qrc:/dockbrowser/start.html", "qrc:/dockbrowser/start.html"},
        {"  https://example.com/  ", "https://example.com/"},
        {"/tmp/page.html", "file:///tmp/page.html"},
        {"example.com", "http://example.com"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(TWebPage::TypedAddress(QString::fromUtf8(C.Typed)), QUrl(QString::fromUtf8(C.Loaded))) << C.Typed;
}
