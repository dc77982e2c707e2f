#pragma once

// The per-view engine between an item model and a grid view.
//
// Pipeline (UpdateController), run by the outermost EndUpdate and by the operations
// that change the grid on their own; it ends in at most one ControllerChanged:
//   1. nothing while an update is open or the view is being destroyed;
//   2. flags: records dirty -> Sorting + Grouping; grouping dirty -> Grouping;
//      either -> Rows;
//   3. records dirty: filter and sort (SortRecords), then regroup;
//   4. else grouping dirty: regroup;
//   5. Rows: lay the grid rows out again (the rows are filled lazily);
//   6. unless the focus was set explicitly, keep it on its row (or grid row 0);
//   7. summaries: recalculated when the records or groups were rebuilt, or a value of a
//      summarised or grouping column changed;
//   8. hand the collected flags to the view.
// Expanding or collapsing one group only lays the rows out again: no re-sort, no
// regrouping and no summary recalculation.
//
// Sources: KestGridModelController.cpp (life cycle, model, pipeline, sorting),
// KestGridModelControllerGroups.cpp (grouping, expansion, layout, grid rows),
// KestGridModelControllerFocus.cpp (persistent rows, focus, frozen rows),
// KestGridModelControllerChanges.cpp (model events, record patches, defaults).

#include "KestGridFilter.h"
#include "KestGridModelDataBinding.h"
#include "KestGridRows.h"
#include "KestGridSelection.h"
#include "KestGridSortRules.h"
#include "KestGridSummary.h"
#include "KestGridViewInterface.h"

#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

enum TKestGridEditStrategy : uint8_t { OnFieldChange = 0, OnRowChange = 1 };

using TKestGridRecordsMap = std::vector<int>;
using TKestGridModelGroupArray = std::vector<TKestGridModelGroup>;

// A remembered expanded group: its value and the model column of its grouping.
struct TKestGridRecordMapKey
{
    Variant Value;
    int Column = -1;
    bool operator==(const TKestGridRecordMapKey &Other) const
    {
        return Column == Other.Column && Value == Other.Value;
    }
};

template <>
struct std::hash<TKestGridRecordMapKey>
{
    size_t operator()(const TKestGridRecordMapKey &Key) const { return Key.Value.Hash(size_t(Key.Column)); }
};

class TKestGridModelController : public TKestGridFilterHost,
                                 public TKestGridSummaryHost,
                                 public TKestGridSelectionHost
{
public:
    using TChangeFlag = TKestGridChangeFlag;
    using TChangeFlags = TKestGridChangeFlags;

    explicit TKestGridModelController(std::unique_ptr<TKestGridViewInterface> ViewHost);
    ~TKestGridModelController() override;
    TKestGridModelController(const TKestGridModelController &) = delete;
    TKestGridModelController &operator=(const TKestGridModelController &) = delete;

    // --- Model ---------------------------------------------------------------------
    // Replacing or clearing a model first submits this controller's pending edits to
    // it; a refused submit is reported to the view (SubmitFailed) and the edits stay
    // in that model.
    void SetModel(TKestModelAbstract *Model, const TModelIndex &Parent = TModelIndex::Null());
    TKestModelAbstract *GetModel() const { return FModel; }
    TModelIndex GetParentIndex() const { return FParentIndex; }
    bool HasModel() const override { return FModel != nullptr; }
    int GetModelColumnCount() override;
    TKestGridViewInterface *GetViewHost() const { return FViewHost.get(); }

    bool GetModelValue(int ModelColumn, int ModelRow, TModelItemDataRole Role, Variant &Value) override;
    bool GetModelValueRef(int ModelColumn, int ModelRow, TModelItemDataRole Role, Variant &Buffer,
                          const Variant *&Value) override;
    // GetModelValueRef for many rows in one call.
    void GetModelValueRefs(int ModelColumn, std::span<const int> ModelRows, TModelItemDataRole Role,
                           TKestModelValueRefs &Refs);
    bool GetModelIntegers(int ModelColumn, TModelItemDataRole Role, std::span<const int64_t> &Values) override;
    bool ReadModelIntegers(int ModelColumn, std::span<const int> ModelRows, TModelItemDataRole Role,
                           std::span<int64_t> Values) override;
    bool ReadModelTexts(int ModelColumn, std::span<const int> ModelRows, TModelItemDataRole Role,
                        std::span<const QString *> Texts) override;
    size_t ReadModelLeadingIntegers(int ModelColumn, std::span<const int> ModelRows, TModelItemDataRole Role,
                                    std::span<int64_t> Values) override;
    bool SetModelValue(int ModelColumn, int ModelRow, TModelItemDataRole Role, const Variant &Value);
    Variant GetHeaderData(int ModelColumn, TModelItemDataRole Role) override;
    bool SubmitData();

    // --- Update bracket ------------------------------------------------------------
    void BeginUpdate() override { ++FUpdateDataStack; }
    void EndUpdate() override;
    bool IsDataUpdating() const { return FUpdateDataStack > 0; }
    void Refresh() override;

    bool ShowWaitCursor() override { return FShowWaitCursor; }
    void SetShowWaitCursor(bool Show) { FShowWaitCursor = Show; }
    TKestGridEditStrategy GetEditStrategy() const { return FEditStrategy; }
    void SetEditStrategy(TKestGridEditStrategy Strategy) { FEditStrategy = Strategy; }

    TKestGridSummary *GetSummary() const { return FSummary.get(); }
    TKestGridFilter *GetFilter() const { return FFilter.get(); }
    TKestGridFilter *GetModelFilter() const { return FModelFilter.get(); }
    TKestGridFilter *GetFrozenRowsFilter() const { return FFrozenRowsFilter.get(); }

    int GetPureRowCount() const { return FPureRowCount; }
    int GetRecordCount() override { return int(FRecordsMap.size()); }
    int GetModelRowIndexByRecord(int RecordVal) override { return FRecordsMap[size_t(RecordVal)]; }
    const TKestGridRecordsMap &GetRecordsMap() const { return FRecordsMap; }
    // Linear; -1 when the model row is not shown.
    int GetRecordByModelRow(int ModelRow) const;

    // --- Sort and group rules (callers follow them with Refresh) --------------------
    void SetSortOrder(TKestGridModelDataBinding *DataBinding, int SortIndex, TKestGridSortOrder Order,
                      bool CaseSensitivity = false, bool LocaleAware = false);
    TKestGridSortOrder GetSortOrder(const TKestGridModelDataBinding *DataBinding) const;
    void SetGroupOrder(TKestGridModelDataBinding *DataBinding, int GroupIndex, TKestGridSortOrder Order,
                       bool CaseSensitivity = false, bool LocaleAware = false);
    TKestGridSortOrder GetGroupOrder(const TKestGridModelDataBinding *DataBinding) const;
    void ClearSorting() { FSortRules.ClearSorting(); }
    void ClearGrouping() { FSortRules.ClearGrouping(); }
    bool IsGrouping() const { return FSortRules.IsGrouping(); }
    int GetGroupingDepth() const { return FSortRules.GetGroupingDepth(); }
    const TKestGridSortColumnRules &GetSortRules() override { return FSortRules; }

    // --- Groups --------------------------------------------------------------------
    int ModelGroupCount() const { return int(FGroups.size()); }
    PKestGridModelGroup ModelGroup(int Index) { return &FGroups[size_t(Index)]; }
    TKestGridModelGroupArray &GetGroups() { return FGroups; }
    // False when the view vetoed.
    bool ExpandGroup(PKestGridModelGroup Group, bool DisableChanged = false);
    bool CollapseGroup(PKestGridModelGroup Group, bool DisableChanged = false);
    void ExpandAllGroup();
    void CollapseAllGroup();
    // Expands the groups that hide the model row; its grid row, -1 after a veto.
    int EnsureVisible(int ModelRow);

    // --- Grid rows -----------------------------------------------------------------
    int GetGridRowCount() const override { return FGridRows.Count(); }
    // Fills the row on first access; nullptr outside the array. The pointer is valid until
    // the next layout or ReleaseGridRows (see TKestGridRow).
    PKestGridRow GetGridRow(int Index);
    PKestGridRow GetGridRowByModelRow(int ModelRow);
    // The row's GetYpos without making the row.
    int GetGridRowYpos(int Index) const { return FGridRows.GetYpos(Index); }
    // The last row whose Ypos <= Pos (the view keeps them ascending), -1 when none.
    int GetGridRowIndexAtPos(float Pos);
    // Frees the grid rows outside the blocks of the rows Kept: every pointer to them dies,
    // the rows themselves come back alike on the next access. For a caller that knows no
    // such pointer is held, as the view knows once control is back in its event loop.
    void ReleaseGridRows(std::span<const int> Kept) { FGridRows.ReleaseBlocks(Kept); }
    // The grid rows held in memory now (whole blocks).
    int GetAllocatedGridRowCount() const { return FGridRows.AllocatedRows(); }
    int GetGridRowIndexByRecord(int Record);
    int GetFrozenTopGridRowCount() const { return FFrozenRowsTopCount; }
    int GetFrozenBottomGridRowCount() const { return FFrozenRowsBottomCount; }
    int GetRowIndexByPersistentRow(const TKestGridPersistentRow *PersistentRow);

    // --- Focus ---------------------------------------------------------------------
    int GetFocusedRowIndex() { return FFocusedRowIndex->GetRowIndex(); }
    int GetFocusedColumnIndex() const { return FFocusedRowIndex->GetColumnIndex(); }
    PKestGridRow GetFocusedRow() { return FFocusedRowIndex->GetRow(); }
    int GetOldFocusedRowIndex() const { return FOldFocusCell.FRowIndex; }
    int GetOldFocusedColumnIndex() const { return FOldFocusCell.FColumnIndex; }
    bool IsRowFocused(const TKestGridRow *Row) const { return FFocusedRowIndex->IsEqual(Row); }
    bool IsCellFocused(const TKestGridRow *Row, int ColumnIndex) const
    {
        return IsRowFocused(Row) && FFocusedRowIndex->IsCellSet(ColumnIndex);
    }
    // True when the focus moved.
    bool SetCellFocus(const TKestGridRow *Row, int ColumnIndex);
    // The focused column has a new index (columns before it went): the focus stays on the
    // same cell, so no move is reported.
    void RenumberFocusedColumn(int ColumnIndex) { FFocusedRowIndex->SetColumnIndex(ColumnIndex); }
    void EnsureFocus();

    // --- Frozen rows ---------------------------------------------------------------
    TKestGridRowFrozenPlace GetFrozenPlace() const { return FFrozenPlace; }
    void SetFrozenPlace(TKestGridRowFrozenPlace Place) { FFrozenPlace = Place == FrozenNone ? FrozenTop : Place; }
    void AddModelRowToFrozenFilter(int ModelRowIndex, TKestGridRowFrozenPlace Place);
    void RemoveModelRowFromFrozenFilter(int ModelRowIndex);
    // Where a shown model row is frozen, FrozenNone when it is not.
    TKestGridRowFrozenPlace GetModelRowFrozenPlace(int ModelRow) const;

    // --- Model rows and default values ---------------------------------------------
    bool InsertModelRow(int ModelRow);
    bool RemoveModelRow(int ModelRow);
    void BeginAddRow(int ModelRowIndex) { FAddingModelRowIndex = ModelRowIndex; }
    void EndAddRow();
    bool IsNewRowMode() const { return FAddingModelRowIndex != -1; }
    int GetAddingModelRowIndex() const { return FAddingModelRowIndex; }
    void SetDefaultValue(int ModelColumn, const Variant &Value, TModelItemDataRole Role);
    bool GetDefaultValue(int ModelColumn, TModelItemDataRole Role, Variant &Value) const;
    bool HasDefaultValues() const { return !FDefValues.empty(); }
    void RemoveDefaultValue(int ModelColumn, TModelItemDataRole Role);
    void RemoveDefaultValues(int ModelColumn);

    // --- Cell selection ------------------------------------------------------------
    // Ranges are anchored on persistent rows, so they follow their data; the view hears
    // of every change through SelectionChanged.
    void ClearSelect() { FSelection->ClearSelect(); }
    void SelectRanges(const TKestGridSelectionRanges &Ranges, TKestGridSelectionOperation Operation)
    {
        FSelection->SelectRanges(Ranges, Operation);
    }
    bool IsRowSelected(int RowIndex) const { return FSelection->IsRowSelected(RowIndex); }
    bool IsCellSelected(int RowIndex, int ColumnIndex) const
    {
        return FSelection->IsCellSelected({RowIndex, ColumnIndex});
    }
    bool IsAllSelected() const { return FSelection->IsAllSelected(); }
    TKestGridSelection &GetSelection() { return FSelection->GetSelection(); }
    std::unique_ptr<TKestGridSelectionRowAnchor> CreateRowAnchor(int RowIndex) override;

    // --- Hosts of the filters and summaries ----------------------------------------
    void FilterActivated() override { FViewHost->FilterActivated(); }
    void FilterDeactivated() override { FViewHost->FilterDeactivated(); }
    int GetSummaryGroupCount() override { return ModelGroupCount(); }
    TKestGridSummaryGroup GetSummaryGroup(int Index) override;
    void GetSummaryGroups(std::vector<TKestGridSummaryGroup> &Groups) override;

private:
    friend class TKestGridPersistentRow;
    friend class TKestGridRow;

    void UpdateController();
    void SortRecords();
    // Unhooks the model and submits this controller's edits to it.
    void DetachModel();
    void HookModel(TKestModelAbstract *Model);
    void UnhookModel(TKestModelAbstract *Model);
    bool RecordOrderDependsOn(int ModelColumn) const;

    // Grouping and layout
    void GroupRecords();
    void BuildGroups(int First, int Last);
    void ReadGroupValues();
    void SaveGroupingState();
    void AttachPersistentRows();
    void LayoutGridRows();
    PKestGridModelGroup FindGroupByRowIndex(int Index);
    int FindGroupIndexByRecord(int Record) const;
    bool SetGroupExpanded(PKestGridModelGroup Group, bool Expanded, bool DisableChanged);
    void SetAllGroupsExpanded(bool Expanded);
    int GridRowRecord(int Index);

    // Persistent rows, focus and frozen rows
    void RegisterPersistentRow(TKestGridPersistentRow *Row) { FPersistRows.push_back(Row); }
    void UnregisterPersistentRow(TKestGridPersistentRow *Row);
    void InvalidatePersistentRowIndexes();
    bool SetFocusCell(const TKestGridRow *Row, int ColumnIndex);
    void AddFrozenRow(int ModelRow, bool Top);
    void RemoveFrozenRow(int ModelRow);
    TKestGridFilterFrozenValueCondition *FrozenCondition() const;
    void RenumberFrozenFilterRows(int StartRow, int EndRow, int Delta);

    // Model change handling
    void ModelAboutToBeReset(TKestModelAbstract *Sender);
    void ModelReset(TKestModelAbstract *Sender);
    void ModelLayoutChanged(TKestModelAbstract *Sender) {}
    void ModelDataChanged(TKestModelAbstract *Sender, const TModelIndex &Index);
    void ModelDataChanges(TKestModelAbstract *Sender, std::span<const TModelIndex> Indexes);
    void ModelRowInserted(TKestModelAbstract *Sender, const TModelIndex &Parent, int Row);
    void ModelRowsInserted(TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow, int EndRow);
    void ModelRowsRemoved(TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow, int EndRow);
    void RemoveRecords(int StartRow, int EndRow, bool KeepIndexes);
    void InsertRecords(int StartRow, int EndRow, bool KeepIndexes);
    // Whether the filters pass the row; a frozen one is added to the frozen rows.
    bool AdmitRecord(int ModelRow);
    // Removes the records Taken names (and their frozen places), keeping the others' order.
    void TakeOutRecords(const std::function<bool(int ModelRow)> &Taken);
    void PlaceRecords(std::span<const int> ModelRows);
    bool MoveRecord(int ModelRow);
    bool PassesFilters(int ModelRow);
    void RecountPureRows();

    TKestModelAbstract *FModel = nullptr; // not owned
    TModelIndex FParentIndex;
    TKestGridRecordsMap FRecordsMap;
    TKestGridModelGroupArray FGroups;
    // Where neighbouring records differ in a group rule; valid from a sort to the
    // grouping that follows it.
    std::vector<TKestGridGroupBreak> FGroupBreaks;
    bool FGroupBreaksValid = false;
    TKestGridSortColumnRules FSortRules;
    TKestGridRowArray FGridRows;
    TKestGridFrozenRows FFrozenRows;
    int FFrozenRowsTopCount = 0;
    int FFrozenRowsBottomCount = 0;
    // The rows listed in the frozen-rows filter, kept in step with it so that row
    // insertions and removals can renumber them.
    TKestGridFrozenRows FFrozenFilterRows;
    std::unordered_set<TKestGridRecordMapKey> FGroupingSavedState;
    std::unique_ptr<TKestGridSummary> FSummary;
    std::unique_ptr<TKestGridFilter> FFilter;
    std::unique_ptr<TKestGridFilter> FModelFilter;
    std::unique_ptr<TKestGridFilter> FFrozenRowsFilter;
    std::vector<TKestGridPersistentRow *> FPersistRows; // not owned
    std::unique_ptr<TKestGridPersistentRow> FFocusedRowIndex;
    std::unique_ptr<TKestGridSelectionController> FSelection;
    TKestGridCell FOldFocusCell;
    int FUpdateDataStack = 0;
    int FAddingModelRowIndex = -1;
    int FFocusLostRowIndex = -1; // the grid row of a focused record just removed
    bool FInsertingAddingRow = false; // InsertModelRow is creating the row being added
    std::unique_ptr<TKestGridViewInterface> FViewHost;
    int FPureRowCount = 0;
    bool FRecordSortingDirty = true;
    bool FRecordGroupingDirty = true;
    bool FDataDirty = false;
    bool FRebuildWaiting = false; // a refresh waits for the view's open edit to close
    bool FResetOpen = false; // between the model's about-to-be-reset and reset events
    std::unordered_map<TKestGridModelValueKey, Variant> FDefValues;
    bool FShowWaitCursor = true;
    TKestGridEditStrategy FEditStrategy = OnRowChange;
    TKestGridRowFrozenPlace FFrozenPlace = FrozenTop;
    TChangeFlags FChanges;
};
