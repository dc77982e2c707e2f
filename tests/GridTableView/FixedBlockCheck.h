#pragma once

// The fixed blocks of a laid-out table or banded view, checked where they are painted.
//
//   Items    the header items that run left to right in the view's order: the shown
//            columns of a table view, the shown root bands of a banded view;
//   Columns  the shown columns (the same list in a table view).
//
// With Q the quick button indent, L and R the header's left and right fixed indents, T the
// items' total width from Q and s the horizontal scroll position, the items must come
// left-fixed, scrolling, right-fixed, and each item's cell is painted at
//   left-fixed  Q + the widths of the left-fixed items before it
//   scrolling   L + the widths of the scrolling items before it - s
//   right-fixed R0 + the widths of the right-fixed items before it, where R0 is T - R,
//               or max(L, Q + data area - R) when the header is narrower than T,
// fixed against scrolling exactly when its item is fixed. Every shown column is painted
// inside its item (its header cell and its cell in the first data row), every scrolling
// item can be scrolled clear of the right block, and the block separators stand at L
// and R0.

#include "KestGridModelController.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestGridViewGraphic.h"
#include "KestScrollable.h"

#include <QString>

#include <algorithm>
#include <vector>

inline QString FixedBlockFault(TKestGridTableView &View, const std::vector<TKestGridTableColumnBase *> &Items,
                               const std::vector<TKestGridTableColumnBase *> &Columns)
{
    const TKestGridTableHeaderGraphic *Header = View.TableHeader();
    if (!Header)
        return QStringLiteral("no header");
    const auto Name = [](const TKestGridTableColumnBase *Item) { return Item->GetCaption(); };
    const int HeaderX = Header->MapToSite(TPoint(0, 0)).X;
    const auto Painted = [&](const TKestGraphicPrimitive *Cell) { return Cell->MapToSite(TPoint(0, 0)).X - HeaderX; };
    const int Q = View.GetQuickButtonIndent();
    const int L = Header->LeftFixedIndent();
    const int R = Header->RightFixedIndent();
    const int S = Header->ScrollX();
    int Total = Q;
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        const TKestGridTableColumnBase *Item = Items[Index];
        if (!Item->HeaderCell() || !Item->HeaderCell()->GetVisibility() || Item->HeaderCell()->GetWidth() <= 0)
            return QStringLiteral("%1 has no cell shown").arg(Name(Item));
        if (Index > 0 && FixedBlockOrder(Item->GetFixedKind()) < FixedBlockOrder(Items[Index - 1]->GetFixedKind()))
            return QStringLiteral("%1 (kind %2) after %3 (kind %4)")
                .arg(Name(Item))
                .arg(Item->GetFixedKind())
                .arg(Name(Items[Index - 1]))
                .arg(Items[Index - 1]->GetFixedKind());
        Total += Item->HeaderCell()->GetWidth();
    }
    const int DataRight = Q + View.GetDataAreaWidth();
    const int R0 = Total > Header->GetWidth() ? std::max(L, DataRight - R) : Total - R;
    int X[3] = {Q, L - S, R0};
    int Scrolling = 0;
    for (const TKestGridTableColumnBase *Item : Items) {
        const TKestGridColumnFixedKind Kind = Item->GetFixedKind();
        const TKestGraphicPrimitive *Cell = Item->HeaderCell();
        int &Expected = X[FixedBlockOrder(Kind)];
        if (Painted(Cell) != Expected)
            return QStringLiteral("%1 (kind %2) painted at %3, not %4 (L %5, R0 %6, scroll %7)")
                .arg(Name(Item))
                .arg(Kind)
                .arg(Painted(Cell))
                .arg(Expected)
                .arg(L)
                .arg(R0)
                .arg(S);
        if (TKestGraphicPrimitive::IsGPFixedX(Cell) != (Kind != FixedNone))
            return QStringLiteral("%1 (kind %2) has the wrong fixed state").arg(Name(Item)).arg(Kind);
        Expected += Cell->GetWidth();
        if (Kind == FixedNone)
            Scrolling += Cell->GetWidth();
    }
    // Room for the scrolling items between the blocks: the last one can be scrolled clear.
    const TKestScrollableGraphicPrimitive *Layout = View.GetLayout();
    const TKestGraphicScrollBar *Bar = Layout ? Layout->ScrollHor() : nullptr;
    const bool BarShown = Bar && Layout->ScrollHorGP() && Layout->ScrollHorGP()->GetVisibility();
    const int Max = BarShown ? Bar->Max() : 0;
    if (L + R + 1 < View.GetDataAreaWidth() && L + Scrolling - Max > R0 + 1)
        return QStringLiteral("the scrolling columns end at %1 beyond the right block at %2 when scrolled to %3")
            .arg(L + Scrolling - Max)
            .arg(R0)
            .arg(Max);
    TKestGridTableColumnBase *LastLeft = nullptr;
    TKestGridTableColumnBase *FirstRight = nullptr;
    View.GetFixedBoundaryColumns(LastLeft, FirstRight);
    if (LastLeft && Painted(LastLeft->HeaderCell()) + LastLeft->HeaderCell()->GetWidth() != L)
        return QStringLiteral("the left separator after %1 is not at %2").arg(Name(LastLeft)).arg(L);
    if (FirstRight && Painted(FirstRight->HeaderCell()) != R0)
        return QStringLiteral("the right separator before %1 is not at %2").arg(Name(FirstRight)).arg(R0);
    // Each shown column lies inside its item, its first-row cell where its header cell is.
    TKestGridVirtualRowsLayout *Rows = View.GetRowsLayout();
    TKestGridModelController *Controller = View.GetModelController();
    const PKestGridRow First = Controller && Controller->GetGridRowCount() > 0 ? Controller->GetGridRow(0) : PKestGridRow();
    for (const TKestGridTableColumnBase *Column : Columns) {
        const TKestGraphicPrimitive *Cell = Column->HeaderCell();
        if (!Cell || !Cell->GetVisibility() || Cell->GetWidth() <= 0)
            return QStringLiteral("column %1 has no cell shown").arg(Name(Column));
        const TKestGridTableColumnBase *Owner = nullptr;
        for (const TKestGridTableColumnBase *Item : Items) {
            const int Left = Painted(Item->HeaderCell());
            if (Item->GetFixedKind() == Column->GetFixedKind() && Painted(Cell) >= Left &&
                Painted(Cell) + Cell->GetWidth() <= Left + Item->HeaderCell()->GetWidth() + 1)
                Owner = Item;
        }
        if (!Owner)
            return QStringLiteral("column %1 (kind %2) painted at %3 in no item of its kind")
                .arg(Name(Column))
                .arg(Column->GetFixedKind())
                .arg(Painted(Cell));
        if (TKestGraphicPrimitive::IsGPFixedX(Cell) != (Column->GetFixedKind() != FixedNone))
            return QStringLiteral("column %1 has the wrong fixed state").arg(Name(Column));
        const int ListIndex = View.GetColumnListIndex(Column);
        const TKestGraphicPrimitive *DataCell = Rows && First && ListIndex >= 0 ? Rows->GetCellGraphic(First, ListIndex) : nullptr;
        if (DataCell && DataCell->GetVisibility() && DataCell->MapToSite(TPoint(0, 0)).X != Cell->MapToSite(TPoint(0, 0)).X)
            return QStringLiteral("the data cell of %1 is painted at %2, its header cell at %3")
                .arg(Name(Column))
                .arg(DataCell->MapToSite(TPoint(0, 0)).X)
                .arg(Cell->MapToSite(TPoint(0, 0)).X);
    }
    return QString();
}
