/*
 * Implements the columns of the table view: width, order and header look for each column, plus
 * sorting, grouping, filtering, summaries, cell buttons and the editor repository for a column
 * bound to model data. Visual order, sorting and grouping are kept by the view and only forwarded
 * here, while the width is stored in the column free of zoom and turned into pixels on demand.
 * Width changes made here pass through a clamp, the store and then the header cell. The cells
 * refer to the repository and the button infos owned by the column, so those are replaced in a
 * fixed order: the cells let go first.
 */
#include "KestGridTableColumn.h"
#include "KestGridTableRowsLayout.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridContracts.h"
#include "KestGridEditorKinds.h"
#include "KestGridFilter.h"
#include "KestGridGroupPanel.h"
#include "KestGridMetrics.h"
#include "KestGridModelDataBinding.h"
#include "KestGridSummary.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableHeader.h"
#include "KestGridViewGraphic.h"
#include "KestTextRoutines.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------
// TKestGridTableColumnBase

TKestGridTableColumnBase::TKestGridTableColumnBase(TKestGridTableView *View, const QString &Caption)
    : TKestGridColumnBase(View, Caption)
{
}

TKestGridTableColumnBase::~TKestGridTableColumnBase() = default;

TKestGridTableView *TKestGridTableColumnBase::GetTableView() const
{
    return static_cast<TKestGridTableView *>(GetView());
}

int TKestGridTableColumnBase::GetVisualIndex() const
{
    KEST_ASSERT(GetView() != nullptr);
    return GetTableView()->GetColumnVisualIndex(this);
}

void TKestGridTableColumnBase::SetVisualIndex(int Index)
{
    KEST_ASSERT(GetView() != nullptr);
    GetTableView()->SetColumnVisualIndex(this, Index);
}

TKestGridColumnFixedKind TKestGridTableColumnBase::GetFixedKind() const
{
    KEST_ASSERT(GetView() != nullptr);
    return GetTableView()->GetColumnFixedKind(this);
}

void TKestGridTableColumnBase::SetFixedKind(TKestGridColumnFixedKind Kind)
{
    KEST_ASSERT(GetView() != nullptr);
    GetTableView()->SetColumnFixedKind(this, Kind);
}

// Writes the field itself, where SetFixedKind only asks the view. The new kind is in place before
// the view is told, so whatever it reads back from the column is current. A column without a view
// just keeps the value.
void TKestGridTableColumnBase::StoreFixedKind(TKestGridColumnFixedKind Kind)
{
    FFixedKind = Kind;
    if (GetView())
        GetTableView()->FixedKindsChanged();
}

// A hidden column is neither first nor last, even when it has no visible neighbour; a column that
// is alone in view is both.
bool TKestGridTableColumnBase::IsShowingFirst() const
{
    return GetTableView()->IsColumnVisible(this) && !GetTableView()->GetPrevVisibleColumn(this);
}

bool TKestGridTableColumnBase::IsShowingLast() const
{
    return GetTableView()->IsColumnVisible(this) && !GetTableView()->GetNextVisibleColumn(this);
}

// The stored width at the zoom factor alone; GetPixelWidth uses the length scale instead. The
// clamping below works on the pixel value, so the two must not be mixed.
float TKestGridTableColumnBase::GetWidth() const
{
    return FWidth * GetView()->GetOptions()->GetZoomFactor();
}

// Takes logical units and hands the view screen pixels. The call goes through the view and not
// straight to ApplyWidth.
void TKestGridTableColumnBase::SetWidth(float Width)
{
    GetTableView()->SetColumnWidth(this, Width * GetView()->GetOptions()->GetScreenScale());
}

float TKestGridTableColumnBase::GetPixelWidth() const
{
    return FWidth * GetView()->GetOptions()->GetLengthScale();
}

// A new limit acts at once: a current width outside it is moved. The two limits are not compared
// with each other here; ClampBetween settles what happens when they cross.
void TKestGridTableColumnBase::SetMinWidth(int Width)
{
    FMinWidth = Width;
    EnsureWidth();
}

void TKestGridTableColumnBase::SetMaxWidth(int Width)
{
    FMaxWidth = Width;
    EnsureWidth();
}

void TKestGridTableColumnBase::EnsureWidth()
{
    // A width within the limits is not stored again: that would only round it once more
    // through the zoom.
    const float Width = GetPixelWidth();
    const float Clamped = ClampWidth(Width);
    // The exact comparison works because the clamp returns a width within the limits unchanged.
    // The header cell is brought up to date on both branches, as StoreWidth does that itself.
    if (Clamped != Width)
        StoreWidth(Clamped);
    else
        UpdateHeaderCellWidth();
}

float TKestGridTableColumnBase::ClampWidth(float Width) const
{
    const TKestGridTableView *View = GetTableView();
    return ClampBetween(Width, View->GetColumnMinWidth(this), View->GetColumnMaxWidth(this));
}

// The minimum is applied first, so the maximum wins when the two clearly cross: width 80 with
// minimum 100 and maximum 50 gives 50. When they differ only by rounding noise the larger one is
// the ceiling: with minimum 100 and maximum 99.9999 the result is 100, not a hair below the
// minimum.
float TKestGridTableColumnBase::ClampBetween(float Width, float Min, float Max)
{
    Width = std::max(Width, Min);
    return std::min(Width, IsNearLimit(Max, Min) ? std::max(Min, Max) : Max);
}

// The tolerance is 1/1024 for small limits and grows with the limit once a millionth of it is
// more, from about 977 up; a limit of 2000 allows 0.002. A fixed tolerance would be too tight for
// the precision of large floats.
bool TKestGridTableColumnBase::IsNearLimit(float Width, float Limit)
{
    return std::abs(Width - Limit) <= std::max(1.0f / 1024, std::abs(Limit) * 1e-6f);
}

// Takes view pixels and is the way to set a width that may lie outside the limits; StoreWidth does
// not check it.
void TKestGridTableColumnBase::ApplyWidth(float Width)
{
    StoreWidth(ClampWidth(Width));
}

// Divides the scale out again, so the column keeps its proportions when the zoom changes. Expects
// a width that is already clamped.
void TKestGridTableColumnBase::StoreWidth(float Width)
{
    FWidth = UnzoomedWidth(Width, GetView()->GetOptions()->GetLengthScale());
    UpdateHeaderCellWidth();
}

// Snaps to 1/4096 of a pixel before rounding, so float noise from scaling back and forth cannot
// tip a half. For example 100.50001 becomes exactly 100.5 and rounds to the even 100, where direct
// rounding would give 101.
int TKestGridTableColumnBase::WholePixels(double ZoomedWidth)
{
    constexpr double Steps = 4096; // far finer than any width a user sets, far coarser than the noise
    return RoundHalfEven(std::nearbyint(ZoomedWidth * Steps) / Steps);
}

void TKestGridTableColumnBase::UpdateHeaderCellWidth()
{
    TKestGridTableColumnGraphic *Cell = HeaderCell();
    if (!Cell)
        return;
    // The width is computed from the stored value each time, not from the cell's last width, so
    // rounding does not add up over repeated updates.
    int CellWidth = WholePixels(double(FWidth) * GetView()->GetOptions()->GetLengthScale());
    // The group indent widens only the header cell. It is not part of the stored width, and
    // GetZoomedRect leaves it out.
    if (GetTableView()->HasGroupIndent(this))
        CellWidth += GetTableView()->GetGroupIndent();
    Cell->SetWidth(CellWidth);
}

// Only the width carries meaning; the height is 0.
TRect TKestGridTableColumnBase::GetZoomedRect() const
{
    return TRect(0, 0, WholePixels(double(FWidth) * GetView()->GetOptions()->GetLengthScale()), 0);
}

TKestGridTableColumnBase *TKestGridTableColumnBase::GetPrevColumn() const
{
    KEST_ASSERT(GetView() != nullptr);
    return GetTableView()->GetSizingNeighbour(this);
}

TKestGridTableColumnBase *TKestGridTableColumnBase::GetMasterColumn()
{
    KEST_ASSERT(GetView() != nullptr);
    return GetTableView()->GetMasterColumn(this);
}

void TKestGridTableColumnBase::SetColumnEditor(TKestGridTableColumnEditor *Editor)
{
    TKestGridTableColumnGraphic *Cell = HeaderCell();
    // The old graphic is deleted while the field still holds the old editor, and the new one is
    // created only after the field holds the new. A null editor just removes the graphic, and
    // without a header cell only the field changes.
    if (FColumnEditor && Cell)
        Cell->DeleteEditorGraphic();
    FColumnEditor = Editor;
    if (FColumnEditor && Cell)
        Cell->CreateEditorGraphic();
}

TKestGridTableColumnGraphic *TKestGridTableColumnBase::HeaderCell() const
{
    // The cast is unchecked: the column's primitive has to be a header cell, which SetHeaderCell
    // ensures by its parameter type.
    return static_cast<TKestGridTableColumnGraphic *>(GetGPrimitive());
}

void TKestGridTableColumnBase::SetHeaderCell(std::unique_ptr<TKestGridTableColumnGraphic> Cell)
{
    SetGPrimitive(std::move(Cell));
}

std::unique_ptr<TKestDragDropObject> TKestGridTableColumnBase::CreateDragObject(const TPoint &Point,
                                                                                TKestGraphicPrimitive *Graphic)
{
    return std::make_unique<TKestGridTableDragColumnObject>(GetTableView(), Point, this, Graphic);
}

void TKestGridTableColumnBase::InitStyleOption(TKestStyleOptionHeader &Option)
{
    TKestCustomDataGrid *Grid = GetView()->GetGrid();
    Option.Init(Grid);
    // The state is built from nothing, so flags left in a reused option do not carry over to this
    // column.
    Option.State = TKestStyleState();
    Option.State.Include(TKestStyleStateFlag::State_Active);
    if (Grid && Grid->isEnabled())
        Option.State.Include(TKestStyleStateFlag::State_Enabled);
    Option.State.Include(TKestStyleStateFlag::State_Horizontal);
    Option.Orientation = TOrientation::Horizontal;
    Option.Icon = GetIcon();
    Option.TextAlignment = GetTextAlignment();
    Option.TextVerticalAlignment = GetTextVerticalAlignment();
    const bool First = IsShowingFirst();
    const bool Last = IsShowingLast();
    Option.Position = First && Last ? TKestStyleSectionPosition::OnlyOneSection
                      : First       ? TKestStyleSectionPosition::Beginning
                      : Last        ? TKestStyleSectionPosition::EndPosition
                                    : TKestStyleSectionPosition::Middle;
    Option.SelectedPosition = TKestStyleSelectedPosition::NotAdjacent;
    if (const TKestGridTableColumnGraphic *Cell = HeaderCell()) {
        // During a drag the pressed cell is drawn raised, although the left button is still down
        // on it.
        const bool Dragging = Grid && Grid->DragDropState() == TKestDragDropState::dragActive;
        Option.State.Include(Cell->IsLeftButtonPressed() && !Dragging ? TKestStyleStateFlag::State_Sunken
                                                                       : TKestStyleStateFlag::State_Raised);
        if (Cell->IsMouseOver())
            Option.State.Include(TKestStyleStateFlag::State_MouseOver);
        Option.Rect = TRect(0, 0, Cell->GetWidth(), Cell->GetHeight());
    } else {
        // Without a header cell there is no size to take, so a fixed rectangle stands in.
        Option.Rect = TRect(0, 0, 30, 24);
    }
    // While a column editor is set it takes the caption's place, so the text is left empty.
    Option.Text = FColumnEditor ? QString() : GetCaption();
    GetStyleOptionFont() = GetView()->GetColumnFont(this);
    Option.Font = GetStyleOptionFont();
    Option.Palette = Grid ? Grid->GetPalette() : TKestPalette();
    const TAlphaColor TextColor = GetView()->GetColumnBrush(this).Color;
    // A brush colour of 0 counts as not set and falls back to the palette's midlight colour.
    Option.Palette.SetColor(TKestPalette::Text, TextColor != 0 ? TextColor : Option.Palette.GetMidlight());
}

// ---------------------------------------------------------------------------------
// TKestGridCellButtonInfo

TKestGridCellButtonInfo::TKestGridCellButtonInfo(TKestGridTableColumn *AColumn, TKestGridCellButtonKind AKind,
                                                 TKestGridCellButtonPosition APosition,
                                                 TKestGridCellButtonActivatePolicy APolicy, const QImage &AIcon,
                                                 int AButtonWidth, const QString &ATitleText)
    : ButtonWidth(AButtonWidth), Column(AColumn), Kind(AKind), Position(APosition), Policy(APolicy), Icon(AIcon),
      TitleText(ATitleText)
{
}

int TKestGridCellButtonInfo::GetButtonWidth() const
{
    TKestGridViewBase *View = Column->GetView();
    const double Scale = View->GetOptions()->GetScreenScale();
    // An explicit width is in logical pixels and must already include any title: 20 at a screen
    // scale of 1.5 gives 30. Only the fallback below adds the title's width itself.
    if (ButtonWidth != -1)
        return RoundHalfEven(Scale * ButtonWidth);
    const int Width = View->GetOptions()->GetCellButtonWidth();
    // The header metric is measured in the view's pixels already.
    int Pixels = RoundHalfEven(Scale * Width);
    if (Width == -1) {
        const TKEstGridMetrics *Metrics = GridMetricsOf(View);
        // With no width set in the options either, the button is as wide as the header metric is
        // high for the column's font. This replaces the value computed from -1 above.
        Pixels = Metrics ? Metrics->column_sizeHint(nullptr, View->GetColumnFont(Column), 1.0, QString()).cy : 0;
    }
    return Pixels + GetTitleWidth();
}

int TKestGridCellButtonInfo::GetTitleWidth() const
{
    if (TitleText.isEmpty())
        return 0;
    const TKestGridViewBase *View = Column->GetView();
    // The 3 extra units are scaled together with the text, so the gap keeps its proportion on
    // dense screens.
    return RoundHalfEven(View->GetOptions()->GetScreenScale() * (TextWidth(TitleText, View->GetOptions()->GetCellFont()) + 3));
}

// ---------------------------------------------------------------------------------
// TKestGridTableColumn

TKestGridTableColumn::TKestGridTableColumn(TKestGridTableView *View, int ModelColumn, const QString &Caption)
    : TKestGridTableColumnBase(View, Caption),
      FDataBinding(std::make_unique<TKestGridModelDataBinding>(View->GetModelController(), ModelColumn))
{
    View->AddToVisualOrder(this);
}

TKestGridTableColumn::~TKestGridTableColumn()
{
    // The summary settings are looked up by the binding's address and the default values by its
    // column, so both are removed while the binding still exists; it is freed with the members
    // afterwards. The view must still be alive here, but its model controller may already be gone.
    FButtons.clear();
    TKestGridTableView *View = GetTableView();
    if (View->GetModelController()) {
        View->FreeFilterDialog();
        View->GetModelController()->RemoveDefaultValues(FDataBinding->GetColumn());
        if (TKestGridSummary *Summary = View->GetModelController()->GetSummary())
            Summary->RemoveForDataBinding(FDataBinding.get());
    }
    FFilterPopup.reset();
    FFilterCondition.reset();
    FEditorRepository.reset();
    View->RemoveFromVisualOrder(this);
}

void TKestGridTableColumn::BeforeDestroy()
{
    // The column leaves the visual order before the base class starts its teardown. The destructor
    // asks for the same removal again, so the view has to accept a column that is no longer in the
    // order.
    GetTableView()->RemoveFromVisualOrder(this);
    TKestGridTableColumnBase::BeforeDestroy();
}

void TKestGridTableColumn::InitStyleOption(TKestStyleOptionHeader &Option)
{
    TKestGridTableColumnBase::InitStyleOption(Option);
    // The indicator names run opposite to the order names: ascending shows SortDown, descending
    // SortUp.
    switch (GetSortOrder()) {
    case SortAscending:
        Option.SortIndicator = TKestStyleSortIndicator::SortDown;
        break;
    case SortDescending:
        Option.SortIndicator = TKestStyleSortIndicator::SortUp;
        break;
    default:
        Option.SortIndicator = TKestStyleSortIndicator::None;
        break;
    }
}

void TKestGridTableColumn::DoClick(const TPointF &, TMouseButton, TShiftState Shift)
{
    DoClick(Shift);
}

// Sorting permissions are checked before anything changes: a refused click leaves the
// current sort as it was.
void TKestGridTableColumn::DoClick(TShiftState Shift)
{
    TKestGridTableView *View = GetTableView();
    // Read before the sorting is cleared below; afterwards an ascending column would look unsorted
    // and could never turn descending.
    const TKestGridSortOrder Current = GetSortOrder();
    const bool Ctrl = Shift.Contains(TShiftStateItem::ssCtrl);
    // Ctrl takes the sort away; otherwise an unsorted or descending column becomes ascending and
    // an ascending one descending.
    const TKestGridSortOrder Order = Ctrl ? SortNone : (Current == SortAscending ? SortDescending : SortAscending);
    const bool GroupsByClick = View->TableOptions()->GetGroupRowStyle() == GroupMicrosoftOutlook && GetGroupIndex() == -1;
    // The permission that counts is the one for the state after the click: a column about to be
    // grouped by it needs the group sort permission, not the plain one. Removing a sort needs
    // neither.
    const bool WillBeGrouped = GroupsByClick || GetGroupIndex() != -1;
    const bool Allowed = WillBeGrouped ? View->GetOptions()->IsGroupSortEnabled() && FGroupSortEnabled
                                       : View->GetOptions()->IsSortEnabled() && FSortEnabled;
    if (Order != SortNone && !Allowed)
        return;
    InViewUpdate(*View, [&] {
        // A plain click replaces the whole sort. Shift keeps the other sorted columns and adds
        // this one, and Ctrl keeps them as well and changes only this column.
        if (!Ctrl && !Shift.Contains(TShiftStateItem::ssShift))
            View->GetModelController()->ClearSorting();
        if (GroupsByClick) {
            // The old grouping goes first, so this column becomes the single group level at index
            // 0.
            View->ClearGrouping();
            SetGroupIndex(0);
        }
        View->SetColumnSortOrder(this, Order, FSortCaseSensitivity, FSortLocaleAware);
        View->GetModelController()->Refresh();
    });
}

bool TKestGridTableColumn::NeedHeaderHints() const
{
    return GetTableView()->TableOptions()->GetColumnHeaderHints();
}

float TKestGridTableColumn::GetLayoutMinWidth() const
{
    float Width = TKestGridTableColumnBase::GetLayoutMinWidth();
    if (HeaderCell()) {
        // The buttons are measured in screen pixels while the limits are logical, hence the
        // division: 45 pixels at scale 1.5 add 30. GetLayoutMaxWidth grows by the same amount, so
        // buttons shift the allowed range without narrowing it.
        Width += float(GetButtonsWidth()) / GetView()->GetOptions()->GetScreenScale();
        if (GetTableView()->TableOptions()->GetRowsQuickSelection())
            Width += 35;
    }
    return Width;
}

float TKestGridTableColumn::GetLayoutMaxWidth() const
{
    float Width = TKestGridTableColumnBase::GetLayoutMaxWidth();
    if (HeaderCell()) {
        Width += float(GetButtonsWidth()) / GetView()->GetOptions()->GetScreenScale();
        if (GetTableView()->TableOptions()->GetRowsQuickSelection())
            Width += 35;
    }
    return Width;
}

TKestGridSortOrder TKestGridTableColumn::GetSortOrder() const
{
    return GetView()->GetColumnSortOrder(this);
}

void TKestGridTableColumn::SetSortOrder(TKestGridSortOrder Order)
{
    GetView()->SetColumnSortOrder(this, Order, FSortCaseSensitivity, FSortLocaleAware);
}

void TKestGridTableColumn::SetSortEnabled(bool Value)
{
    // The flag is consulted by DoClick; SetSortOrder does not look at it, so code can still sort
    // the column. Switching it off also drops the current order.
    FSortEnabled = Value;
    if (!Value)
        SetSortOrder(SortNone);
}

void TKestGridTableColumn::SetGroupSortEnabled(bool Value)
{
    FGroupSortEnabled = Value;
    if (!Value)
        SetSortOrder(SortNone);
}

void TKestGridTableColumn::SetGroupingEnabled(bool Value)
{
    FGroupingEnabled = Value;
    if (!Value)
        SetGroupIndex(-1);
}

int TKestGridTableColumn::GetGroupIndex() const
{
    return GetView()->GetColumnGroupIndex(this);
}

void TKestGridTableColumn::SetGroupIndex(int GroupIndex)
{
    GetView()->SetColumnGroupIndex(this, GroupIndex);
}

TKestGridEditorRepositoryAbstract *TKestGridTableColumn::GetEditorRepository() const
{
    // Created on first use, which is why a const method changes the column. If the view supplies
    // no repository the result is null and the next call tries again. The pointer is good only
    // until the repository is replaced, so callers should not keep it.
    if (!FEditorRepository) {
        auto *Self = const_cast<TKestGridTableColumn *>(this);
        Self->ReplaceEditorRepository(GetTableView()->CreateColumnEditorRepository(*Self));
        // The model's header alignment came with the new repository: the column's header
        // and texts take it too (set only now: setting it asks for the repository).
        if (FEditorRepository)
            if (const std::optional<TAlignment> Alignment = HeaderAlignment(*FDataBinding))
                Self->SetTextAlignment(*Alignment);
    }
    return FEditorRepository.get();
}

void TKestGridTableColumn::SetEditorType(int Type)
{
    FEditorType = Type;
    // Leaves the column without a repository; the next GetEditorRepository asks the view for
    // another.
    ReplaceEditorRepository(nullptr);
}

void TKestGridTableColumn::SetCustomEditorRepositoryClass(TKestGridEditorRepositoryClass Class)
{
    // Only stores the class. A repository that already exists stays in use until something
    // replaces it, such as SetEditorType.
    FCustomRepositoryClass = std::move(Class);
}

void TKestGridTableColumn::ReplaceEditorRepository(std::unique_ptr<TKestGridEditorRepositoryAbstract> Repository)
{
    TKestGridTableView *View = GetTableView();
    // The cells keep a plain pointer to the repository and editors made from it, so they must drop
    // both before the assignment below frees it.
    if (FEditorRepository) // no cell holds an editor before the first repository
        View->ResetColumnEditors(this, true);
    FEditorRepository = std::move(Repository);
    if (TKestGridModelController *Controller = View->GetModelController()) {
        // Default values kept for the display and edit roles belong to the old repository. They go
        // before Initialize runs, so nothing the new one sets up is removed again.
        Controller->RemoveDefaultValue(FDataBinding->GetColumn(), FDataBinding->GetDisplayRole());
        Controller->RemoveDefaultValue(FDataBinding->GetColumn(), FDataBinding->GetEditRole());
    }
    if (FEditorRepository)
        FEditorRepository->Initialize(View, FDataBinding.get());
}

bool TKestGridTableColumn::IsFilterEnabled() const
{
    return GetView()->GetOptions()->GetFilterEnabled() && FFilterEnabled;
}

void TKestGridTableColumn::SetFilterEnabled(bool Value)
{
    FFilterEnabled = Value;
    if (TKestGridTableColumnGraphic *Cell = HeaderCell())
        Cell->UpdateFilterButtonState();
}

void TKestGridTableColumn::SetFilterCondition(std::unique_ptr<TKestGridFilterValueCondition> Condition)
{
    FFilterCondition = std::move(Condition);
    if (TKestGridTableColumnGraphic *Cell = HeaderCell())
        Cell->Update();
}

void TKestGridTableColumn::SetFilterPopup(std::unique_ptr<TKestGridColumnFilterPopupAbstract> Popup)
{
    FFilterPopup = std::move(Popup);
}

void TKestGridTableColumn::ClearFilter()
{
    // Drops the condition together with the popup. Unlike SetFilterCondition, it does not repaint
    // the header cell.
    FFilterCondition.reset();
    FFilterPopup.reset();
}

void TKestGridTableColumn::SetFooterSummary(TKestGridSummaryType Type)
{
    GetView()->GetModelController()->GetSummary()->SetFooterSetting(FDataBinding.get(), FDataBinding->GetSummaryRole(), Type);
}

void TKestGridTableColumn::SetGroupSummary(TKestGridTableColumn *GroupColumn, TKestGridSummaryType Type)
{
    GetView()->GetModelController()->GetSummary()->SetGroupSetting(
        GroupColumn ? GroupColumn->GetDataBinding() : nullptr, FDataBinding.get(), FDataBinding->GetSummaryRole(), Type);
}

void TKestGridTableColumn::SetDefaultGroupSummary(TKestGridSummaryType Type)
{
    TKestGridSummary *Summary = GetView()->GetModelController()->GetSummary();
    // Taken before the setting changes, so the view can compare the state before and after.
    const bool HadGroupSummaries = Summary->HasGroupSummaries();
    Summary->SetDefaultGroupSetting(FDataBinding.get(), FDataBinding->GetSummaryRole(), Type);
    GetTableView()->GroupSummariesChanged(HadGroupSummaries);
}

int TKestGridTableColumn::AddButton(TKestGridCellButtonKind Kind, TKestGridCellButtonPosition Position,
                                    TKestGridCellButtonActivatePolicy Policy, const QImage &Icon, const QString &Title,
                                    int Width)
{
    // Stored in logical pixels; the cells lay it out at the screen's pixel ratio.
    if (Width == -1) {
        const TKestGridViewOptions *Options = GetView()->GetOptions();
        Width = Options->GetCellButtonWidth();
        // The default cell height is in pixels and is brought back to logical units: 36 at scale
        // 1.5 gives 24, less 1 makes 23. A title 40 wide then makes it 66. A width given by the
        // caller is stored as it is, without room for the title.
        if (Width == -1)
            Width = RoundHalfEven(Options->GetDefaultCellHeight() / double(Options->GetScreenScale())) - 1;
        if (!Title.isEmpty())
            Width += TextWidth(Title, Options->GetCellFont()) + 3;
    }
    FButtons.push_back(std::make_unique<TKestGridCellButtonInfo>(this, Kind, Position, Policy, Icon, Width, Title));
    ButtonsChanged();
    // The index is a position in the list, not a lasting handle: removing an earlier button moves
    // it down by one.
    return int(FButtons.size()) - 1;
}

bool TKestGridTableColumn::RemoveButton(int Index)
{
    if (Index < 0 || Index >= int(FButtons.size()))
        return false;
    // The cells' buttons refer to the infos: they go first.
    std::unique_ptr<TKestGridCellButtonInfo> Removed = std::move(FButtons[size_t(Index)]);
    // The info has left the list but lives on in the local until the function returns, so the
    // cells can rebuild their buttons from the shorter list while their old ones still point to
    // valid data.
    FButtons.erase(FButtons.begin() + Index);
    ButtonsChanged();
    return true;
}

void TKestGridTableColumn::ButtonsChanged()
{
    // The cells get their new buttons before the width is checked. The width and the layout then
    // change within one view update.
    UpdateCellButtons();
    // The buttons add to the column's limits: a width outside the new ones is brought
    // within them now, as a new minimum is, and the columns after it move.
    InViewUpdate(*GetView(), [this] {
        EnsureWidth();
        GetView()->ColumnLayoutChanged(this);
    });
}

void TKestGridTableColumn::UpdateCellButtons()
{
    if (TKestGridVirtualRowsLayout *Layout = GetTableView()->GetRowsLayout())
        Layout->UpdateCellButtons(this);
    GetView()->RepaintRows();
}

int TKestGridTableColumn::GetButtonsWidth() const
{
    int Width = 0;
    // Each button is rounded to whole pixels on its own before adding, so the sum can differ
    // slightly from scaling the total once.
    for (const auto &Button : FButtons)
        Width += Button->GetButtonWidth();
    return Width;
}

// Fits the caption only; cell values are not measured. A caption 79 wide at scale 1.5 asks for (79
// + 21) * 1.5 = 150 pixels, and ApplyWidth then holds that within the column's limits, which
// include the room for its buttons.
void TKestGridTableColumn::BestFit()
{
    // The text is measured in logical pixels.
    ApplyWidth(float(TextWidth(GetCaption(), GetView()->GetColumnFont(this)) + 21) * GetView()->GetOptions()->GetScreenScale());
}
