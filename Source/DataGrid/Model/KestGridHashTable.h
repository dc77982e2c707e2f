#pragma once

// The hash table of passes over many rows. The entries lie in one array in the order they
// were added; the index over them is open addressing of 8-byte slots (part of the hash
// and the entry's number), small enough to stay in cache, and a probe compares keys only
// where the hash parts agree (comparing texts costs more than comparing two numbers).
// The caller computes the hash, once per row.
//
//   TKestGridHashTable<Variant, size_t> Last;
//   *Last.Insert(Value, Value.Hash(), 0).first = Position; // valid until the next Insert

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename TKey, typename TMapped>
class TKestGridHashTable
{
public:
    size_t Size() const { return FEntries.size(); }
    void Clear()
    {
        FEntries.clear();
        FHashes.clear();
        FSlots.clear();
    }

    // The entry of Key, made with Mapped when there is none; and whether it was made.
    // The pointer is valid until the next Insert.
    std::pair<TMapped *, bool> Insert(const TKey &Key, size_t Hash, TMapped Mapped)
    {
        if (2 * (FEntries.size() + 1) > FSlots.size())
            Grow();
        TSlot &Slot = FSlots[Probe(Key, Hash)];
        if (Slot.Entry != 0)
            return {&FEntries[Slot.Entry - 1].second, false};
        FEntries.emplace_back(Key, std::move(Mapped));
        FHashes.push_back(Hash);
        Slot = TSlot{Tag(Hash), uint32_t(FEntries.size())};
        return {&FEntries.back().second, true};
    }

    const TMapped *Find(const TKey &Key, size_t Hash) const
    {
        if (FEntries.empty())
            return nullptr;
        const TSlot &Slot = FSlots[Probe(Key, Hash)];
        return Slot.Entry != 0 ? &FEntries[Slot.Entry - 1].second : nullptr;
    }

    // Visit(Key, Mapped) for every entry in the order they were added.
    template <typename TVisit>
    void ForEach(TVisit &&Visit)
    {
        for (auto &[Key, Mapped] : FEntries)
            Visit(std::as_const(Key), Mapped);
    }

private:
    struct TSlot
    {
        uint32_t HashTag = 0;
        uint32_t Entry = 0; // the entry's number + 1; 0 for a free slot
    };

    static uint32_t Tag(size_t Hash) { return uint32_t(uint64_t(Hash) >> 32) ^ uint32_t(Hash); }

    // The slot of Key, or the free slot where it would go.
    size_t Probe(const TKey &Key, size_t Hash) const
    {
        const size_t Mask = FSlots.size() - 1;
        const uint32_t HashTag = Tag(Hash);
        for (size_t I = Hash & Mask;; I = (I + 1) & Mask) {
            const TSlot &Slot = FSlots[I];
            if (Slot.Entry == 0 || (Slot.HashTag == HashTag && FEntries[Slot.Entry - 1].first == Key))
                return I;
        }
    }

    // Doubles the slots (at least 16) and places every entry again by its own hash.
    void Grow()
    {
        std::vector<TSlot> Old = std::move(FSlots);
        FSlots.assign(std::max<size_t>(16, 2 * Old.size()), TSlot());
        const size_t Mask = FSlots.size() - 1;
        for (const TSlot &Slot : Old) {
            if (Slot.Entry == 0)
                continue;
            size_t I = FHashes[Slot.Entry - 1] & Mask;
            while (FSlots[I].Entry != 0)
                I = (I + 1) & Mask;
            FSlots[I] = Slot;
        }
    }

    std::vector<std::pair<TKey, TMapped>> FEntries;
    std::vector<size_t> FHashes; // by entry, for growing
    std::vector<TSlot> FSlots;   // a power of two, at most half used
};
