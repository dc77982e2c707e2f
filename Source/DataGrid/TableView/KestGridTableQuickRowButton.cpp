/*
 * Lays out and paints the button at a row's left end and turns presses on it into focus and
 * freezing. The button creates a pin and a selection box as hidden children; UpdateLayout decides
 * which of them show and where, and PaintEvent then reads their visibility and widths to find the
 * room for the indicator, so layout has to run before a paint. All parts read the type of the same
 * virtual row, which changes as the row is reused, so a new type needs a new layout.
 */
#include "KestGridTableQuickRowButton.h"

#include "KestDataGrid.h"
#include "KestGridEditor.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "KestTextRoutines.h"

namespace {

// Size hints are given before zoom, so both sides are scaled and rounded here: a 17 x 17 hint at
// zoom 1.25 is 21.25 and becomes 21 x 21.
TSize ZoomedHint(TKestGraphicPrimitive *Primitive, double Zoom)
{
    const TSize Hint = Primitive->SizeHint();
    return TSize(RoundHalfEven(Hint.cx * Zoom), RoundHalfEven(Hint.cy * Zoom));
}

} // namespace

// ---------------------------------------------------------------------------------
// Pin

TKestGridTableQuickRowFrozenButtonGraphic::TKestGridTableQuickRowFrozenButtonGraphic(TKestGraphicPrimitive *Parent,
                                                                                     TKestGridTableVirtualRow *Row)
    : TKestGridTableIconButtonGraphic(Parent, Row->GetView()), FRow(Row)
{
}

// A null image leaves the pin's place blank while the pin itself stays visible and can still be
// clicked.
QImage TKestGridTableQuickRowFrozenButtonGraphic::ButtonIcon() const
{
    const bool Frozen = FRow->GetType() == FrozenData;
    // The hover test asks the whole row button, children included, so the pin appears before the
    // pointer is over the pin itself. The button's enter and leave handlers repaint for this
    // reason.
    if (!Frozen && !ParentGP()->IsMouseOverRecursive())
        return {};
    // At a length scale of 1.5 the side is 9 x 1.5 = 13.5, rounded to 14.
    const int Side = RoundHalfEven(IconSize * View()->GetOptions()->GetLengthScale());
    return ThemeIcon(Frozen ? TKestThemeManager::FrozenPinOnIcon : TKestThemeManager::FrozenPinOffIcon, Side);
}

void TKestGridTableQuickRowFrozenButtonGraphic::Clicked()
{
    // The row is looked up by index at the moment of the click; a virtual row that shows nothing
    // gives null and the click does nothing.
    const PKestGridRow Row = FRow->GetGridRow();
    if (!Row)
        return;
    // Group rows and the new row line match neither branch. The two tests are exclusive, so one
    // click makes one change even if freezing alters the virtual row's type during the call.
    if (FRow->GetType() == Data)
        Row->SetFrozen(true);
    else if (FRow->GetType() == FrozenData)
        Row->SetFrozen(false);
}

// ---------------------------------------------------------------------------------
// Quick row button

TKestGridTableQuickRowButtonGraphic::TKestGridTableQuickRowButtonGraphic(TKestGraphicPrimitive *Parent,
                                                                         TKestGridTableVirtualRow *Row)
    : TKestStyledGraphicPrimitive(Parent->GraphicControl(), Parent), FRowLayoutItem(Row),
      FFrozenButtonGP(new TKestGridTableQuickRowFrozenButtonGraphic(this, Row)),
      FQuickSelectGP(new TKestGridTableQuickSelectButtonPrimitive(this, Row->GetView(), Row))
{
    SetStyleName(QStringLiteral("headeritemstyle"));
    // Neither child has a rectangle yet; UpdateLayout shows them once the options and the row type
    // are known.
    FFrozenButtonGP->SetVisibility(false);
    FQuickSelectGP->SetVisibility(false);
}

void TKestGridTableQuickRowButtonGraphic::UpdateLayout()
{
    TKestStyledGraphicPrimitive::UpdateLayout();
    TKestGridTableView *View = FRowLayoutItem->GetView();
    const TKestGridTableViewOptions *Options = View->TableOptions();
    const double Zoom = Options->GetZoomFactor();
    const int M = ZoomedHeaderMargin(View);
    // R is the room still free. It starts one margin in and loses its left part as each child is
    // placed.
    TRect R(M, 0, GetWidth(), GetHeight());
    FQuickSelectGP->SetVisibility(Options->GetRowsQuickSelection());
    const TKestGridTableVirtualRowType Type = FRowLayoutItem->GetType();
    FFrozenButtonGP->SetVisibility(Options->IsRowFrozenButtonVisible() && (Type == FrozenData || Type == Data));
    // This tests the option and not the pin's visibility, so a group row reserves the same place.
    // With a margin of 4 and a pin 17 wide, the box starts at 4 + 17 + 4 = 25 on each row.
    if (Options->IsRowFrozenButtonVisible()) {
        const TRect Pin = AlignSizeInRect(taLeftJustify, taVerticalCenter, ZoomedHint(FFrozenButtonGP, Zoom), R);
        FFrozenButtonGP->SetRect(Pin);
        R.Left += Pin.Width() + M;
    }
    if (FQuickSelectGP->GetVisibility()) {
        FQuickSelectGP->SetRect(AlignSizeInRect(taLeftJustify, taVerticalCenter, ZoomedHint(FQuickSelectGP, Zoom), R));
        FQuickSelectGP->UpdateLayout();
    }
}

void TKestGridTableQuickRowButtonGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestStyledGraphicPrimitive::PaintEvent(Painter);
    TKestGridTableView *View = FRowLayoutItem->GetView();
    const bool NewRowLine = FRowLayoutItem->GetType() == NewData;
    // The new row line has an indicator whether or not it is focused. Other rows need the focus,
    // and lose the indicator while a new row is edited, so that two rows do not show one at once.
    if (!NewRowLine && (View->IsNewRowEditing() || !FRowLayoutItem->GetFocused()))
        return;
    if (!View->GetGrid() || !View->GetGrid()->GetThemeManager())
        return;
    TKestThemeManager::IconKind Kind = TKestThemeManager::FocusRowIndicatorIcon;
    // An open editor replaces the focus arrow by its state: untouched, changed and valid, or
    // changed and not valid.
    if (TKestGridEditorAbstract *Editor = View->ActiveEditor())
        Kind = !Editor->IsContextModified() ? TKestThemeManager::FocusRowEditIcon
               : Editor->IsValidated()      ? TKestThemeManager::FocusRowEditValidIcon
                                            : TKestThemeManager::FocusRowEditModifyIcon;
    const int Side = RoundHalfEven(View->GetOptions()->GetLengthScale() * 11.0);
    const int Margin = ZoomedHeaderMargin(View);
    TRect R = BoundedRect();
    R.Left += Margin;
    R.Right -= Margin;
    // The widths come from the rectangles set in UpdateLayout. A pin 17 wide with a margin of 4
    // moves the left edge by 21; the glyph is then set against the right edge of what remains.
    if (FFrozenButtonGP->GetVisibility())
        R.Left += Margin + FFrozenButtonGP->GetWidth();
    if (FQuickSelectGP->GetVisibility())
        R.Left += Margin + FQuickSelectGP->GetWidth();
    const TRect Glyph = AlignSizeInRect(taRightJustify, taVerticalCenter, TSize(Side, Side), R);
    const QImage Icon = View->GetGrid()->GetThemeManager()->GetIcon(Kind, TSize(Side, Side));
    if (!Icon.isNull())
        Painter.DrawBitmap(Glyph, Icon, false, 1.0f);
}

void TKestGridTableQuickRowButtonGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // Without a grid row there is no index to focus, so the press is ignored.
    const PKestGridRow Row = FRowLayoutItem->GetGridRow();
    if (Row && IsClickTarget(this, Pos, Button, Shift))
        FRowLayoutItem->GetView()->SetFocusedRowIndex(Row->GetRowIndex(), Shift, {eaOtherMouseEvents});
}

void TKestGridTableQuickRowButtonGraphic::MouseEnterEvent(const TPoint &Pos)
{
    TKestStyledGraphicPrimitive::MouseEnterEvent(Pos);
    // The pin's icon on an unfrozen row depends on the pointer being over this button, so entering
    // must repaint it, and leaving too.
    Update();
}

void TKestGridTableQuickRowButtonGraphic::MouseLeaveEvent()
{
    TKestStyledGraphicPrimitive::MouseLeaveEvent();
    Update();
}

void TKestGridTableQuickRowButtonGraphic::StyleLoaded(TStyledControl *Sender)
{
    TKestStyledGraphicPrimitive::StyleLoaded(Sender);
    ClearStyleText();
}
