// Column dragging and sizing: drop targets on the header, the group panel and outside
// the view, auto-scroll near the ends of the column area, and the sizing guide.

#include "TableTestGrid.h"

#include "RowSpanTableView.h"

#include "KestGridFieldChooser.h"
#include "KestGridGroupPanel.h"
#include "KestGridModelController.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableGroupPanel.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableRubberBand.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The host point at the middle of the cell of a shown row.
TPoint DataCellPoint(const TTableTestGrid &Grid, int Row, int Column)
{
    TKestGraphicPrimitive *Cell =
        Grid.View().GetRowsLayout()->GetCellGraphic(Grid.View().GetModelController()->GetGridRow(Row), Column);
    return Cell->MapToSite(TPoint(Cell->GetWidth() / 2, Cell->GetHeight() / 2));
}

// A press at From and, unless DX is 0, a move by DX in two steps, which starts a drag.
void PressAndMoveBy(TKestCustomDataGrid &Control, TPoint From, int DX)
{
    Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
    Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
    if (DX == 0)
        return;
    Control.MouseMove(TShiftState(), float(From.X + DX / 2), float(From.Y + 1));
    Control.MouseMove(TShiftState(), float(From.X + DX), float(From.Y + 1));
    ASSERT_EQ(Control.DragDropState(), TKestDragDropState::dragActive);
}

} // namespace

// The grid ends a drag before it frees its view and tree, so that a drag object never
// outlives what it points at: a rubber band from a cell, and a column by its header cell.
TEST(DragObjects, DestroyingTheGridDuringADragFreesTheDragFirst)
{
    for (const bool ColumnDrag : {false, true}) {
        auto Grid = std::make_unique<TTableTestGrid>(3, 20);
        Grid->Options().SetSelectionPolicy(MultiRowSelection);
        Grid->Layout();
        const TPoint From = ColumnDrag ? Grid->CellPoint(1, 30, 8) : DataCellPoint(*Grid, 2, 1);
        TKestCustomDataGrid &Control = Grid->Grid();
        Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
        Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
        Control.MouseMove(TShiftState(), float(From.X + 30), float(From.Y + 40));
        ASSERT_EQ(Control.DragDropState(), TKestDragDropState::dragActive) << ColumnDrag;
        if (ColumnDrag)
            ASSERT_NE(dynamic_cast<TKestGridTableDragColumnObject *>(Control.GetDragDropObject()), nullptr);
        else
            ASSERT_NE(dynamic_cast<TKestGridTableSelectionObject *>(Control.GetDragDropObject()), nullptr);
        Grid.reset(); // no release
    }
}

// A column drag reads its column on every move and at the drop: removing the column, or
// the model under it, ends the drag first and leaves the other columns as they were.
TEST(DragObjects, RemovingTheDraggedColumnEndsTheDrag)
{
    for (const bool ClearModel : {false, true}) {
        TTableTestGrid Grid(3, 20);
        Grid.Layout();
        TKestCustomDataGrid &Control = Grid.Grid();
        const TPoint From = Grid.CellPoint(1, 30, 8);
        Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
        Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
        Control.MouseMove(TShiftState(), float(From.X + 40), float(From.Y + 1));
        ASSERT_NE(dynamic_cast<TKestGridTableDragColumnObject *>(Control.GetDragDropObject()), nullptr);
        if (ClearModel)
            Grid.View().SetModel(nullptr);
        else
            ASSERT_TRUE(Grid.View().RemoveColumn(1));
        EXPECT_EQ(Control.GetDragDropObject(), nullptr) << ClearModel;
        Control.MouseMove(TShiftState(), float(From.X - 30), float(From.Y));
        Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(From.X - 30), float(From.Y));
        EXPECT_EQ(Control.DragDropState(), TKestDragDropState::dragNone) << ClearModel;
        if (!ClearModel) {
            ASSERT_EQ(Grid.View().GetColumnCount(), 2);
            EXPECT_TRUE(Grid.Column(0).IsVisible());
            EXPECT_TRUE(Grid.Column(1).IsVisible());
        }
        Grid.Layout();
    }
}

struct TDropCase
{
    const char *Name;
    int Dragged;
    int Target;
    bool RightHalf;
    int FixedLeftColumn; // -1: none
    bool HideDragged;
    bool Accepted;
    int Index;
};

class ColumnDropTarget : public ::testing::TestWithParam<TDropCase>
{
};

TEST_P(ColumnDropTarget, AcceptsOnlyADropThatChangesSomething)
{
    const TDropCase &Case = GetParam();
    TTableTestGrid Grid(4);
    if (Case.FixedLeftColumn >= 0) {
        Grid.Column(Case.FixedLeftColumn).SetFixedKind(FixedLeft);
        Grid.Layout();
    }
    if (Case.HideDragged) {
        Grid.Column(Case.Dragged).SetVisible(false);
        Grid.Layout();
    }
    TKestGridTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(Case.Dragged), &Grid.Cell(Case.Dragged));
    TKestGridTableColumnGraphic &Cell = Grid.Cell(Case.Target);
    const int W = Cell.GetWidth();
    const TPoint Point(Case.RightHalf ? W - 3 : W / 2, 5); // the exact middle counts as left
    EXPECT_EQ(Drag.CheckDropColumnTarget(Point, &Grid.Column(Case.Target), &Cell), Case.Accepted);
    EXPECT_EQ(Drag.GetSourceVisualIndex(), Case.Accepted ? Case.Index : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnDropTarget,
    ::testing::Values(TDropCase{"LeftOfAColumnAfter", 0, 2, false, -1, false, true, 1},
                      TDropCase{"LeftOfItsRightNeighbour", 0, 1, false, -1, false, false, -1},
                      TDropCase{"RightOfItsRightNeighbour", 0, 1, true, -1, false, true, 1},
                      TDropCase{"RightOfItsLeftNeighbour", 3, 2, true, -1, false, false, -1},
                      TDropCase{"LeftOfTheFirst", 3, 0, false, -1, false, true, 0},
                      TDropCase{"OntoItself", 2, 2, false, -1, false, false, -1},
                      TDropCase{"FixedOntoUnfixed", 0, 2, false, 0, false, false, -1},
                      TDropCase{"UnfixedOntoFixed", 2, 0, false, 0, false, false, -1},
                      TDropCase{"HiddenBackInPlace", 1, 2, false, -1, true, true, 1}),
    [](const ::testing::TestParamInfo<TDropCase> &Info) { return std::string(Info.param.Name); });

TEST(HitTestDropZone, HalvesAndFifths)
{
    TTableTestGrid Grid(1);
    TKestGridTableColumnGraphic &Cell = Grid.Cell(0);
    const int W = Cell.GetWidth();
    const int H = Cell.GetHeight();
    EXPECT_EQ(HitTestDropZone(&Cell, TPoint(W / 2, 5), false), ZoneLeft);
    EXPECT_EQ(HitTestDropZone(&Cell, TPoint(W / 2 + 1, 5), false), ZoneRight);
    EXPECT_EQ(HitTestDropZone(&Cell, TPoint(W + 1, 5), false), ZoneUndefined);
    EXPECT_EQ(HitTestDropZone(&Cell, TPoint(3, 0), true), ZoneUp);
    EXPECT_EQ(HitTestDropZone(&Cell, TPoint(3, H), true), ZoneDown);
    EXPECT_EQ(HitTestDropZone(&Cell, TPoint(3, H / 2), true), ZoneLeft);
}

TEST(ColumnDrag, ReordersThroughTheHeader)
{
    TTableTestGrid Grid(4);
    DragAndDrop(Grid.Grid(), Grid.CellPoint(0, 30, 8), Grid.CellPoint(2, 10, 8));
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{1, 0, 2, 3}));
    Grid.Layout();
    DragAndDrop(Grid.Grid(), Grid.CellPoint(3, 30, 8), Grid.CellPoint(1, 10, 8));
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{3, 1, 0, 2}));
}

TEST(ColumnDrag, OntoTheGroupPanelGroupsAndHidesAndBackOntoTheHeader)
{
    TTableTestGrid Grid(4);
    DragAndDrop(Grid.Grid(), Grid.CellPoint(1, 30, 8), Grid.GroupPanelPoint(40));
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{1}));
    EXPECT_FALSE(Grid.Column(1).IsVisible());
    Grid.Layout();

    // A second column goes before the first tab when dropped left of its middle.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(3, 30, 8), Grid.TabPoint(0, 3));
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{3, 1}));
    Grid.Layout();

    // Its own place or just after it changes nothing: refused.
    TKestGridTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(3),
                                        Grid.View().GetLayout()->GroupPanel()->GetColumnTab(0));
    TKestGridGroupPanelPrimitive *Panel = Grid.View().GetLayout()->GroupPanel();
    const TKestGridTabColumnPrimitive *First = Panel->GetColumnTab(0);
    const TKestGridTabColumnPrimitive *Second = Panel->GetColumnTab(1);
    EXPECT_FALSE(Drag.CheckDropHeaderTarget(TPoint(First->GetLeft() + 2, 10), Panel, &Grid.Column(3)));
    EXPECT_FALSE(Drag.CheckDropHeaderTarget(TPoint(Second->GetLeft() + 2, 10), Panel, &Grid.Column(3)));
    EXPECT_TRUE(Drag.CheckDropHeaderTarget(TPoint(Second->GetRect().Right - 2, 10), Panel, &Grid.Column(3)));
    EXPECT_EQ(Drag.GetSourceGroupIndex(), 2);

    // A tab dragged onto the header ungroups its column and shows it at the drop place.
    DragAndDrop(Grid.Grid(), Grid.TabPoint(1, 10), Grid.CellPoint(0, 5, 8));
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{3}));
    EXPECT_TRUE(Grid.Column(1).IsVisible());
    EXPECT_EQ(Grid.ShownOrder(), (std::vector<int>{1, 0, 2}));

    // With hiding on grouping off the grouped column stays shown.
    Grid.Options().SetColumnHidingOnGroupingEnabled(false);
    Grid.Layout();
    DragAndDrop(Grid.Grid(), Grid.CellPoint(2, 30, 8), Grid.GroupPanelPoint(300));
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{3, 2}));
    EXPECT_TRUE(Grid.Column(2).IsVisible());
}

// A press that became a column drag is no click, however the drag ends before the release:
// the button released over a header cell or group tab sorts nothing (the one it was
// pressed on, or the one under the pointer when the dragged column went), and the hover
// catches up at the release (the cell it left gets its leave). A press that never dragged
// still clicks.
TEST(ColumnDrag, AReleaseAfterTheDragEndedIsNoClick)
{
    enum TEnd { NoDrag, Cancelled, DraggedColumnRemoved };
    for (const bool FromTab : {false, true}) {
        for (const TEnd End : {NoDrag, Cancelled, DraggedColumnRemoved}) {
            TTableTestGrid Grid(4, 20);
            if (FromTab)
                Grid.Column(1).SetGroupIndex(0);
            Grid.Layout();
            TKestCustomDataGrid &Control = Grid.Grid();
            const TPoint From = FromTab ? Grid.TabPoint(0, 10) : Grid.CellPoint(1, 10, 8);
            const auto Orders = [&Grid] {
                std::map<int, TKestGridSortOrder> Result; // model column -> sort order
                for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
                    Result[Grid.Column(Index).GetDataBinding()->GetColumn()] = Grid.Column(Index).GetSortOrder();
                return Result;
            };
            std::map<int, TKestGridSortOrder> Expected = Orders();
            if (End == DraggedColumnRemoved)
                Expected.erase(1);
            PressAndMoveBy(Control, From, End == NoDrag ? 0 : 200);
            const std::string Case = std::string(FromTab ? "tab" : "header cell") + ", end " + std::to_string(int(End));
            if (End == Cancelled) {
                Control.CancelDragDrop(); // what Escape, a lost grab and a deactivation do
            } else if (End == DraggedColumnRemoved) {
                ASSERT_TRUE(Grid.View().RemoveColumn(1));
            }
            if (End != NoDrag) {
                ASSERT_EQ(Control.GetDragDropObject(), nullptr) << Case;
                Control.MouseMove(TShiftState(), float(From.X + 1), float(From.Y));
                Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
            }
            Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
            if (End == NoDrag)
                EXPECT_NE(Orders(), Expected) << Case;
            else
                EXPECT_EQ(Orders(), Expected) << Case;
        }
    }
    // A drag cancelled away from its cell and released there leaves no hover on the cell.
    TTableTestGrid Grid(4, 20);
    TKestCustomDataGrid &Control = Grid.Grid();
    const TPoint From = Grid.CellPoint(1, 10, 8);
    PressAndMoveBy(Control, From, 100);
    Control.CancelDragDrop();
    Control.MouseMove(TShiftState(), float(From.X + 100), float(From.Y + 80));
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(From.X + 100), float(From.Y + 80));
    EXPECT_FALSE(Grid.Cell(1).StyledControl()->Triggers().Contains(TStyleTrigger::IsMouseOver));
}

TEST(ColumnDrag, OntoAViewThatShowsNoColumn)
{
    // The only column is grouped and hidden: dragged back from its tab onto the view's
    // empty column area, it is ungrouped and shown again.
    TTableTestGrid Grid(1, 1);
    Grid.Column(0).SetGroupIndex(0);
    Grid.Column(0).SetVisible(false);
    Grid.Layout();
    TKestGridViewGraphic *View = Grid.View().GetLayout();
    TKestGridTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(0), &Grid.Cell(0));
    EXPECT_TRUE(View->AcceptsDrop(TPoint(300, 200), &Drag));
    EXPECT_EQ(Drag.GetSourceVisualIndex(), 0);
    TKestDragDropObject Other(View);
    EXPECT_FALSE(View->AcceptsDrop(TPoint(300, 200), &Other)) << "only a column drag";

    const TKestGridTableHeaderGraphic &Header = Grid.Header();
    const TPoint EmptyHeader = Header.MapToSite(TPoint(Header.GetWidth() / 2, Header.GetHeight() - 3));
    ASSERT_EQ(Grid.Grid().PrimitiveAtPoint(EmptyHeader), &Header);
    DragAndDrop(Grid.Grid(), Grid.TabPoint(0, 10), EmptyHeader);
    EXPECT_TRUE(Grid.Column(0).IsVisible());
    EXPECT_EQ(Grid.View().GetGroupColumnCount(), 0);

    // Where columns show, the view itself takes none: their cells place the drop.
    TTableTestGrid Shown(2);
    TKestGridTableDragColumnObject Move(&Shown.View(), TPoint(5, 5), &Shown.Column(0), &Shown.Cell(0));
    EXPECT_FALSE(Shown.View().GetLayout()->AcceptsDrop(TPoint(300, 200), &Move));
}

TEST(ColumnDrag, AColumnTheViewMayNotGroupIsRefusedByThePanel)
{
    TTableTestGrid Grid(2);
    Grid.Column(0).SetGroupingEnabled(false);
    DragAndDrop(Grid.Grid(), Grid.CellPoint(0, 30, 8), Grid.GroupPanelPoint(40));
    EXPECT_TRUE(Grid.GroupOrder().empty());
    EXPECT_TRUE(Grid.Column(0).IsVisible());
}

TEST(ColumnDrag, OutOfTheViewHidesWhereHidingIsAllowed)
{
    TTableTestGrid Grid(3);
    DragAndDrop(Grid.Grid(), Grid.CellPoint(1, 30, 8), TPoint(300, 400));
    EXPECT_FALSE(Grid.Column(1).IsVisible());
    Grid.Layout();
    Grid.Options().SetColumnHidingEnabled(false);
    DragAndDrop(Grid.Grid(), Grid.CellPoint(0, 30, 8), TPoint(300, 400));
    EXPECT_TRUE(Grid.Column(0).IsVisible());
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{0, 1, 2}));
}

// Cancelled out of the view (Escape, a lost grab), the drag hides nothing: only its release
// there would have, and the release that follows is no drop.
TEST(ColumnDrag, CancelledOutOfTheViewItHidesNothing)
{
    TTableTestGrid Grid(3);
    TKestCustomDataGrid &Control = Grid.Grid();
    PressAndMoveBy(Control, Grid.CellPoint(1, 30, 8), 20);
    Control.MouseMove(TShiftState(), 300, 400);
    ASSERT_TRUE(static_cast<TKestGridTableDragColumnObject *>(Control.GetDragDropObject())->GetHideColumnFlag());
    Control.CancelDragDrop();
    EXPECT_TRUE(Grid.Column(1).IsVisible());
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), 300, 400);
    EXPECT_TRUE(Grid.Column(1).IsVisible());
    EXPECT_EQ(Grid.ShownOrder(), (std::vector<int>{0, 1, 2}));
}

struct TScrollCase
{
    const char *Name;
    int FromEnd; // pixels from the end of the visible range
    bool Right;
    int StartValue;
    int Step; // 0: no scrolling
};

class ColumnDragAutoScroll : public ::testing::TestWithParam<TScrollCase>
{
};

TEST_P(ColumnDragAutoScroll, StepsByTheDistanceToTheEnd)
{
    const TScrollCase &Case = GetParam();
    TTableTestGrid Grid(20, 5, 400, 200);
    TKestGraphicScrollBar *Bar = Grid.View().GetLayout()->ScrollHor();
    ASSERT_NE(Bar, nullptr);
    ASSERT_TRUE(Grid.View().GetLayout()->ScrollHorGP()->GetVisibility());
    Bar->SetValue(Case.StartValue);
    TKestGridTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(3), &Grid.Cell(3));
    int Left = 0;
    int Width = 0;
    Drag.GetVisibleRange(&Grid.Column(3), Left, Width);
    const int X = Case.Right ? Left + Width - Case.FromEnd : Left + Case.FromEnd;
    Drag.MoveEvent(TPoint(X, 10));
    const bool InZone = Case.FromEnd < TKestGridTableDragColumnObject::ScrollZone;
    EXPECT_EQ(Drag.ScrollTimer().isActive(), InZone);
    if (InZone) {
        EXPECT_EQ(Drag.ScrollTimer().interval(), 1000);
    }
    Drag.ScrollTimerTick();
    EXPECT_EQ(int(Bar->Value()), Case.StartValue + (Case.Right ? Case.Step : -Case.Step));
    if (Case.Step != 0) {
        EXPECT_TRUE(Drag.ScrollTimer().isActive());
        EXPECT_EQ(Drag.ScrollTimer().interval(), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnDragAutoScroll,
                         ::testing::Values(TScrollCase{"AtTheLeftEdge", 0, false, 100, 8},
                                           TScrollCase{"TwoFromTheLeft", 2, false, 100, 7},
                                           TScrollCase{"TenFromTheLeft", 10, false, 100, 6},
                                           TScrollCase{"ThirtyFourFromTheLeft", 34, false, 100, 3},
                                           TScrollCase{"OutsideTheZone", 35, false, 100, 0},
                                           TScrollCase{"AtTheMinimum", 10, false, 0, 0},
                                           TScrollCase{"TenFromTheRight", 10, true, 0, 6}),
                         [](const ::testing::TestParamInfo<TScrollCase> &Info) { return std::string(Info.param.Name); });

TEST(ColumnSizing, GuideLineAndTheWidthAppliedOnRelease)
{
    TTableTestGrid Grid(3);
    TKestCustomDataGrid &Control = Grid.Grid();
    const TPoint Edge = Grid.CellPoint(0, Grid.Cell(0).GetWidth() - 2, 8);
    Control.MouseMove(TShiftState(), float(Edge.X), float(Edge.Y));
    Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(Edge.X), float(Edge.Y));
    auto *Sizing = dynamic_cast<TKestGridTableColumnSizingObject *>(Control.GetDragDropObject());
    ASSERT_NE(Sizing, nullptr);
    Control.MouseMove(TShiftState(), float(Edge.X + 30), float(Edge.Y));
    EXPECT_EQ(Sizing->GetDeltaX(), 30);
    const TRect Line = Sizing->GetSizingLineRect();
    EXPECT_EQ(Line.Width(), 1);
    EXPECT_EQ(Line.Left, Grid.Cell(0).MapToSite(TPoint(Grid.Cell(0).GetWidth() - 1, 0)).X + 30);
    EXPECT_EQ(Line.Height(), Grid.View().GetLayout()->GetHeight());
    EXPECT_FLOAT_EQ(Grid.Column(0).GetWidth(), 65); // nothing applies before the release
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(Edge.X + 30), float(Edge.Y));
    EXPECT_FLOAT_EQ(Grid.Column(0).GetWidth(), 95);

    // Beyond the maximum the guide stops at it and exactly the maximum applies.
    Grid.Layout();
    Grid.Column(1).SetMaxWidth(80);
    const TPoint Edge1 = Grid.CellPoint(1, Grid.Cell(1).GetWidth() - 2, 8);
    Control.MouseMove(TShiftState(), float(Edge1.X), float(Edge1.Y));
    Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(Edge1.X), float(Edge1.Y));
    Control.MouseMove(TShiftState(), float(Edge1.X + 100), float(Edge1.Y));
    Sizing = dynamic_cast<TKestGridTableColumnSizingObject *>(Control.GetDragDropObject());
    ASSERT_NE(Sizing, nullptr);
    EXPECT_EQ(Sizing->GetDeltaX(), 15);
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(Edge1.X + 100), float(Edge1.Y));
    EXPECT_FLOAT_EQ(Grid.Column(1).GetWidth(), 80);

    // A release without a move changes nothing.
    Grid.Layout();
    const TPoint Edge2 = Grid.CellPoint(2, Grid.Cell(2).GetWidth() - 2, 8);
    Control.MouseMove(TShiftState(), float(Edge2.X), float(Edge2.Y));
    Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(Edge2.X), float(Edge2.Y));
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(Edge2.X), float(Edge2.Y));
    EXPECT_FLOAT_EQ(Grid.Column(2).GetWidth(), 65);
    EXPECT_EQ(Grid.Column(2).GetSortOrder(), SortNone);
}

TEST(TableGroupPanel, ConnectorsAndTabPalette)
{
    TTableTestGrid Grid(3);
    auto *Panel = dynamic_cast<TKestGridTableGroupPanelGraphic *>(Grid.View().GetLayout()->GroupPanel());
    ASSERT_NE(Panel, nullptr);
    EXPECT_EQ(Panel->ZIndex(), 80);
    Grid.Column(0).SetGroupIndex(0);
    Grid.Column(1).SetGroupIndex(1);
    Grid.Layout();
    auto *Tab = dynamic_cast<TKestGridTableGroupPanelColumnGraphic *>(Panel->GetColumnTab(0));
    ASSERT_NE(Tab, nullptr);
    EXPECT_EQ(Tab->GetPalette().GetText(), Tab->GetPalette().GetButtonText());
    // The connector from the first tab's bottom runs to the right below it.
    const QImage Image = Grid.Render();
    const TRect R = Tab->GetRect();
    const TPoint Corner = Panel->MapToSite(TPoint(R.Right - 5, R.Bottom + 3));
    EXPECT_LT(qGray(Image.pixel(Corner.X + 3, Corner.Y)), 60);
}

TEST(ColumnDrag, FieldChooserItemsGiveTheDropPlace)
{
    TTableTestGrid Grid(4, 5, 600, 400);
    TKestGridFieldChooserPanel *Panel = Grid.OpenFieldChooser().GetPanel0();
    ASSERT_EQ(Panel->VisibleTabs().size(), 4u);
    TKestGridTabColumnPrimitiveBase *Item = Panel->VisibleTabs()[2];
    const TKestGridColumnBase *ItemColumn = Item->GetColumn();
    TKestGridTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(0), &Grid.Cell(0));
    const TRect R = Item->GetRect();
    // Upper half: the item's column's place, less one as the dragged column lies before it.
    ASSERT_TRUE(Drag.CheckDropFieldChooserTarget(TPoint(R.Left + 2, R.Top + 1), Panel, &Grid.Column(0)));
    EXPECT_EQ(Drag.GetSourceVisualIndex(), Grid.View().GetColumnVisualIndex(ItemColumn) - 1);
    ASSERT_TRUE(Drag.CheckDropFieldChooserTarget(TPoint(R.Left + 2, R.Bottom - 1), Panel, &Grid.Column(0)));
    EXPECT_EQ(Drag.GetSourceVisualIndex(), Grid.View().GetColumnVisualIndex(ItemColumn));
    EXPECT_FALSE(Drag.CheckDropFieldChooserTarget(TPoint(R.Left + 2, 100000), Panel, &Grid.Column(0)));
}

TEST(ColumnSizing, AVerticalDragChangesTheRowSpanByWholeLines)
{
    auto Previous = TKestCustomDataGrid::SetViewFactory(
        [](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType) -> std::unique_ptr<TKestGridViewBase> {
            return std::make_unique<TRowSpanTableView>(&Grid);
        });
    TMemoryTestModel Model(2, {{Variant(1), Variant(2)}});
    TKestCustomDataGrid Grid;
    Grid.resize(600, 300);
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    TKestCustomDataGrid::SetViewFactory(Previous);
    auto &View = static_cast<TRowSpanTableView &>(*Grid.GetRootView());
    View.SetModel(&Model);
    QImage Image(600, 300, QImage::Format_ARGB32_Premultiplied);
    Grid.render(&Image);
    TKestGridTableColumn *Column = View.GetTableColumn(0);
    View.Spans[Column] = 2;
    const TKestGridTableColumnGraphic *Cell = Column->HeaderCell();
    const int Line = Cell->GetHeight() / 2; // one of the two lines the cell spans
    const TPoint Top = Cell->MapToSite(TPoint(0, 0));
    struct Case
    {
        int DeltaY;
        int Span; // after the release
        int GuideLines; // the guide's distance below the cell's top, in lines
    };
    const Case Cases[] = {
        {0, 2, 2},                // no move: unchanged
        {Line + Line / 2, 3, 3},  // one and a half lines down: one more
        {-Line - 1, 1, 1},        // a line up: one fewer
        {-10 * Line, 1, 1},       // never below one
    };
    for (const Case &C : Cases) {
        View.Spans[Column] = 2;
        TKestGridTableColumnSizingObject Sizing(Column, TOrientation::Vertical, TPoint(Top.X + 5, Top.Y + 5));
        Sizing.BeginEvent();
        Sizing.MoveEvent(TPoint(Top.X + 5, Top.Y + 5 + C.DeltaY));
        EXPECT_EQ(Sizing.GetDeltaY(), C.DeltaY);
        const TRect Guide = Sizing.GetSizingLineRect();
        EXPECT_EQ(Guide.Height(), 1);
        EXPECT_EQ(Guide.Top, Top.Y + C.GuideLines * Line) << C.DeltaY;
        Sizing.SetTarget(const_cast<TKestGridTableColumnGraphic *>(Cell));
        Sizing.AcceptEvent();
        Sizing.EndEvent();
        EXPECT_EQ(View.Spans[Column], C.Span) << C.DeltaY;
    }
}
