#pragma once

// The retained-mode primitive tree hosted by one TKestGraphicControl.
//
// All rectangles, points and sizes of primitives are integers in DEVICE pixels
// ("primitive space"). A primitive's FRect is in its parent's client coordinates:
// relative to the parent's top-left corner plus the parent's left/top border widths,
// shifted by minus the parent's scroll offsets unless the child is fixed on that axis.
//
// Ownership: a primitive owns its children (FChildrenGP). A new primitive is attached
// to its parent by its constructor, so `new TMyPrimitive(Parent)` hands it to Parent.
// Deleting a primitive detaches it from its parent first. SetParentGP(nullptr) hands
// ownership back to the caller. The host control only holds weak references, which
// every destructor clears through TKestGraphicControl::ForgetPrimitive; a subtree the
// caller took out of the tree must therefore be freed before its host control.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "KestTypes.h"

class TKestGraphicControl;
class TKestGraphicPrimitive;
class TKestPainter;
class TKestDragDropObject;

struct TKestFixedState
{
    bool X = false;
    bool Y = false;
};

// One painted primitive in one paint pass.
struct TKestGraphicPaintData
{
    TKestGraphicPrimitive *GP = nullptr;
    double Opacity = 1.0; // product of all opacities down to GP, times the host's
    int GX = 0;           // GP's top-left corner in primitive space of the host
    int GY = 0;
    TRect Clip;           // visible part of GP in primitive space of the host
};

// The paint order of one pass: paint data grouped by effective z-index, ascending,
// each group in collection (depth-first pre-order) order.
class TKestPaintOrder
{
public:
    void Clear();
    void Add(int ZIndex, const TKestGraphicPaintData &Data);
    bool IsEmpty() const { return FItems.empty(); }
    size_t Count() const { return FItems.size(); }

    // Sorts once (stable by z) and returns the data in painting order.
    const std::vector<TKestGraphicPaintData> &InPaintingOrder();

private:
    struct TItem
    {
        int ZIndex;
        TKestGraphicPaintData Data;
    };
    std::vector<TItem> FItems;
    std::vector<TKestGraphicPaintData> FOrdered;
};

// The clip mask of a primitive: children flagged as masked are drawn only inside
// FRect (owner's client coordinates, not moved by the owner's scroll offsets).
class TKestGraphicMask
{
public:
    TKestGraphicMask(TKestGraphicPrimitive *Owner, const TRect &R);

    void Clear();
    TRect GetRect() const { return FRect; }
    void setRect(const TRect &R) { FRect = R; }
    void AddGP(TKestGraphicPrimitive *GP);
    void RemoveGP(TKestGraphicPrimitive *GP);
    bool IsGPMasked(const TKestGraphicPrimitive *GP) const;

private:
    TKestGraphicPrimitive *FOwner; // not owned
    TRect FRect;
};

// What the tree walks need from a scrollable primitive; all zero for other primitives.
struct TKestScrollState
{
    int ScrollX = 0;
    int ScrollY = 0;
    const TKestGraphicPrimitive *VerticalBar = nullptr;   // null when absent
    const TKestGraphicPrimitive *HorizontalBar = nullptr; // null when absent
    int VerticalBarWidth = 0;   // width of the vertical bar when it exists and is visible
    int HorizontalBarHeight = 0; // height of the horizontal bar when it exists and is visible
};

class TKestGraphicPrimitive
{
    friend class TKestGraphicMask;
    friend class TKestGraphicControl;

public:
    TKestGraphicPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive);
    explicit TKestGraphicPrimitive(TKestGraphicPrimitive *ParentPrimitive);
    virtual ~TKestGraphicPrimitive();

    TKestGraphicPrimitive(const TKestGraphicPrimitive &) = delete;
    TKestGraphicPrimitive &operator=(const TKestGraphicPrimitive &) = delete;

    // --- virtual operations -------------------------------------------------------
    virtual TRect ViewRect() const;
    virtual TCursor GetCursor() const;
    virtual void Update(const TRect &R); // R in the primitive's own coordinates
    virtual void Update();               // whole primitive, once until painted
    virtual void UpdateLayout();
    virtual bool IsScrollable() const;
    virtual TSize SizeHint();
    virtual void PaintEvent(TKestPainter &Painter);
    virtual void RectChangedEvent(const TRect &Rect);
    virtual void MouseWheelEvent(const TPoint &Pos, TShiftState Shift, int WheelDelta, bool &Handled);
    virtual void FocusInEvent();
    virtual void FocusOutEvent();
    virtual void MouseMoveEvent(const TPoint &Pos, TShiftState Shift);
    virtual void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift);
    virtual void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift);
    virtual void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift);
    virtual void MouseEnterEvent(const TPoint &Pos);
    virtual void MouseLeaveEvent();
    virtual void KeyDownEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift);
    virtual void KeyUpEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift);
    virtual bool IsDragDropSource(const TPoint &Pos);
    virtual void DragDropStartedEvent();
    virtual bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject);
    virtual void DropEvent(const TPoint &Pos, TKestDragDropObject *DragObject, TKestGraphicControl *Control);
    virtual void DragDropFinishedEvent();
    virtual void ContextMenuEvent(const TPoint &Pos, const TPoint &ScreenPos);
    virtual void StyleChangedEvent();
    virtual void PaintBorder(TKestPainter &Painter);
    virtual std::unique_ptr<TKestDragDropObject> CreateDragDropObject(const TPoint &Pos);
    virtual bool NeedsClip() const;

    // Scroll offsets and bars seen by the tree walks (painting, hit testing, mapping).
    virtual TKestScrollState ScrollState() const;

    // --- tree ---------------------------------------------------------------------
    void SetParentGP(TKestGraphicPrimitive *Parent);
    TKestGraphicPrimitive *ParentGP() const { return FParent; }
    int ChildrenCount() const { return int(FChildrenGP.size()); }
    TKestGraphicPrimitive *ChildGP(int Index) const { return FChildrenGP[size_t(Index)].get(); }
    const std::vector<std::unique_ptr<TKestGraphicPrimitive>> &ChildrenGP() const { return FChildrenGP; }
    TKestGraphicControl *GraphicControl() const { return FGraphicControl; }
    QString GetClassName() const;

    // --- geometry (parent client coordinates) ------------------------------------
    void SetRect(const TRect &Rect);
    // Stores Rect without the rectangle-changed notification: a move that needs no relayout.
    void SetRectQuietly(const TRect &Rect)
    {
        FRect = Rect;
        ChildPlaceChanged();
    }
    void SetLeft(int Left);
    void SetTop(int Top);
    void SetWidth(int Width);
    void SetHeight(int Height);
    int GetLeft() const { return FRect.Left; }
    int GetTop() const { return FRect.Top; }
    int GetWidth() const { return FRect.Width(); }
    int GetHeight() const { return FRect.Height(); }
    const TRect &GetRect() const { return FRect; }
    TRect BoundedRect() const;

    // --- appearance and state ----------------------------------------------------
    int GetID() const { return FID; }
    void SetID(int Id) { FID = Id; }
    void SetBorder(int Width);
    void SetBorder(int Left, int Right, int Top, int Bottom);
    void SetBorderLeft(int Width) { FBorderLeft = Width; }
    void SetBorderRight(int Width) { FBorderRight = Width; }
    void SetBorderTop(int Width) { FBorderTop = Width; }
    void SetBorderBottom(int Width) { FBorderBottom = Width; }
    int BorderLeft() const { return FBorderLeft; }
    int BorderRight() const { return FBorderRight; }
    int BorderTop() const { return FBorderTop; }
    int BorderBottom() const { return FBorderBottom; }
    TAlphaColor BorderColor() const { return FBorderBrush.Color; }
    void SetBorderColor(TAlphaColor Color) { FBorderBrush.Color = Color; }
    const TBrush &GetBorderBrush() const { return FBorderBrush; }
    void SetBorderBrush(const TBrush &Brush, TStrokeDash Dash);
    TStrokeDash GetBorderDash() const { return FBorderDash; }
    void SetBorderDash(TStrokeDash Dash) { FBorderDash = Dash; }
    bool GetVisibility() const { return FVisibility; }
    // True when Candidate is this primitive or lies in its subtree.
    bool IsAncestorOrSelf(const TKestGraphicPrimitive *Candidate) const;
    void SetVisibility(bool Visible);
    double GetOpacity() const { return FOpacity; }
    void SetOpacity(double Value) { FOpacity = Value; }
    void SetCursor(TCursor Cursor) { FCursor = Cursor; }
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Transparent) { FTransparent = Transparent; }
    // A window drawn inside the tree (a callout, a popup list): the live widgets of
    // primitives painted before it are masked out where it lies, so none shows through.
    bool GetCoversWidgets() const { return FCoversWidgets; }
    void SetCoversWidgets(bool Covers) { FCoversWidgets = Covers; }
    int ZIndex() const; // effective z-index
    void SetZIndex(int Value) { FZIndex = Value; }
    bool IsChildrenDrawable() const { return FChildrenDrawable; }
    void SetChildrenDrawable(bool Drawable) { FChildrenDrawable = Drawable; }
    bool IsUpdating() const { return FUpdating; }
    bool IsLeftButtonPressed() const { return FIsLeftButtonPressed; }
    bool IsLeftButtonDblClicked() const { return FIsLeftButtonDblClicked; }
    bool IsLayoutChanged() const { return FLayoutChanged; }
    void SetLayoutChanged(bool Changed) { FLayoutChanged = Changed; }

    static void SetFixedGPX(TKestGraphicPrimitive *Primitive, bool Value);
    static void SetFixedGPY(TKestGraphicPrimitive *Primitive, bool Value);
    static bool IsGPFixedX(const TKestGraphicPrimitive *Primitive);
    static bool IsGPFixedY(const TKestGraphicPrimitive *Primitive);
    static void DrawBorderPrimitive(TKestPainter &Painter, const TBrush &Brush, TStrokeDash StrokeDash,
                                    const TRect &Rect, const TRect &Clip, int BorderLeft, int BorderRight,
                                    int BorderTop, int BorderBottom);

    // --- host-related queries ----------------------------------------------------
    bool IsMouseOver() const;
    bool IsMouseOverRecursive() const;
    bool IsDragging() const;
    void SetFocus();
    TKestGraphicMask *GetMaskObject();

    // --- coordinate mapping ------------------------------------------------------
    TPoint MapToSite(const TPoint &Point) const;
    TPoint MapFromSite(const TPoint &Point) const;
    TPoint MapViewportToSite(const TPoint &Point) const;
    TPoint MapViewportFromSite(const TPoint &Point) const;
    TPoint MapToGlobal(const TPoint &Point) const;
    TPoint MapViewportToGlobal(const TPoint &Point) const;
    TPoint MapFromGlobal(const TPoint &Point) const;
    TPoint MapViewportFromGlobal(const TPoint &Point) const;
    static TRect MapPrimitiveRect(const TKestGraphicPrimitive *Primitive, const TRect &Rect, bool ToSite,
                                  bool Viewport);

    // The host's half of the paint pass: collects this subtree into PaintOrder.
    void ExecutePaint(int GX, int GY, int ParentScrollX, int ParentScrollY, double Opacity,
                      const TRect &ParentRect, TKestPaintOrder &PaintOrder);

protected:
    // Lays out each child but Skip (one laid out already in this pass).
    void UpdateChildrenLayout(const TKestGraphicPrimitive *Skip = nullptr);

    // Written through SetRect / SetRectQuietly only: the parent's child index follows them.
    TRect FRect;

private:
    // Where the children of a primitive are placed and clipped during one walk; the
    // paint collection and the hit test share it so both see the same geometry.
    struct TChildFrame
    {
        TRect Visible;          // visible part of this primitive, primitive space
        TRect Client;           // client clip (inside borders and bar bands)
        int OriginX = 0;        // client origin: top-left corner plus the borders
        int OriginY = 0;
        TKestScrollState Scroll;
    };
    TChildFrame MakeChildFrame(const TRect &Absolute, const TRect &Visible) const;
    // False when the child is invisible or wholly clipped.
    bool PlaceChild(const TChildFrame &Frame, const TKestGraphicPrimitive *Child, TRect &ChildClip,
                    int &ScrollX, int &ScrollY) const;
    // Whether Pos lies in this child's rectangle placed in its parent's Frame (no clips).
    bool ContainsInFrame(const TChildFrame &Frame, const TPoint &Pos) const;
    // Whether this child's rectangle placed in its parent's Frame meets the parent's
    // visible part (a child that does not paints nothing, nor does anything below it).
    bool MeetsFrame(const TChildFrame &Frame) const;
    int ZIndexUnder(std::optional<int> ParentZ) const;
    void CollectPaint(int GX, int GY, int ParentScrollX, int ParentScrollY, double Opacity,
                      const TRect &ParentRect, std::optional<int> ParentZ, TKestPaintOrder &PaintOrder);
    TKestGraphicPrimitive *HitTest(const TPoint &Pos, int GX, int GY, int ParentScrollX, int ParentScrollY,
                                   const TRect &Clip, std::optional<int> ParentZ, int &BestZ);
    const TKestGraphicMask &MaskForChildren() const;
    void ClearUpdatingRecursive();
    void DetachFromParent();

    // The children of a primitive with many of them by their place along one axis, so
    // the walks read only those that can meet the area walked (a header of thousands of
    // cells reads the few in view). Built at the first walk, dropped when a child is
    // added, removed or placed elsewhere.
    struct TChildIndex;
    static constexpr size_t IndexedChildren = 128;
    // Visits, in child order, every child whose rectangle placed in Frame may meet Area
    // (host primitive space): all of a primitive with few children.
    template <typename TVisit>
    void ForEachChildMeeting(const TChildFrame &Frame, const TRect &Area, TVisit &&Visit) const;
    std::vector<int> IndexedChildrenMeeting(const TChildFrame &Frame, const TRect &Area) const;
    const TChildIndex &ChildIndex() const;
    // Drops the parent's child index: this child moved, came or went.
    void ChildPlaceChanged();

    // What placing a primitive reads and writes besides FRect stands next to it: a layout
    // of thousands of cells touches one cache line of each.
    TKestGraphicPrimitive *FParent = nullptr; // not owned
    bool FUpdating = false;
    bool FVisibility = true;
    double FOpacity = 1.0;
    TCursor FCursor = crArrow;
    bool FIsLeftButtonPressed = false;
    bool FIsLeftButtonDblClicked = false;
    mutable std::unique_ptr<TKestGraphicMask> FGraphicMask; // created on first use
    bool FTransparent = false;
    bool FCoversWidgets = false;
    int FZIndex = 0;
    bool FLayoutChanged = false;
    TKestFixedState FFixedState;
    bool FMasked = false;
    bool FChildrenDrawable = true;
    TKestGraphicControl *FGraphicControl = nullptr; // not owned
    std::vector<std::unique_ptr<TKestGraphicPrimitive>> FChildrenGP;
    mutable std::unique_ptr<TChildIndex> FChildIndex; // many children only; made on demand
    int FID = 0;
    TBrush FBorderBrush{TBrushKind::Solid, 0xFF000000};
    TStrokeDash FBorderDash = TStrokeDash::Solid;
    int FBorderLeft = 0;
    int FBorderRight = 0;
    int FBorderTop = 0;
    int FBorderBottom = 0;
};

struct TKestLine;
class TKestEffects;

// Unit routines used by primitives.
TKestEffects &PrimitiveEffects(const TKestGraphicPrimitive *Primitive); // the host's fade effects
bool IsClickTarget(const TKestGraphicPrimitive *Primitive, const TPoint &Pos, TMouseButton Button,
                   TShiftState Shift);
void DrawLineSegment(TKestPainter &Painter, const TKestLine &Line);
// Clips Line to Rect (inside: Left <= x < Right, Top <= y < Bottom); False when nothing is left.
bool ClipLineToRect(TKestLine &Line, const TRect &Rect);
