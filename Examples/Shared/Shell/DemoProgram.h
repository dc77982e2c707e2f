#pragma once

// The start-up shared by the showcase programs. A grid program's main.cpp is
//     int main(int argc, char **argv) { return RunGridProgram<TMainForm>(argc, argv); }
//
// A grid program's working directory becomes the executable's folder followed by
// "../../../", so it finds its sample database at "../Examples/SQLData/database.sqlite"
// from wherever it was started. Exceptions that end an event handler are shown in a
// message box and the program goes on.

#include "DemoErrors.h"

#include <QApplication>
#include <QString>

#include <memory>

// "<Product> <Version> for Qt <version>": the header title of a showcase program.
QString DemoProductTitle(const QString &Product, const QString &Version);
// The grid programs' title: "KestDataGrid 1.8.0 for Qt <version>".
QString GridProductTitle();

// ExecutableFolder followed by "../../../", cleaned.
QString ProgramWorkingFolder(const QString &ExecutableFolder);
// Changes to ProgramWorkingFolder of the running executable's folder; False when that
// folder cannot be entered.
bool EnterProgramWorkingFolder();

// The application of the showcase programs: the error boundary of the event loop.
class TKestDemoApplication : public QApplication
{
public:
    TKestDemoApplication(int &argc, char **argv);
    bool notify(QObject *Receiver, QEvent *Event) override;
};

// Makes the main form (an error on the way is shown, and ends the program), shows it and
// runs the event loop.
template <typename TMainForm>
int RunDemoForm(TKestDemoApplication &Application)
{
    std::unique_ptr<TMainForm> Form;
    RunShowingErrors([&] { Form = std::make_unique<TMainForm>(); });
    if (!Form)
        return 1;
    Form->show();
    return Application.exec();
}

template <typename TMainForm>
int RunGridProgram(int argc, char **argv)
{
    TKestDemoApplication Application(argc, argv);
    EnterProgramWorkingFolder();
    return RunDemoForm<TMainForm>(Application);
}
