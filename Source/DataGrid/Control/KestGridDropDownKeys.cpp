/*
 * Installs an application-wide event filter that accepts the ShortcutOverride of any widget whose
 * window is a popup parented below the grid, so Qt delivers the key as a press.
 */
#include "KestGridDropDownKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TKestGridDropDownKeys::TKestGridDropDownKeys(QWidget *Grid) : FGrid(Grid)
{
    if (QCoreApplication *App = QCoreApplication::instance())
        App->installEventFilter(this);
}

TKestGridDropDownKeys::~TKestGridDropDownKeys()
{
    if (QCoreApplication *App = QCoreApplication::instance())
        App->removeEventFilter(this);
}

bool TKestGridDropDownKeys::IsDropDownOfGrid(const QWidget *Window) const
{
    if (!Window || Window->windowType() != Qt::Popup || Window == FGrid->window())
        return false;
    // parentWidget() crosses window borders, so a menu opened from a popup inside the grid is
    // found as well, however deep the chain.
    for (const QWidget *Parent = Window->parentWidget(); Parent; Parent = Parent->parentWidget())
        if (Parent == FGrid)
            return true;
    return false;
}

bool TKestGridDropDownKeys::eventFilter(QObject *Watched, QEvent *Event)
{
    // Accepted, the key is not tried as a shortcut and comes as a key press instead.
    if (Event->type() == QEvent::ShortcutOverride && Watched->isWidgetType() &&
        IsDropDownOfGrid(static_cast<QWidget *>(Watched)->window())) {
        Event->accept();
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}
