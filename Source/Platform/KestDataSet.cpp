/*
 * Keeps a dataset's records in one column per field and runs the cursor, the edit buffer and the
 * notifications on top of them, while a subclass supplies the Internal methods that reach the
 * actual data. Opening loads the first records; the rest, and cells whose reading was put off,
 * come in on demand or in short slices from a timer. Changes gather in FBuffer until Post hands
 * them to the subclass and then to the columns. Cursor and link windows are brought up to date
 * before an event about them goes out, because handlers read them.
 */
#include "KestDataSet.h"

#include "KestAssert.h"
#include "KestDataLink.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Records fetched per call of InternalFetch, and the time one idle slice may take
// before its records are announced and the event loop runs again.
constexpr int FetchSliceRecords = 256;
constexpr int64_t IdleSliceMilliseconds = 1;
// The waits between tries of the idle fetch while another connection holds a lock.
constexpr int FirstRetryMilliseconds = 10;
constexpr int LastRetryMilliseconds = 250;

} // namespace

TDataSet::~TDataSet()
{
    // A subclass has closed already; this only drops what is left without calling back
    // into the (destroyed) subclass.
    FState = dsInactive;
    // SetDataSet takes the source off FDataSources, which ends the loop.
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::Open()
{
    if (Active())
        return;
    try {
        InternalOpen();
    } catch (...) {
        // A failed open leaves the dataset closed, so whatever InternalOpen had filled in goes
        // before the exception travels on.
        FMoreToFetch = false;
        ClearRecords();
        throw;
    }
    // InternalOpen must leave one column per field definition, all of the same length: the code
    // below uses one record index for every column.
    KEST_ASSERT(FColumns.size() == FFieldDefs.size());
    FRecordCount = FColumns.empty() ? 0 : FColumns.front().Count();
    for (const TVariantColumn &C : FColumns)
        KEST_ASSERT(C.Count() == FRecordCount);
    for (size_t I = 0; I < FFieldDefs.size(); ++I)
        FFields.push_back(TField::Create(this, int(I), FFieldDefs[I]));
    // The cursor is set before SetState, whose event makes the links place their windows around
    // it.
    FCurrent = FRecordCount > 0 ? 0 : -1;
    FBof = true;
    FEof = FRecordCount == 0;
    SetState(dsBrowse);
    if (FetchPending()) {
        if (!FFetchTimer) {
            FFetchTimer = std::make_unique<QTimer>();
            QObject::connect(FFetchTimer.get(), &QTimer::timeout, [this] { FetchWhileIdle(); });
        }
        // With an interval of 0 the timer fires whenever the event loop has nothing else waiting,
        // and goes on firing until it is stopped.
        FFetchTimer->start(0);
    }
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (IsEditingState(FState))
        Cancel();
    // The links become inactive while fields and columns still exist; only then are these dropped.
    SetState(dsInactive);
    StopFetching();
    InternalClose();
    ClearRecords();
}

void TDataSet::StopFetching()
{
    FMoreToFetch = false;
    FFetchRetryMilliseconds = 0;
    if (FFetchTimer)
        FFetchTimer->stop(); // kept: Close may run inside its own timeout
}

// ---------------------------------------------------------------------------------------
// Fetching the records that remain

bool TDataSet::InternalFetch(int, bool)
{
    return false;
}

void TDataSet::InternalReadDeferred(int, bool)
{
    KEST_ASSERT(false); // only a subclass that defers cells reads them
}

bool TDataSet::AllValuesRead() const
{
    return std::all_of(FColumns.begin(), FColumns.end(), [](const TVariantColumn &C) { return C.DeferredCount() == 0; });
}

bool TDataSet::HasDeferred(int Index) const
{
    return std::any_of(FColumns.begin(), FColumns.end(), [Index](const TVariantColumn &C) { return C.IsDeferred(Index); });
}

// Reads the put-off cells of one record and adds to Shown those that had been asked for earlier.
// They are noted before the read, because afterwards no cell of the record is deferred any more.
void TDataSet::ReadDeferred(int Index, bool Wait, std::vector<TDeferredCell> &Shown)
{
    const size_t Before = Shown.size();
    for (size_t F = 0; F < FColumns.size(); ++F)
        if (FColumns[F].IsDeferredAsked(Index))
            Shown.push_back({Index, int(F)});
    try {
        InternalReadDeferred(Index, Wait);
    } catch (...) {
        // Takes back only what this call added, since nothing was read for it.
        Shown.resize(Before);
        throw;
    }
    KEST_ASSERT(!HasDeferred(Index));
}

void TDataSet::AnnounceRead(const std::vector<TDeferredCell> &Shown)
{
    for (const TDeferredCell &Cell : Shown)
        DataEvent(deDeferredRead, intptr_t(&Cell));
}

void TDataSet::ReadDeferredWhileIdle()
{
    QElapsedTimer Clock;
    Clock.start();
    std::vector<TDeferredCell> Shown;
    {
        BeginDeferredReads();
        // The destructor ends the reads even when ReadDeferred throws, and the enclosing block
        // makes that happen before the announcement.
        struct TEnd
        {
            TDataSet &Set;
            ~TEnd() { Set.EndDeferredReads(); }
        } End{*this};
        // One call visits each record at most once. FDeferredScan keeps its place between calls
        // and wraps at the end, so the next slice goes on where this one stopped.
        for (int Visited = 0; Visited < FRecordCount && !AllValuesRead(); ++Visited) {
            if (FDeferredScan >= FRecordCount)
                FDeferredScan = 0;
            if (HasDeferred(FDeferredScan)) {
                ReadDeferred(FDeferredScan, false, Shown); // a failure leaves the scan here, to try again
                // The clock is checked only after an actual read, so every slice that finds a
                // deferred cell makes some progress.
                if (Clock.elapsed() >= IdleSliceMilliseconds)
                    break;
            }
            ++FDeferredScan;
        }
    }
    // Announced once the reads are over: a handler may change the dataset.
    AnnounceRead(Shown);
}

void TDataSet::BeginValueReads()
{
    // Calls nest, and only the outermost one begins the reads. FValueReadsBegun records whether it
    // did, because the conditions tested here may have changed by the time EndValueReads runs.
    if (FValueReads++ == 0 && Active() && !AllValuesRead()) {
        BeginDeferredReads();
        FValueReadsBegun = true;
    }
}

void TDataSet::EndValueReads()
{
    KEST_ASSERT(FValueReads > 0);
    if (--FValueReads == 0 && std::exchange(FValueReadsBegun, false))
        EndDeferredReads();
}

void TDataSet::HoldAskedReads()
{
    // While the count is above zero, StoredValue answers an asked cell with an empty Variant
    // instead of trying the read again.
    ++FAskedReadsHeld;
}

void TDataSet::ReleaseAskedReads()
{
    KEST_ASSERT(FAskedReadsHeld > 0);
    --FAskedReadsHeld;
}

void TDataSet::FetchAll()
{
    FetchTo(INT64_MAX);
}

void TDataSet::FetchTo(int64_t Index)
{
    // Index counts from 0: with 10 records present, index 12 asks for 3 more. The budget of -1
    // means no time limit.
    if (FMoreToFetch && Index >= FRecordCount)
        FetchRecords(Index - FRecordCount + 1, -1);
}

void TDataSet::FetchWhileIdle()
{
    // The timer's handler must not throw into the event loop.
    // The records first; then the cells left in the file.
    try {
        if (FMoreToFetch)
            FetchRecords(INT64_MAX, IdleSliceMilliseconds, true);
        else
            ReadDeferredWhileIdle();
    } catch (const EDatabaseBusy &) {
        // The wait doubles with each failure in a row: 10, 20, 40, 80, 160, then 250 milliseconds.
        // Whether anything is still pending is asked afresh, since handlers may have closed the
        // dataset meanwhile.
        FFetchRetryMilliseconds = std::clamp(FFetchRetryMilliseconds * 2, FirstRetryMilliseconds, LastRetryMilliseconds);
        if (FetchPending())
            FFetchTimer->start(FFetchRetryMilliseconds);
        return;
    } catch (const std::exception &Error) {
        FetchFailed(Error);
        return;
    }
    // After a success that followed a wait, the timer goes back to 0. Otherwise it would keep
    // repeating at the retry interval.
    if (!FetchPending())
        FFetchTimer->stop();
    else if (FFetchRetryMilliseconds > 0)
        FFetchTimer->start(0);
    FFetchRetryMilliseconds = 0;
}

void TDataSet::FetchFailed(const std::exception &Error)
{
    // Stops the idle fetch for good; the next fetch on demand tries again and throws.
    FFetchTimer->stop();
    FFetchRetryMilliseconds = 0;
    const QString Message = QStringLiteral("Fetching the records stopped: %1").arg(QString::fromUtf8(Error.what()));
    if (OnFetchError)
        OnFetchError(this, Message); // last: it may show a dialog, and the dataset may be gone after it
    else
        qWarning("%s", qPrintable(Message));
}

void TDataSet::FetchRecords(int64_t MaxRecords, int64_t BudgetMilliseconds, bool Idle)
{
    KEST_ASSERT(!FColumns.empty());
    QElapsedTimer Clock;
    Clock.start();
    const int Before = FRecordCount;
    // Counted from the columns, because FRecordCount is only brought up to date in RecordsFetched.
    const auto Fetched = [&] { return int64_t(FColumns.front().Count()) - Before; };
    try {
        // At least one slice is fetched, however small the budget. A request for 600 records asks
        // for 256, 256 and 88 if each call delivers in full.
        do
            FMoreToFetch = InternalFetch(int(std::min<int64_t>(MaxRecords - Fetched(), FetchSliceRecords)), Idle);
        while (FMoreToFetch && Fetched() < MaxRecords
               && (BudgetMilliseconds < 0 || Clock.elapsed() < BudgetMilliseconds));
    } catch (...) {
        // Records that arrived before the failure are kept and announced. FMoreToFetch was not
        // assigned by the call that threw, so a later fetch can go on from here.
        RecordsFetched();
        throw;
    }
    RecordsFetched();
}

void TDataSet::RecordsFetched()
{
    if (!FetchPending() && FFetchTimer)
        FFetchTimer->stop();
    const int Count = FColumns.front().Count();
    for (const TVariantColumn &C : FColumns)
        KEST_ASSERT(C.Count() == Count);
    if (Count == FRecordCount)
        return;
    const int First = FRecordCount;
    FRecordCount = Count;
    // An empty dataset had no current record; the first one to arrive becomes it.
    if (FCurrent < 0 && FState == dsBrowse) { // the dataset was empty
        FCurrent = 0;
        FBof = true;
        FEof = false;
    }
    // The windows may now take in more records. This is no scroll, so the movement is not added to
    // the pending distance.
    SyncLinkWindows(false);
    DataEvent(deRecordsFetched, First);
}

void TDataSet::ClearRecords()
{
    // The TField objects end here, so a pointer obtained from Fields or FindField must not be used
    // after a close.
    FFields.clear();
    FColumns.clear();
    FFieldDefs.clear();
    FRecordCount = 0;
    FCurrent = -1;
    FBof = FEof = true;
    ClearBuffer();
}

void TDataSet::SetFieldDefs(std::vector<TFieldDef> Defs)
{
    FFieldDefs = std::move(Defs);
    // Cleared before resizing, so that every column starts out empty and none is carried over.
    FColumns.clear();
    FColumns.resize(FFieldDefs.size());
}

void TDataSet::SetState(TDataSetState State)
{
    if (FState == State)
        return;
    // Set before the event, because the sources read the new state back from the dataset.
    FState = State;
    DataEvent(deUpdateState, 0);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::CheckEditing() const
{
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
}

// ---------------------------------------------------------------------------------------
// Fields and values

TField *TDataSet::Fields(int Index) const
{
    KEST_ASSERT(Index >= 0 && Index < FieldCount());
    return FFields[size_t(Index)].get();
}

TField *TDataSet::FindField(const QString &Name) const
{
    // Upper and lower case are equal here, and the first of several fields with the same name
    // wins.
    for (const auto &Field : FFields)
        if (Field->FieldName().compare(Name, Qt::CaseInsensitive) == 0)
            return Field.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &Name) const
{
    if (TField *Field = FindField(Name))
        return Field;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(Name));
}

Variant TDataSet::GetFieldValue(int RecNo, int FieldIndex) const
{
    KEST_ASSERT(Active() && RecNo >= 1 && RecNo <= FRecordCount);
    KEST_ASSERT(FieldIndex >= 0 && FieldIndex < int(FColumns.size()));
    // RecNo counts from 1. The record being edited shows its unposted values; a record being
    // inserted has no number yet and cannot be asked for here.
    if (FState == dsEdit && RecNo - 1 == FCurrent)
        return FBuffer[size_t(FieldIndex)];
    return StoredValue(RecNo - 1, FieldIndex);
}

// Reads a put-off cell on first use. If that fails, the cell is marked as asked and an empty
// Variant is returned; a later read lists it in Shown, and AnnounceRead then tells the links that
// its value has come.
Variant TDataSet::StoredValue(int Index, int FieldIndex) const
{
    TVariantColumn &C = FColumns[size_t(FieldIndex)];
    if (C.IsDeferred(Index)) {
        if (FAskedReadsHeld > 0 && C.IsDeferredAsked(Index))
            return Variant();
        // Fills cells in: a value read changes nothing else of the dataset.
        auto *Self = const_cast<TDataSet *>(this);
        std::vector<TDeferredCell> Shown;
        try {
            Self->ReadDeferred(Index, false, Shown);
        } catch (const std::exception &) {
            // Not read yet: the idle fetch reads it (and reports a failure that stays).
            C.MarkAsked(Index);
            return Variant();
        }
        Self->AnnounceRead(Shown);
    }
    return C.Get(Index);
}

bool TDataSet::GetFieldIntegers(int FieldIndex, std::span<const int64_t> &Values) const
{
    // Outside dsBrowse the current values may be in FBuffer rather than in the column, so the
    // direct view is refused.
    if (FState != dsBrowse || FieldIndex < 0 || FieldIndex >= int(FColumns.size()))
        return false;
    return FColumns[size_t(FieldIndex)].GetIntegers(Values) && int(Values.size()) == FRecordCount;
}

bool TDataSet::GetFieldTexts(int FieldIndex, std::span<const int> Records, std::span<const QString *> Texts) const
{
    KEST_ASSERT(Texts.size() == Records.size());
    if (FState != dsBrowse || FieldIndex < 0 || FieldIndex >= int(FColumns.size()))
        return false;
    const TVariantColumn &Column = FColumns[size_t(FieldIndex)];
    // Records holds indexes from 0, not record numbers. When the answer is False, Texts may
    // already be partly filled.
    for (size_t I = 0; I < Records.size(); ++I) {
        if (Records[I] < 0 || Records[I] >= FRecordCount || Records[I] >= Column.Count())
            return false;
        Texts[I] = Column.TextAt(Records[I]);
        if (!Texts[I])
            return false;
    }
    return true;
}

Variant TDataSet::CurrentValue(int FieldIndex) const
{
    if (FState == dsEdit || FState == dsInsert)
        return FBuffer[size_t(FieldIndex)];
    if (FCurrent < 0)
        return Variant::Null();
    return StoredValue(FCurrent, FieldIndex);
}

void TDataSet::SetCurrentValue(TField *Field, const Variant &Value)
{
    CheckActive();
    CheckEditing();
    if (Field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->FieldName()));
    const size_t Index = size_t(Field->Index());
    // If Coerce throws, neither the buffer nor the modified flags have changed. An explicit empty
    // value is stored as Null, unlike the empty Variants BeginInsert puts in for fields not set
    // yet.
    FBuffer[Index] = Field->Coerce(Value.IsEmpty() ? Variant::Null() : Value);
    FBufferModified[Index] = true;
    FModified = true;
    DataEvent(deFieldChange, intptr_t(Field));
}

// ---------------------------------------------------------------------------------------
// Cursor

int TDataSet::RecNo() const
{
    // Without a stored current record the answer is -1; an open but empty dataset gives 0, as
    // FCurrent is -1.
    if (!Active() || FState == dsInsert)
        return -1;
    return FCurrent + 1;
}

void TDataSet::SetRecNo(int RecNo)
{
    CheckActive();
    CheckBrowseMode();
    // Fetched before the clamp below: with 300 records present, a request for record 500 would
    // otherwise stop at 300.
    FetchTo(int64_t(RecNo) - 1);
    if (FRecordCount == 0)
        return;
    MoveCursorBy(std::clamp(RecNo, 1, FRecordCount) - 1 - FCurrent);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    MoveCursorTo(FRecordCount > 0 ? 0 : -1);
    FBof = true;
    FEof = FRecordCount == 0;
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    // The last record is known only once everything has been fetched.
    FetchAll();
    MoveCursorTo(FRecordCount - 1);
    FEof = true;
    FBof = FRecordCount == 0;
}

int TDataSet::MoveBy(int Distance)
{
    CheckActive();
    CheckBrowseMode();
    return MoveCursorBy(Distance);
}

int TDataSet::MoveCursorBy(int Distance)
{
    // The sum is taken in 64 bits, so a very large Distance cannot overflow it.
    if (Distance > 0)
        FetchTo(int64_t(FCurrent) + Distance);
    if (FRecordCount == 0) {
        FBof = FEof = true;
        return 0;
    }
    int Moved = 0;
    if (Distance > 0) {
        // With 10 records and FCurrent 8, a Distance of 3 moves 1 and sets FEof, while a Distance
        // of 1 also reaches the last record but leaves FEof false. Only an attempt to go past the
        // end sets it, and FBof works the same way at the start.
        Moved = std::min(Distance, FRecordCount - 1 - FCurrent);
        FBof = false;
        FEof = Moved < Distance;
    } else if (Distance < 0) {
        Moved = std::max(Distance, -FCurrent);
        FEof = false;
        FBof = Moved > Distance;
    }
    MoveCursorTo(FCurrent + Moved);
    return Moved;
}

void TDataSet::MoveCursorTo(int Index)
{
    const int Moved = Index - FCurrent;
    FCurrent = Index;
    if (Moved == 0)
        return;
    // Each window's movement is added to its link's pending distance, which the scroll event then
    // delivers.
    SyncLinkWindows(true);
    DataEvent(deDataSetScroll, Moved);
}

// ---------------------------------------------------------------------------------------
// Editing

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // A handler may post or cancel by itself, so the state is looked at only afterwards.
    DataEvent(deCheckBrowseMode, 0);
    if (FState == dsEdit || FState == dsInsert) {
        // The links write their pending input into the buffer here, which can set FModified; hence
        // the test comes after it. A Post that throws also stops the caller's move or edit.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    CheckEditing();
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    FetchAll();
    if (FRecordCount == 0)
        throw EDatabaseError("Cannot edit a record of an empty dataset");
    CheckCanModify();
    CheckBrowseMode();
    // The buffer must start from real values, so the put-off cells are read first, this time with
    // Wait set. If that fails, the dataset is still in dsBrowse.
    if (HasDeferred(FCurrent)) {
        std::vector<TDeferredCell> Shown;
        try {
            ReadDeferred(FCurrent, true, Shown);
        } catch (const EDatabaseBusy &Error) {
            throw EDatabaseBusy(QStringLiteral("%1: the edit was not started").arg(QString::fromUtf8(Error.what())));
        }
        AnnounceRead(Shown);
    }
    FBuffer.clear();
    for (const TVariantColumn &C : FColumns)
        FBuffer.push_back(C.Get(FCurrent));
    FBufferModified.assign(FColumns.size(), false);
    FModified = false;
    // The buffer is complete by now: from this state on, values of the current record are taken
    // from it.
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
}

void TDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    // The new record goes behind the last one, whose place is known only when no records remain to
    // be fetched.
    FetchAll();
    CheckCanModify();
    // The cursor rests on the last stored record while the new one exists only in the buffer: with
    // 5 records FCurrent is 4 and FInsertIndex 5.
    FCurrent = FRecordCount - 1;
    BeginInsert(FRecordCount);
    FEof = true;
    FBof = false;
    SyncLinkWindows(false);
    SetState(dsInsert);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    FetchAll();
    CheckCanModify();
    // The new record goes in front of the current one, or to index 0 when the dataset is empty and
    // FCurrent is -1.
    BeginInsert(std::max(FCurrent, 0));
    FEof = FBof = FRecordCount == 0;
    SetState(dsInsert);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::BeginInsert(int InsertIndex)
{
    FBuffer.assign(FColumns.size(), Variant());
    FBufferModified.assign(FColumns.size(), false);
    FModified = false;
    FInsertIndex = InsertIndex;
}

void TDataSet::ClearBuffer()
{
    FBuffer.clear();
    FBufferModified.clear();
    FModified = false;
    FInsertIndex = -1;
}

void TDataSet::CheckRequiredFields() const
{
    for (const auto &Field : FFields)
        if (Field->Required() && !Field->ReadOnly() && Field->AutoGenerateValue() == arNone
            && FBuffer[size_t(Field->Index())].IsEmptyOrNull())
            throw EDatabaseError(dynamic_cast<const TStringField *>(Field.get()) || dynamic_cast<const TMemoField *>(Field.get())
                                     ? QStringLiteral("Field '%1' must have a value (an empty text is none)").arg(Field->FieldName())
                                     : QStringLiteral("Field '%1' must have a value").arg(Field->FieldName()));
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    // Control input has to reach the buffer before the required fields are checked.
    UpdateRecord();
    DataEvent(deCheckBrowseMode, 0);
    FetchAll();
    CheckRequiredFields();
    const bool Inserting = FState == dsInsert;
    const int Index = Inserting ? FInsertIndex : FCurrent;
    // InternalPost works on a copy. If it throws, buffer, columns and state are unchanged, and the
    // user can correct the record and post again.
    std::vector<Variant> Values = FBuffer;
    InternalPost(Index, Inserting, Values, FBufferModified);
    KEST_ASSERT(Values.size() == FColumns.size());
    for (size_t I = 0; I < FColumns.size(); ++I) {
        if (Inserting)
            FColumns[I].Insert(Index, Values[I]);
        else
            FColumns[I].Set(Index, Values[I]);
    }
    if (Inserting)
        ++FRecordCount;
    FCurrent = Index;
    FBof = FEof = false;
    // No handler runs between here and SetState, while the state still says editing but the buffer
    // is empty.
    ClearBuffer();
    SyncLinkWindows(false);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode, 0);
    ClearBuffer();
    // Nothing was stored, so FCurrent still points at a valid record, or is -1 in an empty
    // dataset.
    FBof = FEof = FRecordCount == 0;
    SyncLinkWindows(false);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    FetchAll();
    if (FRecordCount == 0)
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    CheckCanModify();
    DataEvent(deCheckBrowseMode, 0);
    // The subclass deletes first; if it throws, the columns still hold the record.
    InternalDelete(FCurrent);
    for (TVariantColumn &C : FColumns)
        C.Erase(FCurrent);
    --FRecordCount;
    // The following record moves into the freed place. Deleting the last of 5 (FCurrent 4) steps
    // back to 3, and deleting the only record gives -1.
    FCurrent = std::min(FCurrent, FRecordCount - 1);
    FBof = FEof = FRecordCount == 0;
    ClearBuffer();
    SyncLinkWindows(false);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
}

// ---------------------------------------------------------------------------------------
// Notifications

void TDataSet::DisableControls()
{
    if (FDisableCount == 0) {
        // Only the outermost call records the state, which EnableControls compares with the state
        // at the end.
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    // One state event and one change event stand in for everything held back. The second is left
    // out if the dataset was closed before or is closed now.
    if (FDisableState != FState)
        DataEvent(deUpdateState, 0);
    if (FDisableState != dsInactive && FState != dsInactive)
        DataEvent(FEnableEvent, 0);
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info)
{
    if (FDisableCount > 0) {
        // A close may be followed by an open with different fields. The states at both ends can
        // then be equal, so the layout event is what tells the links.
        if ((Event == deUpdateState && FState == dsInactive) || Event == deLayoutChange)
            FEnableEvent = deLayoutChange;
        return;
    }
    // A handler may detach a source: deliver only to sources still attached.
    const std::vector<TDataSource *> Sources = FDataSources;
    for (TDataSource *Source : Sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), Source) != FDataSources.end())
            Source->DataEvent(Event, Info);
}

void TDataSet::SyncLinkWindows(bool Scrolled)
{
    // Goes to the links directly rather than through DataEvent, so the windows stay right even
    // while controls are disabled.
    for (TDataSource *Source : FDataSources)
        for (TDataLink *Link : Source->FLinks) {
            const int Distance = Link->SyncWindow();
            if (Scrolled)
                Link->FPendingScroll += Distance;
        }
}
