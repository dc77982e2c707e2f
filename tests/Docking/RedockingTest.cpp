/*
 * Checks that moving panels between docked and floating places gives the expected tree, screen
 * rectangles and dock sizes. Most tests build a small layout through Manager, take a reading such
 * as a predicted rectangle before the change, and compare it with the result afterwards. Layouts
 * are compared as text: S| is a split with panes side by side, S- one with stacked panes, C the
 * central panel and T[...] a tabbed group with its panels.
 */
#include "DockingFixture.h"

#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"

// The rectangle predicted for a drop is the one the panel gets once it is docked.
TEST_F(DockingTest, InsertRectPredictionMatchesTheDockedResult)
{
    struct Case
    {
        Area Where;
        const char *Shape;
    };
    const Case Cases[] = {{Area::RightDockPanelArea, "S|(C,T[A],T[D])"}, {Area::LeftDockPanelArea, "S|(C,T[D],T[A])"}};
    for (const Case &C : Cases) {
        // GoogleTest has already run SetUp once; running it again for each case gives a fresh
        // layout, as each expected shape holds just one A and one D.
        SetUp();
        TKestDockControlPanel *A = Manager->AddDockPanel("A", TSizeF(200, 200), Area::RightDockPanelArea, nullptr);
        auto *D = new TKestDockControlPanel(Manager, "D");
        Manager->SetDockPanelFloat(D, true);
        TKestDockPanelBase *Dragged = GroupOf(D)->GetParentPanel(); // the floating root
        // Must be read before the drop, because docking changes the tree that the prediction is
        // worked out from.
        const TRect Predicted = Root()->CalcInsertRectInSplit(C.Where, GroupOf(D), GroupOf(A));
        Manager->DockPanelNextToTarget(Dragged, C.Where, A);
        Manager->ActivateDropTarget(D);
        EXPECT_EQ(SiteShape(), C.Shape);
        EXPECT_EQ(GroupOf(D)->ScreenRect(), Predicted) << int(C.Where);
        EXPECT_TRUE(D->IsActive());
        ExpectSane();
    }
}

TEST_F(DockingTest, PanelsRectChildPredictsANewSplit)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", TSizeF(300, 300), Area::RightDockPanelArea, nullptr);
    auto *B = new TKestDockControlPanel(Manager, "B");
    B->SetDockSize(TSizeF(100, 100));
    // B is not docked yet, so the prediction gets the panel itself, with the dock size set above.
    const TRect Predicted = TKestDockSplitLayoutPanel::CalculatePanelsRectChild(GroupOf(A), B, Area::BottomDockPanelArea);
    Manager->InsertDockPanel(B, Area::BottomDockPanelArea, A);
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[A],T[B]))");
    EXPECT_EQ(GroupOf(B)->ScreenRect(), Predicted);
    ExpectSane();
}

TEST_F(DockingTest, DockActionReturnsAFloatingPanelAndNarrowsItsFeatures)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    A->FloatAction()->trigger();
    ASSERT_TRUE(A->IsFloat());
    // Changed while A floats, so docking has to narrow A's own features: auto-hide goes and
    // dockable stays.
    Manager->SetDefaultFeatures(DefaultDockPanelFeatures - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelAutoHide});
    A->DockAction()->trigger();
    EXPECT_EQ(GroupOf(A), Group);
    EXPECT_FALSE(A->GetOwnFeatures().Contains(TKestDockPanelFeature::DockPanelAutoHide));
    EXPECT_TRUE(A->GetOwnFeatures().Contains(TKestDockPanelFeature::DockPanelDockable));
    ExpectSane();
}

TEST_F(DockingTest, RestoringAFloatingGroupWithoutDockingOwnersFollowsTheFirstPanel)
{
    auto *A = new TKestDockControlPanel(Manager, "A");
    auto *B = new TKestDockControlPanel(Manager, "B");
    Manager->SetDockPanelFloat(A, true);
    Manager->AttachDockPanel(B, A);
    // Taken while A is still in its first window; the new window must open with the same top left
    // corner.
    const TRect Where = A->ScreenRect();
    // No docking owners: the first panel opens a new window where it is, and the
    // second follows it into that window's group.
    Manager->SetDockPanelFloat(A, false);
    EXPECT_TRUE(A->IsFloat());
    EXPECT_EQ(GroupOf(A), GroupOf(B));
    // The old window waits, hidden, with the group they name as floating owner.
    ASSERT_EQ(Engine()->GetWindowList().size(), 2u);
    for (TKestDockCustomWindow *Window : Engine()->GetWindowList())
        EXPECT_EQ(Window->IsVisible(), Window == A->TopDockWindow());
    EXPECT_EQ(static_cast<TKestDockWindow *>(A->TopDockWindow())->ScreenGeometry().TopLeft(), Where.TopLeft());
    ExpectSane();
}

TEST_F(DockingTest, BestFitRecordsPresentLengths)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Form->resize(1205, 605);
    // Of the 1205 width the splitter takes 5, which leaves 150 for A's group and 1050 for the
    // central panel.
    EXPECT_EQ(GroupOf(A)->GetDockSize().cx, 150);
    EXPECT_EQ(Central()->GetDockSize().cx, 1050);
    Manager->BestFit();
    EXPECT_EQ(Root()->GetDockSize().cx, 1205);
    EXPECT_EQ(GroupOf(A)->GetDockSize().cx, 150);
}

TEST_F(DockingTest, TabDropTargetIsTheTitleBarOrTheVisibleTabStrip)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    const TRect Title = ControlScreenRect(A->GetTitleBar());
    const TPoint InTitle(Title.Left + 10, Title.Top + 5);
    // 40 below the title bar, so over the panel's content, where a tab drop must be refused.
    const TPoint InBody(Title.Left + 10, Title.Bottom + 40);
    EXPECT_TRUE(Group->CanDockInRect(TRect(), InTitle));
    EXPECT_FALSE(Group->CanDockInRect(TRect(), InBody));
    // A second panel makes the tab strip visible, so the strip can only be measured after this.
    Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    const TRect Strip = ControlScreenRect(Group->PanelTabBar());
    EXPECT_TRUE(Group->CanDockInRect(TRect(), TPoint(Strip.Left + 5, Strip.Top + 5)));
}
