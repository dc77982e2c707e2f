// Every way the user selects (a cell click with and without Shift or Ctrl, a drag over the
// rows, a row's box, the keys, Ctrl+A), under every selection policy: where one row (cell)
// at most may be selected, it is the focused one, and Delete removes the record the user
// sees selected.

#include "KeySelectionSweep.h"
#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridAction.h"
#include "KestGridModelController.h"
#include "KestGridTableCells.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableQuickRowButton.h"
#include "KestGridTableRowsLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace KestKeys;

// Named: the test files of a unity build share their anonymous namespaces.
namespace SelectionPolicyTests {

namespace {

class SelectionPolicy : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

const TKestGridTableVirtualRow *ShownRow(const TTableTestGrid &Grid, int Row)
{
    const PKestGridRow GridRow = Grid.View().GetModelController()->GetGridRow(Row);
    TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
    const TKestGridTableVirtualRow *Virtual = Layout->FindVirtualRow(GridRow, Data);
    if (!Virtual && Layout->GetFocusedRow() && Layout->GetFocusedRow()->GetGridRow() == GridRow)
        Virtual = Layout->GetFocusedRow();
    return Virtual;
}

TPoint CentreOf(const TKestGraphicPrimitive *Primitive)
{
    return Primitive->MapToSite(TPoint(Primitive->GetWidth() / 2, Primitive->GetHeight() / 2));
}

void Press(TTableTestGrid &Grid, TPoint P, TShiftState Shift)
{
    Grid.Grid().MouseMove(Shift, float(P.X), float(P.Y));
    Grid.Grid().MouseDown(TMouseButton::mbLeft, Shift, float(P.X), float(P.Y));
}

void Release(TTableTestGrid &Grid, TPoint P, TShiftState Shift)
{
    Grid.Grid().MouseUp(TMouseButton::mbLeft, Shift, float(P.X), float(P.Y));
    Grid.Layout();
}

void ClickCell(TTableTestGrid &Grid, int Row, int Column, TShiftState Shift)
{
    const TPoint P = CentreOf(ShownRow(Grid, Row)->GetCellGraphic(Column));
    Press(Grid, P, Shift);
    Release(Grid, P, Shift);
}

void DragOverRows(TTableTestGrid &Grid, int From, int To)
{
    const TPoint A = CentreOf(ShownRow(Grid, From)->GetCellGraphic(1));
    const TPoint B = CentreOf(ShownRow(Grid, To)->GetCellGraphic(2));
    Press(Grid, A, {});
    for (int Step = 1; Step <= 4; ++Step)
        Grid.Grid().MouseMove({}, float(A.X + (B.X - A.X) * Step / 4), float(A.Y + (B.Y - A.Y) * Step / 4));
    Release(Grid, B, {});
}

void ClickBox(TTableTestGrid &Grid, int Row)
{
    const TPoint P = CentreOf(ShownRow(Grid, Row)->GetQuickRowButtonGP()->QuickSelectButton());
    Press(Grid, P, {});
    Release(Grid, P, {});
}

void Key(TTableTestGrid &Grid, uint16_t Code, TShiftState Shift = {}, char16_t Char = 0)
{
    Grid.View().ViewKeyDown(Code, Char, Shift);
    Grid.Layout();
}

// The selected cells, as (row, view column).
std::vector<std::pair<int, int>> SelectedCells(const TTableTestGrid &Grid)
{
    std::vector<std::pair<int, int>> Cells;
    const TKestGridModelController &Controller = *Grid.View().GetModelController();
    for (int Row = 0; Row < Grid.View().GetRowCount(); ++Row)
        for (int Column = 0; Column < Grid.View().GetColumnCount(); ++Column)
            if (Controller.IsCellSelected(Row, Column))
                Cells.emplace_back(Row, Column);
    return Cells;
}

std::vector<int> SelectedRows(const TTableTestGrid &Grid)
{
    std::vector<int> Rows;
    for (int Row = 0; Row < Grid.View().GetRowCount(); ++Row)
        if (Grid.View().GetModelController()->IsRowSelected(Row))
            Rows.push_back(Row);
    return Rows;
}

} // namespace

// A walk of 80 steps drawn from every entry point, under each policy; after each step the
// selection is what the policy allows: nothing under IgnoreSelection, at most the focused
// row (RowSelection) or the focused cell (CellSelection).
TEST_F(SelectionPolicy, OneRowOrCellAtMostAndItIsTheFocusedOne)
{
    const TShiftState ShiftKey{TShiftStateItem::ssShift}, CtrlKey{TShiftStateItem::ssCtrl};
    struct TStep
    {
        const char *Name;
        std::function<void(TTableTestGrid &, int Row)> Run;
    };
    const std::vector<TStep> Steps = {
        {"click", [](TTableTestGrid &G, int Row) { ClickCell(G, Row, Row % 3, {}); }},
        {"shift click", [&](TTableTestGrid &G, int Row) { ClickCell(G, Row, 1, ShiftKey); }},
        {"ctrl click", [&](TTableTestGrid &G, int Row) { ClickCell(G, Row, 2, CtrlKey); }},
        {"drag", [](TTableTestGrid &G, int Row) { DragOverRows(G, Row, (Row + 3) % 8); }},
        {"box", [](TTableTestGrid &G, int Row) { ClickBox(G, Row); }},
        {"down", [](TTableTestGrid &G, int) { Key(G, vkDown); }},
        {"shift down", [&](TTableTestGrid &G, int) { Key(G, vkDown, ShiftKey); }},
        {"shift up", [&](TTableTestGrid &G, int) { Key(G, vkUp, ShiftKey); }},
        {"ctrl space", [&](TTableTestGrid &G, int) { Key(G, vkSpace, CtrlKey, u' '); }},
        {"page down", [](TTableTestGrid &G, int) { Key(G, vkNext); }},
        {"home", [](TTableTestGrid &G, int) { Key(G, vkHome); }},
        {"ctrl a", [&](TTableTestGrid &G, int) { Key(G, 'A', CtrlKey, u'a'); }},
        {"select all box", [](TTableTestGrid &G, int) {
             auto *Quick = G.Header().QuickColumnButton();
             if (Quick && Quick->QuickSelectButton()->GetVisibility()) {
                 const TPoint P = CentreOf(Quick->QuickSelectButton());
                 Press(G, P, {});
                 Release(G, P, {});
             }
         }},
    };
    for (const TKestGridSelectionPolicy Policy :
         {IgnoreSelection, RowSelection, CellSelection, MultiRowSelection, MultiCellSelection}) {
        SCOPED_TRACE(testing::Message() << "policy " << int(Policy));
        TTableTestGrid Grid(3, 10, 600, 400);
        Grid.Options().SetSelectionPolicy(Policy);
        Grid.Options().SetRowsQuickSelection(true);
        Grid.Render();
        ASSERT_LE(SelectedRows(Grid).size(), 1u);
        uint32_t State = 12345u + uint32_t(Policy);
        std::string Trail;
        for (int Index = 0; Index < 80; ++Index) {
            State = State * 1664525u + 1013904223u;
            const TStep &Step = Steps[(State >> 16) % Steps.size()];
            const int Row = int((State >> 8) % 8);
            Trail += std::string(Step.Name) + " " + std::to_string(Row) + "; ";
            Step.Run(Grid, Row);
            const int Focused = Grid.View().GetFocusedRowIndex();
            const int FocusedColumn = Grid.View().GetFocusedColumnIndex();
            const std::vector<int> Rows = SelectedRows(Grid);
            const auto Cells = SelectedCells(Grid);
            if (Policy == IgnoreSelection) {
                EXPECT_TRUE(Rows.empty()) << Trail;
            } else if (Policy == RowSelection) {
                EXPECT_TRUE(Rows.empty() || Rows == std::vector<int>{Focused}) << Trail;
            } else if (Policy == CellSelection) {
                EXPECT_TRUE(Cells.empty() || Cells == (std::vector<std::pair<int, int>>{{Focused, FocusedColumn}}))
                    << Trail;
            }
        }
    }
}

// Ctrl+A selects every row where several may be selected; in single selection it leaves
// the focused row (cell) the only one selected, whatever a box selected before.
TEST_F(SelectionPolicy, CtrlAFollowsThePolicy)
{
    const TShiftState CtrlKey{TShiftStateItem::ssCtrl};
    for (const TKestGridSelectionPolicy Policy : {RowSelection, CellSelection, MultiRowSelection, MultiCellSelection}) {
        SCOPED_TRACE(int(Policy));
        TTableTestGrid Grid(3, 10, 600, 400);
        Grid.Options().SetSelectionPolicy(Policy);
        Grid.Options().SetRowsQuickSelection(true);
        Grid.Render();
        ClickCell(Grid, 2, 1, {});
        Grid.View().SelectRow(6, {sopSelect}); // a selection left by a program
        Key(Grid, 'A', CtrlKey, u'a');
        const bool Multi = Policy == MultiRowSelection || Policy == MultiCellSelection;
        const std::vector<int> Want = Multi ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} : std::vector<int>{2};
        EXPECT_EQ(SelectedRows(Grid), Want);
        if (Policy == CellSelection) {
            EXPECT_EQ(SelectedCells(Grid), (std::vector<std::pair<int, int>>{{2, 1}}));
        }
    }
}

// Switching to a policy of one selection at most leaves the focused row (cell) the only one
// selected, and IgnoreSelection none.
TEST_F(SelectionPolicy, ANarrowerPolicyKeepsOnlyTheFocusedSelection)
{
    const TShiftState CtrlKey{TShiftStateItem::ssCtrl};
    for (const TKestGridSelectionPolicy Policy : {IgnoreSelection, RowSelection, CellSelection}) {
        SCOPED_TRACE(int(Policy));
        TTableTestGrid Grid(3, 10, 600, 400);
        Grid.Options().SetSelectionPolicy(MultiCellSelection);
        Grid.Render();
        ClickCell(Grid, 3, 2, {});
        Key(Grid, 'A', CtrlKey, u'a');
        ASSERT_EQ(SelectedRows(Grid).size(), 10u);
        Grid.Options().SetSelectionPolicy(Policy);
        Grid.Layout();
        const std::vector<int> Want = Policy == IgnoreSelection ? std::vector<int>{} : std::vector<int>{3};
        EXPECT_EQ(SelectedRows(Grid), Want);
        if (Policy == CellSelection) {
            EXPECT_EQ(SelectedCells(Grid), (std::vector<std::pair<int, int>>{{3, 2}}));
        }
    }
}

// In single-row selection a box click makes its row the focused and selected one; the
// Remove action (Delete) then removes that row's record, and no other.
TEST_F(SelectionPolicy, DeleteRemovesTheRowWhoseBoxWasClicked)
{
    for (const TKestGridSelectionPolicy Policy : {RowSelection, CellSelection}) {
        SCOPED_TRACE(int(Policy));
        TTableTestGrid Grid(3, 10, 600, 400);
        Grid.Options().SetSelectionPolicy(Policy);
        Grid.Options().SetRowsQuickSelection(true);
        Grid.Render();
        ClickCell(Grid, 2, 1, {});
        ClickBox(Grid, 6);
        EXPECT_EQ(Grid.View().GetFocusedRowIndex(), 6);
        EXPECT_EQ(SelectedRows(Grid), std::vector<int>{6});
        const Variant Removed = Grid.Model().RowValues(6)[0];
        const Variant Kept = Grid.Model().RowValues(2)[0];
        TKestAction *Remove = TKestGridViewBase::FindActionByID(Grid.View().GetActionList(), DeleteRowAction);
        ASSERT_NE(Remove, nullptr);
        Remove->trigger();
        ASSERT_EQ(Grid.Model().GetRowCount(TModelIndex::Null()), 9);
        for (int Row = 0; Row < 9; ++Row)
            EXPECT_NE(Grid.Model().RowValues(Row)[0], Removed) << Row;
        EXPECT_EQ(Grid.Model().RowValues(2)[0], Kept);
    }
}

// One row (cell) at most selected: every key, with Ctrl and Shift, leaves the focused one
// selected, pinned rows and fixed columns too.
TEST_F(SelectionPolicy, EveryKeyLeavesTheFocusedRowSelected)
{
    TTableTestGrid Grid(4, 30, 600, 200);
    Grid.Column(0).SetFixedKind(FixedLeft);
    Grid.View().GetRow(0)->SetFrozen(true);
    Grid.Layout();
    ExpectKeysKeepTheFocusSelected(Grid);
}

// A second click on the box of the selected row leaves it selected where one row at most
// may be; Delete removes only a row the user sees selected: after a focus moved with Ctrl,
// or a box unticked, where several may be, it removes nothing.
TEST_F(SelectionPolicy, DeleteRemovesOnlyARowShownSelected)
{
    const TShiftState CtrlKey{TShiftStateItem::ssCtrl};
    struct TCase
    {
        TKestGridSelectionPolicy Policy;
        const char *Name;
        std::function<void(TTableTestGrid &)> Run;
        int Removed; // the row whose record goes, -1 for none
    };
    const std::vector<TCase> Cases = {
        {RowSelection, "box twice", [](TTableTestGrid &G) { ClickBox(G, 6); ClickBox(G, 6); }, 6},
        {CellSelection, "box twice", [](TTableTestGrid &G) { ClickBox(G, 6); ClickBox(G, 6); }, 6},
        {RowSelection, "ctrl down", [&](TTableTestGrid &G) { Key(G, vkDown, CtrlKey); }, 3},
        {MultiRowSelection, "ctrl down", [&](TTableTestGrid &G) { Key(G, vkDown, CtrlKey); }, -1},
        {MultiCellSelection, "ctrl end", [&](TTableTestGrid &G) { Key(G, vkEnd, CtrlKey); }, -1},
        {MultiRowSelection, "box unticked", [](TTableTestGrid &G) { ClickBox(G, 2); }, -1},
        {IgnoreSelection, "down", [](TTableTestGrid &G) { Key(G, vkDown); }, 3},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << "policy " << int(Case.Policy) << ", " << Case.Name);
        TTableTestGrid Grid(3, 10, 600, 400);
        Grid.Options().SetSelectionPolicy(Case.Policy);
        Grid.Options().SetRowsQuickSelection(true);
        Grid.Render();
        ClickCell(Grid, 2, 1, {});
        Case.Run(Grid);
        std::vector<Variant> Before;
        for (int Row = 0; Row < 10; ++Row)
            Before.push_back(Grid.Model().RowValues(Row)[0]);
        TKestAction *Remove = TKestGridViewBase::FindActionByID(Grid.View().GetActionList(), DeleteRowAction);
        ASSERT_NE(Remove, nullptr);
        Remove->trigger();
        std::vector<Variant> After;
        for (int Row = 0; Row < Grid.Model().GetRowCount(TModelIndex::Null()); ++Row)
            After.push_back(Grid.Model().RowValues(Row)[0]);
        if (Case.Removed >= 0)
            Before.erase(Before.begin() + Case.Removed);
        EXPECT_EQ(After, Before);
    }
}

// Ctrl+Space and a Ctrl+click on the focused cell toggle it (its row under a row policy)
// where several may be selected, and later Ctrl+Shift ranges follow the toggle; where one
// at most may be, the focused one stays selected.
TEST_F(SelectionPolicy, CtrlSpaceAndCtrlClickToggleTheFocusedCell)
{
    const TShiftState CtrlKey{TShiftStateItem::ssCtrl};
    const TShiftState CtrlShiftKeys{TShiftStateItem::ssCtrl, TShiftStateItem::ssShift};
    using TCells = std::vector<std::pair<int, int>>;
    const std::vector<std::function<void(TTableTestGrid &)>> Toggles = {
        [&](TTableTestGrid &G) { Key(G, vkSpace, CtrlKey, u' '); },
        [&](TTableTestGrid &G) { ClickCell(G, G.View().GetFocusedRowIndex(), G.View().GetFocusedColumnIndex(), CtrlKey); },
    };
    for (const TKestGridSelectionPolicy Policy : {RowSelection, CellSelection, MultiRowSelection, MultiCellSelection})
        for (size_t Toggle = 0; Toggle < Toggles.size(); ++Toggle) {
            SCOPED_TRACE(testing::Message() << "policy " << int(Policy) << (Toggle ? ", ctrl click" : ", ctrl space"));
            const bool Rows = Policy == RowSelection || Policy == MultiRowSelection;
            const bool Multi = Policy == MultiRowSelection || Policy == MultiCellSelection;
            TTableTestGrid Grid(3, 10, 600, 400);
            Grid.Options().SetSelectionPolicy(Policy);
            Grid.Render();
            ClickCell(Grid, 2, 1, {});
            Toggles[Toggle](Grid);
            EXPECT_EQ(SelectedRows(Grid), Multi ? std::vector<int>{} : std::vector<int>{2});
            Toggles[Toggle](Grid);
            EXPECT_EQ(SelectedRows(Grid), std::vector<int>{2});
            if (!Rows) {
                EXPECT_EQ(SelectedCells(Grid), (TCells{{2, 1}}));
            }
            if (!Multi)
                continue;
            // Moved with Ctrl, the selection stays; toggled there, both are selected.
            Key(Grid, vkDown, CtrlKey);
            Key(Grid, vkDown, CtrlKey);
            Toggles[Toggle](Grid);
            EXPECT_EQ(SelectedRows(Grid), (std::vector<int>{2, 4}));
            Toggles[Toggle](Grid); // row 4 unselected: a Ctrl+Shift range now unselects
            Key(Grid, vkUp, CtrlShiftKeys);
            Key(Grid, vkUp, CtrlShiftKeys);
            EXPECT_EQ(SelectedRows(Grid), std::vector<int>{});
        }
}

} // namespace SelectionPolicyTests
