/*
 * Supplies the grid's icons and brushes, placing the grid's own choices around those of the base
 * theme manager. Icons come from the base first and from the named grid resources second, while
 * brushes work the other way round: a brush stored in the root view's options wins over the
 * theme's. A change of shade goes to the base and then makes the root view refresh itself.
 */
#include "KestGridThemeManager.h"

#include <array>

#include "KestDataGrid.h"
#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestResources.h"

namespace {

// Resource names by icon kind; the title-bar kinds (22 to 25) belong to the base.
constexpr std::array<const char *, TKestThemeManager::IconKindCount> IconNames = {
    "grid_quickbutton_png",
    "grid_focusrowselect_png",
    "grid_filter_png",
    "grid_filter_over_png",
    "grid_menu_button_icon_png",
    "grid_sort_indicator_asc_png",
    "grid_sort_indicator_desc_png",
    "grid_sort_indicator_menu_asc_png",
    "grid_sort_indicator_menu_desc_png",
    "grid_frozen_pin_on_png",
    "grid_frozen_pin_off_png",
    "grid_frozen_place_top_png",
    "grid_frozen_place_bottom_png",
    "grid_dragdrop_icon_png",
    "grid_rowedit_icon_png",
    "grid_rowedit_modify_icon_png",
    "grid_rowedit_valid_icon_png",
    "grid_zoom_in_icon_png",
    "grid_zoom_out_icon_png",
    "grid_newrow_icon_png",
    "grid_text_btn_png",
    "grid_clear_btn_png",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "grid_choice_btn_png",
    "grid_settings_btn_png",
    "grid_select_btn_png",
    "grid_fieldchooser_icon_png",
    "grid_groupbybox_icon_png",
    "grid_groupbyfield_icon_png",
    "grid_align_left_icon_png",
    "grid_align_center_icon_png",
    "grid_align_right_icon_png",
    "grid_fixed_left_icon_png",
    "grid_fixed_right_icon_png",
};

} // namespace

TKestGridThemeManager::TKestGridThemeManager(TKestCustomDataGrid &Grid) : FGrid(&Grid) {}

QString TKestGridThemeManager::IconResourceName(IconKind Kind)
{
    // The range check must come before the lookup, since a kind past the table would read beyond
    // the array; kinds with a null entry also give an empty name.
    if (Kind >= IconNames.size() || !IconNames[Kind])
        return QString();
    return QString::fromLatin1(IconNames[Kind]);
}

QImage TKestGridThemeManager::CreateIconBitmap(IconKind Kind)
{
    // A non-null image from the base wins, so the resource table is consulted only for kinds the
    // base does not draw.
    QImage Result = TKestThemeManager::CreateIconBitmap(Kind);
    if (!Result.isNull())
        return Result;
    const QString Name = IconResourceName(Kind);
    // A kind without a name gives a null image and never reaches the resource loader.
    return Name.isEmpty() ? QImage() : LoadDataGridBitmap(Name);
}

void TKestGridThemeManager::SetShadePalette(const TKestPalette &Palette)
{
    // The base takes the palette before the view is told, so that the refresh does not run ahead
    // of the new shade.
    TKestThemeManager::SetShadePalette(Palette);
    ShadeChanged();
}

void TKestGridThemeManager::SetShadeBackground(const QImage &Background)
{
    // Same order as for the palette: first the base, then the refresh.
    TKestThemeManager::SetShadeBackground(Background);
    ShadeChanged();
}

void TKestGridThemeManager::ShadeChanged()
{
    // A grid without a root view has nothing to refresh.
    if (TKestGridViewBase *View = FGrid->GetRootView()) {
        View->RequestUpdateLayout(0);
        View->UpdateActionIcons();
    }
}

const TKestGridViewOptions *TKestGridThemeManager::ViewOptions() const
{
    // Looked up on every call and not kept, so the brushes follow the grid when its root view
    // changes.
    const TKestGridViewBase *View = FGrid->GetRootView();
    return View ? View->GetOptions() : nullptr;
}

const TBrush &TKestGridThemeManager::GetGridBackgroundBrush() const
{
    // The stored flag decides, not the brush itself; without a view or a stored brush the theme's
    // brush is used.
    if (const TKestGridViewOptions *Options = ViewOptions(); Options && Options->IsBackgroundBrushStored())
        return Options->GetBackgroundBrush();
    return TKestThemeManager::GetGridBackgroundBrush();
}

const TBrush &TKestGridThemeManager::GetGridLineBrush() const
{
    if (const TKestGridViewOptions *Options = ViewOptions(); Options && Options->IsGridLineBrushStored())
        return Options->GetGridLineBrush();
    return TKestThemeManager::GetGridLineBrush();
}

const TBrush &TKestGridThemeManager::GetGridHeaderBrush() const
{
    // The grid header takes its override from the groups header brush of the options.
    if (const TKestGridViewOptions *Options = ViewOptions(); Options && Options->IsGroupsHeaderBrushStored())
        return Options->GetGroupsHeaderBrush();
    return TKestThemeManager::GetGridHeaderBrush();
}
