/*
 * Runs the popup strip that slides auto-hidden dock panels out from one side of a site, together
 * with the bar that resizes them. ShowActivePanel picks a panel from one of the strip's tabbed
 * groups and starts a slide; timer ticks and site layouts then lead to AnimationStep, which places
 * the popup until the slide ends. Closing runs the same slide backwards and finishes through
 * CloseActivePanel without animation. ActivePanel is the shared test of whether the remembered
 * panel still belongs to the strip, and sliding, geometry and resizing all depend on it. Dragging
 * the bar changes the panel's dock length, from which SetGeometry divides the popup between group
 * and bar.
 */
#include "KestDockingAutoHidePanel.h"

#include <algorithm>

#include "KestAssert.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingControlPanel.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTabbedPanel.h"
#include "KestEffects.h"

namespace {

// Thickness of the bar. It is also the least panel size the drag limits accept.
constexpr float S = KestDockConst::SplitterSize;

// True means the bar stands upright and the popup's width is what changes, so callers use the
// result to choose widths over heights. Every other area, including none, counts as horizontal.
bool IsVerticalSide(TKestDockPanelArea Side)
{
    return Side == TKestDockPanelArea::LeftDockPanelArea || Side == TKestDockPanelArea::RightDockPanelArea;
}

// R moved away from the site, out of sight by Fraction of its own extent.
TRectF MovedOutwards(TRectF R, TKestDockPanelArea Side, float Fraction)
{
    // The size is kept and only the position shifts. A left popup spanning 0 to 200 with a
    // Fraction of 0.25 moves to -50 to 150; the same popup on the right moves to 50 to 250. An
    // area that is no side leaves the rectangle where it is.
    float DX = 0, DY = 0;
    switch (Side) {
    case TKestDockPanelArea::LeftDockPanelArea: DX = -Fraction * R.Width(); break;
    case TKestDockPanelArea::RightDockPanelArea: DX = Fraction * R.Width(); break;
    case TKestDockPanelArea::TopDockPanelArea: DY = -Fraction * R.Height(); break;
    case TKestDockPanelArea::BottomDockPanelArea: DY = Fraction * R.Height(); break;
    default: break;
    }
    return TRectF(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY);
}

} // namespace

// ---------------------------------------------------------------------------------
// TKestDockAutoHidePanelSplitter

TKestDockAutoHidePanelSplitter::TKestDockAutoHidePanelSplitter(TKestDockAutoHideLayoutPanel *Panel)
    : TKestDockSplitterBase(Panel)
{
    UpdateCursor();
}

TKestDockAutoHideLayoutPanel *TKestDockAutoHidePanelSplitter::AutoHidePanel() const
{
    // The cast holds because the constructor accepts no other kind of panel.
    return static_cast<TKestDockAutoHideLayoutPanel *>(LayoutPanel());
}

bool TKestDockAutoHidePanelSplitter::IsHorizontal() const
{
    return !IsVerticalSide(AutoHidePanel()->GetDockArea());
}

QWidget *TKestDockAutoHidePanelSplitter::GetReferenceControl() const
{
    // The site layout: the popup's and the root split's parent.
    QWidget *Site = LayoutPanel()->parentWidget();
    return Site ? Site : LayoutPanel();
}

TRectF TKestDockAutoHidePanelSplitter::RootRect() const
{
    // The popup and the root split share a parent, so this rectangle is in the same coordinates as
    // the bar's drag positions. It is empty without a root split.
    const TKestDockSplitLayoutPanel *Root = LayoutPanel()->DockManager()->GetLayoutPanel();
    return Root ? Root->GetGeometry() : TRectF();
}

bool TKestDockAutoHidePanelSplitter::CalcAllowedRect(TRectF &AllowedRect, TRectF &UnitedRect)
{
    UnitedRect = TRectF();
    const TRectF R = RootRect();
    AllowedRect = R;
    const TKestDockPanelArea Side = AutoHidePanel()->GetDockArea();
    // Without a side there is no direction to limit, so the whole root rectangle is allowed.
    if (!IsDockSide(Side))
        return true;
    // On the right and bottom the bar lies before the panel, so the limits are asked for with the
    // bar's size included. On the left and top it lies behind the panel and is left out. Both
    // cases then bound the bar's left or top edge.
    const bool AtEnd = Side == TKestDockPanelArea::RightDockPanelArea || Side == TKestDockPanelArea::BottomDockPanelArea;
    TKestDockMinMaxSize Limits;
    AutoHidePanel()->CalcMinMaxInfo(Limits, AtEnd);
    const bool Widths = IsVerticalSide(Side);
    const float M = std::max(Limits.GetMinSize(Widths), S);
    const float Max = Limits.GetMaxSize(Widths);
    // The edges along the bar's movement; the popup grows from the site's near or far edge.
    float &Near = Widths ? AllowedRect.Left : AllowedRect.Top;
    float &Far = Widths ? AllowedRect.Right : AllowedRect.Bottom;
    const float RootNear = Widths ? R.Left : R.Top, RootFar = Widths ? R.Right : R.Bottom;
    // For a root from 0 to 800 and a panel limited to 100 to 300, the limits here are 100 + S and
    // 300 + S. The edge may go from 500 - S to 700 - S, which leaves the panel 300 down to 100
    // wide.
    if (AtEnd) {
        Near += S;
        Far -= M;
        Near = std::max(Near, RootFar - Max);
    } else {
        // With the same numbers on the near side the edge may go from 100 to 300. Taking S off the
        // far end keeps the bar itself inside the site.
        Near += M;
        Far -= S;
        Far = std::min(Far, RootNear + Max);
    }
    // False when the site is too small for the minimum or the limits leave no distance to move.
    return Near < Far;
}

void TKestDockAutoHidePanelSplitter::ApplySplitterGeometry(const TRectF &Rect, const TRectF &)
{
    // The panel may have left the strip during the drag; then there is nothing to resize.
    TKestDockControlPanel *Active = AutoHidePanel()->ActivePanel();
    if (!Active)
        return;
    // The panel reaches from the site's edge to the bar.
    const TRectF R = RootRect();
    // The length is measured to the bar's edge facing the panel, so the bar is not counted. With a
    // root from 0 to 800, a left bar starting at 250 and a right bar ending at 550 both give 250.
    switch (AutoHidePanel()->GetDockArea()) {
    case TKestDockPanelArea::LeftDockPanelArea: Active->SetDockLength(true, Rect.Left - R.Left); break;
    case TKestDockPanelArea::RightDockPanelArea: Active->SetDockLength(true, R.Right - Rect.Right); break;
    case TKestDockPanelArea::TopDockPanelArea: Active->SetDockLength(false, Rect.Top - R.Top); break;
    case TKestDockPanelArea::BottomDockPanelArea: Active->SetDockLength(false, R.Bottom - Rect.Bottom); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------
// TKestDockAutoHideLayoutPanel

TKestDockAutoHideLayoutPanel::TKestDockAutoHideLayoutPanel(TKestDockPanelManager *Manager)
    : TKestDockLayoutPanel(Manager, KestDockClass::AutoHideLayout),
      FSplitter(std::make_unique<TKestDockAutoHidePanelSplitter>(this)), FClock(EffectClockNow)
{
    // The interval only sets how often the popup is redrawn. Progress is read from the clock, so
    // late or dropped ticks do not lengthen the slide.
    FAnimationTimer.setInterval(1);
    connect(&FAnimationTimer, &QTimer::timeout, this, &TKestDockAutoHideLayoutPanel::AnimationStep);
    FSplitter->hide();
    hide();
}

TKestDockAutoHideLayoutPanel::~TKestDockAutoHideLayoutPanel()
{
    LeaveLayoutForDeletion();
    StopAnimation();
}

TKestDockPanelArea TKestDockAutoHideLayoutPanel::GetDockArea() const
{
    // The side belongs to the window that holds the strip. Outside such a window there is none,
    // and the switches on the side fall to their default branch.
    auto *Window = dynamic_cast<const TKestDockAutoHideWindow *>(DockWindow());
    return Window ? Window->GetDockArea() : NoDockPanelArea;
}

TKestDockControlPanel *TKestDockAutoHideLayoutPanel::ActivePanel() const
{
    // The remembered panel counts only while its group is a direct child of this strip. A panel
    // that was docked elsewhere or floated gives null here although the field still holds it, so
    // the field should not be read directly to decide what is shown.
    if (!FActivePanel)
        return nullptr;
    TKestDockPanelBase *Group = FActivePanel->GetParentPanel();
    return Group && Group->GetParentPanel() == this ? FActivePanel.data() : nullptr;
}

void TKestDockAutoHideLayoutPanel::SetClock(TClock Clock)
{
    // An empty function restores the default clock. A running slide keeps the start time read from
    // the previous clock, so clocks with different origins should be exchanged between slides.
    FClock = Clock ? std::move(Clock) : TClock(EffectClockNow);
}

int64_t TKestDockAutoHideLayoutPanel::Now() const
{
    return FClock();
}

void TKestDockAutoHideLayoutPanel::InsertChildPanel(TKestDockPanelBase *Panel)
{
    FChildPanelList.push_back(Panel);
    // Hidden until it slides out; it keeps no place of its own until then.
    Panel->hide();
    Panel->SetGeometry(TRectF());
    update();
}

void TKestDockAutoHideLayoutPanel::RemoveChildPanel(TKestDockPanelBase *Panel)
{
    const int Index = IndexOfPanel(FChildPanelList, Panel);
    if (Index < 0)
        return;
    // Found out before the list is changed, and by comparing the group itself, without asking
    // whether that group still has the strip as its parent.
    const bool WasShown = FActivePanel && FActivePanel->GetParentPanel() == Panel;
    FChildPanelList.erase(FChildPanelList.begin() + Index);
    if (WasShown) {
        // The group leaves with its panel: nothing is slid out any more.
        StopAnimation();
        FActivePanel = nullptr;
        hide();
    }
}

void TKestDockAutoHideLayoutPanel::ChildLayoutChanged()
{
    TKestDockLayoutPanel::ChildLayoutChanged();
    // Closed at once, without a slide, before the tabs are rebuilt, so no popup stays out for a
    // tab that may be gone.
    CloseActivePanel(false);
    if (auto *Window = dynamic_cast<TKestDockAutoHideWindow *>(DockWindow()))
        Window->DoRebuildTabs();
}

TKestDockPanelBase *TKestDockAutoHideLayoutPanel::Clone(TKestDockPanelMap *PanelMap)
{
    return ClonePanel(this, PanelMap);
}

void TKestDockAutoHideLayoutPanel::Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap)
{
    auto *Strip = qobject_cast<TKestDockAutoHideLayoutPanel *>(Source);
    KEST_ASSERT(Strip);
    TKestDockPanelBase::Assign(Source, PanelMap);
    // The loop walks a copy of the list, so attaching the clones cannot disturb the iteration.
    // Empty groups are copied only when a panel map is given; a clone that comes back null is
    // skipped.
    for (TKestDockPanelBase *Child : TKestDockPanelArray(Strip->ChildPanelList()))
        if (PanelMap || !Child->IsEmpty())
            if (TKestDockPanelBase *Copy = Child->Clone(PanelMap))
                Copy->SetParentPanel(this);
}

// ---------------------------------------------------------------------------------
// Showing and closing

void TKestDockAutoHideLayoutPanel::ShowActivePanel(TKestDockControlPanel *Panel, bool)
{
    // A panel that is just sliding in passes this test, so asking for it again closes it at once
    // and starts a fresh opening slide.
    if (Panel && Panel == ActivePanel() && !(FAnimation && !FAnimation->OpenPanel))
        return; // out already, or sliding out
    // Whatever is out on any side goes back first, at once.
    DockManager()->CloseAutoHidePanels(false);
    // A null panel, or one whose group is not in this strip, ends here after the popups have been
    // closed. Calling with null therefore just closes.
    auto *Group = Panel ? qobject_cast<TKestDockTabbedLayoutPanel *>(Panel->GetParentPanel()) : nullptr;
    if (!Group || Group->GetParentPanel() != this)
        return;
    // Set before the slide starts, because ActivePanel reads this field and the first step would
    // otherwise close the popup.
    FActivePanel = Panel;
    Group->SetActivePanel(Panel, true, true);
    StartAnimation(true);
    // Without a site it would become a window of its own.
    if (parentWidget()) {
        show();
        raise();
    }
}

void TKestDockAutoHideLayoutPanel::CloseActivePanel(bool Animated)
{
    // Read before the field is cleared below, since the group still has to be told that it has no
    // active panel.
    TKestDockControlPanel *Active = ActivePanel();
    if (Active && Animated) {
        // The panel stays active while it slides in. The last animation step calls this method
        // again without animation, and that call does the real closing.
        StartAnimation(false);
        return;
    }
    // Also when the panel has left the strip meanwhile (docked, floated, closed while
    // it slid): no slide may outlive what it shows, nor the popup stay up empty over
    // the site, taking the clicks meant for what lies below.
    StopAnimation();
    FActivePanel = nullptr;
    if (Active)
        static_cast<TKestDockTabbedLayoutPanel *>(Active->GetParentPanel())->SetActivePanel(nullptr, true, true);
    hide();
}

// ---------------------------------------------------------------------------------
// Geometry and sliding

void TKestDockAutoHideLayoutPanel::CalcMinMaxInfo(TKestDockMinMaxSize &MinMaxSize, bool HasSplitter) const
{
    // These wide limits stand when no panel is out, so an empty strip restricts nothing.
    MinMaxSize.MinSize = TSizeF(0, 0);
    MinMaxSize.MaxSize = TSizeF(KestDockConst::MaxPanelSize, KestDockConst::MaxPanelSize);
    const TKestDockControlPanel *Active = ActivePanel();
    if (!Active)
        return;
    Active->GetMinMaxData(MinMaxSize);
    AdjustMinMaxClientSize(MinMaxSize, false);
    if (!HasSplitter)
        return;
    // The bar takes room only in the direction it moves, so the other dimension keeps the panel's
    // own limits.
    const bool Widths = IsVerticalSide(GetDockArea());
    MinMaxSize.SetMinSize(Widths, MinMaxSize.GetMinSize(Widths) + S);
    MinMaxSize.SetMaxSize(Widths, MinMaxSize.GetMaxSize(Widths) + S);
}

void TKestDockAutoHideLayoutPanel::SetGeometry(const TRectF &Rect)
{
    TKestDockPanelBase::SetGeometry(Rect);
    const TKestDockControlPanel *Active = ActivePanel();
    TRectF SplitterRect;
    for (TKestDockPanelBase *Child : FChildPanelList) {
        KEST_ASSERT(IsLayoutPanelKind(Child, Kind::Tabbed));
        // Groups other than the active one are hidden and given an empty rectangle, so one group
        // at most takes up the popup.
        if (!Active || Child != Active->GetParentPanel()) {
            Child->hide();
            Child->SetGeometry(TRectF());
            continue;
        }
        // Children are placed in the popup's own coordinates, starting at 0. On the left and top
        // the group gets its dock length and the bar the rest: a popup 200 + S wide with a dock
        // width of 200 gives the bar exactly S. On the right and bottom the bar gets S and the
        // group the rest.
        TRectF R(0, 0, Rect.Width(), Rect.Height());
        SplitterRect = R;
        const TSizeF Dock = Active->GetDockSize();
        switch (GetDockArea()) {
        case TKestDockPanelArea::LeftDockPanelArea: R.Right = Dock.cx; SplitterRect.Left = Dock.cx; break;
        case TKestDockPanelArea::RightDockPanelArea: R.Left = S; SplitterRect.Right = S; break;
        case TKestDockPanelArea::TopDockPanelArea: R.Bottom = Dock.cy; SplitterRect.Top = Dock.cy; break;
        case TKestDockPanelArea::BottomDockPanelArea: R.Top = S; SplitterRect.Bottom = S; break;
        default: break;
        }
        Child->show();
        Child->SetGeometry(R);
    }
    // The rectangle is still empty when no group was shown, and that hides the bar too.
    FSplitter->setVisible(!SplitterRect.IsEmpty());
    if (!SplitterRect.IsEmpty())
        FSplitter->setGeometry(QRect(RoundHalfEven(SplitterRect.Left), RoundHalfEven(SplitterRect.Top),
                                     RoundHalfEven(SplitterRect.Width()), RoundHalfEven(SplitterRect.Height())));
}

void TKestDockAutoHideLayoutPanel::SetGeometryAnimated(const TRectF &Rect)
{
    if (!FAnimation) {
        SetGeometry(Rect);
        return;
    }
    // The target moves with the site.
    FAnimation->Rect = Rect;
    AnimationStep();
}

void TKestDockAutoHideLayoutPanel::StartAnimation(bool Open)
{
    if (!FAnimation)
        FAnimation.emplace();
    // A slide already under way is reused but starts over from zero, in the direction given.
    FAnimation->Time = Now();
    FAnimation->OpenPanel = Open;
    FAnimation->Rect = GetGeometry();
    FAnimationTimer.start();
}

void TKestDockAutoHideLayoutPanel::StopAnimation()
{
    FAnimationTimer.stop();
    FAnimation.reset();
}

void TKestDockAutoHideLayoutPanel::AnimationStep()
{
    // Holds because the timer is stopped together with the slide, and SetGeometryAnimated checks
    // for a slide before it calls here.
    KEST_ASSERT(FAnimation);
    // The panel left the strip while it slid: nothing is left to slide.
    if (!ActivePanel()) {
        CloseActivePanel(false);
        return;
    }
    // Clamped at 0, so a clock that steps back cannot give negative progress.
    const int64_t Elapsed = std::max<int64_t>(0, Now() - FAnimation->Time);
    const float Progress = std::min(1.0f, float(Elapsed) / float(SlideDuration));
    // After a quarter of SlideDuration an opening popup is 0.25 shown and lies 0.75 of its extent
    // outside; a closing one is 0.75 shown and lies 0.25 outside.
    const float Shown = FAnimation->OpenPanel ? Progress : 1 - Progress;
    SetGeometry(MovedOutwards(FAnimation->Rect, GetDockArea(), 1 - Shown));
    update();
    // Tested after the geometry is set, so even a late tick first puts the popup exactly at its
    // end position.
    if (Elapsed < SlideDuration)
        return;
    if (FAnimation->OpenPanel)
        StopAnimation();
    else
        CloseActivePanel(false);
}
