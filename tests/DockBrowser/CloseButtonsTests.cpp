// The tool panels' close buttons after the panels have been floated, moved, docked as
// a tab, auto-hidden, slid out and docked again, all by the mouse, in a maximised
// window: each click of a close button reaches the button and closes its panel.

#include "BrowserFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestMessageLoop.h"

namespace {

// The mouse as a user's. On an X server with xdotool (run under RunUnderOpenbox.sh with
// QT_QPA_PLATFORM=xcb) the input is real: the X server and the window manager route it.
// Elsewhere each event goes to the window under the pointer (or the one holding it)
// through Qt's routing, never straight to a widget.
class TPointer
{
public:
    // Chooses between real and sent input once, for the life of the object. Both conditions must
    // hold: without xdotool an xcb run uses sent events as well.
    TPointer()
    {
        FReal = QGuiApplication::platformName() == QLatin1String("xcb")
                && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
        // Watches input as it arrives, which is how the real mode learns that the X server has
        // delivered what xdotool asked for. The filter returns false, so events go on to their
        // receivers unchanged.
        FMoves = std::make_unique<TKestEventFilter>([this](QObject *, QEvent *Event) {
            switch (Event->type()) {
            case QEvent::MouseMove:
                FLastMove = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
                ++FButtonEvents;
                break;
            default:
                break;
            }
            return false;
        });
    }
    // A failed assertion can leave a test in the middle of a drag. A real button would then stay
    // down on the X server after this object is gone, so it is let go here.
    ~TPointer()
    {
        if (FReal && FButtons)
            XDoTool({"mouseup", "1"});
    }

    bool IsReal() const { return FReal; }

    // In real mode this returns when the move to exactly this point has been seen, or after 5
    // seconds without reporting a failure. If the last move seen was to the same point, it returns
    // at once.
    void MoveTo(QPoint Global)
    {
        if (FReal) {
            XDoTool({"mousemove", QString::number(Global.x()), QString::number(Global.y())});
            WaitUntil([&] { return FLastMove == Global; }, 5000, 2);
            return;
        }
        // A move has no button of its own; one held during a drag is passed on by Send through
        // FButtons.
        Send(QEvent::MouseMove, Global, Qt::NoButton);
    }
    // With a double click interval of 400 ms and 100 ms since the last release, the wait is 400 +
    // 50 - 100 = 350 ms; after 600 ms the sum is negative and max makes it 0. The first press does
    // not wait, since the timer is not valid until a release has started it.
    void Press(QPoint Global)
    {
        // A real press soon after the last click would make a double click of it.
        if (FReal && FLastRelease.isValid())
            QTest::qWait(std::max(0, QApplication::doubleClickInterval() + 50 - int(FLastRelease.elapsed())));
        // Set before the event is sent, because a press event's buttons() already includes the
        // button going down. Release clears it first for the same reason: a release event no
        // longer lists its button.
        FButtons = Qt::LeftButton;
        if (FReal)
            return RealButton("mousedown");
        Send(QEvent::MouseButtonPress, Global, Qt::LeftButton);
    }
    void Release(QPoint Global)
    {
        FButtons = Qt::NoButton;
        if (FReal)
            RealButton("mouseup");
        else
            Send(QEvent::MouseButtonRelease, Global, Qt::LeftButton);
        // Lets work queued by the release run before the caller looks at the result.
        QCoreApplication::processEvents();
        FLastRelease.start();
    }
    // The move must come first: a real press carries no position and lands wherever the pointer
    // is.
    void Click(QPoint Global)
    {
        MoveTo(Global);
        Press(Global);
        Release(Global);
    }
    // A press, moves in steps of a few pixels, and the release.
    void Drag(QPoint From, QPoint To)
    {
        MoveTo(From);
        Press(From);
        // One step for about 8 pixels. A drag by (-300, -100) has a Manhattan length of 400 and
        // takes 50 steps of (-6, -2); a very short drag still makes 2. Multiplying before dividing
        // makes the last step land exactly on To, which a real release depends on.
        const int Steps = std::max(2, (To - From).manhattanLength() / 8);
        for (int I = 1; I <= Steps; ++I)
            MoveTo(From + (To - From) * I / Steps);
        Release(To);
    }

private:
    // Blocks until xdotool has ended, but that does not mean its event has arrived here, so the
    // callers wait for the event themselves.
    static void XDoTool(const QStringList &Arguments)
    {
        QProcess::execute(QStringLiteral("xdotool"), Arguments);
    }
    void RealButton(const char *What)
    {
        // Read before xdotool runs, so an event that arrives early is still counted as new. One
        // click may be seen more than once on its way from window to widget, hence the test for
        // more than Before and not for Before + 1.
        const int Before = FButtonEvents;
        XDoTool({What, "1"});
        WaitUntil([&] { return FButtonEvents > Before; }, 5000, 2);
        QTest::qWait(20);
    }
    void Send(QEvent::Type Type, QPoint Global, Qt::MouseButton Button)
    {
        // A widget that holds the mouse gets the events even when the pointer has left its window,
        // as in a drag; without this a drag would break off at the window's edge. With no holder
        // and no window at the point, the event is dropped.
        QWidget *Grabber = QWidget::mouseGrabber();
        QWidget *Top = Grabber ? Grabber->window() : QApplication::topLevelAt(Global);
        if (!Top)
            return;
        QWindow *Window = Top->windowHandle();
        const QPointF Local = Window->mapFromGlobal(Global);
        QMouseEvent Event(Type, Local, Local, QPointF(Global), Button, FButtons, Qt::NoModifier);
        // Sent to the window, so Qt looks up the widget under the point. A button covered by
        // another widget does not get the click, and the test can notice it.
        QGuiApplication::sendEvent(Window, &Event);
        QCoreApplication::processEvents();
    }

    bool FReal = false;
    // The buttons held now: sent with each event, and read by the destructor to see whether a real
    // button is still down.
    Qt::MouseButtons FButtons = Qt::NoButton;
    std::unique_ptr<TKestEventFilter> FMoves;
    // Starts off the usual screen area, so the first real move to a target waits for its event.
    QPoint FLastMove{-1, -1};
    int FButtonEvents = 0;
    QElapsedTimer FLastRelease;
};

// Global and valid only for the moment: ask again after the widget has moved or been laid out
// anew.
QPoint CentreOf(const QWidget *W)
{
    return W->mapToGlobal(W->rect().center());
}

// A window manager may still move or resize a window that says it is maximised and
// exposed (its frame, the final configure): points taken before it settles miss.
bool WaitUntilSteady(const QWidget *Window)
{
    // Takes position and size together, so a window that only moves or only grows counts as
    // unsettled.
    const auto Place = [Window] { return QRect(Window->mapToGlobal(QPoint(0, 0)), Window->size()); };
    QRect Last = Place();
    // Counts equal polls in a row. Polls that are equal, equal, changed, equal, equal, equal give
    // 1, 2, 0, 1, 2, 3, and only the last ends the wait. After 10 seconds without such a run the
    // result is false.
    int SteadyPolls = 0;
    return WaitUntil([&] {
        const QRect Now = Place();
        SteadyPolls = Now == Last ? SteadyPolls + 1 : 0;
        Last = Now;
        return SteadyPolls >= 3;
    }, 10000, 100);
}

} // namespace

class BrowserCloseButtonsTest : public BrowserTest
{
protected:
    // The widget a click at the centre of Button reaches.
    static QString Reaches(const QWidget *Button)
    {
        // Gives the topmost widget at the point, or null if there is none. An empty result string
        // means the button itself is hit; otherwise the string names what lies over it for the
        // failure message.
        QWidget *At = QApplication::widgetAt(CentreOf(Button));
        if (At == Button)
            return QString();
        return QString("%1 (%2) over %3").arg(At ? At->metaObject()->className() : "nothing",
                                              At ? At->objectName() : QString(), Button->objectName());
    }

    // Outlives the forms that the test rebuilds between its cases, so the pause against double
    // clicks also works from one case to the next.
    TPointer Mouse;
};

// Each case takes History through float, move, dock, auto-hide, slide out and dock, then closes
// all three panels. After an action the test waits for the panel's state rather than for a fixed
// time, and it looks up groups and positions anew, since each step may change them.
TEST_F(BrowserCloseButtonsTest, EachCloseButtonClosesItsPanelAfterFloatMoveTabAutoHideAndDock)
{
    enum class Float { TearOffTab, MenuFloat, DragGroup };
    enum class Back { DragOntoTitle, MenuDock };
    enum class Unhide { Pin, MenuDock };
    struct Case
    {
        const char *Name;
        Float F;
        Back B;
        Unhide U;
    };
    // Four of the 3 x 2 x 2 = 12 combinations, chosen so that each way to float, to dock and to
    // leave the strip occurs at least once.
    const Case Cases[] = {
        {"tab torn off, dropped on a title, pinned back", Float::TearOffTab, Back::DragOntoTitle, Unhide::Pin},
        {"menu float, menu dock, menu dock", Float::MenuFloat, Back::MenuDock, Unhide::MenuDock},
        {"group dragged out, menu dock, pinned back", Float::DragGroup, Back::MenuDock, Unhide::Pin},
        {"tab torn off, menu dock, menu dock", Float::TearOffTab, Back::MenuDock, Unhide::MenuDock},
    };
    bool First = true;
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // exchange returns the old value, so the first case keeps the form the framework has
        // already set up, and each later case builds a new one. Panel pointers must therefore be
        // fetched inside the loop.
        if (!std::exchange(First, false)) {
            TearDown();
            SetUp();
        }
        Form->showMaximized();
        ASSERT_TRUE(WaitUntil([&] { return Form->isMaximized() && Form->windowHandle()->isExposed(); }, 5000, 10));
        ASSERT_TRUE(WaitUntilSteady(Form.get()));
        TKestDockControlPanel *History = Form->GetHistoryPanel();
        TKestDockControlPanel *Settings = Form->GetSettingsPanel();
        TKestDockControlPanel *Favorites = Form->GetFavoritesPanel();
        // A failed ASSERT in here leaves only the lambda, not the test; the wait for the panel's
        // state after each use is what stops the test then.
        const auto ClickMenuItem = [&](TKestDockControlPanel *Panel, QAction *Action) {
            Mouse.Click(CentreOf(Panel->GetTitleBar()->MenuButton()));
            QMenu *Menu = nullptr;
            // The assignment is meant: the wait also stores the menu it found.
            ASSERT_TRUE(WaitUntil([&] { return (Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 10000, 5));
            // The item's rectangle is empty until the menu has been laid out, and its centre would
            // be a wrong point to click.
            ASSERT_TRUE(WaitUntil([&] { return Menu->isVisible() && !Menu->actionGeometry(Action).isEmpty(); }, 10000, 5));
            QTest::qWait(100);
            Mouse.Click(Menu->mapToGlobal(Menu->actionGeometry(Action).center()));
            // A popup still open would take the next click for itself.
            ASSERT_TRUE(WaitUntil([] { return !QApplication::activePopupWidget(); }, 10000, 5));
        };
        // Does nothing when the panel has no group, the group shows no tabs or the panel is active
        // already, so it can be called before any step that needs the panel in front.
        const auto Select = [&](TKestDockControlPanel *Panel) {
            TKestDockTabbedLayoutPanel *G = GroupOf(Panel);
            if (!G || !G->IsTabsVisible() || G->ActivePanel() == Panel)
                return;
            QTabBar *T = G->PanelTabBar()->TabControl();
            const QPoint Tab = T->mapToGlobal(T->tabRect(G->PanelTabBar()->IndexOfPanel(Panel)).center());
            EXPECT_EQ(QApplication::widgetAt(Tab), T) << "the tab's centre is covered";
            Mouse.Click(Tab);
            // Real input arrives when the X server and a busy machine deliver it.
            WaitUntil([&] { return G->ActivePanel() == Panel; }, 10000, 5);
        };

        // Float.
        Select(History);
        // The cases below take hold of History's own tab or title bar, so it has to be in front.
        ASSERT_EQ(GroupOf(History)->ActivePanel(), History);
        switch (C.F) {
        case Float::TearOffTab: {
            QTabBar *Tabs = GroupOf(History)->PanelTabBar()->TabControl();
            const QPoint Tab = Tabs->mapToGlobal(Tabs->tabRect(GroupOf(History)->PanelTabBar()->IndexOfPanel(History)).center());
            Mouse.Drag(Tab, Tab + QPoint(-300, -100));
            break;
        }
        case Float::MenuFloat: ClickMenuItem(History, History->FloatAction()); break;
        case Float::DragGroup: {
            const QPoint Title = CentreOf(History->GetTitleBar());
            Mouse.Drag(Title, Title + QPoint(-400, 100));
            break;
        }
        }
        // Only History is awaited; whether its mates float with it depends on the way chosen, and
        // the later steps do not assume either.
        ASSERT_TRUE(WaitUntil([&] { return History->IsFloat(); }, 10000, 5)) << SiteShape().toStdString();
        ExpectSane();
        // Move: the window by its caption.
        TKestDockWindow *Window = WindowOf(History);
        ASSERT_TRUE(Window);
        // When the window hides its own title bar, the panel's title bar is the one to drag.
        TKestDockTitleBar *Caption = Window->TitleBar()->isHidden() ? History->GetTitleBar() : Window->TitleBar();
        Mouse.Drag(CentreOf(Caption), CentreOf(Caption) + QPoint(-200, 50));
        // Dock as a tab.
        switch (C.B) {
        case Back::DragOntoTitle: {
            // The drop goes to the active panel of the group, whose title bar is the visible one,
            // at 30 pixels from its left edge and half its height.
            TKestDockTitleBar *Target = GroupOf(Settings)->ActivePanel()->GetTitleBar();
            Mouse.Drag(CentreOf(History->GetTitleBar()), Target->mapToGlobal(QPoint(30, Target->height() / 2)));
            break;
        }
        case Back::MenuDock: ClickMenuItem(History, History->DockAction()); break;
        }
        ASSERT_TRUE(WaitUntil([&] { return !History->IsFloat(); }, 10000, 5));
        // Has to hold before the pin is clicked: the strip steps expect History in the same group
        // as Settings.
        ASSERT_EQ(GroupOf(History), GroupOf(Settings)) << SiteShape().toStdString();
        ExpectSane();
        // Auto-hide: the pin of the group's active panel.
        Mouse.Click(CentreOf(GroupOf(History)->ActivePanel()->GetTitleBar()->AutoHideButton()));
        ASSERT_TRUE(WaitUntil([&] { return History->IsAutoHide(); }, 10000, 5)) << SiteShape().toStdString();
        auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(Engine().GetAutoHideWindow(TKestDockPanelArea::RightDockPanelArea));
        ASSERT_TRUE(Strip);
        // Waits for the hiding to finish, so that the animation checked after the next click is
        // the slide out.
        ASSERT_TRUE(WaitUntil([&] { return !Strip->GetAutoHidePanel()->HasAnimation(); }, 10000, 10));
        // Slide out: History's tab in the strip.
        QTabBar *StripTabs = Strip->TabBar()->TabControl();
        Mouse.Click(StripTabs->mapToGlobal(StripTabs->tabRect(Strip->TabBar()->IndexOfPanel(History)).center()));
        // Both conditions are needed: History becomes active while it is still sliding, and a
        // point taken from its title bar then would be out of date.
        ASSERT_TRUE(WaitUntil([&] {
            return Strip->GetAutoHidePanel()->ActivePanel() == History && !Strip->GetAutoHidePanel()->HasAnimation();
        }, 5000, 10));
        // Dock.
        switch (C.U) {
        case Unhide::Pin: Mouse.Click(CentreOf(History->GetTitleBar()->AutoHideButton())); break;
        case Unhide::MenuDock: ClickMenuItem(History, History->DockAction()); break;
        }
        ASSERT_TRUE(WaitUntil([&] { return !History->IsAutoHide(); }, 10000, 5)) << SiteShape().toStdString();
        QTest::qWait(200);
        ExpectSane();

        // Each close button, clicked, closes its panel.
        for (TKestDockControlPanel *Panel : {History, Settings, Favorites}) {
            SCOPED_TRACE(Panel->GetTitle().toStdString());
            // The title bar of the active panel is the one that can be clicked, and closing a
            // panel changes which one that is, so each panel is selected just before its turn.
            Select(Panel);
            ASSERT_EQ(GroupOf(Panel)->ActivePanel(), Panel);
            QWidget *Close = Panel->GetTitleBar()->CloseButton();
            ASSERT_TRUE(Close->isVisible());
            // Checked without stopping, so the click is still tried and the report shows both what
            // covers the button and whether the panel closed.
            EXPECT_EQ(Reaches(Close), QString());
            Mouse.Click(CentreOf(Close));
            EXPECT_TRUE(WaitUntil([&] { return Panel->IsClosed(); }, 5000, 5));
            ExpectSane();
        }
    }
}
