#pragma once

// The values behind the column filter popup's list: one row per distinct value of a
// column, a check column (the value is chosen) and a text column (the value as text).
// A flat two-column model that a table view shows and edits; the popup fills its rows
// directly, so the row and column operations of the model contract, header edits and
// Revert are programming errors here (they assert). Only row removal is refused instead:
// the values grid offers none (CanRemoveRows), and a key in the popup must never come to
// an assertion.
//
// Two forms of the same rows: items (a check, a title and a value each), or a list with
// a check byte per row: numbers kept as one 64-bit key per row, whose values and titles
// are made when a row is asked for, then texts, each its own title and value. A column
// of a million distinct numbers then takes 9 MB instead of a million items, and the
// values grid, which asks only for the rows it shows, formats only those. Items() turns
// a list into items first; the row accessors (Count, IsActive, Value, Title) serve both
// forms without that.
//
//   column   display / edit role       role 10   flags
//   0        active (Boolean)          active    selectable, editable, checkable, enabled
//   1        title (string)            -         selectable, checkable, enabled

#include "KestGridModel.h"

#include <QString>

#include <cstdint>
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
    // The value of a number list's key.
    using TMakeValue = Variant (*)(int64_t Key);
    // Texts in a listed order: the I-th is Texts[Order[I]], or Texts[I] where Order is
    // empty. A list sorted from the texts as they were read can leave them where they lie.
    struct TTextRows
    {
        std::vector<QString> Texts;
        std::vector<uint32_t> Order;

        size_t Size() const { return Order.empty() ? Texts.size() : Order.size(); }
        const QString &operator[](size_t I) const { return Order.empty() ? Texts[I] : Texts[Order[I]]; }
    };

    static constexpr int CheckColumn = 0;
    static constexpr int TextColumn = 1;

    TKestGridFilterValueModel() = default;

    // The rows as items (a list of numbers becomes items here, once).
    std::vector<DataItem> &Items();
    const std::vector<DataItem> &Items() const;
    // The rows as a list of numbers: Blank first when there is one, then one row per key
    // in the order given, MakeValue(Key) being its value and the value's text its title;
    // all unchecked.
    void SetNumbers(const Variant *Blank, std::vector<int64_t> Keys, TMakeValue MakeValue);
    bool HoldsNumbers() const { return FMakeValue != nullptr; }
    // The rows as a list of texts: Blank first when there is one, then one row per text
    // in the listed order of Texts, the text its value and its title; all unchecked.
    void SetTexts(const Variant *Blank, TTextRows Texts);
    bool HoldsTexts() const { return FHoldsTexts; }
    // Both: Blank, the numbers' rows, then the texts' rows.
    void SetNumbersAndTexts(const Variant *Blank, std::vector<int64_t> Keys, TMakeValue MakeValue, TTextRows Texts);

    // The rows in either form.
    size_t Count() const;
    bool IsActive(size_t Row) const;
    void SetActive(size_t Row, bool Active);
    void SetAllActive(bool Active);
    Variant Value(size_t Row) const;
    QString Title(size_t Row) const;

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
    // The row of a valid index of this model; -1 for any other index.
    int RowAt(const TModelIndex &Index) const;
    void MakeItems() const;
    // A list of numbers or texts rather than items.
    bool HoldsList() const { return FMakeValue || FHoldsTexts; }
    void SetList(const Variant *Blank, std::vector<int64_t> Keys, TMakeValue MakeValue, TTextRows Texts,
                 bool HoldsTexts);

    // Items, or the list of numbers (FMakeValue set) and texts (FHoldsTexts) with its
    // blank row and checks.
    mutable std::vector<DataItem> FValues;
    mutable std::vector<int64_t> FKeys;
    mutable TTextRows FTexts;
    mutable bool FHoldsTexts = false;
    mutable std::vector<uint8_t> FActive;
    mutable bool FHasBlank = false;
    mutable Variant FBlank;
    mutable TMakeValue FMakeValue = nullptr;
};
