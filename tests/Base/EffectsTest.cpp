/*
 * Tests fade effects and the list that runs them, against a clock that moves when a test adds to
 * Now. The first tests paint single effects into small images and read the alpha they leave. The
 * later ones use TFadeHost, a shown host where Effects().Update() stands in for a timer tick and
 * the log tells which primitives repainted. An effect finishes while it is painted and leaves the
 * list at the next Update, so the order is: advance Now, Update, let the host paint, Update again.
 * A separate test covers the millisecond difference of two times.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <cmath>

#include "KestEffects.h"
#include "KestPainter.h"
#include "RecordingPrimitive.h"
#include "TestSupport.h"

namespace {

// Controls the effect clock for one test.
class TEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetEffectClock([this] { return Now; }); }
    // The clock function captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { SetEffectClock({}); }

    int64_t Now = 1000;
};

QImage OpaqueSnapshot()
{
    QImage Snapshot(4, 4, QImage::Format_ARGB32_Premultiplied);
    // Opaque red, so the alpha left on a transparent image is just the opacity the effect painted
    // with.
    Snapshot.fill(0xFFFF0000);
    return Snapshot;
}

// Paints the effect on a transparent image and answers the alpha it left at (1, 1).
int PaintedAlpha(const std::function<void(TKestPainter &)> &Paint)
{
    QImage Image(8, 8, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixel is read.
        QPainter Canvas(&Image);
        TKestPainter Painter(Canvas, 1.0);
        Paint(Painter);
    }
    return qAlpha(Image.pixel(1, 1));
}

// Paints the fade of its host's effect after logging the paint.
class TFadingPrimitive : public TRecordingPrimitive
{
public:
    using TRecordingPrimitive::TRecordingPrimitive;
    void PaintEvent(TKestPainter &Painter) override
    {
        TRecordingPrimitive::PaintEvent(Painter);
        // Without a running effect the answer is null and the primitive paints as usual.
        if (TKestSmoothEffect *Effect = GraphicControl()->Effects().FindEffect(this))
            Effect->PaintTo(Painter);
    }
};

// A shown host with a fading primitive P and a sibling Q beside it.
struct TFadeHost
{
    TRecordingHost Host{120, 60};
    TFadingPrimitive *P = new TFadingPrimitive(Host.Control.get(), Host.Root, "P", &Host.Log, {10, 10, 40, 30});
    TRecordingPrimitive *Q = Host.Add(Host.Root, "Q", {70, 10, 100, 30});

    TFadeHost()
    {
        Host.Control->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
        // Uses up the paints caused by showing the window, so that a test starts with an empty
        // log.
        Repainted();
    }
    TKestEffects &Effects() { return Host.Control->Effects(); }
    TKestSmoothEffect *Start(int Duration)
    {
        auto Effect = std::make_unique<TKestSmoothEffect>();
        Effect->Intialize(P);
        // Starting an effect frees its snapshot, so the buffer must be set after this call.
        Effect->StartEffect(Duration);
        Effect->SetPaintBuffer(OpaqueSnapshot());
        // The list takes ownership. The returned pointer is good until the list drops the effect,
        // be it by a tick, by Stop or with its primitive.
        return Effects().Run(std::move(Effect));
    }
    // What painted since the last call.
    std::string Repainted()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const std::string Painted = Host.Log.Only("Paint");
        Host.Log.Clear();
        return Painted;
    }
};

} // namespace

TEST_F(TEffectsTest, ProgressDrivesTheSnapshotOpacity)
{
    struct Case
    {
        int Duration;
        int Elapsed;
        double T;
        bool ActiveAfter;
    };
    // T is the elapsed share of the duration, held at 1: 150 of 200 gives 0.75, and 5000 of 200
    // still gives 1. A duration of 0 counts as finished at once.
    const Case Cases[] = {
        {0, 0, 1.0, false},
        {200, 0, 0.0, true},
        {200, 100, 0.5, true},
        {200, 150, 0.75, true},
        {200, 200, 1.0, false},
        {200, 5000, 1.0, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << "duration " << C.Duration << ", elapsed " << C.Elapsed);
        TKestSmoothEffect Effect;
        Effect.StartEffect(C.Duration);
        // Holds for a duration of 0 too, because an effect becomes inactive by being painted, not
        // by being started.
        EXPECT_TRUE(Effect.IsActive());
        Effect.SetPaintBuffer(OpaqueSnapshot());
        Now += C.Elapsed;

        // PaintTo fades the snapshot out and PaintToCurrent fades it in. At T = 0.75 they leave an
        // alpha of about 64 and 191; the tolerance covers rounding to whole alpha steps.
        EXPECT_NEAR(PaintedAlpha([&](TKestPainter &P) { Effect.PaintTo(P); }), (1.0 - C.T) * 255, 1.5);
        // Lies outside the range of T, so the check below fails if PaintToCurrent does not write
        // it.
        double Current = -1;
        EXPECT_NEAR(PaintedAlpha([&](TKestPainter &P) { Effect.PaintToCurrent(P, Current); }), C.T * 255, 1.5);
        EXPECT_DOUBLE_EQ(Current, C.T);
        EXPECT_EQ(Effect.IsActive(), C.ActiveAfter);
    }
}

TEST_F(TEffectsTest, PaintingGivesThePainterItsOwnOpacityBack)
{
    TKestSmoothEffect Effect;
    Effect.StartEffect(200);
    Effect.SetPaintBuffer(OpaqueSnapshot());
    Now += 100;
    QImage Image(8, 8, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Canvas(&Image);
    TKestPainter Painter(Canvas, 0.5); // a host at half opacity
    Painter.SetOpacity(0.8f);

    Effect.PaintTo(Painter);
    // GetOpacity answers the product with the host's share, 0.5 * 0.8 = 0.4. Handing that value
    // back to SetOpacity would apply the host's half twice and leave 0.2.
    EXPECT_NEAR(Painter.GetOpacity(), 0.4, 1e-5);
    double Current = 0;
    Effect.PaintToCurrent(Painter, Current);
    EXPECT_NEAR(Painter.GetOpacity(), 0.4, 1e-5);
}

TEST_F(TEffectsTest, SnapshotIsCopiedResizedAndFreed)
{
    TKestSmoothEffect Effect;
    EXPECT_EQ(Effect.PaintBuffer(), nullptr);
    QImage Source = OpaqueSnapshot();
    Effect.SetPaintBuffer(Source);
    // Changes the source after handing it over; the effect must keep its red pixels.
    Source.fill(0xFF00FF00);
    EXPECT_EQ(Effect.PaintBuffer()->pixel(0, 0), 0xFFFF0000u);

    Effect.SetPaintBufferSize(6, 3);
    EXPECT_EQ(Effect.GetPaintBufferSize(), TSize(6, 3));
    // (5,2) is the last pixel of the new size and lies outside the old width of 4, so it must come
    // up transparent.
    EXPECT_EQ(qAlpha(Effect.PaintBuffer()->pixel(5, 2)), 0);

    Effect.SetPaintBufferSize(0, 0);
    EXPECT_EQ(Effect.PaintBuffer(), nullptr);
    EXPECT_EQ(Effect.GetPaintBufferSize(), TSize(0, 0));

    Effect.SetPaintBuffer(OpaqueSnapshot());
    Effect.StartEffect(100); // the caller draws a new snapshot after starting
    EXPECT_EQ(Effect.PaintBuffer(), nullptr);
}

TEST_F(TEffectsTest, TickRepaintsTheFadeAndRemovesItOneTickAfterItFinished)
{
    TFadeHost H;
    TKestSmoothEffect *Effect = H.Start(200);
    EXPECT_EQ(H.Effects().FindEffect(H.P), Effect);

    Now += 100;
    H.Effects().Update();
    EXPECT_EQ(H.Repainted(), "root:Paint P:Paint"); // only the effect's primitive, not its sibling
    EXPECT_TRUE(Effect->IsActive());

    Now += 150; // finishes during the next paint
    H.Effects().Update();
    EXPECT_EQ(H.Repainted(), "root:Paint P:Paint");
    EXPECT_FALSE(Effect->IsActive());
    // The finished effect is still listed, because it ended during the paint, after this tick had
    // gone through the list.
    EXPECT_EQ(H.Effects().Count(), 1);

    H.Effects().Update(); // removed, with one more repaint of the final state
    EXPECT_EQ(H.Effects().Count(), 0);
    EXPECT_EQ(H.Repainted(), "root:Paint P:Paint");
    EXPECT_FALSE(H.Effects().IsTimerEnabled());

    H.Effects().Update();
    EXPECT_EQ(H.Repainted(), "");
}

TEST_F(TEffectsTest, HiddenAncestorOrDestroyedPrimitiveEndsTheEffect)
{
    TFadeHost H;
    auto *Child = new TFadingPrimitive(H.Host.Control.get(), H.P, "C", &H.Host.Log, {2, 2, 10, 10});
    auto Effect = std::make_unique<TKestSmoothEffect>();
    Effect->Intialize(Child);
    Effect->StartEffect(1000);
    H.Effects().Run(std::move(Effect));
    H.Start(1000);
    EXPECT_EQ(H.Effects().Count(), 2);

    H.P->SetVisibility(false);
    // Uses up the paints that hiding causes, so that the check after Update sees just what the
    // removal adds, which is nothing.
    H.Repainted();
    H.Effects().Update();
    EXPECT_EQ(H.Effects().Count(), 0);
    EXPECT_EQ(H.Repainted(), "");

    H.P->SetVisibility(true);
    H.Start(1000);
    H.Start(1000); // every effect of a freed primitive ends with it, not only the first
    delete H.P;
    EXPECT_EQ(H.Effects().Count(), 0);
    EXPECT_FALSE(H.Effects().IsTimerEnabled());
    // Another tick must not reach for the freed primitive.
    H.Effects().Update();
}

TEST_F(TEffectsTest, TimerRunsExactlyWhileEffectsAreListed)
{
    TFadeHost H;
    EXPECT_FALSE(H.Effects().IsTimerEnabled());
    TKestSmoothEffect *First = H.Start(1000);
    TKestSmoothEffect *Second = H.Start(1000);
    EXPECT_TRUE(H.Effects().IsTimerEnabled());
    H.Effects().Stop(First);
    EXPECT_TRUE(H.Effects().IsTimerEnabled());
    H.Effects().Stop(Second);
    EXPECT_FALSE(H.Effects().IsTimerEnabled());

    // The timer itself drives the list: a hidden primitive's effect goes at a tick.
    H.Start(1000);
    EXPECT_TRUE(H.Effects().IsTimerEnabled());
    H.P->SetVisibility(false);
    // Now stands still here, so the effect cannot run out. It goes because its primitive is
    // hidden, and the waiting loop lets the real timer fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return H.Effects().Count() == 0; }));
    EXPECT_FALSE(H.Effects().IsTimerEnabled());
}

TEST(MilliSecondsBetweenTimesTest, AbsoluteDifferenceAcrossDays)
{
    // The times lie on both sides of midnight before a leap day: 100 ms to midnight and 150 ms
    // after it make 250, in either order of the arguments.
    const TDateTime A = EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 59, 900);
    const TDateTime B = EncodeDate(2024, 2, 29) + EncodeTime(0, 0, 0, 150);
    EXPECT_EQ(MilliSecondsBetweenTimes(A, B), 250);
    EXPECT_EQ(MilliSecondsBetweenTimes(B, A), 250);
    EXPECT_EQ(MilliSecondsBetweenTimes(A, A), 0);
}
