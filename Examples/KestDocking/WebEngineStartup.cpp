/*
 * Makes the process-wide settings for the web engine, with an early return for processes that do
 * not run as root.
 */
#include "WebEngineStartup.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

void PrepareWebEngine(const char *ProgramName)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The effective user id decides, not the id of the user who started the program.
    if (geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fprintf(stderr, "%s: running as root, so the web engine's sandbox is switched off.\n", ProgramName);
}
