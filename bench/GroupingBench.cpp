// Grouping by a column of many distinct values over 1,000,000 rows, beside a sort of that
// column, through a plain model that only answers GetData and through the dataset-backed
// model over SQLite (see BenchControllerModels.h).
//
// Columns grouped: "Distinct" (1,000,000 groups) and "Some" (about 632,000 groups).
//   BM_Sort_*     a refresh sorted by the column (what grouping is held to)
//   BM_Group_*    grouping by the column from the ungrouped grid (set the rule, refresh)
//   BM_GroupSummary_*  the same with a default group summary (the sum of an amount
//                 column), each group's sum checked
//   BM_Ungroup_*  removing that grouping again after every group was expanded
// Each case checks its work before it counts: the sort orders every row, grouping makes a
// group per distinct value and shows a row per group, ungrouping shows every row again and
// no group. Grouping states the heap bytes its groups cost, per group, and fails above
// the limit stated.

#include "BenchControllerModels.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

constexpr int Rows = 1000000;
// Heap bytes per group the grouping may cost (the groups, their values, the grid rows).
constexpr double BytesPerGroupLimit = 96;
constexpr double UngroupLimitMs = 100;

int DistinctValues(TBenchModelColumn Column)
{
    static std::map<int, int> Counts;
    auto [It, Inserted] = Counts.try_emplace(int(Column));
    if (Inserted) {
        const TBenchModelData &D = BenchModelData(Rows);
        std::vector<int64_t> Values = Column == BcDistinct ? D.Distinct : D.Some;
        std::sort(Values.begin(), Values.end());
        It->second = int(std::unique(Values.begin(), Values.end()) - Values.begin());
    }
    return It->second;
}

// Whether the grid shows every row ascending by Column (read at 1,000 places).
bool ShowsAllSortedBy(TBenchControllerCase &Case, TBenchModelColumn Column)
{
    TKestGridModelController &Controller = *Case.Controller;
    if (Controller.GetGridRowCount() != Rows)
        return false;
    int64_t Previous = INT64_MIN;
    for (int Row = 0; Row < Rows; Row += Rows / 1000) {
        Variant Value;
        Case.B(Column)->GetValue(Controller.GetGridRow(Row)->GetModelRowIndex(), DisplayRole, Value);
        if (Value.ToInt64() < Previous)
            return false;
        Previous = Value.ToInt64();
    }
    return true;
}

void GroupBy(TBenchControllerCase &Case, TBenchModelColumn Column)
{
    Case.Controller->BeginUpdate();
    Case.Controller->SetGroupOrder(Case.B(Column), -1, SortAscending);
    Case.Controller->Refresh();
    Case.Controller->EndUpdate();
}

void Ungroup(TBenchControllerCase &Case)
{
    Case.Controller->BeginUpdate();
    Case.Controller->ClearGrouping();
    Case.Controller->Refresh();
    Case.Controller->EndUpdate();
}

void RunSort(benchmark::State &State, TBenchModelKind Kind, TBenchModelColumn Column)
{
    TBenchControllerCase Case(Kind, Rows);
    Case.Controller->BeginUpdate();
    Case.Controller->SetSortOrder(Case.B(Column), -1, SortAscending);
    Case.Controller->Refresh();
    Case.Controller->EndUpdate();
    for (auto _ : State)
        Case.Controller->Refresh();
    BenchCheck(State, ShowsAllSortedBy(Case, Column), "the sort does not show every row in order");
}

// Whether the sum of every 1,000th group is the sum of its records' amounts, added in
// record order.
bool GroupSumsHold(TBenchControllerCase &Case)
{
    TKestGridModelController &Controller = *Case.Controller;
    const TKestGridSummary &Summary = *Controller.GetSummary();
    const int Groups = Controller.ModelGroupCount();
    for (int G = 0; G < Groups; G += std::max(1, Groups / 1000)) {
        const PKestGridModelGroup Group = Controller.ModelGroup(G);
        double Sum = 0;
        for (int Record = Group->FirstRecord; Record <= Group->LastRecord; ++Record) {
            Variant Value;
            Case.B(BcAmount)->GetValue(Controller.GetModelRowIndexByRecord(Record), DisplayRole, Value);
            Sum += Value.ToDouble();
        }
        const PKestGridSummaryValue Result = Summary.GetGroupSummaryValue(G, Case.B(BcAmount));
        if (Result->SummaryType != SummarySum || std::abs(Result->Value.ToDouble() - Sum) > 1e-6 * (1 + std::abs(Sum)))
            return false;
    }
    return Groups > 0;
}

// With Summary, a default group summary (the sum of the amounts) stands before grouping.
void RunGroupCase(benchmark::State &State, TBenchModelKind Kind, TBenchModelColumn Column, bool Summary)
{
    TBenchControllerCase Case(Kind, Rows);
    if (Summary)
        Case.Controller->GetSummary()->SetDefaultGroupSetting(Case.B(BcAmount), DisplayRole, SummarySum);
    Case.Controller->Refresh();
    // The memory of the first grouping, untimed: what the groups cost beside the records.
    const long long Before = BenchHeapBytes();
    GroupBy(Case, Column);
    const long long After = BenchHeapBytes();
    for (auto _ : State) {
        State.PauseTiming();
        Ungroup(Case);
        State.ResumeTiming();
        GroupBy(Case, Column);
    }
    const int Groups = Case.Controller->ModelGroupCount();
    const double PerGroup = Groups > 0 ? double(After - Before) / Groups : 0;
    State.counters["groups"] = Groups;
    State.counters["bytes_per_group"] = PerGroup;
    if (!BenchCheckEqual(State, Groups, DistinctValues(Column), "groups"))
        return;
    // A new grouping expands only the group of the focused record.
    int Expanded = 0, Shown = Groups;
    for (int G = 0; G < Groups; ++G)
        if (const PKestGridModelGroup Group = Case.Controller->ModelGroup(G); Group->Expanded) {
            ++Expanded;
            Shown += Group->LastRecord - Group->FirstRecord + 1;
        }
    if (!BenchCheck(State, Expanded <= 1, "more than the focused group expanded"))
        return;
    if (!BenchCheckEqual(State, Case.Controller->GetGridRowCount(), Shown, "rows shown"))
        return;
    if (Summary && !BenchCheck(State, GroupSumsHold(Case), "a group's sum is not that of its amounts"))
        return;
    // The summaries' results are not the groups' own cost.
    BenchCheck(State, Summary || PerGroup <= BytesPerGroupLimit,
               "heap bytes per group: " + std::to_string(PerGroup) + ", limit " + std::to_string(BytesPerGroupLimit));
}

void RunGroup(benchmark::State &State, TBenchModelKind Kind, TBenchModelColumn Column)
{
    RunGroupCase(State, Kind, Column, false);
}

void RunGroupWithSummary(benchmark::State &State, TBenchModelKind Kind, TBenchModelColumn Column)
{
    RunGroupCase(State, Kind, Column, true);
}

void RunUngroup(benchmark::State &State, TBenchModelKind Kind, TBenchModelColumn Column)
{
    TBenchControllerCase Case(Kind, Rows);
    int Groups = 0;
    for (auto _ : State) {
        State.PauseTiming();
        GroupBy(Case, Column);
        Case.Controller->ExpandAllGroup();
        Groups = Case.Controller->ModelGroupCount();
        State.ResumeTiming();
        Ungroup(Case);
    }
    if (!BenchCheckEqual(State, Groups, DistinctValues(Column), "groups before ungrouping"))
        return;
    BenchCheckEqual(State, Case.Controller->ModelGroupCount(), 0, "groups after ungrouping");
    BenchCheckEqual(State, Case.Controller->GetGridRowCount(), Rows, "rows shown after ungrouping");
}

struct TCaseName
{
    TBenchModelKind Kind;
    const char *KindName;
    TBenchModelColumn Column;
    const char *ColumnName;
};

const TCaseName CaseNames[] = {
    {PlainModel, "Plain", BcDistinct, "Distinct"},
    {PlainModel, "Plain", BcSome, "Some"},
    {SqliteModel, "Sqlite", BcDistinct, "Distinct"},
    {SqliteModel, "Sqlite", BcSome, "Some"},
};

std::string Name(const char *What, const TCaseName &Case)
{
    return std::string("BM_") + What + "_" + Case.KindName + "_" + Case.ColumnName;
}

// Three repetitions each, held to their median; a single grouping is long enough to time.
void Register(const std::string &Name, void (*Run)(benchmark::State &, TBenchModelKind, TBenchModelColumn),
              const TCaseName &Case)
{
    benchmark::RegisterBenchmark(Name.c_str(), [Run, Case](benchmark::State &State) { Run(State, Case.Kind, Case.Column); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    for (const TCaseName &Case : CaseNames) {
        Register(Name("Sort", Case), RunSort, Case);
        Register(Name("Group", Case), RunGroup, Case);
        Register(Name("GroupSummary", Case), RunGroupWithSummary, Case);
        Register(Name("Ungroup", Case), RunUngroup, Case);
    }
    benchmark::Initialize(&argc, argv);
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nRatios measured in this run (1,000,000 rows):\n");
    for (const TCaseName &Case : CaseNames) {
        const std::string Of = std::string(", ") + Case.KindName + " model, " + Case.ColumnName;
        Reporter.PrintRatio("group / sort of the column" + Of, Name("Group", Case), Name("Sort", Case), "goal <= 3");
        Reporter.PrintRatio("group with a group summary / sort of the column" + Of, Name("GroupSummary", Case),
                            Name("Sort", Case), "goal <= 3");
        Reporter.PrintTimeGoal("ungroup after expanding all, ms" + Of, Name("Ungroup", Case),
                               UngroupLimitMs);
        Reporter.PrintCounter("heap bytes per group" + Of, Name("Group", Case), "bytes_per_group", "limit 96");
    }
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
