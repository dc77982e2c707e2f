#include "FleetForm.h"

#include "KestDataGrid.h"
#include "KestDateTime.h"
#include "KestDockingControlPanel.h"
#include "KestDockingPanelManager.h"
#include "KestGridFiltering.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableViewOptions.h"
#include "KestMessageHook.h"
#include "KestSqliteStatement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *Note(const QString &Text)
{
    auto *Label = new QLabel(Text);
    Label->setWordWrap(true);
    Label->setMargin(6);
    return Label;
}

} // namespace

TFleetForm::TFleetForm(const QString &DatabaseFile) : FLayoutFile(DatabaseFile + QStringLiteral(".layout"))
{
    setWindowTitle(QStringLiteral("Fleet"));
    resize(900, 600);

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
    ArrangeColumns();

    // The form is the dock site; the grid fills its centre, two panels dock at the right
    // and one below.
    FDockManager = new TKestDockPanelManager(this);
    FDockManager->SetCentralControl(FGrid);
    auto *Notes = new QWidget;
    auto *NotesLayout = new QVBoxLayout(Notes);
    NotesLayout->addWidget(Note(QStringLiteral("Drag a title bar to move a panel; drop it on a guide to dock it.")));
    FAddButton = new QPushButton(QStringLiteral("Add an aircraft"));
    connect(FAddButton, &QPushButton::clicked, this, [this] { AddAircraft(); });
    NotesLayout->addWidget(FAddButton);
    NotesLayout->addStretch();
    FNotes = FDockManager->AddDockPanel(QStringLiteral("Notes"), TKestDockPanelArea::RightDockPanelArea, nullptr);
    FNotes->SetContent(Notes);
    FHelp = FDockManager->AddDockPanel(QStringLiteral("Help"), TKestDockPanelArea::BottomDockPanelArea, FNotes);
    FHelp->SetContent(Note(QStringLiteral("Click a column header to sort, drag it above the header to group. "
                                          "Type a new aircraft into the row at the top.")));

    // A second grid over a model of the program's own.
    FAirportsGrid = new TKestDataGrid;
    FAirportsGrid->SetViewType(TKestCustomDataGrid::TableView);
    FAirportsGrid->GetRootView()->SetModel(&FAirportsModel);
    FAirports = FDockManager->AddDockPanel(QStringLiteral("Airports"), TKestDockPanelArea::BottomDockPanelArea, nullptr);
    FAirports->SetContent(FAirportsGrid);
}

void TFleetForm::OpenFleet(const QString &DatabaseFile)
{
    // A file that is not there yet is made, with the table and its first rows; edits are
    // kept in it.
    const bool New = !QFileInfo::exists(DatabaseFile);
    FConnection.SetDatabase(DatabaseFile);
    FConnection.SetCreateIfMissing(true);
    FConnection.Open();
    if (New) {
        ExecSql(FConnection.Handle(),
                QStringLiteral("CREATE TABLE fleet (name TEXT, maker VARCHAR(40), seats INTEGER, first_flight DATE)"));
        ExecSql(FConnection.Handle(),
                QStringLiteral("INSERT INTO fleet VALUES ('Comet', 'de Havilland', 44, '1949-07-27'),"
                               " ('Viscount', 'Vickers', 48, '1948-07-16'), ('Caravelle', 'Sud Aviation', 80, '1955-05-27'),"
                               " ('Trident', 'Hawker Siddeley', 101, '1962-01-09'), ('Vanguard', 'Vickers', 139, '1959-01-20')"));
    }
    FTable.SetConnection(&FConnection);
    FTable.SetTableName(QStringLiteral("fleet"));
    FSource.SetDataSet(&FTable);
    FTable.Open();
}

void TFleetForm::ArrangeColumns()
{
    TKestGridTableViewOptions *Options = View()->TableOptions();
    Options->SetColumnAutoWidth(true);    // the columns share the grid's width
    Options->SetNewRowPlace(NewRowTop);   // a row above the records to type a new one into
    Options->SetFooterSummaryVisible(true);
    // Columns are found by the table's field names; a table opened without them has none.
    if (TKestGridTableColumn *Maker = Column(QStringLiteral("maker")))
        Maker->SetGroupIndex(0);          // grouped by maker
    if (TKestGridTableColumn *FirstFlight = Column(QStringLiteral("first_flight")))
        FirstFlight->SetSortOrder(SortAscending);
    if (TKestGridTableColumn *Seats = Column(QStringLiteral("seats")))
        Seats->SetFooterSummary(SummarySum);
    // The layout the grid had when the form last closed: columns, sorting, grouping, widths.
    if (FTable.Active() && QFileInfo::exists(FLayoutFile) && !FGrid->LoadLayoutFromFile(FLayoutFile)) {
        const QString Error = FGrid->GetLayoutError();
        QTimer::singleShot(0, this, [Error] { ShowMessage(TKestMessageKind::mkError, Error); });
    }
    View()->ExpandAll(); // every maker's aircraft in sight
}

void TFleetForm::closeEvent(QCloseEvent *Event)
{
    if (FTable.Active() && !FGrid->SaveLayoutToFile(FLayoutFile))
        ShowMessage(TKestMessageKind::mkError, QStringLiteral("The layout could not be saved to %1.").arg(FLayoutFile));
    QWidget::closeEvent(Event);
}

void TFleetForm::AddAircraft()
{
    // Append starts a record, SetValue fills its fields, Post stores it in the file and the
    // grid shows it; a record that cannot be stored is given up and the message says why.
    try {
        FTable.Append();
        FTable.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("Concorde"));
        FTable.FieldByName(QStringLiteral("maker"))->SetValue(QStringLiteral("Aerospatiale"));
        FTable.FieldByName(QStringLiteral("seats"))->SetValue(100);
        FTable.FieldByName(QStringLiteral("first_flight"))->SetValue(Variant::FromDateTime(EncodeDate(1969, 3, 2)));
        FTable.Post();
    } catch (const EDatabaseError &Error) {
        if (FTable.Active())
            FTable.Cancel();
        ShowMessage(TKestMessageKind::mkError, QString::fromUtf8(Error.what()));
    }
}

TKestGridTableView *TFleetForm::View() const
{
    return static_cast<TKestGridTableView *>(FGrid->GetRootView());
}

TKestGridTableColumn *TFleetForm::Column(const QString &FieldName) const
{
    return static_cast<TKestGridTableColumn *>(View()->GetColumnByModelColumnName(FieldName));
}

TFleetForm::~TFleetForm()
{
    // The views read the models until they end.
    FGrid->SetView(nullptr);
    if (FAirportsGrid)
        FAirportsGrid->SetView(nullptr);
}

TKestDataGrid *TFleetForm::AirportsGrid() const
{
    return FAirportsGrid;
}

QPushButton *TFleetForm::AddButton() const
{
    return FAddButton;
}

QString TFleetForm::DefaultDatabaseFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fleet.sqlite"));
}
