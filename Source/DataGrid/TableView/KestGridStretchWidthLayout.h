#pragma once

// Distributes a width over columns with minimum and maximum widths (the automatic column
// width). Each pass shares what is left among the columns still open in proportion to
// their current widths, with cumulative rounding so the shares add up exactly:
//
//   share(i) = round((G + w_i) x A / C) - round(G x A / C),  G = widths before i
//
// A column whose share falls to its minimum (or rises to its maximum; the maximum wins
// when both apply) takes that bound and leaves the distribution; the next pass shares
// the rest. A pass without clamps is followed by one final pass that assigns the shares.
// Columns marked Ignore keep their widths. A width to fill of 0 or less, or open columns
// whose widths sum to 0, leave every width as it is (nothing to share in proportion to).

#include <cstddef>
#include <vector>

class TKestGridStretchWidthLayout
{
public:
    struct TKestGridStretchWidthInfo
    {
        TKestGridStretchWidthInfo(int AMinWidth, int AMaxWidth, int AWidth, bool AIgnore)
            : MinWidth(AMinWidth), MaxWidth(AMaxWidth), Width(AWidth), Ignore(AIgnore)
        {
        }
        int MinWidth;
        int MaxWidth;
        int Width;         // the current width; the final width after Execute
        int NewWidth = -1; // -1 while unassigned
        bool Ignore;       // keep the current width; every info carries True after Execute
    };

    void AddColumnInfo(int MinWidth, int MaxWidth, int Width, bool Ignore);
    int GetInfoCount() const { return int(FInfoList.size()); }
    TKestGridStretchWidthInfo &GetInfoByIndex(int Index) { return FInfoList.at(size_t(Index)); }
    // The sum of Width over all infos, ignored ones included.
    int GetWidthSum() const;
    void SetViewWidth(int Width) { FViewWidth = Width; }
    int GetViewWidth() const { return FViewWidth; }
    void Execute();

private:
    std::vector<TKestGridStretchWidthInfo> FInfoList;
    int FViewWidth = 0;
};
