#include "EditorTestSupport.h"

#include "KestGridStringEditor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class StringEditorTest : public ::testing::Test
{
protected:
    TKestGridStringEditorRepository &Settings() { return static_cast<TKestGridStringEditorRepository &>(Grid.Repository(0)); }
    TKestGridStringEditor &Editor() { return *static_cast<TKestGridStringEditor *>(Cell.GetEditor()); }
    QLineEdit *Box() const { return qobject_cast<QLineEdit *>(Cell.Hosted); }

    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridStringEditorRepository>());
};

TEST_F(StringEditorTest, CellTextIsCutToTheMaximumLengthAndMaskedForPasswords)
{
    const QChar Mask(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
    struct Case
    {
        int MaxLength;
        bool Password;
        const char *Value;
        QString Shown;
    };
    const Case Cases[] = {
        {-1, false, "abcdefgh", QStringLiteral("abcdefgh")},
        {0, false, "abcdefgh", QStringLiteral("abcdefgh")},
        {5, false, "abcdefgh", QStringLiteral("abcde")},
        {5, false, "abc", QStringLiteral("abc")},
        {5, true, "abcdefgh", QString(5, Mask)},
        {-1, true, "secret", QString(6, Mask)},
    };
    for (const Case &C : Cases) {
        Settings().SetMaxLength(C.MaxLength);
        Settings().SetPasswordEchoMode(C.Password);
        EXPECT_EQ(Editor().CellText(Variant(C.Value)), C.Shown) << C.MaxLength << " " << C.Value;
    }
}

TEST_F(StringEditorTest, APasswordCellNeverAsksForATooltip)
{
    Settings().SetPasswordEchoMode(true);
    Editor().UpdateContext(Variant("a password far too long for this narrow cell"));
    const QImage Image = PaintCell(Editor(), CellOption(TRect(0, 0, 40, 20)), 40, 20);
    EXPECT_FALSE(Editor().NeedToolTip());
    EXPECT_FALSE(InkBounds(Image).isEmpty());
}

TEST_F(StringEditorTest, PaintingInsetsTheTextAndUsesTheSelectionColours)
{
    Editor().UpdateContext(Variant("Wide text"));
    TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 120, 20));
    Option.Palette.SetColor(TKestPalette::Text, 0xFF0000FF);
    Option.Palette.SetColor(TKestPalette::HighlightedText, 0xFFFF0000);
    QImage Plain = PaintCell(Editor(), Option, 120, 20);
    const QRect Ink = InkBounds(Plain);
    EXPECT_GE(Ink.left(), 4); // 4 px inset on the left
    EXPECT_LT(Ink.left(), 8);
    EXPECT_TRUE(HasColour(Plain, 0x0000FF));
    EXPECT_FALSE(HasColour(Plain, 0xFF0000));

    Option.State.Include(TKestStyleStateFlag::State_Selected);
    QImage Selected = PaintCell(Editor(), Option, 120, 20);
    EXPECT_TRUE(HasColour(Selected, 0xFF0000));

    Option.State.Exclude(TKestStyleStateFlag::State_Selected);
    Option.Alignment = taRightJustify;
    QImage Right = PaintCell(Editor(), Option, 120, 20);
    EXPECT_LE(InkBounds(Right).right(), 120 - 4 - 1); // 4 px inset on the right
    EXPECT_GT(InkBounds(Right).right(), 120 - 10);
    KEST_SAVE_IMAGE_ON_FAILURE(Plain, "string-cell-plain");
    KEST_SAVE_IMAGE_ON_FAILURE(Right, "string-cell-right");
}

TEST_F(StringEditorTest, TheSameTextKeepsTheSelectionANewOneIsSelectedWhole)
{
    Grid.Model().SetCell(0, 0, Variant("hello"));
    TKestGridEditor *Open = Grid.Open();
    ASSERT_NE(Open, nullptr);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->selectedText(), QStringLiteral("hello"));
    Box()->setSelection(1, 2);
    Open->UpdateContext(Variant("hello"));
    EXPECT_EQ(Box()->selectedText(), QStringLiteral("el"));
    Open->UpdateContext(Variant("world"));
    EXPECT_EQ(Box()->text(), QStringLiteral("world"));
    EXPECT_EQ(Box()->selectedText(), QStringLiteral("world"));
}

TEST_F(StringEditorTest, TheBoxTakesTheSettings)
{
    Settings().SetPasswordEchoMode(true);
    Settings().SetAlignment(taRightJustify);
    Settings().SetEnabled(false);
    Grid.Open();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Box()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(Box()->isEnabled());
    EXPECT_EQ(Box()->parentWidget(), &Grid.Widget());
}

// A stored value longer than the limit is not cut by opening it: the limit only stops
// the text from growing.
TEST_F(StringEditorTest, AStoredValueLongerThanTheLimitKeepsItsTail)
{
    Settings().SetMaxLength(5);
    Grid.Model().SetCell(0, 0, Variant("abcdefgh"));
    Grid.Open();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text(), QStringLiteral("abcdefgh"));
    Box()->end(false);
    QTest::keyClicks(Box(), QStringLiteral("i"));
    EXPECT_EQ(Box()->text(), QStringLiteral("abcdefgh"));
    QTest::keyClick(Box(), Qt::Key_Home);
    QTest::keyClick(Box(), Qt::Key_Delete);
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("bcdefgh"));
}

TEST_F(StringEditorTest, AHyperlinkShowsTheHandOutsideEditModeOnly)
{
    Settings().SetHLink(true);
    Editor().MouseOverEvent(TPoint(2, 2));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Editor().MouseOutEvent();
    EXPECT_TRUE(!QGuiApplication::overrideCursor() || QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor);

    Grid.Open();
    Editor().MouseOverEvent(TPoint(2, 2));
    EXPECT_TRUE(!QGuiApplication::overrideCursor() || QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor);
}

} // namespace
