#pragma once

#include <cmath>
#include <cstdint>

// Round to the nearest integer with halves to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
// Every conversion from float coordinates to integers in the system goes through here.
inline int64_t RoundHalfEven64(double Value)
{
    const double Floor = std::floor(Value);
    const double Diff = Value - Floor;
    if (Diff > 0.5)
        return static_cast<int64_t>(Floor) + 1;
    if (Diff < 0.5)
        return static_cast<int64_t>(Floor);
    const int64_t Low = static_cast<int64_t>(Floor);
    return (Low % 2 == 0) ? Low : Low + 1;
}

inline int RoundHalfEven(double Value)
{
    return static_cast<int>(RoundHalfEven64(Value));
}

// Cut toward zero.
inline int Trunc(double Value)
{
    return static_cast<int>(Value);
}
