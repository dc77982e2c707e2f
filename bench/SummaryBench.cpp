// Five footer summaries over 1,000,000 rows, through a plain model that only answers
// GetData and through the dataset-backed model over SQLite (see BenchControllerModels.h).
//
// Summaries: the sum of "Amount", the minimum of "Some", the maximum of "Distinct", the
// average of "Small" and the count of "Name". The grid is sorted by "Small".
//   BM_Refresh_*_None   a refresh without summaries
//   BM_Refresh_*_Five   the same refresh with the five summaries shown
//   BM_Appear_*         setting the five summaries on the sorted grid until they show
//   BM_Edit_*           three cell edits, in the summed, the counted and the minimum's
//                       column (the new value above the minimum)
//   BM_GroupedRefresh_*_None, _Five, BM_GroupedAppear_*   the same three with the grid
//                       grouped by "Small" (100 groups) instead of sorted by it
//   BM_Group_*_None, _Five   grouping the sorted grid by "Small" until it shows the
//                       groups, without summaries and with the five footer summaries
//                       shown before (the summaries after a grouping: they stand for the
//                       same records, so the grouping may not cost them again)
// Setting summaries reads their columns from the model, which a refresh without them
// never reads: the figures of summaries appearing are for information.
// Each case checks the summaries' values against the data before it counts.

#include "BenchControllerModels.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <string>

namespace {

constexpr int Rows = 1000000;
constexpr double EditLimitUs = 1000; // three edits under a millisecond

void Sorted(TBenchControllerCase &Case)
{
    Case.Controller->BeginUpdate();
    Case.Controller->SetSortOrder(Case.B(BcSmall), -1, SortAscending);
    Case.Controller->Refresh();
    Case.Controller->EndUpdate();
}

void Grouped(TBenchControllerCase &Case)
{
    Case.Controller->BeginUpdate();
    Case.Controller->SetGroupOrder(Case.B(BcSmall), -1, SortAscending);
    Case.Controller->Refresh();
    Case.Controller->EndUpdate();
}

// A footer holds one result per model column: the five summaries sit in five columns.
void SetFooter(TBenchControllerCase &Case)
{
    TKestGridSummary &Summary = *Case.Controller->GetSummary();
    Case.Controller->BeginUpdate();
    Summary.SetFooterSetting(Case.B(BcAmount), DisplayRole, SummarySum);
    Summary.SetFooterSetting(Case.B(BcSome), DisplayRole, SummaryMin);
    Summary.SetFooterSetting(Case.B(BcDistinct), DisplayRole, SummaryMax);
    Summary.SetFooterSetting(Case.B(BcSmall), DisplayRole, SummaryAvg);
    Summary.SetFooterSetting(Case.B(BcName), DisplayRole, SummaryCount);
    Case.Controller->EndUpdate();
}

// The footer's values against the data as it stands in the case's model.
bool FooterHolds(TBenchControllerCase &Case, std::string &Problem)
{
    double Sum = 0, SmallSum = 0;
    int64_t MinSome = INT64_MAX, MaxDistinct = INT64_MIN;
    for (int Row = 0; Row < Rows; ++Row) {
        Variant Amount, Some, Distinct, Small;
        Case.B(BcAmount)->GetValue(Row, DisplayRole, Amount);
        Case.B(BcSome)->GetValue(Row, DisplayRole, Some);
        Case.B(BcDistinct)->GetValue(Row, DisplayRole, Distinct);
        Case.B(BcSmall)->GetValue(Row, DisplayRole, Small);
        Sum += Amount.ToDouble();
        SmallSum += Small.ToDouble();
        MinSome = std::min(MinSome, Some.ToInt64());
        MaxDistinct = std::max(MaxDistinct, Distinct.ToInt64());
    }
    const TKestGridSummary &Summary = *Case.Controller->GetSummary();
    const auto Near = [](double A, double B) { return std::fabs(A - B) <= 1e-9 * std::max(1.0, std::fabs(B)); };
    const PKestGridSummaryValue SumValue = Summary.GetFooterSummaryValue(Case.B(BcAmount));
    const PKestGridSummaryValue MinValue = Summary.GetFooterSummaryValue(Case.B(BcSome));
    const PKestGridSummaryValue MaxValue = Summary.GetFooterSummaryValue(Case.B(BcDistinct));
    const PKestGridSummaryValue AvgValue = Summary.GetFooterSummaryValue(Case.B(BcSmall));
    const PKestGridSummaryValue CountValue = Summary.GetFooterSummaryValue(Case.B(BcName));
    if (!Near(SumValue->Value.ToDouble(), Sum) || SumValue->Count != Rows)
        Problem = "the sum is " + SumValue->Value.ToString().toStdString() + ", expected " + std::to_string(Sum);
    else if (MinValue->Value.IsEmpty() || MinValue->Value.ToInt64() != MinSome)
        Problem = "the minimum is " + MinValue->Value.ToString().toStdString() + ", expected " + std::to_string(MinSome);
    else if (MaxValue->Value.IsEmpty() || MaxValue->Value.ToInt64() != MaxDistinct)
        Problem = "the maximum is " + MaxValue->Value.ToString().toStdString();
    else if (AvgValue->Count != Rows || !Near(SummaryAverage(*AvgValue).ToDouble(), SmallSum / Rows))
        Problem = "the average is wrong";
    else if (CountValue->Value.IsEmpty() || CountValue->Value.ToInt64() != Rows)
        Problem = "the count is " + CountValue->Value.ToString().toStdString();
    return Problem.empty();
}

bool CheckFooter(benchmark::State &State, TBenchControllerCase &Case)
{
    std::string Problem;
    return BenchCheck(State, FooterHolds(Case, Problem), "footer summaries: " + Problem);
}

// The grid sorted by "Small", or grouped by it (then the groups are shown, collapsed but
// for the focused record's).
void Arrange(TBenchControllerCase &Case, bool Grouping)
{
    if (Grouping)
        Grouped(Case);
    else
        Sorted(Case);
}

bool CheckShown(benchmark::State &State, TBenchControllerCase &Case, bool Grouping)
{
    if (!Grouping)
        return BenchCheckEqual(State, Case.Controller->GetGridRowCount(), Rows, "rows shown");
    return BenchCheckEqual(State, Case.Controller->ModelGroupCount(), 100, "groups");
}

void RunRefresh(benchmark::State &State, TBenchModelKind Kind, bool Summaries, bool Grouping = false)
{
    TBenchControllerCase Case(Kind, Rows);
    Arrange(Case, Grouping);
    if (Summaries)
        SetFooter(Case);
    for (auto _ : State)
        Case.Controller->Refresh();
    if (!CheckShown(State, Case, Grouping))
        return;
    if (Summaries)
        CheckFooter(State, Case);
}

void RunAppear(benchmark::State &State, TBenchModelKind Kind, bool Grouping = false)
{
    TBenchControllerCase Case(Kind, Rows);
    Arrange(Case, Grouping);
    for (auto _ : State) {
        State.PauseTiming();
        for (TBenchModelColumn Column : {BcAmount, BcSome, BcDistinct, BcSmall, BcName})
            Case.Controller->GetSummary()->SetFooterSetting(Case.B(Column), DisplayRole, SummaryNone);
        State.ResumeTiming();
        SetFooter(Case);
    }
    if (CheckShown(State, Case, Grouping))
        CheckFooter(State, Case);
}

// Each iteration groups the sorted grid by "Small" (ungrouped again untimed), with or
// without the five footer summaries standing before.
void RunGroup(benchmark::State &State, TBenchModelKind Kind, bool Summaries)
{
    TBenchControllerCase Case(Kind, Rows);
    Sorted(Case);
    if (Summaries)
        SetFooter(Case);
    for (auto _ : State) {
        State.PauseTiming();
        Case.Controller->BeginUpdate();
        Case.Controller->ClearGrouping();
        Sorted(Case);
        Case.Controller->EndUpdate();
        State.ResumeTiming();
        Grouped(Case);
    }
    if (CheckShown(State, Case, true) && Summaries)
        CheckFooter(State, Case);
}

// Each iteration writes a new amount (summed) into one row, a new name (counted) into
// another and a new "Some" (its minimum shown) above the minimum into a third.
void RunEdit(benchmark::State &State, TBenchModelKind Kind)
{
    TBenchControllerCase Case(Kind, Rows);
    Sorted(Case);
    SetFooter(Case);
    std::mt19937 Random(5);
    int Edits = 0;
    for (auto _ : State) {
        const int Row = int(Random() % Rows);
        Case.Edit(Row, BcAmount, Variant(double(Random() % 100000) / 100.0));
        Case.Edit(int(Random() % Rows), BcName, Variant(QStringLiteral("Edited")));
        Case.Edit(int(Random() % Rows), BcSome, Variant::FromInteger(int64_t(Random() % Rows) + 1000));
        Edits += 3;
    }
    State.SetItemsProcessed(Edits);
    CheckFooter(State, Case);
}

void Register(const std::string &Name, std::function<void(benchmark::State &)> Run, int Iterations,
              benchmark::TimeUnit Unit = benchmark::kMillisecond)
{
    auto *Benchmark = benchmark::RegisterBenchmark(Name.c_str(), Run);
    Benchmark->Unit(Unit)->Repetitions(3)->ReportAggregatesOnly(true);
    if (Iterations > 0)
        Benchmark->Iterations(Iterations);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    for (const auto &[Kind, KindName] : {std::pair{PlainModel, "Plain"}, std::pair{SqliteModel, "Sqlite"}}) {
        const std::string K = KindName;
        Register("BM_Refresh_" + K + "_None", [Kind](benchmark::State &S) { RunRefresh(S, Kind, false); }, 0);
        Register("BM_Refresh_" + K + "_Five", [Kind](benchmark::State &S) { RunRefresh(S, Kind, true); }, 0);
        Register("BM_Appear_" + K, [Kind](benchmark::State &S) { RunAppear(S, Kind); }, 3);
        Register("BM_Edit_" + K, [Kind](benchmark::State &S) { RunEdit(S, Kind); }, 1000, benchmark::kMicrosecond);
        Register("BM_GroupedRefresh_" + K + "_None", [Kind](benchmark::State &S) { RunRefresh(S, Kind, false, true); }, 0);
        Register("BM_GroupedRefresh_" + K + "_Five", [Kind](benchmark::State &S) { RunRefresh(S, Kind, true, true); }, 0);
        Register("BM_GroupedAppear_" + K, [Kind](benchmark::State &S) { RunAppear(S, Kind, true); }, 3);
        Register("BM_Group_" + K + "_None", [Kind](benchmark::State &S) { RunGroup(S, Kind, false); }, 3);
        Register("BM_Group_" + K + "_Five", [Kind](benchmark::State &S) { RunGroup(S, Kind, true); }, 3);
    }
    benchmark::Initialize(&argc, argv);
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nRatios measured in this run (1,000,000 rows, five footer summaries):\n");
    for (const char *K : {"Plain", "Sqlite"}) {
        const std::string Of = std::string(", ") + K + " model";
        Reporter.PrintRatio("refresh with summaries / without" + Of, std::string("BM_Refresh_") + K + "_Five",
                            std::string("BM_Refresh_") + K + "_None", "goal <= 3");
        Reporter.PrintRatio("summaries appearing / refresh without" + Of, std::string("BM_Appear_") + K,
                            std::string("BM_Refresh_") + K + "_None", "for information");
        Reporter.PrintTimeGoal("three edits in summarised columns, us" + Of, std::string("BM_Edit_") + K, EditLimitUs);
        Reporter.PrintRatio("grouped refresh with summaries / without" + Of, std::string("BM_GroupedRefresh_") + K + "_Five",
                            std::string("BM_GroupedRefresh_") + K + "_None", "goal <= 3");
        // Setting summaries reads their five columns, which a refresh does not read at all:
        // as on the sorted grid, the figure is for information. What a grouping costs the
        // summaries standing before it is the goal's.
        Reporter.PrintRatio("summaries appearing, grouped / grouped refresh without" + Of,
                            std::string("BM_GroupedAppear_") + K, std::string("BM_GroupedRefresh_") + K + "_None",
                            "five columns read beside none; for information");
        Reporter.PrintRatio("summaries after a grouping / the grouping without them" + Of,
                            std::string("BM_Group_") + K + "_Five", std::string("BM_Group_") + K + "_None",
                            "goal < 3");
    }
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
