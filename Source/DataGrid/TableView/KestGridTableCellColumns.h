#pragma once

// The columns whose cells the rows hold. A row makes cells only for the shown columns that
// reach into the horizontal range the rows panel shows, widened by half the panel's width
// to each side so that small scrolls make no cells, for the fixed columns that reach into
// the panel itself, and for the focused column (its cell has the keyboard focus wherever
// the view scrolls): a view of thousands of columns makes, lays out and paints cells for
// the few on screen. The rows, their group summaries and the footer follow the set
// whenever it changes.

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

class TKestGridColumnBase;
class TKestGridTableView;

class TKestGridCellColumns
{
public:
    // EveryColumn: the set holds every shown column whatever the range (rows laid out away
    // from the screen).
    explicit TKestGridCellColumns(bool EveryColumn = false) : FEveryColumn(EveryColumn) {}

    // The set anew for the range [ScrollX, ScrollX + Width) of the header's coordinates:
    // always when Force (the columns or their places changed), else only once the range
    // leaves the one the set covers or the focus moved to another column. True when the
    // set changed.
    bool Update(const TKestGridTableView &View, int ScrollX, int Width, bool Force);
    // The column leaves the view: it is no longer in the set.
    void Forget(const TKestGridColumnBase *Column);

    bool Contains(const TKestGridColumnBase *Column) const { return FSet.count(Column) != 0; }
    // In the view's visual order.
    const std::vector<TKestGridColumnBase *> &Columns() const { return FColumns; }

    // A row's cells for exactly the set: frees the cells of other columns (but Keep) and
    // has Make make those missing.
    template <typename TCell, typename TMake>
    void SyncCells(std::map<const TKestGridColumnBase *, TCell *> &Cells, const void *Keep, TMake &&Make) const
    {
        // Mostly the row holds the set already: both in the map's order.
        const auto SameColumn = [](const TKestGridColumnBase *Column, const auto &Entry) { return Column == Entry.first; };
        if (Cells.size() == FOrdered.size() && std::equal(FOrdered.begin(), FOrdered.end(), Cells.begin(), SameColumn))
            return;
        for (auto It = Cells.begin(); It != Cells.end();) {
            if (Contains(It->first) || It->second == Keep) {
                ++It;
                continue;
            }
            TCell *Cell = It->second;
            It = Cells.erase(It);
            delete Cell;
        }
        for (TKestGridColumnBase *Column : FColumns)
            if (Cells.find(Column) == Cells.end())
                Make(Column);
    }

private:
    bool Covers(int ScrollX, int Width) const;

    std::vector<TKestGridColumnBase *> FColumns; // not owned: the view's
    const TKestGridColumnBase *FFocused = nullptr; // not owned: the focused column it holds
    std::unordered_set<const TKestGridColumnBase *> FSet;
    std::vector<const TKestGridColumnBase *> FOrdered; // the set in the order of a map of cells
    int FLeft = 0;
    int FRight = 0;
    bool FValid = false;
    bool FEveryColumn;
};
