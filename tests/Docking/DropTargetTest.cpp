/*
 * Tests how a screen point under a dragged panel is turned into a docking side and a target. The
 * first test feeds rectangles and points straight to SnapToEdgeArea; the others run
 * TKestDockDropTargetSearch on a live site that has panel A docked and panel B in a floating
 * window. The search gets B's layout panel as the thing being dragged, and Find() answers with a
 * target panel, an area, an attach flag and a preview rectangle. One test also carries out the
 * drop and compares the resulting layout with that preview.
 */
#include "DockingFixture.h"

#include "KestDockingDropTarget.h"
#include "KestDockingEdgeRule.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"

TEST(EdgeRule, SideFollowsTheNearestEdgeWithinTheBand)
{
    // Left, top, right, bottom: 200 wide and 100 high. The unequal sides matter for the
    // non-floatable cases, where distance in pixels and distance relative to the size give
    // different answers.
    const TRect R(100, 100, 300, 200);
    constexpr auto None = NoDockPanelArea;
    struct Case
    {
        const char *Name;
        TPoint Point;
        bool Inner, Floatable;
        float Scale;
        TKestDockPanelArea Expected;
    };
    // Bands exclude their limit: at scale 1, 19 pixels from an edge hits and 20 misses. Inner
    // cases count inward from the edge, root cases outward. Scale 2 doubles the top band to 40 but
    // leaves the left one at 20. A non-floatable inner point gets a side at any depth, consistent
    // with a split along the diagonals: (260, 160) is 40 pixels from both right and bottom, but
    // that is 0.2 of the width against 0.4 of the height, so right wins.
    const Case Cases[] = {
        {"19 from top", {150, 119}, true, true, 1, Area::TopDockPanelArea},
        {"20 from top", {150, 120}, true, true, 1, None},
        {"19 from bottom", {150, 181}, true, true, 1, Area::BottomDockPanelArea},
        {"19 from right", {281, 150}, true, true, 1, Area::RightDockPanelArea},
        {"top before left on ties", {110, 110}, true, true, 1, Area::TopDockPanelArea},
        {"nearer left wins", {105, 110}, true, true, 1, Area::LeftDockPanelArea},
        {"inner, outside", {150, 95}, true, true, 1, None},
        {"root, 10 above", {150, 90}, false, true, 1, Area::TopDockPanelArea},
        {"root, 10 inside", {150, 110}, false, true, 1, None},
        {"root, 19 outside", {150, 81}, false, true, 1, Area::TopDockPanelArea},
        {"root, 20 outside", {150, 80}, false, true, 1, None},
        {"root, 21 outside", {150, 79}, false, true, 1, None},
        {"root, right of it", {310, 150}, false, true, 1, Area::RightDockPanelArea},
        {"scale 2, top band 40", {150, 139}, true, true, 2, Area::TopDockPanelArea},
        {"scale 2, left band 20", {119, 150}, true, true, 2, Area::LeftDockPanelArea},
        {"scale 2, 20 from left", {120, 150}, true, true, 2, None},
        {"not floatable, centre left", {150, 150}, true, false, 1, Area::LeftDockPanelArea},
        {"not floatable, diagonal split", {250, 120}, true, false, 1, Area::TopDockPanelArea},
        {"not floatable, far right", {260, 160}, true, false, 1, Area::RightDockPanelArea},
        {"not floatable root keeps the band", {200, 150}, false, false, 1, None},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(SnapToEdgeArea({R, C.Point, C.Inner, C.Floatable, C.Scale}), C.Expected) << C.Name;
    // The point lies exactly on the collapsed left and right edges, yet a rectangle without width
    // must give no side.
    EXPECT_EQ(SnapToEdgeArea({TRect(100, 100, 100, 200), {100, 150}, false, true, 1}), None) << "no width";
}

class DropTargetTest : public DockingTest
{
protected:
    void SetUp() override
    {
        DockingTest::SetUp();
        A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
        B = Manager->AddDockPanel("B", Area::LeftDockPanelArea, nullptr);
        Manager->SetDockPanelFloat(B, true);
        // Stops here if B got no window, since the next lines dereference it.
        ASSERT_TRUE(WindowOf(B));
        Drag = WindowOf(B)->GetLayoutPanel();
        // Puts the floating window well to the right of the form, so that it doesn't cover the
        // points probed on the site.
        WindowOf(B)->SetScreenGeometry(RectFromBounds(Form->geometry().x() + 2000, 0, 250, 350));
    }

    TRect GroupRect() const { return GroupOf(A)->ScreenRect(); }

    TKestDockControlPanel *A = nullptr;
    TKestDockControlPanel *B = nullptr;
    TKestDockLayoutPanel *Drag = nullptr;
};

TEST_F(DropTargetTest, PreviewIsTheRectangleThePanelGetsAfterTheDrop)
{
    struct Case
    {
        const char *Name;
        bool Site;       // from the site's rectangle, else from A's group
        bool FromBottom; // DY counts from the bottom edge
        // Offsets in pixels from the chosen rectangle's left edge and its top or bottom edge; a
        // negative DY is higher up the screen.
        int DX, DY;
        TKestDockPanelArea Area;
    };
    const Case Cases[] = {
        {"group bottom", false, true, 60, -5, Area::BottomDockPanelArea},
        {"group left", false, false, 3, 200, Area::LeftDockPanelArea},
        {"site top, just outside", true, false, 300, -10, Area::TopDockPanelArea},
        {"site bottom, just outside", true, true, 300, 10, Area::BottomDockPanelArea},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The previous case docked B, so it has to float again. This also reassigns A, B and Drag,
        // which is why the search is built inside the loop.
        SetUp(); // a fresh site per case
        // Taken before the drop, because docking B changes the layout these rectangles come from.
        const TRect Base = C.Site ? Root()->ScreenRect() : GroupRect();
        const TPoint Point(Base.Left + C.DX, (C.FromBottom ? Base.Bottom : Base.Top) + C.DY);
        TKestDockDropTargetSearch Search(Manager, Drag);
        const TKestDockDropTarget T = Search.Find(Point);
        ASSERT_NE(T.TargetPanel, nullptr);
        EXPECT_FALSE(T.Attach);
        EXPECT_EQ(T.TargetArea, C.Area);
        // The cast gives both arms of the conditional a common pointer type.
        EXPECT_EQ(T.TargetPanel, C.Site ? static_cast<TKestDockPanelBase *>(Root()) : GroupOf(A));
        Manager->DockPanelNextToTarget(Drag, T.TargetArea, T.TargetPanel);
        // The new rectangles are compared with the preview only after the layout has been
        // recalculated.
        Manager->RecalcDockLayout();
        EXPECT_FALSE(Manager->IsDockPanelFloat(B));
        EXPECT_EQ(GroupOf(B)->ScreenRect(), T.ContainerRect);
        ExpectSane();
    }
}

TEST_F(DropTargetTest, TitleBarAttachesAndTheCentreFindsNothing)
{
    const TRect G = GroupRect();
    TKestDockDropTargetSearch Search(Manager, Drag);
    // Eight pixels below the top is also inside the 20 pixel top band, so this checks that the
    // title bar wins over docking at the top.
    const TKestDockDropTarget OnTitle = Search.Find(TPoint(G.Left + 40, G.Top + 8));
    EXPECT_TRUE(OnTitle.Attach);
    EXPECT_EQ(OnTitle.TargetPanel, GroupOf(A));
    EXPECT_EQ(OnTitle.ContainerRect, G);
    const TKestDockDropTarget Middle = Search.Find(TPoint(G.Left + 75, G.Top + 300));
    EXPECT_EQ(Middle.TargetPanel, nullptr);
    EXPECT_FALSE(Middle.Attach);
    // The window being dragged is never its own target.
    const TRect Own = Drag->ScreenRect();
    // Five pixels from the left edge would count as a left hit on another panel, so a null target
    // here comes from leaving out the dragged window.
    EXPECT_EQ(Search.Find(TPoint(Own.Left + 5, Own.Top + 100)).TargetPanel, nullptr);
}

TEST_F(DropTargetTest, PanelsThatCannotDockOrAreNotAllowedThereFindNothing)
{
    const TPoint NearLeft(GroupRect().Left + 3, GroupRect().Top + 200);
    // The point is 3 pixels from the left edge and so asks for the left side, which this set
    // leaves out.
    B->SetAllowedAreas(TKestDockPanelAreas{Area::TopDockPanelArea});
    EXPECT_EQ(TKestDockDropTargetSearch(Manager, Drag).Find(NearLeft).TargetPanel, nullptr);
    B->SetAllowedAreas(AllDockPanelAreas);
    // Same point with all areas allowed: shows that the null result above came from the
    // restriction and not from a badly placed point.
    EXPECT_NE(TKestDockDropTargetSearch(Manager, Drag).Find(NearLeft).TargetPanel, nullptr);
    // Replaces the whole feature set, so B loses the dockable feature.
    B->SetFeatures(TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelFloatable});
    TKestDockDropTargetSearch NotDockable(Manager, Drag);
    EXPECT_FALSE(NotDockable.IsDockable());
    EXPECT_EQ(NotDockable.Find(NearLeft).TargetPanel, nullptr);
}

TEST_F(DropTargetTest, ANonFloatablePanelFindsASideAnywhereInsideAPanel)
{
    B->SetFeatures(TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelDockable});
    TKestDockDropTargetSearch Search(Manager, Drag);
    EXPECT_FALSE(Search.IsFloatable());
    const TRect G = GroupRect();
    // The same offsets find nothing in the title bar test, where B can still float.
    const TKestDockDropTarget T = Search.Find(TPoint(G.Left + 75, G.Top + 300));
    EXPECT_EQ(T.TargetPanel, GroupOf(A));
    // Which side is found depends on the group's proportions, so any real side is accepted.
    EXPECT_TRUE(IsDockSide(T.TargetArea));
}

TEST_F(DropTargetTest, AHiddenFloatingWindowIsNoTarget)
{
    // Room on the screen beside the site for the other window.
    Form->resize(500, 400);
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::LeftDockPanelArea, nullptr);
    Manager->SetDockPanelFloat(C, true);
    TKestDockWindow *Other = WindowOf(C);
    Other->SetScreenGeometry(RectFromBounds(Form->geometry().x() + 520, 0, 250, 350));
    const TRect R = Other->GetLayoutPanel()->ScreenRect();
    const TPoint Above(R.Left + 100, R.Top - 10);
    TKestDockDropTargetSearch Search(Manager, Drag);
    // Ten pixels above the other window's layout panel is within the outward band, so it counts as
    // its top side.
    EXPECT_EQ(Search.Find(Above).TargetPanel, Other->GetLayoutPanel());
    EXPECT_EQ(Search.Find(Above).TargetArea, Area::TopDockPanelArea);
    Other->Hide();
    // The search was built while the window was still visible, so Find() has to respect a window
    // hidden since then.
    EXPECT_EQ(Search.Find(Above).TargetPanel, nullptr);
}
