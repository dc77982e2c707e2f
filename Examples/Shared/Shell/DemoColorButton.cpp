/*
 * Paints a swatch from one stored colour. A new colour or the mouse entering or leaving changes a
 * field and asks for a repaint; paintEvent derives the shades afresh, leaving FColor as set.
 */
#include "DemoColorButton.h"

#include <QPainter>
#include <QPainterPath>

TKestColorButton::TKestColorButton(TAlphaColor Color, QWidget *Parent) : QAbstractButton(Parent), FColor(Color)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TKestColorButton::SetColor(TAlphaColor Color)
{
    if (Color == FColor)
        return;
    FColor = Color;
    update();
}

void TKestColorButton::enterEvent(QEnterEvent *Event)
{
    FHot = true;
    update();
    QAbstractButton::enterEvent(Event);
}

void TKestColorButton::leaveEvent(QEvent *Event)
{
    FHot = false;
    update();
    QAbstractButton::leaveEvent(Event);
}

void TKestColorButton::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    QColor Fill = QColor::fromRgba(FColor);
    // Pressed wins over hovered, as both can hold at once; the frame is shaded from FColor and
    // stays the same.
    if (isDown())
        Fill = Fill.darker(115);
    else if (FHot)
        Fill = Fill.lighter(110);
    // Half a pixel in, so the one-pixel frame lies on whole pixels.
    const QRectF Swatch = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    QPainterPath Path;
    Path.addRoundedRect(Swatch, 4, 4);
    Painter.fillPath(Path, Fill);
    Painter.strokePath(Path, QPen(QColor::fromRgba(FColor).darker(140), 1));
    if (hasFocus()) {
        QPainterPath Ring;
        // The ring takes the outermost pixel and the swatch's frame the third, so one pixel stays
        // clear between.
        Ring.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        Painter.strokePath(Ring, QPen(palette().color(QPalette::Highlight), 1));
    }
}
