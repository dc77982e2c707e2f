// Table view rows against QTableView, side by side, each window shown at the same size and
// laid out with its events processed before it is measured:
//   - a full repaint of a 1920 x 1080 view of 20 columns, the QTableView's rows as high as
//     the view's and the view without its grouping box, so both paint the same cells
//     (goal: at most QTableView's time)
//   - automatic row heights over 100,000 rows of long texts: the first paint and a scroll to
//     the end, against QTableView with ResizeToContents rows (goal: at least 10 times
//     faster). The view's columns are memo columns, as a program shows long texts; both
//     sides measure the text word-wrapped at the column's width. The two sides do not do
//     the same work: the view measures only the rows it shows, QTableView's
//     ResizeToContents measures all 100,000 before it shows any. The ratio is what a user
//     waits for on each side, not the cost of the same layout.
// The view paints with the editor repositories its columns get from the editor-kind
// factory, as in a program. Each case checks the rows and columns it shows (and the last
// row, after the scroll to the end) before its time counts.

#include "BenchShownCells.h"
#include "BenchWidgetMain.h"

#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridEditorRepository.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestScrollable.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int RepaintColumns = 20;
constexpr int RepaintWidth = 1920;
constexpr int RepaintHeight = 1080;
constexpr int AutoHeightRows = 100000;
constexpr int AutoHeightColumns = 3;
constexpr int AutoHeightColumnWidth = 180;

QString LongText(int Row, int Column)
{
    static const QString Words = QStringLiteral(
        "alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima mike november oscar papa quebec");
    return QStringLiteral("%1 %2 ").arg(Row).arg(Column) + Words.left(40 + (Row * 7 + Column * 13) % 60);
}

std::vector<TMemoryTestModel::TRow> NumberRows(int Count, int Columns)
{
    std::vector<TMemoryTestModel::TRow> Result(static_cast<size_t>(Count));
    for (int Row = 0; Row < Count; ++Row)
        for (int Column = 0; Column < Columns; ++Column)
            Result[size_t(Row)].push_back(Variant((Row * 7919 + Column * 31) % 100000));
    return Result;
}

std::vector<TMemoryTestModel::TRow> TextRows(int Count, int Columns)
{
    std::vector<TMemoryTestModel::TRow> Result(static_cast<size_t>(Count));
    for (int Row = 0; Row < Count; ++Row)
        for (int Column = 0; Column < Columns; ++Column)
            Result[size_t(Row)].push_back(Variant(LongText(Row, Column)));
    return Result;
}

std::unique_ptr<TKestCustomDataGrid> MakeGrid(TMemoryTestModel &Model, int Width, int Height, int ColumnWidth)
{
    KestGridTableViewInitialization();
    auto Grid = std::make_unique<TKestCustomDataGrid>();
    Grid->resize(Width, Height);
    Grid->SetViewType(TKestCustomDataGrid::TableView);
    auto &View = static_cast<TKestGridTableView &>(*Grid->GetRootView());
    View.TableOptions()->SetFastScrollEffect(false);
    View.SetModel(&Model);
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        View.GetTableColumn(Index)->SetWidth(float(ColumnWidth));
    return Grid;
}

void FillStandardModel(QStandardItemModel &Model, const std::vector<TMemoryTestModel::TRow> &Rows)
{
    for (int Row = 0; Row < int(Rows.size()); ++Row)
        for (int Column = 0; Column < int(Rows[size_t(Row)].size()); ++Column)
            Model.setItem(Row, Column, new QStandardItem(ModelValueToText(Rows[size_t(Row)][size_t(Column)])));
}

// The full repaint's grid, shown and laid out; without the grouping box above the header,
// which QTableView has nothing of, so that both show the same rows.
struct TRepaintGrid
{
    TRepaintGrid()
        : Model(RepaintColumns, NumberRows(1000, RepaintColumns)),
          Grid(MakeGrid(Model, RepaintWidth, RepaintHeight, RepaintWidth / RepaintColumns))
    {
        Grid->GetRootView()->GetOptions()->SetGroupsHeader(false);
        ShowLaidOut(*Grid);
    }
    const TKestGridTableView &View() const { return static_cast<const TKestGridTableView &>(*Grid->GetRootView()); }

    TMemoryTestModel Model;
    std::unique_ptr<TKestCustomDataGrid> Grid;
};

// What the view's full repaint shows: its rows and their height, to which QTableView's
// rows are set.
struct TRepaintCells
{
    int Rows = 0;
    int RowHeight = 0;
};

const TRepaintCells &ViewRepaintCells()
{
    static const TRepaintCells Cells = [] {
        const TRepaintGrid Grid;
        return TRepaintCells{ShownRows(Grid.View()), Grid.View().GetDataRowHeight()};
    }();
    return Cells;
}

// Both sides show all columns and as many rows (give or take the last, cut at the bottom).
bool CheckRepaintCells(benchmark::State &State, int Rows, int Columns)
{
    State.counters["cells"] = Rows * Columns;
    const int ViewRows = ViewRepaintCells().Rows;
    return BenchCheck(State, ViewRows > 1 && std::abs(Rows - ViewRows) <= 1,
                      "rows shown: " + std::to_string(Rows) + ", the table view shows " + std::to_string(ViewRows)) &&
           BenchCheckEqual(State, Columns, RepaintColumns, "columns shown");
}

void BM_FullRepaint_TableView(benchmark::State &State)
{
    TRepaintGrid Repaint;
    if (!CheckRepaintCells(State, ShownRows(Repaint.View()), ShownColumns(Repaint.View())))
        return;
    TKestCustomDataGrid *const Grid = Repaint.Grid.get();
    QImage Image(RepaintWidth, RepaintHeight, QImage::Format_ARGB32_Premultiplied);
    Grid->render(&Image);
    for (auto _ : State)
        Grid->render(&Image);
}

void BM_FullRepaint_QTableView(benchmark::State &State)
{
    QStandardItemModel Model(1000, RepaintColumns);
    FillStandardModel(Model, NumberRows(1000, RepaintColumns));
    QTableView Table;
    Table.setModel(&Model);
    Table.resize(RepaintWidth, RepaintHeight);
    Table.verticalHeader()->setMinimumSectionSize(1);
    Table.verticalHeader()->setDefaultSectionSize(ViewRepaintCells().RowHeight);
    for (int Column = 0; Column < RepaintColumns; ++Column)
        Table.setColumnWidth(Column, RepaintWidth / RepaintColumns);
    ShowLaidOut(Table);
    if (!CheckRepaintCells(State, ShownRows(Table), ShownColumns(Table)))
        return;
    QImage Image(RepaintWidth, RepaintHeight, QImage::Format_ARGB32_Premultiplied);
    Table.render(&Image);
    for (auto _ : State)
        Table.render(&Image);
}

// The first paint shows several rows of wrapped text; after the scroll to the end the
// last row is on screen.
bool CheckAutoHeightRows(benchmark::State &State, int FirstShown, int LastRowAtEnd)
{
    return BenchCheck(State, FirstShown > 1 && FirstShown < 100,
                      "rows of wrapped text on the first paint: " + std::to_string(FirstShown)) &&
           BenchCheckEqual(State, LastRowAtEnd, AutoHeightRows - 1, "last row shown at the end");
}

void BM_AutoHeightFirstPaintAndEnd_TableView(benchmark::State &State)
{
    TMemoryTestModel Model(AutoHeightColumns, TextRows(AutoHeightRows, AutoHeightColumns));
    QImage Image(800, 600, QImage::Format_ARGB32_Premultiplied);
    int FirstShown = 0, LastRowAtEnd = -1;
    for (auto _ : State) {
        auto Grid = MakeGrid(Model, 800, 600, AutoHeightColumnWidth);
        auto &View = static_cast<TKestGridTableView &>(*Grid->GetRootView());
        for (int Index = 0; Index < View.GetColumnCount(); ++Index)
            View.GetTableColumn(Index)->SetEditorType(MemoEditorType);
        View.TableOptions()->SetRowAutoHeight(true);
        ShowLaidOut(*Grid);
        Grid->render(&Image);
        FirstShown = ShownRows(View);
        TKestGraphicScrollBar *Bar = View.TableLayout()->ScrollVer();
        Bar->SetValue(Bar->Max());
        View.TableLayout()->DeferredRowsUpdate();
        RunEventLoopOnce();
        Grid->render(&Image);
        LastRowAtEnd = LastShownRow(View);
    }
    CheckAutoHeightRows(State, FirstShown, LastRowAtEnd);
}

void BM_AutoHeightFirstPaintAndEnd_QTableView(benchmark::State &State)
{
    QStandardItemModel Model(AutoHeightRows, AutoHeightColumns);
    FillStandardModel(Model, TextRows(AutoHeightRows, AutoHeightColumns));
    QImage Image(800, 600, QImage::Format_ARGB32_Premultiplied);
    int FirstShown = 0, LastRowAtEnd = -1;
    for (auto _ : State) {
        QTableView Table;
        Table.setWordWrap(true);
        Table.resize(800, 600);
        Table.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        Table.setModel(&Model);
        for (int Column = 0; Column < AutoHeightColumns; ++Column)
            Table.setColumnWidth(Column, AutoHeightColumnWidth);
        ShowLaidOut(Table);
        Table.render(&Image);
        FirstShown = ShownRows(Table);
        Table.scrollToBottom();
        RunEventLoopOnce();
        Table.render(&Image);
        LastRowAtEnd = LastShownRow(Table);
    }
    CheckAutoHeightRows(State, FirstShown, LastRowAtEnd);
}

BENCHMARK(BM_FullRepaint_TableView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint_QTableView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoHeightFirstPaintAndEnd_TableView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoHeightFirstPaintAndEnd_QTableView)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("full repaint 1920 x 1080, 20 columns: table view / QTableView", "BM_FullRepaint_TableView",
                            "BM_FullRepaint_QTableView", "goal <= 1");
        Reporter.PrintRatio("auto row heights, 100,000 rows: QTableView / table view; "
                            "ours lays out the rows shown, QTableView all 100,000",
                            "BM_AutoHeightFirstPaintAndEnd_QTableView", "BM_AutoHeightFirstPaintAndEnd_TableView",
                            "goal >= 10");
    });
}
