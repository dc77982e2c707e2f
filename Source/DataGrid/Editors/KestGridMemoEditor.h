#pragma once

// The memo kind: a multi-line text shown wrapped inside the cell and edited in a
// QPlainTextEdit. Its height hint feeds the automatic row heights: the text measured as the
// cell paints it (inside the memo's insets, in the painted cell font, with the wrap
// setting), -1 for an empty text, at most MaxHeightHint. Painting and measuring lay out only as much of a
// long text as the cell can show, so that a memo of megabytes costs what a short one does.
//
// Of the memo settings only WordWrapMode acts (the cell paints wrapped with it); the others
// are kept for the application. In the control Enter posts the value as in every kind;
// Ctrl+Enter and Shift+Enter start a new line.

#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestMemoEdit.h"

class TKestGridMemoEditorRepository : public TKestGridEditorRepository
{
public:
    // The height hint of a text taller than this is this: no row can show more, and a
    // huge memo is not measured whole for it.
    static constexpr int MaxHeightHint = 4096;

    TKestGridMemoEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
    int HeightHint(int Width, const Variant &Value) override;

    bool GetTabChangesFocus() const { return FTabChangesFocus; }
    void SetTabChangesFocus(bool Value);
    QString GetDocumentTitle() const { return FDocumentTitle; }
    void SetDocumentTitle(const QString &Value);
    bool IsUndoRedoEnabled() const { return FIsUndoRedoEnabled; }
    void SetUndoRedoEnabled(bool Value);
    bool GetLineWrapMode() const { return FLineWrapMode; }
    void SetLineWrapMode(bool Value);
    float GetLineWrapColumnOrWidth() const { return FLineWrapColumnOrWidth; }
    void SetLineWrapColumnOrWidth(float Value);
    bool GetWordWrapMode() const { return FWordWrapMode; }
    void SetWordWrapMode(bool Value);
    bool GetOverwriteMode() const { return FOverwriteMode; }
    void SetOverwriteMode(bool Value);
    float GetTabStopWidth() const { return FTabStopWidth; }
    void SetTabStopWidth(float Value);
    float GetCursorWidth() const { return FCursorWidth; }
    void SetCursorWidth(float Value);
    bool GetAcceptRichText() const { return FAcceptRichText; }
    void SetAcceptRichText(bool Value);
    bool IsHTML() const { return FIsHTML; }
    void SetHTML(bool Value);
    // The field's size: the most characters typing and pastes leave; -1 for none.
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int MaxLength);

private:
    // Stores and notifies, changed or not.
    template <class T>
    void Store(T &Field, const T &Value)
    {
        Field = Value;
        Changed();
    }

    bool FTabChangesFocus = false;
    QString FDocumentTitle;
    bool FIsUndoRedoEnabled = true;
    bool FLineWrapMode = false;
    float FLineWrapColumnOrWidth = 0;
    bool FWordWrapMode = true;
    bool FOverwriteMode = false;
    float FTabStopWidth = -1;
    float FCursorWidth = 1;
    bool FAcceptRichText = true;
    bool FIsHTML = false;
    int FMaxLength = -1;
};

// The memo control: plain Enter is left to the grid, which posts.
class TKestGridMemoBox : public TKestMemoEdit
{
public:
    using TKestMemoEdit::TKestMemoEdit;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
};

class TKestGridMemoEditor : public TKestGridControlEditor<TKestGridMemoBox>
{
public:
    void RepositoryUpdated() override;
    void PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option) override;

protected:
    TKestGridMemoBox *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;

private:
    const TKestGridMemoEditorRepository *MemoRepository() const;
};

// Paints Text wrapped (when WordWrap) in the option's rectangle less the memo insets, in
// the option's font and text colour; used by the memo kinds.
void DrawMemoCellText(TKestPainter &Painter, const TKestGridEditorStyleOption &Option, const QString &Text,
                      TAlignment Alignment, TVerticalAlignment VerticalAlignment, bool WordWrap);
