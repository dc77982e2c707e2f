#pragma once

// A prepared SQLite statement that finalizes itself. Every failure throws
// EDatabaseError with SQLite's own message (EDatabaseBusy where another connection's
// lock refused it). Values are always bound, never spliced
// into the SQL text; identifiers go through QuoteIdentifier.

#include "KestField.h"
#include "KestVariant.h"

#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// "name" with embedded double quotes doubled.
QString QuoteIdentifier(const QString &Name);

// How SQLite holds a currency amount with a fraction: as the double nearest to it. Not
// every amount of more than 15 significant digits reads back from it as itself.
double AmountAsReal(TCurrency Amount);
// The amount a stored double stands for: its exact value rounded to 4 decimals (half to
// even). False beyond the currency range (or for no finite number).
bool RealAsAmount(double Value, TCurrency &Amount);

class TSqliteStatement
{
public:
    TSqliteStatement(sqlite3 *Db, const QString &Sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement &) = delete;
    TSqliteStatement &operator=(const TSqliteStatement &) = delete;

    // Index is 1-based. Date-times are bound as ISO-8601 text (see BindDateTime), currency
    // as an integer when whole, else as a real (AmountAsReal); empty binds NULL.
    void Bind(int Index, const Variant &Value);
    void BindText(int Index, const QString &Text);
    void BindInt64(int Index, int64_t Value);
    // Returns true while a row is available, false when done.
    bool Step();
    void Reset();

    int ColumnCount() const;
    int ColumnType(int Column) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    int64_t ColumnInt64(int Column) const;
    double ColumnDouble(int Column) const;
    QString ColumnText(int Column) const;
    // The text as SQLite holds it, valid until the next step.
    const char *ColumnUtf8(int Column, qsizetype &Size) const;
    QByteArray ColumnBlob(int Column) const;
    // The bytes of a BLOB cell, valid until the next step or reset; "" when empty.
    const char *ColumnBlobData(int Column, qsizetype &Size) const;
    bool ColumnIsNull(int Column) const;

private:
    [[noreturn]] void Fail() const;

    sqlite3 *FDb; // not owned
    sqlite3_stmt *FStatement = nullptr;
};

// Runs one statement without parameters and results (transaction control, pragmas).
void ExecSql(sqlite3 *Db, const QString &Sql);
