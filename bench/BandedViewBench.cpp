// Banded view benchmarks, each pair measured side by side in turns (thread CPU time):
//   - header relayout after a column resize: 50 columns in 10 bottom bands under 5 root
//     bands, each band's columns in two header rows, against the table view's header with
//     the same 50 columns (goal: at most 1.5 times its time)
//   - scrolling by one row, one page and a jump through 1,000 and 1,000,000 records shown in
//     two cell lines each, with the repaint (goal: a step at 1,000,000 records within 1.1
//     times a step at 1,000)
//   - a full repaint of a 1920 x 1080 banded view of 20 columns in two lines against a
//     QTableView showing the same cells: 10 columns of the same width and twice the rows
//     of the same height (goal: at most QTableView's time)
// The views paint with the editor repositories their columns get from the editor-kind
// factory, as in a program. Each case checks what it measures: the columns each header
// lays out, the row each scroll step shows on top, the cells both sides of the repaint
// show.
// And, on their own, hostile banded layout files of up to 16 MB, each loaded or refused
// (goal: under 1 s in Release on one core; run under taskset -c N to pin it):
//   - 32,000 band elements padded to 16 MB (as many as the document limits allow), refused
//     for their count
//   - the largest accepted: a view of 1,024 root bands and a 16 MB file that nests each
//     band under the next, so every band moves and the tree is 1,024 bands deep

#include "BenchShownCells.h"
#include "BenchWidgetMain.h"

#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableHeader.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableBand.h"
#include "KestGridTableRowsLayout.h"
#include "KestScrollable.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>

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

// Thread CPU time: what the rest of a shared machine runs meanwhile does not count.
double CpuSeconds()
{
    timespec Time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Time);
    return double(Time.tv_sec) + double(Time.tv_nsec) * 1e-9;
}

// Runs A and B in turns, Batch calls each a turn, so both halves meet the same load. The
// iteration time is A's; the counters give A's and B's time per call and A / B ("ratio").
template <typename TA, typename TB>
void SideBySide(benchmark::State &State, int Batch, TA A, TB B)
{
    double TimeA = 0;
    double TimeB = 0;
    long long Calls = 0;
    for (auto _ : State) {
        const double Start = CpuSeconds();
        for (int Call = 0; Call < Batch; ++Call)
            A();
        const double Middle = CpuSeconds();
        for (int Call = 0; Call < Batch; ++Call)
            B();
        const double End = CpuSeconds();
        TimeA += Middle - Start;
        TimeB += End - Middle;
        Calls += Batch;
        State.SetIterationTime(Middle - Start);
    }
    State.counters["a_us"] = TimeA / double(Calls) * 1e6;
    State.counters["b_us"] = TimeB / double(Calls) * 1e6;
    State.counters["ratio"] = TimeB > 0 ? TimeA / TimeB : 0;
}

constexpr int HeaderColumns = 50;

// A column resized and the header laid out again.
struct THeaderRelayout
{
    explicit THeaderRelayout(TKestCustomDataGrid::TKestGridViewType Type) : Grid(Type, 10, HeaderColumns, 1920, 400)
    {
        if (Type == TKestCustomDataGrid::BandedTableView)
            ArrangeBands(Grid.Banded(), 5, 2);
        Grid.Layout();
        ShowLaidOut(*Grid.Grid);
    }
    void operator()()
    {
        static_cast<TKestGridTableColumnBase *>(Grid.View().GetColumn(0))->SetWidth(60 + float(Step++ % 20));
        Grid.View().TableHeader()->UpdateLayout();
    }
    TBenchGrid Grid;
    int Step = 0;
};

void BM_HeaderRelayout_BandedOverTable(benchmark::State &State)
{
    THeaderRelayout Banded(TKestCustomDataGrid::BandedTableView);
    THeaderRelayout Table(TKestCustomDataGrid::TableView);
    // Five roots of two bottom bands each.
    if (!BenchCheckEqual(State, ShownColumns(Banded.Grid.View()), HeaderColumns, "banded columns shown") ||
        !BenchCheckEqual(State, ShownColumns(Table.Grid.View()), HeaderColumns, "table columns shown") ||
        !BenchCheckEqual(State, Banded.Grid.Banded().GetBandCount(), 15, "bands"))
        return;
    SideBySide(State, 20, std::ref(Banded), std::ref(Table));
}

enum TScroll { ByRow, ByPage, ByJump };

// A banded view of 8 columns in two bands of two lines over Records; each step moves the
// bar, lays the rows out at once (no throttle) and paints.
struct TScrollSteps
{
    TScrollSteps(int Records, TScroll Kind) : Grid(TKestCustomDataGrid::BandedTableView, Records, 8, 1000, 700), Kind(Kind)
    {
        ArrangeBands(Grid.Banded(), 2, 1);
        Grid.Layout();
        ShowLaidOut(*Grid.Grid);
        Bar = Grid.View().TableLayout()->ScrollVer();
        Last = Bar->Max() / TKestGridVirtualRowsLayout::ScrollUnitsPerRow;
    }
    void operator()()
    {
        Row = Kind == ByJump ? int(Random() % unsigned(Last + 1)) : Row + (Kind == ByRow ? 1 : 20);
        if (Row > Last)
            Row = 0;
        Bar->SetValue(Row * TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
        Grid.View().TableLayout()->DeferredRowsUpdate();
        benchmark::DoNotOptimize(Grid.Grid->RenderToImage(1.0f));
        // Back in the event loop the view lets go of the rows it no longer shows.
        RunEventLoopOnce();
    }
    // The last step's record on top, and a screen of records below it.
    bool Check(benchmark::State &State, const std::string &Side) const
    {
        const TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
        const int Top = Layout && Layout->GetTopRow() ? Layout->GetTopRow()->GetRowIndex() : -1;
        return BenchCheckEqual(State, Top, Row, Side + ": record on top") &&
               BenchCheck(State, ShownRows(Grid.View()) > 5,
                          Side + ": records shown: " + std::to_string(ShownRows(Grid.View())));
    }
    TBenchGrid Grid;
    TScroll Kind;
    TKestGraphicScrollBar *Bar = nullptr;
    int Last = 0;
    int Row = 0;
    std::mt19937 Random{11};
};

void ScrollMillionOverThousand(benchmark::State &State, TScroll Kind)
{
    TScrollSteps Million(1000000, Kind);
    TScrollSteps Thousand(1000, Kind);
    if (!Million.Check(State, "1,000,000 records") || !Thousand.Check(State, "1,000 records"))
        return;
    SideBySide(State, 5, std::ref(Million), std::ref(Thousand));
    if (Million.Check(State, "1,000,000 records, after the steps"))
        Thousand.Check(State, "1,000 records, after the steps");
}

void BM_ScrollOneRow_MillionOverThousand(benchmark::State &State) { ScrollMillionOverThousand(State, ByRow); }
void BM_ScrollOnePage_MillionOverThousand(benchmark::State &State) { ScrollMillionOverThousand(State, ByPage); }
void BM_ScrollJump_MillionOverThousand(benchmark::State &State) { ScrollMillionOverThousand(State, ByJump); }

constexpr int RepaintWidth = 1920;
constexpr int RepaintHeight = 1080;
constexpr int LineColumns = 10;

// 20 columns in two lines of 10 across the width.
void ArrangeTwoLines(TKestGridBandedTableView &View)
{
    // Rows first: a column leaving a row leaves the band's width to the others.
    for (int Index = LineColumns; Index < View.GetColumnCount(); ++Index)
        static_cast<TKestGridBandedTableColumn *>(View.GetColumn(Index))->SetRowIndex(1);
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        static_cast<TKestGridBandedTableColumn *>(View.GetColumn(Index))->SetWidth(float(RepaintWidth / LineColumns));
}

void BM_FullRepaint_BandedOverQTableView(benchmark::State &State)
{
    TBenchGrid Grid(TKestCustomDataGrid::BandedTableView, 1000, 2 * LineColumns, RepaintWidth, RepaintHeight);
    // Without the grouping box above the header, which QTableView has nothing of.
    Grid.View().GetOptions()->SetGroupsHeader(false);
    ArrangeTwoLines(Grid.Banded());
    Grid.Layout();
    // The same cells in the same room: 10 columns of the same width, twice the rows, each
    // half a record high.
    const int Line = Grid.View().GetDataRowHeight() / 2;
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
    ShowLaidOut(*Grid.Grid);
    ShowLaidOut(Table);
    // Each record's two lines are two of QTableView's rows; the banded header is two lines
    // taller (the band captions, the second line of columns), and the last record or row
    // may be cut.
    const int Records = ShownRows(Grid.View());
    State.counters["banded_cells"] = Records * 2 * LineColumns;
    State.counters["qt_cells"] = ShownRows(Table) * LineColumns;
    if (!BenchCheck(State, Records > 1 && std::abs(ShownRows(Table) - 2 * Records) <= 3,
                    "QTableView rows shown: " + std::to_string(ShownRows(Table)) + ", banded records shown: " +
                        std::to_string(Records)) ||
        !BenchCheckEqual(State, ShownColumns(Grid.View()), 2 * LineColumns, "banded columns shown") ||
        !BenchCheckEqual(State, ShownColumns(Table), LineColumns, "QTableView columns shown"))
        return;
    QImage Image(RepaintWidth, RepaintHeight, QImage::Format_ARGB32_Premultiplied);
    Grid.Grid->render(&Image);
    Table.render(&Image);
    SideBySide(State, 3, [&] { Grid.Grid->render(&Image); }, [&] { Table.render(&Image); });
}

// A layout file of Bands band elements, each padded by an attribute of Padding characters;
// Chain nests every band under the next one.
QByteArray BandsFile(int Bands, int Padding, bool Chain)
{
    QByteArray Data = R"(<Vorlan:GridStorage xmlns:Vorlan="urn:vorlan:grid-storage" Type="layout" Version="1.0"><Vorlan:Bands>)";
    const QByteArray Pad(Padding, 'p');
    for (int Index = 0; Index < Bands; ++Index) {
        const int Parent = Chain && Index + 1 < Bands ? Index + 1 : -1;
        Data += "<Vorlan:Band ID=\"" + QByteArray::number(Index) + "\" BID=\"" + QByteArray::number(Parent) +
                "\" Width=\"80\" VisualIndex=\"0\" Visible=\"True\" Note=\"" + Pad + "\"/>\n";
    }
    return Data + "</Vorlan:Bands><Vorlan:Columns/></Vorlan:GridStorage>";
}

constexpr int SixteenMegabytes = 16 * 1024 * 1024;

bool LoadBytes(TKestCustomDataGrid &Grid, const QByteArray &Data)
{
    QBuffer Buffer;
    Buffer.setData(Data);
    Buffer.open(QIODevice::ReadOnly);
    return Grid.LoadLayoutFromStream(Buffer);
}

void BM_BandedLayoutTooManyBands(benchmark::State &State)
{
    TBenchGrid Grid(TKestCustomDataGrid::BandedTableView, 5, 6, 800, 400);
    Grid.Layout();
    const int Bands = 32000;
    const QByteArray Data = BandsFile(Bands, SixteenMegabytes / Bands - 120, false);
    State.counters["bytes"] = double(Data.size());
    for (auto _ : State)
        if (!BenchCheck(State, !LoadBytes(*Grid.Grid, Data), "the file of too many bands was not refused"))
            break;
}

void BM_BandedLayoutLargestAccepted(benchmark::State &State)
{
    TBenchGrid Grid(TKestCustomDataGrid::BandedTableView, 5, 6, 800, 400);
    const int Bands = TKestGridBandedTableView::MaxLayoutBands;
    InViewUpdate(Grid.Banded(), [&] {
        while (Grid.Banded().GetBandCount() < Bands)
            Grid.Banded().AddBand(QStringLiteral("B"));
    });
    Grid.Layout();
    const QByteArray Chain = BandsFile(Bands, SixteenMegabytes / Bands - 120, true);
    const QByteArray Flat = BandsFile(Bands, 0, false);
    State.counters["bytes"] = double(Chain.size());
    for (auto _ : State) {
        if (!BenchCheck(State, LoadBytes(*Grid.Grid, Chain), "the file of the most bands allowed was refused"))
            break;
        State.PauseTiming();
        LoadBytes(*Grid.Grid, Flat);
        State.ResumeTiming();
    }
}

BENCHMARK(BM_BandedLayoutTooManyBands)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BandedLayoutLargestAccepted)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

#define SIDE_BY_SIDE(Name) \
    BENCHMARK(Name)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
SIDE_BY_SIDE(BM_HeaderRelayout_BandedOverTable)->MinTime(0.5);
SIDE_BY_SIDE(BM_ScrollOneRow_MillionOverThousand)->MinTime(0.5);
SIDE_BY_SIDE(BM_ScrollOnePage_MillionOverThousand)->MinTime(0.5);
SIDE_BY_SIDE(BM_ScrollJump_MillionOverThousand)->MinTime(0.5);
SIDE_BY_SIDE(BM_FullRepaint_BandedOverQTableView)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        // Medians of 5 repetitions of each side's thread CPU time per call.
        const auto Ratio = [&Reporter](const char *Name, const char *Title, const char *Goal) {
            Reporter.PrintCounterRatio(Title, Name, "a_us", Name, "b_us", Goal);
        };
        Ratio("BM_HeaderRelayout_BandedOverTable", "Header relayout, banded / table", "<= 1.5");
        Ratio("BM_ScrollOneRow_MillionOverThousand", "Scroll one row, 1,000,000 / 1,000 records", "<= 1.1");
        Ratio("BM_ScrollOnePage_MillionOverThousand", "Scroll one page, 1,000,000 / 1,000 records", "<= 1.1");
        Ratio("BM_ScrollJump_MillionOverThousand", "Scroll jump, 1,000,000 / 1,000 records", "<= 1.1");
        Ratio("BM_FullRepaint_BandedOverQTableView", "Full repaint 1920 x 1080, banded / QTableView", "<= 1.0");
        Reporter.PrintTimeGoals("BM_BandedLayout", 1000); // each hostile layout file under 1 s
    });
}
