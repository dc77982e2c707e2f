#pragma once

// Currency amounts as a locale's text and back, worked from the integer of 10,000ths
// itself: an amount has up to 19 significant digits, a double keeps 15 to 17, so
// 1234567890123.4567 would read back as ...123.4568 through one.
//
//   CurrencyNumberText(A, L, -1)      "1234567890123.4567": every digit, no trailing zeros
//   CurrencyNumberText(A, L, 2)       "1234567890123.46": halves rounded to even
//   CurrencyFormatText(A, L, 2)       "$1,234,567,890,123.46": the locale's currency format
//   ParseCurrencyNumber(T, L, A)      "0.0001", "-12.5", "1.5e3": exactly, or False

#include "KestVariant.h"

#include <QLocale>
#include <QString>

#include <cstdint>

// The amount in the locale's digits and decimal point, rounded half to even to Decimals
// digits after the point (padded with zeros beyond the fourth); Decimals below 0 shows
// every digit it has. Grouped puts in the group separators the locale's options ask for.
// An amount that rounds to zero has no sign.
QString CurrencyNumberText(TCurrency Amount, const QLocale &Locale, int Decimals, bool Grouped = false);

// The amount as CurrencyNumberText (grouped) shows it, placed in the locale's currency
// format with its symbol, as QLocale::toCurrencyString places a number.
QString CurrencyFormatText(TCurrency Amount, const QLocale &Locale, int Decimals);

// Text as an exact amount: a sign, digits with at most one decimal point (the locale's)
// and an exponent ('e', 'E' or the locale's); no group separators. False when the text is
// none of these, names a fifth decimal or lies beyond the currency range.
bool ParseCurrencyNumber(const QString &Text, const QLocale &Locale, TCurrency &Amount);

// Amount / Divisor (Divisor > 0), rounded half to even to 10,000ths.
TCurrency CurrencyQuotient(TCurrency Amount, int64_t Divisor);
