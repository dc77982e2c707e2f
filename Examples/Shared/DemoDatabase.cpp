#include "DemoDatabase.h"

#include "KestField.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

const QString TKestDemoDatabase::DatabasePath = QStringLiteral("../Examples/SQLData/database.sqlite");
const QString TKestDemoDatabase::TableName = QStringLiteral("data");

TKestDemoDatabase::TKestDemoDatabase(const QString &IndexFieldNames)
{
    FDConnection1.SetDatabase(DatabasePath);
    FDTable1.SetConnection(&FDConnection1);
    FDTable1.SetTableName(TableName);
    if (!IndexFieldNames.isEmpty())
        FDTable1.SetIndexFieldNames(IndexFieldNames);
    DataSource1.SetDataSet(&FDTable1);
}

TKestDemoDatabase::~TKestDemoDatabase()
{
    DataSource1.SetDataSet(nullptr);
}

void TKestDemoDatabase::Open()
{
    try {
        FDConnection1.Open();
        FDTable1.Open();
    } catch (const EDatabaseError &Error) {
        throw EDatabaseError(
            OpenErrorMessage(QFileInfo(DatabasePath).absoluteFilePath(), QString::fromUtf8(Error.what())));
    }
}

QString TKestDemoDatabase::OpenErrorMessage(const QString &AbsolutePath, const QString &Reason)
{
    // The database lies in <build>/Examples/SQLData/, and the build makes it there.
    const QString BuildFolder = QDir::cleanPath(QFileInfo(AbsolutePath).absolutePath() + QStringLiteral("/../.."));
    return QStringLiteral("The sample database \"%1\" cannot be opened: %2\n\n"
                          "The build makes it: run \"./dev run %3\" in the source folder, or "
                          "\"cmake --build %4 --target KestSampleDatabase\".")
        .arg(AbsolutePath, Reason, QCoreApplication::applicationName(), BuildFolder);
}
