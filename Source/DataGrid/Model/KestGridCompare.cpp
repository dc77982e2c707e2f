#include "KestGridCompare.h"

#include "KestDateTime.h"

#include <QCollator>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

enum TKindRank { rkEmpty, rkNull, rkBoolean, rkNumber, rkDate, rkString, rkBytes };

TKindRank RankOf(TVarType Type)
{
    switch (Type) {
    case TVarType::varEmpty: return rkEmpty;
    case TVarType::varNull: return rkNull;
    case TVarType::varBoolean: return rkBoolean;
    case TVarType::varInteger:
    case TVarType::varInt64:
    case TVarType::varSingle:
    case TVarType::varDouble:
    case TVarType::varCurrency: return rkNumber;
    case TVarType::varDate: return rkDate;
    case TVarType::varString: return rkString;
    case TVarType::varBytes: return rkBytes;
    }
    return rkBytes;
}

template <typename T>
int Sign(T Left, T Right)
{
    return (Left > Right) - (Left < Right);
}

// The sign of D - N / Scale, exactly, for a double D that is no NaN and a scaled integer
// N (Scale 1 for integers, 10,000 for currency). D splits into its whole part and its
// fraction, both exact; the whole part is compared in 128 bits, and where that leaves it
// open the fraction times Scale is compared as a rounded product and its exact error.
int CompareDoubleToScaled(double D, int64_t N, int64_t Scale)
{
    constexpr double Two63 = 9223372036854775808.0;
    if (D >= Two63)
        return 1;
    if (D < -Two63)
        return -1;
    const double Whole = std::trunc(D);
    const double Fraction = D - Whole;
    const __int128 Rest = __int128(N) - __int128(int64_t(Whole)) * Scale;
    if (Fraction == 0)
        return Sign<__int128>(0, Rest);
    // |Fraction * Scale| < Scale.
    if (Rest >= Scale)
        return -1;
    if (Rest <= -Scale)
        return 1;
    const double Product = Fraction * double(Scale);
    const double Error = std::fma(Fraction, double(Scale), -Product);
    if (Product != double(Rest))
        return Product < double(Rest) ? -1 : 1;
    return Sign(Error, 0.0);
}

// Integers and currency as scaled integers: the value times Scale.
int64_t ScaleOf(const Variant &Value)
{
    return Value.IsCurrency() ? TCurrency::Scale : 1;
}

int64_t ScaledOf(const Variant &Value)
{
    return Value.IsCurrency() ? Value.ToCurrency().Scaled : Value.ToInt64();
}

// By the exact value of each kind: no number passes through a type that rounds it.
int CompareNumbers(const Variant &Left, const Variant &Right)
{
    const bool LeftFloat = Left.IsFloat(), RightFloat = Right.IsFloat();
    if (!LeftFloat && !RightFloat) {
        const int64_t LeftScale = ScaleOf(Left), RightScale = ScaleOf(Right);
        if (LeftScale == RightScale)
            return Sign(ScaledOf(Left), ScaledOf(Right));
        return Sign(__int128(ScaledOf(Left)) * RightScale, __int128(ScaledOf(Right)) * LeftScale);
    }
    const double L = LeftFloat ? Left.ToDouble() : 0, R = RightFloat ? Right.ToDouble() : 0;
    const bool LeftNan = LeftFloat && std::isnan(L), RightNan = RightFloat && std::isnan(R);
    if (LeftNan || RightNan)
        return int(RightNan) - int(LeftNan);
    if (LeftFloat && RightFloat)
        return Sign(L, R);
    if (LeftFloat)
        return CompareDoubleToScaled(L, ScaledOf(Right), ScaleOf(Right));
    return -CompareDoubleToScaled(R, ScaledOf(Left), ScaleOf(Left));
}

// A date-time as (class, day, millisecond): class 0 NaN, 1 below the valid dates,
// 2 valid, 3 above; outside the valid dates the raw number orders.
struct TDateKey
{
    int Class = 0;
    double Raw = 0;
    int64_t Day = 0;
    int64_t MSec = 0;
};

TDateKey DateKey(TDateTime Value)
{
    TDateKey Key;
    if (std::isnan(Value))
        return Key;
    try {
        const TTimeStamp Stamp = DateTimeToTimeStamp(Value);
        Key.Class = 2;
        Key.Day = Stamp.Date;
        Key.MSec = Stamp.Time;
    } catch (const EDateTimeError &) {
        Key.Class = Value < 0 ? 1 : 3;
        Key.Raw = Value;
    }
    return Key;
}

int CompareDates(TDateTime Left, TDateTime Right)
{
    const TDateKey L = DateKey(Left);
    const TDateKey R = DateKey(Right);
    if (L.Class != R.Class)
        return Sign(L.Class, R.Class);
    if (L.Class != 2)
        return Sign(L.Raw, R.Raw);
    if (L.Day != R.Day)
        return Sign(L.Day, R.Day);
    return Sign(L.MSec, R.MSec);
}

char16_t AsciiLower(char16_t C)
{
    return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C;
}

int CompareOrdinal(QStringView Left, QStringView Right, bool FoldAscii)
{
    const qsizetype Common = std::min(Left.size(), Right.size());
    for (qsizetype I = 0; I < Common; ++I) {
        char16_t L = Left[I].unicode();
        char16_t R = Right[I].unicode();
        if (FoldAscii) {
            L = AsciiLower(L);
            R = AsciiLower(R);
        }
        if (L != R)
            return int(L) - int(R);
    }
    return int(Left.size() - Right.size());
}

// The collator of the current default locale, made again when the default changes.
const QCollator &CurrentCollator()
{
    thread_local QCollator Collator;
    thread_local QLocale Locale = Collator.locale();
    const QLocale Current;
    if (Current != Locale) {
        Locale = Current;
        Collator = QCollator(Current);
    }
    return Collator;
}

} // namespace

QString FoldCase(const QString &Text, bool CaseSensitivity, bool LocaleAware)
{
    if (CaseSensitivity)
        return Text;
    if (LocaleAware)
        return QLocale().toLower(Text);
    QString Folded = Text;
    for (QChar &C : Folded)
        C = QChar(AsciiLower(C.unicode()));
    return Folded;
}

int CompareStrings(QStringView Left, QStringView Right, bool CaseSensitivity, bool LocaleAware)
{
    if (!LocaleAware)
        return CompareOrdinal(Left, Right, !CaseSensitivity);
    if (CaseSensitivity)
        return CurrentCollator().compare(Left, Right);
    return CurrentCollator().compare(QLocale().toLower(Left.toString()), QLocale().toLower(Right.toString()));
}

int CompareVariantArrays(const QByteArray &Left, const QByteArray &Right)
{
    if (Left.size() != Right.size())
        return Left.size() < Right.size() ? -1 : 1;
    if (Left.isEmpty())
        return 0;
    const int Result = std::memcmp(Left.constData(), Right.constData(), size_t(Left.size()));
    return (Result > 0) - (Result < 0);
}

int CompareValues(const Variant &Left, const Variant &Right, bool CaseSensitivity, bool LocaleAware)
{
    const TKindRank LeftRank = RankOf(Left.Type());
    const TKindRank RightRank = RankOf(Right.Type());
    if (LeftRank != RightRank)
        return LeftRank < RightRank ? -1 : 1;
    switch (LeftRank) {
    case rkEmpty:
    case rkNull: return 0;
    case rkBoolean: return Sign(Left.ToBoolean(), Right.ToBoolean());
    case rkNumber: return CompareNumbers(Left, Right);
    case rkDate: return CompareDates(Left.ToDateTime(), Right.ToDateTime());
    case rkString: return CompareStrings(Left.ToString(), Right.ToString(), CaseSensitivity, LocaleAware);
    case rkBytes: return CompareVariantArrays(Left.ToBytes(), Right.ToBytes());
    }
    return 0;
}
