#pragma once

// The "group by" panel above the column headers and the tabs it shows.
//
//   TKestGridGroupPanelPrimitive             the panel: one tab per grouped column, in group
//                                            order, each 7 pixels lower than the one before,
//                                            joined by connector lines; the hint text when
//                                            nothing is grouped; the field chooser button at
//                                            its right edge
//   TKestGridTabColumnPrimitiveBase          a primitive standing for one column (ID hitTabColumn)
//   TKestGridTabColumnPrimitive              the tab face: glass background, caption, close button
//   TKestGridHeaderColumnTabCloseButtonGraphic  the tab's close button: ungroups and shows the column
//   TKestGridColumnDragAccess                what a column drag object answers a drop target
//
// A concrete view customises the panel through virtual operations rather than casts: the
// tab factory CreateColumnTab (used by the panel and by the field chooser alike), the tab's
// palette, content painting, drag object and grouping permission.

#include <QFont>
#include <QImage>

#include <memory>
#include <vector>

#include "KestGraphicPrimitive.h"
#include "KestGridPrimitiveAccess.h"
#include "KestPalette.h"
#include "KestStyledPrimitive.h"

class TKestDragDropObject;
class TKestGridColumnBase;
class TKestGridColumnPrimitive;
class TKestGridFieldChooserButtonPrimitive;
class TKestGridFieldChooserPanel;
class TKestGridGroupPanelPrimitive;
class TKestGridViewBase;

// The drop checks of a column drag object (a dragged header cell or tab). The view's column
// drag object implements it next to TKestDragDropObject; drop targets find it with
// dynamic_cast, so a drag of anything else is never accepted.
class TKestGridColumnDragAccess
{
public:
    virtual ~TKestGridColumnDragAccess() = default;
    // Point in primitive space of the host; Column is the dragged column.
    virtual bool CheckDropHeaderTarget(const TPoint &Point, TKestGridGroupPanelPrimitive *GroupPanel,
                                       TKestGridColumnBase *Column) = 0;
    virtual bool CheckDropFieldChooserTarget(const TPoint &Point, TKestGridFieldChooserPanel *FieldChooser,
                                             TKestGridColumnBase *Column) = 0;
};

class TKestGridTabColumnPrimitiveBase : public TKestGraphicPrimitive, public TKestGridColumnAccess
{
public:
    // Column must not be null (assertion).
    TKestGridTabColumnPrimitiveBase(TKestGraphicPrimitive *Parent, TKestGridColumnBase *Column);

    TKestGridColumnBase *GetColumn() const override { return FColumn; }

protected:
    TKestGridColumnBase *FColumn; // not owned
};

class TKestGridTabColumnPrimitive;

class TKestGridHeaderColumnTabCloseButtonGraphic : public TKestGraphicPrimitive
{
public:
    explicit TKestGridHeaderColumnTabCloseButtonGraphic(TKestGridTabColumnPrimitive *ParentPrimitive);

    TSize SizeHint() override; // 12 x 12
    void PaintEvent(TKestPainter &Painter) override;
    void MouseMoveEvent(const TPoint &Pos, TShiftState Shift) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

    // The image painted now: press, over or normal.
    const QImage &CurrentTexture() const;

private:
    void RepaintTab();

    TKestGridTabColumnPrimitive *FTab; // not owned: the parent
    QImage FTexturePress;
    QImage FTextureOver;
    QImage FTexture;
};

class TKestGridTabColumnPrimitive : public TKestGridTabColumnPrimitiveBase
{
public:
    TKestGridTabColumnPrimitive(TKestGraphicPrimitive *Parent, TKestGridColumnBase *Column);

    TKestGridHeaderColumnTabCloseButtonGraphic *CloseButtonGP() const { return FCloseButtonGP; }

    // --- virtual operations added ---------------------------------------------------
    // The host control's palette; a concrete view's tab answers its own.
    virtual TKestPalette GetPalette() const;
    // Margin + the close button's width when it is visible, else 0.
    virtual int GetCloseButtonSpace(int Margin);
    virtual int GetLeftContentIndent(int Margin);
    virtual int GetRightContentIndent(int Margin);
    // Whether the column may be grouped, so that the close button may ungroup it.
    virtual bool IsColumnGroupingEnabled() const { return true; }
    // The column's decoration colour; nothing in the base.
    virtual void PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option);
    // Caption and icon within Option.Rect less the indents; a concrete view paints its
    // header cell content here.
    virtual void PaintColumnHeaderContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option,
                                          int LeftIndent, int RightIndent);
    // The column's drag object, started from this tab; none in the base.
    virtual std::unique_ptr<TKestDragDropObject> CreateColumnDragObject(const TPoint &Pos);
    // The header style option of the tab's current state (as painted).
    virtual TKestStyleOptionHeader MakeStyleOption();

    // --- overrides ----------------------------------------------------------------------
    void UpdateLayout() override;
    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    bool IsDragDropSource(const TPoint &Pos) override;
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;
    std::unique_ptr<TKestDragDropObject> CreateDragDropObject(const TPoint &Pos) override;

    // The pointer is over the tab or its close button.
    bool IsHot() const;
    // The image the tab's face is drawn from, for a caption colour that reads on it.
    const QImage &FaceImage() const { return FBGGlass; }

private:
    void PaintFace(TKestPainter &Painter, const TRect &R);

    TKestGridHeaderColumnTabCloseButtonGraphic *FCloseButtonGP; // owned through the children list
    QImage FBGGlass;
};

class TKestGridGroupPanelPrimitive : public TKestStyledGraphicPrimitive
{
public:
    TKestGridGroupPanelPrimitive(TKestGridViewBase *View, TKestGraphicPrimitive *Parent);
    ~TKestGridGroupPanelPrimitive() override;

    // The tab factory: a tab for Column under Parent (the tree owns it). The base makes a
    // TKestGridTabColumnPrimitive; a concrete view makes its own tab class.
    virtual TKestGridTabColumnPrimitive *CreateColumnTab(TKestGridColumnBase *Column,
                                                         TKestGraphicPrimitive *Parent);
    TKestGridTabColumnPrimitive *CreateColumnTab(TKestGridColumnBase *Column)
    {
        return CreateColumnTab(Column, this);
    }

    // A column that already has a tab is a programming error.
    void InsertColumn(int GroupIndex, TKestGridColumnBase *ColumnBase);
    // An index outside 0 .. count - 1 is ignored.
    void RemoveColumnAt(int GroupIndex);
    void MoveColumn(int OldGroupIndex, int GroupIndex);
    TKestGridTabColumnPrimitive *GetGraphicPrimitiveForColumn(const TKestGridColumnBase *ColumnBase) const;
    int GetColumnTabCount() const { return int(FColumnsGPs.size()); }
    TKestGridTabColumnPrimitive *GetColumnTab(int GroupIndex) const;
    TKestGridFieldChooserButtonPrimitive *GetFieldChooserButton() const { return FFieldChooserButton; }
    TKestGridViewBase *GetView() const { return FView; }

    // Places the field chooser button and, when it is open, the field chooser popup.
    void UpdateFieldChooserLayout();

    void UpdateLayout() override;
    TSize SizeHint() override { return FSizeHint; }
    void PaintEvent(TKestPainter &Painter) override;
    void RectChangedEvent(const TRect &Rect) override;
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;

    // The hint text's rectangle: the bounded rectangle up to the visible field chooser
    // button, inset by the header margin.
    TRect HintTextRect() const;

protected:
    std::vector<TKestGridTabColumnPrimitive *> FColumnsGPs; // in group order; the tabs are children
    TKestGridViewBase *FView;                                // not owned
    TKestGridFieldChooserButtonPrimitive *FFieldChooserButton; // owned through the children list
    TSize FSizeHint;
};

// The primitive itself when it is a column header cell (ID hitColumn) or a tab (ID
// hitTabColumn) respectively, else nullptr.
TKestGridColumnPrimitive *ColumnPrimitiveOf(TKestGraphicPrimitive *Primitive);
TKestGridTabColumnPrimitiveBase *TabColumnPrimitiveOf(TKestGraphicPrimitive *Primitive);
// The column a dragged primitive stands for: a header cell's or a tab's; nullptr otherwise.
TKestGridColumnBase *DraggedColumnOf(TKestGraphicPrimitive *Source);
// Frees a tab that leaves its panel: at once, or through the deferred delete manager while
// one of its own mouse handlers runs or a drag started from it is under way.
void FreeColumnTab(TKestGraphicPrimitive *Tab);
