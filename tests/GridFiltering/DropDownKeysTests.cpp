// Keys pressed in an open drop-down stay in it. Every key of the table view's key table and
// every shortcut of the grid's actions, pressed in the date editor's calendar, the lookup
// editor's list, the memo and picture combos' popups and the column filter popup, leaves
// the grid as it was: no record removed, no column sorted, grouped or zoomed, no dialog
// and no message (an assertion among them), and the editor still open. Delete in an open
// editor whose control has no use for it removes nothing either.

#include "FilterTestSupport.h"

#include "GridEditors/PictureTestSupport.h"
#include "GridModel/MemoryTestModel.h"
#include "KestComboEdit.h"
#include "KestDateTime.h"
#include "KestGridAction.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridEditor.h"
#include "KestGridModelDataBinding.h"
#include "KestMessageHook.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace DropDownKeysCases {

enum { DateColumn, LookupColumn, MemoColumn, PictureColumn, NumberColumn, ColumnCount };
constexpr int EditRow = 2;

std::vector<TMemoryTestModel::TRow> Rows()
{
    std::vector<TMemoryTestModel::TRow> Result;
    for (int Row = 0; Row < 6; ++Row)
        Result.push_back({Variant::FromDateTime(EncodeDate(2024, 1, 5 + Row)), Variant(Row % 2 ? 10 : 30),
                          Variant(QStringLiteral("memo %1").arg(Row)), Variant(EncodedPicture(8, 4 + Row)),
                          Variant(100 - Row)});
    return Result;
}

struct TKey
{
    std::string Name;
    QKeyCombination Combination;
};

// A press and a release of Key on Target, through the shortcut map as a real key is.
void Press(QWidget *Target, const TKey &Key, bool &Dialog)
{
    QTimer Watch;
    Watch.setInterval(5);
    QObject::connect(&Watch, &QTimer::timeout, &Watch, [&Dialog] {
        if (auto *Modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            Dialog = true;
            Modal->reject();
        }
    });
    Watch.start();
    // With its own text: QTest has none for some keys (Select, Execute).
    const QString Text = Key.Combination.key() == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QTest::sendKeyEvent(QTest::Click, Target, Key.Combination.key(), Text, Key.Combination.keyboardModifiers());
    QApplication::processEvents();
}

// The key table's keys, then every shortcut of the grid's actions.
std::vector<TKey> SweptKeys(const TKestGridViewBase &View)
{
    std::vector<TKey> Keys = {
        {"Tab", Qt::Key_Tab},        {"Shift+Tab", Qt::ShiftModifier | Qt::Key_Backtab},
        {"Page Up", Qt::Key_PageUp}, {"Page Down", Qt::Key_PageDown},
        {"Home", Qt::Key_Home},      {"End", Qt::Key_End},
        {"Left", Qt::Key_Left},      {"Right", Qt::Key_Right},
        {"Up", Qt::Key_Up},          {"Down", Qt::Key_Down},
        {"F2", Qt::Key_F2},          {"Ctrl+Space", Qt::ControlModifier | Qt::Key_Space},
        {"Select", Qt::Key_Select},  {"Execute", Qt::Key_Execute},
        {"Ctrl+A", Qt::ControlModifier | Qt::Key_A},
    };
    for (const auto &Action : View.GetActionList())
        for (const QKeySequence &Shortcut : Action->shortcuts())
            Keys.push_back({Action->text().toStdString() + " " + Shortcut.toString().toStdString(), Shortcut[0]});
    // Last, as they may close the drop-down (their meaning there).
    Keys.push_back({"Return", Qt::Key_Return});
    Keys.push_back({"Escape", Qt::Key_Escape});
    return Keys;
}

class DropDownKeys : public ::testing::Test
{
protected:
    DropDownKeys()
    {
        Grid.Column(DateColumn).SetEditorType(DateEditorType);
        Grid.Column(LookupColumn).SetEditorType(LookupComboBoxEditorType);
        Grid.Column(MemoColumn).SetEditorType(ComboBoxMemoEditorType);
        Grid.Column(PictureColumn).SetEditorType(ComboBoxPictureEditorType);
        Grid.Column(NumberColumn).SetEditorType(NumericEditorType);
        TKestGridModelDataBinding *Binding = Grid.Column(LookupColumn).GetDataBinding();
        Binding->SetRelationModel(std::make_unique<TMemoryTestModel>(
                                      2, std::vector<TMemoryTestModel::TRow>{{Variant(10), Variant("ten")},
                                                                            {Variant(30), Variant("thirty")}}),
                                  TModelIndex::Null());
        Binding->SetRelationMode(ForeignKeyRelation);
        Binding->SetForeignKey(0, DisplayRole, EditRole);
        Binding->SetRoleMapping(DisplayRole, 1, DisplayRole);
        Grid.Grid().setFocus();
    }

    // Opens the editor of Column on the edit row; its control.
    QWidget *OpenEditor(int Column)
    {
        View().HideEditor();
        View().SetCellFocus(EditRow, Column, {}, {eaOtherMouseEvents});
        Grid.Grid().setFocus();
        Grid.Layout();
        EXPECT_TRUE(View().ShowEditor({eaActivateByKeyboardFocus}));
        Grid.Render();
        QApplication::processEvents();
        TKestGridEditorAbstract *Editor = View().IsEditing() ? View().ActiveEditor() : nullptr;
        QWidget *Control = Editor ? Editor->GetCellWidget() : nullptr;
        if (Control)
            Control->setFocus();
        return Control;
    }
    // Alt+Down on the open control, as the user drops it down.
    static void DropDown(QWidget *Control)
    {
        QWidget *Target = Control->focusProxy() ? Control->focusProxy() : Control;
        QTest::keyClick(Target, Qt::Key_Down, Qt::AltModifier);
        QApplication::processEvents();
    }

    // What a key in a drop-down must leave as it was.
    struct TState
    {
        std::vector<TMemoryTestModel::TRow> Rows;
        int FocusedRow = -1, FocusedColumn = -1;
        float Zoom = 1;
        bool operator==(const TState &) const = default;
    };
    TState State() const
    {
        TState Result;
        for (int Row = 0; Row < Grid.Model().GetRowCount(TModelIndex::Null()); ++Row)
            Result.Rows.push_back(Grid.Model().RowValues(Row));
        Result.FocusedRow = View().GetFocusedRowIndex();
        Result.FocusedColumn = View().GetFocusedColumnIndex();
        Result.Zoom = View().GetOptions()->GetZoomFactor();
        return Result;
    }
    bool Untouched(std::string &Why) const
    {
        for (int Column = 0; Column < ColumnCount; ++Column)
            if (Grid.Column(Column).GetSortOrder() != SortNone || Grid.Column(Column).GetGroupIndex() >= 0)
                Why += " column " + std::to_string(Column) + " sorted or grouped;";
        for (const QString &Message : Messages)
            Why += " message \"" + Message.toStdString() + "\";";
        return Why.empty();
    }
    TKestGridTableView &View() const { return Grid.View(); }

    TFilterTestGrid Grid{ColumnCount, Rows()};
    std::vector<QString> Messages;
    TKestScopedMessageHook Hook{[this](TKestMessageKind, const QString &Text) { Messages.push_back(Text); }};
};

TEST_F(DropDownKeys, KeysInAnEditorsOpenDropDownStayInIt)
{
    struct TDropDown
    {
        const char *Name;
        int Column;
        // The drop-down's window once it is open; nullptr when it did not open.
        std::function<QWidget *(QWidget *Control)> Open;
    };
    const TDropDown DropDowns[] = {
        {"calendar", DateColumn,
         [](QWidget *Control) -> QWidget * {
             auto *Edit = qobject_cast<QDateTimeEdit *>(Control);
             DropDown(Control);
             return Edit && Edit->calendarWidget()->isVisible() ? Edit->calendarWidget()->window() : nullptr;
         }},
        {"lookup list", LookupColumn,
         [](QWidget *Control) -> QWidget * {
             auto *Combo = qobject_cast<QComboBox *>(Control);
             DropDown(Control);
             return Combo && Combo->view()->isVisible() ? Combo->view()->window() : nullptr;
         }},
        {"memo popup", MemoColumn,
         [](QWidget *Control) -> QWidget * {
             auto *Combo = qobject_cast<TKestCustomComboEdit *>(Control);
             DropDown(Control);
             return Combo && Combo->GetPopup()->IsOpen() ? Combo->GetPopup() : nullptr;
         }},
        {"picture popup", PictureColumn,
         [](QWidget *Control) -> QWidget * {
             auto *Combo = qobject_cast<TKestCustomComboEdit *>(Control);
             DropDown(Control);
             return Combo && Combo->GetPopup()->IsOpen() ? Combo->GetPopup() : nullptr;
         }},
    };
    for (const TDropDown &D : DropDowns)
        for (const TKey &Key : SweptKeys(View())) {
            const std::string Name = std::string(D.Name) + ", " + Key.Name;
            QWidget *Control = OpenEditor(D.Column);
            ASSERT_NE(Control, nullptr) << Name;
            QWidget *Window = D.Open(Control);
            ASSERT_NE(Window, nullptr) << Name << ": the drop-down did not open";
            QWidget *Focus = QApplication::focusWidget();
            ASSERT_TRUE(Focus && Focus->window() == Window) << Name << ": the focus is not in the drop-down";
            const TState Before = State();

            bool Dialog = false;
            Press(Focus, Key, Dialog);

            std::string Why;
            EXPECT_FALSE(Dialog) << Name << ": a dialog opened";
            EXPECT_TRUE(State() == Before) << Name << ": the grid's rows, focus or zoom changed";
            EXPECT_TRUE(Untouched(Why)) << Name << ":" << Why;
            EXPECT_TRUE(View().IsEditing()) << Name << ": the editor closed";
            Messages.clear();
            View().HideEditor();
            TDeleteManager::DeleteManagerInstance().Flush();
        }
}

// In the column filter popup the keys are its values grid's: Delete removes no value (and
// shows no assertion), and nothing reaches the grid the popup filters.
TEST_F(DropDownKeys, KeysInTheColumnFilterPopupStayInIt)
{
    for (const TKey &Key : SweptKeys(View())) {
        TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(NumberColumn);
        ASSERT_NE(Popup, nullptr) << Key.Name;
        ASSERT_TRUE(Popup->IsOpen()) << Key.Name;
        const std::vector<QString> Values = Titles(*Popup->PopupWidget()->ValueModel());
        QWidget *Focus = QApplication::focusWidget();
        ASSERT_TRUE(Focus && (Focus == Popup || Popup->isAncestorOf(Focus))) << Key.Name;
        const TState Before = State();

        bool Dialog = false;
        Press(Focus, Key, Dialog);

        std::string Why;
        EXPECT_FALSE(Dialog) << Key.Name << ": a dialog opened";
        EXPECT_TRUE(State() == Before) << Key.Name << ": the grid's rows, focus or zoom changed";
        EXPECT_TRUE(Untouched(Why)) << Key.Name << ":" << Why;
        EXPECT_EQ(Titles(*Popup->PopupWidget()->ValueModel()), Values) << Key.Name;
        Messages.clear();
        Popup->CancelClick();
        QApplication::processEvents();
    }
}

// An open editor whose control has no use for Delete (a check box, a lookup list, a combo
// edit) lets it go on to the grid: the record under it stays.
TEST_F(DropDownKeys, DeleteInAnOpenEditorRemovesNoRecord)
{
    for (const int Column : {DateColumn, LookupColumn, MemoColumn, PictureColumn, NumberColumn}) {
        QWidget *Control = OpenEditor(Column);
        ASSERT_NE(Control, nullptr) << Column;
        const TState Before = State();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_EQ(Grid.Model().GetRowCount(TModelIndex::Null()), int(Before.Rows.size())) << "column " << Column;
        View().HideEditor();
    }
    // Without an editor, Delete removes the focused record.
    View().SetCellFocus(EditRow, NumberColumn, {}, {eaOtherMouseEvents});
    Grid.Grid().setFocus();
    QTest::keyClick(&Grid.Grid(), Qt::Key_Delete);
    EXPECT_EQ(Grid.Model().GetRowCount(TModelIndex::Null()), 5);
}

} // namespace DropDownKeysCases
