/*
 * Checks the smallest docking trees, by shape and by exact geometry.
 */
#include "DockingFixture.h"

TEST_F(DockingTest, FreshManagerHasRootWithCentralPanel)
{
    EXPECT_EQ(SiteShape(), "S|(C)");
    EXPECT_EQ(Root()->parentWidget(), Manager->DockLayout());
    EXPECT_EQ(Manager->DockLayout()->objectName(), "RootLayout");
    EXPECT_EQ(Central()->GetGeometry(), TRectF(0, 0, 1005, 605));
    ExpectSane();
}

TEST_F(DockingTest, AddDockPanelRightOfCentral)
{
    TKestDockControlPanel *Panel = Manager->AddDockPanel("Settings", Area::RightDockPanelArea, nullptr);
    EXPECT_EQ(SiteShape(), "S|(C,T[Settings])");
    EXPECT_EQ(GroupOf(Panel)->GetGeometry(), TRectF(855, 0, 1005, 605));
    // With no size given the group is 150 wide; a gap of 5 lies between it and the central panel:
    // 850 + 5 + 150 = 1005.
    EXPECT_EQ(Central()->GetGeometry(), TRectF(0, 0, 850, 605));
    ExpectSane();
}
