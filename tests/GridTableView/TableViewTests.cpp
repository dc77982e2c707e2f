// The table view's class, options and columns: registration, defaults, permissions,
// visual order and fixed blocks, column walks, widths and the sort click.

#include "TableTestGrid.h"

#include "KestAssert.h"
#include "KestClassRegistry.h"
#include "KestGridEventArgs.h"
#include "KestGridFilter.h"
#include "KestGridGroupPanel.h"
#include "KestGridMetrics.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableQuickButton.h"

#include <gtest/gtest.h>

// Uses dynamic_cast for the view, its options and its layout, since TTableTestGrid::View() casts
// without checking and the other tests build on that.
TEST(TableView, GridCreatesTheTableViewForItsViewType)
{
    TTableTestGrid Grid(3);
    auto *View = dynamic_cast<TKestGridTableView *>(Grid.Grid().GetRootView());
    // ASSERT ends the test here on a failed cast; the lines below dereference View.
    ASSERT_NE(View, nullptr);
    EXPECT_EQ(View->GetViewTypeName(), QStringLiteral("TableView"));
    EXPECT_NE(dynamic_cast<TKestGridTableViewOptions *>(View->GetOptions()), nullptr);
    EXPECT_NE(dynamic_cast<TKestGridTableViewGraphic *>(View->GetLayout()), nullptr);
    ASSERT_EQ(View->GetColumnCount(), 3);
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{0, 1, 2}));
    // The column provider comes first among the field chooser's providers.
    ASSERT_FALSE(View->GetFieldProviders().empty());
    TKestGridFieldChooserProviderAbstract *Provider = View->GetFieldProviders().front().get();
    EXPECT_EQ(Provider->GetTitle(), QStringLiteral("Columns"));
    EXPECT_EQ(Provider->GetDescription(), QStringLiteral("Drag and drop columns here to customize layout"));
    EXPECT_EQ(Provider->GetFields().size(), 3u);
    // The lookup is by name, so renaming either class without its registration shows up here.
    EXPECT_TRUE(TKestClassRegistry::Instance().FindClass(QStringLiteral("TKestGridTableView")) != nullptr);
    EXPECT_TRUE(TKestClassRegistry::Instance().FindClass(QStringLiteral("TKestGridTableViewOptions")) != nullptr);
}

// Pins the defaults first, on an untouched grid, and then checks which setters notify and how the
// toggles move between states.
TEST(TableViewOptions, DefaultsAndNotifications)
{
    TTableTestGrid Grid(1);
    TKestGridTableViewOptions &O = Grid.Options();
    EXPECT_FALSE(O.GetColumnAutoWidth());
    EXPECT_TRUE(O.GetColumnsHeader());
    EXPECT_TRUE(O.GetColumnsQuickMenuVisible());
    EXPECT_TRUE(O.GetColumnsQuickCustomization());
    EXPECT_FALSE(O.GetRowsQuickSelection());
    EXPECT_FALSE(O.IsRowFrozenButtonVisible());
    EXPECT_FALSE(O.GetFrozenPlaceQuickSelection());
    EXPECT_TRUE(O.GetColumnHeaderHints());
    EXPECT_EQ(O.GetColumnsQuickCustomizationMaxDropDownCount(), 0);
    EXPECT_EQ(O.GetFixedSeparatorColor(), 0xFF000000u);
    EXPECT_EQ(O.GetFixedSeparatorWidth(), 2);
    EXPECT_TRUE(O.IsColumnHidingEnabled());
    EXPECT_TRUE(O.IsColumnMovingEnabled());
    EXPECT_TRUE(O.IsColumnHidingOnGroupingEnabled());
    EXPECT_TRUE(O.IsColumnHorSizingEnabled());
    EXPECT_TRUE(O.IsGroupingEnabled());
    EXPECT_EQ(O.GetGroupRowHeight(), -1);
    EXPECT_EQ(O.GetGroupRowStyle(), GroupStandard);
    EXPECT_FALSE(O.GetFooterSummaryVisible());
    EXPECT_EQ(O.GetGroupSummaryPlace(), GroupSummaryHide);
    EXPECT_EQ(O.GetNewRowPlace(), NewRowNone);
    EXPECT_FALSE(O.GetDecorateSelection());
    EXPECT_FALSE(O.GetRowAutoHeight());
    EXPECT_TRUE(O.IsMainMenuEnabled());
    EXPECT_TRUE(O.IsSummaryMenuEnabled());
    EXPECT_FALSE(O.IsFocusFollowsMouse());
    EXPECT_TRUE(O.GetFastScrollEffect());
    EXPECT_FALSE(O.GetMoveLastColumn());

    int Changes = 0;
    // The counter starts after the defaults have been read, so it sees just the setter calls that
    // follow.
    O.OnChange = [&](TKestGridViewOptions *) { ++Changes; };
    O.SetColumnsHeader(true); // only when changed
    EXPECT_EQ(Changes, 0);
    O.SetColumnsQuickMenuVisible(true); // always notified
    EXPECT_EQ(Changes, 1);
    O.SetNewRowPlace(NewRowTop);
    EXPECT_TRUE(O.IsNewRowAvailable());
    O.SetRowAutoHeight(true);
    EXPECT_TRUE(O.IsRowAutoHeight());
    O.ToggleFooter();
    EXPECT_TRUE(O.GetFooterSummaryVisible());
    // Group summaries start hidden, so the first toggle turns on the footer. From GroupSummaryRow
    // the same call goes to hidden, which means that two toggles do not bring the row placement
    // back.
    O.ToggleGroupFooters();
    EXPECT_EQ(O.GetGroupSummaryPlace(), GroupSummaryFooter);
    O.SetGroupSummaryPlace(GroupSummaryRow);
    O.ToggleGroupFooters(); // anything but hidden turns group summaries off
    EXPECT_EQ(O.GetGroupSummaryPlace(), GroupSummaryHide);
    // The handler refers to Changes, which is destroyed before Grid because it is declared later.
    // Dropping the handler keeps the teardown from reaching a dead counter.
    O.OnChange = nullptr;
}

// The Outlook style turns alternating row colours and quick customization off, and returning to
// the standard style turns both on again. The grid lines and their colour read the same under both
// styles, so the way back leaves the horizontal lines in place.
TEST(TableViewOptions, GroupRowStyleSwitchAndBack)
{
    TTableTestGrid Grid(1);
    TKestGridTableViewOptions &O = Grid.Options();
    O.SetGroupRowStyle(GroupMicrosoftOutlook);
    EXPECT_EQ(O.GetGridLines(), LinesHorizontal);
    EXPECT_EQ(O.GetGridLineColor(), 0xFFE3EFFFu);
    EXPECT_FALSE(O.GetAlternatingRowColors());
    EXPECT_FALSE(O.GetColumnsQuickCustomization());
    EXPECT_EQ(O.GetBackgroundColor(), 0xFFFFFFFFu);
    O.SetGroupRowStyle(GroupStandard);
    EXPECT_EQ(O.GetGridLines(), LinesHorizontal);
    EXPECT_EQ(O.GetGridLineColor(), 0xFFE3EFFFu);
    EXPECT_TRUE(O.GetAlternatingRowColors());
    EXPECT_TRUE(O.GetColumnsQuickCustomization());
}

TEST(TableViewOptions, GroupPalettesAndHeights)
{
    TTableTestGrid Grid(2);
    TKestGridTableViewOptions &O = Grid.Options();
    const TKestPalette P0 = O.GetGroupPalette(0);
    const TKestPalette P5 = O.GetGroupPalette(5);
    EXPECT_EQ(P0.GetDark(), P5.GetDark()); // the same factor, stored apart
    EXPECT_NE(P0.GetDark(), O.GetGroupPalette(1).GetDark());
    TKestPalette Custom = P0;
    Custom.SetColor(TKestPalette::Dark, 0xFF123456);
    // A custom palette replaces the computed one for its level until ClearGroupPalette(), after
    // which the computed colour is back.
    O.SetGroupPalette(0, Custom);
    EXPECT_EQ(O.GetGroupPalette(0).GetDark(), 0xFF123456u);
    O.ClearGroupPalette();
    EXPECT_EQ(O.GetGroupPalette(0).GetDark(), P0.GetDark());

    // An explicit height is given unzoomed and scaled on reading: 20 at zoom 1.5 reads as 30. With
    // -1 the height comes from the font instead, so only a lower bound is checked.
    O.SetCellHeight(20);
    O.SetZoomFactor(1.5f);
    EXPECT_EQ(O.GetDefaultCellHeight(), 30);
    O.SetCellHeight(-1);
    EXPECT_GT(O.GetDefaultCellHeight(), 20); // "Hg" at 1.5 plus the margins
    // Scaled like the cell height: 10 at 1.5 gives 15. Zero selects a computed height, again
    // checked by a bound because it depends on the font.
    O.SetGroupRowHeight(10);
    EXPECT_EQ(O.GetDefaultGroupRowHeight(), 15);
    O.SetGroupRowHeight(0);
    EXPECT_GT(O.GetDefaultGroupRowHeight(), 10);

    // Turning grouping off discards the groups rather than suspending them, so turning it on again
    // leaves the count at 0.
    Grid.Column(0).SetGroupIndex(0);
    O.SetGroupingEnabled(false);
    EXPECT_EQ(Grid.View().GetGroupColumnCount(), 0);
    O.SetGroupingEnabled(true);
    EXPECT_EQ(Grid.View().GetGroupColumnCount(), 0);
}

// Covers the three sizes a caption can need: text alone, text with icon and sort glyph, and text
// with icon on a column that cannot be sorted.
TEST(TableView, MeasureCellText)
{
    TTableTestGrid Grid(1);
    const TKEstGridMetrics &Metrics = *Grid.Grid().GetMetrics();
    QFont Font = Grid.View().GetOptions()->GetCellFont();
    // The expected sizes are built from the same metrics that MeasureCellText receives, so the
    // test does not depend on the fonts of the machine.
    const TSize Text = Metrics.BoundedText(Font, QStringLiteral("Hg"), false);
    const TSize Plain = TKestGridTableView::MeasureCellText(Metrics, nullptr, Font, QStringLiteral("Hg"), 1.0);
    EXPECT_EQ(Plain, TSize(Text.cx + 15, Text.cy + 10));
    // A sortable column with an icon: icon + text + 3 margins, plus margin + sort glyph.
    QImage Icon(8, 8, QImage::Format_ARGB32);
    // The icon counts as 15 x 15 although the image is 8 x 8. For a text 20 wide the sum is 15 +
    // 20 + 15 + 5 + 15 = 70, and 50 once sorting is off and the glyph with its margin drops out.
    Grid.Column(0).SetIcon(&Icon);
    const TSize WithIcon = TKestGridTableView::MeasureCellText(Metrics, &Grid.Column(0), Font, QStringLiteral("Hg"), 1.0);
    EXPECT_EQ(WithIcon.cx, 15 + Text.cx + 15 + 5 + 15);
    // The taller of icon and text sets the height: a text 12 high gives 15 + 10 = 25, one 18 high
    // gives 28.
    EXPECT_EQ(WithIcon.cy, std::max(15, Text.cy) + 10);
    Grid.Column(0).SetSortEnabled(false);
    EXPECT_EQ(TKestGridTableView::MeasureCellText(Metrics, &Grid.Column(0), Font, QStringLiteral("Hg"), 1.0).cx,
              15 + Text.cx + 15);
}

// A permission needs the consent of both the column and the view, so a refusal from either side is
// enough. The checks share one grid, and a switch that would disturb a later check is set back
// first.
TEST(TableView, Permissions)
{
    TTableTestGrid Grid(2);
    TKestGridTableView &View = Grid.View();
    TKestGridTableColumn &A = Grid.Column(0);
    EXPECT_TRUE(View.CanHideColumn(&A));
    EXPECT_TRUE(View.CanMoveColumn(&A));
    EXPECT_TRUE(View.CanSizeColumn(&A));
    EXPECT_TRUE(View.CanGroupColumn(&A));
    // A null column is answered with a refusal, so callers may pass the result of a failed lookup.
    EXPECT_FALSE(View.CanHideColumn(nullptr));
    A.SetHidingEnabled(false);
    EXPECT_FALSE(View.CanHideColumn(&A));
    Grid.Options().SetColumnHorSizingEnabled(false);
    EXPECT_FALSE(View.CanSizeColumn(&A));
    Grid.Options().SetColumnHorSizingEnabled(true);
    A.SetGroupingEnabled(false);
    EXPECT_FALSE(View.CanGroupColumn(&A));
    // The only shown column moves only with MoveLastColumn.
    Grid.Column(1).SetVisible(false);
    EXPECT_FALSE(View.CanMoveColumn(&A));
    Grid.Options().SetMoveLastColumn(true);
    EXPECT_TRUE(View.CanMoveColumn(&A));
    // With ColumnAutoWidth the last shown column is not sized by the user.
    Grid.Column(1).SetVisible(true);
    // Column 0 is followed by a shown column and can still be sized; column 1 is now the last one
    // shown.
    Grid.Options().SetColumnAutoWidth(true);
    EXPECT_TRUE(View.CanUserSizeColumn(&A));
    EXPECT_FALSE(View.CanUserSizeColumn(&Grid.Column(1)));
    EXPECT_FALSE(View.CanSizeColumnVertically(&A));
}

// Hiding a column takes it out of the walks but not out of the visual order, and the two views of
// the order are compared throughout.
TEST(TableView, VisualOrderWalksAndSiblings)
{
    TTableTestGrid Grid(4);
    TKestGridTableView &View = Grid.View();
    // Moving column 3 to the front shifts the others one place to the right and keeps their
    // relative order.
    Grid.Column(3).SetVisualIndex(0);
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(View.GetFirstColumn(), &Grid.Column(3));
    EXPECT_EQ(View.GetLastColumn(), &Grid.Column(2));
    // Column 3 still holds visual position 0 while hidden, so the first column is now the one at
    // position 1.
    Grid.Column(3).SetVisible(false);
    EXPECT_EQ(View.GetFirstColumn(), &Grid.Column(0));
    EXPECT_EQ(Grid.ShownOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(View.GetVisibleColumnCount(), 3);
    // Walks skip hidden columns; a hidden column has no visible neighbours.
    EXPECT_EQ(View.GetNextColumn(&Grid.Column(0)), &Grid.Column(1));
    EXPECT_EQ(View.GetPrevColumn(&Grid.Column(0)), nullptr);
    EXPECT_EQ(View.GetPrevVisibleColumn(&Grid.Column(1)), &Grid.Column(0));
    EXPECT_EQ(View.GetNextVisibleColumn(&Grid.Column(2)), nullptr);
    EXPECT_EQ(View.GetPrevVisibleColumn(&Grid.Column(3)), nullptr);
    EXPECT_EQ(View.GetNextVisibleColumn(&Grid.Column(3)), nullptr);
    // First and last are judged among the shown columns: column 0 counts as first although hidden
    // column 3 stands before it.
    EXPECT_TRUE(Grid.Column(0).IsShowingFirst());
    EXPECT_TRUE(Grid.Column(2).IsShowingLast());
    EXPECT_FALSE(Grid.Column(3).IsShowingFirst());
    // With four columns the valid positions are 0 to 3. A refused move must leave the order as it
    // was, which the next line checks.
    EXPECT_THROW(View.SetColumnVisualIndex(&Grid.Column(0), 4), std::out_of_range);
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{3, 0, 1, 2}));
}

// The enumerator starts beyond the last item, so MoveNext() has to succeed before GetCurrent() is
// read. Once it has returned false it stays false.
TEST(TableView, ReverseEnumerator)
{
    const std::vector<int> Empty;
    TReverseEnumerator<int> None(Empty);
    EXPECT_FALSE(None.MoveNext());
    const std::vector<int> Three{0, 1, 2};
    TReverseEnumerator<int> Walk(Three);
    std::vector<int> Seen;
    while (Walk.MoveNext())
        Seen.push_back(Walk.GetCurrent());
    EXPECT_EQ(Seen, (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(Walk.MoveNext());
}

// The visual order keeps left-fixed columns together at the front and right-fixed ones together at
// the end. Each step continues from the order the step before left, so the steps cannot be
// rearranged without new expected values.
TEST(TableView, FixedKindsMoveColumnsIntoAndOutOfTheirBlocks)
{
    TTableTestGrid Grid(5);
    TKestGridTableView &View = Grid.View();
    Grid.Column(2).SetFixedKind(FixedLeft); // no left block yet: to position 0
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{2, 0, 1, 3, 4}));
    Grid.Column(3).SetFixedKind(FixedLeft); // after the last left-fixed column
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{2, 3, 0, 1, 4}));
    Grid.Column(0).SetFixedKind(FixedRight); // no right block: to the end
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{2, 3, 1, 4, 0}));
    // From 2, 3, 1, 4, 0 column 1 is taken out and put back in front of column 0, so the newest
    // right-fixed column stands innermost.
    Grid.Column(1).SetFixedKind(FixedRight); // before the first right-fixed column
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{2, 3, 4, 1, 0}));
    // Column 2 stood before column 3, which stays fixed. Leaving it in place would put an unfixed
    // column inside the block, so it moves just behind column 3.
    Grid.Column(2).SetFixedKind(FixedNone); // out of the left block: after its last column
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{3, 2, 4, 1, 0}));
    // The mirror case: column 0 stood behind column 1, which stays fixed, so it moves to just
    // before column 1.
    Grid.Column(0).SetFixedKind(FixedNone); // out of the right block: before its first column
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{3, 2, 4, 0, 1}));
    TKestGridTableColumnBase *LastLeft = nullptr;
    TKestGridTableColumnBase *FirstRight = nullptr;
    // Returns the inner edges of both blocks. The order is now 3, then 2, 4, 0, then 1, so the
    // edges are columns 3 and 1.
    View.GetFixedBoundaryColumns(LastLeft, FirstRight);
    EXPECT_EQ(LastLeft, &Grid.Column(3));
    EXPECT_EQ(FirstRight, &Grid.Column(1));
    // The first right-fixed column has no sizing neighbour outside its block.
    EXPECT_EQ(View.GetSizingNeighbour(&Grid.Column(1)), nullptr);
    // The neighbour here is the column before it in visual order. Column 2 gets column 3, whereas
    // column 1 got null although column 0 stands before it.
    EXPECT_EQ(View.GetSizingNeighbour(&Grid.Column(2)), &Grid.Column(3));
    // The header cell's fixed flag has to follow the column's kind: column 3 is still fixed,
    // column 2 no longer is.
    EXPECT_TRUE(TKestGraphicPrimitive::IsGPFixedX(&Grid.Cell(3)));
    EXPECT_FALSE(TKestGraphicPrimitive::IsGPFixedX(&Grid.Cell(2)));
}

TEST(TableView, AHiddenFixedColumnIsUnfixed)
{
    // Users hide columns themselves; a hidden column has no shown boundary to leave its
    // block by, so it keeps its place, or leaves past the block's shown columns.
    struct TCase
    {
        TKestGridColumnFixedKind Kind;
        bool OtherFixedShown;
        std::vector<int> Expected;
    };
    // In the third case fixing columns 1 and 3 gives 1, 3, 0, 2, and unfixing hidden column 1
    // moves it behind column 3. In the fourth, fixing gives 0, 2, 3, 1, and column 1 moves in
    // front of column 3. In the first two no other fixed column is shown, so the order from fixing
    // stays.
    const TCase Cases[] = {{FixedLeft, false, {1, 0, 2, 3}},
                           {FixedRight, false, {0, 2, 3, 1}},
                           {FixedLeft, true, {3, 1, 0, 2}},
                           {FixedRight, true, {0, 2, 1, 3}}};
    for (const TCase &Case : Cases) {
        TTableTestGrid Grid(4);
        Grid.Column(1).SetFixedKind(Case.Kind);
        if (Case.OtherFixedShown)
            Grid.Column(3).SetFixedKind(Case.Kind);
        // Hidden after the fixing, so both columns take their places in the block while still
        // shown.
        Grid.Column(1).SetVisible(false);
        EXPECT_NO_THROW(Grid.Column(1).SetFixedKind(FixedNone)) << Case.Kind;
        EXPECT_EQ(Grid.Column(1).GetFixedKind(), FixedNone);
        EXPECT_EQ(Grid.VisualOrder(), Case.Expected) << Case.Kind << " " << Case.OtherFixedShown;
        // The flag on the header cell is cleared even though the column is hidden, so it is right
        // when the column is shown again.
        EXPECT_FALSE(TKestGraphicPrimitive::IsGPFixedX(&Grid.Cell(1)));
    }
}

// Follows one column through zoom, limits and best fit. Its width carries over from step to step,
// so most expected values depend on the line before.
TEST(TableColumn, WidthsZoomLimitsAndBestFit)
{
    TTableTestGrid Grid(2);
    TKestGridTableColumn &A = Grid.Column(0);
    EXPECT_FLOAT_EQ(A.GetWidth(), 65);
    // Zoom applies to the unzoomed width and does not build up: 65 gives 130 at 2.0 and then 97.5
    // at 1.5, not 195.
    Grid.Options().SetZoomFactor(2.0f);
    EXPECT_FLOAT_EQ(A.GetWidth(), 130);
    Grid.Options().SetZoomFactor(1.5f);
    Grid.Layout();
    EXPECT_FLOAT_EQ(A.GetWidth(), 97.5f);
    EXPECT_EQ(Grid.Cell(0).GetWidth(), 98); // halves to even
    Grid.Options().SetZoomFactor(1.0f);
    Grid.Layout();

    struct TCase
    {
        float Width;
        float Expected;
    };
    // SetWidth ignores a value outside the limits of 20 and 10000 instead of clamping it. So 15
    // leaves the initial 65, and 10001 leaves the 20 set by the case before; the order of the
    // cases matters.
    const TCase Cases[] = {{15, 65}, {120, 120}, {20, 20}, {10001, 20}, {300, 300}};
    for (const TCase &Case : Cases) {
        A.SetWidth(Case.Width);
        EXPECT_FLOAT_EQ(A.GetWidth(), Case.Expected) << Case.Width;
    }
    A.ApplyWidth(10); // ApplyWidth clamps
    EXPECT_FLOAT_EQ(A.GetWidth(), 20);
    A.SetWidth(100);
    A.SetMaxWidth(80); // shrinks at once
    EXPECT_FLOAT_EQ(A.GetWidth(), 80);
    A.SetMinWidth(90); // the maximum wins over a larger minimum
    EXPECT_FLOAT_EQ(A.GetWidth(), 80);
    // Puts the limits back, so that the best fit below is not capped at 80.
    A.SetMinWidth(20);
    A.SetMaxWidth(10000);

    // An empty caption takes the font out of the result, which allows an exact width.
    A.SetCaption(QString());
    A.BestFit();
    EXPECT_FLOAT_EQ(A.GetWidth(), 21);
    // The best fit is raised to the minimum: 21 becomes 30.
    A.SetMinWidth(30);
    A.BestFit();
    EXPECT_FLOAT_EQ(A.GetWidth(), 30);
    A.SetMinWidth(20);
    // The row selection button needs room in this first column, so its layout minimum grows to 55
    // while its own minimum stays 20.
    Grid.Options().SetRowsQuickSelection(true);
    EXPECT_FLOAT_EQ(A.GetLayoutMinWidth(), 20 + 35);
}

// The group indent belongs to whichever column is shown first, so it has to move on when that
// column is hidden.
TEST(TableColumn, GroupIndentWidensTheFirstHeaderCell)
{
    TTableTestGrid Grid(3);
    Grid.Column(1).SetGroupIndex(0);
    Grid.Column(2).SetGroupIndex(1);
    Grid.Layout();
    // Two group levels take 40 together, which makes the first cell 105 wide instead of 65.
    EXPECT_EQ(Grid.View().GetGroupIndent(), 40);
    // Grouping through the column keeps it shown; only a drop on the group panel hides it.
    EXPECT_EQ(Grid.Cell(0).GetWidth(), 65 + 40);
    Grid.Column(0).SetVisible(false);
    Grid.Layout();
    EXPECT_EQ(Grid.Cell(1).GetWidth(), 65 + 40);
    // The 130 is the two columns still shown at 65 each; the indent is counted once.
    EXPECT_EQ(Grid.Header().CalculateMinHeaderWidth(), Grid.Header().GetQuickButtonIndent() + 130 + 40);
}

// Checks that button widths add up, and that they raise the column's layout minimum so the buttons
// keep their room.
TEST(TableColumn, ButtonsWidths)
{
    TTableTestGrid Grid(1);
    TKestGridTableColumn &A = Grid.Column(0);
    // A width of -1 asks for the default, one less than the cell height. The button stores the
    // resolved number, not the -1.
    const int Index = A.AddButton(ChoiceButton, RightPosition, FixedPolicy, QImage(), QString(), -1);
    EXPECT_EQ(Index, 0);
    EXPECT_EQ(A.GetButton(0).ButtonWidth, Grid.Options().GetDefaultCellHeight() - 1);
    EXPECT_EQ(A.AddButton(TextButton, LeftPosition, FixedPolicy, QImage(), QString(), 12), 1);
    EXPECT_EQ(A.GetButtonsWidth(), Grid.Options().GetDefaultCellHeight() - 1 + 12);
    // Two buttons exist, with indexes 0 and 1, so index 2 is refused and nothing is removed.
    EXPECT_FALSE(A.RemoveButton(2));
    // The text button moves up to index 0, and its width of 12 is what remains in the layout
    // minimum: 20 + 12 = 32.
    EXPECT_TRUE(A.RemoveButton(0));
    EXPECT_EQ(A.GetButtonCount(), 1);
    EXPECT_FLOAT_EQ(A.GetLayoutMinWidth(), 20 + 12);
}

// --- the sort click -----------------------------------------------------------------

struct TClickCase
{
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters
    // and digits.
    const char *Name;
    std::vector<TShiftStateItem> Keys;
    TKestGridSortOrder Before0; // column 0 before the click
    TKestGridSortOrder Before1; // column 1 before the click
    bool SortEnabled;           // view option
    bool ColumnSortEnabled;
    // Expected orders after the click. Both columns are listed because a click on column 0 can
    // also clear column 1.
    TKestGridSortOrder After0;
    TKestGridSortOrder After1;
};

// Carries no state of its own; each case builds a fresh grid in the test body.
class TableColumnClick : public ::testing::TestWithParam<TClickCase>
{
};

// Calls DoClick directly, so the sort rules are tested without mouse handling or hit testing.
TEST_P(TableColumnClick, SortsByTheRules)
{
    const TClickCase &Case = GetParam();
    TTableTestGrid Grid(2);
    Grid.Column(1).SetSortOrder(Case.Before1);
    Grid.Column(0).SetSortOrder(Case.Before0);
    Grid.View().GetOptions()->SetSortEnabled(Case.SortEnabled);
    if (!Case.SortEnabled) {
        // Switching the option off cleared the rules; put them back for the click.
        Grid.View().SetColumnSortOrder(&Grid.Column(1), Case.Before1, false, false);
        Grid.View().SetColumnSortOrder(&Grid.Column(0), Case.Before0, false, false);
    }
    // Comes after the starting orders are in place. Column 0 gets its order again below, so that a
    // refused click is compared with the intended state; column 1 is not touched by this switch.
    Grid.Column(0).SetSortEnabled(Case.ColumnSortEnabled);
    if (!Case.ColumnSortEnabled)
        Grid.View().SetColumnSortOrder(&Grid.Column(0), Case.Before0, false, false);
    TShiftState Keys;
    for (TShiftStateItem Key : Case.Keys)
        Keys.Include(Key);
    Grid.Column(0).DoClick(Keys);
    EXPECT_EQ(Grid.Column(0).GetSortOrder(), Case.After0);
    EXPECT_EQ(Grid.Column(1).GetSortOrder(), Case.After1);
}

// Compare the first pair of orders with the second. A plain click on an unsorted column 0 makes it
// ascending and clears column 1; Shift sorts column 0 and keeps column 1; Ctrl clears column 0
// alone. In the last two cases both pairs are equal, because a refused click must not clear the
// other column either.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableColumnClick,
    ::testing::Values(
        TClickCase{"PlainSortsAscendingAlone", {}, SortNone, SortAscending, true, true, SortAscending, SortNone},
        TClickCase{"PlainAgainDescending", {}, SortAscending, SortNone, true, true, SortDescending, SortNone},
        TClickCase{"ThirdClickAscending", {}, SortDescending, SortNone, true, true, SortAscending, SortNone},
        TClickCase{"ShiftKeepsOthers", {TShiftStateItem::ssShift}, SortNone, SortDescending, true, true, SortAscending,
                   SortDescending},
        TClickCase{"CtrlRemovesOnlyThis", {TShiftStateItem::ssCtrl}, SortAscending, SortAscending, true, true, SortNone,
                   SortAscending},
        TClickCase{"ViewSortingOffRefusesAndKeeps", {}, SortNone, SortAscending, false, true, SortNone, SortAscending},
        TClickCase{"ColumnSortingOffRefusesAndKeeps", {}, SortNone, SortAscending, true, false, SortNone,
                   SortAscending}),
    [](const ::testing::TestParamInfo<TClickCase> &Info) { return std::string(Info.param.Name); });

// A grouped column stays sorted: grouping makes it ascending and a click reverses it instead of
// removing the order.
TEST(TableColumnClickGrouped, GroupSortingAndGroupingByClick)
{
    TTableTestGrid Grid(3);
    Grid.Column(0).SetGroupIndex(0);
    EXPECT_EQ(Grid.Column(0).GetSortOrder(), SortAscending);
    Grid.Column(0).DoClick(TShiftState());
    EXPECT_EQ(Grid.Column(0).GetSortOrder(), SortDescending);
    Grid.Column(0).SetGroupSortEnabled(false);
    // Read after the switch, so the comparison covers the click alone and not what the switch
    // itself might do.
    const TKestGridSortOrder Before = Grid.Column(0).GetSortOrder();
    Grid.Column(0).DoClick(TShiftState());
    EXPECT_EQ(Grid.Column(0).GetSortOrder(), Before);

    // GroupMicrosoftOutlook rows: a click groups by the clicked column alone and sorts it.
    Grid.Options().SetGroupRowStyle(GroupMicrosoftOutlook);
    // Column 0 was the only group until now. The click replaces it, so the group order is 2 and
    // not 0, 2.
    Grid.Column(2).DoClick(TShiftState());
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{2}));
    EXPECT_EQ(Grid.Column(2).GetSortOrder(), SortAscending);
}

// Selection has to work from the shown columns, both when the first column of the list is hidden
// and when visual order differs from list order.
TEST(TableView, RowSelectionUsesTheShownColumns)
{
    TTableTestGrid Grid(3, 5);
    Grid.View().GetOptions()->SetSelectionPolicy(MultiRowSelection);
    // Code that reached for column 0 to select a row would meet a hidden column here.
    Grid.Column(0).SetVisible(false); // a hidden first column of the column list
    TKestGridSelectionOperation Select;
    Select.Include(sopSelect);
    Grid.View().SelectRow(2, Select);
    EXPECT_TRUE(Grid.View().GetModelController()->IsRowSelected(2));
    Grid.View().SelectAll();
    EXPECT_TRUE(Grid.View().GetModelController()->IsAllSelected());
    Grid.View().DeselectAll();
    EXPECT_FALSE(Grid.View().GetModelController()->IsRowSelected(2));

    // Cell selection takes the shown columns between the two in visual order.
    Grid.View().GetOptions()->SetSelectionPolicy(MultiCellSelection);
    Grid.Column(0).SetVisible(true);
    Grid.Column(2).SetVisualIndex(0); // visual order 2, 0, 1
    // Rows 1 to 1, columns 2 to 0. In visual order these two are adjacent, so column 1 stays out;
    // a range taken by column index would have included it.
    Grid.View().SelectRange(1, 1, 2, 0, Select);
    TKestGridModelController *Controller = Grid.View().GetModelController();
    EXPECT_TRUE(Controller->IsCellSelected(1, 2));
    EXPECT_TRUE(Controller->IsCellSelected(1, 0));
    EXPECT_FALSE(Controller->IsCellSelected(1, 1));
}

// Removing a grouped column must clear it from the visual order, the groups, the panel's tabs and
// the header cells alike.
TEST(TableView, ColumnRemovalLeavesOrderAndGroups)
{
    TTableTestGrid Grid(3);
    Grid.Column(1).SetGroupIndex(0);
    // The remaining columns keep their model columns, so the order reads 0, 2 and is not
    // renumbered to 0, 1.
    ASSERT_TRUE(Grid.View().RemoveColumn(1));
    EXPECT_EQ(Grid.VisualOrder(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(Grid.GroupOrder().empty());
    EXPECT_EQ(Grid.View().GetLayout()->GroupPanel()->GetColumnTabCount(), 0);
    EXPECT_EQ(Grid.Header().ColumnGPs().size(), 2u);
}

TEST(TableView, GroupingEventCanRefuse)
{
    TTableTestGrid Grid(2);
    int Asked = 0;
    // Marking the arguments as handled refuses the grouping. The counter shows that the question
    // is asked once for one SetGroupIndex call.
    Grid.View().OnGrouping = [&](TKestGridViewBase *, TKestGridColumnGroupingArgs &Args) {
        ++Asked;
        Args.SetHandled(true);
    };
    Grid.Column(0).SetGroupIndex(0);
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Grid.GroupOrder().empty());
    Grid.View().OnGrouping = nullptr;
    // No groups exist yet, so index 5 becomes 0. Column 1 then goes in at 0 and pushes column 0
    // back, which gives 1, 0.
    Grid.Column(0).SetGroupIndex(5); // clamped to the end
    Grid.Column(1).SetGroupIndex(0);
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{1, 0}));
    // A column that is already grouped is moved, not added a second time. With two groups the last
    // place is 1, so 7 becomes 1 and the order turns into 0, 1.
    Grid.Column(1).SetGroupIndex(7); // moved: clamped to the last place
    EXPECT_EQ(Grid.GroupOrder(), (std::vector<int>{0, 1}));
}

// Ten columns of 65 need 650 pixels and the grid is 400 wide, so column 9, starting beyond 585,
// lies outside the view.
TEST(TableView, ZoomRescalesHeaderCellsAndShowingOnView)
{
    TTableTestGrid Grid(10, 5, 400, 200);
    Grid.Layout();
    EXPECT_TRUE(Grid.View().IsShowingOnView(&Grid.Column(0)));
    EXPECT_FALSE(Grid.View().IsShowingOnView(&Grid.Column(9)));
    Grid.Options().SetZoomFactor(2.0f);
    Grid.Layout();
    EXPECT_EQ(Grid.Cell(0).GetWidth(), 130);
    std::vector<TKestGridColumnBase *> Under;
    // Read after the zoomed layout, since the cell's left edge moves with the zoom.
    const int Left = Grid.Cell(1).GetLeft();
    // At zoom 2 column 1 covers 130 pixels from Left and column 2 the next 130. The range from 10
    // to 200 touches both and ends before column 3 at 260.
    Grid.View().TableLayout()->GetHeaderColumnListFromRange(Left + 10, Left + 200, Under);
    EXPECT_EQ(Under, (std::vector<TKestGridColumnBase *>{&Grid.Column(1), &Grid.Column(2)}));
}

// Conditions are set on columns, and UpdateFilterFromColumns() gathers them into the view's
// filter. It returns false while no column has one.
TEST(TableView, ColumnFiltersMakeTheViewFilter)
{
    TTableTestGrid Grid(2);
    EXPECT_FALSE(Grid.View().UpdateFilterFromColumns());
    // The condition is made for the view's filter, but the move hands its ownership to the column.
    auto Condition = std::make_unique<TKestGridFilterValueCondition>(Grid.View().GetFilter());
    Grid.Column(1).SetFilterCondition(std::move(Condition));
    EXPECT_TRUE(Grid.View().UpdateFilterFromColumns());
    // ASSERT, because the next line dereferences the condition.
    ASSERT_NE(Grid.View().GetFilter()->GetCondition(), nullptr);
    EXPECT_EQ(Grid.View().GetFilter()->GetCondition()->GetCount(), 1);
    Grid.View().ClearColumnFilters();
    EXPECT_EQ(Grid.Column(1).GetFilterCondition(), nullptr);
}

// The factory is shared by all table views, not held by one grid, so the test has to leave it as
// it found it.
TEST(TableView, EditorRepositoryComesFromTheRegisteredFactory)
{
    {
        // Without a factory of its own a column gets its editor kind's standard repository.
        TTableTestGrid Grid(1);
        EXPECT_NE(Grid.Column(0).GetEditorRepository(), nullptr);
    }
    int Made = 0;
    // Returns the factory that was set before, kept here so it can be put back at the end.
    const auto Previous = TKestGridTableView::SetColumnRepositoryFactory(
        [&](TKestGridTableView &, TKestGridTableColumn &) -> std::unique_ptr<TKestGridEditorRepositoryAbstract> {
            ++Made;
            // A null repository is enough, as the test counts the calls and does not use the
            // result.
            return nullptr;
        });
    // Made after the factory is installed; the grid in the block above is already gone and cannot
    // add to the count.
    TTableTestGrid Grid(1);
    (void)Grid.Column(0).GetEditorRepository();
    EXPECT_EQ(Made, 1);
    // Without this, later tests would call a lambda that refers to the local Made after it has
    // gone.
    TKestGridTableView::SetColumnRepositoryFactory(Previous);
}

// Covers destruction order: columns use their view while they leave it, so they have to go before
// the view's table part is destroyed.
TEST(TableView, AViewFreedWithoutItsTeardownLetsItsColumnsGoFirst)
{
    // Declared before View, so the grid and the model that the second view uses are still alive if
    // an ASSERT ends the test early.
    TTableTestGrid Grid(3);
    // Made and freed by hand, without the grid's DestroyView: the columns leave the visual
    // order while the view is still a table view (under the sanitizers this read freed
    // memory before).
    std::unique_ptr<TKestGridViewBase> View = TKestGridTableView::CreateInstance(Grid.Grid());
    View->CreateViewGraphics();
    // The second view shares the model with the grid's own view.
    View->SetModel(&Grid.Model());
    ASSERT_EQ(View->GetColumnCount(), 3);
    View.reset();
    // Freeing the second view must not disturb the first one on the same model, which still has
    // its three columns.
    EXPECT_EQ(Grid.View().GetColumnCount(), 3);
}
