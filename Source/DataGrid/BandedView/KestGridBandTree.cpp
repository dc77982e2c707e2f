// The band tree: bands and their header behaviour, adding and removing bands, and moving a
// band to another parent.
//
// Re-nesting (AddNestedBand of the new parent P for band B) when P lies below B: B is
// nested under P first, which closes a cycle; then each band F that was nested in B, in
// order, whose parent chain now meets a band twice (or above which P lies) moves to B's
// old parent at B's old place, one after the other. The band on the path from B to P is
// the one that breaks the cycle:
//
//   before             B.BandIndex := C     after
//   A > B > C          (A under C)          B (root) > C > A > D
//   A > D
//
// Setting a band's BandIndex to its own index makes it its own parent for a moment: its
// nested bands move to its old parent at its old place and the band, now a bottom band,
// follows them there.

#include "KestGridBandedTableView.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridBandedDragObject.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridTableBand.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------
// TKestGridTableBand

TKestGridTableBand::TKestGridTableBand(TKestGridBandedTableView *View, const QString &Caption)
    : TKestGridTableColumnBase(View, Caption)
{
}

TKestGridTableBand::~TKestGridTableBand() = default;

TKestGridBandedTableView *TKestGridTableBand::GetBandedView() const
{
    return static_cast<TKestGridBandedTableView *>(GetView());
}

void TKestGridTableBand::InitStyleOption(TKestStyleOptionHeader &Option)
{
    TKestGridTableColumnBase::InitStyleOption(Option);
    Option.TextVerticalAlignment = TKestStyleOptionHeader().TextVerticalAlignment;
    Option.SortIndicator = TKestStyleSortIndicator::None;
    Option.Text = GetCaption();
    TKestCustomDataGrid *Grid = GetView()->GetGrid();
    Option.Palette = Grid ? Grid->GetPalette() : TKestPalette();
}

void TKestGridTableBand::EnsureWidth()
{
    TKestGridTableColumnBase::EnsureWidth();
    if (FParentBand)
        FParentBand->EnsureWidth();
}

bool TKestGridTableBand::NeedHeaderHints() const
{
    return GetBandedView()->BandedOptions()->GetBandHeaderHints();
}

std::unique_ptr<TKestDragDropObject> TKestGridTableBand::CreateDragObject(const TPoint &Point, TKestGraphicPrimitive *Graphic)
{
    return std::make_unique<TKestGridBandedTableDragColumnObject>(GetBandedView(), Point, this, Graphic);
}

bool TKestGridTableBand::IsDescendant(const TKestGridTableBand *Band) const
{
    if (Band == this)
        return true;
    // More steps than there are bands means the chain runs round a cycle.
    int Steps = GetBandedView()->GetBandCount();
    for (const TKestGridTableBand *Above = FParentBand; Above; Above = Above->FParentBand) {
        KEST_ASSERT(Above != this && Steps-- > 0);
        if (Above == Band)
            return true;
    }
    return false;
}

bool TKestGridTableBand::HasParentCycle() const
{
    std::vector<const TKestGridTableBand *> Met;
    for (const TKestGridTableBand *Band = this; Band; Band = Band->FParentBand) {
        if (std::find(Met.begin(), Met.end(), Band) != Met.end())
            return true;
        Met.push_back(Band);
    }
    return false;
}

int TKestGridTableBand::GetLevelCount() const
{
    int Levels = -1;
    for (const TKestGridTableBand *Nested : FNestedBands)
        if (GetView()->IsColumnVisible(Nested))
            Levels = std::max(Levels, Nested->GetLevelCount());
    return Levels + 1;
}

int TKestGridTableBand::GetBandIndex() const
{
    return GetBandedView()->IndexOfBand(FParentBand);
}

void TKestGridTableBand::SetBandIndex(int Index)
{
    TKestGridBandedTableView *View = GetBandedView();
    InViewUpdate(*View, [&] {
        if (Index == -1)
            View->AddRootBand(this);
        else if (TKestGridTableBand *Parent = View->GetBand(Index))
            Parent->AddNestedBand(this);
    });
}

int TKestGridTableBand::RemoveNestedBand(TKestGridTableBand *Band)
{
    KEST_ASSERT(Band != nullptr && Band->FParentBand == this);
    const auto It = std::find(FNestedBands.begin(), FNestedBands.end(), Band);
    KEST_ASSERT(It != FNestedBands.end());
    const int Position = int(It - FNestedBands.begin());
    FNestedBands.erase(It);
    Band->FParentBand = nullptr;
    GetBandedView()->TreeChanged();
    return Position;
}

void TKestGridTableBand::AddNestedBand(TKestGridTableBand *Band)
{
    KEST_ASSERT(Band != nullptr);
    if (std::find(FNestedBands.begin(), FNestedBands.end(), Band) != FNestedBands.end())
        return;
    TKestGridBandedTableView *View = GetBandedView();
    const bool Cycle = IsDescendant(Band);
    const int OldIndex = Band->GetBandIndex();
    const TKestGridColumnFixedKind OldKind = View->GetColumnFixedKind(Band);
    int Position = Band->FParentBand ? Band->FParentBand->RemoveNestedBand(Band) : View->RemoveRootBand(Band);
    Band->FParentBand = this;
    // Its siblings here have widths of their own.
    Band->FFitWidths = {};
    FNestedBands.push_back(Band);
    View->TreeChanged();
    View->MarkColumnsChanged();
    if (Cycle) {
        const std::vector<TKestGridTableBand *> Nested = Band->FNestedBands;
        for (TKestGridTableBand *Lifted : Nested) {
            // The cycle test first: IsDescendant asserts on a chain that runs round one.
            if (!Lifted->HasParentCycle() && !IsDescendant(Lifted))
                continue;
            // A band lifted to the root list stays in the fixed block it showed in.
            Lifted->StoreFixedKind(OldKind);
            Lifted->SetBandIndex(OldIndex);
            View->SetColumnVisualIndex(Lifted, Position++);
        }
    }
    MoveColumnsToBottomBand();
    // Only the moved subtree has another root band now.
    Band->UpdateSubtreeFixedState();
    if (!View->IsDataUpdating())
        EnsureWidth();
}

void TKestGridTableBand::MoveColumnsToBottomBand()
{
    TKestGridBandedTableView *View = GetBandedView();
    if (IsBottomBand() || FNestedCols.empty())
        return;
    std::vector<TKestGridTableBand *> Bottom;
    View->GetBottomLevelBands(this, Bottom);
    if (Bottom.empty())
        return;
    // The columns keep their header rows: each row is taken once all have moved.
    std::vector<std::pair<TKestGridBandedTableColumn *, int>> Columns;
    for (TKestGridBandedTableColumn *Column : FNestedCols)
        Columns.emplace_back(Column, Column->FRowIndex);
    TKestGridTableBand *Target = Bottom.front();
    InViewUpdate(*View, [&] {
        for (const auto &[Column, Row] : Columns)
            Target->AddNestedColumn(Column);
        for (const auto &[Column, Row] : Columns)
            Column->FRowIndex = Row;
        View->ForgetContentBounds();
        View->CloseEmptyRows(Target);
    });
}

// ---------------------------------------------------------------------------------
// The view's band tree

TKestGridTableBand *TKestGridBandedTableView::AddBand(const QString &Caption)
{
    TKestGridTableBand *Result = nullptr;
    InViewUpdate(*this, [&] {
        FBandList.push_back(std::make_unique<TKestGridTableBand>(this, Caption));
        Result = FBandList.back().get();
        Result->AfterCreate();
        AddRootBand(Result);
    });
    return Result;
}

TKestGridTableBand *TKestGridBandedTableView::GetBand(int Index) const
{
    return Index >= 0 && Index < GetBandCount() ? FBandList[size_t(Index)].get() : nullptr;
}

int TKestGridBandedTableView::IndexOfBand(const TKestGridTableBand *Band) const
{
    if (!Band)
        return -1;
    const auto It = std::find_if(FBandList.begin(), FBandList.end(), [Band](const auto &Item) { return Item.get() == Band; });
    return It == FBandList.end() ? -1 : int(It - FBandList.begin());
}

const std::vector<TKestGridTableBand *> &TKestGridBandedTableView::BandSiblings(const TKestGridTableBand *Band) const
{
    return Band->GetParentBand() ? Band->GetParentBand()->GetNestedBands() : FRootBands;
}

int TKestGridBandedTableView::DetachBand(TKestGridTableBand *Band)
{
    if (Band->GetParentBand())
        return Band->GetParentBand()->RemoveNestedBand(Band);
    const auto It = std::find(FRootBands.begin(), FRootBands.end(), Band);
    return It == FRootBands.end() ? -1 : RemoveRootBand(Band);
}

void TKestGridBandedTableView::AddRootBand(TKestGridTableBand *Band)
{
    KEST_ASSERT(Band != nullptr);
    if (std::find(FRootBands.begin(), FRootBands.end(), Band) == FRootBands.end()) {
        // A band that becomes a root band keeps the fixed block it showed in (while a move
        // runs round a cycle, the kind it was given for it) and comes last in that block.
        const TKestGridColumnFixedKind Kind = Band->HasParentCycle() ? Band->GetStoredFixedKind() : GetColumnFixedKind(Band);
        DetachBand(Band);
        Band->FFitWidths = {};
        Band->StoreFixedKind(Kind);
        auto Place = FRootBands.end();
        while (Place != FRootBands.begin() && FixedBlockOrder((*(Place - 1))->GetStoredFixedKind()) > FixedBlockOrder(Kind))
            --Place;
        FRootBands.insert(Place, Band);
        TreeChanged();
        UpdateTopBandFixedState(Band);
    }
    MarkColumnsChanged();
}

int TKestGridBandedTableView::RemoveRootBand(TKestGridTableBand *Band)
{
    KEST_ASSERT(Band != nullptr && !Band->GetParentBand());
    const auto It = std::find(FRootBands.begin(), FRootBands.end(), Band);
    KEST_ASSERT(It != FRootBands.end());
    const int Position = int(It - FRootBands.begin());
    FRootBands.erase(It);
    TreeChanged();
    MarkColumnsChanged();
    return Position;
}

void TKestGridBandedTableView::RemoveBand(int Index)
{
    TKestGridTableBand *Band = GetBand(Index);
    if (!Band)
        return;
    // A drag in the header ends first, while everything it holds is there: it may drag the
    // band or something below it, and the band indexes it recorded for the drop shift.
    CancelHeaderDrag();
    // An edit in a column below the band ends while its cell stands.
    if (const auto *Edited = dynamic_cast<const TKestGridBandedTableColumn *>(GetEditedColumn());
        Edited && Edited->IsDescendant(Band))
        LeaveEditor();
    InViewUpdate(*this, [&] {
        const std::vector<TKestGridTableBand *> Nested = Band->GetNestedBands();
        for (TKestGridTableBand *Child : Nested)
            Child->SetBandIndex(-1);
        if (Band->GetParentBand() && !FRemovingAllBands) {
            // The bands above take each leaving column's width from theirs, in turn.
            const std::vector<TKestGridBandedTableColumn *> Columns = Band->GetNestedColumns();
            for (TKestGridBandedTableColumn *Column : Columns)
                Column->SetBandIndex(-1);
        } else {
            // No band left keeps a width they gave: they leave at once.
            ReleaseBandColumns(Band);
        }
        DetachBand(Band);
        std::unique_ptr<TKestGridTableBand> Removed = std::move(FBandList[size_t(Index)]);
        FBandList.erase(FBandList.begin() + Index);
        Removed->BeforeDestroy();
        MarkColumnsChanged();
    });
}

void TKestGridBandedTableView::RemoveBands()
{
    const QScopedValueRollback<bool> Removing(FRemovingAllBands, true);
    InViewUpdate(*this, [&] {
        while (!FBandList.empty())
            RemoveBand(GetBandCount() - 1);
    });
}

// As if the columns left one by one (SetBandIndex(-1)), without the band's width following
// each: outside every band a column has no header row but the first.
void TKestGridBandedTableView::ReleaseBandColumns(TKestGridTableBand *Band)
{
    std::vector<TKestGridBandedTableColumn *> Columns = std::move(Band->FNestedCols);
    Band->FNestedCols.clear();
    for (TKestGridBandedTableColumn *Column : Columns) {
        KEST_ASSERT(Column->FParentBand == Band);
        Column->FParentBand = nullptr;
        Column->FRowIndex = 0;
    }
    TreeChanged();
    for (TKestGridBandedTableColumn *Column : Columns)
        Column->SetVisible(false);
    ColumnsChanged();
    MarkColumnsChanged();
}

void TKestGridBandedTableView::GetBottomLevelBands(const TKestGridTableBand *Band,
                                                   std::vector<TKestGridTableBand *> &List) const
{
    const std::vector<TKestGridTableBand *> &Children = Band ? Band->GetNestedBands() : FRootBands;
    for (TKestGridTableBand *Child : Children) {
        if (Child->IsBottomBand())
            List.push_back(Child);
        else
            GetBottomLevelBands(Child, List);
    }
}

TKestGridTableBand *TKestGridBandedTableView::AsBand(const TKestGridColumnBase *Item) const
{
    if (!Item || Item->GetView() != this || Item->GetDataBinding())
        return nullptr;
    return static_cast<TKestGridTableBand *>(const_cast<TKestGridColumnBase *>(Item));
}

TKestGridBandedTableColumn *TKestGridBandedTableView::AsBandedColumn(const TKestGridColumnBase *Item) const
{
    if (!Item || Item->GetView() != this || !Item->GetDataBinding())
        return nullptr;
    return static_cast<TKestGridBandedTableColumn *>(const_cast<TKestGridColumnBase *>(Item));
}

TKestGridTableBand *TKestGridBandedTableView::ParentBandOf(const TKestGridColumnBase *Item) const
{
    if (const auto *Column = AsBandedColumn(Item))
        return Column->GetParentBand();
    if (const auto *Band = AsBand(Item))
        return Band->GetParentBand();
    return nullptr;
}

TKestGridTableBand *TKestGridBandedTableView::GetTopLevelBand(const TKestGridColumnBase *Item) const
{
    const auto *Band = AsBand(Item);
    TKestGridTableBand *Top = Band ? const_cast<TKestGridTableBand *>(Band) : ParentBandOf(Item);
    // A chain that runs round a cycle (only ever for a moment while a band moves) has no
    // root: the walk stops after as many steps as there are bands.
    for (int Steps = GetBandCount(); Top && Top->GetParentBand() && Steps > 0; --Steps)
        Top = Top->GetParentBand();
    return Top;
}

void TKestGridBandedTableView::CollectNestedColumns(const TKestGridTableBand *Band, std::vector<TKestGridColumnBase *> &List,
                                                    bool Recursive) const
{
    KEST_ASSERT(Band != nullptr);
    for (TKestGridTableBand *Nested : Band->GetNestedBands()) {
        List.push_back(Nested);
        if (Recursive)
            CollectNestedColumns(Nested, List, true);
    }
    List.insert(List.end(), Band->GetNestedColumns().begin(), Band->GetNestedColumns().end());
}

void TKestGridBandedTableView::CreateBandRow(TKestGridTableBand *Band, int Index, TKestGridLayoutZone Zone)
{
    TKestGridTableBand *Target = GetBand(Index);
    KEST_ASSERT(Target != nullptr);
    InViewUpdate(*this, [&] {
        if (Zone == ZoneDown) {
            // Band itself may be one of them (dropped below its own parent): it stays where it
            // is and takes its former siblings, rather than being nested in itself.
            const std::vector<TKestGridTableBand *> Nested = Target->GetNestedBands();
            for (TKestGridTableBand *Child : Nested)
                if (Child != Band)
                    Child->SetBandIndex(IndexOfBand(Band));
            Band->SetBandIndex(Index);
        } else if (Zone == ZoneUp) {
            Band->SetBandIndex(Target->GetBandIndex());
            SetColumnVisualIndex(Band, GetColumnVisualIndex(Target));
            Target->SetBandIndex(IndexOfBand(Band));
            SetColumnVisualIndex(Target, 0);
        }
    });
}
