#include "KestGridFilterValueModel.h"

#include "KestAssert.h"
#include "KestField.h"
#include "KestGridCheckBoxEditor.h"

bool TKestGridFilterValueModel::HasIndex(int, int, const TModelIndex &)
{
    return true;
}

TModelIndex TKestGridFilterValueModel::CreateIndex(int Row, int Column, const TModelIndex &)
{
    return TModelIndex(this, Row, Column);
}

TModelIndex TKestGridFilterValueModel::GetParent(const TModelIndex &)
{
    return TModelIndex::Null();
}

int TKestGridFilterValueModel::GetRowCount(const TModelIndex &Parent)
{
    return Parent.IsValid() ? 0 : int(FValues.size());
}

int TKestGridFilterValueModel::GetColumnCount(const TModelIndex &Parent)
{
    return Parent.IsValid() ? 0 : 2;
}

bool TKestGridFilterValueModel::HasChildren(const TModelIndex &)
{
    return false;
}

TKestGridFilterValueModel::DataItem *TKestGridFilterValueModel::ItemAt(const TModelIndex &Index)
{
    if (!Index.IsValid() || Index.M != this || Index.Row < 0 || Index.Row >= int(FValues.size())
        || Index.Column < CheckColumn || Index.Column > TextColumn)
        return nullptr;
    return &FValues[size_t(Index.Row)];
}

bool TKestGridFilterValueModel::GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role)
{
    Value = Variant();
    const DataItem *Item = ItemAt(Index);
    if (!Item)
        return false;
    switch (Role) {
    case DisplayRole:
    case EditRole:
        Value = Index.Column == CheckColumn ? Variant(Item->active) : Variant(Item->title);
        return true;
    case CheckStateRole:
        if (Index.Column != CheckColumn)
            return false;
        Value = Variant(Item->active);
        return true;
    default:
        return false;
    }
}

bool TKestGridFilterValueModel::SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role)
{
    DataItem *Item = ItemAt(Index);
    if (!Item || Role != EditRole)
        return false;
    if (Index.Column == CheckColumn)
        Item->active = VariantToCheckState(Value);
    else
        Item->title = SafeVariantText(Value);
    return true;
}

Variant TKestGridFilterValueModel::GetHeaderData(int Section, int, TModelItemDataRole Role)
{
    if (Section != CheckColumn && Section != TextColumn)
        return Variant();
    switch (Role) {
    case DisplayRole: return Variant(Section == CheckColumn ? QStringLiteral("Boolean") : QStringLiteral("Integer"));
    case AlignmentRole: return Variant(0);
    case DataTypeRole: return Variant(int(Section == CheckColumn ? ftBoolean : ftString));
    default: return Variant();
    }
}

TModelItemFlags TKestGridFilterValueModel::GetFlags(const TModelIndex &Index)
{
    TModelItemFlags Flags{ItemSelectable, ItemUserCheckable, ItemEnabled};
    if (Index.Column == CheckColumn)
        Flags.Include(ItemEditable);
    return Flags;
}

void TKestGridFilterValueModel::Reset()
{
    AboutToBeResetEvent();
    ResetEvent();
}

// The popup fills the rows itself; the grid never calls these on this model.

bool TKestGridFilterValueModel::SetHeaderData(int, int, const Variant &)
{
    KEST_ASSERT(false);
    return false;
}

bool TKestGridFilterValueModel::InsertRow(int, const TModelIndex &)
{
    KEST_ASSERT(false);
    return false;
}

bool TKestGridFilterValueModel::InsertColumns(int, int, const TModelIndex &)
{
    KEST_ASSERT(false);
    return false;
}

bool TKestGridFilterValueModel::InsertColumn(int, const TModelIndex &)
{
    KEST_ASSERT(false);
    return false;
}

bool TKestGridFilterValueModel::RemoveRows(int, int, const TModelIndex &)
{
    return false; // the list holds the column's values: none is removed
}

bool TKestGridFilterValueModel::RemoveRow(int, const TModelIndex &)
{
    return false;
}

bool TKestGridFilterValueModel::RemoveColumns(int, int, const TModelIndex &)
{
    KEST_ASSERT(false);
    return false;
}

bool TKestGridFilterValueModel::RemoveColumn(int, const TModelIndex &)
{
    KEST_ASSERT(false);
    return false;
}

void TKestGridFilterValueModel::Revert()
{
    KEST_ASSERT(false);
}
