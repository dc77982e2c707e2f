// The rows area of the table view graphic and its scrolling.
//
//   LayoutRowsArea        footer, new-row panel, rows panel and frozen delimiters, top down
//   UpdateScrollBars      bar visibility and ranges: pixels, or 20 units per row by item
//   ScrollYChanged        by item (no fast scroll, no drag): a change sooner than 101 ms
//                         after the last relayout waits for one 50 ms timer; else at once
//   ScrollToRow           the bar position that shows a row at the top or the bottom
//   ScrollToColumn        the bar position that shows a column between the fixed blocks
//
// Bar decisions, per bar: content <= room -> hidden; content > room + other bar -> shown;
// otherwise undecided. Both undecided -> both hidden; one undecided follows the other.

#include "KestGridTableViewGraphic.h"

#include "KestGraphicControl.h"
#include "KestGridFilterPanel.h"
#include "KestGridGroupPanel.h"
#include "KestGridModelController.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableHeader.h"
#include "KestGridTableNewRow.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridTableView.h"

#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

constexpr int PixelSmallChange = 24;

// The cell's left edge in the header's unscrolled coordinates (a band's column cell lies
// inside its band's cell).
int HeaderLeft(const TKestGraphicPrimitive *Cell, const TKestGraphicPrimitive *Header)
{
    int Left = 0;
    // Walks up the parents and adds their left edges: a cell at 40 inside a band cell at 200 gives
    // 240. The header's own left is not added.
    for (const TKestGraphicPrimitive *Item = Cell; Item && Item != Header; Item = Item->ParentGP())
        Left += Item->GetLeft();
    return Left;
}

// Decides one bar for a room measured with both bars in place. With Room 100 and OtherBar 17,
// content of 100 needs no bar, 118 needs one even if the other bar goes, and 110 fits only when
// the other bar is hidden, so the caller has to settle it.
std::optional<bool> Fit(int Content, int Room, int OtherBar)
{
    if (Content <= Room)
        return false;
    if (Content > Room + OtherBar)
        return true;
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------
// Panels

void TKestGridTableViewGraphic::Initialize(TKestGridViewBase *View)
{
    TKestGridViewGraphic::Initialize(View);
    FUpdateTimeout = std::make_unique<QTimer>();
    FUpdateTimeout->setSingleShot(false);
    // The timer repeats, but DeferredRowsUpdate stops it first thing, so one start gives one
    // relayout.
    QObject::connect(FUpdateTimeout.get(), &QTimer::timeout, [this] { DeferredRowsUpdate(); });
    FFixedDecoration = new TKestGridTableViewFixedDecorGraphic(this, TableView());
    FNewRowPanelGP = new TKestGridNewRowGraphic(this, TableView());
    FNewRowDelimeterGP = new TKestGridNewRowDelimeterGraphic(this, TableView());
    FTopFrozenRowsDelimeterGP = new TKestGridNewRowDelimeterGraphic(this, TableView());
    FBottomFrozenRowsDelimeterGP = new TKestGridNewRowDelimeterGraphic(this, TableView());
    if (TKestGridVirtualRowsLayout *Layout = TableView()->GetRowsLayout())
        Layout->Initialize();
    if (ScrollVer())
        ScrollVer()->SetSmallChange(TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
}

TKestGridFooterPanelGraphic *TKestGridTableViewGraphic::CreateFooterPanel()
{
    auto *Footer = new TKestGridTableFooterGraphic(TableView());
    SetFixedGPX(Footer, true);
    SetFixedGPY(Footer, true);
    Footer->SetZIndex(FooterZIndex);
    return Footer;
}

TKestGridTableFooterGraphic *TKestGridTableViewGraphic::TableFooter() const
{
    return static_cast<TKestGridTableFooterGraphic *>(FFooterPanelGP);
}

// A removed column's cells go at once (a band of the banded view is a header item only and
// has none).
void TKestGridTableViewGraphic::ColumnRowsDestroying(TKestGridColumnBase *Column)
{
    if (!dynamic_cast<TKestGridTableColumn *>(Column))
        return;
    if (TKestGridVirtualRowsLayout *Layout = TableView()->GetRowsLayout())
        Layout->RemoveColumn(Column);
    if (TableFooter())
        TableFooter()->SummaryGraphic()->UnregisterColumnGraphic(Column);
}

void TKestGridTableViewGraphic::RowsScrollXChanged(int Value)
{
    // The rows go first: UpdateScrollX works out which columns have cells at the new offset, and
    // the footer rebuilds its own to match only if that set changed. The offset itself is handed
    // to the footer either way.
    TKestGridVirtualRowsLayout *Layout = TableView()->GetRowsLayout();
    const bool CellsChanged = Layout && Layout->UpdateScrollX(Value);
    if (TableFooter()) {
        if (CellsChanged)
            TableFooter()->SummaryGraphic()->UpdateCellsLayout();
        TableFooter()->SummaryGraphic()->SetScrollX(Value);
        TableFooter()->Update();
    }
}

void TKestGridTableViewGraphic::FollowFocusedColumn()
{
    TKestGridVirtualRowsLayout *Layout = TableView()->GetRowsLayout();
    // The order of the tests matters: RefreshCellColumns must run even without a footer, since it
    // is what moves the rows to the new cell columns.
    if (Layout && Layout->RefreshCellColumns() && TableFooter())
        TableFooter()->SummaryGraphic()->UpdateCellsLayout();
}

void TKestGridTableViewGraphic::CalculateFrozenRowsGeometry()
{
    TKestGridTableView *View = TableView();
    TKestGridVirtualRowsLayout *Layout = View->GetRowsLayout();
    TKestGridModelController *Controller = View->GetModelController();
    if (!Layout || !Controller)
        return;
    const int Data = View->GetDataRowHeight(), GroupH = View->GetGroupRowFullHeight(), Sum = View->GetSummaryRowHeight();
    const auto Sum_ = [&](int From, int To) {
        int Height = 0;
        for (int Index = From; Index < To; ++Index)
            Height += Layout->GetGridRowHeight(Controller->GetGridRow(Index), Data, GroupH, Sum, false);
        return Height;
    };
    const int Count = Controller->GetGridRowCount();
    // Half-open ranges: with 100 rows, 2 frozen at the top and 1 at the bottom, rows 0 and 1 are
    // summed for the top and row 99 for the bottom. RowsPanelRect reads both sums, so they must be
    // current before it is asked.
    Layout->SetFrozenHeights(Sum_(0, Controller->GetFrozenTopGridRowCount()),
                             Sum_(Count - Controller->GetFrozenBottomGridRowCount(), Count));
}

// The scrolled rows get what is left of Height after the blocks above and below them. For Height
// 600, header bottom 30, rows of 20, delimiters of 2, a new row at the top, 40 pixels of frozen
// top rows, a footer of 20 and no filter panel, Top is 30 + 22 + 42 = 94 and the height is 600 -
// 94 - 20 = 486. Too little height gives an empty rectangle at Top.
TRect TKestGridTableViewGraphic::RowsPanelRect(int Height) const
{
    TKestGridTableView *View = TableView();
    const TKestGridTableViewOptions *Options = View->TableOptions();
    const TKestGridVirtualRowsLayout *Layout = View->GetRowsLayout();
    const int DataRow = View->GetDataRowHeight();
    const int TopFrozen = Layout ? Layout->GetTopFrozenRowsHeight() : 0;
    const int BottomFrozen = Layout ? Layout->GetBottomFrozenRowsHeight() : 0;
    const int Delimiter = GetDelimiterHeight();
    int Top = FHeaderPanelGP->GetRect().Bottom;
    if (Options->GetNewRowPlace() == NewRowTop)
        Top += DataRow + Delimiter;
    if (TopFrozen > 0)
        Top += TopFrozen + Delimiter;
    int Reserve = GetFilterPanelHeight();
    // Reads the footer's present state, which is why LayoutRowsArea sets its visibility and
    // rectangle before asking for the rows rectangle.
    if (FFooterPanelGP->GetVisibility())
        Reserve += FFooterPanelGP->GetHeight();
    if (Options->GetNewRowPlace() == NewRowBottom)
        Reserve += DataRow + Delimiter;
    if (BottomFrozen > 0)
        Reserve += BottomFrozen + Delimiter;
    const int Width = std::max(ViewSize().cx, BoundedRect().Width());
    return TRect(0, Top, Width, Top + std::max(0, Height - Top - Reserve));
}

// Places the blocks with the same sums RowsPanelRect uses to leave room for them, so a change in
// one must be made in the other. The header panel must have its rectangle already.
void TKestGridTableViewGraphic::LayoutRowsArea()
{
    TKestGridTableView *View = TableView();
    const TKestGridTableViewOptions *Options = View->TableOptions();
    const int ContentWidth = std::max(ViewSize().cx, BoundedRect().Width());
    const int ClientHeight = BoundedRect().Height();
    const int DataRow = View->GetDataRowHeight();
    const int Delimiter = GetDelimiterHeight();

    const int FooterHeight = Options->GetFooterSummaryVisible() ? View->GetSummaryRowHeight() : 0;
    const int FooterTop = ClientHeight - GetFilterPanelHeight() - FooterHeight;
    FFooterPanelGP->SetVisibility(FooterHeight != 0);
    FFooterPanelGP->SetRect(TRect(0, FooterTop, std::min(ViewSize().cx, BoundedRect().Width()), FooterTop + FooterHeight));

    const int HeaderBottom = FHeaderPanelGP->GetRect().Bottom;
    const TKestGridNewRowPlace Place = Options->GetNewRowPlace();
    const bool Editing = View->IsNewRowEditing();
    // While the new row is edited its panel is hidden but its delimiter stays, and RowsPanelRect
    // goes on reserving the space, so the rows do not jump.
    FNewRowPanelGP->SetVisibility(Place != NewRowNone && !Editing);
    FNewRowDelimeterGP->SetVisibility(Place != NewRowNone);
    if (Place == NewRowTop) {
        FNewRowPanelGP->SetRect(TRect(0, HeaderBottom, ContentWidth, HeaderBottom + DataRow));
        FNewRowDelimeterGP->SetRect(TRect(0, HeaderBottom + DataRow, ContentWidth, HeaderBottom + DataRow + Delimiter));
    } else if (Place == NewRowBottom) {
        const int Top = FooterTop - DataRow;
        FNewRowPanelGP->SetRect(TRect(0, Top, ContentWidth, FooterTop));
        FNewRowDelimeterGP->SetRect(TRect(0, Top - Delimiter, ContentWidth, Top));
    }

    const TRect Rows = RowsPanelRect(ClientHeight);
    FRowsPanel->SetRect(Rows);

    const TKestGridVirtualRowsLayout *Layout = View->GetRowsLayout();
    const int TopFrozen = Layout ? Layout->GetTopFrozenRowsHeight() : 0;
    const int BottomFrozen = Layout ? Layout->GetBottomFrozenRowsHeight() : 0;
    FTopFrozenRowsDelimeterGP->SetVisibility(TopFrozen > 0);
    if (TopFrozen > 0) {
        // The frozen rows lie between the header or new-row delimiter and this delimiter, above
        // the rows panel; Top + Delimiter equals Rows.Top.
        const int Top = (Place == NewRowTop ? FNewRowDelimeterGP->GetRect().Bottom : HeaderBottom) + TopFrozen;
        FTopFrozenRowsDelimeterGP->SetRect(TRect(0, Top, ContentWidth, Top + Delimiter));
    }
    FBottomFrozenRowsDelimeterGP->SetVisibility(BottomFrozen > 0);
    if (BottomFrozen > 0)
        FBottomFrozenRowsDelimeterGP->SetRect(TRect(0, Rows.Bottom, Rows.Right, Rows.Bottom + Delimiter));

    // The rows first: they work out the cell columns the footer's cells follow.
    if (TKestGridVirtualRowsLayout *Rows_ = View->GetRowsLayout())
        Rows_->UpdateCellsLayout();
    FFooterPanelGP->UpdateLayout();
    FFixedDecoration->SetRect(TRect(0, 0, GetWidth(), GetHeight()));
}

int TKestGridTableViewGraphic::GetDelimiterHeight() const
{
    return TableView()->GetOptions()->GetScaledLength(DelimiterHeight);
}

int TKestGridTableViewGraphic::TopFrozenDelimiterTop() const
{
    return FTopFrozenRowsDelimeterGP ? FTopFrozenRowsDelimeterGP->GetTop() : 0;
}

int TKestGridTableViewGraphic::BottomFrozenDelimiterTop() const
{
    return FBottomFrozenRowsDelimeterGP ? FBottomFrozenRowsDelimeterGP->GetTop() : 0;
}

TRect TKestGridTableViewGraphic::NewRowPanelRect() const
{
    return FNewRowPanelGP ? FNewRowPanelGP->GetRect() : TRect();
}

// ---------------------------------------------------------------------------------
// Scroll bars

void TKestGridTableViewGraphic::UpdateScrollBars()
{
    // Settles the visibility of both bars first, since each takes room from the other, and then
    // their ranges. Room and R are the sizes with both bars shown, so a hidden bar's thickness is
    // added back when the ranges are worked out.
    TKestGridTableView *View = TableView();
    TKestGridVirtualRowsLayout *Layout = View ? View->GetRowsLayout() : nullptr;
    if (!Layout || !View->GetModelController() || !FRowsPanel) {
        TKestGridViewGraphic::UpdateScrollBars();
        return;
    }
    const TSize Room = MinBoundedSize();
    const int VW = ScrollVerGP() ? ScrollVerGP()->Thickness() : 0;
    const int HH = ScrollHorGP() ? ScrollHorGP()->Thickness() : 0;
    const int R = RowsPanelRect(Room.cy).Height();
    const int Need = FLaidOutHeaderWidth ? *FLaidOutHeaderWidth : TableHeader()->CalculateMinHeaderWidth();
    std::optional<bool> ShowX = Fit(Need, Room.cx, VW);
    std::optional<bool> ShowY;

    TKestGridModelController *Controller = View->GetModelController();
    const int First = Controller->GetFrozenTopGridRowCount();
    const int Last = Controller->GetGridRowCount() - Controller->GetFrozenBottomGridRowCount();
    const bool ByPixel = View->GetOptions()->GetScrollRowStyle() == ScrollByPixel;
    int Total = 0, Count = 0, Fitting = 0;
    if (ByPixel) {
        Total = View->GetScrollViewHeight();
        ShowY = Fit(Total, R, HH);
    } else {
        // RowHeightWithFooters works from the cached default heights, and a negative one means
        // they are not measured yet.
        if (Layout->DefaultDataRowHeight() < 0)
            Layout->UpdateCellsLayout();
        // Only the rows at the end are measured: as many as the panel can show.
        for (int Index = Last - 1; Index >= First; --Index) {
            // Count is how many rows fit from the end with the horizontal bar hidden, Fitting with
            // it shown. With R 100, HH 17 and rows of 23, the totals 23, 46, 69 and 92 raise both,
            // 115 raises Count alone, and 138 ends the loop: Count 5, Fitting 4.
            const int Height = Layout->RowHeightWithFooters(Controller->GetGridRow(Index));
            if (Total + Height > R + HH) {
                // The overflowing row is still added to Total: without it Fit could see a total
                // that fits and would hide the bar.
                Total += Height;
                break;
            }
            Total += Height;
            ++Count;
            if (Total <= R)
                ++Fitting;
        }
        ShowY = Fit(Total, R, HH);
    }
    // Two undecided bars each fit once the other is gone, so both go. If one is settled as shown,
    // its thickness takes the room the undecided one needed and that one must show too; if it is
    // settled as hidden, the room is there.
    if (!ShowX && !ShowY)
        ShowX = ShowY = false;
    else if (!ShowX)
        ShowX = ShowY;
    else if (!ShowY)
        ShowY = ShowX;

    int VRange = 0;
    if (ByPixel)
        VRange = Total - R - (*ShowX ? 0 : HH);
    else {
        if (*ShowX)
            Count = Fitting;
        // A last row taller than the panel counts as one, so that the bar's end puts that row at
        // the top instead of scrolling past it.
        if (Count == 0 && R > 0)
            Count = 1;
        // The range ends where the last rows fill the panel: 50 scrolled rows with a Count of 5
        // give 20 * 45 = 900, or 20 * 46 = 920 when a shown horizontal bar cuts the count to 4.
        VRange = TKestGridVirtualRowsLayout::ScrollUnitsPerRow * ((Last - First) - Count);
    }
    const int HRange = std::max(0, Need - Room.cx - (*ShowY ? 0 : VW));
    VRange = std::max(0, VRange);

    if (ScrollHorGP())
        ScrollHorGP()->SetVisibility(*ShowX);
    if (ScrollVerGP())
        ScrollVerGP()->SetVisibility(*ShowY);
    LayoutScrollBars(this);
    const TRect Client = BoundedRect();
    if (TKestGraphicScrollBar *Bar = ScrollHor()) {
        Bar->SetMin(0);
        // A hidden bar gets an empty range, so it leaves nothing to scroll to.
        Bar->SetMax(*ShowX ? HRange : 0);
        Bar->SetViewportSize(Client.Width());
        Bar->SetSmallChange(PixelSmallChange);
    }
    if (TKestGraphicScrollBar *Bar = ScrollVer()) {
        Bar->SetMin(0);
        Bar->SetMax(*ShowY ? VRange : 0);
        Bar->SetViewportSize(ByPixel ? Client.Height() : TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
        Bar->SetSmallChange(ByPixel ? PixelSmallChange : TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
    }
}

// ---------------------------------------------------------------------------------
// Vertical scrolling

uint32_t TKestGridTableViewGraphic::Ticks() const
{
    return FTickClock ? FTickClock() : GetTickCountValue();
}

void TKestGridTableViewGraphic::ScrollYChanged(int Value)
{
    TKestGridViewGraphic::ScrollYChanged(Value);
    TKestGridTableView *View = TableView();
    if (!View || !View->GetOptions() || !FUpdateTimeout)
        return;
    // A drag bypasses the throttle: the selection drag steps the bars and then looks up rows and
    // their rectangles at once, and would find the old ones if the relayout waited.
    const bool Dragging = GraphicControl() && GraphicControl()->DragDropState() == TKestDragDropState::dragActive;
    const bool Throttle = View->GetOptions()->GetScrollRowStyle() == ScrollByItem &&
                          !View->TableOptions()->GetFastScrollEffect() && !Dragging;
    if (Throttle && IsThrottled(Ticks(), FScrollTicks)) {
        // A running timer is left alone. Restarting it on each change would put the relayout off
        // for as long as the user keeps scrolling.
        if (!FUpdateTimeout->isActive()) {
            FUpdateTimeout->setInterval(RelayoutTimeout);
            FUpdateTimeout->start();
        }
        return;
    }
    DeferredRowsUpdate();
}

void TKestGridTableViewGraphic::DeferredRowsUpdate()
{
    // Stopped before the pass, so a direct call also cancels the pending one and the rows are not
    // laid out twice.
    if (FUpdateTimeout)
        FUpdateTimeout->stop();
    if (TKestGridTableView *View = TableView())
        View->UpdateRows(false);
    if (FRowsPanel && !FRowsPanel->IsUpdating())
        FRowsPanel->Update();
    // Taken after the pass, so the time the pass itself took does not count towards the throttle's
    // interval.
    FScrollTicks = Ticks();
}

// ---------------------------------------------------------------------------------
// Keys, the context menu and drops

void TKestGridTableViewGraphic::KeyDownEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift)
{
    if (TKestGridTableView *View = TableView())
        View->ViewKeyDown(Key, KeyChar, Shift);
}

void TKestGridTableViewGraphic::ContextMenuEvent(const TPoint &, const TPoint &ScreenPos)
{
    TKestGridTableView *View = TableView();
    if (View && View->TableOptions()->IsMainMenuEnabled())
        View->ShowContextMenu(ScreenPos);
}

// Where the view itself is under the pointer (no column shows), a column drop shows the
// dragged column there.
bool TKestGridTableViewGraphic::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    auto *ColumnDrag = dynamic_cast<TKestGridTableDragColumnObject *>(DragObject);
    return ColumnDrag && ColumnDrag->CheckDropColumnTarget(Pos, nullptr, nullptr);
}

// =================================================================================
// The view's scrolling

int TKestGridTableView::FindPageRow(int StartIndex, bool Up, int &Remaining)
{
    // Walks from StartIndex and takes row heights off the panel height until one no longer fits.
    // The result is the row where the walk stopped, and a negative Remaining says that this row is
    // cut and by how much: in a panel of 100 with rows of 30, going down from row 10 leaves 70,
    // 40, 10 and -20, so 13 is returned with Remaining -20. Zero or more means the rows or their
    // block ended first.
    TKestGridModelController *Controller = GetModelController();
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    Remaining = 0;
    if (!Controller || !Layout || StartIndex < 0 || StartIndex >= Controller->GetGridRowCount())
        return -1;
    Remaining = GetLayout()->RowsPanel()->GetHeight();
    const TKestGridRowFrozenPlace Place = Controller->GetGridRow(StartIndex)->GetFrozenPlace();
    int Index = StartIndex;
    const int Step = Up ? -1 : 1;
    while (true) {
        PKestGridRow Row = Controller->GetGridRow(Index);
        // Frozen rows take no room from the rows panel, so a walk that starts in a frozen block
        // runs on to the block's end.
        if (Row->GetFrozenPlace() == FrozenNone)
            Remaining -= Layout->RowHeightWithFooters(Row);
        if (Remaining < 0)
            break;
        const int Next = Index + Step;
        if (Next < 0 || Next >= Controller->GetGridRowCount())
            break;
        if (Controller->GetGridRow(Next)->GetFrozenPlace() != Place) {
            // Leaving the frozen block: the first row beyond it is the page's row.
            if (Index == StartIndex)
                Index = Next;
            break;
        }
        Index = Next;
    }
    return Index;
}

// The page from StartIndex down: the last scrolled row shown whole when StartIndex is the
// first row of the panel, or StartIndex itself when even it does not fit.
int TKestGridTableView::LastWholeRowFrom(int StartIndex)
{
    return WholePageEnd(StartIndex, false);
}

// The page up to EndIndex: the first scrolled row shown whole when EndIndex is the last row
// of the panel, or EndIndex itself when even it does not fit.
int TKestGridTableView::FirstWholeRowTo(int EndIndex)
{
    return WholePageEnd(EndIndex, true);
}

int TKestGridTableView::WholePageEnd(int StartIndex, bool Up)
{
    int Remaining = 0;
    const int End = FindPageRow(StartIndex, Up, Remaining);
    if (End < 0)
        return -1;
    // Also reached from a scrolled row right next to a frozen block, where FindPageRow steps onto
    // the frozen row: the page is then StartIndex itself.
    if (GetModelController()->GetGridRow(End)->GetFrozenPlace() != FrozenNone)
        return StartIndex;
    // A negative Remaining means End is cut, so the whole page stops one row nearer to the start:
    // 13 becomes 12 in a downward walk, and an upward one adds 1 instead.
    if (End == StartIndex || Remaining >= 0)
        return End;
    return Up ? End + 1 : End - 1;
}

// The first and last scrolled rows the rows layout shows whole; both -1 when none does. A
// top row cut by pixel scrolling is passed over.
void TKestGridTableView::WholeShownRows(int &First, int &Last)
{
    First = Last = -1;
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    TKestGridModelController *Controller = GetModelController();
    const PKestGridRow Top = Layout ? Layout->GetTopRow() : nullptr;
    if (!Top || !Controller)
        return;
    const int End = Controller->GetGridRowCount() - Controller->GetFrozenBottomGridRowCount();
    for (int Index = Top->GetRowIndex(); Index < End; ++Index) {
        // The scan ends at the first row after the top one that is not shown whole, so it covers
        // about a screen of rows and not the whole grid.
        if (IsRowShowing(Index)) {
            if (First < 0)
                First = Index;
            Last = Index;
        } else if (Index > Top->GetRowIndex())
            break;
    }
}

// A frozen row is left alone, since the bar does not move it. With AtTop false the row goes to the
// panel's bottom: FindPageRow walks up from it to find the row that must then be at the top.
void TKestGridTableView::ScrollToRow(int RowIndex, bool AtTop)
{
    TKestGridModelController *Controller = GetModelController();
    TKestGridTableViewGraphic *Graphic = TableLayout();
    if (!Controller || !Graphic || RowIndex < 0 || RowIndex >= Controller->GetGridRowCount())
        return;
    PKestGridRow Row = Controller->GetGridRow(RowIndex);
    if (Row->GetFrozenPlace() != FrozenNone)
        return;
    int Remaining = 0;
    int Target = AtTop ? RowIndex : FindPageRow(RowIndex, true, Remaining);
    if (Target < 0)
        return;
    TKestGraphicScrollBar *Bar = Graphic->ScrollVer();
    if (!Bar)
        return;
    const int TopFrozen = Controller->GetFrozenTopGridRowCount();
    if (GetOptions()->GetScrollRowStyle() == ScrollByPixel) {
        // The result is dropped, so this call counts only for its side effects; keep it ahead of
        // GetGridRowYpos.
        GetScrollViewHeight();
        int Y = Controller->GetGridRowYpos(Target);
        // Remaining is negative here, so this adds the cut part: in a panel of 100 with rows of 30
        // and no frozen rows, row 9 walks up to row 6 with -20, Y is 180 + 20 = 200, and row 9
        // ends at 300, the panel's bottom edge.
        if (!AtTop && Remaining < 0)
            Y -= Remaining;
        Bar->SetValue(Y);
        return;
    }
    const int LastScrolled = Controller->GetGridRowCount() - Controller->GetFrozenBottomGridRowCount() - 1;
    // By item the top row cannot be cut, so the target moves on by one: row 7 in the same case, a
    // bar value of 140. When RowIndex itself is too tall, the target stays on it and the row is
    // shown from its top.
    if (!AtTop && Target < RowIndex && Target != LastScrolled && Remaining < 0)
        ++Target;
    Bar->SetValue(double((Target - TopFrozen) * TKestGridVirtualRowsLayout::ScrollUnitsPerRow));
}

void TKestGridTableView::ScrollToIndex(int ModelRow, bool AtTop)
{
    if (!GetModelController())
        return;
    // A model row without a grid row leaves the bar as it is.
    if (PKestGridRow Row = GetModelController()->GetGridRowByModelRow(ModelRow))
        ScrollToRow(Row->GetRowIndex(), AtTop);
}

bool TKestGridTableView::IsRowShowing(int RowIndex)
{
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    TKestGridModelController *Controller = GetModelController();
    if (!Layout || !Controller || RowIndex < 0 || RowIndex >= Controller->GetGridRowCount())
        return false;
    return Layout->IsRowVisible(Controller->GetGridRow(RowIndex));
}

void TKestGridTableView::ScrollToFocusedRow(int OldRow, int NewRow)
{
    TKestGridModelController *Controller = GetModelController();
    if (!Controller || NewRow < 0 || NewRow >= Controller->GetGridRowCount() || !GetRowsLayout())
        return;
    // Moving up brings the row to the top, moving down to the bottom, so focus steps scroll by
    // little: from 20 to 19 the row lands at the top, from 20 to 21 at the bottom.
    if (!IsRowShowing(NewRow))
        ScrollToRow(NewRow, OldRow >= NewRow);
    TKestGridTableViewGraphic *Graphic = TableLayout();
    // A relayout held back by the throttle is run now, so the newly focused row does not wait for
    // the timer.
    if (Graphic && Graphic->UpdateTimeout() && Graphic->UpdateTimeout()->isActive())
        Graphic->DeferredRowsUpdate();
}

void TKestGridTableView::FocusedColumnChanged(int, int NewColumn)
{
    ScrollToColumn(GetColumn(NewColumn));
}

// The header's room between the fixed blocks, in its unscrolled coordinates.
void TKestGridTableView::GetScrolledRoom(int &Left, int &Right) const
{
    const TKestGridTableHeaderGraphic *Header = TableHeader();
    // For a quick-button indent of 20, a left fixed indent of 120, a data area 800 wide and a
    // right fixed column starting at 700, the room is 120 to 700.
    Left = std::max(Header->LeftFixedIndent(), GetQuickButtonIndent());
    Right = GetQuickButtonIndent() + GetDataAreaWidth();
    TKestGridTableColumnBase *LastLeft = nullptr, *FirstRight = nullptr;
    GetFixedBoundaryColumns(LastLeft, FirstRight);
    if (FirstRight && FirstRight->HeaderCell())
        Right = std::min(Right, HeaderLeft(FirstRight->HeaderCell(), Header));
}

void TKestGridTableView::ScrollToColumn(const TKestGridColumnBase *Column)
{
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumnBase *>(Column);
    TKestGridTableViewGraphic *Graphic = TableLayout();
    TKestGraphicScrollBar *Bar = Graphic ? Graphic->ScrollHor() : nullptr;
    if (!TableColumn || !TableColumn->HeaderCell() || !Bar || GetColumnFixedKind(TableColumn) != FixedNone)
        return;
    int Left = 0, Right = 0;
    GetScrolledRoom(Left, Right);
    const int CellLeft = HeaderLeft(TableColumn->HeaderCell(), TableHeader());
    const int CellRight = CellLeft + TableColumn->HeaderCell()->GetWidth();
    int ScrollX = TableHeader()->ScrollX();
    // The right edge is tested first and the left edge last, so the left one wins for a column
    // wider than the room. With a room of 120 to 700 and no scroll yet, a cell of 680 to 780
    // scrolls to 80; one of 300 to 1000 goes to 300 first and then back to 180, its left edge at
    // 120.
    if (CellRight - ScrollX > Right)
        ScrollX = CellRight - Right;
    if (CellLeft - ScrollX < Left)
        ScrollX = CellLeft - Left;
    if (ScrollX != TableHeader()->ScrollX())
        Bar->SetValue(ScrollX);
}

int TKestGridTableView::GetColumnSeenWidth(const TKestGridColumnBase *Column) const
{
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumnBase *>(Column);
    if (!TableColumn || !TableColumn->HeaderCell() || !TableHeader())
        return 0;
    const int Width = TableColumn->HeaderCell()->GetWidth();
    if (GetColumnFixedKind(TableColumn) != FixedNone)
        return Width;
    int Left = 0, Right = 0;
    GetScrolledRoom(Left, Right);
    const int CellLeft = HeaderLeft(TableColumn->HeaderCell(), TableHeader()) - TableHeader()->ScrollX();
    // The overlap of the cell with the room: 680 to 780 in a room of 120 to 700 shows 20 pixels. A
    // cell wholly outside gives a negative difference, which becomes 0.
    return std::max(0, std::min(CellLeft + Width, Right) - std::max(CellLeft, Left));
}
