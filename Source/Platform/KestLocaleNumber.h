#pragma once

// Numbers typed as a locale writes them: the group separators of the whole part.
//
//   locale   typed          plain
//   de_DE    "1.234,56"     "1234,56"
//   en_US    "-1,234,567"   "-1234567"
//   fr_FR    "1 234,56"     "1234,56"   (a plain, no-break or narrow no-break space)
//   de_DE    "1.5"          refused: a group of three digits follows each separator
//
// Separators stand only in the whole part, after a first group of one to three digits,
// each followed by exactly three digits; a text without separators passes as it is.

#include <QLocale>
#include <QString>

// Text without the locale's group separators; false when a separator stands out of place
// (Plain is then left alone).
bool StripLocaleGrouping(const QString &Text, const QLocale &Locale, QString &Plain);

// Whether C is a group separator of the locale as a user types it (any space where the
// locale groups with a space).
bool IsLocaleGroupSeparator(QChar C, const QLocale &Locale);
