// The banded header: band rows and column rows as exact rectangles with their edge flags,
// row spans and the data row's cell lines, hidden bands, the header without band rows,
// the right-fixed block, and data cells that line up with their header cells.

#include "BandedTestGrid.h"
#include "Base/GeometryPrinters.h"
#include "TestSupport.h"

#include "KestGridModelController.h"
#include "KestGridTableCells.h"
#include "KestGridTableGroupRows.h"
#include "KestGridTableHeader.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableRowsLayout.h"
#include "KestStyledPrimitive.h"

#include <gtest/gtest.h>

namespace {

struct TFlags
{
    bool First, Last, Top, Bottom;
    bool operator==(const TFlags &) const = default;
};

void PrintTo(const TFlags &F, std::ostream *Os)
{
    *Os << "First=" << F.First << " Last=" << F.Last << " Top=" << F.Top << " Bottom=" << F.Bottom;
}

TFlags FlagsOf(const TKestGridTableColumnBase &Item)
{
    const TKestGridTableColumnGraphic *Cell = Item.HeaderCell();
    return {Cell->FFirst, Cell->FLast, Cell->FTop, Cell->FBottom};
}

// The cell of a shown row: a pooled row or the focused row's own.
const TKestGraphicPrimitive *ShownCell(const TKestGridBandedTableView &View, PKestGridRow GridRow, int ColumnIndex)
{
    TKestGridVirtualRowsLayout *Layout = View.GetRowsLayout();
    std::vector<const TKestGridTableVirtualRow *> Rows{Layout->GetFocusedRow()};
    for (int Index = 0; Index < Layout->PoolSize(); ++Index)
        Rows.push_back(Layout->PoolRow(Index));
    for (const TKestGridTableVirtualRow *Row : Rows)
        if (Row && Row->GetType() == Data && Row->GetGridRow() == GridRow)
            return Row->GetCellGraphic(ColumnIndex);
    return nullptr;
}

class BandedHeader : public ::testing::Test
{
protected:
    // The header's measures: the quick button indent Q, a band row H, a column row C.
    void Measure(const TBandedTestGrid &Grid)
    {
        Q = Grid.View().GetQuickButtonIndent();
        H = Grid.View().GetCellHeight(&Grid.Band(0));
        C = Grid.View().GetCellHeight(nullptr);
        ASSERT_GT(Q, 0);
        ASSERT_GT(H, C);
    }
    // Band rows in a larger font than column rows tell them apart.
    static TBandedTestGrid *Make(int Columns)
    {
        auto *Grid = new TBandedTestGrid(Columns);
        Grid->View().GetOptions()->SetGroupsHeader(false); // the header starts at 0
        QFont Font = Grid->Options().GetBandFont();
        Font.setPointSizeF(Font.pointSizeF() + 6);
        Grid->Options().SetBandFont(Font);
        Grid->Layout();
        return Grid;
    }
    int Q = 0;
    int H = 0;
    int C = 0;
};

} // namespace

TEST_F(BandedHeader, OneBandOfThreeColumns)
{
    std::unique_ptr<TBandedTestGrid> Grid(Make(3));
    Measure(*Grid);
    EXPECT_EQ(Grid->Cell(Grid->Band(0)).GetRect(), TRect(Q, 0, Q + 195, H));
    EXPECT_EQ(FlagsOf(Grid->Band(0)), (TFlags{true, true, true, false}));
    for (int Index = 0; Index < 3; ++Index) {
        EXPECT_EQ(Grid->Cell(Grid->Column(Index)).GetRect(), TRect(Q + 65 * Index, H, Q + 65 * (Index + 1), H + C));
        EXPECT_EQ(FlagsOf(Grid->Column(Index)), (TFlags{Index == 0, Index == 2, true, true})) << Index;
    }
    EXPECT_EQ(Grid->View().GetTopLayouterRowCount(), 1);
    EXPECT_EQ(Grid->Header().GetHeight(), H + C);
    // The quick buttons at the left of the band row and of the column row.
    EXPECT_EQ(Grid->Header().GetQuickBandButton()->GetRect(), TRect(0, 0, Q, H));
    EXPECT_EQ(Grid->Header().QuickColumnButton()->GetRect(), TRect(0, H, Q, H + C));
    EXPECT_EQ(Grid->View().GetFieldProviders()[1]->GetTitle(), QStringLiteral("Bands"));
}

TEST_F(BandedHeader, ANestedTreeTakesOneBandRowPerLevel)
{
    // A(B(C0 C1), C(D(C2))).
    std::unique_ptr<TBandedTestGrid> Grid(Make(3));
    TKestGridBandedTableView &View = Grid->View();
    TKestGridTableBand &A = Grid->Band(0);
    TKestGridTableBand *B = View.AddBand(QStringLiteral("B"));
    TKestGridTableBand *Cb = View.AddBand(QStringLiteral("C"));
    TKestGridTableBand *D = View.AddBand(QStringLiteral("D"));
    B->SetBandIndex(0);
    Cb->SetBandIndex(0);
    D->SetBandIndex(View.IndexOfBand(Cb));
    Grid->Column(2).SetBandIndex(View.IndexOfBand(D));
    Grid->Layout();
    Measure(*Grid);
    const TRect RA = Grid->Cell(A).GetRect();
    const TRect RB = Grid->Cell(*B).GetRect();
    const TRect RC = Grid->Cell(*Cb).GetRect();
    const TRect RD = Grid->Cell(*D).GetRect();
    EXPECT_EQ(RA, TRect(Q, 0, RA.Right, H));
    EXPECT_EQ(RB, TRect(Q, H, RB.Right, 3 * H)); // a bottom band reaches the last band row
    EXPECT_EQ(RC, TRect(RB.Right, H, RA.Right, 2 * H));
    EXPECT_EQ(RD, TRect(RC.Left, 2 * H, RC.Right, 3 * H));
    EXPECT_EQ(RB.Width() + RC.Width(), RA.Width());
    EXPECT_EQ(Grid->Cell(Grid->Column(0)).GetRect(), TRect(Q, 3 * H, Q + Grid->Cell(Grid->Column(0)).GetWidth(), 3 * H + C));
    EXPECT_EQ(Grid->Cell(Grid->Column(1)).GetRect().Right, RB.Right);
    EXPECT_EQ(Grid->Cell(Grid->Column(2)).GetRect(), TRect(RD.Left, 3 * H, RD.Right, 3 * H + C));
    EXPECT_EQ(FlagsOf(A), (TFlags{true, true, true, false}));
    EXPECT_EQ(FlagsOf(*B), (TFlags{true, false, false, false}));
    EXPECT_EQ(FlagsOf(*Cb), (TFlags{false, true, false, false}));
    EXPECT_EQ(FlagsOf(*D), (TFlags{false, true, false, false}));
    EXPECT_EQ(FlagsOf(Grid->Column(0)), (TFlags{true, false, true, true}));
    EXPECT_EQ(FlagsOf(Grid->Column(1)), (TFlags{false, false, true, true}));
    EXPECT_EQ(FlagsOf(Grid->Column(2)), (TFlags{false, true, true, true}));
    EXPECT_EQ(Grid->Header().GetHeight(), 3 * H + C);

    // A hidden nested band takes no room: its siblings share the parent's width.
    TKestGridTableBand *E = View.AddBand(QStringLiteral("E"));
    E->SetBandIndex(0);
    View.SetColumnVisualIndex(E, 1); // A(B E C)
    Grid->Layout();
    EXPECT_EQ(Grid->Cell(*E).GetLeft(), Grid->Cell(*B).GetRect().Right);
    E->SetVisible(false);
    Grid->Layout();
    EXPECT_FALSE(Grid->Cell(*E).GetVisibility());
    EXPECT_EQ(Grid->Cell(*Cb).GetLeft(), Grid->Cell(*B).GetRect().Right);
    EXPECT_EQ(Grid->Cell(*B).GetWidth() + Grid->Cell(*Cb).GetWidth(), Grid->Cell(A).GetWidth());
}

TEST_F(BandedHeader, RowSpansGiveTheDataRowItsCellLines)
{
    std::unique_ptr<TBandedTestGrid> Grid(Make(2));
    Grid->Column(1).SetRowIndex(1);
    Grid->Column(1).SetRowSpan(2);
    Grid->Layout();
    Measure(*Grid);
    EXPECT_EQ(Grid->Cell(Grid->Column(0)).GetRect(), TRect(Q, H, Q + Grid->Cell(Grid->Band(0)).GetWidth(), H + C));
    EXPECT_EQ(Grid->Cell(Grid->Column(1)).GetRect().Top, H + C);
    EXPECT_EQ(Grid->Cell(Grid->Column(1)).GetHeight(), 2 * C);
    EXPECT_EQ(FlagsOf(Grid->Column(0)), (TFlags{true, true, true, false}));
    EXPECT_EQ(FlagsOf(Grid->Column(1)), (TFlags{true, true, false, true}));
    EXPECT_EQ(Grid->View().GetTopLayouterRowCount(), 3);
    EXPECT_EQ(Grid->Column(1).GetLayouterRow(), 1);
    EXPECT_EQ(Grid->View().GetColumnCellSpan(&Grid->Column(1)), 2);
    Grid->Options().SetIgnoreRowSpanForCells(true);
    Grid->Layout();
    EXPECT_EQ(Grid->View().GetTopLayouterRowCount(), 2);
    EXPECT_EQ(Grid->View().GetColumnCellSpan(&Grid->Column(1)), 1);
    // The header keeps the span.
    EXPECT_EQ(Grid->Cell(Grid->Column(1)).GetHeight(), 2 * C);
    // Spans stay within one row and the longest span.
    Grid->Column(1).SetRowSpan(0);
    EXPECT_EQ(Grid->Column(1).GetRowSpan(), 1);
    Grid->Column(1).SetRowSpan(1000000000);
    EXPECT_EQ(Grid->Column(1).GetRowSpan(), TKestGridBandedTableView::MaxRowSpan);
}

TEST_F(BandedHeader, WithoutBandRowsTheColumnsStartAtTheTop)
{
    std::unique_ptr<TBandedTestGrid> Grid(Make(2));
    TKestGridTableBand *B = Grid->View().AddBand(QStringLiteral("B"));
    B->SetBandIndex(0);
    Grid->Options().SetBandsHeader(false);
    Grid->Layout();
    Measure(*Grid);
    EXPECT_EQ(Grid->Header().LayoutBands(0).cy, 0);
    EXPECT_EQ(Grid->Cell(Grid->Band(0)).GetHeight(), 0);
    EXPECT_EQ(Grid->Cell(*B).GetHeight(), 0);
    EXPECT_EQ(Grid->Cell(Grid->Column(0)).GetTop(), 0);
    EXPECT_EQ(Grid->Header().GetHeight(), C);
    EXPECT_FALSE(Grid->Header().GetQuickBandButton()->GetVisibility());
    EXPECT_EQ(Grid->Header().QuickColumnButton()->GetTop(), 0);
}

TEST_F(BandedHeader, TheRightFixedBlockEndsAtTheDataAreaEdge)
{
    // Two right-fixed bands of 50 behind bands that end past the panel's right edge.
    std::unique_ptr<TBandedTestGrid> Grid(Make(12));
    TKestGridBandedTableView &View = Grid->View();
    TKestGridTableBand *R1 = View.AddBand(QStringLiteral("R1"));
    TKestGridTableBand *R2 = View.AddBand(QStringLiteral("R2"));
    for (TKestGridTableBand *Right : {R1, R2}) {
        Right->SetFixedKind(FixedRight);
        Right->SetWidth(50);
    }
    Grid->Grid().resize(Grid->Grid().width() - View.GetDataAreaWidth() + 300, Grid->Grid().height());
    Grid->Layout();
    ASSERT_EQ(View.GetDataAreaWidth(), 300);
    Measure(*Grid);
    // The second one fixed comes first in the block.
    ASSERT_EQ(View.GetRootBands().back(), R1);
    EXPECT_EQ(Grid->Cell(*R2).GetLeft(), Q + 300 - 100);
    EXPECT_EQ(Grid->Cell(*R1).GetRect().Right, Q + 300);
    EXPECT_EQ(Grid->Header().RightFixedIndent(), 100);
    EXPECT_EQ(Grid->Header().LeftFixedIndent(), Q);
}

TEST_F(BandedHeader, DataCellsLineUpWithTheirHeaderCellsAlsoScrolled)
{
    // A left-fixed band F(C0 C1/1), a band N(C2 C3/1 spanning two lines, C4/3), a wide band.
    TBandedTestGrid Grid(8, 30, 500, 700);
    TKestGridBandedTableView &View = Grid.View();
    TKestGridTableBand *N = View.AddBand(QStringLiteral("N"));
    TKestGridTableBand *W = View.AddBand(QStringLiteral("W"));
    for (int Index : {2, 3, 4})
        Grid.Column(Index).SetBandIndex(View.IndexOfBand(N));
    for (int Index : {5, 6, 7})
        Grid.Column(Index).SetBandIndex(View.IndexOfBand(W));
    Grid.Column(1).SetRowIndex(1);
    Grid.Column(3).SetRowIndex(1);
    Grid.Column(3).SetRowSpan(2);
    Grid.Column(4).SetRowIndex(2);
    W->SetWidth(400);
    Grid.Band(0).SetFixedKind(FixedLeft);
    Grid.Layout();
    ASSERT_EQ(View.GetTopLayouterRowCount(), 4);
    for (int Scroll : {0, 120}) {
        View.GetLayout()->ScrollHor()->SetValue(Scroll);
        const QImage Image = Grid.Render();
        for (int Row = 0; Row < 3; ++Row) {
            PKestGridRow GridRow = View.GetModelController()->GetGridRow(Row);
            for (int Index = 0; Index < 8; ++Index) {
                const TKestGridTableColumnGraphic &Header = Grid.Cell(Grid.Column(Index));
                const TKestGraphicPrimitive *Cell = ShownCell(View, GridRow, Index);
                ASSERT_NE(Cell, nullptr) << Row << " " << Index;
                const TPoint HeaderAt = Header.MapToSite(TPoint(0, 0));
                const TPoint CellAt = Cell->MapToSite(TPoint(0, 0));
                EXPECT_EQ(CellAt.X, HeaderAt.X) << "scroll " << Scroll << " row " << Row << " C" << Index;
                EXPECT_EQ(Cell->GetWidth(), Header.GetWidth()) << "C" << Index;
                // The cell's line and span within the data row.
                const int Line = Grid.Column(Index).GetLayouterRow();
                const int Span = Grid.Column(Index).GetRowSpan();
                const int Lines = View.GetTopLayouterRowCount();
                const int RowTop = Cell->ParentGP()->MapToSite(TPoint(0, 0)).Y;
                const int RowHeight = Cell->ParentGP()->GetHeight();
                // Its content takes its span; the cell reaches over the lines below it that
                // no other cell of its band takes (F has two lines of four, W one).
                const int Fill = Grid.Column(Index).GetLayouterFillRows();
                EXPECT_EQ(Fill, Index == 1 ? 2 : Index >= 5 ? 3 : 0) << "C" << Index;
                const int FillBelow = static_cast<const TKestGridTableCellGraphic *>(Cell)->GetFillBelow();
                EXPECT_NEAR(CellAt.Y - RowTop, RowHeight * Line / Lines, 2) << "C" << Index;
                EXPECT_NEAR(Cell->GetHeight() - FillBelow, RowHeight * Span / Lines, 2) << "C" << Index;
                EXPECT_NEAR(Cell->GetHeight(), RowHeight * (Span + Fill) / Lines, 2) << "C" << Index;
            }
        }
        KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("banded_cells_scroll_%1").arg(Scroll));
    }
    // The fixed band stayed, the others moved.
    EXPECT_EQ(Grid.Cell(Grid.Column(0)).MapToSite(TPoint(0, 0)).X, View.GetQuickButtonIndent());
}

namespace {

// Every band's content spans its cell: nested bands side by side, each header row of a
// bottom band from its left edge to its right edge. Empty when it holds.
std::string HeaderMisalignment(const TBandedTestGrid &Grid)
{
    const TKestGridBandedTableView &View = Grid.View();
    QString Faults;
    const auto Span = [&](const TKestGridTableBand &Band, const std::vector<const TKestGridTableColumnBase *> &Items) {
        const TRect Outer = Grid.Cell(Band).GetRect();
        int X = Outer.Left;
        for (const TKestGridTableColumnBase *Item : Items) {
            const TRect R = Grid.Cell(*Item).GetRect();
            if (R.Left != X)
                Faults += QStringLiteral("%1 starts at %2, not %3; ").arg(Item->GetCaption()).arg(R.Left).arg(X);
            X = R.Right;
        }
        if (!Items.empty() && X != Outer.Right)
            Faults += QStringLiteral("%1 ends at %2, its content at %3; ").arg(Band.GetCaption()).arg(Outer.Right).arg(X);
    };
    for (int Index = 0; Index < View.GetBandCount(); ++Index) {
        const TKestGridTableBand &Band = Grid.Band(Index);
        if (!View.IsColumnVisible(&Band))
            continue;
        if (!Band.IsBottomBand()) {
            std::vector<const TKestGridTableColumnBase *> Nested;
            for (const TKestGridTableBand *Child : Band.GetNestedBands())
                if (View.IsColumnVisible(Child))
                    Nested.push_back(Child);
            Span(Band, Nested);
            continue;
        }
        for (int Row = 0; Row < View.GetColumnRowCount(&Band); ++Row) {
            std::vector<const TKestGridTableColumnBase *> Columns;
            for (const TKestGridBandedTableColumn *Column : Band.GetNestedColumns())
                if (View.IsColumnVisible(Column) && Column->GetRowIndex() == Row)
                    Columns.push_back(Column);
            Span(Band, Columns);
        }
    }
    return Faults.toStdString();
}

// Every shown data cell under its header cell (after the group indent where it has one).
std::string CellMisalignment(const TBandedTestGrid &Grid)
{
    const TKestGridBandedTableView &View = Grid.View();
    QString Faults;
    int Checked = 0;
    for (int Row = 0; Row < View.GetModelController()->GetGridRowCount() && Row < 8; ++Row) {
        PKestGridRow GridRow = View.GetModelController()->GetGridRow(Row);
        for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
            const TKestGraphicPrimitive *Cell = ShownCell(View, GridRow, Index);
            if (!Cell || !View.IsColumnVisible(&Grid.Column(Index)))
                continue;
            ++Checked;
            const TKestGridTableColumnGraphic &Header = Grid.Cell(Grid.Column(Index));
            const int Indent = View.HasGroupIndent(&Grid.Column(Index)) ? View.GetGroupIndent() : 0;
            const int HeaderLeft = Header.MapToSite(TPoint(0, 0)).X + Indent;
            const int HeaderRight = Header.MapToSite(TPoint(Header.GetWidth(), 0)).X;
            const int Left = Cell->MapToSite(TPoint(0, 0)).X;
            const int Right = Cell->MapToSite(TPoint(Cell->GetWidth(), 0)).X;
            if (Left != HeaderLeft || Right != HeaderRight)
                Faults += QStringLiteral("row %1 C%2 at %3..%4 under %5..%6; ")
                              .arg(Row).arg(Index).arg(Left).arg(Right).arg(HeaderLeft).arg(HeaderRight);
        }
    }
    return Checked > 0 ? Faults.toStdString() : std::string("no data cell shown");
}

} // namespace

// Grouping indents the first column of the first bottom band, and every band above it, by
// the same amount; ungrouping takes it away from the data cells as well as the header.
namespace {

// Band 1(C0 C1/1 C2/2) B(C3 C4/1, C5/1): bands of three and two rows, with C4 spanning two
// rows when Spans.
void ArrangeTwoBands(TBandedTestGrid &Grid, bool Spans)
{
    Grid.View().AddBand(QStringLiteral("B"));
    for (int Index : {3, 4, 5})
        Grid.Column(Index).SetBandIndex(1);
    for (int Index : {1, 4, 5})
        Grid.Column(Index).SetRowIndex(1);
    Grid.Column(2).SetRowIndex(2);
    if (Spans)
        Grid.Column(4).SetRowSpan(2);
}

} // namespace

// Every part of a shown bottom band's column area is painted as header: below a cell
// shorter than its row, below the last row of a band with fewer rows than another, and all
// of it when no column of the band shows. No pixel there is the grid's background, which
// the header shows right of the last band.
TEST(BandedHeaderPaint, NoPartOfABandsColumnAreaShowsThrough)
{
    // Band 1(C0 C1/1 C2/2) B(C3 C4/1 spanning two rows, C5/1), in a grid wider than both.
    const std::vector<std::vector<int>> Hidden = {{}, {3}, {4}, {5}, {3, 4}, {3, 4, 5}, {1}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int> &Columns : Hidden) {
        for (const bool Grouped : {false, true}) {
            TBandedTestGrid Grid(7, 10, 900);
            TKestGridBandedTableView &View = Grid.View();
            ArrangeTwoBands(Grid, true);
            if (Grouped)
                Grid.Column(6).SetGroupIndex(0);
            Grid.Column(6).SetVisible(false);
            for (int Index : Columns)
                Grid.Column(Index).SetVisible(false);
            Grid.Layout();
            const QImage Image = Grid.Render();
            const int Top = Grid.Cell(Grid.Band(0)).GetRect().Bottom;
            int Bottom = Top;
            for (int Index = 0; Index < 6; ++Index)
                if (View.IsColumnVisible(&Grid.Column(Index)))
                    Bottom = std::max(Bottom, Grid.Cell(Grid.Column(Index)).GetRect().Bottom);
            ASSERT_GT(Bottom, Top);
            const TPoint Past = Grid.Cell(Grid.Band(1)).MapToSite(TPoint(Grid.Cell(Grid.Band(1)).GetWidth() + 40, 0));
            const QRgb Background = Image.pixel(Past.X, Past.Y + (Bottom - Top) / 2 + Grid.Cell(Grid.Band(1)).GetHeight());
            int ShowingThrough = 0;
            for (int Band = 0; Band < 2; ++Band) {
                const TKestGridTableColumnGraphic &Cell = Grid.Cell(Grid.Band(Band));
                const TPoint Origin = Cell.MapToSite(TPoint(0, Cell.GetHeight()));
                for (int Y = Origin.Y + 2; Y < Origin.Y + (Bottom - Top) - 2; ++Y)
                    for (int X = Origin.X + 2; X < Origin.X + Cell.GetWidth() - 2; ++X)
                        ShowingThrough += Image.pixel(X, Y) == Background;
            }
            QStringList Case;
            for (int Index : Columns)
                Case << QStringLiteral("C%1").arg(Index);
            EXPECT_EQ(ShowingThrough, 0) << "hidden: " << Case.join(QLatin1Char(' ')).toStdString() << (Grouped ? ", grouped" : "");
        }
    }
}

// The data rows take the header's shape: a cell reaches over the room below it that no
// other cell of its band takes, so a selected row is one continuous highlight. No pixel of
// the band's part of the row is the grid's background, which shows right of the last band.
TEST(BandedRowsPaint, NoPartOfABandsRowAreaShowsThrough)
{
    // Band 1(C0 C1/1 C2/2) B(C3 C4/1 spanning two rows, C5/1), in a grid wider than both.
    const std::vector<std::vector<int>> Hidden = {{}, {3}, {4}, {5}, {3, 4}, {1}, {1, 2}, {2}, {0, 2}};
    for (const std::vector<int> &Columns : Hidden) {
        for (const bool AutoHeight : {false, true}) {
            TBandedTestGrid Grid(7, 10, 900, 400);
            TKestGridBandedTableView &View = Grid.View();
            View.GetOptions()->SetSelectionPolicy(RowSelection);
            View.TableOptions()->SetRowAutoHeight(AutoHeight);
            // Auto heights measure one line per cell: no spans there.
            ArrangeTwoBands(Grid, !AutoHeight);
            Grid.Column(6).SetVisible(false);
            for (int Index : Columns)
                Grid.Column(Index).SetVisible(false);
            View.SetFocusedRowIndex(1, {}, {eaOtherMouseEvents});
            Grid.Layout();
            const QImage Image = Grid.Render();
            const PKestGridRow GridRow = View.GetModelController()->GetGridRow(1);
            const TKestGridTableDataRowGraphic *Row = nullptr;
            for (int Index = 0; Index < 6 && !Row; ++Index)
                if (const auto *Cell = dynamic_cast<const TKestGridTableCellGraphic *>(ShownCell(View, GridRow, Index)))
                    Row = Cell->GetRowLayoutItem()->GetDataRowGP();
            ASSERT_NE(Row, nullptr);
            const TPoint Origin = Row->MapToSite(TPoint(0, 0));
            const int RowTop = Origin.Y, RowBottom = Origin.Y + Row->GetHeight();
            const TPoint Past = Grid.Cell(Grid.Band(1)).MapToSite(TPoint(Grid.Cell(Grid.Band(1)).GetWidth() + 40, 0));
            const QRgb Background = Image.pixel(Past.X, (RowTop + RowBottom) / 2);
            int ShowingThrough = 0;
            for (int Band = 0; Band < 2; ++Band) {
                const TKestGridTableColumnGraphic &Cell = Grid.Cell(Grid.Band(Band));
                const int Left = Cell.MapToSite(TPoint(0, 0)).X;
                for (int Y = RowTop + 2; Y < RowBottom - 2; ++Y)
                    for (int X = Left + 2; X < Left + Cell.GetWidth() - 2; ++X)
                        ShowingThrough += Image.pixel(X, Y) == Background;
            }
            QStringList Case;
            for (int Index : Columns)
                Case << QStringLiteral("C%1").arg(Index);
            EXPECT_EQ(ShowingThrough, 0) << "hidden: " << Case.join(QLatin1Char(' ')).toStdString()
                                         << (AutoHeight ? ", auto heights" : "");
        }
    }
}

TEST(BandedGrouping, HeaderAndDataCellsLineUpGroupedAndUngrouped)
{
    for (int Depth : {1, 2, 3}) {
        // Roots E(D(C1 C2/0 C3/1), V(C4)) - nested Depth levels deep - and L(C0 C5).
        TBandedTestGrid Grid(6, 12, 900, 500);
        TKestGridBandedTableView &View = Grid.View();
        TKestGridTableBand &L = Grid.Band(0);
        L.SetCaption(QStringLiteral("L"));
        TKestGridTableBand *E = View.AddBand(QStringLiteral("E"));
        TKestGridTableBand *Parent = E;
        for (int Level = 1; Level < Depth; ++Level) {
            TKestGridTableBand *Between = View.AddBand(QStringLiteral("N%1").arg(Level));
            Between->SetBandIndex(View.IndexOfBand(Parent));
            Parent = Between;
        }
        TKestGridTableBand *D = View.AddBand(QStringLiteral("D"));
        TKestGridTableBand *V = View.AddBand(QStringLiteral("V"));
        D->SetBandIndex(View.IndexOfBand(Parent));
        V->SetBandIndex(View.IndexOfBand(Parent));
        for (int Index : {1, 2, 3})
            Grid.Column(Index).SetBandIndex(View.IndexOfBand(D));
        Grid.Column(3).SetRowIndex(1);
        Grid.Column(4).SetBandIndex(View.IndexOfBand(V));
        View.SetColumnVisualIndex(E, 0);
        Grid.Layout();
        ASSERT_EQ(HeaderMisalignment(Grid), std::string()) << "depth " << Depth;
        ASSERT_EQ(CellMisalignment(Grid), std::string()) << "depth " << Depth;

        // The view's own pass after the change lays the header and the rows out.
        Grid.Column(0).SetGroupIndex(0);
        View.ExpandAll();
        ASSERT_TRUE(View.HasGroupIndent(&Grid.Column(1)));
        EXPECT_EQ(HeaderMisalignment(Grid), std::string()) << "grouped, depth " << Depth;
        EXPECT_EQ(CellMisalignment(Grid), std::string()) << "grouped, depth " << Depth;

        Grid.Column(0).SetGroupIndex(-1);
        EXPECT_EQ(HeaderMisalignment(Grid), std::string()) << "ungrouped, depth " << Depth;
        EXPECT_EQ(CellMisalignment(Grid), std::string()) << "ungrouped, depth " << Depth;
    }
}

namespace {

// Laid out at a screen's pixel ratio of 2, every item of Items keeps its logical width and
// takes twice its header cell width of ratio 1 (limits included); the layout file holds
// the same logical widths; back at ratio 1 every cell is as it was.
void ExpectLogicalWidthsAtPixelRatio2(TTableTestGrid &Grid, const std::vector<TKestGridTableColumnBase *> &Items)
{
    Grid.Grid().RenderToImage(1.0f);
    std::vector<float> Widths;
    std::vector<int> Cells;
    for (const TKestGridTableColumnBase *Item : Items) {
        Widths.push_back(Item->GetWidth());
        Cells.push_back(Item->HeaderCell()->GetWidth());
    }
    const QByteArray File = SaveLayoutBytes(Grid.Grid());

    Grid.Grid().RenderToImage(2.0f);
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        const QString Caption = Items[Index]->GetCaption();
        EXPECT_FLOAT_EQ(Items[Index]->GetWidth(), Widths[Index]) << Caption.toStdString();
        EXPECT_EQ(Items[Index]->HeaderCell()->GetWidth(), 2 * Cells[Index]) << Caption.toStdString();
    }
    EXPECT_EQ(SaveLayoutBytes(Grid.Grid()), File);
    // A file loaded at ratio 2 gives the logical widths it holds.
    ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), File));
    Grid.Grid().RenderToImage(2.0f);
    EXPECT_EQ(SaveLayoutBytes(Grid.Grid()), File);

    Grid.Grid().RenderToImage(1.0f);
    for (size_t Index = 0; Index < Items.size(); ++Index)
        EXPECT_EQ(Items[Index]->HeaderCell()->GetWidth(), Cells[Index]) << Items[Index]->GetCaption().toStdString();
}

} // namespace

TEST(ScreenPixelRatio, BandsAndColumnsKeepLogicalWidthsAndMinimums)
{
    for (const bool AutoWidth : {false, true}) {
        SCOPED_TRACE(AutoWidth ? "automatic widths" : "fixed widths");
        TBandedTestGrid Grid(5);
        TKestGridTableBand *Outer = Grid.View().AddBand(QStringLiteral("Outer"));
        TKestGridTableBand *Nested = Grid.View().AddBand(QStringLiteral("Nested"));
        Nested->SetBandIndex(Grid.View().IndexOfBand(Outer));
        Grid.Column(2).SetBandIndex(Grid.View().IndexOfBand(Nested));
        Grid.Column(3).SetBandIndex(Grid.View().IndexOfBand(Nested));
        Grid.Column(3).SetRowIndex(1);
        Grid.Column(4).SetBandIndex(Grid.View().IndexOfBand(Nested));
        Grid.Column(4).SetMinWidth(90);
        Grid.Column(4).SetWidth(20); // held at its minimum
        Grid.Band(0).SetMinWidth(170);
        Outer->SetWidth(230);
        Grid.Options().SetColumnAutoWidth(AutoWidth);
        Grid.Layout();
        ASSERT_GE(Grid.Column(4).GetWidth(), 90.0f);
        ASSERT_GE(Grid.Band(0).GetWidth(), 170.0f);
        std::vector<TKestGridTableColumnBase *> Items{&Grid.Band(0), Outer, Nested};
        for (int Index = 0; Index < 5; ++Index)
            Items.push_back(&Grid.Column(Index));
        if (!AutoWidth) {
            ExpectLogicalWidthsAtPixelRatio2(Grid, Items);
            continue;
        }
        // Shared out over the data area, the widths follow its room; the minimums are
        // logical and the rows still fill their bands.
        Grid.Grid().RenderToImage(2.0f);
        EXPECT_GE(Grid.Cell(Grid.Column(4)).GetWidth(), 180);
        EXPECT_GE(Grid.Cell(Grid.Band(0)).GetWidth(), 340);
        EXPECT_EQ(Grid.FillFault(), QString());
    }
}

TEST(ScreenPixelRatio, TableColumnsKeepLogicalWidthsAndMinimums)
{
    TTableTestGrid Grid(3);
    Grid.Column(1).SetWidth(80);
    Grid.Column(2).SetMinWidth(90);
    Grid.Column(2).SetWidth(20); // held at its minimum
    Grid.Layout();
    ASSERT_FLOAT_EQ(Grid.Column(2).GetWidth(), 90.0f);
    ExpectLogicalWidthsAtPixelRatio2(Grid, {&Grid.Column(0), &Grid.Column(1), &Grid.Column(2)});
    // A row height that is set is logical too.
    Grid.Options().SetCellHeight(23);
    Grid.Options().SetGroupRowHeight(31);
    Grid.Grid().RenderToImage(2.0f);
    EXPECT_EQ(Grid.Options().GetDefaultCellHeight(), 46);
    EXPECT_EQ(Grid.Options().GetDefaultGroupRowHeight(), 62);
}

namespace {

// The lengths a view lays out, each in the view's pixels, at the ratio last rendered.
std::vector<std::pair<std::string, int>> LaidOutLengths(TTableTestGrid &Grid)
{
    TKestGridTableView &View = Grid.View();
    std::vector<std::pair<std::string, int>> Lengths = {
        {"header margin", ZoomedHeaderMargin(&View)},
        {"small icon", ZoomedSmallIconSize(&View)},
        {"row height", View.GetOptions()->GetDefaultCellHeight()},
        {"quick column button", View.TableHeader()->QuickColumnButton()->GetWidth()},
    };
    for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
        const auto *Column = static_cast<TKestGridTableColumn *>(View.GetColumn(Index));
        const std::string Name = Column->GetCaption().toStdString();
        Lengths.push_back({Name + " width", Column->HeaderCell()->GetWidth()});
        Lengths.push_back({Name + " header height", Column->HeaderCell()->GetHeight()});
        Lengths.push_back({Name + " size hint", Column->HeaderCell()->SizeHint().cx});
        if (const TKestGraphicPrimitive *Filter = Column->HeaderCell()->FilterButton())
            Lengths.push_back({Name + " filter button", Filter->GetWidth()});
        for (int Button = 0; Button < Column->GetButtonCount(); ++Button) {
            Lengths.push_back({Name + " button", Column->GetButton(Button).GetButtonWidth()});
            Lengths.push_back({Name + " button title", Column->GetButton(Button).GetTitleWidth()});
        }
    }
    if (auto *Banded = dynamic_cast<TKestGridBandedTableView *>(&View))
        for (int Index = 0; Index < Banded->GetBandCount(); ++Index) {
            const TKestGridTableBand *Band = Banded->GetBand(Index);
            Lengths.push_back({Band->GetCaption().toStdString() + " band width", Band->HeaderCell()->GetWidth()});
            Lengths.push_back({Band->GetCaption().toStdString() + " band height", Band->HeaderCell()->GetHeight()});
        }
    // The rows area: the group rows of both levels, the indent, the new row's delimiter and
    // the footer.
    TKestGridModelController *Controller = View.GetModelController();
    for (int Index = 0; Index < Controller->GetGridRowCount(); ++Index) {
        const PKestGridRow Row = Controller->GetGridRow(Index);
        const TKestGridTableVirtualRow *Virtual = View.GetRowsLayout()->FindVirtualRow(Row, Group);
        if (Row->GetType() != GroupRow || !Virtual || Row->GetDepth() > 1)
            continue;
        const std::string Name = "group level " + std::to_string(Row->GetDepth());
        const TKestGridTableGroupRowGraphic *Graphic = Virtual->GetGroupRowGP();
        Lengths.push_back({Name + " left", Graphic->GetRect().Left - Virtual->GetRect().Left});
        Lengths.push_back({Name + " height", Graphic->GetHeight()});
        Lengths.push_back({Name + " branch button", Graphic->BranchButton()->GetWidth()});
    }
    Lengths.push_back({"group indent", View.GetGroupIndent()});
    const TKestGridTableViewGraphic *Layout = View.TableLayout();
    Lengths.push_back({"new row delimiter", Layout->RowsPanelRect(1000).Top - Layout->NewRowPanelRect().Bottom});
    Lengths.push_back({"footer height", View.GetSummaryRowHeight()});
    return Lengths;
}

// The styled primitives of the header's subtree: its column and band cells and buttons.
std::vector<TKestStyledGraphicPrimitive *> StyledPrimitivesOf(const TKestGraphicPrimitive &Root)
{
    std::vector<TKestStyledGraphicPrimitive *> Result;
    for (const auto &Child : Root.ChildrenGP()) {
        if (auto *Styled = dynamic_cast<TKestStyledGraphicPrimitive *>(Child.get()))
            Result.push_back(Styled);
        const std::vector<TKestStyledGraphicPrimitive *> Below = StyledPrimitivesOf(*Child);
        Result.insert(Result.end(), Below.begin(), Below.end());
    }
    return Result;
}

} // namespace

// Every length the views lay out is logical: at pixel ratios 1.25, 1.5 and 2 it is the
// ratio times its length at 1 (within the rounding of a measured text), for bands,
// columns, header and row heights, margins, icons, the filter and quick buttons, and cell
// buttons with their titles, group rows with their branch buttons and indents, the new
// row's delimiter and the footer. Zoomed, the lengths grow alike.
TEST(ScreenPixelRatio, LaidOutLengthsAreLogicalInBothViews)
{
    for (const bool Banded : {false, true})
        for (const float Zoom : {1.0f, 1.5f}) {
            SCOPED_TRACE(testing::Message() << (Banded ? "banded" : "table") << ", zoom " << Zoom);
            // Two groups of two rows each, grouped by C0 and C3 in two levels.
            std::vector<TMemoryTestModel::TRow> Rows;
            for (int Row = 0; Row < 4; ++Row)
                Rows.push_back({Variant(Row / 2), Variant(Row), Variant(Row * 10), Variant(Row % 2)});
            std::unique_ptr<TTableTestGrid> Grid =
                Banded ? std::make_unique<TBandedTestGrid>(4, Rows) : std::make_unique<TTableTestGrid>(4, Rows);
            if (auto *B = dynamic_cast<TKestGridBandedTableView *>(&Grid->View())) {
                B->AddBand(QStringLiteral("Second"));
                static_cast<TKestGridBandedTableColumn &>(Grid->Column(2)).SetBandIndex(1);
            }
            TKestGridTableViewOptions &Options = *Grid->View().TableOptions();
            Options.SetColumnsQuickCustomization(true);
            Options.SetRowsQuickSelection(true);
            Options.SetNewRowPlace(NewRowTop);
            Options.SetFooterSummaryVisible(true);
            Options.SetZoomFactor(Zoom);
            Grid->Column(0).SetGroupIndex(0);
            Grid->Column(3).SetGroupIndex(1);
            Grid->View().ExpandAll();
            Grid->Column(1).AddButton(TextButton, RightPosition, FixedPolicy, QImage(),
                                      QStringLiteral("Details"), -1);
            Grid->Column(2).AddButton(IconButton, LeftPosition, FixedPolicy, QImage(),
                                      QString(), 24);
            // The widths come within the minimums the buttons add.
            Grid->Grid().RenderToImage(2.0f);
            Grid->Grid().RenderToImage(1.0f);
            const auto AtOne = LaidOutLengths(*Grid);
            for (const float Ratio : {1.25f, 1.5f, 2.0f}) {
                Grid->Grid().RenderToImage(Ratio);
                const auto AtRatio = LaidOutLengths(*Grid);
                ASSERT_EQ(AtRatio.size(), AtOne.size());
                for (size_t Index = 0; Index < AtOne.size(); ++Index) {
                    const double Want = double(AtOne[Index].second) * Ratio;
                    // A text measured at another ratio rounds on its own: a few pixels.
                    EXPECT_NEAR(AtRatio[Index].second, Want, 2.0 + 0.04 * Want)
                        << AtOne[Index].first << " at ratio " << Ratio;
                }
            }
        }
}

// A header cell makes its styled control when first shown: a header scrolled to a place
// shows its cells as one whose every control was made at once, and only the cells shown
// so far have one (both views).
class HeaderCellControls : public ::testing::TestWithParam<TKestCustomDataGrid::TKestGridViewType>
{
};

TEST_P(HeaderCellControls, CellsMakeTheirControlsWhenShownAndPaintAsWithAllMade)
{
    constexpr int Columns = 200;
    TTableTestGrid Lazy(Columns, 5, 600, 300, GetParam());
    TTableTestGrid Full(Columns, 5, 600, 300, GetParam());
    for (TKestStyledGraphicPrimitive *Styled : StyledPrimitivesOf(Full.Header()))
        Styled->StyledControl();
    const auto Made = [&Lazy] {
        int Count = 0;
        for (int Index = 0; Index < Columns; ++Index)
            Count += Lazy.Cell(Index).HasStyledControl();
        return Count;
    };
    EXPECT_EQ(Made(), 0);
    const struct { int X; bool New; } Places[] = {{0, true}, {4000, true}, {9000, true}, {4000, false}, {12000, true}};
    int Before = 0;
    for (const auto &Place : Places) {
        for (TTableTestGrid *Grid : {&Lazy, &Full})
            Grid->View().TableLayout()->ScrollHor()->SetValue(float(Place.X));
        const QImage Image = Lazy.Render();
        ASSERT_EQ(Image, Full.Render()) << "scrolled to " << Place.X;
        const int Now = Made();
        EXPECT_GE(Now, Before + (Place.New ? 5 : 0)) << "scrolled to " << Place.X;
        Before = Now;
    }
    EXPECT_LT(Before, Columns / 2);
}

INSTANTIATE_TEST_SUITE_P(Views, HeaderCellControls,
                         ::testing::Values(TKestCustomDataGrid::TableView, TKestCustomDataGrid::BandedTableView));

// A cell button adds its width to its column's minimum: a column set narrower before the
// button came grows to the new minimum at once, as for a new minimum width, and with set
// widths the next layout pass keeps what the call left (both views, set and automatic
// widths; automatic widths share the rest out again on that pass).
TEST(CellButtonMinimum, AppliesAtOnceWhenAButtonComesOrGoes)
{
    for (const bool Banded : {false, true})
        for (const bool AutoWidth : {false, true}) {
            SCOPED_TRACE(testing::Message() << (Banded ? "banded" : "table") << (AutoWidth ? ", automatic" : ", set")
                                            << " widths");
            std::unique_ptr<TTableTestGrid> Grid = Banded ? std::make_unique<TBandedTestGrid>(3)
                                                          : std::make_unique<TTableTestGrid>(3);
            TKestGridTableView &View = Grid->View();
            TKestGridTableColumn &Column = Grid->Column(1);
            Grid->Options().SetColumnAutoWidth(AutoWidth);
            Column.SetWidth(30);
            Grid->Layout();
            const auto Check = [&](const char *Step) {
                SCOPED_TRACE(Step);
                const float Min = View.GetColumnMinWidth(&Column);
                EXPECT_GE(Column.GetPixelWidth(), Min);
                EXPECT_GE(Column.HeaderCell()->GetWidth(), int(Min));
                const std::vector<float> Before{Grid->Column(0).GetPixelWidth(), Column.GetPixelWidth(),
                                                Grid->Column(2).GetPixelWidth()};
                Grid->Layout();
                if (!AutoWidth)
                    EXPECT_EQ((std::vector<float>{Grid->Column(0).GetPixelWidth(), Column.GetPixelWidth(),
                                                  Grid->Column(2).GetPixelWidth()}),
                              Before);
                EXPECT_GE(Column.GetPixelWidth(), Min);
                EXPECT_EQ(Grid->Cell(2).GetRect().Left, Column.HeaderCell()->GetRect().Right);
            };
            Column.AddButton(TextButton, RightPosition, FixedPolicy, QImage(), QStringLiteral("Details"), 40);
            Check("a button with a title");
            Column.AddButton(IconButton, LeftPosition, FixedPolicy, QImage(), QString(), 24);
            Check("a second button");
            const float Wide = Column.GetPixelWidth();
            ASSERT_TRUE(Column.RemoveButton(0));
            Check("the first removed");
            if (!AutoWidth)
                EXPECT_EQ(Column.GetPixelWidth(), Wide) << "a lower minimum leaves the width";
            // The other options that raise a minimum: the quick selection room, a larger
            // font for the title.
            Grid->Options().SetRowsQuickSelection(true);
            Check("rows quick selection");
            QFont Font = Grid->Options().GetCellFont();
            Font.setPointSizeF(Font.pointSizeF() * 2);
            Grid->Options().SetCellFont(Font);
            Check("a larger cell font");
        }
}
