/*
 * Tests the popup window that drop-down editors build on: its layout, the ways it closes and its
 * lifetime next to its owner. The fixture shows an owner window and prepares a popup with a text
 * edit as central widget, and a test opens it when it needs to. A subclass counts the calls of the
 * Closed hook, so tests can check that one opening leads to exactly one closing. Mouse, key and
 * window events are sent by the test itself, and layouts are read after the pending events have
 * run.
 */
#include "TestSupport.h"

#include "KestPopupBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TRecordingPopup : public TKestPopupBase
{
public:
    using TKestPopupBase::TKestPopupBase;
    using TKestPopupBase::Deactivated;

    int Closes = 0;
    bool ClosedByPressSeen = false;

protected:
    // The base class calls this hook when the popup closes. Counting the calls shows a closing
    // that is reported twice, which IsOpen() alone would hide.
    void Closed() override { ++Closes; }
};

class PopupBaseTest : public ::testing::Test
{
protected:
    PopupBaseTest()
    {
        Owner.resize(300, 200);
        Owner.show();
        Popup->resize(200, 150);
        Popup->SetCentralWidget(new QPlainTextEdit);
    }
    void Open() { Popup->Popup(Owner.mapToGlobal(QPoint(10, 30))); }

    QWidget Owner;
    // Declared after Owner and therefore destroyed before it. The three flags choose the Ok,
    // Cancel and Close buttons, so here Close stays hidden.
    std::unique_ptr<TRecordingPopup> Popup = std::make_unique<TRecordingPopup>(&Owner, true, true, false);
};

TEST_F(PopupBaseTest, TheButtonRowShowsWhatItWasAskedForInOrderUnderTheCentralWidget)
{
    Open();
    // Lets the pending layout run, since the positions below are not final before that.
    QApplication::processEvents();
    QAbstractButton *Ok = Popup->GetOkButton(), *Cancel = Popup->GetCancelButton(), *Close = Popup->GetCloseButton();
    EXPECT_EQ(Ok->text(), QStringLiteral("Ok"));
    EXPECT_EQ(Cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Close->text(), QStringLiteral("Close"));
    EXPECT_TRUE(Ok->isVisible());
    EXPECT_TRUE(Cancel->isVisible());
    EXPECT_FALSE(Close->isVisible());
    // Both positions are mapped to the popup, which makes them comparable whatever widget the
    // buttons sit in.
    EXPECT_LT(Ok->mapTo(Popup.get(), QPoint()).x(), Cancel->mapTo(Popup.get(), QPoint()).x());
    // Aligned right, under the central widget that fills the rest.
    EXPECT_GT(Cancel->mapTo(Popup.get(), QPoint()).x(), Popup->width() / 2);
    const QRect Central = Popup->GetCentralWidget()->geometry();
    // The popup keeps a border of one pixel on each side, so a width of 200 leaves 198.
    EXPECT_EQ(Central.width(), Popup->width() - 2);
    EXPECT_LT(Central.bottom(), Ok->mapTo(Popup.get(), QPoint()).y());
    // A lower bound for the height: 150 - 2 - 20 - 8 = 120 less the button's height, so with a
    // button of 25 pixels the central widget must be taller than 95.
    EXPECT_GT(Central.height(), 150 - 2 - 20 - Ok->height() - 8);
}

TEST_F(PopupBaseTest, WithoutItsButtonAreaTheCentralWidgetFillsThePopup)
{
    EXPECT_TRUE(Popup->IsButtonAreaVisible());
    Popup->SetButtonAreaVisible(false);
    Open();
    QApplication::processEvents();
    EXPECT_FALSE(Popup->IsButtonAreaVisible());
    EXPECT_FALSE(Popup->GetOkButton()->isVisible());
    EXPECT_EQ(Popup->GetCentralWidget()->geometry(), Popup->rect().adjusted(1, 1, -1, -1));
    Popup->SetButtonAreaVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(Popup->GetOkButton()->isVisible());
    // With the popup 150 high, the central widget must now be lower than 128, so the button row
    // has really taken its space back.
    EXPECT_LT(Popup->GetCentralWidget()->height(), Popup->height() - 2 - 20);
}

TEST_F(PopupBaseTest, EachWayOfClosingClosesOnceAndOnlyAnOpenPopup)
{
    struct Case
    {
        const char *Name;
        // A plain function pointer is enough because the lambdas below capture nothing and get the
        // popup as an argument.
        void (*Close)(TRecordingPopup &);
    };
    const Case Cases[] = {
        {"Ok", [](TRecordingPopup &P) { P.OkClick(); }},
        {"Cancel", [](TRecordingPopup &P) { P.CancelClick(); }},
        {"Close", [](TRecordingPopup &P) { P.CloseClick(); }},
        {"ClosePopup", [](TRecordingPopup &P) { P.ClosePopup(); }},
        {"Escape", [](TRecordingPopup &P) { QTest::keyClick(P.GetCentralWidget(), Qt::Key_Escape); }},
        {"window closed", [](TRecordingPopup &P) { P.close(); }},
        {"Ok button", [](TRecordingPopup &P) {
             // Goes through real mouse events and not through OkClick(), so it also covers the
             // connection from the button to the popup.
             QTest::mouseClick(P.GetOkButton(), Qt::LeftButton);
             QApplication::processEvents();
         }},
    };
    for (const Case &C : Cases) {
        Popup->Closes = 0;
        Open();
        ASSERT_TRUE(Popup->IsOpen()) << C.Name;
        EXPECT_TRUE(Popup->isVisible()) << C.Name;
        C.Close(*Popup);
        EXPECT_FALSE(Popup->IsOpen()) << C.Name;
        EXPECT_FALSE(Popup->isVisible()) << C.Name;
        EXPECT_EQ(Popup->Closes, 1) << C.Name;
        // Closing a popup that is already closed must do nothing, so the count stays at 1.
        Popup->ClosePopup();
        EXPECT_EQ(Popup->Closes, 1) << C.Name;
    }
}

TEST_F(PopupBaseTest, AnOutsidePressClosesWhileAutoHidingAndIsSeenByItsTarget)
{
    Open();
    // Inside, and inside a menu opened from inside: stays open.
    QWidget *Memo = static_cast<QPlainTextEdit *>(Popup->GetCentralWidget())->viewport();
    QTest::mousePress(Memo, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Memo, Qt::LeftButton, {}, QPoint(5, 5));
    // The menu is a window of its own, outside the popup's rectangle. Its parent is the central
    // widget, and that is what makes a press in it count as inside.
    QMenu Menu(Popup->GetCentralWidget());
    Menu.addAction(QStringLiteral("Load"));
    Menu.popup(QPoint(0, 0));
    QTest::mousePress(&Menu, Qt::LeftButton, {}, QPoint(2, 2));
    Menu.close();
    EXPECT_TRUE(Popup->IsOpen());

    // Off while auto-hiding is off.
    Popup->SetAutoHiding(false);
    QTest::mousePress(&Owner, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&Owner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Popup->IsOpen());

    Popup->SetAutoHiding(true);
    // Asks the popup during the delivery of the press. A widget such as a drop-down button needs
    // this answer to avoid reopening the popup that the same press has just closed.
    struct TPressTarget : QWidget
    {
        TKestPopupBase *Popup = nullptr;
        bool SawClosingPress = false;
        void mousePressEvent(QMouseEvent *) override { SawClosingPress = Popup->ClosedByThisPress(); }
    } Target;
    Target.Popup = Popup.get();
    Target.resize(50, 50);
    Target.show();
    // The popup closes before the target's handler runs, and the press is still delivered to the
    // target.
    QTest::mousePress(&Target, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(Popup->IsOpen());
    EXPECT_EQ(Popup->Closes, 1);
    EXPECT_TRUE(Target.SawClosingPress);
    QTest::mouseRelease(&Target, Qt::LeftButton, {}, QPoint(5, 5));
    // The answer holds for one press only. After the release, the next press counts as a new one.
    EXPECT_FALSE(Popup->ClosedByThisPress());
}

TEST_F(PopupBaseTest, LosingTheActivationToAnotherProgramClosesWhileAutoHiding)
{
    for (bool AutoHiding : {false, true}) {
        Popup->SetAutoHiding(AutoHiding);
        Open();
        // The application must have no active window when the event arrives, because a
        // deactivation alone could also mean a move to another of its own windows.
        QApplication::setActiveWindow(nullptr); // another program's window took over
        QEvent Deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(Popup.get(), &Deactivate);
        EXPECT_EQ(Popup->IsOpen(), !AutoHiding);
        // Closes the popup that stayed open without auto-hiding, so the next round starts from a
        // closed one. For the other round it does nothing.
        Popup->ClosePopup();
    }
}

TEST_F(PopupBaseTest, DestroyingTheOwnerOrThePopupLeavesNothingBehind)
{
    Open();
    auto Owned = std::make_unique<QWidget>();
    // The test holds this popup itself, so it outlives its owner and can still be asked afterwards
    // whether it was closed, and how often.
    auto Second = std::make_unique<TRecordingPopup>(Owned.get(), true, true, true);
    Second->Popup(QPoint(0, 0));
    Owned.reset();
    EXPECT_FALSE(Second->IsOpen());
    EXPECT_EQ(Second->Closes, 1);

    Popup.reset(); // open: its application filter goes with it
    // A filter left on the application would be called for this press with its popup already
    // destroyed.
    QTest::mousePress(&Owner, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&Owner, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(PopupBaseTest, ThePopupStaysOnTheScreen)
{
    const QRect Area = Owner.screen()->availableGeometry();
    // Opened at the bottom right corner, a popup of 200x150 would lie almost wholly off the
    // screen. It has to be moved back and not shrunk, which the size check confirms.
    Popup->Popup(Area.bottomRight());
    EXPECT_LE(Popup->frameGeometry().right(), Area.right());
    EXPECT_LE(Popup->frameGeometry().bottom(), Area.bottom());
    EXPECT_EQ(Popup->size(), QSize(200, 150));
}

} // namespace
