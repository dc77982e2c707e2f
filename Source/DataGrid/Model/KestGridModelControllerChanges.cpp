// Reactions to the model's change events: records are patched in place (one pass to
// renumber plus a binary search per row) instead of re-sorted, and every index that
// names model rows (records, frozen rows, persistent rows, the row being added) is
// renumbered in the same patch, so the patched state equals a full rebuild.

#include "KestGridModelController.h"

#include "KestAssert.h"

#include "KestGridDataSourceModel.h"
#include "KestGridWaitCursor.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// Keeps a dataset-backed model's cells that read as not read yet so while records are
// searched for their places: the records were placed by those values, and a value read
// in the middle of a search would put its record out of the order the search relies on.
// Such a cell is read by the idle fetch and announced, and its record moves then.
class TAskedReadsHeld
{
public:
    explicit TAskedReadsHeld(TKestModelAbstract *Model) : FModel(dynamic_cast<TKestGridDataSourceModel *>(Model))
    {
        if (FModel && !FModel->HoldAskedReads())
            FModel = nullptr;
    }
    ~TAskedReadsHeld()
    {
        if (FModel)
            FModel->ReleaseAskedReads();
    }
    TAskedReadsHeld(const TAskedReadsHeld &) = delete;
    TAskedReadsHeld &operator=(const TAskedReadsHeld &) = delete;

private:
    TKestGridDataSourceModel *FModel; // not owned
};

} // namespace

// --- Event handlers --------------------------------------------------------------------

void TKestGridModelController::ModelAboutToBeReset(TKestModelAbstract *Sender)
{
    BeginUpdate();
    FResetOpen = true;
    FViewHost->ModelAboutToBeUpdated(false);
}

void TKestGridModelController::ModelReset(TKestModelAbstract *Sender)
{
    const TKestGridWaitCursor Cursor(FShowWaitCursor);
    FRecordSortingDirty = true;
    FSummary->MarkChanged(-1);
    // The update opened by the announcement closes even when the view throws; a reset
    // without its announcement has no update to close.
    const bool Close = std::exchange(FResetOpen, false);
    try {
        FViewHost->ModelUpdated();
    } catch (...) {
        if (Close)
            EndUpdate();
        throw;
    }
    if (Close)
        EndUpdate();
    else
        UpdateController();
}

void TKestGridModelController::ModelDataChanged(TKestModelAbstract *Sender, const TModelIndex &Index)
{
    if (!Index.GetParent().IsEqual(FParentIndex))
        return;
    FChanges.Include(ccfDataChanged);
    FSummary->MarkCellChanged(Index.Column, Index.Row);
    if (RecordOrderDependsOn(Index.Column) || FFilter->IsActive() || FModelFilter->IsActive()) {
        if (!MoveRecord(Index.Row)) {
            RemoveRecords(Index.Row, Index.Row, true);
            InsertRecords(Index.Row, Index.Row, true);
        }
        if (FModelFilter->IsActive())
            RecountPureRows();
    }
    UpdateController();
}

void TKestGridModelController::ModelDataChanges(TKestModelAbstract *Sender, std::span<const TModelIndex> Indexes)
{
    // Cells that changed together are placed together: re-placed one by one, each would be
    // searched for among records that the others' new values have put out of order.
    std::vector<int> Rows;
    bool Reorder = FFilter->IsActive() || FModelFilter->IsActive();
    for (const TModelIndex &Index : Indexes) {
        if (!Index.GetParent().IsEqual(FParentIndex))
            continue;
        FChanges.Include(ccfDataChanged);
        FSummary->MarkCellChanged(Index.Column, Index.Row);
        Reorder = Reorder || RecordOrderDependsOn(Index.Column);
        Rows.push_back(Index.Row);
    }
    if (Rows.empty())
        return;
    if (Reorder) {
        std::sort(Rows.begin(), Rows.end());
        Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
        TakeOutRecords([&](int Row) { return std::binary_search(Rows.begin(), Rows.end(), Row); });
        PlaceRecords(Rows);
        if (FModelFilter->IsActive())
            RecountPureRows();
    }
    UpdateController();
}

void TKestGridModelController::ModelRowInserted(TKestModelAbstract *Sender, const TModelIndex &Parent, int Row)
{
    ModelRowsInserted(Sender, Parent, Row, Row);
}

void TKestGridModelController::ModelRowsInserted(TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow,
                                                 int EndRow)
{
    if (!Parent.IsEqual(FParentIndex))
        return;
    InsertRecords(StartRow, EndRow, false);
    FChanges.Include(ccfModelRowsChanged);
    UpdateController();
}

void TKestGridModelController::ModelRowsRemoved(TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow,
                                                int EndRow)
{
    if (!Parent.IsEqual(FParentIndex))
        return;
    RemoveRecords(StartRow, EndRow, false);
    FChanges.Include(ccfModelRowsChanged);
    UpdateController();
}

// --- Patches ---------------------------------------------------------------------------

void TKestGridModelController::RemoveRecords(int StartRow, int EndRow, bool KeepIndexes)
{
    const int Count = EndRow - StartRow + 1;
    const auto InRange = [&](int Row) { return Row >= StartRow && Row <= EndRow; };
    // A removed focused record leaves the focus at its place (read before the records
    // change): the record that comes to it, or the new last one, takes it.
    if (!KeepIndexes && InRange(FFocusedRowIndex->FModelRowIndex))
        FFocusLostRowIndex = FFocusedRowIndex->GetRowIndex();
    TakeOutRecords(InRange);
    if (KeepIndexes)
        return;

    for (int &Row : FRecordsMap)
        if (Row > EndRow)
            Row -= Count;
    TKestGridFrozenRows Frozen;
    for (const auto &[Row, Top] : FFrozenRows)
        Frozen[Row > EndRow ? Row - Count : Row] = Top;
    FFrozenRows = std::move(Frozen);
    RenumberFrozenFilterRows(StartRow, EndRow, -Count);

    FSummary->MarkRowsRemoved(StartRow, EndRow);
    for (TKestGridPersistentRow *Row : FPersistRows) {
        if (InRange(Row->FModelRowIndex)) {
            const int Column = Row->FColumnIndex;
            Row->Clear();
            if (Row == FFocusedRowIndex.get())
                Row->FColumnIndex = Column; // the focus stays in its column
        } else if (Row->FModelRowIndex > EndRow) {
            Row->FModelRowIndex -= Count;
            Row->SetRecord(-1);
        }
    }
    // The row being added can be removed by another control: new-row mode then ends.
    if (InRange(FAddingModelRowIndex))
        FAddingModelRowIndex = -1;
    else if (FAddingModelRowIndex > EndRow)
        FAddingModelRowIndex -= Count;
    RecountPureRows();
}

void TKestGridModelController::InsertRecords(int StartRow, int EndRow, bool KeepIndexes)
{
    if (!KeepIndexes) {
        const int Count = EndRow - StartRow + 1;
        FSummary->MarkRowsInserted(StartRow, EndRow);
        for (int &Row : FRecordsMap)
            if (Row >= StartRow)
                Row += Count;
        TKestGridFrozenRows Frozen;
        for (const auto &[Row, Top] : FFrozenRows)
            Frozen[Row >= StartRow ? Row + Count : Row] = Top;
        FFrozenRows = std::move(Frozen);
        RenumberFrozenFilterRows(StartRow, EndRow, Count);
        for (TKestGridPersistentRow *Row : FPersistRows) {
            if (Row->FModelRowIndex >= StartRow) {
                Row->FModelRowIndex += Count;
                Row->SetRecord(-1);
            }
        }
        // The row being added moves with later insertions, but not when it is the row
        // inserted here.
        const bool Itself = FInsertingAddingRow && StartRow == FAddingModelRowIndex;
        if (FAddingModelRowIndex >= StartRow && !Itself)
            FAddingModelRowIndex += Count;
    }
    std::vector<int> Rows(size_t(EndRow - StartRow + 1));
    std::iota(Rows.begin(), Rows.end(), StartRow);
    PlaceRecords(Rows);
    if (!KeepIndexes)
        RecountPureRows();
}
bool TKestGridModelController::PassesFilters(int ModelRow)
{
    if (ModelRow == FAddingModelRowIndex)
        return true;
    if (FFilter->IsActive() && !FFilter->validateRow(ModelRow))
        return false;
    return !FModelFilter->IsActive() || FModelFilter->validateRow(ModelRow);
}

bool TKestGridModelController::AdmitRecord(int ModelRow)
{
    if (!PassesFilters(ModelRow))
        return false;
    if (ModelRow != FAddingModelRowIndex && FFrozenRowsFilter->IsActive() && FFrozenRowsFilter->validateRow(ModelRow)) {
        const TKestGridFilterFrozenValueCondition *Condition = FrozenCondition();
        AddFrozenRow(ModelRow, !Condition || Condition->GetFrozenPosition(ModelRow));
    }
    return true;
}

void TKestGridModelController::TakeOutRecords(const std::function<bool(int ModelRow)> &Taken)
{
    const size_t Before = FRecordsMap.size();
    FRecordsMap.erase(std::remove_if(FRecordsMap.begin(), FRecordsMap.end(),
                                     [&](int Row) {
                                         if (!Taken(Row))
                                             return false;
                                         RemoveFrozenRow(Row);
                                         return true;
                                     }),
                      FRecordsMap.end());
    if (FRecordsMap.size() != Before)
        FRecordGroupingDirty = true;
}

// Rows that are no records yet become records where the filters pass them. Each finds its
// place among the records, which are in order, by a binary search, and one pass lays them
// in: that gives what sorting them all gives, since the order is total (model rows
// break ties). Many of them at once cost more that way than a sort from the rules.
void TKestGridModelController::PlaceRecords(std::span<const int> ModelRows)
{
    std::vector<int> Admitted;
    for (const int Row : ModelRows)
        if (AdmitRecord(Row))
            Admitted.push_back(Row);
    if (Admitted.empty())
        return;
    FRecordGroupingDirty = true;
    if (Admitted.size() > 1 && Admitted.size() * 32 > FRecordsMap.size()) {
        FRecordSortingDirty = true;
        return;
    }
    const TKestGridRecordOrder Order(FSortRules, FFrozenRows);
    const auto Before = [&](int Left, int Right) { return Order.CompareRecords(Left, Right) < 0; };
    std::vector<std::pair<size_t, int>> Places; // the place among the records, the row
    Places.reserve(Admitted.size());
    {
        const TAskedReadsHeld Held(FModel);
        for (const int Row : Admitted)
            Places.emplace_back(std::lower_bound(FRecordsMap.begin(), FRecordsMap.end(), Row, Before) - FRecordsMap.begin(), Row);
        std::sort(Places.begin(), Places.end(), [&](const auto &L, const auto &R) {
            return L.first != R.first ? L.first < R.first : Before(L.second, R.second);
        });
    }
    if (Places.front().first == FRecordsMap.size()) { // all after the records (rows fetched in order)
        for (const auto &Place : Places)
            FRecordsMap.push_back(Place.second);
        return;
    }
    TKestGridRecordsMap Placed;
    Placed.reserve(FRecordsMap.size() + Places.size());
    size_t Next = 0;
    for (const auto &[At, Row] : Places) {
        Placed.insert(Placed.end(), FRecordsMap.begin() + ptrdiff_t(Next), FRecordsMap.begin() + ptrdiff_t(At));
        Placed.push_back(Row);
        Next = At;
    }
    Placed.insert(Placed.end(), FRecordsMap.begin() + ptrdiff_t(Next), FRecordsMap.end());
    FRecordsMap = std::move(Placed);
}

// A changed row that stays shown and is not frozen moves to its new place in one step,
// which is what removing and inserting it again gives; False leaves other cases to that.
bool TKestGridModelController::MoveRecord(int ModelRow)
{
    if (FFrozenRowsFilter->IsActive() || FFrozenRows.count(ModelRow))
        return false;
    const auto Found = std::find(FRecordsMap.begin(), FRecordsMap.end(), ModelRow);
    if (Found == FRecordsMap.end() || !PassesFilters(ModelRow))
        return false;
    const int From = int(Found - FRecordsMap.begin());
    // The search runs over the other records: position Mid stands for record Mid, or
    // Mid + 1 from the moved record on.
    const TKestGridRecordOrder Order(FSortRules, FFrozenRows);
    const TAskedReadsHeld Held(FModel);
    int Lo = -1, Hi = int(FRecordsMap.size()) - 1;
    while (Hi - Lo > 1) {
        const int Mid = Lo + (Hi - Lo) / 2;
        const int Other = FRecordsMap[size_t(Mid < From ? Mid : Mid + 1)];
        if (Order.CompareRecords(Other, ModelRow) <= 0)
            Lo = Mid;
        else
            Hi = Mid;
    }
    const int To = Lo + 1;
    if (To < From)
        std::rotate(FRecordsMap.begin() + To, Found, Found + 1);
    else
        std::rotate(Found, Found + 1, FRecordsMap.begin() + To + 1);
    FRecordGroupingDirty = true;
    return true;
}

// The rows the model filter passes (the row being added always counts), as a full
// rebuild counts them.
void TKestGridModelController::RecountPureRows()
{
    const int RowCount = FModel ? FModel->GetRowCount(FParentIndex) : 0;
    FPureRowCount = RowCount;
    if (!FModelFilter->IsActive())
        return;
    for (int Row = 0; Row < RowCount; ++Row)
        if (Row != FAddingModelRowIndex && !FModelFilter->validateRow(Row))
            --FPureRowCount;
}

// --- Model rows ------------------------------------------------------------------------

bool TKestGridModelController::InsertModelRow(int ModelRow)
{
    if (!FModel)
        return false;
    FInsertingAddingRow = ModelRow == FAddingModelRowIndex;
    bool Inserted = false;
    try {
        Inserted = FModel->InsertRow(ModelRow, FParentIndex);
    } catch (...) {
        FInsertingAddingRow = false;
        throw;
    }
    FInsertingAddingRow = false;
    if (!Inserted || !FModel->Submit())
        return false;
    if (FModel->FillsNewRows())
        return true;
    for (const auto &[Key, Value] : FDefValues)
        if (Key.Role == EditRole)
            SetModelValue(Key.Column, ModelRow, EditRole, Value);
    return true;
}

bool TKestGridModelController::RemoveModelRow(int ModelRow)
{
    if (!FModel || !FModel->RemoveRow(ModelRow, FParentIndex))
        return false;
    FDataDirty = true;
    return true;
}

void TKestGridModelController::EndAddRow()
{
    FAddingModelRowIndex = -1;
    FRecordSortingDirty = FRecordGroupingDirty = true;
}

// --- Default values --------------------------------------------------------------------

void TKestGridModelController::SetDefaultValue(int ModelColumn, const Variant &Value, TModelItemDataRole Role)
{
    FDefValues[TKestGridModelValueKey{ModelColumn, -1, Role}] = Value;
}

bool TKestGridModelController::GetDefaultValue(int ModelColumn, TModelItemDataRole Role, Variant &Value) const
{
    const auto Found = FDefValues.find(TKestGridModelValueKey{ModelColumn, -1, Role});
    if (Found == FDefValues.end()) {
        Value = Variant();
        return false;
    }
    Value = Found->second;
    return true;
}

void TKestGridModelController::RemoveDefaultValue(int ModelColumn, TModelItemDataRole Role)
{
    FDefValues.erase(TKestGridModelValueKey{ModelColumn, -1, Role});
}

void TKestGridModelController::RemoveDefaultValues(int ModelColumn)
{
    std::erase_if(FDefValues, [&](const auto &Entry) { return Entry.first.Column == ModelColumn; });
}
