// The column filter popup end to end: the header's filter button opens it, the list holds
// the shown rows' values, and its buttons filter the grid.

#include "FilterTestSupport.h"

#include "KestDateTime.h"
#include "KestGridAction.h"
#include "KestGridEditorRepository.h"
#include "KestGridFilter.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"
#include "KestGridViewOptions.h"
#include "KestStyledPrimitive.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <algorithm>
#include <stdexcept>

namespace ColumnPopupCases {

enum { TextColumn, NumberColumn, KindColumn, OrderColumn, ColumnCount };

std::vector<TMemoryTestModel::TRow> Rows()
{
    const auto Row = [](Variant Text, Variant Number, Variant Kind, int Order) {
        return TMemoryTestModel::TRow{Text, Number, Kind, Variant(Order)};
    };
    return {
        Row("Oslo", 5, 5, 0),          Row("Rome", 10, 1, 1),   Row("", -3, 1, 2),
        Row(Variant::Null(), 5, "5", 3), Row("Oslo", 2.5, 1, 4), Row("item 10", Variant::Null(), 1, 5),
        Row("Item 2", 10, 1, 6),       Row("Bergen", 7, 1, 7),
    };
}

class ColumnFilterPopup : public ::testing::Test
{
protected:
    ColumnFilterPopup()
    {
        Grid.Column(NumberColumn).SetEditorType(NumericEditorType);
        // Without a default value the binding hands the kind column's values out as they
        // are stored (else they would take the default's kind).
        TKestGridEditorRepositoryAbstract *Kind = Grid.Column(KindColumn).GetEditorRepository();
        Kind->RemoveDefaultValue(DisplayRole);
        Kind->RemoveDefaultValue(EditRole);
    }
    TKestGridFilterValueModel &Values(TKestGridFilterColumnPopup &Popup) { return *Popup.PopupWidget()->ValueModel(); }
    // Checks the values with these titles, as the list's check boxes would.
    void Check(TKestGridFilterColumnPopup &Popup, std::initializer_list<const char *> Checked)
    {
        for (TKestGridFilterValueModel::DataItem &Item : Values(Popup).Items())
            for (const char *Title : Checked)
                if (Item.title == QString::fromUtf8(Title))
                    Item.active = true;
    }
    TKestGridFilter &Filter() { return *Grid.View().GetFilter(); }

    TFilterTestGrid Grid{ColumnCount, Rows()};
};

TEST_F(ColumnFilterPopup, TheButtonOpensTheColumnsDistinctTextsInTheListedOrderUnchecked)
{
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(TextColumn);
    ASSERT_NE(Popup, nullptr);
    EXPECT_TRUE(Popup->IsOpen());
    // Blanks first (NULL and "" read alike), then texts naturally and without case.
    EXPECT_EQ(Titles(Values(*Popup)), (std::vector<QString>{"", "Bergen", "Item 2", "item 10", "Oslo", "Rome"}));
    for (const auto &Item : Values(*Popup).Items())
        EXPECT_FALSE(Item.active) << Item.title.toStdString();
    // Numbers by their value, not their text.
    EXPECT_EQ(Titles(Values(*Grid.PressFilterButton(NumberColumn))),
              (std::vector<QString>{"", "-3", "2.5", "5", "7", "10"}));
    EXPECT_FALSE(Grid.Popup(TextColumn)->IsOpen()) << "the press elsewhere closed the first popup";

    // Only the rows shown are listed.
    Grid.View().GetFilter()->SetCondition(nullptr, false);
    Grid.Column(TextColumn).ClearFilter();
    auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter());
    Group->AddValue(OrderColumn, DisplayRole, 4, FilterLess, FilterAnd);
    Filter().SetCondition(std::move(Group), false);
    Filter().SetActive(true);
    EXPECT_EQ(Titles(Values(*Grid.PressFilterButton(TextColumn))), (std::vector<QString>{"", "Oslo", "Rome"}));
}

TEST_F(ColumnFilterPopup, OneItemPerTextKeepsTheValueOfTheLaterRecord)
{
    // Row 0 holds the integer 5, row 3 the text "5": one item, in record order.
    const std::vector<QString> Expected{"1", "5"};
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(KindColumn);
    ASSERT_EQ(Titles(Values(*Popup)), Expected);
    EXPECT_TRUE(Values(*Popup).Items()[1].value.IsString());

    Grid.Column(KindColumn).ClearFilter();
    Grid.Column(OrderColumn).SetSortOrder(SortDescending);
    Popup = Grid.PressFilterButton(KindColumn);
    ASSERT_EQ(Titles(Values(*Popup)), Expected);
    EXPECT_TRUE(Values(*Popup).Items()[1].value.IsInteger()) << "sorted the other way, row 0 comes later";
}

// The values list is no grid to arrange: none of a grid's view commands is offered, and
// their keys (grouping, zoom) change nothing in it.
TEST_F(ColumnFilterPopup, TheValuesGridOffersNoViewCommand)
{
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(TextColumn);
    ASSERT_NE(Popup, nullptr);
    TKestGridTableView &View = *Popup->PopupWidget()->GridView();
    for (const auto &Action : View.GetActionList())
        EXPECT_FALSE(Action->isEnabled()) << Action->text().toStdString();
    const int Rows = View.GetRowCount();
    const float Zoom = View.GetOptions()->GetZoomFactor();
    QWidget *Values = Popup->PopupWidget()->ValuesGrid();
    QTest::keyClick(Values, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(Values, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(Values, Qt::Key_Equal, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(View.GetRowCount(), Rows);
    EXPECT_EQ(View.GetOptions()->GetZoomFactor(), Zoom);
    Popup->ClosePopup();
}

TEST_F(ColumnFilterPopup, OkStaysDisabledUntilACheckChangesByHand)
{
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(TextColumn);
    QAbstractButton *Ok = Popup->GetOkButton();
    EXPECT_FALSE(Ok->isEnabled());
    EXPECT_TRUE(Popup->GetCancelButton()->isVisible());
    EXPECT_FALSE(Popup->GetCloseButton()->isVisible());
    ClickButton(Popup->PopupWidget()->LinkButton(2)); // Select All
    for (const auto &Item : Values(*Popup).Items())
        EXPECT_TRUE(Item.active);
    EXPECT_FALSE(Ok->isEnabled()) << "Select All alone";
    ClickButton(Popup->PopupWidget()->LinkButton(3)); // Unselect All
    EXPECT_FALSE(Values(*Popup).Items()[4].active);
    EXPECT_FALSE(Ok->isEnabled());

    TFilterTestGrid::ClickValue(*Popup, 4);
    EXPECT_TRUE(Ok->isEnabled());
    ClickButton(Ok);
    EXPECT_FALSE(Popup->IsOpen());
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 4})) << "the checked Oslo, posted by Ok";
}

TEST_F(ColumnFilterPopup, OkTurnsTheCheckedValuesIntoOneConditionAndShowsThePanel)
{
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(NumberColumn);
    Check(*Popup, {"5", "10"});
    Popup->OkClick();
    const TKestGridFilterValueCondition *Condition = Grid.Column(NumberColumn).GetFilterCondition();
    ASSERT_NE(Condition, nullptr);
    EXPECT_EQ(Condition->GetValueOperator(), FilterEqual);
    EXPECT_EQ(Condition->GetValues(), (std::vector<Variant>{5, 10}));
    EXPECT_EQ(Condition->GetDataBinding(), &Grid.Column(NumberColumn).GetDataBinding()->StoredValues());
    EXPECT_EQ(Filter().GetCondition()->GetCount(), 1);
    EXPECT_TRUE(Filter().IsActive());
    EXPECT_TRUE(Grid.FilterPanelShown());
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 1, 3, 6}));
    EXPECT_FALSE(Popup->IsOpen());

    // Reopening shows the same list with its check marks.
    EXPECT_EQ(Grid.PressFilterButton(NumberColumn), Popup);
    EXPECT_TRUE(Popup->IsOpen());
    EXPECT_TRUE(Values(*Popup).Items()[3].active);
    EXPECT_EQ(Grid.PressFilterButton(NumberColumn), Popup);
    EXPECT_FALSE(Popup->IsOpen()) << "a second press closes it";

    // A second column's condition joins the first.
    TKestGridFilterColumnPopup *Text = Grid.PressFilterButton(TextColumn);
    EXPECT_EQ(Titles(Values(*Text)), (std::vector<QString>{"", "Item 2", "Oslo", "Rome"}));
    Check(*Text, {"Oslo"});
    Text->OkClick();
    EXPECT_EQ(Filter().GetCondition()->GetCount(), 2);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0}));
}

TEST_F(ColumnFilterPopup, OkWithNothingCheckedFreesTheConditionAndThePopup)
{
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(TextColumn);
    Check(*Popup, {"Rome"});
    Popup->OkClick();
    ASSERT_EQ(Grid.ShownRows(), (std::vector<int>{1}));

    Popup = Grid.PressFilterButton(TextColumn);
    for (auto &Item : Values(*Popup).Items())
        Item.active = false;
    const QPointer<QObject> Gone(Popup);
    Popup->OkClick();
    EXPECT_EQ(Grid.Column(TextColumn).GetFilterCondition(), nullptr);
    EXPECT_EQ(Grid.Column(TextColumn).GetFilterPopup(), nullptr);
    EXPECT_FALSE(Grid.FilterPanelShown());
    EXPECT_FALSE(Filter().IsActive());
    EXPECT_EQ(Grid.ShownRows().size(), 8u);
    ASSERT_FALSE(Gone.isNull()) << "freed later, not inside its own Ok";
    Popup->OkClick(); // a second queued click on the closed popup does nothing
    TDeleteManager::DeleteManagerInstance().Flush();
    EXPECT_TRUE(Gone.isNull());

    // The next press lists the rows then shown, all unchecked.
    Grid.Model().SetCell(1, TextColumn, "Paris");
    Popup = Grid.PressFilterButton(TextColumn);
    EXPECT_EQ(Titles(Values(*Popup)), (std::vector<QString>{"", "Bergen", "Item 2", "item 10", "Oslo", "Paris"}));
}

TEST_F(ColumnFilterPopup, BlanksAndNoBlanksSplitTheColumnOverNullAndEmptyText)
{
    struct TCase
    {
        int Link; // 0 Blanks, 1 No blanks
        int Column;
        TKestGridFilterValueOperator Op;
        std::vector<int> Shown;
    };
    const TCase Cases[] = {
        {0, TextColumn, FilterEqual, {2, 3}},
        {1, TextColumn, FilterNotEqual, {0, 1, 4, 5, 6, 7}},
        {0, NumberColumn, FilterEqual, {5}},
        {1, NumberColumn, FilterNotEqual, {0, 1, 2, 3, 4, 6, 7}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << "link " << C.Link << ", column " << C.Column);
        Grid.View().HideFilterPanel();
        TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(C.Column);
        ClickButton(Popup->PopupWidget()->LinkButton(C.Link));
        EXPECT_FALSE(Popup->IsOpen());
        const TKestGridFilterValueCondition *Condition = Grid.Column(C.Column).GetFilterCondition();
        ASSERT_NE(Condition, nullptr);
        EXPECT_EQ(Condition->GetValueOperator(), C.Op);
        ASSERT_EQ(Condition->GetValues().size(), 1u);
        EXPECT_TRUE(Condition->GetValues()[0].IsEmpty());
        EXPECT_TRUE(Grid.FilterPanelShown());
        EXPECT_TRUE(Filter().IsActive());
        EXPECT_EQ(Grid.ShownRows(), C.Shown);
    }
}

TEST_F(ColumnFilterPopup, HidingTheFilterPanelFreesEveryColumnsConditionAndPopup)
{
    for (int Column : {TextColumn, NumberColumn}) {
        TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(Column);
        Values(*Popup).Items().front().active = true;
        Popup->OkClick();
    }
    ASSERT_NE(Grid.Column(NumberColumn).GetFilterCondition(), nullptr);
    ASSERT_EQ(Grid.ShownRows(), (std::vector<int>{2})) << "a blank text and -3";
    Grid.View().HideFilterPanel();
    for (int Column : {TextColumn, NumberColumn}) {
        EXPECT_EQ(Grid.Column(Column).GetFilterCondition(), nullptr);
        EXPECT_EQ(Grid.Column(Column).GetFilterPopup(), nullptr);
    }
    EXPECT_EQ(Grid.ShownRows().size(), 8u);
}

// A column's conditions read its binding, which goes with the column: they leave the
// view's filter and its history, so neither the rows nor a history entry brought back
// reach the freed binding.
TEST_F(ColumnFilterPopup, RemovingAColumnTakesItsConditionsOutOfTheFilterAndItsHistory)
{
    const auto FilterBy = [this](int Column, std::initializer_list<const char *> Checked) {
        TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(Column);
        Check(*Popup, Checked);
        Popup->OkClick();
    };
    FilterBy(NumberColumn, {"5", "10"});
    FilterBy(TextColumn, {"Oslo"});
    TKestGridFilterHistory &History = Filter().GetHistory();
    ASSERT_EQ(History.GetCount(), 2); // [number], [number and text]
    ASSERT_EQ(Grid.ShownRows(), (std::vector<int>{0}));

    ASSERT_TRUE(Grid.View().RemoveColumn(NumberColumn));
    ASSERT_NE(Filter().GetCondition(), nullptr);
    EXPECT_EQ(Filter().GetCondition()->GetCount(), 1);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 4})) << "refiltered by the text alone";
    ASSERT_EQ(History.GetCount(), 1) << "the number-only entry went, the other kept its text";
    EXPECT_EQ(History.GetCondition(0)->GetCount(), 1);
    EXPECT_EQ(History.GetCurrentIndex(), 0);
    History.SetCurrentIndex(0);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 4}));
    EXPECT_TRUE(Grid.FilterPanelShown());

    // With the last filtered column gone the filter is empty and its panel hides.
    Grid.View().RemoveColumns();
    EXPECT_EQ(Filter().GetCondition(), nullptr);
    EXPECT_EQ(History.GetCount(), 0);
    EXPECT_FALSE(Grid.FilterPanelShown());
    EXPECT_EQ(Grid.ShownRows().size(), 8u);
}

TEST_F(ColumnFilterPopup, AHistoryEntryOfARemovedColumnCannotBeBroughtBack)
{
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(NumberColumn);
    Check(*Popup, {"5"});
    Popup->OkClick();
    Grid.View().HideFilterPanel(); // the filter goes, its history entry stays
    ASSERT_EQ(Filter().GetHistory().GetCount(), 1);

    ASSERT_TRUE(Grid.View().RemoveColumn(NumberColumn));
    EXPECT_EQ(Filter().GetHistory().GetCount(), 0);
    Filter().GetHistory().SetCurrentIndex(0); // out of range: ignored
    EXPECT_EQ(Filter().GetCondition(), nullptr);
    EXPECT_EQ(Grid.ShownRows().size(), 8u);
}

// Confirming a column filter rebuilds the view's filter from the columns alone: a condition
// made elsewhere (the filter dialog) goes.
TEST_F(ColumnFilterPopup, AConfirmedColumnFilterReplacesTheViewsOtherConditions)
{
    auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter());
    Group->AddValue(OrderColumn, DisplayRole, 3, FilterGreater, FilterAnd);
    Filter().SetCondition(std::move(Group), true);
    Grid.View().ShowFilterPanel();
    ASSERT_EQ(Grid.ShownRows().size(), 4u);
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(TextColumn);
    Check(*Popup, {"Oslo"});
    Popup->OkClick();
    EXPECT_EQ(Filter().GetCondition()->GetCount(), 1);
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{0, 4}));
}

TEST_F(ColumnFilterPopup, ThePopupTakesTheButtonsWidthRangeAndItsContentsHeight)
{
    for (const auto &[Width, Expected] : {std::pair{100.0f, 135}, std::pair{160.0f, 160}, std::pair{400.0f, 180}}) {
        Grid.Column(TextColumn).ClearFilter();
        Grid.Column(TextColumn).SetWidth(Width);
        TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(TextColumn);
        EXPECT_EQ(Popup->width(), Expected);
        const TKestGridFilterPopupWidget &Widget = *Popup->PopupWidget();
        EXPECT_EQ(Popup->height(), TKestGridFilterPopupWidget::HeaderHeight + Widget.ValuesGrid()->GetDefaultSize().Height()
                                       + 3 * Popup->GetOkButton()->sizeHint().height() + 6);
        Popup->ClosePopup();
    }
    const TKestGridFilterPopupWidget &Widget = *Grid.Popup(TextColumn)->PopupWidget();
    EXPECT_EQ(Widget.Header()->height(), TKestGridFilterPopupWidget::HeaderHeight);
    const char *Links[] = {"Blanks", "No blanks", "Select All", "Unselect All"};
    for (int Index = 0; Index < 4; ++Index) {
        TKestSpeedButton *Link = Widget.LinkButton(Index);
        EXPECT_EQ(Link->text(), Links[Index]);
        EXPECT_TRUE(Link->font().underline());
        EXPECT_EQ(Link->cursor().shape(), Qt::PointingHandCursor);
        if (Index > 0) {
            EXPECT_GT(Link->y(), Widget.LinkButton(Index - 1)->y());
        }
    }
    TKestGridTableView &Values = *Widget.GridView();
    EXPECT_EQ(Values.GetTableColumn(1)->GetCaption(), "Set Filter by Value");
    EXPECT_EQ(Values.GetTableColumn(0)->GetEditorType(), CheckBoxEditorType);
    EXPECT_EQ(Values.GetTableColumn(0)->GetMaxWidth(), 30);
    EXPECT_FALSE(Values.TableOptions()->GetColumnsHeader());
    EXPECT_FALSE(Values.GetOptions()->GetFilterEnabled());
    EXPECT_EQ(Grid.Popup(TextColumn)->GetStyleLookup(), "menuviewstyle");
}

// The popup takes the keys as it opens: Up / Down move through the values, Space checks
// the focused one (also after a click opened its check box editor), Return is Ok and
// Escape is Cancel.
TEST_F(ColumnFilterPopup, TheOpenPopupTakesTheKeyboard)
{
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(NumberColumn);
    ASSERT_EQ(Titles(Values(*Popup)), (std::vector<QString>{"", "-3", "2.5", "5", "7", "10"}));
    const auto Press = [Popup](Qt::Key Key) {
        QWidget *Target = QApplication::focusWidget();
        ASSERT_NE(Target, nullptr);
        ASSERT_TRUE(Target == Popup || Popup->isAncestorOf(Target)) << "the focus is outside the popup";
        QTest::keyClick(Target, Key);
        QApplication::processEvents();
    };
    const auto Checked = [&] {
        std::vector<QString> Result;
        for (const auto &Item : Values(*Popup).Items())
            if (Item.active)
                Result.push_back(Item.title);
        return Result;
    };
    Press(Qt::Key_Up); // the first value is focused at once; Up stays there
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Space);
    EXPECT_EQ(Checked(), (std::vector<QString>{"2.5"}));
    EXPECT_TRUE(Popup->GetOkButton()->isEnabled());
    Press(Qt::Key_Return);
    EXPECT_FALSE(Popup->IsOpen());
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{4}));

    // A click opens the check box editor of "7"; Space then works on the value focused.
    ASSERT_EQ(Grid.PressFilterButton(NumberColumn), Popup);
    TFilterTestGrid::ClickValue(*Popup, 4);
    ASSERT_TRUE(Popup->PopupWidget()->GridView()->IsEditing());
    Press(Qt::Key_Space);
    EXPECT_EQ(Checked(), (std::vector<QString>{"2.5"})) << "the click's check, then the key's";
    Press(Qt::Key_Up);
    Press(Qt::Key_Space);
    EXPECT_EQ(Checked(), (std::vector<QString>{"2.5", "5"}));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Popup->IsOpen());
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{4})) << "Cancel leaves the filter";

    // Escape took back every check changed since the popup opened: Enter has nothing to apply.
    ASSERT_EQ(Grid.PressFilterButton(NumberColumn), Popup);
    EXPECT_EQ(Checked(), (std::vector<QString>{"2.5"}));
    EXPECT_FALSE(Popup->GetOkButton()->isEnabled());
    Press(Qt::Key_Return);
    EXPECT_TRUE(Popup->IsOpen());
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{4}));
    Popup->ClosePopup();
}

// A value's check box editor is open (a click on it) while the popup goes: with its
// column, with the whole grid, or with the filter panel. The editor is cancelled first.
TEST(ColumnFilterPopupTeardown, APopupWithAnOpenValueEditorGoesSafely)
{
    enum TWay { RemoveTheColumn, DestroyTheGrid, DestroyTheGridAfterCancel, HideThePanelAfterClosing };
    for (const TWay Way : {RemoveTheColumn, DestroyTheGrid, DestroyTheGridAfterCancel, HideThePanelAfterClosing}) {
        SCOPED_TRACE(testing::Message() << "way " << Way);
        auto Grid = std::make_unique<TFilterTestGrid>(ColumnCount, Rows());
        TKestGridFilterColumnPopup *Popup = Grid->PressFilterButton(NumberColumn);
        ASSERT_NE(Popup, nullptr);
        TFilterTestGrid::ClickValue(*Popup, 2);
        ASSERT_TRUE(Popup->PopupWidget()->GridView()->IsEditing());
        // As on screen: the popup is the active window, its editor has the focus.
        QApplication::setActiveWindow(Popup);
        QApplication::processEvents();
        QWidget *Focus = QApplication::focusWidget();
        ASSERT_TRUE(Focus && Popup->PopupWidget()->ValuesGrid()->isAncestorOf(Focus));
        const QPointer<QObject> Gone(Popup);
        switch (Way) {
        case RemoveTheColumn: EXPECT_TRUE(Grid->View().RemoveColumn(NumberColumn)); break;
        case DestroyTheGrid: Grid.reset(); break;
        case DestroyTheGridAfterCancel: // Escape, then the program closes
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(Popup->IsOpen());
            Grid.reset();
            break;
        case HideThePanelAfterClosing:
            Popup->ClosePopup();
            Grid->View().ShowFilterPanel();
            Grid->View().HideFilterPanel();
            break;
        }
        EXPECT_TRUE(Gone.isNull());
        QApplication::processEvents();
    }
}

// The popup lists the rows' values as they are, and Ok filters by them, whatever editor
// the column has: a typed column left with the default (text) editor, as a model whose
// header names no data type gives, filters as one with a numeric or date editor does.
// Reference: the rows whose stored value equals one of the two values checked.
TEST(ColumnFilterPopupKinds, TwoCheckedValuesShowTheRowsHoldingThemWhateverTheEditor)
{
    struct TKind
    {
        const char *Name;
        std::vector<Variant> Values; // row by row
    };
    const auto Day = [](int Month, int D) { return Variant::FromDateTime(EncodeDate(2024, Month, D)); };
    const TKind Kinds[] = {
        {"integer", {0, 3, 7, 3, 0, 12, 7, 3}},
        {"double", {0.5, 2.25, -1.0, 2.25, 0.5, 1e6, 3.0, 2.25}},
        {"date", {Day(1, 5), Day(2, 1), Day(1, 5), Day(3, 9), Day(2, 1), Day(12, 31), Day(3, 9), Day(1, 5)}},
        {"boolean", {true, false, true, true, false, false, true, false}},
    };
    const struct
    {
        const char *Name;
        int Type; // -1: the column's own default
    } Editors[] = {{"default", -1}, {"string", StringEditorType}, {"numeric", NumericEditorType},
                   {"date", DateEditorType}, {"check box", CheckBoxEditorType}};
    for (const TKind &Kind : Kinds) {
        for (const auto &Editor : Editors) {
            SCOPED_TRACE(testing::Message() << Kind.Name << " values, " << Editor.Name << " editor");
            std::vector<TMemoryTestModel::TRow> Rows;
            for (const Variant &Value : Kind.Values)
                Rows.push_back({Value});
            TFilterTestGrid Grid(1, Rows);
            if (Editor.Type >= 0)
                Grid.Column(0).SetEditorType(Editor.Type);
            TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(0);
            ASSERT_NE(Popup, nullptr);
            std::vector<TKestGridFilterValueModel::DataItem> &Items = Popup->PopupWidget()->ValueModel()->Items();
            // One item per distinct stored value, each of the stored kind.
            std::vector<Variant> Distinct;
            for (const Variant &Value : Kind.Values)
                if (std::find(Distinct.begin(), Distinct.end(), Value) == Distinct.end())
                    Distinct.push_back(Value);
            ASSERT_EQ(Items.size(), Distinct.size());
            for (const TKestGridFilterValueModel::DataItem &Item : Items) {
                EXPECT_EQ(Item.value.Type(), Kind.Values[0].Type()) << Item.title.toStdString();
                EXPECT_NE(std::find(Distinct.begin(), Distinct.end(), Item.value), Distinct.end())
                    << Item.title.toStdString();
            }
            const Variant A = Kind.Values[1], B = Kind.Values[2];
            for (TKestGridFilterValueModel::DataItem &Item : Items)
                Item.active = Item.value == A || Item.value == B;
            Popup->OkClick();
            std::vector<int> Expected;
            for (size_t Row = 0; Row < Kind.Values.size(); ++Row)
                if (Kind.Values[Row] == A || Kind.Values[Row] == B)
                    Expected.push_back(int(Row));
            EXPECT_EQ(Grid.ShownRows(), Expected);
        }
    }
}

// A model whose reads can fail, to see the wait cursor on every way out of a value scan.
class TThrowingModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    bool Throw = false;
    Qt::CursorShape SeenCursor = Qt::ArrowCursor;
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        if (const QCursor *Cursor = QGuiApplication::overrideCursor())
            SeenCursor = Cursor->shape();
        if (Throw)
            throw std::runtime_error("read failed");
        return TMemoryTestModel::GetData(Index, Value, Role);
    }
};

TEST_F(ColumnFilterPopup, TheWaitCursorShowsDuringTheScanAndIsRestoredAfterAFailure)
{
    TThrowingModel Model(1, {{"a"}, {"b"}});
    Grid.View().SetModel(&Model);
    Grid.View().GetModelController()->SetShowWaitCursor(true);
    auto &Column = *Grid.View().GetTableColumn(0);
    EXPECT_EQ(Titles(*CreateColumnValueModel(Column)), (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(Model.SeenCursor, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Model.Throw = true;
    EXPECT_THROW(CreateColumnValueModel(Column), std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Grid.View().SetModel(nullptr);
}

} // namespace ColumnPopupCases

namespace ColumnFilterPopupRuleCases {

// A model that gives no field types: neither painting its number column (which gives it
// the text kind's editor) nor opening and leaving the column's filter popup changes the
// rule the grid sorts by; numbers stay in number order.
TEST(ColumnFilterPopupRules, NumbersOfAnUntypedColumnSortAsNumbers)
{
    const std::vector<Variant> Numbers{Variant(10), Variant(-0.5), Variant(100), Variant(-2),
                                       Variant(2.5), Variant(3), Variant(-1), Variant(9),
                                       Variant(int64_t(-9007199254740992LL)),
                                       Variant(std::numeric_limits<int64_t>::min())};
    std::vector<TMemoryTestModel::TRow> Rows;
    for (const Variant &Number : Numbers)
        Rows.push_back({Number});
    enum TWay { Painted, Cancelled, Closed };
    for (const TWay Way : {Painted, Cancelled, Closed}) {
        TFilterTestGrid Grid(1, Rows);
        Grid.Grid().repaint();
        ASSERT_NE(Grid.Column(0).GetEditorRepository(), nullptr);
        if (Way != Painted) {
            TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(0);
            ASSERT_NE(Popup, nullptr);
            if (Way == Cancelled)
                Popup->CancelClick();
            else
                Popup->ClosePopup();
        }
        Grid.Column(0).SetSortOrder(SortAscending);
        std::vector<double> Sorted;
        for (const int Row : Grid.ShownRows())
            Sorted.push_back(Numbers[size_t(Row)].ToDouble());
        EXPECT_TRUE(std::is_sorted(Sorted.begin(), Sorted.end())) << "way " << Way;
    }
}

} // namespace ColumnFilterPopupRuleCases
