// The README's example program: its form shows the table in a grid, in the middle of a
// dock site with two docked panels.

#include "FleetForm.h"
#include "TestSupport.h"

#include "KestDataGrid.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestGridTableView.h"

#include <QTest>

TEST(FleetExampleTest, TheGridShowsTheTableBetweenTwoDockedPanels)
{
    TFleetForm Form;
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QCoreApplication::processEvents();

    auto *View = dynamic_cast<TKestGridTableView *>(Form.Grid()->GetRootView());
    ASSERT_NE(View, nullptr);
    EXPECT_EQ(View->GetRowCount(), 4);
    EXPECT_EQ(View->GetColumnCount(), 3);

    EXPECT_TRUE(Form.DockManager()->LayoutEngine()->CheckSanity().isEmpty());
    const QRect GridArea(Form.Grid()->mapTo(&Form, QPoint(0, 0)), Form.Grid()->size());
    EXPECT_TRUE(Form.Grid()->isVisible());
    EXPECT_GT(GridArea.width(), 200);
    EXPECT_GT(GridArea.height(), 200);
    for (TKestDockControlPanel *Panel : {Form.NotesPanel(), Form.HelpPanel()}) {
        ASSERT_NE(Panel, nullptr);
        EXPECT_TRUE(Panel->isVisible());
        EXPECT_FALSE(Panel->IsInFloatingWindow());
        EXPECT_EQ(Panel->window(), &Form);
        const QRect Area(Panel->mapTo(&Form, QPoint(0, 0)), Panel->size());
        EXPECT_FALSE(Area.intersects(GridArea)) << Panel->GetTitle().toStdString();
        EXPECT_GE(Area.left(), GridArea.right()) << "docked at the right of the grid";
    }
}
