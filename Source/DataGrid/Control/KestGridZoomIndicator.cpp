/*
 * Shows the zoom percentage as a bold label centred over the view and lets it fade out. Start
 * derives font and rectangle from the parent's size and raises FActive; the next PaintEvent turns
 * that flag into a running smooth effect and then paints through the effect's buffer. The effect
 * list owns the effect, so PaintEvent looks it up anew on each call and hides the indicator once
 * it is gone.
 */
#include "KestGridZoomIndicator.h"

#include <QPainter>

#include <algorithm>

#include "KestAssert.h"
#include "KestEffects.h"
#include "KestGeometry.h"
#include "KestGraphicControl.h"
#include "KestGridViewBase.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

TKestGridZoomIndicatorGraphic::TKestGridZoomIndicatorGraphic(TKestGridViewGraphic *ParentPrimitive,
                                                             TKestGridViewBase *View)
    : TKestGraphicPrimitive(ParentPrimitive), FView(View)
{
    KEST_ASSERT(View);
    SetZIndex(ZoomIndicatorZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
}

TKestGridZoomIndicatorGraphic::~TKestGridZoomIndicatorGraphic() = default;

QString TKestGridZoomIndicatorGraphic::ZoomText(double ZoomFactor)
{
    // The lower bound comes before the cast, because a negative number would wrap to a huge
    // unsigned one: -0.5 gives "0%".
    return QString::asprintf("%u%s", unsigned(std::max(0, RoundHalfEven(ZoomFactor * 100))), "%");
}

double TKestGridZoomIndicatorGraphic::FontSizeFor(int ParentWidth, int ParentHeight)
{
    // Dividing by 4.0 keeps fractions: 300 x 202 gives 50.5, while 1000 x 800 gives 200 and is cut
    // to 100.
    return std::clamp(std::min(ParentWidth, ParentHeight) / 4.0, double(MinFontSize), double(MaxFontSize));
}

void TKestGridZoomIndicatorGraphic::Start()
{
    const TKestGraphicPrimitive *Parent = ParentGP();
    KEST_ASSERT(Parent && FView->GetOptions());
    QFont Font = FView->GetOptions()->GetColumnFont();
    Font.setBold(true);
    Font.setItalic(false);
    Font.setUnderline(false);
    Font.setStrikeOut(false);
    Font.setPointSizeF(FontSizeFor(Parent->GetWidth(), Parent->GetHeight()));
    FFont = std::make_unique<QFont>(Font);

    // Measured with three digits instead of the current text, so the rectangle depends on the font
    // and not on the zoom factor.
    const TKestCanvasInfo Canvas{*FFont, GraphicControl()->GetControlScale()};
    const TSize Size = MeasureBoundedText(&Canvas, QStringLiteral("000%"), false, FFont.get());
    // A parent 400 wide and a label 120 wide give 200 - 60 = 140; a label wider than its parent
    // starts at 0.
    const int Left = std::max(0, RoundHalfEven(Parent->GetWidth() / 2.0 - Size.cx / 2.0));
    const int Top = std::max(0, RoundHalfEven(Parent->GetHeight() / 2.0 - Size.cy / 2.0));
    SetRect(RectFromBounds(Left, Top, Size.cx, Size.cy));
    SetOpacity(1);
    FActive = true;
    SetVisibility(true);
    Update();
}

void TKestGridZoomIndicatorGraphic::PaintSnapshot(QImage &Snapshot, float Scale) const
{
    Snapshot.setDevicePixelRatio(Scale);
    QPainter Canvas(&Snapshot);
    TKestPainter Painter(Canvas, 1.0);
    if (FFont)
        Painter.SetFont(*FFont);
    Painter.SetTextColor(TextColor);
    Painter.DrawText(RectFromBounds(0, 0, Snapshot.width(), Snapshot.height()),
                     ZoomText(FView->GetOptions()->GetZoomFactor()), false, {}, taLeftJustify, taVerticalCenter,
                     TTextTrimming::None);
}

void TKestGridZoomIndicatorGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestEffects &Effects = PrimitiveEffects(this);
    TKestSmoothEffect *Effect = Effects.FindEffect(this);
    if (FActive) {
        // A Start during a running fade finds the existing effect and restarts it instead of
        // adding a second one.
        if (!Effect) {
            auto NewEffect = std::make_unique<TKestSmoothEffect>();
            NewEffect->Intialize(this);
            Effect = Effects.Run(std::move(NewEffect));
        }
        Effect->StartEffect(FadeDuration);
    }
    if (!Effect) {
        // The fade has ended and the effect list has dropped it.
        SetVisibility(false);
        return;
    }
    const TRect Bounds = BoundedRect();
    if (Effect->GetPaintBufferSize() != Bounds.Size()) {
        Effect->SetPaintBufferSize(Bounds.Width(), Bounds.Height());
        if (QImage *Snapshot = Effect->PaintBuffer())
            PaintSnapshot(*Snapshot, Painter.GetScaleFactor());
    }
    // Cleared also when there is nothing to draw, so a zero-sized indicator still fades.
    FActive = false;
    Effect->PaintTo(Painter);
}
