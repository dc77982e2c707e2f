/*
 * Runs menus and dialogs that may be destroyed by their parent during their own event loop. A
 * QPointer turns null when that happens, so the delete after the loop is skipped.
 */
#include "KestNestedLoop.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>

QAction *ExecMenu(std::unique_ptr<QMenu> Menu, const QPoint &ScreenPos)
{
    // Ownership is given up before the loop, as a unique_ptr would delete a second time.
    const QPointer<QMenu> Guard = Menu.release();
    QAction *Chosen = Guard->exec(ScreenPos);
    if (!Guard)
        return nullptr;
    delete Guard.data();
    return Chosen;
}

int ExecDialog(std::unique_ptr<QDialog> Dialog)
{
    const QPointer<QDialog> Guard = Dialog.release();
    const int Result = Guard->exec();
    if (!Guard)
        return QDialog::Rejected;
    delete Guard.data();
    return Result;
}

QString ExecFileDialog(std::unique_ptr<QFileDialog> Dialog)
{
    // Read when the dialog accepts, before it is freed.
    QString Chosen;
    QObject::connect(Dialog.get(), &QFileDialog::filesSelected, Dialog.get(), [&Chosen](const QStringList &Files) {
        Chosen = Files.isEmpty() ? QString() : Files.constFirst();
    });
    return ExecDialog(std::move(Dialog)) == QDialog::Accepted ? Chosen : QString();
}
