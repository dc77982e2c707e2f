#pragma once

// The keys of every editor with a drop-down (a list, a calendar, a popup): Alt+Down and F4
// drop it down; in the open drop-down they and Alt+Up close it again.

#include <QKeyEvent>

inline bool IsDropDownKey(const QKeyEvent *Event)
{
    return (Event->key() == Qt::Key_Down && Event->modifiers() == Qt::AltModifier) ||
           (Event->key() == Qt::Key_F4 && Event->modifiers() == Qt::NoModifier);
}

inline bool IsCloseUpKey(const QKeyEvent *Event)
{
    return IsDropDownKey(Event) || (Event->key() == Qt::Key_Up && Event->modifiers() == Qt::AltModifier);
}
