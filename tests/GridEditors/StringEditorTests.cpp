/*
 * Exercises the string cell editor both as a painter of cell text and as the host of a live
 * QLineEdit. Some tests feed values straight to the editor through CellText or UpdateContext and
 * inspect the returned text or the painted pixels. The others put a value in the model, open the
 * cell, drive the box with key events, close the editor and read the model again. Settings go to
 * the repository before the cell is opened.
 */
#include "EditorTestSupport.h"

#include "KestGridStringEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so settings never leak from one test to the next.
// Inside a test they persist, which is why the table loops set them again for each case.
class StringEditorTest : public ::testing::Test
{
protected:
    // The cast is unchecked; it holds because the fixture binds a string repository at index 0.
    TKestGridStringEditorRepository &Settings() { return static_cast<TKestGridStringEditorRepository &>(Grid.Repository(0)); }
    TKestGridStringEditor &Editor() { return *static_cast<TKestGridStringEditor *>(Cell.GetEditor()); }
    // Null when the hosted widget is not a QLineEdit, so tests assert on it before using the box.
    QLineEdit *Box() const { return qobject_cast<QLineEdit *>(Cell.Hosted); }

    // Must stay declared before Cell: members are initialised in declaration order, and Cell's
    // initialiser calls Bind on this grid.
    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridStringEditorRepository>());
};

// A size limits typing only: a stored text longer than it is shown whole.
TEST_F(StringEditorTest, CellTextShowsTheWholeStoredTextAndIsMaskedForPasswords)
{
    // The mask character depends on the style, so it is asked for instead of being written out.
    const QChar Mask(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
    struct Case
    {
        int MaxLength;
        bool Password;
        const char *Value;
        QString Shown;
    };
    // The masked cases count characters too: with a limit of 5, the eight letters must give eight
    // mask characters, not five.
    const Case Cases[] = {
        {-1, false, "abcdefgh", QStringLiteral("abcdefgh")},
        {0, false, "abcdefgh", QStringLiteral("abcdefgh")},
        {5, false, "abcdefgh", QStringLiteral("abcdefgh")},
        {5, false, "abc", QStringLiteral("abc")},
        {5, true, "abcdefgh", QString(8, Mask)},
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
    // Ink in the image shows that the text really was painted, so the missing tooltip is not due
    // to an empty cell.
    EXPECT_FALSE(InkBounds(Image).isEmpty());
}

TEST_F(StringEditorTest, PaintingInsetsTheTextAndUsesTheSelectionColours)
{
    Editor().UpdateContext(Variant("Wide text"));
    TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 120, 20));
    // Palette colours carry alpha in the top byte: this is opaque blue, and the highlighted text
    // is opaque red. HasColour is given the same colours without alpha.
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

    // The option is reused, so the selection is cleared first and only the alignment differs from
    // the plain image.
    Option.State.Exclude(TKestStyleStateFlag::State_Selected);
    Option.Alignment = taRightJustify;
    QImage Right = PaintCell(Editor(), Option, 120, 20);
    // QRect::right() is the last column inside, so with a 4 px inset in 120 px the ink may reach
    // column 115 at most.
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
    // QLineEdit::setText drops the selection, so "el" would be lost if the equal text were simply
    // set again.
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
    // The setting names only the horizontal side; vertical centring is expected on top of it.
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
    // Opening selects the whole text, so the cursor is moved to the end without a selection;
    // otherwise the typed letter would replace everything instead of trying to add to it.
    Box()->end(false);
    QTest::keyClicks(Box(), QStringLiteral("i"));
    EXPECT_EQ(Box()->text(), QStringLiteral("abcdefgh"));
    QTest::keyClick(Box(), Qt::Key_Home);
    // Seven characters remain, still over the limit of 5, and all of them must reach the model.
    QTest::keyClick(Box(), Qt::Key_Delete);
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("bcdefgh"));
}

// Without a limit any text is kept whole through open, edit and close, at Qt's own limit
// of a line edit (32,767) and far beyond it; with one, the limit stops growth only.
TEST_F(StringEditorTest, LongTextsAreKeptWholeThroughOpenEditAndClose)
{
    const QString Digits = QString(100000, u'7');
    enum class TEdit { Untouched, EndBackspace, TypeAtStart, PasteOverAll };
    struct Case
    {
        int MaxLength;
        qsizetype Length;
        TEdit Edit;
        qsizetype StoredLength; // what is stored: the text as edited
    };
    const Case Cases[] = {
        {-1, 32766, TEdit::TypeAtStart, 32767},   {-1, 32767, TEdit::TypeAtStart, 32768},
        {-1, 32768, TEdit::EndBackspace, 32767},  {-1, 40001, TEdit::EndBackspace, 40000},
        {-1, 40001, TEdit::Untouched, 40001},     {0, 250000, TEdit::TypeAtStart, 250001},
        {-1, 10, TEdit::PasteOverAll, 100000},    {50, 10, TEdit::PasteOverAll, 50},
        {50, 40001, TEdit::TypeAtStart, 40001},   {50, 40001, TEdit::EndBackspace, 40000},
    };
    for (const Case &C : Cases) {
        const std::string Name = std::to_string(C.MaxLength) + " / " + std::to_string(C.Length) + " / " +
                                 std::to_string(int(C.Edit));
        Settings().SetMaxLength(C.MaxLength);
        QString Text(C.Length, u'a');
        // Different first and last letters make a loss at either end visible, which a run of equal
        // letters would hide. Both marks need a Length of at least 2.
        Text[0] = u'b';
        Text[Text.size() - 1] = u'z';
        Grid.Model().SetCell(0, 0, Variant(Text));
        Grid.Open();
        ASSERT_NE(Box(), nullptr) << Name;
        // Compared inside EXPECT_TRUE so that a failure reports the size instead of printing up to
        // 250,000 characters.
        EXPECT_TRUE(Box()->text() == Text) << Name << ": the box holds " << Box()->text().size();
        QString Expected = Text;
        switch (C.Edit) {
        case TEdit::Untouched:
            break;
        case TEdit::EndBackspace:
            // End also drops the selection made on opening, so Backspace removes just the final
            // "z".
            QTest::keyClick(Box(), Qt::Key_End);
            QTest::keyClick(Box(), Qt::Key_Backspace);
            Expected.chop(1);
            break;
        case TEdit::TypeAtStart:
            QTest::keyClick(Box(), Qt::Key_Home);
            QTest::keyClicks(Box(), QStringLiteral("x"));
            // The table decides whether the "x" gets in: 32766 to 32767 means it was accepted,
            // while 40001 to 40001 under a limit of 50 means it was refused.
            Expected = C.StoredLength > C.Length ? QStringLiteral("x") + Text : Text;
            break;
        case TEdit::PasteOverAll:
            QGuiApplication::clipboard()->setText(Digits);
            Box()->selectAll();
            QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
            // Pasting replaces the ten selected letters, so the limit of 50 leaves room for the
            // first 50 digits; without a limit all 100,000 stay.
            Expected = Digits.left(C.StoredLength);
            break;
        }
        // Stops the whole test on failure, since the next case reuses this grid and needs the
        // editor closed.
        ASSERT_TRUE(Grid.View().CloseEditor()) << Name;
        const QString Stored = Grid.ModelValue(0, 0).ToString();
        EXPECT_EQ(Stored.size(), C.StoredLength) << Name;
        EXPECT_TRUE(Stored == Expected) << Name;
    }
}

TEST_F(StringEditorTest, AHyperlinkShowsTheHandOutsideEditModeOnly)
{
    Settings().SetHLink(true);
    Editor().MouseOverEvent(TPoint(2, 2));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Editor().MouseOutEvent();
    // Leaving may either remove the override cursor or put an arrow in its place; both count as no
    // hand.
    EXPECT_TRUE(!QGuiApplication::overrideCursor() || QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor);

    Grid.Open();
    Editor().MouseOverEvent(TPoint(2, 2));
    EXPECT_TRUE(!QGuiApplication::overrideCursor() || QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor);
}

} // namespace
