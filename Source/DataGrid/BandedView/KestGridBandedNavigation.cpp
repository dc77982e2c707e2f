// The left-to-right walk of the banded view, visual order and layout siblings.
//
//   walk              the shown bottom bands depth first, each band's shown columns in its
//                     column list (its header rows mixed)
//   visual index      a band's place among its siblings, a column's in its band's list
//   layout siblings   a band's shown sibling bands; a column's shown columns of its row
//   sizing neighbour  the item whose right edge the left edge of Item sizes: the previous
//                     layout sibling, else that of the first band above that has one; never
//                     outside the right-fixed block from its left edge

#include "KestGridBandedTableView.h"

#include "KestAssert.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableHeader.h"
#include "KestGridTableBand.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Item's place in List; -1 when absent.
template <typename T>
int PlaceIn(const std::vector<T *> &List, const TKestGridColumnBase *Item)
{
    const auto It = std::find(List.begin(), List.end(), Item);
    return It == List.end() ? -1 : int(It - List.begin());
}

// Moves Item from its place in List to Index (a place of the list).
template <typename T>
void MoveInList(std::vector<T *> &List, T *Item, int Index)
{
    const int Current = PlaceIn(List, Item);
    KEST_ASSERT(Current >= 0);
    if (Index < 0 || Index >= int(List.size()))
        throw std::out_of_range("visual index out of range");
    List.erase(List.begin() + Current);
    List.insert(List.begin() + Index, Item);
}

// The shown item after Current in [Begin, End) (the first shown one for none); none when
// Current is missing there or hidden.
template <typename TIterator>
TKestGridBandedTableColumn *ShownAfter(const TKestGridViewBase &View, TIterator Begin, TIterator End,
                                       const TKestGridBandedTableColumn *Current)
{
    auto It = Begin;
    if (Current) {
        It = std::find(Begin, End, Current);
        if (It == End || !View.IsColumnVisible(Current))
            return nullptr;
        ++It;
    }
    It = std::find_if(It, End, [&View](const auto *Item) { return View.IsColumnVisible(Item); });
    return It == End ? nullptr : *It;
}

// The view's walk over the bottom bands in [Begin, End), each answering with Step.
template <typename TIterator, typename TStep>
TKestGridColumnBase *WalkBottomBands(const TKestGridBandedTableView &View, TIterator Begin, TIterator End,
                                     const TKestGridColumnBase *Column, TStep Step)
{
    const TKestGridBandedTableColumn *Current = View.AsBandedColumn(Column);
    if (Column && !Current)
        return nullptr;
    for (TIterator It = Begin; It != End; ++It) {
        if (!View.IsColumnVisible(*It))
            continue;
        if (TKestGridBandedTableColumn *Found = Step(**It, Current))
            return Found;
        // The next shown band answers with its first shown column.
        if (Current && Current->GetParentBand() == *It)
            Current = nullptr;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------
// The band's column walk

TKestGridBandedTableColumn *TKestGridTableBand::GetNextColumn(const TKestGridBandedTableColumn *Column) const
{
    return ShownAfter(*GetView(), FNestedCols.begin(), FNestedCols.end(), Column);
}

TKestGridBandedTableColumn *TKestGridTableBand::GetPrevColumn(const TKestGridBandedTableColumn *Column) const
{
    return ShownAfter(*GetView(), FNestedCols.rbegin(), FNestedCols.rend(), Column);
}

// ---------------------------------------------------------------------------------
// The view's walk

TKestGridColumnBase *TKestGridBandedTableView::GetNextColumn(const TKestGridColumnBase *Column) const
{
    std::vector<TKestGridTableBand *> Bottom;
    GetBottomLevelBands(nullptr, Bottom);
    return WalkBottomBands(*this, Bottom.begin(), Bottom.end(), Column,
                           [](const TKestGridTableBand &Band, const auto *Current) { return Band.GetNextColumn(Current); });
}

TKestGridColumnBase *TKestGridBandedTableView::GetPrevColumn(const TKestGridColumnBase *Column) const
{
    std::vector<TKestGridTableBand *> Bottom;
    GetBottomLevelBands(nullptr, Bottom);
    return WalkBottomBands(*this, Bottom.rbegin(), Bottom.rend(), Column,
                           [](const TKestGridTableBand &Band, const auto *Current) { return Band.GetPrevColumn(Current); });
}

void TKestGridBandedTableView::CollectShownColumns(std::vector<TKestGridColumnBase *> &List) const
{
    std::vector<TKestGridTableBand *> Bottom;
    GetBottomLevelBands(nullptr, Bottom);
    for (const TKestGridTableBand *Band : Bottom) {
        if (!IsColumnVisible(Band))
            continue;
        for (TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
            if (IsColumnVisible(Column))
                List.push_back(Column);
    }
}

std::pair<size_t, size_t> TKestGridBandedTableView::ShownSlotsMeeting(int Low, int High) const
{
    const size_t Count = ShownColumns().size();
    const TKestGridBandedTableHeaderGraphic *Header = BandedHeader();
    std::pair<size_t, size_t> Range;
    const std::vector<TKestGridTableBand *> *Roots = Header ? Header->RootsMeeting(Low, High, Range) : nullptr;
    if (!Roots)
        return {0, Count};
    // The walk takes the root bands in their order: the first shown slot of a root band,
    // or of the next one that shows a column, starts its columns.
    const auto FirstSlotFrom = [&](size_t Index) {
        std::vector<TKestGridTableBand *> Bottom;
        for (; Index < Roots->size(); ++Index) {
            TKestGridTableBand *Root = (*Roots)[Index];
            Bottom.clear();
            if (Root->IsBottomBand())
                Bottom.push_back(Root);
            else
                GetBottomLevelBands(Root, Bottom);
            for (const TKestGridTableBand *Band : Bottom)
                for (const TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
                    if (const int Slot = ShownIndex(Column); Slot >= 0)
                        return size_t(Slot);
        }
        return Count;
    };
    const size_t First = FirstSlotFrom(Range.first);
    return {First, std::max(First, FirstSlotFrom(Range.second))};
}

int TKestGridBandedTableView::ShownEntrySlot(const TKestGridColumnBase *Column) const
{
    // Beside the nearest column of its band in the walk: the bands' order does not change.
    const auto *Banded = AsBandedColumn(Column);
    const TKestGridTableBand *Band = Banded ? Banded->GetParentBand() : nullptr;
    if (!Band)
        return -1;
    const std::vector<TKestGridBandedTableColumn *> &Siblings = Band->GetNestedColumns();
    const auto At = std::find(Siblings.begin(), Siblings.end(), Banded);
    if (At == Siblings.end())
        return -1;
    for (auto Before = At; Before != Siblings.begin();)
        if (const int Slot = ShownIndex(*--Before); Slot >= 0)
            return Slot + 1;
    for (auto After = std::next(At); After != Siblings.end(); ++After)
        if (const int Slot = ShownIndex(*After); Slot >= 0)
            return Slot;
    return -1;
}

// ---------------------------------------------------------------------------------
// Visual order

int TKestGridBandedTableView::GetColumnVisualIndex(const TKestGridColumnBase *Item) const
{
    if (const auto *Band = AsBand(Item))
        return PlaceIn(BandSiblings(Band), Band);
    if (const auto *Column = AsBandedColumn(Item))
        return Column->GetParentBand() ? PlaceIn(Column->GetParentBand()->GetNestedColumns(), Column) : -1;
    return -1;
}

void TKestGridBandedTableView::SetColumnVisualIndex(TKestGridColumnBase *Item, int Index)
{
    auto *Band = AsBand(Item);
    auto *Column = AsBandedColumn(Item);
    if (!Band && !(Column && Column->GetParentBand()))
        return;
    if (Band && !Band->GetParentBand() && Index >= 0 && Index < int(FRootBands.size())) {
        // Root bands keep their fixed blocks: a place in another block becomes the nearest
        // place in the band's own.
        int First = 0;
        int Last = 0;
        GetFixedBlockRange(Band, First, Last);
        Index = std::clamp(Index, First, Last);
    }
    // A column moved within its band on its own, with nothing else pending, may be placed.
    const bool Alone = Column && !IsDataUpdating() && GetViewStates().IsEmpty();
    InViewUpdate(*this, [&] {
        if (Band) {
            MoveInList(Band->GetParentBand() ? Band->GetParentBand()->FNestedBands : FRootBands, Band, Index);
            TreeChanged();
        } else {
            MoveInList(Column->GetParentBand()->FNestedCols, Column, Index);
            ColumnMovedInBand(Column);
        }
        MarkColumnsChanged();
        if (Alone && PlacesMovedColumn(Column)) {
            TKestGridTableBand *Root = GetTopLevelBand(Column);
            if (!ChangeStaysInRoot(Root))
                return;
            // Nothing was noted before this step.
            ForgetPlacedRoot();
            PlaceRoot(Root);
        }
    });
}

void TKestGridBandedTableView::GetFixedBlockRange(const TKestGridColumnBase *Item, int &First, int &Last) const
{
    const TKestGridTableBand *Band = AsBand(Item);
    if (!Band || Band->GetParentBand() || PlaceIn(FRootBands, Band) < 0) {
        // Below a root band every place among the siblings shares the root's block.
        Last = Band || ParentBandOf(Item) ? GetMaxVisualIndex(Item) : -1;
        First = Last < 0 ? -1 : 0;
        return;
    }
    FixedBlockRangeIn(std::vector<TKestGridColumnBase *>(FRootBands.begin(), FRootBands.end()), Band, First, Last);
}

int TKestGridBandedTableView::GetMaxVisualIndex(const TKestGridColumnBase *Item) const
{
    if (const auto *Band = AsBand(Item))
        return int(BandSiblings(Band).size()) - 1;
    if (const auto *Column = AsBandedColumn(Item))
        if (Column->GetParentBand())
            return int(Column->GetParentBand()->GetNestedColumns().size()) - 1;
    KEST_ASSERT(false);
    return -1;
}

// ---------------------------------------------------------------------------------
// Layout siblings

void TKestGridBandedTableView::GetLayoutSiblings(const TKestGridColumnBase *Item,
                                                 std::vector<TKestGridColumnBase *> &List) const
{
    KEST_ASSERT(Item != nullptr);
    List.clear();
    if (const auto *Band = AsBand(Item)) {
        for (TKestGridTableBand *Sibling : BandSiblings(Band))
            if (IsColumnVisible(Sibling))
                List.push_back(Sibling);
        return;
    }
    const auto *Column = AsBandedColumn(Item);
    if (!Column || !Column->GetParentBand())
        return;
    for (TKestGridBandedTableColumn *Sibling : Column->GetParentBand()->GetNestedColumns())
        if (IsColumnVisible(Sibling) && Sibling->GetRowIndex() == Column->GetRowIndex())
            List.push_back(Sibling);
}

const std::vector<TKestGridColumnBase *> &TKestGridBandedTableView::LayoutSiblings(const TKestGridColumnBase *Item) const
{
    GetLayoutSiblings(Item, FLayoutSiblings);
    return FLayoutSiblings;
}

int TKestGridBandedTableView::LayoutSiblingIndex(const TKestGridColumnBase *Item) const
{
    return PlaceIn(LayoutSiblings(Item), Item);
}

// A shown band's visible columns stand together in the shown walk, in the band's order
// with its rows mixed: the neighbour in the row is the nearest of the band's that shares it.
std::optional<TKestGridColumnBase *> TKestGridBandedTableView::RowNeighbourInShownWalk(const TKestGridColumnBase *Item,
                                                                                        int Step) const
{
    const auto *Column = AsBandedColumn(Item);
    if (!Column || !Column->GetParentBand() || !IsColumnVisible(Column))
        return std::nullopt;
    const std::vector<TKestGridColumnBase *> &Shown = ShownColumns();
    const int Slot = Column->ViewSlots().Shown;
    if (Slot < 0 || Slot >= int(Shown.size()) || Shown[size_t(Slot)] != Column)
        return std::nullopt;
    for (int Index = Slot + Step; Index >= 0 && Index < int(Shown.size()); Index += Step) {
        const auto *Other = AsBandedColumn(Shown[size_t(Index)]);
        if (!Other || Other->GetParentBand() != Column->GetParentBand())
            break;
        if (Other->GetRowIndex() == Column->GetRowIndex())
            return Shown[size_t(Index)];
    }
    return nullptr;
}

TKestGridColumnBase *TKestGridBandedTableView::GetPrevVisibleColumn(const TKestGridColumnBase *Item) const
{
    if (const std::optional<TKestGridColumnBase *> Neighbour = RowNeighbourInShownWalk(Item, -1))
        return *Neighbour;
    return TKestGridTableView::GetPrevVisibleColumn(Item);
}

TKestGridColumnBase *TKestGridBandedTableView::GetNextVisibleColumn(const TKestGridColumnBase *Item) const
{
    if (const std::optional<TKestGridColumnBase *> Neighbour = RowNeighbourInShownWalk(Item, 1))
        return *Neighbour;
    return TKestGridTableView::GetNextVisibleColumn(Item);
}

TKestGridTableColumnBase *TKestGridBandedTableView::GetSizingNeighbour(const TKestGridTableColumnBase *Item) const
{
    auto *Neighbour = static_cast<TKestGridTableColumnBase *>(GetPrevVisibleColumn(Item));
    for (const TKestGridTableBand *Above = ParentBandOf(Item); !Neighbour && Above; Above = Above->GetParentBand())
        Neighbour = static_cast<TKestGridTableColumnBase *>(GetPrevVisibleColumn(Above));
    const TKestGridTableBand *NeighbourTop = GetTopLevelBand(Neighbour);
    if (GetColumnFixedKind(Item) == FixedRight && NeighbourTop && NeighbourTop->GetStoredFixedKind() != FixedRight)
        return nullptr;
    return Neighbour;
}
