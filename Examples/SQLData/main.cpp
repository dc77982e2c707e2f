// Makes the sample database of the grid programs.
//
//   KestSampleDatabaseGenerator <file> [--rows N]
//
// brings <file> up to date as SampleDatabase.h describes (the build runs it on every
// build; a user's edits are kept). N is the number of records, 200 by default; the
// benchmarks make a 100,000-row variant this way.

#include "SampleDatabase.h"
#include "SampleRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    const QStringList Arguments = Application.arguments().mid(1);
    QString Path;
    int Rows = SampleRowCount;
    bool Valid = true;
    for (int I = 0; I < Arguments.size(); ++I) {
        if (Arguments[I] == QLatin1String("--rows") && I + 1 < Arguments.size()) {
            Rows = Arguments[++I].toInt(&Valid);
            Valid = Valid && Rows > 0;
        } else if (Path.isEmpty() && !Arguments[I].startsWith(QLatin1String("--"))) {
            Path = Arguments[I];
        } else {
            Valid = false;
        }
    }
    if (!Valid || Path.isEmpty()) {
        std::fprintf(stderr, "usage: KestSampleDatabaseGenerator <file> [--rows N]\n");
        return 2;
    }
    try {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        const TSampleDatabaseResult Result =
            UpdateSampleDatabase(QFileInfo(Path).absoluteFilePath(), Rows, FileSha256(QCoreApplication::applicationFilePath()));
        if (!Result.Note.isEmpty())
            std::printf("%s\n", qPrintable(Result.Note));
    } catch (const std::exception &Error) {
        std::fprintf(stderr, "KestSampleDatabaseGenerator: %s\n", Error.what());
        return 1;
    }
    return 0;
}
