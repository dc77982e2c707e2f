/*
 * Moves a segment and finds where two segments, or the lines through them, cross, by solving both
 * parametric forms for their factors Na and Nb.
 */
#include "KestLine.h"

#include "KestTextRoutines.h"

void TKestLine::Translate(int DX, int DY)
{
    P1 = P1 + TPoint(DX, DY);
    P2 = P2 + TPoint(DX, DY);
}

// Parametric form: this line is P1 + na * a, L is L.P1 - nb * b.
TKestLineIntersectType TKestLine::Intersect(const TKestLine &L, TPoint &IntersectionPoint) const
{
    const TPoint A = P2 - P1;
    const TPoint B = L.P1 - L.P2;
    const TPoint C = P1 - L.P1;
    const double Denominator = double(A.Y) * B.X - double(A.X) * B.Y;
    if (Denominator == 0 || !IsFiniteFloat(Denominator))
        return TKestLineIntersectType::NoIntersection;

    // Example: (0,0)-(10,0) against (5,-5)-(5,5) gives A (10,0), B (0,-10), C (-5,5) and
    // Denominator 100, so Na and Nb are both 50 / 100 = 0.5 and the point is (5,0).
    const double Na = (double(B.Y) * C.X - double(B.X) * C.Y) / Denominator;
    IntersectionPoint = P1 + TPoint(RoundHalfEven(A.X * Na), RoundHalfEven(A.Y * Na));
    if (Na < 0 || Na > 1)
        return TKestLineIntersectType::UnboundedIntersection;

    const double Nb = (double(A.X) * C.Y - double(A.Y) * C.X) / Denominator;
    return (Nb >= 0 && Nb <= 1) ? TKestLineIntersectType::BoundedIntersection
                                : TKestLineIntersectType::UnboundedIntersection;
}
