#pragma once

// The sample database file: the table "data" of TSampleRecordGenerator's records, and the
// rule by which the build keeps it up to date without overwriting a user's edits.
//
// Beside the database, "<file>.generated" records which generator made it, for how
// many rows, and a hash of the file as it was written. A build then:
//   - writes the file when it is missing;
//   - sets a file that is not an SQLite database with the table "data" of the sample's
//     columns aside as "<file>.old" (or "<file>.old-2", ...: an older one is never
//     overwritten), with its write-ahead log and journal, and writes a fresh one;
//   - leaves a file it cannot read (no permission, locked) as it is, with a note;
//   - leaves it alone when the same generator made it for the same row count;
//   - otherwise writes it anew only when it is unchanged since it was written; a file
//     the user has edited (or one the generator did not make) is kept, with a note.
// A new file is written beside the old one and renamed into place, so a failed run
// leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes a new database file at Path (which must not exist) with RowCount records.
// Throws EDatabaseError when the file cannot be written.
void WriteSampleDatabase(const QString &Path, int RowCount);

enum class TSampleDatabaseUpdate { Written, UpToDate, KeptEdited, KeptUnreadable };

// What is at a database path. OtherDataTable: a table "data" that lacks one of
// SampleColumnNames (another program's table of that name).
enum class TSampleFileState { Missing, NotADatabase, NoDataTable, OtherDataTable, Unreadable, Usable };

// The columns of the sample's table "data", as the grid programs name them.
const QStringList &SampleColumnNames();
// The first of SampleColumnNames that Columns (a table's column names) lacks; empty when
// it has them all.
QString MissingSampleColumn(const QStringList &Columns);

struct TSampleFileCheck
{
    TSampleFileState State = TSampleFileState::Missing;
    QString Reason; // SQLite's message where it refused the file
};

TSampleFileCheck CheckSampleFile(const QString &Path);

// The name a file that is not the sample database is set aside under.
QString SetAsidePath(const QString &Path);

struct TSampleDatabaseResult
{
    TSampleDatabaseUpdate Update = TSampleDatabaseUpdate::UpToDate;
    QString Note; // what was done, for the build's log
};

// Brings Path up to date as described above. GeneratorId names the generator's build
// (a hash of its program file). Throws EDatabaseError when writing fails.
TSampleDatabaseResult UpdateSampleDatabase(const QString &Path, int RowCount, const QByteArray &GeneratorId);

// The hex SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray FileSha256(const QString &Path);
