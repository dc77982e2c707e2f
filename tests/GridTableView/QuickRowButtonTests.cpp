// The quick row button's pin and selection box: where they sit on data and group rows,
// and what a click on each does.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridTableQuickRowButton.h"
#include "KestGridTableRowsLayout.h"

#include <gtest/gtest.h>

namespace {

class QuickRowButton : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

const TKestGridTableVirtualRow *ShownRow(const TTableTestGrid &Grid, int Row)
{
    const PKestGridRow GridRow = Grid.View().GetModelController()->GetGridRow(Row);
    TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
    const TKestGridTableVirtualRow *Virtual = Layout->FindVirtualRow(GridRow, GridRow->GetType() == GroupRow ? Group : Data);
    if (!Virtual)
        Virtual = Layout->FindVirtualRow(GridRow, FrozenData);
    if (!Virtual && Layout->GetFocusedRow()->GetGridRow() == GridRow)
        Virtual = Layout->GetFocusedRow();
    return Virtual;
}

TKestGridTableQuickRowButtonGraphic *ButtonOf(const TTableTestGrid &Grid, int Row)
{
    return ShownRow(Grid, Row)->GetQuickRowButtonGP();
}

void ClickAt(TTableTestGrid &Grid, const TKestGraphicPrimitive *Primitive)
{
    const TPoint P = Primitive->MapToSite(TPoint(Primitive->GetWidth() / 2, Primitive->GetHeight() / 2));
    Grid.Grid().MouseMove({}, float(P.X), float(P.Y));
    Grid.Grid().MouseDown(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
    Grid.Grid().MouseUp(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
}

} // namespace

TEST_F(QuickRowButton, ThePinsPlaceIsKeptSoTheBoxesLineUpOnGroupRows)
{
    TTableTestGrid Grid(3, 12);
    Grid.Options().SetSelectionPolicy(MultiRowSelection);
    Grid.Options().SetRowFrozenButtonVisible(true);
    Grid.Options().SetRowsQuickSelection(true);
    Grid.Column(2).SetGroupIndex(0);
    Grid.View().GetModelController()->ExpandAllGroup();
    Grid.Layout();
    int GroupRow = -1, DataRow = -1;
    for (int Row = 0; Row < Grid.View().GetRowCount() && (GroupRow < 0 || DataRow < 0); ++Row)
        (Grid.View().GetModelController()->GetGridRow(Row)->GetType() == ::GroupRow ? GroupRow : DataRow) = Row;
    ASSERT_GE(GroupRow, 0);
    ASSERT_GE(DataRow, 0);
    const TKestGridTableQuickRowButtonGraphic *OnData = ButtonOf(Grid, DataRow);
    const TKestGridTableQuickRowButtonGraphic *OnGroup = ButtonOf(Grid, GroupRow);
    EXPECT_TRUE(OnData->FrozenButton()->GetVisibility());
    EXPECT_FALSE(OnGroup->FrozenButton()->GetVisibility());
    ASSERT_TRUE(OnData->QuickSelectButton()->GetVisibility());
    ASSERT_TRUE(OnGroup->QuickSelectButton()->GetVisibility());
    EXPECT_EQ(OnData->QuickSelectButton()->GetLeft(), OnGroup->QuickSelectButton()->GetLeft());
    EXPECT_GE(OnData->QuickSelectButton()->GetLeft(), OnData->FrozenButton()->GetRect().Right);
    // Both fit inside the button the header made room for.
    EXPECT_LE(OnData->QuickSelectButton()->GetRect().Right, OnData->GetWidth());

    Grid.Options().SetRowFrozenButtonVisible(false);
    Grid.Layout();
    EXPECT_FALSE(ButtonOf(Grid, DataRow)->FrozenButton()->GetVisibility());
    EXPECT_LT(ButtonOf(Grid, DataRow)->QuickSelectButton()->GetLeft(), OnGroup->FrozenButton()->GetRect().Right);
}

TEST_F(QuickRowButton, ThePinFreezesADataRowAndUnfreezesAFrozenOne)
{
    TTableTestGrid Grid(3, 20);
    Grid.Options().SetRowFrozenButtonVisible(true);
    Grid.Layout();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    const auto FrozenModelRows = [Controller] {
        std::vector<int> Rows;
        for (int Row = 0; Row < Controller->GetGridRowCount(); ++Row)
            if (Controller->GetGridRow(Row)->IsFrozen())
                Rows.push_back(Controller->GetGridRow(Row)->GetModelRowIndex());
        return Rows;
    };
    const TKestGraphicPrimitive *Pin = ButtonOf(Grid, 5)->FrozenButton();
    ASSERT_TRUE(Pin->GetVisibility());
    ClickAt(Grid, Pin);
    Grid.Layout();
    EXPECT_EQ(FrozenModelRows(), std::vector<int>{5});
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 1);
    // The frozen row now shows at the top, with its pin on.
    int Frozen = -1;
    for (int Row = 0; Row < Controller->GetGridRowCount() && Frozen < 0; ++Row)
        if (Controller->GetGridRow(Row)->IsFrozen())
            Frozen = Row;
    ASSERT_EQ(ShownRow(Grid, Frozen)->GetType(), FrozenData);
    ClickAt(Grid, ButtonOf(Grid, Frozen)->FrozenButton());
    Grid.Layout();
    EXPECT_TRUE(FrozenModelRows().empty());
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 0);
}

TEST_F(QuickRowButton, TheBoxTogglesItsRowAndInSingleSelectionReplacesTheSelection)
{
    struct Case
    {
        TKestGridSelectionPolicy Policy;
        std::vector<int> AfterSecond; // selected rows after boxes of rows 2 and 6
    };
    for (const Case &C : {Case{MultiRowSelection, {2, 6}}, Case{RowSelection, {6}}}) {
        TTableTestGrid Grid(3, 10);
        Grid.Options().SetSelectionPolicy(C.Policy);
        Grid.Options().SetRowsQuickSelection(true);
        Grid.Layout();
        Grid.View().DeselectAll();
        const auto Selected = [&Grid] {
            std::vector<int> Rows;
            for (int Row = 0; Row < Grid.View().GetRowCount(); ++Row)
                if (Grid.View().GetModelController()->IsRowSelected(Row))
                    Rows.push_back(Row);
            return Rows;
        };
        ClickAt(Grid, ButtonOf(Grid, 2)->QuickSelectButton());
        ClickAt(Grid, ButtonOf(Grid, 6)->QuickSelectButton());
        Grid.Layout();
        EXPECT_EQ(Selected(), C.AfterSecond) << int(C.Policy);
        EXPECT_TRUE(ButtonOf(Grid, 6)->QuickSelectButton()->IsBoxChecked());
        ClickAt(Grid, ButtonOf(Grid, 6)->QuickSelectButton());
        Grid.Layout();
        EXPECT_FALSE(Grid.View().GetModelController()->IsRowSelected(6)) << int(C.Policy);
    }
}
