#pragma once

// The drawn column header of the table view.
//
//   TKestGridTableColumnGraphic      one column's header cell: "headeritemstyle" background,
//                                    sort glyph and caption, the filter button at its right
//                                    edge, the column editor graphic at its left; clicks
//                                    sort, presses drag, the 4-pixel edge zones size
//   TKestGridTableColumnFilterButton the filter button (ID hitColumnFilterButton)
//   TKestGridColumnEditorGraphic     the embedded widget of a column's header editor
//   TKestGridTableHeaderGraphic      the panel: cells in visual order, the fixed blocks, the
//                                    mask between them, the quick column button
//
// PaintColumnDecoration and PaintColumnHeaderContent are shared with the group panel's
// tabs and the dragged-column window.
//
// Header layout (LayoutColumns), per pass:
//   1. quick button size; cell height C from the view (0 without ColumnsHeader)
//   2. collect the shown columns in visual order; stretch them when ColumnAutoWidth
//   3. fixed indents: quick button + left-fixed cells | right-fixed cells
//   4. place cells from x = quick button indent; the first right-fixed cell jumps so the
//      right block ends at the data area's right edge (never over the left block)
// A pass that only moved columns, gave one a new width or showed or hid one among the
// scrolling columns keeps the other widths and places the cells from the first changed
// place on, until they stand where the last pass's record of places has them.

#include "KestGraphicControl.h"
#include "KestGridColumnBase.h"
#include "KestGridPanels.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridTableView.h"

#include <memory>
#include <optional>
#include <vector>

class TKestGridTableColumn;
class TKestGridTableColumnBase;
class TKestGridTableColumnFilterButton;
class TKestGridColumnEditorGraphic;
class TKestGridTableColumnQuickButtonGraphic;

// Fills Option.Rect with Color at opacity 0.3; nothing for colour 0.
void PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option, TAlphaColor Color);
// Sort glyph, icon and caption inside Option.Rect less the margins and the indents; with
// PaintEditor also the cell's editor graphic (the dragged-column image asks for it).
void PaintColumnHeaderContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option,
                              TKestTextElideMode ElideMode, TKestIconApperance IconApperance, bool PaintEditor,
                              double Zoom, int LeftIndent, int RightIndent, TOrientation Orientation,
                              TKestGraphicPrimitive *EditorGraphic = nullptr);

class TKestGridTableColumnGraphic : public TKestGridColumnPrimitive
{
public:
    static constexpr int DefaultZIndex = 60;
    static constexpr int SizingZone = 4;
    static constexpr int HeaderButtonAllowance = 9;

    explicit TKestGridTableColumnGraphic(TKestGridColumnBase *Column);
    ~TKestGridTableColumnGraphic() override;

    TKestGridTableView *View() const;
    TKestGridTableColumnBase *TableColumn() const;

    void UpdateLayout() override;
    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseMoveEvent(const TPoint &Pos, TShiftState Shift) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    bool IsDragDropSource(const TPoint &Pos) override;
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;
    std::unique_ptr<TKestDragDropObject> CreateDragDropObject(const TPoint &Pos) override;
    int GetCellElementsWidth() override;
    void StyleLoaded(TStyledControl *Sender) override;
    bool IsMenuButton() override { return false; }
    bool IsFilterButton() override;

    TKestGridColumnEditorGraphic *EditorGraphic() const { return FColumnEditorGP; }
    TKestGridTableColumnFilterButton *FilterButton() const { return FFilterButtonGP; }
    // The option of the last paint.
    const TKestStyleOptionHeader &LastPaintedOption() const { return FEffSettings; }

    void CreateEditorGraphic();
    void DeleteEditorGraphic();
    // Fixed columns ignore horizontal scrolling and leave the header's mask.
    void UpdateFixedState();
    // Creates or frees the filter button after the column's filter flag.
    void UpdateFilterButtonState();
    // The column a press at Point (cell coordinates) sizes and in which direction; False
    // outside the zones. The left zone (the previous column) wins over the right one.
    bool HitTestSizingZone(const TPoint &Point, TKestGridTableColumnBase *&Column, bool &Vertical) const;
    // The paint pass once Option is built: background, decoration, glyph and caption.
    void PaintContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option);
    // The sides and corners of the shared "background" for a cell at these header edges:
    // neighbours share one line, only the header's outer top corners round.
    static TStyleRectShape BackgroundShape(bool First, bool Last, bool Top, bool Bottom);

private:
    void UpdateBackgroundShape();

    TKestStyleOptionHeader FEffSettings;
    const TStyleElement *FBackground = nullptr; // the style's "background" rectangle; owned by the book
    TKestGridColumnEditorGraphic *FColumnEditorGP = nullptr;     // owned through the children list
    TKestGridTableColumnFilterButton *FFilterButtonGP = nullptr; // owned through the children list
    TSize FLaidOutSize{-1, -1};
};

class TKestGridTableColumnFilterButton : public TKestGraphicPrimitive, public TKestGridColumnAccess
{
public:
    static constexpr int MinPopupWidth = 135;
    static constexpr int MaxPopupWidth = 180;

    explicit TKestGridTableColumnFilterButton(TKestGridTableColumnGraphic *Cell);

    TKestGridColumnBase *GetColumn() const override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

    // Whether the button paints now: under the pointer (bold), over its cell or while the
    // column is filtered.
    bool IsShown() const;
    // The hint of the button while no filter popup can open.
    static QString NoFilterPopupHint();
    // Replaces the process-wide popup factory; answers the previous one.
    static TKestGridColumnFilterPopupFactory SetPopupFactory(TKestGridColumnFilterPopupFactory Factory);
    // The popup's width for a column shown Width pixels wide.
    static int PopupWidth(float Width);

private:
    TKestGridTableColumn *FColumn; // not owned
};

class TKestGridColumnEditorGraphic : public TKestEmbedGraphicPrimitive
{
public:
    static constexpr TAlphaColor HoverBorderColor = 0xFFFF9929;
    static constexpr TAlphaColor NormalBorderColor = 0x00FFFFFF;

    TKestGridColumnEditorGraphic(TKestGridTableColumnGraphic *Cell, TKestGridTableColumnBase *Column);

    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

private:
    TKestGridTableColumnBase *FColumn; // not owned
};

class TKestGridTableHeaderGraphic : public TKestGridHeaderPanelGraphic
{
public:
    static constexpr int DefaultZIndex = 50;

    TKestGridTableHeaderGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View);
    ~TKestGridTableHeaderGraphic() override;

    void UpdateLayout() override;
    // The header's empty column area is the view's: the view graphic decides a drop there
    // (it takes a column only when no column shows).
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;

    virtual void ColumnCreated(TKestGridColumnBase *Column);
    virtual void ColumnDestroying(TKestGridColumnBase *Column);
    virtual int GetQuickButtonIndent() const;
    virtual int CalculateMinHeaderWidth() const;
    virtual void UpdateQuickButtonSize();
    virtual void UpdateColumnGPsVisibility();
    // Places the cells below Top; answers (total width, header height).
    virtual TSize LayoutColumns(int Top);

    TKestGridTableView *GetView() const { return FView; }
    int GetColumnsWidth() const { return FColumnsWidth; }
    int LeftFixedIndent() const { return FLeftFixedIndent; }
    int RightFixedIndent() const { return FRightFixedIndent; }
    TKestGridTableColumnQuickButtonGraphic *QuickColumnButton() const { return FQuickColumnButton; }
    const std::vector<TKestGridTableColumnGraphic *> &ColumnGPs() const { return FColumnGPs; }

    // Where the last layout placed the shown columns' cells, in visual order: read in one
    // sweep instead of from every cell. None until a layout placed them, and none once a
    // column left the header since.
    struct TColumnPlace
    {
        TKestGridColumnBase *Column;       // not owned: a column of the view
        TKestGridTableColumnGraphic *Cell; // not owned: its header cell
        int Left;
        int Right;
        TKestGridColumnFixedKind Kind;
        int Visual; // the column's visual index
    };
    const std::vector<TColumnPlace> *ColumnPlaces() const { return FPlacesValid ? &FPlaces : nullptr; }
    // Where the places of ColumnPlaces start again: at the right block, placed against the
    // data area's right edge. Before it and from it on each cell starts where the one
    // before ends, so both runs are ordered by place. Nullopt where the record does not
    // stand so (or is not valid).
    std::optional<size_t> ColumnPlacesRestart() const;

protected:
    // A header cell for Column (a column or a band): the column holds it, its editor
    // graphic is made, it stays put when the panel scrolls vertically.
    TKestGridTableColumnGraphic *CreateCellGP(TKestGridTableColumnBase *Column);
    void SetFixedIndents(int Left, int Right);
    // Whether this layout moved the cells only: UpdateLayout then lays out none of them.
    void SetCellSizesKept(bool Kept) { FCellSizesKept = Kept; }

private:
    // A shown column as the header places it.
    struct TPlacedCell
    {
        TKestGridTableColumnBase *Column;
        TKestGridTableColumnGraphic *Cell;
        TKestGridColumnFixedKind Kind;
        int Visual;
    };
    // What the cells' places follow from besides their widths and order, as the last
    // layout found it.
    struct TPlacingFrame
    {
        int Top = -1;
        int CellHeight = -1;
        int Indent = -1;
        int Width = -1;
        int DataAreaWidth = -1;
        int Total = 0;
        int HeaderHeight = 0;
        bool SamePlaces(const TPlacingFrame &Other) const
        {
            return Top == Other.Top && CellHeight == Other.CellHeight && Indent == Other.Indent &&
                   Width == Other.Width && DataAreaWidth == Other.DataAreaWidth;
        }
    };
    // A layout's sweep over the cells, from the quick button's indent on.
    struct TPlacing
    {
        int Top = 0;
        int CellHeight = 0;
        int Indent = 0;
        int X = 0;
        int Total = 0;
        int HeaderHeight = 0;
        bool RightBlockPlaced = false;
        bool MarkEdges = true; // every cell's edge flags set, not only the first and last
        void Start()
        {
            X = Total = Indent;
            HeaderHeight = CellHeight;
            RightBlockPlaced = false;
        }
    };

    TKestGridTableColumnGraphic *CreateColumnGP(TKestGridTableColumnBase *Column);
    void FreeColumnGP(TKestGridTableColumnGraphic *Cell);
    void FitColumnWidths(const std::vector<TPlacedCell> &Placed);
    void PlaceAllCells(TPlacing &Placing);
    bool PlaceMovedRange(TPlacing &Placing);
    bool RecordShownChange(const TKestGridTableView::TMovedPlaces &Moved, int &Gained);
    bool GatherMovedCells(int First, int Last, std::vector<TPlacedCell> &Range, size_t &Begin) const;
    bool GatherOneMove(const TKestGridTableView::TMovedPlaces &Moved, std::vector<TPlacedCell> &Range,
                       size_t &Begin) const;
    bool MovedBlockIndents(size_t Begin, const std::vector<TPlacedCell> &Range, int &Left, int &Right) const;
    void PlaceUntilStanding(TPlacing &Placing, size_t From, bool BlocksKept);
    size_t ShiftCells(TPlacing &Placing, size_t From, size_t End);
    // Places the cell after the last one: the right block against the data area's right
    // edge where it would leave the header.
    TColumnPlace PlaceCell(TPlacing &Placing, const TPlacedCell &Entry);
    void MarkEdgeCells(bool OnlyLastMarked);

    TKestGridTableView *FView; // not owned
    std::vector<TKestGridTableColumnGraphic *> FColumnGPs; // not owned: held by their columns
    int FColumnsWidth = -1;
    bool FCellSizesKept = false; // the last layout moved the cells only
    std::vector<TColumnPlace> FPlaces;
    bool FPlacesValid = false;
    TPlacingFrame FPlacedFrame; // of the last layout
    // The cells the last layout marked first and last: a pass that only moves columns
    // unmarks just these (weak: a cell goes with its column).
    std::unique_ptr<TKestGraphicControl::TPrimitiveRef> FFirstCell;
    std::unique_ptr<TKestGraphicControl::TPrimitiveRef> FLastCell;
    TKestGridTableColumnQuickButtonGraphic *FQuickColumnButton; // owned through the children list
    int FLeftFixedIndent = -1;
    int FRightFixedIndent = -1;
};

// Device pixels of the header margin and the small icon at the view's zoom.
int ZoomedHeaderMargin(const TKestGridViewBase *View);
int ZoomedSmallIconSize(const TKestGridViewBase *View);
