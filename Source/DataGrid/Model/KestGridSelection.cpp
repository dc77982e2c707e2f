/*
 * Keeps a grid selection as rectangles of cells and computes how select, unselect and invert
 * requests change it. Rows are held through anchors from the host and resolved at each reading,
 * while columns are plain numbers. The controller holds committed ranges and pending ranges with
 * their operation; SelectRanges commits or replaces the pending ones, then rebuilds the effective
 * selection and reports old and new. A selection walks its cells row by row over a snapshot of its
 * ranges, which Reset takes and which must be retaken after the ranges change.
 */
#include "KestGridSelection.h"

#include "KestGridRows.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Ranges

int TGridCellComparer::Compare(const TKestGridCell &Left, const TKestGridCell &Right)
{
    // The controllers are dropped here, so cells of different grids with equal row and column
    // compare as equal.
    return Compare(TKestGridSelectionCell{Left.FRowIndex, Left.FColumnIndex},
                   TKestGridSelectionCell{Right.FRowIndex, Right.FColumnIndex});
}

TKestGridCellSelectionRange::TKestGridCellSelectionRange(TKestGridSelectionHost &Host, TKestGridSelectionCell TopLeft,
                                                         TKestGridSelectionCell BottomRight)
    : FHost(&Host)
{
    // The corners may come in either order, and rows and columns are sorted independently: {5, 3}
    // and {2, 6} give rows 2 to 5 and columns 3 to 6.
    const bool Swap = BottomRight.RowIndex <= TopLeft.RowIndex;
    FPersistTopLeft = Host.CreateRowAnchor(Swap ? BottomRight.RowIndex : TopLeft.RowIndex);
    FPersistBottomRight = Host.CreateRowAnchor(Swap ? TopLeft.RowIndex : BottomRight.RowIndex);
    FLeft = std::min(TopLeft.ColumnIndex, BottomRight.ColumnIndex);
    FRight = std::max(TopLeft.ColumnIndex, BottomRight.ColumnIndex);
}

// Anchors are cloned, so that the copy does not depend on how long the source lives.
TKestGridCellSelectionRange::TKestGridCellSelectionRange(const TKestGridCellSelectionRange &Range)
    : FHost(Range.FHost), FPersistTopLeft(Range.FPersistTopLeft->Clone()),
      FPersistBottomRight(Range.FPersistBottomRight->Clone()), FLeft(Range.FLeft), FRight(Range.FRight)
{
}

std::unique_ptr<TKestGridCellSelectionRange> TKestGridCellSelectionRange::Clone() const
{
    return std::make_unique<TKestGridCellSelectionRange>(*this);
}

int TKestGridCellSelectionRange::GetTop() const
{
    // The two anchors follow their rows separately, so sorting can turn them round: anchors now at
    // 7 and 1 give top 1 and bottom 7. If either row is gone, the range as a whole has no top.
    const int A = FPersistTopLeft->GetRowIndex(), B = FPersistBottomRight->GetRowIndex();
    return A < 0 || B < 0 ? -1 : std::min(A, B);
}

int TKestGridCellSelectionRange::GetBottom() const
{
    const int A = FPersistTopLeft->GetRowIndex(), B = FPersistBottomRight->GetRowIndex();
    return A < 0 || B < 0 ? -1 : std::max(A, B);
}

bool TKestGridCellSelectionRange::IsValid() const
{
    const int Top = GetTop();
    // The constructor stores the smaller column as FLeft, so a corner with column -1 makes the
    // range invalid.
    return Top != -1 && Top <= GetBottom() && FLeft != -1 && FLeft <= FRight;
}

// An invalid range contains nothing: its rows vanished, so its bounds mean nothing.
bool TKestGridCellSelectionRange::IsContains(TKestGridSelectionCell Cell) const
{
    return IsContainsRow(Cell.RowIndex) && FLeft <= Cell.ColumnIndex && Cell.ColumnIndex <= FRight;
}

bool TKestGridCellSelectionRange::IsContainsRow(int RowIndex) const
{
    return IsValid() && GetTop() <= RowIndex && RowIndex <= GetBottom();
}

bool TKestGridCellSelectionRange::IsContains(const TKestGridCellSelectionRange &Range) const
{
    // Bounds are inclusive, so a valid range contains itself; an invalid one neither contains nor
    // is contained.
    return IsValid() && Range.IsValid() && GetTop() <= Range.GetTop() && Range.GetBottom() <= GetBottom() &&
           FLeft <= Range.FLeft && Range.FRight <= FRight;
}

bool TKestGridCellSelectionRange::IsIntersects(const TKestGridCellSelectionRange &Range) const
{
    // Sharing one row and one column is enough: rows 2 to 5 and 5 to 9 meet in row 5, while 2 to 4
    // and 5 to 9 only touch and do not intersect.
    return IsValid() && Range.IsValid() && std::max(GetTop(), Range.GetTop()) <= std::min(GetBottom(), Range.GetBottom()) &&
           std::max(FLeft, Range.FLeft) <= std::min(FRight, Range.FRight);
}

std::unique_ptr<TKestGridCellSelectionRange>
TKestGridCellSelectionRange::Intersected(const TKestGridCellSelectionRange &Range) const
{
    // Call this only when IsIntersects holds. For rows 1 to 2 and 5 to 6 the corners would be top
    // 5 and bottom 2, which the constructor would swap into rows 2 to 5, the gap between them.
    return std::make_unique<TKestGridCellSelectionRange>(
        *FHost, TKestGridSelectionCell{std::max(GetTop(), Range.GetTop()), std::max(FLeft, Range.FLeft)},
        TKestGridSelectionCell{std::min(GetBottom(), Range.GetBottom()), std::min(FRight, Range.FRight)});
}

std::unique_ptr<TKestGridCellSelectionRange>
TKestGridCellSelectionRange::Unite(const TKestGridCellSelectionRange &Range) const
{
    // The result is the bounding box, which can cover cells of neither range. It is an exact union
    // when both have the same columns and their rows touch or overlap, which is what
    // NormalizeRanges checks first.
    return std::make_unique<TKestGridCellSelectionRange>(
        *FHost, TKestGridSelectionCell{std::min(GetTop(), Range.GetTop()), std::min(FLeft, Range.FLeft)},
        TKestGridSelectionCell{std::max(GetBottom(), Range.GetBottom()), std::max(FRight, Range.FRight)});
}

int TKestGridCellSelectionRangeComparer::Compare(const TKestGridCellSelectionRange &Left,
                                                 const TKestGridCellSelectionRange &Right)
{
    // Left before top places ranges of one column block below each other, the order in which
    // NormalizeRanges looks for neighbours. The right edge is not compared.
    if (Left.GetLeft() != Right.GetLeft())
        return Left.GetLeft() - Right.GetLeft();
    return Left.GetTop() - Right.GetTop();
}

void TKestGridSelectionRanges::Add(std::unique_ptr<TKestGridCellSelectionRange> Range)
{
    FItems.push_back(std::move(Range));
}

void TKestGridSelectionRanges::Add(TKestGridSelectionHost &Host, TKestGridSelectionCell TopLeft,
                                   TKestGridSelectionCell BottomRight)
{
    Add(std::make_unique<TKestGridCellSelectionRange>(Host, TopLeft, BottomRight));
}

void TKestGridSelectionRanges::Delete(int Index)
{
    // Index must be an existing position; erasing at the end of the vector is undefined.
    FItems.erase(FItems.begin() + Index);
}

void TKestGridSelectionRanges::Assign(const TKestGridSelectionRanges &Ranges)
{
    // Clearing would destroy the source if a list were assigned to itself.
    if (&Ranges == this)
        return;
    FItems.clear();
    for (const auto &Range : Ranges.FItems)
        if (Range->IsValid())
            FItems.push_back(Range->Clone());
}

// ---------------------------------------------------------------------------------------
// Algebra

// Above and below Cut the pieces span Range's full width; left and right of it they span
// only the rows Cut shares with Range, so no two pieces overlap.
void SubtractRange(const TKestGridCellSelectionRange &Range, const TKestGridCellSelectionRange &Cut,
                   TKestGridSelectionRanges &List)
{
    // An invalid Cut intersects nothing and leaves Range whole; an invalid Range adds nothing.
    if (!Range.IsIntersects(Cut)) {
        if (Range.IsValid())
            List.Add(Range.Clone());
        return;
    }
    TKestGridSelectionHost &Host = Range.GetHost();
    // Taking rows 3 to 5 of column 2 out of rows 0 to 9, columns 0 to 4 gives rows 0 to 2 and 6 to
    // 9 at full width, then rows 3 to 5 in columns 0 to 1 and 3 to 4. A Cut that covers Range adds
    // no piece.
    const int T1 = Range.GetTop(), B1 = Range.GetBottom(), L1 = Range.GetLeft(), R1 = Range.GetRight();
    const int T2 = Cut.GetTop(), B2 = Cut.GetBottom(), L2 = Cut.GetLeft(), R2 = Cut.GetRight();
    const int MiddleTop = std::max(T1, T2), MiddleBottom = std::min(B1, B2);
    if (T1 < T2)
        List.Add(Host, {T1, L1}, {T2 - 1, R1});
    if (B2 < B1)
        List.Add(Host, {B2 + 1, L1}, {B1, R1});
    if (L1 < L2)
        List.Add(Host, {MiddleTop, L1}, {MiddleBottom, L2 - 1});
    if (R2 < R1)
        List.Add(Host, {MiddleTop, R2 + 1}, {MiddleBottom, R1});
}

void NormalizeRanges(TKestGridSelectionRanges &List)
{
    // Joins ranges with the same columns whose rows overlap or follow on directly, so that
    // repeated requests do not pile up fragments.
    if (List.Count() < 2)
        return;
    auto &Items = List.Items();
    std::stable_sort(Items.begin(), Items.end(), [](const auto &Left, const auto &Right) {
        return TKestGridCellSelectionRangeComparer::Compare(*Left, *Right) < 0;
    });
    std::vector<std::unique_ptr<TKestGridCellSelectionRange>> Result;
    // From here on Items is left with emptied pointers, until Result replaces its contents at the
    // end.
    std::unique_ptr<TKestGridCellSelectionRange> Running = std::move(Items.front());
    for (size_t I = 1; I < Items.size(); ++I) {
        auto &X = Items[I];
        // The + 1 joins direct neighbours: rows 0 to 2 and 3 to 5 become 0 to 5. Only the running
        // range is compared with the next, so one with another right edge in between ends the run;
        // more ranges remain, but they cover the same cells.
        if (Running->GetBottom() + 1 >= X->GetTop() && Running->GetLeft() == X->GetLeft() &&
            Running->GetRight() == X->GetRight()) {
            Running = Running->Unite(*X);
        } else {
            Result.push_back(std::move(Running));
            Running = std::move(X);
        }
    }
    Result.push_back(std::move(Running));
    Items = std::move(Result);
}

namespace {

// Replaces every range of List that intersects Cut by its pieces outside Cut.
void CutOut(TKestGridSelectionRanges &List, const TKestGridCellSelectionRange &Cut)
{
    auto &Items = List.Items();
    size_t I = 0;
    while (I < Items.size()) {
        if (!Items[I]->IsIntersects(Cut)) {
            ++I;
            continue;
        }
        std::unique_ptr<TKestGridCellSelectionRange> Range = std::move(Items[I]);
        Items.erase(Items.begin() + std::ptrdiff_t(I));
        SubtractRange(*Range, Cut, List);
    }
}

} // namespace

void ApplySelectionOperation(const TKestGridSelectionRanges &A, TKestGridSelectionRanges &B, bool Invert,
                             bool Unselect)
{
    // Combines A into B. With B at rows 0 to 4 and A at rows 3 to 6 of the same columns, selecting
    // gives 0 to 6, Invert gives 0 to 2 and 5 to 6, and Unselect gives 0 to 2. A itself is
    // unchanged, because T is what gets cut.
    TKestGridSelectionRanges T;
    T.Assign(A);
    // The overlaps are collected before anything is cut: once they are gone from B, the cuts for
    // Invert could no longer be found.
    TKestGridSelectionRanges Overlaps;
    for (int I = 0; I < T.Count(); ++I)
        for (int J = 0; J < B.Count(); ++J)
            if (T[I].IsIntersects(B[J]))
                Overlaps.Add(T[I].Intersected(B[J]));
    // This happens in all modes. A plain selection adds T back in full below, so the shared cells
    // end up in B through T and not twice.
    for (int I = 0; I < Overlaps.Count(); ++I)
        CutOut(B, Overlaps[I]);
    if (Invert)
        for (int I = 0; I < Overlaps.Count(); ++I)
            CutOut(T, Overlaps[I]);
    if (!Unselect)
        for (int I = 0; I < T.Count(); ++I)
            B.Add(T[I].Clone());
    NormalizeRanges(B);
}

// ---------------------------------------------------------------------------------------
// Iteration: a sweep over the rows, merging per row the column spans of the ranges that
// cover it, so overlapping ranges never yield a cell twice and no cell list is built.

void TKestGridSelection::Empty()
{
    FRanges.Clear();
    FRects.clear();
    FRowSpans.clear();
    // The end mark describes the emptied state, but the dirty mark takes precedence: the next call
    // of Next or IsEnd runs Reset first.
    FEndOfFile = true;
    FIsDirty = true;
}

void TKestGridSelection::AssignRanges(const TKestGridSelectionRanges &Ranges)
{
    FRanges.Assign(Ranges);
    FIsDirty = true;
}

void TKestGridSelection::Reset()
{
    // The anchors are resolved once into plain numbers, so the walk does not look rows up for each
    // cell. Rows that move afterwards are not noticed until another Reset.
    FRects.clear();
    for (int I = 0; I < FRanges.Count(); ++I) {
        const TKestGridCellSelectionRange &Range = FRanges[I];
        if (Range.IsValid())
            FRects.push_back({Range.GetTop(), Range.GetBottom(), Range.GetLeft(), Range.GetRight()});
    }
    FIsDirty = false;
    // Reset already stands on the first cell. After calling it, read the current cell before
    // calling Next.
    FEndOfFile = !MoveToRow(0);
}

bool TKestGridSelection::MoveToRow(int FirstRow)
{
    // Finds the lowest covered row at or after FirstRow and so jumps over gaps: with rows 2 to 3
    // and 8 to 9 selected, asking for 4 gives 8.
    int Row = -1;
    for (const TRect &Rect : FRects)
        if (Rect.Bottom >= FirstRow) {
            const int Candidate = std::max(Rect.Top, FirstRow);
            if (Row == -1 || Candidate < Row)
                Row = Candidate;
        }
    if (Row == -1)
        return false;
    FCell.RowIndex = Row;
    // Row lies inside at least one rectangle, so the span list cannot be empty when its front is
    // read.
    BuildRowSpans();
    FSpan = 0;
    FCell.ColumnIndex = FRowSpans.front().Left;
    return true;
}

void TKestGridSelection::BuildRowSpans()
{
    FRowSpans.clear();
    for (const TRect &Rect : FRects)
        if (Rect.Top <= FCell.RowIndex && FCell.RowIndex <= Rect.Bottom)
            FRowSpans.push_back(Rect);
    // Sorted by left edge, spans merge in one pass: columns 1 to 3, 4 to 6 and 9 become 1 to 6 and
    // 9. The larger right edge is kept because a span can lie inside the previous one, as 2 to 4
    // does in 1 to 8.
    std::sort(FRowSpans.begin(), FRowSpans.end(), [](const TRect &L, const TRect &R) { return L.Left < R.Left; });
    size_t Out = 0;
    for (size_t I = 1; I < FRowSpans.size(); ++I) {
        if (FRowSpans[I].Left <= FRowSpans[Out].Right + 1)
            FRowSpans[Out].Right = std::max(FRowSpans[Out].Right, FRowSpans[I].Right);
        else
            FRowSpans[++Out] = FRowSpans[I];
    }
    // The row must be covered by some rectangle, as MoveToRow ensures; Out + 1 counts on a first
    // span being there.
    FRowSpans.resize(Out + 1);
}

bool TKestGridSelection::Next()
{
    // Reset has moved to the first cell, so a dirty selection must not step further here, or that
    // cell would be missed.
    if (FIsDirty) {
        Reset();
        return !FEndOfFile;
    }
    if (FEndOfFile)
        return false;
    // Steps through the current span, then to the next span of the row, then to the next covered
    // row.
    if (FCell.ColumnIndex < FRowSpans[FSpan].Right)
        ++FCell.ColumnIndex;
    else if (FSpan + 1 < FRowSpans.size())
        FCell.ColumnIndex = FRowSpans[++FSpan].Left;
    else
        FEndOfFile = !MoveToRow(FCell.RowIndex + 1);
    return !FEndOfFile;
}

bool TKestGridSelection::IsEnd()
{
    if (FIsDirty)
        Reset();
    return FEndOfFile;
}

bool TKestGridSelection::NextRow()
{
    // IsEnd resets a dirty selection to its first row and the move below still follows, so test
    // IsEnd and use the first row before the first call.
    if (IsEnd())
        return false;
    FEndOfFile = !MoveToRow(FCell.RowIndex + 1);
    return !FEndOfFile;
}

bool TKestGridSelection::IsRowSelected(int RowIndex) const
{
    // Asks the ranges and not the snapshot, so the answer follows the anchors and does not disturb
    // a walk in progress.
    for (int I = 0; I < FRanges.Count(); ++I)
        if (FRanges[I].IsContainsRow(RowIndex))
            return true;
    return false;
}

bool TKestGridSelection::IsCellSelected(TKestGridSelectionCell Cell) const
{
    for (int I = 0; I < FRanges.Count(); ++I)
        if (FRanges[I].IsContains(Cell))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Requests

TKestGridSelectionController::TKestGridSelectionController(TKestGridSelectionHost &Host)
    : FHost(&Host), FSelection(std::make_unique<TKestGridSelection>())
{
}

void TKestGridSelectionController::BuildEffective(TKestGridSelection &Target) const
{
    Target.Empty();
    // Works on a copy of the committed ranges, so the pending request can still be replaced.
    // AssignRanges has marked Target dirty, which also covers the change made through Ranges
    // below.
    Target.AssignRanges(FSelectionRanges);
    ApplySelectionOperation(FCurrentSelectionRanges, Target.Ranges(), FCurrentSelectionOperation.Contains(sopInvert),
                            FCurrentSelectionOperation.Contains(sopUnselect));
}

void TKestGridSelectionController::CommitSelection()
{
    // The pending ranges are merged with the operation they were requested with, so this must run
    // before SelectRanges stores a new operation.
    ApplySelectionOperation(FCurrentSelectionRanges, FSelectionRanges, FCurrentSelectionOperation.Contains(sopInvert),
                            FCurrentSelectionOperation.Contains(sopUnselect));
    FCurrentSelectionRanges.Clear();
}

void TKestGridSelectionController::SelectRanges(const TKestGridSelectionRanges &Ranges,
                                                TKestGridSelectionOperation Operation)
{
    if (Operation.IsEmpty())
        return;
    // The old selection is built before any change, because the ranges it comes from are
    // overwritten below.
    auto Old = std::make_unique<TKestGridSelection>();
    BuildEffective(*Old);
    if (Operation.Contains(sopClear)) {
        FSelectionRanges.Clear();
        FCurrentSelectionRanges.Clear();
    }
    // With sopStartCurrent the pending ranges are replaced instead of committed: successive calls
    // for rows 3 to 4, 3 to 6 and 3 to 5 leave only 3 to 5 pending. Without it, the previous
    // request becomes permanent first.
    if (!Operation.Contains(sopStartCurrent))
        CommitSelection();
    // Ranges is used only with one of these three flags; a plain sopClear ignores it. The new
    // ranges stay pending until a later call commits, replaces or clears them.
    if (!(Operation * TKestGridSelectionOperation{sopSelect, sopUnselect, sopInvert}).IsEmpty()) {
        FCurrentSelectionOperation = Operation;
        FCurrentSelectionRanges.Assign(Ranges);
    }
    BuildEffective(*FSelection);

    FAllSelected = false;
    const TKestGridSelectionRanges &Effective = FSelection->GetRanges();
    if (!Effective.IsEmpty()) {
        const TKestGridCellSelectionRange &First = Effective[0];
        // Only the rows of the first range are compared with the grid; after normalising, that is
        // the range with the lowest left column.
        FAllSelected = First.IsValid() && First.GetTop() <= 0 && First.GetBottom() >= FHost->GetGridRowCount() - 1;
    }
    // The handler is called even if the selection came out the same. Old is destroyed when this
    // method returns, so the handler must not keep a reference to it.
    if (OnSelectionChanged)
        OnSelectionChanged(*this, *FSelection, *Old);
}

void TKestGridSelectionController::ClearSelect()
{
    // Goes through SelectRanges and so notifies the handler, whereas Clear drops everything
    // without a call.
    SelectRanges(TKestGridSelectionRanges(), {sopClear});
}

void TKestGridSelectionController::Clear()
{
    FSelectionRanges.Clear();
    FCurrentSelectionRanges.Clear();
    FCurrentSelectionOperation = {};
    FAllSelected = false;
    FSelection->Empty();
}

bool TKestGridSelectionController::Combine(bool InCommitted, bool InPending) const
{
    // Decides from two yes or no answers, without building the effective ranges: a cell both
    // committed and pending is off under sopInvert or sopUnselect and on under sopSelect. With
    // nothing pending, the committed answer stands.
    const TKestGridSelectionOperation Op = FCurrentSelectionOperation;
    if (Op.Contains(sopUnselect) && InCommitted)
        return !InPending;
    if (Op.Contains(sopInvert))
        return InCommitted != InPending;
    if (Op.Contains(sopSelect) && !InCommitted)
        return InPending;
    return InCommitted;
}

namespace {

template <typename TTest>
bool AnyRange(const TKestGridSelectionRanges &Ranges, TTest Test)
{
    for (int I = 0; I < Ranges.Count(); ++I)
        if (Test(Ranges[I]))
            return true;
    return false;
}

} // namespace

bool TKestGridSelectionController::IsRowSelected(int RowIndex) const
{
    // Columns play no part: each list tells whether one of its ranges reaches the row, and Combine
    // joins the two answers.
    auto Test = [RowIndex](const TKestGridCellSelectionRange &Range) { return Range.IsContainsRow(RowIndex); };
    return Combine(AnyRange(FSelectionRanges, Test), AnyRange(FCurrentSelectionRanges, Test));
}

bool TKestGridSelectionController::IsCellSelected(TKestGridSelectionCell Cell) const
{
    auto Test = [Cell](const TKestGridCellSelectionRange &Range) { return Range.IsContains(Cell); };
    return Combine(AnyRange(FSelectionRanges, Test), AnyRange(FCurrentSelectionRanges, Test));
}

TKestGridSelection &TKestGridSelectionController::GetSelection()
{
    // Each call restarts the walk at the first cell and reads the row positions afresh. Callers
    // share this one object, so a second call during a walk sends the first walk back to the
    // start.
    FSelection->Reset();
    return *FSelection;
}
