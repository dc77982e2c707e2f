/*
 * Edits a foreign key through a combo box filled from the relation model of the column's binding.
 * SetValueToControl() rebuilds the list when a value is fed and keeps the relation row as each
 * entry's item data. A choice comes back through currentIndexChanged to ComboChanged(), where
 * GetItemValue() goes from the entry to its row and from the row to the key that
 * ControlValueChanged() gets. Feeding moves the current index too, so it runs inside a
 * TUpdateBracket, and ComboChanged() does nothing while IsContextUpdating().
 */
#include "KestGridLookupComboBoxEditor.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include "KestGridModelDataBinding.h"

TKestGridLookupComboBoxEditorRepository::TKestGridLookupComboBoxEditorRepository()
{
    SetKindDefaultValues(Variant(QString()), Variant(0));
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridLookupComboBoxEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridLookupComboBoxEditor>();
}

// --- editor ----------------------------------------------------------------------------

TKestGridLookupComboBox::TKestGridLookupComboBox(QWidget *Parent) : QComboBox(Parent)
{
    // An open list gets its key presses in the view, not in the combo box, so they are caught
    // there.
    view()->installEventFilter(this);
}

bool TKestGridLookupComboBox::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == view() && Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        if (Key->key() == Qt::Key_Up && Key->modifiers() == Qt::AltModifier) {
            hidePopup();
            return true;
        }
        // Enter takes the highlighted item and closes the list, also before any arrow key
        // made it the view's current one.
        if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
            QModelIndex Chosen = view()->currentIndex();
            if (!Chosen.isValid() && view()->selectionModel() && !view()->selectionModel()->selectedIndexes().isEmpty())
                Chosen = view()->selectionModel()->selectedIndexes().front();
            hidePopup();
            // A disabled or missing item only closes the list. Choosing the entry that is already
            // current emits no currentIndexChanged, so it stores nothing.
            if (Chosen.isValid() && (Chosen.flags() & Qt::ItemIsEnabled))
                setCurrentIndex(Chosen.row());
            return true;
        }
    }
    return QComboBox::eventFilter(Watched, Event);
}

QComboBox *TKestGridLookupComboBoxEditor::MakeControl(QWidget *Parent)
{
    auto *Box = new TKestGridLookupComboBox(Parent);
    Box->setEditable(false);
    QObject::connect(Box, &QComboBox::currentIndexChanged, Box, [this](int Index) { ComboChanged(Index); });
    return Box;
}

void TKestGridLookupComboBoxEditor::RepositoryUpdated()
{
    QComboBox *Box = Control();
    if (!Box || !Repository())
        return;
    TUpdateBracket Bracket(*this);
    if (Box->isEnabled() != Repository()->GetEnabled())
        Box->setEnabled(Repository()->GetEnabled());
}

TKestGridModelDataBinding *TKestGridLookupComboBoxEditor::LookupBinding(TKestModelAbstract *&Relation) const
{
    // Cleared first, so that a caller never finds a leftover model beside a nullptr result.
    Relation = nullptr;
    TKestGridModelDataBinding *Binding = GetSite() ? GetSite()->GetDataBinding() : nullptr;
    if (!Binding || Binding->GetRelationMode() != ForeignKeyRelation)
        return nullptr;
    Relation = Binding->GetRelationModel();
    return Relation ? Binding : nullptr;
}

void TKestGridLookupComboBoxEditor::SetValueToControl(const Variant &Value)
{
    QComboBox *Box = Control();
    if (!Box)
        return;
    TUpdateBracket Bracket(*this);
    TKestModelAbstract *Relation = nullptr;
    TKestGridModelDataBinding *Binding = LookupBinding(Relation);
    if (!Binding || !(Value.IsOrdinal() || Value.IsEmptyOrNull()))
        return;
    // clear() and the first addItem() into an empty box can both move the current index; the
    // bracket above marks those signals as a feed, not a choice.
    Box->clear();
    const TModelIndex Parent = Binding->GetRelationParentIndex();
    const int TextColumn = Binding->GetForeignColumnMapping(DisplayRole);
    const int Rows = Relation->GetRowCount(Parent);
    for (int Row = 0; Row < Rows; ++Row) {
        Variant Text;
        // With rows 0, 1 and 2 where row 1 gives no text, the box holds entries 0 and 1 with the
        // data 0 and 2.
        if (Relation->GetData(Relation->CreateIndex(Row, TextColumn, Parent), Text, DisplayRole))
            Box->addItem(SafeVariantText(Text), Row);
    }
    const TModelIndex Found = Value.IsOrdinal() ? Binding->FindRelationModelIndex(Value) : TModelIndex::Null();
    // findData() goes from the relation row to the entry and gives -1, nothing chosen, for a row
    // that added no entry.
    Box->setCurrentIndex(Found.IsValid() ? Box->findData(Found.Row) : -1);
}

bool TKestGridLookupComboBoxEditor::GetItemValue(int ItemIndex, Variant &Value) const
{
    QComboBox *Box = Control();
    if (!Box || ItemIndex < 0 || ItemIndex >= Box->count())
        return false;
    TKestModelAbstract *Relation = nullptr;
    // Outside edit mode, or without a lookup, the entry's own index is the value.
    TKestGridModelDataBinding *Binding = IsEditMode() ? LookupBinding(Relation) : nullptr;
    if (!Binding) {
        Value = Variant(ItemIndex);
        return true;
    }
    const int Row = Box->itemData(ItemIndex).toInt();
    const TModelIndex Key =
        Relation->CreateIndex(Row, Binding->GetForeignKeyColumn(), Binding->GetRelationParentIndex());
    Variant Read;
    if (!Relation->GetData(Key, Read, Binding->GetforeignKeyRole()))
        return false; // a row that gives no key stores nothing
    Value = Read;
    return true;
}

// Null for no entry: a key the list does not hold shows as none.
Variant TKestGridLookupComboBoxEditor::ControlValue() const
{
    if (!Control())
        return Variant();
    // GetItemValue() leaves Value alone when it fails, so this Null remains for index -1 or a row
    // without a key.
    Variant Value = Variant::Null();
    GetItemValue(Control()->currentIndex(), Value);
    return Value;
}

void TKestGridLookupComboBoxEditor::ComboChanged(int ItemIndex)
{
    if (IsContextUpdating())
        return;
    Variant Value;
    if (GetItemValue(ItemIndex, Value))
        ControlValueChanged(Value, true);
}
