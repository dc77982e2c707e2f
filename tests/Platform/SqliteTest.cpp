#include "KestDataLink.h"
#include "KestDateTime.h"
#include "KestSqlite.h"
#include "KestSqliteStatement.h"

#include "SqliteTestFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <charconv>
#include <cstring>
#include <functional>
#include <optional>

namespace {

class SqliteTest : public ::testing::Test
{
protected:
    // Opens Table on File (or on the given table name).
    void Open(const TSqliteTestFile &On, const QString &TableName = QStringLiteral("data"),
              const QString &IndexFieldNames = QString())
    {
        Table.Close();
        Connection.Close();
        Connection.SetDatabase(On.Path());
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(TableName);
        Table.SetIndexFieldNames(IndexFieldNames);
        Table.Open();
    }

    TField *Field(const char *Name) const { return Table.FieldByName(QString::fromLatin1(Name)); }

    QStringList Column(int FieldIndex) const
    {
        QStringList Values;
        for (int RecNo = 1; RecNo <= Table.RecordCount(); ++RecNo)
            Values << Table.GetFieldValue(RecNo, FieldIndex).ToString();
        return Values;
    }

    TSqliteConnection Connection;
    TSqliteTable Table;
};

const char *const Catalogue = "CREATE TABLE data (id INTEGER PRIMARY KEY, code TEXT UNIQUE, "
                              "name TEXT NOT NULL, note TEXT DEFAULT 'n/a', qty INTEGER CHECK (qty >= 0), born DATE);"
                              "INSERT INTO data (code, name, qty, born) VALUES "
                              "('A1', 'Anna', 3, '1990-05-17'), ('B2', 'Bert', 1, NULL), ('C3', 'Cleo', 2, '2001-12-31');";

} // namespace

TEST_F(SqliteTest, OpeningNeverCreatesADatabase)
{
    const TSqliteTestFile File("CREATE TABLE data (x);");
    const QString Missing = File.DirPath() + QStringLiteral("/missing.sqlite");
    Connection.SetDatabase(Missing);
    EXPECT_EQ(DatabaseErrorOf([&] { Connection.Open(); }),
              QStringLiteral("Database file '%1' does not exist").arg(Missing));
    EXPECT_FALSE(Connection.Connected());
    EXPECT_FALSE(QFile::exists(Missing));

    Connection.SetDatabase(File.DirPath());
    EXPECT_EQ(DatabaseErrorOf([&] { Connection.Open(); }),
              QStringLiteral("Database path '%1' is not a file").arg(File.DirPath()));

    const QString Text = File.DirPath() + QStringLiteral("/notes.txt");
    QFile Notes(Text);
    ASSERT_TRUE(Notes.open(QIODevice::WriteOnly));
    Notes.write(QByteArray(4096, 'x'));
    Notes.close();
    Connection.SetDatabase(Text);
    EXPECT_EQ(DatabaseErrorOf([&] { Connection.Open(); }),
              QStringLiteral("Cannot open database file '%1': file is not a database").arg(Text));
    EXPECT_FALSE(Connection.Connected());

    Connection.SetDatabase(File.Path());
    Connection.Open();
    EXPECT_TRUE(Connection.Connected());
    EXPECT_FALSE(Connection.ReadOnly());
    EXPECT_THROW(Connection.SetDatabase(Missing), EDatabaseError);
}

// Asked to, Open makes a new database where no file is (its folder must exist); a file
// that is there is opened as it is, never made anew.
TEST_F(SqliteTest, AMissingFileIsCreatedOnlyWhenAsked)
{
    const TSqliteTestFile File("CREATE TABLE data (x); INSERT INTO data VALUES (7);");
    const QString Fresh = File.DirPath() + QStringLiteral("/fresh.sqlite");
    Connection.SetCreateIfMissing(true);
    Connection.SetDatabase(Fresh);
    Connection.Open();
    EXPECT_TRUE(QFile::exists(Fresh));
    ExecSql(Connection.Handle(), QStringLiteral("CREATE TABLE fleet (name TEXT, seats INTEGER)"));
    ExecSql(Connection.Handle(), QStringLiteral("INSERT INTO fleet VALUES ('Comet', 44)"));
    Connection.Close();
    Connection.Open(); // again: the file made before, with its rows
    Table.SetConnection(&Connection);
    Table.SetTableName(QStringLiteral("fleet"));
    Table.Open();
    EXPECT_EQ(Table.RecordCount(), 1);
    Table.Close();
    Connection.Close();

    Connection.SetDatabase(File.Path());
    Connection.Open();
    Table.SetTableName(QStringLiteral("data"));
    Table.Open();
    EXPECT_EQ(Table.GetFieldValue(1, 0), Variant(7));
    Table.Close();
    Connection.Close();

    const QString NoFolder = File.DirPath() + QStringLiteral("/no/such/folder.sqlite");
    Connection.SetDatabase(NoFolder);
    const std::optional<QString> Error = DatabaseErrorOf([&] { Connection.Open(); });
    ASSERT_TRUE(Error.has_value());
    EXPECT_TRUE(Error->startsWith(QStringLiteral("Cannot open database file '%1': ").arg(NoFolder))) << Error->toStdString();
    EXPECT_FALSE(Connection.Connected());
}

// A relative path is named by its absolute path in every message, as it was resolved when
// the connection opened (the current folder may change later).
TEST_F(SqliteTest, MessagesNameTheFileByItsAbsolutePath)
{
    const TSqliteTestFile File("CREATE TABLE data (k TEXT PRIMARY KEY, v);"
                               "INSERT INTO data VALUES ('a', 1);");
    const QString Before = QDir::currentPath();
    const auto Restore = qScopeGuard([&] { QDir::setCurrent(Before); });
    ASSERT_TRUE(QDir::setCurrent(File.DirPath()));
    const QString Folder = QDir::currentPath(); // as the system spells it

    Connection.SetDatabase(QStringLiteral("missing.sqlite"));
    EXPECT_EQ(DatabaseErrorOf([&] { Connection.Open(); }),
              QStringLiteral("Database file '%1/missing.sqlite' does not exist").arg(Folder));
    Connection.SetDatabase(QStringLiteral("test.sqlite"));
    Connection.Open();
    Table.SetConnection(&Connection);
    Table.SetTableName(QStringLiteral("nosuch"));
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Open(); }),
              QStringLiteral("Table 'nosuch' not found in database '%1/test.sqlite'").arg(Folder));
    Table.SetTableName(QStringLiteral("data"));
    Table.Open();

    ASSERT_TRUE(QDir::setCurrent(Before));
    ASSERT_TRUE(QFile::remove(File.Path()));
    Table.Edit();
    Field("v")->SetValue(2);
    const std::optional<QString> Error = DatabaseErrorOf([&] { Table.Post(); });
    ASSERT_TRUE(Error.has_value());
    EXPECT_TRUE(Error->startsWith(QStringLiteral("The database file '%1/test.sqlite' no longer exists").arg(Folder)))
        << Error->toStdString();
    Table.Cancel();
}

TEST_F(SqliteTest, TablesThatCannotOpenSayWhy)
{
    const TSqliteTestFile File("CREATE TABLE data (x); CREATE VIEW seen AS SELECT x FROM data;"
                               "CREATE TABLE keyed (k TEXT PRIMARY KEY, v) WITHOUT ROWID;");
    Table.SetTableName(QStringLiteral("data"));
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Open(); }), QStringLiteral("Table 'data' has no connection"));
    Table.SetConnection(&Connection);
    Connection.SetDatabase(File.Path());
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Open(); }), QStringLiteral("The connection of table 'data' is not open"));
    Connection.Open();

    struct TCase
    {
        const char *TableName;
        QString Message;
    };
    const TCase Cases[] = {
        {"nosuch", QStringLiteral("Table 'nosuch' not found in database '%1'").arg(File.Path())},
        {"", QStringLiteral("No table name given")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.TableName);
        Table.SetTableName(QString::fromLatin1(C.TableName));
        EXPECT_EQ(DatabaseErrorOf([&] { Table.Open(); }), C.Message);
        EXPECT_FALSE(Table.Active());
        EXPECT_EQ(Table.FieldCount(), 0);
    }
    Table.SetTableName(QStringLiteral("DATA")); // names match without regard to case
    Table.Open();
    EXPECT_EQ(DatabaseErrorOf([&] { Table.SetTableName(QStringLiteral("other")); }),
              QStringLiteral("Cannot change the table name of the open table 'DATA'"));
    Connection.Close(); // closes its tables first
    EXPECT_FALSE(Table.Active());
}

// A view opens with all its rows, read-only: a change is refused and the file keeps what
// it holds.
TEST_F(SqliteTest, ViewsOpenReadOnly)
{
    const TSqliteTestFile File("CREATE TABLE data (x INTEGER, y TEXT);"
                               "INSERT INTO data VALUES (3, 'c'), (1, 'a'), (2, 'b');"
                               "CREATE VIEW seen AS SELECT x, upper(y) AS big FROM data WHERE x > 1;");
    struct TCase
    {
        const char *Order; // IndexFieldNames
        QStringList First, Second;
    };
    const TCase Cases[] = {
        {"", {"3", "2"}, {"C", "B"}},
        {"x", {"2", "3"}, {"B", "C"}},
    };
    const QStringList Before = File.Dump("SELECT * FROM data");
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Order);
        Open(File, QStringLiteral("seen"), QString::fromLatin1(C.Order));
        EXPECT_TRUE(Table.AllFetched());
        EXPECT_EQ(Column(0), C.First);
        EXPECT_EQ(Column(1), C.Second);
        EXPECT_FALSE(Table.CanModify());
        EXPECT_TRUE(DatabaseErrorOf([&] { Table.Edit(); }).has_value());
        EXPECT_TRUE(DatabaseErrorOf([&] { Table.Append(); }).has_value());
        EXPECT_TRUE(DatabaseErrorOf([&] { Table.Delete(); }).has_value());
        EXPECT_EQ(Table.State(), dsBrowse);
        EXPECT_EQ(File.Dump("SELECT * FROM data"), Before);
    }
    Open(File); // a plain table again is writable
    EXPECT_TRUE(Table.CanModify());
}

// A table WITHOUT ROWID is read whole and changed through its primary key: an edit, a
// changed key (after which the record is found by its new key), an insert (the key given
// by the user, as nothing generates it), a delete, and the refusals, each checked in the
// file.
TEST_F(SqliteTest, TablesWithoutRowIdsChangeByTheirKey)
{
    const TSqliteTestFile File(
        "CREATE TABLE keyed (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
        "INSERT INTO keyed VALUES ('b', 2), ('a', 1);"
        "CREATE TABLE numbered (n INTEGER PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
        "INSERT INTO numbered VALUES (20, 2), (10, 1);"
        "CREATE TABLE pair (v INTEGER, b DATE, a TEXT, PRIMARY KEY (b, a)) WITHOUT ROWID;"
        "INSERT INTO pair VALUES (2, '2024-02-01', 'x'), (1, '2024-01-01', 'x');");
    struct TCase
    {
        const char *Name;
        const char *Key;                // the key field to change (the first in field order)
        Variant SecondKey, NewKey, ThirdKey; // key values: the second record's, a new one, another new one
        const char *Order;              // how to dump the table: its key order
        QStringList AfterEdits;         // the file after the edits of record 1
    };
    const QDate Jan = QDate(2024, 1, 1);
    const TCase Cases[] = {
        {"keyed", "k", "b", "c", "d", "k", {"text:b|integer:2", "text:c|integer:11"}},
        {"numbered", "n", 20, 30, 40, "n", {"integer:20|integer:2", "integer:30|integer:11"}},
        {"pair", "b", Variant::FromDateTime(QDateToDateTime(Jan.addDays(31))),
         Variant::FromDateTime(QDateToDateTime(Jan.addDays(59))), Variant::FromDateTime(QDateToDateTime(Jan.addDays(90))),
         "b, a", {"integer:2|text:2024-02-01|text:x", "integer:11|text:2024-02-29|text:x"}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QByteArray Dump = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(C.Name), QLatin1String(C.Order)).toUtf8();
        Open(File, QString::fromLatin1(C.Name));
        ASSERT_TRUE(Table.CanModify());
        EXPECT_FALSE(Field(C.Key)->ReadOnly());
        EXPECT_TRUE(Field(C.Key)->Required()); // a key of a table WITHOUT ROWID is NOT NULL

        // An edit of the first record, then of its key, then of the record under its new key.
        Table.SetRecNo(1);
        Table.Edit();
        Field("v")->SetValue(10);
        Table.Post();
        Table.Edit();
        Field(C.Key)->SetValue(C.NewKey);
        Table.Post();
        EXPECT_TRUE(Field(C.Key)->Value() == C.NewKey);
        Table.Edit();
        Field("v")->SetValue(11);
        Table.Post();
        EXPECT_EQ(File.Dump(Dump.constData()), C.AfterEdits);

        // A key another row has is refused, the edit kept and the file unchanged.
        Table.Edit();
        Field(C.Key)->SetValue(C.SecondKey);
        const std::optional<QString> Taken = DatabaseErrorOf([&] { Table.Post(); });
        ASSERT_TRUE(Taken.has_value());
        EXPECT_TRUE(Taken->contains(QLatin1String("UNIQUE constraint failed"))) << Taken->toStdString();
        EXPECT_EQ(Table.State(), dsEdit);
        Table.Cancel();
        EXPECT_EQ(File.Dump(Dump.constData()), C.AfterEdits);

        // An insert needs its key; given one it is stored and read back.
        Table.Append();
        Field("v")->SetValue(5);
        const std::optional<QString> NoKey = DatabaseErrorOf([&] { Table.Post(); });
        ASSERT_TRUE(NoKey.has_value());
        EXPECT_TRUE(NoKey->contains(QStringLiteral("'%1'").arg(QLatin1String(C.Key)))) << NoKey->toStdString();
        Field(C.Key)->SetValue(C.ThirdKey);
        if (QLatin1String(C.Name) == QLatin1String("pair"))
            Field("a")->SetValue("y");
        Table.Post();
        EXPECT_EQ(Table.State(), dsBrowse);
        EXPECT_EQ(File.Dump(Dump.constData()).size(), 3);
        EXPECT_EQ(File.Dump(Dump.constData()).mid(0, 2), C.AfterEdits);
        Table.Edit(); // the new record is found by its key as well
        Field("v")->SetValue(6);
        Table.Post();
        EXPECT_TRUE(File.Dump(Dump.constData()).last().contains(QLatin1String("integer:6"))) << File.Dump(Dump.constData()).last().toStdString();

        // Deleting the record under its changed key removes that row alone.
        for (Table.First(); !Table.Eof() && !(Field(C.Key)->Value() == C.NewKey); Table.Next()) {
        }
        ASSERT_FALSE(Table.Eof());
        Table.Delete();
        const QStringList Left = File.Dump(Dump.constData());
        ASSERT_EQ(Left.size(), 2);
        EXPECT_EQ(Left.first(), C.AfterEdits.first());

        // A row another connection deleted is a conflict, the edit kept.
        Table.First();
        const QByteArray DeleteFirst = QStringLiteral("DELETE FROM %1 WHERE v = 2").arg(QLatin1String(C.Name)).toUtf8();
        File.Exec(DeleteFirst.constData());
        ASSERT_EQ(Field("v")->Value().ToString(), QStringLiteral("2"));
        Table.Edit();
        Field("v")->SetValue(3);
        EXPECT_EQ(DatabaseErrorOf([&] { Table.Post(); }),
                  QStringLiteral("The record to update no longer exists in table '%1': another connection deleted or "
                                 "changed it").arg(QLatin1String(C.Name)));
        EXPECT_EQ(Table.State(), dsEdit);
        Table.Cancel();
        EXPECT_EQ(DatabaseErrorOf([&] { Table.Delete(); }),
                  QStringLiteral("The record to delete no longer exists in table '%1': another connection deleted or "
                                 "changed it").arg(QLatin1String(C.Name)));
        EXPECT_EQ(File.Dump(Dump.constData()).size(), 1);
    }
}

TEST_F(SqliteTest, DeclaredTypesBecomeFieldTypes)
{
    const TSqliteTestFile File(
        "CREATE TABLE data (id INTEGER PRIMARY KEY, i INT NOT NULL, b BIGINT, r REAL, d DOUBLE PRECISION, "
        "f FLOAT, n NUMERIC, m DECIMAL(10,2), wide DECIMAL(20,6), c CURRENCY, s VARCHAR(40), t TEXT, "
        "cl CLOB, bl BLOB, img IMAGE, dt DATETIME, ts TIMESTAMP, da DATE, ti TIME, bo BOOLEAN, untyped, "
        "g INTEGER GENERATED ALWAYS AS (i * 2) VIRTUAL, def TEXT NOT NULL DEFAULT 'x');"
        "CREATE TABLE pair (a INTEGER, b INTEGER, PRIMARY KEY (a, b));");
    Open(File);
    struct TCase
    {
        const char *Name;
        TFieldType Type;
        int Size, Precision;
        bool ReadOnly, Required;
        TAutoRefreshFlag AutoGenerate;
    };
    const TCase Cases[] = {
        {"id", ftAutoInc, 0, 0, true, false, arAutoInc},
        {"i", ftInteger, 0, 0, false, true, arNone},
        {"b", ftLargeint, 0, 0, false, false, arNone},
        {"r", ftFloat, 0, 15, false, false, arNone},
        {"d", ftFloat, 0, 15, false, false, arNone},
        {"f", ftFloat, 0, 15, false, false, arNone},
        {"n", ftFloat, 0, 15, false, false, arNone},
        {"m", ftCurrency, 2, 10, false, false, arNone},
        {"wide", ftFloat, 0, 20, false, false, arNone},
        {"c", ftCurrency, 4, 15, false, false, arNone},
        {"s", ftWideString, 40, 0, false, false, arNone},
        {"t", ftWideString, 0, 0, false, false, arNone},
        {"cl", ftWideMemo, 0, 0, false, false, arNone},
        {"bl", ftBlob, 0, 0, false, false, arNone},
        {"img", ftBlob, 0, 0, false, false, arNone},
        {"dt", ftDateTime, 0, 0, false, false, arNone},
        {"ts", ftDateTime, 0, 0, false, false, arNone},
        {"da", ftDate, 0, 0, false, false, arNone},
        {"ti", ftTime, 0, 0, false, false, arNone},
        {"bo", ftBoolean, 0, 0, false, false, arNone},
        {"untyped", ftWideString, 0, 0, false, false, arNone},
        {"g", ftInteger, 0, 0, true, false, arDefault},
        {"def", ftWideString, 0, 0, false, false, arNone},
    };
    ASSERT_EQ(Table.FieldCount(), int(std::size(Cases)));
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const TField *F = Field(C.Name);
        EXPECT_EQ(F->DataType(), C.Type);
        EXPECT_EQ(F->Size(), C.Size);
        if (const auto *Float = dynamic_cast<const TFloatField *>(F)) {
            EXPECT_EQ(Float->Precision(), C.Precision);
        }
        EXPECT_EQ(F->ReadOnly(), C.ReadOnly);
        EXPECT_EQ(F->Required(), C.Required);
        EXPECT_EQ(F->AutoGenerateValue(), C.AutoGenerate);
    }
    EXPECT_NE(dynamic_cast<const TIntegerField *>(Field("id")), nullptr);
    EXPECT_EQ(Field("i")->Alignment(), taRightJustify);
    EXPECT_EQ(Field("s")->Alignment(), taLeftJustify);
    EXPECT_TRUE(dynamic_cast<const TFloatField *>(Field("c"))->Currency());
    EXPECT_FALSE(dynamic_cast<const TFloatField *>(Field("r"))->Currency());
    EXPECT_NE(dynamic_cast<const TDateTimeField *>(Field("da")), nullptr);
    EXPECT_NE(dynamic_cast<const TBlobField *>(Field("cl")), nullptr);

    Open(File, QStringLiteral("pair")); // a key of two columns is no row id
    EXPECT_EQ(Field("a")->DataType(), ftInteger);
    EXPECT_FALSE(Field("a")->ReadOnly());
}

TEST_F(SqliteTest, ReadsEachCellAsTheKindItIsStoredIn)
{
    const TSqliteTestFile File(
        "CREATE TABLE data (v INTEGER, d DATE, bo BOOLEAN, c CURRENCY);"
        "INSERT INTO data VALUES (1, '2024-02-29', 0, 12.5), (2.5, 45351.25, 1, 3), ('abc', 'someday', 'true', 'n/a'),"
        "(NULL, NULL, 2, NULL), (x'0102', '2024-02-29T06:00:00Z', 'FALSE', 1.23456), (1099511627776, '06:30', NULL, 1e300);");
    Open(File);
    using enum TVarType;
    const Variant Expected[][4] = {
        {Variant(1), Variant::FromDateTime(45351.0), Variant(false), Variant(TCurrency{125000})},
        {Variant(2.5), Variant::FromDateTime(45351.25), Variant(true), Variant(TCurrency{30000})},
        {Variant("abc"), Variant("someday"), Variant(true), Variant("n/a")},
        {Variant::Null(), Variant::Null(), Variant(2), Variant::Null()},
        {Variant(QByteArray("\x01\x02")), Variant::FromDateTime(45351.25), Variant(false), Variant(TCurrency{12346})},
        {Variant(1099511627776LL), Variant::FromDateTime(EncodeTime(6, 30, 0, 0)), Variant::Null(), Variant(1e300)},
    };
    ASSERT_EQ(Table.RecordCount(), int(std::size(Expected)));
    for (int Row = 0; Row < Table.RecordCount(); ++Row)
        for (int Col = 0; Col < 4; ++Col) {
            SCOPED_TRACE(testing::Message() << "row " << Row << " column " << Col);
            const Variant Actual = Table.GetFieldValue(Row + 1, Col);
            EXPECT_EQ(Actual.Type(), Expected[Row][Col].Type()) << testing::PrintToString(Actual);
            EXPECT_EQ(Actual, Expected[Row][Col]) << testing::PrintToString(Actual);
        }
}

// A currency amount is stored so that it reads back as itself, as Currency: a whole one
// as an integer, one with a fraction as the nearest real where that real gives it back;
// an amount it would not give back is refused with the limit named, the file and the
// edit as they were. Reals other programs stored read as the amounts they round to,
// within the currency range (no longer below 9.2e14 only).
TEST_F(SqliteTest, AmountsAreStoredExactlyOrRefused)
{
    const TSqliteTestFile File("CREATE TABLE data (id INTEGER PRIMARY KEY, price MONEY, cost DECIMAL(19,4));"
                               "INSERT INTO data VALUES (1, 0, 0), (2, 920000000000000.5, -922337203685477.0), "
                               "(3, 922337203685477.625, 0.30000000000000004);");
    Open(File);
    enum TStored { Integer, Real, Refused };
    struct TCase
    {
        const char *Typed;
        TStored Stored; // the kind of cell the file holds, of the typed number exactly
    };
    const TCase Cases[] = {
        {"12.5", Real},
        {"-0.0001", Real},
        {"1234567890.1234", Real},
        {"920000000000000.5", Real},
        {"922337203685477", Integer},
        {"-922337203685477", Integer},
        {"1234567890123.4568", Real}, // the nearest real gives it back
        {"1234567890123.4567", Refused},
        {"922337203685477.5807", Refused},
        {"-922337203685477.5808", Refused},
    };
    // The cell of record 1 as stored: its kind and its number, exactly.
    const auto StoredCell = [&](const char *Column) {
        sqlite3 *Db = nullptr;
        sqlite3_open_v2(File.Path().toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *Query = nullptr;
        sqlite3_prepare_v2(Db, QStringLiteral("SELECT %1 FROM data WHERE id = 1").arg(Column).toUtf8().constData(), -1,
                           &Query, nullptr);
        sqlite3_step(Query);
        const int Kind = sqlite3_column_type(Query, 0);
        const Variant Value = Kind == SQLITE_INTEGER ? Variant::FromInteger(sqlite3_column_int64(Query, 0))
                                                     : Variant(sqlite3_column_double(Query, 0));
        sqlite3_finalize(Query);
        sqlite3_close(Db);
        return std::make_pair(Kind, Value);
    };
    for (const char *Column : {"price", "cost"})
        for (const TCase &C : Cases) {
            SCOPED_TRACE(testing::Message() << Column << " " << C.Typed);
            const QString Typed = QString::fromLatin1(C.Typed);
            const auto Before = StoredCell(Column);
            Table.SetRecNo(1);
            Table.Edit();
            const std::optional<QString> Error = DatabaseErrorOf([&] {
                Field(Column)->SetValue(Variant(Typed));
                Table.Post();
            });
            const Variant Amount(Variant(Typed).ToCurrency());
            if (C.Stored == Refused) {
                ASSERT_TRUE(Error.has_value());
                EXPECT_TRUE(Error->startsWith(QStringLiteral("The amount %1 cannot be stored exactly in field '%2': ")
                                                  .arg(Typed, QString::fromLatin1(Column))))
                    << Error->toStdString();
                EXPECT_TRUE(Error->contains(QLatin1String("15 significant digits"))) << Error->toStdString();
                EXPECT_EQ(Table.State(), dsEdit);
                EXPECT_EQ(Field(Column)->Value(), Amount);
                Table.Cancel();
                EXPECT_EQ(StoredCell(Column), Before);
                continue;
            }
            ASSERT_FALSE(Error.has_value()) << Error->toStdString();
            double Nearest = 0;
            std::from_chars(C.Typed, C.Typed + std::strlen(C.Typed), Nearest);
            EXPECT_EQ(StoredCell(Column), C.Stored == Integer ? std::make_pair(SQLITE_INTEGER, Variant(Typed.toLongLong()))
                                                              : std::make_pair(SQLITE_FLOAT, Variant(Nearest)));
            EXPECT_EQ(Field(Column)->Value().Type(), TVarType::varCurrency); // as read back
            EXPECT_EQ(Field(Column)->Value(), Amount);
            Open(File); // read afresh from the file
            EXPECT_EQ(Table.GetFieldValue(1, Field(Column)->Index()).Type(), TVarType::varCurrency);
            EXPECT_EQ(Table.GetFieldValue(1, Field(Column)->Index()), Amount);
        }
    EXPECT_EQ(Table.GetFieldValue(2, 1), Variant(TCurrency{9200000000000005000}));
    EXPECT_EQ(Table.GetFieldValue(2, 1).Type(), TVarType::varCurrency);
    EXPECT_EQ(Table.GetFieldValue(2, 2), Variant(TCurrency{-9223372036854770000}));
    EXPECT_EQ(Table.GetFieldValue(3, 1).Type(), TVarType::varDouble); // beyond the range
    EXPECT_EQ(Table.GetFieldValue(3, 2), Variant(TCurrency{3000}));
}

// What an edit stores is what its column declares and what the grid shows: an amount
// rounded to the column's decimals (half to even), a number's text as the number in a
// column without a type, a text no longer than the column's size.
TEST_F(SqliteTest, AnEditStoresWhatTheColumnDeclares)
{
    const TSqliteTestFile File("CREATE TABLE data (id INTEGER PRIMARY KEY, price DECIMAL(10,2), whole DECIMAL(10,0),"
                               " loose, code CHAR(3), name VARCHAR(20));"
                               "INSERT INTO data VALUES (1, 0, 0, 42, 'abc', 'x');");
    Open(File);
    struct TCase
    {
        const char *Column;
        Variant Typed;
        const char *Stored; // the cell as the file holds it, or a part of the refusal
        bool Refused = false;
    };
    const TCase Cases[] = {
        {"price", Variant(1234567.891), "real:1234567.89"},
        {"price", Variant(0.005), "integer:0"},
        {"price", Variant(0.015), "real:0.02"},
        {"price", Variant(-0.025), "real:-0.02"},
        {"price", Variant(123456789012.5), "real:123456789012.5"},
        {"price", Variant(QStringLiteral("19.999")), "integer:20"},
        {"whole", Variant(2.5), "integer:2"},
        {"whole", Variant(3.5), "integer:4"},
        {"loose", Variant(QStringLiteral("7")), "integer:7"},
        {"loose", Variant(7), "integer:7"},
        {"loose", Variant(QStringLiteral("-2.5")), "real:-2.5"},
        {"loose", Variant(QStringLiteral("007")), "text:007"},
        {"loose", Variant(QStringLiteral("1e3")), "text:1e3"},
        {"loose", Variant(QStringLiteral("seven")), "text:seven"},
        {"code", Variant(QStringLiteral("xyz")), "text:xyz"},
        {"code", Variant(QStringLiteral("abcd")), "is 4 characters long; the field holds at most 3", true},
        {"name", Variant(QString(20, QLatin1Char('n'))), "text:nnnnnnnnnnnnnnnnnnnn"},
        {"name", Variant(QString(21, QLatin1Char('n'))), "is 21 characters long; the field holds at most 20", true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Column << " " << C.Typed.ToString().toStdString());
        const QString Query = QStringLiteral("SELECT %1 FROM data").arg(QLatin1String(C.Column));
        const QStringList Before = File.Dump(Query.toUtf8().constData());
        Table.Edit();
        const std::optional<QString> Error = DatabaseErrorOf([&] {
            Field(C.Column)->SetValue(C.Typed);
            Table.Post();
        });
        if (C.Refused) {
            ASSERT_TRUE(Error.has_value());
            EXPECT_TRUE(Error->contains(QLatin1String(C.Stored))) << Error->toStdString();
            Table.Cancel();
            EXPECT_EQ(File.Dump(Query.toUtf8().constData()), Before);
            continue;
        }
        ASSERT_FALSE(Error.has_value()) << Error->toStdString();
        EXPECT_EQ(File.Dump(Query.toUtf8().constData()), QStringList({QString::fromUtf8(C.Stored)}));
        // The record holds what the file holds.
        const QString Shown = Field(C.Column)->Value().ToString();
        EXPECT_TRUE(QString::fromUtf8(C.Stored).endsWith(QLatin1Char(':') + Shown)) << Shown.toStdString();
    }
}

TEST_F(SqliteTest, EditedRecordsAreStoredAndReadBack)
{
    const TSqliteTestFile File(Catalogue);
    Open(File);
    Table.SetRecNo(2);
    Table.Edit();
    Field("name")->SetValue("Berta");
    Field("qty")->SetValue("12");
    Field("born")->SetValue(Variant::FromDateTime(45351.75)); // a date field keeps the day
    Field("note")->Clear();
    Table.Post();
    EXPECT_EQ(Field("qty")->Value(), Variant(12));
    EXPECT_EQ(Field("born")->Value(), Variant::FromDateTime(45351.0));
    EXPECT_TRUE(Field("note")->Value().IsNull());
    EXPECT_EQ(File.Dump("SELECT name, note, qty, born FROM data WHERE id = 2"),
              QStringList({"text:Berta|null:|integer:12|text:2024-02-29"}));

    // Posting an unchanged record writes nothing and is no error.
    Table.Edit();
    Table.Post();
    Open(File);
    EXPECT_EQ(Column(2), QStringList({"Anna", "Berta", "Cleo"}));
}

TEST_F(SqliteTest, AppendedRecordsGetTheirKeyAndDefaults)
{
    const TSqliteTestFile File(Catalogue);
    Open(File);
    Table.Append();
    Field("name")->SetValue("Dora");
    Field("code")->SetValue("D4");
    Table.Post();
    EXPECT_EQ(Table.RecordCount(), 4);
    EXPECT_EQ(Table.RecNo(), 4);
    EXPECT_EQ(Field("id")->Value(), Variant(4));
    EXPECT_EQ(Field("note")->Value(), Variant("n/a")); // not given: the default applies
    EXPECT_TRUE(Field("qty")->Value().IsNull());

    Table.SetRecNo(2);
    Table.Insert(); // before the current record
    Field("name")->SetValue("Emil");
    Table.Post();
    EXPECT_EQ(Table.RecNo(), 2);
    EXPECT_EQ(Field("id")->AsInteger(), 5);
    EXPECT_EQ(Column(2), QStringList({"Anna", "Emil", "Bert", "Cleo", "Dora"}));

    Open(File); // the file orders them by row id
    EXPECT_EQ(Column(2), QStringList({"Anna", "Bert", "Cleo", "Dora", "Emil"}));
    EXPECT_EQ(File.Dump("SELECT id, note FROM data WHERE id >= 4"),
              QStringList({"integer:4|text:n/a", "integer:5|text:n/a"}));
}

TEST_F(SqliteTest, DeletedRecordsLeaveTheFile)
{
    const TSqliteTestFile File(Catalogue);
    Open(File);
    Table.SetRecNo(2);
    Table.Delete();
    EXPECT_EQ(Table.RecordCount(), 2);
    EXPECT_EQ(Field("name")->AsString(), QStringLiteral("Cleo"));
    Table.Last();
    Table.Delete();
    EXPECT_EQ(Field("name")->AsString(), QStringLiteral("Anna"));
    EXPECT_EQ(File.Dump("SELECT name FROM data"), QStringList({"text:Anna"}));

    // A row that another connection removed already cannot be deleted again.
    File.Exec("DELETE FROM data");
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Delete(); }),
              QStringLiteral("The record to delete no longer exists in table 'data': another connection "
                             "deleted or changed it"));
    EXPECT_EQ(Table.RecordCount(), 1);
    EXPECT_EQ(Field("name")->AsString(), QStringLiteral("Anna"));
}

TEST_F(SqliteTest, RefusedChangesRollBackAndLeaveTheFileUnchanged)
{
    const TSqliteTestFile File(std::string(Catalogue)
                                   .append("CREATE TABLE log (what TEXT);"
                                           "CREATE TRIGGER logged AFTER UPDATE ON data BEGIN INSERT INTO log VALUES ('update'); END;"
                                           "CREATE TRIGGER kept BEFORE DELETE ON data WHEN old.code = 'A1' "
                                           "BEGIN SELECT RAISE(ABORT, 'Anna stays'); END;")
                                   .c_str());
    const char *const Everything = "SELECT * FROM data UNION ALL SELECT what, NULL, NULL, NULL, NULL, NULL FROM log";
    const QStringList Before = File.Dump(Everything);
    Open(File);

    struct TCase
    {
        const char *Name;
        std::function<void()> Change;
        QString Message;
    };
    const TCase Cases[] = {
        {"a duplicate key", [&] { Table.SetRecNo(2); Table.Edit(); Field("code")->SetValue("A1"); },
         QStringLiteral("UNIQUE constraint failed: data.code")},
        {"a failed check", [&] { Table.Append(); Field("name")->SetValue("Neg"); Field("qty")->SetValue(-1); },
         QStringLiteral("CHECK constraint failed: qty >= 0")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Change();
        const TDataSetState State = Table.State();
        EXPECT_EQ(DatabaseErrorOf([&] { Table.Post(); }), C.Message);
        EXPECT_EQ(Table.State(), State); // still editing, the edit kept for a correction
        Table.Cancel();
        EXPECT_EQ(Table.RecordCount(), 3);
        EXPECT_EQ(File.Dump(Everything), Before);
    }
    EXPECT_EQ(Column(1), QStringList({"A1", "B2", "C3"}));

    Table.First();
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Delete(); }), QStringLiteral("Anna stays"));
    EXPECT_EQ(Table.RecordCount(), 3);
    EXPECT_EQ(Field("name")->AsString(), QStringLiteral("Anna"));
    EXPECT_EQ(File.Dump(Everything), Before);

    // No transaction is left open: a corrected change is stored at once.
    Table.Edit();
    Field("qty")->SetValue(4);
    Table.Post();
    EXPECT_EQ(File.Dump("SELECT qty FROM data WHERE code = 'A1' UNION ALL SELECT count(*) FROM log"),
              QStringList({"integer:4", "integer:1"}));
}

namespace {

// A second connection to the file that holds a read transaction (a stepped SELECT
// inside BEGIN) while it lives, so that no other connection can commit.
class TReadTransaction
{
public:
    explicit TReadTransaction(const QString &Path)
    {
        sqlite3_open_v2(Path.toUtf8().constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(FDb, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(FDb, "SELECT * FROM data", -1, &FQuery, nullptr);
        EXPECT_EQ(sqlite3_step(FQuery), SQLITE_ROW);
    }
    ~TReadTransaction() { End(); }
    void End()
    {
        sqlite3_finalize(FQuery);
        FQuery = nullptr;
        sqlite3_close(FDb);
        FDb = nullptr;
    }

private:
    sqlite3 *FDb = nullptr;
    sqlite3_stmt *FQuery = nullptr;
};

// Counts each wait for a lock on Db (the first call of the busy handler per wait) and
// gives up at once instead of waiting out the timeout.
void CountLockWaits(sqlite3 *Db, int &Waits)
{
    sqlite3_busy_handler(
        Db,
        [](void *Counter, int Tries) {
            if (Tries == 0)
                ++*static_cast<int *>(Counter);
            return 0;
        },
        &Waits);
}

} // namespace

TEST_F(SqliteTest, ChangesThatCannotCommitAreReportedAndLeaveNoTransaction)
{
    const TSqliteTestFile File(Catalogue);
    const char *const Everything = "SELECT * FROM data";
    const QStringList Before = File.Dump(Everything);
    Open(File);
    int Waits = 0;
    CountLockWaits(Connection.Handle(), Waits);

    struct TCase
    {
        const char *Name;
        std::function<void()> Change;
        const char *NotDone;
        TDataSetState Kept; // the state the refused change leaves, its record kept
    };
    const TCase Cases[] = {
        {"an edit", [&] { Table.SetRecNo(2); Table.Edit(); Field("name")->SetValue("Berta"); Table.Post(); },
         "the edit was not stored", dsEdit},
        {"an append", [&] { Table.Append(); Field("name")->SetValue("Dora"); Table.Post(); },
         "the new record was not stored", dsInsert},
        {"a delete", [&] { Table.SetRecNo(3); Table.Delete(); }, "the record was not deleted", dsBrowse},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TReadTransaction Reader(File.Path());
        Waits = 0;
        // Which file, what was not done, and that the record is kept for another try.
        EXPECT_EQ(DatabaseErrorOf(C.Change),
                  QStringLiteral("The database file '%1' is locked by another connection (database is locked): %2; the "
                                 "record is kept to try again")
                      .arg(QFileInfo(File.Path()).absoluteFilePath(), QLatin1String(C.NotDone)));
        EXPECT_EQ(Waits, 1); // the lock is waited for once, not again by the rollback
        EXPECT_EQ(sqlite3_get_autocommit(Connection.Handle()), 1);
        EXPECT_EQ(Table.State(), C.Kept);
        EXPECT_EQ(Table.RecordCount(), 3);
        if (C.Kept != dsBrowse)
            EXPECT_EQ(Field("name")->AsString(), C.Kept == dsEdit ? "Berta" : "Dora");
        Table.Cancel();
        EXPECT_EQ(Column(2), QStringList({"Anna", "Bert", "Cleo"}));
        Reader.End();
        EXPECT_EQ(File.Dump(Everything), Before);
    }

    // Once the reader is gone, each change reaches the file at once.
    for (const TCase &C : Cases)
        C.Change();
    EXPECT_EQ(File.Dump("SELECT name FROM data"), QStringList({"text:Anna", "text:Berta", "text:Dora"}));
}

TEST_F(SqliteTest, ChangesAreRefusedWhileTheConnectionIsInsideATransaction)
{
    const TSqliteTestFile File(Catalogue);
    const QStringList Before = File.Dump("SELECT * FROM data");
    Open(File);
    ExecSql(Connection.Handle(), QStringLiteral("BEGIN"));
    const QString Refused =
        QStringLiteral("Table 'data' cannot be changed while its connection is inside an unfinished transaction");
    Table.SetRecNo(2);
    Table.Edit();
    Field("name")->SetValue("Berta");
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Post(); }), Refused);
    EXPECT_EQ(Table.State(), dsEdit);
    Table.Cancel();
    Table.Append();
    Field("name")->SetValue("Dora");
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Post(); }), Refused);
    Table.Cancel();
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Delete(); }), Refused);
    EXPECT_EQ(Column(2), QStringList({"Anna", "Bert", "Cleo"}));
    ExecSql(Connection.Handle(), QStringLiteral("COMMIT"));
    EXPECT_EQ(File.Dump("SELECT * FROM data"), Before);

    Table.SetRecNo(2);
    Table.Delete();
    EXPECT_EQ(File.Dump("SELECT name FROM data"), QStringList({"text:Anna", "text:Cleo"}));
}

TEST_F(SqliteTest, TextAndNamesNeverBecomeSql)
{
    const TSqliteTestFile File("CREATE TABLE \"odd \"\"name\"\"; --\" (id INTEGER PRIMARY KEY, \"we'ird \"\"col\"\"\" TEXT);"
                               "INSERT INTO \"odd \"\"name\"\"; --\" VALUES (1, 'b'), (2, 'a');");
    const QString TableName = QStringLiteral("odd \"name\"; --");
    Open(File, TableName, QStringLiteral("we'ird \"col\""));
    EXPECT_EQ(Column(1), QStringList({"a", "b"}));

    const QString Hostile = QStringLiteral("O'Brien \"quoted\" '; DROP TABLE data; -- \u00e9\u4e2d");
    Table.Edit();
    Table.Fields(1)->SetValue(Hostile);
    Table.Post();
    Table.Append();
    Table.Fields(1)->SetValue(Hostile + QStringLiteral("2"));
    Table.Post();

    Open(File, TableName);
    EXPECT_EQ(Column(1), QStringList({"b", Hostile, Hostile + QStringLiteral("2")}));
}

TEST_F(SqliteTest, IndexFieldNamesOrderTheRecords)
{
    const TSqliteTestFile File("CREATE TABLE data (id INTEGER PRIMARY KEY, grp INTEGER, name TEXT);"
                               "INSERT INTO data (grp, name) VALUES (2, 'x'), (1, 'b'), (2, 'a'), (1, 'b'), (1, 'a');");
    Open(File, QStringLiteral("data"), QStringLiteral("GRP ; name"));
    EXPECT_EQ(Column(0), QStringList({"5", "2", "4", "3", "1"})); // ties keep the row id order
    Open(File, QStringLiteral("data"), QStringLiteral("name"));
    EXPECT_EQ(Column(0), QStringList({"3", "5", "2", "4", "1"}));
    EXPECT_EQ(DatabaseErrorOf([&] { Table.SetIndexFieldNames(QStringLiteral("id")); }),
              QStringLiteral("Cannot change the index field names of the open table 'data'"));

    Table.Close();
    Table.SetIndexFieldNames(QStringLiteral("name;nosuch"));
    EXPECT_EQ(DatabaseErrorOf([&] { Table.Open(); }), QStringLiteral("Index field 'nosuch' not found in table 'data'"));
    EXPECT_FALSE(Table.Active());
}

namespace {

// 1000 records: more than a table opens with, fetched in several slices.
const char *const Thousand = "CREATE TABLE data (id INTEGER PRIMARY KEY, name TEXT);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                             " INSERT INTO data SELECT i, 'r' || i FROM n;";
constexpr int OpenedWith = 256;

// Counts the dataset changes announced to the links.
class TChangeCountingLink : public TDataLink
{
public:
    int Changes = 0;

protected:
    void DataSetChanged() override { ++Changes; }
};

QStringList Numbers(int First, int Last)
{
    QStringList Result;
    for (int I = First; I <= Last; ++I)
        Result << QString::number(I);
    return Result;
}

} // namespace

TEST_F(SqliteTest, LargeTablesOpenWithTheirFirstRecordsAndFetchTheRestWhenIdle)
{
    const TSqliteTestFile File(Thousand);
    TDataSource Source;
    Source.SetDataSet(&Table);
    TChangeCountingLink Link;
    Link.SetDataSource(&Source);
    Open(File);
    EXPECT_EQ(Table.RecordCount(), OpenedWith);
    EXPECT_FALSE(Table.AllFetched());
    EXPECT_EQ(Column(0), Numbers(1, OpenedWith));

    ASSERT_TRUE(QTest::qWaitFor([&] { return Table.AllFetched(); }, 5000));
    EXPECT_EQ(Column(0), Numbers(1, 1000));
    EXPECT_EQ(Table.GetFieldValue(1000, 1), Variant("r1000"));
    EXPECT_EQ(Table.RecNo(), 1) << "the cursor stays where it was";
    // One announcement per slice of records, not per record.
    EXPECT_GE(Link.Changes, 1);
    EXPECT_LE(Link.Changes, (1000 - OpenedWith + 255) / 256);

    // In another order than the row id's the table is read wholly when it opens.
    Open(File, QStringLiteral("data"), QStringLiteral("name"));
    EXPECT_TRUE(Table.AllFetched());
    EXPECT_EQ(Table.RecordCount(), 1000);
}

TEST_F(SqliteTest, WhatNeedsEveryRecordFetchesTheRestFirst)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Action;
        int Records; // at least this many fetched afterwards, exactly this many once all are
        int RecNo;   // afterwards
        bool NeedsAll;
        const char *Check; // a query on the file through another connection
        QStringList Expected;
    };
    const std::vector<TCase> Cases = {
        {"last", [this] { Table.Last(); }, 1000, 1000, true, "SELECT count(*) FROM data", {"integer:1000"}},
        {"set record number", [this] { Table.SetRecNo(900); }, 900, 900, false, "SELECT count(*) FROM data",
         {"integer:1000"}},
        {"move past the fetched end", [this] { Table.MoveBy(600); }, 601, 601, false,
         "SELECT count(*) FROM data", {"integer:1000"}},
        {"edit and post",
         [this] {
             Table.SetRecNo(3);
             Table.Edit();
             Field("name")->SetValue("edited");
             Table.Post();
         },
         1000, 3, true, "SELECT id FROM data WHERE name = 'edited'", {"integer:3"}},
        {"append",
         [this] {
             Table.Append();
             Field("name")->SetValue("appended");
             Table.Post();
         },
         1001, 1001, true, "SELECT id, name FROM data WHERE id > 999", {"integer:1000|text:r1000", "integer:1001|text:appended"}},
        {"insert",
         [this] {
             Table.Insert();
             Field("name")->SetValue("inserted");
             Table.Post();
         },
         1001, 1, true, "SELECT count(*), max(id) FROM data", {"integer:1001|integer:1001"}},
        {"delete", [this] { Table.Delete(); }, 999, 1, true, "SELECT count(*), min(id) FROM data",
         {"integer:999|integer:2"}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TSqliteTestFile Copy(Thousand);
        Open(Copy);
        ASSERT_FALSE(Table.AllFetched());
        Case.Action();
        EXPECT_EQ(Table.RecNo(), Case.RecNo);
        EXPECT_EQ(Table.AllFetched(), Case.NeedsAll);
        if (Case.NeedsAll)
            EXPECT_EQ(Table.RecordCount(), Case.Records);
        else // fetched only as far as needed
            EXPECT_GE(Table.RecordCount(), Case.Records);
        QTest::qWait(20); // whatever the idle fetch still brings must not repeat a record
        ASSERT_TRUE(QTest::qWaitFor([&] { return Table.AllFetched(); }, 5000));
        QStringList Ids = Column(0);
        Ids.removeDuplicates();
        EXPECT_EQ(Ids.size(), Table.RecordCount());
        EXPECT_EQ(Table.RecordCount(), Case.NeedsAll ? Case.Records : 1000);
        EXPECT_EQ(Copy.Dump(Case.Check), Case.Expected);
    }
}

TEST_F(SqliteTest, ClosingDuringTheFetchStopsIt)
{
    const TSqliteTestFile File(Thousand);
    Open(File);
    Table.Close();
    QTest::qWait(20);
    EXPECT_FALSE(Table.Active());
    EXPECT_EQ(Table.RecordCount(), 0);

    Table.Open();
    EXPECT_EQ(Table.RecordCount(), OpenedWith);
    Connection.Close(); // closes its tables
    QTest::qWait(20);
    EXPECT_FALSE(Table.Active());

    {
        TSqliteTable Gone;
        Connection.Open();
        Gone.SetConnection(&Connection);
        Gone.SetTableName(QStringLiteral("data"));
        Gone.Open();
        EXPECT_FALSE(Gone.AllFetched());
    }
    QTest::qWait(20); // the destroyed table's fetch must not run
    Open(File);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Table.AllFetched(); }, 5000));
    EXPECT_EQ(Column(0), Numbers(1, 1000));
}

TEST_F(SqliteTest, RowsAnotherConnectionChangesBetweenFetchesComeOnce)
{
    const TSqliteTestFile File(Thousand);
    Open(File);
    // The table holds no read open between fetches, so another connection can write.
    File.Exec("DELETE FROM data WHERE id = 600; INSERT INTO data (name) VALUES ('late');"
              "INSERT INTO data (id, name) VALUES (0, 'before the fetched ones')");
    Table.FetchAll();
    QStringList Expected = Numbers(1, 1001);
    Expected.removeAll(QStringLiteral("600"));
    EXPECT_EQ(Column(0), Expected);
    EXPECT_EQ(Table.GetFieldValue(Table.RecordCount(), 1), Variant("late"));
}

namespace {

// k1..kN with v = i, in a table whose row ids VACUUM may renumber.
std::string Numbered(const char *Schema, int Rows)
{
    return std::string(Schema) + ";WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
           + std::to_string(Rows) + ") INSERT INTO data (k, v) SELECT 'k' || i, i FROM n;";
}

const char *const NoKey = "CREATE TABLE data (k TEXT, v INTEGER)";
const char *const TextKey = "CREATE TABLE data (k TEXT PRIMARY KEY, v INTEGER)";
const char *const RowIdKey = "CREATE TABLE data (id INTEGER PRIMARY KEY, k TEXT, v INTEGER)";

} // namespace

// An update or delete changes the row the record was read from, or fails and keeps the
// edit: row ids that another connection's VACUUM renumbered must not redirect it.
TEST_F(SqliteTest, ChangesReachExactlyTheRowReadOrReportAConflict)
{
    struct TCase
    {
        const char *Name;
        const char *Schema;
        const char *Foreign; // run by another connection after the table opened
        bool Delete;         // else the record's v becomes -1
        bool Conflict;
        QStringList Expected; // SELECT k, v FROM data ORDER BY k afterwards
    };
    const QStringList Untouched{"text:k1|integer:1", "text:k3|integer:3", "text:k4|integer:4"};
    const std::vector<TCase> Cases = {
        {"no key, renumbered", NoKey, "DELETE FROM data WHERE k = 'k2'; VACUUM", false, true, Untouched},
        {"no key, renumbered, delete", NoKey, "DELETE FROM data WHERE k = 'k2'; VACUUM", true, true, Untouched},
        {"no key, changed", NoKey, "UPDATE data SET v = 33 WHERE k = 'k3'", false, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k3|integer:33", "text:k4|integer:4"}},
        {"no key, unchanged", NoKey, "UPDATE data SET v = 44 WHERE k = 'k4'", false, false,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k3|integer:-1", "text:k4|integer:44"}},
        {"no key, deleted", NoKey, "DELETE FROM data WHERE k = 'k3'", false, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k4|integer:4"}},
        // The row id of a deleted last row goes to the next row inserted.
        {"no key, row id given again", NoKey, "DELETE FROM data WHERE rowid >= 3; INSERT INTO data (k, v) VALUES ('k9', 9)",
         false, true, {"text:k1|integer:1", "text:k2|integer:2", "text:k9|integer:9"}},
        {"no key, row id given again, delete", NoKey,
         "DELETE FROM data WHERE rowid >= 3; INSERT INTO data (k, v) VALUES ('k9', 9)", true, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k9|integer:9"}},
        {"text key, row id given again", TextKey,
         "DELETE FROM data WHERE rowid >= 3; INSERT INTO data (k, v) VALUES ('k9', 9)", false, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k9|integer:9"}},
        {"text key, row id given again, delete", TextKey,
         "DELETE FROM data WHERE rowid >= 3; INSERT INTO data (k, v) VALUES ('k9', 9)", true, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k9|integer:9"}},
        // The key tells the row: a change of its other cells leaves it the record's.
        {"text key, changed", TextKey, "UPDATE data SET v = 33 WHERE k = 'k3'", false, false,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k3|integer:-1", "text:k4|integer:4"}},
        {"text key, renumbered", TextKey, "DELETE FROM data WHERE k = 'k2'; VACUUM", false, false,
         {"text:k1|integer:1", "text:k3|integer:-1", "text:k4|integer:4"}},
        {"text key, renumbered, delete", TextKey, "DELETE FROM data WHERE k = 'k2'; VACUUM", true, false,
         {"text:k1|integer:1", "text:k4|integer:4"}},
        {"text key, deleted", TextKey, "DELETE FROM data WHERE k = 'k3'", false, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k4|integer:4"}},
        // A new row takes the id of the deleted highest one: the record's id names another row.
        {"row id key, id given again", RowIdKey, "DELETE FROM data WHERE id >= 3; INSERT INTO data (k, v) VALUES ('k9', 9)",
         false, true, {"text:k1|integer:1", "text:k2|integer:2", "text:k9|integer:9"}},
        {"row id key, id given again, delete", RowIdKey,
         "DELETE FROM data WHERE id >= 3; INSERT INTO data (k, v) VALUES ('k9', 9)", true, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k9|integer:9"}},
        {"row id key, deleted", RowIdKey, "DELETE FROM data WHERE k = 'k3'", true, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k4|integer:4"}},
        {"row id key, changed", RowIdKey, "UPDATE data SET v = 33 WHERE k = 'k3'", false, true,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k3|integer:33", "text:k4|integer:4"}},
        {"row id key, another changed", RowIdKey, "UPDATE data SET v = 44 WHERE k = 'k4'", false, false,
         {"text:k1|integer:1", "text:k2|integer:2", "text:k3|integer:-1", "text:k4|integer:44"}},
        {"row id key, renumbered", RowIdKey, "DELETE FROM data WHERE k = 'k2'; VACUUM", false, false,
         {"text:k1|integer:1", "text:k3|integer:-1", "text:k4|integer:4"}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TSqliteTestFile File(Numbered(Case.Schema, 4).c_str());
        Open(File);
        Table.SetRecNo(3);
        ASSERT_EQ(Field("k")->AsString(), QStringLiteral("k3"));
        File.Exec(Case.Foreign);
        const std::optional<QString> Error = DatabaseErrorOf([&] {
            if (Case.Delete) {
                Table.Delete();
            } else {
                Table.Edit();
                Field("v")->SetValue(-1);
                Table.Post();
            }
        });
        EXPECT_EQ(Error.has_value(), Case.Conflict) << Error.value_or(QString()).toStdString();
        if (Case.Conflict && !Case.Delete) {
            EXPECT_EQ(Table.State(), dsEdit) << "the edit is kept";
            EXPECT_EQ(Field("v")->AsInteger(), -1);
            Table.Cancel();
        }
        EXPECT_EQ(File.Dump("SELECT k, v FROM data ORDER BY k"), Case.Expected);
    }
}

// Another connection deletes rows before the fetched end and renumbers the rest while the
// table is still being fetched: the fetch notices, goes on after the last row it read and
// the records read so far are found again, so an edit reaches its own row.
TEST_F(SqliteTest, RenumberedRowIdsDuringTheFetchLoseNoRowAndMisdirectNoEdit)
{
    constexpr int Rows = 100000;
    const TSqliteTestFile File(Numbered(NoKey, Rows).c_str());
    Open(File);
    Table.SetRecNo(2048);
    ASSERT_FALSE(Table.AllFetched());
    File.Exec("DELETE FROM data WHERE v BETWEEN 101 AND 1100; VACUUM");

    Table.SetRecNo(1500);
    Table.Edit(); // fetches the rest first
    Field("v")->SetValue(-1);
    Table.Post();
    EXPECT_EQ(File.Dump("SELECT k FROM data WHERE v < 0"), QStringList{"text:k1500"});
    EXPECT_EQ(File.Dump("SELECT v FROM data WHERE k = 'k2500'"), QStringList{"integer:2500"});

    // Every row once: the rows deleted after they were read stay as read.
    ASSERT_TRUE(Table.AllFetched());
    ASSERT_EQ(Table.RecordCount(), Rows);
    for (int RecNo = 1; RecNo <= Rows; ++RecNo)
        if (Table.GetFieldValue(RecNo, 0).ToString() != QStringLiteral("k%1").arg(RecNo))
            FAIL() << "record " << RecNo << " is " << Table.GetFieldValue(RecNo, 0).ToString().toStdString();

    // A record whose row the other connection deleted is a conflict, never another row.
    Table.SetRecNo(500);
    EXPECT_TRUE(DatabaseErrorOf([&] { Table.Delete(); }).has_value());
    EXPECT_EQ(File.Dump("SELECT count(*) FROM data"), QStringList{"integer:99000"});
}

// Another connection holds the file locked for seven seconds while a large table is still
// being fetched: the event loop keeps running, and the fetch goes on by itself afterwards.
TEST_F(SqliteTest, AForeignLockNeitherFreezesTheEventLoopNorEndsTheFetch)
{
    constexpr int Rows = 100000;
    const TSqliteTestFile File("CREATE TABLE data (id INTEGER PRIMARY KEY, name TEXT);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                               " INSERT INTO data SELECT i, 'r' || i FROM n;");
    QStringList Errors;
    Table.OnFetchError = [&](TDataSet *, const QString &Message) { Errors << Message; };
    Open(File);
    sqlite3 *Other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File.Path().toUtf8().constData(), &Other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    QEventLoop Loop;
    bool Released = false;
    int FetchedDuringLock = -1;
    QTimer::singleShot(7000, [&] {
        FetchedDuringLock = Table.RecordCount();
        sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
        Released = true;
    });
    QTimer::singleShot(20000, &Loop, &QEventLoop::quit); // a fetch that never ends
    QElapsedTimer SinceTick;
    qint64 LongestGap = 0;
    QTimer Ticker;
    Ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Ticker, &QTimer::timeout, [&] {
        const qint64 Gap = SinceTick.restart();
        if (!Released)
            LongestGap = std::max(LongestGap, Gap);
        if (Released && Table.AllFetched())
            Loop.quit();
    });
    SinceTick.start();
    Ticker.start(1);
    Loop.exec();
    sqlite3_close(Other);

    RecordProperty("LongestEventLoopGapMilliseconds", int(LongestGap));
    // A wait for the lock inside the event loop would stop it for the busy timeout (5 s);
    // a second is far below that and far above what a loaded machine adds.
    EXPECT_LT(LongestGap, 1000) << "milliseconds without an event while the lock was held";
    EXPECT_EQ(FetchedDuringLock, OpenedWith);
    ASSERT_TRUE(Table.AllFetched());
    EXPECT_EQ(Column(0), Numbers(1, Rows));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// A fetch that cannot go on is not left silently partial: the dataset reports it.
TEST_F(SqliteTest, AnIdleFetchThatStopsForGoodIsReported)
{
    struct TCase
    {
        const char *Name;
        std::function<void(const TSqliteTestFile &)> Break;
        const char *Reason;
    };
    const std::vector<TCase> Cases = {
        {"table dropped", [](const TSqliteTestFile &File) { File.Exec("DROP TABLE data"); }, "no such table"},
        {"page damaged",
         [](const TSqliteTestFile &File) {
             QFile Data(File.Path());
             ASSERT_TRUE(Data.open(QIODevice::ReadWrite));
             // A leaf before the last (which opening reads for the highest row id).
             Data.seek(Data.size() - 2 * 4096);
             Data.write(QByteArray(4096, '\x5a'));
         },
         "malformed"},
    };
    // Rows of 200 bytes: the rows not read yet lie on pages of their own.
    const char *const Wide = "CREATE TABLE data (id INTEGER PRIMARY KEY, name TEXT);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                             " INSERT INTO data SELECT i, printf('%0200d', i) FROM n;";
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TSqliteTestFile File(Wide);
        QStringList Errors;
        Table.OnFetchError = [&](TDataSet *Sender, const QString &Message) {
            EXPECT_EQ(Sender, &Table);
            Errors << Message;
        };
        Open(File);
        Case.Break(File);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Errors.isEmpty(); }, 5000));
        QTest::qWait(20);
        ASSERT_EQ(Errors.size(), 1) << "reported once";
        EXPECT_TRUE(Errors.front().contains(QLatin1String(Case.Reason))) << Errors.front().toStdString();
        EXPECT_FALSE(Table.AllFetched());
        EXPECT_TRUE(DatabaseErrorOf([&] { Table.FetchAll(); }).has_value()) << "a fetch on demand throws";
        Table.OnFetchError = nullptr;
        Table.Close();
    }
}

TEST_F(SqliteTest, RepeatedBytesAreHeldOnceAndEveryByteArrayReadsBack)
{
    // "rep" cycles through four byte arrays (one empty) and a null; "uniq" is distinct on
    // every row, past the point where a load stops looking for repeats.
    const TSqliteTestFile File(
        "CREATE TABLE data (id INTEGER PRIMARY KEY, rep BLOB, uniq BLOB);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
        "INSERT INTO data SELECT i, CASE i % 5 WHEN 0 THEN x'00ff00' WHEN 1 THEN x'' WHEN 2 THEN NULL "
        "WHEN 3 THEN zeroblob(3000) ELSE x'01' END, CAST(printf('%06d', i) AS BLOB) FROM n;");
    Open(File);
    Table.FetchAll();
    ASSERT_EQ(Table.RecordCount(), 6000);
    const Variant Repeated[] = {Variant(QByteArray("\x00\xff\x00", 3)), Variant(QByteArray()), Variant::Null(),
                                Variant(QByteArray(3000, '\0')), Variant(QByteArray("\x01"))};
    const char *FirstData[5] = {};
    for (int Id = 1; Id <= 6000; ++Id) {
        SCOPED_TRACE(testing::Message() << "id " << Id);
        const Variant Rep = Table.GetFieldValue(Id, 1);
        const Variant &Expected = Repeated[Id % 5];
        ASSERT_EQ(Rep.Type(), Expected.Type());
        ASSERT_EQ(Rep, Expected);
        if (Rep.IsBytes() && !Rep.ToBytes().isEmpty()) {
            // A repeated value shares the first one's bytes.
            const char *&First = FirstData[Id % 5];
            if (!First)
                First = Rep.ToBytes().constData();
            ASSERT_EQ(Rep.ToBytes().constData(), First);
        }
        ASSERT_EQ(Table.GetFieldValue(Id, 2), Variant(QByteArray::number(Id).rightJustified(6, '0')));
    }
    // A stored byte array reads back, and the repeats of its old value keep theirs.
    Table.SetRecNo(1);
    Table.Edit();
    Field("rep")->SetValue(Variant(QByteArray("new")));
    Table.Post();
    EXPECT_EQ(Table.GetFieldValue(1, 1), Variant(QByteArray("new")));
    EXPECT_EQ(Table.GetFieldValue(6, 1), Repeated[1]);
    EXPECT_EQ(Table.GetFieldValue(5, 1), Repeated[0]);
    EXPECT_EQ(File.Dump("SELECT hex(rep) FROM data WHERE id IN (1, 5, 6)"),
              QStringList({"text:6E6577", "text:00FF00", "text:"}));
}
