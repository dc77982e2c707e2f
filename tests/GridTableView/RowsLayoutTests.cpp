// The virtual rows: the pool covers the panel, rows that stay are recycled, frozen rows
// stay put, group footers follow their groups.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridEventArgs.h"
#include "KestGridFilter.h"
#include "KestGridModelController.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableGroupRows.h"
#include "KestGridTableQuickRowButton.h"
#include "KestGridTableRowsLayout.h"

#include "KestEffects.h"
#include "KestPainter.h"

#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace KestKeys;

namespace {

class RowsLayout : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

TKestGridVirtualRowsLayout &RowsOf(const TTableTestGrid &Grid)
{
    return *Grid.View().GetRowsLayout();
}

// The shown rows of the pool in top order: grid row index and the virtual row object.
std::vector<std::pair<int, const TKestGridTableVirtualRow *>> ShownRows(const TTableTestGrid &Grid)
{
    std::vector<std::pair<int, const TKestGridTableVirtualRow *>> Rows;
    TKestGridVirtualRowsLayout &Layout = RowsOf(Grid);
    std::vector<const TKestGridTableVirtualRow *> All;
    for (int Index = 0; Index < Layout.PoolSize(); ++Index)
        All.push_back(Layout.PoolRow(Index));
    All.push_back(Layout.GetFocusedRow());
    for (const TKestGridTableVirtualRow *Row : All)
        if (Row->GetType() == Data)
            Rows.emplace_back(Row->RowIndex(), Row);
    std::sort(Rows.begin(), Rows.end(), [](auto &A, auto &B) { return A.first < B.first; });
    return Rows;
}

void ScrollRows(TTableTestGrid &Grid, int Rows)
{
    Grid.View().TableLayout()->ScrollVer()->SetValue(Rows * TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
    Grid.View().TableLayout()->DeferredRowsUpdate();
}

} // namespace

TEST_F(RowsLayout, RendersTheModelRows)
{
    TTableTestGrid Grid(4, 200);
    const QImage Image = Grid.Render();
    Image.save(QStringLiteral("/tmp/rows_plain.png"));
    const auto Rows = ShownRows(Grid);
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows.front().first, 0);
    // The rows fill the panel: the last shown row reaches its bottom.
    const int PanelHeight = Grid.View().GetLayout()->RowsPanel()->GetHeight();
    const int RowHeight = Grid.View().GetDataRowHeight();
    EXPECT_GE(int(Rows.size()) * RowHeight, PanelHeight);
}

TEST_F(RowsLayout, ScrollingOneRowRecyclesTheRowsThatStayAndReadsOnlyTheEnteringRow)
{
    TTableTestGrid Grid(4, 1000);
    // A fading cell loads on the paint after the one that starts its fade: two renders
    // finish each step.
    const auto Settle = [&Grid] {
        Grid.Render();
        Grid.Render();
    };
    Settle();
    // Warm: every pooled row has painted once.
    ScrollRows(Grid, 30);
    Settle();
    ScrollRows(Grid, 10);
    Settle();
    const auto Before = ShownRows(Grid);
    const int ReadsBefore = Grid.Model().Reads;

    ScrollRows(Grid, 11);
    Settle();
    const auto After = ShownRows(Grid);
    ASSERT_GT(Before.size(), 3u);
    EXPECT_EQ(After.front().first, 11);
    std::map<int, const TKestGridTableVirtualRow *> Old(Before.begin(), Before.end());
    int Kept = 0;
    for (const auto &[Index, Row] : After)
        if (Old.count(Index)) {
            EXPECT_EQ(Old[Index], Row) << "row " << Index;
            ++Kept;
        }
    EXPECT_EQ(Kept, int(After.size()) - 1);
    // Only the entering row's four cells read the model.
    EXPECT_EQ(Grid.Model().Reads - ReadsBefore, 4);
}

TEST_F(RowsLayout, ThePoolCoversThePanelAtAnyZoomAndHeight)
{
    struct Case
    {
        int Height;
        float Zoom;
    };
    for (const Case C : {Case{300, 1.0f}, Case{300, 0.25f}, Case{3000, 0.25f}, Case{3000, 1.0f}}) {
        TTableTestGrid Grid(2, 5000, 400, C.Height);
        Grid.Options().SetZoomFactor(C.Zoom);
        Grid.Render();
        const auto Rows = ShownRows(Grid);
        const int Panel = Grid.View().GetLayout()->RowsPanel()->GetHeight();
        ASSERT_FALSE(Rows.empty());
        const TKestGridTableVirtualRow *Last = Rows.back().second;
        EXPECT_GE(Last->GetRect().Bottom, Panel) << C.Height << " at " << C.Zoom;
        EXPECT_EQ(Rows.back().first - Rows.front().first + 1, int(Rows.size()));
    }
}

TEST_F(RowsLayout, FrozenRowsStayPutAtAnyScrollPosition)
{
    TTableTestGrid Grid(3, 500);
    TKestGridModelController *Controller = Grid.View().GetModelController();
    Controller->SetFrozenPlace(FrozenTop);
    Controller->GetGridRow(5)->SetFrozen(true);
    Controller->SetFrozenPlace(FrozenBottom);
    Controller->GetGridRow(9)->SetFrozen(true);
    Grid.Render();
    ASSERT_EQ(Controller->GetFrozenTopGridRowCount(), 1);
    ASSERT_EQ(Controller->GetFrozenBottomGridRowCount(), 1);
    TKestGridVirtualRowsLayout &Layout = RowsOf(Grid);
    const auto FrozenRects = [&] {
        std::vector<TRect> Rects;
        for (int Index = 0; Index < Layout.PoolSize(); ++Index)
            if (Layout.PoolRow(Index)->GetType() == FrozenData)
                Rects.push_back(Layout.PoolRow(Index)->GetRect());
        return Rects;
    };
    const auto Start = FrozenRects();
    ASSERT_EQ(Start.size(), 2u);
    for (int Rows : {1, 17, 300, 497}) {
        ScrollRows(Grid, Rows);
        EXPECT_EQ(FrozenRects(), Start) << "scrolled " << Rows;
    }
    // The frozen rows are never reported as visible rows of the scrolled area.
    EXPECT_FALSE(Grid.View().IsRowShowing(0));
}

TEST_F(RowsLayout, AControllerRebuildLeavesNoStaleGridRows)
{
    TTableTestGrid Grid(3, 300);
    Grid.Render();
    Grid.Column(1).SetSortOrder(SortDescending);
    TKestGridModelController *Controller = Grid.View().GetModelController();
    TKestGridVirtualRowsLayout &Layout = RowsOf(Grid);
    for (int Index = 0; Index < Layout.PoolSize(); ++Index) {
        const TKestGridTableVirtualRow *Row = Layout.PoolRow(Index);
        if (Row->GetGridRow()) {
            EXPECT_EQ(Row->GetGridRow(), Controller->GetGridRow(Row->GetGridRow()->GetRowIndex()));
        }
    }
    // The view followed the focused record to the end; the rows shown are the last ones.
    const auto Rows = ShownRows(Grid);
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Grid.View().GetFocusedRowIndex(), 299);
    EXPECT_EQ(Rows.back().first, 299);
}

// Back in the event loop after a pass, the controller keeps only the grid rows the virtual
// rows show: the rows array stays the size of the screen however far the view jumps, and
// what holds a row (virtual rows, the top and bottom rows, the focused row, frozen rows,
// the selection) still finds it.
TEST_F(RowsLayout, JumpingFarKeepsOnlyTheShownGridRows)
{
    TTableTestGrid Grid(3, 100000);
    TKestGridModelController *Controller = Grid.View().GetModelController();
    Controller->SetFrozenPlace(FrozenTop);
    Controller->GetGridRow(3)->SetFrozen(true);
    Controller->SetFrozenPlace(FrozenBottom);
    Controller->GetGridRow(99990)->SetFrozen(true);
    Controller->SetCellFocus(Controller->GetGridRow(20), 1);
    Grid.View().GetOptions()->SetSelectionPolicy(MultiRowSelection);
    Grid.View().SelectRange(30, 32, 0, 2, TKestGridSelectionOperation{sopSelect});
    Grid.Render();
    const auto BackInTheEventLoop = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    BackInTheEventLoop();
    TKestGridVirtualRowsLayout &Layout = RowsOf(Grid);
    for (int Rows : {50000, 123, 99000, 7777, 31000, 88000, 0, 60000, 15, 45000}) {
        SCOPED_TRACE(Rows);
        ScrollRows(Grid, Rows);
        Grid.Render();
        BackInTheEventLoop();
        // The shown rows' blocks (at most two), those of the frozen rows and of the focused row.
        EXPECT_LE(Controller->GetAllocatedGridRowCount(), 5 * TKestGridRowArray::BlockSize);
        const auto Shown = ShownRows(Grid);
        ASSERT_FALSE(Shown.empty());
        EXPECT_EQ(Shown.front().first, Rows + 1);
        for (const auto &[Index, Row] : Shown) {
            ASSERT_NE(Row->GetGridRow(), nullptr);
            EXPECT_EQ(Row->GetGridRow()->GetRowIndex(), Index);
        }
        EXPECT_EQ(Layout.GetTopRow()->GetRowIndex(), Shown.front().first);
        EXPECT_GE(Layout.GetBottomRow()->GetRowIndex(), Shown.back().first - 1) << "the last row may be cut";
        std::set<int> Frozen;
        for (int Index = 0; Index < Layout.PoolSize(); ++Index)
            if (Layout.PoolRow(Index)->GetType() == FrozenData)
                Frozen.insert(Layout.PoolRow(Index)->GetGridRow()->GetModelRowIndex());
        EXPECT_EQ(Frozen, (std::set<int>{3, 99990}));
        EXPECT_EQ(Controller->GetFocusedRow()->GetModelRowIndex(), 20);
        EXPECT_TRUE(Controller->IsRowSelected(30));
    }
    // Back at the top, the focused row's cells show its values.
    ScrollRows(Grid, 0);
    Grid.Render();
    BackInTheEventLoop();
    EXPECT_EQ(Layout.GetVirtualRowByPosY(0)->GetGridRow()->GetModelRowIndex(), 0);
    EXPECT_FALSE(Grid.Render().isNull());
}

// An event's arguments keep their row by index: a handler that jumps away lets the row's
// block go, and the arguments still answer the row.
TEST_F(RowsLayout, EventArgumentsFindTheirRowAfterItsBlockWasFreed)
{
    TTableTestGrid Grid(3, 100000);
    Grid.Render();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    TKestGridRowClickEventArgs Click(Controller->GetGridRow(5));
    TKestGridEditorEventArgs Editor(nullptr, Controller->GetGridRow(6), {});
    TKestGridRowRemovingEventArgs Removing(Controller->GetGridRow(7), 1);
    TKestGridCellButtonClickEventArgs Button(0, nullptr, Controller->GetGridRow(8));
    ScrollRows(Grid, 70000);
    Grid.Render();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_LE(Controller->GetAllocatedGridRowCount(), 2 * TKestGridRowArray::BlockSize);
    const std::pair<PKestGridRow, int> Rows[] = {
        {Click.GetRow(), 5}, {Editor.GetRow(), 6}, {Removing.GetRow(), 7}, {Button.GetRow(), 8}};
    for (const auto &[Row, Index] : Rows) {
        ASSERT_NE(Row, nullptr);
        EXPECT_EQ(Row->GetRowIndex(), Index);
        EXPECT_EQ(Row->GetModelRowIndex(), Index);
    }
}

// Page by page through a grouped view with footers, a frozen row and an open editor, the
// deferred deletes running after every key: the focused row, its editor, group rows and
// footers are found again from row indexes each time (run under ASan).
TEST_F(RowsLayout, PagingThroughAGroupedViewWhileRowsAreFreed)
{
    std::vector<TMemoryTestModel::TRow> Data;
    for (int Row = 0; Row < 3000; ++Row)
        Data.push_back({Variant(Row % 7), Variant(Row), Variant(QStringLiteral("t%1").arg(Row))});
    TTableTestGrid Grid(3, Data);
    Grid.Options().SetGroupSummaryPlace(GroupSummaryFooter);
    Grid.Column(0).SetGroupIndex(0);
    Grid.View().ExpandAll();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    Controller->SetFrozenPlace(FrozenTop);
    Controller->GetGridRow(3)->SetFrozen(true);
    Grid.View().SetCellFocus(2, 1, {}, {eaOtherMouseEvents});
    Grid.Render();
    ASSERT_TRUE(Grid.View().ShowEditor({eaActivateByKeyboardFocus}));
    const auto BackInTheEventLoop = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    int Focused = Grid.View().GetFocusedRowIndex();
    for (int Page = 0; Page < 40; ++Page) {
        SCOPED_TRACE(Page);
        uint16_t Key = Page < 30 ? vkNext : vkPrior;
        char16_t Char = 0;
        Grid.View().ViewKeyDown(Key, Char, {});
        Grid.Layout();
        Grid.Render();
        BackInTheEventLoop();
        const int Now = Grid.View().GetFocusedRowIndex();
        EXPECT_TRUE(Page < 30 ? Now > Focused : Now < Focused) << Focused << " -> " << Now;
        Focused = Now;
        const PKestGridRow Row = Controller->GetFocusedRow();
        ASSERT_NE(Row, nullptr);
        EXPECT_EQ(Row->GetRowIndex(), Now);
        EXPECT_LE(Controller->GetAllocatedGridRowCount(), 4 * TKestGridRowArray::BlockSize);
        EXPECT_FALSE(ShownRows(Grid).empty());
        if (Row->GetType() == DataRow) {
            EXPECT_TRUE(Grid.View().ShowEditor({eaActivateByKeyboardFocus}));
        }
    }
    EXPECT_TRUE(Grid.View().PostEditor());
    // A group row freed and made again still collapses its group.
    const int GroupRowIndex = Controller->ModelGroup(1)->RowIndex;
    BackInTheEventLoop();
    Controller->GetGridRow(GroupRowIndex)->SetExpanded(false);
    EXPECT_FALSE(Controller->ModelGroup(1)->Expanded);
    EXPECT_FALSE(Grid.Render().isNull());
}

TEST_F(RowsLayout, GroupFootersFollowEveryClosingLevelInnermostFirst)
{
    // Two levels: column 0 in {0, 1}, column 1 in {0, 1}; two rows per inner group.
    std::vector<TMemoryTestModel::TRow> Data;
    for (int Row = 0; Row < 8; ++Row)
        Data.push_back({Variant(Row / 4), Variant((Row / 2) % 2), Variant(Row)});
    TTableTestGrid Grid(3, Data, 600, 900);
    Grid.Options().SetGroupSummaryPlace(GroupSummaryFooter);
    Grid.Column(0).SetGroupIndex(0);
    Grid.Column(1).SetGroupIndex(1);
    Grid.View().ExpandAll();
    Grid.Render();
    TKestGridVirtualRowsLayout &Layout = RowsOf(Grid);
    std::vector<std::pair<int, const TKestGridTableVirtualRow *>> Rows;
    std::vector<const TKestGridTableVirtualRow *> All;
    for (int Index = 0; Index < Layout.PoolSize(); ++Index)
        All.push_back(Layout.PoolRow(Index));
    All.push_back(Layout.GetFocusedRow());
    for (const TKestGridTableVirtualRow *Row : All)
        if (Row->GetType() != Undefined)
            Rows.emplace_back(Row->GetRect().Top, Row);
    std::sort(Rows.begin(), Rows.end(), [](auto &A, auto &B) { return A.first < B.first; });
    QString Sequence;
    for (const auto &[Top, Row] : Rows)
        Sequence += Row->GetType() == Group ? 'G' : Row->GetType() == Summary ? 'S' : 'D';
    // G(0) G(0,0) D D S G(0,1) D D S S G(1) G(1,0) D D S G(1,1) D D S S
    EXPECT_EQ(Sequence, QStringLiteral("GGDDSGDDSSGGDDSGDDSS"));
    // The scroll range counts the footers too.
    Grid.Options().SetScrollRowStyle(ScrollByPixel);
    Grid.View().ResetAutoHeightInfo();
    const int Data_ = Grid.View().GetDataRowHeight(), GroupH = Grid.View().GetGroupRowFullHeight(),
              Sum = Grid.View().GetSummaryRowHeight();
    EXPECT_EQ(Grid.View().GetScrollViewHeight(), 6 * GroupH + 8 * Data_ + 6 * Sum);
}

TEST_F(RowsLayout, ThePrinterLayoutKeepsItsRowsAwayFromTheScreenAndNeverFades)
{
    TTableTestGrid Grid(3, 20);
    Grid.Layout();
    ASSERT_TRUE(Grid.Options().GetFastScrollEffect());
    {
        TKestGridPrinterRowsLayout Printer(&Grid.View());
        Printer.Initialize();
        Printer.CreateVirtualRows(4);
        EXPECT_FALSE(Printer.GetFastScrollEffect());
        ASSERT_EQ(Printer.PoolSize(), 4);
        for (int Index = 0; Index < Printer.PoolSize(); ++Index) {
            EXPECT_EQ(Printer.PoolRow(Index)->GetDataRowGP()->ParentGP(), Printer.FakeParent());
            EXPECT_EQ(Printer.PoolRow(Index)->GetQuickRowButtonGP()->ParentGP(), Printer.FakeParent());
            // Group rows too: under the screen's rows panel they would show there, and the
            // panel would free them a second time if it went first.
            EXPECT_EQ(Printer.PoolRow(Index)->GetGroupRowGP()->ParentGP(), Printer.FakeParent());
            EXPECT_EQ(Printer.PoolRow(Index)->GetGroupIndentGP()->ParentGP(), Printer.FakeParent());
        }
        EXPECT_EQ(Printer.GetFocusedRow()->GetDataRowGP()->ParentGP(), Printer.FakeParent());
        EXPECT_EQ(Printer.FakeParent()->ParentGP(), nullptr);
        // Its cells ask it, not the screen's layout, whether to fade: they never do.
        Printer.PoolRow(0)->DoInitialize(Grid.View().GetModelController()->GetGridRow(3), Data);
        const TKestGridTableCellGraphic *Cell = Printer.PoolRow(0)->GetCellGraphic(1);
        ASSERT_NE(Cell, nullptr);
        ASSERT_TRUE(Cell->GetUseEffect());
        QImage Image(Cell->GetWidth() + 1, Cell->GetHeight() + 1, QImage::Format_ARGB32_Premultiplied);
        QPainter Canvas(&Image);
        TKestPainter Painter(Canvas, 1.0f);
        const_cast<TKestGridTableCellGraphic *>(Cell)->PaintEvent(Painter);
        EXPECT_FALSE(Cell->IsDataDirty()); // loaded at once, not held back for a fade
        EXPECT_EQ(Grid.Grid().Effects().FindEffect(Cell), nullptr);
    }
    // The screen's rows are untouched and still paint.
    const QImage Image = Grid.Render();
    EXPECT_FALSE(Image.isNull());
    EXPECT_GT(Grid.View().GetRowsLayout()->PoolSize(), 0);
}

// Rows sorted, grouped or filtered anew keep the focused record; the view follows it, so
// it shows and the next key moves on from there. Expanding a group elsewhere, while the
// user has scrolled away from the focus, leaves the view where it is.
TEST_F(RowsLayout, TheViewFollowsTheFocusedRecordIntoTheNewOrder)
{
    const auto Rows = [] {
        std::vector<TMemoryTestModel::TRow> Data;
        for (int Row = 0; Row < 400; ++Row)
            Data.push_back({Variant(Row % 4), Variant(Row), Variant(QStringLiteral("t%1").arg(Row))});
        return Data;
    };
    struct TCase
    {
        const char *Name;
        std::function<void(TTableTestGrid &)> Reorder;
    };
    const TCase Cases[] = {
        {"sorted descending", [](TTableTestGrid &G) { G.Column(1).SetSortOrder(SortDescending); }},
        {"grouped, the groups expanded", [](TTableTestGrid &G) {
             InViewUpdate(G.View(), [&] {
                 G.Column(0).SetGroupIndex(0);
                 G.View().ExpandAll();
             });
         }},
        {"filtered", [](TTableTestGrid &G) {
             TKestGridFilter &Filter = *G.View().GetFilter();
             auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
             Group->AddValue(1, DisplayRole, Variant(50), FilterGreaterEqual, FilterAnd);
             Filter.SetCondition(std::move(Group), false);
             G.View().ShowFilterPanel();
         }},
    };
    for (const TKestGridScrollItemStyle Style : {ScrollByItem, ScrollByPixel})
        for (const TCase &C : Cases) {
            SCOPED_TRACE(testing::Message() << C.Name << " style " << int(Style));
            TTableTestGrid Grid(3, Rows());
            Grid.Options().SetScrollRowStyle(Style);
            Grid.View().SetFocusedRowIndex(70, {}, {eaOtherMouseEvents});
            Grid.View().ScrollToRow(70, true);
            Grid.Render();
            const int Record = Grid.View().GetFocusedRow()->GetModelRowIndex();
            C.Reorder(Grid);
            Grid.Render();
            const int Focused = Grid.View().GetFocusedRowIndex();
            ASSERT_EQ(Grid.View().GetFocusedRow()->GetModelRowIndex(), Record);
            EXPECT_TRUE(Grid.View().IsRowShowing(Focused)) << "row " << Focused;
            uint16_t Key = vkDown;
            char16_t Char = 0;
            Grid.View().ViewKeyDown(Key, Char, {});
            EXPECT_EQ(Grid.View().GetFocusedRowIndex(), Focused + 1);
        }

    TTableTestGrid Grid(3, Rows());
    Grid.Column(0).SetGroupIndex(0);
    Grid.View().ExpandAll();
    Grid.View().SetFocusedRowIndex(2, {}, {eaOtherMouseEvents});
    Grid.Render();
    ScrollRows(Grid, 150);
    Grid.Render();
    const int Top = RowsOf(Grid).GetTopRow()->GetRowIndex();
    const int LastGroupRow = Grid.View().GetModelController()->ModelGroup(3)->RowIndex;
    Grid.View().GetModelController()->GetGridRow(LastGroupRow)->SetExpanded(false);
    Grid.Render();
    EXPECT_EQ(RowsOf(Grid).GetTopRow()->GetRowIndex(), Top);
}
