/*
 * Draws the preview of a drop and shows it in a window of its own. ShowAt places the window first,
 * since RenderImage takes the picture's size from it, then shapes the window to the picture and
 * shows it. Every paint event renders again from the current tab settings and palette, so a
 * changed setting appears at the next ShowAt or repaint. PaintDockPreview does the drawing and
 * keeps no state between calls.
 */
#include "KestDockingPreviewWindow.h"

#include <QPainter>
#include <QPolygonF>

#include "KestDockingDragDropObject.h"
#include "KestDockingPanelManager.h"
#include "KestGeometry.h"
#include "KestPainter.h"
#include "KestRounding.h"
#include "KestThemeManager.h"

namespace {

constexpr TAlphaColor OutlineColor = 0xFFD3D3D3;
constexpr TAlphaColor FrameColor = 0xFF808080;
constexpr float PreviewOpacity = 0.7f;

TRect Inset(const TRect &R, int Left, int Top, int Right, int Bottom)
{
    return TRect(R.Left + Left, R.Top + Top, R.Right - Right, R.Bottom - Bottom);
}

// One closed line that steps around the tab, or a plain rectangle without a tab size. T lines the
// step up with the fills: for T 5 and a 60 by 24 bottom tab in a 200 by 100 area, O is 2,2,198,98
// and the step runs at Y 79, just below the body's end at 76.
QPolygonF OutlineOf(const TRect &O, TKestDockTabPosition TabPosition, TSize Tab, int T)
{
    using P = QPointF;
    if (Tab.cx > 0 && Tab.cy > 0 && TabPosition == TKestDockTabPosition::TopTabPosition)
        return QPolygonF({P(O.Left, O.Top), P(O.Left + Tab.cx + T, O.Top), P(O.Left + Tab.cx + T, O.Top + Tab.cy),
                          P(O.Right, O.Top + Tab.cy), P(O.Right, O.Bottom), P(O.Left, O.Bottom), P(O.Left, O.Top)});
    if (Tab.cx > 0 && Tab.cy > 0 && TabPosition == TKestDockTabPosition::BottomTabPosition)
        return QPolygonF({P(O.Left, O.Top), P(O.Left, O.Bottom), P(O.Left + Tab.cx, O.Bottom),
                          P(O.Left + Tab.cx, O.Bottom - Tab.cy + T), P(O.Right, O.Bottom - Tab.cy + T),
                          P(O.Right, O.Top), P(O.Left, O.Top)});
    return QPolygonF({P(O.Left, O.Top), P(O.Right, O.Top), P(O.Right, O.Bottom), P(O.Left, O.Bottom), P(O.Left, O.Top)});
}

} // namespace

void PaintDockPreview(TKestPainter &Painter, const TRect &R0, bool FrameVisible, TKestDockTabPosition TabPosition,
                      TSize Tab, TAlphaColor Color)
{
    const int T = RoundHalfEven(5.0 * Painter.GetScaleFactor());
    if (FrameVisible) {
        // The frame starts one pixel further left and up, so an empty R0 would still leave a mark.
        if (R0.IsEmpty())
            return;
        Painter.SetPenColor(FrameColor);
        Painter.SetPenDash(TStrokeDash::Dash);
        Painter.DrawRect(TRect(R0.Left - 1, R0.Top - 1, R0.Right, R0.Bottom));
        return;
    }
    const bool HasTab = Tab.cx > 0 && Tab.cy > 0;
    const bool TopTab = TabPosition == TKestDockTabPosition::TopTabPosition;
    const bool BottomTab = TabPosition == TKestDockTabPosition::BottomTabPosition;
    // The body leaves T free for the border and makes room for the tab: with a bottom tab 24 high
    // in an area 100 high it ends at 76, and the tab fills 76 to 95.
    const TRect Body = Inset(R0, T, TopTab ? Tab.cy + T : T, T, BottomTab ? Tab.cy : T);
    if (HasTab) {
        TRect TabRect = Body;
        if (TopTab)
            TabRect = RectFromBounds(Body.Left, R0.Top + T, Tab.cx, Tab.cy);
        else if (BottomTab)
            TabRect = RectFromBounds(Body.Left, R0.Bottom - Tab.cy, Tab.cx - T, Tab.cy - T);
        Painter.FillRect(TabRect, Color);
    }
    Painter.FillRect(Body, Color);
    Painter.SetPenThickness(float(T));
    Painter.SetPenColor(OutlineColor);
    const int H = RoundHalfEven(T / 2.0);
    Painter.DrawPolygon(OutlineOf(Inset(R0, H, H, H, H), TabPosition, HasTab ? Tab : TSize(), T));
}

TKestDockHighlightWindow::TKestDockHighlightWindow(TKestDockDragDropObject *DragDropObject, bool FrameVisible)
    : TKestCustomForm(nullptr, true), FDragDropObject(DragDropObject), FFrameVisible(FrameVisible)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TKestDockHighlightWindow::~TKestDockHighlightWindow() = default;

QImage TKestDockHighlightWindow::RenderImage() const
{
    const float Scale = GetScreenScale();
    // At least one pixel each way, because a QPainter cannot open on a null image.
    QImage Image(std::max(1, RoundHalfEven(width() * Scale)), std::max(1, RoundHalfEven(height() * Scale)),
                 QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    // Set before the painter opens, which takes its scale from the image.
    Image.setDevicePixelRatio(Scale);
    QPainter Canvas(&Image);
    TKestPainter Painter(Canvas, 1.0);
    Painter.SetOpacity(IsTranslucencyAvailable() ? PreviewOpacity : 1.0f);
    const TRect R0 = ScaleRect(TRectF(0, 0, float(width()), float(height())), Painter.GetScaleFactor());
    const TAlphaColor Color = FDragDropObject->DockManager()->Theme()->GetPalette().GetHighlight();
    PaintDockPreview(Painter, R0, FFrameVisible, FTabPosition, FTabRect.Size(), Color);
    return Image;
}

void TKestDockHighlightWindow::ShowAt(const TRect &R)
{
    setGeometry(R.ToQRect());
    // Without a shape the preview stays hidden.
    if (!ShapeToImage(RenderImage())) {
        hide();
        return;
    }
    show();
    update();
}

void TKestDockHighlightWindow::paintEvent(QPaintEvent *)
{
    PaintTranslucentImage(RenderImage());
}
