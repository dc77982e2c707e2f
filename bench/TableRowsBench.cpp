// Scrolling the table view through 1,000, 100,000 and 1,000,000 rows: one row, one page
// and a jump to a random place per step, each with the repaint to an image. The counter
// "reads" is the model reads per step. The cost of a step must not grow with the rows.
//
// Memory while scrolling, beside a QTableView over the same 1,000,000-row model: each
// window shown at the same size and painted with its events processed, then 20,000 jumps
// to random rows, each painted and followed by the event loop. Resident memory (and the
// heap in use) after the jumps against after the first paint; goal: within 5 %, for the
// whole process. Each side runs alone in a process of its own (this program, started again
// for that case), so neither counts the other's memory. The process ratio hides how much
// each side grew (the process holds some 35 MB before the first jump), so the growth in MB
// of each side and the ratio of the two are printed beside it.
//
// The view paints with the editor repositories its columns get from the editor-kind
// factory, as in a program. Each case checks that the row it last scrolled to is on
// screen, under a screen of rows, before its figures count.

#include "BenchReadOnlyModel.h"
#include "BenchShownCells.h"
#include "BenchWidgetMain.h"
#include "QtModelAdapter.h"

#include "KestDataGrid.h"
#include "KestGridModel.h"
#include "KestGridModelController.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

// Rows x 8 computed integers: no storage, so a million rows cost nothing to hold. Every
// value has eight digits at every row count, so a step paints as much text through 1,000
// rows as through a million and only the row count differs.
class TComputedModel : public TBenchReadOnlyModel
{
public:
    explicit TComputedModel(int Rows) : FRows(Rows) {}
    long long Reads = 0;

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return Row >= 0 && Column >= 0 && Row < FRows && Column < Columns && !Parent.IsValid();
    }
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &) override { return FRows; }
    int GetColumnCount(const TModelIndex &) override { return Columns; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        if (Index.M != this || (Role != DisplayRole && Role != EditRole))
            return false;
        ++Reads;
        Value = Variant(10000000 + Index.Row * 10 + Index.Column);
        return true;
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole Role) override
    {
        return Role == DisplayRole || Role == TitleRole ? Variant(QStringLiteral("c%1").arg(Section)) : Variant();
    }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemEnabled, ItemSelectable}; }

    static constexpr int Columns = 8;

private:
    int FRows;
};

enum TStep { OneRow, OnePage, Jump };

// The row a scroll went to is on screen, under a screen of rows (a view scrolled to its
// end shows the last row lower down).
bool CheckScrolledTo(benchmark::State &State, int Row, int Top, int Shown)
{
    return BenchCheck(State, Shown > 10, "rows shown: " + std::to_string(Shown)) &&
           BenchCheck(State, Top <= Row && Row < Top + Shown,
                      "row " + std::to_string(Row) + " scrolled to, rows " + std::to_string(Top) + " to " +
                          std::to_string(Top + Shown - 1) + " shown");
}

int TopRow(const TKestGridTableView &View)
{
    const TKestGridVirtualRowsLayout *Layout = View.GetRowsLayout();
    return Layout && Layout->GetTopRow() ? Layout->GetTopRow()->GetRowIndex() : -1;
}

void ScrollSteps(benchmark::State &State, TStep Step)
{
    const int Rows = int(State.range(0));
    KestGridTableViewInitialization();
    TComputedModel Model(Rows);
    TKestCustomDataGrid Grid;
    Grid.resize(1000, 700);
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    auto &View = static_cast<TKestGridTableView &>(*Grid.GetRootView());
    // No fades, so every step loads the cells it shows; each step relayouts at once below
    // instead of waiting out the scroll throttle.
    View.TableOptions()->SetFastScrollEffect(false);
    View.SetModel(&Model);
    Grid.FitRootPrimitive();
    Grid.UpdateLayout();
    Grid.RenderToImage(1.0f);
    TKestGraphicScrollBar *Bar = View.TableLayout()->ScrollVer();
    const int Max = Bar->Max();
    const int Page = 20 * 20;
    std::mt19937 Random(7);
    int Position = 0;
    long long Steps = 0;
    const long long ReadsBefore = Model.Reads;
    for (auto _ : State) {
        switch (Step) {
        case OneRow: Position += 20; break;
        case OnePage: Position += Page; break;
        case Jump: Position = int(Random() % unsigned(Max + 1)) / 20 * 20; break;
        }
        if (Position > Max)
            Position = 0;
        Bar->SetValue(Position);
        View.TableLayout()->DeferredRowsUpdate();
        benchmark::DoNotOptimize(Grid.RenderToImage(1.0f));
        ++Steps;
    }
    State.counters["reads"] = double(Model.Reads - ReadsBefore) / double(std::max<long long>(1, Steps));
    constexpr int Units = TKestGridVirtualRowsLayout::ScrollUnitsPerRow;
    if (CheckScrolledTo(State, Position / Units, TopRow(View), ShownRows(View)))
        BenchCheck(State, Model.Reads > ReadsBefore, "the steps read no value");
}

// ---------------------------------------------------------------------------------------
// Memory while scrolling

constexpr int MemoryRows = 1000000;
constexpr int MemoryJumps = 20000;
constexpr int WindowWidth = 1000;
constexpr int WindowHeight = 700;

double ResidentMegabytes()
{
    long Pages = 0, Resident = 0;
    if (FILE *Statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) != 2)
            Resident = 0;
        std::fclose(Statm);
    }
    return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapMegabytes()
{
    const struct mallinfo2 Info = mallinfo2();
    return double(Info.uordblks + Info.hblkhd) / (1024.0 * 1024.0);
}

// Shows Window, paints it with its events processed, then jumps to MemoryJumps random rows
// through JumpTo(Row), each painted and followed by the event loop; Shown(Top, Rows) tells
// what the window shows.
template <typename TJumpTo, typename TShown>
void MeasureJumps(benchmark::State &State, QWidget &Window, TJumpTo &&JumpTo, TShown &&Shown)
{
    Window.resize(WindowWidth, WindowHeight);
    ShowLaidOut(Window);
    const double FirstResident = ResidentMegabytes(), FirstHeap = HeapMegabytes();
    std::mt19937 Random(11);
    int Row = 0;
    for (auto _ : State)
        for (int Jump = 0; Jump < MemoryJumps; ++Jump) {
            JumpTo(Row = int(Random() % unsigned(MemoryRows)));
            Window.repaint();
            RunEventLoopOnce();
        }
    State.counters["first_MB"] = FirstResident;
    State.counters["after_MB"] = ResidentMegabytes();
    State.counters["growth_MB"] = ResidentMegabytes() - FirstResident;
    State.counters["heap_first_MB"] = FirstHeap;
    State.counters["heap_after_MB"] = HeapMegabytes();
    int Top = -1, Rows = 0;
    Shown(Top, Rows);
    CheckScrolledTo(State, Row, Top, Rows);
}

// The memory cases run in a process of their own: the program started again for one case
// with this variable set measures it there and reports to the first as JSON.
constexpr const char *MemorySideVariable = "KEST_BENCH_MEMORY_SIDE";

bool IsMemorySideProcess()
{
    return !qEnvironmentVariableIsEmpty(MemorySideVariable);
}

// Runs the case Name alone in a new process of this program and takes over its time and
// counters, or its failure.
void MeasureInOwnProcess(benchmark::State &State, const QString &Name)
{
    QProcess Side;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(MemorySideVariable), QStringLiteral("1"));
    Side.setProcessEnvironment(Environment);
    Side.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QJsonObject Run;
    for (auto _ : State) {
        Side.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^%1/").arg(Name)});
        const bool Finished = Side.waitForFinished(-1) && Side.exitStatus() == QProcess::NormalExit;
        const QJsonArray Runs = QJsonDocument::fromJson(Side.readAllStandardOutput()).object().value("benchmarks").toArray();
        if (!BenchCheck(State, Finished && Runs.size() == 1, Name.toStdString() + ": its process reported no run"))
            break;
        Run = Runs.first().toObject();
        if (!BenchCheck(State, !Run.value("error_occurred").toBool(),
                        Name.toStdString() + " (own process): " + Run.value("error_message").toString().toStdString()))
            break;
        State.SetIterationTime(Run.value("cpu_time").toDouble());
    }
    for (const char *Counter : {"first_MB", "after_MB", "growth_MB", "heap_first_MB", "heap_after_MB", "rows_held"})
        if (Run.contains(QLatin1String(Counter)))
            State.counters[Counter] = Run.value(QLatin1String(Counter)).toDouble();
}

void BM_ScrollMemory_TableView(benchmark::State &State)
{
    if (!IsMemorySideProcess())
        return MeasureInOwnProcess(State, QStringLiteral("BM_ScrollMemory_TableView"));
    KestGridTableViewInitialization();
    TComputedModel Model(MemoryRows);
    TKestCustomDataGrid Grid;
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    auto &View = static_cast<TKestGridTableView &>(*Grid.GetRootView());
    View.TableOptions()->SetFastScrollEffect(false);
    View.SetModel(&Model);
    MeasureJumps(
        State, Grid,
        [&](int Row) {
            View.TableLayout()->ScrollVer()->SetValue(Row * TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
            View.TableLayout()->DeferredRowsUpdate();
        },
        [&](int &Top, int &Rows) {
            Top = TopRow(View);
            Rows = ShownRows(View);
        });
    State.counters["rows_held"] = View.GetModelController()->GetAllocatedGridRowCount();
}

void BM_ScrollMemory_QTableView(benchmark::State &State)
{
    if (!IsMemorySideProcess())
        return MeasureInOwnProcess(State, QStringLiteral("BM_ScrollMemory_QTableView"));
    TQtModelAdapter<TComputedModel> Model(MemoryRows);
    QTableView Table;
    Table.setModel(&Model);
    MeasureJumps(
        State, Table, [&](int Row) { Table.verticalScrollBar()->setValue(Row); },
        [&](int &Top, int &Rows) {
            Top = Table.rowAt(0);
            Rows = ShownRows(Table);
        });
}

// The first process times its cases by the CPU time their own processes report.
BENCHMARK(BM_ScrollMemory_TableView)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ScrollMemory_QTableView)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void BM_ScrollOneRow(benchmark::State &State) { ScrollSteps(State, OneRow); }
void BM_ScrollOnePage(benchmark::State &State) { ScrollSteps(State, OnePage); }
void BM_ScrollJump(benchmark::State &State) { ScrollSteps(State, Jump); }

// Steps cost a few milliseconds: the median of five short repetitions of each size is
// steadier on a shared machine than one long run.
#define ROWS_BENCH(Name)                                                                           \
    BENCHMARK(Name)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(100000)->Arg(1000000)->MinTime(0.2) \
        ->Repetitions(5)->ReportAggregatesOnly(true)
ROWS_BENCH(BM_ScrollOneRow);
ROWS_BENCH(BM_ScrollOnePage);
ROWS_BENCH(BM_ScrollJump);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (IsMemorySideProcess()) {
        benchmark::JSONReporter Json;
        benchmark::RunSpecifiedBenchmarks(&Json);
        benchmark::Shutdown();
        return 0;
    }
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const char *Name : {"BM_ScrollOneRow", "BM_ScrollOnePage", "BM_ScrollJump"})
        Reporter.PrintArgRatio(std::string(Name) + " 1,000,000 / 1,000 rows", Name, "1000000", "1000", "<= 1.1");
    // The goal is on the whole process; what the jumps added is printed beside it, each
    // side's and their ratio, since a process of 35 MB hides a growth many times the other's.
    const std::string Ours = "BM_ScrollMemory_TableView", Theirs = "BM_ScrollMemory_QTableView";
    Reporter.PrintCounterRatio("table view: resident after / first jump", Ours, "after_MB", Ours, "first_MB",
                               "goal <= 1.05");
    Reporter.PrintCounterRatio("QTableView: resident after / first jump", Theirs, "after_MB", Theirs, "first_MB",
                               "for information");
    Reporter.PrintCounter("table view: resident growth, MB", Ours, "growth_MB", "own process");
    Reporter.PrintCounter("QTableView: resident growth, MB", Theirs, "growth_MB", "own process");
    Reporter.PrintCounterRatio("resident growth, table view / QTableView", Ours, "growth_MB", Theirs, "growth_MB",
                               "for information");
    for (const std::string &Name : {Ours, Theirs})
        Reporter.PrintCounterRatio(Name + " heap after / first", Name, "heap_after_MB", Name, "heap_first_MB",
                                   "for information");
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
