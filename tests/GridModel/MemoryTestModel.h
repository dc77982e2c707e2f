/*
 * Holds a flat table in FRows and answers reads either by copying a cell or by handing out a
 * pointer to it. A change to the stored rows goes in first and is announced afterwards through the
 * base class's events, so a listener already finds the new state. A replacement of all rows is
 * also announced beforehand. The public counters let a test measure how many cells were read and
 * how often a submit was tried.
 */
#pragma once

// A small in-memory table model for the controller tests: rows of variants, every
// change announced through the model events, and a Submit that can be made to fail.

#include "KestGridModel.h"

#include <typeinfo>
#include <vector>

class TMemoryTestModel : public TKestModelAbstract
{
public:
    using TRow = std::vector<Variant>;

    // The rows are taken as given: each must hold Columns cells, because reads check an index
    // against FColumns and not against the length of the row.
    explicit TMemoryTestModel(int Columns, std::vector<TRow> Rows = {}) : FColumns(Columns), FRows(std::move(Rows)) {}

    // Changes made from outside (as another control would), announced like the model's own.
    void SetCell(int Row, int Column, const Variant &Value)
    {
        // Row and Column must exist, since nothing checks them here. Unlike SetData, this leaves
        // PendingEdits alone.
        FRows[size_t(Row)][size_t(Column)] = Value;
        DataChangedEvent(CreateIndex(Row, Column, TModelIndex::Null()));
    }
    void InsertRowValues(int Row, TRow Values)
    {
        // Row may equal the row count, which appends. The row is stored before the event, so a
        // listener that reads it at once gets the new values.
        FRows.insert(FRows.begin() + Row, std::move(Values));
        InsertRowEvent(TModelIndex::Null(), Row);
    }
    const TRow &RowValues(int Row) const { return FRows[size_t(Row)]; }
    const std::vector<TRow> &AllRows() const { return FRows; }

    bool SubmitSucceeds = true;
    int Reads = 0; // cell reads so far
    int SubmitCalls = 0;
    // Raised by each successful SetData and set to zero by a successful Submit; a failed Submit
    // keeps the count.
    int PendingEdits = 0;

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        // The table has no child rows, so a valid parent has no cells at all.
        return Row >= 0 && Column >= 0 && Row < int(FRows.size()) && Column < FColumns && !Parent.IsValid();
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    TModelIndex GetParent(const TModelIndex &) override { return TModelIndex::Null(); }
    int GetRowCount(const TModelIndex &) override { return int(FRows.size()); }
    int GetColumnCount(const TModelIndex &) override { return FColumns; }
    bool HasChildren(const TModelIndex &) override { return false; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        // An index of another model, a cell out of range or a role other than these two is refused
        // before Value is touched, and is not counted in Reads.
        if (Index.M != this || !HasIndex(Index.Row, Index.Column, TModelIndex::Null())
            || (Role != DisplayRole && Role != EditRole))
            return false;
        ++Reads;
        Value = FRows[size_t(Index.Row)][size_t(Index.Column)];
        return true;
    }
    // The stored value in place; a derived model that reads differently goes through its
    // GetData.
    bool GetDataRef(const TModelIndex &Index, TModelItemDataRole Role, Variant &Buffer, const Variant *&Value) override
    {
        // The exact type is compared, so even a derived class that overrides nothing takes the
        // base route.
        if (typeid(*this) != typeid(TMemoryTestModel) || Index.M != this
            || !HasIndex(Index.Row, Index.Column, TModelIndex::Null()) || (Role != DisplayRole && Role != EditRole))
            return TKestModelAbstract::GetDataRef(Index, Role, Buffer, Value);
        ++Reads;
        // Points into FRows, so it holds only until the cell is written or rows are inserted,
        // removed or replaced.
        Value = &FRows[size_t(Index.Row)][size_t(Index.Column)];
        return true;
    }
    // The stored values of a column in place, counted as reads one by one.
    void GetColumnDataRefs(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                           TKestModelValueRefs &Refs) override
    {
        if (typeid(*this) != typeid(TMemoryTestModel) || Column < 0 || Column >= FColumns || Parent.IsValid()
            || (Role != DisplayRole && Role != EditRole)) {
            TKestModelAbstract::GetColumnDataRefs(Column, Rows, Parent, Role, Refs);
            return;
        }
        Refs.Reset(Rows.size());
        for (size_t I = 0; I < Rows.size(); ++I)
            if (Rows[I] >= 0 && Rows[I] < int(FRows.size())) {
                ++Reads;
                Refs.SetStored(I, &FRows[size_t(Rows[I])][size_t(Column)]);
            }
    }
    bool SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role) override
    {
        if (Index.M != this || !HasIndex(Index.Row, Index.Column, TModelIndex::Null()))
            return false;
        // The role is not looked at: a write in any role lands in the one stored value that both
        // readable roles share.
        FRows[size_t(Index.Row)][size_t(Index.Column)] = Value;
        ++PendingEdits;
        DataChangedEvent(Index);
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole Role) override
    {
        // The section alone makes the text, so column 2 and row 2 both give "c2".
        if (Role == DisplayRole || Role == TitleRole)
            return Variant(QStringLiteral("c%1").arg(Section));
        return Variant();
    }
    bool SetHeaderData(int, int, const Variant &) override { return false; }
    bool InsertRow(int Row, const TModelIndex &Parent) override
    {
        // Row equal to the row count is allowed and appends.
        if (Row < 0 || Row > int(FRows.size()))
            return false;
        // Fills the row with FColumns empty variants. InsertRowValues sends the event, so sending
        // another here would announce the row twice.
        InsertRowValues(Row, TRow(size_t(FColumns)));
        return true;
    }
    bool InsertColumns(int, int, const TModelIndex &) override { return false; }
    bool InsertColumn(int, const TModelIndex &) override { return false; }
    bool RemoveRows(int Row, int Count, const TModelIndex &Parent) override
    {
        if (Row < 0 || Count <= 0 || Row + Count > int(FRows.size()))
            return false;
        FRows.erase(FRows.begin() + Row, FRows.begin() + Row + Count);
        // The last row is inclusive: removing 3 rows from row 3 reports 3 to 5. The rows are gone
        // by then, so these are the old numbers.
        RemoveRowsEvent(TModelIndex::Null(), Row, Row + Count - 1);
        return true;
    }
    bool RemoveRow(int Row, const TModelIndex &Parent) override { return RemoveRows(Row, 1, Parent); }
    bool RemoveColumns(int, int, const TModelIndex &) override { return false; }
    bool RemoveColumn(int, const TModelIndex &) override { return false; }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemSelectable, ItemEditable}; }
    bool Submit() override
    {
        ++SubmitCalls;
        // The failing path leaves a text for GetLastError and has already been counted in
        // SubmitCalls.
        if (!SubmitSucceeds) {
            FLastError = QStringLiteral("disk full");
            return false;
        }
        PendingEdits = 0;
        return true;
    }
    void Revert() override {}
    void Reset() override
    {
        AboutToBeResetEvent();
        ResetEvent();
    }
    void ReplaceAll(std::vector<TRow> Rows)
    {
        // Sent while FRows still holds the old rows; swapping first would leave listeners no
        // chance to read them.
        AboutToBeResetEvent();
        FRows = std::move(Rows);
        ResetEvent();
    }

private:
    int FColumns;
    std::vector<TRow> FRows;
};
