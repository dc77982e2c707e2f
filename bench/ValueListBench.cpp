// The column filter popup's value list over columns of many distinct values, through the
// two kinds of model programs have:
// - a plain model that only answers GetData, making each value as it is asked for (as a
//   program's own model over its own storage does);
// - the dataset model over a SQLite table read whole into memory.
// 1,000,000 rows of integer columns with 10,000 / 100,000 / 632,000 / 1,000,000 distinct
// values spread over the whole 64-bit range (negative ones included), in random order.
//
// - BM_ValueList_<Model>/D: the value list of the column with D distinct values (as the
//   popup builds it), beside BM_Sort_<Model>/D: one sort of every record by that column
//   through the same binding. Goal: the list within 1.5 times the sort at every D.
// - BM_PopupOpen_Text: the popup of a text column of 100,000 rows (texts of some hundred
//   characters, most of them distinct, as a column of remarks has) through the dataset
//   model: made, shown and painted, then closed. Goal: under 500 ms.
//   BM_ValueList_Text and BM_Sort_Text are the list and a sort of that column.
// Each case checks its work before it is timed or printed: the list holds every distinct
// value once in ascending order, the sort orders every row, the popup shows the values.
// The files are made once into <build>/bench-data/values/.

#include "BenchReadOnlyModel.h"
#include "BenchWidgetMain.h"

#include "KestDataGrid.h"
#include "KestDataLink.h"
#include "KestDeleteManager.h"
#include "KestGridDataSourceModel.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFilterValueModel.h"
#include "KestGridFiltering.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridSortRules.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestSqlite.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int RowCount = 1000000;
constexpr int TextRowCount = 100000;
constexpr int64_t DistinctCounts[] = {10000, 100000, 632000, 1000000};
constexpr int ColumnCount = int(std::size(DistinctCounts));

int ColumnOf(int64_t Distinct)
{
    return int(std::find(std::begin(DistinctCounts), std::end(DistinctCounts), Distinct) - std::begin(DistinctCounts));
}

// The K-th distinct value: an odd multiplier is a bijection of 64-bit numbers, so
// distinct K give distinct values, spread over the whole range.
int64_t KeyValue(int64_t K)
{
    return int64_t(uint64_t(K + 1) * 0x9E3779B97F4A7C15ull);
}

// Column C of every row: each of its distinct values at least once, in random order.
std::vector<std::vector<int64_t>> IntegerColumns()
{
    std::mt19937_64 Random(4711);
    std::vector<std::vector<int64_t>> Columns(ColumnCount);
    for (int C = 0; C < ColumnCount; ++C) {
        const int64_t Distinct = DistinctCounts[C];
        std::vector<int64_t> &Values = Columns[size_t(C)];
        Values.resize(RowCount);
        for (int64_t Row = 0; Row < RowCount; ++Row)
            Values[size_t(Row)] = KeyValue(Row < Distinct ? Row : int64_t(Random() % uint64_t(Distinct)));
        std::shuffle(Values.begin(), Values.end(), Random);
    }
    return Columns;
}

// A program's own model: typed columns, one variant made per GetData.
class TPlainModel : public TBenchReadOnlyModel
{
public:
    explicit TPlainModel(std::vector<std::vector<int64_t>> Columns) : FColumns(std::move(Columns)) {}

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return !Parent.IsValid() && Row >= 0 && Row < RowCount && Column >= 0 && Column < ColumnCount;
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : RowCount; }
    int GetColumnCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : ColumnCount; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        if (Index.M != this || (Role != DisplayRole && Role != EditRole))
            return false;
        Value = Variant::FromInteger(FColumns[size_t(Index.Column)][size_t(Index.Row)]);
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole Role) override
    {
        return Role == DisplayRole ? Variant(QStringLiteral("c%1").arg(Section)) : Variant();
    }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemSelectable}; }
    void Reset() override
    {
        AboutToBeResetEvent();
        ResetEvent();
    }

private:
    std::vector<std::vector<int64_t>> FColumns;
};

void Exec(sqlite3 *Db, const char *Sql)
{
    char *Error = nullptr;
    const int Result = sqlite3_exec(Db, Sql, nullptr, nullptr, &Error);
    const std::string Message = Error ? Error : "";
    sqlite3_free(Error);
    if (Result != SQLITE_OK)
        throw std::runtime_error("bench SQL failed: " + Message);
}

// The file Name in <build>/bench-data/values/, made by Make(Db) when it is not there.
template <typename TMake>
QString DataFile(const char *Name, TMake &&Make)
{
    const QDir Folder(QStringLiteral(KEST_BENCH_DATA_DIR "/values"));
    Folder.mkpath(QStringLiteral("."));
    const QString Path = Folder.filePath(QString::fromLatin1(Name));
    if (QFile::exists(Path))
        return Path;
    const QString Partial = Path + QStringLiteral(".partial");
    QFile::remove(Partial);
    sqlite3 *Db = nullptr;
    sqlite3_open_v2(Partial.toUtf8().constData(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Make(Db);
    sqlite3_close(Db);
    QFile::rename(Partial, Path);
    return Path;
}

QString IntegerFile()
{
    return DataFile("integers.sqlite", [](sqlite3 *Db) {
        Exec(Db, "CREATE TABLE data (c0 INTEGER, c1 INTEGER, c2 INTEGER, c3 INTEGER); BEGIN");
        const std::vector<std::vector<int64_t>> Columns = IntegerColumns();
        sqlite3_stmt *Insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO data VALUES (?1, ?2, ?3, ?4)", -1, &Insert, nullptr);
        for (size_t Row = 0; Row < size_t(RowCount); ++Row) {
            for (int C = 0; C < ColumnCount; ++C)
                sqlite3_bind_int64(Insert, C + 1, Columns[size_t(C)][Row]);
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        Exec(Db, "COMMIT");
    });
}

// Remarks of some hundred characters on an aircraft each, most of them distinct (the
// registration), three in ten one of 20 short remarks, NULL in every 97th row.
QString TextFile()
{
    return DataFile("texts.sqlite", [](sqlite3 *Db) {
        const std::string Sql =
            "CREATE TABLE data (id INTEGER PRIMARY KEY, info MEMO);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(TextRowCount) +
            ") INSERT INTO data SELECT i, CASE WHEN i % 97 = 0 THEN NULL WHEN i % 10 < 3 THEN "
            "printf('Remark %d: parked at the gate.', i % 20) ELSE "
            "printf('Type: Jet %d, made by Maker %d.%sSeats: %d. Crew: %d.%sRemarks: the registration "
            "N%05d was issued again after the aircraft that held it left the register; older records "
            "may show another type under the same letters.', i % 40, i % 12, char(10), 100 + i % 300, "
            "2 + i % 5, char(10), (i * 7919) % 100000) END FROM n;";
        Exec(Db, Sql.c_str());
    });
}

// A table grid over a model, made once for the program.
struct TBenchGrid
{
    std::unique_ptr<TKestCustomDataGrid> Grid;

    explicit TBenchGrid(TKestModelAbstract *Model)
    {
        KestGridFilteringInitialization();
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(800, 600);
        Grid->SetViewType(TKestCustomDataGrid::TableView);
        View().GetModelController()->SetShowWaitCursor(false);
        View().SetModel(Model);
    }
    ~TBenchGrid() { Grid.reset(); }
    TKestGridTableView &View() const { return static_cast<TKestGridTableView &>(*Grid->GetRootView()); }
    TKestGridTableColumn &Column(int C) const { return *View().GetTableColumn(C); }
};

// The dataset model over a SQLite file, read whole.
struct TDatasetModel
{
    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource Source;
    TKestGridDataSourceModel Model;

    explicit TDatasetModel(const QString &Path)
    {
        Connection.SetDatabase(Path);
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("data"));
        Source.SetDataSet(&Table);
        Model.SetDataSource(&Source);
        Table.Open();
        Table.FetchAll();
        Model.GetDataLink().SendEvents();
    }
};

struct TBenchData
{
    std::unique_ptr<TPlainModel> Plain;
    std::unique_ptr<TDatasetModel> Dataset;
    std::unique_ptr<TDatasetModel> Texts;
    std::unique_ptr<TBenchGrid> PlainGrid, DatasetGrid, TextGrid;
};

// Made on first use and freed while the application still runs.
std::unique_ptr<TBenchData> TheData;

TBenchData &Data()
{
    if (!TheData)
        TheData = std::make_unique<TBenchData>();
    return *TheData;
}

TBenchGrid &PlainGrid()
{
    TBenchData &D = Data();
    if (!D.PlainGrid) {
        D.Plain = std::make_unique<TPlainModel>(IntegerColumns());
        D.PlainGrid = std::make_unique<TBenchGrid>(D.Plain.get());
    }
    return *D.PlainGrid;
}

TBenchGrid &DatasetGrid()
{
    TBenchData &D = Data();
    if (!D.DatasetGrid) {
        D.Dataset = std::make_unique<TDatasetModel>(IntegerFile());
        D.DatasetGrid = std::make_unique<TBenchGrid>(&D.Dataset->Model);
    }
    return *D.DatasetGrid;
}

constexpr int TextColumn = 1; // after the id

TBenchGrid &TextGrid()
{
    TBenchData &D = Data();
    if (!D.TextGrid) {
        D.Texts = std::make_unique<TDatasetModel>(TextFile());
        D.TextGrid = std::make_unique<TBenchGrid>(&D.Texts->Model);
    }
    return *D.TextGrid;
}

// The number of distinct values of the text column, counted by the database itself,
// the blank (NULL) one included.
size_t DistinctTexts()
{
    sqlite3 *Db = nullptr;
    sqlite3_open_v2(TextFile().toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *Query = nullptr;
    sqlite3_prepare_v2(Db, "SELECT COUNT(DISTINCT info) + (SELECT COUNT(*) > 0 FROM data WHERE info IS NULL) FROM data",
                       -1, &Query, nullptr);
    sqlite3_step(Query);
    const size_t Count = size_t(sqlite3_column_int64(Query, 0));
    sqlite3_finalize(Query);
    sqlite3_close(Db);
    return Count;
}

// The list holds Expected values in listed order: numbers ascending, texts each once.
bool CheckList(benchmark::State &State, const TKestGridFilterValueModel &List, size_t Expected, bool Numbers)
{
    const std::vector<TKestGridFilterValueModel::DataItem> &Items = List.Items();
    if (!BenchCheckEqual(State, Items.size(), Expected, "distinct values listed"))
        return false;
    bool Ordered = true;
    for (size_t I = 1; Ordered && I < Items.size(); ++I)
        Ordered = Numbers ? Items[I - 1].value.ToInt64() < Items[I].value.ToInt64()
                          : Items[I - 1].title != Items[I].title;
    return BenchCheck(State, Ordered, "the list is out of order or holds a value twice");
}

void RunValueList(benchmark::State &State, TBenchGrid &Grid, int Column, size_t Expected, bool Numbers)
{
    std::unique_ptr<TKestGridFilterValueModel> List = CreateColumnValueModel(Grid.Column(Column));
    if (!CheckList(State, *List, Expected, Numbers))
        return;
    List.reset();
    for (auto _ : State) {
        List = CreateColumnValueModel(Grid.Column(Column));
        benchmark::DoNotOptimize(List.get());
        State.PauseTiming();
        List.reset();
        State.ResumeTiming();
    }
    State.counters["values"] = double(Expected);
}

void RunSort(benchmark::State &State, TBenchGrid &Grid, int Column, bool Numbers)
{
    TKestGridValueBinding *Binding = Grid.Column(Column).GetDataBinding();
    TKestGridSortColumnRules Rules;
    Rules.SetSortRule(Binding, -1, SortAscending, false, false);
    const TKestGridFrozenRows Frozen;
    const TKestGridRecordOrder Order(Rules, Frozen);
    const int Rows = Grid.View().GetModelController()->GetModel()->GetRowCount(TModelIndex::Null());
    std::vector<int> Records;
    for (auto _ : State) {
        std::vector<int> Sorted(static_cast<size_t>(Rows));
        std::iota(Sorted.begin(), Sorted.end(), 0);
        Order.SortRecords(Sorted);
        benchmark::DoNotOptimize(Sorted.data());
        Records.swap(Sorted);
    }
    bool Ordered = Records.size() == size_t(Rows);
    Variant Last, Next;
    for (size_t I = 0; Ordered && I < Records.size(); ++I) {
        Binding->GetValue(Records[I], DisplayRole, Next);
        if (I > 0)
            Ordered = Numbers ? Last.ToInt64() <= Next.ToInt64() : true;
        Last = Next;
    }
    BenchCheck(State, Ordered, "the sort left rows out of order");
}

void BM_ValueList_Plain(benchmark::State &State)
{
    RunValueList(State, PlainGrid(), ColumnOf(State.range(0)), size_t(State.range(0)), true);
}

void BM_Sort_Plain(benchmark::State &State)
{
    RunSort(State, PlainGrid(), ColumnOf(State.range(0)), true);
}

void BM_ValueList_Dataset(benchmark::State &State)
{
    RunValueList(State, DatasetGrid(), ColumnOf(State.range(0)), size_t(State.range(0)), true);
}

void BM_Sort_Dataset(benchmark::State &State)
{
    RunSort(State, DatasetGrid(), ColumnOf(State.range(0)), true);
}

void BM_ValueList_Text(benchmark::State &State)
{
    RunValueList(State, TextGrid(), TextColumn, DistinctTexts(), false);
}

void BM_Sort_Text(benchmark::State &State)
{
    RunSort(State, TextGrid(), TextColumn, false);
}

// Makes the popup of a column, shows it and paints it.
std::unique_ptr<TKestGridFilterColumnPopup> OpenPopup(TBenchGrid &Grid, int Column)
{
    auto Popup = std::make_unique<TKestGridFilterColumnPopup>(Grid.Grid.get(), &Grid.Column(Column));
    Popup->Popup(TPoint(100, 100), 200);
    Popup->repaint();
    return Popup;
}

void ClosePopup(std::unique_ptr<TKestGridFilterColumnPopup> Popup)
{
    Popup->ClosePopup();
    Popup.reset();
    TDeleteManager::DeleteManagerInstance().Flush();
}

// The popup of Column is shown with its Expected values.
bool CheckPopup(benchmark::State &State, TBenchGrid &Grid, int Column, size_t Expected, bool Numbers)
{
    std::unique_ptr<TKestGridFilterColumnPopup> Popup = OpenPopup(Grid, Column);
    const bool Shown = Popup->isVisible() && Popup->PopupWidget()->GridView()->GetRowCount() == int(Expected);
    const bool Ok = CheckList(State, *Popup->PopupWidget()->ValueModel(), Expected, Numbers)
                    && BenchCheck(State, Shown, "the popup is not shown with every value");
    ClosePopup(std::move(Popup));
    return Ok;
}

void RunPopupOpen(benchmark::State &State, TBenchGrid &Grid, int Column, size_t Expected, bool Numbers)
{
    ShowLaidOut(*Grid.Grid);
    if (!CheckPopup(State, Grid, Column, Expected, Numbers))
        return;
    for (auto _ : State) {
        std::unique_ptr<TKestGridFilterColumnPopup> Popup = OpenPopup(Grid, Column);
        State.PauseTiming();
        ClosePopup(std::move(Popup));
        State.ResumeTiming();
    }
    State.counters["values"] = double(Expected);
}

void BM_PopupOpen_Text(benchmark::State &State)
{
    RunPopupOpen(State, TextGrid(), TextColumn, DistinctTexts(), false);
}

// The first popup of the text column over a table just opened: the memo cells, which
// the fetch leaves in the file, are read as the list reads them.
void BM_PopupFirstOpen_Text(benchmark::State &State)
{
    const size_t Expected = DistinctTexts();
    for (auto _ : State) {
        State.PauseTiming();
        auto Texts = std::make_unique<TDatasetModel>(TextFile());
        auto Grid = std::make_unique<TBenchGrid>(&Texts->Model);
        ShowLaidOut(*Grid->Grid);
        State.ResumeTiming();
        std::unique_ptr<TKestGridFilterColumnPopup> Popup = OpenPopup(*Grid, TextColumn);
        State.PauseTiming();
        const bool Ok = CheckList(State, *Popup->PopupWidget()->ValueModel(), Expected, false);
        ClosePopup(std::move(Popup));
        Grid.reset();
        Texts.reset();
        State.ResumeTiming();
        if (!Ok)
            break;
    }
    State.counters["values"] = double(Expected);
}

// The popup of the integer column of 632,000 distinct values over 1,000,000 rows.
void BM_PopupOpen_Integers(benchmark::State &State)
{
    RunPopupOpen(State, DatasetGrid(), ColumnOf(632000), 632000, true);
}

void DistinctArgs(benchmark::internal::Benchmark *B)
{
    for (const int64_t Distinct : DistinctCounts)
        B->Arg(Distinct);
}

#define VALUE_BENCH(Name) \
    BENCHMARK(Name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->ReportAggregatesOnly(true)

VALUE_BENCH(BM_ValueList_Plain)->Apply(DistinctArgs);
VALUE_BENCH(BM_Sort_Plain)->Apply(DistinctArgs);
VALUE_BENCH(BM_ValueList_Dataset)->Apply(DistinctArgs);
VALUE_BENCH(BM_Sort_Dataset)->Apply(DistinctArgs);
VALUE_BENCH(BM_ValueList_Text);
VALUE_BENCH(BM_Sort_Text);
VALUE_BENCH(BM_PopupOpen_Text);
BENCHMARK(BM_PopupFirstOpen_Text)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);
VALUE_BENCH(BM_PopupOpen_Integers);

// The ratio of List over Sort (with Arg) against its goal; a ratio over it fails the run.
void RatioGoal(const TBenchRatioReporter &Reporter, const std::string &Title, const char *List, const char *Sort,
               const std::string &Arg)
{
    const std::string Suffix = Arg.empty() ? "" : "/" + Arg;
    const double Ratio = Reporter.Ratio(List + Suffix, Sort + Suffix);
    if (Ratio < 0) {
        // A case left out by a filter prints nothing; one that failed its check says so.
        if (!BenchFailures().empty())
            std::printf("%-52s not measured, a case failed its check\n", Title.c_str());
        return;
    }
    const bool Met = Ratio <= 1.5;
    std::printf("%-52s %7.3f   (goal <= 1.5)%s\n", Title.c_str(), Ratio, Met ? "" : "  MISSED");
    if (!Met)
        BenchFailures().push_back(Title + ": goal missed");
}

void RatioGoals(const TBenchRatioReporter &Reporter, const char *Model, const char *List, const char *Sort)
{
    for (const int64_t Distinct : DistinctCounts)
        RatioGoal(Reporter, "value list / sort, " + std::string(Model) + ", " + std::to_string(Distinct) + " values",
                  List, Sort, std::to_string(Distinct));
}

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        RatioGoals(Reporter, "plain model", "BM_ValueList_Plain", "BM_Sort_Plain");
        RatioGoals(Reporter, "dataset model", "BM_ValueList_Dataset", "BM_Sort_Dataset");
        RatioGoal(Reporter, "value list / sort, 100K texts, dataset model", "BM_ValueList_Text", "BM_Sort_Text", "");
        Reporter.PrintTimeGoal("popup open, 100K texts (ms)", "BM_PopupOpen_Text", 500);
        Reporter.PrintTimeGoal("first popup open, 100K memo texts (ms)", "BM_PopupFirstOpen_Text", 500);
        if (const double Ratio = Reporter.Ratio("BM_PopupOpen_Integers", "BM_Sort_Dataset/632000"); Ratio >= 0)
            std::printf("%-52s %7.3f   (for information)\n", "popup open / sort, 632K of 1M integers", Ratio);
        TheData.reset();
    });
}
