// Table view header benchmarks, side by side:
//   - header relayout after a column resize at 10, 50 and 200 columns (linear in columns)
//   - stretching the columns to the view width at 10, 100 and 1,000 columns
//   - a repaint of a 1920-pixel-wide header of 50 columns against the QHeaderView of a
//     QTableView over the same model, both windows shown at the same size and laid out with
//     their events processed: each side alone (repeated, held to medians), and both painted
//     in turn within every iteration, whose ratio of medians is held to the goal (at most
//     1.5 times its time). Both paint the same way: QWidget::render of the window over the
//     header's rectangle, checked to hold all 50 columns on both sides.
//   - loading a layout with grouping and sorting into a 100,000-row view (one pipeline
//     run: the view's apply passes are counted)

#include "BenchShownCells.h"
#include "BenchWidgetMain.h"
#include "QtModelAdapter.h"

#include "GridModel/MemoryTestModel.h"
#include "GridTableView/CountingTableView.h"
#include "KestDataGrid.h"
#include "KestGridModelController.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QTableView>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<TMemoryTestModel::TRow> Rows(int Count, int Columns)
{
    std::vector<TMemoryTestModel::TRow> Result;
    Result.resize(size_t(Count));
    for (int Row = 0; Row < Count; ++Row)
        for (int Column = 0; Column < Columns; ++Column)
            Result[size_t(Row)].push_back(Variant((Row * 7919 + Column * 31) % 1000));
    return Result;
}

struct TBenchGrid
{
    TBenchGrid(int Columns, int RowCount, int Width, int Height)
        : Model(std::make_unique<TMemoryTestModel>(Columns, Rows(RowCount, Columns)))
    {
        KestGridTableViewInitialization();
        auto Previous = TKestCustomDataGrid::SetViewFactory(
            [](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType) -> std::unique_ptr<TKestGridViewBase> {
                return std::make_unique<TCountingTableView>(&Grid);
            });
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(Width, Height);
        Grid->SetViewType(TKestCustomDataGrid::TableView);
        TKestCustomDataGrid::SetViewFactory(Previous);
        View().SetModel(Model.get());
        Grid->FitRootPrimitive();
        Grid->UpdateLayout();
    }
    TCountingTableView &View() const { return static_cast<TCountingTableView &>(*Grid->GetRootView()); }

    std::unique_ptr<TMemoryTestModel> Model;
    std::unique_ptr<TKestCustomDataGrid> Grid;
};

void BM_HeaderRelayoutAfterResize(benchmark::State &State)
{
    TBenchGrid Grid(int(State.range(0)), 10, 1920, 400);
    TKestGridTableColumn *Column = Grid.View().GetTableColumn(0);
    TKestGridTableHeaderGraphic *Header = Grid.View().TableHeader();
    if (!BenchCheckEqual(State, ShownColumns(Grid.View()), int(State.range(0)), "columns shown"))
        return;
    int Step = 0;
    float Width = 0;
    for (auto _ : State) {
        Column->SetWidth(Width = 60 + float(Step++ % 20));
        Header->UpdateLayout();
    }
    State.SetComplexityN(State.range(0));
    BenchCheck(State, Column->GetWidth() == Width, "the column did not take its width");
}

void BM_StretchColumnsToViewWidth(benchmark::State &State)
{
    TBenchGrid Grid(int(State.range(0)), 1, 1920, 400);
    const std::vector<TKestGridColumnBase *> Columns = Grid.View().ShownColumns();
    if (!BenchCheckEqual(State, int(Columns.size()), int(State.range(0)), "columns shown"))
        return;
    int Step = 0;
    int Width = 0;
    for (auto _ : State) {
        Width = int(State.range(0)) * 40 + (Step++ % 2) * 500;
        benchmark::DoNotOptimize(Grid.View().StretchColumnsWidth(Columns, -1, Width));
    }
    double Sum = 0;
    for (TKestGridColumnBase *Column : Columns)
        Sum += static_cast<TKestGridTableColumnBase *>(Column)->GetWidth();
    BenchCheck(State, int(Sum + 0.5) == Width,
               "the columns fill " + std::to_string(Sum) + " px of " + std::to_string(Width));
}

constexpr int PaintColumns = 50;
constexpr int PaintWidth = 1920;

// The table view's header row of PaintColumns columns, shown and laid out; WithFilters
// adds the filter buttons (the QHeaderView has none).
class THeaderPaint
{
public:
    explicit THeaderPaint(bool WithFilters) : FGrid(PaintColumns, 10, PaintWidth, 300)
    {
        FGrid.View().GetOptions()->SetFilterEnabled(WithFilters);
        for (int Index = 0; Index < PaintColumns; ++Index) {
            FGrid.View().GetTableColumn(Index)->SetFilterEnabled(WithFilters);
            FGrid.View().GetTableColumn(Index)->SetWidth(float(PaintWidth) / PaintColumns);
        }
        FGrid.Grid->UpdateLayout();
        ShowLaidOut(*FGrid.Grid);
        const TKestGridTableHeaderGraphic *Header = FGrid.View().TableHeader();
        FHeight = Header->QuickColumnButton()->GetHeight();
        FTop = Header->GetHeight() - FHeight;
        FImage = QImage(PaintWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    }
    void Paint() { FGrid.Grid->render(&FImage, QPoint(), QRegion(0, FTop, PaintWidth, FHeight)); }
    bool Check(benchmark::State &State) const
    {
        return BenchCheckEqual(State, ShownColumns(FGrid.View()), PaintColumns, "header columns shown") &&
               BenchCheck(State, FHeight > 0, "the header row is 0 px high");
    }

private:
    TBenchGrid FGrid;
    int FTop = 0, FHeight = 0;
    QImage FImage;
};

// The QHeaderView of a QTableView over the same model, shown at the same size; without
// the row header, so that the column header is as wide as the view's.
class TQHeaderPaint
{
public:
    TQHeaderPaint() : FModel(PaintColumns, Rows(10, PaintColumns))
    {
        FTable.setModel(&FModel);
        FTable.verticalHeader()->hide();
        FTable.resize(PaintWidth, 300);
        for (int Column = 0; Column < PaintColumns; ++Column)
            FTable.setColumnWidth(Column, PaintWidth / PaintColumns);
        ShowLaidOut(FTable);
        FImage = QImage(PaintWidth, FTable.horizontalHeader()->height(), QImage::Format_ARGB32_Premultiplied);
    }
    void Paint() { FTable.render(&FImage, QPoint(), QRegion(FTable.horizontalHeader()->geometry())); }
    bool Check(benchmark::State &State) const
    {
        const QHeaderView &Header = *FTable.horizontalHeader();
        int Shown = 0;
        for (int Section = 0; Section < Header.count(); ++Section)
            Shown += Header.sectionViewportPosition(Section) >= 0 &&
                             Header.sectionViewportPosition(Section) + Header.sectionSize(Section) <= Header.width()
                         ? 1
                         : 0;
        return BenchCheckEqual(State, Shown, PaintColumns, "QHeaderView columns shown whole");
    }

private:
    TQtModelAdapter<TMemoryTestModel> FModel;
    QTableView FTable;
    QImage FImage;
};

void BM_PaintHeader_TableView(benchmark::State &State)
{
    THeaderPaint Header(State.range(0) != 0);
    if (!Header.Check(State))
        return;
    for (auto _ : State)
        Header.Paint();
}

void BM_PaintHeader_QHeaderView(benchmark::State &State)
{
    TQHeaderPaint Header;
    if (!Header.Check(State))
        return;
    for (auto _ : State)
        Header.Paint();
}

double ThreadMicroseconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) * 1e6 + double(Now.tv_nsec) / 1e3;
}

double Median(std::vector<double> Values)
{
    std::nth_element(Values.begin(), Values.begin() + std::ptrdiff_t(Values.size() / 2), Values.end());
    return Values[Values.size() / 2];
}

// Both headers painted in turn within each iteration, each timed on its own: whatever the
// machine's load does meets both halves alike, so their ratio (of the medians) holds
// steady from run to run.
void BM_PaintHeader_SideBySide(benchmark::State &State)
{
    THeaderPaint Ours(true);
    TQHeaderPaint Theirs;
    if (!Ours.Check(State) || !Theirs.Check(State))
        return;
    std::vector<double> OurTimes, TheirTimes;
    for (auto _ : State) {
        const double Start = ThreadMicroseconds();
        Ours.Paint();
        const double Middle = ThreadMicroseconds();
        Theirs.Paint();
        OurTimes.push_back(Middle - Start);
        TheirTimes.push_back(ThreadMicroseconds() - Middle);
    }
    State.counters["table_view_us"] = Median(OurTimes);
    State.counters["qheaderview_us"] = Median(TheirTimes);
}

void BM_LoadLayoutInto100kRows(benchmark::State &State)
{
    TBenchGrid Source(6, 10, 1000, 400);
    Source.View().GetTableColumn(2)->SetVisualIndex(0);
    Source.View().GetTableColumn(1)->SetSortOrder(SortDescending);
    Source.View().GetTableColumn(4)->SetSortOrder(SortAscending);
    Source.View().GetTableColumn(3)->SetGroupIndex(0);
    Source.View().GetTableColumn(5)->SetGroupIndex(1);
    QBuffer Saved;
    Saved.open(QIODevice::WriteOnly);
    Source.Grid->SaveLayoutToStream(Saved);
    const QByteArray Bytes = Saved.data();

    TBenchGrid Target(6, 100000, 1000, 400);
    int Passes = 0;
    int Expected = 1;
    for (auto _ : State) {
        State.PauseTiming();
        Target.View().ClearGrouping();
        Target.View().GetModelController()->ClearSorting();
        Target.View().GetModelController()->Refresh();
        Target.View().Passes = 0;
        const int ScrollBefore = int(Target.View().TableLayout()->ScrollY());
        State.ResumeTiming();
        QBuffer Buffer;
        Buffer.setData(Bytes);
        Buffer.open(QIODevice::ReadOnly);
        const bool Loaded = Target.Grid->LoadLayoutFromStream(Buffer);
        Passes = Target.View().Passes;
        // One pass applies the whole load; the view then follows the focused record into
        // the new order, which takes one more where that scrolls.
        Expected = int(Target.View().TableLayout()->ScrollY()) == ScrollBefore ? 1 : 2;
        if (!BenchCheck(State, Loaded, "the layout did not load"))
            break;
    }
    State.counters["passes"] = Passes;
    TKestGridModelController &Controller = *Target.View().GetModelController();
    if (BenchCheckEqual(State, Passes, Expected, "rows passes of the load") &&
        BenchCheckEqual(State, Controller.GetGroupingDepth(), 2, "grouping levels after the load"))
        BenchCheck(State, Controller.GetGridRowCount() > 0, "no row shown after the load");
}

BENCHMARK(BM_HeaderRelayoutAfterResize)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchColumnsToViewWidth)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
// Seven short repetitions of each side, held to their medians: on a shared machine one long
// run of each side meets different loads.
BENCHMARK(BM_PaintHeader_TableView)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintHeader_QHeaderView)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintHeader_SideBySide)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoadLayoutInto100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintCounterRatio("header repaint side by side, table view / QHeaderView", "BM_PaintHeader_SideBySide",
                                   "table_view_us", "BM_PaintHeader_SideBySide", "qheaderview_us", "goal <= 1.5");
        Reporter.PrintRatio("header repaint, table view / QHeaderView", "BM_PaintHeader_TableView/1",
                            "BM_PaintHeader_QHeaderView", "each side alone, for information");
        Reporter.PrintRatio("header repaint without filter buttons / QHeaderView", "BM_PaintHeader_TableView/0",
                            "BM_PaintHeader_QHeaderView", "for information");
        Reporter.PrintRatio("header relayout, 200 / 10 columns", "BM_HeaderRelayoutAfterResize/200",
                            "BM_HeaderRelayoutAfterResize/10", "linear: about 20");
        Reporter.PrintRatio("header relayout, 50 / 10 columns", "BM_HeaderRelayoutAfterResize/50",
                            "BM_HeaderRelayoutAfterResize/10", "linear: about 5");
        Reporter.PrintRatio("stretch, 1000 / 10 columns", "BM_StretchColumnsToViewWidth/1000",
                            "BM_StretchColumnsToViewWidth/10", "for information");
    });
}
