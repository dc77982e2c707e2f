// The column filter popup over 1,000,000 rows of a table view whose text column holds
// 10,000 distinct texts in random order (and an integer column beside it). Each row has
// its own copy of its text, as rows read from a database have.
//
// The value list: the distinct values of the column as the popup lists them (one hash
// pass over the shown records, then the 10,000 items in listed order), beside one sort of
// the same records by the same column through the same binding. Goal: at most the sort.
// The whole popup (its values grid over the list included) is measured for information.
//
// Filtering: 100 values checked in the popup and confirmed; the view's refresh through
// the condition that made, beside a QSortFilterProxyModel whose filterAcceptsRow looks
// the row's text up in a set of the same 100 texts, over the same model. Goal: the proxy
// takes at least 5 times as long.
//
// Each case checks its work: the list holds every distinct text once, the sort orders all
// rows by their texts, and both filters show the rows whose text is one of the 100.

#include "BenchWidgetMain.h"
#include "QtModelAdapter.h"
#include "../tests/GridModel/MemoryTestModel.h"

#include "KestDataGrid.h"
#include "KestDeleteManager.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFilterValueModel.h"
#include "KestGridFiltering.h"
#include "KestGridModelController.h"
#include "KestGridSortRules.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"

#include <QSet>
#include <QSortFilterProxyModel>

#include <memory>
#include <numeric>
#include <random>

namespace {

constexpr int RowCount = 1000000;
constexpr int DistinctTexts = 10000;
constexpr int CheckedValues = 100;
enum { TextColumn, NumberColumn, ColumnCount };

QString Text(int Index)
{
    return QStringLiteral("Name %1").arg(Index, 5, 10, QLatin1Char('0'));
}

std::vector<TMemoryTestModel::TRow> Data()
{
    std::mt19937 Random(4711);
    std::vector<TMemoryTestModel::TRow> Result(RowCount);
    for (int Row = 0; Row < RowCount; ++Row)
        Result[size_t(Row)] = {Variant(Text(int(Random() % DistinctTexts))), Variant(Row)};
    return Result;
}

// A table grid over the rows, made once for the program.
struct TFilterBenchGrid
{
    std::unique_ptr<TMemoryTestModel> Model = std::make_unique<TMemoryTestModel>(int(ColumnCount), Data());
    std::unique_ptr<TKestCustomDataGrid> Grid;

    TFilterBenchGrid()
    {
        KestGridFilteringInitialization();
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(800, 600);
        Grid->SetViewType(TKestCustomDataGrid::TableView);
        View().GetModelController()->SetShowWaitCursor(false);
        View().SetModel(Model.get());
    }
    ~TFilterBenchGrid() { Grid.reset(); }
    TKestGridTableView &View() const { return static_cast<TKestGridTableView &>(*Grid->GetRootView()); }
    TKestGridTableColumn &Column() const { return *View().GetTableColumn(TextColumn); }
    TKestGridModelController &Controller() const { return *View().GetModelController(); }
};

// Made on first use and freed while the application still runs.
std::unique_ptr<TFilterBenchGrid> TheGrid;
std::unique_ptr<TQtModelAdapter<TMemoryTestModel>> TheQtModel;

TFilterBenchGrid &BenchGrid()
{
    if (!TheGrid)
        TheGrid = std::make_unique<TFilterBenchGrid>();
    return *TheGrid;
}

void BM_ValueList_DistinctTexts(benchmark::State &State)
{
    TFilterBenchGrid &G = BenchGrid();
    size_t Items = 0;
    for (auto _ : State) {
        std::unique_ptr<TKestGridFilterValueModel> List = CreateColumnValueModel(G.Column());
        Items = List->Items().size();
        benchmark::DoNotOptimize(List.get());
    }
    State.counters["items"] = double(Items);
    BenchCheckEqual(State, Items, size_t(DistinctTexts), "distinct texts listed");
}

void BM_Sort_TextColumn(benchmark::State &State)
{
    TFilterBenchGrid &G = BenchGrid();
    TKestGridSortColumnRules Rules;
    Rules.SetSortRule(G.Column().GetDataBinding(), -1, SortAscending, false, false);
    const TKestGridFrozenRows Frozen;
    const TKestGridRecordOrder Order(Rules, Frozen);
    std::vector<int> Records;
    for (auto _ : State) {
        std::vector<int> Sorted(static_cast<size_t>(RowCount));
        std::iota(Sorted.begin(), Sorted.end(), 0);
        Order.SortRecords(Sorted);
        benchmark::DoNotOptimize(Sorted.data());
        Records.swap(Sorted);
    }
    const auto TextOf = [&G](int Record) { return G.Model->RowValues(Record)[TextColumn].ToString(); };
    bool Sorted = Records.size() == size_t(RowCount);
    for (size_t I = 1; Sorted && I < Records.size(); ++I)
        Sorted = TextOf(Records[I - 1]) <= TextOf(Records[I]);
    BenchCheck(State, Sorted, "the sort left rows out of order");
}

void BM_Popup_Create(benchmark::State &State)
{
    TFilterBenchGrid &G = BenchGrid();
    size_t Items = 0;
    for (auto _ : State) {
        auto Popup = std::make_unique<TKestGridFilterColumnPopup>(G.Grid.get(), &G.Column());
        Items = Popup->PopupWidget()->ValueModel()->Items().size();
        benchmark::DoNotOptimize(Popup.get());
    }
    BenchCheckEqual(State, Items, size_t(DistinctTexts), "distinct texts listed in the popup");
}

// The texts of every 100th item of the list: 100 values spread over it.
QSet<QString> ChosenTexts(const TKestGridFilterValueModel &List)
{
    QSet<QString> Result;
    const size_t Step = List.Items().size() / CheckedValues;
    for (size_t Index = 0; Index < List.Items().size() && Result.size() < CheckedValues; Index += Step)
        Result.insert(List.Items()[Index].title);
    return Result;
}

// The rows whose text is one of Chosen, counted directly; checked to be 100 texts.
bool CheckShown(benchmark::State &State, const QSet<QString> &Chosen, size_t Shown)
{
    size_t Expected = 0;
    for (const TMemoryTestModel::TRow &Row : BenchGrid().Model->AllRows())
        Expected += Chosen.contains(Row[TextColumn].ToString()) ? 1 : 0;
    return BenchCheckEqual(State, int(Chosen.size()), CheckedValues, "values checked") &&
           BenchCheckEqual(State, Shown, Expected, "rows shown");
}

void BM_Filter_PopupValues(benchmark::State &State)
{
    TFilterBenchGrid &G = BenchGrid();
    auto Popup = std::make_unique<TKestGridFilterColumnPopup>(G.Grid.get(), &G.Column());
    const QSet<QString> Chosen = ChosenTexts(*Popup->PopupWidget()->ValueModel());
    for (TKestGridFilterValueModel::DataItem &Item : Popup->PopupWidget()->ValueModel()->Items())
        Item.active = Chosen.contains(Item.title);
    Popup->SetCustomFilter();
    for (auto _ : State)
        G.Controller().Refresh();
    State.counters["shown"] = double(G.Controller().GetRecordsMap().size());
    CheckShown(State, Chosen, G.Controller().GetRecordsMap().size());
    G.View().HideFilterPanel(); // frees the condition
    Popup.reset();
    TDeleteManager::DeleteManagerInstance().Flush();
}

class TValueSetProxy : public QSortFilterProxyModel
{
public:
    explicit TValueSetProxy(QSet<QString> Values) : FValues(std::move(Values)) {}

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex &SourceParent) const override
    {
        return FValues.contains(sourceModel()->data(sourceModel()->index(SourceRow, TextColumn, SourceParent)).toString());
    }

private:
    QSet<QString> FValues;
};

void BM_Proxy_FilterValueSet(benchmark::State &State)
{
    if (!TheQtModel)
        TheQtModel = std::make_unique<TQtModelAdapter<TMemoryTestModel>>(int(ColumnCount), Data());
    const QSet<QString> Chosen = ChosenTexts(*CreateColumnValueModel(BenchGrid().Column()));
    int Shown = 0;
    for (auto _ : State) {
        TValueSetProxy Proxy(Chosen);
        Proxy.setSourceModel(TheQtModel.get());
        Shown = Proxy.rowCount(); // builds the mapping
        benchmark::DoNotOptimize(Shown);
    }
    State.counters["shown"] = double(Shown);
    CheckShown(State, Chosen, size_t(Shown));
}

// Three repetitions each, held to their median.
#define FILTER_BENCH(Name) \
    BENCHMARK(Name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->ReportAggregatesOnly(true)

FILTER_BENCH(BM_ValueList_DistinctTexts);
FILTER_BENCH(BM_Sort_TextColumn);
FILTER_BENCH(BM_Popup_Create);
FILTER_BENCH(BM_Filter_PopupValues);
FILTER_BENCH(BM_Proxy_FilterValueSet);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("value list / one-column sort, 1M rows", "BM_ValueList_DistinctTexts", "BM_Sort_TextColumn",
                            "goal <= 1");
        Reporter.PrintRatio("whole popup / one-column sort, 1M rows", "BM_Popup_Create", "BM_Sort_TextColumn",
                            "for information");
        Reporter.PrintRatio("proxy filter / our filter, 100 values, 1M rows", "BM_Proxy_FilterValueSet",
                            "BM_Filter_PopupValues", "goal >= 5");
        TheQtModel.reset();
        TheGrid.reset();
    });
}
