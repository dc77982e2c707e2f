#pragma once

#include "KestTypes.h"

enum class TKestLineIntersectType { NoIntersection, BoundedIntersection, UnboundedIntersection };

// A segment between two integer points.
struct TKestLine
{
    TPoint P1;
    TPoint P2;

    constexpr TKestLine() = default;
    constexpr TKestLine(int X1, int Y1, int X2, int Y2) : P1(X1, Y1), P2(X2, Y2) {}
    constexpr TKestLine(TPoint A, TPoint B) : P1(A), P2(B) {}

    void Translate(int DX, int DY);
    // Where this line meets L: BoundedIntersection when the crossing lies on both
    // segments, UnboundedIntersection when only on their extensions (the point is
    // written in both cases), NoIntersection for parallel lines (point untouched).
    TKestLineIntersectType Intersect(const TKestLine &L, TPoint &IntersectionPoint) const;

    constexpr bool operator==(const TKestLine &) const = default;
};
