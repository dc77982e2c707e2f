/*
 * Drives the drop-down combo editors through the mouse, the keyboard and the handlers of their
 * popup, then compares text, open state and the number of change notifications. The shared fixture
 * holds a window with one memo combo and a counter raised from OnDataChange; tests that need
 * another editor create it as a child of that window. The usual path is to put a value in, open
 * the popup, edit its content, and close it in a way that either confirms or cancels. A confirmed
 * edit has to report once and keep the new value, a cancelled one has to report nothing and
 * restore the old value.
 */
#include "PictureTestSupport.h"
#include "TestSupport.h"

#include "KestComboEdit.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridLookupComboBoxEditor.h"
#include "KestPictureData.h"
#include "KestPictureEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Member order matters here. Memo is a child of Window but also a member, so it has to be
// destroyed first and detach itself; if Window went first, it would delete a child that was never
// allocated with new.
class ComboEditTest : public ::testing::Test
{
public:
    ComboEditTest()
    {
        Window.resize(700, 300);
        Memo.setParent(&Window);
        Memo.setGeometry(10, 10, 120, 22);
        Memo.OnDataChange = [this](QObject *Sender) {
            EXPECT_EQ(Sender, &Memo);
            ++Changes;
        };
        // Shown last, because showing a window also shows the children it already has, while a
        // child given to a visible window stays hidden until it is shown itself.
        Window.show();
    }
    // One full click in the middle of the arrow. It toggles: on a closed combo it opens the popup,
    // on an open one it closes the popup and counts as confirming.
    void PressArrow(TKestCustomComboEdit &Combo)
    {
        const QPoint Arrow = Combo.ArrowRect().center();
        QTest::mousePress(&Combo, Qt::LeftButton, {}, Arrow);
        QTest::mouseRelease(&Combo, Qt::LeftButton, {}, Arrow);
    }
    // The keys go to the memo inside the popup, not to the combo, which has its own key handling.
    void Type(const QString &Text) { QTest::keyClicks(Memo.GetMemo(), Text); }

    QWidget Window;
    TKestMemoComboEdit Memo;
    // Number of OnDataChange calls from Memo. A test that loops over cases clears it for each
    // case.
    int Changes = 0;
};

TEST_F(ComboEditTest, TheFirstPopupTakesTheControlsWidthWithinLimitsLaterOnesTheUsersSize)
{
    struct Case
    {
        int Width;
        QSize First;
    };
    // The first popup is 200 high and as wide as the control, within limits: 100 is raised to 150,
    // 300 is kept, 600 is cut to 550.
    const Case Cases[] = {{100, {150, 200}}, {300, {300, 200}}, {600, {550, 200}}};
    for (const Case &C : Cases) {
        TKestMemoComboEdit Combo(&Window);
        Combo.setGeometry(0, 0, C.Width, 22);
        Combo.DropDown();
        EXPECT_EQ(Combo.GetPopup()->size(), C.First) << C.Width;
        // The popup's position is in screen coordinates, and 22 is the height of the control, so
        // the popup has to start exactly at its lower left corner.
        EXPECT_EQ(Combo.GetPopup()->pos(), Combo.mapToGlobal(QPoint(0, 22)));
        Combo.GetPopup()->resize(420, 260); // the user's grip
        Combo.ClosePopup();
        Combo.DropDown();
        EXPECT_EQ(Combo.GetPopup()->size(), QSize(420, 260)) << C.Width;
    }
}

TEST_F(ComboEditTest, EachWayOfConfirmingReportsOneChangeAndCancelNone)
{
    struct Case
    {
        const char *Name;
        // A plain function pointer is enough because the lambdas capture nothing; the fixture
        // reaches them as the argument.
        void (*Close)(ComboEditTest &);
        int Changes;
    };
    const Case Cases[] = {
        {"Ok", [](ComboEditTest &T) { T.Memo.GetPopup()->OkClick(); }, 1},
        {"Close", [](ComboEditTest &T) { T.Memo.GetPopup()->CloseClick(); }, 1},
        {"arrow", [](ComboEditTest &T) { T.PressArrow(T.Memo); }, 1},
        {"press outside", [](ComboEditTest &T) {
             // This point must lie outside both widgets. Memo covers x 10 to 130, and its popup,
             // 150 wide and 200 high, opens below it and ends near x 160, so x 400 hits the bare
             // window.
             QTest::mousePress(&T.Window, Qt::LeftButton, {}, QPoint(400, 200));
             QTest::mouseRelease(&T.Window, Qt::LeftButton, {}, QPoint(400, 200));
         }, 1},
        {"Cancel", [](ComboEditTest &T) { T.Memo.GetPopup()->CancelClick(); }, 0},
        {"Escape", [](ComboEditTest &T) { QTest::keyClick(T.Memo.GetMemo(), Qt::Key_Escape); }, 0},
    };
    for (const Case &C : Cases) {
        Memo.SetText(QStringLiteral("saved"));
        // Cleared after SetText, so that the pass counts only what its own edit and close report.
        Changes = 0;
        PressArrow(Memo);
        ASSERT_TRUE(Memo.GetPopup()->IsOpen()) << C.Name;
        // Ok stays disabled until something is typed, so its state mirrors IsModified.
        EXPECT_FALSE(Memo.GetPopup()->GetOkButton()->isEnabled()) << C.Name;
        // Puts the typed text behind the saved one, giving "saved and more"; without it the result
        // would depend on where the cursor stood.
        Memo.GetMemo()->moveCursor(QTextCursor::End);
        Type(QStringLiteral(" and more"));
        EXPECT_TRUE(Memo.IsModified()) << C.Name;
        EXPECT_TRUE(Memo.GetPopup()->GetOkButton()->isEnabled()) << C.Name;
        C.Close(*this);
        EXPECT_FALSE(Memo.GetPopup()->IsOpen()) << C.Name;
        EXPECT_EQ(Changes, C.Changes) << C.Name;
        // The expected text follows from the expected count: a close that reports keeps the edit,
        // one that does not brings "saved" back.
        EXPECT_EQ(Memo.GetText(), C.Changes ? QStringLiteral("saved and more") : QStringLiteral("saved")) << C.Name;
        // Opening and closing again has nothing new to report.
        PressArrow(Memo);
        EXPECT_FALSE(Memo.GetPopup()->GetOkButton()->isEnabled()) << C.Name;
        Memo.GetPopup()->CloseClick();
        EXPECT_EQ(Changes, C.Changes) << C.Name;
    }
}

TEST_F(ComboEditTest, PuttingAValueInOrTearingDownRaisesNoChange)
{
    Memo.SetText(QStringLiteral("new value"));
    EXPECT_FALSE(Memo.IsModified());
    Memo.ClosePopup(); // not open: nothing to report
    EXPECT_EQ(Changes, 0);

    auto Doomed = std::make_unique<TKestMemoComboEdit>(&Window);
    int DoomedChanges = 0;
    // The lambda refers to a local counter, which is still alive when reset() destroys the combo
    // below, so a notification raised during destruction would be counted.
    Doomed->OnDataChange = [&](QObject *) { ++DoomedChanges; };
    Doomed->DropDown();
    QTest::keyClicks(Doomed->GetMemo(), QStringLiteral("typed"));
    ASSERT_TRUE(Doomed->IsModified());
    // Destroyed with the popup open and unconfirmed text in it, the state in which a close on the
    // way down could report a change.
    Doomed.reset();
    EXPECT_EQ(DoomedChanges, 0);
}

TEST_F(ComboEditTest, TheKeyboardDropsThePopupDownAndLeavesEnterToTheGrid)
{
    Memo.setFocus();
    QTest::keyClick(&Memo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(Memo.GetPopup()->IsOpen());
    Memo.GetPopup()->CancelClick();
    QTest::keyClick(&Memo, Qt::Key_F4);
    EXPECT_TRUE(Memo.GetPopup()->IsOpen());
    Memo.ClosePopup();
    // Built by hand because keyClick does not give its event back. Qt passes an unaccepted key on
    // to the parent widgets, so the flag read afterwards shows that nobody here consumed Enter.
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&Memo, &Enter);
    EXPECT_FALSE(Enter.isAccepted());
}

// Every editor with a drop-down: Alt+Down and F4 drop it down (and step nothing),
// and in the open drop-down Alt+Down, F4 and Alt+Up close it again; Alt+Up on the
// closed editor opens nothing.
TEST_F(ComboEditTest, EveryDropDownEditorOpensOnAltDownAndF4AndClosesOnThemAndAltUp)
{
    struct Case
    {
        const char *Name;
        // Returns a new editor; the loop takes ownership of it in a unique_ptr.
        std::function<QWidget *(QWidget *)> Make;
        std::function<QWidget *(QWidget *)> OpenPart; // the drop-down's key receiver while open, else null
    };
    // The cast is unchecked, so this helper fits only rows whose Make returns a
    // TKestCustomComboEdit.
    const auto OpenCombo = [](QWidget *W) -> QWidget * {
        auto *Combo = static_cast<TKestCustomComboEdit *>(W);
        return Combo->GetPopup()->IsOpen() ? Combo->GetPopupContent() : nullptr;
    };
    const Case Cases[] = {
        {"date",
         [](QWidget *Parent) -> QWidget * {
             auto *Edit = new TKestGridDateTimeEdit(Parent);
             Edit->setCalendarPopup(true);
             Edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
             Edit->setDate(QDate(2026, 1, 8));
             return Edit;
         },
         [](QWidget *W) -> QWidget * {
             // Where the keys go: the day table.
             QCalendarWidget *Calendar = static_cast<TKestGridDateTimeEdit *>(W)->calendarWidget();
             QWidget *Days = Calendar->focusProxy() ? Calendar->focusProxy() : Calendar;
             return Calendar->isVisible() ? Days : nullptr;
         }},
        {"memo", [](QWidget *Parent) -> QWidget * { return new TKestMemoComboEdit(Parent); }, OpenCombo},
        {"picture", [](QWidget *Parent) -> QWidget * { return new TKestPictureComboEdit(Parent); }, OpenCombo},
        {"lookup",
         [](QWidget *Parent) -> QWidget * {
             auto *Combo = new TKestGridLookupComboBox(Parent);
             Combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
             return Combo;
         },
         [](QWidget *W) -> QWidget * {
             QWidget *Popup = static_cast<QComboBox *>(W)->view();
             return Popup->isVisible() ? Popup : nullptr;
         }},
    };
    const std::pair<Qt::Key, Qt::KeyboardModifiers> Openers[] = {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_F4, {}}};
    // Each opener is paired with each closer, which makes 2 x 3 = 6 round trips per editor.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> Closers[] = {
        {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_F4, {}}, {Qt::Key_Up, Qt::AltModifier}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        std::unique_ptr<QWidget> Editor(C.Make(&Window));
        Editor->setGeometry(10, 60, 160, 24);
        Editor->show();
        Editor->setFocus();
        // Null for the editors that hold no date; the date checks below are then skipped.
        const auto *Date = qobject_cast<QDateTimeEdit *>(Editor.get());
        QTest::keyClick(Editor.get(), Qt::Key_Up, Qt::AltModifier);
        EXPECT_EQ(C.OpenPart(Editor.get()), nullptr) << "Alt+Up opened it";
        for (const auto &[OpenKey, OpenModifiers] : Openers)
            for (const auto &[CloseKey, CloseModifiers] : Closers) {
                SCOPED_TRACE(QString("opened by %1, closed by %2").arg(OpenKey).arg(CloseKey).toStdString());
                const QDate Before = Date ? Date->date() : QDate();
                // The previous round may have left the focus in the drop-down, so it is returned
                // to the editor before the opening key.
                Editor->setFocus();
                QTest::keyClick(Editor.get(), OpenKey, OpenModifiers);
                QWidget *Open = C.OpenPart(Editor.get());
                EXPECT_NE(Open, nullptr) << "not dropped down";
                // Goes on with the next key pair; an ASSERT would leave the test and skip the
                // remaining editors.
                if (!Open)
                    continue;
                // A plain Down steps a date field, so Alt+Down must be taken as the opener before
                // the field sees it.
                if (Date)
                    EXPECT_EQ(Date->date(), Before) << "stepped";
                // A real keyboard sends keys to the focus widget, so that one gets the closing
                // key. The open part stands in when no widget has the focus.
                QWidget *Receiver = QApplication::focusWidget() ? QApplication::focusWidget() : Open;
                QTest::keyClick(Receiver, CloseKey, CloseModifiers);
                EXPECT_EQ(C.OpenPart(Editor.get()), nullptr) << "still open";
                if (Date)
                    EXPECT_EQ(Date->date(), Before) << "moved in the calendar";
            }
    }
}

TEST_F(ComboEditTest, ThePictureComboEditsACopyOfThePicture)
{
    TScriptedDialogsInstall Install;
    TKestPictureComboEdit Combo(&Window);
    Combo.setGeometry(10, 50, 100, 22);
    int PictureChanges = 0;
    Combo.OnDataChange = [&](QObject *) { ++PictureChanges; };
    const QByteArray Saved = EncodedPicture(10, 5), Pasted = AnimatedGif();
    Combo.SetBitmap(Saved);
    EXPECT_EQ(PictureChanges, 0);

    // Cancel puts the saved picture back at actual size.
    Combo.DropDown();
    Install.Dialogs()->Clipboard = std::make_unique<QMimeData>();
    // Stored under the picture editor's own format as raw bytes, which allows the byte for byte
    // comparison after Ok.
    Install.Dialogs()->Clipboard->setData(TKestPictureEdit::PictureMimeType, Pasted);
    Combo.GetPictureEdit()->ZoomInEvent();
    Combo.GetPictureEdit()->PasteEvent();
    EXPECT_TRUE(Combo.IsModified());
    Combo.GetPopup()->CancelClick();
    EXPECT_EQ(PictureChanges, 0);
    EXPECT_EQ(Combo.GetBitmap(), Saved);
    EXPECT_FLOAT_EQ(Combo.GetPictureEdit()->GetBitmapScale(), 1.0f);

    // Ok takes the pasted bytes over, exactly.
    Combo.DropDown();
    // The clipboard still holds the picture set above, so the same bytes are pasted again, this
    // time to be confirmed.
    Combo.GetPictureEdit()->PasteEvent();
    Combo.GetPopup()->OkClick();
    EXPECT_EQ(PictureChanges, 1);
    EXPECT_EQ(Combo.GetBitmap(), Pasted);
}

TEST_F(ComboEditTest, TheControlShowsItsIconAndArrow)
{
    TKestPictureComboEdit Picture(&Window);
    EXPECT_EQ(Memo.sizeHint(), QSize(100, 22));
    EXPECT_FALSE(Memo.GetIcon().isNull());
    EXPECT_FALSE(Picture.GetIcon().isNull());
    EXPECT_NE(Memo.GetIcon(), Picture.GetIcon());
    EXPECT_TRUE(Memo.ContentRect().contains(Memo.ContentRect().center()));
    EXPECT_GT(Memo.ArrowRect().left(), Memo.ContentRect().center().x());
    EXPECT_TRUE(Memo.IsOkButtonVisible() && Memo.IsCancelButtonVisible() && Memo.IsCrossButtonVisible());
    Memo.SetCrossButtonVisible(false);
    EXPECT_FALSE(Memo.IsCrossButtonVisible());

    QImage Image(Memo.size(), QImage::Format_ARGB32_Premultiplied);
    // On a white ground each pixel of another colour must have been painted by the control.
    Image.fill(Qt::white);
    Memo.render(&Image);
    // The icon's pixels are in the content part, centred.
    const QRect Content = Memo.ContentRect();
    const QRect IconAt(Content.center() - QPoint(Memo.GetIcon().width() / 2, Memo.GetIcon().height() / 2),
                       Memo.GetIcon().size());
    int Differing = 0;
    // The comparison yields 0 or 1, so the sum is the number of painted pixels in the icon's
    // rectangle.
    for (int Y = 0; Y < IconAt.height(); ++Y)
        for (int X = 0; X < IconAt.width(); ++X)
            Differing += Image.pixel(IconAt.left() + X, IconAt.top() + Y) != qRgb(255, 255, 255);
    EXPECT_GT(Differing, 10);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "memo-combo-edit");
}

} // namespace
