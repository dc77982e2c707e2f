// The database programs started while another program holds their database locked: the
// window comes at once and answers, the rows come when the lock goes, and only a long
// lock asks the user, who may wait on.

#include "banded_showcase/MainForm.h"
#include "frozencols_showcase/MainForm.h"
#include "rowheight_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"
#include "KestGridBandedTableView.h"
#include "KestSqliteStatement.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

#include <sqlite3.h>

namespace {

// Another connection holding the database with BEGIN EXCLUSIVE until Release.
class TForeignLock
{
public:
    explicit TForeignLock(const QString &Path)
    {
        FConnection.SetDatabase(Path);
        FConnection.Open();
        ExecSql(FConnection.Handle(), QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~TForeignLock() { Release(); }
    void Exec(const QString &Sql) { ExecSql(FConnection.Handle(), Sql); }
    void Release()
    {
        if (!sqlite3_get_autocommit(FConnection.Handle()))
            ExecSql(FConnection.Handle(), QStringLiteral("ROLLBACK"));
    }
    void Commit() { ExecSql(FConnection.Handle(), QStringLiteral("COMMIT")); }

private:
    TSqliteConnection FConnection;
};

struct TDatabaseProgram
{
    const char *Caption;
    std::function<std::unique_ptr<TKestGridDemoForm>()> Make;
    // What the program's own FormCreate set up.
    std::function<void(TKestGridDemoForm &)> ExpectSetUp;
};

const TDatabaseProgram DatabasePrograms[] = {
    {"Row Auto-Height Demo", [] { return std::make_unique<RowHeightShowcase::TMainForm>(); },
     [](TKestGridDemoForm &Form) { EXPECT_FALSE(ColumnNamed(*Form.GetView(), "History").IsVisible()); }},
    {"Fixed Columns Demo", [] { return std::make_unique<FrozenColsShowcase::TMainForm>(); },
     [](TKestGridDemoForm &Form) { EXPECT_EQ(ColumnNamed(*Form.GetView(), "Photo").GetFixedKind(), FixedLeft); }},
    {"Banded Table Demo", [] { return std::make_unique<BandedShowcase::TMainForm>(); },
     [](TKestGridDemoForm &Form) {
         auto *View = dynamic_cast<TKestGridBandedTableView *>(Form.GetView());
         ASSERT_NE(View, nullptr);
         EXPECT_EQ(View->GetBandCount(), 6);
     }},
};

} // namespace

TEST(DatabaseStartTest, ALockedDatabaseHoldsNoProgramUpAndItsRowsComeWhenTheLockGoes)
{
    for (const TDatabaseProgram &Program : DatabasePrograms) {
        SCOPED_TRACE(Program.Caption);
        TSampleDatabaseFolder Folder;
        TForeignLock Lock(Folder.Path());
        TShownMessages Shown;
        TAskedQuestions Asked;
        std::unique_ptr<TKestGridDemoForm> Form;
        ASSERT_NO_THROW(Form = Program.Make());
        EXPECT_TRUE(Form->IsWaitingForDatabase());
        EXPECT_FALSE(Form->GetDatabase()->GetTable().Active());
        ASSERT_NE(Form->GetDatabaseWaitNote(), nullptr);
        EXPECT_TRUE(Form->GetDatabaseWaitNote()->text().contains(Folder.Path()));
        EXPECT_TRUE(Form->GetDatabaseWaitNote()->text().contains(QStringLiteral("locked")));
        ShowAndPaint(*Form);
        EXPECT_TRUE(Form->GetDatabaseWaitNote()->isVisible());
        QTest::qWait(100);
        EXPECT_TRUE(Form->IsWaitingForDatabase());

        Lock.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->IsWaitingForDatabase(); }, 5000));
        ExpectDatabaseProgramShell(*Form, QString::fromLatin1(Program.Caption));
        Program.ExpectSetUp(*Form);
        EXPECT_EQ(Form->GetDatabaseWaitNote(), nullptr);
        EXPECT_EQ(Form->GetGrid()->geometry().top(), 0) << "the note's place goes back to the grid";
        EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Asked.Texts.isEmpty());
    }
}

// A lock longer than the form's patience asks: Try Again goes on waiting, Close closes
// the window. A window closed while it waits closes without a question.
TEST(DatabaseStartTest, ALockThatOutlastsThePatienceAsksToWaitOnOrClose)
{
    TSampleDatabaseFolder Folder;
    TForeignLock Lock(Folder.Path());
    TShownMessages Shown;
    TAskedQuestions Asked;
    {
        RowHeightShowcase::TMainForm Closed;
        ShowAndPaint(Closed);
        EXPECT_TRUE(CloseForm(Closed));
        EXPECT_FALSE(Closed.IsWaitingForDatabase());
    }
    EXPECT_TRUE(Asked.Texts.isEmpty());

    Asked.Accept = true; // Try Again
    RowHeightShowcase::TMainForm Form;
    Form.SetLockPatience(50);
    ShowAndPaint(Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Asked.Texts.size() == 1; }, 5000));
    EXPECT_TRUE(Asked.Texts[0].contains(Folder.Path())) << Asked.Texts[0].toStdString();
    EXPECT_TRUE(Asked.Texts[0].contains(QStringLiteral("locked"))) << Asked.Texts[0].toStdString();
    EXPECT_TRUE(Form.IsWaitingForDatabase());
    EXPECT_TRUE(Form.isVisible());

    Asked.Accept = false; // Close
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.isVisible(); }, 5000));
    EXPECT_EQ(Asked.Texts.size(), 2);
    EXPECT_FALSE(Form.IsWaitingForDatabase());
    Lock.Release();
    QTest::qWait(50);
    EXPECT_FALSE(Form.GetDatabase()->GetTable().Active());
    EXPECT_TRUE(Shown.Texts.isEmpty());
}

// The lock goes, but what it leaves is no sample table: the program ends with the message
// it gives at its start, naming the file.
TEST(DatabaseStartTest, AFailureOnceTheLockGoesEndsTheProgramWithItsMessage)
{
    TSampleDatabaseFolder Folder;
    TForeignLock Lock(Folder.Path());
    TShownMessages Shown;
    RowHeightShowcase::TMainForm Form;
    ShowAndPaint(Form);
    ASSERT_TRUE(Form.IsWaitingForDatabase());
    Lock.Exec(QStringLiteral("DROP TABLE data"));
    Lock.Commit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.isVisible(); }, 5000));
    ASSERT_EQ(Shown.Texts.size(), 1);
    EXPECT_TRUE(Shown.Texts[0].contains(Folder.Path())) << Shown.Texts[0].toStdString();
    EXPECT_FALSE(Form.IsWaitingForDatabase());
}

// A "data" table of another program (without the sample's "Photo" column): the message
// names the file and what to do, as for any file that is not the sample database.
TEST(DatabaseStartTest, ATableDataOfOtherColumnsNamesTheFileAndTheRemedy)
{
    for (const TDatabaseProgram &Program : DatabasePrograms) {
        SCOPED_TRACE(Program.Caption);
        TSampleDatabaseFolder Folder;
        {
            TSqliteConnection Other;
            Other.SetDatabase(Folder.Path());
            Other.Open();
            ExecSql(Other.Handle(), QStringLiteral(R"(ALTER TABLE "data" DROP COLUMN "Photo")"));
        }
        try {
            Program.Make();
            ADD_FAILURE() << "the form was made";
        } catch (const EDatabaseError &Error) {
            const QString Message = QString::fromUtf8(Error.what());
            EXPECT_TRUE(Message.contains(Folder.Path())) << Message.toStdString();
            EXPECT_TRUE(Message.contains(QStringLiteral("\"Photo\""))) << Message.toStdString();
            EXPECT_TRUE(Message.contains(QStringLiteral("not the sample database"))) << Message.toStdString();
            EXPECT_TRUE(Message.contains(QStringLiteral("KestSampleDatabase"))) << Message.toStdString();
        }
    }
}

// A database file nobody may write opens read-only: the rows show, and a note above the
// grid says once that edits are off; a writable one shows no such note. Where this process
// may write any file (it runs as the superuser), only the writable case is seen.
TEST(DatabaseStartTest, AReadOnlyDatabaseSaysSoOnceAboveTheGrid)
{
    for (const TDatabaseProgram &Program : DatabasePrograms)
        for (const bool ReadOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << Program.Caption << (ReadOnly ? ", read-only" : ", writable"));
            TSampleDatabaseFolder Folder;
            if (ReadOnly) {
                QFile::setPermissions(Folder.Path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
                if (QFileInfo(Folder.Path()).isWritable())
                    continue;
            }
            TShownMessages Shown;
            std::unique_ptr<TKestGridDemoForm> Form;
            ASSERT_NO_THROW(Form = Program.Make());
            ShowAndPaint(*Form);
            Program.ExpectSetUp(*Form);
            EXPECT_GT(Form->GetView()->GetRowCount(), 0);
            QLabel *Note = Form->GetDatabaseReadOnlyNote();
            EXPECT_EQ(Note != nullptr, ReadOnly);
            if (Note) {
                EXPECT_TRUE(Note->isVisible());
                EXPECT_TRUE(Note->text().contains(Folder.Path()));
                EXPECT_TRUE(Note->text().contains(QStringLiteral("read-only")));
                EXPECT_GT(Form->GetGrid()->geometry().top(), 0) << "the grid goes below the note";
            }
            EXPECT_TRUE(Shown.Texts.isEmpty()) << Shown.Texts.join(QLatin1Char('\n')).toStdString();
        }
}
