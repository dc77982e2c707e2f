#pragma once

// What the grid expects of the parts it does not implement itself: the in-place
// editor of a cell, the cell as its editor sees it (the site), the per-column editor
// settings and factory (the repository), the laid-out rows, and a field chooser's
// column source. Every class is purely abstract; the slot order of each is part of
// the contract. TKestGridEditorStyleOption is what a cell hands its editor to paint.

#include "KestGridModel.h"
#include "KestGridRows.h"
#include "KestPalette.h"
#include "KestSet.h"
#include "KestTypes.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QWidget;
class TKestGraphicPrimitive;
class TKestCustomDataGrid;
class TKestGridColumnBase;
class TKestGridFilterGroupCondition;
class TKestGridModelDataBinding;
class TKestGridSelection;
class TKestGridViewBase;
class TKestPainter;

// The events that may open an editor (bit n = value n). Aggregates stand for several
// concrete flags; TKestGridViewBase::ExpandActivationPolicy replaces them.
enum TKestGridEditorActivationPolicyFlag : uint8_t {
    eaActivateByClickNoFocused = 0,
    eaActivateByClickFocused = 1,
    eaActivateByClick = 2,
    eaActivateByMousePressNoFocused = 3,
    eaActivateByMousePressFocused = 4,
    eaActivateByMousePress = 5,
    eaActivateByDblClickNoFocused = 6,
    eaActivateByDblClickFocused = 7,
    eaActivateByDblClick = 8,
    eaActivateByKeyboardFocus = 9,
    eaActivateByKeyPress = 10,
    eaActivateByKeyPress_WithEating = 11,
    eaActivateByEnter = 12,
    eaActivateByKeyPress_F2 = 13,
    eaActivateByEditPress = 14,
    eaEatingKeyEvents = 15,
    eaEatingMouseEvents = 16,
    eaSelectCurrentEvent = 17,
    eaOtherMouseEvents = 18,
    eaActivateByAnyEvents = 19,
};
using TKestGridEditorActivationPolicy = TSet<TKestGridEditorActivationPolicyFlag>;

// How a cell asks its editor to paint a value. Font and palette are copies, so an
// editor that adjusts them while painting leaves the view options untouched.
struct TKestGridEditorStyleOption
{
    TRect Rect; // in the painter's coordinates
    QFont Font;
    TAlignment Alignment = taLeftJustify;
    TVerticalAlignment VerticalAlignment = taVerticalCenter;
    TKestStyleState State;
    const QImage *Icon = nullptr; // not owned; nullptr when none
    TKestPalette Palette;
    QString SelectedText; // highlighted inside the value; empty: none
    bool SelectCaseSensitivity = false;
};

class TKestGridEditorRepositoryAbstract;
class TKestGridEditorSiteAbstract;

// One in-place editor of one cell.
class TKestGridEditorAbstract
{
public:
    virtual ~TKestGridEditorAbstract() = default;

    // Binds a new editor to its column settings and its cell; called once by the cell.
    virtual void InitEditor(TKestGridEditorRepositoryAbstract *Repository, TKestGridEditorSiteAbstract *Site) = 0;
    virtual TKestGridEditorRepositoryAbstract *GetEditorRepository() const = 0; // not owned
    virtual TKestGridEditorSiteAbstract *GetSite() const = 0;                   // not owned
    virtual bool IsEditMode() const = 0;
    // After it GetCellWidget answers the widget of the new mode.
    virtual void SetEditMode(bool Mode) = 0;
    virtual Variant GetContextValue() const = 0;
    virtual void UpdateContext(const Variant &Value) = 0;
    virtual bool IsValidated() const = 0;
    virtual bool IsContextModified() const = 0;
    // The widget the cell hosts for the current mode (not owned by the caller); may be nullptr.
    virtual QWidget *GetCellWidget() = 0;
    virtual void RepositoryUpdated() = 0;
    // False keeps the editor open.
    virtual bool Validate() = 0;
    // What the control holds and cannot take as a value (a number outside the column's
    // range, a date with a field left empty): the message that says what the column
    // accepts. Empty when the control holds a value or there is no control.
    virtual QString GetInputRefusal() const { return QString(); }
    // Paints the value of a cell that is not in edit mode.
    virtual void PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option) = 0;
    // Mouse input of the cell, in cell coordinates.
    virtual void MouseMoveEvent(const TPoint &Pos, TShiftState Shift) = 0;
    virtual void MousePressEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) = 0;
    virtual void MouseClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) = 0;
    virtual void MouseReleaseEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) = 0;
    virtual void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) = 0;
    virtual void MouseOverEvent(const TPoint &Pos) = 0;
    virtual void MouseOutEvent() = 0;
};

// The cell as seen by its editor.
class TKestGridEditorSiteAbstract
{
public:
    virtual ~TKestGridEditorSiteAbstract() = default;

    // Repaints the cell, or the whole view when FullyViewUpdate is set.
    virtual void Update(bool FullyViewUpdate) = 0;
    virtual TKestGridModelDataBinding *GetDataBinding() const = 0; // not owned
    virtual TModelIndex GetModelIndex() const = 0;
    // The widget that hosts editor widgets (the grid control); not owned.
    virtual QWidget *GetParent() const = 0;
    virtual TRect GetGeometry() const = 0;
    virtual void ShowHint(const QString &Text) = 0;
};

// The editor settings and the editor factory of one column.
class TKestGridEditorRepositoryAbstract
{
public:
    TKestGridEditorRepositoryAbstract() = default;
    virtual ~TKestGridEditorRepositoryAbstract() = default;

    virtual void Initialize(TKestGridViewBase *View, TKestGridModelDataBinding *DataBinding) = 0;
    // A new editor; the caller (the cell) owns it.
    virtual std::unique_ptr<TKestGridEditorAbstract> CreateEditor() = 0;
    virtual TKestGridEditorActivationPolicy GetEditorActivationPolicy() const = 0;
    virtual void SetAlignment(TAlignment Alignment) = 0;
    virtual TAlignment GetAlignment() const = 0;
    virtual void SetVerticalAlignment(TVerticalAlignment Alignment) = 0;
    virtual TVerticalAlignment GetVerticalAlignment() const = 0;
    virtual TKestTextElideMode GetTextElideMode() const = 0;
    virtual void SetTextElideMode(TKestTextElideMode Mode) = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool Enabled) = 0;
    // False: the editor never opens.
    virtual bool GetEditable() const = 0;
    virtual void SetEditable(bool Editable) = 0;
    virtual void SetEditorActivationPolicy(TKestGridEditorActivationPolicy ActivationPolicy) = 0;
    virtual bool GetAutoSelect() const = 0;
    virtual void SetAutoSelect(bool AutoSelect) = 0;
    virtual bool GetHintVisible() const = 0;
    virtual void SetHintVisible(bool Visible) = 0;
    // The column's default value for new rows in that role.
    virtual Variant GetDefaultValue(TModelItemDataRole Role) const = 0;
    virtual void SetDefaultValue(const Variant &Value, TModelItemDataRole Role) = 0;
    virtual void RemoveDefaultValue(TModelItemDataRole Role) = 0;
    virtual QString ValueToText(const Variant &Value) const = 0;
    virtual bool GetValidateOnEnter() const = 0;
    virtual void SetValidateOnEnter(bool Flag) = 0;
    virtual bool IsValidationEnabled() const = 0;
    virtual void SetValidationEnabled(bool Enabled) = 0;
    // Every modification is posted at once.
    virtual bool GetImmediatePost() const = 0;
    virtual void SetImmediatePost(bool B) = 0;
    // The height a value needs at a width (automatic row heights).
    virtual int HeightHint(int Width, const Variant &Value) = 0;
    virtual bool GetAutoGeneratedValue() const = 0;
    virtual void SetAutoGeneratedValue(bool AutoGenerated) = 0;
};

// A repository class: creates a new repository of that class without arguments.
using TKestGridEditorRepositoryClass = std::function<std::unique_ptr<TKestGridEditorRepositoryAbstract>()>;

// The view's access to the laid-out rows; the rows panel owns the engine.
class TKestGridRowsLayoutEngine
{
public:
    virtual ~TKestGridRowsLayoutEngine() = default;

    // The cell primitive of the focused row in that column, for an editor to open on: the
    // view may scroll it into view first; nullptr when none or when it cannot be seen.
    virtual TKestGraphicPrimitive *GetEditCellPrimitive(int ColumnIndex) = 0;
    // The cell primitive of a laid-out row; nullptr when the row is not laid out.
    virtual TKestGraphicPrimitive *GetCellGraphic(PKestGridRow GridRow, int CellIndex) = 0;
    // Every laid-out row reloads its data on the next layout.
    virtual void ResetVirtualRows() = 0;
    // Repaints the cells whose selection state differs between the two selections.
    virtual void RepaintSelection(const TKestGridSelection &Selection, const TKestGridSelection &OldSelection) = 0;
};

// One source of columns for the field chooser; the view owns its providers.
class TKestGridFieldChooserProviderAbstract
{
public:
    virtual ~TKestGridFieldChooserProviderAbstract() = default;

    virtual QString GetTitle() const = 0;
    virtual QString GetDescription() const = 0;
    // The offered columns in panel order. The list stays the provider's: callers
    // neither keep nor free it and ask again whenever they need the current fields.
    virtual const std::vector<TKestGridColumnBase *> &GetFields() = 0;
    virtual TKestGridViewBase *GetView() const = 0; // not owned
};

// The modal dialog in which the user edits a view's filter condition. The filter editors
// provide it through TKestGridViewBase::SetFilterDialogFactory; the view keeps one dialog
// from its first use until the filter panel closes.
class TKestGridFilterDialogAbstract
{
public:
    virtual ~TKestGridFilterDialogAbstract() = default;

    virtual TSize SizeHint() = 0;                       // in logical pixels
    virtual void MoveTo(const TPoint &ScreenPosition) = 0; // top-left corner on the screen
    // Shows the dialog modally; True when the user confirmed it.
    virtual bool Execute() = 0;
    // The condition as the user left it; the dialog keeps it.
    virtual TKestGridFilterGroupCondition *GetCondition() = 0;
};

// Makes the filter dialog of View over Condition (the filter's current root, nullptr
// when the filter is empty), parented to Grid.
using TKestGridFilterDialogFactory = std::function<std::unique_ptr<TKestGridFilterDialogAbstract>(
    TKestGridViewBase &View, TKestGridFilterGroupCondition *Condition, TKestCustomDataGrid &Grid)>;

// The drop-down in which the user picks the values that filter one column. The filter user
// interface provides it through a factory registered with the table view's header filter
// button; the column keeps its popup from the first press on.
class TKestGridColumnFilterPopupAbstract
{
public:
    virtual ~TKestGridColumnFilterPopupAbstract() = default;

    // Opens (or, when open, closes) the popup with its top-left corner at the screen point,
    // Width logical pixels wide and as high as its content needs.
    virtual void Popup(const TPoint &ScreenPosition, int Width) = 0;
    virtual bool IsOpen() const = 0;
};

// Makes the filter popup of Column, parented to Grid; nullptr when it has none.
using TKestGridColumnFilterPopupFactory = std::function<std::unique_ptr<TKestGridColumnFilterPopupAbstract>(
    TKestCustomDataGrid &Grid, TKestGridColumnBase &Column)>;
