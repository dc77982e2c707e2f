#pragma once

// The program of the README's "Using Kest in your program": a form with a data grid over
// a model of an SQLite table, in the middle of a dock site with tool panels, and a second
// grid over a read-only model of its own.

#include "AirportsModel.h"
#include "KestDataLink.h"
#include "KestGridDataSourceModel.h"
#include "KestSqlite.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class TKestDataGrid;
class TKestDockPanelManager;
class TKestDockControlPanel;
class TKestGridTableColumn;
class TKestGridTableView;

class TFleetForm : public QWidget
{
public:
    // DatabaseFile: the SQLite file of the fleet, made with its first rows where it is new;
    // the grid's layout is kept beside it, in DatabaseFile followed by ".layout".
    explicit TFleetForm(const QString &DatabaseFile = DefaultDatabaseFile());
    ~TFleetForm() override;

    // "fleet.sqlite" beside the program.
    static QString DefaultDatabaseFile();

    TKestDataGrid *Grid() const { return FGrid; }
    TKestDataGrid *AirportsGrid() const;
    QPushButton *AddButton() const;
    TKestDockPanelManager *DockManager() const { return FDockManager; }
    TKestDockControlPanel *NotesPanel() const { return FNotes; }
    TKestDockControlPanel *HelpPanel() const { return FHelp; }
    TKestDockControlPanel *AirportsPanel() const { return FAirports; }
    // Why the database could not be opened; empty when it was.
    const QString &OpenError() const { return FOpenError; }
    const QString &LayoutFile() const { return FLayoutFile; }

    // Adds an aircraft through the dataset; a message says why where it cannot.
    void AddAircraft();

protected:
    // Saves the grid's layout.
    void closeEvent(QCloseEvent *Event) override;

private:
    void OpenFleet(const QString &DatabaseFile);
    void ArrangeColumns();
    TKestGridTableView *View() const;
    // The grid's column of a field of the table; nullptr where the table has no such field.
    TKestGridTableColumn *Column(const QString &FieldName) const;

    // The data, declared before the grids that read it.
    TSqliteConnection FConnection;
    TSqliteTable FTable;
    TDataSource FSource;
    TKestGridDataSourceModel FModel;
    TAirportsModel FAirportsModel;
    QString FOpenError;
    QString FLayoutFile;

    TKestDataGrid *FGrid = nullptr;                // owned by the form
    QPointer<TKestDataGrid> FAirportsGrid;         // owned by its panel
    QPointer<QPushButton> FAddButton;              // owned by its panel
    TKestDockPanelManager *FDockManager = nullptr; // owned by the form
    TKestDockControlPanel *FNotes = nullptr;
    TKestDockControlPanel *FHelp = nullptr;
    TKestDockControlPanel *FAirports = nullptr;
};
