#pragma once

// The root primitive of a table view. It stacks the group panel and the column header
// (the group panel lives inside the header panel), the rows panel and the filter panel,
// and keeps the header's clip mask between the fixed column blocks. Horizontal scrolling
// moves the header's cells that are not fixed; the rows follow with the rows layout.

#include "KestGridViewGraphic.h"

class TKestGridTableView;
class TKestGridTableHeaderGraphic;

class TKestGridTableViewGraphic : public TKestGridViewGraphic
{
public:
    explicit TKestGridTableViewGraphic(TKestGraphicControl *Control);
    ~TKestGridTableViewGraphic() override;

    TKestGridHeaderPanelGraphic *CreateHeaderPanel() override;
    TKestGridGroupPanelPrimitive *CreateGroupPanel() override;
    void ColumnCreated(TKestGridColumnBase *Column) override;
    void ColumnDestroying(TKestGridColumnBase *Column) override;
    void UpdateZooming() override;
    void UpdateLayout() override;
    bool CanScrollY() const override { return true; }
    void ScrollXChanged(int Value) override;

    TKestGridTableView *TableView() const;
    TKestGridTableHeaderGraphic *TableHeader() const;
    // The header's clip mask starts right of the quick button: a left-fixed block exists.
    bool HasFixedLeft() const;
    // Appends, in visual order, the shown columns whose header cells overlap X1 .. X2.
    void GetHeaderColumnListFromRange(int X1, int X2, std::vector<TKestGridColumnBase *> &List) const;
};
