#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "TestColors.h"
#include "KestEmbedPrimitive.h"
#include "RecordingPrimitive.h"
#include "TestSupport.h"

namespace {


// A line edit that consumes Escape itself.
class TEscapeEatingEdit : public QLineEdit
{
public:
    int Escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *Event) override
    {
        if (Event->key() == Qt::Key_Escape) {
            ++Escapes;
            Event->accept();
            return;
        }
        QLineEdit::keyPressEvent(Event);
    }
};

// root (0,0,300,200) > parent (10,10,210,110) > embed (20,10,120,40): the widget rectangle
// lies at (30,20)-(130,50) on the host.
struct TEmbedFixture
{
    TRecordingHost Host{300, 200};
    TRecordingPrimitive *Parent;
    TKestEmbedGraphicPrimitive *E;
    QPointer<QLineEdit> Edit;

    explicit TEmbedFixture(QLineEdit *Widget = nullptr)
    {
        Parent = Host.Add(Host.Root, QStringLiteral("parent"), TRect(10, 10, 210, 110));
        E = new TKestEmbedGraphicPrimitive(Host.Control.get(), Parent);
        E->SetRect(TRect(20, 10, 120, 40));
        Edit = Widget ? Widget : new QLineEdit;
        E->SetWidget(Edit);
    }

    // A paint pass; the widgets follow right after it.
    QImage Pass(float Scale = 1.0f)
    {
        QImage Image = Host.Control->RenderToImage(Scale);
        QCoreApplication::processEvents();
        return Image;
    }

    void ShowActive()
    {
        Host.Control->show();
        Host.Control->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Host.Control.get()));
        // The host's own paint passes place and show the widget.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Edit->isHidden(); }));
        ASSERT_EQ(Edit->geometry(), QRect(30, 20, 100, 30));
        Edit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), Edit.data());
        Host.Log.Clear();
    }
};

} // namespace

TEST(EmbedPrimitiveTest, WidgetFollowsItsPrimitive)
{
    TEmbedFixture F;
    EXPECT_EQ(F.Edit->parentWidget(), F.Host.Control.get());
    EXPECT_TRUE(F.Edit->isHidden()); // not shown before a paint pass found it

    F.Pass();
    EXPECT_FALSE(F.Edit->isHidden());
    EXPECT_EQ(F.Edit->geometry(), QRect(30, 20, 100, 30));
    EXPECT_TRUE(F.Edit->mask().isEmpty());

    F.E->SetMargins(2, 3, 4, 5);
    F.Pass();
    EXPECT_EQ(F.Edit->geometry(), QRect(32, 23, 94, 22));
    F.E->SetMargins(0, 0, 0, 0);

    // Partly outside the parent's client (width 200): clipped to the visible 50 pixels.
    F.E->SetRect(TRect(150, 10, 250, 40));
    F.Pass();
    EXPECT_EQ(F.Edit->geometry(), QRect(160, 20, 100, 30));
    EXPECT_EQ(F.Edit->mask(), QRegion(0, 0, 50, 30));

    // Scrolled out of the parent's clip, then back.
    F.E->SetRect(TRect(300, 10, 400, 40));
    F.Pass();
    EXPECT_TRUE(F.Edit->isHidden());
    F.E->SetRect(TRect(20, 10, 120, 40));
    F.Pass();
    EXPECT_FALSE(F.Edit->isHidden());
    EXPECT_TRUE(F.Edit->mask().isEmpty());

    // At scale 2 the same device rectangle is half as large in logical pixels.
    F.Pass(2.0f);
    EXPECT_EQ(F.Edit->geometry(), QRect(15, 10, 50, 15));

    // An invisible ancestor hides it; a widget hidden by its user stays hidden.
    F.Parent->SetVisibility(false);
    F.Pass(2.0f);
    EXPECT_TRUE(F.Edit->isHidden());
    F.Parent->SetVisibility(true);
    F.Pass(2.0f);
    EXPECT_FALSE(F.Edit->isHidden());
    F.Edit->hide();
    F.Pass(2.0f);
    EXPECT_TRUE(F.Edit->isHidden());
    F.Edit->show();
    F.Pass(2.0f);
    EXPECT_FALSE(F.Edit->isHidden());

    // Detached from the tree: hidden at the next pass.
    std::unique_ptr<TKestGraphicPrimitive> Detached(F.E);
    F.E->SetParentGP(nullptr);
    F.Pass(2.0f);
    EXPECT_TRUE(F.Edit->isHidden());
    Detached.reset();
    EXPECT_TRUE(F.Edit.isNull()); // the primitive frees its widget
}

TEST(EmbedPrimitiveTest, RenderingOffScreenDrawsTheWidgetAtItsRectangle)
{
    auto *Edit = new QLineEdit;
    Edit->setFrame(false);
    QPalette Palette = Edit->palette();
    Palette.setColor(QPalette::Base, QColor::fromRgba(Red));
    Edit->setPalette(Palette);
    TEmbedFixture F(Edit);
    F.Host.Root->FillColor = 0xFF00FF00;
    for (const float Scale : {1.0f, 2.0f}) {
        const QImage Image = F.Host.Control->RenderToImage(Scale);
        // Primitive rectangles are device pixels: the widget covers (30,20)-(130,50) at both scales.
        const auto At = [&](int X, int Y) { return Image.pixel(X, Y); };
        EXPECT_EQ(At(31, 21), Red) << Scale;
        EXPECT_EQ(At(128, 48), Red) << Scale;
        EXPECT_EQ(At(29, 21), 0xFF00FF00u) << Scale;
        EXPECT_EQ(At(131, 48), 0xFF00FF00u) << Scale;
        KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("EmbeddedWidget%1").arg(Scale));
    }
}

TEST(EmbedPrimitiveTest, KeysTheWidgetLeavesAndEscapeAlwaysReachTheParents)
{
    TEmbedFixture F;
    F.ShowActive();
    QTest::keyClick(F.Edit, Qt::Key_A);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("a"));
    EXPECT_EQ(F.Host.Log.Only(QStringLiteral("Key(")), "");

    QTest::keyClick(F.Edit, Qt::Key_Up); // a line edit leaves Up
    EXPECT_EQ(F.Host.Log.Only(QStringLiteral("Key(")), "parent:Key(38) root:Key(38)");

    F.Host.Log.Clear();
    F.Parent->ConsumeKeys = true;
    QTest::keyClick(F.Edit, Qt::Key_Escape);
    EXPECT_EQ(F.Host.Log.Only(QStringLiteral("Key(")), "parent:Key(27)");
}

TEST(EmbedPrimitiveTest, EscapeConsumedByTheWidgetStillTravelsOn)
{
    auto *Edit = new TEscapeEatingEdit;
    TEmbedFixture F(Edit);
    F.ShowActive();
    QTest::keyClick(F.Edit, Qt::Key_Escape);
    EXPECT_EQ(Edit->Escapes, 1);
    EXPECT_EQ(F.Host.Log.Only(QStringLiteral("Key(")), "parent:Key(27) root:Key(27)");

    // A handler that frees the embedded primitive on Escape (an editor closing).
    F.Parent->OnKeyDown = [&F](TRecordingPrimitive *) { delete F.E; };
    F.Host.Log.Clear();
    QTest::keyClick(F.Edit, Qt::Key_Escape);
    EXPECT_EQ(F.Host.Log.Only(QStringLiteral("Key(")), "parent:Key(27) root:Key(27)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F.Edit.isNull());
}

TEST(EmbedPrimitiveTest, FocusInOfTheWidgetMakesThePrimitiveActive)
{
    TEmbedFixture F;
    F.ShowActive();
    EXPECT_EQ(F.Host.Control->GetActiveGP(), F.E);
    EXPECT_EQ(F.E->GetFocused(), F.Edit.data());
}

// A widget that goes while another window of the program is active (a dialog opened from
// it) leaves the keyboard to the host: back in its window the keys go to the host, not to
// the window's first control. Detached, hidden or freed with its primitive, with the other
// window active or not.
TEST(EmbedPrimitiveTest, AWidgetThatGoesLeavesTheKeyboardToTheHostEvenWhileAnotherWindowIsActive)
{
    enum TWay { Detach, Hide, Free };
    for (const TWay Way : {Detach, Hide, Free})
        for (const bool OtherActive : {true, false}) {
            SCOPED_TRACE(testing::Message() << (Way == Detach ? "detached" : Way == Hide ? "hidden" : "freed")
                                            << (OtherActive ? ", dialog open" : ""));
            TEmbedFixture F;
            QWidget Window;
            Window.resize(320, 260);
            auto *First = new QLineEdit(&Window); // first in the window's tab order
            First->setGeometry(0, 0, 100, 20);
            F.Host.Control->setParent(&Window);
            F.Host.Control->setGeometry(0, 40, 300, 200);
            F.Host.Control->setFocusPolicy(Qt::StrongFocus);
            Window.show();
            Window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
            ASSERT_TRUE(QTest::qWaitFor([&F] { F.Pass(); return !F.Edit->isHidden(); }));
            F.Edit->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), F.Edit.data());
            QWidget Other;
            if (OtherActive) {
                Other.show();
                Other.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));
            }
            std::unique_ptr<QWidget> Gone;
            if (Way == Detach) {
                Gone = F.E->SetWidget(nullptr);
                ASSERT_EQ(Gone->parent(), nullptr);
            } else if (Way == Hide) {
                F.E->SetVisibility(false);
                F.Pass();
                ASSERT_TRUE(F.Edit->isHidden());
            } else {
                delete F.E;
                ASSERT_TRUE(F.Edit.isNull());
            }
            Other.hide();
            Window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), F.Host.Control.get());
            F.Host.Control->setParent(nullptr); // the fixture owns it
        }
}

TEST(EmbedPrimitiveTest, DisabledWidgetGetsNothingAndPassesTheContextMenuOn)
{
    TEmbedFixture F;
    F.Pass();
    F.Edit->setEnabled(false);
    QTest::keyClick(F.Edit, Qt::Key_A);
    EXPECT_EQ(F.Edit->text(), QString());
    EXPECT_FALSE(F.E->SetFocused(F.Edit));

    F.Host.Log.Clear();
    QContextMenuEvent Menu(QContextMenuEvent::Mouse, QPoint(5, 5), F.Edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(F.Edit, &Menu);
    EXPECT_EQ(F.Host.Log.Only(QStringLiteral("Context")), "parent:Context(5,5)");
}

TEST(EmbedPrimitiveTest, WidgetDeletedElsewhereDetachesQuietly)
{
    TEmbedFixture F;
    F.Pass();
    delete F.Edit.data();
    EXPECT_EQ(F.E->GetWidget(), nullptr);
    EXPECT_FALSE(F.E->NeedsClip());
    F.Pass();
    F.Host.Control->SetFocusGP(F.E);
    auto *Next = new QLineEdit;
    EXPECT_EQ(F.E->SetWidget(Next), nullptr);
    EXPECT_EQ(F.E->GetWidget(), Next);
}

TEST(EmbedPrimitiveTest, SetWidgetHandsTheReplacedWidgetBack)
{
    TEmbedFixture F;
    EXPECT_EQ(F.E->SetWidget(F.Edit), nullptr); // the same widget: nothing
    EXPECT_EQ(F.E->GetWidget(), F.Edit.data());
    std::unique_ptr<QWidget> Old = F.E->SetWidget(new QLineEdit);
    EXPECT_EQ(Old.get(), F.Edit.data());
    EXPECT_EQ(Old->parentWidget(), nullptr);
    EXPECT_NE(F.E->GetWidget(), F.Edit.data());
}

TEST(EmbedPrimitiveTest, FocusingAControlThatCannotTakeFocusAnswersFalse)
{
    TRecordingHost Host;
    auto *E = new TKestEmbedGraphicPrimitive(Host.Control.get(), Host.Root);
    auto *Label = new QLabel(QStringLiteral("x"));
    E->SetWidget(Label);
    EXPECT_FALSE(E->SetFocused(Label));
    EXPECT_EQ(E->GetFocused(), nullptr);
    EXPECT_NO_THROW(Host.Control->SetFocusGP(E)); // its focus-in handler must not throw
}

TEST(EmbedPrimitiveTest, SizeHintIsTheWidgetsHintScaledPlusBordersMarginsAndTwo)
{
    TEmbedFixture F;
    F.Pass();
    F.E->SetBorder(1);
    F.E->SetMargins(2, 3, 4, 5);
    const QSize Hint = F.Edit->sizeHint();
    EXPECT_EQ(F.E->SizeHint(), TSize(Hint.width() + 2 + 6 + 2, Hint.height() + 2 + 8 + 2));
    F.Host.Control->RenderToImage(2.0f); // the control is now fitted to scale 2
    ASSERT_EQ(F.Host.Control->GetControlScale(), 2.0f);
    EXPECT_EQ(F.E->SizeHint(), TSize(2 * Hint.width() + 10, 2 * Hint.height() + 12));

    const double Points = F.Edit->font().pointSizeF();
    F.E->SetScale(2.0f);
    EXPECT_DOUBLE_EQ(F.Edit->font().pointSizeF(), 2 * Points);
    F.E->SetScale(1.0f);
    EXPECT_DOUBLE_EQ(F.Edit->font().pointSizeF(), Points);
}
