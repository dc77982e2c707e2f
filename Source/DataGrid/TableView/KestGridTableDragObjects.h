#pragma once

// The drag objects of the table view's header.
//
//   TKestGridTableDragColumnObject   moves a column by its header cell or group tab: onto the
//                                    header it changes the visual position, onto the group
//                                    panel it groups, onto the field chooser or out of the
//                                    view it hides; an image of the header follows the
//                                    pointer, arrow windows mark the drop place, and the
//                                    view scrolls while the pointer rests near an end of the
//                                    column area
//   TKestGridTableColumnSizingObject resizes a column by the edge of its header cell (or, in
//                                    the banded view, changes a row span by its bottom edge),
//                                    drawing a dotted guide line; the size applies on release
//
// Points handed to the drop checks are in the asking primitive's own coordinates; the
// drag's own moves are in primitive space of the host control.
//
// Auto-scroll: a move within 35 pixels of an end of the column's visible range starts the
// scroll timer with 1000 ms; each tick scrolls by trunc(8 - d / 8) (d: the distance to
// that end), re-arms the timer with 10 ms and feeds the pointer back as a mouse move.

#include "KestDragDrop.h"
#include "KestGridGroupPanel.h"
#include "KestGridToolForms.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class TKestGridTableColumnBase;
class TKestGridTableColumnGraphic;
class TKestCustomDataGrid;
class TKestGridTableView;

// The four arrow windows that mark a drop place: the down arrow above and the up arrow
// below a vertical line (a column place), or the left and right arrows at the two ends of
// a horizontal line (a row place). Screen coordinates.
class TKestGridDropArrows
{
public:
    explicit TKestGridDropArrows(TKestCustomDataGrid *Grid);

    TKestGridColumnArrowForm *Arrow(TKestGridLayoutZone Zone) const;
    // Down arrow above Top, up arrow below Bottom, centred on X; the others hidden.
    void ShowVertical(int X, int Top, int Bottom);
    // Left arrow ending at Left, right arrow starting at Right, centred on Y; the others hidden.
    void ShowHorizontal(int Y, int Left, int Right);
    void HideAll();

private:
    std::unique_ptr<TKestGridColumnArrowForm> FUpArrow;
    std::unique_ptr<TKestGridColumnArrowForm> FDownArrow;
    std::unique_ptr<TKestGridColumnArrowForm> FLeftArrow;
    std::unique_ptr<TKestGridColumnArrowForm> FRightArrow;
};

// The dragged header's image, painted as the header cell paints its content.
class TKestGridTableDragColumnForm : public TKestGridDragColumnForm
{
public:
    using TKestGridDragColumnForm::TKestGridDragColumnForm;
    void PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option) const override;
    void PaintColumnHeaderContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option) const override;
};

class TKestGridTableDragColumnObject : public TKestDragDropObject, public TKestGridColumnDragAccess
{
public:
    static constexpr int ScrollZone = 35;
    static constexpr int FirstScrollDelay = 1000;
    static constexpr int ScrollRepeat = 10;
    static constexpr int GroupTabGap = 5;

    TKestGridTableDragColumnObject(TKestGridTableView *View, const TPoint &Point, TKestGridTableColumnBase *Column,
                                   TKestGraphicPrimitive *Graphic);
    ~TKestGridTableDragColumnObject() override;

    void BeginEvent() override;
    void MoveEvent(const TPoint &Pos) override;
    void AcceptEvent() override;
    void EndEvent() override;

    // Asked by header cells: a drop left or right of TargetCell (Point in its coordinates).
    virtual bool CheckDropColumnTarget(const TPoint &Point, TKestGridTableColumnBase *TargetColumn,
                                       TKestGridTableColumnGraphic *TargetCell);
    bool CheckDropHeaderTarget(const TPoint &Point, TKestGridGroupPanelPrimitive *GroupPanel,
                               TKestGridColumnBase *Column) override;
    bool CheckDropFieldChooserTarget(const TPoint &Point, TKestGridFieldChooserPanel *FieldChooser,
                                     TKestGridColumnBase *Column) override;
    virtual void Clear();
    // The horizontal range, in primitive space of the host, in which the column can show:
    // the column area, narrowed to the room between the fixed blocks for a column that is
    // not fixed.
    virtual void GetVisibleRange(const TKestGridTableColumnBase *Column, int &Left, int &Width) const;

    // The auto-scroll step (the timer's tick).
    void ScrollTimerTick();

    int GetSourceGroupIndex() const { return FSourceGroupIndex; }
    void SetSourceGroupIndex(int Index) { FSourceGroupIndex = Index; }
    int GetSourceVisualIndex() const { return FSourceVisualIndex; }
    void SetSourceVisualIndex(int Index) { FSourceVisualIndex = Index; }
    bool GetHideColumnFlag() const { return FHideColumnFlag; }
    void SetHideColumnFlag(bool Flag) { FHideColumnFlag = Flag; }
    TKestGridTableDragColumnForm *GetDragColumnForm() const { return FDragColumnForm.get(); }
    QTimer &ScrollTimer() { return FScrollTimer; }
    TKestGridColumnArrowForm *Arrow(TKestGridLayoutZone Zone) const;
    TKestGridTableColumnBase *GetColumn() const { return FColumn; }
    TKestGridTableView *GetView() const { return FView; }

protected:
    // Arrows centred on the screen x of Target's left (or, for ZoneRight, right) edge.
    void ShowDropArrows(TKestGraphicPrimitive *Target, TKestGridLayoutZone Side);
    // Arrows at both ends of a horizontal line at the screen y Y from Left to Right.
    void PlaceRowArrows(int Y, int Left, int Right);
    // The place a drop of Column on the field chooser's item for Item gives it (on the
    // upper or lower half of the item); -1 for none.
    virtual int FieldChooserTargetIndex(const TKestGridColumnBase *Column, const TKestGridColumnBase *Item,
                                        bool Upper) const;

private:
    // Down arrow above Top, up arrow below Bottom, centred on the screen x X.
    void PlaceArrows(int X, int Top, int Bottom);
    void HideArrows();
    // Tells the field chooser whether the pointer is over it; True when it is.
    bool UpdateFieldChooserTarget(TKestGraphicPrimitive *Primitive);
    // X in host space mapped to the screen.
    int ScreenX(int HostX) const;

    TPoint FStartPos;
    std::unique_ptr<TKestGridTableDragColumnForm> FDragColumnForm;
    QTimer FScrollTimer;
    TCursor FRemoveCursor = crDefault;
    TCursor FScrLeftCursor = crDefault;
    TCursor FScrRightCursor = crDefault;
    int FSourceGroupIndex = -1;
    int FSourceVisualIndex = -1;
    bool FHideColumnFlag = false;
    TKestGridTableView *FView;        // not owned
    QPointer<TKestCustomDataGrid> FGrid; // the view's grid; a drag may outlive the view
    TKestGridTableColumnBase *FColumn; // not owned
    TPoint FLastPos;                  // host space
    std::unique_ptr<TKestGridDropArrows> FArrows; // from BeginEvent on
};

class TKestGridTableColumnSizingObject : public TKestDragDropObject
{
public:
    // PressPos: the press in primitive space of the host.
    TKestGridTableColumnSizingObject(TKestGridTableColumnBase *Column, TOrientation Orientation, const TPoint &PressPos);

    void BeginEvent() override;
    void MoveEvent(const TPoint &Pos) override;
    void AcceptEvent() override;
    void EndEvent() override;
    void PaintEvent(TKestPainter &Painter) override;
    bool IsAccepted() const override { return true; }

    // The guide line in primitive space of the host.
    TRect GetSizingLineRect() const;
    int GetDeltaX() const { return FDeltaX; }
    int GetDeltaY() const { return FDeltaY; }
    TKestGridTableColumnBase *GetColumn() const { return FColumn; }
    TKestGridTableView *GetView() const { return FView; }

private:
    // The cell's width less the group indent it carries.
    int SizedWidth() const;

    TRect FPaintRect;
    TPoint FRightTop;
    TPoint FScreenPos;
    TKestGridTableColumnBase *FColumn; // not owned: the view cancels the resize before it goes
    TKestGridTableView *FView;         // not owned
    int FDeltaX = 0;
    int FDeltaY = 0;
    TOrientation FOrient;
};

// The part of Cell under Pos (cell coordinates): with Vertical the top and bottom fifths
// come first; then the left half (the middle included) and the right half.
TKestGridLayoutZone HitTestDropZone(const TKestGraphicPrimitive *Cell, const TPoint &Pos, bool Vertical);
