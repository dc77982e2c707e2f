// The table view's hooks that a derived view refines: the walk behind ShownColumns, the
// columns a stretch keeps, the cell span of data cells, header items that are no data
// columns, the quick button's customization options, and the view factory chain.

#include "RowSpanTableView.h"
#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridMetrics.h"
#include "KestGridModelController.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"

#include "KestXmlDocument.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A view that refines the hooks: its walk leaves hidden-by-the-view columns out, its cells
// take one line whatever their span.
class THookedTableView : public TRowSpanTableView
{
public:
    using TRowSpanTableView::TRowSpanTableView;
    // With OneLineCells set, a column may span several lines in the row and still have cells one
    // line tall, which separates the two spans for the test.
    int GetColumnCellSpan(const TKestGridColumnBase *Column) const override
    {
        return OneLineCells ? 1 : GetColumnRowSpan(Column);
    }
    // Changing this does not lay anything out again; the caller has to reset the automatic heights
    // and update the layout.
    bool OneLineCells = false;
    // The column the walk skips; null skips none. The walk must be invalidated after a change.
    const TKestGridColumnBase *LeftOut = nullptr;
    // Column 0 keeps place 0 whatever a layout file says.
    void GetLayoutVisualIndexRange(const TKestGridColumnBase *Column, int &First, int &Last) const override
    {
        // The base fills in both ends first, then only the upper one is lowered to 0 for the first
        // column; other columns keep the range the base gave them.
        TKestGridTableView::GetLayoutVisualIndexRange(Column, First, Last);
        if (Column == GetColumn(0))
            Last = 0;
    }
    // Passes false so that the layout is examined but not applied, and returns whether it would be
    // accepted.
    bool CheckLayout(const TXmlNode &Node) { return LoadTableLayout(Node, false); }

protected:
    void CollectShownColumns(std::vector<TKestGridColumnBase *> &List) const override
    {
        TKestGridTableView::CollectShownColumns(List);
        // Removing from the base's list keeps the order of the remaining columns, so their indexes
        // close up over the gap.
        List.erase(std::remove(List.begin(), List.end(), LeftOut), List.end());
    }
};

// A grid whose root view is a THookedTableView over a small model. The view factory is shared by
// all grids, so it is replaced only while this view is being made.
struct THookedGrid
{
    THookedGrid()
    {
        KestGridTableViewInitialization();
        // The call returns the factory it replaces, which is put back as soon as SetViewType has
        // made the view; otherwise later tests would get hooked views as well.
        auto Previous = TKestCustomDataGrid::SetViewFactory(
            [](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType) -> std::unique_ptr<TKestGridViewBase> {
                return std::make_unique<THookedTableView>(&Grid);
            });
        Grid.resize(600, 300);
        Grid.SetViewType(TKestCustomDataGrid::TableView);
        TKestCustomDataGrid::SetViewFactory(Previous);
        View().SetModel(&Model);
        Grid.FitRootPrimitive();
        Grid.UpdateLayout();
    }
    // The static cast holds because the constructor's factory makes no other kind of view, and the
    // view type is not changed afterwards.
    THookedTableView &View() { return static_cast<THookedTableView &>(*Grid.GetRootView()); }

    // Declared before Grid and so destroyed after it: the view must not outlive the model it was
    // given.
    TMemoryTestModel Model{3, {{Variant(1), Variant(QStringLiteral("0123456789012345678901234")), Variant(3)},
                               {Variant(4), Variant(5), Variant(6)}}};
    TKestCustomDataGrid Grid;
};

// A header item that is no data column, as a band is.
class THeaderItem : public TKestGridTableColumnBase
{
public:
    using TKestGridTableColumnBase::TKestGridTableColumnBase;
    void DoClick(const TPointF &, TMouseButton, TShiftState) override {}
};

// A quick button that lists bands, with the customization on.
class TBandQuickButton : public TKestGridTableColumnQuickButtonGraphic
{
public:
    using TKestGridTableColumnQuickButtonGraphic::TKestGridTableColumnQuickButtonGraphic;
    bool Customization = true;

protected:
    // Follows the public flag, so a test can switch the customization off on a button that already
    // exists.
    bool IsQuickCustomizationEnabled() const override { return Customization; }
    bool IsQuickMenuVisible() const override { return true; }
};

} // namespace

TEST(TableViewHooks, ShownColumnsFollowTheWalk)
{
    THookedGrid Grid;
    THookedTableView &View = Grid.View();
    View.LeftOut = View.GetColumn(1);
    // The list behind ShownColumns is kept between calls, so it has to be dropped before the new
    // LeftOut can show.
    View.InvalidateColumnWalk();
    ASSERT_EQ(View.ShownColumns().size(), 2u);
    EXPECT_EQ(View.ShownColumns()[1], View.GetColumn(2));
    // Counts places among the shown columns only: with column 1 left out, column 2 moves from
    // place 2 to place 1, and the missing column answers -1.
    EXPECT_EQ(View.LayoutSiblingIndex(View.GetColumn(2)), 1);
    EXPECT_EQ(View.LayoutSiblingIndex(View.GetColumn(1)), -1);
}

TEST(TableViewHooks, TheColumnsAStretchKeepsAreThoseUpToTheVisualIndex)
{
    TTableTestGrid Grid(4);
    Grid.Column(3).SetVisualIndex(0); // visual order 3 0 1 2
    const std::vector<TKestGridColumnBase *> Columns = {&Grid.Column(0), &Grid.Column(3), &Grid.Column(2)};
    // The answers follow the order of the list passed in, not the visual order. Columns 0, 3 and 2
    // stand at visual places 1, 0 and 3, so a limit of 1 keeps the first two and drops the third.
    EXPECT_EQ(Grid.View().ColumnsUpToVisualIndex(Columns, 1), (std::vector<bool>{true, true, false}));
    // A limit of -1 lies before the first place and keeps no column.
    EXPECT_EQ(Grid.View().ColumnsUpToVisualIndex(Columns, -1), (std::vector<bool>{false, false, false}));
}

TEST(TableViewHooks, DataCellsTakeTheirCellSpan)
{
    // Stands before the grid so that its text repository is in place when the cells are made.
    TTextRepositoryInstall Install;
    THookedGrid Grid;
    THookedTableView &View = Grid.View();
    View.Spans[View.GetColumn(2)] = 2;
    View.TableOptions()->SetRowAutoHeight(true);
    View.ResetAutoHeightInfo();
    Grid.Grid.UpdateLayout();
    TKestGridVirtualRowsLayout &Layout = *View.GetRowsLayout();
    // A cell two lines tall switches automatic heights off.
    EXPECT_FALSE(Layout.GetAutoHeight());
    const TKestGraphicPrimitive *Cell = Layout.GetCellGraphic(View.GetModelController()->GetGridRow(1), 2);
    ASSERT_NE(Cell, nullptr);
    // The number is kept rather than the cell, because the layout is rebuilt before the two
    // heights are compared.
    const int TwoLines = Cell->GetHeight();
    // The column still spans two lines, but its cells now take one, which is enough to allow
    // automatic heights again.
    View.OneLineCells = true;
    View.ResetAutoHeightInfo();
    Layout.UpdateCellsLayout();
    Grid.Grid.UpdateLayout();
    EXPECT_TRUE(Layout.GetAutoHeight());
    // Fetched anew, since the pointer from before the layout update may no longer be the cell in
    // use.
    Cell = Layout.GetCellGraphic(View.GetModelController()->GetGridRow(1), 2);
    // Doubling the single line avoids the rounding that halving an odd height would bring in.
    EXPECT_EQ(Cell->GetHeight() * 2, TwoLines);
}

TEST(TableViewHooks, AHeaderItemThatIsNoDataColumnGetsAHeaderCellOnly)
{
    TTableTestGrid Grid(2);
    THeaderItem Item(&Grid.View(), QStringLiteral("Item"));
    // The view is told of the item by hand, and must give it a header cell without adding cells to
    // the data rows or the footer.
    Grid.View().ColumnCreated(&Item);
    ASSERT_NE(Item.HeaderCell(), nullptr);
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    const TKestGridTableVirtualRow *Row = Layout.PoolRow(0);
    EXPECT_EQ(Row->GetDataRowGP()->CellOf(&Item), nullptr);
    EXPECT_EQ(Grid.View().TableLayout()->TableFooter()->SummaryGraphic()->CellOf(&Item), nullptr);
    Grid.Render();
    // Called while the item is still alive, so that the view can let go of it; the second Render
    // then has to work without the item.
    Grid.View().ColumnDestroying(&Item);
    EXPECT_EQ(Item.HeaderCell(), nullptr);
    Grid.Render();
}

TEST(TableViewHooks, ABandQuickButtonReadsItsOwnCustomizationOptions)
{
    TTableTestGrid Grid(2);
    auto *Button = new TBandQuickButton(&Grid.Header(), Grid.View().GetFieldProviders().front().get(), true);
    const int M = ZoomedHeaderMargin(&Grid.View());
    // With the customization on, the width is twice the zoomed margin plus 11: a margin of 3 would
    // give 17. With it off the width is 0 and the glyph is gone, although the menu still counts as
    // visible.
    EXPECT_EQ(Button->SizeHint().cx, 2 * M + 11);
    EXPECT_TRUE(Button->IsGlyphShown());
    Button->Customization = false;
    EXPECT_EQ(Button->SizeHint().cx, 0);
    EXPECT_FALSE(Button->IsGlyphShown());
    // The table view's own band button has no customization.
    auto *Plain = new TKestGridTableColumnQuickButtonGraphic(&Grid.Header(), Grid.View().GetFieldProviders().front().get(), true);
    EXPECT_EQ(Plain->SizeHint().cx, 0);
    delete Button;
    delete Plain;
}

TEST(TableViewHooks, AViewFactoryServesItsTypeAndPassesTheOthersOn)
{
    KestGridTableViewInitialization();
    // Setting null is used here to learn the current factory, which is put back at once so that
    // the one installed next can pass other view types on to it.
    const TKestCustomDataGrid::TViewFactory Previous = TKestCustomDataGrid::SetViewFactory(nullptr);
    TKestCustomDataGrid::SetViewFactory(Previous);
    InstallViewFactory(TKestCustomDataGrid::BandedTableView, [](TKestCustomDataGrid &Grid) -> std::unique_ptr<TKestGridViewBase> {
        return std::make_unique<THookedTableView>(&Grid);
    });
    TKestCustomDataGrid Grid;
    Grid.SetViewType(TKestCustomDataGrid::BandedTableView);
    EXPECT_NE(dynamic_cast<THookedTableView *>(Grid.GetRootView()), nullptr);
    // Another view type makes the grid build a new root view. The installed factory does not serve
    // this type, so an ordinary table view must come from the earlier one.
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    EXPECT_EQ(dynamic_cast<THookedTableView *>(Grid.GetRootView()), nullptr);
    EXPECT_NE(dynamic_cast<TKestGridTableView *>(Grid.GetRootView()), nullptr);
    // The factory outlives this grid, so the earlier one is restored for the tests that follow.
    TKestCustomDataGrid::SetViewFactory(Previous);
}

TEST(TableViewHooks, ALayoutCanBeCheckedWithoutApplyingAndItsPlacesKeptInARange)
{
    THookedGrid Grid;
    THookedTableView &View = Grid.View();
    // Returns the document itself, because its nodes are only usable while it exists. In the calls
    // that use a temporary one, it lives until the whole expression is done.
    const auto Document = [](const QByteArray &Text) {
        auto Xml = std::make_unique<TXmlDocument>();
        EXPECT_TRUE(Xml->LoadFromData(Text, TKestCustomDataGrid::LayoutLimits));
        return Xml;
    };
    // Hides column 0 and asks for place 2, the last of three columns, so that both applying it and
    // limiting the place can be seen.
    const QByteArray File = "<Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Version=\"1.0\"><Vorlan:Columns>"
                            "<Vorlan:Column ID=\"0\" Visible=\"False\"><Vorlan:TabularData VisualIndex=\"2\"/></Vorlan:Column>"
                            "</Vorlan:Columns></Vorlan:GridStorage>";
    const auto Xml = Document(File);
    EXPECT_TRUE(View.CheckLayout(Xml->DocumentElement()));
    EXPECT_TRUE(View.GetColumn(0)->IsVisible());
    EXPECT_EQ(View.GetColumnVisualIndex(View.GetColumn(0)), 0);
    // Three columns have the places 0 to 2, so a 3 makes the whole layout unacceptable.
    EXPECT_FALSE(View.CheckLayout(Document(QByteArray(File).replace("VisualIndex=\"2\"", "VisualIndex=\"3\""))->DocumentElement()));
    QString Error;
    EXPECT_TRUE(View.CheckColumnBaseLayout(
        Xml->DocumentElement().FirstChild(QStringLiteral("Vorlan:Columns")).FirstChild(QStringLiteral("Vorlan:Column")),
        QStringLiteral("column 0"), Error));
    EXPECT_TRUE(Error.isEmpty());
    EXPECT_FALSE(View.CheckColumnBaseLayout(Document("<Vorlan:Column ID=\"0\" Visible=\"no\"/>")->DocumentElement(),
                                            QStringLiteral("column 0"), Error));
    EXPECT_EQ(Error, QStringLiteral("The layout element column 0 has Visible=\"no\": it must be \"True\" or \"False\"."));
    // Applied: the column's place stays within the range the view gives it.
    ASSERT_TRUE(View.LoadLayout(Xml->DocumentElement()));
    EXPECT_FALSE(View.GetColumn(0)->IsVisible());
    EXPECT_EQ(View.GetColumnVisualIndex(View.GetColumn(0)), 0);
}
