#include "KestGridCompare.h"

#include "KestDateTime.h"

#include <QCollator>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

// Every integer, single, double and currency value is exact in this type, so numbers of
// different kinds compare through one key and the order stays transitive.
static_assert(std::numeric_limits<long double>::digits >= 64, "mixed numeric comparison needs 64-bit mantissas");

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

// Exact for integers; currency is its scaled value divided by 10,000, which keeps
// distinct amounts distinct and in order.
long double NumberKey(const Variant &Value)
{
    switch (Value.Type()) {
    case TVarType::varInteger:
    case TVarType::varInt64: return static_cast<long double>(Value.ToInt64());
    case TVarType::varCurrency: return static_cast<long double>(Value.ToCurrency().Scaled) / TCurrency::Scale;
    default: return static_cast<long double>(Value.ToDouble());
    }
}

int CompareNumbers(const Variant &Left, const Variant &Right)
{
    if (Left.IsInteger() && Right.IsInteger())
        return Sign(Left.ToInt64(), Right.ToInt64());
    const long double L = NumberKey(Left);
    const long double R = NumberKey(Right);
    const bool LeftNan = std::isnan(L);
    const bool RightNan = std::isnan(R);
    if (LeftNan || RightNan)
        return int(RightNan) - int(LeftNan);
    return Sign(L, R);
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
