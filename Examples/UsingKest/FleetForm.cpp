#include "FleetForm.h"

#include "KestDataGrid.h"
#include "KestDockingControlPanel.h"
#include "KestDockingPanelManager.h"
#include "KestGridFiltering.h"
#include "KestGridTableView.h"
#include "KestGridTableViewOptions.h"

#include <QLabel>

#include <sqlite3.h>

namespace {

QLabel *Note(const QString &Text)
{
    auto *Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setMargin(6);
    return Label;
}

} // namespace

TFleetForm::TFleetForm()
{
    setWindowTitle(QStringLiteral("Fleet"));
    resize(900, 500);

    // A table in memory; a file name instead of ":memory:" keeps the edits.
    FConnection.SetDatabase(QStringLiteral(":memory:"));
    FConnection.Open();
    sqlite3_exec(FConnection.Handle(),
                 "CREATE TABLE fleet (name TEXT, seats INTEGER, first_flight DATE);"
                 "INSERT INTO fleet VALUES ('Comet', 44, '1949-07-27'), ('Viscount', 48, '1948-07-16'),"
                 " ('Caravelle', 80, '1955-05-27'), ('Trident', 101, '1962-01-09');",
                 nullptr, nullptr, nullptr);
    FTable.SetConnection(&FConnection);
    FTable.SetTableName(QStringLiteral("fleet"));
    FSource.SetDataSet(&FTable);
    FTable.Open();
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

TFleetForm::~TFleetForm()
{
    // The view reads the model until it ends.
    FGrid->SetView(nullptr);
}
