#pragma once

// Date-time format strings and the form Qt reads. Every format that reaches Qt (a
// QDateTimeEdit's display format, QLocale::toString of a date or time) goes through
// QtDateTimeFormat, so that a cell, its editor and every text made from a value show the
// same fields.
//
// A format is written in Qt's letters (d, M, y, h/H, m, s, z, AP/ap; '...' quotes). A few
// letters of other common date-time notations read differently in Qt; they are mapped:
//
//   written            meaning                         Qt gets
//   t, tt, ...         a time zone                     nothing, nor the space before it:
//                                                      the grid's date-time numbers carry
//                                                      no zone (QLocale's long time format
//                                                      ends in one)
//   n, nn              minutes                         m, mm
//   am/pm, AM/PM       the AM/PM marker                ap, AP
//   a/p, A/P           the AM/PM marker                ap, AP
//   ampm               the locale's AM/PM marker       AP
//   "text"             quoted text                     'text'
//
// Every other character passes as it is.

#include <QDateTime>
#include <QLocale>
#include <QString>

// The format Qt reads with the meaning of Format.
QString QtDateTimeFormat(const QString &Format);

// Value as text in Format (mapped) and Locale.
QString FormatDateTimeText(const QDateTime &Value, const QString &Format, const QLocale &Locale = QLocale());

// Format (Qt's letters) with every year field four digits wide: "dd.MM.yy" ->
// "dd.MM.yyyy". A two-digit year names no century, and a field of two takes no year typed
// in full; quoted text stays as it is.
QString FourDigitYearFormat(const QString &Format);

// Format with every year field two digits wide, as a short format writes it: the form a
// year typed or pasted with two digits is read in.
QString TwoDigitYearFormat(const QString &Format);

// The year a two-digit year names: the one of the hundred years that end
// TwoDigitYearsAhead years after CurrentYear (in 2026: 26 is 2026, 45 is 2045, 49 is 1949).
// A year typed with two digits and one pasted in a short format both read this way.
inline constexpr int TwoDigitYearsAhead = 19;
int TwoDigitYear(int Year, int CurrentYear);
int TwoDigitYear(int Year); // in the hundred years around today
