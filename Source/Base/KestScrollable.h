#pragma once

// TKestScrollableGraphicPrimitive: a primitive whose content (the view, FViewSize) can be
// larger than its rectangle. It keeps two scroll offsets and, per axis, an overflow mode
// and a scroll-bar primitive. The tree shifts the children by the offsets (ScrollState),
// except on the axes they are fixed on, and keeps the bar bands out of the other
// children's clip.
//
// Bar decision per axis (UpdateScrollBars), with (w, h) = MinBoundedSize, (cx, cy) the view
// size and T the other bar's thickness:
//   gsoVisible -> shown; gsoNone -> hidden (no bar); gsoAuto: cx <= w -> hidden,
//   cx > w + T -> shown, otherwise undecided.
//   Both undecided -> both hidden; one undecided -> the other axis's decision.

#include <QScrollBar>

#include <functional>

#include "KestEmbedPrimitive.h"
#include "KestGraphicControl.h"

// The hosted scroll bar: values are device pixels of content, from Min to Max; the
// viewport size (page step) stays 0 unless set.
class TKestGraphicScrollBar : public QScrollBar
{
public:
    explicit TKestGraphicScrollBar(QWidget *Parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    double Value() const { return value(); }
    int ViewportSize() const { return pageStep(); }
    int SmallChange() const { return singleStep(); }
    void SetMin(int Value) { setMinimum(Value); }
    void SetMax(int Value) { setMaximum(Value); }
    // Rounded half to even and clamped to [Min, Max]; OnChange follows a change.
    void SetValue(double Value);
    void SetViewportSize(int Value) { setPageStep(Value); }
    void SetSmallChange(int Value) { setSingleStep(Value); }

    std::function<void(TKestGraphicScrollBar *Sender)> OnChange;

    // The bar thickness (the style's scroll-bar extent), in both dimensions: a style's
    // fixed size for scroll bars is never used.
    QSize sizeHint() const override;

protected:
    // The wheel goes on to the primitives, so that over the bar it scrolls as over the
    // content (one page per notch).
    void wheelEvent(QWheelEvent *Event) override;
};

class TKestScrollBarPrimitive : public TKestEmbedGraphicPrimitive
{
public:
    TKestScrollBarPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive);

    TKestGraphicScrollBar *ScrollBar() const;
    // The bar's thickness in device pixels: the height of the size hint.
    int Thickness() { return SizeHint().cy; }
};

class TKestScrollableGraphicPrimitive : public TKestGraphicPrimitive
{
public:
    enum TScrollOverflow : uint8_t { gsoNone = 0, gsoVisible = 1, gsoAuto = 2 };

    TKestScrollableGraphicPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive);
    ~TKestScrollableGraphicPrimitive() override;

    TRect ViewRect() const override;
    void UpdateLayout() override;
    bool IsScrollable() const override { return true; }
    void MouseWheelEvent(const TPoint &Pos, TShiftState Shift, int WheelDelta, bool &Handled) override;
    TKestScrollState ScrollState() const override;

    virtual bool CanScrollX() const { return true; }
    virtual bool CanScrollY() const { return true; }
    virtual void UpdateScrollBars();
    virtual void ScrollXChanged(int Value);
    virtual void ScrollYChanged(int Value);

    int ScrollX() const { return FScrollX; }
    int ScrollY() const { return FScrollY; }
    // Store the offset only: no bar moves, nothing repaints.
    void SetScrollX(int Value) { FScrollX = Value; }
    void SetScrollY(int Value) { FScrollY = Value; }

    TScrollOverflow OverflowX() const { return FOverflowX; }
    TScrollOverflow OverflowY() const { return FOverflowY; }
    void SetOverflow(TScrollOverflow Mode);
    void SetOverflowX(TScrollOverflow Mode);
    void SetOverflowY(TScrollOverflow Mode);

    TSize ViewSize() const { return FViewSize; }
    void SetViewSize(const TSize &Size) { FViewSize = Size; }
    bool IsUpdateOnScrolling() const { return FUpdateOnScrolling; }
    void SetUpdateOnScrolling(bool Value) { FUpdateOnScrolling = Value; }

    TKestGraphicScrollBar *ScrollVer() const;
    TKestGraphicScrollBar *ScrollHor() const;
    // The bars while they are this primitive's children: nullptr once a bar is freed or
    // moved to another parent.
    TKestScrollBarPrimitive *ScrollVerGP() const { return OwnBar(FScrollVerGP); }
    TKestScrollBarPrimitive *ScrollHorGP() const { return OwnBar(FScrollHorGP); }

    // The client rectangle inside the borders less the bands of the shown bars (never
    // negative).
    TRect BoundedRect() const;
    // The client size with room taken for every existing bar, shown or not.
    TSize MinBoundedSize() const;
    void CreateScrollBars();

private:
    void ScrollHorChanged(TKestGraphicScrollBar *Sender);
    void ScrollVerChanged(TKestGraphicScrollBar *Sender);
    using TBarRef = TKestGraphicControl::TPrimitiveRef;
    TKestScrollBarPrimitive *OwnBar(const TBarRef &Bar) const;
    TKestScrollBarPrimitive *CreateBar(TOrientation Orientation);
    // Creates the bar when Wanted and there is none, frees it when not Wanted.
    void KeepBar(TBarRef &Bar, bool Wanted, TOrientation Orientation);
    void ReleaseBar(TBarRef &Bar);

    // Weak: a bar is owned through the children list, and may be freed or moved there.
    TBarRef FScrollVerGP;
    TBarRef FScrollHorGP;
    int FScrollX = 0;
    int FScrollY = 0;
    TScrollOverflow FOverflowX = gsoNone;
    TScrollOverflow FOverflowY = gsoNone;
    TSize FViewSize;
    bool FUpdateOnScrolling = false;
};

// Places the shown bars of Primitive inside its client rectangle (origin at the inner
// top-left corner); each bar's thickness is the height of its size hint.
void LayoutScrollBars(TKestScrollableGraphicPrimitive *Primitive);
