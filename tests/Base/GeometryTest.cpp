/*
 * Checks the integer and float geometry helpers and line intersection against values worked out by
 * hand. The tests share no state; the table-driven ones stream the inputs into the failure
 * message, because the line number alone does not tell which case failed. Equality on float
 * rectangles is exact, which works because the chosen values are exactly representable in binary.
 */
#include "GeometryPrinters.h"
#include "KestGeometry.h"
#include "KestLine.h"

#include "TestSupport.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(GeometryTest, RectConstructionAndDeltas)
{
    // Bounds are left, top, width and height, while TRect holds edges: 2 + 10 gives right 12 and 3
    // + 20 gives bottom 23.
    EXPECT_EQ(RectFromBounds(2, 3, 10, 20), TRect(2, 3, 12, 23));
    EXPECT_EQ(RectFromPointSize(TPoint(-1, 4), TSize(5, 6)), TRect(-1, 4, 4, 10));
    EXPECT_EQ(RectFFromPointSize(TPointF(0.5f, 1), TSizeF(2, 3)), TRectF(0.5f, 1, 2.5f, 4));
    EXPECT_EQ(RectFFromBounds(1, 2, 3, 4), TRectF(1, 2, 4, 6));

    TRect R(0, 0, 10, 10);
    // Each delta is added to its own edge, so a negative right or bottom delta shrinks the
    // rectangle: 10 - 3 = 7 and 10 - 4 = 6.
    AdjustRect(R, 1, 2, -3, -4);
    EXPECT_EQ(R, TRect(1, 2, 7, 6));
    EXPECT_EQ(InflatedRect(TRect(5, 5, 10, 10), -1, -1, 1, 1), TRect(4, 4, 11, 11));

    TRectF F(0, 0, 10, 10);
    AdjustRectF(F, 0.5f, 1, -0.5f, 2);
    EXPECT_EQ(F, TRectF(0.5f, 1, 9.5f, 12));
}

// Every conversion to integers rounds each coordinate on its own, halves to even.
TEST(GeometryTest, ScalingRoundsEachEdgeHalfToEven)
{
    struct TCase
    {
        TRectF R;
        float Scale;
        TRect Expected;
    };
    const TCase Cases[] = {
        {{0.5f, 0.5f, 1.5f, 1.5f}, 1, {0, 0, 2, 2}},
        {{2.5f, -0.5f, 3.5f, -1.5f}, 1, {2, 0, 4, -2}},
        {{0.25f, 0.75f, 1.25f, 1.75f}, 2, {0, 2, 2, 4}},
        {{1, 1, 3, 3}, 1.5f, {2, 2, 4, 4}}, // 1.5 -> 2, 4.5 -> 4: width 2, not 3
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(ScaleRect(C.R, C.Scale), C.Expected) << C.R.Left << " at " << C.Scale;

    EXPECT_EQ(ScalePoint(TPointF(1.25f, 2.75f), 2), TPoint(2, 6));
    // A tie below zero also goes to the even neighbour: -0.25 * 2 = -0.5 becomes 0, and 0.75 * 2 =
    // 1.5 becomes 2.
    EXPECT_EQ(ScalePointF(TPointF(-0.25f, 0.75f), 2), TPoint(0, 2));
    EXPECT_EQ(ScaleFloat(1.25f, 2), 2);
    EXPECT_EQ(ScaleFloat(1.75f, 2), 4);
}

TEST(GeometryTest, UnscaleInvertsScaleOnWholeDevicePixels)
{
    // Multiples of 3 divide exactly by 1.5 (3, 6, 9, 12 become 2, 4, 6, 8), so the round trip
    // loses nothing.
    const TRect R(3, 6, 9, 12);
    for (float Scale : {1.0f, 1.5f, 2.0f})
        EXPECT_EQ(ScaleRect(UnscaleRect(R, Scale), Scale), R) << Scale;
    const TRectF F(1, 2, 4, 8);
    EXPECT_EQ(UnscaleRect(ScaleRect(F, 2), 2), F);
    const TPointF P = UnscalePoint(TPoint(3, -6), 2);
    EXPECT_FLOAT_EQ(P.X, 1.5f);
    EXPECT_FLOAT_EQ(P.Y, -3);
    EXPECT_FLOAT_EQ(UnscaleValue(3, 1.5f), 2);
}

TEST(GeometryTest, MirrorRectFReflectsHorizontallyInsideOuter)
{
    const TRectF Outer(0, 0, 100, 10);
    // With false, the distances to the left and right edges swap: left = 0 + 100 - 30 = 70 and
    // right = 0 + 100 - 10 = 90. With true the rectangle comes back unchanged.
    EXPECT_EQ(MirrorRectF(false, Outer, TRectF(10, 0, 30, 10)), TRectF(70, 0, 90, 10));
    EXPECT_EQ(MirrorRectF(false, TRectF(50, 0, 150, 20), TRectF(50, 5, 60, 15)), TRectF(140, 5, 150, 15));
    EXPECT_EQ(MirrorRectF(true, Outer, TRectF(10, 0, 30, 10)), TRectF(10, 0, 30, 10));
}

TEST(GeometryTest, ControlScaleFallsBackToFirstWindowThenOne)
{
    // The value 1 can be checked only while the application has no top-level widget, hidden ones
    // included.
    if (QApplication::topLevelWidgets().isEmpty()) {
        EXPECT_FLOAT_EQ(ControlScale(nullptr), 1.0f);
    }

    QWidget Window;
    QWidget Child(&Window);
    EXPECT_FLOAT_EQ(ControlScale(&Child), float(Child.devicePixelRatioF()));
    EXPECT_FLOAT_EQ(ControlScale(nullptr), float(QApplication::topLevelWidgets().first()->devicePixelRatioF()));
}

TEST(LineTest, TranslateMovesBothPoints)
{
    TKestLine L(1, 2, 3, 4);
    L.Translate(10, -2);
    EXPECT_EQ(L, TKestLine(11, 0, 13, 2));
}

TEST(LineTest, IntersectClassifiesAndWritesThePoint)
{
    struct TCase
    {
        TKestLine A, B;
        TKestLineIntersectType Expected;
        TPoint Point;
    };
    using T = TKestLineIntersectType;
    // A sentinel that shows whether Intersect wrote its output: without an intersection the point
    // must keep this value, while an unbounded one still writes it.
    const TPoint Untouched(-99, -99);
    const TCase Cases[] = {
        {{0, 0, 10, 0}, {0, 5, 10, 5}, T::NoIntersection, Untouched},           // parallel
        {{0, 0, 10, 0}, {20, 0, 30, 0}, T::NoIntersection, Untouched},          // collinear
        {{0, 0, 10, 10}, {0, 10, 10, 0}, T::BoundedIntersection, {5, 5}},       // crossing
        {{0, 0, 10, 0}, {3, -1, 4, 2}, T::BoundedIntersection, {3, 0}},         // 3.33 rounds to 3
        {{0, 0, 10, 0}, {20, -5, 20, 5}, T::UnboundedIntersection, {20, 0}},    // beyond this segment
        {{0, 0, 10, 0}, {5, 2, 5, 8}, T::UnboundedIntersection, {5, 0}},        // beyond the other one
        {{0, 0, 10, 0}, {10, 0, 10, 5}, T::BoundedIntersection, {10, 0}},       // shared end point
    };
    for (const TCase &C : Cases) {
        TPoint P = Untouched;
        EXPECT_EQ(C.A.Intersect(C.B, P), C.Expected) << C.B.P1.X << "," << C.B.P1.Y;
        EXPECT_EQ(P, C.Point) << C.B.P1.X << "," << C.B.P1.Y;
    }
}

} // namespace
