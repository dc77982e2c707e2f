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
#include "KestGridCompare.h"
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
#include <array>
#include <cmath>
#include <limits>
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
            Ordered = Numbers ? Last.ToInt64() <= Next.ToInt64() : CompareValues(Last, Next, false, false) <= 0;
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


// --- Every value kind ------------------------------------------------------------------
// 1,000,000 rows of one column per value kind, each row's value made from its place in a
// random permutation, so that the counts of distinct values are known:
//   doubles             every value distinct
//   doubles, NaN, -0    one row in 100 NaN (NULL in the database), one in 100 0 or -0
//   date-times          every value distinct, seven seconds apart
//   dates               36,500 distinct days
//   Booleans            a NULL in every tenth row
//   currency            every value distinct
//   integers and texts  every value distinct, half of them texts
//   texts               every value distinct
// BM_KindList_<Model>/K and BM_KindSort_<Model>/K: the value list and a sort of kind K's
// column, goal: the list within 1.5 times the sort. BM_KindPopupOpen_<Model>/K: the popup
// of the column made, shown and painted, goal: under 500 ms.

enum TValueKind { KDoubles, KNanDoubles, KDateTimes, KDates, KBooleans, KCurrency, KIntegerTexts, KTexts, KindCount };
const char *const KindNames[KindCount] = {"doubles",  "doubles with NaN and -0", "date-times",         "dates",
                                          "Booleans", "currency",                "integers and texts", "texts"};
constexpr double FirstDay = 40000; // 2009-07-06

// The value of kind K at permutation place P, as a program's model or the database holds it.
Variant KindValue(int K, int64_t P)
{
    switch (K) {
    case KDoubles: return Variant(double(P) * 0.37 - 185000);
    case KNanDoubles:
        if (P % 100 == 0)
            return Variant(std::numeric_limits<double>::quiet_NaN());
        if (P % 100 == 1)
            return Variant(P % 200 == 1 ? -0.0 : 0.0);
        return Variant(double(P) * 0.37 - 185000);
    case KDateTimes: return Variant::FromDateTime(FirstDay + double(P * 7) / 86400);
    case KDates: return Variant::FromDateTime(FirstDay + double(P % 36500));
    case KBooleans: return P % 10 == 0 ? Variant::Null() : Variant(P % 3 == 0);
    case KCurrency: return Variant(TCurrency{(P - 500000) * 70000});
    case KIntegerTexts: return P % 2 == 0 ? Variant::FromInteger(P * 3 - 1000000) : Variant(QStringLiteral("T%1").arg(P));
    default: return Variant(QStringLiteral("Remark number %1 of the log").arg(P));
    }
}

size_t KindDistinct(int K)
{
    switch (K) {
    case KNanDoubles: return size_t(RowCount) / 100 * 98 + 2; // the zero and the NaN (or blank)
    case KDates: return 36500;
    case KBooleans: return 3; // blank, False, True
    default: return size_t(RowCount);
    }
}

std::vector<int64_t> KindPermutation()
{
    std::vector<int64_t> Places(static_cast<size_t>(RowCount));
    std::iota(Places.begin(), Places.end(), 0);
    std::shuffle(Places.begin(), Places.end(), std::mt19937_64(815));
    return Places;
}

// A program's own model of one column per kind: numbers made per GetData, texts kept.
class TKindsModel : public TBenchReadOnlyModel
{
public:
    TKindsModel() : FPlaces(KindPermutation())
    {
        for (int K : {KIntegerTexts, KTexts}) {
            FTexts[size_t(K)].resize(size_t(RowCount));
            for (size_t Row = 0; Row < size_t(RowCount); ++Row)
                if (const Variant V = KindValue(K, FPlaces[Row]); V.IsString())
                    FTexts[size_t(K)][Row] = V.ToString();
        }
    }
    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return !Parent.IsValid() && Row >= 0 && Row < RowCount && Column >= 0 && Column < KindCount;
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : RowCount; }
    int GetColumnCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : KindCount; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        if (Index.M != this || (Role != DisplayRole && Role != EditRole))
            return false;
        const QString &Text = FTexts[size_t(Index.Column)].empty() ? FNoText : FTexts[size_t(Index.Column)][size_t(Index.Row)];
        Value = Text.isNull() ? KindValue(Index.Column, FPlaces[size_t(Index.Row)]) : Variant(Text);
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole Role) override
    {
        return Role == DisplayRole ? Variant(QString::fromLatin1(KindNames[Section])) : Variant();
    }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemSelectable}; }

private:
    std::vector<int64_t> FPlaces;
    std::array<std::vector<QString>, KindCount> FTexts;
    QString FNoText;
};

QString KindsFile()
{
    return DataFile("kinds.sqlite", [](sqlite3 *Db) {
        Exec(Db, "CREATE TABLE data (d REAL, dn REAL, dt DATETIME, da DATE, b BOOLEAN, c CURRENCY, m, t TEXT); BEGIN");
        const std::vector<int64_t> Places = KindPermutation();
        sqlite3_stmt *Insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO data VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &Insert, nullptr);
        for (const int64_t P : Places) {
            for (int K = 0; K < KindCount; ++K) {
                const Variant V = KindValue(K, P);
                if (V.IsNull() || (V.IsFloat() && std::isnan(V.ToDouble())))
                    sqlite3_bind_null(Insert, K + 1);
                else if (V.IsBoolean() || V.IsInteger())
                    sqlite3_bind_int64(Insert, K + 1, V.IsBoolean() ? int64_t(V.ToBoolean()) : V.ToInt64());
                else if (V.IsCurrency())
                    sqlite3_bind_int64(Insert, K + 1, V.ToCurrency().Scaled / TCurrency::Scale);
                else if (V.IsString())
                    sqlite3_bind_text(Insert, K + 1, V.ToString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
                else
                    sqlite3_bind_double(Insert, K + 1, V.IsDateTime() ? V.ToDateTime() : V.ToDouble());
            }
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        Exec(Db, "COMMIT");
    });
}

struct TKindsData
{
    std::unique_ptr<TKindsModel> Plain;
    std::unique_ptr<TDatasetModel> Dataset;
    std::unique_ptr<TBenchGrid> PlainGrid, DatasetGrid;
};
std::unique_ptr<TKindsData> TheKinds;

TBenchGrid &KindsGrid(bool Dataset)
{
    if (!TheKinds)
        TheKinds = std::make_unique<TKindsData>();
    TKindsData &D = *TheKinds;
    if (Dataset && !D.DatasetGrid) {
        D.Dataset = std::make_unique<TDatasetModel>(KindsFile());
        D.DatasetGrid = std::make_unique<TBenchGrid>(&D.Dataset->Model);
    } else if (!Dataset && !D.PlainGrid) {
        D.Plain = std::make_unique<TKindsModel>();
        D.PlainGrid = std::make_unique<TBenchGrid>(D.Plain.get());
    }
    return Dataset ? *D.DatasetGrid : *D.PlainGrid;
}

// The list of kind K holds its distinct values once each in listed order: the blank,
// then values of one kind by their order, numbers before texts, each with its own text.
bool CheckKindList(benchmark::State &State, const TKestGridFilterValueModel &List, int K)
{
    if (!BenchCheckEqual(State, List.Count(), KindDistinct(K), std::string(KindNames[K]) + ": distinct values listed"))
        return false;
    const auto Rank = [](const Variant &V) {
        return IsBlankValue(V) ? 0 : V.IsString() || (V.IsFloat() && std::isnan(V.ToDouble())) ? 2 : 1;
    };
    // Each value keeps its kind: a Boolean is no number, a date no double.
    const Variant Sample = List.Value(List.Count() - 1);
    bool Ordered = K == KBooleans ? Sample.IsBoolean() : K == KDateTimes || K == KDates ? Sample.IsDateTime() : true;
    for (size_t Row = 1; Ordered && Row < List.Count(); ++Row) {
        const Variant Last = List.Value(Row - 1), Next = List.Value(Row);
        const int LastRank = Rank(Last), NextRank = Rank(Next);
        if (LastRank != NextRank)
            Ordered = LastRank < NextRank;
        else if (NextRank == 1)
            Ordered = CompareValues(Last, Next, true, false) < 0;
        else
            Ordered = List.Title(Row - 1) != List.Title(Row);
        if (Row % 997 == 0)
            Ordered = Ordered && List.Title(Row) == FilterValueTitle(Next);
    }
    return BenchCheck(State, Ordered, std::string(KindNames[K]) + ": the list is out of order or holds a value twice");
}

void RunKindList(benchmark::State &State, bool Dataset)
{
    const int K = int(State.range(0));
    TBenchGrid &Grid = KindsGrid(Dataset);
    std::unique_ptr<TKestGridFilterValueModel> List = CreateColumnValueModel(Grid.Column(K));
    if (!CheckKindList(State, *List, K))
        return;
    List.reset();
    for (auto _ : State) {
        List = CreateColumnValueModel(Grid.Column(K));
        benchmark::DoNotOptimize(List.get());
        State.PauseTiming();
        List.reset();
        State.ResumeTiming();
    }
    State.SetLabel(KindNames[K]);
}

void BM_KindList_Plain(benchmark::State &State)
{
    RunKindList(State, false);
}

void BM_KindList_Dataset(benchmark::State &State)
{
    RunKindList(State, true);
}

void BM_KindSort_Plain(benchmark::State &State)
{
    RunSort(State, KindsGrid(false), int(State.range(0)), false);
    State.SetLabel(KindNames[State.range(0)]);
}

void BM_KindSort_Dataset(benchmark::State &State)
{
    RunSort(State, KindsGrid(true), int(State.range(0)), false);
    State.SetLabel(KindNames[State.range(0)]);
}

void RunKindPopupOpen(benchmark::State &State, bool Dataset)
{
    const int K = int(State.range(0));
    TBenchGrid &Grid = KindsGrid(Dataset);
    ShowLaidOut(*Grid.Grid);
    {
        std::unique_ptr<TKestGridFilterColumnPopup> Popup = OpenPopup(Grid, K);
        const bool Shown = Popup->isVisible()
                           && Popup->PopupWidget()->GridView()->GetRowCount() == int(KindDistinct(K));
        const bool Ok = CheckKindList(State, *Popup->PopupWidget()->ValueModel(), K)
                        && BenchCheck(State, Shown, "the popup is not shown with every value");
        ClosePopup(std::move(Popup));
        if (!Ok)
            return;
    }
    for (auto _ : State) {
        std::unique_ptr<TKestGridFilterColumnPopup> Popup = OpenPopup(Grid, K);
        State.PauseTiming();
        ClosePopup(std::move(Popup));
        State.ResumeTiming();
    }
    State.SetLabel(KindNames[K]);
}

void BM_KindPopupOpen_Plain(benchmark::State &State)
{
    RunKindPopupOpen(State, false);
}

void BM_KindPopupOpen_Dataset(benchmark::State &State)
{
    RunKindPopupOpen(State, true);
}

VALUE_BENCH(BM_KindList_Plain)->DenseRange(0, KindCount - 1);
VALUE_BENCH(BM_KindSort_Plain)->DenseRange(0, KindCount - 1);
VALUE_BENCH(BM_KindList_Dataset)->DenseRange(0, KindCount - 1);
VALUE_BENCH(BM_KindSort_Dataset)->DenseRange(0, KindCount - 1);
VALUE_BENCH(BM_KindPopupOpen_Plain)->DenseRange(0, KindCount - 1);
VALUE_BENCH(BM_KindPopupOpen_Dataset)->DenseRange(0, KindCount - 1);

void KindGoals(const TBenchRatioReporter &Reporter)
{
    for (const char *Model : {"Plain", "Dataset"})
        for (int K = 0; K < KindCount; ++K) {
            const std::string Arg = "/" + std::to_string(K);
            RatioGoal(Reporter, std::string("value list / sort, ") + KindNames[K] + ", " + Model, 
                      (std::string("BM_KindList_") + Model).c_str(), (std::string("BM_KindSort_") + Model).c_str(),
                      std::to_string(K));
            Reporter.PrintTimeGoal(std::string("popup open (ms), ") + KindNames[K] + ", " + Model,
                                   std::string("BM_KindPopupOpen_") + Model + Arg, 500);
        }
}

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        RatioGoals(Reporter, "plain model", "BM_ValueList_Plain", "BM_Sort_Plain");
        RatioGoals(Reporter, "dataset model", "BM_ValueList_Dataset", "BM_Sort_Dataset");
        KindGoals(Reporter);
        RatioGoal(Reporter, "value list / sort, 100K texts, dataset model", "BM_ValueList_Text", "BM_Sort_Text", "");
        Reporter.PrintTimeGoal("popup open, 100K texts (ms)", "BM_PopupOpen_Text", 500);
        Reporter.PrintTimeGoal("first popup open, 100K memo texts (ms)", "BM_PopupFirstOpen_Text", 500);
        if (const double Ratio = Reporter.Ratio("BM_PopupOpen_Integers", "BM_Sort_Dataset/632000"); Ratio >= 0)
            std::printf("%-52s %7.3f   (for information)\n", "popup open / sort, 632K of 1M integers", Ratio);
        TheData.reset();
        TheKinds.reset();
    });
}
