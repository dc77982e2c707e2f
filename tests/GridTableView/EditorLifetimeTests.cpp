// An open editor across the changes that move or hide its row: filtering, sorting,
// grouping, a refresh, a layout load and a collapse store the edit in its own record first;
// a refused store keeps the editor on its row and the change waits for it to close.

#include "TableTestGrid.h"

#include "KestDeleteManager.h"
#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridFilter.h"
#include "KestGridModelController.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int LifetimeRow = 2;
constexpr int LifetimeColumn = 1;

// Column 0 "g<r / 3>", column 1 "r<r>", column 2 the row number.
std::vector<TMemoryTestModel::TRow> LifetimeRows(int Count)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < Count; ++Row)
        Rows.push_back({Variant(QStringLiteral("g%1").arg(Row / 3)), Variant(QStringLiteral("r%1").arg(Row)), Variant(Row)});
    return Rows;
}

void LifetimeFilterOut(TKestGridTableView &View, int Row)
{
    auto Root = std::make_unique<TKestGridFilterGroupCondition>(View.GetFilter());
    Root->AddValue(2, DisplayRole, Variant(Row), FilterNotEqual, FilterAnd);
    View.GetFilter()->SetCondition(std::move(Root), false);
    View.GetFilter()->SetActive(true);
    View.GetModelController()->Refresh();
}

class EditorLifetime : public ::testing::Test
{
protected:
    ~EditorLifetime() override { TDeleteManager::DeleteManagerInstance().Flush(); }

    void Start()
    {
        FGrid = std::make_unique<TTableTestGrid>(3, LifetimeRows(9));
        FGrid->Column(LifetimeColumn).SetEditorType(StringEditorType);
        FGrid->Grid().show();
        QApplication::setActiveWindow(&FGrid->Grid());
        FGrid->Grid().setFocus();
        FGrid->Layout();
    }
    TTableTestGrid &Grid() const { return *FGrid; }
    TKestGridTableView &View() const { return FGrid->View(); }
    TKestGridModelController &Controller() const { return *View().GetModelController(); }

    // Focuses the record of model row LifetimeRow, opens its editor with Enter and types Text.
    void TypeInEditedRow(const QString &Text)
    {
        const PKestGridRow Row = Controller().GetGridRowByModelRow(LifetimeRow);
        ASSERT_NE(Row, nullptr);
        ASSERT_TRUE(View().SetCellFocus(Row->GetRowIndex(), LifetimeColumn, {}, {eaOtherMouseEvents}));
        Grid().Layout();
        QTest::keyClick(&Grid().Grid(), Qt::Key_Return);
        Grid().Render();
        ASSERT_TRUE(View().IsEditing());
        auto *Edit = qobject_cast<QLineEdit *>(View().ActiveEditor()->GetCellWidget());
        ASSERT_NE(Edit, nullptr);
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
    QString Stored(int ModelRow) const { return Grid().Model().RowValues(ModelRow)[LifetimeColumn].ToString(); }
    // The focused row's model row; -1 without a focused data row.
    int FocusedModelRow() const
    {
        const PKestGridRow Row = Controller().GetFocusedRow();
        return Row && Row->GetType() == DataRow ? Row->GetModelRowIndex() : -1;
    }

private:
    std::unique_ptr<TTableTestGrid> FGrid;
};

struct TLifetimeChange
{
    const char *Name;
    std::function<void(EditorLifetime &, TTableTestGrid &)> Change;
};

std::vector<TLifetimeChange> LifetimeChanges()
{
    return {
        {"filter hiding the row", [](EditorLifetime &, TTableTestGrid &G) { LifetimeFilterOut(G.View(), LifetimeRow); }},
        {"sort", [](EditorLifetime &, TTableTestGrid &G) {
             G.View().SetColumnSortOrder(&G.Column(2), SortDescending, false, false);
         }},
        {"grouping", [](EditorLifetime &, TTableTestGrid &G) { G.Column(0).SetGroupIndex(0); }},
        {"refresh", [](EditorLifetime &, TTableTestGrid &G) { G.View().GetModelController()->Refresh(); }},
        {"layout load", [](EditorLifetime &, TTableTestGrid &G) {
             // A layout saved sorted descending, loaded into the unsorted view.
             TTableTestGrid Other(3, LifetimeRows(9));
             Other.View().SetColumnSortOrder(&Other.Column(2), SortDescending, false, false);
             ASSERT_TRUE(LoadLayoutBytes(G.Grid(), SaveLayoutBytes(Other.Grid())));
         }},
    };
}

} // namespace

// Each change stores the edit in the edited record and closes the editor, so that it never
// stands over another record; no other record changes.
TEST_F(EditorLifetime, ChangesThatMoveOrHideTheRowStoreTheEditFirst)
{
    for (const TLifetimeChange &C : LifetimeChanges()) {
        SCOPED_TRACE(C.Name);
        Start();
        TypeInEditedRow(QStringLiteral("abc"));
        C.Change(*this, Grid());
        Grid().Layout();
        Grid().Render();
        EXPECT_EQ(Stored(LifetimeRow), QStringLiteral("abc"));
        for (int Row = 0; Row < 9; ++Row) {
            if (Row != LifetimeRow) {
                EXPECT_EQ(Stored(Row), QStringLiteral("r%1").arg(Row)) << Row;
            }
        }
        EXPECT_FALSE(View().IsEditing() && FocusedModelRow() != LifetimeRow)
            << "an editor stands over model row " << FocusedModelRow();
        // Return and Down from here store nothing anywhere.
        QTest::keyClick(&Grid().Grid(), Qt::Key_Return);
        QTest::keyClick(&Grid().Grid(), Qt::Key_Down);
        for (int Row = 0; Row < 9; ++Row)
            EXPECT_EQ(Stored(Row), Row == LifetimeRow ? QStringLiteral("abc") : QStringLiteral("r%1").arg(Row)) << Row;
    }
}

// A collapse that hides the edited row stores the edit first as well.
TEST_F(EditorLifetime, CollapsingTheEditedRowsGroupStoresTheEditFirst)
{
    Start();
    Grid().Column(0).SetGroupIndex(0);
    View().ExpandAll();
    Grid().Layout();
    TypeInEditedRow(QStringLiteral("abc"));
    const PKestGridRow Edited = Controller().GetGridRowByModelRow(LifetimeRow);
    ASSERT_NE(Edited, nullptr);
    int GroupRowIndex = Edited->GetRowIndex();
    while (GroupRowIndex > 0 && Controller().GetGridRow(GroupRowIndex)->GetType() != GroupRow)
        --GroupRowIndex;
    ASSERT_EQ(Controller().GetGridRow(GroupRowIndex)->GetType(), GroupRow);
    Controller().GetGridRow(GroupRowIndex)->SetExpanded(false);
    Grid().Layout();
    EXPECT_EQ(Stored(LifetimeRow), QStringLiteral("abc"));
    EXPECT_FALSE(View().IsEditing());
}

// A store the application refuses keeps the editor open on its row, and the change waits:
// the rows stay as they are until the editor closes, then the change applies.
TEST_F(EditorLifetime, ARefusedStoreKeepsTheEditorAndTheChangeWaits)
{
    for (const bool CloseByEscape : {true, false}) {
        SCOPED_TRACE(CloseByEscape ? "Escape" : "accepted store");
        Start();
        bool Refuse = true;
        View().OnEditorBeforeStop = [&Refuse](TKestGridViewBase *, TKestGridEditorEventArgs &Args) {
            Args.SetHandled(Refuse);
        };
        TypeInEditedRow(QStringLiteral("abc"));
        const int RowsBefore = View().GetRowCount();
        LifetimeFilterOut(View(), LifetimeRow);
        Grid().Layout();
        EXPECT_TRUE(View().IsEditing());
        EXPECT_EQ(FocusedModelRow(), LifetimeRow);
        EXPECT_EQ(View().GetRowCount(), RowsBefore) << "the filter waits";
        EXPECT_EQ(Stored(LifetimeRow), QStringLiteral("r2"));
        Refuse = false;
        if (CloseByEscape)
            QTest::keyClick(&Grid().Grid(), Qt::Key_Escape);
        else
            QTest::keyClick(&Grid().Grid(), Qt::Key_Return);
        Grid().Layout();
        EXPECT_FALSE(View().IsEditing());
        EXPECT_EQ(View().GetRowCount(), RowsBefore - 1) << "the filter applies once the editor is closed";
        EXPECT_EQ(Stored(LifetimeRow), CloseByEscape ? QStringLiteral("r2") : QStringLiteral("abc"));
        EXPECT_EQ(Controller().GetGridRowByModelRow(LifetimeRow), nullptr);
    }
}
