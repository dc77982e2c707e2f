// The filter dialog through the view's "Filter" command: the dialog runs a script of
// typing and clicks instead of its modal loop, and the view installs what Ok built.

#include "FilterTestSupport.h"

#include "KestDateTime.h"
#include "KestDateTimeFormat.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridFilterDialog.h"
#include "KestGridFilterEditorSite.h"
#include "KestGridNumericEditor.h"
#include "KestGridViewBase.h"
#include "KestRounding.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace FilterDialogCases {

// The values are model column indexes and also the item data that Choose looks up in the dialog's
// column combos. ColumnCount has to stay last, since it sizes the grid. HiddenColumn sits in the
// middle on purpose: once it is left out of the combos, an item's position and its column differ
// from there on.
enum { CityColumn, NumberColumn, HiddenColumn, NoteColumn, ColumnCount };

// The numbers 5, 35 and 345 all contain the digit 5, so a search for 5 that returns rows 0 and 3
// proves equality and not a text match. Likewise "345" in row 2 would match an unescaped "3.5",
// while the literal text is in row 4. Changing a row means recomputing the expected row lists of
// the tests below.
std::vector<TMemoryTestModel::TRow> Rows()
{
    return {
        {"Oslo", 5, "x", "C++ guide"},    {"Rome", 3, "y", "a (b)"},        {"Oslo", 345, "z", "[a] 345 list"},
        {"Bergen", 5, "w", "why?"},       {"Paris", 35, "v", "3.5 stars"},
    };
}

// The dialog of the test: Execute places the form and runs the script in place of the
// modal loop; it reports what Ok or Cancel left.
class TScriptedFilterDialog : public TKestGridFilterDialog
{
public:
    using TScript = std::function<void(TScriptedFilterDialog &)>;
    // The script arrives as a pointer to the caller's variable, so a dialog that the view keeps
    // between two commands runs whatever script is set at the time of each Execute.
    TScriptedFilterDialog(TKestGridViewBase *View, const TKestGridFilterGroupCondition *Condition, QWidget *Parent,
                          const TScript *Script)
        : TKestGridFilterDialog(View, Condition, Parent), FScript(Script)
    {
    }
    // Returns synchronously: by the time it ends, the script has played the whole visit of the
    // user. The return value comes from the form's result, which the script sets through Ok or
    // Cancel.
    bool Execute() override
    {
        ++Executions;
        PlaceForm();
        // A kept dialog still carries the result of its last run. Clearing it means that a script
        // which ends without Ok counts as cancelled; QDialog::Rejected is 0 as well.
        Form()->setResult(0);
        Form()->show();
        // Calling an empty std::function would throw, so a dialog run without a script just shows
        // and hides.
        if (*FScript)
            (*FScript)(*this);
        Form()->hide();
        return Form()->result() == QDialog::Accepted;
    }

    // A real user's input: choose a column, type into its editor.
    void Choose(QComboBox *Combo, int Column) { Combo->setCurrentIndex(Combo->findData(Column)); }
    // Replaces the field's content as a user would. Choose the column first, because choosing
    // another one replaces the editor. A failed assertion leaves just this function, and the
    // calling script goes on.
    void Type(TKestGridFindWhatContainer *Field, const QString &Text)
    {
        QWidget *Target = Field->GetEditor();
        // A spin box keeps its text in an inner line edit, so the keys go there. A missing editor
        // passes through the cast as null and is caught by the assertion.
        if (auto *Spin = qobject_cast<QAbstractSpinBox *>(Target))
            Target = Spin->findChild<QLineEdit *>();
        ASSERT_NE(Target, nullptr);
        // With everything selected, the first typed character replaces the old text; for an empty
        // Text, Delete clears the selection instead.
        QTest::keyClick(Target, Qt::Key_A, Qt::ControlModifier);
        if (Text.isEmpty())
            QTest::keyClick(Target, Qt::Key_Delete);
        else
            QTest::keyClicks(Target, Text);
    }
    // Counted per dialog object, so a value of 2 shows that the same dialog was run again and not
    // a new one.
    int Executions = 0;

private:
    // Not owned, and dereferenced in Execute alone; the variable it points to has to be alive
    // whenever the dialog is run.
    const TScript *FScript; // the fixture's
};

class FilterDialog : public ::testing::Test
{
protected:
    // The factory is static, shared by the views of the whole program, and the lambda captures
    // this fixture. It must therefore not stay installed after the fixture is gone, which the
    // destructor sees to.
    FilterDialog()
    {
        Grid.Column(NumberColumn).SetEditorType(NumericEditorType);
        Grid.Column(HiddenColumn).SetFilterEnabled(false);
        Previous = TKestGridViewBase::SetFilterDialogFactory(
            [this](TKestGridViewBase &View, TKestGridFilterGroupCondition *Condition, TKestCustomDataGrid &Parent) {
                return std::make_unique<TScriptedFilterDialog>(&View, Condition, &Parent, &Script);
            });
    }
    // The destructor body runs before the members are destroyed, so the factory is replaced while
    // Script still exists.
    ~FilterDialog() override { TKestGridViewBase::SetFilterDialogFactory(Previous); }

    // Runs the "Filter" command with Body as the user's part.
    void Run(TScriptedFilterDialog::TScript Body)
    {
        // ExecuteFilterDialog returns after the script has finished, so Body may capture the
        // test's locals by reference. Clearing Script afterwards keeps a later Execute from
        // running a lambda whose locals are gone.
        Script = std::move(Body);
        Grid.View().ExecuteFilterDialog();
        Script = nullptr;
    }
    // The cast relies on the fixture's factory, which makes nothing but scripted dialogs. The
    // result is null when the view holds no dialog.
    TScriptedFilterDialog *Dialog() const { return static_cast<TScriptedFilterDialog *>(Grid.View().GetFilterDialog()); }
    // Null until a filter has been installed. An Ok may install another object, so the tests ask
    // again after each run instead of keeping the pointer.
    TKestGridFilterGroupCondition *Root() const { return Grid.View().GetFilter()->GetCondition(); }
    // A dialog made directly (the view keeps none).
    std::unique_ptr<TScriptedFilterDialog> MakeDialog()
    {
        // Bypasses the command: Ok on this dialog changes the dialog's own condition and the view
        // installs nothing. It refers to the fixture's grid, so it has to be destroyed first,
        // which a local in a test body is.
        return std::make_unique<TScriptedFilterDialog>(&Grid.View(), Root(), &Grid.Grid(), &Script);
    }

    TFilterTestGrid Grid{ColumnCount, Rows()};
    TScriptedFilterDialog::TScript Script;
    // The factory that was in place before the fixture, to be put back at the end.
    TKestGridFilterDialogFactory Previous;
};

// Reads the column index stored with each item, in list order. Comparing these instead of the item
// positions reveals a column that is listed wrongly or left out.
std::vector<int> ComboColumns(const QComboBox *Combo)
{
    std::vector<int> Result;
    for (int Index = 0; Index < Combo->count(); ++Index)
        Result.push_back(Combo->itemData(Index).toInt());
    return Result;
}

TEST_F(FilterDialog, TheFormShowsItsCaptionsAndStartsWithTheSecondRowOff)
{
    auto Dialog = MakeDialog();
    EXPECT_EQ(Dialog->Form()->windowTitle(), "Filter Dialog");
    ASSERT_EQ(Dialog->Tabs()->count(), 1);
    EXPECT_EQ(Dialog->Tabs()->tabText(0), "Filter");
    QStringList Labels;
    for (const QLabel *Label : Dialog->Tabs()->widget(0)->findChildren<QLabel *>())
        Labels << Label->text();
    // The list is compared in the order findChildren returns the labels, so it also pins the order
    // of the two rows' labels on the page.
    EXPECT_EQ(Labels, (QStringList{"Column:", "Find what:", "Column:", "Find what:"}));
    EXPECT_EQ(Dialog->OrButton()->text(), "OR");
    EXPECT_EQ(Dialog->AndButton()->text(), "AND");
    EXPECT_EQ(Dialog->AndNotButton()->text(), "AND NOT");
    EXPECT_EQ(Dialog->AddToFilter()->text(), "Search in results");
    EXPECT_EQ(Dialog->ResetButton()->text(), "Reset");
    EXPECT_EQ(Dialog->OkButton()->text(), "Ok");
    EXPECT_EQ(Dialog->CancelButton()->text(), "Cancel");
    // The buttons get their final positions from the layout once the form is shown and its events
    // are processed; the x comparisons below depend on that.
    Dialog->Form()->show();
    QApplication::processEvents();
    EXPECT_LT(Dialog->ResetButton()->x(), Dialog->OkButton()->x());
    EXPECT_LT(Dialog->OkButton()->x(), Dialog->CancelButton()->x());
    EXPECT_TRUE(Dialog->Columns1()->isEnabled());
    EXPECT_FALSE(Dialog->Columns2()->isEnabled());
    EXPECT_FALSE(Dialog->FindWhat2()->isEnabled());
}

TEST_F(FilterDialog, TheColumnListsNameTheFilterableColumnsAndPreselectTheFocusedOne)
{
    struct TCase
    {
        // The column focused in the grid and the column both combos should then preselect.
        // Focusing HiddenColumn, which is not listed, falls back to the first listed column,
        // CityColumn.
        int Focused;
        int Selected;
    };
    for (const TCase C : {TCase{NoteColumn, NoteColumn}, TCase{HiddenColumn, CityColumn}, TCase{NumberColumn, NumberColumn}}) {
        SCOPED_TRACE(C.Focused);
        // The focus is set before the dialog is made, and each case makes a new dialog, because
        // the preselection is checked on a freshly built one.
        Grid.View().SetCellFocus(0, C.Focused, {}, {});
        auto Dialog = MakeDialog();
        EXPECT_EQ(ComboColumns(Dialog->Columns1()), (std::vector<int>{CityColumn, NumberColumn, NoteColumn}));
        // Position 2 holds column 3, as HiddenColumn is skipped; the title has to follow the
        // column and not the position.
        EXPECT_EQ(Dialog->Columns1()->itemText(2), "C3");
        EXPECT_EQ(Dialog->Columns1()->currentData().toInt(), C.Selected);
        EXPECT_EQ(Dialog->Columns2()->currentData().toInt(), C.Selected);
        EXPECT_EQ(Dialog->ColumnSite1().GetColumn(), &Grid.Column(C.Selected));
        EXPECT_NE(Dialog->FindWhat1()->GetEditor(), nullptr) << "the field holds the column's editor at once";
    }
    // The third listed item names the fourth column.
    auto Dialog = MakeDialog();
    // Selects by position, unlike Choose. If the dialog took the position 2 for the column index,
    // it would end up on HiddenColumn.
    Dialog->Columns1()->setCurrentIndex(2);
    EXPECT_EQ(Dialog->ColumnSite1().GetColumn(), &Grid.Column(NoteColumn));
}

TEST_F(FilterDialog, OkBuildsTheRowsIntoTheViewsFilter)
{
    // One expected condition of the built filter. Value is what the condition stores, so for a
    // LIKE search it is the escaped text: typing C++ is stored as C\+\+.
    struct TItem
    {
        int Column;
        TKestGridFilterValueOperator Op;
        Variant Value;
        TKestGridFilterGroupOperator Group;
    };
    struct TCase
    {
        const char *Name;
        int Column1;
        QString Text1;
        // Names the getter of the radio button to click, since the dialog itself does not exist
        // until the case runs.
        QRadioButton *(TKestGridFilterDialog::*Operator)() const; // nullptr: none chosen
        int Column2;
        QString Text2;
        std::vector<TItem> Items;
        std::vector<int> Shown;
    };
    // Worked example: "Oslo" is in rows 0 and 2, and 5 in rows 0 and 3. AND leaves row 0, AND NOT
    // takes row 0 away and leaves row 2, and "Rome" OR 5 gives 0, 1 and 3. The first condition
    // carries FilterAnd whatever button is chosen; the operator is stored with the second one.
    const TCase Cases[] = {
        {"a text searches as LIKE", CityColumn, "Os", nullptr, 0, "", {{CityColumn, FilterLike, "Os", FilterAnd}}, {0, 2}},
        {"a number matches integers", NumberColumn, "5", nullptr, 0, "", {{NumberColumn, FilterEqual, 5, FilterAnd}}, {0, 3}},
        {"OR", CityColumn, "Rome", &TKestGridFilterDialog::OrButton, NumberColumn, "5",
         {{CityColumn, FilterLike, "Rome", FilterAnd}, {NumberColumn, FilterEqual, 5, FilterOr}}, {0, 1, 3}},
        {"AND", CityColumn, "Oslo", &TKestGridFilterDialog::AndButton, NumberColumn, "5",
         {{CityColumn, FilterLike, "Oslo", FilterAnd}, {NumberColumn, FilterEqual, 5, FilterAnd}}, {0}},
        {"AND NOT", CityColumn, "Oslo", &TKestGridFilterDialog::AndNotButton, NumberColumn, "5",
         {{CityColumn, FilterLike, "Oslo", FilterAnd}, {NumberColumn, FilterEqual, 5, FilterNot}}, {2}},
        {"without an operator the second row is off", CityColumn, "Oslo", nullptr, NumberColumn, "5",
         {{CityColumn, FilterLike, "Oslo", FilterAnd}}, {0, 2}},
        // Texts are plain text, whatever they mean in a regular expression.
        {"C++", NoteColumn, "C++", nullptr, 0, "", {{NoteColumn, FilterLike, "C\\+\\+", FilterAnd}}, {0}},
        {"(", NoteColumn, "(", nullptr, 0, "", {{NoteColumn, FilterLike, "\\(", FilterAnd}}, {1}},
        {"[a", NoteColumn, "[a", nullptr, 0, "", {{NoteColumn, FilterLike, "\\[a", FilterAnd}}, {2}},
        {"?", NoteColumn, "?", nullptr, 0, "", {{NoteColumn, FilterLike, "\\?", FilterAnd}}, {3}},
        {"3.5 is no pattern for 345", NoteColumn, "3.5", nullptr, 0, "", {{NoteColumn, FilterLike, "3\\.5", FilterAnd}}, {4}},
        {"an empty text adds nothing", CityColumn, "", nullptr, 0, "", {}, {0, 1, 2, 3, 4}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Drops the filter of the case before, so that each case starts from the full set of rows.
        Grid.View().HideFilterPanel();
        Run([&](TScriptedFilterDialog &D) {
            D.Choose(D.Columns1(), C.Column1);
            D.Type(D.FindWhat1(), C.Text1);
            if (C.Operator) {
                // Clicked before the second row is filled in, because that row is disabled until
                // an operator is chosen.
                ClickButton((D.*C.Operator)());
                EXPECT_TRUE(D.Columns2()->isEnabled());
            }
            // Independent of the operator: one case fills in the second row without choosing one
            // and expects a single condition from the first row.
            if (!C.Text2.isEmpty()) {
                D.Choose(D.Columns2(), C.Column2);
                D.Type(D.FindWhat2(), C.Text2);
            }
            ClickButton(D.OkButton());
        });
        EXPECT_EQ(Grid.View().GetFilterDialog(), nullptr) << "confirmed: the view freed it";
        ASSERT_NE(Root(), nullptr);
        // For the empty text this expects an installed condition with no items, not a missing one;
        // the panel is expected to be shown then too, with all five rows.
        ASSERT_EQ(Root()->GetCount(), int(C.Items.size()));
        for (int Index = 0; Index < Root()->GetCount(); ++Index) {
            // GetCondition reports the operator through this variable. Starting from the undefined
            // value means that a call which leaves it unset fails the comparison below.
            TKestGridFilterGroupOperator Group = FilterGroupUndefined;
            // The cast gives null for a nested group, so the assertion also checks that the dialog
            // adds its rows as plain value conditions directly under the root.
            auto *Item = dynamic_cast<TKestGridFilterValueCondition *>(Root()->GetCondition(Index, Group));
            ASSERT_NE(Item, nullptr);
            const TItem &Expected = C.Items[size_t(Index)];
            EXPECT_EQ(Item->GetModelColumn(), Expected.Column);
            EXPECT_EQ(Item->GetModelRole(), DisplayRole);
            EXPECT_EQ(Item->GetValueOperator(), Expected.Op);
            EXPECT_EQ(Item->GetValues(), (std::vector<Variant>{Expected.Value}));
            EXPECT_EQ(Group, Expected.Group);
        }
        EXPECT_TRUE(Grid.FilterPanelShown());
        EXPECT_EQ(Grid.ShownRows(), C.Shown);
    }
}

TEST_F(FilterDialog, SearchInResultsAppendsOtherwiseOkReplaces)
{
    // Fills in the first row only, so a count of 2 later on must come from the condition that was
    // already in the filter.
    const auto Search = [this](int Column, const QString &Text, bool InResults) {
        Run([&](TScriptedFilterDialog &D) {
            D.Choose(D.Columns1(), Column);
            D.Type(D.FindWhat1(), Text);
            D.AddToFilter()->setChecked(InResults);
            D.OkClick();
        });
    };
    Search(CityColumn, "Oslo", false);
    ASSERT_EQ(Grid.ShownRows(), (std::vector<int>{0, 2}));
    // Oslo gives rows 0 and 2, and 5 within those leaves row 0. The same search without the check
    // box replaces both conditions and gives rows 0 and 3.
    Search(NumberColumn, "5", true);
    EXPECT_EQ(Root()->GetCount(), 2);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0}));
    Search(NumberColumn, "5", false);
    EXPECT_EQ(Root()->GetCount(), 1);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 3}));
    // Each of the three Oks adds a history entry, whether it appended to the filter or replaced
    // it.
    EXPECT_EQ(Grid.View().GetFilter()->GetHistory().GetCount(), 3);
}

TEST_F(FilterDialog, ResetTurnsTheSecondRowOffAndClearsTheOperator)
{
    auto Dialog = MakeDialog();
    Dialog->AndNotButton()->setChecked(true);
    EXPECT_TRUE(Dialog->Columns2()->isEnabled());
    EXPECT_TRUE(Dialog->FindWhat2()->isEnabled());
    Dialog->OrButton()->setChecked(true);
    EXPECT_FALSE(Dialog->AndNotButton()->isChecked()) << "one operator at a time";
    ClickButton(Dialog->ResetButton());
    EXPECT_FALSE(Dialog->Columns2()->isEnabled());
    EXPECT_FALSE(Dialog->FindWhat2()->isEnabled());
    // All three have to be off. Clicking a checked radio button of an exclusive group does not
    // uncheck it, so Reset has to bring back the state with no operator.
    for (QRadioButton *Button : {Dialog->OrButton(), Dialog->AndButton(), Dialog->AndNotButton()})
        EXPECT_FALSE(Button->isChecked());
    // Set from code and not by a click: the second row has to follow the button's checked state.
    Dialog->AndButton()->setChecked(true);
    EXPECT_TRUE(Dialog->Columns2()->isEnabled()) << "an operator after Reset turns it on again";
}

TEST_F(FilterDialog, CancelLeavesTheFilterAndKeepsTheDialogOnlyWhileAFilterIsActive)
{
    // Types before cancelling, so that the text is there to be lost or kept: it must not reach the
    // filter, but must still be in the field if the dialog is kept.
    const auto Cancel = [](TScriptedFilterDialog &D) {
        D.Choose(D.Columns1(), CityColumn);
        D.Type(D.FindWhat1(), "Rome");
        ClickButton(D.CancelButton());
    };
    Run(Cancel);
    EXPECT_EQ(Root(), nullptr);
    EXPECT_EQ(Grid.View().GetFilterDialog(), nullptr) << "no active filter: freed";

    Run([](TScriptedFilterDialog &D) {
        D.Choose(D.Columns1(), CityColumn);
        D.Type(D.FindWhat1(), "Oslo");
        D.OkClick();
    });
    // Kept to compare addresses: after a cancel the view must still hold this very object, not an
    // equal one built anew.
    const TKestGridFilterGroupCondition *Before = Root();
    Run(Cancel);
    EXPECT_EQ(Root(), Before);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 2}));
    TScriptedFilterDialog *Kept = Dialog();
    ASSERT_NE(Kept, nullptr) << "an active filter keeps the dialog";
    EXPECT_EQ(Kept->GetCondition()->GetCount(), 1) << "it edits a copy of the filter";
    Run([](TScriptedFilterDialog &D) {
        // The dialog confirmed with Ok was freed, so the cancelled run was this dialog's first and
        // the present one is its second.
        EXPECT_EQ(D.Executions, 2) << "the same dialog reopens";
        EXPECT_EQ(qobject_cast<QLineEdit *>(D.FindWhat1()->GetEditor())->text(), "Rome") << "with what was typed";
        D.CancelClick();
    });
}

TEST_F(FilterDialog, TheFormTakesItsSizeHintAndIsCentredOnTheGrid)
{
    // The odd width leaves half a pixel when a form 300 wide is centred: (611 - 300) / 2 is 155.5.
    // The origin is added before rounding, which matters with half-even: with an origin of 41 the
    // sum 196.5 gives 196, while rounding first would give 156 + 41 = 197.
    Grid.Grid().move(40, 30);
    Grid.Grid().resize(611, 333);
    auto Dialog = MakeDialog();
    const int ComboHeight = Dialog->Columns1()->sizeHint().height();
    // The width is fixed and the height follows the combo's, so it changes with the style and
    // font: a combo 24 high gives a form 300 by 312.
    EXPECT_EQ(Dialog->SizeHint(), TSize(300, RoundHalfEven(13.0 * ComboHeight)));
    // Moves the form elsewhere first, so the check shows that PlaceForm overrides an earlier
    // position.
    Dialog->MoveTo(TPoint(5, 7));
    Dialog->PlaceForm();
    // The form is a window of its own, so its position is in screen coordinates and the grid's
    // corner has to be mapped to them.
    const QPoint Origin = Grid.Grid().mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Dialog->Form()->size(), QSize(300, RoundHalfEven(13.0 * ComboHeight)));
    EXPECT_EQ(Dialog->Form()->pos(), QPoint(RoundHalfEven((611 - 300) / 2.0 + Origin.x()),
                                            RoundHalfEven((333 - Dialog->Form()->height()) / 2.0 + Origin.y())));
}

// A value the application's validation refuses keeps the dialog open with the refusal shown
// under its field; the filter never takes it.
TEST_F(FilterDialog, ARefusedValueShowsItsHintAndBlocksOk)
{
    QString Hint = "Not a city";
    // Refuses one value and leaves others unhandled. With an empty Hint no text is set, which is
    // how the second round gets the default hint.
    Grid.View().OnEditorValidate = [&](TKestGridViewBase *, TKestGridEditorValidationEventArgs &Args) {
        if (Args.GetEditingValue() == Variant("Atlantis")) {
            Args.SetHandled(true);
            Args.SetValueValid(false);
            if (!Hint.isEmpty())
                Args.SetErrorHint(Hint);
        }
    };
    bool Refused = false;
    for (const QString &Expected : {QString("Not a city"), TKestGridEditorValidationEventArgs::DefaultErrorHint()}) {
        Hint = Expected == "Not a city" ? Expected : QString();
        Run([&](TScriptedFilterDialog &D) {
            D.Choose(D.Columns1(), CityColumn);
            D.Type(D.FindWhat1(), "Atlantis");
            // The refusal must not come out of Ok as an exception; it is read from GetLastError
            // and from the hint of the field's site.
            EXPECT_NO_THROW(D.OkClick());
            // Recorded between the two Oks, since the second one, after the correction, sets the
            // result to Accepted.
            Refused = D.Form()->result() != QDialog::Accepted;
            EXPECT_EQ(D.GetLastError(), Expected);
            EXPECT_EQ(D.ColumnSite1().GetLastHint(), Expected);
            EXPECT_TRUE(D.ColumnSite1().GetEditorValue().IsEmpty()) << "never the refused value";
            D.Type(D.FindWhat1(), "Rome"); // the user corrects it
            D.OkClick();
        });
        EXPECT_TRUE(Refused);
        EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{1}));
        Grid.View().HideFilterPanel();
    }
}

TEST_F(FilterDialog, ChoosingAnotherColumnFreesTheOldEditorAndResizingStaysSafe)
{
    auto Dialog = MakeDialog();
    Dialog->Choose(Dialog->Columns1(), CityColumn);
    // A QPointer turns null when its object is destroyed, so it can be checked after the column
    // change without touching a freed control.
    const QPointer<QWidget> Old = Dialog->FindWhat1()->GetEditor();
    ASSERT_FALSE(Old.isNull());
    Dialog->Choose(Dialog->Columns1(), NumberColumn);
    EXPECT_TRUE(Old.isNull()) << "the old editor left edit mode and went with its control";
    QWidget *New = Dialog->FindWhat1()->GetEditor();
    ASSERT_NE(New, nullptr);
    EXPECT_NE(qobject_cast<QAbstractSpinBox *>(New), nullptr) << "the number column's own editor";
    Dialog->Form()->show();
    Dialog->Form()->resize(420, 380);
    QApplication::processEvents();
    EXPECT_EQ(New->geometry(), Dialog->FindWhat1()->rect());

    // Takes the editor away without choosing another column. The field then has no control to
    // measure and falls back to a fixed size hint, and its value is empty.
    Dialog->ColumnSite1().SetColumn(nullptr);
    EXPECT_EQ(Dialog->FindWhat1()->GetEditor(), nullptr);
    EXPECT_TRUE(Dialog->ColumnSite1().GetEditorValue().IsEmpty());
    EXPECT_EQ(Dialog->FindWhat1()->GetSizeHint(), QSize(50, 18));
    Dialog->Form()->resize(300, 300); // touches no freed control
    QApplication::processEvents();
    Dialog->OkClick();
    // No filter is installed in this test, so the dialog was given a null condition; it still has
    // a condition of its own to count.
    EXPECT_EQ(Dialog->GetCondition()->GetCount(), 0) << "a field without a column adds nothing";
}

TEST_F(FilterDialog, AFieldShowsTheColumnsDefaultValue)
{
    Grid.Column(CityColumn).GetEditorRepository()->SetDefaultValue(Variant("Oslo"), EditRole);
    auto Dialog = MakeDialog();
    // Going by way of the number column makes the next Choose a real change: setting a combo to
    // the index it already has emits no change signal, and the editor would not be made anew.
    Dialog->Choose(Dialog->Columns1(), NumberColumn);
    Dialog->Choose(Dialog->Columns1(), CityColumn);
    EXPECT_EQ(qobject_cast<QLineEdit *>(Dialog->FindWhat1()->GetEditor())->text(), "Oslo");
    EXPECT_EQ(Dialog->ColumnSite1().GetEditorValue(), Variant("Oslo"));
}

// A field starts with its value selected, so what is typed first is what is searched
// for: "35" into a number field that shows 0 searches 35, not 350; in both rows.
TEST_F(FilterDialog, WhatIsTypedFirstIntoAFieldIsSearchedFor)
{
    Run([&](TScriptedFilterDialog &D) {
        D.Choose(D.Columns1(), NumberColumn);
        // Needed before the second field is used, as the second row starts disabled.
        ClickButton(D.OrButton());
        D.Choose(D.Columns2(), NumberColumn);
        for (TKestGridFindWhatContainer *Field : {D.FindWhat1(), D.FindWhat2()}) {
            auto *Line = Field->GetEditor()->findChild<QLineEdit *>();
            ASSERT_NE(Line, nullptr);
            EXPECT_EQ(Line->selectedText(), Line->text());
            // Types without the Ctrl+A that Type sends, which would select the text itself and
            // hide a field that does not start selected. 35 is in row 4 and 3 in row 1.
            QTest::keyClicks(Line, Field == D.FindWhat1() ? QStringLiteral("35") : QStringLiteral("3"));
        }
        ClickButton(D.OkButton());
    });
    TKestGridFilter *Filter = Grid.View().GetFilter();
    EXPECT_EQ(Filter->GetPresentation(Filter->GetCondition()), QStringLiteral("'c1' = '35' OR 'c1' = '3'"));
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{1, 4}));
}

// A date field starts empty, not at today's date; left empty it searches for nothing.
TEST(FilterDialogDates, ADateFieldStartsEmptyAndSearchesNothingWhenLeftSo)
{
    TFilterTestGrid Grid(2, {{Variant::FromDateTime(EncodeDate(2024, 3, 5)), "a"}, {Variant::FromDateTime(Now()), "b"}});
    Grid.Column(0).SetEditorType(DateEditorType);
    TScriptedFilterDialog::TScript Script = [](TScriptedFilterDialog &D) {
        D.Choose(D.Columns1(), 0);
        auto *Edit = qobject_cast<QDateTimeEdit *>(D.FindWhat1()->GetEditor());
        ASSERT_NE(Edit, nullptr);
        EXPECT_TRUE(Edit->text().trimmed().isEmpty());
        EXPECT_TRUE(D.ColumnSite1().GetEditorValue().IsNull());
        D.OkClick();
    };
    // There is no fixture here, so the test installs the factory and puts the old one back itself.
    // A failed assertion inside the script returns from the script alone, so the restoring line is
    // still reached.
    const TKestGridFilterDialogFactory Previous = TKestGridViewBase::SetFilterDialogFactory(
        [&Script](TKestGridViewBase &View, TKestGridFilterGroupCondition *Condition, TKestCustomDataGrid &Parent) {
            return std::make_unique<TScriptedFilterDialog>(&View, Condition, &Parent, &Script);
        });
    Grid.View().ExecuteFilterDialog();
    TKestGridViewBase::SetFilterDialogFactory(Previous);
    // Ok with an empty field still installs a condition, one without items, and both rows stay
    // visible.
    ASSERT_NE(Grid.View().GetFilter()->GetCondition(), nullptr);
    EXPECT_EQ(Grid.View().GetFilter()->GetCondition()->GetCount(), 0);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 1}));
}

// A year typed with two digits into a date field, in each locale's order, names the year of
// the hundred around today once the field is left (as a click on Ok does).
TEST(FilterDialogDates, ATwoDigitYearIsSearchedInTheHundredYearsAroundToday)
{
    // A default-constructed QLocale is a copy of the current default, kept here so it can be
    // restored after the loop.
    const QLocale Previous;
    for (const char *LocaleName : {"en_US", "de_DE", "fr_FR", "ja_JP"}) {
        const QLocale Locale(QString::fromLatin1(LocaleName));
        // Set before the grid and its editor are made, so that they are created under the locale
        // whose date order is being typed.
        QLocale::setDefault(Locale);
        const QString Short = TwoDigitYearFormat(Locale.dateFormat(QLocale::ShortFormat));
        // The same day in each locale's own order with a two-digit year: 12/24/26 in en_US,
        // 24.12.26 in de_DE.
        const QString Typed = Locale.toString(QDate(2026, 12, 24), Short);
        const QDate Read(2026, 12, 24);
        // The second row is the trap: if the field took the typed 26 as the year 26, that row
        // would be found instead of the one from 2026.
        TFilterTestGrid Grid(2, {{Variant::FromDateTime(QDateToDateTime(Read)), "read"},
                                 {Variant::FromDateTime(EncodeDate(26, 12, 24)), "year 26"}});
        Grid.Column(0).SetEditorType(DateEditorType);
        TScriptedFilterDialog::TScript Script = [&](TScriptedFilterDialog &D) {
            D.Choose(D.Columns1(), 0);
            auto *Edit = qobject_cast<QDateTimeEdit *>(D.FindWhat1()->GetEditor());
            ASSERT_NE(Edit, nullptr);
            Edit->setFocus();
            QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Edit, Typed);
            // The script does not move the focus, so the event of leaving the field is sent by
            // hand. The year is checked after it, because that is when the two digits are settled.
            QFocusEvent Out(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(Edit, &Out);
            EXPECT_EQ(Edit->date(), Read) << LocaleName << " reads " << Edit->text().toStdString();
            D.OkClick();
        };
        const TKestGridFilterDialogFactory Factory = TKestGridViewBase::SetFilterDialogFactory(
            [&Script](TKestGridViewBase &View, TKestGridFilterGroupCondition *Condition, TKestCustomDataGrid &Parent) {
                return std::make_unique<TScriptedFilterDialog>(&View, Condition, &Parent, &Script);
            });
        Grid.View().ExecuteFilterDialog();
        // Put back in every pass, because the factory refers to the Script of this pass, which
        // ends with the loop body.
        TKestGridViewBase::SetFilterDialogFactory(Factory);
        EXPECT_EQ(Grid.ShownRows(), std::vector<int>{0}) << LocaleName << " typed " << Typed.toStdString();
    }
    QLocale::setDefault(Previous);
}

// Any text the "Find what:" field takes, up to its 32,767 characters, is searched
// literally: no text is too long to search, whatever regular-expression characters it holds.
TEST_F(FilterDialog, AnyTextTheFieldTakesIsSearchedLiterally)
{
    // Repeats Piece past the limit and cuts the result to exactly 32,767 characters, so a longer
    // piece may end in the middle.
    const auto Long = [](const QString &Piece) {
        QString Text;
        while (Text.size() < 32767)
            Text += Piece;
        return Text.left(32767);
    };
    // Escaping makes the pattern longer than the text: 32,767 plus signs or backslashes become
    // 65,534 characters. The plain "a" text covers the length alone, and the mixed one several
    // special characters together.
    const QString Texts[] = {Long("a"), Long("+"), Long("C++ (x) [y]? 3.5* \\d "), Long("\\")};
    for (const QString &Text : Texts) {
        const std::string Name = Text.left(12).toStdString();
        // Row 0 holds the text between two other characters, so it has to be found inside a longer
        // value. Row 1 is one character short, so a search that cut the text would find it as
        // well.
        Grid.Model().SetCell(0, NoteColumn, Variant(QStringLiteral("<") + Text + QStringLiteral(">")));
        Grid.Model().SetCell(1, NoteColumn, Variant(Text.left(Text.size() - 1)));
        // Starts as a non-empty text, so the check after the run fails if the script ended early
        // at its assertion.
        QString Error = QStringLiteral("not run");
        Run([&](TScriptedFilterDialog &D) {
            D.Choose(D.Columns1(), NoteColumn);
            auto *Line = qobject_cast<QLineEdit *>(D.FindWhat1()->GetEditor());
            ASSERT_NE(Line, nullptr);
            EXPECT_GE(Line->maxLength(), 32767);
            Line->selectAll();
            Line->insert(Text); // as pasted
            EXPECT_EQ(Line->text().size(), 32767) << Name;
            D.OkClick();
            Error = D.GetLastError();
        });
        EXPECT_EQ(Error, QString()) << Name;
        EXPECT_EQ(Grid.ShownRows(), std::vector<int>{0}) << Name;
    }
}

// A currency column: an amount typed into "Find what:" is read and kept as that amount,
// so the filter finds it exactly and its text quotes every digit; the values list of the
// column's filter popup names every amount exactly too.
TEST(FilterDialogCurrency, ATypedAmountIsFoundAndShownExactly)
{
    // The typed amounts and the expected texts use a point as the decimal separator, which the C
    // locale provides.
    QLocale::setDefault(QLocale::c());
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    // The raw integers count ten-thousandths: 12345678901234567 is 1234567890123.4567.
    // Neighbouring rows differ by one such unit, and 9007199254740993 is 2^53 + 1, which a double
    // cannot hold and would round to the value of row 3. Any step through floating point would
    // therefore mix up two rows; Max adds the upper end of the range.
    TFilterTestGrid Grid(2, {{Variant(TCurrency{12345678901234567}), "a"},
                             {Variant(TCurrency{12345678901234568}), "b"},
                             {Variant(TCurrency{9007199254740993}), "c"},
                             {Variant(TCurrency{9007199254740992}), "d"},
                             {Variant(TCurrency{Max}), "e"}});
    Grid.Column(0).SetEditorType(NumericEditorType);
    auto *Numeric = dynamic_cast<TKestGridNumericEditorRepository *>(Grid.Column(0).GetEditorRepository());
    ASSERT_NE(Numeric, nullptr);
    // Four decimals match the four that TCurrency stores, so every digit of an amount can be
    // typed.
    Numeric->SetDecimals(4);
    Numeric->SetCurrency(true);
    // Empty for now: the factory passes on the variable's address, and each pass of the loop
    // assigns the script to run next.
    TScriptedFilterDialog::TScript Script;
    const TKestGridFilterDialogFactory Previous = TKestGridViewBase::SetFilterDialogFactory(
        [&Script](TKestGridViewBase &View, TKestGridFilterGroupCondition *Condition, TKestCustomDataGrid &Parent) {
            return std::make_unique<TScriptedFilterDialog>(&View, Condition, &Parent, &Script);
        });
    struct Case
    {
        const char *Typed;
        int Row;
    };
    const Case Cases[] = {{"1234567890123.4567", 0}, {"1234567890123.4568", 1}, {"900719925474.0993", 2},
                          {"900719925474.0992", 3},  {"922337203685477.5807", 4}};
    for (const Case &C : Cases) {
        Script = [&C](TScriptedFilterDialog &D) {
            D.Choose(D.Columns1(), 0);
            D.Type(D.FindWhat1(), QString::fromLatin1(C.Typed));
            D.OkClick();
        };
        Grid.View().ExecuteFilterDialog();
        EXPECT_EQ(Grid.ShownRows(), std::vector<int>{C.Row}) << C.Typed;
        TKestGridFilter *Filter = Grid.View().GetFilter();
        // The text has to repeat the amount digit for digit as it was typed, without rounding or
        // grouping.
        EXPECT_EQ(Filter->GetPresentation(Filter->GetCondition()), QStringLiteral("'c0' = '%1'").arg(C.Typed)) << C.Typed;
    }
    TKestGridViewBase::SetFilterDialogFactory(Previous);
    Grid.View().HideFilterPanel(); // every row again
    ASSERT_EQ(Grid.ShownRows().size(), 5u);
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(0);
    ASSERT_NE(Popup, nullptr);
    // Ordered by amount, which is rows 3, 2, 0, 1, 4. Sorting the texts would put
    // "1234567890123.4567" before "900719925474.0992".
    EXPECT_EQ(Titles(*Popup->PopupWidget()->ValueModel()),
              (std::vector<QString>{"900719925474.0992", "900719925474.0993", "1234567890123.4567", "1234567890123.4568",
                                    "922337203685477.5807"}));
    Popup->ClosePopup();
}

} // namespace FilterDialogCases

namespace FilterDialogLoopCases {

// The real dialog's modal loop, and the context menu's that offers the "Filter" command:
// while one runs the program may free the grid, or remove a column (which frees the
// dialog). Nothing of the grid is touched once the loop returns.
TEST(FilterDialogLoop, TheGridOrTheDialogMayGoWhileTheLoopRuns)
{
    // The two ways that destroy the grid differ in the loop that is running: the dialog's or the
    // context menu's.
    enum TWay { DestroyTheGrid, RemoveAColumn, DestroyTheGridUnderTheMenu };
    for (const TWay Way : {DestroyTheGrid, RemoveAColumn, DestroyTheGridUnderTheMenu}) {
        SCOPED_TRACE(testing::Message() << "way " << Way);
        // Held by pointer so that the timer's code can destroy it in the middle of a call to its
        // view.
        auto Grid = std::make_unique<TFilterTestGrid>(FilterDialogCases::ColumnCount, FilterDialogCases::Rows());
        // Dangles once the grid is reset. It is used afterwards only where the grid still exists:
        // on the way that removes a column and under the check of Grid at the end.
        TKestGridViewBase &View = Grid->View();
        const QPointer<QWidget> Control(&Grid->Grid());
        bool Ran = false;
        // Runs once the nested loop is up: the dialog or the menu is then on screen.
        QTimer::singleShot(0, [&] {
            // Shows that the timer fired before the call below returned; without it, a command
            // that returned at once would go unnoticed.
            Ran = true;
            EXPECT_TRUE(QApplication::activeModalWidget() || QApplication::activePopupWidget());
            if (Way == RemoveAColumn)
                EXPECT_TRUE(View.RemoveColumn(FilterDialogCases::NoteColumn));
            else
                Grid.reset();
            // The loop is left as the user would leave what is still open.
            if (QWidget *Modal = QApplication::activeModalWidget())
                Modal->close();
            // Checked apart from the modal window, since a menu is a popup and not modal. Either
            // may already be gone with the grid, hence the null checks.
            if (QWidget *Menu = QApplication::activePopupWidget())
                Menu->close();
        });
        if (Way == DestroyTheGridUnderTheMenu) {
            // The cell's point is relative to the grid, while the menu is placed in screen
            // coordinates.
            const TPoint At = Grid->CellPoint(0, 5, 5);
            View.ShowContextMenu(TPoint(Grid->Grid().mapToGlobal(QPoint(At.X, At.Y)).x(),
                                        Grid->Grid().mapToGlobal(QPoint(At.X, At.Y)).y()));
        } else {
            View.ExecuteFilterDialog();
        }
        EXPECT_TRUE(Ran);
        // The control must be gone on both ways that destroy the grid and still be there when just
        // a column was removed.
        EXPECT_EQ(Control.isNull(), Way != RemoveAColumn);
        if (Grid) {
            EXPECT_EQ(View.GetFilterDialog(), nullptr) << "freed with the column";
            // The dialog went without an Ok, so no filter may have been installed.
            EXPECT_FALSE(View.GetFilter()->IsActive());
        }
    }
}

} // namespace FilterDialogLoopCases
