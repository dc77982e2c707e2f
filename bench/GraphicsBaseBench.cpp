// A full-screen grid drawn two ways, side by side: as a primitive tree in one host
// control, and as items of a QGraphicsScene drawn by a QGraphicsView.
// 1920 x 1080 pixels, 60 rows of 25 cells; every cell has a border and a text.
//
// After the run the ratios the graphics base is held to are printed:
//   full repaint:  primitives / QGraphicsView   (goal: <= 1)
//   hit testing:   QGraphicsScene::itemAt / PrimitiveAtPoint   (goal: >= 5)
// Each case checks its work: every build holds all cells, every paint paints all cell
// texts on both sides, and both hit tests find the same cell at each point.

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
#include <functional>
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

constexpr int AllCells = RowCount * CellCount;

// A cell's place in the grid, its row times CellCount plus its column; -1 for none.
int CellIndex(int Row, int Cell)
{
    return Row * CellCount + Cell;
}

// The cell under a point of the screen: the cells leave a strip at the right.
int CellIndexAt(const TPoint &P)
{
    return P.X / CellWidth < CellCount ? CellIndex(P.Y / RowHeight, P.X / CellWidth) : -1;
}

// The cell texts painted so far, on either side.
long long PaintedTexts = 0;

// A grid cell: a border and a one-line text.
class TBenchCell : public TKestGraphicPrimitive
{
public:
    TBenchCell(TKestGraphicPrimitive *Parent, int Row, int Cell)
        : TKestGraphicPrimitive(Parent), FText(CellText(Row, Cell)), FIndex(CellIndex(Row, Cell))
    {
        SetBorder(0, 1, 0, 1);
        SetBorderColor(0xFFD3D3D3);
    }

    void PaintEvent(TKestPainter &Painter) override
    {
        ++PaintedTexts;
        Painter.SetTextColor(0xFF000000);
        Painter.DrawText(BoundedRect(), FText, false, {}, taLeftJustify, taVerticalCenter,
                         TTextTrimming::None);
    }
    int Index() const { return FIndex; }

private:
    QString FText;
    int FIndex;
};

// The scene's cell text, counted as it paints.
class TBenchText : public QGraphicsSimpleTextItem
{
public:
    using QGraphicsSimpleTextItem::QGraphicsSimpleTextItem;
    void paint(QPainter *Painter, const QStyleOptionGraphicsItem *Option, QWidget *Widget) override
    {
        ++PaintedTexts;
        QGraphicsSimpleTextItem::paint(Painter, Option, Widget);
    }
};

std::unique_ptr<TKestGraphicPrimitive> BuildGridTree(TKestGraphicControl &Control)
{
    auto Root = std::make_unique<TKestGraphicPrimitive>(&Control, nullptr);
    Root->SetRect(TRect(0, 0, ScreenWidth, ScreenHeight));
    for (int Row = 0; Row < RowCount; ++Row) {
        auto *RowGP = new TKestGraphicPrimitive(Root.get());
        RowGP->SetRect(RectFromBounds(0, Row * RowHeight, ScreenWidth, RowHeight));
        for (int Cell = 0; Cell < CellCount; ++Cell) {
            auto *CellGP = new TBenchCell(RowGP, Row, Cell);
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
            Rect->setData(0, CellIndex(Row, Cell));
            auto *Text = new TBenchText(CellText(Row, Cell), Rect);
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

// The cells of a built tree: its rows' children.
int CellsOf(const TKestGraphicPrimitive &Root)
{
    int Cells = 0;
    for (int Row = 0; Row < Root.ChildrenCount(); ++Row)
        Cells += Root.ChildGP(Row)->ChildrenCount();
    return Cells;
}

void BM_Build_Primitives(benchmark::State &State)
{
    TKestGraphicControl Control;
    Control.resize(ScreenWidth, ScreenHeight);
    for (auto _ : State)
        Control.SetRootPrimitive(BuildGridTree(Control));
    BenchCheckEqual(State, CellsOf(*Control.RootGP()), AllCells, "cells built");
}

void BM_Build_GraphicsScene(benchmark::State &State)
{
    qsizetype Items = 0;
    for (auto _ : State) {
        QGraphicsScene Scene(0, 0, ScreenWidth, ScreenHeight);
        BuildGraphicsScene(Scene);
        benchmark::DoNotOptimize(Items = Scene.items().size());
    }
    BenchCheckEqual(State, int(Items), 2 * AllCells, "items built (a rectangle and a text per cell)");
}

// Every paint painted every cell's text.
void CheckPaintedTexts(benchmark::State &State, long long Before)
{
    BenchCheckEqual(State, PaintedTexts - Before, (long long)AllCells * (long long)State.iterations(),
                    "cell texts painted");
}

void BM_Paint_Primitives(benchmark::State &State)
{
    TPrimitiveGrid Grid;
    QImage Image = ScreenImage();
    const QRegion Whole(0, 0, ScreenWidth, ScreenHeight);
    const long long Before = PaintedTexts;
    for (auto _ : State) {
        QPainter Painter(&Image);
        Grid.Control.PaintTo(Painter, Whole);
    }
    CheckPaintedTexts(State, Before);
}

void BM_Paint_GraphicsView(benchmark::State &State)
{
    TSceneGrid Grid;
    QImage Image = ScreenImage();
    const long long Before = PaintedTexts;
    for (auto _ : State) {
        QPainter Painter(&Image);
        Grid.View.render(&Painter);
    }
    CheckPaintedTexts(State, Before);
}

// Both hit tests find the cell under each point (or none in the strip beside the cells).
bool CheckHits(benchmark::State &State, const std::vector<TPoint> &Points, const std::function<int(const TPoint &)> &HitCell)
{
    int Wrong = 0;
    for (const TPoint &P : Points)
        Wrong += HitCell(P) != CellIndexAt(P) ? 1 : 0;
    return BenchCheckEqual(State, Wrong, 0, "points whose hit is not the cell under them");
}

void BM_HitTest_Primitives(benchmark::State &State)
{
    TPrimitiveGrid Grid;
    const std::vector<TPoint> Points = HitPoints();
    if (!CheckHits(State, Points, [&](const TPoint &P) {
            const auto *Cell = dynamic_cast<const TBenchCell *>(Grid.Control.PrimitiveAtPoint(P));
            return Cell ? Cell->Index() : -1;
        }))
        return;
    for (auto _ : State)
        for (const TPoint &P : Points)
            benchmark::DoNotOptimize(Grid.Control.PrimitiveAtPoint(P));
    State.SetItemsProcessed(State.iterations() * HitPointCount);
}

void BM_HitTest_GraphicsScene(benchmark::State &State)
{
    TSceneGrid Grid;
    const std::vector<TPoint> Points = HitPoints();
    if (!CheckHits(State, Points, [&](const TPoint &P) {
            const QGraphicsItem *Item = Grid.Scene.itemAt(QPointF(P.X, P.Y), QTransform());
            if (Item && Item->parentItem())
                Item = Item->parentItem();
            return Item ? Item->data(0).toInt() : -1;
        }))
        return;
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
    return TBenchRatioReporter::ExitCode();
}
