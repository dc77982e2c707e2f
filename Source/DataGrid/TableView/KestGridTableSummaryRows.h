#pragma once

// Summary rows: the footer's row of summary cells under the columns, the group summary
// row of a virtual row (a group footer, or the summaries inside a group row), and the
// footer panel that holds the footer row.
//
// A summary cell loads its value lazily: SetDirtyData marks it, the next paint asks the
// controller's summaries, formats the text (TKestGridTableView::FormatSummaryText) and
// lets the view's summary text event adjust text, alignment and colours once.

#include "KestGraphicPrimitive.h"
#include "KestGridPanels.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridSummary.h"
#include "KestPalette.h"
#include "KestVariant.h"

#include <QString>

#include <map>

class TKestGridTableSummaryRowGraphic;
class TKestGridTableView;
class TKestGridTableVirtualRow;

class TKestGridTableSummaryCellGraphic : public TKestGraphicPrimitive, public TKestGridColumnAccess
{
public:
    static constexpr int TextInset = 4;

    TKestGridTableSummaryCellGraphic(TKestGridTableSummaryRowGraphic *Row, TKestGridColumnBase *Column);

    TKestGridColumnBase *GetColumn() const override { return FColumn; }
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void ContextMenuEvent(const TPoint &Pos, const TPoint &ScreenPos) override;
    // The loaded palette is the old style's: the value loads again with the new one.
    void StyleChangedEvent() override;

    bool IsFooter() const;
    void SetDirtyData() { FDirtyData = true; }
    void LoadData();
    // Loads first when dirty.
    QString GetDisplayText();
    TKestGridSummaryType GetSummaryType() const;
    // Sets the footer or group setting of the cell's column; SummaryNone removes it.
    void SetSummaryType(TKestGridSummaryType Type);
    // The virtual row's grid row of a group cell; nullptr for the footer.
    PKestGridRow GetGroupRow() const;
    void SetHasGroupText(bool Flag) { FHasGroupText = Flag; }

private:
    PKestGridSummaryValue SummaryValue() const;
    // How a text too wide for the cell is cut: as the column's cells cut theirs.
    TKestTextElideMode TextElideMode() const;

    TKestGridTableSummaryRowGraphic *FRow; // not owned: the parent
    TKestGridColumnBase *FColumn;          // not owned
    bool FDirtyData = true;
    bool FHasGroupText = false;
    QString FDisplayText;
    TAlignment FTextAlignment = taLeftJustify;
    TKestPalette FPalette;
};

class TKestGridTableSummaryRowGraphic : public TKestGraphicPrimitive
{
public:
    TKestGridTableSummaryRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View, TKestGridTableVirtualRow *Row);
    ~TKestGridTableSummaryRowGraphic() override;

    bool IsScrollable() const override { return true; }
    TKestScrollState ScrollState() const override;

    void RegisterColumnGraphic(TKestGridColumnBase *Column);
    void UnregisterColumnGraphic(TKestGridColumnBase *Column);
    void UpdateGraphicFixedState(TKestGridColumnBase *Column);
    void SetDirtyData();
    // Makes and frees cells to match the rows layout's cell columns (shown only), then
    // places them.
    void UpdateCellsLayout();
    void SetScrollX(int Value) { FScrollX = Value; }
    int GetScrollX() const { return FScrollX; }
    TKestGridTableSummaryCellGraphic *CellOf(const TKestGridColumnBase *Column) const;

    TKestGridTableView *GetView() const { return FView; }
    // nullptr for the footer row.
    TKestGridTableVirtualRow *GetVirtualRow() const { return FVirtualRow; }
    // The group row carries the summaries (GroupSummaryRow).
    bool IsInGroupRow() const;
    int GetSummaryIndent() const;

private:
    void SyncCells();

    TKestGridTableView *FView;               // not owned
    TKestGridTableVirtualRow *FVirtualRow;   // not owned
    std::map<const TKestGridColumnBase *, TKestGridTableSummaryCellGraphic *> FCells; // owned by the tree
    int FScrollX = 0;
};

class TKestGridTableGroupSummaryGraphic : public TKestGridTableSummaryRowGraphic, public TKestGridRowAccess
{
public:
    static constexpr int DefaultZIndex = 80;
    TKestGridTableGroupSummaryGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);
    PKestGridRow GetGridRow() const override;
    int GetCellColumnIndex() const override { return -1; }
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
};

class TKestGridTableFooterSummaryGraphic : public TKestGridTableSummaryRowGraphic
{
public:
    TKestGridTableFooterSummaryGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View);
};

class TKestGridTableFooterGraphic : public TKestGridFooterPanelGraphic
{
public:
    explicit TKestGridTableFooterGraphic(TKestGridTableView *View);
    void UpdateLayout() override;
    void UpdateBorder() override {}
    TKestGridTableFooterSummaryGraphic *SummaryGraphic() const { return FSummaryGraphic; }

private:
    TKestGridTableFooterSummaryGraphic *FSummaryGraphic; // owned by the tree
};
