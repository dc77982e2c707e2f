#pragma once

// Measures header cells and texts for a grid on the grid's own measuring canvas (its
// font and its current device scale).
//
// Layout passes ask for the same few sizes over and over (the row height is the
// height of "Hg" in the cell font, asked for by every pass), so the last texts
// measured are remembered with everything their size depends on.

#include <QFont>
#include <QString>

#include <cstdint>
#include <vector>

#include "KestTypes.h"

class TKestCustomDataGrid;
class TKestGridColumnBase;
struct TKestCanvasInfo;

class TKEstGridMetrics
{
public:
    enum TKestGridPixelMeticsId : uint8_t
    {
        pmHeaderMargin = 0,
        pmSmallIconSize = 1,
        pmGridGroupPanelHeight = 2
    };

    explicit TKEstGridMetrics(TKestCustomDataGrid &Grid);

    // -1 for an unknown id, and for the group panel height of a grid without a view.
    int GetPixelMetric(int MetricId) const;
    // The metric in the measuring canvas's device pixels at Zoom: what a length laid out
    // beside a text measured here takes.
    int GetScaledPixelMetric(int MetricId, double Zoom) const;

    // Size of a column's header cell showing Text in Font at ScaleFactor. Column may be
    // nullptr (text only, no icon, no sort room).
    TSize column_sizeHint(const TKestGridColumnBase *Column, const QFont &Font, double ScaleFactor,
                          const QString &Text) const;

    TSize BoundedText(const QFont &Font, const QString &Text, bool WordWrap) const;
    TSize BoundedText(const TRect &Rect, const QFont &Font, const QString &Text, bool WordWrap) const;
    int FontHeight(const QFont &Font) const;

private:
    enum class TMeasure : uint8_t
    {
        Bounded,
        Wrapped,
        LineHeight
    };
    struct TMeasured
    {
        TMeasure Kind;
        float Scale;
        QFont Font;
        QString Text;
        TSize Size;
    };
    static constexpr size_t MeasuredCapacity = 16;

    TKestCanvasInfo CanvasInfo() const;
    // Size of Text in Font on the canvas as Kind measures it, remembered.
    TSize Measure(TMeasure Kind, const QFont &Font, const QString &Text) const;

    TKestCustomDataGrid *FGrid; // not owned
    mutable std::vector<TMeasured> FMeasured; // the most recent last
};
