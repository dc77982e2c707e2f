#include "KestLocaleNumber.h"

namespace {

bool IsSpaceLike(QChar C)
{
    return C == u' ' || C == QChar(0x00A0) || C == QChar(0x202F);
}

} // namespace

bool IsLocaleGroupSeparator(QChar C, const QLocale &Locale)
{
    const QString Group = Locale.groupSeparator();
    if (Group.size() != 1)
        return false;
    return C == Group.front() || (IsSpaceLike(Group.front()) && IsSpaceLike(C));
}

bool StripLocaleGrouping(const QString &Text, const QLocale &Locale, QString &Plain)
{
    const QString Point = Locale.decimalPoint();
    QString Result;
    Result.reserve(Text.size());
    qsizetype At = 0;
    // Leading spaces and the sign pass as they are.
    while (At < Text.size() && !Text[At].isDigit())
        Result += Text[At++];
    int GroupDigits = 0; // digits since the last separator
    bool Separated = false;
    for (; At < Text.size(); ++At) {
        const QChar C = Text[At];
        if (C.isDigit()) {
            ++GroupDigits;
            Result += C;
            continue;
        }
        if (IsLocaleGroupSeparator(C, Locale) && !QStringView(Text).mid(At).startsWith(Point)) {
            // The first group holds one to three digits, every later one three.
            if (GroupDigits == 0 || GroupDigits > 3 || (Separated && GroupDigits != 3))
                return false;
            Separated = true;
            GroupDigits = 0;
            continue;
        }
        break; // the decimal point, an exponent, a suffix: the whole part ends
    }
    if (Separated && GroupDigits != 3)
        return false;
    Result += QStringView(Text).mid(At);
    Plain = Result;
    return true;
}
