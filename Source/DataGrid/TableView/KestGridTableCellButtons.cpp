/*
 * Animates, paints and clicks one button inside a data cell. SetActivate moves the width that the
 * button takes up and reports whether more steps are needed, while painting and clicking depend on
 * the enabled flag and the mouse state kept by the base class. Mouse events run the base handler,
 * then have the cell lay out its buttons again where hover or a click may have changed what is
 * shown.
 */
#include "KestGridTableCellButtons.h"

#include "KestDataGrid.h"
#include "KestGridEditor.h"
#include "KestGridEventArgs.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestPainter.h"
#include "KestTextRoutines.h"
#include "KestGridThemeManager.h"
#include "KestGridHitInfo.h"

#include <algorithm>

TKestGridTableCellButtonGraphic::TKestGridTableCellButtonGraphic(TKestGridTableCellGraphic *Cell,
                                                                 const TKestGridCellButtonInfo &Info)
    : TKestGraphicPrimitive(Cell->GraphicControl(), Cell), FCell(Cell), FInfo(Info)
{
    SetID(TKestGridHitInfo::hitCellButton);
    // Hidden at width 0 until SetActivate has brought it to full width.
    SetVisibility(false);
}

// For a full width of 5, showing steps through 2, 4 and 5 and returns true, true, false; the
// button becomes visible only at 5. Hiding makes it invisible at once, then shrinks the width
// through 3, 1 and 0, so it is never painted part-grown.
bool TKestGridTableCellButtonGraphic::SetActivate(bool Activate, bool Immediate)
{
    FActivate = Activate;
    const int Full = FInfo.GetButtonWidth();
    if (Activate) {
        FButtonWidth = Immediate ? Full : std::min(Full, FButtonWidth + AnimationStep);
        if (FButtonWidth == Full)
            SetVisibility(true);
        return FButtonWidth < Full;
    }
    SetVisibility(false);
    FButtonWidth = Immediate ? 0 : std::max(0, FButtonWidth - AnimationStep);
    return FButtonWidth > 0;
}

QImage TKestGridTableCellButtonGraphic::GetIcon() const
{
    // The info's own icon needs no theme, so it is returned before the grid is looked up. The
    // other kinds give a null image without a theme manager, and PaintEvent then draws no glyph.
    if (FInfo.Kind == IconButton)
        return FInfo.Icon;
    const TKestGridTableView *View = FCell->GetView();
    if (!View->GetGrid() || !View->GetGrid()->GetThemeManager())
        return {};
    // Kinds without a case below keep this icon.
    TKestThemeManager::IconKind Kind = TKestThemeManager::ChoiceButtonIcon;
    switch (FInfo.Kind) {
    case SelectButton:
        Kind = TKestThemeManager::SelectButtonIcon;
        break;
    case ClearButton:
        Kind = TKestThemeManager::ClearButtonIcon;
        break;
    case TextButton:
        Kind = TKestThemeManager::TextButtonIcon;
        break;
    default:
        break;
    }
    // A button of 24 x 16 asks for an icon of 8 x 8.
    const int Side = RoundHalfEven(std::min(GetWidth(), GetHeight()) / 2.0);
    return View->GetGrid()->GetThemeManager()->GetIcon(Kind, TSize(Side, Side));
}

void TKestGridTableCellButtonGraphic::PaintEvent(TKestPainter &Painter)
{
    TRect R = BoundedRect();
    // A disabled button gives no hover or press feedback and is drawn faded.
    const bool Hot = FEnabled && (IsMouseOver() || IsLeftButtonPressed());
    // A press dragged off the button stays hot but is no longer pressed, so the content moves back
    // to its unshifted place.
    const bool Pressed = Hot && IsLeftButtonPressed() && IsMouseOver();
    const TKestGridTableView *View = FCell->GetView();
    if (Hot && View->GetGrid() && View->GetGrid()->GetThemeManager()) {
        DrawBitmapNineGrid(Painter, R, View->GetGrid()->GetThemeManager()->ButtonGlassTexture(), 6, 6, 5, 5);
        R = TRect(R.Left + 2, R.Top + 3, R.Right - 2, R.Bottom - 3);
        if (IsLeftButtonPressed()) {
            // The painter goes on to draw the title and icon, so the opacity of the dark press
            // layer must be undone.
            const float Opacity = Painter.GetOpacity();
            Painter.SetOpacity(0.2f);
            Painter.FillRect(R, 0xFF000000);
            Painter.SetOpacity(Opacity);
        }
    }
    if (Pressed)
        R = TRect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
    const float Opacity = FEnabled ? 1.0f : DisabledOpacity;
    // A title takes the right part of the button (its width was added for it), the icon
    // stays centred in the rest.
    if (!FInfo.TitleText.isEmpty()) {
        const QFont &Font = View->GetOptions()->GetCellFont();
        // In a button from 0 to 80 with a title width of 50, the title takes 30 to 80 and the icon
        // is centred in 0 to 30. A title wider than the button starts at its left edge.
        const TRect Title(std::max(R.Left, R.Right - FInfo.GetTitleWidth()), R.Top, R.Right, R.Bottom);
        TKestGridEditorStyleOption Option;
        FCell->InitEditorOption(Option);
        Option.Font = Font;
        SetCellTextPen(Painter, Option);
        // Fading multiplies the opacity already set: 0.8 becomes 0.28 for a disabled button.
        const float Saved = Painter.GetOwnOpacity();
        Painter.SetOpacity(Saved * Opacity);
        DrawTextInRect(Painter, FInfo.TitleText, Title, taLeftJustify, taVerticalCenter, false);
        Painter.SetOpacity(Saved);
        R.Right = Title.Left;
    }
    const QImage Icon = GetIcon();
    if (Icon.isNull())
        return;
    const TRect Glyph = AlignSizeInRect(taCenter, taVerticalCenter, TSize(Icon.width(), Icon.height()), R);
    Painter.DrawBitmap(Glyph, Icon, false, Opacity);
}

void TKestGridTableCellButtonGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTableCellButtonGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // Read before the base handler, which may end the press. A release outside the button is no
    // click.
    const bool Click = FEnabled && IsLeftButtonPressed() && IsMouseOver();
    TKestGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
    TKestGridTableView *View = FCell->GetView();
    if (Click && View->OnCellButtonClick) {
        TKestGridCellButtonClickEventArgs Args(FCell->ButtonIndexOf(this), View->GetColumn(FCell->GetCellColumnIndex()),
                                               FCell->GetGridRow());
        // The handler may run a message's loop, during which a resize or a reload frees
        // the cell's buttons: nothing of this one is touched once it is gone.
        const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
        View->OnCellButtonClick(View, Args);
        if (!Self)
            return;
    }
    FCell->UpdateButtonLayout();
    Update();
}

void TKestGridTableCellButtonGraphic::MouseEnterEvent(const TPoint &Pos)
{
    TKestGraphicPrimitive::MouseEnterEvent(Pos);
    // Moving between the cell and its button changes which of them is under the mouse, so the
    // policies that depend on hover are weighed again. The whole cell is repainted because its
    // other contents may move with the buttons.
    FCell->UpdateButtonLayout();
    FCell->Update();
}

void TKestGridTableCellButtonGraphic::MouseLeaveEvent()
{
    TKestGraphicPrimitive::MouseLeaveEvent();
    FCell->UpdateButtonLayout();
    FCell->Update();
}
