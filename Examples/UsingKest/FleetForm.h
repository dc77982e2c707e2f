#pragma once

// The program of the README's "Using Kest in your program": a form with a data grid over
// a model of an SQLite table, in the middle of a dock site with two tool panels.

#include "KestDataLink.h"
#include "KestGridDataSourceModel.h"
#include "KestSqlite.h"

#include <QString>
#include <QWidget>

class TKestDataGrid;
class TKestDockPanelManager;
class TKestDockControlPanel;

class TFleetForm : public QWidget
{
public:
    // DatabaseFile: the SQLite file of the fleet, made with its first rows where it is new.
    explicit TFleetForm(const QString &DatabaseFile = DefaultDatabaseFile());
    ~TFleetForm() override;

    // "fleet.sqlite" beside the program.
    static QString DefaultDatabaseFile();

    TKestDataGrid *Grid() const { return FGrid; }
    TKestDockPanelManager *DockManager() const { return FDockManager; }
    TKestDockControlPanel *NotesPanel() const { return FNotes; }
    TKestDockControlPanel *HelpPanel() const { return FHelp; }
    // Why the database could not be opened; empty when it was.
    const QString &OpenError() const { return FOpenError; }

private:
    void OpenFleet(const QString &DatabaseFile);

    // The data, declared before the grid that reads it.
    TSqliteConnection FConnection;
    TSqliteTable FTable;
    TDataSource FSource;
    TKestGridDataSourceModel FModel;
    QString FOpenError;

    TKestDataGrid *FGrid = nullptr;                // owned by the form
    TKestDockPanelManager *FDockManager = nullptr; // owned by the form
    TKestDockControlPanel *FNotes = nullptr;
    TKestDockControlPanel *FHelp = nullptr;
};
