// A docking site of 200 panels in 20 tab groups built two ways, side by side: with
// the dock panel manager (one batch) and as a QMainWindow with 200 QDockWidgets in
// 20 tabified groups; then a relayout of each after a resize, and saving and loading
// that layout (with two floating windows and auto-hidden panels) against
// QMainWindow::saveState/restoreState.
//
// Both sides do what a user's program does: the window is filled, then shown, and the
// events that lay it out, show and paint its panels are processed (before timing, and
// inside every timed step that changes the layout), so each side pays for placing and
// showing what it shows. The counters "shown" and "placed" tell how many panels each
// side has on screen and how many of them a resize moved or resized.
//
// Before timing, each case checks that its side shows what it compares: a panel of every
// group on screen with a non-empty rectangle (in the layout case the groups not
// auto-hidden, and a panel in each of the two floating windows); a side that shows less
// fails its case, so no ratio is printed from it. The layout case checks as well that
// its loads end showing the very panels shown before the first save.
//
// A resize is timed twice: with the layout events that follow it (the docking work),
// and with the repaint as well (what the user waits for).
//
// After the run the ratios the docking framework is held to are printed:
//   building 200 panels:  manager / QMainWindow   (goal: <= 1)
//   relayout on resize:   manager / QMainWindow   (goal: <= 1), also with the repaint
//   layout save + load:   manager / QMainWindow   (goal: <= 2)
// and the drop-target search a drag runs at each mouse move over that site (goal:
// well under a millisecond per move).

#include <QApplication>
#include <QBuffer>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "BenchRatioReporter.h"
#include "KestDockingControlPanel.h"
#include "KestDockingDropTarget.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingLayoutPanel.h"
#include "KestDockingPanelManager.h"
#include "KestGeometry.h"

namespace {

constexpr int GroupCount = 20;
constexpr int PanelsPerGroup = 10;
constexpr QSize SizeA(1600, 1000);
constexpr QSize SizeB(1400, 900);

constexpr std::array<TKestDockPanelArea, 4> DockAreas = {
    TKestDockPanelArea::LeftDockPanelArea, TKestDockPanelArea::RightDockPanelArea,
    TKestDockPanelArea::TopDockPanelArea, TKestDockPanelArea::BottomDockPanelArea};
constexpr std::array<Qt::DockWidgetArea, 4> QtAreas = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                                       Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea};

QString Title(int Group, int Panel)
{
    return QStringLiteral("Panel %1.%2").arg(Group).arg(Panel);
}

struct TDockSite
{
    std::unique_ptr<QWidget> Form;
    TKestDockPanelManager *Manager = nullptr; // owned by the form
};

// Lets Qt deliver what is pending: show, layout and resize events and the paint that
// follows, as the event loop of a program does.
void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The panels of a site (its floating windows are windows of their own) or the dock
// widgets of a main window (floating ones included).
template <typename TWidget>
std::vector<const QWidget *> Panels(const QWidget &Window)
{
    std::vector<const QWidget *> Result;
    if constexpr (std::is_same_v<TWidget, TKestDockControlPanel>) {
        for (const TKestDockPanelManager *Manager : Window.findChildren<TKestDockPanelManager *>())
            for (const TKestDockControlPanel *Panel : Manager->CurrentLayoutEngine()->ControlPanelList())
                Result.push_back(Panel);
    } else {
        for (const TWidget *W : Window.findChildren<TWidget *>())
            Result.push_back(W);
    }
    return Result;
}

// The panels (or dock widgets) of a window that are on screen with a non-empty rectangle,
// sorted so that two looks compare whatever order the widgets' parents list them in.
template <typename TWidget>
std::vector<const QWidget *> ShownPanels(const QWidget &Window)
{
    std::vector<const QWidget *> Shown;
    for (const QWidget *W : Panels<TWidget>(Window))
        if (W->isVisible() && !W->rect().isEmpty() && !W->visibleRegion().isEmpty())
            Shown.push_back(W);
    std::sort(Shown.begin(), Shown.end(), std::less<const QWidget *>());
    return Shown;
}

template <typename TWidget>
int ShownCount(const QWidget &Window)
{
    return int(ShownPanels<TWidget>(Window).size());
}

// Expected panels on screen: by default a panel of each group.
template <typename TWidget>
bool CheckShown(benchmark::State &State, const QWidget &Window, int Expected = GroupCount)
{
    return BenchCheckEqual(State, ShownCount<TWidget>(Window), Expected, "panels shown with a non-empty rectangle");
}

// Counts the moves and resizes its widgets get.
class TGeometryCounter : public QObject
{
public:
    explicit TGeometryCounter(const QList<QWidget *> &Widgets)
    {
        for (QWidget *W : Widgets)
            W->installEventFilter(this);
    }
    int Placed = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize)
            ++Placed;
        return false;
    }
};

// As a program starts: its window is filled, then shown and laid out.
void ShowAndLayOut(QWidget &Window)
{
    Window.show();
    ProcessEvents();
}

TDockSite MakeDockSite()
{
    TDockSite Site;
    Site.Form = std::make_unique<QWidget>();
    Site.Form->resize(SizeA);
    Site.Manager = new TKestDockPanelManager(Site.Form.get());
    return Site;
}

void FillDockSite(TDockSite &Site)
{
    TKestDockPanelManager *Manager = Site.Manager;
    Manager->BeginUpdate();
    for (int G = 0; G < GroupCount; ++G) {
        TKestDockControlPanel *First = Manager->AddDockPanel(Title(G, 0), DockAreas[size_t(G % 4)], nullptr);
        First->SetContent(new QLabel(Title(G, 0)));
        for (int P = 1; P < PanelsPerGroup; ++P)
            Manager->AddDockPanel(Title(G, P), TKestDockPanelArea::InsideDockPanelArea, First)
                ->SetContent(new QLabel(Title(G, P)));
    }
    Manager->EndUpdate();
    ShowAndLayOut(*Site.Form);
}

std::unique_ptr<QMainWindow> MakeMainWindow()
{
    auto Window = std::make_unique<QMainWindow>();
    Window->resize(SizeA);
    Window->setCentralWidget(new QLabel(QStringLiteral("Central")));
    return Window;
}

void FillMainWindow(QMainWindow &Window)
{
    for (int G = 0; G < GroupCount; ++G) {
        auto *First = new QDockWidget(Title(G, 0), &Window);
        First->setWidget(new QLabel(Title(G, 0)));
        Window.addDockWidget(QtAreas[size_t(G % 4)], First);
        for (int P = 1; P < PanelsPerGroup; ++P) {
            auto *Dock = new QDockWidget(Title(G, P), &Window);
            Dock->setWidget(new QLabel(Title(G, P)));
            Window.addDockWidget(QtAreas[size_t(G % 4)], Dock);
            Window.tabifyDockWidget(First, Dock);
        }
    }
    ShowAndLayOut(Window);
}

void BM_Build_DockManager(benchmark::State &State)
{
    {
        TDockSite Site = MakeDockSite();
        FillDockSite(Site);
        if (!CheckShown<TKestDockControlPanel>(State, *Site.Form))
            return;
    }
    ProcessEvents();
    int Shown = 0;
    for (auto _ : State) {
        TDockSite Site = MakeDockSite();
        FillDockSite(Site);
        State.PauseTiming();
        Shown = ShownCount<TKestDockControlPanel>(*Site.Form);
        Site.Form.reset();
        ProcessEvents();
        State.ResumeTiming();
    }
    State.counters["shown"] = Shown;
    BenchCheckEqual(State, Shown, GroupCount, "panels shown by the last build");
}

void BM_Build_QMainWindow(benchmark::State &State)
{
    {
        std::unique_ptr<QMainWindow> Window = MakeMainWindow();
        FillMainWindow(*Window);
        if (!CheckShown<QDockWidget>(State, *Window))
            return;
    }
    ProcessEvents();
    int Shown = 0;
    for (auto _ : State) {
        std::unique_ptr<QMainWindow> Window = MakeMainWindow();
        FillMainWindow(*Window);
        State.PauseTiming();
        Shown = ShownCount<QDockWidget>(*Window);
        Window.reset();
        ProcessEvents();
        State.ResumeTiming();
    }
    State.counters["shown"] = Shown;
    BenchCheckEqual(State, Shown, GroupCount, "panels shown by the last build");
}

// Resizes Window between two sizes, each time with the layout events that follow
// (and with Repaint the paint as well); counts how many of Panels each resize placed.
template <typename TPanel>
void RunResizes(benchmark::State &State, QWidget &Window, bool Repaint)
{
    if (!CheckShown<TPanel>(State, Window))
        return;
    QList<QWidget *> Panels;
    for (TPanel *Panel : Window.findChildren<TPanel *>())
        Panels << Panel;
    const TGeometryCounter Counter(Panels);
    bool Toggle = false;
    for (auto _ : State) {
        Window.resize((Toggle = !Toggle) ? SizeB : SizeA);
        if (Repaint)
            ProcessEvents();
        else
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (Repaint)
        ProcessEvents();
    State.counters["shown"] = ShownCount<TPanel>(Window);
    State.counters["placed"] = double(Counter.Placed) / double(State.iterations());
    CheckShown<TPanel>(State, Window);
    BenchCheck(State, Counter.Placed > 0, "no resize placed a panel");
}

void ResizeDockManager(benchmark::State &State, bool Repaint)
{
    TDockSite Site = MakeDockSite();
    FillDockSite(Site);
    const int PassesBefore = Site.Manager->LayoutPassCount();
    RunResizes<TKestDockControlPanel>(State, *Site.Form, Repaint);
    BenchCheck(State, Site.Manager->LayoutPassCount() - PassesBefore >= int(State.iterations()),
               "a resize was not laid out");
}

void ResizeQMainWindow(benchmark::State &State, bool Repaint)
{
    std::unique_ptr<QMainWindow> Window = MakeMainWindow();
    FillMainWindow(*Window);
    RunResizes<QDockWidget>(State, *Window, Repaint);
}

void BM_Resize_DockManager(benchmark::State &State)
{
    ResizeDockManager(State, false);
}

void BM_Resize_QMainWindow(benchmark::State &State)
{
    ResizeQMainWindow(State, false);
}

void BM_ResizeRepaint_DockManager(benchmark::State &State)
{
    ResizeDockManager(State, true);
}

void BM_ResizeRepaint_QMainWindow(benchmark::State &State)
{
    ResizeQMainWindow(State, true);
}

// The site above with IDs for its panels, two of them (panels 0.5 and 5.5) in floating
// windows of their own and the first panel of four groups auto-hidden. Each of the two
// leaves its group alone, as the main window floats a single dock widget: floating a
// docked panel floats its whole group (and group 5 would then go to the auto-hide
// strip, floating panel and all).
TDockSite MakeLayoutSite()
{
    TDockSite Site = MakeDockSite();
    FillDockSite(Site);
    TKestDockPanelManager *Manager = Site.Manager;
    const std::vector<TKestDockControlPanel *> Panels = Manager->CurrentLayoutEngine()->ControlPanelList();
    for (TKestDockControlPanel *Panel : Panels)
        Panel->SetID(Panel->GetTitle());
    const QPoint Origin = Site.Form->geometry().topLeft();
    Manager->BeginUpdate();
    Manager->AddDockWindow(Panels[5], RectFromBounds(Origin.x() + 300, Origin.y() + 200, 250, 350));
    Manager->AddDockWindow(Panels[55], RectFromBounds(Origin.x() + 700, Origin.y() + 200, 250, 350));
    for (size_t G = 2; G < 6; ++G)
        Manager->SetDockPanelAutoHide(Panels[G * PanelsPerGroup], true);
    Manager->EndUpdate();
    ProcessEvents();
    return Site;
}

// Both layouts float two panels, each shown in its window; ours also hides four groups
// (their first panels auto-hidden take their groups along) in the site's edges.
constexpr int FloatingPanels = 2;
constexpr int AutoHiddenGroups = 4;
constexpr int ShownInOurLayout = GroupCount - AutoHiddenGroups + FloatingPanels;
constexpr int ShownInQtLayout = GroupCount + FloatingPanels;

void BM_SaveLoad_DockManager(benchmark::State &State)
{
    TDockSite Site = MakeLayoutSite();
    if (!CheckShown<TKestDockControlPanel>(State, *Site.Form, ShownInOurLayout))
        return;
    const std::vector<const QWidget *> ShownBefore = ShownPanels<TKestDockControlPanel>(*Site.Form);
    for (auto _ : State) {
        QBuffer Buffer;
        Buffer.open(QIODevice::ReadWrite);
        const bool Saved = Site.Manager->SaveToStream(Buffer);
        Buffer.seek(0);
        if (!BenchCheck(State, Saved && Site.Manager->LoadFromStream(Buffer), "save or load failed"))
            break;
        ProcessEvents();
    }
    State.counters["shown"] = ShownCount<TKestDockControlPanel>(*Site.Form);
    CheckShown<TKestDockControlPanel>(State, *Site.Form, ShownInOurLayout);
    BenchCheck(State, ShownPanels<TKestDockControlPanel>(*Site.Form) == ShownBefore,
               "the loaded layout shows other panels than the saved one");
}

void BM_SaveLoad_QMainWindow(benchmark::State &State)
{
    std::unique_ptr<QMainWindow> Window = MakeMainWindow();
    FillMainWindow(*Window);
    const QList<QDockWidget *> Docks = Window->findChildren<QDockWidget *>();
    for (int I = 0; I < Docks.size(); ++I)
        Docks[I]->setObjectName(QStringLiteral("Dock%1").arg(I));
    Docks[5]->setFloating(true);
    Docks[55]->setFloating(true);
    ProcessEvents();
    if (!CheckShown<QDockWidget>(State, *Window, ShownInQtLayout))
        return;
    const std::vector<const QWidget *> ShownBefore = ShownPanels<QDockWidget>(*Window);
    for (auto _ : State) {
        const QByteArray Saved = Window->saveState();
        if (!BenchCheck(State, Window->restoreState(Saved), "restore failed"))
            break;
        ProcessEvents();
    }
    State.counters["shown"] = ShownCount<QDockWidget>(*Window);
    CheckShown<QDockWidget>(State, *Window, ShownInQtLayout);
    BenchCheck(State, ShownPanels<QDockWidget>(*Window) == ShownBefore,
               "the restored state shows other dock widgets than the saved one");
}

// One search per move, the cursor sweeping the site on a grid of points.
void BM_DropTargetSearch_DockManager(benchmark::State &State)
{
    TDockSite Site = MakeDockSite();
    FillDockSite(Site);
    TKestDockControlPanel *Dragged =
        Site.Manager->AddDockPanel(QStringLiteral("Dragged"), TKestDockPanelArea::LeftDockPanelArea, nullptr);
    Site.Manager->SetDockPanelFloat(Dragged, true);
    ProcessEvents();
    if (!CheckShown<TKestDockControlPanel>(State, *Site.Form, GroupCount + 1))
        return;
    const TKestDockDropTargetSearch Search(Site.Manager, Dragged->TopDockWindow()->GetLayoutPanel());
    const QRect Area = Site.Form->geometry();
    int Step = 0;
    long long Found = 0;
    for (auto _ : State) {
        const int X = Area.left() + (Step * 37) % Area.width();
        const int Y = Area.top() + (Step * 53) % Area.height();
        ++Step;
        TKestDockPanelBase *const Target = Search.Find(TPoint(X, Y)).TargetPanel;
        benchmark::DoNotOptimize(Target);
        Found += Target ? 1 : 0;
    }
    State.counters["found"] = double(Found) / double(State.iterations());
    BenchCheck(State, Found > 0, "no move found a drop target");
}

BENCHMARK(BM_Build_DockManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_QMainWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_DockManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Resize_QMainWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeRepaint_DockManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeRepaint_QMainWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLoad_DockManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLoad_QMainWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropTargetSearch_DockManager)->Unit(benchmark::kMicrosecond);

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
    Reporter.PrintRatio("200 panels in 20 groups, manager / QMainWindow", "BM_Build_DockManager",
                        "BM_Build_QMainWindow", "goal <= 1");
    Reporter.PrintRatio("relayout after a resize, manager / QMainWindow", "BM_Resize_DockManager",
                        "BM_Resize_QMainWindow", "goal <= 1");
    Reporter.PrintRatio("resize with its repaint, manager / QMainWindow", "BM_ResizeRepaint_DockManager",
                        "BM_ResizeRepaint_QMainWindow", "goal <= 1");
    Reporter.PrintRatio("layout save + load, manager / QMainWindow", "BM_SaveLoad_DockManager",
                        "BM_SaveLoad_QMainWindow", "goal <= 2");
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
