#include "KestGridSelectionHandler.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestDragDrop.h"
#include "KestGridColumnBase.h"
#include "KestGridEventArgs.h"
#include "KestGridModelController.h"
#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"

// --- TKestGridViewSelectionHandler ---------------------------------------------------

TKestGridViewSelectionHandler::TKestGridViewSelectionHandler(TKestGridViewBase *View) : FView(View) {}

bool TKestGridViewSelectionHandler::Selected(const TKestGridRow *GridRow, int ColumnIndex) const
{
    if (!GridRow)
        return false;
    TKestGridModelController *Controller = FView->GetModelController();
    switch (FView->GetOptions()->GetSelectionPolicy()) {
    case RowSelection:
    case MultiRowSelection:
        return Controller->IsRowSelected(GridRow->GetRowIndex());
    case CellSelection:
    case MultiCellSelection:
        return Controller->IsCellSelected(GridRow->GetRowIndex(), ColumnIndex);
    case IgnoreSelection:
        break;
    }
    return false;
}

// Cases (M = multiple selection allowed, S = Shift, C = Ctrl, P = policy holds
// eaSelectCurrentEvent, F = the focused row or column index changed):
//   -M        the focused cell (row) is the only one selected, whatever the modifiers:
//             clear + select it when the focus moved or it is not selected; nothing else
//   -S -C     clear + select the new cell; anchor moves there
//   -S -C -F  nothing (a relayout that kept the focus)
//   C P -S    toggle the cell; anchor moves there; later Shift ranges follow the toggle
//   C -P      no toggle (a Ctrl focus move by keyboard keeps the selection)
//   S         range from the anchor to the new focus, replacing the last pending range;
//             Shift alone selects it, Ctrl+Shift selects or unselects as the last toggle did
void TKestGridViewSelectionHandler::UpdateSelection(int RowIndex, int ColumnIndex, bool FocusChanged)
{
    TKestGridModelController *Controller = FView->GetModelController();
    const PKestGridRow Row = Controller->GetGridRow(RowIndex);
    if (!Row)
        return;
    const bool IsSelected = Selected(Row, ColumnIndex);
    if (IsSelected && FKeepSelected)
        return;

    if (!FView->GetOptions()->IsMultiSelect()) {
        if (FocusChanged || !IsSelected)
            SelectFocusedOnly(RowIndex, ColumnIndex);
        return;
    }
    TKestGridSelectionOperation Ops;
    const bool Shift = FKeyboardModifiers.Contains(TShiftStateItem::ssShift);
    const bool Ctrl = FKeyboardModifiers.Contains(TShiftStateItem::ssCtrl);
    if (!Shift && !Ctrl) {
        Ops.Include(sopClear).Include(sopSelect);
        MoveAnchor(ColumnIndex, RowIndex);
    }
    if (!FocusChanged && !Ctrl)
        return;

    if (Ctrl) {
        if (FActivationPolicy.Contains(eaSelectCurrentEvent) && !Shift) {
            FShiftSelect = !IsSelected;
            Ops.Include(FShiftSelect ? sopSelect : sopUnselect);
            MoveAnchor(ColumnIndex, RowIndex);
        }
    } else
        FShiftSelect = true;
    if (Shift) {
        Ops.Include(sopStartCurrent);
        Ops.Include(FShiftSelect ? sopSelect : sopUnselect);
    }

    const int FirstRow = FShiftRowIndex == -1 ? RowIndex : FShiftRowIndex;
    SelectRows(FirstRow, RowIndex, FShiftColumnIndex == -1 ? ColumnIndex : FShiftColumnIndex, ColumnIndex, Ops);
}

void TKestGridViewSelectionHandler::SelectFocusedOnly(int RowIndex, int ColumnIndex)
{
    MoveAnchor(ColumnIndex, RowIndex);
    FShiftSelect = true;
    SelectRows(RowIndex, RowIndex, ColumnIndex, ColumnIndex, {sopClear, sopSelect});
}

// Row policies select whole rows: the columns run from the first shown to the last.
void TKestGridViewSelectionHandler::SelectRows(int FromRow, int ToRow, int FromColumn, int ToColumn,
                                               TKestGridSelectionOperation Ops)
{
    if (FView->IsRowSelectionPolicy()) {
        if (TKestGridColumnBase *First = FView->GetFirstColumn())
            FromColumn = First->GetIndex();
        if (TKestGridColumnBase *Last = FView->GetLastColumn())
            ToColumn = Last->GetIndex();
    }
    FView->SelectRange(FromRow, ToRow, FromColumn, ToColumn, Ops);
}

namespace {

void RaiseClickEvents(TKestGridViewBase *View, TKestGridPersistentRow &Pressed, int ColumnIndex, bool DblClicked)
{
    if (const auto &RowEvent = DblClicked ? View->OnRowDblClick : View->OnRowClick) {
        TKestGridRowClickEventArgs Args(Pressed.GetRow());
        RowEvent(View, Args);
    }
    if (const auto &CellEvent = DblClicked ? View->OnCellDblClick : View->OnCellClick) {
        TKestGridCellClickEventArgs Args(TKestGridCell(Pressed.GetRow(), ColumnIndex));
        CellEvent(View, Args);
    }
}

} // namespace

// --- TKestGridCellMouseClickHandler --------------------------------------------------

TKestGridCellMouseClickHandler::TKestGridCellMouseClickHandler(TKestGridViewBase *View, const TKestGridRow *GridRow,
                                                               int ColumnIndex)
    : FView(View), FColumnIndex(ColumnIndex)
{
    KEST_ASSERT(GridRow != nullptr);
    FPersistentRow = std::make_unique<TKestGridPersistentRow>(View->GetModelController());
    FPersistentRow->SetRow(GridRow);
}

TKestGridCellMouseClickHandler::~TKestGridCellMouseClickHandler() = default;

void FreeClickHandler(std::unique_ptr<TKestGridCellMouseClickHandler> &Handler)
{
    if (!Handler)
        return;
    // The persistent row unregisters from the controller; not while it patches rows.
    KEST_ASSERT(!Handler->FView->IsDataUpdating());
    Handler.reset();
}

bool TKestGridCellMouseClickHandler::IsDragObjectActive() const
{
    return dynamic_cast<const TKestGridCellDragObjectAccess *>(FView->GetGrid()->GetDragDropObject()) != nullptr;
}

bool TKestGridCellMouseClickHandler::SetCellFocus(TShiftState Shift, TKestGridEditorActivationPolicy Policy)
{
    return FView->SetCellFocus(FPersistentRow->GetRowIndex(), FColumnIndex, Shift, Policy);
}

TKestGridEditorActivationPolicy TKestGridCellMouseClickHandler::FocusedPolicy(
    TKestGridEditorActivationPolicyFlag Focused, TKestGridEditorActivationPolicyFlag NoFocused) const
{
    return TKestGridEditorActivationPolicy{FFocusByMousePress ? Focused : NoFocused};
}

bool TKestGridCellMouseClickHandler::MousePress(const TPoint &, TMouseButton Button, TShiftState Shift, bool Select)
{
    FIsPressed = true;
    if (IsDragObjectActive())
        return false;
    KEST_ASSERT(FPersistentRow->IsValid());
    switch (Button) {
    case TMouseButton::mbLeft: {
        TKestGridModelController *Controller = FView->GetModelController();
        FFocusByMousePress = FPersistentRow->IsEqual(Controller->GetFocusedRow())
                             && Controller->GetFocusedColumnIndex() == FColumnIndex;
        const TKestGridEditorActivationPolicy Policy =
            Select ? TKestGridEditorActivationPolicy{eaSelectCurrentEvent}
                   : FocusedPolicy(eaActivateByMousePressFocused, eaActivateByMousePressNoFocused);
        return SetCellFocus(Shift, Policy);
    }
    case TMouseButton::mbRight: {
        TKestGridViewSelectionHandler *Handler = FView->GetSelectionHandler();
        Handler->SetKeepSelected(true);
        bool Result = false;
        try {
            Result = SetCellFocus({}, {});
        } catch (...) {
            Handler->SetKeepSelected(false);
            throw;
        }
        Handler->SetKeepSelected(false);
        return Result;
    }
    default:
        return false;
    }
}

bool TKestGridCellMouseClickHandler::MouseDblClick(const TPoint &, TMouseButton Button, TShiftState Shift,
                                                   bool Select)
{
    FIsDblClicked = true;
    if (IsDragObjectActive() || Button != TMouseButton::mbLeft || !FPersistentRow->IsValid())
        return false;
    if (Select)
        return true;
    return SetCellFocus(Shift, FocusedPolicy(eaActivateByDblClickFocused, eaActivateByDblClickNoFocused));
}

bool TKestGridCellMouseClickHandler::MouseRelease(const TPoint &, TMouseButton Button, TShiftState Shift,
                                                  bool Select)
{
    if (!FIsPressed && !FIsDblClicked)
        return false;
    if (FPersistentRow->IsValid() && FView->GetGrid()->DragDropState() != TKestDragDropState::dragActive
        && Button == TMouseButton::mbLeft && !FIsDblClicked && !Select)
        SetCellFocus(Shift, FocusedPolicy(eaActivateByClickFocused, eaActivateByClickNoFocused));
    const bool DblClicked = FIsDblClicked;
    ClearPressed();
    // A handler may free this click handler (ShowNewRowEditor does) or relayout the rows,
    // so the events run on copies: a persistent row of their own and plain values.
    TKestGridPersistentRow Pressed(*FPersistentRow);
    RaiseClickEvents(FView, Pressed, FColumnIndex, DblClicked);
    return true;
}
