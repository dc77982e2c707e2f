/*
 * Carries out changes to the table view's settings and derives group palettes and default row
 * heights from them. Setters that skip an unchanged value go through Change; the others store and
 * notify unconditionally. Many settings that affect geometry end in LayoutChanged, which requests
 * the layout before raising the notification. Depth palettes are computed on first use and kept
 * until cleared, while default heights are worked out again on each call from an explicit height
 * or from measured text. Registration binds property names to the same setters, so a value set by
 * name has the same side effects as a direct call.
 */
#include "KestGridTableViewOptions.h"

#include "KestClassRegistry.h"
#include "KestDataGrid.h"
#include "KestGridColumnBase.h"
#include "KestGridTableHeader.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestGridPanels.h"

namespace {

// Compares before assigning and tells the caller whether the field really changed. Callers use the
// result to skip layout and notification, which also ends a loop where a change handler sets the
// same value again.
template <typename T>
bool Change(T &Field, const T &Value)
{
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

} // namespace

TKestGridTableViewOptions::TKestGridTableViewOptions(TKestGridViewBase *View) : TKestGridViewOptions(View)
{
}

TKestGridTableViewOptions::~TKestGridTableViewOptions() = default;

TKestGridTableView *TKestGridTableViewOptions::TableView() const
{
    // Gives null when the view is not a table view, so callers have to test the result.
    return dynamic_cast<TKestGridTableView *>(GetView());
}

void TKestGridTableViewOptions::LayoutChanged()
{
    // The request comes before the notification, so a change handler already runs with the
    // relayout asked for.
    RequestLayout();
    DoChange();
}

// --- published properties ------------------------------------------------------------

void TKestGridTableViewOptions::SetColumnAutoWidth(bool Value)
{
    if (!Change(FColumnAutoWidth, Value))
        return;
    // The view is dereferenced here, so it must exist. The request is made inside InViewUpdate,
    // and the notification follows after that call has returned.
    InViewUpdate(*GetView(), [&] { RequestLayout(); });
    DoChange();
}

void TKestGridTableViewOptions::SetColumnsHeader(bool Value)
{
    if (!Change(FColumnsHeader, Value))
        return;
    // Showing every shown column again rebuilds its header cell's state.
    TKestGridViewBase *View = GetView();
    // The new flag is stored before this loop, so whatever SetColumnVisible rebuilds can already
    // read it. Hidden columns are skipped, because passing true for them would make them appear.
    for (int Index = 0; Index < View->GetColumnCount(); ++Index) {
        TKestGridColumnBase *Column = View->GetColumn(Index);
        if (View->IsColumnVisible(Column))
            View->SetColumnVisible(Column, true);
    }
    LayoutChanged();
}

void TKestGridTableViewOptions::SetColumnsQuickMenuVisible(bool Value)
{
    // Stored and announced without a comparison or a layout request, so setting the same value
    // again still notifies.
    FColumnsQuickMenuVisible = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetColumnsQuickCustomization(bool Value)
{
    FColumnsQuickCustomization = Value;
    LayoutChanged();
}

void TKestGridTableViewOptions::SetColumnsQuickCustomizationMaxDropDownCount(int Value)
{
    // The count is kept here even when there is no table view or header yet. If a header exists,
    // its quick button is updated at once, since no relayout is requested that could carry the
    // value over.
    FColumnsDropDownCount = Value;
    if (TKestGridTableView *View = TableView())
        if (TKestGridTableHeaderGraphic *Header = View->TableHeader())
            Header->QuickColumnButton()->SetDropDownCount(Value);
    DoChange();
}

void TKestGridTableViewOptions::SetRowsQuickSelection(bool Value)
{
    if (Change(FRowsQuickSelection, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetRowFrozenButtonVisible(bool Value)
{
    FRowFrozenButtonVisible = Value;
    LayoutChanged();
}

void TKestGridTableViewOptions::SetFrozenPlaceQuickSelection(bool Value)
{
    if (Change(FFrozenPlaceQuickSelection, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetRowAutoHeight(bool Value)
{
    // The IsRowAutoHeight hook answers from this field, so it has to be stored before the layout
    // is requested.
    if (Change(FRowAutoHeight, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetMainMenuEnabled(bool Value)
{
    FMainMenuEnabled = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetSummaryMenuEnabled(bool Value)
{
    FSummaryMenuEnabled = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetFocusFollowsMouse(bool Value)
{
    FFocusFollowsMouse = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetFastScrollEffect(bool Value)
{
    if (Change(FFastScrollEffect, Value))
        DoChange();
}

void TKestGridTableViewOptions::SetMoveLastColumn(bool Value)
{
    if (Change(FMoveLastColumn, Value))
        DoChange();
}

void TKestGridTableViewOptions::SetNewRowPlace(TKestGridNewRowPlace Value)
{
    // IsNewRowAvailable is derived from this place: NewRowNone means no new row, and either other
    // value makes one available. Moving between top and bottom therefore changes only the layout,
    // not the availability.
    if (Change(FNewRowPlace, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetGroupSummaryPlace(TKestGridGroupSummaryPlace Value)
{
    if (Change(FGroupSummaryPlace, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetGroupRowFont(const QFont &Value)
{
    if (Change(FGroupRowFont, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetGroupRowHeight(int Value)
{
    if (Change(FGroupRowHeight, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetGroupRowStyle(TKestGridGroupRowStyle Value)
{
    // The style is stored before the presets are applied. The nested setters can raise
    // notifications of their own, so one style change may reach a handler several times, each time
    // with the new style already readable. The comparison above them keeps a repeated style from
    // overwriting presets the user has since adjusted.
    if (!Change(FGroupRowStyle, Value))
        return;
    if (Value == GroupMicrosoftOutlook) {
        SetGridLines(LinesHorizontal);
        SetGridLineColor(CompactGridLineColor);
        SetAlternatingRowColors(false);
        SetColumnsQuickCustomization(false);
        SetBackgroundColor(CompactBackgroundColor);
    } else {
        // This branch sets two values only. Grid lines, their colour and the background colour
        // keep whatever they hold, including what the other style gave them.
        SetAlternatingRowColors(true);
        SetColumnsQuickCustomization(true);
    }
    // Requested after the last preset, so the style itself gets its relayout and notification even
    // if the preset setters found nothing to change.
    LayoutChanged();
}

void TKestGridTableViewOptions::SetFooterSummaryVisible(bool Value)
{
    if (Change(FFooterSummaryVisible, Value))
        LayoutChanged();
}

void TKestGridTableViewOptions::SetDecorateSelection(bool Value)
{
    if (Change(FDecorateSelection, Value))
        LayoutChanged();
}

// --- settings with accessors only ----------------------------------------------------

void TKestGridTableViewOptions::SetColumnHeaderHints(bool Value)
{
    FColumnHeaderHints = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetFixedSeparatorColor(TAlphaColor Value)
{
    FFixedSeparatorColor = Value;
    // The separator setters ask for RepaintLayout instead of RequestLayout, and do so even for an
    // unchanged value.
    RepaintLayout();
    DoChange();
}

void TKestGridTableViewOptions::SetFixedSeparatorWidth(int Value)
{
    FFixedSeparatorWidth = Value;
    RepaintLayout();
    DoChange();
}

void TKestGridTableViewOptions::SetColumnHidingEnabled(bool Value)
{
    FIsColumnHidingEnabled = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetColumnMovingEnabled(bool Value)
{
    FIsColumnMovingEnabled = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetColumnHidingOnGroupingEnabled(bool Value)
{
    FIsColumnHidingOnGroupingEnabled = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetColumnHorSizingEnabled(bool Value)
{
    FIsColumnHorSizingEnabled = Value;
    DoChange();
}

void TKestGridTableViewOptions::SetGroupingEnabled(bool Value)
{
    // The flag goes first, so code reached through ClearGrouping already sees grouping as
    // disabled. The notification comes last, when the groups have been cleared.
    FIsGroupingEnabled = Value;
    if (!Value)
        GetView()->ClearGrouping();
    DoChange();
}

// --- group palettes --------------------------------------------------------------------

const TKestPalette &TKestGridTableViewOptions::GetGroupPalette(int Depth)
{
    // A stored palette wins, whether it was computed here earlier or given through
    // SetGroupPalette.
    const auto It = FGroupPalette.find(Depth);
    if (It != FGroupPalette.end())
        return It->second;
    TKestPalette Palette;
    // Without a grid the default-constructed palette is the base for the shading.
    if (const TKestCustomDataGrid *Grid = GetView()->GetGrid())
        Palette = Grid->GetPalette();
    // The double modulo keeps negative depths in range, because % in C++ takes the sign of the
    // dividend. Depth 7 gives 2 and a factor of 130; depth -1 gives -1, then 4, and a factor of
    // 150. Depths 0 and 5 share 110, so the shades repeat every five levels.
    const double Factor = (((Depth % 5) + 5) % 5) * 10 + 110;
    const TAlphaColor Dark = Palette.GetDark();
    // A light colour is darkened and a dark one lightened, so the shade moves away from its own
    // end of the scale under both light and dark themes.
    const TAlphaColor Shaded = IsLightColor(Dark) ? DarkerColor(Dark, Factor) : LighterColor(Dark, Factor);
    Palette.SetColor(TKestPalette::Dark, Shaded);
    // Map nodes do not move on insertion, so the returned reference survives later calls for other
    // depths. ClearGroupPalette ends its life.
    return FGroupPalette.emplace(Depth, Palette).first->second;
}

void TKestGridTableViewOptions::SetGroupPalette(int Depth, const TKestPalette &Palette)
{
    // Replaces a computed palette as well. An existing entry is assigned in place, so a reference
    // returned earlier for this depth shows the new colours.
    FGroupPalette[Depth] = Palette;
    DoChange();
}

void TKestGridTableViewOptions::ClearGroupPalette()
{
    // With nothing stored there is nothing to announce, so a clear on an empty map raises no
    // notification.
    if (FGroupPalette.empty())
        return;
    FGroupPalette.clear();
    DoChange();
}

// --- derived heights -------------------------------------------------------------------

int TKestGridTableViewOptions::GetDefaultCellHeight() const
{
    // An explicit height is scaled in double and rounded once at the end: 23 at a length scale of
    // 1.5 gives 34.5, which half-even rounding takes to 34.
    if (GetCellHeight() > 0)
        return RoundHalfEven(GetCellHeight() * double(GetLengthScale()));
    const TKEstGridMetrics *Metrics = GridMetricsOf(GetView());
    if (!Metrics)
        return TKestGridViewOptions::GetDefaultCellHeight();
    // The sample has a capital and a descender, so the measured height covers the full extent of
    // ordinary text. The zoom factor is passed in, so the result must not be scaled again.
    return TKestGridTableView::MeasureCellText(*Metrics, nullptr, GetCellFont(), QStringLiteral("Hg"), GetZoomFactor()).cy;
}

int TKestGridTableViewOptions::GetDefaultGroupRowHeight() const
{
    if (FGroupRowHeight > 0)
        return RoundHalfEven(FGroupRowHeight * double(GetLengthScale()));
    // Unlike the cell height, there is no inherited default to fall back on: without metrics the
    // answer is 0, and callers have to cope with it.
    const TKEstGridMetrics *Metrics = GridMetricsOf(GetView());
    if (!Metrics)
        return 0;
    return TKestGridTableView::MeasureCellText(*Metrics, nullptr, FGroupRowFont, QStringLiteral("Hg"), GetZoomFactor()).cy;
}

void TKestGridTableViewOptions::GetZoomedGroupRowFont(QFont &Font) const
{
    Font = FGroupRowFont;
    // QFont reports -1 for the unit its size was not given in, so the two branches are exclusive.
    // Point sizes stay fractional, but pixel sizes are whole numbers and must be rounded: 13
    // pixels at zoom 1.5 gives 19.5 and becomes 20.
    if (Font.pointSizeF() > 0)
        Font.setPointSizeF(Font.pointSizeF() * GetZoomFactor());
    else if (Font.pixelSize() > 0)
        Font.setPixelSize(RoundHalfEven(Font.pixelSize() * double(GetZoomFactor())));
}

void TKestGridTableViewOptions::ToggleGroupFooters()
{
    // Any visible place turns into hidden, and hidden turns into the footer. Toggling twice from
    // GroupSummaryRow therefore ends at GroupSummaryFooter, not back at the row.
    SetGroupSummaryPlace(FGroupSummaryPlace == GroupSummaryHide ? GroupSummaryFooter : GroupSummaryHide);
}

// --- registration ----------------------------------------------------------------------

void RegisterGridTableViewOptionsClass()
{
    // The initializer of a function-local static runs once, even with concurrent first calls, so
    // repeated calls register nothing twice.
    static const bool Registered = [] {
        // The base class is registered first, because the chain below refers to it.
        RegisterGridViewOptionsClass();
        using T = TKestGridTableViewOptions;
        // The factory throws because options cannot exist without a view to pass to their
        // constructor. The registration still needs a factory, and the published setters work on
        // the options a view already has.
        RegisterClass<T>(QStringLiteral("TKestGridTableViewOptions"), []() -> std::unique_ptr<T> {
            throw EPropertyError(QStringLiteral("TKestGridTableViewOptions belongs to a view: set View.Options values"));
        })
            .Base<TKestGridViewOptions>(QStringLiteral("TKestGridViewOptions"))
            .Boolean(QStringLiteral("ColumnAutoWidth"), &T::SetColumnAutoWidth)
            .Boolean(QStringLiteral("ColumnsHeader"), &T::SetColumnsHeader)
            .Boolean(QStringLiteral("ColumnsQuickMenuVisible"), &T::SetColumnsQuickMenuVisible)
            .Boolean(QStringLiteral("ColumnsQuickCustomization"), &T::SetColumnsQuickCustomization)
            .Integer(QStringLiteral("ColumnsQuickCustomizationMaxDropDownCount"),
                     [](T &Options, qint64 Value) { Options.SetColumnsQuickCustomizationMaxDropDownCount(int(Value)); })
            .Boolean(QStringLiteral("RowsQuickSelection"), &T::SetRowsQuickSelection)
            .Boolean(QStringLiteral("FrozenPlaceQuickSelection"), &T::SetFrozenPlaceQuickSelection)
            .Boolean(QStringLiteral("RowFrozenButtonVisible"), &T::SetRowFrozenButtonVisible)
            .Boolean(QStringLiteral("RowAutoHeight"), &T::SetRowAutoHeight)
            .Boolean(QStringLiteral("MainMenuEnabled"), &T::SetMainMenuEnabled)
            .Boolean(QStringLiteral("SummaryMenuEnabled"), &T::SetSummaryMenuEnabled)
            .Boolean(QStringLiteral("FocusFollowsMouse"), &T::SetFocusFollowsMouse)
            .Boolean(QStringLiteral("FastScrollEffect"), &T::SetFastScrollEffect)
            .Boolean(QStringLiteral("MoveLastColumn"), &T::SetMoveLastColumn)
            .Enum<TKestGridNewRowPlace>(QStringLiteral("NewRowPlace"), &T::SetNewRowPlace,
                                        {{QStringLiteral("NewRowNone"), NewRowNone},
                                         {QStringLiteral("NewRowTop"), NewRowTop},
                                         {QStringLiteral("NewRowBottom"), NewRowBottom}})
            .Enum<TKestGridGroupSummaryPlace>(QStringLiteral("GroupSummaryPlace"), &T::SetGroupSummaryPlace,
                                              {{QStringLiteral("GroupSummaryHide"), GroupSummaryHide},
                                               {QStringLiteral("GroupSummaryRow"), GroupSummaryRow},
                                               {QStringLiteral("GroupSummaryFooter"), GroupSummaryFooter}})
            .Integer(QStringLiteral("GroupRowHeight"), [](T &Options, qint64 Value) { Options.SetGroupRowHeight(int(Value)); })
            .Enum<TKestGridGroupRowStyle>(QStringLiteral("GroupRowStyle"), &T::SetGroupRowStyle,
                                          {{QStringLiteral("GroupStandard"), GroupStandard},
                                           {QStringLiteral("GroupMicrosoftOutlook"), GroupMicrosoftOutlook}})
            .Boolean(QStringLiteral("FooterSummaryVisible"), &T::SetFooterSummaryVisible)
            .Boolean(QStringLiteral("DecorateSelection"), &T::SetDecorateSelection);
        return true;
    }();
    (void)Registered;
}
