/*
 * Backs a filter popup's checklist: a flat table with a check column and a text column, one row
 * per column value. The rows live in one of two forms, and HoldsList() tells which: a compact one
 * of keys, texts and check flags, or a vector of full DataItem records. SetList() loads the
 * compact form, and the row accessors read either form, building values and titles on request.
 * Calling Items() or editing a title converts to full records, and the rows stay that way until
 * the next load. The grid-facing methods pass through RowAt() and then those accessors.
 */
#include "KestGridFilterValueModel.h"

#include "KestAssert.h"
#include "KestField.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridCheckBoxEditor.h"

#include <algorithm>

std::vector<TKestGridFilterValueModel::DataItem> &TKestGridFilterValueModel::Items()
{
    MakeItems();
    return FValues;
}

// Converts the storage too, although it is const, so even a read through here gives up the compact
// form.
const std::vector<TKestGridFilterValueModel::DataItem> &TKestGridFilterValueModel::Items() const
{
    MakeItems();
    return FValues;
}

// Rows are ordered blank first, then keys, then texts. A null Blank means there is no blank row.
void TKestGridFilterValueModel::SetList(const Variant *Blank, std::vector<int64_t> Keys, TMakeValue MakeValue,
                                        TTextRows Texts, bool HoldsTexts)
{
    KEST_ASSERT(MakeValue || Keys.empty());
    FValues.clear();
    FHasBlank = Blank != nullptr;
    FBlank = Blank ? *Blank : Variant();
    // One flag per row, all unchecked: a blank, 3 keys and 2 texts give 6. The sizes must be read
    // before Keys and Texts are moved from below.
    FActive.assign(Keys.size() + Texts.Size() + (FHasBlank ? 1 : 0), 0);
    FKeys = std::move(Keys);
    FMakeValue = MakeValue;
    FTexts = std::move(Texts);
    FHoldsTexts = HoldsTexts;
}

void TKestGridFilterValueModel::SetNumbers(const Variant *Blank, std::vector<int64_t> Keys, TMakeValue MakeValue)
{
    KEST_ASSERT(MakeValue);
    SetList(Blank, std::move(Keys), MakeValue, {}, false);
}

void TKestGridFilterValueModel::SetTexts(const Variant *Blank, TTextRows Texts)
{
    // A null MakeValue is fine here because Value() and Title() call it only for rows that fall
    // among the keys.
    SetList(Blank, {}, nullptr, std::move(Texts), true);
}

void TKestGridFilterValueModel::SetNumbersAndTexts(const Variant *Blank, std::vector<int64_t> Keys,
                                                   TMakeValue MakeValue, TTextRows Texts)
{
    KEST_ASSERT(MakeValue);
    SetList(Blank, std::move(Keys), MakeValue, std::move(Texts), true);
}

// Does nothing once the rows are full records, so callers may call it freely.
void TKestGridFilterValueModel::MakeItems() const
{
    if (!HoldsList())
        return;
    // Built in a local vector because Count() and Value() still read the compact fields during the
    // loop; those may be cleared only after it ends.
    std::vector<DataItem> Items;
    Items.reserve(Count());
    for (size_t Row = 0; Row < Count(); ++Row) {
        Variant V = Value(Row);
        QString Title = FilterValueTitle(V);
        Items.push_back({FActive[Row] != 0, std::move(Title), std::move(V)});
    }
    FValues = std::move(Items);
    FKeys = {};
    FTexts = {};
    FActive = {};
    FHasBlank = false;
    FBlank = Variant();
    FMakeValue = nullptr;
    FHoldsTexts = false;
}

size_t TKestGridFilterValueModel::Count() const
{
    return HoldsList() ? FActive.size() : FValues.size();
}

bool TKestGridFilterValueModel::IsActive(size_t Row) const
{
    // A row out of range reads as unchecked, and SetActive() ignores it.
    if (Row >= Count())
        return false;
    return HoldsList() ? FActive[Row] != 0 : FValues[Row].active;
}

void TKestGridFilterValueModel::SetActive(size_t Row, bool Active)
{
    if (Row >= Count())
        return;
    if (HoldsList())
        FActive[Row] = Active ? 1 : 0;
    else
        FValues[Row].active = Active;
}

void TKestGridFilterValueModel::SetAllActive(bool Active)
{
    if (HoldsList())
        std::fill(FActive.begin(), FActive.end(), uint8_t(Active ? 1 : 0));
    // In compact form this loop has nothing to visit, since SetList() emptied FValues.
    for (DataItem &Item : FValues)
        Item.active = Active;
}

Variant TKestGridFilterValueModel::Value(size_t Row) const
{
    if (Row >= Count())
        return Variant();
    if (!HoldsList())
        return FValues[Row].value;
    if (FHasBlank && Row == 0)
        return FBlank;
    // Row 0 has already returned when there is a blank, so the subtraction cannot wrap. With a
    // blank, 3 keys and 2 texts, row 4 gives index 3, which is past the keys and so reads
    // FTexts[0].
    const size_t Index = Row - (FHasBlank ? 1 : 0);
    return Index < FKeys.size() ? FMakeValue(FKeys[Index]) : Variant(FTexts[Index - FKeys.size()]);
}

QString TKestGridFilterValueModel::Title(size_t Row) const
{
    if (Row >= Count())
        return QString();
    if (!HoldsList())
        return FValues[Row].title;
    // The blank row shows an empty title here, without going through FilterValueTitle().
    if (FHasBlank && Row == 0)
        return QString();
    const size_t Index = Row - (FHasBlank ? 1 : 0);
    return Index < FKeys.size() ? FilterValueTitle(FMakeValue(FKeys[Index])) : FTexts[Index - FKeys.size()];
}

bool TKestGridFilterValueModel::HasIndex(int, int, const TModelIndex &)
{
    // Accepts any position; the range check happens later, in RowAt().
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
    // Rows have no children, so a valid parent reports zero rows and columns.
    return Parent.IsValid() ? 0 : int(Count());
}

int TKestGridFilterValueModel::GetColumnCount(const TModelIndex &Parent)
{
    return Parent.IsValid() ? 0 : 2;
}

bool TKestGridFilterValueModel::HasChildren(const TModelIndex &)
{
    return false;
}

// Returns -1 unless the index belongs to this model and lies within its rows and two columns.
// GetData() and SetData() rely on this check before casting the row to size_t.
int TKestGridFilterValueModel::RowAt(const TModelIndex &Index) const
{
    if (!Index.IsValid() || Index.M != this || Index.Row < 0 || size_t(Index.Row) >= Count()
        || Index.Column < CheckColumn || Index.Column > TextColumn)
        return -1;
    return Index.Row;
}

bool TKestGridFilterValueModel::GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role)
{
    // Cleared first, so the caller gets an empty value whenever the result is false.
    Value = Variant();
    const int Row = RowAt(Index);
    if (Row < 0)
        return false;
    switch (Role) {
    case DisplayRole:
    case EditRole:
        Value = Index.Column == CheckColumn ? Variant(IsActive(size_t(Row))) : Variant(Title(size_t(Row)));
        return true;
    case CheckStateRole:
        if (Index.Column != CheckColumn)
            return false;
        Value = Variant(IsActive(size_t(Row)));
        return true;
    default:
        return false;
    }
}

bool TKestGridFilterValueModel::SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role)
{
    const int Row = RowAt(Index);
    if (Row < 0 || Role != EditRole)
        return false;
    if (Index.Column == CheckColumn)
        SetActive(size_t(Row), VariantToCheckState(Value));
    else
        Items()[size_t(Row)].title = SafeVariantText(Value);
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
    // Only the check column is offered for editing, though SetData() also accepts the text column.
    if (Index.Column == CheckColumn)
        Flags.Include(ItemEditable);
    return Flags;
}

// SetList(), SetActive() and SetData() raise no events themselves; this is where the model
// announces a change, first the warning and then the reset.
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
    // Refuses quietly like RemoveRows(), whereas the column removals below assert.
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
