#pragma once

// The grid the banded view tests share: a grid of 600 x 300 logical pixels showing a
// banded view over an in-memory model whose columns are captioned "C0", "C1", ... (column
// c of row r holds r * 10 + c). Opening the model put every column into "Band 1".
//
//   TBandedTestGrid Grid(4);                  // four columns in "Band 1"
//   TKestGridTableBand *B = Grid.View().AddBand("B");
//   Grid.Column(2).SetBandIndex(1);
//   Grid.Layout();                            // lays the primitive tree out now
//   Grid.Tree()                               // "Band 1(C0 C1) B(C2 C3)"

#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableHeader.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableBand.h"

#include <QString>

#include <memory>
#include <vector>

class TBandedTestGrid
{
public:
    explicit TBandedTestGrid(int Columns = 4, int Rows = 10, int Width = 600, int Height = 300);
    TBandedTestGrid(int Columns, std::vector<TMemoryTestModel::TRow> Rows, int Width = 600, int Height = 300);
    ~TBandedTestGrid();
    TBandedTestGrid(const TBandedTestGrid &) = delete;
    TBandedTestGrid &operator=(const TBandedTestGrid &) = delete;

    TKestCustomDataGrid &Grid() const { return *FGrid; }
    TKestGridBandedTableView &View() const;
    TKestGridBandedTableViewOptions &Options() const { return *View().BandedOptions(); }
    TKestGridBandedTableHeaderGraphic &Header() const { return *View().BandedHeader(); }
    TKestGridBandedTableColumn &Column(int Index) const;
    TKestGridTableBand &Band(int Index) const { return *View().GetBand(Index); }
    TKestGridTableColumnGraphic &Cell(const TKestGridTableColumnBase &Item) const { return *Item.HeaderCell(); }
    TMemoryTestModel &Model() const { return *FModel; }

    // Lays the tree out at once (the grid would on its next paint).
    void Layout() const;
    QImage Render() const;
    // The tree as text: root bands in order, each "Caption(nested bands or columns)", a
    // column as its caption with "/row" when it is not in row 0; hidden items in [].
    QString Tree() const;
    // The invariants of the band tree; empty when they hold, else what is broken.
    QString TreeFault() const;
    // A point of Item's header cell in primitive space of the host.
    TPoint CellPoint(const TKestGridTableColumnBase &Item, int X, int Y) const;

private:
    std::unique_ptr<TMemoryTestModel> FModel;
    std::unique_ptr<TKestCustomDataGrid> FGrid;
};

// The captions of the items, in order.
QStringList Captions(const std::vector<TKestGridColumnBase *> &Items);
