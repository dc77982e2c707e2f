#pragma once

// The keys of a drop-down opened inside the grid are the drop-down's own.
//
// The grid's actions take their shortcuts while the focus is in the grid or in a widget
// inside it, and Qt counts a popup window parented inside the grid as inside: an
// editor's calendar or list, a control's context menu. Delete in an open calendar would
// remove the record under the editor, Ctrl+A and Ctrl+D sort the grid and close the
// editor. While such a drop-down has the focus, this filter hands every key to it as a
// key press, never to a shortcut of the grid. (The popups that are windows of their own,
// a combo edit's or the column filter popup, are outside the grid for Qt already.)

#include <QObject>

class QWidget;

class TKestGridDropDownKeys : public QObject
{
public:
    // Watches the application's key events for Grid, its owner, while it lives.
    explicit TKestGridDropDownKeys(QWidget *Grid);
    ~TKestGridDropDownKeys() override;
    TKestGridDropDownKeys(const TKestGridDropDownKeys &) = delete;
    TKestGridDropDownKeys &operator=(const TKestGridDropDownKeys &) = delete;

    // Whether Window is a popup window opened from inside the grid.
    bool IsDropDownOfGrid(const QWidget *Window) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QWidget *FGrid; // the owner
};
