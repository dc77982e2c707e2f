// The default file dialogs through the real QFileDialog and its modal loop: the file
// chosen comes back, a cancel gives nothing, and a dialog whose parent is freed while it
// runs goes with the parent, freed once.

#include "KestDialogService.h"
#include "KestNestedLoop.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Runs each way of ending a dialog for both opening and saving. The service call blocks until the
// dialog closes, so the handler that closes it is set up beforehand and runs inside the dialog's
// own loop.
TEST(NestedLoopTest, TheFileDialogsAnswerTheChosenFileAndGoWithTheirParent)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Existing = Folder.filePath(QStringLiteral("picture.png"));
    QFile File(Existing);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // Left empty, since only its existence counts: an open dialog accepts just files that exist.
    File.close();
    enum class TClose { Choose, Cancel, ParentGoes };
    struct Case
    {
        const char *Name;
        bool Save;
        TClose Close;
    };
    const Case Cases[] = {
        {"open, chosen", false, TClose::Choose},     {"open, cancelled", false, TClose::Cancel},
        {"open, parent freed", false, TClose::ParentGoes}, {"save, chosen", true, TClose::Choose},
        {"save, cancelled", true, TClose::Cancel},   {"save, parent freed", true, TClose::ParentGoes},
    };
    for (const Case &C : Cases) {
        auto *Parent = new QWidget;
        const QPointer<QWidget> ParentAlive(Parent);
        Parent->show();
        // The name for saving does not exist yet, so QFileDialog has no reason to ask about
        // overwriting, which would open a second dialog.
        const QString Chosen = C.Save ? Folder.filePath(QStringLiteral("new.png")) : Existing;
        QPointer<QFileDialog> Shown;
        OnNextModalDialog<QFileDialog>([&](QFileDialog *Dialog) {
            Shown = Dialog;
            EXPECT_EQ(Dialog->parentWidget(), Parent) << C.Name;
            EXPECT_EQ(Dialog->windowTitle(), "Caption") << C.Name;
            EXPECT_EQ(Dialog->acceptMode(), C.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen) << C.Name;
            switch (C.Close) {
            case TClose::Choose:
                Dialog->selectFile(Chosen);
                // The call is virtual, so QFileDialog's own handling of the selected file still
                // runs.
                static_cast<QDialog *>(Dialog)->accept(); // QFileDialog's own, through the public one
                break;
            case TClose::Cancel: Dialog->reject(); break;
            // Frees the dialog as a child of Parent while the service is still waiting in its
            // loop. The service must notice this and neither use nor delete the dialog afterwards.
            case TClose::ParentGoes: delete Parent; break;
            }
        });
        TKestDialogService &Service = DialogService();
        const QString Answer = C.Save ? Service.GetSaveFileName(Parent, QStringLiteral("Caption"), QStringLiteral("*.png"))
                                      : Service.GetOpenFileName(Parent, QStringLiteral("Caption"), QStringLiteral("*.png"));
        // A cancelled dialog and one that went with its parent both give an empty name, so a
        // caller cannot tell them apart.
        EXPECT_EQ(Answer, C.Close == TClose::Choose ? Chosen : QString()) << C.Name;
        EXPECT_TRUE(Shown.isNull()) << C.Name << ": the dialog is freed once it closed";
        EXPECT_EQ(ParentAlive.isNull(), C.Close == TClose::ParentGoes) << C.Name;
        // The pointer is null once the parent has been deleted in the handler, and deleting null
        // has no effect.
        delete ParentAlive.data();
    }
}

} // namespace
