// Page Down and Page Up through every record of the database programs, at many window
// heights and both scroll styles: the row auto-height program (rows from one line to a
// photo taller than a small panel) and the banded program. Each press moves on, the focused
// row shows whole, and every row is shown whole on some page either way (see WalkPages).

#include "banded_showcase/MainForm.h"
#include "rowheight_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"
#include "GridTableView/PagingWalk.h"
#include "KestGridModelController.h"
#include "KestGridTableViewOptions.h"

namespace {

template <typename TForm>
void PageThroughAtHeights(const std::vector<int> &Heights)
{
    TSampleDatabaseFolder Database;
    for (const TKestGridScrollItemStyle Style : {ScrollByItem, ScrollByPixel})
        for (const int Height : Heights) {
            SCOPED_TRACE(testing::Message() << "style " << int(Style) << " window height " << Height);
            TForm Form;
            Form.resize(1900, Height);
            Form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
            TKestGridTableView &View = *Form.GetView();
            View.GetOptions()->SetScrollRowStyle(Style);
            ASSERT_TRUE(View.GetModelController()->GetModel()->FetchAll());
            Form.grab();
            ASSERT_EQ(View.GetRowCount(), SampleRowCount);
            TKestDataGrid &Grid = *Form.GetGrid();
            const auto Render = [&Grid] {
                Grid.FitRootPrimitive();
                Grid.UpdateLayout();
            };
            WalkPages(View, Render, false);
            WalkPages(View, Render, true);
        }
}

} // namespace

TEST(ShowcasePaging, RowHeightProgramAtNineWindowHeights)
{
    PageThroughAtHeights<RowHeightShowcase::TMainForm>({400, 480, 560, 640, 720, 800, 880, 960, 1040});
}

TEST(ShowcasePaging, BandedProgramAtFourWindowHeights)
{
    PageThroughAtHeights<BandedShowcase::TMainForm>({420, 560, 760, 1040});
}
