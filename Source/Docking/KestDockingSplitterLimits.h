#pragma once

// The arithmetic of a splitter drag, as pure functions of geometry: how far the bar
// between two panes may go, where a drag puts it, and the dock lengths a drop gives.

#include "KestDockingTypes.h"

struct TKestDockSplitterLimits
{
    TRectF Allowed; // positions the bar's top-left corner may take
    TRectF United;  // the two panes together
    bool Room = false; // false: the bar cannot move
};

// HorizontalBar: the panes lie above (First) and below (Second) the bar; otherwise
// left and right of it.
TKestDockSplitterLimits CalcPaneSplitterLimits(bool HorizontalBar, const TRectF &First, const TRectF &Second,
                                               const TKestDockMinMaxSize &FirstLimits,
                                               const TKestDockMinMaxSize &SecondLimits);

// The bar's new top-left corner for a pointer moved by Delta since the press; the
// lower bound wins when the bounds cross.
TPointF ClampSplitterTarget(TPointF PressedTopLeft, TPointF Delta, const TRectF &Allowed);

struct TKestDockSplitLengths
{
    float First = 0;
    float Second = 0;
};

// Dock lengths of the two panes when the bar's near edge lands at BarNear within the
// united extent UnitedNear .. UnitedNear + UnitedLength; their sum plus the bar stays,
// and neither goes below 0.
TKestDockSplitLengths SplitDockLengths(float BarNear, float UnitedNear, float UnitedLength, float FirstLength,
                                       float SecondLength);
