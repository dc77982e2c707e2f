/*
 * Keeps a set as one 64-bit mask in which the enumerator with value n owns bit n, so set
 * operations are plain bitwise ones.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

// A set of enumeration values (at most 64), the value type behind state and flag sets.
template <typename E>
class TSet
{
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> Items)
    {
        for (E Item : Items)
            FBits |= Bit(Item);
    }

    constexpr bool Contains(E Item) const { return (FBits & Bit(Item)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr TSet &Include(E Item) { FBits |= Bit(Item); return *this; }
    constexpr TSet &Exclude(E Item) { FBits &= ~Bit(Item); return *this; }
    constexpr uint64_t Bits() const { return FBits; }

    constexpr TSet operator+(TSet Other) const { return FromBits(FBits | Other.FBits); }
    // Items found only in Other have no effect: bits 0110 minus 1100 leave 0010.
    constexpr TSet operator-(TSet Other) const { return FromBits(FBits & ~Other.FBits); }
    constexpr TSet operator*(TSet Other) const { return FromBits(FBits & Other.FBits); }
    constexpr bool operator==(const TSet &Other) const = default;

    // Takes the mask unchecked, so bits that match no enumerator still count in IsEmpty and
    // operator==.
    static constexpr TSet FromBits(uint64_t Bits)
    {
        TSet Result;
        Result.FBits = Bits;
        return Result;
    }

private:
    // Item's value must be 0 to 63, since a larger or negative one makes the shift undefined.
    static constexpr uint64_t Bit(E Item) { return uint64_t(1) << static_cast<unsigned>(Item); }
    uint64_t FBits = 0;
};
