/*
 * Gives a primitive two scroll offsets and up to two scroll bars, each a Qt scroll bar hosted in a
 * child primitive. CreateScrollBars makes or frees the bars to match the overflow modes;
 * UpdateScrollBars then decides which are shown, places them and sets their ranges from the view
 * size. A bar's move runs through OnChange to ScrollHorChanged or ScrollVerChanged, which stores
 * the offset and calls a hook. The wheel takes the same path by setting the bar's value.
 */
#include "KestScrollable.h"

#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

#include "KestGeometry.h"

// ---------------------------------------------------------------------------------
// TKestGraphicScrollBar and its primitive

TKestGraphicScrollBar::TKestGraphicScrollBar(QWidget *Parent) : QScrollBar(Parent)
{
    setRange(0, 0);
    setPageStep(0);
    // Qt emits valueChanged only when the value really changes, also when a new range forces it,
    // so OnChange covers user moves, SetValue and range changes alike.
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TKestGraphicScrollBar::SetValue(double Value)
{
    // Clamped first, as a double, so a far overshoot is cut before it becomes an int. With a range
    // of 0 to 317, -66 gives 0 and 116.5 gives 116.
    const double Clamped = std::clamp(Value, double(minimum()), double(maximum()));
    setValue(RoundHalfEven(Clamped));
}

QSize TKestGraphicScrollBar::sizeHint() const
{
    const int Extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QSize(Extent, Extent);
}

void TKestGraphicScrollBar::wheelEvent(QWheelEvent *Event)
{
    Event->ignore();
}

TKestScrollBarPrimitive::TKestScrollBarPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive)
    : TKestEmbedGraphicPrimitive(Control, ParentPrimitive)
{
    SetWidget(new TKestGraphicScrollBar);
}

TKestGraphicScrollBar *TKestScrollBarPrimitive::ScrollBar() const
{
    return static_cast<TKestGraphicScrollBar *>(GetWidget());
}

// ---------------------------------------------------------------------------------
// TKestScrollableGraphicPrimitive

TKestScrollableGraphicPrimitive::TKestScrollableGraphicPrimitive(TKestGraphicControl *Control,
                                                                 TKestGraphicPrimitive *ParentPrimitive)
    : TKestGraphicPrimitive(Control, ParentPrimitive), FScrollVerGP(*Control, nullptr),
      FScrollHorGP(*Control, nullptr), FViewSize(GetWidth(), GetHeight())
{
}

// The bars go first: their widgets report value changes to this primitive.
TKestScrollableGraphicPrimitive::~TKestScrollableGraphicPrimitive()
{
    ReleaseBar(FScrollVerGP);
    ReleaseBar(FScrollHorGP);
}

TKestScrollBarPrimitive *TKestScrollableGraphicPrimitive::OwnBar(const TBarRef &Bar) const
{
    // The cast holds because only CreateBar results are stored in these references. The parent
    // test makes a bar that was moved away count as absent, so its size and visibility no longer
    // matter here.
    TKestGraphicPrimitive *GP = Bar.Get();
    return GP && GP->ParentGP() == this ? static_cast<TKestScrollBarPrimitive *>(GP) : nullptr;
}

// Frees the bar while it is a child here; one moved elsewhere lives on there and no
// longer reports to this primitive.
void TKestScrollableGraphicPrimitive::ReleaseBar(TBarRef &Bar)
{
    if (TKestScrollBarPrimitive *Own = OwnBar(Bar))
        delete Own;
    else if (Bar)
        static_cast<TKestScrollBarPrimitive *>(Bar.Get())->ScrollBar()->OnChange = nullptr;
    Bar.Reset(nullptr);
}

void TKestScrollableGraphicPrimitive::KeepBar(TBarRef &Bar, bool Wanted, TOrientation Orientation)
{
    // A bar that is still a child here is kept with its value and range. One that was moved away
    // is released and, if wanted, replaced by a new one.
    if (Wanted && OwnBar(Bar))
        return;
    ReleaseBar(Bar);
    if (Wanted)
        Bar.Reset(CreateBar(Orientation));
}

TKestGraphicScrollBar *TKestScrollableGraphicPrimitive::ScrollVer() const
{
    TKestScrollBarPrimitive *Bar = ScrollVerGP();
    return Bar ? Bar->ScrollBar() : nullptr;
}

TKestGraphicScrollBar *TKestScrollableGraphicPrimitive::ScrollHor() const
{
    TKestScrollBarPrimitive *Bar = ScrollHorGP();
    return Bar ? Bar->ScrollBar() : nullptr;
}

TKestScrollState TKestScrollableGraphicPrimitive::ScrollState() const
{
    TKestScrollState S;
    S.ScrollX = FScrollX;
    S.ScrollY = FScrollY;
    TKestScrollBarPrimitive *Ver = ScrollVerGP();
    TKestScrollBarPrimitive *Hor = ScrollHorGP();
    S.VerticalBar = Ver;
    S.HorizontalBar = Hor;
    S.VerticalBarWidth = Ver && Ver->GetVisibility() ? Ver->GetWidth() : 0;
    S.HorizontalBarHeight = Hor && Hor->GetVisibility() ? Hor->GetHeight() : 0;
    return S;
}

TRect TKestScrollableGraphicPrimitive::ViewRect() const
{
    TRect R = FRect;
    R.SetWidth(std::max(R.Width(), FViewSize.cx));
    R.SetHeight(std::max(R.Height(), FViewSize.cy));
    return R;
}

TRect TKestScrollableGraphicPrimitive::BoundedRect() const
{
    // Reads the bars' actual sizes, so after a change of visibility LayoutScrollBars has to run
    // before this gives the right room.
    TRect R = TKestGraphicPrimitive::BoundedRect();
    if (TKestScrollBarPrimitive *Hor = ScrollHorGP(); Hor && Hor->GetVisibility())
        R.SetHeight(std::max(0, R.Height() - Hor->GetHeight()));
    if (TKestScrollBarPrimitive *Ver = ScrollVerGP(); Ver && Ver->GetVisibility())
        R.SetWidth(std::max(0, R.Width() - Ver->GetWidth()));
    return R;
}

// The bars' thickness, not their current extent: right after CreateScrollBars a bar is
// still 0 x 0 and would make the first decision count no room for it.
TSize TKestScrollableGraphicPrimitive::MinBoundedSize() const
{
    const TRect B = TKestGraphicPrimitive::BoundedRect();
    TKestScrollBarPrimitive *Ver = ScrollVerGP();
    TKestScrollBarPrimitive *Hor = ScrollHorGP();
    // Unlike BoundedRect this is not held at 0, so adding the bar thickness in FitDecision gives
    // back exactly the full client size.
    return {B.Width() - (Ver ? Ver->Thickness() : 0), B.Height() - (Hor ? Hor->Thickness() : 0)};
}

TKestScrollBarPrimitive *TKestScrollableGraphicPrimitive::CreateBar(TOrientation Orientation)
{
    auto *Bar = new TKestScrollBarPrimitive(GraphicControl(), this);
    // Fixed on both axes, the bar is not shifted by the very offsets it controls.
    SetFixedGPX(Bar, true);
    SetFixedGPY(Bar, true);
    const bool Horizontal = Orientation == TOrientation::Horizontal;
    Bar->ScrollBar()->setOrientation(Horizontal ? Qt::Horizontal : Qt::Vertical);
    Bar->ScrollBar()->OnChange = [this, Horizontal](TKestGraphicScrollBar *Sender) {
        if (Horizontal)
            ScrollHorChanged(Sender);
        else
            ScrollVerChanged(Sender);
    };
    return Bar;
}

void TKestScrollableGraphicPrimitive::CreateScrollBars()
{
    KeepBar(FScrollHorGP, FOverflowX != gsoNone, TOrientation::Horizontal);
    KeepBar(FScrollVerGP, FOverflowY != gsoNone, TOrientation::Vertical);
}

void TKestScrollableGraphicPrimitive::SetOverflow(TScrollOverflow Mode)
{
    FOverflowX = Mode;
    FOverflowY = Mode;
    CreateScrollBars();
    UpdateScrollBars();
}

void TKestScrollableGraphicPrimitive::SetOverflowX(TScrollOverflow Mode)
{
    FOverflowX = Mode;
    CreateScrollBars();
    UpdateScrollBars();
}

void TKestScrollableGraphicPrimitive::SetOverflowY(TScrollOverflow Mode)
{
    FOverflowY = Mode;
    CreateScrollBars();
    UpdateScrollBars();
}

namespace {

// nullopt = undecided.
std::optional<bool> ModeDecision(TKestScrollableGraphicPrimitive::TScrollOverflow Mode)
{
    switch (Mode) {
    case TKestScrollableGraphicPrimitive::gsoVisible: return true;
    case TKestScrollableGraphicPrimitive::gsoNone: return false;
    default: return std::nullopt;
    }
}

// Room is the space left with the other bar shown, Room + OtherBar the space without it. With 200
// pixels and a bar of 17, content of 183 fits either way, 201 never fits, and 190 depends on the
// other bar, so it stays undecided.
std::optional<bool> FitDecision(int Content, int Room, int OtherBar)
{
    if (Content <= Room)
        return false;
    if (Content > Room + OtherBar)
        return true;
    return std::nullopt;
}

} // namespace

void TKestScrollableGraphicPrimitive::UpdateScrollBars()
{
    std::optional<bool> ShowX = ModeDecision(FOverflowX);
    std::optional<bool> ShowY = ModeDecision(FOverflowY);
    const TSize Room = MinBoundedSize();
    TKestScrollBarPrimitive *Ver = ScrollVerGP();
    TKestScrollBarPrimitive *Hor = ScrollHorGP();
    const int VW = Ver ? Ver->Thickness() : 0;
    const int HH = Hor ? Hor->Thickness() : 0;
    if (!ShowX)
        ShowX = FitDecision(FViewSize.cx, Room.cx, VW);
    if (!ShowY)
        ShowY = FitDecision(FViewSize.cy, Room.cy, HH);
    // Two undecided axes both fit as long as neither bar is shown. A single undecided one needs
    // its bar exactly when the other bar is there: 190 pixels fit in 200, but not in the 183
    // beside a vertical bar.
    if (!ShowX && !ShowY) {
        ShowX = false;
        ShowY = false;
    } else if (!ShowX) {
        ShowX = ShowY;
    } else if (!ShowY) {
        ShowY = ShowX;
    }
    if (Hor)
        Hor->SetVisibility(*ShowX);
    if (Ver)
        Ver->SetVisibility(*ShowY);
    // Placing comes before BoundedRect below, which subtracts the sizes the bars have at that
    // moment.
    LayoutScrollBars(this);

    const TRect R = BoundedRect();
    if (TKestGraphicScrollBar *Bar = ScrollHor()) {
        Bar->SetMin(0);
        // The maximum is the part of the content out of sight: a view of 500 in 183 pixels gives
        // 317. When it falls below the current value, Qt pulls the value back and OnChange updates
        // the offset.
        Bar->SetMax(std::max(0, FViewSize.cx - R.Width()));
        Bar->SetSmallChange(R.Width());
    }
    if (TKestGraphicScrollBar *Bar = ScrollVer()) {
        Bar->SetMin(0);
        Bar->SetMax(std::max(0, FViewSize.cy - R.Height()));
        Bar->SetSmallChange(R.Height());
    }
}

void TKestScrollableGraphicPrimitive::UpdateLayout()
{
    UpdateScrollBars();
    TKestGraphicPrimitive::UpdateLayout();
}

void TKestScrollableGraphicPrimitive::ScrollXChanged(int Value)
{
    if (FUpdateOnScrolling)
        Update();
}

void TKestScrollableGraphicPrimitive::ScrollYChanged(int Value)
{
    if (FUpdateOnScrolling)
        Update();
}

void TKestScrollableGraphicPrimitive::ScrollHorChanged(TKestGraphicScrollBar *Sender)
{
    if (Sender != ScrollHor())
        return; // a bar moved to another parent
    FScrollX = RoundHalfEven(Sender->Value());
    ScrollXChanged(FScrollX);
}

void TKestScrollableGraphicPrimitive::ScrollVerChanged(TKestGraphicScrollBar *Sender)
{
    if (Sender != ScrollVer())
        return; // a bar moved to another parent
    FScrollY = RoundHalfEven(Sender->Value());
    ScrollYChanged(FScrollY);
}

void TKestScrollableGraphicPrimitive::MouseWheelEvent(const TPoint &Pos, TShiftState Shift, int WheelDelta,
                                                      bool &Handled)
{
    TKestGraphicScrollBar *Bar = Shift.Contains(TShiftStateItem::ssHorizontal) ? ScrollHor() : ScrollVer();
    if (!Bar)
        return;
    // One wheel notch is a delta of 120, and finer devices send parts of it, so the fraction is
    // kept. From 300 with a step of 183, a delta of 120 gives 117 and 30 gives 254.25, rounded to
    // 254.
    const double Notches = WheelDelta / 120.0;
    Bar->SetValue(Bar->Value() - Notches * Bar->SmallChange());
    // Set even when the bar is already at its end; without a bar Handled is left as it was.
    Handled = true;
}

// ---------------------------------------------------------------------------------

void LayoutScrollBars(TKestScrollableGraphicPrimitive *Primitive)
{
    TKestScrollBarPrimitive *Hor = Primitive->ScrollHorGP();
    TKestScrollBarPrimitive *Ver = Primitive->ScrollVerGP();
    const bool ShowHor = Hor && Hor->GetVisibility();
    const bool ShowVer = Ver && Ver->GetVisibility();
    const int HH = ShowHor ? Hor->Thickness() : 0;
    const int VW = ShowVer ? Ver->Thickness() : 0;
    const TRect B = Primitive->TKestGraphicPrimitive::BoundedRect();
    // With both bars shown the corner stays free: in 200 x 100 with bars of 17, the horizontal one
    // is 183 x 17 at (0, 83), the vertical one 17 x 83 at (183, 0).
    if (ShowHor)
        Hor->SetRect(RectFromBounds(0, B.Height() - HH, B.Width() - VW, HH));
    if (ShowVer)
        Ver->SetRect(RectFromBounds(B.Width() - VW, 0, VW, B.Height() - HH));
}
