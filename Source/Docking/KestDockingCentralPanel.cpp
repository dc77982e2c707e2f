/*
 * Fits the application's widget to the whole central panel, and paints a placeholder while there
 * is none. The content is fitted when it is set, when the layout assigns a rectangle and when Qt
 * reports a resize.
 */
#include "KestDockingCentralPanel.h"

#include <QPainter>

#include "KestAssert.h"
#include "KestDockingPaint.h"
#include "KestDockingPanelManager.h"
#include "KestGeometry.h"
#include "KestResources.h"

TKestDockCentralControl::TKestDockCentralControl(TKestDockPanelManager *Manager)
    : TKestDockPanelBase(Manager, KestDockClass::CentralControl, TKestDockNodeRole::Central)
{
}

void TKestDockCentralControl::SetContent(QWidget *Content)
{
    if (Content == FContent)
        return;
    SetHostedWidget(this, FContent, Content, rect());
    FitContent();
    update();
}

void TKestDockCentralControl::FitContent()
{
    if (FContent)
        FContent->setGeometry(0, 0, width(), height());
}

void TKestDockCentralControl::SetGeometry(const TRectF &Rect)
{
    TKestDockPanelBase::SetGeometry(Rect);
    // Qt holds back the resize event of a hidden widget until it is shown, so the content is
    // fitted here as well.
    FitContent();
}

void TKestDockCentralControl::resizeEvent(QResizeEvent *Event)
{
    TKestDockPanelBase::resizeEvent(Event);
    FitContent();
}

bool TKestDockCentralControl::IsEmpty() const
{
    // Decided by the manager's setting, not by the content: a visible centre without a widget
    // keeps its place and shows the placeholder.
    return !DockManager()->IsCentralPanelVisible();
}

TKestDockPanelBase *TKestDockCentralControl::Clone(TKestDockPanelMap *PanelMap)
{
    return ClonePanel(this, PanelMap);
}

void TKestDockCentralControl::Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap)
{
    KEST_ASSERT(qobject_cast<TKestDockCentralControl *>(Source));
    TKestDockPanelBase::Assign(Source, PanelMap);
}

void TKestDockCentralControl::paintEvent(QPaintEvent *)
{
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    const TRect R = ScaleRect(TRectF(0, 0, width(), height()), Painter.GetScaleFactor());
    // The content covers the panel, so only the background behind it is needed.
    if (FContent) {
        Painter.FillRect(R, KestDockConst::CentralPanelColor);
        return;
    }
    Painter.SetFont(font());
    DrawPlaceholder(Painter, R, LoadBitmapResource(QStringLiteral("vorlanlogo32x32_png")), PlaceholderText(),
                    KestDockConst::CentralPanelColor);
}
