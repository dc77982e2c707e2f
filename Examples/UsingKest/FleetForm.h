#pragma once

// The program of the README's "Using Kest in your program": a form with a data grid over
// a model of an SQLite table, in the middle of a dock site with two tool panels.

#include "KestDataLink.h"
#include "KestGridDataSourceModel.h"
#include "KestSqlite.h"

#include <QWidget>

class TKestDataGrid;
class TKestDockPanelManager;
class TKestDockControlPanel;

class TFleetForm : public QWidget
{
public:
    TFleetForm();
    ~TFleetForm() override;

    TKestDataGrid *Grid() const { return FGrid; }
    TKestDockPanelManager *DockManager() const { return FDockManager; }
    TKestDockControlPanel *NotesPanel() const { return FNotes; }
    TKestDockControlPanel *HelpPanel() const { return FHelp; }

private:
    // The data, declared before the grid that reads it.
    TSqliteConnection FConnection;
    TSqliteTable FTable;
    TDataSource FSource;
    TKestGridDataSourceModel FModel;

    TKestDataGrid *FGrid = nullptr;                // owned by the form
    TKestDockPanelManager *FDockManager = nullptr; // owned by the form
    TKestDockControlPanel *FNotes = nullptr;
    TKestDockControlPanel *FHelp = nullptr;
};
