/*
 * Ties a connection, a table and a data source to the sample database and opens them for the demo
 * programs. Open and TryOpen follow the same path: connection, table, then a check of the columns.
 * They differ when the database is busy, which TryOpen reports as false. Other database errors are
 * rethrown with the file's full path and advice that fits what is found there.
 */
#include "DemoDatabase.h"

#include "KestField.h"
#include "SampleDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// Relative, so it depends on the directory the program is started in.
const QString TKestDemoDatabase::DatabasePath = QStringLiteral("../Examples/SQLData/database.sqlite");
const QString TKestDemoDatabase::TableName = QStringLiteral("data");

// Only sets the objects up; the file is first opened by Open or TryOpen.
TKestDemoDatabase::TKestDemoDatabase(const QString &IndexFieldNames)
{
    FDConnection1.SetDatabase(DatabasePath);
    FDTable1.SetConnection(&FDConnection1);
    FDTable1.SetTableName(TableName);
    if (!IndexFieldNames.isEmpty())
        FDTable1.SetIndexFieldNames(IndexFieldNames);
    DataSource1.SetDataSet(&FDTable1);
}

// Detaches the data source while the table still exists, whatever order the members are destroyed
// in.
TKestDemoDatabase::~TKestDemoDatabase()
{
    DataSource1.SetDataSet(nullptr);
}

void TKestDemoDatabase::Open()
{
    try {
        FDConnection1.Open();
        FDTable1.Open();
        CheckSampleColumns();
    } catch (const EDatabaseError &Error) {
        throw OpenError(Error);
    }
}

// Needs the open table for its field definitions. The error text is a fragment because the callers
// catch it and OpenError puts it after "cannot be opened:".
void TKestDemoDatabase::CheckSampleColumns()
{
    QStringList Columns;
    for (const TFieldDef &Def : FDTable1.FieldDefs())
        Columns << Def.Name;
    const QString Missing = MissingSampleColumn(Columns);
    if (Missing.isEmpty())
        return;
    // Closed before the throw, so that a foreign table does not stay open behind the error.
    FDTable1.Close();
    throw EDatabaseError(QStringLiteral("its table \"%1\" has no column \"%2\"").arg(TableName, Missing));
}

bool TKestDemoDatabase::TryOpen()
{
    // With no waiting time a lock is reported at once. The guard restores the usual timeout on
    // every way out, exceptions included.
    FDConnection1.SetBusyTimeout(0);
    const auto Restore = qScopeGuard([this] { FDConnection1.SetBusyTimeout(TSqliteConnection::BusyTimeoutMilliseconds); });
    try {
        FDConnection1.Open();
        FDTable1.Open();
        CheckSampleColumns();
    } catch (const EDatabaseBusy &) {
        return false;
    } catch (const EDatabaseError &Error) {
        throw OpenError(Error);
    }
    return true;
}

EDatabaseError TKestDemoDatabase::OpenError(const EDatabaseError &Error)
{
    return EDatabaseError(OpenErrorMessage(QFileInfo(DatabasePath).absoluteFilePath(), QString::fromUtf8(Error.what())));
}

// The build folder is two levels above the file's own: /b/Examples/SQLData/database.sqlite gives
// /b.
QString TKestDemoDatabase::OpenErrorMessage(const QString &AbsolutePath, const QString &Reason)
{
    // The database lies in <build>/Examples/SQLData/, and the build makes it there.
    const QString BuildFolder = QDir::cleanPath(QFileInfo(AbsolutePath).absolutePath() + QStringLiteral("/../.."));
    const QString Build = QStringLiteral("run \"./dev run %1\" in the source folder, or "
                                         "\"cmake --build %2 --target KestSampleDatabase\"")
                              .arg(QCoreApplication::applicationName(), BuildFolder);
    QString Advice;
    // The file is examined again here, so the advice follows its state at the time of the message
    // and not the text of the error.
    switch (CheckSampleFile(AbsolutePath).State) {
    case TSampleFileState::Missing: Advice = QStringLiteral("The build makes it: %1.").arg(Build); break;
    case TSampleFileState::NotADatabase:
    case TSampleFileState::NoDataTable:
    case TSampleFileState::OtherDataTable:
        Advice = QStringLiteral("The file there is not the sample database. The build keeps it as \"%1\" and writes "
                                "a fresh one: %2.")
                     .arg(QFileInfo(SetAsidePath(AbsolutePath)).fileName(), Build);
        break;
    case TSampleFileState::Unreadable:
    case TSampleFileState::Usable:
        Advice = QStringLiteral("Make sure that you may read and write the file and its folder and that no other "
                                "program holds it locked, then start the program again. To have the build write "
                                "it anew, remove it and %1.")
                     .arg(Build);
        break;
    }
    // One arg call with three values fills the places in a single pass, so a "%1" inside the path
    // or reason is left as it is.
    return QStringLiteral("The sample database \"%1\" cannot be opened: %2\n\n%3").arg(AbsolutePath, Reason, Advice);
}
