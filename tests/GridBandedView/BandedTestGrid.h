#pragma once

// The grid the banded view tests share: the table view tests' grid (600 x 300 logical
// pixels over an in-memory model whose columns are captioned "C0", "C1", ...; column c of
// row r holds r * 10 + c) showing a banded view. Opening the model put every column into
// "Band 1".
//
//   TBandedTestGrid Grid(4);                  // four columns in "Band 1"
//   TKestGridTableBand *B = Grid.View().AddBand("B");
//   Grid.Column(2).SetBandIndex(1);
//   Grid.Layout();                            // lays the primitive tree out now
//   Grid.Tree()                               // "Band 1(C0 C1 C3) B(C2)"

#include "GridTableView/TableTestGrid.h"
#include "KestGraphicPrimitive.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableHeader.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableBand.h"
#include "KestGridToolForms.h"
#include "KestTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class TBandedTestGrid : public TTableTestGrid
{
public:
    explicit TBandedTestGrid(int Columns = 4, int Rows = 10, int Width = 600, int Height = 300)
        : TTableTestGrid(Columns, Rows, Width, Height, TKestCustomDataGrid::BandedTableView)
    {
    }
    TBandedTestGrid(int Columns, std::vector<TMemoryTestModel::TRow> Rows, int Width = 600, int Height = 300)
        : TTableTestGrid(Columns, std::move(Rows), Width, Height, TKestCustomDataGrid::BandedTableView)
    {
    }

    TKestGridBandedTableView &View() const { return static_cast<TKestGridBandedTableView &>(TTableTestGrid::View()); }
    TKestGridBandedTableViewOptions &Options() const { return *View().BandedOptions(); }
    TKestGridBandedTableHeaderGraphic &Header() const { return *View().BandedHeader(); }
    TKestGridBandedTableColumn &Column(int Index) const
    {
        return static_cast<TKestGridBandedTableColumn &>(TTableTestGrid::Column(Index));
    }
    TKestGridTableBand &Band(int Index) const { return *View().GetBand(Index); }
    TKestGridTableColumnGraphic &Cell(const TKestGridTableColumnBase &Item) const { return *Item.HeaderCell(); }
    // A point of Item's header cell in primitive space of the host.
    TPoint CellPoint(const TKestGridTableColumnBase &Item, int X, int Y) const { return Item.HeaderCell()->MapToSite(TPoint(X, Y)); }

    // The tree as text: root bands in order, each "Caption(nested bands or columns)", a
    // column as its caption with "/row" when it is not in row 0; hidden items in [].
    QString Tree() const;
    // The invariants of the band tree; empty when they hold, else what is broken.
    QString TreeFault() const;
    // The header rows of every band run from 0 without gaps (hidden columns count); empty
    // when they do, else the first band with a gap.
    QString RowGap() const;
    // Every shown band's shown nested bands, and each header row of its shown columns, fill
    // the band's header cell; empty when they do, else the first that does not.
    QString FillFault() const;
};

// The captions of the items, in order.
QStringList Captions(const std::vector<TKestGridColumnBase *> &Items);

// The band or column of the grid with this caption, or none.
TKestGridTableColumnBase *Item(TBandedTestGrid &Grid, const QString &Caption);

// A point of Cell, in its own coordinates, in the given drop zone.
TPoint ZonePoint(const TKestGraphicPrimitive &Cell, TKestGridLayoutZone Zone);
