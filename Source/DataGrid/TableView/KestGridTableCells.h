#pragma once

// The data side of a virtual row: the data row graphic with one cell per column, the cell
// that paints its value through its column's editor (or hosts the editor's widget while
// editing), the cell's editor site, the quick row button at the row's left end and the
// separator lines of the fixed column blocks.
//
// Cell paint: load the value when dirty (display role, or the edit role while editing an
// unmodified editor) -> background (Highlight when selected, AlternateBase on odd rows,
// else Base) -> the editor paints the value -> a focus frame on the focused cell.

#include "KestEmbedPrimitive.h"
#include "KestGraphicPrimitive.h"
#include "KestGridContracts.h"
#include "KestGridPrimitiveAccess.h"
#include "KestStyledPrimitive.h"

#include <map>
#include <memory>

class TKestGridTableCellGraphic;
class TKestGridTableColumn;
class TKestGridTableView;
class TKestGridTableVirtualRow;

class TKestGridEditorSite : public TKestGridEditorSiteAbstract
{
public:
    explicit TKestGridEditorSite(TKestGridTableCellGraphic *Cell) : FCellGP(Cell) {}
    void Update(bool FullyViewUpdate) override;
    TKestGridModelDataBinding *GetDataBinding() const override;
    TModelIndex GetModelIndex() const override;
    QWidget *GetParent() const override { return nullptr; }
    TRect GetGeometry() const override;
    // The grid's tooltip 2 pixels below the cell's bottom-left corner.
    void ShowHint(const QString &Text) override;

private:
    TKestGridTableCellGraphic *FCellGP; // not owned: the cell owns the site
};

class TKestGridTableCellGraphic : public TKestEmbedGraphicPrimitive, public TKestGridEditCellAccess
{
public:
    TKestGridTableCellGraphic(TKestGridTableView *View, TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row,
                              TKestGridTableColumn *Column);
    ~TKestGridTableCellGraphic() override;

    // --- edit cell access --------------------------------------------------------------
    PKestGridRow GetGridRow() const override;
    int GetCellColumnIndex() const override;
    TKestGridColumnBase *GetColumn() const override;
    TKestGridEditorAbstract *GetEditor() override;
    void HostCellWidget(QWidget *Widget) override;
    void SetDataDirty() override;
    void UpdateCell() override { Update(); }

    // --- primitive ---------------------------------------------------------------------
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseMoveEvent(const TPoint &Pos, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    // A drag over the rows selects a block (rubber band) from the focused row.
    bool IsDragDropSource(const TPoint &Pos) override;
    std::unique_ptr<TKestDragDropObject> CreateDragDropObject(const TPoint &Pos) override;

    TKestGridTableView *GetView() const { return FView; }
    TKestGridTableColumn *GetTableColumn() const { return FColumn; }
    TKestGridTableVirtualRow *GetRowLayoutItem() const { return FRowLayoutItem; }
    TModelIndex GetModelIndex() const;
    TKestGridModelDataBinding *GetDataBinding() const;
    bool IsDataDirty() const { return FDirtyData; }
    void LoadData();
    // Drops the editor (and the reference to the column's repository).
    void ResetEditor();
    void InitEditorOption(TKestGridEditorStyleOption &Option);
    void SetLayoutRect(const TRect &Rect) { FLayoutRect = Rect; }
    const TRect &GetLayoutRect() const { return FLayoutRect; }

private:
    TKestGridTableView *FView;                 // not owned
    TKestGridTableColumn *FColumn;             // not owned
    TKestGridTableVirtualRow *FRowLayoutItem;  // not owned
    bool FDirtyData = true;
    std::unique_ptr<TKestGridEditorAbstract> FEditor;
    TKestGridEditorRepositoryAbstract *FEditorRepository = nullptr; // not owned: the column's
    TRect FLayoutRect;
    std::unique_ptr<TKestGridEditorSite> FEditorSite;
};

// The graphic of a data row: its cells (fixed cells stay put while the rest scroll by the
// rows panel's horizontal offset) and the row's bottom and right grid lines.
class TKestGridTableDataRowGraphic : public TKestGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 5;

    TKestGridTableDataRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);
    ~TKestGridTableDataRowGraphic() override;

    bool IsScrollable() const override { return true; }
    TKestScrollState ScrollState() const override;
    void PaintEvent(TKestPainter &Painter) override;
    void PaintBorder(TKestPainter &Painter) override;

    void RegisterColumnGraphic(TKestGridColumnBase *Column);
    void UnregisterColumnGraphic(TKestGridColumnBase *Column);
    void UpdateGraphicFixedState(TKestGridColumnBase *Column);
    void UpdateCellsData();
    void UpdateBorder();
    void SetScrollX(int Value) { FScrollX = Value; }
    int GetScrollX() const { return FScrollX; }
    TKestGridTableCellGraphic *CellOf(const TKestGridColumnBase *Column) const;
    const std::map<const TKestGridColumnBase *, TKestGridTableCellGraphic *> &Cells() const { return FDataCells; }

private:
    TKestGridTableVirtualRow *FRow; // not owned
    std::map<const TKestGridColumnBase *, TKestGridTableCellGraphic *> FDataCells; // owned by the tree
    int FScrollX = 0;
};

// The button at a row's left end: the focus indicator (or the editing state) and a press
// that focuses the row.
class TKestGridTableQuickRowButtonGraphic : public TKestStyledGraphicPrimitive
{
public:
    TKestGridTableQuickRowButtonGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row);
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;

private:
    TKestGridTableVirtualRow *FRowLayoutItem; // not owned
};

// The separator lines of the fixed column blocks, over the whole view graphic.
class TKestGridTableViewFixedDecorGraphic : public TKestGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 58;
    TKestGridTableViewFixedDecorGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View);
    void PaintEvent(TKestPainter &Painter) override;

private:
    TKestGridTableView *FView; // not owned
};
