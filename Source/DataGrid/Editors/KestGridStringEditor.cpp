/*
 * Text cells are painted from their value outside edit mode and edited in a QLineEdit.
 * RepositoryUpdated carries changed settings into an open line edit, SetValueToControl loads a
 * value into it, and typing returns through textEdited to ControlValueChanged. Both loading paths
 * go through ApplyMaxLength, so stored text longer than the limit survives. Password mode is
 * handled twice, by the echo mode while editing and by CellText when painting.
 */
#include "KestGridStringEditor.h"

#include "KestGraphicControl.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {

// "No limit": a line edit's own default (32,767) would cut longer texts as they are set.
constexpr int NoLengthLimit = std::numeric_limits<int>::max();

} // namespace

TKestGridStringEditorRepository::TKestGridStringEditorRepository()
{
    SetKindDefaultValues(Variant(QString()), Variant(QString()));
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridStringEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridStringEditor>();
}

void TKestGridStringEditorRepository::SetInputMask(const QString &Mask)
{
    m_inputMask = Mask;
    Changed();
}

void TKestGridStringEditorRepository::SetPasswordEchoMode(bool Password)
{
    FPasswordEchoMode = Password;
    Changed();
}

void TKestGridStringEditorRepository::SetMaxLength(int MaxLength)
{
    m_maxLength = MaxLength;
    Changed();
}

void TKestGridStringEditorRepository::SetHLink(bool HLink)
{
    FHlink = HLink;
    Changed();
}

// --- editor ----------------------------------------------------------------------------

const TKestGridStringEditorRepository *TKestGridStringEditor::StringRepository() const
{
    return static_cast<const TKestGridStringEditorRepository *>(Repository());
}

QLineEdit *TKestGridStringEditor::MakeControl(QWidget *Parent)
{
    auto *Box = new QLineEdit(Parent);
    GuardTextPaste(Box, JoinedLines);
    // textEdited fires for user edits but not for setText, so loading a value isn't reported back
    // as a change. With the box as context, the connection ends when the box is destroyed.
    QObject::connect(Box, &QLineEdit::textEdited, Box,
                     [this](const QString &Text) { ControlValueChanged(Variant(Text), false); });
    return Box;
}

// Raises the limit to the text's length where needed, since QLineEdit truncates anything longer.
// With a setting of 5, a text of 8 gets limit 8 and a text of 3 gets 5; zero or a negative setting
// means no limit. Callers must have checked that the repository exists.
void TKestGridStringEditor::ApplyMaxLength(QLineEdit &Box, int TextLength) const
{
    const int Setting = StringRepository()->GetMaxLength();
    const int Limit = Setting > 0 ? std::max(Setting, TextLength) : NoLengthLimit;
    if (Box.maxLength() != Limit)
        Box.setMaxLength(Limit);
}

void TKestGridStringEditor::RepositoryUpdated()
{
    QLineEdit *Box = Control();
    if (!Box || !StringRepository())
        return;
    TUpdateBracket Bracket(*this);
    const TKestGridStringEditorRepository &Settings = *StringRepository();
    const QLineEdit::EchoMode Echo = Settings.GetPasswordEchoMode() ? QLineEdit::Password : QLineEdit::Normal;
    if (Box->echoMode() != Echo)
        Box->setEchoMode(Echo);
    // Measured on the text now in the box, so lowering the setting during an edit doesn't cut what
    // is already there.
    ApplyMaxLength(*Box, int(Box->text().size()));
    if (Box->isEnabled() != Settings.GetEnabled())
        Box->setEnabled(Settings.GetEnabled());
    const Qt::Alignment Alignment = ToQtAlignment(Settings.GetAlignment(), Settings.GetVerticalAlignment());
    if (Box->alignment() != Alignment)
        Box->setAlignment(Alignment);
}

Variant TKestGridStringEditor::ControlValue() const
{
    return Control() ? Variant(Control()->text()) : Variant();
}

void TKestGridStringEditor::SetValueToControl(const Variant &Value)
{
    QLineEdit *Box = Control();
    if (!Box || !StringRepository())
        return;
    TUpdateBracket Bracket(*this);
    const QString Text = SafeVariantText(Value);
    // Setting the same text again would also clear the undo history and move the cursor to the
    // end.
    if (Variant(Box->text()) == Value)
        return; // the user's selection stays
    // Must come before setText, which would cut the new text at the limit left from the previous
    // value.
    ApplyMaxLength(*Box, int(Text.size()));
    Box->setText(Text);
    if (StringRepository()->GetAutoSelect())
        Box->selectAll();
}

QString TKestGridStringEditor::CellText(const Variant &Value) const
{
    QString Text = SafeVariantText(Value);
    const TKestGridStringEditorRepository *Settings = StringRepository();
    if (!Settings)
        return Text;
    // The whole stored text: a size limits typing, not what the cell shows.
    if (Settings->GetPasswordEchoMode()) {
        // The style supplies the mask character, as it does for a line edit in password mode. One
        // is drawn per QChar, so "abc" shows three and the length stays visible.
        const QChar Mask(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
        Text = QString(Text.size(), Mask);
    }
    return Text;
}

void TKestGridStringEditor::PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option)
{
    // Drawing comes first, so that a tooltip need noted during it is cleared afterwards in
    // password mode.
    DrawCellText(Painter, Option, CellText(GetContextValue()));
    if (StringRepository() && StringRepository()->GetPasswordEchoMode())
        ClearNeedToolTip(); // a tooltip would show the password
}

void TKestGridStringEditor::MouseOverEvent(const TPoint &)
{
    if (!IsEditMode() && StringRepository() && StringRepository()->IsHLink())
        SetMouseCursor(crHandPoint);
}

void TKestGridStringEditor::MouseOutEvent()
{
    // Same condition as in MouseOverEvent, so cells that don't show the hand leave the cursor
    // alone.
    if (!IsEditMode() && StringRepository() && StringRepository()->IsHLink())
        RestoreArrowCursor();
}
