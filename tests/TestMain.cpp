#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

#ifdef KEST_TEST_WEB_ENGINE
#include "WebEngineStartup.h"
#endif

// In a sanitized build undefined behaviour fails the test program instead of scrolling
// past in its output.
extern "C" const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

int main(int argc, char **argv)
{
    // Test discovery runs the program without the test environment: default to offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KEST_TEST_WEB_ENGINE
    // Qt's web engine is set up before the application object is made.
    PrepareWebEngine(argv[0]);
#endif
    QApplication App(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
