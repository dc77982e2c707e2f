#pragma once

// A set of texts for the equality test of a filter pass, where most texts looked up are
// not in the set. In front of the table, one bit per signature of a few characters (the
// length, the first and the last two) rejects most of them without hashing the whole
// text; the table keeps each slot's hash beside its text, so that a text that passes the
// bits but is not there is still told apart without comparing characters.

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

class TKestGridTextKeySet
{
public:
    void Clear()
    {
        FSignatures.clear();
        FSlots.clear();
        FMask = 0;
        FCount = 0;
    }

    void Insert(const QString &Text)
    {
        if (2 * (FCount + 1) > FSlots.size())
            Grow();
        if (!Place(TSlot{qHash(Text), Text, true}))
            return;
        ++FCount;
        if (FSignatures.empty())
            FSignatures.assign(SignatureCount / 64, 0);
        const uint32_t Bit = Signature(Text);
        FSignatures[Bit / 64] |= uint64_t(1) << (Bit % 64);
    }

    bool Contains(const QString &Text) const
    {
        if (FCount == 0)
            return false;
        const uint32_t Bit = Signature(Text);
        if (!(FSignatures[Bit / 64] >> (Bit % 64) & 1))
            return false;
        const size_t Hash = qHash(Text);
        for (size_t I = Hash & FMask;; I = (I + 1) & FMask) {
            const TSlot &Slot = FSlots[I];
            if (!Slot.Used)
                return false;
            if (Slot.Hash == Hash && Slot.Text == Text)
                return true;
        }
    }

private:
    static constexpr uint32_t SignatureCount = 1 << 16;

    static uint32_t Signature(const QString &Text)
    {
        const size_t Size = size_t(Text.size());
        const QChar *Chars = Text.constData();
        uint32_t Mix = uint32_t(Size) * 0x9E3779B1u;
        if (Size > 0)
            Mix ^= Chars[0].unicode() * 0x85EBCA77u ^ Chars[Size - 1].unicode() * 0xC2B2AE3Du;
        if (Size > 1)
            Mix ^= Chars[Size - 2].unicode() * 0x27D4EB2Fu;
        Mix ^= Mix >> 15;
        Mix *= 0x2C1B3C6Du;
        return Mix >> 16;
    }

    struct TSlot
    {
        size_t Hash = 0;
        QString Text;
        bool Used = false;
    };

    // False when the text is there already.
    bool Place(TSlot Slot)
    {
        for (size_t I = Slot.Hash & FMask;; I = (I + 1) & FMask) {
            TSlot &Target = FSlots[I];
            if (!Target.Used) {
                Target = std::move(Slot);
                return true;
            }
            if (Target.Hash == Slot.Hash && Target.Text == Slot.Text)
                return false;
        }
    }

    void Grow()
    {
        std::vector<TSlot> Old = std::move(FSlots);
        FSlots.assign(std::bit_ceil(std::max<size_t>(16, 4 * (FCount + 1))), TSlot());
        FMask = FSlots.size() - 1;
        for (TSlot &Slot : Old)
            if (Slot.Used)
                Place(std::move(Slot));
    }

    std::vector<uint64_t> FSignatures; // SignatureCount bits, once a text is in the set
    std::vector<TSlot> FSlots;         // a power of two, at most half used
    size_t FMask = 0;
    size_t FCount = 0;
};
