// The background fetch of a SQLite table and the identification of its rows while
// another connection changes the file: every row arrives once, or the fetch says it
// cannot tell where it stood; an edit reaches its own row, or is a conflict.

#include "KestSqlite.h"
#include "KestSqliteStatement.h"

#include "SqliteTestFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

namespace SqliteFetch {

// Runs the event loop until Done holds or TimeoutMilliseconds pass; returns Done().
// Unlike QTest::qWaitFor it never sleeps, so each idle slice of a fetch follows the last.
bool RunUntil(const std::function<bool()> &Done, int TimeoutMilliseconds)
{
    QEventLoop Loop;
    QTimer Check;
    QObject::connect(&Check, &QTimer::timeout, [&] {
        if (Done())
            Loop.quit();
    });
    Check.start(0);
    QTimer::singleShot(TimeoutMilliseconds, &Loop, &QEventLoop::quit);
    if (!Done())
        Loop.exec();
    return Done();
}

// The kinds of table whose rows are told apart in different ways.
enum TTableKind { NoKey, EqualRows, CompositeKey, TextKey, IntegerKey };

const char *KindName(TTableKind Kind)
{
    static const char *const Names[] = {"no key", "no key, equal rows", "composite key", "text key",
                                        "integer primary key"};
    return Names[Kind];
}

// Row i (1-based, also its row id when written) of a table of the kind: unique values, or
// for EqualRows values that repeat every Period rows.
struct TRow
{
    QString K;
    qint64 V;
    QString W;
    QString Text() const { return QStringLiteral("%1|%2|%3").arg(K).arg(V).arg(W); }
};

TRow RowOf(TTableKind Kind, int I, int Period)
{
    if (Kind == EqualRows)
        return {QStringLiteral("d%1").arg(I % Period), I % Period, QStringLiteral("w%1").arg(I % Period)};
    return {QStringLiteral("k%1").arg(I), I, QStringLiteral("w%1").arg(I)};
}

std::string TableSql(TTableKind Kind, int Rows, int Period)
{
    static const char *const Schemas[] = {
        "CREATE TABLE data (k TEXT, v INTEGER, w TEXT)",
        "CREATE TABLE data (k TEXT, v INTEGER, w TEXT)",
        "CREATE TABLE data (k TEXT, v INTEGER, w TEXT, PRIMARY KEY (k, v))",
        "CREATE TABLE data (k TEXT PRIMARY KEY, v INTEGER, w TEXT)",
        "CREATE TABLE data (id INTEGER PRIMARY KEY, k TEXT, v INTEGER, w TEXT)",
    };
    const std::string N = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                          + std::to_string(Rows) + ") ";
    const std::string P = std::to_string(Period);
    const std::string Values = Kind == EqualRows
                                   ? "SELECT 'd' || (i % " + P + "), i % " + P + ", 'w' || (i % " + P + ") FROM n"
                                   : "SELECT 'k' || i, i, 'w' || i FROM n";
    return std::string(Schemas[Kind]) + ";" + N + "INSERT INTO data (k, v, w) " + Values + ";";
}

class SqliteFetchTest : public ::testing::Test
{
protected:
    void Open(const TSqliteTestFile &On)
    {
        Table.Close();
        Connection.Close();
        Connection.SetDatabase(On.Path());
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("data"));
        Table.Open();
    }

    TField *Field(const char *Name) const { return Table.FieldByName(QString::fromLatin1(Name)); }

    // Each record as "k|v|w".
    QStringList Records() const
    {
        const int K = Field("k")->Index(), V = Field("v")->Index(), W = Field("w")->Index();
        QStringList Result;
        for (int RecNo = 1; RecNo <= Table.RecordCount(); ++RecNo)
            Result << QStringLiteral("%1|%2|%3")
                          .arg(Table.GetFieldValue(RecNo, K).ToString(), Table.GetFieldValue(RecNo, V).ToString(),
                               Table.GetFieldValue(RecNo, W).ToString());
        return Result;
    }

    TSqliteConnection Connection;
    TSqliteTable Table;
};


// Another connection changes the table once Read records have arrived, then the idle
// fetch goes on. Every row the table holds when the fetch ends arrives exactly once (a
// row read before the change stays as read); only where equal rows were renumbered may
// the fetch instead report that it cannot tell where it stood, having delivered no
// wrong record.
TEST_F(SqliteFetchTest, ForeignChangesDuringTheFetchBringEveryRowOnceOrAreReported)
{
    constexpr int Rows = 4000;
    constexpr int Period = 1000;
    struct TChange
    {
        const char *Name;
        std::function<std::string(int Read)> Sql;
        std::function<bool(int Row, int Read)> Deletes;
        std::function<bool(int Row, int Read)> Updates; // w becomes 'u'
        bool Renumbers;
    };
    const auto Text = [](const char *Format, int A, int B = 0) {
        return QString::asprintf(Format, A, B).toStdString();
    };
    const auto None = [](int, int) { return false; };
    const std::vector<TChange> Changes = {
        {"delete the last rows read",
         [&](int R) { return Text("DELETE FROM data WHERE rowid BETWEEN %d AND %d", R - 48, R); },
         [](int I, int R) { return I >= R - 48 && I <= R; }, None, false},
        {"delete rows read and unread",
         [&](int R) { return Text("DELETE FROM data WHERE rowid BETWEEN %d AND %d", R - 100, R + 100); },
         [](int I, int R) { return I >= R - 100 && I <= R + 100; }, None, false},
        {"delete every row read, vacuum",
         [&](int R) { return Text("DELETE FROM data WHERE rowid <= %d; VACUUM", R); },
         [](int I, int R) { return I <= R; }, None, true},
        {"delete rows read, vacuum",
         [&](int R) { return Text("DELETE FROM data WHERE rowid BETWEEN %d AND %d; VACUUM", R / 4, R / 2); },
         [](int I, int R) { return I >= R / 4 && I <= R / 2; }, None, true},
        {"delete rows read and unread, vacuum",
         [&](int R) { return Text("DELETE FROM data WHERE rowid BETWEEN %d AND %d; VACUUM", R / 2, R + 500); },
         [](int I, int R) { return I >= R / 2 && I <= R + 500; }, None, true},
        {"update the last row read",
         [&](int R) { return Text("UPDATE data SET w = 'u' WHERE rowid = %d", R); }, None,
         [](int I, int R) { return I == R; }, false},
        {"update rows read and unread",
         [](int R) {
             return "UPDATE data SET w = 'u' WHERE rowid IN (" + std::to_string(R / 2) + ", " + std::to_string(R)
                    + ", " + std::to_string(R + 1) + ", " + std::to_string(R + 300) + ")";
         },
         None, [](int I, int R) { return I == R / 2 || I == R || I == R + 1 || I == R + 300; }, false},
    };
    for (const TTableKind Kind : {NoKey, EqualRows, CompositeKey, TextKey, IntegerKey})
        for (const TChange &Change : Changes)
            for (const int Read : {256, 2048}) {
                SCOPED_TRACE(testing::Message() << KindName(Kind) << ", " << Change.Name << ", after " << Read);
                const TSqliteTestFile File(TableSql(Kind, Rows, Period).c_str());
                QStringList Errors;
                Table.OnFetchError = [&](TDataSet *, const QString &Message) { Errors << Message; };
                Open(File);
                Table.SetRecNo(Read);
                ASSERT_EQ(Table.RecordCount(), Read);
                File.Exec(Change.Sql(Read).c_str());

                QStringList Expected;
                for (int I = 1; I <= Rows; ++I) {
                    TRow Row = RowOf(Kind, I, Period);
                    if (I > Read && Change.Deletes(I, Read))
                        continue;
                    if (I > Read && Change.Updates(I, Read))
                        Row.W = QStringLiteral("u");
                    Expected << Row.Text();
                }
                ASSERT_TRUE(RunUntil([&] { return Table.AllFetched() || !Errors.isEmpty(); }, 20000));
                const QStringList Arrived = Records();
                if (Errors.isEmpty()) {
                    EXPECT_EQ(Arrived.size(), Expected.size());
                    for (int I = 0; I < int(std::min(Arrived.size(), Expected.size())); ++I)
                        if (Arrived[I] != Expected[I]) {
                            ADD_FAILURE() << "record " << I + 1 << " is " << Arrived[I].toStdString() << ", expected "
                                          << Expected[I].toStdString();
                            break;
                        }
                } else {
                    EXPECT_TRUE(Kind == EqualRows && Change.Renumbers) << Errors.front().toStdString();
                    EXPECT_TRUE(Errors.front().contains(QLatin1String("cannot tell"))) << Errors.front().toStdString();
                    EXPECT_EQ(Arrived, Expected.mid(0, Arrived.size())) << "what arrived is right";
                    EXPECT_TRUE(DatabaseErrorOf([&] { Table.FetchAll(); }).has_value()) << "a fetch on demand throws";
                    EXPECT_TRUE(DatabaseErrorOf([&] { Table.Edit(); }).has_value()) << "no edit of a partial table";
                }
                Table.OnFetchError = nullptr;
                Table.Close();
            }
}

// After the whole table was read another connection deletes its first rows and renumbers
// the rest: a change of a record reaches that record's row, or is a conflict that leaves
// the file and the edit as they were; a row with equal values is never taken instead.
TEST_F(SqliteFetchTest, ChangesAfterARenumberingReachTheirOwnRowOrConflict)
{
    constexpr int Rows = 1000;
    struct TCase
    {
        TTableKind Kind;
        int RecNo;
        bool Delete;   // else w becomes 'edited'
        bool Conflict; // else the change reaches row RecNo as it was read
    };
    const std::vector<TCase> Cases = {
        // Record 200's row is gone; rowid 200 now holds what was row 700.
        {EqualRows, 200, false, true},  {EqualRows, 200, true, true},
        {EqualRows, 700, false, true},  {NoKey, 200, false, true},
        {NoKey, 700, false, true},      {NoKey, 700, true, true},
        {TextKey, 200, false, true},    {TextKey, 700, false, false},
        {TextKey, 700, true, false},    {CompositeKey, 200, true, true},
        {CompositeKey, 700, false, false}, {IntegerKey, 200, false, true},
        {IntegerKey, 700, false, false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << KindName(Case.Kind) << ", record " << Case.RecNo
                                        << (Case.Delete ? ", delete" : ", edit"));
        const TSqliteTestFile File(TableSql(Case.Kind, Rows, 500).c_str());
        Open(File);
        Table.FetchAll();
        File.Exec("DELETE FROM data WHERE rowid <= 500; VACUUM");
        const QStringList Before = File.Dump("SELECT * FROM data");
        Table.SetRecNo(Case.RecNo);
        const std::optional<QString> Error = DatabaseErrorOf([&] {
            if (Case.Delete) {
                Table.Delete();
            } else {
                Table.Edit();
                Field("w")->SetValue("edited");
                Table.Post();
            }
        });
        EXPECT_EQ(Error.has_value(), Case.Conflict) << Error.value_or(QString()).toStdString();
        if (Case.Conflict) {
            EXPECT_EQ(File.Dump("SELECT * FROM data"), Before) << "no row changed";
            if (!Case.Delete) {
                EXPECT_EQ(Table.State(), dsEdit) << "the edit is kept";
                Table.Cancel();
            }
            continue;
        }
        const TRow Row = RowOf(Case.Kind, Case.RecNo, 500);
        const std::string Where = "k = '" + Row.K.toStdString() + "' AND v = " + std::to_string(Row.V);
        if (Case.Delete) {
            EXPECT_EQ(File.Dump(("SELECT count(*) FROM data WHERE " + Where).c_str()), QStringList{"integer:0"});
            EXPECT_EQ(File.Dump("SELECT count(*) FROM data"), QStringList{"integer:499"});
        } else {
            EXPECT_EQ(File.Dump("SELECT k FROM data WHERE w = 'edited'"),
                      QStringList{QStringLiteral("text:") + Row.K});
        }
    }
}

// Counts, for each statement run on a connection, the rows it returned and the virtual
// machine steps it took.
class TStatementCosts
{
public:
    explicit TStatementCosts(sqlite3 *Db) : FDb(Db)
    {
        sqlite3_trace_v2(FDb, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &Trace, this);
    }
    ~TStatementCosts() { sqlite3_trace_v2(FDb, 0, nullptr, nullptr); }

    int MostRows = 0;
    int64_t MostSteps = 0;
    QString Costliest;

private:
    static int Trace(unsigned Event, void *Self, void *Statement, void *)
    {
        auto *Costs = static_cast<TStatementCosts *>(Self);
        auto *S = static_cast<sqlite3_stmt *>(Statement);
        if (Event == SQLITE_TRACE_STMT) {
            Costs->FRows = 0;
            sqlite3_stmt_status(S, SQLITE_STMTSTATUS_VM_STEP, 1);
        } else if (Event == SQLITE_TRACE_ROW) {
            ++Costs->FRows;
        } else if (Event == SQLITE_TRACE_PROFILE) {
            const int64_t Steps = sqlite3_stmt_status(S, SQLITE_STMTSTATUS_VM_STEP, 1);
            Costs->MostRows = std::max(Costs->MostRows, Costs->FRows);
            if (Steps > Costs->MostSteps) {
                Costs->MostSteps = Steps;
                Costs->Costliest = QString::fromUtf8(sqlite3_sql(S));
            }
        }
        return 0;
    }

    sqlite3 *FDb;
    int FRows = 0;
};

// After another connection renumbered a large table without a key, the fetch finds its
// place again in bounded steps between which the event loop runs: no statement of the
// fetch reads more than a small part of the table.
TEST_F(SqliteFetchTest, FindingThePlaceAgainReadsTheTableInBoundedSteps)
{
    constexpr int Rows = 200000;
    const TSqliteTestFile File(TableSql(NoKey, Rows, 0).c_str());
    QStringList Errors;
    Table.OnFetchError = [&](TDataSet *, const QString &Message) { Errors << Message; };
    Open(File);
    Table.SetRecNo(2048);
    File.Exec("DELETE FROM data WHERE rowid BETWEEN 101 AND 1100; VACUUM");

    // What reading the whole table costs, measured the same way.
    int64_t WholeTable = 0;
    {
        TStatementCosts Costs(Connection.Handle());
        TSqliteStatement All(Connection.Handle(), QStringLiteral("SELECT rowid, k, v, w FROM data ORDER BY rowid"));
        while (All.Step()) {
        }
        All.Reset();
        WholeTable = Costs.MostSteps;
        ASSERT_GE(Costs.MostRows, Rows - 1000) << "the measure sees every row";
    }
    TStatementCosts Costs(Connection.Handle());
    ASSERT_TRUE(RunUntil([&] { return Table.AllFetched() || !Errors.isEmpty(); }, 60000));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Table.RecordCount(), Rows);
    RecordProperty("MostRowsOfAStatement", Costs.MostRows);
    EXPECT_LE(Costs.MostRows, Rows / 20) << Costs.Costliest.toStdString();
    EXPECT_LE(Costs.MostSteps, WholeTable / 20) << Costs.Costliest.toStdString();
}

// The database file deleted while the program runs: a change says that the file is gone
// and that it was not stored, and changes nothing else.
TEST_F(SqliteFetchTest, AChangeAfterTheFileWasDeletedSaysTheFileIsGone)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Change;
        const char *NotDone;
    };
    const std::vector<TCase> Cases = {
        {"edit",
         [this] {
             Table.Edit();
             Field("w")->SetValue("edited");
             Table.Post();
         },
         "the edit was not stored"},
        {"append",
         [this] {
             Table.Append();
             Field("k")->SetValue("new");
             Table.Post();
         },
         "the new record was not stored"},
        {"delete", [this] { Table.Delete(); }, "the record was not deleted"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TSqliteTestFile File(TableSql(TextKey, 10, 0).c_str());
        Open(File);
        ASSERT_TRUE(QFile::remove(File.Path()));
        const std::optional<QString> Error = DatabaseErrorOf([&] { Case.Change(); });
        ASSERT_TRUE(Error.has_value());
        EXPECT_TRUE(Error->contains(File.Path())) << Error->toStdString();
        EXPECT_TRUE(Error->contains(QLatin1String("no longer exists"))) << Error->toStdString();
        EXPECT_TRUE(Error->contains(QLatin1String(Case.NotDone))) << Error->toStdString();
        EXPECT_EQ(Table.RecordCount(), 10);
        Table.Cancel();
        Table.Close();
        Connection.Close();
    }
}

} // namespace SqliteFetch
