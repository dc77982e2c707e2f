// Docking by mouse on a real X server with a window manager (openbox, started by
// RunUnderOpenbox.sh): the input comes through XTest as a user's would, so the window
// manager sees the presses and may take the pointer, as it does on a desktop.
//
// Every wait is for a condition (the program has seen the pointer move, the drag has
// ended), never for a fixed time, with a limit generous enough for a loaded machine.

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

#include "../Docking/DockingFixture.h"
#include "KestDockingDragDropObject.h"
#include "KestDockingPreviewWindow.h"
#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestGeometry.h"
#include "KestMessageLoop.h"
#include "XTestInput.h"

namespace {

constexpr int WaitLimitMs = 20000;
constexpr int StepPixels = 12;

bool WaitFor(const std::function<bool()> &Condition, int LimitMs = WaitLimitMs)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Condition()) {
        if (Timer.elapsed() > LimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QPoint CentreOf(const QWidget *W)
{
    return W->mapToGlobal(W->rect().center());
}

class WindowManagerDragTest : public DockingTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Input().IsOpen()) << "no XTest on the display";
        ASSERT_TRUE(WaitFor([] { return Input().IsWindowManagerRunning(); })) << "openbox did not start";
        // Until it manages new windows: a probe mapped again each half second.
        QElapsedTimer Probe;
        Probe.start();
        ASSERT_TRUE(WaitFor([&] {
            if (Probe.elapsed() < 500)
                return false;
            Probe.restart();
            return Input().ProbeWindowManager();
        })) << "openbox manages no window";
    }

    static TXTestInput &Input()
    {
        static TXTestInput Instance;
        return Instance;
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        DockingTest::SetUp();
        Form->move(60, 60);
        A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
        B = Manager->AddDockPanel("B", Area::LeftDockPanelArea, nullptr);
        Manager->RecalcDockLayout();
        ASSERT_TRUE(WaitUntilManaged(Form.get())) << "the window manager did not take the form";
        Form->activateWindow();
        // The program learns of every pointer move it is given, wherever it goes.
        Moves = std::make_unique<TKestEventFilter>([this](QObject *, QEvent *Event) {
            if (Event->type() == QEvent::MouseMove)
                LastMove = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
            return false;
        });
        LastMove = QPoint(-1, -1);
    }

    void TearDown() override
    {
        Input().Release();
        WaitFor([this] { return !Drag()->IsDragStart() && !Drag()->IsDragging(); }, 2000);
        Moves.reset();
        DockingTest::TearDown();
    }

    TKestDockDragDropObject *Drag() const { return Manager->GetDragDropObject(); }

    // The window manager has framed and placed the window, and the program knows where:
    // points computed from its widgets are where the pointer will find them.
    [[nodiscard]] static bool WaitUntilManaged(QWidget *Window)
    {
        return WaitFor([Window] {
            const auto Id = xcb_window_t(Window->winId());
            return Window->windowHandle()->isExposed() && Input().IsFramed(Id)
                   && Input().ScreenOrigin(Id) == Window->mapToGlobal(QPoint(0, 0));
        });
    }

    // Moves the pointer to P and waits until the program has handled the move.
    [[nodiscard]] bool MoveTo(QPoint P)
    {
        Input().MoveTo(P);
        return WaitFor([&] { return LastMove == P; });
    }

    // Moves in steps, as a hand does, so that the program sees the way.
    [[nodiscard]] bool MoveAlong(QPoint From, QPoint To)
    {
        const QPoint D = To - From;
        const int Steps = std::max(1, std::max(std::abs(D.x()), std::abs(D.y())) / StepPixels);
        for (int I = 1; I <= Steps; ++I)
            if (!MoveTo(From + D * I / Steps))
                return false;
        return true;
    }

    // Presses at P on a widget of the program and waits for the drag to be armed.
    [[nodiscard]] bool PressAt(QPoint P)
    {
        if (!MoveTo(P))
            return false;
        Input().Press();
        return WaitFor([this] { return Drag()->IsDragStart(); });
    }

    // Releases the button and waits for the drop to be done.
    [[nodiscard]] bool ReleaseDrag()
    {
        Input().Release();
        return WaitFor([this] { return !Drag()->IsDragStart() && !Drag()->IsDragging(); });
    }

    // Drags the title bar of B's group far enough to float it; answers the cursor.
    QPoint StartDraggingB()
    {
        const QPoint Start = CentreOf(B->GetTitleBar());
        EXPECT_TRUE(PressAt(Start));
        const QPoint Out = Start + QPoint(3 * StepPixels, 2 * StepPixels);
        EXPECT_TRUE(MoveAlong(Start, Out)) << "the program saw no pointer move after the drag began";
        EXPECT_TRUE(Drag()->IsDragging());
        EXPECT_TRUE(Manager->IsDockPanelFloat(B));
        return Out;
    }

    // The preview is up for a target.
    bool PreviewShown() const
    {
        const TKestDockHighlightWindow *Preview = Drag()->PreviewWindow();
        return Drag()->Target().TargetPanel && Preview && Preview->isVisible();
    }

    std::unique_ptr<TKestEventFilter> Moves;
    QPoint LastMove;
    TKestDockControlPanel *A = nullptr;
    TKestDockControlPanel *B = nullptr;
};

} // namespace

TEST_F(WindowManagerDragTest, APanelDraggedBesideTheCentralPanelDocksThere)
{
    const QPoint Cursor = StartDraggingB();
    ASSERT_FALSE(HasFailure());
    // Just inside the central panel's bottom edge.
    const TRect C = Central()->ScreenRect();
    const QPoint To((C.Left + C.Right) / 2, C.Bottom - 6);
    ASSERT_TRUE(MoveAlong(Cursor, To));
    ASSERT_TRUE(WaitFor([this] { return PreviewShown(); })) << "no preview while over the central panel's edge";
    EXPECT_EQ(Drag()->Target().TargetPanel, Central());
    EXPECT_EQ(Drag()->Target().TargetArea, Area::BottomDockPanelArea);
    const TRect Preview = TRect::FromQRect(Drag()->PreviewWindow()->geometry());
    ASSERT_TRUE(ReleaseDrag());
    EXPECT_FALSE(Manager->IsDockPanelFloat(B));
    auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(GroupOf(B)->GetParentPanel());
    ASSERT_TRUE(Split);
    EXPECT_FALSE(Split->IsHorizontal());
    EXPECT_EQ(IndexOfPanel(Split->ChildPanelList(), GroupOf(B)), IndexOfPanel(Split->ChildPanelList(), Central()) + 1);
    EXPECT_EQ(GroupOf(B)->ScreenRect(), Preview);
    ExpectSane();
}

TEST_F(WindowManagerDragTest, APanelDraggedOntoATitleBarJoinsThatGroup)
{
    const QPoint Cursor = StartDraggingB();
    ASSERT_FALSE(HasFailure());
    const QPoint To = CentreOf(A->GetTitleBar());
    ASSERT_TRUE(MoveAlong(Cursor, To));
    ASSERT_TRUE(WaitFor([this] { return PreviewShown() && Drag()->Target().Attach; }));
    EXPECT_EQ(Drag()->Target().TargetPanel, GroupOf(A));
    ASSERT_TRUE(ReleaseDrag());
    EXPECT_EQ(GroupOf(B), GroupOf(A));
    EXPECT_EQ(Shape(GroupOf(A)), "T[A,B]");
    EXPECT_FALSE(Manager->IsDockPanelFloat(B));
    ExpectSane();
}

// Escape from the keyboard while the preview shows over an edge zone ends the drag
// with nothing docked: the pointer is free, the release docks nothing, B floats where
// the drag left it.
TEST_F(WindowManagerDragTest, EscapeEndsADragOverAnEdgeZoneWithNothingDocked)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed: no key input";
    const QPoint Cursor = StartDraggingB();
    ASSERT_FALSE(HasFailure());
    const TRect C = Central()->ScreenRect();
    const QPoint To((C.Left + C.Right) / 2, C.Bottom - 6);
    ASSERT_TRUE(MoveAlong(Cursor, To));
    ASSERT_TRUE(WaitFor([this] { return PreviewShown(); })) << "no preview while over the central panel's edge";
    TKestDockWindow *Window = WindowOf(B);
    ASSERT_TRUE(Window);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(WaitFor([this] { return !Drag()->IsDragStart() && !Drag()->IsDragging(); }))
        << "Escape did not end the drag";
    EXPECT_EQ(Drag()->PreviewWindow(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    const TRect Left = Window->ScreenGeometry();
    // The button still down: moves (which no window of the program need see now, as
    // none holds the pointer) and the release drop nothing.
    Input().MoveTo(To + QPoint(-StepPixels, -StepPixels));
    Input().MoveTo(To);
    Input().Release();
    QTest::qWait(100);
    EXPECT_TRUE(Manager->IsDockPanelFloat(B));
    EXPECT_EQ(WindowOf(B), Window);
    EXPECT_EQ(Window->ScreenGeometry(), Left);
    ExpectSane();
    // The next drag docks (away and back: the caption was left under the cursor).
    // (Left of the caption's centre: a point the pointer is not at, so its move is seen.)
    const QPoint Again = CentreOf(B->GetTitleBar()) - QPoint(2 * StepPixels, 0);
    ASSERT_TRUE(PressAt(Again));
    ASSERT_TRUE(MoveAlong(Again, Again - QPoint(0, 4 * StepPixels)));
    ASSERT_TRUE(MoveAlong(Again - QPoint(0, 4 * StepPixels), To));
    ASSERT_TRUE(WaitFor([this] { return PreviewShown(); }));
    ASSERT_TRUE(ReleaseDrag());
    EXPECT_FALSE(Manager->IsDockPanelFloat(B));
    ExpectSane();
}

TEST_F(WindowManagerDragTest, AFloatingWindowDraggedOntoTheSiteDocksAgain)
{
    Manager->SetDockPanelFloat(B, true);
    TKestDockWindow *Window = WindowOf(B);
    ASSERT_TRUE(Window);
    Window->SetScreenGeometry(RectFromBounds(700, 500, 250, 300));
    ASSERT_TRUE(WaitUntilManaged(Window->GetForm()));
    // One group: B's title bar is the window's caption, and a press moves the window.
    const QPoint Start = CentreOf(B->GetTitleBar());
    ASSERT_TRUE(PressAt(Start));
    EXPECT_TRUE(Drag()->IsDragging());
    const TRect Site = Root()->ScreenRect();
    const QPoint To(Site.Left + 6, (Site.Top + Site.Bottom) / 2);
    ASSERT_TRUE(MoveAlong(Start, To)) << "the program saw no pointer move while the window was dragged";
    ASSERT_TRUE(WaitFor([this] { return PreviewShown(); })) << "no preview over the site's left edge";
    EXPECT_EQ(Drag()->Target().TargetArea, Area::LeftDockPanelArea);
    ASSERT_TRUE(ReleaseDrag());
    EXPECT_FALSE(Manager->IsDockPanelFloat(B));
    // Docked at the site's left, before the central panel.
    EXPECT_EQ(GroupOf(B)->GetParentPanel(), Root());
    EXPECT_LT(IndexOfPanel(Root()->ChildPanelList(), GroupOf(B)), IndexOfPanel(Root()->ChildPanelList(), Central()));
    EXPECT_EQ(GroupOf(B)->ScreenRect().Left, Site.Left);
    ExpectSane();
}

TEST_F(WindowManagerDragTest, ATornOffTabHangsFromTheCursorByItsTitleBar)
{
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, A);
    Manager->RecalcDockLayout();
    QTabBar *Tabs = GroupOf(A)->PanelTabBar()->TabControl();
    ASSERT_TRUE(WaitFor([&] { return Tabs->isVisible(); }));
    TKestDockControlPanel *Dragged = GroupOf(A)->ActivePanel();
    const QPoint Start = Tabs->mapToGlobal(Tabs->tabRect(Tabs->currentIndex()).center());
    const int GrabX = Start.x() - Dragged->ScreenRect().Left;
    ASSERT_TRUE(PressAt(Start));
    // Up to the top of the screen: the window's title bar stays on it.
    const QPoint To(Start.x() - 300, QGuiApplication::primaryScreen()->availableGeometry().top() + 2);
    ASSERT_TRUE(MoveAlong(Start, To));
    ASSERT_TRUE(Manager->IsDockPanelFloat(Dragged));
    ASSERT_TRUE(ReleaseDrag());
    ASSERT_TRUE(Manager->IsDockPanelFloat(Dragged));
    EXPECT_FALSE(Manager->IsDockPanelFloat(Dragged == C ? A : C));
    // The window system may place the window a moment later: wait for it to settle.
    TKestDockTitleBar *Title = Dragged->GetTitleBar();
    const auto Caption = [Title] { return QRect(Title->mapToGlobal(QPoint(0, 0)), Title->size()); };
    EXPECT_TRUE(WaitFor([&] { return Caption().contains(To) && Caption().left() == To.x() - GrabX; }, 5000))
        << "the cursor is not in the title bar at its grab offset";
    EXPECT_GE(Caption().top(), QGuiApplication::primaryScreen()->availableGeometry().top());
    ExpectSane();
}

namespace {

// The program frees the dragged panel from a timer while the drag runs (Pressed at
// Start began it): the drag ends then and there, and after the release a click on A's
// close button closes A, where a pointer kept by the drag would lose it.
class WindowManagerFreedDragTest : public WindowManagerDragTest
{
protected:
    void FreeMidDragThenClick(QPoint Start, TKestDockControlPanel *Dragged)
    {
        ASSERT_TRUE(PressAt(Start));
        const QPoint Out = Start + QPoint(3 * StepPixels, 4 * StepPixels);
        ASSERT_TRUE(MoveAlong(Start, Out));
        ASSERT_TRUE(Drag()->IsDragging());
        ASSERT_TRUE(Manager->IsDockPanelFloat(Dragged));
        const QPointer<TKestDockControlPanel> Guard = Dragged;
        QTimer::singleShot(0, Manager, [Dragged] { delete Dragged; });
        ASSERT_TRUE(WaitFor([&] { return Guard.isNull(); }));
        EXPECT_FALSE(Drag()->IsDragStart());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        // The hand goes on and lets go, wherever the pointer is now.
        Input().MoveTo(Out + QPoint(2 * StepPixels, 0));
        Input().Release();
        QWidget *Close = A->GetTitleBar()->CloseButton();
        ASSERT_TRUE(Close->isVisible());
        ASSERT_TRUE(MoveTo(CentreOf(Close)));
        Input().Press();
        Input().Release();
        EXPECT_TRUE(WaitFor([this] { return A->IsClosed(); })) << "the click on A's close button went elsewhere";
        ExpectSane();
    }
};

} // namespace

TEST_F(WindowManagerFreedDragTest, APanelFreedByATimerWhileItsTitleBarDragsLeavesTheMouseFree)
{
    FreeMidDragThenClick(CentreOf(B->GetTitleBar()), B);
}

TEST_F(WindowManagerFreedDragTest, APanelFreedByATimerWhileItsTabDragsLeavesTheMouseFree)
{
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, B);
    Manager->RecalcDockLayout();
    QTabBar *Tabs = GroupOf(B)->PanelTabBar()->TabControl();
    ASSERT_TRUE(WaitFor([&] { return Tabs->isVisible(); }));
    ASSERT_EQ(GroupOf(B)->ActivePanel(), C);
    FreeMidDragThenClick(Tabs->mapToGlobal(Tabs->tabRect(Tabs->currentIndex()).center()), C);
}
