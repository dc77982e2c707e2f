#include "KestGridTableCellColumns.h"

#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"

#include <algorithm>
#include <functional>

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
    if (const std::vector<TKestGridTableHeaderGraphic::TColumnPlace> *Places = Header ? Header->ColumnPlaces() : nullptr) {
        // The header's own record of its last layout, in one sweep.
        for (const auto &Place : *Places)
            if (Wanted(Place.Column, Place.Left, Place.Right, [&] { return Place.Kind != FixedNone; }))
                Columns.push_back(Place.Column);
    } else {
        for (TKestGridColumnBase *Column : View.ShownColumns()) {
            // The header cell as the primitive it is: only its place counts here.
            const TKestGraphicPrimitive *Cell = Column->GetGPrimitive();
            if (!Cell || !Cell->GetVisibility())
                continue;
            const auto IsFixed = [&] {
                return View.GetColumnFixedKind(static_cast<const TKestGridTableColumnBase *>(Column)) != FixedNone;
            };
            if (Wanted(Column, Cell->GetRect().Left, Cell->GetRect().Right, IsFixed))
                Columns.push_back(Column);
        }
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
