/*
 * Drives the grid's memo, memo combo and lookup combo editors through a test grid and checks the
 * value that reaches the model. A test usually sets the cell, opens the editor, sends keys or
 * picks an entry in the hosted widget, closes the editor and reads the model back. A popup memo is
 * confirmed with OkClick before the editor closes. The measuring and painting tests skip the
 * opening and give the value to the editor or its repository directly. The last tests check how
 * stored text maps to the memo's document and how huge texts are painted and measured.
 */
#include "EditorTestSupport.h"

#include "KestComboEdit.h"
#include "KestGridComboEditors.h"
#include "KestGridLookupComboBoxEditor.h"
#include "KestGridMemoEditor.h"
#include "KestGridModelDataBinding.h"
#include "KestGridStringEditor.h"
#include "KestGridViewOptions.h"
#include "KestMemoText.h"
#include "KestTextRoutines.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// Has to be long enough to wrap to more than two lines at 200 pixels; the height test asserts this
// before relying on it.
const QString LongText = QStringLiteral(
    "A memo holds text that runs over several lines when it is wrapped to the width of its cell.");

// Column 0 hosts the memo. Cell is a reference to the cell that Grid owns, so Grid has to be
// declared first: it is constructed before Bind runs and outlives the reference.
class MemoEditorTest : public ::testing::Test
{
protected:
    // The downcast holds because column 0 was bound to a memo repository below.
    TKestGridMemoEditorRepository &Settings() { return static_cast<TKestGridMemoEditorRepository &>(Grid.Repository(0)); }
    // GetEditor creates the editor on its first call, so the painting tests can use it without
    // opening it in the grid.
    TKestGridMemoEditor &Editor() { return *static_cast<TKestGridMemoEditor *>(Cell.GetEditor()); }
    // Null until the grid has opened the editor and hosted its widget in the cell.
    QPlainTextEdit *Memo() const { return qobject_cast<QPlainTextEdit *>(Cell.Hosted); }
    // Gives the expected text height in the view's cell font. Width is the room for the text
    // alone, so callers take the 5 pixels of side insets off the cell's width first.
    int Measured(const QString &Text, int Width) const
    {
        return WrappedTextHeight(Text, Width, Grid.View().GetOptions()->GetCellFont(), AlignmentToTextAlign(taLeftJustify),
                                 VertAlignmentToTextAlign(taVerticalCenter));
    }

    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridMemoEditorRepository>());
};

TEST_F(MemoEditorTest, TheHeightHintIsTheWrappedTextInTheCellFont)
{
    const QFontMetrics Metrics(Grid.View().GetOptions()->GetCellFont());
    // Height of a single line, the unit for the expectations below.
    const int Line = Measured(QStringLiteral("x"), 200);
    struct Case
    {
        Variant Value;
        // Width of the whole cell, insets included: 206 leaves 201 for the text, 100 leaves 95.
        int Width;
        // -1 means no hint, which both an empty text and a null value give. A number is measured
        // as its text, so 12345 takes one line.
        int Hint;
    };
    // Measured in the box inside the memo's insets (3 + 2 across, 2 + 3 down), insets on top.
    const Case Cases[] = {
        {Variant(LongText), 206, 5 + Measured(LongText, 201)},
        {Variant(QStringLiteral("short")), 206, 5 + Line},
        // One word wider than the cell: broken into lines, and 10 on top.
        {Variant(QString(60, u'w')), 100, 5 + Measured(QString(60, u'w'), 95)},
        {Variant(QString()), 206, -1},
        {Variant::Null(), 206, -1},
        {Variant(12345), 206, 5 + Line},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(Settings().HeightHint(C.Width, C.Value), C.Hint) << C.Value.ToString().toStdString() << " " << C.Width;
    // These two guard the table above: if the texts fitted on one line, the hints would match
    // without wrapping being tested.
    EXPECT_GT(Measured(LongText, 200), 2 * Line);
    EXPECT_GT(Measured(QString(60, u'w'), 95), 2 * Line + 10);

    // The hint has to follow the view's current cell font: the same text at the same width must
    // ask for more height once the point size is doubled.
    const int AtCellFont = Settings().HeightHint(206, Variant(LongText));
    QFont Larger = Grid.View().GetOptions()->GetCellFont();
    Larger.setPointSize(Larger.pointSize() * 2);
    Grid.View().GetOptions()->SetCellFont(Larger);
    EXPECT_GT(Settings().HeightHint(206, Variant(LongText)), AtCellFont);
}

TEST_F(MemoEditorTest, ACellOfTheHintedHeightPaintsEveryLine)
{
    // Painted in a cell exactly as tall as the hint, the text shows as much ink as in a
    // cell with room to spare: no line is cut or dropped. At every width, zoom and wrap.
    const QString Texts[] = {LongText, LongText + QStringLiteral("\nA second paragraph follows it."),
                             QStringLiteral("one\ntwo\nthree\nfour")};
    // With the text centred, the 200 extra pixels of the taller cell would move the ink down and
    // the two bounding boxes could not be equal.
    Settings().SetVerticalAlignment(taAlignTop);
    for (const double Zoom : {1.0, 1.3}) {
        Grid.View().GetOptions()->SetZoomFactor(Zoom);
        for (const bool Wrap : {true, false}) {
            Settings().SetWordWrapMode(Wrap);
            for (const QString &Text : Texts) {
                // Steps of 13 give 21 widths, from 60 to 320 inclusive, so the line breaks fall at
                // different words.
                for (int Width = 60; Width <= 320; Width += 13) {
                    const int Hint = Settings().HeightHint(Width, Variant(Text));
                    // Hands the value straight to the editor; no cell is opened or posted here.
                    Editor().UpdateContext(Variant(Text));
                    TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, Width, Hint));
                    // Asked for inside the loops because the zoom factor changes with the outer
                    // one; hint and painting have to agree at the same zoom.
                    Option.Font = Grid.View().GetPaintedCellFont(true);
                    const QRect Fit = InkBounds(PaintCell(Editor(), Option, Width, Hint));
                    // Same width, so the same line breaks, but with room below. A line lost at the
                    // hinted height would make this ink reach further down than Fit.
                    Option.Rect = TRect(0, 0, Width, Hint + 200);
                    const QRect Room = InkBounds(PaintCell(Editor(), Option, Width, Hint + 200));
                    EXPECT_EQ(Fit, Room) << Text.toStdString() << " at " << Width << ", zoom " << Zoom << ", wrap " << Wrap;
                }
            }
        }
    }
}

// The left inset is 3 pixels and the right one 2. QRect::right() is the last column inside the
// box, so in a cell 200 wide the ink may reach column 197.
TEST_F(MemoEditorTest, TheCellPaintsWrappedInsideTheInsetsUnlessWordWrapIsOff)
{
    Editor().UpdateContext(Variant(LongText));
    const TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 200, 120));
    const QImage Wrapped = PaintCell(Editor(), Option, 200, 120);
    const QRect Ink = InkBounds(Wrapped);
    EXPECT_GE(Ink.left(), 3);
    EXPECT_LE(Ink.right(), 200 - 2 - 1);
    EXPECT_GT(Ink.height(), 30); // several lines

    // The editor keeps its text; only the repository's setting changes, and the next painting has
    // to follow it.
    Settings().SetWordWrapMode(false);
    const QImage Line = PaintCell(Editor(), Option, 200, 120);
    EXPECT_LT(InkBounds(Line).height(), 20);
    // No tooltip is asked for, even though this text needed several lines at the same width when
    // wrapped.
    EXPECT_FALSE(Editor().NeedToolTip());
    KEST_SAVE_IMAGE_ON_FAILURE(Wrapped, "memo-cell-wrapped");
}

TEST_F(MemoEditorTest, EverySettingNotifiesButOnlyWordWrapActs)
{
    // Read after the fixture has bound the column, so that notifications from the binding don't
    // count.
    const int Before = Grid.View().EditorRepositoryChangedCalls;
    Settings().SetTabStopWidth(40);
    // The same width again still notifies: the setter does not compare with the old value, hence
    // four calls and four notifications.
    Settings().SetTabStopWidth(40);
    Settings().SetDocumentTitle(QStringLiteral("Notes"));
    Settings().SetHTML(true);
    EXPECT_EQ(Grid.View().EditorRepositoryChangedCalls, Before + 4);
    EXPECT_EQ(Settings().GetTabStopWidth(), 40.0f);
    EXPECT_TRUE(Settings().IsHTML());
}

TEST_F(MemoEditorTest, TheMemoEditsTheTextAndEnterIsLeftToTheGrid)
{
    // Set before opening, because the editor takes its value from the model when it opens.
    Grid.Model().SetCell(0, 0, Variant(QStringLiteral("first")));
    Settings().SetAlignment(taRightJustify);
    ASSERT_NE(Grid.Open(), nullptr);
    ASSERT_NE(Memo(), nullptr);
    EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("first"));
    // The repository's alignment has to arrive in the document's default text option, which
    // QPlainTextEdit lays its text out with.
    EXPECT_EQ(Memo()->document()->defaultTextOption().alignment(), Qt::AlignRight);
    // Loading the value must not count as an edit; only the typing below may set the flag.
    EXPECT_FALSE(Editor().IsContextModified());

    Memo()->moveCursor(QTextCursor::End);
    // Shift+Return is the memo's own line break, while plain Return is left to the grid.
    QTest::keyClick(Memo(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Memo(), QStringLiteral("second"));
    EXPECT_TRUE(Editor().IsContextModified());
    // Built by hand because its accepted flag is read afterwards, which QTest::keyClick gives no
    // access to. An unaccepted key is one the memo did not use.
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Memo(), &Enter);
    EXPECT_FALSE(Enter.isAccepted());
    EXPECT_TRUE(Grid.View().CloseEditor());
    // Exactly one break is stored: the one from Shift+Return, with nothing added by the plain
    // Return.
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant(QStringLiteral("first\nsecond")));
}

// Every kind that edits text keeps its size: typing past it changes nothing, a paste is
// cut to the room left, and a longer stored text is kept whole (and may only shrink).
TEST(TextSizeTest, EveryTextKindKeepsItsSize)
{
    enum TKind { Text, Memo, MemoCombo };
    enum class TWay { Typing, Pasting };
    // The limit is 5 in each case. "ab" leaves room for three characters, so "cdefghij" adds only
    // "cde"; an empty cell takes "01234". The stored "abcdefgh" is already longer, so it stays
    // whole and the typed "i" is refused.
    const struct
    {
        const char *Stored;
        TWay Way;
        const char *Entered;
        const char *Expected;
    } Cases[] = {
        {"ab", TWay::Typing, "cdefghij", "abcde"},
        {"ab", TWay::Pasting, "cdefghij", "abcde"},
        {"", TWay::Pasting, "0123456789", "01234"},
        {"abcdefgh", TWay::Typing, "i", "abcdefgh"},
    };
    for (const TKind Kind : {Text, Memo, MemoCombo})
        for (const auto &C : Cases) {
            const std::string Name = std::to_string(int(Kind)) + ": " + C.Stored + " + " + C.Entered;
            TEditorGrid Grid;
            Grid.Widget().show();
            Grid.Model().SetCell(0, 0, Variant(QString::fromLatin1(C.Stored)));
            // The limit is set through the concrete type, and only then does ownership pass
            // through this base pointer into Bind.
            std::unique_ptr<TKestGridEditorRepository> Owned;
            if (Kind == Text) {
                auto Repository = std::make_unique<TKestGridStringEditorRepository>();
                Repository->SetMaxLength(5);
                Owned = std::move(Repository);
            } else {
                // One pointer serves both kinds, since the memo combo's repository derives from
                // the memo's.
                std::unique_ptr<TKestGridMemoEditorRepository> Repository;
                if (Kind == Memo)
                    Repository = std::make_unique<TKestGridMemoEditorRepository>();
                else
                    Repository = std::make_unique<TKestGridComboBoxMemoEditorRepository>();
                Repository->SetMaxLength(5);
                Owned = std::move(Repository);
            }
            TEditorCell &Cell = Grid.Bind(0, std::move(Owned));
            ASSERT_NE(Grid.Open(), nullptr) << Name;
            // Null for the plain text and memo kinds, which are typed into directly; it also
            // decides below whether there is a popup to open and confirm.
            auto *ComboEdit = qobject_cast<TKestMemoComboEdit *>(Cell.Hosted);
            if (ComboEdit)
                ComboEdit->DropDown();
            QWidget *Target = ComboEdit ? ComboEdit->GetMemo() : Cell.Hosted;
            // The cursor goes to the end without a selection, so the entered text is appended and
            // does not replace what is stored.
            if (auto *Line = qobject_cast<QLineEdit *>(Target))
                Line->end(false);
            else
                static_cast<QPlainTextEdit *>(Target)->moveCursor(QTextCursor::End);
            if (C.Way == TWay::Typing) {
                QTest::keyClicks(Target, QString::fromLatin1(C.Entered));
            } else {
                // The paste goes through the application's clipboard, which is emptied again so
                // that no text is left for a later test.
                QGuiApplication::clipboard()->setText(QString::fromLatin1(C.Entered));
                QTest::keyClick(Target, Qt::Key_V, Qt::ControlModifier);
                QGuiApplication::clipboard()->clear();
            }
            if (ComboEdit)
                ComboEdit->GetPopup()->OkClick();
            ASSERT_TRUE(Grid.View().CloseEditor()) << Name;
            EXPECT_EQ(Grid.ModelValue(0, 0).ToString(), QString::fromLatin1(C.Expected)) << Name;
        }
}

// --- lookup ----------------------------------------------------------------------------

// A relation model of (key, name) rows, some of which give no name.
class TLookupModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        // A silent row answers false for its name and leaves Value alone, but its key in column 0
        // can still be read.
        if (Index.Column == 1 && Silent.count(Index.Row))
            return false;
        return TMemoryTestModel::GetData(Index, Value, Role);
    }
    // Rows of the relation, counted from 0, that give no name.
    std::set<int> Silent;
};

// Column 0 of the grid holds a key into a relation with the key in column 0 and the name in column
// 1. The constructor's body runs after the members are initialised, so the column already has its
// repository and cell when the relation is set.
class LookupEditorTest : public ::testing::Test
{
protected:
    LookupEditorTest()
    {
        auto Relation = std::make_unique<TLookupModel>(
            2, std::vector<TMemoryTestModel::TRow>{{Variant(10), Variant("ten")},
                                                  {Variant(20), Variant("twenty")},
                                                  {Variant(30), Variant("thirty")},
                                                  {Variant(40), Variant("forty")}});
        Relation->Silent = {1}; // row 1 gives no name: the entries and rows part there
        TKestGridModelDataBinding *Binding = Grid.View().TestColumn(0)->GetDataBinding();
        // Relation is moved from here on, so the silent row has to be set before this line.
        Binding->SetRelationModel(std::move(Relation), TModelIndex::Null());
        Binding->SetRelationMode(ForeignKeyRelation);
        Binding->SetForeignKey(0, DisplayRole, EditRole);
        Binding->SetRoleMapping(DisplayRole, 1, DisplayRole);
    }
    // Null until the editor is open, so Entries may only be called after Grid.Open().
    QComboBox *Box() const { return qobject_cast<QComboBox *>(Cell.Hosted); }
    QStringList Entries() const
    {
        QStringList Result;
        for (int Index = 0; Index < Box()->count(); ++Index)
            Result << Box()->itemText(Index);
        return Result;
    }

    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridLookupComboBoxEditorRepository>());
};

// Row 1 gives no name and gets no entry, so entries 0, 1 and 2 stand for rows 0, 2 and 3. Choosing
// entry 2 has to post row 3's key 40; taking the entry number for a row would post 30.
TEST_F(LookupEditorTest, TheListSelectsTheKeysRowAndAnEntryStoresItsOwnRowsKey)
{
    struct Case
    {
        Variant Stored;
        QString Selected; // empty: nothing selected
        int Choose;       // entry chosen then (-1: none)
        Variant Posted;
    };
    const Case Cases[] = {
        {Variant(30), QStringLiteral("thirty"), 2, Variant(40)}, // entry 2 is row 3, not row 2
        {Variant(10), QStringLiteral("ten"), 1, Variant(30)},
        {Variant(99), QString(), 0, Variant(10)},               // a key no row holds
        {Variant::Null(), QString(), 1, Variant(30)},           // no key yet
        {Variant(40), QStringLiteral("forty"), -1, Variant(40)}, // choosing nothing changes nothing
    };
    // One grid serves all cases, so each pass sets the cell, opens the editor and closes it again
    // before the next.
    for (const Case &C : Cases) {
        Grid.Model().SetCell(0, 0, C.Stored);
        ASSERT_NE(Grid.Open(), nullptr);
        ASSERT_NE(Box(), nullptr);
        EXPECT_EQ(Entries(), (QStringList{"ten", "thirty", "forty"}));
        EXPECT_EQ(Box()->currentText(), C.Selected);
        const int UpdatesBefore = Cell.Site().Updates;
        // Each chosen entry differs from the one selected on opening, so the box does report a
        // change. In the last case -1 clears the selection from "forty", and the stored key 40
        // must survive that.
        Box()->setCurrentIndex(C.Choose);
        EXPECT_EQ(Cell.Editor()->IsContextModified(), C.Choose >= 0);
        // The test site counts only full view updates: one for a chosen entry, none for a cleared
        // selection.
        EXPECT_EQ(Cell.Site().Updates, UpdatesBefore + (C.Choose >= 0 ? 1 : 0)); // the cell repaints
        EXPECT_TRUE(Grid.View().CloseEditor());
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Posted) << C.Stored.ToString().toStdString();
    }
}

// Enter in the open list takes the highlighted entry and closes the list, whether an
// arrow key moved the highlight first or not.
TEST_F(LookupEditorTest, EnterInTheOpenListClosesItWithTheHighlightedEntry)
{
    // Key 30 opens with "thirty" highlighted. Return at once posts 30; one Down first moves on to
    // "forty" and posts 40.
    const struct
    {
        int Downs;
        Variant Posted;
    } Cases[] = {{0, Variant(30)}, {1, Variant(40)}};
    for (const auto &C : Cases) {
        // The list can only be visible, as asserted below, when the window it belongs to is shown.
        Grid.Widget().show();
        Grid.Model().SetCell(0, 0, Variant(30));
        ASSERT_NE(Grid.Open(), nullptr);
        ASSERT_NE(Box(), nullptr);
        // Alt+Down is the combo box's standard key for opening its list.
        QTest::keyClick(Box(), Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(Box()->view()->isVisible()) << C.Downs;
        for (int Down = 0; Down < C.Downs; ++Down)
            QTest::keyClick(Box()->view(), Qt::Key_Down);
        // Sent to the list and not to the box, as the open list has the keyboard.
        QTest::keyClick(Box()->view(), Qt::Key_Return);
        EXPECT_FALSE(Box()->view()->isVisible()) << C.Downs;
        EXPECT_TRUE(Grid.View().CloseEditor());
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Posted) << C.Downs;
    }
}

TEST_F(LookupEditorTest, AStringKeyLeavesTheListAndAColumnWithoutRelationListsNothing)
{
    Grid.Model().SetCell(0, 0, Variant(30));
    ASSERT_NE(Grid.Open(), nullptr);
    // Picks an entry other than the stored key's, so that a list reset by the text key below would
    // show.
    Box()->setCurrentIndex(0);
    Cell.Editor()->UpdateContext(Variant("key thirty")); // a text key leaves the list as it is
    EXPECT_EQ(Entries(), (QStringList{"ten", "thirty", "forty"}));
    EXPECT_EQ(Box()->currentText(), QStringLiteral("ten"));
    Grid.View().HideEditor();

    // The relation model stays set on the binding; switching the mode off is enough to leave the
    // list empty when the editor opens again.
    Grid.View().TestColumn(0)->GetDataBinding()->SetRelationMode(NoRelation);
    Grid.Model().SetCell(0, 0, Variant(30));
    ASSERT_NE(Grid.Open(), nullptr);
    EXPECT_EQ(Box()->count(), 0);
    Variant Value("untouched");
    // For an index that is no entry the call answers false and does not write to Value, so a
    // caller's value survives.
    EXPECT_FALSE(static_cast<TKestGridLookupComboBoxEditor *>(Cell.Editor())->GetItemValue(-1, Value));
    EXPECT_EQ(Value, Variant("untouched"));
}

// The display role defaults to an empty text and the edit role to the key 0. A disabled repository
// still lets the editor open, but its box is disabled.
TEST_F(LookupEditorTest, TheDefaultsAndTheDisabledBox)
{
    auto &Settings = static_cast<TKestGridLookupComboBoxEditorRepository &>(Grid.Repository(0));
    EXPECT_EQ(Settings.GetDefaultValue(DisplayRole), Variant(QString()));
    EXPECT_EQ(Settings.GetDefaultValue(EditRole), Variant(0));
    EXPECT_FALSE(Settings.IsComboBoxEditable());
    Settings.SetEnabled(false);
    ASSERT_NE(Grid.Open(), nullptr);
    EXPECT_FALSE(Box()->isEnabled());
    EXPECT_FALSE(Box()->isEditable());
}

} // namespace

namespace {

// One keystroke in a memo changes only what it typed: line breaks as written (CRLF, lone
// CR, U+2029), non-breaking spaces and line separators elsewhere in the text stay exactly,
// and a typed break (Return in the combo's memo, Shift+Return) is the text's own first one.
TEST(MemoTextTest, AnEditKeepsEveryCharacterTheUserDidNotTouch)
{
    // QTextDocument::toPlainText turns U+00A0 into a plain space and U+2028 and U+2029 into \n, so
    // storing its result would alter most of these texts after a single keystroke.
    const QString Texts[] = {
        QStringLiteral("one\r\ntwo\r\nthree"),
        QStringLiteral("no\u00A0break\u00A0space"),
        QStringLiteral("lone\rcarriage\rreturns"),
        QStringLiteral("line\u2028separator"),
        QStringLiteral("only\u2028line\u2028separators"),
        QStringLiteral("\u2028first, then\r\n"),
        QStringLiteral("LF first\nthen\u2028"),
        QStringLiteral("mixed\r\n\u00A0\r\u2028\n\u2029\r\n\r\nend\r"),
    };
    // A typed break takes the text's first line break, whatever its form.
    const auto FirstBreakOf = [](const QString &Text) {
        for (qsizetype I = 0; I < Text.size(); ++I) {
            // The pair is tested before the single characters; otherwise "one\r\ntwo" would answer
            // a lone \r.
            if (Text.mid(I, 2) == QStringLiteral("\r\n"))
                return QStringLiteral("\r\n");
            if (QStringView(u"\r\n\u2028\u2029").contains(Text[I]))
                return QString(Text[I]);
        }
        // A text without a break of its own, like the one with non-breaking spaces, gets a plain
        // \n.
        return QStringLiteral("\n");
    };
    enum class TEdit { AtStart, AtEnd, NewLineAtEnd, ReturnAtEnd };
    for (const bool Combo : {false, true}) {
        for (const QString &Text : Texts) {
            for (const TEdit Edit : {TEdit::AtStart, TEdit::AtEnd, TEdit::NewLineAtEnd, TEdit::ReturnAtEnd}) {
                if (Edit == TEdit::ReturnAtEnd && !Combo)
                    continue; // in a cell's memo Return is the grid's
                // The loop variable refers into Texts, so the pointer difference is the text's
                // index; the edit is named by its enumerator's number.
                const std::string Name = std::string(Combo ? "memo combo" : "memo") + ", text " +
                                         std::to_string(&Text - Texts) + ", edit " + std::to_string(int(Edit));
                TEditorGrid Grid;
                Grid.Model().SetCell(0, 0, Variant(Text));
                TEditorCell &Cell = Combo ? Grid.Bind(0, std::make_unique<TKestGridComboBoxMemoEditorRepository>())
                                          : Grid.Bind(0, std::make_unique<TKestGridMemoEditorRepository>());
                ASSERT_NE(Grid.Open(), nullptr) << Name;
                auto *ComboEdit = qobject_cast<TKestMemoComboEdit *>(Cell.Hosted);
                if (Combo) {
                    ASSERT_NE(ComboEdit, nullptr) << Name;
                    ComboEdit->DropDown();
                }
                QPlainTextEdit *Memo = Combo ? ComboEdit->GetMemo() : qobject_cast<QPlainTextEdit *>(Cell.Hosted);
                ASSERT_NE(Memo, nullptr) << Name;
                Memo->moveCursor(Edit == TEdit::AtStart ? QTextCursor::Start : QTextCursor::End);
                if (Edit == TEdit::NewLineAtEnd || Edit == TEdit::ReturnAtEnd)
                    QTest::keyClick(Memo, Qt::Key_Return, Edit == TEdit::NewLineAtEnd ? Qt::ShiftModifier : Qt::NoModifier);
                else
                    QTest::keyClick(Memo, Qt::Key_X, Qt::NoModifier);
                if (Combo)
                    ComboEdit->GetPopup()->OkClick();
                ASSERT_TRUE(Grid.View().CloseEditor()) << Name;

                const QString Expected = Edit == TEdit::AtStart ? QStringLiteral("x") + Text
                                         : Edit == TEdit::AtEnd ? Text + QStringLiteral("x")
                                                                : Text + FirstBreakOf(Text);
                EXPECT_EQ(Grid.ModelValue(0, 0).ToString(), Expected) << Name;
            }
        }
    }
}

} // namespace

namespace {

// Words up to Length characters, one paragraph.
QString Paragraph(qsizetype Length)
{
    QString Text;
    // The last word may run past Length before the cut below. The longest, "word96 ", has 7
    // characters, so the spare 16 cover it.
    Text.reserve(Length + 16);
    for (int Word = 0; Text.size() < Length; ++Word)
        Text += QStringLiteral("word%1 ").arg(Word % 97);
    Text.truncate(Length);
    return Text;
}

// A long paragraph is held in blocks ended at spaces; every block end of them maps back
// to its space, and edits anywhere keep the rest as stored.
TEST(MemoTextTest, ALongParagraphIsSplitAtSpacesAndMapsBack)
{
    const QString Stored = Paragraph(3 * TKestMemoText::SoftBlockLength + 100) + QStringLiteral("\r\ntail");
    TKestMemoText Text;
    Text.SetStored(Stored);
    // At least three block ends that stand for spaces, and one for the CRLF.
    EXPECT_GE(Text.Document().count(QChar(0x2029)), 4);
    // A block end replaces its space one for one, so it doesn't change the length; the CRLF's two
    // characters become one.
    EXPECT_EQ(Text.Document().size(), Stored.size() - 1); // only the CRLF got shorter
    EXPECT_EQ(Text.Edited(Text.Document()), Stored);

    QString Raw = Text.Document();
    // Moves each later block end by one place; they still have to map back to their spaces and to
    // the CRLF.
    Raw.insert(0, u'x');
    EXPECT_EQ(Text.Edited(Raw), QStringLiteral("x") + Stored);
    Raw = Text.Document();
    // The first block end lies before the CRLF, where the document and the stored text still have
    // equal positions, so the same index can be removed from Stored below.
    const qsizetype Soft = Raw.indexOf(QChar(0x2029));
    Raw.remove(Soft, 1); // Backspace at the start of a soft block: the space goes
    EXPECT_EQ(Text.Edited(Raw), QString(Stored).remove(Soft, 1));
    // A block end the user adds is a real break and not a space, so it comes back in the form of
    // the text's first break, CRLF.
    Raw = Text.Document() + QChar(0x2029);
    EXPECT_EQ(Text.Edited(Raw), Stored + QStringLiteral("\r\n"));
}

// Painting and measuring lay out only what a cell can show: a huge memo paints the same
// pixels as its start does, and its height hint stays the full text's for any text that
// is not taller than the tallest row.
TEST(MemoTextTest, HugeMemosPaintAndMeasureOnlyWhatTheCellCanShow)
{
    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridMemoEditorRepository>());
    auto &Settings = static_cast<TKestGridMemoEditorRepository &>(Grid.Repository(0));
    // The two texts differ hugely in height, so only with top alignment do both show their
    // beginning in the cell.
    Settings.SetVerticalAlignment(taAlignTop);
    TKestGridEditor &Editor = *static_cast<TKestGridEditor *>(Cell.GetEditor());
    const QString Huge = Paragraph(2 * 1000 * 1000);
    const TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 200, 60));
    Editor.UpdateContext(Variant(Huge));
    const QImage Cut = PaintCell(Editor, Option, 200, 60);
    // 5000 characters are still far more than a cell of 200 by 60 can show, so both paintings must
    // fill it alike.
    Editor.UpdateContext(Variant(Huge.left(5000)));
    const QImage Whole = PaintCell(Editor, Option, 200, 60);
    // Without this, two blank images would pass as equal.
    EXPECT_FALSE(InkBounds(Whole).isEmpty());
    EXPECT_EQ(Cut, Whole);

    const QFont Font = Grid.View().GetOptions()->GetCellFont();
    // From a few lines to a very long text. Up to MaxHeightHint the hint must equal the height of
    // the full text to the pixel; above it, the limit is answered.
    for (const qsizetype Length : {200, 3000, 9000, 40000}) {
        const QString Text = Paragraph(Length);
        // Measured in the box inside the memo's insets (3 + 2 across, 2 + 3 down).
        const int Full = 5 + WrappedTextHeight(Text, 201, Font, AlignmentToTextAlign(taLeftJustify),
                                               VertAlignmentToTextAlign(taAlignTop));
        EXPECT_EQ(Settings.HeightHint(206, Variant(Text)), std::min(Full, TKestGridMemoEditorRepository::MaxHeightHint))
            << Length;
    }
    EXPECT_EQ(Settings.HeightHint(206, Variant(Huge)), TKestGridMemoEditorRepository::MaxHeightHint);
}

} // namespace
