/*
 * Builds the editors for cells whose picture or text is edited in a combo edit's popup. Each
 * repository sets its kind's icon and centring and creates the matching editor. A cell value goes
 * into the control through SetValueToControl; a change in the popup comes back through
 * ComboDataChange, which hands the control's content to ControlValueChanged. Both directions do
 * nothing while no control exists. DrawCentredIcon paints the cell itself.
 */
#include "KestGridComboEditors.h"

#include <algorithm>

#include "KestPainter.h"
#include "KestPictureData.h"
#include "KestResources.h"
#include "KestTextRoutines.h"

TKestGridPictureComboBoxEditorRepository::TKestGridPictureComboBoxEditorRepository()
{
    SetIcon(LoadDataGridBitmap(QStringLiteral("grid_cbimageicon_png")));
    SetAlignment(taCenter);
    SetVerticalAlignment(taVerticalCenter);
    SetKindDefaultValues(Variant(QByteArray()), Variant(QByteArray()));
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridPictureComboBoxEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridPictureComboBoxEditor>();
}

TKestGridComboBoxMemoEditorRepository::TKestGridComboBoxMemoEditorRepository()
{
    SetIcon(LoadDataGridBitmap(QStringLiteral("grid_cbtexticon_png")));
    SetAlignment(taCenter);
    SetVerticalAlignment(taVerticalCenter);
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridComboBoxMemoEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridComboBoxMemoEditor>();
}

// --- editors ---------------------------------------------------------------------------

void TKestGridPictureComboBoxEditor::SetValueToControl(const Variant &Value)
{
    TKestPictureComboEdit *Combo = Control();
    if (!Combo)
        return;
    TUpdateBracket Bracket(*this);
    // An empty value leaves the picture the combo edit shows.
    const QByteArray Data = PictureBytes(Value);
    // The test is on the picture's size, not the byte count, so bytes that yield no size are also
    // passed over.
    if (!PictureSize(Data).isEmpty())
        Combo->SetBitmap(Data);
}

void TKestGridPictureComboBoxEditor::ComboDataChange()
{
    if (TKestPictureComboEdit *Combo = Control())
        ControlValueChanged(Variant(Combo->GetBitmap()), false);
}

bool TKestGridPictureComboBoxEditor::HoldsValue(const Variant &Value) const
{
    // The same test as in SetValueToControl; on false, PaintEvent returns before drawing the icon.
    return !PictureSize(PictureBytes(Value)).isEmpty();
}

Variant TKestGridPictureComboBoxEditor::ControlValue() const
{
    return Control() ? Variant(Control()->GetBitmap()) : Variant();
}

TKestMemoComboEdit *TKestGridComboBoxMemoEditor::MakeControl(QWidget *Parent)
{
    // The base call sets up the buttons and the OnDataChange hook, so an override that skipped it
    // would lose both.
    TKestMemoComboEdit *Combo = TKestGridComboEditor::MakeControl(Parent);
    GuardTextPaste(Combo->GetMemo()); // the memo in its popup
    return Combo;
}

void TKestGridComboBoxMemoEditor::RepositoryUpdated()
{
    // The unchecked cast relies on this editor being created by a repository derived from the memo
    // one.
    const auto *Settings = static_cast<const TKestGridMemoEditorRepository *>(Repository());
    // A negative length is raised to 0.
    if (TKestMemoComboEdit *Combo = Control(); Combo && Settings)
        Combo->GetMemo()->SetMaxLength(std::max(0, Settings->GetMaxLength()));
}

void TKestGridComboBoxMemoEditor::SetValueToControl(const Variant &Value)
{
    TKestMemoComboEdit *Combo = Control();
    if (!Combo)
        return;
    TUpdateBracket Bracket(*this);
    Combo->SetText(SafeVariantText(Value));
}

void TKestGridComboBoxMemoEditor::ComboDataChange()
{
    if (TKestMemoComboEdit *Combo = Control())
        ControlValueChanged(Variant(Combo->GetText()), true);
}

Variant TKestGridComboBoxMemoEditor::ControlValue() const
{
    return Control() ? Variant(Control()->GetText()) : Variant();
}

void DrawCentredIcon(TKestPainter &Painter, const QImage &Icon, const TRect &R, TAlphaColor Color)
{
    if (Icon.isNull())
        return;
    // TintBitmap works on this copy, which keeps the caller's icon untouched for later paints.
    QImage Tinted = Icon;
    // The mask drops alpha: opaque black 0xFF000000 gives 0 and skips the tint, while 0xFF0000FF
    // gives 0xFF and is tinted.
    if ((Color & 0x00FFFFFF) != 0)
        TintBitmap(Tinted, Color);
    Painter.DrawBitmap(AlignSizeInRect(taCenter, taVerticalCenter, TSize(Icon.width(), Icon.height()), R).TopLeft(),
                       Tinted, true);
}
