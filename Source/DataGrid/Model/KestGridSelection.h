#pragma once

// Cell selection: rectangular ranges of grid rows and view columns, the algebra that
// combines them (select, unselect, invert, a pending "current" request), and an iterator
// over the selected cells.
//
// Sections:
//   1. Host interface: what the selection needs of the controller (row anchors, row count).
//   2. TKestGridCellSelectionRange and TKestGridSelectionRanges.
//   3. SubtractRange / NormalizeRanges / ApplySelectionOperation.
//   4. TKestGridSelection: the iterator over the cells of a list of ranges.
//   5. TKestGridSelectionController: committed and pending ranges, requests, tests.
//
// Request flow: SelectRanges -> snapshot of the effective selection -> optional clear ->
// commit of the previous pending ranges (unless sopStartCurrent) -> new pending ranges ->
// effective selection rebuilt and normalised -> OnSelectionChanged(new, old).
//
// Ranges may overlap (a request can hold overlapping ranges, and ranges of different column
// spans are never merged); the iterator still yields every selected cell exactly once.

#include "KestSet.h"

#include <functional>
#include <memory>
#include <vector>

enum TKestGridSelectionOperator : uint8_t
{
    sopClear = 0,
    sopSelect = 1,
    sopUnselect = 2,
    sopInvert = 3,
    sopStartCurrent = 4
};
using TKestGridSelectionOperation = TSet<TKestGridSelectionOperator>;

// A grid row reference that follows its data through re-sorting and regrouping; the
// controller implements it with a persistent row.
class TKestGridSelectionRowAnchor
{
public:
    virtual ~TKestGridSelectionRowAnchor() = default;
    // The row's current grid row index, -1 when the row is no longer shown.
    virtual int GetRowIndex() const = 0;
    virtual std::unique_ptr<TKestGridSelectionRowAnchor> Clone() const = 0;
};

class TKestGridSelectionHost
{
public:
    virtual ~TKestGridSelectionHost() = default;
    // An anchor on grid row RowIndex (an existing row).
    virtual std::unique_ptr<TKestGridSelectionRowAnchor> CreateRowAnchor(int RowIndex) = 0;
    virtual int GetGridRowCount() const = 0;
};

struct TKestGridSelectionCell
{
    int RowIndex = -1;
    int ColumnIndex = -1;
    bool operator==(const TKestGridSelectionCell &) const = default;
};

struct TKestGridCell;

// Orders cells by row index, then by column index: the order in which the selection
// yields its cells. Negative when Left comes first.
struct TGridCellComparer
{
    static int Compare(const TKestGridCell &Left, const TKestGridCell &Right);
    static int Compare(TKestGridSelectionCell Left, TKestGridSelectionCell Right)
    {
        return Left.RowIndex != Right.RowIndex ? Left.RowIndex - Right.RowIndex : Left.ColumnIndex - Right.ColumnIndex;
    }
};

// A rectangle from its top-left to its bottom-right cell, both included; the rows are
// anchored so the range keeps covering the same data when the rows move.
class TKestGridCellSelectionRange
{
public:
    // Both cells must lie on existing grid rows; the corners are normalised.
    TKestGridCellSelectionRange(TKestGridSelectionHost &Host, TKestGridSelectionCell TopLeft,
                                TKestGridSelectionCell BottomRight);
    TKestGridCellSelectionRange(const TKestGridCellSelectionRange &Range);
    TKestGridCellSelectionRange &operator=(const TKestGridCellSelectionRange &) = delete;

    std::unique_ptr<TKestGridCellSelectionRange> Clone() const;

    TKestGridSelectionCell TopLeft() const { return {GetTop(), GetLeft()}; }
    TKestGridSelectionCell BottomRight() const { return {GetBottom(), GetRight()}; }
    // The anchors' rows in ascending order (a descending re-sort swaps them), -1 when
    // either row is no longer shown.
    int GetTop() const;
    int GetBottom() const;
    int GetLeft() const { return FLeft; }
    int GetRight() const { return FRight; }
    int GetWidth() const { return GetRight() - GetLeft() + 1; }
    int GetHeight() const { return GetBottom() - GetTop() + 1; }

    // False once a row anchor lost its row.
    bool IsValid() const;
    bool IsContains(TKestGridSelectionCell Cell) const;
    bool IsContainsRow(int RowIndex) const;
    bool IsContains(const TKestGridCellSelectionRange &Range) const;
    bool IsIntersects(const TKestGridCellSelectionRange &Range) const;
    std::unique_ptr<TKestGridCellSelectionRange> Intersected(const TKestGridCellSelectionRange &Range) const;
    std::unique_ptr<TKestGridCellSelectionRange> Unite(const TKestGridCellSelectionRange &Range) const;

    TKestGridSelectionHost &GetHost() const { return *FHost; }

private:
    TKestGridSelectionHost *FHost; // not owned
    std::unique_ptr<TKestGridSelectionRowAnchor> FPersistTopLeft;
    std::unique_ptr<TKestGridSelectionRowAnchor> FPersistBottomRight;
    int FLeft;
    int FRight;
};

// Orders ranges by left column, then by top row.
struct TKestGridCellSelectionRangeComparer
{
    static int Compare(const TKestGridCellSelectionRange &Left, const TKestGridCellSelectionRange &Right);
};

// An owning list of ranges.
class TKestGridSelectionRanges
{
public:
    TKestGridSelectionRanges() = default;
    TKestGridSelectionRanges(const TKestGridSelectionRanges &) = delete;
    TKestGridSelectionRanges &operator=(const TKestGridSelectionRanges &) = delete;
    TKestGridSelectionRanges(TKestGridSelectionRanges &&) = default;
    TKestGridSelectionRanges &operator=(TKestGridSelectionRanges &&) = default;

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const TKestGridCellSelectionRange &operator[](int Index) const { return *FItems.at(size_t(Index)); }
    void Add(std::unique_ptr<TKestGridCellSelectionRange> Range);
    void Add(TKestGridSelectionHost &Host, TKestGridSelectionCell TopLeft, TKestGridSelectionCell BottomRight);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // Empties the list, then adds clones of the valid ranges of Ranges.
    void Assign(const TKestGridSelectionRanges &Ranges);

    std::vector<std::unique_ptr<TKestGridCellSelectionRange>> &Items() { return FItems; }

private:
    std::vector<std::unique_ptr<TKestGridCellSelectionRange>> FItems;
};

// Appends pieces that together cover Range minus Cut, without overlapping each other.
void SubtractRange(const TKestGridCellSelectionRange &Range, const TKestGridCellSelectionRange &Cut,
                   TKestGridSelectionRanges &List);
// Merges vertically adjacent or overlapping ranges of the same column span.
void NormalizeRanges(TKestGridSelectionRanges &List);
// Combines the pending ranges A into B: select gives B + A, unselect B - A, invert
// (B - A) + (A - B).
void ApplySelectionOperation(const TKestGridSelectionRanges &A, TKestGridSelectionRanges &B, bool Invert,
                             bool Unselect);

// The selected cells of a list of ranges, iterated in row order and column order inside a
// row, each cell once; plus range tests.
class TKestGridSelection
{
public:
    TKestGridSelection() { Empty(); }

    // Rebuilds the iteration from the ranges and stands on the first cell.
    void Reset();
    // Moves to the next cell; on a changed selection it only rebuilds and stands on the
    // first cell. False at the end.
    bool Next();
    bool IsEnd();
    int GetRow() const { return FCell.RowIndex; }
    TKestGridSelectionCell GetCell() const { return FCell; }
    // Moves to the first cell of the next row; False when the cells run out.
    bool NextRow();

    bool IsRowSelected(int RowIndex) const;
    bool IsCellSelected(TKestGridSelectionCell Cell) const;

    const TKestGridSelectionRanges &GetRanges() const { return FRanges; }
    TKestGridSelectionRanges &Ranges() { FIsDirty = true; return FRanges; }
    void Empty();
    void AssignRanges(const TKestGridSelectionRanges &Ranges);

private:
    struct TRect { int Top, Bottom, Left, Right; };
    bool MoveToRow(int FirstRow);
    void BuildRowSpans();

    TKestGridSelectionRanges FRanges;
    std::vector<TRect> FRects;      // snapshot of the valid ranges taken by Reset
    std::vector<TRect> FRowSpans;   // merged column spans of the current row (Top/Bottom unused)
    size_t FSpan = 0;
    TKestGridSelectionCell FCell;
    bool FEndOfFile = true;
    bool FIsDirty = true;
};

// The selection state of a controller: committed ranges, the pending ranges of the last
// request and its operation, and the effective selection handed to the view.
class TKestGridSelectionController
{
public:
    explicit TKestGridSelectionController(TKestGridSelectionHost &Host);

    // The caller keeps Ranges; clones are stored.
    void SelectRanges(const TKestGridSelectionRanges &Ranges, TKestGridSelectionOperation Operation);
    void ClearSelect();
    // Empties everything without notifying (a model is being attached).
    void Clear();

    bool IsRowSelected(int RowIndex) const;
    bool IsCellSelected(TKestGridSelectionCell Cell) const;
    bool IsAllSelected() const { return FAllSelected; }
    // The effective selection, standing on its first cell.
    TKestGridSelection &GetSelection();

    TKestGridSelectionHost &GetHost() const { return *FHost; }

    // New selection, then the selection before the request.
    std::function<void(TKestGridSelectionController &Sender, TKestGridSelection &Selection,
                       TKestGridSelection &OldSelection)>
        OnSelectionChanged;

private:
    void BuildEffective(TKestGridSelection &Target) const;
    void CommitSelection();
    bool Combine(bool InCommitted, bool InPending) const;

    TKestGridSelectionHost *FHost; // not owned
    TKestGridSelectionRanges FSelectionRanges;
    TKestGridSelectionRanges FCurrentSelectionRanges;
    TKestGridSelectionOperation FCurrentSelectionOperation;
    bool FAllSelected = false;
    std::unique_ptr<TKestGridSelection> FSelection;
};
