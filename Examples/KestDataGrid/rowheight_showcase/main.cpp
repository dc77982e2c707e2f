/*
 * Runs the row auto-height form through the shared demo program template and returns its result as
 * the exit code.
 */
#include "DemoProgram.h"
#include "MainForm.h"

int main(int argc, char **argv)
{
    return RunGridProgram<RowHeightShowcase::TMainForm>(argc, argv);
}
