// The view changed by program code while the user is inside it: every call that removes
// or replaces what the user is in (a column, a band, the model, the layout) x every state
// the user can be in (an editor with typed text, a quick customization popup, the field
// chooser, a header drag, a column resize, a rubber band, the context menu, the filter
// popup and the filter dialog), in both views. After each: no editor of a gone cell, the
// popups list only live items, no drag of a gone item, the keys work, and the layout
// round-trips.

#include "BandedTestGrid.h"

#include "KestDeleteManager.h"
#include "KestGridAction.h"
#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridFieldChooser.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFiltering.h"
#include "KestGridModelController.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridTableCells.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableRubberBand.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Column 2 lies in the second band of the banded grid, which holds C2 and C3, so RemoveBand(1)
// takes it while RemoveBand(0) and RemoveColumn(0) leave it. Changing either number or the band
// split also changes which removals in Removals() hit the edited cell.
constexpr int EditRow = 2;
constexpr int EditColumn = 2;
// Differs from the cell's starting text "r2c2", so finding it in the model proves that the edit
// was stored.
const QString Typed = QStringLiteral("typed");

enum class TState {
    Editor,
    ColumnPopup,
    BandPopup,
    FieldChooser,
    HeaderDrag,
    ColumnResize,
    RubberBand,
    FilterPopup,
    // Nested loops: the removal runs while they are open.
    ContextMenu,
    FilterDialog,
};

struct TStateCase
{
    // Shown in the failure trace and turned into part of the test's name, so two states need names
    // that still differ once spaces have become underscores.
    const char *Name;
    TState State;
};

// The test parameter is an index into this table, and its range is taken from std::size, so a new
// row is swept without further change. The state also needs a case in Enter, or a branch in
// RunInside together with IsNestedLoop.
const TStateCase States[] = {
    {"editor open", TState::Editor},     {"column popup", TState::ColumnPopup},  {"band popup", TState::BandPopup},
    {"field chooser", TState::FieldChooser}, {"header drag", TState::HeaderDrag},    {"column resize", TState::ColumnResize},
    {"rubber band", TState::RubberBand},     {"filter popup", TState::FilterPopup},  {"context menu", TState::ContextMenu},
    {"filter dialog", TState::FilterDialog},
};

// Chooses how the sweep enters a state: Enter returns with the state still standing, while these
// two block their caller until closed and so go through RunInside.
bool IsNestedLoop(TState State)
{
    return State == TState::ContextMenu || State == TState::FilterDialog;
}

// One shown grid of 20 rows and 4 columns, table or banded, plus a spare model of 5 rows to switch
// to. The sweep puts the user in with Enter or RunInside, removes something, checks
// ExpectInvariants, lets the user carry on with GoOn and checks again.
class TUnderUserGrid
{
public:
    // The comma operator evaluates the filtering initialization before either grid is built and
    // discards its result, so Banded alone picks the branch.
    explicit TUnderUserGrid(bool Banded)
        : FGrid((KestGridFilteringInitialization(), Banded) ? std::make_unique<TBandedTestGrid>(4, TextRows(20, 4))
                       : std::make_unique<TTableTestGrid>(4, TextRows(20, 4))),
          FOther(4, TextRows(5, 4))
    {
        // The cast gives null for the table view, which skips the bands. The added band gets index
        // 1 after the existing one, and moving C2 and C3 there leaves C0 and C1 in band 0.
        if (auto *B = BandedView()) {
            // "Band 1"(C0 C1) "B"(C2 C3)
            B->AddBand(QStringLiteral("B"));
            static_cast<TKestGridBandedTableColumn &>(FGrid->Column(2)).SetBandIndex(1);
            static_cast<TKestGridBandedTableColumn &>(FGrid->Column(3)).SetBandIndex(1);
        }
        // OpenEditor expects the active editor's widget to be a QLineEdit, so the columns are
        // given the string editor.
        for (int Index = 0; Index < 4; ++Index)
            FGrid->Column(Index).SetEditorType(StringEditorType);
        View().GetModelController()->SetShowWaitCursor(false);
        // The RubberBand state relies on both options: a drag across the rows has to start a
        // selection object.
        FGrid->Options().SetSelectionPolicy(MultiRowSelection);
        FGrid->Options().SetRubberBandSelection(true);
        FGrid->Grid().show();
        QApplication::setActiveWindow(&FGrid->Grid());
        FGrid->Grid().setFocus();
        // Enter and RunInside work out mouse points from header and row cells, so the cells have
        // to be laid out before the first state is entered.
        FGrid->Layout();
    }
    // The body of a destructor runs before the members are destroyed, so deletions still queued by
    // the removals are carried out while the grid and the spare model exist.
    ~TUnderUserGrid() { TDeleteManager::DeleteManagerInstance().Flush(); }

    TTableTestGrid &Grid() const { return *FGrid; }
    TKestGridTableView &View() const { return FGrid->View(); }
    TKestGridBandedTableView *BandedView() const { return dynamic_cast<TKestGridBandedTableView *>(&View()); }
    TMemoryTestModel &Other() { return FOther; }
    // Reads the grid's own model and not the one the view shows, so it still answers after
    // SetModel(nullptr) or a switch to the other model. Column is the model's index: once view
    // column 0 is removed, the edited value is still found under 2.
    QString Stored(int Row, int Column) const { return FGrid->Model().RowValues(Row)[size_t(Column)].ToString(); }

    TKestGridQuickCustomizationPopup *ColumnPopup() const { return View().TableHeader()->QuickColumnButton()->Popup(); }
    // Null in the table view, which has no bands; Enter, ExpectInvariants and GoOn test for that.
    TKestGridQuickCustomizationPopup *BandPopup() const
    {
        auto *B = BandedView();
        return B ? B->BandedHeader()->GetQuickBandButton()->Popup() : nullptr;
    }

    // Focuses (EditRow, EditColumn), opens its editor with Return and types.
    void OpenEditor() const
    {
        ASSERT_TRUE(View().SetCellFocus(EditRow, EditColumn, {}, {eaOtherMouseEvents}));
        FGrid->Layout();
        QTest::keyClick(&FGrid->Grid(), Qt::Key_Return);
        FGrid->Render();
        ASSERT_TRUE(View().IsEditing());
        auto *Edit = qobject_cast<QLineEdit *>(View().ActiveEditor()->GetCellWidget());
        ASSERT_NE(Edit, nullptr);
        // With the old text selected, the first key replaces it, giving "typed" and not
        // "r2c2typed".
        Edit->selectAll();
        QTest::keyClicks(Edit, Typed);
    }

    // Puts the user into State; false where the view has no such state.
    bool Enter(TState State) const
    {
        switch (State) {
        case TState::Editor:
            OpenEditor();
            return true;
        case TState::ColumnPopup:
            // The popup is shown directly and not through its header button, so its boxes are
            // brought up to date by hand first.
            ColumnPopup()->UpdateCheckBoxes();
            ColumnPopup()->show();
            return true;
        case TState::BandPopup:
            if (!BandPopup())
                return false;
            BandPopup()->UpdateCheckBoxes();
            BandPopup()->show();
            return true;
        case TState::FieldChooser:
            // Column 1 is hidden so that the chooser opens while a column is out of the view;
            // EditColumn stays shown for the removals to act on.
            FGrid->Column(1).SetVisible(false);
            FGrid->OpenFieldChooser();
            return true;
        // The three drag states return with the left button still down, so the removal meets a
        // drag in progress. The release comes later, in GoOn.
        case TState::HeaderDrag: {
            TKestCustomDataGrid &Control = FGrid->Grid();
            // The press lands 20 pixels into the header, away from the right edge that the
            // ColumnResize case grips, and the 40 pixel move then has to turn it into a drag.
            const TPoint From = FGrid->Column(EditColumn).HeaderCell()->MapToSite(TPoint(20, 8));
            Control.MouseMove({}, float(From.X), float(From.Y));
            Control.MouseDown(TMouseButton::mbLeft, {}, float(From.X), float(From.Y));
            Control.MouseMove({}, float(From.X + 40), float(From.Y + 2));
            return Control.GetDragDropObject() != nullptr;
        }
        case TState::ColumnResize: {
            const TKestGridTableColumnGraphic *Cell = FGrid->Column(EditColumn).HeaderCell();
            // Two pixels inside the right edge, so a header 100 wide is pressed at x = 98, where a
            // press sizes the column. The result is checked by type because a header drag would
            // also leave a drag object.
            const TPoint Edge = Cell->MapToSite(TPoint(Cell->GetWidth() - 2, 8));
            TKestCustomDataGrid &Control = FGrid->Grid();
            Control.MouseMove({}, float(Edge.X), float(Edge.Y));
            Control.MouseDown(TMouseButton::mbLeft, {}, float(Edge.X), float(Edge.Y));
            Control.MouseMove({}, float(Edge.X + 30), float(Edge.Y));
            return dynamic_cast<TKestGridTableColumnSizingObject *>(Control.GetDragDropObject()) != nullptr;
        }
        case TState::RubberBand: {
            TKestCustomDataGrid &Control = FGrid->Grid();
            const TPoint From = RowPoint(1), To = RowPoint(4);
            Control.MouseMove({}, float(From.X), float(From.Y));
            Control.MouseDown(TMouseButton::mbLeft, {}, float(From.X), float(From.Y));
            // Moves a quarter of the way at a time. Multiplying before dividing keeps the integer
            // steps from losing the end: over 50 pixels they fall at 12, 25, 37 and 50, so the
            // last one is exactly on To.
            for (int Step = 1; Step <= 4; ++Step)
                Control.MouseMove({}, float(From.X + (To.X - From.X) * Step / 4), float(From.Y + (To.Y - From.Y) * Step / 4));
            return dynamic_cast<TKestGridTableSelectionObject *>(Control.GetDragDropObject()) != nullptr;
        }
        case TState::FilterPopup: {
            TKestGraphicPrimitive *Button = FGrid->Column(EditColumn).HeaderCell()->FilterButton();
            const TPoint P = Button->MapToSite(TPoint(Button->GetWidth() / 2, Button->GetHeight() / 2));
            // The click is sent to the widget as Qt mouse events, and processEvents then runs what
            // is queued before the popup is looked up.
            QTest::mousePress(&FGrid->Grid(), Qt::LeftButton, {}, QPoint(P.X, P.Y));
            QTest::mouseRelease(&FGrid->Grid(), Qt::LeftButton, {}, QPoint(P.X, P.Y));
            QApplication::processEvents();
            return FGrid->Column(EditColumn).GetFilterPopup() != nullptr;
        }
        case TState::ContextMenu:
        case TState::FilterDialog:
            break;
        }
        return false;
    }

    // Opens the menu over EditColumn's header, or the filter dialog with a condition on
    // EditColumn, and runs Inside once its loop is up; the user then goes on there: the
    // menu's "hide this column" is chosen, the dialog's Ok pressed.
    bool RunInside(TState State, const std::function<void()> &Inside) const
    {
        // The timer is set before the call that blocks, so it fires from the nested loop that the
        // menu or dialog runs. The lambda may hold locals by reference because this frame stays
        // alive during that loop. Ran tells the caller whether the removal took place.
        bool Ran = false;
        QTimer::singleShot(0, [&] {
            Ran = true;
            // Shows that the lambda really runs with a menu or dialog up, and not before one has
            // opened.
            EXPECT_TRUE(QApplication::activePopupWidget() || QApplication::activeModalWidget());
            Inside();
            // Looked up only after Inside, since the removal may itself have closed the menu; the
            // dialog below is treated the same way. Whichever is still open must be closed here,
            // or its loop would not end and the test would hang.
            if (auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // A click hides the menu, then the action runs.
                TKestAction *Hide = TKestGridViewBase::FindActionByID(View().GetActionList(), HideColumnAction);
                Menu->hide();
                if (Hide && Hide->isEnabled())
                    Hide->trigger();
            }
            if (auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                Dialog->accept();
        });
        if (State == TState::ContextMenu) {
            const TKestGridTableColumnGraphic *Cell = FGrid->Column(EditColumn).HeaderCell();
            const TPoint At = Cell->MapToSite(TPoint(10, 8));
            // MapToSite gives a point in the grid, while the menu is opened at a screen position,
            // so the point is converted through the widget.
            const QPoint Screen = FGrid->Grid().mapToGlobal(QPoint(At.X, At.Y));
            View().ShowContextMenu(TPoint(Screen.x(), Screen.y()));
        } else {
            // Filters on "column 2 is not r1c2", which drops row 1 from the view. The dialog
            // therefore opens on a condition that names the very column some removals take away.
            auto Root = std::make_unique<TKestGridFilterGroupCondition>(View().GetFilter());
            Root->AddValue(EditColumn, DisplayRole, Variant(QStringLiteral("r1c2")), FilterNotEqual, FilterAnd);
            View().GetFilter()->SetCondition(std::move(Root), false);
            View().GetFilter()->SetActive(true);
            FGrid->Layout();
            View().ExecuteFilterDialog();
        }
        return Ran;
    }

    // What must hold whatever was removed: an open editor stands in a live, shown cell of a
    // listed column; each popup box names a listed item.
    void ExpectInvariants() const
    {
        TKestGridTableView &V = View();
        if (V.IsEditing()) {
            TKestGridColumnBase *Column = V.GetEditedColumn();
            ASSERT_NE(Column, nullptr);
            // The column is looked up by pointer in the view's list, so an editor left on a
            // removed column fails here even if another column now has its old index.
            EXPECT_GE(V.GetColumnListIndex(Column), 0);
            EXPECT_TRUE(V.IsColumnVisible(Column));
            EXPECT_EQ(Column, V.GetColumn(V.GetFocusedColumnIndex()));
        }
        for (TKestGridQuickCustomizationPopup *Popup : {ColumnPopup(), BandPopup()}) {
            if (!Popup)
                continue;
            // The list is taken afresh from the provider and compared by pointer with the column
            // each box holds. The failure message uses the box's own text, so it does not have to
            // read a column that may be gone.
            const std::vector<TKestGridColumnBase *> Fields = Popup->GetProvider()->GetFields();
            for (const TKestGridColumnCheckBox *Box : Popup->CheckBoxes())
                EXPECT_NE(std::find(Fields.begin(), Fields.end(), Box->GetColumn()), Fields.end())
                    << Box->text().toStdString();
        }
        if (BandedView()) {
            // The downcast holds because BandedView() is not null only when the constructor built
            // a TBandedTestGrid.
            EXPECT_EQ(static_cast<TBandedTestGrid &>(*FGrid).TreeFault(), QString());
        }
        // A filter popup stays only with a listed column.
        for (int Index = 0; Index < V.GetColumnCount(); ++Index) {
            auto *Column = dynamic_cast<TKestGridTableColumn *>(V.GetColumn(Index));
            if (auto *Popup = Column ? dynamic_cast<TKestGridFilterColumnPopup *>(Column->GetFilterPopup()) : nullptr) {
                EXPECT_EQ(Popup->GetColumn(), Column);
            }
        }
    }

    // The user goes on: the popups' boxes, the keys, the drag's release.
    void GoOn() const
    {
        for (TKestGridQuickCustomizationPopup *Popup : {ColumnPopup(), BandPopup()})
            if (Popup)
                for (TKestGridColumnCheckBox *Box : std::vector<TKestGridColumnCheckBox *>(Popup->CheckBoxes())) {
                    Box->click();
                    Box->click();
                }
        TKestCustomDataGrid &Control = FGrid->Grid();
        Control.MouseMove({}, 30, 30);
        // Ends the drag states that Enter left with the button down. In the other states it is a
        // release without a press, which must do no harm.
        Control.MouseUp(TMouseButton::mbLeft, {}, 30, 30);
        FGrid->Layout();
        FGrid->Render();
        // The first Escape leaves whatever is still open; the rest try to edit a cell, move down a
        // row and edit again. After RemoveColumns or SetModel(nullptr) there is nothing to edit,
        // and the keys only have to be survived.
        for (const Qt::Key Key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(&Control, Key);
        FGrid->Layout();
        FGrid->Render();
        View().HideEditor();
        View().StopEditing();
        // Some removals leave no columns or no rows, and then there is no cell (0, 0) to focus.
        if (View().GetColumnCount() > 0 && View().GetRowCount() > 0)
            View().SetCellFocus(0, 0, {}, {});
    }

private:
    // Centre of a cell in the given view row, in the same coordinates the mouse calls take. The
    // row must already be laid out.
    TPoint RowPoint(int Row) const
    {
        const PKestGridRow GridRow = View().GetModelController()->GetGridRow(Row);
        TKestGraphicPrimitive *Cell = View().GetRowsLayout()->GetCellGraphic(GridRow, 1);
        return Cell->MapToSite(TPoint(Cell->GetWidth() / 2, Cell->GetHeight() / 2));
    }

    std::unique_ptr<TTableTestGrid> FGrid;
    TMemoryTestModel FOther;
};

struct TRemovalCase
{
    const char *Name;
    // These entries use BandedView() without a null check, so the sweep must skip them for the
    // table view.
    bool BandedOnly;
    // The edit in EditColumn ends stored (the removal ends the edit as leaving the cell).
    bool StoresEdit;
    std::function<void(TUnderUserGrid &)> Remove;
};

// Makes the layout in a second grid of the same kind, so the grid under test is touched only by
// the load. Banded has to match the view that will read the bytes.
QByteArray LayoutWithoutEditColumn(bool Banded)
{
    TUnderUserGrid Source(Banded);
    Source.Grid().Column(EditColumn).SetVisible(false);
    Source.Grid().Layout();
    return SaveLayoutBytes(Source.Grid().Grid());
}

// The lambdas capture nothing and work only on the grid passed in, so the same entry can run
// directly or inside a nested loop. The other model has 5 rows, so row 2 exists there too; the
// typed text must still reach the old model.
std::vector<TRemovalCase> Removals()
{
    return {
        {"RemoveColumn of the edited column", false, true, [](TUnderUserGrid &G) { G.View().RemoveColumn(EditColumn); }},
        {"RemoveColumn of an earlier column", false, false, [](TUnderUserGrid &G) { G.View().RemoveColumn(0); }},
        {"RemoveColumns", false, true, [](TUnderUserGrid &G) { G.View().RemoveColumns(); }},
        {"SetModel(nullptr)", false, true, [](TUnderUserGrid &G) { G.View().SetModel(nullptr); }},
        {"SetModel(other)", false, true, [](TUnderUserGrid &G) { G.View().SetModel(&G.Other()); }},
        {"layout load hiding the column", false, true,
         [](TUnderUserGrid &G) {
             const bool Banded = G.BandedView() != nullptr;
             ASSERT_TRUE(LoadLayoutBytes(G.Grid().Grid(), LayoutWithoutEditColumn(Banded)))
                 << G.Grid().Grid().GetLayoutError().toStdString();
         }},
        {"SetDataSource(nullptr)", false, true, [](TUnderUserGrid &G) { G.View().SetDataSource(nullptr); }},
        {"model reset", false, false, [](TUnderUserGrid &G) { G.Grid().Model().Reset(); }},
        {"RemoveBand of the edited column's band", true, true, [](TUnderUserGrid &G) { G.BandedView()->RemoveBand(1); }},
        {"RemoveBand of another band", true, false, [](TUnderUserGrid &G) { G.BandedView()->RemoveBand(0); }},
        {"RemoveBands", true, true, [](TUnderUserGrid &G) { G.BandedView()->RemoveBands(); }},
    };
}

// Gives each removal a new grid, so one cannot affect the next. The table view runs 8 of the 11
// removals and the banded view all 11. A failed ASSERT leaves the function, and the removals after
// it are not run for that state.
void SweepRemovals(bool Banded, const TStateCase &State)
{
    for (const TRemovalCase &Removal : Removals()) {
        if (Removal.BandedOnly && !Banded)
            continue;
        SCOPED_TRACE(std::string(Banded ? "banded, " : "table, ") + Removal.Name + ", " + State.Name);
        TUnderUserGrid G(Banded);
        const auto RemoveAndCheck = [&] {
            Removal.Remove(G);
            // Laying out and painting before the check makes the view rebuild and draw from what
            // is left, which is where a leftover reference to a removed item would show.
            G.Grid().Layout();
            G.Grid().Render();
            G.ExpectInvariants();
        };
        if (IsNestedLoop(State.State)) {
            EXPECT_TRUE(G.RunInside(State.State, RemoveAndCheck));
        } else {
            const bool Entered = G.Enter(State.State);
            // The table view has no band popup and Enter has returned false, so this skip must
            // come before the assertion.
            if (State.State == TState::BandPopup && !Banded)
                continue;
            ASSERT_TRUE(Entered);
            RemoveAndCheck();
        }
        // Only the Editor state has typed text to look for. Where StoresEdit is false, nothing is
        // claimed here about the edit; the tests below cover an earlier column's removal.
        if (State.State == TState::Editor && Removal.StoresEdit) {
            EXPECT_FALSE(G.View().IsEditing());
            EXPECT_EQ(G.Stored(EditRow, EditColumn), Typed);
        }
        G.GoOn();
        G.ExpectInvariants();
        // Saves what is left, loads it back into the same view and saves again; equal bytes mean
        // that the load lost and added nothing.
        const QByteArray Saved = SaveLayoutBytes(G.Grid().Grid());
        ASSERT_TRUE(LoadLayoutBytes(G.Grid().Grid(), Saved)) << G.Grid().Grid().GetLayoutError().toStdString();
        EXPECT_EQ(SaveLayoutBytes(G.Grid().Grid()), Saved);
    }
}

} // namespace

// One state of the user in one view x every removal.
class ViewChangedUnderUserSweep : public ::testing::TestWithParam<std::tuple<bool, size_t>>
{
};

TEST_P(ViewChangedUnderUserSweep, EveryRemovalLeavesTheViewSound)
{
    SweepRemovals(std::get<0>(GetParam()), States[std::get<1>(GetParam())]);
}

// Two views by ten states give 20 tests, each running its own set of removals.
INSTANTIATE_TEST_SUITE_P(BothViews, ViewChangedUnderUserSweep,
                         testing::Combine(testing::Bool(), testing::Range(size_t(0), std::size(States))),
                         [](const testing::TestParamInfo<ViewChangedUnderUserSweep::ParamType> &Info) {
                             std::string Name = std::get<0>(Info.param) ? "Banded_" : "Table_";
                             // Test names may hold only letters, digits and underscores, so
                             // "editor open" becomes "Banded_editor_open". The cast is needed
                             // because std::isalnum is undefined for negative char values.
                             for (const char C : std::string(States[std::get<1>(Info.param)].Name))
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             return Name;
                         });

// An earlier column's removal leaves the focus, and an open editor, on their column: the
// value typed is stored there, and the next key moves from there.
TEST(ViewChangedUnderUser, TheFocusKeepsItsColumnWhenAnEarlierOneGoes)
{
    for (const bool Banded : {false, true})
        for (const bool Editing : {false, true}) {
            SCOPED_TRACE(std::string(Banded ? "banded" : "table") + (Editing ? ", editing" : ""));
            TUnderUserGrid G(Banded);
            // Kept as a pointer because the index moves: after column 0 goes, the same column is
            // found at 1 instead of 2.
            TKestGridColumnBase *Focused = G.View().GetColumn(EditColumn);
            if (Editing)
                G.OpenEditor();
            else
                ASSERT_TRUE(G.View().SetCellFocus(EditRow, EditColumn, {}, {}));
            int Changes = 0;
            // Attached after the focus is set, so it counts only what the removal causes. The
            // focused index drops from 2 to 1, yet no event may come, as the focused column is the
            // same.
            G.View().OnFocusColumnChange = [&Changes](TKestGridViewBase *, int, int) { ++Changes; };
            ASSERT_TRUE(G.View().RemoveColumn(0));
            G.Grid().Layout();
            EXPECT_EQ(G.View().GetColumn(G.View().GetFocusedColumnIndex()), Focused);
            EXPECT_EQ(Changes, 0);
            EXPECT_EQ(G.View().IsEditing(), Editing);
            if (Editing) {
                EXPECT_EQ(G.View().GetEditedColumn(), Focused);
                QTest::keyClick(&G.Grid().Grid(), Qt::Key_Return);
                // The model keeps its four columns, so the value is still read at index 2 although
                // the view now shows that column at 1.
                EXPECT_EQ(G.Stored(EditRow, EditColumn), Typed);
                EXPECT_EQ(G.View().GetColumn(G.View().GetFocusedColumnIndex()), Focused);
            }
        }
}

// A removal that cannot store the value (the column refuses it) drops it rather than
// keep an editor for a cell that goes; other records are untouched.
TEST(ViewChangedUnderUser, ARefusedValueIsDroppedWhenItsColumnGoes)
{
    for (const bool Banded : {false, true}) {
        SCOPED_TRACE(Banded ? "banded" : "table");
        TUnderUserGrid G(Banded);
        // Marking the event as handled refuses to end the edit, so the removal cannot store the
        // text. It is set before the editor opens, to be in place for any attempt to stop.
        G.View().OnEditorBeforeStop = [](TKestGridViewBase *, TKestGridEditorEventArgs &Args) { Args.SetHandled(true); };
        G.OpenEditor();
        ASSERT_TRUE(G.View().RemoveColumn(EditColumn));
        G.Grid().Layout();
        G.Grid().Render();
        EXPECT_FALSE(G.View().IsEditing());
        // Row 2 must still read "r2c2", which shows the text was dropped; its neighbours show it
        // was not written to another record instead.
        for (int Row = 0; Row < 5; ++Row)
            EXPECT_EQ(G.Stored(Row, EditColumn), QStringLiteral("r%1c%2").arg(Row).arg(EditColumn)) << Row;
    }
}
