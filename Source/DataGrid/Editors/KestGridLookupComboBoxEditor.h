#pragma once

// The lookup kind edits a foreign key. The cell shows the looked-up text (the binding's
// display value); in edit mode a QComboBox lists the rows of the binding's relation model
// by their display column, and choosing an entry stores that row's key.
//
// Each entry keeps its relation row, so rows that give no text (and add no entry) cannot
// shift which key an entry stands for. Only ordinal keys (integers, Boolean) are looked
// up; a cell without a key yet (Null or empty) lists the rows with none chosen. A column
// without a foreign-key relation lists nothing, and nothing chosen changes nothing.

#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"

#include <QComboBox>

class TKestGridLookupComboBoxEditorRepository : public TKestGridEditorRepository
{
public:
    TKestGridLookupComboBoxEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
    // Kept for the application; the list is never editable.
    bool IsComboBoxEditable() const { return FComboBoxEditable; }
    void SetComboBoxEditable(bool Editable) { FComboBoxEditable = Editable; }

private:
    bool FComboBoxEditable = false;
};

// The editor's box: its open list closes on Alt+Up as on Alt+Down and F4, as every
// drop-down of the grid's editors does.
class TKestGridLookupComboBox : public QComboBox
{
public:
    explicit TKestGridLookupComboBox(QWidget *Parent);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

class TKestGridLookupComboBoxEditor : public TKestGridControlEditor<QComboBox>
{
public:
    void RepositoryUpdated() override;
    // The key of the entry at ItemIndex; False (Value untouched) when there is none.
    bool GetItemValue(int ItemIndex, Variant &Value) const;

protected:
    QComboBox *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;

private:
    void ComboChanged(int ItemIndex);
    // The binding with its relation model, or nullptr for a column without a lookup.
    TKestGridModelDataBinding *LookupBinding(TKestModelAbstract *&Relation) const;
};
