#include "DockingFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "KestDockingMainFormLayout.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"

TEST_F(DockingTest, FloatingADockedPanelFloatsItsGroupWhereItWas)
{
    Form->resize(780, 560); // on the screen: a window stays on one
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    const TRect GroupRect = GroupOf(A)->ScreenRect();
    Manager->SetDockPanelFloat(B, true);
    ASSERT_TRUE(Manager->IsDockPanelFloat(A));
    TKestDockWindow *Window = WindowOf(A);
    EXPECT_EQ(WindowOf(B), Window);
    EXPECT_EQ(GroupOf(A), GroupOf(B));
    EXPECT_TRUE(Window->IsVisible());
    EXPECT_EQ(Window->ScreenGeometry(), GroupRect);
    EXPECT_EQ(Engine()->GetWindowList(), (std::vector<TKestDockCustomWindow *>{Window}));
    // One group: the panels' title bars are the caption.
    EXPECT_TRUE(Window->TitleBar()->isHidden());
    EXPECT_EQ(Window->GetForm()->windowTitle(), "B");
    EXPECT_EQ(Window->SelectedPanel(), B);
    EXPECT_TRUE(A->IsFloat());
    EXPECT_FALSE(A->FloatAction()->isEnabled());
    EXPECT_TRUE(A->DockAction()->isEnabled());
    ExpectSane();

    // Back to the docking owner: the very group they came from.
    Manager->SetDockPanelFloat(A, false);
    EXPECT_FALSE(Manager->IsDockPanelFloat(A));
    EXPECT_FALSE(Manager->IsDockPanelFloat(B));
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[A,B]))");
    EXPECT_FALSE(Window->IsVisible());
    ExpectSane();
}

TEST_F(DockingTest, FloatingAClosedPanelOpensAWindowOnTheDesktopCentre)
{
    auto *A = new TKestDockControlPanel(Manager, "A");
    Manager->SetDockPanelFloat(A, true);
    TKestDockWindow *Window = WindowOf(A);
    ASSERT_TRUE(Window);
    const QPoint Centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_EQ(Window->ScreenGeometry(), RectFromBounds(Centre.x() - 125, Centre.y() - 175, 250, 350));
    // Showing a closed panel that never sat anywhere floats it the same way.
    auto *B = new TKestDockControlPanel(Manager, "B");
    Manager->ShowDockPanel(B, false);
    EXPECT_TRUE(B->IsFloat());
    ExpectSane();
}

TEST_F(DockingTest, FloatingWindowWithTwoGroupsShowsItsOwnTitle)
{
    Manager->SetWindowTitle("Tools");
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::LeftDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    TKestDockWindow *Window = WindowOf(A);
    Manager->InsertDockPanel(new TKestDockControlPanel(Manager, "C"), Area::BottomDockPanelArea, A);
    Manager->RemoveDockPanel(B);
    Manager->InsertDockPanel(B, Area::RightDockPanelArea, Window->GetLayoutPanel());
    EXPECT_EQ(WindowOf(B), Window);
    EXPECT_FALSE(Window->TitleBar()->isHidden());
    EXPECT_EQ(Window->GetForm()->windowTitle(), "Tools");
    EXPECT_EQ(Window->SelectedPanel(), nullptr);
    EXPECT_EQ(Shape(Window->GetLayoutPanel()), "S|(S-(T[A],T[C]),T[B])");
    ExpectSane();

    // The window's close button closes what may be closed.
    B->SetFeatures(DefaultDockPanelFeatures - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelClosable});
    Window->TitleBar()->CloseButton()->click();
    EXPECT_TRUE(A->IsClosed());
    EXPECT_FALSE(B->IsClosed());
    ExpectSane();
}

TEST_F(DockingTest, PanelWithoutDockableStaysFloating)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    A->SetFeatures(DefaultDockPanelFeatures - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelDockable});
    TKestDockWindow *Window = WindowOf(A);
    Manager->SetDockPanelFloat(A, false);
    EXPECT_EQ(WindowOf(A), Window);
    EXPECT_FALSE(Manager->MoveDockPanelToOwner(A, A->GetInfo().DockingOwner));
    EXPECT_EQ(WindowOf(A), Window);
    ExpectSane();
}

TEST_F(DockingTest, RedockedPanelFloatsBackIntoItsHiddenWindow)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    TKestDockWindow *Window = WindowOf(A);
    QPointer<TKestDockPanelBase> FloatingGroup = GroupOf(A);
    Manager->SetDockPanelFloat(A, false);
    // The emptied floating group is A's floating owner: the window waits, hidden.
    ASSERT_TRUE(FloatingGroup);
    EXPECT_EQ(A->GetInfo().FloatingOwner, FloatingGroup);
    EXPECT_FALSE(Window->IsVisible());
    ExpectSane();

    Manager->RestoreDockPanelOwner(A);
    EXPECT_EQ(GroupOf(A), FloatingGroup);
    EXPECT_TRUE(Window->IsVisible());
    ExpectSane();
}

TEST_F(DockingTest, EmptiedFloatingWindowIsFreed)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    auto *B = new TKestDockControlPanel(Manager, "B");
    Manager->SetDockPanelFloat(B, true);
    ASSERT_EQ(Engine()->GetWindowList().size(), 1u);
    // B has no docking owner: attach it beside A; nothing names its floating group.
    Manager->BeginUpdate();
    B->GetInfo().Clear();
    Manager->RemoveDockPanel(B);
    Manager->InsertDockPanel(B, Area::InsideDockPanelArea, A);
    B->GetInfo().Clear();
    Manager->EndUpdate();
    EXPECT_TRUE(Engine()->GetWindowList().empty());
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[A,B]))");
    ExpectSane();
}

// A floating window leaves the screen with its last panel, however the panel goes.
TEST_F(DockingTest, AFloatingWindowGoesWithItsLastPanel)
{
    for (const bool ByTheEngine : {false, true}) {
        SCOPED_TRACE(ByTheEngine ? "freed by the engine" : "removed");
        auto *A = new TKestDockControlPanel(Manager, "A");
        Manager->SetDockPanelFloat(A, true);
        ASSERT_TRUE(WindowOf(A) && WindowOf(A)->IsVisible());
        if (ByTheEngine)
            Engine()->FreePanel(A);
        else
            Manager->RemoveDockPanel(A);
        for (TKestDockCustomWindow *Window : Engine()->GetWindowList())
            EXPECT_FALSE(Window && Window->IsVisible());
        ExpectSane();
    }
}

TEST_F(DockingTest, AFloatingWindowTakesTheSitesPalette)
{
    QPalette Palette = Form->palette();
    Palette.setColor(QPalette::Window, QColor(0xFF, 0x20, 0x20));
    Form->setPalette(Palette);
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    EXPECT_EQ(WindowOf(A)->GetForm()->palette().color(QPalette::Window), QColor(0xFF, 0x20, 0x20));
}

TEST_F(DockingTest, AFloatingWindowsContentsFollowAResizeOfTheWindow)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    TKestDockWindow *Window = WindowOf(A);
    Window->SetScreenGeometry(RectFromBounds(100, 100, 450, 150));
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->GetLayoutPanel()->GetGeometry(), TRectF(0, 0, 450, 150));
    // As a window manager resizes it: the form alone, no docking change.
    Window->GetForm()->resize(250, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->GetLayoutPanel()->GetGeometry(), TRectF(0, 0, 250, 100));
    EXPECT_EQ(A->size(), QSize(250, 100));
    // The caption's buttons stay inside the narrower title bar.
    TKestDockTitleBar *Title = A->GetTitleBar();
    EXPECT_EQ(Title->width(), 250);
    EXPECT_LE(Title->CloseButton()->geometry().right(), 249);
    ExpectSane();
}

// The floating window resizes by its frame (no window system frame of its own), and
// its panels follow.
TEST_F(DockingTest, AFloatingWindowResizesByItsFrameAndItsPanelsFollow)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    TKestDockWindow *Window = WindowOf(A);
    ASSERT_TRUE(Window);
    QWidget *Form = Window->GetForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    const QRect Before = Form->geometry();
    QWindow *Native = Form->windowHandle();
    // The bottom right corner, over the panel's content.
    const QPoint Corner(Before.width() - 2, Before.height() - 2);
    const QPoint Global = Form->mapToGlobal(Corner);
    QTest::mouseMove(Native, Corner);
    EXPECT_EQ(A->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mousePress(Native, Qt::LeftButton, {}, Corner);
    QTest::mouseMove(Native, Global + QPoint(30, 40) - Native->position());
    QTest::mouseRelease(Native, Qt::LeftButton, {}, Global + QPoint(30, 40) - Native->position());
    EXPECT_EQ(Form->geometry(), Before.adjusted(0, 0, 30, 40));
    EXPECT_EQ(Window->ScreenGeometry(), TRect::FromQRect(Form->geometry()));
    EXPECT_EQ(GroupOf(A)->size(), Form->size());
    EXPECT_EQ(A->size(), Form->size());
    ExpectSane();
}

// Wherever a floating window is placed, its title bar stays within the screen's
// available area, so that the user can reach it: floated at a rectangle off the
// screen, loaded from a file that has it there, dragged there, or left there by a
// change of the screen.
TEST_F(DockingTest, AFloatingWindowKeepsItsTitleBarOnTheScreen)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    TKestDockWindow *Window = WindowOf(A);
    ASSERT_TRUE(Window);
    const int Caption = Window->CaptionHeight();
    auto CaptionOnScreen = [&](const TKestDockWindow *W) {
        const TRect R = W->ScreenGeometry();
        return Screen.contains(QRect(R.Left, R.Top, std::min(R.Width(), Screen.width()), Caption));
    };
    struct Case
    {
        const char *Name;
        QRect Placed;
    };
    const Case Cases[] = {
        {"below the bottom right corner", {Screen.right() - 80, Screen.bottom() - 50, 250, 350}},
        {"its caption below the screen", {223, Screen.bottom() + 40, 250, 350}},
        {"left of and above the screen", {Screen.left() - 400, Screen.top() - 200, 250, 350}},
        {"far off to the right", {Screen.right() + 5000, 100, 250, 350}},
        {"wider than the screen", {Screen.left() + 300, 50, Screen.width() + 100, 200}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Window->SetScreenGeometry(TRect::FromQRect(C.Placed));
        EXPECT_TRUE(CaptionOnScreen(Window));
        EXPECT_EQ(Window->GetForm()->size(), C.Placed.size().boundedTo(Screen.size()));

        // A file that has the window there.
        Window->GetForm()->setGeometry(C.Placed);
        ASSERT_TRUE(LoadLayout(Manager, SavedLayout(Manager)));
        Window = WindowOf(A);
        ASSERT_TRUE(Window);
        EXPECT_TRUE(CaptionOnScreen(Window));

        // A change of the screens: the window is brought back.
        Window->GetForm()->setGeometry(C.Placed);
        emit QGuiApplication::primaryScreen()->availableGeometryChanged(Screen);
        QCoreApplication::processEvents();
        EXPECT_TRUE(CaptionOnScreen(Window));

        // Floating a panel at such a rectangle.
        Manager->SetDockPanelFloat(A, false);
        Window = static_cast<TKestDockWindow *>(Manager->AddDockWindow(A, TRect::FromQRect(C.Placed)));
        ASSERT_TRUE(Window);
        EXPECT_TRUE(CaptionOnScreen(Window));
        ExpectSane();
    }
}

// A hidden window loads where the file has it, however far off the screen (also wider
// than the screen, as a live resize leaves it), so its layout file reads back byte for
// byte; its caption comes within reach and its size within the screen once it is
// shown. A shown window is shown so, and the file saved then reads back byte for byte.
TEST_F(DockingTest, WindowRectanglesRoundTripAndShownCaptionsStayReachable)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(A, true);
    struct Case
    {
        const char *Name;
        QRect Placed;
    };
    const Case Cases[] = {
        {"wider than the screen, right of its left edge", {Screen.left() + 650, 50, Screen.width() + 100, 200}},
        {"wider than the screen, left of it", {Screen.left() - 300, 50, Screen.width() + 100, 200}},
        {"left of and above the screen", {Screen.left() - 400, Screen.top() - 200, 250, 350}},
        {"far off to the right", {Screen.right() + 5000, 100, 250, 350}},
        {"its caption below the screen", {223, Screen.bottom() + 40, 250, 350}},
        {"inside", {Screen.left() + 20, Screen.top() + 30, 250, 300}},
    };
    for (const bool Hidden : {true, false})
        for (const Case &C : Cases) {
            SCOPED_TRACE(QString("%1, %2").arg(Hidden ? "hidden" : "shown", C.Name).toStdString());
            TKestDockWindow *Window = WindowOf(A);
            ASSERT_TRUE(Window);
            Window->Show();
            // Where a live move or resize can put it.
            Window->GetForm()->setGeometry(C.Placed);
            if (Hidden)
                Window->Hide();
            QByteArray File = SavedLayout(Manager);
            ASSERT_TRUE(LoadLayout(Manager, File));
            if (!Hidden) {
                File = SavedLayout(Manager);
                ASSERT_TRUE(LoadLayout(Manager, File));
            }
            EXPECT_EQ(SavedLayout(Manager), File);
            Window = WindowOf(A);
            ASSERT_TRUE(Window);
            EXPECT_EQ(Window->IsVisible(), !Hidden);
            if (Hidden) {
                EXPECT_EQ(Window->GetForm()->geometry(), C.Placed);
                Window->Show();
            }
            const TRect R = Window->ScreenGeometry();
            EXPECT_TRUE(Screen.contains(QRect(R.Left, R.Top, std::min(R.Width(), Screen.width()), Window->CaptionHeight())))
                << R.Left << "," << R.Top;
            EXPECT_EQ(Window->GetForm()->size(), C.Placed.size().boundedTo(Screen.size()));
            ExpectSane();
        }
}

// A window the program floats (a group floated from the site, a panel dropped in the
// open) opens whole on the screen, no larger than it; a size that fits stays.
TEST_F(DockingTest, AFloatedWindowOpensWholeOnTheScreen)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    struct Case
    {
        const char *Name;
        QRect Placed;
    };
    const int Tall = Screen.height() - 20;
    const Case Cases[] = {
        {"its bottom below the screen", {Screen.left() + 100, Screen.bottom() - 100, 250, 350}},
        {"as high as the screen almost, low", {Screen.left() + 10, Screen.top() + 200, 250, Tall}},
        {"right of the screen", {Screen.right() - 50, Screen.top() + 40, 250, 300}},
        {"higher than the screen", {Screen.left() + 10, Screen.top() + 50, 250, Screen.height() + 60}},
        {"inside", {Screen.left() + 20, Screen.top() + 30, 250, 300}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        auto *Window = static_cast<TKestDockWindow *>(Manager->AddDockWindow(A, TRect::FromQRect(C.Placed)));
        ASSERT_TRUE(Window);
        const QRect Shown = Window->GetForm()->geometry();
        EXPECT_EQ(Shown.size(), C.Placed.size().boundedTo(Screen.size()));
        EXPECT_TRUE(Screen.contains(Shown)) << Shown.top() << " " << Shown.bottom();
        if (Screen.contains(C.Placed)) {
            EXPECT_EQ(Shown, C.Placed);
        }
        Manager->SetDockPanelFloat(A, false);
        ExpectSane();
    }
}

// A window larger than its screen, from every source (a float call, a file that has it
// shown, a file that has it hidden and ShowDockPanel after the load; a drag: DragTest)
// shows no larger than the screen's available area, its caption on it; what a float
// call made lies whole on the screen.
TEST_F(DockingTest, AFloatingWindowIsNoLargerThanItsScreenFromEverySource)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize Huge(Screen.width() * 5 / 2, Screen.height() * 5 / 2);
    auto ExpectWithin = [&](const TKestDockWindow *Window, bool Whole) {
        ASSERT_TRUE(Window);
        const QRect R = Window->GetForm()->geometry();
        EXPECT_LE(R.width(), Screen.width());
        EXPECT_LE(R.height(), Screen.height());
        EXPECT_TRUE(Screen.contains(Whole ? R : QRect(R.topLeft(), QSize(R.width(), Window->CaptionHeight()))))
            << R.left() << "," << R.top() << " " << R.width() << "x" << R.height();
    };
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    for (const QPoint At : {Screen.topLeft(), Screen.center(), Screen.bottomRight() + QPoint(300, 300)}) {
        SCOPED_TRACE(testing::Message() << At.x() << "," << At.y());
        ExpectWithin(static_cast<TKestDockWindow *>(Manager->AddDockWindow(A, TRect::FromQRect(QRect(At, Huge)))), true);

        // Saved shown at that size, and saved hidden and shown after the load.
        for (const bool Hidden : {false, true}) {
            TKestDockWindow *Window = WindowOf(A);
            Window->Show();
            Window->GetForm()->setGeometry(QRect(At, Huge)); // as a live resize may leave it
            if (Hidden)
                Window->Hide();
            ASSERT_TRUE(LoadLayout(Manager, SavedLayout(Manager)));
            if (Hidden)
                Manager->ShowDockPanel(A, false);
            ExpectWithin(WindowOf(A), false);
            ExpectSane();
        }
        Manager->SetDockPanelFloat(A, false);
        ASSERT_FALSE(A->IsFloat());
    }
}

// A floating window and the main form take their minimum from their layout: made as
// small as they go (320 x 100 asked, by the window's own bottom edge too), 20 stacked
// groups each keep their title bar, within the screen's area.
TEST_F(DockingTest, FloatingWindowsAndTheMainFormKeepEveryGroupsTitleBar)
{
    auto ExpectTitleBarsShown = [](const std::vector<TKestDockControlPanel *> &Panels) {
        for (const TKestDockControlPanel *P : Panels) {
            const QSize Title = P->GetTitleBar()->GetMinimumSize();
            const TRectF G = P->GetParentPanel()->GetGeometry();
            EXPECT_GE(G.Height() + 0.5f, float(Title.height())) << qPrintable(P->GetTitle());
            EXPECT_GE(G.Width() + 0.5f, float(Title.width())) << qPrintable(P->GetTitle());
        }
    };
    auto Stack = [](TKestDockPanelManager *M, TKestDockControlPanel *First) {
        std::vector<TKestDockControlPanel *> Panels{First};
        for (int I = 1; I < 20; ++I) {
            auto *P = new TKestDockControlPanel(M, QString("G%1").arg(I));
            M->InsertDockPanel(P, Area::BottomDockPanelArea, Panels.back()->GetParentPanel());
            Panels.push_back(P);
        }
        return Panels;
    };
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();

    TKestDockControlPanel *First = Manager->AddDockPanel("G0", Area::BottomDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(First, true);
    const std::vector<TKestDockControlPanel *> Floating = Stack(Manager, First);
    TKestDockWindow *Window = WindowOf(First);
    ASSERT_TRUE(Window);
    for (TKestDockControlPanel *P : Floating)
        ASSERT_EQ(WindowOf(P), Window);
    QWidget *WindowForm = Window->GetForm();
    WindowForm->resize(320, 400);
    QWindow *Native = WindowForm->windowHandle();
    const int Bottom = WindowForm->height() - 2;
    QTest::mousePress(Native, Qt::LeftButton, {}, QPoint(100, Bottom));
    QTest::mouseMove(Native, QPoint(100, Bottom - 300));
    QTest::mouseRelease(Native, Qt::LeftButton, {}, QPoint(100, Bottom - 300));
    EXPECT_EQ(WindowForm->width(), 320);
    ASSERT_LT(WindowForm->minimumHeight(), Screen.height()); // the screen holds every title bar
    EXPECT_GT(WindowForm->height(), 100);
    ExpectTitleBarsShown(Floating);
    WindowForm->resize(320, 100);
    ExpectTitleBarsShown(Floating);
    ExpectSane();

    TKestDockMainForm Main;
    Main.resize(600, 500);
    Main.show();
    TKestDockPanelManager *MainManager = Main.DockPanelManager();
    const std::vector<TKestDockControlPanel *> Docked =
        Stack(MainManager, MainManager->AddDockPanel("G0", Area::BottomDockPanelArea, nullptr));
    Main.resize(320, 100);
    ASSERT_LT(Main.minimumHeight(), Screen.height());
    EXPECT_GT(Main.height(), 100);
    ExpectTitleBarsShown(Docked);
    EXPECT_TRUE(MainManager->LayoutEngine()->CheckSanity().isEmpty());
}
