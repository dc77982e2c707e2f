/*
 * Wraps one prepared SQLite statement: the constructor compiles the SQL, the bind methods fill its
 * parameters, Step walks the rows, the column readers take cells from the current row, and the
 * destructor finalizes the handle. A failed prepare, bind or step goes through Fail, which turns
 * the connection's last error into an exception. Binding again after a step needs Reset first. Two
 * free functions convert between fixed-point currency and the doubles SQLite stores.
 */
#include "KestSqliteStatement.h"

#include "KestAssert.h"
#include "KestIsoDateTime.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

QString QuoteIdentifier(const QString &Name)
{
    QString Escaped = Name;
    Escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + Escaped + QLatin1Char('"');
}

double AmountAsReal(TCurrency Amount)
{
    // The decimal text read as a double rounds once, to the nearest; Scaled / 10000 in
    // doubles would round twice beyond 2^53.
    const QByteArray Text = Amount.ToString().toLatin1();
    double Value = 0;
    std::from_chars(Text.constData(), Text.constData() + Text.size(), Value);
    return Value;
}

bool RealAsAmount(double Value, TCurrency &Amount)
{
    if (!std::isfinite(Value))
        return false;
    // Value = Whole * 2^Exponent exactly, |Whole| < 2^53; times 10000 fits 128 bits.
    int Exponent = 0;
    // frexp yields a fraction of magnitude 0.5 up to 1, and scaling by 2^53 makes it an integer
    // without loss, since a double carries 53 significant bits. 0.5 becomes Whole 2^52 with
    // Exponent -53 after the next line.
    const auto Whole = int64_t(std::ldexp(std::frexp(Value, &Exponent), 53));
    Exponent -= 53;
    if (Exponent >= 0)
        return Whole == 0; // 2^52 and above times 10000 is beyond the range
    const bool Negative = Whole < 0;
    const unsigned __int128 Magnitude = (unsigned __int128)(Negative ? -Whole : Whole) * TCurrency::Scale;
    unsigned __int128 Scaled = 0;
    // Magnitude stays below 2^67, so a shift of 100 or more leaves far less than half a unit and
    // Scaled keeps its 0.
    if (const int Shift = -Exponent; Shift < 100) {
        Scaled = Magnitude >> Shift;
        const unsigned __int128 Rest = Magnitude - (Scaled << Shift);
        const unsigned __int128 Half = (unsigned __int128)1 << (Shift - 1);
        // A tie goes to the even neighbour: 0.03125 is 312.5 ten-thousandths and becomes 312,
        // while 0.09375 is 937.5 and becomes 938.
        if (Rest > Half || (Rest == Half && (Scaled & 1)))
            ++Scaled;
    }
    const auto Limit = (unsigned __int128)std::numeric_limits<int64_t>::max() + (Negative ? 1 : 0);
    if (Scaled > Limit)
        return false;
    Amount.Scaled = Negative ? int64_t(-(__int128)Scaled) : int64_t(Scaled);
    return true;
}

TSqliteStatement::TSqliteStatement(sqlite3 *Db, const QString &Sql) : FDb(Db)
{
    KEST_ASSERT(Db);
    const QByteArray Utf8 = Sql.toUtf8();
    if (sqlite3_prepare_v2(Db, Utf8.constData(), int(Utf8.size()), &FStatement, nullptr) != SQLITE_OK)
        Fail();
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(FStatement);
}

void TSqliteStatement::Fail() const
{
    // Message and code belong to the connection's latest call, so Fail must run before another
    // call on FDb replaces them.
    const QString Message = QString::fromUtf8(sqlite3_errmsg(FDb));
    // The low byte is the primary code, so extended variants of busy and locked are recognised
    // too.
    const int Primary = sqlite3_errcode(FDb) & 0xff;
    if (Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED)
        throw EDatabaseBusy(Message);
    throw EDatabaseError(Message);
}

void TSqliteStatement::BindText(int Index, const QString &Text)
{
    const QByteArray Utf8 = Text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with Utf8 when this method returns.
    if (sqlite3_bind_text(FStatement, Index, Utf8.constData(), int(Utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail();
}

void TSqliteStatement::BindInt64(int Index, int64_t Value)
{
    if (sqlite3_bind_int64(FStatement, Index, Value) != SQLITE_OK)
        Fail();
}

void TSqliteStatement::Bind(int Index, const Variant &Value)
{
    int Result = SQLITE_OK;
    switch (Value.Type()) {
    case TVarType::varEmpty:
    case TVarType::varNull: Result = sqlite3_bind_null(FStatement, Index); break;
    case TVarType::varBoolean:
    case TVarType::varInteger:
    case TVarType::varInt64: Result = sqlite3_bind_int64(FStatement, Index, Value.ToInt64()); break;
    case TVarType::varSingle:
    case TVarType::varDouble: Result = sqlite3_bind_double(FStatement, Index, Value.ToDouble()); break;
    case TVarType::varCurrency: {
        const TCurrency Amount = Value.ToCurrency();
        // 12.0000 has Scaled 120000 and is bound as the integer 12; 12.5000 leaves a remainder and
        // is bound as the real 12.5.
        Result = Amount.Scaled % TCurrency::Scale == 0
                     ? sqlite3_bind_int64(FStatement, Index, Amount.Scaled / TCurrency::Scale)
                     : sqlite3_bind_double(FStatement, Index, AmountAsReal(Amount));
        break;
    }
    case TVarType::varDate: BindText(Index, IsoDateTimeText(Value.ToDateTime())); return;
    case TVarType::varString: BindText(Index, Value.ToString()); return;
    case TVarType::varBytes: {
        const QByteArray Bytes = Value.ToBytes();
        Result = sqlite3_bind_blob(FStatement, Index, Bytes.constData(), int(Bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (Result != SQLITE_OK)
        Fail();
}

bool TSqliteStatement::Step()
{
    const int Result = sqlite3_step(FStatement);
    if (Result == SQLITE_ROW)
        return true;
    if (Result == SQLITE_DONE)
        return false;
    Fail();
}

void TSqliteStatement::Reset()
{
    // sqlite3_reset repeats the error of the last step, which Step has already thrown, so its
    // result is dropped. Bindings survive a reset, hence the separate clearing to NULL.
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
}

int TSqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(FStatement);
}

int TSqliteStatement::ColumnType(int Column) const
{
    return sqlite3_column_type(FStatement, Column);
}

int64_t TSqliteStatement::ColumnInt64(int Column) const
{
    return sqlite3_column_int64(FStatement, Column);
}

double TSqliteStatement::ColumnDouble(int Column) const
{
    return sqlite3_column_double(FStatement, Column);
}

QString TSqliteStatement::ColumnText(int Column) const
{
    // The text is fetched before its size, because this call may convert the cell and so change
    // the byte count.
    const auto *Text = reinterpret_cast<const char *>(sqlite3_column_text(FStatement, Column));
    return QString::fromUtf8(Text, sqlite3_column_bytes(FStatement, Column));
}

const char *TSqliteStatement::ColumnUtf8(int Column, qsizetype &Size) const
{
    const auto *Text = reinterpret_cast<const char *>(sqlite3_column_text(FStatement, Column));
    Size = sqlite3_column_bytes(FStatement, Column);
    return Text ? Text : "";
}

const char *TSqliteStatement::ColumnBlobData(int Column, qsizetype &Size) const
{
    // SQLite returns a null pointer for a zero-length BLOB as well as for NULL; ColumnIsNull tells
    // them apart.
    const auto *Data = static_cast<const char *>(sqlite3_column_blob(FStatement, Column));
    Size = sqlite3_column_bytes(FStatement, Column);
    return Data ? Data : "";
}

QByteArray TSqliteStatement::ColumnBlob(int Column) const
{
    const void *Data = sqlite3_column_blob(FStatement, Column);
    return QByteArray(static_cast<const char *>(Data), sqlite3_column_bytes(FStatement, Column));
}

bool TSqliteStatement::ColumnIsNull(int Column) const
{
    return sqlite3_column_type(FStatement, Column) == SQLITE_NULL;
}

void ExecSql(sqlite3 *Db, const QString &Sql)
{
    TSqliteStatement Statement(Db, Sql);
    while (Statement.Step()) {
    }
}
