#pragma once

// TDataSet: records in a fixed order with a current record, a state machine for
// editing, and notifications to the data sources (and through them the data links)
// attached to it.
//
// Records live in memory as compact columns (TVariantColumn); a subclass fills them
// (InternalOpen) and stores changes (InternalPost, InternalDelete). A subclass may open
// with only the first records (SetMoreToFetch): the rest is then fetched in slices
// while the event loop is idle, one deRecordsFetched per slice, and at once wherever it
// is needed (Last, a move past the fetched end, any change, FetchAll), so no edit ever
// meets a half-fetched dataset; Close drops what was not fetched. An idle slice never
// waits for another connection's lock: refused by one, it tries again later, waiting a
// little longer each time, and goes on by itself once the lock is gone. A slice that
// fails otherwise (a damaged file, a dropped table, a table that cannot tell where its
// fetch stood) stops the idle fetch and is reported to OnFetchError; the next fetch on demand tries again and throws. Any record's value
// can be read without moving the current record (GetFieldValue), so a grid can read,
// sort and sum cells without scrolling the dataset.
//
// A subclass may also leave large cells in the file when it fetches (AppendDeferred on
// a column): such a cell is read when first asked for (InternalReadDeferred, the whole
// record's deferred cells at once), and the idle fetch reads the rest in short slices
// once every record is there. A value read (GetFieldValue, a field's value) never waits
// for another connection's lock: refused, the cell reads as unassigned for the time
// being ("not read yet", never another value), and once the idle fetch has read it,
// deDeferredRead announces it so that whatever was derived from it is made again. Edit
// reads its record's cells first, waiting for a lock as a fetch on demand does; a lock
// that outlasts the wait fails it with EDatabaseBusy saying that the edit was not started.
//
// States: dsInactive (closed), dsBrowse, dsEdit (changing the current record),
// dsInsert (a new record not yet stored), dsSetKey (kept for the editing test only).
// Leaving a record (a move, Edit, Append, Insert) first runs CheckBrowseMode, which
// posts a modified record and cancels an unmodified one.
//
// Notifications, as each operation raises them (deCheckBrowseMode always first):
//   Open              deUpdateState (the links become active)
//   Close             [Cancel], deUpdateState (the links become inactive)
//   First/Last/Next/Prior/MoveBy/SetRecNo
//                     deCheckBrowseMode, deDataSetScroll (only when the record changed)
//   Edit              deCheckBrowseMode, deUpdateState, deRecordChange
//   Append/Insert     deCheckBrowseMode, deUpdateState, deDataSetChange
//   TField::SetValue  deFieldChange (Info = the field)
//   Post              deUpdateRecord, deCheckBrowseMode, [store], deUpdateState, deDataSetChange
//   Cancel            deCheckBrowseMode, deUpdateState, deDataSetChange
//   Delete            deCheckBrowseMode, [store], deUpdateState (when editing), deDataSetChange
//   records fetched   deRecordsFetched (once per slice, only when records arrived)
// A failed store throws and leaves the records, the state and the edit buffer as they
// were. Between DisableControls and the matching EnableControls nothing is delivered;
// the outermost EnableControls then raises deUpdateState when the state differs and,
// when the dataset was and is open, deDataSetChange (deLayoutChange when it was closed
// or reopened meanwhile).

#include "KestField.h"
#include "KestVariantColumn.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TDataSource;

enum TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };

inline bool IsEditingState(TDataSetState State)
{
    return State == dsEdit || State == dsInsert || State == dsSetKey;
}

enum TDataEvent : uint8_t {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl,
    deRecordsFetched, // Info: the 0-based index of the first record that arrived
    deDeferredRead,   // Info: a const TDeferredCell *, a cell shown unread that has been read
};

struct TDeferredCell
{
    int Record; // 0-based
    int Field;
};

class TDataSet
{
public:
    TDataSet() = default;
    // A subclass closes itself in its destructor; attached data sources are detached here.
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    // Opening and state.
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool Active) { Active ? Open() : Close(); }
    void Open();
    void Close();
    TDataSetState State() const { return FState; }

    // Fields (made when the dataset opens, freed when it closes).
    const std::vector<TFieldDef> &FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return int(FFields.size()); }
    TField *Fields(int Index) const;
    TField *FindField(const QString &Name) const; // case-insensitive; nullptr when none
    TField *FieldByName(const QString &Name) const; // throws EDatabaseError when none

    // Records and the cursor. RecNo is 1-based: 0 on an empty dataset, -1 while inserting.
    // RecordCount counts the records fetched so far.
    int RecordCount() const { return FRecordCount; }
    bool AllFetched() const { return !FMoreToFetch; }
    // Every cell of the records fetched is in memory (none deferred, see above).
    bool AllValuesRead() const;
    void FetchAll();
    bool IsEmpty() const { return FRecordCount == 0; }
    int RecNo() const;
    void SetRecNo(int RecNo); // clamped to 1 .. RecordCount
    virtual bool IsSequenced() const { return true; }
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Returns the distance actually moved.
    int MoveBy(int Distance);

    // The value of field FieldIndex (0-based) of record RecNo (1-based) without moving
    // the cursor; the record being edited reads from the edit buffer.
    Variant GetFieldValue(int RecNo, int FieldIndex) const;
    // Field FieldIndex of every record as one integer per record (Values[RecNo - 1]), where
    // each is an integer and no record is being edited or inserted; valid until the
    // records change.
    bool GetFieldIntegers(int FieldIndex, std::span<const int64_t> &Values) const;
    // The stored texts of the field in the records Records (0-based), while the dataset is
    // browsed: True when every one is a string, Texts[i] then pointing at Records[i]'s,
    // valid until the dataset changes.
    bool GetFieldTexts(int FieldIndex, std::span<const int> Records, std::span<const QString *> Texts) const;

    // Editing.
    virtual bool CanModify() const { return true; }
    bool Modified() const { return FModified; }
    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord();

    // Bracket many value reads in a row (a grid sorting or grouping by a column), so that
    // reading the cells of them still in the file is one read of it, as for an idle slice.
    // Nested; nothing waits for a lock in between. No change may be stored inside.
    void BeginValueReads();
    void EndValueReads();
    // While held (nested), a cell still in the file that has read as not read yet goes on
    // reading so, to be read by the idle fetch and announced as usual. A grid holds them
    // while it searches for records' places among records it placed by such cells: a value
    // read in the middle of that search would leave a record out of the order it relies on.
    void HoldAskedReads();
    void ReleaseAskedReads();

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // The idle fetch stopped on an error (see above). Without a handler it is logged.
    std::function<void(TDataSet *Sender, const QString &Message)> OnFetchError;

protected:
    // Called by Open: set the field definitions (SetFieldDefs), then fill every column
    // with the same number of values (Column). Throwing leaves the dataset closed.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Stores a record. RecordIndex is the record's 0-based index, or for an insert the
    // index the new record takes. Values holds the edit buffer (for an insert, an
    // unassigned value means "not given"); on return it holds what was stored.
    // Modified tells which fields were written. Throws when the store refuses, having
    // changed nothing.
    virtual void InternalPost(int RecordIndex, bool Inserting, std::vector<Variant> &Values,
                              const std::vector<bool> &Modified) = 0;
    virtual void InternalDelete(int RecordIndex) = 0;
    // Appends at most MaxRecords further records to every column (when any remain);
    // returns whether more remain. A call may append none while it takes one bounded step
    // of what must come first (a table finding its place again), so that an idle slice
    // stays short. Called only after SetMoreToFetch. Idle:
    // for the idle fetch, which must not wait for a lock: throw EDatabaseBusy at once
    // (keeping the records appended before it).
    virtual bool InternalFetch(int MaxRecords, bool Idle);
    // Called by InternalOpen when it filled the columns with only the first records.
    void SetMoreToFetch() { FMoreToFetch = true; }
    // Reads every deferred cell of record RecordIndex into its column (Column().Set...).
    // A record whose row is gone reads as unassigned. Wait: false for the reads that must
    // not wait for another connection's lock: throw EDatabaseBusy at once instead.
    virtual void InternalReadDeferred(int RecordIndex, bool Wait);
    // Bracket the reads of deferred cells of one idle slice (without waiting), so that a
    // subclass may make them one read of the file. EndDeferredReads must not throw.
    virtual void BeginDeferredReads() {}
    virtual void EndDeferredReads() {}

    void SetFieldDefs(std::vector<TFieldDef> Defs);
    TVariantColumn &Column(int FieldIndex) { return FColumns[size_t(FieldIndex)]; }
    // The 0-based index of the current record, -1 when there is none.
    int CurrentIndex() const { return FCurrent; }

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    void DataEvent(TDataEvent Event, intptr_t Info);
    void SetState(TDataSetState State);
    void CheckActive() const;
    void CheckCanModify() const;
    void CheckEditing() const;
    void CheckRequiredFields() const;
    void BeginInsert(int InsertIndex);
    void ClearBuffer();
    void ClearRecords();
    void MoveCursorTo(int Index);
    int MoveCursorBy(int Distance); // MoveBy without CheckBrowseMode
    // Fetches until record Index (0-based) is there or none remain.
    void FetchTo(int64_t Index);
    // Fetches up to MaxRecords, stopping early after BudgetMilliseconds (-1: no limit),
    // then announces what arrived.
    void FetchRecords(int64_t MaxRecords, int64_t BudgetMilliseconds, bool Idle = false);
    void FetchWhileIdle();
    void FetchFailed(const std::exception &Error);
    void RecordsFetched();
    void StopFetching();
    // Keeps each link's window of records around the cursor; Scrolled adds the window
    // movement to what the links report with the next scroll notification.
    void SyncLinkWindows(bool Scrolled);

    // Field FieldIndex of record Index (0-based) in the columns, read from the file first
    // when deferred (without waiting; unassigned when that fails).
    Variant StoredValue(int Index, int FieldIndex) const;
    bool HasDeferred(int Index) const;
    // Reads record Index's deferred cells; throws when that fails. The cells of it that
    // read as not read yet are added to Shown, to be announced (AnnounceRead).
    void ReadDeferred(int Index, bool Wait, std::vector<TDeferredCell> &Shown);
    void AnnounceRead(const std::vector<TDeferredCell> &Shown);
    void ReadDeferredWhileIdle();
    bool FetchPending() const { return FMoreToFetch || !AllValuesRead(); }
    Variant CurrentValue(int FieldIndex) const;
    void SetCurrentValue(TField *Field, const Variant &Value);
    void NotifyFocusControl(TField **Field) { DataEvent(deFocusControl, intptr_t(Field)); }

    TDataSetState FState = dsInactive;
    std::vector<TFieldDef> FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    // Mutable: reading a deferred cell fills it in, which a value read may do.
    mutable std::vector<TVariantColumn> FColumns;
    int FRecordCount = 0;
    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;

    std::vector<Variant> FBuffer; // the record being edited or inserted
    std::vector<bool> FBufferModified;
    bool FModified = false;
    int FInsertIndex = -1;

    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;

    bool FMoreToFetch = false;
    std::unique_ptr<QTimer> FFetchTimer; // runs while records remain to be fetched
    int FFetchRetryMilliseconds = 0;     // the wait before the next try after a lock, 0 when none
    int FDeferredScan = 0;               // where the idle fetch goes on reading deferred cells
    int FValueReads = 0;                 // BeginValueReads nesting
    int FAskedReadsHeld = 0;             // HoldAskedReads nesting
    bool FValueReadsBegun = false;       // the outermost one began deferred reads

    std::vector<TDataSource *> FDataSources; // not owned
};
