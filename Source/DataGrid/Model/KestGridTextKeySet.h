#pragma once

// A set of texts for the equality test of a filter pass, where most texts looked up are
// not in the set. In front of the table, one bit per signature of a few characters (the
// length, the first and the last two) rejects most of them without hashing the whole
// text; the hash table then tells a text that passes the bits but is not there apart
// without comparing characters.

#include "KestGridHashTable.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <vector>

class TKestGridTextKeySet
{
public:
    void Clear()
    {
        FSignatures.clear();
        FTexts.Clear();
    }

    void Insert(const QString &Text)
    {
        if (!FTexts.Insert(Text, qHash(Text), true).second)
            return;
        if (FSignatures.empty())
            FSignatures.assign(SignatureCount / 64, 0);
        const uint32_t Bit = Signature(Text);
        FSignatures[Bit / 64] |= uint64_t(1) << (Bit % 64);
    }

    bool Contains(const QString &Text) const
    {
        if (FTexts.Size() == 0)
            return false;
        const uint32_t Bit = Signature(Text);
        if (!(FSignatures[Bit / 64] >> (Bit % 64) & 1))
            return false;
        return FTexts.Find(Text, qHash(Text)) != nullptr;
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

    std::vector<uint64_t> FSignatures; // SignatureCount bits, once a text is in the set
    TKestGridHashTable<QString, bool> FTexts;
};
