// A currency column's amounts wherever the table view shows them: the footer and group
// summaries and the group row captions hold every digit of each amount, worked from its
// integer (the extremes and amounts around 2^53 / 10^4 lose their last digits in a double).

#include "TableTestGrid.h"
#include "TestSupport.h"

#include "KestGridModelController.h"
#include "KestGridNumericEditor.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

// TCurrency holds a count of ten-thousandths, so the largest amount is 922,337,203,685,477.5807.
constexpr int64_t Max = std::numeric_limits<int64_t>::max();
constexpr int64_t Min = std::numeric_limits<int64_t>::min();

class CurrencyTexts : public ::testing::Test
{
protected:
    CurrencyTexts()
    {
        // The expected texts need this locale for the dollar sign, the digit grouping and the
        // parentheses around negative amounts. FLocale already holds the previous default, as
        // members are initialised before this body runs.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The kind must be set before the repository is fetched, or the cast below would not find
        // a numeric one.
        Grid.Column(1).SetEditorType(NumericEditorType);
        auto *Numeric = dynamic_cast<TKestGridNumericEditorRepository *>(Grid.Column(1).GetEditorRepository());
        // Four decimals match the scale of the stored integer; fewer would hide the last digits
        // that the tests compare.
        Numeric->SetDecimals(4);
        Numeric->SetCurrency(true);
        Grid.Options().SetFooterSummaryVisible(true);
    }
    ~CurrencyTexts() override { QLocale::setDefault(FLocale); }

    QString FooterText()
    {
        // Rendering first brings the footer up to date with the summary type that the test has
        // just set.
        Grid.Render();
        return Grid.View().TableLayout()->TableFooter()->SummaryGraphic()->CellOf(&Grid.Column(1))->GetDisplayText();
    }
    // The group summary text of each group, by the group column's value.
    std::map<int, QString> GroupTexts()
    {
        Grid.Render();
        std::map<int, QString> Texts;
        TKestGridModelController *Controller = Grid.View().GetModelController();
        for (int Index = 0; Index < Controller->GetGridRowCount(); ++Index) {
            const PKestGridRow Row = Controller->GetGridRow(Index);
            Variant Value;
            // The key is read as an integer, which suits the small values of column 0. Grouped by
            // the amounts, different groups could fall on one key and overwrite each other.
            if (Row->GetType() == GroupRow && Row->GetGroupValue(Value))
                Texts[Value.ToInteger()] = Grid.View().GetGroupSummaryText(&Grid.Column(1), Row);
        }
        return Texts;
    }

    QLocale FLocale;
    // Column 0 groups, column 1 holds the amounts.
    TTableTestGrid Grid{2,
                        {{Variant(0), Variant(TCurrency{Max})},
                         {Variant(0), Variant(TCurrency{Min})},
                         {Variant(1), Variant(TCurrency{12345678901234567})},
                         {Variant(1), Variant(TCurrency{12345678901234568})},
                         {Variant(2), Variant(TCurrency{9007199254740993})},
                         {Variant(2), Variant(TCurrency{9007199254740992})},
                         {Variant(2), Variant(TCurrency{1})}},
                        600,
                        600};
};

TEST_F(CurrencyTexts, FooterSummariesShowEveryDigit)
{
    struct Case
    {
        TKestGridSummaryType Type;
        const char *Text;
    };
    // The pairs add up to -1, 24691357802469135 and, with the single 1, 18014398509481986, in all
    // 42705756311951120 ten-thousandths. The sum's text drops the final zero. The average leaves a
    // remainder of 3 out of 7 and so rounds down.
    const Case Cases[] = {
        {SummarySum, "SUM=4270575631195.112"}, // Max + Min is -0.0001 exactly
        {SummaryMin, "MIN=($922,337,203,685,477.5808)"},
        {SummaryMax, "MAX=$922,337,203,685,477.5807"},
        {SummaryAvg, "AVG=610082233027.8731"}, // 42705756311951120 / 7, halves to even
        {SummaryCount, "7"},
    };
    for (const Case &C : Cases) {
        Grid.Column(1).SetFooterSummary(C.Type);
        EXPECT_EQ(FooterText(), C.Text);
    }
}

TEST_F(CurrencyTexts, GroupSummariesAndCaptionsShowEveryDigit)
{
    Grid.Options().SetGroupSummaryPlace(GroupSummaryRow);
    // Column 0 forms the groups 0, 1 and 2, which are the keys of the expected maps.
    Grid.Column(0).SetGroupIndex(0);
    Grid.View().ExpandAll();
    struct Case
    {
        TKestGridSummaryType Type;
        std::map<int, QString> Texts;
    };
    // Group 2 adds up to 18014398509481986, and a third of that is exactly 6004799503160662, so
    // its average needs no rounding.
    const Case Cases[] = {
        {SummarySum, {{0, "SUM=-0.0001"}, {1, "SUM=2469135780246.9135"}, {2, "SUM=1801439850948.1986"}}},
        {SummaryMin,
         {{0, "MIN=($922,337,203,685,477.5808)"}, {1, "MIN=$1,234,567,890,123.4567"}, {2, "MIN=$0.0001"}}},
        {SummaryMax,
         {{0, "MAX=$922,337,203,685,477.5807"}, {1, "MAX=$1,234,567,890,123.4568"}, {2, "MAX=$900,719,925,474.0993"}}},
        // -0.00005 and ...4567.5 go to the even neighbour.
        {SummaryAvg, {{0, "AVG=0"}, {1, "AVG=1234567890123.4568"}, {2, "AVG=600479950316.0662"}}},
    };
    for (const Case &C : Cases) {
        // The summary is set for the groups of column 0, so it is tied to that column as well as
        // to the amounts.
        Grid.Column(1).SetGroupSummary(&Grid.Column(0), C.Type);
        EXPECT_EQ(GroupTexts(), C.Texts) << int(C.Type);
    }

    // Grouped by the amounts, each caption names its amount.
    Grid.Column(0).SetGroupIndex(-1);
    // With column 0 ungrouped, the amounts are the only group level, and seven different amounts
    // make seven groups.
    Grid.Column(1).SetGroupIndex(0);
    Grid.Render();
    QStringList Captions;
    TKestGridModelController *Controller = Grid.View().GetModelController();
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    // Only rows that have a virtual row on screen give a caption, so all seven group rows must fit
    // in the grid's height for the list to be complete.
    for (int Index = 0; Index < Controller->GetGridRowCount(); ++Index)
        if (const TKestGridTableVirtualRow *Row = Layout.FindVirtualRow(Controller->GetGridRow(Index), Group))
            Captions << Grid.View().GetGroupRowText(*Row);
    // The captions come in ascending order of amount. As doubles, 9007199254740992 and
    // 9007199254740993 would be equal, and so would the two amounts ending in 4567 and 4568, so
    // grouping by doubles would leave five captions.
    EXPECT_EQ(Captions, (QStringList{"C1: ($922,337,203,685,477.5808)", "C1: $0.0001", "C1: $900,719,925,474.0992",
                                     "C1: $900,719,925,474.0993", "C1: $1,234,567,890,123.4567",
                                     "C1: $1,234,567,890,123.4568", "C1: $922,337,203,685,477.5807"}));
}

} // namespace
