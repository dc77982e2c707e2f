/*
 * Draws the clickable new-row band and the separator strip that goes with it. Both graphics are
 * created hidden, and they read palette, font, prompt text and line colour from the view at each
 * paint, so an option change needs only a repaint. The band paints in layers: window colour, then
 * the style, then the prompt in a colour chosen for the face beneath it.
 */
#include "KestGridTableNewRow.h"

#include "KestDataGrid.h"
#include "KestGraphicControl.h"
#include "KestGridTableView.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestTextRoutines.h"

TKestGridNewRowGraphic::TKestGridNewRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View)
    : TKestStyledGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View)
{
    SetStyleName(QStringLiteral("speedbuttonstyle.background"));
    SetZIndex(DefaultZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
    SetVisibility(false);
}

void TKestGridNewRowGraphic::PaintEvent(TKestPainter &Painter)
{
    const TKestPalette &Palette = FView->GetOptions()->GetCellPalette();
    const TRect R = BoundedRect();
    // Laid down first so that the cells' window colour shows wherever the style paints nothing or
    // is translucent.
    Painter.FillRect(R, Palette.GetColor(TKestPalette::Window));
    TKestStyledGraphicPrimitive::PaintEvent(Painter);
    const QString Text = FView->GetOptions()->GetNewRowText();
    if (Text.isEmpty())
        return;
    QFont Font = FView->GetOptions()->GetCellFont();
    Font.setItalic(true);
    Painter.SetFont(Font);
    Painter.SetTextColor(ReadableTextOn(FaceColor(), Palette.GetColor(TKestPalette::Mid)));
    DrawTextInRect(Painter, Text, R, taCenter, taVerticalCenter, false);
}

// The style's fill as the pointer finds it where it paints one, otherwise the window colour.
TAlphaColor TKestGridNewRowGraphic::FaceColor() const
{
    const TStyleElement *Background = StyledControl()->StyleElement();
    if (Background && Background->Class == TStyleElementClass::Rectangle) {
        // A trigger colour for the current pointer state wins over the resting fill.
        if (const std::optional<TAlphaColor> Trigger = Background->TriggerColors.ColorFor(StyledControl()->Triggers()))
            return *Trigger;
        // A translucent fill, say alpha 128, is not the colour seen on screen, so it falls through
        // to the window colour.
        if (Background->Fill.Kind == TBrushKind::Solid && qAlpha(Background->Fill.Color) == 255)
            return Background->Fill.Color;
    }
    return FView->GetOptions()->GetCellPalette().GetColor(TKestPalette::Window);
}

void TKestGridNewRowGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
    // The editor opens on the press, not the release. A press during an active drag is left to the
    // drag.
    if (!IsClickTarget(this, Pos, Button, Shift) || !GraphicControl() ||
        GraphicControl()->DragDropState() == TKestDragDropState::dragActive)
        return;
    FView->ShowNewRowEditor();
}

void TKestGridNewRowGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
    Update();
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
    // Each line is one pixel high and lies inside the bounds: for a strip from 0 to 5 they fill
    // rows 0 and 4.
    Painter.FillRect(TRect(R.Left, R.Top, R.Right, R.Top + 1), Line);
    Painter.FillRect(TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), Line);
}
