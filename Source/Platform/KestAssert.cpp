/*
 * Turns a failed check into an exception that carries the file and line and also spells both out
 * in its message.
 */
#include "KestAssert.h"

namespace {

std::string AssertionMessage(const char *File, int Line)
{
    return "Assertion failure (" + std::string(File) + ", line " + std::to_string(Line) + ")";
}

} // namespace

EAssertionFailure::EAssertionFailure(const char *File, int Line)
    : std::logic_error(AssertionMessage(File, Line)), FFile(File), FLine(Line)
{
}

void KestAssertionFailed(const char *File, int Line)
{
    throw EAssertionFailure(File, Line);
}
