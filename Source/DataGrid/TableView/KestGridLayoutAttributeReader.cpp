/*
 * Turns attribute text into typed values, each read testing presence first, then syntax or range.
 * An absent attribute and a refused one both give nullopt, but only a refusal goes through Fail,
 * which writes to the caller's error string. Readers given the same string share that state: once
 * one has failed, Failed() is true for all of them.
 */
#include "KestGridLayoutAttributeReader.h"

#include <QStringList>

#include <charconv>
#include <cmath>

const std::vector<std::pair<QString, TKestIconApperance>> &LayoutIconNames()
{
    static const std::vector<std::pair<QString, TKestIconApperance>> Names = {
        {QStringLiteral("IconInvisible"), TKestIconApperance::IconInvisible},
        {QStringLiteral("IconOnly"), TKestIconApperance::IconOnly},
        {QStringLiteral("IconAlignLeft"), TKestIconApperance::IconAlignLeft},
        {QStringLiteral("IconAlignRight"), TKestIconApperance::IconAlignRight}};
    return Names;
}

std::optional<int> TKestGridLayoutAttributeReader::Integer(const QString &Name, int Min, int Max) const
{
    if (!FElement.HasAttribute(Name))
        return std::nullopt;
    bool Ok = false;
    const int Value = FElement.Attribute(Name).trimmed().toInt(&Ok);
    // With Max below Min, such as 0 to -1, every number is refused and the message names no range.
    // Ok is also false for overflow and for trailing text such as "12px".
    if (!Ok || Value < Min || Value > Max)
        return Fail<int>(Name, Max < Min ? QStringLiteral("no value fits, as there is nothing to place")
                                         : QStringLiteral("it must be a whole number from %1 to %2").arg(Min).arg(Max));
    return Value;
}

std::optional<bool> TKestGridLayoutAttributeReader::Boolean(const QString &Name) const
{
    if (!FElement.HasAttribute(Name))
        return std::nullopt;
    const QString Text = FElement.Attribute(Name).trimmed();
    if (Text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (Text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    return Fail<bool>(Name, QStringLiteral("it must be \"True\" or \"False\""));
}

std::optional<float> TKestGridLayoutAttributeReader::Number(const QString &Name, float Min) const
{
    if (!FElement.HasAttribute(Name))
        return std::nullopt;
    const QByteArray Text = FElement.Attribute(Name).trimmed().toLatin1();
    float Value = 0;
    // from_chars ignores the locale and stops at the first character it cannot use: "12,5" gives
    // 12 with the pointer on the comma, so only a pointer at the end proves that the whole text
    // was read. It also accepts "nan" and "inf", hence the isfinite test.
    const auto Result = std::from_chars(Text.constData(), Text.constData() + Text.size(), Value);
    if (Text.isEmpty() || Result.ec != std::errc() || Result.ptr != Text.constData() + Text.size() ||
        !std::isfinite(Value))
        return Fail<float>(Name, QStringLiteral("it must be a finite number written with a '.'"));
    if (Value < Min)
        return Fail<float>(Name, QStringLiteral("it must be a number from %1 on").arg(double(Min)));
    return Value;
}

std::optional<TKestIconApperance> TKestGridLayoutAttributeReader::Icon(const QString &Name) const
{
    if (!FElement.HasAttribute(Name))
        return std::nullopt;
    // The match is exact: case counts and blanks are not trimmed, unlike in Boolean.
    const QString Text = FElement.Attribute(Name);
    QStringList Known;
    for (const auto &[Key, Value] : LayoutIconNames()) {
        if (Key == Text)
            return Value;
        Known.append(QLatin1Char('"') + Key + QLatin1Char('"'));
    }
    return Fail<TKestIconApperance>(Name, QStringLiteral("it must be one of ") + Known.join(QStringLiteral(", ")));
}

// A refused value shows its first 64 characters: a file may hold megabytes in one.
template <typename T>
std::optional<T> TKestGridLayoutAttributeReader::Fail(const QString &Name, const QString &Rule) const
{
    constexpr qsizetype Shown = 64;
    if (FError.isEmpty()) {
        const QString Value = FElement.Attribute(Name);
        const QString Text = Value.size() > Shown ? Value.left(Shown) + QStringLiteral("...") : Value;
        // One arg call fills all four markers in a single pass, so a "%4" inside the file's value
        // stays plain text.
        FError = QStringLiteral("The layout element %1 has %2=\"%3\": %4.").arg(FWhere(), Name, Text, Rule);
    }
    return std::nullopt;
}
