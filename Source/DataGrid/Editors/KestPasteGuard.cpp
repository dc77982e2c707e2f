#include "KestPasteGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

bool ClipboardHoldsText(const QMimeData *Data)
{
    return Data && Data->hasText() && !Data->text().isEmpty();
}

TKestPasteGuard::TKestPasteGuard(QWidget *Control, std::function<void()> OnRefused)
    : QObject(Control), FOnRefused(std::move(OnRefused))
{
    Control->installEventFilter(this);
    for (QWidget *Part : Control->findChildren<QWidget *>())
        Part->installEventFilter(this);
}

TKestPasteGuard *TKestPasteGuard::Install(QWidget *Control, std::function<void()> OnRefused)
{
    return Control ? new TKestPasteGuard(Control, std::move(OnRefused)) : nullptr;
}

bool TKestPasteGuard::eventFilter(QObject *Watched, QEvent *Event)
{
    const bool Key = Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride;
    if (!Key || !static_cast<QKeyEvent *>(Event)->matches(QKeySequence::Paste))
        return QObject::eventFilter(Watched, Event);
    const QClipboard *Clipboard = QGuiApplication::clipboard();
    if (ClipboardHoldsText(Clipboard ? Clipboard->mimeData(QClipboard::Clipboard) : nullptr))
        return QObject::eventFilter(Watched, Event);
    Event->accept();
    if (Event->type() == QEvent::KeyPress && FOnRefused)
        FOnRefused();
    return true;
}
