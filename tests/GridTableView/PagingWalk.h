#pragma once

// Paging through every row of a grid, as Page Down and Page Up drive it, in the table view
// tests and the banded view tests.
//
//   std::vector<TMemoryTestModel::TRow> Rows = RowsOfManyHeights(45, Seed);
//   WalkPages(Grid, true);   // from the last row up to row 0 by Page Up
//   WalkPages(View, [&] { Form.grab(); }, false);   // a grid of a program's form

#include "TableTestGrid.h"

#include "KestGridModelController.h"
#include "KestGridTableRowsLayout.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

// Rows of one text column of 1 line each (Seed 0), 1 to 5 lines (Seeds 1 to 4) or 1 to 16
// lines (Seed 5 and above: some are taller than a small panel), by a small generator; the
// second column holds the row number.
inline std::vector<TMemoryTestModel::TRow> RowsOfManyHeights(int RowCount, int Seed)
{
    std::vector<TMemoryTestModel::TRow> Data;
    uint32_t State = 2654435761u * uint32_t(Seed + 1);
    const int MostLines = Seed == 0 ? 1 : Seed < 5 ? 5 : 16;
    for (int Row = 0; Row < RowCount; ++Row) {
        State = State * 1664525u + 1013904223u;
        const int Lines = 1 + int((State >> 24) % uint32_t(MostLines));
        Data.push_back({Variant(QString(Lines * 9 - 1, QChar('x'))), Variant(Row)});
    }
    return Data;
}

// From row 0 by Page Down (Up false) or from the last row by Page Up (Up true) until the key
// no longer moves the focus. Each press moves the focus on, to the farthest row shown whole in
// the walk's direction (the first row shown, its top in view, when only a row taller than the
// panel shows); when the page changes, the new one shows the row just beyond the old one. So
// every row is shown whole (or, taller than the panel, first) on some page, and the walk ends
// on the last row (row 0).
// Render lays the grid out (and may paint it) after each key.
inline void WalkPages(TKestGridTableView &View, const std::function<void()> &Render, bool Up)
{
    using namespace KestKeys;
    SCOPED_TRACE(Up ? "Page Up" : "Page Down");
    TKestGridVirtualRowsLayout &Layout = *View.GetRowsLayout();
    const int RowCount = View.GetRowCount();
    const int Step = Up ? -1 : 1;
    View.SetFocusedRowIndex(Up ? RowCount - 1 : 0, {}, {eaOtherMouseEvents});
    Render();
    std::vector<bool> Seen(size_t(RowCount), false);
    // The rows shown whole, in the walk's direction.
    const auto Note = [&] {
        std::vector<int> Rows;
        for (int Row = 0; Row < RowCount; ++Row)
            if (View.IsRowShowing(Row)) {
                Rows.push_back(Row);
                Seen[size_t(Row)] = true;
            }
        if (Rows.empty()) // a row taller than the panel: seen as the first row
            Seen[size_t(Layout.GetTopRow()->GetRowIndex())] = true;
        if (Up)
            std::reverse(Rows.begin(), Rows.end());
        return Rows;
    };
    std::vector<int> Before = Note();
    int Presses = 0;
    for (; Presses < 3 * RowCount; ++Presses) {
        const int Focused = View.GetFocusedRowIndex();
        uint16_t Key = Up ? vkPrior : vkNext;
        char16_t Char = 0;
        View.ViewKeyDown(Key, Char, {});
        Render();
        const std::vector<int> Now = Note();
        const int NowFocused = View.GetFocusedRowIndex();
        if (NowFocused == Focused)
            break;
        ASSERT_EQ(Up ? NowFocused < Focused : NowFocused > Focused, true) << Focused << " -> " << NowFocused;
        const int Beyond = (Before.empty() ? Focused : Before.back()) + Step;
        if (Now.empty()) {
            // Only a row taller than the panel shows: it is the first and focused, its top shown.
            const PKestGridRow Top = Layout.GetTopRow();
            ASSERT_NE(Top, nullptr);
            EXPECT_EQ(Top->GetRowIndex(), NowFocused);
            EXPECT_EQ(NowFocused, Beyond);
            const TKestGridTableVirtualRow *Shown = Layout.FindVirtualRow(Top, Data);
            ASSERT_NE(Shown, nullptr);
            EXPECT_EQ(Shown->GetRect().Top, 0) << "row " << NowFocused;
        } else {
            EXPECT_EQ(NowFocused, Now.back());
            if (Now != Before) {
                EXPECT_NE(std::find(Now.begin(), Now.end(), Beyond), Now.end())
                    << "row " << Beyond << " skipped: the page ends at " << Now.front() << ".." << Now.back();
            }
        }
        Before = Now;
    }
    EXPECT_LT(Presses, 3 * RowCount);
    EXPECT_EQ(View.GetFocusedRowIndex(), Up ? 0 : RowCount - 1);
    for (int Row = 0; Row < RowCount; ++Row)
        EXPECT_TRUE(Seen[size_t(Row)]) << "row " << Row << " never shown whole";
}

inline void WalkPages(TTableTestGrid &Grid, bool Up)
{
    WalkPages(Grid.View(), [&Grid] { Grid.Render(); }, Up);
}
