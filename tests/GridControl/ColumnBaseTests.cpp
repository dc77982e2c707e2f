/*
 * Checks the grid's column base class and its header primitive against a real view: starting
 * values, notifications, icon copying, visibility and focus, ownership and sort order. Tests of
 * view behaviour use the columns the fixture's grid has for its three-column model. Tests of a
 * lone column use a stub that knows the view but stays out of its column list, so its binding and
 * visual index can be chosen freely. A header primitive joins the view's header panel on
 * construction and is then handed to a column, so both ends must learn when it goes away.
 */
#include "GridTestView.h"

#include "../GridModel/MemoryTestModel.h"
#include "TestSupport.h"

#include "KestAssert.h"
#include "KestGridHitInfo.h"
#include "KestGridModelDataBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A column outside any column list, with a chosen binding and visual index.
class TPlainColumn : public TKestGridColumnBase
{
public:
    TPlainColumn(TKestGridViewBase *View, const QString &Caption) : TKestGridColumnBase(View, Caption) {}
    void InitStyleOption(TKestStyleOptionHeader &) override {}
    void DoClick(const TPointF &, TMouseButton, TShiftState) override {}
    bool IsShowingFirst() const override { return false; }
    bool IsShowingLast() const override { return false; }
    // Null until a test sets Binding, so a fresh stub counts as unbound for the comparer.
    TKestGridModelDataBinding *GetDataBinding() const override { return Binding; }
    int GetVisualIndex() const override { return VisualIndex; }
    using TKestGridColumnBase::SetGPrimitive;

    TKestGridModelDataBinding *Binding = nullptr; // not owned
    int VisualIndex = 0;
};

// Answers the base's virtual questions with zero width and no buttons, so the tests see what the
// base constructor sets up and how the base class handles ownership.
class THeaderPrimitive : public TKestGridColumnPrimitive
{
public:
    using TKestGridColumnPrimitive::TKestGridColumnPrimitive;
    int GetCellElementsWidth() override { return 0; }
    bool IsMenuButton() override { return false; }
    bool IsFilterButton() override { return false; }
};

// Compares addresses and does not read through Child, because the ownership test calls it with the
// address of a primitive that has already been destroyed.
bool HasChild(const TKestGraphicPrimitive *Parent, const TKestGraphicPrimitive *Child)
{
    const auto &Children = Parent->ChildrenGP();
    return std::any_of(Children.begin(), Children.end(), [Child](const auto &C) { return C.get() == Child; });
}

class ColumnBaseTest : public ::testing::Test
{
protected:
    ColumnBaseTest()
        : Model(3, {{Variant(1), Variant(2), Variant(3)}, {Variant(4), Variant(5), Variant(6)}}), Grid(&Model)
    {
        // Building the grid may already have notified the view, so the counters go back to zero
        // and the tests can expect exact totals.
        View().ResetCounters();
    }
    TGridTestView &View() const { return Grid.View(); }

    // Declared before Grid, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse, so the model outlives the grid.
    TMemoryTestModel Model;
    TGridTestGrid Grid;
};

TEST_F(ColumnBaseTest, ANewColumnHasTheInitialHeaderLayout)
{
    const TPlainColumn Column(&View(), QStringLiteral("Name"));
    EXPECT_EQ(Column.GetCaption(), QStringLiteral("Name"));
    EXPECT_EQ(Column.GetView(), &View());
    EXPECT_TRUE(Column.IsVisible());
    EXPECT_EQ(Column.GetIconApperance(), TKestIconApperance::IconAlignLeft);
    EXPECT_EQ(Column.GetTextAlignment(), taLeftJustify);
    EXPECT_EQ(Column.GetTextVerticalAlignment(), taVerticalCenter);
    EXPECT_EQ(Column.GetTextElideMode(), TKestTextElideMode::ElideRight);
    EXPECT_EQ(Column.GetTextOrientation(), TOrientation::Horizontal);
    EXPECT_EQ(Column.GetDecorationColor(), 0u);
    EXPECT_EQ(Column.GetIcon(), nullptr);
    EXPECT_EQ(Column.GetGPrimitive(), nullptr);
    EXPECT_EQ(Column.GetIndex(), -1) << "not in the view's column list";
}

TEST_F(ColumnBaseTest, AlignmentChangesNotifyTheViewOnceEach)
{
    TKestGridColumnBase &Column = *View().GetColumn(0);
    // These are the values the column already has. The setters have to compare before they notify,
    // or the counter would read 2 here instead of 0.
    Column.SetTextAlignment(taLeftJustify);
    Column.SetTextVerticalAlignment(taVerticalCenter);
    EXPECT_EQ(View().TextAlignmentChangedCalls, 0) << "unchanged values";
    Column.SetTextAlignment(taCenter);
    EXPECT_EQ(View().TextAlignmentChangedCalls, 1);
    Column.SetTextVerticalAlignment(taAlignBottom);
    // The counter runs on through the test: one call for the horizontal change and one for the
    // vertical change make 2, and the plain settings further down must leave it there.
    EXPECT_EQ(View().TextAlignmentChangedCalls, 2);
    EXPECT_EQ(Column.GetTextAlignment(), taCenter);
    EXPECT_EQ(Column.GetTextVerticalAlignment(), taAlignBottom);

    // The plain settings tell nobody.
    Column.SetCaption(QStringLiteral("Other"));
    Column.SetTextElideMode(TKestTextElideMode::ElideMiddle);
    Column.SetTextOrientation(TOrientation::Vertical);
    Column.SetIconApperance(TKestIconApperance::IconOnly);
    Column.SetDecorationColor(0xFF00FF00);
    EXPECT_EQ(View().TextAlignmentChangedCalls, 2);
    EXPECT_EQ(Column.GetCaption(), QStringLiteral("Other"));
}

TEST_F(ColumnBaseTest, TheIconIsACopyAndNullRemovesIt)
{
    TPlainColumn Column(&View(), QString());
    QImage Icon(4, 4, QImage::Format_ARGB32);
    Icon.fill(0xFFFF0000);
    Column.SetIcon(&Icon);
    // Turns the caller's image from red to blue after the hand-over. QImage detaches on writing,
    // so the column's copy keeps its red pixels.
    Icon.fill(0xFF0000FF);
    ASSERT_NE(Column.GetIcon(), nullptr);
    EXPECT_NE(Column.GetIcon(), &Icon);
    EXPECT_EQ(Column.GetIcon()->pixel(1, 1), 0xFFFF0000u) << "later changes of the caller's image do not reach it";

    // The argument points into the column itself. A setter that dropped the old icon before
    // copying the new one would read a destroyed image here.
    Column.SetIcon(Column.GetIcon()); // its own icon: unchanged
    EXPECT_EQ(Column.GetIcon()->pixel(1, 1), 0xFFFF0000u);
    Column.SetIcon(nullptr);
    EXPECT_EQ(Column.GetIcon(), nullptr);
}

TEST_F(ColumnBaseTest, VisibilityGoesThroughTheViewAndMovesTheFocus)
{
    ASSERT_EQ(View().GetColumnCount(), 3);
    TKestGridColumnBase &Column = *View().GetColumn(1);
    // Column 1 gets the focus first, so that hiding it forces the view to choose another one; with
    // the focus elsewhere the later check for index 0 would prove nothing.
    ASSERT_TRUE(View().SetFocusedColumnIndex(1, {}, {}));
    Column.SetVisible(true); // unchanged
    EXPECT_EQ(View().GetFocusedColumnIndex(), 1);

    Column.SetVisible(false);
    EXPECT_FALSE(Column.IsVisible());
    EXPECT_FALSE(View().IsColumnVisible(&Column));
    EXPECT_EQ(View().GetFocusedColumnIndex(), 0) << "the focus moves to the first shown column";
    Column.SetVisible(true);
    EXPECT_TRUE(View().IsColumnVisible(&Column));
}

TEST_F(ColumnBaseTest, AColumnWithoutViewAssertsOnIndexAndVisibility)
{
    TPlainColumn Column(nullptr, QStringLiteral("Loose"));
    EXPECT_THROW((void)Column.GetIndex(), EAssertionFailure);
    EXPECT_THROW(Column.SetVisible(false), EAssertionFailure);
    // The check for a view has to come before the flag is written; otherwise the failed call would
    // leave the column hidden.
    EXPECT_TRUE(Column.IsVisible()) << "the flag is not stored when the assertion fails";
}

TEST_F(ColumnBaseTest, IndexIsThePositionInTheViewsColumnList)
{
    for (int Index = 0; Index < View().GetColumnCount(); ++Index)
        EXPECT_EQ(View().GetColumn(Index)->GetIndex(), Index);
}

TEST_F(ColumnBaseTest, HeaderPrimitiveStartsInTheHeaderPanel)
{
    TPlainColumn Column(&View(), QString());
    auto Primitive = std::make_unique<THeaderPrimitive>(&Column);
    // Kept because the unique_ptr is moved into the column at the end of the test and can no
    // longer be used to reach the primitive.
    THeaderPrimitive *Raw = Primitive.get();
    TKestGraphicPrimitive *Header = View().GetLayout()->Header();
    ASSERT_NE(Header, nullptr);
    // The parent is set by the constructor alone: the column has not been given the primitive yet.
    EXPECT_EQ(Raw->ParentGP(), Header);
    EXPECT_EQ(Raw->GraphicControl(), &Grid.Grid());
    EXPECT_EQ(Raw->GetID(), int(TKestGridHitInfo::hitColumn));
    // The starting rectangle is 65 wide and has no height.
    EXPECT_EQ(Raw->GetRect(), TRect(0, 0, 65, 0));
    EXPECT_EQ(Raw->GetColumn(), &Column);
    EXPECT_FALSE(Raw->FFirst || Raw->FLast || Raw->FTop || Raw->FBottom);

    Column.SetGPrimitive(std::move(Primitive));
    EXPECT_EQ(Column.GetGPrimitive(), Raw);
}

TEST_F(ColumnBaseTest, HeaderPrimitiveDiesWithWhicheverOwnerGoesFirst)
{
    // The column first: the header panel no longer lists the primitive.
    TKestGraphicPrimitive *Header = View().GetLayout()->Header();
    auto First = std::make_unique<TPlainColumn>(&View(), QString());
    First->SetGPrimitive(std::make_unique<THeaderPrimitive>(First.get()));
    // The address is kept for comparison after the column, and the primitive with it, is gone.
    const TKestGraphicPrimitive *FirstPrimitive = First->GetGPrimitive();
    ASSERT_TRUE(HasChild(Header, FirstPrimitive));
    First.reset();
    EXPECT_FALSE(HasChild(Header, FirstPrimitive));

    // The primitive's parent first: the column forgets the primitive.
    TPlainColumn Second(&View(), QString());
    Second.SetGPrimitive(std::make_unique<THeaderPrimitive>(&Second));
    auto Panel = std::make_unique<TKestGraphicPrimitive>(&Grid.Grid(), nullptr);
    // Moves the primitive from the header panel to a panel the test can destroy. Destroying that
    // panel destroys its children, and the column must drop its pointer or it would be left
    // dangling.
    Second.GetGPrimitive()->SetParentGP(Panel.get());
    Panel.reset();
    EXPECT_EQ(Second.GetGPrimitive(), nullptr);

    // A primitive showing a column that never held it outlives the column cleanly.
    auto Loose = std::make_unique<TPlainColumn>(&View(), QString());
    const int HeaderChildren = Header->ChildrenCount();
    // Built for the column but not passed to SetGPrimitive, so the column does not own it and its
    // destruction leaves the primitive in the header panel.
    auto *Stray = new THeaderPrimitive(Loose.get()); // owned by the header panel
    ASSERT_EQ(Header->ChildrenCount(), HeaderChildren + 1);
    Loose.reset();
    // The column is already destroyed, so the primitive's destructor must not reach back into it.
    // It still has to leave the header's child list, which the count confirms.
    delete Stray;
    EXPECT_EQ(Header->ChildrenCount(), HeaderChildren);
}

TEST_F(ColumnBaseTest, ComparerOrdersByModelColumnOrVisualIndex)
{
    TKestGridModelController *Controller = View().GetModelController();
    // Declared before Columns so that the bindings are destroyed after the columns that hold raw
    // pointers to them.
    std::vector<std::unique_ptr<TKestGridModelDataBinding>> Bindings;
    std::vector<std::unique_ptr<TPlainColumn>> Columns;
    // Model columns 3, 0, 2 and one column without binding; visual indexes 1, 3, 0, 2.
    const int ModelColumns[] = {3, 0, 2, -1};
    const int VisualIndexes[] = {1, 3, 0, 2};
    std::vector<TKestGridColumnBase *> List;
    for (int I = 0; I < 4; ++I) {
        auto Column = std::make_unique<TPlainColumn>(&View(), QString::number(I));
        if (ModelColumns[I] >= 0) {
            Bindings.push_back(std::make_unique<TKestGridModelDataBinding>(Controller, ModelColumns[I]));
            Column->Binding = Bindings.back().get();
        }
        Column->VisualIndex = VisualIndexes[I];
        List.push_back(Column.get());
        Columns.push_back(std::move(Column));
    }
    // Joins the captions in list order. Each caption is the column's creation number, so the
    // string shows the order the sort produced.
    auto Captions = [&List] {
        QString Result;
        for (const TKestGridColumnBase *Column : List)
            Result += Column->GetCaption();
        return Result;
    };

    std::sort(List.begin(), List.end(), TGridColumnBaseComparer(false));
    EXPECT_EQ(Captions(), QStringLiteral("3120")) << "unbound first, then model columns 0, 2, 3";
    std::sort(List.begin(), List.end(), TGridColumnBaseComparer(true));
    // The visual indexes are 1, 3, 0, 2 for columns 0 to 3, so column 2 (index 0) comes first,
    // then column 0 (1), column 3 (2) and column 1 (3).
    EXPECT_EQ(Captions(), QStringLiteral("2031"));

    const TGridColumnBaseComparer ByModel(false);
    // The result is the difference of the model columns, not just a sign: column 0 shows model
    // column 3 and column 1 shows model column 0, so 3 - 0 = 3, and swapping the arguments gives
    // -3.
    EXPECT_EQ(ByModel.Compare(Columns[0].get(), Columns[1].get()), 3);
    EXPECT_EQ(ByModel.Compare(Columns[1].get(), Columns[0].get()), -3);
    EXPECT_EQ(ByModel.Compare(Columns[2].get(), Columns[2].get()), 0);
}

} // namespace
