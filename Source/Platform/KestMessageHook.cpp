/*
 * Routes messages and two-answer questions to a replaceable function, or to a modal message box
 * when none is installed. ShowMessage and AskQuestion read the hook at the time of each call; the
 * Set functions swap it and hand back the old one, which the scoped classes use to restore it. The
 * hooks are process-wide and have no lock, so they belong to the GUI thread, as the boxes do.
 * FormatMessage builds the texts, and ShowErrorMessage joins it to ShowMessage.
 */
#include "KestMessageHook.h"

#include "KestAssert.h"
#include "KestNestedLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Built on the first call, so a hook can be installed even while other static objects are being
// constructed.
TKestMessageHook &CurrentHook()
{
    static TKestMessageHook Hook;
    return Hook;
}

QMessageBox::Icon IconOf(TKestMessageKind Kind)
{
    switch (Kind) {
    case TKestMessageKind::mkInformation: return QMessageBox::Information;
    case TKestMessageKind::mkWarning: return QMessageBox::Warning;
    case TKestMessageKind::mkError: return QMessageBox::Critical;
    }
    // Reached only by a value outside the enumerators.
    return QMessageBox::NoIcon;
}

void ShowMessageBox(TKestMessageKind Kind, const QString &Text)
{
    // On the heap: the window it is parented to may close while it runs, and free it.
    auto Box = std::make_unique<QMessageBox>(IconOf(Kind), QApplication::applicationDisplayName(), Text,
                                             QMessageBox::Ok, QApplication::activeWindow());
    Box->setTextFormat(Qt::PlainText); // a text that looks like markup is shown as it is
    Box->setDefaultButton(QMessageBox::Ok);
    ExecDialog(std::move(Box));
}

TKestQuestionHook &CurrentQuestionHook()
{
    static TKestQuestionHook Hook;
    return Hook;
}

bool AskInMessageBox(const QString &Text, const QString &Accept, const QString &Reject)
{
    // On the heap, as a message is: the window it is parented to may close while it runs.
    auto Box = std::make_unique<QMessageBox>(QMessageBox::Warning, QApplication::applicationDisplayName(), Text,
                                             QMessageBox::NoButton, QApplication::activeWindow());
    Box->setTextFormat(Qt::PlainText);
    QPushButton *Yes = Box->addButton(Accept, QMessageBox::AcceptRole);
    QPushButton *No = Box->addButton(Reject, QMessageBox::RejectRole);
    Box->setDefaultButton(No);
    Box->setEscapeButton(No);
    bool Accepted = false;
    // The answer is taken from the click, because the box and its buttons no longer exist once
    // ExecDialog returns. Accepted outlives the connection, since ExecDialog blocks until the box
    // is done.
    QObject::connect(Box.get(), &QMessageBox::buttonClicked, Box.get(),
                     [&Accepted, Yes](QAbstractButton *Button) { Accepted = Button == Yes; });
    // A box freed with its window answers Reject.
    ExecDialog(std::move(Box));
    return Accepted;
}

} // namespace

TKestQuestionHook SetQuestionHook(TKestQuestionHook Hook)
{
    TKestQuestionHook Previous = std::move(CurrentQuestionHook());
    CurrentQuestionHook() = std::move(Hook);
    return Previous;
}

bool AskQuestion(const QString &Text, const QString &Accept, const QString &Reject)
{
    // The local copy keeps the function alive if it calls SetQuestionHook while it runs.
    const TKestQuestionHook Hook = CurrentQuestionHook();
    return Hook ? Hook(Text, Accept, Reject) : AskInMessageBox(Text, Accept, Reject);
}

TKestMessageHook SetMessageHook(TKestMessageHook Hook)
{
    TKestMessageHook Previous = std::move(CurrentHook());
    CurrentHook() = std::move(Hook);
    return Previous;
}

void ShowMessage(TKestMessageKind Kind, const QString &Text)
{
    // Copied, so a hook may replace itself while it runs.
    const TKestMessageHook Hook = CurrentHook();
    if (Hook)
        Hook(Kind, Text);
    else
        ShowMessageBox(Kind, Text);
}

QString FormatMessage(const QString &Pattern, std::initializer_list<QString> Args)
{
    QString Result;
    auto Arg = Args.begin();
    for (qsizetype I = 0; I < Pattern.size(); ++I) {
        // A lone % or one at the end is copied. There is no escape: "%%s" gives a % followed by
        // the argument.
        if (Pattern[I] == u'%' && I + 1 < Pattern.size() && Pattern[I + 1] == u's') {
            KEST_ASSERT(Arg != Args.end());
            Result += *Arg++;
            ++I;
        } else {
            Result += Pattern[I];
        }
    }
    KEST_ASSERT(Arg == Args.end());
    return Result;
}

QString FormatErrorMessage(const QString &Error, const QString &Description)
{
    return FormatMessage(QStringLiteral("Error: %s %s"), {Error, Description});
}

void ShowErrorMessage(const QString &Error, const QString &Description)
{
    ShowMessage(TKestMessageKind::mkError, FormatErrorMessage(Error, Description));
}

TKestScopedMessageHook::TKestScopedMessageHook(TKestMessageHook Hook)
    : FPrevious(SetMessageHook(std::move(Hook)))
{
}

TKestScopedMessageHook::~TKestScopedMessageHook()
{
    // Scopes have to end in the reverse order of their creation, or an older hook would replace a
    // newer one.
    SetMessageHook(std::move(FPrevious));
}
