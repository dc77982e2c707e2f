#pragma once

// The button at a row's left end, left to right: the pin that freezes or unfreezes the row
// (RowFrozenButtonVisible; its place is kept on rows without a pin, so the boxes line
// up), the row's selection box (RowsQuickSelection) and the focus indicator (or the
// editing state) of the focused row. A press elsewhere on it focuses the row.

#include "KestGridTableQuickButton.h"
#include "KestStyledPrimitive.h"

class TKestGridTableVirtualRow;

// The pin: on for a frozen row; on other rows shown only while the pointer is over the
// row's button. A click freezes a data row or unfreezes a frozen one.
class TKestGridTableQuickRowFrozenButtonGraphic : public TKestGridTableIconButtonGraphic
{
public:
    static constexpr int IconSize = 9;

    TKestGridTableQuickRowFrozenButtonGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);

protected:
    QImage ButtonIcon() const override;
    void Clicked() override;

private:
    TKestGridTableVirtualRow *FRow; // not owned
};

class TKestGridTableQuickRowButtonGraphic : public TKestStyledGraphicPrimitive
{
public:
    TKestGridTableQuickRowButtonGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);

    void UpdateLayout() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseDblClickEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    void StyleLoaded(TStyledControl *Sender) override;

    TKestGridTableQuickRowFrozenButtonGraphic *FrozenButton() const { return FFrozenButtonGP; }
    TKestGridTableQuickSelectButtonPrimitive *QuickSelectButton() const { return FQuickSelectGP; }

private:
    TKestGridTableVirtualRow *FRowLayoutItem;                   // not owned
    TKestGridTableQuickRowFrozenButtonGraphic *FFrozenButtonGP; // owned through the children list
    TKestGridTableQuickSelectButtonPrimitive *FQuickSelectGP;   // owned through the children list
};
