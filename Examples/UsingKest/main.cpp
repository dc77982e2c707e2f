#include "FleetForm.h"
#include "KestMessageHook.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <optional>

// fleet [--check]: --check opens the form and closes it once it has shown (which saves the
// grid's layout), ending with 0 where it showed no message (the fleet table and a saved
// layout opened, the layout was saved) and 1 where it did; messages go to standard error
// instead of a message box.
int main(int argc, char **argv)
{
    QApplication Application(argc, argv);
    const bool Check = Application.arguments().contains(QStringLiteral("--check"));
    bool Shown = false;
    std::optional<TKestScopedMessageHook> ToStandardError;
    if (Check)
        ToStandardError.emplace([&Shown](TKestMessageKind, const QString &Text) {
            Shown = true;
            std::fprintf(stderr, "%s\n", qPrintable(Text));
        });
    TFleetForm Form;
    Form.show();
    if (Check)
        // After the messages the form shows once it is up, and its first paint.
        QTimer::singleShot(0, &Form, [&Form, &Shown] {
            Form.repaint();
            Form.close();
            QCoreApplication::exit(Shown ? 1 : 0);
        });
    return Application.exec();
}
