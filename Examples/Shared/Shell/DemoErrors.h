#pragma once

// The showcase programs' error boundary: an exception that ends a user action is shown
// as an error message (through the message hook) instead of unwinding through Qt.

#include "KestMessageHook.h"

#include <QString>

#include <exception>
#include <utility>

template <typename TFunction>
void RunShowingErrors(TFunction &&Function)
{
    try {
        std::forward<TFunction>(Function)();
    } catch (const std::exception &Error) {
        ShowMessage(TKestMessageKind::mkError, QString::fromUtf8(Error.what()));
    }
}
