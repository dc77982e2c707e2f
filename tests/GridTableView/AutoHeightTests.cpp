// Automatic row heights: measured once per row and cached, only rows on screen in item
// scrolling, measured again after a column resize; a row without values keeps the cell
// height as its floor and is measured once too.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridTableRowsLayout.h"

#include <gtest/gtest.h>

namespace {

class AutoHeight : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

int Hints(const TTableTestGrid &Grid)
{
    int Total = 0;
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
        Total += static_cast<TTextRepository *>(Grid.Column(Index).GetEditorRepository())->HeightHints;
    return Total;
}

} // namespace

TEST_F(AutoHeight, RowsAreMeasuredOnceOnScreenOnlyAndAgainAfterAResize)
{
    // Every third row holds a 25 character text: three lines of the test repository.
    std::vector<TMemoryTestModel::TRow> Data;
    for (int Row = 0; Row < 5000; ++Row)
        Data.push_back({Variant(Row % 3 == 0 ? QStringLiteral("0123456789012345678901234") : QStringLiteral("x")),
                        Variant(Row)});
    TTableTestGrid Grid(2, Data);
    Grid.Options().SetRowAutoHeight(true);
    Grid.Render();
    const int First = Hints(Grid);
    EXPECT_GT(First, 0);
    EXPECT_LT(First, 2 * 200); // rows on screen and at the end, not all 5,000
    Grid.Render();
    Grid.Layout();
    EXPECT_EQ(Hints(Grid), First);

    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    const int Tall = Layout.GetGridRowHeight(Controller->GetGridRow(0), Layout.DefaultDataRowHeight(),
                                             Layout.DefaultGroupRowHeight(), Layout.DefaultSummaryHeight(), false);
    const int Plain = Layout.GetGridRowHeight(Controller->GetGridRow(1), Layout.DefaultDataRowHeight(),
                                              Layout.DefaultGroupRowHeight(), Layout.DefaultSummaryHeight(), false);
    EXPECT_GT(Tall, Plain);
    EXPECT_GE(Plain, Layout.DefaultDataRowHeight());

    Grid.Column(1).SetWidth(Grid.Column(1).GetWidth() + 30);
    Grid.Render();
    EXPECT_GT(Hints(Grid), First);
}

TEST_F(AutoHeight, ARowWithoutValuesIsMeasuredOnce)
{
    // Row 3 has no readable value in any column.
    class THoleModel : public TMemoryTestModel
    {
    public:
        using TMemoryTestModel::TMemoryTestModel;
        bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
        {
            return Index.Row != 3 && TMemoryTestModel::GetData(Index, Value, Role);
        }
    };
    THoleModel Model(2, {{Variant(1), Variant(2)}, {Variant(1), Variant(2)}, {Variant(1), Variant(2)},
                         {Variant(1), Variant(2)}});
    TTableTestGrid Grid(2, 1);
    Grid.View().SetModel(&Model);
    Grid.Options().SetRowAutoHeight(true);
    Grid.Render();
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    const PKestGridRow Row = Grid.View().GetModelController()->GetGridRow(3);
    const int *Heights = Layout.AutoHeights(Row);
    ASSERT_NE(Heights, nullptr);
    EXPECT_EQ(Heights[0], Layout.DefaultCellHeight());
    const int Before = Hints(Grid);
    const int Reads = Model.Reads;
    Layout.AutoHeights(Row);
    Layout.AutoHeights(Row);
    EXPECT_EQ(Hints(Grid), Before);
    EXPECT_EQ(Model.Reads, Reads);
    Grid.View().SetModel(nullptr);
}
