// The sample database generator: the same file from every run, the table the grid
// programs rely on with rows of differing content, and the rule that keeps a user's edits.

#include "SampleDatabase.h"
#include "SampleRecords.h"

#include "KestSqlite.h"
#include "KestSqliteStatement.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <set>
#include <vector>

namespace {

struct TTableFacts
{
    int Rows = 0;
    int WithoutPhoto = 0;
    int WithoutInfo = 0;
    std::set<std::pair<int, int>> PhotoSizes;
    int ShortestInfo = 1 << 30;
    int LongestInfo = 0;
    int LongestHistory = 0;
    QStringList Columns;
};

TTableFacts ReadFacts(const QString &Path)
{
    TTableFacts Facts;
    TSqliteConnection Connection;
    Connection.SetDatabase(Path);
    Connection.Open();
    TSqliteStatement Columns(Connection.Handle(), QStringLiteral("SELECT name FROM pragma_table_info('data')"));
    while (Columns.Step())
        Facts.Columns << Columns.ColumnText(0);
    TSqliteStatement Rows(Connection.Handle(), QStringLiteral(R"(SELECT "Photo", "History", "Info" FROM "data")"));
    while (Rows.Step()) {
        ++Facts.Rows;
        if (Rows.ColumnIsNull(0)) {
            ++Facts.WithoutPhoto;
        } else {
            const QImage Photo = QImage::fromData(Rows.ColumnBlob(0), "PNG");
            EXPECT_FALSE(Photo.isNull()) << "row " << Facts.Rows;
            Facts.PhotoSizes.insert({Photo.width(), Photo.height()});
        }
        Facts.LongestHistory = std::max(Facts.LongestHistory, int(Rows.ColumnText(1).size()));
        if (Rows.ColumnIsNull(2)) {
            ++Facts.WithoutInfo;
        } else {
            Facts.ShortestInfo = std::min(Facts.ShortestInfo, int(Rows.ColumnText(2).size()));
            Facts.LongestInfo = std::max(Facts.LongestInfo, int(Rows.ColumnText(2).size()));
        }
    }
    return Facts;
}

} // namespace

TEST(SampleDatabaseTest, EveryRunWritesTheSameTableOfDifferingRows)
{
    QTemporaryDir Folder;
    const QString First = Folder.filePath(QStringLiteral("first.sqlite"));
    const QString Second = Folder.filePath(QStringLiteral("second.sqlite"));
    WriteSampleDatabase(First, SampleRowCount);
    WriteSampleDatabase(Second, SampleRowCount);
    EXPECT_EQ(FileSha256(First), FileSha256(Second));

    const TTableFacts Facts = ReadFacts(First);
    EXPECT_EQ(Facts.Columns, (QStringList{"id", "Airline", "Registration", "Aircraft", "Location", "Date", "Photo",
                                          "History", "Info"}));
    EXPECT_EQ(Facts.Rows, SampleRowCount);
    // Some rows without a photo or info, pictures of many sizes, short and long texts.
    EXPECT_GT(Facts.WithoutPhoto, 10);
    EXPECT_LT(Facts.WithoutPhoto, 60);
    EXPECT_GT(Facts.WithoutInfo, 10);
    EXPECT_GE(Facts.PhotoSizes.size(), size_t(12));
    EXPECT_LT(Facts.ShortestInfo, 40);
    EXPECT_GT(Facts.LongestInfo, 400);
    EXPECT_GT(Facts.LongestHistory, 400);
}

TEST(SampleDatabaseTest, ALongVariantKeepsItsFileSmall)
{
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("long.sqlite"));
    WriteSampleDatabase(Path, 2000);
    const TTableFacts Facts = ReadFacts(Path);
    EXPECT_EQ(Facts.Rows, 2000);
    // After the sample, one row in ten has a photo.
    EXPECT_NEAR(Facts.WithoutPhoto, 1800 * 9 / 10 + SampleRowCount / 6, SampleRowCount / 10);
}

// The build's rule, step by step on one file: written when missing, left alone by the
// same generator, written anew by another generator only while nobody edited it.
TEST(SampleDatabaseTest, ARebuildNeverOverwritesAnEditedDatabase)
{
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("database.sqlite"));
    const int Rows = 20;
    const auto Edit = [&] {
        TSqliteConnection Connection;
        Connection.SetDatabase(Path);
        Connection.Open();
        ExecSql(Connection.Handle(), QStringLiteral(R"(UPDATE "data" SET "Airline" = 'Edited' WHERE "id" = 1)"));
    };
    struct Step
    {
        const char *What;
        QByteArray Generator;
        std::function<void()> Before;
        TSampleDatabaseUpdate Expected;
    };
    const Step Steps[] = {
        {"missing", "one", {}, TSampleDatabaseUpdate::Written},
        {"same generator", "one", {}, TSampleDatabaseUpdate::UpToDate},
        {"new generator, unedited", "two", {}, TSampleDatabaseUpdate::Written},
        {"edited, same generator", "two", Edit, TSampleDatabaseUpdate::UpToDate},
        {"edited, new generator", "three", {}, TSampleDatabaseUpdate::KeptEdited},
        {"kept, asked again", "three", {}, TSampleDatabaseUpdate::UpToDate},
        {"removed by the user", "three", [&] { QFile::remove(Path); }, TSampleDatabaseUpdate::Written},
    };
    for (const Step &S : Steps) {
        if (S.Before)
            S.Before();
        const QByteArray Before = FileSha256(Path);
        const TSampleDatabaseResult Result = UpdateSampleDatabase(Path, Rows, S.Generator);
        EXPECT_EQ(Result.Update, S.Expected) << S.What;
        if (S.Expected != TSampleDatabaseUpdate::Written) {
            EXPECT_EQ(FileSha256(Path), Before) << S.What;
        }
    }
    EXPECT_FALSE(QFile::exists(Path + QStringLiteral(".new")));

    // A file the generator did not make is kept too.
    const QString Foreign = Folder.filePath(QStringLiteral("foreign.sqlite"));
    QFile::copy(Path, Foreign);
    EXPECT_EQ(UpdateSampleDatabase(Foreign, Rows, "three").Update, TSampleDatabaseUpdate::KeptEdited);
}

// A file at the database path that is not an SQLite database with the table "data" is
// replaced by a fresh database, whatever its stamp says; the file is kept beside it under
// a name of its own, and a later one never overwrites an earlier one.
TEST(SampleDatabaseTest, AFileThatIsNotTheSampleDatabaseIsSetAsideAndWrittenAnew)
{
    struct TCase
    {
        const char *What;
        std::function<void(const QString &)> Put;
    };
    const auto WriteBytes = [](const QByteArray &Bytes) {
        return [Bytes](const QString &Path) {
            QFile File(Path);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
            File.write(Bytes);
        };
    };
    QByteArray Random(8192, '\0');
    uint32_t Seed = 12345;
    for (char &Byte : Random) {
        Seed = Seed * 1664525u + 1013904223u;
        Byte = char(Seed >> 24);
    }
    const auto Database = [](const QByteArray &Sql) {
        return [Sql](const QString &Path) {
            QFile::remove(Path);
            sqlite3 *Db = nullptr;
            sqlite3_open(QFile::encodeName(Path).constData(), &Db);
            ASSERT_EQ(sqlite3_exec(Db, Sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << Sql.constData();
            sqlite3_close(Db);
        };
    };
    std::vector<TCase> Cases = {
        {"random bytes", WriteBytes(Random)},
        {"text", WriteBytes("not a database at all\n")},
        {"another database", Database("CREATE TABLE other (x); INSERT INTO other VALUES (1)")},
        {"a table \"data\" of other columns", Database("CREATE TABLE data (x, y); INSERT INTO data VALUES (1, 2)")},
    };
    // A "data" table that lacks any one of the sample's columns is another program's too.
    static const char *const SampleColumns[] = {"id", "Airline", "Registration", "Aircraft", "Location",
                                                "Date", "Photo", "History", "Info"};
    for (const char *Lacking : SampleColumns) {
        QByteArrayList Columns;
        for (const char *Column : SampleColumns)
            if (Column != Lacking)
                Columns << '"' + QByteArray(Column) + '"';
        Cases.push_back({Lacking, Database("CREATE TABLE data (" + Columns.join(", ") + ")")});
    }
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        QTemporaryDir Folder;
        const QString Path = Folder.filePath(QStringLiteral("database.sqlite"));
        ASSERT_EQ(UpdateSampleDatabase(Path, 20, "one").Update, TSampleDatabaseUpdate::Written);
        for (const QString &Aside : {Path + QStringLiteral(".old"), Path + QStringLiteral(".old-2")}) {
            Case.Put(Path);
            const QByteArray Before = FileSha256(Path);
            const TSampleDatabaseResult Result = UpdateSampleDatabase(Path, 20, "one"); // the stamp says up to date
            EXPECT_EQ(Result.Update, TSampleDatabaseUpdate::Written);
            EXPECT_TRUE(Result.Note.contains(Aside)) << Result.Note.toStdString();
            EXPECT_EQ(FileSha256(Aside), Before);
            EXPECT_EQ(ReadFacts(Path).Rows, 20);
        }
        EXPECT_EQ(UpdateSampleDatabase(Path, 20, "one").Update, TSampleDatabaseUpdate::UpToDate);
    }
}

// A foreign database in write-ahead-log mode whose program was killed before its
// checkpoint: its committed rows are still in "<file>-wal". The log and its index go
// aside with their file, which keeps every row, and the fresh database is whole.
TEST(SampleDatabaseTest, AForeignDatabaseGoesAsideWithItsLogAndTheFreshOneIsWhole)
{
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("database.sqlite"));
    const QString Scratch = Folder.filePath(QStringLiteral("foreign.sqlite"));
    const int ForeignRows = 500;
    {
        sqlite3 *Db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Scratch).constData(), &Db), SQLITE_OK);
        const QByteArray Sql = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE other (x);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                               + QByteArray::number(ForeignRows) + ") INSERT INTO other SELECT randomblob(100) FROM n";
        ASSERT_EQ(sqlite3_exec(Db, Sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The files as a program killed now leaves them: the rows only in the log.
        for (const char *Suffix : {"", "-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(Scratch + QLatin1String(Suffix), Path + QLatin1String(Suffix))) << Suffix;
        sqlite3_close(Db);
    }
    ASSERT_GT(QFileInfo(Path + QStringLiteral("-wal")).size(), 0);

    const TSampleDatabaseResult Result = UpdateSampleDatabase(Path, 20, "one");
    EXPECT_EQ(Result.Update, TSampleDatabaseUpdate::Written) << Result.Note.toStdString();
    const QString Aside = Path + QStringLiteral(".old");
    EXPECT_TRUE(Result.Note.contains(Aside)) << Result.Note.toStdString();
    EXPECT_EQ(ReadFacts(Path).Rows, 20);
    EXPECT_EQ(ReadFacts(Path).Columns.size(), 9);

    TSqliteConnection Kept;
    Kept.SetDatabase(Aside);
    Kept.Open();
    TSqliteStatement Count(Kept.Handle(), QStringLiteral("SELECT count(*) FROM other"));
    ASSERT_TRUE(Count.Step());
    EXPECT_EQ(Count.ColumnInt64(0), ForeignRows);
}
