/*
 * Runs one grid through both selection policies, three start rows, four modifier sets and ten
 * keys, 240 presses in all, and compares the focus the view reports with the selection the
 * controller reports. The grid is not rebuilt between presses, so a selection left behind by one
 * press shows up in the checks of a later one. The caller's grid needs a column 1 and a row 5,
 * since presses start there. A failed ASSERT leaves this function but not the test that called it,
 * and a full run leaves the grid in CellSelection.
 */
#pragma once

// Every navigation key, with and without Ctrl and Shift, in a grid where one row (cell) at
// most may be selected: after each press the focused row (cell) is the only one selected.
// The table view tests and the banded view tests run it.
//
//   TTableTestGrid Grid(3, 30, 600, 200);
//   ExpectKeysKeepTheFocusSelected(Grid);

#include "TableTestGrid.h"

#include "KestGridModelController.h"
#include "KestTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

inline void ExpectKeysKeepTheFocusSelected(TTableTestGrid &Grid)
{
    using namespace KestKeys;
    const std::vector<std::pair<uint16_t, const char *>> Keys = {
        {vkHome, "Home"}, {vkEnd, "End"},     {vkPrior, "PageUp"}, {vkNext, "PageDown"}, {vkUp, "Up"},
        {vkDown, "Down"}, {vkLeft, "Left"},   {vkRight, "Right"},  {vkTab, "Tab"},       {vkSpace, "Space"},
    };
    const std::vector<std::pair<TShiftState, const char *>> Modifiers = {
        {{}, ""},
        {TShiftState{TShiftStateItem::ssCtrl}, "Ctrl+"},
        {TShiftState{TShiftStateItem::ssShift}, "Shift+"},
        {TShiftState{TShiftStateItem::ssCtrl, TShiftStateItem::ssShift}, "Ctrl+Shift+"},
    };
    TKestGridTableView &View = Grid.View();
    const TKestGridModelController &Controller = *View.GetModelController();
    for (const TKestGridSelectionPolicy Policy : {RowSelection, CellSelection}) {
        View.GetOptions()->SetSelectionPolicy(Policy);
        // With the 30 rows of the example above, the starts are 0, 5 and 29: both ends, where a
        // key may have nowhere to go, and a row between.
        for (const int Start : {0, 5, View.GetRowCount() - 1})
            for (const auto &[Modifier, ModifierName] : Modifiers)
                for (const auto &[Key, KeyName] : Keys) {
                    SCOPED_TRACE(testing::Message() << "policy " << int(Policy) << ", from row " << Start << ", "
                                                    << ModifierName << KeyName);
                    ASSERT_TRUE(View.SetCellFocus(Start, 1, {}, {}));
                    Grid.Layout();
                    // ViewKeyDown takes the key and character by reference and may zero them, so
                    // it gets copies.
                    uint16_t Code = Key;
                    char16_t Char = Key == vkSpace ? u' ' : 0;
                    View.ViewKeyDown(Code, Char, Modifier);
                    Grid.Layout();
                    const int Row = View.GetFocusedRowIndex();
                    const int Column = View.GetFocusedColumnIndex();
                    // With a focused row of -1, a grid with nothing selected would pass the loop
                    // below.
                    ASSERT_GE(Row, 0);
                    for (int Other = 0; Other < View.GetRowCount(); ++Other)
                        ASSERT_EQ(Controller.IsRowSelected(Other), Other == Row) << "row " << Other;
                    if (Policy == CellSelection)
                        for (int Other = 0; Other < View.GetColumnCount(); ++Other)
                            ASSERT_EQ(Controller.IsCellSelected(Row, Other), Other == Column) << "column " << Other;
                }
    }
}
