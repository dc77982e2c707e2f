#include "KestSqlite.h"

#include "KestAssert.h"
#include "KestCurrencyText.h"
#include "KestIsoDateTime.h"
#include "KestSqliteStatement.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

const QString MemoryDatabase = QStringLiteral(":memory:");

// About a screenful of rows many times over: what a table shows when it opens.
constexpr int FirstFetchRecords = 256;

// The bounded steps of finding the fetch's place again after a renumbering, one per call
// of InternalFetch: records looked up by key, records indexed by fingerprint, rows walked.
constexpr int RefindLookupsPerStep = 1024;
constexpr int RefindIndexPerStep = 32768;
constexpr int RefindRowsPerStep = 4096;

// Sets the connection's busy timeout to 0 while it lives: a read that must not wait for
// another connection's lock fails at once instead.
struct TNoWait
{
    TSqliteConnection &Connection;
    const int Restore;
    explicit TNoWait(TSqliteConnection &C) : Connection(C), Restore(C.BusyTimeout()) { Connection.SetBusyTimeout(0); }
    ~TNoWait() { Connection.SetBusyTimeout(Restore); }
};

bool IsValidDateNumber(double Days)
{
    // 0001-01-01 .. 9999-12-31 23:59:59.999
    return std::isfinite(Days) && Days > -693594.0 && Days < 2958466.0;
}

bool IsDateType(TFieldType Type)
{
    return Type == ftDate || Type == ftTime || Type == ftDateTime;
}

// A result cell as SQLite stored it, unconverted: what binds back to find the same row.
Variant CellAsStored(const TSqliteStatement &Statement, int Column)
{
    switch (Statement.ColumnType(Column)) {
    case SQLITE_INTEGER: return Variant::FromInteger(Statement.ColumnInt64(Column));
    case SQLITE_FLOAT: return Variant(Statement.ColumnDouble(Column));
    case SQLITE_TEXT: return Variant(Statement.ColumnText(Column));
    case SQLITE_BLOB: return Variant(Statement.ColumnBlob(Column));
    default: return Variant::Null();
    }
}

bool Contains(const QString &Text, const char *Word)
{
    return Text.contains(QLatin1String(Word));
}

// The declared type as a field definition (see the table in KestSqlite.h).
void MapDeclaredType(const QString &DeclType, TFieldDef &Def)
{
    const QString T = DeclType.trimmed().toUpper();
    static const QRegularExpression SizeArgs(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    const QRegularExpressionMatch Args = SizeArgs.match(T);
    const int First = Args.hasMatch() ? Args.captured(1).toInt() : 0;
    const bool HasScale = Args.hasMatch() && !Args.captured(2).isEmpty();
    const int Scale = HasScale ? Args.captured(2).toInt() : 0;

    if (T.startsWith(QLatin1String("BOOL"))) {
        Def.DataType = ftBoolean;
    } else if (Contains(T, "DATETIME") || Contains(T, "TIMESTAMP")) {
        Def.DataType = ftDateTime;
    } else if (T.startsWith(QLatin1String("DATE"))) {
        Def.DataType = ftDate;
    } else if (T.startsWith(QLatin1String("TIME"))) {
        Def.DataType = ftTime;
    } else if (Contains(T, "CURRENCY") || Contains(T, "MONEY")) {
        Def.DataType = ftCurrency;
        Def.Size = 4;
    } else if ((T.startsWith(QLatin1String("DECIMAL")) || T.startsWith(QLatin1String("NUMERIC"))) && HasScale
               && Scale <= 4) {
        Def.DataType = ftCurrency;
        Def.Precision = First;
        Def.Size = Scale;
    } else if (Contains(T, "BIGINT") || Contains(T, "BIG INT") || Contains(T, "INT8")) {
        Def.DataType = ftLargeint;
    } else if (Contains(T, "INT")) {
        Def.DataType = ftInteger;
    } else if (Contains(T, "CLOB") || Contains(T, "MEMO") || Contains(T, "LONGTEXT") || Contains(T, "MEDIUMTEXT")) {
        Def.DataType = ftWideMemo;
    } else if (T.isEmpty() || Contains(T, "CHAR") || Contains(T, "TEXT")) {
        Def.DataType = ftWideString;
        Def.Size = First;
    } else if (Contains(T, "BLOB") || Contains(T, "IMAGE") || Contains(T, "PICTURE") || Contains(T, "PHOTO")
               || Contains(T, "BINARY") || Contains(T, "GRAPHIC")) {
        Def.DataType = ftBlob;
    } else {
        Def.DataType = ftFloat;
        Def.Precision = First;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// TSqliteConnection

TSqliteConnection::~TSqliteConnection()
{
    Close();
    for (TSqliteTable *Table : FTables)
        Table->FConnection = nullptr;
}

void TSqliteConnection::SetDatabase(const QString &Path)
{
    if (Connected())
        throw EDatabaseError("Cannot change the database of an open connection");
    FDatabase = Path;
}

void TSqliteConnection::Open()
{
    if (Connected())
        return;
    if (FDatabase.isEmpty())
        throw EDatabaseError("No database file name given");
    const bool InMemory = FDatabase == MemoryDatabase;
    // Resolved now: SQLite resolves a relative path against the current folder as it opens.
    const QString Path = InMemory ? FDatabase : QFileInfo(FDatabase).absoluteFilePath();
    int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (!InMemory) {
        const QFileInfo Info(Path);
        if (!Info.exists() && !FCreateIfMissing)
            throw EDatabaseError(QStringLiteral("Database file '%1' does not exist").arg(Path));
        if (Info.exists() && !Info.isFile())
            throw EDatabaseError(QStringLiteral("Database path '%1' is not a file").arg(Path));
        if (!Info.exists())
            Flags |= SQLITE_OPEN_CREATE;
    }
    // Without SQLITE_OPEN_CREATE unless asked: a wrong path must fail, never leave an empty
    // database behind. NOMUTEX: a connection is used by one thread; per-call locking would
    // cost a fifth of a load.
    sqlite3 *Db = nullptr;
    const int Result = sqlite3_open_v2(Path.toUtf8().constData(), &Db, Flags, nullptr);
    if (Result != SQLITE_OK) {
        const QString Message = Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString::fromUtf8(sqlite3_errstr(Result));
        sqlite3_close_v2(Db);
        throw EDatabaseError(QStringLiteral("Cannot open database file '%1': %2").arg(Path, Message));
    }
    sqlite3_extended_result_codes(Db, 1);
    sqlite3_busy_timeout(Db, FBusyTimeout);
    try {
        ExecSql(Db, QStringLiteral("SELECT count(*) FROM sqlite_master")); // reads the header
    } catch (const EDatabaseError &Error) {
        sqlite3_close_v2(Db);
        const QString Message = QStringLiteral("Cannot open database file '%1': %2")
                                    .arg(Path, QString::fromStdString(Error.what()));
        // A lock is no fault of the file: the caller may try again.
        if (dynamic_cast<const EDatabaseBusy *>(&Error))
            throw EDatabaseBusy(Message);
        throw EDatabaseError(Message);
    }
    FDb = Db;
    FOpenedPath = Path;
}

QString TSqliteConnection::PathForMessages() const
{
    return FDb ? FOpenedPath : FDatabase;
}

void TSqliteConnection::SetBusyTimeout(int Milliseconds)
{
    FBusyTimeout = std::max(0, Milliseconds);
    if (FDb)
        sqlite3_busy_timeout(FDb, FBusyTimeout);
}

void TSqliteConnection::Close()
{
    if (!FDb)
        return;
    const std::vector<TSqliteTable *> Tables = FTables;
    for (TSqliteTable *Table : Tables)
        Table->Close();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
}

bool TSqliteConnection::ReadOnly() const
{
    return FDb && sqlite3_db_readonly(FDb, "main") == 1;
}

// ---------------------------------------------------------------------------------------
// TSqliteTable: configuration

struct TSqliteTable::TColumnInfo
{
    QString Name;
    QString DeclType;
    bool NotNull = false;
    bool HasDefault = false;
    int PrimaryKey = 0; // position in the primary key, 0 when not part of it
    bool Generated = false;
};

// Finding the fetch's place again after a renumbering (see KestSqlite.h). Without a key,
// each record is matched to the first row in row id order that has its fingerprint and
// comes after the row of the record matched before it. The match is certain only if no
// row could be taken for another: a walked row that is no record ends the records read,
// so a row after it with a record's fingerprint, a row whose records all lie behind the
// match, and a record left out that shares its fingerprint with another each make it
// uncertain.
struct TSqliteTable::TRefind
{
    int64_t DataVersion = 0;   // the file as it walks it; another commit starts it again
    int64_t SchemaVersion = 0;
    // With a primary key: the next record to look up, counting down from the last.
    int NextRecord = -1;
    // Without: the records by fingerprint, each fingerprint's records chained in order.
    struct TSame
    {
        int Last;
        int Next; // the first of them not yet matched or passed, -1 when none is left
    };
    std::unordered_map<uint64_t, TSame> ByFingerprint;
    std::vector<int> NextSame;   // per record: the next record with its fingerprint, -1 when none
    std::vector<bool> Shared;    // per record: another record has its fingerprint
    int Indexed = 0;             // records entered so far
    bool Walking = false;
    int64_t StartAfter = 0;      // a row id before the table's first row
    int64_t WalkAfter = 0;       // the last row id walked
    int Matched = -1;            // the last record matched
    bool PastRead = false;       // a row that is no record was walked
    std::vector<std::pair<int, int64_t>> Found; // record, its row id now
};

TSqliteTable::TSqliteTable() = default;

TSqliteTable::~TSqliteTable()
{
    Close();
    SetConnection(nullptr);
}

void TSqliteTable::CheckInactive(const char *What) const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot change %1 of the open table '%2'")
                                 .arg(QLatin1String(What), FTableName));
}

void TSqliteTable::SetConnection(TSqliteConnection *Connection)
{
    if (Connection == FConnection)
        return;
    CheckInactive("the connection");
    if (FConnection) {
        auto &Tables = FConnection->FTables;
        Tables.erase(std::remove(Tables.begin(), Tables.end(), this), Tables.end());
    }
    FConnection = Connection;
    if (FConnection)
        FConnection->FTables.push_back(this);
}

void TSqliteTable::SetTableName(const QString &Name)
{
    CheckInactive("the table name");
    FTableName = Name;
}

void TSqliteTable::SetIndexFieldNames(const QString &Names)
{
    CheckInactive("the index field names");
    FIndexFieldNames = Names;
}

bool TSqliteTable::CanModify() const
{
    // Without row ids only a primary key tells the rows apart (a view has none).
    return FConnection && FConnection->Connected() && !FConnection->ReadOnly() && (!FRowless || !FKeyFields.empty());
}

sqlite3 *TSqliteTable::Db() const
{
    KEST_ASSERT(FConnection && FConnection->Connected());
    return FConnection->Handle();
}

// ---------------------------------------------------------------------------------------
// TSqliteTable: opening

QString TSqliteTable::FindTable(bool &IsView) const
{
    TSqliteStatement Query(Db(), QStringLiteral("SELECT name, type FROM sqlite_master "
                                                "WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view')"));
    Query.BindText(1, FTableName);
    if (!Query.Step())
        throw EDatabaseError(QStringLiteral("Table '%1' not found in database '%2'")
                                 .arg(FTableName, FConnection->PathForMessages()));
    IsView = Query.ColumnText(1) == QLatin1String("view");
    return Query.ColumnText(0);
}

std::vector<TSqliteTable::TColumnInfo> TSqliteTable::ReadColumns(const QString &Table) const
{
    TSqliteStatement Query(Db(), QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                                "FROM pragma_table_xinfo(?1) ORDER BY cid"));
    Query.BindText(1, Table);
    std::vector<TColumnInfo> Columns;
    while (Query.Step()) {
        const int64_t Hidden = Query.ColumnInt64(5);
        if (Hidden == 1)
            continue; // hidden column of a virtual table
        TColumnInfo Info;
        Info.Name = Query.ColumnText(0);
        Info.DeclType = Query.ColumnText(1);
        Info.NotNull = Query.ColumnInt64(2) != 0;
        Info.HasDefault = !Query.ColumnIsNull(3);
        Info.PrimaryKey = int(Query.ColumnInt64(4));
        Info.Generated = Hidden == 2 || Hidden == 3;
        Columns.push_back(Info);
    }
    return Columns;
}

QString TSqliteTable::ChooseRowIdName(const std::vector<TColumnInfo> &Columns) const
{
    // The row id's own names are used unquoted: a quoted name that matches no column
    // would be taken as a string.
    for (const char *Candidate : {"rowid", "_rowid_", "oid"}) {
        const QString Name = QLatin1String(Candidate);
        const bool Shadowed = std::any_of(Columns.begin(), Columns.end(), [&](const TColumnInfo &C) {
            return C.Name.compare(Name, Qt::CaseInsensitive) == 0;
        });
        if (Shadowed)
            continue;
        try {
            TSqliteStatement Probe(Db(), QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(Name, FQuotedTable));
        } catch (const EDatabaseError &) {
            break;
        }
        return Name;
    }
    // A view or a table WITHOUT ROWID: its rows are read in place of row ids as NULL.
    return QString();
}

QString TSqliteTable::SelectRowSql() const
{
    return QStringLiteral("SELECT ") + SelectList() + QStringLiteral(" FROM ") + FQuotedTable + QStringLiteral(" WHERE ")
           + FRowIdName + QStringLiteral(" = ?1");
}

QString TSqliteTable::SelectList(bool Markers) const
{
    QStringList Items{FRowless ? QStringLiteral("NULL") : FRowIdName};
    for (size_t I = 0; I < FColumnNames.size(); ++I)
        Items.append(Markers && FDeferredFields[I] ? QStringLiteral("typeof(%1)").arg(QuoteIdentifier(FColumnNames[I]))
                                                   : QuoteIdentifier(FColumnNames[I]));
    return Items.join(QLatin1String(", "));
}

QString TSqliteTable::OrderByClause() const
{
    QStringList Items;
    for (const QString &Part : FIndexFieldNames.split(QLatin1Char(';'))) {
        const QString Name = Part.trimmed();
        if (Name.isEmpty())
            continue;
        const auto It = std::find_if(FColumnNames.begin(), FColumnNames.end(), [&](const QString &Column) {
            return Column.compare(Name, Qt::CaseInsensitive) == 0;
        });
        if (It == FColumnNames.end())
            throw EDatabaseError(QStringLiteral("Index field '%1' not found in table '%2'").arg(Name, FTableName));
        Items.append(QuoteIdentifier(*It));
    }
    if (!FRowless)
        Items.append(FRowIdName);
    return Items.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + Items.join(QLatin1String(", "));
}

void TSqliteTable::InternalOpen()
{
    if (FTableName.trimmed().isEmpty())
        throw EDatabaseError("No table name given");
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("Table '%1' has no connection").arg(FTableName));
    if (!FConnection->Connected())
        throw EDatabaseError(QStringLiteral("The connection of table '%1' is not open").arg(FTableName));

    try {
        OpenTable();
    } catch (...) {
        InternalClose();
        throw;
    }
}

void TSqliteTable::OpenTable()
{
    bool IsView = false;
    const QString Name = FindTable(IsView);
    FQuotedTable = QuoteIdentifier(Name);
    const std::vector<TColumnInfo> Columns = ReadColumns(Name);
    // A view's row id, where SQLite offers one, names no row to change.
    FRowIdName = IsView ? QString() : ChooseRowIdName(Columns);
    FRowless = FRowIdName.isEmpty();

    const int KeyColumns = int(std::count_if(Columns.begin(), Columns.end(), [](const TColumnInfo &C) {
        return C.PrimaryKey > 0;
    }));
    std::vector<TFieldDef> Defs;
    for (const TColumnInfo &C : Columns) {
        TFieldDef Def;
        Def.Name = C.Name;
        // A WITHOUT ROWID table's INTEGER PRIMARY KEY is a column like any other.
        const bool RowIdAlias = !FRowless && KeyColumns == 1 && C.PrimaryKey == 1
                                && C.DeclType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        if (RowIdAlias) {
            FRowIdIsKey = true;
            Def.DataType = ftAutoInc;
            Def.Attributes.Include(faReadonly);
            Def.AutoGenerateValue = arAutoInc;
        } else {
            MapDeclaredType(C.DeclType, Def);
            if (C.Generated) {
                Def.Attributes.Include(faReadonly);
                Def.AutoGenerateValue = arDefault;
            } else if (C.NotNull && !C.HasDefault) {
                Def.Attributes.Include(faRequired);
            }
        }
        Defs.push_back(Def);
        FColumnNames.push_back(C.Name);
        FUntypedFields.push_back(C.DeclType.trimmed().isEmpty());
    }
    if (!FRowIdIsKey)
        for (int Position = 1; Position <= KeyColumns; ++Position)
            for (int I = 0; I < int(Columns.size()); ++I)
                if (Columns[size_t(I)].PrimaryKey == Position)
                    FKeyFields.push_back(I);
    // Only a row id that is the key tells a record's row for as long as the table is open,
    // and a row read again by it proves itself the record's by its other cells: where all
    // but the key are large, nothing would, and the fetch reads them all.
    const auto Large = [](const TFieldDef &Def) { return Def.DataType == ftBlob || Def.DataType == ftWideMemo; };
    const bool OthersTellTheRow = std::any_of(Defs.begin(), Defs.end(), [&](const TFieldDef &Def) {
        return Def.DataType != ftAutoInc && !Large(Def);
    });
    for (const TFieldDef &Def : Defs)
        FDeferredFields.push_back(FRowIdIsKey && OthersTellTheRow && Large(Def));
    SetFieldDefs(std::move(Defs));
    LoadRows();
}

void TSqliteTable::LoadRows()
{
    const QString Order = OrderByClause();
    const QString Select = QStringLiteral("SELECT ") + SelectList(true) + QStringLiteral(" FROM ") + FQuotedTable;
    const int Expected = ExpectedRowCount();
    FRowIds.reserve(size_t(Expected));
    if (RowIdsMayChange())
        FFingerprints.reserve(size_t(Expected));
    for (int I = 0; I < int(FColumnNames.size()); ++I) {
        Column(I).Reserve(Expected);
        Column(I).BeginLoad();
    }
    // Read before the rows: a commit in between is then seen as one after them.
    FFetchDataVersion = FOpenDataVersion = DataVersion();
    FRowIdSchemaVersion = SchemaVersion();
    FOwnTotalChanges = sqlite3_total_changes64(Db());
    FChangedElsewhere = false;
    if (FRowless || Order != QStringLiteral(" ORDER BY ") + FRowIdName) {
        // In another order the rest cannot be told by the last row id: read it all now.
        TSqliteStatement Query(Db(), Select + Order);
        AppendRows(Query, INT_MAX);
        FinishLoad();
        return;
    }
    // By row id the table opens with its first records; each later fetch continues
    // after the last row id read, so rows another connection adds meanwhile come once.
    TSqliteStatement First(Db(), Select + Order + QStringLiteral(" LIMIT ?1"));
    First.BindInt64(1, FirstFetchRecords);
    if (!AppendRows(First, FirstFetchRecords)) {
        FinishLoad();
        return;
    }
    FFetchQuery = std::make_unique<TSqliteStatement>(
        Db(), Select + QStringLiteral(" WHERE %1 > ?1").arg(FRowIdName) + Order + QStringLiteral(" LIMIT ?2"));
    SetMoreToFetch();
}

bool TSqliteTable::InternalFetch(int MaxRecords, bool Idle)
{
    KEST_ASSERT(FFetchQuery && !FRowIds.empty() && MaxRecords > 0);
    sqlite3 *Handle = Db();
    // The idle fetch fails at once on a lock rather than wait in the event loop.
    std::optional<TNoWait> NoWait;
    if (Idle)
        NoWait.emplace(*FConnection);
    // One read transaction: where the fetch stands and the rows it reads then come from
    // the same state of the file. Ending it lets other connections write between fetches.
    const bool OwnRead = sqlite3_get_autocommit(Handle) != 0;
    bool More = true;
    try {
        if (OwnRead)
            ExecSql(Handle, QStringLiteral("BEGIN"));
        if (FindFetchPosition()) {
            FFetchQuery->BindInt64(1, FFetchAfter);
            FFetchQuery->BindInt64(2, MaxRecords);
            More = AppendRows(*FFetchQuery, MaxRecords);
        }
        FFetchQuery->Reset();
        if (OwnRead)
            ExecSql(Handle, QStringLiteral("COMMIT"));
    } catch (...) {
        FFetchQuery->Reset();
        if (OwnRead && !sqlite3_get_autocommit(Handle))
            sqlite3_exec(Handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (!More)
        FinishLoad();
    return More;
}

int64_t TSqliteTable::DataVersion() const
{
    TSqliteStatement Query(Db(), QStringLiteral("PRAGMA data_version"));
    return Query.Step() ? Query.ColumnInt64(0) : 0;
}

int64_t TSqliteTable::SchemaVersion() const
{
    TSqliteStatement Query(Db(), QStringLiteral("PRAGMA schema_version"));
    return Query.Step() ? Query.ColumnInt64(0) : 0;
}

bool TSqliteTable::FindFetchPosition()
{
    if (!FFetchFailure.isEmpty())
        throw EDatabaseError(FFetchFailure);
    if (!RowIdsMayChange())
        return true;
    const int64_t Version = DataVersion();
    if (FRefind && FRefind->DataVersion != Version)
        FRefind.reset(); // another commit meanwhile: start again on the file as it is now
    if (!FRefind) {
        if (Version == FFetchDataVersion)
            return true;
        FFetchDataVersion = Version;
        const int64_t Schema = SchemaVersion();
        if (Schema == FRowIdSchemaVersion)
            return true; // nothing renumbered: the rows after the last row id are those not read
        FRefind = std::make_unique<TRefind>();
        FRefind->DataVersion = Version;
        FRefind->SchemaVersion = Schema;
        FRefind->NextRecord = int(FRowIds.size()) - 1;
    }
    if (!(FKeyFields.empty() ? WalkTableStep() : LookUpLastRecordStep()))
        return false;
    FRowIdSchemaVersion = FRefind->SchemaVersion;
    FRefind.reset();
    return true;
}

bool TSqliteTable::LookUpLastRecordStep()
{
    // The rows of the records before the last one found were read; those after it were not
    // (VACUUM keeps the order of row ids).
    TSqliteStatement Query(Db(), KeyLookupSql());
    for (int Step = 0; Step < RefindLookupsPerStep; ++Step) {
        if (FRefind->NextRecord < 0) {
            FFetchAfter = BeforeFirstRow(); // no record read is there any more
            return true;
        }
        BindKey(Query, FRefind->NextRecord);
        if (Query.Step()) {
            FFetchAfter = Query.ColumnInt64(0);
            return true;
        }
        Query.Reset();
        --FRefind->NextRecord;
    }
    return false;
}

bool TSqliteTable::WalkTableStep()
{
    TRefind &R = *FRefind;
    const int Count = int(FFingerprints.size());
    if (R.Indexed < Count) {
        if (R.Indexed == 0) {
            R.NextSame.assign(size_t(Count), -1);
            R.Shared.assign(size_t(Count), false);
            R.ByFingerprint.reserve(size_t(Count));
        }
        const int End = std::min(Count, R.Indexed + RefindIndexPerStep);
        for (int I = R.Indexed; I < End; ++I) {
            const auto [It, New] = R.ByFingerprint.try_emplace(FFingerprints[size_t(I)], TRefind::TSame{I, I});
            if (New)
                continue;
            R.NextSame[size_t(It->second.Last)] = I;
            R.Shared[size_t(It->second.Next)] = R.Shared[size_t(I)] = true;
            It->second.Last = I;
        }
        R.Indexed = End;
        return false;
    }
    if (!R.Walking) {
        R.StartAfter = R.WalkAfter = BeforeFirstRow();
        R.Walking = true;
    }
    const auto CheckLeftOut = [&](int Before) {
        for (int Record = R.Matched + 1; Record < Before; ++Record)
            if (R.Shared[size_t(Record)])
                FetchPlaceLost();
    };
    TSqliteStatement &Query = *FFetchQuery;
    Query.BindInt64(1, R.WalkAfter);
    Query.BindInt64(2, RefindRowsPerStep);
    int Rows = 0;
    while (Query.Step()) {
        ++Rows;
        R.WalkAfter = Query.ColumnInt64(0);
        const auto Found = R.ByFingerprint.find(RowFingerprint(Query));
        if (Found == R.ByFingerprint.end()) {
            R.PastRead = true;
            continue;
        }
        TRefind::TSame &Same = Found->second;
        while (Same.Next >= 0 && Same.Next <= R.Matched)
            Same.Next = R.NextSame[size_t(Same.Next)];
        if (R.PastRead || Same.Next < 0)
            FetchPlaceLost();
        CheckLeftOut(Same.Next);
        R.Matched = Same.Next;
        R.Found.emplace_back(R.Matched, R.WalkAfter);
        Same.Next = R.NextSame[size_t(Same.Next)];
    }
    Query.Reset();
    if (Rows == RefindRowsPerStep)
        return false;
    CheckLeftOut(Count);
    for (const auto &[Record, RowId] : R.Found)
        FRowIds[size_t(Record)] = RowId;
    FFetchAfter = R.Found.empty() ? R.StartAfter : R.Found.back().second;
    return true;
}

void TSqliteTable::FetchPlaceLost()
{
    FFetchFailure = QStringLiteral("Table '%1' has no primary key, and another connection renumbered its rows "
                                   "(VACUUM) while it was being read: with equal rows the fetch cannot tell where "
                                   "it stood. Open the table again to read it whole")
                        .arg(FTableName);
    throw EDatabaseError(FFetchFailure);
}

int64_t TSqliteTable::BeforeFirstRow()
{
    TSqliteStatement Query(Db(), QStringLiteral("SELECT min(%1) FROM %2").arg(FRowIdName, FQuotedTable));
    if (!Query.Step() || Query.ColumnIsNull(0))
        return INT64_MIN; // an empty table
    const int64_t First = Query.ColumnInt64(0);
    if (First == INT64_MIN) // no row id lies before it
        FetchPlaceLost();
    return First - 1;
}

void TSqliteTable::FinishLoad()
{
    FFetchQuery.reset();
    // A column with cells still in the file shares equal values until they are read.
    for (int I = 0; I < int(FColumnNames.size()); ++I)
        if (Column(I).DeferredCount() == 0)
            Column(I).EndLoad();
}

void TSqliteTable::BeginDeferredReads()
{
    // One read transaction: locking the file and checking it for another connection's
    // changes would otherwise cost more than reading a row. It takes its lock with the
    // first read and gives it up at the end of the slice, so other connections can write.
    if (sqlite3_get_autocommit(Db())) {
        ExecSql(Db(), QStringLiteral("BEGIN"));
        FDeferredReadsOwn = true;
    }
}

void TSqliteTable::EndDeferredReads()
{
    if (!FDeferredReadsOwn)
        return;
    FDeferredReadsOwn = false;
    if (sqlite3_exec(Db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(Db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqliteTable::InternalReadDeferred(int RecordIndex, bool Wait)
{
    if (!FDeferredQuery)
        FDeferredQuery = std::make_unique<TSqliteStatement>(Db(), SelectRowSql());
    std::optional<TNoWait> NoWait;
    if (!Wait)
        NoWait.emplace(*FConnection);
    TSqliteStatement &Query = *FDeferredQuery;
    struct TReset
    {
        TSqliteStatement &Query;
        ~TReset() { Query.Reset(); }
    } Reset{Query};
    Query.BindInt64(1, FRowIds[size_t(RecordIndex)]);
    bool Found = false;
    try {
        // Checked after the row is read, under the same lock: a change since then would
        // show in the next read.
        Found = Query.Step() && (!FileChangedElsewhere() || RowIsRecord(Query, RecordIndex));
    } catch (const EDatabaseBusy &) {
        if (!Wait)
            throw; // leaves the cells deferred, to be read later
        throw EDatabaseBusy(QStringLiteral("The database file '%1' is locked by another connection, so the large "
                                           "cells of the record could not be read")
                                .arg(FConnection->PathForMessages()));
    }
    for (int I = 0; I < int(FColumnNames.size()); ++I) {
        TVariantColumn &Target = Column(I);
        if (!FDeferredFields[size_t(I)] || !Target.IsDeferred(RecordIndex))
            continue;
        qsizetype Size;
        if (!Found) {
            Target.Set(RecordIndex, Variant()); // the record's row is gone
        } else if (const int Type = Query.ColumnType(I + 1); Type == SQLITE_BLOB) {
            const char *Data = Query.ColumnBlobData(I + 1, Size);
            Target.SetBytes(RecordIndex, Data, Size);
        } else if (Type == SQLITE_TEXT) {
            const char *Text = Query.ColumnUtf8(I + 1, Size);
            Target.SetText(RecordIndex, Text, Size);
        } else {
            Target.Set(RecordIndex, ReadCell(Query, I + 1, I));
        }
        if (Target.DeferredCount() == 0 && !FFetchQuery)
            Target.EndLoad();
    }
}

bool TSqliteTable::AppendRows(TSqliteStatement &Query, int MaxRecords)
{
    const int Count = int(FColumnNames.size());
    // Fields whose type changes how numbers read (dates, Booleans, currency).
    std::vector<bool> Special(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I) {
        const TFieldType Type = FieldDefs()[size_t(I)].DataType;
        Special[size_t(I)] = IsDateType(Type) || Type == ftBoolean || Type == ftCurrency;
    }
    const bool Markers = std::find(FDeferredFields.begin(), FDeferredFields.end(), true) != FDeferredFields.end();
    // The common cells skip the Variant: this loop runs once per cell of the table.
    int Rows = 0;
    while (Rows < MaxRecords && Query.Step()) {
        ++Rows;
        FRowIds.push_back(Query.ColumnInt64(0));
        FFetchAfter = FRowIds.back();
        if (RowIdsMayChange())
            FFingerprints.push_back(RowFingerprint(Query));
        for (int I = 0; I < Count; ++I) {
            TVariantColumn &Target = Column(I);
            const int Type = Query.ColumnType(I + 1);
            qsizetype Size;
            if (Markers && FDeferredFields[size_t(I)]) {
                // The cell's typeof(): only a NULL is known without reading the cell.
                const char *Kind = Query.ColumnUtf8(I + 1, Size);
                if (Size == 4 && std::memcmp(Kind, "null", 4) == 0)
                    Target.AppendNull();
                else
                    Target.AppendDeferred();
            } else if (Type == SQLITE_NULL)
                Target.AppendNull();
            else if (Type == SQLITE_INTEGER && !Special[size_t(I)])
                Target.AppendInteger(Query.ColumnInt64(I + 1));
            else if (Type == SQLITE_FLOAT && !Special[size_t(I)])
                Target.AppendDouble(Query.ColumnDouble(I + 1));
            else if (Type == SQLITE_BLOB) {
                const char *Data = Query.ColumnBlobData(I + 1, Size);
                Target.AppendBytes(Data, Size);
            } else if (Type != SQLITE_TEXT)
                Target.Append(ReadCell(Query, I + 1, I));
            else if (const char *Text = Query.ColumnUtf8(I + 1, Size); auto Value = TextAsFieldKind(Text, Size, I))
                Target.Append(*Value);
            else
                Target.AppendText(Text, Size);
        }
    }
    return Rows == MaxRecords;
}

int TSqliteTable::ExpectedRowCount() const
{
    if (FRowless)
        return 0; // no row ids to measure by; the columns grow as the rows come
    // The span of row ids costs two look-ups where counting would read the whole table;
    // it overstates the count only by the rows deleted since. Each of min and max needs a
    // query of its own: SQLite answers a lone min or max from the b-tree's end, but
    // scans the table for an expression of both.
    TSqliteStatement Query(Db(), QStringLiteral("SELECT (SELECT max(%1) FROM %2) - (SELECT min(%1) FROM %2) + 1")
                                     .arg(FRowIdName, FQuotedTable));
    if (!Query.Step() || Query.ColumnIsNull(0))
        return 0;
    return int(std::clamp<int64_t>(Query.ColumnInt64(0), 0, 1 << 24));
}

void TSqliteTable::InternalClose()
{
    FFetchQuery.reset();
    FRefind.reset();
    FFetchFailure.clear();
    FRowIds = {};
    FFingerprints = {};
    FRowIdIsKey = false;
    FKeyFields.clear();
    FDeferredFields.clear();
    FDeferredQuery.reset();
    FVersionQuery.reset();
    FChangedElsewhere = false;
    FFetchAfter = 0;
    FColumnNames.clear();
    FUntypedFields.clear();
    FRowless = false;
    FQuotedTable.clear();
    FRowIdName.clear();
}

// ---------------------------------------------------------------------------------------
// TSqliteTable: values

Variant TSqliteTable::ReadCell(TSqliteStatement &Statement, int Column, int FieldIndex) const
{
    const TFieldType Type = FieldDefs()[size_t(FieldIndex)].DataType;
    switch (Statement.ColumnType(Column)) {
    case SQLITE_INTEGER: {
        const int64_t Value = Statement.ColumnInt64(Column);
        if (Type == ftBoolean && (Value == 0 || Value == 1))
            return Variant(Value == 1);
        if (IsDateType(Type) && IsValidDateNumber(double(Value)))
            return Variant::FromDateTime(double(Value));
        if (Type == ftCurrency && Value <= INT64_MAX / TCurrency::Scale && Value >= INT64_MIN / TCurrency::Scale)
            return Variant(TCurrency::FromInt64(Value));
        return Variant::FromInteger(Value);
    }
    case SQLITE_FLOAT: {
        const double Value = Statement.ColumnDouble(Column);
        if (IsDateType(Type) && IsValidDateNumber(Value))
            return Variant::FromDateTime(Value);
        if (TCurrency Amount; Type == ftCurrency && RealAsAmount(Value, Amount))
            return Variant(Amount);
        return Variant(Value);
    }
    case SQLITE_TEXT: {
        qsizetype Size;
        const char *Text = Statement.ColumnUtf8(Column, Size);
        if (auto Special = TextAsFieldKind(Text, Size, FieldIndex))
            return *Special;
        return Variant(QString::fromUtf8(Text, Size));
    }
    case SQLITE_BLOB: return Variant(Statement.ColumnBlob(Column));
    default: return Variant::Null();
    }
}

std::optional<Variant> TSqliteTable::TextAsFieldKind(const char *Utf8, qsizetype Size, int FieldIndex) const
{
    const TFieldType Type = FieldDefs()[size_t(FieldIndex)].DataType;
    TDateTime Date;
    if (IsDateType(Type) && TryParseIsoDateTime(Utf8, Size, Date))
        return Variant::FromDateTime(Date);
    if (Type == ftBoolean) {
        const QLatin1String Text(Utf8, Size);
        if (Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return Variant(true);
        if (Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return Variant(false);
    }
    return std::nullopt;
}

Variant TSqliteTable::WrittenValue(const Variant &Value, int FieldIndex) const
{
    const TFieldDef &Def = FieldDefs()[size_t(FieldIndex)];
    if (Value.IsCurrency() && Def.DataType == ftCurrency)
        return ToStorage(Variant(RoundedToDecimals(Value.ToCurrency(), Def.Size, FieldIndex)), FieldIndex);
    if (Value.IsString() && FUntypedFields[size_t(FieldIndex)])
        return NumberTextAsNumber(Value);
    return ToStorage(Value, FieldIndex);
}

Variant TSqliteTable::ToStorage(const Variant &Value, int FieldIndex) const
{
    if (Value.IsCurrency()) {
        CheckAmountStorable(Value.ToCurrency(), FieldIndex);
        return Value;
    }
    if (!Value.IsDateTime())
        return Value;
    switch (FieldDefs()[size_t(FieldIndex)].DataType) {
    case ftDate: return Variant(IsoDateText(Value.ToDateTime()));
    case ftTime: return Variant(IsoTimeText(Value.ToDateTime()));
    default: return Variant(IsoDateTimeText(Value.ToDateTime()));
    }
}

TCurrency TSqliteTable::RoundedToDecimals(TCurrency Amount, int Decimals, int FieldIndex) const
{
    // The column's declared decimals, half to even, so that what is stored is what the
    // cell shows. A currency keeps 4 decimals: Decimals of 4 or more change nothing.
    if (Decimals < 0 || Decimals >= 4)
        return Amount;
    int64_t Step = 1;
    for (int I = Decimals; I < 4; ++I)
        Step *= 10;
    const int64_t Whole = CurrencyQuotient(Amount, Step).Scaled;
    int64_t Scaled = 0;
    if (__builtin_mul_overflow(Whole, Step, &Scaled))
        throw EDatabaseError(QStringLiteral("The amount %1 rounded to %2 decimals is outside the range of field '%3'")
                                 .arg(Amount.ToString())
                                 .arg(Decimals)
                                 .arg(FColumnNames[size_t(FieldIndex)]));
    return TCurrency{Scaled};
}

Variant TSqliteTable::NumberTextAsNumber(const Variant &Value)
{
    // A column without a declared type stores what it is given as it is: a number typed
    // as text is stored as the number, as the value it replaces was, when the text is
    // that number's own spelling ("7", "-2.5"; "007" and "1e3" stay texts).
    const QString Text = Value.ToString();
    bool Ok = false;
    if (const qlonglong Whole = Text.toLongLong(&Ok); Ok && QString::number(Whole) == Text)
        return Variant::FromInteger(Whole);
    if (const double Real = Text.toDouble(&Ok); Ok && std::isfinite(Real) && Text.contains(QLatin1Char('.'))
                                                 && QString::number(Real, 'g', 17) == Text)
        return Variant(Real);
    return Value;
}

void TSqliteTable::CheckAmountStorable(TCurrency Amount, int FieldIndex) const
{
    // A whole amount is stored as an integer, exactly; one with a fraction as the double
    // nearest to it, which must read back as the same amount: rounded, never.
    if (Amount.Scaled % TCurrency::Scale == 0)
        return;
    const double Stored = AmountAsReal(Amount);
    if (TCurrency Back; RealAsAmount(Stored, Back) && Back == Amount)
        return;
    throw EDatabaseError(QStringLiteral("The amount %1 cannot be stored exactly in field '%2': the database keeps an "
                                        "amount with a fraction as a floating-point number, exact to 15 significant "
                                        "digits, and would hold %3")
                             .arg(Amount.ToString(), FColumnNames[size_t(FieldIndex)],
                                  QString::number(Stored, 'g', 17)));
}

uint64_t TSqliteTable::RowFingerprint(const TSqliteStatement &Statement) const
{
    // FNV-1a over each cell's storage class and bytes.
    uint64_t Hash = 14695981039346656037ull;
    const auto Add = [&Hash](const void *Data, size_t Size) {
        const auto *Bytes = static_cast<const unsigned char *>(Data);
        for (size_t I = 0; I < Size; ++I)
            Hash = (Hash ^ Bytes[I]) * 1099511628211ull;
    };
    for (int Column = 1; Column <= int(FColumnNames.size()); ++Column) {
        const int Type = Statement.ColumnType(Column);
        Add(&Type, sizeof Type);
        if (Type == SQLITE_INTEGER) {
            const int64_t Value = Statement.ColumnInt64(Column);
            Add(&Value, sizeof Value);
        } else if (Type == SQLITE_FLOAT) {
            const double Value = Statement.ColumnDouble(Column);
            Add(&Value, sizeof Value);
        } else if (Type == SQLITE_TEXT) {
            qsizetype Size;
            const char *Text = Statement.ColumnUtf8(Column, Size);
            Add(&Size, sizeof Size);
            Add(Text, size_t(Size));
        } else if (Type == SQLITE_BLOB) {
            const QByteArray Bytes = Statement.ColumnBlob(Column);
            const qsizetype Size = Bytes.size();
            Add(&Size, sizeof Size);
            Add(Bytes.constData(), size_t(Size));
        }
    }
    return Hash;
}

// ---------------------------------------------------------------------------------------
// TSqliteTable: storing

QString TSqliteTable::KeyCondition(int First) const
{
    QStringList Conditions;
    for (size_t P = 0; P < FKeyFields.size(); ++P)
        Conditions.append(QStringLiteral("%1 IS ?%2")
                              .arg(QuoteIdentifier(FColumnNames[size_t(FKeyFields[P])]))
                              .arg(First + int(P)));
    return Conditions.join(QLatin1String(" AND "));
}

QString TSqliteTable::KeyLookupSql() const
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(FRowIdName, FQuotedTable, KeyCondition(1));
}

std::vector<Variant> TSqliteTable::RecordKey(int RecordIndex)
{
    std::vector<Variant> Key;
    for (const int Field : FKeyFields)
        Key.push_back(ToStorage(Column(Field).Get(RecordIndex), Field));
    return Key;
}

void TSqliteTable::BindKey(TSqliteStatement &Query, const std::vector<Variant> &Key, int First)
{
    for (size_t P = 0; P < Key.size(); ++P)
        Query.Bind(First + int(P), Key[P]);
}

void TSqliteTable::BindKey(TSqliteStatement &Query, int RecordIndex)
{
    BindKey(Query, RecordKey(RecordIndex), 1);
}

QString TSqliteTable::ReturningKey() const
{
    if (!FRowless)
        return QString();
    QStringList Names;
    for (const int Field : FKeyFields)
        Names.append(QuoteIdentifier(FColumnNames[size_t(Field)]));
    return QStringLiteral(" RETURNING ") + Names.join(QLatin1String(", "));
}

bool TSqliteTable::StepReturningKey(TSqliteStatement &Statement, std::vector<Variant> &Key)
{
    if (!Statement.Step())
        return false;
    Key.clear();
    for (int P = 0; P < int(FKeyFields.size()); ++P)
        Key.push_back(CellAsStored(Statement, P));
    Statement.Step(); // to the statement's end: the first step made the change
    return true;
}

int64_t TSqliteTable::LocateRow(int RecordIndex, const QString &Conflict, const char *Verb)
{
    const int64_t RowId = FRowIds[size_t(RecordIndex)];
    if (FRowIdIsKey) {
        // While only this table changed the file, whether the row is still there shows
        // when it is changed; after that another row may have been given its id.
        if (!FileChangedElsewhere())
            return RowId;
        TSqliteStatement Query(Db(), SelectRowSql());
        Query.BindInt64(1, RowId);
        if (!Query.Step() || !RowIsRecord(Query, RecordIndex))
            throw EDatabaseError(Conflict);
        return RowId;
    }
    if (!FKeyFields.empty()) {
        TSqliteStatement Query(Db(), KeyLookupSql());
        BindKey(Query, RecordIndex);
        if (!Query.Step())
            throw EDatabaseError(Conflict);
        return Query.ColumnInt64(0);
    }
    // Renumbered since the row id was read, it may name another row with equal values.
    if (SchemaVersion() != FRowIdSchemaVersion)
        throw EDatabaseError(RenumberedConflict(Verb));
    TSqliteStatement Query(Db(), SelectRowSql());
    Query.BindInt64(1, RowId);
    if (!Query.Step() || RowFingerprint(Query) != FFingerprints[size_t(RecordIndex)])
        throw EDatabaseError(Conflict);
    return RowId;
}

bool TSqliteTable::FileChangedElsewhere()
{
    NoteOtherStatements();
    if (FChangedElsewhere)
        return true;
    if (!FVersionQuery)
        FVersionQuery = std::make_unique<TSqliteStatement>(Db(), QStringLiteral("PRAGMA data_version"));
    const int64_t Version = FVersionQuery->Step() ? FVersionQuery->ColumnInt64(0) : 0;
    FVersionQuery->Reset();
    FChangedElsewhere = Version != FOpenDataVersion;
    return FChangedElsewhere;
}

void TSqliteTable::NoteOtherStatements()
{
    if (sqlite3_total_changes64(Db()) != FOwnTotalChanges)
        FChangedElsewhere = true;
}

void TSqliteTable::OwnChangesStored(int64_t DirectChanges)
{
    // Rows a trigger or a foreign key's action changed along with the record's own
    // (counted in the total, not in the statement's changes) are changes made elsewhere.
    const int64_t Total = sqlite3_total_changes64(Db());
    if (Total - FOwnTotalChanges != DirectChanges)
        FChangedElsewhere = true;
    FOwnTotalChanges = Total;
}

bool TSqliteTable::RowIsRecord(TSqliteStatement &Query, int RecordIndex)
{
    for (int I = 0; I < int(FColumnNames.size()); ++I)
        if (!FDeferredFields[size_t(I)] && !(Column(I).Get(RecordIndex) == ReadCell(Query, I + 1, I)))
            return false;
    return true;
}

template <typename TChange>
void TSqliteTable::InSavepoint(const char *NotDone, TChange Change)
{
    sqlite3 *Handle = Db();
    // Inside a transaction left open, a released savepoint would only reach that
    // transaction, and be lost unless it commits: such changes are refused.
    if (!sqlite3_get_autocommit(Handle))
        throw EDatabaseError(QStringLiteral("Table '%1' cannot be changed while its connection is inside an "
                                            "unfinished transaction")
                                 .arg(FTableName));
    // A file deleted or moved while open is still read, but refuses writes with a message
    // about read-only databases: say what happened instead.
    const auto CheckFileThere = [&] {
        int Moved = 0;
        if (sqlite3_file_control(Handle, "main", SQLITE_FCNTL_HAS_MOVED, &Moved) == SQLITE_OK && Moved)
            throw EDatabaseError(QStringLiteral("The database file '%1' no longer exists (it was deleted or moved "
                                                "while open): %2")
                                     .arg(FConnection->PathForMessages(), QLatin1String(NotDone)));
    };
    CheckFileThere();
    ExecSql(Handle, QStringLiteral("SAVEPOINT kest_change"));
    try {
        Change();
        ExecSql(Handle, QStringLiteral("RELEASE kest_change"));
    } catch (const EDatabaseBusy &Error) {
        sqlite3_exec(Handle, "ROLLBACK", nullptr, nullptr, nullptr);
        CheckFileThere();
        throw EDatabaseBusy(QStringLiteral("The database file '%1' is locked by another connection (%2): %3; the record "
                                           "is kept to try again")
                                .arg(FConnection->PathForMessages(), QString::fromUtf8(Error.what()),
                                     QLatin1String(NotDone)));
    } catch (...) {
        // The savepoint began the transaction, so a plain ROLLBACK ends it whatever failed,
        // the release included; releasing again would wait out the busy timeout a second
        // time and fail the same way. The exception already holds SQLite's message.
        sqlite3_exec(Handle, "ROLLBACK", nullptr, nullptr, nullptr);
        CheckFileThere();
        throw;
    }
}

int64_t TSqliteTable::InsertRow(const std::vector<Variant> &Values, const std::vector<bool> &Modified,
                                std::vector<Variant> &Key)
{
    QStringList Names, Parameters;
    std::vector<int> Fields;
    for (int I = 0; I < int(Values.size()); ++I) {
        if (!Modified[size_t(I)])
            continue; // not given: the column's default applies
        Fields.push_back(I);
        Names.append(QuoteIdentifier(FColumnNames[size_t(I)]));
        Parameters.append(QStringLiteral("?%1").arg(Fields.size()));
    }
    const QString Sql = Fields.empty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(FQuotedTable)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(FQuotedTable, Names.join(QLatin1String(", ")),
                                       Parameters.join(QLatin1String(", ")));
    TSqliteStatement Statement(Db(), Sql + ReturningKey());
    BindAssignments(Statement, Values, Fields);
    if (FRowless) {
        if (!StepReturningKey(Statement, Key))
            throw EDatabaseError(QStringLiteral("The new record was not stored in table '%1': the database left it "
                                                "out (a trigger or a conflict clause ignored it)")
                                     .arg(FTableName));
        return 0;
    }
    Statement.Step();
    return sqlite3_last_insert_rowid(Db());
}

int64_t TSqliteTable::UpdateRow(int64_t RowId, const std::vector<Variant> &Values, const std::vector<bool> &Modified)
{
    std::vector<int> Fields;
    const QString Assignments = AssignmentList(Values, Modified, Fields);
    if (Fields.empty())
        return 0;
    TSqliteStatement Statement(Db(), QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                                         .arg(FQuotedTable, Assignments, FRowIdName)
                                         .arg(Fields.size() + 1));
    BindAssignments(Statement, Values, Fields);
    Statement.BindInt64(int(Fields.size()) + 1, RowId);
    Statement.Step();
    const int64_t Changes = sqlite3_changes64(Db());
    if (Changes == 0)
        throw EDatabaseError(UpdateConflict());
    return Changes;
}

int64_t TSqliteTable::UpdateRowByKey(int RecordIndex, const std::vector<Variant> &Values,
                                     const std::vector<bool> &Modified, std::vector<Variant> &Key)
{
    Key = RecordKey(RecordIndex);
    std::vector<int> Fields;
    const QString Assignments = AssignmentList(Values, Modified, Fields);
    if (Fields.empty())
        return 0;
    TSqliteStatement Statement(Db(), QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(FQuotedTable, Assignments, KeyCondition(int(Fields.size()) + 1))
                                     + ReturningKey());
    BindAssignments(Statement, Values, Fields);
    BindKey(Statement, Key, int(Fields.size()) + 1);
    // Key becomes the key as the row holds it now: the edit may have changed it.
    if (!StepReturningKey(Statement, Key))
        throw EDatabaseError(UpdateConflict());
    return sqlite3_changes64(Db());
}

QString TSqliteTable::AssignmentList(const std::vector<Variant> &Values, const std::vector<bool> &Modified,
                                     std::vector<int> &Fields) const
{
    QStringList Assignments;
    for (int I = 0; I < int(Values.size()); ++I) {
        if (!Modified[size_t(I)])
            continue;
        Fields.push_back(I);
        Assignments.append(QStringLiteral("%1 = ?%2").arg(QuoteIdentifier(FColumnNames[size_t(I)])).arg(Fields.size()));
    }
    return Assignments.join(QLatin1String(", "));
}

void TSqliteTable::BindAssignments(TSqliteStatement &Statement, const std::vector<Variant> &Values,
                                   const std::vector<int> &Fields) const
{
    for (size_t P = 0; P < Fields.size(); ++P)
        Statement.Bind(int(P) + 1, WrittenValue(Values[size_t(Fields[P])], Fields[P]));
}

uint64_t TSqliteTable::ReadBack(int64_t RowId, std::vector<Variant> &Values)
{
    TSqliteStatement Query(Db(), SelectRowSql());
    Query.BindInt64(1, RowId);
    return ReadBackRow(Query, Values);
}

uint64_t TSqliteTable::ReadBackByKey(const std::vector<Variant> &Key, std::vector<Variant> &Values)
{
    TSqliteStatement Query(Db(), QStringLiteral("SELECT ") + SelectList() + QStringLiteral(" FROM ") + FQuotedTable
                                     + QStringLiteral(" WHERE ") + KeyCondition(1));
    BindKey(Query, Key, 1);
    return ReadBackRow(Query, Values);
}

uint64_t TSqliteTable::ReadBackRow(TSqliteStatement &Query, std::vector<Variant> &Values)
{
    if (Query.Step()) {
        for (int I = 0; I < int(Values.size()); ++I)
            Values[size_t(I)] = ReadCell(Query, I + 1, I);
        return RowFingerprint(Query);
    }
    for (Variant &Value : Values) // a trigger removed the row: keep what was written
        if (Value.IsEmpty())
            Value = Variant::Null();
    return 0;
}

QString TSqliteTable::UpdateConflict() const
{
    return QStringLiteral("The record to update no longer exists in table '%1': another connection deleted or "
                          "changed it")
        .arg(FTableName);
}

QString TSqliteTable::RenumberedConflict(const char *Verb) const
{
    return QStringLiteral("The record to %1 cannot be told for certain in table '%2' any more: another connection "
                          "renumbered the rows (VACUUM) of this table without a primary key. Open the table again")
        .arg(QLatin1String(Verb), FTableName);
}

QString TSqliteTable::DeleteConflict() const
{
    return QStringLiteral("The record to delete no longer exists in table '%1': another connection deleted or "
                          "changed it")
        .arg(FTableName);
}

void TSqliteTable::InternalPost(int RecordIndex, bool Inserting, std::vector<Variant> &Values,
                                const std::vector<bool> &Modified)
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Table '%1' cannot be modified").arg(FTableName));
    int64_t RowId = 0;
    int64_t DirectChanges = 0;
    uint64_t Fingerprint = 0;
    std::vector<Variant> Stored = Values;
    NoteOtherStatements(); // before this table's own change counts as seen
    InSavepoint(Inserting ? "the new record was not stored" : "the edit was not stored", [&] {
        // A table without row ids finds the row by the key the change leaves it.
        std::vector<Variant> Key;
        if (Inserting) {
            RowId = InsertRow(Values, Modified, Key);
            DirectChanges = sqlite3_changes64(Db());
        } else if (FRowless) {
            DirectChanges = UpdateRowByKey(RecordIndex, Values, Modified, Key);
        } else {
            RowId = LocateRow(RecordIndex, UpdateConflict(), "update");
            DirectChanges = UpdateRow(RowId, Values, Modified);
        }
        Fingerprint = FRowless ? ReadBackByKey(Key, Stored) : ReadBack(RowId, Stored);
    });
    OwnChangesStored(DirectChanges);
    // A new row given a record's row id: that record's row was deleted unseen (a unique
    // column's REPLACE, which no change count counts), so row ids must prove their rows.
    if (Inserting && FRowIdIsKey && std::find(FRowIds.begin(), FRowIds.end(), RowId) != FRowIds.end())
        FChangedElsewhere = true;
    if (Inserting) {
        FRowIds.insert(FRowIds.begin() + RecordIndex, RowId);
        if (RowIdsMayChange())
            FFingerprints.insert(FFingerprints.begin() + RecordIndex, Fingerprint);
    } else {
        FRowIds[size_t(RecordIndex)] = RowId;
        if (RowIdsMayChange())
            FFingerprints[size_t(RecordIndex)] = Fingerprint;
    }
    Values = std::move(Stored);
}

void TSqliteTable::InternalDelete(int RecordIndex)
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Table '%1' cannot be modified").arg(FTableName));
    NoteOtherStatements();
    int64_t DirectChanges = 0;
    InSavepoint("the record was not deleted", [&] {
        if (FRowless) {
            TSqliteStatement Statement(Db(),
                                       QStringLiteral("DELETE FROM %1 WHERE %2").arg(FQuotedTable, KeyCondition(1)));
            BindKey(Statement, RecordIndex);
            Statement.Step();
        } else {
            const int64_t RowId = LocateRow(RecordIndex, DeleteConflict(), "delete");
            TSqliteStatement Statement(Db(),
                                       QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(FQuotedTable, FRowIdName));
            Statement.BindInt64(1, RowId);
            Statement.Step();
        }
        DirectChanges = sqlite3_changes64(Db());
        if (DirectChanges == 0)
            throw EDatabaseError(DeleteConflict());
    });
    OwnChangesStored(DirectChanges);
    FRowIds.erase(FRowIds.begin() + RecordIndex);
    if (RowIdsMayChange())
        FFingerprints.erase(FFingerprints.begin() + RecordIndex);
}
