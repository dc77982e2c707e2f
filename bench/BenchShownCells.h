#pragma once

// What a table view and a QTableView show on screen: the rows (the last one may be cut
// at the bottom) and the columns, so that a comparison can check that both sides paint
// the cells it claims.

#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"

#include <QAbstractItemModel>
#include <QTableView>

inline int ShownRows(const TKestGridTableView &View)
{
    const TKestGridVirtualRowsLayout *Layout = View.GetRowsLayout();
    const PKestGridRow Top = Layout ? Layout->GetTopRow() : nullptr;
    const PKestGridRow Bottom = Layout ? Layout->GetBottomRow() : nullptr;
    return Top && Bottom ? Bottom->GetRowIndex() - Top->GetRowIndex() + 1 : 0;
}

inline int LastShownRow(const TKestGridTableView &View)
{
    const TKestGridVirtualRowsLayout *Layout = View.GetRowsLayout();
    const PKestGridRow Bottom = Layout ? Layout->GetBottomRow() : nullptr;
    return Bottom ? Bottom->GetRowIndex() : -1;
}

inline int ShownColumns(const TKestGridTableView &View)
{
    return int(View.ShownColumns().size());
}

inline int LastShownRow(const QTableView &Table)
{
    const int Bottom = Table.rowAt(Table.viewport()->height() - 1);
    return Bottom >= 0 ? Bottom : Table.model()->rowCount() - 1;
}

inline int ShownRows(const QTableView &Table)
{
    const int Top = Table.rowAt(0);
    return Top >= 0 ? LastShownRow(Table) - Top + 1 : 0;
}

inline int ShownColumns(const QTableView &Table)
{
    const int Left = Table.columnAt(0);
    if (Left < 0)
        return 0;
    const int Right = Table.columnAt(Table.viewport()->width() - 1);
    return (Right >= 0 ? Right : Table.model()->columnCount() - 1) - Left + 1;
}
