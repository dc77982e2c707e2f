#include "KestGridMemoEditor.h"

#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace {

// The memo's insets inside the cell.
constexpr int MemoInsetLeft = 3, MemoInsetTop = 2, MemoInsetRight = 2, MemoInsetBottom = 3;

// The most characters a line Width wide can show: no more than the narrowest glyphs fit
// (halved, for the narrower ones of other scripts).
qsizetype CharsPerLine(const QFont &Font, double Width)
{
    const QFontMetricsF Metrics(Font);
    double Narrowest = Metrics.horizontalAdvance(u' ');
    for (const QChar C : QStringLiteral(".,:;'|!il"))
        Narrowest = std::min(Narrowest, Metrics.horizontalAdvance(C));
    return qsizetype(std::min(Width / std::max(0.5, Narrowest / 2), 1e9)) + 2;
}

// The lines a box Height high can show, one more for a line cut at its bottom.
qsizetype LineCount(const QFont &Font, double Height)
{
    return qsizetype(std::min(Height / std::max(1.0, QFontMetricsF(Font).lineSpacing()), 1e9)) + 2;
}

// The most characters a Width x Height box can show of a wrapped text: characters past it
// lie outside the box whatever they are.
qsizetype ShowableChars(const QFont &Font, double Width, double Height)
{
    return CharsPerLine(Font, Width) * LineCount(Font, Height);
}

// The first Lines lines of an unwrapped text, each cut to PerLine characters.
QString LineStarts(const QString &Text, qsizetype Lines, qsizetype PerLine)
{
    static const QRegularExpression LineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    QString Result;
    qsizetype Start = 0;
    for (qsizetype Line = 0; Line < Lines && Start < Text.size(); ++Line) {
        qsizetype End = Text.indexOf(LineBreak, Start);
        if (End < 0)
            End = Text.size();
        Result += Text.mid(Start, std::min(End - Start, PerLine));
        if (End < Text.size())
            Result += Text[End];
        Start = End + 1;
    }
    return Result;
}

// The start of Text up to Count characters, not cutting a surrogate pair.
QString TextStart(const QString &Text, qsizetype Count)
{
    if (Count >= Text.size())
        return Text;
    if (Count > 0 && Text[Count - 1].isHighSurrogate())
        --Count;
    return Text.left(Count);
}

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
    const auto Measure = [&](const QString &Part) {
        return MemoInsetTop + MemoInsetBottom +
               WrappedTextHeight(Part, Box, Font, AlignmentToTextAlign(GetAlignment()),
                                 VertAlignmentToTextAlign(GetVerticalAlignment()), GetWordWrapMode());
    };
    // A text taller than the tallest row is measured only as far as it takes to reach that
    // height: growing parts of it, each sized from the height the last one gave.
    qsizetype Part = ShowableChars(Font, Box, MaxHeightHint) / 8;
    for (;;) {
        if (Part >= Text.size())
            return std::min(Measure(Text), MaxHeightHint);
        const int Height = Measure(TextStart(Text, Part));
        if (Height >= MaxHeightHint)
            return MaxHeightHint;
        const double Grow = std::clamp(1.25 * MaxHeightHint / std::max(1, Height), 1.25, 16.0);
        Part = qsizetype(double(Part) * Grow) + 1;
    }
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
void TKestGridMemoEditorRepository::SetMaxLength(int MaxLength) { Store(FMaxLength, MaxLength); }

// --- control ---------------------------------------------------------------------------

void TKestGridMemoBox::keyPressEvent(QKeyEvent *Event)
{
    const bool Return = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Return && Event->modifiers() == Qt::NoModifier) {
        Event->ignore();
        return;
    }
    if (Return) {
        if (Room() != 0) // a line break is a character of the text too
            insertPlainText(QStringLiteral("\n"));
        Event->accept();
        return;
    }
    TKestMemoEdit::keyPressEvent(Event);
}

// --- editor ----------------------------------------------------------------------------

const TKestGridMemoEditorRepository *TKestGridMemoEditor::MemoRepository() const
{
    return static_cast<const TKestGridMemoEditorRepository *>(Repository());
}

TKestGridMemoBox *TKestGridMemoEditor::MakeControl(QWidget *Parent)
{
    auto *Memo = new TKestGridMemoBox(Parent);
    GuardTextPaste(Memo);
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo,
                     [this] {
                         if (!IsContextUpdating()) // a feed: reading a huge text back costs
                             ControlValueChanged(ControlValue(), false);
                     });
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
    Memo->SetMaxLength(std::max(0, Settings.GetMaxLength()));
}

void TKestGridMemoEditor::SetValueToControl(const Variant &Value)
{
    TKestGridMemoBox *Memo = Control();
    if (!Memo)
        return;
    TUpdateBracket Bracket(*this);
    const QString Text = SafeVariantText(Value);
    if (Text == Memo->FedText() && Memo->HoldsFedText())
        return; // unchanged since it was fed this text
    Memo->SetStoredText(Text);
}

Variant TKestGridMemoEditor::ControlValue() const
{
    return Control() ? Variant(Control()->StoredText()) : Variant();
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
    if (Text.isEmpty() || R.IsEmpty())
        return;
    // Only the part of a long text that the cell can show is laid out. Its middle or end
    // cannot be placed without laying out the whole text, so a cut text starts at the top.
    const double Factor = std::max(1.0f, Scale);
    const qsizetype PerLine = CharsPerLine(Option.Font, R.Width() * Factor);
    const qsizetype Lines = LineCount(Option.Font, R.Height() * Factor);
    if (Text.size() <= PerLine * Lines) {
        DrawTextInRect(Painter, Text, R, Alignment, VerticalAlignment, WordWrap);
        return;
    }
    const QString Shown = WordWrap ? TextStart(Text, PerLine * Lines) : LineStarts(Text, Lines, PerLine);
    DrawTextInRect(Painter, Shown, R, Alignment, taAlignTop, WordWrap);
}
