#pragma once

// The table view's group-by panel and the tab class it (and the field chooser) uses.
//
//   TKestGridTableGroupPanelGraphic        connectors between the tabs (z-index 80)
//   TKestGridTableGroupPanelColumnGraphic  a grouped column's tab: the header cell's content
//                                          painting, the column's drag object, text in the
//                                          palette's Light colour; a drop over the tab is
//                                          judged by its parent at that place

#include "KestGridGroupPanel.h"

class TKestGridTableView;

class TKestGridTableGroupPanelGraphic : public TKestGridGroupPanelPrimitive
{
public:
    static constexpr int DefaultZIndex = 80;
    static constexpr TAlphaColor ConnectorColor = 0xFF000000;

    TKestGridTableGroupPanelGraphic(TKestGridTableView *View, TKestGraphicPrimitive *Parent);

    TKestGridTabColumnPrimitive *CreateColumnTab(TKestGridColumnBase *Column, TKestGraphicPrimitive *Parent) override;
    void PaintEvent(TKestPainter &Painter) override;
};

class TKestGridTableGroupPanelColumnGraphic : public TKestGridTabColumnPrimitive
{
public:
    TKestGridTableGroupPanelColumnGraphic(TKestGraphicPrimitive *Parent, TKestGridColumnBase *Column);

    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;
    TKestPalette GetPalette() const override;
    bool IsColumnGroupingEnabled() const override;
    void PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option) override;
    void PaintColumnHeaderContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option, int LeftIndent,
                                  int RightIndent) override;
    std::unique_ptr<TKestDragDropObject> CreateColumnDragObject(const TPoint &Pos) override;
};
