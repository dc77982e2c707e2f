#pragma once

// The drop-down of a column header's filter button: the distinct values of the column
// among the rows shown, each with a check box, under four link buttons.
//
//   TKestGridFilterColumnPopup   the popup (Ok and Cancel); Ok turns the checked values into
//                                the column's value condition, Blanks / No blanks filter on
//                                empty values at once
//   TKestGridFilterPopupWidget   its content: the link buttons and the values grid (a table
//                                view over a TKestGridFilterValueModel, which it owns)
//
// Flow: the header button makes the popup on its first press and the column keeps it, so
// the check marks stay until the filter is confirmed with nothing checked or the filter
// panel closes (both free it: the next press lists the rows then shown).
//
//   Ok:          close the values grid's editor (posting it) -> the view's filter is
//                cleared -> the column's condition = FilterEqual on the checked values
//                (none checked: condition and popup freed) -> the view rebuilds its filter
//                from the columns -> filter panel shown, or hidden when nothing is left
//   Blanks:      the column's condition = FilterEqual on the blank value, panel shown
//   No blanks:   the same with FilterNotEqual
//
// Keys, from the moment the popup opens (its values list has the focus): Up / Down move
// through the values, Space checks or unchecks the focused one, Return is Ok (once Ok is
// enabled), Escape is Cancel. Tab reaches the link buttons and Ok / Cancel as usual.
//
// A blank is a null, unassigned or empty-text value, so Blanks and No blanks split every
// column in two. Confirming a column filter drops a condition made in the filter dialog:
// the view's filter is rebuilt from the columns' conditions alone.
//
// The listed order: blanks first, then numbers by their exact value (64-bit integers,
// currency and doubles each exact, also against each other), then every other text in
// natural order (case-insensitive, digit runs by their number), so "Item 2" lists before
// "Item 10". How the list is built: KestGridFilterValueList.cpp.

#include "KestGridContracts.h"
#include "KestGridFilter.h"
#include "KestPopupBase.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QKeyEvent;
class TKestCustomDataGrid;
class TKestGridFilterValueCondition;
class TKestGridFilterValueModel;
class TKestGridTableColumn;
class TKestGridTableView;
class TKestSpeedButton;

class TKestGridFilterPopupWidget;

class TKestGridFilterColumnPopup : public TKestPopupBase, public TKestGridColumnFilterPopupAbstract
{
    Q_OBJECT

public:
    // Owner: the widget the popup drops down from (the grid control); not owned.
    TKestGridFilterColumnPopup(QWidget *Owner, TKestGridTableColumn *Column);
    ~TKestGridFilterColumnPopup() override;

    // --- column filter popup contract --------------------------------------------------
    // Closes an open popup; otherwise applies the values grid's settings again and opens
    // Width wide and HeightHint high. A press that just closed the popup opens nothing.
    void Popup(const TPoint &ScreenPosition, int Width) override;
    bool IsOpen() const override { return TKestPopupBase::IsOpen(); }
    using TKestPopupBase::Popup;

    // --- popup buttons ---------------------------------------------------------------
    void OkClick() override;
    // Cancel (and Escape) takes back every check changed since the popup opened.
    void CancelClick() override;

protected:
    // Sees the popup's keys before any widget inside it (the base watches the application
    // while the popup is open), so an open value editor cannot keep them.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

public:
    TKestGridTableView *GetView() const { return FView; }
    TKestGridTableColumn *GetColumn() const { return FColumn; }
    TKestGridFilterPopupWidget *PopupWidget() const;

    void SetCustomFilter();
    void SetBlanksFilter();
    void SetNoBlanksFilter();
    // The popup's height for its content.
    int HeightHint() const;

private:
    void ValuesEditorModify();
    // A key pressed or released in the values list; True when the popup took it.
    bool ValuesListKey(const QKeyEvent &Event);
    // Clears the view's filter and gives the column a fresh value condition of Op over its
    // binding's display role, created when it has none.
    TKestGridFilterValueCondition &ResetColumnCondition(TKestGridFilterValueOperator Op);
    void SetBlankValueFilter(TKestGridFilterValueOperator Op);
    // Takes the popup from its column and frees it on the next idle turn.
    void Discard();

    TKestGridTableView *FView;     // not owned: the column's view
    TKestGridTableColumn *FColumn; // not owned: the column owns the popup
    std::vector<bool> FOpenedChecks; // the values' checks when the popup opened
};

class TKestGridFilterPopupWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HeaderHeight = 90;
    static constexpr int LinkWidth = 80;
    static constexpr int LinkHeight = 20;
    static constexpr int ContentMargin = 3;

    TKestGridFilterPopupWidget(TKestGridFilterColumnPopup *Popup, TKestGridTableColumn *Column);
    // Cancels an open value editor, then frees the values grid before the model it shows.
    ~TKestGridFilterPopupWidget() override;

    TKestGridTableColumn *GetColumn() const { return FColumn; }
    TKestCustomDataGrid *ValuesGrid() const { return FValuesGrid; }
    TKestGridTableView *GridView() const;
    TKestGridFilterValueModel *ValueModel() const { return FValueModel.get(); }
    QWidget *Header() const { return FHeader; }
    // The link buttons in their order: "Blanks", "No blanks", "Select All", "Unselect All".
    TKestSpeedButton *LinkButton(int Index) const;
    void InitializeGridSettings();
    // The focused value: the first one when none is focused yet (the list takes the keys
    // as soon as the popup opens).
    void FocusFirstValue();
    // Object is the values grid or lies inside it (an open editor's widget).
    bool IsInValuesList(const QObject *Object) const;
    // The keyboard's moves and checks in the list; a value being edited is posted first.
    void MoveFocusedValue(int Step);
    // Checks or unchecks the focused value; False when no value is focused.
    bool ToggleFocusedValue();

    void BlanksClick();
    void NoBlanksClick();
    void SelectAllClick();
    void UnselectAllClick();

private:
    TKestSpeedButton *CreateToolButton(const QString &Caption, void (TKestGridFilterPopupWidget::*OnClick)());
    std::unique_ptr<TKestGridFilterValueModel> CreateValueModel() const;
    void SetAllActive(bool Active);

    TKestGridFilterColumnPopup *FPopup; // not owned: the popup owns this widget
    TKestGridTableColumn *FColumn;      // not owned
    std::unique_ptr<TKestGridFilterValueModel> FValueModel;
    QWidget *FHeader = nullptr;                  // child
    TKestCustomDataGrid *FValuesGrid = nullptr;  // child; freed first by the destructor
    std::vector<TKestSpeedButton *> FLinks;      // children of FHeader
};

// Every value of Column among the rows its controller shows, one row per text: the row
// keeps the value of the last record with that text, and the rows come in the listed
// order (see above), all unchecked; a column of one kind of number gives a list of
// numbers (see TKestGridFilterValueModel).
std::unique_ptr<TKestGridFilterValueModel> CreateColumnValueModel(TKestGridTableColumn &Column);
// The same list by the path that serves every column (one hash pass over the values):
// the list the faster paths for columns of one kind must give.
std::unique_ptr<TKestGridFilterValueModel> CreateMixedColumnValueModel(TKestGridTableColumn &Column);
// The text of a value in the list: "" for blanks, dates without a zero time part.
QString FilterValueTitle(const Variant &Value);
