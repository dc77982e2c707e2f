// The view's side of the controller: the callbacks it answers and the apply pass that
// turns the controller's change flags and the view's pending states into layout,
// repaint, focus and selection work.
//
// ApplyViewChanges(Changes, States):
//   nothing when both are empty
//   States has ColumnsChanged          -> the field chooser rebuilds its lists
//   Changes = [LayoutChanged] exactly  -> UpdateLayout, and nothing more
//   Rows or Data in Changes            -> the virtual rows reload
//   relayout when States is neither [] nor [ControllerDataChanged], or Layout or Rows
//   changed; row heights are reset (and relayout forced) for Rows, ColumnsChanged,
//   RequestUpdateLayout, and Data under automatic row heights
//   relayout ? UpdateLayout : UpdateRows(False) + repaint of the rows panel
//   Focus in Changes                   -> focus events, selection, host focus

#include "KestGridViewBase.h"

#include "KestAssert.h"
#include "KestGridColumnBase.h"
#include "KestGridFieldChooser.h"
#include "KestGraphicControl.h"
#include "KestGridPanels.h"
#include "KestGridSelectionHandler.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"
#include "KestMessageHook.h"

namespace {

// Empties the context states when the pass ends, also when it ends by an exception.
class TContextStatesScope
{
public:
    TContextStatesScope(TKestGridViewStates &Context, bool &Placement, const TKestGridChangeFlags &Changes,
                        const TKestGridViewStates &States)
        : FContext(Context), FPlacement(Placement)
    {
        FContext = States;
        FPlacement = Changes.IsEmpty() && States == TKestGridViewStates{gstColumnsPlaced};
    }
    ~TContextStatesScope()
    {
        FContext = {};
        FPlacement = false;
    }
    TContextStatesScope(const TContextStatesScope &) = delete;
    TContextStatesScope &operator=(const TContextStatesScope &) = delete;

private:
    TKestGridViewStates &FContext;
    bool &FPlacement;
};

} // namespace

TKestGridRowsLayoutEngine *TKestGridViewBase::RowsLayoutEngine() const
{
    return FViewGraphicPrimitive ? FViewGraphicPrimitive->RowsLayoutEngine() : nullptr;
}

void TKestGridViewBase::ProcessControllerChanged(const TKestGridChangeFlags &Changes)
{
    KEST_ASSERT(!IsViewDestroying());
    // The row being edited is gone: its editor (and any popup of it) closes unstored, as
    // by Escape, before the rows are laid out again. The editor stands in the focused row:
    // an edited row that lost the focus otherwise (changes that store the edit first close
    // it before) closes its editor too, which would stand over another record.
    if (IsEditing() && FEditContext.PersistentRow &&
        (!FEditContext.PersistentRow->IsValid() ||
         !FModelController->IsRowFocused(FEditContext.PersistentRow->GetRow())))
        StopEditing();
    TKestGridViewStates States = FViewStates;
    FViewStates = {};
    if (Changes.Contains(ccfRowsChanged) || Changes.Contains(ccfDataChanged))
        States.Include(gstControllerDataChanged);
    ApplyViewChanges(Changes, States);
}

void TKestGridViewBase::ApplyViewChanges(const TKestGridChangeFlags &Changes, const TKestGridViewStates &States)
{
    if (Changes.IsEmpty() && States.IsEmpty())
        return;
    TContextStatesScope Scope(FContextStates, FPlacementPass, Changes, States);
    // The pass lays out the view and its rows more than once: the primitive under the
    // mouse is found once, after it, when the event loop next turns (a program's calls
    // one after another find it once).
    TKestGraphicControl::TGeometryChanges Geometry(FViewGraphicPrimitive->GraphicControl(), true);

    if (States.Contains(gstColumnsChanged))
        if (TKestGridFieldChooserPrimitive *FieldChooser = FViewGraphicPrimitive->GetFieldChooser())
            FieldChooser->ColumnsUpdated();

    if (Changes == TKestGridChangeFlags{ccfLayoutChanged}) {
        FViewGraphicPrimitive->UpdateLayout();
        return;
    }

    const bool RowsChanged = Changes.Contains(ccfRowsChanged);
    const bool DataChanged = Changes.Contains(ccfDataChanged);
    if (RowsChanged || DataChanged)
        if (TKestGridRowsLayoutEngine *Engine = RowsLayoutEngine())
            Engine->ResetVirtualRows();

    bool Relayout = !(States.IsEmpty() || States == TKestGridViewStates{gstControllerDataChanged}) ||
                    Changes.Contains(ccfLayoutChanged) || RowsChanged;
    const bool ColumnsChanged = States.Contains(gstColumnsChanged) || States.Contains(gstColumnsPlaced);
    if (RowsChanged || ColumnsChanged || States.Contains(gstRequestUpdateLayout) ||
        (DataChanged && FOptions->IsRowAutoHeight())) {
        FViewGraphicPrimitive->ResetAutoHeightMode();
        Relayout = true;
    }

    if (Relayout) {
        FViewGraphicPrimitive->UpdateLayout();
    } else {
        FViewGraphicPrimitive->UpdateRows(false);
        RepaintRowsPanel();
    }

    if (Changes.Contains(ccfFocusChanged))
        ApplyFocusChange();
    // Sorted, grouped or filtered anew, the rows keep the focused record wherever it went:
    // the view goes there too, so the next key acts where the user sees the focus.
    const int Focused = FModelController->GetFocusedRowIndex();
    if (Changes.Contains(ccfSortingChanged) && Focused >= 0)
        FocusedRowChanged(Focused, Focused);
}

// The focus moved during the controller's update: the view scrolls to it (unless a
// mouse gesture that must not scroll is under way), the events report it, the
// selection follows and the host focus goes to the focused cell.
void TKestGridViewBase::ApplyFocusChange()
{
    const bool MouseGesture =
        FSelectionHandler->GetActivationPolicy() == TKestGridEditorActivationPolicy{eaOtherMouseEvents};
    bool FocusChanged = false;

    const int OldRow = FModelController->GetOldFocusedRowIndex();
    const int NewRow = FModelController->GetFocusedRowIndex();
    if (OldRow != NewRow) {
        FocusChanged = true;
        if (!MouseGesture)
            FocusedRowChanged(OldRow, NewRow);
        if (OnFocusRowChange)
            OnFocusRowChange(this, OldRow, NewRow);
    }

    const int OldColumn = FModelController->GetOldFocusedColumnIndex();
    const int NewColumn = FModelController->GetFocusedColumnIndex();
    if (OldColumn != NewColumn) {
        FocusChanged = true;
        if (FOptions->GetColumnsAutoScroll() && !MouseGesture)
            FocusedColumnChanged(OldColumn, NewColumn);
        if (OnFocusColumnChange)
            OnFocusColumnChange(this, OldColumn, NewColumn);
    }

    if (FOptions->GetSelectionPolicy() != IgnoreSelection)
        FSelectionHandler->UpdateSelection(FModelController->GetFocusedRowIndex(),
                                           FModelController->GetFocusedColumnIndex(), FocusChanged);
    UpdateFocusGraphic();
}

// --- the controller's callbacks ----------------------------------------------------

void TKestGridViewBase::ViewGroupExpanded(PKestGridModelGroup Group)
{
    FViewStates.Include(gstGroupExpanded);
    if (OnGroupExpand)
        OnGroupExpand(this, Group);
}

void TKestGridViewBase::ViewGroupCollapsed(PKestGridModelGroup Group)
{
    FViewStates.Include(gstGroupCollapsed);
    if (OnGroupCollapse)
        OnGroupCollapse(this, Group);
}

void TKestGridViewBase::ViewSelectionChanged(TKestGridSelection *Selection, TKestGridSelection *OldSelection)
{
    if (Selection && OldSelection)
        if (TKestGridRowsLayoutEngine *Engine = RowsLayoutEngine())
            Engine->RepaintSelection(*Selection, *OldSelection);
    if (OnSelectionChanged)
        OnSelectionChanged(this, Selection, OldSelection);
}

TKestGridModelDataBinding *TKestGridViewBase::ViewDataBindingByColumnIndex(int ColumnIndex) const
{
    return GetDataBinding(GetColumn(ColumnIndex));
}

int TKestGridViewBase::ViewFirstColumnIndex() const
{
    const TKestGridColumnBase *First = GetFirstColumn();
    return First ? GetColumnListIndex(First) : -1;
}

void TKestGridViewBase::ViewModelAboutToBeUpdated(bool ClearAll)
{
    HideFilterPanel();
    HideEditor();
    if (ClearAll)
        RemoveColumns();
}

void TKestGridViewBase::ViewModelUpdated()
{
    if (IsViewDestroying())
        return;
    if (FOptions->GetAutoCreateColumns())
        AddColumns();
    // What the model allows may change with a reset (a dataset opened read-only or not).
    UpdateModelActionStates();
    RequestUpdateLayout(0);
}

void TKestGridViewBase::ViewColumnRemoved(TKestGridModelDataBinding *DataBinding)
{
    if (TKestGridColumnBase *Column = GetColumnByDataBinding(DataBinding))
        RemoveColumn(GetColumnListIndex(Column));
}

// Before the rows are sorted, filtered or grouped anew the open edit is stored and its
// editor closed: its row may move or be hidden, and the editor must not stand over
// another record. A refused store keeps the editor open with its reason, and the rebuild
// waits until the editor closes. The stored edit goes on to the model as on leaving the
// row; a failed submit is reported and stays pending in the model for the edited record.
bool TKestGridViewBase::ViewPrepareRowsRebuild()
{
    if (!IsEditing() || IsViewDestroying())
        return true;
    if (!CloseEditor())
        return false;
    if (!IsNewRowEditing())
        SubmitStoredEdit();
    return true;
}

// A collapse hides the group's rows: an edit in one of them is stored first, as above,
// and a refused store keeps the group open.
bool TKestGridViewBase::ViewPrepareGroupCollapse(PKestGridModelGroup Group)
{
    if (!IsEditing() || !FEditContext.PersistentRow || IsViewDestroying())
        return true;
    const int Record = FEditContext.PersistentRow->GetRecord();
    if (Record < Group->FirstRecord || Record > Group->LastRecord)
        return true;
    return ViewPrepareRowsRebuild();
}

void TKestGridViewBase::SubmitStoredEdit()
{
    if (FModelController->SubmitData())
        return;
    TKestModelAbstract *Model = GetModel();
    ShowError(QStringLiteral("Data Error."), FormatMessage(QStringLiteral("Can't submit data to the data model. Error: %s"),
                                                          {Model ? Model->GetLastError() : QString()}));
}

// Edits the controller could not hand to a model it let go of stay in that model; the
// user hears of it like of every other data failure.
void TKestGridViewBase::ViewSubmitFailed(const QString &Message)
{
    ShowError(QStringLiteral("Data Error."),
              FormatMessage(QStringLiteral("Can't submit data to the data model. Error: %s"), {Message}));
}
