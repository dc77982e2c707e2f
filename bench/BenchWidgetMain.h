#pragma once

// The main routine of a benchmark program that needs widgets: a QApplication on the
// offscreen platform (unless another is set), the benchmarks, then the program's ratios.

#include "BenchRatioReporter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// One turn of a running application's event loop: the posted work, the timers due and the
// deferred deletes.
inline void RunEventLoopOnce()
{
    QEventLoop Loop;
    QTimer::singleShot(0, &Loop, &QEventLoop::quit);
    Loop.exec();
}

// Shows Window at its size and lets it lay itself out and paint once, as a user first sees
// it: both sides of a comparison start from here.
inline void ShowLaidOut(QWidget &Window)
{
    Window.show();
    RunEventLoopOnce();
    Window.repaint();
    RunEventLoopOnce();
}

template <typename TPrintRatios>
int RunWidgetBenchmarks(int argc, char **argv, TPrintRatios PrintRatios)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QApplication::setFont(QFont("DejaVu Sans", 9));
    benchmark::Initialize(&argc, argv);
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nRatios measured in this run:\n");
    PrintRatios(Reporter);
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
