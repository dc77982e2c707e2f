// Table view header benchmarks, side by side:
//   - header relayout after a column resize at 10, 50 and 200 columns (linear in columns)
//   - stretching the columns to the view width at 10, 100 and 1,000 columns
//   - a repaint of a 1920-pixel-wide header of 50 columns against the QHeaderView of a
//     QTableView showing the same 50 columns, both windows shown at the same size and laid
//     out with their events processed, each side repeated and held to its median (goal:
//     at most 1.5 times its time)
//   - loading a layout with grouping and sorting into a 100,000-row view (one pipeline
//     run: the view's apply passes are counted)

#include "BenchWidgetMain.h"

#include "GridModel/MemoryTestModel.h"
#include "GridTableView/CountingTableView.h"
#include "KestDataGrid.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableView.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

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
    int Step = 0;
    for (auto _ : State) {
        Column->SetWidth(60 + float(Step++ % 20));
        Header->UpdateLayout();
    }
    State.SetComplexityN(State.range(0));
}

void BM_StretchColumnsToViewWidth(benchmark::State &State)
{
    TBenchGrid Grid(int(State.range(0)), 1, 1920, 400);
    const std::vector<TKestGridColumnBase *> Columns = Grid.View().ShownColumns();
    int Step = 0;
    for (auto _ : State) {
        const int Width = int(State.range(0)) * 40 + (Step++ % 2) * 500;
        benchmark::DoNotOptimize(Grid.View().StretchColumnsWidth(Columns, -1, Width));
    }
}

constexpr int PaintColumns = 50;
constexpr int PaintWidth = 1920;

void BM_PaintHeader_TableView(benchmark::State &State)
{
    TBenchGrid Grid(PaintColumns, 10, PaintWidth, 300);
    // Argument 0: without filter buttons, as the QHeaderView has none.
    Grid.View().GetOptions()->SetFilterEnabled(State.range(0) != 0);
    for (int Index = 0; Index < PaintColumns; ++Index)
        Grid.View().GetTableColumn(Index)->SetFilterEnabled(State.range(0) != 0);
    for (int Index = 0; Index < PaintColumns; ++Index)
        Grid.View().GetTableColumn(Index)->SetWidth(float(PaintWidth) / PaintColumns);
    Grid.Grid->UpdateLayout();
    ShowLaidOut(*Grid.Grid);
    TKestGridTableHeaderGraphic *Header = Grid.View().TableHeader();
    const int Top = Header->GetHeight() - Header->QuickColumnButton()->GetHeight();
    const int Height = Header->QuickColumnButton()->GetHeight();
    QImage Image(PaintWidth, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        QPainter Painter(&Image);
        Painter.translate(0, -Top);
        Grid.Grid->PaintTo(Painter, QRegion(0, Top, PaintWidth, Height));
    }
}

void BM_PaintHeader_QHeaderView(benchmark::State &State)
{
    // The captions and cells of the table view's test model.
    QStandardItemModel Model(10, PaintColumns);
    const std::vector<TMemoryTestModel::TRow> Values = Rows(10, PaintColumns);
    for (int Column = 0; Column < PaintColumns; ++Column) {
        Model.setHeaderData(Column, Qt::Horizontal, QStringLiteral("c%1").arg(Column));
        for (int Row = 0; Row < 10; ++Row)
            Model.setItem(Row, Column, new QStandardItem(Values[size_t(Row)][size_t(Column)].ToString()));
    }
    QTableView Table;
    Table.setModel(&Model);
    Table.resize(PaintWidth, 300);
    for (int Column = 0; Column < PaintColumns; ++Column)
        Table.setColumnWidth(Column, PaintWidth / PaintColumns);
    ShowLaidOut(Table);
    QHeaderView *Header = Table.horizontalHeader();
    QImage Image(PaintWidth, Header->height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State)
        Header->render(&Image);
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
    for (auto _ : State) {
        State.PauseTiming();
        Target.View().ClearGrouping();
        Target.View().GetModelController()->ClearSorting();
        Target.View().GetModelController()->Refresh();
        Target.View().Passes = 0;
        State.ResumeTiming();
        QBuffer Buffer;
        Buffer.setData(Bytes);
        Buffer.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(Target.Grid->LoadLayoutFromStream(Buffer));
        Passes = Target.View().Passes;
    }
    State.counters["passes"] = Passes;
}

BENCHMARK(BM_HeaderRelayoutAfterResize)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchColumnsToViewWidth)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
// Seven short repetitions of each side, held to their medians: on a shared machine one long
// run of each side meets different loads.
BENCHMARK(BM_PaintHeader_TableView)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintHeader_QHeaderView)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadLayoutInto100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("header repaint, table view / QHeaderView", "BM_PaintHeader_TableView/1",
                            "BM_PaintHeader_QHeaderView", "goal <= 1.5");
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
