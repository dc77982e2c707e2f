// Band widths both ways and fixed bands.
//
// A band is as wide as the items of one of its rows (its shown nested bands, or the shown
// columns of one header row); every row is fitted to the band's width; under
// ColumnAutoWidth the root bands are fitted to the data area. A width change climbs:
//
//   ColumnLayoutChanged(Item)   Item a band: refit its content to its width
//                               Item in a band under ColumnAutoWidth: refit Item's row,
//                               keeping Item, so the band keeps its width
//                               band above: takes the sum of Item's row (SetColumnWidth,
//                               which calls ColumnLayoutChanged for it in turn)
//                               a root band under ColumnAutoWidth: refit the root bands
//                               (nothing while a layout file loads)
//
// Fixing works on root bands only: every band and column takes the fixed kind of its root
// band, and a root band fixed left or right moves behind the last left-fixed or before the
// first right-fixed root band.

#include "KestGridBandedTableView.h"

#include "KestAssert.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridTableBand.h"
#include "KestGridTableHeader.h"

#include <algorithm>
#include <cmath>

namespace {

// The widths of Items summed.
float SumOfWidths(const std::vector<TKestGridColumnBase *> &Items)
{
    float Sum = 0;
    for (const TKestGridColumnBase *Item : Items)
        Sum += static_cast<const TKestGridTableColumnBase *>(Item)->GetPixelWidth();
    return Sum;
}

// The group indent the first of Items carries.
int FirstIndent(const TKestGridBandedTableView &View, const std::vector<TKestGridColumnBase *> &Items)
{
    return !Items.empty() && View.HasGroupIndent(Items.front()) ? View.GetGroupIndent() : 0;
}

// Whether Items (in order) fill Width: their widths and the group indent of the first.
bool FillsWidth(const TKestGridBandedTableView &View, const std::vector<TKestGridColumnBase *> &Items, int Width)
{
    return std::abs(SumOfWidths(Items) - float(Width - FirstIndent(View, Items))) < 0.5f;
}

// Band's content fitted to its width: its header rows, or its nested bands.
void RefitBandContent(TKestGridTableBand *Band)
{
    if (Band->IsBottomBand())
        Band->LayoutColumnRows(nullptr);
    else
        Band->StretchNestedBands(-1);
}

// Every item of Items shows at least its minimum width.
bool WithinMinimums(const TKestGridBandedTableView &View, const std::vector<TKestGridColumnBase *> &Items)
{
    return std::all_of(Items.begin(), Items.end(), [&View](const TKestGridColumnBase *Item) {
        const auto *TableItem = static_cast<const TKestGridTableColumnBase *>(Item);
        return TableItem->GetPixelWidth() >= View.GetColumnMinWidth(TableItem);
    });
}

} // namespace

// ---------------------------------------------------------------------------------
// Fitting

bool TKestGridBandedTableView::FitToWidth(const std::vector<TKestGridColumnBase *> &Items, int Keep, int Width)
{
    const auto ItemAt = [&Items](size_t Index) { return static_cast<TKestGridTableColumnBase *>(Items[Index]); };
    const int Indent = FirstIndent(*this, Items);
    if (Keep < 0 && RepeatsLastFit(Items, Width, Indent)) {
        // The fit would give the widths it gave last time; the group indent the first one
        // carries still comes and goes.
        for (size_t Index = 0; Index < Items.size(); ++Index)
            ItemAt(Index)->UpdateHeaderCellWidth();
        return false;
    }
    // Whether every width is still the one the last fit gave: then the fit starts from the
    // given widths again; otherwise what changed a width decided them anew.
    bool Untouched = true;
    for (size_t Index = 0; Index < Items.size() && Untouched; ++Index)
        Untouched = FitWidthsOf(ItemAt(Index)).Fitted == ItemAt(Index)->GetUnzoomedWidth();
    std::vector<float> Before;
    Before.reserve(Items.size());
    for (size_t Index = 0; Index < Items.size(); ++Index)
        Before.push_back(ItemAt(Index)->GetUnzoomedWidth());
    const std::vector<bool> Kept = ColumnsUpToVisualIndex(Items, Keep);
    const float Zoom = GetOptions()->GetLengthScale();
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        TKestGridTableColumnBase *Item = ItemAt(Index);
        TKestGridFitWidths &Fit = FitWidthsOf(Item);
        if (!Untouched)
            Fit.Given = Item->GetUnzoomedWidth();
        else if (!Kept[Index] && Fit.Given != Item->GetUnzoomedWidth())
            Item->StoreWidth(Fit.Given * Zoom);
    }
    // The inputs of a fit that keeps no item; the fit itself reads no fitting memory.
    const bool Remember = Keep < 0;
    if (Remember) {
        if (++FFitSerial == 0)
            FFitSerial = 1;
        for (size_t Index = 0; Index < Items.size(); ++Index) {
            TKestGridTableColumnBase *Item = ItemAt(Index);
            TKestGridFitWidths &Fit = FitWidthsOf(Item);
            Fit.Fit = FFitSerial;
            Fit.Index = int(Index);
            Fit.Count = int(Items.size());
            Fit.Width = Width;
            Fit.Indent = Indent;
            Fit.Zoom = Zoom;
            Fit.Start = Item->GetUnzoomedWidth();
            Fit.Min = GetColumnMinWidth(Item);
            Fit.LayoutMin = Item->GetLayoutMinWidth();
            Fit.LayoutMax = Item->GetLayoutMaxWidth();
        }
    }
    // Items that fill the width keep their widths exactly, fractional ones too: every
    // header layout fits the rows again, which would otherwise round them to whole pixels.
    if (FillsWidth(*this, Items, Width) && WithinMinimums(*this, Items)) {
        // The group indent the first one carries comes and goes.
        for (size_t Index = 0; Index < Items.size(); ++Index)
            ItemAt(Index)->UpdateHeaderCellWidth();
    } else {
        StretchColumnsWidth(Items, Keep, Width);
    }
    bool Changed = false;
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        TKestGridFitWidths &Fit = FitWidthsOf(ItemAt(Index));
        Fit.Fitted = ItemAt(Index)->GetUnzoomedWidth();
        // Widths fitted around a kept item are the ones it was sized against.
        if (Keep >= 0) {
            Fit.Given = Fit.Fitted;
            Fit.Fit = 0;
        }
        Changed = Changed || Fit.Fitted != Before[Index];
    }
    return Changed;
}

bool TKestGridBandedTableView::RepeatsLastFit(const std::vector<TKestGridColumnBase *> &Items, int Width, int Indent) const
{
    if (Items.empty())
        return false;
    const float Zoom = GetOptions()->GetLengthScale();
    const unsigned Serial = FitWidthsOf(static_cast<TKestGridTableColumnBase *>(Items.front())).Fit;
    if (Serial == 0)
        return false;
    // Every width the one that fit gave, the same list in the same order (every item from
    // that one fit), starting from the same widths (the given ones, restored as the fit
    // restores them) within the same limits.
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        auto *Item = static_cast<TKestGridTableColumnBase *>(Items[Index]);
        const TKestGridFitWidths &Fit = FitWidthsOf(Item);
        const float Current = Item->GetUnzoomedWidth();
        const float Start = Fit.Given != Current ? TKestGridTableColumnBase::UnzoomedWidth(Fit.Given * Zoom, Zoom) : Current;
        if (Fit.Fitted != Current || Fit.Fit != Serial || Fit.Index != int(Index) || Fit.Count != int(Items.size()) || Fit.Width != Width ||
            Fit.Indent != Indent || Fit.Zoom != Zoom || Fit.Start != Start || Fit.Min != GetColumnMinWidth(Item) ||
            Fit.LayoutMin != Item->GetLayoutMinWidth() || Fit.LayoutMax != Item->GetLayoutMaxWidth())
            return false;
    }
    return true;
}

TKestGridFitWidths &TKestGridBandedTableView::FitWidthsOf(TKestGridTableColumnBase *Item) const
{
    // A band or a banded column of this view, told apart as AsBand does.
    KEST_ASSERT(Item != nullptr && Item->GetView() == this);
    if (Item->GetDataBinding())
        return static_cast<TKestGridBandedTableColumn *>(Item)->FFitWidths;
    return static_cast<TKestGridTableBand *>(Item)->FFitWidths;
}

void TKestGridTableBand::LayoutColumnRows(const TKestGridBandedTableColumn *KeepColumn)
{
    const TKestGridTableColumnGraphic *Cell = HeaderCell();
    if (!Cell)
        return;
    TKestGridBandedTableView *View = GetBandedView();
    std::vector<TKestGridColumnBase *> Row;
    int RowIndex = -1;
    int Keep = -1;
    const auto FitRow = [&] {
        View->FitToWidth(Row, Keep, Cell->GetWidth());
        Row.clear();
        Keep = -1;
    };
    ForEachRowColumn([&](int Index, TKestGridBandedTableColumn *Column) {
        if (Index != RowIndex && !Row.empty())
            FitRow();
        RowIndex = Index;
        if (!Column->HeaderCell() || !Column->HeaderCell()->GetVisibility())
            return;
        if (Column == KeepColumn)
            Keep = View->GetColumnVisualIndex(Column);
        Row.push_back(Column);
    });
    if (!Row.empty())
        FitRow();
}

void TKestGridTableBand::StretchNestedBands(int KeepIndex)
{
    const TKestGridTableColumnGraphic *Cell = HeaderCell();
    if (!Cell)
        return;
    std::vector<TKestGridColumnBase *> Shown;
    for (TKestGridTableBand *Nested : FNestedBands)
        if (Nested->HeaderCell() && Nested->HeaderCell()->GetVisibility())
            Shown.push_back(Nested);
    GetBandedView()->FitToWidth(Shown, KeepIndex, Cell->GetWidth());
}

void TKestGridBandedTableView::StretchRootBands(const TKestGridTableBand *Band)
{
    if (!TableOptions()->GetColumnAutoWidth())
        return;
    const std::vector<TKestGridColumnBase *> Roots(FRootBands.begin(), FRootBands.end());
    FitToWidth(Roots, GetColumnVisualIndex(Band), GetDataAreaWidth());
    for (TKestGridTableBand *Root : FRootBands)
        if (IsColumnVisible(Root))
            RefitBandContent(Root);
}

std::vector<bool> TKestGridBandedTableView::ColumnsUpToVisualIndex(const std::vector<TKestGridColumnBase *> &Items,
                                                                   int KeepUpToVisualIndex) const
{
    std::vector<bool> Result;
    Result.reserve(Items.size());
    for (const TKestGridColumnBase *Item : Items)
        Result.push_back(KeepUpToVisualIndex >= 0 && GetColumnVisualIndex(Item) <= KeepUpToVisualIndex);
    return Result;
}

void TKestGridBandedTableView::ColumnLayoutChanged(TKestGridColumnBase *Item)
{
    MarkColumnsChanged();
    // A layout file gives every width as it was saved: nothing is handed on.
    if (IsLayoutLoading())
        return;
    auto *Band = AsBand(Item);
    if (Band)
        RefitBandContent(Band);
    TKestGridTableBand *Parent = ParentBandOf(Item);
    const bool AutoWidth = TableOptions()->GetColumnAutoWidth();
    if (Parent && AutoWidth) {
        if (Band)
            Parent->StretchNestedBands(GetColumnVisualIndex(Band));
        else
            Parent->LayoutColumnRows(AsBandedColumn(Item));
    }
    if (Parent) {
        std::vector<TKestGridColumnBase *> Siblings;
        GetLayoutSiblings(Item, Siblings);
        SetColumnWidth(Parent, SumOfWidths(Siblings));
    } else if (AutoWidth && Band) {
        StretchRootBands(Band);
    }
    // Wrapped cell texts take other heights at another width.
    ResetAutoHeightInfo();
}

// ---------------------------------------------------------------------------------
// Limits

float TKestGridBandedTableView::GetColumnMinWidth(const TKestGridTableColumnBase *Item) const
{
    const auto *Band = AsBand(Item);
    if (!Band)
        return TKestGridTableView::GetColumnMinWidth(Item);
    const float Own = float(Band->GetMinWidth()) * GetOptions()->GetLengthScale();
    // A hidden band keeps a width below what its content needs; a layout file gives it
    // back, and showing the band clamps it.
    if (IsLayoutLoading())
        return Own;
    return std::max(BandContentMinWidth(Band), Own);
}

TKestGridBandedTableView::THeldContentMinimums::THeldContentMinimums(TKestGridBandedTableView &View)
    : FView(View), FOuter(View.FContentMinHold)
{
    if (FOuter != 0)
        return;
    if (++FView.FContentMinHolds == 0)
        FView.FContentMinHolds = 1;
    FView.FContentMinHold = FView.FContentMinHolds;
}

TKestGridBandedTableView::THeldContentMinimums::~THeldContentMinimums()
{
    FView.FContentMinHold = FOuter;
}

float TKestGridBandedTableView::BandContentMinWidth(const TKestGridTableBand *Band) const
{
    if (FContentMinHold != 0 && Band->FContentMinHold == FContentMinHold)
        return Band->FContentMin;
    // Both parts count: a band that receives its first nested band holds its columns
    // until they move down to it.
    float Sum = 0;
    for (const TKestGridTableBand *Nested : Band->GetNestedBands())
        Sum += GetColumnMinWidth(Nested);
    const float Widest = BandRowsMinWidth(Band);
    if (FContentMinHold != 0) {
        Band->FContentMinHold = FContentMinHold;
        Band->FContentMin = Sum + Widest;
    }
    return Sum + Widest;
}

float TKestGridBandedTableView::BandRowsMinWidth(const TKestGridTableBand *Band) const
{
    const std::vector<TKestGridBandedTableColumn *> &Columns = Band->GetNestedColumns();
    if (FDrainHold != 0 && Band->FDrainHold == FDrainHold && Band->FDrainRowMins.size() == Columns.size() + 1)
        return Band->FDrainRowMins.back();
    if (FDrainHold == 0) {
        // The widest row's minimum: the largest sum of a row's shown columns so far.
        float Widest = 0;
        float RowSum = 0;
        int RowIndex = -1;
        Band->ForEachRowColumn([&](int Index, const TKestGridBandedTableColumn *Column) {
            if (Index != RowIndex)
                RowSum = 0;
            RowIndex = Index;
            if (IsColumnVisible(Column))
                RowSum += GetColumnMinWidth(Column);
            Widest = std::max(Widest, RowSum);
        });
        return Widest;
    }
    // The same sums column by column in list order, each row's in the order the walk by
    // rows adds them, so that every count of first columns reads what a walk of just those
    // would measure.
    std::vector<float> RowSums;
    Band->FDrainRowMins.assign(1, 0.0f);
    Band->FDrainRowMins.reserve(Columns.size() + 1);
    for (const TKestGridBandedTableColumn *Column : Columns) {
        const size_t Row = size_t(std::max(Column->FRowIndex, 0));
        if (RowSums.size() <= Row)
            RowSums.resize(Row + 1, 0.0f);
        if (IsColumnVisible(Column))
            RowSums[Row] += GetColumnMinWidth(Column);
        Band->FDrainRowMins.push_back(std::max(Band->FDrainRowMins.back(), RowSums[Row]));
    }
    Band->FDrainHold = FDrainHold;
    return Band->FDrainRowMins.back();
}

// The fitting of rows and nested bands bounds a band by what its content needs, as the
// band's width is bounded when it is applied: a share below that would be raised again and
// overfill the row, which the next fit would take from the band's siblings.
float TKestGridTableBand::GetLayoutMinWidth() const
{
    return GetBandedView()->GetColumnMinWidth(this) / GetView()->GetOptions()->GetLengthScale();
}

// Under ColumnAutoWidth an item may grow by the room its own area leaves it and by the room
// each band above it has in its area. A layout file gives the widths of a state that held
// together, in no order the rooms could follow (hidden items have none): while it loads
// only the item's own maximum counts, and the next layout fits the shown rows again.
float TKestGridBandedTableView::GetColumnMaxWidth(const TKestGridTableColumnBase *Item) const
{
    if (IsLayoutLoading())
        return Item->GetLayoutMaxWidth() * GetOptions()->GetLengthScale();
    if (!TableOptions()->GetColumnAutoWidth())
        return TKestGridTableView::GetColumnMaxWidth(Item);
    float Room = 0;
    for (const TKestGridTableColumnBase *Level = Item; Level; Level = ParentBandOf(Level))
        Room += TKestGridTableView::GetColumnMaxWidth(Level) - Level->GetPixelWidth();
    return std::min(Item->GetPixelWidth() + Room, Item->GetLayoutMaxWidth() * GetOptions()->GetLengthScale());
}

void TKestGridBandedTableView::SetLoadedColumnWidth(TKestGridTableColumnBase *Item, float Width)
{
    Item->SetWidth(Width);
}

int TKestGridBandedTableView::GetColumnsAreaWidth(const TKestGridColumnBase *Item) const
{
    // The whole pixels the parent is laid out at, which its rows and nested bands are fitted
    // to: its zoomed width may lie a float's noise below them (660 at 1.3 is 857.99994).
    if (const TKestGridTableBand *Parent = ParentBandOf(Item))
        return Parent->GetZoomedRect().Width();
    return TKestGridTableView::GetColumnsAreaWidth(Item);
}

// ---------------------------------------------------------------------------------
// Fixed bands

TKestGridColumnFixedKind TKestGridBandedTableView::GetColumnFixedKind(const TKestGridTableColumnBase *Item) const
{
    const TKestGridTableBand *Top = GetTopLevelBand(Item);
    return Top ? Top->GetStoredFixedKind() : FixedNone;
}

void TKestGridBandedTableView::SetColumnFixedKind(TKestGridTableColumnBase *Item, TKestGridColumnFixedKind Kind)
{
    TKestGridTableBand *Top = GetTopLevelBand(Item);
    if (!Top)
        return;
    InViewUpdate(*this, [&] {
        TKestGridTableView::SetColumnFixedKind(Top, Kind);
        Top->UpdateSubtreeFixedState();
        // The bands' header lays its bands out in full.
        MarkColumnsChanged();
    });
}

void TKestGridBandedTableView::GetFixedBoundaryColumns(TKestGridTableColumnBase *&LastLeft,
                                                       TKestGridTableColumnBase *&FirstRight) const
{
    LastLeft = nullptr;
    FirstRight = nullptr;
    for (TKestGridTableBand *Root : FRootBands) {
        if (!IsColumnVisible(Root))
            continue;
        if (Root->GetStoredFixedKind() == FixedLeft)
            LastLeft = Root;
        else if (Root->GetStoredFixedKind() == FixedRight && !FirstRight)
            FirstRight = Root;
    }
}

void TKestGridTableBand::UpdateSubtreeFixedState()
{
    TKestGridBandedTableView *View = GetBandedView();
    std::vector<TKestGridColumnBase *> Items{this};
    View->CollectNestedColumns(this, Items, true);
    for (TKestGridColumnBase *Item : Items)
        View->RefreshFixedState(Item);
}

void TKestGridBandedTableView::RefreshFixedState(TKestGridColumnBase *Item)
{
    if (TKestGridTableColumnGraphic *Cell = static_cast<TKestGridTableColumnBase *>(Item)->HeaderCell()) {
        Cell->UpdateFixedState();
        UpdateRowsFixedState(Item);
    }
}

void TKestGridBandedTableView::UpdateTopBandFixedState(const TKestGridColumnBase *Item)
{
    if (TKestGridTableBand *Top = GetTopLevelBand(Item))
        Top->UpdateSubtreeFixedState();
}
