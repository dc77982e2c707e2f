/*
 * Implements a variant value's conversions, equality, hashing and exchange with QVariant, along
 * with a currency amount held as a count of 10,000ths in an int64_t. The conversion methods switch
 * on the stored kind, read text through the local parsers, and end in ThrowConversion when the
 * kind or text does not fit the target. ToInteger and ConvertTo build on the other conversions, so
 * a change there reaches them too. Equality compares numbers of different kinds by exact value,
 * and Hash has to follow it: values that compare equal must produce the same hash.
 */
#include "KestVariant.h"

#include "KestIsoDateTime.h"
#include "KestRounding.h"

#include <QDateTime>
#include <QHashFunctions>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

namespace {

// 2^63 is exact as a double, whereas the largest int64_t is not and would round up to it. Range
// tests therefore use "less than 2^63" instead of comparing with the maximum.
constexpr double TwoPow63 = 9223372036854775808.0;

bool FitsInt64(double Value)
{
    return Value >= -TwoPow63 && Value < TwoPow63; // false for NaN
}

bool IsIntegral(double Value)
{
    // The finite test is needed because trunc leaves an infinity unchanged, which would make it
    // look integral.
    return std::isfinite(Value) && std::trunc(Value) == Value;
}

// The double exactly equals the currency amount (in real numbers, not after rounding).
bool CurrencyEqualsDouble(TCurrency C, double D)
{
    if (!std::isfinite(D))
        return false;
    // Split into whole units and a fraction in [0, 1) of 10,000ths.
    int64_t Whole = C.Scaled / TCurrency::Scale;
    int64_t Part = C.Scaled % TCurrency::Scale;
    // Division truncates towards zero, but the comparison below uses floor, so a negative
    // remainder borrows one unit. For -1.25, Scaled is -12500: Whole -1 and Part -2500 become -2
    // and 7500, matching floor(-1.25) = -2 and the fraction 0.75.
    if (Part < 0) {
        Part += TCurrency::Scale;
        --Whole;
    }
    const double Floor = std::floor(D);
    if (!FitsInt64(Floor) || int64_t(Floor) != Whole)
        return false;
    const double Fraction = D - Floor; // exact
    // fma rounds only once, so a tiny difference is not lost in the product. For 0.25 the result
    // is 0.25 * 10000 - 2500 = 0; the double nearest to 0.1 leaves a small remainder, so it does
    // not equal the currency amount 0.1.
    return std::fma(Fraction, double(TCurrency::Scale), -double(Part)) == 0.0;
}

// Shortest round-trip digits, fixed notation for moderate exponents, else "1.5E20".
template <typename TFloat>
QString FloatText(TFloat Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char Buffer[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same value of
    // this type. TFloat therefore matters: a float 0.1 prints as "0.1", while widening it to
    // double first would bring out extra digits.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific);
    const std::string Scientific(Buffer, Result.ptr);
    const size_t E = Scientific.find('e');
    const int Exponent = std::stoi(Scientific.substr(E + 1));
    std::string Mantissa = Scientific.substr(0, E);
    const bool Negative = Mantissa[0] == '-';
    // The digits without sign and point, together with the exponent, are all the layout below
    // needs: 123.45 arrives as "1.2345e+02" and becomes "12345" with exponent 2.
    std::string Digits;
    for (char C : Mantissa)
        if (C >= '0' && C <= '9')
            Digits += C;
    std::string Text;
    // Three fixed layouts. 0.00015 has exponent -4 and gets three zeros after "0."; 1500 has
    // digits "15" and exponent 3, so two zeros are appended; 123.45 is split after its third
    // digit.
    if (Exponent >= -5 && Exponent < 15) {
        if (Exponent < 0) {
            Text = "0." + std::string(size_t(-Exponent - 1), '0') + Digits;
        } else if (size_t(Exponent + 1) >= Digits.size()) {
            Text = Digits + std::string(size_t(Exponent + 1) - Digits.size(), '0');
        } else {
            Text = Digits.substr(0, size_t(Exponent + 1)) + "." + Digits.substr(size_t(Exponent + 1));
        }
    } else {
        // Appended piece by piece: GCC 12 warns (-Wstringop-overflow, wrongly) about
        // prepending a literal to a temporary string here.
        Text = Digits.substr(0, 1);
        if (Digits.size() > 1)
            Text.append(1, '.').append(Digits, 1);
        Text.append(1, 'E').append(std::to_string(Exponent));
    }
    // Negative zero is printed as plain "0".
    if (Negative && Text != "0")
        Text.insert(Text.begin(), '-');
    return QString::fromLatin1(Text.c_str());
}

QByteArray TrimmedLatin1(const QString &Text)
{
    // Callers hold raw pointers into the result, so they must keep the array in a local variable
    // while parsing. from_chars itself skips no leading white space, hence the trimming.
    return Text.trimmed().toLatin1();
}

bool ParseInt64(const QString &Text, int64_t &Value)
{
    const QByteArray Bytes = TrimmedLatin1(Text);
    const char *Begin = Bytes.constData();
    const char *End = Begin + Bytes.size();
    // from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (Begin != End && *Begin == '+')
        ++Begin;
    const auto Result = std::from_chars(Begin, End, Value);
    // The whole text must be consumed: "12abc" and "2.5" fail. Value may already have been
    // overwritten by then (with 2 for "2.5"), so it is meaningful only when the result is true.
    return Begin != End && Result.ec == std::errc() && Result.ptr == End;
}

bool ParseDouble(const QString &Text, double &Value)
{
    const QByteArray Bytes = TrimmedLatin1(Text);
    const char *Begin = Bytes.constData();
    const char *End = Begin + Bytes.size();
    if (Begin != End && *Begin == '+')
        ++Begin;
    if (Begin == End || !(*Begin == '-' || *Begin == '.' || (*Begin >= '0' && *Begin <= '9')))
        return false; // no "inf" or "nan" words
    const auto Result = std::from_chars(Begin, End, Value);
    // Out-of-range text such as "1e999" fails here through the error code instead of turning into
    // an infinity.
    return Result.ec == std::errc() && Result.ptr == End && std::isfinite(Value);
}

// Plain decimal text ("-12.34567") read exactly into 10,000ths, the fifth decimal
// onwards rounded half to even. False for other forms (exponents are left to the
// floating-point reader).
bool ParseCurrency(const QString &Text, TCurrency &Value, bool &Overflow)
{
    // Overflow tells the caller why false came back: set, the number was too large; untouched, the
    // text has another form and may still suit ParseDouble. The caller must initialise it to
    // false, as nothing here clears it.
    const QByteArray Bytes = TrimmedLatin1(Text);
    const char *P = Bytes.constData();
    const char *End = P + Bytes.size();
    bool Negative = false;
    if (P != End && (*P == '+' || *P == '-'))
        Negative = *P++ == '-';
    unsigned __int128 Scaled = 0;
    int Digits = 0, Decimals = 0;
    bool SeenPoint = false, RoundUp = false, Sticky = false;
    // -1 means that nothing has been dropped yet, which differs from a dropped digit 0.
    int Dropped = -1; // the first digit dropped after the fourth decimal
    for (; P != End; ++P) {
        if (*P == '.' && !SeenPoint) {
            SeenPoint = true;
            continue;
        }
        if (*P < '0' || *P > '9')
            return false;
        ++Digits;
        if (SeenPoint && Decimals == 4) {
            if (Dropped < 0)
                Dropped = *P - '0';
            else if (*P != '0')
                Sticky = true;
            continue;
        }
        Scaled = Scaled * 10 + unsigned(*P - '0');
        if (SeenPoint)
            ++Decimals;
        // Stops long input before the 128-bit accumulator can wrap. The bound is ten times the
        // int64_t maximum, which leaves ample room for the next digit and for the four padding
        // multiplications below.
        if (Scaled > (unsigned __int128)(std::numeric_limits<int64_t>::max()) * 10) {
            Overflow = true;
            return false;
        }
    }
    // Rejects blank text, a lone sign and a lone point, which pass the loop without a digit.
    if (Digits == 0)
        return false;
    // Short fractions are padded to 10,000ths: "12.5" has Scaled 125 and one decimal, and ends as
    // 125000.
    for (; Decimals < 4; ++Decimals)
        Scaled *= 10;
    // An exact half goes to the even neighbour. "12.34565" stays at 123456, "12.34575" rises from
    // 123457 to 123458, and "12.345650001" rises to 123457 because it lies above the half.
    if (Dropped > 5 || (Dropped == 5 && (Sticky || (Scaled & 1))))
        RoundUp = true;
    if (RoundUp)
        ++Scaled;
    // The negative range reaches one unit further. That unit is also why the negation below is
    // done in 128 bits: 2^63 itself does not fit in an int64_t.
    const unsigned __int128 Limit = (unsigned __int128)(std::numeric_limits<int64_t>::max()) + (Negative ? 1 : 0);
    if (Scaled > Limit) {
        Overflow = true;
        return false;
    }
    Value.Scaled = Negative ? int64_t(-(__int128)Scaled) : int64_t(Scaled);
    return true;
}

uint64_t DoubleBits(double Value)
{
    if (Value == 0.0)
        Value = 0.0; // -0 and 0 hash alike
    // NaN has many bit patterns, yet operator== treats them as equal, so they are folded into one
    // before hashing.
    if (std::isnan(Value))
        Value = std::numeric_limits<double>::quiet_NaN();
    uint64_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    return Bits;
}

// Hash groups: kinds that can be equal share a group.
enum class THashGroup : uint8_t { Empty, Null, Boolean, Number, Date, String, Bytes };

size_t HashNumber(double Value, size_t Seed)
{
    // Integral doubles are hashed as qint64, just as Hash does for integers and whole currency
    // amounts, so 5, 5.0 and a currency of 5 meet in the same bucket. Other values, including
    // those beyond the int64_t range, use their bits.
    if (IsIntegral(Value) && FitsInt64(Value))
        return qHashMulti(Seed, uint8_t(THashGroup::Number), qint64(Value));
    return qHashMulti(Seed, uint8_t(THashGroup::Number), quint64(DoubleBits(Value)));
}

} // namespace

// ---------------------------------------------------------------------------------------
// TCurrency

TCurrency TCurrency::FromDouble(double Value)
{
    // The product in a double loses the last digits of large amounts and rounds to 2^63
    // from just beyond the range: a long double holds it to the unit (the default
    // rounding mode rounds half to even).
    const long double Rounded = std::nearbyint(static_cast<long double>(Value) * Scale);
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // throws. An exact half shows the rounding: 0.03125 * 10000 = 312.5 becomes 312, and so
    // 0.0312.
    if (!(Rounded >= -0x1p63L && Rounded < 0x1p63L))
        throw EVariantError("Could not convert variant of type (Double) into type (Currency): overflow");
    return {static_cast<int64_t>(Rounded)};
}

TCurrency TCurrency::FromInt64(int64_t Value)
{
    // The limits are divided rather than the value multiplied, since the product could overflow
    // before being tested. Whole amounts up to 922337203685477 in either direction pass.
    if (Value > std::numeric_limits<int64_t>::max() / Scale || Value < std::numeric_limits<int64_t>::min() / Scale)
        throw EVariantError("Could not convert variant of type (Int64) into type (Currency): overflow");
    return {Value * Scale};
}

QString TCurrency::ToString() const
{
    const bool Negative = Scaled < 0;
    // Taken in 128 bits because the smallest int64_t has no positive counterpart in 64 bits.
    const unsigned __int128 Magnitude = Negative ? (unsigned __int128)(-(__int128)Scaled) : (unsigned __int128)Scaled;
    const uint64_t Whole = uint64_t(Magnitude / Scale);
    uint64_t Part = uint64_t(Magnitude % Scale);
    QString Text = QString::number(Whole);
    if (Part != 0) {
        int Width = 4;
        // Trailing zeros are removed while Width keeps the leading ones: 1.05 has Part 500,
        // reduced to 5 with Width 2, and prints "05" after the point. A whole amount prints no
        // point at all.
        while (Part % 10 == 0) {
            Part /= 10;
            --Width;
        }
        Text += QLatin1Char('.') + QStringLiteral("%1").arg(Part, Width, 10, QLatin1Char('0'));
    }
    // The sign comes from Scaled and not from Whole, which is 0 for amounts such as -0.5.
    return Negative ? QLatin1Char('-') + Text : Text;
}

// ---------------------------------------------------------------------------------------
// Construction and kinds

Variant Variant::Null()
{
    Variant V;
    V.FValue = TNullValue{};
    return V;
}

Variant Variant::FromDateTime(TDateTime Value)
{
    Variant V;
    V.FValue = TDateValue{Value};
    return V;
}

Variant Variant::FromInteger(int64_t Value)
{
    // Picks the narrowest integer kind, so the same number gets the same kind whatever the width
    // of its source.
    if (Value >= std::numeric_limits<int32_t>::min() && Value <= std::numeric_limits<int32_t>::max())
        return Variant(int32_t(Value));
    return Variant(static_cast<long long>(Value));
}

const char *Variant::TypeName(TVarType Type)
{
    switch (Type) {
    case TVarType::varEmpty: return "Empty";
    case TVarType::varNull: return "Null";
    case TVarType::varBoolean: return "Boolean";
    case TVarType::varInteger: return "Integer";
    case TVarType::varInt64: return "Int64";
    case TVarType::varSingle: return "Single";
    case TVarType::varDouble: return "Double";
    case TVarType::varCurrency: return "Currency";
    case TVarType::varDate: return "Date";
    case TVarType::varString: return "String";
    case TVarType::varBytes: return "Bytes";
    }
    return "Unknown";
}

void Variant::ThrowConversion(TVarType Target) const
{
    // Conversions end with this call and have no return after it, so it must throw on every path.
    throw EVariantError(std::string("Could not convert variant of type (") + TypeName(Type()) + ") into type ("
                        + TypeName(Target) + ")");
}

double Variant::NumberAsDouble() const
{
    switch (Type()) {
    case TVarType::varInteger: return std::get<int32_t>(FValue);
    // Integers beyond 2^53 may be rounded here, so operator== and Hash read integers through
    // ToInt64 instead.
    case TVarType::varInt64: return double(std::get<int64_t>(FValue));
    case TVarType::varSingle: return std::get<float>(FValue);
    case TVarType::varDouble: return std::get<double>(FValue);
    case TVarType::varCurrency: return std::get<TCurrency>(FValue).ToDouble();
    case TVarType::varDate: return std::get<TDateValue>(FValue).Days;
    // Other kinds give 0 without an error, booleans included; callers select the kind before
    // relying on the result.
    default: return 0.0;
    }
}

// ---------------------------------------------------------------------------------------
// Conversions

bool Variant::ToBoolean() const
{
    switch (Type()) {
    case TVarType::varEmpty: return false;
    case TVarType::varBoolean: return std::get<bool>(FValue);
    case TVarType::varInteger: return std::get<int32_t>(FValue) != 0;
    case TVarType::varInt64: return std::get<int64_t>(FValue) != 0;
    case TVarType::varCurrency: return std::get<TCurrency>(FValue).Scaled != 0;
    case TVarType::varSingle:
    case TVarType::varDouble:
    // NaN differs from 0 and so converts to true.
    case TVarType::varDate: return NumberAsDouble() != 0.0;
    case TVarType::varString: {
        const QString Text = std::get<QString>(FValue).trimmed();
        if (Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double Number;
        // Numeric text is accepted after the two words, so "0.0" is false and "2" is true. Other
        // text reaches the throw below, as do Null and Bytes.
        if (ParseDouble(Text, Number))
            return Number != 0.0;
        break;
    }
    default: break;
    }
    ThrowConversion(TVarType::varBoolean);
}

int64_t Variant::ToInt64() const
{
    switch (Type()) {
    case TVarType::varEmpty: return 0;
    case TVarType::varBoolean: return std::get<bool>(FValue) ? 1 : 0;
    case TVarType::varInteger: return std::get<int32_t>(FValue);
    case TVarType::varInt64: return std::get<int64_t>(FValue);
    case TVarType::varCurrency: {
        const int64_t Scaled = std::get<TCurrency>(FValue).Scaled;
        int64_t Whole = Scaled / TCurrency::Scale;
        int64_t Part = Scaled % TCurrency::Scale;
        // Shifts to floor form so that one rounding rule serves both signs. For -2.5, -2 and -5000
        // become -3 and 5000; the half with an odd Whole steps up to -2. For 2.5, Whole is 2,
        // already even, and stays.
        if (Part < 0) {
            Part += TCurrency::Scale;
            --Whole;
        }
        if (Part > TCurrency::Scale / 2 || (Part == TCurrency::Scale / 2 && (Whole & 1)))
            ++Whole;
        return Whole;
    }
    case TVarType::varSingle:
    case TVarType::varDouble:
    case TVarType::varDate: {
        const double Value = NumberAsDouble();
        // Checked before rounding because casting an out-of-range double to an integer is
        // undefined; NaN and infinities are refused here too.
        if (!FitsInt64(Value))
            throw EVariantError(std::string("Could not convert variant of type (") + TypeName(Type())
                                + ") into type (Int64): overflow");
        return RoundHalfEven64(Value);
    }
    case TVarType::varString: {
        const QString &Text = std::get<QString>(FValue);
        int64_t Value;
        // The integer reader goes first to keep all 64 bits: 9007199254740993 would lose its last
        // unit in a double. Text such as "2.5" or "1e3" takes the second route and gets the
        // rounding and range check of a Double.
        if (ParseInt64(Text, Value))
            return Value;
        double Number;
        if (ParseDouble(Text, Number))
            return Variant(Number).ToInt64();
        break;
    }
    default: break;
    }
    ThrowConversion(TVarType::varInt64);
}

int32_t Variant::ToInteger() const
{
    const int64_t Value = ToInt64();
    // Rounding has already happened in ToInt64, so the range test applies to the rounded number.
    if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
        throw EVariantError(std::string("Could not convert variant of type (") + TypeName(Type())
                            + ") into type (Integer): overflow");
    return int32_t(Value);
}

double Variant::ToDouble() const
{
    switch (Type()) {
    case TVarType::varEmpty: return 0.0;
    case TVarType::varBoolean: return std::get<bool>(FValue) ? 1.0 : 0.0;
    case TVarType::varInteger:
    case TVarType::varInt64:
    case TVarType::varSingle:
    case TVarType::varDouble:
    case TVarType::varCurrency:
    case TVarType::varDate: return NumberAsDouble();
    case TVarType::varString: {
        double Value;
        if (ParseDouble(std::get<QString>(FValue), Value))
            return Value;
        break;
    }
    default: break;
    }
    ThrowConversion(TVarType::varDouble);
}

TCurrency Variant::ToCurrency() const
{
    switch (Type()) {
    case TVarType::varEmpty: return {};
    // True becomes one whole unit, that is 10,000 in Scaled.
    case TVarType::varBoolean: return TCurrency::FromInt64(std::get<bool>(FValue) ? 1 : 0);
    case TVarType::varInteger:
    case TVarType::varInt64: return TCurrency::FromInt64(ToInt64());
    case TVarType::varCurrency: return std::get<TCurrency>(FValue);
    case TVarType::varSingle:
    case TVarType::varDouble:
    case TVarType::varDate: return TCurrency::FromDouble(NumberAsDouble());
    case TVarType::varString: {
        TCurrency Value;
        bool Overflow = false;
        // Plain decimals are read without passing through a double, so "922337203685477.5807"
        // keeps its last digit. Exponent forms such as "1.5E3" are left to ParseDouble.
        if (ParseCurrency(std::get<QString>(FValue), Value, Overflow))
            return Value;
        double Number;
        // After an overflow the double reader is skipped, so the caller gets the overflow message
        // below instead of a second attempt at the same amount.
        if (!Overflow && ParseDouble(std::get<QString>(FValue), Number))
            return TCurrency::FromDouble(Number);
        if (Overflow)
            throw EVariantError("Could not convert variant of type (String) into type (Currency): overflow");
        break;
    }
    default: break;
    }
    ThrowConversion(TVarType::varCurrency);
}

TDateTime Variant::ToDateTime() const
{
    switch (Type()) {
    case TVarType::varEmpty: return 0.0;
    case TVarType::varInteger:
    case TVarType::varInt64:
    case TVarType::varSingle:
    case TVarType::varDouble:
    case TVarType::varCurrency:
    case TVarType::varDate: return NumberAsDouble();
    case TVarType::varString: {
        TDateTime Value;
        if (TryParseIsoDateTime(std::get<QString>(FValue), Value))
            return Value;
        break;
    }
    default: break;
    }
    ThrowConversion(TVarType::varDate);
}

QString Variant::ToString() const
{
    switch (Type()) {
    case TVarType::varEmpty:
    // Null gives a null string instead of throwing, although the numeric conversions refuse it.
    case TVarType::varNull: return QString();
    case TVarType::varBoolean: return std::get<bool>(FValue) ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::varInteger: return QString::number(std::get<int32_t>(FValue));
    case TVarType::varInt64: return QString::number(std::get<int64_t>(FValue));
    case TVarType::varSingle: return FloatText(std::get<float>(FValue));
    case TVarType::varDouble: return FloatText(std::get<double>(FValue));
    case TVarType::varCurrency: return std::get<TCurrency>(FValue).ToString();
    case TVarType::varDate: {
        const TDateTime Value = std::get<TDateValue>(FValue).Days;
        try {
            const TTimeStamp Stamp = DateTimeToTimeStamp(Value);
            // A value whose date part equals DateDelta is shown as a time alone; otherwise a zero
            // time part leaves the date alone.
            if (Stamp.Date == DateDelta)
                return IsoTimeText(Value);
            return Stamp.Time == 0 ? IsoDateText(Value) : IsoDateTimeText(Value);
        } catch (const EDateTimeError &) {
        }
        break;
    }
    case TVarType::varString: return std::get<QString>(FValue);
    default: break;
    }
    ThrowConversion(TVarType::varString);
}

QByteArray Variant::ToBytes() const
{
    switch (Type()) {
    case TVarType::varEmpty: return QByteArray();
    case TVarType::varBytes: return std::get<QByteArray>(FValue);
    // Text becomes its UTF-8 bytes. Numbers, dates and Null have no byte form here and throw.
    case TVarType::varString: return std::get<QString>(FValue).toUtf8();
    default: break;
    }
    ThrowConversion(TVarType::varBytes);
}

Variant Variant::ConvertTo(TVarType Target) const
{
    // Comes before the next test, so Null to Null or Empty to Empty yields a copy while any other
    // conversion to those two kinds throws.
    if (Target == Type())
        return *this;
    if (Target == TVarType::varEmpty || Target == TVarType::varNull)
        ThrowConversion(Target);
    switch (Target) {
    case TVarType::varBoolean: return Variant(ToBoolean());
    case TVarType::varInteger: return Variant(ToInteger());
    // FromInteger would turn a small value into an Integer, so the long long constructor is called
    // directly.
    case TVarType::varInt64: return Variant(static_cast<long long>(ToInt64()));
    case TVarType::varSingle: {
        const double Value = ToDouble();
        // Only finite values can overflow: an infinity or NaN already held as a Double passes on
        // to float unchanged in meaning.
        if (std::isfinite(Value) && std::fabs(Value) > double(std::numeric_limits<float>::max()))
            throw EVariantError(std::string("Could not convert variant of type (") + TypeName(Type())
                                + ") into type (Single): overflow");
        return Variant(float(Value));
    }
    case TVarType::varDouble: return Variant(ToDouble());
    case TVarType::varCurrency: return Variant(ToCurrency());
    case TVarType::varDate: return FromDateTime(ToDateTime());
    case TVarType::varString: return Variant(ToString());
    case TVarType::varBytes: return Variant(ToBytes());
    default: break;
    }
    ThrowConversion(Target);
}

// ---------------------------------------------------------------------------------------
// Equality and hashing

bool Variant::operator==(const Variant &Other) const
{
    const TVarType A = Type(), B = Other.Type();
    if (IsNumeric() && Other.IsNumeric()) {
        if (IsInteger() && Other.IsInteger())
            return ToInt64() == Other.ToInt64();
        if (IsCurrency() && Other.IsCurrency())
            return std::get<TCurrency>(FValue) == std::get<TCurrency>(Other.FValue);
        if (IsCurrency() || Other.IsCurrency()) {
            const Variant &C = IsCurrency() ? *this : Other;
            const Variant &N = IsCurrency() ? Other : *this;
            const TCurrency Amount = std::get<TCurrency>(C.FValue);
            // Dividing the amount avoids scaling the integer, which could overflow: a currency of
            // 2 has Scaled 20000, with remainder 0 and quotient 2. Any fraction makes the two
            // unequal.
            if (N.IsInteger())
                return Amount.Scaled % TCurrency::Scale == 0 && Amount.Scaled / TCurrency::Scale == N.ToInt64();
            return CurrencyEqualsDouble(Amount, N.NumberAsDouble());
        }
        if (IsFloat() && Other.IsFloat()) {
            const double X = NumberAsDouble(), Y = Other.NumberAsDouble();
            // NaN equals NaN here, against the usual floating-point rule, so that a variant equals
            // its own copy and can be found again as a hash key.
            return X == Y || (std::isnan(X) && std::isnan(Y));
        }
        const Variant &I = IsInteger() ? *this : Other;
        const double D = IsInteger() ? Other.NumberAsDouble() : NumberAsDouble();
        // The double is converted to an integer, not the reverse. Int64 9007199254740993 converted
        // to double would round to 9007199254740992 and wrongly match it. The two tests before the
        // cast keep it defined.
        return IsIntegral(D) && FitsInt64(D) && int64_t(D) == I.ToInt64();
    }
    // Outside the numeric kinds, values of different kinds are never equal: Empty is not Null, and
    // a String "1" is not the Integer 1.
    if (A != B)
        return false;
    switch (A) {
    case TVarType::varEmpty:
    case TVarType::varNull: return true;
    case TVarType::varBoolean: return std::get<bool>(FValue) == std::get<bool>(Other.FValue);
    case TVarType::varDate: {
        const double X = std::get<TDateValue>(FValue).Days, Y = std::get<TDateValue>(Other.FValue).Days;
        return X == Y || (std::isnan(X) && std::isnan(Y));
    }
    case TVarType::varString: return std::get<QString>(FValue) == std::get<QString>(Other.FValue);
    case TVarType::varBytes: return std::get<QByteArray>(FValue) == std::get<QByteArray>(Other.FValue);
    default: return false;
    }
}

size_t Variant::Hash(size_t Seed) const
{
    switch (Type()) {
    case TVarType::varEmpty: return qHash(uint8_t(THashGroup::Empty), Seed);
    case TVarType::varNull: return qHash(uint8_t(THashGroup::Null), Seed);
    case TVarType::varBoolean: return qHashMulti(Seed, uint8_t(THashGroup::Boolean), std::get<bool>(FValue));
    case TVarType::varInteger:
    case TVarType::varInt64: return qHashMulti(Seed, uint8_t(THashGroup::Number), qint64(ToInt64()));
    case TVarType::varCurrency: {
        const int64_t Scaled = std::get<TCurrency>(FValue).Scaled;
        // A whole amount must use the same group and qint64 as an equal integer. Fractional
        // amounts go through their double value, so that 2.5 as a currency and as a Double hash
        // alike.
        if (Scaled % TCurrency::Scale == 0)
            return qHashMulti(Seed, uint8_t(THashGroup::Number), qint64(Scaled / TCurrency::Scale));
        return HashNumber(NumberAsDouble(), Seed);
    }
    case TVarType::varSingle:
    case TVarType::varDouble: return HashNumber(NumberAsDouble(), Seed);
    case TVarType::varDate:
        // Dates have a group of their own and are hashed by bits, with DoubleBits evening out the
        // two zeros and the NaNs that operator== treats as equal.
        return qHashMulti(Seed, uint8_t(THashGroup::Date), quint64(DoubleBits(std::get<TDateValue>(FValue).Days)));
    case TVarType::varString: return qHashMulti(Seed, uint8_t(THashGroup::String), std::get<QString>(FValue));
    case TVarType::varBytes: return qHashMulti(Seed, uint8_t(THashGroup::Bytes), std::get<QByteArray>(FValue));
    }
    return Seed;
}

// Found by argument-dependent lookup, this lets QHash and QSet take Variant as a key.
size_t qHash(const Variant &Value, size_t Seed)
{
    return Value.Hash(Seed);
}

// ---------------------------------------------------------------------------------------
// Qt edges

QVariant Variant::ToQVariant() const
{
    switch (Type()) {
    case TVarType::varEmpty: return QVariant();
    // A null pointer value keeps Null apart from Empty, which becomes an invalid QVariant;
    // FromQVariant maps both back.
    case TVarType::varNull: return QVariant::fromValue(nullptr);
    case TVarType::varBoolean: return QVariant(std::get<bool>(FValue));
    case TVarType::varInteger: return QVariant(int(std::get<int32_t>(FValue)));
    case TVarType::varInt64: return QVariant(qlonglong(std::get<int64_t>(FValue)));
    case TVarType::varSingle: return QVariant(std::get<float>(FValue));
    case TVarType::varDouble:
    // Qt has no currency type, so the amount leaves as a double and comes back through
    // FromQVariant as a Double.
    case TVarType::varCurrency: return QVariant(NumberAsDouble());
    case TVarType::varDate:
        try {
            return QVariant(DateTimeToQDateTime(std::get<TDateValue>(FValue).Days));
        } catch (const EDateTimeError &) {
            // Both ways out of this case return or throw, so control does not run on into the
            // string case.
            throw EVariantError("Could not convert variant of type (Date) into a QDateTime: invalid date");
        }
    case TVarType::varString: return QVariant(std::get<QString>(FValue));
    case TVarType::varBytes: return QVariant(std::get<QByteArray>(FValue));
    }
    return QVariant();
}

Variant Variant::FromQVariant(const QVariant &Value)
{
    if (!Value.isValid())
        return Variant();
    try {
        switch (Value.metaType().id()) {
        case QMetaType::Nullptr: return Null();
        case QMetaType::Bool: return Variant(Value.toBool());
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: return Variant(Value.toInt());
        case QMetaType::UInt:
        case QMetaType::Long:
        // FromInteger chooses the kind by size, so an Int64 holding 5 that travels through
        // QVariant returns as an Integer. The two still compare equal and hash alike.
        case QMetaType::LongLong: return FromInteger(Value.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong U = Value.toULongLong();
            // Unsigned values above the int64_t maximum have no integer kind here and become a
            // Double, which may round them: 2^64 - 1 turns into 2^64.
            if (U <= qulonglong(std::numeric_limits<int64_t>::max()))
                return FromInteger(qint64(U));
            return Variant(double(U));
        }
        case QMetaType::Float: return Variant(Value.toFloat());
        case QMetaType::Double: return Variant(Value.toDouble());
        case QMetaType::QString:
        case QMetaType::QChar: return Variant(Value.toString());
        case QMetaType::QByteArray: return Variant(Value.toByteArray());
        case QMetaType::QDate: return FromDateTime(QDateToDateTime(Value.toDate()));
        case QMetaType::QTime: return FromDateTime(QTimeToDateTime(Value.toTime()));
        case QMetaType::QDateTime: return FromDateTime(QDateTimeToDateTime(Value.toDateTime()));
        default: break;
        }
    } catch (const EDateTimeError &Error) {
        throw EVariantError(std::string("Could not convert a QVariant of type (") + Value.typeName()
                            + ") into a variant: " + Error.what());
    }
    throw EVariantError(std::string("Could not convert a QVariant of type (") + Value.typeName()
                        + ") into a variant");
}

// Has the signature GoogleTest looks for when it prints a value in a failure message. The kind is
// written first because values that look the same may differ in kind.
void PrintTo(const Variant &Value, std::ostream *Os)
{
    *Os << Variant::TypeName(Value.Type());
    if (Value.IsString())
        *Os << " '" << Value.ToString().toStdString() << "'";
    else if (Value.IsBytes())
        *Os << " (" << Value.ToBytes().size() << " bytes)";
    else if (!Value.IsEmptyOrNull()) {
        // ToString throws for a date it cannot represent; catching that here keeps the printer
        // from raising an error of its own.
        try {
            *Os << " " << Value.ToString().toStdString();
        } catch (const EVariantError &) {
            *Os << " (invalid)";
        }
    }
}
