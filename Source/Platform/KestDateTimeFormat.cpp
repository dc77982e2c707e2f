/*
 * Rewrites date-time format strings in one left-to-right scan that builds a new string. Quoted
 * text is recognised before the letters are looked at, so words inside quotes are not taken for
 * fields. Formatting a value maps the format first and then lets the locale write it; the
 * year-width functions expect Qt's letters already and swap only runs of y. The two-digit year
 * rule is arithmetic on a current year, given or read from the clock.
 */
#include "KestDateTimeFormat.h"

namespace {

bool StartsWithAt(const QString &Text, qsizetype Index, QLatin1StringView Word)
{
    return QStringView(Text).mid(Index).startsWith(Word, Qt::CaseInsensitive);
}

qsizetype RunLength(const QString &Text, qsizetype Index)
{
    qsizetype End = Index;
    while (End < Text.size() && Text[End] == Text[Index])
        ++End;
    return End - Index;
}

void DropTrailingSpace(QString &Text)
{
    while (!Text.isEmpty() && Text.back().isSpace())
        Text.chop(1);
}

} // namespace

QString QtDateTimeFormat(const QString &Format)
{
    QString Result;
    Result.reserve(Format.size());
    // Set when a zone was removed before anything was written: the space after it goes too, so "t
    // h:mm" gives "h:mm".
    bool ZoneAtStart = false;
    qsizetype Index = 0;
    while (Index < Format.size()) {
        const QChar C = Format[Index];
        if (ZoneAtStart && C.isSpace()) {
            ++Index;
            continue;
        }
        ZoneAtStart = false;
        if (C == u'\'') {
            // Qt's quoting as it is, '' inside included.
            qsizetype End = Index + 1;
            while (End < Format.size()) {
                if (Format[End] == u'\'') {
                    // A doubled quote is stepped over as a pair, so 'o''clock' is copied in one
                    // piece; a quote left open runs to the end.
                    if (End + 1 < Format.size() && Format[End + 1] == u'\'') {
                        End += 2;
                        continue;
                    }
                    ++End;
                    break;
                }
                ++End;
            }
            Result += QStringView(Format).mid(Index, End - Index);
            Index = End;
            continue;
        }
        if (C == u'"') {
            const qsizetype Close = Format.indexOf(u'"', Index + 1);
            const qsizetype End = Close < 0 ? Format.size() : Close;
            QString Text = Format.mid(Index + 1, End - Index - 1);
            // Empty quotes must write nothing, since '' is a literal apostrophe to Qt; "o'clock"
            // becomes 'o''clock'.
            if (!Text.isEmpty())
                Result += u'\'' + Text.replace(u'\'', QStringLiteral("''")) + u'\'';
            Index = Close < 0 ? Format.size() : Close + 1;
            continue;
        }
        if (C == u't') {
            Index += RunLength(Format, Index);
            DropTrailingSpace(Result);
            ZoneAtStart = Result.isEmpty();
            continue;
        }
        if (C == u'n') {
            const qsizetype Run = RunLength(Format, Index);
            Result += Run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            Index += Run;
            continue;
        }
        if (C == u'a' || C == u'A') {
            // The first letter's case alone picks this marker, so "Am/pm" gives AP. Without a
            // match the letter is copied below, which lets Qt's own ap and AP through.
            const QString Marker = C == u'A' ? QStringLiteral("AP") : QStringLiteral("ap");
            if (StartsWithAt(Format, Index, QLatin1StringView("am/pm"))) {
                Result += Marker;
                Index += 5;
                continue;
            }
            if (StartsWithAt(Format, Index, QLatin1StringView("ampm"))) {
                Result += QStringLiteral("AP");
                Index += 4;
                continue;
            }
            if (StartsWithAt(Format, Index, QLatin1StringView("a/p"))) {
                Result += Marker;
                Index += 3;
                continue;
            }
        }
        Result += C;
        ++Index;
    }
    return Result;
}

QString FormatDateTimeText(const QDateTime &Value, const QString &Format, const QLocale &Locale)
{
    return Locale.toString(Value, QtDateTimeFormat(Format));
}

namespace {

QString YearWidthFormat(const QString &Format, const QString &Year)
{
    QString Result;
    Result.reserve(Format.size() + 2);
    bool Quoted = false;
    qsizetype Index = 0;
    while (Index < Format.size()) {
        const QChar C = Format[Index];
        if (C == u'\'') {
            Quoted = !Quoted; // '' inside or outside a quote toggles twice: a quote as it is
            Result += C;
            ++Index;
            continue;
        }
        if (Quoted || C != u'y') {
            Result += C;
            ++Index;
            continue;
        }
        // The whole run is replaced at once, so y, yy and yyyy all come out equally wide.
        const qsizetype Run = RunLength(Format, Index);
        Result += Year;
        Index += Run;
    }
    return Result;
}

} // namespace

QString FourDigitYearFormat(const QString &Format)
{
    return YearWidthFormat(Format, QStringLiteral("yyyy"));
}

QString TwoDigitYearFormat(const QString &Format)
{
    return YearWidthFormat(Format, QStringLiteral("yy"));
}

int TwoDigitYear(int Year, int CurrentYear)
{
    // The second remainder keeps the result in 0 to 99 for a negative year too: -1 gives 99.
    const int TwoDigits = ((Year % 100) + 100) % 100;
    const int InThisCentury = CurrentYear - ((CurrentYear % 100) + 100) % 100 + TwoDigits;
    // In 2026 the window is 1946 to 2045: 46 first gives 2046 and becomes 1946.
    if (InThisCentury > CurrentYear + TwoDigitYearsAhead)
        return InThisCentury - 100;
    // Late in a century the window reaches into the next: in 2090 it is 2010 to 2109, so 05 first
    // gives 2005 and becomes 2105.
    if (InThisCentury <= CurrentYear + TwoDigitYearsAhead - 100)
        return InThisCentury + 100;
    return InThisCentury;
}

int TwoDigitYear(int Year)
{
    return TwoDigitYear(Year, QDate::currentDate().year());
}
