/*
 * Works out a splitter drag in plain numbers, keeping no state and touching no widget. The first
 * function turns two pane rectangles and their size limits into the range open to the bar's
 * top-left corner, the second holds a dragged corner inside that range, and the third converts the
 * dropped position into dock lengths. Pixels and dock lengths are separate scales that meet only
 * in the last step.
 */
#include "KestDockingSplitterLimits.h"

#include <algorithm>

namespace {

// Near and far edge of a rectangle along the bar's direction of movement.
float &NearEdge(TRectF &R, bool HorizontalBar) { return HorizontalBar ? R.Top : R.Left; }
float &FarEdge(TRectF &R, bool HorizontalBar) { return HorizontalBar ? R.Bottom : R.Right; }

} // namespace

TKestDockSplitterLimits CalcPaneSplitterLimits(bool HorizontalBar, const TRectF &First, const TRectF &Second,
                                               const TKestDockMinMaxSize &FirstLimits,
                                               const TKestDockMinMaxSize &SecondLimits)
{
    const float S = KestDockConst::SplitterSize;
    const bool Along = !HorizontalBar; // the panes' axis: widths for a vertical bar
    TKestDockSplitterLimits L;
    L.United = TRectF(std::min(First.Left, Second.Left), std::min(First.Top, Second.Top),
                      std::max(First.Right, Second.Right), std::max(First.Bottom, Second.Bottom));
    L.Allowed = L.United;
    float &Near = NearEdge(L.Allowed, HorizontalBar);
    float &Far = FarEdge(L.Allowed, HorizontalBar);
    const float UnitedNear = NearEdge(L.United, HorizontalBar);
    const float UnitedFar = FarEdge(L.United, HorizontalBar);
    const float UnitedLength = UnitedFar - UnitedNear;
    // Near and Far refer into L.Allowed, so these lines narrow the result itself; across the
    // movement it keeps the united extent. Panes spanning 0 to 400 with minimums of 50 give 50 to
    // 350 - S, as the corner must leave room for the bar too.
    Near += std::max(FirstLimits.GetMinSize(Along), 0.0f);
    Far -= std::max(SecondLimits.GetMinSize(Along) + S, 0.0f);
    if (UnitedLength > FirstLimits.GetMaxSize(Along))
        Far = std::min(Far, UnitedNear + FirstLimits.GetMaxSize(Along));
    if (UnitedLength > SecondLimits.GetMaxSize(Along))
        Near = std::max(Near, UnitedFar - SecondLimits.GetMaxSize(Along) - S);
    L.Room = Near < Far;
    return L;
}

TPointF ClampSplitterTarget(TPointF PressedTopLeft, TPointF Delta, const TRectF &Allowed)
{
    const TPointF Target = PressedTopLeft + Delta;
    // The minimum is taken first so that crossed bounds stay defined; std::clamp requires them in
    // order.
    return {std::max(std::min(Target.X, Allowed.Right), Allowed.Left),
            std::max(std::min(Target.Y, Allowed.Bottom), Allowed.Top)};
}

TKestDockSplitLengths SplitDockLengths(float BarNear, float UnitedNear, float UnitedLength, float FirstLength,
                                       float SecondLength)
{
    if (UnitedLength <= 0)
        return {FirstLength, SecondLength};
    const float S = KestDockConst::SplitterSize;
    // With lengths 100 and 100 - S, Total is 200; a bar at 100 in a united 0 to 400 gives ratio
    // 0.25, so 50 and 150 - S.
    const float Ratio = (BarNear - UnitedNear) / UnitedLength;
    const float Total = FirstLength + SecondLength + S;
    // A bar dropped at either end leaves the pane there at 0, never at a rounding
    // error below it (a negative size would not load back).
    const float First = std::clamp(Ratio * Total, 0.0f, std::max(0.0f, Total - S));
    return {First, std::max(0.0f, Total - First - S)};
}
