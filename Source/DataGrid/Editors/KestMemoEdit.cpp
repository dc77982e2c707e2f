#include "KestMemoEdit.h"

#include "KestPasteGuard.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TKestMemoEdit::TKestMemoEdit(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A new edit ends what a redo of a long paste could bring back.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFeedingEdit)
            FLongRedo.clear();
    });
}

void TKestMemoEdit::SetStoredText(const QString &Text)
{
    if (!FFeedingEdit) {
        FLongUndo.clear();
        FLongRedo.clear();
    }
    FText.SetStored(Text);
    setPlainText(FText.Document());
    FText.Tag(*document());
}

QString TKestMemoEdit::StoredText() const
{
    return FText.Edited(*document());
}

bool TKestMemoEdit::HoldsFedText() const
{
    // The document's modified flag is cleared by each feed and set by the user's edits.
    const QTextDocument &Document = *document();
    return !Document.isModified() && Document.characterCount() == FText.Document().size() + 1;
}

bool TKestMemoEdit::canInsertFromMimeData(const QMimeData *Source) const
{
    return ClipboardHoldsText(Source);
}

void TKestMemoEdit::insertFromMimeData(const QMimeData *Source)
{
    if (!ClipboardHoldsText(Source))
        return;
    const qsizetype Left = Room();
    if (Left < 0 && Source->text().size() <= TKestMemoText::RunBlockLength) {
        QPlainTextEdit::insertFromMimeData(Source);
        return;
    }
    QString Text = Source->text();
    if (Left >= 0 && Text.size() > Left)
        Text.truncate(Left > 0 && Text[Left - 1].isHighSurrogate() ? Left - 1 : Left);
    if (Text.size() > TKestMemoText::RunBlockLength)
        InsertLongText(Text);
    else if (!Text.isEmpty())
        textCursor().insertText(Text);
}

// The document would lay out the pasted text as one block: the text goes into the stored
// text instead, which is fed again in short blocks. A mark of no character the text holds
// stands in the selection's place while the edit so far is read back.
void TKestMemoEdit::InsertLongText(const QString &Text)
{
    QString Current = StoredText();
    TLongPasteState Before{Current};
    char16_t Mark = 0xFDD2;
    while (Mark < 0xFDEF && (Current.contains(QChar(Mark)) || Text.contains(QChar(Mark))))
        ++Mark;
    QTextCursor Cursor = textCursor();
    Cursor.insertText(QString(QChar(Mark)));
    Current = StoredText();
    const qsizetype At = Current.indexOf(QChar(Mark));
    if (At < 0) {
        Cursor.deletePreviousChar();
        return;
    }
    static const QRegularExpression LineBreaks(QStringLiteral("\\r\\n|[\\r\\n\\x{2029}]"));
    QString Pasted = Text;
    Pasted.replace(LineBreaks, FText.TypedBreak());
    Current.replace(At, 1, Pasted);
    Before.Start = At;
    Before.End = At + Pasted.size();
    if (FLongUndo.size() == MaxLongPasteSteps)
        FLongUndo.erase(FLongUndo.begin());
    FLongUndo.push_back(std::move(Before));
    FLongRedo.clear();
    FeedEdited(Current, At + Pasted.size());
}

void TKestMemoEdit::FeedEdited(const QString &Text, qsizetype Cursor)
{
    {
        const QScopedValueRollback<bool> Feeding(FFeedingEdit, true);
        SetStoredText(Text);
        document()->setModified(true); // the user's edit, not a feed
    }
    QTextCursor Placed(document());
    Placed.setPosition(int(std::min<qsizetype>(FText.DocumentIndexOf(Cursor), document()->characterCount() - 1)));
    setTextCursor(Placed);
}

bool TKestMemoEdit::StepLongPaste(bool Undo)
{
    std::vector<TLongPasteState> &From = Undo ? FLongUndo : FLongRedo;
    std::vector<TLongPasteState> &To = Undo ? FLongRedo : FLongUndo;
    if (isReadOnly() || From.empty() || (Undo ? document()->isUndoAvailable() : document()->isRedoAvailable()))
        return false;
    // No step of the document's own is left: it holds the text the long paste (or its
    // undo) left.
    TLongPasteState Step = std::move(From.back());
    From.pop_back();
    To.push_back({StoredText(), Step.Start, Step.End});
    FeedEdited(Step.Text, Undo ? Step.Start : Step.End);
    return true;
}

qsizetype TKestMemoEdit::Room() const
{
    if (FMaxLength <= 0)
        return -1;
    const QTextCursor Cursor = textCursor();
    const qsizetype Selected = Cursor.selectionEnd() - Cursor.selectionStart();
    const qsizetype Limit = std::max<qsizetype>(FMaxLength, FText.Stored().size());
    return std::max<qsizetype>(0, Limit - (StoredText().size() - Selected));
}

bool TKestMemoEdit::DeleteAcrossInsertedEnd(QKeyEvent *Event)
{
    const bool Back = Event->key() == Qt::Key_Backspace;
    if ((!Back && Event->key() != Qt::Key_Delete) || Event->modifiers() != Qt::NoModifier || isReadOnly())
        return false;
    QTextCursor Cursor = textCursor();
    if (Cursor.hasSelection())
        return false;
    const QTextBlock Block = Cursor.block();
    const bool AtEnd = Back ? Cursor.atBlockStart() && FText.StartsAfterInsertedEnd(Block)
                            : Cursor.atBlockEnd() && FText.StartsAfterInsertedEnd(Block.next());
    if (!AtEnd)
        return false;
    Cursor.movePosition(Back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter);
    if (Back)
        Cursor.deletePreviousChar();
    else
        Cursor.deleteChar();
    setTextCursor(Cursor);
    return true;
}

void TKestMemoEdit::keyPressEvent(QKeyEvent *Event)
{
    const bool Undo = Event->matches(QKeySequence::Undo);
    if ((Undo || Event->matches(QKeySequence::Redo)) && StepLongPaste(Undo)) {
        Event->accept();
        return;
    }
    if (DeleteAcrossInsertedEnd(Event)) {
        Event->accept();
        return;
    }
    // Typing past the limit changes nothing (a paste key goes to insertFromMimeData).
    const bool Typing = !Event->text().isEmpty() && Event->text().front().isPrint() &&
                        !(Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (Typing && !isReadOnly()) {
        const qsizetype Left = Room();
        if (Left >= 0 && Left < Event->text().size()) {
            Event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(Event);
}
