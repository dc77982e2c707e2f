// Summary texts and the summary menu; scroll bar ranges and the relayout throttle.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridFilter.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridPanels.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryMenu.h"
#include "KestGridTableSummaryRows.h"

#include <QLocale>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the footer's summary texts and menu, then the vertical scrolling of the rows. The summary
// tests go from formatting single values to a live footer cell that must follow menu choices,
// filtering and edits. The scrolling tests set the scroll bar's value and read the top row from
// the rows layout, by whole rows and by pixels. The throttle test replaces the clock, so it needs
// no real waiting.
class SummaryAndScroll : public ::testing::Test
{
protected:
    // The expected texts have a decimal point, so the default locale must not come from the
    // machine.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    TTextRepositoryInstall Install;
};

// For an average, Value holds the total and Count the divisor: 10.0 over 4 is shown as 2.5.
TKestGridSummaryValue SummaryOf(TKestGridSummaryType Type, const Variant &Value, int Count)
{
    TKestGridSummaryValue V;
    V.SummaryType = Type;
    V.Value = Value;
    V.Count = Count;
    return V;
}

} // namespace

TEST_F(SummaryAndScroll, SummaryTextsTable)
{
    TTableTestGrid Grid(2, 3);
    TTextRepository Repository;
    struct Case
    {
        TKestGridSummaryValue Value;
        QString Text;
    };
    // A count has no prefix, a null minimum is written as Null, and one third is cut to 15 digits.
    const Case Cases[] = {
        {SummaryOf(SummarySum, Variant(10.5), 3), QStringLiteral("SUM=10.5")},
        {SummaryOf(SummaryMin, Variant(2), 3), QStringLiteral("MIN=2")},
        {SummaryOf(SummaryMax, Variant(7), 3), QStringLiteral("MAX=7")},
        {SummaryOf(SummaryCount, Variant(12), 12), QStringLiteral("12")},
        {SummaryOf(SummaryAvg, Variant(10.0), 4), QStringLiteral("AVG=2.5")},
        {SummaryOf(SummaryAvg, Variant(1.0), 3), QStringLiteral("AVG=0.333333333333333")},
        {SummaryOf(SummaryMin, Variant::Null(), 0), QStringLiteral("MIN=Null")},
        // No value taken: no average and no division by zero.
        {SummaryOf(SummaryAvg, Variant(), 0), QString()},
        {SummaryOf(SummaryNone, Variant(3), 1), QString()},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(Grid.View().FormatSummaryText(&Repository, C.Value), C.Text) << C.Text.toStdString();
}

TEST_F(SummaryAndScroll, SummaryMenuItemsStatesAndShortcutsStayInTheMenu)
{
    TTableTestGrid Grid(2, 5);
    Grid.Options().SetFooterSummaryVisible(true);
    // Sum and Average are left out here, which is why the menu must show them disabled; None stays
    // enabled regardless.
    Grid.Column(1).GetDataBinding()->SetSupportedSummaryTypes({SummaryCount, SummaryMin, SummaryMax});
    Grid.Column(1).SetFooterSummary(SummaryCount);
    Grid.Layout();
    TKestGridTableSummaryCellGraphic *Cell =
        Grid.View().TableLayout()->TableFooter()->SummaryGraphic()->CellOf(&Grid.Column(1));
    ASSERT_NE(Cell, nullptr);
    EXPECT_EQ(Cell->GetDisplayText(), QStringLiteral("5"));

    // The map holds the actions through smart pointers. Declared before the menu, it is destroyed
    // after it.
    TKestGridSummaryActions Actions;
    std::unique_ptr<QMenu> Menu = BuildSummaryMenu(Grid.View(), *Cell, Actions, &Grid.Grid());
    QStringList Texts;
    for (QAction *Action : Menu->actions())
        Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
    EXPECT_EQ(Texts, QStringList({"Sum", "Min", "Max", "Count", "Average", "-", "None"}));
    EXPECT_TRUE(Actions.at(SummaryCount)->isChecked());
    EXPECT_FALSE(Actions.at(SummarySum)->isChecked());
    EXPECT_FALSE(Actions.at(SummarySum)->isEnabled());
    EXPECT_FALSE(Actions.at(SummaryAvg)->isEnabled());
    EXPECT_TRUE(Actions.at(SummaryMin)->isEnabled());
    EXPECT_TRUE(Actions.at(SummaryNone)->isEnabled());
    // The grid itself uses Ctrl+A to select all rows, so this shortcut must not reach beyond the
    // menu.
    EXPECT_EQ(Actions.at(SummaryMax)->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    for (const auto &Entry : Actions) {
        EXPECT_EQ(Entry.second->shortcutContext(), Qt::WidgetShortcut);
        // An action added to the grid would answer its shortcut whenever the grid has the focus,
        // even with a widget context.
        EXPECT_FALSE(Grid.Grid().actions().contains(Entry.second.get()));
    }

    // Choosing None removes the summary: the footer cell shows nothing.
    Actions.at(SummaryNone)->trigger();
    // The same cell graphic is read after each choice, with no call to Layout in between.
    EXPECT_EQ(Cell->GetDisplayText(), QString());
    Actions.at(SummaryMax)->trigger();
    EXPECT_EQ(Cell->GetDisplayText(), QStringLiteral("MAX=41"));
}

// The footer shows the summaries of the rows that pass the filter, after every change of
// the rows, not the values it loaded first.
TEST_F(SummaryAndScroll, TheFooterFollowsTheRowsAfterARecalculation)
{
    TTableTestGrid Grid(2, 5);
    Grid.Options().SetFooterSummaryVisible(true);
    Grid.Column(1).GetDataBinding()->SetSupportedSummaryTypes({SummaryCount, SummaryMax});
    Grid.Column(1).SetFooterSummary(SummaryMax);
    Grid.Layout();
    TKestGridTableSummaryCellGraphic *Cell =
        Grid.View().TableLayout()->TableFooter()->SummaryGraphic()->CellOf(&Grid.Column(1));
    ASSERT_NE(Cell, nullptr);
    ASSERT_EQ(Cell->GetDisplayText(), QStringLiteral("MAX=41"));
    TKestGridFilter &Filter = *Grid.View().GetFilter();
    auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    // Column 1 holds 21 in row 2 only, so the filter leaves one row and the maximum falls from 41
    // to 21.
    Group->AddValue(1, DisplayRole, 21, FilterEqual, FilterAnd);
    Filter.SetCondition(std::move(Group), false);
    Grid.View().ShowFilterPanel();
    EXPECT_EQ(Cell->GetDisplayText(), QStringLiteral("MAX=21"));
    // Row 2 is edited while the filter is on. Without the filter the 41 in row 4 is again the
    // largest.
    Grid.Model().SetCell(2, 1, Variant(7));
    Grid.View().HideFilterPanel();
    EXPECT_EQ(Cell->GetDisplayText(), QStringLiteral("MAX=41"));
    // Overwriting the 41 leaves 31 in row 3 as the maximum, so the footer must recalculate on an
    // edit alone.
    Grid.Model().SetCell(4, 1, Variant(3));
    EXPECT_EQ(Cell->GetDisplayText(), QStringLiteral("MAX=31"));
}

TEST_F(SummaryAndScroll, ItemScrollRangeCountsRowsThatDoNotFit)
{
    TTableTestGrid Grid(2, 100);
    TKestGridTableViewGraphic *Graphic = Grid.View().TableLayout();
    const int Panel = Graphic->RowsPanel()->GetHeight();
    // Integer division counts only whole rows: a panel of 210 with rows of 20 would fit 10,
    // leaving 90 to scroll.
    const int Fit = Panel / Grid.View().GetDataRowHeight();
    EXPECT_EQ(Graphic->ScrollVer()->Max(), TKestGridVirtualRowsLayout::ScrollUnitsPerRow * (100 - Fit));
    EXPECT_TRUE(Graphic->ScrollVerGP()->GetVisibility());

    TTableTestGrid Few(2, 2);
    EXPECT_FALSE(Few.View().TableLayout()->ScrollVerGP()->GetVisibility());

    Grid.Options().SetScrollRowStyle(ScrollByPixel);
    Grid.Layout();
    // By pixels the range is the height of all rows less the panel, with no rounding to whole
    // rows.
    EXPECT_EQ(Graphic->ScrollVer()->Max(), 100 * Grid.View().GetDataRowHeight() - Panel);
}

TEST_F(SummaryAndScroll, PixelScrollingStartsInsideARow)
{
    TTableTestGrid Grid(2, 100);
    Grid.Options().SetScrollRowStyle(ScrollByPixel);
    Grid.Layout();
    const int H = Grid.View().GetDataRowHeight();
    // Five full rows and 7 pixels are scrolled away, so row 5 is on top and starts 7 pixels above
    // the panel.
    Grid.View().TableLayout()->ScrollVer()->SetValue(5 * H + 7);
    Grid.Layout();
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    EXPECT_EQ(Layout.GetTopRow()->GetRowIndex(), 5);
    const TKestGridTableVirtualRow *Top = Layout.FindVirtualRow(Layout.GetTopRow(), Data);
    ASSERT_NE(Top, nullptr);
    EXPECT_EQ(Top->GetRect().Top, -7);
}

TEST_F(SummaryAndScroll, ScrollChangesAreThrottledOnTheInjectedClock)
{
    TTableTestGrid Grid(2, 500);
    Grid.Options().SetFastScrollEffect(false);
    TKestGridTableViewGraphic *Graphic = Grid.View().TableLayout();
    // Starts just below the 32-bit wrap, so the second step crosses it.
    uint32_t Now = std::numeric_limits<uint32_t>::max() - 10;
    // The clock reads Now by reference, so adding to Now is what moves time on.
    Graphic->SetTickClock([&Now] { return Now; });
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    const auto Top = [&] { return Layout.GetTopRow()->GetRowIndex(); };

    Graphic->ScrollVer()->SetValue(20); // long after the last relayout: at once
    // One row is 20 units here, so 20, 40 and 60 stand for top rows 1, 2 and 3.
    EXPECT_EQ(Top(), 1);
    EXPECT_FALSE(Graphic->UpdateTimeout()->isActive());
    // Now wraps from 4294967285 to 19, yet the unsigned difference is still 30.
    Now += 30; // 30 ms later, across the wrap: deferred to the timer
    Graphic->ScrollVer()->SetValue(40);
    EXPECT_EQ(Top(), 1);
    EXPECT_TRUE(Graphic->UpdateTimeout()->isActive());
    EXPECT_EQ(Graphic->UpdateTimeout()->interval(), TKestGridTableViewGraphic::RelayoutTimeout);
    Graphic->ScrollVer()->SetValue(60); // while pending: no more work
    EXPECT_EQ(Top(), 1);
    Graphic->DeferredRowsUpdate(); // the tick
    // The deferred update uses the latest bar value, 60, and goes straight from row 1 to row 3.
    EXPECT_EQ(Top(), 3);
    EXPECT_FALSE(Graphic->UpdateTimeout()->isActive());

    // Counted across the wrap, 56 ms have passed here and 251 ms in the next line; only the
    // shorter gap is throttled.
    EXPECT_TRUE(TKestGridTableViewGraphic::IsThrottled(5, std::numeric_limits<uint32_t>::max() - 50));
    EXPECT_FALSE(TKestGridTableViewGraphic::IsThrottled(200, std::numeric_limits<uint32_t>::max() - 50));

    // Pixel scrolling never waits.
    Grid.Options().SetScrollRowStyle(ScrollByPixel);
    Grid.Layout();
    // Now has not moved since the last step, so only the pixel style lets this change through at
    // once.
    Graphic->ScrollVer()->SetValue(Grid.View().GetDataRowHeight() * 10);
    EXPECT_EQ(Top(), 10);
}
