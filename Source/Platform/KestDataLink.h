#pragma once

// TDataSource joins a dataset to the data links of the controls that show it;
// TDataLink is what a control subclasses to hear about the dataset.
//
// A link is active while its source is enabled and has an open dataset. It keeps a
// window of up to BufferCount consecutive records that holds the current record;
// ActiveRecord is the current record's place in that window, RecordCount the number
// of records in it. When the cursor leaves the window, the window moves just enough
// to hold it again and DataSetScrolled reports how far it moved (0 when it did not).
//
// The dataset's notifications reach the link's virtual methods thus:
//   deUpdateState      ActiveChanged when the link becomes active or inactive, then
//                      EditingChanged when it starts or stops editing
//   deFieldChange      RecordChanged(the field)
//   deRecordChange     RecordChanged(nullptr)
//   deDataSetChange    DataSetChanged
//   deRecordsFetched   RecordsFetched(index of the first record that arrived)
//   deDeferredRead     DeferredRead(the cell)
//   deDataSetScroll    DataSetScrolled(window distance)
//   deLayoutChange     LayoutChanged
//   deUpdateRecord     UpdateData
//   deCheckBrowseMode  CheckBrowseMode
//   deFocusControl     FocusControl
// Only deUpdateState reaches an inactive link. By default DataSetScrolled,
// LayoutChanged and RecordsFetched call DataSetChanged, which calls RecordChanged(nullptr); the others do
// nothing.

#include "KestDataSet.h"

#include <cstdint>
#include <vector>

class TDataLink;

class TDataSource
{
public:
    TDataSource() = default;
    ~TDataSource(); // detaches its links (they become inactive)
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TDataSet *DataSet() const { return FDataSet; } // not owned
    // Detaching and attaching each tell the links (inactive, then the new dataset's state).
    void SetDataSet(TDataSet *DataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Enabled);
    // The dataset's state while enabled and attached, else dsInactive.
    TDataSetState State() const { return FState; }

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent Event, intptr_t Info);
    void UpdateState();
    void ForEachLink(TDataEvent Event, intptr_t Info);

    TDataSet *FDataSet = nullptr; // not owned
    bool FEnabled = true;
    TDataSetState FState = dsInactive;
    std::vector<TDataLink *> FLinks; // not owned
};

class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink(); // leaves its source without notifications
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return FDataSource; } // not owned
    void SetDataSource(TDataSource *DataSource);
    TDataSet *DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }

    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int Count); // at least 1
    int RecordCount() const;
    int ActiveRecord() const;
    // Makes the record at that place of the window current, as an ordinary move of the
    // dataset (so an edited record is posted first). The window does not move.
    void SetActiveRecord(int Value);
    // Moves the dataset's cursor; returns the distance actually moved.
    int MoveBy(int Distance);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataEvent(TDataEvent Event, intptr_t Info);
    virtual void DataSetChanged();
    virtual void DataSetScrolled(int Distance);
    virtual void EditingChanged() {}
    // Field points at the field to focus; a control that takes the focus sets it to nullptr.
    virtual void FocusControl(TField **Field) {}
    virtual void LayoutChanged();
    virtual void RecordChanged(TField *Field) {}
    virtual void RecordsFetched(int First) { DataSetChanged(); }
    // A cell that read as not read yet has been read (see TDataSet).
    virtual void DeferredRead(const TDeferredCell &Cell) {}
    virtual void UpdateData() {}

private:
    friend class TDataSet;
    friend class TDataSource;

    void UpdateState();
    // Moves the window to hold the current record; returns how far it moved.
    int SyncWindow();

    TDataSource *FDataSource = nullptr; // not owned
    bool FActive = false;
    bool FEditing = false;
    int FBufferCount = 1;
    int FFirstRecord = 0;   // 0-based record index of the window's first record
    int FPendingScroll = 0; // window movement not yet reported
};
