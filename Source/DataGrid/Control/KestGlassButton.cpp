/*
 * Keeps a button's icon, hover flag and optional action in step with what is painted. Enter and
 * leave events set the flag and ask for a repaint, and paintEvent picks the look from it and from
 * Qt's pressed state. A click triggers the action first and then calls OnClick; changes of the
 * action come back through ActionChanged.
 */
#include "KestGlassButton.h"

#include <QAction>
#include <QPainter>

#include "KestPainter.h"
#include "KestResources.h"
#include "KestTextRoutines.h"

namespace {

constexpr int GlassMarginLeft = 6;
constexpr int GlassMarginTop = 6;
constexpr int GlassMarginRight = 5;
constexpr int GlassMarginBottom = 5;

} // namespace

TKestGlassButton::TKestGlassButton(QWidget *AOwner)
    : QAbstractButton(AOwner), FIcon(1, 1, QImage::Format_ARGB32),
      FBGGlass(LoadDataGridBitmap(QStringLiteral("glass_background_rounded_png")))
{
    // A transparent 1 x 1 image stands in until a resource loads, so the size hint is still valid
    // (5 x 7) if loading fails.
    FIcon.fill(Qt::transparent);
    SetIconFromResource(QStringLiteral("gridcross_png"));
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (FAction)
            FAction->trigger();
        if (OnClick)
            OnClick(this);
    });
}

void TKestGlassButton::SetIcon(const QImage &Icon)
{
    FIcon = Icon.copy();
    update();
}

void TKestGlassButton::SetIconFromResource(const QString &ResourceName)
{
    const QImage Image = LoadDataGridBitmap(ResourceName);
    if (!Image.isNull())
        SetIcon(Image);
}

void TKestGlassButton::SetAction(QAction *Action)
{
    if (FAction == Action)
        return;
    // Cuts the old action's connections to this button, so its later changes no longer enable or
    // hide it.
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = Action;
    if (FAction) {
        connect(FAction, &QAction::changed, this, &TKestGlassButton::ActionChanged);
        ActionChanged();
    }
}

void TKestGlassButton::ActionChanged()
{
    if (!FAction)
        return;
    setEnabled(FAction->isEnabled());
    setVisible(FAction->isVisible());
}

QSize TKestGlassButton::sizeHint() const
{
    return QSize(FIcon.width() + 4, FIcon.height() + 6);
}

void TKestGlassButton::paintEvent(QPaintEvent *)
{
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    const float Scale = Painter.GetScaleFactor();
    TRect Client(0, 0, Trunc(width() * Scale), Trunc(height() * Scale));
    // Placed before Client shrinks below, so the icon stays centred on the whole button.
    const TRect IconRect = AlignSizeInRect(taCenter, taVerticalCenter, TSize(FIcon.width(), FIcon.height()), Client);
    if (FMouseOver || isDown()) {
        DrawBitmapNineGrid(Painter, Client, FBGGlass, GlassMarginLeft, GlassMarginTop, GlassMarginRight,
                           GlassMarginBottom);
        // The darkening stays inside the rim: a 40 x 30 button darkens from (2, 3) to (38, 27).
        Client = TRect(Client.Left + 2, Client.Top + 3, Client.Right - 2, Client.Bottom - 3);
        if (isDown()) {
            Painter.SetOpacity(0.2f);
            Painter.FillRect(Client, 0xFF000000);
            Painter.SetOpacity(1.0f);
        }
    }
    Painter.DrawBitmap(IconRect.TopLeft(), FIcon, false);
}

void TKestGlassButton::enterEvent(QEnterEvent *Event)
{
    QAbstractButton::enterEvent(Event);
    FMouseOver = true;
    update();
}

void TKestGlassButton::leaveEvent(QEvent *Event)
{
    QAbstractButton::leaveEvent(Event);
    FMouseOver = false;
    update();
}
