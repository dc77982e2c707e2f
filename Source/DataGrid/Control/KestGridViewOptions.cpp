/*
 * Holds the appearance and behaviour settings of one grid view and passes their changes on. A
 * typical setter compares, stores, asks the view for a layout or a repaint where the setting needs
 * one, and then raises OnChange, so a handler reads the new value. The view leads to the grid, the
 * layout graphic and the model controller; each of these may be null, and the setting is then
 * stored without that step. A second group of methods tells whether a value differs from its
 * default, and Assign copies another options object through the setters. At program start the
 * class is registered by name, so that form descriptions can set its published properties.
 */
#include "KestGridViewOptions.h"

#include "KestAssert.h"
#include "KestClassRegistry.h"
#include "KestDataGrid.h"
#include "KestGridMetrics.h"
#include "KestGridModelController.h"
#include "KestGridViewBase.h"
#include "KestGridViewGraphic.h"
#include "KestRounding.h"
#include "KestScrollable.h"

#include <cmath>

namespace {

// Stores Value in Field; False when they were equal (nothing to update).
template <typename T>
bool Change(T &Field, const T &Value)
{
    // Value is stored before True is returned, so the layout request and the OnChange handler that
    // follow in a setter already see the new value. Both parameters share one T, so an argument of
    // another type than the field does not compile instead of being converted silently.
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

// Only kind and colour are compared. A gradient whose Color happens to equal the default still
// counts as changed, because its kind is not Solid.
bool IsDefaultBrush(const TBrush &Brush, TAlphaColor Color)
{
    return Brush.Kind == TBrushKind::Solid && Brush.Color == Color;
}

// Meant for values such as 1.0 that may arrive through a conversion from double. Neighbouring
// floats just above 1.0 are about 1.2e-7 apart, so at that size the tolerance is close to exact
// equality: 1.001 is not near 1.0.
bool IsNear(float Value, float Target)
{
    return std::fabs(Value - Target) <= 1e-7f;
}

int RoundedFontSize(const QFont &Font)
{
    // Qt reports a point size of -1 for a font that was set in pixels, hence the fallback to
    // pixelSize. Halves round to the even number: 10.5 points give 10, 11.5 give 12.
    return Font.pointSizeF() > 0 ? RoundHalfEven(Font.pointSizeF()) : Font.pixelSize();
}

} // namespace

// Serves both as the constructor's initial value and as the comparison in
// IsGroupsHeaderTextStored, so the two cannot drift apart when the wording changes.
QString TKestGridViewOptions::DefaultGroupsHeaderText()
{
    return QStringLiteral("Drag a column header here to group by that column");
}

QString TKestGridViewOptions::DefaultNewRowText()
{
    return QStringLiteral("Click here to add a new row");
}

TKestGridViewOptions::TKestGridViewOptions(TKestGridViewBase *View)
    : FView(View), FGroupsHeaderText(DefaultGroupsHeaderText()), FNewRowText(DefaultNewRowText())
{
    // View must not be null: the next statement and nearly all setters dereference it without a
    // test. The grid, in contrast, may be missing, and the cell palette then keeps its own
    // default.
    KEST_ASSERT(View != nullptr);
    if (const TKestCustomDataGrid *Grid = View->GetGrid())
        FCellPalette = Grid->GetPalette();
}

TKestGridViewOptions::~TKestGridViewOptions() = default;

// Runs the handler synchronously inside the setter. There is no check for a running BeginUpdate
// here, so a batch of changes raises OnChange once per setter that reports, not once at the end.
void TKestGridViewOptions::DoChange()
{
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------------
// Updates asked of the view

void TKestGridViewOptions::RequestLayout(double ZoomDelta)
{
    // For changes that affect sizes or positions. ZoomDelta is 1 plus the change of the zoom
    // factor; setters that do not touch the zoom leave it at its declared default.
    FView->RequestUpdateLayout(ZoomDelta);
}

void TKestGridViewOptions::RepaintGrid()
{
    // Repaints the whole grid control, whereas RepaintLayout below updates only the view's root
    // primitive. Neither recomputes positions, so a setting that changes sizes needs RequestLayout
    // instead.
    if (TKestCustomDataGrid *Grid = FView->GetGrid())
        Grid->update();
}

void TKestGridViewOptions::RepaintLayout()
{
    if (TKestGridViewGraphic *Layout = FView->GetLayout())
        Layout->Update();
}

void TKestGridViewOptions::UpdateBorder()
{
    // Pushes width and colour together, whichever of them changed. With no layout graphic yet, the
    // values stay in the fields only.
    if (TKestGridViewGraphic *Layout = FView->GetLayout()) {
        Layout->SetBorder(FBorderWidth);
        Layout->SetBorderColor(FBorderColor);
    }
}

// ---------------------------------------------------------------------------------
// Published properties

void TKestGridViewOptions::SetFieldChooserEnabled(bool Value)
{
    if (Change(FFieldChooserEnabled, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetAlternatingRowColors(bool Value)
{
    // No layout is requested, as the row background does not alter any size; the view graphic
    // consults the option for data rows with an odd index.
    if (Change(FAlternatingRowColors, Value))
        DoChange();
}

void TKestGridViewOptions::SetGridLines(TKestGridLinesStyle Value)
{
    // Also with the stored value: callers use it to re-apply the grid lines.
    FGridLines = Value;
    RequestLayout();
    DoChange();
}

void TKestGridViewOptions::SetGridLineColor(TAlphaColor Value)
{
    // The colour lives inside the grid line brush, so this and SetGridLineBrush edit the same
    // state and the later call wins. A colour leaves the line geometry alone, hence no layout
    // request, unlike the width setter.
    if (Change(FGridLineBrush.Color, Value))
        DoChange();
}

void TKestGridViewOptions::SetGridLineWidth(int Value)
{
    if (Change(FGridLineWidth, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetGridLineBrush(const TBrush &Value)
{
    if (Change(FGridLineBrush, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetGridLineStrokeDash(TStrokeDash Value)
{
    if (Change(FGridLineStrokeDash, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetScrollBars(TKestGridScrollBarsMode Value)
{
    if (!Change(FScrollBars, Value))
        return;
    using TOverflow = TKestScrollableGraphicPrimitive::TScrollOverflow;
    // The horizontal overflow governs the horizontal bar: ScrollHorizontal keeps the
    // vertical bar only, ScrollVertical the horizontal bar only.
    struct TModes { TOverflow X, Y; };
    // Indexed by the numeric value of the mode, so the rows must stay in the order of the enum; a
    // new mode needs its row at the matching place.
    static constexpr TModes Table[] = {
        {TKestScrollableGraphicPrimitive::gsoNone, TKestScrollableGraphicPrimitive::gsoNone},       // ScrollNone
        {TKestScrollableGraphicPrimitive::gsoVisible, TKestScrollableGraphicPrimitive::gsoVisible}, // ScrollBoth
        {TKestScrollableGraphicPrimitive::gsoNone, TKestScrollableGraphicPrimitive::gsoVisible},    // ScrollHorizontal
        {TKestScrollableGraphicPrimitive::gsoVisible, TKestScrollableGraphicPrimitive::gsoNone},    // ScrollVertical
        {TKestScrollableGraphicPrimitive::gsoAuto, TKestScrollableGraphicPrimitive::gsoAuto},       // ScrollAuto
    };
    // The cast to size_t turns a negative value into a huge one, so this single comparison rejects
    // values on both sides of the table. A rejected value, or a missing layout, skips the overflow
    // update, but the mode is stored and OnChange still runs.
    if (TKestGridViewGraphic *Layout = FView->GetLayout(); Layout && size_t(Value) < std::size(Table)) {
        Layout->SetOverflowX(Table[Value].X);
        Layout->SetOverflowY(Table[Value].Y);
    }
    DoChange();
}

void TKestGridViewOptions::SetGroupsHeader(bool Value)
{
    if (Change(FGroupsHeader, Value)) {
        RequestLayout();
        DoChange();
    }
}

// A new font also replaces the column height, including one set earlier through SetColumnHeight.
// To keep a custom height, set the font first and the height afterwards, as Assign does. Setting
// an equal font returns early and leaves the height alone.
void TKestGridViewOptions::SetColumnFont(const QFont &Value)
{
    if (!Change(FColumnFont, Value))
        return;
    FColumnHeight = RoundedFontSize(FColumnFont);
    RequestLayout();
    DoChange();
}

void TKestGridViewOptions::SetColumnTextColor(TAlphaColor Value)
{
    if (Change(FColumnBrush.Color, Value))
        DoChange();
}

void TKestGridViewOptions::SetCellFont(const QFont &Value)
{
    // The layout is needed because GetDefaultCellHeight derives the row height from this font as
    // long as no explicit cell height is set.
    if (Change(FCellFont, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetZoomEnabled(bool Value)
{
    if (FZoomEnabled == Value)
        return;
    RequestLayout(1.0 + (1.0 - FZoomFactor));
    FZoomEnabled = Value;
    DoChange();
}

void TKestGridViewOptions::SetZoomFactor(float Value)
{
    // A zero, negative or non-finite factor would give empty, negative or undefined
    // sizes everywhere the zoom scales; such values are refused.
    if (!std::isfinite(Value) || Value <= 0 || Value == FZoomFactor)
        return;
    const float Old = FZoomFactor;
    FZoomFactor = Value;
    // The delta is 1 plus the difference of the factors, not their ratio: going from 1.0 to 1.25
    // passes 1.25, going from 1.5 to 1.25 passes 0.75. Old has to be saved before the field is
    // overwritten.
    RequestLayout(1.0 + (double(Value) - Old));
    DoChange();
}

float TKestGridViewOptions::GetScreenScale() const
{
    // A view without a grid has no control to take a scale from, so lengths then count as
    // unscaled.
    const TKestCustomDataGrid *Grid = FView ? FView->GetGrid() : nullptr;
    return Grid ? Grid->GetControlScale() : 1.0f;
}

float TKestGridViewOptions::GetLengthScale() const
{
    return GetZoomFactor() * GetScreenScale();
}

int TKestGridViewOptions::GetScaledLength(int Length) const
{
    // Zoom and screen scale are multiplied first and rounded once, which avoids adding up two
    // rounding errors. With a zoom of 1.25 and a screen scale of 1.5 the scale is 1.875, and a
    // length of 10 becomes 18.75, rounded to 19. Exact halves go to the even number: 2 at a scale
    // of 1.25 is 2.5 and gives 2.
    return RoundHalfEven(double(GetLengthScale()) * Length);
}

void TKestGridViewOptions::SetZoomIndicatorActive(bool Value)
{
    if (Change(FZoomIndicatorActive, Value))
        DoChange();
}

void TKestGridViewOptions::SetGroupsHeaderBrush(const TBrush &Value)
{
    if (Change(FGroupsHeaderBrush, Value))
        DoChange();
}

void TKestGridViewOptions::SetGroupsHeaderColor(TAlphaColor Value)
{
    // Changes only the colour within the header brush and keeps its kind; a later
    // SetGroupsHeaderBrush replaces both.
    if (Change(FGroupsHeaderBrush.Color, Value))
        DoChange();
}

void TKestGridViewOptions::SetGroupsHeaderTextColor(TAlphaColor Value)
{
    if (Change(FGroupsHeaderTextColor, Value))
        DoChange();
}

void TKestGridViewOptions::SetGroupsHeaderTextFont(const QFont &Value)
{
    // Just stores the font: no comparison, no layout request and no OnChange. A caller that needs
    // the new font shown at once has to trigger the update itself.
    FGroupsHeaderTextFont = Value;
}

void TKestGridViewOptions::SetGroupsHeaderText(const QString &Value)
{
    if (Change(FGroupsHeaderText, Value))
        DoChange();
}

int TKestGridViewOptions::GetGroupsHeaderHeight() const
{
    // An explicit height counts only when positive; zero or a negative value means the height
    // comes from the grid's metrics. Without a grid the result is -1, which callers must not use
    // as a size.
    if (FGroupsHeaderHeight > 0)
        return FGroupsHeaderHeight;
    const TKestCustomDataGrid *Grid = FView->GetGrid();
    return Grid ? Grid->GetMetrics()->GetPixelMetric(TKEstGridMetrics::pmGridGroupPanelHeight) : -1;
}

void TKestGridViewOptions::SetGroupsHeaderHeight(int Value)
{
    // Requests a layout but does not raise OnChange, unlike the other height setters.
    if (Change(FGroupsHeaderHeight, Value))
        RequestLayout();
}

void TKestGridViewOptions::SetBackgroundColor(TAlphaColor Value)
{
    // Writes into the background brush, so the colour and the brush are one setting. The grid
    // control itself is repainted, not just the layout primitive.
    if (Change(FBackgroundBrush.Color, Value)) {
        RepaintGrid();
        DoChange();
    }
}

void TKestGridViewOptions::SetBackgroundBrush(const TBrush &Value)
{
    if (Change(FBackgroundBrush, Value))
        DoChange();
}

void TKestGridViewOptions::SetTransparentBackground(bool Value)
{
    if (Change(FTransparentBackground, Value)) {
        RepaintGrid();
        DoChange();
    }
}

void TKestGridViewOptions::SetFilterEnabled(bool Value)
{
    if (Change(FFilterEnabled, Value))
        DoChange();
}

void TKestGridViewOptions::SetFilterPanelAutoHide(bool Value)
{
    // The layout reserves a different height in each mode: a visible panel takes its full height,
    // an auto-hiding one only the 5 pixels that peek out. The footer and rows therefore have to be
    // placed again.
    if (Change(FFilterPanelAutoHide, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetFilterPanelHeight(int Value)
{
    if (Change(FFilterPanelHeight, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetScrollRowStyle(TKestGridScrollItemStyle Value)
{
    if (Change(FScrollRowStyle, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetAutoCreateColumns(bool Value)
{
    // Stored without notification or layout, so the new value has no effect on existing columns
    // from here.
    FAutoCreateColumns = Value;
}

void TKestGridViewOptions::SetRubberBandSelection(bool Value)
{
    if (Change(FRubberBandSelection, Value))
        DoChange();
}

void TKestGridViewOptions::SetSelectionPolicy(TKestGridSelectionPolicy Value)
{
    // The policy is stored before the selection is reduced, so the view already works under the
    // new policy when it does so. The reduction runs on every change of policy, also on a change
    // to a multiple selection.
    if (Change(FSelectionPolicy, Value)) {
        // A selection of several rows does not stay where one at most may be selected.
        FView->SelectFocusedOnly();
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetNewRowHighlightEffect(TKestGridRowHighlightEffect Value)
{
    if (Change(FNewRowHighlightEffect, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetNewRowFlashInterval(int Value)
{
    if (Change(FNewRowFlashInterval, Value))
        DoChange();
}

void TKestGridViewOptions::SetNewRowOpacity(float Value)
{
    if (Change(FNewRowOpacity, Value))
        DoChange();
}

void TKestGridViewOptions::SetNewRowText(const QString &Value)
{
    // Not compared first: OnChange is raised even when the text is the same.
    FNewRowText = Value;
    DoChange();
}

// ---------------------------------------------------------------------------------
// Stored rules

bool TKestGridViewOptions::IsFieldChooserEnabledStored() const { return !FFieldChooserEnabled; }
// The rules in this group return true when a value differs from its default. The constant in each
// rule must agree with the field's initial value, otherwise an untouched option counts as changed
// or a changed one as default. A negated flag, as here, means the default is on.
bool TKestGridViewOptions::IsAlternatingRowColorsStored() const { return !FAlternatingRowColors; }
bool TKestGridViewOptions::IsGridLinesStored() const { return FGridLines != LinesBoth2D; }
bool TKestGridViewOptions::IsGridLineColorStored() const { return GetGridLineColor() != DefaultGridLineColor; }
bool TKestGridViewOptions::IsGridLineWidthStored() const { return FGridLineWidth != 1; }
// Overlaps with the colour rule above: a solid brush in another colour makes both true, while a
// change of kind with the default colour is noticed only here.
bool TKestGridViewOptions::IsGridLineBrushStored() const { return !IsDefaultBrush(FGridLineBrush, DefaultGridLineColor); }
bool TKestGridViewOptions::IsGridLineStrokeDashStored() const { return FGridLineStrokeDash != TStrokeDash::Solid; }
bool TKestGridViewOptions::IsScrollBarsStored() const { return FScrollBars != ScrollAuto; }
bool TKestGridViewOptions::IsGroupsHeaderStored() const { return !FGroupsHeader; }
bool TKestGridViewOptions::IsColumnTextColorStored() const { return GetColumnTextColor() != 0; }
bool TKestGridViewOptions::IsZoomEnabledStored() const { return !FZoomEnabled; }
// Compared with a tolerance because the factor is a float, which a conversion from double may
// leave slightly off.
bool TKestGridViewOptions::IsZoomFactorStored() const { return !IsNear(FZoomFactor, 1.0f); }
bool TKestGridViewOptions::IsZoomIndicatorActiveStored() const { return !FZoomIndicatorActive; }
// The default is a solid brush of colour 0. As with the grid lines, the colour rule below looks at
// the colour alone and misses a change of kind.
bool TKestGridViewOptions::IsGroupsHeaderBrushStored() const { return !IsDefaultBrush(FGroupsHeaderBrush, 0); }
bool TKestGridViewOptions::IsGroupsHeaderColorStored() const { return GetGroupsHeaderColor() != 0; }
bool TKestGridViewOptions::IsGroupsHeaderTextColorStored() const
{
    return FGroupsHeaderTextColor != DefaultGroupsHeaderTextColor;
}
bool TKestGridViewOptions::IsGroupsHeaderTextStored() const { return FGroupsHeaderText != DefaultGroupsHeaderText(); }
bool TKestGridViewOptions::IsBackgroundColorStored() const { return GetBackgroundColor() != 0; }
bool TKestGridViewOptions::IsBackgroundBrushStored() const { return !IsDefaultBrush(FBackgroundBrush, 0); }
bool TKestGridViewOptions::IsTransparentBackgroundStored() const { return FTransparentBackground; }
bool TKestGridViewOptions::IsFilterEnabledStored() const { return !FFilterEnabled; }
bool TKestGridViewOptions::IsFilterPanelAutoHideStored() const { return FFilterPanelAutoHide; }
// The default is -1, so a height of 0 counts as an explicit setting.
bool TKestGridViewOptions::IsFilterPanelHeightStored() const { return FFilterPanelHeight != -1; }
bool TKestGridViewOptions::IsScrollRowStyleStored() const { return FScrollRowStyle != ScrollByItem; }
bool TKestGridViewOptions::IsAutoCreateColumnsStored() const { return !FAutoCreateColumns; }
bool TKestGridViewOptions::IsRubberBandSelectionStored() const { return !FRubberBandSelection; }
bool TKestGridViewOptions::IsSelectionPolicyStored() const { return FSelectionPolicy != RowSelection; }
bool TKestGridViewOptions::IsNewRowHighlightEffectStored() const { return FNewRowHighlightEffect != RowFlashEffect; }
bool TKestGridViewOptions::IsNewRowFlashIntervalStored() const
{
    return FNewRowFlashInterval != DefaultNewRowFlashInterval;
}
bool TKestGridViewOptions::IsNewRowOpacityStored() const { return !IsNear(FNewRowOpacity, DefaultNewRowOpacity); }
bool TKestGridViewOptions::IsNewRowTextStored() const { return FNewRowText != DefaultNewRowText(); }

// ---------------------------------------------------------------------------------
// Settings with accessors only

void TKestGridViewOptions::SetColumnsAutoScroll(bool Value)
{
    if (Change(FColumnsAutoScroll, Value))
        DoChange();
}

void TKestGridViewOptions::SetColumnHeight(int Value)
{
    // An explicit height lasts until the next SetColumnFont with a different font, which derives
    // it anew.
    if (Change(FColumnHeight, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetCellHeight(int Value)
{
    if (Change(FCellHeight, Value)) {
        RequestLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetCellPalette(const TKestPalette &Value)
{
    // The palette is stored without a comparison, so OnChange follows each call.
    FCellPalette = Value;
    DoChange();
}

void TKestGridViewOptions::SetSortEnabled(bool Value)
{
    if (!Change(FSortEnabled, Value))
        return;
    // Only switching off has work to do: the existing sort is dropped. Switching on again does not
    // bring the former sort rules back.
    if (!Value)
        if (TKestGridModelController *Controller = FView->GetModelController()) {
            Controller->ClearSorting();
            // The rows follow the rules only after a refresh.
            Controller->Refresh();
        }
    DoChange();
}

void TKestGridViewOptions::SetGroupSortEnabled(bool Value)
{
    if (!Change(FGroupSortEnabled, Value))
        return;
    // As with sorting, the grouping is cleared only when the option goes off, and it is not
    // restored later. The view's own group list is cleared even when there is no controller.
    if (!Value) {
        // The grouped columns leave the view's group list too, so the group panel and
        // the columns do not go on showing a grouping the controller no longer has.
        FView->BeginUpdate();
        FView->ClearGrouping();
        if (TKestGridModelController *Controller = FView->GetModelController()) {
            Controller->ClearGrouping();
            Controller->Refresh();
        }
        // Closes the BeginUpdate above and must run with or without a controller, so it stands
        // outside the inner condition. OnChange comes after it, when view and controller agree
        // again.
        FView->EndUpdate();
    }
    DoChange();
}

void TKestGridViewOptions::SetModelDecoration(bool Value)
{
    // Needs only a repaint of the layout primitive, as no layout is requested for it.
    if (Change(FModelDecoration, Value)) {
        RepaintLayout();
        DoChange();
    }
}

void TKestGridViewOptions::SetBorderWidth(int Value)
{
    if (!Change(FBorderWidth, Value))
        return;
    // Choosing a width by hand ends the styled border. The flag is cleared only when the width
    // really changes, because an equal value has already returned above.
    FBorderStyled = false;
    UpdateBorder();
    DoChange();
}

void TKestGridViewOptions::SetBorderColor(TAlphaColor Value)
{
    if (Change(FBorderColor, Value)) {
        UpdateBorder();
        DoChange();
    }
}

void TKestGridViewOptions::SetBorderStyled(bool Value)
{
    // UpdateBorder passes on width and colour but not this flag, so the layout receives the same
    // two values as before.
    if (Change(FBorderStyled, Value)) {
        UpdateBorder();
        DoChange();
    }
}

void TKestGridViewOptions::SetDragEnabled(bool Value)
{
    // Stored without a comparison, as in the drop and cell button setters below: OnChange is
    // raised even for an unchanged value.
    FDragEnabled = Value;
    DoChange();
}

void TKestGridViewOptions::SetDropEnabled(bool Value)
{
    FDropEnabled = Value;
    DoChange();
}

void TKestGridViewOptions::SetCellButtonAutoRaise(bool Value)
{
    FCellButtonAutoRaise = Value;
    RepaintLayout();
    DoChange();
}

void TKestGridViewOptions::SetCellButtonWidth(int Value)
{
    FCellButtonWidth = Value;
    // Feeds the layout its current rectangle as if it had changed, which makes it lay itself out
    // again at once without going through RequestLayout.
    if (TKestGridViewGraphic *Layout = FView->GetLayout())
        Layout->RectChangedEvent(Layout->GetRect());
    DoChange();
}

// ---------------------------------------------------------------------------------
// Queries and hooks

bool TKestGridViewOptions::IsMultiSelect() const
{
    return FSelectionPolicy == MultiRowSelection || FSelectionPolicy == MultiCellSelection;
}

int TKestGridViewOptions::GetDefaultCellHeight() const
{
    // A positive explicit height wins. Otherwise the height is that of the cell font plus 4, so a
    // font height of 17 gives 21. The grid's metrics measure the font when there is a grid, Qt's
    // own font metrics when not. The zoom is not applied here.
    if (FCellHeight > 0)
        return FCellHeight;
    const TKestCustomDataGrid *Grid = FView->GetGrid();
    return (Grid ? Grid->GetMetrics()->FontHeight(FCellFont) : QFontMetrics(FCellFont).height()) + 4;
}

// Copies through the setters, so layout requests, repaints and side effects such as clearing the
// sort happen as for single changes. Colours held in a brush travel with the brush. OnChange is
// not copied; this object's own handler hears of the changes. A new option must be added here by
// hand, or it is silently left out.
void TKestGridViewOptions::Assign(const TKestGridViewOptions &Source)
{
    if (&Source == this)
        return;
    // Brackets the whole copy so that the view can treat the changes as one update; it has to be
    // matched by the EndUpdate at the end.
    FView->BeginUpdate();
    SetFieldChooserEnabled(Source.FFieldChooserEnabled);
    SetAlternatingRowColors(Source.FAlternatingRowColors);
    SetGridLines(Source.FGridLines);
    SetGridLineWidth(Source.FGridLineWidth);
    SetGridLineBrush(Source.FGridLineBrush);
    SetGridLineStrokeDash(Source.FGridLineStrokeDash);
    SetScrollBars(Source.FScrollBars);
    SetGroupsHeader(Source.FGroupsHeader);
    SetColumnFont(Source.FColumnFont);
    SetColumnTextColor(Source.GetColumnTextColor());
    SetCellFont(Source.FCellFont);
    SetZoomEnabled(Source.FZoomEnabled);
    SetZoomFactor(Source.FZoomFactor);
    SetZoomIndicatorActive(Source.FZoomIndicatorActive);
    SetGroupsHeaderBrush(Source.FGroupsHeaderBrush);
    SetGroupsHeaderTextColor(Source.FGroupsHeaderTextColor);
    SetGroupsHeaderTextFont(Source.FGroupsHeaderTextFont);
    SetGroupsHeaderText(Source.FGroupsHeaderText);
    SetGroupsHeaderHeight(Source.FGroupsHeaderHeight);
    SetBackgroundBrush(Source.FBackgroundBrush);
    SetTransparentBackground(Source.FTransparentBackground);
    SetFilterEnabled(Source.FFilterEnabled);
    SetFilterPanelAutoHide(Source.FFilterPanelAutoHide);
    SetFilterPanelHeight(Source.FFilterPanelHeight);
    SetScrollRowStyle(Source.FScrollRowStyle);
    SetAutoCreateColumns(Source.FAutoCreateColumns);
    SetRubberBandSelection(Source.FRubberBandSelection);
    SetSelectionPolicy(Source.FSelectionPolicy);
    SetNewRowHighlightEffect(Source.FNewRowHighlightEffect);
    SetNewRowFlashInterval(Source.FNewRowFlashInterval);
    SetNewRowOpacity(Source.FNewRowOpacity);
    SetNewRowText(Source.FNewRowText);
    SetColumnsAutoScroll(Source.FColumnsAutoScroll);
    // Must follow SetColumnFont, which overwrites the column height with the rounded font size. In
    // the reverse order the source's explicit height would be lost.
    SetColumnHeight(Source.FColumnHeight);
    SetCellHeight(Source.FCellHeight);
    SetCellPalette(Source.FCellPalette);
    SetSortEnabled(Source.FSortEnabled);
    SetGroupSortEnabled(Source.FGroupSortEnabled);
    SetModelDecoration(Source.FModelDecoration);
    SetBorderWidth(Source.FBorderWidth);
    SetBorderColor(Source.FBorderColor);
    // Must follow SetBorderWidth, because a changed width clears the styled flag. Copied earlier,
    // a true flag from the source would be reset.
    SetBorderStyled(Source.FBorderStyled);
    SetDragEnabled(Source.FDragEnabled);
    SetDropEnabled(Source.FDropEnabled);
    SetCellButtonAutoRaise(Source.FCellButtonAutoRaise);
    SetCellButtonWidth(Source.FCellButtonWidth);
    FView->EndUpdate();
}

// ---------------------------------------------------------------------------------
// Form descriptions set the published properties as View.Options.Xxx. The options are
// created by their view only, so the class has no factory of its own.

void RegisterGridViewOptionsClass()
{
    // The initializer of a function-local static runs once, also with several threads, so further
    // calls to this function do nothing. Should it throw, the next call tries again.
    static const bool Registered = [] {
        using T = TKestGridViewOptions;
        // The registered factory only throws, as options without a view cannot work. The
        // registration serves to look up properties by name. The property and enum names are what
        // form descriptions contain, so renaming one here breaks descriptions that use it. The two
        // Float entries go through lambdas because their setters take a float while the registry
        // delivers a double.
        RegisterClass<T>(QStringLiteral("TKestGridViewOptions"), []() -> std::unique_ptr<T> {
            throw EPropertyError(QStringLiteral("TKestGridViewOptions belongs to a view: set View.Options values"));
        })
            .Boolean(QStringLiteral("FieldChooserEnabled"), &T::SetFieldChooserEnabled)
            .Boolean(QStringLiteral("AlternatingRowColors"), &T::SetAlternatingRowColors)
            .Enum<TKestGridLinesStyle>(QStringLiteral("GridLines"), &T::SetGridLines,
                                       {{QStringLiteral("LinesNone"), LinesNone},
                                        {QStringLiteral("LinesBoth"), LinesBoth},
                                        {QStringLiteral("LinesBoth2D"), LinesBoth2D},
                                        {QStringLiteral("LinesHorizontal"), LinesHorizontal},
                                        {QStringLiteral("LinesHorizontal2D"), LinesHorizontal2D},
                                        {QStringLiteral("LinesVertical"), LinesVertical}})
            .Color(QStringLiteral("GridLineColor"), &T::SetGridLineColor)
            .Integer(QStringLiteral("GridLineWidth"), &T::SetGridLineWidth)
            .Enum<TStrokeDash>(QStringLiteral("GridLineStrokeDash"), &T::SetGridLineStrokeDash,
                               {{QStringLiteral("Solid"), TStrokeDash::Solid},
                                {QStringLiteral("Dash"), TStrokeDash::Dash},
                                {QStringLiteral("Dot"), TStrokeDash::Dot},
                                {QStringLiteral("DashDot"), TStrokeDash::DashDot},
                                {QStringLiteral("DashDotDot"), TStrokeDash::DashDotDot},
                                {QStringLiteral("Custom"), TStrokeDash::Custom}})
            .Enum<TKestGridScrollBarsMode>(QStringLiteral("ScrollBars"), &T::SetScrollBars,
                                           {{QStringLiteral("ScrollNone"), ScrollNone},
                                            {QStringLiteral("ScrollBoth"), ScrollBoth},
                                            {QStringLiteral("ScrollHorizontal"), ScrollHorizontal},
                                            {QStringLiteral("ScrollVertical"), ScrollVertical},
                                            {QStringLiteral("ScrollAuto"), ScrollAuto}})
            .Boolean(QStringLiteral("GroupsHeader"), &T::SetGroupsHeader)
            .Color(QStringLiteral("ColumnTextColor"), &T::SetColumnTextColor)
            .Boolean(QStringLiteral("ZoomEnabled"), &T::SetZoomEnabled)
            .Float(QStringLiteral("ZoomFactor"), [](T &Options, double Value) { Options.SetZoomFactor(float(Value)); })
            .Boolean(QStringLiteral("ZoomIndicatorActive"), &T::SetZoomIndicatorActive)
            .Color(QStringLiteral("GroupsHeaderColor"), &T::SetGroupsHeaderColor)
            .Color(QStringLiteral("GroupsHeaderTextColor"), &T::SetGroupsHeaderTextColor)
            .String(QStringLiteral("GroupsHeaderText"), &T::SetGroupsHeaderText)
            .Integer(QStringLiteral("GroupsHeaderHeight"), &T::SetGroupsHeaderHeight)
            .Color(QStringLiteral("BackgroundColor"), &T::SetBackgroundColor)
            .Boolean(QStringLiteral("TransparentBackground"), &T::SetTransparentBackground)
            .Boolean(QStringLiteral("FilterEnabled"), &T::SetFilterEnabled)
            .Boolean(QStringLiteral("FilterPanelAutoHide"), &T::SetFilterPanelAutoHide)
            .Integer(QStringLiteral("FilterPanelHeight"), &T::SetFilterPanelHeight)
            .Enum<TKestGridScrollItemStyle>(QStringLiteral("ScrollRowStyle"), &T::SetScrollRowStyle,
                                            {{QStringLiteral("ScrollByItem"), ScrollByItem},
                                             {QStringLiteral("ScrollByPixel"), ScrollByPixel}})
            .Boolean(QStringLiteral("AutoCreateColumns"), &T::SetAutoCreateColumns)
            .Boolean(QStringLiteral("RubberBandSelection"), &T::SetRubberBandSelection)
            .Enum<TKestGridSelectionPolicy>(QStringLiteral("SelectionPolicy"), &T::SetSelectionPolicy,
                                            {{QStringLiteral("IgnoreSelection"), IgnoreSelection},
                                             {QStringLiteral("RowSelection"), RowSelection},
                                             {QStringLiteral("CellSelection"), CellSelection},
                                             {QStringLiteral("MultiRowSelection"), MultiRowSelection},
                                             {QStringLiteral("MultiCellSelection"), MultiCellSelection}})
            .Enum<TKestGridRowHighlightEffect>(QStringLiteral("NewRowHighlightEffect"), &T::SetNewRowHighlightEffect,
                                               {{QStringLiteral("RowFlashEffect"), RowFlashEffect},
                                                {QStringLiteral("RowAlphaEffect"), RowAlphaEffect}})
            .Integer(QStringLiteral("NewRowFlashInterval"), &T::SetNewRowFlashInterval)
            .Float(QStringLiteral("NewRowOpacity"), [](T &Options, double Value) { Options.SetNewRowOpacity(float(Value)); })
            .String(QStringLiteral("NewRowText"), &T::SetNewRowText);
        return true;
    }();
    (void)Registered;
}

namespace {
// Triggers the registration during static initialization, before main. The order across source
// files is not fixed at that stage, so the registry must be usable on first access. Code that
// needs the class earlier can call the function itself without registering twice.
const bool OptionsRegistered = (RegisterGridViewOptionsClass(), true);
} // namespace
