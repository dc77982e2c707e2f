/*
 * Lays out the header of the banded view: rows of band cells on top, the column rows of the bottom
 * bands below them, and plain fill pieces where shorter cells or bands leave room. A full pass in
 * LayoutColumns places the bands first, since the column rows take their left edge and width from
 * the band cells, and then walks the bottom bands. When the resulting header is simple enough, the
 * pass keeps a record, FPlaced. A later placement pass uses that record to lay out one root band
 * again and shift the ones after it, and falls back to the full pass when the record does not
 * hold. The same record answers which root bands meet a horizontal range.
 */
#include "KestGridBandedTableHeader.h"

#include "KestAssert.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableView.h"
#include "KestGridHitInfo.h"
#include "KestGridModelController.h"
#include "KestGridTableBand.h"
#include "KestRounding.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {

// The right edges of items placed side by side from Left: each is the rounded sum of the
// widths so far, so the roundings do not add up and a row of items filling a band ends
// where the band ends, at any zoom.
class TRunningEdge
{
public:
    explicit TRunningEdge(int Left = 0) : FLeft(Left) {}
    // The right edge of the next item, Width wide plus Extra whole pixels.
    int Next(float Width, int Extra)
    {
        // The sum stays unrounded in double; only the returned edge is rounded. Three items of
        // 33.4 from 0 end at 33, 67 and 100, so they are 33, 34 and 33 wide, where rounding each
        // width alone would end the row at 99.
        FSum += double(Width);
        FExtra += Extra;
        return FLeft + FExtra + TKestGridTableColumnBase::WholePixels(FSum);
    }

private:
    int FLeft;
    // Kept apart from FSum, so an indent of whole pixels moves the edges without changing how the
    // widths round.
    int FExtra = 0;
    double FSum = 0;
};

} // namespace

// ---------------------------------------------------------------------------------
// TKestGridBandedQuickButtonGraphic

bool TKestGridBandedQuickButtonGraphic::IsQuickCustomizationEnabled() const
{
    // One class serves both quick buttons: the band button reads the banded options, the column
    // button keeps the answer of the table view.
    if (!IsBandButton())
        return TKestGridTableColumnQuickButtonGraphic::IsQuickCustomizationEnabled();
    return static_cast<const TKestGridBandedTableView *>(View())->BandedOptions()->GetBandsQuickCustomization();
}

bool TKestGridBandedQuickButtonGraphic::IsQuickMenuVisible() const
{
    if (!IsBandButton())
        return TKestGridTableColumnQuickButtonGraphic::IsQuickMenuVisible();
    return static_cast<const TKestGridBandedTableView *>(View())->BandedOptions()->GetBandsQuickMenuVisible();
}

// ---------------------------------------------------------------------------------
// TKestGridBandedHeaderFillGraphic

TKestGridBandedHeaderFillGraphic::TKestGridBandedHeaderFillGraphic(TKestGridTableHeaderGraphic *Header)
    : TKestStyledGraphicPrimitive(Header->GraphicControl(), Header)
{
    SetStyleName(QStringLiteral("headeritemstyle"));
    SetZIndex(TKestGridTableColumnGraphic::DefaultZIndex);
    SetTransparent(true);
    SetFixedGPY(this, true);
}

// The background element belongs to the style just loaded, so it is looked up again on each load
// and the shape applied anew. A background that is not a rectangle counts as none.
void TKestGridBandedHeaderFillGraphic::StyleLoaded(TStyledControl *Sender)
{
    TKestStyledGraphicPrimitive::StyleLoaded(Sender);
    ClearStyleText();
    const TStyleElement *Background = FindStyleResource(QStringLiteral("background"));
    FBackground = Background && Background->Class == TStyleElementClass::Rectangle ? Background : nullptr;
    ApplyShape();
}

// The sides a header cell below the band's first row has: its right edge, and the bottom
// edge where it ends the header.
void TKestGridBandedHeaderFillGraphic::ApplyShape()
{
    // Without a background the empty override is still set, which replaces one made for an earlier
    // style.
    TStyleShapeOverride Override;
    if (FBackground)
        Override = {FBackground, TKestGridTableColumnGraphic::BackgroundShape(false, false, false, FBottom)};
    StyledControl()->SetShapeOverride(Override);
}

void TKestGridBandedHeaderFillGraphic::Place(const TRect &Rect, const TKestGridTableBand &Band, bool Bottom)
{
    SetRect(Rect);
    SetVisibility(true);
    // The shape depends on FBottom alone once the style is loaded, so it is rebuilt only when that
    // changes.
    if (Bottom != FBottom) {
        FBottom = Bottom;
        ApplyShape();
    }
    // Pieces are reused from pass to pass for different bands, so both the fixed flag and the mask
    // membership are set each time. A piece of a scrolling band joins the mask, whose rectangle
    // lies between the fixed blocks; a piece of a fixed band must leave it or it would be cut off
    // there.
    const TKestGridColumnFixedKind Kind = Band.GetFixedKind();
    const bool Fixed = Kind == FixedLeft || Kind == FixedRight;
    SetFixedGPX(this, Fixed);
    if (Fixed)
        ParentGP()->GetMaskObject()->RemoveGP(this);
    else
        ParentGP()->GetMaskObject()->AddGP(this);
}

// ---------------------------------------------------------------------------------
// TKestGridBandedTableHeaderGraphic

TKestGridBandedTableHeaderGraphic::TKestGridBandedTableHeaderGraphic(TKestGraphicPrimitive *Parent,
                                                                     TKestGridBandedTableViewEx *View)
    : TKestGridTableHeaderGraphic(Parent, View),
      FQuickBandButton(new TKestGridBandedQuickButtonGraphic(this, View->GetFieldProviders().at(1).get(), true)),
      FBandedView(View)
{
    // The band button reads the view's second field provider; at() throws if the view has fewer
    // than two when the header is built.
    FQuickBandButton->SetDropDownCount(View->BandedOptions()->GetBandsQuickCustomizationMaxDropDownCount());
    SetFixedGPX(FQuickBandButton, true);
    SetFixedGPY(FQuickBandButton, true);
}

TKestGridBandedTableHeaderGraphic::~TKestGridBandedTableHeaderGraphic() = default;

// Band cells are made like column cells but listed in FBandGPs and given the band hit code, which
// lets a hit on them be told from one on a column.
TKestGridTableColumnGraphic *TKestGridBandedTableHeaderGraphic::CreateBandGP(TKestGridTableBand *Band)
{
    TKestGridTableColumnGraphic *Cell = CreateCellGP(Band);
    Cell->SetID(TKestGridHitInfo::hitBand);
    FBandGPs.push_back(Cell);
    return Cell;
}

// Cell must be in FBandGPs. The list drops it before the band does, so no pass can reach it
// through the list once the band's pointer is cleared.
void TKestGridBandedTableHeaderGraphic::FreeBandGP(TKestGridTableColumnGraphic *Cell)
{
    const auto It = std::find(FBandGPs.begin(), FBandGPs.end(), Cell);
    KEST_ASSERT(It != FBandGPs.end());
    FBandGPs.erase(It);
    static_cast<TKestGridTableColumnBase *>(Cell->GetColumn())->SetHeaderCell(nullptr);
}

void TKestGridBandedTableHeaderGraphic::ColumnCreated(TKestGridColumnBase *Item)
{
    if (auto *Band = FBandedView->AsBand(Item))
        CreateBandGP(Band);
    else
        TKestGridTableHeaderGraphic::ColumnCreated(Item);
}

void TKestGridBandedTableHeaderGraphic::ColumnDestroying(TKestGridColumnBase *Item)
{
    // The record names the cells it placed: a cell leaving ends it until the next pass.
    FPlaced.Valid = false;
    auto *Band = FBandedView->AsBand(Item);
    if (!Band) {
        TKestGridTableHeaderGraphic::ColumnDestroying(Item);
        return;
    }
    // The popup lets go of the band before its cell goes; a band without a cell still has to leave
    // the popup.
    if (FQuickBandButton)
        FQuickBandButton->Popup()->FieldRemoved(Band);
    if (TKestGridTableColumnGraphic *Cell = Band->HeaderCell())
        FreeBandGP(Cell);
}

// Both buttons take the larger of the two hints in each direction, so they line up: hints of 16 by
// 18 and 20 by 14 give two buttons of 20 by 18. Without band headers the band button shrinks to
// nothing, while the column button still counts its hint.
void TKestGridBandedTableHeaderGraphic::UpdateQuickButtonSize()
{
    TKestGridTableColumnQuickButtonGraphic *Columns = QuickColumnButton();
    const TSize BandHint = FQuickBandButton->SizeHint();
    const TSize ColumnHint = Columns->SizeHint();
    const int W = std::max(BandHint.cx, ColumnHint.cx);
    const int H = std::max(BandHint.cy, ColumnHint.cy);
    const bool Bands = FBandedView->BandedOptions()->GetBandsHeader();
    FQuickBandButton->SetWidth(Bands ? W : 0);
    FQuickBandButton->SetHeight(Bands ? H : 0);
    FQuickBandButton->SetVisibility(Bands && W != 0);
    Columns->SetWidth(W);
    Columns->SetHeight(H);
    Columns->SetVisibility(W != 0);
}

void TKestGridBandedTableHeaderGraphic::UpdateColumnGPsVisibility()
{
    for (TKestGridTableColumnGraphic *Cell : FBandGPs)
        Cell->SetVisibility(FBandedView->IsColumnVisible(Cell->GetColumn()));
    TKestGridTableHeaderGraphic::UpdateColumnGPsVisibility();
}

// With auto width the root bands can shrink, so their minimum widths count; otherwise their
// present widths do. The quick button and the group indent come on top.
int TKestGridBandedTableHeaderGraphic::CalculateMinHeaderWidth() const
{
    int Width = GetQuickButtonIndent();
    const bool AutoWidth = FBandedView->TableOptions()->GetColumnAutoWidth();
    for (TKestGridTableBand *Root : FBandedView->GetRootBands())
        if (FBandedView->IsColumnVisible(Root))
            // A set width takes what its cell is laid out at: whole pixels, rounded.
            Width += AutoWidth ? Trunc(FBandedView->GetColumnMinWidth(Root)) : Root->GetZoomedRect().Width();
    return Width + FBandedView->GetGroupIndent();
}

// FBandRowHeight below zero means not measured in this pass. LayoutColumns resets it at the start,
// and PlaceRoot fills it with the height it has compared with the record.
int TKestGridBandedTableHeaderGraphic::BandRowHeight(const TKestGridTableBand *Band)
{
    if (!FBandedView->BandedOptions()->GetBandsHeader())
        return 0;
    // Bands share one font: a pass measures it once.
    if (FBandRowHeight < 0)
        FBandRowHeight = FBandedView->GetCellHeight(Band);
    return FBandRowHeight;
}

// Tries the short placement of one root band first and does the full layout when that declines.
// The result is the size of the whole header, band rows included.
TSize TKestGridBandedTableHeaderGraphic::LayoutColumns(int Top)
{
    // Lives until the function returns, so it covers the short and the full pass alike.
    const TKestGridBandedTableView::THeldContentMinimums Held(*FBandedView);
    FBandRowHeight = -1;
    UpdateQuickButtonSize();
    TSize Placed;
    const bool Placing = FBandedView->IsPlacementPass() && PlaceRoot(Top, Placed);
    // PlaceRoot has read the noted root by now. The note is dropped whichever way the pass goes,
    // because it describes a change that this pass takes care of.
    FBandedView->ForgetPlacedRoot();
    FBandedView->ForgetMovedPlaces();
    SetCellSizesKept(Placing);
    if (Placing)
        return Placed;
    // The cells are about to move, so the old record ends here; RecordPlacedBands makes a new one
    // only if the finished header qualifies.
    FPlaced.Valid = false;
    const TSize Bands = LayoutBands(Top);
    const int ColumnsTop = Top + Bands.cy;
    // The height of one column header line, zero when column headers are off. MaxHeight starts
    // from it, so a header without shown columns still has one line.
    const int C = FBandedView->TableOptions()->GetColumnsHeader() ? FBandedView->GetCellHeight(nullptr) : 0;
    int MaxWidth = Bands.cx;
    int MaxHeight = C;
    // LayoutBandColumns only ever raises this count, so it must start from zero for a full pass to
    // see it fall.
    FBandedView->SetTopLayouterRowCount(0);
    std::vector<TKestGridTableBand *> Roots;
    for (TKestGridTableBand *Root : FBandedView->GetRootBands())
        if (Root->HeaderCell() && Root->HeaderCell()->GetVisibility())
            Roots.push_back(Root);
    std::unordered_map<const TKestGridTableBand *, size_t> RootIndex;
    for (size_t Index = 0; Index < Roots.size(); ++Index)
        RootIndex.emplace(Roots[Index], Index);
    std::vector<int> RowEnds(Roots.size(), 0);
    // RowEnds can hold only the ends of shown root bands. An end outside them could not be shifted
    // later, so it rules out a record.
    bool OtherEnds = false; // a row end outside the shown root bands
    std::vector<TKestGridTableBand *> Bottom;
    FBandedView->GetBottomLevelBands(nullptr, Bottom);
    std::vector<THole> Holes;
    std::vector<std::pair<TKestGridTableBand *, TBandRows>> Shown; // shown bottom bands and their rows
    for (TKestGridTableBand *Band : Bottom)
        if (FBandedView->IsColumnVisible(Band) && Band->HeaderCell()) {
            // End starts anew for each bottom band, while RowEnds keeps the furthest end of all
            // bottom bands under the same root.
            int End = 0;
            Shown.emplace_back(Band, LayoutBandColumns(Band, ColumnsTop, C, End, Holes));
            MaxWidth = std::max(MaxWidth, End);
            MaxHeight = std::max(MaxHeight, Shown.back().second.Height);
            const auto It = RootIndex.find(FBandedView->GetTopLevelBand(Band));
            if (It != RootIndex.end())
                RowEnds[It->second] = std::max(RowEnds[It->second], End);
            else
                OtherEnds = true;
        }
    // Below the last row of a band with fewer rows than the deepest; its data cells reach
    // down to the row's bottom.
    const int Lines = FBandedView->GetTopLayouterRowCount();
    // Needs a second loop: the greatest height and line count are known only after each band has
    // been laid out.
    bool SameRows = !OtherEnds;
    for (const auto &[Band, Rows] : Shown) {
        SameRows = SameRows && Rows.Height == MaxHeight && Rows.Lines == Lines;
        // A band with no shown column has height zero, so its hole covers the whole column area
        // under its cell.
        if (Rows.Height < MaxHeight) {
            const TKestGridTableColumnGraphic *Cell = Band->HeaderCell();
            Holes.push_back({TRect(Cell->GetLeft(), ColumnsTop + Rows.Height, Cell->GetRect().Right, ColumnsTop + MaxHeight), Band});
        }
        // Adds to the fill rows that LayoutBandColumns set. With 3 lines in the deepest band and 1
        // in this one, the columns of its last row gain 2 more lines.
        for (TKestGridBandedTableColumn *Column : Rows.LastRow)
            Column->SetLayouterFillRows(Column->GetLayouterFillRows() + std::max(0, Lines - Rows.Lines));
    }
    PlaceFills(Holes, ColumnsTop + MaxHeight);
    if (FQuickBandButton->GetVisibility()) {
        FQuickBandButton->SetRect(TRect(0, Top, FQuickBandButton->GetWidth(), Top + Bands.cy));
        FQuickBandButton->UpdateLayout();
    }
    // Placed even while hidden: the rows read the column rows' top from it.
    TKestGridTableColumnQuickButtonGraphic *Columns = QuickColumnButton();
    Columns->SetRect(TRect(0, ColumnsTop, Columns->GetWidth(), ColumnsTop + MaxHeight));
    if (Columns->GetVisibility())
        Columns->UpdateLayout();
    // The column rows can reach further right than the band cells, so the width is the greater of
    // the two.
    const TSize Size(MaxWidth, MaxHeight + Bands.cy);
    if (SameRows)
        RecordPlacedBands(Top, C, Roots, RowEnds, MaxHeight, Lines, !Holes.empty(), Size);
    return Size;
}

// ---------------------------------------------------------------------------------
// Placing one root band
//
// A placement pass follows a change within one root band (TKestGridBandedTableView::
// PlacedRoot): a full pass would lay every root band out again, each one but that band
// as it stands, and place the root bands after it further by what that band gained. The
// record of the last full pass holds what this needs; it covers the simple header only
// (every band shown, none fixed, no group indent, no fill piece, every band's rows alike)
// and the pass checks that the band laid out again keeps it so.

void TKestGridBandedTableHeaderGraphic::RecordPlacedBands(int Top, int CellHeight,
                                                          const std::vector<TKestGridTableBand *> &Roots,
                                                          const std::vector<int> &RowEnds, int RowsHeight, int Lines,
                                                          bool Holes, TSize Size)
{
    // Takes the record only for a header in which a change of one root band can do no more than
    // move the later ones sideways. With auto width, for example, it could change the width of the
    // others too.
    TKestGridBandedTableView *View = FBandedView;
    if (Holes || View->TableOptions()->GetColumnAutoWidth() || View->GetGroupIndent() != 0)
        return;
    // Nested bands are checked as well as roots: one that is hidden, lacks a visible cell or is
    // fixed rules the record out.
    for (int Index = 0; Index < View->GetBandCount(); ++Index) {
        const TKestGridTableBand *Band = View->GetBand(Index);
        if (!View->IsColumnVisible(Band) || !Band->HeaderCell() || !Band->HeaderCell()->GetVisibility() ||
            Band->GetFixedKind() != FixedNone)
            return;
    }
    // The values up to DataAreaWidth are inputs that PlaceRoot compares before it trusts the
    // positions; the rest are results that it reuses and updates.
    FPlaced.Valid = true;
    FPlaced.Top = Top;
    FPlaced.CellHeight = CellHeight;
    FPlaced.BandHeight = FBandRowHeight;
    FPlaced.QuickIndent = GetQuickButtonIndent();
    FPlaced.Bounds = BoundedRect();
    FPlaced.DataAreaWidth = View->GetDataAreaWidth();
    FPlaced.MaxLevel = 0;
    // Ends as the right edge of the last root band, which PlaceRoot uses where there is no next
    // band to measure against.
    FPlaced.Total = FPlaced.QuickIndent;
    for (const TKestGridTableBand *Root : Roots) {
        FPlaced.MaxLevel = std::max(FPlaced.MaxLevel, Root->GetLevelCount());
        FPlaced.Total += Root->HeaderCell()->GetWidth();
    }
    FPlaced.RowsHeight = RowsHeight;
    FPlaced.Lines = Lines;
    FPlaced.Size = Size;
    FPlaced.Roots = Roots;
    FPlaced.RowEnds = RowEnds;
    FPlaced.TreeGeneration = View->TreeGeneration();
}

const std::vector<TKestGridTableBand *> *TKestGridBandedTableHeaderGraphic::RootsMeeting(int Low, int High,
                                                                                       std::pair<size_t, size_t> &Range) const
{
    // Answers null when the record is gone or the band tree has changed since; the caller must
    // then take all columns. Otherwise Range is half open, in places of the returned list, and may
    // be empty.
    if (!FPlaced.Valid || FPlaced.TreeGeneration != FBandedView->TreeGeneration())
        return nullptr;
    const std::vector<TKestGridTableBand *> &Roots = FPlaced.Roots;
    // A root's cells start at its own left edge and end by its right edge or its rows' end.
    const auto Left = [](const TKestGridTableBand *Root) { return Root->HeaderCell()->GetLeft(); };
    // Skips roots that end at or before Low. With roots at 0 to 100, 100 to 250 and 250 to 300, a
    // search from 100 to 250 passes the first, stops at the second, and the search below ends
    // before the third: {1, 2}.
    size_t First = 0;
    int Reach = INT_MIN;
    while (First < Roots.size()) {
        Reach = std::max({Reach, Roots[First]->HeaderCell()->GetRect().Right, FPlaced.RowEnds[First]});
        if (Reach > Low)
            break;
        ++First;
    }
    // The binary search needs ascending left edges. The recorded header has them, since it has no
    // fixed block and its roots stand side by side in order.
    const auto End = std::partition_point(Roots.begin() + std::ptrdiff_t(First), Roots.end(),
                                          [&](const TKestGridTableBand *Root) { return Left(Root) < High; });
    Range = {First, size_t(End - Roots.begin())};
    return &Roots;
}

// Lays out only the root band noted by the view, using the last full pass for everything else.
// False means the full pass must run; some cells of this root may have moved by then, which the
// full pass puts right.
bool TKestGridBandedTableHeaderGraphic::PlaceRoot(int Top, TSize &Size)
{
    TKestGridBandedTableView *View = FBandedView;
    TKestGridTableBand *Root = View->PlacedRoot();
    if (!FPlaced.Valid || !Root || View->TableOptions()->GetColumnAutoWidth() || View->GetGroupIndent() != 0)
        return false;
    const int C = View->TableOptions()->GetColumnsHeader() ? View->GetCellHeight(nullptr) : 0;
    const int BandHeight = View->BandedOptions()->GetBandsHeader() ? View->GetCellHeight(Root) : 0;
    // Each of these shaped the recorded positions, so a difference in one of them makes the record
    // useless for this pass.
    if (Top != FPlaced.Top || C != FPlaced.CellHeight || BandHeight != FPlaced.BandHeight ||
        GetQuickButtonIndent() != FPlaced.QuickIndent || BoundedRect() != FPlaced.Bounds ||
        View->GetDataAreaWidth() != FPlaced.DataAreaWidth || View->GetBandCount() < int(FPlaced.Roots.size()))
        return false;
    const auto At = std::find(FPlaced.Roots.begin(), FPlaced.Roots.end(), Root);
    if (At == FPlaced.Roots.end() || !Root->HeaderCell() || !Root->HeaderCell()->GetVisibility())
        return false;
    const size_t Index = size_t(At - FPlaced.Roots.begin());
    // LayoutBand reads the height through BandRowHeight, which finds it here instead of measuring
    // again.
    FBandRowHeight = BandHeight;
    TKestGridTableColumnGraphic *Cell = Root->HeaderCell();
    // The cell may have its new width already; the shown root bands stood side by side.
    const int X = Cell->GetLeft();
    // The old width comes from positions, not from the cell. A root at 120 whose neighbour still
    // stands at 300 was 180 wide; if its cell is now 200 wide, the gain is 20.
    const int OldWidth = (Index + 1 < FPlaced.Roots.size() ? FPlaced.Roots[Index + 1]->HeaderCell()->GetLeft() : FPlaced.Total) - X;
    // As LayoutBands places it, the bands below it, then its column rows.
    Cell->SetRect(TRect(X, Top, X + Cell->GetWidth(), Top + BandHeight));
    LayoutBand(Root, TPoint(Cell->GetLeft(), Cell->GetRect().Bottom), FPlaced.MaxLevel);
    // Uses the recorded level count, so the column rows start level with those of the root bands
    // left alone. With a deepest level of 1 and band rows of 20, they start 40 below Top.
    const int ColumnsTop = Top + (FPlaced.MaxLevel + 1) * BandHeight;
    // The bottom bands of its subtree, itself when it is one.
    std::vector<TKestGridTableBand *> Bottom;
    // A root without nested bands holds its columns itself, so it stands for its own subtree.
    if (Root->IsBottomBand())
        Bottom.push_back(Root);
    else
        View->GetBottomLevelBands(Root, Bottom);
    std::vector<THole> Holes;
    int End = 0;
    bool SameRows = true;
    for (TKestGridTableBand *Band : Bottom)
        if (View->IsColumnVisible(Band) && Band->HeaderCell()) {
            const TBandRows Rows = LayoutBandColumns(Band, ColumnsTop, C, End, Holes);
            SameRows = SameRows && Rows.Height == FPlaced.RowsHeight && Rows.Lines == FPlaced.Lines;
        }
    // A band whose rows changed leaves holes or moves the others' last rows: the full
    // pass places everything (this band again as it now stands).
    if (!SameRows || !Holes.empty() || View->GetTopLayouterRowCount() != FPlaced.Lines) {
        FPlaced.Valid = false;
        return false;
    }
    // The subtree's rectangles are final here, so its cells can lay out their contents. The later
    // roots keep their sizes and are only moved.
    LayOutSubtreeCells(Root);
    // Read after LayoutBand, which ensures the band's width and so has the last word on it.
    const int Gain = Cell->GetWidth() - OldWidth;
    FPlaced.RowEnds[Index] = End;
    if (Gain != 0)
        for (size_t Later = Index + 1; Later < FPlaced.Roots.size(); ++Later) {
            ShiftSubtree(FPlaced.Roots[Later], Gain);
            FPlaced.RowEnds[Later] += Gain;
        }
    FPlaced.Total += Gain;
    // The roots stand as recorded in the tree as it is now.
    FPlaced.TreeGeneration = View->TreeGeneration();
    // Rebuilt from all row ends instead of raised from the old value, because a narrower band must
    // be able to shrink the header.
    int MaxWidth = FPlaced.Total;
    for (const int RowEnd : FPlaced.RowEnds)
        MaxWidth = std::max(MaxWidth, RowEnd);
    FPlaced.Size.cx = MaxWidth;
    Size = FPlaced.Size;
    if (FQuickBandButton->GetVisibility())
        FQuickBandButton->UpdateLayout();
    return true;
}

// Moves the visible cells of the band, its nested bands and its columns by Dx. Widths, heights and
// order stay as they are, so no fitting is needed.
void TKestGridBandedTableHeaderGraphic::ShiftSubtree(TKestGridTableBand *Band, int Dx)
{
    TKestGridTableColumnGraphic *Cell = Band->HeaderCell();
    Cell->SetRect(Cell->GetRect().Offsetted(Dx, 0));
    for (TKestGridTableBand *Child : Band->GetNestedBands())
        if (Child->HeaderCell() && Child->HeaderCell()->GetVisibility())
            ShiftSubtree(Child, Dx);
    // Within a shown band a column's cell shows as the column does.
    for (TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
        if (TKestGridTableColumnGraphic *ColumnCell = Column->HeaderCell(); ColumnCell && ColumnCell->GetVisibility())
            ColumnCell->SetRect(ColumnCell->GetRect().Offsetted(Dx, 0));
}

// Band must have a cell. Children are skipped for lack of a cell, not for being hidden.
void TKestGridBandedTableHeaderGraphic::LayOutSubtreeCells(TKestGridTableBand *Band)
{
    Band->HeaderCell()->UpdateLayout();
    for (TKestGridTableBand *Child : Band->GetNestedBands())
        if (Child->HeaderCell())
            LayOutSubtreeCells(Child);
    for (TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
        if (Column->HeaderCell())
            Column->HeaderCell()->UpdateLayout();
}

// The header rows of Band top to bottom; a row is as tall as its tallest cell, so rows of
// bands with fewer rows leave room below them.
TKestGridBandedTableHeaderGraphic::TBandRows TKestGridBandedTableHeaderGraphic::LayoutBandColumns(
    TKestGridTableBand *Band, int ColumnsTop, int CellHeight, int &MaxWidth, std::vector<THole> &Holes)
{
    const TKestGridTableColumnGraphic *BandCell = Band->HeaderCell();
    const bool Ignore = FBandedView->BandedOptions()->GetIgnoreRowSpanForCells();
    const auto Shown = [this](const TKestGridBandedTableColumn *Column) {
        return FBandedView->IsColumnVisible(Column) && Column->HeaderCell();
    };
    // Stays -1 when no column is shown. It is found beforehand because a cell must know while it
    // is placed whether its row is the last.
    int LastRow = -1;
    for (const TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
        if (Shown(Column))
            LastRow = std::max(LastRow, Column->GetRowIndex());
    // Y counts pixels of the header while Line counts lines of the data cells; the two part ways
    // when row spans are ignored for cells.
    int Y = ColumnsTop;
    int Line = 0;
    int RowIndex = -1;
    int X = 0;
    TRunningEdge Edge;
    int RowHeight = 0;
    int MaxSpan = 0;
    TKestGridTableColumnGraphic *Previous = nullptr;
    TBandRows Rows;
    std::vector<TKestGridBandedTableColumn *> &RowColumns = Rows.LastRow;
    // Closes a row once its tallest cell and greatest span are known. With lines of 20 and spans
    // of 1 and 2, the row is 40 high; the shorter cell gets a hole of 20 below it and, unless
    // spans are ignored, one fill row.
    const auto EndRow = [&] {
        // Previous is now the rightmost cell of the row, and it ends the header only if its band
        // does.
        if (Previous)
            Previous->FLast = BandCell->FLast;
        for (TKestGridBandedTableColumn *Column : RowColumns) {
            const TKestGridTableColumnGraphic *Cell = Column->HeaderCell();
            if (Cell->GetHeight() < RowHeight)
                Holes.push_back({TRect(Cell->GetLeft(), Cell->GetRect().Bottom, Cell->GetRect().Right, Y + RowHeight), Band});
            // Data cells take one line each when spans are ignored for them.
            Column->SetLayouterFillRows(Ignore ? 0 : MaxSpan - Column->GetRowSpan());
        }
        MaxWidth = std::max(MaxWidth, X);
        Y += RowHeight;
        // The next row's data cells start below the deepest span of this one, or one line further
        // down when spans are ignored.
        Line += Ignore ? 1 : MaxSpan;
    };
    // Relies on the columns of a row arriving one after another: a change of Index is what ends a
    // row. Rows without a shown column take no height and no line.
    Band->ForEachRowColumn([&](int Index, TKestGridBandedTableColumn *Column) {
        if (!Shown(Column))
            return;
        if (Index != RowIndex) {
            if (RowIndex != -1)
                EndRow();
            RowColumns.clear();
            RowIndex = Index;
            X = BandCell->GetLeft();
            Edge = TRunningEdge(X);
            RowHeight = 0;
            MaxSpan = 0;
            Previous = nullptr;
        }
        TKestGridTableColumnGraphic *Cell = Column->HeaderCell();
        Cell->FFirst = !Previous && BandCell->FFirst;
        Cell->FLast = false;
        Cell->FTop = Index == 0;
        Cell->FBottom = Index == LastRow;
        const int Span = Column->GetRowSpan();
        MaxSpan = std::max(MaxSpan, Span);
        // The group indent goes in as whole pixels, so the column that carries it is wider by
        // exactly that much.
        const int Right = Edge.Next(Column->GetPixelWidth(), FBandedView->HasGroupIndent(Column) ? FBandedView->GetGroupIndent() : 0);
        Cell->SetRect(TRect(X, Y, Right, Y + Span * CellHeight));
        RowHeight = std::max(RowHeight, Cell->GetHeight());
        RowColumns.push_back(Column);
        X = Right;
        Column->SetLayouterRow(Line);
        Previous = Cell;
    });
    // No further index follows the last row, so it is closed here. RowColumns keeps its columns,
    // which the caller extends down to the deepest band.
    if (RowIndex != -1)
        EndRow();
    FBandedView->SetTopLayouterRowCount(std::max(FBandedView->GetTopLayouterRowCount(), Line));
    Rows.Height = Y - ColumnsTop;
    Rows.Lines = Line;
    return Rows;
}

// The pieces form a pool that grows to the most holes seen; those not needed in this pass are
// hidden and wait for reuse.
void TKestGridBandedTableHeaderGraphic::PlaceFills(const std::vector<THole> &Holes, int Bottom)
{
    while (FFillGPs.size() < Holes.size())
        FFillGPs.push_back(new TKestGridBandedHeaderFillGraphic(this));
    for (size_t Index = 0; Index < FFillGPs.size(); ++Index) {
        if (Index < Holes.size())
            FFillGPs[Index]->Place(Holes[Index].Rect, *Holes[Index].Band, Holes[Index].Rect.Bottom == Bottom);
        else
            FFillGPs[Index]->SetVisibility(false);
    }
}

// Places the root bands side by side and everything below them, and returns the size of the band
// rows. Widths are settled first, since the fixed indents, the mask and the positions are all
// summed from them.
TSize TKestGridBandedTableHeaderGraphic::LayoutBands(int Top)
{
    TKestGridBandedTableView *View = FBandedView;
    const TRect Bounds = BoundedRect();
    std::vector<TKestGridTableBand *> Roots;
    int MaxLevel = 0;
    for (TKestGridTableBand *Root : View->GetRootBands())
        if (Root->HeaderCell() && Root->HeaderCell()->GetVisibility()) {
            Roots.push_back(Root);
            MaxLevel = std::max(MaxLevel, Root->GetLevelCount());
        }
    View->SetVisibleColumnCount(int(Roots.size()));
    if (View->TableOptions()->GetColumnAutoWidth()) {
        View->RestoreLoadedWidths();
        const int Area = View->GetDataAreaWidth();
        const std::vector<TKestGridColumnBase *> List(Roots.begin(), Roots.end());
        // With no area or no shown root there is nothing to fit, so the test goes straight to
        // resetting the auto height info.
        if (Area == 0 || Roots.empty() || View->FitToWidth(List, -1, Area))
            View->ResetAutoHeightInfo();
    }
    const int QuickIndent = GetQuickButtonIndent();
    int LeftIndent = QuickIndent;
    int RightIndent = 0;
    int Total = QuickIndent;
    const int BandHeight = BandRowHeight(Roots.empty() ? nullptr : Roots.front());
    for (TKestGridTableBand *Root : Roots) {
        const int Width = Root->HeaderCell()->GetWidth();
        if (Root->GetFixedKind() == FixedLeft)
            LeftIndent += Width;
        else if (Root->GetFixedKind() == FixedRight)
            RightIndent += Width;
        Total += Width;
    }
    SetFixedIndents(LeftIndent, RightIndent);
    // The mask leaves out both fixed blocks, so scrolling cells cannot be drawn over them.
    GetMaskObject()->setRect(TRect(LeftIndent, Top, Bounds.Width() - RightIndent, Top + Bounds.Height()));
    int X = QuickIndent;
    bool RightBlockPlaced = false;
    for (TKestGridTableBand *Root : Roots) {
        TKestGridTableColumnGraphic *Cell = Root->HeaderCell();
        // Runs at the first right-fixed root only; the others follow it. If the bands overflow,
        // the block is pulled back to the right end of the data area, but not over the left block:
        // with a quick indent of 20, an area of 480 and a block of 100, it starts at 400.
        if (!RightBlockPlaced && Root->GetFixedKind() == FixedRight) {
            RightBlockPlaced = true;
            if (X + RightIndent > Bounds.Width())
                X = std::max(LeftIndent, QuickIndent + View->GetDataAreaWidth() - RightIndent);
        }
        Cell->FFirst = Root == Roots.front();
        Cell->FLast = Root == Roots.back();
        Cell->SetRect(TRect(X, Top, X + Cell->GetWidth(), Top + BandHeight));
        LayoutBand(Root, TPoint(Cell->GetLeft(), Cell->GetRect().Bottom), MaxLevel);
        X += Cell->GetWidth();
    }
    // Total and not X: after the right block is pulled back, X no longer covers the full width of
    // the bands.
    return TSize(Total, (MaxLevel + 1) * BandHeight);
}

// Places what lies below Band from Origin down and recurses. Band's cell must already have its
// left edge and width; Levels is the number of band rows left below its own.
void TKestGridBandedTableHeaderGraphic::LayoutBand(TKestGridTableBand *Band, const TPoint &Origin, int Levels)
{
    // The bands above were re-clamped on the way down: the band's own width is enough.
    Band->TKestGridTableColumnBase::EnsureWidth();
    TKestGridTableColumnGraphic *Cell = Band->HeaderCell();
    Cell->FTop = Band->IsRootBand();
    Cell->FBottom = false;
    // With a deepest level of 2, a bottom band at the root is 3 rows tall and one a level below is
    // 2, so the column rows start at the same height everywhere.
    if (Band->IsBottomBand()) {
        // A bottom band reaches down to the last band row.
        Cell->SetHeight(BandRowHeight(Band) * (Levels + 1));
        Band->LayoutColumnRows(nullptr);
        return;
    }
    // Must come before the loop, which reads the widths of the nested bands.
    Band->StretchNestedBands(-1);
    int X = Origin.X;
    TRunningEdge Edge(X);
    const std::vector<TKestGridTableBand *> &Nested = Band->GetNestedBands();
    for (TKestGridTableBand *Child : Nested) {
        TKestGridTableColumnGraphic *ChildCell = Child->HeaderCell();
        if (!ChildCell || !ChildCell->GetVisibility())
            continue;
        ChildCell->FFirst = Cell->FFirst && Child == Nested.front();
        ChildCell->FLast = Cell->FLast && Child == Nested.back();
        // Running edges let the nested cells end where the rounded sum of their widths does,
        // without a gap or overlap between neighbours.
        const int Right = Edge.Next(Child->GetPixelWidth(), FBandedView->HasGroupIndent(Child) ? FBandedView->GetGroupIndent() : 0);
        ChildCell->SetRect(TRect(X, Origin.Y, Right, Origin.Y + BandRowHeight(Child)));
        X = Right;
        LayoutBand(Child, TPoint(ChildCell->GetLeft(), ChildCell->GetRect().Bottom), Levels - 1);
    }
}

// ---------------------------------------------------------------------------------
// TKestGridBandedTableViewGraphic

TKestGridBandedTableView *TKestGridBandedTableViewGraphic::BandedView() const
{
    return static_cast<TKestGridBandedTableView *>(TableView());
}

// The header and its band button need the derived view type, so a view of another type fails the
// assert. The panel is fixed both ways and does not scroll with the rows.
TKestGridHeaderPanelGraphic *TKestGridBandedTableViewGraphic::CreateHeaderPanel()
{
    // The grid's factory makes every banded view as the header's view type.
    auto *View = dynamic_cast<TKestGridBandedTableViewEx *>(BandedView());
    KEST_ASSERT(View != nullptr);
    auto *Header = new TKestGridBandedTableHeaderGraphic(this, View);
    SetFixedGPX(Header, true);
    SetFixedGPY(Header, true);
    return Header;
}

void TKestGridBandedTableViewGraphic::UpdateZooming()
{
    TKestGridBandedTableView *View = BandedView();
    // With auto width the next header layout fits the root bands to the data area, so zooming
    // settles no widths here.
    if (View->TableOptions()->GetColumnAutoWidth())
        return;
    for (TKestGridTableBand *Root : View->GetRootBands())
        if (View->IsColumnVisible(Root))
            Root->EnsureWidth();
    TKestGridTableViewGraphic::UpdateZooming();
}
