#include "FleetForm.h"

#include "KestDataGrid.h"
#include "KestDockingControlPanel.h"
#include "KestDockingPanelManager.h"
#include "KestGridFiltering.h"
#include "KestGridTableView.h"
#include "KestGridTableViewOptions.h"
#include "KestMessageHook.h"
#include "KestSqliteStatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace {

QLabel *Note(const QString &Text)
{
    auto *Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setMargin(6);
    return Label;
}

} // namespace

TFleetForm::TFleetForm(const QString &DatabaseFile)
{
    setWindowTitle(QStringLiteral("Fleet"));
    resize(900, 500);

    // The data layer throws EDatabaseError where the file cannot be opened or written: the
    // form says why, once its window is up, instead of ending the program.
    try {
        OpenFleet(DatabaseFile);
    } catch (const EDatabaseError &Error) {
        FOpenError = QString::fromUtf8(Error.what());
        QTimer::singleShot(0, this, [this] { ShowMessage(TKestMessageKind::mkError, FOpenError); });
    }
    FModel.SetDataSource(&FSource);

    // The grid with a table view (sorting, grouping, filtering, editing) over the model.
    KestGridFilteringInitialization();
    FGrid = new TKestDataGrid;
    FGrid->SetViewType(TKestCustomDataGrid::TableView);
    FGrid->GetRootView()->SetModel(&FModel);
    if (auto *View = dynamic_cast<TKestGridTableView *>(FGrid->GetRootView()))
        View->TableOptions()->SetColumnAutoWidth(true); // the columns share the grid's width

    // The form is the dock site; the grid fills its centre, two panels dock at the right.
    FDockManager = new TKestDockPanelManager(this);
    FDockManager->SetCentralControl(FGrid);
    FNotes = FDockManager->AddDockPanel(QStringLiteral("Notes"), TKestDockPanelArea::RightDockPanelArea, nullptr);
    FNotes->SetContent(Note(QStringLiteral("Drag a title bar to move a panel; drop it on a guide to dock it.")));
    FHelp = FDockManager->AddDockPanel(QStringLiteral("Help"), TKestDockPanelArea::BottomDockPanelArea, FNotes);
    FHelp->SetContent(Note(QStringLiteral("Click a column header to sort, drag it above the header to group.")));
}

void TFleetForm::OpenFleet(const QString &DatabaseFile)
{
    // A file that is not there yet is made, with the table and its first rows; edits are
    // kept in it (":memory:" instead of a file name keeps nothing once the program ends).
    const bool New = !QFileInfo::exists(DatabaseFile);
    FConnection.SetDatabase(DatabaseFile);
    FConnection.SetCreateIfMissing(true);
    FConnection.Open();
    if (New) {
        ExecSql(FConnection.Handle(), QStringLiteral("CREATE TABLE fleet (name TEXT, seats INTEGER, first_flight DATE)"));
        ExecSql(FConnection.Handle(),
                QStringLiteral("INSERT INTO fleet VALUES ('Comet', 44, '1949-07-27'), ('Viscount', 48, '1948-07-16'),"
                               " ('Caravelle', 80, '1955-05-27'), ('Trident', 101, '1962-01-09')"));
    }
    FTable.SetConnection(&FConnection);
    FTable.SetTableName(QStringLiteral("fleet"));
    FSource.SetDataSet(&FTable);
    FTable.Open();
}

TFleetForm::~TFleetForm()
{
    // The view reads the model until it ends.
    FGrid->SetView(nullptr);
}

QString TFleetForm::DefaultDatabaseFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fleet.sqlite"));
}
