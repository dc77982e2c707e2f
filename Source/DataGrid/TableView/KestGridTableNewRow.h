#pragma once

// The new-row panel (a band above or below the rows that opens the new row's editor when
// clicked) and the delimiter lines between it, the frozen rows and the scrolled rows. The
// panel shows the style book's "speedbuttonstyle.background" over the cells' window
// colour, so that it answers the pointer as the style's flat buttons do.

#include "KestGraphicPrimitive.h"
#include "KestStyledPrimitive.h"

class TKestGridTableView;

class TKestGridNewRowGraphic : public TKestStyledGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 47;
    TKestGridNewRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View);
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;

private:
    // What the prompt is written on.
    TAlphaColor FaceColor() const;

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
