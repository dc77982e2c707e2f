/*
 * Parses a date-time format into field and literal parts, then writes a value by joining the text
 * of each part in order. SetFormat has to run first: the display methods work on the parts and the
 * locale it stores, and without parts FormatValue returns an empty string. An empty value takes
 * the same path as a filled one, but its formatted text only decides how many placeholders a field
 * gets.
 */
#include "KestDateTimeFormatter.h"

#include "KestDateTimeFormat.h"

#include <algorithm>

namespace {

using TPartKind = TKestDateTimeFormatter::TPartKind;

// Both h and H count as hours; which one was written stays in the part's text, where
// GetPartDisplayText checks it.
TPartKind KindOfLetter(QChar C)
{
    switch (C.unicode()) {
    case u'd': return TPartKind::Day;
    case u'M': return TPartKind::Month;
    case u'y': return TPartKind::Year;
    case u'h': case u'H': return TPartKind::Hour;
    case u'm': return TPartKind::Minute;
    case u's': return TPartKind::Second;
    case u'z': return TPartKind::MilliSecond;
    case u'A': case u'a': return TPartKind::AmPm;
    default: return TPartKind::Unknown;
    }
}

// Merges neighbouring literals, so two Unknown parts never stand side by side: in "h 'o''clock'"
// the blank and the quoted text become the single part " o'clock".
void AppendLiteral(std::vector<TKestDateTimeFormatter::TPart> &Parts, const QString &Text)
{
    if (Text.isEmpty())
        return;
    if (!Parts.empty() && Parts.back().Kind == TPartKind::Unknown)
        Parts.back().Text += Text;
    else
        Parts.push_back({TPartKind::Unknown, Text});
}

// The quoted text starting at Format[Index] (a quote); Index ends after the closing quote.
QString ReadQuoted(const QString &Format, qsizetype &Index)
{
    QString Text;
    ++Index;
    while (Index < Format.size()) {
        if (Format[Index] == u'\'') {
            if (Index + 1 < Format.size() && Format[Index + 1] == u'\'') {
                Text += u'\'';
                Index += 2;
                continue;
            }
            ++Index;
            return Text;
        }
        Text += Format[Index++];
    }
    // Without a closing quote the rest of the format is literal, and Index equals the size, which
    // ends the loop in SetFormat.
    return Text;
}

} // namespace

void TKestDateTimeFormatter::SetFormat(const QString &Format)
{
    FFormat = Format;
    FParts.clear();
    // Keeps the default locale of this moment; a later QLocale::setDefault shows only after the
    // next SetFormat.
    FLocale = QLocale();
    // Parsed in the form the editor gets, so that the cell shows the editor's fields.
    const QString Letters = QtDateTimeFormat(Format);
    qsizetype Index = 0;
    while (Index < Letters.size()) {
        const QChar C = Letters[Index];
        if (C == u'\'') {
            // Two quotes in a row outside a quoted text stand for one quote.
            if (Index + 1 < Letters.size() && Letters[Index + 1] == u'\'') {
                AppendLiteral(FParts, QStringLiteral("'"));
                Index += 2;
            } else
                AppendLiteral(FParts, ReadQuoted(Letters, Index));
            continue;
        }
        const TPartKind Kind = KindOfLetter(C);
        if (Kind == TPartKind::Unknown) {
            AppendLiteral(FParts, QString(C));
            ++Index;
            continue;
        }
        // A field is a run of one letter in the same case, so "ddMM" gives two parts; an AM/PM
        // field is one letter with an optional P.
        qsizetype End = Index + 1;
        if (Kind == TPartKind::AmPm) {
            if (End < Letters.size() && (Letters[End] == u'P' || Letters[End] == u'p'))
                ++End;
        } else
            while (End < Letters.size() && Letters[End] == C)
                ++End;
        FParts.push_back({Kind, Letters.mid(Index, End - Index)});
        Index = End;
    }
}

QString TKestDateTimeFormatter::GetQtFormat() const
{
    return QtDateTimeFormat(FFormat);
}

QString TKestDateTimeFormatter::GetPartDisplayText(size_t Index, const QDateTime &Value, bool Empty) const
{
    const TPart &Part = FParts.at(Index);
    if (Part.Kind == TPartKind::Unknown)
        return Part.Text;
    QString Text;
    const bool AmPm = std::any_of(FParts.begin(), FParts.end(), [](const TPart &P) { return P.Kind == TPartKind::AmPm; });
    if (Part.Kind == TPartKind::Hour && Part.Text.front() == u'h' && AmPm) {
        // Alone, "h" would read as 24-hour: with an AM/PM field the hour is 1 .. 12, as
        // the editor shows it.
        const int Hour = Value.time().hour() % 12 == 0 ? 12 : Value.time().hour() % 12;
        // 13:45 becomes hour 1 and midnight hour 12; formatting that with H or HH writes it
        // unchanged, as "1" or "01".
        const QDateTime Twelve(Value.date(), QTime(Hour, 0), Value.timeSpec());
        Text = FormatDateTimeText(Twelve, Part.Text.size() == 1 ? QStringLiteral("H") : QStringLiteral("HH"), FLocale);
    } else
        Text = FormatDateTimeText(Value, Part.Text, FLocale);
    // The formatted text sets the length, not the letters: "d" gives one placeholder for the 5th,
    // two for the 15th.
    return Empty ? QString(Text.size(), PlaceholderChar) : Text;
}

QString TKestDateTimeFormatter::FormatValue(const QDateTime &Value, bool Empty) const
{
    QString Result;
    for (size_t Index = 0; Index < FParts.size(); ++Index)
        Result += GetPartDisplayText(Index, Value, Empty);
    return Result;
}
