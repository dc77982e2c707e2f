// The view changed by program code while the user is inside it: every call that removes
// or replaces what the user is in (a column, a band, the model, the layout) x every state
// the user can be in (an editor with typed text, a quick customization popup, the field
// chooser, a header drag), in both views. After each: no editor of a gone cell, the popups
// list only live items, the keys work, and the layout round-trips.

#include "BandedTestGrid.h"

#include "KestDeleteManager.h"
#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridFieldChooser.h"
#include "KestGridModelController.h"
#include "KestGridPrimitiveAccess.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int EditRow = 2;
constexpr int EditColumn = 2;
const QString Typed = QStringLiteral("typed");

enum class TState { Editor, ColumnPopup, BandPopup, FieldChooser, HeaderDrag };

struct TStateCase
{
    const char *Name;
    TState State;
};

const TStateCase States[] = {
    {"editor open", TState::Editor},     {"column popup", TState::ColumnPopup},  {"band popup", TState::BandPopup},
    {"field chooser", TState::FieldChooser}, {"header drag", TState::HeaderDrag},
};

class TUnderUserGrid
{
public:
    explicit TUnderUserGrid(bool Banded)
        : FGrid(Banded ? std::make_unique<TBandedTestGrid>(4, TextRows(20, 4))
                       : std::make_unique<TTableTestGrid>(4, TextRows(20, 4))),
          FOther(4, TextRows(5, 4))
    {
        if (auto *B = BandedView()) {
            // "Band 1"(C0 C1) "B"(C2 C3)
            B->AddBand(QStringLiteral("B"));
            static_cast<TKestGridBandedTableColumn &>(FGrid->Column(2)).SetBandIndex(1);
            static_cast<TKestGridBandedTableColumn &>(FGrid->Column(3)).SetBandIndex(1);
        }
        for (int Index = 0; Index < 4; ++Index)
            FGrid->Column(Index).SetEditorType(StringEditorType);
        FGrid->Grid().show();
        QApplication::setActiveWindow(&FGrid->Grid());
        FGrid->Grid().setFocus();
        FGrid->Layout();
    }
    ~TUnderUserGrid() { TDeleteManager::DeleteManagerInstance().Flush(); }

    TTableTestGrid &Grid() const { return *FGrid; }
    TKestGridTableView &View() const { return FGrid->View(); }
    TKestGridBandedTableView *BandedView() const { return dynamic_cast<TKestGridBandedTableView *>(&View()); }
    TMemoryTestModel &Other() { return FOther; }
    QString Stored(int Row, int Column) const { return FGrid->Model().RowValues(Row)[size_t(Column)].ToString(); }

    TKestGridQuickCustomizationPopup *ColumnPopup() const { return View().TableHeader()->QuickColumnButton()->Popup(); }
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
            FGrid->Column(1).SetVisible(false);
            FGrid->OpenFieldChooser();
            return true;
        case TState::HeaderDrag: {
            TKestCustomDataGrid &Control = FGrid->Grid();
            const TPoint From = FGrid->Column(EditColumn).HeaderCell()->MapToSite(TPoint(20, 8));
            Control.MouseMove({}, float(From.X), float(From.Y));
            Control.MouseDown(TMouseButton::mbLeft, {}, float(From.X), float(From.Y));
            Control.MouseMove({}, float(From.X + 40), float(From.Y + 2));
            return Control.GetDragDropObject() != nullptr;
        }
        }
        return false;
    }

    // What must hold whatever was removed: an open editor stands in a live, shown cell of a
    // listed column; each popup box names a listed item.
    void ExpectInvariants() const
    {
        TKestGridTableView &V = View();
        if (V.IsEditing()) {
            TKestGridColumnBase *Column = V.GetEditedColumn();
            ASSERT_NE(Column, nullptr);
            EXPECT_GE(V.GetColumnListIndex(Column), 0);
            EXPECT_TRUE(V.IsColumnVisible(Column));
            EXPECT_EQ(Column, V.GetColumn(V.GetFocusedColumnIndex()));
        }
        for (TKestGridQuickCustomizationPopup *Popup : {ColumnPopup(), BandPopup()}) {
            if (!Popup)
                continue;
            const std::vector<TKestGridColumnBase *> Fields = Popup->GetProvider()->GetFields();
            for (const TKestGridColumnCheckBox *Box : Popup->CheckBoxes())
                EXPECT_NE(std::find(Fields.begin(), Fields.end(), Box->GetColumn()), Fields.end())
                    << Box->text().toStdString();
        }
        if (BandedView()) {
            EXPECT_EQ(static_cast<TBandedTestGrid &>(*FGrid).TreeFault(), QString());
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
        Control.MouseUp(TMouseButton::mbLeft, {}, 5, 5);
        FGrid->Layout();
        FGrid->Render();
        for (const Qt::Key Key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(&Control, Key);
        FGrid->Layout();
        FGrid->Render();
        View().HideEditor();
        View().StopEditing();
        if (View().GetColumnCount() > 0 && View().GetRowCount() > 0)
            View().SetCellFocus(0, 0, {}, {});
    }

private:
    std::unique_ptr<TTableTestGrid> FGrid;
    TMemoryTestModel FOther;
};

struct TRemovalCase
{
    const char *Name;
    bool BandedOnly;
    // The edit in EditColumn ends stored (the removal ends the edit as leaving the cell).
    bool StoresEdit;
    std::function<void(TUnderUserGrid &)> Remove;
};

QByteArray LayoutWithoutEditColumn(bool Banded)
{
    TUnderUserGrid Source(Banded);
    Source.Grid().Column(EditColumn).SetVisible(false);
    Source.Grid().Layout();
    return SaveLayoutBytes(Source.Grid().Grid());
}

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
        {"model reset", false, false, [](TUnderUserGrid &G) { G.Grid().Model().Reset(); }},
        {"RemoveBand of the edited column's band", true, true, [](TUnderUserGrid &G) { G.BandedView()->RemoveBand(1); }},
        {"RemoveBand of another band", true, false, [](TUnderUserGrid &G) { G.BandedView()->RemoveBand(0); }},
        {"RemoveBands", true, true, [](TUnderUserGrid &G) { G.BandedView()->RemoveBands(); }},
    };
}

void SweepRemovals(bool Banded)
{
    for (const TRemovalCase &Removal : Removals()) {
        if (Removal.BandedOnly && !Banded)
            continue;
        for (const TStateCase &State : States) {
            SCOPED_TRACE(std::string(Banded ? "banded, " : "table, ") + Removal.Name + ", " + State.Name);
            TUnderUserGrid G(Banded);
            if (!G.Enter(State.State))
                continue;
            Removal.Remove(G);
            G.Grid().Layout();
            G.Grid().Render();
            G.ExpectInvariants();
            if (State.State == TState::Editor && Removal.StoresEdit) {
                EXPECT_FALSE(G.View().IsEditing());
                EXPECT_EQ(G.Stored(EditRow, EditColumn), Typed);
            }
            G.GoOn();
            G.ExpectInvariants();
            const QByteArray Saved = SaveLayoutBytes(G.Grid().Grid());
            ASSERT_TRUE(LoadLayoutBytes(G.Grid().Grid(), Saved)) << G.Grid().Grid().GetLayoutError().toStdString();
            EXPECT_EQ(SaveLayoutBytes(G.Grid().Grid()), Saved);
        }
    }
}

} // namespace

TEST(ViewChangedUnderUser, EveryRemovalInEveryStateOfTheTableView)
{
    SweepRemovals(false);
}

TEST(ViewChangedUnderUser, EveryRemovalInEveryStateOfTheBandedView)
{
    SweepRemovals(true);
}

// An earlier column's removal leaves the focus, and an open editor, on their column: the
// value typed is stored there, and the next key moves from there.
TEST(ViewChangedUnderUser, TheFocusKeepsItsColumnWhenAnEarlierOneGoes)
{
    for (const bool Banded : {false, true})
        for (const bool Editing : {false, true}) {
            SCOPED_TRACE(std::string(Banded ? "banded" : "table") + (Editing ? ", editing" : ""));
            TUnderUserGrid G(Banded);
            TKestGridColumnBase *Focused = G.View().GetColumn(EditColumn);
            if (Editing)
                G.OpenEditor();
            else
                ASSERT_TRUE(G.View().SetCellFocus(EditRow, EditColumn, {}, {}));
            int Changes = 0;
            G.View().OnFocusColumnChange = [&Changes](TKestGridViewBase *, int, int) { ++Changes; };
            ASSERT_TRUE(G.View().RemoveColumn(0));
            G.Grid().Layout();
            EXPECT_EQ(G.View().GetColumn(G.View().GetFocusedColumnIndex()), Focused);
            EXPECT_EQ(Changes, 0);
            EXPECT_EQ(G.View().IsEditing(), Editing);
            if (Editing) {
                EXPECT_EQ(G.View().GetEditedColumn(), Focused);
                QTest::keyClick(&G.Grid().Grid(), Qt::Key_Return);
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
        G.View().OnEditorBeforeStop = [](TKestGridViewBase *, TKestGridEditorEventArgs &Args) { Args.SetHandled(true); };
        G.OpenEditor();
        ASSERT_TRUE(G.View().RemoveColumn(EditColumn));
        G.Grid().Layout();
        G.Grid().Render();
        EXPECT_FALSE(G.View().IsEditing());
        for (int Row = 0; Row < 5; ++Row)
            EXPECT_EQ(G.Stored(Row, EditColumn), QStringLiteral("r%1c%2").arg(Row).arg(EditColumn)) << Row;
    }
}
