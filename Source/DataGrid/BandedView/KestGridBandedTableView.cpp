#include "KestGridBandedTableView.h"

#include "KestAssert.h"
#include "KestClassRegistry.h"
#include "KestDataGrid.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableHeader.h"
#include "KestGridFieldChooser.h"
#include "KestGridTableBand.h"
#include "KestGridViewGraphic.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Band provider

TKestGridFieldChooserBandProvider::TKestGridFieldChooserBandProvider(TKestGridBandedTableView *View)
    : TKestGridFieldChooserListProvider(View, QStringLiteral("Bands"),
                                        QStringLiteral("Drag and drop bands here to customize layout")),
      FBandedView(View)
{
}

void TKestGridFieldChooserBandProvider::CollectFields(std::vector<TKestGridColumnBase *> &Fields) const
{
    for (int Index = 0; Index < FBandedView->GetBandCount(); ++Index)
        Fields.push_back(FBandedView->GetBand(Index));
}

// ---------------------------------------------------------------------------------
// Life cycle

TKestGridBandedTableView::TKestGridBandedTableView(TKestCustomDataGrid *Grid) : TKestGridTableView(Grid)
{
}

// A view freed without DestroyView tears its graphics down while it is still a banded
// view: the bands go before the columns that refer to them.
TKestGridBandedTableView::~TKestGridBandedTableView()
{
    if (!IsViewDestroying()) {
        FViewStates = {gstViewDestroying};
        TKestGridBandedTableView::DestroyViewGraphics();
    }
}

std::unique_ptr<TKestGridViewBase> TKestGridBandedTableView::CreateInstance(TKestCustomDataGrid &Grid)
{
    return std::make_unique<TKestGridBandedTableViewEx>(&Grid);
}

std::unique_ptr<TKestGridColumnBase> TKestGridBandedTableView::CreateColumn(int ModelColumn, const QString &Caption)
{
    return std::make_unique<TKestGridBandedTableColumn>(this, ModelColumn, Caption);
}

std::unique_ptr<TKestGridViewOptions> TKestGridBandedTableView::CreateOptions()
{
    return std::make_unique<TKestGridBandedTableViewOptions>(this);
}

std::unique_ptr<TKestGridViewGraphic> TKestGridBandedTableView::CreateLayout()
{
    return std::make_unique<TKestGridBandedTableViewGraphic>(GetGrid());
}

void TKestGridBandedTableView::CreateViewGraphics()
{
    // The table view puts its column provider before this one: the banded header's quick
    // band button takes the second.
    FFieldProviders.insert(FFieldProviders.begin(), std::make_unique<TKestGridFieldChooserBandProvider>(this));
    TKestGridTableView::CreateViewGraphics();
}

void TKestGridBandedTableView::DestroyViewGraphics()
{
    if (FModelController)
        RemoveBands();
    KEST_ASSERT(FRootBands.empty());
    TKestGridTableView::DestroyViewGraphics();
}

void TKestGridBandedTableView::DoSetModel(TKestModelAbstract *Model, const TModelIndex &Parent)
{
    InViewUpdate(*this, [&] {
        if (!Model)
            RemoveBands();
        TKestGridViewBase::DoSetModel(Model, Parent);
    });
}

TKestGridBandedTableViewOptions *TKestGridBandedTableView::BandedOptions() const
{
    return static_cast<TKestGridBandedTableViewOptions *>(GetOptions());
}

TKestGridBandedTableHeaderGraphic *TKestGridBandedTableView::BandedHeader() const
{
    return static_cast<TKestGridBandedTableHeaderGraphic *>(TableHeader());
}

int TKestGridBandedTableView::GetColumnListIndex(const TKestGridColumnBase *Item) const
{
    if (const auto *Band = AsBand(Item))
        return IndexOfBand(Band);
    return TKestGridTableView::GetColumnListIndex(Item);
}

// ---------------------------------------------------------------------------------
// Visibility and permissions

// A column shows only inside a band: the header places the columns of bottom bands and no
// others, so a column without band stays out of view whatever its own flag says (a layout
// file may set the flag of a column it gives no band).
bool TKestGridBandedTableView::IsColumnShown(const TKestGridColumnBase *Item) const
{
    if (const TKestGridTableBand *Parent = ParentBandOf(Item))
        return IsBandShownWithAncestors(Parent);
    return AsBand(Item) != nullptr;
}

// Asked for every cell of every row a layout places: the answer is kept per band.
bool TKestGridBandedTableView::IsBandShownWithAncestors(const TKestGridTableBand *Band) const
{
    if (Band->FShownGeneration == FTreeGeneration)
        return Band->FShown;
    bool Shown = true;
    // A parent chain that runs round a cycle (only for a moment while a band moves) ends
    // after as many steps as there are bands.
    int Steps = GetBandCount();
    for (const TKestGridTableBand *Above = Band; Above && Steps-- >= 0; Above = Above->GetParentBand()) {
        if (Above->FShownGeneration == FTreeGeneration) {
            Shown = Above->FShown;
            break;
        }
        if (!Above->IsVisible()) {
            Shown = false;
            break;
        }
    }
    Band->FShown = Shown;
    Band->FShownGeneration = FTreeGeneration;
    return Shown;
}

void TKestGridBandedTableView::TreeChanged()
{
    BandColumnsChanged();
    ForgetContentBounds();
    // The tree the placement was noted in is gone: the pass lays every band out.
    FPlacedRoot = nullptr;
    FPlacedRootKnown = false;
}

void TKestGridBandedTableView::ColumnMovedInBand(TKestGridColumnBase *Column)
{
    // Every band shows as it did: the walk follows the column in place.
    MoveInShownWalk(Column);
    ForgetMovedPlaces();
    ForgetContentBounds();
    FPlacedRoot = nullptr;
    FPlacedRootKnown = false;
}

void TKestGridBandedTableView::BandColumnsChanged()
{
    InvalidateColumnWalk();
    ++FTreeGeneration;
}

void TKestGridBandedTableView::SetColumnVisible(TKestGridColumnBase *Item, bool Visible)
{
    auto *Band = AsBand(Item);
    if (!Band) {
        // A column shown adds to its band's rows.
        ForgetContentBounds();
        // A change applied on its own, with nothing else pending, may be placed.
        if (!IsDataUpdating() && GetViewStates().IsEmpty() && PlacesBandedShownChange(Item, Visible))
            PlaceBandedShownChange(Item, Visible);
        else
            TKestGridTableView::SetColumnVisible(Item, Visible);
        return;
    }
    InViewUpdate(*this, [&] {
        TreeChanged();
        MarkColumnsChanged();
        if (GetLayout())
            GetLayout()->ColumnVisibleChanged(Band, Visible);
        std::vector<TKestGridColumnBase *> Children;
        CollectNestedColumns(Band, Children, false);
        // What stays hidden by its own flag is told so.
        for (TKestGridColumnBase *Child : Children)
            SetColumnVisible(Child, Visible && IsColumnVisible(Child));
    });
}

// ---------------------------------------------------------------------------------
// Changes placed within one root band
//
// Without ColumnAutoWidth root bands take no width from each other: a column's new width
// climbs to its root band at most, and a column shown or hidden refits its own row. When
// such a change comes alone, the header pass lays out that root band only and moves the
// root bands after it by what it gained (TKestGridBandedTableHeaderGraphic::PlaceRoot).

bool TKestGridBandedTableView::PlacesResizedColumn(const TKestGridTableColumnBase *Column) const
{
    const auto *Banded = AsBandedColumn(Column);
    return Banded && Banded->GetParentBand() && !TableOptions()->GetColumnAutoWidth() && IsColumnVisible(Column) &&
           IsColumnShown(Column) && Column->HeaderCell() && Column->HeaderCell()->GetVisibility();
}

void TKestGridBandedTableView::PlaceResizedColumn(TKestGridTableColumnBase *Column, float Width)
{
    TKestGridTableBand *Root = GetTopLevelBand(Column);
    TKestGridViewStates Before = GetViewStates();
    Before.Exclude(gstColumnsPlaced);
    const int RootWidth = Root->GetZoomedRect().Width();
    // The width hands over as it does in a full pass.
    Column->ApplyWidth(Width);
    MarkColumnsChanged();
    ColumnLayoutChanged(Column);
    if (!Before.IsEmpty() || !ChangeStaysInRoot(Root))
        return;
    PlaceRoot(Root);
    AddMinHeaderWidthDelta(Root->GetZoomedRect().Width() - RootWidth);
}

bool TKestGridBandedTableView::PlacesBandedShownChange(const TKestGridColumnBase *Column, bool Visible) const
{
    const auto *Banded = AsBandedColumn(Column);
    return Banded && Banded->GetParentBand() && !TableOptions()->GetColumnAutoWidth() && Banded->HeaderCell() &&
           Banded->HeaderCell()->GetVisibility() != Visible && IsColumnShown(Column) && BandedHeader();
}

bool TKestGridBandedTableView::PlacesMovedColumn(const TKestGridColumnBase *Column) const
{
    const auto *Banded = AsBandedColumn(Column);
    return Banded && Banded->GetParentBand() && !TableOptions()->GetColumnAutoWidth() && Banded->HeaderCell() &&
           IsColumnShown(Column) && BandedHeader();
}

void TKestGridBandedTableView::PlaceBandedShownChange(TKestGridColumnBase *Column, bool Visible)
{
    auto *Banded = AsBandedColumn(Column);
    TKestGridTableBand *Root = GetTopLevelBand(Column);
    InViewUpdate(*this, [&] {
        SetColumnVisibleInWalk(Column, Visible);
        if (IsColumnVisible(Column) != Visible || !ChangeStaysInRoot(Root))
            return;
        PlaceRoot(Root);
        // The cells' visibility is kept by this step, not by a full pass: the field
        // chooser hears of it here too.
        Banded->HeaderCell()->SetVisibility(Visible);
        if (TKestGridFieldChooserPrimitive *FieldChooser = GetLayout()->GetFieldChooser())
            FieldChooser->ColumnsUpdated();
    });
}

bool TKestGridBandedTableView::ChangeStaysInRoot(const TKestGridTableBand *Root) const
{
    TKestGridViewStates States = GetViewStates();
    States.Exclude(gstColumnsPlaced);
    return Root && States == TKestGridViewStates{gstColumnsChanged} && Root->ClampWidth(Root->GetPixelWidth()) == Root->GetPixelWidth();
}

void TKestGridBandedTableView::PlaceRoot(TKestGridTableBand *Root)
{
    FViewStates.Exclude(gstColumnsChanged);
    MarkColumnsPlaced();
    NotePlacedRoot(Root);
}

void TKestGridBandedTableView::NotePlacedRoot(TKestGridTableBand *Root)
{
    if (FPlacedRootKnown && FPlacedRoot && FPlacedRoot != Root)
        FPlacedRootKnown = false;
    FPlacedRoot = Root;
}

void TKestGridBandedTableView::ForgetPlacedRoot()
{
    FPlacedRoot = nullptr;
    FPlacedRootKnown = true;
}

bool TKestGridBandedTableView::CanHideColumn(const TKestGridColumnBase *Item) const
{
    if (const auto *Band = AsBand(Item))
        return BandedOptions()->IsBandHidingEnabled() && Band->IsHidingEnabled();
    return TKestGridTableView::CanHideColumn(Item);
}

// The last-column rule counts root bands: a column inside the only band may still move.
bool TKestGridBandedTableView::CanMoveColumn(const TKestGridColumnBase *Item) const
{
    if (const auto *Band = AsBand(Item)) {
        if (!TableOptions()->GetMoveLastColumn() && Band->IsRootBand() && IsColumnVisible(Band)) {
            const auto Shown = std::count_if(FRootBands.begin(), FRootBands.end(),
                                             [this](const TKestGridTableBand *Root) { return IsColumnVisible(Root); });
            if (Shown <= 1)
                return false;
        }
        return BandedOptions()->IsBandMovingEnabled() && Band->IsMovingEnabled();
    }
    const TKestGridBandedTableColumn *Column = AsBandedColumn(Item);
    return Column && TableOptions()->IsColumnMovingEnabled() && Column->IsMovingEnabled();
}

bool TKestGridBandedTableView::CanSizeColumn(const TKestGridColumnBase *Item) const
{
    if (const auto *Band = AsBand(Item))
        return BandedOptions()->IsBandHorSizingEnabled() && Band->IsHorSizingEnabled();
    return TKestGridTableView::CanSizeColumn(Item);
}

// Under ColumnAutoWidth an item the table view would not let size may be sized through a
// band above it.
bool TKestGridBandedTableView::CanUserSizeColumn(const TKestGridColumnBase *Item) const
{
    if (!CanSizeColumn(Item))
        return false;
    if (!TableOptions()->GetColumnAutoWidth() || TKestGridTableView::CanUserSizeColumn(Item))
        return true;
    const TKestGridTableBand *Parent = ParentBandOf(Item);
    return Parent && CanUserSizeColumn(Parent);
}

bool TKestGridBandedTableView::IsColumnVerSizingEnabled(const TKestGridColumnBase *Item) const
{
    const auto *Column = AsBandedColumn(Item);
    return Column && BandedOptions()->IsColumnVerSizingEnabled() && Column->IsVerSizingEnabled();
}

bool TKestGridBandedTableView::CanSizeColumnVertically(const TKestGridColumnBase *Item) const
{
    return !AsBand(Item) && IsColumnVerSizingEnabled(Item);
}

// ---------------------------------------------------------------------------------
// Fonts, brushes, indents

QFont TKestGridBandedTableView::GetColumnFont(const TKestGridColumnBase *Item) const
{
    if (AsBand(Item))
        return BandedOptions()->GetBandFont();
    return TKestGridTableView::GetColumnFont(Item);
}

TBrush TKestGridBandedTableView::GetColumnBrush(const TKestGridColumnBase *Item) const
{
    if (AsBand(Item))
        return BandedOptions()->GetBandBrush();
    return TKestGridTableView::GetColumnBrush(Item);
}

bool TKestGridBandedTableView::ShowsFirstWhileGrouping(const TKestGridColumnBase *Item) const
{
    return FModelController && FModelController->IsGrouping() && Item && IsColumnVisible(Item) &&
           !GetPrevVisibleColumn(Item);
}

// The indent runs down the left edge: an item carries it when it and every band above it
// show first among their siblings.
bool TKestGridBandedTableView::HasGroupIndent(const TKestGridColumnBase *Item) const
{
    if (!FModelController || !FModelController->IsGrouping())
        return false;
    const auto *Band = AsBand(Item);
    const auto *Column = AsBandedColumn(Item);
    if (!Band && !(Column && Column->GetParentBand()))
        return false;
    if (!ShowsFirstWhileGrouping(Item))
        return false;
    for (const TKestGridTableBand *Above = ParentBandOf(Item); Above; Above = Above->GetParentBand())
        if (!ShowsFirstWhileGrouping(Above))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------
// Registration

void KestGridBandedTableViewInitialization()
{
    static const bool Registered = [] {
        KestGridTableViewInitialization();
        RegisterGridBandedTableViewOptionsClass();
        RegisterClass<TKestGridBandedTableView>(QStringLiteral("TKestGridBandedTableView"),
                                                []() -> std::unique_ptr<TKestGridBandedTableView> {
                                                    throw EPropertyError(QStringLiteral(
                                                        "TKestGridBandedTableView belongs to a grid: set the grid's ViewType"));
                                                })
            .Base<TKestGridTableView>(QStringLiteral("TKestGridTableView"));
        InstallViewFactory(TKestCustomDataGrid::BandedTableView, &TKestGridBandedTableView::CreateInstance);
        return true;
    }();
    (void)Registered;
}

namespace {
const bool BandedTableViewRegistered = (KestGridBandedTableViewInitialization(), true);
} // namespace
