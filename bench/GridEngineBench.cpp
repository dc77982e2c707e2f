// Sorting and filtering of the grid engine over 100,000 and 1,000,000 rows, beside
// std::stable_sort of the same keys and a QSortFilterProxyModel over a Qt table model of
// the same data.
//
// Columns: integer, double, text (about 1,000 distinct values), date, category (10 values).
// Every benchmark runs on both sizes; the data is generated once per size and kept.
//
// The sort and filter goals hold for what a program gets, through the library's model
// kinds as a grid reads them (a controller and its column bindings):
// - "PlainModel": a program's own in-memory model of typed records that answers GetData
//   alone, making a variant of each cell it is asked for;
// - "RecordsModel" (filters): the same model handing a pass its integer and text fields
//   without a variant (ReadColumnIntegers, ReadColumnTexts), as the showcases' model does;
// - "Sqlite"/"SqliteModel": the dataset model over a SQLite table of the same data, which
//   hands a pass the fields' stored numbers and texts.
// Beside the plain model's filters, its own GetData pass over the column filtered: no
// filter through it can take less, so the proxy's time over that pass is the most the
// ratio can be (for information).
// Sorts of every value kind (integers, doubles with and without NaN and -0, currency,
// dates, times, date-times, Booleans, texts, integers mixed with texts, integers with
// nulls, distinct texts that share a long beginning with a number inside) run over
// 1,000,000 rows through the plain model and the dataset model, beside std::stable_sort
// of the same keys as plain C++ values; each must give exactly that stable_sort's order.
// The sort and the filter pass alone are measured for information over a source that
// hands them stored variants in place and the integer column's numbers ("Memory"; the
// same source reading that column's values instead is "MemoryValues"): no model of the
// library offers that source, so its ratios are not the goals'.
// The controller cases run the whole pipeline over an in-memory item model: a refresh
// sorted by one column, grouping by one and two columns with footer and group summaries,
// expanding and collapsing one group, keeping the focus across a resort, and 1,000
// single-cell changes in the sorted column.
//
// Each case checks its work before its ratio counts: every source holds all the rows (the
// SQLite table is fetched whole first), each sort orders all of them by its keys, each
// filter shows as many rows as the data has matches (the same on every side; through a
// controller, exactly the matching records in model order), and each controller case
// shows all rows or all groups.

#include "BenchRatioReporter.h"
#include "BenchReadOnlyModel.h"
#include "KestGridDataSourceModel.h"
#include "KestGridFilter.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridRows.h"
#include "KestGridViewInterface.h"
#include "../tests/GridModel/MemoryTestModel.h"
#include "KestGridSortRules.h"
#include "KestDataLink.h"
#include "KestSqlite.h"
#include "KestSqliteStatement.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <random>
#include <utility>

namespace {

enum TBenchColumn { ColInt, ColDouble, ColText, ColDate, ColCategory, ColCount };

constexpr int GreaterThan = 500000;
const QString LikePattern = QStringLiteral("12");
const QStringList CategorySet = {QStringLiteral("Category 1"), QStringLiteral("Category 3"),
                                 QStringLiteral("Category 5")};
constexpr TDateTime FirstDate = 40000; // days since 1899-12-30

// The generated data in plain column vectors; both data sets and the Qt model hold copies.
struct TBenchData
{
    std::vector<int64_t> Ints;
    std::vector<double> Doubles;
    std::vector<QString> Texts;
    std::vector<int> Days;
    std::vector<QString> Categories;
    int Rows() const { return int(Ints.size()); }
};

const TBenchData &Data(int Rows)
{
    static std::map<int, TBenchData> Cache;
    auto [It, Inserted] = Cache.try_emplace(Rows);
    if (!Inserted)
        return It->second;
    TBenchData &D = It->second;
    std::mt19937_64 Random(uint64_t(Rows) * 7919u + 1u);
    std::vector<QString> Words(1000);
    for (size_t I = 0; I < Words.size(); ++I)
        Words[I] = QStringLiteral("Name %1").arg(I * 37 % 1000, 4, 10, QLatin1Char('0'));
    for (int Row = 0; Row < Rows; ++Row) {
        D.Ints.push_back(int64_t(Random() % 1000000));
        D.Doubles.push_back(double(Random() % 100000000) / 100.0);
        D.Texts.push_back(Words[Random() % Words.size()]);
        D.Days.push_back(int(Random() % 5000));
        D.Categories.push_back(QStringLiteral("Category %1").arg(Random() % 10));
    }
    return D;
}

// ---------------------------------------------------------------------------------------
// The two data sources, seen through value bindings (one per column).

class TMemoryBinding : public TKestGridValueBinding
{
public:
    TMemoryBinding(int Column, std::vector<Variant> Values) : FColumn(Column), FValues(std::move(Values)) {}
    int GetColumn() const override { return FColumn; }
    TModelItemDataRole GetSortRole() const override { return DisplayRole; }
    bool GetValue(int Row, TModelItemDataRole, Variant &Value) override
    {
        Value = FValues[size_t(Row)];
        return true;
    }
    bool GetValueRef(int Row, TModelItemDataRole, Variant &, const Variant *&Value) override
    {
        Value = &FValues[size_t(Row)];
        return true;
    }

private:
    int FColumn;
    std::vector<Variant> FValues;
};

class TBenchSource : public TKestGridFilterHost
{
public:
    int Rows = 0;
    std::vector<std::unique_ptr<TKestGridValueBinding>> Bindings; // by TBenchColumn
    const std::vector<int64_t> *Integers = nullptr;                // ColInt's numbers; not owned

    TKestGridValueBinding *Binding(TBenchColumn Column) const { return Bindings[Column].get(); }

    bool HasModel() const override { return true; }
    bool GetModelValue(int ModelColumn, int ModelRow, TModelItemDataRole Role, Variant &Value) override
    {
        // The binding of a model column is looked up directly, as a controller reaches its model.
        const size_t Column = size_t(ModelColumn - Bindings.front()->GetColumn());
        return Column < Bindings.size() && Bindings[Column]->GetValue(ModelRow, Role, Value);
    }
    bool GetModelValueRef(int ModelColumn, int ModelRow, TModelItemDataRole Role, Variant &Buffer,
                          const Variant *&Value) override
    {
        const size_t Column = size_t(ModelColumn - Bindings.front()->GetColumn());
        if (Column < Bindings.size())
            return Bindings[Column]->GetValueRef(ModelRow, Role, Buffer, Value);
        return TKestGridFilterHost::GetModelValueRef(ModelColumn, ModelRow, Role, Buffer, Value);
    }
    // The integer column's numbers where the source keeps them as such, as the proxy's
    // table model does.
    bool GetModelIntegers(int ModelColumn, TModelItemDataRole Role, std::span<const int64_t> &Values) override
    {
        if (!Integers || ModelColumn != Bindings[ColInt]->GetColumn() || Role != DisplayRole)
            return false;
        Values = *Integers;
        return true;
    }
    Variant GetHeaderData(int, TModelItemDataRole) override { return Variant(); }
    void FilterActivated() override {}
    void FilterDeactivated() override {}
    void Refresh() override {}
};

TBenchSource &MemorySource(int Rows)
{
    static std::map<int, std::unique_ptr<TBenchSource>> Cache;
    auto &Slot = Cache[Rows];
    if (Slot)
        return *Slot;
    const TBenchData &D = Data(Rows);
    Slot = std::make_unique<TBenchSource>();
    Slot->Rows = Rows;
    std::vector<std::vector<Variant>> Columns(ColCount);
    for (int Row = 0; Row < Rows; ++Row) {
        Columns[ColInt].push_back(Variant::FromInteger(D.Ints[size_t(Row)]));
        Columns[ColDouble].push_back(Variant(D.Doubles[size_t(Row)]));
        Columns[ColText].push_back(Variant(D.Texts[size_t(Row)]));
        Columns[ColDate].push_back(Variant::FromDateTime(FirstDate + D.Days[size_t(Row)]));
        Columns[ColCategory].push_back(Variant(D.Categories[size_t(Row)]));
    }
    for (int Column = 0; Column < ColCount; ++Column)
        Slot->Bindings.push_back(std::make_unique<TMemoryBinding>(Column, std::move(Columns[size_t(Column)])));
    Slot->Integers = &D.Ints;
    return *Slot;
}

// The bindings of a controller over Model, through which a grid's columns read it:
// FirstColumn is the model column of TBenchColumn 0.
void BindThroughController(TBenchSource &Source, std::unique_ptr<TKestGridModelController> &Controller,
                           TKestModelAbstract &Model, int FirstColumn)
{
    Controller = std::make_unique<TKestGridModelController>(std::make_unique<TKestGridViewInterfaceImplemetation>());
    Controller->SetShowWaitCursor(false);
    Controller->SetModel(&Model);
    Source.Rows = Model.GetRowCount({});
    for (int Column = 0; Column < ColCount; ++Column)
        Source.Bindings.push_back(std::make_unique<TKestGridModelDataBinding>(Controller.get(), FirstColumn + Column));
}

// A SQLite file in a temporary folder, opened as a table behind the dataset-backed model
// and read through a controller's bindings.
struct TSqliteSource : TBenchSource
{
    QTemporaryDir Folder;
    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource DataSource;
    TKestGridDataSourceModel Model;
    std::unique_ptr<TKestGridModelController> Controller;
};

void WriteDatabase(sqlite3 *Db, const TBenchData &D)
{
    ExecSql(Db, QStringLiteral("CREATE TABLE data (id INTEGER PRIMARY KEY, i INTEGER, d REAL, t TEXT, dt DATE, "
                               "c TEXT)"));
    ExecSql(Db, QStringLiteral("BEGIN"));
    TSqliteStatement Insert(Db, QStringLiteral("INSERT INTO data (i, d, t, dt, c) VALUES (?, ?, ?, ?, ?)"));
    for (size_t Row = 0; Row < size_t(D.Rows()); ++Row) {
        Insert.BindInt64(1, D.Ints[Row]);
        Insert.Bind(2, Variant(D.Doubles[Row]));
        Insert.BindText(3, D.Texts[Row]);
        Insert.Bind(4, Variant::FromDateTime(FirstDate + D.Days[Row]));
        Insert.BindText(5, D.Categories[Row]);
        Insert.Step();
        Insert.Reset();
    }
    ExecSql(Db, QStringLiteral("COMMIT"));
}

TBenchSource &SqliteSource(int Rows)
{
    static std::map<int, std::unique_ptr<TSqliteSource>> Cache;
    auto &Slot = Cache[Rows];
    if (Slot)
        return *Slot;
    Slot = std::make_unique<TSqliteSource>();
    TSqliteSource &S = *Slot;
    const QString Path = S.Folder.filePath(QStringLiteral("bench.sqlite"));
    QFile(Path).open(QIODevice::WriteOnly); // an empty file is an empty database
    S.Connection.SetDatabase(Path);
    S.Connection.Open();
    WriteDatabase(S.Connection.Handle(), Data(Rows));
    S.Table.SetConnection(&S.Connection);
    S.Table.SetTableName(QStringLiteral("data"));
    S.Table.Open();
    // A table opens with its first records and fetches the rest while the event loop is
    // idle; the benchmarks work on all of them.
    S.Table.FetchAll();
    S.DataSource.SetDataSet(&S.Table);
    S.Model.SetDataSource(&S.DataSource);
    BindThroughController(S, S.Controller, S.Model, 1); // field 0 is the id
    return S;
}

using TSourceOf = TBenchSource &(*)(int);

// The source of the case's row count, checked to hold every generated row.
TBenchSource *CheckedSource(benchmark::State &State, TSourceOf SourceOf)
{
    const int Rows = int(State.range(0));
    TBenchSource &Source = SourceOf(Rows);
    return BenchCheckEqual(State, Source.Rows, Rows, "rows in the source") ? &Source : nullptr;
}

// Whether Records (a permutation of all rows) lists the rows in ascending order of Less.
template <typename TLess>
bool SortedBy(const std::vector<int> &Records, size_t Rows, TLess Less)
{
    if (Records.size() != Rows)
        return false;
    std::vector<bool> Seen(Rows);
    for (size_t I = 0; I < Records.size(); ++I) {
        const size_t Record = size_t(Records[I]);
        if (Record >= Rows || Seen[Record] || (I > 0 && Less(Records[I], Records[I - 1])))
            return false;
        Seen[Record] = true;
    }
    return true;
}

// Ascending by Columns of the generated data, as the sort rules compare them.
bool SortedByColumns(const std::vector<int> &Records, const TBenchData &D, const std::vector<TBenchColumn> &Columns)
{
    return SortedBy(Records, size_t(D.Rows()), [&](int L, int R) {
        for (TBenchColumn Column : Columns) {
            const size_t A = size_t(L), B = size_t(R);
            int Order = 0;
            switch (Column) {
            case ColInt: Order = D.Ints[A] < D.Ints[B] ? -1 : D.Ints[A] > D.Ints[B]; break;
            case ColText: Order = D.Texts[A].compare(D.Texts[B], Qt::CaseInsensitive); break;
            case ColCategory: Order = D.Categories[A].compare(D.Categories[B], Qt::CaseInsensitive); break;
            default: break; // not sorted by
            }
            if (Order != 0)
                return Order < 0;
        }
        return false;
    });
}

// ---------------------------------------------------------------------------------------
// Our sort and filter.

void RunSort(benchmark::State &State, TSourceOf SourceOf, std::vector<TBenchColumn> Columns)
{
    TBenchSource *const Checked = CheckedSource(State, SourceOf);
    if (!Checked)
        return;
    TBenchSource &Source = *Checked;
    TKestGridSortColumnRules Rules;
    for (TBenchColumn Column : Columns)
        Rules.SetSortRule(Source.Binding(Column), -1, SortAscending, false, false);
    const TKestGridFrozenRows Frozen;
    const TKestGridRecordOrder Order(Rules, Frozen);
    std::vector<int> Records;
    for (auto _ : State) {
        std::vector<int> Sorted(size_t(Source.Rows));
        std::iota(Sorted.begin(), Sorted.end(), 0);
        Order.SortRecords(Sorted);
        benchmark::DoNotOptimize(Sorted.data());
        Records.swap(Sorted);
    }
    BenchCheck(State, SortedByColumns(Records, Data(Source.Rows), Columns), "the sort left rows out of order");
}

enum TFilterCase { FilterCaseEqualSet, FilterCaseGreater, FilterCaseLike };

// Whether row Row of the generated data meets the filter of Case, tested directly.
bool MatchesCase(const TBenchData &D, size_t Row, TFilterCase Case)
{
    switch (Case) {
    case FilterCaseEqualSet: return CategorySet.contains(D.Categories[Row]);
    case FilterCaseGreater: return D.Ints[Row] > GreaterThan;
    case FilterCaseLike: return D.Texts[Row].contains(LikePattern);
    }
    return false;
}

// The rows of the generated data that each filter case matches, counted directly.
size_t ExpectedShown(const TBenchData &D, TFilterCase Case)
{
    size_t Count = 0;
    for (size_t Row = 0; Row < size_t(D.Rows()); ++Row)
        Count += MatchesCase(D, Row, Case);
    return Count;
}

// Fills Root with the condition of Case over the model columns of the integer, text and
// category columns.
void AddCaseCondition(TKestGridFilterGroupCondition &Root, TFilterCase Case, int IntColumn, int TextColumn,
                      int CategoryColumn)
{
    switch (Case) {
    case FilterCaseEqualSet: {
        auto *Condition = Root.AddValue(CategoryColumn, DisplayRole, Variant(CategorySet[0]), FilterEqual, FilterAnd);
        for (qsizetype I = 1; I < CategorySet.size(); ++I)
            Condition->AddValue(Variant(CategorySet[I]));
        break;
    }
    case FilterCaseGreater:
        Root.AddValue(IntColumn, DisplayRole, Variant(GreaterThan), FilterGreater, FilterAnd);
        break;
    case FilterCaseLike:
        Root.AddValue(TextColumn, DisplayRole, Variant(LikePattern), FilterLike, FilterAnd);
        break;
    }
}

// With OfferIntegers false the source hides its integer column's numbers, so that the
// pass reads the values.
void RunFilter(benchmark::State &State, TSourceOf SourceOf, TFilterCase Case, bool OfferIntegers = true)
{
    TBenchSource *const Checked = CheckedSource(State, SourceOf);
    if (!Checked)
        return;
    TBenchSource &Source = *Checked;
    const std::vector<int64_t> *const Integers = std::exchange(Source.Integers, OfferIntegers ? Source.Integers : nullptr);
    TKestGridFilter ModelFilter(&Source), UserFilter(&Source), FrozenFilter(&Source);
    auto Root = std::make_unique<TKestGridFilterGroupCondition>(&UserFilter);
    AddCaseCondition(*Root, Case, Source.Binding(ColInt)->GetColumn(), Source.Binding(ColText)->GetColumn(),
                     Source.Binding(ColCategory)->GetColumn());
    UserFilter.SetCondition(std::move(Root), false);
    UserFilter.SetActive(true);
    size_t Shown = 0;
    for (auto _ : State) {
        TKestGridFilteredRows Result = FilterModelRows(Source.Rows, -1, ModelFilter, UserFilter, FrozenFilter);
        Shown = Result.RecordsMap.size();
        benchmark::DoNotOptimize(Result.RecordsMap.data());
    }
    State.counters["shown"] = double(Shown);
    Source.Integers = Integers;
    BenchCheckEqual(State, Shown, ExpectedShown(Data(Source.Rows), Case), "rows the filter shows");
}

// ---------------------------------------------------------------------------------------
// Our filter as a program applies it: the filter of a controller over one of the library's
// model kinds, the controller refreshed (the filter pass, the records laid out as grid
// rows, the summaries), as a grid does when its filter changes.

// An in-memory model of the kind the showcases use: typed records, each cell made a
// variant when it is read, the integer and text fields also read as such. Without
// TypedReads it is a program's plain model, which answers GetData alone. A read does no
// work beyond making the value (no reset before it, no call that a program's own final
// class would not inline), so that the pass beside it measures the reads a program's
// model costs.
class TBenchRecordsModel final : public TBenchReadOnlyModel
{
public:
    TBenchRecordsModel(const TBenchData &Data, bool TypedReads) : FData(Data), FTypedReads(TypedReads) {}

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return !Parent.IsValid() && Row >= 0 && Row < FData.Rows() && Column >= 0 && Column < ColCount;
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : FData.Rows(); }
    int GetColumnCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : ColCount; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        if (Index.M != this || Index.Row < 0 || Index.Row >= FData.Rows())
            return false;
        if (Role != DisplayRole && Role != EditRole) {
            Value = Variant();
            return true;
        }
        const size_t Row = size_t(Index.Row);
        switch (Index.Column) {
        case ColInt: Value = Variant(static_cast<long long>(FData.Ints[Row])); break;
        case ColDouble: Value = Variant(FData.Doubles[Row]); break;
        case ColText: Value = Variant(FData.Texts[Row]); break;
        case ColDate: Value = Variant::FromDateTime(FirstDate + FData.Days[Row]); break;
        case ColCategory: Value = Variant(FData.Categories[Row]); break;
        default: return false;
        }
        return true;
    }
    // The integer and the text fields without a variant per cell, as the showcases' model
    // hands out its own.
    bool ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                            std::span<int64_t> Values) override
    {
        if (!FTypedReads || Parent.IsValid() || Column != ColInt || (Role != DisplayRole && Role != EditRole))
            return false;
        for (size_t I = 0; I < Rows.size(); ++I) {
            if (Rows[I] < 0 || Rows[I] >= FData.Rows())
                return false;
            Values[I] = FData.Ints[size_t(Rows[I])];
        }
        return true;
    }
    bool ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                         std::span<const QString *> Texts) override
    {
        if (!FTypedReads || Parent.IsValid() || (Column != ColText && Column != ColCategory)
            || (Role != DisplayRole && Role != EditRole))
            return false;
        const std::vector<QString> &Stored = Column == ColText ? FData.Texts : FData.Categories;
        for (size_t I = 0; I < Rows.size(); ++I) {
            if (Rows[I] < 0 || Rows[I] >= FData.Rows())
                return false;
            Texts[I] = &Stored[size_t(Rows[I])];
        }
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole) override { return Variant(QString::number(Section)); }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemEnabled, ItemSelectable}; }

private:
    const TBenchData &FData;
    bool FTypedReads;
};

TKestModelAbstract &RecordsModel(int Rows)
{
    static std::map<int, std::unique_ptr<TBenchRecordsModel>> Cache;
    auto &Slot = Cache[Rows];
    if (!Slot)
        Slot = std::make_unique<TBenchRecordsModel>(Data(Rows), true);
    return *Slot;
}

TKestModelAbstract &PlainModel(int Rows)
{
    static std::map<int, std::unique_ptr<TBenchRecordsModel>> Cache;
    auto &Slot = Cache[Rows];
    if (!Slot)
        Slot = std::make_unique<TBenchRecordsModel>(Data(Rows), false);
    return *Slot;
}

// The plain model read through a controller's bindings, as a grid's columns read it.
struct TPlainModelSource : TBenchSource
{
    std::unique_ptr<TKestGridModelController> Controller;
};

TBenchSource &PlainModelSource(int Rows)
{
    static std::map<int, std::unique_ptr<TPlainModelSource>> Cache;
    auto &Slot = Cache[Rows];
    if (!Slot) {
        Slot = std::make_unique<TPlainModelSource>();
        BindThroughController(*Slot, Slot->Controller, PlainModel(Rows), 0);
    }
    return *Slot;
}

// The model rows of the generated data that Case matches, in model order.
std::vector<int> ExpectedRecords(const TBenchData &D, TFilterCase Case)
{
    std::vector<int> Records;
    for (size_t Row = 0; Row < size_t(D.Rows()); ++Row)
        if (MatchesCase(D, Row, Case))
            Records.push_back(int(Row));
    return Records;
}

// FirstColumn is the model column of TBenchColumn 0 (the SQLite table's field 0 is its id).
void RunProgramFilter(benchmark::State &State, TKestModelAbstract &Model, int FirstColumn, TFilterCase Case)
{
    const int Rows = int(State.range(0));
    if (!BenchCheckEqual(State, Model.GetRowCount({}), Rows, "rows in the model"))
        return;
    TKestGridModelController Controller(std::make_unique<TKestGridViewInterfaceImplemetation>());
    Controller.SetShowWaitCursor(false);
    Controller.SetModel(&Model);
    TKestGridFilter &Filter = *Controller.GetFilter();
    auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    AddCaseCondition(*Root, Case, FirstColumn + ColInt, FirstColumn + ColText, FirstColumn + ColCategory);
    Filter.SetCondition(std::move(Root), false);
    Filter.SetActive(true);
    for (auto _ : State)
        Controller.Refresh();
    State.counters["shown"] = double(Controller.GetGridRowCount());
    // The grid shows exactly the matching records, in the model's order.
    BenchCheck(State, Controller.GetRecordsMap() == ExpectedRecords(Data(Rows), Case),
               "the grid does not show exactly the matching records");
    BenchCheckEqual(State, Controller.GetGridRowCount(), int(ExpectedShown(Data(Rows), Case)), "rows the grid shows");
}

void RunRecordsModelFilter(benchmark::State &State, TFilterCase Case)
{
    RunProgramFilter(State, RecordsModel(int(State.range(0))), 0, Case);
}

void RunPlainModelFilter(benchmark::State &State, TFilterCase Case)
{
    RunProgramFilter(State, PlainModel(int(State.range(0))), 0, Case);
}

// The plain model's own reads of the column a filter case tests, one GetData per row into
// one variant: no filter through that model can take less.
void RunPlainGetDataPass(benchmark::State &State, TBenchColumn Column)
{
    const int Rows = int(State.range(0));
    TKestModelAbstract &Model = PlainModel(Rows);
    int Read = 0;
    for (auto _ : State) {
        Variant Value;
        Read = 0;
        for (int Row = 0; Row < Rows; ++Row)
            Read += Model.GetData(Model.CreateIndex(Row, Column, {}), Value, DisplayRole) && !Value.IsEmptyOrNull();
        benchmark::DoNotOptimize(Read);
    }
    BenchCheckEqual(State, Read, Rows, "values read");
}

void RunSqliteModelFilter(benchmark::State &State, TFilterCase Case)
{
    TSqliteSource &Source = static_cast<TSqliteSource &>(SqliteSource(int(State.range(0))));
    RunProgramFilter(State, Source.Model, 1, Case);
}

// ---------------------------------------------------------------------------------------
// Baselines: std::stable_sort of the keys read from the same data, and a proxy model.

void BM_StableSort_OneColumn(benchmark::State &State)
{
    const TBenchData &D = Data(int(State.range(0)));
    std::vector<int> Records;
    for (auto _ : State) {
        std::vector<int64_t> Keys(D.Ints);
        std::vector<int> Sorted(Keys.size());
        std::iota(Sorted.begin(), Sorted.end(), 0);
        std::stable_sort(Sorted.begin(), Sorted.end(),
                         [&](int L, int R) { return Keys[size_t(L)] < Keys[size_t(R)]; });
        benchmark::DoNotOptimize(Sorted.data());
        Records.swap(Sorted);
    }
    BenchCheck(State, SortedByColumns(Records, D, {ColInt}), "the sort left rows out of order");
}

void BM_StableSort_TwoColumns(benchmark::State &State)
{
    const TBenchData &D = Data(int(State.range(0)));
    std::vector<int> Records;
    for (auto _ : State) {
        std::vector<int> Sorted(size_t(D.Rows()));
        std::iota(Sorted.begin(), Sorted.end(), 0);
        std::stable_sort(Sorted.begin(), Sorted.end(), [&](int L, int R) {
            const int ByCategory = D.Categories[size_t(L)].compare(D.Categories[size_t(R)], Qt::CaseInsensitive);
            if (ByCategory != 0)
                return ByCategory < 0;
            return D.Texts[size_t(L)].compare(D.Texts[size_t(R)], Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(Sorted.data());
        Records.swap(Sorted);
    }
    BenchCheck(State, SortedByColumns(Records, D, {ColCategory, ColText}), "the sort left rows out of order");
}

class TBenchTableModel : public QAbstractTableModel
{
public:
    explicit TBenchTableModel(const TBenchData &Data) : FData(Data) {}
    const TBenchData &Data() const { return FData; }
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : FData.Rows();
    }
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override { return Parent.isValid() ? 0 : ColCount; }
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid())
            return QVariant();
        const size_t Row = size_t(Index.row());
        switch (Index.column()) {
        case ColInt: return QVariant::fromValue<qlonglong>(FData.Ints[Row]);
        case ColDouble: return FData.Doubles[Row];
        case ColText: return FData.Texts[Row];
        case ColDate: return QDate(1899, 12, 30).addDays(qint64(FirstDate) + FData.Days[Row]);
        default: return FData.Categories[Row];
        }
    }

private:
    const TBenchData &FData;
};

TBenchTableModel &QtModel(int Rows)
{
    static std::map<int, std::unique_ptr<TBenchTableModel>> Cache;
    auto &Slot = Cache[Rows];
    if (!Slot)
        Slot = std::make_unique<TBenchTableModel>(Data(Rows));
    return *Slot;
}

class TGreaterProxy : public QSortFilterProxyModel
{
protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex &SourceParent) const override
    {
        return sourceModel()->data(sourceModel()->index(SourceRow, ColInt, SourceParent)).toLongLong() > GreaterThan;
    }
};

void BM_Proxy_SortOneColumn(benchmark::State &State)
{
    TBenchTableModel &Model = QtModel(int(State.range(0)));
    for (auto _ : State) {
        QSortFilterProxyModel Proxy;
        Proxy.setSourceModel(&Model);
        Proxy.sort(ColInt);
        benchmark::DoNotOptimize(Proxy.rowCount());
    }
    QSortFilterProxyModel Proxy;
    Proxy.setSourceModel(&Model);
    Proxy.sort(ColInt);
    std::vector<int> Records(size_t(Proxy.rowCount()));
    for (int Row = 0; Row < Proxy.rowCount(); ++Row)
        Records[size_t(Row)] = Proxy.mapToSource(Proxy.index(Row, 0)).row();
    BenchCheck(State, SortedByColumns(Records, Model.Data(), {ColInt}), "the proxy left rows out of order");
}

void RunProxyFilter(benchmark::State &State, TFilterCase Case)
{
    TBenchTableModel &Model = QtModel(int(State.range(0)));
    int Shown = 0;
    for (auto _ : State) {
        std::unique_ptr<QSortFilterProxyModel> Proxy =
            Case == FilterCaseGreater ? std::make_unique<TGreaterProxy>() : std::make_unique<QSortFilterProxyModel>();
        if (Case == FilterCaseEqualSet) {
            Proxy->setFilterKeyColumn(ColCategory);
            Proxy->setFilterRegularExpression(QStringLiteral("^(Category 1|Category 3|Category 5)$"));
        } else if (Case == FilterCaseLike) {
            Proxy->setFilterKeyColumn(ColText);
            Proxy->setFilterRegularExpression(LikePattern);
        }
        Proxy->setSourceModel(&Model);
        Shown = Proxy->rowCount(); // builds the mapping
        benchmark::DoNotOptimize(Shown);
    }
    State.counters["shown"] = double(Shown);
    BenchCheckEqual(State, size_t(Shown), ExpectedShown(Model.Data(), Case), "rows the proxy shows");
}


// ---------------------------------------------------------------------------------------
// Sorts of every value kind: a column of each kind over 1,000,000 rows, through the plain
// model (GetData alone) and through the dataset model, beside std::stable_sort of the
// same keys as plain C++ values. Each sort must give exactly the order of that
// stable_sort, ties in model order.

enum TValueKind {
    KindInteger, KindDouble, KindDoubleNan, KindCurrency, KindDate, KindTime, KindDateTime, KindBoolean, KindText,
    KindMixed, KindNulls, KindRemarks, ValueKindCount
};

// The columns of every kind, as plain values; a mixed row holds a text where Texts has
// one, a row of KindNulls is null where Nulls says.
struct TKindData
{
    std::vector<int64_t> Ints;
    std::vector<double> Doubles, DoublesNan; // one NaN and one -0 in a hundred
    std::vector<int64_t> Amounts;            // currency, scaled
    std::vector<double> Dates, Times, DateTimes; // days since 1899-12-30, whole milliseconds
    std::vector<char> Booleans;
    std::vector<QString> Texts;
    std::vector<int64_t> MixedNumbers;
    std::vector<QString> MixedTexts; // empty where the row holds a number
    std::vector<char> Nulls;         // null rows of KindNulls, which holds Ints otherwise
    // Every text distinct, with a long shared beginning and a number inside.
    std::vector<QString> Remarks;
    int Rows() const { return int(Ints.size()); }

    Variant Value(TValueKind Kind, size_t Row) const
    {
        switch (Kind) {
        case KindInteger: return Variant::FromInteger(Ints[Row]);
        case KindDouble: return Variant(Doubles[Row]);
        case KindDoubleNan: return Variant(DoublesNan[Row]);
        case KindCurrency: return Variant(TCurrency{Amounts[Row]});
        case KindDate: return Variant::FromDateTime(Dates[Row]);
        case KindTime: return Variant::FromDateTime(Times[Row]);
        case KindDateTime: return Variant::FromDateTime(DateTimes[Row]);
        case KindBoolean: return Variant(Booleans[Row] != 0);
        case KindText: return Variant(Texts[Row]);
        case KindMixed:
            return MixedTexts[Row].isEmpty() ? Variant::FromInteger(MixedNumbers[Row]) : Variant(MixedTexts[Row]);
        case KindNulls: return Nulls[Row] ? Variant::Null() : Variant::FromInteger(Ints[Row]);
        case KindRemarks: return Variant(Remarks[Row]);
        case ValueKindCount: break;
        }
        return Variant();
    }
};

const TKindData &KindData(int Rows)
{
    static std::map<int, TKindData> Cache;
    auto [It, Inserted] = Cache.try_emplace(Rows);
    if (!Inserted)
        return It->second;
    TKindData &D = It->second;
    const TBenchData &Base = Data(Rows);
    std::mt19937_64 Random(uint64_t(Rows) * 104729u + 3u);
    constexpr int64_t DayMs = 86400000;
    for (size_t Row = 0; Row < size_t(Rows); ++Row) {
        D.Ints.push_back(Base.Ints[Row]);
        D.Doubles.push_back(Base.Doubles[Row]);
        const uint64_t Pick = Random() % 100;
        D.DoublesNan.push_back(Pick == 0   ? std::numeric_limits<double>::quiet_NaN()
                               : Pick == 1 ? -0.0
                                           : double(int64_t(Random() % 200000000) - 100000000) / 100.0);
        D.Amounts.push_back(int64_t(Random() % 2000000000) - 1000000000);
        D.Dates.push_back(FirstDate + double(Random() % 20000));
        D.Times.push_back(double(Random() % DayMs) / double(DayMs));
        // Ten years of whole milliseconds: nearly every value distinct.
        const int64_t Ms = int64_t(Random() % uint64_t(3650 * DayMs));
        D.DateTimes.push_back(FirstDate + double(Ms / DayMs) + double(Ms % DayMs) / double(DayMs));
        D.Booleans.push_back(char(Random() % 2));
        D.Texts.push_back(Base.Texts[Row]);
        const bool MixedText = Random() % 2 == 0;
        D.MixedNumbers.push_back(int64_t(Random() % 1000000));
        D.MixedTexts.push_back(MixedText ? Base.Texts[Row] : QString());
        D.Nulls.push_back(char(Random() % 10 == 0));
    }
    std::vector<int> Numbers(static_cast<size_t>(Rows));
    std::iota(Numbers.begin(), Numbers.end(), 0);
    std::shuffle(Numbers.begin(), Numbers.end(), Random);
    for (const int Number : Numbers)
        D.Remarks.push_back(QStringLiteral("Remark number %1 of the log").arg(Number));
    return D;
}

// The order std::stable_sort gives the rows by the kind's keys as plain C++ values, in
// CompareValues' order: NaN and null first, texts without case after numbers.
std::vector<int> StableSortKind(const TKindData &D, TValueKind Kind)
{
    std::vector<int> Sorted(size_t(D.Rows()));
    std::iota(Sorted.begin(), Sorted.end(), 0);
    const auto By = [&](auto Less) {
        std::stable_sort(Sorted.begin(), Sorted.end(), [&](int L, int R) { return Less(size_t(L), size_t(R)); });
    };
    const auto ByDoubles = [&](const std::vector<double> &Keys) {
        By([&](size_t L, size_t R) { return Keys[L] < Keys[R]; });
    };
    switch (Kind) {
    case KindInteger: By([&](size_t L, size_t R) { return D.Ints[L] < D.Ints[R]; }); break;
    case KindDouble: ByDoubles(D.Doubles); break;
    case KindDoubleNan:
        By([&](size_t L, size_t R) {
            const double A = D.DoublesNan[L], B = D.DoublesNan[R];
            return std::isnan(A) ? !std::isnan(B) : !std::isnan(B) && A < B;
        });
        break;
    case KindCurrency: By([&](size_t L, size_t R) { return D.Amounts[L] < D.Amounts[R]; }); break;
    case KindDate: ByDoubles(D.Dates); break;
    case KindTime: ByDoubles(D.Times); break;
    case KindDateTime: ByDoubles(D.DateTimes); break;
    case KindBoolean: By([&](size_t L, size_t R) { return D.Booleans[L] < D.Booleans[R]; }); break;
    case KindText:
        By([&](size_t L, size_t R) { return D.Texts[L].compare(D.Texts[R], Qt::CaseInsensitive) < 0; });
        break;
    case KindMixed:
        By([&](size_t L, size_t R) {
            const bool TextL = !D.MixedTexts[L].isEmpty(), TextR = !D.MixedTexts[R].isEmpty();
            if (TextL != TextR)
                return TextR;
            return TextL ? D.MixedTexts[L].compare(D.MixedTexts[R], Qt::CaseInsensitive) < 0
                         : D.MixedNumbers[L] < D.MixedNumbers[R];
        });
        break;
    case KindNulls:
        By([&](size_t L, size_t R) { return D.Nulls[L] != D.Nulls[R] ? D.Nulls[L] > D.Nulls[R] : !D.Nulls[L] && D.Ints[L] < D.Ints[R]; });
        break;
    case KindRemarks:
        // The grid's own text comparison: ordinal, ASCII without case.
        By([&](size_t L, size_t R) { return CompareStrings(D.Remarks[L], D.Remarks[R], false, false) < 0; });
        break;
    case ValueKindCount: break;
    }
    return Sorted;
}

// The stable_sort order of each kind, made once per row count, against which each sort
// is checked.
const std::vector<int> &ExpectedKindOrder(int Rows, TValueKind Kind)
{
    static std::map<std::pair<int, int>, std::vector<int>> Cache;
    auto [It, Inserted] = Cache.try_emplace({Rows, int(Kind)});
    if (Inserted)
        It->second = StableSortKind(KindData(Rows), Kind);
    return It->second;
}

// A program's plain model of the kinds' columns: GetData alone, a variant per cell.
class TBenchKindsModel : public TBenchReadOnlyModel
{
public:
    explicit TBenchKindsModel(const TKindData &Data) : FData(Data) {}

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return !Parent.IsValid() && Row >= 0 && Row < FData.Rows() && Column >= 0 && Column < ValueKindCount;
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : FData.Rows(); }
    int GetColumnCount(const TModelIndex &Parent) override { return Parent.IsValid() ? 0 : ValueKindCount; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        Value = Variant();
        if (Index.M != this || !HasIndex(Index.Row, Index.Column, {}))
            return false;
        if (Role == DisplayRole || Role == EditRole)
            Value = FData.Value(TValueKind(Index.Column), size_t(Index.Row));
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole) override { return Variant(QString::number(Section)); }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemEnabled, ItemSelectable}; }

private:
    const TKindData &FData;
};

struct TKindsPlainSource : TBenchSource
{
    std::unique_ptr<TBenchKindsModel> Model;
    std::unique_ptr<TKestGridModelController> Controller;
};

TBenchSource &KindsPlainSource(int Rows)
{
    static std::map<int, std::unique_ptr<TKindsPlainSource>> Cache;
    auto &Slot = Cache[Rows];
    if (!Slot) {
        Slot = std::make_unique<TKindsPlainSource>();
        Slot->Model = std::make_unique<TBenchKindsModel>(KindData(Rows));
        Slot->Controller = std::make_unique<TKestGridModelController>(std::make_unique<TKestGridViewInterfaceImplemetation>());
        Slot->Controller->SetShowWaitCursor(false);
        Slot->Controller->SetModel(Slot->Model.get());
        Slot->Rows = Slot->Model->GetRowCount({});
        for (int Kind = 0; Kind < ValueKindCount; ++Kind)
            Slot->Bindings.push_back(std::make_unique<TKestGridModelDataBinding>(Slot->Controller.get(), Kind));
    }
    return *Slot;
}

// The kinds' columns in a SQLite table of declared types, behind the dataset model.
TBenchSource &KindsSqliteSource(int Rows)
{
    static std::map<int, std::unique_ptr<TSqliteSource>> Cache;
    auto &Slot = Cache[Rows];
    if (Slot)
        return *Slot;
    Slot = std::make_unique<TSqliteSource>();
    TSqliteSource &S = *Slot;
    const QString Path = S.Folder.filePath(QStringLiteral("kinds.sqlite"));
    QFile(Path).open(QIODevice::WriteOnly);
    S.Connection.SetDatabase(Path);
    S.Connection.Open();
    sqlite3 *Db = S.Connection.Handle();
    // The mixed column has no declared type, so that it keeps numbers and texts as stored.
    ExecSql(Db, QStringLiteral("CREATE TABLE kinds (id INTEGER PRIMARY KEY, i INTEGER, d REAL, dn REAL, cu CURRENCY, "
                               "da DATE, ti TIME, dt DATETIME, b BOOLEAN, t TEXT, mx, nl INTEGER, rm TEXT)"));
    ExecSql(Db, QStringLiteral("BEGIN"));
    TSqliteStatement Insert(Db, QStringLiteral("INSERT INTO kinds (i, d, dn, cu, da, ti, dt, b, t, mx, nl, rm) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const TKindData &D = KindData(Rows);
    for (size_t Row = 0; Row < size_t(Rows); ++Row) {
        for (int Kind = 0; Kind < ValueKindCount; ++Kind)
            Insert.Bind(Kind + 1, D.Value(TValueKind(Kind), Row));
        Insert.Step();
        Insert.Reset();
    }
    ExecSql(Db, QStringLiteral("COMMIT"));
    S.Table.SetConnection(&S.Connection);
    S.Table.SetTableName(QStringLiteral("kinds"));
    S.Table.Open();
    S.Table.FetchAll();
    S.DataSource.SetDataSet(&S.Table);
    S.Model.SetDataSource(&S.DataSource);
    S.Controller = std::make_unique<TKestGridModelController>(std::make_unique<TKestGridViewInterfaceImplemetation>());
    S.Controller->SetShowWaitCursor(false);
    S.Controller->SetModel(&S.Model);
    S.Rows = S.Model.GetRowCount({});
    for (int Kind = 0; Kind < ValueKindCount; ++Kind)
        S.Bindings.push_back(std::make_unique<TKestGridModelDataBinding>(S.Controller.get(), Kind + 1));
    return S;
}

void RunKindSort(benchmark::State &State, TSourceOf SourceOf, TValueKind Kind)
{
    TBenchSource *const Checked = CheckedSource(State, SourceOf);
    if (!Checked)
        return;
    TBenchSource &Source = *Checked;
    TKestGridSortColumnRules Rules;
    Rules.SetSortRule(Source.Bindings[size_t(Kind)].get(), -1, SortAscending, false, false);
    const TKestGridFrozenRows Frozen;
    const TKestGridRecordOrder Order(Rules, Frozen);
    std::vector<int> Records;
    for (auto _ : State) {
        std::vector<int> Sorted(size_t(Source.Rows));
        std::iota(Sorted.begin(), Sorted.end(), 0);
        Order.SortRecords(Sorted);
        benchmark::DoNotOptimize(Sorted.data());
        Records.swap(Sorted);
    }
    BenchCheck(State, Records == ExpectedKindOrder(Source.Rows, Kind),
               "the sort's order is not that of stable_sort of the keys");
}

void RunKindStableSort(benchmark::State &State, TValueKind Kind)
{
    const int Rows = int(State.range(0));
    const TKindData &D = KindData(Rows);
    std::vector<int> Records;
    for (auto _ : State) {
        std::vector<int> Sorted = StableSortKind(D, Kind);
        benchmark::DoNotOptimize(Sorted.data());
        Records.swap(Sorted);
    }
    BenchCheck(State, Records == ExpectedKindOrder(Rows, Kind), "stable_sort's order changed between runs");
}

const char *const KindNames[ValueKindCount] = {"Integer",  "Double",  "DoubleNan", "Currency", "Date", "Time",
                                               "DateTime", "Boolean", "Text",      "Mixed",    "Nulls",
                                               "Remarks"};

// The three cases of each kind, registered by name: BM_KindSort_<Kind>_PlainModel,
// BM_KindSort_<Kind>_Sqlite and BM_KindStableSort_<Kind>, at 1,000,000 rows.
void RegisterKindSorts()
{
    for (int K = 0; K < ValueKindCount; ++K) {
        const TValueKind Kind = TValueKind(K);
        const std::string Name = KindNames[K];
        const auto Register = [](const std::string &Case, auto Run) {
            benchmark::RegisterBenchmark(Case.c_str(), Run)
                ->Unit(benchmark::kMillisecond)
                ->Arg(1000000)
                ->MinTime(0.4)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        };
        Register("BM_KindSort_" + Name + "_PlainModel",
                 [Kind](benchmark::State &S) { RunKindSort(S, KindsPlainSource, Kind); });
        Register("BM_KindSort_" + Name + "_Sqlite", [Kind](benchmark::State &S) { RunKindSort(S, KindsSqliteSource, Kind); });
        Register("BM_KindStableSort_" + Name, [Kind](benchmark::State &S) { RunKindStableSort(S, Kind); });
    }
}

// ---------------------------------------------------------------------------------------
// The controller over an in-memory item model.

struct TControllerCase
{
    std::unique_ptr<TMemoryTestModel> Model;
    TKestGridViewInterfaceImplemetation *View = nullptr; // owned by the controller
    std::unique_ptr<TKestGridModelController> Controller;
    std::vector<std::unique_ptr<TKestGridModelDataBinding>> Bindings;

    explicit TControllerCase(int Rows)
    {
        const TBenchData &D = Data(Rows);
        std::vector<TMemoryTestModel::TRow> Values(size_t(D.Rows()));
        for (size_t Row = 0; Row < Values.size(); ++Row)
            Values[Row] = {Variant::FromInteger(D.Ints[Row]), Variant(D.Doubles[Row]), Variant(D.Texts[Row]),
                           Variant::FromDateTime(FirstDate + D.Days[Row]), Variant(D.Categories[Row])};
        Model = std::make_unique<TMemoryTestModel>(int(ColCount), std::move(Values));
        auto ViewHost = std::make_unique<TKestGridViewInterfaceImplemetation>();
        View = ViewHost.get();
        Controller = std::make_unique<TKestGridModelController>(std::move(ViewHost));
        for (int Column = 0; Column < ColCount; ++Column)
            Bindings.push_back(std::make_unique<TKestGridModelDataBinding>(Controller.get(), Column));
        View->OnDataBindingByColumnIndex = [this](int Index) { return Bindings.at(size_t(Index)).get(); };
        Controller->SetShowWaitCursor(false);
        Controller->SetModel(Model.get());
    }
    ~TControllerCase() { Controller.reset(); }

    TKestGridModelDataBinding *B(TBenchColumn Column) const { return Bindings[Column].get(); }

    // Whether the grid shows every row, ascending by the model's integer column (read at
    // 1,000 places along the rows).
    bool ShowsAllSortedByInt()
    {
        const int Rows = Model->GetRowCount({});
        if (Controller->GetGridRowCount() != Rows)
            return false;
        int64_t Previous = INT64_MIN;
        for (int Row = 0; Row < Rows; Row += std::max(1, Rows / 1000)) {
            const int64_t Value = Model->RowValues(Controller->GetGridRow(Row)->GetModelRowIndex())[ColInt].ToInt64();
            if (Value < Previous)
                return false;
            Previous = Value;
        }
        return true;
    }

    void SortBy(TBenchColumn Column, TKestGridSortOrder Order)
    {
        Controller->BeginUpdate();
        Controller->SetSortOrder(B(Column), -1, Order);
        Controller->Refresh();
        Controller->EndUpdate();
    }
    void GroupBy(std::initializer_list<TBenchColumn> Columns)
    {
        Controller->BeginUpdate();
        Controller->ClearGrouping();
        for (TBenchColumn Column : Columns)
            Controller->SetGroupOrder(B(Column), -1, SortAscending);
        TKestGridSummary &Summary = *Controller->GetSummary();
        Summary.SetFooterSetting(B(ColDouble), DisplayRole, SummarySum);
        Summary.SetFooterSetting(B(ColInt), DisplayRole, SummaryMax);
        Summary.SetDefaultGroupSetting(B(ColDouble), DisplayRole, SummarySum);
        Summary.SetDefaultGroupSetting(B(ColInt), DisplayRole, SummaryCount);
        Controller->Refresh();
        Controller->EndUpdate();
    }
};

void BM_Controller_SortOneColumn(benchmark::State &State)
{
    TControllerCase Case(int(State.range(0)));
    Case.SortBy(ColInt, SortAscending);
    for (auto _ : State)
        Case.Controller->Refresh();
    BenchCheck(State, Case.ShowsAllSortedByInt(), "the grid does not show every row in order");
}

// The groups of every level that grouping the generated data by Columns makes.
int GroupCount(const TBenchData &D, std::initializer_list<TBenchColumn> Columns)
{
    std::set<QString> Groups;
    for (size_t Row = 0; Row < size_t(D.Rows()); ++Row) {
        QString Path;
        for (TBenchColumn Column : Columns) {
            Path += QLatin1Char('/') + (Column == ColCategory ? D.Categories[Row] : D.Texts[Row]);
            Groups.insert(Path);
        }
    }
    return int(Groups.size());
}

void RunGrouping(benchmark::State &State, std::initializer_list<TBenchColumn> Columns)
{
    TControllerCase Case(int(State.range(0)));
    Case.GroupBy(Columns);
    for (auto _ : State)
        Case.Controller->Refresh();
    State.counters["groups"] = Case.Controller->ModelGroupCount();
    BenchCheckEqual(State, Case.Controller->ModelGroupCount(), GroupCount(Data(int(State.range(0))), Columns),
                    "groups");
}

void BM_Controller_GroupOneColumn(benchmark::State &S) { RunGrouping(S, {ColCategory}); }
void BM_Controller_GroupTwoColumns(benchmark::State &S) { RunGrouping(S, {ColCategory, ColText}); }

// One iteration collapses the first group and expands it again; per operation it is half.
void BM_Controller_CollapseExpandGroup(benchmark::State &State)
{
    TControllerCase Case(int(State.range(0)));
    Case.GroupBy({ColCategory});
    Case.Controller->ExpandAllGroup();
    const int Shown = Case.Controller->GetGridRowCount();
    // Every record and a row per group.
    if (!BenchCheckEqual(State, Shown, int(State.range(0)) + Case.Controller->ModelGroupCount(), "rows shown"))
        return;
    for (auto _ : State) {
        Case.Controller->CollapseGroup(Case.Controller->ModelGroup(0));
        Case.Controller->ExpandGroup(Case.Controller->ModelGroup(0));
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * 2);
    BenchCheckEqual(State, Case.Controller->GetGridRowCount(), Shown, "rows shown after the last expand");
}

void BM_Controller_GroupedRefresh(benchmark::State &State)
{
    TControllerCase Case(int(State.range(0)));
    Case.GroupBy({ColCategory});
    Case.Controller->ExpandAllGroup();
    for (auto _ : State)
        Case.Controller->Refresh();
    BenchCheckEqual(State, Case.Controller->GetGridRowCount(), int(State.range(0)) + Case.Controller->ModelGroupCount(),
                    "rows shown");
}

// Resorts the other way round each iteration; the focused row must follow its data.
void BM_Controller_FocusAfterResort(benchmark::State &State)
{
    TControllerCase Case(int(State.range(0)));
    Case.SortBy(ColInt, SortAscending);
    TKestGridModelController &Controller = *Case.Controller;
    Controller.SetCellFocus(Controller.GetGridRow(Controller.GetGridRowCount() / 3), 1);
    const int FocusedModelRow = Controller.GetFocusedRow()->GetModelRowIndex();
    bool Descending = false;
    for (auto _ : State) {
        Descending = !Descending;
        Case.SortBy(ColInt, Descending ? SortDescending : SortAscending);
    }
    BenchCheck(State, Controller.GetFocusedRow()->GetModelRowIndex() == FocusedModelRow, "the focus lost its row");
    BenchCheckEqual(State, Controller.GetGridRowCount(), int(State.range(0)), "rows shown");
}

// 1,000 changes of single cells in the sorted column, each re-placing its record.
void BM_Controller_ThousandRowChanges(benchmark::State &State)
{
    TControllerCase Case(int(State.range(0)));
    Case.SortBy(ColInt, SortAscending);
    std::mt19937 Random(17);
    const int Rows = int(State.range(0));
    for (auto _ : State)
        for (int I = 0; I < 1000; ++I)
            Case.Model->SetCell(int(Random() % unsigned(Rows)), ColInt, Variant::FromInteger(int64_t(Random() % 1000000)));
    BenchCheck(State, Case.ShowsAllSortedByInt(), "the changed rows are not in order");
}

void BM_Sort_OneColumn_Memory(benchmark::State &S) { RunSort(S, MemorySource, {ColInt}); }
void BM_Sort_OneColumn_Sqlite(benchmark::State &S) { RunSort(S, SqliteSource, {ColInt}); }
void BM_Sort_OneColumn_PlainModel(benchmark::State &S) { RunSort(S, PlainModelSource, {ColInt}); }
void BM_Sort_TwoColumns_Memory(benchmark::State &S) { RunSort(S, MemorySource, {ColCategory, ColText}); }
void BM_Sort_TwoColumns_PlainModel(benchmark::State &S) { RunSort(S, PlainModelSource, {ColCategory, ColText}); }
void BM_Sort_TwoColumns_Sqlite(benchmark::State &S) { RunSort(S, SqliteSource, {ColCategory, ColText}); }
void BM_Filter_EqualSet_Memory(benchmark::State &S) { RunFilter(S, MemorySource, FilterCaseEqualSet); }
void BM_Filter_EqualSet_Sqlite(benchmark::State &S) { RunFilter(S, SqliteSource, FilterCaseEqualSet); }
void BM_Filter_Greater_Memory(benchmark::State &S) { RunFilter(S, MemorySource, FilterCaseGreater); }
void BM_Filter_Greater_Sqlite(benchmark::State &S) { RunFilter(S, SqliteSource, FilterCaseGreater); }
void BM_Filter_Greater_MemoryValues(benchmark::State &S) { RunFilter(S, MemorySource, FilterCaseGreater, false); }
void BM_Filter_Like_Memory(benchmark::State &S) { RunFilter(S, MemorySource, FilterCaseLike); }
void BM_Filter_Like_Sqlite(benchmark::State &S) { RunFilter(S, SqliteSource, FilterCaseLike); }
void BM_Filter_EqualSet_RecordsModel(benchmark::State &S) { RunRecordsModelFilter(S, FilterCaseEqualSet); }
void BM_Filter_Greater_RecordsModel(benchmark::State &S) { RunRecordsModelFilter(S, FilterCaseGreater); }
void BM_Filter_Like_RecordsModel(benchmark::State &S) { RunRecordsModelFilter(S, FilterCaseLike); }
void BM_Filter_EqualSet_PlainModel(benchmark::State &S) { RunPlainModelFilter(S, FilterCaseEqualSet); }
void BM_Filter_Greater_PlainModel(benchmark::State &S) { RunPlainModelFilter(S, FilterCaseGreater); }
void BM_Filter_Like_PlainModel(benchmark::State &S) { RunPlainModelFilter(S, FilterCaseLike); }
void BM_GetDataPass_EqualSet_PlainModel(benchmark::State &S) { RunPlainGetDataPass(S, ColCategory); }
void BM_GetDataPass_Greater_PlainModel(benchmark::State &S) { RunPlainGetDataPass(S, ColInt); }
void BM_GetDataPass_Like_PlainModel(benchmark::State &S) { RunPlainGetDataPass(S, ColText); }
void BM_Filter_EqualSet_SqliteModel(benchmark::State &S) { RunSqliteModelFilter(S, FilterCaseEqualSet); }
void BM_Filter_Greater_SqliteModel(benchmark::State &S) { RunSqliteModelFilter(S, FilterCaseGreater); }
void BM_Filter_Like_SqliteModel(benchmark::State &S) { RunSqliteModelFilter(S, FilterCaseLike); }
void BM_Proxy_Filter_EqualSet(benchmark::State &S) { RunProxyFilter(S, FilterCaseEqualSet); }
void BM_Proxy_Filter_Greater(benchmark::State &S) { RunProxyFilter(S, FilterCaseGreater); }
void BM_Proxy_Filter_Like(benchmark::State &S) { RunProxyFilter(S, FilterCaseLike); }

// At least a second per case, so that the 1M-row cases run more than once where they can;
// the data is generated once.
// Three repetitions each, held to their median: the ratios compare benchmarks run at
// different moments of a shared machine.
#define GRID_BENCH(Name)                                                                           \
    BENCHMARK(Name)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->MinTime(0.4)->Repetitions(3) \
        ->ReportAggregatesOnly(true)

GRID_BENCH(BM_Sort_OneColumn_Memory);
GRID_BENCH(BM_Sort_OneColumn_PlainModel);
GRID_BENCH(BM_Sort_OneColumn_Sqlite);
GRID_BENCH(BM_StableSort_OneColumn);
GRID_BENCH(BM_Proxy_SortOneColumn);
GRID_BENCH(BM_Sort_TwoColumns_Memory);
GRID_BENCH(BM_Sort_TwoColumns_PlainModel);
GRID_BENCH(BM_Sort_TwoColumns_Sqlite);
GRID_BENCH(BM_StableSort_TwoColumns);
GRID_BENCH(BM_Filter_EqualSet_Memory);
GRID_BENCH(BM_Filter_EqualSet_Sqlite);
GRID_BENCH(BM_Filter_EqualSet_RecordsModel);
GRID_BENCH(BM_Filter_EqualSet_PlainModel);
GRID_BENCH(BM_GetDataPass_EqualSet_PlainModel);
GRID_BENCH(BM_Filter_EqualSet_SqliteModel);
GRID_BENCH(BM_Proxy_Filter_EqualSet);
GRID_BENCH(BM_Filter_Greater_Memory);
GRID_BENCH(BM_Filter_Greater_Sqlite);
GRID_BENCH(BM_Filter_Greater_MemoryValues);
GRID_BENCH(BM_Filter_Greater_RecordsModel);
GRID_BENCH(BM_Filter_Greater_PlainModel);
GRID_BENCH(BM_GetDataPass_Greater_PlainModel);
GRID_BENCH(BM_Filter_Greater_SqliteModel);
GRID_BENCH(BM_Proxy_Filter_Greater);
GRID_BENCH(BM_Filter_Like_Memory);
GRID_BENCH(BM_Filter_Like_Sqlite);
GRID_BENCH(BM_Filter_Like_RecordsModel);
GRID_BENCH(BM_Filter_Like_PlainModel);
GRID_BENCH(BM_GetDataPass_Like_PlainModel);
GRID_BENCH(BM_Filter_Like_SqliteModel);
GRID_BENCH(BM_Proxy_Filter_Like);
GRID_BENCH(BM_Controller_SortOneColumn);
GRID_BENCH(BM_Controller_GroupOneColumn);
GRID_BENCH(BM_Controller_GroupTwoColumns);
GRID_BENCH(BM_Controller_GroupedRefresh);
GRID_BENCH(BM_Controller_CollapseExpandGroup);
GRID_BENCH(BM_Controller_FocusAfterResort);
GRID_BENCH(BM_Controller_ThousandRowChanges);

} // namespace

int main(int argc, char **argv)
{
    const std::initializer_list<const char *> RowCounts = {"100000", "1000000"};
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterKindSorts();
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nRatios measured in this run:\n");
    // The sort goals hold for the sort a program gets: through a controller's bindings over
    // a plain model (GetData alone) and over the dataset model. The in-memory source hands
    // the sort its stored values, which no program's model does: for information.
    for (const auto &[Source, Of] : {std::pair{"PlainModel", ", plain model"}, std::pair{"Sqlite", ", dataset model"}}) {
        Reporter.PrintRatio(std::string("sort by one column / stable_sort of the keys") + Of,
                            std::string("BM_Sort_OneColumn_") + Source, "BM_StableSort_OneColumn", "goal <= 1.5",
                            RowCounts);
        Reporter.PrintRatio(std::string("sort by two columns / stable_sort of the keys") + Of,
                            std::string("BM_Sort_TwoColumns_") + Source, "BM_StableSort_TwoColumns", "for information",
                            RowCounts);
        Reporter.PrintRatio(std::string("proxy sort / our sort") + Of, "BM_Proxy_SortOneColumn",
                            std::string("BM_Sort_OneColumn_") + Source, "goal >= 5", RowCounts);
    }
    Reporter.PrintRatio("sort by one column / stable_sort, stored values", "BM_Sort_OneColumn_Memory",
                        "BM_StableSort_OneColumn", "no model offers this source; for information", RowCounts);
    // Every value kind sorts within the goal through both models.
    for (const char *Kind : KindNames)
        for (const auto &[Source, Of] : {std::pair{"PlainModel", "plain model"}, std::pair{"Sqlite", "dataset model"}})
            Reporter.PrintRatio(std::string("sort of ") + Kind + " / stable_sort of the keys, " + Of,
                                std::string("BM_KindSort_") + Kind + "_" + Source,
                                std::string("BM_KindStableSort_") + Kind, "goal <= 1.5", {"1000000"});
    Reporter.PrintRatio("dataset model sort / plain model sort, one column", "BM_Sort_OneColumn_Sqlite",
                        "BM_Sort_OneColumn_PlainModel", "goal <= 2", RowCounts);
    Reporter.PrintRatio("dataset model sort / plain model sort, two columns", "BM_Sort_TwoColumns_Sqlite",
                        "BM_Sort_TwoColumns_PlainModel", "goal <= 2", RowCounts);
    // The filter goals hold for the filter a program gets: a controller over a plain model,
    // over a model with typed reads (the showcases' kind) and over the dataset model. The
    // in-memory source beside them hands the pass its stored values (and the integer
    // column's numbers), which no model of the library offers.
    // Through the plain model no filter can take less than the model's own GetData reads of
    // the column: the proxy's time over them (printed below each) is the most the ratio
    // can be, and our filter's time over them is what the filter's own work adds.
    for (const char *Case : {"EqualSet", "Greater", "Like"}) {
        Reporter.PrintRatio(std::string("proxy filter / our filter, ") + Case + ", plain model",
                            std::string("BM_Proxy_Filter_") + Case, std::string("BM_Filter_") + Case + "_PlainModel",
                            "goal >= 5", RowCounts);
        Reporter.PrintRatio(std::string("proxy filter / plain model's GetData pass, ") + Case,
                            std::string("BM_Proxy_Filter_") + Case, std::string("BM_GetDataPass_") + Case + "_PlainModel",
                            "the most the ratio above can be; for information", RowCounts);
        Reporter.PrintRatio(std::string("our filter / plain model's GetData pass, ") + Case,
                            std::string("BM_Filter_") + Case + "_PlainModel",
                            std::string("BM_GetDataPass_") + Case + "_PlainModel",
                            "1 + the filter's own work over the model's reads; for information", RowCounts);
        Reporter.PrintRatio(std::string("proxy filter / our filter, ") + Case + ", records model",
                            std::string("BM_Proxy_Filter_") + Case, std::string("BM_Filter_") + Case + "_RecordsModel",
                            "goal >= 5", RowCounts);
        Reporter.PrintRatio(std::string("proxy filter / our filter, ") + Case + ", SQLite model",
                            std::string("BM_Proxy_Filter_") + Case, std::string("BM_Filter_") + Case + "_SqliteModel",
                            "goal >= 5", RowCounts);
        Reporter.PrintRatio(std::string("proxy filter / filter pass, ") + Case + ", stored values",
                            std::string("BM_Proxy_Filter_") + Case, std::string("BM_Filter_") + Case + "_Memory",
                            "no model offers this source; for information", RowCounts);
    }
    Reporter.PrintRatio("proxy filter / filter pass, Greater, values read", "BM_Proxy_Filter_Greater",
                        "BM_Filter_Greater_MemoryValues", "for information", RowCounts);
    Reporter.PrintRatio("grouping by two columns with summaries / sort", "BM_Controller_GroupTwoColumns",
                        "BM_Controller_SortOneColumn", "goal <= 3", RowCounts);
    Reporter.PrintRatio("grouping by one column with summaries / sort", "BM_Controller_GroupOneColumn",
                        "BM_Controller_SortOneColumn", "for information", RowCounts);
    Reporter.PrintRatio("collapse and expand of one group / refresh", "BM_Controller_CollapseExpandGroup",
                        "BM_Controller_GroupedRefresh", "one operation is half; goal <= 0.05", RowCounts);
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
