#pragma once

// A popup listing a filter history under the title "Filter History": one clickable text
// per entry (the entry's presentation); a click makes that entry the current filter and
// hides the popup. An application opens it where it likes (ShowAt); the grid's filter
// panel shows its history in a popup of its own.
//
//   TKestGridFilterHistoryPopup   the popup (no buttons, no grip)
//   TKestGridFilterTextWidget     one entry: its text on a rounded glass face that lightens
//                                 under the pointer and darkens while pressed
//
// Geometry of ShowAt(X, Y, Width): items P = 20 from the sides, each as wide as its text
// needs (+10) but at most Width - 10 - 2P; the popup is 2P + the widest item wide and
// 21 + the items + P high, its bottom-left corner at (X + 21, Y).

#include "KestPalette.h"
#include "KestPopupBase.h"

#include <QAbstractButton>
#include <QImage>

#include <vector>

class QLabel;
class TKestGridFilterHistory;

class TKestGridFilterTextWidget : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int TextPadding = 10;
    static constexpr TAlphaColor TextColor = 0xFFFFFFFF;

    explicit TKestGridFilterTextWidget(QWidget *Owner = nullptr);

    QString GetText() const { return text(); }
    void SetText(const QString &Text);
    // The text's size in the widget's font, plus 10 each way.
    QSize SizeHint() const;
    QSize sizeHint() const override { return SizeHint(); }
    bool IsGlassHighlight() const { return FGlassHighlight; }
    void SetGlassHighlight(bool Glass);
    const TKestPalette &GetPalette() const { return FPalette; }
    void SetPalette(const TKestPalette &Palette);
    bool IsMouseOver() const { return FMouseOver; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    TKestPalette FPalette;
    bool FGlassHighlight = true;
    bool FMouseOver = false;
    QImage FBGGlass;
};

class TKestGridFilterHistoryPopup : public TKestPopupBase
{
    Q_OBJECT

public:
    static constexpr int ItemSpacing = 20; // P
    static constexpr int WidthReserve = 10;
    static constexpr int TitleHeight = 21;
    static constexpr int LeftOffset = 21;

    explicit TKestGridFilterHistoryPopup(QWidget *Owner);
    ~TKestGridFilterHistoryPopup() override;

    // Lists History (not owned; it must outlive the showing) and opens the popup above
    // the screen point (X, Y).
    void ShowAt(int X, int Y, int Width, TKestGridFilterHistory *History);
    // Rebuilds the items for History at most Width wide, from the vertical position Height;
    // on return Width is the popup's width and Height grown by the items and P.
    void BuildItems(int &Width, int &Height, TKestGridFilterHistory *History);
    void ItemClick(TKestGridFilterTextWidget *Sender);

    const std::vector<TKestGridFilterTextWidget *> &Items() const { return FItems; }
    TKestGridFilterHistory *GetHistory() const { return FHistory; }
    QLabel *TopLabel() const { return FTopLabel; }

protected:
    void Closed() override;

private:
    void FreeItems();

    std::vector<TKestGridFilterTextWidget *> FItems; // children of the central widget
    TKestGridFilterHistory *FHistory = nullptr;      // not owned; set while shown
    QLabel *FTopLabel = nullptr;                     // child of the central widget
    QWidget *FItemsArea = nullptr;                   // child of the central widget, under the title
};
