/*
 * Builds a grid view in two steps, changes its columns, model, grouping and sorting, and tears it
 * down again. Data is reached through the model controller, which calls back through the interface
 * object built here. Changes run between BeginUpdate and EndUpdate: they mark pending states, and
 * the EndUpdate that finds the controller no longer updating hands those states to one apply pass.
 * Columns are owned by one list, while the group list, the layout and the filter refer to them by
 * pointer, so a removed column is taken out of these before it is freed. CreateViewGraphics must
 * have run before most methods are called, because they use the controller and the options
 * unchecked.
 */
#include "KestGridViewBase.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridAction.h"
#include "KestGridColumnBase.h"
#include "KestGridDataSourceModel.h"
#include "KestGridEventArgs.h"
#include "KestGridPanels.h"
#include "KestGridSelectionHandler.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"
#include "KestMessageHook.h"


#include <algorithm>

namespace {


} // namespace

// --- life cycle --------------------------------------------------------------------

TKestGridViewBase::TKestGridViewBase(TKestCustomDataGrid *Grid) : FGrid(Grid)
{
}

// A view freed without DestroyView still lets its model go before the columns, the
// controller and the model it made die (in that order the members could not).
TKestGridViewBase::~TKestGridViewBase()
{
    // The state is set before the teardown because DestroyViewGraphics asserts it. The call names
    // the base class: the derived part is already gone here, so an override could not run. After
    // DestroyView the state is set and this step is skipped.
    if (!IsViewDestroying()) {
        FViewStates = {gstViewDestroying};
        TKestGridViewBase::DestroyViewGraphics();
    }
    // Providers are freed from the front, in the order they were added.
    while (!FFieldProviders.empty())
        FFieldProviders.erase(FFieldProviders.begin());
}

// The work is done here and not in the destructor because StoreOpenEdits and the virtual
// DestroyViewGraphics need the derived view whole. View stays set until both are through, so code
// that reaches the view by the owner's pointer still finds it.
void TKestGridViewBase::DestroyView(std::unique_ptr<TKestGridViewBase> &View)
{
    if (!View)
        return;
    // The open editor's value and a typed new row are stored as closing the form would
    // store them; one the store refuses cannot be kept once the view is gone.
    try {
        // False means that a value was refused. Both editors are then hidden without storing, so
        // no editor is open when the columns go.
        if (!View->StoreOpenEdits()) {
            View->HideEditor();
            View->HideNewRowEditor();
        }
    } catch (const std::exception &Error) {
        // The failure is logged and not passed on, so the teardown below still runs.
        qWarning("The open edit was not stored: %s", Error.what());
    }
    // Assigning the set, not adding to it, also drops pending work such as gstColumnsChanged:
    // nothing is to be applied to a view that is going.
    View->FViewStates = {gstViewDestroying};
    View->DestroyViewGraphics();
    // The move empties View before the destructor runs, so the owner already sees no view while
    // the members die.
    std::unique_ptr<TKestGridViewBase> Dying = std::move(View);
    Dying.reset();
}

// The lambdas hold a bare this. That holds because the view owns the controller, the controller
// owns this object, and DestroyViewGraphics frees the controller. Event members are read at each
// call, so a handler assigned after the view was built is still found.
std::unique_ptr<TKestGridViewInterface> TKestGridViewBase::CreateViewInterface()
{
    auto Host = std::make_unique<TKestGridViewInterfaceImplemetation>();
    Host->OnControllerChanged = [this](const TKestGridChangeFlags &Changes) { ProcessControllerChanged(Changes); };
    Host->OnQueryRelation = [this](TKestGridRelationEventArgs &Args) {
        if (OnRelationConnect)
            OnRelationConnect(this, Args);
    };
    Host->OnGroupExpanding = [this](PKestGridModelGroup Group, bool &Allow) {
        if (OnGroupBeforeExpand)
            OnGroupBeforeExpand(this, Group, Allow);
    };
    Host->OnGroupExpanded = [this](PKestGridModelGroup Group) { ViewGroupExpanded(Group); };
    Host->OnGroupCollapsing = [this](PKestGridModelGroup Group, bool &Allow) {
        if (OnGroupBeforeCollapse)
            OnGroupBeforeCollapse(this, Group, Allow);
        // The view prepares the collapse only if the event handler left Allow true, and its answer
        // can still forbid it. A collapse already refused thus causes no preparation.
        if (Allow)
            Allow = ViewPrepareGroupCollapse(Group);
    };
    Host->OnGroupCollapsed = [this](PKestGridModelGroup Group) { ViewGroupCollapsed(Group); };
    // The view reacts to the filter first, so a handler of the event finds FilterChanged already
    // done.
    Host->OnFilterActivated = [this] {
        FilterChanged();
        if (OnFilterActivate)
            OnFilterActivate(this);
    };
    Host->OnFilterDeactivated = [this] {
        FilterChanged();
        if (OnFilterDeactivate)
            OnFilterDeactivate(this);
    };
    Host->OnSelectionChanged = [this](TKestGridSelection *Selection, TKestGridSelection *OldSelection) {
        ViewSelectionChanged(Selection, OldSelection);
    };
    Host->OnDataBindingByColumnIndex = [this](int ColumnIndex) { return ViewDataBindingByColumnIndex(ColumnIndex); };
    Host->OnGetFirstColumnIndex = [this] { return ViewFirstColumnIndex(); };
    Host->OnModelAboutToBeUpdated = [this](bool ClearAll) { ViewModelAboutToBeUpdated(ClearAll); };
    Host->OnModelUpdated = [this] { ViewModelUpdated(); };
    // The empty caption makes AddColumn take the caption from the model.
    Host->OnColumnInserted = [this](int ModelColumn) { AddColumn(ModelColumn, QString()); };
    Host->OnColumnRemoved = [this](TKestGridModelDataBinding *DataBinding) { ViewColumnRemoved(DataBinding); };
    Host->OnKeepGroupLevelExpanded = [] { return -1; };
    Host->OnIsDestroying = [this] { return IsViewDestroying(); };
    Host->OnSubmitFailed = [this](const QString &Message) { ViewSubmitFailed(Message); };
    Host->OnPrepareRowsRebuild = [this] { return ViewPrepareRowsRebuild(); };
    Host->OnHasOpenEdit = [this] { return IsEditing(); };
    return Host;
}

// Needs the controller, so it runs after that is made. The lambda calls the virtual
// SummaryCalculated, so a concrete view's override is reached.
void TKestGridViewBase::ConnectSummary()
{
    FModelController->GetSummary()->OnCalculate = [this](TKestGridSummary *) { SummaryCalculated(); };
}

void TKestGridViewBase::SummaryCalculated()
{
    if (OnSummaryCalculate)
        OnSummaryCalculate(this);
}

// This cannot be part of the constructor, since CreateOptions and CreateLayout are pure virtual
// and need the derived view. The controller comes first because ConnectSummary uses it. The layout
// comes last, and FViewGraphicPrimitive is set before Initialize, so code run from there finds the
// options and GetLayout ready.
void TKestGridViewBase::CreateViewGraphics()
{
    FModelController = std::make_unique<TKestGridModelController>(CreateViewInterface());
    FSelectionHandler = std::make_unique<TKestGridViewSelectionHandler>(this);
    ConnectSummary();
    FOptions = CreateOptions();
    FLayoutOwner = CreateLayout();
    FViewGraphicPrimitive = FLayoutOwner.get();
    FViewGraphicPrimitive->Initialize(this);
}

// Only ownership leaves: FViewGraphicPrimitive keeps pointing at the layout. The emptied
// FLayoutOwner later tells DestroyLayout that the host owns it. A second call answers nullptr.
std::unique_ptr<TKestGridViewGraphic> TKestGridViewBase::ReleaseLayout()
{
    return std::move(FLayoutOwner);
}

// The layout belongs to the host control once the grid took it; freeing the host's
// root clears its reference as well.
void TKestGridViewBase::DestroyLayout()
{
    if (!FViewGraphicPrimitive)
        return;
    // The member is cleared before the layout is freed, so calls that arrive during the freeing,
    // such as ColumnDestroying, find no layout and do nothing.
    TKestGridViewGraphic *Layout = FViewGraphicPrimitive;
    FViewGraphicPrimitive = nullptr;
    // A layout never released is freed directly. Otherwise the grid's root is cleared, but only if
    // it still is this layout; a root set since then is left alone.
    if (FLayoutOwner)
        FLayoutOwner.reset();
    else if (FGrid && FGrid->RootGP() == Layout)
        FGrid->SetRootPrimitive(nullptr);
}

// The order follows who points at whom: model, columns, layout, controller, then the rest. The
// null checks let it run also on a view for which CreateViewGraphics was never called.
void TKestGridViewBase::DestroyViewGraphics()
{
    KEST_ASSERT(IsViewDestroying());
    // The controller lets go of the model before the next line frees the one the view may own.
    if (FModelController)
        FModelController->SetModel(nullptr, TModelIndex::Null());
    FDataSourceModel.reset();
    FClickHandler.reset();
    // The columns take their header primitives out of the layout's tree, and their
    // bindings refer to the controller: they go before both.
    FGroups.clear();
    // Filter conditions are found by the address of the binding's stored values, so they are
    // removed while the columns, and with them the bindings, still exist.
    if (FModelController)
        for (const auto &Column : FColumnsList)
            if (TKestGridModelDataBinding *Binding = GetDataBinding(Column.get()))
                FModelController->GetFilter()->RemoveBinding(&Binding->StoredValues());
    // From the last, as RemoveColumns: each column then leaves the end of every list built
    // in list order (header cells, the visual order), so freeing n costs n.
    while (!FColumnsList.empty())
        FColumnsList.pop_back();
    FRemovedColumns.clear();
    DestroyLayout();
    FModelController.reset();
    FSelectionHandler.reset();
    FFilterDlg.reset();
    FActionList.clear();
    FOptions.reset();
}

// Ending a load keeps the refusal text, so it can still be read through GetLayoutRefusal
// afterwards.
void TKestGridViewBase::SetLayoutLoading(bool Loading)
{
    if (Loading)
        FLayoutRefusal.clear();
    FLayoutLoading = Loading;
}

bool TKestGridViewBase::RefuseLayout(const QString &Reason)
{
    FLayoutRefusal = Reason;
    return false;
}

void TKestGridViewBase::SetOptions(const TKestGridViewOptions &Options)
{
    FOptions->Assign(Options);
}

// The previous handler is freed at once. A null Handler leaves the view without one, which
// ShowError allows for.
void TKestGridViewBase::SetClickHandler(std::unique_ptr<TKestGridCellMouseClickHandler> Handler)
{
    FClickHandler = std::move(Handler);
}

void TKestGridViewBase::AddFieldProvider(std::unique_ptr<TKestGridFieldChooserProviderAbstract> Provider)
{
    FFieldProviders.push_back(std::move(Provider));
}

// --- batching ----------------------------------------------------------------------

void TKestGridViewBase::BeginUpdate()
{
    FModelController->BeginUpdate();
}

// Only the call that ends the controller's update goes past the first test; inner ones return and
// leave their marks standing. When RemoveColumns removes three columns, each RemoveColumn closes
// its own bracket, yet the view is applied once, with gstColumnsChanged set once.
void TKestGridViewBase::EndUpdate()
{
    FModelController->EndUpdate();
    if (FModelController->IsDataUpdating())
        return;
    if (!IsViewDestroying() && !FViewStates.IsEmpty()) {
        // The states are copied and cleared before the pass. Marks made during the pass then count
        // as new work, and an EndUpdate inside it does not apply the same states again.
        const TKestGridViewStates States = FViewStates;
        FViewStates = {};
        ApplyViewChanges({}, States);
    }
    // Removed columns are freed only now, after the pass, since code run by it may still refer to
    // them.
    FRemovedColumns.clear();
}

bool TKestGridViewBase::IsViewKey(uint16_t, TShiftState) const
{
    return false;
}

// The request is a mark set inside a bracket, so EndUpdate carries it out at once, or leaves it to
// the outer update if one is open. UpdateFocusGraphic is called in either case. The zoom delta is
// not used here.
void TKestGridViewBase::RequestUpdateLayout(double /*ZoomDelta*/)
{
    if (IsViewDestroying())
        return;
    BeginUpdate();
    FViewStates.Include(gstRequestUpdateLayout);
    EndUpdate();
    UpdateFocusGraphic();
}

// Answers false while there is no controller, that is before CreateViewGraphics and after the
// teardown.
bool TKestGridViewBase::IsDataUpdating() const
{
    return FModelController && FModelController->IsDataUpdating();
}

bool TKestGridViewBase::IsRowSelectionPolicy() const
{
    const TKestGridSelectionPolicy Policy = FOptions->GetSelectionPolicy();
    return Policy == RowSelection || Policy == MultiRowSelection;
}

// --- model -------------------------------------------------------------------------

TKestModelAbstract *TKestGridViewBase::GetModel() const
{
    return FModelController ? FModelController->GetModel() : nullptr;
}

void TKestGridViewBase::SetModel(TKestModelAbstract *Model)
{
    SetModel(Model, TModelIndex::Null());
}

// Handing in the view's own data source model again, for example with another Parent, keeps that
// model; any other one frees it after the switch.
void TKestGridViewBase::SetModel(TKestModelAbstract *Model, const TModelIndex &Parent)
{
    DoSetModel(Model, Parent);
    // A model the view made over a data source is of no use once it is replaced.
    if (FDataSourceModel && GetModel() != FDataSourceModel.get())
        FDataSourceModel.reset();
    UpdateModelActionStates();
}

void TKestGridViewBase::DoSetModel(TKestModelAbstract *Model, const TModelIndex &Parent)
{
    // The order matters. The open edit is ended while the old model and the edited column's
    // binding stand, the old columns go before their model is replaced, and new ones are made from
    // the new model. One bracket around it all spares the view a pass over a half-changed state.
    InViewUpdate(*this, [&] {
        LeaveEditor();
        HideFilterPanel();
        RemoveColumns();
        FModelController->SetModel(Model, Parent);
        if (FOptions->GetAutoCreateColumns())
            AddColumns();
    });
}

// Answers nullptr also for a model that is not built over a data source, since the cast then
// fails.
TDataSource *TKestGridViewBase::GetDataSource() const
{
    auto *Model = dynamic_cast<TKestGridDataSourceModel *>(GetModel());
    return Model ? Model->GetDataSource() : nullptr;
}

// The old model is freed only once the controller let it go; when switching fails the
// new model is freed instead and the controller is put back on the old one.
void TKestGridViewBase::SetDataSource(TDataSource *DataSource)
{
    // Model and parent are noted for the way back, should the switch throw.
    TKestModelAbstract *OldModel = GetModel();
    const TModelIndex OldParent = FModelController->GetParentIndex();
    std::unique_ptr<TKestGridDataSourceModel> NewModel;
    if (DataSource) {
        NewModel = std::make_unique<TKestGridDataSourceModel>();
        NewModel->SetDataSource(DataSource);
    }
    try {
        DoSetModel(NewModel.get(), TModelIndex::Null());
    } catch (...) {
        // The exception may come before or after the controller changed models, so it is put back
        // only if it has moved. NewModel is freed as the exception leaves, when the controller no
        // longer holds it.
        if (GetModel() != OldModel)
            FModelController->SetModel(OldModel, OldParent);
        throw;
    }
    // The assignment frees the previous data source model, which the controller has left by now.
    // With a null DataSource it just empties the member.
    FDataSourceModel = std::move(NewModel);
    UpdateModelActionStates();
}

TKestGridFilter *TKestGridViewBase::GetFilter() const
{
    return FModelController->GetFilter();
}

// Takes a row number of the model, which the controller translates; the overload below takes a
// position among the grid's rows. The column and parent of Index are not looked at.
PKestGridRow TKestGridViewBase::GetRow(const TModelIndex &Index) const
{
    return FModelController->GetGridRowByModelRow(Index.Row);
}

PKestGridRow TKestGridViewBase::GetRow(int RowIndex) const
{
    return FModelController->GetGridRow(RowIndex);
}

int TKestGridViewBase::GetRowCount() const
{
    return FModelController->GetGridRowCount();
}

PKestGridRow TKestGridViewBase::GetFocusedRow() const
{
    return FModelController->GetFocusedRow();
}

void TKestGridViewBase::SelectCurrentRanges(const TKestGridSelectionRanges &Ranges,
                                            TKestGridSelectionOperation Operation)
{
    FModelController->SelectRanges(Ranges, Operation);
}

// Under a row policy the range spans the first to the last visible column. Under CellSelection
// with row 4 and column 2 focused it is rows 4..4, columns 2..2. Does nothing without a
// controller, so it can be called during teardown.
void TKestGridViewBase::SelectFocusedOnly()
{
    if (!FModelController || FOptions->IsMultiSelect())
        return;
    const TKestGridSelectionPolicy Policy = FOptions->GetSelectionPolicy();
    const int Row = GetFocusedRowIndex();
    const TKestGridColumnBase *First = GetFirstColumn();
    const TKestGridColumnBase *Last = GetLastColumn();
    // Without a focused row or a visible column there is nothing to select, so the old selection
    // is only cleared.
    if (Policy == IgnoreSelection || !GetRow(Row) || !First || !Last) {
        SelectCurrentRanges(TKestGridSelectionRanges(), {sopClear});
        return;
    }
    int FirstColumn = GetColumnListIndex(First), LastColumn = GetColumnListIndex(Last);
    // With no focused column the index is -1, and the range stays the whole row.
    if (Policy == CellSelection && GetFocusedColumnIndex() >= 0)
        FirstColumn = LastColumn = GetFocusedColumnIndex();
    SelectRange(Row, Row, FirstColumn, LastColumn, {sopClear, sopSelect});
}

void TKestGridViewBase::ExpandAll(QObject * /*Sender*/)
{
    FModelController->ExpandAllGroup();
}

void TKestGridViewBase::CollapseAll(QObject * /*Sender*/)
{
    FModelController->CollapseAllGroup();
}

void TKestGridViewBase::PrintPreview()
{
}

// --- columns -----------------------------------------------------------------------

void TKestGridViewBase::AddColumns()
{
    if (!GetModel())
        return;
    const int Count = GetModel()->GetColumnCount(FModelController->GetParentIndex());
    // The model columns bound already, found in one pass: each column added binds one
    // that is not asked about again.
    std::vector<bool> Bound(size_t(std::max(Count, 0)), false);
    // The range test guards the index into Bound: a binding may name a column the present model
    // does not have.
    for (const auto &Column : FColumnsList)
        if (const TKestGridModelDataBinding *Binding = GetDataBinding(Column.get()))
            if (Binding->GetColumn() >= 0 && Binding->GetColumn() < Count)
                Bound[size_t(Binding->GetColumn())] = true;
    bool Added = false;
    // AddColumn stands left of the ||, so it is called for each unbound column even after Added
    // has become true.
    for (int ModelColumn = 0; ModelColumn < Count; ++ModelColumn)
        if (!Bound[size_t(ModelColumn)])
            Added = AddColumn(ModelColumn, QString()) != nullptr || Added;
    // Sorting reorders the whole list, so it is left out when nothing was added and the present
    // order stays.
    if (Added)
        SortColumns();
}

// The number in the fallback counts from zero: the first model column becomes "Column 0".
QString TKestGridViewBase::ModelColumnCaption(int ModelColumn) const
{
    QString Text = FModelController->GetHeaderData(ModelColumn, TitleRole).ToString();
    if (Text.isEmpty())
        Text = FModelController->GetHeaderData(ModelColumn, DisplayRole).ToString();
    if (Text.isEmpty())
        Text = QStringLiteral("Column ") + QString::number(ModelColumn);
    return Text;
}

// Appends a column at the end of the list and does not look for one already bound to ModelColumn.
// Answers nullptr without a model or for a number outside it.
TKestGridColumnBase *TKestGridViewBase::AddColumn(int ModelColumn, const QString &Caption)
{
    TKestModelAbstract *Model = GetModel();
    if (!Model || ModelColumn < 0 || ModelColumn >= Model->GetColumnCount(FModelController->GetParentIndex()))
        return nullptr;
    TKestGridColumnBase *Result = nullptr;
    InViewUpdate(*this, [&] {
        FColumnsList.push_back(CreateColumn(ModelColumn, Caption.isEmpty() ? ModelColumnCaption(ModelColumn) : Caption));
        Result = FColumnsList.back().get();
        // The column is in the list and has its slot before AfterCreate runs, so
        // GetColumnListIndex already answers for it there. The fourth column gets slot 3.
        Result->ViewSlots().List = int(FColumnsList.size()) - 1;
        Result->AfterCreate();
        MarkColumnsChanged();
    });
    return Result;
}

// The name is compared with the header's display text, not its title, and the first match wins.
// Answers nullptr when none matches.
TKestGridColumnBase *TKestGridViewBase::AddColumn(const QString &ModelColumnName, const QString &Caption)
{
    TKestModelAbstract *Model = GetModel();
    if (!Model)
        return nullptr;
    const Variant Name(ModelColumnName);
    const int Count = Model->GetColumnCount(FModelController->GetParentIndex());
    for (int ModelColumn = 0; ModelColumn < Count; ++ModelColumn)
        if (FModelController->GetHeaderData(ModelColumn, DisplayRole) == Name)
            return AddColumn(ModelColumn, Caption);
    return nullptr;
}

TKestGridColumnBase *TKestGridViewBase::GetColumn(int Index) const
{
    if (Index < 0 || Index >= GetColumnCount())
        return nullptr;
    return FColumnsList[size_t(Index)].get();
}

TKestGridColumnBase *TKestGridViewBase::GetColumnByModelColumn(int ModelColumn) const
{
    for (const auto &Column : FColumnsList)
        if (const TKestGridModelDataBinding *Binding = GetDataBinding(Column.get()))
            if (Binding->GetColumn() == ModelColumn)
                return Column.get();
    return nullptr;
}

std::unordered_map<int, TKestGridColumnBase *> TKestGridViewBase::ColumnsByModelColumn() const
{
    std::unordered_map<int, TKestGridColumnBase *> Columns;
    Columns.reserve(FColumnsList.size());
    // emplace keeps the first entry of a key, so of two columns bound to one model column the
    // earlier in the list is answered, as in GetColumnByModelColumn.
    for (const auto &Column : FColumnsList)
        if (const TKestGridModelDataBinding *Binding = GetDataBinding(Column.get()))
            Columns.emplace(Binding->GetColumn(), Column.get());
    return Columns;
}

TKestGridColumnBase *TKestGridViewBase::GetColumnByModelColumnName(const QString &Name) const
{
    if (!GetModel())
        return nullptr;
    for (const auto &Column : FColumnsList)
        if (const TKestGridModelDataBinding *Binding = GetDataBinding(Column.get()))
            if (Binding->GetColumnName() == Name)
                return Column.get();
    return nullptr;
}

TKestGridColumnBase *TKestGridViewBase::GetColumnByDataBinding(const TKestGridModelDataBinding *DataBinding) const
{
    // Without this test a null binding would match the first column that has none.
    if (!DataBinding)
        return nullptr;
    for (const auto &Column : FColumnsList)
        if (GetDataBinding(Column.get()) == DataBinding)
            return Column.get();
    return nullptr;
}

// Position by identity: two columns bound to one model column keep their own places. The
// column's slot answers; a list changed behind the view's back is numbered again.
int TKestGridViewBase::GetColumnListIndex(const TKestGridColumnBase *Column) const
{
    if (!Column)
        return -1;
    // The slot is only a hint and counts only if the list holds this very column there. Column is
    // read before it is looked up, so it must point to a living column.
    const int Slot = Column->ViewSlots().List;
    if (Slot >= 0 && Slot < int(FColumnsList.size()) && FColumnsList[size_t(Slot)].get() == Column)
        return Slot;
    const auto It = std::find_if(FColumnsList.begin(), FColumnsList.end(),
                                 [Column](const auto &Item) { return Item.get() == Column; });
    if (It == FColumnsList.end())
        return -1;
    // The whole list is renumbered, so after one slow search the following lookups are answered
    // from the slots.
    NumberColumnList(0);
    return int(It - FColumnsList.begin());
}

void TKestGridViewBase::NumberColumnList(int From) const
{
    for (size_t Index = size_t(std::max(From, 0)); Index < FColumnsList.size(); ++Index)
        FColumnsList[Index]->ViewSlots().List = int(Index);
}

// Columns that compare equal keep their order, as the sort is stable. The slots must be renumbered
// afterwards, since they still hold the old places.
void TKestGridViewBase::SortColumns()
{
    const TGridColumnBaseComparer Comparer(false);
    std::stable_sort(FColumnsList.begin(), FColumnsList.end(), [&Comparer](const auto &Left, const auto &Right) {
        return Comparer.Compare(Left.get(), Right.get()) < 0;
    });
    NumberColumnList(0);
}

// Takes the column out of everything that refers to it and frees it later. Removing column 1 while
// column 4 has the focus moves the focus number to 3, the same column as before; a focus left of
// the removed column keeps its number.
bool TKestGridViewBase::RemoveColumn(int Index)
{
    if (Index < 0 || Index >= GetColumnCount())
        return false;
    // The edit in the column's cell ends while the column and its binding stand.
    if (GetEditedColumn() == FColumnsList[size_t(Index)].get())
        LeaveEditor();
    InViewUpdate(*this, [&] {
        std::unique_ptr<TKestGridColumnBase> Column = std::move(FColumnsList[size_t(Index)]);
        FColumnsList.erase(FColumnsList.begin() + Index);
        // Columns before Index have not moved, so numbering starts there: with column 2 of five
        // removed, the former 3 and 4 become 2 and 3.
        NumberColumnList(Index);
        Column->ViewSlots().List = -1;
        // The focus keeps its column, which moved down one place in the list.
        if (const int Focused = GetFocusedColumnIndex(); Focused > Index)
            FModelController->RenumberFocusedColumn(Focused - 1);
        // Still grouped while the layout hears of it, so its group tab goes as well.
        Column->BeforeDestroy();
        // FGroups does not own its entries, so the pointer must be out before the column is freed.
        FGroups.erase(std::remove(FGroups.begin(), FGroups.end(), Column.get()), FGroups.end());
        // The controller's sort and group rules and the filter conditions must not outlive
        // the binding they name.
        if (TKestGridModelDataBinding *Binding = GetDataBinding(Column.get())) {
            // Read before the two calls below clear the rules; afterwards both orders would be
            // SortNone and the refresh would be missed.
            const bool Ordered = FModelController->GetSortOrder(Binding) != SortNone ||
                                 FModelController->GetGroupOrder(Binding) != SortNone;
            FModelController->SetGroupOrder(Binding, -1, SortNone);
            FModelController->SetSortOrder(Binding, -1, SortNone);
            const bool Filtered = GetFilter()->RemoveBinding(&Binding->StoredValues());
            // Once the last condition has gone with this column, the filter panel has nothing left
            // to show.
            if (Filtered && !GetFilter()->GetCondition())
                HideFilterPanel();
            // A column that was neither sorted, grouped nor filtered leaves the rows as they are,
            // so the controller need not work through them again.
            if (Ordered || Filtered)
                FModelController->Refresh();
        }
        // Freed by the outermost EndUpdate, after the controller's pipeline has let go
        // of the groups built on the column's binding.
        FRemovedColumns.push_back(std::move(Column));
        MarkColumnsChanged();
    });
    return true;
}

// From the last: no column left behind moves in the list, nor in any list built in list
// order (cells, header cells), so nothing is numbered again and removing n costs n.
void TKestGridViewBase::RemoveColumns()
{
    InViewUpdate(*this, [&] {
        while (!FColumnsList.empty())
            RemoveColumn(GetColumnCount() - 1);
    });
}

TKestGridModelDataBinding *TKestGridViewBase::GetDataBinding(const TKestGridColumnBase *Column) const
{
    return Column ? Column->GetDataBinding() : nullptr;
}

// Both must agree: the column's own flag and the view, which can keep a column out through
// IsColumnShown. A null column counts as not visible.
bool TKestGridViewBase::IsColumnVisible(const TKestGridColumnBase *Column) const
{
    return Column && Column->IsVisible() && IsColumnShown(Column);
}

bool TKestGridViewBase::IsColumnShown(const TKestGridColumnBase * /*Column*/) const
{
    return true;
}

TKestGridColumnBase *TKestGridViewBase::GetFirstColumn() const
{
    for (const auto &Column : FColumnsList)
        if (IsColumnVisible(Column.get()))
            return Column.get();
    return nullptr;
}

TKestGridColumnBase *TKestGridViewBase::GetLastColumn() const
{
    for (auto It = FColumnsList.rbegin(); It != FColumnsList.rend(); ++It)
        if (IsColumnVisible(It->get()))
            return It->get();
    return nullptr;
}

void TKestGridViewBase::ResetAutoHeightInfo()
{
}

std::unique_ptr<TKestGridRowsLayoutEngine> TKestGridViewBase::CreateRowsLayoutEngine()
{
    return nullptr;
}

int TKestGridViewBase::ReservedIndexHook()
{
    return -1;
}

void TKestGridViewBase::ReservedHook()
{
}

void TKestGridViewBase::ColumnCreated(TKestGridColumnBase *Column)
{
    if (FViewGraphicPrimitive)
        FViewGraphicPrimitive->ColumnCreated(Column);
}

void TKestGridViewBase::ColumnDestroying(TKestGridColumnBase *Column)
{
    if (FViewGraphicPrimitive)
        FViewGraphicPrimitive->ColumnDestroying(Column);
}

// This only leaves a mark and opens no update. The columns are applied when an update next closes.
void TKestGridViewBase::ColumnLayoutChanged(TKestGridColumnBase * /*Column*/)
{
    MarkColumnsChanged();
}

QFont TKestGridViewBase::GetColumnFont(const TKestGridColumnBase * /*Column*/) const
{
    return FOptions->GetColumnFont();
}

TBrush TKestGridViewBase::GetColumnBrush(const TKestGridColumnBase * /*Column*/) const
{
    return FOptions->GetColumnBrush();
}

void TKestGridViewBase::RepaintRows()
{
    if (FViewGraphicPrimitive && FViewGraphicPrimitive->RowsPanel())
        FViewGraphicPrimitive->RowsPanel()->Update();
}

void TKestGridViewBase::RepaintRowsPanel()
{
    RepaintRows();
}

// --- grouping, sorting, visibility -------------------------------------------------

TKestGridColumnBase *TKestGridViewBase::GetGroupColumnByIndex(int GroupIndex) const
{
    if (GroupIndex < 0 || GroupIndex >= GetGroupColumnCount())
        return nullptr;
    return FGroups[size_t(GroupIndex)];
}

// SetGroupIndex can change FGroups, which would invalidate an iterator, so the loop takes the
// front entry anew each time.
void TKestGridViewBase::ClearGrouping()
{
    while (!FGroups.empty()) {
        TKestGridColumnBase *Column = FGroups.front();
        Column->SetGroupIndex(-1);
        // A column that does not take itself out of the list would never let go.
        if (!FGroups.empty() && FGroups.front() == Column)
            FGroups.erase(FGroups.begin());
    }
}

TKestGridSortOrder TKestGridViewBase::GetColumnSortOrder(const TKestGridColumnBase *Column) const
{
    return FModelController->GetSortOrder(GetDataBinding(Column));
}

void TKestGridViewBase::SetColumnSortOrder(TKestGridColumnBase *Column, TKestGridSortOrder Order,
                                           bool CaseSensitivity, bool LocaleAware)
{
    if (GetColumnSortOrder(Column) == Order)
        return;
    // The event comes before anything changes. A handler that sets the arguments handled ends the
    // call here, and the controller's sort rules stay as they are.
    if (OnSorting) {
        TKestGridColumnSortingArgs Args(Column, Order, CaseSensitivity, LocaleAware);
        OnSorting(this, Args);
        if (Args.IsHandled())
            return;
    }
    InViewUpdate(*this, [&] {
        FModelController->SetSortOrder(GetDataBinding(Column), -1, Order, CaseSensitivity, LocaleAware);
        FModelController->Refresh();
    });
}

void TKestGridViewBase::SetColumnGroupOrder(TKestGridColumnBase *Column, int GroupIndex, bool CaseSensitivity,
                                            bool LocaleAware)
{
    // The mark comes first, so a pass set off by Refresh already finds it.
    MarkColumnsChanged();
    TKestGridSortOrder Order = SortNone;
    // A grouped column keeps the direction it is sorted in: sorted descending, its groups come
    // descending too, and unsorted they come ascending. Index -1 ungroups, with SortNone as the
    // order.
    if (GroupIndex != -1) {
        Order = GetColumnSortOrder(Column);
        if (Order == SortNone)
            Order = SortAscending;
    }
    FModelController->SetGroupOrder(GetDataBinding(Column), GroupIndex, Order, CaseSensitivity, LocaleAware);
    FModelController->Refresh();
}

// Carries out the results of a change of visibility for the layout, the editor and the focus. It
// does not set the column's own flag, which must already have its new value, because
// GetFirstColumn below asks for it.
void TKestGridViewBase::SetColumnVisible(TKestGridColumnBase *Column, bool Visible)
{
    InViewUpdate(*this, [&] {
        FViewGraphicPrimitive->ColumnVisibleChanged(Column, Visible);
        MarkColumnsChanged();
        if (Visible) {
            // A view without a focused column, for example because all were hidden, gives the
            // focus to the column that appears.
            if (FModelController->GetFocusedColumnIndex() == -1)
                SetFocusedColumnIndex(Column->GetIndex(), {}, {});
            // Leaves only the lambda; InViewUpdate still closes the update.
            return;
        }
        // An editor open in the column being hidden is closed with its value stored. If
        // CloseEditor refuses, HideEditor ends the edit without it, as its cell is going away.
        if (IsEditing() && FEditContext.Editor->GetSite() &&
            FEditContext.Editor->GetSite()->GetDataBinding() == GetDataBinding(Column) && !CloseEditor())
            HideEditor();
        // The focus may not stay on a hidden column. It goes to the first visible one, or to -1
        // when none is left.
        if (FModelController->GetFocusedColumnIndex() == Column->GetIndex()) {
            TKestGridColumnBase *First = GetFirstColumn();
            SetFocusedColumnIndex(First ? First->GetIndex() : -1, {}, {});
        }
    });
}

// --- errors ------------------------------------------------------------------------

void TKestGridViewBase::ShowError(const QString &Error, const QString &Description)
{
    // The pressed state is dropped before a handler or a message takes over.
    if (FClickHandler)
        FClickHandler->ClearPressed();
    TKestGridErrorEventArgs Args(this, Error, Description);
    if (OnError)
        OnError(this, Args);
    // A handler that marks the arguments handled replaces the message. Otherwise the text is read
    // from Args, the object the handler was given.
    if (!Args.IsHandled())
        ShowErrorMessage(Args.GetError(), Args.GetDescription());
}

TKEstGridMetrics *GridMetricsOf(const TKestGridViewBase *View)
{
    TKestCustomDataGrid *Grid = View ? View->GetGrid() : nullptr;
    return Grid ? Grid->GetMetrics() : nullptr;
}
