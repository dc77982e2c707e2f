#pragma once

// The root primitive of a table view. It stacks the group panel and the column header
// (the group panel lives inside the header panel), the rows panel and the filter panel,
// and keeps the header's clip mask between the fixed column blocks. Horizontal scrolling
// moves the header's cells that are not fixed; the rows follow with the rows layout.

#include "KestGridViewGraphic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class TKestGridTableView;
class TKestGridTableHeaderGraphic;
class TKestGridTableFooterGraphic;
class TKestGridNewRowGraphic;
class TKestGridNewRowDelimeterGraphic;
class TKestGridTableViewFixedDecorGraphic;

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

    // --- rows area, scrolling and keys (KestGridTableScrolling.cpp) --------------------
    using TTickClock = std::function<uint32_t()>; // milliseconds, 32 bits, wrapping
    static constexpr int RelayoutThrottle = 101;
    static constexpr int RelayoutTimeout = 50;
    static constexpr int DelimiterHeight = 5; // logical pixels

    void Initialize(TKestGridViewBase *View) override;
    TKestGridFooterPanelGraphic *CreateFooterPanel() override;
    void UpdateScrollBars() override;
    void ScrollYChanged(int Value) override;
    void KeyDownEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift) override;
    void ContextMenuEvent(const TPoint &Pos, const TPoint &ScreenPos) override;
    // A column drag decides (CheckDropColumnTarget without a target column); anything
    // else is refused.
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;
    // Sums the heights of the top and of the bottom frozen rows for the rows layout.
    void CalculateFrozenRowsGeometry();
    // Places the footer, the new-row panel, the rows panel and the frozen delimiters.
    void LayoutRowsArea();
    // The rows panel rectangle for a client of Height pixels.
    TRect RowsPanelRect(int Height) const;
    void DeferredRowsUpdate();
    // Whether a scroll change Now comes too soon after the relayout at Last.
    static bool IsThrottled(uint32_t Now, uint32_t Last) { return uint32_t(Now - Last) < uint32_t(RelayoutThrottle); }
    void SetTickClock(TTickClock Clock) { FTickClock = std::move(Clock); }
    QTimer *UpdateTimeout() const { return FUpdateTimeout.get(); }
    // DelimiterHeight in the view's pixels: the new-row and frozen rows delimiters.
    int GetDelimiterHeight() const;
    int TopFrozenDelimiterTop() const;
    int BottomFrozenDelimiterTop() const;
    TRect NewRowPanelRect() const;
    TKestGridNewRowGraphic *NewRowPanel() const { return FNewRowPanelGP; }
    TKestGridTableFooterGraphic *TableFooter() const;
    // The rows' and the footer's share of the column and scroll hooks.
    void ColumnRowsDestroying(TKestGridColumnBase *Column);
    void RowsScrollXChanged(int Value);
    // The rows and the footer hold the focused column's cells (see TKestGridCellColumns).
    void FollowFocusedColumn();

private:
    uint32_t Ticks() const;

    TKestGridTableViewFixedDecorGraphic *FFixedDecoration = nullptr; // owned by the tree
    TKestGridNewRowGraphic *FNewRowPanelGP = nullptr;                // owned by the tree
    TKestGridNewRowDelimeterGraphic *FNewRowDelimeterGP = nullptr;   // owned by the tree
    TKestGridNewRowDelimeterGraphic *FTopFrozenRowsDelimeterGP = nullptr;
    TKestGridNewRowDelimeterGraphic *FBottomFrozenRowsDelimeterGP = nullptr;
    std::unique_ptr<QTimer> FUpdateTimeout;
    uint32_t FScrollTicks = 0;
    TTickClock FTickClock;
    // The width the header's columns need, known from the header's layout until the
    // layout pass that laid it out ends; the last one known, for passes that only move
    // columns.
    std::optional<int> FLaidOutHeaderWidth;
    std::optional<int> FLastHeaderWidth;
};
