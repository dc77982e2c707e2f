// Every editor type on a real table view, through real input: each gesture of its
// activation policy opens it, the user changes the value in its control, Enter posts it to
// the model and Escape leaves the model as it was.

#include "GridEditors/PictureTestSupport.h"
#include "TableTestGrid.h"
#include "TestSupport.h"

#include "KestComboEdit.h"
#include "KestDeleteManager.h"
#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestPictureEdit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The navigation test expects the focus one row or column away in each direction, so the edited
// cell must not lie on the edge of the 3 by 6 grid.
constexpr int EditColumn = 1;
constexpr int EditRow = 2;

enum class TGesture { PressFocused, DoubleClick, Enter, PressUnfocused };

// The switch has no default, so a compiler can warn about a gesture added without a name; the
// return after it only satisfies the signature.
const char *GestureName(TGesture Gesture)
{
    switch (Gesture) {
    case TGesture::PressFocused: return "press on the focused cell";
    case TGesture::DoubleClick: return "double click";
    case TGesture::Enter: return "Enter";
    case TGesture::PressUnfocused: return "press on another cell";
    }
    return "";
}

// The widget keys go to: a spin box's line edit, a memo's viewport is no key target.
QWidget *KeyTarget(QWidget *Control)
{
    // QDateTimeEdit is a QAbstractSpinBox as well, so the date and time editors take this path
    // along with the numeric one.
    if (auto *Spin = qobject_cast<QAbstractSpinBox *>(Control))
        return Spin->findChild<QLineEdit *>();
    return Control;
}

// Ok in the popup; the grid's window has the activation back afterwards.
void ClickOk(TKestCustomComboEdit &Combo)
{
    // The popup must be open already. Callers open it with Alt+Down and need this click to take
    // the popup's value into the combo.
    QTest::mouseClick(Combo.GetPopup()->GetOkButton(), Qt::LeftButton);
    QApplication::processEvents(); // the button's click is queued
    // Waits because activation comes back through events; if it never does, the failure is
    // reported here and not at some later key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Combo.window(); }));
}

// One editor type with the value put into the model before each opening, the user's change, and
// the gestures expected to open it.
struct TKindCase
{
    const char *Name;
    int EditorType;
    Variant Stored;
    // Changes the value in the open control like a user; answers the value it then holds.
    std::function<Variant(QWidget *Control, TScriptedDialogs &Dialogs)> Type;
    std::vector<TGesture> Gestures;
};

class EditorsInView : public ::testing::Test
{
protected:
    ~EditorsInView() override { TDeleteManager::DeleteManagerInstance().Flush(); }

    // A new grid whose edited column has the editor type.
    void Start(int EditorType)
    {
        // The new grid is built before the assignment frees the previous one, so two grids exist
        // for a moment when a test calls Start in a loop.
        FGrid = std::make_unique<TTableTestGrid>(3, 6);
        Grid().Column(EditColumn).SetEditorType(EditorType);
        Grid().Grid().show();
        QApplication::setActiveWindow(&Grid().Grid());
        Grid().Grid().setFocus();
        Grid().Layout();
    }
    // Valid only after Start and until FreeGrid; View, Stored and the other helpers go through it
    // and share that condition.
    TTableTestGrid &Grid() const { return *FGrid; }
    // Frees the grid, as a program closing its window does.
    void FreeGrid() { FGrid.reset(); }
    TKestGridTableView &View() const { return Grid().View(); }
    // Finds the painted cell through the row layout. The focused row is tried separately when the
    // layout's lookup does not return it. The answer is null for a row that is not laid out, so
    // CellCentre needs a cell that is on screen.
    TKestGridTableCellGraphic *Cell(int Row, int Column) const
    {
        const PKestGridRow GridRow = View().GetModelController()->GetGridRow(Row);
        TKestGridVirtualRowsLayout *Layout = View().GetRowsLayout();
        TKestGridTableVirtualRow *Virtual = Layout->FindVirtualRow(GridRow, Data);
        if (!Virtual && Layout->GetFocusedRow()->GetGridRow() == GridRow)
            Virtual = Layout->GetFocusedRow();
        return Virtual ? Virtual->GetCellGraphic(Column) : nullptr;
    }
    QPoint CellCentre(int Row, int Column) const
    {
        TKestGridTableCellGraphic *Target = Cell(Row, Column);
        // The middle is taken in the cell's own coordinates and mapped to the grid's, which the
        // mouse events use: a cell 80 wide and 20 high is hit at 40, 10 from its corner.
        const TPoint P = Target->MapToSite(TPoint(Target->GetWidth() / 2, Target->GetHeight() / 2));
        return QPoint(P.X, P.Y);
    }
    // Closes any open editor, puts the focus where the gesture expects it, performs the gesture
    // and lets the control appear. It does not check that an editor opened; callers do.
    void Activate(TGesture Gesture)
    {
        View().HideEditor();
        const bool StartFocused = Gesture == TGesture::PressFocused || Gesture == TGesture::Enter;
        // The double click and the press on another cell start from cell 0, 0, so the edited cell
        // is not focused when the mouse first comes down.
        View().SetCellFocus(StartFocused ? EditRow : 0, StartFocused ? EditColumn : 0, {}, {eaOtherMouseEvents});
        Grid().Layout();
        // Taken after the layout, since the position comes from the laid-out cell.
        const QPoint At = CellCentre(EditRow, EditColumn);
        switch (Gesture) {
        case TGesture::PressFocused:
        case TGesture::PressUnfocused:
            QTest::mousePress(&Grid().Grid(), Qt::LeftButton, {}, At);
            QTest::mouseRelease(&Grid().Grid(), Qt::LeftButton, {}, At);
            break;
        case TGesture::DoubleClick:
            // A user's double click begins with a plain click, which is sent first while the focus
            // is still on cell 0, 0.
            QTest::mouseClick(&Grid().Grid(), Qt::LeftButton, {}, At);
            QTest::mouseDClick(&Grid().Grid(), Qt::LeftButton, {}, At);
            break;
        case TGesture::Enter:
            QTest::keyClick(&Grid().Grid(), Qt::Key_Return);
            break;
        }
        Grid().Render(); // a paint pass shows the editor's control
        QApplication::processEvents();
    }
    // Null both when nothing is being edited and when the editor has no control yet, so a test can
    // assert on one pointer.
    QWidget *OpenControl() const
    {
        TKestGridEditorAbstract *Editor = View().IsEditing() ? View().ActiveEditor() : nullptr;
        return Editor ? Editor->GetCellWidget() : nullptr;
    }
    // Reads the model and not the editor, so it shows what was really posted.
    Variant Stored() const { return Grid().Model().RowValues(EditRow)[EditColumn]; }

    // Declared before the grid and so destroyed after it: the scripted dialogs and clipboard
    // outlive every editor that could ask for them.
    TScriptedDialogsInstall Install;

private:
    std::unique_ptr<TTableTestGrid> FGrid;
};

std::vector<TKindCase> KindCases()
{
    const std::vector<TGesture> Default{TGesture::PressFocused, TGesture::DoubleClick, TGesture::Enter};
    // Ctrl+A selects the old text so that typing replaces it. The expected value is given
    // separately because its type differs from the typed text: "42" must be stored as the number
    // 42.
    const auto Retype = [](const char *Text, Variant Value) {
        return [Text, Value](QWidget *Control, TScriptedDialogs &) {
            QTest::keyClick(KeyTarget(Control), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(KeyTarget(Control), QString::fromUtf8(Text));
            return Value;
        };
    };
    // The empty answer tells the test to ask the editor for its value, since the result depends on
    // which section of the date or time the control steps.
    const auto StepUp = [](QWidget *Control, TScriptedDialogs &) {
        auto *Edit = qobject_cast<QDateTimeEdit *>(Control);
        const QDateTime Before = Edit->dateTime();
        QTest::keyClick(KeyTarget(Control), Qt::Key_Up);
        EXPECT_NE(Edit->dateTime(), Before);
        return Variant();
    };
    // The expected value is the GIF's own bytes, so a picture that was decoded and encoded again
    // on its way to the model would fail. In the combo the picture control sits in the popup,
    // which has to be opened first and confirmed with Ok.
    const auto PasteGif = [](QWidget *Control, TScriptedDialogs &Dialogs) {
        Dialogs.Clipboard = std::make_unique<QMimeData>();
        Dialogs.Clipboard->setData(TKestPictureEdit::PictureMimeType, AnimatedGif());
        auto *Combo = qobject_cast<TKestPictureComboEdit *>(Control);
        if (Combo)
            QTest::keyClick(Combo, Qt::Key_Down, Qt::AltModifier);
        TKestPictureEdit *Edit = Combo ? Combo->GetPictureEdit() : qobject_cast<TKestPictureEdit *>(Control);
        Edit->GetPasteAction()->trigger();
        if (Combo)
            ClickOk(*Combo);
        return Variant(AnimatedGif());
    };
    return {
        {"string", StringEditorType, Variant("old"), Retype("typed", Variant("typed")), Default},
        {"table", TableEditorType, Variant("old"), Retype("typed", Variant("typed")), Default},
        {"memo", MemoEditorType, Variant("old"), Retype("typed memo", Variant("typed memo")), Default},
        {"memo combo", ComboBoxMemoEditorType, Variant("old"),
         [](QWidget *Control, TScriptedDialogs &) {
             auto *Combo = qobject_cast<TKestMemoComboEdit *>(Control);
             QTest::keyClick(Combo, Qt::Key_Down, Qt::AltModifier);
             Combo->GetMemo()->selectAll();
             QTest::keyClicks(Combo->GetMemo(), QStringLiteral("long text"));
             ClickOk(*Combo);
             return Variant("long text");
         },
         Default},
        {"numeric", NumericEditorType, Variant(5), Retype("42", Variant(42)), Default},
        {"check box", CheckBoxEditorType, Variant(false),
         [](QWidget *Control, TScriptedDialogs &) {
             // A press on the box itself has toggled it already; Space toggles it again.
             auto *Box = qobject_cast<QCheckBox *>(Control);
             // The state is read and not assumed. From a stored false, a press in the middle of
             // the cell has made it true and Space returns it to false; opened by Enter, Space
             // makes it true.
             const bool Before = Box->isChecked();
             QTest::keyClick(Control, Qt::Key_Space);
             EXPECT_NE(Box->isChecked(), Before);
             return Variant(Box->isChecked());
         },
         {TGesture::PressUnfocused, TGesture::Enter}},
        {"lookup", LookupComboBoxEditorType, Variant(10),
         [](QWidget *Control, TScriptedDialogs &) {
             // Down moves from key 10 to the next row of the relation model, key 30, so this
             // answer must follow the rows in AddLookup.
             QTest::keyClick(Control, Qt::Key_Down);
             return Variant(30);
         },
         Default},
        {"date time", DateTimeEditorType, Variant::FromDateTime(45000), StepUp, Default},
        {"date", DateEditorType, Variant::FromDateTime(45000), StepUp, Default},
        {"time", TimeEditorType, Variant::FromDateTime(0.25), StepUp, Default},
        {"picture", PictureEditorType, Variant(EncodedPicture(8, 4)), PasteGif, Default},
        {"picture combo", ComboBoxPictureEditorType, Variant(EncodedPicture(8, 4)), PasteGif, Default},
    };
}

// Gives the column a relation of two rows, with the key in column 0 and the text in column 1. A
// cell that stores 10 shows "ten", and what the editor posts is the key.
void AddLookup(TKestGridTableColumn &Column)
{
    TKestGridModelDataBinding *Binding = Column.GetDataBinding();
    Binding->SetRelationModel(std::make_unique<TMemoryTestModel>(
                                  2, std::vector<TMemoryTestModel::TRow>{{Variant(10), Variant("ten")},
                                                                        {Variant(30), Variant("thirty")}}),
                              TModelIndex::Null());
    Binding->SetRelationMode(ForeignKeyRelation);
    Binding->SetForeignKey(0, DisplayRole, EditRole);
    Binding->SetRoleMapping(DisplayRole, 1, DisplayRole);
}

TEST_F(EditorsInView, EachTypeOpensByItsGesturesPostsOnEnterAndRestoresOnEscape)
{
    for (const TKindCase &C : KindCases()) {
        // One grid serves all gestures of a kind, so the stored value is set again before each
        // opening.
        Start(C.EditorType);
        if (C.EditorType == LookupComboBoxEditorType)
            AddLookup(Grid().Column(EditColumn));
        for (TGesture Gesture : C.Gestures) {
            const std::string Name = std::string(C.Name) + ", " + GestureName(Gesture);
            Grid().Model().SetCell(EditRow, EditColumn, C.Stored);
            Activate(Gesture);
            ASSERT_TRUE(View().IsEditing()) << Name;
            QWidget *Control = OpenControl();
            ASSERT_NE(Control, nullptr) << Name;
            EXPECT_FALSE(Control->isHidden()) << Name;
            EXPECT_EQ(View().GetFocusedRowIndex(), EditRow) << Name;

            Variant Typed = C.Type(Control, *Install.Dialogs());
            EXPECT_TRUE(View().ActiveEditor()->IsContextModified()) << Name;
            // Has to be read before Enter, because afterwards there is no active editor to ask.
            if (Typed.IsEmpty())
                Typed = static_cast<TKestGridEditor *>(View().ActiveEditor())->GetEditingValue();
            QTest::keyClick(KeyTarget(Control), Qt::Key_Return);
            EXPECT_FALSE(View().IsEditing()) << Name;
            EXPECT_EQ(Stored(), Typed) << Name;

            // Escape leaves the model as it was.
            Grid().Model().SetCell(EditRow, EditColumn, C.Stored);
            // Escape is tried from an editor opened by Enter whatever the gesture was, as Enter is
            // in the list of every kind.
            Activate(TGesture::Enter);
            ASSERT_TRUE(View().IsEditing()) << Name;
            // Fetched again, since the pointer from the first opening may not have survived the
            // close.
            Control = OpenControl();
            C.Type(Control, *Install.Dialogs());
            QTest::keyClick(KeyTarget(Control), Qt::Key_Escape);
            EXPECT_FALSE(View().IsEditing()) << Name;
            EXPECT_EQ(Stored(), C.Stored) << Name;
        }
        TDeleteManager::DeleteManagerInstance().Flush();
    }
}

// A check box cell lets the navigation keys through, however it was reached: toggled by a
// click (the edit is posted by the move), reached by keyboard (its policy opens it), or
// closed again by Escape. The grid keeps the keyboard focus and the next key moves on.
TEST_F(EditorsInView, NavigationKeysMoveOnFromACheckBoxCellOpenOrNot)
{
    // The row and column are where the focus must land from row 2, column 1. Home, End and the
    // page keys keep the column; all six rows fit on a page, so Page Down ends on row 5. Qt
    // reports Shift+Tab as Key_Backtab with Shift held.
    const struct
    {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Row, Column;
    } Keys[] = {
        {"Down", Qt::Key_Down, {}, EditRow + 1, EditColumn},
        {"Up", Qt::Key_Up, {}, EditRow - 1, EditColumn},
        {"Right", Qt::Key_Right, {}, EditRow, EditColumn + 1},
        {"Left", Qt::Key_Left, {}, EditRow, EditColumn - 1},
        {"Tab", Qt::Key_Tab, {}, EditRow, EditColumn + 1},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, EditRow, EditColumn - 1},
        {"Home", Qt::Key_Home, {}, 0, EditColumn},
        {"End", Qt::Key_End, {}, 5, EditColumn},
        {"Page Down", Qt::Key_PageDown, {}, 5, EditColumn},
        {"Page Up", Qt::Key_PageUp, {}, 0, EditColumn},
    };
    enum class TReach { Click, Keyboard, KeyboardThenEscape };
    const auto ReachName = [](TReach Reach) {
        return Reach == TReach::Click ? "toggled by a click" : Reach == TReach::Keyboard ? "reached by Right" : "closed by Escape";
    };
    // Sends the key to whichever widget really has the focus, so a lost focus shows up. A failed
    // assertion leaves only this lambda: it is recorded, and the test goes on with its next
    // statement.
    const auto PressAtFocus = [](Qt::Key Key, Qt::KeyboardModifiers Modifiers = {}) {
        QWidget *Target = QApplication::focusWidget();
        ASSERT_NE(Target, nullptr);
        QTest::keyClick(Target, Key, Modifiers);
    };
    // All passes share this grid, so each one sets the cell back to false and places the focus
    // again.
    Start(CheckBoxEditorType);
    for (TReach Reach : {TReach::Click, TReach::Keyboard, TReach::KeyboardThenEscape})
        for (const auto &K : Keys) {
            const std::string Name = std::string(ReachName(Reach)) + ", " + K.Name;
            Grid().Model().SetCell(EditRow, EditColumn, Variant(false));
            if (Reach == TReach::Click)
                Activate(TGesture::PressUnfocused);
            else {
                View().HideEditor();
                // Starts one cell to the left, so that Right arrives on the check box cell as a
                // keyboard user would.
                View().SetCellFocus(EditRow, EditColumn - 1, {}, {eaOtherMouseEvents});
                Grid().Grid().setFocus();
                PressAtFocus(Qt::Key_Right);
                Grid().Render();
                QApplication::processEvents();
                ASSERT_TRUE(View().IsEditing()) << Name;
                if (Reach == TReach::KeyboardThenEscape)
                    PressAtFocus(Qt::Key_Escape);
            }
            // Confirms the starting state, because a wrong focus or editor state here would make
            // the checks after the key meaningless.
            ASSERT_EQ(View().GetFocusedColumnIndex(), EditColumn) << Name;
            ASSERT_EQ(View().IsEditing(), Reach != TReach::KeyboardThenEscape) << Name;

            PressAtFocus(K.Key, K.Modifiers);
            Grid().Render();
            QApplication::processEvents();
            EXPECT_EQ(View().GetFocusedRowIndex(), K.Row) << Name;
            EXPECT_EQ(View().GetFocusedColumnIndex(), K.Column) << Name;
            // Only the click has changed the value. The other two ways leave the box alone, so
            // there is no post to look for.
            if (Reach == TReach::Click) {
                EXPECT_EQ(Stored(), Variant(true)) << Name;
            }
            // A child of the grid is accepted too: Down lands on another check box cell, where the
            // keyboard policy may open an editor again.
            QWidget *Focus = QApplication::focusWidget();
            EXPECT_TRUE(Focus == &Grid().Grid() || Grid().Grid().isAncestorOf(Focus)) << Name;

            // The next key moves on too.
            const int Row = View().GetFocusedRowIndex();
            // Goes up only from the last row, 5, where End and Page Down finish; from there Down
            // would have no row to move to.
            PressAtFocus(Row < 5 ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_EQ(View().GetFocusedRowIndex(), Row < 5 ? Row + 1 : Row - 1) << Name;
        }
}

// The picture and memo kinds' height hints set the automatic row heights; a value that is
// no picture, or an empty text, leaves the row at the default height.
TEST(EditorsAutoHeight, PicturesAndMemosSetTheRowHeights)
{
    const QString Memo = QStringLiteral("A memo text long enough to wrap over several lines of a narrow column.");
    // Each of the first two rows is raised by one column only: row 0 by its picture, row 1 by its
    // memo, as 100 by 5 scaled to the column stays low. Row 2 has nothing to show and serves as
    // the default to compare with.
    TTableTestGrid Grid(2, {{Variant(EncodedPicture(100, 50)), Variant(QStringLiteral("short"))},
                            {Variant(EncodedPicture(100, 5)), Variant(Memo)}, // a 10 px picture
                            {Variant(QByteArray("not a picture")), Variant(QString())}});
    Grid.Column(0).SetEditorType(PictureEditorType);
    Grid.Column(1).SetEditorType(MemoEditorType);
    Grid.Column(0).SetWidth(210);
    Grid.Column(1).SetWidth(120);
    Grid.Options().SetRowAutoHeight(true);
    Grid.Render();

    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    const auto Height = [&](int Row) {
        return Layout.GetGridRowHeight(Controller->GetGridRow(Row), Layout.DefaultDataRowHeight(),
                                       Layout.DefaultGroupRowHeight(), Layout.DefaultSummaryHeight(), false);
    };
    TKestGridEditorRepositoryAbstract *Pictures = Grid.Column(0).GetEditorRepository();
    TKestGridEditorRepositoryAbstract *Memos = Grid.Column(1).GetEditorRepository();
    // Measured at the widths the cells paint in: their whole widths less the vertical line.
    const int Line = Grid.View().VerticalLineWidth();
    // The hint below depends on this width: 210 less 1 is 209, and a picture of 100 by 50 scaled
    // to that is 104.5 high.
    ASSERT_EQ(Line, 1);
    const int PictureHint = Pictures->HeightHint(210 - Line, Variant(EncodedPicture(100, 50)));
    const int MemoHint = Memos->HeightHint(120 - Line, Variant(Memo));
    EXPECT_EQ(PictureHint, 104); // 104.5, halves to even
    // Makes sure the memo really wraps; with a one-line hint the row comparison below would prove
    // nothing.
    EXPECT_GT(MemoHint, Layout.DefaultDataRowHeight());
    EXPECT_EQ(Height(2), Layout.DefaultDataRowHeight());
    // A row may hold more than its cell, so the growth over the default row is compared: it must
    // equal the hint less the cell's normal height.
    EXPECT_EQ(Height(0) - Height(2), PictureHint - Grid.View().GetCellHeight(&Grid.Column(0)));
    EXPECT_EQ(Height(1) - Height(2), MemoHint - Grid.View().GetCellHeight(&Grid.Column(1)));
    KEST_SAVE_IMAGE_ON_FAILURE(Grid.Render(), "auto-height-pictures-memos");
}

} // namespace

namespace {

// With the date editor's calendar open, the first Escape closes only the calendar and the
// edit stays; the second cancels the editor.
TEST_F(EditorsInView, TheFirstEscapeClosesOnlyTheDateEditorsCalendar)
{
    Start(DateEditorType);
    Grid().Model().SetCell(EditRow, EditColumn, Variant::FromDateTime(45000));
    Activate(TGesture::Enter);
    ASSERT_TRUE(View().IsEditing());
    auto *Edit = qobject_cast<QDateTimeEdit *>(OpenControl());
    ASSERT_NE(Edit, nullptr);
    // Changes the value first, so that an Escape that reached the editor too early would be seen
    // as a lost step and not only as a closed editor.
    QTest::keyClick(KeyTarget(Edit), Qt::Key_Up);
    const Variant Stepped = static_cast<TKestGridEditor *>(View().ActiveEditor())->GetEditingValue();
    ASSERT_TRUE(View().ActiveEditor()->IsContextModified());

    QTest::mouseClick(Edit, Qt::LeftButton, {}, QPoint(Edit->width() - 6, Edit->height() / 2)); // the arrow
    QWidget *Calendar = QApplication::activePopupWidget();
    ASSERT_NE(Calendar, nullptr);
    // QTest delivers the key straight to the widget it is given, so the calendar's own focus
    // widget has to be found first.
    QWidget *Target = Calendar->focusWidget() ? Calendar->focusWidget() : Calendar;
    QTest::keyClick(Target, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(View().IsEditing());
    EXPECT_EQ(static_cast<TKestGridEditor *>(View().ActiveEditor())->GetEditingValue(), Stepped);

    QTest::keyClick(KeyTarget(OpenControl()), Qt::Key_Escape);
    EXPECT_FALSE(View().IsEditing());
    EXPECT_EQ(Stored(), Variant::FromDateTime(45000));
}

} // namespace

namespace {

// The picture kinds' Load and Save run the real file dialog, parented to the picture
// control; while it runs the program removes the edited row or frees the grid. The editor
// goes during the dialog's loop and takes the dialog with it, freed once; the loop then
// ends and nothing is stored.
TEST_F(EditorsInView, AFileDialogWhoseEditorGoesMeanwhileGoesWithItFreedOnce)
{
    // Takes the place of the fixture's scripted dialogs, because the test needs a real dialog with
    // its own event loop.
    const TKestScopedDialogService QtDialogs(nullptr); // Qt's own file dialogs
    enum class TGone { Row, Grid };
    for (const int Type : {PictureEditorType, ComboBoxPictureEditorType})
        for (const bool Save : {false, true})
            for (const TGone Gone : {TGone::Row, TGone::Grid}) {
                const std::string Name = std::string(Type == PictureEditorType ? "picture" : "picture combo") +
                                         (Save ? ", save" : ", load") +
                                         (Gone == TGone::Row ? ", row removed" : ", grid freed");
                // Every pass needs a new grid, since the one before has lost a row or been freed.
                Start(Type);
                const QByteArray Picture = EncodedPicture(8, 4);
                Grid().Model().SetCell(EditRow, EditColumn, Variant(Picture));
                Activate(TGesture::Enter);
                ASSERT_TRUE(View().IsEditing()) << Name;
                QWidget *Control = OpenControl();
                auto *Combo = qobject_cast<TKestPictureComboEdit *>(Control);
                if (Combo)
                    QTest::keyClick(Combo, Qt::Key_Down, Qt::AltModifier);
                TKestPictureEdit *Edit = Combo ? Combo->GetPictureEdit() : qobject_cast<TKestPictureEdit *>(Control);
                ASSERT_NE(Edit, nullptr) << Name;
                // These turn null when the widgets are destroyed. Once the action has been
                // triggered the plain pointers may dangle, so only these are looked at.
                const QPointer<TKestPictureEdit> EditAlive(Edit);
                const QPointer<QWidget> ControlAlive(Control);
                bool Opened = false;
                // Must be set up before the action is triggered, because trigger() does not return
                // until the dialog's loop has ended. The locals it captures by reference stay
                // alive for the same reason.
                OnNextModalDialog<QFileDialog>([&](QFileDialog *Dialog) {
                    Opened = true;
                    EXPECT_EQ(Dialog->parentWidget(), Edit) << Name;
                    if (Gone == TGone::Row)
                        Grid().Model().RemoveRows(EditRow, 1, TModelIndex::Null());
                    else
                        FreeGrid();
                    // Freed at once or on the loop's next idle turn.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return ControlAlive.isNull() && EditAlive.isNull(); }, 3000))
                        << Name;
                });
                (Save ? Edit->GetSaveAction() : Edit->GetLoadAction())->trigger();
                // Without this a dialog that never appeared would go unnoticed, as the checks
                // inside the callback would not have run.
                EXPECT_TRUE(Opened) << Name;
                EXPECT_TRUE(EditAlive.isNull()) << Name;
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << Name;
                // In the other case the grid is gone, and View() and Grid() must not be called.
                if (Gone == TGone::Row) {
                    EXPECT_FALSE(View().IsEditing()) << Name;
                    // The test cells hold row * 10 + column. With row 2 removed, rows 0 and 1
                    // still hold 1 and 11, and row 2 now holds 31, which was row 3's value.
                    for (int Row = 0; Row < 5; ++Row) // the rows left keep their values
                        EXPECT_EQ(Grid().Model().RowValues(Row)[EditColumn],
                                  Row < EditRow ? Variant(Row * 10 + EditColumn) : Variant((Row + 1) * 10 + EditColumn))
                            << Name << ", row " << Row;
                }
                TDeleteManager::DeleteManagerInstance().Flush();
            }
}

} // namespace
