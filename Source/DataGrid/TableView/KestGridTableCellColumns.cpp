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
    // Either range holds the columns the rows need; most columns lie in neither.
    const int Low = std::min(0, FLeft);
    const int High = std::max(Width, FRight);
    std::vector<TKestGridColumnBase *> Columns;
    for (TKestGridColumnBase *Column : View.ShownColumns()) {
        // The header cell as the primitive it is: only its place counts here.
        const TKestGraphicPrimitive *Header = Column->GetGPrimitive();
        if (!Header || !Header->GetVisibility())
            continue;
        // A header cell not laid out yet has no place; a fixed one does not scroll, so it
        // only has to reach into the panel itself.
        const TRect &R = Header->GetRect();
        if (R.Right <= R.Left)
            continue;
        if (!FEveryColumn && Column != Focused) {
            if (R.Right <= Low || R.Left >= High)
                continue;
            const bool Fixed = View.GetColumnFixedKind(static_cast<const TKestGridTableColumnBase *>(Column)) != FixedNone;
            if (Fixed ? R.Right <= 0 || R.Left >= Width : R.Right <= FLeft || R.Left >= FRight)
                continue;
        }
        Columns.push_back(Column);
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
