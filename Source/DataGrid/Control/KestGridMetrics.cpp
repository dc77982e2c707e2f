/*
 * Turns fixed pixel metrics and measured text into sizes for the grid's header cells and texts.
 * Lengths are multiplied by the zoom and the control's current scale, while texts are measured on
 * a canvas built afresh from the grid's font and scale. Unconstrained measurements go through one
 * small cache shared by the const methods, so repeated questions skip the text layout.
 */
#include "KestGridMetrics.h"

#include <algorithm>

#include "KestDataGrid.h"
#include "KestGridColumnBase.h"
#include "KestGridPanels.h"
#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

namespace {
constexpr int DefaultHeaderMargin = 5;
constexpr int SmallIconSize = 15;
} // namespace

TKEstGridMetrics::TKEstGridMetrics(TKestCustomDataGrid &Grid) : FGrid(&Grid) {}

TKestCanvasInfo TKEstGridMetrics::CanvasInfo() const
{
    return TKestCanvasInfo{FGrid->Font(), FGrid->GetControlScale()};
}

int TKEstGridMetrics::GetPixelMetric(int MetricId) const
{
    switch (MetricId) {
    case pmHeaderMargin:
        return DefaultHeaderMargin;
    case pmSmallIconSize:
        return SmallIconSize;
    // Three text lines in the font of the groups header, so the height follows that font.
    case pmGridGroupPanelHeight:
        if (const TKestGridViewBase *View = FGrid->GetRootView())
            return 3 * FontHeight(View->GetOptions()->GetGroupsHeaderTextFont());
        return -1;
    default:
        return -1;
    }
}

int TKEstGridMetrics::GetScaledPixelMetric(int MetricId, double Zoom) const
{
    // Rounding happens once, on the full product: at scale 1 a margin of 5 gives 8 at zoom 1.5
    // (7.5) and 2 at zoom 0.5 (2.5), as halves go to even.
    return RoundHalfEven(Zoom * double(FGrid->GetControlScale()) * GetPixelMetric(MetricId));
}

TSize TKEstGridMetrics::column_sizeHint(const TKestGridColumnBase *Column, const QFont &Font, double ScaleFactor,
                                        const QString &Text) const
{
    const bool IconOnly = Column && Column->GetIconApperance() == TKestIconApperance::IconOnly;
    const QString Shown = IconOnly ? QString() : Text;
    const bool HasIcon = Column && Column->GetIcon() && Column->GetIconApperance() != TKestIconApperance::IconInvisible;
    // The text is measured in device pixels: the margins and icons are scaled alike.
    const int Margin = GetScaledPixelMetric(pmHeaderMargin, ScaleFactor);
    const int IconSize = GetScaledPixelMetric(pmSmallIconSize, ScaleFactor);

    QFont Scaled = Font;
    ScaleFontSize(Scaled, ScaleFactor);
    // Without text the width is 0 but the line height stays, so an icon-only or untitled header is
    // still as tall as one with a line of text.
    const TSize TextSize = Shown.isEmpty() ? TSize(0, FontHeight(Scaled)) : BoundedText(Scaled, Shown, false);

    // With margin 5, icon 15 and a text of 40 x 16, the cell is 70 x 26; a sortable column adds 20
    // and becomes 90 wide.
    TSize Result = HasIcon ? TSize(IconSize + TextSize.cx + 3 * Margin, std::max(IconSize, TextSize.cy) + 2 * Margin)
                           : TSize(TextSize.cx + 2 * Margin, TextSize.cy + 2 * Margin);
    if (Column && Column->IsSortEnabled())
        Result.cx += Margin + IconSize; // room for the sort indicator
    return Result;
}

TSize TKEstGridMetrics::BoundedText(const QFont &Font, const QString &Text, bool WordWrap) const
{
    return Measure(WordWrap ? TMeasure::Wrapped : TMeasure::Bounded, Font, Text);
}

TSize TKEstGridMetrics::BoundedText(const TRect &Rect, const QFont &Font, const QString &Text, bool WordWrap) const
{
    const TKestCanvasInfo Canvas = CanvasInfo();
    // Not remembered: the result may depend on Rect, which is not part of the cache key.
    return LayoutTextRect(&Canvas, Rect, Text, WordWrap, &Font);
}

int TKEstGridMetrics::FontHeight(const QFont &Font) const
{
    return Measure(TMeasure::LineHeight, Font, QString()).cy;
}

// The canvas font is not part of the key: every measure here passes its own font.
TSize TKEstGridMetrics::Measure(TMeasure Kind, const QFont &Font, const QString &Text) const
{
    const TKestCanvasInfo Canvas = CanvasInfo();
    // The scale belongs to the key, so after a change of device scale old entries no longer match
    // and the text is measured again.
    const auto Found = std::find_if(FMeasured.begin(), FMeasured.end(), [&](const TMeasured &M) {
        return M.Kind == Kind && M.Scale == Canvas.Scale && M.Text == Text && M.Font == Font;
    });
    if (Found != FMeasured.end())
        return Found->Size;
    const TSize Size = Kind == TMeasure::LineHeight ? TSize(0, FontLineHeight(&Canvas, &Font))
                                                    : MeasureBoundedText(&Canvas, Text, Kind == TMeasure::Wrapped, &Font);
    // Drops the entry measured longest ago; a hit does not move its entry, so even a size in
    // frequent use is eventually measured again.
    if (FMeasured.size() == MeasuredCapacity)
        FMeasured.erase(FMeasured.begin());
    FMeasured.push_back({Kind, Canvas.Scale, Font, Text, Size});
    return Size;
}
