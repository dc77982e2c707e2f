// A grid grouped by a memo column, with a footer count of it, over a table keyed by its row
// id whose memo cells the fetch leaves in the file. Another connection's lock kept them
// unread while the grid grouped; the lock ends, the idle fetch reads every memo cell and
// each read is announced to the grid, which groups its records by the values read.
// - BM_GroupedAfterALock/N: from the end of the lock to the last cell grouped.
//   LongestGapMs: the longest time the event loop went without running a 1 ms timer
//   meanwhile; Deliveries: the grid's changes.
// - BM_GroupedWithoutALock/N: the same grouping with no lock, the cells read as the grid
//   groups, for comparison.
// Each case checks its work first: every memo cell read, and the records, groups and
// footer what a grouping from the values read gives. Goal, a check like those: the longest
// gap at most two fresh groupings (FreshGroupingMs, the wall time of grouping the table
// with no lock) and 100 ms. The first regrouping after the lock reads every memo cell the
// idle fetch has not read yet (in one read of the file), as a fresh grouping does: that is
// the gap.
// The ratio of the two cases is for information.
// The files are made once into <build>/bench-data/deferred/ and copied for each run.

#include "BenchRatioReporter.h"
#include "../tests/GridModel/ShownState.h"
#include "KestDataLink.h"
#include "KestGridDataSourceModel.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridRows.h"
#include "KestGridSummary.h"
#include "KestGridViewInterface.h"
#include "KestSqlite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

void Exec(sqlite3 *Db, const char *Sql)
{
    char *Error = nullptr;
    const int Result = sqlite3_exec(Db, Sql, nullptr, nullptr, &Error);
    const std::string Message = Error ? Error : "";
    sqlite3_free(Error);
    if (Result != SQLITE_OK)
        throw std::runtime_error("bench SQL failed: " + Message);
}

// Rows with a memo of one of 40 stories of some hundred characters each, NULL in every
// 97th, and a name.
QString SourceFile(int Rows)
{
    const QDir Folder(QStringLiteral(KEST_BENCH_DATA_DIR "/deferred"));
    Folder.mkpath(QStringLiteral("."));
    const QString Path = Folder.filePath(QStringLiteral("memos-%1.sqlite").arg(Rows));
    if (QFile::exists(Path))
        return Path;
    const QString Partial = Path + QStringLiteral(".partial");
    QFile::remove(Partial);
    sqlite3 *Db = nullptr;
    sqlite3_open_v2(Partial.toUtf8().constData(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::string Sql = "CREATE TABLE data (id INTEGER PRIMARY KEY, name TEXT, history MEMO);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(Rows) +
                            ") INSERT INTO data SELECT i, 'n' || i, CASE WHEN i % 97 = 0 THEN NULL ELSE "
                            "printf('story %02d %.300c', (i * 7919) % 40, 'h') END FROM n;";
    Exec(Db, Sql.c_str());
    sqlite3_close(Db);
    QFile::rename(Partial, Path);
    return Path;
}

// One run: the table and a grid grouped by its memo column, with a lock of another
// connection held while the grid groups when Locked.
class TGroupedGrid
{
public:
    TGroupedGrid(const QString &Source, bool Locked)
    {
        FPath = QFileInfo(Source).dir().filePath(QStringLiteral("run.sqlite"));
        QFile::remove(FPath);
        QFile::copy(Source, FPath);
        ::sync();
        Connection.SetDatabase(FPath);
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("data"));
        Source_.SetDataSet(&Table);
        Model.SetDataSource(&Source_);
        Table.Open();
        Table.FetchAll();
        Model.GetDataLink().SendEvents();
        if (Locked) {
            sqlite3_open_v2(FPath.toUtf8().constData(), &FOther, SQLITE_OPEN_READWRITE, nullptr);
            Exec(FOther, "BEGIN EXCLUSIVE");
        }
        auto Interface = std::make_unique<TKestGridViewInterfaceImplemetation>();
        Interface->OnControllerChanged = [this](const TKestGridChangeFlags &) { ++Deliveries; };
        Controller = std::make_unique<TKestGridModelController>(std::move(Interface));
        Controller->SetShowWaitCursor(false);
        Controller->SetModel(&Model);
        Memo = std::make_unique<TKestGridModelDataBinding>(Controller.get(), 2);
    }
    ~TGroupedGrid()
    {
        if (FOther)
            sqlite3_close(FOther);
        Controller->SetModel(nullptr);
    }

    void Group()
    {
        Controller->SetGroupOrder(Memo.get(), 0, SortAscending);
        Controller->GetSummary()->SetFooterSetting(Memo.get(), DisplayRole, SummaryCount);
        Controller->Refresh();
    }
    void EndLock()
    {
        Exec(FOther, "COMMIT");
        sqlite3_close(FOther);
        FOther = nullptr;
    }
    // Runs the event loop until every memo cell is read and delivered to the grid; answers
    // the longest time the loop went without running a 1 ms timer.
    qint64 RunUntilGrouped()
    {
        QEventLoop Loop;
        QElapsedTimer SinceTick, Total;
        QTimer Ticker;
        Ticker.setTimerType(Qt::PreciseTimer);
        qint64 Longest = 0;
        QObject::connect(&Ticker, &QTimer::timeout, [&] {
            Longest = std::max(Longest, SinceTick.restart());
            if ((Table.AllValuesRead() && Model.GetDataLink().GetEvents().empty()) || Total.elapsed() > 600000)
                Loop.quit();
        });
        SinceTick.start();
        Total.start();
        Ticker.start(1);
        Loop.exec();
        return Longest;
    }
    bool AllRead() const { return Table.AllValuesRead() && Model.GetDataLink().GetEvents().empty(); }
    // Whether the grid shows what grouping the values as they are now gives.
    bool ShowsAFreshGrouping()
    {
        const std::string Shown = ShownState(*Controller, *Memo);
        Controller->Refresh();
        return Shown == ShownState(*Controller, *Memo) && Controller->GetGroups().size() == 41;
    }

    int Deliveries = 0;

private:
    QString FPath;
    sqlite3 *FOther = nullptr;
    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource Source_;
    TKestGridDataSourceModel Model;
    std::unique_ptr<TKestGridModelController> Controller;
    std::unique_ptr<TKestGridModelDataBinding> Memo;
};

// The wall time of grouping the table with no lock, every memo cell read as it groups.
qint64 FreshGroupingMs(const QString &Source)
{
    TGroupedGrid Grid(Source, false);
    QElapsedTimer Clock;
    Clock.start();
    Grid.Group();
    return Clock.elapsed();
}

void BM_GroupedAfterALock(benchmark::State &State)
{
    const QString Source = SourceFile(int(State.range(0)));
    qint64 Longest = 0;
    int Deliveries = 0;
    const qint64 Fresh = FreshGroupingMs(Source); // before the timed loop
    for (auto _ : State) {
        State.PauseTiming();
        auto Grid = std::make_unique<TGroupedGrid>(Source, true);
        Grid->Group();
        Grid->Deliveries = 0;
        Grid->EndLock();
        State.ResumeTiming();
        Longest = std::max(Longest, Grid->RunUntilGrouped());
        State.PauseTiming();
        Deliveries = Grid->Deliveries;
        const bool Done = BenchCheck(State, Grid->AllRead(), "after a lock: every memo cell read and delivered") &&
                          BenchCheck(State, Grid->ShowsAFreshGrouping(), "after a lock: the groups of a fresh grouping") &&
                          BenchCheck(State, Longest <= 2 * Fresh + 100,
                                     "after a lock: the event loop held no longer than by two fresh groupings");
        Grid.reset();
        if (!Done)
            break; // skipped with the check's error: its time counts for nothing
        State.ResumeTiming();
    }
    State.counters["LongestGapMs"] = double(Longest);
    State.counters["FreshGroupingMs"] = double(Fresh);
    State.counters["Deliveries"] = double(Deliveries);
}

void BM_GroupedWithoutALock(benchmark::State &State)
{
    const QString Source = SourceFile(int(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        auto Grid = std::make_unique<TGroupedGrid>(Source, false);
        State.ResumeTiming();
        Grid->Group();
        State.PauseTiming();
        const bool Done = BenchCheck(State, Grid->AllRead(), "without a lock: every memo cell read") &&
                          BenchCheck(State, Grid->ShowsAFreshGrouping(), "without a lock: the groups of a fresh grouping");
        Grid.reset();
        if (!Done)
            break; // skipped with the check's error: its time counts for nothing
        State.ResumeTiming();
    }
}

BENCHMARK(BM_GroupedAfterALock)->Unit(benchmark::kMillisecond)->Arg(2000)->Arg(100000)->Iterations(3);
BENCHMARK(BM_GroupedWithoutALock)->Unit(benchmark::kMillisecond)->Arg(2000)->Arg(100000)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nRatios measured in this run:\n");
    Reporter.PrintRatio("grouped after a lock / grouped without one", "BM_GroupedAfterALock", "BM_GroupedWithoutALock",
                        "for information", {"2000", "100000"});
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
