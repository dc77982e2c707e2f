// A column of a band that takes a new width, is shown or hidden, or moves within its band on
// its own is laid out by a pass that lays out its root band only and moves the root bands
// after it: after every such step, and after the full passes between them, the view stands
// as a full layout pass leaves it, with one band, bands side by side, nested bands and rows
// of columns.

#include "BandedTestGrid.h"
#include "GridTableView/RowCellPlaces.h"

#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestScrollable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What a layout pass decides: every band's and column's width, header cell place, edges
// and parts' places and data lines, the header's size and the scroll range, each data
// row's cells.
struct TLaidOut
{
    std::vector<TRect> Places;
    std::vector<float> Widths;
    std::vector<int> Flags; // each shown cell's edges, each column's data lines
    std::vector<int> Walk;  // the view's walk of shown columns, by column index
    int ColumnsWidth = 0;
    int HeaderHeight = 0;
    int ScrollMax = 0;

    bool operator==(const TLaidOut &) const = default;
};

void AddCell(TLaidOut &Result, const TKestGridTableColumnBase &Item)
{
    Result.Widths.push_back(Item.GetWidth());
    const TKestGridTableColumnGraphic *Cell = Item.HeaderCell();
    Result.Places.push_back(Cell->GetVisibility() ? Cell->GetRect() : TRect());
    if (!Cell->GetVisibility())
        return;
    Result.Flags.push_back(Cell->FFirst | Cell->FLast << 1 | Cell->FTop << 2 | Cell->FBottom << 3);
    for (int Part = 0; Part < Cell->ChildrenCount(); ++Part)
        Result.Places.push_back(Cell->ChildGP(Part)->GetRect());
}

TLaidOut LaidOut(const TBandedTestGrid &Grid)
{
    TLaidOut Result;
    TKestGridBandedTableView &View = Grid.View();
    for (int Index = 0; Index < View.GetBandCount(); ++Index)
        AddCell(Result, Grid.Band(Index));
    for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
        const TKestGridBandedTableColumn &Column = Grid.Column(Index);
        AddCell(Result, Column);
        Result.Flags.push_back(Column.GetLayouterRow());
        Result.Flags.push_back(Column.GetLayouterFillRows());
    }
    for (const TKestGridColumnBase *Column : View.ShownColumns())
        Result.Walk.push_back(Column->GetIndex());
    Result.ColumnsWidth = Grid.Header().GetColumnsWidth();
    Result.HeaderHeight = Grid.Header().GetHeight();
    Result.ScrollMax = View.GetLayout()->ScrollHor() ? View.GetLayout()->ScrollHor()->Max() : -1;
    AppendDataRowCellPlaces(View, Result.Places);
    return Result;
}

// The cached walk with each column's slot in it against the walk the bands give column by
// column, and a cell in every data row for each shown column whose header cell the rows
// panel shows.
void CheckWalkAndCells(const TKestGridBandedTableView &View, const std::string &Where)
{
    const std::vector<TKestGridColumnBase *> &Shown = View.ShownColumns();
    std::vector<const TKestGridColumnBase *> Walked;
    for (const TKestGridColumnBase *Column = View.GetNextColumn(nullptr); Column; Column = View.GetNextColumn(Column))
        Walked.push_back(Column);
    ASSERT_EQ(std::vector<const TKestGridColumnBase *>(Shown.begin(), Shown.end()), Walked) << Where;
    for (size_t Slot = 0; Slot < Shown.size(); ++Slot)
        ASSERT_EQ(Shown[Slot]->ViewSlots().Shown, int(Slot)) << Where;
    // The left half of what the view shows.
    const int Left = View.GetLayout()->RowsPanel()->ScrollX();
    const int Right = Left + View.GetLayout()->GetWidth() / 2;
    TKestGridVirtualRowsLayout &Rows = *View.GetRowsLayout();
    for (const TKestGridColumnBase *Column : Shown) {
        const TKestGraphicPrimitive *Cell = Column->GetGPrimitive();
        if (!Cell->GetVisibility() || Cell->GetRect().Right <= Left || Cell->GetRect().Left >= Right)
            continue;
        for (int Pool = 0; Pool < Rows.PoolSize(); ++Pool)
            if (Rows.PoolRow(Pool)->GetType() == Data)
                ASSERT_NE(Rows.PoolRow(Pool)->GetCellGraphic(Column->GetIndex()), nullptr)
                    << Where << ", column " << Column->GetIndex();
    }
}

// How the columns stand in bands: all in the first, in bands of four side by side, in
// bands of four nested two to a root band, or in bands of four with two header rows each.
enum TShape { OneBand, BandsOfFour, Nested, Rows };

const char *ShapeName(TShape Shape)
{
    static const char *const Names[] = {"one band", "bands of four", "nested bands", "rows"};
    return Names[Shape];
}

void Arrange(TBandedTestGrid &Grid, TShape Shape)
{
    TKestGridBandedTableView &View = Grid.View();
    const int Columns = View.GetColumnCount();
    if (Shape == OneBand)
        return;
    std::vector<TKestGridTableBand *> Bands{&Grid.Band(0)};
    while (int(Bands.size()) * 4 < Columns)
        Bands.push_back(View.AddBand(QStringLiteral("B%1").arg(Bands.size())));
    for (int Index = 0; Index < Columns; ++Index) {
        Grid.Column(Index).SetBandIndex(View.IndexOfBand(Bands[size_t(Index / 4)]));
        if (Shape == Rows)
            Grid.Column(Index).SetRowIndex(Index % 2);
    }
    if (Shape == Nested)
        for (size_t Index = 0; Index < Bands.size(); Index += 2) {
            TKestGridTableBand *Root = View.AddBand(QStringLiteral("R%1").arg(Index));
            for (size_t Nested = Index; Nested < std::min(Index + 2, Bands.size()); ++Nested)
                Bands[Nested]->SetBandIndex(View.IndexOfBand(Root));
        }
}

// Steps of one to three changes, each laid out on its own, then checked against a full
// layout pass: mostly widths set (now and then below the minimum, which is ignored),
// columns shown or hidden and moved within their bands; now and then a change that the
// full pass lays out (a column put into another row, a band's width, the bands header
// switched). Scrolled: many more columns than the grid shows, scrolled to the middle, so
// that the rows hold cells of some columns only.
void CheckStepsAgainstFullPasses(TShape Shape, unsigned Seed, bool Scrolled = false)
{
    const int Columns = Scrolled ? 90 : 14 + int(Seed) * 2;
    TBandedTestGrid Grid(Columns, 12, Scrolled ? 360 : 500 + int(Seed) * 60, 300);
    TKestGridBandedTableView &View = Grid.View();
    std::mt19937 Random(Seed);
    View.BeginUpdate();
    Grid.Options().SetFastScrollEffect(false);
    Arrange(Grid, Shape);
    for (int Index = 0; Index < Columns; ++Index)
        Grid.Column(Index).SetWidth(float(40 + Random() % 90));
    Grid.Options().SetFilterEnabled(Seed % 2 == 0);
    View.EndUpdate();
    Grid.Layout();
    if (Scrolled) {
        View.GetLayout()->ScrollHor()->SetValue(View.GetLayout()->ScrollHor()->Max() / 2);
        Grid.Layout();
    }
    const auto Change = [&] {
        TKestGridBandedTableColumn &Column = Grid.Column(int(Random() % unsigned(Columns)));
        switch (Random() % 14) {
        case 0:
        case 13: Column.SetVisualIndex(int(Random() % 3)); break;
        case 1:
            if (Shape != OneBand)
                Column.SetRowIndex(int(Random() % 2));
            break;
        case 2: Grid.Band(int(Random() % unsigned(View.GetBandCount()))).SetWidth(float(150 + Random() % 200)); break;
        case 3: Grid.Options().SetBandsHeader(!Grid.Options().GetBandsHeader()); break;
        case 4:
        case 5:
        case 6:
        case 7: Column.SetVisible(!Column.IsVisible()); break;
        default: Column.SetWidth(float(Random() % 9 == 0 ? 5 : 30 + Random() % 120)); break;
        }
    };
    for (int Step = 0; Step < 30; ++Step) {
        for (int Changes = 1 + int(Random() % 3); Changes > 0; --Changes)
            Change();
        const TLaidOut Placed = LaidOut(Grid);
        // Every few steps the pixels too.
        const bool Render = Step % 5 == 4;
        const QImage Shown = Render ? Grid.Render() : QImage();
        const QByteArray Saved = SaveLayoutBytes(Grid.Grid());
        const std::string Where = std::string(ShapeName(Shape)) + ", seed " + std::to_string(Seed) + ", step " +
                                  std::to_string(Step) + (Scrolled ? ", scrolled" : "");
        CheckWalkAndCells(View, Where);
        View.RequestUpdateLayout(0);
        ASSERT_TRUE(Placed == LaidOut(Grid)) << Where;
        if (Render)
            ASSERT_EQ(Shown, Grid.Render()) << Where;
        ASSERT_EQ(Saved, SaveLayoutBytes(Grid.Grid())) << Where;
        ASSERT_EQ(Grid.FillFault(), QString()) << Where;
    }
}

} // namespace

TEST(BandedPlacementPass, ResizedShownHiddenAndMovedColumnsStandAsAFullLayoutPassLeavesThem)
{
    for (const TShape Shape : {OneBand, BandsOfFour, Nested, Rows})
        for (const unsigned Seed : {1u, 2u})
            CheckStepsAgainstFullPasses(Shape, Seed);
}

TEST(BandedPlacementPass, ScrolledFarFromTheStartTheRowsHoldTheCellsAFullLayoutPassGivesThem)
{
    for (const TShape Shape : {OneBand, BandsOfFour, Nested, Rows})
        CheckStepsAgainstFullPasses(Shape, 3, true);
}
