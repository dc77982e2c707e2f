// The README's example program: its form shows the table of its SQLite file in a grid, in
// the middle of a dock site with two docked panels; what a user types is kept in the file.

#include "FleetForm.h"
#include "TestSupport.h"

#include "KestDataGrid.h"
#include "KestGridColumnBase.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableView.h"
#include "KestMessageHook.h"


#include <QAbstractSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

TKestGridTableView &ViewOf(const TFleetForm &Form)
{
    auto *View = dynamic_cast<TKestGridTableView *>(Form.Grid()->GetRootView());
    EXPECT_NE(View, nullptr);
    return *View;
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

// The messages shown while it lives.
struct TShown
{
    QStringList Texts;
    TKestScopedMessageHook Hook{[this](TKestMessageKind, const QString &Text) { Texts << Text; }};
};

} // namespace

TEST(FleetExampleTest, TheGridShowsTheTableBetweenTwoDockedPanels)
{
    QTemporaryDir Folder;
    TShown Shown;
    TFleetForm Form(Folder.filePath(QStringLiteral("fleet.sqlite")));
    ShowForm(Form);
    EXPECT_TRUE(Form.OpenError().isEmpty()) << Form.OpenError().toStdString();
    EXPECT_TRUE(Shown.Texts.isEmpty());

    TKestGridTableView &View = ViewOf(Form);
    EXPECT_EQ(View.GetRowCount(), 4);
    EXPECT_EQ(View.GetColumnCount(), 3);

    EXPECT_TRUE(Form.DockManager()->LayoutEngine()->CheckSanity().isEmpty());
    const QRect GridArea(Form.Grid()->mapTo(&Form, QPoint(0, 0)), Form.Grid()->size());
    EXPECT_TRUE(Form.Grid()->isVisible());
    EXPECT_GT(GridArea.width(), 200);
    EXPECT_GT(GridArea.height(), 200);
    for (TKestDockControlPanel *Panel : {Form.NotesPanel(), Form.HelpPanel()}) {
        ASSERT_NE(Panel, nullptr);
        EXPECT_TRUE(Panel->isVisible());
        EXPECT_FALSE(Panel->IsInFloatingWindow());
        EXPECT_EQ(Panel->window(), &Form);
        const QRect Area(Panel->mapTo(&Form, QPoint(0, 0)), Panel->size());
        EXPECT_FALSE(Area.intersects(GridArea)) << Panel->GetTitle().toStdString();
        EXPECT_GE(Area.left(), GridArea.right()) << "docked at the right of the grid";
    }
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
        for (int Row = 0; Row < int(Typed.size()); ++Row) {
            SCOPED_TRACE(Typed[Row].toStdString());
            ASSERT_TRUE(View.SetCellFocus(Row, Seats, {}, {}));
            ASSERT_TRUE(View.ShowEditor({}));
            ASSERT_NE(View.ActiveEditor(), nullptr);
            auto *Box = qobject_cast<QAbstractSpinBox *>(View.ActiveEditor()->GetCellWidget());
            ASSERT_NE(Box, nullptr);
            QLineEdit *Edit = Box->findChild<QLineEdit *>();
            ASSERT_NE(Edit, nullptr);
            Edit->selectAll();
            QTest::keyClicks(Edit, Typed[Row]);
            QTest::keyClick(Edit, Qt::Key_Return);
            EXPECT_FALSE(View.IsEditing());
            EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
        }
    }
    EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join('\n').toStdString();
    sqlite3 *Db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Path.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *Query = nullptr;
    sqlite3_prepare_v2(Db, "SELECT typeof(seats), seats FROM fleet ORDER BY rowid", -1, &Query, nullptr);
    QStringList Stored;
    while (sqlite3_step(Query) == SQLITE_ROW)
        Stored << QStringLiteral("%1:%2").arg(reinterpret_cast<const char *>(sqlite3_column_text(Query, 0)),
                                             reinterpret_cast<const char *>(sqlite3_column_text(Query, 1)));
    sqlite3_finalize(Query);
    sqlite3_close(Db);
    EXPECT_EQ(Stored, (QStringList{"integer:50", "integer:0", "integer:-7", "integer:9223372036854775807"}));

    TFleetForm Again(Path);
    ShowForm(Again);
    TKestGridTableView &View = ViewOf(Again);
    const int Seats = View.GetColumn(ColumnNamed(View, QStringLiteral("seats")))->GetDataBinding()->GetColumn();
    ASSERT_EQ(View.GetRowCount(), 4);
    for (int Row = 0; Row < int(Typed.size()); ++Row) {
        Variant Value;
        ASSERT_TRUE(View.GetModelController()->GetModelValue(Seats, Row, DisplayRole, Value));
        EXPECT_EQ(Value.ToString(), Typed[Row]);
    }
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
    }
    EXPECT_FALSE(QFile::exists(NoFolder));
}
