#pragma once

// Variant: the value type the data layer and the grid's model exchange.
//
// Kinds: empty (never assigned), null (a database NULL), Boolean, 32- and 64-bit
// integers, single, double, currency (fixed point, 4 decimals), date-time (days since
// 1899-12-30, see KestDateTime.h), string and bytes. Empty and null are different
// values: a field that was never assigned is empty, a cleared field is null.
//
// Conversions (ToXxx / ConvertTo) follow one table; a conversion that has no answer
// throws EVariantError "Could not convert variant of type (From) into type (To)".
//
//   from \ to   Boolean        Integer/Int64      Double         Currency   Date       String
//   empty       False          0                  0              0          0          ""
//   null        error          error              error          error      error      ""
//   Boolean     itself         1 / 0              1 / 0          1 / 0      error      "True"/"False"
//   integers    <> 0           exact (range)      exact-ish      exact      days       decimal
//   floats      <> 0           round half even    itself         4 places   days       shortest round trip
//   currency    <> 0           round half even    value          itself     days       exact, no trailing 0s
//   date        <> 0           round half even    days           4 places   itself     ISO-8601 text
//   string      True/False/num parsed             parsed         parsed     ISO-8601   itself
//   bytes       error          error              error          error      error      error
//
// Numbers are written and parsed with '.' as the decimal separator whatever the
// locale, so stored values read back the same everywhere. Integral results outside
// the target range throw EVariantError too ("... overflows type (Integer)").
//
// Equality (operator==) and hashing agree, so a Variant can key QHash and
// std::unordered_map: numbers compare by their exact value across kinds (Integer 5,
// Int64 5, Double 5.0 and Currency 5 are one key); Boolean, date-time, string and
// bytes compare only with their own kind; empty equals empty, null equals null;
// a NaN equals a NaN. This is equality, not an order: ordering belongs to the grid.

#include "KestDateTime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

enum class TVarType : uint8_t {
    varEmpty,
    varNull,
    varBoolean,
    varInteger, // 32-bit
    varInt64,
    varSingle,
    varDouble,
    varCurrency,
    varDate,
    varString,
    varBytes,
};

// A failed variant conversion.
class EVariantError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A currency amount: the value times 10,000 in a 64-bit integer.
struct TCurrency
{
    int64_t Scaled = 0;

    static constexpr int64_t Scale = 10000;
    // Rounds to 4 decimals (half to even); throws EVariantError outside the range.
    static TCurrency FromDouble(double Value);
    static TCurrency FromInt64(int64_t Value);
    double ToDouble() const { return double(Scaled) / double(Scale); }
    // Exact decimal text without trailing zeros: "12.5", "-0.0001", "3".
    QString ToString() const;

    bool operator==(const TCurrency &) const = default;
};

class Variant
{
public:
    Variant() = default; // empty
    Variant(bool Value) : FValue(Value) {}
    Variant(int Value) : FValue(int32_t(Value)) {}
    Variant(unsigned Value) : FValue(int64_t(Value)) {}
    Variant(long Value) : FValue(int64_t(Value)) {}
    Variant(long long Value) : FValue(int64_t(Value)) {}
    Variant(float Value) : FValue(Value) {}
    Variant(double Value) : FValue(Value) {}
    Variant(TCurrency Value) : FValue(Value) {}
    Variant(const QString &Value) : FValue(Value) {}
    Variant(QString &&Value) : FValue(std::move(Value)) {}
    Variant(const char *Utf8) : FValue(QString::fromUtf8(Utf8)) {}
    Variant(const QByteArray &Value) : FValue(Value) {}

    static Variant Null();
    static Variant FromDateTime(TDateTime Value);
    // An Integer when the value fits 32 bits, else an Int64.
    static Variant FromInteger(int64_t Value);

    TVarType Type() const { return TVarType(FValue.index()); }
    bool IsEmpty() const { return Type() == TVarType::varEmpty; }
    bool IsNull() const { return Type() == TVarType::varNull; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsBoolean() const { return Type() == TVarType::varBoolean; }
    bool IsInteger() const { return Type() == TVarType::varInteger || Type() == TVarType::varInt64; }
    bool IsFloat() const { return Type() == TVarType::varSingle || Type() == TVarType::varDouble; }
    bool IsCurrency() const { return Type() == TVarType::varCurrency; }
    // Integers, floats and currency.
    bool IsNumeric() const { return IsInteger() || IsFloat() || IsCurrency(); }
    // Integers and Boolean.
    bool IsOrdinal() const { return IsInteger() || IsBoolean(); }
    bool IsDateTime() const { return Type() == TVarType::varDate; }
    bool IsString() const { return Type() == TVarType::varString; }
    bool IsBytes() const { return Type() == TVarType::varBytes; }

    bool ToBoolean() const;
    int32_t ToInteger() const;
    int64_t ToInt64() const;
    // The value of an integer variant, read inline for passes over many rows; False for
    // any other type.
    bool ReadInteger(int64_t &Value) const
    {
        if (const int64_t *Wide = std::get_if<int64_t>(&FValue)) {
            Value = *Wide;
            return true;
        }
        if (const int32_t *Narrow = std::get_if<int32_t>(&FValue)) {
            Value = *Narrow;
            return true;
        }
        return false;
    }
    double ToDouble() const;
    TCurrency ToCurrency() const;
    TDateTime ToDateTime() const;
    QString ToString() const;
    // The stored text itself, for passes over many values; nullptr unless IsString().
    const QString *StringIf() const { return std::get_if<QString>(&FValue); }
    QByteArray ToBytes() const;
    // The value as the given kind, by the table above; nothing converts into empty or null.
    Variant ConvertTo(TVarType Target) const;

    bool operator==(const Variant &Other) const;
    size_t Hash(size_t Seed = 0) const;

    // Qt edges only: empty <-> invalid QVariant, null <-> std::nullptr_t, date-time
    // <-> QDateTime (QDate and QTime are accepted), currency -> double.
    QVariant ToQVariant() const;
    static Variant FromQVariant(const QVariant &Value);

    // "Empty", "Null", "Boolean", "Integer", "Int64", "Single", "Double", "Currency",
    // "Date", "String", "Bytes".
    static const char *TypeName(TVarType Type);

private:
    struct TNullValue
    {
        bool operator==(const TNullValue &) const = default;
    };
    struct TDateValue
    {
        TDateTime Days;
    };
    // The alternatives are in TVarType order: Type() is the index.
    using TStorage = std::variant<std::monostate, TNullValue, bool, int32_t, int64_t, float, double, TCurrency,
                                  TDateValue, QString, QByteArray>;

    [[noreturn]] void ThrowConversion(TVarType Target) const;
    double NumberAsDouble() const; // for Type() numeric or date

    TStorage FValue;
};

size_t qHash(const Variant &Value, size_t Seed = 0);

template <>
struct std::hash<Variant>
{
    size_t operator()(const Variant &Value) const { return Value.Hash(); }
};

// Prints a variant in test failure messages: "Integer 5", "String 'abc'".
void PrintTo(const Variant &Value, std::ostream *Os);
