#include "KestGridTableCellColumns.h"

#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Where the record holds Column; the record's size for none.
size_t PlaceOf(const std::vector<TKestGridTableHeaderGraphic::TColumnPlace> &Places, const TKestGridColumnBase *Column)
{
    if (!Column)
        return Places.size();
    const int Visual = Column->ViewSlots().Visual;
    const auto It = std::lower_bound(Places.begin(), Places.end(), Visual,
                                     [](const auto &Place, int Index) { return Place.Visual < Index; });
    if (It != Places.end() && It->Column == Column)
        return size_t(It - Places.begin());
    return size_t(std::find_if(Places.begin(), Places.end(), [&](const auto &Place) { return Place.Column == Column; }) -
                  Places.begin());
}

} // namespace

bool TKestGridCellColumns::Covers(int ScrollX, int Width) const
{
    return FValid && (FEveryColumn || (ScrollX >= FLeft && ScrollX + Width <= FRight));
}

bool TKestGridCellColumns::Update(const TKestGridTableView &View, int ScrollX, int Width, bool Force)
{
    const TKestGridColumnBase *Focused = View.GetColumn(View.GetFocusedColumnIndex());
    if (!Force && Focused == FFocused && Covers(ScrollX, Width))
        return false;
    FFocused = Focused;
    Width = std::max(0, Width);
    FLeft = ScrollX - Width / 2;
    FRight = ScrollX + Width + Width / 2;
    FValid = true;
    // Either range holds the columns the rows need; most columns lie in neither. A cell
    // not laid out yet has no place; a fixed one does not scroll, so it only has to reach
    // into the panel itself.
    const int Low = std::min(0, FLeft);
    const int High = std::max(Width, FRight);
    const auto Wanted = [&](const TKestGridColumnBase *Column, int Left, int Right, auto &&IsFixed) {
        if (Right <= Left)
            return false;
        if (FEveryColumn || Column == Focused)
            return true;
        if (Right <= Low || Left >= High)
            return false;
        return IsFixed() ? Right > 0 && Left < Width : Right > FLeft && Left < FRight;
    };
    std::vector<TKestGridColumnBase *> Columns;
    const TKestGridTableHeaderGraphic *Header = View.TableHeader();
    const std::optional<size_t> Restart = Header ? Header->ColumnPlacesRestart() : std::nullopt;
    if (const std::vector<TKestGridTableHeaderGraphic::TColumnPlace> *Places = Header ? Header->ColumnPlaces() : nullptr) {
        const auto Take = [&](size_t Index) {
            const auto &Place = (*Places)[Index];
            if (Wanted(Place.Column, Place.Left, Place.Right, [&] { return Place.Kind != FixedNone; }))
                Columns.push_back(Place.Column);
        };
        if (FEveryColumn || !Restart) {
            // The header's own record of its last layout, in one sweep.
            for (size_t Index = 0; Index < Places->size(); ++Index)
                Take(Index);
        } else {
            // Only the cells reaching into [Low, High) can be wanted, and the focused one:
            // each run of places is ordered, so they are found by halving.
            const size_t FocusedAt = PlaceOf(*Places, Focused);
            size_t Next = 0;
            for (const auto &[First, End] : {std::pair(size_t(0), *Restart), std::pair(*Restart, Places->size())}) {
                const auto Begin = Places->begin();
                const auto From = std::partition_point(Begin + std::ptrdiff_t(First), Begin + std::ptrdiff_t(End),
                                                       [&](const auto &Place) { return Place.Right <= Low; });
                const auto To = std::partition_point(From, Begin + std::ptrdiff_t(End),
                                                     [&](const auto &Place) { return Place.Left < High; });
                for (size_t Index = size_t(From - Begin); Index < size_t(To - Begin); ++Index) {
                    if (FocusedAt >= Next && FocusedAt < Index)
                        Take(FocusedAt);
                    Take(Index);
                    Next = Index + 1;
                }
                if (FocusedAt >= Next && FocusedAt < End) {
                    Take(FocusedAt);
                    Next = FocusedAt + 1;
                }
            }
        }
    } else {
        const std::vector<TKestGridColumnBase *> &Shown = View.ShownColumns();
        const auto Take = [&](size_t Slot) {
            TKestGridColumnBase *Column = Shown[Slot];
            // The header cell as the primitive it is: only its place counts here.
            const TKestGraphicPrimitive *Cell = Column->GetGPrimitive();
            if (!Cell || !Cell->GetVisibility())
                return;
            const auto IsFixed = [&] {
                return View.GetColumnFixedKind(static_cast<const TKestGridTableColumnBase *>(Column)) != FixedNone;
            };
            if (Wanted(Column, Cell->GetRect().Left, Cell->GetRect().Right, IsFixed))
                Columns.push_back(Column);
        };
        // Every slot when every column is wanted; else those that may reach into the
        // ranges, and the focused column's in its order.
        const auto [First, End] = FEveryColumn ? std::pair(size_t(0), Shown.size()) : View.ShownSlotsMeeting(Low, High);
        const int FocusedSlot = Focused ? Focused->ViewSlots().Shown : -1;
        const bool FocusedApart = FocusedSlot >= 0 && size_t(FocusedSlot) < Shown.size() &&
                                  Shown[size_t(FocusedSlot)] == Focused &&
                                  (size_t(FocusedSlot) < First || size_t(FocusedSlot) >= End);
        if (FocusedApart && size_t(FocusedSlot) < First)
            Take(size_t(FocusedSlot));
        for (size_t Slot = First; Slot < std::min(End, Shown.size()); ++Slot)
            Take(Slot);
        if (FocusedApart && size_t(FocusedSlot) >= End)
            Take(size_t(FocusedSlot));
    }
    if (Columns == FColumns)
        return false;
    FColumns = std::move(Columns);
    FSet.clear();
    FSet.insert(FColumns.begin(), FColumns.end());
    FOrdered.assign(FColumns.begin(), FColumns.end());
    std::sort(FOrdered.begin(), FOrdered.end(), std::less<const TKestGridColumnBase *>());
    return true;
}

void TKestGridCellColumns::Forget(const TKestGridColumnBase *Column)
{
    if (FFocused == Column)
        FFocused = nullptr;
    if (!FSet.erase(Column))
        return;
    FColumns.erase(std::find(FColumns.begin(), FColumns.end(), Column));
    FOrdered.erase(std::find(FOrdered.begin(), FOrdered.end(), Column));
}
