/*
 * Draws the table view's frame: it creates the header and group panels, passes horizontal
 * scrolling on to the panels, and lays everything out in one pass. UpdateLayout places the header
 * first, takes the content width from it, then settles the scroll bars and lays out the footer and
 * rows. The scroll bars can change the header's room, so the pass compares that room before and
 * after and lays the header out again only if it differs. The needed header width is carried from
 * one pass to the next in FLastHeaderWidth.
 */
#include "KestGridTableViewGraphic.h"

#include "KestGraphicControl.h"
#include "KestGridFilterPanel.h"
#include "KestGridGroupPanel.h"
#include "KestGridPanels.h"
#include "KestGridTableColumn.h"
#include "KestGridTableGroupPanel.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"

#include <algorithm>
#include <utility>

TKestGridTableViewGraphic::TKestGridTableViewGraphic(TKestGraphicControl *Control) : TKestGridViewGraphic(Control)
{
    SetOverflow(gsoAuto);
    CreateScrollBars();
    if (ScrollHor())
        ScrollHor()->SetSmallChange(24);
}

TKestGridTableViewGraphic::~TKestGridTableViewGraphic() = default;

// The cast is unchecked, so FView must be a table view; a null FView stays null, which
// UpdateLayout tests for.
TKestGridTableView *TKestGridTableViewGraphic::TableView() const
{
    return static_cast<TKestGridTableView *>(FView);
}

TKestGridTableHeaderGraphic *TKestGridTableViewGraphic::TableHeader() const
{
    return static_cast<TKestGridTableHeaderGraphic *>(FHeaderPanelGP);
}

TKestGridHeaderPanelGraphic *TKestGridTableViewGraphic::CreateHeaderPanel()
{
    auto *Header = new TKestGridTableHeaderGraphic(this, TableView());
    SetFixedGPX(Header, true);
    SetFixedGPY(Header, true);
    return Header;
}

// Hands over FHeaderPanelGP as it stands, so the header panel has to be created and stored first.
TKestGridGroupPanelPrimitive *TKestGridTableViewGraphic::CreateGroupPanel()
{
    return new TKestGridTableGroupPanelGraphic(TableView(), FHeaderPanelGP);
}

void TKestGridTableViewGraphic::ColumnCreated(TKestGridColumnBase *Column)
{
    // The rows and the footer make its cells when their next layout finds it among the
    // cell columns.
    TableHeader()->ColumnCreated(Column);
    TKestGridViewGraphic::ColumnCreated(Column);
}

void TKestGridTableViewGraphic::ColumnDestroying(TKestGridColumnBase *Column)
{
    ColumnRowsDestroying(Column);
    TableHeader()->ColumnDestroying(Column);
    TKestGridViewGraphic::ColumnDestroying(Column);
}

void TKestGridTableViewGraphic::UpdateZooming()
{
    TKestGridTableView *View = TableView();
    // Under automatic widths the columns share out the room in the header layout, so no column's
    // own width is brought up to date here.
    if (View->TableOptions()->GetColumnAutoWidth())
        return;
    for (TKestGridColumnBase *Column : View->ShownColumns())
        static_cast<TKestGridTableColumnBase *>(Column)->EnsureWidth();
}

void TKestGridTableViewGraphic::ScrollXChanged(int Value)
{
    TKestGridViewGraphic::ScrollXChanged(Value);
    if (FHeaderPanelGP) {
        FHeaderPanelGP->SetScrollX(Value);
        FHeaderPanelGP->Update();
    }
    if (FRowsPanel) {
        FRowsPanel->SetScrollX(Value);
        FRowsPanel->Update();
    }
    RowsScrollXChanged(Value);
}

void TKestGridTableViewGraphic::UpdateLayout()
{
    TKestGridTableView *View = TableView();
    if (!View || !View->GetOptions()) {
        TKestGridViewGraphic::UpdateLayout();
        return;
    }
    CalculateFrozenRowsGeometry();
    // A placement pass derives the needed width instead of measuring every column: a last width of
    // 900 and a delta of 30 give 930.
    if (View->IsPlacementPass() && FLastHeaderWidth)
        FLaidOutHeaderWidth = *FLastHeaderWidth + View->MovedPlaces().MinHeaderWidthDelta;
    UpdateScrollBars();
    FGroupPanel->SetVisibility(View->GetOptions()->GetGroupsHeader());
    const TRect Client = BoundedRect();
    FHeaderPanelGP->SetRect(TRect(0, 0, Client.Width(), FHeaderPanelGP->GetHeight()));
    FHeaderPanelGP->UpdateLayout();
    if (!FLaidOutHeaderWidth)
        FLaidOutHeaderWidth = TableHeader()->CalculateMinHeaderWidth();
    // Read before the content width is set, as the scroll bar updates below may change it.
    const int HeaderRoom = View->GetDataAreaWidth();
    const int ContentWidth = TableHeader()->GetColumnsWidth();
    SetViewSize(TSize(ContentWidth, ViewSize().cy));
    UpdateScrollBars();

    UpdateFilterPanelLayout();
    FFooterPanelGP->UpdateBorder();
    LayoutRowsArea();

    // True because UpdateRows ends this pass, so the rows need no extra layout here.
    View->UpdateFixedIndents(true);
    FGroupPanel->UpdateFieldChooserLayout();
    if (GraphicControl())
        GraphicControl()->GeometryChanged();
    Update();
    // The base pass; the header, laid out above, again only where the scroll bars changed
    // the room of its columns since.
    UpdateScrollBars();
    // If a vertical scroll bar narrows the room from 800 to 783, the header is laid out again and
    // its noted width dropped.
    const bool HeaderKept = View->GetDataAreaWidth() == HeaderRoom;
    if (!HeaderKept)
        FLaidOutHeaderWidth.reset();
    UpdateChildrenLayout(HeaderKept ? FHeaderPanelGP : nullptr);
    // Leaves FLaidOutHeaderWidth empty, so the next pass derives or measures its own.
    FLastHeaderWidth = std::exchange(FLaidOutHeaderWidth, std::nullopt);
    UpdateRows(false);
}

bool TKestGridTableViewGraphic::HasFixedLeft() const
{
    return FHeaderPanelGP && TableHeader()->LeftFixedIndent() > TableHeader()->GetQuickButtonIndent();
}

// Appends to List without clearing it, in visual order. The ends may come in either order, and
// cells that only touch the range are left out: for 50 to 100, a cell from 100 to 150 is skipped
// and one from 40 to 60 is taken.
void TKestGridTableViewGraphic::GetHeaderColumnListFromRange(int X1, int X2, std::vector<TKestGridColumnBase *> &List) const
{
    if (X2 < X1)
        std::swap(X1, X2);
    for (TKestGridColumnBase *Column : TableView()->ShownColumns()) {
        const TKestGridTableColumnGraphic *Cell = static_cast<TKestGridTableColumnBase *>(Column)->HeaderCell();
        if (Cell && Cell->GetLeft() < X2 && Cell->GetRect().Right > X1)
            List.push_back(Column);
    }
}
