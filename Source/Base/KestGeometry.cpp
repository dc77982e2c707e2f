/*
 * Plain arithmetic on rectangles, points and sizes, plus the lookup of the scale used to convert
 * them. Scaling to device pixels multiplies in double and rounds each coordinate half to even;
 * unscaling divides in float and keeps fractions. Nothing here holds state.
 */
#include "KestGeometry.h"

#include <QApplication>
#include <QWidget>

TRect RectFromBounds(int Left, int Top, int Width, int Height)
{
    return {Left, Top, Left + Width, Top + Height};
}

TRect RectFromPointSize(const TPoint &P, const TSize &Size)
{
    return RectFromBounds(P.X, P.Y, Size.cx, Size.cy);
}

TRectF RectFFromPointSize(const TPointF &P, const TSizeF &Size)
{
    return RectFFromBounds(P.X, P.Y, Size.cx, Size.cy);
}

TRectF RectFFromBounds(float Left, float Top, float Width, float Height)
{
    return {Left, Top, Left + Width, Top + Height};
}

void AdjustRect(TRect &R, int DLeft, int DTop, int DRight, int DBottom)
{
    R.Left += DLeft;
    R.Top += DTop;
    R.Right += DRight;
    R.Bottom += DBottom;
}

void AdjustRectF(TRectF &R, float DLeft, float DTop, float DRight, float DBottom)
{
    R.Left += DLeft;
    R.Top += DTop;
    R.Right += DRight;
    R.Bottom += DBottom;
}

// The deltas are signed edge offsets, so growing by 2 on every side takes (-2, -2, 2, 2).
TRect InflatedRect(const TRect &R, int DLeft, int DTop, int DRight, int DBottom)
{
    TRect Result = R;
    AdjustRect(Result, DLeft, DTop, DRight, DBottom);
    return Result;
}

// Each edge is rounded on its own, so the width may differ by one from the rounded
// scaled width.
TRect ScaleRect(const TRectF &R, float Scale)
{
    // Rectangles sharing an edge still meet after scaling. At scale 1, edges 0.5 and 1.5 become 0
    // and 2.
    return {RoundHalfEven(double(R.Left) * Scale), RoundHalfEven(double(R.Top) * Scale),
            RoundHalfEven(double(R.Right) * Scale), RoundHalfEven(double(R.Bottom) * Scale)};
}

TPoint ScalePoint(const TPointF &P, float Scale)
{
    return {RoundHalfEven(double(P.X) * Scale), RoundHalfEven(double(P.Y) * Scale)};
}

TPoint ScalePointF(const TPointF &P, float Scale)
{
    return ScalePoint(P, Scale);
}

TRectF UnscaleRect(const TRect &R, float Scale)
{
    // Scale must not be zero; 3 at scale 2 gives 1.5.
    return {R.Left / Scale, R.Top / Scale, R.Right / Scale, R.Bottom / Scale};
}

TPointF UnscalePoint(const TPoint &P, float Scale)
{
    return {P.X / Scale, P.Y / Scale};
}

float UnscaleValue(int Value, float Scale)
{
    return Value / Scale;
}

int ScaleValue(int Value, float Scale)
{
    return RoundHalfEven(double(Scale) * Value);
}

int ScaleFloat(float Value, float Scale)
{
    return RoundHalfEven(double(Value) * Scale);
}

float ControlScale(const QWidget *Control)
{
    if (Control)
        return float(Control->devicePixelRatioF());
    // The widget list needs a QApplication; a console or missing application gets 1.0.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 1.0f;
    const QWidgetList TopLevels = QApplication::topLevelWidgets();
    return TopLevels.isEmpty() ? 1.0f : float(TopLevels.first()->devicePixelRatioF());
}

TRectF MirrorRectF(bool Keep, const TRectF &Outer, const TRectF &R)
{
    if (Keep)
        return R;
    // Swaps the left and right gaps within Outer: in 0..100, 10..30 moves by 2 * 70 + 20 - 100 =
    // 60 to 70..90.
    const float DX = 2 * (Outer.Right - R.Right) + R.Width() - Outer.Width();
    return {R.Left + DX, R.Top, R.Right + DX, R.Bottom};
}
