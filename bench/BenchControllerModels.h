#pragma once

// The two models the grouping and summary benchmarks run a controller over, holding the
// same generated data: a plain model that only answers GetData (as a program's own model
// does), and the dataset-backed model over a SQLite table of those rows.
//
// Columns: 0 "Distinct" (every row its own integer, shuffled), 1 "Some" (integers drawn
// at random from as many values as rows: about 63% of them distinct), 2 "Amount" (a
// double), 3 "Name" (about 1,000 distinct texts), 4 "Small" (integers 0..99).

#include "BenchRatioReporter.h"
#include "BenchReadOnlyModel.h"
#include "KestDataLink.h"
#include "KestGridDataSourceModel.h"
#include "KestGridModel.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridViewInterface.h"
#include "KestSqlite.h"
#include "KestSqliteStatement.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <malloc.h>

enum TBenchModelColumn { BcDistinct, BcSome, BcAmount, BcName, BcSmall, BcColumnCount };

struct TBenchModelData
{
    std::vector<int64_t> Distinct, Some, Small;
    std::vector<double> Amounts;
    std::vector<QString> Names;
    int Rows() const { return int(Distinct.size()); }
};

inline const TBenchModelData &BenchModelData(int Rows)
{
    static std::map<int, TBenchModelData> Cache;
    auto [It, Inserted] = Cache.try_emplace(Rows);
    TBenchModelData &D = It->second;
    if (!Inserted)
        return D;
    std::mt19937_64 Random(uint64_t(Rows) * 104729u + 7u);
    D.Distinct.resize(size_t(Rows));
    for (int Row = 0; Row < Rows; ++Row)
        D.Distinct[size_t(Row)] = Row;
    std::shuffle(D.Distinct.begin(), D.Distinct.end(), Random);
    std::vector<QString> Words(1000);
    for (size_t I = 0; I < Words.size(); ++I)
        Words[I] = QStringLiteral("Name %1").arg(I * 37 % 1000, 4, 10, QLatin1Char('0'));
    for (int Row = 0; Row < Rows; ++Row) {
        D.Some.push_back(int64_t(Random() % uint64_t(Rows)));
        D.Amounts.push_back(double(Random() % 100000000) / 100.0);
        D.Names.push_back(Words[Random() % Words.size()]);
        D.Small.push_back(int64_t(Random() % 100));
    }
    return D;
}

// Answers GetData and nothing more: every other read goes through the abstract model's
// defaults, one GetData per cell, as over a program's own model.
class TBenchPlainModel : public TBenchReadOnlyModel
{
public:
    // A copy of its own, which edits change.
    explicit TBenchPlainModel(const TBenchModelData &Data) : FData(Data) {}

    void SetCell(int Row, int Column, const Variant &Value)
    {
        const size_t R = size_t(Row);
        switch (Column) {
        case BcDistinct: FData.Distinct[R] = Value.ToInt64(); break;
        case BcSome: FData.Some[R] = Value.ToInt64(); break;
        case BcAmount: FData.Amounts[R] = Value.ToDouble(); break;
        case BcName: FData.Names[R] = Value.ToString(); break;
        case BcSmall: FData.Small[R] = Value.ToInt64(); break;
        default: break;
        }
        DataChangedEvent(CreateIndex(Row, Column, TModelIndex::Null()));
    }

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return Row >= 0 && Column >= 0 && Row < FData.Rows() && Column < BcColumnCount && !Parent.IsValid();
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &) override { return FData.Rows(); }
    int GetColumnCount(const TModelIndex &) override { return BcColumnCount; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        if (Index.M != this || (Role != DisplayRole && Role != EditRole))
            return false;
        const size_t Row = size_t(Index.Row);
        const TBenchModelData &D = FData;
        switch (Index.Column) {
        case BcDistinct: Value = Variant::FromInteger(D.Distinct[Row]); return true;
        case BcSome: Value = Variant::FromInteger(D.Some[Row]); return true;
        case BcAmount: Value = Variant(D.Amounts[Row]); return true;
        case BcName: Value = Variant(D.Names[Row]); return true;
        case BcSmall: Value = Variant::FromInteger(D.Small[Row]); return true;
        default: return false;
        }
    }
    bool SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole) override
    {
        if (Index.M != this)
            return false;
        SetCell(Index.Row, Index.Column, Value);
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole) override { return Variant(Section); }
    TModelItemFlags GetFlags(const TModelIndex &) override { return TModelItemFlags{ItemEditable}; }

private:
    TBenchModelData FData;
};

// A SQLite file in a temporary folder, fetched whole into a table behind the dataset-backed
// model; field 0 is the id, so model column C + 1 holds bench column C.
struct TBenchSqliteModel
{
    QTemporaryDir Folder;
    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource DataSource;
    TKestGridDataSourceModel Model;

    explicit TBenchSqliteModel(const TBenchModelData &D)
    {
        const QString Path = Folder.filePath(QStringLiteral("bench.sqlite"));
        QFile(Path).open(QIODevice::WriteOnly); // an empty file is an empty database
        Connection.SetDatabase(Path);
        Connection.Open();
        sqlite3 *Db = Connection.Handle();
        ExecSql(Db, QStringLiteral("CREATE TABLE data (id INTEGER PRIMARY KEY, distinct_value INTEGER, "
                                   "some_value INTEGER, amount REAL, name TEXT, small INTEGER)"));
        ExecSql(Db, QStringLiteral("BEGIN"));
        {
            TSqliteStatement Insert(Db, QStringLiteral("INSERT INTO data (distinct_value, some_value, amount, name, "
                                                       "small) VALUES (?, ?, ?, ?, ?)"));
            for (size_t Row = 0; Row < size_t(D.Rows()); ++Row) {
                Insert.BindInt64(1, D.Distinct[Row]);
                Insert.BindInt64(2, D.Some[Row]);
                Insert.Bind(3, Variant(D.Amounts[Row]));
                Insert.BindText(4, D.Names[Row]);
                Insert.BindInt64(5, D.Small[Row]);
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

enum TBenchModelKind { PlainModel, SqliteModel };

// The SQLite model of a size, built once per process (writing 1,000,000 rows takes seconds).
inline TBenchSqliteModel &BenchSqliteModel(int Rows)
{
    static std::map<int, std::unique_ptr<TBenchSqliteModel>> Cache;
    auto &Slot = Cache[Rows];
    if (!Slot)
        Slot = std::make_unique<TBenchSqliteModel>(BenchModelData(Rows));
    return *Slot;
}

// A controller over one of the two models, with a binding per bench column.
struct TBenchControllerCase
{
    std::unique_ptr<TBenchPlainModel> Plain;
    TKestModelAbstract *Model = nullptr; // not owned when SQLite
    int ColumnOffset = 0;
    TKestGridViewInterfaceImplemetation *View = nullptr; // owned by the controller
    std::unique_ptr<TKestGridModelController> Controller;
    std::vector<std::unique_ptr<TKestGridModelDataBinding>> Bindings;

    TBenchControllerCase(TBenchModelKind Kind, int Rows)
    {
        if (Kind == PlainModel) {
            Plain = std::make_unique<TBenchPlainModel>(BenchModelData(Rows));
            Model = Plain.get();
        } else {
            Model = &BenchSqliteModel(Rows).Model;
            ColumnOffset = 1;
        }
        auto ViewHost = std::make_unique<TKestGridViewInterfaceImplemetation>();
        View = ViewHost.get();
        Controller = std::make_unique<TKestGridModelController>(std::move(ViewHost));
        for (int Column = 0; Column < BcColumnCount; ++Column)
            Bindings.push_back(std::make_unique<TKestGridModelDataBinding>(Controller.get(), Column + ColumnOffset));
        View->OnDataBindingByColumnIndex = [this](int Index) { return Bindings.at(size_t(Index)).get(); };
        Controller->SetShowWaitCursor(false);
        Controller->SetModel(Model);
    }
    ~TBenchControllerCase()
    {
        // Edits made through the SQLite model stay pending there; the shared model drops them.
        if (!Plain)
            Model->Revert();
        Controller.reset();
    }

    TKestGridModelDataBinding *B(TBenchModelColumn Column) const { return Bindings[size_t(Column)].get(); }
    // Writes a cell through the model, as an edit in another control would.
    bool Edit(int Row, TBenchModelColumn Column, const Variant &Value)
    {
        return Model->SetData(Model->CreateIndex(Row, int(Column) + ColumnOffset, TModelIndex::Null()), Value,
                              DisplayRole);
    }
};

// Bytes allocated from the heap now (small blocks and mapped ones): what a structure costs,
// without the allocator's pages kept after a free that resident memory would count.
inline long long BenchHeapBytes()
{
    const struct mallinfo2 Info = mallinfo2();
    return (long long)(Info.uordblks + Info.hblkhd);
}
