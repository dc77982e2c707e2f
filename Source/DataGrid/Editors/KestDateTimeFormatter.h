#pragma once

// Splits a date-time format (Qt's format letters) into parts and writes a value part by
// part, so a cell shows exactly the fields its editor shows, and an empty value shows
// placeholder characters in the places of the fields:
//
//   format "dd.MM.yyyy", 2024-03-05   ->  "05.03.2024"
//   format "dd.MM.yyyy", no value     ->  "__.__.____"
//
// The format is read as Qt reads its mapped form (QtDateTimeFormat), the form the editor
// gets: d (day), M (month), y (year), h/H (hour), m (minute), s (second), z
// (millisecond), AP/ap/A/a (AM/PM); quoted text ('...', '' for a quote) and every other
// character are literal parts. A time zone is left out: the grid's date-time numbers
// carry no zone.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <vector>

class TKestDateTimeFormatter
{
public:
    enum class TPartKind { Unknown, Year, Month, Day, Hour, Minute, Second, MilliSecond, AmPm };
    struct TPart
    {
        TPartKind Kind = TPartKind::Unknown;
        QString Text; // the letters of a field, the text of a literal
    };

    static constexpr QChar PlaceholderChar = u'_';

    void SetFormat(const QString &Format);
    const QString &GetFormat() const { return FFormat; }
    // The format as Qt reads it, for a control that is to show the same fields.
    QString GetQtFormat() const;
    const std::vector<TPart> &Parts() const { return FParts; }

    // The display text of one part for Value; placeholders for a field when Empty is set.
    QString GetPartDisplayText(size_t Index, const QDateTime &Value, bool Empty) const;
    // Every part in order.
    QString FormatValue(const QDateTime &Value, bool Empty) const;

private:
    QString FFormat;
    std::vector<TPart> FParts;
    QLocale FLocale;
};
