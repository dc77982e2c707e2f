/*
 * Presents the records of a dataset as a flat table of rows and fields, and carries cell edits,
 * new rows and removals back to it. The data link turns dataset notifications into a queue of row
 * and cell events, which a timer or a direct SendEvents call delivers to the model.
 * FAllRecordCount follows the dataset at once, while FAnnouncedRowCount moves only as events go
 * out, so the grid's row count matches what it has been told. Edits outside the record being
 * edited wait in FChanges, keyed by column, row and role, until Submit writes them or Revert drops
 * them. RowInserted and RowRemoved renumber these keys as soon as a row comes or goes, ahead of
 * the queued announcement.
 */
#include "KestGridDataSourceModel.h"

#include "KestAssert.h"
#include "KestGridSortRules.h"
#include "KestGridWaitCursor.h"

#include <QScopeGuard>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

namespace {

// Buffer size the link asks for in ActiveChanged. On an unsequenced dataset SetCursorToRecNo
// reaches a record inside the buffered window by changing the active record alone, without MoveBy.
constexpr int WindowRecordCount = 200;

// Sets a flag for the lifetime of the guard, also when the guarded code throws.
class TFlagGuard
{
public:
    explicit TFlagGuard(bool &Flag) : FFlag(Flag) { FFlag = true; }
    // Clears the flag instead of restoring its earlier value, so two guards on the same flag must
    // not overlap.
    ~TFlagGuard() { FFlag = false; }

private:
    // A reference, so the flag must outlive the guard.
    bool &FFlag;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Timer

TKestGridQtEventsTimer::TKestGridQtEventsTimer()
{
    // The interval is in milliseconds and the timer repeats until it is disabled. Changes made in
    // one run of code thus gather in the queue and go out together once the event loop runs again.
    FTimer.setInterval(1);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        // The handler can be empty: the link takes it away in its destructor.
        if (OnTimer)
            OnTimer();
    });
}

void TKestGridQtEventsTimer::SetEnabled(bool Enabled)
{
    // Starting a running QTimer restarts its interval. AddEvent enables the timer for each event
    // it queues, so without this test a steady stream of events could keep putting off the tick.
    if (Enabled == FTimer.isActive())
        return;
    if (Enabled)
        FTimer.start();
    else
        FTimer.stop();
}

// ---------------------------------------------------------------------------------------
// Data link: window and record numbers

TKestGridDataLink::TKestGridDataLink(TKestGridDataSourceModel *Model, std::unique_ptr<TKestGridEventsTimer> Timer)
    : FModel(Model), FEventsTimer(Timer ? std::move(Timer) : std::make_unique<TKestGridQtEventsTimer>())
{
    // A timer handed in by the caller may already be running, so it is stopped before the handler
    // is set. AddEvent starts it when there is something to deliver.
    FEventsTimer->SetEnabled(false);
    FEventsTimer->OnTimer = [this] { EventsTimerTick(); };
}

TKestGridDataLink::~TKestGridDataLink()
{
    // The handler holds a plain pointer to this link, so it is detached before the members go.
    FEventsTimer->OnTimer = nullptr;
    FEventsTimer->SetEnabled(false);
}

bool TKestGridDataLink::IsSequenced() const
{
    return DataSet() && DataSet()->IsSequenced();
}

// Sets the record number of the first record in the buffer window, counted from 0; -1 means
// unknown. Sequenced datasets report their own record numbers and must not come here.
void TKestGridDataLink::SetSequencedRecNo(int Value)
{
    KEST_ASSERT(!IsSequenced());
    FSequencedRecNo = Value;
}

// Derives the window start where it can be known: at either end of the dataset. With 1000 records
// and active record 199 at Eof it is 1000 - 199 - 1 = 800, so the current record is 800 + 199 =
// 999. Between the ends the old value stays, even when it is -1.
void TKestGridDataLink::UpdateSequencedRecNo()
{
    if (RecordCount() <= 0)
        FSequencedRecNo = -1;
    else if (DataSet()->Bof())
        FSequencedRecNo = 0;
    else if (DataSet()->Eof())
        FSequencedRecNo = FAllRecordCount - ActiveRecord() - 1;
}

// Returns the current record number counted from 0, or a negative value when it is unknown.
int TKestGridDataLink::GetCurrentRecNo()
{
    if (IsSequenced()) {
        const int RecNo = DataSet()->RecNo();
        // The dataset counts from 1, so record 1 becomes 0. Values below 1 pass through unchanged.
        return RecNo >= 1 ? RecNo - 1 : RecNo;
    }
    if (FSequencedRecNo < 0)
        UpdateSequencedRecNo();
    return FSequencedRecNo < 0 ? -1 : FSequencedRecNo + ActiveRecord();
}

// Row of the record in edit or insert state, else -1. SetData compares it with the row it is given
// to choose between writing to the field and keeping a pending edit. An inserted record takes
// FInsertRow, since the dataset has no number for it yet.
int TKestGridDataLink::GetEditingRecNo()
{
    if (!Active() || !DataSet())
        return -1;
    switch (DataSet()->State()) {
    case dsEdit: return GetCurrentRecNo();
    case dsInsert: return FInsertRow;
    default: return -1;
    }
}

// Makes the record with this number, counted from 0, the current one, and returns false when it
// cannot be reached. It may post or cancel an open edit first, so exceptions from storing that
// edit pass to the caller.
bool TKestGridDataLink::SetCursorToRecNo(int RecNo)
{
    TDataSet *Set = DataSet();
    if (!Active() || !Set)
        return false;
    // Leave an edit the way any move would (post it, or cancel it when unchanged) before
    // measuring the distance: a record being inserted has no number yet.
    if (IsEditingState(Set->State())) {
        // Kept because ending the insertion sets FInsertRow back to -1 in InsertEnded.
        const int Inserted = FInsertRow;
        Set->CheckBrowseMode();
        // An untouched record being inserted was cancelled: its row went, and the rows
        // after it moved up by one.
        if (Inserted >= 0 && FInsertRow < 0 && FInsertCancelled) {
            // With an untouched insertion at row 5, row 5 itself no longer exists, row 7 is now
            // record 6, and row 3 keeps its number.
            if (RecNo == Inserted)
                return false;
            RecNo -= RecNo > Inserted;
        }
    }
    if (RecNo < 0 || RecNo >= Set->RecordCount())
        return false;
    if (IsSequenced()) {
        // RecNo counts from 0 and Set->RecNo() from 1: going to 9 from dataset record 4 takes 9 +
        // 1 - 4 = 6 steps. A shorter move than asked counts as failure.
        const int Distance = RecNo + 1 - Set->RecNo();
        return Distance == 0 || MoveBy(Distance) == Distance;
    }
    const auto InWindow = [&] { return FSequencedRecNo >= 0 && FSequencedRecNo <= RecNo && RecNo < FSequencedRecNo + RecordCount(); };
    if (!InWindow()) {
        // Without a known window start no distance can be measured, so the cursor goes to the
        // first record, where UpdateSequencedRecNo can set the start to 0.
        if (FSequencedRecNo < 0) {
            Set->First();
            UpdateSequencedRecNo();
            KEST_ASSERT(FSequencedRecNo >= 0);
        }
        int Distance;
        // Moves start from the window edge nearest the target. With the window at 100 to 299,
        // record 350 is reached from active record 199 by 350 - 299 = 51 steps; a scroll of 51
        // then puts the start at 151. Record 40 is reached from active record 0 by -60 steps.
        if (RecNo > FSequencedRecNo) {
            SetActiveRecord(RecordCount() - 1);
            Distance = RecNo - (FSequencedRecNo + RecordCount() - 1);
        } else {
            SetActiveRecord(0);
            Distance = RecNo - FSequencedRecNo;
        }
        if (Distance != 0)
            MoveBy(Distance); // DataSetScrolled moves the window start
        KEST_ASSERT(RecNo >= FSequencedRecNo);
    }
    // The move may have stopped short, so the window is tested again before the active record is
    // set inside it.
    if (!InWindow())
        return false;
    if (ActiveRecord() != RecNo - FSequencedRecNo)
        SetActiveRecord(RecNo - FSequencedRecNo);
    return true;
}

// ---------------------------------------------------------------------------------------
// Data link: dataset notifications

void TKestGridDataLink::ActiveChanged()
{
    SetBufferCount(WindowRecordCount);
    FAllRecordCount = Active() && DataSet() ? DataSet()->RecordCount() : -1;
    // The reset below covers whatever was queued about the previous content.
    FEvents.clear();
    FQueuedInserts = 0;
    FEventsTimer->SetEnabled(false);
    // The announced count changes between the two calls: handlers of the first still see the old
    // row count, handlers of the second the new one.
    FModel->AboutToBeResetEvent();
    FAnnouncedRowCount = FAllRecordCount;
    FModel->ResetEvent();
    if (DataSet() && !IsSequenced())
        SetSequencedRecNo(-1);
    FBrowseRecNo = -1;
    FInsertRow = -1;
}

// The base class handles the event before FSaveState is updated, so a handler running from there
// still finds the former state. EditingChanged needs it to tell the end of an insertion from the
// end of a plain edit.
void TKestGridDataLink::DataEvent(TDataEvent Event, intptr_t Info)
{
    TDataLink::DataEvent(Event, Info);
    if (Event == deUpdateState)
        FSaveState = DataSet() ? DataSet()->State() : dsInactive;
}

// Notes the current record before an operation changes it. DataSetChanged uses the number for a
// deleted record, EditingChanged for the place of an insertion and RecordChanged for the edited
// row. While an edit or insertion is open the noted number stays.
void TKestGridDataLink::CheckBrowseMode()
{
    const TDataSetState State = DataSet()->State();
    if (State != dsEdit && State != dsInsert)
        FBrowseRecNo = GetCurrentRecNo();
}

void TKestGridDataLink::DataSetChanged()
{
    TDataSet *Set = DataSet();
    // An inactive link stores -1, which counts as no records here.
    const int Old = std::max(FAllRecordCount, 0);
    // The record being inserted is a row of the grid but is not in the dataset's count yet.
    FAllRecordCount = Set->RecordCount() + (FInsertRow >= 0);
    if (!IsSequenced() && FSequencedRecNo < 0)
        UpdateSequencedRecNo();
    if (IsEditingState(Set->State()))
        return;
    // The notification does not say what happened, so it is worked out from the counts. Going from
    // 10 to 9 is taken as the deletion of the record noted in FBrowseRecNo; an equal count queues
    // nothing, and any other difference becomes a reset.
    if (Old == FAllRecordCount + 1) {
        if (FBrowseRecNo >= 0) {
            // Pending edits are renumbered now, not on delivery, so that SetData and Submit calls
            // made in between use the right rows.
            FModel->RowRemoved(FBrowseRecNo);
            AddEvent(meRemove, FBrowseRecNo, -1);
        } else {
            AddEvent(meReset, -1, -1);
        }
    } else if (Old == FAllRecordCount) {
        return;
    } else {
        AddEvent(meReset, -1, -1);
    }
    if (!IsSequenced())
        SetSequencedRecNo(-1);
}

// Announces newly read records as rows added at the end, which spares the grid a reset. This holds
// only if they directly follow the known rows: with 100 known, First = 100 and 150 now present,
// rows 100 to 149 are appended. Otherwise DataSetChanged compares the counts.
void TKestGridDataLink::RecordsFetched(int First)
{
    TDataSet *Set = DataSet();
    const int Count = Set->RecordCount();
    if (!IsSequenced() || IsEditingState(Set->State()) || First != FAllRecordCount || Count <= First) {
        DataSetChanged();
        return;
    }
    FAllRecordCount = Count;
    // For meAppend the Column member of the event carries the last row number, not a column.
    AddEvent(meAppend, First, Count - 1);
}

// Converts a record number into a row number. With an insertion at row 3, record 3 is shown as row
// 4, while record 2 stays at row 2.
void TKestGridDataLink::DeferredRead(const TDeferredCell &Cell)
{
    // Queued like an edit of the cell, so that sorting, filters and summaries take it.
    AddEvent(meChange, FInsertRow >= 0 && Cell.Record >= FInsertRow ? Cell.Record + 1 : Cell.Record, Cell.Field);
}

void TKestGridDataLink::DataSetScrolled(int Distance)
{
    if (IsSequenced())
        return;
    if (FSequencedRecNo >= 0)
        FSequencedRecNo += Distance;
    else
        UpdateSequencedRecNo();
}

// Runs when the dataset enters or leaves an editing state. Plain edits are ignored here because
// they do not change the number of rows.
void TKestGridDataLink::EditingChanged()
{
    TDataSet *Set = DataSet();
    if (!Set)
        return;
    if (Editing()) {
        if (Set->State() != dsInsert)
            return;
        // An appended record takes the next number; an inserted one the number of the
        // record it goes before, which CheckBrowseMode noted as the current one.
        if (Set->Eof() || FBrowseRecNo < 0 || FBrowseRecNo > FAllRecordCount)
            FBrowseRecNo = FAllRecordCount;
        InsertStarted();
    } else {
        if (FSaveState != dsInsert)
            return;
        InsertEnded();
    }
    // The insertion moved the buffered records, so the window start is forgotten and derived again
    // when it is next needed.
    if (!IsSequenced())
        SetSequencedRecNo(-1);
}

// Gives the new record a row at once. FInsertRow must be set first, since it marks the row that
// has no stored record while the insertion lasts.
void TKestGridDataLink::InsertStarted()
{
    FInsertRow = std::max(FBrowseRecNo, 0);
    FInsertCancelled = false;
    FModel->RowInserted(FInsertRow);
    AddEvent(meInsert, FInsertRow, -1);
    ++FAllRecordCount;
}

void TKestGridDataLink::InsertEnded()
{
    const int Row = std::exchange(FInsertRow, -1);
    if (Row < 0) { // begun while the controls were off: the count alone tells nothing
        AddEvent(meReset, -1, -1);
        return;
    }
    // FAllRecordCount already includes the inserted row. Starting from 10 records it is 11 during
    // the insertion: a stored record makes the dataset count 11 as well, while a cancelled one
    // leaves it at 10.
    FInsertCancelled = DataSet()->RecordCount() < FAllRecordCount;
    if (!FInsertCancelled) {
        // Stored: its cells read as the file holds them now (defaults, a generated key).
        for (int Field = 0; Field < DataSet()->FieldCount(); ++Field)
            AddEvent(meChange, Row, Field);
        return;
    }
    FModel->RowRemoved(Row);
    --FAllRecordCount;
    // The insertion can be dropped from the queue only while it is the last event. Events queued
    // after it may use row numbers that count the new row, so then a removal is queued behind
    // them.
    if (!FEvents.empty() && FEvents.back() == TModelEvent{meInsert, Row, -1}) {
        FEvents.pop_back(); // never announced: nothing to take back
        --FQueuedInserts;
    } else {
        AddEvent(meRemove, Row, -1);
    }
}

void TKestGridDataLink::LayoutChanged()
{
    FModel->LayoutChangedEvent();
}

// FDisableChanges is set while WriteFieldValue writes a value, which keeps that write from
// queueing a change here.
void TKestGridDataLink::RecordChanged(TField *Field)
{
    // A record being inserted is announced whole when it is stored.
    if (!Field || FDisableChanges || DataSet()->State() == dsInsert)
        return;
    // Field numbers count from 1 and columns from 0, so field 3 is column 2. Without a known row
    // the change cannot be placed and a reset is queued instead.
    if (FBrowseRecNo >= 0)
        AddEvent(meChange, FBrowseRecNo, Field->FieldNo() - 1);
    else
        AddEvent(meReset, -1, -1);
}

// ---------------------------------------------------------------------------------------
// Data link: event queue

void TKestGridDataLink::AddEvent(TModelEventID ID, int RecNo, int Column)
{
    // A waiting reset makes the grid read everything again, so later events add nothing. A reset
    // also empties the queue before it goes in, so testing the front is enough.
    if (!FEvents.empty() && FEvents.front().ID == meReset)
        return;
    FEventsTimer->SetEnabled(true);
    switch (ID) {
    case meReset:
        FEvents.clear();
        FQueuedInserts = 0;
        FEvents.push_back({meReset, -1, -1});
        break;
    case meInsert:
    case meAppend:
    case meRemove: FEvents.push_back({ID, RecNo, Column}); break;
    case meChange:
        // A record whose insertion is queued is announced whole; the look-up is skipped
        // while none is, since cells may be announced by the thousand.
        if (FQueuedInserts == 0 || std::none_of(FEvents.begin(), FEvents.end(), [RecNo](const TModelEvent &E) {
                return E.ID == meInsert && E.RecNo == RecNo;
            }))
            FEvents.push_back({ID, RecNo, Column});
        break;
    }
    FQueuedInserts += ID == meInsert;
}

// Delivers the queue in order until it is empty, including events that handlers add meanwhile.
// Model methods call it directly when their caller must see the result before they return.
void TKestGridDataLink::SendEvents()
{
    FEventsTimer->SetEnabled(false);
    try {
        while (!FEvents.empty()) {
            const TModelEvent Event = FEvents.front();
            if (Event.ID == meChange) {
                SendChanges();
                continue;
            }
            // The event leaves the queue before its handler runs, so one that throws is not
            // delivered a second time.
            FEvents.pop_front();
            FQueuedInserts -= Event.ID == meInsert;
            switch (Event.ID) {
            case meReset:
                FModel->AboutToBeResetEvent();
                FAnnouncedRowCount = FAllRecordCount;
                FModel->ResetEvent();
                break;
            case meInsert:
                // The announced count is changed before each notification, so a handler asking
                // GetRowCount gets the count that includes this event but not those still waiting.
                ++FAnnouncedRowCount;
                FModel->InsertRowEvent(TModelIndex::Null(), Event.RecNo);
                break;
            case meAppend:
                // Rows 100 to 149 add 149 - 100 + 1 = 50.
                FAnnouncedRowCount += Event.Column - Event.RecNo + 1;
                FModel->InsertRowsEvent(TModelIndex::Null(), Event.RecNo, Event.Column);
                break;
            case meRemove:
                --FAnnouncedRowCount;
                FModel->RemoveRowsEvent(TModelIndex::Null(), Event.RecNo, Event.RecNo);
                break;
            case meChange: break;
            }
        }
    } catch (...) {
        // What a failing handler left undelivered goes out on the next tick.
        if (!FEvents.empty())
            FEventsTimer->SetEnabled(true);
        throw;
    }
}

// Takes only the unbroken run of changes at the front. Going past an insertion or removal would
// report cells under row numbers that are not valid yet.
void TKestGridDataLink::SendChanges()
{
    // The cells changed one after another go out as one announcement, each once: a grid
    // then sorts, groups and sums again once for all of them.
    std::vector<TModelIndex> Cells;
    std::unordered_set<int64_t> Seen;
    while (!FEvents.empty() && FEvents.front().ID == meChange) {
        const TModelEvent Event = FEvents.front();
        FEvents.pop_front();
        // Row and column are packed into one 64-bit key: row 3, column 2 gives 3 * 2^32 + 2. The
        // unsigned cast keeps a negative column from spreading its sign bits into the row half.
        if (Seen.insert(int64_t(Event.RecNo) << 32 | uint32_t(Event.Column)).second)
            Cells.push_back(FModel->CreateIndex(Event.RecNo, Event.Column, TModelIndex::Null()));
    }
    if (Cells.size() == 1)
        FModel->DataChangedEvent(Cells.front());
    else
        FModel->DataChangesEvent(Cells);
}

void TKestGridDataLink::EventsTimerTick()
{
    // A timer handler: nothing may unwind into the event loop.
    try {
        SendEvents();
    } catch (const std::exception &E) {
        qCritical("Delivering dataset changes to the grid failed: %s", E.what());
    } catch (...) {
        qCritical("Delivering dataset changes to the grid failed");
    }
}

// ---------------------------------------------------------------------------------------
// Model

TKestGridDataSourceModel::TKestGridDataSourceModel(std::unique_ptr<TKestGridEventsTimer> Timer)
    : FDataLink(std::make_unique<TKestGridDataLink>(this, std::move(Timer)))
{
}

TKestGridDataSourceModel::~TKestGridDataSourceModel()
{
    // The link goes first: its dataset must not call back into a half-destroyed model.
    FDataLink.reset();
}

void TKestGridDataSourceModel::DisableControls()
{
    if (Active())
        DataSet()->DisableControls();
}

void TKestGridDataSourceModel::EnableControls()
{
    if (Active())
        DataSet()->EnableControls();
}

// Returns true when the reads are held. The caller then owes one ReleaseAskedReads, which expects
// the dataset to be there still.
bool TKestGridDataSourceModel::HoldAskedReads()
{
    if (!Active())
        return false;
    DataSet()->HoldAskedReads();
    return true;
}

void TKestGridDataSourceModel::ReleaseAskedReads()
{
    DataSet()->ReleaseAskedReads();
}

// The range check for columns: returns null without a dataset or for a column outside its fields,
// so callers test the result instead of the number.
TField *TKestGridDataSourceModel::FieldOf(int Column) const
{
    TDataSet *Set = DataSet();
    return Set && Column >= 0 && Column < Set->FieldCount() ? Set->Fields(Column) : nullptr;
}

bool TKestGridDataSourceModel::HasIndex(int Row, int Column, const TModelIndex &Parent)
{
    return Row >= 0 && Row < GetRowCount(Parent) && Column >= 0 && Column < GetColumnCount(Parent);
}

// The table is flat, so the parent is ignored. The position is not checked either, which lets
// SendChanges build an index for any queued cell.
TModelIndex TKestGridDataSourceModel::CreateIndex(int Row, int Column, const TModelIndex &)
{
    return TModelIndex::Create(this, Row, Column, nullptr);
}

TModelIndex TKestGridDataSourceModel::GetParent(const TModelIndex &)
{
    return TModelIndex::Null();
}

int TKestGridDataSourceModel::GetRowCount(const TModelIndex &)
{
    // Uses the announced count rather than the dataset's own: records may have come or gone that
    // the grid has not been told about, and its row numbers must fit the events it has received.
    return Active() ? std::max(FDataLink->GetAnnouncedRowCount(), 0) : 0;
}

int TKestGridDataSourceModel::GetColumnCount(const TModelIndex &)
{
    return Active() ? DataSet()->FieldCount() : 0;
}

bool TKestGridDataSourceModel::HasChildren(const TModelIndex &)
{
    return false;
}

// Looks for a pending edit first, then reads the record in place. Returns false when there is no
// value to give, leaving Value unchanged.
bool TKestGridDataSourceModel::GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role)
{
    if (!Active())
        return false;
    // An edited cell shows its new value in every role.
    for (TModelItemDataRole Key : {Role, EditRole}) {
        const auto Found = FChanges.find({Index.Column, Index.Row, Key});
        if (Found != FChanges.end()) {
            Value = Found->second;
            return true;
        }
    }
    TDataSet *Set = DataSet();
    TField *Field = FieldOf(Index.Column);
    if (!Field)
        return false;
    // Read in place: the cursor stays, and a record being edited is neither posted nor
    // mistaken for another.
    if (Index.Row < 0)
        return false;
    const int Record = FDataLink->RecordOfRow(Index.Row);
    if (Record < 0) { // the record being inserted
        Value = Field->Value();
        return true;
    }
    if (Record < Set->RecordCount()) {
        // Record counts from 0, while GetFieldValue takes record numbers from 1.
        Value = Set->GetFieldValue(Record + 1, Index.Column);
        return true;
    }
    return false;
}

// Brackets the base class's cell by cell reading with one BeginValueReads and EndValueReads pair
// when more than one row is asked for. The guard ends it on the same dataset even if a read
// throws.
void TKestGridDataSourceModel::GetColumnDataRefs(int Column, std::span<const int> Rows, const TModelIndex &Parent,
                                                 TModelItemDataRole Role, TKestModelValueRefs &Refs)
{
    TDataSet *Set = Active() && Rows.size() > 1 ? DataSet() : nullptr;
    if (Set)
        Set->BeginValueReads();
    const auto End = qScopeGuard([Set] {
        if (Set)
            Set->EndValueReads();
    });
    TKestModelAbstract::GetColumnDataRefs(Column, Rows, Parent, Role, Refs);
}

// Gives a view of a whole column of stored integers without copying them. False tells the caller
// that this shortcut does not apply, and Values is then left alone.
bool TKestGridDataSourceModel::GetColumnIntegers(int Column, const TModelIndex &Parent, TModelItemDataRole,
                                                 std::span<const int64_t> &Values)
{
    // Every role reads the stored value, unless a pending edit of the column stands in.
    if (!Active() || Parent.IsValid() || !FieldOf(Column))
        return false;
    for (const auto &Change : FChanges)
        if (Change.first.Column == Column)
            return false;
    std::span<const int64_t> Stored;
    const int Rows = GetRowCount(Parent);
    // The view must cover each announced row: 11 rows against 10 stored values fail. Extra values
    // are cut off, so 100 announced rows with 150 stored yield the first 100.
    if (!DataSet()->GetFieldIntegers(Column, Stored) || Rows > int(Stored.size()))
        return false;
    Values = Stored.first(size_t(Rows));
    return true;
}

bool TKestGridDataSourceModel::ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &Parent,
                                               TModelItemDataRole, std::span<const QString *> Texts)
{
    // As GetColumnIntegers: the stored texts, unless a pending edit of the column stands in.
    if (!Active() || Parent.IsValid() || !FieldOf(Column))
        return false;
    for (const auto &Change : FChanges)
        if (Change.first.Column == Column)
            return false;
    return DataSet()->GetFieldTexts(Column, Rows, Texts);
}

// A cell of the record being edited is written straight to its field; any other cell is kept in
// FChanges and announced at once, and the dataset is not touched until Submit.
bool TKestGridDataSourceModel::SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role)
{
    if (!Active() || !FieldOf(Index.Column))
        return false;
    if (IsEditingState(DataSet()->State()) && Index.Row == FDataLink->GetEditingRecNo()) {
        try {
            return WriteFieldValue(Index.Column, Value);
        } catch (const std::exception &E) {
            FLastError = QString::fromUtf8(E.what());
            return false;
        }
    }
    // The row of a record being inserted counts as valid although the dataset does not include it
    // yet.
    if (Index.Row < 0 || Index.Row >= DataSet()->RecordCount() + (FDataLink->InsertingRow() >= 0))
        return false;
    FChanges[{Index.Column, Index.Row, Role}] = Value;
    FDataLink->AddEvent(meChange, Index.Row, Index.Column);
    FDataLink->SendEvents();
    return true;
}

// Writes to the current record, which must already be in an editing state. Errors from the field
// are thrown to the caller, so the return value is never false.
bool TKestGridDataSourceModel::WriteFieldValue(int Column, const Variant &Value)
{
    TField *Field = FieldOf(Column);
    KEST_ASSERT(Field);
    TFlagGuard Guard(FDataLink->FDisableChanges);
    if (IsBlankValue(Value))
        Field->Clear();
    else
        Field->SetValue(Value);
    return true;
}

Variant TKestGridDataSourceModel::GetHeaderData(int Section, int, TModelItemDataRole Role)
{
    const TField *Field = Active() ? FieldOf(Section) : nullptr;
    if (!Field)
        return {};
    switch (Role) {
    case DisplayRole: return Field->FieldName();
    case TitleRole: return Field->DisplayLabel();
    case AlignmentRole: return int(Field->Alignment());
    case AutoGenerateRole: return Field->AutoGenerateValue() != arNone;
    case DataTypeRole: return int(Field->DataType());
    case DisplayFormatRole: return FieldDisplayFormat(Field);
    case EditFormatRole: return FieldEditFormat(Field);
    case MinValueRole: return FieldMinValue(Field);
    case MaxValueRole: return FieldMaxValue(Field);
    case PrecisionRole: return FieldPrecision(Field);
    case CurrencyRole: return FieldCurrency(Field);
    case MaxLengthRole: return FieldMaxLength(Field);
    default: return {};
    }
}

// Renames the dataset field itself, the name GetHeaderData returns for DisplayRole.
bool TKestGridDataSourceModel::SetHeaderData(int Section, int, const Variant &Value)
{
    TField *Field = FieldOf(Section);
    if (!Field)
        return false;
    Field->SetFieldName(Value.ToString());
    return true;
}

// The requested position is ignored: the new record is appended and stays open for input until it
// is posted or cancelled.
bool TKestGridDataSourceModel::InsertRow(int, const TModelIndex &)
{
    if (!Active())
        return false;
    const TKestGridWaitCursor Cursor(true);
    try {
        DataSet()->Append();
    } catch (const std::exception &E) {
        FLastError = QString::fromUtf8(E.what());
        // The failed call may have queued events before it threw; they go out so that the grid
        // agrees with the dataset.
        FDataLink->SendEvents();
        return false;
    }
    // The caller sees its new row before this returns.
    FDataLink->SendEvents();
    return true;
}

bool TKestGridDataSourceModel::RemoveRows(int Row, int Count, const TModelIndex &)
{
    if (!DataSet())
        return false;
    int Removed = 0;
    const TKestGridWaitCursor Cursor(Count > 0);
    try {
        // Row stays the same because each removal moves the next record up: Row 4 with Count 3
        // removes the records first numbered 4, 5 and 6. Stopping early keeps the removals already
        // made.
        for (; Removed < Count; ++Removed) {
            // The row of a record being inserted goes by cancelling it: nothing was stored.
            if (DataSet()->State() == dsInsert && Row == FDataLink->InsertingRow()) {
                DataSet()->Cancel();
                continue;
            }
            if (!FDataLink->SetCursorToRecNo(Row))
                break;
            DataSet()->Delete();
        }
    } catch (const std::exception &E) {
        FLastError = QString::fromUtf8(E.what());
    }
    FDataLink->SendEvents();
    // Records that could not be reached or deleted make the removal a failure.
    return Removed == Count;
}

bool TKestGridDataSourceModel::RemoveRow(int Row, const TModelIndex &Parent)
{
    return RemoveRows(Row, 1, Parent);
}

bool TKestGridDataSourceModel::InsertColumns(int, int, const TModelIndex &)
{
    return false;
}

bool TKestGridDataSourceModel::InsertColumn(int, const TModelIndex &)
{
    return false;
}

bool TKestGridDataSourceModel::RemoveColumns(int, int, const TModelIndex &)
{
    KEST_ASSERT(false); // columns are the dataset's fields
    return false;
}

bool TKestGridDataSourceModel::RemoveColumn(int, const TModelIndex &)
{
    KEST_ASSERT(false);
    return false;
}

TModelItemFlags TKestGridDataSourceModel::GetFlags(const TModelIndex &Index)
{
    if (!Active())
        return {};
    TModelItemFlags Flags{ItemSelectable, ItemDragEnabled, ItemDropEnabled, ItemUserCheckable, ItemEnabled};
    // A dataset that cannot be modified (a database the user may not write) edits no
    // cell: an editor would take typing that the store refuses only when the row is left.
    const std::vector<TFieldDef> &Defs = DataSet()->FieldDefs();
    if (DataSet()->CanModify() && Index.Column >= 0 && Index.Column < int(Defs.size())
        && !Defs[size_t(Index.Column)].Attributes.Contains(faReadonly))
        Flags.Include(ItemEditable);
    return Flags;
}

bool TKestGridDataSourceModel::CanRemoveRows(const TModelIndex &)
{
    return Active() && DataSet()->CanModify();
}

// An untouched new record is left open instead of being stored empty.
void TKestGridDataSourceModel::PostIfEditing()
{
    const TDataSetState State = DataSet()->State();
    if (State == dsEdit || (State == dsInsert && DataSet()->Modified()))
        DataSet()->Post();
}

// Brings an open insertion to an end before Submit visits other rows. An untouched one is
// cancelled only if there are pending edits to write; otherwise it stays open for input.
void TKestGridDataSourceModel::SettleInsert()
{
    TDataSet *Set = DataSet();
    if (Set->State() != dsInsert)
        return;
    if (Set->Modified())
        Set->Post();
    else if (!FChanges.empty())
        Set->Cancel();
}

// Stores the open record, then the pending edits row by row. Rows stored before a failure stay
// stored; the edits that were not stored remain pending, so the call can be repeated.
bool TKestGridDataSourceModel::Submit()
{
    FLastError.clear();
    if (!Active())
        return false;
    // Storing fetches the records still to come first, and may wait for a lock.
    const TKestGridWaitCursor Cursor(!FChanges.empty() || DataSet()->State() == dsInsert);
    try {
        SettleInsert();
    } catch (const std::exception &E) {
        // The record being inserted stays with what was typed, to be completed or cancelled.
        FLastError = QString::fromUtf8(E.what());
        FDataLink->SendEvents();
        return false;
    }
    // The keys are collected after SettleInsert, because cancelling an insertion renumbers the
    // rows in FChanges.
    std::vector<TKestGridModelValueKey> Keys;
    Keys.reserve(FChanges.size());
    for (const auto &Change : FChanges)
        Keys.push_back(Change.first);
    // The map has no order. Sorting brings the cells of one row together, so each record is opened
    // and posted once with all its edits.
    std::sort(Keys.begin(), Keys.end(), [](const TKestGridModelValueKey &L, const TKestGridModelValueKey &R) {
        return TKestGridKeyByRowComparer::Compare(L, R) < 0;
    });

    // Edits leave the map only once their record is stored; unreachable ones stay.
    std::vector<TKestGridModelValueKey> Stored, Writing;
    int Unreached = -1;
    bool Result = true;
    // Posts the record just written and then marks its edits as stored. If the post throws, they
    // stay in Writing and thereby in FChanges.
    const auto StoreRow = [&] {
        PostIfEditing();
        Stored.insert(Stored.end(), Writing.begin(), Writing.end());
        Writing.clear();
    };
    try {
        bool First = true, Reached = false;
        int Row = -1;
        for (const TKestGridModelValueKey &Key : Keys) {
            // A new row starts: the previous record is posted before the cursor leaves it. On the
            // first pass nothing is in Writing, but an edit already open in the dataset is posted.
            if (First || Key.Row != Row) {
                First = false;
                StoreRow();
                Row = Key.Row;
                Reached = FDataLink->SetCursorToRecNo(Row);
                if (Reached)
                    DataSet()->Edit();
                else if (Unreached < 0)
                    Unreached = Row;
            }
            // The edits of a missing record are passed over and the other rows are still written.
            // The first such row is reported at the end.
            if (!Reached)
                continue;
            WriteFieldValue(Key.Column, FChanges.at(Key));
            Writing.push_back(Key);
        }
        // The loop posts a record when the next row begins, so the last one is posted here.
        StoreRow();
    } catch (const std::exception &E) {
        FLastError = QString::fromUtf8(E.what());
        Result = false;
        // Leaves the failed edit so that the dataset is not stuck on it. An error from the
        // cancelling itself is dropped to keep the first message.
        try {
            if (DataSet()->State() == dsEdit)
                DataSet()->Cancel();
        } catch (const std::exception &) {
        }
    }
    // Stored edits go before the events are sent, so handlers that read these cells get the values
    // from the dataset.
    for (const TKestGridModelValueKey &Key : Stored)
        FChanges.erase(Key);
    // An exception's message takes precedence over this one. Row numbers in messages count from 1,
    // so row 4 is reported as row 5.
    if (Result && Unreached >= 0) {
        FLastError = QStringLiteral("Cannot write the changes of row %1: the record does not exist any more")
                         .arg(Unreached + 1);
        Result = false;
    }
    FDataLink->SendEvents();
    return Result;
}

void TKestGridDataSourceModel::Revert()
{
    FChanges.clear();
    if (Active() && IsEditingState(DataSet()->State())) {
        // Read beforehand, because Cancel ends the insert state.
        const bool Inserting = DataSet()->State() == dsInsert;
        DataSet()->Cancel();
        if (Inserting)
            FDataLink->SendEvents(); // the row of the record that was being inserted goes at once
    }
}

// Makes the grid read everything again. Queued events, pending edits and the announced row count
// stay as they are.
void TKestGridDataSourceModel::Reset()
{
    AboutToBeResetEvent();
    ResetEvent();
}

// Returns true when nothing is left to fetch, also for a closed dataset. After a failure the queue
// is still sent, so records that did arrive are announced.
bool TKestGridDataSourceModel::FetchAll()
{
    FLastError.clear();
    if (!Active() || DataSet()->AllFetched())
        return true;
    bool Result = true;
    try {
        // The fetch may wait for another program's lock.
        const TKestGridWaitCursor Cursor(true);
        DataSet()->FetchAll();
    } catch (const std::exception &E) {
        FLastError = QString::fromUtf8(E.what());
        Result = false;
    }
    FDataLink->SendEvents();
    return Result;
}

// Shifts pending edits at or below the new row. Inserting at row 4 keeps row 3 and turns 4 into 5
// and 5 into 6. A new map is built because map keys cannot be changed in place and a shifted key
// could meet one not yet moved.
void TKestGridDataSourceModel::RowInserted(int Row)
{
    std::unordered_map<TKestGridModelValueKey, Variant> Moved;
    for (auto &[Key, Value] : FChanges)
        Moved.emplace(TKestGridModelValueKey{Key.Column, Key.Row >= Row ? Key.Row + 1 : Key.Row, Key.Role},
                      std::move(Value));
    FChanges = std::move(Moved);
}

// The reverse of RowInserted: edits of the removed row are dropped and later ones move up.
// Removing row 4 turns row 5 into row 4.
void TKestGridDataSourceModel::RowRemoved(int Row)
{
    std::unordered_map<TKestGridModelValueKey, Variant> Kept;
    for (auto &[Key, Value] : FChanges)
        if (Key.Row != Row)
            Kept.emplace(TKestGridModelValueKey{Key.Column, Key.Row > Row ? Key.Row - 1 : Key.Row, Key.Role},
                         std::move(Value));
    FChanges = std::move(Kept);
}

// ---------------------------------------------------------------------------------------
// Field properties by field class

Variant FieldDisplayFormat(const TField *Field)
{
    if (const auto *Numeric = dynamic_cast<const TNumericField *>(Field))
        return Numeric->DisplayFormat();
    if (const auto *DateTime = dynamic_cast<const TDateTimeField *>(Field))
        return DateTime->DisplayFormat();
    return {};
}

Variant FieldEditFormat(const TField *Field)
{
    if (const auto *Numeric = dynamic_cast<const TNumericField *>(Field))
        return Numeric->EditFormat();
    return {};
}

namespace {

// A limit in the kind of its field: Integer, Int64, Double, or for fixed-point
// fields currency (BCD) or text (FMTBcd). Limits of 0 and 0 mean no limit: a whole-number
// field's type bounds it then, and a fractional one reports none.
template <typename TGetter>
Variant FieldLimit(const TField *Field, bool Maximum, TGetter Get)
{
    // Shared by both whole-number field classes, whose limits become 64-bit integers before
    // FromInteger. With limits 1 and 100 the maximum is Integer 100; without limits the bound
    // comes from WholeNumberRange for the data type.
    const auto Whole = [&](const auto *F) {
        if (F->HasLimits())
            return Variant::FromInteger(int64_t(Get(F)));
        int64_t Low = 0, High = 0;
        WholeNumberRange(F->DataType(), Low, High);
        return Variant::FromInteger(Maximum ? High : Low);
    };
    if (const auto *Integer = dynamic_cast<const TIntegerField *>(Field))
        return Whole(Integer);
    if (const auto *Large = dynamic_cast<const TLargeintField *>(Field))
        return Whole(Large);
    if (const auto *Float = dynamic_cast<const TFloatField *>(Field)) {
        if (!Float->HasLimits())
            return {};
        const double Limit = Get(Float);
        // The limit is read as a double and converted to the kind the field's values have, so a
        // limit of 99.5 on an ftBCD field comes back as currency 99.5.
        if (Field->DataType() == ftBCD)
            return Variant(TCurrency::FromDouble(Limit));
        if (Field->DataType() == ftFMTBcd)
            return Variant(Variant(Limit).ToString());
        return Variant(Limit);
    }
    return {};
}

} // namespace

Variant FieldMinValue(const TField *Field)
{
    // The getter is generic because FieldLimit calls it with different field classes, each with
    // its own MinValue.
    return FieldLimit(Field, false, [](const auto *F) { return F->MinValue(); });
}

Variant FieldMaxValue(const TField *Field)
{
    return FieldLimit(Field, true, [](const auto *F) { return F->MaxValue(); });
}

Variant FieldPrecision(const TField *Field)
{
    if (const auto *Float = dynamic_cast<const TFloatField *>(Field))
        return Float->Precision();
    return {};
}

Variant FieldMaxLength(const TField *Field)
{
    // A size of 0 or less sets no maximum, so an empty value is returned instead of a length that
    // would forbid typing.
    if (dynamic_cast<const TStringField *>(Field) && Field->Size() > 0)
        return Field->Size();
    return {};
}

Variant FieldCurrency(const TField *Field)
{
    if (const auto *Float = dynamic_cast<const TFloatField *>(Field))
        return Float->Currency();
    return {};
}
