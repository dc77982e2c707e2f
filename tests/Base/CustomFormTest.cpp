#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <iterator>

#include "KestAssert.h"
#include "KestCustomForm.h"

namespace {

// The screen scale is a seam: the offscreen screen always has scale 1.
class TScaledForm : public TKestCustomForm
{
public:
    float Scale = 1.0f;
    float GetScreenScale() const override { return Scale; }
};

int CountEvents(QWidget &Widget, QEvent::Type Type, const std::function<void()> &Action)
{
    struct TCounter : QObject
    {
        QEvent::Type Type;
        int Count = 0;
        bool eventFilter(QObject *, QEvent *E) override
        {
            Count += E->type() == Type;
            return false;
        }
    } Counter;
    Counter.Type = Type;
    Widget.installEventFilter(&Counter);
    Action();
    Widget.removeEventFilter(&Counter);
    return Counter.Count;
}

} // namespace

TEST(CustomFormTest, ToolWindowFlagsAndDefaults)
{
    TKestCustomForm Framed;
    EXPECT_EQ(Framed.windowType(), Qt::Tool);
    EXPECT_FALSE(Framed.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(Framed.GetNativeFrameless());
    EXPECT_EQ(Framed.GetFrameThickness(), 5);
    EXPECT_EQ(Framed.GetTitleBarHeight(), 0);

    TKestCustomForm Frameless(nullptr, true);
    EXPECT_EQ(Frameless.windowType(), Qt::Tool);
    EXPECT_TRUE(Frameless.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Frameless.property("NativeFrameless").toBool());

    TKestPopup Popup;
    EXPECT_EQ(Popup.windowType(), Qt::Popup);
}

TEST(CustomFormTest, NativeFramelessRecreatesTheWindowOnlyOnChange)
{
    TKestCustomForm Form(nullptr, true);
    Form.resize(100, 80);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));

    EXPECT_EQ(CountEvents(Form, QEvent::Hide, [&] { Form.SetNativeFrameless(true); }), 0);

    EXPECT_GE(CountEvents(Form, QEvent::Hide, [&] { Form.SetNativeFrameless(false); }), 1);
    EXPECT_FALSE(Form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(Form.windowType(), Qt::Tool);
    EXPECT_TRUE(Form.isVisible()); // a shown form stays shown
}

TEST(CustomFormTest, ScaledBoundsScaleTheSizeOnlyAndRoundTrip)
{
    struct Case
    {
        float Scale;
        QRect Bounds;
        TRect Scaled;
    };
    const Case Cases[] = {
        {1.0f, {100, 50, 300, 200}, {100, 50, 400, 250}},
        {2.0f, {100, 50, 300, 200}, {100, 50, 700, 450}},
        {1.5f, {7, 9, 301, 33}, {7, 9, 7 + 452, 9 + 50}}, // 451.5 and 49.5 round half to even
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Scale);
        TScaledForm Form;
        Form.Scale = C.Scale;
        Form.move(C.Bounds.topLeft());
        Form.resize(C.Bounds.size());
        EXPECT_EQ(Form.GetScaledBounds(), C.Scaled);
        EXPECT_EQ(Form.ScreenGeometry(), C.Scaled);

        Form.move(0, 0);
        Form.resize(10, 10);
        Form.SetScaledPosition(C.Scaled);
        EXPECT_EQ(Form.pos(), C.Bounds.topLeft());
        EXPECT_EQ(Form.size(), C.Bounds.size());
        Form.SetScreenGeometry({1, 2, 1 + C.Scaled.Width(), 2 + C.Scaled.Height()});
        EXPECT_EQ(Form.pos(), QPoint(1, 2));
        EXPECT_EQ(Form.size(), C.Bounds.size());
    }
}

TEST(CustomFormTest, StartDragFollowsTheMouseUntilTheRelease)
{
    TKestCustomForm Form(nullptr, true);
    Form.setGeometry(100, 100, 200, 100);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QWindow *Window = Form.windowHandle();
    QTest::mousePress(Window, Qt::LeftButton, {}, QPoint(10, 10));

    // The mouse is driven from the drag's own loop, one step per round, and each move is
    // repeated until the form follows it: the test holds however the rounds fall, also
    // when the first ones run before the drag follows the mouse. A move to where the
    // mouse already is sends no event, so each try comes from a neighbouring point.
    struct TStep
    {
        QPoint Mouse; // screen coordinates: the window moves meanwhile
        QPoint Form;  // where the press point under the mouse puts the form
    };
    const TStep Steps[] = {{{150, 130}, {140, 120}}, {{135, 125}, {125, 115}}};
    size_t Done = 0;
    int Rounds = 0;
    bool Released = false;
    std::function<void()> Drive = [&] {
        if (Done < std::size(Steps) && ++Rounds < 1000) {
            for (const QPoint Mouse : {Steps[Done].Mouse + QPoint(1, 0), Steps[Done].Mouse})
                QTest::mouseMove(Window, Mouse - Window->position());
            Done += Form.pos() == Steps[Done].Form;
            QTimer::singleShot(0, &Form, Drive);
            return;
        }
        QTest::mouseRelease(Window, Qt::LeftButton, {}, QPoint(135, 125) - Window->position());
        Released = true;
    };
    QTimer::singleShot(0, &Form, Drive);
    TKestCustomForm::StartDrag(&Form, {110, 110});

    EXPECT_TRUE(Released); // it returned only after the release
    EXPECT_EQ(Done, std::size(Steps));
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    EXPECT_EQ(Form.pos(), QPoint(125, 115));
}

TEST(CustomFormTest, StartDragWithoutPressedButtonEndsAtOnce)
{
    TKestCustomForm Form(nullptr, true);
    Form.setGeometry(100, 100, 200, 100);
    QElapsedTimer Clock;
    Clock.start();
    TKestCustomForm::StartDrag(&Form, {110, 110});
    EXPECT_LT(Clock.elapsed(), 1000);
    EXPECT_EQ(Form.pos(), QPoint(100, 100));

    EXPECT_THROW(TKestCustomForm::StartDrag(nullptr, {0, 0}), EAssertionFailure);
}

// A frameless form resizes by its frame: a press within FrameThickness of an edge or a
// corner, over a child that covers the whole form, and a move; the child never sees
// that press, and a press inside the frame is the child's.
TEST(CustomFormTest, TheFrameOfAFramelessFormResizesItByEveryEdgeAndCorner)
{
    struct TPressRecorder : QWidget
    {
        using QWidget::QWidget;
        int Presses = 0;
        void mousePressEvent(QMouseEvent *) override { ++Presses; }
    };
    struct Case
    {
        const char *Name;
        QPoint Press; // in the form, 200 x 150
        Qt::CursorShape Cursor;
        QRect Resized; // after a move by (20, 10) from (100, 100, 200, 150)
    };
    const Case Cases[] = {
        {"left", {1, 70}, Qt::SizeHorCursor, {120, 100, 180, 150}},
        {"right", {198, 70}, Qt::SizeHorCursor, {100, 100, 220, 150}},
        {"top", {100, 0}, Qt::SizeVerCursor, {100, 110, 200, 140}},
        {"bottom", {100, 146}, Qt::SizeVerCursor, {100, 100, 200, 160}},
        {"top left", {2, 2}, Qt::SizeFDiagCursor, {120, 110, 180, 140}},
        {"bottom right", {197, 147}, Qt::SizeFDiagCursor, {100, 100, 220, 160}},
        {"top right", {199, 4}, Qt::SizeBDiagCursor, {100, 110, 220, 140}},
        {"bottom left", {4, 149}, Qt::SizeBDiagCursor, {120, 100, 180, 160}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TKestCustomForm Form(nullptr, true);
        auto *Child = new TPressRecorder(&Form);
        Form.setGeometry(100, 100, 200, 150);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        Child->setGeometry(Form.rect());
        Child->show();
        QWindow *Window = Form.windowHandle();
        QTest::mouseMove(Window, C.Press + QPoint(0, 1) - QPoint(0, C.Press.y() > 75 ? 2 : 0));
        QTest::mouseMove(Window, C.Press);
        EXPECT_EQ(Child->cursor().shape(), C.Cursor);
        const QPoint Global = Form.mapToGlobal(C.Press);
        QTest::mousePress(Window, Qt::LeftButton, {}, C.Press);
        QTest::mouseMove(Window, Global + QPoint(10, 5) - Window->position());
        QTest::mouseMove(Window, Global + QPoint(20, 10) - Window->position());
        QTest::mouseRelease(Window, Qt::LeftButton, {}, Global + QPoint(20, 10) - Window->position());
        EXPECT_EQ(Form.geometry(), C.Resized);
        EXPECT_EQ(Child->Presses, 0);
        // Inside the frame the press is the child's, and the cursor its own.
        const QPoint Inside(40, 40);
        QTest::mouseMove(Window, Inside);
        EXPECT_EQ(Child->cursor().shape(), Qt::ArrowCursor);
        QTest::mousePress(Window, Qt::LeftButton, {}, Inside);
        QTest::mouseMove(Window, Inside + QPoint(20, 10));
        QTest::mouseRelease(Window, Qt::LeftButton, {}, Inside + QPoint(20, 10));
        EXPECT_EQ(Child->Presses, 1);
        EXPECT_EQ(Form.geometry(), C.Resized);
    }
}

TEST(CustomFormTest, TheFrameHoldsTheFormsMinimumAndComesOnlyWithFramelessForms)
{
    TKestCustomForm Form(nullptr, true);
    Form.setGeometry(100, 100, 200, 150);
    Form.setMinimumSize(120, 100);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QWindow *Window = Form.windowHandle();
    QTest::mousePress(Window, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(Window, QPoint(150, 120));
    QTest::mouseMove(Window, QPoint(160, 130));
    QTest::mouseRelease(Window, Qt::LeftButton, {}, QPoint(160, 130));
    // The bottom right corner stays where it was.
    EXPECT_EQ(Form.geometry(), QRect(180, 150, 120, 100));

    // A wider frame by the property; none once the form has the window system's frame.
    Form.SetFrameThickness(12);
    const QRect Before = Form.geometry();
    QTest::mousePress(Window, Qt::LeftButton, {}, QPoint(Before.width() - 10, 50));
    QTest::mouseMove(Window, QPoint(Before.width() + 10, 50));
    QTest::mouseRelease(Window, Qt::LeftButton, {}, QPoint(Before.width() + 10, 50));
    EXPECT_EQ(Form.width(), Before.width() + 20);
    Form.SetNativeFrameless(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Window = Form.windowHandle();
    const QRect Framed = Form.geometry();
    QTest::mousePress(Window, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(Window, QPoint(40, 40));
    QTest::mouseRelease(Window, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(Form.geometry(), Framed);
}

// A resize the frame follows ends when the form hides before the release (a later move,
// even with the button held, resizes nothing once it is shown again), or when the mouse
// comes back with no button held (the release went elsewhere).
TEST(CustomFormTest, AResizeEndsWhenTheFormHidesOrTheMouseComesBackWithoutTheButton)
{
    for (const bool Hides : {true, false}) {
        SCOPED_TRACE(Hides ? "hidden mid-resize" : "button let go elsewhere");
        TKestCustomForm Form(nullptr, true);
        Form.setGeometry(100, 100, 380, 400);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QWindow *Window = Form.windowHandle();
        QTest::mousePress(Window, Qt::LeftButton, {}, QPoint(2, 200));
        QTest::mouseMove(Window, QPoint(40, 200));
        const QRect During = Form.geometry();
        ASSERT_EQ(During, QRect(138, 100, 342, 400));
        if (Hides) {
            Form.hide();
            Form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
            QTest::mouseMove(Form.windowHandle(), QPoint(150, 200));
        } else {
            const QPoint Local(150, 200);
            QMouseEvent Move(QEvent::MouseMove, Local, Window->mapToGlobal(Local), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(Window, &Move);
        }
        EXPECT_EQ(Form.geometry(), During);
        QTest::mouseRelease(Form.windowHandle(), Qt::LeftButton, {}, QPoint(150, 200));
        EXPECT_EQ(Form.geometry(), During);
    }
}
