#pragma once

// The buttons of a data cell, made from its column's button list. Each button grows from
// width 0 to its info's width while its activation policy wants it shown and shrinks back
// when not: at once for the plain policies, 2 pixels per step of the cell's 1 ms button
// timer for the fluent ones. The cell lays them out at its left and right ends and keeps
// its hosted widget between them.
//
//   policy                   shown while
//   FixedPolicy, Fluent...   always
//   MouseOverPolicy, ...     the mouse is over the cell or one of its buttons
//   FocusPolicy, ...         the cell is the focused cell
//
// A disabled button (the view's OnCellButtonStateChange decides) is drawn faded, shows no
// hover or press and does not click.

#include "KestGraphicPrimitive.h"

class QImage;
class TKestGridTableCellGraphic;
struct TKestGridCellButtonInfo;

class TKestGridTableCellButtonGraphic : public TKestGraphicPrimitive
{
public:
    static constexpr int AnimationStep = 2;
    // The opacity a disabled button is drawn with.
    static constexpr float DisabledOpacity = 0.35f;

    // Info belongs to the column, which outlives its cells' buttons.
    TKestGridTableCellButtonGraphic(TKestGridTableCellGraphic *Cell, const TKestGridCellButtonInfo &Info);

    const TKestGridCellButtonInfo &GetInfo() const { return FInfo; }
    bool IsActivate() const { return FActivate; }
    int GetButtonWidth() const { return FButtonWidth; }
    bool IsEnabled() const { return FEnabled; }
    void SetEnabled(bool Enabled) { FEnabled = Enabled; }
    // One step towards shown (Activate) or hidden; Immediate goes the whole way. True
    // while the width has not reached its end.
    bool SetActivate(bool Activate, bool Immediate);
    // The kind's theme icon at half the smaller side, or the info's own icon.
    QImage GetIcon() const;

    void PaintEvent(TKestPainter &Painter) override;
    void MouseMoveEvent(const TPoint &, TShiftState) override {}
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

private:
    TKestGridTableCellGraphic *FCell; // not owned: the parent
    const TKestGridCellButtonInfo &FInfo;
    bool FActivate = false;
    int FButtonWidth = 0;
    bool FEnabled = true;
};
