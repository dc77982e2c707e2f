/*
 * Draws and drives the cells and data rows of a table view, plus the separator lines beside fixed
 * columns. A row makes cells for its columns on demand; a cell makes its editor the first time one
 * is needed and reaches it through a small site object it owns. Marking data dirty stores no
 * value: the next content paint loads it from the binding into the editor. A press goes first to a
 * click handler stored in the view, which moves the focus, then to the editor or its widget; the
 * release follows the same path.
 */
#include "KestGridTableCells.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestEffects.h"
#include "KestGeometry.h"
#include "KestGridCheckBoxEditor.h"
#include "KestGridEventArgs.h"
#include "KestGraphicControl.h"
#include "KestGridHitInfo.h"
#include "KestGridModelDataBinding.h"
#include "KestGridSelectionHandler.h"
#include "KestGridTableCellButtons.h"
#include "KestGridTableCellColumns.h"
#include "KestGridTableCellDrag.h"
#include "KestGridTableColumn.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableHeader.h"
#include "KestGridTableQuickRowButton.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableRubberBand.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestGridViewBase.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "KestQtInput.h"
#include "KestResources.h"
#include "KestTextRoutines.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// ---------------------------------------------------------------------------------
// Editor site

void TKestGridEditorSite::Update(bool FullyViewUpdate)
{
    // A view that has no layout falls back to repainting the cell alone, even when a full update
    // was asked for.
    if (FullyViewUpdate && FCellGP->GetView()->GetLayout())
        FCellGP->GetView()->GetLayout()->Update();
    else
        FCellGP->Update();
}

TKestGridModelDataBinding *TKestGridEditorSite::GetDataBinding() const
{
    return FCellGP->GetDataBinding();
}

TModelIndex TKestGridEditorSite::GetModelIndex() const
{
    return FCellGP->GetModelIndex();
}

TRect TKestGridEditorSite::GetGeometry() const
{
    return FCellGP->BoundedRect();
}

void TKestGridEditorSite::ShowHint(const QString &Text)
{
    TKestCustomDataGrid *Grid = FCellGP->GetView()->GetGrid();
    // Without a grid there is nothing to show the tooltip, so the text is dropped.
    if (!Grid)
        return;
    // Below the cell's content, in screen coordinates.
    Grid->ShowTooltip(FCellGP->MapToGlobal(TPoint(0, FCellGP->GetHeight() - FCellGP->GetFillBelow() + 2)), Text);
}

// ---------------------------------------------------------------------------------
// Cell

TKestGridTableCellGraphic::TKestGridTableCellGraphic(TKestGridTableView *View, TKestGraphicPrimitive *Parent,
                                                     TKestGridTableVirtualRow *Row, TKestGridTableColumn *Column)
    : TKestEmbedGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View), FColumn(Column), FRowLayoutItem(Row),
      FEditorSite(std::make_unique<TKestGridEditorSite>(this)), FActivateButtonsTimer(std::make_unique<QTimer>())
{
    // The hit test identifies cells by this ID. The timer's callback captures this cell without a
    // guard, which holds because the cell owns the timer and the connection goes with it.
    SetID(TKestGridHitInfo::hitCell);
    FActivateButtonsTimer->setInterval(ButtonsTimerInterval);
    QObject::connect(FActivateButtonsTimer.get(), &QTimer::timeout, [this] { ActivateButtonsTimerTick(); });
}

// Both steps run in the destructor body, while the members are still alive: the editor was given
// FEditorSite, and ResetEditor calls back into the view, so the view has to outlive its cells.
TKestGridTableCellGraphic::~TKestGridTableCellGraphic()
{
    ResetEditor();
    RemoveButtons();
}

PKestGridRow TKestGridTableCellGraphic::GetGridRow() const
{
    return FRowLayoutItem ? FRowLayoutItem->GetGridRow() : nullptr;
}

// A cell made without a column stands for the focused column, so its index follows the focus
// instead of being fixed. Such a cell has no binding and makes no editor here.
int TKestGridTableCellGraphic::GetCellColumnIndex() const
{
    return FColumn ? FView->GetColumnListIndex(FColumn) : FView->GetFocusedColumnIndex();
}

TKestGridColumnBase *TKestGridTableCellGraphic::GetColumn() const
{
    return FColumn;
}

TKestGridModelDataBinding *TKestGridTableCellGraphic::GetDataBinding() const
{
    return FColumn ? FColumn->GetDataBinding() : nullptr;
}

// Joins the row's model row with the binding's column under the controller's current parent. A
// missing row, binding or model gives the null index, so callers must expect one.
TModelIndex TKestGridTableCellGraphic::GetModelIndex() const
{
    const PKestGridRow Row = GetGridRow();
    const TKestGridModelDataBinding *Binding = GetDataBinding();
    TKestModelAbstract *Model = FView->GetModel();
    if (!Row || !Binding || !Model)
        return TModelIndex::Null();
    return Model->CreateIndex(Row->GetModelRowIndex(), Binding->GetColumn(),
                              FView->GetModelController()->GetParentIndex());
}

// Creates the editor on first use and keeps it until ResetEditor. The result is nullptr for a cell
// without a column or a column without an editor repository, and callers have to check for that.
TKestGridEditorAbstract *TKestGridTableCellGraphic::GetEditor()
{
    if (FEditor || !FColumn)
        return FEditor.get();
    FEditorRepository = FColumn->GetEditorRepository();
    if (!FEditorRepository)
        return nullptr;
    FEditor = FEditorRepository->CreateEditor();
    KEST_ASSERT(FEditor != nullptr);
    // The editor gets its repository and site before it is asked for its widget, and the view
    // hears of it last, when it is ready to use. DoEditorDestroy in ResetEditor is the counterpart
    // of this notice.
    FEditor->InitEditor(FEditorRepository, FEditorSite.get());
    FEditor->SetEditMode(false);
    HostCellWidget(FEditor->GetCellWidget());
    FView->DoEditorCreate(FEditor.get());
    return FEditor.get();
}

void TKestGridTableCellGraphic::HostCellWidget(QWidget *Widget)
{
    // The editor owns its widgets: the embed primitive only shows them.
    SetWidget(Widget).release();
    UpdateFont();
}

// A check box widget takes the zoom factor as a scale; other widgets take the font from the style
// option. Without a widget there is nothing to do, as the option is built afresh for each paint.
void TKestGridTableCellGraphic::UpdateFont()
{
    QWidget *Widget = GetWidget();
    if (!Widget)
        return;
    if (auto *Box = dynamic_cast<TKestGridCheckEdit *>(Widget)) {
        Box->SetScale(FView->GetOptions()->GetZoomFactor());
        return;
    }
    TKestGridEditorStyleOption Option;
    InitEditorOption(Option);
    Widget->setFont(Option.Font);
}

// Brings the cell back to its state before GetEditor. The order matters: the edit ends first, then
// the widget is unhooked, since it belongs to the editor, and the view is told while the editor
// still exists. The dirty flag makes the next paint load the value into the new editor.
void TKestGridTableCellGraphic::ResetEditor()
{
    // A cell that goes (its column left the rows) while its editor is open ends the edit
    // unstored, as when its row goes: the view must not keep the editor after it is freed.
    if (FEditor && FView->ActiveEditor() == FEditor.get())
        FView->StopEditing();
    HostCellWidget(nullptr);
    FEditorRepository = nullptr;
    FDirtyData = true;
    if (!FEditor)
        return;
    FView->DoEditorDestroy(FEditor.get());
    FEditor.reset();
}

void TKestGridTableCellGraphic::RepositoryUpdated()
{
    if (FEditor)
        FEditor->RepositoryUpdated();
    UpdateFont();
    Update();
}

// Loads nothing itself. FDirtyData asks PaintContent for a load, and FEffectLoadData lets
// UpdateFade start or restart a fade for the new value. FUseEffect turns the fade off for the
// focused row and while the view is in any context state.
void TKestGridTableCellGraphic::SetDataDirty()
{
    FDirtyData = true;
    FEffectLoadData = true;
    // The row's own layout: a printer layout answers for its rows.
    FUseEffect =
        FView->GetViewContextStates().IsEmpty() && FRowLayoutItem != FRowLayoutItem->GetLayout()->GetFocusedRow();
}

// Moves the value from the binding into the editor. The flag is cleared before the checks, so a
// cell that lacks a row, binding or editor does not try again on each paint but waits for the next
// SetDataDirty or ResetEditor.
void TKestGridTableCellGraphic::LoadData()
{
    FDirtyData = false;
    const PKestGridRow Row = GetGridRow();
    TKestGridModelDataBinding *Binding = GetDataBinding();
    TKestGridEditorAbstract *Editor = GetEditor();
    if (!Row || !Binding || !Editor)
        return;
    Variant Value;
    // An open editor gets the edit role's value, and only while the user has changed nothing in
    // it; a modified context is left alone so that a reload does not overwrite the typed text.
    if (Editor->IsEditMode()) {
        if (Editor->IsContextModified())
            return;
        Binding->GetValue(Row->GetModelRowIndex(), Binding->GetEditRole(), Value);
    } else
        Binding->GetValue(Row->GetModelRowIndex(), Binding->GetDisplayRole(), Value);
    Editor->UpdateContext(Value);
    UpdateFont();
    UpdateButtonStates();
}

// Asks the application about each button in turn with fresh arguments, so an answer for one does
// not carry over to the next. Without a handler the arguments' initial state applies.
void TKestGridTableCellGraphic::UpdateButtonStates()
{
    const int ColumnIndex = GetCellColumnIndex();
    if (!FView->GetColumn(ColumnIndex))
        return;
    for (size_t Index = 0; Index < FButtonGPs.size(); ++Index) {
        TKestGridCellButtonEventArgs Args(GetGridRow(), ColumnIndex, int(Index));
        if (FView->OnCellButtonStateChange)
            FView->OnCellButtonStateChange(FView, Args);
        FButtonGPs[Index]->SetEnabled(Args.IsEnadled());
    }
}

// Fills the option that painting and UpdateFont share. The alignment comes from FEditorRepository,
// which GetEditor sets, so PaintEvent calls GetEditor first; with no repository the alignment
// keeps its default and the cell counts as not enabled.
void TKestGridTableCellGraphic::InitEditorOption(TKestGridEditorStyleOption &Option)
{
    const int ColumnIndex = GetCellColumnIndex();
    const bool Selected = IsSelected();
    if (FEditorRepository) {
        Option.Alignment = FEditorRepository->GetAlignment();
        Option.VerticalAlignment = FEditorRepository->GetVerticalAlignment();
    }
    const bool Alternate = FView->GetLayout()->AlternatingRowColors(GetGridRow());
    FView->InitEditorStyleOption(Option, GetGridRow(), ColumnIndex, Alternate, FRowLayoutItem->GetType() == NewData,
                                 Selected, FEditorRepository && FEditorRepository->GetEnabled(),
                                 FRowLayoutItem->GetFocused(), WidgetRect());
    // A decorated selection keeps a light decoration under the text, so selected text is
    // written in a colour that reads on it, not in the one meant for the Highlight fill. A
    // plain selection's text gives way where the style's does not read on the fill (the
    // inactive selection of some styles pairs black text with a dark fill).
    if (Selected && FView->TableOptions()->GetDecorateSelection()) {
        const QImage Decor = FView->GetGrid() ? FView->GetGrid()->GetThemeManager()->SelectedDecorBitmap() : QImage();
        Option.Palette.SetColor(TKestPalette::HighlightedText, ReadableTextOn(Decor, Option.Palette.GetText()));
    } else if (Selected) {
        Option.Palette.SetColor(TKestPalette::HighlightedText,
                                ReadableTextOn(Option.Palette.GetHighlight(), Option.Palette.GetHighlightedText()));
    }
}

// The row's quick button is repainted along with any of its cells, so that it keeps up with the
// row's state.
void TKestGridTableCellGraphic::Update(const TRect &R)
{
    if (TKestGraphicPrimitive *Button = FRowLayoutItem ? FRowLayoutItem->GetQuickRowButtonGP() : nullptr)
        Button->Update();
    TKestEmbedGraphicPrimitive::Update(R);
}

TRect TKestGridTableCellGraphic::WidgetRect() const
{
    // The cell less the room its buttons take.
    const TRect R = BoundedRect();
    const TRect &M = GetMargins();
    // The right side is held at the left one when the margins exceed the width. A cell from 0 to
    // 30 with margins of 20 on both sides would end at 10; it ends at 20 instead and is 0 wide,
    // not negative.
    return TRect(R.Left + M.Left, R.Top + M.Top, std::max(R.Left + M.Left, R.Right - M.Right), R.Bottom - M.Bottom);
}

// Paints in layers: the background for the selection or row colour, then the content directly or
// through the fade's buffer, then the focus rectangle. Without an editor nothing is painted, the
// background included.
void TKestGridTableCellGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridEditorAbstract *Editor = GetEditor();
    if (!Editor)
        return;
    TKestGridEditorStyleOption Option;
    InitEditorOption(Option);
    const TRect R = BoundedRect();
    // Has to be worked out before the content is painted, because LoadData clears FDirtyData.
    const bool FadeWanted = FUseEffect && FRowLayoutItem->GetLayout()->GetFastScrollEffect() && FDirtyData;
    const bool Selected = Option.State.Contains(TKestStyleStateFlag::State_Selected);
    if (Selected && !FView->TableOptions()->GetDecorateSelection())
        Painter.FillRect(R, Option.Palette.GetHighlight());
    else if (Selected) {
        // With a row policy the cell leaves its background empty here: the row graphic draws one
        // decoration across all its cells, and a fill in the cell would cover it.
        const TKestGridSelectionPolicy Policy = FView->GetOptions()->GetSelectionPolicy();
        if ((Policy == CellSelection || Policy == MultiCellSelection) && FView->GetGrid()) {
            const TKestThemeManager *Theme = FView->GetGrid()->GetThemeManager();
            DrawBitmapNineGrid(Painter, R, IsMouseOver() ? Theme->SelectedDecorOverBitmap() : Theme->SelectedDecorBitmap(),
                               2, 2, 2, 2);
        }
    } else if (Option.State.Contains(TKestStyleStateFlag::State_On))
        Painter.FillRect(R, Option.Palette.GetColor(TKestPalette::AlternateBase));
    else if (!FView->GetOptions()->GetTransparentBackground())
        Painter.FillRect(R, Option.Palette.GetBase());

    // The pass that starts a fade shows the background alone. The data stays dirty and is loaded
    // by a later paint, into the effect's buffer.
    if (UpdateFade(FadeWanted))
        return;
    if (TKestSmoothEffect *Effect = PrimitiveEffects(this).FindEffect(this)) {
        // The content is drawn into the buffer when its size no longer fits, when nothing was
        // painted yet or when there is no buffer. Other passes of the same fade reuse the picture
        // and skip the load and the editor's painting.
        if (Effect->GetPaintBufferSize() != R.Size() || !IsPainted() || !Effect->PaintBuffer()) {
            Effect->SetPaintBufferSize(R.Width(), R.Height());
            if (QImage *Buffer = Effect->PaintBuffer()) {
                Buffer->setDevicePixelRatio(Painter.GetScaleFactor());
                QPainter Canvas(Buffer);
                TKestPainter BufferPainter(Canvas, 1.0);
                // The buffer holds just this cell, so its top left corner is moved to the buffer's
                // origin: content at R.Left + 3 lands at 3.
                BufferPainter.Translate(-R.Left, -R.Top);
                PaintContent(BufferPainter, Option);
            }
        }
        double Opacity = 1.0;
        Effect->PaintToCurrent(Painter, Opacity);
    } else
        PaintContent(Painter, Option);

    // While the new row is being edited, the focus rectangle belongs to its cells alone; a data
    // row's cell that still has the focus state does not draw one.
    const bool OwnsFocus = !FView->IsNewRowEditing() || FRowLayoutItem->GetType() == NewData;
    if (Option.State.Contains(TKestStyleStateFlag::State_HasFocus) && !FView->IsEditing() && OwnsFocus &&
        FView->GetGrid() && FView->GetGrid()->hasFocus())
        DrawFocusRect(Painter, Selected ? Option.Palette.GetHighlightedText() : Option.Palette.GetText(), R);
}

// True means that a fade was started just now and the caller must leave the content out of this
// pass. A running effect is restarted for new data, or stopped when a fade is no longer wanted; a
// running effect without new data gives false and goes on.
bool TKestGridTableCellGraphic::UpdateFade(bool FadeWanted)
{
    TKestEffects &Effects = PrimitiveEffects(this);
    TKestSmoothEffect *Effect = Effects.FindEffect(this);
    if (Effect && FEffectLoadData) {
        if (!FadeWanted) {
            Effects.Stop(Effect);
            return false;
        }
        Effect->StartEffect(FadeDuration);
        FEffectLoadData = false;
        return true;
    }
    // An effect still running for data already taken up is left to finish, and without a wish for
    // a fade the content is painted at once.
    if (Effect || !FadeWanted)
        return false;
    auto NewEffect = std::make_unique<TKestSmoothEffect>();
    NewEffect->Intialize(this);
    NewEffect->StartEffect(FadeDuration);
    FEffectLoadData = false;
    Effects.Run(std::move(NewEffect));
    return true;
}

// This is where dirty data is loaded, so cells that are not painted cost no model reads. A hosted
// widget is painted by the base class; otherwise the editor paints itself with the option.
void TKestGridTableCellGraphic::PaintContent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option)
{
    if (FDirtyData)
        LoadData();
    if (GetWidget())
        TKestEmbedGraphicPrimitive::PaintEvent(Painter);
    else if (TKestGridEditorAbstract *Editor = GetEditor())
        Editor->PaintEvent(Painter, Option);
}

void TKestGridTableCellGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    const PKestGridRow Row = GetGridRow();
    if (!Row)
        return;
    // A press whose release did not arrive here must not leave its widget behind, or the release
    // of this press would go to it.
    FPressedWidget = nullptr;
    // Taken before the focus move, which may move this pooled cell to another row.
    const TPoint Site = GraphicControl() ? Pos + GraphicControl()->PrimitiveSiteRect(this).TopLeft() : Pos;
    // Each press gets a new handler, which replaces the last one in the view. The release and the
    // double click look it up there, so it must outlive this call.
    FView->SetClickHandler(std::make_unique<TKestGridCellMouseClickHandler>(FView, Row, GetCellColumnIndex()));
    // The focus move may run a message's loop (a refused store, a failed submit) that
    // frees this pooled cell.
    const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
    if (!FView->GetClickHandler()->MousePress(Pos, Button, Shift, !FColumn || Shift.Contains(TShiftStateItem::ssCtrl)) ||
        !Self)
        return;
    HandOnOpeningPress(Pos, Site, Button, Shift);
    // An editor without a widget gets its mouse events from the cell; one with a widget is served
    // by the base class.
    if (FEditor && !GetWidget())
        FEditor->MousePressEvent(Pos, Button, Shift);
    TKestEmbedGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
}

namespace {

// A mouse button event for Widget at At (its own logical coordinates).
void SendWidgetMouseEvent(QWidget *Widget, const QPointF &At, QEvent::Type Type, TMouseButton Button,
                          TShiftState Shift)
{
    const Qt::MouseButton QtButton = QtMouseButtonOf(Button);
    // In Qt the buttons of a release event are those still held down, so the released one is left
    // out, while a press includes its own.
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(QtButton);
    QMouseEvent Event(Type, At, Widget->mapToGlobal(At), QtButton, Buttons, QtModifiersOf(Shift));
    // What the widget leaves must not come back to the host as a second press.
    const bool NoPropagation = Widget->testAttribute(Qt::WA_NoMousePropagation);
    Widget->setAttribute(Qt::WA_NoMousePropagation, true);
    // sendEvent delivers the event before it returns and does not take ownership, so the event can
    // live on the stack.
    QCoreApplication::sendEvent(Widget, &Event);
    Widget->setAttribute(Qt::WA_NoMousePropagation, NoPropagation);
}

} // namespace

// The edit cell shows the pressed cell's value at the pressed cell's size, but the rows
// pass of the focus move may not have placed it yet: the press point is taken in cell
// terms, and the release follows by how far the pointer moved on the host.
void TKestGridTableCellGraphic::HandOnOpeningPress(const TPoint &Pos, const TPoint &Site, TMouseButton Button,
                                                   TShiftState Shift)
{
    // The focus move clears the context's changed flag and a start sets it again.
    TKestGridEditorAbstract *Editor = FView->ActiveEditor();
    // Goes on only if this press itself opened the editor: an editor that was already open has
    // Changed unset after the focus move and does not get a second press here.
    if (!Editor || !FView->GetEditContext().Changed || !Editor->GetEditorRepository() || !GraphicControl())
        return;
    const TKestGridEditorActivationPolicy Policy =
        TKestGridViewBase::ExpandActivationPolicy(Editor->GetEditorRepository()->GetEditorActivationPolicy());
    auto *EditCell = dynamic_cast<TKestGridTableCellGraphic *>(FView->GetEditContext().CellGP);
    if (!Policy.Contains(eaEatingMouseEvents) || !EditCell || !EditCell->GetWidget())
        return;
    // The widget must hold this row's value before the press acts on it, not the one it
    // showed for the focused row before the move.
    if (EditCell->IsDataDirty())
        EditCell->LoadData();
    const TRect R = EditCell->WidgetRect();
    // Pos is relative to the cell and the widget starts at the cell's margins, so their offset is
    // taken off before unscaling. A press at X 30 in a cell with a left button 20 wide is at 10 in
    // the widget, at a scale of 1.
    const TPointF At = UnscalePoint(TPoint(Pos.X - R.Left, Pos.Y - R.Top), GraphicControl()->GetControlScale());
    FPressedWidget = EditCell->GetWidget();
    FPressedWidgetPoint = QPointF(At.X, At.Y);
    // Kept in the host's coordinates because this cell may have moved by the time of the release,
    // which would spoil a difference of cell positions.
    FPressedSitePoint = Site;
    SendWidgetMouseEvent(FPressedWidget, FPressedWidgetPoint, QEvent::MouseButtonPress, Button, Shift);
}

void TKestGridTableCellGraphic::HandOnRelease(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // Taking the widget out of the field gives one release for each press. The QPointer turns null
    // if the widget is destroyed, and the check below also drops the release when the edit has
    // moved on to another cell or widget.
    const QPointer<QWidget> Widget = std::exchange(FPressedWidget, nullptr);
    auto *EditCell = dynamic_cast<TKestGridTableCellGraphic *>(FView->GetEditContext().CellGP);
    if (!Widget || !EditCell || EditCell->GetWidget() != Widget || !GraphicControl())
        return;
    // Pos as the host made it; the pressed cell may have moved since the press.
    const TPoint Site = Pos + GraphicControl()->PrimitiveSiteRect(this).TopLeft();
    // Adds the pointer's travel on the host to the press point. With a press at 100 and a release
    // at 103 the widget sees its own press point plus 3 at a scale of 1, wherever the cell is by
    // then.
    const TPointF Moved =
        UnscalePoint(TPoint(Site.X - FPressedSitePoint.X, Site.Y - FPressedSitePoint.Y), GraphicControl()->GetControlScale());
    SendWidgetMouseEvent(Widget, FPressedWidgetPoint + QPointF(Moved.X, Moved.Y), QEvent::MouseButtonRelease, Button,
                         Shift);
}

void TKestGridTableCellGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // The widget gets its release first, since the handler's click events below may free this
    // cell. It does so even if there is no handler or the handler refuses the release.
    HandOnRelease(Pos, Button, Shift);
    TKestGridCellMouseClickHandler *Handler = FView->GetClickHandler();
    // The click events may run a message's loop during which this cell is freed.
    const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
    if (!Handler || !Handler->MouseRelease(Pos, Button, Shift, !FColumn || Shift.Contains(TShiftStateItem::ssCtrl)) ||
        !Self)
        return;
    if (FEditor && !GetWidget()) {
        // The editor sees the click before the release, and only when the release still counts as
        // a click on this cell.
        if (IsClickTarget(this, Pos, Button, Shift))
            FEditor->MouseClickEvent(Pos, Button, Shift);
        FEditor->MouseReleaseEvent(Pos, Button, Shift);
    }
    TKestEmbedGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
}

void TKestGridTableCellGraphic::MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridCellMouseClickHandler *Handler = FView->GetClickHandler();
    const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
    if (!Handler || !Handler->MouseDblClick(Pos, Button, Shift, !FColumn || Shift.Contains(TShiftStateItem::ssCtrl)) ||
        !Self)
        return;
    if (FEditor && !GetWidget())
        FEditor->MouseDblClickEvent(Pos, Button, Shift);
    TKestEmbedGraphicPrimitive::MouseDblClickEvent(Pos, Button, Shift);
}

void TKestGridTableCellGraphic::MouseMoveEvent(const TPoint &Pos, TShiftState Shift)
{
    TKestEmbedGraphicPrimitive::MouseMoveEvent(Pos, Shift);
    if (FEditor && !GetWidget())
        FEditor->MouseMoveEvent(Pos, Shift);
    // From here on the move serves the focus that follows the mouse; the editor has had its event
    // either way.
    const PKestGridRow Row = GetGridRow();
    if (!FView->TableOptions()->IsFocusFollowsMouse() || !Row)
        return;
    const int Column = GetCellColumnIndex();
    // While a new row is edited the focus stays in that row and just the column follows the
    // pointer. Otherwise the focus is set only when the cell does not have it yet, so that moves
    // inside one cell do not set it again and again.
    if (FView->IsNewRowEditing())
        FView->SetFocusedColumnIndex(Column, {}, {eaOtherMouseEvents});
    else if (!FView->GetModelController()->IsCellFocused(Row, Column))
        FView->SetCellFocus(Row->GetRowIndex(), Column, {}, {eaOtherMouseEvents});
}

void TKestGridTableCellGraphic::MouseEnterEvent(const TPoint &Pos)
{
    UpdateButtonLayout();
    if (FEditor && !GetWidget())
        FEditor->MouseOverEvent(Pos);
    TKestEmbedGraphicPrimitive::MouseEnterEvent(Pos);
    // The row picks its decoration by whether the pointer is anywhere inside it, so it has to be
    // repainted when a cell's hover state changes.
    if (ParentGP())
        ParentGP()->Update();
}

void TKestGridTableCellGraphic::MouseLeaveEvent()
{
    UpdateButtonLayout();
    if (FEditor && !GetWidget())
        FEditor->MouseOutEvent();
    TKestEmbedGraphicPrimitive::MouseLeaveEvent();
    if (ParentGP())
        ParentGP()->Update();
}

// ---------------------------------------------------------------------------------
// Cell buttons

void TKestGridTableCellGraphic::CreateButton(const TKestGridCellButtonInfo &Info)
{
    FButtonGPs.push_back(new TKestGridTableCellButtonGraphic(this, Info));
}

void TKestGridTableCellGraphic::RemoveButtons()
{
    // Stopped first, so that no tick is left pending for buttons that are gone.
    FActivateButtonsTimer->stop();
    while (!FButtonGPs.empty()) {
        TKestGridTableCellButtonGraphic *Button = FButtonGPs.front();
        // The button leaves the list before it is deleted, so the list holds no freed pointer
        // while the destructor runs.
        FButtonGPs.erase(FButtonGPs.begin());
        delete Button;
    }
}

// Builds the buttons anew from the column's list, in its order; that order also gives the indexes
// passed to OnCellButtonStateChange. A cell without a column ends up with none.
void TKestGridTableCellGraphic::RecreateButtons()
{
    RemoveButtons();
    if (!FColumn)
        return;
    for (int Index = 0; Index < FColumn->GetButtonCount(); ++Index)
        CreateButton(FColumn->GetButton(Index));
    UpdateButtonLayout();
}

int TKestGridTableCellGraphic::ButtonIndexOf(const TKestGridTableCellButtonGraphic *Button) const
{
    const auto It = std::find(FButtonGPs.begin(), FButtonGPs.end(), Button);
    return It == FButtonGPs.end() ? -1 : int(It - FButtonGPs.begin());
}

// The fluent policies want a button under the same conditions as their plain counterparts; the
// difference is made in UpdateButtonLayout, in how the button is shown.
bool TKestGridTableCellGraphic::WantsButton(const TKestGridTableCellButtonGraphic &Button, bool Over,
                                            bool Focused) const
{
    switch (Button.GetInfo().Policy) {
    case FixedPolicy:
    case FluentFixedPolicy:
        return true;
    case MouseOverPolicy:
    case FluentMouseOverPolicy:
        return Over;
    case FocusPolicy:
    case FluentFocusPolicy:
        return Focused;
    }
    return false;
}

// Tells the buttons whether they are wanted, then places them by the width they have now. If one
// is still changing, the timer brings control back here until none reports being busy.
void TKestGridTableCellGraphic::UpdateButtonLayout()
{
    bool Busy = false;
    if (!FButtonGPs.empty()) {
        // The pointer over one of the buttons counts as over the cell. Otherwise a mouse-over
        // button could be withdrawn as soon as the pointer reached it.
        bool Over = IsMouseOver();
        for (const TKestGridTableCellButtonGraphic *Button : FButtonGPs)
            Over = Over || Button->IsMouseOver();
        const PKestGridRow Row = GetGridRow();
        const bool Focused = Row && FView->GetModelController()->IsCellFocused(Row, GetCellColumnIndex());
        for (TKestGridTableCellButtonGraphic *Button : FButtonGPs) {
            // Once a button reports that it is busy, the ones after it are left as they are until
            // a later tick, so the buttons change one after another in list order.
            if (!Busy) {
                const bool Fluent = Button->GetInfo().Policy == FluentFixedPolicy ||
                                    Button->GetInfo().Policy == FluentMouseOverPolicy ||
                                    Button->GetInfo().Policy == FluentFocusPolicy;
                const bool Wanted = WantsButton(*Button, Over, Focused);
                Busy = Button->SetActivate(Wanted, Wanted && !Fluent);
            }
        }
    }
    PlaceButtons();
    if (Busy)
        FActivateButtonsTimer->start();
}

// Turns the button widths into margins, then lays the buttons out in the room gained. In a cell
// 100 wide with a left button of 20 and two right ones of 16, the margins are 20 and 32; the left
// button is at 0 to 20 and the right ones at 68 to 84 and 84 to 100.
void TKestGridTableCellGraphic::PlaceButtons()
{
    int LeftMargin = 0;
    int RightMargin = 0;
    for (const TKestGridTableCellButtonGraphic *Button : FButtonGPs)
        (Button->GetInfo().Position == LeftPosition ? LeftMargin : RightMargin) += Button->GetButtonWidth();
    SetMargins(LeftMargin, 0, RightMargin, FFillBelow);
    UpdateWidget();
    const TRect R = BoundedRect();
    int Left = 0;
    int Right = R.Width() - RightMargin;
    for (TKestGridTableCellButtonGraphic *Button : FButtonGPs) {
        // The rectangle gets the full width from the button's info, while the step to the next
        // button and the margins use the width the graphic reports at present. The two can differ
        // while a button is appearing or leaving.
        const int Width = Button->GetInfo().GetButtonWidth();
        int &X = Button->GetInfo().Position == LeftPosition ? Left : Right;
        Button->SetRect(TRect(X, 0, X + Width, std::max(0, R.Height() - FFillBelow)));
        X += Button->GetButtonWidth();
    }
}

// Keeps the lowest part of the cell free of the widget and the buttons. With buttons the whole
// placement runs again, as their height depends on it; without them, new margins and a widget
// update are enough.
void TKestGridTableCellGraphic::SetFillBelow(int Height)
{
    if (Height == FFillBelow)
        return;
    FFillBelow = Height;
    const TRect &M = GetMargins();
    SetMargins(M.Left, M.Top, M.Right, FFillBelow);
    if (!FButtonGPs.empty())
        PlaceButtons();
    else
        UpdateWidget();
}

void TKestGridTableCellGraphic::RectChangedEvent(const TRect &Rect)
{
    TKestEmbedGraphicPrimitive::RectChangedEvent(Rect);
    // The right buttons keep to the right end of a cell that is resized.
    if (!FButtonGPs.empty())
        PlaceButtons();
}

void TKestGridTableCellGraphic::ActivateButtonsTimerTick()
{
    // A QTimer repeats by default. It is stopped here, and UpdateButtonLayout starts it again if a
    // button is still busy.
    FActivateButtonsTimer->stop();
    UpdateButtonLayout();
    Update();
}

// With multiple selection any cell with a row can start a drag, even with DragEnabled off, because
// the drag may extend the selection. With single selection the cell must be selected and dragging
// enabled. An open edit blocks both, so that the mouse stays with the editor.
bool TKestGridTableCellGraphic::IsDragDropSource(const TPoint &)
{
    if (!GetGridRow() || FView->IsEditing() || FView->IsNewRowEditing())
        return false;
    const TKestGridViewOptions *Options = FView->GetOptions();
    if (Options->IsMultiSelect())
        return true;
    return Options->IsDragEnabled() && IsSelected();
}

// The cell policies ask for this one column, any other policy for the row as a whole; painting and
// the drag test both rely on this answer.
bool TKestGridTableCellGraphic::IsSelected() const
{
    const TKestGridSelectionPolicy Policy = FView->GetOptions()->GetSelectionPolicy();
    const bool CellPolicy = Policy == CellSelection || Policy == MultiCellSelection;
    return CellPolicy ? FRowLayoutItem->IsCellSelected(GetCellColumnIndex()) : FRowLayoutItem->IsRowSelected();
}

// A cell drag comes first if dragging is enabled and startDrag agrees; if not, that object is
// dropped and the drag becomes a selection drag. That one starts from the focused row, or from
// this cell's row when no row is focused.
std::unique_ptr<TKestDragDropObject> TKestGridTableCellGraphic::CreateDragDropObject(const TPoint &Pos)
{
    if (FView->GetOptions()->IsDragEnabled()) {
        auto Drag = std::make_unique<TKestGridCellDragObject>(FView, this, TPointF(float(Pos.X), float(Pos.Y)));
        if (Drag->startDrag())
            return Drag;
    }
    const PKestGridRow Focused = FView->GetFocusedRow();
    return std::make_unique<TKestGridTableSelectionObject>(
        FView, TKestGridCell(Focused ? Focused : GetGridRow(), GetCellColumnIndex()), Pos);
}

// Other kinds of drag object fail the cast and are refused. The zone tells the object where in the
// cell the pointer is.
bool TKestGridTableCellGraphic::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    auto *Drag = dynamic_cast<TKestGridCellDragObject *>(DragObject);
    return Drag && Drag->checkDragDropEvent(HitTestDropZone(this, Pos, true), this, true);
}

// ---------------------------------------------------------------------------------
// Data row

TKestGridTableDataRowGraphic::TKestGridTableDataRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FRow(Row)
{
    SetZIndex(DefaultZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
}

TKestGridTableDataRowGraphic::~TKestGridTableDataRowGraphic() = default;

TKestScrollState TKestGridTableDataRowGraphic::ScrollState() const
{
    TKestScrollState State;
    State.ScrollX = FScrollX;
    return State;
}

// Makes the cell for one column; a second call for the same column is caught by the assertion, and
// a column of another type is passed over. The cell has to be in FDataCells before
// UpdateGraphicFixedState runs, because that looks it up there.
void TKestGridTableDataRowGraphic::RegisterColumnGraphic(TKestGridColumnBase *Column)
{
    KEST_ASSERT(FDataCells.find(Column) == FDataCells.end());
    auto *TableColumn = dynamic_cast<TKestGridTableColumn *>(Column);
    if (!TableColumn)
        return;
    auto *Cell = new TKestGridTableCellGraphic(FRow->GetView(), this, FRow, TableColumn);
    SetFixedGPY(Cell, true);
    FDataCells[Column] = Cell;
    // A cell that comes into view takes the row's border itself: a column call that
    // brings one cell in leaves the row's other cells as they are.
    if (FCellBorder)
        ApplyCellBorder(Cell, *FCellBorder);
    UpdateGraphicFixedState(Column);
    Cell->RecreateButtons();
}

void TKestGridTableDataRowGraphic::SyncCells(const TKestGridCellColumns &Columns)
{
    // The cell of an open editor stays while the editor does: the edit context holds it.
    Columns.SyncCells(FDataCells, FRow->GetView()->GetEditContext().CellGP,
                      [this](TKestGridColumnBase *Column) { RegisterColumnGraphic(Column); });
}

void TKestGridTableDataRowGraphic::UpdateCellButtons(const TKestGridColumnBase *Column)
{
    if (TKestGridTableCellGraphic *Cell = CellOf(Column))
        Cell->RecreateButtons();
}

void TKestGridTableDataRowGraphic::UnregisterColumnGraphic(TKestGridColumnBase *Column)
{
    const auto It = FDataCells.find(Column);
    if (It == FDataCells.end())
        return;
    TKestGridTableCellGraphic *Cell = It->second;
    // The entry goes before the cell is freed, so a lookup made during the delete finds nothing
    // instead of a dying cell.
    FDataCells.erase(It);
    delete Cell; // detaches itself from this row
}

// Must run again when a column's fixed kind changes. A fixed cell does not scroll sideways and
// leaves the mask object; a scrolling cell is put into it.
void TKestGridTableDataRowGraphic::UpdateGraphicFixedState(TKestGridColumnBase *Column)
{
    TKestGridTableCellGraphic *Cell = CellOf(Column);
    auto *TableColumn = dynamic_cast<TKestGridTableColumnBase *>(Column);
    if (!Cell || !TableColumn)
        return;
    const bool Fixed = TableColumn->GetFixedKind() != FixedNone;
    SetFixedGPX(Cell, Fixed);
    if (Fixed)
        GetMaskObject()->RemoveGP(Cell);
    else
        GetMaskObject()->AddGP(Cell);
}

// Without Recreate the cell keeps its editor and lets it take up the repository's changes. With it
// the editor is freed, and the repaint asked for here creates the new one and loads its value.
void TKestGridTableDataRowGraphic::EditorChanging(const TKestGridColumnBase *Column, bool Recreate)
{
    TKestGridTableCellGraphic *Cell = CellOf(Column);
    if (!Cell)
        return;
    if (!Recreate) {
        Cell->RepositoryUpdated();
        return;
    }
    Cell->ResetEditor();
    Cell->Update();
}

TKestGridTableCellGraphic *TKestGridTableDataRowGraphic::CellOf(const TKestGridColumnBase *Column) const
{
    const auto It = FDataCells.find(Column);
    return It == FDataCells.end() ? nullptr : It->second;
}

// Just marks the cells; the values are read when they are painted next.
void TKestGridTableDataRowGraphic::UpdateCellsData()
{
    for (const auto &Entry : FDataCells)
        Entry.second->SetDataDirty();
}

void TKestGridTableDataRowGraphic::UpdateCellsFont()
{
    for (const auto &Entry : FDataCells)
        Entry.second->UpdateFont();
}

void TKestGridTableDataRowGraphic::UpdateBorder()
{
    int Right = 0, Bottom = 0;
    TBrush Brush;
    TStrokeDash Dash = TStrokeDash::Solid;
    FRow->GetView()->GetCellBorders(Right, Bottom, Brush, Dash);
    SetBorderBrush(Brush, Dash);
    // The cells draw the vertical lines, the row the horizontal one: both in the line colour.
    const TCellBorder Border{Right, Brush, Dash};
    // The cells are touched only if the border differs from the last one applied. The first call
    // finds nothing stored and so reaches all cells; the stored border then also serves cells
    // registered later.
    if (FCellBorder != Border) {
        for (const auto &Entry : FDataCells)
            ApplyCellBorder(Entry.second, Border);
        FCellBorder = Border;
    }
    SetBorder(0, 0, 0, Bottom);
}

void TKestGridTableDataRowGraphic::ApplyCellBorder(TKestGridTableCellGraphic *Cell, const TCellBorder &Border)
{
    // SetBorder takes its sides as left, right, top, bottom, unlike SetMargins, which takes left,
    // top, right, bottom.
    Cell->SetBorder(0, Border.Right, 0, 0);
    Cell->SetBorderBrush(Border.Brush, Border.Dash);
}

// Draws the decorated selection for the row policies, as one picture behind all cells; with the
// cell policies the cells draw their own. The group indent is left out of the decoration.
void TKestGridTableDataRowGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridTableView *View = FRow->GetView();
    const TKestGridSelectionPolicy Policy = View->GetOptions()->GetSelectionPolicy();
    if ((Policy != RowSelection && Policy != MultiRowSelection) || !FRow->IsRowSelected() ||
        !View->TableOptions()->GetDecorateSelection() || !View->GetGrid())
        return;
    TRect R = BoundedRect();
    R.Left += View->GetGroupIndentWidth(FRow->GetGridRow());
    const TKestThemeManager *Theme = View->GetGrid()->GetThemeManager();
    const bool Over = IsMouseOverRecursive();
    DrawBitmapNineGrid(Painter, R, Over ? Theme->SelectedDecorOverBitmap() : Theme->SelectedDecorBitmap(), 2, 2, 2, 2);
}

// A drop that reaches the row itself, not one of its cells, is reported as ZoneDown wherever the
// pointer is in the row.
bool TKestGridTableDataRowGraphic::AcceptsDrop(const TPoint &, TKestDragDropObject *DragObject)
{
    auto *Drag = dynamic_cast<TKestGridCellDragObject *>(DragObject);
    return Drag && Drag->checkDragDropEvent(ZoneDown, this, false);
}

void TKestGridTableDataRowGraphic::PaintBorder(TKestPainter &Painter)
{
    // Inside a group the line between rows starts at the group indent; the last row of a
    // group draws it over the full width.
    TRect R(0, 0, GetWidth(), GetHeight());
    const PKestGridRow Row = FRow->GetGridRow();
    // With an indent step of 20, a row at depth 0 starts its line at 20 and one at depth 1 at 40.
    // A row outside any group has a negative depth and keeps the full width.
    if (Row && Row->GetDepth() >= 0 && !Row->IsLast())
        R.Left = (Row->GetDepth() + 1) * FRow->GetView()->GetGroupIndentStep();
    DrawBorderPrimitive(Painter, GetBorderBrush(), GetBorderDash(), R, R, BorderLeft(), BorderRight(), BorderTop(),
                        BorderBottom());
}

// ---------------------------------------------------------------------------------
// Fixed column separators

TKestGridTableViewFixedDecorGraphic::TKestGridTableViewFixedDecorGraphic(TKestGraphicPrimitive *Parent,
                                                                         TKestGridTableView *View)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View)
{
    SetZIndex(DefaultZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
    SetTransparent(true);
}

// Paints a line near the inner edge of the fixed columns on either side. The positions come from
// the header cells, so a side without a boundary column or header cell gets no line; the lines
// start at the header's top and take this primitive's height.
void TKestGridTableViewFixedDecorGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridTableColumnBase *LastLeft = nullptr, *FirstRight = nullptr;
    FView->GetFixedBoundaryColumns(LastLeft, FirstRight);
    const TKestGridTableViewOptions *Options = FView->TableOptions();
    const int W = Options->GetFixedSeparatorWidth();
    const TAlphaColor Color = Options->GetFixedSeparatorColor();
    const int Height = GetHeight();
    int LeftEdge = 0;
    if (LastLeft && LastLeft->HeaderCell()) {
        const TRect Cell = LastLeft->HeaderCell()->GetRect();
        // The left line ends 2 before the right end of its column: for a cell at 100 with a width
        // of 80 and a separator of 3, it runs from 175 to 178.
        LeftEdge = Cell.Left + Cell.Width() - 2 - W;
        Painter.FillRect(TRect(LeftEdge, Cell.Top, LeftEdge + W, Cell.Top + Height), Color);
    }
    if (FirstRight && FirstRight->HeaderCell()) {
        const TRect Cell = FirstRight->HeaderCell()->GetRect();
        const int X = Cell.Left + 1;
        // When the right fixed columns are pushed over the left ones, their line would fall on or
        // before the left line, and it is left out. Without a left line the limit is 0.
        if (X > LeftEdge)
            Painter.FillRect(TRect(X, Cell.Top, X + W, Cell.Top + Height), Color);
    }
}
