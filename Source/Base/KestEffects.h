#pragma once

// Smooth effects: short time-based fades of one primitive. A primitive keeps a snapshot
// of what it showed and paints it, from its PaintEvent, with an opacity that follows the
// elapsed time. Each host control owns one TKestEffects list; its 50 ms timer invalidates
// the area of every running effect so the primitive repaints with the next opacity, and
// removes finished effects one tick after the paint that finished them.
//
// Timing uses a monotonic clock, so a system clock set back cannot produce a negative
// progress. Tests replace the clock with SetEffectClock.

#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KestDateTime.h"
#include "KestPalette.h"
#include "KestTypes.h"

class TKestGraphicControl;
class TKestGraphicPrimitive;
class TKestPainter;

// Milliseconds of a monotonic clock; only differences are meaningful.
using TKestEffectClock = std::function<int64_t()>;
int64_t EffectClockNow();
// Replaces the clock of all effects; an empty function restores the monotonic clock.
void SetEffectClock(TKestEffectClock Clock);

class TKestSmoothEffect
{
public:
    TKestSmoothEffect() = default;
    virtual ~TKestSmoothEffect() = default;

    TKestSmoothEffect(const TKestSmoothEffect &) = delete;
    TKestSmoothEffect &operator=(const TKestSmoothEffect &) = delete;

    void Intialize(TKestGraphicPrimitive *Primitive) { FPrimitive = Primitive; }
    TKestGraphicPrimitive *Primitive() const { return FPrimitive; }

    // The snapshot, in device pixels; null when there is none.
    const QImage *PaintBuffer() const { return FPaintBuffer.get(); }
    QImage *PaintBuffer() { return FPaintBuffer.get(); }
    void SetPaintBuffer(const QImage &Bitmap);
    // (0, 0) frees the snapshot; any other size gives a transparent snapshot of that size.
    void SetPaintBufferSize(int Width, int Height);
    TSize GetPaintBufferSize() const;
    int Duration() const { return FDuration; }

    // Restarts the fade and frees the snapshot; the caller draws a new one afterwards.
    void StartEffect(int Duration);
    bool IsActive() const { return FActive; }
    void SetActive(bool Active) { FActive = Active; }

    // Fades the snapshot out (opacity 1 - t).
    void PaintTo(TKestPainter &Painter);
    // Fades the snapshot in (opacity t); CurrentOpacity = t for the caller's own content.
    void PaintToCurrent(TKestPainter &Painter, double &CurrentOpacity);

private:
    // Fraction of the duration that has passed; ends the effect once it reaches 1.
    double Progress();
    void DrawSnapshot(TKestPainter &Painter, double Opacity);

    std::unique_ptr<QImage> FPaintBuffer;
    TKestGraphicPrimitive *FPrimitive = nullptr; // not owned
    int FDuration = 0;
    bool FActive = false;
    int64_t FTime = 0; // start, EffectClockNow() milliseconds
};

class TKestEffects
{
public:
    explicit TKestEffects(TKestGraphicControl *Control);
    ~TKestEffects();

    TKestEffects(const TKestEffects &) = delete;
    TKestEffects &operator=(const TKestEffects &) = delete;

    // Marks the effect active and takes it over; returns it for convenience.
    TKestSmoothEffect *Run(std::unique_ptr<TKestSmoothEffect> Effect);
    // Removes and frees Effect (nothing happens for an effect not in the list).
    void Stop(TKestSmoothEffect *Effect);
    TKestSmoothEffect *FindEffect(const TKestGraphicPrimitive *Primitive) const;
    int Count() const { return int(FList.size()); }
    bool IsTimerEnabled() const { return FTimer.isActive(); }
    // The timer tick.
    void Update();

private:
    TKestGraphicControl *FGraphicControl; // not owned
    std::vector<std::unique_ptr<TKestSmoothEffect>> FList;
    QTimer FTimer;
};

// What header and cell graphics paint with: a header style option and a background.
class TKestEffectSettings
{
public:
    TKestEffectSettings() = default;

    void SetStyleOption(const TKestStyleOptionHeader &Option) { FOption = Option; }
    TKestStyleOptionHeader GetStyleOption() const { return FOption; }
    TSizeF GetSize() const { return TSizeF(float(FBackground.width()), float(FBackground.height())); }
    void setBg(const QImage &Background) { FBackground = Background; }
    const QImage &bg() const { return FBackground; }

private:
    TKestStyleOptionHeader FOption;
    QImage FBackground;
};

// Absolute difference of two date-times (days since 1899-12-30) in whole milliseconds.
int64_t MilliSecondsBetweenTimes(TDateTime A, TDateTime B);
