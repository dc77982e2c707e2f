#pragma once

// A SQLite file in a temporary folder, written with the raw C API so that tests of the
// data layer see exactly what is on disk.

#include "KestField.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <string>

// The message of the EDatabaseError that Action throws, or nullopt when it throws none.
template <typename TAction>
std::optional<QString> DatabaseErrorOf(TAction Action)
{
    try {
        Action();
    } catch (const EDatabaseError &Error) {
        return QString::fromStdString(Error.what());
    }
    return std::nullopt;
}

class TSqliteTestFile
{
public:
    // Creates the file and runs Sql (any number of statements) on it.
    explicit TSqliteTestFile(const char *Sql, const QString &FileName = QStringLiteral("test.sqlite"))
        : FPath(FDir.filePath(FileName))
    {
        Exec(Sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }

    const QString &Path() const { return FPath; }
    QString DirPath() const { return FDir.path(); }

    void Exec(const char *Sql, int Flags = SQLITE_OPEN_READWRITE) const
    {
        sqlite3 *Db = nullptr;
        sqlite3_open_v2(FPath.toUtf8().constData(), &Db, Flags, nullptr);
        char *Error = nullptr;
        const int Result = sqlite3_exec(Db, Sql, nullptr, nullptr, &Error);
        const std::string Message = Error ? Error : "";
        sqlite3_free(Error);
        sqlite3_close(Db);
        if (Result != SQLITE_OK)
            throw std::runtime_error("test SQL failed: " + Message);
    }

    // Every row of Query as "typeof:value|typeof:value|...", read from the file afresh.
    QStringList Dump(const char *Query) const
    {
        sqlite3 *Db = nullptr;
        sqlite3_open_v2(FPath.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *Statement = nullptr;
        QStringList Rows;
        if (sqlite3_prepare_v2(Db, Query, -1, &Statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(Statement) == SQLITE_ROW) {
                QStringList Cells;
                for (int I = 0; I < sqlite3_column_count(Statement); ++I) {
                    static const char *Types[] = {"?", "integer", "real", "text", "blob", "null"};
                    const auto *Text = reinterpret_cast<const char *>(sqlite3_column_text(Statement, I));
                    Cells.append(QString::fromLatin1(Types[sqlite3_column_type(Statement, I)]) + QLatin1Char(':')
                                 + QString::fromUtf8(Text ? Text : ""));
                }
                Rows.append(Cells.join(QLatin1Char('|')));
            }
        } else {
            Rows.append(QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(Db)));
        }
        sqlite3_finalize(Statement);
        sqlite3_close(Db);
        return Rows;
    }

private:
    QTemporaryDir FDir;
    QString FPath;
};
