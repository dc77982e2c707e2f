#include "KestGridCheckBoxEditor.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TKestGridCheckBoxEditorRepository::TKestGridCheckBoxEditorRepository()
{
    SetEditorActivationPolicy({eaEatingKeyEvents, eaEatingMouseEvents, eaActivateByAnyEvents});
    SetAlignment(taCenter);
    SetKindDefaultValues(Variant(false), Variant(false));
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridCheckBoxEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridCheckBoxEditor>();
}

QString TKestGridCheckBoxEditorRepository::ValueToText(const Variant &Value) const
{
    return VariantToCheckState(Value) ? QStringLiteral("True") : QStringLiteral("False");
}

void TKestGridCheckBoxEditorRepository::SetTristate(bool Tristate)
{
    FTristate = Tristate;
    Changed();
}

void TKestGridCheckBoxEditorRepository::SetNativeStyle(bool NativeStyle)
{
    FNativeStyle = NativeStyle;
    Changed();
}

bool VariantToCheckState(const Variant &Value)
{
    if (Value.IsEmptyOrNull() || Value.IsBytes())
        return false;
    try {
        return Value.ToBoolean();
    } catch (const std::exception &) {
        return false;
    }
}

// --- control ---------------------------------------------------------------------------

void TKestGridCheckEdit::SetNativeStyle(bool NativeStyle)
{
    if (FNativeStyle == NativeStyle)
        return;
    FNativeStyle = NativeStyle;
    update();
}

void TKestGridCheckEdit::SetAlignment(Qt::Alignment Alignment)
{
    if (FAlignment == Alignment)
        return;
    FAlignment = Alignment;
    update();
}

QRect TKestGridCheckEdit::IndicatorRect() const
{
    QStyleOptionButton Option;
    initStyleOption(&Option);
    const QSize Size = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, this).size();
    return QStyle::alignedRect(layoutDirection(), FAlignment, Size, rect());
}

void TKestGridCheckEdit::paintEvent(QPaintEvent *)
{
    if (!FNativeStyle)
        return;
    QStyleOptionButton Option;
    initStyleOption(&Option);
    Option.rect = IndicatorRect();
    QStylePainter Painter(this);
    Painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, Option);
}

bool TKestGridCheckEdit::hitButton(const QPoint &Pos) const
{
    return IndicatorRect().contains(Pos);
}

// --- editor ----------------------------------------------------------------------------

TKestGridCheckBoxEditor::~TKestGridCheckBoxEditor()
{
    FCheckEdit.reset();
}

void TKestGridCheckBoxEditor::SetEditMode(bool Mode)
{
    if (IsEditMode() == Mode)
        return;
    // The base would create or free the box; here only the mode changes.
    TKestGridEditor::SetEditModeFlag(Mode);
}

QWidget *TKestGridCheckBoxEditor::GetCellWidget()
{
    if (!FCheckEdit)
        CreateEditModeContext();
    return FCheckEdit.get();
}

void TKestGridCheckBoxEditor::CreateEditModeContext()
{
    auto *Box = new TKestGridCheckEdit(ControlParent());
    FCheckEdit.reset(Box);
    QObject::connect(Box, &QCheckBox::toggled, Box, [this] { CheckChanged(); });
    RepositoryUpdated();
    SetValueToControl(GetContextValue());
}

void TKestGridCheckBoxEditor::DestroyEditModeContext()
{
    TKestGridEditor::DestroyEditModeContext();
    FCheckEdit.reset();
}

void TKestGridCheckBoxEditor::RepositoryUpdated()
{
    TKestGridCheckEdit *Box = FCheckEdit.get();
    const auto *Settings = static_cast<const TKestGridCheckBoxEditorRepository *>(Repository());
    if (!Box || !Settings)
        return;
    TUpdateBracket Bracket(*this);
    Box->SetNativeStyle(Settings->GetNativeStyle());
    Box->setEnabled(Settings->GetEnabled());
    Box->SetAlignment(ToQtAlignment(Settings->GetAlignment(), Settings->GetVerticalAlignment()));
}

void TKestGridCheckBoxEditor::UpdateContext(const Variant &Value)
{
    TUpdateBracket Bracket(*this);
    SetValueToControl(Value);
    TKestGridEditor::UpdateContext(Value);
}

void TKestGridCheckBoxEditor::SetValueToControl(const Variant &Value)
{
    if (!FCheckEdit)
        return;
    TUpdateBracket Bracket(*this);
    FCheckEdit->setChecked(VariantToCheckState(Value));
}

void TKestGridCheckBoxEditor::CheckChanged()
{
    if (IsContextUpdating())
        return;
    if (IsEditMode())
        ControlValueChanged(Variant(FCheckEdit->isChecked()), false);
    else
        SetValueToControl(GetContextValue()); // only the view's edit mode may change the value
}
