// Keyboard navigation of the table view.
//
//   Tab / Shift+Tab     next / previous shown column, wrapping into the next / previous row
//   Left / Right        on a group row: collapse / expand; else previous / next column, wrapping
//   Up / Down           the row above / below; row 0 + Up opens a top new row, the last row +
//                       Down a bottom one (not with Shift or Ctrl); the other key closes it
//   PageUp / PageDown   the first / last row shown, or a page beyond it from there; from
//                       the first / last scrolled row on into the pinned rows, as Up / Down
//   Home / End          row 0 / the last row (nothing, and the key stays, on an empty view)
//   Enter               validate and close the editor, or open it
//   Escape              the first of: popups, filter history, field chooser, editor, new row
//   Ctrl+A              select all; Ctrl+Space selects the focused cell again
//   Ctrl+V, Shift+Ins   on a picture cell: paste the clipboard's picture into it
//   F2, typed text      open the editor when the column's policy allows it; the typed
//                       character is the first one the editor gets

#include "KestGridTableView.h"

#include "KestDataGrid.h"
#include "KestGraphicControl.h"
#include "KestGridFilterPanel.h"
#include "KestGridModelController.h"
#include "KestGridComboEditors.h"
#include "KestGridPictureEditor.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableViewGraphic.h"
#include "KestMessageHook.h"
#include "KestQtInput.h"

#include <QApplication>
#include <QChar>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include <algorithm>

using namespace KestKeys;

namespace {

constexpr uint16_t vkSelectKey = 41;
constexpr uint16_t vkExecuteKey = 43;
constexpr uint16_t vkAKey = 65;
constexpr uint16_t vkVKey = 86;
const TKestGridEditorActivationPolicy KeyboardFocus{eaActivateByKeyboardFocus};

bool HasNoModifiers(TShiftState Shift)
{
    return !Shift.Contains(TShiftStateItem::ssShift) && !Shift.Contains(TShiftStateItem::ssCtrl);
}

// Closes the open popup windows; true when there was one.
bool ClosePopups()
{
    bool Closed = false;
    while (QWidget *Popup = QApplication::activePopupWidget()) {
        Popup->close();
        Closed = true;
    }
    return Closed;
}

// The control of a just opened editor must hold the cell's value before a key acts on it;
// the cell loads it on its next paint otherwise.
void LoadEditCell(TKestGridViewBase &View)
{
    if (auto *Cell = dynamic_cast<TKestGridTableCellGraphic *>(View.GetEditContext().CellGP); Cell && Cell->IsDataDirty())
        Cell->LoadData();
}

bool IsPasteKey(uint16_t Key, TShiftState Shift)
{
    const bool Ctrl = Shift.Contains(TShiftStateItem::ssCtrl), ShiftKey = Shift.Contains(TShiftStateItem::ssShift);
    if (Shift.Contains(TShiftStateItem::ssAlt))
        return false;
    return (Key == vkVKey && Ctrl && !ShiftKey) || (Key == vkInsert && ShiftKey && !Ctrl);
}

// A paste key on a picture cell outside edit mode (the picture kind or the picture combo)
// pastes as the cell's editor does: the editor opens for it, its control takes the
// clipboard's picture, and the editor closes, posting the picture. A clipboard without a
// picture changes nothing. True when the cell is a picture cell (the key is the cell's then).
bool PasteIntoPictureCell(TKestGridTableView &View)
{
    const TKestGridColumnBase *Column = View.GetColumn(View.GetFocusedColumnIndex());
    const TKestGridEditorRepositoryAbstract *Repository = Column ? Column->GetEditorRepository() : nullptr;
    if (!dynamic_cast<const TKestGridPictureEditorRepository *>(Repository) &&
        !dynamic_cast<const TKestGridPictureComboBoxEditorRepository *>(Repository))
        return false;
    if (!View.ShowEditor({eaActivateByKeyPress}))
        return true;
    TKestGridEditorAbstract *Editor = View.ActiveEditor();
    if (!Editor)
        return true; // read-only
    LoadEditCell(View);
    QWidget *Control = Editor->GetCellWidget();
    if (auto *Picture = dynamic_cast<TKestPictureEdit *>(Control))
        Picture->PasteEvent();
    else if (auto *Combo = dynamic_cast<TKestPictureComboEdit *>(Control))
        Combo->PastePicture();
    if (View.ActiveEditor() == Editor && !Editor->IsContextModified())
        View.HideEditor();
    else if (View.ActiveEditor() == Editor)
        View.CloseEditor();
    return true;
}

// A character typed at the view while its editor is open goes on to the editor's control
// as the key press it was: the one that opened the editor, and those the view gets before
// the control, once placed, has the focus. The control takes the focus for the keys that
// follow. The key that opened the editor replaces the value where the column selects it
// on entry (as a click into the cell would select it). A key that the control left comes
// back to the view and goes on to the view's parents. False when there is no control to
// take the key.
bool HandOnTypedChar(TKestGridViewBase &View, QChar Char, TShiftState Shift, bool Opening)
{
    static bool HandingOn = false; // a key the control leaves comes back to the view
    TKestGridEditorAbstract *Editor = View.ActiveEditor();
    QPointer<QWidget> Target = Editor ? Editor->GetCellWidget() : nullptr;
    if (HandingOn || !Target)
        return false;
    // Selected, so that typing replaces it.
    LoadEditCell(View);
    while (Target && Target->focusProxy())
        Target = Target->focusProxy();
    if (!Target || !Target->isEnabled())
        return false;
    if (QApplication::focusWidget() != Target && Target->isVisible() && Target->focusPolicy() != Qt::NoFocus)
        Target->setFocus(Qt::OtherFocusReason);
    if (!Target)
        return false;
    const TKestGridEditorRepositoryAbstract *Repository = Editor->GetEditorRepository();
    if (Opening && Repository && Repository->GetAutoSelect() &&
        Target->metaObject()->indexOfSlot("selectAll()") >= 0)
        QMetaObject::invokeMethod(Target, "selectAll", Qt::DirectConnection);
    const QScopedValueRollback<bool> Handing(HandingOn, true);
    const int Key = int(Char.toUpper().unicode());
    QKeyEvent Press(QEvent::KeyPress, Key, QtModifiersOf(Shift), QString(Char));
    QCoreApplication::sendEvent(Target, &Press);
    // A control that has not taken the focus (not placed yet) gets the whole key stroke: a
    // check box toggles on the release of Space.
    if (Target && QApplication::focusWidget() != Target) {
        QKeyEvent Release(QEvent::KeyRelease, Key, QtModifiersOf(Shift), QString(Char));
        QCoreApplication::sendEvent(Target, &Release);
    }
    return true;
}

} // namespace

void TKestGridTableView::NavigateUp(TShiftState Shift)
{
    const int Row = GetFocusedRowIndex();
    const TKestGridNewRowPlace Place = TableOptions()->GetNewRowPlace();
    if (Row == 0 && Place == NewRowTop && !IsNewRowEditing()) {
        if (HasNoModifiers(Shift))
            ShowNewRowEditor();
        return;
    }
    if (IsNewRowEditing()) {
        if (Place == NewRowBottom)
            CloseNewRowEditor();
        return;
    }
    if (Row > 0)
        SetFocusedRowIndex(Row - 1, Shift, KeyboardFocus);
}

void TKestGridTableView::NavigateDown(TShiftState Shift)
{
    const int Row = GetFocusedRowIndex();
    const int Count = GetRowCount();
    const TKestGridNewRowPlace Place = TableOptions()->GetNewRowPlace();
    if (Count > 0 && Row == Count - 1 && Place == NewRowBottom && !IsNewRowEditing()) {
        if (HasNoModifiers(Shift))
            ShowNewRowEditor();
        return;
    }
    if (!IsNewRowEditing()) {
        if (Row + 1 < Count)
            SetFocusedRowIndex(Row + 1, Shift, KeyboardFocus);
    } else if (Place == NewRowTop)
        CloseNewRowEditor();
}

void TKestGridTableView::NavigateLeft(TShiftState Shift)
{
    const PKestGridRow Row = GetFocusedRow();
    if (!Row)
        return;
    if (Row->GetType() == GroupRow) {
        Row->SetExpanded(false);
        return;
    }
    const TKestGridColumnBase *Column = GetColumn(GetFocusedColumnIndex());
    if (!Column)
        return;
    TKestGridColumnBase *Target = GetPrevColumn(Column);
    if (!Target)
        Target = GetLastColumn();
    if (Target)
        SetFocusedColumnIndex(GetColumnListIndex(Target), Shift, KeyboardFocus);
    if (GetLayout())
        GetLayout()->Update();
}

void TKestGridTableView::NavigateRight(TShiftState Shift)
{
    const PKestGridRow Row = GetFocusedRow();
    if (!Row)
        return;
    if (Row->GetType() == GroupRow) {
        Row->SetExpanded(true);
        return;
    }
    const TKestGridColumnBase *Column = GetColumn(GetFocusedColumnIndex());
    if (!Column)
        return;
    TKestGridColumnBase *Target = GetNextColumn(Column);
    if (!Target)
        Target = GetFirstColumn();
    if (Target)
        SetFocusedColumnIndex(GetColumnListIndex(Target), Shift, KeyboardFocus);
    if (GetLayout())
        GetLayout()->Update();
}

void TKestGridTableView::NavigateTab(TShiftState Shift)
{
    const int Count = GetRowCount();
    const PKestGridRow Row = GetFocusedRow();
    if (Count == 0 || !Row)
        return;
    const TKestGridColumnBase *Column = GetColumn(GetFocusedColumnIndex());
    TKestGridColumnBase *Next = Row->GetType() == GroupRow || !Column ? nullptr : GetNextColumn(Column);
    if (Next) {
        SetFocusedColumnIndex(GetColumnListIndex(Next), Shift, KeyboardFocus);
        return;
    }
    const TKestGridColumnBase *First = GetFirstColumn();
    SetCellFocus((Row->GetRowIndex() + 1) % Count, First ? GetColumnListIndex(First) : -1, Shift, KeyboardFocus);
}

void TKestGridTableView::NavigateBacktab(TShiftState Shift)
{
    const int Count = GetRowCount();
    const PKestGridRow Row = GetFocusedRow();
    if (Count == 0 || !Row)
        return;
    const TKestGridColumnBase *Column = GetColumn(GetFocusedColumnIndex());
    TKestGridColumnBase *Prev = Row->GetType() == GroupRow || !Column ? nullptr : GetPrevColumn(Column);
    if (Prev) {
        SetFocusedColumnIndex(GetColumnListIndex(Prev), Shift, KeyboardFocus);
        return;
    }
    const TKestGridColumnBase *Last = GetLastColumn();
    SetCellFocus((Row->GetRowIndex() + Count - 1) % Count, Last ? GetColumnListIndex(Last) : -1, Shift, KeyboardFocus);
}

// Page Up and Page Down move within the rows shown whole first: to the first (last) of them.
// From there a page beyond scrolls so that the row before the first (after the last) one
// shown whole comes last (first) and focuses the first (last) row then shown whole, that row
// itself when even it is taller than the panel. So every row is shown whole on some page, in
// both directions, and a press always moves while there is a row beyond.
void TKestGridTableView::NavigatePageUp(TShiftState Shift)
{
    NavigatePage(Shift, true);
}

void TKestGridTableView::NavigatePageDown(TShiftState Shift)
{
    NavigatePage(Shift, false);
}

void TKestGridTableView::NavigatePage(TShiftState Shift, bool Up)
{
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    TKestGridModelController *Controller = GetModelController();
    const PKestGridRow Row = GetFocusedRow();
    if (!Layout || !Controller || !Row)
        return;
    const int Focused = Row->GetRowIndex();
    if (Row->GetFrozenPlace() != FrozenNone) {
        int Remaining = 0;
        const int Target = FindPageRow(Focused, Up, Remaining);
        if (Target >= 0 && Target != Focused)
            SetFocusedRowIndex(Target, Shift, KeyboardFocus);
        return;
    }
    int FirstWhole = -1, LastWhole = -1;
    WholeShownRows(FirstWhole, LastWhole);
    const int Whole = Up ? FirstWhole : LastWhole;
    if (Whole >= 0 && (Up ? Whole < Focused : Whole > Focused)) {
        SetFocusedRowIndex(Whole, Shift, KeyboardFocus);
        return;
    }
    // The row just beyond the page, or beyond the focus when that lies outside the rows shown.
    int Beyond = 0;
    if (Up)
        Beyond = (Whole >= 0 ? std::min(Whole, Focused) : Focused) - 1;
    else
        Beyond = std::max(Whole, Focused) + 1;
    const int FirstScrolled = Controller->GetFrozenTopGridRowCount();
    const int LastScrolled = Controller->GetGridRowCount() - Controller->GetFrozenBottomGridRowCount() - 1;
    if (Beyond < FirstScrolled || Beyond > LastScrolled) {
        // Beyond the scrolled rows lie the pinned ones, if any: the press goes on into them
        // as Up (Down) does.
        if (Beyond >= 0 && Beyond < Controller->GetGridRowCount())
            SetFocusedRowIndex(Beyond, Shift, KeyboardFocus);
        return;
    }
    const int Target = Up ? FirstWholeRowTo(Beyond) : LastWholeRowFrom(Beyond);
    if (!SetFocusedRowIndex(Target, Shift, KeyboardFocus))
        return;
    // A row taller than the panel shows its top.
    ScrollToRow(Beyond, !Up || Target == Beyond);
    TKestGridTableViewGraphic *Graphic = TableLayout();
    if (Graphic && Graphic->UpdateTimeout() && Graphic->UpdateTimeout()->isActive())
        Graphic->DeferredRowsUpdate();
}

// The keys of the table above, for the grid to keep them from the actions' shortcuts
// (Ctrl+A selects all here; the Sort Ascending action only shows it in the menu).
bool TKestGridTableView::IsViewKey(uint16_t Key, TShiftState Shift) const
{
    switch (Key) {
    case vkTab:
    case vkReturn:
    case vkExecuteKey:
    case vkEscape:
    case vkPrior:
    case vkNext:
    case vkEnd:
    case vkHome:
    case vkLeft:
    case vkRight:
    case vkUp:
    case vkDown:
    case vkF2:
        return true;
    case vkSpace:
    case vkSelectKey:
    case vkAKey:
        return Shift.Contains(TShiftStateItem::ssCtrl);
    default:
        return false;
    }
}

void TKestGridTableView::ViewKeyDown(uint16_t &Key, char16_t &KeyChar, TShiftState Shift)
{
    const auto Consume = [&] { Key = 0; };
    switch (Key) {
    case vkTab:
        Shift.Contains(TShiftStateItem::ssShift) ? NavigateBacktab(Shift) : NavigateTab(Shift);
        Consume();
        break;
    case vkReturn:
    case vkExecuteKey:
        if (IsEditing()) {
            TKestGridEditorAbstract *Editor = ActiveEditor();
            const TKestGridEditorRepositoryAbstract *Repository = Editor ? Editor->GetEditorRepository() : nullptr;
            if (!Repository || !Repository->GetValidateOnEnter() || Editor->Validate())
                CloseEditor();
        } else if (CanActivateEditor({eaActivateByEnter}))
            ShowEditor({eaActivateByEnter});
        Consume();
        break;
    case vkEscape: {
        TKestGridFilterPanelPrimitive *Filter = GetLayout() ? GetLayout()->FilterPanel() : nullptr;
        if (ClosePopups()) {
        } else if (Filter && Filter->IsHistoryWindowVisible())
            Filter->SetHistoryWindowVisible(false);
        else if (IsFieldChooserVisible())
            HideFieldChooser();
        else if (IsEditing())
            HideEditor();
        else if (IsNewRowEditing())
            HideNewRowEditor();
        Consume();
        break;
    }
    case vkSpace:
    case vkSelectKey:
        if (Shift.Contains(TShiftStateItem::ssCtrl)) {
            SetCellFocus(GetFocusedRowIndex(), GetFocusedColumnIndex(), Shift, {eaSelectCurrentEvent});
            Consume();
        }
        break;
    case vkPrior:
        NavigatePageUp(Shift);
        Consume();
        break;
    case vkNext:
        NavigatePageDown(Shift);
        Consume();
        break;
    case vkEnd:
        // The last row, not the last one fetched so far; where the rest cannot come, no
        // row is the last one.
        if (TKestModelAbstract *Model = GetModelController()->GetModel(); Model && !Model->FetchAll()) {
            ShowError(QStringLiteral("Data Error."),
                      FormatMessage(QStringLiteral("Can't fetch the rows from the data model. Error: %s"),
                                    {Model->GetLastError()}));
            Consume();
            break;
        }
        if (GetRowCount() > 0 && SetFocusedRowIndex(GetRowCount() - 1, Shift, {eaActivateByKeyPress}))
            Consume();
        break;
    case vkHome:
        if (GetRowCount() > 0 && SetFocusedRowIndex(0, Shift, {eaActivateByKeyPress}))
            Consume();
        break;
    case vkLeft:
        NavigateLeft(Shift);
        Consume();
        break;
    case vkRight:
        NavigateRight(Shift);
        Consume();
        break;
    case vkUp:
        NavigateUp(Shift);
        Consume();
        break;
    case vkDown:
        NavigateDown(Shift);
        Consume();
        break;
    case vkAKey:
        if (Shift.Contains(TShiftStateItem::ssCtrl)) {
            SelectAll();
            KeyChar = 0; // the A of Ctrl+A is no typed text
        }
        Consume();
        break;
    case vkVKey:
    case vkInsert:
        if (!IsEditing() && IsPasteKey(Key, Shift) && PasteIntoPictureCell(*this)) {
            KeyChar = 0;
            Consume();
        }
        break;
    case vkF2:
        if (!IsEditing()) {
            if (CanActivateEditor({eaActivateByKeyPress_F2}))
                ShowEditor({eaActivateByKeyPress_F2});
            Consume();
        }
        break;
    default:
        break;
    }
    if (KeyChar == 0)
        return;
    if (IsEditing()) {
        if (HandOnTypedChar(*this, QChar(KeyChar), Shift, false))
            KeyChar = 0;
        return;
    }
    const QChar Char(KeyChar);
    if (!(Char.isLetterOrNumber() || Char.isPunct() || Char.isSpace() || Char.isSymbol()))
        return;
    if (!CanActivateEditor({eaActivateByKeyPress}) || !ShowEditor({eaActivateByKeyPress}))
        return;
    KeyChar = 0;
    if (IsEditing())
        HandOnTypedChar(*this, Char, Shift, true);
}
