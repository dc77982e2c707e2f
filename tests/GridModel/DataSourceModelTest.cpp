#include "KestGridDataSourceModel.h"
#include "KestAssert.h"
#include "KestGridFilter.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridViewInterface.h"
#include "KestSqlite.h"

#include "GridModel/ModelTester.h"
#include "GridModel/ShownState.h"
#include "Platform/SqliteTestFile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A delivery timer that ticks only when the test says so.
class TManualTimer : public TKestGridEventsTimer
{
public:
    void SetEnabled(bool Enabled) override { FEnabled = Enabled; }
    bool Enabled() const override { return FEnabled; }
    void Tick()
    {
        if (FEnabled && OnTimer)
            OnTimer();
    }

private:
    bool FEnabled = false;
};

// Records which record each edit of the dataset starts on.
class TEditSpyLink : public TDataLink
{
public:
    std::vector<int> EditedRecNos;

protected:
    void EditingChanged() override
    {
        if (Editing())
            EditedRecNos.push_back(DataSet()->RecNo());
    }
};

// A table that does not number its records, so the link must track its window.
class TUnnumberedTable : public TSqliteTable
{
public:
    bool IsSequenced() const override { return false; }
};

const char *const ItemsSql = "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, qty INTEGER CHECK (qty >= 0),"
                             " price REAL, born DATE, mixed);"
                             "INSERT INTO items VALUES (1, 'apple', 3, 1.5, '2024-01-02', 7),"
                             " (2, 'pear', NULL, 2.25, NULL, 'seven'), (3, 'plum', 0, NULL, '2023-12-31', 7.5),"
                             " (4, 'fig', 10, 0.5, NULL, NULL), (5, 'kiwi', 1, 9.0, NULL, x'00ff');"
                             "CREATE TABLE empty(id INTEGER PRIMARY KEY, name TEXT);";

enum { ColId, ColName, ColQty, ColPrice, ColBorn, ColMixed };

// Another connection holding the file with BEGIN EXCLUSIVE (its COMMIT ends the lock); null
// where it cannot.
sqlite3 *LockFromAnotherConnection(const QString &Path)
{
    sqlite3 *Other = nullptr;
    if (sqlite3_open_v2(Path.toUtf8().constData(), &Other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(Other);
        return nullptr;
    }
    return Other;
}

template <typename TTable = TSqliteTable>
class TModelFixture
{
public:
    explicit TModelFixture(const char *Sql = ItemsSql, const char *TableName = "items") : File(Sql)
    {
        auto Manual = std::make_unique<TManualTimer>();
        Timer = Manual.get();
        Model = std::make_unique<TKestGridDataSourceModel>(std::move(Manual));
        Model->OnAboutToBeReset = [this](TKestModelAbstract *) { Log.push_back("about"); };
        Model->OnReset = [this](TKestModelAbstract *) { Log.push_back("reset"); };
        Model->OnLayoutChange = [this](TKestModelAbstract *) { Log.push_back("layout"); };
        Model->OnDataChange = [this](TKestModelAbstract *, const TModelIndex &I) {
            Log.push_back(QString("data %1,%2").arg(I.Row).arg(I.Column));
        };
        Model->OnRowInsert = [this](TKestModelAbstract *, const TModelIndex &, int Row) {
            Log.push_back(QString("insert %1").arg(Row));
        };
        Model->OnRowsInsert = [this](TKestModelAbstract *, const TModelIndex &, int First, int Last) {
            Log.push_back(QString("insert %1-%2").arg(First).arg(Last));
        };
        Model->OnRowsRemove = [this](TKestModelAbstract *, const TModelIndex &, int First, int Last) {
            Log.push_back(QString("remove %1-%2").arg(First).arg(Last));
        };
        Tester = std::make_unique<TModelTester>(Model.get());
        Connection.SetDatabase(File.Path());
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QString::fromUtf8(TableName));
        Source.SetDataSet(&Table);
        Model->SetDataSource(&Source);
    }
    ~TModelFixture()
    {
        Tester.reset();
        Model.reset();
    }

    Variant Value(int Row, int Column, TModelItemDataRole Role = DisplayRole)
    {
        Variant Result;
        EXPECT_TRUE(Model->GetData(Model->CreateIndex(Row, Column, TModelIndex::Null()), Result, Role))
            << Row << "," << Column;
        return Result;
    }
    bool Set(int Row, int Column, const Variant &Value, TModelItemDataRole Role = EditRole)
    {
        return Model->SetData(Model->CreateIndex(Row, Column, TModelIndex::Null()), Value, Role);
    }
    QStringList TakeLog()
    {
        QStringList Result = Log;
        Log.clear();
        return Result;
    }

    TSqliteTestFile File;
    TSqliteConnection Connection;
    TTable Table;
    TDataSource Source;
    TManualTimer *Timer = nullptr; // owned by the model's link
    std::unique_ptr<TKestGridDataSourceModel> Model;
    std::unique_ptr<TModelTester> Tester;
    QStringList Log;
};

using TFixture = TModelFixture<>;

TEST(DataSourceModelTest, OpeningAndClosingResetAtOnce)
{
    TFixture F;
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 0);
    Variant V;
    EXPECT_FALSE(F.Model->GetData(F.Model->CreateIndex(0, 0, TModelIndex::Null()), V, DisplayRole));
    EXPECT_TRUE(F.Model->GetFlags(F.Model->CreateIndex(0, 1, TModelIndex::Null())).IsEmpty());

    F.Table.Open();
    EXPECT_EQ(F.TakeLog(), QStringList({"about", "reset"}));
    EXPECT_FALSE(F.Timer->Enabled());
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 5);
    EXPECT_EQ(F.Model->GetColumnCount(TModelIndex::Null()), 6);
    EXPECT_EQ(F.Model->GetDataLink().BufferCount(), 200);
    F.Tester->Check();
    EXPECT_EQ(F.Table.RecNo(), 1) << "reading cells moved the cursor";

    F.Table.Close();
    EXPECT_EQ(F.TakeLog(), QStringList({"about", "reset"}));
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 0);
    EXPECT_EQ(F.Model->GetColumnCount(TModelIndex::Null()), 0);
    EXPECT_TRUE(ModelIsSound(*F.Tester));

    TModelFixture<> Empty(ItemsSql, "empty");
    Empty.Table.Open();
    EXPECT_EQ(Empty.TakeLog(), QStringList({"about", "reset"}));
    EXPECT_EQ(Empty.Model->GetRowCount(TModelIndex::Null()), 0);
    Empty.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*Empty.Tester));
}

TEST(DataSourceModelTest, CellsReadEachValueInItsOwnKindInEveryRole)
{
    TFixture F;
    F.Table.Open();
    struct Case
    {
        int Row, Column;
        Variant Expected;
    };
    const Case Cases[] = {
        {0, ColId, Variant(1)},
        {0, ColName, Variant("apple")},
        {1, ColQty, Variant::Null()},
        {2, ColQty, Variant(0)},
        {1, ColPrice, Variant(2.25)},
        {2, ColPrice, Variant::Null()},
        {0, ColBorn, Variant::FromDateTime(EncodeDate(2024, 1, 2))},
        {1, ColBorn, Variant::Null()},
        {0, ColMixed, Variant(7)},
        {1, ColMixed, Variant("seven")},
        {2, ColMixed, Variant(7.5)},
        {3, ColMixed, Variant::Null()},
        {4, ColMixed, Variant(QByteArray("\x00\xff", 2))},
    };
    for (const Case &C : Cases)
        for (TModelItemDataRole Role : {DisplayRole, EditRole, CheckStateRole})
            EXPECT_EQ(F.Value(C.Row, C.Column, Role), C.Expected) << C.Row << "," << C.Column << " role " << int(Role);
    EXPECT_EQ(F.Table.RecNo(), 1);

    Variant V;
    EXPECT_FALSE(F.Model->GetData(F.Model->CreateIndex(5, ColName, TModelIndex::Null()), V, DisplayRole));
    EXPECT_FALSE(F.Model->GetData(F.Model->CreateIndex(-1, ColName, TModelIndex::Null()), V, DisplayRole));
    EXPECT_FALSE(F.Model->GetData(F.Model->CreateIndex(0, 6, TModelIndex::Null()), V, DisplayRole));
    EXPECT_TRUE(ModelIsSound(*F.Tester));
}

TEST(DataSourceModelTest, ReadingLeavesAnEditInProgressAloneAndShowsItOnlyInItsRecord)
{
    TFixture F;
    F.Table.Open();
    F.Table.SetRecNo(2);
    F.Table.Edit();
    F.Table.FieldByName("name")->SetValue("PEAR");

    EXPECT_EQ(F.Value(1, ColName), Variant("PEAR"));
    EXPECT_EQ(F.Value(0, ColName), Variant("apple"));
    EXPECT_EQ(F.Value(4, ColName), Variant("kiwi"));
    EXPECT_EQ(F.Table.State(), dsEdit) << "a read posted the edit";
    EXPECT_EQ(F.Table.RecNo(), 2);
    EXPECT_EQ(F.File.Dump("SELECT name FROM items WHERE id = 2"), QStringList({"text:pear"}));

    // The model writes into the edited record only when the row is that record's.
    EXPECT_TRUE(F.Set(1, ColQty, 8));
    EXPECT_EQ(F.Table.FieldByName("qty")->Value(), Variant(8));
    EXPECT_TRUE(F.Set(3, ColQty, 9));
    EXPECT_EQ(F.Table.FieldByName("qty")->Value(), Variant(8));
    EXPECT_EQ(F.Model->GetPendingEditCount(), 1);
    EXPECT_EQ(F.Value(3, ColQty), Variant(9));
    F.Table.Cancel();
}

// Every numeric field type with its default limits (0 and 0): no limit, so the model
// reports the whole range of a whole-number type and none for a fractional one, and the
// field takes every value of that range; set limits are reported and kept.
TEST(DataSourceModelTest, DefaultLimitsOfEveryFieldTypeLimitNothing)
{
    struct TCase
    {
        TFieldType Type;
        Variant Minimum, Maximum; // reported without limits
        Variant Inside;           // a value the type holds at its edge
        Variant Outside;          // one it does not hold (empty: none)
    };
    const TCase Cases[] = {
        {ftInteger, Variant::FromInteger(INT64_MIN), Variant::FromInteger(INT64_MAX), Variant::FromInteger(INT64_MAX), Variant()},
        {ftAutoInc, Variant::FromInteger(INT64_MIN), Variant::FromInteger(INT64_MAX), Variant(50), Variant()},
        {ftLargeint, Variant::FromInteger(INT64_MIN), Variant::FromInteger(INT64_MAX), Variant::FromInteger(INT64_MIN), Variant()},
        {ftSmallint, Variant(-32768), Variant(32767), Variant(-32768), Variant(32768)},
        {ftShortint, Variant(-128), Variant(127), Variant(127), Variant(-129)},
        {ftByte, Variant(0), Variant(255), Variant(255), Variant(-1)},
        {ftWord, Variant(0), Variant(65535), Variant(65535), Variant(65536)},
        {ftLongWord, Variant(0), Variant::FromInteger(4294967295), Variant::FromInteger(4294967295), Variant::FromInteger(4294967296)},
        {ftFloat, Variant(), Variant(), Variant(-1e300), Variant()},
        {ftSingle, Variant(), Variant(), Variant(3.5), Variant()},
        {ftExtended, Variant(), Variant(), Variant(1e300), Variant()},
        {ftCurrency, Variant(), Variant(), Variant(TCurrency{INT64_MAX}), Variant()},
        {ftBCD, Variant(), Variant(), Variant(TCurrency{-5}), Variant()},
        {ftFMTBcd, Variant(), Variant(), Variant(TCurrency{123456}), Variant()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(int(C.Type));
        TFieldDef Def;
        Def.Name = QStringLiteral("f");
        Def.DataType = C.Type;
        const std::unique_ptr<TField> Field = TField::Create(nullptr, 0, Def);
        EXPECT_EQ(FieldMinValue(Field.get()), C.Minimum);
        EXPECT_EQ(FieldMaxValue(Field.get()), C.Maximum);
        EXPECT_EQ(Field->Coerce(C.Inside), C.Inside);
        if (!C.Outside.IsEmpty()) {
            EXPECT_THROW(Field->Coerce(C.Outside), EDatabaseError);
        }
        if (auto *Whole = dynamic_cast<TIntegerField *>(Field.get())) {
            Whole->SetMinValue(0);
            Whole->SetMaxValue(100);
            EXPECT_EQ(FieldMaxValue(Field.get()), Variant(100));
            EXPECT_THROW(Field->Coerce(Variant(101)), EDatabaseError);
        } else if (auto *Float = dynamic_cast<TFloatField *>(Field.get())) {
            Float->SetMaxValue(10);
            EXPECT_FALSE(FieldMaxValue(Field.get()).IsEmpty());
            EXPECT_THROW(Field->Coerce(Variant(11)), EDatabaseError);
        }
    }
}

TEST(DataSourceModelTest, HeaderDataAndFlagsComeFromTheFields)
{
    TFixture F;
    F.Table.Open();
    F.Table.FieldByName("qty")->SetDisplayLabel("Quantity");
    struct Case
    {
        int Section;
        TModelItemDataRole Role;
        Variant Expected;
    };
    const Case Cases[] = {
        {ColName, DisplayRole, Variant("name")},
        {ColName, TitleRole, Variant("name")},
        {ColQty, TitleRole, Variant("Quantity")},
        {ColQty, AlignmentRole, Variant(int(taRightJustify))},
        {ColName, AlignmentRole, Variant(int(taLeftJustify))},
        {ColId, AutoGenerateRole, Variant(true)},
        {ColName, AutoGenerateRole, Variant(false)},
        {ColId, DataTypeRole, Variant(int(ftAutoInc))},
        {ColName, DataTypeRole, Variant(int(ftWideString))},
        {ColQty, DataTypeRole, Variant(int(ftInteger))},
        {ColPrice, DataTypeRole, Variant(int(ftFloat))},
        {ColBorn, DataTypeRole, Variant(int(ftDate))},
        {ColQty, DisplayFormatRole, Variant("")},
        {ColBorn, DisplayFormatRole, Variant("")},
        {ColName, DisplayFormatRole, Variant()},
        {ColQty, EditFormatRole, Variant("")},
        {ColBorn, EditFormatRole, Variant()},
        {ColQty, MinValueRole, Variant::FromInteger(INT64_MIN)}, // no limits: the type's range
        {ColQty, MaxValueRole, Variant::FromInteger(INT64_MAX)},
        {ColPrice, MaxValueRole, Variant()},
        {ColName, MinValueRole, Variant()},
        {ColPrice, PrecisionRole, Variant(15)},
        {ColQty, PrecisionRole, Variant()},
        {ColPrice, CurrencyRole, Variant(false)},
        {ColName, CurrencyRole, Variant()},
        {ColName, TModelItemDataRole(99), Variant()},
        {6, DisplayRole, Variant()},
        {-1, DisplayRole, Variant()},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(F.Model->GetHeaderData(C.Section, 0, C.Role), C.Expected) << C.Section << " role " << int(C.Role);
    auto *Qty = dynamic_cast<TIntegerField *>(F.Table.FieldByName("qty"));
    Qty->SetMinValue(1);
    Qty->SetMaxValue(9);
    EXPECT_EQ(F.Model->GetHeaderData(ColQty, 0, MinValueRole), Variant(1));
    EXPECT_EQ(F.Model->GetHeaderData(ColQty, 0, MaxValueRole), Variant(9));
    EXPECT_EQ(F.Model->GetHeaderData(ColQty, 0, MinValueRole).Type(), TVarType::varInteger);

    const auto Flags = [&](int Column) { return F.Model->GetFlags(F.Model->CreateIndex(0, Column, TModelIndex::Null())).Bits(); };
    EXPECT_EQ(Flags(ColId), 0x10115u);
    EXPECT_EQ(Flags(ColName), 0x10117u);

    EXPECT_TRUE(F.Model->SetHeaderData(ColName, 0, Variant("title")));
    EXPECT_EQ(F.Model->GetHeaderData(ColName, 0, DisplayRole), Variant("title"));
    EXPECT_FALSE(F.Model->SetHeaderData(9, 0, Variant("x")));
    EXPECT_FALSE(F.Model->InsertColumn(0, TModelIndex::Null()));
    EXPECT_THROW(F.Model->RemoveColumn(0, TModelIndex::Null()), EAssertionFailure);
}

TEST(DataSourceModelTest, PendingEditsShowAtOnceAndSubmitWritesEachRecordOnce)
{
    TFixture F;
    F.Table.Open();
    F.TakeLog();
    TEditSpyLink Spy;
    Spy.SetDataSource(&F.Source);

    EXPECT_TRUE(F.Set(4, ColName, "KIWI"));
    EXPECT_EQ(F.TakeLog(), QStringList({"data 4,1"})) << "a model write delivers its event before returning";
    EXPECT_TRUE(F.Set(1, ColQty, 20));
    EXPECT_TRUE(F.Set(4, ColPrice, Variant::Null()));
    EXPECT_TRUE(F.Set(2, ColName, "PLUM", DisplayRole));
    EXPECT_FALSE(F.Set(5, ColName, "nowhere"));
    EXPECT_EQ(F.TakeLog(), QStringList({"data 1,2", "data 4,3", "data 2,1"}));

    // An edit-role edit shows in every role; another role's only in its own.
    EXPECT_EQ(F.Value(4, ColName, DisplayRole), Variant("KIWI"));
    EXPECT_EQ(F.Value(2, ColName, DisplayRole), Variant("PLUM"));
    EXPECT_EQ(F.Value(2, ColName, EditRole), Variant("plum"));
    EXPECT_EQ(F.Table.State(), dsBrowse);
    EXPECT_EQ(F.File.Dump("SELECT name FROM items WHERE id = 5"), QStringList({"text:kiwi"}));
    F.Tester->Check();

    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(F.Model->GetLastError(), QString());
    EXPECT_EQ(Spy.EditedRecNos, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(F.Model->GetPendingEditCount(), 0);
    EXPECT_EQ(F.Table.State(), dsBrowse);
    EXPECT_EQ(F.File.Dump("SELECT name, qty, price FROM items WHERE id IN (2, 3, 5) ORDER BY id"),
              QStringList({"text:pear|integer:20|real:2.25", "text:PLUM|integer:0|null:", "text:KIWI|integer:1|null:"}));
    EXPECT_EQ(F.Value(4, ColName), Variant("KIWI"));
    F.Timer->Tick();
    EXPECT_TRUE(F.TakeLog().isEmpty()) << "the model's own writes raise no change events";
    F.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*F.Tester));
}

TEST(DataSourceModelTest, RevertDropsPendingEditsSilently)
{
    TFixture F;
    F.Table.Open();
    F.Set(0, ColName, "APPLE");
    F.TakeLog();
    F.Model->Revert();
    EXPECT_EQ(F.Model->GetPendingEditCount(), 0);
    EXPECT_EQ(F.Value(0, ColName), Variant("apple"));
    EXPECT_TRUE(F.TakeLog().isEmpty());
    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(F.File.Dump("SELECT name FROM items WHERE id = 1"), QStringList({"text:apple"}));
}

TEST(DataSourceModelTest, AFailingSubmitReportsWhyAndKeepsTheEdits)
{
    TFixture F;
    F.Table.Open();
    F.Set(0, ColQty, -1); // refused by the table's check
    F.Set(3, ColName, "FIG");

    EXPECT_FALSE(F.Model->Submit());
    EXPECT_TRUE(F.Model->GetLastError().contains("CHECK constraint failed"));
    EXPECT_EQ(F.Model->GetLastError(), QString());
    EXPECT_EQ(F.Model->GetPendingEditCount(), 2);
    EXPECT_EQ(F.Table.State(), dsBrowse);
    EXPECT_EQ(F.Value(0, ColQty), Variant(-1));
    EXPECT_EQ(F.File.Dump("SELECT qty, name FROM items WHERE id IN (1, 4) ORDER BY id"),
              QStringList({"integer:3|text:apple", "integer:10|text:fig"}));

    // Corrected, the same edits go through.
    F.Set(0, ColQty, 4);
    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(F.File.Dump("SELECT qty, name FROM items WHERE id IN (1, 4) ORDER BY id"),
              QStringList({"integer:4|text:apple", "integer:10|text:FIG"}));
    EXPECT_EQ(F.Model->GetPendingEditCount(), 0);
}

TEST(DataSourceModelTest, ASubmitThatCannotReachARecordFailsAndKeepsItsEdits)
{
    TFixture F;
    F.Table.Open();
    F.Set(1, ColName, "PEAR");
    F.Set(4, ColName, "KIWI");
    // Another program deletes a row; reopening loses the record the edit was made for.
    F.File.Exec("DELETE FROM items WHERE id = 3");
    F.Table.Close();
    F.Table.Open();
    ASSERT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 4);

    EXPECT_FALSE(F.Model->Submit());
    EXPECT_EQ(F.Model->GetLastError(), "Cannot write the changes of row 5: the record does not exist any more");
    EXPECT_EQ(F.Model->GetPendingEditCount(), 1) << "only the stored edit leaves the pending edits";
    EXPECT_EQ(F.File.Dump("SELECT name FROM items WHERE id = 2"), QStringList({"text:PEAR"}));
    F.Model->Revert();
    EXPECT_TRUE(F.Model->Submit());
}

TEST(DataSourceModelTest, PendingEditsFollowTheirRecordsWhenRowsGoAway)
{
    TFixture F;
    F.Table.Open();
    F.Set(0, ColName, "APPLE");
    F.Set(2, ColName, "PLUM");
    F.Set(3, ColName, "FIG");
    F.TakeLog();

    EXPECT_TRUE(F.Model->RemoveRows(1, 1, TModelIndex::Null()));
    EXPECT_EQ(F.TakeLog(), QStringList({"remove 1-1"}));
    EXPECT_EQ(F.Value(0, ColName), Variant("APPLE"));
    EXPECT_EQ(F.Value(1, ColName), Variant("PLUM"));
    EXPECT_EQ(F.Value(2, ColName), Variant("FIG"));
    EXPECT_EQ(F.Value(3, ColName), Variant("kiwi"));

    // Deleting a record drops its own pending edits.
    EXPECT_TRUE(F.Model->RemoveRow(1, TModelIndex::Null()));
    EXPECT_EQ(F.Model->GetPendingEditCount(), 2);
    EXPECT_FALSE(F.Model->RemoveRows(2, 2, TModelIndex::Null())) << "only one record is left from row 2";
    EXPECT_EQ(F.TakeLog(), QStringList({"remove 1-1", "remove 2-2"}));

    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(F.File.Dump("SELECT id, name FROM items ORDER BY id"), QStringList({"integer:1|text:APPLE", "integer:4|text:FIG"}));
    F.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*F.Tester));
}

// A row the model adds is a record being appended: shown at once, typed into the
// dataset's edit buffer, stored only when a submit finds something typed, and read back
// as stored (the generated key) once it is.
TEST(DataSourceModelTest, ANewRowIsShownAtOnceAndStoredOnlyWhenTyped)
{
    TFixture F;
    F.Table.Open();
    F.TakeLog();
    const auto Rows = [&] { return F.File.Dump("SELECT count(*) FROM items"); };
    EXPECT_TRUE(F.Model->FillsNewRows());
    EXPECT_TRUE(F.Model->InsertRow(0, TModelIndex::Null()));
    EXPECT_EQ(F.Table.State(), dsInsert);
    EXPECT_EQ(F.TakeLog(), QStringList({"insert 5"}));
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 6);
    EXPECT_TRUE(F.Value(5, ColName).IsEmptyOrNull());
    EXPECT_TRUE(F.Model->Submit()) << "an untouched new row is left as it is";
    EXPECT_EQ(F.Table.State(), dsInsert);
    EXPECT_EQ(Rows(), QStringList({"integer:5"}));

    EXPECT_TRUE(F.Set(5, ColName, "lime"));
    EXPECT_TRUE(F.Set(5, ColQty, ""));
    EXPECT_EQ(F.Value(5, ColName), Variant("lime"));
    EXPECT_FALSE(F.Set(5, ColQty, "many"));
    EXPECT_FALSE(F.Model->GetLastError().isEmpty());
    EXPECT_EQ(F.Model->GetPendingEditCount(), 0);
    EXPECT_TRUE(F.TakeLog().isEmpty());
    EXPECT_EQ(Rows(), QStringList({"integer:5"}));

    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(F.TakeLog(), QStringList({"data 5,0", "data 5,1", "data 5,2", "data 5,3", "data 5,4", "data 5,5"}));
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 6);
    EXPECT_EQ(F.File.Dump("SELECT id, name, qty FROM items WHERE id = 6"), QStringList({"integer:6|text:lime|null:"}));
    EXPECT_EQ(F.Value(5, ColId), Variant::FromInteger(6));
    F.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*F.Tester));

    // Removing a row while a new one is being added stores the new one first.
    EXPECT_TRUE(F.Model->InsertRow(0, TModelIndex::Null()));
    EXPECT_TRUE(F.Set(6, ColName, "date"));
    EXPECT_TRUE(F.Model->RemoveRow(0, TModelIndex::Null()));
    EXPECT_EQ(F.TakeLog().filter(QRegularExpression("^(insert|remove)")), QStringList({"insert 6", "remove 0-0"}));
    EXPECT_EQ(F.File.Dump("SELECT id, name FROM items WHERE id IN (1, 7) ORDER BY id"), QStringList({"integer:7|text:date"}));

    // Removing the new row itself, or reverting, cancels it, typed or not: nothing is stored.
    for (const bool Typed : {false, true})
        for (const bool ByRevert : {false, true}) {
            SCOPED_TRACE(QString("typed %1, revert %2").arg(Typed).arg(ByRevert).toStdString());
            EXPECT_TRUE(F.Model->InsertRow(0, TModelIndex::Null()));
            if (Typed)
                EXPECT_TRUE(F.Set(6, ColName, "quince"));
            if (ByRevert)
                F.Model->Revert();
            else
                EXPECT_TRUE(F.Model->RemoveRow(6, TModelIndex::Null()));
            EXPECT_EQ(F.Table.State(), dsBrowse);
            EXPECT_EQ(F.TakeLog(), QStringList({"insert 6", "remove 6-6"}));
            EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 6);
            EXPECT_EQ(Rows(), QStringList({"integer:6"}));
        }
    F.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*F.Tester));

    F.Connection.Close();
    EXPECT_FALSE(F.Model->InsertRow(0, TModelIndex::Null()));
}

// A new row the file refuses (a NOT NULL column left empty) stays with what was typed,
// and the message names the column; completed, it is stored.
TEST(DataSourceModelTest, ARefusedNewRowKeepsItsTypedValues)
{
    TFixture F("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER DEFAULT 7);", "t");
    F.Table.Open();
    EXPECT_TRUE(F.Model->InsertRow(0, TModelIndex::Null()));
    EXPECT_TRUE(F.Set(0, 2, 3));
    EXPECT_FALSE(F.Model->Submit());
    EXPECT_EQ(F.Model->GetLastError(), "Field 'name' must have a value (an empty text is none)");
    EXPECT_EQ(F.Table.State(), dsInsert);
    EXPECT_EQ(F.Value(0, 2), Variant::FromInteger(3));
    EXPECT_TRUE(F.Set(0, 1, "hinge"));
    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(F.File.Dump("SELECT * FROM t"), QStringList({"integer:1|text:hinge|integer:3"}));
    EXPECT_EQ(F.Value(0, 0), Variant::FromInteger(1));
}

// A record the dataset inserts before the current one (TDataSet::Insert is public)
// reaches the grid as a row inserted at its place; pending edits stay with their rows.
TEST(DataSourceModelTest, ARecordInsertedInTheMiddleIsARowInsertedAtItsPlace)
{
    TFixture F;
    F.Table.Open();
    EXPECT_TRUE(F.Set(3, ColName, "pending fig"));
    F.TakeLog();
    F.Table.SetRecNo(3);
    F.Table.Insert();
    EXPECT_EQ(F.Table.State(), dsInsert);
    F.Table.FieldByName("name")->SetValue("quince");
    F.Table.Post();
    F.Timer->Tick();
    EXPECT_EQ(F.TakeLog(), QStringList({"insert 2"}));
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 6);
    EXPECT_EQ(F.Value(1, ColName), Variant("pear"));
    EXPECT_EQ(F.Value(2, ColName), Variant("quince"));
    EXPECT_EQ(F.Value(3, ColName), Variant("plum"));
    EXPECT_EQ(F.Value(4, ColName), Variant("pending fig"));
    F.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*F.Tester));
}

TEST(DataSourceModelTest, DatasetChangesArriveInOrderOnTheNextTick)
{
    TFixture F;
    F.Table.Open();
    F.TakeLog();

    F.Table.SetRecNo(3);
    F.Table.Edit();
    F.Table.FieldByName("name")->SetValue("PLUM");
    F.Table.Post();
    F.Table.Delete();               // record 3 again
    F.Table.Append();
    F.Table.FieldByName("name")->SetValue("lime"); // a record being inserted raises no change
    F.Table.Post();
    F.Table.Edit();
    F.Table.FieldByName("qty")->SetValue(2); // covered by the queued insert
    F.Table.Post();
    F.Table.Append();
    F.Table.Cancel(); // stores nothing, announces nothing

    F.Model->DisableControls();
    EXPECT_TRUE(F.Table.ControlsDisabled());
    F.Model->EnableControls();
    EXPECT_FALSE(F.Table.ControlsDisabled());
    EXPECT_TRUE(F.TakeLog().isEmpty()) << "nothing arrives inside the dataset's own processing";
    EXPECT_TRUE(F.Timer->Enabled());
    EXPECT_EQ(F.Model->GetDataLink().GetEvents().size(), 3u);
    F.Timer->Tick();
    EXPECT_EQ(F.TakeLog(), QStringList({"data 2,1", "remove 2-2", "insert 4"}));
    EXPECT_FALSE(F.Timer->Enabled());
    EXPECT_TRUE(F.Model->GetDataLink().GetEvents().empty());
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 5);
    EXPECT_EQ(F.Value(4, ColName), Variant("lime"));
    F.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*F.Tester));
}

TEST(DataSourceModelTest, AQueuedResetAbsorbsLaterEvents)
{
    TFixture F;
    F.Table.Open();
    F.TakeLog();
    F.Table.SetRecNo(2);
    F.Table.Edit();
    F.Table.FieldByName("name")->SetValue("PEAR");
    F.Table.Post();
    // Two records vanish while the controls are off: the count alone cannot say which.
    F.Table.DisableControls();
    F.Table.Delete();
    F.Table.Delete();
    F.Table.EnableControls();
    F.Table.First();
    F.Table.Edit();
    F.Table.FieldByName("name")->SetValue("APPLE");
    F.Table.Post();

    EXPECT_EQ(F.Model->GetDataLink().GetEvents().size(), 1u);
    F.Timer->Tick();
    EXPECT_EQ(F.TakeLog(), QStringList({"about", "reset"}));
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 3);
    F.Tester->Check();
    EXPECT_TRUE(ModelIsSound(*F.Tester));
}

TEST(DataSourceModelTest, AFailingHandlerNeitherEscapesTheTickNorLosesTheRest)
{
    TFixture F;
    F.Table.Open();
    F.Table.Last();
    F.Table.Delete();
    F.Table.Delete();
    bool Fail = true;
    QStringList Removed;
    F.Model->OnRowsRemove = [&](TKestModelAbstract *, const TModelIndex &, int First, int) {
        if (std::exchange(Fail, false))
            throw std::runtime_error("handler failed");
        Removed.append(QString::number(First));
    };
    EXPECT_NO_THROW(F.Timer->Tick());
    EXPECT_TRUE(F.Timer->Enabled()) << "the undelivered event waits for the next tick";
    F.Timer->Tick();
    EXPECT_EQ(Removed, QStringList({"3"}));
    EXPECT_FALSE(F.Timer->Enabled());
}

TEST(DataSourceModelTest, TheOrdinaryTimerDeliversWithinMilliseconds)
{
    TSqliteTestFile File(ItemsSql);
    TSqliteConnection Connection;
    Connection.SetDatabase(File.Path());
    Connection.Open();
    TSqliteTable Table;
    Table.SetConnection(&Connection);
    Table.SetTableName("items");
    TDataSource Source;
    Source.SetDataSet(&Table);
    TKestGridDataSourceModel Model;
    Model.SetDataSource(&Source);
    Table.Open();
    int Removed = -1;
    Model.OnRowsRemove = [&](TKestModelAbstract *, const TModelIndex &, int First, int) { Removed = First; };
    Table.Last();
    Table.Delete();
    EXPECT_EQ(Removed, -1);
    EXPECT_TRUE(Model.GetDataLink().GetEventsTimer().Enabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Removed >= 0; }, 1000));
    EXPECT_EQ(Removed, 4);
    EXPECT_FALSE(Model.GetDataLink().GetEventsTimer().Enabled());
}

TEST(DataSourceModelTest, UnnumberedDatasetsAreReachedThroughTheRecordWindow)
{
    TModelFixture<TUnnumberedTable> F(
        "CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450)"
        " INSERT INTO big SELECT i, 'r' || i FROM n;",
        "big");
    F.Table.Open();
    F.Table.FetchAll(); // more records than the table opens with
    F.TakeLog();
    // Rows far apart, beyond the 200-record window, in both directions.
    for (int Row : {420, 3, 260, 199, 200, 0, 449})
        F.Set(Row, 1, QString("row %1").arg(Row));
    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(F.File.Dump("SELECT id FROM big WHERE name LIKE 'row %' ORDER BY id"),
              QStringList({"integer:1", "integer:4", "integer:200", "integer:201", "integer:261", "integer:421",
                           "integer:450"}));
    EXPECT_EQ(F.File.Dump("SELECT name FROM big WHERE id = 261"), QStringList({"text:row 260"}));

    F.TakeLog();
    EXPECT_TRUE(F.Model->RemoveRows(300, 1, TModelIndex::Null()));
    EXPECT_TRUE(F.Model->RemoveRows(10, 1, TModelIndex::Null()));
    EXPECT_EQ(F.TakeLog(), QStringList({"remove 300-300", "remove 10-10"}));
    EXPECT_EQ(F.File.Dump("SELECT count(*) FROM big WHERE id IN (11, 301)"), QStringList({"integer:0"}));
    F.Tester->Check(450);
    EXPECT_TRUE(ModelIsSound(*F.Tester));
}

} // namespace

// Fetched records come after the last one: the grid hears of them as rows appended, never
// as a reset, which would close an open editor and the filter panel.
TEST(DataSourceModelTest, FetchingAllAnnouncesEveryRecordAtOnceAsAppendedRows)
{
    TModelFixture<> F("CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700)"
                      " INSERT INTO big SELECT i, 'r' || i FROM n;",
                      "big");
    F.Table.Open();
    const int Opened = F.Model->GetRowCount(TModelIndex::Null());
    ASSERT_LT(Opened, 700) << "the table opens with its first records";
    F.TakeLog();
    F.Model->FetchAll();
    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 700);
    EXPECT_EQ(F.TakeLog(), QStringList({QString("insert %1-699").arg(Opened)}))
        << "one announcement, delivered before returning";
    EXPECT_TRUE(F.Tester->Failures().empty());
    EXPECT_EQ(F.Value(699, 1), Variant("r700"));
    F.Model->FetchAll(); // nothing left: nothing announced
    EXPECT_TRUE(F.TakeLog().isEmpty());
}

// A grid that rereads the model (a sort, filter or group change, a bare refresh) while
// fetched rows are still queued for it must not take them once from the reread and
// again from the append.
TEST(DataSourceModelTest, ARefreshBeforeTheQueuedAppendCountsEachRowOnce)
{
    TModelFixture<> F("CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                      " INSERT INTO big SELECT i, 'r' || i FROM n;",
                      "big");
    auto View = std::make_unique<TKestGridViewInterfaceImplemetation>();
    TKestGridModelController Controller(std::move(View));
    Controller.SetShowWaitCursor(false);
    Controller.SetModel(F.Model.get());
    F.Table.Open();
    ASSERT_LT(Controller.GetRecordCount(), 1000);

    F.Table.FetchAll(); // queues the appended rows
    Controller.Refresh();
    F.Timer->Tick();
    EXPECT_EQ(Controller.GetRecordCount(), 1000);
    Variant Last;
    ASSERT_TRUE(F.Model->GetData(F.Model->CreateIndex(999, 1, TModelIndex::Null()), Last, DisplayRole));
    EXPECT_EQ(Last, Variant("r1000"));

    // The idle fetch of a large table, the grid refreshing between its slices and taking
    // the queued rows only now and then.
    TModelFixture<> Large("CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                          " INSERT INTO big SELECT i, 'r' || i FROM n;",
                          "big");
    TKestGridModelController Grid(std::make_unique<TKestGridViewInterfaceImplemetation>());
    Grid.SetShowWaitCursor(false);
    Grid.SetModel(Large.Model.get());
    Large.Table.Open();
    for (int Turn = 0; !Large.Table.AllFetched(); ++Turn) {
        QCoreApplication::processEvents();
        Grid.Refresh();
        if (Turn % 3 == 0)
            Large.Timer->Tick();
    }
    Large.Timer->Tick();
    EXPECT_EQ(Grid.GetRecordCount(), 100000);
}

// --- A column's integers ------------------------------------------------------------------

namespace {

const char *const NumbersSql =
    "CREATE TABLE nums(id INTEGER PRIMARY KEY, small INTEGER, big INTEGER, gap INTEGER, price REAL, name TEXT);"
    "INSERT INTO nums VALUES (1, 5, 9223372036854775807, 1, 1.5, 'a'),"
    " (2, -3, -9223372036854775808, NULL, 2.0, 'b'), (3, 0, 5000000000, 3, 0.5, 'c'),"
    " (4, 2147483647, -2147483649, 4, 3.0, 'd'), (5, -2147483648, 7, 5, 4.0, 'e');";

enum { NumId, NumSmall, NumBig, NumGap, NumPrice, NumName, NumColumns };

// The columns whose integers the model hands out now; each handed-out number is checked
// against the cell's value as GetData reads it.
std::vector<int> IntegerColumns(TModelFixture<> &F)
{
    std::vector<int> Columns;
    const int Rows = F.Model->GetRowCount(TModelIndex::Null());
    std::vector<int> Backwards;
    for (int Row = Rows - 1; Row >= 0; --Row)
        Backwards.push_back(Row);
    for (int Column = 0; Column <= NumColumns; ++Column) {
        std::span<const int64_t> Values;
        std::vector<int64_t> Read(Backwards.size());
        const bool ReadsRows = F.Model->ReadColumnIntegers(Column, Backwards, TModelIndex::Null(), DisplayRole, Read);
        if (!F.Model->GetColumnIntegers(Column, TModelIndex::Null(), DisplayRole, Values)) {
            EXPECT_FALSE(ReadsRows && Rows > 0) << Column;
            continue;
        }
        EXPECT_TRUE(ReadsRows) << Column;
        for (size_t I = 0; ReadsRows && I < Backwards.size(); ++I)
            EXPECT_EQ(Read[I], F.Value(Backwards[I], Column).ToInt64()) << Backwards[I] << "," << Column;
        Columns.push_back(Column);
        EXPECT_EQ(int(Values.size()), F.Model->GetRowCount(TModelIndex::Null())) << Column;
        for (int Row = 0; Row < int(Values.size()); ++Row) {
            const Variant Cell = F.Value(Row, Column);
            EXPECT_TRUE(Cell.IsInteger()) << Row << "," << Column;
            EXPECT_EQ(Values[size_t(Row)], Cell.ToInt64()) << Row << "," << Column;
        }
    }
    return Columns;
}

TEST(DataSourceModelTest, AColumnOfIntegersIsHandedOutAsNumbersOnlyWhileEveryCellIsOne)
{
    TModelFixture<> F(NumbersSql, "nums");
    EXPECT_TRUE(IntegerColumns(F).empty()) << "a closed dataset has no numbers";
    F.Table.Open();
    const std::vector<int> AllIntegers = {NumId, NumSmall, NumBig};
    EXPECT_EQ(IntegerColumns(F), AllIntegers) << "a null, a real or a text keeps a column out";

    // A pending edit of a column keeps that column out until it is written.
    EXPECT_TRUE(F.Set(1, NumSmall, 42));
    EXPECT_EQ(IntegerColumns(F), (std::vector<int>{NumId, NumBig}));
    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(IntegerColumns(F), AllIntegers);
    EXPECT_EQ(F.Value(1, NumSmall), Variant(42));

    // A record being edited or inserted keeps every column out.
    F.Table.SetRecNo(3);
    F.Table.Edit();
    F.Table.FieldByName("small")->SetValue(Variant(8));
    EXPECT_TRUE(IntegerColumns(F).empty());
    F.Table.Cancel();
    EXPECT_EQ(IntegerColumns(F), AllIntegers);
    F.Table.Append();
    EXPECT_TRUE(IntegerColumns(F).empty());
    F.Table.Cancel();

    // A stored null in the column keeps it out.
    F.Table.SetRecNo(5);
    F.Table.Edit();
    F.Table.FieldByName("small")->SetValue(Variant::Null());
    F.Table.Post();
    F.Timer->Tick();
    EXPECT_EQ(IntegerColumns(F), (std::vector<int>{NumId, NumBig}));
}

// The columns whose stored texts the model hands out now for every row (read backwards);
// each text is checked against the cell's value as GetData reads it.
std::vector<int> TextColumns(TModelFixture<> &F)
{
    std::vector<int> Columns;
    std::vector<int> Backwards;
    for (int Row = F.Model->GetRowCount(TModelIndex::Null()) - 1; Row >= 0; --Row)
        Backwards.push_back(Row);
    for (int Column = 0; Column <= NumColumns; ++Column) {
        std::vector<const QString *> Texts(Backwards.size());
        if (!F.Model->ReadColumnTexts(Column, Backwards, TModelIndex::Null(), DisplayRole, Texts))
            continue;
        Columns.push_back(Column);
        for (size_t I = 0; I < Backwards.size(); ++I) {
            const Variant Cell = F.Value(Backwards[I], Column);
            EXPECT_TRUE(Cell.IsString()) << Backwards[I] << "," << Column;
            EXPECT_EQ(*Texts[I], Cell.ToString()) << Backwards[I] << "," << Column;
        }
    }
    return Columns;
}

TEST(DataSourceModelTest, AColumnOfTextsIsHandedOutInPlaceOnlyWhileEveryCellIsOne)
{
    TModelFixture<> F(NumbersSql, "nums");
    EXPECT_TRUE(TextColumns(F).empty()) << "a closed dataset has no texts";
    F.Table.Open();
    const std::vector<int> Texts = {NumName};
    EXPECT_EQ(TextColumns(F), Texts) << "a number or a null keeps a column out";
    std::vector<const QString *> Out(1);
    EXPECT_FALSE(F.Model->ReadColumnTexts(NumName, std::vector<int>{5}, TModelIndex::Null(), DisplayRole, Out))
        << "a row past the records has no stored text";

    // A pending edit of the column keeps it out until it is written.
    EXPECT_TRUE(F.Set(1, NumName, Variant("z")));
    EXPECT_TRUE(TextColumns(F).empty());
    EXPECT_TRUE(F.Model->Submit());
    EXPECT_EQ(TextColumns(F), Texts);
    EXPECT_EQ(F.Value(1, NumName), Variant("z"));

    // A record being edited keeps every column out.
    F.Table.SetRecNo(3);
    F.Table.Edit();
    F.Table.FieldByName("name")->SetValue(Variant("y"));
    EXPECT_TRUE(TextColumns(F).empty());
    F.Table.Cancel();
    EXPECT_EQ(TextColumns(F), Texts);

    // A stored null keeps it out.
    F.Table.SetRecNo(2);
    F.Table.Edit();
    F.Table.FieldByName("name")->SetValue(Variant::Null());
    F.Table.Post();
    F.Timer->Tick();
    EXPECT_TRUE(TextColumns(F).empty());
}

// Over a column whose numbers the model hands out, a controller filters and sorts as by
// the values, at both ends of the 64-bit range.
TEST(DataSourceModelTest, AControllerFiltersAndSortsAnIntegerColumnAsByItsValues)
{
    TModelFixture<> F(NumbersSql, "nums");
    F.Table.Open();
    TKestGridModelController Controller(std::make_unique<TKestGridViewInterfaceImplemetation>());
    Controller.SetShowWaitCursor(false);
    Controller.SetModel(F.Model.get());
    struct Case
    {
        TKestGridFilterValueOperator Op;
        Variant Key;
        std::vector<int> Records; // model rows, in model order
    };
    const Case Cases[] = {
        {FilterGreater, Variant(0), {0, 2, 4}},
        {FilterGreaterEqual, Variant(7), {0, 2, 4}},
        {FilterLess, Variant::FromInteger(INT32_MIN), {1, 3}},
        {FilterLessEqual, Variant::FromInteger(INT64_MIN), {1}},
        {FilterGreater, Variant::FromInteger(INT64_MAX), {}},
    };
    TKestGridFilter &Filter = *Controller.GetFilter();
    for (const Case &C : Cases) {
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
        Root->AddValue(NumBig, DisplayRole, C.Key, C.Op, FilterAnd);
        Filter.SetCondition(std::move(Root), false);
        Filter.SetActive(true);
        Controller.Refresh();
        EXPECT_EQ(Controller.GetRecordsMap(), C.Records) << int(C.Op) << " " << C.Key.ToString().toStdString();
    }
    Filter.SetActive(false);
    TKestGridModelDataBinding Big(&Controller, NumBig);
    Controller.SetSortOrder(&Big, -1, SortAscending);
    Controller.Refresh();
    EXPECT_EQ(Controller.GetRecordsMap(), (std::vector<int>{1, 3, 4, 2, 0}));
    Controller.SetModel(nullptr);
}

} // namespace

namespace {

// A memo column of a table keyed by its row id: the cells are read when first asked for.
// The tag tells a row from another given its id, so the memo cells stay in the file.
const char *const MemosSql = "CREATE TABLE memos(id INTEGER PRIMARY KEY, memo MEMO, tag TEXT);"
                             "INSERT INTO memos VALUES (1, 'pear', 't1'), (2, 'apple', 't2'), (3, 'plum', 't3'), "
                             "(4, 'fig', 't4'), (5, 'kiwi', 't5');";

// Storing an edit of a record whose large cells are unread reads them first and may wait
// for another connection's lock, under the wait cursor; a lock that outlasts the wait
// fails the submit with a message that says what is locked and that the edit was not
// started, and the edit stays pending until it can be stored.
TEST(DataSourceModelTest, AnEditWaitingForALockShowsTheWaitCursorAndSaysItWasNotStarted)
{
    TModelFixture<> F(MemosSql, "memos");
    F.Table.Open();
    ASSERT_FALSE(F.Table.AllValuesRead());
    sqlite3 *Other = LockFromAnotherConnection(F.File.Path());
    ASSERT_NE(Other, nullptr);
    // Each try of the wait notes the cursor; the third ends the wait.
    std::vector<int> Cursors;
    sqlite3_busy_handler(
        F.Connection.Handle(),
        [](void *Data, int Tries) {
            const QCursor *Cursor = QGuiApplication::overrideCursor();
            static_cast<std::vector<int> *>(Data)->push_back(Cursor ? int(Cursor->shape()) : -1);
            return Tries < 2 ? 1 : 0;
        },
        &Cursors);
    ASSERT_TRUE(F.Set(2, 1, Variant(QStringLiteral("cherry"))));
    EXPECT_FALSE(F.Model->Submit());
    EXPECT_EQ(Cursors, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(F.Model->GetLastError(),
              QStringLiteral("The database file '%1' is locked by another connection, so the large cells of the record "
                             "could not be read: the edit was not started")
                  .arg(F.File.Path()));
    EXPECT_EQ(F.Table.State(), dsBrowse);
    EXPECT_EQ(F.Model->GetPendingEditCount(), 1);

    sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(Other);
    EXPECT_TRUE(F.Model->Submit()) << F.Model->GetLastError().toStdString();
    EXPECT_EQ(F.File.Dump("SELECT memo FROM memos WHERE id = 3"), QStringList({"text:cherry"}));
    EXPECT_EQ(F.Model->GetPendingEditCount(), 0);
}

// A controller sorts and filters such a column by its values; a cell that another
// connection's lock kept unread while the controller sorted is announced as changed once
// read, and the controller moves its record then.
TEST(DataSourceModelTest, AControllerSortsAndFiltersByCellsReadWhenAskedFor)
{
    const std::vector<int> ByMemo{1, 3, 4, 0, 2};
    for (const bool Locked : {false, true}) {
        SCOPED_TRACE(Locked ? "locked while sorting" : "not locked");
        TModelFixture<> F(MemosSql, "memos");
        F.Table.Open();
        ASSERT_FALSE(F.Table.AllValuesRead());
        sqlite3 *Other = Locked ? LockFromAnotherConnection(F.File.Path()) : nullptr;
        ASSERT_EQ(Other != nullptr, Locked);
        TKestGridModelController Controller(std::make_unique<TKestGridViewInterfaceImplemetation>());
        Controller.SetShowWaitCursor(false);
        Controller.SetModel(F.Model.get());
        TKestGridModelDataBinding Memo(&Controller, 1);
        Controller.SetSortOrder(&Memo, -1, SortAscending);
        Controller.Refresh();
        if (Locked) {
            EXPECT_TRUE(F.Value(0, 1).IsEmpty()); // not read yet, never another value
            sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(Other);
            QElapsedTimer Clock;
            Clock.start();
            while (!F.Table.AllValuesRead() && Clock.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_TRUE(F.Table.AllValuesRead());
            EXPECT_EQ(Controller.GetRecordsMap(), (std::vector<int>{0, 1, 2, 3, 4})) << "sorted before the values came";
            F.Timer->Tick(); // the cells' changes reach the controller (its own hooks on the model)
        }
        EXPECT_EQ(Controller.GetRecordsMap(), ByMemo);
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(Controller.GetFilter());
        Root->AddValue(1, DisplayRole, Variant(QStringLiteral("kiwi")), FilterGreater, FilterAnd);
        Controller.GetFilter()->SetCondition(std::move(Root), false);
        Controller.GetFilter()->SetActive(true);
        Controller.Refresh();
        EXPECT_EQ(Controller.GetRecordsMap(), (std::vector<int>{0, 2}));
        Controller.SetModel(nullptr);
    }
}

// Rows of memos of a few dozen values, some repeated far more than others, and NULLs.
std::string ManyMemosSql(int Rows)
{
    return "CREATE TABLE memos(id INTEGER PRIMARY KEY, memo MEMO, tag TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Rows) +
           ") INSERT INTO memos SELECT i, CASE WHEN i % 97 = 0 THEN NULL "
           "ELSE 'memo ' || ((i * 7919) % 37) * ((i * 7919) % 37) % 41 END, 'tag ' || i FROM n;";
}

// Sorted, grouped, filtered or summed by a memo column while another connection's lock
// kept its cells unread, a view gets the cells once they are read: all of them in one
// announcement (one re-sort, one regroup, one re-summary, one change for the view, however
// many cells), and it ends as a fresh open of the table shows it.
TEST(DataSourceModelTest, CellsReadAfterALockArriveTogetherAndEndAsAFreshOpenWould)
{
    enum TUse { Sorted, Grouped, Filtered };
    // Few unread: all but one cell in 50 read before the lock (the rest are placed among
    // the records); else all of them (the records are sorted again).
    for (const bool FewUnread : {false, true})
    for (const int Rows : {300, 2000, 20000})
        for (const TUse Use : {Sorted, Grouped, Filtered}) {
            SCOPED_TRACE(testing::Message() << Rows << " rows, use " << int(Use) << (FewUnread ? ", few unread" : ""));
            const std::string Sql = ManyMemosSql(Rows);
            TModelFixture<> F(Sql.c_str(), "memos");
            F.Table.Open();
            F.Table.FetchAll();
            F.Timer->Tick();
            ASSERT_EQ(F.Model->GetRowCount(TModelIndex::Null()), Rows);
            size_t Asked = 0; // the unread cells that are no NULL (the fetch reads those)
            for (int Row = 0; Row < Rows; ++Row) {
                if (FewUnread && Row % 50 != 7)
                    F.Value(Row, 1);
                else
                    Asked += (Row + 1) % 97 != 0;
            }
            sqlite3 *Other = LockFromAnotherConnection(F.File.Path());
            ASSERT_NE(Other, nullptr);

            int ViewChanges = 0;
            auto Interface = std::make_unique<TKestGridViewInterfaceImplemetation>();
            Interface->OnControllerChanged = [&](const TKestGridChangeFlags &) { ++ViewChanges; };
            TKestGridModelController Controller(std::move(Interface));
            Controller.SetShowWaitCursor(false);
            Controller.SetModel(F.Model.get());
            TKestGridModelDataBinding Memo(&Controller, 1);
            if (Use == Grouped)
                Controller.SetGroupOrder(&Memo, 0, SortAscending);
            else
                Controller.SetSortOrder(&Memo, -1, Use == Sorted ? SortAscending : SortDescending);
            if (Use == Filtered) {
                auto Root = std::make_unique<TKestGridFilterGroupCondition>(Controller.GetFilter());
                Root->AddValue(1, DisplayRole, Variant(QStringLiteral("memo 2")), FilterGreater, FilterAnd);
                Controller.GetFilter()->SetCondition(std::move(Root), false);
                Controller.GetFilter()->SetActive(true);
            }
            Controller.GetSummary()->SetFooterSetting(&Memo, DisplayRole, SummaryCount);
            int Calculations = 0;
            Controller.GetSummary()->OnCalculate = [&](TKestGridSummary *) { ++Calculations; };
            Controller.Refresh();
            EXPECT_TRUE(F.Value(7, 1).IsEmpty()); // not read yet

            sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(Other);
            QElapsedTimer Clock;
            Clock.start();
            while (!F.Table.AllValuesRead() && Clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_TRUE(F.Table.AllValuesRead());
            ASSERT_EQ(F.Model->GetDataLink().GetEvents().size(), Asked) << "every unread cell asked for";

            ViewChanges = Calculations = 0;
            F.Timer->Tick(); // every cell read since, in one delivery
            EXPECT_EQ(ViewChanges, 1);
            EXPECT_EQ(Calculations, 1);
            const std::string Gathered = ShownState(Controller, Memo);
            Controller.Refresh(); // what the rules give from the values as they are now
            EXPECT_EQ(Gathered, ShownState(Controller, Memo));
            Controller.SetModel(nullptr);
        }
}

// Sorted by a memo column while another connection's lock kept its cells unread, then
// released: the cells arrive a few at a time, each few placed among records whose cells
// are still unread; once every cell is read the records are in the order of the values,
// as a fresh sort gives it. With every cell unread a cell read in the middle of a search
// sets off reads of the others until they are sorted again as a whole; with few unread
// the searches go on among records already in place and a record put in the wrong place
// by such a read stays there.
TEST(DataSourceModelTest, ASortMadeDuringALockEndsInTheOrderOfTheValues)
{
    const int Rows = 1000;
    for (const int UnreadEvery : {1, 10, 12, 15, 30})
        for (const TKestGridSortOrder Order : {SortAscending, SortDescending}) {
            SCOPED_TRACE(testing::Message() << (Order == SortAscending ? "ascending" : "descending")
                                            << ", one cell in " << UnreadEvery << " unread");
            const std::string Sql = ManyMemosSql(Rows);
            TModelFixture<> F(Sql.c_str(), "memos");
            F.Table.Open();
            F.Table.FetchAll();
            F.Timer->Tick();
            for (int Row = 0; Row < Rows; ++Row)
                if (Row % UnreadEvery != UnreadEvery - 1)
                    F.Value(Row, 1);
            sqlite3 *Other = LockFromAnotherConnection(F.File.Path());
            ASSERT_NE(Other, nullptr);
            TKestGridModelController Controller(std::make_unique<TKestGridViewInterfaceImplemetation>());
            Controller.SetShowWaitCursor(false);
            Controller.SetModel(F.Model.get());
            TKestGridModelDataBinding Memo(&Controller, 1);
            Controller.SetSortOrder(&Memo, -1, Order);
            Controller.Refresh();
            sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(Other);

            // A view shows the cells two at a time, each two delivered before the next.
            for (int Row = 0; Row < Rows; Row += 2) {
                F.Value(Row, 1);
                F.Value(Row + 1, 1);
                F.Timer->Tick();
            }
            ASSERT_TRUE(F.Table.AllValuesRead());
            const std::vector<int> Placed = Controller.GetRecordsMap();
            Controller.Refresh();
            EXPECT_EQ(Placed, Controller.GetRecordsMap());
            Controller.SetModel(nullptr);
        }
}

} // namespace

// What the grid does with a record after the fetch goes back to its row by its row id: a
// large cell read when shown, a pending edit stored (of a small cell or of the large one),
// a row removed. Another connection then deleted that row, gave its id to a new row,
// changed its other cells, changed its large cell, or vacuumed the file. A row no longer
// the record's shows nothing of the other row, and a change of it fails with the
// conflict's message, stays pending and leaves the file as it was; the same row takes it.
TEST(DataSourceModelTest, AGridNeverShowsOrChangesAnotherRowGivenARecordsId)
{
    enum TPlace { Shown, SubmitSmall, SubmitLarge, Removed };
    struct TChange
    {
        const char *Name;
        const char *Sql;
        bool Lost;
        const char *Memo; // row 5's memo afterwards when not lost
    };
    const TChange Changes[] = {
        {"deleted", "DELETE FROM memos WHERE id = 5", true, nullptr},
        {"the highest id given again", "DELETE FROM memos WHERE id = 5; INSERT INTO memos (memo, tag) VALUES ('not yours', 'x')",
         true, nullptr},
        {"other cells changed", "UPDATE memos SET tag = 'changed' WHERE id = 5", true, nullptr},
        {"large cell changed", "UPDATE memos SET memo = 'new memo' WHERE id = 5", false, "new memo"},
        {"vacuumed", "DELETE FROM memos WHERE id = 2; VACUUM", false, "kiwi"},
    };
    const QString UpdateConflict = QStringLiteral("The record to update no longer exists in table 'memos': another "
                                                  "connection deleted or changed it");
    const QString DeleteConflict = QStringLiteral("The record to delete no longer exists in table 'memos': another "
                                                  "connection deleted or changed it");
    for (const TPlace Place : {Shown, SubmitSmall, SubmitLarge, Removed})
        for (const TChange &C : Changes) {
            SCOPED_TRACE(testing::Message() << C.Name << ", place " << int(Place));
            TModelFixture<> F(MemosSql, "memos");
            F.Table.Open();
            ASSERT_FALSE(F.Table.AllValuesRead());
            if (Place == SubmitSmall)
                ASSERT_TRUE(F.Set(4, 2, Variant(QStringLiteral("edited"))));
            if (Place == SubmitLarge)
                ASSERT_TRUE(F.Set(4, 1, Variant(QStringLiteral("edited"))));
            F.File.Exec(C.Sql);
            const QStringList RowBefore = F.File.Dump("SELECT * FROM memos WHERE id = 5");
            switch (Place) {
            case Shown:
                EXPECT_EQ(F.Value(4, 1), C.Lost ? Variant() : Variant(QString::fromLatin1(C.Memo)));
                break;
            case SubmitSmall:
            case SubmitLarge:
                if (C.Lost) {
                    EXPECT_FALSE(F.Model->Submit());
                    EXPECT_EQ(F.Model->GetLastError(), UpdateConflict);
                    EXPECT_EQ(F.Model->GetPendingEditCount(), 1);
                    EXPECT_EQ(F.Table.State(), dsBrowse);
                    EXPECT_EQ(F.File.Dump("SELECT * FROM memos WHERE id = 5"), RowBefore);
                } else {
                    EXPECT_TRUE(F.Model->Submit()) << F.Model->GetLastError().toStdString();
                    EXPECT_EQ(F.Model->GetPendingEditCount(), 0);
                    EXPECT_EQ(F.File.Dump(Place == SubmitSmall ? "SELECT memo, tag FROM memos WHERE id = 5"
                                                                : "SELECT memo FROM memos WHERE id = 5"),
                              QStringList{Place == SubmitSmall ? QStringLiteral("text:%1|text:edited").arg(C.Memo)
                                                               : QStringLiteral("text:edited")});
                }
                break;
            case Removed:
                if (C.Lost) {
                    EXPECT_FALSE(F.Model->RemoveRow(4, TModelIndex::Null()));
                    EXPECT_EQ(F.Model->GetLastError(), DeleteConflict);
                    EXPECT_EQ(F.Model->GetRowCount(TModelIndex::Null()), 5);
                    EXPECT_EQ(F.File.Dump("SELECT * FROM memos WHERE id = 5"), RowBefore);
                } else {
                    EXPECT_TRUE(F.Model->RemoveRow(4, TModelIndex::Null())) << F.Model->GetLastError().toStdString();
                    EXPECT_TRUE(F.File.Dump("SELECT * FROM memos WHERE id = 5").isEmpty());
                }
                break;
            }
            // A record whose row is still its own keeps working.
            EXPECT_EQ(F.Value(2, 1), Variant(QStringLiteral("plum")));
            ASSERT_TRUE(F.Set(2, 1, Variant(QStringLiteral("cherry"))));
            EXPECT_EQ(F.Model->Submit(), !(C.Lost && (Place == SubmitSmall || Place == SubmitLarge)))
                << F.Model->GetLastError().toStdString();
            EXPECT_EQ(F.File.Dump("SELECT memo FROM memos WHERE id = 3"), QStringList({"text:cherry"}));
            F.Tester->Check();
            EXPECT_TRUE(ModelIsSound(*F.Tester));
        }
}
