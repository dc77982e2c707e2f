/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they must stay in the
 * namespace of the geometry types they print.
 */
#pragma once

// Readable geometry in test failure messages.

#include <ostream>

#include "KestTypes.h"

inline void PrintTo(const TRect &R, std::ostream *Os)
{
    *Os << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

inline void PrintTo(const TPoint &P, std::ostream *Os)
{
    *Os << "(" << P.X << ", " << P.Y << ")";
}

inline void PrintTo(const TSize &S, std::ostream *Os)
{
    *Os << "(" << S.cx << ", " << S.cy << ")";
}
