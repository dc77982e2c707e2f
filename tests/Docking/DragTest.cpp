#include "DockingFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QAction>

#include <functional>
#include <optional>

#include "KestDockingDragDropObject.h"
#include "KestDockingPreviewWindow.h"
#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"
#include "KestPainter.h"

namespace {

// A on the right, B on the left of the central panel; mouse events at screen points.
class DragTest : public DockingTest
{
protected:
    void SetUp() override
    {
        DockingTest::SetUp();
        Form->move(0, 0);
        A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
        B = Manager->AddDockPanel("B", Area::LeftDockPanelArea, nullptr);
        Manager->RecalcDockLayout();
    }

    TKestDockDragDropObject *Drag() const { return Manager->GetDragDropObject(); }

    static void Send(QWidget *Widget, QEvent::Type Type, TPoint Screen, Qt::MouseButtons Buttons)
    {
        const QPointF Global(Screen.X, Screen.Y);
        const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent Event(Type, Widget->mapFromGlobal(Global), Global, Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Widget, &Event);
    }
    static void Press(QWidget *W, TPoint P) { Send(W, QEvent::MouseButtonPress, P, Qt::LeftButton); }
    static void Move(QWidget *W, TPoint P) { Send(W, QEvent::MouseMove, P, Qt::LeftButton); }
    static void DoubleClick(QWidget *W, TPoint P) { Send(W, QEvent::MouseButtonDblClick, P, Qt::LeftButton); }
    // The drop runs once the release has been dispatched.
    static void Release(QWidget *W, TPoint P)
    {
        Send(W, QEvent::MouseButtonRelease, P, Qt::NoButton);
        QCoreApplication::processEvents();
    }

    static TPoint CentreOf(const QWidget *W)
    {
        return TPoint::FromQPoint(W->mapToGlobal(W->rect().center()));
    }

    // Presses B's title bar and moves past the threshold: B's group floats.
    TKestDockTitleBar *StartDraggingB(TPoint &Cursor)
    {
        TKestDockTitleBar *Title = B->GetTitleBar();
        Cursor = CentreOf(Title);
        Press(Title, Cursor);
        Cursor = Cursor + TPoint(5, 0);
        Move(Title, Cursor);
        EXPECT_TRUE(Drag()->IsDragging());
        return Title;
    }

    TRect PreviewRect() const
    {
        TKestDockHighlightWindow *Preview = Drag()->PreviewWindow();
        return Preview && Preview->isVisible() ? TRect::FromQRect(Preview->geometry()) : TRect();
    }

    TKestDockControlPanel *A = nullptr;
    TKestDockControlPanel *B = nullptr;
};

} // namespace

TEST_F(DragTest, TitleBarDragStartsOnlyPastFourPixels)
{
    struct Case
    {
        int DX, DY;
        bool Starts;
    };
    const Case Cases[] = {{4, 0, false}, {2, -2, false}, {0, 4, false}, {5, 0, true}, {3, -2, true}, {0, -5, true}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.DX << "," << C.DY);
        SetUp();
        const TRect GroupRect = GroupOf(B)->ScreenRect();
        TKestDockTitleBar *Title = B->GetTitleBar();
        const TPoint P0 = CentreOf(Title);
        Press(Title, P0);
        EXPECT_TRUE(Drag()->IsDragStart());
        Move(Title, P0 + TPoint(C.DX, C.DY));
        EXPECT_EQ(Drag()->IsDragging(), C.Starts);
        EXPECT_EQ(Manager->IsDockPanelFloat(B), C.Starts);
        Release(Title, P0 + TPoint(C.DX, C.DY));
        EXPECT_FALSE(Drag()->IsDragStart());
        EXPECT_FALSE(Drag()->IsDragging());
        // The window keeps the point that was pressed under the cursor: it has moved
        // as far as the mouse since the press, its caption no higher than the screen.
        EXPECT_EQ(Manager->IsDockPanelFloat(B), C.Starts);
        if (C.Starts) {
            ASSERT_TRUE(WindowOf(B));
            const TRect Moved = GroupRect.Offsetted(C.DX, C.DY);
            const int ScreenTop = QGuiApplication::primaryScreen()->availableGeometry().top();
            EXPECT_EQ(WindowOf(B)->ScreenGeometry(), Moved.Offsetted(0, std::max(0, ScreenTop - Moved.Top)));
        }
        EXPECT_FALSE(Manager->IsDockPanelFloat(A));
        ExpectSane();
    }
}

// A group taller than the screen dragged out and low on the screen: the window it
// floats into is no larger than the screen while it hangs from the cursor, and lies
// whole on the screen where it is released.
TEST_F(DragTest, AWindowADragMakesLiesWholeOnTheScreen)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    Form->setGeometry(QRect(Screen.topLeft(), QSize(300, Screen.height() * 5 / 2)));
    Manager->RecalcDockLayout();
    TKestDockTitleBar *Title = B->GetTitleBar();
    const TPoint Start = CentreOf(Title);
    Press(Title, Start);
    TPoint To = Start;
    for (const TPoint Step : {TPoint(5, 0), TPoint(Screen.width() - 80, Screen.height() / 2),
                              TPoint(Screen.width() - 80, Screen.height() - 30)}) {
        To = Start + Step;
        Move(Title, To);
        ASSERT_TRUE(WindowOf(B));
        EXPECT_LE(WindowOf(B)->GetForm()->height(), Screen.height()) << To.X << "," << To.Y;
    }
    Release(Title, To);
    ASSERT_TRUE(B->IsFloat());
    EXPECT_TRUE(Screen.contains(WindowOf(B)->GetForm()->geometry()));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    ExpectSane();
}

TEST_F(DragTest, ADropBesideATargetLandsOnThePreview)
{
    struct Case
    {
        const char *Name;
        bool Site; // measured from the site's root, else from A's group
        int DX, DY;
        bool FromBottom;
        TKestDockPanelArea Area;
    };
    const Case Cases[] = {
        {"left edge of A's group", false, 3, 200, false, Area::LeftDockPanelArea},
        {"bottom of A's group", false, 60, -5, true, Area::BottomDockPanelArea},
        {"just above the site", true, 300, -10, false, Area::TopDockPanelArea},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        Form->resize(780, 560); // on the screen: the window stays on it
        TPoint Cursor;
        TKestDockTitleBar *Title = StartDraggingB(Cursor);
        QWidget *DragForm = WindowOf(B)->GetForm();
        const QPoint FormStart = DragForm->pos();
        const TRect Base = C.Site ? Root()->ScreenRect() : GroupOf(A)->ScreenRect();
        const TPoint To(Base.Left + C.DX, (C.FromBottom ? Base.Bottom : Base.Top) + C.DY);
        Move(Title, To);
        // The window follows the cursor, its caption held on the screen.
        QPoint Followed = FormStart + (To - Cursor).ToQPoint();
        Followed.setY(std::max(Followed.y(), QGuiApplication::primaryScreen()->availableGeometry().top()));
        EXPECT_EQ(DragForm->pos(), Followed);
        ASSERT_NE(Drag()->Target().TargetPanel, nullptr);
        EXPECT_FALSE(Drag()->Target().Attach);
        EXPECT_EQ(Drag()->Target().TargetArea, C.Area);
        const TRect Preview = PreviewRect();
        EXPECT_FALSE(Preview.IsEmpty());
        Release(Title, To);
        EXPECT_FALSE(Manager->IsDockPanelFloat(B));
        EXPECT_EQ(GroupOf(B)->ScreenRect(), Preview);
        EXPECT_EQ(Drag()->PreviewWindow(), nullptr);
        // The emptied window waits hidden: B's floating group names it.
        ASSERT_EQ(Engine()->GetWindowList().size(), 1u);
        EXPECT_FALSE(Engine()->GetWindowList().front()->IsVisible());
        ExpectSane();
    }
}

TEST_F(DragTest, TheTitleOfAGroupAttachesWithATabPreview)
{
    TPoint Cursor;
    TKestDockTitleBar *Title = StartDraggingB(Cursor);
    const TRect G = GroupOf(A)->ScreenRect();
    Move(Title, TPoint(G.Left + 3, G.Top + 200));
    const QPointer<TKestDockHighlightWindow> Side = Drag()->PreviewWindow();
    ASSERT_TRUE(Side);
    EXPECT_EQ(Side->GetTabPosition(), TKestDockTabPosition::NoneTabPosition);

    Move(Title, TPoint(G.Left + 40, G.Top + 8));
    EXPECT_TRUE(Drag()->Target().Attach);
    // The mode changed: a fresh preview window, over the whole group, with a tab.
    EXPECT_FALSE(Side);
    TKestDockHighlightWindow *Attach = Drag()->PreviewWindow();
    ASSERT_TRUE(Attach);
    EXPECT_EQ(PreviewRect(), G);
    EXPECT_EQ(Attach->GetTabPosition(), TKestDockTabPosition::BottomTabPosition);
    EXPECT_EQ(Attach->GetTabRect().Width(), 80);
    EXPECT_EQ(Attach->GetTabRect().Height(), 23);

    Release(Title, TPoint(G.Left + 40, G.Top + 8));
    EXPECT_EQ(GroupOf(B), GroupOf(A));
    EXPECT_EQ(Shape(GroupOf(A)), "T[A,B]");
    ExpectSane();
}

TEST_F(DragTest, WithoutTranslucencyThePreviewTakesItsShapeAndShowsOpaque)
{
    std::optional<TWithoutWindowTranslucency> Display(std::in_place);
    TPoint Cursor;
    TKestDockTitleBar *Title = StartDraggingB(Cursor);
    const TRect G = GroupOf(A)->ScreenRect();
    Move(Title, TPoint(G.Left + 40, G.Top + 8));
    TKestDockHighlightWindow *Preview = Drag()->PreviewWindow();
    ASSERT_TRUE(Preview && Preview->isVisible());
    const QImage Drawn = Preview->RenderImage().convertToFormat(QImage::Format_ARGB32);
    const QImage Shown = Preview->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    Display.reset();
    const QRegion Shape = Preview->mask();
    const int W = Preview->width(), H = Preview->height();
    // The body and the tab below its left part; beside the tab nothing of the window.
    const QPoint Body(W / 2, H / 3), Tab(30, H - 8), BesideTab(W - 30, H - 8);
    EXPECT_TRUE(Shape.contains(Body));
    EXPECT_TRUE(Shape.contains(Tab));
    EXPECT_FALSE(Shape.contains(BesideTab));
    for (const QPoint P : {Body, Tab}) {
        EXPECT_EQ(qAlpha(Shown.pixel(P)), 255);
        EXPECT_EQ(Shown.pixel(P), Drawn.pixel(P));
    }
    KEST_SAVE_IMAGE_ON_FAILURE(Shown, "dock-preview-without-translucency");
    Release(Title, TPoint(G.Left + 40, G.Top + 8));
    ExpectSane();
}

TEST_F(DragTest, AReleaseWithoutAMoveLeavesTheWindowWhereItIs)
{
    Manager->SetDockPanelFloat(B, true);
    TKestDockWindow *Window = WindowOf(B);
    // A drag starting at the screen's origin is no exception: it has not moved yet.
    for (const TPoint Start : {TPoint(0, 0), TPoint(400, 300)}) {
        SCOPED_TRACE(testing::Message() << Start.X << "," << Start.Y);
        Window->SetScreenGeometry(RectFromBounds(Start.X - 5, Start.Y - 5, 250, 350));
        const TRect Before = Window->ScreenGeometry();
        Drag()->StartDrag();
        Drag()->ExecDrag(Window->GetLayoutPanel(), Start, Start);
        EXPECT_FALSE(Drag()->IsMoved());
        Release(Window->GetForm(), Start);
        EXPECT_FALSE(Drag()->IsDragging());
        EXPECT_EQ(WindowOf(B), Window);
        EXPECT_EQ(Window->ScreenGeometry(), Before);
        ExpectSane();
    }
}

TEST_F(DragTest, ADragWhoseReleaseWasLostEndsWhereItIsAtTheNextPress)
{
    Manager->SetDockPanelFloat(B, true);
    TKestDockWindow *Window = WindowOf(B);
    Drag()->StartDrag();
    Drag()->ExecDrag(Window->GetLayoutPanel(), TPoint(400, 300), TPoint(400, 300));
    const TRect G = GroupOf(A)->ScreenRect();
    Drag()->MoveDrag(TPoint(G.Left + 3, G.Top + 200), Qt::NoModifier);
    ASSERT_NE(Drag()->Target().TargetPanel, nullptr);
    const TRect Moved = Window->ScreenGeometry();
    // No release came: the next press starts afresh, nothing is dropped.
    TKestDockTitleBar *Title = A->GetTitleBar();
    Press(Title, CentreOf(Title));
    EXPECT_TRUE(Drag()->IsDragStart());
    EXPECT_FALSE(Drag()->IsDragging());
    EXPECT_EQ(WindowOf(B), Window);
    EXPECT_EQ(Window->ScreenGeometry(), Moved);
    Release(Title, CentreOf(Title));
    EXPECT_FALSE(Drag()->IsDragStart());
    ExpectSane();
}

TEST_F(DragTest, ADropWhoseTargetWasFreedMeanwhileLooksForItAgain)
{
    TPoint Cursor;
    TKestDockTitleBar *Title = StartDraggingB(Cursor);
    const TRect G = GroupOf(A)->ScreenRect();
    const TPoint To(G.Left + 3, G.Top + 200);
    Move(Title, To);
    ASSERT_EQ(Drag()->Target().TargetPanel, GroupOf(A));
    // Released: the drop waits for the release to be dispatched, and the program frees
    // the target group meanwhile.
    Send(Title, QEvent::MouseButtonRelease, To, Qt::NoButton);
    const QPointer<TKestDockPanelBase> Group = GroupOf(A);
    Manager->BeginUpdate();
    Engine()->FreePanel(A);
    Engine()->FreePanel(Group);
    Manager->EndUpdate();
    ASSERT_FALSE(Group);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Drag()->IsDragging());
    // Dropped where the search finds a place now, or left floating: nowhere else.
    if (!Manager->IsDockPanelFloat(B)) {
        EXPECT_EQ(B->TopDockWindow(), nullptr);
    }
    ExpectSane();
}

// The program clears every panel while a drop waits for its release: the dragged
// window's root dies with its filter still installed (under UBSan, a guarded pointer
// to it must not be cast while only its QWidget part is left).
TEST_F(DragTest, ADropPendingWhileEveryPanelIsClearedEndsTheDrag)
{
    TPoint Cursor;
    TKestDockTitleBar *Title = StartDraggingB(Cursor);
    const TRect G = GroupOf(A)->ScreenRect();
    const TPoint To(G.Left + 3, G.Top + 200);
    Move(Title, To);
    ASSERT_TRUE(Drag()->Target().TargetPanel);
    Send(Title, QEvent::MouseButtonRelease, To, Qt::NoButton);
    Manager->ClearDockPanels();
    for (TKestDockControlPanel *Panel : Engine()->ControlPanelList())
        delete Panel;
    QCoreApplication::processEvents();
    EXPECT_FALSE(Drag()->IsDragging());
    EXPECT_TRUE(Engine()->GetWindowList().empty() || !Engine()->GetWindowList().front()->IsVisible());
    EXPECT_EQ(SiteShape(), "S|(C)");
    ExpectSane();
    // The site docks again, and a new drag runs as ever.
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::RightDockPanelArea, nullptr);
    Manager->RecalcDockLayout();
    Press(C->GetTitleBar(), CentreOf(C->GetTitleBar()));
    Move(C->GetTitleBar(), CentreOf(C->GetTitleBar()) + TPoint(6, 0));
    EXPECT_TRUE(Drag()->IsDragging());
    Release(C->GetTitleBar(), CentreOf(C->GetTitleBar()));
    EXPECT_FALSE(Drag()->IsDragging());
    ExpectSane();
}

// A window dragged towards a corner, the cursor even past the screen, keeps its title
// bar within the screen's available area.
TEST_F(DragTest, ADraggedWindowKeepsItsTitleBarOnTheScreen)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    TPoint Cursor;
    TKestDockTitleBar *Title = StartDraggingB(Cursor);
    TKestDockWindow *Window = WindowOf(B);
    const int Caption = Window->CaptionHeight();
    for (const QPoint To : {Screen.bottomRight() - QPoint(20, 10), Screen.bottomRight() + QPoint(60, 80),
                            QPoint(Screen.left() + 223, Screen.bottom() + 60), Screen.topLeft() - QPoint(90, 90)}) {
        SCOPED_TRACE(To.x());
        Move(Title, TPoint::FromQPoint(To));
        const TRect R = Window->ScreenGeometry();
        EXPECT_TRUE(Screen.contains(QRect(R.Left, R.Top, R.Width(), Caption)));
    }
    Release(Title, TPoint::FromQPoint(Screen.topLeft() - QPoint(90, 90)));
    const TRect R = Window->ScreenGeometry();
    EXPECT_TRUE(Screen.contains(QRect(R.Left, R.Top, R.Width(), Caption)));
    ExpectSane();
}

TEST_F(DragTest, ATornOffTabHangsFromTheCursorByItsCaption)
{
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, B);
    Manager->RecalcDockLayout();
    QTabBar *Tabs = GroupOf(B)->PanelTabBar()->TabControl();
    TKestDockControlPanel *Dragged = GroupOf(B)->ActivePanel();
    ASSERT_EQ(Dragged, C);
    const TPoint P0 = TPoint::FromQPoint(Tabs->mapToGlobal(Tabs->tabRect(Tabs->currentIndex()).center()));
    const int GrabX = P0.X - C->ScreenRect().Left;
    Press(Tabs, P0);
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Step
    {
        const char *Name;
        TPoint To;
        std::optional<int> CaptionTop; // none: half a caption above the cursor
    };
    const Step Steps[] = {
        {"past the threshold", P0 + TPoint(0, -5), std::nullopt},
        {"at the top of the screen", TPoint(400, Screen.top() + 2), Screen.top()},
        {"over the central panel", TPoint(500, 300), std::nullopt},
    };
    for (const Step &S : Steps) {
        SCOPED_TRACE(S.Name);
        Move(Tabs, S.To);
        ASSERT_TRUE(Manager->IsDockPanelFloat(C));
        const TRect Caption = ControlScreenRect(C->GetTitleBar());
        EXPECT_TRUE(Caption.Contains(S.To));
        EXPECT_EQ(Caption.Left, S.To.X - GrabX);
        EXPECT_EQ(Caption.Top, S.CaptionTop.value_or(S.To.Y - C->GetTitleBar()->GetDefaultSize().height() / 2));
    }
    // Released in the open: the window it made opens whole on the screen, below the
    // cursor where it fits.
    Release(Tabs, Steps[2].To);
    ASSERT_TRUE(Manager->IsDockPanelFloat(C));
    const QRect Released = WindowOf(C)->GetForm()->geometry();
    EXPECT_TRUE(Screen.contains(Released));
    EXPECT_EQ(Released.left(), Steps[2].To.X - GrabX);
    EXPECT_FALSE(Manager->IsDockPanelFloat(B));
    ExpectSane();
}

TEST_F(DragTest, PanelsThatCannotDockFindNoTargetAndStayFloating)
{
    B->SetFeatures(DefaultDockPanelFeatures - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelDockable});
    TPoint Cursor;
    TKestDockTitleBar *Title = StartDraggingB(Cursor);
    const TRect G = GroupOf(A)->ScreenRect();
    const TPoint To(G.Left + 3, G.Top + 200);
    Move(Title, To);
    EXPECT_EQ(Drag()->Target().TargetPanel, nullptr);
    EXPECT_TRUE(PreviewRect().IsEmpty());
    const TRect Moved = WindowOf(B)->ScreenGeometry();
    Release(Title, To);
    EXPECT_TRUE(Manager->IsDockPanelFloat(B));
    EXPECT_EQ(WindowOf(B)->ScreenGeometry(), Moved);
    ExpectSane();
}

TEST_F(DragTest, AWindowsCaptionMovesTheWindowAtOnce)
{
    Manager->SetDockPanelFloat(B, true);
    TKestDockWindow *Window = WindowOf(B);
    Window->SetScreenGeometry(RectFromBounds(500, 100, 250, 350));
    // One group: B's title bar is the window's caption.
    ASSERT_TRUE(Window->TitleBar()->isHidden());
    TKestDockTitleBar *Title = B->GetTitleBar();
    const TPoint P0 = CentreOf(Title);
    Press(Title, P0);
    EXPECT_TRUE(Drag()->IsDragging());
    Move(Title, P0 + TPoint(2, 1));
    EXPECT_EQ(Window->ScreenGeometry(), RectFromBounds(502, 101, 250, 350));
    Release(Title, P0 + TPoint(2, 1));
    EXPECT_EQ(WindowOf(B), Window);
    EXPECT_EQ(Window->ScreenGeometry(), RectFromBounds(502, 101, 250, 350));

    // Two groups: the window's own title bar is the caption; a panel's title bar
    // drags its group out past the threshold only.
    Manager->InsertDockPanel(new TKestDockControlPanel(Manager, "C"), Area::BottomDockPanelArea, B);
    ASSERT_FALSE(Window->TitleBar()->isHidden());
    Press(B->GetTitleBar(), CentreOf(B->GetTitleBar()));
    EXPECT_FALSE(Drag()->IsDragging());
    Release(B->GetTitleBar(), CentreOf(B->GetTitleBar()));
    const TPoint P1 = CentreOf(Window->TitleBar());
    Press(Window->TitleBar(), P1);
    EXPECT_EQ(Drag()->DockPanel(), Window->GetLayoutPanel());
    Move(Window->TitleBar(), P1 + TPoint(0, 3));
    EXPECT_EQ(Window->ScreenGeometry(), RectFromBounds(502, 104, 250, 350));
    Release(Window->TitleBar(), P1 + TPoint(0, 3));
    EXPECT_FALSE(Drag()->IsDragStart());
    ExpectSane();
}

TEST_F(DragTest, TheSelectedTabDragsItsPanelOutOfTheGroup)
{
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, A);
    Manager->RecalcDockLayout();
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    ASSERT_TRUE(Group->IsTabsVisible());
    QTabBar *Tabs = Group->PanelTabBar()->TabControl();
    const int Selected = Tabs->currentIndex();
    const int Other = 1 - Selected;
    TKestDockControlPanel *Dragged = Group->PanelTabBar()->GetPanelByIndex(Selected);
    TKestDockControlPanel *Stays = Dragged == A ? C : A;

    // A press on a tab that is not selected only selects it.
    const TPoint OtherTab = TPoint::FromQPoint(Tabs->mapToGlobal(Tabs->tabRect(Other).center()));
    Press(Tabs, OtherTab);
    EXPECT_FALSE(Drag()->IsDragStart());
    Release(Tabs, OtherTab);
    EXPECT_EQ(Tabs->currentIndex(), Other);
    Tabs->setCurrentIndex(Selected);

    const TPoint P0 = TPoint::FromQPoint(Tabs->mapToGlobal(Tabs->tabRect(Selected).center()));
    Press(Tabs, P0);
    EXPECT_TRUE(Drag()->IsDragStart());
    Move(Tabs, P0 + TPoint(-2, 2));
    EXPECT_FALSE(Drag()->IsDragging());
    Move(Tabs, P0 + TPoint(-3, 2));
    EXPECT_TRUE(Drag()->IsDragging());
    Release(Tabs, P0 + TPoint(-3, 2));
    EXPECT_TRUE(Manager->IsDockPanelFloat(Dragged));
    EXPECT_FALSE(Manager->IsDockPanelFloat(Stays));
    EXPECT_EQ(Shape(GroupOf(Stays)), QStringLiteral("T[%1]").arg(Stays->GetTitle()));
    ExpectSane();
}

// Escape ends a drag with nothing dropped, whatever stage it is at: armed by the
// press, torn out, over an edge zone or a tab preview, a floating window moved by its
// caption. The panel stays where the drag put it, the mouse is free, the release after
// it docks nothing, and the next drag works.
TEST_F(DragTest, EscapeEndsADragWithNothingDropped)
{
    enum class Stage { Armed, TornOut, EdgeZone, TabPreview, WindowCaption };
    struct Case
    {
        const char *Name;
        Stage At;
    };
    const Case Cases[] = {{"armed", Stage::Armed},
                          {"torn out", Stage::TornOut},
                          {"over an edge zone", Stage::EdgeZone},
                          {"over a tab preview", Stage::TabPreview},
                          {"a floating window by its caption", Stage::WindowCaption}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        Form->resize(780, 560);
        Form->activateWindow();
        const QString Docked = SiteShape();
        if (C.At == Stage::WindowCaption) {
            Manager->SetDockPanelFloat(B, true);
            WindowOf(B)->SetScreenGeometry(RectFromBounds(400, 100, 250, 350));
        }
        TKestDockTitleBar *Title = B->GetTitleBar();
        TPoint Cursor = CentreOf(Title);
        Press(Title, Cursor);
        const TRect G = GroupOf(A)->ScreenRect();
        switch (C.At) {
        case Stage::Armed: break;
        case Stage::TornOut: Move(Title, Cursor = Cursor + TPoint(30, 40)); break;
        case Stage::EdgeZone: Move(Title, Cursor = Cursor + TPoint(5, 0)); Move(Title, Cursor = TPoint(G.Left + 3, G.Top + 200)); break;
        case Stage::TabPreview: Move(Title, Cursor = Cursor + TPoint(5, 0)); Move(Title, Cursor = TPoint(G.Left + 40, G.Top + 8)); break;
        case Stage::WindowCaption: Move(Title, Cursor = Cursor + TPoint(30, 20)); break;
        }
        if (C.At == Stage::EdgeZone || C.At == Stage::TabPreview) {
            ASSERT_NE(Drag()->Target().TargetPanel, nullptr);
            ASSERT_FALSE(PreviewRect().IsEmpty());
        }
        const bool Floating = C.At != Stage::Armed;
        const TRect WindowRect = Floating ? WindowOf(B)->ScreenGeometry() : TRect();

        // An Escape shortcut of the program does not see the key either.
        int Shortcuts = 0;
        QAction Shortcut(Form.get());
        Shortcut.setShortcut(Qt::Key_Escape);
        Shortcut.setShortcutContext(Qt::ApplicationShortcut);
        Form->addAction(&Shortcut);
        QObject::connect(&Shortcut, &QAction::triggered, [&] { ++Shortcuts; });
        QWidget *Focus = QApplication::focusWidget() ? QApplication::focusWidget() : Form.get();
        QTest::keyClick(Focus, Qt::Key_Escape);
        EXPECT_EQ(Shortcuts, 0);
        EXPECT_FALSE(Drag()->IsDragStart());
        EXPECT_FALSE(Drag()->IsDragging());
        EXPECT_EQ(Drag()->PreviewWindow(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

        // The moves and the release that follow drop nothing.
        Move(Title, TPoint(G.Left + 3, G.Top + 200));
        Release(Title, TPoint(G.Left + 3, G.Top + 200));
        EXPECT_EQ(Manager->IsDockPanelFloat(B), Floating);
        if (Floating)
            EXPECT_EQ(WindowOf(B)->ScreenGeometry(), WindowRect);
        else
            EXPECT_EQ(SiteShape(), Docked);
        EXPECT_FALSE(Manager->IsDockPanelFloat(A));
        ExpectSane();

        // Escape with no drag is the program's again (in the program's window: the
        // windows of the drag took the activation).
        QApplication::setActiveWindow(Form.get());
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        EXPECT_EQ(Shortcuts, 1);
        Form->removeAction(&Shortcut);

        // The next drag docks as ever.
        Title = B->GetTitleBar();
        Cursor = CentreOf(Title);
        Press(Title, Cursor);
        Move(Title, Cursor + TPoint(5, 0));
        const TRect G2 = GroupOf(A)->ScreenRect();
        Move(Title, TPoint(G2.Left + 40, G2.Top + 8));
        ASSERT_TRUE(Drag()->Target().Attach);
        Release(Title, TPoint(G2.Left + 40, G2.Top + 8));
        EXPECT_EQ(GroupOf(B), GroupOf(A));
        ExpectSane();
    }
}

TEST_F(DragTest, ADoubleClickOnTheTitleFloatsAndDocksAgain)
{
    const QString Docked = SiteShape();
    DoubleClick(A->GetTitleBar(), CentreOf(A->GetTitleBar()));
    ASSERT_TRUE(Manager->IsDockPanelFloat(A));
    DoubleClick(A->GetTitleBar(), CentreOf(A->GetTitleBar()));
    EXPECT_FALSE(Manager->IsDockPanelFloat(A));
    EXPECT_EQ(SiteShape(), Docked);
    ExpectSane();

    A->SetFeatures(DefaultDockPanelFeatures
                   - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelFloatableByCaptionDoubleClick});
    DoubleClick(A->GetTitleBar(), CentreOf(A->GetTitleBar()));
    EXPECT_FALSE(Manager->IsDockPanelFloat(A));
}

// A double click on a group's title bar moves what a drag of it would: the whole group
// floats, and docks back whole, its tabs in their order, the front tab in front; a
// floating window's own caption docks every group of the window.
TEST_F(DragTest, ADoubleClickMovesTheWholeGroupAndKeepsItsTabOrder)
{
    TKestDockControlPanel *A2 = Manager->AddDockPanel("A2", Area::InsideDockPanelArea, A);
    TKestDockControlPanel *A3 = Manager->AddDockPanel("A3", Area::InsideDockPanelArea, A);
    TKestDockTabbedLayoutPanel *DockedGroup = GroupOf(A);
    ASSERT_EQ(GroupOf(A)->ActivePanel(), A3);
    DoubleClick(A3->GetTitleBar(), CentreOf(A3->GetTitleBar()));
    for (TKestDockControlPanel *P : {A, A2, A3})
        EXPECT_TRUE(P->IsFloat()) << qPrintable(P->GetTitle());
    EXPECT_EQ(GroupOf(A)->ChildPanelList(), (TKestDockPanelArray{A, A2, A3}));
    DoubleClick(A3->GetTitleBar(), CentreOf(A3->GetTitleBar()));
    for (TKestDockControlPanel *P : {A, A2, A3})
        EXPECT_FALSE(P->IsFloat()) << qPrintable(P->GetTitle());
    EXPECT_EQ(GroupOf(A), DockedGroup);
    EXPECT_EQ(GroupOf(A)->ChildPanelList(), (TKestDockPanelArray{A, A2, A3}));
    EXPECT_EQ(GroupOf(A)->ActivePanel(), A3);
    ExpectSane();

    // A window of two groups: its own caption stands for both.
    Manager->SetDockPanelFloat(A, true);
    Manager->RemoveDockPanel(B);
    Manager->InsertDockPanel(B, Area::BottomDockPanelArea, GroupOf(A));
    TKestDockWindow *Window = WindowOf(A);
    ASSERT_EQ(WindowOf(B), Window);
    ASSERT_FALSE(Window->TitleBar()->isHidden());
    DoubleClick(Window->TitleBar(), CentreOf(Window->TitleBar()));
    EXPECT_FALSE(A->IsFloat());
    EXPECT_FALSE(B->IsFloat());
    EXPECT_FALSE(Window->IsVisible());
    ExpectSane();
}

// Panels of a floating group docked back one at a time, in any order, go back to the
// places they had among the tabs of their docking group.
TEST_F(DockingTest, PanelsDockedBackOneByOneKeepTheirTabOrder)
{
    const int Orders[][3] = {{2, 1, 0}, {0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
    for (const auto &Order : Orders) {
        SCOPED_TRACE(testing::Message() << Order[0] << Order[1] << Order[2]);
        SetUp();
        TKestDockControlPanel *Panels[3];
        Panels[0] = Manager->AddDockPanel("P0", Area::RightDockPanelArea, nullptr);
        Panels[1] = Manager->AddDockPanel("P1", Area::InsideDockPanelArea, Panels[0]);
        Panels[2] = Manager->AddDockPanel("P2", Area::InsideDockPanelArea, Panels[0]);
        TKestDockTabbedLayoutPanel *Docked = GroupOf(Panels[0]);
        Manager->SetDockPanelFloat(Panels[0], true);
        ASSERT_TRUE(Panels[2]->IsFloat());
        for (const int I : Order)
            Manager->RestoreDockPanelOwner(Panels[I]);
        EXPECT_EQ(GroupOf(Panels[0]), Docked);
        EXPECT_EQ(GroupOf(Panels[0])->ChildPanelList(), (TKestDockPanelArray{Panels[0], Panels[1], Panels[2]}));
        ExpectSane();
        const QByteArray Saved = SavedLayout(Manager);
        ASSERT_TRUE(LoadLayout(Manager, Saved));
        EXPECT_EQ(SavedLayout(Manager), Saved);
    }
}

TEST(DockPreview, BodyTabAndOutline)
{
    constexpr TAlphaColor Blue = 0xFF0000FF;
    auto Paint = [](TSize Tab) {
        QImage Image(200, 100, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        QPainter Canvas(&Image);
        TKestPainter Painter(Canvas, 1.0);
        Painter.SetOpacity(0.7f);
        PaintDockPreview(Painter, TRect(0, 0, 200, 100), false, TKestDockTabPosition::BottomTabPosition, Tab, Blue);
        return Image;
    };
    auto IsBlue = [](QRgb Pixel) { return qAlpha(Pixel) > 100 && qBlue(Pixel) > 100 && qRed(Pixel) < 50; };
    const QImage WithTab = Paint(TSize(70, 24));
    EXPECT_TRUE(IsBlue(WithTab.pixel(100, 40)));  // body
    EXPECT_TRUE(IsBlue(WithTab.pixel(30, 88)));   // the tab below the body's left part
    EXPECT_EQ(qAlpha(WithTab.pixel(150, 88)), 0); // beside the tab: nothing
    const QRgb Outline = WithTab.pixel(100, 2);
    EXPECT_GT(qAlpha(Outline), 100);
    EXPECT_GT(qRed(Outline), 100); // grey
    EXPECT_NEAR(qRed(Outline), qBlue(Outline), 8);
    KEST_SAVE_IMAGE_ON_FAILURE(WithTab, "dock-preview");
    // Without a tab the body reaches down to the outline.
    EXPECT_TRUE(IsBlue(Paint(TSize()).pixel(150, 88)));
}

namespace {

// What a drag moves, freed by the program while the drag runs: the panel whose title
// bar or tab was pressed, its group, its window (its root), the manager, or everything.
class DragFreeTest : public DragTest
{
protected:
    enum class Source { TitleBar, Tab };
    enum class Phase { Armed, Running, Released };

    void SetUp() override
    {
        DragTest::SetUp();
        E = Manager->AddDockPanel("E", Area::BottomDockPanelArea, nullptr);
        Manager->RecalcDockLayout();
        Dragged = B;
    }

    // Presses B's title bar, or the tab of C beside B; past Armed the mouse moves on
    // over A's group, where a preview shows; at Released the button goes up, the drop
    // waiting for the release to be dispatched.
    void StartDrag(Source From, Phase Until)
    {
        QWidget *Pressed = B->GetTitleBar();
        TPoint P = CentreOf(Pressed);
        if (From == Source::Tab) {
            Dragged = Manager->AddDockPanel("C", Area::InsideDockPanelArea, B);
            Manager->RecalcDockLayout();
            QTabBar *Tabs = GroupOf(B)->PanelTabBar()->TabControl();
            ASSERT_EQ(GroupOf(B)->ActivePanel(), Dragged);
            Pressed = Tabs;
            P = TPoint::FromQPoint(Tabs->mapToGlobal(Tabs->tabRect(Tabs->currentIndex()).center()));
        }
        Press(Pressed, P);
        ASSERT_TRUE(Drag()->IsDragStart());
        DropPoint = P;
        if (Until == Phase::Armed)
            return;
        Move(Pressed, P + TPoint(0, -6));
        ASSERT_TRUE(Drag()->IsDragging());
        const TRect G = GroupOf(A)->ScreenRect();
        DropPoint = TPoint(G.Left + 3, G.Top + 200);
        Move(Pressed, DropPoint);
        ASSERT_TRUE(Drag()->Target().TargetPanel);
        ASSERT_TRUE(Drag()->PreviewWindow() && Drag()->PreviewWindow()->isVisible());
        if (Until == Phase::Released)
            Send(Pressed, QEvent::MouseButtonRelease, DropPoint, Qt::NoButton);
    }

    // No widget keeps the mouse: a click reaches the close button of a panel, and a new
    // drag runs as ever.
    void ExpectTheMouseWorks()
    {
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        for (const auto &[Panel, Side] : {std::pair(E, Area::BottomDockPanelArea), std::pair(A, Area::RightDockPanelArea)})
            if (Panel->IsClosed())
                Manager->InsertDockPanel(Panel, Side, nullptr);
        Manager->RecalcDockLayout();
        ASSERT_TRUE(E->GetTitleBar()->IsCloseButtonVisible());
        QWidget *Close = E->GetTitleBar()->CloseButton();
        QTest::mouseClick(Close, Qt::LeftButton, {}, Close->rect().center());
        EXPECT_TRUE(E->IsClosed());
        TKestDockTitleBar *Title = A->GetTitleBar();
        const TPoint P = CentreOf(Title);
        Press(Title, P);
        Move(Title, P + TPoint(0, 6));
        EXPECT_TRUE(Drag()->IsDragging());
        Release(Title, P + TPoint(0, 6));
        EXPECT_FALSE(Drag()->IsDragStart());
        EXPECT_TRUE(Manager->IsDockPanelFloat(A));
        ExpectSane();
    }

    TKestDockControlPanel *Dragged = nullptr; // B, or C beside it for a tab
    TKestDockControlPanel *E = nullptr;       // at the bottom, for a click after the drag
    TPoint DropPoint;
};

} // namespace

TEST_F(DragFreeTest, FreeingWhatADragMovesEndsTheDragAndReleasesTheMouse)
{
    QByteArray Before; // the layout before the drag
    struct Case
    {
        const char *Name;
        std::function<void()> Free;
        bool WhileArmed = true; // frees something also before the drag runs
        bool FreesManager = false;
    };
    const Case Cases[] = {
        {"the panel deleted", [&] { delete Dragged; }},
        {"the panel deleted by a timer",
         [&] {
             QTimer::singleShot(0, Dragged, [Panel = Dragged] { delete Panel; });
             QCoreApplication::processEvents();
         }},
        {"the panel freed by the engine", [&] { Engine()->FreePanel(Dragged); }},
        {"its group deleted", [&] { delete GroupOf(Dragged); }},
        {"its group and window freed by the engine",
         [&] {
             std::vector<TKestDockPanelBase *> Layouts{GroupOf(Dragged)};
             if (TKestDockCustomWindow *Window = Dragged->TopDockWindow())
                 Layouts.push_back(Window->GetLayoutPanel());
             Engine()->FreePanels(Layouts);
             Manager->RecalcDockLayout();
         }},
        {"every panel cleared", [&] { Manager->ClearDockPanels(); }},
        {"every panel cleared and deleted",
         [&] {
             Manager->ClearDockPanels();
             for (TKestDockControlPanel *Panel : Engine()->ControlPanelList())
                 if (Panel != A && Panel != E)
                     delete Panel;
         }},
        {"the layout before the drag loaded", [&] { ASSERT_TRUE(LoadLayout(Manager, Before)); }, false},
        {"the panel removed", [&] { Manager->RemoveDockPanel(Dragged); }},
        {"the panel closed", [&] { Manager->CloseDockPanel(Dragged); }},
        {"the manager deleted", [&] { delete Manager; }, true, true},
    };
    for (const Source From : {Source::TitleBar, Source::Tab})
        for (const Phase Until : {Phase::Armed, Phase::Running, Phase::Released})
            for (const Case &C : Cases) {
                if (Until == Phase::Armed && !C.WhileArmed)
                    continue;
                SCOPED_TRACE(testing::Message() << C.Name << (From == Source::Tab ? ", tab" : ", title bar")
                                                << ", phase " << int(Until));
                SetUp();
                Before = SavedLayout(Manager);
                StartDrag(From, Until);
                if (HasFatalFailure())
                    return;
                const QPointer<QWidget> Preview = Drag()->PreviewWindow();
                C.Free();
                EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
                EXPECT_TRUE(!Preview || !Preview->isVisible());
                if (C.FreesManager)
                    continue;
                // Ended at once, before any further event: nothing is dropped.
                EXPECT_FALSE(Drag()->IsDragStart());
                EXPECT_FALSE(Drag()->IsDragging());
                Send(Form.get(), QEvent::MouseButtonRelease, DropPoint, Qt::NoButton);
                QCoreApplication::processEvents();
                ExpectSane();
                ExpectTheMouseWorks();
            }
}
