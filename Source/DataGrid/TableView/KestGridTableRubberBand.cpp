/*
 * Drives a selection drag over the rows panel: the press, the pointer and the band rectangle
 * between them decide which block of rows and columns is selected. A move first steps the scroll
 * bars, then recomputes the band from its anchor and then, in live mode, selects; a repeating
 * timer replays the last position while a bar still moves. The band's rectangle is kept up to date
 * even when the band is hidden, because the column range is read from it. The row range comes from
 * the start cell and the row under the pointer.
 */
#include "KestGridTableRubberBand.h"

#include "KestGridModelController.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestPainter.h"
#include "KestScrollable.h"

#include <QTimer>

#include <algorithm>

TKestGridTableSelectionRubberBand::TKestGridTableSelectionRubberBand(TKestGraphicPrimitive *Parent)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent)
{
    SetOpacity(0.7);
}

void TKestGridTableSelectionRubberBand::PaintEvent(TKestPainter &Painter)
{
    Painter.FillRect(BoundedRect(), 0xFFFF0000);
}

TKestGridTableSelectionObject::TKestGridTableSelectionObject(TKestGridTableView *View, const TKestGridCell &StartCell,
                                                             const TPoint &Point)
    : TKestDragDropObject(View->GetLayout()->RowsPanel()), FView(View),
      FRubberBandGP(new TKestGridTableSelectionRubberBand(View->GetLayout()->RowsPanel())), FStartCell(StartCell),
      FEndCell(StartCell), FCellPos(Point), FScrollTimer(std::make_unique<QTimer>())
{
    // Kept out of horizontal scrolling, so the band's X values are plain rows-panel coordinates;
    // SelectTo relies on this when it adds ScrollX.
    TKestGraphicPrimitive::SetFixedGPX(FRubberBandGP, true);
    FRubberBandGP->SetZIndex(TKestGridTableSelectionRubberBand::DefaultZIndex);
    FRubberBandGP->SetVisibility(false);
    FScrollTimer->setInterval(ScrollInterval);
    QObject::connect(FScrollTimer.get(), &QTimer::timeout, [this] { MoveEvent(FLastPos); });
}

TKestGridTableSelectionObject::~TKestGridTableSelectionObject()
{
    // The band's parent is the rows panel, not this object, so without this delete it would stay
    // in the panel after the drag.
    delete FRubberBandGP;
}

void TKestGridTableSelectionObject::BeginEvent()
{
    FRubberBandGP->SetVisibility(FView->GetOptions()->GetRubberBandSelection());
    FRubberBandGP->Update();
}

void TKestGridTableSelectionObject::MoveEvent(const TPoint &Pos)
{
    FLastPos = Pos;
    // Scrolling comes first because Anchor reads the start row's place after the step.
    ScrollTo(Pos);
    SetRubberBandRect(Pos);
    if (!FView->GetOptions()->GetRubberBandSelection())
        SelectTo(Pos);
}

void TKestGridTableSelectionObject::EndEvent()
{
    FScrollTimer->stop();
    SelectTo(FLastPos);
}

void TKestGridTableSelectionObject::ScrollTo(const TPoint &Pos)
{
    TKestGridTableViewGraphic *Graphic = FView->TableLayout();
    const TPoint P = Graphic->RowsPanel()->MapFromSite(Pos);
    const TRect Panel(0, 0, Graphic->RowsPanel()->GetWidth(), Graphic->RowsPanel()->GetHeight());
    bool Moved = false;
    const auto Step = [&Moved](TKestGraphicScrollBar *Bar, int Direction) {
        if (!Bar || Direction == 0)
            return;
        const double Before = Bar->Value();
        Bar->SetValue(std::clamp(Before + Direction * Bar->SmallChange(), double(Bar->Min()), double(Bar->Max())));
        Moved = Moved || Bar->Value() != Before;
    };
    Step(Graphic->ScrollHor(), P.X < Panel.Left ? -1 : P.X >= Panel.Right ? 1 : 0);
    Step(Graphic->ScrollVer(), P.Y < Panel.Top ? -1 : P.Y >= Panel.Bottom ? 1 : 0);
    // The timer runs while a step really changed a bar. Once the bars stand at their ends, or the
    // pointer is back inside, it stops, and a later move can start it again.
    if (Moved && !FScrollTimer->isActive())
        FScrollTimer->start();
    else if (!Moved)
        FScrollTimer->stop();
}

TPoint TKestGridTableSelectionObject::Anchor() const
{
    TKestGridRowsGraphic *Panel = FView->GetLayout()->RowsPanel();
    TKestGridVirtualRowsLayout *Layout = FView->GetRowsLayout();
    const PKestGridRow Row = FStartCell.GetRow();
    const TKestGridTableVirtualRow *Virtual =
        Row ? Layout->FindVirtualRow(Row, Row->GetType() == GroupRow ? Group : Data) : nullptr;
    const auto *Column = dynamic_cast<TKestGridTableColumnBase *>(FView->GetColumn(FStartCell.GetColumnIndex()));
    int X = FCellPos.X;
    // With the header cell at 300, ScrollX 120 and the press 10 pixels into the cell, X is 190.
    if (Column && Column->HeaderCell())
        X += Column->HeaderCell()->GetLeft() - FView->TableHeader()->ScrollX();
    if (Virtual)
        return TPoint(X, Virtual->GetRect().Top + FCellPos.Y);
    // The start row scrolled out of the pool: anchor beyond the edge it left by.
    const PKestGridRow Top = Layout->GetTopRow();
    const bool Above = Row && Top && Row->GetRowIndex() < Top->GetRowIndex();
    return TPoint(X, Above ? -1 : Panel->GetHeight() + 1);
}

void TKestGridTableSelectionObject::SetRubberBandRect(const TPoint &Pos)
{
    const TPoint A = Anchor();
    const TPoint P = FView->GetLayout()->RowsPanel()->MapFromSite(Pos);
    const TRect Band(std::min(A.X, P.X), std::min(A.Y, P.Y), std::max(A.X, P.X), std::max(A.Y, P.Y));
    // Update runs before and after SetRect so that both the old and the new area are repainted.
    FRubberBandGP->Update();
    FRubberBandGP->SetRect(Band);
    FRubberBandGP->Update();
}

void TKestGridTableSelectionObject::SelectTo(const TPoint &Pos)
{
    TKestGridVirtualRowsLayout *Layout = FView->GetRowsLayout();
    const PKestGridRow StartRow = FStartCell.GetRow();
    const TPoint P = FView->GetLayout()->RowsPanel()->MapFromSite(Pos);
    const TKestGridTableVirtualRow *Row = Layout ? Layout->GetVirtualRowByPosY(P.Y) : nullptr;
    if (!Row || !Row->GetGridRow() || !StartRow)
        return;
    FEndCell = TKestGridCell(Row->GetGridRow(), -1);
    // The band is fixed against scrolling; header cells scroll.
    const TRect Band = FRubberBandGP->GetRect();
    const int ScrollX = FView->TableHeader()->ScrollX();
    std::vector<TKestGridColumnBase *> Columns;
    // The extra 1 widens the range by a pixel, so a band of zero width does not ask for an empty
    // one: Left and Right at 50 with ScrollX 100 ask for 150 to 151.
    FView->TableLayout()->GetHeaderColumnListFromRange(Band.Left + ScrollX, Band.Right + ScrollX + 1, Columns);
    if (Columns.empty())
        return;
    // The start row may have the higher index: dragging upwards passes the rows in falling order.
    FView->SelectRange(StartRow->GetRowIndex(), Row->RowIndex(), FView->GetColumnListIndex(Columns.front()),
                       FView->GetColumnListIndex(Columns.back()), {sopClear, sopSelect});
    FView->GetLayout()->RowsPanel()->Update();
}
