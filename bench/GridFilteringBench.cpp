// The column filter popup over 1,000,000 rows of a table view whose text column holds
// 10,000 distinct texts in random order (and an integer column beside it). Each row has
// its own copy of its text, as rows read from a database have.
//
// Every case runs over the two kinds of model a program gives a grid:
// - "Plain": a program's own model of typed records that answers GetData alone, making a
//   variant of each cell it is asked for (no in-place or typed reads);
// - "Dataset": the dataset model over a SQLite file holding the same rows (fetched whole
//   before the cases run).
//
// The value list: the distinct values of the column as the popup lists them (one hash
// pass over the shown records, then the 10,000 items in listed order), beside one sort of
// the same records by the same column through the same binding. Goal: at most the sort.
// The whole popup (its values grid over the list included) is measured for information.
//
// Filtering: 100 values checked in the popup and confirmed; the view's refresh through
// the condition that made, beside a QSortFilterProxyModel whose filterAcceptsRow looks
// the row's text up in a set of the same 100 texts, over a Qt table model reading the
// same model. Goal: the proxy takes at least 5 times as long.
//
// The plain model's own GetData pass over the column is measured beside them, for
// information: no filter reading that model can take less, so the proxy's time over it
// is the most the plain model's filter ratio can be.
//
// Each case checks its work: the model holds every row, the list holds every distinct
// text once, the sort orders all rows by their texts, and both filters show the rows
// whose text is one of the 100.

#include "BenchReadOnlyModel.h"
#include "BenchWidgetMain.h"
#include "QtModelAdapter.h"

#include "KestDataGrid.h"
#include "KestDataLink.h"
#include "KestDeleteManager.h"
#include "KestGridDataSourceModel.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFilterValueModel.h"
#include "KestGridFiltering.h"
#include "KestGridModelController.h"
#include "KestGridSortRules.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestSqlite.h"
#include "KestSqliteStatement.h"

#include <QFile>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <numeric>
#include <random>

namespace {

constexpr int RowCount = 1000000;
constexpr int DistinctTexts = 10000;
constexpr int CheckedValues = 100;

QString Text(int Index)
{
    return QStringLiteral("Name %1").arg(Index, 5, 10, QLatin1Char('0'));
}

// The rows, column by column: each text made on its own.
struct TBenchRows
{
    std::vector<QString> Texts;
    std::vector<int> Numbers;
};

const TBenchRows &Rows()
{
    static const TBenchRows Result = [] {
        TBenchRows R;
        std::mt19937 Random(4711);
        R.Texts.reserve(RowCount);
        R.Numbers.reserve(RowCount);
        for (int Row = 0; Row < RowCount; ++Row) {
            R.Texts.push_back(Text(int(Random() % DistinctTexts)));
            R.Numbers.push_back(Row);
        }
        return R;
    }();
    return Result;
}

// A program's own read-only model of the rows: a variant made for every cell read, through
// GetData alone.
class TPlainModel : public TBenchReadOnlyModel
{
public:
    enum { TextColumn, NumberColumn, ColumnCount };

    explicit TPlainModel(const TBenchRows &Rows) : FRows(Rows) {}

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return !Parent.IsValid() && Row >= 0 && Row < int(FRows.Texts.size()) && Column >= 0 && Column < ColumnCount;
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : int(FRows.Texts.size()); }
    int GetColumnCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : ColumnCount; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        Value = Variant();
        if (Index.M != this || !HasIndex(Index.Row, Index.Column, TModelIndex::Null()))
            return false;
        if (Role != DisplayRole && Role != EditRole)
            return true;
        if (Index.Column == TextColumn)
            Value = Variant(FRows.Texts[size_t(Index.Row)]);
        else
            Value = Variant(FRows.Numbers[size_t(Index.Row)]);
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole Role) override
    {
        if (Role == DisplayRole || Role == TitleRole)
            return Variant(Section == TextColumn ? QStringLiteral("t") : QStringLiteral("n"));
        return Variant();
    }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemEnabled, ItemSelectable}; }

private:
    const TBenchRows &FRows;
};

// The dataset model over a SQLite file of the rows (id, t, n), fetched whole.
struct TDatasetModel
{
    QTemporaryDir Folder;
    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource DataSource;
    TKestGridDataSourceModel Model;

    TDatasetModel()
    {
        const QString Path = Folder.filePath(QStringLiteral("filter.sqlite"));
        QFile(Path).open(QIODevice::WriteOnly); // an empty file is an empty database
        Connection.SetDatabase(Path);
        Connection.Open();
        sqlite3 *Db = Connection.Handle();
        ExecSql(Db, QStringLiteral("CREATE TABLE data (id INTEGER PRIMARY KEY, t TEXT, n INTEGER)"));
        ExecSql(Db, QStringLiteral("BEGIN"));
        {
            TSqliteStatement Insert(Db, QStringLiteral("INSERT INTO data (t, n) VALUES (?, ?)"));
            for (size_t Row = 0; Row < size_t(RowCount); ++Row) {
                Insert.BindText(1, Rows().Texts[Row]);
                Insert.BindInt64(2, Rows().Numbers[Row]);
                Insert.Step();
                Insert.Reset();
            }
        }
        ExecSql(Db, QStringLiteral("COMMIT"));
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("data"));
        Table.Open();
        Table.FetchAll();
        DataSource.SetDataSet(&Table);
        Model.SetDataSource(&DataSource);
    }
};

enum TModelKind { PlainKind, DatasetKind, KindCount };

// A table grid over one kind of model, made once for the program.
struct TFilterBenchGrid
{
    std::unique_ptr<TPlainModel> Plain;
    std::unique_ptr<TDatasetModel> Dataset;
    TKestModelAbstract *Model = nullptr;
    int TextColumn = 0; // the model column of the texts
    std::unique_ptr<TKestCustomDataGrid> Grid;
    std::unique_ptr<TQtModelView> QtModel; // the proxy's source

    explicit TFilterBenchGrid(TModelKind Kind)
    {
        if (Kind == PlainKind) {
            Plain = std::make_unique<TPlainModel>(Rows());
            Model = Plain.get();
            TextColumn = TPlainModel::TextColumn;
        } else {
            Dataset = std::make_unique<TDatasetModel>();
            Model = &Dataset->Model;
            TextColumn = 1; // after the id
        }
        KestGridFilteringInitialization();
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(800, 600);
        Grid->SetViewType(TKestCustomDataGrid::TableView);
        View().GetModelController()->SetShowWaitCursor(false);
        View().SetModel(Model);
        QtModel = std::make_unique<TQtModelView>(*Model);
    }
    ~TFilterBenchGrid()
    {
        QtModel.reset();
        Grid.reset();
    }
    TKestGridTableView &View() const { return static_cast<TKestGridTableView &>(*Grid->GetRootView()); }
    TKestGridTableColumn &Column() const { return *View().GetTableColumn(TextColumn); }
    TKestGridModelController &Controller() const { return *View().GetModelController(); }
    // Whether the model holds the generated rows (texts read through GetData).
    bool HoldsRows() const
    {
        if (Model->GetRowCount({}) != RowCount)
            return false;
        Variant Value;
        for (int Row = 0; Row < RowCount; Row += 997)
            if (!Model->GetData(Model->CreateIndex(Row, TextColumn, {}), Value, DisplayRole)
                || Value.ToString() != Rows().Texts[size_t(Row)])
                return false;
        return true;
    }
};

// Made on first use and freed while the application still runs.
std::array<std::unique_ptr<TFilterBenchGrid>, KindCount> TheGrids;

// The grid of Kind, checked to hold every row; nullptr (the case failed) if not.
TFilterBenchGrid *BenchGrid(benchmark::State &State, TModelKind Kind)
{
    if (!TheGrids[Kind])
        TheGrids[Kind] = std::make_unique<TFilterBenchGrid>(Kind);
    TFilterBenchGrid *Grid = TheGrids[Kind].get();
    return BenchCheck(State, Grid->HoldsRows(), "the model does not hold the rows") ? Grid : nullptr;
}

void RunValueList(benchmark::State &State, TModelKind Kind)
{
    TFilterBenchGrid *const G = BenchGrid(State, Kind);
    if (!G)
        return;
    size_t Items = 0;
    for (auto _ : State) {
        std::unique_ptr<TKestGridFilterValueModel> List = CreateColumnValueModel(G->Column());
        Items = List->Items().size();
        benchmark::DoNotOptimize(List.get());
    }
    State.counters["items"] = double(Items);
    BenchCheckEqual(State, Items, size_t(DistinctTexts), "distinct texts listed");
}

void RunSort(benchmark::State &State, TModelKind Kind)
{
    TFilterBenchGrid *const G = BenchGrid(State, Kind);
    if (!G)
        return;
    TKestGridSortColumnRules Rules;
    Rules.SetSortRule(G->Column().GetDataBinding(), -1, SortAscending, false, false);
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
    const std::vector<QString> &Texts = Rows().Texts;
    bool Sorted = Records.size() == size_t(RowCount);
    std::vector<bool> Seen(Records.size());
    for (size_t I = 0; Sorted && I < Records.size(); ++I) {
        const size_t Record = size_t(Records[I]);
        Sorted = Record < Seen.size() && !Seen[Record] && (I == 0 || Texts[size_t(Records[I - 1])] <= Texts[Record]);
        if (Sorted)
            Seen[Record] = true;
    }
    BenchCheck(State, Sorted, "the sort left rows out of order");
}

void RunPopup(benchmark::State &State, TModelKind Kind)
{
    TFilterBenchGrid *const G = BenchGrid(State, Kind);
    if (!G)
        return;
    size_t Items = 0;
    for (auto _ : State) {
        auto Popup = std::make_unique<TKestGridFilterColumnPopup>(G->Grid.get(), &G->Column());
        Items = Popup->PopupWidget()->ValueModel()->Items().size();
        benchmark::DoNotOptimize(Popup.get());
    }
    BenchCheckEqual(State, Items, size_t(DistinctTexts), "distinct texts listed in the popup");
}

// The texts of every 100th item of the list: 100 values spread over it.
QSet<QString> ChosenTexts(const TKestGridFilterValueModel &List)
{
    QSet<QString> Result;
    const size_t Step = std::max<size_t>(1, List.Items().size() / CheckedValues);
    for (size_t Index = 0; Index < List.Items().size() && Result.size() < CheckedValues; Index += Step)
        Result.insert(List.Items()[Index].title);
    return Result;
}

// The rows whose text is one of Chosen, in row order, found directly.
std::vector<int> ExpectedRows(const QSet<QString> &Chosen)
{
    std::vector<int> Result;
    for (size_t Row = 0; Row < Rows().Texts.size(); ++Row)
        if (Chosen.contains(Rows().Texts[Row]))
            Result.push_back(int(Row));
    return Result;
}

void RunFilter(benchmark::State &State, TModelKind Kind)
{
    TFilterBenchGrid *const G = BenchGrid(State, Kind);
    if (!G)
        return;
    auto Popup = std::make_unique<TKestGridFilterColumnPopup>(G->Grid.get(), &G->Column());
    const QSet<QString> Chosen = ChosenTexts(*Popup->PopupWidget()->ValueModel());
    for (TKestGridFilterValueModel::DataItem &Item : Popup->PopupWidget()->ValueModel()->Items())
        Item.active = Chosen.contains(Item.title);
    Popup->SetCustomFilter();
    for (auto _ : State)
        G->Controller().Refresh();
    State.counters["shown"] = double(G->Controller().GetRecordsMap().size());
    // The grid shows exactly the rows of the 100 texts, in model order.
    if (BenchCheckEqual(State, int(Chosen.size()), CheckedValues, "values checked"))
        BenchCheck(State, G->Controller().GetRecordsMap() == ExpectedRows(Chosen),
                   "the grid does not show exactly the rows of the values checked");
    G->View().HideFilterPanel(); // frees the condition
    Popup.reset();
    TDeleteManager::DeleteManagerInstance().Flush();
}

class TValueSetProxy : public QSortFilterProxyModel
{
public:
    TValueSetProxy(QSet<QString> Values, int Column) : FValues(std::move(Values)), FColumn(Column) {}

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex &SourceParent) const override
    {
        return FValues.contains(sourceModel()->data(sourceModel()->index(SourceRow, FColumn, SourceParent)).toString());
    }

private:
    QSet<QString> FValues;
    int FColumn;
};

void RunProxyFilter(benchmark::State &State, TModelKind Kind)
{
    TFilterBenchGrid *const G = BenchGrid(State, Kind);
    if (!G)
        return;
    const QSet<QString> Chosen = ChosenTexts(*CreateColumnValueModel(G->Column()));
    std::vector<int> Shown;
    for (auto _ : State) {
        TValueSetProxy Proxy(Chosen, G->TextColumn);
        Proxy.setSourceModel(G->QtModel.get());
        const int Count = Proxy.rowCount(); // builds the mapping
        benchmark::DoNotOptimize(Count);
        State.PauseTiming();
        Shown.resize(size_t(Count));
        for (int Row = 0; Row < Count; ++Row)
            Shown[size_t(Row)] = Proxy.mapToSource(Proxy.index(Row, 0)).row();
        State.ResumeTiming();
    }
    State.counters["shown"] = double(Shown.size());
    if (BenchCheckEqual(State, int(Chosen.size()), CheckedValues, "values checked"))
        BenchCheck(State, Shown == ExpectedRows(Chosen), "the proxy does not show exactly the rows of the values checked");
}

// The model's own reads of the text column, one GetData per row into one variant, as
// every pass over a model that answers GetData alone makes them: no filter through such a
// model can take less, so the proxy's time over this one bounds the filter ratio.
void RunGetDataPass(benchmark::State &State, TModelKind Kind)
{
    TFilterBenchGrid *const G = BenchGrid(State, Kind);
    if (!G)
        return;
    TKestModelAbstract &Model = *G->Model;
    size_t Texts = 0;
    for (auto _ : State) {
        Variant Value;
        Texts = 0;
        for (int Row = 0; Row < RowCount; ++Row) {
            Model.GetData(Model.CreateIndex(Row, G->TextColumn, {}), Value, DisplayRole);
            Texts += Value.StringIf() != nullptr;
        }
        benchmark::DoNotOptimize(Texts);
    }
    BenchCheckEqual(State, Texts, size_t(RowCount), "texts read");
}

void BM_GetDataPass_Plain(benchmark::State &S) { RunGetDataPass(S, PlainKind); }
void BM_ValueList_Plain(benchmark::State &S) { RunValueList(S, PlainKind); }
void BM_ValueList_Dataset(benchmark::State &S) { RunValueList(S, DatasetKind); }
void BM_Sort_TextColumn_Plain(benchmark::State &S) { RunSort(S, PlainKind); }
void BM_Sort_TextColumn_Dataset(benchmark::State &S) { RunSort(S, DatasetKind); }
void BM_Popup_Create_Plain(benchmark::State &S) { RunPopup(S, PlainKind); }
void BM_Popup_Create_Dataset(benchmark::State &S) { RunPopup(S, DatasetKind); }
void BM_Filter_PopupValues_Plain(benchmark::State &S) { RunFilter(S, PlainKind); }
void BM_Filter_PopupValues_Dataset(benchmark::State &S) { RunFilter(S, DatasetKind); }
void BM_Proxy_FilterValueSet_Plain(benchmark::State &S) { RunProxyFilter(S, PlainKind); }
void BM_Proxy_FilterValueSet_Dataset(benchmark::State &S) { RunProxyFilter(S, DatasetKind); }

// Three repetitions each, held to their median.
#define FILTER_BENCH(Name) \
    BENCHMARK(Name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->ReportAggregatesOnly(true)

FILTER_BENCH(BM_ValueList_Plain);
FILTER_BENCH(BM_Sort_TextColumn_Plain);
FILTER_BENCH(BM_Popup_Create_Plain);
FILTER_BENCH(BM_Filter_PopupValues_Plain);
FILTER_BENCH(BM_Proxy_FilterValueSet_Plain);
FILTER_BENCH(BM_GetDataPass_Plain);
FILTER_BENCH(BM_ValueList_Dataset);
FILTER_BENCH(BM_Sort_TextColumn_Dataset);
FILTER_BENCH(BM_Popup_Create_Dataset);
FILTER_BENCH(BM_Filter_PopupValues_Dataset);
FILTER_BENCH(BM_Proxy_FilterValueSet_Dataset);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        for (const char *Kind : {"Plain", "Dataset"}) {
            const std::string Of = std::string(", ") + (*Kind == 'P' ? "plain model" : "dataset model");
            Reporter.PrintRatio("value list / one-column sort, 1M rows" + Of, std::string("BM_ValueList_") + Kind,
                                std::string("BM_Sort_TextColumn_") + Kind, "goal <= 1");
            Reporter.PrintRatio("whole popup / one-column sort, 1M rows" + Of, std::string("BM_Popup_Create_") + Kind,
                                std::string("BM_Sort_TextColumn_") + Kind, "for information");
            Reporter.PrintRatio("proxy filter / our filter, 100 values, 1M rows" + Of,
                                std::string("BM_Proxy_FilterValueSet_") + Kind,
                                std::string("BM_Filter_PopupValues_") + Kind, "goal >= 5");
            if (*Kind == 'P')
                Reporter.PrintRatio("proxy filter / the model's GetData pass alone" + Of,
                                    std::string("BM_Proxy_FilterValueSet_") + Kind, std::string("BM_GetDataPass_") + Kind,
                                    "the most the ratio above can be; for information");
        }
        for (std::unique_ptr<TFilterBenchGrid> &Grid : TheGrids)
            Grid.reset();
    });
}
