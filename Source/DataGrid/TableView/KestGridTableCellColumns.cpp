#include "KestGridTableCellColumns.h"

#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"

#include <algorithm>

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
    std::vector<TKestGridColumnBase *> Columns;
    for (TKestGridColumnBase *Column : View.ShownColumns()) {
        const auto *TableColumn = static_cast<const TKestGridTableColumnBase *>(Column);
        const TKestGridTableColumnGraphic *Header = TableColumn->HeaderCell();
        if (!Header || !Header->GetVisibility())
            continue;
        // A header cell not laid out yet has no place; a fixed one does not scroll, so it
        // only has to reach into the panel itself.
        const TRect R = Header->GetRect();
        if (R.Right <= R.Left)
            continue;
        const bool InPanel = R.Right > 0 && R.Left < Width;
        const bool NearScroll = R.Right > FLeft && R.Left < FRight;
        if (FEveryColumn || Column == Focused ||
            ((InPanel || NearScroll) &&
             (View.GetColumnFixedKind(TableColumn) != FixedNone ? InPanel : NearScroll)))
            Columns.push_back(Column);
    }
    if (Columns == FColumns)
        return false;
    FColumns = std::move(Columns);
    FSet.clear();
    FSet.insert(FColumns.begin(), FColumns.end());
    return true;
}

void TKestGridCellColumns::Forget(const TKestGridColumnBase *Column)
{
    if (FFocused == Column)
        FFocused = nullptr;
    if (!FSet.erase(Column))
        return;
    FColumns.erase(std::find(FColumns.begin(), FColumns.end(), Column));
}
