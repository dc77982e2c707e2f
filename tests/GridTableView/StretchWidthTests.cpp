// The automatic column width: the stretch solver and the view's stretching of columns.

#include "TableTestGrid.h"

#include "KestGridStretchWidthLayout.h"

#include <gtest/gtest.h>

namespace {

// Checks the column stretching at two levels. Solve feeds minimums, maximums and widths to the
// solver alone, and the parameterised test compares the widths it returns with a table of cases.
// The later tests let a real grid stretch its columns and check that their sum fills the data
// area, less any group indent.
struct TInfo
{
    int Min;
    int Max;
    int Width;
    // An ignored column keeps its width, which comes off the space shared by the others: 500 less
    // 100 leaves 200 for each of two equal columns.
    bool Ignore = false;
};

struct TStretchCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *Name;
    std::vector<TInfo> Infos;
    int ViewWidth;
    std::vector<int> Expected;
};

std::vector<int> Solve(const std::vector<TInfo> &Infos, int ViewWidth)
{
    TKestGridStretchWidthLayout Layout;
    for (const TInfo &Info : Infos)
        Layout.AddColumnInfo(Info.Min, Info.Max, Info.Width, Info.Ignore);
    Layout.SetViewWidth(ViewWidth);
    Layout.Execute();
    std::vector<int> Result;
    for (int Index = 0; Index < Layout.GetInfoCount(); ++Index) {
        // After Execute each info is flagged Ignore, even one added without the flag or solved for
        // a view width of zero.
        EXPECT_TRUE(Layout.GetInfoByIndex(Index).Ignore);
        Result.push_back(Layout.GetInfoByIndex(Index).Width);
    }
    return Result;
}

} // namespace

class StretchWidthLayout : public ::testing::TestWithParam<TStretchCase>
{
};

TEST_P(StretchWidthLayout, Distributes)
{
    EXPECT_EQ(Solve(GetParam().Infos, GetParam().ViewWidth), GetParam().Expected);
}

// Shares follow the old widths, then the limits apply. Three equal columns in 200 end at 66.67,
// 133.33 and 200, rounded to 67, 133 and 200, hence 67, 66, 67. In MinimumClamps the first share
// is 50, raised to 90, and the other column gets the remaining 110. In the case below both limits
// the share is about 23; the maximum of 76 beats the minimum of 90 and leaves 249.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchWidthLayout,
    ::testing::Values(
        TStretchCase{"Proportional", {{20, 10000, 100}, {20, 10000, 100}, {20, 10000, 200}}, 800, {200, 200, 400}},
        TStretchCase{"CumulativeRounding", {{20, 10000, 100}, {20, 10000, 100}, {20, 10000, 100}}, 200, {67, 66, 67}},
        TStretchCase{"MinimumClamps", {{90, 10000, 100}, {20, 10000, 300}}, 200, {90, 110}},
        TStretchCase{"MaximumClamps", {{20, 150, 100}, {20, 10000, 100}}, 600, {150, 450}},
        TStretchCase{"MaximumWinsOverMinimum", {{200, 50, 100}, {20, 10000, 100}}, 400, {50, 350}},
        TStretchCase{"MaximumWinsOverMinimumForAShareBelowBoth", {{90, 76, 76}, {20, 10000, 1000}}, 325, {76, 249}},
        TStretchCase{"IgnoredKeepTheirWidths",
                     {{20, 10000, 100, true}, {20, 10000, 100}, {20, 10000, 100}}, 500, {100, 200, 200}},
        TStretchCase{"AllIgnored", {{20, 10000, 100, true}, {20, 10000, 50, true}}, 500, {100, 50}},
        TStretchCase{"ZeroViewWidthChangesNothing", {{20, 10000, 100}, {20, 10000, 100}}, 0, {100, 100}},
        TStretchCase{"NegativeViewWidthChangesNothing", {{20, 10000, 100}}, -40, {100}},
        TStretchCase{"ZeroWidthsChangeNothing", {{0, 10000, 0}, {0, 10000, 0}}, 300, {0, 0}},
        TStretchCase{"Empty", {}, 300, {}}),
    [](const ::testing::TestParamInfo<TStretchCase> &Info) { return std::string(Info.param.Name); });

TEST(StretchColumnsWidth, FillsTheDataAreaAndKeepsTheColumnSizedLast)
{
    TTableTestGrid Grid(3, 5, 600, 300);
    Grid.Options().SetColumnAutoWidth(true);
    Grid.Layout();
    const int Area = Grid.View().GetDataAreaWidth();
    ASSERT_GT(Area, 0);
    float Sum = 0;
    for (int Index = 0; Index < 3; ++Index)
        Sum += Grid.Column(Index).GetWidth();
    EXPECT_FLOAT_EQ(Sum, float(Area));
    EXPECT_EQ(Grid.Header().GetColumnsWidth(), Grid.Header().GetQuickButtonIndent() + Area);

    // A user resize keeps the sized column (and those before it) and shares the rest.
    const float Wanted = Grid.Column(0).GetWidth() + 40;
    Grid.Column(0).SetWidth(Wanted);
    Grid.Layout();
    EXPECT_FLOAT_EQ(Grid.Column(0).GetWidth(), Wanted);
    EXPECT_FLOAT_EQ(Grid.Column(0).GetWidth() + Grid.Column(1).GetWidth() + Grid.Column(2).GetWidth(), float(Area));
    // Once the layout has used the sized column its index is back to -1.
    EXPECT_EQ(Grid.View().GetChangedColumnVisualIndex(), -1);

    // The maximum of a column leaves room for the minimums of the columns after it.
    EXPECT_FLOAT_EQ(Grid.View().GetColumnMaxWidth(&Grid.Column(0)), float(Area - 20 - 20));
}

TEST(StretchColumnsWidth, TheGroupIndentComesOffTheWidthToFill)
{
    TTableTestGrid Grid(2, 5, 600, 300);
    Grid.Column(1).SetGroupIndex(0);
    std::vector<TKestGridColumnBase *> Columns = Grid.View().ShownColumns();
    ASSERT_TRUE(Grid.View().StretchColumnsWidth(Columns, -1, 300));
    // One group level takes 20 off the 300, so both columns together fill 280.
    EXPECT_FLOAT_EQ(Grid.Column(0).GetWidth() + Grid.Column(1).GetWidth(), 300 - 20);
    // The result tells whether widths changed: a second call finds them already filling the space,
    // and a width of zero changes nothing.
    EXPECT_FALSE(Grid.View().StretchColumnsWidth(Columns, -1, 300));
    EXPECT_FALSE(Grid.View().StretchColumnsWidth(Columns, -1, 0));
}
