/*
 * Writes a number by a format string with up to three used sections. FormatFloat splits the
 * string, chooses a section by the sign and the rounded size of the value, parses it into a
 * pattern and puts the pattern's literal text around the formatted absolute value. The sign is
 * handled only there, so the helpers never see a negative number to write. With a comma for groups
 * and a point for decimals, -1234.5 in "#,##0.00;(#,##0.00)" gives "(1,234.50)".
 */
#include "KestFloatFormat.h"

#include <QStringList>

#include <cmath>

namespace {

// The sections of a format, split at the semicolons outside quotes.
QStringList SplitSections(const QString &Format)
{
    // Starts with one empty section, so even an empty format has a first section to index. Quotes
    // are copied along, because ParseSection needs them to tell literals from placeholders.
    QStringList Sections{QString()};
    QChar Quote;
    for (const QChar C : Format) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
        } else if (C == u'"' || C == u'\'')
            Quote = C;
        else if (C == u';') {
            Sections.append(QString());
            continue;
        }
        Sections.last().append(C);
    }
    return Sections;
}

// DecimalZeros is the least number of decimals written and DecimalDigits the most: "0.00##" gives
// 2 and 4.
struct TNumberPattern
{
    QString Prefix;
    QString Suffix;
    int IntegerZeros = 0;
    int DecimalZeros = 0;
    int DecimalDigits = 0; // zeros and hashes after the point
    bool Grouping = false;
    bool HasPoint = false;
};

bool IsPlaceholder(QChar C)
{
    return C == u'0' || C == u'#' || C == u'.' || C == u',';
}

// The number is one unbroken run of placeholders. Any other character or a quote ends it, and
// placeholders after that are plain suffix text.
TNumberPattern ParseSection(const QString &Section)
{
    TNumberPattern Pattern;
    QChar Quote;
    bool InNumber = false, AfterNumber = false;
    for (const QChar C : Section) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
            else
                (InNumber || AfterNumber ? Pattern.Suffix : Pattern.Prefix).append(C);
            continue;
        }
        if (C == u'"' || C == u'\'') {
            Quote = C;
            AfterNumber = AfterNumber || InNumber;
            InNumber = false;
            continue;
        }
        if (!AfterNumber && IsPlaceholder(C)) {
            InNumber = true;
            if (C == u'.')
                Pattern.HasPoint = true;
            else if (C == u',')
                Pattern.Grouping = Pattern.Grouping || !Pattern.HasPoint;
            else if (Pattern.HasPoint) {
                ++Pattern.DecimalDigits;
                // Takes the position of the last zero, not a count of zeros, so "0.#0" requires
                // two decimals.
                if (C == u'0')
                    Pattern.DecimalZeros = Pattern.DecimalDigits;
            } else if (C == u'0')
                ++Pattern.IntegerZeros;
            continue;
        }
        AfterNumber = AfterNumber || InNumber;
        InNumber = false;
        (AfterNumber ? Pattern.Suffix : Pattern.Prefix).append(C);
    }
    return Pattern;
}

QString GroupDigits(const QString &Digits, const QLocale &Locale)
{
    QString Result;
    const qsizetype Count = Digits.size();
    for (qsizetype Index = 0; Index < Count; ++Index) {
        // A separator goes where a multiple of three digits remains: 1234567 gets one before the 2
        // and one before the 5.
        if (Index > 0 && (Count - Index) % 3 == 0)
            Result.append(Locale.groupSeparator());
        Result.append(Digits[Index]);
    }
    return Result;
}

QString FormatAbsolute(const TNumberPattern &Pattern, double Absolute, const QLocale &Locale)
{
    const QString Fixed = QString::number(Absolute, 'f', Pattern.DecimalDigits);
    const qsizetype Point = Fixed.indexOf(u'.');
    QString Integer = Point < 0 ? Fixed : Fixed.left(Point);
    QString Decimals = Point < 0 ? QString() : Fixed.mid(Point + 1);
    while (Decimals.size() > Pattern.DecimalZeros && Decimals.endsWith(u'0'))
        Decimals.chop(1);
    // Lets "#.##" write 0.5 as ".5", and a section of quoted text alone show just that text for
    // zero.
    if (Integer == QStringLiteral("0") && Pattern.IntegerZeros == 0)
        Integer.clear();
    // Padding comes before grouping, so the added zeros are grouped too: 12 in "0,000" becomes
    // "0012", then "0,012".
    while (Integer.size() < Pattern.IntegerZeros)
        Integer.prepend(u'0');
    if (Pattern.Grouping)
        Integer = GroupDigits(Integer, Locale);
    return Decimals.isEmpty() ? Integer : Integer + Locale.decimalPoint() + Decimals;
}

// Tests the rounded text, not the value: -0.004 is zero at two decimals but not at three.
bool RoundsToZero(const QString &Section, double Value)
{
    const TNumberPattern Pattern = ParseSection(Section);
    return QString::number(std::fabs(Value), 'f', Pattern.DecimalDigits).toDouble() == 0.0;
}

} // namespace

QString FormatFloat(const QString &Format, double Value, const QLocale &Locale)
{
    if (!std::isfinite(Value))
        return QString::number(Value);
    const QStringList Sections = SplitSections(Format);
    qsizetype Chosen = 0;
    // Checked before the sign, so a small negative value that rounds to zero takes the zero
    // section. An empty section is passed over, and an empty negative one falls back to the first
    // with a minus.
    if (Sections.size() > 2 && !Sections[2].isEmpty() && RoundsToZero(Sections[0], Value))
        Chosen = 2;
    else if (Value < 0 && Sections.size() > 1 && !Sections[1].isEmpty())
        Chosen = 1;
    const TNumberPattern Pattern = ParseSection(Sections[Chosen]);
    QString Number = FormatAbsolute(Pattern, std::fabs(Value), Locale);
    // The rounding test prevents "-0.00"; the minus stands before the prefix, so -5 in "$0" gives
    // "-$5".
    const bool Minus = Chosen == 0 && Value < 0 && !RoundsToZero(Sections[0], Value);
    return (Minus ? QStringLiteral("-") : QString()) + Pattern.Prefix + Number + Pattern.Suffix;
}
