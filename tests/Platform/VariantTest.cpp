/*
 * Checks Variant through tables of values: conversion between kinds, error texts, equality and
 * hashing, the way to QVariant and back, and move assignment. Small helpers build 64-bit, currency
 * and date values, and ExpectSame compares kind and value together, since == alone accepts equal
 * numbers of different kinds. The tests share no state and can run in any order. Loops over a
 * table add a trace or print the values, so that a failure tells which entry it came from.
 */
#include "KestVariant.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// The long long argument makes a 64-bit variant even of a small number: Int64(5) and Variant(5)
// are equal in value but differ in kind.
Variant Int64(long long Value)
{
    return Variant(Value);
}

// Goes through text so that a fraction such as 0.1 never passes through a double. The result
// counts ten-thousandths: "12.5" becomes 125000.
Variant Money(const char *Text)
{
    return Variant(Variant(Text).ToCurrency());
}

// Days count from 1899-12-30 as day 0 and the fraction is the time of day, so 45351.25 is
// 2024-02-29 06:00. Before day 0 the fraction still runs forward from midnight: -1.25 is day -1,
// 1899-12-29, at 06:00.
Variant Date(double Days)
{
    return Variant::FromDateTime(Days);
}

// One row of the conversion table. Expected carries the kind as well as the value, so a right
// number of the wrong kind fails the row.
struct TConversionCase
{
    Variant From;
    TVarType To;
    std::optional<Variant> Expected; // nullopt: the conversion fails
};

// A Variant that compares by kind and value, so 5 and 5.0 are told apart here.
void ExpectSame(const Variant &Actual, const Variant &Expected)
{
    // Both checks are needed: the value check alone would take 5.0 for 5, and the kind check alone
    // would take 4 for 5. They are EXPECTs, so one failure shows both results.
    EXPECT_EQ(Actual.Type(), Expected.Type()) << ::testing::PrintToString(Actual);
    EXPECT_EQ(Actual, Expected) << ::testing::PrintToString(Actual);
}

} // namespace

TEST(VariantTest, ConvertsByTheTableAndRefusesWhatHasNoAnswer)
{
    using enum TVarType;
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Some rows worked out: "12.34565" is 123456.5 ten-thousandths, a tie that goes to the even
    // 123456, while "12.34575" is 123457.5 and goes to 123458. "12.345651" lies past the tie and
    // rounds up to 123457. Currency is held in a signed 64-bit count, so -922337203685477.5808 is
    // its lowest value and the same number without the sign is one step too high. The date with
    // 1.5 / 86400 adds one and a half seconds, given as a part of a day.
    const TConversionCase Cases[] = {
        // empty and null
        {Variant(), varBoolean, Variant(false)},
        {Variant(), varInteger, Variant(0)},
        {Variant(), varDouble, Variant(0.0)},
        {Variant(), varString, Variant("")},
        {Variant::Null(), varString, Variant("")},
        {Variant::Null(), varDouble, std::nullopt},
        {Variant::Null(), varInteger, std::nullopt},
        {Variant::Null(), varBoolean, std::nullopt},
        {Variant(5), varEmpty, std::nullopt},
        {Variant(5), varNull, std::nullopt},
        // Boolean
        {Variant(true), varInteger, Variant(1)},
        {Variant(true), varDouble, Variant(1.0)},
        {Variant(false), varString, Variant("False")},
        {Variant(true), varDate, std::nullopt},
        // integers
        {Variant(5), varString, Variant("5")},
        {Variant(0), varBoolean, Variant(false)},
        {Variant(-7), varBoolean, Variant(true)},
        {Variant(5), varCurrency, Variant(TCurrency{50000})},
        {Variant(std::numeric_limits<int32_t>::min()), varInt64, Int64(std::numeric_limits<int32_t>::min())},
        {Int64(1LL << 40), varInteger, std::nullopt},
        {Int64(1LL << 40), varString, Variant("1099511627776")},
        {Int64(std::numeric_limits<int64_t>::max()), varCurrency, std::nullopt},
        // floating point: integers round half to even
        {Variant(2.5), varInteger, Variant(2)},
        {Variant(3.5), varInteger, Variant(4)},
        {Variant(-2.5), varInteger, Variant(-2)},
        {Variant(1e20), varInt64, std::nullopt},
        {Variant(NaN), varInteger, std::nullopt},
        {Variant(0.1), varString, Variant("0.1")},
        {Variant(-1234567.0), varString, Variant("-1234567")},
        {Variant(1e20), varString, Variant("1E20")},
        {Variant(1.5e-7), varString, Variant("1.5E-7")},
        {Variant(0.000123), varString, Variant("0.000123")},
        {Variant(0.1f), varString, Variant("0.1")},
        {Variant(0.03125), varCurrency, Variant(TCurrency{312})}, // 312.5 10,000ths: ties go to even
        {Variant(0.09375), varCurrency, Variant(TCurrency{938})},
        // just beyond the range, though the product in a double rounds to -2^63
        {Variant(-922337203685477.625), varCurrency, std::nullopt},
        {Variant(922337203685477.625), varCurrency, std::nullopt},
        {Variant(-922337203685477.5), varCurrency, Variant(TCurrency{-9223372036854775000})},
        {Variant(1e300), varSingle, std::nullopt},
        // currency
        {Money("12.5"), varString, Variant("12.5")},
        {Money("-0.0001"), varString, Variant("-0.0001")},
        {Money("12.5"), varInteger, Variant(12)},
        {Money("13.5"), varInteger, Variant(14)},
        {Money("12.5"), varDouble, Variant(12.5)},
        // strings
        {Variant(" 12 "), varInteger, Variant(12)},
        {Variant("+12"), varInt64, Int64(12)},
        {Variant("9223372036854775807"), varInt64, Int64(std::numeric_limits<int64_t>::max())},
        {Variant("12.5"), varDouble, Variant(12.5)},
        {Variant("12.5"), varInteger, Variant(12)},
        {Variant("1e3"), varDouble, Variant(1000.0)},
        {Variant("abc"), varDouble, std::nullopt},
        {Variant("inf"), varDouble, std::nullopt},
        {Variant("12,5"), varDouble, std::nullopt},
        {Variant(""), varInteger, std::nullopt},
        {Variant("TRUE"), varBoolean, Variant(true)},
        {Variant("0"), varBoolean, Variant(false)},
        {Variant("yes"), varBoolean, std::nullopt},
        {Variant("12.34565"), varCurrency, Variant(TCurrency{123456})}, // a tie goes to even
        {Variant("12.34575"), varCurrency, Variant(TCurrency{123458})},
        {Variant("12.345651"), varCurrency, Variant(TCurrency{123457})},
        {Variant("-922337203685477.5808"), varCurrency, Variant(TCurrency{std::numeric_limits<int64_t>::min()})},
        {Variant("922337203685477.5808"), varCurrency, std::nullopt},
        {Variant("2024-02-29"), varDate, Date(45351.0)},
        {Variant("2024-02-29T06:00"), varDate, Date(45351.25)},
        {Variant("1899-12-29 06:00:00"), varDate, Date(-1.25)},
        {Variant("12:00:00.000Z"), varDate, Date(0.5)},
        {Variant("2023-02-29"), varDate, std::nullopt},
        {Variant("2024-02-29 24:00"), varDate, std::nullopt},
        {Variant("ab"), varBytes, Variant(QByteArray("ab"))},
        // date-time
        {Date(45351.25), varString, Variant("2024-02-29 06:00:00")},
        {Date(45351.0), varString, Variant("2024-02-29")},
        {Date(0.5), varString, Variant("12:00:00")},
        {Date(45351.0 + 1.5 / 86400.0), varString, Variant("2024-02-29 00:00:01.500")},
        {Date(45351.25), varDouble, Variant(45351.25)},
        {Date(45351.5), varInteger, Variant(45352)},
        {Date(1e12), varString, std::nullopt},
        // bytes
        {Variant(QByteArray("ab")), varString, std::nullopt},
        {Variant(QByteArray("ab")), varInteger, std::nullopt},
    };
    for (const TConversionCase &C : Cases) {
        // Names source value and target kind, as every row fails at the same two lines below.
        SCOPED_TRACE(::testing::PrintToString(C.From) + " -> " + Variant::TypeName(C.To));
        if (C.Expected) {
            ExpectSame(C.From.ConvertTo(C.To), *C.Expected);
        } else {
            // Requires exactly this exception type or one derived from it; returning a default
            // value or throwing something else fails the row.
            EXPECT_THROW(C.From.ConvertTo(C.To), EVariantError);
        }
    }
}

TEST(VariantTest, AFailedConversionNamesBothTypes)
{
    try {
        // Without the FAIL behind it, a conversion that quietly succeeded would skip the catch
        // block and the test would pass having checked nothing.
        Variant("abc").ToDouble();
        FAIL() << "no exception";
    } catch (const EVariantError &Error) {
        EXPECT_STREQ(Error.what(), "Could not convert variant of type (String) into type (Double)");
    }
    try {
        Variant::Null().ToInteger();
        FAIL() << "no exception";
    } catch (const EVariantError &Error) {
        // The target is named Int64 although ToInteger was called, so the message gives the kind
        // converted to and not the method's name.
        EXPECT_STREQ(Error.what(), "Could not convert variant of type (Null) into type (Int64)");
    }
}

TEST(VariantTest, EmptyAndNullAreDifferentValues)
{
    const Variant Empty, Null = Variant::Null();
    EXPECT_TRUE(Empty.IsEmpty());
    EXPECT_FALSE(Empty.IsNull());
    EXPECT_TRUE(Null.IsNull());
    EXPECT_FALSE(Null.IsEmpty());
    EXPECT_TRUE(Empty.IsEmptyOrNull() && Null.IsEmptyOrNull());
    // Empty and null share IsEmptyOrNull but stay unequal, and null equals neither the empty text
    // nor zero, even though conversion turns null into the empty text.
    EXPECT_NE(Empty, Null);
    EXPECT_NE(Null, Variant(""));
    EXPECT_NE(Null, Variant(0));

    // As hash keys the two must stay apart too. The lookups use freshly made variants, so they
    // succeed by hash and equality and not by identity of the object.
    QHash<Variant, int> Keys;
    Keys.insert(Empty, 1);
    Keys.insert(Null, 2);
    EXPECT_EQ(Keys.size(), 2);
    EXPECT_EQ(Keys.value(Variant()), 1);
    EXPECT_EQ(Keys.value(Variant::Null()), 2);
}

// Pins the contract that hashed containers need: values that compare equal across kinds must also
// hash alike, or a key stored as an integer would not be found as a double.
TEST(VariantTest, EqualValuesHashAlikeAcrossKinds)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Holds groups of equal values, such as 5 in five numeric kinds, next to near misses. 2^53 + 1
    // has no exact double and would round to 2^53, so comparing it by way of a double would
    // wrongly make the two equal.
    const std::vector<Variant> Values = {
        Variant(), Variant::Null(), Variant(true), Variant(false), Variant(5), Int64(5), Variant(5.0), Variant(5.0f),
        Money("5"), Variant(5.5), Variant(5.5f), Money("5.5"), Money("0.1"), Variant(0.1), Variant(0.1f),
        Variant(1), Variant(0), Variant(-0.0), Int64(1LL << 40), Variant(double(1LL << 40)),
        Int64((1LL << 53) + 1), Variant(double(1LL << 53)), Int64(std::numeric_limits<int64_t>::min()),
        Variant(-9223372036854775808.0), Variant(9223372036854775808.0), Variant(NaN), Date(5.0), Date(NaN),
        Variant("5"), Variant("a"), Variant("A"), Variant(QByteArray("5")), Variant(QByteArray())};

    // Equal implies equal hashes, and equality is an equivalence.
    for (const Variant &A : Values) {
        // This includes NaN, which is unequal to itself as a plain double. Here it has to equal
        // itself, or a NaN key could be stored and never found again.
        EXPECT_EQ(A, A) << ::testing::PrintToString(A);
        for (const Variant &B : Values) {
            EXPECT_EQ(A == B, B == A);
            // Hashes are compared for equal pairs only; unequal values may collide without
            // breaking the contract.
            if (A == B) {
                EXPECT_EQ(qHash(A), qHash(B)) << ::testing::PrintToString(A) << " / " << ::testing::PrintToString(B);
            }
            for (const Variant &C : Values) {
                // Transitivity is what rounding comparisons lose: if 2^53 + 1 equalled the double
                // 2^53, it would be tied to an integer 2^53 that it differs from.
                if (A == B && B == C) {
                    EXPECT_EQ(A, C);
                }
            }
        }
    }

    struct TPair
    {
        Variant A, B;
        bool Equal;
    };
    // States the expected answer outright, because the loops above would also accept an equality
    // that is consistent but wrong. 5.5 is exact in both float and double, so those two are equal;
    // 0.1 is rounded differently in each, so 0.1f and 0.1 are not.
    const TPair Pairs[] = {
        {Variant(5), Int64(5), true},
        {Int64(1LL << 40), Variant(double(1LL << 40)), true},
        {Variant(5), Money("5"), true},
        {Variant(5.5), Money("5.5"), true},
        {Variant(5.5f), Variant(5.5), true},
        {Variant(0), Variant(-0.0), true},
        {Variant(NaN), Variant(NaN), true},
        {Int64(std::numeric_limits<int64_t>::min()), Variant(-9223372036854775808.0), true},
        {Int64((1LL << 53) + 1), Variant(double(1LL << 53)), false}, // values differ exactly
        {Variant(0.1f), Variant(0.1), false},
        {Money("0.1"), Variant(0.1), false},  // 0.1 has no exact double
        {Variant(true), Variant(1), false},   // Boolean only equals Boolean
        {Date(5.0), Variant(5.0), false},     // a date is no number
        {Variant("5"), Variant(5), false},
        {Variant("a"), Variant("A"), false},
        {Variant(QByteArray("5")), Variant("5"), false},
    };
    for (const TPair &P : Pairs)
        EXPECT_EQ(P.A == P.B, P.Equal) << ::testing::PrintToString(P.A) << " / " << ::testing::PrintToString(P.B);

    // This map hashes through std::hash where QHash uses qHash, so that route has to agree with
    // equality as well: the key stored as the integer 7 is found as a 64-bit integer and as a
    // double, but not as text.
    std::unordered_map<Variant, int> Map;
    Map[Variant(7)] = 1;
    EXPECT_EQ(Map.count(Int64(7)), 1u);
    EXPECT_EQ(Map.count(Variant(7.0)), 1u);
    EXPECT_EQ(Map.count(Variant("7")), 0u);
}

TEST(VariantTest, ConvertsToAndFromQVariant)
{
    // The byte array is given its length because its first byte is zero; built from the bare
    // literal it would end there and be empty.
    const Variant Values[] = {Variant(),
                              Variant::Null(),
                              Variant(true),
                              Variant(-3),
                              Int64(1LL << 40),
                              Variant(2.25),
                              Variant("text"),
                              Variant(QByteArray("\x00\x01", 2)),
                              Date(45351.25)};
    for (const Variant &V : Values) {
        SCOPED_TRACE(::testing::PrintToString(V));
        // The kind has to survive the round trip: -3 comes back as a 32-bit integer, 1 << 40 as a
        // 64-bit one, and the date as a date and not as a number.
        ExpectSame(Variant::FromQVariant(V.ToQVariant()), V);
    }
    EXPECT_FALSE(Variant().ToQVariant().isValid());
    // isNull is also true of an invalid QVariant, so this line alone does not tell null from
    // empty; the round trip above does.
    EXPECT_TRUE(Variant::Null().ToQVariant().isNull());
    // A QDateTime built from a date and a time is in local time, so the converted value has to
    // mean 06:00 on the local clock.
    EXPECT_EQ(Date(45351.25).ToQVariant().toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(6, 0)));
    ExpectSame(Variant::FromQVariant(QVariant(QDate(2024, 2, 29))), Date(45351.0));
    // 4000000000 is above the 32-bit maximum 2147483647, so an unsigned value of this size has to
    // arrive as a 64-bit integer.
    ExpectSame(Variant::FromQVariant(QVariant(uint(4000000000u))), Int64(4000000000LL));
    // A point has no matching kind, and the conversion throws instead of yielding an empty
    // variant.
    EXPECT_THROW(Variant::FromQVariant(QVariant(QPoint(1, 2))), EVariantError);
}

// A moved value lands whole whether the kind stays (stored in place) or changes, from and
// into every kind, a text or bytes included.
TEST(VariantTest, AMoveAssignmentStoresEveryValueOverEveryKind)
{
    const std::vector<Variant> Values = {Variant(),         Variant::Null(), Variant(true),      Variant(false),
                                         Variant(7),        Variant(-7),     Int64(1LL << 40),   Int64(-(1LL << 40)),
                                         Variant(1.5f),     Variant(-0.0),   Variant(2.25),      Money("12.3456"),
                                         Date(45000.5),     Date(1.25),      Variant("text"),    Variant(""),
                                         Variant(QByteArray("\x01\x02", 2)), Variant(QByteArray())};
    for (const Variant &Before : Values)
        for (const Variant &After : Values) {
            Variant Target = Before;
            // Source is copied afresh for every pair because the move may empty it. After stays
            // untouched and serves as the expected value.
            Variant Source = After;
            Target = std::move(Source);
            ExpectSame(Target, After);
            Variant Self = After;
            Variant &Alias = Self;
            // A move onto itself through a second name. The value must survive, which an
            // assignment that dropped its old text or bytes before taking the new ones would not
            // manage.
            Self = std::move(Alias);
            ExpectSame(Self, After);
        }
}
