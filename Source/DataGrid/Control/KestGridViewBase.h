#pragma once

// The abstract grid view: everything a grid shows and does. It owns the model
// controller (its only way to the data), the view options, the view columns, the
// selection and click handlers, the actions and the field-chooser providers, and it
// publishes every grid event. Concrete views (the table view) implement the abstract
// operations.
//
// Sources:
//   KestGridViewBase.cpp     life cycle, model and data source, columns, grouping,
//                            sorting, visibility, errors
//   KestGridViewChanges.cpp  the controller's callbacks, view states, the apply pass
//   KestGridViewEditing.cpp  editors, new row, cell focus
//   KestGridViewActions.cpp  actions, context menu, zoom, filter panel and dialog,
//                            field chooser, row removal
//
// Life cycle: the grid constructs the view, calls CreateViewGraphics, hands the
// layout (ReleaseLayout) to its host control, and ends the view only through
// DestroyView.

#include "KestGridContracts.h"
#include "KestGridModel.h"
#include "KestGridModelController.h"
#include "KestGridRows.h"
#include "KestGridSelection.h"
#include "KestGridSortRules.h"
#include "KestGridViewInterface.h"
#include "KestNestedLoop.h"
#include "KestSet.h"
#include "KestTypes.h"
#include "KestXmlDocument.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class QObject;
class TDataSource;
class TKestAction;
class TKEstGridMetrics;
class TKestCustomDataGrid;
class TKestGraphicPrimitive;
class TKestGridCellButtonClickEventArgs;
class TKestGridCellButtonEventArgs;
class TKestGridCellClickEventArgs;
class TKestGridCellMouseClickHandler;
class TKestGridColumnBase;
class TKestGridColumnGroupingArgs;
class TKestGridColumnSortingArgs;
class TKestGridContextMenuEventArgs;
class TKestGridDataSourceModel;
class TKestGridEditorEventArgs;
class TKestGridEditorValidationEventArgs;
class TKestGridErrorEventArgs;
class TKestGridNewRowEventArgs;
class TKestGridRowClickEventArgs;
class TKestGridRowRemovingEventArgs;
class TKestGridRowsLayoutEngine;
class TKestGridSummaryGroupTextEventArgs;
class TKestGridSummaryTextEventArgs;
class TKestGridViewGraphic;
class TKestGridViewOptions;
class TKestGridViewSelectionHandler;
class TKestNativeDragObject;

// Pending work of the view, collected between apply passes (bit n = value n).
enum TKestGridViewState : uint8_t {
    gstColumnsChanged = 0,
    gstControllerDataChanged = 1,
    gstControllerFocusChanged = 2, // declared; nothing sets it
    gstRequestUpdateLayout = 3,
    gstGroupExpanded = 4,
    gstGroupCollapsed = 5,
    gstViewDestroying = 6,
    // Columns changed only their places (the visual order or the fixed blocks): the
    // column set, widths and visibility are as before.
    gstColumnsPlaced = 7,
};
using TKestGridViewStates = TSet<TKestGridViewState>;

using TKestGridActionList = std::vector<std::unique_ptr<TKestAction>>;

class TKestGridViewBase
{
public:
    // The editing context: set while an editor is active.
    struct EditContext
    {
        std::unique_ptr<TKestGridPersistentRow> PersistentRow; // the edited row
        TKestGridEditorAbstract *Editor = nullptr;             // not owned (the cell owns it)
        TKestGraphicPrimitive *CellGP = nullptr;               // not owned
        bool Changed = false;
    };

    // The constructor is the view's first step; CreateViewGraphics completes it.
    explicit TKestGridViewBase(TKestCustomDataGrid *Grid);
    // Only DestroyView may end a view.
    virtual ~TKestGridViewBase();
    TKestGridViewBase(const TKestGridViewBase &) = delete;
    TKestGridViewBase &operator=(const TKestGridViewBase &) = delete;

    // The grid's only way to end a view: marks it destroying, tears its graphics
    // down, clears View and frees the object.
    static void DestroyView(std::unique_ptr<TKestGridViewBase> &View);

    // --- virtual operations, in slot order ---------------------------------------
    virtual void EditorRepositoryChanged(TKestGridEditorRepositoryAbstract *Repository) = 0;
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void AddColumns();
    virtual QString GetViewTypeName() const = 0;
    virtual std::unique_ptr<TKestGridColumnBase> CreateColumn(int ModelColumn, const QString &Caption) = 0;
    virtual void CreateViewGraphics();
    virtual void DestroyViewGraphics();
    virtual bool IsColumnShown(const TKestGridColumnBase *Column) const;
    virtual void UpdateRows(bool ForceUpdateLayout) = 0;
    virtual bool CanHideColumn(const TKestGridColumnBase *Column) const = 0;
    virtual bool CanMoveColumn(const TKestGridColumnBase *Column) const = 0;
    virtual bool CanSizeColumn(const TKestGridColumnBase *Column) const = 0;
    virtual bool CanGroupColumn(const TKestGridColumnBase *Column) const = 0;
    virtual void ColumnsChanged() = 0;
    virtual void TextAlignmentChanged(TKestGridColumnBase *ColumnBase) = 0;
    virtual void FilterChanged() = 0;
    virtual std::unique_ptr<TKestNativeDragObject> CreateNativeDragDropObject(const TPoint &Pos) = 0;
    virtual void FocusedRowChanged(int OldRow, int NewRow) = 0;
    virtual void FocusedColumnChanged(int OldColumn, int NewColumn) = 0;
    virtual void DoSetModel(TKestModelAbstract *Model, const TModelIndex &Parent);
    // The column's own position in the column list; -1 when it is not in the list.
    virtual int GetColumnListIndex(const TKestGridColumnBase *Column) const;
    virtual int ReservedIndexHook();
    virtual void ReservedHook();
    virtual TKestGridSortOrder GetColumnSortOrder(const TKestGridColumnBase *Column) const;
    virtual void SetColumnSortOrder(TKestGridColumnBase *Column, TKestGridSortOrder Order,
                                    bool CaseSensitivity, bool LocaleAware);
    virtual int GetColumnGroupIndex(const TKestGridColumnBase *Column) const = 0;
    virtual void SetColumnGroupIndex(TKestGridColumnBase *Column, int GroupIndex) = 0;
    virtual void SetColumnVisible(TKestGridColumnBase *Column, bool Visible);
    virtual std::unique_ptr<TKestGridViewOptions> CreateOptions() = 0;
    virtual std::unique_ptr<TKestGridViewGraphic> CreateLayout() = 0;
    virtual void ColumnCreated(TKestGridColumnBase *Column);
    virtual void ColumnDestroying(TKestGridColumnBase *Column);
    virtual void ColumnLayoutChanged(TKestGridColumnBase *Column);
    virtual QFont GetColumnFont(const TKestGridColumnBase *Column) const;
    virtual TBrush GetColumnBrush(const TKestGridColumnBase *Column) const;
    virtual void ShowError(const QString &Error, const QString &Description);
    virtual bool UpdateFilterFromColumns() = 0;
    virtual void ClearColumnFilters() = 0;
    // The layout file's content below its root element (see TKestCustomDataGrid).
    virtual bool SaveLayout(TXmlNode &Node) = 0;
    virtual bool LoadLayout(const TXmlNode &Node) = 0;
    virtual void RepaintRows();
    virtual void RepaintRowsPanel();
    virtual void UpdateFocusGraphic() = 0;

    // --- hooks a concrete view refines ---------------------------------------------
    // The first / last column of the list that IsColumnVisible; nullptr when none.
    virtual TKestGridColumnBase *GetFirstColumn() const;
    virtual TKestGridColumnBase *GetLastColumn() const;
    // Forgets the measured automatic row heights; the base keeps none.
    virtual void ResetAutoHeightInfo();
    // The rows panel's layout engine; the base has none.
    virtual std::unique_ptr<TKestGridRowsLayoutEngine> CreateRowsLayoutEngine();
    // Selects grid rows TopRow..BottomRow (both must exist) across view columns
    // FirstColumn..LastColumn; the base hands the rectangle to the controller as one
    // range (KestGridViewEditing.cpp).
    virtual void SelectRange(int TopRow, int BottomRow, int FirstColumn, int LastColumn,
                             TKestGridSelectionOperation Operation);
    // The controller recalculated the summaries: cells that show them load them again. The
    // base only raises OnSummaryCalculate.
    virtual void SummaryCalculated();
    // Whether the view's key table gives Key with Shift a meaning: inside the grid that
    // meaning holds over the actions' shortcuts. The base has no key table.
    virtual bool IsViewKey(uint16_t Key, TShiftState Shift) const;

    // --- properties ----------------------------------------------------------------
    TKestCustomDataGrid *GetGrid() const { return FGrid; }
    TKestGridModelController *GetModelController() const { return FModelController.get(); }
    TKestGridViewGraphic *GetLayout() const { return FViewGraphicPrimitive; }
    // Hands the layout to the grid's host control, which owns the root primitive.
    std::unique_ptr<TKestGridViewGraphic> ReleaseLayout();
    TKestGridViewOptions *GetOptions() const { return FOptions.get(); }
    // Copies Options into the view's options (Assign).
    void SetOptions(const TKestGridViewOptions &Options);
    const TKestGridActionList &GetActionList() const { return FActionList; }
    TKestGridViewStates GetViewContextStates() const { return FContextStates; }
    TKestGridViewSelectionHandler *GetSelectionHandler() const { return FSelectionHandler.get(); }
    TKestGridCellMouseClickHandler *GetClickHandler() const { return FClickHandler.get(); }
    void SetClickHandler(std::unique_ptr<TKestGridCellMouseClickHandler> Handler);
    const EditContext &GetEditContext() const { return FEditContext; }
    bool IsLayoutLoading() const { return FLayoutLoading; }
    // Starting a load forgets the reason of the last refusal.
    void SetLayoutLoading(bool Loading);
    // Why the last LoadLayout refused its node (see RefuseLayout); empty when it gave none.
    const QString &GetLayoutRefusal() const { return FLayoutRefusal; }
    // For LoadLayout: records Reason as the refusal of the layout being loaded; false.
    bool RefuseLayout(const QString &Reason);
    const std::vector<std::unique_ptr<TKestGridFieldChooserProviderAbstract>> &GetFieldProviders() const
    {
        return FFieldProviders;
    }
    void AddFieldProvider(std::unique_ptr<TKestGridFieldChooserProviderAbstract> Provider);

    // --- columns -------------------------------------------------------------------
    TKestGridColumnBase *AddColumn(int ModelColumn, const QString &Caption);
    TKestGridColumnBase *AddColumn(const QString &ModelColumnName, const QString &Caption);
    int GetColumnCount() const { return int(FColumnsList.size()); }
    TKestGridColumnBase *GetColumn(int Index) const;
    TKestGridColumnBase *GetColumnByModelColumn(int ModelColumn) const;
    // Model column -> what GetColumnByModelColumn answers for it, for every bound column
    // (a lookup for the many columns of a layout file, made in one pass).
    std::unordered_map<int, TKestGridColumnBase *> ColumnsByModelColumn() const;
    TKestGridColumnBase *GetColumnByModelColumnName(const QString &Name) const;
    TKestGridColumnBase *GetColumnByDataBinding(const TKestGridModelDataBinding *DataBinding) const;
    // The model's caption of a model column: its title, else its display text, else
    // "Column " and its number (a new column's caption when none is given).
    QString ModelColumnCaption(int ModelColumn) const;
    bool RemoveColumn(int Index);
    virtual void RemoveColumns();
    // The column's model binding; nullptr for none and for columns without one.
    TKestGridModelDataBinding *GetDataBinding(const TKestGridColumnBase *Column) const;
    bool IsColumnVisible(const TKestGridColumnBase *Column) const;
    // Orders the column list by model column.
    void SortColumns();
    // The columns are ordered by the column list; concrete views reorder through it.
    std::vector<std::unique_ptr<TKestGridColumnBase>> &GetColumnsList() { return FColumnsList; }

    // --- grouped columns -----------------------------------------------------------
    int GetGroupColumnCount() const { return int(FGroups.size()); }
    TKestGridColumnBase *GetGroupColumnByIndex(int GroupIndex) const;
    std::vector<TKestGridColumnBase *> &GetGroups() { return FGroups; }
    void ClearGrouping();
    void SetColumnGroupOrder(TKestGridColumnBase *Column, int GroupIndex, bool CaseSensitivity, bool LocaleAware);

    // --- model and rows ------------------------------------------------------------
    TKestModelAbstract *GetModel() const;
    // The model stays the caller's.
    void SetModel(TKestModelAbstract *Model);
    void SetModel(TKestModelAbstract *Model, const TModelIndex &Parent);
    TDataSource *GetDataSource() const;
    // The view owns the model it creates over DataSource; nullptr detaches.
    void SetDataSource(TDataSource *DataSource);
    TKestGridFilter *GetFilter() const;
    PKestGridRow GetRow(const TModelIndex &Index) const;
    PKestGridRow GetRow(int RowIndex) const;
    int GetRowCount() const;
    PKestGridRow GetFocusedRow() const;
    void SelectCurrentRanges(const TKestGridSelectionRanges &Ranges, TKestGridSelectionOperation Operation);
    // Where the selection policy lets one row (cell) at most be selected, the focused row
    // (cell) becomes the only one selected; under IgnoreSelection none stays selected. The
    // policies of several selections keep theirs.
    void SelectFocusedOnly();
    void ExpandAll(QObject *Sender = nullptr);
    void CollapseAll(QObject *Sender = nullptr);
    void PrintPreview();

    // --- batching and state --------------------------------------------------------
    void RequestUpdateLayout(double ZoomDelta);
    bool IsViewDestroying() const { return FViewStates.Contains(gstViewDestroying); }
    bool IsDataUpdating() const;
    bool IsRowSelectionPolicy() const;
    void MarkColumnsChanged() { FViewStates.Include(gstColumnsChanged); }
    void MarkColumnsPlaced() { FViewStates.Include(gstColumnsPlaced); }
    // Whether the pass under way applies nothing but new places of columns.
    bool IsPlacementPass() const { return FPlacementPass; }
    TKestGridViewStates GetViewStates() const { return FViewStates; }

    // --- change processing (KestGridViewChanges.cpp) -------------------------------
    void ProcessControllerChanged(const TKestGridChangeFlags &Changes);
    void ApplyViewChanges(const TKestGridChangeFlags &Changes, const TKestGridViewStates &States);

    // --- editing and focus (KestGridViewEditing.cpp) -------------------------------
    bool ShowEditor(const TKestGridEditorActivationPolicy &ActivationPolicy);
    bool CloseEditor();
    void HideEditor();
    bool PostEditor();
    bool ValidateEditor();
    TKestGridEditorAbstract *ActiveEditor() const { return FEditContext.Editor; }
    bool IsEditing() const { return FEditContext.Editor != nullptr; }
    bool IsModified() const;
    bool ShowNewRowEditor();
    bool CloseNewRowEditor();
    void HideNewRowEditor();
    // Stores the open editor's value and the new row as leaving them would, before the
    // grid's window closes or the view goes. False when the store refused (the editor's
    // hint or the grid's message said why); the edit then stays open.
    bool StoreOpenEdits();
    bool IsNewRowEditing() const;
    bool SetCellFocus(int RowIndex, int ColumnIndex, TShiftState Shift,
                      const TKestGridEditorActivationPolicy &ActivationPolicy);
    bool SetFocusedRowIndex(int RowIndex, TShiftState Modifiers,
                            const TKestGridEditorActivationPolicy &ActivationPolicy);
    bool SetFocusedColumnIndex(int ColumnIndex, TShiftState Modifiers,
                               const TKestGridEditorActivationPolicy &ActivationPolicy);
    int GetFocusedRowIndex() const;
    int GetFocusedColumnIndex() const;
    bool StartEditing(const TKestGridEditorActivationPolicy &ActivationPolicy);
    void StopEditing();
    bool DoCloseEditor();
    // The column of the open editor's cell; nullptr when none is open.
    TKestGridColumnBase *GetEditedColumn() const;
    // Ends the open edit whose cell goes away, as leaving the cell would: the value is
    // stored where it is accepted (and submitted under OnFieldChange), dropped otherwise.
    void LeaveEditor();
    bool CanActivateEditor(const TKestGridEditorActivationPolicy &ActivationPolicy) const;
    static TKestGridEditorActivationPolicy ExpandActivationPolicy(const TKestGridEditorActivationPolicy &Policy);
    void InitEditorStyleOption(TKestGridEditorStyleOption &Option, PKestGridRow Row, int ColumnIndex,
                               bool Alternate, bool NewRowLine, bool Selected, bool Enabled,
                               bool FocusedRowItem, const TRect &Rect);
    // The cell font zoomed as cells paint with it; the point size keeps its fraction in a
    // data row (ForRow) with model decoration.
    QFont GetPaintedCellFont(bool ForRow) const;
    // Editor and cell callbacks: each raises its event.
    void DoEditorCreate(TKestGridEditorAbstract *Editor);
    void DoEditorDestroy(TKestGridEditorAbstract *Editor);
    void DoEditorEditModeChange(TKestGridEditorAbstract *Editor);
    void DoEditorValidate(TKestGridEditorValidationEventArgs &Args);
    void DoEditorModify(TKestGridEditorAbstract *Editor);

    // --- actions and commands (KestGridViewActions.cpp) ----------------------------
    void CreateActions();
    static TKestAction *FindActionByID(const TKestGridActionList &ActionList, int ID);
    // Points the actions' icons at the theme manager's current ones, made on first use.
    void UpdateActionIcons();
    TKestGridColumnBase *ColumnFromPrimitive(TKestGraphicPrimitive *Primitive, bool AllowCell) const;
    void ShowContextMenu(const TPoint &ScreenPosition);
    void ZoomIn(QObject *Sender = nullptr);
    void ZoomOut(QObject *Sender = nullptr);
    void ExecuteFilterDialog(QObject *Sender = nullptr);
    // Replaces the process-wide filter dialog factory and answers the previous one;
    // without a factory the filter command opens nothing.
    static TKestGridFilterDialogFactory SetFilterDialogFactory(TKestGridFilterDialogFactory Factory);
    TKestGridFilterDialogAbstract *GetFilterDialog() const { return FFilterDlg.get(); }
    void ShowFilterPanel();
    void HideFilterPanel();
    void FreeFilterDialog();
    bool IsFieldChooserVisible() const;
    void ShowFieldChooser();
    void HideFieldChooser();
    // Whether the model can remove rows at all: without, the "Remove" command is disabled
    // and RemoveRows does nothing.
    bool CanRemoveRows() const;
    bool RemoveRow(int Row);
    bool RemoveRows(int Row, int Count);
    // The enabled states of the commands that depend on the model.
    void UpdateModelActionStates();
    TKestGraphicPrimitive *GetMenuContext() const { return FMenuContext; }

    // --- events (sender = the view) --------------------------------------------------
    using TEditorEvent = std::function<void(TKestGridViewBase *Sender, TKestGridEditorAbstract *Editor)>;
    using TEditorArgsEvent = std::function<void(TKestGridViewBase *Sender, TKestGridEditorEventArgs &Args)>;
    using TNotifyEvent = std::function<void(TKestGridViewBase *Sender)>;
    using TGroupAllowEvent =
        std::function<void(TKestGridViewBase *Sender, const PKestGridModelGroup Group, bool &Allow)>;
    using TGroupEvent = std::function<void(TKestGridViewBase *Sender, const PKestGridModelGroup Group)>;
    using TIndexChangeEvent = std::function<void(TKestGridViewBase *Sender, int OldIndex, int Index)>;
    template <typename TArgs>
    using TArgsEvent = std::function<void(TKestGridViewBase *Sender, TArgs &Args)>;

    TEditorEvent OnEditorCreate;
    TEditorEvent OnEditorDestroy;
    TEditorEvent OnEditorModify;
    TEditorEvent OnEditorEditModeChange;
    TEditorArgsEvent OnEditorBeforeStart;
    TEditorArgsEvent OnEditorStart;
    TEditorArgsEvent OnEditorBeforeStop;
    TEditorArgsEvent OnEditorStop;
    TArgsEvent<TKestGridEditorValidationEventArgs> OnEditorValidate;
    TArgsEvent<TKestGridContextMenuEventArgs> OnContextMenu;
    TArgsEvent<TKestGridErrorEventArgs> OnError;
    TNotifyEvent OnFilterActivate;
    TNotifyEvent OnFilterDeactivate;
    TGroupAllowEvent OnGroupBeforeExpand;
    TGroupAllowEvent OnGroupBeforeCollapse;
    TGroupEvent OnGroupExpand;
    TGroupEvent OnGroupCollapse;
    TArgsEvent<TKestGridNewRowEventArgs> OnNewRowEditorClick;
    TArgsEvent<TKestGridColumnGroupingArgs> OnGrouping;
    TArgsEvent<TKestGridColumnSortingArgs> OnSorting;
    TArgsEvent<TKestGridRelationEventArgs> OnRelationConnect;
    TNotifyEvent OnSummaryCalculate;
    TArgsEvent<TKestGridSummaryTextEventArgs> OnSummaryFooterText;
    TArgsEvent<TKestGridSummaryGroupTextEventArgs> OnSummaryGroupText;
    std::function<void(TKestGridViewBase *Sender, TKestGridSelection *Selection, TKestGridSelection *OldSelection)>
        OnSelectionChanged;
    TIndexChangeEvent OnFocusRowChange;
    TIndexChangeEvent OnFocusColumnChange;
    TArgsEvent<TKestGridRowClickEventArgs> OnRowClick;
    TArgsEvent<TKestGridRowClickEventArgs> OnRowDblClick;
    TArgsEvent<TKestGridCellClickEventArgs> OnCellClick;
    TArgsEvent<TKestGridCellClickEventArgs> OnCellDblClick;
    TArgsEvent<TKestGridCellButtonClickEventArgs> OnCellButtonClick;
    TArgsEvent<TKestGridCellButtonEventArgs> OnCellButtonStateChange;
    TArgsEvent<TKestGridRowRemovingEventArgs> OnRowRemove;

protected:
    // The callback object the controller owns; it forwards to these handlers.
    std::unique_ptr<TKestGridViewInterface> CreateViewInterface();
    void ConnectSummary();

    TKestCustomDataGrid *FGrid; // not owned
    std::unique_ptr<TKestGridModelController> FModelController;
    std::vector<TKestGridColumnBase *> FGroups; // not owned: entries of FColumnsList
    TKestGridViewGraphic *FViewGraphicPrimitive = nullptr; // owned by FLayoutOwner or the host control
    std::unique_ptr<TKestGridViewOptions> FOptions;
    std::unique_ptr<TKestGridFilterDialogAbstract> FFilterDlg;
    bool FLayoutLoading = false;
    QString FLayoutRefusal;
    TKestGraphicPrimitive *FMenuContext = nullptr; // not owned
    std::unique_ptr<TKestGridViewSelectionHandler> FSelectionHandler;
    std::unique_ptr<TKestGridCellMouseClickHandler> FClickHandler;
    EditContext FEditContext;
    bool FNewRowModify = false;
    std::vector<std::unique_ptr<TKestGridColumnBase>> FColumnsList;
    // Gives the columns from From on their list slots.
    void NumberColumnList(int From) const;
    TKestGridViewStates FViewStates;
    TKestGridViewStates FContextStates;
    bool FPlacementPass = false;
    TKestGridActionList FActionList;
    std::vector<std::unique_ptr<TKestGridFieldChooserProviderAbstract>> FFieldProviders;

private:
    // The controller's callbacks (KestGridViewChanges.cpp).
    void ViewGroupExpanded(PKestGridModelGroup Group);
    void ViewGroupCollapsed(PKestGridModelGroup Group);
    void ViewSelectionChanged(TKestGridSelection *Selection, TKestGridSelection *OldSelection);
    TKestGridModelDataBinding *ViewDataBindingByColumnIndex(int ColumnIndex) const;
    int ViewFirstColumnIndex() const;
    void ViewModelAboutToBeUpdated(bool ClearAll);
    void ViewModelUpdated();
    void ViewColumnRemoved(TKestGridModelDataBinding *DataBinding);
    void ViewSubmitFailed(const QString &Message);
    bool ViewPrepareRowsRebuild();
    bool ViewPrepareGroupCollapse(PKestGridModelGroup Group);
    // Submits an edit just stored by closing its editor; a failure is shown.
    void SubmitStoredEdit();

    void ApplyFocusChange();
    void ReselectFocusedCell(TShiftState Shift, const TKestGridEditorActivationPolicy &ActivationPolicy);
    TKestGridRowsLayoutEngine *RowsLayoutEngine() const;
    void DestroyLayout();

    // The layout until the host control takes it (ReleaseLayout).
    std::unique_ptr<TKestGridViewGraphic> FLayoutOwner;
    // Columns removed inside an update, kept until the controller's pipeline has run.
    std::vector<std::unique_ptr<TKestGridColumnBase>> FRemovedColumns;
    // The model the view made over a data source; nullptr for a model set by SetModel.
    std::unique_ptr<TKestGridDataSourceModel> FDataSourceModel;
    // Watched across the nested event loops the view runs (the filter dialog, its menus).
    TKestLifetime FLifetime;
};

// The metrics of View's grid; nullptr without a view or grid.
TKEstGridMetrics *GridMetricsOf(const TKestGridViewBase *View);

// Runs Body between the view's BeginUpdate and EndUpdate and answers what Body answers;
// the bracket is closed also when Body throws.
template <typename TBody>
auto InViewUpdate(TKestGridViewBase &View, TBody &&Body) -> decltype(Body())
{
    View.BeginUpdate();
    try {
        if constexpr (std::is_void_v<decltype(Body())>) {
            Body();
            View.EndUpdate();
        } else {
            auto Result = Body();
            View.EndUpdate();
            return Result;
        }
    } catch (...) {
        View.EndUpdate();
        throw;
    }
}
