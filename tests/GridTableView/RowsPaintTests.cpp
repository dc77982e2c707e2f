// Pixels of rendered rows: selection, focus, alternate rows, group rows per depth, the
// footer and the fixed column separator.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableGroupRows.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"

#include <gtest/gtest.h>

namespace {

class RowsPaint : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

// The colour at the middle of the data row's cell for a column, in the rendered image.
QRgb CellPixel(const TTableTestGrid &Grid, const QImage &Image, int RowIndex, int Column, int DX = 0)
{
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    const PKestGridRow Row = Grid.View().GetModelController()->GetGridRow(RowIndex);
    TKestGraphicPrimitive *Cell = Layout.GetCellGraphic(Row, Column);
    if (!Cell && Layout.GetFocusedRow()->GetGridRow() == Row)
        Cell = Layout.GetFocusedRow()->GetCellGraphic(Column);
    EXPECT_NE(Cell, nullptr);
    if (!Cell)
        return 0;
    const TPoint P = Cell->MapToSite(TPoint(Cell->GetWidth() - 3 + DX, Cell->GetHeight() / 2));
    return Image.pixel(P.X, P.Y);
}

} // namespace

TEST_F(RowsPaint, SelectionAndAlternateRowsByPixels)
{
    TTableTestGrid Grid(3, 50);
    Grid.Options().SetAlternatingRowColors(true);
    const TKestPalette &Palette = Grid.Options().GetCellPalette();
    Grid.View().SetFocusedRowIndex(2, {}, {eaOtherMouseEvents});
    const QImage Image = Grid.Render();
    Image.save(QStringLiteral("/tmp/rows_alternate.png"));
    TKestPalette Inactive = Palette;
    Inactive.SetCurrentColorGroup(2);
    EXPECT_EQ(CellPixel(Grid, Image, 2, 1), QRgb(Inactive.GetHighlight()));
    EXPECT_EQ(CellPixel(Grid, Image, 0, 1), QRgb(Inactive.GetBase()));
    EXPECT_EQ(CellPixel(Grid, Image, 1, 1), QRgb(Inactive.GetColor(TKestPalette::AlternateBase)));
    EXPECT_EQ(CellPixel(Grid, Image, 3, 1), QRgb(Inactive.GetColor(TKestPalette::AlternateBase)));
}

TEST_F(RowsPaint, GroupRowsShowCaptionsAndTheirDepthPalette)
{
    std::vector<TMemoryTestModel::TRow> Data;
    for (int Row = 0; Row < 12; ++Row)
        Data.push_back({Variant(Row / 6), Variant((Row / 3) % 2), Variant(Row * 10)});
    TTableTestGrid Grid(3, Data, 600, 500);
    Grid.Column(2).SetFooterSummary(SummarySum);
    Grid.Options().SetFooterSummaryVisible(true);
    Grid.Column(0).SetGroupIndex(0);
    Grid.Column(1).SetGroupIndex(1);
    Grid.View().ExpandAll();
    const QImage Image = Grid.Render();
    Image.save(QStringLiteral("/tmp/rows_grouped.png"));
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    const auto GroupRowPixel = [&](int RowIndex) {
        const TKestGridTableVirtualRow *Row = Layout.FindVirtualRow(Controller->GetGridRow(RowIndex), Group);
        EXPECT_NE(Row, nullptr);
        const TKestGraphicPrimitive *G = Row->GetGroupRowGP();
        const TPoint P = G->MapToSite(TPoint(G->GetWidth() - 4, 3));
        return Image.pixel(P.X, P.Y);
    };
    // Row 0 is the outer group (depth 0), row 1 the inner one (depth 1), unselected.
    EXPECT_EQ(GroupRowPixel(1), QRgb(Grid.Options().GetGroupPalette(1).GetDark()));
    EXPECT_NE(GroupRowPixel(1), QRgb(Grid.Options().GetGroupPalette(0).GetDark()));
    TKestGridTableVirtualRow *Outer = Layout.FindVirtualRow(Controller->GetGridRow(1), Group);
    EXPECT_EQ(Grid.View().GetGroupRowText(*Outer), QStringLiteral("C1: 0"));
    // The footer sums column 2: 0 + 10 + ... + 110.
    auto *Footer = Grid.View().TableLayout()->TableFooter();
    EXPECT_EQ(Footer->SummaryGraphic()->CellOf(&Grid.Column(2))->GetDisplayText(), QStringLiteral("SUM=660"));
    EXPECT_EQ(Footer->SummaryGraphic()->CellOf(&Grid.Column(1))->GetDisplayText(), QString());
}

TEST_F(RowsPaint, AGroupByAModelColumnTheViewDoesNotShowPaints)
{
    // A program groups through the controller by model column 2, which the view has no
    // column for: the group rows paint with the model's caption.
    std::vector<TMemoryTestModel::TRow> Data;
    for (int Row = 0; Row < 6; ++Row)
        Data.push_back({Variant(Row), Variant(Row * 10), Variant(Row / 3)});
    TTableTestGrid Grid(3, Data);
    ASSERT_TRUE(Grid.View().RemoveColumn(2));
    TKestGridModelController *Controller = Grid.View().GetModelController();
    TKestGridModelDataBinding Binding(Controller, 2);
    Controller->SetGroupOrder(&Binding, 0, SortAscending);
    Controller->Refresh();
    ASSERT_TRUE(Controller->IsGrouping());
    QImage Image;
    EXPECT_NO_THROW(Image = Grid.Render());
    const TKestGridTableVirtualRow *Row = Grid.View().GetRowsLayout()->FindVirtualRow(Controller->GetGridRow(0), Group);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Grid.View().GetGroupRowText(*Row), Grid.View().ModelColumnCaption(2) + QStringLiteral(": 0"));
    // The rules must not outlive the binding they name.
    Controller->ClearGrouping();
    Controller->Refresh();
}

TEST_F(RowsPaint, FixedColumnsStayAndTheirSeparatorIsDrawn)
{
    TTableTestGrid Grid(12, 40, 500, 300);
    Grid.Column(0).SetFixedKind(FixedLeft);
    Grid.Layout();
    Grid.View().TableLayout()->ScrollHor()->SetValue(200);
    const QImage Image = Grid.Render();
    Image.save(QStringLiteral("/tmp/rows_fixed.png"));
    // The fixed cell did not move with the scroll; a scrolled cell did.
    TKestGraphicPrimitive *Fixed = Grid.View().GetRowsLayout()->GetCellGraphic(
        Grid.View().GetModelController()->GetGridRow(3), Grid.View().GetColumnListIndex(&Grid.Column(0)));
    ASSERT_NE(Fixed, nullptr);
    EXPECT_EQ(Fixed->MapToSite(TPoint(0, 0)).X, Grid.View().GetQuickButtonIndent());
    // The separator: FixedSeparatorColor at the right end of the fixed block.
    const TRect Header = Grid.Cell(0).GetRect();
    const int W = Grid.Options().GetFixedSeparatorWidth();
    const int X = Header.Left + Header.Width() - 2 - W;
    const TPoint InRows = Fixed->MapToSite(TPoint(0, Fixed->GetHeight() / 2));
    EXPECT_EQ(Image.pixel(X, InRows.Y), QRgb(Grid.Options().GetFixedSeparatorColor()));
}
