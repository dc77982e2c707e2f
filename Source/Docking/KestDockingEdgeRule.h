#pragma once

// Which side of a rectangle a dragged panel docks at for a cursor position, as a pure
// function of geometry (screen coordinates). An inner panel is entered from inside
// its rectangle; a root (the site or a floating window) from just outside its border.
// Edges are tried top, bottom, left, right; on equal distances the earlier one wins.

#include "KestDockingTypes.h"

struct TKestDockEdgeQuery
{
    TRect Rect;
    TPoint Point;
    bool Inner = true;      // the rectangle is a panel inside a layout, not a root
    bool Floatable = true;  // the dragged panels may float
    float Scale = 1;        // the dragged panel's control scale
};

// The side, or NoDockPanelArea when the cursor is near no edge. A panel that may not
// float always finds a side inside an inner rectangle, split along its diagonals.
TKestDockPanelArea SnapToEdgeArea(const TKestDockEdgeQuery &Query);
