#include "DemoProgram.h"

#include <QDir>

QString DemoProductTitle(const QString &Product, const QString &Version)
{
    return Product + QLatin1Char(' ') + Version + QStringLiteral(" for Qt ") + QStringLiteral(QT_VERSION_STR);
}

QString GridProductTitle()
{
    return DemoProductTitle(QStringLiteral("KestDataGrid"), QStringLiteral("1.8.0"));
}

QString ProgramWorkingFolder(const QString &ExecutableFolder)
{
    return QDir::cleanPath(ExecutableFolder + QStringLiteral("/../../../"));
}

bool EnterProgramWorkingFolder()
{
    // The executable's own folder, not argv[0]'s: a program started through PATH or a
    // link has no usable folder in its first argument.
    return QDir::setCurrent(ProgramWorkingFolder(QCoreApplication::applicationDirPath()));
}

TKestDemoApplication::TKestDemoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool TKestDemoApplication::notify(QObject *Receiver, QEvent *Event)
{
    bool Result = false;
    RunShowingErrors([&] { Result = QApplication::notify(Receiver, Event); });
    return Result;
}
