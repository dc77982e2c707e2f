// The large data showcase side by side with a plain QTableView program over the same
// 100,000-row model:
// - start-up: from nothing to the first painted frame of the main window (the model
//   generated, the window made, shown at the same size, laid out with its events processed
//   and painted); goal: at most 1.5 times the QTableView's time;
// - scrolling: Page Down from the first row until the last row is current, each page
//   painted, in the showcase's grid and in a QTableView of the grid's size.
// Each start-up checks on its untimed first run that its window shows rows of all
// 100,000; each scroll checks that every pass ends on the last row.

#include "BenchShownCells.h"
#include "BenchWidgetInput.h"
#include "BenchWidgetMain.h"
#include "QtModelAdapter.h"

#include "bulkrows_showcase/MainForm.h"
#include "KestDemoModels.h"

#include "KestDataGrid.h"
#include "KestGridModelController.h"
#include "KestGridTableView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTableView>

#include <memory>
#include <string>

namespace {

constexpr int WindowWidth = 960;
constexpr int WindowHeight = 540;

using TQtDemoModel = TQtModelAdapter<TKestDataGridTestModel>;

// Shows the window at the benchmark's size until its first frame is painted.
void PaintFirstFrame(QWidget &Window)
{
    Window.resize(WindowWidth, WindowHeight);
    ShowLaidOut(Window);
}

// What a process pays once (fonts, generated images, registrations) is paid before the
// timed runs, by one untimed start-up of the same kind.
void BM_ShowcaseStartup(benchmark::State &State)
{
    {
        BulkRowsShowcase::TMainForm WarmUp;
        PaintFirstFrame(WarmUp);
        const TKestGridTableView &View = *WarmUp.GetView();
        if (!BenchCheck(State, ShownRows(View) > 1, "the showcase shows no rows") ||
            !BenchCheckEqual(State, View.GetModelController()->GetGridRowCount(), TKestGridTestTraits::RowCount,
                             "the showcase's rows"))
            return;
    }
    for (auto _ : State) {
        BulkRowsShowcase::TMainForm Form;
        PaintFirstFrame(Form);
    }
}
BENCHMARK(BM_ShowcaseStartup)->Unit(benchmark::kMillisecond);

void BM_QTableViewStartup(benchmark::State &State)
{
    {
        TQtDemoModel Model;
        QTableView WarmUp;
        WarmUp.setModel(&Model);
        PaintFirstFrame(WarmUp);
        if (!BenchCheck(State, ShownRows(WarmUp) > 1, "the QTableView shows no rows") ||
            !BenchCheckEqual(State, Model.rowCount({}), TKestGridTestTraits::RowCount, "the QTableView's rows"))
            return;
    }
    for (auto _ : State) {
        TQtDemoModel Model;
        QTableView Table;
        Table.setModel(&Model);
        PaintFirstFrame(Table);
    }
}
BENCHMARK(BM_QTableViewStartup)->Unit(benchmark::kMillisecond);

// One iteration: back to the first row with FirstRowModifiers + Home (not timed), then
// Page Down and a painted frame until IsAtLastRow. "pages" counts the frames of one pass.
template <typename TIsAtLastRow>
void PageToTheLastRow(benchmark::State &State, QWidget &Widget, Qt::KeyboardModifiers FirstRowModifiers,
                      TIsAtLastRow IsAtLastRow)
{
    QImage Frame(Widget.size(), QImage::Format_ARGB32_Premultiplied);
    int Pages = 0;
    bool AllReached = true;
    for (auto _ : State) {
        State.PauseTiming();
        SendKey(Widget, Qt::Key_Home, FirstRowModifiers);
        Widget.render(&Frame);
        State.ResumeTiming();
        // A guard against a key that stops moving.
        for (Pages = 0; !IsAtLastRow() && Pages < TKestGridTestTraits::RowCount; ++Pages) {
            SendKey(Widget, Qt::Key_PageDown);
            Widget.render(&Frame);
        }
        benchmark::DoNotOptimize(Frame.constBits());
        AllReached = AllReached && IsAtLastRow();
    }
    State.counters["pages"] = Pages;
    if (BenchCheck(State, AllReached, "a pass did not reach the last row"))
        BenchCheck(State, Pages > 1, "pages of a pass: " + std::to_string(Pages));
}

// The grid's size in the showcase's first frame.
QSize ShowcaseGridSize()
{
    BulkRowsShowcase::TMainForm Form;
    PaintFirstFrame(Form);
    return Form.GetGrid()->size();
}

void BM_ShowcaseScrollByPages(benchmark::State &State)
{
    BulkRowsShowcase::TMainForm Form;
    PaintFirstFrame(Form);
    ShowFocused(Form, *Form.GetGrid());
    TKestGridTableView &View = *Form.GetView();
    TKestGridModelController &Controller = *View.GetModelController();
    PageToTheLastRow(State, *Form.GetGrid(), Qt::NoModifier, [&] {
        const PKestGridRow Focused = View.GetFocusedRow();
        return Focused && Focused->GetRowIndex() == Controller.GetGridRowCount() - 1;
    });
}
BENCHMARK(BM_ShowcaseScrollByPages)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_QTableViewScrollByPages(benchmark::State &State)
{
    TQtDemoModel Model;
    QTableView Table;
    Table.setModel(&Model);
    Table.resize(ShowcaseGridSize());
    QImage Frame(Table.size(), QImage::Format_ARGB32_Premultiplied);
    Table.render(&Frame);
    Table.setCurrentIndex(Model.index(0, 0));
    ShowFocused(Table, Table);
    PageToTheLastRow(State, Table, Qt::ControlModifier, [&] { return Table.currentIndex().row() == Model.rowCount({}) - 1; });
}
BENCHMARK(BM_QTableViewScrollByPages)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("showcase start-up / QTableView", "BM_ShowcaseStartup", "BM_QTableViewStartup",
                            "goal <= 1.5");
        Reporter.PrintRatio("showcase scrolling by pages / QTableView", "BM_ShowcaseScrollByPages",
                            "BM_QTableViewScrollByPages", "reported");
    });
}
