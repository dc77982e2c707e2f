#pragma once

// The grid's tooltip: a frameless tool-tip window holding one rounded, coloured label.
// It closes 3000 ms after the last ShowTip.

#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "KestPalette.h"
#include "KestTypes.h"

class TTooltipLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TTooltipLabel(QWidget *AOwner = nullptr);

    const QString &Text() const { return FText; }
    void SetText(const QString &Value);
    const QFont &Font() const { return FFont; }
    void SetFont(const QFont &Value);
    TKestPalette GetPalette() const { return FPalette; }
    void SetPalette(const TKestPalette &Value);

    // The text's size in the label's font plus 10 x 3.
    TSize DefaultSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TKestPalette FPalette;
    QString FText;
    QFont FFont;
};

class TKestGridTooltip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HideInterval = 3000; // ms
    static constexpr int CornerRadius = 6;

    explicit TKestGridTooltip(QWidget *AOwner = nullptr);

    // Below Target (not owned; nullptr: at the mouse position).
    void ShowTip(QWidget *Target, const QString &Text);
    // At the screen position Pos.
    void ShowTip(const TPoint &Pos, const QString &Text);

    TTooltipLabel &Label() const { return *FText; }
    const QTimer &Timer() const { return FTimer; }

private:
    void Open(const TRect &ScreenRect);
    void ShapeToRoundedBox();
    void HideTimer();

    TTooltipLabel *FText; // child widget
    QTimer FTimer;
};
