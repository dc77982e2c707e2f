/*
 * Builds the sample SQLite database and decides whether a file already at its place may be
 * replaced. UpdateSampleDatabase drives this: CheckSampleFile classifies the file, and a stamp
 * beside it tells which generator wrote it and what its hash was then. A new database is written
 * under a temporary name and renamed into place, after a foreign file there has been set aside.
 * The stamp is written last. Data the generator did not write is kept, either where it is or under
 * another name.
 */
#include "SampleDatabase.h"

#include "KestField.h"
#include "KestSqliteStatement.h"
#include "SampleRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The column names here, in InsertRecord and in SampleColumnNames have to agree, and
// CheckSampleFile looks for the table name as well. A rename in one place alone would make a fresh
// file count as foreign.
const char *const CreateTable = R"(CREATE TABLE "data" (
    "id" INTEGER PRIMARY KEY,
    "Airline" VARCHAR(40) NOT NULL,
    "Registration" VARCHAR(12) NOT NULL,
    "Aircraft" VARCHAR(40) NOT NULL,
    "Location" VARCHAR(40) NOT NULL,
    "Date" DATE,
    "Photo" BLOB,
    "History" MEMO,
    "Info" MEMO
))";

// The order of the columns fixes the parameter numbers 1 to 9 that WriteSampleDatabase binds.
const char *const InsertRecord =
    R"(INSERT INTO "data" ("id", "Airline", "Registration", "Aircraft", "Location", "Date", "Photo", "History", "Info")
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))";

// Lets a unique_ptr close the connection on each way out, exceptions included.
struct TCloseDatabase
{
    void operator()(sqlite3 *Db) const { sqlite3_close_v2(Db); }
};
using TDatabaseHandle = std::unique_ptr<sqlite3, TCloseDatabase>;

// A null string becomes SQL NULL, while an empty but non-null string is stored as empty text.
Variant TextOrNull(const QString &Text)
{
    return Text.isNull() ? Variant::Null() : Variant(Text);
}

// What "<file>.generated" holds.
struct TGeneratedStamp
{
    QByteArray Generator;
    // -1 means that no row count was read; 0 is a valid count.
    int Rows = -1;
    QByteArray Sha256;

    // An incomplete stamp counts as none, and the database beside it is then kept as not
    // generated.
    bool Valid() const { return !Generator.isEmpty() && Rows >= 0 && !Sha256.isEmpty(); }
};

QString StampPath(const QString &Path)
{
    return Path + QStringLiteral(".generated");
}

// A stamp file that cannot be opened gives an invalid stamp instead of an error. Lines with other
// keywords are skipped.
TGeneratedStamp ReadStamp(const QString &Path)
{
    TGeneratedStamp Stamp;
    QFile File(StampPath(Path));
    if (!File.open(QIODevice::ReadOnly))
        return Stamp;
    for (const QByteArray &Line : File.readAll().split('\n')) {
        // Takes what follows the first space, so "rows 500" gives "500". The trim also removes a
        // carriage return.
        const QByteArray Value = Line.mid(Line.indexOf(' ') + 1).trimmed();
        if (Line.startsWith("generator "))
            Stamp.Generator = Value;
        else if (Line.startsWith("rows "))
            Stamp.Rows = Value.toInt();
        else if (Line.startsWith("sha256 "))
            Stamp.Sha256 = Value;
    }
    return Stamp;
}

void WriteStamp(const QString &Path, const TGeneratedStamp &Stamp)
{
    // QSaveFile writes to a temporary file and replaces the stamp on commit, so a failed write
    // leaves the previous stamp intact.
    QSaveFile File(StampPath(Path));
    const QByteArray Text = "generator " + Stamp.Generator + "\nrows " + QByteArray::number(Stamp.Rows) + "\nsha256 "
                            + Stamp.Sha256 + '\n';
    if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size() || !File.commit())
        throw EDatabaseError(QStringLiteral("Cannot write '%1'").arg(StampPath(Path)));
}

// A file that is not there is fine; one that cannot be removed stops the update, because later
// steps count on the name being free.
void RemoveIfExists(const QString &Path)
{
    if (QFileInfo::exists(Path) && !QFile::remove(Path))
        throw EDatabaseError(QStringLiteral("Cannot remove '%1'").arg(Path));
}

// The files SQLite keeps beside a database "<file>": its write-ahead log and the log's
// index, or its rollback journal. They belong to that file: committed rows may still be
// only in the log, and a journal left by a crash is played back into whatever file has
// the name. They go wherever their file goes, and a fresh file never meets them.
const char *const CompanionSuffixes[] = {"-wal", "-shm", "-journal"};

bool HasCompanions(const QString &Path)
{
    return std::any_of(std::begin(CompanionSuffixes), std::end(CompanionSuffixes),
                       [&](const char *Suffix) { return QFileInfo::exists(Path + QLatin1String(Suffix)); });
}

void RemoveCompanions(const QString &Path)
{
    for (const char *Suffix : CompanionSuffixes)
        RemoveIfExists(Path + QLatin1String(Suffix));
}

// Moves a file that is not the sample database out of the way together with its log and
// journal, never over another file; on a failure what was moved goes back.
QString SetAside(const QString &Path)
{
    const QString Aside = SetAsidePath(Path);
    // Collects the moves first, so that the loop below knows exactly what to undo.
    std::vector<std::pair<QString, QString>> Moves;
    for (const char *Suffix : CompanionSuffixes)
        if (QFileInfo::exists(Path + QLatin1String(Suffix)))
            Moves.emplace_back(Path + QLatin1String(Suffix), Aside + QLatin1String(Suffix));
    if (QFileInfo::exists(Path))
        Moves.emplace_back(Path, Aside); // last: the file is never without its log at its name
    for (size_t I = 0; I < Moves.size(); ++I) {
        // QFile::rename refuses to overwrite an existing target, so a name taken since
        // SetAsidePath looked counts as a failure.
        if (QFile::rename(Moves[I].first, Moves[I].second))
            continue;
        // Undoes the finished moves in reverse. If the move with I = 2 fails, this renames 1 and
        // then 0 back before the exception leaves.
        while (I-- > 0)
            QFile::rename(Moves[I].second, Moves[I].first);
        throw EDatabaseError(QStringLiteral("Cannot rename '%1' to '%2'").arg(Path, Aside));
    }
    return Aside;
}

} // namespace

// Expects Path to be free of an earlier database, since CREATE TABLE fails if the table exists;
// the caller clears the name first. Errors are thrown and may leave a partial file, which the
// caller removes.
void WriteSampleDatabase(const QString &Path, int RowCount)
{
    sqlite3 *Raw = nullptr;
    const int Opened = sqlite3_open_v2(QFile::encodeName(Path).constData(), &Raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    // Takes the handle before the result is checked, because SQLite may return one even when
    // opening failed and it still has to be closed.
    TDatabaseHandle Db(Raw);
    if (Opened != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("Cannot create '%1': %2").arg(Path, QString::fromUtf8(sqlite3_errstr(Opened))));
    // One transaction around the rows spares SQLite a commit to disk for each of them. If
    // something throws before COMMIT, closing the connection drops the rows.
    ExecSql(Db.get(), QStringLiteral("BEGIN"));
    ExecSql(Db.get(), QString::fromLatin1(CreateTable));
    // Prepared once and reused for each row. It is declared after Db and so destroyed before the
    // connection closes.
    TSqliteStatement Insert(Db.get(), QString::fromLatin1(InsertRecord));
    TSampleRecordGenerator Records;
    for (int I = 0; I < RowCount; ++I) {
        const TSampleRecord Record = Records.Next();
        Insert.BindInt64(1, Record.Id);
        Insert.BindText(2, Record.Airline);
        Insert.BindText(3, Record.Registration);
        Insert.BindText(4, Record.Aircraft);
        Insert.BindText(5, Record.Location);
        // Stored as text in the form yyyy-MM-dd, which sorts in date order.
        Insert.BindText(6, Record.Date.toString(Qt::ISODate));
        Insert.Bind(7, Record.Photo.isEmpty() ? Variant::Null() : Variant(Record.Photo));
        Insert.Bind(8, TextOrNull(Record.History));
        Insert.Bind(9, TextOrNull(Record.Info));
        Insert.Step();
        // A stepped statement has to be reset before new values can be bound for the next row.
        Insert.Reset();
    }
    ExecSql(Db.get(), QStringLiteral("COMMIT"));
}

const QStringList &SampleColumnNames()
{
    static const QStringList Names{QStringLiteral("id"),       QStringLiteral("Airline"), QStringLiteral("Registration"),
                                   QStringLiteral("Aircraft"), QStringLiteral("Location"), QStringLiteral("Date"),
                                   QStringLiteral("Photo"),    QStringLiteral("History"), QStringLiteral("Info")};
    return Names;
}

// Returns the first name not found, in table order, or an empty string when the columns are
// complete. Case matters: a column "airline" does not stand for "Airline", although SQLite itself
// would accept it.
QString MissingSampleColumn(const QStringList &Columns)
{
    // As the programs look the columns up: by their exact names.
    for (const QString &Name : SampleColumnNames())
        if (!Columns.contains(Name))
            return Name;
    return {};
}

// Turns what SQLite reports into a state on which UpdateSampleDatabase acts. The reason is worded
// to fit into that function's notes.
TSampleFileCheck CheckSampleFile(const QString &Path)
{
    TSampleFileCheck Check;
    const QFileInfo Info(Path);
    if (!Info.exists())
        return Check;
    if (!Info.isFile() || !Info.isReadable()) {
        Check.State = TSampleFileState::Unreadable;
        Check.Reason = QStringLiteral("it cannot be read");
        return Check;
    }
    sqlite3 *Raw = nullptr;
    // Read-only, so the check cannot create or change a database. SQLite reads little at this
    // point; a file of another format is usually noticed when the query below is prepared.
    const int Opened = sqlite3_open_v2(QFile::encodeName(Path).constData(), &Raw, SQLITE_OPEN_READONLY, nullptr);
    TDatabaseHandle Db(Raw);
    sqlite3_stmt *Query = nullptr;
    int Result = Opened;
    if (Opened == SQLITE_OK) {
        // Keeps the result codes to their basic values, so that the comparisons with
        // SQLITE_CORRUPT and the others below match.
        sqlite3_extended_result_codes(Raw, 0);
        // Waits up to two seconds for a lock held by another program before the file counts as
        // unreadable.
        sqlite3_busy_timeout(Raw, 2000);
        Result = sqlite3_prepare_v2(Raw, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'data'", -1,
                                    &Query, nullptr);
        if (Result == SQLITE_OK)
            Result = sqlite3_step(Query);
    }
    // Fetched now, because later calls on the connection replace the message. Without a handle the
    // text has to come from the code alone.
    Check.Reason = Raw ? QString::fromUtf8(sqlite3_errmsg(Raw)) : QString::fromUtf8(sqlite3_errstr(Opened));
    sqlite3_finalize(Query);
    QString Missing;
    if (Result == SQLITE_ROW) {
        QStringList Columns;
        // Query was finalized above and is used again for the list of columns.
        Result = sqlite3_prepare_v2(Raw, "SELECT name FROM pragma_table_info('data')", -1, &Query, nullptr);
        while (Result == SQLITE_OK && sqlite3_step(Query) == SQLITE_ROW)
            Columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Query, 0)));
        sqlite3_finalize(Query);
        // Puts back the answer of the first query, "the table exists", on which the branches below
        // depend.
        Result = SQLITE_ROW;
        Missing = MissingSampleColumn(Columns);
    }
    if (Result == SQLITE_ROW && !Missing.isEmpty()) {
        Check.State = TSampleFileState::OtherDataTable;
        Check.Reason = QStringLiteral("its table \"data\" has no column \"%1\"").arg(Missing);
    } else if (Result == SQLITE_ROW) {
        Check.State = TSampleFileState::Usable;
        // The message fetched earlier does not describe an error here.
        Check.Reason.clear();
    } else if (Result == SQLITE_DONE) {
        // The query ran and found no such table. An empty file of zero bytes ends here too, since
        // SQLite takes it for an empty database.
        Check.State = TSampleFileState::NoDataTable;
        Check.Reason = QStringLiteral("it has no table \"data\"");
    } else if (Result == SQLITE_NOTADB || Result == SQLITE_CORRUPT) {
        // The reason stays SQLite's own message.
        Check.State = TSampleFileState::NotADatabase;
    } else {
        // Other results, such as a lock that outlasted the wait, say nothing about the content, so
        // the file must not be replaced.
        Check.State = TSampleFileState::Unreadable;
    }
    return Check;
}

QString SetAsidePath(const QString &Path)
{
    // A name taken by no file, nor by a log or journal of one.
    const auto Taken = [](const QString &Name) { return QFileInfo::exists(Name) || HasCompanions(Name); };
    QString Aside = Path + QStringLiteral(".old");
    for (int N = 2; Taken(Aside); ++N)
        Aside = Path + QStringLiteral(".old-%1").arg(N);
    return Aside;
}

// Returns lower-case hex, or an empty array when the file cannot be read. As a valid stamp has a
// non-empty hash, a failed read never matches it and the file is treated as edited.
QByteArray FileSha256(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    if (!Hash.addData(&File))
        return {};
    return Hash.result().toHex();
}

// Each early return leaves the database file untouched. Failures while writing or moving files are
// thrown as exceptions.
TSampleDatabaseResult UpdateSampleDatabase(const QString &Path, int RowCount, const QByteArray &GeneratorId)
{
    TSampleDatabaseResult Result;
    const TSampleFileCheck Check = CheckSampleFile(Path);
    if (Check.State == TSampleFileState::Unreadable) {
        Result.Update = TSampleDatabaseUpdate::KeptUnreadable;
        Result.Note = QStringLiteral("%1 cannot be read (%2) and is left as it is.").arg(Path, Check.Reason);
        return Result;
    }
    // Whatever the stamp says, a file that is not the sample database is replaced.
    const bool Replace = Check.State == TSampleFileState::NotADatabase || Check.State == TSampleFileState::NoDataTable
                         || Check.State == TSampleFileState::OtherDataTable;
    // Read before anything is moved, because it describes the file now at Path.
    const TGeneratedStamp Stamp = ReadStamp(Path);
    if (Check.State == TSampleFileState::Usable) {
        if (!Stamp.Valid()) {
            Result.Update = TSampleDatabaseUpdate::KeptEdited;
            Result.Note = QStringLiteral("%1 was not made by this generator and is kept; remove it to have it made.")
                              .arg(Path);
            return Result;
        }
        // The usual case on a repeated build: generator and row count match, so it ends without
        // hashing the file.
        if (Stamp.Generator == GeneratorId && Stamp.Rows == RowCount)
            return Result;
        if (FileSha256(Path) != Stamp.Sha256) {
            // Edited since it was written: the user's data stays, and the next build
            // does not ask again.
            TGeneratedStamp Kept = Stamp;
            // The old hash stays in the stamp. If the generator changes again, the comparison
            // above still finds the file edited and keeps it.
            Kept.Generator = GeneratorId;
            Kept.Rows = RowCount;
            WriteStamp(Path, Kept);
            Result.Update = TSampleDatabaseUpdate::KeptEdited;
            Result.Note = QStringLiteral("%1 was edited and is kept; remove it to have it made anew.").arg(Path);
            return Result;
        }
    }
    // In the same directory as the target, so the final rename stays within one file system.
    const QString Fresh = Path + QStringLiteral(".new");
    // An interrupted earlier run may have left this file or its journal; SQLite would apply an old
    // journal to the new database.
    RemoveIfExists(Fresh);
    RemoveCompanions(Fresh);
    try {
        WriteSampleDatabase(Fresh, RowCount);
    } catch (...) {
        // Removes the partial file and passes the original error on; the file at Path has not been
        // touched yet.
        QFile::remove(Fresh);
        throw;
    }
    // The database is closed by now, so the hash covers its final content. Renaming does not
    // change it.
    TGeneratedStamp Written{GeneratorId, RowCount, FileSha256(Fresh)};
    QString SetAsideNote;
    // Setting aside waits until the new file is complete, so a failed generation leaves the old
    // one at its name.
    if (Replace)
        SetAsideNote = QStringLiteral(" The file there was not the sample database (%1) and is kept as %2.")
                           .arg(Check.Reason, SetAside(Path));
    else if (Check.State == TSampleFileState::Missing && HasCompanions(Path))
        SetAsideNote = QStringLiteral(" A log or journal was there without its file and is kept beside %1.")
                           .arg(SetAside(Path));
    else
        RemoveCompanions(Path); // of the unchanged file written anew: its log, if any, is empty
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(Fresh).constData(), QFile::encodeName(Path).constData()) != 0)
        throw EDatabaseError(QStringLiteral("Cannot rename '%1' to '%2'").arg(Fresh, Path));
    // Written after the rename, so the new hash is not recorded before the file it describes is in
    // place.
    WriteStamp(Path, Written);
    Result.Update = TSampleDatabaseUpdate::Written;
    Result.Note = QStringLiteral("Wrote %1 (%2 rows).").arg(Path).arg(RowCount) + SetAsideNote;
    return Result;
}
