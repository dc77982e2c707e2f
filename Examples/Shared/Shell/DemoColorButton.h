#pragma once

// A button that shows one colour: a rounded swatch with a frame, lighter while the
// mouse is over it, darker while pressed, and a focus ring when it has the focus.

#include <QAbstractButton>

#include "KestTypes.h"

class TKestColorButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TKestColorButton(TAlphaColor Color, QWidget *Parent = nullptr);

    TAlphaColor GetColor() const { return FColor; }
    void SetColor(TAlphaColor Color);

    QSize sizeHint() const override { return {60, 53}; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    TAlphaColor FColor;
    bool FHot = false;
};
