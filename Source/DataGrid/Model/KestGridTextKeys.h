#pragma once

// 64-bit keys of texts for the sorts of a column's texts. A key never reverses the order
// of two texts: texts sort by their keys first and are compared in full only where keys
// are equal, so most comparisons touch no text at all. A key holds the units that follow
// the beginning every text of the set shares (TKestGridTextBeginning), as the texts of a
// column often share long beginnings ("Remark number 12 of the log").
//
//   order     key, one byte a unit, 0 bytes after the end
//   ordinal   the unit as it is (ASCII A-Z folded without case); a unit above 0xFE puts
//             0xFF and ends the key, which keeps the order of such texts and leaves them
//             to the full comparison
//   natural   ASCII letters folded; a digit run as the byte of '0', its length without
//             leading zeros and its digits; a unit beyond ASCII has no key

#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>

// A digit as the natural order counts digits: ASCII 0-9 inline, other units by Unicode.
inline bool KestGridIsDigitUnit(QChar C)
{
    const char16_t U = C.unicode();
    return U < 0x80 ? U >= u'0' && U <= u'9' : C.isDigit();
}

// The beginning a set of texts shares, taken as the texts come. With DigitRuns the keys
// start at the start of a digit run that the beginning cuts, as the natural order
// compares a run whole.
class TKestGridTextBeginning
{
public:
    explicit TKestGridTextBeginning(bool DigitRuns) : FDigitRuns(DigitRuns) {}

    void Take(const QString &Text)
    {
        const size_t Index = FCount++;
        if (Index == 0) {
            FFirst = Text;
            FShared = Text.size();
        }
        const qsizetype Common = std::min(FShared, Text.size());
        if (Index > 0 && Common == FShared && QStringView(Text).first(Common) == QStringView(FFirst).first(Common))
            return;
        qsizetype Same = 0;
        while (Same < Common && Text[Same] == FFirst[Same])
            ++Same;
        FShared = Same;
        qsizetype Start = FShared;
        while (FDigitRuns && Start > 0 && KestGridIsDigitUnit(FFirst[Start - 1]))
            --Start;
        if (Index > 0 && Start != FStart)
            FRekeyUpTo = Index;
        FStart = Start;
    }
    // Where the keys start: no text taken differs from another before it.
    qsizetype Start() const { return FStart; }
    // The texts taken before this one were keyed from a later start than Start.
    size_t RekeyUpTo() const { return FRekeyUpTo; }

private:
    bool FDigitRuns;
    QString FFirst;
    size_t FCount = 0;
    qsizetype FShared = 0;
    qsizetype FStart = 0;
    size_t FRekeyUpTo = 0;
};

// The ordinal key of Text, the part after the shared beginning; FoldAscii folds A-Z as
// the ordinal order without case does.
inline uint64_t KestGridOrdinalTextKey(QStringView Text, bool FoldAscii)
{
    uint64_t Key = 0;
    const qsizetype Units = std::min<qsizetype>(Text.size(), 8);
    for (qsizetype I = 0; I < Units; ++I) {
        char16_t U = Text[I].unicode();
        if (U >= 0xFF)
            return Key | uint64_t(0xFF) << (8 * (7 - I));
        if (FoldAscii && U >= u'A' && U <= u'Z')
            U += u'a' - u'A';
        Key |= uint64_t(U) << (8 * (7 - I));
    }
    return Key;
}

// The natural key of Text, the part after the shared beginning; False for a unit beyond
// ASCII within the key (or a digit run too long to hold its length in a byte).
inline bool KestGridNaturalTextKey(QStringView Text, uint64_t &Result)
{
    Result = 0;
    int Bytes = 0;
    const auto Put = [&](uint64_t Byte) {
        if (Bytes < 8)
            Result |= Byte << (8 * (7 - Bytes++));
    };
    for (qsizetype I = 0; I < Text.size() && Bytes < 8;) {
        const char16_t U = Text[I].unicode();
        if (U >= 0x80)
            return false;
        if (U < u'0' || U > u'9') {
            Put(U >= u'A' && U <= u'Z' ? U + (u'a' - u'A') : U);
            ++I;
            continue;
        }
        qsizetype End = I;
        while (End < Text.size() && KestGridIsDigitUnit(Text[End])) {
            if (Text[End].unicode() >= 0x80)
                return false;
            ++End;
        }
        while (I + 1 < End && Text[I] == u'0')
            ++I;
        if (End - I > 255)
            return false;
        Put(u'0');
        Put(uint64_t(End - I));
        for (; I < End; ++I)
            Put(Text[I].unicode());
    }
    return true;
}
