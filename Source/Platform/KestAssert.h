#pragma once

#include <stdexcept>
#include <string>

// Guards programming errors (never user input). A failed check throws
// EAssertionFailure whose message is "Assertion failure (<file>, line <n>)".
class EAssertionFailure : public std::logic_error
{
public:
    EAssertionFailure(const char *File, int Line);

    const std::string &GetFile() const { return FFile; }
    int GetLine() const { return FLine; }

private:
    std::string FFile;
    int FLine;
};

[[noreturn]] void KestAssertionFailed(const char *File, int Line);

#define KEST_ASSERT(Condition)                                                                     \
    do {                                                                                           \
        if (!(Condition))                                                                          \
            KestAssertionFailed(__FILE__, __LINE__);                                               \
    } while (false)
