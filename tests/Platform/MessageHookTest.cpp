#include "KestMessageHook.h"

#include "KestAssert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

struct TRecorded
{
    TKestMessageKind Kind;
    QString Text;
};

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
    TKestScopedMessageHook Hook([&](TKestMessageKind Kind, const QString &Text) { Shown.push_back({Kind, Text}); });
    for (const Case &C : Cases)
        ShowErrorMessage(C.Error, C.Description);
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
    EXPECT_FALSE(SetMessageHook({})) << "the default is back once every scoped hook ended";
}

TEST(MessageHookTest, TheDefaultIsAModalErrorBoxWithOneDefaultOkButton)
{
    ASSERT_FALSE(SetMessageHook({}));
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    bool OkIsDefault = false;
    int Buttons = 0;
    // Runs inside the box's own event loop, then closes it.
    QTimer::singleShot(0, [&] {
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(Box, nullptr);
        Text = Box->text();
        Icon = Box->icon();
        Buttons = int(Box->buttons().size());
        OkIsDefault = Box->defaultButton() == Box->button(QMessageBox::Ok);
        Box->button(QMessageBox::Ok)->click();
    });
    ShowErrorMessage("Data Error.", "<b>%1</b>");
    EXPECT_EQ(Text, "Error: Data Error. <b>%1</b>");
    EXPECT_EQ(Icon, QMessageBox::Critical);
    EXPECT_EQ(Buttons, 1);
    EXPECT_TRUE(OkIsDefault);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
