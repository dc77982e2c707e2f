#pragma once

// A paste into a text control takes only a clipboard that holds text. Qt's line edits put
// the clipboard's text in place of the selection even when it holds none (an image, HTML
// alone, another program's empty copy), so a paste of a picture over a selected number
// would store 0; Qt 6.4's text edits crash on an empty clipboard.
//
// The guard is a child of the control and watches the control and its parts (a spin box's
// line edit): a paste key (Ctrl+V, Shift+Insert) while the clipboard holds no text is
// taken before them, nothing changes, and OnRefused tells why.
//
// A filter may go on to judge the text: it answers the text to paste in the clipboard's
// place (the lines of a multi-line text joined for a one-line field), or a null string to
// refuse it (a text that is no number, for a number box).

#include <QObject>

#include <functional>

class QMimeData;
class QWidget;

class TKestPasteGuard : public QObject
{
public:
    // Guards Control (and the widgets inside it now) for as long as both live; the
    // control owns the guard.
    using TFilter = std::function<QString(const QString &Text)>;
    // OnRefused learns whether the clipboard held a text (that the filter refused).
    using TRefused = std::function<void(bool HadText)>;
    static TKestPasteGuard *Install(QWidget *Control, TRefused OnRefused, TFilter Filter = {});

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TKestPasteGuard(QWidget *Control, TRefused OnRefused, TFilter Filter);
    // The filter's text for the clipboard's; null when it is refused.
    QString Filtered(const QString &Text) const;

    TRefused FOnRefused;
    TFilter FFilter;
};

// Whether Data holds text to paste (not empty, not only an image or HTML).
bool ClipboardHoldsText(const QMimeData *Data);

// The lines of Text joined by single spaces, for a one-line field: "a\r\nb" -> "a b".
QString JoinedLines(const QString &Text);
