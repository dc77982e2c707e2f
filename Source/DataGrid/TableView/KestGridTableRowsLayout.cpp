/*
 * Shows a long list of grid rows with a small pool of virtual rows, each a set of graphics that
 * can stand for a data, group, summary or new row. RunPass finds the first scrolled row,
 * BeginUpdate frees the pool, the append methods queue entries with their rectangles and match
 * them to virtual rows that already show them, and EndUpdate fills the rest from free rows. The
 * focused row has its own item outside the pool. Default heights must be measured before a pass,
 * and the footers counted in a row's height must match those appended.
 */
#include "KestGridTableRowsLayout.h"

#include "KestAssert.h"
#include "KestGraphicControl.h"
#include "KestGridModelController.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableGroupRows.h"
#include "KestGridTableHeader.h"
#include "KestGridTableNewRow.h"
#include "KestGridTableQuickButton.h"
#include "KestDataGrid.h"
#include "KestScrollable.h"
#include "KestGridTableQuickRowButton.h"
#include "KestGridSummary.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestRounding.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// New and frozen rows hang on the view's layout instead of the rows panel, so their buttons are
// ordered among other siblings and take an index of their own.
constexpr int QuickButtonZIndexFixed = 45;
constexpr int QuickButtonZIndex = 90;

// The types that show cells. Group and summary rows carry other graphics.
bool IsDataType(TKestGridTableVirtualRowType Type)
{
    return Type == Data || Type == FrozenData || Type == NewData;
}

// The group row whose footer a closing row shows first: a collapsed group row itself,
// the header of a data row's group.
PKestGridRow ClosedGroupRow(PKestGridRow GridRow)
{
    // Null for a row outside any group, which ends the walks over closing groups before their
    // first step.
    const PKestGridModelGroup Group = GridRow->GetModelGroup();
    return Group ? GridRow->GetController()->GetGridRow(Group->RowIndex) : nullptr;
}

} // namespace

// =================================================================================
// Virtual row

TKestGridTableVirtualRow::TKestGridTableVirtualRow(TKestGridVirtualRowsLayout *Layout) : FRowsLayout(Layout) {}

// The summary graphic goes first because it can be a child of the group graphic, which would
// otherwise free it along with itself. Each pointer is null before its object is deleted, so code
// that reaches back into the row finds null instead of a graphic being freed.
TKestGridTableVirtualRow::~TKestGridTableVirtualRow()
{
    // Cleared one by one: the cells reach the quick row button while they are freed.
    delete std::exchange(FGroupSummaryGraphic, nullptr);
    delete std::exchange(FQuickRowButtonGraphic, nullptr);
    delete std::exchange(FDataRowGraphic, nullptr);
    delete std::exchange(FGroupGraphic, nullptr);
    delete std::exchange(FGroupIndentGraphic, nullptr);
}

// Runs once per virtual row. The row, its button and its summary start under the parent that fits
// the row's type, while the group row and the indent start under the group parent.
void TKestGridTableVirtualRow::DoCreate(TKestGridTableView *View)
{
    KEST_ASSERT(!FDataRowGraphic);
    FView = View;
    TKestGraphicPrimitive *Parent = FRowsLayout->GetRowParentGP(*this);
    TKestGraphicPrimitive *Panel = FRowsLayout->GetGroupParentGP();
    FQuickRowButtonGraphic = new TKestGridTableQuickRowButtonGraphic(Parent, this);
    TKestGraphicPrimitive::SetFixedGPX(FQuickRowButtonGraphic, true);
    TKestGraphicPrimitive::SetFixedGPY(FQuickRowButtonGraphic, true);
    FDataRowGraphic = new TKestGridTableDataRowGraphic(Parent, this);
    FGroupGraphic = new TKestGridTableGroupRowGraphic(Panel, this);
    FGroupIndentGraphic = new TKestGridTableGroupIndentGraphic(Panel, this);
    FGroupSummaryGraphic = new TKestGridTableGroupSummaryGraphic(Parent, this);
    ModelRowUpdated();
}

// Makes the virtual row stand for another grid row, or for none with a null row and Undefined. A
// call with the same index and type returns early and keeps the cells as they are, so changed
// values need ModelRowUpdated as well. The type is compared too because a footer carries the index
// of a grid row that is shown elsewhere.
void TKestGridTableVirtualRow::DoInitialize(PKestGridRow GridRow, TKestGridTableVirtualRowType Type)
{
    const int Index = GridRow ? GridRow->GetRowIndex() : -1;
    if (Index == FGridRowIndex && Type == FType)
        return;
    FGridRowIndex = Index;
    FType = Type;
    // The parent is chosen by the type, so FType has to be set before this.
    SetParentGP(FRowsLayout->GetRowParentGP(*this));
    ModelRowUpdated();
}

// Button, cells and summary move together, so the data row's parent tells for all of them. A
// summary placed inside the group row stays there; LayoutGroupSummary moves it out when the type
// changes.
void TKestGridTableVirtualRow::SetParentGP(TKestGraphicPrimitive *Parent)
{
    if (FDataRowGraphic->ParentGP() == Parent)
        return;
    FQuickRowButtonGraphic->SetParentGP(Parent);
    FDataRowGraphic->SetParentGP(Parent);
    if (FGroupSummaryGraphic->ParentGP() != FGroupGraphic)
        FGroupSummaryGraphic->SetParentGP(Parent);
}

// The grid row is fetched by index at each call and no pointer is kept, since the controller may
// release rows that are not shown.
PKestGridRow TKestGridTableVirtualRow::GetGridRow() const
{
    TKestGridModelController *Controller = FView && FGridRowIndex >= 0 ? FView->GetModelController() : nullptr;
    return Controller ? Controller->GetGridRow(FGridRowIndex) : nullptr;
}

void TKestGridTableVirtualRow::SetOpacity(double Value)
{
    if (FOpacity == Value)
        return;
    FOpacity = Value;
    FDataRowGraphic->SetOpacity(Value);
}

bool TKestGridTableVirtualRow::GetFocused() const
{
    return FRowsLayout->GetFocusedRow() == this;
}

// A summary or new row can hold a valid index as well, but that row's selection is shown
// elsewhere, so those types report false.
bool TKestGridTableVirtualRow::IsRowSelected() const
{
    return FGridRowIndex >= 0 && (FType == Data || FType == FrozenData || FType == Group) &&
           FView->GetModelController()->IsRowSelected(FGridRowIndex);
}

bool TKestGridTableVirtualRow::IsCellSelected(int ColumnIndex) const
{
    return FGridRowIndex >= 0 && (FType == Data || FType == FrozenData || FType == Group) &&
           FView->GetModelController()->IsCellSelected(FGridRowIndex, ColumnIndex);
}

TKestGridTableCellGraphic *TKestGridTableVirtualRow::GetCellGraphic(int ColumnIndex) const
{
    const TKestGridColumnBase *Column = FView->GetColumn(ColumnIndex);
    return Column ? FDataRowGraphic->CellOf(Column) : nullptr;
}

void TKestGridTableVirtualRow::UnregisterColumn(TKestGridColumnBase *Column)
{
    FDataRowGraphic->UnregisterColumnGraphic(Column);
    FGroupSummaryGraphic->UnregisterColumnGraphic(Column);
}

void TKestGridTableVirtualRow::UpdateGraphicFixedState(TKestGridColumnBase *Column)
{
    FDataRowGraphic->UpdateGraphicFixedState(Column);
    FGroupSummaryGraphic->UpdateGraphicFixedState(Column);
}

void TKestGridTableVirtualRow::UpdateCellsData()
{
    FDataRowGraphic->UpdateCellsData();
}

void TKestGridTableVirtualRow::UpdateCellsFont()
{
    if (FType == Data || FType == NewData || FType == FrozenData)
        FDataRowGraphic->UpdateCellsFont();
}

// A frozen row lies outside the rows panel, whose repaint does not reach it: each row
// that moves repaints itself.
void TKestGridTableVirtualRow::UpdateScrollX(int ScrollX)
{
    // The comparison spares a repaint for rows already at this offset, as this is called for each
    // virtual row on every horizontal scroll.
    if (FDataRowGraphic->GetScrollX() != ScrollX) {
        FDataRowGraphic->SetScrollX(ScrollX);
        FDataRowGraphic->Update();
    }
    if (FGroupSummaryGraphic->GetScrollX() != ScrollX) {
        FGroupSummaryGraphic->SetScrollX(ScrollX);
        FGroupSummaryGraphic->Update();
    }
}

void TKestGridTableVirtualRow::UpdateRowMask(const TRect &Rect)
{
    TRect Mask = Rect;
    // The mask is meant to cut at the left and right only. Its height is set far beyond a row's,
    // so the height of the given rectangle cannot clip a tall row.
    Mask.Bottom = Mask.Top + 65535;
    FDataRowGraphic->GetMaskObject()->setRect(Mask);
    FGroupSummaryGraphic->GetMaskObject()->setRect(Mask);
}

// Refreshes what the row shows after its grid row, its type or the values changed. Undefined and
// group rows are also hidden here; a group row appears again when SetRect lays it out.
void TKestGridTableVirtualRow::ModelRowUpdated()
{
    if (IsDataType(FType))
        UpdateCellsData();
    else if (FType == Summary)
        FGroupSummaryGraphic->SetDirtyData();
    if (FType == Undefined || FType == Group) {
        // Forgetting the old rectangle makes the next SetRect do its work even if the row comes
        // back to the same place.
        FRect = TRect();
        FQuickRowButtonGraphic->SetVisibility(false);
        FGroupGraphic->SetVisibility(false);
        FGroupIndentGraphic->SetVisibility(false);
        LayoutDataCells(false);
        LayoutGroupSummary();
        if (FType == Group)
            FGroupSummaryGraphic->SetDirtyData();
    }
    Repaint();
}

// An equal rectangle is skipped unless Force is set. Force is needed when the type, the cells or
// the line heights changed while the rectangle did not.
void TKestGridTableVirtualRow::SetRect(const TRect &Rect, bool Force)
{
    if (Rect == FRect && !Force)
        return;
    FRect = Rect;
    RectUpdated();
    Repaint();
}

void TKestGridTableVirtualRow::RectUpdated()
{
    // FRect.Left is the width kept for the quick row button; at 0 there is no button column.
    const bool ButtonShown = FRect.Left > 0 && FType != Undefined;
    FQuickRowButtonGraphic->SetVisibility(ButtonShown);
    if (ButtonShown) {
        // The button fills the strip from 0 to the row's left edge, so it is placed beside the row
        // and not inside it.
        FQuickRowButtonGraphic->SetRect(TRect(0, FRect.Top, FRect.Left, FRect.Bottom));
        FQuickRowButtonGraphic->SetZIndex(FType == NewData || FType == FrozenData ? QuickButtonZIndexFixed
                                                                                    : QuickButtonZIndex);
        FQuickRowButtonGraphic->UpdateLayout();
    }
    const bool FixedLeft = FView->TableLayout()->HasFixedLeft();
    switch (FType) {
    case NewData:
    case FrozenData:
    case Data:
        FGroupGraphic->SetVisibility(false);
        FGroupIndentGraphic->SetVisibility(false);
        LayoutDataCells(true);
        break;
    case Group: {
        const PKestGridRow GridRow = GetGridRow();
        // The depth read below comes from the grid row, so a group type without one cannot be laid
        // out.
        KEST_ASSERT(GridRow != nullptr);
        LayoutDataCells(false);
        TRect R = FRect;
        // With a step of 20, a group at depth 2 starts 40 further right; the right edge stays.
        R.Left += FView->GetGroupIndentStep() * GridRow->GetDepth();
        FGroupGraphic->SetRect(R);
        FGroupGraphic->SetVisibility(true);
        FGroupGraphic->UpdateBorder();
        TKestGraphicPrimitive::SetFixedGPX(FGroupGraphic, FixedLeft);
        break;
    }
    case Summary:
    case Undefined:
        FGroupGraphic->SetVisibility(false);
        LayoutDataCells(false);
        // For a summary row PlaceIndent hides the indent below. Undefined rows do not get there,
        // so theirs is hidden here.
        if (FType == Undefined)
            FGroupIndentGraphic->SetVisibility(false);
        break;
    }
    // After the switch, because a summary inside the group row takes its width and height from the
    // rectangle just given to the group graphic.
    LayoutGroupSummary();
    // New and frozen rows have no indent; the switch has already hidden it for them.
    if (FType == Data || FType == Group || FType == Summary)
        PlaceIndent();
}

// The indent is a strip at the row's left edge, as wide as GetGroupIndentWidth says: group rows
// and data rows of the same depth can differ by one step.
void TKestGridTableVirtualRow::PlaceIndent()
{
    const PKestGridRow GridRow = GetGridRow();
    const int Width = GridRow && GridRow->GetDepth() >= 0 ? FView->GetGroupIndentWidth(GridRow) : 0;
    const bool Shown = Width > 0 && FType != Summary;
    FGroupIndentGraphic->SetVisibility(Shown);
    if (!Shown)
        return;
    FGroupIndentGraphic->SetRect(TRect(FRect.Left, FRect.Top, FRect.Left + Width, FRect.Bottom));
    TKestGraphicPrimitive::SetFixedGPX(FGroupIndentGraphic, FView->TableLayout()->HasFixedLeft());
}

void TKestGridTableVirtualRow::LayoutDataCells(bool Visible)
{
    // Hiding what is already hidden costs nothing. Showing runs in full, as the rectangles may
    // have changed.
    if (!Visible && !FDataCellsVisibility)
        return;
    FDataCellsVisibility = Visible;
    FDataRowGraphic->SetVisibility(Visible);
    if (!Visible)
        return;
    FDataRowGraphic->SetRect(FRect);
    const PKestGridRow GridRow = GetGridRow();
    // The new row line is not measured and uses the default layout, as do all rows while automatic
    // heights are off.
    const bool Auto = FRowsLayout->GetAutoHeight() && (FType == Data || FType == FrozenData) && GridRow;
    const int *Heights = Auto ? FRowsLayout->AutoHeights(GridRow) : nullptr;
    const int L = FView->DrawsHorizontalLines() ? FView->GetOptions()->GetGridLineWidth() : 0;
    const bool Outlook = FView->TableOptions()->GetGroupRowStyle() == GroupMicrosoftOutlook;
    const int Levels = FView->GetModelController() ? FView->GetModelController()->GetGroupingDepth() : 0;
    // With three grouping levels and a step of 20 this is 60, or 40 in the Outlook style. It has
    // to equal GetGroupIndentWidth for a data row at depth 2, or the first cell would overlap the
    // indent strip or leave a gap.
    const int Indent = FView->GetGroupIndentStep() * std::max(0, Levels - (Outlook ? 1 : 0));
    for (const auto &[Column, Cell] : FDataRowGraphic->Cells()) {
        if (!FView->IsColumnVisible(Column) || !Cell->GetVisibility())
            continue;
        TRect R = Cell->GetLayoutRect();
        if (FType == Data && FView->HasGroupIndent(Column))
            R.Left += Indent;
        if (Heights) {
            const auto *TableColumn = static_cast<const TKestGridTableColumn *>(Column);
            const int Line = TableColumn->GetLayouterRow();
            // The fill can reach past the last measured line, so it is cut at the end of the
            // Heights entries.
            const int Last = std::min(Line + TableColumn->GetLayouterFillRows(), FRowsLayout->GetAutoHeightColumnRowCount() - 1);
            int Top = 0;
            for (int Above = 0; Above < Line; ++Above)
                Top += Heights[Above] + L;
            int Bottom = Top + Heights[Line] + L;
            const int ContentBottom = Bottom;
            for (int Below = Line + 1; Below <= Last; ++Below)
                Bottom += Heights[Below] + L;
            R.Top = Top;
            R.Bottom = Bottom;
            Cell->SetFillBelow(Bottom - ContentBottom);
        } else
            Cell->SetFillBelow(Cell->GetLayoutFillBelow());
        Cell->SetRect(R);
    }
}

void TKestGridTableVirtualRow::LayoutGroupSummary()
{
    const TKestGridGroupSummaryPlace Place = FView->TableOptions()->GetGroupSummaryPlace();
    TKestGridTableGroupSummaryGraphic *Graphic = FGroupSummaryGraphic;
    // Nothing to do when summaries are off and none is shown. One that is still visible goes on to
    // be hidden below.
    if (Place == GroupSummaryHide && !Graphic->GetVisibility())
        return;
    if (FType == Summary) {
        // A reused row may still have its summary inside the group graphic, so the row's own
        // parent is set again before the rectangle, which is relative to the parent.
        Graphic->SetParentGP(FRowsLayout->GetRowParentGP(*this));
        Graphic->SetRect(FRect);
    } else if (FType == Group && Place == GroupSummaryRow) {
        Graphic->SetParentGP(FGroupGraphic);
        // These are coordinates of the group graphic: the summaries start right of the branch
        // button.
        Graphic->SetRect(TRect(TKestGridTableGroupBranchButton::LaidOutWidth(FView), 0, FGroupGraphic->GetWidth(),
                               FGroupGraphic->GetHeight()));
    } else {
        Graphic->SetVisibility(false);
        return;
    }
    Graphic->SetVisibility(true);
    // The summary cells are placed after the graphic has its rectangle.
    Graphic->UpdateCellsLayout();
}

// Takes the cells' horizontal places from the header cells and their vertical places from the
// layouter rows. The result is stored in each cell as its layout rectangle, to which
// LayoutDataCells later adds indent and measured heights.
void TKestGridTableVirtualRow::UpdateCellsLayout()
{
    const int L = FView->DrawsHorizontalLines() ? FView->GetOptions()->GetGridLineWidth() : 0;
    const int Indent = FView->GetQuickButtonIndent();
    const int Top = FView->GetHeaderCellsTop();
    const int CellHeight = FRowsLayout->DefaultCellHeight();
    // Brings the set of cells in line with the layout's current cell columns, so it has to come
    // before the loop over the cells.
    FDataRowGraphic->SyncCells(FRowsLayout->CellColumns());
    FDataRowGraphic->UpdateBorder();
    for (const auto &[Column, Cell] : FDataRowGraphic->Cells()) {
        const auto *TableColumn = static_cast<const TKestGridTableColumn *>(Column);
        const TKestGridTableColumnGraphic *Header = TableColumn->HeaderCell();
        const bool Visible = Header && Header->GetVisibility() && FView->IsColumnVisible(Column);
        Cell->SetVisibility(Visible);
        if (!Visible)
            continue;
        TRect R = Header->GetRect();
        // Header cells count the width of the quick button, rows do not: a header cell at 130 with
        // a button indent of 30 gives a cell at 100.
        R.Offset(-Indent, -Top);
        int FillBelow = 0;
        if (CellHeight > 0) {
            const int Span = FView->GetColumnCellSpan(Column);
            FillBelow = (CellHeight + L) * TableColumn->GetLayouterFillRows();
            R.Top = (CellHeight + L) * TableColumn->GetLayouterRow();
            R.Bottom = R.Top + (CellHeight + L) * Span + FillBelow;
        }
        Cell->SetLayoutRect(R, FillBelow);
    }
    FGroupSummaryGraphic->UpdateCellsLayout();
    // The row's rectangle may stay the same while its cells moved; emptying it makes the next
    // SetRect lay them out.
    FRect = TRect();
}

void TKestGridTableVirtualRow::CellColumnsChanged()
{
    // Saved first, because UpdateCellsLayout empties FRect. The row is then laid out again in its
    // old place; an undefined row has no place to go back to.
    const TRect Rect = FRect;
    UpdateCellsLayout();
    if (FType != Undefined)
        SetRect(Rect, true);
}

// Each part is updated on its own because they are siblings, not children of one row graphic.
void TKestGridTableVirtualRow::Repaint()
{
    for (TKestGraphicPrimitive *Graphic : {static_cast<TKestGraphicPrimitive *>(FQuickRowButtonGraphic),
                                          static_cast<TKestGraphicPrimitive *>(FDataRowGraphic),
                                          static_cast<TKestGraphicPrimitive *>(FGroupGraphic),
                                          static_cast<TKestGraphicPrimitive *>(FGroupSummaryGraphic)})
        if (Graphic->GetVisibility())
            Graphic->Update();
}

// =================================================================================
// Layout

TKestGridVirtualRowsLayout::TKestGridVirtualRowsLayout(TKestGridTableView *View)
    : TKestGridVirtualRowsLayout(View, false)
{
}

TKestGridVirtualRowsLayout::TKestGridVirtualRowsLayout(TKestGridTableView *View, bool EveryColumn)
    : FCellColumns(EveryColumn), FView(View), FNewRowAnimationTimer(std::make_unique<QTimer>())
{
    // The handler uses this object, so the destructor drops the timer before the rows.
    QObject::connect(FNewRowAnimationTimer.get(), &QTimer::timeout, [this] { AnimateNewRow(); });
}

// The object that holds the release tickets goes first, so a ticket still waiting cannot call back
// while the rows are being freed. The timer follows for the same reason.
TKestGridVirtualRowsLayout::~TKestGridVirtualRowsLayout()
{
    FReleaseTickets.reset();
    FNewRowAnimationTimer.reset();
    ReleaseRows();
}

// FTransparentRow points to a row owned elsewhere and is cleared before that row goes. A second
// call finds nothing left, so the printer layout and the base class can both call this.
void TKestGridVirtualRowsLayout::ReleaseRows()
{
    FTransparentRow = nullptr;
    FFocusedRowLayoutItem.reset();
    FVirtualRows.clear();
}

// =================================================================================
// Printer layout

TKestGridPrinterRowsLayout::TKestGridPrinterRowsLayout(TKestGridTableView *View)
    : TKestGridVirtualRowsLayout(View, true),
      FFakeparent(std::make_unique<TKestScrollableGraphicPrimitive>(View->GetGrid(), nullptr))
{
}

// This cannot be left to the base destructor: the fake parent is a member of this class and would
// already be gone by then, with the row graphics under it.
TKestGridPrinterRowsLayout::~TKestGridPrinterRowsLayout()
{
    // The rows' graphics are children of the fake parent.
    ReleaseRows();
}

// Printing has no frozen or new row area, so all types share one parent.
TKestGraphicPrimitive *TKestGridPrinterRowsLayout::GetRowParentGP(const TKestGridTableVirtualRow &) const
{
    return FFakeparent.get();
}

TKestGraphicPrimitive *TKestGridPrinterRowsLayout::GetGroupParentGP() const
{
    return FFakeparent.get();
}

// Creates the item for the focused row; a second call does nothing. It is separate from the
// constructor because DoCreate asks for the row's parent, and the printer layout's answer needs
// its fake parent, which is made after the base is constructed.
void TKestGridVirtualRowsLayout::Initialize()
{
    if (FFocusedRowLayoutItem)
        return;
    FFocusedRowLayoutItem = std::make_unique<TKestGridTableVirtualRow>(this);
    FFocusedRowLayoutItem->DoCreate(FView);
    FFocusedRowLayoutItem->DoInitialize(nullptr, Undefined);
}

// Visits the pool and then the focused item. The focused item is not in FVirtualRows, so a change
// that must reach all shown rows has to come through here.
template <typename TBody>
void TKestGridVirtualRowsLayout::ForEachRow(TBody &&Body) const
{
    for (const auto &Row : FVirtualRows)
        Body(*Row);
    if (FFocusedRowLayoutItem)
        Body(*FFocusedRowLayoutItem);
}

// An editor opens only where it can be seen: the column scrolls into view first, and a
// column that still shows nothing between the fixed blocks has no edit cell.
TKestGraphicPrimitive *TKestGridVirtualRowsLayout::GetEditCellPrimitive(int ColumnIndex)
{
    KEST_ASSERT(FFocusedRowLayoutItem != nullptr);
    const TKestGridColumnBase *Column = FView->GetColumn(ColumnIndex);
    // Scrolling may change which columns have cells, so the cell is looked up afterwards.
    FView->ScrollToColumn(Column);
    if (FView->GetColumnSeenWidth(Column) <= 0)
        return nullptr;
    return FFocusedRowLayoutItem->GetCellGraphic(ColumnIndex);
}

TKestGraphicPrimitive *TKestGridVirtualRowsLayout::GetCellGraphic(PKestGridRow GridRow, int CellIndex)
{
    if (!GridRow || CellIndex == -1)
        return nullptr;
    // A grid row may be shown as a scrolled or as a frozen row, so both types are tried. Group
    // rows and footers have no data cells to return.
    TKestGridTableVirtualRow *Row = GetVirtualRow(GridRow, Data);
    if (!Row)
        Row = GetVirtualRow(GridRow, FrozenData);
    return Row ? Row->GetCellGraphic(CellIndex) : nullptr;
}

void TKestGridVirtualRowsLayout::ResetVirtualRows()
{
    // Undefined hides the graphics of each virtual row but keeps them for reuse. The next pass
    // fills them again.
    ForEachRow([](TKestGridTableVirtualRow &Row) { Row.DoInitialize(nullptr, Undefined); });
    FTopRowIndex = FBottomRowIndex = FLastWholeRowIndex = FFocusedRowIndex = -1;
    // The pooled row goes on to show other rows: it must not keep the pulse's opacity.
    if (FTransparentRow)
        FTransparentRow->SetOpacity(1.0);
    FTransparentRow = nullptr;
}

void TKestGridVirtualRowsLayout::RepaintSelection(const TKestGridSelection &Selection,
                                                  const TKestGridSelection &OldSelection)
{
    ForEachRow([&](TKestGridTableVirtualRow &Row) {
        const int Index = Row.RowIndex();
        // Rows in either selection are repainted: the new one gains the colour, the old one loses
        // it.
        if (Index >= 0 && (Selection.IsRowSelected(Index) || OldSelection.IsRowSelected(Index)))
            Row.Repaint();
    });
    // The header's select-all box depends on the selection too.
    if (TKestGridTableHeaderGraphic *Header = FView->TableHeader())
        if (TKestGraphicPrimitive *Button = Header->QuickColumnButton())
            Button->Update();
}

bool TKestGridVirtualRowsLayout::GetFastScrollEffect() const
{
    return FView->TableOptions()->GetFastScrollEffect();
}

TKestGraphicPrimitive *TKestGridVirtualRowsLayout::GetGroupParentGP() const
{
    return FView->GetLayout()->RowsPanel();
}

// New and frozen rows are children of the view's layout, so scrolling the panel does not move
// them. The others live in the rows panel and are clipped and scrolled with it.
TKestGraphicPrimitive *TKestGridVirtualRowsLayout::GetRowParentGP(const TKestGridTableVirtualRow &Row) const
{
    TKestGridViewGraphic *Layout = FView->GetLayout();
    const TKestGridTableVirtualRowType Type = Row.GetType();
    if (Type == NewData || Type == FrozenData)
        return Layout;
    return Layout->RowsPanel();
}

// ---------------------------------------------------------------------------------
// Heights

bool TKestGridVirtualRowsLayout::HasGroupFooter(PKestGridRow GridRow)
{
    if (!GridRow)
        return false;
    // A collapsed group is closed by its own row, an expanded one by its last data row. Rows
    // without a group have a negative depth and get no footer.
    if (GridRow->GetType() == GroupRow)
        return !GridRow->IsExpanded();
    return GridRow->GetDepth() >= 0 && GridRow->IsLast();
}

// Under a collapsed group row a footer that could show no summary would be an empty gap:
// there the footers follow only when some grouping sums something up. A group's last data
// row keeps its footer, whose menu adds the first summary.
bool TKestGridVirtualRowsLayout::ShowsGroupFooter(PKestGridRow GridRow) const
{
    if (!HasGroupFooter(GridRow))
        return false;
    return GridRow->GetType() != GroupRow || FView->GetModelController()->GetSummary()->HasGroupSummaries();
}

// The heights lie in one array, ColumnRowCount entries per grid row, with -1 for not yet measured.
// The product is taken in size_t because lines times rows can exceed an int. A column row count of
// 0 empties the array and means that automatic heights are off.
void TKestGridVirtualRowsLayout::ResetAutoHeightInfo(int ColumnRowCount, int GridRowCount)
{
    FAutoHeightColumnRowCount = ColumnRowCount;
    FAutoHeightInfo.assign(ColumnRowCount > 0 ? size_t(ColumnRowCount) * size_t(GridRowCount) : 0, -1);
}

// Returns the line heights of a row and measures them at the first request. With 3 lines, row 5
// has entries 15 to 17. The pointer leads into the array and is valid until the next
// ResetAutoHeightInfo.
const int *TKestGridVirtualRowsLayout::AutoHeights(PKestGridRow GridRow)
{
    const size_t Start = size_t(GridRow->GetRowIndex()) * size_t(FAutoHeightColumnRowCount);
    // A row added since the last reset lies past the end; null makes the callers fall back to the
    // default height.
    if (Start + size_t(FAutoHeightColumnRowCount) > FAutoHeightInfo.size())
        return nullptr;
    int *Heights = FAutoHeightInfo.data() + Start;
    // The first entry speaks for the whole row. The fill below replaces -1 in all entries by a
    // value of at least 0, so a row is not measured twice.
    if (Heights[0] == -1) {
        // A row without values is measured once too: the cell height is the floor.
        std::fill(Heights, Heights + FAutoHeightColumnRowCount, std::max(0, FDefaultCellHeight));
        FView->MeasureRowAutoHeight(GridRow, Heights);
    }
    return Heights;
}

int TKestGridVirtualRowsLayout::GetGridRowHeight(PKestGridRow GridRow, int DataRowHeight, int GroupRowHeight,
                                                 int SummaryHeight, bool IsSummary)
{
    // Tested first, because a footer comes with the data or group row it closes and would
    // otherwise get that row's height.
    if (IsSummary)
        return SummaryHeight;
    if (GridRow->GetType() == GroupRow)
        return GroupRowHeight;
    if (FAutoHeightColumnRowCount == 0)
        return DataRowHeight;
    const int *Heights = AutoHeights(GridRow);
    if (!Heights)
        return DataRowHeight;
    int Height = 0;
    for (int Index = 0; Index < FAutoHeightColumnRowCount; ++Index)
        Height += Heights[Index];
    if (FView->DrawsHorizontalLines()) {
        const int W = FView->GetOptions()->GetGridLineWidth();
        Height += FAutoHeightColumnRowCount * W;
        const TKestGridLinesStyle Lines = FView->GetOptions()->GetGridLines();
        if (Lines == LinesBoth2D || Lines == LinesHorizontal2D)
            Height += W + 1;
    }
    return std::max(Height, DataRowHeight);
}

// The height of a row plus the footers that follow it. A data row of 20 that ends both an inner
// and an outer group, with summaries of 24, gives 20 + 48 = 68. AppendGridRow makes the same walk,
// and the two must agree or the rows would be painted elsewhere than their stored positions say.
int TKestGridVirtualRowsLayout::GetGridRowHeightWithSummary(PKestGridRow GridRow, int DataRowHeight,
                                                            int GroupRowHeight, int SummaryHeight, bool WithFooters)
{
    int Height = GetGridRowHeight(GridRow, DataRowHeight, GroupRowHeight, SummaryHeight, false);
    if (!WithFooters || !ShowsGroupFooter(GridRow))
        return Height;
    Height += SummaryHeight;
    for (PKestGridRow Closing = ClosedGroupRow(GridRow); Closing; Closing = Closing->GetParentGroupRow()) {
        const PKestGridModelGroup Group = Closing->GetModelGroup();
        // The walk goes up only while the closing group is itself the last one in its parent. The
        // outermost group has no parent and ends it.
        if (!Group || !Group->Last || !Closing->GetParentGroupRow())
            break;
        Height += SummaryHeight;
    }
    return Height;
}

// Footers count only when summaries are placed in footers; in the other places they take no height
// of their own.
int TKestGridVirtualRowsLayout::RowHeightWithFooters(PKestGridRow GridRow)
{
    return GetGridRowHeightWithSummary(GridRow, FDefaultDataRowHeight, FDefaultGroupRowHeight, FDefaultSummaryHeight,
                                       FView->TableOptions()->GetGroupSummaryPlace() == GroupSummaryFooter);
}

// ---------------------------------------------------------------------------------
// The pass

int TKestGridVirtualRowsLayout::PoolSizeFor(int Height) const
{
    // Size for the smallest row that can be shown, so that small zooms stay covered.
    int Smallest = std::max(1, FDefaultDataRowHeight);
    if (FDefaultGroupRowHeight > 0)
        Smallest = std::min(Smallest, FDefaultGroupRowHeight);
    if (FView->TableOptions()->GetGroupSummaryPlace() == GroupSummaryFooter && FDefaultSummaryHeight > 0)
        Smallest = std::min(Smallest, FDefaultSummaryHeight);
    // A view 600 high with a smallest row of 20 needs 30 rows plus the reserve, which leaves room
    // for rows cut at the edges. The upper limit holds even for a very tall view.
    return std::min(MaxPoolSize, int(std::ceil(double(std::max(0, Height)) / Smallest)) + RowsReserve);
}

// The pool only grows. A smaller view keeps its spare rows, hidden, for the next time it is
// enlarged.
void TKestGridVirtualRowsLayout::CreateVirtualRows(int Count)
{
    Count = std::min(Count, MaxPoolSize);
    if (int(FVirtualRows.size()) >= Count)
        return;
    while (int(FVirtualRows.size()) < Count) {
        auto Row = std::make_unique<TKestGridTableVirtualRow>(this);
        Row->DoCreate(FView);
        Row->DoInitialize(nullptr, Undefined);
        Row->UpdateCellsLayout();
        FVirtualRows.push_back(std::move(Row));
    }
    // The waiting list is as long as the pool, so there are never more entries than virtual rows
    // to show them.
    FWaiting.resize(FVirtualRows.size());
    // New rows know neither the current horizontal offset nor the fixed blocks, so both are sent
    // again.
    UpdateScrollX(FView->GetLayout()->RowsPanel()->ScrollX());
    FView->UpdateFixedIndents();
}

// First counts from the first scrolled row, without the frozen rows at the top; the caller adds
// those. OffsetY is how much of that row lies above the view, and stays 0 when scrolling by item.
bool TKestGridVirtualRowsLayout::FirstScrolledRow(int &First, int &OffsetY)
{
    TKestGridModelController *Controller = FView->GetModelController();
    const int ScrollY = int(FView->TableLayout()->ScrollY());
    const int TopFrozen = Controller->GetFrozenTopGridRowCount();
    const int Scrolled = Controller->GetGridRowCount() - TopFrozen - Controller->GetFrozenBottomGridRowCount();
    OffsetY = 0;
    if (FView->GetOptions()->GetScrollRowStyle() == ScrollByItem) {
        // The offset is counted in units per row here: an offset of 2.4 times ScrollUnitsPerRow
        // gives row 2.
        First = RoundHalfEven(double(ScrollY) / ScrollUnitsPerRow);
        return true;
    }
    // Called for its effect: it brings the row positions up to date before the search reads them.
    FView->GetScrollViewHeight();
    // The last scrolled row whose top is at or above the offset.
    int Lo = -1, Hi = Scrolled;
    // Row Lo lies at or above the offset and row Hi below it, with -1 and Scrolled as limits that
    // are never read. With tops 0, 20 and 50 and an offset of 30, the middle 1 raises Lo and the
    // middle 2 lowers Hi, so row 1 is first with OffsetY 10.
    while (Hi - Lo > 1) {
        const int Mid = Lo + (Hi - Lo) / 2;
        if (Controller->GetGridRowYpos(TopFrozen + Mid) <= ScrollY)
            Lo = Mid;
        else
            Hi = Mid;
    }
    if (Lo < 0)
        return false;
    First = Lo;
    // Below the row's footers (an offset past the content) the row stays first, cut.
    OffsetY = ScrollY - Controller->GetGridRowYpos(TopFrozen + Lo);
    return true;
}

// Assigns virtual rows to the grid rows in view. Force also reloads the values and rectangles of
// rows that keep their place.
void TKestGridVirtualRowsLayout::RunPass(bool Force)
{
    TKestGridModelController *Controller = FView->GetModelController();
    // Nothing is laid out while the view goes away or its data is being changed, when row indexes
    // and counts may not fit together.
    if (FView->IsViewDestroying() || !FView->GetLayout() || !Controller || FView->IsDataUpdating())
        return;
    TKestGridRowsGraphic *Panel = FView->GetLayout()->RowsPanel();
    const int H = Panel->GetHeight();
    const int W = FView->GetViewContentWidth();
    // Negative default heights mean a first pass; both the pool size and the row positions depend
    // on them.
    if (FDefaultDataRowHeight < 0)
        UpdateCellsLayout();
    int First = 0, OffsetY = 0;
    if (!FirstScrolledRow(First, OffsetY))
        return;
    // Before BeginUpdate, because this may lengthen the waiting list and add rows that BeginUpdate
    // must mark as free.
    if (FDefaultDataRowHeight > 0)
        CreateVirtualRows(PoolSizeFor(H));

    BeginUpdate(W, H, OffsetY, Force);
    const int Count = Controller->GetGridRowCount();
    const int TopFrozen = Controller->GetFrozenTopGridRowCount();
    const int BottomFrozen = Controller->GetFrozenBottomGridRowCount();
    // Frozen rows are queued before the scrolled ones so that these cannot use up the waiting
    // list. The scrolled rows then run until the view is full.
    for (int Index = 0; Index < TopFrozen; ++Index)
        if (!AppendFrozenGridRow(Controller->GetGridRow(Index), true))
            break;
    for (int Index = Count - BottomFrozen; Index < Count; ++Index)
        if (!AppendFrozenGridRow(Controller->GetGridRow(Index), false))
            break;
    for (int Index = First + TopFrozen; Index < Count - BottomFrozen; ++Index)
        if (!AppendGridRow(Controller->GetGridRow(Index)))
            break;
    EndUpdate();
    // Walking the rows may have created grid rows that are no longer shown; they are let go later.
    ScheduleRowsRelease();
}

PKestGridRow TKestGridVirtualRowsLayout::GridRowAt(int Index) const
{
    TKestGridModelController *Controller = Index >= 0 ? FView->GetModelController() : nullptr;
    return Controller ? Controller->GetGridRow(Index) : nullptr;
}

void TKestGridVirtualRowsLayout::ScheduleRowsRelease()
{
    // One pending ticket serves all passes made before it is deleted.
    if (FReleaseTicket)
        return;
    // Qt runs a deferred delete only once control is back in the event loop it was asked
    // from: never inside a handler still running, even one that opened a menu, a dialog or
    // called processEvents meanwhile, so no row pointer a caller holds can be freed.
    if (!FReleaseTickets)
        FReleaseTickets = std::make_unique<QObject>();
    // The ticket is an object made to be deleted: its destroyed signal is the callback. Its parent
    // is also the context of the connection, so the callback ends with it.
    FReleaseTicket = new QObject(FReleaseTickets.get());
    QObject::connect(FReleaseTicket, &QObject::destroyed, FReleaseTickets.get(), [this] { ReleaseUnshownRows(); });
    FReleaseTicket->deleteLater();
}

void TKestGridVirtualRowsLayout::ReleaseUnshownRows()
{
    TKestGridModelController *Controller = FView->GetModelController();
    if (!Controller || FView->IsViewDestroying())
        return;
    // Collects the rows held by the pool and by the focused item, so the focused row is kept even
    // when it is scrolled out of view.
    std::vector<int> Shown;
    ForEachRow([&Shown](const TKestGridTableVirtualRow &Row) {
        if (Row.RowIndex() >= 0)
            Shown.push_back(Row.RowIndex());
    });
    Controller->ReleaseGridRows(Shown);
}

// Resets the pass: the running rectangles of the three blocks, the remaining height and the row
// indexes. Frozen heights from SetFrozenHeights must be in place, as the top block is positioned
// from them.
void TKestGridVirtualRowsLayout::BeginUpdate(int ViewWidth, int ViewHeight, int OffsetY, bool Force)
{
    const int Indent = FView->GetQuickButtonIndent();
    FTopRowIndex = FBottomRowIndex = FLastWholeRowIndex = -1;
    FWaitingIndex = 0;
    FViewHeight = ViewHeight;
    const int Width = ViewWidth - Indent;
    // Starting above 0 cuts the first row: with an offset of 10 a row 30 high covers -10 to 20.
    FCurrentRowRect = TRect(Indent, -OffsetY, Indent + Width, -OffsetY);
    const TKestGridTableViewGraphic *Graphic = FView->TableLayout();
    // The top block ends at its delimiter: a delimiter at 60 and frozen rows 40 high together
    // start it at 20.
    const int TopFrozenTop = Graphic->TopFrozenDelimiterTop() - FTopFrozenRowsHeight;
    FCurrentTopFrozenRowRect = TRect(Indent, TopFrozenTop, Indent + Width, TopFrozenTop);
    const int BottomTop = Graphic->BottomFrozenDelimiterTop() + Graphic->GetDelimiterHeight();
    FCurrentBottomFrozenRowRect = TRect(Indent, BottomTop, Indent + Width, BottomTop);
    FOffsetY = OffsetY;
    FForceUpdate = Force;
    // The pulsing row goes back to full opacity, since the pool may give it to another grid row.
    // The value is kept so that EndUpdate can continue the pulse at the same point.
    if (FTransparentRow) {
        FTransparentRowOpacity = FTransparentRow->GetOpacity();
        FTransparentRow->SetOpacity(1.0);
        FTransparentRow = nullptr;
    } else
        FTransparentRowOpacity = 1.0;
    const PKestGridRow Focused = FView->GetModelController()->GetFocusedRow();
    FFocusedRowIndex = Focused ? Focused->GetRowIndex() : -1;
    // Ready means free to be claimed in this pass. Claiming clears the flag, so no virtual row is
    // used for two entries.
    ForEachRow([](TKestGridTableVirtualRow &Row) { Row.SetReady(true); });
}

bool TKestGridVirtualRowsLayout::AppendGridRow(PKestGridRow GridRow)
{
    // False means stop, not that the row was refused: the row that fills the view is queued and
    // still returns false.
    if (!AppendRow(GridRow, false, FrozenNone))
        return false;
    if (FView->TableOptions()->GetGroupSummaryPlace() != GroupSummaryFooter || !ShowsGroupFooter(GridRow))
        return true;
    // One footer per closing level, innermost first.
    if (!AppendRow(GridRow, true, FrozenNone))
        return false;
    // Each step adds the parent's footer, and the footer carries the parent group row. That is why
    // a footer and a group row can share an index and differ by type.
    for (PKestGridRow Closing = ClosedGroupRow(GridRow); Closing; Closing = Closing->GetParentGroupRow()) {
        const PKestGridModelGroup Group = Closing->GetModelGroup();
        const PKestGridRow Parent = Closing->GetParentGroupRow();
        if (!Group || !Group->Last || !Parent)
            break;
        if (!AppendRow(Parent, true, FrozenNone))
            return false;
    }
    return true;
}

bool TKestGridVirtualRowsLayout::AppendFrozenGridRow(PKestGridRow GridRow, bool Top)
{
    return AppendRow(GridRow, false, Top ? FrozenTop : FrozenBottom);
}

// The order counts: a footer is a summary whatever row it comes with, and a group row stays a
// group even in a frozen place.
TKestGridTableVirtualRowType TKestGridVirtualRowsLayout::TypeOf(PKestGridRow GridRow, bool IsSummary,
                                                                TKestGridRowFrozenPlace Place)
{
    if (IsSummary)
        return Summary;
    if (GridRow->GetType() == GroupRow)
        return Group;
    return Place != FrozenNone ? FrozenData : Data;
}

// Queues one entry at the running position of its block and tries to keep the virtual row that
// already shows it. Rows found this way keep their cells; the others are assigned in EndUpdate,
// when it is known which are free.
bool TKestGridVirtualRowsLayout::AppendRow(PKestGridRow GridRow, bool IsSummary, TKestGridRowFrozenPlace FrozenPlace)
{
    if (!GridRow || FWaitingIndex >= int(FWaiting.size()))
        return false;
    const int H = GetGridRowHeight(GridRow, FDefaultDataRowHeight, FDefaultGroupRowHeight, FDefaultSummaryHeight, IsSummary);
    // A reference, so moving it on below advances the right block. The three blocks grow
    // independently.
    TRect &Current = FrozenPlace == FrozenTop      ? FCurrentTopFrozenRowRect
                     : FrozenPlace == FrozenBottom ? FCurrentBottomFrozenRowRect
                                                   : FCurrentRowRect;
    Current.Bottom = Current.Top + H;
    TWaitingRowParam &Entry = FWaiting[size_t(FWaitingIndex++)];
    Entry.Rect = Current;
    Entry.Summary = IsSummary;
    Entry.FrozenPlace = FrozenPlace;
    Entry.GridRow = GridRow;
    Entry.Row = nullptr;

    const TKestGridTableVirtualRowType Type = TypeOf(GridRow, IsSummary, FrozenPlace);
    // The focused row goes to its own item, which also supplies the edit cell. While a new row is
    // edited that item shows the new row, so the focused grid row takes a pool row instead.
    if (GridRow->GetRowIndex() == FFocusedRowIndex && !FView->IsNewRowEditing() && Type != Summary && FFocusedRowLayoutItem &&
        FFocusedRowLayoutItem->IsReady())
        Entry.Row = FFocusedRowLayoutItem.get();
    else if (TKestGridTableVirtualRow *Row = GetVirtualRow(GridRow, Type); Row && Row->IsReady())
        Entry.Row = Row;
    // Claims the virtual row at once, so a later entry cannot take it.
    if (Entry.Row)
        Entry.Row->SetReady(false);

    Current.Top += H;
    Current.Bottom = Current.Top;
    if (FrozenPlace != FrozenNone)
        return true;
    // FViewHeight is what is left of the view. Frozen rows have returned before this because they
    // lie outside the scrolled area.
    FViewHeight -= H;
    if (FTopRowIndex < 0)
        FTopRowIndex = GridRow->GetRowIndex();
    if (FBottomRowIndex < 0)
        NoteBottomRow(GridRow->GetRowIndex());
    // The offset is added back because that part of the first row lies above the view. With a
    // height of 100, an offset of 10 and rows of 30, three rows leave 10 + 10 = 20 and a fourth is
    // needed; after it -20 + 10 = -10 ends the pass.
    return FViewHeight + FOffsetY > 0 && FWaitingIndex < int(FWaiting.size());
}

// The bottom row: by item, the last row shown whole (a row taller than the view when none
// is), found by the heights the rows have, as automatic heights differ from row to row; by
// pixel, the row at the bottom edge.
void TKestGridVirtualRowsLayout::NoteBottomRow(int RowIndex)
{
    // The room left under this row: 0 means that it ends exactly at the edge, a negative value
    // that it is cut.
    const int Below = FViewHeight + FOffsetY;
    if (FView->GetOptions()->GetScrollRowStyle() != ScrollByItem) {
        if (Below <= 0)
            FBottomRowIndex = RowIndex;
        return;
    }
    if (Below >= 0)
        FLastWholeRowIndex = RowIndex;
    // In a view of 100 with rows of 40, the second row leaves 20 and is noted as whole. The third
    // leaves -20, so the second becomes the bottom row.
    if (Below <= 0)
        FBottomRowIndex = FLastWholeRowIndex >= 0 ? FLastWholeRowIndex : RowIndex;
}

// The cursor moves only forward and is shared by all calls of a pass, so finding rows costs one
// walk over the pool in total. The assertion holds because there are no more entries than pool
// rows.
TKestGridTableVirtualRow *TKestGridVirtualRowsLayout::TakeFreeRow(size_t &Cursor)
{
    while (Cursor < FVirtualRows.size() && !FVirtualRows[Cursor]->IsReady())
        ++Cursor;
    KEST_ASSERT(Cursor < FVirtualRows.size());
    TKestGridTableVirtualRow *Row = FVirtualRows[Cursor++].get();
    Row->SetReady(false);
    return Row;
}

// Gives each queued entry a virtual row and its place, then settles the focused item, hides what
// is left over and continues the new row's pulse.
void TKestGridVirtualRowsLayout::EndUpdate()
{
    size_t Cursor = 0;
    TKestGridTableVirtualRow *FocusedShown = nullptr;
    for (int Index = 0; Index < FWaitingIndex; ++Index) {
        TWaitingRowParam &Entry = FWaiting[size_t(Index)];
        const TKestGridTableVirtualRowType Type = TypeOf(Entry.GridRow, Entry.Summary, Entry.FrozenPlace);
        if (!Entry.Row) {
            Entry.Row = TakeFreeRow(Cursor);
            Entry.Row->DoInitialize(Entry.GridRow, Type);
            // Forced, because a reused row may have the same rectangle but another type or parent.
            Entry.Row->SetRect(Entry.Rect, true);
        } else {
            if (Entry.Row == FFocusedRowLayoutItem.get()) {
                KEST_ASSERT(FFocusedRowIndex >= 0);
                // The focused item may have been hidden or used for the new row before, so its row
                // and type are set again here.
                Entry.Row->DoInitialize(GridRowAt(FFocusedRowIndex), Type);
            }
            // DoInitialize returns early for an unchanged row, so a forced pass reloads the values
            // itself.
            if (FForceUpdate)
                Entry.Row->ModelRowUpdated();
            Entry.Row->SetRect(Entry.Rect, FForceUpdate);
        }
        Entry.Row->UpdateCellsFont();
        // Footers are left out: their grid row may be the focused one, but the row itself is shown
        // by another entry.
        if (!FocusedShown && Type != Summary && FView->GetModelController()->IsRowFocused(Entry.GridRow))
            FocusedShown = Entry.Row;
    }
    // Still free means that no entry took it: either a new row is being edited, or the focused row
    // is out of view and the item is hidden.
    if (FFocusedRowLayoutItem && FFocusedRowLayoutItem->IsReady()) {
        FFocusedRowLayoutItem->SetReady(false);
        if (FView->IsNewRowEditing() && FFocusedRowIndex >= 0) {
            FFocusedRowLayoutItem->DoInitialize(GridRowAt(FFocusedRowIndex), NewData);
            TRect R = FView->TableLayout()->NewRowPanelRect();
            // The panel's rectangle covers the button column too; the row starts right of it.
            R.Left = FView->GetQuickButtonIndent();
            FFocusedRowLayoutItem->SetRect(R, false);
        } else
            FFocusedRowLayoutItem->DoInitialize(nullptr, Undefined);
    }
    // The rows ended before the view did, so the last queued row is the bottom one. Scrolled rows
    // are queued after the frozen ones.
    if (FBottomRowIndex < 0 && FWaitingIndex > 0)
        FBottomRowIndex = FWaiting[size_t(FWaitingIndex - 1)].GridRow->GetRowIndex();
    // Rows before the cursor are all claimed, so the search for unused ones can start there.
    for (size_t Index = Cursor; Index < FVirtualRows.size(); ++Index)
        if (FVirtualRows[Index]->IsReady()) {
            FVirtualRows[Index]->SetReady(false);
            FVirtualRows[Index]->DoInitialize(nullptr, Undefined);
        }
    FForceUpdate = false;
    if (FView->IsNewRowEditing() && FFocusedRowLayoutItem) {
        FFocusedRowLayoutItem->UpdateCellsData();
        // The grid row behind the new row pulses, found under whatever virtual row shows it in
        // this pass.
        if (FocusedShown && FocusedShown != FFocusedRowLayoutItem.get()) {
            FTransparentRow = FocusedShown;
            FTransparentRow->SetOpacity(FTransparentRowOpacity);
            AnimateNewRow();
        }
    }
    // Row positions changed, so the control is told once at the end and not for each row.
    if (TKestGraphicControl *Control = FView->GetLayout()->GraphicControl())
        Control->GeometryChanged();
}

// Does one step of the pulse. It is called by EndUpdate and by the timer it starts, and it stops
// the timer itself once no row is left to animate.
void TKestGridVirtualRowsLayout::AnimateNewRow()
{
    if (!FTransparentRow) {
        FNewRowAnimationTimer->stop();
        return;
    }
    const TKestGridViewOptions *Options = FView->GetOptions();
    const double Low = Options->GetNewRowOpacity();
    double Opacity = FTransparentRow->GetOpacity();
    // This effect is a constant opacity: it is set once and no timer is started.
    if (Options->GetNewRowHighlightEffect() == RowAlphaEffect)
        Opacity = Low;
    else {
        // Full opacity marks a fresh start. From a low value of 0.5 the steps go 0.57, 0.64, 0.71,
        // 0.78 and 0.85; past 0.8 the direction turns, and it turns again at the low value.
        if (Opacity >= 1.0)
            Opacity = Low, FTransparentRowAnimationOrder = false;
        else if (FTransparentRowAnimationOrder) {
            Opacity -= 0.07;
            if (Opacity <= Low)
                FTransparentRowAnimationOrder = false;
        } else {
            Opacity += 0.07;
            if (Opacity >= 0.8)
                FTransparentRowAnimationOrder = true;
        }
    }
    FTransparentRow->SetOpacity(Opacity);
    FTransparentRow->GetDataRowGP()->Update();
    if (Options->GetNewRowHighlightEffect() == RowAlphaEffect)
        return;
    // The interval is read when the timer starts, so a changed option takes effect at the next
    // start.
    if (!FNewRowAnimationTimer->isActive()) {
        FNewRowAnimationTimer->setInterval(Options->GetNewRowFlashInterval());
        FNewRowAnimationTimer->start();
    }
}

// ---------------------------------------------------------------------------------
// Fan-out and lookups

bool TKestGridVirtualRowsLayout::UpdateCellColumns(bool Force)
{
    // Without a rows panel the columns are taken as not scrolled.
    const TKestGridViewGraphic *Layout = FView->GetLayout();
    const int ScrollX = Layout && Layout->RowsPanel() ? Layout->RowsPanel()->ScrollX() : 0;
    return UpdateCellColumnsAt(ScrollX, Force);
}

// Lays out the rows again only when the set of cell columns changed, and reports whether it did.
bool TKestGridVirtualRowsLayout::RefreshCellColumns()
{
    if (!UpdateCellColumns(false))
        return false;
    ForEachRow([](TKestGridTableVirtualRow &Row) { Row.CellColumnsChanged(); });
    return true;
}

// Force is used when widths or order may have changed while the scroll offset did not. The visible
// width is 0 until there is a layout.
bool TKestGridVirtualRowsLayout::UpdateCellColumnsAt(int ScrollX, bool Force)
{
    const TKestGridViewGraphic *Layout = FView->GetLayout();
    return FCellColumns.Update(*FView, ScrollX, Layout ? Layout->BoundedRect().Width() : 0, Force);
}

// The shared list forgets the column first, so a later SyncCells does not make a new cell for a
// column that is going.
void TKestGridVirtualRowsLayout::RemoveColumn(TKestGridColumnBase *Column)
{
    FCellColumns.Forget(Column);
    ForEachRow([&](TKestGridTableVirtualRow &Row) { Row.UnregisterColumn(Column); });
}

void TKestGridVirtualRowsLayout::UpdateGraphicFixedState(TKestGridColumnBase *Column)
{
    // Only the cell columns and an open editor's have cells: a band's fixed kind reaches
    // thousands of columns at once.
    const auto *EditCell = dynamic_cast<const TKestGridEditCellAccess *>(FView->GetEditContext().CellGP);
    if (!FCellColumns.Contains(Column) && !(EditCell && EditCell->GetColumn() == Column))
        return;
    ForEachRow([&](TKestGridTableVirtualRow &Row) { Row.UpdateGraphicFixedState(Column); });
}

void TKestGridVirtualRowsLayout::UpdateCellButtons(const TKestGridColumnBase *Column)
{
    ForEachRow([&](TKestGridTableVirtualRow &Row) {
        if (Row.GetDataRowGP())
            Row.GetDataRowGP()->UpdateCellButtons(Column);
    });
}

void TKestGridVirtualRowsLayout::EditorChanging(const TKestGridColumnBase *Column, bool Recreate)
{
    ForEachRow([&](TKestGridTableVirtualRow &Row) {
        if (Row.GetDataRowGP())
            Row.GetDataRowGP()->EditorChanging(Column, Recreate);
    });
}

// Includes the focused item, as its summary graphic can be shown when it stands for a group row.
void TKestGridVirtualRowsLayout::UpdateSummaryCellsData()
{
    ForEachRow([](TKestGridTableVirtualRow &Row) { Row.GetGroupSummaryGP()->SetDirtyData(); });
}

// Measures the default heights and lays out the cells of all virtual rows. The heights come first
// because the rows read the cell height, then the cell columns, from which the rows take their
// cells.
void TKestGridVirtualRowsLayout::UpdateCellsLayout()
{
    FDefaultCellHeight = FView->TableOptions()->GetDefaultCellHeight();
    FDefaultDataRowHeight = FView->GetDataRowHeight();
    FDefaultGroupRowHeight = FView->GetGroupRowFullHeight();
    FDefaultSummaryHeight = FView->GetSummaryRowHeight();
    UpdateCellColumns(true);
    ForEachRow([](TKestGridTableVirtualRow &Row) { Row.UpdateCellsLayout(); });
}

bool TKestGridVirtualRowsLayout::UpdateScrollX(int ScrollX)
{
    const bool CellsChanged = UpdateCellColumnsAt(ScrollX, false);
    ForEachRow([&](TKestGridTableVirtualRow &Row) {
        // New cells are laid out before the offset is applied. A row whose cells did not change is
        // only moved.
        if (CellsChanged)
            Row.CellColumnsChanged();
        Row.UpdateScrollX(ScrollX);
    });
    return CellsChanged;
}

// The mask also goes to hidden pool rows, so that it is right when they are used next.
void TKestGridVirtualRowsLayout::UpdateRowMask(const TRect &Rect)
{
    ForEachRow([&](TKestGridTableVirtualRow &Row) { Row.UpdateRowMask(Rect); });
}

// The top height takes effect with the next BeginUpdate, which places the top block by it.
void TKestGridVirtualRowsLayout::SetFrozenHeights(int Top, int Bottom)
{
    FTopFrozenRowsHeight = Top;
    FBottomFrozenRowsHeight = Bottom;
}

// Searches the pool only. The type must match as well, since a footer can hold the same grid row
// as the group row it belongs to.
TKestGridTableVirtualRow *TKestGridVirtualRowsLayout::GetVirtualRow(PKestGridRow GridRow,
                                                                     TKestGridTableVirtualRowType Type) const
{
    KEST_ASSERT(GridRow != nullptr);
    for (const auto &Row : FVirtualRows)
        if (Row->GetGridRow() == GridRow && Row->GetType() == Type)
            return Row.get();
    return nullptr;
}

// Also looks at the focused item, which the pool search leaves out; use this one to find where a
// row is shown.
TKestGridTableVirtualRow *TKestGridVirtualRowsLayout::FindVirtualRow(PKestGridRow GridRow,
                                                                      TKestGridTableVirtualRowType Type) const
{
    if (TKestGridTableVirtualRow *Row = GetVirtualRow(GridRow, Type))
        return Row;
    if (FFocusedRowLayoutItem && FFocusedRowLayoutItem->GetGridRow() == GridRow && FFocusedRowLayoutItem->GetType() == Type)
        return FFocusedRowLayoutItem.get();
    return nullptr;
}

TKestGridTableVirtualRow *TKestGridVirtualRowsLayout::GetVirtualRowByPosY(int Y) const
{
    const auto Contains = [Y](const TKestGridTableVirtualRow &Row) {
        // The lower edge belongs to the next row, so a point between two rows hits one of them
        // only.
        return Row.GetRect().Top <= Y && Y < Row.GetRect().Bottom;
    };
    if (FFocusedRowLayoutItem && FFocusedRowLayoutItem->GetType() == Data && Contains(*FFocusedRowLayoutItem))
        return FFocusedRowLayoutItem.get();
    for (const auto &Row : FVirtualRows) {
        const TKestGridTableVirtualRowType Type = Row->GetType();
        // Footers and the new row line are passed over; a point on one of them falls through to
        // the lookups below.
        if ((Type == Data || Type == FrozenData || Type == Group) && Contains(*Row))
            return Row.get();
    }
    const auto Lookup = [this](PKestGridRow GridRow) -> TKestGridTableVirtualRow * {
        if (!GridRow)
            return nullptr;
        return FindVirtualRow(GridRow, GridRow->GetType() == GroupRow ? Group : Data);
    };
    TKestGridTableVirtualRow *Top = Lookup(GetTopRow());
    // A point above the first scrolled row gives that row, any other miss the bottom row. The
    // result is null when that row is not shown either.
    if (Top && Y < Top->GetRect().Top)
        return Top;
    return Lookup(GetBottomRow());
}

bool TKestGridVirtualRowsLayout::IsRowVisible(PKestGridRow GridRow)
{
    if (!GridRow)
        return false;
    const TKestGridTableVirtualRow *Row = FindVirtualRow(GridRow, GridRow->GetType() == GroupRow ? Group : Data);
    if (!Row || Row->GetRect().Top < 0)
        return false;
    // Visible means whole, footers included. In a panel 100 high, a row at 70 with height 20 and a
    // footer of 24 ends at 114 and does not count.
    return Row->GetRect().Top + RowHeightWithFooters(GridRow) <= FView->GetLayout()->RowsPanel()->BoundedRect().Height();
}
