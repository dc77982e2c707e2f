// The fixed column blocks under every way of reordering: visual indexes, fixed kinds,
// header drops, field chooser drops, visibility and layout files. Left-fixed columns stay
// first and right-fixed ones last, every shown column is painted in its block, and the
// layout the view saves loads back to the same bytes.

#include "FixedBlockCheck.h"
#include "TableTestGrid.h"

#include "KestGridFieldChooser.h"
#include "KestGridTableDragObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

std::vector<TKestGridTableColumnBase *> ShownTableColumns(const TTableTestGrid &Grid)
{
    std::vector<TKestGridTableColumnBase *> Result;
    for (TKestGridColumnBase *Column : Grid.View().ShownColumns())
        Result.push_back(static_cast<TKestGridTableColumnBase *>(Column));
    return Result;
}

// Empty when the whole visual order (hidden columns included) runs left, none, right.
QString OrderFault(const TTableTestGrid &Grid)
{
    int Previous = 0;
    for (const int Model : Grid.VisualOrder()) {
        const int Rank = FixedBlockOrder(Grid.Column(Model).GetFixedKind());
        if (Rank < Previous)
            return QStringLiteral("column %1 (kind %2) out of its block").arg(Model).arg(Grid.Column(Model).GetFixedKind());
        Previous = Rank;
    }
    return QString();
}

QString Fault(const TTableTestGrid &Grid)
{
    const std::vector<TKestGridTableColumnBase *> Shown = ShownTableColumns(Grid);
    const QString Order = OrderFault(Grid);
    return Order.isEmpty() ? FixedBlockFault(Grid.View(), Shown, Shown) : Order;
}

std::string OrderText(const TTableTestGrid &Grid)
{
    std::string Text;
    for (const int Model : Grid.VisualOrder()) {
        const TKestGridTableColumn &Column = Grid.Column(Model);
        Text += (Text.empty() ? "" : " ") + std::to_string(Model) + "LNR"[FixedBlockOrder(Column.GetFixedKind())] +
                (Column.IsVisible() ? "" : "h");
    }
    return Text;
}

} // namespace

// The case of the report: some columns fixed, then every column given a visual index in
// shuffled order. Each place in another block becomes the nearest place in the column's.
TEST(FixedBlocks, ShuffledVisualIndexesKeepTheBlocks)
{
    for (unsigned Seed = 1; Seed <= 40; ++Seed) {
        std::mt19937 Random(Seed);
        const int Count = 4 + int(Random() % 6);
        TTableTestGrid Grid(Count, 5, 900);
        for (int Index = 0; Index < Count; ++Index)
            if (Random() % 3 == 0)
                Grid.Column(Index).SetFixedKind(Random() % 2 ? FixedLeft : FixedRight);
        std::vector<int> Columns(static_cast<size_t>(Count));
        std::iota(Columns.begin(), Columns.end(), 0);
        std::shuffle(Columns.begin(), Columns.end(), Random);
        for (int Index = 0; Index < Count; ++Index)
            Grid.Column(Columns[size_t(Index)]).SetVisualIndex(Index);
        Grid.Layout();
        ASSERT_EQ(Fault(Grid).toStdString(), "") << "seed " << Seed << ": " << OrderText(Grid);
        const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
        ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes));
        EXPECT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << "seed " << Seed;
    }
    // Within its block a column takes exactly the place asked for.
    TTableTestGrid Grid(6);
    Grid.Column(4).SetFixedKind(FixedLeft);
    Grid.Column(5).SetFixedKind(FixedLeft);
    Grid.Column(0).SetFixedKind(FixedRight);
    ASSERT_EQ(Grid.VisualOrder(), (std::vector<int>{4, 5, 1, 2, 3, 0}));
    Grid.Column(1).SetVisualIndex(0); // into the left block: its first scrolling place
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{4, 5, 1, 2, 3, 0}));
    Grid.Column(1).SetVisualIndex(5); // into the right block: its last scrolling place
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{4, 5, 2, 3, 1, 0}));
    Grid.Column(5).SetVisualIndex(0);
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{5, 4, 2, 3, 1, 0}));
    Grid.Column(0).SetVisualIndex(2);
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{5, 4, 2, 3, 1, 0}));
    EXPECT_THROW(Grid.Column(0).SetVisualIndex(6), std::out_of_range);
}

// A column dropped among the field chooser's items, or onto a view that shows no column,
// takes the nearest place in its own block.
TEST(FixedBlocks, FieldChooserAndEmptyViewDropsStayInTheBlock)
{
    TTableTestGrid Grid(5, 5, 600, 400);
    Grid.Column(3).SetFixedKind(FixedLeft);
    Grid.Column(1).SetFixedKind(FixedRight);
    ASSERT_EQ(Grid.VisualOrder(), (std::vector<int>{3, 0, 2, 4, 1}));
    TKestGridFieldChooserPrimitive &Chooser = Grid.OpenFieldChooser();
    for (size_t Tab = 0; Tab < 5; ++Tab) {
        for (const bool Upper : {true, false}) {
            for (const int Dragged : {0, 1, 3}) {
                // The drops rebuild the items.
                Chooser.ColumnsUpdated();
                Grid.Layout();
                TKestGridFieldChooserPanel *Panel = Chooser.GetPanel0();
                ASSERT_EQ(Panel->VisibleTabs().size(), 5u);
                TKestGridTabColumnPrimitiveBase *Item = Panel->VisibleTabs()[Tab];
                TKestGridTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(Dragged), &Grid.Cell(Dragged));
                const TRect R = Item->GetRect();
                ASSERT_TRUE(Drag.CheckDropFieldChooserTarget(TPoint(R.Left + 2, Upper ? R.Top + 1 : R.Bottom - 1), Panel,
                                                             &Grid.Column(Dragged)));
                Drag.SetTarget(Item);
                Drag.AcceptEvent();
                Grid.Layout();
                ASSERT_EQ(Fault(Grid).toStdString(), "") << OrderText(Grid);
            }
        }
    }
    // No column shown: the drop's place 0 is the first place of the column's block.
    for (int Index = 0; Index < 5; ++Index)
        Grid.Column(Index).SetVisible(false);
    Grid.Layout();
    TKestGridTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(1), &Grid.Cell(1));
    ASSERT_TRUE(Drag.CheckDropColumnTarget(TPoint(10, 10), nullptr, nullptr));
    Drag.SetTarget(&Grid.Header());
    Drag.AcceptEvent();
    Grid.Layout();
    EXPECT_EQ(Fault(Grid).toStdString(), "") << OrderText(Grid);
    EXPECT_TRUE(Grid.Column(1).IsVisible());
}

// Random reorders, fixed kinds, header and field chooser drops, visibility, scrolling and
// foreign layout files; after every step the blocks hold where they are painted and the
// view's own layout loads back to the same bytes and the same order.
TEST(FixedBlocks, RandomReordersKeepTheBlocksAndTheLayoutRoundTrips)
{
    const TKestGridColumnFixedKind Kinds[] = {FixedNone, FixedLeft, FixedRight};
    for (unsigned Seed = 1; Seed <= 100; ++Seed) {
        std::mt19937 Random(Seed);
        const auto Pick = [&](int Count) { return int(Random() % unsigned(std::max(1, Count))); };
        const int Count = 3 + Pick(8);
        TTableTestGrid Grid(Count, 5, 500 + Pick(400), 360);
        TKestGridTableView &View = Grid.View();
        if (Seed % 3 == 0)
            Grid.Options().SetColumnAutoWidth(true);
        TKestGridFieldChooserPanel *Panel = Seed % 2 ? Grid.OpenFieldChooser().GetPanel0() : nullptr;
        Grid.Layout();
        for (int Step = 0; Step < 30; ++Step) {
            const int Op = Pick(8);
            TKestGridTableColumn &Column = Grid.Column(Pick(Count));
            const int ColumnIndex = Column.GetDataBinding()->GetColumn();
            std::string What;
            if (Op == 0) {
                const int Index = Pick(Count);
                What = "visual index " + std::to_string(ColumnIndex) + " -> " + std::to_string(Index);
                Column.SetVisualIndex(Index);
            } else if (Op == 1 || Op == 2) {
                const TKestGridColumnFixedKind Kind = Kinds[Pick(3)];
                What = "fixed kind " + std::to_string(ColumnIndex) + " -> " + std::to_string(Kind);
                Column.SetFixedKind(Kind);
            } else if (Op == 3) {
                What = "visible " + std::to_string(ColumnIndex);
                if (!Column.IsVisible() || View.ShownColumns().size() > 1)
                    Column.SetVisible(!Column.IsVisible());
            } else if (Op == 4 || Op == 5) {
                const std::vector<TKestGridTableColumnBase *> Shown = ShownTableColumns(Grid);
                auto *Target = static_cast<TKestGridTableColumn *>(Shown[size_t(Pick(int(Shown.size())))]);
                TKestGridTableColumnGraphic &Cell = *Target->HeaderCell();
                const bool Right = Pick(2);
                What = "header drop " + std::to_string(ColumnIndex) + (Right ? " right of " : " left of ") +
                       std::to_string(Target->GetDataBinding()->GetColumn());
                TKestGridTableDragColumnObject Drag(&View, TPoint(5, 5), &Column, Column.HeaderCell());
                if (Drag.CheckDropColumnTarget(TPoint(Right ? Cell.GetWidth() - 2 : 2, Cell.GetHeight() / 2), Target, &Cell)) {
                    EXPECT_EQ(Column.GetFixedKind(), Target->GetFixedKind()) << What;
                    Drag.SetTarget(&Cell);
                    Drag.AcceptEvent();
                }
            } else if (Op == 6 && Panel) {
                View.GetLayout()->GetFieldChooser()->ColumnsUpdated();
                Grid.Layout();
                Panel = View.GetLayout()->GetFieldChooser()->GetPanel0();
                const std::vector<TKestGridTabColumnPrimitiveBase *> Tabs = Panel->VisibleTabs();
                if (!Tabs.empty()) {
                    TKestGridTabColumnPrimitiveBase *Item = Tabs[size_t(Pick(int(Tabs.size())))];
                    const TRect R = Item->GetRect();
                    const bool Upper = Pick(2);
                    What = "field chooser drop " + std::to_string(ColumnIndex);
                    TKestGridTableDragColumnObject Drag(&View, TPoint(5, 5), &Column, Column.HeaderCell());
                    if (Drag.CheckDropFieldChooserTarget(TPoint(R.Left + 2, Upper ? R.Top + 1 : R.Bottom - 1), Panel, &Column)) {
                        Drag.SetTarget(Item);
                        Drag.AcceptEvent();
                    }
                }
            } else {
                // A layout saved by a view with other fixed kinds and another order.
                TTableTestGrid Other(Count, 5, 600);
                for (int Index = 0; Index < Count; ++Index) {
                    Other.Column(Index).SetFixedKind(Kinds[Pick(3)]);
                    Other.Column(Pick(Count)).SetVisualIndex(Pick(Count));
                }
                What = "foreign layout";
                ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), SaveLayoutBytes(Other.Grid()))) << What;
            }
            if (TKestGraphicScrollBar *Bar = View.GetLayout()->ScrollHor(); Bar && Pick(3) == 0) {
                Grid.Layout();
                Bar->SetValue(Bar->Min() + Pick(Bar->Max() - Bar->Min() + 1));
            }
            const std::string Case = "seed " + std::to_string(Seed) + ", step " + std::to_string(Step) + " (" + What + ")";
            Grid.Layout();
            ASSERT_EQ(Fault(Grid).toStdString(), "") << Case << ": " << OrderText(Grid);
            const std::vector<int> Order = Grid.VisualOrder();
            const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
            ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Case << ": " << Grid.Grid().GetLayoutError().toStdString();
            Grid.Layout();
            ASSERT_EQ(Grid.VisualOrder(), Order) << Case;
            ASSERT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << Case;
            ASSERT_EQ(Fault(Grid).toStdString(), "") << Case << " after the load: " << OrderText(Grid);
        }
    }
}
