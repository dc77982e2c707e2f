/*
 * Sits between one item model and one view. Cell and header reads go to the model under the
 * remembered parent index, while edits only mark the controller dirty until they are submitted.
 * Rules, filters and model changes set dirty flags. UpdateController, run when the last update
 * bracket closes, turns these into a fresh record map, groups and grid rows, then tells the view
 * once. The steps share FRecordsMap, FGroupBreaks and FChanges, so filtering, sorting, grouping
 * and layout must run in that order.
 */
#include "KestGridModelController.h"

#include "KestAssert.h"
#include "KestGridDataSourceModel.h"

#include "KestGridWaitCursor.h"

namespace {

// Keeps a dataset-backed model's bound controls still while every row is read.
class TControlsDisabled
{
public:
    // The cast yields null for a model of another kind, and for no model at all; both ends of the
    // guard then do nothing.
    explicit TControlsDisabled(TKestModelAbstract *Model) : FModel(dynamic_cast<TKestGridDataSourceModel *>(Model))
    {
        if (FModel)
            FModel->DisableControls();
    }
    // Runs on an exception too, so a sort that throws cannot leave the controls disabled.
    ~TControlsDisabled()
    {
        if (FModel)
            FModel->EnableControls();
    }
    // A copy would enable the controls a second time for a single disable.
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TKestGridDataSourceModel *FModel; // not owned
};

} // namespace

// --- Life cycle ------------------------------------------------------------------------

TKestGridModelController::TKestGridModelController(std::unique_ptr<TKestGridViewInterface> ViewHost)
    : FViewHost(std::move(ViewHost))
{
    KEST_ASSERT(FViewHost != nullptr);
    FOldFocusCell = TKestGridCell(this);
    FSummary = std::make_unique<TKestGridSummary>(this);
    FFilter = std::make_unique<TKestGridFilter>(this);
    FModelFilter = std::make_unique<TKestGridFilter>(this);
    FFrozenRowsFilter = std::make_unique<TKestGridFilter>(this);
    FFocusedRowIndex = std::make_unique<TKestGridPersistentRow>(this);
    FSelection = std::make_unique<TKestGridSelectionController>(*this);
    // The callback captures this without owning it, which holds because the selection controller
    // is a member and is destroyed by the controller itself.
    FSelection->OnSelectionChanged = [this](TKestGridSelectionController &, TKestGridSelection &Selection,
                                            TKestGridSelection &OldSelection) {
        FViewHost->SelectionChanged(&Selection, &OldSelection);
    };
}

TKestGridModelController::~TKestGridModelController()
{
    // Detach without the refresh a model change runs: nothing is shown any more, and
    // the bindings the rules refer to may already be gone.
    try {
        DetachModel();
    } catch (...) {
        // A destructor must not throw; the model keeps whatever it could not submit.
    }
    // The controller's own holders of rows go first, the selection and then the focus. Persistent
    // rows still listed after that belong to others, so they are not deleted but lose their back
    // pointer, which would otherwise point at a dead controller.
    FGridRows.Reset(0);
    FSelection.reset();
    FFocusedRowIndex.reset();
    for (TKestGridPersistentRow *Row : FPersistRows)
        Row->FController = nullptr;
    FPersistRows.clear();
}

// --- Model -----------------------------------------------------------------------------

void TKestGridModelController::SetModel(TKestModelAbstract *Model, const TModelIndex &Parent)
{
    // Setting the same model and parent again does nothing: no submit, no cleared selection, no
    // refresh. Parents count as equal by row, column and model.
    if (Model == FModel && Parent.IsEqual(FParentIndex))
        return;
    // Must come before FModel changes, since the pending edits are submitted through FModel.
    // Selection and persistent rows are then cleared because their rows belong to the old model.
    DetachModel();
    FSelection->Clear();
    for (TKestGridPersistentRow *Row : FPersistRows)
        Row->Clear();
    FGroups.clear();
    FModel = Model;
    if (FModel)
        HookModel(FModel);
    // The parent has to be in place before Refresh, which counts rows and creates indexes under
    // it. With a null model the refresh still runs and ends with no model rows.
    FParentIndex = Parent;
    FSummary->MarkChanged(-1); // the same records of another model hold other values
    Refresh();
}

void TKestGridModelController::DetachModel()
{
    if (!FModel)
        return;
    // Unhooking comes before the submit, so events the model raises while storing the edits do not
    // reach a controller that is letting go of it. FModel stays set until the end because both the
    // submit and the error text need it.
    UnhookModel(FModel);
    if (!SubmitData())
        FViewHost->SubmitFailed(FModel->GetLastError());
    // The edits belong to the old model; the next one starts clean.
    FDataDirty = false;
    FModel = nullptr;
}

// Each event holds a single handler, so hooking replaces whatever was assigned before. The batch
// events are hooked beside the single ones; without them the model would announce a batch cell by
// cell or row by row.
void TKestGridModelController::HookModel(TKestModelAbstract *Model)
{
    Model->OnReset = [this](TKestModelAbstract *Sender) { ModelReset(Sender); };
    Model->OnAboutToBeReset = [this](TKestModelAbstract *Sender) { ModelAboutToBeReset(Sender); };
    Model->OnLayoutChange = [this](TKestModelAbstract *Sender) { ModelLayoutChanged(Sender); };
    Model->OnDataChange = [this](TKestModelAbstract *Sender, const TModelIndex &Index) {
        ModelDataChanged(Sender, Index);
    };
    Model->OnDataChanges = [this](TKestModelAbstract *Sender, std::span<const TModelIndex> Indexes) {
        ModelDataChanges(Sender, Indexes);
    };
    Model->OnRowInsert = [this](TKestModelAbstract *Sender, const TModelIndex &Parent, int Row) {
        ModelRowInserted(Sender, Parent, Row);
    };
    Model->OnRowsInsert = [this](TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow, int EndRow) {
        ModelRowsInserted(Sender, Parent, StartRow, EndRow);
    };
    Model->OnRowsRemove = [this](TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow, int EndRow) {
        ModelRowsRemoved(Sender, Parent, StartRow, EndRow);
    };
}

// Has to clear every event HookModel assigns: the lambdas hold a bare this, and one left behind
// could be called after the controller is gone.
void TKestGridModelController::UnhookModel(TKestModelAbstract *Model)
{
    Model->OnReset = nullptr;
    Model->OnAboutToBeReset = nullptr;
    Model->OnLayoutChange = nullptr;
    Model->OnDataChange = nullptr;
    Model->OnDataChanges = nullptr;
    Model->OnRowInsert = nullptr;
    Model->OnRowsInsert = nullptr;
    Model->OnRowsRemove = nullptr;
}

// Answers 0 without a model, whereas the value reads below require one.
int TKestGridModelController::GetModelColumnCount()
{
    return FModel ? FModel->GetColumnCount(FParentIndex) : 0;
}

bool TKestGridModelController::GetModelValue(int ModelColumn, int ModelRow, TModelItemDataRole Role, Variant &Value)
{
    KEST_ASSERT(FModel != nullptr);
    const TModelIndex Index = FModel->CreateIndex(ModelRow, ModelColumn, FParentIndex);
    // For a cell that does not exist the model is not asked and Value keeps what it held.
    return Index.IsValid() && FModel->GetData(Index, Value, Role);
}

bool TKestGridModelController::GetModelValueRef(int ModelColumn, int ModelRow, TModelItemDataRole Role,
                                                Variant &Buffer, const Variant *&Value)
{
    KEST_ASSERT(FModel != nullptr);
    const TModelIndex Index = FModel->CreateIndex(ModelRow, ModelColumn, FParentIndex);
    if (Index.IsValid())
        return FModel->GetDataRef(Index, Role, Buffer, Value);
    // The buffer may still hold the value of an earlier row, so it is emptied; Value then points
    // at a readable blank even though the result is False.
    Buffer = Variant();
    Value = &Buffer;
    return false;
}

void TKestGridModelController::GetModelValueRefs(int ModelColumn, std::span<const int> ModelRows,
                                                 TModelItemDataRole Role, TKestModelValueRefs &Refs)
{
    KEST_ASSERT(FModel != nullptr);
    FModel->GetColumnDataRefs(ModelColumn, ModelRows, FParentIndex, Role, Refs);
}

// Values is indexed by model row, not by record, so a record number has to go through FRecordsMap
// first.
bool TKestGridModelController::GetModelIntegers(int ModelColumn, TModelItemDataRole Role,
                                                std::span<const int64_t> &Values)
{
    KEST_ASSERT(FModel != nullptr);
    return FModel->GetColumnIntegers(ModelColumn, FParentIndex, Role, Values);
}

// Here Values[i] belongs to ModelRows[i], unlike GetModelIntegers, where the model row itself is
// the index.
bool TKestGridModelController::ReadModelIntegers(int ModelColumn, std::span<const int> ModelRows,
                                                 TModelItemDataRole Role, std::span<int64_t> Values)
{
    KEST_ASSERT(FModel != nullptr);
    return FModel->ReadColumnIntegers(ModelColumn, ModelRows, FParentIndex, Role, Values);
}

bool TKestGridModelController::ReadModelTexts(int ModelColumn, std::span<const int> ModelRows,
                                              TModelItemDataRole Role, std::span<const QString *> Texts)
{
    KEST_ASSERT(FModel != nullptr);
    return FModel->ReadColumnTexts(ModelColumn, ModelRows, FParentIndex, Role, Texts);
}

// The model's own in-place reads, one buffer for the whole run of rows.
size_t TKestGridModelController::ReadModelLeadingIntegers(int ModelColumn, std::span<const int> ModelRows,
                                                          TModelItemDataRole Role, std::span<int64_t> Values)
{
    KEST_ASSERT(FModel != nullptr && Values.size() == ModelRows.size());
    // The model and the parent in locals: the calls below cannot change them.
    TKestModelAbstract &Model = *FModel;
    const TModelIndex Parent = FParentIndex;
    Variant Buffer;
    const Variant *Value = nullptr;
    // Stops at the first row whose cell is missing, unread or not an integer and returns its
    // position. If the third of four rows fails, the result is 2 and only Values[0] and Values[1]
    // count; a full run returns the number of rows.
    for (size_t I = 0; I < ModelRows.size(); ++I) {
        const TModelIndex Index = Model.CreateIndex(ModelRows[I], ModelColumn, Parent);
        // The order of the tests matters: Value is dereferenced only after GetDataRef has
        // succeeded and set it.
        if (!Index.IsValid() || !Model.GetDataRef(Index, Role, Buffer, Value) || !Value->ReadInteger(Values[I]))
            return I;
    }
    return ModelRows.size();
}

bool TKestGridModelController::SetModelValue(int ModelColumn, int ModelRow, TModelItemDataRole Role,
                                             const Variant &Value)
{
    KEST_ASSERT(FModel != nullptr);
    const TModelIndex Index = FModel->CreateIndex(ModelRow, ModelColumn, FParentIndex);
    if (!Index.IsValid() || !FModel->SetData(Index, Value, Role))
        return false;
    // Set only once the model has accepted the value, so a refused write leaves nothing to submit.
    FDataDirty = true;
    return true;
}

Variant TKestGridModelController::GetHeaderData(int ModelColumn, TModelItemDataRole Role)
{
    return FModel ? FModel->GetHeaderData(ModelColumn, 0, Role) : Variant();
}

// True means nothing is left pending, including when there was nothing to submit. A failed submit
// keeps the dirty flag, so the next call tries again.
bool TKestGridModelController::SubmitData()
{
    if (!FDataDirty)
        return true;
    if (!FModel || FModel->Submit())
        FDataDirty = false;
    return !FDataDirty;
}

// --- Update bracket and pipeline -------------------------------------------------------

void TKestGridModelController::EndUpdate()
{
    KEST_ASSERT(FUpdateDataStack > 0);
    // Lowered before the call because UpdateController returns while the count is above zero. With
    // two nested brackets the inner end goes from 2 to 1 and does nothing; the outer goes from 1
    // to 0 and runs the pipeline.
    --FUpdateDataStack;
    UpdateController();
}

// A refresh rebuilds the rows from the rules; an edit the view cannot store first keeps it
// waiting until the edit is closed (see UpdateController).
void TKestGridModelController::Refresh()
{
    if (!FViewHost->PrepareRowsRebuild()) {
        // The request is not lost: the first UpdateController that gets past its entry check and
        // finds no open edit carries it out.
        FRebuildWaiting = true;
        return;
    }
    const TKestGridWaitCursor Cursor(FShowWaitCursor);
    // Inside a caller's own bracket this only marks the work, so several refreshes there cost one
    // rebuild.
    BeginUpdate();
    FRecordSortingDirty = true;
    FRecordGroupingDirty = true;
    EndUpdate();
}

void TKestGridModelController::UpdateController()
{
    if (IsDataUpdating() || FViewHost->IsDestroying())
        return;
    // Checked before the flags are derived, so a postponed refresh is carried out in this same
    // run.
    if (FRebuildWaiting && !FViewHost->HasOpenEdit()) {
        FRebuildWaiting = false;
        FRecordSortingDirty = FRecordGroupingDirty = true;
    }
    // A new record order always means new groups, since a group is a range of neighbouring records
    // given by its first and last record.
    if (FRecordSortingDirty)
        FChanges.Include(ccfSortingChanged).Include(ccfGroupingChanged);
    else if (FRecordGroupingDirty)
        FChanges.Include(ccfGroupingChanged);
    if (FChanges.Contains(ccfSortingChanged) || FChanges.Contains(ccfGroupingChanged))
        FChanges.Include(ccfRowsChanged);

    // Remembers that grouping ran, because the dirty flags are already cleared when the later
    // steps need to know.
    bool Regrouped = false;
    if (FRecordSortingDirty) {
        SortRecords();
        GroupRecords();
        FRecordSortingDirty = false;
        FRecordGroupingDirty = false;
        Regrouped = true;
    } else if (FRecordGroupingDirty) {
        GroupRecords();
        FRecordGroupingDirty = false;
        Regrouped = true;
    }
    if (FChanges.Contains(ccfRowsChanged)) {
        // A new layout can move rows to other grid positions, so the indexes cached by persistent
        // rows are dropped first when no regrouping has taken place.
        if (!Regrouped)
            InvalidatePersistentRowIndexes();
        LayoutGridRows();
    }
    if (!FChanges.Contains(ccfFocusChanged))
        EnsureFocus();
    // The position of a removed focused row serves this run only; kept longer, it could affect a
    // later, unrelated update.
    FFocusLostRowIndex = -1;
    // Summaries depend only on the records, the groups and the values: laying the same
    // groups out again (expanding, collapsing) leaves them as they are, a rebuild that
    // ends in the same records and groups too, and a changed value has already marked
    // the cells it affects.
    if (Regrouped)
        FSummary->MarkRecordsChanged();
    FSummary->Calculate();

    // Copied and cleared before the view is called, so changes made from within ControllerChanged
    // collect in a fresh set and are not mixed with those being reported.
    const TChangeFlags Changes = FChanges;
    FChanges = TChangeFlags();
    if (!Changes.IsEmpty())
        FViewHost->ControllerChanged(Changes);
}

void TKestGridModelController::SortRecords()
{
    const TKestGridWaitCursor Cursor(FShowWaitCursor);
    const int RowCount = FModel ? FModel->GetRowCount(FParentIndex) : 0;
    // Filtering comes before sorting, so only admitted rows are sorted. The row being added is
    // passed along, and the map, the frozen rows and the counts are all taken from this one pass
    // so that they agree.
    TKestGridFilteredRows Rows =
        FilterModelRows(RowCount, FAddingModelRowIndex, *FModelFilter, *FFilter, *FFrozenRowsFilter);
    FRecordsMap = std::move(Rows.RecordsMap);
    FPureRowCount = Rows.PureRowCount;
    FFrozenRows = std::move(Rows.FrozenRows);
    FFrozenRowsTopCount = Rows.FrozenRowsTopCount;
    FFrozenRowsBottomCount = Rows.FrozenRowsBottomCount;
    const TControlsDisabled Disabled(FModel);
    // Sorts the map in place and records in the same pass where neighbours differ in a group rule.
    // It needs the frozen rows assigned above.
    TKestGridRecordOrder(FSortRules, FFrozenRows).SortRecords(FRecordsMap, FGroupBreaks);
    FGroupBreaksValid = true;
    FRecordSortingDirty = false;
}

// --- Sort and group rules --------------------------------------------------------------

void TKestGridModelController::SetSortOrder(TKestGridModelDataBinding *DataBinding, int SortIndex,
                                            TKestGridSortOrder Order, bool CaseSensitivity, bool LocaleAware)
{
    // Only the rule is stored; the records keep their order until the next refresh.
    FSortRules.SetSortOrder(DataBinding, SortIndex, Order, CaseSensitivity, LocaleAware);
}

TKestGridSortOrder TKestGridModelController::GetSortOrder(const TKestGridModelDataBinding *DataBinding) const
{
    return FSortRules.GetSortOrder(DataBinding);
}

void TKestGridModelController::SetGroupOrder(TKestGridModelDataBinding *DataBinding, int GroupIndex,
                                             TKestGridSortOrder Order, bool CaseSensitivity, bool LocaleAware)
{
    FSortRules.SetGroupOrder(DataBinding, GroupIndex, Order, CaseSensitivity, LocaleAware);
}

TKestGridSortOrder TKestGridModelController::GetGroupOrder(const TKestGridModelDataBinding *DataBinding) const
{
    return FSortRules.GetGroupOrder(DataBinding);
}

// Tells whether a change in this model column can affect the order: with rules bound to columns 2
// and 5, column 5 gives True and column 3 False.
bool TKestGridModelController::RecordOrderDependsOn(int ModelColumn) const
{
    for (int R = 0; R < FSortRules.GetCount(); ++R)
        if (FSortRules.GetRule(R)->DataBinding->GetColumn() == ModelColumn)
            return true;
    return false;
}

// The reverse of GetModelRowIndexByRecord. With a map of 4, 0, 2, model row 0 is record 1, and
// model row 1, which is not in the map, gives -1.
int TKestGridModelController::GetRecordByModelRow(int ModelRow) const
{
    const auto Found = std::find(FRecordsMap.begin(), FRecordsMap.end(), ModelRow);
    return Found == FRecordsMap.end() ? -1 : int(Found - FRecordsMap.begin());
}

namespace {

// A selection range's row anchor: a persistent row of the controller.
class TPersistentRowAnchor : public TKestGridSelectionRowAnchor
{
public:
    explicit TPersistentRowAnchor(std::unique_ptr<TKestGridPersistentRow> Row) : FRow(std::move(Row)) {}
    // Asked anew on each call, so the anchor follows its row when rows move.
    int GetRowIndex() const override { return FRow->GetRowIndex(); }
    // The clone gets its own persistent row, so either anchor can be destroyed without affecting
    // the other.
    std::unique_ptr<TKestGridSelectionRowAnchor> Clone() const override
    {
        return std::make_unique<TPersistentRowAnchor>(std::make_unique<TKestGridPersistentRow>(*FRow));
    }

private:
    std::unique_ptr<TKestGridPersistentRow> FRow; // its row index is a cache it fills on reading
};

} // namespace

std::unique_ptr<TKestGridSelectionRowAnchor> TKestGridModelController::CreateRowAnchor(int RowIndex)
{
    const PKestGridRow Row = GetGridRow(RowIndex);
    // An index outside the grid still yields an anchor, one whose persistent row was made without
    // a grid row, so the result is not null.
    auto Persistent = Row ? std::make_unique<TKestGridPersistentRow>(Row) : std::make_unique<TKestGridPersistentRow>(this);
    return std::make_unique<TPersistentRowAnchor>(std::move(Persistent));
}

// The index is not checked; it must lie between 0 and the group count less one.
TKestGridSummaryGroup TKestGridModelController::GetSummaryGroup(int Index)
{
    const TKestGridModelGroup &Group = FGroups[size_t(Index)];
    return TKestGridSummaryGroup{Group.DataBinding, Group.Index, Group.FirstRecord, Group.LastRecord};
}

// Fills the list in group order, so entry G equals GetSummaryGroup(G). Resizing lets a caller
// reuse one vector, and the entries are copies that a later regrouping does not update.
void TKestGridModelController::GetSummaryGroups(std::vector<TKestGridSummaryGroup> &Groups)
{
    Groups.resize(FGroups.size());
    for (size_t G = 0; G < FGroups.size(); ++G) {
        const TKestGridModelGroup &Group = FGroups[G];
        Groups[G] = TKestGridSummaryGroup{Group.DataBinding, Group.Index, Group.FirstRecord, Group.LastRecord};
    }
}
