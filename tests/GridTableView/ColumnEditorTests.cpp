// A column's editors through the project's own editor kinds: what its cells show and store
// for values of every kind (the repository's default values fill new rows only), and what
// the shown cells do when the column's repository is replaced or changed.

#include "TableTestGrid.h"

#include "KestField.h"
#include "KestGridCheckBoxEditor.h"
#include "KestGridEditor.h"
#include "KestGridModelController.h"
#include "KestGridNumericEditor.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A memory model whose columns report the field types given.
class TTypedColumnsModel : public TMemoryTestModel
{
public:
    TTypedColumnsModel(std::vector<TFieldType> Types, std::vector<TRow> Rows)
        : TMemoryTestModel(int(Types.size()), std::move(Rows)), FTypes(std::move(Types))
    {
    }
    Variant GetHeaderData(int Section, int Reserved, TModelItemDataRole Role) override
    {
        if (Role == DataTypeRole && Section >= 0 && Section < int(FTypes.size()))
            return Variant(int(FTypes[size_t(Section)]));
        return TMemoryTestModel::GetHeaderData(Section, Reserved, Role);
    }

private:
    std::vector<TFieldType> FTypes;
};

// The cells of the view column in every data row shown: the pool's and the focused row item's.
std::vector<TKestGridTableCellGraphic *> ShownColumnCells(const TTableTestGrid &Grid, int Column)
{
    std::vector<TKestGridTableCellGraphic *> Cells;
    TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
    for (int Index = -1; Index < Layout->PoolSize(); ++Index) {
        TKestGridTableVirtualRow *Row = Index < 0 ? Layout->GetFocusedRow() : Layout->PoolRow(Index);
        if (Row->GetType() != Data || !Row->GetCellGraphic(Column))
            continue;
        Cells.push_back(Row->GetCellGraphic(Column));
    }
    return Cells;
}

// The cell that shows the row of the view column on screen.
TKestGridTableCellGraphic *ShownCellOf(const TTableTestGrid &Grid, int Row, int Column)
{
    TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
    const PKestGridRow GridRow = Grid.View().GetModelController()->GetGridRow(Row);
    TKestGridTableVirtualRow *Virtual = Layout->FindVirtualRow(GridRow, Data);
    if (!Virtual && Layout->GetFocusedRow()->GetGridRow() == GridRow)
        Virtual = Layout->GetFocusedRow();
    return Virtual ? Virtual->GetCellGraphic(Column) : nullptr;
}

// What row 0 of the view column shows, as its editor paints it.
QString ShownText(const TTableTestGrid &Grid, int Column)
{
    TKestGridTableCellGraphic *Cell = ShownCellOf(Grid, 0, Column);
    TKestGridEditorAbstract *Editor = Cell ? Cell->GetEditor() : nullptr;
    if (!Editor || !Editor->GetEditorRepository())
        return QStringLiteral("<no editor>");
    return Editor->GetEditorRepository()->ValueToText(Editor->GetContextValue());
}

} // namespace

TEST(ColumnEditors, ReplacingTheRepositoryRebuildsTheEditorsOfTheShownCells)
{
    TTableTestGrid Grid(3, 20);
    Grid.Render();
    ASSERT_FALSE(ShownColumnCells(Grid, 1).empty());
    Grid.Column(1).SetEditorType(NumericEditorType);
    Grid.Render(); // read the old repository through the pooled cells before the mend
    TKestGridEditorRepositoryAbstract *Current = Grid.Column(1).GetEditorRepository();
    ASSERT_NE(dynamic_cast<TKestGridNumericEditorRepository *>(Current), nullptr);
    for (TKestGridTableCellGraphic *Cell : ShownColumnCells(Grid, 1)) {
        ASSERT_NE(Cell->GetEditor(), nullptr);
        EXPECT_EQ(Cell->GetEditor()->GetEditorRepository(), Current);
    }
    EXPECT_EQ(ShownText(Grid, 1), QStringLiteral("1"));
}

TEST(ColumnEditors, ATypeChangeWhileEditingCancelsTheEditAndStoresNothing)
{
    TTableTestGrid Grid(2, TextRows(5, 2));
    Grid.Render();
    Grid.View().SetCellFocus(0, 1, {}, {});
    ASSERT_TRUE(Grid.View().ShowEditor({eaActivateByKeyPress_F2}));
    auto *Edit = dynamic_cast<QLineEdit *>(static_cast<TKestGridEditor *>(Grid.View().ActiveEditor())->GetCellWidget());
    ASSERT_NE(Edit, nullptr);
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("typed"));
    ASSERT_TRUE(Grid.View().IsModified());

    Grid.Column(1).SetEditorType(NumericEditorType);
    EXPECT_FALSE(Grid.View().IsEditing());
    EXPECT_TRUE(Grid.View().CloseEditor());
    Grid.Render();
    EXPECT_EQ(Grid.Model().RowValues(0)[1], Variant("r0c1"));
}

TEST(ColumnEditors, RepositorySettingsReachTheBoxesAlreadyShown)
{
    TTableTestGrid Grid(2, 8);
    Grid.Column(1).SetEditorType(CheckBoxEditorType);
    Grid.Render();
    auto *Repository = dynamic_cast<TKestGridCheckBoxEditorRepository *>(Grid.Column(1).GetEditorRepository());
    ASSERT_NE(Repository, nullptr);
    Repository->SetEnabled(false);
    Repository->SetNativeStyle(false);
    const std::vector<TKestGridTableCellGraphic *> Cells = ShownColumnCells(Grid, 1);
    ASSERT_FALSE(Cells.empty());
    for (TKestGridTableCellGraphic *Cell : Cells) {
        auto *Box = dynamic_cast<TKestGridCheckEdit *>(Cell->GetWidget());
        ASSERT_NE(Box, nullptr);
        EXPECT_FALSE(Box->isEnabled());
        EXPECT_FALSE(Box->GetNativeStyle());
    }
}

// A stored value that the column's kind cannot take is shown as its own text (or nothing)
// and stays in the model; no conversion narrows a number.
TEST(ColumnEditors, StoredValuesShowAsTheyAreWhatEverTheKindsDefault)
{
    struct Case
    {
        TFieldType Type;
        Variant Stored;
        QString Shown;
    };
    const Case Cases[] = {
        {ftInteger, Variant(5000000000LL), QStringLiteral("5000000000")},
        {ftLargeint, Variant(5000000000LL), QStringLiteral("5000000000")},
        {ftInteger, Variant(9007199254740993LL), QStringLiteral("9007199254740993")},
        {ftInteger, Variant("abc"), QString()},
        {ftBCD, Variant(1.23456), QStringLiteral("1.23456")},
        {ftBCD, Variant(1e15), QStringLiteral("1000000000000000")},
        {ftDate, Variant("15/01/2024"), QStringLiteral("15/01/2024")},
        {ftTime, Variant("noon"), QStringLiteral("noon")},
    };
    for (const Case &C : Cases) {
        TTypedColumnsModel Model({ftString, C.Type}, {{Variant("a"), C.Stored}, {Variant("b"), C.Stored}});
        TTableTestGrid Grid(1);
        Grid.View().SetModel(&Model);
        Grid.Layout();
        Grid.Render();
        EXPECT_EQ(ShownText(Grid, 1), C.Shown) << Variant::TypeName(C.Stored.Type()) << " " << C.Stored.ToString().toStdString();
        TKestGridTableCellGraphic *Cell = ShownCellOf(Grid, 0, 1);
        ASSERT_NE(Cell, nullptr);
        EXPECT_EQ(Cell->GetEditor()->GetContextValue(), C.Stored);
        EXPECT_EQ(Model.RowValues(0)[1], C.Stored);
        Grid.View().SetModel(nullptr);
    }
}

TEST(ColumnEditors, TypedNumbersAreStoredWithTheRangeAndPrecisionTheColumnShows)
{
    struct Case
    {
        TFieldType Type;
        QString Typed;
        Variant Stored;
    };
    const Case Cases[] = {
        {ftInteger, QStringLiteral("6000000000"), Variant(6000000000LL)},
        {ftLargeint, QStringLiteral("-6000000000"), Variant(-6000000000LL)},
        {ftBCD, QStringLiteral("2.34567"), Variant(2.34567)},
    };
    for (const Case &C : Cases) {
        TTypedColumnsModel Model({ftString, C.Type}, {{Variant("a"), Variant(1)}, {Variant("b"), Variant(2)}});
        TTableTestGrid Grid(1);
        Grid.View().SetModel(&Model);
        Grid.Layout();
        Grid.Render();
        Grid.View().SetCellFocus(0, 1, {}, {});
        ASSERT_TRUE(Grid.View().ShowEditor({eaActivateByKeyPress_F2}));
        auto *Editor = dynamic_cast<TKestGridNumericEditor *>(Grid.View().ActiveEditor());
        ASSERT_NE(Editor, nullptr);
        Editor->Control()->SetText(C.Typed);
        EXPECT_TRUE(Grid.View().CloseEditor()) << C.Typed.toStdString();
        EXPECT_EQ(Model.RowValues(0)[1], C.Stored) << C.Typed.toStdString();
        Grid.View().SetModel(nullptr);
    }
}

// A click on a Boolean cell's box, as the window system delivers it: the press reaches the
// view, which focuses the cell and opens the editor (the check box kind activates by any
// event), and the opening press goes on to the box (it eats mouse events), so that one
// click toggles the value. Without the eating flag the opening click only opens the editor.
TEST(ColumnEditors, AClickOnACheckBoxFocusesTheCellOpensTheEditorAndToggles)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < 8; ++Row)
        Rows.push_back({Variant(Row), Variant(false)});
    for (const bool Eating : {true, false}) {
        TTableTestGrid Grid(2, Rows);
        Grid.Column(1).SetEditorType(CheckBoxEditorType);
        if (!Eating)
            Grid.Column(1).GetEditorRepository()->SetEditorActivationPolicy({eaActivateByAnyEvents});
        Grid.Grid().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid.Grid()));
        // A click at the middle of the box shown for Row, once the boxes are placed.
        const auto ClickBox = [&](int Row) {
            QTest::qWait(20);
            TKestGridTableCellGraphic *Cell = ShownCellOf(Grid, Row, 1);
            auto *Box = Cell ? dynamic_cast<TKestGridCheckEdit *>(Cell->GetWidget()) : nullptr;
            ASSERT_TRUE(Box && Box->isVisible()) << Row;
            const QPoint At = Box->mapTo(&Grid.Grid(), Box->IndicatorRect().center());
            QTest::mouseClick(Grid.Grid().windowHandle(), Qt::LeftButton, {}, At);
        };

        ClickBox(3);
        EXPECT_EQ(Grid.View().GetFocusedRowIndex(), 3) << Eating;
        EXPECT_EQ(Grid.View().GetFocusedColumnIndex(), 1) << Eating;
        ASSERT_TRUE(Grid.View().IsEditing()) << Eating;
        EXPECT_EQ(Grid.View().IsModified(), Eating);
        if (!Eating) { // the next click, on the open box, toggles it
            ClickBox(3);
            EXPECT_TRUE(Grid.View().IsModified());
        }
        // A box of another row: the open editor stores and the new one toggles at once.
        ClickBox(5);
        EXPECT_EQ(Grid.Model().RowValues(3)[1], Variant(true)) << Eating;
        EXPECT_EQ(Grid.View().GetFocusedRowIndex(), 5) << Eating;
        EXPECT_EQ(Grid.View().IsModified(), Eating);
        EXPECT_TRUE(Grid.View().CloseEditor());
        EXPECT_EQ(Grid.Model().RowValues(5)[1], Variant(Eating)) << Eating;
    }
}
