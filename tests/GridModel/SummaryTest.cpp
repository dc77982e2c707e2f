/*
 * Checks footer and group totals computed by TKestGridSummary, and the TKestGridSummaryCalculator
 * on its own, against a fake host that holds plain vectors. A test fills the host's records,
 * groups and rules, registers settings per column, calls Calculate, and then reads the results by
 * column or by group index. Settings refer to columns by address, so a column has to stay at the
 * same address while the summary still uses it. The cases fix which values are taken, how ties and
 * rounding come out, when a recalculation happens, and what is dropped when a column is removed.
 */
#include "KestGridSummary.h"
#include "TableColumn.h"

#include "KestAssert.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// A controller stand-in: records map, group ranges and rules given by the test.
class TSummaryHost : public TKestGridSummaryHost
{
public:
    // Columns 0 to 3 exist, so a binding with a higher model index, such as 9, has no place in the
    // results.
    int ColumnCount = 4;
    // The position is the record index and the element is the model row. Rows may repeat, be
    // negative, or lie beyond a column's values.
    std::vector<int> Records;
    std::vector<TKestGridSummaryGroup> Groups;
    TKestGridSortColumnRules Rules;
    // Updates counts every BeginUpdate and never falls; OpenUpdates is the current nesting depth,
    // so it is 0 when each begin has had its end.
    int Updates = 0, OpenUpdates = 0;

    int GetModelColumnCount() override { return ColumnCount; }
    int GetRecordCount() override { return int(Records.size()); }
    int GetModelRowIndexByRecord(int Record) override { return Records.at(size_t(Record)); }
    const TKestGridSortColumnRules &GetSortRules() override { return Rules; }
    int GetSummaryGroupCount() override { return int(Groups.size()); }
    TKestGridSummaryGroup GetSummaryGroup(int Index) override { return Groups.at(size_t(Index)); }
    bool ShowWaitCursor() override { return false; }
    void BeginUpdate() override { ++Updates, ++OpenUpdates; }
    void EndUpdate() override { --OpenUpdates; }
};

// Owns the host and the summary under test, and counts OnCalculate calls so that tests can tell a
// real calculation from a skipped one.
class SummaryTest : public ::testing::Test
{
protected:
    TSummaryHost Host;
    // Declared after Host because it takes Host's address: members are built in this order and
    // destroyed in reverse, so the host outlives the summary.
    TKestGridSummary Summary{&Host};
    int Calculations = 0;

    void SetUp() override
    {
        Summary.OnCalculate = [this](TKestGridSummary *Sender) {
            EXPECT_EQ(Sender, &Summary);
            ++Calculations;
        };
    }

    // Sets the footer type for the column, recalculates and returns a copy, so the result stays
    // valid after later calculations. Any group settings made beforehand are calculated by the
    // same call.
    TKestGridSummaryValue Footer(TTableColumn &Column, TKestGridSummaryType Type, TModelItemDataRole Role = DisplayRole)
    {
        Summary.SetFooterSetting(&Column, Role, Type);
        Summary.Calculate();
        return *Summary.GetFooterSummaryValue(&Column);
    }
};

std::vector<int> Rows(int Count)
{
    std::vector<int> Result;
    for (int I = 0; I < Count; ++I)
        Result.push_back(I);
    return Result;
}

TEST_F(SummaryTest, FooterAccumulation)
{
    // One column of values with the result expected for one summary type. ExpectedType is separate
    // because a tie may be between equal numbers of different types, and the type then shows which
    // one was kept.
    struct TCase
    {
        const char *Name;
        std::vector<Variant> Values;
        TKestGridSummaryType Type;
        Variant Expected;
        TVarType ExpectedType;
        int Count;
    };
    // NULL and the empty Variant() are distinct values, so the cases use both. Sum, average, min
    // and max skip either one, while count includes them.
    const Variant Null = Variant::Null();
    // An average expects the plain sum in Value, with Count beside it for the division. Sums are
    // rounded once at the end: 1e16 + 1 - 1e16 must give 1, where adding doubles step by step
    // gives 0. Integers enter as doubles: 2^53 + 1 becomes 2^53, and three of them make
    // 27021597764222976. On ties min keeps the first and max the last, so {2, 1, 1.0} yields the
    // integer 1 for min.
    const TCase Cases[] = {
        {"sum", {1, 2, 3}, SummarySum, 6.0, TVarType::varDouble, 3},
        {"average keeps sum and count", {1, 2, 3}, SummaryAvg, 6.0, TVarType::varDouble, 3},
        {"sum skips NULL, empty and text", {1, Null, "12", Variant(), 2.5}, SummarySum, 3.5, TVarType::varDouble, 2},
        {"average skips them too", {Null, 4, "x", 2}, SummaryAvg, 6.0, TVarType::varDouble, 2},
        {"sum over nothing readable", {Null, "a"}, SummarySum, Variant(), TVarType::varEmpty, 0},
        {"min skips NULL; text orders after numbers", {Null, 3, 1.5, "0"}, SummaryMin, 1.5, TVarType::varDouble, 3},
        {"min ties keep the first", {2, 1, 1.0}, SummaryMin, 1, TVarType::varInteger, 3},
        {"max ties take the last", {1, 2, 2.0, Null}, SummaryMax, 2.0, TVarType::varDouble, 3},
        {"max takes text, which orders after numbers", {1, "zzz", 5}, SummaryMax, "zzz", TVarType::varString, 3},
        {"min of text: equal without case, ties keep the first", {"b", "A", Null, "a"}, SummaryMin, "A",
         TVarType::varString, 3},
        {"max of text", {"b", "A", "a"}, SummaryMax, "b", TVarType::varString, 3},
        {"max of text: ties take the last", {"a", "B", "b"}, SummaryMax, "b", TVarType::varString, 3},
        {"sum and average still skip text", {"b", "A"}, SummaryAvg, Variant(), TVarType::varEmpty, 0},
        {"integer max ties take the last", {5, 5LL, 1}, SummaryMax, 5LL, TVarType::varInt64, 3},
        {"large integers beside a double keep their order", {(1LL << 60) + 1, 1.5, 1LL << 60}, SummaryMax,
         (1LL << 60) + 1, TVarType::varInt64, 3},
        {"max of dates", {Variant::FromDateTime(3), Variant::FromDateTime(40000.5)}, SummaryMax,
         Variant::FromDateTime(40000.5), TVarType::varDate, 2},
        {"count counts every value read", {1, Null, "a", Variant()}, SummaryCount, 4, TVarType::varInteger, 4},
        {"a sum is exact until its one rounding", {1e16, 1.0, -1e16}, SummarySum, 1.0, TVarType::varDouble, 3},
        {"0.1 + 0.2 + 0.3 rounds once, to 0.6", {0.1, 0.2, 0.3}, SummarySum, 0.6, TVarType::varDouble, 3},
        {"a sum passing beyond the largest double on its way", {DBL_MAX, DBL_MAX, -DBL_MAX}, SummarySum, DBL_MAX,
         TVarType::varDouble, 3},
        {"a sum of the smallest subnormals", {5e-324, 5e-324, -1e-323, 5e-324}, SummarySum, 5e-324,
         TVarType::varDouble, 4},
        {"a negative sum", {-0.5, -0.25, 0.125}, SummarySum, -0.625, TVarType::varDouble, 3},
        {"an infinity stays", {1.0, HUGE_VAL, -5.0}, SummarySum, HUGE_VAL, TVarType::varDouble, 3},
        {"amounts beside a double sum as doubles", {Variant(TCurrency{15000}), 0.25}, SummarySum, 1.75,
         TVarType::varDouble, 2},
        {"amounts alone stay amounts", {Variant(TCurrency{15000}), Variant(TCurrency{1})}, SummarySum,
         Variant(TCurrency{15001}), TVarType::varCurrency, 2},
        // One or two numbers, as in groups of one or two records.
        {"one number", {Null, 2.5}, SummarySum, 2.5, TVarType::varDouble, 1},
        {"one negative zero sums to +0", {-0.0}, SummarySum, 0.0, TVarType::varDouble, 1},
        {"negative zeros sum to +0", {-0.0, "x", -0.0}, SummarySum, 0.0, TVarType::varDouble, 2},
        {"two numbers round once", {0.1, 0.2}, SummarySum, 0.1 + 0.2, TVarType::varDouble, 2},
        {"two opposite numbers sum to +0", {-1.5, 1.5}, SummarySum, 0.0, TVarType::varDouble, 2},
        {"two largest doubles overflow", {DBL_MAX, DBL_MAX}, SummarySum, HUGE_VAL, TVarType::varDouble, 2},
        {"an integer and a subnormal", {1, 5e-324}, SummaryAvg, 1.0, TVarType::varDouble, 2},
        {"two subnormals", {5e-324, 5e-324}, SummarySum, 1e-323, TVarType::varDouble, 2},
        // Integers beside other numbers, NULLs and texts: the same exact sum.
        {"integers beside fractions and a large double", {3, 0.5, Null, -2, 1e16, "9", 7LL}, SummarySum,
         10000000000000008.0, TVarType::varDouble, 5},
        {"integers beyond 2^53 add as their doubles", {(1LL << 53) + 1, (1LL << 53) + 1, (1LL << 53) + 1},
         SummarySum, 27021597764222976.0, TVarType::varDouble, 3},
        {"negative integers", {-(1LL << 52), 1, Variant(), -1}, SummaryAvg, -4503599627370496.0,
         TVarType::varDouble, 3},
        {"an amount beside an integer", {Variant(TCurrency{15000}), 2}, SummarySum, 3.5, TVarType::varDouble, 2},
        {"integers beside an infinity", {1, -HUGE_VAL, 2}, SummarySum, -HUGE_VAL, TVarType::varDouble, 3},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTableColumn Column(1, Case.Values);
        const int Last = int(Case.Values.size()); // the last row cannot be read
        // With three values the records are 0 to 3, and row 3 has no value behind it. Count must
        // still be 3, which shows that an unreadable row is left out even by SummaryCount.
        Host.Records = Rows(Last + 1);
        // Shared by the footer and the group result, so both paths must agree in type, count,
        // value and value type.
        const auto Check = [&](const TKestGridSummaryValue &Result) {
            EXPECT_EQ(Result.SummaryType, Case.Type);
            EXPECT_EQ(Result.Count, Case.Count);
            EXPECT_EQ(Result.Value.Type(), Case.ExpectedType);
            EXPECT_EQ(Result.Value, Case.Expected);
            // 0.0 and -0.0 compare equal, so the sign bit is compared as well; without it a sum of
            // negative zeros could return -0 unnoticed.
            if (Case.ExpectedType == TVarType::varDouble)
                EXPECT_EQ(std::signbit(Result.Value.ToDouble()), std::signbit(Case.Expected.ToDouble()));
        };
        Check(Footer(Column, Case.Type));
        // A group of every record summarises as the footer does.
        TTableColumn Grouped(0, std::vector<Variant>(size_t(Last + 1), Variant("g")));
        // The group rule and the group range both point to Grouped, which lives for one pass of
        // the loop.
        Host.Rules.SetGroupRule(&Grouped, -1, SortAscending, false, false);
        Host.Groups = {{&Grouped, 0, 0, Last}};
        Summary.SetDefaultGroupSetting(&Column, DisplayRole, Case.Type);
        Summary.Calculate();
        Check(*Summary.GetGroupSummaryValue(0, &Column));
        // Column and Grouped are destroyed at the end of this pass while Summary and Host live on.
        // Dropping the settings, groups and rules here keeps stale pointers out of the next case.
        Summary.RemoveForDataBinding(&Column);
        Host.Groups.clear();
        Host.Rules.Clear();
    }
}

TEST_F(SummaryTest, FooterFollowsRecordsAndRole)
{
    TTableColumn Column(2, {1, 10, 100, 1000}, /*DoubledEditValues=*/true);
    // Only rows 3 and 1 are listed, so the sum covers 1000 and 10. Read through EditRole they are
    // doubled: 2000 + 20 = 2020.
    Host.Records = {3, 1};
    const TKestGridSummaryValue Sum = Footer(Column, SummarySum, EditRole);
    EXPECT_EQ(Sum.Value, 2020.0);
    EXPECT_EQ(Sum.Role, EditRole);
    // Lookups that find no result still return a valid pointer, to a value whose type is
    // SummaryNone, so callers can dereference without a null check.
    EXPECT_EQ(Summary.GetFooterSummaryValue(nullptr)->SummaryType, SummaryNone);
    TTableColumn Beyond(9, {1});
    EXPECT_EQ(Summary.GetFooterSummaryValue(&Beyond)->SummaryType, SummaryNone) << "column beyond the results";
    EXPECT_EQ(Summary.GetGroupSummaryValue(0, &Column)->SummaryType, SummaryNone) << "no groups calculated";
}

// A host may list a model row as two records (each counts) or a negative row (no value
// read); a changed cell is taken in again either way.
TEST_F(SummaryTest, ARowListedTwiceCountsTwiceAndANegativeRowIsNoValue)
{
    std::vector<Variant> Values{5, 7};
    auto Column = std::make_unique<TTableColumn>(1, Values);
    // Row 0 is listed twice and -1 gives no value: 5 + 7 + 5 = 17 from three values.
    Host.Records = {0, 1, 0, -1};
    EXPECT_EQ(Footer(*Column, SummarySum).Value, 17.0);
    EXPECT_EQ(Summary.GetFooterSummaryValue(Column.get())->Count, 3);
    // Setting another type for the same column replaces the sum, and the repeated row still counts
    // twice although it cannot alter a maximum.
    EXPECT_EQ(Footer(*Column, SummaryMax).Value, 7);
    EXPECT_EQ(Summary.GetFooterSummaryValue(Column.get())->Count, 3);
    Summary.SetFooterSetting(Column.get(), DisplayRole, SummarySum);
    Summary.Calculate();
    // The same binding object now reads other values: the changed cell is told.
    Values[0] = 1;
    // Assigning over the existing object changes its values but keeps its address, so the footer
    // setting made for it still applies.
    TTableColumn Changed(1, Values);
    *Column = Changed;
    // Column 1, row 0. That row stands behind records 0 and 2, so both contributions must change:
    // 1 + 7 + 1 = 9, with the count still 3.
    Summary.MarkCellChanged(1, 0);
    Summary.Calculate();
    EXPECT_EQ(Summary.GetFooterSummaryValue(Column.get())->Value, 9.0);
    EXPECT_EQ(Summary.GetFooterSummaryValue(Column.get())->Count, 3);
}

TEST_F(SummaryTest, CalculatesOnlyWhenMarked)
{
    TTableColumn Column(1, {1, 2}), Other(3, {5});
    Host.Records = Rows(2);
    Summary.Calculate();
    EXPECT_EQ(Calculations, 0) << "nothing marked";
    // -1 names no single column and marks the summary as a whole. Calculate still does not fire
    // OnCalculate, as there is nothing to work out.
    Summary.MarkChanged(-1);
    Summary.Calculate();
    EXPECT_EQ(Calculations, 0) << "no settings, no group rules: no OnCalculate";

    Summary.SetFooterSetting(&Other, DisplayRole, SummaryNone);
    EXPECT_FALSE(Summary.IsChanged()) << "removing a missing setting changes nothing";
    Summary.SetFooterSetting(&Column, DisplayRole, SummarySum);
    EXPECT_TRUE(Summary.IsChanged());
    EXPECT_EQ(Host.OpenUpdates, 0);
    // A total over all calls so far; together with OpenUpdates at 0 it shows that each BeginUpdate
    // was closed.
    EXPECT_EQ(Host.Updates, 2);
    Summary.Calculate();
    EXPECT_EQ(Calculations, 1);
    // A change matters only if some setting reads that column. Only column 1 has a setting here,
    // so column 3 leaves the summary unmarked and column 1 marks it.
    Summary.MarkChanged(3);
    EXPECT_FALSE(Summary.IsChanged()) << "column 3 is not used";
    Summary.MarkChanged(1);
    EXPECT_TRUE(Summary.IsChanged());
    Summary.SetFooterSetting(&Column, DisplayRole, SummaryMax); // replaces
    EXPECT_EQ(Summary.GetFooterSettingsCount(), 1);
    Summary.Calculate();
    EXPECT_EQ(Summary.GetFooterSummaryValue(&Column)->Value, 2);
    // SummaryNone removes the footer setting. The next Calculate must also clear the old maximum
    // of 2, or the footer would go on showing it.
    Summary.SetFooterSetting(&Column, DisplayRole, SummaryNone);
    Summary.Calculate();
    EXPECT_EQ(Summary.GetFooterSettingsCount(), 0);
    EXPECT_EQ(Summary.GetFooterSummaryValue(&Column)->SummaryType, SummaryNone) << "results reset";
}

// Two grouping levels over 6 records:  City  a a a b b b   Kind  x y y x x y
// A NaN among integers, texts and NULLs: the footer's sum and average are NaN over the
// numbers taken, as a group of every record's are.
TEST_F(SummaryTest, ANaNAmongIntegersMakesTheSumNaN)
{
    // Three values are taken: 1, NaN and 2. The text "7" is skipped although it looks like a
    // number, as are NULL and the empty value.
    TTableColumn Column(1, {1, std::nan(""), Variant::Null(), "7", 2LL, Variant()});
    Host.Records = Rows(6);
    TTableColumn Grouped(0, std::vector<Variant>(6, Variant("g")));
    Host.Rules.SetGroupRule(&Grouped, -1, SortAscending, false, false);
    Host.Groups = {{&Grouped, 0, 0, 5}};
    for (const TKestGridSummaryType Type : {SummarySum, SummaryAvg}) {
        // Set before Footer runs, so that the single Calculate inside Footer fills the group
        // result too.
        Summary.SetDefaultGroupSetting(&Column, DisplayRole, Type);
        // A braced list is evaluated from left to right, so Footer has recalculated before the
        // group value is read. Swapping the two would read the group result of the previous state.
        for (const TKestGridSummaryValue &Result : {Footer(Column, Type), *Summary.GetGroupSummaryValue(0, &Column)}) {
            EXPECT_EQ(Result.Count, 3);
            // NaN is not equal to itself, so an equality check could not pass here.
            EXPECT_TRUE(Result.Value.IsFloat() && std::isnan(Result.Value.ToDouble()));
        }
    }
}

// Adds two grouping columns and two numeric ones, with host ranges that nest Kind groups inside
// City groups.
class GroupSummaryTest : public SummaryTest
{
protected:
    TTableColumn City{0, {"a", "a", "a", "b", "b", "b"}};
    TTableColumn Kind{1, {"x", "y", "y", "x", "x", "y"}};
    TTableColumn Qty{2, {1, 2, 3, 4, 5, 6}};
    TTableColumn Price{3, {10, 20, 30, 40, 50, 60}};

    void SetUp() override
    {
        SummaryTest::SetUp();
        Host.Records = Rows(6);
        Host.Rules.SetGroupRule(&City, -1, SortAscending, false, false);
        Host.Rules.SetGroupRule(&Kind, -1, SortAscending, false, false);
        // The last two numbers are the first and last record, both inclusive. Each City group
        // comes directly before its Kind groups, and tests address groups by position in this
        // list: 0 and 3 are City, the others Kind.
        Host.Groups = {{&City, 0, 0, 2}, {&Kind, 1, 0, 0}, {&Kind, 2, 1, 2},
                       {&City, 3, 3, 5}, {&Kind, 4, 3, 4}, {&Kind, 5, 5, 5}};
    }
    // Shortens a lookup to the value alone. A hidden or missing summary comes back as an empty
    // Variant, so tests that must tell the cases apart look at SummaryType or Count instead.
    Variant Value(int Group, TKestGridValueBinding &Column)
    {
        return Summary.GetGroupSummaryValue(Group, &Column)->Value;
    }
};

// A setting made for a grouping column wins over the default for the same value column, and
// SummaryNone there hides the default. Where a grouping column has no setting of its own, the
// default applies.
TEST_F(GroupSummaryTest, DefaultsOverridesAndHiding)
{
    Summary.SetDefaultGroupSetting(&Qty, DisplayRole, SummarySum);
    Summary.SetGroupSetting(&Kind, &Qty, DisplayRole, SummaryMax);   // overrides the default under Kind
    // The entry is kept even though there is no Price default yet, so the default added on the
    // next line is already hidden under City.
    Summary.SetGroupSetting(&City, &Price, DisplayRole, SummaryNone); // hides nothing: no default for Price
    Summary.SetDefaultGroupSetting(&Price, DisplayRole, SummaryCount);
    Summary.SetGroupSetting(&Kind, &Price, DisplayRole, SummaryNone); // hides the Price default under Kind
    Summary.Calculate();
    EXPECT_EQ(Calculations, 1);

    // City has no setting for Qty, so the default sum applies: 1 + 2 + 3 for records 0 to 2, and 4
    // + 5 + 6 for records 3 to 5.
    EXPECT_EQ(Value(0, Qty), 6.0);
    EXPECT_EQ(Value(3, Qty), 15.0);
    EXPECT_EQ(Value(0, Price), Variant()) << "City's own SummaryNone for Price hides its default";
    EXPECT_EQ(Summary.GetGroupSummaryValue(0, &Price)->SummaryType, SummaryNone);
    // Under Kind the override gives the maximum of each range, for example 3 for records 1 to 2
    // and 5 for records 3 to 4.
    EXPECT_EQ(Value(1, Qty), 1);
    EXPECT_EQ(Value(2, Qty), 3);
    EXPECT_EQ(Value(4, Qty), 5);
    EXPECT_EQ(Value(5, Qty), 6);
    EXPECT_EQ(Summary.GetGroupSummaryValue(2, &Price)->SummaryType, SummaryNone);
    EXPECT_EQ(Summary.GetGroupSummaryValue(5, &Qty)->Count, 1);
    EXPECT_EQ(Summary.GetGroupSummaryValue(6, &Qty)->SummaryType, SummaryNone) << "beyond the groups";

    std::vector<TKestGridSummaryGroupSetting *> Settings;
    // Returns the settings in effect for City: the Qty default, recognisable by its null group
    // binding. Price is missing because City hides it.
    Summary.GetGroupSummarySettings(&City, Settings);
    ASSERT_EQ(Settings.size(), 1u);
    EXPECT_EQ(Settings[0]->GetDataBinding(), &Qty);
    EXPECT_EQ(Settings[0]->GetGroupDataBinding(), nullptr);
    // Counts City's own entries, so the SummaryNone one for Price is included.
    EXPECT_EQ(Summary.GetGroupSettingsCount(&City), 1);
    EXPECT_EQ(Summary.GetDefaultGroupSettingsCount(), 2);
    EXPECT_EQ(Summary.GetGroupSetting(&Kind, 0)->GetShowingPlace(), FooterPlace);
    // Price is not a grouping key here, and asking for a setting by index under it is an error,
    // unlike the result lookups, which fall back to SummaryNone.
    EXPECT_THROW(Summary.GetGroupSetting(&Price, 0), EAssertionFailure);

    Summary.SetDefaultGroupSetting(&Price, DisplayRole, SummaryNone);
    Summary.SetDefaultGroupSetting(&Qty, DisplayRole, SummaryNone);
    EXPECT_EQ(Summary.GetDefaultGroupSettingsCount(), 0) << "an emptied default grouping is removed";
}

// A grouping column can itself be summarised. Kind is taken per City group and City per Kind
// group, which shows that text works in both levels and in the footer.
TEST_F(GroupSummaryTest, MinAndMaxOfATextColumnPerGroupAndInTheFooter)
{
    Summary.SetGroupSetting(&City, &Kind, DisplayRole, SummaryMax);
    Summary.SetGroupSetting(&Kind, &City, DisplayRole, SummaryMin);
    Summary.SetFooterSetting(&Kind, DisplayRole, SummaryMin);
    Summary.Calculate();
    // Records 0 to 2 hold x, y, y, so the maximum is y and all three texts count.
    EXPECT_EQ(Value(0, Kind), "y");
    EXPECT_EQ(Summary.GetGroupSummaryValue(0, &Kind)->Count, 3);
    EXPECT_EQ(Value(3, Kind), "y");
    EXPECT_EQ(Value(1, City), "a");
    EXPECT_EQ(Value(4, City), "b");
    EXPECT_EQ(Summary.GetGroupSummaryValue(4, &City)->Count, 2);
    EXPECT_EQ(Summary.GetFooterSummaryValue(&Kind)->Value, "x");
    EXPECT_EQ(Summary.GetFooterSummaryValue(&Kind)->Count, 6);
}

// Removing a column clears it in every part it plays: footer column, summarised column in a
// grouping, grouping key and default.
TEST_F(GroupSummaryTest, RemovingABindingDropsWholeGroupings)
{
    Summary.SetFooterSetting(&Qty, DisplayRole, SummarySum);
    Summary.SetGroupSetting(&City, &Qty, DisplayRole, SummarySum);
    Summary.SetGroupSetting(&City, &Price, DisplayRole, SummarySum);
    Summary.SetGroupSetting(&Kind, &Price, DisplayRole, SummarySum);
    Summary.SetDefaultGroupSetting(&Price, DisplayRole, SummaryMin);
    Summary.Calculate();
    Summary.RemoveForDataBinding(&Qty);
    // The removal does not mark the summary as changed, so it does not by itself bring about a new
    // calculation.
    EXPECT_FALSE(Summary.IsChanged());
    EXPECT_EQ(Summary.GetFooterSettingsCount(), 0);
    // City also had a Price setting, but a grouping that contains the removed column is dropped
    // whole. Kind only summarises Price, so it stays until Kind itself is removed.
    EXPECT_EQ(Summary.GetGroupSettingsCount(&City), 0) << "all of City's settings go";
    EXPECT_EQ(Summary.GetGroupSettingsCount(&Kind), 1);
    Summary.RemoveForDataBinding(&Kind);
    EXPECT_EQ(Summary.GetGroupSettingsCount(&Kind), 0) << "a grouping key goes with its settings";
    EXPECT_EQ(Summary.GetDefaultGroupSettingsCount(), 1);
    Summary.RemoveForDataBinding(&Price);
    EXPECT_EQ(Summary.GetDefaultGroupSettingsCount(), 0);
}

// Uses the calculator without a TKestGridSummary, so the order of calls is up to the test: Start
// for each column, Calculate over a range, then Stop to get the result.
TEST(SummaryCalculatorTest, StartTwiceAndStopUnknownAreErrors)
{
    TSummaryHost Host;
    TTableColumn Column(0, {1});
    TKestGridSummaryCalculator Calculator(nullptr, &Host);
    Calculator.Start(&Column, DisplayRole, SummarySum);
    // One column can have one running calculation only, so even a different summary type is
    // refused.
    EXPECT_THROW(Calculator.Start(&Column, DisplayRole, SummaryMin), EAssertionFailure);
    TTableColumn Other(1, {});
    EXPECT_THROW(Calculator.Stop(&Other), std::out_of_range);
    EXPECT_EQ(TKestGridSummaryTypes({SummaryCount}).Bits(), 0x100u);
    // Each type is one bit, placed by its enum value. The five types set bits 1, 2, 4, 8 and 16,
    // which gives 0x10116; SummaryCount alone is bit 8, or 0x100. Changing the enum values changes
    // these masks.
    EXPECT_EQ(TKestGridSummaryTypes({SummarySum, SummaryMin, SummaryMax, SummaryCount, SummaryAvg}).Bits(), 0x10116u);
}

// Three columns run in one pass with different types, showing that text is accepted or skipped by
// summary type and not for the whole pass.
TEST(SummaryCalculatorTest, MinAndMaxTakeTextSumSkipsIt)
{
    TSummaryHost Host;
    Host.Records = Rows(4);
    TTableColumn Text(0, {"b", "A", Variant::Null(), "a"}), Mixed(1, {2, "x", 1, Variant()}), Sum(2, {"1", 2, "3", 4});
    TKestGridSummaryCalculator Calculator(nullptr, &Host);
    Calculator.Start(&Text, DisplayRole, SummaryMin);
    Calculator.Start(&Mixed, DisplayRole, SummaryMax);
    Calculator.Start(&Sum, DisplayRole, SummarySum);
    // Both ends are included, so this reads all four records.
    Calculator.Calculate(0, 3);
    // "A" and "a" tie because case is ignored, and min keeps the first. Stop can be called again
    // for the same column and still returns its result.
    EXPECT_EQ(Calculator.Stop(&Text).Value, "A");
    EXPECT_EQ(Calculator.Stop(&Text).Count, 3);
    EXPECT_EQ(Calculator.Stop(&Mixed).Value, "x");
    EXPECT_EQ(Calculator.Stop(&Mixed).Count, 3);
    // Only the numbers 2 and 4 are added; "1" and "3" are text and affect neither the sum nor the
    // count.
    EXPECT_EQ(Calculator.Stop(&Sum).Value, 6.0);
    EXPECT_EQ(Calculator.Stop(&Sum).Count, 2);
}

} // namespace
