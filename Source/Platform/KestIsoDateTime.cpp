/*
 * Converts between ISO date-time texts and TDateTime numbers, whose whole part counts days and
 * whose fraction is the time of day. Both TryParse overloads feed one template, Parse, which walks
 * a TScanner from left to right through ParseDate and ParseTime; the scanner's position is the
 * state they share. A mismatch ends the attempt with false, and Value is written only after the
 * whole text has matched. The text functions go the other way, and IsoDateTimeText joins the date
 * and time texts with a space.
 */
#include "KestIsoDateTime.h"

#include "KestDateTimeFormat.h"
#include "KestRounding.h"

#include <cmath>

namespace {

// A small cursor over the text; every reader returns false on a mismatch.
template <typename TChar>
class TScanner
{
public:
    // Spaces, tabs and line breaks at both ends are cut off here, so AtEnd means the end of the
    // meaningful text; a space inside still has to be matched.
    TScanner(const TChar *Text, qsizetype Size) : FText(Text), FEnd(Size)
    {
        while (FPos < FEnd && IsSpace(FText[FPos]))
            ++FPos;
        while (FEnd > FPos && IsSpace(FText[FEnd - 1]))
            --FEnd;
    }

    bool AtEnd() const { return FPos >= FEnd; }
    bool Skip(char C)
    {
        if (AtEnd() || FText[FPos] != TChar(C))
            return false;
        ++FPos;
        return true;
    }
    // Exactly Count digits.
    bool Digits(int Count, int &Value)
    {
        // Neither FPos nor Value changes unless all Count digits are there.
        if (FPos + Count > FEnd)
            return false;
        int Result = 0;
        for (int I = 0; I < Count; ++I) {
            if (!IsDigit(FText[FPos + I]))
                return false;
            Result = Result * 10 + int(FText[FPos + I] - TChar('0'));
        }
        FPos += Count;
        Value = Result;
        return true;
    }
    // One or more digits after a decimal point, as milliseconds.
    bool Fraction(double &MilliSeconds)
    {
        // The first digit is worth 100 ms, the next 10, then 1, 0.1 and so on: "25" gives 200 + 50
        // = 250.
        double Scale = 100.0;
        double Result = 0.0;
        const qsizetype Start = FPos;
        for (; !AtEnd() && IsDigit(FText[FPos]); ++FPos) {
            Result += int(FText[FPos] - TChar('0')) * Scale;
            Scale /= 10.0;
        }
        MilliSeconds = Result;
        return FPos > Start;
    }
    bool IsDigitAt(qsizetype Offset) const { return FPos + Offset < FEnd && IsDigit(FText[FPos + Offset]); }

private:
    static bool IsDigit(TChar C) { return C >= TChar('0') && C <= TChar('9'); }
    static bool IsSpace(TChar C) { return C == TChar(' ') || C == TChar('\t') || C == TChar('\n') || C == TChar('\r'); }

    const TChar *FText;
    qsizetype FPos = 0;
    qsizetype FEnd;
};

template <typename TChar>
bool ParseDate(TScanner<TChar> &S, TDateTime &Date)
{
    int Year, Month, Day;
    if (!S.Digits(4, Year) || !S.Skip('-') || !S.Digits(2, Month) || !S.Skip('-') || !S.Digits(2, Day))
        return false;
    if (Year < 1 || !QDate::isValid(Year, Month, Day))
        return false;
    Date = EncodeDate(Year, Month, Day);
    return true;
}

template <typename TChar>
bool ParseTime(TScanner<TChar> &S, TDateTime &Time)
{
    int Hour, Minute, Second = 0;
    double MSecs = 0.0;
    if (!S.Digits(2, Hour) || !S.Skip(':') || !S.Digits(2, Minute))
        return false;
    if (S.Skip(':')) {
        if (!S.Digits(2, Second))
            return false;
        if (S.Skip('.') && !S.Fraction(MSecs))
            return false;
    }
    // Leap seconds (23:59:60) and 24:00 are refused.
    if (Hour > 23 || Minute > 59 || Second > 59)
        return false;
    const int64_t Total = ((int64_t(Hour) * 60 + Minute) * 60 + Second) * 1000 + RoundHalfEven64(MSecs);
    Time = double(Total) / double(MSecsPerDay); // 23:59:59.9996 rounds up to the next day
    return true;
}

template <typename TChar>
bool Parse(const TChar *Text, qsizetype Size, TDateTime &Value)
{
    TScanner<TChar> S(Text, Size);
    TDateTime Date = 0.0, Time = 0.0;
    // Two digits with no third can only begin a time: "12:30" goes to ParseTime, "2024-01-05" to
    // ParseDate.
    const bool TimeOnly = S.IsDigitAt(0) && S.IsDigitAt(1) && !S.IsDigitAt(2);
    if (TimeOnly) {
        if (!ParseTime(S, Time))
            return false;
    } else {
        if (!ParseDate(S, Date))
            return false;
        // Once a separator is taken a time must follow, so "2024-01-05T" fails while the bare date
        // passes.
        if ((S.Skip(' ') || S.Skip('T')) && !ParseTime(S, Time))
            return false;
    }
    // The Z is optional and shifts nothing.
    S.Skip('Z');
    if (!S.AtEnd())
        return false;
    // Time reaches 1.0 when the milliseconds round up at 23:59:59, and is then exactly one day, so
    // the date moves on and no time remains.
    Value = Time >= 1.0 ? Date + 1.0 : ComposeDateTime(Date, Time);
    return true;
}

} // namespace

bool TryParseIsoDateTime(QStringView Text, TDateTime &Value)
{
    return Parse(reinterpret_cast<const char16_t *>(Text.utf16()), Text.size(), Value);
}

bool TryParseIsoDateTime(const char *Text, qsizetype Size, TDateTime &Value)
{
    return Parse(Text, Size, Value);
}

QString IsoDateText(TDateTime Value)
{
    return FormatDateTimeText(QDateTime(DateTimeToQDate(Value), QTime(0, 0), Qt::UTC), QStringLiteral("yyyy-MM-dd"),
                              QLocale::c());
}

QString IsoTimeText(TDateTime Value)
{
    int H, M, S, MS;
    DecodeTime(Value, H, M, S, MS);
    QString Text = QStringLiteral("%1:%2:%3")
                       .arg(H, 2, 10, QLatin1Char('0'))
                       .arg(M, 2, 10, QLatin1Char('0'))
                       .arg(S, 2, 10, QLatin1Char('0'));
    // Padded to three digits, as 5 ms must read .005 and not .5.
    if (MS != 0)
        Text += QStringLiteral(".%1").arg(MS, 3, 10, QLatin1Char('0'));
    return Text;
}

QString IsoDateTimeText(TDateTime Value)
{
    return IsoDateText(Value) + QLatin1Char(' ') + IsoTimeText(Value);
}
