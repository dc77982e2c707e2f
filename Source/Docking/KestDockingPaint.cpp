/*
 * Paints an empty panel in one call: measures the message, centres a block for logo and text, then
 * draws fill, content and frame.
 */
#include "KestDockingPaint.h"

#include "KestDockingTypes.h"
#include "KestTextRoutines.h"

void DrawPlaceholder(TKestPainter &Painter, const TRect &R, const QImage &Logo, const QString &Text,
                     TAlphaColor Fill)
{
    constexpr int Gap = 5;
    Painter.FillRect(R, Fill);
    const TSize TextSize = Painter.BoundedText(Text, false, nullptr);
    // Capped by R: a text 100 wide with a logo of 32 asks for 137 but gets 120 if R is that wide.
    const TSize Block(std::min(TextSize.cx + Logo.width() + Gap, R.Width()),
                      std::min(TextSize.cy, R.Height()));
    const TRect BlockRect = AlignSizeInRect(taCenter, taVerticalCenter, Block, R);
    Painter.SetTextColor(KestDockConst::PlaceholderTextColor);
    Painter.SetPenThickness(1);
    Painter.Save();
    Painter.IntersectClipRect(R);
    DrawIconAndText(Painter, BlockRect, Logo.isNull() ? nullptr : &Logo, Text, taLeftJustify, taVerticalCenter,
                    TKestTextElideMode::ElideNone, TKestIconApperance::IconAlignLeft, TOrientation::Horizontal, Gap);
    Painter.Restore();
    Painter.DrawRect(R, KestDockConst::PlaceholderFrameColor);
}
