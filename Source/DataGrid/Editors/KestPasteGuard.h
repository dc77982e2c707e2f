#pragma once

// A paste into a text control takes only a clipboard that holds text. Qt's line edits put
// the clipboard's text in place of the selection even when it holds none (an image, HTML
// alone, another program's empty copy), so a paste of a picture over a selected number
// would store 0; Qt 6.4's text edits crash on an empty clipboard.
//
// The guard is a child of the control and watches the control and its parts (a spin box's
// line edit): a paste key (Ctrl+V, Shift+Insert) while the clipboard holds no text is
// taken before them, nothing changes, and OnRefused tells why.

#include <QObject>

#include <functional>

class QMimeData;
class QWidget;

class TKestPasteGuard : public QObject
{
public:
    // Guards Control (and the widgets inside it now) for as long as both live; the
    // control owns the guard.
    static TKestPasteGuard *Install(QWidget *Control, std::function<void()> OnRefused);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TKestPasteGuard(QWidget *Control, std::function<void()> OnRefused);

    std::function<void()> FOnRefused;
};

// Whether Data holds text to paste (not empty, not only an image or HTML).
bool ClipboardHoldsText(const QMimeData *Data);
