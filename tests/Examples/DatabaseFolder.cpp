/*
 * Builds the folder tree around a test's database and reads single cells back from it. The
 * constructor makes the folders and copies the file before it changes the current directory, which
 * belongs to the whole process, so instances that overlap must end in reverse order of their
 * making.
 */
#include "DatabaseFolder.h"

#include "KestSqlite.h"
#include "KestSqliteStatement.h"
#include "SampleDatabase.h"
#include "SampleRecords.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

TSampleDatabaseFolder::TSampleDatabaseFolder(TContent Content)
{
    const QDir Root(FFolder.path());
    Root.mkpath(QStringLiteral("work"));
    Root.mkpath(QStringLiteral("Examples/SQLData"));
    if (Content == Sample) {
        EXPECT_TRUE(QFile::copy(SampleFile(), Path()));
    }
    FPrevious = QDir::currentPath();
    QDir::setCurrent(WorkingFolder());
}

TSampleDatabaseFolder::~TSampleDatabaseFolder()
{
    // Runs before FFolder is destroyed, so the process has left the temporary folder when it is
    // removed.
    QDir::setCurrent(FPrevious);
}

QString TSampleDatabaseFolder::Path() const
{
    return FFolder.filePath(QStringLiteral("Examples/SQLData/database.sqlite"));
}

QString TSampleDatabaseFolder::WorkingFolder() const
{
    return FFolder.filePath(QStringLiteral("work"));
}

Variant TSampleDatabaseFolder::ReadCell(const QString &Column, int Id) const
{
    TSqliteConnection Connection;
    Connection.SetDatabase(Path());
    Connection.Open();
    TSqliteStatement Read(Connection.Handle(),
                          QStringLiteral(R"(SELECT %1 FROM "data" WHERE "id" = ?)").arg(QuoteIdentifier(Column)));
    Read.BindInt64(1, Id);
    // No such record gives a default Variant, a NULL field Variant::Null(); apart from blobs,
    // values are read as text, numbers included.
    if (!Read.Step())
        return Variant();
    if (Read.ColumnIsNull(0))
        return Variant::Null();
    return Read.ColumnType(0) == SQLITE_BLOB ? Variant(Read.ColumnBlob(0)) : Variant(Read.ColumnText(0));
}

const QString &TSampleDatabaseFolder::SampleFile()
{
    // Declared before File, whose initialiser writes into it; it stays until the program ends.
    static const std::unique_ptr<QTemporaryDir> Folder = std::make_unique<QTemporaryDir>();
    static const QString File = [] {
        const QString Path = Folder->filePath(QStringLiteral("database.sqlite"));
        WriteSampleDatabase(Path, SampleRowCount);
        return Path;
    }();
    return File;
}
