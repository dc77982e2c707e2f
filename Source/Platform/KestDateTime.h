#pragma once

// Date-time numbers: a TDateTime is a count of days since 1899-12-30 00:00. The
// integral part is the date, the fraction the time of day. Before 1899-12-30 the
// value is negative and the time part is still the absolute fraction:
// -1.25 is 1899-12-29 06:00.
//
// Valid dates run from 0001-01-01 to 9999-12-31 (proleptic Gregorian calendar).
// Times are resolved to whole milliseconds (rounded half to even); a time that
// rounds up to 24:00 belongs to the next day.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <stdexcept>

using TDateTime = double;

// Date = days since 0001-01-01 counting that day as 1; Time = ms since midnight.
struct TTimeStamp
{
    int32_t Time = 0;
    int32_t Date = 0;

    bool operator==(const TTimeStamp &) const = default;
};

// An invalid date, time or date-time number.
class EDateTimeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

constexpr int64_t MSecsPerDay = 86400000;
// The TTimeStamp Date of 1899-12-30 (day 0 of TDateTime).
constexpr int32_t DateDelta = 693594;

// Throw EDateTimeError for values out of range.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond);
// A date (integral) and a time of day (fraction in [0, 1)) as one number.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);

// Throw EDateTimeError for a number outside the valid dates (or not finite).
void DecodeDate(TDateTime Value, int &Year, int &Month, int &Day);
void DecodeTime(TDateTime Value, int &Hour, int &Minute, int &Second, int &MilliSecond);

// The date part (the integral part, toward zero) and the time part (absolute fraction).
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);

// Both throw EDateTimeError outside the valid dates (or for a time outside one day).
TTimeStamp DateTimeToTimeStamp(TDateTime Value);
TDateTime TimeStampToDateTime(const TTimeStamp &Stamp);
int64_t TimeStampToMSecs(const TTimeStamp &Stamp);
// The absolute distance in whole milliseconds.
int64_t MilliSecondsBetween(TDateTime A, TDateTime B);

QDate DateTimeToQDate(TDateTime Value);
QTime DateTimeToQTime(TDateTime Value);
QDateTime DateTimeToQDateTime(TDateTime Value); // local time
// Throw EDateTimeError for an invalid or out-of-range QDate/QTime/QDateTime.
TDateTime QDateToDateTime(const QDate &Date);
TDateTime QTimeToDateTime(const QTime &Time);
TDateTime QDateTimeToDateTime(const QDateTime &Value); // date and time as shown in its own zone

// The current local date and time.
TDateTime Now();
