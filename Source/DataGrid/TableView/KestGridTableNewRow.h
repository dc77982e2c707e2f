#pragma once

// The new-row panel (a band above or below the rows that opens the new row's editor when
// clicked) and the delimiter lines between it, the frozen rows and the scrolled rows.

#include "KestGraphicPrimitive.h"

class TKestGridTableView;

class TKestGridNewRowGraphic : public TKestGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 47;
    TKestGridNewRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View);
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;

private:
    TKestGridTableView *FView; // not owned
};

class TKestGridNewRowDelimeterGraphic : public TKestGraphicPrimitive
{
public:
    TKestGridNewRowDelimeterGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View);
    void PaintEvent(TKestPainter &Painter) override;

private:
    TKestGridTableView *FView; // not owned
};
