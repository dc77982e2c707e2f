// Persistent rows, the focus and frozen rows.

#include "KestGridModelController.h"

#include "KestAssert.h"

#include <algorithm>

// --- Persistent rows -------------------------------------------------------------------

void TKestGridModelController::UnregisterPersistentRow(TKestGridPersistentRow *Row)
{
    // FPersistRows holds plain pointers that the renumbering loops write through, so a row must
    // leave the list before it is destroyed. A row that is not listed is ignored.
    const auto Found = std::find(FPersistRows.begin(), FPersistRows.end(), Row);
    if (Found != FPersistRows.end())
        FPersistRows.erase(Found);
}

// Drops the cached grid positions only; FRecord and FModelRowIndex keep their values.
void TKestGridModelController::InvalidatePersistentRowIndexes()
{
    for (TKestGridPersistentRow *Row : FPersistRows)
        Row->FRowIndex = -1;
}

int TKestGridModelController::GetRowIndexByPersistentRow(const TKestGridPersistentRow *PersistentRow)
{
    KEST_ASSERT(PersistentRow != nullptr);
    if (PersistentRow->FRecord < 0)
        return -1;
    const int N = GetGridRowIndexByRecord(PersistentRow->FRecord);
    if (N < 0)
        return -1;
    // A group column of -1 marks a data row; any other value names the column of the group row
    // sought.
    if (PersistentRow->FGroupColumn == -1)
        return GetGridRow(N)->GetType() == DataRow ? N : -1;
    // Rows that head a group carry the record index of the row below them, so the walk goes up
    // while the record stays the same. With group rows at 4 (column 2) and 5 (column 3) and data
    // row 6, all on record 10, a search for column 2 from 6 ends at 4.
    for (int I = N; I >= 0; --I) {
        const PKestGridRow Row = GetGridRow(I);
        if (Row->GetRecordIndex() != PersistentRow->FRecord)
            return -1;
        if (Row->GetType() == GroupRow && Row->GetModelGroup()->DataBinding->GetColumn() == PersistentRow->FGroupColumn)
            return I;
    }
    return -1;
}

// --- Focus -----------------------------------------------------------------------------

bool TKestGridModelController::SetFocusCell(const TKestGridRow *Row, int ColumnIndex)
{
    // Taken before the persistent row is altered, since afterwards the old position is gone.
    const TKestGridCell Taken(this, FFocusedRowIndex->GetRowIndex(), FFocusedRowIndex->GetColumnIndex());
    bool Changed = false;
    if (!FFocusedRowIndex->IsEqual(Row)) {
        FFocusedRowIndex->SetRow(Row);
        Changed = true;
    }
    if (ColumnIndex != FFocusedRowIndex->GetColumnIndex()) {
        FFocusedRowIndex->SetColumnIndex(ColumnIndex);
        Changed = true;
    }
    if (Changed) {
        FOldFocusCell = Taken;
        FChanges.Include(ccfFocusChanged);
    }
    return Changed;
}

// Runs UpdateController even when the focus did not move, whereas SetFocusCell only records the
// change.
bool TKestGridModelController::SetCellFocus(const TKestGridRow *Row, int ColumnIndex)
{
    const bool Changed = SetFocusCell(Row, ColumnIndex);
    UpdateController();
    return Changed;
}

void TKestGridModelController::EnsureFocus()
{
    PKestGridRow Row = FFocusedRowIndex->GetRow();
    // RemoveRecords left this position when the focused record went. The cap covers removal at the
    // end: position 9 with 9 rows left gives row 8.
    if (!Row && FFocusLostRowIndex >= 0)
        Row = GetGridRow(std::min(FFocusLostRowIndex, GetGridRowCount() - 1));
    if (!Row)
        Row = GetGridRow(0);
    if (!Row)
        return;
    int Column = FFocusedRowIndex->GetColumnIndex();
    if (Column == -1)
        Column = FViewHost->GetFirstColumnIndex();
    SetFocusCell(Row, Column);
}

// --- Frozen rows -----------------------------------------------------------------------

TKestGridRowFrozenPlace TKestGridModelController::GetModelRowFrozenPlace(int ModelRow) const
{
    const auto Found = FFrozenRows.find(ModelRow);
    if (Found == FFrozenRows.end())
        return FrozenNone;
    return Found->second ? FrozenTop : FrozenBottom;
}

TKestGridFilterFrozenValueCondition *TKestGridModelController::FrozenCondition() const
{
    TKestGridFilterGroupCondition *Root = FFrozenRowsFilter->GetCondition();
    if (!Root)
        return nullptr;
    // The call needs a place for the operator; its value is not used. A first item of another type
    // gives null.
    TKestGridFilterGroupOperator Op = FilterGroupUndefined;
    return dynamic_cast<TKestGridFilterFrozenValueCondition *>(Root->GetCondition(0, Op));
}

void TKestGridModelController::AddModelRowToFrozenFilter(int ModelRowIndex, TKestGridRowFrozenPlace Place)
{
    BeginUpdate();
    try {
        // The new condition starts without rows, so FFrozenFilterRows, which mirrors its contents,
        // is emptied with it.
        if (!FrozenCondition()) {
            auto Root = std::make_unique<TKestGridFilterGroupCondition>(FFrozenRowsFilter.get());
            Root->AddCondition(std::make_unique<TKestGridFilterFrozenValueCondition>(FFrozenRowsFilter.get()),
                               FilterAnd);
            FFrozenRowsFilter->SetCondition(std::move(Root), true);
            FFrozenFilterRows.clear();
        }
        if (Place != FrozenNone) {
            FrozenCondition()->AddFrozenModelRow(ModelRowIndex, Place == FrozenTop);
            FFrozenFilterRows[ModelRowIndex] = Place == FrozenTop;
        } else {
            FrozenCondition()->RemoveFrozenModelRow(ModelRowIndex);
            FFrozenFilterRows.erase(ModelRowIndex);
        }
        if (!FFrozenRowsFilter->IsActive())
            FFrozenRowsFilter->SetActive(true);
        FRecordSortingDirty = FRecordGroupingDirty = true;
    } catch (...) {
        // Closes the update opened above, keeping the calls paired when a step throws.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TKestGridModelController::RemoveModelRowFromFrozenFilter(int ModelRowIndex)
{
    TKestGridFilterFrozenValueCondition *Condition = FrozenCondition();
    if (!Condition)
        return;
    BeginUpdate();
    try {
        Condition->RemoveFrozenModelRow(ModelRowIndex);
        FFrozenFilterRows.erase(ModelRowIndex);
        // The filter is switched off once its last frozen row is gone.
        if (Condition->GetConditionCount() == 0 && FFrozenRowsFilter->IsActive())
            FFrozenRowsFilter->SetActive(false);
        FRecordSortingDirty = FRecordGroupingDirty = true;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TKestGridModelController::AddFrozenRow(int ModelRow, bool Top)
{
    // Taking the row out first keeps the counts right when it changes sides: top to bottom lowers
    // one and raises the other.
    RemoveFrozenRow(ModelRow);
    FFrozenRows[ModelRow] = Top;
    ++(Top ? FFrozenRowsTopCount : FFrozenRowsBottomCount);
}

void TKestGridModelController::RemoveFrozenRow(int ModelRow)
{
    const auto Found = FFrozenRows.find(ModelRow);
    if (Found == FFrozenRows.end())
        return;
    // The side must be read before the entry is erased.
    --(Found->second ? FFrozenRowsTopCount : FFrozenRowsBottomCount);
    FFrozenRows.erase(Found);
}

// Model rows StartRow .. EndRow were inserted (Delta > 0) or removed (Delta < 0): the
// frozen-rows filter drops removed rows and moves the later ones, so each frozen row
// stays with its data.
void TKestGridModelController::RenumberFrozenFilterRows(int StartRow, int EndRow, int Delta)
{
    TKestGridFilterFrozenValueCondition *Condition = FrozenCondition();
    if (!Condition || FFrozenFilterRows.empty())
        return;
    TKestGridFrozenRows Renumbered;
    // All old numbers leave the condition before any new one is added. With rows 3 and 4 frozen
    // and one row inserted at 3, adding 4 early would let the later removal of old 4 delete it.
    for (const auto &[Row, Top] : FFrozenFilterRows) {
        Condition->RemoveFrozenModelRow(Row);
        if (Delta < 0 && Row >= StartRow && Row <= EndRow)
            continue;
        // An insertion moves its start row too; a removal moves only rows past its end. Removing 2
        // to 3 turns frozen rows 1, 3 and 5 into 1 and 3, the latter being old 5.
        const bool Moves = Delta > 0 ? Row >= StartRow : Row > EndRow;
        Renumbered[Moves ? Row + Delta : Row] = Top;
    }
    for (const auto &[Row, Top] : Renumbered)
        Condition->AddFrozenModelRow(Row, Top);
    FFrozenFilterRows = std::move(Renumbered);
    if (FFrozenFilterRows.empty() && FFrozenRowsFilter->IsActive())
        FFrozenRowsFilter->SetActive(false);
}
