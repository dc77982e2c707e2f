#pragma once

// Sorts unsigned 64-bit keys ascending, in place, one byte a pass from the lowest (least
// significant digit first, each pass stable), skipping the bytes that every key shares:
// a few linear passes where a comparison sort of a million keys takes many times as long.
// Keys already in the order of their bytes below FirstByte skip those bytes' passes: the
// passes are stable, so the order they would make stands.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

inline void RadixSortKeys(std::span<uint64_t> Keys, int FirstByte = 0)
{
    const size_t N = Keys.size();
    if (N < 2)
        return;
    std::array<std::array<size_t, 256>, 8> Counts{};
    for (const uint64_t Key : Keys)
        for (int Byte = FirstByte; Byte < 8; ++Byte)
            ++Counts[size_t(Byte)][(Key >> (8 * Byte)) & 0xFF];
    std::unique_ptr<uint64_t[]> Scratch;
    uint64_t *From = Keys.data();
    for (int Byte = FirstByte; Byte < 8; ++Byte) {
        std::array<size_t, 256> &Count = Counts[size_t(Byte)];
        if (Count[(From[0] >> (8 * Byte)) & 0xFF] == N)
            continue;
        if (!Scratch)
            Scratch.reset(new uint64_t[N]);
        uint64_t *To = From == Keys.data() ? Scratch.get() : Keys.data();
        size_t Start = 0;
        for (size_t &C : Count)
            Start += std::exchange(C, Start);
        for (size_t I = 0; I < N; ++I)
            To[Count[(From[I] >> (8 * Byte)) & 0xFF]++] = From[I];
        From = To;
    }
    if (From != Keys.data())
        std::copy(From, From + N, Keys.data());
}
