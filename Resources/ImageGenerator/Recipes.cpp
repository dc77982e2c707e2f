/*
 * Holds the fixed list that ties image names to sizes and drawing functions, and searches it. The
 * generator calls FindRecipe for each name on its command line and stops with an error when there
 * is no row. A new image needs a drawing declared in Painters.h and a row here.
 */
#include "Painters.h"

#include <iterator>

namespace {

using namespace Glyphs;
using namespace Decorations;

// The glyph rows use the size of the grid their function draws in (16, or 11, 12 and 18 for the
// box, tab and title bar glyphs). One unit is then one pixel, and strokes centred on x.5 stay
// crisp; another size would blur them. A function may appear in several rows, as Cross and Logo
// do.
const TImageRecipe Recipes[] = {
    {"acrylic_noise_png", 64, 64, AcrylicNoise},
    {"glass_background_png", 16, 16, Glass},
    {"glass_background_rounded_png", 24, 24, GlassRounded},
    {"selected_background_png", 16, 16, Selected},
    {"selected_background_over_png", 16, 16, SelectedOver},
    {"topheader_png", 64, 80, TopHeader},
    {"vorlanlogo32x32_png", 32, 32, Logo},
    {"vorlanlogo64x64_png", 64, 64, Logo},
    {"grid_quickbutton_png", 16, 16, QuickButton},
    {"grid_focusrowselect_png", 16, 16, FocusRowSelect},
    {"grid_filter_png", 16, 16, Filter},
    {"grid_filter_over_png", 16, 16, FilterBold},
    {"grid_menu_button_icon_png", 16, 16, ColumnMenu},
    {"grid_sort_indicator_asc_png", 16, 16, SortAsc},
    {"grid_sort_indicator_desc_png", 16, 16, SortDesc},
    {"grid_sort_indicator_menu_asc_png", 16, 16, SortMenuAsc},
    {"grid_sort_indicator_menu_desc_png", 16, 16, SortMenuDesc},
    {"grid_frozen_pin_on_png", 16, 16, PinOn},
    {"grid_frozen_pin_off_png", 16, 16, PinOff},
    {"grid_frozen_place_top_png", 16, 16, PlaceTop},
    {"grid_frozen_place_bottom_png", 16, 16, PlaceBottom},
    {"grid_dragdrop_icon_png", 16, 16, DragDrop},
    {"grid_rowedit_icon_png", 16, 16, RowEdit},
    {"grid_rowedit_modify_icon_png", 16, 16, RowEditModify},
    {"grid_rowedit_valid_icon_png", 16, 16, RowEditValid},
    {"grid_zoom_in_icon_png", 16, 16, ZoomIn},
    {"grid_zoom_out_icon_png", 16, 16, ZoomOut},
    {"grid_newrow_icon_png", 16, 16, NewRow},
    {"grid_text_btn_png", 16, 16, TextButton},
    {"grid_clear_btn_png", 16, 16, Cross},
    {"grid_choice_btn_png", 16, 16, Choice},
    {"grid_settings_btn_png", 16, 16, Settings},
    {"grid_select_btn_png", 16, 16, Select},
    {"grid_fieldchooser_icon_png", 16, 16, FieldChooser},
    {"grid_fieldchooser_button_icon_png", 16, 16, FieldChooserButton},
    {"grid_groupbybox_icon_png", 16, 16, GroupByBox},
    {"grid_groupbyfield_icon_png", 16, 16, GroupByField},
    {"grid_align_left_icon_png", 16, 16, AlignLeft},
    {"grid_align_center_icon_png", 16, 16, AlignCenter},
    {"grid_align_right_icon_png", 16, 16, AlignRight},
    {"grid_fixed_left_icon_png", 16, 16, FixedLeft},
    {"grid_fixed_right_icon_png", 16, 16, FixedRight},
    {"grid_cbimageicon_png", 16, 16, ImageItem},
    {"grid_cbtexticon_png", 16, 16, TextItem},
    {"grid_arrow_png", 16, 16, ArrowDown},
    {"gridcross_png", 16, 16, Cross},
    {"gridoffice11plus_png", 11, 11, Plus},
    {"gridoffice11minus_png", 11, 11, Minus},
    {"grid_header_tab_close_png", 12, 12, TabClose},
    {"grid_header_tab_close_over_png", 12, 12, TabCloseOver},
    {"grid_header_tab_close_press_png", 12, 12, TabClosePress},
    {"titlebar_close-18x18_png", 18, 18, TitleClose},
    {"titlebar_pin-18x18_png", 18, 18, TitlePin},
    {"titlebar_pinned-18x18_png", 18, 18, TitlePinned},
    {"indicator_arrowdown-18x18_png", 18, 18, TitleMenu},
    {"summaryMenuSum_png", 16, 16, SummarySum},
    {"summaryMenuAvg_png", 16, 16, SummaryAvg},
    {"summaryMenuCount_png", 16, 16, SummaryCount},
    {"summaryMenuMax_png", 16, 16, SummaryMax},
    {"summaryMenuMin_png", 16, 16, SummaryMin},
};

} // namespace

// Compares the whole name, case included, row by row. The first match wins, so a second row with
// the same name would never be reached. The result points into the static table: it stays valid
// while the program runs and must not be deleted.
const TImageRecipe *FindRecipe(const QString &Name)
{
    for (const TImageRecipe &Recipe : Recipes)
        if (Name == QLatin1String(Recipe.Name))
            return &Recipe;
    // The generator's main reports this as a missing drawing and returns 1.
    return nullptr;
}
