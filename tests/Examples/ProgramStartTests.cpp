// A built program started from any working folder changes to the folder its executable
// names and opens the build's sample database from there.

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// True once process Pid holds File open (its descriptors are links in /proc).
bool HoldsOpen(qint64 Pid, const QString &File)
{
    const QDir Descriptors(QStringLiteral("/proc/%1/fd").arg(Pid));
    for (const QFileInfo &Descriptor : Descriptors.entryInfoList(QDir::Files | QDir::System))
        if (Descriptor.symLinkTarget() == File)
            return true;
    return false;
}

} // namespace

TEST(ProgramStartTest, AProgramStartedElsewhereOpensTheBuildsDatabase)
{
    const QString Database = QFileInfo(QStringLiteral(KEST_SAMPLE_DATABASE)).canonicalFilePath();
    ASSERT_FALSE(Database.isEmpty()) << "the build makes " KEST_SAMPLE_DATABASE;
    QTemporaryDir Elsewhere;
    QProcess Program;
    Program.setWorkingDirectory(Elsewhere.path());
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(KEST_ROWHEIGHT_PROGRAM), {});
    ASSERT_TRUE(Program.waitForStarted()) << KEST_ROWHEIGHT_PROGRAM;

    bool Opened = false;
    for (QDeadlineTimer Deadline(60000); !Opened && !Deadline.hasExpired() && Program.state() == QProcess::Running;) {
        Opened = HoldsOpen(Program.processId(), Database);
        if (!Opened)
            QThread::msleep(50);
    }
    const QString WorkingFolder = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(Program.processId())).symLinkTarget();
    Program.kill();
    Program.waitForFinished();
    EXPECT_TRUE(Opened) << "the program did not open " << Database.toStdString();
    // <build>/Examples/KestDataGrid/<program>/bin/../../../
    EXPECT_EQ(WorkingFolder, QFileInfo(Database).dir().absolutePath().section(QLatin1Char('/'), 0, -2));
}
