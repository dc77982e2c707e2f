/*
 * Judges each paste key before the guarded widgets see it. A text the filter leaves as it is goes
 * on to the control's own paste, a changed one is inserted into the line edit here, and a refused
 * one is swallowed and reported through the callback. A null string stands for refusal all along,
 * while an empty one still counts as a text to paste.
 */
#include "KestPasteGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QWidget>

bool ClipboardHoldsText(const QMimeData *Data)
{
    return Data && Data->hasText() && !Data->text().isEmpty();
}

TKestPasteGuard::TKestPasteGuard(QWidget *Control, TRefused OnRefused, TFilter Filter)
    : QObject(Control), FOnRefused(std::move(OnRefused)), FFilter(std::move(Filter))
{
    Control->installEventFilter(this);
    for (QWidget *Part : Control->findChildren<QWidget *>())
        Part->installEventFilter(this);
}

TKestPasteGuard *TKestPasteGuard::Install(QWidget *Control, TRefused OnRefused, TFilter Filter)
{
    return Control ? new TKestPasteGuard(Control, std::move(OnRefused), std::move(Filter)) : nullptr;
}

QString TKestPasteGuard::Filtered(const QString &Text) const
{
    return FFilter ? FFilter(Text) : Text;
}

bool TKestPasteGuard::eventFilter(QObject *Watched, QEvent *Event)
{
    // Qt asks with ShortcutOverride before it sends the KeyPress; accepting the first keeps a
    // shortcut from taking the key.
    const bool Key = Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride;
    if (!Key || !static_cast<QKeyEvent *>(Event)->matches(QKeySequence::Paste))
        return QObject::eventFilter(Watched, Event);
    const QClipboard *Clipboard = QGuiApplication::clipboard();
    const QMimeData *Data = Clipboard ? Clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    const QString Text = ClipboardHoldsText(Data) ? Data->text() : QString();
    const QString Pasted = Text.isNull() ? QString() : Filtered(Text);
    if (!Pasted.isNull() && Pasted == Text)
        return QObject::eventFilter(Watched, Event); // the control's own paste
    Event->accept();
    // Only the key press acts, or one paste would insert or report twice.
    if (Event->type() != QEvent::KeyPress)
        return true;
    auto *Line = qobject_cast<QLineEdit *>(Watched);
    // Watched may be the outer control, such as a spin box, whose line edit is a child.
    if (!Line)
        Line = Watched->findChild<QLineEdit *>();
    if (!Pasted.isNull() && Line && !Line->isReadOnly())
        Line->insert(Pasted);
    else if (FOnRefused)
        FOnRefused(!Text.isNull());
    return true;
}

QString JoinedLines(const QString &Text)
{
    // A run of breaks becomes one space: "a\r\n\r\nb" gives "a b".
    static const QRegularExpression LineBreaks(QStringLiteral("(\\r\\n|[\\r\\n\\x{2028}\\x{2029}])+"));
    QString Joined = Text;
    // The line break that ends a copied line adds no space.
    while (Joined.endsWith(u'\n') || Joined.endsWith(u'\r'))
        Joined.chop(1);
    Joined.replace(LineBreaks, QStringLiteral(" "));
    return Joined;
}
