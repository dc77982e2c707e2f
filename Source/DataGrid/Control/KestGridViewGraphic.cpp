/*
 * Builds the visual tree of a grid view, keeps its parts laid out and slides an auto-hiding filter
 * panel in and out at the bottom edge. Initialize stores the view and creates the panels through
 * factory methods that the concrete view supplies; a change of the rectangle then leads through
 * UpdateLayout to the view's own row update. The slide is run by a single-shot timer and three
 * shared fields: the wanted state, the start time and the duration. A stopped timer means the
 * panel is at rest, a running timer with an empty start time means the first step is still to
 * come, and a running timer with a start time means the slide is under way.
 */
#include "KestGridViewGraphic.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGeometry.h"
#include "KestGridFieldChooser.h"
#include "KestGridFilter.h"
#include "KestGridFilterPanel.h"
#include "KestGridGroupPanel.h"
#include "KestGridHitInfo.h"
#include "KestGridPanels.h"
#include "KestGridThemeManager.h"
#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestGridZoomIndicator.h"
#include "KestPainter.h"
#include "KestRounding.h"

namespace {

qint64 MonotonicNow()
{
    // The clock starts on the first call and is shared by the views that use it, so its
    // milliseconds count from an arbitrary moment and only differences between two readings mean
    // anything.
    static const QElapsedTimer Clock = [] {
        QElapsedTimer Timer;
        Timer.start();
        return Timer;
    }();
    return Clock.elapsed();
}

} // namespace

// --- TKestGridViewLayoutPrimitive ------------------------------------------------------

TKestGridViewLayoutPrimitive::TKestGridViewLayoutPrimitive(TKestGraphicControl *Control,
                                                           TKestGraphicPrimitive *ParentPrimitive)
    : TKestScrollableGraphicPrimitive(Control, ParentPrimitive)
{
}

void TKestGridViewLayoutPrimitive::RectChangedEvent(const TRect &Rect)
{
    UpdateLayout();
    TKestScrollableGraphicPrimitive::RectChangedEvent(Rect);
}

// --- TKestGridViewPrimitiveBase --------------------------------------------------------

TKestGridViewPrimitiveBase::TKestGridViewPrimitiveBase(TKestGraphicControl *Control)
    : TKestGridViewLayoutPrimitive(Control, nullptr)
{
}

TKestGridViewPrimitiveBase::~TKestGridViewPrimitiveBase()
{
    // The filter panel and its history popup refer to their siblings: they go first.
    delete FFilterPanel;
    FFilterPanel = nullptr;
}

TKestGridGroupPanelPrimitive *TKestGridViewPrimitiveBase::CreateGroupPanel()
{
    return new TKestGridGroupPanelPrimitive(FView, FHeaderPanelGP);
}

// Separate from the constructor because the factories are overridden in a derived class, and
// virtual calls made while the base is being constructed would not reach it. The order matters:
// the factories hand FView to the panels they create, and CreateGroupPanel also passes on
// FHeaderPanelGP, so both must be set before they are used.
void TKestGridViewPrimitiveBase::Initialize(TKestGridViewBase *View)
{
    KEST_ASSERT(View);
    FView = View;
    FHeaderPanelGP = CreateHeaderPanel();
    KEST_ASSERT(FHeaderPanelGP);
    FFooterPanelGP = CreateFooterPanel();
    KEST_ASSERT(FFooterPanelGP);
    FGroupPanel = CreateGroupPanel();
    KEST_ASSERT(FGroupPanel);
    SetFixedGPX(FGroupPanel, true);
    SetFixedGPY(FGroupPanel, true);
    FRowsPanel = CreateRowsPanel();
    KEST_ASSERT(FRowsPanel);
    SetFixedGPX(FRowsPanel, true);
    SetFixedGPY(FRowsPanel, true);
    FFilterPanel = new TKestGridFilterPanelPrimitive(this, View);
    // While the panel is invisible GetFilterPanelHeight answers 0, so it takes no room at the
    // bottom.
    FFilterPanel->SetVisibility(false);
    SetFixedGPX(FFilterPanel, true);
    SetFixedGPY(FFilterPanel, true);
}

void TKestGridViewPrimitiveBase::ColumnCreated(TKestGridColumnBase *)
{
    // The cells of a column belong to a concrete view's rows and footer.
}

// The group position is looked up through the view here, so this has to run while the view still
// knows the column.
void TKestGridViewPrimitiveBase::ColumnDestroying(TKestGridColumnBase *Column)
{
    if (FGroupPanel && FView)
        FGroupPanel->RemoveColumnAt(FView->GetColumnGroupIndex(Column));
}

void TKestGridViewPrimitiveBase::ColumnVisibleChanged(TKestGridColumnBase *, bool)
{
}

void TKestGridViewPrimitiveBase::UpdateLayout()
{
    TKestGridViewLayoutPrimitive::UpdateLayout();
    UpdateRows(false);
}

void TKestGridViewPrimitiveBase::UpdateRows(bool ForceUpdateLayout)
{
    if (FView)
        FView->UpdateRows(ForceUpdateLayout);
}

void TKestGridViewPrimitiveBase::ResetAutoHeightMode()
{
    if (FView)
        FView->ResetAutoHeightInfo();
}

// The height grows with the row count up to SizeHintMaxRows and uses the default cell height, so
// rows of other heights do not change it. With a default height of 20, three rows within the limit
// give 60; without a view or options it is 0.
TSize TKestGridViewPrimitiveBase::SizeHint()
{
    if (!FView || !FView->GetOptions())
        return TSize(SizeHintWidth, 0);
    const int Rows = std::min(FView->GetRowCount(), SizeHintMaxRows);
    return TSize(SizeHintWidth, FView->GetOptions()->GetDefaultCellHeight() * Rows);
}

void TKestGridViewPrimitiveBase::PaintEvent(TKestPainter &Painter)
{
    if (!FView || !FView->GetOptions() || FView->GetOptions()->GetTransparentBackground())
        return;
    const TKestCustomDataGrid *Grid = FView->GetGrid();
    if (!Grid || !Grid->GetThemeManager())
        return;
    Painter.FillRect(BoundedRect(), Grid->GetThemeManager()->GetGridBackgroundBrush());
}

bool TKestGridViewPrimitiveBase::AlternatingRowColors(PKestGridRow Row) const
{
    if (!FView || !FView->GetOptions() || !FView->GetOptions()->GetAlternatingRowColors())
        return false;
    if (!Row || Row->GetType() != DataRow)
        return false;
    // Odd indexes get the alternate colour: row 0 is plain, row 1 coloured. The test for -1 is
    // needed because -1 % 2 is -1 in C++, which would count as odd.
    const int Index = Row->GetRowIndex();
    return Index != -1 && Index % 2 != 0;
}

TKestGraphicPrimitive *TKestGridViewPrimitiveBase::Columns() const
{
    return FHeaderPanelGP;
}

TKestGridRowsLayoutEngine *TKestGridViewPrimitiveBase::RowsLayoutEngine() const
{
    return FRowsPanel ? FRowsPanel->LayoutEngine() : nullptr;
}

TKestGridFieldChooserPrimitive *TKestGridViewPrimitiveBase::GetFieldChooser() const
{
    if (!FGroupPanel || !FGroupPanel->GetFieldChooserButton())
        return nullptr;
    return FGroupPanel->GetFieldChooserButton()->GetFieldChooser();
}

// --- TKestGridViewGraphic --------------------------------------------------------------

TKestGridViewGraphic::TKestGridViewGraphic(TKestGraphicControl *Control)
    : TKestGridViewPrimitiveBase(Control), FFilterPeerTimeout(std::make_unique<QTimer>())
{
    SetID(TKestGridHitInfo::hitView);
    // Each step stops the timer and restarts it while the slide goes on.
    FFilterPeerTimeout->setSingleShot(true);
    QObject::connect(FFilterPeerTimeout.get(), &QTimer::timeout, [this] {
        // Qt does not support exceptions leaving a slot, so a failing step is logged here.
        // FilterSlideStep restarts the timer before it moves the panel, so a slide whose move
        // throws still gets its next step.
        try {
            FilterSlideStep();
        } catch (const std::exception &Error) {
            qWarning("Filter panel slide: %s", Error.what());
        }
    });
}

TKestGridViewGraphic::~TKestGridViewGraphic()
{
    // The timer's handler captures this, so no step may run once destruction has begun.
    FFilterPeerTimeout->stop();
    FFilterPeerTimeout.reset();
    delete FZoomIndicatorGP;
    FZoomIndicatorGP = nullptr;
    // The base destructor still has to delete the filter panel. With FView null, guarded methods
    // such as UpdateRows and ResetAutoHeightMode do nothing if they are reached during that time.
    FView = nullptr;
}

void TKestGridViewGraphic::Initialize(TKestGridViewBase *View)
{
    TKestGridViewPrimitiveBase::Initialize(View);
    // Must follow the base call, because IsFilterAutoHide reads FView and answers False without
    // it. An auto-hiding panel starts hidden, any other starts shown.
    FFilterPanelShowing = !IsFilterAutoHide();
}

TKestGridHeaderPanelGraphic *TKestGridViewGraphic::CreateHeaderPanel()
{
    auto *Header = new TKestGridHeaderPanelGraphic(this);
    SetFixedGPX(Header, true);
    SetFixedGPY(Header, true);
    return Header;
}

TKestGridFooterPanelGraphic *TKestGridViewGraphic::CreateFooterPanel()
{
    auto *Footer = new TKestGridFooterPanelGraphic(FView);
    SetFixedGPX(Footer, true);
    SetFixedGPY(Footer, true);
    Footer->SetZIndex(FooterZIndex);
    return Footer;
}

TKestGridRowsGraphic *TKestGridViewGraphic::CreateRowsPanel()
{
    auto *Rows = new TKestGridRowsGraphic(FView);
    SetFixedGPX(Rows, true);
    SetFixedGPY(Rows, true);
    return Rows;
}

// Only the sign of the delta counts: 120 and 240 both zoom by one call. With Ctrl held the event
// is marked handled even for a delta of 0, and the base class does not see it.
void TKestGridViewGraphic::MouseWheelEvent(const TPoint &Pos, TShiftState Shift, int WheelDelta, bool &Handled)
{
    if (!Shift.Contains(TShiftStateItem::ssCtrl) || !FView) {
        TKestGridViewPrimitiveBase::MouseWheelEvent(Pos, Shift, WheelDelta, Handled);
        return;
    }
    if (WheelDelta > 0)
        FView->ZoomIn();
    else if (WheelDelta < 0)
        FView->ZoomOut();
    Handled = true;
}

void TKestGridViewGraphic::StartZooming()
{
    if (!FView || !FView->GetOptions() || !FView->GetOptions()->GetZoomIndicatorActive())
        return;
    // Created on first use and kept for later zooms; the destructor deletes it.
    if (!FZoomIndicatorGP)
        FZoomIndicatorGP = new TKestGridZoomIndicatorGraphic(this, FView);
    FZoomIndicatorGP->Start();
}

bool TKestGridViewGraphic::IsFilterAutoHide() const
{
    return FView && FView->GetOptions() && FView->GetOptions()->GetFilterPanelAutoHide();
}

qint64 TKestGridViewGraphic::Now() const
{
    return FClock ? FClock() : MonotonicNow();
}

// The clock must count in milliseconds, as the default one does, since the readings are compared
// with the slide durations. An empty function brings back MonotonicNow.
void TKestGridViewGraphic::SetClock(TClock Clock)
{
    FClock = std::move(Clock);
}

void TKestGridViewGraphic::ActivateFilterPanel()
{
    if (FFilterPanelShowing || !IsFilterAutoHide())
        return;
    FFilterPanelShowing = true;
    if (FFilterPeerTimeout->isActive() && !FStartFilterEffect) {
        // A hide still waiting for its first step: the panel has not moved, so the hide
        // is cancelled and the slide counts as over (a later step keeps the panel shown).
        FStartFilterEffect = Now();
        FFilterEffectDuration = 0;
        FFilterPeerTimeout->stop();
        return;
    }
    // A running hide slide turns into a show slide that keeps its start time.
    if (!FFilterPeerTimeout->isActive())
        FStartFilterEffect.reset();
    FFilterEffectDuration = FilterShowDuration;
    FFilterPeerTimeout->start(FilterStepInterval);
}

// A show slide in progress turns round at the next step without a pause. A panel at rest first
// waits FilterHideDelay; the start time is left empty for that wait, so the delay does not count
// as part of the slide, and ActivateFilterPanel can recognise the wait and cancel it.
void TKestGridViewGraphic::HideFilterPanel()
{
    if (!FFilterPanelShowing || !IsFilterAutoHide())
        return;
    FFilterPanelShowing = false;
    FFilterEffectDuration = FilterHideDuration;
    if (FFilterPeerTimeout->isActive()) {
        FFilterPeerTimeout->start(FilterStepInterval);
        return;
    }
    FStartFilterEffect.reset();
    FFilterPeerTimeout->start(FilterHideDelay);
}

// The height the panel reserves at the bottom, not always its real height. With auto-hide it is
// the peek strip whether the panel is in or out, so sliding does not alter the value.
int TKestGridViewGraphic::GetFilterPanelHeight() const
{
    if (!FFilterPanel || !FFilterPanel->GetVisibility())
        return 0;
    if (IsFilterAutoHide())
        return FilterPeekHeight;
    return FFilterPanel->GetHeight();
}

void TKestGridViewGraphic::UpdateFilterPanelLayout()
{
    if (!FFilterPanel)
        return;
    const TRect Bounds = BoundedRect();
    const bool Visible = FFilterPanel->GetVisibility();
    const int Height = Visible ? FFilterPanel->SizeHint().cy : 0;
    // The size is set before FFilterTop is computed, because without auto-hide
    // GetFilterPanelHeight reads the panel's current height.
    FFilterPanel->SetRect(TRect(0, 0, Bounds.Width(), Height));
    // With auto-hide this is the hidden position, otherwise the shown one. For a view 300 high, a
    // panel of 24 and a peek strip of 4, it is 296 with auto-hide and 276 without; the slide range
    // of 20 leads from 296 to the same 276.
    FFilterTop = Bounds.Height() - GetFilterPanelHeight();
    FFilterPanel->SetRectQuietly(RectFromBounds(0, FFilterTop, Bounds.Width(), Height));

    if (Visible && FView) {
        if (TKestGridFilter *Filter = FView->GetFilter()) {
            FFilterPanel->SetFilterText(Filter->GetPresentation(Filter->GetCondition()));
            FFilterPanel->SetFilterChecked(Filter->IsActive());
            TKestGridModelController *Controller = FView->GetModelController();
            // The counts are raised to at least 0 before the cast, since a negative one would wrap
            // to a huge unsigned number.
            FFilterPanel->SetFilterStatus(unsigned(std::max(0, Controller->GetPureRowCount())),
                                          unsigned(std::max(0, Controller->GetRecordCount())),
                                          unsigned(std::max(0, Filter->GetConditionCount())));
        }
    }
    // Keeps the panel where the slide has it. A hide still waiting for its first step has
    // not moved the panel yet: it stays shown and the wait goes on.
    if (!FFilterPanelShowing && FFilterPeerTimeout->isActive() && !FStartFilterEffect && IsFilterAutoHide())
        MoveFilterPanel(FFilterTop - FilterSlideRange(), 0);
    else if (FFilterPanelShowing || FFilterPeerTimeout->isActive())
        FilterSlideStep();
}

// The distance between the hidden and the shown position. An invisible panel is laid out with
// height 0, which would make the difference negative, hence the lower limit.
int TKestGridViewGraphic::FilterSlideRange() const
{
    return std::max(0, FFilterPanel->GetHeight() - FilterPeekHeight);
}

void TKestGridViewGraphic::MoveFilterPanel(int Top, int Delta)
{
    const TRect R = FFilterPanel->GetRect();
    FFilterPanel->SetRectQuietly(RectFromBounds(R.Left, Top, R.Width(), R.Height()));
    // The repainted area starts Delta higher and is taller by the same amount, so its bottom edge
    // stays put: height 300 and Delta 5 give a top of -5 and a height of 305.
    FFilterPanel->Update(RectFromBounds(0, -Delta, GetWidth(), GetHeight() + Delta));
}

// Places the panel by elapsed time rather than by counting steps, so late timer events or extra
// calls from UpdateFilterPanelLayout do not change the length of the slide. Without auto-hide it
// only stops the timer and leaves the panel where the layout put it.
void TKestGridViewGraphic::FilterSlideStep()
{
    FFilterPeerTimeout->stop();
    if (!IsFilterAutoHide() || !FFilterPanel)
        return;
    if (!FStartFilterEffect)
        FStartFilterEffect = Now();

    const int Range = FilterSlideRange();
    // SetClock may change the time source between two readings, so the difference can be negative;
    // its size is used.
    const qint64 Elapsed = std::llabs(Now() - *FStartFilterEffect);
    int Delta = 0;
    int Top = FFilterTop;
    // A duration of 0 means the slide is over and also keeps the division below from dividing by
    // zero. Once the time has passed, the timer stays stopped and the panel takes its end
    // position.
    if (FFilterEffectDuration != 0 && Elapsed <= FFilterEffectDuration) {
        FFilterPeerTimeout->start(FilterStepInterval);
        // With a range of 20 and a duration of 200, 50 ms give a Delta of 5: a showing panel
        // stands 5 above FFilterTop, a hiding one 15 above it.
        Delta = RoundHalfEven(double(Elapsed) / FFilterEffectDuration * Range);
        Top = FFilterPanelShowing ? FFilterTop - Delta : FFilterTop - (Range - Delta);
    } else {
        Top = FFilterPanelShowing ? FFilterTop - Range : FFilterTop;
    }
    MoveFilterPanel(Top, Delta);
}
