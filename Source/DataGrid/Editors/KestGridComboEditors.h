#pragma once

// The picture combo and memo combo kinds keep a large value out of the cell: the cell
// shows only the repository's icon, centred, and in edit mode a combo edit drops down a
// popup (Ok and Cancel, no Close) in which the value is edited. The edited value reaches
// the editor only when the popup closes with a changed content; Cancel changes nothing.
// The memo combo keeps the memo settings and the memo's height hint.
//
// When edit mode ends, the combo edit is cut loose first (no event from its popup), then
// freed on the next idle turn, so that a change posted from inside its popup's handlers
// never frees the control under them.

#include "KestComboEdit.h"
#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestGridMemoEditor.h"

class TKestGridPictureComboBoxEditorRepository : public TKestGridEditorRepository
{
public:
    TKestGridPictureComboBoxEditorRepository();
    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
};

class TKestGridComboBoxMemoEditorRepository : public TKestGridMemoEditorRepository
{
public:
    TKestGridComboBoxMemoEditorRepository();
    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
};

// What both kinds share: the icon painting, the combo edit's buttons and its teardown.
template <class TComboEdit>
class TKestGridComboEditor : public TKestGridControlEditor<TComboEdit>
{
public:
    // No repository setting reaches the combo edit.
    void RepositoryUpdated() override {}
    void PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option) override
    {
        if (!HoldsValue(this->GetContextValue()))
            return;
        if (const TKestGridEditorRepository *Settings = this->Repository())
            DrawCentredIcon(Painter, Settings->GetIcon(), this->GetSite() ? this->GetSite()->GetGeometry() : Option.Rect,
                            CellTextColor(Option));
    }

protected:
    TComboEdit *MakeControl(QWidget *Parent) override
    {
        auto *Combo = new TComboEdit(Parent);
        Combo->SetOkButtonVisible(true);
        Combo->SetCancelButtonVisible(true);
        Combo->SetCrossButtonVisible(false);
        Combo->OnDataChange = [this](QObject *) { ComboDataChange(); };
        return Combo;
    }
    void FreeControl(TComboEdit *Ended) override
    {
        Ended->OnDataChange = nullptr;
        Ended->ClosePopup();
        FreeControlLater(Ended);
    }
    virtual void ComboDataChange() = 0;
    // Whether the cell shows its icon for Value: the memo combo's whatever the text.
    virtual bool HoldsValue(const Variant &) const { return true; }
};

class TKestGridPictureComboBoxEditor : public TKestGridComboEditor<TKestPictureComboEdit>
{
protected:
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;
    void ComboDataChange() override;
    // The icon tells a cell with a picture from an empty one, which shows nothing.
    bool HoldsValue(const Variant &Value) const override;
};

class TKestGridComboBoxMemoEditor : public TKestGridComboEditor<TKestMemoComboEdit>
{
public:
    // The memo in the popup keeps the field's size.
    void RepositoryUpdated() override;

protected:
    TKestMemoComboEdit *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;
    void ComboDataChange() override;
};

// Icon at its own size in the middle of R, drawn fast.
// The icon's black drawn in Color, so that it reads on the cell as its text does.
void DrawCentredIcon(TKestPainter &Painter, const QImage &Icon, const TRect &R, TAlphaColor Color);
