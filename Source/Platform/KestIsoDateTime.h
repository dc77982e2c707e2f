#pragma once

// ISO-8601 texts of date-time numbers, in the forms SQLite's date functions read:
//   date       "YYYY-MM-DD"
//   time       "HH:MM:SS" or "HH:MM:SS.SSS" (milliseconds only when not zero)
//   date-time  "YYYY-MM-DD HH:MM:SS[.SSS]"
// Parsing also takes a 'T' between date and time, "HH:MM" without seconds, any number
// of fraction digits (rounded to milliseconds) and a trailing "Z".

#include "KestDateTime.h"

#include <QString>
#include <QStringView>

// False for text in any other form or for an impossible date or time.
bool TryParseIsoDateTime(QStringView Text, TDateTime &Value);
// The same for 8-bit text (UTF-8 or Latin-1: the forms are ASCII).
bool TryParseIsoDateTime(const char *Text, qsizetype Size, TDateTime &Value);

// These throw EDateTimeError for a number outside the valid dates.
QString IsoDateText(TDateTime Value);
QString IsoTimeText(TDateTime Value);
QString IsoDateTimeText(TDateTime Value);
