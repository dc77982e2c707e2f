#include "KestDateTimeFormatter.h"

namespace {

using TPartKind = TKestDateTimeFormatter::TPartKind;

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
    return Text;
}

} // namespace

void TKestDateTimeFormatter::SetFormat(const QString &Format)
{
    FFormat = Format;
    FParts.clear();
    FLocale = QLocale();
    bool ZoneSkipped = false;
    qsizetype Index = 0;
    while (Index < Format.size()) {
        const QChar C = Format[Index];
        if (C == u'\'') {
            // Two quotes in a row outside a quoted text stand for one quote.
            if (Index + 1 < Format.size() && Format[Index + 1] == u'\'') {
                AppendLiteral(FParts, QStringLiteral("'"));
                Index += 2;
            } else
                AppendLiteral(FParts, ReadQuoted(Format, Index));
            continue;
        }
        if (C == u't') {
            ZoneSkipped = true;
            ++Index;
            continue;
        }
        const TPartKind Kind = KindOfLetter(C);
        if (Kind == TPartKind::Unknown) {
            AppendLiteral(FParts, QString(C));
            ++Index;
            continue;
        }
        qsizetype End = Index + 1;
        if (Kind == TPartKind::AmPm) {
            if (End < Format.size() && (Format[End] == u'P' || Format[End] == u'p'))
                ++End;
        } else
            while (End < Format.size() && Format[End] == C)
                ++End;
        FParts.push_back({Kind, Format.mid(Index, End - Index)});
        Index = End;
    }
    // A left-out zone leaves the space before it behind.
    if (ZoneSkipped && !FParts.empty() && FParts.back().Kind == TPartKind::Unknown) {
        TPart &Last = FParts.back();
        while (!Last.Text.isEmpty() && Last.Text.back().isSpace())
            Last.Text.chop(1);
        if (Last.Text.isEmpty())
            FParts.pop_back();
    }
}

QString TKestDateTimeFormatter::GetPartDisplayText(size_t Index, const QDateTime &Value, bool Empty) const
{
    const TPart &Part = FParts.at(Index);
    if (Part.Kind == TPartKind::Unknown)
        return Part.Text;
    const QString Text = FLocale.toString(Value, Part.Text);
    return Empty ? QString(Text.size(), PlaceholderChar) : Text;
}

QString TKestDateTimeFormatter::FormatValue(const QDateTime &Value, bool Empty) const
{
    QString Result;
    for (size_t Index = 0; Index < FParts.size(); ++Index)
        Result += GetPartDisplayText(Index, Value, Empty);
    return Result;
}
