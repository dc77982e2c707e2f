#pragma once

// Sort and group rules, the record order they define, and the small comparers of the
// grid's model layer.
//
// Record order (CompareRecords), decided by the first step that differs:
//   1. frozen weight: top-frozen rows first, bottom-frozen rows last;
//   2. every rule in GetRule order (group rules, then sort rules): CompareValues of the
//      two rows' values in the binding's sort role, negated for SortDescending;
//   3. model row, ascending in both directions.
// Step 3 makes every pair of distinct rows unequal, so the order is total and any
// sorting algorithm yields the same permutation. SortRecords reads each rule's value
// once per record (instead of twice per comparison) into typed keys and sorts with
// std::sort.

#include "KestGridCompare.h"
#include "KestGridModel.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

// What rules, filter conditions and summary settings need of a view column: its model
// column and its values. The column's data binding implements it.
class TKestGridValueBinding
{
public:
    virtual ~TKestGridValueBinding() = default;
    virtual int GetColumn() const = 0;
    virtual TModelItemDataRole GetSortRole() const = 0;
    // Reads the value of model row Row in Role; False when it cannot be read.
    virtual bool GetValue(int Row, TModelItemDataRole Role, Variant &Value) = 0;
    // The same read without a copy where the value is stored (see ReadIntoBuffer); by
    // default through GetValue. Passes over many rows read this way.
    virtual bool GetValueRef(int Row, TModelItemDataRole Role, Variant &Buffer, const Variant *&Value)
    {
        return ReadIntoBuffer([&](Variant &V) { return GetValue(Row, Role, V); }, Buffer, Value);
    }
    // The same reads for many rows at once (see TKestModelValueRefs); by default one
    // GetValueRef each.
    virtual void GetValueRefs(std::span<const int> Rows, TModelItemDataRole Role, TKestModelValueRefs &Refs)
    {
        Refs.Reset(Rows.size());
        for (size_t I = 0; I < Rows.size(); ++I)
            Refs.ReadRef(I, [&](Variant &Buffer, const Variant *&Value) { return GetValueRef(Rows[I], Role, Buffer, Value); });
    }
    // The column's values in Role as one 64-bit integer per model row, where the source
    // keeps them so (see TKestModelAbstract::GetColumnIntegers); by default False.
    virtual bool GetIntegerValues(TModelItemDataRole Role, std::span<const int64_t> &Values)
    {
        (void)Role, (void)Values;
        return false;
    }
    // The values of many model rows as numbers or as stored texts, without a variant per
    // row (see TKestModelAbstract::ReadColumnIntegers and ReadColumnTexts); by default False.
    virtual bool ReadIntegers(std::span<const int> Rows, TModelItemDataRole Role, std::span<int64_t> Values)
    {
        (void)Rows, (void)Role, (void)Values;
        return false;
    }
    virtual bool ReadTexts(std::span<const int> Rows, TModelItemDataRole Role, std::span<const QString *> Texts)
    {
        (void)Rows, (void)Role, (void)Texts;
        return false;
    }
    // Where ReadIntegers answers False: the rows' values read one by one as GetValueRef reads
    // them, Values[i] being Rows[i]'s number, up to the first value that is no integer or is
    // not read. Returns the count of rows read so.
    virtual size_t ReadLeadingIntegers(std::span<const int> Rows, TModelItemDataRole Role, std::span<int64_t> Values)
    {
        Variant Buffer;
        const Variant *Value = nullptr;
        for (size_t I = 0; I < Rows.size(); ++I)
            if (!GetValueRef(Rows[I], Role, Buffer, Value) || !Value->ReadInteger(Values[I]))
                return I;
        return Rows.size();
    }
};

// One column a pass reads: a binding and the role read.
struct TKestGridColumnRead
{
    TKestGridValueBinding *Binding = nullptr; // not owned
    TModelItemDataRole Role = DisplayRole;
};

// Reads the columns' values of Rows chunk by chunk, every column of a chunk in turn while
// its rows are in cache, and hands them to Take(Column, Position, Read, Value): for each
// column in row order, Position counting from the first row.
template <typename TTake>
void ReadColumnValues(std::span<const TKestGridColumnRead> Columns, std::span<const int> Rows, TTake &&Take)
{
    TKestModelValueRefs Refs;
    for (size_t First = 0; First < Rows.size(); First += TKestModelValueRefs::ChunkRows) {
        const std::span<const int> Chunk = Rows.subspan(First, std::min(TKestModelValueRefs::ChunkRows, Rows.size() - First));
        for (size_t C = 0; C < Columns.size(); ++C) {
            Columns[C].Binding->GetValueRefs(Chunk, Columns[C].Role, Refs);
            Refs.Prefetch();
            Refs.PrefetchTexts();
            for (size_t I = 0; I < Chunk.size(); ++I)
                Take(C, First + I, Refs.IsRead(I), Refs.Value(I));
        }
    }
}

// The same for one column: Take(Position, Read, Value).
template <typename TTake>
void ReadBindingValues(TKestGridValueBinding &Binding, std::span<const int> Rows, TModelItemDataRole Role,
                       TTake &&Take)
{
    const TKestGridColumnRead Column{&Binding, Role};
    ReadColumnValues(std::span(&Column, 1), Rows,
                     [&](size_t, size_t Position, bool Read, const Variant &Value) { Take(Position, Read, Value); });
}

enum TKestGridSortOrder : uint8_t { SortNone = 0, SortAscending = 1, SortDescending = 2 };

struct TKestGridSortColumnRule
{
    TKestGridSortOrder Order = SortAscending;
    bool CaseSensitivity = false;
    bool LocaleAware = false;
    TKestGridValueBinding *DataBinding = nullptr; // not owned
};

class TKestGridSortColumnRules
{
public:
    void Clear();
    void ClearSorting();
    void ClearGrouping();

    // Index -1 keeps a re-set rule at its place and appends a new one; an explicit index
    // moves the rule there; SortNone removes the binding's rule. An index beyond the
    // list end throws std::out_of_range.
    void SetSortRule(TKestGridValueBinding *DataBinding, int Index, TKestGridSortOrder Order, bool CaseSensitivity,
                     bool LocaleAware);
    void SetGroupRule(TKestGridValueBinding *DataBinding, int Index, TKestGridSortOrder Order, bool CaseSensitivity,
                      bool LocaleAware);

    // Group rules, then sort rules; out of range throws std::out_of_range.
    int GetCount() const { return GetGroupRulesCount() + GetSortRulesCount(); }
    const TKestGridSortColumnRule *GetRule(int Index) const;

    int GetGroupRulesCount() const { return int(FGroupRulesList.size()); }
    int GetSortRulesCount() const { return int(FSortRulesList.size()); }
    // nullptr outside the list.
    const TKestGridSortColumnRule *GetGroupRule(int Index) const;
    const TKestGridSortColumnRule *GetSortRule(int Index) const;
    const TKestGridSortColumnRule *GetGroupRuleByColumn(const TKestGridValueBinding *DataBinding) const;
    const TKestGridSortColumnRule *GetSortRuleByColumn(const TKestGridValueBinding *DataBinding) const;

    // The controller's sort and group operations. A grouped column follows SetSortOrder's
    // direction but is never unsorted (SortNone makes its group rule ascending).
    void SetSortOrder(TKestGridValueBinding *DataBinding, int SortIndex, TKestGridSortOrder Order,
                      bool CaseSensitivity, bool LocaleAware);
    TKestGridSortOrder GetSortOrder(const TKestGridValueBinding *DataBinding) const;
    void SetGroupOrder(TKestGridValueBinding *DataBinding, int GroupIndex, TKestGridSortOrder Order,
                       bool CaseSensitivity, bool LocaleAware);
    TKestGridSortOrder GetGroupOrder(const TKestGridValueBinding *DataBinding) const;
    bool IsGrouping() const { return !FGroupRulesList.empty(); }
    int GetGroupingDepth() const { return GetGroupRulesCount(); }

private:
    using TRuleList = std::vector<std::unique_ptr<TKestGridSortColumnRule>>;
    static void SetRuleInList(TRuleList &List, TKestGridValueBinding *DataBinding, int Index,
                              TKestGridSortOrder Order, bool CaseSensitivity, bool LocaleAware);
    static TKestGridSortColumnRule *FindRuleByBinding(const TRuleList &List, const TKestGridValueBinding *DataBinding);

    TRuleList FSortRulesList;
    TRuleList FGroupRulesList;
};

// Model row of every frozen record to True when frozen at the top, False at the bottom.
using TKestGridFrozenRows = std::unordered_map<int, bool>;

// Neighbouring records Record and Record + 1 of a sorted map differ first in group
// rule Level (and agree in the rules before it).
struct TKestGridGroupBreak
{
    int Record = 0;
    int Level = 0;
    bool operator==(const TKestGridGroupBreak &) const = default;
};

// The order of records that the rules and the frozen rows define.
class TKestGridRecordOrder
{
public:
    TKestGridRecordOrder(const TKestGridSortColumnRules &Rules, const TKestGridFrozenRows &FrozenRows)
        : FRules(Rules), FFrozenRows(FrozenRows)
    {
    }

    // Negative when the left row shows first; 0 only for the same row.
    int CompareRecords(int LeftModelRow, int RightModelRow) const;
    // Sorts a records map (model rows). Without rules and frozen rows the map is kept.
    void SortRecords(std::vector<int> &RecordsMap) const;
    // Sorts as above and lists, in record order, every neighbour pair that differs in a
    // group rule's value (in the rule's sort role, with its case and locale flags).
    void SortRecords(std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> &GroupBreaks) const;
    // The same list for a map in whatever order it is.
    void GetGroupBreaks(const std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> &GroupBreaks) const;

private:
    int FrozenWeight(int ModelRow) const;
    void Sort(std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> *Breaks) const;

    const TKestGridSortColumnRules &FRules;
    const TKestGridFrozenRows &FFrozenRows;
};

// Bob Jenkins' lookup3 "hashlittle" of Length bytes.
uint32_t HashLittle(const void *Key, size_t Length, uint32_t InitVal);

// Equality and hash of value keys (column, row and role).
struct TModelValueEqualityComparer
{
    static bool Equals(const TKestGridModelValueKey &Left, const TKestGridModelValueKey &Right);
    // The sum of the lookup3 hashes of Column (4 bytes), Row (4 bytes) and Role (1 byte).
    static int GetHashCode(const TKestGridModelValueKey &Value);
};

// Orders value keys by row (pending edits are submitted row by row).
struct TKestGridKeyByRowComparer
{
    static int Compare(const TKestGridModelValueKey &Left, const TKestGridModelValueKey &Right)
    {
        return Left.Row - Right.Row;
    }
};
