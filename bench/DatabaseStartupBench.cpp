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
//   shown); goals: the showcase's End under 500 ms of CPU, and at least 10 times faster
//   than the Qt program. Each scroll is the first of a process of its own (this program
//   started again), since the first End is the one a user waits for: it fetches the
//   records left and fills what a process caches on first use.
// Both sides are shown at the same size with events processed before timing. The Qt
// program hides "Photo" (a plain table view would write the PNG bytes out as text) and
// "History" (hidden in the showcase too); it shows the other seven columns' texts.
// Before timing, each start-up checks on its untimed first run that its window shows
// rows and the columns named above; each scroll checks that all 100,000 rows are
// fetched and that the last row is on screen (and, in the showcase, focused).
//
// The databases are made by the sample generator into <build>/bench-data/<rows>/ once
// and kept between runs.

#include "BenchShownCells.h"
#include "BenchWidgetInput.h"
#include "BenchWidgetMain.h"

#include "rowheight_showcase/MainForm.h"
#include "DemoDatabase.h"
#include "SampleDatabase.h"

#include "KestDataGrid.h"
#include "KestGridModelController.h"
#include "KestGridTableView.h"
#include "KestDataSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTableView>

#include <cstdio>
#include <ctime>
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

// ---------------------------------------------------------------------------------
// Scrolling to the end, first time in a process

// What a process pays the first time it scrolls to the end (the records not fetched yet,
// caches filled on first use) is what a user waits for after starting the program, so each
// repetition starts this program again to scroll once: the program, started with
// ScrollSideVariable naming the side, makes that side's window from nothing, shows it
// focused, scrolls to the end once and reports on its standard output as JSON what it
// measured and what it shows.
constexpr const char *ScrollSideVariable = "KEST_BENCH_SCROLL_SIDE";
constexpr int SideTimeoutMilliseconds = 300000;

// The CPU time of this process (every thread of it), in seconds.
double ProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

struct TScrollReport
{
    double CpuSeconds = 0;
    double WallSeconds = 0;
    int Rows = -1;       // the rows the window's table has after the scroll
    int AllFetched = 0;  // 1 when no record is left to fetch
    int Focused = -1;    // the focused row (the showcase) or -1
    int LastShown = -1;  // the last row on screen

    QJsonObject ToJson() const
    {
        return {{"cpu_seconds", CpuSeconds}, {"wall_seconds", WallSeconds}, {"rows", Rows},
                {"all_fetched", AllFetched}, {"focused", Focused}, {"last_shown", LastShown}};
    }
    static TScrollReport FromJson(const QJsonObject &Json)
    {
        TScrollReport R;
        R.CpuSeconds = Json.value("cpu_seconds").toDouble(-1);
        R.WallSeconds = Json.value("wall_seconds").toDouble(-1);
        R.Rows = Json.value("rows").toInt(-1);
        R.AllFetched = Json.value("all_fetched").toInt(0);
        R.Focused = Json.value("focused").toInt(-1);
        R.LastShown = Json.value("last_shown").toInt(-1);
        return R;
    }
};

// Times Scroll, which scrolls Window to the end and paints it into Frame.
template <typename TScroll>
void TimeScroll(TScrollReport &Report, TScroll &&Scroll)
{
    QElapsedTimer Clock;
    const double Cpu = ProcessCpuSeconds();
    Clock.start();
    Scroll();
    Report.WallSeconds = double(Clock.nsecsElapsed()) / 1e9;
    Report.CpuSeconds = ProcessCpuSeconds() - Cpu;
}

// The showcase, started as a user starts it: End in its grid (every row measured as it
// comes on screen) and the frame painted.
TScrollReport RowHeightFirstEnd()
{
    TBenchDatabase::Of(LargeRowCount);
    RowHeightShowcase::TMainForm Form;
    PaintFirstFrame(Form);
    ShowFocused(Form, *Form.GetGrid());
    QWidget &Grid = *Form.GetGrid();
    TKestGridTableView &View = *Form.GetView();
    QImage Frame(Grid.size(), QImage::Format_ARGB32_Premultiplied);
    TScrollReport Report;
    TimeScroll(Report, [&] {
        SendKey(Grid, Qt::Key_End);
        Grid.render(&Frame);
        benchmark::DoNotOptimize(Frame.constBits());
    });
    const TDataSet *Records = Form.GetDatabase()->GetDataSource().DataSet();
    Report.Rows = View.GetRowCount();
    Report.AllFetched = Records && Records->AllFetched() && Records->RecordCount() == Report.Rows ? 1 : 0;
    Report.Focused = View.GetFocusedRowIndex();
    Report.LastShown = LastShownRow(View);
    return Report;
}

// The Qt program with ResizeToContents rows (every row fetched and measured), scrolled to
// its last row and painted.
TScrollReport ResizeToContentsScrollToEnd()
{
    const TBenchDatabase &Database = TBenchDatabase::Of(LargeRowCount);
    TQtSqlProgram Program(Database.Path());
    QTableView &Table = Program.Table();
    Table.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PaintFirstFrame(Table);
    ShowFocused(Table, Table);
    QImage Frame(Table.size(), QImage::Format_ARGB32_Premultiplied);
    TScrollReport Report;
    TimeScroll(Report, [&] {
        // The table ends where the rows fetched so far end: fetch them all first.
        while (Program.Model().canFetchMore())
            Program.Model().fetchMore();
        Table.scrollToBottom();
        Table.render(&Frame);
        benchmark::DoNotOptimize(Frame.constBits());
    });
    Report.Rows = Program.Model().rowCount();
    Report.AllFetched = Program.Model().canFetchMore() ? 0 : 1;
    Report.LastShown = LastShownRow(Table);
    return Report;
}

// The side process: measures the side named and reports; answers the exit code.
int RunScrollSide(const QByteArray &Side)
{
    TScrollReport Report;
    if (Side == "rowheight")
        Report = RowHeightFirstEnd();
    else if (Side == "resizetocontents")
        Report = ResizeToContentsScrollToEnd();
    else
        return 2;
    std::printf("%s\n", QJsonDocument(Report.ToJson()).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

// Starts this program for Side and reads its report; false when it reported nothing.
bool MeasureScrollSide(benchmark::State &State, const char *Side, TScrollReport &Report)
{
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(ScrollSideVariable), QString::fromLatin1(Side));
    Child.setProcessEnvironment(Environment);
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child.start(QCoreApplication::applicationFilePath(), {});
    const bool Finished = Child.waitForFinished(SideTimeoutMilliseconds) && Child.exitStatus() == QProcess::NormalExit &&
                          Child.exitCode() == 0;
    const QJsonDocument Json = QJsonDocument::fromJson(Child.readAllStandardOutput().trimmed());
    if (!BenchCheck(State, Finished && Json.isObject(), std::string(Side) + ": its process reported nothing"))
        return false;
    Report = TScrollReport::FromJson(Json.object());
    return true;
}

// The case's time is the side's CPU time; the counters hold it and its wall time in ms.
void RecordScroll(benchmark::State &State, const TScrollReport &Report)
{
    State.SetIterationTime(Report.CpuSeconds);
    State.counters["cpu_ms"] = Report.CpuSeconds * 1e3;
    State.counters["wall_ms"] = Report.WallSeconds * 1e3;
}

void BM_RowHeightFirstEnd(benchmark::State &State)
{
    TBenchDatabase::Of(LargeRowCount); // made here, not in the timed process
    TScrollReport Report;
    for (auto _ : State) {
        if (!MeasureScrollSide(State, "rowheight", Report))
            break;
        const int Last = LargeRowCount - 1;
        if (!BenchCheckEqual(State, Report.Rows, LargeRowCount, "the grid's rows after End") ||
            !BenchCheck(State, Report.AllFetched == 1, "the grid's records are not all fetched after End") ||
            !BenchCheckEqual(State, Report.Focused, Last, "the grid's focused row after End") ||
            !BenchCheckEqual(State, Report.LastShown, Last, "the grid's last row shown after End"))
            break;
        RecordScroll(State, Report);
    }
}
BENCHMARK(BM_RowHeightFirstEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->UseManualTime();

void BM_QTableViewResizeToContentsScrollToEnd(benchmark::State &State)
{
    TBenchDatabase::Of(LargeRowCount);
    TScrollReport Report;
    for (auto _ : State) {
        if (!MeasureScrollSide(State, "resizetocontents", Report))
            break;
        if (!BenchCheckEqual(State, Report.Rows, LargeRowCount, "the Qt program's rows") ||
            !BenchCheck(State, Report.AllFetched == 1, "the Qt program's records are not all fetched") ||
            !BenchCheckEqual(State, Report.LastShown, LargeRowCount - 1, "the Qt program's last row shown"))
            break;
        RecordScroll(State, Report);
    }
}
BENCHMARK(BM_QTableViewResizeToContentsScrollToEnd)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (const QByteArray Side = qgetenv(ScrollSideVariable); !Side.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication App(argc, argv);
        QApplication::setFont(QFont("DejaVu Sans", 9));
        return RunScrollSide(Side);
    }
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("rowheight start-up / QSqlTableModel", "BM_RowHeightStartup", "BM_QSqlTableModelStartup",
                            "goal <= 1.5 at 200 rows, <= 2 at 100000", {"200", "100000"});
        Reporter.PrintCounter("rowheight first End, ms CPU", "BM_RowHeightFirstEnd", "cpu_ms",
                              "goal < 500, each in a fresh process");
        Reporter.PrintCounterRatio("ResizeToContents scroll to end / rowheight", "BM_QTableViewResizeToContentsScrollToEnd",
                                   "cpu_ms", "BM_RowHeightFirstEnd", "cpu_ms", "goal >= 10, first End counted");
    });
}
