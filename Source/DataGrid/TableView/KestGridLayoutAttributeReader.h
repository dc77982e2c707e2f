#pragma once

// Reading the attributes of one element of the grid layout file. The first bad value
// refuses the layout: Error takes a message naming the element (and its column or band),
// the attribute, and what the value must be; later reads keep that first message.
//
//   QString Error;
//   const TKestGridLayoutAttributeReader Reader(Node, "\"Vorlan:Band\" 3", Error);
//   const std::optional<int> Parent = Reader.Integer("BID", -1, Max);
//   if (Reader.Failed()) return RefuseLayout(Error);

#include "KestGridColumnBase.h"
#include "KestXmlDocument.h"

#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// The elements of the columns part, which the table and the banded view both read.
inline const QString LayoutColumnsElementName = QStringLiteral("Vorlan:Columns");
inline const QString LayoutColumnElementName = QStringLiteral("Vorlan:Column");

// The names of the icon appearances in the layout file, in the order of their values.
const std::vector<std::pair<QString, TKestIconApperance>> &LayoutIconNames();

class TKestGridLayoutAttributeReader
{
public:
    // Element may be a null node (a missing element reads as empty); Where names it in
    // messages, for example "\"Vorlan:TabularData\" of column 3".
    TKestGridLayoutAttributeReader(const TXmlNode &Element, QString Where, QString &Error)
        : FElement(Element), FWhere([Name = std::move(Where)] { return Name; }), FError(Error)
    {
    }
    // Where makes the name only for a message: a file of many elements reads without them.
    TKestGridLayoutAttributeReader(const TXmlNode &Element, std::function<QString()> Where, QString &Error)
        : FElement(Element), FWhere(std::move(Where)), FError(Error)
    {
    }

    // Each answers nothing when the attribute is absent or its value is bad.
    std::optional<int> Integer(const QString &Name, int Min, int Max) const;
    std::optional<bool> Boolean(const QString &Name) const;
    // Finite numbers from Min on: "nan" and "inf" are no widths.
    std::optional<float> Number(const QString &Name, float Min = std::numeric_limits<float>::lowest()) const;
    std::optional<TKestIconApperance> Icon(const QString &Name) const;
    bool Failed() const { return !FError.isEmpty(); }

private:
    template <typename T>
    std::optional<T> Fail(const QString &Name, const QString &Rule) const;

    TXmlNode FElement;
    std::function<QString()> FWhere;
    QString &FError;
};
