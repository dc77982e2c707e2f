#pragma once

// An exact order of numeric variants for tests, made independently of the grid's own
// comparison: every number as M * 2^E over a scale (1 for integers and doubles, 10,000
// for currency), compared in 128 bits. Holds for doubles with |D| < 2^63 and either 0 or
// |D| >= 2^-8, so that the shifts stay inside 128 bits; ExactlyComparable says which.

#include "KestVariant.h"

#include <cmath>
#include <cstdint>

namespace ExactNumbers {

struct TExact
{
    __int128 Mantissa = 0; // value = Mantissa * 2^Exponent / Scale
    int Exponent = 0;
    int64_t Scale = 1;
};

inline bool ExactlyComparable(double D)
{
    return D == 0 || (std::fabs(D) >= std::ldexp(1.0, -8) && std::fabs(D) < std::ldexp(1.0, 63));
}

inline TExact ToExact(const Variant &Value)
{
    if (Value.IsCurrency())
        return {Value.ToCurrency().Scaled, 0, 10000};
    if (Value.IsInteger())
        return {Value.ToInt64(), 0, 1};
    int Exponent = 0;
    const double Fraction = std::frexp(Value.ToDouble(), &Exponent); // |Fraction| in [0.5, 1)
    return {__int128(std::ldexp(Fraction, 53)), Exponent - 53, 1};
}

// The sign of Left - Right.
inline int Compare(const Variant &Left, const Variant &Right)
{
    TExact L = ToExact(Left), R = ToExact(Right);
    // Cross-multiply by the scales, then bring both to the smaller exponent.
    L.Mantissa *= R.Scale;
    R.Mantissa *= L.Scale;
    const int Low = std::min(L.Exponent, R.Exponent);
    L.Mantissa <<= (L.Exponent - Low);
    R.Mantissa <<= (R.Exponent - Low);
    return (L.Mantissa > R.Mantissa) - (L.Mantissa < R.Mantissa);
}

} // namespace ExactNumbers
