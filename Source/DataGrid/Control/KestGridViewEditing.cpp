// The view's editing and focus operations: when a cell gets an in-place editor, when the
// editor's value goes to the model, when the editor goes away, the new row, and the cell
// focus move that ties them together.
//
// Call flow of a focus move (SetCellFocus):
//   close the open editor (storing its value; a refusal stops the move)
//   -> leaving the new row: close it (submit a touched row, drop an untouched one)
//   -> submit by the controller's edit strategy
//   -> move the controller's focus inside one update, with the gesture's modifiers and
//      activation policy lent to the selection handler for the apply pass
//   -> open an editor when the gesture may activate the focused column's editor.
//
// Editing context: Editor, CellGP and PersistentRow are all set while editing and all
// nil otherwise.

#include "KestGridViewBase.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGraphicPrimitive.h"
#include "KestGridColumnBase.h"
#include "KestGridEventArgs.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridSelectionHandler.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"
#include "KestMessageHook.h"
#include "KestRounding.h"

#include <algorithm>
#include <exception>
#include <type_traits>
#include <utility>

namespace {

const QString DataErrorTitle = QStringLiteral("Data Error.");
const QString SetValueFailedHint = QStringLiteral("Can't set value to the model.");
const QString SubmitFailedText = QStringLiteral("Can't submit data to the data model. Error: %s");
const QString InsertInvalidText = QStringLiteral("Can't add new row to the data model. Data provider is invalid.");
const QString InsertNotVisibleText = QStringLiteral("Can't add new row to the data model. The row is not visible.");

TKestGridEditCellAccess *AsEditCell(TKestGraphicPrimitive *Primitive)
{
    return dynamic_cast<TKestGridEditCellAccess *>(Primitive);
}


} // namespace

// --- Activation policy -----------------------------------------------------------------

TKestGridEditorActivationPolicy TKestGridViewBase::ExpandActivationPolicy(const TKestGridEditorActivationPolicy &Policy)
{
    struct TExpansion
    {
        TKestGridEditorActivationPolicyFlag Aggregate;
        TKestGridEditorActivationPolicy Flags;
    };
    static const TExpansion Expansions[] = {
        {eaActivateByClick, {eaActivateByClickNoFocused, eaActivateByClickFocused}},
        {eaActivateByMousePress, {eaActivateByMousePressNoFocused, eaActivateByMousePressFocused}},
        {eaActivateByDblClick, {eaActivateByDblClickNoFocused, eaActivateByDblClickFocused}},
        {eaActivateByEditPress, {eaActivateByEnter, eaActivateByKeyPress_F2}},
        {eaActivateByKeyPress_WithEating, {eaActivateByKeyPress, eaEatingKeyEvents}},
        {eaActivateByAnyEvents,
         {eaActivateByClickNoFocused, eaActivateByClickFocused, eaActivateByMousePressNoFocused,
          eaActivateByMousePressFocused, eaActivateByDblClickNoFocused, eaActivateByDblClickFocused,
          eaActivateByKeyboardFocus, eaActivateByKeyPress, eaActivateByEnter, eaActivateByKeyPress_F2}},
    };
    TKestGridEditorActivationPolicy Result = Policy;
    for (const TExpansion &Expansion : Expansions)
        if (Result.Contains(Expansion.Aggregate))
            Result = Result - TKestGridEditorActivationPolicy{Expansion.Aggregate} + Expansion.Flags;
    return Result;
}

bool TKestGridViewBase::CanActivateEditor(const TKestGridEditorActivationPolicy &ActivationPolicy) const
{
    if (ActivationPolicy.IsEmpty())
        return false;
    const TKestGridColumnBase *Column = GetColumn(GetFocusedColumnIndex());
    const TKestGridEditorRepositoryAbstract *Repository = Column ? Column->GetEditorRepository() : nullptr;
    if (!Repository)
        return false;
    const TKestGridEditorActivationPolicy Requested = ExpandActivationPolicy(ActivationPolicy);
    const TKestGridEditorActivationPolicy Allowed = ExpandActivationPolicy(Repository->GetEditorActivationPolicy());
    return (Requested - Allowed).IsEmpty();
}

// --- Start, post, stop -----------------------------------------------------------------

bool TKestGridViewBase::StartEditing(const TKestGridEditorActivationPolicy &ActivationPolicy)
{
    if (IsEditing())
        return true;
    const PKestGridRow Row = FModelController->GetFocusedRow();
    TKestGridColumnBase *Column = GetColumn(GetFocusedColumnIndex());
    if (!Row || Row->GetType() == GroupRow || !Column)
        return false;

    if (OnEditorBeforeStart) {
        TKestGridEditorEventArgs Args(Column, Row, ActivationPolicy);
        OnEditorBeforeStart(this, Args);
        if (Args.IsHandled())
            return true; // the handler took over
    }

    // A read-only cell answers True without an editor: the request was served.
    const TKestGridEditorRepositoryAbstract *Repository = Column->GetEditorRepository();
    const TKestGridModelDataBinding *Binding = GetDataBinding(Column);
    TKestModelAbstract *Model = GetModel();
    if (!Repository || !Repository->GetEditable() || !Binding || !Model)
        return true;
    const TModelIndex Index =
        Model->CreateIndex(Row->GetModelRowIndex(), Binding->GetColumn(), FModelController->GetParentIndex());
    if (!Model->GetFlags(Index).Contains(ItemEditable))
        return true;

    // No edit cell (the focused row is not laid out): no editor, and the caller hears so.
    TKestGridRowsLayoutEngine *Engine = RowsLayoutEngine();
    TKestGraphicPrimitive *CellGP = Engine ? Engine->GetEditCellPrimitive(GetFocusedColumnIndex()) : nullptr;
    TKestGridEditCellAccess *Cell = AsEditCell(CellGP);
    if (!Cell)
        return false;
    KEST_ASSERT(!FEditContext.PersistentRow && !FEditContext.CellGP);
    TKestGridEditorAbstract *Editor = Cell->GetEditor();
    if (!Editor)
        return false;

    FEditContext.PersistentRow = std::make_unique<TKestGridPersistentRow>(FModelController.get());
    FEditContext.PersistentRow->SetRow(Row);
    FEditContext.CellGP = CellGP;
    FEditContext.Editor = Editor;

    Cell->HostCellWidget(nullptr);
    Editor->SetEditMode(true);
    Cell->SetDataDirty();
    Cell->HostCellWidget(Editor->GetCellWidget());
    Cell->UpdateCell();

    DoEditorEditModeChange(Editor);
    FEditContext.Changed = true;
    if (OnEditorStart) {
        TKestGridEditorEventArgs Args(Column, Row, ActivationPolicy);
        OnEditorStart(this, Args);
    }
    return true;
}

bool TKestGridViewBase::ShowEditor(const TKestGridEditorActivationPolicy &ActivationPolicy)
{
    if (!StartEditing(ActivationPolicy))
        return false;
    if (IsNewRowEditing())
        return true;
    const int Focused = GetFocusedRowIndex();
    FocusedRowChanged(Focused, Focused); // scrolls the row into view
    return true;
}

bool TKestGridViewBase::PostEditor()
{
    if (!IsEditing())
        return false;
    KEST_ASSERT(FEditContext.PersistentRow != nullptr);
    TKestGridEditCellAccess *Cell = AsEditCell(FEditContext.CellGP);
    TKestGridColumnBase *Column = Cell ? Cell->GetColumn() : nullptr;
    if (!Column)
        return false;
    TKestGridPersistentRow &PersistentRow = *FEditContext.PersistentRow;
    const PKestGridRow Row = PersistentRow.GetRow();

    if (OnEditorBeforeStop) {
        TKestGridEditorEventArgs Args(Column, Row, {});
        OnEditorBeforeStop(this, Args);
        if (Args.IsHandled())
            return false;
    }

    TKestGridEditorAbstract *Editor = FEditContext.Editor;
    // A text the control cannot take (a number outside the column's range, a date with an
    // empty field) is refused with what the column accepts; the editor stays open with
    // the text for correcting.
    const QString InputRefusal = Editor->GetInputRefusal();
    if (!InputRefusal.isEmpty()) {
        if (TKestGridEditorSiteAbstract *Site = Editor->GetSite())
            Site->ShowHint(InputRefusal);
        return false;
    }
    if (!Editor->IsContextModified())
        return true;
    if (!PersistentRow.IsValid())
        return false; // the row went: the change has nowhere to go and is not stored

    const TKestGridEditorRepositoryAbstract *Repository = Column->GetEditorRepository();
    if ((Repository && Repository->IsValidationEnabled()) || !Editor->IsValidated())
        if (!Editor->Validate())
            return false;

    // A store that throws is a refusal like a False answer: the edit must not be reported
    // as stored. The editor stays open with the reason at the cell.
    TKestGridModelDataBinding *Binding = GetDataBinding(Column);
    const int ModelRow = PersistentRow.GetModelRowIndex();
    QString Refusal = SetValueFailedHint;
    bool Stored = false;
    if (Binding) {
        try {
            Stored = Binding->SetValue(ModelRow, Binding->GetEditRole(), Editor->GetContextValue());
        } catch (const std::exception &E) {
            Refusal = QString::fromUtf8(E.what());
        } catch (...) {
        }
    }
    if (!Stored) {
        if (TKestGridEditorSiteAbstract *Site = Editor->GetSite())
            Site->ShowHint(Refusal);
        return false;
    }

    Variant Value;
    Binding->GetValue(ModelRow, Binding->GetEditRole(), Value);
    Editor->UpdateContext(Value);

    if (IsNewRowEditing()) {
        FNewRowModify = true;
        TKestGridRowsLayoutEngine *Engine = RowsLayoutEngine();
        const PKestGridRow CurrentRow = PersistentRow.GetRow();
        if (TKestGridEditCellAccess *RowCell =
                Engine && CurrentRow ? AsEditCell(Engine->GetCellGraphic(CurrentRow, Cell->GetCellColumnIndex()))
                                     : nullptr) {
            RowCell->SetDataDirty();
            RowCell->UpdateCell();
        }
    }
    return true;
}

void TKestGridViewBase::StopEditing()
{
    if (!IsEditing())
        return;
    TKestGridEditorAbstract *Editor = FEditContext.Editor;
    KEST_ASSERT(Editor->IsEditMode());
    TKestGridEditCellAccess *Cell = AsEditCell(FEditContext.CellGP);
    TKestGridColumnBase *Column = Cell ? Cell->GetColumn() : nullptr;
    const PKestGridRow Row = FEditContext.PersistentRow ? FEditContext.PersistentRow->GetRow() : nullptr;

    // The context is cleared however the notifications end, so that a throwing handler
    // does not leave a half-closed editor behind.
    struct TClearContext
    {
        EditContext &Context;
        ~TClearContext()
        {
            Context.CellGP = nullptr;
            Context.Editor = nullptr;
            Context.Changed = true;
            Context.PersistentRow.reset();
        }
    } Clear{FEditContext};

    if (Cell)
        Cell->HostCellWidget(nullptr);
    Editor->SetEditMode(false);
    if (Cell) {
        Cell->SetDataDirty();
        Cell->HostCellWidget(Editor->GetCellWidget());
        Cell->UpdateCell();
    }
    DoEditorEditModeChange(Editor);
    if (OnEditorStop) {
        TKestGridEditorEventArgs Args(Column, Row, {});
        OnEditorStop(this, Args);
    }
}

// OnEditorStop is raised twice for one successful close: first as a veto before the value
// is stored (the editor is still in edit mode; Handled keeps it open), then as the
// notification of StopEditing (the editor has left edit mode). Applications use the first
// call to keep an editor open, so both stay.
bool TKestGridViewBase::DoCloseEditor()
{
    if (!IsEditing())
        return true;
    if (OnEditorStop) {
        TKestGridEditCellAccess *Cell = AsEditCell(FEditContext.CellGP);
        TKestGridEditorEventArgs Args(Cell ? Cell->GetColumn() : nullptr, FEditContext.PersistentRow->GetRow(), {});
        OnEditorStop(this, Args);
        if (Args.IsHandled())
            return false;
    }
    if (!PostEditor())
        return false;
    StopEditing();
    return true;
}

TKestGridColumnBase *TKestGridViewBase::GetEditedColumn() const
{
    const TKestGridEditCellAccess *Cell = IsEditing() ? AsEditCell(FEditContext.CellGP) : nullptr;
    return Cell ? Cell->GetColumn() : nullptr;
}

// A removal cannot wait for a refused value to be corrected, so a refusal drops it.
void TKestGridViewBase::LeaveEditor()
{
    // A view being torn down ends its editor its own way.
    if (!IsEditing() || IsViewDestroying())
        return;
    if (!CloseEditor()) {
        HideEditor();
        return;
    }
    if (!IsNewRowEditing() && FModelController->GetEditStrategy() == OnFieldChange)
        SubmitStoredEdit();
}

bool TKestGridViewBase::CloseEditor()
{
    return InViewUpdate(*this, [this] { return DoCloseEditor(); });
}

void TKestGridViewBase::HideEditor()
{
    if (IsEditing())
        InViewUpdate(*this, [this] { StopEditing(); });
}

bool TKestGridViewBase::ValidateEditor()
{
    return FEditContext.Editor && FEditContext.Editor->Validate();
}

bool TKestGridViewBase::IsModified() const
{
    return FEditContext.Editor && FEditContext.Editor->IsContextModified();
}

// --- Focus -----------------------------------------------------------------------------

int TKestGridViewBase::GetFocusedRowIndex() const
{
    return FModelController->GetFocusedRowIndex();
}

int TKestGridViewBase::GetFocusedColumnIndex() const
{
    return FModelController->GetFocusedColumnIndex();
}

bool TKestGridViewBase::SetFocusedRowIndex(int RowIndex, TShiftState Modifiers,
                                           const TKestGridEditorActivationPolicy &ActivationPolicy)
{
    return SetCellFocus(RowIndex, GetFocusedColumnIndex(), Modifiers, ActivationPolicy);
}

bool TKestGridViewBase::SetFocusedColumnIndex(int ColumnIndex, TShiftState Modifiers,
                                              const TKestGridEditorActivationPolicy &ActivationPolicy)
{
    return SetCellFocus(GetFocusedRowIndex(), ColumnIndex, Modifiers, ActivationPolicy);
}

bool TKestGridViewBase::SetCellFocus(int RowIndex, int ColumnIndex, TShiftState Shift,
                                     const TKestGridEditorActivationPolicy &ActivationPolicy)
{
    TKestGridModelController &Controller = *FModelController;
    // Found again after a submit or a dropped new row has moved the rows.
    const PKestGridRow TargetRow = Controller.GetGridRow(RowIndex);
    TKestGridPersistentRow Target(&Controller);
    Target.SetRow(TargetRow);

    const bool LeavingNewRow = IsNewRowEditing()
                               && (!TargetRow || TargetRow->GetModelRowIndex() != Controller.GetAddingModelRowIndex());
    const bool RowChanged = RowIndex != GetFocusedRowIndex();
    const bool ColumnChanged = ColumnIndex != GetFocusedColumnIndex();

    if (IsEditing() && (RowChanged || ColumnChanged) && !DoCloseEditor())
        return false;

    bool SubmitDue = false;
    if (IsNewRowEditing() && LeavingNewRow) {
        if (!CloseNewRowEditor())
            return false;
        SubmitDue = true;
    }
    if (!IsNewRowEditing()) {
        const TKestGridEditStrategy Strategy = Controller.GetEditStrategy();
        if ((Strategy == OnFieldChange && (RowChanged || ColumnChanged)) || (Strategy == OnRowChange && RowChanged))
            SubmitDue = true;
    }
    if (SubmitDue && !Controller.SubmitData()) {
        TKestModelAbstract *Model = GetModel();
        ShowError(DataErrorTitle, FormatMessage(SubmitFailedText, {Model ? Model->GetLastError() : QString()}));
        return false;
    }

    TKestGridViewSelectionHandler &Handler = *FSelectionHandler;
    const auto RestoreHandler = [&] {
        Handler.SetKeyboardModifiers({});
        Handler.SetActivationPolicy({});
        FEditContext.Changed = false;
    };
    try {
        if (Target.IsValid())
            InViewUpdate(*this, [&] {
                Handler.SetKeyboardModifiers(Shift);
                Handler.SetActivationPolicy(ActivationPolicy);
                if (!Controller.SetCellFocus(Target.GetRow(), ColumnIndex))
                    ReselectFocusedCell(Shift, ActivationPolicy);
            });
    } catch (...) {
        RestoreHandler();
        throw;
    }
    RestoreHandler();

    if (CanActivateEditor(ActivationPolicy))
        StartEditing(ActivationPolicy);
    return true;
}

// A selection gesture (Ctrl+Space, a Ctrl+click) on the cell that already has the focus
// moves nothing, so no focus change reaches the selection handler: it toggles the cell (or
// row) here, as it would a newly focused one.
void TKestGridViewBase::ReselectFocusedCell(TShiftState Shift, const TKestGridEditorActivationPolicy &ActivationPolicy)
{
    if (FOptions->GetSelectionPolicy() == IgnoreSelection || !Shift.Contains(TShiftStateItem::ssCtrl)
        || !ActivationPolicy.Contains(eaSelectCurrentEvent))
        return;
    FSelectionHandler->UpdateSelection(GetFocusedRowIndex(), GetFocusedColumnIndex(), false);
}

void TKestGridViewBase::SelectRange(int TopRow, int BottomRow, int FirstColumn, int LastColumn,
                                    TKestGridSelectionOperation Operation)
{
    if (BottomRow < TopRow)
        std::swap(TopRow, BottomRow);
    TKestGridModelController &Controller = *FModelController;
    KEST_ASSERT(Controller.GetGridRow(TopRow) && Controller.GetGridRow(BottomRow));
    TKestGridSelectionRanges Ranges;
    Ranges.Add(Controller, {TopRow, std::min(FirstColumn, LastColumn)}, {BottomRow, std::max(FirstColumn, LastColumn)});
    Controller.SelectRanges(Ranges, Operation);
}

// --- New row ---------------------------------------------------------------------------

bool TKestGridViewBase::IsNewRowEditing() const
{
    return FModelController->IsNewRowMode();
}

bool TKestGridViewBase::ShowNewRowEditor()
{
    FreeClickHandler(FClickHandler);
    TKestModelAbstract *Model = GetModel();
    if (!Model)
        return false;
    if (IsNewRowEditing())
        return true;
    if (!FOptions->IsNewRowAvailable())
        return false;

    bool Modified = false;
    if (OnNewRowEditorClick) {
        TKestGridNewRowEventArgs Args;
        OnNewRowEditorClick(this, Args);
        if (Args.IsHandled())
            return true;
        Modified = Args.IsModified();
    }

    TKestGridModelController &Controller = *FModelController;
    // The new row goes after every row: those still to come arrive first (a refusal to
    // fetch them refuses the insertion below as well).
    Model->FetchAll();
    const int Row = Model->GetRowCount(Controller.GetParentIndex());
    const bool Inserted = InViewUpdate(*this, [&] {
        Controller.BeginAddRow(Row);
        if (Controller.InsertModelRow(Row))
            return true;
        Controller.EndAddRow();
        return false;
    });
    if (!Inserted) {
        ShowError(DataErrorTitle, InsertInvalidText);
        return false;
    }

    // Rows the model announced before the new one (records still arriving) renumbered it.
    const int Added = Controller.GetAddingModelRowIndex();
    // A row that the filters hide has no record and cannot be shown either.
    const int GridRow = Controller.GetRecordByModelRow(Added) < 0 ? -1 : Controller.EnsureVisible(Added);
    if (GridRow == -1) {
        InViewUpdate(*this, [&] {
            Controller.RemoveModelRow(Added);
            Controller.EndAddRow();
        });
        ShowError(DataErrorTitle, InsertNotVisibleText);
        return false;
    }

    FNewRowModify = Modified;
    const TKestGridColumnBase *First = GetFirstColumn();
    if (First && SetCellFocus(GridRow, First->GetIndex(), {}, {})) {
        if (TKestGridViewGraphic *Layout = GetLayout())
            Layout->UpdateLayout();
        return true;
    }
    CloseNewRowEditor();
    return false;
}

bool TKestGridViewBase::CloseNewRowEditor()
{
    if (!GetModel())
        return false;
    if (!IsNewRowEditing())
        return true;
    if (!DoCloseEditor())
        return false;
    if (!FNewRowModify) {
        HideNewRowEditor(); // an untouched new row disappears
        return true;
    }
    TKestGridModelController &Controller = *FModelController;
    const bool Submitted = InViewUpdate(*this, [&] {
        if (!Controller.SubmitData())
            return false;
        Controller.EndAddRow();
        return true;
    });
    if (!Submitted) {
        ShowError(DataErrorTitle, FormatMessage(SubmitFailedText, {GetModel()->GetLastError()}));
        return false; // the new row stays
    }
    FNewRowModify = false;
    return true;
}

bool TKestGridViewBase::StoreOpenEdits()
{
    if (!GetModel())
        return true;
    if (IsEditing() && !CloseEditor())
        return false;
    return !IsNewRowEditing() || CloseNewRowEditor();
}

void TKestGridViewBase::HideNewRowEditor()
{
    if (!GetModel() || !IsNewRowEditing())
        return;
    TKestGridModelController &Controller = *FModelController;
    InViewUpdate(*this, [&] {
        HideEditor();
        const int Row = Controller.GetAddingModelRowIndex();
        Controller.EndAddRow();
        Controller.RemoveModelRow(Row);
    });
    FNewRowModify = false;
}

// --- Painting through an editor --------------------------------------------------------

// The option holds copies of the cell palette and font, so choosing the colour group and
// zooming the font leave the view options as they are.
void TKestGridViewBase::InitEditorStyleOption(TKestGridEditorStyleOption &Option, PKestGridRow Row, int ColumnIndex,
                                              bool Alternate, bool NewRowLine, bool Selected, bool Enabled,
                                              bool FocusedRowItem, const TRect &Rect)
{
    Option.State = {};
    Option.Icon = nullptr;
    Option.Palette = FOptions->GetCellPalette();
    Option.Rect = Rect;

    const bool Active = FGrid && FGrid->hasFocus();
    if (Active)
        Option.State.Include(TKestStyleStateFlag::State_Active);
    if (Alternate && !NewRowLine)
        Option.State.Include(TKestStyleStateFlag::State_On);
    if (Enabled)
        Option.State.Include(TKestStyleStateFlag::State_Enabled);
    const bool HasFocus = NewRowLine ? ColumnIndex == GetFocusedColumnIndex()
                                     : FModelController->IsCellFocused(Row, ColumnIndex);
    if (HasFocus)
        Option.State.Include(TKestStyleStateFlag::State_HasFocus);
    if (Selected && (!IsNewRowEditing() || !FocusedRowItem))
        Option.State.Include(TKestStyleStateFlag::State_Selected);
    Option.Palette.SetCurrentColorGroup(Active ? 0 : 2);

    Option.Font = GetPaintedCellFont(Row != nullptr);
}

QFont TKestGridViewBase::GetPaintedCellFont(bool ForRow) const
{
    QFont Font = FOptions->GetCellFont();
    const bool KeepFraction = ForRow && FOptions->GetModelDecoration();
    const double Zoom = FOptions->GetZoomFactor();
    if (Font.pointSizeF() > 0) {
        const double Size = Font.pointSizeF() * Zoom;
        Font.setPointSizeF(KeepFraction ? Size : double(RoundHalfEven(Size)));
    } else if (Font.pixelSize() > 0)
        Font.setPixelSize(std::max(1, int(RoundHalfEven(Font.pixelSize() * Zoom))));
    return Font;
}

// --- Editor and cell callbacks ---------------------------------------------------------

void TKestGridViewBase::DoEditorCreate(TKestGridEditorAbstract *Editor)
{
    if (OnEditorCreate)
        OnEditorCreate(this, Editor);
}

void TKestGridViewBase::DoEditorDestroy(TKestGridEditorAbstract *Editor)
{
    if (OnEditorDestroy)
        OnEditorDestroy(this, Editor);
}

void TKestGridViewBase::DoEditorEditModeChange(TKestGridEditorAbstract *Editor)
{
    if (OnEditorEditModeChange)
        OnEditorEditModeChange(this, Editor);
}

void TKestGridViewBase::DoEditorValidate(TKestGridEditorValidationEventArgs &Args)
{
    if (OnEditorValidate)
        OnEditorValidate(this, Args);
}

void TKestGridViewBase::DoEditorModify(TKestGridEditorAbstract *Editor)
{
    if (OnEditorModify)
        OnEditorModify(this, Editor);
    const TKestGridEditorRepositoryAbstract *Repository = Editor ? Editor->GetEditorRepository() : nullptr;
    if (Repository && Repository->GetImmediatePost())
        PostEditor();
}
