/*
 * Measures the cursor's distance to the four edges and returns the nearest one that lies within
 * reach and on the permitted side of the border.
 */
#include "KestDockingEdgeRule.h"

#include <cmath>
#include <cstdlib>

#include "KestRounding.h"

TKestDockPanelArea SnapToEdgeArea(const TKestDockEdgeQuery &Query)
{
    const TRect &R = Query.Rect;
    const TPoint P = Query.Point;
    float K = float(RoundHalfEven(Query.Scale));
    float Best = float(RoundHalfEven(20 * Query.Scale));
    const int Margin = RoundHalfEven(20 * Query.Scale);
    // Scaling horizontal distances by height over width puts the borders between sides on the
    // diagonals. In a 400 by 200 rectangle, a point 100 from the left and 60 from the top compares
    // 50 with 60 and gives Left.
    if (Query.Inner && !Query.Floatable) {
        Best = 32000;
        if (R.Width() >= 2 && R.Height() >= 2)
            K = float(R.Height()) / float(R.Width());
    }
    if (R.Width() == 0 || R.Height() == 0)
        return NoDockPanelArea;
    if (Query.Inner ? !R.Contains(P) : !TRect(R.Left - Margin, R.Top - Margin, R.Right + Margin, R.Bottom + Margin).Contains(P))
        return NoDockPanelArea;
    const int Sign = Query.Inner ? 1 : -1;
    struct TEdge
    {
        float Distance;
        int Offset;
        TKestDockPanelArea Area;
    };
    const TEdge Edges[] = {
        {float(std::abs(P.Y - R.Top)), P.Y - R.Top, TKestDockPanelArea::TopDockPanelArea},
        {float(std::abs(R.Bottom - P.Y)), R.Bottom - P.Y, TKestDockPanelArea::BottomDockPanelArea},
        {float(std::abs(P.X - R.Left)) * K, P.X - R.Left, TKestDockPanelArea::LeftDockPanelArea},
        {float(std::abs(R.Right - P.X)) * K, R.Right - P.X, TKestDockPanelArea::RightDockPanelArea},
    };
    TKestDockPanelArea Area = NoDockPanelArea;
    for (const TEdge &E : Edges) {
        // Sign turns offsets round for a root: 5 left of it, the offset -5 becomes 5 and passes,
        // while a point inside fails.
        if (E.Distance < Best && E.Offset * Sign >= 0) {
            Area = E.Area;
            Best = E.Distance;
        }
    }
    return Area;
}
