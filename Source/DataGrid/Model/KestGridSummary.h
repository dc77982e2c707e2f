#pragma once

// Footer and group summaries: which are wanted (settings) and their last results.
//
// Calculate runs only after a Mark call (below); it fills one footer result per model column
// over all records, and one result per (group, model column) for the groups of every
// grouping level that has settings. A grouping's settings are its own ones plus the
// default ones (nil grouping) of other bindings; its own SummaryNone setting hides the
// default of that binding.
//
// Accumulation, per record in order, for the values read successfully:
//   SummarySum, SummaryAvg   Value += X as a double (exactly, see below), or as a
//                            Currency while every value is an amount and the sum stays
//                            in range; the average is Value / Count (SummaryAverage)
//   SummaryMin               X replaces Value when smaller (ties keep the first)
//   SummaryMax               X replaces Value when not smaller (ties take the last)
//   SummaryCount             every value read counts
// Every summary but Count skips empty and NULL values, as SQL aggregates skip NULLs.
// Minimum and maximum follow CompareValues (case-insensitive, ordinal), a total order
// over every kind: they take text and bytes as SQL's MIN and MAX do, and a text orders
// after every number. Sum and average skip text and bytes, which are no numbers. Count
// is the number of values a summary took, so Value / Count is the mean of the values
// summed.
// Sums of doubles are exact until the one rounding of the result (the double nearest
// the exact sum of the values), so they do not depend on the records' order and a
// value can be taken out again exactly.
//
// Footer results are kept up to date from a cache of the summarised columns' values by
// model row (their kind and number, not the variants), told of changes by the owner:
//   MarkCellChanged    one cell: sum, average and count take the difference; minimum
//                      and maximum too unless the old value was the extreme, or the new
//                      one ties with it (then one pass over the cached numbers)
//   MarkRecordsChanged the records may be others: nothing when they are the same, else
//                      one pass over the cached numbers (rows not cached yet are read)
//   MarkRowsInserted / MarkRowsRemoved   model rows renumbered, then as records changed
//   MarkChanged        a full calculation from the model (-1: of everything)
// Minimum and maximum over values that are not all integers or all exact doubles (text,
// dates, amounts, mixed) are read from the model again whenever their column changes.
// Group summaries are calculated again when the groups, the records or a column they
// use change.

#include "KestGridSortRules.h"
#include "KestSet.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

enum TKestGridSummaryType : uint8_t {
    SummaryNone = 0,
    SummarySum = 1,
    SummaryMin = 2,
    SummaryMax = 4,
    SummaryCount = 8,
    SummaryAvg = 16,
};
// The set bit is the value itself: {SummaryCount} is the raw set 0x100.
using TKestGridSummaryTypes = TSet<TKestGridSummaryType>;

enum TKestGridSummaryShowingPlace : uint8_t { FooterPlace = 0, GroupPlace = 1 };

struct TKestGridSummaryValue
{
    TKestGridSummaryType SummaryType = SummaryNone;
    TModelItemDataRole Role = DisplayRole;
    int Count = 0;
    Variant Value; // empty when no value was taken
};
using PKestGridSummaryValue = const TKestGridSummaryValue *;

// The mean of a sum or average summary's values: a sum of amounts gives an amount (to
// 10,000ths, halves to even), any other sum a Double; empty when no value was taken.
Variant SummaryAverage(const TKestGridSummaryValue &Value);

// One group as summaries see it: its grouping column and its records (inclusive).
struct TKestGridSummaryGroup
{
    TKestGridValueBinding *DataBinding = nullptr; // not owned
    int Index = -1;
    int FirstRecord = 0;
    int LastRecord = -1;
};

// What summaries need of the controller that owns them.
class TKestGridSummaryHost
{
public:
    virtual ~TKestGridSummaryHost() = default;
    virtual int GetModelColumnCount() = 0;
    virtual int GetRecordCount() = 0;
    virtual int GetModelRowIndexByRecord(int Record) = 0;
    virtual const TKestGridSortColumnRules &GetSortRules() = 0;
    virtual int GetSummaryGroupCount() = 0;
    virtual TKestGridSummaryGroup GetSummaryGroup(int Index) = 0;
    // Every group at once, Groups[i] being GetSummaryGroup(i): a host that keeps its groups
    // in a list hands them over in one pass instead of a call per group.
    virtual void GetSummaryGroups(std::vector<TKestGridSummaryGroup> &Groups)
    {
        Groups.resize(size_t(std::max(GetSummaryGroupCount(), 0)));
        for (size_t G = 0; G < Groups.size(); ++G)
            Groups[G] = GetSummaryGroup(int(G));
    }
    virtual bool ShowWaitCursor() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

class TKestGridSummarySetting
{
public:
    TKestGridSummarySetting(TKestGridValueBinding *DataBinding, TModelItemDataRole Role,
                            TKestGridSummaryType SummaryType)
        : FDataBinding(DataBinding), FRole(Role), FType(SummaryType)
    {
    }
    virtual ~TKestGridSummarySetting() = default;

    TKestGridValueBinding *GetDataBinding() const { return FDataBinding; }
    TModelItemDataRole GetRole() const { return FRole; }
    TKestGridSummaryType GetSummaryType() const { return FType; }

private:
    TKestGridValueBinding *FDataBinding; // not owned
    TModelItemDataRole FRole;
    TKestGridSummaryType FType;
};

class TKestGridSummaryGroupSetting : public TKestGridSummarySetting
{
public:
    TKestGridSummaryGroupSetting(TKestGridValueBinding *GroupDataBinding, TKestGridValueBinding *DataBinding,
                                 TModelItemDataRole Role, TKestGridSummaryType SummaryType,
                                 TKestGridSummaryShowingPlace ShowingPlace)
        : TKestGridSummarySetting(DataBinding, Role, SummaryType), m_groupDataBinding(GroupDataBinding),
          m_showingPlace(ShowingPlace)
    {
    }

    TKestGridValueBinding *GetGroupDataBinding() const { return m_groupDataBinding; }
    bool IsSorted() const { return m_sorted; }
    void SetSorted(bool Sorted) { m_sorted = Sorted; }
    TKestGridSummaryShowingPlace GetShowingPlace() const { return m_showingPlace; }
    void SetShowingPlace(TKestGridSummaryShowingPlace Place) { m_showingPlace = Place; }

private:
    TKestGridValueBinding *m_groupDataBinding; // not owned; nullptr for a default setting
    bool m_sorted = false;
    TKestGridSummaryShowingPlace m_showingPlace;
};

class TKestGridSummary;

// Accumulates the summaries of several bindings over one range of records.
class TKestGridSummaryCalculator
{
public:
    TKestGridSummaryCalculator(TKestGridSummary *Summary, TKestGridSummaryHost *Controller)
        : FSummary(Summary), FController(Controller)
    {
    }

    void Start(TKestGridValueBinding *DataBinding, TModelItemDataRole Role, TKestGridSummaryType SummaryType);
    // Records FirstRecord .. SecondRecord inclusive.
    void Calculate(int FirstRecord, int SecondRecord);
    // Throws std::out_of_range for a binding that was not started.
    TKestGridSummaryValue Stop(TKestGridValueBinding *DataBinding) const;
    void Clear() {}

private:
    struct TAccumulator
    {
        TKestGridValueBinding *DataBinding;
        TKestGridSummaryValue Value;
    };
    static void Accumulate(TKestGridSummaryValue &Summary, const Variant &X);

    std::vector<TAccumulator> FColumnValuesHash;
    TKestGridSummary *FSummary;           // not owned
    TKestGridSummaryHost *FController; // not owned
};

class TKestGridSummary
{
public:
    explicit TKestGridSummary(TKestGridSummaryHost *Controller);
    ~TKestGridSummary();
    TKestGridSummary(const TKestGridSummary &) = delete;
    TKestGridSummary &operator=(const TKestGridSummary &) = delete;

    // SummaryNone removes the binding's setting.
    void SetFooterSetting(TKestGridValueBinding *DataBinding, TModelItemDataRole Role, TKestGridSummaryType SummaryType);
    // GroupDataBinding nullptr sets a default for every grouping; a grouping's own
    // SummaryNone setting hides that default.
    void SetGroupSetting(TKestGridValueBinding *GroupDataBinding, TKestGridValueBinding *DataBinding,
                         TModelItemDataRole Role, TKestGridSummaryType SummaryType);
    void SetDefaultGroupSetting(TKestGridValueBinding *DataBinding, TModelItemDataRole Role,
                                TKestGridSummaryType SummaryType)
    {
        SetGroupSetting(nullptr, DataBinding, Role, SummaryType);
    }

    int GetFooterSettingsCount() const { return int(FFooterSummaryMap.size()); }
    TKestGridSummarySetting *GetFooterSetting(int Index) const { return FFooterSummaryMap.at(size_t(Index)).get(); }
    int GetGroupSettingsCount(const TKestGridValueBinding *GroupDataBinding) const;
    TKestGridSummaryGroupSetting *GetGroupSetting(const TKestGridValueBinding *GroupDataBinding, int Index) const;
    int GetDefaultGroupSettingsCount() const { return GetGroupSettingsCount(nullptr); }
    // Whether any grouping (or the defaults) sums anything up.
    bool HasGroupSummaries() const;
    TKestGridSummaryGroupSetting *GetDefaultGroupSetting(int Index) const { return GetGroupSetting(nullptr, Index); }
    void GetGroupSummarySettings(const TKestGridValueBinding *GroupDataBinding,
                                 std::vector<TKestGridSummaryGroupSetting *> &Settings) const;

    void Calculate();
    bool do_calculate_summary(TKestGridValueBinding *GroupDataBinding);

    // Valid until the next Calculate; a column or group the last calculation did not
    // cover gives a SummaryNone value.
    PKestGridSummaryValue GetFooterSummaryValue(const TKestGridValueBinding *DataBinding) const;
    PKestGridSummaryValue GetGroupSummaryValue(int GroupIndex, const TKestGridValueBinding *DataBinding) const;

    bool IsSummaryTypeSupported() const { return true; }
    bool IsChanged() const { return FChanged; }
    // -1 marks unconditionally; a column only when a setting or grouping uses it.
    void MarkChanged(int ModelColumn);
    // See the top of this file.
    void MarkCellChanged(int ModelColumn, int ModelRow);
    void MarkRecordsChanged();
    void MarkRowsInserted(int StartRow, int EndRow);
    void MarkRowsRemoved(int StartRow, int EndRow);
    void RemoveForDataBinding(const TKestGridValueBinding *DataBinding);

    std::function<void(TKestGridSummary *Sender)> OnCalculate;

private:
    struct TGroupSettings
    {
        TKestGridValueBinding *GroupDataBinding; // not owned; nullptr for the defaults
        std::vector<std::unique_ptr<TKestGridSummaryGroupSetting>> Settings;
    };
    const TGroupSettings *FindGrouping(const TKestGridValueBinding *GroupDataBinding) const;
    bool UsesColumn(const TKestGridValueBinding *DataBinding, int ModelColumn) const;
    bool GroupsUseColumn(int ModelColumn) const;
    // Footer: one cached column per (binding, role) of the settings.
    void CalculateFooter(const std::vector<int> *Records);
    bool CalculateGroups(std::vector<int> &&Records);
    void ReadRecords(std::vector<int> &Records) const;
    class TFooterColumn;
    TFooterColumn *FindFooterColumn(TKestGridValueBinding *Binding, TModelItemDataRole Role) const;
    // The result of a group in a column, nullptr where the last calculation made none.
    TKestGridSummaryValue *GroupResult(int GroupIndex, int Column);

    TKestGridSummaryHost *FController; // not owned
    std::vector<std::unique_ptr<TKestGridSummarySetting>> FFooterSummaryMap;
    std::vector<TGroupSettings> FGroupSummaryMap;
    std::vector<TKestGridSummaryValue> FFooterResults;
    // By group, then by slot: FGroupSlots gives a model column's slot, -1 for a column no
    // grouping level summarises.
    std::vector<TKestGridSummaryValue> FGroupResults;
    std::vector<int> FGroupSlots;
    int FGroupSlotCount = 0;
    int FResultColumnCount = 0;
    bool FChanged = false;

    std::vector<std::unique_ptr<TFooterColumn>> FFooterColumns;
    bool FFooterFull = true;             // the footer is calculated from the model
    std::vector<int> FFooterFullColumns; // model columns read again from the model
    std::vector<std::pair<int, int>> FChangedCells; // (model column, model row)
    bool FRecordsMayChange = false;
    std::vector<int> FFooterRecords; // the model rows of the records the footer covers
    bool FGroupsFull = true;
    std::vector<int> FGroupRecords;               // the records the group results cover
    std::vector<TKestGridSummaryGroup> FGroupRanges; // and their groups
};
