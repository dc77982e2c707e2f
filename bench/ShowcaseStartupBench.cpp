// Start-up of the large data showcase side by side with a plain QTableView program over
// the same 100,000-row model: from nothing to the first painted frame of the main
// window (the model generated, the window made, laid out and rendered once). Goal: at
// most 1.5 times the QTableView's time.

#include "BenchWidgetMain.h"

#include "bulkrows_showcase/MainForm.h"
#include "KestDemoModels.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <memory>

namespace {

constexpr int WindowWidth = 960;
constexpr int WindowHeight = 540;

// The demo model's display values as Qt item data.
class TQtDemoModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &Parent) const override { return Parent.isValid() ? 0 : FModel.GetRowCount({}); }
    int columnCount(const QModelIndex &Parent) const override
    {
        return Parent.isValid() ? 0 : TKestDataGridTestModel::ColumnCount;
    }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        Variant Value;
        FModel.GetData(FModel.CreateIndex(Index.row(), Index.column(), {}), Value, DisplayRole);
        return Value.ToString();
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(Section, Orientation, Role);
        return FModel.GetHeaderData(Section, 0, DisplayRole).ToString();
    }

private:
    mutable TKestDataGridTestModel FModel;
};

// Renders the window's first frame.
void PaintFirstFrame(QWidget &Window)
{
    Window.resize(WindowWidth, WindowHeight);
    QImage Frame(Window.size(), QImage::Format_ARGB32_Premultiplied);
    Window.render(&Frame);
    benchmark::DoNotOptimize(Frame.constBits());
}

void BM_ShowcaseStartup(benchmark::State &State)
{
    for (auto _ : State) {
        BulkRowsShowcase::TMainForm Form;
        PaintFirstFrame(Form);
    }
}
BENCHMARK(BM_ShowcaseStartup)->Unit(benchmark::kMillisecond);

void BM_QTableViewStartup(benchmark::State &State)
{
    for (auto _ : State) {
        TQtDemoModel Model;
        QTableView Table;
        Table.setModel(&Model);
        PaintFirstFrame(Table);
    }
}
BENCHMARK(BM_QTableViewStartup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("showcase start-up / QTableView", "BM_ShowcaseStartup", "BM_QTableViewStartup",
                            "goal <= 1.5");
    });
}
