#pragma once

// The data side of a virtual row: the data row graphic with one cell per column, the cell
// that paints its value through its column's editor (or hosts the editor's widget while
// editing), the cell's editor site and the separator lines of the fixed column blocks.
//
// Cell paint: load the value when dirty (display role, or the edit role while editing an
// unmodified editor) -> background (Highlight when selected, AlternateBase on odd rows,
// else Base) -> the editor paints the value -> a focus frame on the focused cell.
//
// Fade-in: with FastScrollEffect a value loaded for a row that scrolled in fades in over
// 900 ms. The first paint after SetDataDirty only starts the effect; later paints render
// the content once into the effect's buffer and draw it with the effect's opacity. The
// focused row item never fades, nor does anything while the view has context states.

#include "KestEmbedPrimitive.h"
#include "KestGraphicPrimitive.h"
#include "KestGridContracts.h"
#include "KestGridPrimitiveAccess.h"
#include "KestStyledPrimitive.h"

#include <QPointF>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class TKestGridCellColumns;
class TKestGridTableCellButtonGraphic;
class TKestGridTableCellGraphic;
class TKestGridTableColumn;
class TKestGridTableView;
class TKestGridTableVirtualRow;
struct TKestGridCellButtonInfo;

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
    static constexpr int FadeDuration = 900;
    static constexpr int ButtonsTimerInterval = 1;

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
    using TKestEmbedGraphicPrimitive::Update;
    // Also the row's quick button: it shows the row's edit state.
    void Update(const TRect &R) override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseMoveEvent(const TPoint &Pos, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    // Unless several rows or cells may be selected, only a selected cell with DragEnabled
    // drags; never while editing.
    bool IsDragDropSource(const TPoint &Pos) override;
    // With DragEnabled a cell drag, else (or when it does not start) a rubber band from
    // the focused row.
    std::unique_ptr<TKestDragDropObject> CreateDragDropObject(const TPoint &Pos) override;
    // Only a cell drag, which decides by the zone of Pos in the cell.
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;

    TKestGridTableView *GetView() const { return FView; }
    TKestGridTableColumn *GetTableColumn() const { return FColumn; }
    TKestGridTableVirtualRow *GetRowLayoutItem() const { return FRowLayoutItem; }
    TModelIndex GetModelIndex() const;
    TKestGridModelDataBinding *GetDataBinding() const;
    bool IsDataDirty() const { return FDirtyData; }
    void LoadData();
    // Drops the editor (and the reference to the column's repository); the value loads
    // again into the next one.
    void ResetEditor();
    // The editor takes its repository's settings again.
    void RepositoryUpdated();
    void InitEditorOption(TKestGridEditorStyleOption &Option);
    // The hosted widget follows the view: a check box scales by the zoom, any other
    // widget takes the style option's font (the cell font at the zoom).
    void UpdateFont();
    // The cell's place in its row at the default row height, and the part of it at the
    // bottom that only carries its background (see SetFillBelow).
    void SetLayoutRect(const TRect &Rect, int FillBelow)
    {
        FLayoutRect = Rect;
        FLayoutFillBelow = FillBelow;
    }
    const TRect &GetLayoutRect() const { return FLayoutRect; }
    int GetLayoutFillBelow() const { return FLayoutFillBelow; }
    // The height at the cell's bottom that only carries its background: the room below it
    // that no other cell of the row takes. The content, the widget and the buttons keep
    // to the part above.
    void SetFillBelow(int Height);
    int GetFillBelow() const { return FFillBelow; }
    // Whether the next load may fade in.
    bool GetUseEffect() const { return FUseEffect; }

    // --- cell buttons ----------------------------------------------------------------
    void CreateButton(const TKestGridCellButtonInfo &Info);
    void RemoveButtons();
    // The buttons of the column's list anew.
    void RecreateButtons();
    const std::vector<TKestGridTableCellButtonGraphic *> &Buttons() const { return FButtonGPs; }
    int ButtonIndexOf(const TKestGridTableCellButtonGraphic *Button) const;
    // One step of every button towards what its policy wants, then their places and the
    // widget's margins; while one is still moving the 1 ms timer runs the next step.
    void UpdateButtonLayout();
    void ActivateButtonsTimerTick();
    QTimer *ActivateButtonsTimer() const { return FActivateButtonsTimer.get(); }

private:
    // Selected by the view's selection policy: the cell, or its row.
    bool IsSelected() const;
    TRect WidgetRect() const;
    // The buttons at their widths from the cell's ends, the widget's margins between them.
    void PlaceButtons();
    void RectChangedEvent(const TRect &Rect) override;
    bool WantsButton(const TKestGridTableCellButtonGraphic &Button, bool Over, bool Focused) const;
    // The value (loaded first when dirty) through the hosted widget or the editor.
    void PaintContent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option);
    // Starts, restarts or drops the fade; True when this paint ends after the background.
    bool UpdateFade(bool FadeWanted);
    // A press that opened an editor whose policy eats mouse events goes on to the widget of
    // the edit cell (a press on a check box toggles it); its release follows it there.
    // Pos in this cell, Site on the host, both as at the press.
    void HandOnOpeningPress(const TPoint &Pos, const TPoint &Site, TMouseButton Button, TShiftState Shift);
    void HandOnRelease(const TPoint &Pos, TMouseButton Button, TShiftState Shift);
    void UpdateButtonStates();

    TKestGridTableView *FView;                 // not owned
    TKestGridTableColumn *FColumn;             // not owned
    TKestGridTableVirtualRow *FRowLayoutItem;  // not owned
    bool FDirtyData = true;
    std::unique_ptr<TKestGridEditorAbstract> FEditor;
    TKestGridEditorRepositoryAbstract *FEditorRepository = nullptr; // not owned: the column's
    bool FEffectLoadData = true;
    bool FUseEffect = true;
    TRect FLayoutRect;
    int FLayoutFillBelow = 0;
    int FFillBelow = 0;
    std::unique_ptr<TKestGridEditorSite> FEditorSite;
    std::vector<TKestGridTableCellButtonGraphic *> FButtonGPs; // owned: freed by RemoveButtons
    std::unique_ptr<QTimer> FActivateButtonsTimer;
    // The edit cell's widget that the opening press went on to, where in it, and where on
    // the host (primitive space).
    QPointer<QWidget> FPressedWidget;
    QPointF FPressedWidgetPoint;
    TPoint FPressedSitePoint;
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
    // Only a cell drag, as a drop below the row.
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;

    TKestGridTableVirtualRow *GetRow() const { return FRow; }
    // Cells for exactly the given columns (and the open editor's cell).
    void SyncCells(const TKestGridCellColumns &Columns);
    void RegisterColumnGraphic(TKestGridColumnBase *Column);
    void UnregisterColumnGraphic(TKestGridColumnBase *Column);
    void UpdateGraphicFixedState(TKestGridColumnBase *Column);
    // The column's editor settings changed: with Recreate its cell drops its editor (made
    // anew from the column's current repository on the next paint), otherwise the cell's
    // editor takes the settings again.
    void EditorChanging(const TKestGridColumnBase *Column, bool Recreate);
    void UpdateCellsData();
    void UpdateCellsFont();
    void UpdateBorder();
    void SetScrollX(int Value) { FScrollX = Value; }
    int GetScrollX() const { return FScrollX; }
    TKestGridTableCellGraphic *CellOf(const TKestGridColumnBase *Column) const;
    void UpdateCellButtons(const TKestGridColumnBase *Column);
    const std::map<const TKestGridColumnBase *, TKestGridTableCellGraphic *> &Cells() const { return FDataCells; }

private:
    TKestGridTableVirtualRow *FRow; // not owned
    std::map<const TKestGridColumnBase *, TKestGridTableCellGraphic *> FDataCells; // owned by the tree
    int FScrollX = 0;
    // The border every cell of FDataCells has, once given: a new cell takes it too.
    struct TCellBorder
    {
        int Right = 0;
        TBrush Brush;
        TStrokeDash Dash = TStrokeDash::Solid;
        bool operator==(const TCellBorder &) const = default;
    };
    std::optional<TCellBorder> FCellBorder;
    static void ApplyCellBorder(TKestGridTableCellGraphic *Cell, const TCellBorder &Border);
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
