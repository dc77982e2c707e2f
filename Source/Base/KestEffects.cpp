#include "KestEffects.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <exception>

#include "KestAssert.h"
#include "KestGeometry.h"
#include "KestGraphicControl.h"
#include "KestGraphicPrimitive.h"
#include "KestPainter.h"

namespace {

TKestEffectClock &InjectedClock()
{
    static TKestEffectClock Clock;
    return Clock;
}

int64_t MonotonicNow()
{
    static QElapsedTimer Timer;
    if (!Timer.isValid())
        Timer.start();
    return Timer.elapsed();
}

// The painter keeps its own opacity apart from the host's absolute one; read the own
// one back as effective over absolute. With an absolute opacity of 0 nothing shows
// whatever the own value is.
float OwnOpacity(TKestPainter &Painter)
{
    const float Effective = Painter.GetOpacity();
    Painter.SetOpacity(1.0f);
    const float Absolute = Painter.GetOpacity();
    return Absolute > 0.0f ? Effective / Absolute : 1.0f;
}

bool IsShownInTree(const TKestGraphicPrimitive *Primitive)
{
    for (const TKestGraphicPrimitive *P = Primitive; P; P = P->ParentGP())
        if (!P->GetVisibility())
            return false;
    return true;
}

} // namespace

int64_t EffectClockNow()
{
    const TKestEffectClock &Clock = InjectedClock();
    return Clock ? Clock() : MonotonicNow();
}

void SetEffectClock(TKestEffectClock Clock)
{
    InjectedClock() = std::move(Clock);
}

int64_t MilliSecondsBetweenTimes(TDateTime A, TDateTime B)
{
    const TTimeStamp SA = DateTimeToTimeStamp(A);
    const TTimeStamp SB = DateTimeToTimeStamp(B);
    const int64_t MA = int64_t(SA.Date) * MSecsPerDay + SA.Time;
    const int64_t MB = int64_t(SB.Date) * MSecsPerDay + SB.Time;
    return MA > MB ? MA - MB : MB - MA;
}

// ---------------------------------------------------------------------------------

void TKestSmoothEffect::SetPaintBuffer(const QImage &Bitmap)
{
    if (!FPaintBuffer)
        FPaintBuffer = std::make_unique<QImage>();
    *FPaintBuffer = Bitmap.copy();
}

void TKestSmoothEffect::SetPaintBufferSize(int Width, int Height)
{
    if (Width == 0 && Height == 0) {
        FPaintBuffer.reset();
        return;
    }
    FPaintBuffer = std::make_unique<QImage>(std::max(Width, 0), std::max(Height, 0),
                                            QImage::Format_ARGB32_Premultiplied);
    FPaintBuffer->fill(Qt::transparent);
}

TSize TKestSmoothEffect::GetPaintBufferSize() const
{
    return FPaintBuffer ? TSize(FPaintBuffer->width(), FPaintBuffer->height()) : TSize();
}

void TKestSmoothEffect::StartEffect(int Duration)
{
    FTime = EffectClockNow();
    FDuration = Duration;
    FActive = true;
    SetPaintBufferSize(0, 0);
}

double TKestSmoothEffect::Progress()
{
    if (FDuration <= 0) {
        FActive = false;
        return 1.0;
    }
    // The clock is monotonic: the elapsed time never goes negative.
    const int64_t Elapsed = EffectClockNow() - FTime;
    if (Elapsed < FDuration)
        return double(Elapsed) / double(FDuration);
    FActive = false;
    return 1.0;
}

void TKestSmoothEffect::DrawSnapshot(TKestPainter &Painter, double Opacity)
{
    // The own opacity that the paint pass gave the primitive is replaced while the
    // snapshot is drawn, then given back as it was (the own value, not the effective one).
    const float Own = OwnOpacity(Painter);
    Painter.SetOpacity(float(Opacity));
    Painter.DrawBitmap(TRect(0, 0, FPaintBuffer->width(), FPaintBuffer->height()), *FPaintBuffer, true);
    Painter.SetOpacity(Own);
}

void TKestSmoothEffect::PaintTo(TKestPainter &Painter)
{
    const double T = Progress();
    if (FPaintBuffer)
        DrawSnapshot(Painter, 1.0 - T);
}

void TKestSmoothEffect::PaintToCurrent(TKestPainter &Painter, double &CurrentOpacity)
{
    const double T = Progress();
    CurrentOpacity = T;
    if (FPaintBuffer)
        DrawSnapshot(Painter, T);
}

// ---------------------------------------------------------------------------------

TKestEffects::TKestEffects(TKestGraphicControl *Control) : FGraphicControl(Control)
{
    FTimer.setInterval(50);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        // A timer handler: nothing may unwind into the event loop.
        try {
            Update();
        } catch (const std::exception &E) {
            qCritical("Smooth effects update failed: %s", E.what());
        }
    });
}

TKestEffects::~TKestEffects()
{
    FTimer.stop();
    FList.clear();
    FGraphicControl = nullptr;
}

TKestSmoothEffect *TKestEffects::Run(std::unique_ptr<TKestSmoothEffect> Effect)
{
    KEST_ASSERT(Effect);
    Effect->SetActive(true);
    FList.push_back(std::move(Effect));
    if (!FTimer.isActive())
        FTimer.start();
    return FList.back().get();
}

void TKestEffects::Stop(TKestSmoothEffect *Effect)
{
    const auto It = std::find_if(FList.begin(), FList.end(), [Effect](const auto &E) { return E.get() == Effect; });
    if (It == FList.end())
        return;
    // Out of the list before it is freed, so the list is consistent meanwhile.
    std::unique_ptr<TKestSmoothEffect> Stopped = std::move(*It);
    FList.erase(It);
    if (FList.empty())
        FTimer.stop();
}

TKestSmoothEffect *TKestEffects::FindEffect(const TKestGraphicPrimitive *Primitive) const
{
    const auto It = std::find_if(FList.begin(), FList.end(),
                                 [Primitive](const auto &E) { return E->Primitive() == Primitive; });
    return It == FList.end() ? nullptr : It->get();
}

void TKestEffects::Update()
{
    TRect Invalid;
    for (size_t I = FList.size(); I-- > 0;) {
        TKestSmoothEffect *Effect = FList[I].get();
        const TKestGraphicPrimitive *Primitive = Effect->Primitive();
        KEST_ASSERT(Primitive);
        if (!IsShownInTree(Primitive)) {
            Stop(Effect);
            continue;
        }
        const TRect Client = Primitive->BoundedRect();
        Invalid = TRect::Union(Invalid, RectFromPointSize(Primitive->MapToSite(Client.TopLeft()), Client.Size()));
        // Finished during its last paint: this tick repaints it once more without it.
        if (!Effect->IsActive())
            Stop(Effect);
    }
    if (FGraphicControl && !Invalid.IsEmpty())
        FGraphicControl->InvalidateControlRect(Invalid);
}
