#pragma once

// The summary menu of a footer or group summary cell: Sum, Min, Max, Count, Average, a
// separator and None. The cell's current type is checked, types the column's binding does
// not support are disabled (None never). The shortcuts are shown in the menu and work
// only while it is open: they never compete with the grid's select-all and clipboard keys.

#include <QAction>
#include <QMenu>

#include <map>
#include <memory>

class QWidget;
class TKestGridTableSummaryCellGraphic;
class TKestGridTableView;

using TKestGridSummaryActions = std::map<int, std::unique_ptr<QAction>>;

// Fills Actions (summary type -> action setting that type on Cell) and answers the menu
// in its order; the menu does not own the actions.
std::unique_ptr<QMenu> BuildSummaryMenu(TKestGridTableView &View, TKestGridTableSummaryCellGraphic &Cell,
                                        TKestGridSummaryActions &Actions, QWidget *Parent);
