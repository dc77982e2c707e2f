#pragma once

// The places of the data rows' cells of a laid-out table or banded view: row by row in
// the rows' pool order, column by column, for comparing one layout with another.

#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"

#include <vector>

inline void AppendDataRowCellPlaces(const TKestGridTableView &View, std::vector<TRect> &Places)
{
    TKestGridVirtualRowsLayout &Rows = *View.GetRowsLayout();
    for (int Pool = 0; Pool < Rows.PoolSize(); ++Pool) {
        const TKestGridTableVirtualRow &Row = *Rows.PoolRow(Pool);
        if (Row.GetType() != Data)
            continue;
        for (int Index = 0; Index < View.GetColumnCount(); ++Index)
            if (const TKestGridTableCellGraphic *Cell = Row.GetCellGraphic(Index))
                Places.push_back(Cell->GetRect());
    }
}
