/*
 * Answers what a grid row, a cell or a remembered row stands for, starting from a row index, the
 * row's group and the controller that holds the layout. A row filled by InitRow derives its record
 * from its distance to the group header, and its model row from that record. The row array makes
 * rows in blocks when they are first indexed and keeps scroll positions outside the blocks, so
 * freeing a block loses none. Cells look their row up by index at each call, while persistent rows
 * register with the controller and look their grid row up again once its index has been dropped.
 */
#include "KestGridRows.h"

#include "KestAssert.h"
#include "KestGridModelController.h"

// --- Grid row --------------------------------------------------------------------------

void TKestGridRow::InitRow(TKestGridModelController *Controller, TKestGridRowType Type, int RowIndex,
                           PKestGridModelGroup Group)
{
    FController = Controller;
    FType = Type;
    FGroup = Group;
    FRowIndex = RowIndex;
    FInitialized = true;
}

int TKestGridRow::GetYpos() const
{
    CheckFilled();
    return FController->FGridRows.GetYpos(FRowIndex);
}

void TKestGridRow::SetYpos(int Y)
{
    CheckFilled();
    FController->FGridRows.SetYpos(FRowIndex, Y);
}

void TKestGridRow::CheckFilled() const
{
    // The row array hands out default-built rows that have no controller; this catches one that is
    // read before InitRow has filled it.
    KEST_ASSERT(FController != nullptr);
}

TKestGridRowType TKestGridRow::GetType() const
{
    CheckFilled();
    return FType;
}

int TKestGridRow::GetRowIndex() const
{
    CheckFilled();
    return FRowIndex;
}

int TKestGridRow::GetDepth() const
{
    CheckFilled();
    return FGroup ? FGroup->Depth : -1;
}

int TKestGridRow::GetRecordIndex() const
{
    CheckFilled();
    // A header stands for the first record of its group, and data rows count on from the header:
    // with the header at grid row 4 and FirstRecord 10, row 5 is record 10 and row 6 is record 11.
    if (FGroup)
        return FType == GroupRow ? FGroup->FirstRecord : FGroup->FirstRecord + FRowIndex - FGroup->RowIndex - 1;
    const int GridRows = FController->GetGridRowCount();
    const int Bottom = FController->GetFrozenBottomGridRowCount();
    if (Bottom == 0 || FRowIndex < GridRows - Bottom)
        return FRowIndex;
    // Bottom-frozen rows are counted back from the end of the records, since grid rows and records
    // can differ in number: with 8 grid rows, 10 records and 2 bottom rows, row 6 is record 8 and
    // row 7 is record 9.
    return FController->GetRecordCount() + FRowIndex - GridRows;
}

int TKestGridRow::GetModelRowIndex() const
{
    const int Record = GetRecordIndex();
    return Record < 0 ? -1 : FController->GetModelRowIndexByRecord(Record);
}

TKestGridRow *TKestGridRow::GetParentGroupRow() const
{
    CheckFilled();
    if (!FGroup || FGroup->ParentIndex < 0)
        return nullptr;
    return FController->GetGridRow(FController->ModelGroup(FGroup->ParentIndex)->RowIndex);
}

bool TKestGridRow::IsLast() const
{
    CheckFilled();
    if (!FGroup)
        return true;
    if (FType == GroupRow)
        return FGroup->Last;
    // With the header at row 4 and records 10 to 12, the last data row is 4 + 12 - 10 + 1 = 7.
    return FRowIndex == FGroup->RowIndex + FGroup->LastRecord - FGroup->FirstRecord + 1;
}

bool TKestGridRow::IsExpanded() const
{
    CheckFilled();
    return FGroup && FGroup->Expanded;
}

void TKestGridRow::SetExpanded(bool Expanded)
{
    CheckFilled();
    // FGroup is the enclosing group for a data row too, so the call on a data row expands or
    // collapses the group around it.
    if (!FGroup || FGroup->Expanded == Expanded)
        return;
    if (Expanded)
        FController->ExpandGroup(FGroup, false);
    else
        FController->CollapseGroup(FGroup, false);
}

int TKestGridRow::GetGroupColumn() const
{
    CheckFilled();
    return FGroup ? FGroup->DataBinding->GetColumn() : 0;
}

bool TKestGridRow::IsFrozen() const
{
    return GetFrozenPlace() != FrozenNone;
}

TKestGridRowFrozenPlace TKestGridRow::GetFrozenPlace() const
{
    CheckFilled();
    return FController->GetModelRowFrozenPlace(GetModelRowIndex());
}

void TKestGridRow::SetFrozen(bool Frozen)
{
    CheckFilled();
    // A header answers with the model row of its first record, so passing it on would freeze that
    // single record; headers are therefore left alone.
    if (Frozen == IsFrozen() || FType == GroupRow)
        return;
    if (Frozen)
        FController->AddModelRowToFrozenFilter(GetModelRowIndex(), FController->GetFrozenPlace());
    else
        FController->RemoveModelRowFromFrozenFilter(GetModelRowIndex());
}

bool TKestGridRow::GetGroupValue(Variant &RetVal) const
{
    CheckFilled();
    if (!FGroup) {
        RetVal = Variant();
        return false;
    }
    RetVal = FGroup->GroupValue;
    return true;
}

// --- Row array -------------------------------------------------------------------------

void TKestGridRowArray::Reset(int Count)
{
    // Clearing first matters: resize alone would keep the old blocks and their filled rows. The
    // block count rounds up, so 257 rows take 2 blocks and 0 rows take none.
    FBlocks.clear();
    FBlocks.resize(size_t((Count + BlockSize - 1) / BlockSize));
    FCount = Count;
    FAllocatedBlocks = 0;
    FYpos.clear();
}

TKestGridRow &TKestGridRowArray::operator[](int Index)
{
    // Index must lie in 0 to FCount - 1 and is not checked here. Row 600 is slot 88 of block 2; a
    // block made now holds unfilled rows.
    std::unique_ptr<TKestGridRow[]> &Block = FBlocks[size_t(Index / BlockSize)];
    if (!Block) {
        Block = std::make_unique<TKestGridRow[]>(BlockSize);
        ++FAllocatedBlocks;
    }
    return Block[size_t(Index % BlockSize)];
}

void TKestGridRowArray::ReleaseBlocks(std::span<const int> Kept)
{
    if (FAllocatedBlocks == 0)
        return;
    // One kept row saves its whole block of 256, so pointers to its neighbours stay good as well.
    std::vector<bool> Keep(FBlocks.size());
    for (const int Index : Kept)
        if (Index >= 0 && Index < FCount)
            Keep[size_t(Index / BlockSize)] = true;
    for (size_t Block = 0; Block < FBlocks.size(); ++Block)
        if (FBlocks[Block] && !Keep[Block]) {
            FBlocks[Block].reset();
            --FAllocatedBlocks;
        }
}

void TKestGridRowArray::SetYpos(int Index, int Y)
{
    KEST_ASSERT(Index >= 0 && Index < FCount);
    // The positions take no memory until the first one is written; the rest then read as -1, the
    // mark for not yet placed.
    if (FYpos.empty())
        FYpos.assign(size_t(FCount), -1);
    FYpos[size_t(Index)] = Y;
}

// --- Cell ------------------------------------------------------------------------------

TKestGridCell::TKestGridCell(const TKestGridRow *GridRow, int ColumnIndex)
    : FController(GridRow ? GridRow->GetController() : nullptr), FRowIndex(GridRow ? GridRow->GetRowIndex() : -1),
      FColumnIndex(ColumnIndex)
{
}

PKestGridRow TKestGridCell::GetRow() const
{
    // The cell holds an index and no row pointer, so it outlives a freed block, but after a new
    // layout it names whatever row then has that index.
    return FController ? FController->GetGridRow(FRowIndex) : nullptr;
}

TModelIndex TKestGridCell::GetModelIndex() const
{
    const PKestGridRow Row = GetRow();
    if (!Row || !FController->GetModel())
        return TModelIndex::Null();
    // FColumnIndex counts the view's columns; the binding translates it to the model's column,
    // which can differ.
    TKestGridModelDataBinding *Binding = FController->GetViewHost()->DataBindingByColumnIndex(FColumnIndex);
    KEST_ASSERT(Binding != nullptr);
    return FController->GetModel()->CreateIndex(Row->GetModelRowIndex(), Binding->GetColumn(),
                                                FController->GetParentIndex());
}

// --- Persistent row --------------------------------------------------------------------

TKestGridPersistentRow::TKestGridPersistentRow(TKestGridModelController *Controller) : FController(Controller)
{
    Register();
}

TKestGridPersistentRow::TKestGridPersistentRow(const TKestGridPersistentRow &Index)
    : FController(Index.FController), FColumnIndex(Index.FColumnIndex), FRecord(Index.FRecord),
      FModelRowIndex(Index.FModelRowIndex), FRowIndex(Index.FRowIndex), FGroupColumn(Index.FGroupColumn)
{
    // The copy registers under its own address, because the controller updates the references it
    // knows one by one.
    Register();
}

TKestGridPersistentRow::TKestGridPersistentRow(const TKestGridRow *Row)
    : FController(Row ? Row->GetController() : nullptr)
{
    // Register needs the controller taken from Row, so Row must not be null here, although SetRow
    // accepts null.
    Register();
    SetRow(Row);
}

TKestGridPersistentRow::~TKestGridPersistentRow()
{
    if (FController)
        FController->UnregisterPersistentRow(this);
}

void TKestGridPersistentRow::Register()
{
    KEST_ASSERT(FController != nullptr);
    FController->RegisterPersistentRow(this);
}

void TKestGridPersistentRow::Clear()
{
    // Only the position is dropped; the controller and the registration stay, so the object can be
    // set again.
    FColumnIndex = FRecord = FModelRowIndex = FRowIndex = FGroupColumn = -1;
}

void TKestGridPersistentRow::Assign(const TKestGridPersistentRow &Index)
{
    // Registration has to follow the controller, or the old one would keep a pointer to this
    // object and the new one would not know it. Either side may be detached.
    if (FController != Index.FController) {
        if (FController)
            FController->UnregisterPersistentRow(this);
        FController = Index.FController;
        if (FController)
            FController->RegisterPersistentRow(this);
    }
    FColumnIndex = Index.FColumnIndex;
    FRecord = Index.FRecord;
    FModelRowIndex = Index.FModelRowIndex;
    FRowIndex = Index.FRowIndex;
    FGroupColumn = Index.FGroupColumn;
}

void TKestGridPersistentRow::SetRow(const TKestGridRow *GridRow)
{
    if (!GridRow) {
        // The column index is kept in both branches, so moving to another row stays in the same
        // column.
        FGroupColumn = FRecord = FModelRowIndex = FRowIndex = -1;
        return;
    }
    // A header has the same model row as the first record of its group, so the group column is
    // what tells the two apart; data rows store -1.
    FGroupColumn = GridRow->GetType() == GroupRow ? GridRow->GetModelGroup()->DataBinding->GetColumn() : -1;
    FRecord = GridRow->GetRecordIndex();
    FModelRowIndex = GridRow->GetModelRowIndex();
    FRowIndex = GridRow->GetRowIndex();
}

bool TKestGridPersistentRow::IsEqual(const TKestGridRow *GridRow) const
{
    if (!GridRow)
        return !IsValid();
    if (FModelRowIndex != GridRow->GetModelRowIndex())
        return false;
    if (GridRow->GetType() == DataRow)
        return FGroupColumn == -1;
    // Nested headers can start at the same record and so share a model row; their group columns
    // differ.
    return GridRow->GetModelGroup()->DataBinding->GetColumn() == FGroupColumn;
}

int TKestGridPersistentRow::GetRowIndex()
{
    if (!FController)
        return -1;
    // -1 means the index is unknown, as after SetRecord; it is looked up on demand and cached. A
    // lookup that gives -1 is repeated at the next call.
    if (FRowIndex == -1)
        FRowIndex = FController->GetRowIndexByPersistentRow(this);
    return FRowIndex;
}

PKestGridRow TKestGridPersistentRow::GetRow()
{
    return FController ? FController->GetGridRow(GetRowIndex()) : nullptr;
}
