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
//   - fresh openings: a new grid each time, from nothing to its first paint, against a new
//     QTableView (goal: within 3 times), and closings against the opening
//   - frames and scroll steps at 400, 4,000 and 16,000 columns against QTableView over the
//     same cells (goals: within 1.5 times at 400 and 4,000 columns, 1.2 at 16,000)

#include "BenchWidgetMain.h"
#include "QtModelAdapter.h"

#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableBand.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"

#include "KestGridTableRowsLayout.h"
#include "KestGridTableViewGraphic.h"
#include "KestRounding.h"
#include "KestScrollable.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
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

std::vector<TMemoryTestModel::TRow> Rows(int Columns, int Count = RowCount)
{
    std::vector<TMemoryTestModel::TRow> Result(static_cast<size_t>(Count));
    for (int Row = 0; Row < Count; ++Row)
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

// How the banded view's columns stand in bands: all in the first band, in root bands of
// BandColumns each, or in bands of BandColumns nested BandColumns to a root band.
enum TBandShape { OneBand = 0, BandsOfTen = 1, NestedBands = 2 };

// Puts the banded view's columns, in list order, into bands of the shape.
void ArrangeBands(TKestGridBandedTableView &View, TBandShape Shape = BandsOfTen)
{
    if (Shape == OneBand)
        return; // every column starts in the first band
    const int Columns = View.GetColumnCount();
    View.BeginUpdate();
    std::vector<TKestGridTableBand *> Bands{View.GetBand(0)};
    while (int(Bands.size()) * BandColumns < Columns)
        Bands.push_back(View.AddBand(QStringLiteral("Band %1").arg(Bands.size() + 1)));
    for (int Index = 0; Index < Columns; ++Index)
        static_cast<TKestGridBandedTableColumn *>(View.GetColumn(Index))
            ->SetBandIndex(View.IndexOfBand(Bands[size_t(Index / BandColumns)]));
    if (Shape == NestedBands) {
        std::vector<TKestGridTableBand *> Roots;
        for (size_t Index = 0; Index < Bands.size(); Index += BandColumns)
            Roots.push_back(View.AddBand(QStringLiteral("Root %1").arg(Roots.size() + 1)));
        for (size_t Index = 0; Index < Bands.size(); ++Index)
            Bands[Index]->SetBandIndex(View.IndexOfBand(Roots[Index / BandColumns]));
    }
    View.EndUpdate();
}

// A grid of the view type over its own model of Columns columns, laid out at the bench's
// size (not shown unless Show).
struct TGrid
{
    TGrid(TKestCustomDataGrid::TKestGridViewType Type, int Columns, bool Show = false, TBandShape Shape = BandsOfTen,
          int RowTotal = RowCount)
        : Model(std::make_unique<TMemoryTestModel>(Columns, Rows(Columns, RowTotal)))
    {
        KestGridBandedTableViewInitialization();
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(Width, Height);
        Grid->SetViewType(Type);
        View().SetModel(Model.get());
        if (IsBanded(Type))
            ArrangeBands(static_cast<TKestGridBandedTableView &>(View()), Shape);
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

// --- fresh openings and closings -------------------------------------------------------

void FreeDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A new grid over Model opened as a program opens one: the view type, the model and the
// bands, then shown, laid out and painted.
std::unique_ptr<TKestCustomDataGrid> OpenGrid(TKestCustomDataGrid::TKestGridViewType Type, TMemoryTestModel &Model,
                                              TBandShape Shape)
{
    KestGridBandedTableViewInitialization();
    auto Grid = std::make_unique<TKestCustomDataGrid>();
    Grid->resize(Width, Height);
    Grid->SetViewType(Type);
    auto &View = static_cast<TKestGridTableView &>(*Grid->GetRootView());
    View.SetModel(&Model);
    if (IsBanded(Type))
        ArrangeBands(static_cast<TKestGridBandedTableView &>(View), Shape);
    ShowLaidOut(*Grid);
    return Grid;
}

std::unique_ptr<QTableView> OpenTable(QAbstractItemModel &Model)
{
    auto Table = std::make_unique<QTableView>();
    Table->resize(Width, Height);
    Table->setModel(&Model);
    ShowLaidOut(*Table);
    return Table;
}

TKestGridTableView &ViewOf(const TKestCustomDataGrid &Grid)
{
    return static_cast<TKestGridTableView &>(*Grid.GetRootView());
}

// Each iteration opens a new grid and a new QTableView over Columns columns, each side
// timed from nothing to its first paint; both are freed untimed.
void BM_OpenFresh_SideBySide(benchmark::State &State)
{
    const int Columns = int(State.range(0));
    const auto Type = TKestCustomDataGrid::TKestGridViewType(State.range(1));
    const auto Shape = TBandShape(State.range(2));
    TMemoryTestModel Model(Columns, Rows(Columns));
    TQtModelAdapter<TMemoryTestModel> TheirModel(Columns, Rows(Columns));
    double Ours = 0, Theirs = 0;
    bool Checked = true;
    for (auto _ : State) {
        const double Start = ThreadSeconds();
        auto Grid = OpenGrid(Type, Model, Shape);
        const double Middle = ThreadSeconds();
        auto Table = OpenTable(TheirModel);
        Ours += Middle - Start;
        Theirs += ThreadSeconds() - Middle;
        State.PauseTiming();
        Checked = BenchCheckEqual(State, int(ViewOf(*Grid).ShownColumns().size()), Columns, "columns shown") &&
                  BenchCheckEqual(State, Table->horizontalHeader()->count(), Columns, "QTableView columns");
        Grid.reset();
        Table.reset();
        FreeDeferred();
        State.ResumeTiming();
        if (!Checked)
            break;
    }
    if (!Checked)
        return;
    const double Iterations = double(State.iterations());
    State.counters["ours_ms"] = Ours * 1e3 / Iterations;
    State.counters["qtableview_ms"] = Theirs * 1e3 / Iterations;
}

// How a view lets go of its columns: freed with its grid, its model cleared, or every
// column removed.
enum TCloseKind { CloseFree = 0, CloseClearModel = 1, CloseRemoveColumns = 2 };

// Each iteration opens a new grid (timed as the opening) and closes it the given way
// (timed as the closing, its posted work and deferred deletes included).
void BM_Close_Fresh(benchmark::State &State)
{
    const int Columns = int(State.range(0));
    const auto Type = TKestCustomDataGrid::TKestGridViewType(State.range(1));
    const auto Shape = TBandShape(State.range(2));
    const auto Kind = TCloseKind(State.range(3));
    TMemoryTestModel Model(Columns, Rows(Columns));
    double Open = 0, Close = 0;
    bool Checked = true;
    for (auto _ : State) {
        const double Start = ThreadSeconds();
        auto Grid = OpenGrid(Type, Model, Shape);
        const double Opened = ThreadSeconds();
        Checked = BenchCheckEqual(State, int(ViewOf(*Grid).ShownColumns().size()), Columns, "columns shown");
        const double Closing = ThreadSeconds();
        if (Kind == CloseFree) {
            Grid.reset();
            FreeDeferred();
        } else {
            if (Kind == CloseClearModel)
                ViewOf(*Grid).SetModel(nullptr);
            else
                ViewOf(*Grid).RemoveColumns();
            RunEventLoopOnce();
            FreeDeferred();
        }
        Open += Opened - Start;
        Close += ThreadSeconds() - Closing;
        State.PauseTiming();
        if (Grid)
            Checked = Checked && BenchCheckEqual(State, ViewOf(*Grid).GetColumnCount(), 0, "columns left") &&
                      BenchCheckEqual(State, int(ViewOf(*Grid).ShownColumns().size()), 0, "columns shown after closing");
        Grid.reset();
        FreeDeferred();
        State.ResumeTiming();
        if (!Checked)
            break;
    }
    if (!Checked)
        return;
    const double Iterations = double(State.iterations());
    State.counters["open_ms"] = Open * 1e3 / Iterations;
    State.counters["close_ms"] = Close * 1e3 / Iterations;
}

// --- column calls one at a time --------------------------------------------------------

enum TColumnCall { CallHide = 0, CallShow = 1, CallWidth = 2, CallMoveToFront = 3, CallFix = 4 };
constexpr int ColumnCalls = 800;

// ColumnCalls calls of one kind on a shown view, each applied by the view on its own as
// a program's would be, then the frame that follows; every Columns / ColumnCalls-th column
// (the banded view: a column of its band, within the band; fixing: the table view only).
void BM_ColumnCalls(benchmark::State &State)
{
    const int Columns = int(State.range(0));
    const auto Type = TKestCustomDataGrid::TKestGridViewType(State.range(1));
    const auto Call = TColumnCall(State.range(2));
    const int Step = Columns / ColumnCalls;
    bool Checked = true;
    for (auto _ : State) {
        State.PauseTiming();
        TGrid Grid(Type, Columns, true);
        if (Call == CallShow) {
            Grid.View().BeginUpdate();
            for (int Index = 0; Index < ColumnCalls; ++Index)
                Grid.Column(Index * Step).SetVisible(false);
            Grid.View().EndUpdate();
            Grid.Grid->repaint();
            RunEventLoopOnce();
        }
        State.ResumeTiming();
        for (int Index = 0; Index < ColumnCalls; ++Index) {
            TKestGridTableColumn &Column = Grid.Column(Index * Step);
            switch (Call) {
            case CallHide: Column.SetVisible(false); break;
            case CallShow: Column.SetVisible(true); break;
            case CallWidth: Column.SetWidth(float(40 + Index % 50)); break;
            case CallMoveToFront: Column.SetVisualIndex(0); break;
            case CallFix: Column.SetFixedKind(Index % 2 ? FixedLeft : FixedRight); break;
            }
        }
        Grid.Grid->repaint();
        RunEventLoopOnce();
        State.PauseTiming();
        const std::vector<TKestGridColumnBase *> &Shown = Grid.View().ShownColumns();
        Checked = BenchCheckEqual(State, int(Shown.size()), Call == CallHide ? Columns - ColumnCalls : Columns,
                                  "columns shown");
        for (int Index = 0; Checked && Index < ColumnCalls; ++Index) {
            TKestGridTableColumn &Column = Grid.Column(Index * Step);
            if (Call == CallWidth)
                Checked = BenchCheckEqual(State, Column.GetWidth(), float(40 + Index % 50), "width set");
            else if (Call == CallFix)
                Checked = BenchCheckEqual(State, int(Column.GetFixedKind()), int(Index % 2 ? FixedLeft : FixedRight),
                                          "fixed kind set");
            else if (Call == CallMoveToFront && !IsBanded(Type))
                // The last moved column stands first, the first moved one 800th.
                Checked = BenchCheckEqual(State, Shown[size_t(ColumnCalls - 1 - Index)]->GetIndex(), Column.GetIndex(),
                                          "column moved to the front");
            else if (Call == CallMoveToFront)
                Checked = BenchCheckEqual(State, Column.GetVisualIndex(), 0, "column first in its band");
        }
        State.ResumeTiming();
        if (!Checked)
            break;
    }
}

// --- frames and scroll steps -----------------------------------------------------------

constexpr int FrameRows = 60;

// Our grid and a QTableView of the same cells side by side: the same column widths and
// row heights, no grouping box and no row header, QTableView scrolled by pixels
// horizontally and by rows vertically as the view is.
struct TFrameSides
{
    TFrameSides(TKestCustomDataGrid::TKestGridViewType Type, int Columns)
        : Ours(Type, Columns, false, OneBand, FrameRows), TheirModel(Columns, Rows(Columns, FrameRows)),
          OurImage(Width, Height, QImage::Format_ARGB32_Premultiplied),
          TheirImage(Width, Height, QImage::Format_ARGB32_Premultiplied)
    {
        Ours.View().GetOptions()->SetGroupsHeader(false);
        ShowLaidOut(*Ours.Grid);
        Theirs.resize(Width, Height);
        Theirs.verticalHeader()->hide();
        Theirs.horizontalHeader()->setDefaultSectionSize(Trunc(Ours.Column(0).GetWidth()));
        Theirs.verticalHeader()->setMinimumSectionSize(1);
        Theirs.verticalHeader()->setDefaultSectionSize(Ours.View().GetDataRowHeight());
        Theirs.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        Theirs.setModel(&TheirModel);
        ShowLaidOut(Theirs);
    }
    // The columns whose cells show whole on each side.
    int OurColumnsOnScreen() const
    {
        int Count = 0;
        for (TKestGridColumnBase *Column : Ours.View().ShownColumns())
            Count += Ours.View().IsShowingOnView(static_cast<TKestGridTableColumnBase *>(Column));
        return Count;
    }
    int TheirColumnsOnScreen() const
    {
        const int Left = Theirs.horizontalHeader()->logicalIndexAt(0);
        int Count = 0;
        for (int Index = std::max(Left, 0); Index < TheirModel.columnCount({}); ++Index) {
            const int X = Theirs.columnViewportPosition(Index);
            if (X + Theirs.columnWidth(Index) > Theirs.viewport()->width())
                break;
            Count += X >= 0;
        }
        return Count;
    }
    bool Check(benchmark::State &State) const
    {
        const int Mine = OurColumnsOnScreen(), Their = TheirColumnsOnScreen();
        State.counters["columns_on_screen"] = Mine;
        return BenchCheck(State, Mine > 10 && std::abs(Mine - Their) <= 1,
                          "columns on screen: " + std::to_string(Mine) + ", QTableView " + std::to_string(Their)) &&
               BenchCheckEqual(State, int(Ours.View().ShownColumns().size()), Ours.View().GetColumnCount(),
                               "columns shown");
    }
    void Report(benchmark::State &State) const
    {
        const double Iterations = double(State.iterations());
        State.counters["ours_ms"] = OurTime * 1e3 / Iterations;
        State.counters["qtableview_ms"] = TheirTime * 1e3 / Iterations;
    }

    // Each side painted whole into an image, as a frame paints it.
    void RenderOurs() { Ours.Grid->render(&OurImage); }
    void RenderTheirs() { Theirs.render(&TheirImage); }

    TGrid Ours;
    TQtModelAdapter<TMemoryTestModel> TheirModel;
    QTableView Theirs;
    QImage OurImage;
    QImage TheirImage;
    double OurTime = 0;
    double TheirTime = 0;
};

// A full paint of each side.
void BM_Frame_SideBySide(benchmark::State &State)
{
    TFrameSides Sides(TKestCustomDataGrid::TKestGridViewType(State.range(1)), int(State.range(0)));
    if (!Sides.Check(State))
        return;
    for (auto _ : State) {
        const double Start = ThreadSeconds();
        Sides.RenderOurs();
        const double Middle = ThreadSeconds();
        Sides.RenderTheirs();
        Sides.OurTime += Middle - Start;
        Sides.TheirTime += ThreadSeconds() - Middle;
    }
    Sides.Report(State);
}

// One scroll step and the repaint it takes on each side, horizontally a column's width,
// vertically a row; ten steps one way, then ten back. Both sides stand at the same
// place after every step.
void BM_Scroll_SideBySide(benchmark::State &State)
{
    TFrameSides Sides(TKestCustomDataGrid::TKestGridViewType(State.range(1)), int(State.range(0)));
    const bool Horizontal = State.range(2) != 0;
    if (!Sides.Check(State))
        return;
    TKestGraphicScrollBar &OurBar =
        Horizontal ? *Sides.Ours.View().TableLayout()->ScrollHor() : *Sides.Ours.View().TableLayout()->ScrollVer();
    QScrollBar &TheirBar = Horizontal ? *Sides.Theirs.horizontalScrollBar() : *Sides.Theirs.verticalScrollBar();
    const int ColumnWidth = Trunc(Sides.Ours.Column(0).GetWidth());
    const int OurStep = Horizontal ? ColumnWidth : TKestGridVirtualRowsLayout::ScrollUnitsPerRow;
    const int TheirStep = Horizontal ? ColumnWidth : 1;
    int Turn = 0;
    bool Checked = true;
    for (auto _ : State) {
        const int Sign = Turn++ % 20 < 10 ? 1 : -1;
        const double Start = ThreadSeconds();
        OurBar.SetValue(OurBar.Value() + Sign * OurStep);
        Sides.RenderOurs();
        const double Middle = ThreadSeconds();
        TheirBar.setValue(TheirBar.value() + Sign * TheirStep);
        Sides.RenderTheirs();
        Sides.OurTime += Middle - Start;
        Sides.TheirTime += ThreadSeconds() - Middle;
        State.PauseTiming();
        Checked = BenchCheckEqual(State, int(OurBar.Value()) / OurStep, TheirBar.value() / TheirStep, "scroll place");
        State.ResumeTiming();
        if (!Checked)
            break;
    }
    if (Checked && Sides.Check(State))
        Sides.Report(State);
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
BENCHMARK(BM_OpenFresh_SideBySide)
    ->Args({4000, Table, OneBand})
    ->Args({4000, Banded, OneBand})
    ->Args({4000, Banded, BandsOfTen})
    ->Args({4000, Banded, NestedBands})
    ->Args({16000, Table, OneBand})
    ->Args({16000, Banded, OneBand})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// Every way of closing at every band shape, at 4,000 and 16,000 columns.
void CloseCases(benchmark::internal::Benchmark *Case)
{
    for (const int Columns : {4000, 16000})
        for (const int Kind : {CloseFree, CloseClearModel, CloseRemoveColumns}) {
            Case->Args({Columns, Table, OneBand, Kind});
            for (const int Shape : {OneBand, BandsOfTen, NestedBands})
                Case->Args({Columns, Banded, Shape, Kind});
        }
}
BENCHMARK(BM_Close_Fresh)->Apply(CloseCases)->Unit(benchmark::kMillisecond)->Iterations(2);

void ColumnCallCases(benchmark::internal::Benchmark *Case)
{
    for (const int Call : {CallHide, CallShow, CallWidth, CallMoveToFront, CallFix})
        Case->Args({16000, Table, Call});
    for (const int Call : {CallHide, CallShow, CallWidth, CallMoveToFront})
        Case->Args({16000, Banded, Call});
}
BENCHMARK(BM_ColumnCalls)->Apply(ColumnCallCases)->Unit(benchmark::kMillisecond)->Iterations(1);

void FrameCases(benchmark::internal::Benchmark *Case)
{
    for (const int Columns : {400, 4000, 16000})
        Case->Args({Columns, Table});
}
BENCHMARK(BM_Frame_SideBySide)->Apply(FrameCases)->Unit(benchmark::kMillisecond)->MinTime(0.3);

void ScrollCases(benchmark::internal::Benchmark *Case)
{
    for (const int Horizontal : {1, 0})
        for (const int Columns : {400, 4000, 16000})
            Case->Args({Columns, Table, Horizontal});
}
BENCHMARK(BM_Scroll_SideBySide)->Apply(ScrollCases)->Unit(benchmark::kMillisecond)->Iterations(200);

// A ratio of two counters of one case held to a goal (a missed goal fails the run).
void Goal(const TBenchRatioReporter &Reporter, const std::string &Title, const std::string &Function,
          const std::string &Numerator, const std::string &Denominator, double Limit)
{
    const std::string Note = "goal <= " + QString::number(Limit).toStdString();
    Reporter.PrintCounterRatio(Title, Function, Numerator, Function, Denominator, Note.c_str());
}

std::string Args(std::initializer_list<int> Values)
{
    std::string Result;
    for (const int Value : Values)
        Result += "/" + std::to_string(Value);
    return Result;
}

const char *ViewName(int Type)
{
    return Type == Banded ? "banded view" : "table view";
}

const char *ShapeName(int Shape)
{
    return Shape == OneBand ? "one band" : Shape == BandsOfTen ? "bands of ten" : "nested bands";
}

void PrintFreshOpenings(const TBenchRatioReporter &Reporter)
{
    const struct { int Columns, Type, Shape; } Cases[] = {
        {4000, Table, OneBand},  {4000, Banded, OneBand},  {4000, Banded, BandsOfTen},
        {4000, Banded, NestedBands}, {16000, Table, OneBand}, {16000, Banded, OneBand}};
    for (const auto &Case : Cases)
        Goal(Reporter,
             "fresh opening of " + std::to_string(Case.Columns) + " columns, " + ViewName(Case.Type) +
                 (Case.Type == Banded ? std::string(" (") + ShapeName(Case.Shape) + ")" : "") + " / QTableView",
             "BM_OpenFresh_SideBySide" + Args({Case.Columns, Case.Type, Case.Shape}), "ours_ms", "qtableview_ms", 3);
}

void PrintClosings(const TBenchRatioReporter &Reporter)
{
    const char *KindNames[] = {"freeing the grid", "SetModel(nullptr)", "RemoveColumns"};
    for (const int Columns : {4000, 16000})
        for (const int Kind : {CloseFree, CloseClearModel, CloseRemoveColumns})
            for (const int Type : {Table, Banded})
                for (const int Shape : {OneBand, BandsOfTen, NestedBands}) {
                    if (Type == Table && Shape != OneBand)
                        continue;
                    Goal(Reporter,
                         std::to_string(Columns) + " columns, " + ViewName(Type) +
                             (Type == Banded ? std::string(" (") + ShapeName(Shape) + ")" : "") + ": " +
                             KindNames[Kind] + " / opening",
                         "BM_Close_Fresh" + Args({Columns, Type, Shape, Kind}), "close_ms", "open_ms", 1);
                }
}

void PrintColumnCalls(const TBenchRatioReporter &Reporter)
{
    const char *CallNames[] = {"hide", "show", "width", "move to the front", "fix"};
    for (const int Type : {Table, Banded})
        for (const int Call : {CallHide, CallShow, CallWidth, CallMoveToFront, CallFix})
            if (Type == Table || Call != CallFix)
                Reporter.PrintTimeGoal(std::string(ViewName(Type)) + ": 800 calls of " + CallNames[Call] +
                                           " at 16,000 columns and the frame after, ms",
                                       "BM_ColumnCalls" + Args({16000, Type, Call}), 200);
}

void PrintFrames(const TBenchRatioReporter &Reporter)
{
    for (const int Type : {Table})
        for (const int Columns : {400, 4000, 16000}) {
            const std::string Where = std::to_string(Columns) + " columns, " + ViewName(Type) + " / QTableView";
            const double Limit = Columns == 16000 ? 1.2 : 1.5;
            Goal(Reporter, "frame at " + Where, "BM_Frame_SideBySide" + Args({Columns, Type}), "ours_ms",
                 "qtableview_ms", Limit);
            Goal(Reporter, "horizontal scroll step at " + Where, "BM_Scroll_SideBySide" + Args({Columns, Type, 1}),
                 "ours_ms", "qtableview_ms", Limit);
            Goal(Reporter, "vertical scroll step at " + Where, "BM_Scroll_SideBySide" + Args({Columns, Type, 0}),
                 "ours_ms", "qtableview_ms", Limit);
        }
}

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
        PrintFreshOpenings(Reporter);
        PrintClosings(Reporter);
        PrintColumnCalls(Reporter);
        PrintFrames(Reporter);
    });
}
