#pragma once

// TToolFrame: the content of a tool panel of the docking browser: within a padding of
// 10, a bold label naming the panel at the top (Label1) and a panel filling the rest
// (Panel1), into which a frame puts its controls. Both paint the look's window colour.

#include <QWidget>

class QFrame;
class QLabel;

class TToolFrame : public QWidget
{
    Q_OBJECT

public:
    TToolFrame(const QString &Title, QSize Size, QWidget *Parent = nullptr);

    QLabel *Label1() const { return FLabel1; }
    QFrame *Panel1() const { return FPanel1; }

private:
    // Child widgets, owned through the QObject tree.
    QLabel *FLabel1 = nullptr;
    QFrame *FPanel1 = nullptr;
};
