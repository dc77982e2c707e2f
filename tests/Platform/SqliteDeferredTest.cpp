// Large cells (BLOB and memo columns of a table whose row id is its key) left in the file
// by the fetch and read when asked for.

#include "KestDataLink.h"
#include "KestSqlite.h"
#include "KestSqliteStatement.h"

#include "SqliteTestFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// 600 rows (more than a table opens with); the large columns cycle through every kind
// SQLite stores, with texts over many pages and non-ASCII characters.
const char *const LargeSql =
    "CREATE TABLE data (id INTEGER PRIMARY KEY, name TEXT, photo BLOB, memo MEMO, note TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
    "INSERT INTO data SELECT i, 'n' || i, "
    "CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN x'' WHEN 2 THEN zeroblob(3000) WHEN 3 THEN x'00ff' "
    "WHEN 4 THEN 'text in a blob' ELSE CAST(printf('%06d', i) AS BLOB) END, "
    "CASE i % 7 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 42 WHEN 3 THEN 1.5 "
    "WHEN 4 THEN 'Grüße ' || i || ' ' || printf('%.5000c', 'x') ELSE 'memo ' || i END, 'note ' || i FROM n;";

enum { FId, FName, FPhoto, FMemo, FNote };

Variant ExpectedPhoto(int Id)
{
    switch (Id % 6) {
    case 0: return Variant::Null();
    case 1: return Variant(QByteArray());
    case 2: return Variant(QByteArray(3000, '\0'));
    case 3: return Variant(QByteArray("\x00\xff", 2));
    case 4: return Variant(QStringLiteral("text in a blob"));
    default: return Variant(QByteArray::number(Id).rightJustified(6, '0'));
    }
}

Variant ExpectedMemo(int Id)
{
    switch (Id % 7) {
    case 0: return Variant::Null();
    case 1: return Variant(QString());
    case 2: return Variant::FromInteger(42);
    case 3: return Variant(1.5);
    case 4: return Variant(QStringLiteral("Grüße %1 ").arg(Id) + QString(5000, QLatin1Char('x')));
    default: return Variant(QStringLiteral("memo %1").arg(Id));
    }
}

// Records the cells announced as read after they had read as not read yet.
class TReadLog : public TDataLink
{
public:
    std::vector<std::pair<int, int>> Cells;

protected:
    void DeferredRead(const TDeferredCell &Cell) override { Cells.emplace_back(Cell.Record, Cell.Field); }
};

class SqliteDeferredTest : public ::testing::Test
{
protected:
    void Open(const TSqliteTestFile &On, const QString &IndexFieldNames = QString())
    {
        Connection.SetDatabase(On.Path());
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("data"));
        Table.SetIndexFieldNames(IndexFieldNames);
        Table.OnFetchError = [this](TDataSet *, const QString &Message) { Errors << Message; };
        Source.SetDataSet(&Table);
        Log.SetDataSource(&Source);
        Table.Open();
    }
    // Runs the event loop until every value is in memory (the idle fetch), at most 20 s.
    void ReadWhileIdle()
    {
        QElapsedTimer Clock;
        Clock.start();
        while (!Table.AllValuesRead() && Clock.elapsed() < 20000 && Errors.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void ExpectCell(int Id, int Field, const Variant &Expected)
    {
        SCOPED_TRACE(testing::Message() << "id " << Id << ", field " << Field);
        const Variant Value = Table.GetFieldValue(Id, Field);
        EXPECT_EQ(Value.Type(), Expected.Type());
        EXPECT_EQ(Value, Expected);
    }

    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource Source;
    TReadLog Log;
    QStringList Errors;
};

} // namespace

// A large cell shows its own row as it is when read: another connection's change of the
// large cells in between shows; a deleted row, or one whose other cells changed too, reads
// as unassigned (never another row's value). Cells the fetch read whole (the other
// columns, and NULLs, whose kind is their value) stay as fetched.
TEST_F(SqliteDeferredTest, ALargeCellReadsItsOwnRowWhenAskedFor)
{
    const TSqliteTestFile File(LargeSql);
    Open(File);
    Table.FetchAll();
    ASSERT_EQ(Table.RecordCount(), 600);
    EXPECT_FALSE(Table.AllValuesRead());
    File.Exec("UPDATE data SET memo = 'changed', photo = x'0102', name = 'renamed' WHERE id = 13;"
              "DELETE FROM data WHERE id IN (8, 599);"
              "UPDATE data SET memo = 'moved' WHERE id = 9;");
    for (int Id = 1; Id <= 600; ++Id) {
        if (Id == 13) {
            // Its name changed too: the row can no longer be told from another one.
            ExpectCell(Id, FMemo, Variant());
            ExpectCell(Id, FPhoto, Variant());
            ExpectCell(Id, FName, Variant(QStringLiteral("n13")));
        } else if (Id == 8 || Id == 599) {
            ExpectCell(Id, FMemo, Variant());
            ExpectCell(Id, FPhoto, Variant());
            ExpectCell(Id, FNote, Variant(QStringLiteral("note %1").arg(Id)));
        } else if (Id == 9) {
            ExpectCell(Id, FMemo, Variant(QStringLiteral("moved")));
        } else {
            ExpectCell(Id, FMemo, ExpectedMemo(Id));
            ExpectCell(Id, FPhoto, ExpectedPhoto(Id));
            ExpectCell(Id, FNote, Variant(QStringLiteral("note %1").arg(Id)));
        }
    }
    EXPECT_TRUE(Table.AllValuesRead());
    // Read once: a later change of the file no longer shows.
    File.Exec("UPDATE data SET memo = 'later' WHERE id = 10;");
    ExpectCell(10, FMemo, ExpectedMemo(10));
    // The current record's fields read the same way.
    Table.SetRecNo(11);
    EXPECT_EQ(Table.FieldByName("memo")->Value(), ExpectedMemo(11));
    EXPECT_TRUE(Log.Cells.empty());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// In any order (read whole when it opens) and after inserts and deletes moved records,
// each record reads its own row's cells.
TEST_F(SqliteDeferredTest, EveryRecordReadsItsOwnRowInAnyOrder)
{
    for (const char *Order : {"", "note", "name;id"}) {
        SCOPED_TRACE(Order);
        const TSqliteTestFile File(LargeSql);
        Open(File, QString::fromLatin1(Order));
        Table.FetchAll();
        ASSERT_FALSE(Table.AllValuesRead());
        // Records move: one deleted, one inserted near the top.
        Table.SetRecNo(3);
        Table.Delete();
        Table.SetRecNo(2);
        Table.Insert();
        Table.FieldByName("memo")->SetValue(Variant(QStringLiteral("inserted")));
        Table.Post();
        int Inserted = 0;
        for (int RecNo = 1; RecNo <= Table.RecordCount(); ++RecNo) {
            const int64_t Id = Table.GetFieldValue(RecNo, FId).ToInt64();
            SCOPED_TRACE(testing::Message() << "record " << RecNo << ", id " << Id);
            if (Id > 600) {
                ++Inserted;
                EXPECT_EQ(Table.GetFieldValue(RecNo, FMemo), Variant(QStringLiteral("inserted")));
                continue;
            }
            EXPECT_EQ(Table.GetFieldValue(RecNo, FMemo), ExpectedMemo(int(Id)));
            EXPECT_EQ(Table.GetFieldValue(RecNo, FPhoto), ExpectedPhoto(int(Id)));
        }
        EXPECT_EQ(Inserted, 1);
        EXPECT_EQ(Table.RecordCount(), 600);
        Table.Close();
        Connection.Close();
    }
}

// Tables whose row ids may name other rows later (no key, another primary key) read every
// cell when they fetch, as before.
TEST_F(SqliteDeferredTest, TablesWithoutARowIdKeyReadEveryCellWhenTheyFetch)
{
    for (const char *Create : {"CREATE TABLE data (name TEXT, photo BLOB, memo MEMO);",
                               "CREATE TABLE data (name TEXT PRIMARY KEY, photo BLOB, memo MEMO);",
                               "CREATE TABLE data (a INTEGER, name TEXT, photo BLOB, memo MEMO, PRIMARY KEY (a, name));"}) {
        SCOPED_TRACE(Create);
        Table.Close();
        Connection.Close();
        const QString Sql = QString::fromLatin1(Create)
                            + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                             "INSERT INTO data (name, photo, memo) SELECT 'n' || i, x'01', 'm' || i FROM n;");
        const TSqliteTestFile File(Sql.toUtf8().constData());
        Open(File);
        Table.FetchAll();
        EXPECT_TRUE(Table.AllValuesRead());
        File.Exec("UPDATE data SET memo = 'changed' WHERE name = 'n5'");
        const int Memo = Table.FieldByName("memo")->Index();
        EXPECT_EQ(Table.GetFieldValue(5, Memo), Variant(QStringLiteral("m5")));
    }
}

// Edit reads its record's large cells first: the edit buffer holds them, an edit of
// another field leaves them as they are, an edited memo is stored, and a record whose row
// another connection deleted is still a conflict.
TEST_F(SqliteDeferredTest, AnEditReadsItsRecordsLargeCellsAndConflictsStayConflicts)
{
    const TSqliteTestFile File(LargeSql);
    Open(File);
    Table.FetchAll();
    TField *Memo = Table.FieldByName("memo");
    TField *Photo = Table.FieldByName("photo");
    TField *Name = Table.FieldByName("name");

    Table.SetRecNo(4);
    Table.Edit();
    EXPECT_EQ(Memo->Value(), ExpectedMemo(4));
    EXPECT_EQ(Photo->Value(), ExpectedPhoto(4));
    Name->SetValue(Variant(QStringLiteral("four")));
    Table.Post();
    EXPECT_EQ(File.Dump("SELECT name, length(memo), typeof(photo) FROM data WHERE id = 4"),
              QStringList({"text:four|integer:5008|text:text"}));
    ExpectCell(4, FMemo, ExpectedMemo(4));

    Table.SetRecNo(300);
    Table.Edit();
    Memo->SetValue(Variant(QStringLiteral("Ändert")));
    Table.Post();
    EXPECT_EQ(File.Dump("SELECT memo FROM data WHERE id IN (299, 300, 301)"),
              QStringList({"text:memo 299", "text:Ändert", "null:"}));
    ExpectCell(300, FMemo, Variant(QStringLiteral("Ändert")));
    ExpectCell(301, FMemo, ExpectedMemo(301));

    File.Exec("DELETE FROM data WHERE id = 400");
    Table.SetRecNo(400);
    Table.Edit();
    EXPECT_TRUE(Memo->Value().IsEmpty());
    Memo->SetValue(Variant(QStringLiteral("lost?")));
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Post(); }),
              QStringLiteral("The record to update no longer exists in table 'data': another connection deleted or "
                             "changed it"));
    EXPECT_EQ(Table.State(), dsEdit);
    EXPECT_EQ(Memo->Value(), Variant(QStringLiteral("lost?")));
    Table.Cancel();
    EXPECT_EQ(File.Dump("SELECT count(*) FROM data WHERE id = 400 OR memo = 'lost?'"), QStringList({"integer:0"}));
}

// SQLite gives a deleted row's id to the next row inserted when it was the highest (and
// to a row inserted with that id): a record whose row went that way must never show the
// new row's large cells or store its edit there. Read when asked for, by the idle fetch or
// by Edit, a record reads its row's large cells only while the row still holds the
// record's other cells; otherwise they read as unassigned and an edit or a delete is a
// conflict that leaves the file as it was. Changes through another connection and through
// the table's own connection alike.
TEST_F(SqliteDeferredTest, ARowIdGivenToAnotherRowNeverShowsOrTakesThatRow)
{
    enum TRead { Asked, Idle, Edited };
    struct TCase
    {
        const char *Name;
        int Id;              // the record looked at
        const char *Foreign; // run after the fetch
        bool Own;            // through the table's own connection
        bool Lost;           // the record's row can no longer be told
        const char *Memo;    // what its memo reads otherwise (nullptr: as created)
    };
    const char *const Intruder = "INSERT INTO data (name, photo, memo, note) VALUES ('intruder', x'ff', 'not yours', 'x');";
    const std::string AtTheEnd = std::string("DELETE FROM data WHERE id = 600;") + Intruder;
    const TCase Cases[] = {
        {"the highest id given again", 600, AtTheEnd.c_str(), false, true, nullptr},
        {"the same through the own connection", 600, AtTheEnd.c_str(), true, true, nullptr},
        {"an id inserted again", 10,
         "DELETE FROM data WHERE id = 10; INSERT INTO data VALUES (10, 'intruder', x'ff', 'not yours', 'x');", false, true,
         nullptr},
        {"deleted", 20, "DELETE FROM data WHERE id = 20", false, true, nullptr},
        {"other cells changed", 30, "UPDATE data SET name = 'renamed' WHERE id = 30", false, true, nullptr},
        {"large cells changed", 40, "UPDATE data SET memo = 'new memo', photo = x'01' WHERE id = 40", false, false,
         "new memo"},
        {"another row changed", 50, "UPDATE data SET name = 'renamed' WHERE id = 1", false, false, nullptr},
        {"renumbering kept the ids", 60, "DELETE FROM data WHERE id = 59; VACUUM", false, false, nullptr},
    };
    for (const TRead Read : {Asked, Idle, Edited})
        for (const TCase &C : Cases) {
            SCOPED_TRACE(testing::Message() << C.Name << ", read " << int(Read));
            Table.Close();
            Connection.Close();
            const TSqliteTestFile File(LargeSql);
            Open(File);
            Table.FetchAll();
            ASSERT_FALSE(Table.AllValuesRead());
            if (C.Own)
                for (const QString &Statement : QString::fromLatin1(C.Foreign).split(';', Qt::SkipEmptyParts))
                    ExecSql(Connection.Handle(), Statement);
            else
                File.Exec(C.Foreign);
            const QString RowBefore = File.Dump(QStringLiteral("SELECT * FROM data WHERE id = %1").arg(C.Id).toUtf8().constData()).join('\n');
            // A lost row's large cells read as unassigned, but for NULLs: the fetch read those.
            const auto Lost = [&](const Variant &Fetched) { return Fetched.IsNull() ? Fetched : Variant(); };
            const Variant Memo = C.Lost ? Lost(ExpectedMemo(C.Id)) : C.Memo ? Variant(QString::fromLatin1(C.Memo)) : ExpectedMemo(C.Id);
            const Variant Photo = C.Lost ? Lost(ExpectedPhoto(C.Id)) : C.Memo ? Variant(QByteArray("\x01")) : ExpectedPhoto(C.Id);
            if (Read == Idle)
                ReadWhileIdle();
            TField *Name = Table.FieldByName("name");
            if (Read == Edited) {
                Table.SetRecNo(C.Id);
                Table.Edit();
                EXPECT_EQ(Table.FieldByName("memo")->Value(), Memo);
                EXPECT_EQ(Table.FieldByName("photo")->Value(), Photo);
                Name->SetValue(Variant(QStringLiteral("edited")));
                const std::optional<QString> Error = DatabaseErrorOf([&] { Table.Post(); });
                if (C.Lost) {
                    EXPECT_EQ(Error, QStringLiteral("The record to update no longer exists in table 'data': another "
                                                    "connection deleted or changed it"));
                    EXPECT_EQ(Table.State(), dsEdit);
                    Table.Cancel();
                    EXPECT_EQ(DatabaseErrorOf([&] { Table.Delete(); }),
                              QStringLiteral("The record to delete no longer exists in table 'data': another "
                                             "connection deleted or changed it"));
                    EXPECT_EQ(File.Dump(QStringLiteral("SELECT * FROM data WHERE id = %1").arg(C.Id).toUtf8().constData()).join('\n'),
                              RowBefore);
                } else {
                    EXPECT_FALSE(Error.has_value()) << Error->toStdString();
                    EXPECT_EQ(File.Dump(QStringLiteral("SELECT name FROM data WHERE id = %1").arg(C.Id).toUtf8().constData()),
                              QStringList{QStringLiteral("text:edited")});
                }
            }
            ExpectCell(C.Id, FMemo, Memo);
            ExpectCell(C.Id, FPhoto, Photo);
            // The records around it read their own rows.
            for (const int Id : {C.Id - 2, C.Id + 2})
                if (Id >= 2 && Id <= 598) {
                    ExpectCell(Id, FMemo, ExpectedMemo(Id));
                    ExpectCell(Id, FPhoto, ExpectedPhoto(Id));
                }
            EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        }
}

// With another connection's lock, a value read does not wait (the busy timeout here is an
// hour: a wait would hang the test): the cell reads as not read yet. The idle fetch reads
// it once the lock is gone and announces it. Edit waits, as a fetch on demand does.
TEST_F(SqliteDeferredTest, AForeignLockLeavesACellUnreadUntilTheIdleFetchReadsIt)
{
    const TSqliteTestFile File(LargeSql);
    Open(File);
    Table.FetchAll();
    Connection.SetBusyTimeout(3600 * 1000);
    sqlite3 *Other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File.Path().toUtf8().constData(), &Other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_TRUE(Table.GetFieldValue(5, FMemo).IsEmpty());
    EXPECT_TRUE(Table.GetFieldValue(5, FPhoto).IsEmpty());
    EXPECT_EQ(Table.GetFieldValue(5, FName), Variant(QStringLiteral("n5")));
    Table.SetRecNo(12);
    EXPECT_TRUE(Table.FieldByName("memo")->Value().IsEmpty());
    Connection.SetBusyTimeout(50);
    EXPECT_THROW(Table.Edit(), EDatabaseBusy);
    // What is locked, and that no edit began.
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Edit(); }),
              QStringLiteral("The database file '%1' is locked by another connection, so the large cells of the "
                             "record could not be read: the edit was not started")
                  .arg(File.Path()));
    EXPECT_EQ(Table.State(), dsBrowse);
    Connection.SetBusyTimeout(3600 * 1000);
    QTest::qWait(100); // the idle fetch meets the lock and waits for it to go
    EXPECT_TRUE(Table.GetFieldValue(5, FMemo).IsEmpty());
    EXPECT_TRUE(Log.Cells.empty());

    sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(Other);
    ReadWhileIdle();
    ASSERT_TRUE(Table.AllValuesRead());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    std::sort(Log.Cells.begin(), Log.Cells.end());
    EXPECT_EQ(Log.Cells, (std::vector<std::pair<int, int>>{{4, FPhoto}, {4, FMemo}, {11, FMemo}}));
    for (int Id = 1; Id <= 600; ++Id) {
        ExpectCell(Id, FMemo, ExpectedMemo(Id));
        ExpectCell(Id, FPhoto, ExpectedPhoto(Id));
    }
}

// Many value reads bracketed together (a grid sorting by a column) read the cells still in
// the file in one read transaction, nested brackets in the outermost one; under a foreign
// lock they do not wait either. The bracket leaves no transaction and no lock behind.
TEST_F(SqliteDeferredTest, ValueReadsTogetherLeaveNoTransactionBehind)
{
    const TSqliteTestFile File(LargeSql);
    Open(File);
    Table.FetchAll();
    Connection.SetBusyTimeout(3600 * 1000); // a wait would hang the test
    Table.BeginValueReads();
    Table.BeginValueReads();
    for (int Id = 1; Id <= 300; ++Id)
        ExpectCell(Id, FMemo, ExpectedMemo(Id));
    Table.EndValueReads();
    EXPECT_FALSE(sqlite3_get_autocommit(Connection.Handle())) << "the outermost bracket holds the reads";
    Table.EndValueReads();
    EXPECT_TRUE(sqlite3_get_autocommit(Connection.Handle()));
    EXPECT_NO_THROW(File.Exec("UPDATE data SET note = 'written' WHERE id = 1")); // no busy timeout: no lock left

    sqlite3 *Other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File.Path().toUtf8().constData(), &Other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Table.BeginValueReads();
    for (int Id = 301; Id <= 310; ++Id) // not read yet (a NULL the fetch read)
        ExpectCell(Id, FMemo, ExpectedMemo(Id).IsNull() ? Variant::Null() : Variant());
    Table.EndValueReads();
    EXPECT_TRUE(sqlite3_get_autocommit(Connection.Handle()));
    sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(Other);
    Table.SetRecNo(305);
    Table.Edit();
    Table.FieldByName("name")->SetValue(Variant(QStringLiteral("stored")));
    Table.Post();
    EXPECT_EQ(File.Dump("SELECT name FROM data WHERE id = 305"), QStringList({"text:stored"}));
    ExpectCell(305, FMemo, ExpectedMemo(305));
}

// Without a read, the idle fetch reads every large cell once the records are there, and
// leaves the file free for other connections' writes between its slices; equal byte
// arrays then share their bytes, as a fetch that reads them whole keeps them.
TEST_F(SqliteDeferredTest, TheIdleFetchReadsEveryLargeCellAndSharesEqualOnes)
{
    const TSqliteTestFile File(LargeSql);
    Open(File);
    QElapsedTimer Clock;
    Clock.start();
    int Slices = 0;
    while (!Table.AllValuesRead() && Clock.elapsed() < 20000 && Errors.isEmpty()) {
        QCoreApplication::processEvents();
        // A write without a busy timeout: it fails if the table still held the file.
        EXPECT_NO_THROW(File.Exec("UPDATE data SET name = name WHERE id = 1")) << "after slice " << Slices;
        ++Slices;
    }
    ASSERT_TRUE(Table.AllFetched());
    ASSERT_TRUE(Table.AllValuesRead());
    File.Exec("UPDATE data SET memo = 'later', photo = NULL");
    const char *Zeros = nullptr;
    for (int Id = 1; Id <= 600; ++Id) {
        ExpectCell(Id, FMemo, ExpectedMemo(Id));
        ExpectCell(Id, FPhoto, ExpectedPhoto(Id));
        if (Id % 6 == 2) {
            const char *Data = Table.GetFieldValue(Id, FPhoto).ToBytes().constData();
            if (!Zeros)
                Zeros = Data;
            EXPECT_EQ(Data, Zeros) << Id;
        }
    }
    EXPECT_TRUE(Log.Cells.empty());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Every place that goes back to a record's row by its row id after the fetch (a late read of
// large cells, Post and Delete of a record read whole, Delete of one whose large cells were
// never read, Post of a record this table inserted), under each change another connection
// makes to that row. A row deleted, replaced under its id or changed in its other cells is
// no longer the record's: its large cells read as unassigned and a change is a conflict that
// leaves the file as it was. A row whose own large cells changed, or that a VACUUM kept, is
// still the record's row and takes its change.
TEST_F(SqliteDeferredTest, EveryReturnToARowByItsIdProvesItIsTheRecordsRow)
{
    enum TPlace { ReadLate, PostAfterRead, DeleteAfterRead, DeleteUnread, PostInserted };
    struct TChange
    {
        const char *Name;
        const char *Sql; // %1: the record's row id
        bool Lost;
        const char *Memo; // what the row's memo holds afterwards when not lost (nullptr: as it was)
    };
    const TChange Changes[] = {
        {"deleted", "DELETE FROM data WHERE id = %1", true, nullptr},
        {"the highest id given again",
         "DELETE FROM data WHERE id = %1; INSERT INTO data (name, photo, memo, note) VALUES ('intruder', x'ff', "
         "'not yours', 'x')",
         true, nullptr},
        {"other cells changed", "UPDATE data SET note = 'changed' WHERE id = %1", true, nullptr},
        {"large cells changed", "UPDATE data SET memo = 'new memo', photo = x'01' WHERE id = %1", false, "new memo"},
        {"vacuumed", "DELETE FROM data WHERE id = 3; VACUUM", false, nullptr},
    };
    const QString UpdateConflict = QStringLiteral("The record to update no longer exists in table 'data': another "
                                                  "connection deleted or changed it");
    const QString DeleteConflict = QStringLiteral("The record to delete no longer exists in table 'data': another "
                                                  "connection deleted or changed it");
    for (const TPlace Place : {ReadLate, PostAfterRead, DeleteAfterRead, DeleteUnread, PostInserted})
        for (const TChange &C : Changes) {
            SCOPED_TRACE(testing::Message() << C.Name << ", place " << int(Place));
            Table.Close();
            Connection.Close();
            const TSqliteTestFile File(LargeSql);
            Open(File);
            Table.FetchAll();
            int Id = 600; // the highest: an insert by another connection is given its id
            Variant Memo = ExpectedMemo(Id);
            if (Place == PostInserted) {
                Table.Append();
                Table.FieldByName("name")->SetValue(Variant(QStringLiteral("mine")));
                Table.FieldByName("memo")->SetValue(Variant(QStringLiteral("my memo")));
                Table.Post();
                Id = int(Table.FieldByName("id")->Value().ToInt64());
                ASSERT_EQ(Id, 601);
                Memo = Variant(QStringLiteral("my memo"));
            } else if (Place != ReadLate && Place != DeleteUnread) {
                ExpectCell(Id, FMemo, Memo);
            }
            File.Exec(QString::fromLatin1(C.Sql).arg(Id).toUtf8().constData());
            const QByteArray RowQuery = QStringLiteral("SELECT * FROM data WHERE id = %1").arg(Id).toUtf8();
            const QStringList RowBefore = File.Dump(RowQuery.constData());
            const int Records = Table.RecordCount();
            Table.SetRecNo(Id);
            switch (Place) {
            case ReadLate:
                ExpectCell(Id, FMemo, C.Lost ? Variant() : C.Memo ? Variant(QString::fromLatin1(C.Memo)) : Memo);
                break;
            case PostAfterRead:
            case PostInserted: {
                Table.Edit();
                EXPECT_EQ(Table.FieldByName("memo")->Value(), Memo) << "read before the change, kept";
                Table.FieldByName("name")->SetValue(Variant(QStringLiteral("edited")));
                const std::optional<QString> Error = DatabaseErrorOf([&] { Table.Post(); });
                if (C.Lost) {
                    EXPECT_EQ(Error, UpdateConflict);
                    EXPECT_EQ(Table.State(), dsEdit);
                    Table.Cancel();
                    EXPECT_EQ(File.Dump(RowQuery.constData()), RowBefore);
                    ExpectCell(Id, FName, Variant(Place == PostInserted ? QStringLiteral("mine") : QStringLiteral("n600")));
                } else {
                    EXPECT_FALSE(Error.has_value()) << Error->toStdString();
                    EXPECT_EQ(File.Dump(QStringLiteral("SELECT name FROM data WHERE id = %1").arg(Id).toUtf8().constData()),
                              QStringList{QStringLiteral("text:edited")});
                    // What was stored, read back: the other connection's large cells show.
                    ExpectCell(Id, FMemo, C.Memo ? Variant(QString::fromLatin1(C.Memo)) : Memo);
                }
                break;
            }
            case DeleteAfterRead:
            case DeleteUnread: {
                const std::optional<QString> Error = DatabaseErrorOf([&] { Table.Delete(); });
                if (C.Lost) {
                    EXPECT_EQ(Error, DeleteConflict);
                    EXPECT_EQ(Table.RecordCount(), Records);
                    EXPECT_EQ(File.Dump(RowQuery.constData()), RowBefore);
                } else {
                    EXPECT_FALSE(Error.has_value()) << Error->toStdString();
                    EXPECT_EQ(Table.RecordCount(), Records - 1);
                    EXPECT_TRUE(File.Dump(RowQuery.constData()).isEmpty());
                }
                break;
            }
            }
            // The records that keep their rows go on working: read, edited and stored on their own row.
            ExpectCell(598, FMemo, ExpectedMemo(598));
            Table.SetRecNo(598);
            Table.Edit();
            Table.FieldByName("name")->SetValue(Variant(QStringLiteral("still mine")));
            EXPECT_NO_THROW(Table.Post());
            EXPECT_EQ(File.Dump("SELECT name FROM data WHERE id = 598"), QStringList{QStringLiteral("text:still mine")});
            EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        }
}

// A table whose only cells besides its row id are large ones: nothing read at the fetch
// could tell its row from another given the same id, so the large cells are read with the
// fetch and a change is stored only on a row that still holds every one of them.
TEST_F(SqliteDeferredTest, ARowWithNothingButLargeCellsIsToldByThemAll)
{
    struct TCase
    {
        const char *Name;
        const char *Foreign;
        bool Lost; // the record's row can no longer be told
    };
    const TCase Cases[] = {
        {"the highest id given again", "DELETE FROM data WHERE id = 300; INSERT INTO data (memo, photo) VALUES ('not yours', x'ff')", true},
        {"deleted", "DELETE FROM data WHERE id = 300", true},
        {"large cells changed", "UPDATE data SET memo = 'new memo' WHERE id = 300", true},
        {"vacuumed", "DELETE FROM data WHERE id = 3; VACUUM", false},
    };
    for (const bool Post : {false, true})
        for (const TCase &C : Cases) {
            SCOPED_TRACE(testing::Message() << C.Name << (Post ? ", posted" : ", read"));
            Table.Close();
            Connection.Close();
            const TSqliteTestFile File("CREATE TABLE data (id INTEGER PRIMARY KEY, memo MEMO, photo BLOB);"
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                       "INSERT INTO data SELECT i, 'memo ' || i, CAST(i AS BLOB) FROM n;");
            Open(File);
            Table.FetchAll();
            File.Exec(C.Foreign);
            const QStringList RowBefore = File.Dump("SELECT * FROM data WHERE id = 300");
            EXPECT_EQ(Table.GetFieldValue(300, 1), Variant(QStringLiteral("memo 300"))) << "never another row's";
            if (Post) {
                Table.SetRecNo(300);
                Table.Edit();
                Table.FieldByName("memo")->SetValue(Variant(QStringLiteral("edited")));
                const std::optional<QString> Error = DatabaseErrorOf([&] { Table.Post(); });
                if (C.Lost) {
                    EXPECT_EQ(Error, QStringLiteral("The record to update no longer exists in table 'data': another "
                                                    "connection deleted or changed it"));
                    Table.Cancel();
                    EXPECT_EQ(File.Dump("SELECT * FROM data WHERE id = 300"), RowBefore);
                } else {
                    EXPECT_FALSE(Error.has_value()) << Error->toStdString();
                    EXPECT_EQ(File.Dump("SELECT memo FROM data WHERE id = 300"), QStringList{QStringLiteral("text:edited")});
                }
            }
            EXPECT_EQ(Table.GetFieldValue(299, 1), Variant(QStringLiteral("memo 299")));
            EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        }
}

// A change this table stores may change other rows as well (a trigger, or a unique column
// that replaces the row holding the value, which SQLite counts nowhere): those count as
// changes made elsewhere. Here storing record 10 deletes the highest row, whose id the
// next record appended is given; record 600 then names a row that is not its own.
TEST_F(SqliteDeferredTest, RowsATriggerChangesAreNotTakenForTheRecordsOwn)
{
    enum TPlace { ReadLate, Posted, Deleted };
    struct TWay
    {
        const char *Name;
        std::string Sql;
        const char *Name10; // record 10's new name, which deletes row 600
    };
    std::string Replacing(LargeSql);
    Replacing.replace(Replacing.find("name TEXT"), 9, "name TEXT UNIQUE ON CONFLICT REPLACE");
    const TWay Ways[] = {
        {"trigger", std::string(LargeSql) + "CREATE TRIGGER purge AFTER UPDATE OF name ON data WHEN new.name = 'purge' "
                                            "BEGIN DELETE FROM data WHERE id = (SELECT max(id) FROM data); END;",
         "purge"},
        {"replaced", Replacing, "n600"},
    };
    for (const TWay &Way : Ways)
    for (const TPlace Place : {ReadLate, Posted, Deleted}) {
        SCOPED_TRACE(testing::Message() << Way.Name << ", place " << int(Place));
        Table.Close();
        Connection.Close();
        const TSqliteTestFile File(Way.Sql.c_str());
        Open(File);
        Table.FetchAll();
        Table.SetRecNo(10);
        Table.Edit();
        Table.FieldByName("name")->SetValue(Variant(QString::fromLatin1(Way.Name10)));
        Table.Post();
        Table.Append();
        Table.FieldByName("name")->SetValue(Variant(QStringLiteral("mine")));
        Table.FieldByName("memo")->SetValue(Variant(QStringLiteral("my memo")));
        Table.Post();
        ASSERT_EQ(File.Dump("SELECT id, name, memo FROM data WHERE id >= 599"),
                  (QStringList{QStringLiteral("integer:599|text:n599|text:Grüße 599 ") + QString(5000, QLatin1Char('x')),
                               QStringLiteral("integer:600|text:mine|text:my memo")}));
        const QStringList Before = File.Dump("SELECT * FROM data WHERE id = 600");
        Table.SetRecNo(600);
        ASSERT_EQ(Table.FieldByName("name")->Value(), Variant(QStringLiteral("n600")));
        switch (Place) {
        case ReadLate:
            ExpectCell(600, FMemo, Variant());
            break;
        case Posted:
            Table.Edit();
            Table.FieldByName("name")->SetValue(Variant(QStringLiteral("edited")));
            EXPECT_EQ(DatabaseErrorOf([&] { Table.Post(); }),
                      QStringLiteral("The record to update no longer exists in table 'data': another connection deleted "
                                     "or changed it"));
            Table.Cancel();
            break;
        case Deleted:
            EXPECT_EQ(DatabaseErrorOf([&] { Table.Delete(); }),
                      QStringLiteral("The record to delete no longer exists in table 'data': another connection deleted "
                                     "or changed it"));
            break;
        }
        EXPECT_EQ(File.Dump("SELECT * FROM data WHERE id = 600"), Before);
        // The appended record is the row's own.
        ExpectCell(601, FMemo, Variant(QStringLiteral("my memo")));
        ExpectCell(599, FMemo, ExpectedMemo(599));
    }
}
