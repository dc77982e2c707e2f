#include "KestGridTableView.h"

#include "KestAssert.h"
#include "KestClassRegistry.h"
#include "KestDataGrid.h"
#include "KestDragDrop.h"
#include "KestGridTableCellDrag.h"
#include "KestGridTableDragObjects.h"
#include "KestGridEventArgs.h"
#include "KestGridFieldChooser.h"
#include "KestGridFilter.h"
#include "KestGridGroupPanel.h"
#include "KestGridMetrics.h"
#include "KestGridModelDataBinding.h"
#include "KestGridPanels.h"
#include "KestGridModelController.h"
#include "KestGridStretchWidthLayout.h"
#include "KestGridSummary.h"
#include "KestGridTableColumn.h"
#include "KestGridTableEditorKinds.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridTableViewGraphic.h"
#include "KestGridViewGraphic.h"
#include "KestRounding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

TKestGridColumnRepositoryFactory &RepositoryFactory()
{
    static TKestGridColumnRepositoryFactory Factory;
    return Factory;
}

TKestGridTableColumnBase *AsTableColumn(const TKestGridColumnBase *Column)
{
    return dynamic_cast<TKestGridTableColumnBase *>(const_cast<TKestGridColumnBase *>(Column));
}

// The whole pixels a stretched width may take within a limit of fractional pixels (a
// minimum of 55 at zoom 0.75 is 41.25): the share is never clamped again when applied. The
// tolerance keeps a limit that float arithmetic put a hair past a whole pixel on it.
constexpr float LimitTolerance = 1.0f / 1024;

int WholePixelsAtLeast(float Limit)
{
    return int(std::ceil(Limit - LimitTolerance));
}

int WholePixelsAtMost(float Limit)
{
    return int(std::floor(Limit + LimitTolerance));
}

// Whether Width lies within Min .. Max, or past one of them by float noise only: a width
// the view stored at a limit may come back a hair past it (from a layout file, zoomed
// again), and is that limit still.
bool WithinLimits(float Width, float Min, float Max)
{
    return (Width >= Min || TKestGridTableColumnBase::IsNearLimit(Width, Min)) &&
           (Width <= Max || TKestGridTableColumnBase::IsNearLimit(Width, Max));
}

} // namespace

// ---------------------------------------------------------------------------------
// Column provider

const std::vector<TKestGridColumnBase *> &TKestGridFieldChooserListProvider::GetFields()
{
    FFields.clear();
    CollectFields(FFields);
    return FFields;
}

TKestGridFieldChooserColumnProvider::TKestGridFieldChooserColumnProvider(TKestGridTableView *View)
    : TKestGridFieldChooserListProvider(View, QStringLiteral("Columns"),
                                        QStringLiteral("Drag and drop columns here to customize layout"))
{
}

void TKestGridFieldChooserColumnProvider::CollectFields(std::vector<TKestGridColumnBase *> &Fields) const
{
    for (int Index = 0; Index < GetView()->GetColumnCount(); ++Index)
        Fields.push_back(GetView()->GetColumn(Index));
}

// ---------------------------------------------------------------------------------
// Life cycle

TKestGridTableView::TKestGridTableView(TKestCustomDataGrid *Grid) : TKestGridViewBase(Grid)
{
}

// A view freed without DestroyView tears its graphics down while it is still a table view:
// its columns leave the visual order as they go.
TKestGridTableView::~TKestGridTableView()
{
    if (!IsViewDestroying()) {
        FViewStates = {gstViewDestroying};
        TKestGridTableView::DestroyViewGraphics();
    }
}

std::unique_ptr<TKestGridViewBase> TKestGridTableView::CreateInstance(TKestCustomDataGrid &Grid)
{
    return std::make_unique<TKestGridTableView>(&Grid);
}

TKestGridColumnRepositoryFactory TKestGridTableView::SetColumnRepositoryFactory(TKestGridColumnRepositoryFactory Factory)
{
    return std::exchange(RepositoryFactory(), std::move(Factory));
}

void TKestGridTableView::CreateViewGraphics()
{
    // The column provider comes first: the header's quick button lists its fields.
    FFieldProviders.insert(FFieldProviders.begin(), std::make_unique<TKestGridFieldChooserColumnProvider>(this));
    TKestGridViewBase::CreateViewGraphics();
    CreateActions();
}

void TKestGridTableView::DestroyViewGraphics()
{
    if (FModelController)
        HideEditor();
    // Every column goes: the visual order is let go at once, not renumbered as each
    // column leaves its place.
    for (TKestGridColumnBase *Column : FColumnVisualIndexies)
        Column->ViewSlots().Visual = -1;
    FColumnVisualIndexies.clear();
    InvalidateColumnWalk();
    FFixedCountsValid = false;
    TKestGridViewBase::DestroyViewGraphics();
}

std::unique_ptr<TKestGridColumnBase> TKestGridTableView::CreateColumn(int ModelColumn, const QString &Caption)
{
    return std::make_unique<TKestGridTableColumn>(this, ModelColumn, Caption);
}

std::unique_ptr<TKestGridViewOptions> TKestGridTableView::CreateOptions()
{
    return std::make_unique<TKestGridTableViewOptions>(this);
}

std::unique_ptr<TKestGridViewGraphic> TKestGridTableView::CreateLayout()
{
    return std::make_unique<TKestGridTableViewGraphic>(GetGrid());
}

TKestGridTableColumn *TKestGridTableView::AddColumn(int ModelColumn, const QString &Caption)
{
    return static_cast<TKestGridTableColumn *>(TKestGridViewBase::AddColumn(ModelColumn, Caption));
}

TKestGridTableColumn *TKestGridTableView::AddColumn(const QString &ModelColumnName, const QString &Caption)
{
    return static_cast<TKestGridTableColumn *>(TKestGridViewBase::AddColumn(ModelColumnName, Caption));
}

TKestGridTableColumn *TKestGridTableView::GetTableColumn(int Index) const
{
    return dynamic_cast<TKestGridTableColumn *>(GetColumn(Index));
}

TKestGridTableViewOptions *TKestGridTableView::TableOptions() const
{
    return static_cast<TKestGridTableViewOptions *>(GetOptions());
}

TKestGridTableViewGraphic *TKestGridTableView::TableLayout() const
{
    return static_cast<TKestGridTableViewGraphic *>(GetLayout());
}

TKestGridTableHeaderGraphic *TKestGridTableView::TableHeader() const
{
    return GetLayout() ? static_cast<TKestGridTableHeaderGraphic *>(GetLayout()->Header()) : nullptr;
}

// A drag or resize reads its item on every move and at the drop: it must not outlive it.
void TKestGridTableView::ColumnDestroying(TKestGridColumnBase *Item)
{
    CancelHeaderDrag(Item);
    TKestGridViewBase::ColumnDestroying(Item);
}

void TKestGridTableView::CancelHeaderDrag(const TKestGridColumnBase *Item)
{
    TKestCustomDataGrid *Grid = GetGrid();
    TKestDragDropObject *Object = Grid ? Grid->GetDragDropObject() : nullptr;
    const TKestGridColumnBase *Dragged = nullptr;
    if (auto *Drag = dynamic_cast<TKestGridTableDragColumnObject *>(Object)) {
        if (Drag->GetView() != this)
            return;
        Dragged = Drag->GetColumn();
    } else if (auto *Sizing = dynamic_cast<TKestGridTableColumnSizingObject *>(Object)) {
        if (Sizing->GetView() != this)
            return;
        Dragged = Sizing->GetColumn();
    } else
        return;
    if (Item && Dragged != Item)
        return;
    // Cancelled, the drag changes nothing, not even the hiding or the width it would apply
    // on release.
    Grid->CancelDragDrop();
}

void TKestGridTableView::AddToVisualOrder(TKestGridColumnBase *Column)
{
    // A new column (still being made, so not asked for its kind: it scrolls) comes last
    // among the scrolling columns, before the right-fixed ones.
    auto Place = FColumnVisualIndexies.end();
    while (Place != FColumnVisualIndexies.begin() && GetColumnFixedKind(AsTableColumn(*(Place - 1))) == FixedRight)
        --Place;
    const int Index = int(Place - FColumnVisualIndexies.begin());
    FColumnVisualIndexies.insert(Place, Column);
    NumberVisualOrder(Index, int(FColumnVisualIndexies.size()) - 1);
    InvalidateColumnWalk();
    FFixedCountsValid = false;
}

void TKestGridTableView::RemoveFromVisualOrder(TKestGridColumnBase *Column)
{
    // The place in this list, not a derived view's visual index (the banded view counts
    // among a band's columns), and asked of no virtual: a column's destructor calls this.
    const int Index = VisualOrderPlace(Column);
    if (Index < 0)
        return;
    FColumnVisualIndexies.erase(FColumnVisualIndexies.begin() + Index);
    NumberVisualOrder(Index, int(FColumnVisualIndexies.size()) - 1);
    Column->ViewSlots().Visual = -1;
    InvalidateColumnWalk();
    FFixedCountsValid = false;
}

void TKestGridTableView::NumberVisualOrder(int First, int Last) const
{
    for (int Index = std::max(First, 0); Index <= Last && Index < int(FColumnVisualIndexies.size()); ++Index)
        FColumnVisualIndexies[size_t(Index)]->ViewSlots().Visual = Index;
}

// ---------------------------------------------------------------------------------
// Notifications

void TKestGridTableView::EditorRepositoryChanged(TKestGridEditorRepositoryAbstract *Repository)
{
    if (!Repository)
        return;
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        if (TKestGridTableColumn *Column = GetTableColumn(Index); Column && Column->FindEditorRepository() == Repository)
            ResetColumnEditors(Column, false);
    // Summaries and group rows format their texts through the repository too.
    RepaintRows();
}

void TKestGridTableView::ResetColumnEditors(TKestGridTableColumn *Column, bool Recreate)
{
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    if (!Layout)
        return;
    if (Recreate && IsEditing()) {
        const auto *Cell = dynamic_cast<const TKestGridEditCellAccess *>(GetEditContext().CellGP);
        if (!Cell || Cell->GetColumn() == Column)
            HideEditor();
    }
    Layout->EditorChanging(Column, Recreate);
}

void TKestGridTableView::UpdateRows(bool ForceUpdateLayout)
{
    if (TKestGridVirtualRowsLayout *Layout = GetRowsLayout())
        Layout->RunPass(ForceUpdateLayout);
}

void TKestGridTableView::TextAlignmentChanged(TKestGridColumnBase *ColumnBase)
{
    if (auto *Column = dynamic_cast<TKestGridTableColumn *>(ColumnBase)) {
        // A repository made just now brings the model's header alignment to the column;
        // the alignment being set wins over it.
        const TAlignment Alignment = Column->GetTextAlignment();
        if (TKestGridEditorRepositoryAbstract *Repository = Column->GetEditorRepository()) {
            Column->SetTextAlignment(Alignment);
            Repository->SetAlignment(Alignment);
        }
    }
    if (GetLayout())
        GetLayout()->Update();
}

void TKestGridTableView::FilterChanged()
{
    FModelController->Refresh();
}

std::unique_ptr<TKestNativeDragObject> TKestGridTableView::CreateNativeDragDropObject(const TPoint &)
{
    return std::make_unique<TKestGridCellDragObject>(this, nullptr, TPointF());
}

void TKestGridTableView::FocusedRowChanged(int OldRow, int NewRow)
{
    ScrollToFocusedRow(OldRow, NewRow);
}

void TKestGridTableView::ColumnLayoutChanged(TKestGridColumnBase *Column)
{
    TKestGridViewBase::ColumnLayoutChanged(Column);
    FChangedColumnVisualIndex = GetColumnVisualIndex(Column);
    ResetAutoHeightInfo();
}

void TKestGridTableView::ResetAutoHeightInfo()
{
    FScrollViewHeight = -1;
    ResetRowHeights();
}

void TKestGridTableView::GroupSummariesChanged(bool HadGroupSummaries)
{
    if (GetModelController()->GetSummary()->HasGroupSummaries() == HadGroupSummaries)
        return;
    ResetAutoHeightInfo();
    UpdateRows(true);
}

void TKestGridTableView::HeaderLinesLaidOut()
{
    const TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    int Count = 0;
    if (Layout && GetModel() && GetAutoHeightRowCount(Count) && Count != Layout->GetAutoHeightColumnRowCount())
        ResetAutoHeightInfo();
}

void TKestGridTableView::SummaryCalculated()
{
    if (TKestGridTableViewGraphic *Graphic = TableLayout())
        if (TKestGridTableFooterGraphic *Footer = Graphic->TableFooter())
            Footer->SummaryGraphic()->SetDirtyData();
    if (TKestGridVirtualRowsLayout *Layout = GetRowsLayout())
        Layout->UpdateSummaryCellsData();
    TKestGridViewBase::SummaryCalculated();
}

void TKestGridTableView::SetColumnVisible(TKestGridColumnBase *Column, bool Visible)
{
    // A change applied on its own, with nothing else pending, may be placed.
    auto *TableColumn = AsTableColumn(Column);
    if (TableColumn && !IsDataUpdating() && FViewStates.IsEmpty() && PlacesShownChange(TableColumn, Visible)) {
        PlaceShownChange(TableColumn, Visible);
        return;
    }
    InvalidateColumnWalk();
    TKestGridViewBase::SetColumnVisible(Column, Visible);
    // Counted when next asked: a layout that shows or hides many columns walks them once.
    FVisibleColumnCountStale = true;
}

bool TKestGridTableView::PlacesShownChange(const TKestGridTableColumnBase *Column, bool Visible) const
{
    const TKestGridTableHeaderGraphic *Header = TableHeader();
    const auto *Places = Header ? Header->ColumnPlaces() : nullptr;
    const int Place = VisualOrderPlace(Column);
    // The column's own flag may be set already: its cell tells what the header shows.
    if (!Places || Places->size() < 2 || Place < 0 || !Column->HeaderCell() ||
        Column->HeaderCell()->GetVisibility() == Visible || TableOptions()->GetColumnAutoWidth() ||
        GetColumnFixedKind(Column) != FixedNone || !IsColumnShown(Column) || FMovedPlaces.ShownPlace >= 0)
        return false;
    // Strictly between the first and the last shown cells: the edges stay where they are.
    return Places->front().Visual < Place && Place < Places->back().Visual;
}

void TKestGridTableView::PlaceShownChange(TKestGridTableColumnBase *Column, bool Visible)
{
    InViewUpdate(*this, [&] {
        const int Place = VisualOrderPlace(Column);
        // What the column adds to the header's needed width (CalculateMinHeaderWidth).
        const int Width = Column->GetZoomedRect().Width();
        // The moves noted so far stay known.
        SetColumnVisibleInWalk(Column, Visible);
        if (!FViewStates.Contains(gstColumnsChanged) || IsColumnVisible(Column) != Visible) {
            FMovedPlaces.Known = false;
            return;
        }
        // The cells' visibility is kept by this step, not by a full pass. The field
        // chooser's fields stay the same columns: the pass's layout of a shown chooser
        // lists the hidden ones anew.
        FViewStates.Exclude(gstColumnsChanged);
        MarkColumnsPlaced();
        Column->HeaderCell()->SetVisibility(Visible);
        NoteMovedPlaces(Place, Place);
        FMovedPlaces.ShownPlace = Place;
        FMovedPlaces.Shown = Visible;
        FMovedPlaces.MinHeaderWidthDelta += Visible ? Width : -Width;
    });
}

void TKestGridTableView::SetColumnVisibleInWalk(TKestGridColumnBase *Column, bool Visible)
{
    // With the column's own flag set already, the walk can follow it.
    if (IsColumnVisible(Column) == Visible)
        ShiftShownColumns(Column, Visible);
    else
        FShownColumnsValid = false;
    TKestGridViewBase::SetColumnVisible(Column, Visible);
    FVisibleColumnCountStale = true;
}

void TKestGridTableView::UpdateFocusGraphic()
{
    if (!GetGrid() || !GetLayout() || GetGrid()->RootGP() != GetLayout())
        return;
    TableLayout()->FollowFocusedColumn();
    GetGrid()->SetFocusGP(FocusedRowGraphic());
}

bool TKestGridTableView::UpdateFilterFromColumns()
{
    std::unique_ptr<TKestGridFilterGroupCondition> Group;
    for (int Index = 0; Index < GetColumnCount(); ++Index) {
        const TKestGridTableColumn *Column = GetTableColumn(Index);
        if (!Column || !Column->GetFilterCondition())
            continue;
        if (!Group)
            Group = std::make_unique<TKestGridFilterGroupCondition>(GetFilter());
        Group->AddCondition(Column->GetFilterCondition()->Clone(), FilterAnd);
    }
    if (!Group)
        return false;
    GetFilter()->SetCondition(std::move(Group), true);
    return true;
}

void TKestGridTableView::ClearColumnFilters()
{
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        if (TKestGridTableColumn *Column = GetTableColumn(Index))
            Column->ClearFilter();
}

// ---------------------------------------------------------------------------------
// Permissions

bool TKestGridTableView::CanHideColumn(const TKestGridColumnBase *Column) const
{
    const TKestGridTableColumnBase *TableColumn = AsTableColumn(Column);
    return TableColumn && TableOptions()->IsColumnHidingEnabled() && TableColumn->IsHidingEnabled();
}

bool TKestGridTableView::CanMoveColumn(const TKestGridColumnBase *Column) const
{
    const TKestGridTableColumnBase *TableColumn = AsTableColumn(Column);
    if (!TableColumn || !TableOptions()->IsColumnMovingEnabled() || !TableColumn->IsMovingEnabled())
        return false;
    return TableOptions()->GetMoveLastColumn() || ShownColumns().size() != 1 || !IsColumnVisible(Column);
}

bool TKestGridTableView::CanSizeColumn(const TKestGridColumnBase *Column) const
{
    const TKestGridTableColumnBase *TableColumn = AsTableColumn(Column);
    return TableColumn && TableOptions()->IsColumnHorSizingEnabled() && TableColumn->IsHorSizingEnabled();
}

bool TKestGridTableView::CanGroupColumn(const TKestGridColumnBase *Column) const
{
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumn *>(Column);
    return TableColumn && TableOptions()->IsGroupingEnabled() && TableColumn->IsGroupingEnabled();
}

bool TKestGridTableView::CanUserSizeColumn(const TKestGridColumnBase *Column) const
{
    if (!CanSizeColumn(Column))
        return false;
    return !(TableOptions()->GetColumnAutoWidth() && GetLastColumn() == Column);
}

// ---------------------------------------------------------------------------------
// Grouping

int TKestGridTableView::GetColumnGroupIndex(const TKestGridColumnBase *Column) const
{
    const auto It = std::find(FGroups.begin(), FGroups.end(), Column);
    return It == FGroups.end() ? -1 : int(It - FGroups.begin());
}

void TKestGridTableView::SetColumnGroupIndex(TKestGridColumnBase *Column, int GroupIndex)
{
    const int Current = GetColumnGroupIndex(Column);
    if (GroupIndex < -1)
        GroupIndex = -1;
    if (Current == GroupIndex)
        return;
    if (OnGrouping) {
        TKestGridColumnGroupingArgs Args(Column, GroupIndex);
        OnGrouping(this, Args);
        if (Args.IsHandled())
            return;
    }
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumn *>(Column);
    TKestGridGroupPanelPrimitive *Panel = GetLayout() ? GetLayout()->GroupPanel() : nullptr;
    InViewUpdate(*this, [&] {
        if (GroupIndex == -1) {
            if (Panel)
                Panel->RemoveColumnAt(Current);
            FGroups.erase(FGroups.begin() + Current);
        } else if (Current == -1) {
            GroupIndex = std::min(GroupIndex, int(FGroups.size()));
            if (Panel)
                Panel->InsertColumn(GroupIndex, Column);
            FGroups.insert(FGroups.begin() + GroupIndex, Column);
        } else {
            GroupIndex = std::min(GroupIndex, int(FGroups.size()) - 1);
            if (Panel)
                Panel->MoveColumn(Current, GroupIndex);
            FGroups.erase(FGroups.begin() + Current);
            FGroups.insert(FGroups.begin() + GroupIndex, Column);
        }
        // A group indent moves to or from the first column.
        InvalidateColumnWalk();
        SetColumnGroupOrder(Column, GroupIndex, TableColumn && TableColumn->GetSortCaseSensitivity(),
                            TableColumn && TableColumn->IsSortLocaleAware());
    });
}

int TKestGridTableView::GetGroupIndent() const
{
    return FModelController ? GetGroupIndentStep() * FModelController->GetGroupingDepth() : 0;
}

int TKestGridTableView::GetGroupIndentStep() const
{
    return GetOptions()->GetScaledLength(GroupIndentPerLevel);
}

// ---------------------------------------------------------------------------------
// Visual order and fixed blocks

void TKestGridTableView::CollectShownColumns(std::vector<TKestGridColumnBase *> &List) const
{
    for (TKestGridColumnBase *Column : FColumnVisualIndexies)
        if (IsColumnVisible(Column))
            List.push_back(Column);
}

// The shown walk follows a column moved to visual place Index by the same shift; a hidden
// column's move leaves it as it was. Answers the first shown slot the move renumbers, -1
// for none.
// Answers the shown slots whose columns the move shifted, first and last; (-1, -1) for none.
std::pair<int, int> TKestGridTableView::MoveInShownColumns(TKestGridColumnBase *Column, int Index)
{
    if (!FShownColumnsValid || !IsColumnVisible(Column))
        return {-1, -1};
    const int From = Column->ViewSlots().Shown;
    // After the nearest shown column before the new place, which shifts back by one if it
    // stood behind the moved column.
    int To = 0;
    for (int Before = Index - 1; Before >= 0; --Before) {
        const TKestGridColumnBase *Previous = FColumnVisualIndexies[size_t(Before)];
        if (IsColumnVisible(Previous)) {
            const int Slot = Previous->ViewSlots().Shown;
            To = Slot > From ? Slot : Slot + 1;
            break;
        }
    }
    const auto First = FShownColumns.begin();
    if (To < From)
        std::rotate(First + To, First + From, First + From + 1);
    else
        std::rotate(First + From, First + From + 1, First + To + 1);
    return {std::min(From, To), std::max(From, To)};
}

// Numbers the visual places First..Last after a move, and the shown slots Shown spans
// (none for -1): the shown columns among the moved places are those slots, met in their
// order. One walk, each column written once.
void TKestGridTableView::NumberMove(int First, int Last, std::pair<int, int> Shown)
{
    int Slot = Shown.first;
    for (int Index = First; Index <= Last; ++Index) {
        TKestGridColumnBase *Column = FColumnVisualIndexies[size_t(Index)];
        TKestGridColumnBase::TViewSlots &Slots = Column->ViewSlots();
        Slots.Visual = Index;
        if (Slot >= 0 && Slot <= Shown.second && FShownColumns[size_t(Slot)] == Column)
            Slots.Shown = Slot++;
    }
}

const std::vector<TKestGridColumnBase *> &TKestGridTableView::ShownColumns() const
{
    if (!FShownColumnsValid) {
        FShownColumns.clear();
        CollectShownColumns(FShownColumns);
        for (size_t Index = 0; Index < FShownColumns.size(); ++Index)
            FShownColumns[Index]->ViewSlots().Shown = int(Index);
        FShownColumnsValid = true;
    }
    return FShownColumns;
}

const std::vector<TKestGridColumnBase *> &TKestGridTableView::LayoutSiblings(const TKestGridColumnBase *) const
{
    return ShownColumns();
}

int TKestGridTableView::LayoutSiblingIndex(const TKestGridColumnBase *Column) const
{
    return ShownIndex(Column);
}

void TKestGridTableView::ShiftShownColumns(TKestGridColumnBase *Column, bool Visible)
{
    if (!FShownColumnsValid)
        return;
    size_t Slot = 0;
    if (!Visible) {
        const int Index = ShownIndex(Column);
        if (Index < 0) {
            FShownColumnsValid = false;
            return;
        }
        Slot = size_t(Index);
        FShownColumns.erase(FShownColumns.begin() + Index);
    } else {
        if (ShownIndex(Column) >= 0)
            return;
        const int Entry = ShownEntrySlot(Column);
        if (Entry < 0 || Entry > int(FShownColumns.size())) {
            FShownColumnsValid = false;
            return;
        }
        Slot = size_t(Entry);
        FShownColumns.insert(FShownColumns.begin() + std::ptrdiff_t(Slot), Column);
    }
    for (size_t Index = Slot; Index < FShownColumns.size(); ++Index)
        FShownColumns[Index]->ViewSlots().Shown = int(Index);
}

std::pair<size_t, size_t> TKestGridTableView::ShownSlotsMeeting(int, int) const
{
    return {0, ShownColumns().size()};
}

void TKestGridTableView::MoveInShownWalk(TKestGridColumnBase *Column)
{
    if (!FShownColumnsValid)
        return;
    const int From = ShownIndex(Column);
    // A hidden column has no slot to move; one missing from a valid walk is hidden.
    if (From < 0)
        return;
    // Answered with the column still at From: a slot past it is one less once it leaves.
    int To = ShownEntrySlot(Column);
    if (To < 0) {
        FShownColumnsValid = false;
        return;
    }
    if (To > From)
        --To;
    const auto First = FShownColumns.begin();
    if (To < From)
        std::rotate(First + To, First + From, First + From + 1);
    else
        std::rotate(First + From, First + From + 1, First + To + 1);
    for (int Slot = std::min(From, To); Slot <= std::max(From, To); ++Slot)
        FShownColumns[size_t(Slot)]->ViewSlots().Shown = Slot;
}

int TKestGridTableView::ShownEntrySlot(const TKestGridColumnBase *Column) const
{
    // After the nearest shown column before its place.
    for (int Before = VisualOrderPlace(Column) - 1; Before >= 0; --Before)
        if (const int Index = ShownIndex(FColumnVisualIndexies[size_t(Before)]); Index >= 0)
            return Index + 1;
    return 0;
}

int TKestGridTableView::ShownIndex(const TKestGridColumnBase *Column) const
{
    const std::vector<TKestGridColumnBase *> &Shown = ShownColumns();
    const int Slot = Column ? Column->ViewSlots().Shown : -1;
    return Slot >= 0 && Slot < int(Shown.size()) && Shown[size_t(Slot)] == Column ? Slot : -1;
}

TKestGridColumnBase *TKestGridTableView::GetNextColumn(const TKestGridColumnBase *Column) const
{
    const std::vector<TKestGridColumnBase *> &Shown = ShownColumns();
    if (!Column)
        return Shown.empty() ? nullptr : Shown.front();
    // A shown column's neighbour in the walk; a hidden one's is the next shown column
    // after its place in the visual order.
    if (const int Index = ShownIndex(Column); Index >= 0)
        return Index + 1 < int(Shown.size()) ? Shown[size_t(Index + 1)] : nullptr;
    const int Place = GetColumnVisualIndex(Column);
    if (Place < 0)
        return nullptr;
    for (size_t Index = size_t(Place) + 1; Index < FColumnVisualIndexies.size(); ++Index)
        if (IsColumnVisible(FColumnVisualIndexies[Index]))
            return FColumnVisualIndexies[Index];
    return nullptr;
}

TKestGridColumnBase *TKestGridTableView::GetPrevColumn(const TKestGridColumnBase *Column) const
{
    const std::vector<TKestGridColumnBase *> &Shown = ShownColumns();
    if (!Column)
        return Shown.empty() ? nullptr : Shown.back();
    if (const int Index = ShownIndex(Column); Index >= 0)
        return Index > 0 ? Shown[size_t(Index - 1)] : nullptr;
    for (int Index = GetColumnVisualIndex(Column) - 1; Index >= 0; --Index)
        if (IsColumnVisible(FColumnVisualIndexies[size_t(Index)]))
            return FColumnVisualIndexies[size_t(Index)];
    return nullptr;
}

TKestGridColumnBase *TKestGridTableView::GetFirstColumn() const
{
    return GetNextColumn(nullptr);
}

TKestGridColumnBase *TKestGridTableView::GetLastColumn() const
{
    return GetPrevColumn(nullptr);
}

int TKestGridTableView::GetColumnVisualIndex(const TKestGridColumnBase *Column) const
{
    return VisualOrderPlace(Column);
}

int TKestGridTableView::VisualOrderPlace(const TKestGridColumnBase *Column) const
{
    if (!Column)
        return -1;
    const int Slot = Column->ViewSlots().Visual;
    if (Slot >= 0 && Slot < int(FColumnVisualIndexies.size()) && FColumnVisualIndexies[size_t(Slot)] == Column)
        return Slot;
    return -1;
}

void TKestGridTableView::SetColumnVisualIndex(TKestGridColumnBase *Column, int Index)
{
    const int Current = GetColumnVisualIndex(Column);
    KEST_ASSERT(Current >= 0);
    if (Index < 0 || Index >= int(FColumnVisualIndexies.size()))
        throw std::out_of_range("visual index out of range");
    // The left-fixed columns stay first and the right-fixed ones last: a place in another
    // block becomes the nearest place in the column's own.
    int First = 0;
    int Last = 0;
    GetFixedBlockRange(Column, First, Last);
    Index = std::clamp(Index, First, Last);
    if (Index == Current)
        return;
    InViewUpdate(*this, [&] {
        const bool Alone = FMovedPlaces.First > FMovedPlaces.Last && FMovedPlaces.ShownPlace < 0;
        // One shift of the entries between both places, numbered again.
        const auto From = FColumnVisualIndexies.begin() + Current;
        const auto To = FColumnVisualIndexies.begin() + Index;
        if (Index < Current)
            std::rotate(To, From, From + 1);
        else
            std::rotate(From, From + 1, To + 1);
        NumberMove(std::min(Current, Index), std::max(Current, Index), MoveInShownColumns(Column, Index));
        NoteMovedPlaces(std::min(Current, Index), std::max(Current, Index));
        FMovedPlaces.OneMoved = Alone ? Column : nullptr;
        FMovedPlaces.OneMovedFrom = Current;
        FMovedPlaces.OneMovedTo = Index;
        MarkColumnsPlaced();
    });
}

void TKestGridTableView::NoteMovedPlaces(int First, int Last)
{
    FMovedPlaces.First = std::min(FMovedPlaces.First, First);
    FMovedPlaces.Last = std::max(FMovedPlaces.Last, Last);
    // The one moved column's own place keeps it the only move.
    if (FMovedPlaces.OneMoved && (First != Last || FColumnVisualIndexies[size_t(First)] != FMovedPlaces.OneMoved))
        FMovedPlaces.OneMoved = nullptr;
}

int TKestGridTableView::GetMaxVisualIndex(const TKestGridColumnBase *) const
{
    return int(FColumnVisualIndexies.size()) - 1;
}

void TKestGridTableView::GetLayoutSiblings(const TKestGridColumnBase *, std::vector<TKestGridColumnBase *> &List) const
{
    const std::vector<TKestGridColumnBase *> &Shown = ShownColumns();
    List.insert(List.end(), Shown.begin(), Shown.end());
}

TKestGridColumnBase *TKestGridTableView::GetPrevVisibleColumn(const TKestGridColumnBase *Column) const
{
    KEST_ASSERT(Column != nullptr);
    const int Index = LayoutSiblingIndex(Column);
    return Index <= 0 ? nullptr : LayoutSiblings(Column)[size_t(Index - 1)];
}

TKestGridColumnBase *TKestGridTableView::GetNextVisibleColumn(const TKestGridColumnBase *Column) const
{
    KEST_ASSERT(Column != nullptr);
    const int Index = LayoutSiblingIndex(Column);
    const std::vector<TKestGridColumnBase *> &Siblings = LayoutSiblings(Column);
    return Index < 0 || Index + 1 >= int(Siblings.size()) ? nullptr : Siblings[size_t(Index + 1)];
}

TKestGridTableColumnBase *TKestGridTableView::GetSizingNeighbour(const TKestGridTableColumnBase *Column) const
{
    auto *Previous = AsTableColumn(GetPrevVisibleColumn(Column));
    if (Previous && GetColumnFixedKind(Column) == FixedRight && GetColumnFixedKind(Previous) != FixedRight)
        return nullptr;
    return Previous;
}

TKestGridColumnFixedKind TKestGridTableView::GetColumnFixedKind(const TKestGridTableColumnBase *Column) const
{
    return Column ? Column->GetStoredFixedKind() : FixedNone;
}

void TKestGridTableView::GetFixedBoundaryColumns(TKestGridTableColumnBase *&LastLeft,
                                                 TKestGridTableColumnBase *&FirstRight) const
{
    LastLeft = nullptr;
    FirstRight = nullptr;
    const std::vector<TKestGridColumnBase *> &Shown = ShownColumns();
    // Asked on every paint: with the blocks gathered (each kind's places at its end of the
    // visual order hold only that kind) only the blocks are read, else every shown column.
    CountFixedKinds();
    const int Count = int(FColumnVisualIndexies.size());
    const auto At = [this](int Place) { return static_cast<TKestGridTableColumnBase *>(FColumnVisualIndexies[size_t(Place)]); };
    bool Gathered = true;
    for (int Place = 0; Gathered && Place < FLeftFixedCount; ++Place)
        Gathered = GetColumnFixedKind(At(Place)) == FixedLeft;
    for (int Place = Count - FRightFixedCount; Gathered && Place < Count; ++Place)
        Gathered = GetColumnFixedKind(At(Place)) == FixedRight;
    if (Gathered) {
        for (int Place = FLeftFixedCount - 1; Place >= 0 && !LastLeft; --Place)
            if (ShownIndex(At(Place)) >= 0)
                LastLeft = At(Place);
        for (int Place = Count - FRightFixedCount; Place < Count && !FirstRight; ++Place)
            if (ShownIndex(At(Place)) >= 0)
                FirstRight = At(Place);
        return;
    }
    for (TKestGridColumnBase *Column : Shown) {
        auto *TableColumn = static_cast<TKestGridTableColumnBase *>(Column);
        const TKestGridColumnFixedKind Kind = GetColumnFixedKind(TableColumn);
        if (Kind == FixedLeft)
            LastLeft = TableColumn;
        else if (Kind == FixedRight && !FirstRight)
            FirstRight = TableColumn;
    }
}

void TKestGridTableView::SetColumnFixedKind(TKestGridTableColumnBase *Column, TKestGridColumnFixedKind Kind)
{
    const TKestGridColumnFixedKind Current = GetColumnFixedKind(Column);
    if (Current == Kind)
        return;
    InViewUpdate(*this, [&] {
        // The column takes the kind first, then its place at the edge of its new block that
        // faces the old one: behind the left-fixed columns, before the right-fixed ones, or,
        // leaving a block, at the end of the scrolling columns next to it. The blocks count
        // hidden columns too, so a hidden column never splits a block once it shows.
        const bool Counted = FFixedCountsValid;
        Column->StoreFixedKind(Kind);
        if (Counted && VisualOrderPlace(Column) >= 0) {
            // The blocks' counts follow the one column that changed blocks.
            const TKestGridColumnFixedKind Now = GetColumnFixedKind(Column);
            FLeftFixedCount += int(Now == FixedLeft) - int(Current == FixedLeft);
            FRightFixedCount += int(Now == FixedRight) - int(Current == FixedRight);
            FFixedCountsValid = true;
        }
        int First = 0;
        int Last = 0;
        GetFixedBlockRange(Column, First, Last);
        const bool AtStart = Kind == FixedRight || (Kind == FixedNone && Current == FixedLeft);
        const int Target = AtStart ? First : Last;
        if (Target != GetColumnVisualIndex(Column))
            SetColumnVisualIndex(Column, Target);
        // Its cell takes the new kind where it stands, moved or not.
        if (const int Place = VisualOrderPlace(Column); Place >= 0)
            NoteMovedPlaces(Place, Place);
        if (TKestGridTableColumnGraphic *Cell = Column->HeaderCell())
            Cell->UpdateFixedState();
        UpdateRowsFixedState(Column);
        MarkColumnsPlaced();
    });
}

void TKestGridTableView::GatherFixedBlocks()
{
    const auto Rank = [this](const TKestGridColumnBase *Column) {
        return FixedBlockOrder(GetColumnFixedKind(AsTableColumn(Column)));
    };
    const auto InOrder = [&Rank](const TKestGridColumnBase *A, const TKestGridColumnBase *B) { return Rank(A) < Rank(B); };
    if (std::is_sorted(FColumnVisualIndexies.begin(), FColumnVisualIndexies.end(), InOrder))
        return;
    InViewUpdate(*this, [&] {
        std::stable_sort(FColumnVisualIndexies.begin(), FColumnVisualIndexies.end(), InOrder);
        NumberVisualOrder(0, int(FColumnVisualIndexies.size()) - 1);
        InvalidateColumnWalk();
        MarkColumnsChanged();
    });
}

namespace {

// The places of a block: the left-fixed items first, the right-fixed ones last.
void BlockRange(TKestGridColumnFixedKind Kind, int Left, int Right, int Count, int &First, int &Last)
{
    First = Kind == FixedLeft ? 0 : Kind == FixedNone ? Left : Count - Right;
    Last = Kind == FixedLeft ? Left - 1 : Kind == FixedNone ? Count - Right - 1 : Count - 1;
}

} // namespace

// Counted once per change of the visual order's members or their fixed kinds.
void TKestGridTableView::CountFixedKinds() const
{
    if (FFixedCountsValid)
        return;
    FLeftFixedCount = FRightFixedCount = 0;
    for (const TKestGridColumnBase *Item : FColumnVisualIndexies) {
        const TKestGridColumnFixedKind ItemKind = GetColumnFixedKind(AsTableColumn(Item));
        FLeftFixedCount += ItemKind == FixedLeft;
        FRightFixedCount += ItemKind == FixedRight;
    }
    FFixedCountsValid = true;
}

void TKestGridTableView::GetFixedBlockRange(const TKestGridColumnBase *Column, int &First, int &Last) const
{
    CountFixedKinds();
    BlockRange(GetColumnFixedKind(AsTableColumn(Column)), FLeftFixedCount, FRightFixedCount,
               int(FColumnVisualIndexies.size()), First, Last);
}

void TKestGridTableView::FixedBlockRangeIn(const std::vector<TKestGridColumnBase *> &List, const TKestGridColumnBase *Column,
                                           int &First, int &Last) const
{
    int Left = 0, Right = 0;
    for (const TKestGridColumnBase *Item : List) {
        const TKestGridColumnFixedKind ItemKind = GetColumnFixedKind(AsTableColumn(Item));
        Left += ItemKind == FixedLeft;
        Right += ItemKind == FixedRight;
    }
    BlockRange(GetColumnFixedKind(AsTableColumn(Column)), Left, Right, int(List.size()), First, Last);
}

// ---------------------------------------------------------------------------------
// Widths

int TKestGridTableView::GetDataAreaWidth() const
{
    const TKestGridViewGraphic *Layout = GetLayout();
    return Layout ? Layout->BoundedRect().Width() - GetQuickButtonIndent() : 0;
}

int TKestGridTableView::GetColumnsAreaWidth(const TKestGridColumnBase *) const
{
    return GetDataAreaWidth();
}

int TKestGridTableView::GetQuickButtonIndent() const
{
    const TKestGridTableHeaderGraphic *Header = TableHeader();
    return Header ? Header->GetQuickButtonIndent() : 0;
}

float TKestGridTableView::GetColumnMinWidth(const TKestGridTableColumnBase *Column) const
{
    return Column->GetLayoutMinWidth() * GetOptions()->GetLengthScale();
}

float TKestGridTableView::GetColumnMaxWidth(const TKestGridTableColumnBase *Column) const
{
    const float Max = Column->GetLayoutMaxWidth() * GetOptions()->GetLengthScale();
    if (!TableOptions()->GetColumnAutoWidth())
        return Max;
    // The room the column may take when the columns before it keep their widths and the
    // columns after it shrink to their minimums.
    float Room = float(GetColumnsAreaWidth(Column));
    const float OwnMin = GetColumnMinWidth(Column);
    std::vector<TKestGridColumnBase *> Siblings;
    GetLayoutSiblings(Column, Siblings);
    bool Before = true;
    for (TKestGridColumnBase *Sibling : Siblings) {
        if (Sibling == Column) {
            Before = false;
            continue;
        }
        const TKestGridTableColumnBase *TableSibling = AsTableColumn(Sibling);
        if (!TableSibling)
            continue;
        Room -= Before ? TableSibling->GetPixelWidth() : GetColumnMinWidth(TableSibling);
        if (OwnMin > Room) {
            Room = OwnMin;
            break;
        }
    }
    return std::min(Room, Max);
}

void TKestGridTableView::SetColumnWidth(TKestGridTableColumnBase *Column, float Width)
{
    if (Width == Column->GetPixelWidth())
        return;
    if (!WithinLimits(Width, GetColumnMinWidth(Column), GetColumnMaxWidth(Column)))
        return;
    InViewUpdate(*this, [&] {
        if (!PlacesResizedColumn(Column)) {
            Column->ApplyWidth(Width);
            MarkColumnsChanged();
            ColumnLayoutChanged(Column);
            return;
        }
        PlaceResizedColumn(Column, Width);
    });
}

void TKestGridTableView::PlaceResizedColumn(TKestGridTableColumnBase *Column, float Width)
{
    const int Before = Column->GetZoomedRect().Width();
    Column->ApplyWidth(Width);
    const int Place = VisualOrderPlace(Column);
    NoteMovedPlaces(Place, Place);
    FMovedPlaces.MinHeaderWidthDelta += Column->GetZoomedRect().Width() - Before;
    FChangedColumnVisualIndex = Place;
    // Wrapped cell texts take other heights at another width.
    ResetAutoHeightInfo();
    MarkColumnsPlaced();
}

bool TKestGridTableView::PlacesResizedColumn(const TKestGridTableColumnBase *Column) const
{
    // Under automatic widths the others give way; a right-fixed column's block stands
    // against the data area's right edge, so its cells before it move too.
    return !TableOptions()->GetColumnAutoWidth() && VisualOrderPlace(Column) >= 0 && IsColumnVisible(Column) &&
           Column->HeaderCell() && GetColumnFixedKind(Column) != FixedRight;
}

void TKestGridTableView::SetLoadedColumnWidth(TKestGridTableColumnBase *Column, float LogicalWidth)
{
    const float Width = LogicalWidth * GetOptions()->GetScreenScale();
    if (!TableOptions()->GetColumnAutoWidth()) {
        SetColumnWidth(Column, Width);
        return;
    }
    const float Max = Column->GetLayoutMaxWidth() * GetOptions()->GetLengthScale();
    if (Width == Column->GetPixelWidth() || !WithinLimits(Width, GetColumnMinWidth(Column), Max))
        return;
    InViewUpdate(*this, [&] {
        Column->StoreWidth(Width);
        MarkColumnsChanged();
        ColumnLayoutChanged(Column);
    });
}

void TKestGridTableView::KeepLoadedWidths()
{
    FLoadedWidths.clear();
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        if (auto *Column = AsTableColumn(GetColumn(Index)))
            KeepLoadedWidth(Column);
}

void TKestGridTableView::KeepLoadedWidth(TKestGridTableColumnBase *Item)
{
    FLoadedWidths.emplace_back(Item, Item->GetPixelWidth());
}

void TKestGridTableView::RestoreLoadedWidths()
{
    for (const auto &[Item, Width] : FLoadedWidths)
        if (Item->GetPixelWidth() != Width)
            Item->StoreWidth(Width);
}

bool TKestGridTableView::StretchColumnsWidth(const std::vector<TKestGridColumnBase *> &Columns, int KeepUpToVisualIndex,
                                             int Width)
{
    TKestGridStretchWidthLayout Solver;
    const float Zoom = GetOptions()->GetLengthScale();
    const std::vector<bool> Kept = ColumnsUpToVisualIndex(Columns, KeepUpToVisualIndex);
    std::vector<TKestGridTableColumnBase *> TableColumns;
    for (size_t Index = 0; Index < Columns.size(); ++Index) {
        TKestGridTableColumnBase *TableColumn = AsTableColumn(Columns[Index]);
        if (!TableColumn)
            continue;
        if (TableColumns.empty() && HasGroupIndent(TableColumn))
            Width -= GetGroupIndent();
        Solver.AddColumnInfo(WholePixelsAtLeast(TableColumn->GetLayoutMinWidth() * Zoom),
                             WholePixelsAtMost(TableColumn->GetLayoutMaxWidth() * Zoom),
                             RoundHalfEven(TableColumn->GetPixelWidth()), Kept[Index]);
        TableColumns.push_back(TableColumn);
    }
    if (Width <= 0 || TableColumns.empty())
        return false;
    Solver.SetViewWidth(Width);
    Solver.Execute();
    // The shares fill the width exactly and lie within each column's own limits, so only
    // those bound them (a maximum below the minimum wins, as in ClampWidth): bounding them
    // by the room each column leaves the next (the maximum under automatic widths) would
    // take fractions from them, and the next stretch would start from other widths.
    bool Changed = false;
    for (size_t Index = 0; Index < TableColumns.size(); ++Index) {
        TKestGridTableColumnBase *Column = TableColumns[Index];
        const float Share = float(Solver.GetInfoByIndex(int(Index)).Width);
        const float NewWidth = std::min(std::max(Share, GetColumnMinWidth(Column)), Column->GetLayoutMaxWidth() * Zoom);
        Changed = Changed || NewWidth != Column->GetPixelWidth();
        Column->StoreWidth(NewWidth);
    }
    return Changed;
}

std::vector<bool> TKestGridTableView::ColumnsUpToVisualIndex(const std::vector<TKestGridColumnBase *> &Columns,
                                                             int KeepUpToVisualIndex) const
{
    // The columns up to the kept visual index, found in one pass over the visual order.
    std::unordered_map<const TKestGridColumnBase *, bool> Kept;
    for (int Index = 0; Index <= KeepUpToVisualIndex && Index < int(FColumnVisualIndexies.size()); ++Index)
        Kept[FColumnVisualIndexies[size_t(Index)]] = true;
    std::vector<bool> Result;
    Result.reserve(Columns.size());
    for (const TKestGridColumnBase *Column : Columns)
        Result.push_back(Kept.count(Column) != 0);
    return Result;
}

bool TKestGridTableView::HasGroupIndent(const TKestGridColumnBase *Column) const
{
    return FModelController && FModelController->IsGrouping() && Column && GetFirstColumn() == Column;
}

int TKestGridTableView::GetCellHeight(const TKestGridColumnBase *Column) const
{
    const TKEstGridMetrics *Metrics = GridMetricsOf(this);
    if (!Metrics)
        return 0;
    return MeasureCellText(*Metrics, nullptr, GetColumnFont(Column), QStringLiteral("Hg"), GetOptions()->GetZoomFactor()).cy;
}

TSize TKestGridTableView::MeasureCellText(const TKEstGridMetrics &Metrics, const TKestGridColumnBase *Column,
                                          const QFont &Font, const QString &Text, double Zoom)
{
    const QImage *Icon = Column ? Column->GetIcon() : nullptr;
    QFont Scaled = Font;
    ScaleFontSize(Scaled, Zoom);
    const int M = Metrics.GetScaledPixelMetric(TKEstGridMetrics::pmHeaderMargin, Zoom);
    const int S = Metrics.GetScaledPixelMetric(TKEstGridMetrics::pmSmallIconSize, Zoom);
    const TSize TextSize = Metrics.BoundedText(Scaled, Text, false);
    const int I = Icon && !Icon->isNull() ? S : 0;
    TSize Result(I + TextSize.cx + 3 * M, std::max(I, TextSize.cy) + 2 * M);
    if (const auto *TableColumn = dynamic_cast<const TKestGridTableColumn *>(Column); TableColumn && TableColumn->IsSortEnabled())
        Result.cx += M + S;
    return Result;
}

std::unique_ptr<TKestGridEditorRepositoryAbstract> TKestGridTableView::CreateColumnEditorRepository(TKestGridTableColumn &Column)
{
    return RepositoryFactory() ? RepositoryFactory()(*this, Column) : CreateEditorRepositoryByKind(*this, Column);
}

void TKestGridTableView::UpdateFixedIndents(bool RowsLaidOutNext)
{
    if (const TKestGridTableHeaderGraphic *Header = TableHeader())
        UpdateViewMask(Header->LeftFixedIndent(), Header->RightFixedIndent(), RowsLaidOutNext);
}

void TKestGridTableView::UpdateViewMask(int LeftIndent, int RightIndent, bool RowsLaidOutNext)
{
    if (LeftIndent < 0 && RightIndent <= 0)
        return;
    TKestGridViewGraphic *Layout = GetLayout();
    if (!Layout)
        return;
    const TRect Mask(LeftIndent, 0, Layout->BoundedRect().Width() - RightIndent, Layout->GetHeight());
    Layout->Header()->GetMaskObject()->setRect(Mask);
    if (Layout->RowsPanel())
        Layout->RowsPanel()->GetMaskObject()->setRect(Mask.Offsetted(-GetQuickButtonIndent(), 0));
    UpdateRowsMask(Mask.Offsetted(-GetQuickButtonIndent(), 0), RightIndent, RowsLaidOutNext);
}

bool TKestGridTableView::IsShowingOnView(const TKestGridTableColumnBase *Column) const
{
    const TKestGridTableColumnGraphic *Cell = Column ? Column->HeaderCell() : nullptr;
    if (!Cell)
        return false;
    int Left = Cell->GetLeft();
    if (!TKestGraphicPrimitive::IsGPFixedX(Cell))
        Left -= TableHeader()->ScrollX();
    const int Right = Left + Cell->GetWidth();
    return Left >= GetQuickButtonIndent() && Right <= GetQuickButtonIndent() + GetDataAreaWidth();
}

// ---------------------------------------------------------------------------------
// Selection

void TKestGridTableView::SelectRange(int TopRow, int BottomRow, int FirstColumn, int LastColumn,
                                     TKestGridSelectionOperation Operation)
{
    if (BottomRow < TopRow)
        std::swap(TopRow, BottomRow);
    TKestGridModelController &Controller = *FModelController;
    KEST_ASSERT(Controller.GetGridRow(TopRow) && Controller.GetGridRow(BottomRow));
    TKestGridColumnBase *First = GetColumn(FirstColumn);
    TKestGridColumnBase *Last = GetColumn(LastColumn);
    if (!IsColumnVisible(First) || !IsColumnVisible(Last))
        return;
    TKestGridSelectionRanges Ranges;
    if (IsRowSelectionPolicy()) {
        Ranges.Add(Controller, {TopRow, std::min(First->GetIndex(), Last->GetIndex())},
                   {BottomRow, std::max(First->GetIndex(), Last->GetIndex())});
    } else {
        // The cells between the two ends in the order the view shows its columns, whichever
        // end comes first there (a visual index counts within a band only).
        const TKestGridColumnBase *End = nullptr;
        for (TKestGridColumnBase *Column : ShownColumns()) {
            if (!End && (Column == First || Column == Last))
                End = Column == First ? Last : First;
            if (End)
                Ranges.Add(Controller, {TopRow, Column->GetIndex()}, {BottomRow, Column->GetIndex()});
            if (Column == End)
                break;
        }
    }
    Controller.SelectRanges(Ranges, Operation);
}

void TKestGridTableView::SelectRow(int Row, TKestGridSelectionOperation Operation)
{
    SelectRowRange(Row, Row, Operation);
}

// Across the first and last shown columns, so a hidden first column in the column list
// does not stop row selection.
void TKestGridTableView::SelectRowRange(int FromRow, int ToRow, TKestGridSelectionOperation Operation)
{
    TKestGridColumnBase *First = GetFirstColumn();
    TKestGridColumnBase *Last = GetLastColumn();
    if (First && Last)
        SelectRange(FromRow, ToRow, First->GetIndex(), Last->GetIndex(), Operation);
}

void TKestGridTableView::SelectAll()
{
    TKestGridColumnBase *First = GetFirstColumn();
    TKestGridColumnBase *Last = GetLastColumn();
    if (!GetOptions()->IsMultiSelect())
        SelectFocusedOnly();
    else if (First && Last && GetRowCount() > 0)
        SelectRange(0, GetRowCount() - 1, First->GetIndex(), Last->GetIndex(), {sopSelect});
}

void TKestGridTableView::DeselectAll()
{
    TKestGridSelectionOperation Clear;
    Clear.Include(sopClear);
    SelectCurrentRanges(TKestGridSelectionRanges(), Clear);
}

// ---------------------------------------------------------------------------------
// Registration

void InstallViewFactory(TKestCustomDataGrid::TKestGridViewType Type, TKestGridViewInstanceFactory Create)
{
    TKestCustomDataGrid::TViewFactory Previous = TKestCustomDataGrid::SetViewFactory(nullptr);
    TKestCustomDataGrid::SetViewFactory(
        [Type, Create, Previous](TKestCustomDataGrid &Grid,
                                 TKestCustomDataGrid::TKestGridViewType Asked) -> std::unique_ptr<TKestGridViewBase> {
            if (Asked == Type)
                return Create(Grid);
            return Previous ? Previous(Grid, Asked) : nullptr;
        });
}

void KestGridTableViewInitialization()
{
    static const bool Registered = [] {
        KestDataGridInitialization();
        RegisterGridTableViewOptionsClass();
        RegisterClass<TKestGridTableView>(QStringLiteral("TKestGridTableView"), []() -> std::unique_ptr<TKestGridTableView> {
            throw EPropertyError(QStringLiteral("TKestGridTableView belongs to a grid: set the grid's ViewType"));
        }).Base<TKestGridViewBase>(QStringLiteral("TKestGridViewBase"));
        InstallViewFactory(TKestCustomDataGrid::TableView, &TKestGridTableView::CreateInstance);
        return true;
    }();
    (void)Registered;
}

namespace {
const bool TableViewRegistered = (KestGridTableViewInitialization(), true);
} // namespace
