/*
 * Paints the group rows of the table view, their expand signs and the coloured indent strips in
 * front of grouped rows, and turns mouse input on them into focus and expansion changes. The group
 * row creates the branch button as its child, sizes it whenever its own rectangle changes and
 * gives it the background colour while painting. The primitives fetch the grid row through the
 * virtual row at each use instead of keeping it, and they allow for it being null. The outlook
 * style changes colours, borders, caption position, sign and the number of strips.
 */
#include "KestGridTableGroupRows.h"

#include "KestDataGrid.h"
#include "KestGraphicControl.h"
#include "KestGridHitInfo.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "KestRounding.h"
#include "KestResources.h"
#include "KestTextRoutines.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

namespace {

// These fixed colours replace the group palette in the outlook style; a selected row still takes
// its highlight colours from the palette.
constexpr TAlphaColor OutlookBackground = 0xFFFFFFFF;
constexpr TAlphaColor OutlookText = 0xFF3764A0;
constexpr TAlphaColor OutlookBottomLine = 0xFF6F9DD9;
// Logical pixels: the room above the caption of an outlook-style row, and where its sign sits.
constexpr int OutlookCaptionTop = 13 + 3;
constexpr int OutlookSignTop = 11;
constexpr int OutlookSignRoom = 13;

bool IsOutlookStyle(const TKestGridTableView *View)
{
    return View->TableOptions()->GetGroupRowStyle() == GroupMicrosoftOutlook;
}

} // namespace

// ---------------------------------------------------------------------------------
// Branch button

int TKestGridTableGroupBranchButton::LaidOutWidth(const TKestGridTableView *View)
{
    // Static, so the width can be had without a button; the group row uses it to place the button,
    // whose right edge is where the caption starts.
    return View->GetOptions()->GetScaledLength(ButtonWidth);
}

TKestGridTableGroupBranchButton::TKestGridTableGroupBranchButton(TKestGraphicPrimitive *Parent,
                                                                 TKestGridTableVirtualRow *Row)
    : TKestStyledGraphicPrimitive(Parent->GraphicControl(), Parent), FRow(Row),
      FPlusBitmap(LoadDataGridBitmap(QStringLiteral("gridoffice11plus_png"))),
      FMinusBitmap(LoadDataGridBitmap(QStringLiteral("gridoffice11minus_png")))
{
    SetID(TKestGridHitInfo::hitGroupBranchButton);
    SetZIndex(DefaultZIndex);
    SetStyleName(QStringLiteral("treeviewexpanderbuttonstyle"));
}

bool TKestGridTableGroupBranchButton::IsRowExpanded() const
{
    const PKestGridRow Row = FRow->GetGridRow();
    return Row && Row->IsExpanded();
}

void TKestGridTableGroupBranchButton::SetRowExpanded(bool Value)
{
    if (const PKestGridRow Row = FRow->GetGridRow())
        Row->SetExpanded(Value);
}

void TKestGridTableGroupBranchButton::UpdateWidget()
{
    // The expanded flag is handed over before the base class updates, so that the update already
    // works with the row's current state.
    StyledControl()->SetIsExpanded(IsRowExpanded());
    TKestStyledGraphicPrimitive::UpdateWidget();
}

void TKestGridTableGroupBranchButton::PaintEvent(TKestPainter &Painter)
{
    // The embedded control's share only (style lookup, the expanded trigger); the sign is
    // drawn here, centred at its own size.
    TKestEmbedGraphicPrimitive::PaintEvent(Painter);
    // The sign has three sources, tried in order: the outlook bitmaps, a style element that states
    // a size, and a plain drawn box.
    if (IsOutlookStyle(FRow->GetView()))
        return PaintOutlookSign(Painter);
    const TStyleElement *Element = StyledControl()->StyleElement();
    const QSize Fixed = StyledControl()->GetAdjustSizeValue();
    // QSize::isEmpty is true as soon as one side is zero or less, so a style that gives a width
    // but no height falls through to the drawn sign.
    if (Element && !Fixed.isEmpty())
        return PaintStyledSign(Painter, TSize(Fixed.width(), Fixed.height()));
    PaintDrawnSign(Painter);
}

void TKestGridTableGroupBranchButton::PaintOutlookSign(TKestPainter &Painter)
{
    const QImage &Sign = IsRowExpanded() ? FMinusBitmap : FPlusBitmap;
    if (Sign.isNull())
        return;
    // The bitmap's natural size in logical pixels, laid out in the view's.
    const TKestGridViewOptions *Options = FRow->GetView()->GetOptions();
    const int Width = Options->GetScaledLength(Sign.width());
    const int Height = Options->GetScaledLength(Sign.height());
    const int Left = Trunc(GetWidth() / 2.0 - Width / 2.0);
    // The sign is centred in the height left after the sign room is taken off, then moved down by
    // the sign top. With a height of 40, a scale of 1 and a bitmap 9 high: 11 + 27 / 2 - 9 / 2 =
    // 20.
    const int Top = Trunc(Options->GetScaledLength(OutlookSignTop) +
                          (GetHeight() - Options->GetScaledLength(OutlookSignRoom)) / 2.0 - Height / 2.0);
    Painter.DrawBitmap(TRect(Left, Top, Left + Width, Top + Height), Sign, false, 1.0f);
}

void TKestGridTableGroupBranchButton::PaintStyledSign(TKestPainter &Painter, TSize Fixed)
{
    const float Zoom = FRow->GetView()->GetOptions()->GetZoomFactor();
    const float Scale = Painter.GetScaleFactor() * Zoom;
    // A 9 by 9 style at a scale of 1.5 measures 13.5, which rounds to the even 14. That size
    // serves for centring; the style itself is still painted in its own 9 by 9 units, enlarged by
    // the canvas transform.
    const TSize Size(RoundHalfEven(Fixed.cx * Scale), RoundHalfEven(Fixed.cy * Scale));
    const TRect Box = AlignSizeInRect(taCenter, taVerticalCenter, Size, BoundedRect());
    QPainter &Canvas = Painter.PlatformCanvas();
    // Save and restore enclose the transform and the opacity; otherwise they would carry over to
    // whatever is painted next on the same canvas. The opacity is set by hand because the style
    // paints straight on the platform canvas.
    Canvas.save();
    Canvas.translate(Box.Left, Box.Top);
    Canvas.scale(Scale, Scale);
    Canvas.setOpacity(Painter.GetOpacity());
    StyledControl()->PaintStyle(Canvas, QRectF(0, 0, Fixed.cx, Fixed.cy));
    Canvas.restore();
}

void TKestGridTableGroupBranchButton::PaintDrawnSign(TKestPainter &Painter)
{
    // A boxed plus or minus, drawn in the contrast of the row's background.
    const TRect R = BoundedRect();
    // About half the shorter side, at least 5, and made odd by the last bit so that the strokes
    // have a true middle pixel. A shorter side of 18 gives 18 / 2 - 1 = 8, then 9.
    const int Side = std::max(5, std::min(R.Width(), R.Height()) / 2 - 1) | 1;
    const TRect Box = AlignSizeInRect(taCenter, taVerticalCenter, TSize(Side, Side), R);
    // Dark ink on a light background, light ink on a dark one. FBgColor is set in the group row's
    // PaintEvent, so the row has to paint before its button.
    const TAlphaColor Ink = qGray(FBgColor) > 128 ? 0xFF404040 : 0xFFF0F0F0;
    Painter.DrawRect(Box, Ink);
    Painter.SetPenColor(Ink);
    // In a box 9 wide that starts at 0 the middle is 4 and the stroke runs from 2 to 6, equally
    // far from both sides.
    const int MidY = Box.Top + Box.Height() / 2, MidX = Box.Left + Box.Width() / 2;
    Painter.DrawLine(TPoint(Box.Left + 2, MidY), TPoint(Box.Right - 3, MidY));
    // The upright stroke turns the minus into a plus, which marks a collapsed row.
    if (!IsRowExpanded())
        Painter.DrawLine(TPoint(MidX, Box.Top + 2), TPoint(MidX, Box.Bottom - 3));
}

void TKestGridTableGroupBranchButton::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
    // The row toggles on the press, not on the release.
    if (IsClickTarget(this, Pos, Button, Shift))
        SetRowExpanded(!IsRowExpanded());
}

void TKestGridTableGroupBranchButton::MouseEnterEvent(const TPoint &Pos)
{
    TKestStyledGraphicPrimitive::MouseEnterEvent(Pos);
    // Repaints so that a style that reacts to the pointer can show it; leaving does the same to
    // take it back.
    Update();
}

void TKestGridTableGroupBranchButton::MouseLeaveEvent()
{
    TKestStyledGraphicPrimitive::MouseLeaveEvent();
    Update();
}

// ---------------------------------------------------------------------------------
// Group row

TKestGridTableGroupRowGraphic::TKestGridTableGroupRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FTableRow(Row),
      FBranchButon(new TKestGridTableGroupBranchButton(this, Row))
{
    // The button was created in the initialiser list with this row as its parent, which works
    // because the base class is complete by then. Row must not be null: UpdateBorder uses it
    // without a check.
    SetID(TKestGridHitInfo::hitGroupRow);
    SetZIndex(DefaultZIndex);
    SetFixedGPY(this, true);
    UpdateBorder();
}

PKestGridRow TKestGridTableGroupRowGraphic::GetGridRow() const
{
    return FTableRow ? FTableRow->GetGridRow() : nullptr;
}

// Border widths and brush are stored here and merely read by PaintEvent, so this has to run again
// after the grid lines or the group row style change. Left and top stay 0.
void TKestGridTableGroupRowGraphic::UpdateBorder()
{
    int Right = 0, Bottom = 0;
    TBrush Brush;
    TStrokeDash Dash = TStrokeDash::Solid;
    TKestGridTableView *View = FTableRow->GetView();
    View->GetCellBorders(Right, Bottom, Brush, Dash);
    // The outlook style has a heavier bottom line: a border of 1 becomes 2. With horizontal lines
    // off it is not widened.
    if (IsOutlookStyle(View) && View->DrawsHorizontalLines())
        ++Bottom;
    SetBorder(0, Right, 0, Bottom);
    SetBorderBrush(Brush, Dash);
}

void TKestGridTableGroupRowGraphic::RectChangedEvent(const TRect &Rect)
{
    TKestGraphicPrimitive::RectChangedEvent(Rect);
    // The button's rectangle is in this row's coordinates, so it starts at 0, 0 and takes only the
    // height from Rect.
    FBranchButon->SetRect(TRect(0, 0, TKestGridTableGroupBranchButton::LaidOutWidth(FTableRow->GetView()), Rect.Height()));
}

void TKestGridTableGroupRowGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridTableView *View = FTableRow->GetView();
    const PKestGridRow Row = GetGridRow();
    // Without a grid row the palette of depth 0 is used, so the row can still be painted.
    const TKestPalette &Palette = View->TableOptions()->GetGroupPalette(Row ? Row->GetDepth() : 0);
    const bool Selected = FTableRow->IsRowSelected();
    const bool Outlook = IsOutlookStyle(View);
    // Selection takes precedence over the outlook style. The text colour chosen next goes through
    // ReadableTextOn against this same background.
    const TAlphaColor Background = Selected ? Palette.GetHighlight() : Outlook ? OutlookBackground : Palette.GetDark();
    const TAlphaColor Text = ReadableTextOn(
        Background, Selected ? Palette.GetHighlightedText() : Outlook ? OutlookText : Palette.GetBrightText());
    FBranchButon->SetBgColor(Background);
    const TRect R = BoundedRect();
    // The fill covers the border area too, so the border lines have to be painted after it.
    Painter.FillRect(TRect(0, 0, GetWidth(), GetHeight()), Background);

    // With GroupSummaryRow the caption is left out here, while background, borders and focus
    // rectangle are still painted.
    if (View->TableOptions()->GetGroupSummaryPlace() != GroupSummaryRow) {
        TRect TextRect = R;
        TextRect.Left = FBranchButon->GetRect().Right;
        // Lowering the top by 16 scaled pixels moves the vertically centred caption down by half
        // of that, 8 pixels at a scale of 1.
        if (Outlook)
            TextRect.Top += View->GetOptions()->GetScaledLength(OutlookCaptionTop);
        QFont Font;
        View->TableOptions()->GetZoomedGroupRowFont(Font);
        Painter.SetFont(Font);
        Painter.SetTextColor(Text);
        DrawTextInRect(Painter, View->GetGroupRowText(*FTableRow), TextRect, taLeftJustify, taVerticalCenter, false);
    }

    Painter.SetPenColor(GetBorderBrush().Color);
    if (const int B = BorderRight(); B > 0)
        Painter.FillRect(TRect(GetWidth() - B, 0, GetWidth(), GetHeight() - B), GetBorderBrush().Color);
    if (const int B = BorderBottom(); B > 0) {
        // Under an expanded row the line starts after the indent, so the strip of the group's
        // colour runs on into the rows below without a cut. With a step of 20 and a right border
        // of 1 it starts at 19; collapsed and outlook rows draw it from 0.
        const int X0 = Outlook ? 0 : Row && Row->IsExpanded() ? View->GetGroupIndentStep() - BorderRight() : 0;
        Painter.FillRect(TRect(X0, GetHeight() - B, GetWidth() - BorderRight(), GetHeight()),
                         Outlook ? OutlookBottomLine : GetBorderBrush().Color);
    }
    // The rectangle appears just while the grid itself has the keyboard focus, and not when the
    // selection is decorated.
    if (FTableRow->GetFocused() && View->GetGrid() && View->GetGrid()->hasFocus() &&
        !View->TableOptions()->GetDecorateSelection())
        DrawFocusRect(Painter, Selected ? Palette.GetHighlightedText() : Palette.GetBrightText(), R);
}

void TKestGridTableGroupRowGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    const PKestGridRow Row = GetGridRow();
    if (Row && IsClickTarget(this, Pos, Button, Shift))
        FTableRow->GetView()->SetFocusedRowIndex(Row->GetRowIndex(), Shift, {eaOtherMouseEvents});
}

void TKestGridTableGroupRowGraphic::MouseDblClickEvent(const TPoint &, TMouseButton Button, TShiftState)
{
    // A double click during an active drag is ignored, since expanding or collapsing would move
    // rows under the drag. Elsewhere on the row it does the same as a press on the sign.
    if (Button != TMouseButton::mbLeft || !GraphicControl() || GraphicControl()->DragDropState() == TKestDragDropState::dragActive)
        return;
    FBranchButon->SetRowExpanded(!FBranchButon->IsRowExpanded());
}

// ---------------------------------------------------------------------------------
// Indent

TKestGridTableGroupIndentGraphic::TKestGridTableGroupIndentGraphic(TKestGraphicPrimitive *Parent,
                                                                   TKestGridTableVirtualRow *Row)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FRow(Row)
{
    SetZIndex(DefaultZIndex);
    SetFixedGPY(this, true);
}

void TKestGridTableGroupIndentGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridTableView *View = FRow->GetView();
    const PKestGridRow Row = FRow->GetGridRow();
    if (!Row)
        return;
    const TRect R = BoundedRect();
    const int W = View->GetOptions()->GetGridLineWidth();
    const bool IsGroup = Row->GetType() == GroupRow;
    // A group row shows one strip for each level above it; a data row adds one for its own group,
    // except in the outlook style. At depth 2 that makes 2 strips for a group row, 3 for a data
    // row and 2 for an outlook data row.
    const int Levels = IsGroup ? Row->GetDepth() : IsOutlookStyle(View) ? Row->GetDepth() : Row->GetDepth() + 1;
    const int Step = View->GetGroupIndentStep();
    TRect Block(R.Left, R.Top, R.Left + Step, R.Bottom);
    // The last data row gives up the height of one grid line at the bottom of its strips, so they
    // do not cover the line there.
    if (!IsGroup && Row->IsLast() && View->DrawsHorizontalLines())
        Block.Bottom -= W;
    const TKestGridLinesStyle Lines = View->GetOptions()->GetGridLines();
    const bool Vertical = Lines == LinesBoth || Lines == LinesVertical || Lines == LinesBoth2D;
    Painter.SetPenColor(View->GetOptions()->GetGridLineColor());
    for (int Level = 0; Level < Levels; ++Level) {
        Painter.FillRect(Block, View->TableOptions()->GetGroupPalette(Level).GetDark());
        Block.Offset(Step, 0);
        if (Vertical) {
            // The line lies on the last pixels of the strip just painted, so it must follow the
            // fill. With a step of 20, a line width of 1 and a left edge of 0, level 0 fills 0 to
            // 20 and its line covers 19 to 20; the next strip starts at 20 and leaves it visible.
            const int X = R.Left - W + Step * (Level + 1);
            Painter.FillRect(TRect(X, R.Top, X + W, R.Bottom - W), View->GetOptions()->GetGridLineColor());
        }
    }
}

void TKestGridTableGroupIndentGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    const PKestGridRow Row = FRow->GetGridRow();
    // The indent moves the focus on release, whereas the group row does so on the press.
    if (Row && IsClickTarget(this, Pos, Button, Shift))
        FRow->GetView()->SetFocusedRowIndex(Row->GetRowIndex(), Shift, {eaOtherMouseEvents});
}
