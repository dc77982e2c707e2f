#pragma once

// The modal "Filter Dialog" of a view's "Filter" command: on its one tab, "Filter", the
// user picks a column and types the value in that column's own editor ("Find what:"),
// optionally picks an operator and a second column and value, and chooses whether to
// search the current results or start over. Ok turns the rows into items of a copy of the
// view's filter condition; the view then installs a copy of it.
//
//   row 1            FilterAnd     the first column's value
//   row 2            FilterOr ("OR"), FilterNot ("AND NOT") or FilterAnd ("AND"); only
//                    once an operator was chosen (Reset takes the choice back)
//   value operator   FilterLike for a text, FilterEqual for any other value
//
// A text is searched as plain text: "C++" finds "C++" and "3.5" does not find "345" (its
// characters that mean something in a regular expression are escaped). An empty text
// adds no item. A value the application's validation refuses shows its hint under its
// field and keeps the dialog open; so does a condition the filter refuses.
//
// The dialog is a QDialog (the form) that the object owns; Execute runs it modally.

#include "KestGridContracts.h"
#include "KestGridFilter.h"
#include "KestTypes.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TKestGridEditorSiteImpl;
class TKestGridFindWhatContainer;
class TKestGridTableColumn;
class TKestGridViewBase;

class TKestGridFilterDialog : public TKestGridFilterDialogAbstract
{
public:
    static constexpr int SizeHintWidth = 300;
    static constexpr int SizeHintRows = 13; // the height in combo box heights

    // Edits a copy of Condition, or a new empty group of the view's filter; ParentControl
    // (the grid) is the form's parent, and the form is centred on it.
    TKestGridFilterDialog(TKestGridViewBase *View, const TKestGridFilterGroupCondition *Condition,
                          QWidget *ParentControl);
    ~TKestGridFilterDialog() override;
    TKestGridFilterDialog(const TKestGridFilterDialog &) = delete;
    TKestGridFilterDialog &operator=(const TKestGridFilterDialog &) = delete;

    // --- filter dialog contract ----------------------------------------------------
    // (300, Round(13 x the combo box height)): the form's client size.
    TSize SizeHint() override;
    // The form's position before Execute centres it.
    void MoveTo(const TPoint &ScreenPosition) override { FPosition = ScreenPosition; }
    // Places the form and runs it modally; True when the user confirmed with Ok.
    bool Execute() override;
    TKestGridFilterGroupCondition *GetCondition() override { return FCondition.get(); }

    TKestGridViewBase *GetView() const { return FView; }
    // What Execute does before it shows the form: the form at the position given, sized to
    // SizeHint, then centred on its parent control (left = Round((W - w) / 2 + L), top
    // likewise).
    void PlaceForm();
    void SetEnabledSecondField(bool Enabled);
    // The view's filterable columns (caption; item data = the column's index in the view's
    // list), the focused one selected, else the first.
    void FillColumns(QComboBox *Combo);

    // --- handlers --------------------------------------------------------------------
    void Columns1Change();
    void Columns2Change();
    void OperatorChange();
    void ResetClick();
    void OkClick();
    void CancelClick();

    // --- parts -----------------------------------------------------------------------
    QDialog *Form() const { return FForm; }
    QTabWidget *Tabs() const { return FTabs; }
    QComboBox *Columns1() const { return FColumns1; }
    QComboBox *Columns2() const { return FColumns2; }
    TKestGridFindWhatContainer *FindWhat1() const { return FFindWhat1; }
    TKestGridFindWhatContainer *FindWhat2() const { return FFindWhat2; }
    TKestGridEditorSiteImpl &ColumnSite1() const { return *FColumnSite1; }
    TKestGridEditorSiteImpl &ColumnSite2() const { return *FColumnSite2; }
    QCheckBox *AddToFilter() const { return FAddToFilter; }
    QRadioButton *OrButton() const { return FORButton; }
    QRadioButton *AndButton() const { return FAndButton; }
    QRadioButton *AndNotButton() const { return FAndNotButton; }
    QPushButton *ResetButton() const { return FButtonReset; }
    QPushButton *OkButton() const { return FButtonOk; }
    QPushButton *CancelButton() const { return FButtonCancel; }
    // Why the last Ok kept the dialog open; empty when it closed it.
    QString GetLastError() const { return FLastError; }

private:
    void BuildForm(QWidget *ParentControl);
    QWidget *AddRow(QWidget *Tab, int TopMargin, int BottomMargin);
    QLabel *AddLabel(QWidget *Row, const QString &Text);
    QComboBox *AddColumnCombo(QWidget *Row, void (TKestGridFilterDialog::*OnChange)());
    TKestGridFindWhatContainer *AddFindWhat(QWidget *Row);
    QRadioButton *AddOperator(QWidget *Row, const QString &Text);
    void BuildButtonRow();
    TKestGridTableColumn *SelectedColumn(const QComboBox *Combo) const;
    // Adds the item of one row to Group; False (with the reason shown) when the filter
    // refuses it.
    bool AddRowItem(TKestGridFilterGroupCondition &Group, TKestGridEditorSiteImpl &Site,
                    TKestGridFilterGroupOperator GroupOperator);
    TKestGridFilterGroupOperator SecondRowOperator() const;
    int ComboHeight() const;

    TPoint FPosition;
    TKestGridViewBase *FView; // not owned: the view owns the dialog
    QPointer<QWidget> FParentControl;
    std::unique_ptr<TKestGridFilterGroupCondition> FCondition;
    QPointer<QDialog> FForm; // owned; a child of the parent control, so watched
    // The form's parts, its children.
    QTabWidget *FTabs = nullptr;
    QWidget *FFilterWidget = nullptr;
    QComboBox *FColumns1 = nullptr;
    TKestGridFindWhatContainer *FFindWhat1 = nullptr;
    QLabel *FLabelForColumns2 = nullptr;
    QComboBox *FColumns2 = nullptr;
    QLabel *FLabelForFindWhat2 = nullptr;
    TKestGridFindWhatContainer *FFindWhat2 = nullptr;
    QCheckBox *FAddToFilter = nullptr;
    QButtonGroup *FOperators = nullptr;
    QRadioButton *FORButton = nullptr;
    QRadioButton *FAndButton = nullptr;
    QRadioButton *FAndNotButton = nullptr;
    QPushButton *FButtonReset = nullptr;
    QPushButton *FButtonOk = nullptr;
    QPushButton *FButtonCancel = nullptr;
    int FLabelWidth = 0;
    std::unique_ptr<TKestGridEditorSiteImpl> FColumnSite1;
    std::unique_ptr<TKestGridEditorSiteImpl> FColumnSite2;
    QString FLastError;
};

// Text as a regular expression that matches exactly that text; characters without a
// meaning in a pattern stay as they are, so a plain word stays the same word.
QString PlainTextPattern(const QString &Text);
