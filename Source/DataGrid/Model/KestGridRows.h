#pragma once

// The value records a controller presents to its view: groups, grid rows and cells,
// and the persistent row reference that survives every rebuild.
//
// Index spaces: a model row is a row of the model; a record is a position in the
// controller's records map (filtered and sorted model rows); a grid row is a position
// in the grid row array (group header rows and visible data rows, top-frozen records
// first and bottom-frozen records last).

#include "KestGridModel.h"

#include <memory>
#include <span>
#include <vector>

class TKestGridModelController;
class TKestGridModelDataBinding;

enum TKestGridRowType : uint8_t { DataRow = 0, GroupRow = 1 };
enum TKestGridRowFrozenPlace : uint8_t { FrozenNone = 0, FrozenTop = 1, FrozenBottom = 2 };

struct TKestGridIndexColumn
{
    int Column = -1;
    TModelItemDataRole Role = DisplayRole;

    static TKestGridIndexColumn Create(int Column, TModelItemDataRole Role) { return {Column, Role}; }
};

// One group, stored in pre-order in the controller's group array; a pointer to it is
// valid until the next regrouping.
struct TKestGridModelGroup
{
    Variant GroupValue;
    TKestGridModelDataBinding *DataBinding = nullptr; // not owned
    // Header row; for a group hidden in a collapsed ancestor, that ancestor's header row.
    int RowIndex = -1;
    int Index = -1;
    int ParentIndex = -1;
    int FirstRecord = 0;
    int LastRecord = -1; // inclusive
    int16_t Depth = 0;
    bool Last = false;
    bool Expanded = false;
};
using PKestGridModelGroup = TKestGridModelGroup *;

// One grid row, filled on first access. Everything it answers follows from its index and
// the controller's groups, so a row freed with its block (see TKestGridRowArray) comes back
// the same. A pointer to it is valid until the next layout or until control returns to the
// event loop, whichever comes first: hold a row index or a TKestGridPersistentRow instead.
class TKestGridRow
{
public:
    // The row's top in the scrolled content, written by the view for pixel scrolling; -1
    // until then. Kept beside the rows, so it outlives a freed row.
    int GetYpos() const;
    void SetYpos(int Y);

    TKestGridRowType GetType() const;
    int GetRowIndex() const;
    PKestGridModelGroup GetModelGroup() const { return FGroup; }
    TKestGridModelController *GetController() const { return FController; }
    int GetDepth() const;
    int GetModelRowIndex() const;
    int GetRecordIndex() const;
    TKestGridRow *GetParentGroupRow() const;
    bool IsLast() const;
    bool IsExpanded() const;
    void SetExpanded(bool Expanded);
    int GetGroupColumn() const;
    bool IsFrozen() const;
    TKestGridRowFrozenPlace GetFrozenPlace() const;
    void SetFrozen(bool Frozen);
    bool GetGroupValue(Variant &RetVal) const;
    bool IsInitialized() const { return FInitialized; }

private:
    friend class TKestGridModelController;
    void InitRow(TKestGridModelController *Controller, TKestGridRowType Type, int RowIndex, PKestGridModelGroup Group);
    void CheckFilled() const;

    TKestGridModelController *FController = nullptr; // not owned
    TKestGridRowType FType = DataRow;
    int FRowIndex = -1;
    PKestGridModelGroup FGroup = nullptr; // not owned
    bool FInitialized = false;
};
using PKestGridRow = TKestGridRow *;

// The grid rows of one layout, made in blocks on first access: laying out a million rows
// (after expanding one group, say) costs nothing until rows are read. A block lives until
// the next Reset or until ReleaseBlocks frees it; the view frees those it does not show
// once control is back in its event loop, so the array stays the size of the rows on
// screen however far a user scrolls.
class TKestGridRowArray
{
public:
    static constexpr int BlockSize = 256;

    void Reset(int Count);
    int Count() const { return FCount; }
    TKestGridRow &operator[](int Index);
    // Frees every block that holds none of the rows Kept (indexes out of range are ignored).
    void ReleaseBlocks(std::span<const int> Kept);
    // The rows held in blocks now.
    int AllocatedRows() const { return FAllocatedBlocks * BlockSize; }

    int GetYpos(int Index) const { return size_t(Index) < FYpos.size() ? FYpos[size_t(Index)] : -1; }
    void SetYpos(int Index, int Y);

private:
    std::vector<std::unique_ptr<TKestGridRow[]>> FBlocks;
    int FCount = 0;
    int FAllocatedBlocks = 0;
    std::vector<int> FYpos; // by row, from the first position written until the next Reset
};

// A cell of the grid; column -1 means the whole row.
struct TKestGridCell
{
    TKestGridModelController *FController = nullptr; // not owned
    int FRowIndex = -1;
    int FColumnIndex = -1;

    TKestGridCell() = default;
    explicit TKestGridCell(TKestGridModelController *Controller) : FController(Controller) {}
    TKestGridCell(TKestGridModelController *Controller, int RowIndex, int ColumnIndex)
        : FController(Controller), FRowIndex(RowIndex), FColumnIndex(ColumnIndex)
    {
    }
    TKestGridCell(const TKestGridRow *GridRow, int ColumnIndex);

    PKestGridRow GetRow() const;
    int GetRowIndex() const { return FRowIndex; }
    int GetColumnIndex() const { return FColumnIndex; }
    TModelIndex GetModelIndex() const;
    bool operator==(const TKestGridCell &) const = default;
};

// A reference to a grid row identified by (model row, group column) that the
// controller keeps correct across re-sorting, regrouping, relayout and row changes.
class TKestGridPersistentRow
{
public:
    explicit TKestGridPersistentRow(TKestGridModelController *Controller);
    TKestGridPersistentRow(const TKestGridPersistentRow &Index);
    explicit TKestGridPersistentRow(const TKestGridRow *Row);
    ~TKestGridPersistentRow();
    TKestGridPersistentRow &operator=(const TKestGridPersistentRow &) = delete;

    void Clear();
    bool IsValid() const { return FModelRowIndex >= 0; }
    void Assign(const TKestGridPersistentRow &Index);
    void SetRow(const TKestGridRow *GridRow);
    bool IsEqual(const TKestGridRow *GridRow) const;
    int GetRowIndex();
    PKestGridRow GetRow();

    void SetColumnIndex(int Index) { FColumnIndex = Index; }
    int GetColumnIndex() const { return FColumnIndex; }
    bool IsCellSet(int Index) const { return Index == FColumnIndex; }
    int GetGroupModelColumn() const { return FGroupColumn; }
    int GetModelRowIndex() const { return FModelRowIndex; }
    int GetRecord() const { return FRecord; }
    void SetRecord(int Record)
    {
        FRecord = Record;
        FRowIndex = -1;
    }
    TKestGridModelController *GetController() const { return FController; }

private:
    friend class TKestGridModelController;
    void Register();

    TKestGridModelController *FController = nullptr; // not owned; nullptr once detached
    int FColumnIndex = -1;
    int FRecord = -1;
    int FModelRowIndex = -1;
    int FRowIndex = -1;
    int FGroupColumn = -1;
};
