/*
 * Checks conversions between calendar fields, day numbers held as doubles, millisecond time stamps
 * and Qt's date and time types. One table of moments is sent through the conversions in both
 * directions; the other tests cover rounding at midnight, distances, refused input, the current
 * time and two-digit years. Much of it turns on negative day numbers, whose fraction still counts
 * forward from midnight.
 */
#include "KestDateTime.h"
#include "KestDateTimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

struct TDateTimeCase
{
    int Year, Month, Day, Hour, Minute, Second, MSec;
    // The whole part is the day and the fraction's size is the time, whatever the sign: -1.25 is
    // day -1, 1899-12-29, at a quarter of the day, 06:00, and not 18:00 of the day before.
    TDateTime Value;          // expected number
    TTimeStamp Stamp;         // expected time stamp
};

// Days: 1899-12-30 = 0; 1900-03-01 = 61 (1900 is no leap year); 2000-02-29 = 36585;
// 0001-01-01 = -693593 (time stamp day 1).
const TDateTimeCase DateTimeCases[] = {
    {1899, 12, 30, 0, 0, 0, 0, 0.0, {0, 693594}},
    {1899, 12, 30, 12, 0, 0, 0, 0.5, {43200000, 693594}},
    {1899, 12, 29, 6, 0, 0, 0, -1.25, {21600000, 693593}},
    {1800, 1, 1, 18, 0, 0, 0, -36522.75, {64800000, 657072}},
    {1900, 3, 1, 0, 0, 0, 0, 61.0, {0, 693655}},
    {2000, 2, 29, 23, 59, 59, 999, 36585.0 + 86399999.0 / 86400000.0, {86399999, 730179}},
    {2024, 2, 29, 6, 30, 15, 250, 45351.0 + 23415250.0 / 86400000.0, {23415250, 738945}},
    {1, 1, 1, 0, 0, 0, 1, -693593.0 - 1.0 / 86400000.0, {1, 1}},
    {9999, 12, 31, 23, 59, 59, 999, 2958465.0 + 86399999.0 / 86400000.0, {86399999, 3652059}},
};

TEST(DateTimeTest, EncodesDecodesAndConvertsATableOfMoments)
{
    for (const TDateTimeCase &C : DateTimeCases) {
        SCOPED_TRACE(testing::Message() << C.Year << "-" << C.Month << "-" << C.Day << " " << C.Hour << ":"
                                        << C.Minute << ":" << C.Second << "." << C.MSec);
        const TDateTime Value = ComposeDateTime(EncodeDate(C.Year, C.Month, C.Day), EncodeTime(C.Hour, C.Minute, C.Second, C.MSec));
        // 1e-9 of a day is 0.0864 ms, so the tolerance allows for the rounding of doubles but not
        // for a wrong millisecond.
        EXPECT_NEAR(Value, C.Value, 1e-9);

        int Y, M, D, H, N, S, MS;
        DecodeDate(C.Value, Y, M, D);
        DecodeTime(C.Value, H, N, S, MS);
        EXPECT_EQ(std::tie(Y, M, D, H, N, S, MS), std::tie(C.Year, C.Month, C.Day, C.Hour, C.Minute, C.Second, C.MSec));

        EXPECT_EQ(DateTimeToTimeStamp(C.Value), C.Stamp);
        EXPECT_NEAR(TimeStampToDateTime(C.Stamp), C.Value, 1e-9);
        // The date is widened first because the product does not fit in 32 bits: 693594 days are
        // about 6 * 10^13 ms.
        EXPECT_EQ(TimeStampToMSecs(C.Stamp), int64_t(C.Stamp.Date) * MSecsPerDay + C.Stamp.Time);

        const QDateTime Qt(QDate(C.Year, C.Month, C.Day), QTime(C.Hour, C.Minute, C.Second, C.MSec));
        EXPECT_EQ(DateTimeToQDate(C.Value), Qt.date());
        EXPECT_EQ(DateTimeToQTime(C.Value), Qt.time());
        EXPECT_NEAR(QDateTimeToDateTime(Qt), C.Value, 1e-9);
        EXPECT_EQ(DateOf(C.Value), EncodeDate(C.Year, C.Month, C.Day));
        EXPECT_NEAR(TimeOf(C.Value), EncodeTime(C.Hour, C.Minute, C.Second, C.MSec), 1e-9);
    }
}

TEST(DateTimeTest, AFractionThatRoundsToMidnightBelongsToTheNextDay)
{
    // Rounded to milliseconds, day 10 (1900-01-09) becomes midnight of 1900-01-10. DecodeDate has
    // to round just as DecodeTime does; if it merely dropped the fraction, the pair would name
    // midnight a day too early.
    const TDateTime AlmostNextDay = 10.0 + 0.9999999999; // 0.0086 ms before midnight
    int Y, M, D, H, N, S, MS;
    DecodeDate(AlmostNextDay, Y, M, D);
    DecodeTime(AlmostNextDay, H, N, S, MS);
    EXPECT_EQ(std::tie(Y, M, D, H, N, S, MS), std::make_tuple(1900, 1, 10, 0, 0, 0, 0));

    // Before 1899-12-30 the next day is the one nearer to zero.
    EXPECT_EQ(DateTimeToTimeStamp(-2.9999999999), (TTimeStamp{0, DateDelta - 1}));
}

TEST(DateTimeTest, MilliSecondsBetweenFollowsCalendarOrderAndIsAbsolute)
{
    // -1.25 is 06:00 of the day before day 0, so 18 hours lie between them, although the numbers
    // differ by 1.25 days.
    EXPECT_EQ(MilliSecondsBetween(-1.25, 0.0), 18 * 3600000);
    EXPECT_EQ(MilliSecondsBetween(0.0, -1.25), 18 * 3600000);
    EXPECT_EQ(MilliSecondsBetween(-1.25, -1.75), 12 * 3600000); // 06:00 and 18:00 of 1899-12-29
    // Over the whole date range the count needs 64 bits.
    const TDateTime First = EncodeDate(1, 1, 1);
    const TDateTime Last = EncodeDate(9999, 12, 31);
    EXPECT_EQ(MilliSecondsBetween(First, Last), int64_t(Last - First) * MSecsPerDay);
    // From millisecond 1 to millisecond 86399999 of the day is 86399998.
    EXPECT_EQ(MilliSecondsBetween(EncodeTime(0, 0, 0, 1), EncodeTime(23, 59, 59, 999)), MSecsPerDay - 2);
}

TEST(DateTimeTest, InvalidInputIsRefused)
{
    EXPECT_THROW(EncodeDate(2023, 2, 29), EDateTimeError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EDateTimeError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EDateTimeError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EDateTimeError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EDateTimeError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EDateTimeError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EDateTimeError);
    EXPECT_THROW(DateTimeToTimeStamp(std::numeric_limits<double>::quiet_NaN()), EDateTimeError);
    EXPECT_THROW(DateTimeToTimeStamp(1e300), EDateTimeError);
    // One day past 9999-12-31 (2958465) and, below, one before 0001-01-01 (-693593).
    EXPECT_THROW(DateTimeToQDate(2958466.0), EDateTimeError);
    EXPECT_THROW(DateTimeToQDate(-693594.0), EDateTimeError);
    // A stamp's time stops one short of MSecsPerDay, since midnight is 0 of the next day, and its
    // days count from 1.
    EXPECT_THROW(TimeStampToDateTime({int32_t(MSecsPerDay), DateDelta}), EDateTimeError);
    EXPECT_THROW(TimeStampToDateTime({0, 0}), EDateTimeError);
    EXPECT_THROW(QDateToDateTime(QDate()), EDateTimeError);
    EXPECT_THROW(QTimeToDateTime(QTime()), EDateTimeError);
}

TEST(DateTimeTest, NowIsTheCurrentLocalTime)
{
    const QDateTime Before = QDateTime::currentDateTime();
    const TDateTime Value = Now();
    const QDateTime After = QDateTime::currentDateTime();
    const QDateTime Converted = DateTimeToQDateTime(Value);
    // One millisecond of slack on each side covers rounding on the way through a double.
    EXPECT_GE(Converted, Before.addMSecs(-1));
    EXPECT_LE(Converted, After.addMSecs(1));
}

} // namespace

// Two digits name the year among the hundred that end 19 years after the current one.
TEST(DateTimeTest, ATwoDigitYearNamesTheYearOfTheHundredAroundTheCurrentOne)
{
    // For 2026 the hundred runs from 1946 to 2045, so 45 gives 2045 and 46 gives 1946; for 2090 it
    // runs from 2010 to 2109. A year typed in full, such as 1926, is returned unchanged.
    const struct
    {
        int Typed, Current, Named;
    } Cases[] = {
        {26, 2026, 2026}, {0, 2026, 2000}, {45, 2026, 2045}, {46, 2026, 1946}, {49, 2026, 1949},
        {99, 2026, 1999}, {5, 2090, 2105}, {9, 2090, 2109}, {10, 2090, 2010}, {99, 1999, 1999},
        {18, 1999, 2018}, {19, 1999, 1919}, {1926, 2026, 2026},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TwoDigitYear(C.Typed, C.Current), C.Named) << C.Typed << " in " << C.Current;
}
