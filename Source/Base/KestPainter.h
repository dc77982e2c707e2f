#pragma once

// The drawing interface handed to every primitive's PaintEvent. It wraps a QPainter (the
// canvas) and takes all geometry as integers in device pixels.
//
// At construction the QPainter is saved and scaled once by 1/S (S = the device's pixel
// ratio), so the painter draws in device pixels: integer rectangles and lines land exactly
// on pixel boundaries at any scale. Rectangles and straight lines are drawn aliased;
// polygons, paths, rounded shapes and text antialiased. Text is laid out in logical units
// (the 1/S scale is undone for the text call) so fonts keep their logical size.
//
// Pen, fill and font are part of the state saved by Save; the own opacity is not.
// A painter over a canvas that is not active (a null image) measures but draws nothing.

#include <QFont>
#include <QPen>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <memory>
#include <vector>

#include "KestLine.h"
#include "KestPalette.h"
#include "KestTypes.h"

class QPainter;
class TKestPainterPath;

enum class TFillTextFlag { RightToLeft };
using TFillTextFlags = TSet<TFillTextFlag>;

// The font and scale a text measurement runs with (the measuring canvas).
struct TKestCanvasInfo
{
    QFont Font;
    float Scale = 1.0f;
};

class TKestPainter
{
public:
    TKestPainter(QPainter &Canvas, double AbsoluteOpacity);
    ~TKestPainter();
    TKestPainter(const TKestPainter &) = delete;
    TKestPainter &operator=(const TKestPainter &) = delete;

    QPainter &PlatformCanvas() const { return *FCanvas; }
    float GetScaleFactor() const { return FScale; }
    TKestCanvasInfo GetCanvasInfo() const { return {FState.Font, FScale}; }

    // Effective opacity: the host's absolute opacity times the own one.
    float GetOpacity() const { return FAbsoluteOpacity * FOpacity; }
    void SetOpacity(float Value) { FOpacity = Value; }
    // The own opacity alone (what SetOpacity set), to restore it after a change.
    float GetOwnOpacity() const { return FOpacity; }

    QFont GetFont() const { return FState.Font; }
    void SetFont(const QFont &Font) { FState.Font = Font; }

    void Save();
    void Restore();
    void Translate(int OffsetX, int OffsetY);
    void SetScale(float AScaleX, float AScaleY);
    void Rotate(float Angle); // degrees
    void IntersectClipRect(const TRect &R);
    void Clear(TAlphaColor Color);
    void ClearRect(const TRect &R, TAlphaColor Color);

    void SetPenColor(TAlphaColor Color);
    void SetPenDash(TStrokeDash Dash) { FState.PenDash = Dash; }
    void SetPenBrush(const TBrush &Brush) { FState.PenBrush = Brush; }
    void SetPenThickness(float Thickness) { FState.PenThickness = Thickness; } // device pixels
    float GetPenThickness() const { return FState.PenThickness; }
    void SetFillColor(TAlphaColor Color) { FState.Fill.Color = Color; }
    void SetTextColor(TAlphaColor Color);

    // The stroke lies inside R.
    void DrawRect(const TRect &R);
    void DrawRect(const TRect &R, TAlphaColor Color);
    // Radii in logical units.
    void DrawRoundedRect(const TRect &R, TAlphaColor Color, float RadiusX, float RadiusY);
    void FillRect(const TRect &R, TAlphaColor Color);
    void FillRect(const TRect &R, const TBrush &Brush);
    void FillRoundedRect(const TRect &R, TAlphaColor Color, float RadiusX, float RadiusY);
    // A horizontal line of thickness t at row y covers rows y .. y + t - 1.
    void DrawLine(TPoint P1, TPoint P2);
    void DrawLine(const TKestLine &Line) { DrawLine(Line.P1, Line.P2); }
    void DrawPolygon(const QPolygonF &Points);
    void FillPolygon(const QPolygonF &Points);
    void DrawPath(const TKestPainterPath &Path);
    void FillPath(const TKestPainterPath &Path, const TBrush *ABrush = nullptr);

    // SrcRect is in bitmap pixels; HighSpeed draws without smooth filtering.
    void DrawBitmap(TPoint Pos, const QImage &Bitmap, const TRect &SrcRect, bool HighSpeed);
    void DrawBitmap(const TRect &R, const QImage &Bitmap, const TRect &SrcRect, bool HighSpeed);
    void DrawBitmap(TPoint Pos, const QImage &Bitmap, bool HighSpeed);
    void DrawBitmap(const TRect &R, const QImage &Bitmap, bool HighSpeed);
    // The same at Opacity times the painter's opacity.
    void DrawBitmap(const TRect &R, const QImage &Bitmap, bool HighSpeed, float Opacity);

    // Text in the painter's font and text colour, clipped to R.
    void DrawText(const TRect &R, const QString &Text, bool WordWrap, TFillTextFlags Flags,
                  TAlignment Alignment, TVerticalAlignment VerticalAlignment, TTextTrimming Trimming);
    // One line of text, elided at the end, start or middle to fit R's width.
    void DrawElidedText(const TRect &R, const QString &Text, TAlignment Alignment,
                        TVerticalAlignment VerticalAlignment, TKestTextElideMode ElideMode);

    // Size the text needs with Font (nullptr: the painter's font), unbounded or within R.
    TSize BoundedText(const QString &Text, bool WordWrap, const QFont *Font) const;
    TSize BoundedText(const TRect &R, const QString &Text, bool WordWrap, const QFont *Font) const;
    int FontHeight(const QFont *Font) const;

    TRectF FromPixelRect(const TRect &R) const;
    TPointF FromPixelPoint(TPoint P) const;
    TRect ToPixelRect(const TRectF &R) const;
    TPoint ToPixelPoint(TPointF P) const;

private:
    struct TState
    {
        TBrush PenBrush;
        TStrokeDash PenDash = TStrokeDash::Solid;
        float PenThickness = 1.0f;
        TBrush Fill;
        QFont Font;
    };

    void PrepareDraw(bool Antialiased);
    void FillArea(const QRectF &Area, const TBrush &Brush);
    void FillStrokeBand(const QRectF &Band, bool Horizontal);
    QPen MakePen() const;
    void StrokePath(const QPainterPath &Path, bool Antialiased);
    void DrawLaidOutText(const TRect &R, const QString &Text, Qt::Alignment Alignment, bool WordWrap,
                         bool RightToLeft);

    // Stands in for a canvas that is not active (a null image): drawing then goes nowhere.
    struct TNullCanvas;

    float FOpacity = 1.0f;
    float FAbsoluteOpacity = 1.0f;
    QPainter *FCanvas;         // the caller's canvas; not owned
    std::unique_ptr<TNullCanvas> FNullCanvas;
    QPainter *FPlatformCanvas; // the canvas drawn on: FCanvas, or the null canvas's; not owned
    float FScale = 1.0f;
    TState FState;
    // A saved level. The QPainter itself is saved only when the level changes more than
    // the transform (a clip): most primitives only translate, and a QPainter save per
    // primitive is the most expensive part of a paint pass.
    struct TSavedState
    {
        TState State;
        QTransform Transform;
        bool CanvasSaved = false;
    };
    void SaveCanvasForClip();
    std::vector<TSavedState> FStates;
};

// A vector path built in device pixels for one painter.
class TKestPainterPath
{
public:
    explicit TKestPainterPath(const TKestPainter &Painter) : FPainter(&Painter) {}

    void MoveTo(int X, int Y);
    void MoveTo(TPoint P) { MoveTo(P.X, P.Y); }
    void LineTo(int X, int Y);
    void LineTo(TPoint P) { LineTo(P.X, P.Y); }
    // Centre (X, Y), radii (W, H); angles in degrees, clockwise on screen.
    void ArcTo(int X, int Y, int W, int H, float StartAngle, float ArcLength);
    void AddRect(const TRect &Rect);
    // Only square corners: a positive radius is a programming error.
    void AddRoundedRect(const TRect &Rect, float RadiusX, float RadiusY);
    void CloseSubpath() { FData.closeSubpath(); }
    void Clear() { FData.clear(); }

    const QPainterPath &Data() const { return FData; }

private:
    QPointF StrokePoint(int X, int Y) const;

    QPainterPath FData;
    const TKestPainter *FPainter; // not owned
};
