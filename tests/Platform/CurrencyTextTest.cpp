// Currency amounts as text and back, from their integer: every amount of the range,
// the extremes and those around 2^53 / 10^4 (where a double stops holding each 10,000th)
// included, in locales with other separators, signs and digits.

#include "KestCurrencyText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t Max = std::numeric_limits<int64_t>::max();
constexpr int64_t Min = std::numeric_limits<int64_t>::min();

// The amounts of the sweep, in 10,000ths.
std::vector<int64_t> Amounts()
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: going through a
    // double would end the text in .0992 instead of .0993.
    std::vector<int64_t> Scaled = {0, 1, -1, 9999, 10000, 10001, 12345678901234567, 9007199254740993,
                                   Max, Max - 1, Min, Min + 1, 9876543210987600, 10000000000000000};
    for (int64_t Delta = -20; Delta <= 20; ++Delta)
        Scaled.push_back((int64_t(1) << 53) + Delta); // around 900719925474.0992
    // The fixed seed gives the same amounts on every run, so a failure can be repeated.
    std::mt19937_64 Random(39);
    // Raw 64-bit values nearly always have 18 or 19 digits; the second loop adds amounts between
    // -100,000 and 100,000.
    for (int I = 0; I < 2000; ++I)
        Scaled.push_back(int64_t(Random()));
    for (int I = 0; I < 2000; ++I)
        Scaled.push_back(int64_t(Random() % 2000000000) - 1000000000);
    // The count is taken first because the loop appends to the vector it reads. Min is skipped
    // since -Min overflows; Min + 1 negates to Max.
    const size_t Count = Scaled.size();
    for (size_t I = 0; I < Count; ++I)
        if (Scaled[I] != Min)
            Scaled.push_back(-Scaled[I]);
    return Scaled;
}

// The amount's decimal digits, worked out from its integer's own digits: Decimals 4 keeps
// every place, -1 drops trailing zeros.
std::string Expected(int64_t Scaled, int Decimals)
{
    // The sign is cut from the text because negating the number would overflow for Min.
    const bool Negative = Scaled < 0;
    std::string Digits = std::to_string(Scaled);
    if (Negative)
        Digits.erase(0, 1);
    // Padding to five digits leaves at least one in front of the four decimals: 1 becomes 00001
    // and then 0.0001.
    Digits.insert(0, std::string(Digits.size() < 5 ? 5 - Digits.size() : 0, '0'));
    std::string Whole = Digits.substr(0, Digits.size() - 4), Fraction = Digits.substr(Digits.size() - 4);
    // With -1, 123000 goes from 12.3000 to 12.3, and 120000 loses its whole fraction and with it
    // the point: 12.
    if (Decimals < 0)
        while (!Fraction.empty() && Fraction.back() == '0')
            Fraction.pop_back();
    std::string Text = Whole + (Fraction.empty() ? "" : "." + Fraction);
    return Negative && Scaled != 0 ? "-" + Text : Text;
}

// In the C locale the text is checked against digits worked out separately; in the others the
// amount has to survive writing and reading, and no spelling is fixed. ASSERT stops at the first
// bad amount instead of reporting thousands.
TEST(CurrencyTextTest, EveryAmountIsWrittenAndReadFromItsIntegerExactly)
{
    const QLocale C = QLocale::c();
    const QLocale Others[] = {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt),
                              QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::Hindi, QLocale::India)};
    for (const int64_t Scaled : Amounts()) {
        const TCurrency Amount{Scaled};
        const QString Shortest = CurrencyNumberText(Amount, C, -1);
        ASSERT_EQ(Shortest.toStdString(), Expected(Scaled, -1)) << Scaled;
        ASSERT_EQ(CurrencyNumberText(Amount, C, 4).toStdString(), Expected(Scaled, 4)) << Scaled;
        ASSERT_EQ(Shortest, Amount.ToString()) << Scaled; // the variant's own text agrees
        // A preset value shows up a parser that returns true without storing its result.
        TCurrency Read{12345};
        ASSERT_TRUE(ParseCurrencyNumber(Shortest, C, Read)) << Scaled;
        ASSERT_EQ(Read.Scaled, Scaled);
        for (const QLocale &Locale : Others) {
            const QString Text = CurrencyNumberText(Amount, Locale, -1);
            TCurrency Back{12345};
            ASSERT_TRUE(ParseCurrencyNumber(Text, Locale, Back)) << Locale.name().toStdString() << " " << Scaled;
            ASSERT_EQ(Back.Scaled, Scaled) << Locale.name().toStdString() << " " << Text.toStdString();
        }
    }
}

// Amounts of two decimals up to 2^50 10,000ths are exact enough as doubles for the locale's
// own currency format to round them right: the text made from the integer matches it.
TEST(CurrencyTextTest, TheCurrencyFormatIsTheLocalesForEveryLocale)
{
    const QLocale Locales[] = {QLocale::c(),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Hindi, QLocale::India),
                               QLocale(QLocale::Swedish, QLocale::Sweden),
                               QLocale(QLocale::Japanese, QLocale::Japan)};
    std::mt19937_64 Random(44);
    for (const QLocale &Locale : Locales)
        for (int I = 0; I < 300; ++I) {
            // The draw lies from -2^49 to 2^49 - 1; dividing and multiplying by 100 clears the
            // last two of the four decimals, so 123456 becomes 123400, or 12.34.
            const int64_t Scaled = (int64_t(Random() % (uint64_t(1) << 50)) - (int64_t(1) << 49)) / 100 * 100;
            for (const int Decimals : {0, 2}) {
                // Without decimals only whole amounts are compared, about one draw in 100, so the
                // way each side rounds a half plays no part.
                if (Decimals == 0 && Scaled % 10000 != 0)
                    continue;
                const double Value = double(Scaled) / 10000;
                EXPECT_EQ(CurrencyFormatText(TCurrency{Scaled}, Locale, Decimals), Locale.toCurrencyString(Value, QString(), Decimals))
                    << Locale.name().toStdString() << " " << Scaled;
            }
        }
    const QLocale Us(QLocale::English, QLocale::UnitedStates);
    // Above 2^53 a double is no yardstick, so the expected texts are written out.
    EXPECT_EQ(CurrencyFormatText(TCurrency{12345678901234567}, Us, 4), "$1,234,567,890,123.4567");
    EXPECT_EQ(CurrencyFormatText(TCurrency{9007199254740993}, Us, 4), "$900,719,925,474.0993");
    EXPECT_EQ(CurrencyFormatText(TCurrency{Max}, Us, 4), "$922,337,203,685,477.5807");
    EXPECT_EQ(CurrencyFormatText(TCurrency{Min}, Us, 4), "($922,337,203,685,477.5808)");
    EXPECT_EQ(CurrencyFormatText(TCurrency{Max}, Us, 2), "$922,337,203,685,477.58");
}

TEST(CurrencyTextTest, RoundingGoesHalfToEvenAndAZeroHasNoSign)
{
    const QLocale C = QLocale::c();
    struct Case
    {
        int64_t Scaled;
        int Decimals;
        const char *Text;
    };
    // 1250 is 12.5 hundredths and goes to 12, 1350 is 13.5 and goes to 14, while 1251 is past the
    // half and goes to 13. Max without decimals rounds up on .5807 and ends in 478.
    const Case Cases[] = {
        {1250, 2, "0.12"},    {1350, 2, "0.14"},     {-1250, 2, "-0.12"},  {1251, 2, "0.13"},
        {-50, 2, "0.00"},     {25000, 0, "2"},       {35000, 0, "4"},      {-25000, 0, "-2"},
        {15000, 6, "1.500000"}, {1, -1, "0.0001"},    {-1, 3, "0.000"},     {Max, 0, "922337203685478"},
        {Min, 0, "-922337203685478"}, {Max, 3, "922337203685477.581"}, {120000, -1, "12"},
    };
    for (const Case &C2 : Cases)
        EXPECT_EQ(CurrencyNumberText(TCurrency{C2.Scaled}, C, C2.Decimals), C2.Text) << C2.Scaled << " " << C2.Decimals;
    const QLocale Us(QLocale::English, QLocale::UnitedStates);
    // -40 is -0.4 hundredths and rounds to zero, so the parentheses of a negative amount must be
    // decided after rounding; -4000 keeps them.
    EXPECT_EQ(CurrencyFormatText(TCurrency{-40}, Us, 2), "$0.00");
    EXPECT_EQ(CurrencyFormatText(TCurrency{-4000}, Us, 2), "($0.40)");
    EXPECT_EQ(CurrencyNumberText(TCurrency{12345678901234567}, Us, 2, true), "1,234,567,890,123.46");
}

TEST(CurrencyTextTest, ReadingTakesPlainAndExponentFormsAndRefusesTheRest)
{
    const QLocale C = QLocale::c();
    const QLocale German(QLocale::German, QLocale::Germany);
    struct Case
    {
        const char *Text;
        const QLocale &Locale;
        bool Read;
        int64_t Scaled;
    };
    // 922337203685477.5808 is one 10,000th more than Max, yet its negative is exactly Min.
    // 12.30000 passes because its fifth decimal is zero. An exponent too large for 32 bits is
    // refused after a 1 but leaves a 0 at 0.
    const Case Cases[] = {
        {"0.0001", C, true, 1},
        {"9876543210.9876", C, true, 98765432109876},
        {"  -12.5 ", C, true, -125000},
        {"+5", C, true, 50000},
        {"-0", C, true, 0},
        {".5", C, true, 5000},
        {"5.", C, true, 50000},
        {"12.30000", C, true, 123000},
        {"1.5e3", C, true, 15000000},
        {"1E-4", C, true, 1},
        {"-2.5e-2", C, true, -250},
        {"922337203685477.5807", C, true, Max},
        {"-922337203685477.5808", C, true, Min},
        {"1,5", German, true, 15000},
        {"922337203685477.5808", C, false, 0},
        {"-922337203685477.5809", C, false, 0},
        {"1e15", C, false, 0},
        {"1.23456", C, false, 0},  // a fifth decimal
        {"1e-5", C, false, 0},
        {"1,5", C, false, 0},
        {"1.000,5", German, false, 0}, // no group separators
        {"", C, false, 0},
        {"-", C, false, 0},
        {"e5", C, false, 0},
        {"5e", C, false, 0},
        {"1.2.3", C, false, 0},
        {"12abc", C, false, 0},
        {"1e99999999999", C, false, 0},
        {"0e99999999999", C, true, 0},
    };
    for (const Case &C2 : Cases) {
        TCurrency Amount{777};
        EXPECT_EQ(ParseCurrencyNumber(QString::fromUtf8(C2.Text), C2.Locale, Amount), C2.Read) << C2.Text;
        if (C2.Read) {
            EXPECT_EQ(Amount.Scaled, C2.Scaled) << C2.Text;
        }
    }
}

TEST(CurrencyTextTest, AQuotientRoundsHalfToEvenOnEitherSide)
{
    struct Case
    {
        int64_t Scaled, Divisor, Quotient;
    };
    // Max / 2 ends in .5 above an odd number, so the even neighbour is Max / 2 + 1. Min / 3 leaves
    // two thirds over, so the result lies one further from zero than C++ division, which
    // truncates.
    const Case Cases[] = {
        {100000, 4, 25000}, {10000, 3, 3333},  {20000, 3, 6667}, {-20000, 3, -6667}, {5, 2, 2},
        {7, 2, 4},          {-5, 2, -2},       {-7, 2, -4},      {Max, 1, Max},      {Min, 1, Min},
        {Max, 2, Max / 2 + 1}, {Min, 3, Min / 3 - 1}, {0, 7, 0},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(CurrencyQuotient(TCurrency{C.Scaled}, C.Divisor).Scaled, C.Quotient) << C.Scaled << " / " << C.Divisor;
}

} // namespace
