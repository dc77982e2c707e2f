// The docking browser's start-up side by side with a plain Qt program showing the same
// start page: a QMainWindow with three QDockWidgets ("Settings", "History", "Favorites",
// with the browser's own frames) tabified on the right and a QTabWidget of one
// QWebEngineView at the centre. Goal: at most 1.2 times the plain program's time.
//
// Start-up is measured as a user meets it: each iteration starts a new process (this
// program, told which window to show), which makes its window at 960 x 540, shows it and
// reports once the web view's first frame of the page is painted (the page loaded and
// its header band on the view's rendering). The time runs from starting the process to
// that report; the process's shutdown is not timed. Both windows come from the same
// executable, so loading the libraries costs both the same. The ratio compares that
// wall-clock time (the counters "browser_ms" and "plain_ms", medians of three
// repetitions), not this process's CPU time: the work happens in the started processes
// and the engine's helpers.
//
// Each start checks its window: the page painted, and as many dock panels on screen (with
// a non-empty rectangle) as the other side shows, which is one of the three tabs.

#include "BenchWidgetMain.h"

#include "FavoritesFrame.h"
#include "HistoryFrame.h"
#include "KestDockingControlPanel.h"
#include "MainForm.h"
#include "SettingsFrame.h"
#include "WebEngineStartup.h"
#include "WebPageFrame.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr QSize WindowSize(960, 540);
constexpr QRgb StartPageHeaderColor = 0xFF2F5D9E; // the start page's header band
constexpr int ReportTimeout = 120000;
const char *const ChildOption = "--first-frame=";

// The plain Qt program.
class TPlainBrowserWindow : public QMainWindow
{
public:
    TPlainBrowserWindow()
    {
        auto *Pages = new QTabWidget(this);
        View = new QWebEngineView;
        Pages->addTab(View, QStringLiteral("Web Page 0"));
        setCentralWidget(Pages);
        QDockWidget *First = nullptr;
        const auto AddDock = [&](const QString &Title, QWidget *Content) {
            auto *Dock = new QDockWidget(Title, this);
            Dock->setWidget(Content);
            addDockWidget(Qt::RightDockWidgetArea, Dock);
            if (First)
                tabifyDockWidget(First, Dock);
            else
                First = Dock;
        };
        AddDock(QStringLiteral("Settings"), new TSettings);
        AddDock(QStringLiteral("History"), new THistory);
        AddDock(QStringLiteral("Favorites"), new TFavorites);
        View->setUrl(TWebPage::StartAddress());
    }

    QWebEngineView *View;
};

// Shows the window and runs the event loop until View has painted the loaded page. A
// real event loop, not rounds of events with sleeps between them: the engine's work on
// this thread is a chain of posted tasks, each of which a sleep would delay.
bool ShowUntilFirstFrame(QWidget &Window, QWebEngineView &View)
{
    bool Loaded = false;
    QObject::connect(&View, &QWebEngineView::loadFinished, [&Loaded](bool Ok) { Loaded = Ok; });
    const auto Painted = [&] {
        if (!Loaded)
            return false;
        const QImage Frame = View.grab().toImage();
        return Frame.valid(8, 8) && Frame.pixel(8, 8) == StartPageHeaderColor;
    };
    Window.resize(WindowSize);
    Window.show();
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Painted())
            Loop.quit();
    });
    QTimer::singleShot(ReportTimeout, &Loop, &QEventLoop::quit);
    Poll.start(10);
    Loop.exec();
    return Painted();
}

// The panels (or dock widgets) of Window on screen with a non-empty rectangle.
template <typename TPanel>
int ShownPanels(const QWidget &Window)
{
    int Shown = 0;
    for (const TPanel *Panel : Window.findChildren<TPanel *>())
        Shown += Panel->isVisible() && !Panel->visibleRegion().isEmpty() ? 1 : 0;
    return Shown;
}

// The child process: one window to its first frame, reported on standard output with the
// panels it shows.
int RunChild(int argc, char **argv, const char *Which)
{
    PrepareWebEngine("DockBrowserStartupBench");
    QApplication Application(argc, argv);
    bool Painted = false;
    int Panels = 0;
    if (std::strcmp(Which, "browser") == 0) {
        TBrowserForm Form;
        Painted = ShowUntilFirstFrame(Form, *Form.GetWebPage(0)->WebBrowser1());
        Panels = ShownPanels<TKestDockControlPanel>(Form);
    } else {
        TPlainBrowserWindow Window;
        Painted = ShowUntilFirstFrame(Window, *Window.View);
        Panels = ShownPanels<QDockWidget>(Window);
    }
    std::printf(Painted ? "painted %d\n" : "timeout %d\n", Panels);
    std::fflush(stdout);
    return Painted ? 0 : 1;
}

struct TChildStart
{
    double Seconds = -1; // negative: no painted frame reported
    int Panels = 0;
};

// The time from starting a child showing Which to its report, and the panels it shows.
TChildStart StartChild(const char *Which)
{
    QProcess Child;
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer Clock;
    Clock.start();
    Child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildOption) + QLatin1String(Which)});
    QByteArray Output;
    while (!Output.contains('\n') && Child.waitForReadyRead(ReportTimeout))
        Output += Child.readAllStandardOutput();
    const double Seconds = double(Clock.nsecsElapsed()) / 1e9;
    Child.waitForFinished(ReportTimeout);
    if (!Output.startsWith("painted "))
        return {};
    return {Seconds, Output.mid(8).trimmed().toInt()};
}

// Each iteration starts both programs, one after the other, in alternating order, so a
// change in the machine's load between them falls on both sides alike. The iteration's
// time is the pair's; the counters give each side's average.
void BM_DockBrowserVsPlainQtStartup(benchmark::State &State)
{
    // The first starts read the libraries from disk; the runs are held to warm starts.
    StartChild("browser");
    StartChild("plain");
    double Browser = 0, Plain = 0;
    bool BrowserFirst = true;
    for (auto _ : State) {
        TChildStart Starts[2];
        for (int Side : {BrowserFirst ? 0 : 1, BrowserFirst ? 1 : 0})
            Starts[Side] = StartChild(Side == 0 ? "browser" : "plain");
        if (!BenchCheck(State, Starts[0].Seconds >= 0 && Starts[1].Seconds >= 0, "a window reported no painted frame") ||
            !BenchCheck(State, Starts[0].Panels > 0 && Starts[0].Panels == Starts[1].Panels,
                        "panels shown: browser " + std::to_string(Starts[0].Panels) + ", plain " +
                            std::to_string(Starts[1].Panels)))
            break;
        State.SetIterationTime(Starts[0].Seconds + Starts[1].Seconds);
        Browser += Starts[0].Seconds;
        Plain += Starts[1].Seconds;
        BrowserFirst = !BrowserFirst;
    }
    State.counters["browser_ms"] = benchmark::Counter(Browser * 1000, benchmark::Counter::kAvgIterations);
    State.counters["plain_ms"] = benchmark::Counter(Plain * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DockBrowserVsPlainQtStartup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strncmp(argv[1], ChildOption, std::strlen(ChildOption)) == 0)
        return RunChild(argc, argv, argv[1] + std::strlen(ChildOption));
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintCounterRatio("docking browser start-up / plain Qt program", "BM_DockBrowserVsPlainQtStartup",
                                   "browser_ms", "BM_DockBrowserVsPlainQtStartup", "plain_ms", "goal <= 1.2");
    });
}
