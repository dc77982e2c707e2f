#pragma once

// TKestDemoDatabase: the data components of the database programs. FDConnection1 is
// the sample database at "../Examples/SQLData/database.sqlite" from the working folder
// (where the program start-up puts it), FDTable1 its table "data", DataSource1 the data
// source a grid view binds to.
//
// A missing or unreadable database, or one without the table of the sample's columns
// (SampleColumnNames), makes Open throw
// EDatabaseError with a message that names the file's full path and what to do: have
// the build make a missing file; have it set aside a file that is not the sample
// database and write a fresh one; check the permissions and locks of any other.

#include "KestDataLink.h"
#include "KestSqlite.h"

#include <QString>

class TKestDemoDatabase
{
public:
    static const QString DatabasePath; // relative to the working folder
    static const QString TableName;

    // IndexFieldNames orders the rows ("id" in the banded program; empty: the row id).
    explicit TKestDemoDatabase(const QString &IndexFieldNames = QString());
    ~TKestDemoDatabase();

    TSqliteConnection &GetConnection() { return FDConnection1; }
    TSqliteTable &GetTable() { return FDTable1; }
    TDataSource &GetDataSource() { return DataSource1; }

    // Opens the table (and with it the connection).
    void Open();
    // Open without waiting for another program's lock: False while the database is locked
    // (nothing is open then but the connection); throws as Open does on any other failure.
    bool TryOpen();

    // The message for a database at AbsolutePath that could not be opened for Reason.
    static QString OpenErrorMessage(const QString &AbsolutePath, const QString &Reason);

private:
    // Throws EDatabaseError, the table closed, when it lacks a column of the sample.
    void CheckSampleColumns();
    // The message of Open for Error, naming the file and what to do.
    static EDatabaseError OpenError(const EDatabaseError &Error);

    // Declared in the order they are made; the data source goes first.
    TSqliteConnection FDConnection1;
    TSqliteTable FDTable1;
    TDataSource DataSource1;
};
