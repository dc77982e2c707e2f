// The view's actions: creation, the context menu's contents and states, shortcuts,
// the handlers' context column, zoom limits, the filter panel and row removal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "../GridModel/MemoryTestModel.h"
#include "KestAssert.h"
#include "GridTestView.h"
#include "KestGridAction.h"
#include "KestGridContracts.h"
#include "KestGridFilter.h"
#include "KestGridFilterPanel.h"
#include "KestGridPrimitiveAccess.h"
#include "KestMessageHook.h"

namespace {

// Row R holds R, R * 10 and R * 100, so Rows(5) gives rows that start with 0 to 4. Column 0
// therefore names the original row, and the removal tests read it to tell which rows are left. A
// Count of zero gives an empty model.
std::vector<TMemoryTestModel::TRow> Rows(int Count)
{
    std::vector<TMemoryTestModel::TRow> Result;
    for (int R = 0; R < Count; ++R)
        Result.push_back({Variant(R), Variant(R * 10), Variant(R * 100)});
    return Result;
}

// A model whose rows cannot be removed.
class TRefusingModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    // Returns false and leaves the rows alone. CanRemoveRows is not overridden here, so the view
    // learns of the refusal from this result.
    bool RemoveRow(int, const TModelIndex &) override { return false; }
};

// A data cell of a row, placed over the layout.
class TCellProbe : public TKestGraphicPrimitive, public TKestGridRowAccess
{
public:
    // Stands in for a painted cell, so a test can choose the row and column a menu is opened on
    // without working out where the layout puts them.
    TCellProbe(TKestGraphicPrimitive *Parent, PKestGridRow Row, int Column)
        : TKestGraphicPrimitive(Parent), FRow(Row), FColumn(Column)
    {
        // The ID makes a hit on this primitive count as a hit on a data cell.
        SetID(TKestGridHitInfo::hitCell);
        // The high z-index puts the probe above the layout's own primitives, which cover the same
        // place.
        SetZIndex(100000);
        // TriggerFromMenu opens its menu at (310, 210), which lies inside this rectangle. Change
        // the two together.
        SetRect(TRect(300, 200, 340, 230));
    }
    // The row and column are handed out through TKestGridRowAccess.
    // MenuCommandsActOnTheCellTheMenuWasOpenedOn expects the alignment and remove commands to work
    // on exactly these two.
    PKestGridRow GetGridRow() const override { return FRow; }
    int GetCellColumnIndex() const override { return FColumn; }

private:
    PKestGridRow FRow;
    int FColumn;
};

// Gives each test a fresh grid over a model of three columns and five rows, with the view's
// actions already created. Tests reach the actions by ID and either trigger them directly or go
// through the keyboard or the context menu.
class ActionsTest : public ::testing::Test
{
protected:
    ActionsTest() : Model(3, Rows(5)), Test(&Model)
    {
        // The action list has to be filled before a test looks up an ID, as Action() only searches
        // that list.
        View().CreateActions();
    }

    TGridTestView &View() { return Test.View(); }
    TKestCustomDataGrid &Grid() { return Test.Grid(); }
    // Gives null for an ID that has no action in the list, so a test that dereferences the result
    // relies on the action having been created.
    TKestAction *Action(int ID) { return TKestGridViewBase::FindActionByID(View().GetActionList(), ID); }

    // The menu as text: actions by text, groups parted by "|".
    static QString MenuText(const QMenu &Menu)
    {
        QStringList Items;
        // Walks the menu in display order, so the resulting text pins down the order and the
        // grouping at once.
        for (QAction *Item : Menu.actions())
            Items << (Item->isSeparator() ? QStringLiteral("|") : Item->text());
        return Items.join(QLatin1Char(','));
    }

    // Key presses reach the shortcuts only in an active window, so the keyboard tests call this
    // first. A failed ASSERT leaves just this helper, and the calling test carries on.
    void ShowAndActivate()
    {
        Grid().show();
        QApplication::setActiveWindow(&Grid());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Grid()));
    }

    // Opens the context menu over the cell probe and triggers ID from inside it.
    void TriggerFromMenu(int ID, TKestGraphicPrimitive **ContextSeen = nullptr)
    {
        // The timer is set before the menu opens and fires from the event loop that runs while the
        // menu is up. Code placed after ShowContextMenu would come too late, since the menu
        // context is cleared by then.
        QTimer::singleShot(0, [this, ID, ContextSeen] {
            auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Inside the lambda a failed ASSERT returns from the lambda alone, which is enough to
            // keep the null popup from being used below.
            ASSERT_NE(Menu, nullptr);
            if (ContextSeen)
                *ContextSeen = View().GetMenuContext();
            Action(ID)->trigger();
            // The menu is closed by hand because triggering an action from code, unlike a click on
            // it, does not close the popup.
            Menu->close();
        });
        const QPoint Screen = Grid().mapToGlobal(QPoint(310, 210));
        View().ShowContextMenu(TPoint(Screen.x(), Screen.y()));
    }

    // The model is declared before the grid that points to it. Members are destroyed in reverse
    // order, so the grid goes first and never holds a dead model.
    TMemoryTestModel Model;
    TGridTestGrid Test;
};

} // namespace

TEST_F(ActionsTest, ActionsAreCreatedInOrderWithIconsAndUniqueShortcuts)
{
    // The IDs are spelled out as numbers in creation order, so a changed ID fails here as well as
    // a changed order. There are 18 of them: 0 to 18 without 11.
    const std::vector<int> Order = {15, 3, 4, 2, 16, 17, 0, 1, 6, 7, 5, 8, 9, 10, 12, 13, 14, 18};
    std::vector<int> IDs;
    std::set<QString> Sequences;
    for (const auto &A : View().GetActionList()) {
        IDs.push_back(A->ID());
        EXPECT_EQ(A->text(), A->GetText());
        EXPECT_EQ(A->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(Grid().actions().contains(A.get())) << A->GetText().toStdString();
        // insert().second is false when the text is already in the set, so a sequence shared by
        // two actions fails, and so does one listed twice in the same action.
        for (const QKeySequence &Sequence : A->shortcuts())
            EXPECT_TRUE(Sequences.insert(Sequence.toString()).second) << "bound twice: " << Sequence.toString().toStdString();
        const bool HasIcon = !A->GetIcon().isNull();
        // Six actions, with IDs 0, 1, 2, 5, 9 and 10, have no icon. The comparison works both
        // ways: a missing icon fails, and so does an unexpected one.
        EXPECT_EQ(HasIcon, A->ID() != 2 && A->ID() != 0 && A->ID() != 1 && A->ID() != 5 && A->ID() != 9 && A->ID() != 10)
            << A->GetText().toStdString();
        if (HasIcon) {
            EXPECT_EQ(A->GetIcon().size(), QSize(64, 64));
        }
    }
    EXPECT_EQ(IDs, Order);
    // Zoom In's keypad shortcut is bound as the plain key too; Zoom Out has that already.
    EXPECT_EQ(Action(ZoomInAction)->shortcuts().size(), 3);
    EXPECT_EQ(Action(ZoomOutAction)->shortcuts().size(), 2);
    EXPECT_EQ(Action(AlignmentGroupAction), nullptr);
    EXPECT_EQ(Action(DeleteRowAction)->GetText(), QStringLiteral("Remove"));
}

TEST_F(ActionsTest, ContextMenuGroupsAndSeparators)
{
    // The menu is built from the view's whole action list, yet shows 15 of its 18 actions. An
    // action that is added to the list does not have to appear here.
    std::unique_ptr<QMenu> Menu = BuildGridContextMenu(View().GetActionList(), &Grid());
    EXPECT_EQ(MenuText(*Menu),
              QStringLiteral("Filter,|,Sort Ascending,Sort Descending,Clear Sorting,|,Expand All,Collapse All,Zoom In,"
                             "Zoom Out,|,Group By This Field,Group By Box,|,Remove This Column,Field Chooser,|,Footer,"
                             "Group Footers,Remove"));
    int Separators = 0;
    for (QAction *Item : Menu->actions())
        Separators += Item->isSeparator() ? 1 : 0;
    // Six groups need five separators: 1 + 3 + 4 + 2 + 2 + 3 actions.
    EXPECT_EQ(Separators, 5);
    // Action icons are made on first use: the menu makes them, so it shows them.
    for (QAction *Item : Menu->actions()) {
        if (Item->isSeparator())
            continue;
        const bool Shown = !Item->icon().isNull();
        // The cast holds because the entries that are not separators are the view's own
        // TKestAction objects, not copies made for the menu.
        EXPECT_EQ(Shown, !static_cast<TKestAction *>(Item)->GetIcon().isNull()) << Item->text().toStdString();
    }
    EXPECT_FALSE(Action(FilterAction)->icon().isNull());

    // Without the Filter action its separator goes; an empty group adds none either.
    std::vector<std::unique_ptr<TKestAction>> Partial;
    // Each action gets its ID as its text, so the expected string can be read as IDs. Several
    // groups are left out whole, and the result must have neither a leading nor a doubled
    // separator.
    for (const int ID : {3, 4, 2, 6, 7, 9, 18})
        Partial.push_back(TKestAction::CreateAction(ID, QString::number(ID), QKeySequence(), nullptr));
    // The temporary menu lives until the end of the full expression, long enough for MenuText to
    // read it.
    EXPECT_EQ(MenuText(*BuildGridContextMenu(Partial, nullptr)), QStringLiteral("3,4,2,|,6,7,|,9,18"));
}

TEST_F(ActionsTest, ContextMenuStates)
{
    TKestGridColumnBase *Column = View().GetColumn(1);
    // The second argument is the header column the menu was opened over. The column commands take
    // their state from it, while Expand All and Collapse All depend on whether the view is
    // grouped.
    UpdateGridContextMenuStates(View(), Column);
    for (const int ID : {2, 3, 4, 5, 6})
        EXPECT_TRUE(Action(ID)->isEnabled()) << ID;
    EXPECT_FALSE(Action(ExpandAllAction)->isEnabled()) << "not grouping";
    EXPECT_FALSE(Action(CollapseAllAction)->isEnabled());

    // Over a data cell there is no header column: no sorting, hiding or grouping, but Remove.
    UpdateGridContextMenuStates(View(), nullptr);
    for (const int ID : {2, 3, 4, 5, 6})
        EXPECT_FALSE(Action(ID)->isEnabled()) << ID;
    EXPECT_TRUE(Action(DeleteRowAction)->isEnabled());

    // Two conditions change before one update: sorting goes off and column 1 becomes the first
    // group column. The checks below show that each affects its own actions, with the same header
    // column as before.
    View().GetOptions()->SetSortEnabled(false);
    Column->SetGroupIndex(0);
    UpdateGridContextMenuStates(View(), Column);
    EXPECT_FALSE(Action(SortAscendingAction)->isEnabled()) << "sorting switched off in the options";
    EXPECT_TRUE(Action(ExpandAllAction)->isEnabled()) << "grouping";
    EXPECT_TRUE(Action(CollapseAllAction)->isEnabled());
}

TEST_F(ActionsTest, ZoomLimits)
{
    TKestGridViewOptions &Options = *View().GetOptions();
    // From 4.9 a step up is cut to exactly 5.0, and the second call finds the factor already at
    // the limit and leaves it there.
    Options.SetZoomFactor(4.9f);
    View().ZoomIn();
    EXPECT_FLOAT_EQ(Options.GetZoomFactor(), 5.0f);
    View().ZoomIn();
    EXPECT_FLOAT_EQ(Options.GetZoomFactor(), 5.0f);
    UpdateGridContextMenuStates(View(), nullptr);
    EXPECT_FALSE(Action(ZoomInAction)->isEnabled());
    EXPECT_TRUE(Action(ZoomOutAction)->isEnabled());

    // The lower end works the same way: 0.3 goes to 0.25 and stays there. The states have to be
    // updated again, as they still reflect the upper limit.
    Options.SetZoomFactor(0.3f);
    View().ZoomOut();
    EXPECT_FLOAT_EQ(Options.GetZoomFactor(), 0.25f);
    View().ZoomOut();
    EXPECT_FLOAT_EQ(Options.GetZoomFactor(), 0.25f);
    UpdateGridContextMenuStates(View(), nullptr);
    EXPECT_TRUE(Action(ZoomInAction)->isEnabled());
    EXPECT_FALSE(Action(ZoomOutAction)->isEnabled());
    EXPECT_TRUE(Action(ZoomInAction)->isVisible());

    Options.SetZoomFactor(1.0f);
    Options.SetZoomEnabled(false);
    View().ZoomIn();
    // Zooming is switched on again before the factor is read, so the check sees the stored factor
    // whatever the getter reports while zooming is off.
    Options.SetZoomEnabled(true);
    EXPECT_FLOAT_EQ(Options.GetZoomFactor(), 1.0f) << "no zoom while zooming is off";
    Options.SetZoomEnabled(false);
    // With zooming off both actions are hidden. Reaching a limit instead disables the one action
    // that can go no further.
    UpdateGridContextMenuStates(View(), nullptr);
    EXPECT_FALSE(Action(ZoomInAction)->isVisible());
    EXPECT_FALSE(Action(ZoomOutAction)->isVisible());
}

TEST_F(ActionsTest, EachShortcutTriggersItsActionOnce)
{
    // One key press and the ID of the action it must trigger. Several rows may name the same
    // action, as Zoom In has three.
    struct TKey
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int ID;
    };
    const std::vector<TKey> Keys = {
        {Qt::Key_F, Qt::ControlModifier, FilterAction},
        {Qt::Key_A, Qt::ControlModifier, SortAscendingAction},
        {Qt::Key_D, Qt::ControlModifier, SortDescendingAction},
        {Qt::Key_C, Qt::ControlModifier, SortNoneAction},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, ZoomInAction},
        {Qt::Key_Equal, Qt::ControlModifier, ZoomInAction},
        // Ctrl+Num + as X11 hands it to the shortcut map: the keypad modifier dropped.
        {Qt::Key_Plus, Qt::ControlModifier, ZoomInAction},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, ZoomOutAction},
        {Qt::Key_Minus, Qt::ControlModifier, ZoomOutAction},
        {Qt::Key_O, Qt::ControlModifier, GroupByColumnAction},
        {Qt::Key_Delete, Qt::NoModifier, DeleteRowAction},
    };
    // An entry appears only when an action fires, so comparing the whole map with {{ID, 1}} proves
    // two things: the expected action fired once, and no other fired.
    std::map<int, int> Triggered;
    // The counter is connected next to the view's own handlers, so each key press also carries out
    // the real command on the grid.
    for (const auto &A : View().GetActionList())
        QObject::connect(A.get(), &QAction::triggered, A.get(), [&Triggered, ID = A->ID()] { ++Triggered[ID]; });
    ShowAndActivate();
    Grid().setFocus();
    for (const TKey &Key : Keys) {
        SCOPED_TRACE(testing::Message() << QKeySequence(Key.Key | Key.Modifiers).toString().toStdString());
        // Without this the counts of earlier keys would still be in the map and the exact
        // comparison would fail from the second key on.
        Triggered.clear();
        QTest::keyClick(&Grid(), Key.Key, Key.Modifiers);
        EXPECT_EQ(Triggered, (std::map<int, int>{{Key.ID, 1}}));
    }
}

TEST_F(ActionsTest, AnEditorChildKeepsItsOwnKeys)
{
    std::map<int, int> Triggered;
    for (const auto &A : View().GetActionList())
        QObject::connect(A.get(), &QAction::triggered, A.get(), [&Triggered, ID = A->ID()] { ++Triggered[ID]; });
    auto *Editor = new QLineEdit(&Grid()); // a child of the grid, as an in-place editor is
    Editor->setText(QStringLiteral("abc"));
    ShowAndActivate();
    Editor->show();
    Editor->setFocus();
    // Focus arrives through the event loop, so the test waits for it. Keys sent earlier would not
    // show how a focused editor behaves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Editor->hasFocus(); }));
    // Placing the cursor drops any selection, so the selected text checked below can come only
    // from Ctrl+A.
    Editor->setCursorPosition(0);
    // Ctrl+A and Delete are bound in the grid too. A focused QLineEdit claims its own editing keys
    // before the shortcuts are tried, so here they select and erase text.
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Editor->selectedText(), QStringLiteral("abc"));
    QTest::keyClick(Editor, Qt::Key_Delete);
    EXPECT_EQ(Editor->text(), QString());
    EXPECT_TRUE(Triggered.empty());
    // All five rows are still there, so Delete erased the editor's text and removed no row.
    EXPECT_EQ(Model.GetRowCount(TModelIndex::Null()), 5);
    // Elsewhere in the grid the same keys are the grid's.
    QTest::keyClick(Editor, Qt::Key_F, Qt::ControlModifier);
    // QLineEdit has no use for Ctrl+F, so the key goes on to the grid's action, whose shortcut
    // context takes in the grid's child widgets.
    EXPECT_EQ(Triggered[FilterAction], 1);
}

TEST_F(ActionsTest, HandlersActOnTheFocusedColumnWithoutAMenu)
{
    // Accepts either a reported move or a focus that is already on column 1, as the rest of the
    // test needs only the outcome.
    ASSERT_TRUE(View().SetFocusedColumnIndex(1, {}, {}) || View().GetFocusedColumnIndex() == 1);
    TKestGridColumnBase *Column = View().GetColumn(1);
    // No menu is open, so the handler has no menu context and falls back to the focused column.
    Action(SortDescendingAction)->trigger();
    EXPECT_EQ(View().GetColumnSortOrder(Column), SortDescending);
    Action(SortNoneAction)->trigger();
    EXPECT_EQ(View().GetColumnSortOrder(Column), SortNone);
    Action(GroupByColumnAction)->trigger();
    ASSERT_EQ(View().GetGroupColumnCount(), 1);
    EXPECT_EQ(View().GetGroupColumnByIndex(0), Column);
    // Ungrouped again before the hide command, so that a group on this column found by the loop
    // below could come only from the later trigger.
    View().ClearGrouping();

    Action(HideColumnAction)->trigger();
    EXPECT_FALSE(Column->IsVisible());
    // An invisible column is left alone, wherever the focus went.
    View().SetFocusedColumnIndex(1, {}, {});
    Action(SortAscendingAction)->trigger();
    Action(GroupByColumnAction)->trigger();
    EXPECT_EQ(View().GetColumnSortOrder(Column), SortNone);
    for (int G = 0; G < View().GetGroupColumnCount(); ++G)
        EXPECT_NE(View().GetGroupColumnByIndex(G), Column);

    // The starting value is read rather than assumed, so the test checks that the command flips
    // the option whatever its default is.
    const bool Header = View().GetOptions()->GetGroupsHeader();
    Action(GroupByBoxAction)->trigger();
    EXPECT_EQ(View().GetOptions()->GetGroupsHeader(), !Header);
}

TEST_F(ActionsTest, MenuCommandsActOnTheCellTheMenuWasOpenedOn)
{
    ShowAndActivate();
    // The probe sits on row 2 and column 2, away from column 1, which is checked as untouched. As
    // a local it is destroyed before the fixture's grid.
    TCellProbe Cell(Grid().RootGP(), View().GetRow(2), 2);
    TKestGraphicPrimitive *Seen = nullptr;
    TriggerFromMenu(AlignRightAction, &Seen);
    // Seen was read while the menu was open. The context is the probe itself, not a copy of its
    // row and column.
    EXPECT_EQ(Seen, &Cell);
    EXPECT_EQ(View().GetMenuContext(), nullptr) << "cleared when the menu closed";
    EXPECT_EQ(View().GetColumn(2)->GetTextAlignment(), taRightJustify);
    EXPECT_EQ(View().GetColumn(1)->GetTextAlignment(), taLeftJustify);

    TriggerFromMenu(DeleteRowAction);
    // Stops here if the count is wrong, since the loop below would also pass on a model that had
    // lost its rows some other way.
    ASSERT_EQ(Model.GetRowCount(TModelIndex::Null()), 4);
    for (const auto &Row : Model.AllRows())
        EXPECT_NE(Row[0], Variant(2)) << "the cell's row went";
    // A cell is no header: the sort commands have no column there.
    TriggerFromMenu(SortAscendingAction);
    EXPECT_EQ(View().GetColumnSortOrder(View().GetColumn(2)), SortNone);
}

TEST_F(ActionsTest, RemoveRowsRemovesTheRowsAsked)
{
    // Swallows whatever messages the view sends. This test judges by the return values and the
    // rows left.
    TKestScopedMessageHook Hook([](TKestMessageKind, const QString &) {});
    const int Last = View().GetRowCount() - 1;
    // Last is 4 and three rows are asked for, but only row 4 exists from there on. The request is
    // cut to one row and still counts as a success.
    EXPECT_TRUE(View().RemoveRows(Last, 3)) << "from the last row only that row goes";
    EXPECT_EQ(Model.GetRowCount(TModelIndex::Null()), 4);
    EXPECT_EQ(Model.AllRows().back()[0], Variant(3));

    // Several rows at once: the rows shown at 1, 2 and 3, however the model renumbers.
    ASSERT_TRUE(View().RemoveRows(1, 3));
    ASSERT_EQ(Model.GetRowCount(TModelIndex::Null()), 1);
    // Rows 0 to 3 were left, and removing those shown at 1, 2 and 3 leaves only 0. Going upwards
    // by a fixed model index would skip rows, as each removal shifts the later ones down.
    EXPECT_EQ(Model.AllRows()[0][0], Variant(0));
    EXPECT_FALSE(View().RemoveRows(5, 1)) << "no such row";
    // Asking for no rows gives false, just like an index past the end, and removes nothing.
    EXPECT_FALSE(View().RemoveRows(0, 0));
    EXPECT_EQ(Model.GetRowCount(TModelIndex::Null()), 1);
}

TEST(ActionsRemoveTest, RefusalsAndSubmitFailuresAreReported)
{
    QStringList Messages;
    // The hook writes into Messages, which is declared first and so outlives it.
    TKestScopedMessageHook Hook([&Messages](TKestMessageKind, const QString &Text) { Messages << Text; });
    {
        TRefusingModel Model(3, Rows(3));
        TGridTestGrid Test(&Model);
        EXPECT_FALSE(Test.View().RemoveRow(0));
        EXPECT_EQ(Messages, QStringList{QStringLiteral("Error: Data Error. Can't remove the row.")});
        // A refused removal ends before the submit, so the user sees one message and the model
        // gets no call to store anything.
        EXPECT_EQ(Model.SubmitCalls, 0);
    }
    Messages.clear();
    TMemoryTestModel Model(3, Rows(3));
    // This model does remove rows, so the failure comes from the submit alone. RemoveRow must then
    // return false and report the reason along with its own text.
    Model.SubmitSucceeds = false;
    TGridTestGrid Test(&Model);
    EXPECT_FALSE(Test.View().RemoveRow(0));
    EXPECT_EQ(Messages,
              QStringList{QStringLiteral("Error: Data Error. Can't submit data to the data model. Error: disk full")});
}

// A model of fixed records, as the showcases' in-memory ones: removing a row is a
// programming error there.
class TFixedRowsModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    // Tells the view beforehand that removal is not possible, while TRefusingModel shows it only
    // when asked to remove.
    bool CanRemoveRows(const TModelIndex &) override { return false; }
    // Both removal calls throw, so a path that skips the CanRemoveRows check shows up as an
    // exception rather than a quiet false.
    bool RemoveRows(int, int, const TModelIndex &) override { throw EAssertionFailure(__FILE__, __LINE__); }
    bool RemoveRow(int, const TModelIndex &) override { throw EAssertionFailure(__FILE__, __LINE__); }
};

TEST(ActionsRemoveTest, AModelThatCannotRemoveRowsIsOfferedNoRemoval)
{
    QStringList Messages;
    TKestScopedMessageHook Hook([&Messages](TKestMessageKind, const QString &Text) { Messages << Text; });
    TFixedRowsModel Model(3, Rows(3));
    TGridTestGrid Test(&Model);
    Test.View().CreateActions();
    TKestAction *Remove = TKestGridViewBase::FindActionByID(Test.View().GetActionList(), DeleteRowAction);
    EXPECT_FALSE(Test.View().CanRemoveRows());
    // Checked before the menu states are updated: the action has to be disabled from its creation,
    // as the Delete key works without a menu.
    EXPECT_FALSE(Remove->isEnabled());
    UpdateGridContextMenuStates(Test.View(), nullptr);
    EXPECT_FALSE(Remove->isEnabled()) << "the context menu shows it disabled";

    Test.Grid().show();
    QApplication::setActiveWindow(&Test.Grid());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Test.Grid()));
    Test.Grid().setFocus();
    // The key press goes through the disabled action. If it reached the model, the override would
    // throw.
    EXPECT_NO_THROW(QTest::keyClick(&Test.Grid(), Qt::Key_Delete));
    EXPECT_FALSE(Test.View().RemoveRow(0)) << "a program's call does nothing either";
    EXPECT_EQ(Model.GetRowCount(TModelIndex::Null()), 3);
    // Not offering removal is silent, unlike a refusal by the model, which is reported.
    EXPECT_TRUE(Messages.empty()) << Messages.join(QLatin1Char('\n')).toStdString();

    TMemoryTestModel Other(3, Rows(3));
    // Changing the model must refresh the action on its own; no menu update is called in between.
    Test.View().SetModel(&Other);
    EXPECT_TRUE(Remove->isEnabled()) << "a model that removes rows enables it again";
    // Other is declared after Test and so is destroyed first. Clearing the model here also leaves
    // the grid without a pointer to it.
    Test.View().SetModel(nullptr);
    EXPECT_FALSE(Remove->isEnabled());
}

TEST_F(ActionsTest, FilterPanelShowAndHide)
{
    TKestGridFilterPanelPrimitive *Panel = View().GetLayout()->FilterPanel();
    ASSERT_NE(Panel, nullptr);
    View().ShowFilterPanel();
    EXPECT_TRUE(Panel->GetVisibility());
    EXPECT_TRUE(View().GetFilter()->IsActive());

    // The counter is read after the panel was shown, so the + 1 below covers the hide call alone.
    const int Cleared = View().ClearColumnFiltersCalls;
    // The history window is opened first so that hiding the panel has something to close.
    Panel->SetHistoryWindowVisible(true);
    View().HideFilterPanel();
    EXPECT_FALSE(Panel->GetVisibility());
    EXPECT_FALSE(Panel->IsHistoryWindowVisible());
    EXPECT_FALSE(View().GetFilter()->IsActive());
    EXPECT_EQ(View().ClearColumnFiltersCalls, Cleared + 1);
}

// A filter dialog that answers as scripted and records what the view asked of it.
class TScriptedFilterDialog : public TKestGridFilterDialogAbstract
{
public:
    // Kept outside the dialog because the view owns the dialog and may free it. The counts,
    // Destroyed above all, have to be readable after that.
    struct TScript
    {
        bool Confirm = true;
        int Created = 0;
        int Executed = 0;
        int Destroyed = 0;
        // Starts at (-1, -1), which differs from the position the test expects, so a dialog that
        // was never moved is noticed.
        TPoint MovedTo{-1, -1};
        TKestGridFilterGroupCondition *GivenCondition = nullptr;
    };

    TScriptedFilterDialog(TScript &Script, TKestGridFilter &Filter, TKestGridFilterGroupCondition *Condition)
        : FScript(Script), FCondition(std::make_unique<TKestGridFilterGroupCondition>(&Filter))
    {
        ++FScript.Created;
        FScript.GivenCondition = Condition;
        // The scripted answer is "column 0 greater than 2". With column 0 holding 0 to 4, that
        // lets two rows through.
        FCondition->AddValue(0, DisplayRole, Variant(2), FilterGreater, FilterAnd);
    }
    ~TScriptedFilterDialog() override { ++FScript.Destroyed; }

    TSize SizeHint() override { return TSize(100, 40); }
    void MoveTo(const TPoint &ScreenPosition) override { FScript.MovedTo = ScreenPosition; }
    bool Execute() override
    {
        ++FScript.Executed;
        return FScript.Confirm;
    }
    // The condition stays the dialog's property and dies with it, so the view has to copy it to
    // keep it after the dialog is freed.
    TKestGridFilterGroupCondition *GetCondition() override { return FCondition.get(); }

private:
    TScript &FScript;
    std::unique_ptr<TKestGridFilterGroupCondition> FCondition;
};

class FilterDialogTest : public ActionsTest
{
protected:
    FilterDialogTest()
    {
        // A fixed 400 by 300 grid makes the centred dialog position computable: (400 - 100) / 2 =
        // 150 and (300 - 40) / 2 = 130 for the dialog's size hint of 100 by 40.
        Grid().setGeometry(0, 0, 400, 300);
        Grid().FitRootPrimitive();
        // The factory is shared by all views, so the previous one is kept and put back in the
        // destructor. Otherwise later tests would call a lambda that holds a dead fixture.
        FPrevious = TKestGridViewBase::SetFilterDialogFactory(
            [this](TKestGridViewBase &, TKestGridFilterGroupCondition *Condition, TKestCustomDataGrid &) {
                return std::make_unique<TScriptedFilterDialog>(Script, *View().GetFilter(), Condition);
            });
    }
    ~FilterDialogTest() override { TKestGridViewBase::SetFilterDialogFactory(std::move(FPrevious)); }

    TScriptedFilterDialog::TScript Script;

private:
    TKestGridFilterDialogFactory FPrevious;
};

TEST_F(FilterDialogTest, ConfirmingInstallsACopyWithHistoryAndShowsThePanel)
{
    Action(FilterAction)->trigger();
    EXPECT_EQ(Script.Created, 1);
    EXPECT_EQ(Script.GivenCondition, nullptr); // the filter was empty
    const TPoint Origin = View().GetLayout()->MapToGlobal(TPoint(0, 0));
    EXPECT_EQ(Script.MovedTo, TPoint(Origin.X + 150, Origin.Y + 130)); // centred over the view
    EXPECT_EQ(Script.Destroyed, 1);                                    // hiding the panel freed it
    EXPECT_EQ(View().GetFilterDialog(), nullptr);

    TKestGridFilter *Filter = View().GetFilter();
    // The dialog is already destroyed at this point, so a condition that is still installed must
    // be the filter's own copy.
    ASSERT_NE(Filter->GetCondition(), nullptr);
    EXPECT_EQ(Filter->GetConditionCount(), 1);
    EXPECT_EQ(Filter->GetHistory().GetCount(), 1);
    EXPECT_TRUE(Filter->IsActive());
    EXPECT_TRUE(View().GetLayout()->FilterPanel()->GetVisibility());
    EXPECT_GE(View().FilterChangedCalls, 1);
    View().GetModelController()->Refresh(); // what a concrete view's FilterChanged does
    EXPECT_EQ(View().GetRowCount(), 2);     // rows 3 and 4 of 0..4 pass "> 2"

    // The next dialog starts from the installed condition.
    Script.Confirm = false;
    Action(FilterAction)->trigger();
    EXPECT_EQ(Script.GivenCondition, Filter->GetCondition());
}

TEST_F(FilterDialogTest, CancellingKeepsTheDialogOnlyWhileAFilterIsActive)
{
    Script.Confirm = false;
    Action(FilterAction)->trigger();
    EXPECT_EQ(Script.Destroyed, 1); // no active filter: freed
    EXPECT_FALSE(View().GetFilter()->IsActive());
    EXPECT_EQ(View().GetRowCount(), 5);

    // From here on the filter is active, which changes what cancelling does: the dialog is kept
    // instead of freed.
    View().GetFilter()->SetActive(true);
    Action(FilterAction)->trigger();
    Action(FilterAction)->trigger();
    // The first call created and freed one dialog, the second created another, and the third ran
    // that one again. That makes two created and three executed.
    EXPECT_EQ(Script.Created, 2); // kept and reused for the next call
    EXPECT_EQ(Script.Executed, 3);
    EXPECT_NE(View().GetFilterDialog(), nullptr);
    View().HideFilterPanel();
    EXPECT_EQ(View().GetFilterDialog(), nullptr);
}

TEST_F(FilterDialogTest, WithoutAFactoryTheCommandOpensNothing)
{
    // The setter returns the factory it replaces, here the fixture's. It is put back at the end,
    // before the fixture's destructor restores the one before it.
    const TKestGridFilterDialogFactory Factory = TKestGridViewBase::SetFilterDialogFactory(nullptr);
    Action(FilterAction)->trigger();
    EXPECT_EQ(View().GetFilterDialog(), nullptr);
    EXPECT_FALSE(View().GetFilter()->IsActive());
    TKestGridViewBase::SetFilterDialogFactory(Factory);
}

TEST_F(ActionsTest, FieldChooserShowAndHide)
{
    EXPECT_FALSE(View().IsFieldChooserVisible());
    Action(FieldChooserAction)->trigger();
    EXPECT_TRUE(View().IsFieldChooserVisible());
    View().HideFieldChooser();
    EXPECT_FALSE(View().IsFieldChooserVisible());
}
