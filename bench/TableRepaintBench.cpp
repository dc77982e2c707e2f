// Table view rows against QTableView, side by side, each window shown at the same size and
// laid out with its events processed before it is measured:
//   - a full repaint of a 1920 x 1080 view of 20 columns (goal: at most QTableView's time)
//   - automatic row heights over 100,000 rows of long texts: the first paint and a scroll to
//     the end, against QTableView with ResizeToContents rows (goal: at least 10 times
//     faster). Both measure wrapped text the same way: the font's word-wrapped bounding
//     box at the column's width.

#include "BenchWidgetMain.h"

#include "GridModel/MemoryTestModel.h"
#include "GridTableView/TextRepository.h"
#include "KestDataGrid.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestScrollable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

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

// Text cells whose height is the wrapped text's, as a QTableView delegate measures it.
class TWrappedTextRepository : public TTextRepository
{
public:
    int HeightHint(int Width, const Variant &Value) override
    {
        const QFontMetrics Metrics(QApplication::font());
        return Metrics.boundingRect(QRect(0, 0, std::max(1, Width), 1 << 20), Qt::TextWordWrap, ModelValueToText(Value))
                   .height() +
               4;
    }
};

class TWrappedTextRepositoryInstall
{
public:
    TWrappedTextRepositoryInstall()
    {
        FPrevious = TKestGridTableView::SetColumnRepositoryFactory(
            [](TKestGridTableView &, TKestGridTableColumn &) -> std::unique_ptr<TKestGridEditorRepositoryAbstract> {
                return std::make_unique<TWrappedTextRepository>();
            });
    }
    ~TWrappedTextRepositoryInstall() { TKestGridTableView::SetColumnRepositoryFactory(std::move(FPrevious)); }

private:
    TKestGridColumnRepositoryFactory FPrevious;
};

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

void BM_FullRepaint_TableView(benchmark::State &State)
{
    TTextRepositoryInstall Install;
    TMemoryTestModel Model(RepaintColumns, NumberRows(1000, RepaintColumns));
    auto Grid = MakeGrid(Model, RepaintWidth, RepaintHeight, RepaintWidth / RepaintColumns);
    ShowLaidOut(*Grid);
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
    for (int Column = 0; Column < RepaintColumns; ++Column)
        Table.setColumnWidth(Column, RepaintWidth / RepaintColumns);
    ShowLaidOut(Table);
    QImage Image(RepaintWidth, RepaintHeight, QImage::Format_ARGB32_Premultiplied);
    Table.render(&Image);
    for (auto _ : State)
        Table.render(&Image);
}

void BM_AutoHeightFirstPaintAndEnd_TableView(benchmark::State &State)
{
    TWrappedTextRepositoryInstall Install;
    TMemoryTestModel Model(AutoHeightColumns, TextRows(AutoHeightRows, AutoHeightColumns));
    QImage Image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        auto Grid = MakeGrid(Model, 800, 600, AutoHeightColumnWidth);
        auto &View = static_cast<TKestGridTableView &>(*Grid->GetRootView());
        View.TableOptions()->SetRowAutoHeight(true);
        ShowLaidOut(*Grid);
        Grid->render(&Image);
        TKestGraphicScrollBar *Bar = View.TableLayout()->ScrollVer();
        Bar->SetValue(Bar->Max());
        View.TableLayout()->DeferredRowsUpdate();
        RunEventLoopOnce();
        Grid->render(&Image);
    }
}

void BM_AutoHeightFirstPaintAndEnd_QTableView(benchmark::State &State)
{
    QStandardItemModel Model(AutoHeightRows, AutoHeightColumns);
    FillStandardModel(Model, TextRows(AutoHeightRows, AutoHeightColumns));
    QImage Image(800, 600, QImage::Format_ARGB32_Premultiplied);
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
        Table.scrollToBottom();
        RunEventLoopOnce();
        Table.render(&Image);
    }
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
        Reporter.PrintRatio("auto row heights, 100,000 rows: QTableView / table view",
                            "BM_AutoHeightFirstPaintAndEnd_QTableView", "BM_AutoHeightFirstPaintAndEnd_TableView",
                            "goal >= 10");
    });
}
