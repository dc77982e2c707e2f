#pragma once

// One LIKE pattern of a filter: a regular expression that holds where it finds a non-empty
// match anywhere in a text. Most patterns typed are a plain text, perhaps anchored, and
// are answered without the expression:
//
//   pattern   holds where the text                          expression
//   abc       contains abc (any code units)                 never compiled: any length works
//   ^abc      starts with abc                               compiled for its errors only
//   abc$      ends with abc, or with abc and a final \n     compiled for its errors only
//   ^abc$     is abc, or abc and a final \n                 compiled for its errors only
//
// where abc is the pattern with its escaped characters as themselves (C\+\+ is C++). An
// empty abc matches nothing (^, $ and ^$ find only empty matches). The anchored forms hold
// only on valid UTF-16, as the expression does: it matches nothing in a text with an
// unpaired surrogate. Every other pattern goes through the expression.

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TKestGridLikePattern
{
public:
    enum TKind : uint8_t { LikeNever, LikeAnywhere, LikePrefix, LikeSuffix, LikeWhole, LikeExpression };

    TKestGridLikePattern() = default;
    explicit TKestGridLikePattern(const QString &Pattern);

    // False where the pattern is no valid expression (Expression() tells why); a plain
    // text is always valid.
    bool IsValid() const { return FKind == LikeAnywhere || FKind == LikeNever || FExpression.isValid(); }
    const QRegularExpression &Expression() const { return FExpression; }
    TKind GetKind() const { return FKind; }
    bool IsPlain() const { return FKind != LikeExpression; }
    // The text a plain kind searches for.
    QStringView GetText() const { return FText; }

    bool Matches(QStringView Text) const
    {
        switch (FKind) {
        case LikeNever: return false;
        case LikeAnywhere: return Contains(Text, FText);
        case LikePrefix: return Text.startsWith(FText) && Text.isValidUtf16();
        case LikeSuffix: return (Text.endsWith(FText) || EndsWithLine(Text)) && Text.isValidUtf16();
        case LikeWhole:
            return Text.size() - FText.size() <= 1 && Text.startsWith(FText) &&
                   (Text.size() == FText.size() || Text.back() == u'\n');
        case LikeExpression: break;
        }
        return ExpressionMatches(Text);
    }

    // Whether Text holds Needle (non-empty) at some place, comparing code units.
    static bool Contains(QStringView Text, QStringView Needle)
    {
        const qsizetype Length = Needle.size();
        const qsizetype LastStart = Text.size() - Length;
        if (LastStart < 0)
            return false;
        const char16_t *Data = Text.utf16();
        const char16_t *Want = Needle.utf16();
        const char16_t First = Want[0];
        const char16_t Last = Want[Length - 1];
        const auto InnerEqual = [&](qsizetype At) {
            return Length <= 2 || std::memcmp(Data + At + 1, Want + 1, size_t(Length - 2) * sizeof(char16_t)) == 0;
        };
        qsizetype At = 0;
#if defined(__SSE2__)
        // Eight starts at a time: those whose first and last code units both match.
        const __m128i FirstUnits = _mm_set1_epi16(short(First));
        const __m128i LastUnits = _mm_set1_epi16(short(Last));
        for (; At + 8 <= LastStart + 1; At += 8) {
            const __m128i Firsts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Data + At));
            const __m128i Lasts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Data + At + Length - 1));
            unsigned Mask = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi16(Firsts, FirstUnits), _mm_cmpeq_epi16(Lasts, LastUnits))));
            while (Mask != 0) {
                const int Bit = std::countr_zero(Mask);
                if (InnerEqual(At + Bit / 2))
                    return true;
                Mask &= ~(3u << Bit);
            }
        }
#endif
        for (; At <= LastStart; ++At)
            if (Data[At] == First && Data[At + Length - 1] == Last && InnerEqual(At))
                return true;
        return false;
    }

private:
    // Text is abc and a final line feed, its $ matching before that.
    bool EndsWithLine(QStringView Text) const { return Text.endsWith(u'\n') && Text.chopped(1).endsWith(FText); }
    bool ExpressionMatches(QStringView Text) const;

    TKind FKind = LikeNever;
    QString FText; // the plain text; empty unless a plain kind
    QRegularExpression FExpression; // unless LikeAnywhere or LikeNever
};
