// A full-screen grid drawn two ways, side by side: as a primitive tree in one host
// control, and as items of a QGraphicsScene drawn by a QGraphicsView.
// 1920 x 1080 pixels, 60 rows of 25 cells; every cell has a border and a text.
//
// After the run the ratios the graphics base is held to are printed:
//   full repaint:  primitives / QGraphicsView   (goal: <= 1)
//   hit testing:   QGraphicsScene::itemAt / PrimitiveAtPoint   (goal: >= 5)

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "KestGeometry.h"
#include "KestGraphicControl.h"
#include "KestGraphicPrimitive.h"
#include "KestPainter.h"

namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int RowCount = 60;
constexpr int CellCount = 25;
constexpr int CellWidth = ScreenWidth / CellCount;   // 76
constexpr int RowHeight = ScreenHeight / RowCount;   // 18
constexpr int HitPointCount = 1000;

QString CellText(int Row, int Cell)
{
    return QStringLiteral("R%1 C%2").arg(Row).arg(Cell);
}

// A grid cell: a border and a one-line text.
class TBenchCell : public TKestGraphicPrimitive
{
public:
    TBenchCell(TKestGraphicPrimitive *Parent, QString AText)
        : TKestGraphicPrimitive(Parent), FText(std::move(AText))
    {
        SetBorder(0, 1, 0, 1);
        SetBorderColor(0xFFD3D3D3);
    }

    void PaintEvent(TKestPainter &Painter) override
    {
        Painter.SetTextColor(0xFF000000);
        Painter.DrawText(BoundedRect(), FText, false, {}, taLeftJustify, taVerticalCenter,
                         TTextTrimming::None);
    }

private:
    QString FText;
};

std::unique_ptr<TKestGraphicPrimitive> BuildGridTree(TKestGraphicControl &Control)
{
    auto Root = std::make_unique<TKestGraphicPrimitive>(&Control, nullptr);
    Root->SetRect(TRect(0, 0, ScreenWidth, ScreenHeight));
    for (int Row = 0; Row < RowCount; ++Row) {
        auto *RowGP = new TKestGraphicPrimitive(Root.get());
        RowGP->SetRect(RectFromBounds(0, Row * RowHeight, ScreenWidth, RowHeight));
        for (int Cell = 0; Cell < CellCount; ++Cell) {
            auto *CellGP = new TBenchCell(RowGP, CellText(Row, Cell));
            CellGP->SetRect(RectFromBounds(Cell * CellWidth, 0, CellWidth, RowHeight));
        }
    }
    return Root;
}

std::vector<TPoint> HitPoints()
{
    std::mt19937 Random(12345);
    std::uniform_int_distribution<int> X(0, ScreenWidth - 1);
    std::uniform_int_distribution<int> Y(0, ScreenHeight - 1);
    std::vector<TPoint> Points;
    for (int I = 0; I < HitPointCount; ++I)
        Points.emplace_back(X(Random), Y(Random));
    return Points;
}

struct TPrimitiveGrid
{
    TKestGraphicControl Control;
    TPrimitiveGrid()
    {
        Control.resize(ScreenWidth, ScreenHeight);
        Control.SetRootPrimitive(BuildGridTree(Control));
    }
};

void BuildGraphicsScene(QGraphicsScene &Scene)
{
    const QPen Border(QColor(0xD3, 0xD3, 0xD3), 1);
    for (int Row = 0; Row < RowCount; ++Row)
        for (int Cell = 0; Cell < CellCount; ++Cell) {
            auto *Rect = Scene.addRect(Cell * CellWidth, Row * RowHeight, CellWidth - 1, RowHeight - 1, Border);
            auto *Text = new QGraphicsSimpleTextItem(CellText(Row, Cell), Rect);
            Text->setPos(Cell * CellWidth + 1, Row * RowHeight + 2);
        }
}

struct TSceneGrid
{
    QGraphicsScene Scene{0, 0, ScreenWidth, ScreenHeight};
    QGraphicsView View{&Scene};
    TSceneGrid()
    {
        BuildGraphicsScene(Scene);
        View.setFrameShape(QFrame::NoFrame);
        View.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        View.resize(ScreenWidth, ScreenHeight);
        View.setSceneRect(0, 0, ScreenWidth, ScreenHeight);
        // A hidden view keeps a small default viewport and would render only part of
        // the scene; shown, its viewport covers the whole screen.
        View.show();
        QApplication::processEvents();
        if (View.viewport()->size() != QSize(ScreenWidth, ScreenHeight))
            std::fprintf(stderr, "the view's viewport is %dx%d, not the full screen\n",
                         View.viewport()->width(), View.viewport()->height());
    }
};

QImage ScreenImage()
{
    QImage Image(ScreenWidth, ScreenHeight, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    return Image;
}

void BM_Build_Primitives(benchmark::State &State)
{
    TKestGraphicControl Control;
    Control.resize(ScreenWidth, ScreenHeight);
    for (auto _ : State)
        Control.SetRootPrimitive(BuildGridTree(Control));
}

void BM_Build_GraphicsScene(benchmark::State &State)
{
    for (auto _ : State) {
        QGraphicsScene Scene(0, 0, ScreenWidth, ScreenHeight);
        BuildGraphicsScene(Scene);
        benchmark::DoNotOptimize(Scene.items().size());
    }
}

void BM_Paint_Primitives(benchmark::State &State)
{
    TPrimitiveGrid Grid;
    QImage Image = ScreenImage();
    const QRegion Whole(0, 0, ScreenWidth, ScreenHeight);
    for (auto _ : State) {
        QPainter Painter(&Image);
        Grid.Control.PaintTo(Painter, Whole);
    }
}

void BM_Paint_GraphicsView(benchmark::State &State)
{
    TSceneGrid Grid;
    QImage Image = ScreenImage();
    for (auto _ : State) {
        QPainter Painter(&Image);
        Grid.View.render(&Painter);
    }
}

void BM_HitTest_Primitives(benchmark::State &State)
{
    TPrimitiveGrid Grid;
    const std::vector<TPoint> Points = HitPoints();
    for (auto _ : State)
        for (const TPoint &P : Points)
            benchmark::DoNotOptimize(Grid.Control.PrimitiveAtPoint(P));
    State.SetItemsProcessed(State.iterations() * HitPointCount);
}

void BM_HitTest_GraphicsScene(benchmark::State &State)
{
    TSceneGrid Grid;
    const std::vector<TPoint> Points = HitPoints();
    for (auto _ : State)
        for (const TPoint &P : Points)
            benchmark::DoNotOptimize(Grid.Scene.itemAt(QPointF(P.X, P.Y), QTransform()));
    State.SetItemsProcessed(State.iterations() * HitPointCount);
}

BENCHMARK(BM_Build_Primitives)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Build_GraphicsScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_Primitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_GraphicsView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTest_Primitives)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTest_GraphicsScene)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QApplication::setFont(QFont("DejaVu Sans", 9));
    benchmark::Initialize(&argc, argv);
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nRatios measured in this run:\n");
    Reporter.PrintRatio("full repaint, primitives / QGraphicsView", "BM_Paint_Primitives",
                        "BM_Paint_GraphicsView", "goal <= 1");
    Reporter.PrintRatio("hit test speed-up, itemAt / PrimitiveAtPoint", "BM_HitTest_GraphicsScene",
                        "BM_HitTest_Primitives", "goal >= 5");
    Reporter.PrintRatio("build, primitives / QGraphicsScene", "BM_Build_Primitives",
                        "BM_Build_GraphicsScene", "for information");
    benchmark::Shutdown();
    return 0;
}
