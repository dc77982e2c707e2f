#pragma once

// The application's current style book and the books set on single windows.
//
// ActiveStyleBook is never null: until a book is set it is the default style built
// from QApplication::palette(). SetActiveStyleBook applies the book's palette and
// style sheet to the application and sends the StyleChanged message.
// A window may carry a book of its own; a scene (any widget) then takes its style
// from its window's book, otherwise from the active book.

#include <QWidget>

#include <memory>

#include "KestStyleBook.h"

using TStyleBookPtr = std::shared_ptr<const TStyleBook>;

TStyleBookPtr ActiveStyleBook();
// A null book restores the default style of the current application palette.
void SetActiveStyleBook(TStyleBookPtr Book);

// Sets the book of Window's top-level window (nullptr removes it). The book is
// dropped when the window is destroyed. Sends StyleChanged.
void SetStyleBook(QWidget *Window, TStyleBookPtr Book);
// The book set on Widget's window, or nullptr.
TStyleBookPtr WindowStyleBook(const QWidget *Widget);

// nullptr for no scene; the book of the scene's window when it has one; otherwise
// the active book.
TStyleBookPtr SceneStyle(const QWidget *Scene);
