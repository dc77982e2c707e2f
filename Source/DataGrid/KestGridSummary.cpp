/*
 * Computes column summaries (sum, average, minimum, maximum, count) for the grid footer and for
 * each group of records. SetFooterSetting and SetGroupSetting store what is wanted per column
 * binding and mark the results stale. Calculate then runs one calculator over all records for the
 * footer and a fresh one for each group with settings, each driven in the order Start, Calculate,
 * Stop. Results land in two tables indexed by model column, the group table also by group index.
 * The value getters only read these tables, so a change shows up there after the next Calculate.
 */
#include "KestGridSummary.h"

#include "KestAssert.h"
#include "KestGraphicControl.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Sum, average, minimum and maximum take numbers, Booleans and date-times.
bool IsAggregable(const Variant &Value)
{
    return !(Value.IsEmptyOrNull() || Value.IsString() || Value.IsBytes());
}

// Opens the controller's update bracket for the lifetime of the guard.
class TUpdateBracket
{
public:
    // The host is dereferenced unchecked here and again in the destructor, so it must be non-null
    // and outlive the guard. The setters below rely on the destructor to close the bracket on
    // their early returns.
    explicit TUpdateBracket(TKestGridSummaryHost *Host) : FHost(Host) { FHost->BeginUpdate(); }
    ~TUpdateBracket() { FHost->EndUpdate(); }
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;

private:
    TKestGridSummaryHost *FHost;
};

// Shows the hour-glass while the guard lives, when the controller wants it.
class TWaitCursor
{
public:
    // The choice is stored so that the destructor undoes the cursor only if this guard set it.
    explicit TWaitCursor(bool Show) : FShown(Show)
    {
        if (FShown)
            SetMouseCursor(crHourGlass);
    }
    ~TWaitCursor()
    {
        if (FShown)
            RestoreArrowCursor();
    }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    bool FShown;
};

// Shared result for lookups that have no slot, which lets the value getters return a valid pointer
// instead of null.
const TKestGridSummaryValue NoSummaryValue;

} // namespace

// --- Calculator ------------------------------------------------------------------------

void TKestGridSummaryCalculator::Start(TKestGridValueBinding *DataBinding, TModelItemDataRole Role,
                                       TKestGridSummaryType SummaryType)
{
    // A binding may be started only once per calculator, because Stop finds the accumulator by
    // binding alone and would return the first match.
    for (const TAccumulator &Accumulator : FColumnValuesHash)
        KEST_ASSERT(Accumulator.DataBinding != DataBinding);
    TAccumulator Accumulator{DataBinding, {}};
    Accumulator.Value.SummaryType = SummaryType;
    Accumulator.Value.Role = Role;
    FColumnValuesHash.push_back(std::move(Accumulator));
}

// Folds one value into the running result. A rejected value returns early and so skips the
// increment of Count at the end: 4, null and 8 under SummaryAvg leave a total of 12 and a Count of
// 2.
void TKestGridSummaryCalculator::Accumulate(TKestGridSummaryValue &Summary, const Variant &X)
{
    switch (Summary.SummaryType) {
    case SummarySum:
    case SummaryAvg:
        if (!IsAggregable(X))
            return;
        // An average is kept as its running total, just like a sum; the division by Count is not
        // done here.
        Summary.Value = Summary.Value.ToDouble() + X.ToDouble();
        break;
    case SummaryMin:
        if (!IsAggregable(X))
            return;
        // The first accepted value is taken as it is, and on a tie the earlier one stays.
        // CompareValues puts NaN below the other numbers, so a single NaN among numbers becomes
        // the minimum.
        if (Summary.Value.IsEmpty() || CompareValues(X, Summary.Value, false, false) < 0)
            Summary.Value = X;
        break;
    case SummaryMax:
        if (!IsAggregable(X))
            return;
        // On a tie the later value wins, unlike the minimum: integer 2 followed by double 2.0 ends
        // as the double. A NaN gives way to the next number.
        if (Summary.Value.IsEmpty() || CompareValues(X, Summary.Value, false, false) >= 0)
            Summary.Value = X;
        break;
    // Counting has no type filter, so nulls and strings count too, as long as the binding
    // delivered them.
    case SummaryCount: Summary.Value = Summary.Value.ToInteger() + 1; break;
    default: KEST_ASSERT(false);
    }
    ++Summary.Count;
}

// Both bounds are inclusive, and a range whose end lies before its start reads nothing. Values are
// added to what the accumulators already hold.
void TKestGridSummaryCalculator::Calculate(int FirstRecord, int SecondRecord)
{
    for (TAccumulator &Accumulator : FColumnValuesHash) {
        for (int Record = FirstRecord; Record <= SecondRecord; ++Record) {
            Variant X;
            // Record numbers are mapped to model rows first. A cell for which GetValue returns
            // false is left out of every summary type, including the count.
            if (Accumulator.DataBinding->GetValue(FController->GetModelRowIndexByRecord(Record),
                                                  Accumulator.Value.Role, X))
                Accumulate(Accumulator.Value, X);
        }
    }
}

// Returns a copy and leaves the accumulator in place. Asking for a binding that was never started
// throws.
TKestGridSummaryValue TKestGridSummaryCalculator::Stop(TKestGridValueBinding *DataBinding) const
{
    for (const TAccumulator &Accumulator : FColumnValuesHash)
        if (Accumulator.DataBinding == DataBinding)
            return Accumulator.Value;
    throw std::out_of_range("Item not found: no summary was started for the column");
}

// --- Settings --------------------------------------------------------------------------

TKestGridSummary::TKestGridSummary(TKestGridSummaryHost *Controller) : FController(Controller)
{
    KEST_ASSERT(Controller);
}

// Keeps at most one footer setting per binding: a new one replaces the old, and SummaryNone
// removes it. Replacing or removing destroys the old setting object.
void TKestGridSummary::SetFooterSetting(TKestGridValueBinding *DataBinding, TModelItemDataRole Role,
                                        TKestGridSummaryType SummaryType)
{
    const TUpdateBracket Bracket(FController);
    const auto Found = std::find_if(FFooterSummaryMap.begin(), FFooterSummaryMap.end(),
                                    [&](const auto &Setting) { return Setting->GetDataBinding() == DataBinding; });
    if (SummaryType == SummaryNone) {
        if (Found == FFooterSummaryMap.end())
            return;
        FFooterSummaryMap.erase(Found);
    } else {
        auto Setting = std::make_unique<TKestGridSummarySetting>(DataBinding, Role, SummaryType);
        if (Found != FFooterSummaryMap.end())
            *Found = std::move(Setting);
        else
            FFooterSummaryMap.push_back(std::move(Setting));
    }
    // The full mark is needed after a removal, since a mark by column would no longer find the
    // removed setting. It is set before the bracket closes.
    MarkChanged(-1);
}

// A null GroupDataBinding addresses the defaults, which GetGroupSummarySettings merges into the
// settings of every other grouping.
void TKestGridSummary::SetGroupSetting(TKestGridValueBinding *GroupDataBinding, TKestGridValueBinding *DataBinding,
                                       TModelItemDataRole Role, TKestGridSummaryType SummaryType)
{
    const TUpdateBracket Bracket(FController);
    auto Grouping = std::find_if(FGroupSummaryMap.begin(), FGroupSummaryMap.end(),
                                 [&](const TGroupSettings &Entry) { return Entry.GroupDataBinding == GroupDataBinding; });
    // For a real grouping SummaryNone is stored, not removed, because the entry has to mask a
    // default for the same column. Only among the defaults does SummaryNone delete a setting.
    if (GroupDataBinding || SummaryType != SummaryNone) {
        if (Grouping == FGroupSummaryMap.end())
            Grouping = FGroupSummaryMap.insert(FGroupSummaryMap.end(), TGroupSettings{GroupDataBinding, {}});
        auto Setting = std::make_unique<TKestGridSummaryGroupSetting>(GroupDataBinding, DataBinding, Role,
                                                                      SummaryType, FooterPlace);
        auto &Settings = Grouping->Settings;
        const auto Found = std::find_if(Settings.begin(), Settings.end(),
                                        [&](const auto &S) { return S->GetDataBinding() == DataBinding; });
        if (Found != Settings.end())
            *Found = std::move(Setting);
        else
            Settings.push_back(std::move(Setting));
        MarkChanged(-1);
        return;
    }
    if (Grouping == FGroupSummaryMap.end())
        return;
    auto &Settings = Grouping->Settings;
    const auto Found = std::find_if(Settings.begin(), Settings.end(),
                                    [&](const auto &S) { return S->GetDataBinding() == DataBinding; });
    if (Found == Settings.end())
        return;
    Settings.erase(Found);
    // The defaults entry goes away with its last setting.
    if (Settings.empty())
        FGroupSummaryMap.erase(Grouping);
    MarkChanged(-1);
}

const TKestGridSummary::TGroupSettings *TKestGridSummary::FindGrouping(
    const TKestGridValueBinding *GroupDataBinding) const
{
    for (const TGroupSettings &Entry : FGroupSummaryMap)
        if (Entry.GroupDataBinding == GroupDataBinding)
            return &Entry;
    return nullptr;
}

int TKestGridSummary::GetGroupSettingsCount(const TKestGridValueBinding *GroupDataBinding) const
{
    const TGroupSettings *Grouping = FindGrouping(GroupDataBinding);
    return Grouping ? int(Grouping->Settings.size()) : 0;
}

// The grouping must exist, so check GetGroupSettingsCount first. An index out of range, negative
// ones included, throws from at(). The returned object stays owned by this class.
TKestGridSummaryGroupSetting *TKestGridSummary::GetGroupSetting(const TKestGridValueBinding *GroupDataBinding,
                                                                int Index) const
{
    const TGroupSettings *Grouping = FindGrouping(GroupDataBinding);
    KEST_ASSERT(Grouping);
    return Grouping->Settings.at(size_t(Index)).get();
}

// Collects the settings in effect for a grouping: its own first, then the defaults for columns it
// has no setting for. The pointers are borrowed and die when a setting is replaced or removed.
void TKestGridSummary::GetGroupSummarySettings(const TKestGridValueBinding *GroupDataBinding,
                                               std::vector<TKestGridSummaryGroupSetting *> &Settings) const
{
    Settings.clear();
    const auto Has = [&](const TKestGridValueBinding *Binding) {
        return std::any_of(Settings.begin(), Settings.end(),
                           [&](const TKestGridSummaryGroupSetting *S) { return S->GetDataBinding() == Binding; });
    };
    if (const TGroupSettings *Own = FindGrouping(GroupDataBinding)) {
        for (const auto &Setting : Own->Settings) {
            KEST_ASSERT(!Has(Setting->GetDataBinding()));
            Settings.push_back(Setting.get());
        }
    }
    if (const TGroupSettings *Defaults = GroupDataBinding ? FindGrouping(nullptr) : nullptr)
        for (const auto &Setting : Defaults->Settings)
            if (!Has(Setting->GetDataBinding()))
                Settings.push_back(Setting.get());
    // SummaryNone entries may go only after the merge, or the defaults they mask would come back.
    // With defaults Sum on A and Avg on B, and an own None on A, only Avg on B remains.
    std::erase_if(Settings, [](const TKestGridSummaryGroupSetting *S) { return S->GetSummaryType() == SummaryNone; });
}

// --- Calculation -----------------------------------------------------------------------

void TKestGridSummary::Calculate()
{
    if (!FChanged)
        return;
    // Cleared before the work starts, so a MarkChanged from the OnCalculate handler survives for
    // the next call, and a nested Calculate returns at once.
    FChanged = false;
    const TWaitCursor Cursor(FController->ShowWaitCursor());
    FResultColumnCount = std::max(FController->GetModelColumnCount(), 0);
    FFooterResults.assign(size_t(FResultColumnCount), TKestGridSummaryValue());
    const bool HasFooter = !FFooterSummaryMap.empty();
    if (HasFooter) {
        TKestGridSummaryCalculator Calculator(this, FController);
        for (const auto &Setting : FFooterSummaryMap)
            Calculator.Start(Setting->GetDataBinding(), Setting->GetRole(), Setting->GetSummaryType());
        // With no records the range is 0 to -1, and the accumulators keep their starting values.
        Calculator.Calculate(0, FController->GetRecordCount() - 1);
        for (const auto &Setting : FFooterSummaryMap) {
            const int Column = Setting->GetDataBinding()->GetColumn();
            if (Column >= 0 && Column < FResultColumnCount)
                FFooterResults[size_t(Column)] = Calculator.Stop(Setting->GetDataBinding());
        }
    }
    // One flat table with a row of FResultColumnCount slots per group. Negative counts are raised
    // to 0, as they would turn into huge sizes in size_t.
    FGroupResults.assign(size_t(FResultColumnCount) * size_t(std::max(FController->GetSummaryGroupCount(), 0)),
                         TKestGridSummaryValue());
    bool Calculated = false;
    const TKestGridSortColumnRules &Rules = FController->GetSortRules();
    // The call stands left of the || so that it runs for every group rule; the other way round,
    // the first success would skip the remaining rules.
    for (int I = 0; I < Rules.GetGroupRulesCount(); ++I)
        Calculated = do_calculate_summary(Rules.GetGroupRule(I)->DataBinding) || Calculated;
    if ((HasFooter || Calculated) && OnCalculate)
        OnCalculate(this);
}

// Fills the table rows of the groups formed by this binding. Returns true once there are settings
// in effect, even if no group matched.
bool TKestGridSummary::do_calculate_summary(TKestGridValueBinding *GroupDataBinding)
{
    std::vector<TKestGridSummaryGroupSetting *> Settings;
    GetGroupSummarySettings(GroupDataBinding, Settings);
    if (Settings.empty())
        return false;
    const int GroupCount = FController->GetSummaryGroupCount();
    for (int G = 0; G < GroupCount; ++G) {
        const TKestGridSummaryGroup Group = FController->GetSummaryGroup(G);
        if (Group.DataBinding != GroupDataBinding)
            continue;
        // A new calculator for each group keeps totals from running on from one group into the
        // next.
        TKestGridSummaryCalculator Calculator(this, FController);
        for (const TKestGridSummaryGroupSetting *Setting : Settings)
            Calculator.Start(Setting->GetDataBinding(), Setting->GetRole(), Setting->GetSummaryType());
        Calculator.Calculate(Group.FirstRecord, Group.LastRecord);
        for (const TKestGridSummaryGroupSetting *Setting : Settings) {
            const int Column = Setting->GetDataBinding()->GetColumn();
            // With 5 columns, group 2 and column 3 give slot 13. Column must be checked by itself:
            // -1 in group 1 would give slot 4, which belongs to group 0.
            const size_t Slot = size_t(FResultColumnCount) * size_t(Group.Index) + size_t(Column);
            if (Column >= 0 && Column < FResultColumnCount && Group.Index >= 0 && Slot < FGroupResults.size())
                FGroupResults[Slot] = Calculator.Stop(Setting->GetDataBinding());
        }
    }
    return true;
}

// A column inside the table but without a footer setting yields a default value. The pointer
// refers to the table, so don't keep it across a recalculation.
PKestGridSummaryValue TKestGridSummary::GetFooterSummaryValue(const TKestGridValueBinding *DataBinding) const
{
    const int Column = DataBinding ? DataBinding->GetColumn() : -1;
    if (Column < 0 || Column >= int(FFooterResults.size()))
        return &NoSummaryValue;
    return &FFooterResults[size_t(Column)];
}

PKestGridSummaryValue TKestGridSummary::GetGroupSummaryValue(int GroupIndex,
                                                             const TKestGridValueBinding *DataBinding) const
{
    const int Column = DataBinding ? DataBinding->GetColumn() : -1;
    if (Column < 0 || Column >= FResultColumnCount || GroupIndex < 0)
        return &NoSummaryValue;
    const size_t Slot = size_t(FResultColumnCount) * size_t(GroupIndex) + size_t(Column);
    return Slot < FGroupResults.size() ? &FGroupResults[Slot] : &NoSummaryValue;
}

// A null binding matches no column, which covers the null key of the defaults entry in
// MarkChanged.
bool TKestGridSummary::UsesColumn(const TKestGridValueBinding *DataBinding, int ModelColumn) const
{
    return DataBinding && DataBinding->GetColumn() == ModelColumn;
}

// Passing -1 marks the results stale unconditionally. Any other column does so only if a setting
// or a grouping uses it, and an unused column leaves an earlier mark in place.
void TKestGridSummary::MarkChanged(int ModelColumn)
{
    if (ModelColumn == -1) {
        FChanged = true;
        return;
    }
    for (const auto &Setting : FFooterSummaryMap)
        if (UsesColumn(Setting->GetDataBinding(), ModelColumn))
            FChanged = true;
    for (const TGroupSettings &Grouping : FGroupSummaryMap) {
        if (UsesColumn(Grouping.GroupDataBinding, ModelColumn))
            FChanged = true;
        for (const auto &Setting : Grouping.Settings)
            if (UsesColumn(Setting->GetDataBinding(), ModelColumn))
                FChanged = true;
    }
}

// Destroys the matching setting objects, so pointers from GetGroupSetting or
// GetGroupSummarySettings to them become invalid.
void TKestGridSummary::RemoveForDataBinding(const TKestGridValueBinding *DataBinding)
{
    std::erase_if(FFooterSummaryMap, [&](const auto &Setting) { return Setting->GetDataBinding() == DataBinding; });
    // The grouping keyed by the binding, and every grouping holding a setting for it,
    // lose all their settings.
    std::erase_if(FGroupSummaryMap, [&](const TGroupSettings &Grouping) {
        // The null test keeps the defaults entry from matching by its key when DataBinding is
        // null.
        if (Grouping.GroupDataBinding && Grouping.GroupDataBinding == DataBinding)
            return true;
        return std::any_of(Grouping.Settings.begin(), Grouping.Settings.end(),
                           [&](const auto &Setting) { return Setting->GetDataBinding() == DataBinding; });
    });
}
