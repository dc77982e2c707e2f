// The README's example program: its form shows the table of its SQLite file in a grid,
// grouped, sorted and summed, in the middle of a dock site with three docked panels (one a
// grid over a read-only model of its own); what a user types or the button adds is kept in
// the file, the grid's layout beside it.

#include "FleetForm.h"
#include "TestSupport.h"

#include "KestDataGrid.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestMessageHook.h"

#include <QAbstractSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

TKestGridTableView &ViewOf(const TKestDataGrid &Grid)
{
    auto *View = dynamic_cast<TKestGridTableView *>(Grid.GetRootView());
    EXPECT_NE(View, nullptr);
    return *View;
}

TKestGridTableView &ViewOf(const TFleetForm &Form)
{
    return ViewOf(*Form.Grid());
}

void ShowForm(TFleetForm &Form)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QCoreApplication::processEvents();
}

// The view column that shows the model column named Name.
int ColumnNamed(TKestGridTableView &View, const QString &Name)
{
    TKestGridModelController &Controller = *View.GetModelController();
    for (int Column = 0; Column < View.GetColumnCount(); ++Column)
        if (Controller.GetHeaderData(View.GetColumn(Column)->GetDataBinding()->GetColumn(), DisplayRole).ToString() == Name)
            return Column;
    ADD_FAILURE() << "no column " << Name.toStdString();
    return -1;
}

TKestGridTableColumn &TableColumn(TKestGridTableView &View, const char *Name)
{
    return *View.GetTableColumn(ColumnNamed(View, QString::fromLatin1(Name)));
}

// The names of the records in the order the grid shows them (group rows left out).
QStringList ShownNames(TKestGridTableView &View)
{
    const int Name = TableColumn(View, "name").GetDataBinding()->GetColumn();
    QStringList Names;
    for (int Row = 0; Row < View.GetRowCount(); ++Row)
        if (const PKestGridRow GridRow = View.GetRow(Row); GridRow->GetType() == DataRow) {
            const int ModelRow = GridRow->GetModelRowIndex();
            Variant Value;
            View.GetModelController()->GetModelValue(Name, ModelRow, DisplayRole, Value);
            Names << Value.ToString();
        }
    return Names;
}

// Expression (SQL over the fleet table) as text, for each row of the file in row order.
QStringList Stored(const QString &Path, const char *Expression)
{
    sqlite3 *Db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(Path.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *Query = nullptr;
    const QByteArray Sql = QByteArray("SELECT ") + Expression + " FROM fleet ORDER BY rowid";
    EXPECT_EQ(sqlite3_prepare_v2(Db, Sql.constData(), -1, &Query, nullptr), SQLITE_OK);
    QStringList Rows;
    while (Query && sqlite3_step(Query) == SQLITE_ROW)
        Rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Query, 0)));
    sqlite3_finalize(Query);
    sqlite3_close(Db);
    return Rows;
}

// The messages shown while it lives.
struct TShown
{
    QStringList Texts;
    TKestScopedMessageHook Hook{[this](TKestMessageKind, const QString &Text) { Texts << Text; }};
};

} // namespace

TEST(FleetExampleTest, TheGridShowsTheTableAmidThreeDockedPanels)
{
    QTemporaryDir Folder;
    TShown Shown;
    TFleetForm Form(Folder.filePath(QStringLiteral("fleet.sqlite")));
    ShowForm(Form);
    EXPECT_TRUE(Form.OpenError().isEmpty()) << Form.OpenError().toStdString();
    EXPECT_TRUE(Shown.Texts.isEmpty());

    TKestGridTableView &View = ViewOf(Form);
    EXPECT_EQ(View.GetModelController()->GetRecordCount(), 5);
    EXPECT_EQ(View.GetColumnCount(), 4);

    EXPECT_TRUE(Form.DockManager()->LayoutEngine()->CheckSanity().isEmpty());
    const QRect GridArea(Form.Grid()->mapTo(&Form, QPoint(0, 0)), Form.Grid()->size());
    EXPECT_TRUE(Form.Grid()->isVisible());
    EXPECT_GT(GridArea.width(), 200);
    EXPECT_GT(GridArea.height(), 200);
    struct TCase
    {
        TKestDockControlPanel *Panel;
        bool Right; // else below the grid
    };
    for (const TCase &C : {TCase{Form.NotesPanel(), true}, TCase{Form.HelpPanel(), true},
                           TCase{Form.AirportsPanel(), false}}) {
        ASSERT_NE(C.Panel, nullptr);
        SCOPED_TRACE(C.Panel->GetTitle().toStdString());
        EXPECT_TRUE(C.Panel->isVisible());
        EXPECT_FALSE(C.Panel->IsInFloatingWindow());
        EXPECT_EQ(C.Panel->window(), &Form);
        const QRect Area(C.Panel->mapTo(&Form, QPoint(0, 0)), C.Panel->size());
        EXPECT_FALSE(Area.intersects(GridArea));
        if (C.Right)
            EXPECT_GE(Area.left(), GridArea.right());
        else
            EXPECT_GE(Area.top(), GridArea.bottom());
    }
}

// The form opens its table grouped by maker with every group open, each group's aircraft
// by first flight, and the seats summed in the footer.
TEST(FleetExampleTest, TheTableOpensGroupedSortedAndSummed)
{
    QTemporaryDir Folder;
    TShown Shown;
    TFleetForm Form(Folder.filePath(QStringLiteral("fleet.sqlite")));
    ShowForm(Form);
    TKestGridTableView &View = ViewOf(Form);
    EXPECT_EQ(TableColumn(View, "maker").GetGroupIndex(), 0);
    // de Havilland, Hawker Siddeley, Sud Aviation, Vickers: a group row before each.
    EXPECT_EQ(View.GetRowCount(), 4 + 5);
    EXPECT_EQ(ShownNames(View), (QStringList{"Comet", "Trident", "Caravelle", "Viscount", "Vanguard"}));
    EXPECT_EQ(View.GetFooterSummaryText(&TableColumn(View, "seats")), QStringLiteral("SUM=412"));
    EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
}

// Typed into the integer column of the program's own table and entered, a number is taken
// (the column's field has no limits: its type bounds it), stored when the program closes,
// and shown again when it starts anew. Numbers of every size a 64-bit column holds.
TEST(FleetExampleTest, TypedSeatsAreKeptInTheFile)
{
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("fleet.sqlite"));
    const QStringList Typed = {QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("-7"),
                               QStringLiteral("9223372036854775807")};
    TShown Shown;
    {
        TFleetForm Form(Path);
        ShowForm(Form);
        TKestGridTableView &View = ViewOf(Form);
        const int Seats = ColumnNamed(View, QStringLiteral("seats"));
        for (int Record = 0; Record < int(Typed.size()); ++Record) {
            SCOPED_TRACE(Typed[Record].toStdString());
            ASSERT_TRUE(View.SetCellFocus(View.GetModelController()->EnsureVisible(Record), Seats, {}, {}));
            ASSERT_TRUE(View.ShowEditor({}));
            ASSERT_NE(View.ActiveEditor(), nullptr);
            auto *Box = qobject_cast<QAbstractSpinBox *>(View.ActiveEditor()->GetCellWidget());
            ASSERT_NE(Box, nullptr);
            QLineEdit *Edit = Box->findChild<QLineEdit *>();
            ASSERT_NE(Edit, nullptr);
            Edit->selectAll();
            QTest::keyClicks(Edit, Typed[Record]);
            QTest::keyClick(Edit, Qt::Key_Return);
            EXPECT_FALSE(View.IsEditing());
            EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
        }
    }
    EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
    EXPECT_EQ(Stored(Path, "typeof(seats) || ':' || seats"),
              (QStringList{"integer:50", "integer:0", "integer:-7", "integer:9223372036854775807", "integer:139"}));

    TFleetForm Again(Path);
    ShowForm(Again);
    TKestGridTableView &View = ViewOf(Again);
    const int Seats = TableColumn(View, "seats").GetDataBinding()->GetColumn();
    ASSERT_EQ(View.GetModelController()->GetRecordCount(), 5);
    for (int Record = 0; Record < int(Typed.size()); ++Record) {
        Variant Value;
        ASSERT_TRUE(View.GetModelController()->GetModelValue(Seats, Record, DisplayRole, Value));
        EXPECT_EQ(Value.ToString(), Typed[Record]);
    }
}

// The button posts a record through the dataset: it is in the file, in its group and in
// the footer's sum at once. A table without a field the button fills takes nothing: the
// message names the field, the record is given up and the next click tries again.
TEST(FleetExampleTest, TheButtonAddsARecordThroughTheDataset)
{
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("fleet.sqlite"));
    {
        TShown Shown;
        TFleetForm Form(Path);
        ShowForm(Form);
        TKestGridTableView &View = ViewOf(Form);
        QTest::mouseClick(Form.AddButton(), Qt::LeftButton);
        EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
        // The grid takes the dataset's changes in from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return View.GetModelController()->GetRecordCount() == 6; }, 5000));
        View.ExpandAll(); // the record's group is new
        EXPECT_EQ(ShownNames(View), (QStringList{"Concorde", "Comet", "Trident", "Caravelle", "Viscount", "Vanguard"}));
        EXPECT_EQ(View.GetFooterSummaryText(&TableColumn(View, "seats")), QStringLiteral("SUM=512"));
        EXPECT_EQ(Stored(Path, "name || '|' || maker || '|' || seats || '|' || first_flight").last(),
                  QStringLiteral("Concorde|Aerospatiale|100|1969-03-02"));
    }

    const QString Older = Folder.filePath(QStringLiteral("older.sqlite"));
    sqlite3 *Db = nullptr;
    ASSERT_EQ(sqlite3_open(Older.toUtf8().constData(), &Db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Db, "CREATE TABLE fleet (name TEXT, seats INTEGER, first_flight DATE);"
                               "INSERT INTO fleet VALUES ('Comet', 44, '1949-07-27')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(Db);
    TShown Shown;
    TFleetForm Form(Older);
    ShowForm(Form);
    TKestGridTableView &View = ViewOf(Form);
    EXPECT_EQ(View.GetColumnCount(), 3);
    for (int Click = 0; Click < 2; ++Click) {
        QTest::mouseClick(Form.AddButton(), Qt::LeftButton);
        ASSERT_EQ(Shown.Texts.size(), Click + 1);
        EXPECT_TRUE(Shown.Texts.last().contains(QLatin1String("maker"))) << Shown.Texts.last().toStdString();
        EXPECT_EQ(View.GetModelController()->GetRecordCount(), 1);
    }
    EXPECT_EQ(Stored(Older, "name"), QStringList{"Comet"});
}

// Closing saves the grid's layout beside the file and the next form opens with it; a
// layout file that is none is refused with a message, the form keeping its own layout.
TEST(FleetExampleTest, TheLayoutIsSavedOnCloseAndLoadedOnOpen)
{
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("fleet.sqlite"));
    TShown Shown;
    {
        TFleetForm Form(Path);
        ShowForm(Form);
        TKestGridTableView &View = ViewOf(Form);
        TableColumn(View, "maker").SetGroupIndex(-1);
        TableColumn(View, "first_flight").SetSortOrder(SortNone);
        TableColumn(View, "seats").SetSortOrder(SortDescending);
        Form.close();
    }
    ASSERT_TRUE(QFile::exists(Path + QStringLiteral(".layout")));
    {
        TFleetForm Form(Path);
        ShowForm(Form);
        TKestGridTableView &View = ViewOf(Form);
        EXPECT_EQ(TableColumn(View, "maker").GetGroupIndex(), -1);
        EXPECT_EQ(View.GetRowCount(), 5);
        EXPECT_EQ(ShownNames(View), (QStringList{"Vanguard", "Trident", "Caravelle", "Viscount", "Comet"}));
    }
    EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();

    QFile Layout(Path + QStringLiteral(".layout"));
    ASSERT_TRUE(Layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Layout.write("<not a layout");
    Layout.close();
    TFleetForm Form(Path);
    ShowForm(Form);
    QCoreApplication::processEvents();
    ASSERT_EQ(Shown.Texts.size(), 1);
    EXPECT_TRUE(Shown.Texts[0].contains(QLatin1String("layout"))) << Shown.Texts[0].toStdString();
    EXPECT_EQ(TableColumn(ViewOf(Form), "maker").GetGroupIndex(), 0);
}

// The airports grid reads the form's own model: its rows and columns, its headers' names
// and types; no cell opens an editor.
TEST(FleetExampleTest, TheAirportsGridShowsAReadOnlyModelOfItsOwn)
{
    QTemporaryDir Folder;
    TShown Shown;
    TFleetForm Form(Folder.filePath(QStringLiteral("fleet.sqlite")));
    ShowForm(Form);
    TKestGridTableView &View = ViewOf(*Form.AirportsGrid());
    EXPECT_EQ(View.GetRowCount(), 4);
    ASSERT_EQ(View.GetColumnCount(), 3);
    TKestGridModelController &Controller = *View.GetModelController();
    Variant Value;
    ASSERT_TRUE(Controller.GetModelValue(TableColumn(View, "city").GetDataBinding()->GetColumn(), 2, DisplayRole, Value));
    EXPECT_EQ(Value.ToString(), QStringLiteral("Toulouse"));
    ASSERT_TRUE(
        Controller.GetModelValue(TableColumn(View, "runway_m").GetDataBinding()->GetColumn(), 2, DisplayRole, Value));
    EXPECT_EQ(Value.ToInt64(), 3500);
    for (int Column = 0; Column < 3; ++Column) {
        SCOPED_TRACE(Column);
        ASSERT_TRUE(View.SetCellFocus(1, Column, {}, {}));
        View.ShowEditor({});
        EXPECT_FALSE(View.IsEditing());
        EXPECT_EQ(View.ActiveEditor(), nullptr);
    }
    EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
}

// A database file that cannot be opened ends nothing: the form opens without rows and the
// message naming the file and the reason is shown once the window is up.
TEST(FleetExampleTest, ADatabaseThatCannotBeOpenedIsShownNotThrown)
{
    QTemporaryDir Folder;
    const QString NotADatabase = Folder.filePath(QStringLiteral("notes.txt"));
    QFile Notes(NotADatabase);
    ASSERT_TRUE(Notes.open(QIODevice::WriteOnly));
    Notes.write(QByteArray(4096, 'x'));
    Notes.close();
    const QString NoFolder = Folder.filePath(QStringLiteral("no/such/folder/fleet.sqlite"));
    struct TCase
    {
        QString Path;
        const char *Reason;
    };
    for (const TCase &C : {TCase{NoFolder, "Cannot open database file"}, TCase{NotADatabase, "file is not a database"},
                           TCase{Folder.path(), "is not a file"}}) {
        SCOPED_TRACE(C.Path.toStdString());
        TShown Shown;
        TFleetForm Form(C.Path);
        ShowForm(Form);
        QCoreApplication::processEvents();
        ASSERT_EQ(Shown.Texts.size(), 1);
        EXPECT_TRUE(Shown.Texts[0].contains(C.Path)) << Shown.Texts[0].toStdString();
        EXPECT_TRUE(Shown.Texts[0].contains(QLatin1String(C.Reason))) << Shown.Texts[0].toStdString();
        EXPECT_EQ(Form.OpenError(), Shown.Texts[0]);
        EXPECT_EQ(ViewOf(Form).GetRowCount(), 0);
        // Closing saves no layout for a table that did not open; the button says why it adds nothing.
        QTest::mouseClick(Form.AddButton(), Qt::LeftButton);
        EXPECT_EQ(Shown.Texts.size(), 2);
        Form.close();
        EXPECT_EQ(Shown.Texts.size(), 2);
    }
    EXPECT_FALSE(QFile::exists(NoFolder));
}

// The form's new-item row, grouped and sorted as the form opens: Up from the first row
// starts a record that reaches the file only when the user leaves it with a name typed;
// Escape leaves the file as it was.
TEST(FleetExampleTest, TheNewItemRowAddsARecordOnlyWhenOneIsTyped)
{
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("fleet.sqlite"));
    TShown Shown;
    TFleetForm Form(Path);
    ShowForm(Form);
    TKestGridTableView &View = ViewOf(Form);
    const QStringList Before = Stored(Path, "name");
    const auto Press = [&](uint16_t Key) {
        char16_t Char = 0;
        View.ViewKeyDown(Key, Char, {});
    };
    // By Up from the first row, or by code.
    const auto StartNewRow = [&](bool ByKey) {
        if (ByKey) {
            ASSERT_TRUE(View.SetFocusedRowIndex(0, {}, {eaOtherMouseEvents}));
            Press(KestKeys::vkUp);
        } else {
            ASSERT_TRUE(View.ShowNewRowEditor());
        }
        ASSERT_TRUE(View.IsNewRowEditing());
        EXPECT_EQ(Stored(Path, "name"), Before) << "nothing is stored before a value is typed";
    };

    StartNewRow(true);
    Press(KestKeys::vkEscape);
    Press(KestKeys::vkEscape);
    EXPECT_FALSE(View.IsNewRowEditing());
    EXPECT_EQ(Stored(Path, "name"), Before);

    StartNewRow(false);
    ASSERT_TRUE(View.SetFocusedColumnIndex(ColumnNamed(View, QStringLiteral("name")), {}, {}));
    ASSERT_TRUE(View.ShowEditor({eaActivateByEnter}));
    auto *Edit = qobject_cast<QLineEdit *>(View.ActiveEditor()->GetCellWidget());
    ASSERT_NE(Edit, nullptr);
    QTest::keyClicks(Edit, QStringLiteral("Hinge"));
    QTest::keyClick(Edit, Qt::Key_Return);
    Press(KestKeys::vkDown);
    EXPECT_FALSE(View.IsNewRowEditing());
    EXPECT_EQ(Stored(Path, "name"), Before + QStringList{QStringLiteral("Hinge")});
    EXPECT_TRUE(ShownNames(View).contains(QStringLiteral("Hinge")));
    EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
}
