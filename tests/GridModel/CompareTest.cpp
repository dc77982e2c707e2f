/*
 * Checks the order that CompareValues and CompareStrings give to variants and texts, by three
 * means: tables of hand-written pairs, order laws tested on random mixed values, and a comparison
 * with ExactNumbers as an independent reference for numbers. CompareValues is judged by sign, so
 * its results pass through SignOf or are tested against zero, while one test pins the magnitudes
 * CompareStrings returns in ordinal mode. The tables run each pair in both directions, so a row
 * states one direction and implies the other. The random tests use fixed seeds, and the order of
 * draws from the generator decides which values they see.
 */
#include "KestGridCompare.h"

#include "ExactNumbers.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Reduces a comparison result to -1, 0 or 1 by subtracting two truth values: -3 gives 0 - 1 = -1.
// Without it a result such as a length difference could not be matched with the Expected column.
int SignOf(int Value)
{
    return (Value > 0) - (Value < 0);
}

// The time parts default to zero, so a call with three arguments means midnight of that day.
Variant Date(int Year, int Month, int Day, int Hour = 0, int Minute = 0, int Second = 0, int MSec = 0)
{
    return Variant::FromDateTime(ComposeDateTime(EncodeDate(Year, Month, Day), EncodeTime(Hour, Minute, Second, MSec)));
}

// One row of a comparison table. Expected is the sign for Left against Right, and the loops derive
// the swapped sign by negating it, so a row must not be added a second time in reverse.
struct TCompareCase
{
    const char *Name;
    Variant Left;
    Variant Right;
    // True keeps upper and lower case apart; false makes "abc" and "ABC" equal.
    bool CaseSensitivity;
    // False orders by code unit, where a-umlaut (U+00E4) follows "b"; true follows the default
    // locale, where it precedes "b".
    bool LocaleAware;
    int Expected; // sign
};

// Pins the default locale for each test, because the locale-aware rows have answers that depend on
// the language. Under a locale that sorts a-umlaut after z, the row placing it before "b" would
// fail.
class CompareValuesTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Sets the C locale whatever the default was before SetUp, so a test outside this fixture
    // cannot count on an earlier default surviving.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// The rows fix the order between kinds: empty, null, Boolean, number, date, text, bytes. Within
// numbers NaN comes first and equals itself, which gives it a definite place when sorting.
TEST_F(CompareValuesTest, TableOfCases)
{
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    // Several rows catch shortcuts. Subtracting 2^41 from 2^40 leaves 32 zero low bits, so a
    // difference cut to int would say equal; int min minus int max wraps to 1, the wrong sign.
    // Dates before day zero count their fraction forward: -1.25 is day -1 at 06:00 and -1.5 is the
    // same day at 12:00, so -1.25 is the earlier although it is the larger number. Times 0.2 and
    // 0.3 ms after midnight fall in the same millisecond and tie.
    const TCompareCase Cases[] = {
        {"empty = empty", Variant(), Variant(), false, false, 0},
        {"null = null", Variant::Null(), Variant::Null(), false, false, 0},
        {"empty < null", Variant(), Variant::Null(), false, false, -1},
        {"null < number", Variant::Null(), Variant(-1000000), false, false, -1},
        {"empty < text", Variant(), Variant(""), false, false, -1},
        {"null < date", Variant::Null(), Date(1, 1, 1), false, false, -1},
        {"number > null", Variant(0), Variant::Null(), false, false, 1},
        {"int64 2^40 apart", Variant(1LL << 40), Variant((1LL << 41)), false, false, -1},
        {"int64 beyond 2^32", Variant((1LL << 33) + 1), Variant(1LL << 33), false, false, 1},
        {"int32 ends", Variant(std::numeric_limits<int>::min()), Variant(std::numeric_limits<int>::max()), false, false, -1},
        {"int64 near limits vs double", Variant(std::numeric_limits<long long>::max()), Variant(9.3e18), false, false, -1},
        {"integer = double", Variant(2), Variant(2.0), false, false, 0},
        {"integer < double fraction", Variant(2), Variant(2.4), false, false, -1},
        {"double fraction > integer", Variant(2.4), Variant(2), false, false, 1},
        {"currency = integer", Variant(TCurrency::FromInt64(3)), Variant(3), false, false, 0},
        {"currency vs double", Variant(TCurrency::FromDouble(0.5)), Variant(0.4999), false, false, 1},
        {"single vs double", Variant(1.5f), Variant(1.25), false, false, 1},
        {"NaN first among numbers", Variant(Nan), Variant(-1e300), false, false, -1},
        {"NaN = NaN", Variant(Nan), Variant(Nan), false, false, 0},
        {"NaN after null", Variant(Nan), Variant::Null(), false, false, 1},
        {"-0 = +0", Variant(-0.0), Variant(0.0), false, false, 0},
        {"False < True", Variant(false), Variant(true), false, false, -1},
        {"Boolean before numbers", Variant(true), Variant(0), false, false, -1},
        {"number before date", Variant(1e9), Date(1, 1, 1), false, false, -1},
        {"dates by day", Date(2020, 1, 1), Date(2019, 12, 31, 23, 59, 59, 999), false, false, 1},
        {"same millisecond", Variant::FromDateTime(EncodeDate(2020, 1, 1) + 0.2 / MSecsPerDay),
         Variant::FromDateTime(EncodeDate(2020, 1, 1) + 0.3 / MSecsPerDay), false, false, 0},
        {"next millisecond", Date(2020, 1, 1, 0, 0, 0, 1), Date(2020, 1, 1), false, false, 1},
        {"before 1899 with a time", Variant::FromDateTime(-1.25), Variant::FromDateTime(-1.5), false, false, -1},
        {"invalid date before valid", Variant::FromDateTime(-1e9), Date(1, 1, 1), false, false, -1},
        {"date before text", Date(9999, 12, 31), Variant("0"), false, false, -1},
        {"text number after number", Variant("10"), Variant(9), false, false, 1},
        {"text before bytes", Variant("zzz"), Variant(QByteArray("a")), false, false, -1},
        {"abc = ABC without case", Variant("abc"), Variant("ABC"), false, false, 0},
        {"ABC < abc ordinal", Variant("ABC"), Variant("abc"), true, false, -1},
        {"prefix shorter first", Variant("ab"), Variant("abc"), false, false, -1},
        {"b > A without case", Variant("b"), Variant("A"), false, false, 1},
        {"B < a ordinal", Variant("B"), Variant("a"), true, false, -1},
        {"non-ASCII not folded", Variant(QString::fromUtf8("\xc3\x84")), Variant(QString::fromUtf8("\xc3\xa4")), false, false, -1},
        {"non-ASCII folded by locale", Variant(QString::fromUtf8("\xc3\x84")), Variant(QString::fromUtf8("\xc3\xa4")), false, true, 0},
        {"locale: a-umlaut before b", Variant(QString::fromUtf8("\xc3\xa4")), Variant("b"), true, true, -1},
        {"ordinal: a-umlaut after b", Variant(QString::fromUtf8("\xc3\xa4")), Variant("b"), true, false, 1},
        {"locale case-sensitive", Variant("a"), Variant("A"), true, true, -1},
        {"bytes shorter first", Variant(QByteArray("zz")), Variant(QByteArray("aaa")), false, false, -1},
        {"bytes by content", Variant(QByteArray("\x01\xff", 2)), Variant(QByteArray("\x01\x02", 2)), false, false, 1},
        {"bytes equal", Variant(QByteArray("ab")), Variant(QByteArray("ab")), false, false, 0},
    };
    for (const TCompareCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(SignOf(CompareValues(Case.Left, Case.Right, Case.CaseSensitivity, Case.LocaleAware)), Case.Expected);
        // An expected 0 stays 0 when negated, so ties must hold in both directions as well.
        EXPECT_EQ(SignOf(CompareValues(Case.Right, Case.Left, Case.CaseSensitivity, Case.LocaleAware)), -Case.Expected);
    }
}

// Here the raw result matters, not its sign. The first differing code unit decides: "abd" against
// "abc" gives 1, and "A" against "a" gives 65 - 97 = -32. When one text is a prefix of the other
// the lengths are subtracted, 1 - 4 = -3.
TEST_F(CompareValuesTest, OrdinalStringResultIsCodeUnitOrLengthDifference)
{
    EXPECT_EQ(CompareStrings(u"abd", u"abc", true, false), 1);
    EXPECT_EQ(CompareStrings(u"a", u"abcd", true, false), -3);
    EXPECT_EQ(CompareStrings(u"ABC", u"abc", true, false), int(u'A') - int(u'a'));
    EXPECT_EQ(CompareStrings(u"ABC", u"abc", false, false), 0);
}

// Random values of every kind, with near-equal pairs across kinds, must form a strict
// weak order: irreflexive, antisymmetric, transitive, and std::sort must yield a
// sequence in which every neighbour pair is in order.
std::vector<Variant> RandomMixedValues(std::mt19937 &Random, int Count)
{
    // The umlauts are written as UTF-8 bytes, so these texts must be read with fromUtf8. The index
    // drawn for them below runs from 0 to 13 and has to change together with the number of
    // entries.
    const char *Texts[] = {"a", "A", "ab", "AB", "b", "B", "", "10", "9", "\xc3\xa4", "\xc3\x84", "z", "Zeta", "zeta"};
    std::vector<Variant> Values;
    std::uniform_int_distribution<int> Kind(0, 11);
    // The narrow range makes ties across kinds frequent: the integer 2 and the double 2 + 0.5 * 0
    // are equal but stored differently, and such pairs are where transitivity is easiest to break.
    std::uniform_int_distribution<int> Small(-3, 3);
    for (int I = 0; I < Count; ++I) {
        const int S = Small(Random);
        switch (Kind(Random)) {
        case 0: Values.push_back(Variant()); break;
        case 1: Values.push_back(Variant::Null()); break;
        case 2: Values.push_back(Variant(S > 0)); break;
        case 3: Values.push_back(Variant(S)); break;
        // Multiples of 2^40 differ by amounts whose low 32 bits are zero, so narrowing a
        // difference to int would turn them into ties.
        case 4: Values.push_back(Variant((long long)S << 40)); break;
        case 5: Values.push_back(Variant(S + 0.5 * Small(Random))); break;
        case 6: Values.push_back(Variant(float(S) / 2)); break;
        case 7: Values.push_back(Variant(TCurrency::FromDouble(S / 4.0))); break;
        case 8: Values.push_back(Variant::FromDateTime(S + 0.25 * Small(Random))); break;
        case 9: Values.push_back(Variant(QString::fromUtf8(Texts[std::uniform_int_distribution<int>(0, 13)(Random)]))); break;
        // Odd S gives two bytes and even S one, with the letter rising from 'a' to 'g'. Length and
        // content therefore disagree: S = -3 makes "aa" and S = -2 makes "b", and the shorter "b"
        // must come first.
        case 10: Values.push_back(Variant(QByteArray(1 + (S & 1), char('a' + S + 3)))); break;
        // Handles kind 11: NaN for zero, otherwise values up to 3e300 in size, far outside the
        // range of 64-bit integers and currency.
        default: Values.push_back(Variant(S == 0 ? std::nan("") : S * 1e300)); break;
        }
    }
    return Values;
}

TEST_F(CompareValuesTest, StrictTotalOrderOverRandomMixedValues)
{
    // The same generator later supplies the values to sort, so each flag combination sorts a
    // different sample, and an added draw changes the samples that follow.
    std::mt19937 Random(20261215);
    // The count is kept small because the check below visits every triple: 90 values make 729,000
    // triples for each of the four flag combinations.
    const std::vector<Variant> Values = RandomMixedValues(Random, 90);
    // The two low bits enumerate the flag pairs; 2, for example, means case-insensitive and
    // locale-aware.
    for (int Flags = 0; Flags < 4; ++Flags) {
        const bool Case = Flags & 1;
        const bool Locale = Flags & 2;
        SCOPED_TRACE(testing::Message() << "case " << Case << " locale " << Locale);
        const size_t N = Values.size();
        // Holds the sign for each ordered pair at A * N + B, so the triple loop reads stored
        // integers instead of comparing again. With N = 90, value 1 against value 2 is at index
        // 92.
        std::vector<int> C(N * N);
        for (size_t A = 0; A < N; ++A)
            for (size_t B = 0; B < N; ++B)
                C[A * N + B] = SignOf(CompareValues(Values[A], Values[B], Case, Locale));
        // Limits the output when the order is badly broken. The counter is raised after a comma,
        // which keeps the message and the increment in one statement under an if without braces.
        int Failures = 0;
        for (size_t A = 0; A < N && Failures < 5; ++A) {
            if (C[A * N + A] != 0)
                ADD_FAILURE() << "not reflexive: " << testing::PrintToString(Values[A]), ++Failures;
            for (size_t B = 0; B < N; ++B) {
                if (C[A * N + B] != -C[B * N + A])
                    ADD_FAILURE() << "not antisymmetric: " << testing::PrintToString(Values[A]) << " vs "
                                  << testing::PrintToString(Values[B]), ++Failures;
                for (size_t D = 0; D < N; ++D) {
                    // a <= b and b <= d imply a <= d; equal-equal implies equal.
                    const int AB = C[A * N + B], BD = C[B * N + D], AD = C[A * N + D];
                    // The second clause is needed for ties: with AB = 0, BD = 0 and AD = -1 the
                    // first clause sees nothing wrong, yet two equalities must imply a third.
                    const bool Broken = (AB <= 0 && BD <= 0 && AD > 0) || (AB == 0 && BD == 0 && AD != 0);
                    if (Broken && Failures < 5)
                        ADD_FAILURE() << "not transitive: " << testing::PrintToString(Values[A]) << ", "
                                      << testing::PrintToString(Values[B]) << ", " << testing::PrintToString(Values[D]),
                            ++Failures;
                }
            }
        }
        // A larger, fresh sample for std::sort, which requires a strict weak order from its
        // predicate; the matrix above tests that property on the small sample first.
        std::vector<Variant> Sorted = RandomMixedValues(Random, 5000);
        std::sort(Sorted.begin(), Sorted.end(),
                  [&](const Variant &L, const Variant &R) { return CompareValues(L, R, Case, Locale) < 0; });
        // Comparing neighbours is enough, since a transitive order carries the result to distant
        // pairs. The assertion ends the test at the first bad pair.
        for (size_t I = 1; I < Sorted.size(); ++I)
            ASSERT_LE(CompareValues(Sorted[I - 1], Sorted[I], Case, Locale), 0) << I;
    }
}

// Folding both texts first and then comparing case-sensitively must give the same sign as a
// case-insensitive comparison of the originals. Both steps need the same locale flag: the two
// umlauts differ under ordinal folding but become equal under locale folding, where the following
// x and y decide.
TEST_F(CompareValuesTest, FoldedTextsCompareAsTheOriginals)
{
    const QString Texts[] = {"Abc", "aBD", QString::fromUtf8("\xc3\x84x"), QString::fromUtf8("\xc3\xa4y"), "ZZ", ""};
    for (const QString &L : Texts)
        for (const QString &R : Texts)
            for (const bool Locale : {false, true})
                EXPECT_EQ(SignOf(CompareStrings(FoldCase(L, false, Locale), FoldCase(R, false, Locale), true, Locale)),
                          SignOf(CompareStrings(L, R, false, Locale)))
                    << L.toStdString() << " " << R.toStdString() << " " << Locale;
}

} // namespace

namespace {

// Takes the raw stored count of ten-thousandths, not an amount: 1000 means 0.1. This reaches the
// ends of the range exactly, without passing through a double.
Variant Currency(int64_t Scaled)
{
    return Variant(TCurrency{Scaled});
}

// Widens its argument to long long, so a small literal is passed as the same C++ type as the
// limits.
Variant Int64(long long Value)
{
    return Variant(Value);
}

} // namespace

// Numbers of every kind by their exact value, where rounding through a double or a
// decimal division would tie or swap them.
TEST_F(CompareValuesTest, NumbersCompareExactlyAtTheirLimits)
{
    // As raw currency, Max stands for 922337203685477.5807, so these two constants serve as the
    // limits of both types.
    constexpr long long Min = std::numeric_limits<long long>::min(), Max = std::numeric_limits<long long>::max();
    // Above 2^53 a double cannot hold each integer: 2^53 + 1 converts to 2^53 and would falsely
    // tie. 2^63 is one more than Max, which itself rounds up to 2^63 when converted.
    const double Two53 = 9007199254740992.0, Two63 = 9223372036854775808.0;
    // Near the largest currency amount doubles are 0.125 apart, so .5807 lies between .5 and .625
    // and must compare strictly between them. The double 0.1 is slightly more than one tenth,
    // hence currency 0.1 is less and, mirrored, currency -0.1 is greater than the double -0.1.
    const TCompareCase Cases[] = {
        {"int64 min < min + 1", Int64(Min), Int64(Min + 1), false, false, -1},
        {"int64 max - 1 < max", Int64(Max - 1), Int64(Max), false, false, -1},
        {"-2^53 - 1 < -2^53", Int64(-9007199254740993), Int64(-9007199254740992), false, false, -1},
        {"currency min < min + 1", Currency(Min), Currency(Min + 1), false, false, -1},
        {"currency max - 1 < max", Currency(Max - 1), Currency(Max), false, false, -1},
        {"currency 0.0001 apart", Currency(123456789012345678), Currency(123456789012345679), false, false, -1},
        {"int64 max < 2^63 double", Int64(Max), Variant(Two63), false, false, -1},
        {"int64 min = -2^63 double", Int64(Min), Variant(-Two63), false, false, 0},
        {"2^53 + 1 > 2^53 double", Int64(9007199254740993), Variant(Two53), false, false, 1},
        {"2^53 + 1 < 2^53 + 2 double", Int64(9007199254740993), Variant(Two53 + 2), false, false, -1},
        {"-2^53 - 1 < -2^53 double", Int64(-9007199254740993), Variant(-Two53), false, false, -1},
        {"currency max vs integer part", Currency(Max), Int64(922337203685477), false, false, 1},
        {"currency = whole integer", Currency(-9223372036854770000), Int64(-922337203685477), false, false, 0},
        {"currency 0.1 < double 0.1", Currency(1000), Variant(0.1), false, false, -1},
        {"currency -0.1 > double -0.1", Currency(-1000), Variant(-0.1), false, false, 1},
        {"currency 0.5 = double 0.5", Currency(5000), Variant(0.5), false, false, 0},
        {"currency max vs nearest double", Currency(Max), Variant(922337203685477.625), false, false, -1},
        {"currency max > double below", Currency(Max), Variant(922337203685477.5), false, false, 1},
        {"currency min vs nearest double", Currency(Min), Variant(-922337203685477.625), false, false, 1},
        {"currency vs huge double", Currency(Max), Variant(1e300), false, false, -1},
        {"currency vs -huge double", Currency(Min), Variant(-1e300), false, false, 1},
        {"currency vs -0.0", Currency(0), Variant(-0.0), false, false, 0},
        {"single vs currency", Variant(0.1f), Currency(1000), false, false, 1},
        {"NaN before currency", Variant(std::nan("")), Currency(Min), false, false, -1},
    };
    for (const TCompareCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(SignOf(CompareValues(Case.Left, Case.Right, false, false)), Case.Expected);
        EXPECT_EQ(SignOf(CompareValues(Case.Right, Case.Left, false, false)), -Case.Expected);
    }
}

// Random integers, currency amounts and doubles near each other and near the limits,
// against an exact order made without the grid's comparison; equality as the variants'.
TEST_F(CompareValuesTest, RandomNumbersInTheirExactOrder)
{
    for (const unsigned Seed : {1u, 2u, 3u}) {
        std::mt19937_64 Random(Seed);
        std::vector<Variant> Values;
        // Loops until 3000 values are kept rather than a fixed number of times, because the end of
        // the body may drop the value just added.
        while (Values.size() < 3000) {
            const int64_t Wide = int64_t(Random());
            // A shift of 0 keeps the full 64-bit size and one of 63 leaves 0 or -1; the right
            // shift preserves the sign, so negative values are spread in the same way.
            const int Shift = int(Random() % 64);
            const int64_t Scaled = Wide >> Shift; // every magnitude
            // The double directly above or below the one nearest to the currency amount. For
            // Scaled = 5000 that is a neighbour of 0.5, a gap far smaller than the currency step
            // of 0.0001.
            const double Near = std::nextafter(double(Scaled) / 10000, Random() % 2 ? 1e300 : -1e300);
            switch (Random() % 5) {
            case 0: Values.push_back(Int64(Scaled)); break;
            case 1: Values.push_back(Currency(Scaled)); break;
            case 2: Values.push_back(Variant(Near)); break;
            case 3: Values.push_back(Variant(double(Scaled))); break;
            // Dividing by 10000 brings the integers into the range that currency amounts cover, so
            // the two kinds interleave when sorted.
            default: Values.push_back(Int64(Scaled / 10000)); break;
            }
            // The reference handles a limited set of doubles, so one it cannot compare exactly is
            // removed before it can reach ExactNumbers::Compare.
            if (Values.back().IsFloat() && !ExactNumbers::ExactlyComparable(Values.back().ToDouble()))
                Values.pop_back();
        }
        // Sorts a copy, since the pair check further down needs the values in the order they were
        // drawn.
        std::vector<Variant> Sorted = Values;
        std::sort(Sorted.begin(), Sorted.end(),
                  [](const Variant &L, const Variant &R) { return CompareValues(L, R, false, false) < 0; });
        // Shared by both loops: five failures in the sorted sequence also skip the pair check.
        int Failures = 0;
        // The grid's comparison made this sequence and the exact one judges it. Equal neighbours
        // are allowed, so the test is for greater than zero.
        for (size_t I = 1; I < Sorted.size() && Failures < 5; ++I)
            if (ExactNumbers::Compare(Sorted[I - 1], Sorted[I]) > 0)
                ADD_FAILURE() << "out of order: " << testing::PrintToString(Sorted[I - 1]) << ", "
                              << testing::PrintToString(Sorted[I]), ++Failures;
        for (size_t I = 0; I + 1 < Values.size() && Failures < 5; ++I) {
            const Variant &L = Values[I], &R = Values[I + 1];
            const int Exact = ExactNumbers::Compare(L, R);
            // Exact is matched directly with a sign, so ExactNumbers::Compare has to return -1, 0
            // or 1. Variant equality must agree too: two numbers are == precisely when their exact
            // order is 0, whatever kinds they are stored as.
            if (SignOf(CompareValues(L, R, false, false)) != Exact || (L == R) != (Exact == 0))
                ADD_FAILURE() << testing::PrintToString(L) << " vs " << testing::PrintToString(R) << ": exact " << Exact,
                    ++Failures;
        }
    }
}
