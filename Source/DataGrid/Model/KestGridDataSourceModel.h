#pragma once

// The item model over a dataset reached through a TDataSource: rows are the dataset's
// records in their current order, columns its fields in field order.
//
// TKestGridDataLink turns the dataset's notifications into model events and queues
// them, so that they reach the grid in one burst on a 1 ms timer tick rather than one
// by one inside the dataset's own processing. Opening and closing the dataset are
// reported at once (a reset); the model's own writes deliver the queue before they
// return. A queued reset absorbs every later event. The model's row count is the
// count announced so far: a grid that rereads the model before the queue is delivered
// sees the rows as they were, and each delivered event then changes it by its rows.
//
// Edits made through the model are held as pending edits keyed by (column, row, role),
// shown in place of the dataset's values, written record by record by Submit, or
// dropped by Revert. Cells are read without moving the dataset's cursor.
//
// A row the model adds (InsertRow) is a record being appended: its typed values go to
// the dataset's edit buffer, and it reaches the file only when Submit posts it with
// something typed. Untouched, Submit leaves it as it is, and removing its row (or
// Revert) cancels it, storing nothing. The cells not typed get what the file gives them
// (FillsNewRows). A post the file refuses keeps the record and its typed values for
// the user to complete or cancel.
//
// How the link reads the dataset's notifications (FSaveState is the state before the
// current change, since DataEvent stores it after the inherited dispatch):
//   CheckBrowseMode  remember the current record's number (FBrowseRecNo) unless editing
//   EditingChanged   insert starts: FBrowseRecNo := the number the new record gets (the
//                    next one when appending, else the current record's), and the
//                    record being inserted is a row there at once (meInsert), read from
//                    the edit buffer, so that a grid shows and edits it before it is
//                    stored; insert ends stored: meChange of each of its cells (they now
//                    read as stored: defaults, a generated key); cancelled: meRemove of
//                    its row (nothing when its meInsert is still queued)
//   DataSetChanged   one record fewer: meRemove(FBrowseRecNo); same count: nothing;
//                    any other count: meReset
//   RecordChanged    a field of a stored record changed: meChange
//   RecordsFetched   records fetched after the last one: meAppend, so that the grid
//                    keeps its editor, filter and focus while a large table arrives
//   DeferredRead     a cell shown as not read yet has been read: meChange of it
// Change events queued one after another are delivered as one announcement of all their
// cells (DataChangesEvent), so that a grid re-sorts, regroups and sums once for them.
//   LayoutChanged    the model's layout event, at once

#include "KestDataLink.h"
#include "KestGridModel.h"

#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TKestGridDataSourceModel;

enum TModelEventID : uint8_t { meReset = 0, meInsert = 1, meRemove = 2, meChange = 3, meAppend = 4 };

struct TModelEvent
{
    TModelEventID ID = meReset;
    int RecNo = -1;  // 0-based record number, or -1
    int Column = -1; // field number, or -1; for meAppend the last appended record

    bool operator==(const TModelEvent &) const = default;
};

// The delivery timer of a data link; tests give the link one they fire by hand.
class TKestGridEventsTimer
{
public:
    virtual ~TKestGridEventsTimer() = default;
    virtual void SetEnabled(bool Enabled) = 0;
    virtual bool Enabled() const = 0;

    std::function<void()> OnTimer;
};

// The ordinary timer: ticks every millisecond on the user-interface thread while enabled.
class TKestGridQtEventsTimer : public TKestGridEventsTimer
{
public:
    TKestGridQtEventsTimer();
    void SetEnabled(bool Enabled) override;
    bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

class TKestGridDataLink : public TDataLink
{
public:
    // Without a timer the link makes a TKestGridQtEventsTimer.
    TKestGridDataLink(TKestGridDataSourceModel *Model, std::unique_ptr<TKestGridEventsTimer> Timer = nullptr);
    ~TKestGridDataLink() override;

    // Makes the record with 0-based number RecNo current; False when it cannot.
    bool SetCursorToRecNo(int RecNo);
    void AddEvent(TModelEventID ID, int RecNo, int Column);
    // Delivers every queued event, also those queued by handlers meanwhile.
    void SendEvents();

    int GetAllRecordCount() const { return FAllRecordCount; }
    // The rows the model has announced so far: the grid's row count. It follows the
    // dataset only as the queued events are delivered, so a grid that reads the rows
    // while an append is still queued never counts them twice.
    int GetAnnouncedRowCount() const { return FAnnouncedRowCount; }
    const std::deque<TModelEvent> &GetEvents() const { return FEvents; }
    TKestGridEventsTimer &GetEventsTimer() const { return *FEventsTimer; }

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void DataEvent(TDataEvent Event, intptr_t Info) override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *Field) override;
    void RecordsFetched(int First) override;
    void DeferredRead(const TDeferredCell &Cell) override;

private:
    friend class TKestGridDataSourceModel;

    bool IsSequenced() const;
    void SetSequencedRecNo(int Value);
    void UpdateSequencedRecNo();
    int GetCurrentRecNo();
    // The 0-based number of the record being edited or inserted, -1 when none.
    int GetEditingRecNo();
    // The row of the record being inserted, -1 when none; rows after it show the
    // records one before them.
    int InsertingRow() const { return FInsertRow; }
    // The record (0-based) that row Row shows, -1 for the record being inserted.
    int RecordOfRow(int Row) const { return FInsertRow < 0 || Row < FInsertRow ? Row : Row == FInsertRow ? -1 : Row - 1; }
    void InsertStarted();
    void InsertEnded();
    void EventsTimerTick();
    // Delivers the change events at the front of the queue as one announcement.
    void SendChanges();

    TKestGridDataSourceModel *FModel; // not owned
    TDataSetState FSaveState = dsInactive;
    int FAllRecordCount = -1;
    int FAnnouncedRowCount = -1;
    int FBrowseRecNo = -1;
    int FSequencedRecNo = -1;
    int FInsertRow = -1;
    bool FInsertCancelled = false; // the last insert ended without being stored
    std::deque<TModelEvent> FEvents;
    int FQueuedInserts = 0; // meInsert events in FEvents
    std::unique_ptr<TKestGridEventsTimer> FEventsTimer;
    bool FDisableChanges = false;
};

class TKestGridDataSourceModel : public TKestModelAbstract
{
public:
    explicit TKestGridDataSourceModel(std::unique_ptr<TKestGridEventsTimer> Timer = nullptr);
    ~TKestGridDataSourceModel() override;

    void SetDataSource(TDataSource *DataSource) { FDataLink->SetDataSource(DataSource); }
    TDataSource *GetDataSource() const { return FDataLink->DataSource(); } // not owned
    TKestGridDataLink &GetDataLink() const { return *FDataLink; }
    void DisableControls();
    void EnableControls();
    // TDataSet::HoldAskedReads of the dataset; True when held (the model has a dataset),
    // and only then ReleaseAskedReads.
    bool HoldAskedReads();
    void ReleaseAskedReads();

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override;
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override;
    TModelIndex GetParent(const TModelIndex &Child) override;
    int GetRowCount(const TModelIndex &Parent) override;
    int GetColumnCount(const TModelIndex &Parent) override;
    bool HasChildren(const TModelIndex &Parent) override;
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override;
    // The cells of many rows in one read of the dataset's file (BeginValueReads).
    void GetColumnDataRefs(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                           TKestModelValueRefs &Refs) override;
    // A field's stored integers, while the dataset is browsed, every record holds an
    // integer in it and none of its cells has a pending edit.
    bool GetColumnIntegers(int Column, const TModelIndex &Parent, TModelItemDataRole Role,
                           std::span<const int64_t> &Values) override;
    bool ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                         std::span<const QString *> Texts) override;
    bool SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role) override;
    Variant GetHeaderData(int Section, int Reserved, TModelItemDataRole Role) override;
    bool SetHeaderData(int Section, int Reserved, const Variant &Value) override;
    bool InsertRow(int Row, const TModelIndex &Parent) override;
    bool FillsNewRows() const override { return true; }
    bool InsertColumns(int Column, int Count, const TModelIndex &Parent) override;
    bool InsertColumn(int Column, const TModelIndex &Parent) override;
    bool RemoveRows(int Row, int Count, const TModelIndex &Parent) override;
    bool RemoveRow(int Row, const TModelIndex &Parent) override;
    // False while the dataset cannot be modified.
    bool CanRemoveRows(const TModelIndex &Parent) override;
    bool RemoveColumns(int Column, int Count, const TModelIndex &Parent) override;
    bool RemoveColumn(int Column, const TModelIndex &Parent) override;
    TModelItemFlags GetFlags(const TModelIndex &Index) override;
    bool Submit() override;
    void Revert() override;
    void Reset() override;
    bool FetchAll() override;

    int GetPendingEditCount() const { return int(FChanges.size()); }

private:
    friend class TKestGridDataLink;

    bool Active() const { return FDataLink->Active() && FDataLink->DataSet(); }
    TDataSet *DataSet() const { return FDataLink->DataSet(); }
    TField *FieldOf(int Column) const;
    bool WriteFieldValue(int Column, const Variant &Value);
    void PostIfEditing();
    // Before a submit: a record being inserted is posted when something was typed into
    // it; an untouched one is cancelled when other rows' edits are to be written (a move
    // would cancel it anyway), else left as it is.
    void SettleInsert();
    // Pending edits follow their records when records are inserted or removed.
    void RowInserted(int Row);
    void RowRemoved(int Row);

    std::unique_ptr<TKestGridDataLink> FDataLink;
    std::unordered_map<TKestGridModelValueKey, Variant> FChanges;
};

// Header properties of a field by its class; empty for fields of other classes.
Variant FieldDisplayFormat(const TField *Field);
Variant FieldEditFormat(const TField *Field);
Variant FieldMinValue(const TField *Field);
Variant FieldMaxValue(const TField *Field);
Variant FieldPrecision(const TField *Field);
Variant FieldCurrency(const TField *Field);
// The declared size of a text field (VARCHAR(40): 40); empty without one.
Variant FieldMaxLength(const TField *Field);
