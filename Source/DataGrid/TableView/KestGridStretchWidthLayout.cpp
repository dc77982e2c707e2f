/*
 * Settles widths pass by pass with two running totals: A, the width still to hand out, and C, the
 * summed current widths of the columns still open. Columns and view width must be set before
 * Execute; the results are then read from Width.
 */
#include "KestGridStretchWidthLayout.h"

#include "KestRounding.h"

#include <numeric>

void TKestGridStretchWidthLayout::AddColumnInfo(int MinWidth, int MaxWidth, int Width, bool Ignore)
{
    FInfoList.emplace_back(MinWidth, MaxWidth, Width, Ignore);
}

int TKestGridStretchWidthLayout::GetWidthSum() const
{
    return std::accumulate(FInfoList.begin(), FInfoList.end(), 0,
                           [](int Sum, const TKestGridStretchWidthInfo &Info) { return Sum + Info.Width; });
}

void TKestGridStretchWidthLayout::Execute()
{
    long long A = FViewWidth;
    long long C = GetWidthSum();
    for (TKestGridStretchWidthInfo &Info : FInfoList)
        if (Info.Ignore) {
            Info.NewWidth = Info.Width;
            A -= Info.Width;
            C -= Info.Width;
        }
    // Nothing to fill, or nothing to share in proportion to: every width stays.
    const bool CanShare = FViewWidth > 0 && C > 0;
    bool FinalPass = false;
    while (CanShare && C > 0) {
        // Both totals are frozen for the pass, so a clamp affects shares only from the next pass
        // on. Widths 100 and 100 in a view of 300, the first with maximum 120: both shares are
        // 150, the first closes at 120, and the second then gets 180 x 100 / 100 = 180.
        const double E = double(A);
        const double F = double(C);
        long long G = 0;
        bool Changed = false;
        for (TKestGridStretchWidthInfo &Info : FInfoList) {
            if (Info.NewWidth != -1)
                continue;
            const int D = RoundHalfEven((G + Info.Width) * E / F) - RoundHalfEven(G * E / F);
            if (FinalPass) {
                Info.NewWidth = D;
            } else {
                if (D <= Info.MinWidth) {
                    Info.NewWidth = Info.MinWidth;
                    A -= Info.MinWidth;
                    C -= Info.Width;
                    Changed = true;
                }
                // With minimum 80, maximum 60 and a share of 70, A loses 80 above, regains it here
                // and loses 60. C was already reduced and must not be reduced twice.
                if (D >= Info.MaxWidth || Info.NewWidth > Info.MaxWidth) {
                    // The maximum wins over a minimum set just before, a share below both
                    // included.
                    if (Info.NewWidth != -1)
                        A += Info.NewWidth;
                    else
                        C -= Info.Width;
                    Info.NewWidth = Info.MaxWidth;
                    A -= Info.MaxWidth;
                    Changed = true;
                }
            }
            G += Info.Width;
        }
        if (!Changed) {
            if (FinalPass)
                break;
            FinalPass = true;
        }
    }
    // With every column ignored, a second Execute changes no width.
    for (TKestGridStretchWidthInfo &Info : FInfoList) {
        Info.Ignore = true;
        if (Info.NewWidth != -1)
            Info.Width = Info.NewWidth;
    }
}
