#pragma once

// A SQLite database file (TSqliteConnection) and a table of it as a dataset
// (TSqliteTable).
//
// Opening creates no database unless asked to (SetCreateIfMissing): a missing file is
// otherwise an error naming the path. Messages name the file by its absolute path.
// A view or a table WITHOUT ROWID is read whole when it opens, in the order of
// IndexFieldNames or its own. A view opens read-only (CanModify is false): without row ids
// and a key nothing tells its rows apart for a change. A table WITHOUT ROWID is changed
// through its primary key (see below).
// A table is read into memory (compact columns, see TDataSet) in the order of
// IndexFieldNames and then of the row id, so moving, reading and sorting never go back
// to the file. In row id order (no IndexFieldNames) it opens with its first 256 records
// and fetches the rest by row id after the last one read (see TDataSet); in any other
// order it is read wholly when it opens. Post and Delete each run in their own savepoint, which
// is the connection's whole transaction: a refused change (a failed commit included,
// as when another connection reads) rolls it back, throws EDatabaseError with
// SQLite's message and leaves the file and the record in memory as they were. While
// the connection is inside a transaction begun elsewhere, changes are refused. After a
// post the record is read back, so defaults, generated keys and values converted by the
// column's affinity show as stored.
//
// An update or delete changes exactly the row the record was read from, or fails with
// the edit kept. How the row is found depends on what identifies it for good:
//   INTEGER PRIMARY KEY          its row id, which is that key; once the file changed other
//                                than through this table, only while the row still holds
//                                the values the record has of it (see below)
//   another PRIMARY KEY          the key's values as read (VACUUM may renumber row ids)
//   WITHOUT ROWID                the key's values as read; a change of the key moves the
//                                record to the key the row holds after it
//   no primary key               its row id, and only while the row still holds the
//                                values it was read with (a fingerprint of them) and
//                                no renumbering came between
// No row found is a conflict: another connection deleted or changed it.
//
// A row id that is the key names the record's row only while that row lives: SQLite gives
// the id of a deleted row to the next row inserted after it when it was the highest (and
// to any row inserted with that id). So while nothing but this table changed the file
// since it opened (PRAGMA data_version for other connections, the connection's change
// count for its own other statements and for rows a trigger or a foreign key's action
// changed along with this table's own), a row id is taken as it is; after that, a row read
// again by it (large cells, Post, Delete) is the record's only when its cells other than
// the large ones still hold what the record holds. Else it is no longer the record's row:
// its large cells read as unassigned and a change of the record is a conflict.
//
// The fetch reads on after the last row id read. That is exact while row ids keep their
// rows, as they do through deletes (gaps) and updates. Only a VACUUM renumbers row ids
// that are no INTEGER PRIMARY KEY, and it changes the schema version; a fetch that finds
// the schema version changed since its records' row ids were read first finds its place
// again, in bounded steps (at most a few thousand rows each; the event loop runs between):
//   another PRIMARY KEY   the last record still found by its key; the fetch goes on after it
//   no primary key        the table walked in row id order, its rows matched to the records
//                         by fingerprint: the rows that match come first, the rest was not
//                         read. Where equal rows leave it open whether a row is a record read
//                         or one not read yet, the fetch cannot tell where it stood: it stops
//                         with an error that says so (the table must be opened again), rather
//                         than skip or repeat rows. A record it did not find again is gone.
// Honest limit: a row another connection inserts with an explicit row id below the last
// one read, or with one freed at the table's end, is not fetched.
//
// Large cells are left in the file where a record's row is told by its row id (an
// INTEGER PRIMARY KEY) and the table has a cell that is neither that key nor large (with
// none, nothing would prove a row read again by its id the record's): the fetch reads a BLOB or memo column's cells only as their kind
// (typeof, which SQLite answers without the cell's pages), and each record's such cells
// are read by its key when first asked for (see TDataSet), or by the idle fetch later.
// Such a cell shows the record's row as it is when read: another connection's change of
// the large cells in between shows; a row deleted, replaced by another under its id, or
// with other cells changed reads as unassigned (see above), never as another row's. Other
// tables read every cell when they fetch.
//
// A change while the database file is gone (deleted or moved while open) fails with a
// message that names the file and says that the change was not stored; one that another
// connection's lock refuses (after the busy timeout) fails with EDatabaseBusy naming the
// file, what was not done, and that the record is kept to try again.
//
// Declared column types become field types (case-insensitive, first match wins):
//   INTEGER PRIMARY KEY (the row id)            ftAutoInc, read-only, auto-generated
//   BOOL...                                     ftBoolean
//   DATETIME, TIMESTAMP                         ftDateTime
//   DATE / TIME                                 ftDate / ftTime
//   CURRENCY, MONEY, DECIMAL/NUMERIC(p,s) s<=4  ftCurrency (Precision p, Size s)
//   BIGINT, INT8                                ftLargeint
//   ...INT...                                   ftInteger (64-bit values still read whole)
//   CLOB, MEMO, ...LONGTEXT, ...MEDIUMTEXT      ftWideMemo
//   ...CHAR..., ...TEXT..., no type             ftWideString (Size = the stated length)
//   ...BLOB..., IMAGE, PICTURE, PHOTO, BINARY   ftBlob
//   REAL, FLOA..., DOUB..., other NUMERIC/DECIMAL, anything else   ftFloat
// Generated columns are read-only and auto-generated; a NOT NULL column without a
// default is required.
//
// Each cell is read as the kind SQLite stored (integer, real, text, blob or NULL), so
// a column may mix kinds. Only where the field type says how to read a value is it
// converted: ISO-8601 text or a number (days since 1899-12-30) in a date or time
// column becomes a date-time, 0/1 and "true"/"false" in a Boolean column a Boolean,
// numbers in a currency column currency (a real as the amount it rounds to at 4 decimals,
// within the currency range); anything else there is kept as it is. A currency amount is
// written rounded to the decimals its column declares (DECIMAL(10,2): 2, half to even), as
// an integer when whole, else as the nearest real: an amount that real would not give back
// (more than 15 significant digits) is refused, never stored rounded. In a column without a
// declared type, a text that spells a number as the number itself ("7", "-2.5") is written
// as that number, so that an edit keeps the kind of value typed.
// Written date-times are ISO-8601 text ("YYYY-MM-DD", "HH:MM:SS[.SSS]" or both),
// Booleans 0/1.

#include "KestDataSet.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
class TSqliteStatement;
class TSqliteTable;

class TSqliteConnection
{
public:
    TSqliteConnection() = default;
    ~TSqliteConnection(); // closes its tables and the database
    TSqliteConnection(const TSqliteConnection &) = delete;
    TSqliteConnection &operator=(const TSqliteConnection &) = delete;

    const QString &Database() const { return FDatabase; }
    void SetDatabase(const QString &Path); // throws EDatabaseError while connected

    // How long a statement waits for another connection's lock before it fails, by
    // default; SetBusyTimeout changes it for this connection (0: fail at once with
    // EDatabaseBusy), from the next statement on.
    static constexpr int BusyTimeoutMilliseconds = 5000;
    int BusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int Milliseconds);

    // Whether Open makes a new, empty database where no file is (by default it does not:
    // a mistyped path then fails instead of leaving an empty database behind). Its folder
    // must exist.
    bool CreateIfMissing() const { return FCreateIfMissing; }
    void SetCreateIfMissing(bool Create) { FCreateIfMissing = Create; }

    bool Connected() const { return FDb != nullptr; }
    // Opens an existing file read-write (read-only when the file is), a new one where
    // CreateIfMissing allows it, or ":memory:". Throws EDatabaseError naming the path when
    // the file is missing or not a database, EDatabaseBusy when another connection's lock
    // kept it from reading the file.
    void Open();
    // Closes the connection's open tables first.
    void Close();
    bool ReadOnly() const;

    sqlite3 *Handle() const { return FDb; } // for tools that need the raw connection

private:
    friend class TSqliteTable;

    // The database's path for messages: absolute, as it was when it was opened.
    QString PathForMessages() const;

    sqlite3 *FDb = nullptr; // owned (closed in Close)
    QString FDatabase;
    QString FOpenedPath; // FDatabase made absolute by Open
    bool FCreateIfMissing = false;
    int FBusyTimeout = BusyTimeoutMilliseconds;
    std::vector<TSqliteTable *> FTables; // not owned
};

class TSqliteTable : public TDataSet
{
public:
    TSqliteTable();
    ~TSqliteTable() override;

    TSqliteConnection *Connection() const { return FConnection; } // not owned
    void SetConnection(TSqliteConnection *Connection);
    // These throw EDatabaseError while the table is open.
    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &Name);
    // Field names separated by ';', ascending: "Airline;Date".
    const QString &IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString &Names);

    bool CanModify() const override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(int RecordIndex, bool Inserting, std::vector<Variant> &Values,
                      const std::vector<bool> &Modified) override;
    void InternalDelete(int RecordIndex) override;
    bool InternalFetch(int MaxRecords, bool Idle) override;
    void InternalReadDeferred(int RecordIndex, bool Wait) override;
    void BeginDeferredReads() override;
    void EndDeferredReads() override;

private:
    friend class TSqliteConnection;
    struct TColumnInfo;

    sqlite3 *Db() const;
    void CheckInactive(const char *What) const;
    QString FindTable(bool &IsView) const;
    void OpenTable();
    std::vector<TColumnInfo> ReadColumns(const QString &Table) const;
    QString ChooseRowIdName(const std::vector<TColumnInfo> &Columns) const;
    QString OrderByClause() const;
    // Markers: the deferred fields only as their typeof().
    QString SelectList(bool Markers = false) const;
    // The statement that reads one row (its row id bound as ?1) with the columns of SelectList.
    QString SelectRowSql() const;
    void LoadRows();
    // Appends up to MaxRecords rows of Query; returns whether it read that many.
    bool AppendRows(TSqliteStatement &Query, int MaxRecords);
    void FinishLoad();
    int ExpectedRowCount() const;
    Variant ReadCell(TSqliteStatement &Statement, int Column, int FieldIndex) const;
    // A text that the field's type reads as a date-time or Boolean; nullopt for any other.
    std::optional<Variant> TextAsFieldKind(const char *Utf8, qsizetype Size, int FieldIndex) const;
    // Throws EDatabaseError for an amount the field's column would not hold exactly.
    Variant ToStorage(const Variant &Value, int FieldIndex) const;
    // What a change writes into field FieldIndex's column: ToStorage of Value made what the
    // column declares (see above: an amount rounded to its decimals, a number's text as the
    // number where no type is declared).
    Variant WrittenValue(const Variant &Value, int FieldIndex) const;
    void CheckAmountStorable(TCurrency Amount, int FieldIndex) const;
    TCurrency RoundedToDecimals(TCurrency Amount, int Decimals, int FieldIndex) const;
    static Variant NumberTextAsNumber(const Variant &Value);
    // A fingerprint of the values of the table's columns as stored, read from Statement's
    // result columns 1..FieldCount.
    uint64_t RowFingerprint(const TSqliteStatement &Statement) const;
    bool RowIdsMayChange() const { return !FRowIdIsKey; }
    // The row id record RecordIndex has in the file now; throws EDatabaseError with
    // Conflict when no row is that record any more (Verb: "update", "delete").
    int64_t LocateRow(int RecordIndex, const QString &Conflict, const char *Verb);
    // Whether the file may have changed since the table opened other than through this table
    // (see above): then a row read again by its row id must prove it is the record's.
    bool FileChangedElsewhere();
    // The part of it that needs no statement: the connection's change count moved since
    // this table's last change (another statement of the connection changed the file).
    void NoteOtherStatements();
    // The connection's own changes so far are this table's: called after it stored one
    // that changed DirectChanges rows itself.
    void OwnChangesStored(int64_t DirectChanges);
    // Whether the row Query read (the columns of SelectList) holds what record RecordIndex
    // holds in every cell but the deferred fields'.
    bool RowIsRecord(TSqliteStatement &Query, int RecordIndex);
    QString UpdateConflict() const;
    QString DeleteConflict() const;
    QString RenumberedConflict(const char *Verb) const;
    int64_t DataVersion() const;
    int64_t SchemaVersion() const;
    // The statement that finds a row by the primary key (bound with BindKey); its result is the row id.
    QString KeyLookupSql() const;
    // "k1 IS ?First AND k2 IS ?First+1 ...": the primary key's columns.
    QString KeyCondition(int First) const;
    // Record RecordIndex's key values in the form they are written to the file.
    std::vector<Variant> RecordKey(int RecordIndex);
    void BindKey(TSqliteStatement &Query, int RecordIndex);
    void BindKey(TSqliteStatement &Query, const std::vector<Variant> &Key, int First);
    // " RETURNING k1, k2" for a table without row ids, else empty.
    QString ReturningKey() const;
    // Steps a change with ReturningKey to its end; false when it changed no row.
    bool StepReturningKey(TSqliteStatement &Statement, std::vector<Variant> &Key);
    // A row id before the table's first row.
    int64_t BeforeFirstRow();
    // Before a fetch: when another connection renumbered row ids since they were read, takes
    // one bounded step of finding the place the fetch goes on from. Returns whether the
    // fetch may read on now. Throws when that place cannot be told.
    bool FindFetchPosition();
    bool LookUpLastRecordStep();
    bool WalkTableStep();
    [[noreturn]] void FetchPlaceLost();
    // Returns the new row's id; without row ids Key receives the new row's key instead.
    int64_t InsertRow(const std::vector<Variant> &Values, const std::vector<bool> &Modified,
                      std::vector<Variant> &Key);
    // Returns the rows it changed itself (0 when no field was written).
    int64_t UpdateRow(int64_t RowId, const std::vector<Variant> &Values, const std::vector<bool> &Modified);
    // The same for a table without row ids, the row found by record RecordIndex's key; Key
    // receives the key the row holds after the change.
    int64_t UpdateRowByKey(int RecordIndex, const std::vector<Variant> &Values, const std::vector<bool> &Modified,
                           std::vector<Variant> &Key);
    // "a = ?1, b = ?2" for the fields Modified marks, which it appends to Fields.
    QString AssignmentList(const std::vector<Variant> &Values, const std::vector<bool> &Modified,
                           std::vector<int> &Fields) const;
    void BindAssignments(TSqliteStatement &Statement, const std::vector<Variant> &Values,
                         const std::vector<int> &Fields) const;
    // Reads the stored row into Values; returns its fingerprint (0 when the row is gone).
    uint64_t ReadBack(int64_t RowId, std::vector<Variant> &Values);
    uint64_t ReadBackByKey(const std::vector<Variant> &Key, std::vector<Variant> &Values);
    uint64_t ReadBackRow(TSqliteStatement &Query, std::vector<Variant> &Values);
    // Runs Change inside a savepoint opened in autocommit: released when it succeeds,
    // the transaction rolled back when anything throws.
    // NotDone says what a failure left undone ("the edit was not stored").
    template <typename TChange>
    void InSavepoint(const char *NotDone, TChange Change);

    TSqliteConnection *FConnection = nullptr; // not owned
    QString FTableName;
    QString FIndexFieldNames;

    // Set while open.
    QString FQuotedTable;
    QString FRowIdName;
    std::vector<QString> FColumnNames; // the table's spelling
    std::vector<bool> FUntypedFields;  // per field: the column declares no type
    bool FRowIdIsKey = false;          // an INTEGER PRIMARY KEY column is the row id
    bool FRowless = false;             // a view or a table WITHOUT ROWID: read whole, changed by key
    std::vector<int> FKeyFields;       // the primary key's fields, when it is not the row id
    std::vector<bool> FDeferredFields; // per field: fetched as its kind only, read when asked for
    std::unique_ptr<TSqliteStatement> FDeferredQuery; // a row by its row id, for its deferred fields
    std::unique_ptr<TSqliteStatement> FVersionQuery;  // PRAGMA data_version
    int64_t FOpenDataVersion = 0;       // PRAGMA data_version before the first rows were read
    int64_t FOwnTotalChanges = 0;       // the connection's change count after this table's last change
    bool FChangedElsewhere = false;     // seen once, kept until the table closes
    bool FDeferredReadsOwn = false;    // BeginDeferredReads began a transaction
    std::vector<int64_t> FRowIds;      // per record, in record order
    std::vector<uint64_t> FFingerprints; // per record, kept where row ids may change
    std::unique_ptr<TSqliteStatement> FFetchQuery; // the rows after a row id, while some remain
    int64_t FFetchAfter = 0;            // the row id the next fetch continues after
    int64_t FFetchDataVersion = 0;      // PRAGMA data_version as the last fetch saw the file
    int64_t FRowIdSchemaVersion = 0;    // PRAGMA schema_version as the records' row ids were read
    struct TRefind;
    std::unique_ptr<TRefind> FRefind;   // while the fetch finds its place again
    QString FFetchFailure;              // why the fetch cannot go on, for good
};
