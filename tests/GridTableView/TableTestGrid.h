#pragma once

// The grid the table view tests share: a grid of 600 x 300 logical pixels showing a
// table view over an in-memory model whose columns are captioned "C0", "C1", ...
// (column c of row r holds r * 10 + c, or the text given by the rows).
//
//   TTableTestGrid Grid(4);               // four columns, ten rows
//   Grid.View().GetTableColumn(0) ...
//   Grid.Layout();                        // lays the primitive tree out now

#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"

#include <QByteArray>

#include <memory>

class TKestGridFieldChooserPrimitive;
#include <vector>

class TTableTestGrid
{
public:
    explicit TTableTestGrid(int Columns = 4, int Rows = 10, int Width = 600, int Height = 300,
                            TKestCustomDataGrid::TKestGridViewType Type = TKestCustomDataGrid::TableView);
    TTableTestGrid(int Columns, std::vector<TMemoryTestModel::TRow> Rows, int Width = 600, int Height = 300,
                   TKestCustomDataGrid::TKestGridViewType Type = TKestCustomDataGrid::TableView);
    ~TTableTestGrid();
    TTableTestGrid(const TTableTestGrid &) = delete;
    TTableTestGrid &operator=(const TTableTestGrid &) = delete;

    TKestCustomDataGrid &Grid() const { return *FGrid; }
    TKestGridTableView &View() const;
    TKestGridTableViewOptions &Options() const { return *View().TableOptions(); }
    TKestGridTableHeaderGraphic &Header() const { return *View().TableHeader(); }
    TKestGridTableColumn &Column(int Index) const { return *View().GetTableColumn(Index); }
    TKestGridTableColumnGraphic &Cell(int Index) const { return *Column(Index).HeaderCell(); }
    TMemoryTestModel &Model() const { return *FModel; }

    // Lays the tree out at once (the grid would on its next paint).
    void Layout() const;
    // The columns' model columns in visual order, hidden ones included.
    std::vector<int> VisualOrder() const;
    // The model columns of the shown columns in visual order.
    std::vector<int> ShownOrder() const;
    // The model columns of the grouped columns in group order.
    std::vector<int> GroupOrder() const;
    // Renders the whole control.
    QImage Render() const;
    // A point of the cell of column Index in primitive space of the host.
    TPoint CellPoint(int Index, int X, int Y) const;
    // Opens the field chooser listing every column (shown ones too), laid out.
    TKestGridFieldChooserPrimitive &OpenFieldChooser() const;
    // A point X from the left of the group panel, halfway down.
    TPoint GroupPanelPoint(int X) const;
    // A point X from the left of the tab of group GroupIndex, halfway down.
    TPoint TabPoint(int GroupIndex, int X) const;

private:
    std::unique_ptr<TMemoryTestModel> FModel;
    std::unique_ptr<TKestCustomDataGrid> FGrid;
};

// Rows of Columns texts: row r, column c holds "r<r>c<c>".
std::vector<TMemoryTestModel::TRow> TextRows(int Rows, int Columns);

// The layout file Grid saves (a failed save fails the test), and whether Grid loads Bytes.
QByteArray SaveLayoutBytes(TKestCustomDataGrid &Grid);
bool LoadLayoutBytes(TKestCustomDataGrid &Grid, const QByteArray &Bytes);

// A press, a move of more than the drag threshold and a release, through the control.
void DragAndDrop(TKestCustomDataGrid &Control, TPoint From, TPoint To);
// A press and a release at At.
void Click(TKestCustomDataGrid &Control, TPoint At);
