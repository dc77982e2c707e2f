#include "KestGridMemoEditor.h"

#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The memo's insets inside the cell.
constexpr int MemoInsetLeft = 3, MemoInsetTop = 2, MemoInsetRight = 2, MemoInsetBottom = 3;

} // namespace

TKestGridMemoEditorRepository::TKestGridMemoEditorRepository()
{
    SetKindDefaultValues(Variant(QString()), Variant(QString()));
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridMemoEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridMemoEditor>();
}

// Width is the cell's text rectangle, as painting gets it: the text is measured in the box
// the insets leave, in the font and with the wrapping it is painted with, and the insets
// come on top.
int TKestGridMemoEditorRepository::HeightHint(int Width, const Variant &Value)
{
    const QString Text = SafeVariantText(Value);
    if (Text.isEmpty())
        return -1;
    const QFont Font = GetView() ? GetView()->GetPaintedCellFont(true) : QApplication::font();
    const int Box = std::max(1, Width - MemoInsetLeft - MemoInsetRight);
    return MemoInsetTop + MemoInsetBottom +
           WrappedTextHeight(Text, Box, Font, AlignmentToTextAlign(GetAlignment()),
                             VertAlignmentToTextAlign(GetVerticalAlignment()), GetWordWrapMode());
}

void TKestGridMemoEditorRepository::SetTabChangesFocus(bool Value) { Store(FTabChangesFocus, Value); }
void TKestGridMemoEditorRepository::SetDocumentTitle(const QString &Value) { Store(FDocumentTitle, Value); }
void TKestGridMemoEditorRepository::SetUndoRedoEnabled(bool Value) { Store(FIsUndoRedoEnabled, Value); }
void TKestGridMemoEditorRepository::SetLineWrapMode(bool Value) { Store(FLineWrapMode, Value); }
void TKestGridMemoEditorRepository::SetLineWrapColumnOrWidth(float Value) { Store(FLineWrapColumnOrWidth, Value); }
void TKestGridMemoEditorRepository::SetWordWrapMode(bool Value) { Store(FWordWrapMode, Value); }
void TKestGridMemoEditorRepository::SetOverwriteMode(bool Value) { Store(FOverwriteMode, Value); }
void TKestGridMemoEditorRepository::SetTabStopWidth(float Value) { Store(FTabStopWidth, Value); }
void TKestGridMemoEditorRepository::SetCursorWidth(float Value) { Store(FCursorWidth, Value); }
void TKestGridMemoEditorRepository::SetAcceptRichText(bool Value) { Store(FAcceptRichText, Value); }
void TKestGridMemoEditorRepository::SetHTML(bool Value) { Store(FIsHTML, Value); }

// --- control ---------------------------------------------------------------------------

void TKestGridMemoBox::keyPressEvent(QKeyEvent *Event)
{
    const bool Return = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Return && Event->modifiers() == Qt::NoModifier) {
        Event->ignore();
        return;
    }
    if (Return) {
        insertPlainText(QStringLiteral("\n"));
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

// --- editor ----------------------------------------------------------------------------

const TKestGridMemoEditorRepository *TKestGridMemoEditor::MemoRepository() const
{
    return static_cast<const TKestGridMemoEditorRepository *>(Repository());
}

TKestGridMemoBox *TKestGridMemoEditor::MakeControl(QWidget *Parent)
{
    auto *Memo = new TKestGridMemoBox(Parent);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo,
                     [this] { ControlValueChanged(ControlValue(), false); });
    return Memo;
}

void TKestGridMemoEditor::RepositoryUpdated()
{
    TKestGridMemoBox *Memo = Control();
    if (!Memo || !MemoRepository())
        return;
    TUpdateBracket Bracket(*this);
    const TKestGridMemoEditorRepository &Settings = *MemoRepository();
    QTextOption Option = Memo->document()->defaultTextOption();
    const Qt::Alignment Alignment = ToQtAlignment(Settings.GetAlignment(), Settings.GetVerticalAlignment());
    if (Option.alignment() != (Alignment & Qt::AlignHorizontal_Mask)) {
        Option.setAlignment(Alignment & Qt::AlignHorizontal_Mask);
        Memo->document()->setDefaultTextOption(Option);
    }
    if (Memo->isEnabled() != Settings.GetEnabled())
        Memo->setEnabled(Settings.GetEnabled());
}

void TKestGridMemoEditor::SetValueToControl(const Variant &Value)
{
    TKestGridMemoBox *Memo = Control();
    if (!Memo)
        return;
    TUpdateBracket Bracket(*this);
    const QString Text = SafeVariantText(Value);
    if (FText.Edited(Memo->document()->toRawText()) == Text)
        return;
    FText.SetStored(Text);
    Memo->setPlainText(Text);
}

Variant TKestGridMemoEditor::ControlValue() const
{
    return Control() ? Variant(FText.Edited(Control()->document()->toRawText())) : Variant();
}

void TKestGridMemoEditor::PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option)
{
    const TKestGridMemoEditorRepository *Settings = MemoRepository();
    if (!Settings)
        return;
    DrawMemoCellText(Painter, Option, SafeVariantText(GetContextValue()), Settings->GetAlignment(),
                     Settings->GetVerticalAlignment(), Settings->GetWordWrapMode());
}

void DrawMemoCellText(TKestPainter &Painter, const TKestGridEditorStyleOption &Option, const QString &Text,
                      TAlignment Alignment, TVerticalAlignment VerticalAlignment, bool WordWrap)
{
    SetCellTextPen(Painter, Option);
    const float Scale = Painter.GetScaleFactor();
    TRect R = Option.Rect;
    R.Left += RoundHalfEven(MemoInsetLeft * Scale);
    R.Top += RoundHalfEven(MemoInsetTop * Scale);
    R.Right -= RoundHalfEven(MemoInsetRight * Scale);
    R.Bottom -= RoundHalfEven(MemoInsetBottom * Scale);
    if (!Text.isEmpty() && !R.IsEmpty())
        DrawTextInRect(Painter, Text, R, Alignment, VerticalAlignment, WordWrap);
}
