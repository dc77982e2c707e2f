/*
 * Translates between Qt's input values and the components' own, in both directions for buttons and
 * modifiers and one way for keys. The functions keep no state and work on their arguments alone. A
 * key press yields two independent answers: VirtualKeyOf tells which key it was and KeyCharOf
 * which character it typed, and either may be 0.
 */
#include "KestQtInput.h"

#include <QKeyEvent>

// Keyboard modifiers and held mouse buttons end up in one set; with the default for Buttons it
// holds modifiers only.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState S;
    if (Modifiers & Qt::ShiftModifier)
        S.Include(TShiftStateItem::ssShift);
    if (Modifiers & Qt::ControlModifier)
        S.Include(TShiftStateItem::ssCtrl);
    if (Modifiers & Qt::AltModifier)
        S.Include(TShiftStateItem::ssAlt);
    if (Modifiers & Qt::MetaModifier)
        S.Include(TShiftStateItem::ssCommand);
    if (Buttons & Qt::LeftButton)
        S.Include(TShiftStateItem::ssLeft);
    if (Buttons & Qt::RightButton)
        S.Include(TShiftStateItem::ssRight);
    if (Buttons & Qt::MiddleButton)
        S.Include(TShiftStateItem::ssMiddle);
    return S;
}

bool MouseButtonOf(Qt::MouseButton Button, TMouseButton &Result)
{
    switch (Button) {
    case Qt::LeftButton: Result = TMouseButton::mbLeft; return true;
    case Qt::RightButton: Result = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: Result = TMouseButton::mbMiddle; return true;
    // Result is left as it was when the answer is false.
    default: return false;
    }
}

Qt::MouseButton QtMouseButtonOf(TMouseButton Button)
{
    switch (Button) {
    case TMouseButton::mbRight: return Qt::RightButton;
    case TMouseButton::mbMiddle: return Qt::MiddleButton;
    // Covers mbLeft as well.
    default: return Qt::LeftButton;
    }
}

// Mouse button items in Shift have no counterpart here and are dropped, so a state with ssShift
// and ssLeft gives ShiftModifier alone.
Qt::KeyboardModifiers QtModifiersOf(TShiftState Shift)
{
    Qt::KeyboardModifiers Result;
    if (Shift.Contains(TShiftStateItem::ssShift))
        Result |= Qt::ShiftModifier;
    if (Shift.Contains(TShiftStateItem::ssCtrl))
        Result |= Qt::ControlModifier;
    if (Shift.Contains(TShiftStateItem::ssAlt))
        Result |= Qt::AltModifier;
    if (Shift.Contains(TShiftStateItem::ssCommand))
        Result |= Qt::MetaModifier;
    return Result;
}

uint16_t VirtualKeyOf(const QKeyEvent &Event)
{
    const int K = Event.key();
    if ((K >= Qt::Key_A && K <= Qt::Key_Z) || (K >= Qt::Key_0 && K <= Qt::Key_9))
        return uint16_t(K); // the same ASCII codes
    // The offset from F1 carries over, so F5 gives vkF1 + 4.
    if (K >= Qt::Key_F1 && K <= Qt::Key_F24)
        return uint16_t(KestKeys::vkF1 + (K - Qt::Key_F1));
    const bool Keypad = Event.modifiers() & Qt::KeypadModifier;
    switch (K) {
    case Qt::Key_Backspace: return KestKeys::vkBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; here it is the Tab key again, and the shift state tells
    // the direction.
    case Qt::Key_Backtab: return KestKeys::vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KestKeys::vkReturn;
    case Qt::Key_Shift: return KestKeys::vkShift;
    case Qt::Key_Control: return KestKeys::vkControl;
    case Qt::Key_Alt: return KestKeys::vkMenu;
    case Qt::Key_Escape: return KestKeys::vkEscape;
    case Qt::Key_Space: return KestKeys::vkSpace;
    case Qt::Key_PageUp: return KestKeys::vkPrior;
    case Qt::Key_PageDown: return KestKeys::vkNext;
    case Qt::Key_End: return KestKeys::vkEnd;
    case Qt::Key_Home: return KestKeys::vkHome;
    case Qt::Key_Left: return KestKeys::vkLeft;
    case Qt::Key_Up: return KestKeys::vkUp;
    case Qt::Key_Right: return KestKeys::vkRight;
    case Qt::Key_Down: return KestKeys::vkDown;
    case Qt::Key_Insert: return KestKeys::vkInsert;
    case Qt::Key_Delete: return KestKeys::vkDelete;
    // Plus and minus have codes on the keypad only; on the main keys they give 0 and are left to
    // KeyCharOf.
    case Qt::Key_Plus: return Keypad ? KestKeys::vkAdd : 0;
    case Qt::Key_Minus: return Keypad ? KestKeys::vkSubtract : 0;
    default: return 0;
    }
}

// The printable character of a key event; control characters are not characters here.
char16_t KeyCharOf(const QKeyEvent &Event)
{
    const QString Text = Event.text();
    if (Text.isEmpty())
        return 0;
    // Ctrl+A can arrive as 0x01 and Delete as 0x7F, and both give 0.
    const char16_t C = Text.at(0).unicode();
    return (C < 0x20 || C == 0x7F) ? 0 : C;
}
