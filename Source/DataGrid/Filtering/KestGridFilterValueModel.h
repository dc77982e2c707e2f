#pragma once

// The values behind the column filter popup's list: one row per distinct value of a
// column, a check column (the value is chosen) and a text column (the value as text).
// A flat two-column model that a table view shows and edits; the popup fills its rows
// directly, so the row and column operations of the model contract, header edits and
// Revert are programming errors here (they assert). Only row removal is refused instead:
// the values grid offers none (CanRemoveRows), and a key in the popup must never come to
// an assertion.
//
//   column   display / edit role       role 10   flags
//   0        active (Boolean)          active    selectable, editable, checkable, enabled
//   1        title (string)            -         selectable, checkable, enabled

#include "KestGridModel.h"

#include <QString>

#include <vector>

class TKestGridFilterValueModel : public TKestModelAbstract
{
public:
    struct DataItem
    {
        bool active = false;
        QString title;
        Variant value; // the column value the title stands for; not reachable through the model
    };

    static constexpr int CheckColumn = 0;
    static constexpr int TextColumn = 1;

    TKestGridFilterValueModel() = default;

    std::vector<DataItem> &Items() { return FValues; }
    const std::vector<DataItem> &Items() const { return FValues; }

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override;
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override;
    TModelIndex GetParent(const TModelIndex &Child) override;
    int GetRowCount(const TModelIndex &Parent) override;
    int GetColumnCount(const TModelIndex &Parent) override;
    bool HasChildren(const TModelIndex &Parent) override;
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override;
    bool SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role) override;
    Variant GetHeaderData(int Section, int Reserved, TModelItemDataRole Role) override;
    bool SetHeaderData(int Section, int Reserved, const Variant &Value) override;
    bool InsertRow(int Row, const TModelIndex &Parent) override;
    bool InsertColumns(int Column, int Count, const TModelIndex &Parent) override;
    bool InsertColumn(int Column, const TModelIndex &Parent) override;
    bool RemoveRows(int Row, int Count, const TModelIndex &Parent) override;
    bool RemoveRow(int Row, const TModelIndex &Parent) override;
    bool CanRemoveRows(const TModelIndex &) override { return false; }
    bool RemoveColumns(int Column, int Count, const TModelIndex &Parent) override;
    bool RemoveColumn(int Column, const TModelIndex &Parent) override;
    TModelItemFlags GetFlags(const TModelIndex &Index) override;
    bool Submit() override { return true; }
    void Revert() override;
    void Reset() override;

private:
    // The item of a valid index of this model; nullptr for any other index.
    DataItem *ItemAt(const TModelIndex &Index);

    std::vector<DataItem> FValues;
};
