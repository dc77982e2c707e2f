#pragma once

// A private copy of the sample database where the database programs look for it: the
// working folder becomes <temporary>/work, so "../Examples/SQLData/database.sqlite" is
// <temporary>/Examples/SQLData/database.sqlite. The sample is written once per test
// program and copied for each folder; the previous working folder comes back at the end.

#include "KestVariant.h"

#include <QString>
#include <QTemporaryDir>

class TSampleDatabaseFolder
{
public:
    enum TContent { Sample, Empty };

    explicit TSampleDatabaseFolder(TContent Content = Sample);
    ~TSampleDatabaseFolder();
    TSampleDatabaseFolder(const TSampleDatabaseFolder &) = delete;
    TSampleDatabaseFolder &operator=(const TSampleDatabaseFolder &) = delete;

    // The database file's absolute path.
    QString Path() const;
    QString WorkingFolder() const;
    // Field Column of the record with that id, read through a connection of its own.
    Variant ReadCell(const QString &Column, int Id) const;

    // The sample as written by the generator, shared by the test program.
    static const QString &SampleFile();

private:
    QTemporaryDir FFolder;
    QString FPrevious;
};
