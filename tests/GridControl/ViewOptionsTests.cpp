/*
 * Exercises the grid view's options: their defaults, which of them count as stored, how setters
 * notify and relayout, and what they do to the layout, the sorting and the grouping. A table of
 * cases drives two generic tests, each building a fresh options object per case, while the other
 * tests change the live options of a test grid. Two counters carry the evidence: OnChange calls on
 * the options side and UpdateFocusGraphicCalls on the view side. Both must start from a known
 * zero, so they are hooked up or reset before the setters under test run.
 */
#include "GridTestView.h"

#include "../GridModel/MemoryTestModel.h"
#include "TestSupport.h"

#include "KestClassRegistry.h"
#include "KestGridMetrics.h"
#include "KestGridModelController.h"
#include "KestScrollable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using T = TKestGridViewOptions;

// The expected effect of a setter on the view, measured as calls to UpdateFocusGraphic: Relayout
// means one call for each accepted set, None means no call at all.
enum class TUpdate { None, Relayout };
// How OnChange answers two sets of the same new value: Changed fires once, Always fires twice,
// Never stays at zero.
enum class TNotify { Changed, Always, Never };
// When the IsXxxStored query answers true: only away from the default, even at the default, or,
// for NotPublished, there is no query to ask.
enum class TStored { WhenChanged, Always, NotPublished };

// One row of the options table. The accessors are type-erased so that settings of different value
// types, such as bool, font, brush or text, can share one loop.
struct TOptionCase
{
    const char *Name;
    std::function<bool(const T &)> HasDefault;
    std::function<void(T &)> SetOther; // a value other than the default
    // Empty for NotPublished rows. Calling an empty std::function throws, so Stored has to be
    // tested before this is called.
    std::function<bool(const T &)> IsStored;
    TStored Stored;
    TUpdate Update;
    TNotify Notify;
};

// Builds a row from the setting's name by pasting it into GetXxx, SetXxx and IsXxxStored. A value
// with a comma outside parentheses, such as a braced brush, would be split into two macro
// arguments, so such values need a named constant.
#define PUBLISHED(Name, Default, Other, Update, Notify)                                                     \
    TOptionCase{#Name, [](const T &O) { return O.Get##Name() == (Default); }, [](T &O) { O.Set##Name(Other); }, \
                [](const T &O) { return O.Is##Name##Stored(); }, TStored::WhenChanged, Update, Notify}
// Same accessors as PUBLISHED, but the stored query has to be true from the start, whatever the
// value is.
#define ALWAYS_STORED(Name, Default, Other, Update, Notify)                                                 \
    TOptionCase{#Name, [](const T &O) { return O.Get##Name() == (Default); }, [](T &O) { O.Set##Name(Other); }, \
                [](const T &O) { return O.Is##Name##Stored(); }, TStored::Always, Update, Notify}
// Takes the getter separately because some of these settings read through IsXxx and others through
// GetXxx. There is no stored query, so the row carries nullptr.
#define ACCESSOR(Name, Getter, Default, Other, Update, Notify)                                             \
    TOptionCase{#Name, [](const T &O) { return O.Getter() == (Default); }, [](T &O) { O.Set##Name(Other); },   \
                nullptr, TStored::NotPublished, Update, Notify}

// Carries the same colour as the GridLineColor default, because that colour is read out of this
// brush. The two table rows must change together.
const TBrush SolidGrey{TBrushKind::Solid, 0xFFD3D3D3};
const TBrush SolidZero{TBrushKind::Solid, 0};
const TBrush SolidBlue{TBrushKind::Solid, 0xFF0000FF};
// The non-default value for each font row; its size also makes the groups header height test
// measure a second font.
const QFont BigFont(QStringLiteral("DejaVu Sans"), 17);

// Returns one row per setting; a new setting needs a row here to be covered by both generic tests.
// GroupsHeaderHeight is written out by hand because its default of -1 shows only through
// GetStoredGroupsHeaderHeight, while the plain getter turns -1 into a height computed from the
// font.
std::vector<TOptionCase> OptionCases()
{
    // These short names are used only as plain row arguments. Inside the lambdas they would not
    // compile, since the lambdas capture nothing.
    const TUpdate N = TUpdate::None, R = TUpdate::Relayout;
    const TNotify C = TNotify::Changed, A = TNotify::Always, X = TNotify::Never;
    return {
        PUBLISHED(FieldChooserEnabled, true, false, R, C),
        PUBLISHED(AlternatingRowColors, true, false, N, C),
        PUBLISHED(GridLines, LinesBoth2D, LinesVertical, R, A),
        PUBLISHED(GridLineColor, 0xFFD3D3D3u, 0xFF123456u, N, C),
        PUBLISHED(GridLineWidth, 1, 3, R, C),
        PUBLISHED(GridLineBrush, SolidGrey, SolidBlue, R, C),
        PUBLISHED(GridLineStrokeDash, TStrokeDash::Solid, TStrokeDash::Dot, R, C),
        PUBLISHED(ScrollBars, ScrollAuto, ScrollNone, N, C),
        PUBLISHED(GroupsHeader, true, false, R, C),
        ALWAYS_STORED(ColumnFont, QFont(), BigFont, R, C),
        PUBLISHED(ColumnTextColor, 0u, 0xFF00FF00u, N, C),
        ALWAYS_STORED(CellFont, QFont(), BigFont, R, C),
        PUBLISHED(ZoomEnabled, true, false, R, C),
        PUBLISHED(ZoomFactor, 1.0f, 2.5f, R, C),
        PUBLISHED(ZoomIndicatorActive, true, false, N, C),
        PUBLISHED(GroupsHeaderBrush, SolidZero, SolidBlue, N, C),
        PUBLISHED(GroupsHeaderColor, 0u, 0xFF0000FFu, N, C),
        PUBLISHED(GroupsHeaderTextColor, 0xFFFFFFFFu, 0xFF000000u, N, C),
        ALWAYS_STORED(GroupsHeaderTextFont, QFont(), BigFont, N, X),
        PUBLISHED(GroupsHeaderText, QStringLiteral("Drag a column header here to group by that column"),
                  QStringLiteral("Group here"), N, C),
        TOptionCase{"GroupsHeaderHeight", [](const T &O) { return O.GetStoredGroupsHeaderHeight() == -1; },
                    [](T &O) { O.SetGroupsHeaderHeight(40); }, [](const T &O) { return O.IsGroupsHeaderHeightStored(); },
                    TStored::Always, R, X},
        PUBLISHED(BackgroundColor, 0u, 0xFFFFFF00u, N, C),
        PUBLISHED(BackgroundBrush, SolidZero, SolidBlue, N, C),
        PUBLISHED(TransparentBackground, false, true, N, C),
        PUBLISHED(FilterEnabled, true, false, N, C),
        PUBLISHED(FilterPanelAutoHide, false, true, R, C),
        PUBLISHED(FilterPanelHeight, -1, 30, R, C),
        PUBLISHED(ScrollRowStyle, ScrollByItem, ScrollByPixel, R, C),
        PUBLISHED(AutoCreateColumns, true, false, N, X),
        PUBLISHED(RubberBandSelection, true, false, N, C),
        PUBLISHED(SelectionPolicy, RowSelection, MultiCellSelection, R, C),
        PUBLISHED(NewRowHighlightEffect, RowFlashEffect, RowAlphaEffect, R, C),
        PUBLISHED(NewRowFlashInterval, 70, 100, N, C),
        PUBLISHED(NewRowOpacity, 0.7f, 0.5f, N, C),
        PUBLISHED(NewRowText, QStringLiteral("Click here to add a new row"), QStringLiteral("New"), N, A),
        ACCESSOR(ColumnsAutoScroll, GetColumnsAutoScroll, true, false, N, C),
        ACCESSOR(ColumnHeight, GetColumnHeight, -1, 20, R, C),
        ACCESSOR(CellHeight, GetCellHeight, -1, 22, R, C),
        ACCESSOR(SortEnabled, IsSortEnabled, true, false, N, C),
        ACCESSOR(GroupSortEnabled, IsGroupSortEnabled, true, false, N, C),
        ACCESSOR(ModelDecoration, GetModelDecoration, true, false, N, C),
        ACCESSOR(BorderWidth, GetBorderWidth, 0, 2, N, C),
        ACCESSOR(BorderColor, GetBorderColor, 0xFFA9A9A9u, 0xFF000000u, N, C),
        ACCESSOR(BorderStyled, GetBorderStyled, true, false, N, C),
        ACCESSOR(DragEnabled, IsDragEnabled, false, true, N, A),
        ACCESSOR(DropEnabled, IsDropEnabled, false, true, N, A),
        ACCESSOR(CellButtonAutoRaise, GetCellButtonAutoRaise, false, true, N, A),
        ACCESSOR(CellButtonWidth, GetCellButtonWidth, -1, 16, N, A),
    };
}

#undef PUBLISHED
#undef ALWAYS_STORED
#undef ACCESSOR

// Gives each test its own grid and counts the notifications of that grid's live options. The
// totals run from construction to the end of the test, so an added setter call shifts the expected
// numbers further down.
class ViewOptionsTest : public ::testing::Test
{
protected:
    ViewOptionsTest()
    {
        // The handler also checks the sender, so a notification raised on behalf of another
        // options object fails the test that caused it.
        Options().OnChange = [this](T *Sender) {
            EXPECT_EQ(Sender, &Options());
            ++Changes;
        };
        // Building the grid may already have relaid out the view; from here on the count holds
        // only what the test does.
        View().ResetCounters();
    }
    TGridTestView &View() const { return Grid.View(); }
    T &Options() const { return *View().GetOptions(); }
    // Counts for the whole view, not for one options object: any options object attached to this
    // view adds to it.
    int Relayouts() const { return View().UpdateFocusGraphicCalls; }

    TGridTestGrid Grid;
    int Changes = 0;
};

TEST_F(ViewOptionsTest, EverySettingStartsAtItsDefaultAndIsWrittenOnlyWhenChanged)
{
    // The view's own options already carry the grid style's overrides; a new object
    // shows the defaults.
    for (const TOptionCase &Case : OptionCases()) {
        SCOPED_TRACE(Case.Name);
        // A new object for each case keeps one setting's side effects out of the next, as when a
        // column font also changes the column height.
        T O(&View());
        EXPECT_TRUE(Case.HasDefault(O));
        // Settings without a stored query end here, with only their default checked.
        if (Case.Stored == TStored::NotPublished)
            continue;
        // One comparison covers both rules: at the default, Always expects true and WhenChanged
        // expects false.
        EXPECT_EQ(Case.IsStored(O), Case.Stored == TStored::Always) << "stored rule at the default";
        Case.SetOther(O);
        // Guards the table itself: if Other were equal to the default, the stored check below
        // would prove nothing.
        EXPECT_FALSE(Case.HasDefault(O));
        EXPECT_TRUE(Case.IsStored(O)) << "stored rule after a change";
    }
}

TEST_F(ViewOptionsTest, SettersNotifyOnceAndRelayoutAsTheSettingNeeds)
{
    for (const TOptionCase &Case : OptionCases()) {
        SCOPED_TRACE(Case.Name);
        TGridTestView &FreshView = View();
        // This object is not the view's own options, yet its relayouts still arrive at the view it
        // was given, which is where they are counted.
        T O(&FreshView);
        int Count = 0;
        O.OnChange = [&Count](T *) { ++Count; };
        // Has to come after the options object is built, so that neither its construction nor the
        // previous case leaks into this count.
        FreshView.ResetCounters();

        Case.SetOther(O);
        // Never rows expect silence even on a real change; Changed and Always rows do not differ
        // until the second set.
        const int Notified = Case.Notify == TNotify::Never ? 0 : 1;
        const int Relayout = Case.Update == TUpdate::Relayout ? 1 : 0;
        EXPECT_EQ(Count, Notified) << "first change";
        EXPECT_EQ(FreshView.UpdateFocusGraphicCalls, Relayout) << "first change";

        // The same value again: only the always notified settings react.
        Case.SetOther(O);
        const bool Always = Case.Notify == TNotify::Always;
        EXPECT_EQ(Count, Always ? 2 : Notified) << "same value again";
        // Relayouts follow acceptance, not notification. GridLines (Relayout, Always) ends at 2
        // notifications and 2 relayouts, ZoomFactor (Relayout, Changed) at 1 and 1, NewRowText
        // (None, Always) at 2 and 0, and GroupsHeaderHeight (Relayout, Never) at 0 and 1.
        EXPECT_EQ(FreshView.UpdateFocusGraphicCalls, Always ? 2 * Relayout : Relayout) << "same value again";
    }
}

TEST_F(ViewOptionsTest, CellPaletteStartsAsTheGridsPaletteAndIsAlwaysNotified)
{
    EXPECT_EQ(Options().GetCellPalette(), Grid.Grid().GetPalette());
    TKestPalette Palette = Options().GetCellPalette();
    Options().SetCellPalette(Palette);
    // The palette passed in equals the current one, and it still notifies: the setter does not
    // compare.
    EXPECT_EQ(Changes, 1);
    Palette.SetColor(TKestPalette::Text, 0xFF112233);
    Options().SetCellPalette(Palette);
    EXPECT_EQ(Options().GetCellPalette().GetColor(TKestPalette::Text), 0xFF112233u);
    EXPECT_EQ(Changes, 2);
}

TEST_F(ViewOptionsTest, ColoursAreTheColoursOfTheirBrushes)
{
    Options().SetGridLineColor(0xFF010203);
    EXPECT_EQ(Options().GetGridLineBrush().Color, 0xFF010203u);
    // Only the colour was set, yet the brush now counts as changed too, because both settings
    // share the one value.
    EXPECT_TRUE(Options().IsGridLineBrushStored());
    Options().SetGroupsHeaderColor(0xFF040506);
    EXPECT_EQ(Options().GetGroupsHeaderBrush().Color, 0xFF040506u);
    Options().SetBackgroundColor(0xFF070809);
    EXPECT_EQ(Options().GetBackgroundBrush().Color, 0xFF070809u);
    Options().SetColumnTextColor(0xFF0A0B0C);
    EXPECT_EQ(Options().GetColumnBrush().Color, 0xFF0A0B0Cu);

    // A brush of another kind is written even with the default colour.
    TBrush Bitmap{TBrushKind::Bitmap, 0xFFD3D3D3};
    Options().SetGridLineBrush(TBrush(TBrushKind::Solid, 0xFFD3D3D3));
    // Back at the default kind and colour the brush is no longer stored, so the rule compares
    // values and does not remember that a setter ran.
    EXPECT_FALSE(Options().IsGridLineBrushStored());
    Options().SetGridLineBrush(Bitmap);
    EXPECT_TRUE(Options().IsGridLineBrushStored());
}

// Disabling zoom hides the factor without losing it: GetZoomFactor reads 1 while
// GetStoredZoomFactor keeps the 7.
TEST_F(ViewOptionsTest, ZoomFactorIsMaskedWhileZoomIsDisabled)
{
    Options().SetZoomFactor(7);
    EXPECT_FLOAT_EQ(Options().GetZoomFactor(), 7);
    Options().SetZoomEnabled(false);
    EXPECT_FLOAT_EQ(Options().GetZoomFactor(), 1);
    EXPECT_FLOAT_EQ(Options().GetStoredZoomFactor(), 7);
    // The stored rule looks at the kept 7, not at the masked 1. Otherwise saving with zoom
    // disabled would drop the user's factor.
    EXPECT_TRUE(Options().IsZoomFactorStored());
    Options().SetZoomEnabled(true);
    EXPECT_FLOAT_EQ(Options().GetZoomFactor(), 7);
    // One each for setting the factor, disabling zoom and enabling it again; unmasking the factor
    // adds no notification of its own.
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(Relayouts(), 3);
}

TEST_F(ViewOptionsTest, ZoomFactorRefusesZeroNegativeAndNonFiniteValues)
{
    Options().SetZoomFactor(1.5f);
    View().ResetCounters();
    // Setting 1.5 above was itself a change, so both counters go back to zero before the refused
    // values are tried.
    Changes = 0;
    // Each value slips past a different simple check: NaN compares false with everything, so a
    // test for "zero or less" lets it through, and positive infinity is greater than zero.
    // Negative zero compares equal to zero.
    for (float Bad : {0.0f, -0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(Bad);
        Options().SetZoomFactor(Bad);
        // A refused value leaves the previous factor in place; it is neither clamped nor reset to
        // 1.
        EXPECT_FLOAT_EQ(Options().GetZoomFactor(), 1.5f);
    }
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Relayouts(), 0);
    Options().SetZoomFactor(0.01f);
    EXPECT_FLOAT_EQ(Options().GetZoomFactor(), 0.01f) << "a small positive factor is kept";
}

TEST_F(ViewOptionsTest, ScrollBarModesSetTheLayoutsOverflow)
{
    using S = TKestScrollableGraphicPrimitive;
    struct TCase
    {
        TKestGridScrollBarsMode Mode;
        S::TScrollOverflow X, Y;
    };
    // In order, so each step is a change from the one before (the default is ScrollAuto).
    const TCase Cases[] = {
        {ScrollNone, S::gsoNone, S::gsoNone},
        {ScrollBoth, S::gsoVisible, S::gsoVisible},
        {ScrollHorizontal, S::gsoNone, S::gsoVisible},
        {ScrollVertical, S::gsoVisible, S::gsoNone},
        {ScrollAuto, S::gsoAuto, S::gsoAuto},
    };
    TKestGridViewGraphic *Layout = View().GetLayout();
    // The loop dereferences the layout, so the test has to stop here if the view has none.
    ASSERT_NE(Layout, nullptr);
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(int(Case.Mode));
        Options().SetScrollBars(Case.Mode);
        EXPECT_EQ(Layout->OverflowX(), Case.X);
        EXPECT_EQ(Layout->OverflowY(), Case.Y);
    }
    // One notification per mode. Starting with ScrollAuto, the value already set, would give only
    // four.
    EXPECT_EQ(Changes, 5);
}

TEST_F(ViewOptionsTest, BorderSettingsReachTheLayoutAndBorderWidthClearsStyling)
{
    TKestGridViewGraphic &Layout = *View().GetLayout();
    Options().SetBorderWidth(3);
    // Setting a width switches the styled border off, so a caller who wants both has to set
    // BorderStyled after the width.
    EXPECT_FALSE(Options().GetBorderStyled());
    EXPECT_EQ(Layout.BorderLeft(), 3);
    EXPECT_EQ(Layout.BorderTop(), 3);
    EXPECT_EQ(Layout.BorderRight(), 3);
    EXPECT_EQ(Layout.BorderBottom(), 3);
    // The layout has to agree with the colour option as soon as a width is set, without
    // SetBorderColor being called first.
    EXPECT_EQ(Layout.BorderColor(), Options().GetBorderColor());
    Options().SetBorderColor(0xFF102030);
    EXPECT_EQ(Layout.BorderColor(), 0xFF102030u);
    Options().SetBorderStyled(true);
    EXPECT_TRUE(Options().GetBorderStyled());
    // One each for width, colour and styling. The clearing of BorderStyled inside SetBorderWidth
    // is not announced separately.
    EXPECT_EQ(Changes, 3);
}

TEST_F(ViewOptionsTest, GroupsHeaderHeightFallsBackToThreeFontHeights)
{
    const int Metric = 3 * Grid.Grid().GetMetrics()->FontHeight(Options().GetGroupsHeaderTextFont());
    // With a font height of zero, an unset header height of 0 would match the fallback by
    // accident.
    ASSERT_GT(Metric, 0);
    // Both values mean "derive it from the font": a font height of 15 would give 45. The smallest
    // height taken literally is 1, as checked after the loop.
    for (int Height : {-1, 0}) {
        Options().SetGroupsHeaderHeight(Height);
        EXPECT_EQ(Options().GetGroupsHeaderHeight(), Metric) << Height;
    }
    Options().SetGroupsHeaderHeight(1);
    EXPECT_EQ(Options().GetGroupsHeaderHeight(), 1);
    // Follows the font (which changes without notification).
    Options().SetGroupsHeaderTextFont(BigFont);
    // The explicit 1 set above would hide the new font's height, so the setting returns to the
    // derived value first.
    Options().SetGroupsHeaderHeight(-1);
    EXPECT_EQ(Options().GetGroupsHeaderHeight(), 3 * Grid.Grid().GetMetrics()->FontHeight(BigFont));
    // Four height calls and one font call, and none of them notifies.
    EXPECT_EQ(Changes, 0);
}

TEST_F(ViewOptionsTest, ColumnFontSetsColumnHeightToItsRoundedSize)
{
    struct TCase
    {
        double PointSize;
        int Height;
    };
    // Halves go to the even neighbour: 13.5 becomes 14 but 12.5 becomes 12, where rounding halves
    // up would give 13. The 10.4 case is the ordinary one, to the nearest whole number.
    for (const TCase &Case : {TCase{13.5, 14}, TCase{12.5, 12}, TCase{10.4, 10}}) {
        QFont Font;
        Font.setPointSizeF(Case.PointSize);
        Options().SetColumnFont(Font);
        EXPECT_EQ(Options().GetColumnHeight(), Case.Height) << Case.PointSize;
    }
    // One notification per font, although each call also changes the column height.
    EXPECT_EQ(Changes, 3);
}

TEST_F(ViewOptionsTest, DefaultCellHeightComesFromCellHeightOrTheFont)
{
    // The fallback is the cell font's height plus 4, so a font height of 15 would give 19. An
    // explicit cell height replaces the whole sum, with no 4 added.
    const int FromFont = Grid.Grid().GetMetrics()->FontHeight(Options().GetCellFont()) + 4;
    EXPECT_EQ(Options().GetDefaultCellHeight(), FromFont);
    Options().SetCellHeight(30);
    EXPECT_EQ(Options().GetDefaultCellHeight(), 30);
}

TEST_F(ViewOptionsTest, QueriesAndNeutralHooks)
{
    struct TCase
    {
        TKestGridSelectionPolicy Policy;
        bool Multi;
    };
    for (const TCase &Case : {TCase{IgnoreSelection, false}, TCase{RowSelection, false}, TCase{CellSelection, false},
                              TCase{MultiRowSelection, true}, TCase{MultiCellSelection, true}}) {
        // The row and cell policies count as multiple selection only in their Multi forms;
        // ignoring selection counts as single.
        Options().SetSelectionPolicy(Case.Policy);
        EXPECT_EQ(Options().IsMultiSelect(), Case.Multi) << int(Case.Policy);
    }
    EXPECT_FALSE(Options().AllowFilterEditor());
    const T &Base = Options();
    EXPECT_FALSE(Base.IsNewRowAvailable());
}

// A grid with a model, sorted and grouped through the view.
class ViewOptionsModelTest : public ::testing::Test
{
protected:
    // Each inner list is one model row, so column 0 reads 2, 1, 3 from top to bottom and column 1
    // reads 1, 2, 0. The expected orders below follow from these values.
    ViewOptionsModelTest()
        : Model(3, {{Variant(2), Variant(1), Variant(0)}, {Variant(1), Variant(2), Variant(1)},
                    {Variant(3), Variant(0), Variant(2)}}),
          Grid(&Model)
    {
    }
    TGridTestView &View() const { return Grid.View(); }
    TKestGridModelController &Controller() const { return *View().GetModelController(); }
    // The controller keeps sort and group orders per data binding, not per column, so a column
    // index has to be translated first.
    TKestGridModelDataBinding *Binding(int Index) const { return View().GetDataBinding(View().GetColumn(Index)); }
    // The model rows in the order the view shows them.
    std::vector<int> ShownModelRows() const
    {
        // Goes from each shown row through its cell in column 0 back to the model row, so the
        // result tells the displayed order apart from the model's own.
        std::vector<int> Rows;
        for (int Index = 0; Index < View().GetRowCount(); ++Index)
            Rows.push_back(TKestGridCell(View().GetRow(Index), 0).GetModelIndex().Row);
        return Rows;
    }

    // Declared before Grid because the grid is built with its address; members are destroyed in
    // reverse, so the model also outlives the grid.
    TMemoryTestModel Model;
    TGridTestGrid Grid;
};

TEST_F(ViewOptionsModelTest, DisablingSortClearsEverySortOrderAndEnablingRestoresNothing)
{
    ASSERT_GE(View().GetColumnCount(), 2);
    View().SetColumnSortOrder(View().GetColumn(0), SortAscending, false, false);
    View().SetColumnSortOrder(View().GetColumn(1), SortDescending, false, false);
    ASSERT_EQ(Controller().GetSortOrder(Binding(0)), SortAscending);
    // Column 0 ascending (2, 1, 3) puts the model rows in the order 1, 0, 2, and column 1
    // descending (1, 2, 0) asks for the same order.
    ASSERT_EQ(ShownModelRows(), (std::vector<int>{1, 0, 2}));
    View().GetOptions()->SetSortEnabled(false);
    EXPECT_EQ(Controller().GetSortOrder(Binding(0)), SortNone);
    EXPECT_EQ(Controller().GetSortOrder(Binding(1)), SortNone);
    EXPECT_EQ(ShownModelRows(), (std::vector<int>{0, 1, 2})) << "the rows no longer show the old order";
    View().GetOptions()->SetSortEnabled(true);
    // The orders were dropped, not masked as the zoom factor is, so a column has to be sorted
    // again after sorting is enabled.
    EXPECT_EQ(Controller().GetSortOrder(Binding(0)), SortNone);
}

TEST_F(ViewOptionsModelTest, DisablingGroupSortClearsTheControllersGrouping)
{
    ASSERT_GE(View().GetColumnCount(), 1);
    View().GetColumn(0)->SetGroupIndex(0);
    ASSERT_EQ(View().GetGroupColumnCount(), 1);
    ASSERT_NE(Controller().GetGroupOrder(Binding(0)), SortNone);
    // There are three data rows, so any count above three proves that group rows are present
    // before grouping is switched off.
    ASSERT_GT(View().GetRowCount(), 3) << "group rows shown";
    View().GetOptions()->SetGroupSortEnabled(false);
    EXPECT_EQ(Controller().GetGroupOrder(Binding(0)), SortNone);
    // The view's group columns have to go along with the controller's order; otherwise the two
    // would disagree about whether the grid is grouped.
    EXPECT_EQ(View().GetGroupColumnCount(), 0);
    EXPECT_EQ(View().GetRowCount(), 3) << "only the data rows are left";
}

TEST_F(ViewOptionsTest, FormDescriptionsSetPublishedPropertiesByName)
{
    TKestClassRegistry &Registry = TKestClassRegistry::Instance();
    const TKestObjectRef Ref = Registry.RefOf(&Options());
    ASSERT_FALSE(Ref.IsNull());
    // Enumerations and booleans both travel as identifiers, so the registry has to turn the text
    // LinesNone, and False further down, into the property's own type.
    Registry.SetProperty(Ref, QStringLiteral("GridLines"), TKestPropertyValue::FromIdentifier(QStringLiteral("LinesNone")));
    Registry.SetProperty(Ref, QStringLiteral("ZoomFactor"), TKestPropertyValue::FromFloat(1.25));
    Registry.SetProperty(Ref, QStringLiteral("GroupsHeader"), TKestPropertyValue::FromIdentifier(QStringLiteral("False")));
    Registry.SetProperty(Ref, QStringLiteral("GridLineColor"), TKestPropertyValue::FromColor(0xFF336699));
    Registry.SetProperty(Ref, QStringLiteral("NewRowText"), TKestPropertyValue::FromString(QStringLiteral("Add")));
    Registry.SetProperty(Ref, QStringLiteral("SelectionPolicy"),
                         TKestPropertyValue::FromIdentifier(QStringLiteral("MultiRowSelection")));
    Registry.SetProperty(Ref, QStringLiteral("FilterPanelHeight"), TKestPropertyValue::FromInteger(25));
    EXPECT_EQ(Options().GetGridLines(), LinesNone);
    EXPECT_FLOAT_EQ(Options().GetZoomFactor(), 1.25f);
    EXPECT_FALSE(Options().GetGroupsHeader());
    EXPECT_EQ(Options().GetGridLineColor(), 0xFF336699u);
    EXPECT_EQ(Options().GetNewRowText(), QStringLiteral("Add"));
    EXPECT_EQ(Options().GetSelectionPolicy(), MultiRowSelection);
    EXPECT_EQ(Options().GetFilterPanelHeight(), 25);

    // An identifier the enumeration does not know is refused with an exception, and the property
    // keeps its earlier value, here still the default.
    EXPECT_THROW(Registry.SetProperty(Ref, QStringLiteral("ScrollBars"),
                                      TKestPropertyValue::FromIdentifier(QStringLiteral("ScrollSideways"))),
                 EPropertyError);
    EXPECT_EQ(Options().GetScrollBars(), ScrollAuto);

    // Reached from the view, as a form description's View.Options.Xxx does.
    const TKestObjectRef ViewRef = Registry.RefOf(static_cast<TKestGridViewBase *>(&View()));
    ASSERT_FALSE(ViewRef.IsNull());
    // The part before the dot names the property that leads to the options object, and the rest is
    // set on that object.
    Registry.SetProperty(ViewRef, QStringLiteral("Options.GridLineStrokeDash"),
                         TKestPropertyValue::FromIdentifier(QStringLiteral("Dot")));
    EXPECT_EQ(Options().GetGridLineStrokeDash(), TStrokeDash::Dot);
}

TEST_F(ViewOptionsTest, AssignCopiesTheSettingsButNotTheView)
{
    // A local grid, destroyed before the fixture's own. Had Assign copied the view as well, the
    // fixture's options would be left pointing at a view that is gone.
    TGridTestGrid Other;
    T &Source = *Other.View().GetOptions();
    // The values mix published settings with accessor-only ones (border colour, drag, cell
    // height), so a copy limited to the published ones would fail.
    Source.SetGridLines(LinesHorizontal);
    Source.SetZoomFactor(2);
    Source.SetCellFont(BigFont);
    Source.SetGroupsHeaderText(QStringLiteral("Groups"));
    Source.SetBorderColor(0xFF000001);
    Source.SetDragEnabled(true);
    Source.SetCellHeight(33);

    Options().Assign(Source);
    EXPECT_EQ(Options().GetView(), &View());
    EXPECT_EQ(Options().GetGridLines(), LinesHorizontal);
    EXPECT_FLOAT_EQ(Options().GetZoomFactor(), 2);
    EXPECT_EQ(Options().GetCellFont(), BigFont);
    EXPECT_EQ(Options().GetGroupsHeaderText(), QStringLiteral("Groups"));
    EXPECT_EQ(Options().GetBorderColor(), 0xFF000001u);
    EXPECT_TRUE(Options().IsDragEnabled());
    EXPECT_EQ(Options().GetCellHeight(), 33);
}

} // namespace
