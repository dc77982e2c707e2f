#include "KestGridTableNewRow.h"

#include "KestDataGrid.h"
#include "KestGraphicControl.h"
#include "KestGridTableView.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "KestTextRoutines.h"

TKestGridNewRowGraphic::TKestGridNewRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View)
{
    SetZIndex(DefaultZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
    SetVisibility(false);
}

void TKestGridNewRowGraphic::PaintEvent(TKestPainter &Painter)
{
    const TKestPalette &Palette = FView->GetOptions()->GetCellPalette();
    const TRect R = BoundedRect();
    Painter.FillRect(R, Palette.GetColor(TKestPalette::Window));
    const QString Text = FView->GetOptions()->GetNewRowText();
    if (Text.isEmpty())
        return;
    QFont Font = FView->GetOptions()->GetCellFont();
    Font.setItalic(true);
    Painter.SetFont(Font);
    Painter.SetTextColor(Palette.GetColor(TKestPalette::Mid));
    DrawTextInRect(Painter, Text, R, taCenter, taVerticalCenter, false);
}

void TKestGridNewRowGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    if (!IsClickTarget(this, Pos, Button, Shift) || !GraphicControl() ||
        GraphicControl()->DragDropState() == TKestDragDropState::dragActive)
        return;
    FView->ShowNewRowEditor();
}

TKestGridNewRowDelimeterGraphic::TKestGridNewRowDelimeterGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View)
{
    SetZIndex(TKestGridNewRowGraphic::DefaultZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
    SetVisibility(false);
}

void TKestGridNewRowDelimeterGraphic::PaintEvent(TKestPainter &Painter)
{
    const TRect R = BoundedRect();
    Painter.FillRect(R, FView->GetOptions()->GetCellPalette().GetColor(TKestPalette::Window));
    const TAlphaColor Line = FView->GetOptions()->GetGridLineColor();
    Painter.FillRect(TRect(R.Left, R.Top, R.Right, R.Top + 1), Line);
    Painter.FillRect(TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), Line);
}
