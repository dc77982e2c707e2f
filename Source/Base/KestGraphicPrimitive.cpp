/*
 * Keeps a tree of rectangles in which each parent owns its children, maps points between a node
 * and the host control, collects nodes for painting and finds the one under a point. Painting
 * starts at ExecutePaint, walks down through CollectPaint and fills a TKestPaintOrder, which then
 * sorts the entries by z. HitTest makes the same descent with the same frames, clips and z rule,
 * so a change to one walk usually needs its twin in the other. For long child lists both use a
 * cached index, which has to be dropped whenever a child is added, removed, moved or changes its
 * fixed state. Borders are drawn by the line and band helpers at the end.
 */
#include "KestGraphicPrimitive.h"

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <typeinfo>

#include "KestAssert.h"
#include "KestDragDrop.h"
#include "KestGeometry.h"
#include "KestGraphicControl.h"
#include "KestLine.h"
#include "KestPainter.h"

// ---------------------------------------------------------------------------------
// TKestPaintOrder

void TKestPaintOrder::Clear()
{
    FItems.clear();
    FOrdered.clear();
}

void TKestPaintOrder::Add(int ZIndex, const TKestGraphicPaintData &Data)
{
    FItems.push_back({ZIndex, Data});
}

// Sorts the collected items in place and copies their data into FOrdered, so the returned
// reference holds until the next call or Clear. With items added as A (z 1), B (z 0) and C (z 1),
// the result is B, A, C.
const std::vector<TKestGraphicPaintData> &TKestPaintOrder::InPaintingOrder()
{
    // Stable: inside one z layer the collection (pre-order) order is the paint order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TItem &A, const TItem &B) { return A.ZIndex < B.ZIndex; });
    FOrdered.clear();
    FOrdered.reserve(FItems.size());
    for (const TItem &Item : FItems)
        FOrdered.push_back(Item.Data);
    return FOrdered;
}

// ---------------------------------------------------------------------------------
// TKestGraphicMask

TKestGraphicMask::TKestGraphicMask(TKestGraphicPrimitive *Owner, const TRect &R) : FOwner(Owner), FRect(R)
{
    // The masked flags live on the children and not in the mask, so a new mask starts by unmasking
    // every direct child of its owner.
    Clear();
}

void TKestGraphicMask::Clear()
{
    for (const auto &Child : FOwner->FChildrenGP)
        Child->FMasked = false;
}

// The flag makes PlaceChild clip GP to the mask's rectangle as well as to the visible part of its
// parent.
void TKestGraphicMask::AddGP(TKestGraphicPrimitive *GP)
{
    GP->FMasked = true;
}

void TKestGraphicMask::RemoveGP(TKestGraphicPrimitive *GP)
{
    GP->FMasked = false;
}

bool TKestGraphicMask::IsGPMasked(const TKestGraphicPrimitive *GP) const
{
    return GP->FMasked;
}

// ---------------------------------------------------------------------------------
// Construction and the tree

TKestGraphicPrimitive::TKestGraphicPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive)
    : FGraphicControl(Control)
{
    // Checked here rather than when the primitive is freed: a destructor cannot report.
    KEST_ASSERT(Control != nullptr);
    // The parent takes ownership through a unique_ptr, so a primitive built with a parent must
    // come from new and must not be freed by a second owner.
    if (ParentPrimitive)
        SetParentGP(ParentPrimitive);
}

// The host is taken from the parent. A null parent gives a null host, which the assertion in the
// other constructor reports.
TKestGraphicPrimitive::TKestGraphicPrimitive(TKestGraphicPrimitive *ParentPrimitive)
    : TKestGraphicPrimitive(ParentPrimitive ? ParentPrimitive->FGraphicControl : nullptr, ParentPrimitive)
{
}

TKestGraphicPrimitive::~TKestGraphicPrimitive()
{
    // A primitive being freed is gone for its weak references before its children go:
    // a child may ask for it (a scrollable moved under its own bar asks for the bar).
    if (FGraphicControl)
        FGraphicControl->ClearWeakRefs(this);
    // Takes this object out of the parent's list without freeing it, so that a primitive deleted
    // directly is not deleted a second time by its parent.
    DetachFromParent();
    FChildIndex.reset();
    while (!FChildrenGP.empty()) {
        std::unique_ptr<TKestGraphicPrimitive> Child = std::move(FChildrenGP.front());
        FChildrenGP.erase(FChildrenGP.begin());
        // The child has already left the list, so its link is cleared as well. Otherwise its
        // destructor would search the list for itself and fail the assertion in DetachFromParent.
        Child->FParent = nullptr;
        Child.reset();
    }
    // Runs after the children are gone, since each of them still reaches the host through its own
    // pointer and makes this same call for itself.
    if (FGraphicControl)
        FGraphicControl->ForgetPrimitive(this);
    FGraphicMask.reset();
    FGraphicControl = nullptr;
}

QString TKestGraphicPrimitive::GetClassName() const
{
    // typeid on the object gives its dynamic type, so derived classes report their own name
    // without overriding this. The demangled text is allocated with malloc, hence the free; if
    // demangling fails, the mangled name is returned.
    const char *Mangled = typeid(*this).name();
    int Status = 0;
    char *Demangled = abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status);
    const QString Name = QString::fromLatin1(Status == 0 && Demangled ? Demangled : Mangled);
    std::free(Demangled);
    return Name;
}

// Walks up from Candidate, not from this: the answer is true when this primitive is Candidate or
// lies above it. A null Candidate gives false.
bool TKestGraphicPrimitive::IsAncestorOrSelf(const TKestGraphicPrimitive *Candidate) const
{
    for (const TKestGraphicPrimitive *P = Candidate; P; P = P->FParent)
        if (P == this)
            return true;
    return false;
}

// Removes this primitive from its parent's list and hands ownership to the caller.
void TKestGraphicPrimitive::DetachFromParent()
{
    if (!FParent)
        return;
    // Searched from the last: children freed newest first (a list torn down from its end)
    // are found at once.
    auto &Siblings = FParent->FChildrenGP;
    const auto It = std::find_if(Siblings.rbegin(), Siblings.rend(),
                                 [this](const auto &Child) { return Child.get() == this; });
    KEST_ASSERT(It != Siblings.rend());
    // Gives up ownership without deleting, so erasing the emptied slot leaves the primitive alive.
    // From here the caller has to own it.
    It->release();
    // A reverse iterator's base points one element past the one it refers to, so the iterator is
    // advanced first to make base hit the found slot.
    Siblings.erase(std::next(It).base());
    // The index stores positions in the child list, and those after the erased slot have just
    // shifted.
    FParent->FChildIndex.reset();
    FParent = nullptr;
}

// Moves this primitive to the end of Parent's list, which puts it above its siblings of equal z.
// With a null Parent it is merely detached, and the caller then owns it.
void TKestGraphicPrimitive::SetParentGP(TKestGraphicPrimitive *Parent)
{
    if (Parent == FParent)
        return;
    // Moving into the own subtree would make a cycle; another host's tree is not
    // supported because the host reference never changes.
    KEST_ASSERT(Parent == nullptr || !IsAncestorOrSelf(Parent));
    KEST_ASSERT(Parent == nullptr || Parent->FGraphicControl == FGraphicControl);
    DetachFromParent();
    if (!Parent)
        return;
    // Not among Parent's children: a child's parent is the one whose list holds it, and
    // that was not Parent (checking the list would make adding n children cost n^2).
    // A root that becomes a child is no longer owned by the host.
    if (FGraphicControl && FGraphicControl->FRootGP.get() == this)
        FGraphicControl->FRootGP.release();
    if (Parent->FChildrenGP.capacity() == 0)
        Parent->FChildrenGP.reserve(5);
    Parent->FChildrenGP.emplace_back(this);
    Parent->FChildIndex.reset();
    FParent = Parent;
}

// ---------------------------------------------------------------------------------
// Virtual operations: base behaviour

TRect TKestGraphicPrimitive::ViewRect() const
{
    return FRect;
}

TCursor TKestGraphicPrimitive::GetCursor() const
{
    return FCursor;
}

// R is in this primitive's own coordinates. Mapping to the site just shifts, so it is enough to
// map the corner and keep the width and height.
void TKestGraphicPrimitive::Update(const TRect &R)
{
    if (!FGraphicControl)
        return;
    const TPoint P = MapToSite(R.TopLeft());
    FGraphicControl->InvalidateControlRect(RectFromBounds(P.X, P.Y, R.Width(), R.Height()));
}

void TKestGraphicPrimitive::Update()
{
    // Repeated calls collapse into one invalidation until the flag is cleared, which
    // RectChangedEvent, SetVisibility and ClearUpdatingRecursive do. Update with a rectangle
    // neither reads nor sets the flag.
    if (FUpdating)
        return;
    FUpdating = true;
    Update(TRect(0, 0, GetWidth(), GetHeight()));
}

void TKestGraphicPrimitive::UpdateLayout()
{
    UpdateChildrenLayout();
}

void TKestGraphicPrimitive::UpdateChildrenLayout(const TKestGraphicPrimitive *Skip)
{
    // By index: a child's layout may add or remove children of this primitive.
    for (size_t I = 0; I < FChildrenGP.size(); ++I)
        if (FChildrenGP[I].get() != Skip)
            FChildrenGP[I]->UpdateLayout();
}

bool TKestGraphicPrimitive::IsScrollable() const
{
    return false;
}

TSize TKestGraphicPrimitive::SizeHint()
{
    return {50, 10};
}

void TKestGraphicPrimitive::PaintEvent(TKestPainter &Painter)
{
}

void TKestGraphicPrimitive::RectChangedEvent(const TRect &Rect)
{
    // After a move or resize the area invalidated earlier no longer fits, so the next Update must
    // get through. An override that does not call this base version leaves the flag as it was.
    FUpdating = false;
}

void TKestGraphicPrimitive::MouseWheelEvent(const TPoint &Pos, TShiftState Shift, int WheelDelta, bool &Handled)
{
}

void TKestGraphicPrimitive::FocusInEvent()
{
}

void TKestGraphicPrimitive::FocusOutEvent()
{
}

void TKestGraphicPrimitive::MouseMoveEvent(const TPoint &Pos, TShiftState Shift)
{
}

void TKestGraphicPrimitive::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
}

void TKestGraphicPrimitive::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
}

void TKestGraphicPrimitive::MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
}

void TKestGraphicPrimitive::MouseEnterEvent(const TPoint &Pos)
{
}

void TKestGraphicPrimitive::MouseLeaveEvent()
{
}

void TKestGraphicPrimitive::KeyDownEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift)
{
}

void TKestGraphicPrimitive::KeyUpEvent(uint16_t &Key, char16_t &KeyChar, TShiftState Shift)
{
}

bool TKestGraphicPrimitive::IsDragDropSource(const TPoint &Pos)
{
    return false;
}

void TKestGraphicPrimitive::DragDropStartedEvent()
{
}

bool TKestGraphicPrimitive::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    return false;
}

void TKestGraphicPrimitive::DropEvent(const TPoint &Pos, TKestDragDropObject *DragObject, TKestGraphicControl *Control)
{
    KEST_ASSERT(DragObject != nullptr);
}

void TKestGraphicPrimitive::DragDropFinishedEvent()
{
}

// Passes an unhandled request up the tree until an override deals with it. Pos is handed on
// unchanged, so an ancestor receives it in the coordinates of the primitive first asked. An
// override stops the climb by not calling the base.
void TKestGraphicPrimitive::ContextMenuEvent(const TPoint &Pos, const TPoint &ScreenPos)
{
    if (FParent)
        FParent->ContextMenuEvent(Pos, ScreenPos);
}

// The children hear of a style change through this base version, so an override has to call it or
// its subtree is left out.
void TKestGraphicPrimitive::StyleChangedEvent()
{
    for (size_t I = 0; I < FChildrenGP.size(); ++I)
        FChildrenGP[I]->StyleChangedEvent();
}

void TKestGraphicPrimitive::PaintBorder(TKestPainter &Painter)
{
    const TRect R(0, 0, GetWidth(), GetHeight());
    DrawBorderPrimitive(Painter, FBorderBrush, FBorderDash, R, R, FBorderLeft, FBorderRight, FBorderTop,
                        FBorderBottom);
}

std::unique_ptr<TKestDragDropObject> TKestGraphicPrimitive::CreateDragDropObject(const TPoint &Pos)
{
    return nullptr;
}

bool TKestGraphicPrimitive::NeedsClip() const
{
    return false;
}

TKestScrollState TKestGraphicPrimitive::ScrollState() const
{
    return {};
}

// ---------------------------------------------------------------------------------
// Geometry and appearance

void TKestGraphicPrimitive::SetRect(const TRect &Rect)
{
    // Setting an equal rectangle raises no RectChangedEvent, which also ends layout passes that
    // set the same place again.
    if (Rect == FRect)
        return;
    FRect = Rect;
    // Dropped before the event, so that a handler which hit-tests or paints the siblings already
    // finds this primitive in its new place.
    ChildPlaceChanged();
    RectChangedEvent(FRect);
}

void TKestGraphicPrimitive::SetLeft(int Left)
{
    if (Left != FRect.Left)
        SetRect(FRect.Offsetted(Left - FRect.Left, 0));
}

void TKestGraphicPrimitive::SetTop(int Top)
{
    if (Top != FRect.Top)
        SetRect(FRect.Offsetted(0, Top - FRect.Top));
}

void TKestGraphicPrimitive::SetWidth(int Width)
{
    TRect R = FRect;
    R.SetWidth(Width);
    SetRect(R);
}

void TKestGraphicPrimitive::SetHeight(int Height)
{
    TRect R = FRect;
    R.SetHeight(Height);
    SetRect(R);
}

// The area inside the borders in own coordinates. A primitive of 100 by 40 with a border of 2 on
// each side gives (2, 2, 98, 38).
TRect TKestGraphicPrimitive::BoundedRect() const
{
    return {FBorderLeft, FBorderTop, GetWidth() - FBorderRight, GetHeight() - FBorderBottom};
}

void TKestGraphicPrimitive::SetBorder(int Width)
{
    SetBorder(Width, Width, Width, Width);
}

void TKestGraphicPrimitive::SetBorder(int Left, int Right, int Top, int Bottom)
{
    FBorderLeft = Left;
    FBorderRight = Right;
    FBorderTop = Top;
    FBorderBottom = Bottom;
}

void TKestGraphicPrimitive::SetBorderBrush(const TBrush &Brush, TStrokeDash Dash)
{
    // Layouts set the same brush again and again: comparing is cheaper than copying.
    if (!(FBorderBrush == Brush))
        FBorderBrush = Brush;
    FBorderDash = Dash;
}

void TKestGraphicPrimitive::SetVisibility(bool Visible)
{
    // The parent's child index stays valid, because it holds hidden children too and the walks
    // test visibility at each visit. This call does not repaint by itself.
    FVisibility = Visible;
    FUpdating = false;
}

// A positive own z wins outright; zero or less means one above the parent, and a primitive without
// a parent uses its value as it is. With a root at 0, an unset child gets 1 and its unset child 2;
// setting the child to 10 moves the grandchild to 11.
int TKestGraphicPrimitive::ZIndexUnder(std::optional<int> ParentZ) const
{
    if (FZIndex > 0)
        return FZIndex;
    return ParentZ ? *ParentZ + 1 : FZIndex;
}

// The same rule as ZIndexUnder, but climbing the parents for the answer. The tree walks pass the
// parent's z down instead, so that they need not climb again at each node.
int TKestGraphicPrimitive::ZIndex() const
{
    if (FZIndex > 0)
        return FZIndex;
    return FParent ? FParent->ZIndex() + 1 : FZIndex;
}

void TKestGraphicPrimitive::SetFixedGPX(TKestGraphicPrimitive *Primitive, bool Value)
{
    Primitive->FFixedState.X = Value;
    // The index lists children that ignore the scroll separately, so changing this state can move
    // the child from one list to the other.
    Primitive->ChildPlaceChanged();
}

void TKestGraphicPrimitive::SetFixedGPY(TKestGraphicPrimitive *Primitive, bool Value)
{
    Primitive->FFixedState.Y = Value;
    Primitive->ChildPlaceChanged();
}

bool TKestGraphicPrimitive::IsGPFixedX(const TKestGraphicPrimitive *Primitive)
{
    return Primitive->FFixedState.X;
}

bool TKestGraphicPrimitive::IsGPFixedY(const TKestGraphicPrimitive *Primitive)
{
    return Primitive->FFixedState.Y;
}

// ---------------------------------------------------------------------------------
// Host-related queries

bool TKestGraphicPrimitive::IsMouseOver() const
{
    return FGraphicControl && FGraphicControl->GetOverGP() == this;
}

bool TKestGraphicPrimitive::IsMouseOverRecursive() const
{
    // True as well when the mouse is over a descendant, whereas IsMouseOver asks for this very
    // primitive.
    return FGraphicControl && IsAncestorOrSelf(FGraphicControl->GetOverGP());
}

// A drag that is merely being prepared does not count, even though its drag object may already
// name this primitive as its source.
bool TKestGraphicPrimitive::IsDragging() const
{
    if (!FGraphicControl)
        return false;
    const TKestDragDropObject *Drag = FGraphicControl->GetDragDropObject();
    return Drag && Drag->GetSource() == this
        && FGraphicControl->DragDropState() == TKestDragDropState::dragActive;
}

void TKestGraphicPrimitive::SetFocus()
{
    if (FGraphicControl)
        FGraphicControl->SetFocusGP(this, 0);
}

TKestGraphicMask *TKestGraphicPrimitive::GetMaskObject()
{
    // Created at first use with the size the primitive has at that moment. Creating it also
    // unmasks the children, so masks have to be filled after this call.
    if (!FGraphicMask)
        FGraphicMask = std::make_unique<TKestGraphicMask>(this, TRect(0, 0, GetWidth(), GetHeight()));
    return FGraphicMask.get();
}

const TKestGraphicMask &TKestGraphicPrimitive::MaskForChildren() const
{
    return *const_cast<TKestGraphicPrimitive *>(this)->GetMaskObject();
}

void TKestGraphicPrimitive::ClearUpdatingRecursive()
{
    FUpdating = false;
    for (const auto &Child : FChildrenGP)
        Child->ClearUpdatingRecursive();
}

// ---------------------------------------------------------------------------------
// Coordinate mapping

TRect TKestGraphicPrimitive::MapPrimitiveRect(const TKestGraphicPrimitive *Primitive, const TRect &Rect,
                                              bool ToSite, bool Viewport)
{
    // The same steps serve both directions: each is a plain shift, so turning the sign undoes it.
    // Rect must already include the primitive's own position, which the callers add or subtract.
    const int Sign = ToSite ? 1 : -1;
    TRect R = Rect;
    // For viewport mapping the point lies in the primitive's own scrolled content, so its own
    // scroll counts too. The loop below handles just the scrolls of its ancestors.
    if (Viewport && Primitive->IsScrollable()) {
        const TKestScrollState S = Primitive->ScrollState();
        R.Offset(-Sign * S.ScrollX, -Sign * S.ScrollY);
    }
    // Example: a child at (5, 40) in a root at (10, 20) with border 1, scrolled down by 30. Its
    // corner starts as (5, 40), becomes (16, 61) with the parent's place and border, and (16, 31)
    // after the scroll.
    for (const TKestGraphicPrimitive *C = Primitive; C->FParent; C = C->FParent) {
        const TKestGraphicPrimitive *P = C->FParent;
        R.Offset(Sign * (P->FRect.Left + P->FBorderLeft), Sign * (P->FRect.Top + P->FBorderTop));
        if (P->IsScrollable()) {
            const TKestScrollState S = P->ScrollState();
            // Whether a scroll applies is decided by the child on the path, per axis. A fixed
            // child ignores the scroll of its direct parent but still moves with the scrolls
            // further up.
            R.Offset(-Sign * (C->FFixedState.X ? 0 : S.ScrollX), -Sign * (C->FFixedState.Y ? 0 : S.ScrollY));
        }
    }
    return R;
}

TPoint TKestGraphicPrimitive::MapToSite(const TPoint &Point) const
{
    const TPoint P = FRect.TopLeft() + Point;
    return MapPrimitiveRect(this, TRect(P, P), true, false).TopLeft();
}

TPoint TKestGraphicPrimitive::MapFromSite(const TPoint &Point) const
{
    const TPoint P = Point - FRect.TopLeft();
    return MapPrimitiveRect(this, RectFromBounds(P.X, P.Y, 1, 1), false, false).TopLeft();
}

TPoint TKestGraphicPrimitive::MapViewportToSite(const TPoint &Point) const
{
    const TPoint P = FRect.TopLeft() + Point;
    return MapPrimitiveRect(this, TRect(P, P), true, true).TopLeft();
}

TPoint TKestGraphicPrimitive::MapViewportFromSite(const TPoint &Point) const
{
    const TPoint P = Point - FRect.TopLeft();
    return MapPrimitiveRect(this, RectFromBounds(P.X, P.Y, 1, 1), false, true).TopLeft();
}

namespace {

TPoint SiteToGlobal(const TKestGraphicControl *Control, const TPoint &Site)
{
    if (!Control)
        return Site;
    // Site points are device pixels while Qt maps logical ones, so the scale is taken out before
    // mapGlobal and put back in GlobalToSite. The rounding can cost a pixel on a round trip: at
    // scale 2 in a window at the screen origin, x 31 becomes 15.5, then 16, and returns as 32.
    const TPointF Logical = UnscalePoint(Site, Control->GetControlScale());
    const QPointF Global = Control->mapToGlobal(Logical.ToQPointF());
    return {RoundHalfEven(Global.x()), RoundHalfEven(Global.y())};
}

TPoint GlobalToSite(const TKestGraphicControl *Control, const TPoint &Global)
{
    if (!Control)
        return Global;
    const QPointF Local = Control->mapFromGlobal(QPointF(Global.X, Global.Y));
    return ScalePoint(TPointF::FromQPointF(Local), Control->GetControlScale());
}

} // namespace

TPoint TKestGraphicPrimitive::MapToGlobal(const TPoint &Point) const
{
    return SiteToGlobal(FGraphicControl, MapToSite(Point));
}

TPoint TKestGraphicPrimitive::MapViewportToGlobal(const TPoint &Point) const
{
    return SiteToGlobal(FGraphicControl, MapViewportToSite(Point));
}

TPoint TKestGraphicPrimitive::MapFromGlobal(const TPoint &Point) const
{
    return MapFromSite(GlobalToSite(FGraphicControl, Point));
}

TPoint TKestGraphicPrimitive::MapViewportFromGlobal(const TPoint &Point) const
{
    return MapViewportFromSite(GlobalToSite(FGraphicControl, Point));
}

// ---------------------------------------------------------------------------------
// Tree walks: paint collection and hit testing

TKestGraphicPrimitive::TChildFrame TKestGraphicPrimitive::MakeChildFrame(const TRect &Absolute,
                                                                         const TRect &Visible) const
{
    // Gathers once what all children of a node share, so each child is placed without asking for
    // the scroll state again. Absolute is the node's full rectangle on the site, Visible the part
    // its ancestors leave uncut.
    TChildFrame Frame;
    Frame.Visible = Visible;
    Frame.OriginX = Absolute.Left + FBorderLeft;
    Frame.OriginY = Absolute.Top + FBorderTop;
    if (IsScrollable())
        Frame.Scroll = ScrollState();
    // Read after the scroll state, because the bars reduce the client area. With Absolute (0, 0,
    // 100, 80), border 1 and a vertical bar of 15, children are clipped to (1, 1, 84, 79).
    Frame.Client = TRect(Absolute.Left + FBorderLeft, Absolute.Top + FBorderTop,
                         Absolute.Right - (FBorderRight + Frame.Scroll.VerticalBarWidth),
                         Absolute.Bottom - (FBorderBottom + Frame.Scroll.HorizontalBarHeight));
    return Frame;
}

// A cheap first test by position alone. It ignores clips, so a true result still has to pass
// PlaceChild and the child's own HitTest.
bool TKestGraphicPrimitive::ContainsInFrame(const TChildFrame &Frame, const TPoint &Pos) const
{
    const int SX = FFixedState.X ? 0 : Frame.Scroll.ScrollX;
    const int SY = FFixedState.Y ? 0 : Frame.Scroll.ScrollY;
    return FRect.Offsetted(Frame.OriginX - SX, Frame.OriginY - SY).Contains(Pos);
}

bool TKestGraphicPrimitive::MeetsFrame(const TChildFrame &Frame) const
{
    const int SX = FFixedState.X ? 0 : Frame.Scroll.ScrollX;
    const int SY = FFixedState.Y ? 0 : Frame.Scroll.ScrollY;
    return !TRect::Intersect(FRect.Offsetted(Frame.OriginX - SX, Frame.OriginY - SY), Frame.Visible).IsEmpty();
}

// Works out the clip and scroll to hand to Child, or returns false when nothing in its subtree can
// show. The output values are meant for use after a true result; on an early return some of them
// are not set.
bool TKestGraphicPrimitive::PlaceChild(const TChildFrame &Frame, const TKestGraphicPrimitive *Child,
                                       TRect &ChildClip, int &ScrollX, int &ScrollY) const
{
    if (!Child->FVisibility)
        return false;
    TRect Base = Frame.Visible;
    // The mask's rectangle is placed at the frame's origin without the scroll, so it stays put
    // while masked children scroll beneath it.
    if (Child->FMasked)
        Base = TRect::Intersect(MaskForChildren().GetRect().Offsetted(Frame.OriginX, Frame.OriginY), Frame.Visible);
    TRect Client = Frame.Client;
    // The bars lie outside the client clip of the other children.
    if (Child == Frame.Scroll.VerticalBar)
        Client.Right += Frame.Scroll.VerticalBarWidth;
    else if (Child == Frame.Scroll.HorizontalBar)
        Client.Bottom += Frame.Scroll.HorizontalBarHeight;
    ChildClip = TRect::Intersect(Client, Base);
    if (ChildClip.IsEmpty())
        return false;
    ScrollX = Child->FFixedState.X ? 0 : Frame.Scroll.ScrollX;
    ScrollY = Child->FFixedState.Y ? 0 : Frame.Scroll.ScrollY;
    return true;
}

// A sorted list of where the children start along the axis of their larger spread, with
// the furthest end reached up to each of them: the children that can meet a span
// [Lo, Hi) are those from the first whose reach passes Lo to the last that starts before
// Hi. Children not scrolled along the axis stand wherever the scroll leaves them: they are
// always read.
struct TKestGraphicPrimitive::TChildIndex
{
    bool Vertical = false;
    std::vector<int> Unscrolled; // child indexes
    std::vector<int> Order;      // child indexes by start
    std::vector<int> Starts;     // their starts
    // Never decreases from one entry to the next, which is what allows a binary search in it.
    // Children covering 0 to 10, 5 to 50 and 20 to 30 give the reaches 10, 50, 50.
    std::vector<int> Reach;      // the furthest end among Order[0..i]
};

void TKestGraphicPrimitive::ChildPlaceChanged()
{
    // It is the parent that holds the index this primitive is listed in; its own index covers its
    // children, whose places are relative and have not changed.
    if (FParent)
        FParent->FChildIndex.reset();
}

const TKestGraphicPrimitive::TChildIndex &TKestGraphicPrimitive::ChildIndex() const
{
    // Built on demand and kept until something resets it. Code that changes a child's rectangle,
    // fixed state or list position without a reset would leave the walks with stale places.
    if (FChildIndex)
        return *FChildIndex;
    auto Index = std::make_unique<TChildIndex>();
    int MinX = INT_MAX, MaxX = INT_MIN, MinY = INT_MAX, MaxY = INT_MIN;
    for (const auto &Child : FChildrenGP) {
        MinX = std::min(MinX, Child->FRect.Left);
        MaxX = std::max(MaxX, Child->FRect.Right);
        MinY = std::min(MinY, Child->FRect.Top);
        MaxY = std::max(MaxY, Child->FRect.Bottom);
    }
    // The widening to 64 bits keeps the differences from overflowing when children lie near both
    // ends of the int range. A tie chooses the horizontal axis.
    Index->Vertical = int64_t(MaxY) - MinY > int64_t(MaxX) - MinX;
    const bool Vertical = Index->Vertical;
    std::vector<std::pair<int, int>> Placed; // start, child index
    Placed.reserve(FChildrenGP.size());
    for (size_t I = 0; I < FChildrenGP.size(); ++I) {
        const TKestGraphicPrimitive &Child = *FChildrenGP[I];
        if (Vertical ? Child.FFixedState.Y : Child.FFixedState.X)
            Index->Unscrolled.push_back(int(I));
        else
            Placed.emplace_back(Vertical ? Child.FRect.Top : Child.FRect.Left, int(I));
    }
    // Children laid out in their list order need no sort.
    if (!std::is_sorted(Placed.begin(), Placed.end()))
        std::sort(Placed.begin(), Placed.end());
    Index->Order.reserve(Placed.size());
    Index->Starts.reserve(Placed.size());
    Index->Reach.reserve(Placed.size());
    int Reach = INT_MIN;
    for (const auto &[Start, Child] : Placed) {
        const TRect &R = FChildrenGP[size_t(Child)]->FRect;
        Reach = std::max(Reach, Vertical ? R.Bottom : R.Right);
        Index->Order.push_back(Child);
        Index->Starts.push_back(Start);
        Index->Reach.push_back(Reach);
    }
    FChildIndex = std::move(Index);
    return *FChildIndex;
}

// Returns candidates, not exact matches: only one axis is tested, unscrolled children are always
// included, and a long child lets later short ones through. Visitors must therefore still check
// each child.
std::vector<int> TKestGraphicPrimitive::IndexedChildrenMeeting(const TChildFrame &Frame, const TRect &Area) const
{
    const TChildIndex &Index = ChildIndex();
    // The area in the children's own coordinates along the axis.
    const int Shift = Index.Vertical ? Frame.Scroll.ScrollY - Frame.OriginY : Frame.Scroll.ScrollX - Frame.OriginX;
    // Children are drawn at start + origin - scroll, so the area goes the opposite way. With
    // origin 10 and scroll 200, an area from 10 to 110 becomes the span 200 to 300 in the
    // children's coordinates.
    const int Lo = (Index.Vertical ? Area.Top : Area.Left) + Shift;
    const int Hi = (Index.Vertical ? Area.Bottom : Area.Right) + Shift;
    // For children covering 0 to 10, 5 to 50 and 20 to 30 and the span 40 to 45, all three start
    // before 45, and the first reach above 40 is the second. The second and third are returned,
    // though the third ends at 30.
    const auto Last = std::lower_bound(Index.Starts.begin(), Index.Starts.end(), Hi);
    const auto End = Index.Reach.begin() + (Last - Index.Starts.begin());
    const auto First = std::upper_bound(Index.Reach.begin(), End, Lo);
    std::vector<int> Result = Index.Unscrolled;
    Result.insert(Result.end(), Index.Order.begin() + (First - Index.Reach.begin()),
                  Index.Order.begin() + (End - Index.Reach.begin()));
    // The walks keep the children's order: it decides between equal z-indexes.
    std::sort(Result.begin(), Result.end());
    return Result;
}

// Below the IndexedChildren limit every child is visited and Area is ignored, so Visit has to do
// its own tests. It must not add or remove children of this primitive, since both loops read the
// list while it runs.
template <typename TVisit>
void TKestGraphicPrimitive::ForEachChildMeeting(const TChildFrame &Frame, const TRect &Area, TVisit &&Visit) const
{
    if (FChildrenGP.size() < IndexedChildren) {
        for (const auto &Child : FChildrenGP)
            Visit(Child.get());
        return;
    }
    for (const int I : IndexedChildrenMeeting(Frame, Area))
        Visit(FChildrenGP[size_t(I)].get());
}

void TKestGraphicPrimitive::ExecutePaint(int GX, int GY, int ParentScrollX, int ParentScrollY, double Opacity,
                                         const TRect &ParentRect, TKestPaintOrder &PaintOrder)
{
    // The parent's z is found by climbing once here, which lets painting start at a node in the
    // middle of the tree with the same z it has in a full pass.
    const std::optional<int> ParentZ = FParent ? std::optional<int>(FParent->ZIndex()) : std::nullopt;
    CollectPaint(GX, GY, ParentScrollX, ParentScrollY, Opacity, ParentRect, ParentZ, PaintOrder);
}

void TKestGraphicPrimitive::CollectPaint(int GX, int GY, int ParentScrollX, int ParentScrollY, double Opacity,
                                         const TRect &ParentRect, std::optional<int> ParentZ,
                                         TKestPaintOrder &PaintOrder)
{
    if (!FVisibility)
        return;
    const TRect R = FRect.Offsetted(GX - ParentScrollX, GY - ParentScrollY);
    // A child is cut by its parent's clip whatever its z, and an empty result ends the walk for
    // the whole subtree.
    const TRect V = TRect::Intersect(ParentRect, R);
    if (V.IsEmpty())
        return;
    TKestGraphicPaintData Data;
    Data.GP = this;
    // Opacity multiplies down the tree: a node at 0.5 inside a parent at 0.5 is recorded with
    // 0.25.
    Data.Opacity = Opacity * FOpacity;
    Data.GX = R.Left;
    Data.GY = R.Top;
    Data.Clip = V;
    const int Z = ZIndexUnder(ParentZ);
    // Added before the children, so that a parent comes first among entries of equal z and the
    // stable sort keeps it below them.
    PaintOrder.Add(Z, Data);
    if (!FChildrenDrawable)
        return;
    const TChildFrame Frame = MakeChildFrame(R, V);
    ForEachChildMeeting(Frame, Frame.Visible, [&](TKestGraphicPrimitive *Child) {
        // Most children of a long list lie outside the view: rejected before their clips.
        if (!Child->FVisibility || !Child->MeetsFrame(Frame))
            return;
        TRect ChildClip;
        int SX = 0, SY = 0;
        if (PlaceChild(Frame, Child, ChildClip, SX, SY))
            Child->CollectPaint(Frame.OriginX, Frame.OriginY, SX, SY, Data.Opacity, ChildClip, Z, PaintOrder);
    });
}

// Returns the topmost primitive of this subtree at Pos, or null when none reaches BestZ. BestZ is
// shared by the whole walk, so the caller has to start it no higher than the lowest z that should
// be found.
TKestGraphicPrimitive *TKestGraphicPrimitive::HitTest(const TPoint &Pos, int GX, int GY, int ParentScrollX,
                                                      int ParentScrollY, const TRect &Clip,
                                                      std::optional<int> ParentZ, int &BestZ)
{
    const TRect R = FRect.Offsetted(GX - ParentScrollX, GY - ParentScrollY);
    const TRect V = TRect::Intersect(Clip, R);
    // A transparent primitive hides its whole subtree from the search, not just itself.
    if (!FVisibility || FTransparent || !V.Contains(Pos))
        return nullptr;
    TKestGraphicPrimitive *Result = nullptr;
    const int Z = ZIndexUnder(ParentZ);
    // Equality counts because the later of two equal entries is painted on top. If overlapping
    // siblings both have z 3, the second replaces the first.
    if (Z >= BestZ) {
        Result = this;
        BestZ = Z;
    }
    if (FChildrenGP.empty())
        return Result;
    const TChildFrame Frame = MakeChildFrame(R, V);
    // A one-pixel area stands for the point, because the index looks for children that meet a
    // half-open span.
    ForEachChildMeeting(Frame, TRect(Pos.X, Pos.Y, Pos.X + 1, Pos.Y + 1), [&](TKestGraphicPrimitive *Child) {
        // Most children do not contain the point: reject them before computing clips.
        if (!Child->FVisibility || Child->FTransparent || !Child->ContainsInFrame(Frame, Pos))
            return;
        TRect ChildClip;
        int SX = 0, SY = 0;
        if (!PlaceChild(Frame, Child, ChildClip, SX, SY))
            return;
        // A hit comes back only if that subtree matched or beat the best z so far, so it may
        // replace the earlier result without another comparison.
        if (TKestGraphicPrimitive *Hit = Child->HitTest(Pos, Frame.OriginX, Frame.OriginY, SX, SY, ChildClip, Z, BestZ))
            Result = Hit;
    });
    return Result;
}

// ---------------------------------------------------------------------------------
// Borders and lines

namespace {

// The pixels a border line of width W stands for: the line's own pixels and the W - 1
// after them across and along it, so the four lines tile the border bands exactly.
TRect BorderBand(const TKestLine &Line, int W, const TRect &Clip)
{
    // A left border line from (0, 0) to (0, 48) with W 2 gives the band (0, 0, 2, 50), the full
    // height of a rectangle 50 high.
    const TRect Band(std::min(Line.P1.X, Line.P2.X), std::min(Line.P1.Y, Line.P2.Y),
                     std::max(Line.P1.X, Line.P2.X) + W, std::max(Line.P1.Y, Line.P2.Y) + W);
    return TRect::Intersect(Band, Clip);
}

} // namespace

// A solid border is filled band by band, so it covers exactly its W pixels along the
// whole edge at any width; a dashed one is stroked along the same band.
void TKestGraphicPrimitive::DrawBorderPrimitive(TKestPainter &Painter, const TBrush &Brush, TStrokeDash StrokeDash,
                                                const TRect &Rect, const TRect &Clip, int BorderLeft,
                                                int BorderRight, int BorderTop, int BorderBottom)
{
    const int L = Rect.Left, T = Rect.Top, W = Rect.Width(), H = Rect.Height();
    struct TSide
    {
        int Width;
        TKestLine Line;
        bool Horizontal;
    };
    // Each line stops its own width short of the far corner, since BorderBand adds that width back
    // at the end.
    const TSide Sides[] = {
        {BorderLeft, TKestLine(L, T, L, T + H - BorderLeft), false},
        {BorderRight, TKestLine(L + W - BorderRight, T, L + W - BorderRight, T + H - BorderRight), false},
        {BorderTop, TKestLine(L, T, L + W - BorderTop, T), true},
        {BorderBottom, TKestLine(L, T + H - BorderBottom, L + W - BorderBottom, T + H - BorderBottom), true},
    };
    // All sides share brush and dash, so the pen is set at most once, and not at all for solid
    // borders. The thickness differs by side and is set each time.
    bool PenSet = false;
    for (const TSide &Side : Sides) {
        if (Side.Width <= 0)
            continue;
        TKestLine Line = Side.Line;
        // Clips a copy and skips the side if nothing is left. The clipped line may end on the
        // exclusive edge, and BorderBand then trims the widened band to Clip.
        if (!ClipLineToRect(Line, Clip))
            continue;
        const TRect Band = BorderBand(Line, Side.Width, Clip);
        if (Band.IsEmpty())
            continue;
        if (StrokeDash == TStrokeDash::Solid) {
            Painter.FillRect(Band, Brush);
            continue;
        }
        if (!PenSet) {
            Painter.SetPenBrush(Brush);
            Painter.SetPenDash(StrokeDash);
            PenSet = true;
        }
        Painter.SetPenThickness(Side.Width);
        // The painter moves a line half its thickness right and down: across the line that
        // fills the band, along it the line starts that much earlier, so that its dashes
        // begin and end with the band as the solid fill does.
        const int Back = Side.Width / 2;
        DrawLineSegment(Painter, Side.Horizontal
                                     ? TKestLine(Band.Left - Back, Band.Top, Band.Right - Back, Band.Top)
                                     : TKestLine(Band.Left, Band.Top - Back, Band.Left, Band.Bottom - Back));
    }
}

// Meant for a release handler to decide whether it completes a click. It needs the left button, no
// double-click state, no active or earlier drag under this press, and the mouse over this very
// primitive rather than a child. Pos plays no part in the answer.
bool IsClickTarget(const TKestGraphicPrimitive *Primitive, const TPoint &Pos, TMouseButton Button,
                   TShiftState Shift)
{
    const TKestGraphicControl *Control = Primitive->GraphicControl();
    return Control && Control->DragDropState() != TKestDragDropState::dragActive && !Control->IsPressDragged() &&
           Button == TMouseButton::mbLeft && !Shift.Contains(TShiftStateItem::ssDouble) &&
           Control->GetOverGP() == Primitive;
}

// Primitive must still have its host, as the pointer is used without a check.
TKestEffects &PrimitiveEffects(const TKestGraphicPrimitive *Primitive)
{
    return Primitive->GraphicControl()->Effects();
}

void DrawLineSegment(TKestPainter &Painter, const TKestLine &Line)
{
    Painter.DrawLine(Line.P1, Line.P2);
}

// Segment clipping against the closed rectangle (Liang-Barsky), so the result may end
// on the Right or Bottom edge. A segment with both ends inside is kept unchanged; one
// that only touches the Right or Bottom edge from outside is dropped.
bool ClipLineToRect(TKestLine &Line, const TRect &Rect)
{
    if (Rect.Contains(Line.P1) && Rect.Contains(Line.P2))
        return true;
    const double X1 = Line.P1.X, Y1 = Line.P1.Y;
    const double DX = Line.P2.X - X1, DY = Line.P2.Y - Y1;
    double T0 = 0.0, T1 = 1.0;
    // Each pair: P * t <= Q must hold for the part of the segment kept.
    const double P[4] = {-DX, DX, -DY, DY};
    // For the rectangle (0, 0, 10, 10) and a line from (-10, 5) to (20, 5), the left edge gives t
    // = 10/30 and the right edge t = 20/30, so the kept part is (0, 5) to (10, 5).
    const double Q[4] = {X1 - Rect.Left, Rect.Right - X1, Y1 - Rect.Top, Rect.Bottom - Y1};
    bool Visible = !Rect.IsEmpty();
    for (int I = 0; I < 4 && Visible; ++I) {
        // The segment runs parallel to this edge, so there is nothing to divide by: it is either
        // on the inner side for its whole length or entirely out.
        if (P[I] == 0.0) {
            Visible = Q[I] >= 0.0;
            continue;
        }
        const double T = Q[I] / P[I];
        // A negative P means the segment enters across this edge and raises the start; a positive
        // one means it leaves and lowers the end. Once the start passes the end, nothing remains.
        if (P[I] < 0.0)
            T0 = std::max(T0, T);
        else
            T1 = std::min(T1, T);
        Visible = T0 <= T1;
    }
    if (Visible) {
        // Reject what lies only on the exclusive Right or Bottom edge.
        const double MidX = X1 + DX * (T0 + T1) / 2, MidY = Y1 + DY * (T0 + T1) / 2;
        // The middle of the kept part decides: if it lies on an exclusive edge, the whole part
        // does, as a straight segment inside the closed rectangle cannot touch that edge at its
        // middle otherwise.
        Visible = MidX >= Rect.Left && MidX < Rect.Right && MidY >= Rect.Top && MidY < Rect.Bottom;
    }
    if (!Visible) {
        // A rejected line is overwritten with a default one, so a caller that needs the original
        // has to pass a copy.
        Line = TKestLine();
        return false;
    }
    Line = TKestLine(RoundHalfEven(X1 + DX * T0), RoundHalfEven(Y1 + DY * T0), RoundHalfEven(X1 + DX * T1),
                     RoundHalfEven(Y1 + DY * T1));
    return true;
}
