#pragma once

// The main routine of a benchmark program that needs widgets: a QApplication on the
// offscreen platform (unless another is set), the benchmarks, then the program's ratios.

#include "BenchRatioReporter.h"

#include <QApplication>
#include <QFont>

#include <cstdio>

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
    return 0;
}
