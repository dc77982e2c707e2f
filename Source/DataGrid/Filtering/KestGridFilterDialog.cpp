/*
 * Runs a modal form in which the user picks one or two columns with a value for each, and turns
 * them into a filter group condition. The constructor builds the form first, then one editor site
 * per value field, and fills the column combos last, because choosing a column hands it to its
 * site. Execute places and shows the form; the rest is driven by the buttons. Ok validates the
 * fields in use, adds their rows to a separate group and makes that group the dialog's condition
 * only when each row was accepted. The second row counts only while it is enabled, which choosing
 * an operator does and Reset undoes.
 */
#include "KestGridFilterDialog.h"

#include "KestGridFilterEditorSite.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableColumn.h"
#include "KestGridViewBase.h"
#include "KestRounding.h"
#include "KestStyleManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Layout distances in pixels, handed to the margins and spacings of the form's rows.
constexpr int SideMargin = 10;
constexpr int FirstRowTopMargin = 10;
constexpr int RowMargin = 3;
constexpr int ButtonRowMargin = 10;
constexpr int CancelLeftMargin = 10;

} // namespace

// Puts a backslash before each character that has a meaning in a pattern, so that typed text is
// matched literally: "a.b*" becomes "a\.b\*". The backslash is in the set itself, so one that was
// typed is doubled instead of escaping its neighbour.
QString PlainTextPattern(const QString &Text)
{
    QString Pattern;
    Pattern.reserve(Text.size());
    for (const QChar C : Text) {
        if (QStringView(u"\\^$.|?*+()[]{}").contains(C))
            Pattern += QLatin1Char('\\');
        Pattern += C;
    }
    return Pattern;
}

// The dialog edits a clone of Condition, so the caller's group stays as it is whatever the user
// does. Without a Condition it starts from a new group made on the view's filter.
TKestGridFilterDialog::TKestGridFilterDialog(TKestGridViewBase *View, const TKestGridFilterGroupCondition *Condition,
                                             QWidget *ParentControl)
    : FView(View), FParentControl(ParentControl),
      FCondition(Condition ? Condition->CloneGroup() : std::make_unique<TKestGridFilterGroupCondition>(View->GetFilter()))
{
    BuildForm(ParentControl);
    FColumnSite1 = std::make_unique<TKestGridEditorSiteImpl>(FFindWhat1);
    FColumnSite2 = std::make_unique<TKestGridEditorSiteImpl>(FFindWhat2);
    FillColumns(FColumns1);
    FillColumns(FColumns2);
    FTabs->setCurrentIndex(0);
    if (QWidget *Editor = FFindWhat1->GetEditor())
        Editor->setFocus();
}

TKestGridFilterDialog::~TKestGridFilterDialog()
{
    // The editors' controls live in the form: the sites free them first.
    FColumnSite1.reset();
    FColumnSite2.reset();
    // The tabs, rows, buttons and the operator group are children of the form and go with it.
    delete FForm.data();
}

// --- the form ----------------------------------------------------------------------------

void TKestGridFilterDialog::BuildForm(QWidget *ParentControl)
{
    FForm = new QDialog(ParentControl, Qt::Tool);
    FForm->setObjectName(QStringLiteral("FilterDialog"));
    FForm->setWindowTitle(QStringLiteral("Filter Dialog"));
    FForm->setSizeGripEnabled(true);
    if (ParentControl)
        if (TStyleBookPtr Book = WindowStyleBook(ParentControl))
            SetStyleBook(FForm, Book);
    auto *FormLayout = new QVBoxLayout(FForm);
    FormLayout->setContentsMargins(0, 0, 0, 0);
    FormLayout->setSpacing(0);

    FTabs = new QTabWidget(FForm);
    FFilterWidget = new QWidget(FTabs);
    FTabs->addTab(FFilterWidget, QStringLiteral("Filter"));
    FormLayout->addWidget(FTabs, 1);
    auto *TabLayout = new QVBoxLayout(FFilterWidget);
    TabLayout->setContentsMargins(0, 0, 0, 0);
    TabLayout->setSpacing(0);
    // Both kinds of label share this width, so the fields beside them line up. It is the width of
    // "Find what:" plus 8 pixels, for example 60 + 8 = 68, and has to be set before the first
    // AddLabel call reads it.
    FLabelWidth = QFontMetrics(FFilterWidget->font()).horizontalAdvance(QStringLiteral("Find what:")) + 8;

    QWidget *Row = AddRow(FFilterWidget, FirstRowTopMargin, RowMargin);
    AddLabel(Row, QStringLiteral("Column:"));
    FColumns1 = AddColumnCombo(Row, &TKestGridFilterDialog::Columns1Change);

    Row = AddRow(FFilterWidget, RowMargin, RowMargin);
    AddLabel(Row, QStringLiteral("Find what:"));
    FFindWhat1 = AddFindWhat(Row);

    Row = AddRow(FFilterWidget, RowMargin, RowMargin);
    // Has to exist before the AddOperator calls below, which put their buttons into it. The group
    // makes the three choices exclusive, and none is checked at the start.
    FOperators = new QButtonGroup(FForm);
    FORButton = AddOperator(Row, QStringLiteral("OR"));
    static_cast<QHBoxLayout *>(Row->layout())->addStretch(1);
    FAndButton = AddOperator(Row, QStringLiteral("AND"));
    static_cast<QHBoxLayout *>(Row->layout())->addStretch(1);
    FAndNotButton = AddOperator(Row, QStringLiteral("AND NOT"));

    Row = AddRow(FFilterWidget, RowMargin, RowMargin);
    FLabelForColumns2 = AddLabel(Row, QStringLiteral("Column:"));
    FColumns2 = AddColumnCombo(Row, &TKestGridFilterDialog::Columns2Change);

    Row = AddRow(FFilterWidget, RowMargin, RowMargin);
    FLabelForFindWhat2 = AddLabel(Row, QStringLiteral("Find what:"));
    FFindWhat2 = AddFindWhat(Row);

    Row = AddRow(FFilterWidget, RowMargin, RowMargin);
    FAddToFilter = new QCheckBox(QStringLiteral("Search in results"), Row);
    Row->layout()->addWidget(FAddToFilter);
    TabLayout->addStretch(1);

    BuildButtonRow();
    // The form opens with one usable row. This comes after the rows are built, since it touches
    // four of their widgets.
    SetEnabledSecondField(false);
}

// Adds a horizontal row at the bottom of Tab, so the order of the calls is the order on screen.
// Tab must already have a QVBoxLayout, because the cast below does not check it.
QWidget *TKestGridFilterDialog::AddRow(QWidget *Tab, int TopMargin, int BottomMargin)
{
    auto *Row = new QWidget(Tab);
    auto *Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(SideMargin, TopMargin, SideMargin, BottomMargin);
    Layout->setSpacing(RowMargin);
    static_cast<QVBoxLayout *>(Tab->layout())->addWidget(Row);
    return Row;
}

QLabel *TKestGridFilterDialog::AddLabel(QWidget *Row, const QString &Text)
{
    auto *Label = new QLabel(Text, Row);
    Label->setFixedWidth(FLabelWidth);
    Row->layout()->addWidget(Label);
    return Label;
}

QComboBox *TKestGridFilterDialog::AddColumnCombo(QWidget *Row, void (TKestGridFilterDialog::*OnChange)())
{
    auto *Combo = new QComboBox(Row);
    static_cast<QHBoxLayout *>(Row->layout())->addWidget(Combo, 1);
    // The handlers use the editor sites, which are made after the form. That works because the
    // combos are still empty here and emit no change until FillColumns, which blocks their signals
    // while it fills them.
    QObject::connect(Combo, &QComboBox::currentIndexChanged, Combo, [this, OnChange] { (this->*OnChange)(); });
    return Combo;
}

TKestGridFindWhatContainer *TKestGridFilterDialog::AddFindWhat(QWidget *Row)
{
    auto *Container = new TKestGridFindWhatContainer(Row);
    Container->setFixedHeight(ComboHeight());
    Container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    static_cast<QHBoxLayout *>(Row->layout())->addWidget(Container, 1);
    return Container;
}

QRadioButton *TKestGridFilterDialog::AddOperator(QWidget *Row, const QString &Text)
{
    auto *Button = new QRadioButton(Text, Row);
    FOperators->addButton(Button);
    Row->layout()->addWidget(Button);
    // Checking one button of the group also unchecks another, and both emit toggled. Only the
    // newly checked one counts, which also keeps ResetClick from enabling the second row again
    // when it clears the buttons.
    QObject::connect(Button, &QAbstractButton::toggled, Button, [this](bool Checked) {
        if (Checked)
            OperatorChange();
    });
    return Button;
}

void TKestGridFilterDialog::BuildButtonRow()
{
    auto *Row = new QWidget(FForm);
    auto *Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(ButtonRowMargin, ButtonRowMargin, ButtonRowMargin, ButtonRowMargin);
    Layout->setSpacing(0);
    FButtonReset = new QPushButton(QStringLiteral("Reset"), Row);
    FButtonOk = new QPushButton(QStringLiteral("Ok"), Row);
    FButtonCancel = new QPushButton(QStringLiteral("Cancel"), Row);
    Layout->addWidget(FButtonReset);
    Layout->addStretch(1);
    Layout->addWidget(FButtonOk);
    Layout->addSpacing(CancelLeftMargin);
    Layout->addWidget(FButtonCancel);
    // Enter in a find-what field confirms, as a dialog's default button does.
    FButtonOk->setDefault(true);
    QObject::connect(FButtonReset, &QPushButton::clicked, FForm, [this] { ResetClick(); });
    QObject::connect(FButtonOk, &QPushButton::clicked, FForm, [this] { OkClick(); });
    QObject::connect(FButtonCancel, &QPushButton::clicked, FForm, [this] { CancelClick(); });
    static_cast<QVBoxLayout *>(FForm->layout())->addWidget(Row);
}

// One combo's preferred height is the unit for the value fields and for the form's height. A
// temporary combo supplies it when the first column combo is not there.
int TKestGridFilterDialog::ComboHeight() const
{
    return FColumns1 ? FColumns1->sizeHint().height() : QComboBox().sizeHint().height();
}

TSize TKestGridFilterDialog::SizeHint()
{
    return TSize(SizeHintWidth, RoundHalfEven(SizeHintRows * ComboHeight()));
}

void TKestGridFilterDialog::PlaceForm()
{
    const TSize Size = SizeHint();
    FForm->move(FPosition.X, FPosition.Y);
    FForm->resize(Size.Width(), Size.Height());
    // Without a parent control the form stays at FPosition; with one, the position set above is
    // replaced by a centred one.
    if (!FParentControl)
        return;
    const QPoint Origin = FParentControl->mapToGlobal(QPoint(0, 0));
    // Dividing by 2.0 keeps the half pixel until the rounding: a parent 801 wide at x = 100 and a
    // form 400 wide give 200.5 + 100 = 300.5, rounded to the even 300. A form wider than its
    // parent gets a negative offset and sticks out equally on both sides.
    const int Left = RoundHalfEven((FParentControl->width() - FForm->width()) / 2.0 + Origin.x());
    const int Top = RoundHalfEven((FParentControl->height() - FForm->height()) / 2.0 + Origin.y());
    FForm->move(Left, Top);
}

// Blocks until the form closes. True means that OkClick has replaced FCondition; after Cancel or
// closing the window the condition is the one the dialog had before.
bool TKestGridFilterDialog::Execute()
{
    PlaceForm();
    FLastError.clear();
    return FForm->exec() == QDialog::Accepted;
}

// --- columns -----------------------------------------------------------------------------

void TKestGridFilterDialog::SetEnabledSecondField(bool Enabled)
{
    for (QWidget *Part : std::initializer_list<QWidget *>{FLabelForColumns2, FColumns2, FLabelForFindWhat2, FFindWhat2})
        Part->setEnabled(Enabled);
}

// Lists the view's filterable table columns and selects the focused one, or the first entry when
// the focused column is not listed.
void TKestGridFilterDialog::FillColumns(QComboBox *Combo)
{
    {
        // Clearing, adding and selecting would each report a change and pass passing choices on to
        // the editor site. The block ends with this scope, and the handler is then called once for
        // the final choice, even if the index is the same as before.
        const QSignalBlocker Quiet(Combo);
        Combo->clear();
        for (int Index = 0; Index < FView->GetColumnCount(); ++Index) {
            const auto *Column = dynamic_cast<const TKestGridTableColumn *>(FView->GetColumn(Index));
            // The item carries the view's column index because skipped columns shift the
            // positions: with column 1 of 0 to 2 left out, the second entry stands for column 2.
            if (Column && Column->IsFilterEnabled())
                Combo->addItem(Column->GetCaption(), Index);
        }
        const int Focused = Combo->findData(FView->GetFocusedColumnIndex());
        Combo->setCurrentIndex(Focused >= 0 ? Focused : 0);
    }
    // Each field gets the editor of the column chosen.
    if (Combo == FColumns1)
        Columns1Change();
    else
        Columns2Change();
}

// Maps the chosen entry back to its column through the stored index. An empty combo has no current
// data and gives null, which the change handlers pass on to the site.
TKestGridTableColumn *TKestGridFilterDialog::SelectedColumn(const QComboBox *Combo) const
{
    const QVariant Index = Combo->currentData();
    if (!Index.isValid())
        return nullptr;
    return dynamic_cast<TKestGridTableColumn *>(FView->GetColumn(Index.toInt()));
}

void TKestGridFilterDialog::Columns1Change()
{
    FColumnSite1->SetColumn(SelectedColumn(FColumns1));
}

void TKestGridFilterDialog::Columns2Change()
{
    FColumnSite2->SetColumn(SelectedColumn(FColumns2));
}

// --- operators and buttons ---------------------------------------------------------------

void TKestGridFilterDialog::OperatorChange()
{
    SetEnabledSecondField(true);
}

// Takes back the choice of operator and with it the second row. The columns, the typed values and
// the "Search in results" box keep their state.
void TKestGridFilterDialog::ResetClick()
{
    SetEnabledSecondField(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are cleared and restored afterwards.
    FOperators->setExclusive(false);
    for (QRadioButton *Button : {FAndButton, FORButton, FAndNotButton})
        Button->setChecked(false);
    FOperators->setExclusive(true);
}

// AND is also the answer when no button is checked.
TKestGridFilterGroupOperator TKestGridFilterDialog::SecondRowOperator() const
{
    if (FORButton->isChecked())
        return FilterOr;
    if (FAndNotButton->isChecked())
        return FilterNot;
    return FilterAnd;
}

// Adds one row of the form to Group. False means only that the filter refused the value; a row
// without a binding or without a value is skipped and returns True, so an empty field does not
// keep the dialog open.
bool TKestGridFilterDialog::AddRowItem(TKestGridFilterGroupCondition &Group, TKestGridEditorSiteImpl &Site,
                                       TKestGridFilterGroupOperator GroupOperator)
{
    const TKestGridModelDataBinding *Binding = Site.GetDataBinding();
    if (!Binding)
        return true;
    Variant Value = Site.GetEditorValue();
    if (Value.IsEmptyOrNull())
        return true; // an empty field (a date not given): nothing to search for
    // Text is searched with FilterLike on its escaped pattern, so "3.5" is passed as "3\.5"; a
    // value of another type, such as a number or a date, is compared with FilterEqual.
    TKestGridFilterValueOperator Operator = FilterEqual;
    if (const QString *Text = Value.StringIf()) {
        if (Text->isEmpty())
            return true; // nothing to search for
        Value = Variant(PlainTextPattern(*Text));
        Operator = FilterLike;
    }
    try {
        Group.AddValue(Binding->GetColumn(), Binding->GetDisplayRole(), Value, Operator, GroupOperator);
    } catch (const EFilterError &Error) {
        // The message is kept in FLastError and shown at the field it belongs to, and the form
        // stays open for a correction.
        FLastError = QString::fromStdString(Error.what());
        Site.ShowHint(FLastError);
        return false;
    }
    return true;
}

void TKestGridFilterDialog::OkClick()
{
    FLastError.clear();
    // The enabled state of the second combo doubles as the flag that an operator was chosen. A
    // disabled second row is neither validated nor added, even if its field still holds a value.
    const bool SecondRow = FColumnSite2->GetColumn() && FColumns2->isEnabled();
    // Nothing changes unless every field used holds a value the application accepts.
    if (!FColumnSite1->ValidateEditor() || (SecondRow && !FColumnSite2->ValidateEditor())) {
        FLastError = SecondRow && !FColumnSite2->GetLastHint().isEmpty() ? FColumnSite2->GetLastHint()
                                                                           : FColumnSite1->GetLastHint();
        return;
    }
    // The rows go into a copy, so that a refused row leaves the condition as it was.
    std::unique_ptr<TKestGridFilterGroupCondition> Result =
        FAddToFilter->isChecked() ? FCondition->CloneGroup()
                                  : std::make_unique<TKestGridFilterGroupCondition>(FCondition->GetFilter());
    // With "Search in results" on, the rows are added to a clone of the current conditions,
    // otherwise to a new group. If the fields are empty and the box is off, that new group is
    // accepted without a row and replaces the earlier condition.
    if (!AddRowItem(*Result, *FColumnSite1, FilterAnd))
        return;
    if (SecondRow && !AddRowItem(*Result, *FColumnSite2, SecondRowOperator()))
        return;
    // From here on nothing can be refused, so the new group takes over before accept ends the exec
    // call in Execute.
    FCondition = std::move(Result);
    FForm->accept();
}

void TKestGridFilterDialog::CancelClick()
{
    FForm->reject();
}
