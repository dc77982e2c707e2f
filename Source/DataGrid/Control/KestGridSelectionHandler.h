#pragma once

// Two small objects that turn mouse and keyboard input on cells into focus changes and
// selection operations.
//
// TKestGridViewSelectionHandler lives as long as the view. It remembers how the last focus
// change was made (keyboard modifiers and editor activation policy, stored by the view's
// SetCellFocus) and the anchor of a Shift range; the view's change processing asks it to
// turn a focus move into one SelectRange call.
//
// TKestGridCellMouseClickHandler exists for one press on one cell, from the press to the
// release: press, double click and release become SetCellFocus calls with the activation
// policy of the gesture, and the release raises the row and cell click events.

#include "KestGridContracts.h"
#include "KestGridRows.h"
#include "KestGridSelection.h"
#include "KestTypes.h"

#include <memory>

class TKestGridViewBase;

// Implemented by a drag object that moves cells: while one is active, presses and double
// clicks on cells neither move the focus nor open editors.
class TKestGridCellDragObjectAccess
{
public:
    virtual ~TKestGridCellDragObjectAccess() = default;
};

class TKestGridViewSelectionHandler
{
public:
    explicit TKestGridViewSelectionHandler(TKestGridViewBase *View);
    TKestGridViewSelectionHandler(const TKestGridViewSelectionHandler &) = delete;
    TKestGridViewSelectionHandler &operator=(const TKestGridViewSelectionHandler &) = delete;

    TShiftState GetKeyboardModifiers() const { return FKeyboardModifiers; }
    void SetKeyboardModifiers(TShiftState Modifiers) { FKeyboardModifiers = Modifiers; }
    TKestGridEditorActivationPolicy GetActivationPolicy() const { return FActivationPolicy; }
    void SetActivationPolicy(TKestGridEditorActivationPolicy Policy) { FActivationPolicy = Policy; }
    bool GetKeepSelected() const { return FKeepSelected; }
    void SetKeepSelected(bool KeepSelected) { FKeepSelected = KeepSelected; }

    // Whether the controller's selection holds the row (row policies) or the cell of the
    // row and view column (cell policies); False for a nil row and under IgnoreSelection.
    bool Selected(const TKestGridRow *GridRow, int ColumnIndex) const;
    // Turns the focus move to (RowIndex, ColumnIndex) into a selection operation;
    // FocusChanged tells whether the focused row or column index really changed.
    void UpdateSelection(int RowIndex, int ColumnIndex, bool FocusChanged);

    int GetShiftRowIndex() const { return FShiftRowIndex; }
    int GetShiftColumnIndex() const { return FShiftColumnIndex; }

private:
    // Where one cell (row) at most may be selected: makes the focused one the selection.
    void SelectFocusedOnly(int RowIndex, int ColumnIndex);
    void SelectRows(int FromRow, int ToRow, int FromColumn, int ToColumn, TKestGridSelectionOperation Ops);
    void MoveAnchor(int ColumnIndex, int RowIndex)
    {
        FShiftColumnIndex = ColumnIndex;
        FShiftRowIndex = RowIndex;
    }

    TKestGridViewBase *FView; // not owned
    TShiftState FKeyboardModifiers;
    TKestGridEditorActivationPolicy FActivationPolicy;
    int FShiftColumnIndex = -1;
    int FShiftRowIndex = -1;
    bool FShiftSelect = false;
    bool FKeepSelected = false;
};

class TKestGridCellMouseClickHandler
{
public:
    // GridRow must not be nil.
    TKestGridCellMouseClickHandler(TKestGridViewBase *View, const TKestGridRow *GridRow, int ColumnIndex);
    // Free it through FreeClickHandler, which checks that the view's controller is not
    // updating data.
    ~TKestGridCellMouseClickHandler();
    TKestGridCellMouseClickHandler(const TKestGridCellMouseClickHandler &) = delete;
    TKestGridCellMouseClickHandler &operator=(const TKestGridCellMouseClickHandler &) = delete;

    // Select is True for a press that belongs to a selection gesture and must not open
    // an editor. Each answers whether it handled the input.
    bool MousePress(const TPoint &Pos, TMouseButton Button, TShiftState Shift, bool Select);
    bool MouseDblClick(const TPoint &Pos, TMouseButton Button, TShiftState Shift, bool Select);
    bool MouseRelease(const TPoint &Pos, TMouseButton Button, TShiftState Shift, bool Select);

    bool IsPressed() const { return FIsPressed; }
    bool IsDblClicked() const { return FIsDblClicked; }
    // The error path clears both flags so that a dialog leaves no cell pressed.
    void ClearPressed()
    {
        FIsPressed = false;
        FIsDblClicked = false;
    }
    int GetColumnIndex() const { return FColumnIndex; }

private:
    friend void FreeClickHandler(std::unique_ptr<TKestGridCellMouseClickHandler> &Handler);
    bool IsDragObjectActive() const;
    bool SetCellFocus(TShiftState Shift, TKestGridEditorActivationPolicy Policy);
    TKestGridEditorActivationPolicy FocusedPolicy(TKestGridEditorActivationPolicyFlag Focused,
                                                  TKestGridEditorActivationPolicyFlag NoFocused) const;

    TKestGridViewBase *FView; // not owned
    std::unique_ptr<TKestGridPersistentRow> FPersistentRow;
    int FColumnIndex;
    bool FIsPressed = false;
    bool FIsDblClicked = false;
    bool FFocusByMousePress = false;
};

// Frees Handler (nothing when empty); freeing it while the view's controller is updating
// data is a programming error.
void FreeClickHandler(std::unique_ptr<TKestGridCellMouseClickHandler> &Handler);
