#pragma once

// Value comparison used by sorting, grouping, filtering, summaries and key lookup.
//
// CompareValues is a strict total order over every Variant kind, so it is safe for
// std::sort-class algorithms even on columns that mix kinds (SQLite columns do). It
// never throws. A negative result means Left orders first.
//
// Order of kinds (a value of a lower kind orders before every value of a higher one):
//
//   empty < null < Boolean < number < date-time < string < bytes
//
// Inside a kind:
//   Boolean     False < True
//   number      integers, singles, doubles and currency by their exact numeric value
//               (Integer 2 = Double 2.0 = Currency 2); a NaN orders before every other
//               number and equals another NaN
//   date-time   by day, then millisecond of the day: values inside one millisecond are
//               equal; numbers that are no valid date order by their raw value before
//               (too small, NaN first) or after (too large) the valid dates
//   string      CompareStrings with the given flags
//   bytes       the shorter array first; equal lengths by unsigned byte order
//
// Why fixed kind ranks: comparing by converting Right into Left's kind is not
// antisymmetric (Integer 2 vs Double 2.4 is 0 one way and -1 the other; "10" vs 9
// orders both before each other) and fails outright for text against numbers.

#include "KestVariant.h"

#include <QString>
#include <QStringView>

// Ordinal or locale-aware text order. Without CaseSensitivity both texts are lower-cased
// first: by the locale's full rules when LocaleAware, else only ASCII A-Z. Ordinal order
// is the difference of the first differing UTF-16 code units, then of the lengths;
// locale-aware order is the collation of the current default QLocale.
int CompareStrings(QStringView Left, QStringView Right, bool CaseSensitivity, bool LocaleAware);

// Byte arrays: length difference first, then unsigned byte order (-1, 0, 1).
int CompareVariantArrays(const QByteArray &Left, const QByteArray &Right);

int CompareValues(const Variant &Left, const Variant &Right, bool CaseSensitivity, bool LocaleAware);

// The text as CompareStrings compares it after case folding: unchanged with
// CaseSensitivity, else lower-cased (ASCII only, or by the locale). Comparing two
// folded texts case-sensitively gives the same order as comparing the originals.
QString FoldCase(const QString &Text, bool CaseSensitivity, bool LocaleAware);
