#pragma once

// Qt input events in the terms the components use: virtual-key codes, the character of a
// key press, shift states and mouse buttons.

#include <Qt>

#include "KestTypes.h"

class QKeyEvent;

// The virtual-key code of a key event (letters and digits are their ASCII codes); 0 when
// the key has no code of its own.
uint16_t VirtualKeyOf(const QKeyEvent &Event);
// The printable character of a key event; control characters count as none (0).
char16_t KeyCharOf(const QKeyEvent &Event);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
// False for a button the components do not handle (back, forward, ...).
bool MouseButtonOf(Qt::MouseButton Button, TMouseButton &Result);
// The other way: Qt's button and keyboard modifiers for the components' terms.
Qt::MouseButton QtMouseButtonOf(TMouseButton Button);
Qt::KeyboardModifiers QtModifiersOf(TShiftState Shift);
