// Banded columns: entering and leaving bands, and the header rows of a band.
//
// Width hand-over: a column entering a band widens the band by its width (a band's first
// column gives the band its own width) and every ancestor by the same amount; a column
// leaving narrows them again (the last one leaves the band as wide as it was). Nothing is
// handed over while a layout file loads, so that every width in the file applies as saved.

#include "KestGridBandedTableView.h"

#include "KestAssert.h"
#include "KestGridBandedDragObject.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridTableBand.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Widens Band to NewWidth (within its limits) and each ancestor by the same amount.
void HandOverWidth(TKestGridBandedTableView &View, TKestGridTableBand *Band, float NewWidth)
{
    const float Delta = NewWidth - Band->GetPixelWidth();
    View.HandOverBandWidth(Band, NewWidth);
    for (TKestGridTableBand *Above = Band->GetParentBand(); Above; Above = Above->GetParentBand())
        View.HandOverBandWidth(Above, Above->GetPixelWidth() + Delta);
}

} // namespace

// ---------------------------------------------------------------------------------
// TKestGridBandedTableColumn

TKestGridBandedTableColumn::TKestGridBandedTableColumn(TKestGridBandedTableView *View, int ModelColumn,
                                                       const QString &Caption)
    : TKestGridTableColumn(View, ModelColumn, Caption)
{
}

// BeforeDestroy took the column out of its band, or the view cut the link when it went
// without tearing down.
TKestGridBandedTableColumn::~TKestGridBandedTableColumn() = default;

TKestGridBandedTableView *TKestGridBandedTableColumn::GetBandedView() const
{
    return static_cast<TKestGridBandedTableView *>(GetView());
}

void TKestGridBandedTableColumn::BeforeDestroy()
{
    if (TKestGridTableBand *Band = FParentBand)
        Band->RemoveNestedColumn(this);
    TKestGridTableColumn::BeforeDestroy();
}

std::unique_ptr<TKestDragDropObject> TKestGridBandedTableColumn::CreateDragObject(const TPoint &Point,
                                                                                  TKestGraphicPrimitive *Graphic)
{
    return std::make_unique<TKestGridBandedTableDragColumnObject>(GetBandedView(), Point, this, Graphic);
}

int TKestGridBandedTableColumn::GetBandIndex() const
{
    return GetBandedView()->IndexOfBand(FParentBand);
}

void TKestGridBandedTableColumn::SetBandIndex(int Index)
{
    TKestGridBandedTableView *View = GetBandedView();
    TKestGridTableBand *Target = View->GetBand(Index);
    if (Target && !Target->IsBottomBand()) {
        std::vector<TKestGridTableBand *> Bottom;
        View->GetBottomLevelBands(Target, Bottom);
        if (Bottom.empty())
            return;
        Target = Bottom.front();
    }
    TKestGridTableBand *Old = FParentBand;
    if (Target == Old)
        return;
    InViewUpdate(*View, [&] {
        if (Target) {
            Target->AddNestedColumn(this);
        } else {
            Old->RemoveNestedColumn(this);
            // Outside every band a column has no header row but the first.
            FRowIndex = 0;
            SetVisible(false);
        }
    });
}

TKestGridBandedTableView &TKestGridBandedTableColumn::CheckedView() const
{
    KEST_ASSERT(GetView() != nullptr);
    return *GetBandedView();
}

bool TKestGridBandedTableColumn::IsDescendant(const TKestGridTableBand *Band) const
{
    return FParentBand && FParentBand->IsDescendant(Band);
}

// ---------------------------------------------------------------------------------
// Columns entering and leaving a band
//
// A band's header rows run from 0 without gaps (hidden columns count): a column enters in
// its own row when the band has that row, else in a new row below the last; a column that
// leaves closes its row when it was the row's last column.

void TKestGridTableBand::AddNestedColumn(TKestGridBandedTableColumn *Column)
{
    KEST_ASSERT(Column != nullptr);
    // A band's columns are those that name it their band: no walk of its list.
    if (Column->FParentBand == this)
        return;
    TKestGridBandedTableView *View = GetBandedView();
    if (Column->FParentBand)
        Column->FParentBand->RemoveNestedColumn(Column);
    Column->FParentBand = this;
    // Its row here has widths of its own.
    Column->FFitWidths = {};
    // The first row stays the first whatever rows the band has.
    if (Column->FRowIndex > 0) {
        int RowCount = 0;
        for (const TKestGridBandedTableColumn *Other : FNestedCols)
            RowCount = std::max(RowCount, Other->FRowIndex + 1);
        Column->FRowIndex = std::min(Column->FRowIndex, RowCount);
    }
    FNestedCols.push_back(Column);
    FDrainHold = 0;
    View->BandColumnsChanged();
    View->ForgetContentBounds(this);
    View->RefreshFixedState(Column);
    if (!View->IsLayoutLoading())
        HandOverWidth(*View, this, FNestedCols.size() > 1 ? GetPixelWidth() + Column->GetPixelWidth() : Column->GetPixelWidth());
    View->ColumnsChanged();
    View->MarkColumnsChanged();
}

void TKestGridTableBand::RemoveNestedColumn(TKestGridBandedTableColumn *Column)
{
    KEST_ASSERT(Column != nullptr);
    // From the last: the view removes its columns from the last.
    const auto It = std::find(FNestedCols.rbegin(), FNestedCols.rend(), Column);
    if (It == FNestedCols.rend())
        return;
    // The record of a drain holds for the first columns only while the last one leaves.
    if (It == FNestedCols.rbegin() && FDrainRowMins.size() == FNestedCols.size() + 1)
        FDrainRowMins.pop_back();
    else
        FDrainHold = 0;
    FNestedCols.erase(std::next(It).base());
    KEST_ASSERT(Column->FParentBand == this);
    Column->FParentBand = nullptr;
    TKestGridBandedTableView *View = GetBandedView();
    View->RemoveEmptyRow(this, Column->FRowIndex);
    View->BandColumnsChanged();
    View->LowerContentBounds(this, View->GetColumnMinWidth(Column));
    if (!View->IsLayoutLoading())
        HandOverWidth(*View, this, FNestedCols.empty() ? GetPixelWidth() : GetPixelWidth() - Column->GetPixelWidth());
    View->ColumnsChanged();
    View->MarkColumnsChanged();
}

// ---------------------------------------------------------------------------------
// Handed-over widths
//
// A column leaving a band only lowers what the band's content needs, by at most its own
// minimum: every row's sum of minimums in list order loses a term of at least 0, and
// each sum (in floats too) and their largest can only fall. So the need last measured in
// an update bounds it from above, and that less the leaving columns' minimums (and the
// rounding of a measure) from below, while nothing else changed in the band or below it
// (a column entering, a row, an order, a visibility: each forgets the bounds). A clamp
// that the bounds decide takes the value the full measure would give:
//   width >= upper bound          the band's own minimum and maximum only
//   lower bound >= maximum        the maximum
//   otherwise                     measured again (and the bounds with it)

void TKestGridBandedTableView::HandOverBandWidth(TKestGridTableBand *Band, float Width)
{
    // A drain measures the columns left from its own record.
    if (FBoundHold == 0 || FDrainHold != 0 || IsLayoutLoading()) {
        Band->ApplyWidth(Width);
        return;
    }
    // ClampWidth's steps with the band's minimum split into its content's and its own.
    const float Own = float(Band->GetMinWidth()) * GetOptions()->GetLengthScale();
    const float Max = GetColumnMaxWidth(Band);
    const bool Held = Band->FContentBoundHold == FBoundHold;
    float Min = Own;
    if (Held && Band->FContentLow >= double(Max)) {
        // The content needs more than the maximum allows: the maximum it is.
        Min = Max;
    } else if (!Held || Width < Band->FContentBound) {
        const float Content = BandContentMinWidth(Band);
        Band->FContentBound = Content;
        Band->FContentLow = ContentLowerBound(Content);
        Band->FContentBoundHold = FBoundHold;
        Min = std::max(Content, Own);
    }
    Band->StoreWidth(TKestGridTableColumnBase::ClampBetween(Width, Min, Max));
}

double TKestGridBandedTableView::ContentLowerBound(float Measured) const
{
    // A measure adds each minimum once on its way to the band's total: at most one
    // rounding of 2^-24 for every column and band the view has, taken three times over
    // (the measure of the bound's and the measure it stands for).
    const double Slack = 3.0 * double(GetColumnCount() + GetBandCount() + 1) * std::ldexp(1.0, -24);
    return Slack < 0.5 ? double(Measured) * (1 - Slack) : -std::numeric_limits<double>::infinity();
}

void TKestGridBandedTableView::LowerContentBounds(const TKestGridTableBand *Band, float Min)
{
    for (; Band; Band = Band->GetParentBand())
        Band->FContentLow -= double(std::max(Min, 0.0f));
}

void TKestGridBandedTableView::ForgetContentBounds(const TKestGridTableBand *Band)
{
    for (; Band; Band = Band->GetParentBand())
        Band->FContentBoundHold = 0;
}

void TKestGridBandedTableView::ForgetContentBounds()
{
    if (FBoundHold == 0)
        return;
    if (++FBoundHolds == 0)
        FBoundHolds = 1;
    FBoundHold = FBoundHolds;
}

void TKestGridBandedTableView::BeginUpdate()
{
    if (FUpdateDepth++ == 0) {
        FBoundHold = 1; // any serial but 0: ForgetContentBounds gives a fresh one
        ForgetContentBounds();
    }
    TKestGridTableView::BeginUpdate();
}

void TKestGridBandedTableView::EndUpdate()
{
    if (--FUpdateDepth == 0)
        FBoundHold = 0;
    TKestGridTableView::EndUpdate();
}

// ---------------------------------------------------------------------------------
// Header rows

int TKestGridBandedTableView::GetColumnRowIndex(const TKestGridColumnBase *Column) const
{
    const auto *Banded = AsBandedColumn(Column);
    return Banded ? Banded->FRowIndex : 0;
}

int TKestGridBandedTableView::GetColumnRowSpan(const TKestGridColumnBase *Column) const
{
    const auto *Banded = AsBandedColumn(Column);
    return Banded ? Banded->FRowSpan : 1;
}

int TKestGridBandedTableView::GetColumnCellSpan(const TKestGridColumnBase *Column) const
{
    return BandedOptions()->GetIgnoreRowSpanForCells() ? 1 : GetColumnRowSpan(Column);
}

void TKestGridBandedTableView::SetColumnRowSpan(TKestGridColumnBase *Column, int Span)
{
    auto *Banded = AsBandedColumn(Column);
    if (!Banded)
        return;
    InViewUpdate(*this, [&] {
        // A span below one row would give the cell no height (or a negative one).
        Banded->FRowSpan = std::clamp(Span, 1, MaxRowSpan);
        MarkColumnsChanged();
    });
}

int TKestGridBandedTableView::GetColumnRowCount(const TKestGridTableBand *Band) const
{
    if (!Band)
        return 0;
    int Count = 0;
    for (const TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
        if (IsColumnVisible(Column))
            Count = std::max(Count, Column->FRowIndex + 1);
    return Count;
}

void TKestGridBandedTableView::SetColumnRowIndex(TKestGridColumnBase *Column, int Row)
{
    auto *Banded = AsBandedColumn(Column);
    TKestGridTableBand *Band = Banded ? Banded->FParentBand : nullptr;
    if (!Band)
        return;
    // No row lies above row 0.
    Row = std::max(Row, 0);
    InViewUpdate(*this, [&] {
        std::vector<TKestGridBandedTableColumn *> &Columns = Band->FNestedCols;
        Columns.erase(std::find(Columns.begin(), Columns.end(), Banded));
        int RowCount = 0;
        int InsertAt = 0;
        for (size_t Position = 0; Position < Columns.size(); ++Position) {
            if (!IsColumnVisible(Columns[Position]))
                continue;
            RowCount = std::max(RowCount, Columns[Position]->FRowIndex + 1);
            if (Columns[Position]->FRowIndex <= Row)
                InsertAt = int(Position) + 1;
        }
        Columns.insert(Columns.begin() + InsertAt, Banded);
        // A column opens at most one row below the last used one.
        Banded->FRowIndex = std::min(Row, RowCount);
        CloseEmptyRows(Band);
        Band->LayoutColumnRows(nullptr);
        TreeChanged();
        MarkColumnsChanged();
    });
}

void TKestGridBandedTableView::RemoveEmptyRow(TKestGridTableBand *Band, int Row)
{
    KEST_ASSERT(Band != nullptr);
    const std::vector<TKestGridBandedTableColumn *> &Columns = Band->GetNestedColumns();
    if (std::any_of(Columns.begin(), Columns.end(), [Row](const auto *Column) { return Column->FRowIndex == Row; }))
        return;
    for (TKestGridBandedTableColumn *Column : Columns)
        if (Column->FRowIndex > Row)
            --Column->FRowIndex;
}

void TKestGridBandedTableView::CloseEmptyRows(TKestGridTableBand *Band)
{
    std::vector<int> Used;
    for (const TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
        Used.push_back(Column->FRowIndex);
    std::sort(Used.begin(), Used.end());
    Used.erase(std::unique(Used.begin(), Used.end()), Used.end());
    for (TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
        Column->FRowIndex = int(std::lower_bound(Used.begin(), Used.end(), Column->FRowIndex) - Used.begin());
}

void TKestGridBandedTableView::CreateColumnRow(int Row, TKestGridBandedTableColumn *Column)
{
    TKestGridTableBand *Band = Column->GetParentBand();
    if (!Band)
        return;
    InViewUpdate(*this, [&] {
        Column->SetGroupIndex(-1);
        for (TKestGridBandedTableColumn *Other : Band->GetNestedColumns())
            if (Other->FRowIndex >= Row)
                ++Other->FRowIndex;
        Column->SetRowIndex(Row);
    });
}

// Every column leaves its band from the last, each narrowing its band by its width within
// what the columns left need: that need is measured once for each band, not once for each
// column that leaves (a walk of all the band's columns each time).
void TKestGridBandedTableView::RemoveColumns()
{
    if (FDrainHold != 0) {
        TKestGridTableView::RemoveColumns();
        return;
    }
    // The drain ends before the update applies: the layout pass after it may change what
    // the columns need.
    InViewUpdate(*this, [&] {
        if (++FDrainHolds == 0)
            FDrainHolds = 1;
        const QScopedValueRollback<unsigned> Drain(FDrainHold, FDrainHolds);
        TKestGridTableView::RemoveColumns();
    });
}

void TKestGridBandedTableView::AddColumns()
{
    InViewUpdate(*this, [&] {
        TKestGridTableView::AddColumns();
        {
            // Each column widens the band by its own width, which covers what it adds to
            // the band's content: the band's minimum need not be measured per column (a
            // walk of all its columns each time), only once the columns are in.
            const THeldContentMinimums Held(*this);
            for (int Index = 0; Index < GetColumnCount(); ++Index) {
                auto *Column = AsBandedColumn(GetColumn(Index));
                if (!Column || Column->GetParentBand())
                    continue;
                if (FBandList.empty())
                    AddBand(QStringLiteral("Band 1"));
                Column->SetBandIndex(0);
            }
        }
        if (!FBandList.empty())
            GetBand(0)->EnsureWidth();
    });
}
