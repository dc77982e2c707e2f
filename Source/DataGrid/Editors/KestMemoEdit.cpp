#include "KestMemoEdit.h"

#include "KestPasteGuard.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TKestMemoEdit::TKestMemoEdit(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TKestMemoEdit::SetStoredText(const QString &Text)
{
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
    if (ClipboardHoldsText(Source))
        QPlainTextEdit::insertFromMimeData(Source);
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
    if (DeleteAcrossInsertedEnd(Event)) {
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}
