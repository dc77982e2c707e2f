#pragma once

// User-facing messages pass through one replaceable hook. By default the hook shows a
// modal QMessageBox with one OK button; tests install a hook that records the message
// instead, so nothing blocks.
//
// Texts that come from users or data are never used as format patterns: FormatMessage
// fills the "%s" places of a fixed pattern in one pass, so a "%s" or "%1" inside an
// inserted text is shown as it is.

#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

enum class TKestMessageKind { mkInformation, mkWarning, mkError };

using TKestMessageHook = std::function<void(TKestMessageKind Kind, const QString &Text)>;

// Installs Hook and returns the one it replaces (empty while the default is in place).
// An empty Hook restores the default message box.
TKestMessageHook SetMessageHook(TKestMessageHook Hook);

// Shows Text through the current hook.
void ShowMessage(TKestMessageKind Kind, const QString &Text);

// Replaces the "%s" places of Pattern, left to right, with Args; every other character
// is copied as it is. The number of places must equal the number of Args (the pattern
// is program text, so a mismatch is a programming error).
QString FormatMessage(const QString &Pattern, std::initializer_list<QString> Args);

// "Error: %s %s" filled with Error and Description.
QString FormatErrorMessage(const QString &Error, const QString &Description);

// Shows FormatErrorMessage(Error, Description) as an error message.
void ShowErrorMessage(const QString &Error, const QString &Description);

// A question with two answers through a replaceable hook: True for Accept. By default a
// modal QMessageBox whose buttons carry the two texts; Reject is its default and its
// Escape answer, and the answer when the box goes with its window while it runs.
using TKestQuestionHook = std::function<bool(const QString &Text, const QString &Accept, const QString &Reject)>;
TKestQuestionHook SetQuestionHook(TKestQuestionHook Hook);
bool AskQuestion(const QString &Text, const QString &Accept, const QString &Reject);

// Installs a hook for its lifetime and puts the previous one back on destruction.
class TKestScopedMessageHook
{
public:
    explicit TKestScopedMessageHook(TKestMessageHook Hook);
    ~TKestScopedMessageHook();
    TKestScopedMessageHook(const TKestScopedMessageHook &) = delete;
    TKestScopedMessageHook &operator=(const TKestScopedMessageHook &) = delete;

private:
    TKestMessageHook FPrevious;
};

class TKestScopedQuestionHook
{
public:
    explicit TKestScopedQuestionHook(TKestQuestionHook Hook) : FPrevious(SetQuestionHook(std::move(Hook))) {}
    ~TKestScopedQuestionHook() { SetQuestionHook(std::move(FPrevious)); }
    TKestScopedQuestionHook(const TKestScopedQuestionHook &) = delete;
    TKestScopedQuestionHook &operator=(const TKestScopedQuestionHook &) = delete;

private:
    TKestQuestionHook FPrevious;
};
