#pragma once

// The plain text edit of both memo kinds (the in-place memo and the memo combo's popup).
// It holds a stored text exactly (TKestMemoText) and reads it back as the user edited it.
//
//   SetStoredText    puts a text in; the undo history starts afresh
//   StoredText       the text as edited, every character the user did not touch as stored
//
// A block end that stands for no character of the text (inside a long run) is invisible
// to Backspace and Delete: they remove the character beyond it, as they would on a wrapped
// line. A paste or drop takes only a clipboard that holds text: Qt 6.4's text edits crash
// on an empty one (another program's empty copy), and any other content is refused with
// nothing changed (the grid's editors also say so, TKestPasteGuard).
//
// A long paste is put in as a new stored text (fed in short blocks), which the document's
// own undo history cannot take back: the memo keeps the text from before each such paste,
// and Undo (Redo) goes back to it (forth again) once the document has no step of its own
// left to undo (redo).

#include "KestMemoText.h"

#include <QPlainTextEdit>

#include <vector>

class TKestMemoEdit : public QPlainTextEdit
{
public:
    explicit TKestMemoEdit(QWidget *Parent = nullptr);

    void SetStoredText(const QString &Text);
    QString StoredText() const;
    // The text last put in.
    const QString &FedText() const { return FText.Stored(); }
    // Whether the document holds the text last put in, unedited.
    bool HoldsFedText() const;
    // The most characters typing and pastes leave (0: no limit); a longer text put in is
    // kept whole, and can then only shrink. A paste is cut to the room left.
    void SetMaxLength(int MaxLength) { FMaxLength = MaxLength; }
    int MaxLength() const { return FMaxLength; }

protected:
    bool canInsertFromMimeData(const QMimeData *Source) const override;
    void insertFromMimeData(const QMimeData *Source) override;
    void keyPressEvent(QKeyEvent *Event) override;
    // The characters an insertion may add in place of the selection; -1 without a limit.
    qsizetype Room() const;

private:
    // Backspace or Delete next to a block end inside a run: the character beyond it goes.
    bool DeleteAcrossInsertedEnd(QKeyEvent *Event);
    // Puts a long text in place of the selection without laying it out as one block.
    void InsertLongText(const QString &Text);
    // Feeds Text as the user's edit, the cursor before its character Cursor.
    void FeedEdited(const QString &Text, qsizetype Cursor);
    // Undo or Redo of a long paste, once the document has no step of its own left; false
    // when there is none either.
    bool StepLongPaste(bool Undo);

    // One long paste: the text an undo (redo) goes back (forth) to, and where the pasted
    // text starts and ends in the text after it; the cursor goes to its start on an undo,
    // to its end on a redo.
    struct TLongPasteState
    {
        QString Text;
        qsizetype Start = 0;
        qsizetype End = 0;
    };
    static constexpr size_t MaxLongPasteSteps = 16;

    TKestMemoText FText;
    int FMaxLength = 0;
    std::vector<TLongPasteState> FLongUndo, FLongRedo;
    bool FFeedingEdit = false; // a long paste (or its undo) is fed, no new edit
};
