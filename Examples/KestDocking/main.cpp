#include "DemoProgram.h"
#include "MainForm.h"
#include "WebEngineStartup.h"

// The docking browser keeps the working directory it was started in.
int main(int argc, char **argv)
{
    PrepareWebEngine("dockbrowser_showcase");
    TKestDemoApplication Application(argc, argv);
    return RunDemoForm<TBrowserForm>(Application);
}
