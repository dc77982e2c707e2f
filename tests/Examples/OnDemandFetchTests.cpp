// End fetches the records still to come at once. When that fetch waits for another
// program's lock the wait cursor shows, and when it fails (the lock outlasts the wait,
// the file is damaged) the grid says why instead of leaving the key without effect.

#include "rowheight_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"
#include "KestSqliteStatement.h"
#include "SampleDatabase.h"
#include "TestSupport.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The cursor shapes seen each time SQLite waits for a lock; gives up after three waits.
struct TCursorsWhileWaiting
{
    std::vector<int> Shapes; // -1: no override cursor

    static int OnBusy(void *Self, int Count)
    {
        const QCursor *Cursor = QGuiApplication::overrideCursor();
        static_cast<TCursorsWhileWaiting *>(Self)->Shapes.push_back(Cursor ? int(Cursor->shape()) : -1);
        return Count < 3 ? 1 : 0;
    }
};

// Overwrites the last third of the file: pages the first fetch never read.
void DamageTail(const QString &Path)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    const qint64 Size = File.size();
    QByteArray Garbage(Size - Size * 2 / 3, '\0');
    uint32_t Seed = 4711;
    for (char &Byte : Garbage) {
        Seed = Seed * 1664525u + 1013904223u;
        Byte = char(Seed >> 24);
    }
    File.seek(Size * 2 / 3);
    File.write(Garbage);
}

} // namespace

TEST(OnDemandFetchTest, EndThatCannotFetchWaitsUnderTheWaitCursorAndSaysWhy)
{
    struct TCase
    {
        const char *What;
        const char *Reason; // in the message
        bool Waits;
    };
    const TCase Cases[] = {{"locked", "locked", true}, {"damaged", "malformed", false}};
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        TSampleDatabaseFolder Folder;
        QFile::remove(Folder.Path());
        WriteSampleDatabase(Folder.Path(), 1000);
        RowHeightShowcase::TMainForm Form; // not shown: no event loop runs the idle fetch
        TSqliteTable &Table = Form.GetDatabase()->GetTable();
        ASSERT_FALSE(Table.AllFetched());
        TKestGridTableView &View = *Form.GetView();
        ASSERT_TRUE(View.SetFocusedRowIndex(5, {}, {}));
        const int Fetched = Table.RecordCount();

        std::unique_ptr<TSqliteConnection> Other;
        if (Case.Waits) {
            Other = std::make_unique<TSqliteConnection>();
            Other->SetDatabase(Folder.Path());
            Other->Open();
            ExecSql(Other->Handle(), QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            DamageTail(Folder.Path());
        }
        TCursorsWhileWaiting Cursors;
        sqlite3_busy_handler(Form.GetDatabase()->GetConnection().Handle(), &TCursorsWhileWaiting::OnBusy, &Cursors);

        TShownMessages Shown;
        uint16_t Key = KestKeys::vkEnd;
        char16_t Char = 0;
        EXPECT_NO_THROW(View.ViewKeyDown(Key, Char, {}));
        ASSERT_EQ(Shown.Texts.size(), 1);
        EXPECT_TRUE(Shown.Texts[0].contains(QLatin1String(Case.Reason))) << Shown.Texts[0].toStdString();
        if (Case.Waits) {
            ASSERT_FALSE(Cursors.Shapes.empty());
            for (int Shape : Cursors.Shapes)
                EXPECT_EQ(Shape, int(Qt::WaitCursor));
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor comes back";
        EXPECT_EQ(View.GetFocusedRowIndex(), 5) << "no move to a last row that is not the last";
        EXPECT_FALSE(Table.AllFetched());
        EXPECT_GE(Table.RecordCount(), Fetched);
    }
}
