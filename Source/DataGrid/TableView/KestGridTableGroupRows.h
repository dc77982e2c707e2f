#pragma once

// The group side of a virtual row: the group row band (branch button, "Caption: value"),
// and the indent left of every row inside a group, one coloured block per level.
//
// The branch button is the style book's "treeviewexpanderbuttonstyle" (its expanded
// trigger follows the group), drawn at the element's fixed size times the zoom, centred;
// a book without that element gets a drawn boxed plus or minus. The Outlook group style
// shows its plus and minus images instead.

#include "KestGraphicPrimitive.h"
#include "KestGridPrimitiveAccess.h"
#include "KestStyledPrimitive.h"

#include <QImage>

class TKestGridTableView;
class TKestGridTableVirtualRow;

class TKestGridTableGroupBranchButton : public TKestStyledGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 75;
    static constexpr int ButtonWidth = 20; // logical pixels

    // ButtonWidth in the view's pixels.
    static int LaidOutWidth(const TKestGridTableView *View);

    TKestGridTableGroupBranchButton(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    void UpdateWidget() override;

    bool IsRowExpanded() const;
    void SetRowExpanded(bool Value);
    void SetBgColor(TAlphaColor Color) { FBgColor = Color; }

private:
    void PaintOutlookSign(TKestPainter &Painter);
    void PaintStyledSign(TKestPainter &Painter, TSize Fixed);
    void PaintDrawnSign(TKestPainter &Painter);

    TKestGridTableVirtualRow *FRow; // not owned
    TAlphaColor FBgColor = 0xFFFFFFFF;
    QImage FPlusBitmap;
    QImage FMinusBitmap;
};

class TKestGridTableGroupRowGraphic : public TKestGraphicPrimitive, public TKestGridRowAccess
{
public:
    static constexpr int DefaultZIndex = 70;

    TKestGridTableGroupRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);

    PKestGridRow GetGridRow() const override;
    int GetCellColumnIndex() const override { return -1; }

    void PaintEvent(TKestPainter &Painter) override;
    void PaintBorder(TKestPainter &) override {}
    void RectChangedEvent(const TRect &Rect) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void UpdateBorder();
    TKestGridTableGroupBranchButton *BranchButton() const { return FBranchButon; }

private:
    TKestGridTableVirtualRow *FTableRow;              // not owned
    TKestGridTableGroupBranchButton *FBranchButon;    // owned by the tree
};

class TKestGridTableGroupIndentGraphic : public TKestGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 70;

    TKestGridTableGroupIndentGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);
    void PaintEvent(TKestPainter &Painter) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;

private:
    TKestGridTableVirtualRow *FRow; // not owned
};
