/*
 * Converts between calendar dates and times and a double that counts days from 1899-12-30, with
 * the time of day as its fraction. Decoding goes through DateTimeToTimeStamp, which checks the
 * range and rounds to whole milliseconds, so the decoders and Qt conversions agree on day and
 * time; DateOf and TimeOf split the raw double and do neither. Encoding checks the parts in
 * EncodeDate and EncodeTime, and ComposeDateTime joins them. Invalid parts throw EDateTimeError.
 */
#include "KestDateTime.h"

#include "KestRounding.h"

#include <cmath>

namespace {

constexpr int MinYear = 1;
constexpr int MaxYear = 9999;

qint64 JulianDayOfZero()
{
    return QDate(1899, 12, 30).toJulianDay();
}

// The first and last day numbers (TDateTime days) of the valid date range.
constexpr int32_t MinDay = 1 - DateDelta;   // 0001-01-01
constexpr int32_t MaxDay = 2958465;         // 9999-12-31

[[noreturn]] void ThrowInvalidNumber(TDateTime Value)
{
    throw EDateTimeError("Invalid date-time number " + std::to_string(Value));
}

} // namespace

TDateTime EncodeDate(int Year, int Month, int Day)
{
    if (Year < MinYear || Year > MaxYear || !QDate::isValid(Year, Month, Day))
        throw EDateTimeError("Invalid date " + std::to_string(Year) + "-" + std::to_string(Month) + "-"
                             + std::to_string(Day));
    return double(QDate(Year, Month, Day).toJulianDay() - JulianDayOfZero());
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond)
{
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MilliSecond < 0
        || MilliSecond > 999)
        throw EDateTimeError("Invalid time " + std::to_string(Hour) + ":" + std::to_string(Minute) + ":"
                             + std::to_string(Second) + "." + std::to_string(MilliSecond));
    const int64_t MSecs = ((int64_t(Hour) * 60 + Minute) * 60 + Second) * 1000 + MilliSecond;
    // Stays below 1, as 24:00 is refused above: 06:00 gives 21600000 / 86400000 = 0.25.
    return double(MSecs) / double(MSecsPerDay);
}

TDateTime ComposeDateTime(TDateTime Date, TDateTime Time)
{
    // The fraction counts away from zero, so before day 0 it is subtracted: day -1 at 0.25 becomes
    // -1.25. Adding it would give -0.75, which decodes as 18:00 of day 0. Date must be a whole
    // number.
    return Date < 0 ? Date - std::fabs(Time) : Date + std::fabs(Time);
}

TDateTime DateOf(TDateTime Value)
{
    return std::trunc(Value);
}

TDateTime TimeOf(TDateTime Value)
{
    return std::fabs(Value - std::trunc(Value));
}

// The lower limit lies a day under MinDay because a negative day's times run downwards: MinDay -
// 0.5 is noon of the first day. MinDay - 1.0 itself passes the first check and fails the second.
TTimeStamp DateTimeToTimeStamp(TDateTime Value)
{
    // Checked before any conversion to an integer (a NaN or huge value would be undefined there).
    if (!std::isfinite(Value) || Value < MinDay - 1.0 || Value >= MaxDay + 1.0)
        ThrowInvalidNumber(Value);
    const double Day = std::trunc(Value);
    int64_t DayNumber = int64_t(Day);
    int64_t MSecs = RoundHalfEven64(std::fabs(Value - Day) * double(MSecsPerDay));
    // A fraction just under 1 can round up to a full day, which must carry to midnight of the next
    // day. That is +1 for negative values too: -1.9999999999 gives day -1 with 86400000 ms, hence
    // day 0 at 0 ms.
    if (MSecs >= MSecsPerDay) {
        MSecs -= MSecsPerDay;
        ++DayNumber;
    }
    // The carry can also step past MaxDay, in the last half millisecond of 9999-12-31.
    if (DayNumber < MinDay || DayNumber > MaxDay)
        ThrowInvalidNumber(Value);
    return {int32_t(MSecs), int32_t(DayNumber + DateDelta)};
}

TDateTime TimeStampToDateTime(const TTimeStamp &Stamp)
{
    if (Stamp.Time < 0 || Stamp.Time >= MSecsPerDay || Stamp.Date < 1 || Stamp.Date > MaxDay + DateDelta)
        throw EDateTimeError("Invalid time stamp " + std::to_string(Stamp.Date) + " " + std::to_string(Stamp.Time));
    const double Day = double(int64_t(Stamp.Date) - DateDelta);
    return ComposeDateTime(Day, double(Stamp.Time) / double(MSecsPerDay));
}

int64_t TimeStampToMSecs(const TTimeStamp &Stamp)
{
    return int64_t(Stamp.Date) * MSecsPerDay + Stamp.Time;
}

// Subtracting the doubles directly would make that example 30 hours.
int64_t MilliSecondsBetween(TDateTime A, TDateTime B)
{
    // Day numbers and times are compared in calendar order: -1.25 (1899-12-29 06:00)
    // lies 18 hours before 0.0.
    const int64_t Difference = TimeStampToMSecs(DateTimeToTimeStamp(A)) - TimeStampToMSecs(DateTimeToTimeStamp(B));
    return Difference < 0 ? -Difference : Difference;
}

void DecodeDate(TDateTime Value, int &Year, int &Month, int &Day)
{
    const QDate Date = DateTimeToQDate(Value);
    Year = Date.year();
    Month = Date.month();
    Day = Date.day();
}

void DecodeTime(TDateTime Value, int &Hour, int &Minute, int &Second, int &MilliSecond)
{
    const int32_t MSecs = DateTimeToTimeStamp(Value).Time;
    Hour = MSecs / 3600000;
    Minute = MSecs / 60000 % 60;
    Second = MSecs / 1000 % 60;
    MilliSecond = MSecs % 1000;
}

QDate DateTimeToQDate(TDateTime Value)
{
    const TTimeStamp Stamp = DateTimeToTimeStamp(Value);
    return QDate::fromJulianDay(JulianDayOfZero() + (int64_t(Stamp.Date) - DateDelta));
}

QTime DateTimeToQTime(TDateTime Value)
{
    return QTime::fromMSecsSinceStartOfDay(DateTimeToTimeStamp(Value).Time);
}

QDateTime DateTimeToQDateTime(TDateTime Value)
{
    return QDateTime(DateTimeToQDate(Value), DateTimeToQTime(Value));
}

// QDate accepts years outside 1 to 9999; EncodeDate refuses them.
TDateTime QDateToDateTime(const QDate &Date)
{
    if (!Date.isValid())
        throw EDateTimeError("Invalid date");
    return EncodeDate(Date.year(), Date.month(), Date.day());
}

TDateTime QTimeToDateTime(const QTime &Time)
{
    if (!Time.isValid())
        throw EDateTimeError("Invalid time");
    return EncodeTime(Time.hour(), Time.minute(), Time.second(), Time.msec());
}

// Takes the date and time as Value shows them; its time zone is not kept.
TDateTime QDateTimeToDateTime(const QDateTime &Value)
{
    if (!Value.isValid())
        throw EDateTimeError("Invalid date and time");
    return ComposeDateTime(QDateToDateTime(Value.date()), QTimeToDateTime(Value.time()));
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}
