#pragma once

// The hash table of passes over many rows: open addressing with each slot's hash kept
// beside its key, so that a probe compares keys only where the hashes agree (comparing
// texts costs more than comparing two numbers). The caller computes the hash, once per
// row. Slots are a power of two, at most half used.
//
//   TKestGridHashTable<Variant, size_t> Last;
//   auto [Record, Inserted] = Last.Insert(Value, Value.Hash(), Position);
//   if (!Inserted) *Record = Position;

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

template <typename TKey, typename TMapped>
class TKestGridHashTable
{
public:
    size_t Size() const { return FCount; }
    void Clear()
    {
        FSlots.clear();
        FMask = 0;
        FCount = 0;
    }

    // The entry of Key, made with Mapped when there is none; and whether it was made.
    std::pair<TMapped *, bool> Insert(const TKey &Key, size_t Hash, TMapped Mapped)
    {
        if (2 * (FCount + 1) > FSlots.size())
            Grow();
        TSlot &Slot = Probe(FSlots, FMask, Key, Hash);
        if (Slot.Used)
            return {&Slot.Mapped, false};
        Slot = TSlot{Hash, Key, std::move(Mapped), true};
        ++FCount;
        return {&Slot.Mapped, true};
    }

    const TMapped *Find(const TKey &Key, size_t Hash) const
    {
        if (FCount == 0)
            return nullptr;
        const TSlot &Slot = Probe(FSlots, FMask, Key, Hash);
        return Slot.Used ? &Slot.Mapped : nullptr;
    }

    // Visit(Key, Mapped) for every entry, in an order that stays while no entry is added.
    template <typename TVisit>
    void ForEach(TVisit &&Visit)
    {
        for (TSlot &Slot : FSlots)
            if (Slot.Used)
                Visit(std::as_const(Slot.Key), Slot.Mapped);
    }

private:
    struct TSlot
    {
        size_t Hash = 0;
        TKey Key{};
        TMapped Mapped{};
        bool Used = false;
    };

    // The slot of Key, or the free slot where it would go.
    template <typename TSlots>
    static auto &Probe(TSlots &Slots, size_t Mask, const TKey &Key, size_t Hash)
    {
        for (size_t I = Hash & Mask;; I = (I + 1) & Mask) {
            auto &Slot = Slots[I];
            if (!Slot.Used || (Slot.Hash == Hash && Slot.Key == Key))
                return Slot;
        }
    }

    void Grow()
    {
        std::vector<TSlot> Old = std::move(FSlots);
        FSlots.assign(std::bit_ceil(std::max<size_t>(16, 4 * (FCount + 1))), TSlot());
        FMask = FSlots.size() - 1;
        for (TSlot &Slot : Old)
            if (Slot.Used)
                Probe(FSlots, FMask, Slot.Key, Slot.Hash) = std::move(Slot);
    }

    std::vector<TSlot> FSlots;
    size_t FMask = 0;
    size_t FCount = 0;
};
