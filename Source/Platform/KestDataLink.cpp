/*
 * Carries a dataset's notifications through a source to its links and keeps each link's window of
 * records around the current one. The source and the link each cache the last state they saw and
 * pass on a state event only when it differs. An event goes from the source to its attached links,
 * and each link turns it into one of its virtual calls. The objects hold plain pointers to each
 * other, so whoever goes away first has to take itself off the other's list.
 */
#include "KestDataLink.h"

#include "KestAssert.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// TDataSource

TDataSource::~TDataSource()
{
    // SetDataSource removes the link from FLinks, which is what ends the loop.
    while (!FLinks.empty())
        FLinks.back()->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet *DataSet)
{
    if (DataSet == FDataSet)
        return;
    if (FDataSet) {
        auto &Sources = FDataSet->FDataSources;
        Sources.erase(std::remove(Sources.begin(), Sources.end(), this), Sources.end());
        // The links go inactive between two datasets. If both are open in the same state,
        // UpdateState would otherwise see no difference and the links would never hear of the
        // change.
        FDataSet = nullptr;
        UpdateState();
    }
    if (DataSet) {
        FDataSet = DataSet;
        DataSet->FDataSources.push_back(this);
        UpdateState();
    }
}

void TDataSource::SetEnabled(bool Enabled)
{
    if (Enabled == FEnabled)
        return;
    FEnabled = Enabled;
    UpdateState();
}

void TDataSource::UpdateState()
{
    const TDataSetState State = FEnabled && FDataSet ? FDataSet->State() : dsInactive;
    if (State == FState)
        return;
    // Stored before the links are told, because they read it back through State().
    FState = State;
    ForEachLink(deUpdateState, 0);
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info)
{
    if (Event == deUpdateState)
        UpdateState();
    else if (FState != dsInactive)
        ForEachLink(Event, Info);
}

void TDataSource::ForEachLink(TDataEvent Event, intptr_t Info)
{
    // A handler may detach or destroy a link: deliver only to links still attached.
    const std::vector<TDataLink *> Links = FLinks;
    // The search compares pointers only, so a link destroyed by an earlier handler is never
    // dereferenced.
    for (TDataLink *Link : Links)
        if (std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end())
            Link->DataEvent(Event, Info);
}

// ---------------------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink()
{
    // Only leaves the list: the subclass part is already destroyed, so its virtual methods can no
    // longer be reached.
    if (FDataSource) {
        auto &Links = FDataSource->FLinks;
        Links.erase(std::remove(Links.begin(), Links.end(), this), Links.end());
    }
}

void TDataLink::SetDataSource(TDataSource *DataSource)
{
    if (DataSource == FDataSource)
        return;
    if (FDataSource) {
        auto &Links = FDataSource->FLinks;
        Links.erase(std::remove(Links.begin(), Links.end(), this), Links.end());
    }
    FDataSource = DataSource;
    if (FDataSource)
        FDataSource->FLinks.push_back(this);
    UpdateState();
}

void TDataLink::UpdateState()
{
    const TDataSetState State = FDataSource ? FDataSource->State() : dsInactive;
    const bool Active = State != dsInactive;
    if (Active != FActive) {
        FActive = Active;
        FFirstRecord = 0;
        FPendingScroll = 0;
        // The window is placed before ActiveChanged, so that a handler can already ask for
        // RecordCount and ActiveRecord.
        SyncWindow();
        ActiveChanged();
    }
    // Source and state are read again, since ActiveChanged may have altered either.
    const bool Editing = FActive && (FDataSource ? IsEditingState(FDataSource->State()) : false);
    if (Editing != FEditing) {
        FEditing = Editing;
        EditingChanged();
    }
}

void TDataLink::SetBufferCount(int Count)
{
    FBufferCount = std::max(Count, 1);
    SyncWindow();
}

int TDataLink::SyncWindow()
{
    const TDataSet *Set = DataSet();
    if (!FActive || !Set) {
        FFirstRecord = 0;
        return 0;
    }
    const int Old = FFirstRecord;
    int Start = Old;
    const int Current = Set->CurrentIndex();
    if (Current >= 0) {
        // With FBufferCount 5 and Start 10 the window holds 10 to 14. Moving to 17 makes Start 13,
        // moving to 8 makes it 8. The clamp that follows stops it at 7 when there are 12 records,
        // and at 0 when there are fewer than five.
        if (Current < Start)
            Start = Current;
        else if (Current >= Start + FBufferCount)
            Start = Current - FBufferCount + 1;
    }
    // Keep the window full where the records allow it.
    Start = std::max(0, std::min(Start, Set->RecordCount() - FBufferCount));
    FFirstRecord = Start;
    return Start - Old;
}

int TDataLink::RecordCount() const
{
    const TDataSet *Set = DataSet();
    if (!FActive || !Set)
        return 0;
    return std::max(0, std::min(FBufferCount, Set->RecordCount() - FFirstRecord));
}

int TDataLink::ActiveRecord() const
{
    const TDataSet *Set = DataSet();
    if (!FActive || !Set || Set->CurrentIndex() < 0)
        return 0;
    return Set->CurrentIndex() - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value)
{
    KEST_ASSERT(FActive && Value >= 0 && Value < RecordCount());
    // SetRecNo counts from 1, the window from 0: place 2 in a window starting at 10 is record 13.
    DataSet()->SetRecNo(FFirstRecord + Value + 1);
}

int TDataLink::MoveBy(int Distance)
{
    KEST_ASSERT(FActive);
    return DataSet()->MoveBy(Distance);
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info)
{
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (Event) {
    case deFieldChange:
    // deRecordChange is sent with an Info of 0, which arrives as nullptr and means the whole
    // record.
    case deRecordChange: RecordChanged(reinterpret_cast<TField *>(Info)); break;
    case deDataSetChange:
        // A full change covers movement not yet reported. Left in place, it would be added to the
        // distance of the next scroll.
        FPendingScroll = 0;
        DataSetChanged();
        break;
    case deRecordsFetched:
        FPendingScroll = 0;
        RecordsFetched(int(Info));
        break;
    case deDataSetScroll: {
        const int Distance = FPendingScroll;
        // Cleared before the call, because the handler may move the cursor again and collect a new
        // distance.
        FPendingScroll = 0;
        DataSetScrolled(Distance);
        break;
    }
    case deLayoutChange:
        FPendingScroll = 0;
        LayoutChanged();
        break;
    // The cell belongs to the sender's list and is valid only during the call.
    case deDeferredRead: DeferredRead(*reinterpret_cast<const TDeferredCell *>(Info)); break;
    case deUpdateRecord: UpdateData(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(reinterpret_cast<TField **>(Info)); break;
    case deUpdateState: break;
    }
}

void TDataLink::DataSetChanged()
{
    RecordChanged(nullptr);
}

void TDataLink::DataSetScrolled(int Distance)
{
    DataSetChanged();
}

void TDataLink::LayoutChanged()
{
    DataSetChanged();
}
