// Views of thousands of columns, each case checking the columns it leaves shown:
//   - opening: SetModel over a model of 1,000 and 4,000 columns and the window laid out
//     and painted, the table view and the banded view (every column in its first band)
//     against a QTableView over the same model, both sides in turn within every
//     iteration (goal: the table view at 4,000 columns within 3 times QTableView)
//   - closing: SetModel(nullptr) on such a view beside QTableView::setModel(nullptr)
//   - applying a layout file of 4,000 and 16,000 columns saved from a view of the same
//     model whose columns were reordered, resized and partly hidden, with and without
//     fixed columns in the view it loads into (goals: 4,000 under 0.2 s, 16,000 under
//     1 s); the banded view at 4,000 columns, its columns moved across its bands
//   - fixing 800 of 4,000 columns one call at a time, half to the left block and half to
//     the right one (goal: under 0.2 s); in the banded view 80 root bands of ten columns

#include "BenchWidgetMain.h"
#include "QtModelAdapter.h"

#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableBand.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"

#include <QBuffer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 20;
constexpr int BandColumns = 10; // columns per root band of the banded cases
constexpr int Width = 1600;
constexpr int Height = 600;

std::vector<TMemoryTestModel::TRow> Rows(int Columns)
{
    std::vector<TMemoryTestModel::TRow> Result(RowCount);
    for (int Row = 0; Row < RowCount; ++Row)
        for (int Column = 0; Column < Columns; ++Column)
            Result[size_t(Row)].push_back(Variant((Row * 7919 + Column * 31) % 1000));
    return Result;
}

double ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

bool IsBanded(TKestCustomDataGrid::TKestGridViewType Type)
{
    return Type == TKestCustomDataGrid::BandedTableView;
}

// Puts the banded view's columns, in list order, into root bands of BandColumns each.
void ArrangeBands(TKestGridBandedTableView &View)
{
    const int Columns = View.GetColumnCount();
    View.BeginUpdate();
    std::vector<TKestGridTableBand *> Bands{View.GetBand(0)};
    while (int(Bands.size()) * BandColumns < Columns)
        Bands.push_back(View.AddBand(QStringLiteral("Band %1").arg(Bands.size() + 1)));
    for (int Index = 0; Index < Columns; ++Index)
        static_cast<TKestGridBandedTableColumn *>(View.GetColumn(Index))
            ->SetBandIndex(View.IndexOfBand(Bands[size_t(Index / BandColumns)]));
    View.EndUpdate();
}

// A grid of the view type over its own model of Columns columns, laid out at the bench's
// size (not shown unless Show).
struct TGrid
{
    TGrid(TKestCustomDataGrid::TKestGridViewType Type, int Columns, bool Show = false)
        : Model(std::make_unique<TMemoryTestModel>(Columns, Rows(Columns)))
    {
        KestGridBandedTableViewInitialization();
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(Width, Height);
        Grid->SetViewType(Type);
        View().SetModel(Model.get());
        if (IsBanded(Type))
            ArrangeBands(static_cast<TKestGridBandedTableView &>(View()));
        Grid->FitRootPrimitive();
        Grid->UpdateLayout();
        if (Show)
            ShowLaidOut(*Grid);
    }
    ~TGrid()
    {
        Grid.reset();
        // A program's event loop deletes what a closed grid handed it before the next
        // user action: each case starts from that heap, not from the earlier cases' leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TGrid(const TGrid &) = delete;
    TGrid &operator=(const TGrid &) = delete;
    TKestGridTableView &View() const { return static_cast<TKestGridTableView &>(*Grid->GetRootView()); }
    TKestGridTableColumn &Column(int Index) const { return *View().GetTableColumn(Index); }
    int Shown() const { return int(View().ShownColumns().size()); }
    QByteArray Save() const
    {
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        Grid->SaveLayoutToStream(Buffer);
        return Buffer.data();
    }
    bool Load(const QByteArray &Bytes) const
    {
        QBuffer Buffer;
        Buffer.setData(Bytes);
        Buffer.open(QIODevice::ReadOnly);
        return Grid->LoadLayoutFromStream(Buffer);
    }

    std::unique_ptr<TMemoryTestModel> Model;
    std::unique_ptr<TKestCustomDataGrid> Grid;
};

// --- opening and closing --------------------------------------------------------------

// Our grid and a QTableView over the same model, both shown and laid out; each case times
// both sides in turn within every iteration.
struct TSideBySide
{
    TSideBySide(TKestCustomDataGrid::TKestGridViewType Type, int Columns)
        : Ours(Type, Columns, true), TheirModel(Columns, Rows(Columns))
    {
        Theirs.resize(Width, Height);
        Theirs.setModel(&TheirModel);
        ShowLaidOut(Theirs);
    }
    void OpenOurs() const
    {
        Ours.View().SetModel(Ours.Model.get());
        Ours.Grid->UpdateLayout();
        Ours.Grid->repaint();
        RunEventLoopOnce();
    }
    void OpenTheirs()
    {
        Theirs.setModel(&TheirModel);
        RunEventLoopOnce();
        Theirs.repaint();
        RunEventLoopOnce();
    }
    void Report(benchmark::State &State) const
    {
        const double Iterations = double(State.iterations());
        State.counters["ours_ms"] = OurTime * 1e3 / Iterations;
        State.counters["qtableview_ms"] = TheirTime * 1e3 / Iterations;
        State.counters["ratio"] = OurTime / TheirTime;
    }

    TGrid Ours;
    TQtModelAdapter<TMemoryTestModel> TheirModel;
    QTableView Theirs;
    double OurTime = 0;
    double TheirTime = 0;
};

void BM_Open_SideBySide(benchmark::State &State)
{
    const int Columns = int(State.range(0));
    TSideBySide Sides(TKestCustomDataGrid::TKestGridViewType(State.range(1)), Columns);
    bool Checked = true;
    for (auto _ : State) {
        State.PauseTiming();
        Sides.Ours.View().SetModel(nullptr);
        Sides.Theirs.setModel(nullptr);
        RunEventLoopOnce();
        State.ResumeTiming();
        const double Start = ThreadSeconds();
        Sides.OpenOurs();
        const double Middle = ThreadSeconds();
        Sides.OpenTheirs();
        Sides.OurTime += Middle - Start;
        Sides.TheirTime += ThreadSeconds() - Middle;
        State.PauseTiming();
        Checked = BenchCheckEqual(State, Sides.Ours.Shown(), Columns, "columns shown after SetModel") &&
                  BenchCheckEqual(State, Sides.Theirs.horizontalHeader()->count(), Columns, "QTableView columns");
        State.ResumeTiming();
        if (!Checked)
            break;
    }
    if (Checked)
        Sides.Report(State);
}

// SetModel(nullptr) on a view shown and laid out over Columns columns, against
// QTableView::setModel(nullptr) over the same model; each side is opened again untimed
// before the next iteration.
void BM_Close_SideBySide(benchmark::State &State)
{
    const int Columns = int(State.range(0));
    TSideBySide Sides(TKestCustomDataGrid::TKestGridViewType(State.range(1)), Columns);
    bool Checked = true;
    for (auto _ : State) {
        State.PauseTiming();
        if (Sides.Ours.View().GetColumnCount() == 0) {
            Sides.OpenOurs();
            Sides.OpenTheirs();
        }
        Checked = BenchCheckEqual(State, Sides.Ours.Shown(), Columns, "columns shown before closing");
        State.ResumeTiming();
        if (!Checked)
            break;
        const double Start = ThreadSeconds();
        Sides.Ours.View().SetModel(nullptr);
        RunEventLoopOnce();
        const double Middle = ThreadSeconds();
        Sides.Theirs.setModel(nullptr);
        RunEventLoopOnce();
        Sides.OurTime += Middle - Start;
        Sides.TheirTime += ThreadSeconds() - Middle;
        State.PauseTiming();
        Checked = BenchCheckEqual(State, Sides.Ours.View().GetColumnCount(), 0, "columns left after SetModel(nullptr)") &&
                  BenchCheckEqual(State, Sides.Ours.Shown(), 0, "columns shown after SetModel(nullptr)") &&
                  BenchCheckEqual(State, Sides.Theirs.horizontalHeader()->count(), 0, "QTableView columns");
        State.ResumeTiming();
        if (!Checked)
            break;
    }
    if (Checked)
        Sides.Report(State);
}

// --- applying a layout ----------------------------------------------------------------

// A layout of Grid's columns reordered (a seeded shuffle), resized and every seventh
// hidden; Grid is left as it was.
QByteArray ShuffledLayout(const TGrid &Grid, unsigned Seed)
{
    const QByteArray Before = Grid.Save();
    TKestGridTableView &View = Grid.View();
    const int Columns = View.GetColumnCount();
    std::mt19937 Random(Seed);
    View.BeginUpdate();
    if (auto *Banded = dynamic_cast<TKestGridBandedTableView *>(&View)) {
        // Every column into a random band, at a random place in it.
        for (int Index = 0; Index < Columns; ++Index) {
            auto &Column = static_cast<TKestGridBandedTableColumn &>(*View.GetColumn(Index));
            Column.SetBandIndex(int(Random() % unsigned(Banded->GetBandCount())));
            Column.SetVisualIndex(int(Random() % unsigned(View.GetMaxVisualIndex(&Column) + 1)));
        }
    } else {
        std::vector<TKestGridColumnBase *> Order = View.GetColumnVisualIndexies();
        std::shuffle(Order.begin(), Order.end(), Random);
        for (int Index = 0; Index < Columns; ++Index)
            static_cast<TKestGridTableColumn *>(Order[size_t(Index)])->SetVisualIndex(Index);
    }
    for (int Index = 0; Index < Columns; ++Index) {
        TKestGridTableColumn &Column = Grid.Column(Index);
        Column.SetWidth(float(40 + Random() % 80));
        if (Index % 7 == 3)
            Column.SetVisible(false);
    }
    View.EndUpdate();
    const QByteArray Layout = Grid.Save();
    Grid.Load(Before);
    return Layout;
}

// The visual order (list indexes) and the visibilities and widths of the columns.
struct TColumnsState
{
    std::vector<int> Order;
    std::vector<int> Shown;
    std::vector<float> Widths;
    bool operator==(const TColumnsState &) const = default;
};

TColumnsState StateOf(const TGrid &Grid)
{
    TColumnsState State;
    for (TKestGridColumnBase *Column : Grid.View().ShownColumns())
        State.Order.push_back(Column->GetIndex());
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index) {
        State.Shown.push_back(Grid.Column(Index).IsVisible());
        State.Widths.push_back(Grid.Column(Index).GetWidth());
    }
    return State;
}

// Fixes one column in ten to the left block and one in twenty to the right one (the
// banded view: the root bands alike).
void FixSome(TGrid &Grid)
{
    TKestGridTableView &View = Grid.View();
    View.BeginUpdate();
    if (auto *Banded = dynamic_cast<TKestGridBandedTableView *>(&View)) {
        for (int Index = 0; Index < Banded->GetBandCount(); ++Index)
            if (Index % 10 == 1 || Index % 20 == 5)
                Banded->GetBand(Index)->SetFixedKind(Index % 10 == 1 ? FixedLeft : FixedRight);
    } else {
        for (int Index = 0; Index < View.GetColumnCount(); ++Index)
            if (Index % 10 == 1 || Index % 20 == 5)
                Grid.Column(Index).SetFixedKind(Index % 10 == 1 ? FixedLeft : FixedRight);
    }
    View.EndUpdate();
}

// Loads two layouts in turn (each iteration one): a view whose order matches its file
// already would take no move. Each load ends laid out, and leaves what loading the same
// file into a fresh view of the same fixed columns leaves.
void BM_ApplyLayout(benchmark::State &State)
{
    const int Columns = int(State.range(0));
    const bool Fixed = State.range(1) != 0;
    const auto Type = TKestCustomDataGrid::TKestGridViewType(State.range(2));
    TGrid Grid(Type, Columns);
    if (Fixed)
        FixSome(Grid);
    const QByteArray Layouts[2] = {ShuffledLayout(Grid, 1), ShuffledLayout(Grid, 2)};
    TColumnsState Expected[2];
    for (int Index = 0; Index < 2; ++Index) {
        TGrid Fresh(Type, Columns);
        if (Fixed)
            FixSome(Fresh);
        if (!BenchCheck(State, Fresh.Load(Layouts[Index]), "the layout did not load into a fresh view"))
            return;
        Fresh.Grid->UpdateLayout();
        Expected[Index] = StateOf(Fresh);
    }
    if (!BenchCheck(State, Expected[0] != Expected[1], "both layouts leave the same columns"))
        return;
    int Turn = 0;
    for (auto _ : State) {
        const int Index = Turn++ % 2;
        const bool Loaded = Grid.Load(Layouts[Index]);
        Grid.Grid->UpdateLayout();
        State.PauseTiming();
        const bool Same = StateOf(Grid) == Expected[Index];
        State.ResumeTiming();
        if (!BenchCheck(State, Loaded, "the layout did not load: " + Grid.Grid->GetLayoutError().toStdString()) ||
            !BenchCheck(State, Same, "the load left other columns than in a fresh view"))
            break;
    }
    State.counters["shown"] = double(Grid.Shown());
    State.counters["bytes"] = double(Layouts[0].size());
    BenchCheckEqual(State, Grid.Shown(), Columns - (Columns + 3) / 7, "columns shown after the load");
}

// --- fixing columns one by one --------------------------------------------------------

// Fixes 800 columns one call at a time, the odd ones to the left block and the even ones
// to the right (the banded view: 80 root bands of ten columns), each call applied by the
// view on its own as a user's would be.
void BM_FixOneByOne(benchmark::State &State)
{
    const int Columns = int(State.range(0));
    const auto Type = TKestCustomDataGrid::TKestGridViewType(State.range(1));
    const bool Banded = IsBanded(Type);
    const int Fixes = Banded ? 800 / BandColumns : 800;
    const int Items = Banded ? Columns / BandColumns : Columns;
    for (auto _ : State) {
        State.PauseTiming();
        auto Grid = std::make_unique<TGrid>(Type, Columns);
        auto *BandedView = dynamic_cast<TKestGridBandedTableView *>(&Grid->View());
        State.ResumeTiming();
        for (int Fix = 0; Fix < Fixes; ++Fix) {
            const int Index = Fix * (Items / Fixes);
            TKestGridTableColumnBase &Item =
                BandedView ? static_cast<TKestGridTableColumnBase &>(*BandedView->GetBand(Index)) : Grid->Column(Index);
            Item.SetFixedKind(Fix % 2 ? FixedLeft : FixedRight);
        }
        State.PauseTiming();
        // Every fixed column lies in its block: the left ones first, the right ones last.
        TKestGridTableView &View = Grid->View();
        const std::vector<TKestGridColumnBase *> &Shown = View.ShownColumns();
        const auto KindOf = [&View](const TKestGridColumnBase *Column) {
            return View.GetColumnFixedKind(static_cast<const TKestGridTableColumnBase *>(Column));
        };
        const int Left = int(std::find_if(Shown.begin(), Shown.end(), [&](auto *C) { return KindOf(C) != FixedLeft; }) -
                             Shown.begin());
        const int Right = int(std::find_if(Shown.rbegin(), Shown.rend(), [&](auto *C) { return KindOf(C) != FixedRight; }) -
                              Shown.rbegin());
        const int Kinds = int(std::count_if(Shown.begin(), Shown.end(), [&](auto *C) { return KindOf(C) != FixedNone; }));
        const int PerFix = Banded ? BandColumns : 1;
        const bool Ok = BenchCheckEqual(State, int(Shown.size()), Columns, "columns shown") &&
                        BenchCheckEqual(State, Left, Fixes / 2 * PerFix, "columns in the left block") &&
                        BenchCheckEqual(State, Right, (Fixes + 1) / 2 * PerFix, "columns in the right block") &&
                        BenchCheckEqual(State, Kinds, Left + Right, "fixed columns outside their blocks");
        Grid.reset();
        State.ResumeTiming();
        if (!Ok)
            break;
    }
}

constexpr int Table = TKestCustomDataGrid::TableView;
constexpr int Banded = TKestCustomDataGrid::BandedTableView;

BENCHMARK(BM_Open_SideBySide)
    ->Args({1000, Table})
    ->Args({4000, Table})
    ->Args({4000, Banded})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Close_SideBySide)
    ->Args({1000, Table})
    ->Args({4000, Table})
    ->Args({4000, Banded})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ApplyLayout)
    ->Args({4000, 0, Table})
    ->Args({4000, 1, Table})
    ->Args({16000, 0, Table})
    ->Args({16000, 1, Table})
    ->Args({4000, 0, Banded})
    ->Args({4000, 1, Banded})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_FixOneByOne)->Args({4000, Table})->Args({4000, Banded})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        const std::string Table = std::to_string(::Table), Banded = std::to_string(::Banded);
        Reporter.PrintCounterRatio("open 4,000 columns, table view / QTableView", "BM_Open_SideBySide/4000/" + Table,
                                   "ours_ms", "BM_Open_SideBySide/4000/" + Table, "qtableview_ms", "goal <= 3");
        // The goal fails the run as a failed check does.
        if (Reporter.CounterRatio("BM_Open_SideBySide/4000/" + Table, "ours_ms", "qtableview_ms") > 3)
            BenchFailures().push_back("open 4,000 columns, table view / QTableView: goal missed");
        Reporter.PrintCounterRatio("open 1,000 columns, table view / QTableView", "BM_Open_SideBySide/1000/" + Table,
                                   "ours_ms", "BM_Open_SideBySide/1000/" + Table, "qtableview_ms", "for information");
        Reporter.PrintCounterRatio("open 4,000 columns, banded view / QTableView", "BM_Open_SideBySide/4000/" + Banded,
                                   "ours_ms", "BM_Open_SideBySide/4000/" + Banded, "qtableview_ms", "for information");
        Reporter.PrintCounterRatio("close 4,000 columns, table view / QTableView", "BM_Close_SideBySide/4000/" + Table,
                                   "ours_ms", "BM_Close_SideBySide/4000/" + Table, "qtableview_ms", "for information");
        Reporter.PrintTimeGoal("apply a layout of 4,000 columns, ms", "BM_ApplyLayout/4000/0/" + Table, 200);
        Reporter.PrintTimeGoal("the same into fixed columns, ms", "BM_ApplyLayout/4000/1/" + Table, 200);
        Reporter.PrintTimeGoal("apply a layout of 16,000 columns, ms", "BM_ApplyLayout/16000/0/" + Table, 1000);
        Reporter.PrintTimeGoal("the same into fixed columns, ms", "BM_ApplyLayout/16000/1/" + Table, 1000);
        Reporter.PrintTimeGoal("banded: apply a layout of 4,000 columns, ms", "BM_ApplyLayout/4000/0/" + Banded, 200);
        Reporter.PrintTimeGoal("banded: the same into fixed bands, ms", "BM_ApplyLayout/4000/1/" + Banded, 200);
        Reporter.PrintTimeGoal("fix 800 of 4,000 columns one by one, ms", "BM_FixOneByOne/4000/" + Table, 200);
        Reporter.PrintTimeGoal("banded: fix 80 bands of 4,000 columns, ms", "BM_FixOneByOne/4000/" + Banded, 200);
    });
}
