// Banded view benchmarks, side by side in one run:
//   - header relayout after a column resize: 50 columns in 10 bottom bands under 5 root
//     bands, each band's columns in two header rows, against the table view's header with
//     the same 50 columns (goal: at most 1.5 times its time)
//   - scrolling by one row, one page and a jump through 1,000 and 1,000,000 records shown in
//     two cell lines each, with the repaint (goal: a step at 1,000,000 records within 1.1
//     times a step at 1,000)
//   - a full repaint of a 1920 x 1080 banded view of 20 columns in two lines against a
//     QTableView showing the same cells: 10 columns of the same width and twice the rows
//     of the same height (goal: at most QTableView's time)

#include "BenchWidgetMain.h"

#include "GridModel/MemoryTestModel.h"
#include "GridTableView/TextRepository.h"
#include "KestDataGrid.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableHeader.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableBand.h"
#include "KestGridTableRowsLayout.h"
#include "KestScrollable.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <random>

namespace {

// Records computed from their number, so a million of them cost nothing to hold; every
// value has eight digits at any count.
class TComputedRecords : public TMemoryTestModel
{
public:
    TComputedRecords(int Records, int Columns) : TMemoryTestModel(Columns), FRecords(Records), FColumnCount(Columns) {}

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override
    {
        return Row >= 0 && Row < FRecords && Column >= 0 && Column < FColumnCount && !Parent.IsValid();
    }
    int GetRowCount(const TModelIndex &) override { return FRecords; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        if (Index.M != this || (Role != DisplayRole && Role != EditRole))
            return false;
        Value = Variant(CellValue(Index.Row, Index.Column));
        return true;
    }
    static int CellValue(int Record, int Column) { return 10000000 + (Record * 31 + Column * 7) % 9000000; }

private:
    int FRecords;
    int FColumnCount;
};

struct TBenchGrid
{
    TBenchGrid(TKestCustomDataGrid::TKestGridViewType Type, int Records, int Columns, int Width, int Height)
        : Model(std::make_unique<TComputedRecords>(Records, Columns))
    {
        KestGridBandedTableViewInitialization();
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(Width, Height);
        Grid->SetViewType(Type);
        View().TableOptions()->SetFastScrollEffect(false);
        View().SetModel(Model.get());
    }
    TKestGridTableView &View() const { return static_cast<TKestGridTableView &>(*Grid->GetRootView()); }
    TKestGridBandedTableView &Banded() const { return static_cast<TKestGridBandedTableView &>(*Grid->GetRootView()); }
    void Layout() const
    {
        Grid->FitRootPrimitive();
        Grid->UpdateLayout();
    }

    std::unique_ptr<TComputedRecords> Model;
    std::unique_ptr<TKestCustomDataGrid> Grid;
};

// Roots of Pairs bottom bands each: the columns in list order, PerBand to a bottom band,
// the first half of each band's columns in row 0, the rest in row 1.
void ArrangeBands(TKestGridBandedTableView &View, int Roots, int Pairs)
{
    const int Bottom = Roots * Pairs;
    const int PerBand = View.GetColumnCount() / Bottom;
    std::vector<TKestGridTableBand *> Bands;
    for (int Root = 0; Root < Roots; ++Root) {
        TKestGridTableBand *Parent = Root == 0 ? View.GetBand(0) : View.AddBand(QStringLiteral("Root %1").arg(Root));
        for (int Pair = 0; Pair < Pairs; ++Pair) {
            TKestGridTableBand *Band = View.AddBand(QStringLiteral("Band %1.%2").arg(Root).arg(Pair));
            Band->SetBandIndex(View.IndexOfBand(Parent));
            Bands.push_back(Band);
        }
    }
    for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
        auto *Column = static_cast<TKestGridBandedTableColumn *>(View.GetColumn(Index));
        Column->SetBandIndex(View.IndexOfBand(Bands[size_t(std::min(Index / PerBand, Bottom - 1))]));
        if (Index % PerBand >= (PerBand + 1) / 2)
            Column->SetRowIndex(1);
    }
}

void HeaderRelayout(benchmark::State &State, TKestCustomDataGrid::TKestGridViewType Type)
{
    TBenchGrid Grid(Type, 10, 50, 1920, 400);
    if (Type == TKestCustomDataGrid::BandedTableView)
        ArrangeBands(Grid.Banded(), 5, 2);
    Grid.Layout();
    auto *Column = static_cast<TKestGridTableColumnBase *>(Grid.View().GetColumn(0));
    TKestGridTableHeaderGraphic *Header = Grid.View().TableHeader();
    int Step = 0;
    for (auto _ : State) {
        Column->SetWidth(60 + float(Step++ % 20));
        Header->UpdateLayout();
    }
}

void BM_HeaderRelayout_BandedView(benchmark::State &State) { HeaderRelayout(State, TKestCustomDataGrid::BandedTableView); }
void BM_HeaderRelayout_TableView(benchmark::State &State) { HeaderRelayout(State, TKestCustomDataGrid::TableView); }

enum TScroll { ByRow, ByPage, ByJump };

// Each step moves the bar, lays the rows out at once (no throttle) and paints.
void ScrollRecords(benchmark::State &State, TScroll Kind)
{
    TTextRepositoryInstall Install;
    TBenchGrid Grid(TKestCustomDataGrid::BandedTableView, int(State.range(0)), 8, 1000, 700);
    ArrangeBands(Grid.Banded(), 2, 1);
    Grid.Layout();
    Grid.Grid->RenderToImage(1.0f);
    TKestGraphicScrollBar *Bar = Grid.View().TableLayout()->ScrollVer();
    const int Unit = TKestGridVirtualRowsLayout::ScrollUnitsPerRow;
    const int Last = Bar->Max() / Unit;
    std::mt19937 Random(11);
    int Row = 0;
    for (auto _ : State) {
        Row = Kind == ByJump ? int(Random() % unsigned(Last + 1)) : Row + (Kind == ByRow ? 1 : 20);
        if (Row > Last)
            Row = 0;
        Bar->SetValue(Row * Unit);
        Grid.View().TableLayout()->DeferredRowsUpdate();
        benchmark::DoNotOptimize(Grid.Grid->RenderToImage(1.0f));
    }
}

void BM_BandedScrollOneRow(benchmark::State &State) { ScrollRecords(State, ByRow); }
void BM_BandedScrollOnePage(benchmark::State &State) { ScrollRecords(State, ByPage); }
void BM_BandedScrollJump(benchmark::State &State) { ScrollRecords(State, ByJump); }

constexpr int RepaintWidth = 1920;
constexpr int RepaintHeight = 1080;
constexpr int LineColumns = 10;

void BM_FullRepaint_BandedView(benchmark::State &State)
{
    TTextRepositoryInstall Install;
    TBenchGrid Grid(TKestCustomDataGrid::BandedTableView, 1000, 2 * LineColumns, RepaintWidth, RepaintHeight);
    TKestGridBandedTableView &View = Grid.Banded();
    // Rows first: a column leaving a row leaves the band's width to the others.
    for (int Index = LineColumns; Index < View.GetColumnCount(); ++Index)
        static_cast<TKestGridBandedTableColumn *>(View.GetColumn(Index))->SetRowIndex(1);
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        static_cast<TKestGridBandedTableColumn *>(View.GetColumn(Index))->SetWidth(float(RepaintWidth / LineColumns));
    Grid.Layout();
    QImage Image(RepaintWidth, RepaintHeight, QImage::Format_ARGB32_Premultiplied);
    Grid.Grid->render(&Image);
    for (auto _ : State)
        Grid.Grid->render(&Image);
    State.counters["line"] = View.GetRowsLayout()->DefaultCellHeight();
}

void BM_FullRepaint_QTableView(benchmark::State &State)
{
    // The banded view's cell line height: the same cells in the same room.
    TTextRepositoryInstall Install;
    TBenchGrid Banded(TKestCustomDataGrid::BandedTableView, 1, 1, 400, 300);
    Banded.Layout();
    const int Line = Banded.View().GetRowsLayout()->DefaultCellHeight();
    QStandardItemModel Model(2000, LineColumns);
    for (int Row = 0; Row < 2000; ++Row)
        for (int Column = 0; Column < LineColumns; ++Column)
            Model.setItem(Row, Column,
                          new QStandardItem(QString::number(TComputedRecords::CellValue(Row / 2, (Row % 2) * LineColumns + Column))));
    QTableView Table;
    Table.setModel(&Model);
    Table.resize(RepaintWidth, RepaintHeight);
    Table.verticalHeader()->setMinimumSectionSize(1);
    Table.verticalHeader()->setDefaultSectionSize(Line);
    for (int Column = 0; Column < LineColumns; ++Column)
        Table.setColumnWidth(Column, RepaintWidth / LineColumns);
    QImage Image(RepaintWidth, RepaintHeight, QImage::Format_ARGB32_Premultiplied);
    Table.render(&Image);
    for (auto _ : State)
        Table.render(&Image);
}

// The median of several repetitions of each half, side by side.
#define SIDE_BY_SIDE(Name) BENCHMARK(Name)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)
SIDE_BY_SIDE(BM_HeaderRelayout_BandedView);
SIDE_BY_SIDE(BM_HeaderRelayout_TableView);
#define RECORDS_BENCH(Name)                                                                                     \
    BENCHMARK(Name)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(1000000)->MinTime(0.2)->Repetitions(5)         \
        ->ReportAggregatesOnly(true)
RECORDS_BENCH(BM_BandedScrollOneRow);
RECORDS_BENCH(BM_BandedScrollOnePage);
RECORDS_BENCH(BM_BandedScrollJump);
BENCHMARK(BM_FullRepaint_BandedView)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FullRepaint_QTableView)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("Header relayout, banded / table", "BM_HeaderRelayout_BandedView", "BM_HeaderRelayout_TableView",
                            "<= 1.5");
        for (const char *Name : {"BM_BandedScrollOneRow", "BM_BandedScrollOnePage", "BM_BandedScrollJump"})
            Reporter.PrintArgRatio(std::string(Name) + " 1,000,000 / 1,000 records", Name, "1000000", "1000", "<= 1.1");
        Reporter.PrintRatio("Full repaint 1920 x 1080, banded / QTableView", "BM_FullRepaint_BandedView",
                            "BM_FullRepaint_QTableView", "<= 1.0");
    });
}
