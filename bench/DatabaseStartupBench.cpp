// The row auto-height showcase side by side with a plain QTableView + QSqlTableModel
// program (Qt's SQLite driver) on the same database file:
// - start-up: from nothing to the first painted frame of the main window (the database
//   opened, the table read, the window made, shown at the same size, laid out with its
//   events processed and painted), on the
//   200-row sample and on a 100,000-row variant; goals: at most 1.5 times the Qt
//   program on the sample, at most 2 times on the variant;
// - scrolling to the end of the 100,000 rows with automatic row heights (End in the
//   showcase's grid, every row measured as it comes on screen) against the Qt program
//   with ResizeToContents rows (every row fetched and measured, then the last row
//   shown); goal: at least 10 times faster.
// Both sides are shown at the same size with events processed before timing. The Qt
// program hides "Photo" (a plain table view would write the PNG bytes out as text) and
// "History" (hidden in the showcase too); it shows the other seven columns' texts.
// Before timing, each start-up checks on its untimed first run that its window shows
// rows and the columns named above; each scroll checks that its last row is on screen.
//
// The databases are made by the sample generator into <build>/bench-data/<rows>/ once
// and kept between runs.

#include "BenchShownCells.h"
#include "BenchWidgetInput.h"
#include "BenchWidgetMain.h"

#include "rowheight_showcase/MainForm.h"
#include "SampleDatabase.h"

#include "KestDataGrid.h"
#include "KestGridModelController.h"
#include "KestGridTableView.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTableView>

#include <map>
#include <memory>

namespace {

constexpr int WindowWidth = 960;
constexpr int WindowHeight = 540;
constexpr int LargeRowCount = 100000;

// A sample database of Rows records where the programs look for it: the working folder
// <build>/bench-data/<rows>/work, the file at ../Examples/SQLData/database.sqlite.
class TBenchDatabase
{
public:
    explicit TBenchDatabase(int Rows)
    {
        const QDir Root(QStringLiteral(KEST_BENCH_DATA_DIR "/%1").arg(Rows));
        Root.mkpath(QStringLiteral("work"));
        Root.mkpath(QStringLiteral("Examples/SQLData"));
        FWorkingFolder = Root.filePath(QStringLiteral("work"));
        FPath = Root.filePath(QStringLiteral("Examples/SQLData/database.sqlite"));
        UpdateSampleDatabase(FPath, Rows, FileSha256(QCoreApplication::applicationFilePath()));
    }
    const QString &Path() const { return FPath; }
    void Enter() const { QDir::setCurrent(FWorkingFolder); }

    static const TBenchDatabase &Of(int Rows)
    {
        static std::map<int, std::unique_ptr<TBenchDatabase>> Databases;
        std::unique_ptr<TBenchDatabase> &Database = Databases[Rows];
        if (!Database)
            Database = std::make_unique<TBenchDatabase>(Rows);
        Database->Enter();
        return *Database;
    }

private:
    QString FWorkingFolder;
    QString FPath;
};

// Shows the window at the benchmark's size until its first frame is painted.
void PaintFirstFrame(QWidget &Window)
{
    Window.resize(WindowWidth, WindowHeight);
    ShowLaidOut(Window);
}

// The Qt program: a table view over a table model of the file's table "data".
class TQtSqlProgram
{
public:
    explicit TQtSqlProgram(const QString &Path)
    {
        {
            QSqlDatabase Database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
            Database.setDatabaseName(Path);
            Database.open();
            FModel = std::make_unique<QSqlTableModel>(nullptr, Database);
        }
        FModel->setTable(QStringLiteral("data"));
        FModel->select();
        FTable = std::make_unique<QTableView>();
        FTable->setModel(FModel.get());
        // A plain table view cannot show the photos, and the showcase hides "History".
        for (const char *Hidden : {"Photo", "History"})
            FTable->setColumnHidden(FModel->fieldIndex(QString::fromLatin1(Hidden)), true);
    }
    ~TQtSqlProgram()
    {
        FTable.reset();
        FModel.reset();
        QSqlDatabase::database(ConnectionName, false).close();
        QSqlDatabase::removeDatabase(ConnectionName);
    }
    QTableView &Table() const { return *FTable; }
    QSqlTableModel &Model() const { return *FModel; }
    int ShownColumnCount() const
    {
        int Shown = 0;
        for (int Column = 0; Column < FModel->columnCount(); ++Column)
            Shown += FTable->isColumnHidden(Column) ? 0 : 1;
        return Shown;
    }

private:
    static inline const QString ConnectionName = QStringLiteral("bench");
    std::unique_ptr<QSqlTableModel> FModel;
    std::unique_ptr<QTableView> FTable;
};

// What a process pays once (fonts, images, the SQLite library's start) is paid by one
// untimed start-up of each kind first.
void BM_RowHeightStartup(benchmark::State &State)
{
    TBenchDatabase::Of(int(State.range(0)));
    {
        RowHeightShowcase::TMainForm WarmUp;
        PaintFirstFrame(WarmUp);
        // All nine fields but "History".
        const TKestGridTableView &View = *WarmUp.GetView();
        if (!BenchCheck(State, ShownRows(View) > 0, "the showcase shows no rows") ||
            !BenchCheckEqual(State, ShownColumns(View), 8, "the showcase's columns"))
            return;
    }
    for (auto _ : State) {
        RowHeightShowcase::TMainForm Form;
        PaintFirstFrame(Form);
    }
}
BENCHMARK(BM_RowHeightStartup)->Arg(200)->Arg(LargeRowCount)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

void BM_QSqlTableModelStartup(benchmark::State &State)
{
    const TBenchDatabase &Database = TBenchDatabase::Of(int(State.range(0)));
    {
        TQtSqlProgram WarmUp(Database.Path());
        PaintFirstFrame(WarmUp.Table());
        // All nine fields but "Photo" and "History".
        if (!BenchCheck(State, ShownRows(WarmUp.Table()) > 0, "the Qt program shows no rows") ||
            !BenchCheckEqual(State, WarmUp.ShownColumnCount(), 7, "the Qt program's columns"))
            return;
    }
    for (auto _ : State) {
        TQtSqlProgram Program(Database.Path());
        PaintFirstFrame(Program.Table());
    }
}
BENCHMARK(BM_QSqlTableModelStartup)->Arg(200)->Arg(LargeRowCount)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

void BM_RowHeightScrollToEnd(benchmark::State &State)
{
    TBenchDatabase::Of(LargeRowCount);
    RowHeightShowcase::TMainForm Form;
    PaintFirstFrame(Form);
    ShowFocused(Form, *Form.GetGrid());
    QWidget &Grid = *Form.GetGrid();
    TKestGridTableView &View = *Form.GetView();
    const int Last = LargeRowCount - 1; // the table may still be fetching its records
    QImage Frame(Grid.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        State.PauseTiming();
        SendKey(Grid, Qt::Key_Home);
        Grid.render(&Frame);
        State.ResumeTiming();
        SendKey(Grid, Qt::Key_End);
        Grid.render(&Frame);
        benchmark::DoNotOptimize(Frame.constBits());
    }
    if (BenchCheckEqual(State, View.GetFocusedRowIndex(), Last, "the grid's focused row after End"))
        BenchCheckEqual(State, LastShownRow(View), Last, "the grid's last row shown");
}
BENCHMARK(BM_RowHeightScrollToEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

void BM_QTableViewResizeToContentsScrollToEnd(benchmark::State &State)
{
    const TBenchDatabase &Database = TBenchDatabase::Of(LargeRowCount);
    TQtSqlProgram Program(Database.Path());
    QTableView &Table = Program.Table();
    Table.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PaintFirstFrame(Table);
    ShowFocused(Table, Table);
    QImage Frame(Table.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        State.PauseTiming();
        Program.Model().select(); // back to the first rows fetched
        Table.scrollToTop();
        Table.render(&Frame);
        State.ResumeTiming();
        // The table ends where the rows fetched so far end: fetch them all first.
        while (Program.Model().canFetchMore())
            Program.Model().fetchMore();
        Table.scrollToBottom();
        Table.render(&Frame);
        benchmark::DoNotOptimize(Frame.constBits());
    }
    if (BenchCheckEqual(State, Program.Model().rowCount(), LargeRowCount, "the Qt program's rows"))
        BenchCheckEqual(State, LastShownRow(Table), LargeRowCount - 1, "the Qt program's last row shown");
}
BENCHMARK(BM_QTableViewResizeToContentsScrollToEnd)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("rowheight start-up / QSqlTableModel", "BM_RowHeightStartup", "BM_QSqlTableModelStartup",
                            "goal <= 1.5 at 200 rows, <= 2 at 100000", {"200", "100000"});
        Reporter.PrintRatio("ResizeToContents scroll to end / rowheight", "BM_QTableViewResizeToContentsScrollToEnd",
                            "BM_RowHeightScrollToEnd", "goal >= 10");
    });
}
