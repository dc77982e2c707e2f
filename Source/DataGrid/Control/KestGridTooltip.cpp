/*
 * Shows a short-lived text box over the grid. ShowTip stores the text in the child label first,
 * measures it through DefaultSize and passes a screen rectangle to Open, which sizes window and
 * label, cuts the window to a rounded shape where translucency is missing, shows it and restarts
 * the hide timer. The label paints box and text itself, scaling its logical size to device pixels.
 */
#include "KestGridTooltip.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "KestGeometry.h"
#include "KestPainter.h"
#include "KestTextRoutines.h"
#include "KestWindowSystem.h"

// ---------------------------------------------------------------------------------
// TTooltipLabel

TTooltipLabel::TTooltipLabel(QWidget *AOwner) : QWidget(AOwner)
{
    FPalette.SetColor(0, TKestPalette::ToolTipBase, 0xFFFF7777);
    FPalette.SetColor(0, TKestPalette::ToolTipText, 0xFFFFFFFF);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TTooltipLabel::SetText(const QString &Value)
{
    FText = Value;
    updateGeometry();
    update();
}

void TTooltipLabel::SetFont(const QFont &Value)
{
    FFont = Value;
    updateGeometry();
    update();
}

// Colours do not affect the text's size, so unlike SetText and SetFont this leaves the layout
// alone.
void TTooltipLabel::SetPalette(const TKestPalette &Value)
{
    FPalette = Value;
    update();
}

TSize TTooltipLabel::DefaultSize() const
{
    const TRect R = TextSize(FText, FFont);
    return TSize(R.Width() + 10, R.Height() + 3);
}

QSize TTooltipLabel::sizeHint() const
{
    const TSize S = DefaultSize();
    return QSize(S.cx, S.cy);
}

void TTooltipLabel::paintEvent(QPaintEvent *)
{
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    const float Scale = Painter.GetScaleFactor();
    const TRect R = ScaleRect(TRectF(0, 0, float(width()), float(height())), Scale);
    // Colours are read from group 0, where the constructor puts the defaults. The switch is made
    // on a copy, so the label's palette keeps its own current group.
    TKestPalette Palette = FPalette;
    Palette.SetCurrentColorGroup(0);
    Painter.FillRoundedRect(R, Palette.GetToolTipBase(), TKestGridTooltip::CornerRadius,
                            TKestGridTooltip::CornerRadius);
    Painter.SetTextColor(Palette.GetToolTipText());
    Painter.SetFont(FFont);
    const TSize Size = Painter.BoundedText(FText, false, &FFont);
    // The text is centred by placing a rectangle of its measured size, so DrawText can align left
    // inside it.
    const TRect TextRect = AlignSizeInRect(taCenter, taVerticalCenter, Size, R);
    Painter.DrawText(TextRect, FText, false, {}, taLeftJustify, taVerticalCenter,
                     TTextTrimming::None);
}

// ---------------------------------------------------------------------------------
// TKestGridTooltip

TKestGridTooltip::TKestGridTooltip(QWidget *AOwner)
    : QWidget(AOwner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    FText = new TTooltipLabel(this);
    FTimer.setSingleShot(true);
    FTimer.setInterval(HideInterval);
    connect(&FTimer, &QTimer::timeout, this, &TKestGridTooltip::HideTimer);
}

void TKestGridTooltip::ShowTip(QWidget *Target, const QString &Text)
{
    FText->SetText(Text);
    const TSize S = FText->DefaultSize();
    const QPoint Below = Target ? Target->mapToGlobal(QPoint(0, Target->height())) : QCursor::pos();
    Open(TRect(Below.x(), Below.y(), Below.x() + S.cx, Below.y() + S.cy));
}

void TKestGridTooltip::ShowTip(const TPoint &Pos, const QString &Text)
{
    FText->SetText(Text);
    const TSize S = FText->DefaultSize();
    // The window is larger than the label asks for: a text of 80 x 16 gives a default size of 90 x
    // 19 and a window of 100 x 27. Open stretches the label to fill it.
    Open(TRect(Pos.X, Pos.Y, Pos.X + S.cx + 10, Pos.Y + S.cy + 8));
}

void TKestGridTooltip::Open(const TRect &ScreenRect)
{
    setGeometry(ScreenRect.Left, ScreenRect.Top, ScreenRect.Width(), ScreenRect.Height());
    FText->setGeometry(0, 0, ScreenRect.Width(), ScreenRect.Height());
    // Must follow setGeometry, as the box is built from width() and height().
    ShapeToRoundedBox();
    show();
    raise();
    FTimer.stop();
    FTimer.start();
}

void TKestGridTooltip::ShapeToRoundedBox()
{
    // Without a compositing manager the transparent corners would show black: the
    // window is cut to the label's rounded box instead.
    if (IsWindowTranslucencyAvailable()) {
        // A mask left from a time without compositing would still cut the window.
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    QPainterPath Box;
    Box.addRoundedRect(QRectF(0, 0, width(), height()), CornerRadius, CornerRadius);
    setMask(QRegion(Box.toFillPolygon().toPolygon()));
}

void TKestGridTooltip::HideTimer()
{
    FTimer.stop();
    hide();
}
