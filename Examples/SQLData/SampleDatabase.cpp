#include "SampleDatabase.h"

#include "KestField.h"
#include "KestSqliteStatement.h"
#include "SampleRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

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

const char *const InsertRecord =
    R"(INSERT INTO "data" ("id", "Airline", "Registration", "Aircraft", "Location", "Date", "Photo", "History", "Info")
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))";

struct TCloseDatabase
{
    void operator()(sqlite3 *Db) const { sqlite3_close_v2(Db); }
};
using TDatabaseHandle = std::unique_ptr<sqlite3, TCloseDatabase>;

Variant TextOrNull(const QString &Text)
{
    return Text.isNull() ? Variant::Null() : Variant(Text);
}

// What "<file>.generated" holds.
struct TGeneratedStamp
{
    QByteArray Generator;
    int Rows = -1;
    QByteArray Sha256;

    bool Valid() const { return !Generator.isEmpty() && Rows >= 0 && !Sha256.isEmpty(); }
};

QString StampPath(const QString &Path)
{
    return Path + QStringLiteral(".generated");
}

TGeneratedStamp ReadStamp(const QString &Path)
{
    TGeneratedStamp Stamp;
    QFile File(StampPath(Path));
    if (!File.open(QIODevice::ReadOnly))
        return Stamp;
    for (const QByteArray &Line : File.readAll().split('\n')) {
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
    QSaveFile File(StampPath(Path));
    const QByteArray Text = "generator " + Stamp.Generator + "\nrows " + QByteArray::number(Stamp.Rows) + "\nsha256 "
                            + Stamp.Sha256 + '\n';
    if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size() || !File.commit())
        throw EDatabaseError(QStringLiteral("Cannot write '%1'").arg(StampPath(Path)));
}

void RemoveIfExists(const QString &Path)
{
    if (QFileInfo::exists(Path) && !QFile::remove(Path))
        throw EDatabaseError(QStringLiteral("Cannot remove '%1'").arg(Path));
}

// Moves a file that is not the sample database out of the way, never over another file.
QString SetAside(const QString &Path)
{
    const QString Aside = SetAsidePath(Path);
    if (!QFile::rename(Path, Aside))
        throw EDatabaseError(QStringLiteral("Cannot rename '%1' to '%2'").arg(Path, Aside));
    return Aside;
}

} // namespace

void WriteSampleDatabase(const QString &Path, int RowCount)
{
    sqlite3 *Raw = nullptr;
    const int Opened = sqlite3_open_v2(QFile::encodeName(Path).constData(), &Raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    TDatabaseHandle Db(Raw);
    if (Opened != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("Cannot create '%1': %2").arg(Path, QString::fromUtf8(sqlite3_errstr(Opened))));
    ExecSql(Db.get(), QStringLiteral("BEGIN"));
    ExecSql(Db.get(), QString::fromLatin1(CreateTable));
    TSqliteStatement Insert(Db.get(), QString::fromLatin1(InsertRecord));
    TSampleRecordGenerator Records;
    for (int I = 0; I < RowCount; ++I) {
        const TSampleRecord Record = Records.Next();
        Insert.BindInt64(1, Record.Id);
        Insert.BindText(2, Record.Airline);
        Insert.BindText(3, Record.Registration);
        Insert.BindText(4, Record.Aircraft);
        Insert.BindText(5, Record.Location);
        Insert.BindText(6, Record.Date.toString(Qt::ISODate));
        Insert.Bind(7, Record.Photo.isEmpty() ? Variant::Null() : Variant(Record.Photo));
        Insert.Bind(8, TextOrNull(Record.History));
        Insert.Bind(9, TextOrNull(Record.Info));
        Insert.Step();
        Insert.Reset();
    }
    ExecSql(Db.get(), QStringLiteral("COMMIT"));
}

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
    const int Opened = sqlite3_open_v2(QFile::encodeName(Path).constData(), &Raw, SQLITE_OPEN_READONLY, nullptr);
    TDatabaseHandle Db(Raw);
    sqlite3_stmt *Query = nullptr;
    int Result = Opened;
    if (Opened == SQLITE_OK) {
        sqlite3_extended_result_codes(Raw, 0);
        sqlite3_busy_timeout(Raw, 2000);
        Result = sqlite3_prepare_v2(Raw, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'data'", -1,
                                    &Query, nullptr);
        if (Result == SQLITE_OK)
            Result = sqlite3_step(Query);
    }
    Check.Reason = Raw ? QString::fromUtf8(sqlite3_errmsg(Raw)) : QString::fromUtf8(sqlite3_errstr(Opened));
    sqlite3_finalize(Query);
    if (Result == SQLITE_ROW) {
        Check.State = TSampleFileState::Usable;
        Check.Reason.clear();
    } else if (Result == SQLITE_DONE) {
        Check.State = TSampleFileState::NoDataTable;
        Check.Reason = QStringLiteral("it has no table \"data\"");
    } else if (Result == SQLITE_NOTADB || Result == SQLITE_CORRUPT) {
        Check.State = TSampleFileState::NotADatabase;
    } else {
        Check.State = TSampleFileState::Unreadable;
    }
    return Check;
}

QString SetAsidePath(const QString &Path)
{
    QString Aside = Path + QStringLiteral(".old");
    for (int N = 2; QFileInfo::exists(Aside); ++N)
        Aside = Path + QStringLiteral(".old-%1").arg(N);
    return Aside;
}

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
    const bool Replace = Check.State == TSampleFileState::NotADatabase || Check.State == TSampleFileState::NoDataTable;
    const TGeneratedStamp Stamp = ReadStamp(Path);
    if (Check.State == TSampleFileState::Usable) {
        if (!Stamp.Valid()) {
            Result.Update = TSampleDatabaseUpdate::KeptEdited;
            Result.Note = QStringLiteral("%1 was not made by this generator and is kept; remove it to have it made.")
                              .arg(Path);
            return Result;
        }
        if (Stamp.Generator == GeneratorId && Stamp.Rows == RowCount)
            return Result;
        if (FileSha256(Path) != Stamp.Sha256) {
            // Edited since it was written: the user's data stays, and the next build
            // does not ask again.
            TGeneratedStamp Kept = Stamp;
            Kept.Generator = GeneratorId;
            Kept.Rows = RowCount;
            WriteStamp(Path, Kept);
            Result.Update = TSampleDatabaseUpdate::KeptEdited;
            Result.Note = QStringLiteral("%1 was edited and is kept; remove it to have it made anew.").arg(Path);
            return Result;
        }
    }
    const QString Fresh = Path + QStringLiteral(".new");
    RemoveIfExists(Fresh);
    RemoveIfExists(Fresh + QStringLiteral("-journal"));
    try {
        WriteSampleDatabase(Fresh, RowCount);
    } catch (...) {
        QFile::remove(Fresh);
        throw;
    }
    TGeneratedStamp Written{GeneratorId, RowCount, FileSha256(Fresh)};
    QString SetAsideNote;
    if (Replace)
        SetAsideNote = QStringLiteral(" The file there was not the sample database (%1) and is kept as %2.")
                           .arg(Check.Reason, SetAside(Path));
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(Fresh).constData(), QFile::encodeName(Path).constData()) != 0)
        throw EDatabaseError(QStringLiteral("Cannot rename '%1' to '%2'").arg(Fresh, Path));
    WriteStamp(Path, Written);
    Result.Update = TSampleDatabaseUpdate::Written;
    Result.Note = QStringLiteral("Wrote %1 (%2 rows).").arg(Path).arg(RowCount) + SetAsideNote;
    return Result;
}
