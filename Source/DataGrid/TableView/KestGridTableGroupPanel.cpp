/*
 * Paints the table view's group-by panel and supplies the tabs that stand for grouped columns. The
 * panel creates its tabs through CreateColumnTab and draws an elbow line from each tab towards the
 * next on top of what the base class painted. A tab decides little by itself: it passes drops to
 * its parent, asks the view whether its column can be grouped, paints with the free functions for
 * header content and gets its drag object from the column.
 */
#include "KestGridTableGroupPanel.h"

#include "KestDragDrop.h"
#include "KestGraphicControl.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"
#include "KestPainter.h"
#include "KestResources.h"

TKestGridTableGroupPanelGraphic::TKestGridTableGroupPanelGraphic(TKestGridTableView *View, TKestGraphicPrimitive *Parent)
    : TKestGridGroupPanelPrimitive(View, Parent)
{
    SetZIndex(DefaultZIndex);
}

TKestGridTabColumnPrimitive *TKestGridTableGroupPanelGraphic::CreateColumnTab(TKestGridColumnBase *Column,
                                                                              TKestGraphicPrimitive *Parent)
{
    return new TKestGridTableGroupPanelColumnGraphic(Parent, Column);
}

void TKestGridTableGroupPanelGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridGroupPanelPrimitive::PaintEvent(Painter);
    if (FColumnsGPs.size() < 2)
        return;
    Painter.SetPenColor(ConnectorColor);
    Painter.SetPenThickness(1);
    // The last tab has no successor and gets no line. The elbow is computed from the left tab
    // alone: with Right 100 and Bottom 20 it runs down from (95, 20) to (95, 23) and then across
    // to (105, 23). A change to the spacing of the tabs therefore has to be matched here.
    for (size_t Index = 0; Index + 1 < FColumnsGPs.size(); ++Index) {
        const TRect R = FColumnsGPs[Index]->GetRect();
        const int X = R.Right - 5;
        Painter.DrawLine(TPoint(X, R.Bottom), TPoint(X, R.Bottom + 3));
        Painter.DrawLine(TPoint(X, R.Bottom + 3), TPoint(R.Right + 5, R.Bottom + 3));
    }
}

TKestGridTableGroupPanelColumnGraphic::TKestGridTableGroupPanelColumnGraphic(TKestGraphicPrimitive *Parent,
                                                                             TKestGridColumnBase *Column)
    : TKestGridTabColumnPrimitive(Parent, Column)
{
}

bool TKestGridTableGroupPanelColumnGraphic::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    // Pos is in the tab's coordinates, so it goes through site coordinates into the parent's;
    // passed on unchanged, it would be judged as a place near the parent's own origin. A tab
    // without a parent refuses the drop.
    TKestGraphicPrimitive *Parent = ParentGP();
    return Parent && Parent->AcceptsDrop(Parent->MapFromSite(MapToSite(Pos)), DragObject);
}

TKestPalette TKestGridTableGroupPanelColumnGraphic::GetPalette() const
{
    // Tabs are drawn on a glass face: the caption takes the button text colour where it
    // reads on the face (the Light colour, or a dark style's light text, would vanish).
    TKestPalette Palette = TKestGridTabColumnPrimitive::GetPalette();
    Palette.SetColor(TKestPalette::Text, ReadableTextOn(FaceImage(), Palette.GetButtonText()));
    return Palette;
}

bool TKestGridTableGroupPanelColumnGraphic::IsColumnGroupingEnabled() const
{
    return FColumn->GetView()->CanGroupColumn(FColumn);
}

// The leading :: in the body selects the free function. Without it the name would resolve to this
// method, whose parameters differ, and the call would not compile. The same holds for
// PaintColumnHeaderContent below.
void TKestGridTableGroupPanelColumnGraphic::PaintColumnDecoration(TKestPainter &Painter,
                                                                  const TKestStyleOptionHeader &Option)
{
    ::PaintColumnDecoration(Painter, Option, FColumn->GetDecorationColor());
}

void TKestGridTableGroupPanelColumnGraphic::PaintColumnHeaderContent(TKestPainter &Painter,
                                                                     const TKestStyleOptionHeader &Option,
                                                                     int LeftIndent, int RightIndent)
{
    ::PaintColumnHeaderContent(Painter, Option, FColumn->GetTextElideMode(), FColumn->GetIconApperance(), false, 1.0,
                               LeftIndent, RightIndent, TOrientation::Horizontal);
}

std::unique_ptr<TKestDragDropObject> TKestGridTableGroupPanelColumnGraphic::CreateColumnDragObject(const TPoint &Pos)
{
    // Only table columns can create this drag object; for another column class the cast gives null
    // and the caller receives no object.
    auto *Column = dynamic_cast<TKestGridTableColumnBase *>(FColumn);
    return Column ? Column->CreateDragObject(Pos, this) : nullptr;
}
