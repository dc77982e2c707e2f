/*
 * Carries the details of one grid event to its handler and the handler's answer back. What the
 * constructor receives is mostly read-only; the few setters write members that the raiser can read
 * once the handler has returned, so their initial values are the outcome when no handler touches
 * them. Classes that concern a row wrap it in a TKestGridCell, with -1 as the column where only
 * the row matters. The aliases at the end give the handlers one common signature, with the
 * arguments passed by non-const reference so that changes reach the raiser.
 */
#pragma once

// The argument objects of the grid view's events. The raiser creates one, calls the
// handler with the view as sender, reads back what the handler changed (Handled,
// Accepted, Valid, a text, colours) and frees it. Only the context-menu arguments own
// something (their hit information); columns, rows, bindings, views, editors and menus
// stay with their owners. A row is kept as its index and read afresh by GetRow, so the
// pointer it answers is valid during the call (see TKestGridRow).

#include "KestGridContracts.h"
#include "KestGridModel.h"
#include "KestGridRows.h"
#include "KestGridSortRules.h"
#include "KestGridSummary.h"
#include "KestPalette.h"
#include "KestTypes.h"

#include <QString>

#include <functional>
#include <memory>

class QMenu;
class TKestGridColumnBase;
class TKestGridHitInfo;
class TKestGridModelDataBinding;
// The declaration is enough here, since the relation event's alias only names the type as a
// reference parameter.
class TKestGridRelationEventArgs;
class TKestGridViewBase;

// Names the column, the row and the activation policy of an editor event. It adds no setter of its
// own, so a handler cannot swap the column or the policy through it.
class TKestGridEditorEventArgs : public TKestBaseEventArgs
{
public:
    TKestGridEditorEventArgs(TKestGridColumnBase *Column, PKestGridRow Row,
                             TKestGridEditorActivationPolicy ActivationPolicy)
        : FColumn(Column), FRow(Row, -1), FActivationPolicy(ActivationPolicy)
    {
    }
    TKestGridColumnBase *GetColumn() const { return FColumn; }
    PKestGridRow GetRow() const { return FRow.GetRow(); }
    TKestGridEditorActivationPolicy GetActivationPolicy() const { return FActivationPolicy; }
    // The column's binding, asked from the column's view; nullptr without a column.
    TKestGridModelDataBinding *GetDataBinding() const;

private:
    TKestGridColumnBase *FColumn; // not owned
    // Used for the row alone: its column is given as -1, because the column is already held as a
    // pointer in FColumn.
    TKestGridCell FRow;
    TKestGridEditorActivationPolicy FActivationPolicy;
};

// Lets a handler judge a value being edited: it reads the editing value, may replace it with
// SetEditingValue, and may refuse it with SetValueValid(false) and a hint. The edit value is held
// beside it and has no setter, so both can still be compared after a replacement.
class TKestGridEditorValidationEventArgs : public TKestBaseEventArgs
{
public:
    static QString DefaultErrorHint();

    TKestGridEditorValidationEventArgs(TKestGridEditorAbstract *Editor, const Variant &EditingValue,
                                       const Variant &EditValue);

    Variant GetEditingValue() const { return FEditingValue; }
    // Stores the value and marks the editing value modified, even when it is unchanged.
    void SetEditingValue(const Variant &Value);
    Variant GetEditValue() const { return FEditValue; }
    bool IsValueValid() const { return FValueValid; }
    // Changes the flag only. A handler that refuses the value without calling SetErrorHint leaves
    // the default hint in place.
    void SetValueValid(bool Valid) { FValueValid = Valid; }
    QString GetErrorHint() const { return FHint; }
    // Stored as given: an empty hint stays empty and does not fall back to the default text.
    void SetErrorHint(const QString &Hint) { FHint = Hint; }
    // Once SetEditingValue has run this stays true for the life of the object, even if the first
    // value is put back.
    bool GetEditingValueModified() const { return FEditingValueModified; }
    TKestGridEditorAbstract *GetEditor() const { return FEditor; }
    // Those of the editor's site; nullptr / a null index without editor or site.
    TKestGridModelDataBinding *GetDataBinding() const;
    TModelIndex GetModelIndex() const;

private:
    // Valid until a handler says otherwise, so an event without a handler lets the value pass.
    bool FValueValid = true;
    QString FHint;
    Variant FEditingValue;
    Variant FEditValue;
    bool FEditingValueModified = false;
    // May be null, which is why the binding and index lookups test it before asking for its site.
    TKestGridEditorAbstract *FEditor; // not owned
};

// Carries only the handler's verdict on a drag or drop.
class TKestGridDragDropArgs : public TKestBaseEventArgs
{
public:
    TKestGridDragDropArgs() = default;
    bool IsAccepted() const { return m_accepted; }
    void SetAccepted(bool accepted) { m_accepted = accepted; }

private:
    // Accepted by default: a handler has to call SetAccepted(false) to refuse.
    bool m_accepted = true;
};

// A type of its own with nothing added; it starts accepted like its base.
class TKestGridDragArgs : public TKestGridDragDropArgs
{
public:
    TKestGridDragArgs() = default;
};

// Brings nothing to the handler but takes back whether it modified the new row.
class TKestGridNewRowEventArgs : public TKestBaseEventArgs
{
public:
    TKestGridNewRowEventArgs() = default;
    bool IsModified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }

private:
    // Nothing here detects a change, so a handler that fills in values has to call
    // SetModified(true) itself.
    bool FModified = false;
};

// Column and group index are fixed at construction and the index is not checked here; the class
// adds no way to redirect the grouping.
class TKestGridColumnGroupingArgs : public TKestBaseEventArgs
{
public:
    TKestGridColumnGroupingArgs(TKestGridColumnBase *Column, int GroupIndex)
        : FColumn(Column), FGroupIndex(GroupIndex)
    {
    }
    TKestGridColumnBase *GetColumn() const { return FColumn; }
    int GetGroupIndex() const { return FGroupIndex; }

private:
    TKestGridColumnBase *FColumn; // not owned
    int FGroupIndex;
};

// Describes a sort by one column: its order and the two comparison flags, all fixed at
// construction.
class TKestGridColumnSortingArgs : public TKestBaseEventArgs
{
public:
    // The two bools stand side by side, so swapping them compiles without complaint: case
    // sensitivity comes first, locale awareness second.
    TKestGridColumnSortingArgs(TKestGridColumnBase *ColumnBase, TKestGridSortOrder Order, bool CaseSensitivity,
                               bool LocaleAware)
        : FColumn(ColumnBase), FOrder(Order), FCaseSensitivity(CaseSensitivity), FLocaleAware(LocaleAware)
    {
    }
    TKestGridColumnBase *GetColumn() const { return FColumn; }
    TKestGridSortOrder GetOrder() const { return FOrder; }
    bool GetCaseSensitivity() const { return FCaseSensitivity; }
    bool GetLocaleAware() const { return FLocaleAware; }

private:
    TKestGridColumnBase *FColumn; // not owned
    TKestGridSortOrder FOrder;
    bool FCaseSensitivity;
    bool FLocaleAware;
};

// A footer summary's text; the handler may change text, alignment and colours of the
// palette copy it holds.
class TKestGridSummaryTextEventArgs : public TKestBaseEventArgs
{
public:
    // Alignment is not a parameter: a raiser that wants a start other than right-justified calls
    // SetAlignment before the handler runs.
    TKestGridSummaryTextEventArgs(TKestGridModelDataBinding *DataBinding, TKestGridSummaryType SummaryType,
                                  const Variant &Value, const QString &Text, const TKestPalette &Palette);

    TKestGridModelDataBinding *GetDataBinding() const { return FDataBinding; }
    QString GetText() const { return FText; }
    void SetText(const QString &Text) { FText = Text; }
    TKestGridSummaryType SummaryType() const { return FType; }
    Variant GetValue() const { return FValue; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Alignment) { FAlignment = Alignment; }
    // Refers to the copy inside this object, so it shows later colour changes and must not outlive
    // the arguments.
    const TKestPalette &GetPalette() const { return FPalette; }
    // Replaces the whole palette, including colours set before through SetTextColor or
    // SetBackgroundColor; call it ahead of those two.
    void SetPalette(const TKestPalette &Palette) { FPalette = Palette; }
    // The Text role in all three colour groups.
    void SetTextColor(TAlphaColor Color) { FPalette.SetColor(TKestPalette::Text, Color); }
    // The Base role in all three colour groups.
    void SetBackgroundColor(TAlphaColor Color) { FPalette.SetColor(TKestPalette::Base, Color); }
    // Read in the palette's current group.
    TAlphaColor GetTextColor() const { return FPalette.GetColor(TKestPalette::Text); }
    // Read in the current group as well, so after SetPalette with differing groups it tells the
    // colour of that one group only.
    TAlphaColor GetBackgroundColor() const { return FPalette.GetColor(TKestPalette::Base); }

private:
    TKestGridModelDataBinding *FDataBinding; // not owned
    QString FText;
    TKestGridSummaryType FType;
    Variant FValue;
    TAlignment FAlignment = taRightJustify;
    TKestPalette FPalette;
};

// Adds the group column to the footer summary's arguments and inherits their setters. A handler
// written for the base class reference can therefore serve the group event too.
class TKestGridSummaryGroupTextEventArgs : public TKestGridSummaryTextEventArgs
{
public:
    // ModelGroupColumn sits between Value and Text, so the argument order is not simply the base's
    // with one more at the end.
    TKestGridSummaryGroupTextEventArgs(TKestGridModelDataBinding *DataBinding, TKestGridSummaryType SummaryType,
                                       const Variant &Value, int ModelGroupColumn, const QString &Text,
                                       const TKestPalette &Palette)
        : TKestGridSummaryTextEventArgs(DataBinding, SummaryType, Value, Text, Palette),
          FModelGroupColumn(ModelGroupColumn)
    {
    }
    int GetModelGroupColumn() const { return FModelGroupColumn; }

private:
    int FModelGroupColumn;
};

// Asks about one button of one cell. Row, column index and model index are all answered by the
// same stored cell, so they describe the same place.
class TKestGridCellButtonEventArgs : public TKestBaseEventArgs
{
public:
    TKestGridCellButtonEventArgs(PKestGridRow Row, int ColumnIndex, int ButtonIndex)
        : FCell(Row, ColumnIndex), FButtonIndex(ButtonIndex)
    {
    }
    PKestGridRow GetRow() const { return FCell.GetRow(); }
    int GetColumnIndex() const { return FCell.GetColumnIndex(); }
    TModelIndex GetModelIndex() const { return FCell.GetModelIndex(); }
    int GetButtonIndex() const { return FButtonIndex; }
    bool IsEnadled() const { return FEnabled; }
    void SetEnadled(bool Enabled) { FEnabled = Enabled; }

private:
    TKestGridCell FCell;
    int FButtonIndex;
    // The button counts as enabled unless a handler turns it off.
    bool FEnabled = true;
};

// Reports a click on a cell button. Unlike the state arguments above, it takes the button index
// first and the row last, and holds the column as a pointer instead of an index.
class TKestGridCellButtonClickEventArgs : public TKestBaseEventArgs
{
public:
    TKestGridCellButtonClickEventArgs(int Index, TKestGridColumnBase *Column, PKestGridRow Row)
        : FButtonIndex(Index), FColumn(Column), FRow(Row, -1)
    {
    }
    int GetButtonIndex() const { return FButtonIndex; }
    TKestGridColumnBase *GetColumn() const { return FColumn; }
    PKestGridRow GetRow() const { return FRow.GetRow(); }

private:
    int FButtonIndex;
    TKestGridColumnBase *FColumn; // not owned
    // Only the row is read from this cell; the column comes from FColumn.
    TKestGridCell FRow;
};

// Gives a row and a count for a removal. The count is kept as passed and is not compared with the
// rows that exist.
class TKestGridRowRemovingEventArgs : public TKestBaseEventArgs
{
public:
    TKestGridRowRemovingEventArgs(PKestGridRow Row, int Count) : FRow(Row, -1), FCount(Count) {}
    PKestGridRow GetRow() const { return FRow.GetRow(); }
    int GetCount() const { return FCount; }

private:
    TKestGridCell FRow;
    int FCount;
};

// Carries the row alone; a handler that needs the column as well is served by the cell click
// arguments.
class TKestGridRowClickEventArgs : public TKestBaseEventArgs
{
public:
    explicit TKestGridRowClickEventArgs(PKestGridRow Row) : FRow(Row, -1) {}
    PKestGridRow GetRow() const { return FRow.GetRow(); }

private:
    TKestGridCell FRow;
};

// Holds its own copy of the cell, and GetCell returns another, so changing the returned cell
// leaves the arguments as they were.
class TKestGridCellClickEventArgs : public TKestBaseEventArgs
{
public:
    explicit TKestGridCellClickEventArgs(const TKestGridCell &Cell) : FCell(Cell) {}
    TKestGridCell GetCell() const { return FCell; }

private:
    TKestGridCell FCell;
};

// Passes an error to the handler in two texts: the error itself is read-only, while the
// description can be reworded with SetDescription.
class TKestGridErrorEventArgs : public TKestBaseEventArgs
{
public:
    TKestGridErrorEventArgs(TKestGridViewBase *View, const QString &Error, const QString &Description)
        : FView(View), FError(Error), FDescription(Description)
    {
    }
    TKestGridViewBase *GetView() const { return FView; }
    QString GetError() const { return FError; }
    QString GetDescription() const { return FDescription; }
    void SetDescription(const QString &Description) { FDescription = Description; }

private:
    TKestGridViewBase *FView; // not owned
    QString FError;
    QString FDescription;
};

// Owns its hit information.
class TKestGridContextMenuEventArgs : public TKestBaseEventArgs
{
public:
    // Takes the hit information over, so the caller has to std::move its pointer in and is left
    // with a null one.
    TKestGridContextMenuEventArgs(TKestGridViewBase *View, QMenu *ContextMenu, std::unique_ptr<TKestGridHitInfo> Info);
    ~TKestGridContextMenuEventArgs() override;
    TKestGridViewBase *GetView() const { return FView; }
    QMenu *GetContextMenu() const { return FContextMenu; }
    // Lent to the handler: it is freed with the arguments, so it must be neither deleted nor kept.
    // Null if the constructor was given an empty pointer.
    TKestGridHitInfo *GetHitInfo() const { return FHitInfo.get(); }

private:
    TKestGridViewBase *FView;  // not owned
    QMenu *FContextMenu;       // not owned
    std::unique_ptr<TKestGridHitInfo> FHitInfo;
};

// The event types (the sender is the view that raises the event).
template <typename TArgs>
using TKestGridArgsNotifyEvent = std::function<void(TKestGridViewBase *Sender, TArgs &Args)>;
using TKestGridColumnEditorNotifyEvent = TKestGridArgsNotifyEvent<TKestGridEditorEventArgs>;
using TKestGridEditorValidationNotifyEvent = TKestGridArgsNotifyEvent<TKestGridEditorValidationEventArgs>;
using TKestGridNewRowNotifyEvent = TKestGridArgsNotifyEvent<TKestGridNewRowEventArgs>;
using TKestGridGroupingNotifyEvent = TKestGridArgsNotifyEvent<TKestGridColumnGroupingArgs>;
using TKestGridSortingNotifyEvent = TKestGridArgsNotifyEvent<TKestGridColumnSortingArgs>;
using TKestGridSummaryFooterTextNotifyEvent = TKestGridArgsNotifyEvent<TKestGridSummaryTextEventArgs>;
using TKestGridSummaryGroupTextNotifyEvent = TKestGridArgsNotifyEvent<TKestGridSummaryGroupTextEventArgs>;
using TKestCellButtonStateChangeNotifyEvent = TKestGridArgsNotifyEvent<TKestGridCellButtonEventArgs>;
using TKestCellButtonClickNotifyEvent = TKestGridArgsNotifyEvent<TKestGridCellButtonClickEventArgs>;
using TKestRowRemovingEventNotify = TKestGridArgsNotifyEvent<TKestGridRowRemovingEventArgs>;
using TKestRowClickEventNotify = TKestGridArgsNotifyEvent<TKestGridRowClickEventArgs>;
using TKestCellClickEventNotify = TKestGridArgsNotifyEvent<TKestGridCellClickEventArgs>;
using TKestGridErrorNotifyEvent = TKestGridArgsNotifyEvent<TKestGridErrorEventArgs>;
using TKestGridContextMenuNotifyEvent = TKestGridArgsNotifyEvent<TKestGridContextMenuEventArgs>;
using TKestGridRelationNotifyEvent = TKestGridArgsNotifyEvent<TKestGridRelationEventArgs>;
