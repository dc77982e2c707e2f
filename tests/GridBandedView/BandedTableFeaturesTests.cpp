// What the table view does keeps working in the banded view: sorting by a header click (a
// band's click does nothing), grouping by a drag to the group panel, footers and group summaries under their columns' lines,
// frozen rows, zoom, cell buttons, editing in a cell of a second line, and automatic row
// heights per cell line, paging through rows of many heights.

#include "BandedTestGrid.h"
#include "GridTableView/KeySelectionSweep.h"
#include "GridTableView/PagingWalk.h"
#include "GridTableView/TextRepository.h"
#include "GridTableView/TypeOverSweep.h"
#include "TestSupport.h"

#include "KestGridModelController.h"
#include "KestGridSummary.h"
#include "KestGridTableCellButtons.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TKestGridTableVirtualRow *VirtualRowOf(const TKestGridBandedTableView &View, int Row, TKestGridTableVirtualRowType Type)
{
    return View.GetRowsLayout()->FindVirtualRow(View.GetModelController()->GetGridRow(Row), Type);
}

// Two bands: "Band 1"(C0, C1 in row 1) and B(C2, C3).
void TwoBandsTwoRows(TBandedTestGrid &Grid)
{
    TKestGridTableBand *B = Grid.View().AddBand(QStringLiteral("B"));
    Grid.Column(2).SetBandIndex(Grid.View().IndexOfBand(B));
    Grid.Column(3).SetBandIndex(Grid.View().IndexOfBand(B));
    Grid.Column(1).SetRowIndex(1);
    Grid.Layout();
}

} // namespace

TEST(BandedTableFeatures, AHeaderClickSortsAndABandClickDoesNothing)
{
    TBandedTestGrid Grid(4, 10);
    TwoBandsTwoRows(Grid);
    Click(Grid.Grid(), Grid.CellPoint(Grid.Column(1), 10, 5));
    EXPECT_EQ(Grid.Column(1).GetSortOrder(), SortAscending);
    Grid.Layout();
    Click(Grid.Grid(), Grid.CellPoint(Grid.Column(1), 10, 5));
    EXPECT_EQ(Grid.Column(1).GetSortOrder(), SortDescending);
    const int FirstRow = Grid.View().GetModelController()->GetGridRow(0)->GetModelRowIndex();
    EXPECT_EQ(Grid.Model().RowValues(FirstRow)[1], Variant(91));
    Grid.Layout();
    Click(Grid.Grid(), Grid.CellPoint(Grid.Band(1), 10, 5));
    EXPECT_EQ(Grid.Column(1).GetSortOrder(), SortDescending);
    EXPECT_EQ(Grid.Column(2).GetSortOrder(), SortNone);
    EXPECT_EQ(Grid.View().GetGroupColumnCount(), 0);
}

// A header drag that ends before the release changes nothing and its release is no click:
// back over the cell it was pressed on, the release sorts nothing, whether Escape ended the
// drag or the removal of a band (another one, or the dragged column's own). A press that
// never dragged still sorts.
TEST(BandedTableFeatures, AReleaseAfterAnEndedHeaderDragIsNoClick)
{
    enum TEnd { NoDrag, Cancelled, OtherBandRemoved, OwnBandRemoved };
    for (const int Dragged : {1, 2}) {
        for (const TEnd End : {NoDrag, Cancelled, OtherBandRemoved, OwnBandRemoved}) {
            TBandedTestGrid Grid(4, 10);
            TwoBandsTwoRows(Grid);
            Grid.View().AddBand(QStringLiteral("Other"));
            Grid.Layout();
            TKestCustomDataGrid &Control = Grid.Grid();
            const TPoint From = Grid.CellPoint(Grid.Column(Dragged), 10, 5);
            const std::string Case = "C" + std::to_string(Dragged) + ", end " + std::to_string(int(End));
            Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
            Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
            if (End != NoDrag) {
                Control.MouseMove(TShiftState(), float(From.X + 100), float(From.Y + 1));
                Control.MouseMove(TShiftState(), float(From.X + 200), float(From.Y + 1));
                ASSERT_EQ(Control.DragDropState(), TKestDragDropState::dragActive) << Case;
                if (End == Cancelled)
                    Control.CancelDragDrop(); // what Escape does
                else
                    Grid.View().RemoveBand(End == OtherBandRemoved ? 2 : Grid.Column(Dragged).GetBandIndex());
                ASSERT_EQ(Control.GetDragDropObject(), nullptr) << Case;
                Control.MouseMove(TShiftState(), float(From.X + 1), float(From.Y));
                Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
            }
            Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
            for (int Index = 0; Index < 4; ++Index)
                EXPECT_EQ(Grid.Column(Index).GetSortOrder(), End == NoDrag && Index == Dragged ? SortAscending : SortNone)
                    << Case << ", C" << Index;
            EXPECT_EQ(Grid.TreeFault(), QString()) << Case;
            Grid.Layout();
        }
    }
}

// A band or column drag cancelled by Escape and released elsewhere leaves no highlight on
// the cell it was pressed on: the hover follows the pointer at the release.
TEST(BandedTableFeatures, ACancelledHeaderDragLeavesNoHighlight)
{
    for (const bool Band : {true, false}) {
        TBandedTestGrid Grid(4, 10);
        TwoBandsTwoRows(Grid);
        TKestCustomDataGrid &Control = Grid.Grid();
        TKestGridTableColumnBase &Item = Band ? static_cast<TKestGridTableColumnBase &>(Grid.Band(1)) : Grid.Column(2);
        const TPoint From = Grid.CellPoint(Item, 10, 5);
        Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
        ASSERT_TRUE(Grid.Cell(Item).StyledControl()->Triggers().Contains(TStyleTrigger::IsMouseOver));
        Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
        Control.MouseMove(TShiftState(), float(From.X - 150), float(From.Y + 1));
        ASSERT_EQ(Control.DragDropState(), TKestDragDropState::dragActive);
        Control.CancelDragDrop();
        const TPoint Elsewhere(From.X - 150, From.Y + 120);
        Control.MouseMove(TShiftState(), float(Elsewhere.X), float(Elsewhere.Y));
        Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(Elsewhere.X), float(Elsewhere.Y));
        EXPECT_FALSE(Grid.Cell(Item).StyledControl()->Triggers().Contains(TStyleTrigger::IsMouseOver)) << Band;
        EXPECT_FALSE(Grid.Cell(Item).IsMouseOver()) << Band;
    }
}

TEST(BandedTableFeatures, GroupingByDragToTheGroupPanelAndBack)
{
    TBandedTestGrid Grid(4, 10);
    TwoBandsTwoRows(Grid);
    // A column of the second line groups and hides; its band keeps its place for it.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(Grid.Column(1), 10, 5), Grid.GroupPanelPoint(40));
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{1}));
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 [C1/1]) B(C2 C3)"));
    EXPECT_EQ(Grid.TreeFault(), QString());
    Grid.Layout();

    // A band cannot group: the panel refuses it.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(Grid.Band(1), 10, 5), Grid.GroupPanelPoint(200));
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{1}));
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 [C1/1]) B(C2 C3)"));
    Grid.Layout();

    // The tab dropped onto a column of the other band ungroups it and shows it there.
    DragAndDrop(Grid.Grid(), Grid.TabPoint(0, 10), Grid.CellPoint(Grid.Column(2), 5, 5));
    EXPECT_TRUE(Grid.GroupOrder().empty());
    EXPECT_TRUE(Grid.Column(1).IsVisible());
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0) B(C1 C2 C3)"));
    EXPECT_EQ(Grid.TreeFault(), QString());
}

TEST(BandedTableFeatures, FooterAndGroupSummariesSitOnTheirColumnsLines)
{
    TTextRepositoryInstall Install;
    std::vector<TMemoryTestModel::TRow> Values;
    for (int Row = 0; Row < 12; ++Row)
        Values.push_back({Variant(Row / 6), Variant(Row), Variant(Row * 10), Variant(1)});
    TBandedTestGrid Grid(4, Values, 600, 600);
    TwoBandsTwoRows(Grid);
    Grid.Column(1).SetFooterSummary(SummarySum);
    Grid.Column(2).SetFooterSummary(SummarySum);
    Grid.Options().SetFooterSummaryVisible(true);
    Grid.Column(1).SetDefaultGroupSummary(SummaryMax);
    Grid.Options().SetGroupSummaryPlace(GroupSummaryRow);
    Grid.Column(0).SetGroupIndex(0);
    Grid.View().ExpandAll();
    const QImage Image = Grid.Render();
    TKestGridTableFooterSummaryGraphic *Footer = Grid.View().TableLayout()->TableFooter()->SummaryGraphic();
    EXPECT_EQ(Footer->CellOf(&Grid.Column(1))->GetDisplayText(), QStringLiteral("SUM=66"));
    EXPECT_EQ(Footer->CellOf(&Grid.Column(2))->GetDisplayText(), QStringLiteral("SUM=660"));
    // C1 sits on the footer's second line, under its header cell; C2 on the first.
    const TKestGraphicPrimitive *C1 = Footer->CellOf(&Grid.Column(1));
    const TKestGraphicPrimitive *C2 = Footer->CellOf(&Grid.Column(2));
    EXPECT_EQ(C1->MapToSite(TPoint(0, 0)).X, Grid.CellPoint(Grid.Column(1), 0, 0).X);
    EXPECT_EQ(C2->MapToSite(TPoint(0, 0)).X, Grid.CellPoint(Grid.Column(2), 0, 0).X);
    EXPECT_EQ(C1->GetTop(), C2->GetRect().Bottom);
    EXPECT_EQ(Grid.View().GetSummaryRowHeight(), 2 * (Grid.View().GetCellHeight(nullptr) + 4));
    // The group row's summary shows the second line's column.
    const TKestGridTableVirtualRow *GroupRow = VirtualRowOf(Grid.View(), 0, Group);
    ASSERT_NE(GroupRow, nullptr);
    const TKestGridTableSummaryCellGraphic *GroupCell = GroupRow->GetGroupSummaryGP()->CellOf(&Grid.Column(1));
    ASSERT_NE(GroupCell, nullptr);
    EXPECT_EQ(const_cast<TKestGridTableSummaryCellGraphic *>(GroupCell)->GetDisplayText(), QStringLiteral("MAX=5"));
    KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("banded_summaries"));
}

TEST(BandedTableFeatures, FrozenRowsStayWhileTheRowsScroll)
{
    TBandedTestGrid Grid(4, 300);
    TwoBandsTwoRows(Grid);
    TKestGridModelController *Controller = Grid.View().GetModelController();
    Controller->SetFrozenPlace(FrozenTop);
    Controller->GetGridRow(5)->SetFrozen(true);
    Grid.Render();
    const auto FrozenTop = [&] {
        TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
        for (int Index = 0; Index < Layout.PoolSize(); ++Index)
            if (Layout.PoolRow(Index)->GetType() == FrozenData)
                return Layout.PoolRow(Index)->GetRect();
        return TRect();
    };
    const TRect Start = FrozenTop();
    ASSERT_GT(Start.Height(), 0);
    EXPECT_EQ(Start.Height(), Grid.View().GetDataRowHeight());
    Grid.View().TableLayout()->ScrollVer()->SetValue(40 * TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
    Grid.View().TableLayout()->DeferredRowsUpdate();
    EXPECT_EQ(FrozenTop(), Start);
}

TEST(BandedTableFeatures, ZoomScalesBandsColumnsAndBandRows)
{
    TBandedTestGrid Grid(4);
    TwoBandsTwoRows(Grid);
    const float Band = Grid.Band(0).GetWidth();
    const int BandRow = Grid.Cell(Grid.Band(1)).GetHeight();
    const float Column = Grid.Column(2).GetWidth();
    Grid.Options().SetZoomFactor(2);
    Grid.Layout();
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), 2 * Band);
    EXPECT_FLOAT_EQ(Grid.Column(2).GetWidth(), 2 * Column);
    EXPECT_GT(Grid.Cell(Grid.Band(1)).GetHeight(), BandRow * 3 / 2);
    EXPECT_EQ(Grid.Cell(Grid.Band(0)).GetWidth(), RoundHalfEven(2 * Band));
    // A larger band font makes band rows taller after the next layout.
    Grid.Options().SetZoomFactor(1);
    QFont Font = Grid.Options().GetBandFont();
    Font.setPointSizeF(Font.pointSizeF() * 2);
    Grid.Options().SetBandFont(Font);
    Grid.Layout();
    EXPECT_GT(Grid.Cell(Grid.Band(1)).GetHeight(), BandRow * 3 / 2);
}

TEST(BandedTableFeatures, CellButtonsShowInTheirColumnsCells)
{
    TBandedTestGrid Grid(4, 20);
    TwoBandsTwoRows(Grid);
    Grid.Column(1).AddButton(ChoiceButton, RightPosition, FixedPolicy, {}, {}, 16);
    Grid.Layout();
    auto *Cell = static_cast<TKestGridTableCellGraphic *>(VirtualRowOf(Grid.View(), 2, Data)->GetCellGraphic(1));
    ASSERT_EQ(Cell->Buttons().size(), 1u);
    Cell->UpdateButtonLayout();
    EXPECT_EQ(Cell->Buttons().front()->GetRect().Right, Cell->BoundedRect().Width());
    EXPECT_TRUE(static_cast<TKestGridTableCellGraphic *>(VirtualRowOf(Grid.View(), 2, Data)->GetCellGraphic(0))->Buttons().empty());
}

TEST(BandedTableFeatures, EditingACellOnTheSecondLine)
{
    std::vector<TMemoryTestModel::TRow> Values;
    for (int Row = 0; Row < 5; ++Row)
        Values.push_back({Variant(QStringLiteral("a%1").arg(Row)), Variant(QStringLiteral("b%1").arg(Row)),
                        Variant(QStringLiteral("c%1").arg(Row)), Variant(QStringLiteral("d%1").arg(Row))});
    TBandedTestGrid Grid(4, Values);
    TwoBandsTwoRows(Grid);
    Grid.View().SetCellFocus(1, 1, {}, {});
    ASSERT_TRUE(Grid.View().ShowEditor({eaActivateByKeyboardFocus}));
    Grid.Render();
    auto *Cell = static_cast<TKestGridTableCellGraphic *>(VirtualRowOf(Grid.View(), 1, Data)->GetCellGraphic(1));
    auto *Edit = dynamic_cast<QLineEdit *>(Cell->GetWidget());
    ASSERT_NE(Edit, nullptr);
    // The box covers the cell on the row's second line.
    EXPECT_EQ(Cell->GetTop(), Grid.Column(1).GetLayouterRow() * Cell->GetHeight());
    Edit->setText(QStringLiteral("typed"));
    Q_EMIT Edit->textEdited(Edit->text());
    ASSERT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.Model().RowValues(1)[1], Variant(QStringLiteral("typed")));
}

TEST(BandedTableFeatures, AutomaticRowHeightsPerCellLine)
{
    TTextRepositoryInstall Install;
    // Row 0's second-line value takes three lines of the test repository.
    std::vector<TMemoryTestModel::TRow> Values;
    for (int Row = 0; Row < 20; ++Row)
        Values.push_back({Variant(Row), Variant(Row == 0 ? QStringLiteral("012345678901234567890") : QStringLiteral("x")),
                        Variant(Row), Variant(Row)});
    TBandedTestGrid Grid(4, Values);
    TwoBandsTwoRows(Grid);
    Grid.Options().SetRowAutoHeight(true);
    Grid.Render();
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    ASSERT_TRUE(Layout.GetAutoHeight());
    const PKestGridRow Tall = Grid.View().GetModelController()->GetGridRow(0);
    const int *Heights = Layout.AutoHeights(Tall);
    ASSERT_NE(Heights, nullptr);
    EXPECT_EQ(Heights[1], 48);
    EXPECT_EQ(Heights[0], Layout.DefaultCellHeight());
    const int TallHeight = Layout.GetGridRowHeight(Tall, Layout.DefaultDataRowHeight(), Layout.DefaultGroupRowHeight(),
                                                   Layout.DefaultSummaryHeight(), false);
    EXPECT_GT(TallHeight, Layout.DefaultDataRowHeight());
    // The tall line moves the cell on it down within the row.
    const TKestGraphicPrimitive *Cell = VirtualRowOf(Grid.View(), 0, Data)->GetCellGraphic(1);
    EXPECT_EQ(Cell->GetHeight(), 48 + 1);

    // A cell spanning two lines switches automatic heights off, unless spans are ignored.
    Grid.Column(3).SetRowIndex(1);
    Grid.Column(2).SetRowSpan(2);
    Grid.Render();
    EXPECT_FALSE(Grid.View().GetRowsLayout()->GetAutoHeight());
    Grid.Options().SetIgnoreRowSpanForCells(true);
    Grid.Render();
    EXPECT_TRUE(Grid.View().GetRowsLayout()->GetAutoHeight());
}

// Page Down and Page Up over rows of two cell lines whose first line is 1 to 16 text lines
// high, in panels of many heights and both scroll styles: every row is shown whole on some
// page in either direction, and each press moves on (see WalkPages).
TEST(BandedTableFeatures, PagingNeverSkipsARowEitherWay)
{
    TTextRepositoryInstall Install;
    for (const TKestGridScrollItemStyle Style : {ScrollByItem, ScrollByPixel})
        for (const int Seed : {1, 5, 6})
            for (const int Height : {140, 233, 377, 530}) {
                SCOPED_TRACE(testing::Message() << "style " << int(Style) << " seed " << Seed << " height " << Height);
                TBandedTestGrid Grid(2, RowsOfManyHeights(40, Seed), 600, Height);
                Grid.Column(1).SetRowIndex(1);
                Grid.Options().SetScrollRowStyle(Style);
                Grid.Options().SetRowAutoHeight(true);
                Grid.Render();
                ASSERT_TRUE(Grid.View().GetRowsLayout()->GetAutoHeight());
                WalkPages(Grid, false);
                WalkPages(Grid, true);
            }
}

// A cell range between any two cells of A(C0 C1) B(C2 C3), either end first, selects the
// columns from one to the other as the view shows them: C0 C1 C2 C3.
TEST(BandedTableFeatures, ACellRangeAcrossBandsRunsAsTheColumnsShow)
{
    TBandedTestGrid Grid(4);
    TKestGridTableBand *B = Grid.View().AddBand(QStringLiteral("B"));
    Grid.Column(2).SetBandIndex(Grid.View().IndexOfBand(B));
    Grid.Column(3).SetBandIndex(Grid.View().IndexOfBand(B));
    Grid.Options().SetSelectionPolicy(MultiCellSelection);
    Grid.Layout();
    const TKestGridModelController &Controller = *Grid.View().GetModelController();
    for (int From = 0; From < 4; ++From)
        for (int To = 0; To < 4; ++To) {
            SCOPED_TRACE(testing::Message() << "C" << From << " to C" << To);
            Grid.View().SelectRange(1, 2, From, To, {sopClear, sopSelect});
            for (int Column = 0; Column < 4; ++Column) {
                const bool Inside = Column >= std::min(From, To) && Column <= std::max(From, To);
                for (const int Row : {0, 1, 2, 3})
                    EXPECT_EQ(Controller.IsCellSelected(Row, Column), Inside && Row >= 1 && Row <= 2)
                        << "row " << Row << " column " << Column;
            }
        }
}

// One row (cell) at most selected: every key, with Ctrl and Shift, leaves the focused one
// selected, over two bands with a second cell line.
TEST(BandedTableFeatures, EveryKeyLeavesTheFocusedRowSelected)
{
    TBandedTestGrid Grid(4, 30, 600, 200);
    TwoBandsTwoRows(Grid);
    ExpectKeysKeepTheFocusSelected(Grid);
}

// Under group footers, a collapsed group row is followed by the next group row at once while
// no grouping sums anything up, in both views, grouped by hand or by a layout file of the
// other view; with a group summary its footer follows it again. A group's last data row
// keeps its (empty) footer.
TEST(BandedTableFeatures, NoEmptyFooterUnderACollapsedGroupRow)
{
    TTextRepositoryInstall Install;
    std::vector<TMemoryTestModel::TRow> Values;
    for (int Row = 0; Row < 12; ++Row)
        Values.push_back({Variant(Row / 3), Variant(Row), Variant(Row * 10), Variant(1)});
    // A table view's file: footers on, grouped by C0.
    TTableTestGrid Source(4, Values, 600, 600);
    Source.Options().SetGroupSummaryPlace(GroupSummaryFooter);
    Source.Column(0).SetGroupIndex(0);
    Source.Layout();
    const QByteArray File = SaveLayoutBytes(Source.Grid());
    for (const auto Type : {TKestCustomDataGrid::TableView, TKestCustomDataGrid::BandedTableView})
        for (const bool ByFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << "view " << int(Type) << (ByFile ? ", by file" : ", by hand"));
            TTableTestGrid Grid(4, Values, 600, 600, Type);
            if (Type == TKestCustomDataGrid::BandedTableView)
                static_cast<TKestGridBandedTableColumn &>(Grid.Column(3)).SetRowIndex(1);
            if (ByFile) {
                ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), File)) << Grid.Grid().GetLayoutError().toStdString();
            } else {
                Grid.Options().SetGroupSummaryPlace(GroupSummaryFooter);
                Grid.Column(0).SetGroupIndex(0);
            }
            Grid.View().GetModelController()->CollapseAllGroup();
            Grid.Layout();
            ASSERT_EQ(Grid.View().GetRowCount(), 4);
            const int GroupHeight = Grid.View().GetRowsLayout()->DefaultGroupRowHeight();
            EXPECT_EQ(Grid.View().GetScrollViewHeight(), 4 * GroupHeight);
            const int Footer = Grid.View().GetRowsLayout()->DefaultSummaryHeight();
            Grid.Column(2).SetDefaultGroupSummary(SummarySum);
            Grid.Layout();
            EXPECT_EQ(Grid.View().GetScrollViewHeight(), 4 * (GroupHeight + Footer));
            Grid.Column(2).SetDefaultGroupSummary(SummaryNone);
            Grid.Layout();
            EXPECT_EQ(Grid.View().GetScrollViewHeight(), 4 * GroupHeight);
            // An expanded group ends in its footer, summaries or not.
            Grid.View().GetRow(0)->SetExpanded(true);
            Grid.Layout();
            EXPECT_EQ(Grid.View().GetScrollViewHeight(),
                      4 * GroupHeight + 3 * Grid.View().GetRowsLayout()->DefaultDataRowHeight() + Footer);
        }
}

// Typing over a focused cell reaches the editor it opens, as in the table view.
TEST(BandedTableFeatures, TypingOverAFocusedCellStoresWhatWasTyped)
{
    CheckTypingOverFocusedCells(TKestCustomDataGrid::BandedTableView);
}

// The paste keys on a picture cell outside edit mode paste the clipboard's picture into it.
TEST(BandedTableFeatures, APasteKeyOnAPictureCellPastesTheClipboardsPicture)
{
    CheckPastingIntoFocusedPictureCells(TKestCustomDataGrid::BandedTableView);
}
