/*
 * Checks the argument objects passed to grid event handlers: the values they start with, which
 * setters change what a getter reports, and what they read through the objects given to them. The
 * tests construct the arguments directly rather than raising events. Columns, rows and bindings
 * come from the fixture's small grid, while the validation test adds a fake editor and site, so a
 * binding or model index read back there must have come from the site by way of the editor.
 */
#include "FakeEditors.h"
#include "GridTestView.h"

#include "TestSupport.h"

#include "KestGridEventArgs.h"
#include "KestGridHitInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A site that answers a chosen model index.
class TIndexSite : public TFakeEditorSite
{
public:
    // The base fake answers the null index, which would look the same as arguments that have no
    // editor; a settable index shows that the site was really asked.
    TModelIndex GetModelIndex() const override { return Index; }
    TModelIndex Index;
};

// Gives each test a fresh grid over two columns and three rows. The cell at row R and column C
// holds 2 * R + C + 1, so row 2, column 0 holds 5.
class EventArgsTest : public ::testing::Test
{
protected:
    EventArgsTest()
        : Model(2, {{Variant(1), Variant(2)}, {Variant(3), Variant(4)}, {Variant(5), Variant(6)}}), Grid(&Model)
    {
    }
    TGridTestView &View() const { return Grid.View(); }

    // Declared before the grid, which takes its address: members are built in this order and
    // destroyed in reverse, so the model outlives the grid.
    TMemoryTestModel Model;
    TGridTestGrid Grid;
};

TEST_F(EventArgsTest, EveryArgumentObjectStartsUnhandledWithItsDefaults)
{
    TKestGridColumnBase *Column = View().GetColumn(1);
    PKestGridRow Row = View().GetRow(1);
    ASSERT_NE(Column, nullptr);
    ASSERT_NE(Row, nullptr);
    const TKestPalette Palette;

    TKestGridEditorEventArgs Editor(Column, Row, {eaActivateByEnter});
    TKestGridEditorValidationEventArgs Validation(nullptr, Variant(1), Variant(2));
    TKestGridDragDropArgs DragDrop;
    TKestGridDragArgs Drag;
    TKestGridNewRowEventArgs NewRow;
    TKestGridColumnGroupingArgs Grouping(Column, 2);
    // The two flags differ, so getters that mixed up case sensitivity and locale awareness would
    // fail below.
    TKestGridColumnSortingArgs Sorting(Column, SortDescending, true, false);
    TKestGridSummaryTextEventArgs Summary(nullptr, SummarySum, Variant(10), QStringLiteral("10"), Palette);
    TKestGridSummaryGroupTextEventArgs GroupSummary(nullptr, SummaryCount, Variant(3), 4, QStringLiteral("3"), Palette);
    TKestGridCellButtonEventArgs CellButton(Row, 1, 2);
    TKestGridCellButtonClickEventArgs CellButtonClick(3, Column, Row);
    TKestGridRowRemovingEventArgs Removing(Row, 5);
    TKestGridRowClickEventArgs RowClick(Row);
    TKestGridCellClickEventArgs CellClick(TKestGridCell(Row, 1));
    TKestGridErrorEventArgs Error(&View(), QStringLiteral("E"), QStringLiteral("D"));
    TKestGridContextMenuEventArgs Menu(&View(), nullptr, nullptr);

    // The loop runs before the one setter call in this test, so it sees the initial state. A new
    // argument class is covered only once its object is added here.
    const std::vector<const TKestBaseEventArgs *> All = {
        &Editor, &Validation, &DragDrop, &Drag, &NewRow, &Grouping, &Sorting, &Summary, &GroupSummary,
        &CellButton, &CellButtonClick, &Removing, &RowClick, &CellClick, &Error, &Menu};
    for (const TKestBaseEventArgs *Args : All)
        EXPECT_FALSE(Args->IsHandled());

    EXPECT_EQ(Editor.GetColumn(), Column);
    EXPECT_EQ(Editor.GetRow(), Row);
    EXPECT_EQ(Editor.GetActivationPolicy(), TKestGridEditorActivationPolicy({eaActivateByEnter}));
    EXPECT_EQ(Editor.GetDataBinding(), View().GetDataBinding(Column)) << "asked from the column's view";
    // Two null bindings would also compare equal above, so this check makes that comparison count.
    EXPECT_NE(Editor.GetDataBinding(), nullptr);
    EXPECT_TRUE(DragDrop.IsAccepted());
    EXPECT_TRUE(Drag.IsAccepted());
    EXPECT_FALSE(NewRow.IsModified());
    EXPECT_EQ(Grouping.GetGroupIndex(), 2);
    EXPECT_EQ(Sorting.GetOrder(), SortDescending);
    EXPECT_TRUE(Sorting.GetCaseSensitivity());
    EXPECT_FALSE(Sorting.GetLocaleAware());
    EXPECT_EQ(GroupSummary.GetModelGroupColumn(), 4);
    EXPECT_EQ(GroupSummary.SummaryType(), SummaryCount);
    EXPECT_EQ(CellButtonClick.GetButtonIndex(), 3);
    EXPECT_EQ(Removing.GetCount(), 5);
    EXPECT_EQ(CellClick.GetCell().GetColumnIndex(), 1);
    EXPECT_EQ(Error.GetError(), QStringLiteral("E"));
    Error.SetDescription(QStringLiteral("More"));
    EXPECT_EQ(Error.GetDescription(), QStringLiteral("More"));
}

TEST_F(EventArgsTest, ValidationArgumentsStartValidAndReportEverySetAsModified)
{
    TIndexSite Site;
    Site.Binding = View().GetDataBinding(View().GetColumn(0));
    Site.Index = Model.CreateIndex(2, 0, TModelIndex::Null());
    TFakeEditor Editor;
    Editor.InitEditor(nullptr, &Site);

    // 7 and 8 differ so that GetEditingValue and GetEditValue cannot be confused.
    TKestGridEditorValidationEventArgs Args(&Editor, Variant(7), Variant(8));
    EXPECT_TRUE(Args.IsValueValid());
    EXPECT_EQ(Args.GetErrorHint(), QStringLiteral("Validation Error: Value is not valid."));
    EXPECT_FALSE(Args.GetEditingValueModified());
    EXPECT_EQ(Args.GetEditingValue(), Variant(7));
    EXPECT_EQ(Args.GetEditValue(), Variant(8));
    EXPECT_EQ(Args.GetDataBinding(), Site.Binding);
    EXPECT_EQ(Args.GetModelIndex(), Site.Index);

    Args.SetEditingValue(Variant(7));
    EXPECT_TRUE(Args.GetEditingValueModified()) << "also for the value already stored";
    Args.SetValueValid(false);
    Args.SetErrorHint(QStringLiteral("Too big"));
    EXPECT_FALSE(Args.IsValueValid());
    EXPECT_EQ(Args.GetErrorHint(), QStringLiteral("Too big"));

    // Without an editor there is no site to ask, and the getters must answer null and an invalid
    // index instead of following the pointer.
    const TKestGridEditorValidationEventArgs NoEditor(nullptr, Variant(), Variant());
    EXPECT_EQ(NoEditor.GetDataBinding(), nullptr);
    EXPECT_FALSE(NoEditor.GetModelIndex().IsValid());
}

TEST_F(EventArgsTest, SummaryTextArgumentsWorkOnACopyOfThePalette)
{
    TKestPalette Palette;
    // With one group made current, the loop below can tell a setter that writes every group from
    // one that writes only the current group.
    Palette.SetCurrentColorGroup(1);
    const TKestPalette Original = Palette;
    TKestGridSummaryTextEventArgs Args(nullptr, SummarySum, Variant(3), QStringLiteral("3"), Palette);
    EXPECT_EQ(Args.GetAlignment(), taRightJustify);

    Args.SetTextColor(0xFF102030);
    Args.SetBackgroundColor(0xFF405060);
    for (int Group = 0; Group < TKestPalette::GroupCount; ++Group) {
        EXPECT_EQ(Args.GetPalette().GetColor(Group, TKestPalette::Text), 0xFF102030u) << Group;
        EXPECT_EQ(Args.GetPalette().GetColor(Group, TKestPalette::Base), 0xFF405060u) << Group;
    }
    EXPECT_EQ(Args.GetTextColor(), 0xFF102030u);
    EXPECT_EQ(Args.GetBackgroundColor(), 0xFF405060u);
    EXPECT_EQ(Palette, Original) << "the caller's palette is untouched";

    // The text is independent of the value: it becomes "three" while GetValue still answers 3.
    Args.SetText(QStringLiteral("three"));
    Args.SetAlignment(taCenter);
    EXPECT_EQ(Args.GetText(), QStringLiteral("three"));
    EXPECT_EQ(Args.GetAlignment(), taCenter);
    EXPECT_EQ(Args.GetValue(), Variant(3));
}

TEST_F(EventArgsTest, CellButtonArgumentsReadTheirCell)
{
    PKestGridRow Row = View().GetRow(2);
    ASSERT_NE(Row, nullptr);
    TKestGridCellButtonEventArgs Args(Row, 1, 0);
    EXPECT_EQ(Args.GetRow(), Row);
    EXPECT_EQ(Args.GetColumnIndex(), 1);
    EXPECT_EQ(Args.GetModelIndex(), TKestGridCell(Row, 1).GetModelIndex());
    EXPECT_TRUE(Args.IsEnadled());
    Args.SetEnadled(false);
    EXPECT_FALSE(Args.IsEnadled());
}

TEST_F(EventArgsTest, ContextMenuArgumentsKeepTheirHitInformation)
{
    auto Info = std::make_unique<TKestGridHitInfo>(TKestGridHitInfo::hitCell, &View(), View().GetRow(0), 1);
    // Taken before the move, which leaves Info null; the equal pointer below shows that the
    // arguments hold this very object and not a copy.
    TKestGridHitInfo *Raw = Info.get();
    const TKestGridContextMenuEventArgs Args(&View(), nullptr, std::move(Info));
    EXPECT_EQ(Args.GetHitInfo(), Raw);
    EXPECT_EQ(Args.GetHitInfo()->GetColumnIndex(), 1);
    EXPECT_EQ(Args.GetView(), &View());
    EXPECT_EQ(Args.GetContextMenu(), nullptr);
}

} // namespace
