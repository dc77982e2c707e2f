// The background fetch of a 1,000,000-row table without a primary key, after another
// connection deleted rows already read and ran VACUUM (which renumbers the row ids): the
// table finds its place again while the event loop keeps running.
// - LongestSliceMs: the longest the event loop went without running a 1 ms timer while
//   the fetch found its place and read the rest, as this thread's CPU time between two
//   runs of the timer; goal: under 50 ms. On a shared machine the wall time between them
//   also counts the slices other processes take (LongestSliceWallMs, for information).
// - the benchmark's time: from the renumbering to every row fetched.
// BM_Fetch_NoKey runs the same fetch undisturbed, for comparison.
// BM_FetchAndReadLargeCells: 100,000 rows with an INTEGER PRIMARY KEY, a picture in every
// tenth row and a distinct memo in each, whose large cells the fetch leaves in the file:
// the idle fetch reads the records and then every large cell; LongestSliceMs as above,
// the time until every value is in memory.
// Each case checks that every row arrived; a failed check or a LongestSliceMs of 50 or
// more fails the program.
// The file is made once into <build>/bench-data/fetch/ and copied for each run.

#include "BenchRatioReporter.h"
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
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Rows = 1000000;
constexpr int LargeRows = 100000;

void Exec(const QString &Path, const char *Sql)
{
    sqlite3 *Db = nullptr;
    sqlite3_open_v2(Path.toUtf8().constData(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *Error = nullptr;
    const int Result = sqlite3_exec(Db, Sql, nullptr, nullptr, &Error);
    const std::string Message = Error ? Error : "";
    sqlite3_free(Error);
    sqlite3_close(Db);
    if (Result != SQLITE_OK)
        throw std::runtime_error("bench SQL failed: " + Message);
}

// The file Name in <build>/bench-data/fetch/, made by Sql when it is not there.
QString SourceFile(const char *Name, const char *Sql)
{
    const QDir Folder(QStringLiteral(KEST_BENCH_DATA_DIR "/fetch"));
    Folder.mkpath(QStringLiteral("."));
    const QString Path = Folder.filePath(QString::fromLatin1(Name));
    if (!QFile::exists(Path)) {
        const QString Partial = Path + QStringLiteral(".partial");
        QFile::remove(Partial);
        Exec(Partial, Sql);
        QFile::rename(Partial, Path);
    }
    return Path;
}

QString NoKeyFile()
{
    return SourceFile("nokey.sqlite", "CREATE TABLE data (k TEXT, v INTEGER, w TEXT);"
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
                                      " INSERT INTO data SELECT 'k' || i, i, 'w' || i FROM n;");
}

QString LargeCellsFile()
{
    return SourceFile("large.sqlite",
                      "CREATE TABLE data (id INTEGER PRIMARY KEY, name TEXT, photo BLOB, history MEMO);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                      " INSERT INTO data SELECT i, 'n' || i, CASE WHEN i % 10 = 0 THEN randomblob(10000) END,"
                      " printf('%d %.240c', i, 'h') FROM n;");
}

// The CPU time this thread has used, in milliseconds.
double ThreadCpuMs()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6;
}

// Renumber: whether another connection deletes rows read and runs VACUUM once 2,048 rows
// have arrived (else the fetch runs undisturbed, for comparison).
void RunFetch(benchmark::State &State, const QString &Source, int Count, bool Renumber)
{
    const QString Path = QFileInfo(Source).dir().filePath(QStringLiteral("run.sqlite"));
    double LongestSlice = 0;
    qint64 LongestWallSlice = 0;
    for (auto _ : State) {
        State.PauseTiming();
        QFile::remove(Path);
        QFile::copy(Source, Path);
        TSqliteConnection Connection;
        Connection.SetDatabase(Path);
        Connection.Open();
        TSqliteTable Table;
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("data"));
        QString Failure;
        Table.OnFetchError = [&](TDataSet *, const QString &Message) { Failure = Message; };
        Table.Open();
        Table.SetRecNo(2048);
        if (Renumber)
            Exec(Path, "DELETE FROM data WHERE rowid BETWEEN 101 AND 1100; VACUUM");
        ::sync(); // the copy and the VACUUM written out, so that no write-back stalls the reads timed
        State.ResumeTiming();

        QEventLoop Loop;
        QElapsedTimer SinceTick;
        double LastTickCpu = 0;
        QTimer Ticker;
        Ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Ticker, &QTimer::timeout, [&] {
            const double Cpu = ThreadCpuMs();
            LongestSlice = std::max(LongestSlice, Cpu - LastTickCpu);
            LastTickCpu = Cpu;
            LongestWallSlice = std::max(LongestWallSlice, SinceTick.restart());
            if ((Table.AllFetched() && Table.AllValuesRead()) || !Failure.isEmpty())
                Loop.quit();
        });
        SinceTick.start();
        LastTickCpu = ThreadCpuMs();
        Ticker.start(1);
        Loop.exec();

        State.PauseTiming();
        const bool Fetched = Failure.isEmpty() && Table.RecordCount() == Count;
        Table.Close();
        Connection.Close();
        State.ResumeTiming();
        if (!BenchCheck(State, Fetched, "the fetch did not bring every row"))
            break;
    }
    State.counters["LongestSliceMs"] = LongestSlice;
    State.counters["LongestSliceWallMs"] = double(LongestWallSlice);
}

void BM_FetchAfterRenumbering_NoKey(benchmark::State &State)
{
    RunFetch(State, NoKeyFile(), Rows, true);
}

void BM_Fetch_NoKey(benchmark::State &State)
{
    RunFetch(State, NoKeyFile(), Rows, false);
}

void BM_FetchAndReadLargeCells(benchmark::State &State)
{
    RunFetch(State, LargeCellsFile(), LargeRows, false);
}

BENCHMARK(BM_FetchAfterRenumbering_NoKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fetch_NoKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FetchAndReadLargeCells)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nGoals measured in this run:\n");
    for (const char *Name : {"BM_FetchAfterRenumbering_NoKey", "BM_Fetch_NoKey", "BM_FetchAndReadLargeCells"})
        Reporter.PrintCounter(std::string(Name) + ": longest slice, ms", Name, "LongestSliceMs", "goal < 50");
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
