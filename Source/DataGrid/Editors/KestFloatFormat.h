#pragma once

// Numbers written by a float format string, the display format a numeric column may take
// from its field.
//
//   "0"   a digit, written always          "#"   a digit, written when significant
//   "."   the locale's decimal separator   ","   in the integer part: group by thousands
//   "x" or 'x'   literal text              ";"   sections: positive;negative;zero
//
// Text before the first and after the last placeholder is kept as written around the
// number. A negative value in the first section gets a leading minus; the negative section,
// when present, is given the absolute value. The zero section applies to a value that
// rounds to zero at the section's decimals. Exponent formats are not supported: their
// letters are kept as literal text.

#include <QLocale>
#include <QString>

QString FormatFloat(const QString &Format, double Value, const QLocale &Locale);
