// A long line without a space (a million letters, a run of digits, a token) is held in
// the memo's document in short blocks, as a long paragraph is in blocks ended at spaces,
// so that laying it out costs what a short text does. The block ends inside a run stand
// for no character: untouched, the text reads back exactly; edited anywhere (next to such
// an end, across several, Backspace and Delete over one, Enter, undo), only what the user
// changed changes.

#include "EditorTestSupport.h"

#include "KestComboEdit.h"
#include "KestGridComboEditors.h"
#include "KestGridMemoEditor.h"
#include "KestMemoEdit.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace MemoLineCases {

constexpr char16_t BlockEnd = 0x2029;

// Length letters, no space.
QString Letters(qsizetype Length)
{
    QString Text;
    Text.reserve(Length);
    for (qsizetype Index = 0; Index < Length; ++Index)
        Text += QChar(char16_t(u'a' + Index % 26));
    return Text;
}

// Words up to Length characters, one paragraph.
QString Words(qsizetype Length)
{
    QString Text;
    for (int Word = 0; Text.size() < Length; ++Word)
        Text += QStringLiteral("word%1 ").arg(Word % 97);
    Text.truncate(Length);
    return Text;
}

// The index in a text without line breaks of its own of the character before which the
// document position At lies.
qsizetype StoredAt(const TKestMemoEdit &Memo, int At)
{
    const QString Raw = Memo.document()->toRawText();
    return At - Raw.left(At).count(QChar(BlockEnd));
}

bool Same(const QString &Actual, const QString &Expected, std::string &Why)
{
    if (Actual == Expected)
        return true;
    qsizetype At = 0;
    while (At < std::min(Actual.size(), Expected.size()) && Actual[At] == Expected[At])
        ++At;
    Why = "lengths " + std::to_string(Actual.size()) + " and " + std::to_string(Expected.size()) +
          ", first difference at " + std::to_string(At);
    return false;
}

TEST(MemoLineTest, ALongRunIsHeldInShortBlocksAndReadsBackExactly)
{
    QString Surrogates = Letters(3 * TKestMemoText::RunBlockLength);
    for (qsizetype At = TKestMemoText::RunBlockLength - 1; At < Surrogates.size() - 2; At += TKestMemoText::RunBlockLength)
        Surrogates.replace(At, 2, QStringLiteral("\U0001F600"));
    QString Marks = Letters(3 * TKestMemoText::RunBlockLength);
    for (qsizetype At = TKestMemoText::RunBlockLength; At < Marks.size(); At += TKestMemoText::RunBlockLength)
        Marks[At] = QChar(0x0301);
    const QString Texts[] = {
        Letters(1000000),
        Surrogates,
        Marks,
        Words(3 * TKestMemoText::SoftBlockLength) + Letters(20000) + QStringLiteral("\r\ntail ") + Letters(9000),
    };
    for (const QString &Text : Texts) {
        const std::string Name = "text " + std::to_string(&Text - Texts);
        TKestMemoEdit Memo;
        Memo.SetStoredText(Text);
        const QTextDocument &Document = *Memo.document();
        EXPECT_GT(Document.blockCount(), int(Text.size() / TKestMemoText::SoftBlockLength)) << Name;
        for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
            const QString Shown = Block.text();
            EXPECT_LE(Shown.size(), TKestMemoText::SoftBlockLength + TKestMemoText::RunBlockLength) << Name;
            if (!Shown.isEmpty()) {
                EXPECT_FALSE(Shown.front().isLowSurrogate() || Shown.front().isMark()) << Name << ", block " << Block.blockNumber();
            }
        }
        std::string Why;
        EXPECT_TRUE(Same(Memo.StoredText(), Text, Why)) << Name << ": " << Why;
    }
}

TEST(MemoLineTest, EditsNextToAndAcrossTheEndsOfARunChangeOnlyWhatWasTyped)
{
    const QString Line = Letters(100000);
    const QString Paragraph = Words(3 * TKestMemoText::SoftBlockLength);
    struct Case
    {
        const char *Name;
        const QString &Text;
        // Edits the memo like a user; answers what the text must be after it.
        std::function<QString(TKestMemoEdit &Memo)> Edit;
    };
    const auto Block = [](TKestMemoEdit &Memo, int Number) { return Memo.document()->findBlockByNumber(Number); };
    const auto Place = [](TKestMemoEdit &Memo, int At) {
        QTextCursor Cursor = Memo.textCursor();
        Cursor.setPosition(At);
        Memo.setTextCursor(Cursor);
    };
    const Case Cases[] = {
        {"typed at a block's start", Line,
         [&](TKestMemoEdit &Memo) {
             const int At = Block(Memo, 5).position();
             Place(Memo, At);
             QTest::keyClicks(&Memo, QStringLiteral("X"));
             return QString(Line).insert(StoredAt(Memo, At), u'X');
         }},
        {"Backspace at a block's start", Line,
         [&](TKestMemoEdit &Memo) {
             const int At = Block(Memo, 5).position();
             const qsizetype Stored = StoredAt(Memo, At);
             Place(Memo, At);
             QTest::keyClick(&Memo, Qt::Key_Backspace);
             return QString(Line).remove(Stored - 1, 1);
         }},
        {"Delete at a block's end", Line,
         [&](TKestMemoEdit &Memo) {
             const QTextBlock B = Block(Memo, 5);
             const int At = B.position() + B.length() - 1;
             const qsizetype Stored = StoredAt(Memo, At);
             Place(Memo, At);
             QTest::keyClick(&Memo, Qt::Key_Delete);
             return QString(Line).remove(Stored, 1);
         }},
        {"Enter in a block", Line,
         [&](TKestMemoEdit &Memo) {
             const int At = Block(Memo, 7).position() + 100;
             Place(Memo, At);
             QTest::keyClick(&Memo, Qt::Key_Return);
             return QString(Line).insert(StoredAt(Memo, At), u'\n');
         }},
        {"a selection across blocks typed over", Line,
         [&](TKestMemoEdit &Memo) {
             const int From = Block(Memo, 2).position() + 50, To = Block(Memo, 4).position() + 70;
             const qsizetype StoredFrom = StoredAt(Memo, From), StoredTo = StoredAt(Memo, To);
             QTextCursor Cursor = Memo.textCursor();
             Cursor.setPosition(From);
             Cursor.setPosition(To, QTextCursor::KeepAnchor);
             Memo.setTextCursor(Cursor);
             QTest::keyClicks(&Memo, QStringLiteral("Y"));
             return QString(Line).replace(StoredFrom, StoredTo - StoredFrom, QStringLiteral("Y"));
         }},
        {"Backspace undone", Line,
         [&](TKestMemoEdit &Memo) {
             Place(Memo, Block(Memo, 5).position());
             QTest::keyClick(&Memo, Qt::Key_Backspace);
             QTest::keyClick(&Memo, Qt::Key_Z, Qt::ControlModifier);
             return Line;
         }},
        // Two changes on both sides of a block end that stands for a space: the space stays.
        {"typed on both sides of a space's end", Paragraph,
         [&](TKestMemoEdit &Memo) {
             const QTextBlock Second = Block(Memo, 1);
             const qsizetype Space = Second.position() - 1;
             Place(Memo, Second.position() - 1);
             QTest::keyClicks(&Memo, QStringLiteral("a"));
             Place(Memo, Second.position());
             QTest::keyClicks(&Memo, QStringLiteral("b"));
             return QString(Paragraph).insert(Space + 1, u'b').insert(Space, u'a');
         }},
    };
    for (const Case &C : Cases) {
        TKestMemoEdit Memo;
        Memo.SetStoredText(C.Text);
        const QString Expected = C.Edit(Memo);
        std::string Why;
        EXPECT_TRUE(Same(Memo.StoredText(), Expected, Why)) << C.Name << ": " << Why;
    }
}

// Through the grid: the memo and the memo combo open on a long line, take a keystroke in
// its middle and store exactly the line with it.
TEST(MemoLineTest, BothMemoKindsStoreALongLineWithTheKeystroke)
{
    const QString Line = Letters(300000);
    for (const bool Combo : {false, true}) {
        TEditorGrid Grid;
        Grid.Model().SetCell(0, 0, Variant(Line));
        TEditorCell &Cell = Combo ? Grid.Bind(0, std::make_unique<TKestGridComboBoxMemoEditorRepository>())
                                  : Grid.Bind(0, std::make_unique<TKestGridMemoEditorRepository>());
        ASSERT_NE(Grid.Open(), nullptr);
        auto *ComboEdit = qobject_cast<TKestMemoComboEdit *>(Cell.Hosted);
        if (Combo)
            ComboEdit->DropDown();
        auto *Memo = Combo ? ComboEdit->GetMemo() : dynamic_cast<TKestMemoEdit *>(Cell.Hosted);
        ASSERT_NE(Memo, nullptr);
        const int At = Memo->document()->findBlockByNumber(40).position();
        QTextCursor Cursor = Memo->textCursor();
        Cursor.setPosition(At);
        Memo->setTextCursor(Cursor);
        const QString Expected = QString(Line).insert(StoredAt(*Memo, At), u'x');
        QTest::keyClick(Memo, Qt::Key_X);
        if (Combo)
            ComboEdit->GetPopup()->OkClick();
        ASSERT_TRUE(Grid.View().CloseEditor());
        std::string Why;
        EXPECT_TRUE(Same(Grid.ModelValue(0, 0).ToString(), Expected, Why)) << (Combo ? "memo combo: " : "memo: ") << Why;
    }
}

} // namespace MemoLineCases
