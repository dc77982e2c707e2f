#pragma once

// Rectangle construction and conversion between logical coordinates (float) and
// primitive space (integer device pixels). Every float-to-integer conversion rounds
// half to even.

#include "KestTypes.h"

class QWidget;

TRect RectFromBounds(int Left, int Top, int Width, int Height);
TRect RectFromPointSize(const TPoint &P, const TSize &Size);
TRectF RectFFromPointSize(const TPointF &P, const TSizeF &Size);
TRectF RectFFromBounds(float Left, float Top, float Width, float Height);
void AdjustRect(TRect &R, int DLeft, int DTop, int DRight, int DBottom);
void AdjustRectF(TRectF &R, float DLeft, float DTop, float DRight, float DBottom);
TRect InflatedRect(const TRect &R, int DLeft, int DTop, int DRight, int DBottom);

TRect ScaleRect(const TRectF &R, float Scale);
TPoint ScalePoint(const TPointF &P, float Scale);
TPoint ScalePointF(const TPointF &P, float Scale); // also used for sizes
TRectF UnscaleRect(const TRect &R, float Scale);
TPointF UnscalePoint(const TPoint &P, float Scale);
float UnscaleValue(int Value, float Scale);
int ScaleValue(int Value, float Scale);
int ScaleFloat(float Value, float Scale);

// Device pixels per logical pixel of the widget's window (or, without a widget, of the
// application's first top-level window); 1.0 when there is none.
float ControlScale(const QWidget *Control);

TRectF MirrorRectF(bool Keep, const TRectF &Outer, const TRectF &R);
