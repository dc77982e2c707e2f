// A paste into a text editor takes only a clipboard that holds text. With an empty
// clipboard (another program's empty copy), a picture, HTML alone or a list of files on
// it, Ctrl+V and Shift+Insert over the selected value change nothing, say so in the
// cell's hint, and leave the stored value as it was; Qt 6.4's text edits crash on an
// empty one without the guard. A clipboard with text pastes as before.

#include "EditorTestSupport.h"

#include "KestComboEdit.h"
#include "KestDateTime.h"
#include "KestGridComboEditors.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridMemoEditor.h"
#include "KestGridNumericEditor.h"
#include "KestGridStringEditor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace PasteCases {

struct TKindCase
{
    const char *Name;
    std::function<std::unique_ptr<TKestGridEditorRepository>()> MakeRepository;
    Variant Stored;
};

std::vector<TKindCase> TextKinds()
{
    const auto Dates = [](bool Time) {
        return [Time]() -> std::unique_ptr<TKestGridEditorRepository> {
            std::unique_ptr<TKestGridDateTimeEditorRepository> Repository;
            if (Time)
                Repository = std::make_unique<TKestGridTimeEditorRepository>();
            else
                Repository = std::make_unique<TKestGridDateEditorRepository>();
            Repository->SetFormat(Time ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
            Repository->SetClearButtonVisible(true);
            return Repository;
        };
    };
    return {
        {"text", [] { return std::make_unique<TKestGridStringEditorRepository>(); }, Variant("a text")},
        {"memo", [] { return std::make_unique<TKestGridMemoEditorRepository>(); }, Variant("a memo\r\nof two lines")},
        {"memo combo", [] { return std::make_unique<TKestGridComboBoxMemoEditorRepository>(); }, Variant("a memo")},
        {"whole number", [] { return std::make_unique<TKestGridNumericEditorRepository>(); },
         Variant(static_cast<long long>(9007199254740993LL))},
        {"number with decimals",
         [] {
             auto Repository = std::make_unique<TKestGridNumericEditorRepository>();
             Repository->SetDecimals(2);
             return Repository;
         },
         Variant(2.5)},
        {"date", Dates(false), Variant::FromDateTime(EncodeDate(2024, 1, 5) + EncodeTime(12, 34, 56, 789))},
        {"time", Dates(true), Variant::FromDateTime(EncodeDate(2024, 1, 5) + EncodeTime(12, 34, 56, 789))},
    };
}

struct TClipboardCase
{
    const char *Name;
    std::function<QMimeData *()> Make;
};

std::vector<TClipboardCase> ForeignClipboards()
{
    return {
        {"empty", [] { return new QMimeData; }},
        {"picture",
         [] {
             auto *Data = new QMimeData;
             QImage Image(4, 4, QImage::Format_ARGB32);
             Image.fill(Qt::red);
             Data->setImageData(Image);
             return Data;
         }},
        {"HTML alone",
         [] {
             auto *Data = new QMimeData;
             Data->setHtml(QStringLiteral("<b>bold</b>"));
             return Data;
         }},
        {"files",
         [] {
             auto *Data = new QMimeData;
             Data->setUrls({QUrl(QStringLiteral("file:///tmp/a.txt"))});
             Data->setText(QString());
             return Data;
         }},
        {"empty text",
         [] {
             auto *Data = new QMimeData;
             Data->setText(QString());
             return Data;
         }},
    };
}

// The widget the keys of the opened control go to, with its whole value selected: a memo
// combo's memo in its open popup, a memo, a spin box's line edit.
QWidget *SelectAllIn(QWidget *Control)
{
    if (auto *Combo = qobject_cast<TKestMemoComboEdit *>(Control)) {
        Combo->DropDown();
        Combo->GetMemo()->selectAll();
        return Combo->GetMemo();
    }
    if (auto *Memo = qobject_cast<QPlainTextEdit *>(Control)) {
        Memo->selectAll();
        return Memo;
    }
    QLineEdit *Line = qobject_cast<QLineEdit *>(Control);
    if (!Line)
        Line = Control->findChild<QLineEdit *>();
    Line->selectAll();
    return qobject_cast<QAbstractSpinBox *>(Control) ? Control : Line;
}

QString ControlText(QWidget *Control)
{
    if (auto *Combo = qobject_cast<TKestMemoComboEdit *>(Control))
        return Combo->GetMemo()->toPlainText();
    if (auto *Memo = qobject_cast<QPlainTextEdit *>(Control))
        return Memo->toPlainText();
    QLineEdit *Line = qobject_cast<QLineEdit *>(Control);
    return (Line ? Line : Control->findChild<QLineEdit *>())->text();
}

TEST(PasteTest, APasteWithoutTextChangesNothingInAnyTextEditor)
{
    for (const TKindCase &Kind : TextKinds())
        for (const TClipboardCase &Clipboard : ForeignClipboards())
            for (const QKeyCombination Key : {QKeyCombination(Qt::ControlModifier, Qt::Key_V),
                                              QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)}) {
                const std::string Name = std::string(Kind.Name) + ", " + Clipboard.Name +
                                         (Key.key() == Qt::Key_V ? ", Ctrl+V" : ", Shift+Insert");
                TEditorGrid Grid;
                Grid.Widget().show();
                TEditorCell &Cell = Grid.Bind(0, Kind.MakeRepository());
                Grid.Model().SetCell(0, 0, Kind.Stored);
                TKestGridEditor *Editor = Grid.Open();
                ASSERT_NE(Editor, nullptr) << Name;
                ASSERT_NE(Cell.Hosted, nullptr) << Name;
                QWidget *Target = SelectAllIn(Cell.Hosted);
                const QString Before = ControlText(Cell.Hosted);

                QGuiApplication::clipboard()->setMimeData(Clipboard.Make());
                QTest::keyClick(Target, Key.key(), Key.keyboardModifiers());

                EXPECT_EQ(ControlText(Cell.Hosted), Before) << Name;
                EXPECT_FALSE(Editor->IsContextModified()) << Name;
                ASSERT_EQ(Cell.Site().Hints.size(), 1u) << Name;
                EXPECT_EQ(Cell.Site().Hints.front(), QStringLiteral("The clipboard holds no text to paste.")) << Name;
                if (auto *Combo = qobject_cast<TKestMemoComboEdit *>(Cell.Hosted))
                    Combo->GetPopup()->OkClick();
                ASSERT_TRUE(Grid.View().CloseEditor()) << Name;
                const Variant Stored = Grid.ModelValue(0, 0);
                EXPECT_TRUE(Stored == Kind.Stored && Stored.Type() == Kind.Stored.Type())
                    << Name << " became " << Stored.ToString().toStdString();
            }
    QGuiApplication::clipboard()->clear();
}

TEST(PasteTest, AClipboardWithTextPastesAsBefore)
{
    const struct
    {
        int Kind; // in TextKinds()
        const char *Pasted;
        Variant Expected;
    } Cases[] = {
        {0, "pasted", Variant("pasted")},
        {1, "pasted", Variant("pasted")},
        {2, "pasted", Variant("pasted")},
        {3, "42", Variant(42)},
        {4, "0.25", Variant(0.25)},
    };
    const std::vector<TKindCase> Kinds = TextKinds();
    for (const auto &C : Cases) {
        const TKindCase &Kind = Kinds[size_t(C.Kind)];
        TEditorGrid Grid;
        Grid.Widget().show();
        TEditorCell &Cell = Grid.Bind(0, Kind.MakeRepository());
        Grid.Model().SetCell(0, 0, Kind.Stored);
        ASSERT_NE(Grid.Open(), nullptr) << Kind.Name;
        QWidget *Target = SelectAllIn(Cell.Hosted);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(C.Pasted));
        QTest::keyClick(Target, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(Cell.Site().Hints.empty()) << Kind.Name;
        if (auto *Combo = qobject_cast<TKestMemoComboEdit *>(Cell.Hosted))
            Combo->GetPopup()->OkClick();
        ASSERT_TRUE(Grid.View().CloseEditor()) << Kind.Name;
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Expected) << Kind.Name;
    }
    QGuiApplication::clipboard()->clear();
}

// A paste into a number box that is no number (another program's copied blank or line
// break, a word) changes nothing and says so; a number with the line break of a copied
// cell is taken. A one-line text editor joins the lines of a paste with spaces.
TEST(PasteTest, APasteIsTakenOnlyAsTheFieldCanHoldIt)
{
    const char *const NoNumber = "The clipboard holds no number to paste.";
    const struct
    {
        int Kind; // in TextKinds()
        const char *Pasted;
        Variant Expected; // unassigned: the stored value stays
        const char *Hint; // nullptr: none
    } Cases[] = {
        {3, "\n", Variant(), NoNumber},   {3, " ", Variant(), NoNumber},
        {3, "\r\n", Variant(), NoNumber}, {3, "five", Variant(), NoNumber},
        {4, " ", Variant(), NoNumber},     {4, "\n", Variant(), NoNumber},
        {3, " 42\n", Variant(int64_t(42)), nullptr},
        {4, "0.25\r\n", Variant(0.25), nullptr},
        {0, "a\r\nb\nc", Variant("a b c"), nullptr},
        {0, "one line\n", Variant("one line"), nullptr},
        {0, "tab\tstays", Variant("tab\tstays"), nullptr},
    };
    const std::vector<TKindCase> Kinds = TextKinds();
    for (const auto &C : Cases) {
        const TKindCase &Kind = Kinds[size_t(C.Kind)];
        const std::string Name = std::string(Kind.Name) + " <- " + QString::fromUtf8(C.Pasted).toStdString();
        TEditorGrid Grid;
        Grid.Widget().show();
        TEditorCell &Cell = Grid.Bind(0, Kind.MakeRepository());
        Grid.Model().SetCell(0, 0, Kind.Stored);
        ASSERT_NE(Grid.Open(), nullptr) << Name;
        QWidget *Target = SelectAllIn(Cell.Hosted);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(C.Pasted));
        QTest::keyClick(Target, Qt::Key_V, Qt::ControlModifier);
        if (C.Hint) {
            ASSERT_EQ(Cell.Site().Hints.size(), 1u) << Name;
            EXPECT_EQ(Cell.Site().Hints.front(), QString::fromUtf8(C.Hint)) << Name;
        } else {
            EXPECT_TRUE(Cell.Site().Hints.empty()) << Name;
        }
        ASSERT_TRUE(Grid.View().CloseEditor()) << Name;
        const Variant Expected = C.Expected.IsEmpty() ? Kind.Stored : C.Expected;
        const Variant Stored = Grid.ModelValue(0, 0);
        EXPECT_TRUE(Stored == Expected && Stored.Type() == Expected.Type())
            << Name << " stored " << Stored.ToString().toStdString();
    }
    QGuiApplication::clipboard()->clear();
}

// A memo takes a paste of one line of a million characters in short blocks (a document
// lays out a block whole, at a cost that grows with the square of its length) and stores
// it exactly, where the selection was.
TEST(PasteTest, AHugeOneLinePasteGoesIntoTheMemoInShortBlocks)
{
    const QString Line(1000000, u'x');
    for (const char *Stored : {"ab\r\ncd", "abcd"}) {
        TKestMemoEdit Memo;
        Memo.SetStoredText(QString::fromLatin1(Stored));
        QTextCursor Cursor = Memo.textCursor();
        Cursor.setPosition(1);
        Cursor.setPosition(int(Memo.document()->characterCount()) - 2, QTextCursor::KeepAnchor); // "b..c" selected
        Memo.setTextCursor(Cursor);
        QGuiApplication::clipboard()->setText(Line + QStringLiteral("\ny"));
        Memo.paste();
        const QString Break = QString::fromLatin1(Stored).contains(u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
        EXPECT_EQ(Memo.StoredText(), u'a' + Line + Break + QStringLiteral("yd")) << Stored;
        EXPECT_GT(Memo.document()->blockCount(), 200) << Stored;
        EXPECT_TRUE(Memo.document()->isModified()) << Stored;
        EXPECT_EQ(Memo.textCursor().position(), Memo.document()->characterCount() - 2) << Stored; // before the "d"
    }
    QGuiApplication::clipboard()->clear();
}

// Undo takes a long paste back, after the edits made since it, and Redo brings it again;
// a new edit ends what Redo could bring back. (A long paste is fed as a new text, which
// the document's own history cannot undo.)
TEST(PasteTest, UndoAndRedoTakeALongPasteBackAndForth)
{
    const QString Line(TKestMemoText::RunBlockLength * 3, u'x');
    const auto Key = [](TKestMemoEdit &Memo, QKeySequence::StandardKey Standard) {
        const QKeySequence Sequence(Standard);
        QTest::keyClick(&Memo, Sequence[0].key(), Sequence[0].keyboardModifiers());
    };
    TKestMemoEdit Memo;
    Memo.SetStoredText(QStringLiteral("ab\r\ncd"));
    QTextCursor Cursor = Memo.textCursor();
    Cursor.setPosition(1);
    Memo.setTextCursor(Cursor);
    QTest::keyClick(&Memo, Qt::Key_1); // an edit of the document's own before the paste
    QGuiApplication::clipboard()->setText(Line);
    QTest::keyClick(&Memo, Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    const QString Pasted = QStringLiteral("a1") + Line + QStringLiteral("b\r\ncd");
    ASSERT_EQ(Memo.StoredText(), Pasted);
    QTest::keyClick(&Memo, Qt::Key_2); // and one after it
    ASSERT_EQ(Memo.StoredText(), QStringLiteral("a1") + Line + QStringLiteral("2b\r\ncd"));

    Key(Memo, QKeySequence::Undo);
    EXPECT_EQ(Memo.StoredText(), Pasted);
    Key(Memo, QKeySequence::Undo);
    EXPECT_EQ(Memo.StoredText(), QStringLiteral("a1b\r\ncd"));
    EXPECT_EQ(Memo.textCursor().position(), 2); // where the paste was
    EXPECT_TRUE(Memo.document()->isModified());
    Key(Memo, QKeySequence::Redo);
    EXPECT_EQ(Memo.StoredText(), Pasted);
    Key(Memo, QKeySequence::Undo);
    EXPECT_EQ(Memo.StoredText(), QStringLiteral("a1b\r\ncd"));
    QTest::keyClick(&Memo, Qt::Key_3); // a new edit: nothing to redo
    Key(Memo, QKeySequence::Redo);
    EXPECT_EQ(Memo.StoredText(), QStringLiteral("a13b\r\ncd"));
    // A value put in starts the history afresh.
    Memo.SetStoredText(QStringLiteral("fed"));
    Key(Memo, QKeySequence::Undo);
    EXPECT_EQ(Memo.StoredText(), QStringLiteral("fed"));
}

// The memo control refuses every route in (a drop, a paste not made by a key) from a
// clipboard without text instead of crashing on an empty one.
TEST(PasteTest, TheMemoControlTakesOnlyText)
{
    TKestMemoEdit Memo;
    Memo.SetStoredText(QStringLiteral("kept"));
    Memo.selectAll();
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    Memo.paste();
    EXPECT_EQ(Memo.StoredText(), QStringLiteral("kept"));
    QGuiApplication::clipboard()->setText(QStringLiteral("new"));
    Memo.paste();
    EXPECT_EQ(Memo.StoredText(), QStringLiteral("new"));
    QGuiApplication::clipboard()->clear();
}

} // namespace PasteCases
