// Grouping of the sorted records, group expansion and the grid row layout.

#include "KestGridModelController.h"

#include "KestAssert.h"

#include <algorithm>

namespace {

// Every rule reaches the controller through SetSortOrder or SetGroupOrder, which take
// model data bindings only.
TKestGridModelDataBinding *ModelBinding(const TKestGridSortColumnRule *Rule)
{
    return static_cast<TKestGridModelDataBinding *>(Rule->DataBinding);
}

// Puts the rows (with the groups beside them) in ascending order when they are distinct
// and not in it yet: a read walks the model's storage forward instead of waiting for one
// scattered row after the other.
void SortByDistinctRows(std::vector<int> &Rows, std::vector<int> &Groups)
{
    if (std::is_sorted(Rows.begin(), Rows.end()))
        return;
    int MaxRow = -1;
    for (const int Row : Rows) {
        if (Row < 0)
            return;
        MaxRow = std::max(MaxRow, Row);
    }
    std::vector<int> GroupOfRow(size_t(MaxRow) + 1, -1);
    for (size_t I = 0; I < Rows.size(); ++I) {
        int &Slot = GroupOfRow[size_t(Rows[I])];
        if (Slot >= 0)
            return; // a row twice: read as listed
        Slot = Groups[I];
    }
    size_t Out = 0;
    for (size_t Row = 0; Row < GroupOfRow.size(); ++Row)
        if (GroupOfRow[Row] >= 0) {
            Rows[Out] = int(Row);
            Groups[Out++] = GroupOfRow[Row];
        }
}

} // namespace

// --- Grouping --------------------------------------------------------------------------

// Remembers the expanded groups (collapsed is the default) of the columns the new rules
// still group by: a group of another column can find no group to pass its state to, so
// ungrouping saves nothing.
void TKestGridModelController::SaveGroupingState()
{
    FGroupingSavedState = {};
    std::vector<int> Columns;
    for (int R = 0; R < FSortRules.GetGroupRulesCount(); ++R)
        Columns.push_back(FSortRules.GetGroupRule(R)->DataBinding->GetColumn());
    if (Columns.empty())
        return;
    for (size_t I = 0; I < FGroups.size(); ++I) {
        const TKestGridModelGroup &Group = FGroups[I];
        if (Group.Expanded) {
            const int Column = Group.DataBinding->GetColumn();
            if (std::find(Columns.begin(), Columns.end(), Column) != Columns.end())
                FGroupingSavedState.insert({Group.GroupValue, Column});
            continue;
        }
        // A collapsed group's descendants follow it with a greater depth: skip them.
        while (I + 1 < FGroups.size() && FGroups[I + 1].Depth > Group.Depth)
            ++I;
    }
}

void TKestGridModelController::AttachPersistentRows()
{
    std::vector<TKestGridPersistentRow *> Kept;
    for (TKestGridPersistentRow *Row : FPersistRows) {
        Row->SetRecord(-1);
        if (Row->FGroupColumn != -1) {
            bool StillGrouped = false;
            for (int R = 0; R < FSortRules.GetGroupRulesCount(); ++R)
                StillGrouped |= FSortRules.GetGroupRule(R)->DataBinding->GetColumn() == Row->FGroupColumn;
            if (!StillGrouped) {
                Row->Clear();
                continue;
            }
        }
        if (Row->FModelRowIndex >= 0)
            Kept.push_back(Row);
    }
    // Few references are registered (the focus, selection anchors): one search each is
    // cheaper than a lookup per record.
    for (TKestGridPersistentRow *Row : Kept) {
        const auto Found = std::find(FRecordsMap.begin(), FRecordsMap.end(), Row->FModelRowIndex);
        if (Found != FRecordsMap.end())
            Row->SetRecord(int(Found - FRecordsMap.begin()));
    }
}

void TKestGridModelController::GroupRecords()
{
    SaveGroupingState();
    FGroups = {}; // the new groups reserve what they need
    AttachPersistentRows();

    const int Levels = FSortRules.GetGroupRulesCount();
    const int First = FFrozenRowsTopCount;
    const int Last = int(FRecordsMap.size()) - FFrozenRowsBottomCount - 1;
    if (Levels > 0 && First <= Last) {
        // The breaks come with the sort that has just run; after a patch they are found
        // again over the records as they stand.
        if (!FGroupBreaksValid)
            TKestGridRecordOrder(FSortRules, FFrozenRows).GetGroupBreaks(FRecordsMap, FGroupBreaks);
        BuildGroups(First, Last);
    }
    FGroupBreaks = {};
    FGroupBreaksValid = false;
    FGroupingSavedState = {};
    FRecordGroupingDirty = false;
}

// One step per group: the groups open at a record after a break (or the first grouped
// record) and close at the next break that reaches their level.
void TKestGridModelController::BuildGroups(int First, int Last)
{
    const int Levels = FSortRules.GetGroupRulesCount();
    const int FocusRecord = FFocusedRowIndex->GetRecord();
    const int FocusGroupColumn = FFocusedRowIndex->GetGroupModelColumn();
    std::vector<TKestGridModelDataBinding *> Bindings;
    for (int J = 0; J < Levels; ++J)
        Bindings.push_back(ModelBinding(FSortRules.GetGroupRule(J)));
    auto Break = std::lower_bound(FGroupBreaks.begin(), FGroupBreaks.end(), First,
                                  [](const TKestGridGroupBreak &B, int Record) { return B.Record < Record; });
    // A break at level L opens a group at every level from L on.
    size_t Count = size_t(Levels);
    for (auto B = Break; B != FGroupBreaks.end() && B->Record < Last; ++B)
        Count += size_t(Levels - B->Level);
    FGroups.reserve(Count);
    std::vector<int> Stack;
    for (int K = First; K <= Last;) {
        for (int J = int(Stack.size()); J < Levels; ++J) {
            TKestGridModelGroup Group;
            Group.DataBinding = Bindings[size_t(J)];
            Group.Depth = int16_t(J);
            Group.ParentIndex = Stack.empty() ? -1 : Stack.back();
            Group.FirstRecord = K;
            Group.Index = int(FGroups.size());
            Stack.push_back(Group.Index);
            FGroups.push_back(std::move(Group));
        }
        // The last grouped record closes every group.
        int End = Last, Level = 0;
        if (Break != FGroupBreaks.end() && Break->Record < Last) {
            End = Break->Record;
            Level = Break->Level;
            ++Break;
        }
        while (int(Stack.size()) > Level) {
            TKestGridModelGroup &Group = FGroups[size_t(Stack.back())];
            Stack.pop_back();
            Group.LastRecord = End;
            Group.Last = int(Stack.size()) > Level || Stack.empty();
            if (Group.FirstRecord <= FocusRecord && FocusRecord <= Group.LastRecord
                && Group.DataBinding->GetColumn() != FocusGroupColumn)
                Group.Expanded = true;
        }
        K = End + 1;
    }
    ReadGroupValues();
}

// The groups' values, one read of many rows per level, in model-row order (the rows of
// neighbouring groups lie far apart). A group whose value was expanded before the
// regrouping is expanded again.
void TKestGridModelController::ReadGroupValues()
{
    const bool HadState = !FGroupingSavedState.empty();
    std::vector<int> Groups, Rows;
    for (int J = 0; J < FSortRules.GetGroupRulesCount(); ++J) {
        Groups.clear();
        Rows.clear();
        for (const TKestGridModelGroup &Group : FGroups)
            if (Group.Depth == J) {
                Groups.push_back(Group.Index);
                Rows.push_back(FRecordsMap[size_t(Group.FirstRecord)]);
            }
        SortByDistinctRows(Rows, Groups);
        TKestGridModelDataBinding *Binding = ModelBinding(FSortRules.GetGroupRule(J));
        const int Column = Binding->GetColumn();
        // The groups a chunk fills are fetched while its values are read.
        TKestModelValueRefs Refs;
        for (size_t First = 0; First < Rows.size(); First += TKestModelValueRefs::ChunkRows) {
            const std::span<const int> Chunk(Rows.data() + First, std::min(TKestModelValueRefs::ChunkRows, Rows.size() - First));
            for (size_t I = 0; I < Chunk.size(); ++I)
                __builtin_prefetch(&FGroups[size_t(Groups[First + I])], 1);
            Binding->GetValueRefs(Chunk, Binding->GetDisplayRole(), Refs);
            for (size_t I = 0; I < Chunk.size(); ++I) {
                TKestGridModelGroup &Group = FGroups[size_t(Groups[First + I])];
                Group.GroupValue = Refs.Value(I);
                Group.Expanded = Group.Expanded || (HadState && FGroupingSavedState.count({Group.GroupValue, Column}) != 0);
            }
        }
    }
}

// --- Expansion -------------------------------------------------------------------------

bool TKestGridModelController::SetGroupExpanded(PKestGridModelGroup Group, bool Expanded, bool DisableChanged)
{
    if (Group->Expanded == Expanded)
        return true;
    bool Allow = true;
    if (Expanded)
        FViewHost->GroupExpanding(Group, Allow);
    else
        FViewHost->GroupCollapsing(Group, Allow);
    if (!Allow)
        return false;
    Group->Expanded = Expanded;
    FChanges.Include(ccfGroupingChanged);
    if (Expanded)
        FViewHost->GroupExpanded(Group);
    else
        FViewHost->GroupCollapsed(Group);
    if (!DisableChanged)
        UpdateController();
    return true;
}

bool TKestGridModelController::ExpandGroup(PKestGridModelGroup Group, bool DisableChanged)
{
    return SetGroupExpanded(Group, true, DisableChanged);
}

bool TKestGridModelController::CollapseGroup(PKestGridModelGroup Group, bool DisableChanged)
{
    return SetGroupExpanded(Group, false, DisableChanged);
}

void TKestGridModelController::SetAllGroupsExpanded(bool Expanded)
{
    BeginUpdate();
    try {
        for (size_t I = 0; I < FGroups.size(); ++I)
            SetGroupExpanded(&FGroups[I], Expanded, true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TKestGridModelController::ExpandAllGroup()
{
    SetAllGroupsExpanded(true);
}

void TKestGridModelController::CollapseAllGroup()
{
    SetAllGroupsExpanded(false);
}

int TKestGridModelController::FindGroupIndexByRecord(int Record) const
{
    const auto After = std::upper_bound(FGroups.begin(), FGroups.end(), Record,
                                        [](int R, const TKestGridModelGroup &G) { return R < G.FirstRecord; });
    return int(After - FGroups.begin()) - 1;
}

int TKestGridModelController::EnsureVisible(int ModelRow)
{
    const int Record = GetRecordByModelRow(ModelRow);
    KEST_ASSERT(Record >= 0);
    const bool Grouped = IsGrouping() && Record >= FFrozenRowsTopCount
                         && Record < int(FRecordsMap.size()) - FFrozenRowsBottomCount;
    if (Grouped) {
        // The last group starting at or before the record is the innermost one holding
        // it; its ancestors are the rest of the path, expanded from the outside in.
        std::vector<int> Path;
        for (int I = FindGroupIndexByRecord(Record); I >= 0; I = FGroups[size_t(I)].ParentIndex)
            Path.push_back(I);
        for (auto I = Path.rbegin(); I != Path.rend(); ++I) {
            PKestGridModelGroup Group = &FGroups[size_t(*I)];
            if (!Group->Expanded && !ExpandGroup(Group, false))
                return -1;
        }
    }
    return GetGridRowIndexByRecord(Record);
}

// --- Grid rows -------------------------------------------------------------------------

void TKestGridModelController::LayoutGridRows()
{
    FOldFocusCell = TKestGridCell(this);
    if (!IsGrouping()) {
        FGridRows.Reset(int(FRecordsMap.size()));
        return;
    }
    const int Innermost = GetGroupingDepth() - 1;
    int LastRow = FFrozenRowsTopCount - 1;
    int Depth = 0;
    for (size_t I = 0; I < FGroups.size(); ++I) {
        TKestGridModelGroup &Group = FGroups[I];
        if (Group.Depth != Depth) {
            KEST_ASSERT(Group.Depth < Depth);
            Depth = Group.Depth;
        }
        Group.RowIndex = ++LastRow;
        if (!Group.Expanded) {
            while (I + 1 < FGroups.size() && FGroups[I + 1].Depth > Group.Depth)
                FGroups[++I].RowIndex = Group.RowIndex;
        } else if (Depth == Innermost) {
            LastRow += Group.LastRecord - Group.FirstRecord + 1;
        } else {
            ++Depth;
        }
    }
    FGridRows.Reset(LastRow + FFrozenRowsBottomCount + 1);
}

PKestGridModelGroup TKestGridModelController::FindGroupByRowIndex(int Index)
{
    const auto After = std::upper_bound(FGroups.begin(), FGroups.end(), Index,
                                        [](int R, const TKestGridModelGroup &G) { return R < G.RowIndex; });
    int I = int(After - FGroups.begin()) - 1;
    if (I < 0)
        return nullptr;
    while (I > 0 && FGroups[size_t(I - 1)].RowIndex == FGroups[size_t(I)].RowIndex)
        --I;
    return &FGroups[size_t(I)];
}

PKestGridRow TKestGridModelController::GetGridRow(int Index)
{
    if (Index < 0 || Index >= GetGridRowCount())
        return nullptr;
    TKestGridRow &Row = FGridRows[Index];
    if (Row.IsInitialized())
        return &Row;
    const bool InGroups = IsGrouping() && Index >= FFrozenRowsTopCount
                          && Index < GetGridRowCount() - FFrozenRowsBottomCount;
    if (InGroups) {
        PKestGridModelGroup Group = FindGroupByRowIndex(Index);
        KEST_ASSERT(Group != nullptr);
        Row.InitRow(this, Group->RowIndex == Index ? GroupRow : DataRow, Index, Group);
    } else {
        Row.InitRow(this, DataRow, Index, nullptr);
    }
    return &Row;
}

int TKestGridModelController::GridRowRecord(int Index)
{
    return GetGridRow(Index)->GetRecordIndex();
}

int TKestGridModelController::GetGridRowIndexByRecord(int Record)
{
    int Lo = -1, Hi = GetGridRowCount();
    while (Hi - Lo > 1) {
        const int Mid = Lo + (Hi - Lo) / 2;
        if (GridRowRecord(Mid) <= Record)
            Lo = Mid;
        else
            Hi = Mid;
    }
    return Lo;
}

PKestGridRow TKestGridModelController::GetGridRowByModelRow(int ModelRow)
{
    const int Record = GetRecordByModelRow(ModelRow);
    return Record < 0 ? nullptr : GetGridRow(GetGridRowIndexByRecord(Record));
}

int TKestGridModelController::GetGridRowIndexAtPos(float Pos)
{
    int Lo = -1, Hi = GetGridRowCount();
    while (Hi - Lo > 1) {
        const int Mid = Lo + (Hi - Lo) / 2;
        if (float(GetGridRowYpos(Mid)) <= Pos)
            Lo = Mid;
        else
            Hi = Mid;
    }
    return Lo;
}
