/*
 * Drives auto-hidden dock panels through their whole cycle: a panel is hidden into the strip at
 * one side of the site, slides out in that strip's popup, and closes or docks back. The slides run
 * on a clock the tests own: Now holds the time, the popup reads it through the function given to
 * SetClock, and StepTo moves it and advances the slide by hand, so positions halfway can be
 * compared exactly. A strip must exist before its popup can be reached, so panels are hidden first
 * and the clock is set afterwards. Many tests end with the layout engine's own sanity check.
 */
#include "DockingFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingTitleBar.h"

namespace {

class AutoHideTest : public DockingTest
{
protected:
    // Null when the engine has no strip on Side, which is the case before a panel is hidden there
    // and after an empty strip is closed.
    TKestDockAutoHideWindow *Strip(Area Side) const
    {
        return dynamic_cast<TKestDockAutoHideWindow *>(Engine()->GetAutoHideWindow(Side));
    }
    // Dereferences the strip unchecked, so a panel must have been hidden on Side first.
    TKestDockAutoHideLayoutPanel *Popup(Area Side) const { return Strip(Side)->GetAutoHidePanel(); }

    // A panel on Side, auto-hidden there, with the strip's clock under the test's hand.
    TKestDockControlPanel *HiddenPanel(const QString &Title, Area Side, float Length = 200)
    {
        TKestDockControlPanel *P = Manager->AddDockPanel(Title, TSizeF(Length, Length), Side, nullptr);
        Manager->SetDockPanelAutoHide(P, true);
        // The popup comes with the strip, so its clock can be set only after the panel is hidden.
        // The lambda reads Now at each call, so later assignments to Now reach a slide already
        // running.
        Popup(Side)->SetClock([this] { return Now; });
        return P;
    }

    // Lets the running slide of Side reach the clock's time.
    void StepTo(Area Side, int64_t Time)
    {
        // The time must be set before the step, which computes the slide's position from the
        // clock. Calling the step directly needs no event loop and no real waiting.
        Now = Time;
        Popup(Side)->AnimationStep();
    }

    // Plain test state that SetUp does not reset: a test that calls SetUp again in a loop keeps
    // the time of the previous round unless it sets Now itself.
    int64_t Now = 0;
};

struct SideCase
{
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only characters gtest accepts there.
    const char *Name;
    Area Side;
};

class AutoHideSide : public AutoHideTest, public ::testing::WithParamInterface<SideCase>
{
};

} // namespace

// Hiding one panel of a tab group takes the whole group into the strip, and bringing one back
// brings the whole group to its old place. The tree's shape is recorded before hiding and compared
// after the return.
TEST_P(AutoHideSide, HidesToItsSideAndComesBackToItsGroup)
{
    const Area Side = GetParam().Side;
    Manager->BeginUpdate();
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Side, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    Manager->EndUpdate();
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    const QString Docked = SiteShape();
    Manager->SetDockPanelAutoHide(B, true);
    ASSERT_NE(Strip(Side), nullptr);
    EXPECT_TRUE(A->IsAutoHide() && B->IsAutoHide());
    EXPECT_EQ(Strip(Side)->TabBar()->GetPanelCount(), 2);
    EXPECT_TRUE(Strip(Side)->IsVisible());
    EXPECT_TRUE(Group->ChildPanelList().empty()); // kept for the way back
    // The site gives the strip its band.
    const TRectF Site(0, 0, float(Form->width()), float(Form->height()));
    const TRectF Rest = Root()->GetGeometry();
    // A strip narrows the site in one direction only, so one of the two differences is zero and
    // their sum is the band's thickness on whichever side is tested.
    const float Band = (Site.Width() - Rest.Width()) + (Site.Height() - Rest.Height());
    EXPECT_GT(Band, 0);
    // The bar beside the emptied group went with it.
    for (const TKestDockPanelSplitter *Bar : Form->findChildren<TKestDockPanelSplitter *>())
        EXPECT_FALSE(Bar->isVisible());
    ExpectSane();

    bool Vetoed = true;
    // The handler is called for the way back too: setting Handled to true leaves the panel hidden.
    // It captures Vetoed by reference, so clearing the flag lets the same call through the second
    // time.
    Manager->OnAutoHidePanel = [&Vetoed](TKestDockPanelManager *, TKestDockPanelBase *, bool &Handled) { Handled = Vetoed; };
    Manager->SetDockPanelAutoHide(A, false);
    EXPECT_TRUE(A->IsAutoHide());
    Vetoed = false;
    Manager->SetDockPanelAutoHide(A, false);
    // The group left empty in the tree is reused, not replaced: the pointer taken before hiding is
    // still the parent of both panels.
    EXPECT_EQ(GroupOf(A), Group);
    EXPECT_EQ(GroupOf(B), Group);
    EXPECT_EQ(SiteShape(), Docked);
    EXPECT_FALSE(Strip(Side)->IsVisible());
    EXPECT_EQ(Root()->GetGeometry(), Site);
    ExpectSane();
}

INSTANTIATE_TEST_SUITE_P(Sides, AutoHideSide,
                         ::testing::Values(SideCase{"Left", Area::LeftDockPanelArea},
                                           SideCase{"Right", Area::RightDockPanelArea},
                                           SideCase{"Top", Area::TopDockPanelArea},
                                           SideCase{"Bottom", Area::BottomDockPanelArea}),
                         [](const ::testing::TestParamInfo<SideCase> &Info) { return std::string(Info.param.Name); });

// The band rectangles and the tab bars share out the corners differently. The left and right bands
// run the full height with the top and bottom bands between them, while the top tab bar starts at
// 0 and the left one starts below the top band.
TEST_F(AutoHideTest, StripsTakeTheEdgesAndTheTopAndBottomOnesTheCorners)
{
    for (Area Side : {Area::LeftDockPanelArea, Area::RightDockPanelArea, Area::TopDockPanelArea, Area::BottomDockPanelArea})
        HiddenPanel(QStringLiteral("P%1").arg(int(Side)), Side);
    const float W = float(Form->width()), H = float(Form->height());
    const TRectF L = Strip(Area::LeftDockPanelArea)->BarRect(), R = Strip(Area::RightDockPanelArea)->BarRect();
    const TRectF T = Strip(Area::TopDockPanelArea)->BarRect(), B = Strip(Area::BottomDockPanelArea)->BarRect();
    EXPECT_EQ(L.Left, 0);
    EXPECT_EQ(L.Top, 0);
    EXPECT_EQ(L.Bottom, H);
    EXPECT_EQ(R.Right, W);
    EXPECT_EQ(R.Bottom, H);
    EXPECT_EQ(T.Left, L.Right);
    EXPECT_EQ(T.Right, R.Left);
    EXPECT_EQ(B.Left, L.Right);
    EXPECT_EQ(B.Bottom, H);
    // What the four bands leave free is exactly the root panel's rectangle.
    EXPECT_EQ(Root()->GetGeometry(), TRectF(L.Right, T.Bottom, R.Left, B.Top));
    // The left tab bar starts below the top strip's band.
    EXPECT_EQ(Strip(Area::LeftDockPanelArea)->TabBar()->y(), RoundHalfEven(T.Height()));
    EXPECT_EQ(Strip(Area::TopDockPanelArea)->TabBar()->x(), 0);

    Manager->SetMargin(4);
    Manager->RecalcDockLayout();
    // The margin insets the root by 4 on each edge, while the bands keep the rectangles measured
    // before it was set.
    EXPECT_EQ(Root()->GetGeometry(), TRectF(L.Right + 4, T.Bottom + 4, R.Left - 4, B.Top - 4));
    EXPECT_EQ(Strip(Area::LeftDockPanelArea)->TabBar()->y(), RoundHalfEven(T.Height()) + 4);
    ExpectSane();
}

// The slide is linear over 100 units of the clock, in both directions. The panel stays the active
// one until the closing slide has ended; only then are the popup and the group cleared.
TEST_F(AutoHideTest, SlidesOutAndBackOnTheClock)
{
    TKestDockControlPanel *A = HiddenPanel("A", Area::LeftDockPanelArea, 200);
    TKestDockAutoHideLayoutPanel *P = Popup(Area::LeftDockPanelArea);
    const float BarRight = Strip(Area::LeftDockPanelArea)->BarRect().Right;
    Manager->ShowDockPanel(A, false);
    EXPECT_EQ(P->ActivePanel(), A);
    EXPECT_TRUE(P->AnimationTimer().isActive());
    EXPECT_EQ(P->AnimationTimer().interval(), 1);
    // Target: from the strip, the dock width and the splitter wide.
    const TRectF Target(BarRight, 0, BarRight + 205, float(Form->height()));
    // The popup is 205 wide (200 for the panel, 5 for the splitter). The slide began at 0, so at
    // 50 half of it is done and the popup is still 205 / 2 = 102.5 left of its target.
    StepTo(Area::LeftDockPanelArea, 50);
    EXPECT_EQ(P->GetGeometry(), TRectF(Target.Left - 102.5f, 0, Target.Right - 102.5f, Target.Bottom));
    StepTo(Area::LeftDockPanelArea, 100);
    EXPECT_EQ(P->GetGeometry(), Target);
    EXPECT_FALSE(P->AnimationTimer().isActive());
    EXPECT_FALSE(P->HasAnimation());
    // The group fills the popup up to the splitter.
    EXPECT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 200, Target.Height()));
    EXPECT_EQ(P->Splitter()->geometry(), QRect(200, 0, 5, RoundHalfEven(Target.Height())));
    EXPECT_TRUE(P->isVisible());
    ExpectSane();

    // The clock is moved before the close because the slide takes its start time from it: 1050 is
    // then halfway and 1100 the end.
    Now = 1000;
    P->CloseActivePanel(true);
    StepTo(Area::LeftDockPanelArea, 1050);
    EXPECT_EQ(P->GetGeometry().Left, Target.Left - 102.5f);
    EXPECT_EQ(P->ActivePanel(), A);
    StepTo(Area::LeftDockPanelArea, 1100);
    EXPECT_EQ(P->ActivePanel(), nullptr);
    EXPECT_EQ(GroupOf(A)->ActivePanel(), nullptr);
    EXPECT_FALSE(P->isVisible());
    EXPECT_FALSE(P->AnimationTimer().isActive());
    ExpectSane();
}

// A panel whose minimum exceeds the length it remembers slides out at its minimum, on
// every side: it lies whole inside the popup, which ends at the site's edge.
TEST_F(AutoHideTest, ASlidOutPanelIsNeverSmallerThanItsMinimum)
{
    for (const Area Side : {Area::LeftDockPanelArea, Area::RightDockPanelArea, Area::TopDockPanelArea,
                            Area::BottomDockPanelArea}) {
        SCOPED_TRACE(int(Side));
        // gtest has already called SetUp once; calling it again gives each side a form and manager
        // of its own. Assigning Form destroys the previous form, so no pointer from an earlier
        // round may be used after this.
        SetUp();
        const bool Widths = Side == Area::LeftDockPanelArea || Side == Area::RightDockPanelArea;
        TKestDockControlPanel *A = HiddenPanel("A", Side, 120);
        // The minimum is set along the direction of the slide, and 260 is well above the
        // remembered length of 120, so the minimum has to win.
        if (Widths)
            A->setMinimumWidth(260);
        else
            A->setMinimumHeight(260);
        Manager->ShowDockPanel(A, false);
        // Relative to Now because the time carries over from the side before: the steps go to
        // 1000, 2000, 3000 and 4000, each far past the end of its slide.
        StepTo(Side, Now + 1000);
        TKestDockAutoHideLayoutPanel *P = Popup(Side);
        ASSERT_EQ(P->ActivePanel(), A);
        // The popup has to hold the splitter as well, so the panel's 260 needs at least 265.
        EXPECT_GE(Widths ? P->GetGeometry().Width() : P->GetGeometry().Height(), 260 + 5);
        const QRect InPopup(A->mapTo(P, QPoint()), A->size());
        EXPECT_TRUE(P->rect().contains(InPopup)) << InPopup.width() << "x" << InPopup.height();
        const QRect PopupRect(P->mapTo(Form.get(), QPoint()), P->size());
        EXPECT_TRUE(Form->rect().contains(PopupRect)) << PopupRect.x() << "," << PopupRect.y() << " " << PopupRect.width() << "x" << PopupRect.height();
        ExpectSane();
    }
}

TEST_F(AutoHideTest, ClosingWhileOpeningRestartsFromNow)
{
    TKestDockControlPanel *A = HiddenPanel("A", Area::BottomDockPanelArea, 100);
    TKestDockAutoHideLayoutPanel *P = Popup(Area::BottomDockPanelArea);
    Manager->ShowDockPanel(A, false);
    StepTo(Area::BottomDockPanelArea, 100);
    const TRectF Target = P->GetGeometry();
    EXPECT_EQ(Target.Height(), 105);
    Manager->CloseAutoHidePanels(false);
    Now = 200;
    Manager->ShowDockPanel(A, false);
    StepTo(Area::BottomDockPanelArea, 230);
    const float Top = P->GetGeometry().Top;
    // The opening began at 200, so at 230 the popup is 30 % out and its top is 0.7 * 105 = 73.5
    // below the target.
    EXPECT_EQ(Top, Target.Top + 0.7f * 105); // 30 % out
    P->CloseActivePanel(true);
    StepTo(Area::BottomDockPanelArea, 255);
    // The closing slide starts where the opening one was, timed from the close.
    EXPECT_EQ(P->GetGeometry().Top, Top + 0.25f * 105);
    StepTo(Area::BottomDockPanelArea, 330);
    EXPECT_EQ(P->ActivePanel(), nullptr);
}

TEST_F(AutoHideTest, ShowingAnotherPanelClosesTheOneThatIsOut)
{
    TKestDockControlPanel *A = HiddenPanel("A", Area::LeftDockPanelArea);
    TKestDockControlPanel *B = HiddenPanel("B", Area::RightDockPanelArea);
    TKestDockControlPanel *C = HiddenPanel("C", Area::RightDockPanelArea);
    Manager->ShowDockPanel(A, false);
    StepTo(Area::LeftDockPanelArea, 100);
    Manager->ShowDockPanel(B, false);
    // The left popup is given no step here: showing a panel in another strip closes this one at
    // once, without a closing slide.
    EXPECT_EQ(Popup(Area::LeftDockPanelArea)->ActivePanel(), nullptr);
    EXPECT_EQ(Popup(Area::RightDockPanelArea)->ActivePanel(), B);
    // The same panel again changes nothing: the slide is not restarted.
    StepTo(Area::RightDockPanelArea, 160);
    // B's slide began at 100 and ends at 200. Had this call restarted it at 160, it would run
    // until 260 and the check at 200 would fail.
    Manager->ShowDockPanel(B, false);
    EXPECT_TRUE(Popup(Area::RightDockPanelArea)->HasAnimation());
    StepTo(Area::RightDockPanelArea, 200);
    EXPECT_FALSE(Popup(Area::RightDockPanelArea)->HasAnimation());
    // Another panel of the same strip.
    Manager->ShowDockPanel(C, false);
    EXPECT_EQ(Popup(Area::RightDockPanelArea)->ActivePanel(), C);
    // B and C share a strip but were hidden as separate groups, so the group of the panel that
    // gives way must drop its active panel too.
    EXPECT_EQ(GroupOf(B)->ActivePanel(), nullptr);
    ExpectSane();
}

TEST_F(AutoHideTest, TabClicksOpenSwitchAndClose)
{
    HiddenPanel("A", Area::TopDockPanelArea);
    HiddenPanel("B", Area::TopDockPanelArea);
    TKestDockAutoHideWindow *W = Strip(Area::TopDockPanelArea);
    ASSERT_EQ(W->TabBar()->GetPanelCount(), 2);
    QTabBar *Tabs = W->TabBar()->TabControl();
    // A real click covers the way from the tab bar to the popup; the later steps call TabChanged
    // directly, which opens the tab's panel, switches to it, or closes it when it is already out.
    QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(0).center());
    // Taken from the tab bar, so the test does not depend on the order in which the two panels got
    // their tabs.
    TKestDockControlPanel *First = W->TabBar()->GetPanelByIndex(0);
    EXPECT_EQ(Popup(Area::TopDockPanelArea)->ActivePanel(), First);
    W->TabChanged(1);
    EXPECT_EQ(Popup(Area::TopDockPanelArea)->ActivePanel(), W->TabBar()->GetPanelByIndex(1));
    W->TabChanged(1); // the open one: closes
    EXPECT_EQ(Popup(Area::TopDockPanelArea)->ActivePanel(), nullptr);
    ExpectSane();
}

TEST_F(AutoHideTest, FocusLeavingTheSlidOutPanelClosesIt)
{
    auto *Outside = new QLineEdit;
    Manager->SetCentralControl(Outside);
    TKestDockControlPanel *A = HiddenPanel("A", Area::LeftDockPanelArea);
    auto *Inside = new QLineEdit;
    A->SetContent(Inside);
    // Qt moves the keyboard focus only within the active window, so without this the setFocus
    // calls below would have no effect.
    QApplication::setActiveWindow(Form.get());
    Manager->ShowDockPanel(A, false);
    StepTo(Area::LeftDockPanelArea, 100);
    Inside->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Popup(Area::LeftDockPanelArea)->ActivePanel(), A);
    EXPECT_FALSE(Popup(Area::LeftDockPanelArea)->HasAnimation());
    Outside->setFocus();
    // The clock still stands at 100, so the closing slide is under way but cannot finish, even if
    // its timer fires while events are processed.
    QApplication::processEvents();
    EXPECT_TRUE(Popup(Area::LeftDockPanelArea)->HasAnimation());
    EXPECT_FALSE(Popup(Area::LeftDockPanelArea)->IsOpening());
    StepTo(Area::LeftDockPanelArea, 100 + TKestDockAutoHideLayoutPanel::SlideDuration + 10);
    EXPECT_EQ(Popup(Area::LeftDockPanelArea)->ActivePanel(), nullptr);
}

TEST_F(AutoHideTest, PanelsOfOneDockedGroupShareOneStripGroup)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::LeftDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, A);
    // A and C are closed first so that hiding B, which would take the open panels of its group
    // along, moves B alone.
    Manager->CloseDockPanel(A);
    Manager->CloseDockPanel(C);
    Manager->SetDockPanelAutoHide(B, true);
    ASSERT_TRUE(B->IsAutoHide());
    Manager->ShowDockPanel(A, false); // back into the (emptied) docked group
    Manager->ShowDockPanel(C, false);
    ASSERT_FALSE(A->IsAutoHide());
    // Without this feature C must stay docked when its group is hidden. A then joins the strip
    // group B is in, which makes two tabs but a single child group in the popup.
    C->SetFeatures(DefaultDockPanelFeatures - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelAutoHide});
    Manager->SetDockPanelAutoHide(A, true);
    EXPECT_EQ(GroupOf(A), GroupOf(B));
    EXPECT_EQ(Popup(Area::LeftDockPanelArea)->GetChildCount(), 1);
    EXPECT_FALSE(C->IsAutoHide());
    EXPECT_EQ(Strip(Area::LeftDockPanelArea)->TabBar()->GetPanelCount(), 2);
    ExpectSane();
}

TEST_F(AutoHideTest, ClosedStripLeavesTheEngineAtOnce)
{
    TKestDockControlPanel *A = HiddenPanel("A", Area::RightDockPanelArea);
    TKestDockAutoHideWindow *W = Strip(Area::RightDockPanelArea);
    // A strip that holds a panel ignores the request to close and stays registered with the
    // engine.
    W->CloseWindow(); // it still holds A
    EXPECT_EQ(Strip(Area::RightDockPanelArea), W);
    Manager->SetDockPanelAutoHide(A, false);
    W->CloseWindow();
    // Checked without processing events: the engine must forget the strip during the call, or the
    // layout calculation below would still count it. Hiding A again then needs a strip to be made
    // anew.
    EXPECT_EQ(Engine()->GetAutoHideWindow(Area::RightDockPanelArea), nullptr);
    ExpectSane();
    Manager->RecalcDockLayout();
    Manager->SetDockPanelAutoHide(A, true);
    ASSERT_NE(Strip(Area::RightDockPanelArea), nullptr);
    EXPECT_TRUE(A->IsAutoHide());
    ExpectSane();
}

TEST_F(AutoHideTest, TheSplitterSetsTheDockLengthWithinLimits)
{
    TKestDockControlPanel *A = HiddenPanel("A", Area::LeftDockPanelArea, 200);
    Manager->ShowDockPanel(A, false);
    StepTo(Area::LeftDockPanelArea, 100);
    TKestDockAutoHidePanelSplitter *Bar = Popup(Area::LeftDockPanelArea)->Splitter();
    EXPECT_EQ(Bar->cursor().shape(), Qt::SplitHCursor);
    const TRectF Start = Bar->GetSplitterGeometry();
    // The drag is measured from where it began, 2 inside the splitter: moving from 2 to 52 adds 50
    // to the panel's 200, and the popup is 5 wider than the resulting 250.
    Bar->BeginDrag(TPointF(Start.Left + 2, 10));
    Bar->DragTo(TPointF(Start.Left + 52, 10));
    Bar->EndDrag();
    EXPECT_EQ(A->GetDockSize().cx, 250);
    EXPECT_EQ(Popup(Area::LeftDockPanelArea)->GetGeometry().Width(), 255);
    // Far to the left: the panel keeps its title bar.
    const TRectF Now2 = Bar->GetSplitterGeometry();
    Bar->BeginDrag(TPointF(Now2.Left + 2, 10));
    Bar->DragTo(TPointF(-500, 10));
    Bar->EndDrag();
    // The drag asks for a negative width; the length stops at the title bar's minimum width
    // instead.
    EXPECT_EQ(A->GetDockSize().cx, A->GetTitleBar()->GetMinimumSize().width());
    ExpectSane();
}

TEST_F(AutoHideTest, ThePinButtonHidesTheGroupAtItsSizeAndBringsItBack)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    // Measured while the group is still docked: pinning has to store this width as the dock size,
    // so that the panel slides out as wide as it was.
    const float Width = Group->GetGeometry().Width();
    A->GetTitleBar()->AutoHideButton()->click();
    ASSERT_TRUE(A->IsAutoHide());
    EXPECT_TRUE(A->GetTitleBar()->AutoHideButton()->IsChecked());
    EXPECT_EQ(A->GetDockSize().cx, Width);
    EXPECT_FALSE(A->AutoHideAction()->isEnabled());
    EXPECT_TRUE(A->DockAction()->isEnabled());
    // Auto-hiding what is hidden already closes its popup.
    Manager->ShowDockPanel(A, false);
    Manager->SetDockPanelAutoHide(A, true);
    EXPECT_EQ(Popup(Area::RightDockPanelArea)->ActivePanel(), nullptr);
    EXPECT_TRUE(A->IsAutoHide());
    Manager->ShowDockPanel(A, false); // the pin is on the slid-out panel
    A->GetTitleBar()->AutoHideButton()->click();
    EXPECT_EQ(GroupOf(A), Group);
    EXPECT_FALSE(A->GetTitleBar()->AutoHideButton()->IsChecked());
    ExpectSane();
}

TEST(AutoHideWithoutSite, ShowingMakesNoWindowOfItsOwn)
{
    // With no form there is no widget to place the strip and popup in, and a parentless Qt widget
    // that is shown becomes a window. Hiding and showing must therefore work on the tree alone and
    // leave both invisible.
    TKestDockPanelManager Manager(nullptr);
    TKestDockControlPanel *A = Manager.AddDockPanel("A", Area::LeftDockPanelArea, nullptr);
    Manager.SetDockPanelAutoHide(A, true);
    ASSERT_TRUE(A->IsAutoHide());
    Manager.ShowDockPanel(A, false);
    auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(Manager.LayoutEngine()->GetAutoHideWindow(Area::LeftDockPanelArea));
    ASSERT_NE(Strip, nullptr);
    EXPECT_FALSE(Strip->GetAutoHidePanel()->isVisible());
    EXPECT_FALSE(Strip->Strip()->isVisible());
    EXPECT_TRUE(Manager.LayoutEngine()->CheckSanity().isEmpty());
}

// A panel that leaves its strip while it slides (docked back, floated, closed, or
// docked by its pin) takes the slide along: the popup does not stay up, empty, over
// the site, and a click on what lies below, the docked panel's close button, reaches
// it. Swept over the stage of the slide, the way out and the side.
TEST_F(AutoHideTest, APanelLeavingItsStripWhileItSlidesLeavesNoPopupOverTheSite)
{
    enum class Stage { Opening, Out, Closing };
    enum class Way { DockBack, Float, Close, PinButton };
    for (const Area Side : {Area::RightDockPanelArea, Area::BottomDockPanelArea, Area::LeftDockPanelArea})
        for (const Stage At : {Stage::Opening, Stage::Out, Stage::Closing})
            for (const Way Out : {Way::DockBack, Way::Float, Way::Close, Way::PinButton}) {
                SCOPED_TRACE(testing::Message() << "side " << int(Side) << " stage " << int(At) << " way " << int(Out));
                // Each combination starts from a fresh form and manager, and the clock is set back
                // below because it would otherwise keep the previous round's 20000.
                SetUp();
                Form->setGeometry(QRect(0, 0, 700, 500)); // on the screen, where clicks are routed
                Now = 0;
                // A group of two: its panels leave the strip's group one by one.
                TKestDockControlPanel *A = Manager->AddDockPanel("A", TSizeF(200, 200), Side, nullptr);
                Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
                Manager->SetDockPanelAutoHide(A, true);
                ASSERT_TRUE(A->IsAutoHide());
                Popup(Side)->SetClock([this] { return Now; });
                // A guarded pointer, because the popup may be deleted once panels leave the strip;
                // the checks on it are skipped when it has become null.
                const QPointer<TKestDockAutoHideLayoutPanel> P = Popup(Side);
                Manager->ShowDockPanel(A, false);
                // At 40 the slide is still running, at 100 it has just ended. The closing stage
                // goes on from the latter: closed at 500, it is 30 % on its way at 530.
                StepTo(Side, At == Stage::Opening ? 40 : 100);
                if (At == Stage::Closing) {
                    Now = 500;
                    P->CloseActivePanel(true);
                    StepTo(Side, 530);
                    ASSERT_TRUE(P->HasAnimation());
                }
                switch (Out) {
                case Way::DockBack: Manager->SetDockPanelAutoHide(A, false); break;
                case Way::Float: Manager->SetDockPanelFloat(A, true); break;
                case Way::Close: Manager->CloseDockPanel(A); break;
                case Way::PinButton: A->GetTitleBar()->AutoHideButton()->click(); break;
                }
                ASSERT_FALSE(A->IsAutoHide());
                // Long past the end of any slide (one that began meanwhile too), with the
                // timer's turns taken.
                for (const int64_t Later : {10000, 20000}) {
                    // Two times are needed: a slide that starts during the first wait begins at
                    // 10000 and is over by 20000. The wait runs the event loop, so the popup's own
                    // timer does the stepping, as it would in use.
                    Now = Later;
                    QTest::qWait(5);
                }
                if (P) {
                    EXPECT_FALSE(P->HasAnimation());
                    EXPECT_FALSE(P->AnimationTimer().isActive());
                    // Up only for a panel of the strip that is out.
                    EXPECT_EQ(P->isVisible(), P->ActivePanel() != nullptr);
                    if (P->ActivePanel())
                        EXPECT_TRUE(P->ActivePanel()->IsAutoHide());
                }
                ExpectSane();
                if (Out == Way::DockBack || Out == Way::PinButton) {
                    QWidget *CloseButton = A->GetTitleBar()->CloseButton();
                    ASSERT_TRUE(CloseButton->isVisible());
                    const QPoint At = CloseButton->mapToGlobal(CloseButton->rect().center());
                    // widgetAt gives the topmost widget at that point, so a popup left over the
                    // site would be found here in place of the button.
                    EXPECT_EQ(QApplication::widgetAt(At), CloseButton);
                    // Sent to the form's window rather than to the button, so that Qt routes the
                    // click by position and anything lying above the button would receive it.
                    QTest::mouseClick(Form->windowHandle(), Qt::LeftButton, {}, Form->mapFromGlobal(At));
                    EXPECT_TRUE(A->IsClosed());
                }
            }
}
