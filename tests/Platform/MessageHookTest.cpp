/*
 * Checks how messages and questions reach the user, first through hooks that record them and then
 * through the real message boxes. The hooks are shared by the whole process, so the tests either
 * install one for a scope or first confirm that the default is in place. ShowErrorMessage,
 * ShowMessage and AskQuestion block while a default box is open. The code that inspects and closes
 * the box must therefore be scheduled before the call.
 */
#include "KestMessageHook.h"

#include "KestAssert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

struct TRecorded
{
    TKestMessageKind Kind;
    QString Text;
};

// The two parts may hold text that looks like a place for an argument. Inserting them one after
// the other with a second scan would replace "%1" or "%s" inside the first part; here "%s %s" and
// "%1 %2" must come out as "Error: %s %s %1 %2". Two empty parts leave both separating spaces.
TEST(MessageHookTest, ErrorPartsAreInsertedLiterallyNeverReadAsPatterns)
{
    struct Case
    {
        QString Error, Description, Expected;
    };
    const std::vector<Case> Cases = {
        {"Data Error.", "Can't remove the row.", "Error: Data Error. Can't remove the row."},
        {"%s %s", "%1 %2", "Error: %s %s %1 %2"},
        {"100%", "%%s%", "Error: 100% %%s%"},
        {"", "", "Error:  "},
    };
    std::vector<TRecorded> Shown;
    // Declared after Shown, which it captures by reference, so the hook is removed before the
    // vector is destroyed.
    TKestScopedMessageHook Hook([&](TKestMessageKind Kind, const QString &Text) { Shown.push_back({Kind, Text}); });
    for (const Case &C : Cases)
        ShowErrorMessage(C.Error, C.Description);
    // Fatal, because the loop below indexes Shown by the positions of Cases.
    ASSERT_EQ(Shown.size(), Cases.size());
    for (size_t I = 0; I < Cases.size(); ++I) {
        EXPECT_EQ(Shown[I].Text, Cases[I].Expected);
        EXPECT_EQ(Shown[I].Kind, TKestMessageKind::mkError);
    }
    EXPECT_EQ(FormatMessage("Can't submit data to the data model. Error: %s", {"disk %s full"}),
              "Can't submit data to the data model. Error: disk %s full");
    // The pattern is program text: its places must match the parts given.
    EXPECT_THROW(FormatMessage("Error: %s %s", {"one"}), EAssertionFailure);
    EXPECT_THROW(FormatMessage("Error: %s", {"one", "two"}), EAssertionFailure);
}

// Only the innermost hook gets a message: "inner" must not show up in Outer as well. When the
// inner scope ends, the hook before it takes over again.
TEST(MessageHookTest, HooksNestAndTheDefaultComesBack)
{
    std::vector<QString> Outer, Inner;
    {
        TKestScopedMessageHook OuterHook([&](TKestMessageKind, const QString &Text) { Outer.push_back(Text); });
        {
            TKestScopedMessageHook InnerHook([&](TKestMessageKind, const QString &Text) { Inner.push_back(Text); });
            ShowMessage(TKestMessageKind::mkWarning, "inner");
        }
        ShowMessage(TKestMessageKind::mkInformation, "outer");
    }
    EXPECT_EQ(Inner, std::vector<QString>{"inner"});
    EXPECT_EQ(Outer, std::vector<QString>{"outer"});
    // The call returns the hook that was set before, so an empty result means that the default was
    // active.
    EXPECT_FALSE(SetMessageHook({})) << "the default is back once every scoped hook ended";
}

TEST(MessageHookTest, TheDefaultIsAModalErrorBoxWithOneDefaultOkButton)
{
    // Installs the default and also proves that no earlier test left its hook behind.
    ASSERT_FALSE(SetMessageHook({}));
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    bool OkIsDefault = false;
    int Buttons = 0;
    // Runs inside the box's own event loop, then closes it.
    QTimer::singleShot(0, [&] {
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(Box, nullptr);
        // The values are copied out, since the box is closed before the checks below run.
        Text = Box->text();
        Icon = Box->icon();
        Buttons = int(Box->buttons().size());
        OkIsDefault = Box->defaultButton() == Box->button(QMessageBox::Ok);
        Box->button(QMessageBox::Ok)->click();
    });
    // The markup and the "%1" have to reach the box unchanged.
    ShowErrorMessage("Data Error.", "<b>%1</b>");
    EXPECT_EQ(Text, "Error: Data Error. <b>%1</b>");
    EXPECT_EQ(Icon, QMessageBox::Critical);
    EXPECT_EQ(Buttons, 1);
    EXPECT_TRUE(OkIsDefault);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The default question box: its buttons carry the two texts, Reject is the default and
// the Escape answer, and a box that goes with its window while it runs (the window the
// question is parented to is deleted) is freed once and answers Reject. A message box
// whose window goes is freed once too.
TEST(MessageHookTest, TheDefaultQuestionAnswersByItsButtonsAndAWindowThatGoesTakesItAlong)
{
    ASSERT_FALSE(SetQuestionHook({}));
    ASSERT_FALSE(SetMessageHook({}));
    enum class TClose { Accept, Reject, Escape, WindowGoes };
    // Answer is what the call must return. For the message case no question is asked, so the
    // initial false simply stays.
    struct Case
    {
        const char *Name;
        bool Question;
        TClose Close;
        bool Answer;
    };
    const Case Cases[] = {
        {"Discard clicked", true, TClose::Accept, true},
        {"Keep Open clicked", true, TClose::Reject, false},
        {"Escape", true, TClose::Escape, false},
        {"question, window deleted", true, TClose::WindowGoes, false},
        {"message, window deleted", false, TClose::WindowGoes, false},
    };
    for (const Case &C : Cases) {
        // On the heap, as one way of closing deletes the window while the box is still running.
        // The QPointer tells afterwards whether that happened.
        auto *Window = new QWidget;
        const QPointer<QWidget> WindowAlive(Window);
        Window->show();
        // Neither AskQuestion nor ShowMessage is given a parent, yet the box is expected to be a
        // child of Window, so Window is made the active one first.
        QApplication::setActiveWindow(Window);
        // Needed beside Shown: had no box opened, Shown would be null and Answer false, just as
        // after a box that closed properly.
        bool Opened = false;
        QPointer<QMessageBox> Shown;
        OnNextModalDialog<QMessageBox>([&](QMessageBox *Box) {
            Opened = true;
            Shown = Box;
            EXPECT_EQ(Box->parentWidget(), Window) << C.Name;
            if (C.Question) {
                QStringList Texts;
                for (QAbstractButton *Button : Box->buttons())
                    Texts << Button->text();
                EXPECT_EQ(Texts.size(), 2) << C.Name;
                EXPECT_TRUE(Texts.contains("Discard") && Texts.contains("Keep Open")) << C.Name;
                EXPECT_EQ(Box->defaultButton()->text(), "Keep Open") << C.Name;
            }
            // Finds a button by its caption, so the test does not depend on the order or the roles
            // of the buttons. The cast at the end gives both returns the same type.
            const auto Named = [Box](const char *Text) {
                for (QAbstractButton *Button : Box->buttons())
                    if (Button->text() == Text)
                        return Button;
                return static_cast<QAbstractButton *>(nullptr);
            };
            switch (C.Close) {
            case TClose::Accept: Named("Discard")->click(); break;
            case TClose::Reject: Named("Keep Open")->click(); break;
            case TClose::Escape: QTest::keyClick(Box, Qt::Key_Escape); break;
            // Destroys Box too, being a child of Window, while the call that opened it is still on
            // the stack. Nothing may touch Box after this.
            case TClose::WindowGoes: delete Window; break;
            }
        });
        bool Answer = false;
        if (C.Question)
            Answer = AskQuestion("The changes cannot be saved.", "Discard", "Keep Open");
        else
            ShowMessage(TKestMessageKind::mkError, "Can't submit data.");
        EXPECT_TRUE(Opened) << C.Name;
        EXPECT_TRUE(Shown.isNull()) << C.Name << ": the box is freed once it closed";
        EXPECT_EQ(Answer, C.Answer) << C.Name;
        EXPECT_EQ(WindowAlive.isNull(), C.Close == TClose::WindowGoes) << C.Name;
        // Null if the window is already gone, and deleting null does nothing, so one line cleans
        // up after all cases.
        delete WindowAlive.data();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
