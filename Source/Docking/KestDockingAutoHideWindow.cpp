/*
 * Keeps a strip of tabs and a slide-out popup in step with the panel groups hidden at one side of
 * the site. The popup's groups are the source of the tab list, which SetGeometryEx compares and
 * rebuilds before it cuts the strip's band off the site rectangle. The band is kept in FBarRect,
 * and UpdateGeometryEx places the tab bar and the popup from it, so the first pass must run before
 * the second. Clicks arrive in TabChanged, which closes what is out and then opens the clicked
 * tab's panel.
 */
#include "KestDockingAutoHideWindow.h"

#include <QSignalBlocker>

#include <algorithm>

#include "KestAssert.h"
#include "KestDockingAutoHidePanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTabbedPanel.h"
#include "KestGeometry.h"

namespace {

TKestDockTabPosition TabPositionFacingTheSite(TKestDockPanelArea Side)
{
    switch (Side) {
    case TKestDockPanelArea::LeftDockPanelArea: return TKestDockTabPosition::RightTabPosition;
    case TKestDockPanelArea::RightDockPanelArea: return TKestDockTabPosition::LeftTabPosition;
    case TKestDockPanelArea::TopDockPanelArea: return TKestDockTabPosition::BottomTabPosition;
    case TKestDockPanelArea::BottomDockPanelArea: return TKestDockTabPosition::TopTabPosition;
    default: return TKestDockTabPosition::NoneTabPosition;
    }
}

// The width is rounded by itself, not taken from rounded edges: a span from 0.4 to 10.6 gives left
// 0 and width 10, where rounding both edges would give 11.
QRect Rounded(const TRectF &R)
{
    return QRect(RoundHalfEven(R.Left), RoundHalfEven(R.Top), RoundHalfEven(R.Width()), RoundHalfEven(R.Height()));
}

} // namespace

TKestDockAutoHideTabBar::TKestDockAutoHideTabBar(TKestDockPanelManager *Manager, QWidget *Parent)
    : TKestDockTabBar(Manager, Parent)
{
}

// The tab bar is created as a child of the strip, so FLayout must stay declared before FTabBar:
// members are initialised in the order of their declaration.
TKestDockAutoHideWindow::TKestDockAutoHideWindow(TKestDockPanelManager *Manager, TKestDockPanelArea DockArea)
    : TKestDockCustomWindow(Manager), FLayout(std::make_unique<QWidget>()),
      FTabBar(new TKestDockAutoHideTabBar(Manager, FLayout.get())), FDockArea(DockArea),
      FHorizontal(DockArea == TKestDockPanelArea::TopDockPanelArea || DockArea == TKestDockPanelArea::BottomDockPanelArea)
{
    // An explicit hide keeps Qt from showing the strip along with its parent once it joins the
    // site layout.
    FLayout->hide();
    FTabBar->SetTabPosition(TabPositionFacingTheSite(DockArea));
    // Every click counts, also on the selected tab: it opens (or closes) its panel.
    QObject::connect(FTabBar->TabControl(), &QTabBar::tabBarClicked, FLayout.get(),
                     [this](int Index) { TabChanged(Index); });
}

TKestDockAutoHideWindow::~TKestDockAutoHideWindow()
{
    // Takes the strip out of the site layout before its unique_ptr frees it. Within a destructor
    // the call runs this class's own override, whose members are still alive here.
    SetLayoutPanel(nullptr);
}

void TKestDockAutoHideWindow::SetLayoutPanel(TKestDockLayoutPanel *LayoutPanel)
{
    KEST_ASSERT(!LayoutPanel || qobject_cast<TKestDockAutoHideLayoutPanel *>(LayoutPanel));
    TKestDockCustomWindow::SetLayoutPanel(LayoutPanel);
    // Must be set before UpdateDockSite, which reads it to decide whether there is a site to join.
    // The assertion above is what makes the static cast valid.
    FAutoHidePanel = static_cast<TKestDockAutoHideLayoutPanel *>(LayoutPanel);
    UpdateDockSite();
}

void TKestDockAutoHideWindow::UpdateDockSite()
{
    // Without a site (or a popup) both leave it, so the site never frees them.
    QWidget *Site = FAutoHidePanel ? FManager->DockLayout() : nullptr;
    // Read before setParent, because Qt hides a widget when its parent changes. isHidden gives the
    // strip's own state, even while the site around it is not on screen.
    const bool Shown = !FLayout->isHidden();
    FLayout->setParent(Site);
    // A widget without a parent is a window of its own, so showing the strip without a site would
    // open it on the desktop. Show keeps the same rule.
    FLayout->setVisible(Shown && Site);
    if (FAutoHidePanel) {
        const bool PopupShown = !FAutoHidePanel->isHidden();
        FAutoHidePanel->setParent(Site);
        FAutoHidePanel->setVisible(PopupShown && Site);
    }
}

void TKestDockAutoHideWindow::Show()
{
    if (FLayout->parentWidget())
        FLayout->show();
}

void TKestDockAutoHideWindow::Hide()
{
    FLayout->hide();
}

void TKestDockAutoHideWindow::DoRaise()
{
    if (FAutoHidePanel)
        FAutoHidePanel->raise();
    // Raised last, so the strip stays above the popup where the two meet.
    FLayout->raise();
}

bool TKestDockAutoHideWindow::IsVisible() const
{
    return !FLayout->isHidden();
}

int TKestDockAutoHideWindow::StripThickness() const
{
    // The size across the strip: a left bar that asks for 24 x 300 gives 24. An invalid size of -1
    // counts as 0.
    const QSize Size = FTabBar->GetDefaultSize();
    return std::max(0, FHorizontal ? Size.height() : Size.width());
}

bool TKestDockAutoHideWindow::HasShownStrip(TKestDockPanelArea Side) const
{
    TKestDockLayoutEngine *Engine = FManager->CurrentLayoutEngine();
    const TKestDockCustomWindow *Window = Engine ? Engine->GetAutoHideWindow(Side) : nullptr;
    // Asks the tree, not the widget, so the answer does not depend on whether that side's strip
    // has been shown yet.
    return Window && Window->GetLayoutPanel() && !Window->GetLayoutPanel()->IsEmpty();
}

// The order of this list is the order of the tabs: groups holding A, B and then C give the indexes
// 0, 1 and 2.
std::vector<TKestDockControlPanel *> TKestDockAutoHideWindow::HiddenPanels() const
{
    std::vector<TKestDockControlPanel *> Panels;
    if (!FAutoHidePanel)
        return Panels;
    for (TKestDockPanelBase *Group : FAutoHidePanel->ChildPanelList()) {
        KEST_ASSERT(IsLayoutPanelKind(Group, TKestDockLayoutPanel::Kind::Tabbed));
        if (Group->IsEmpty())
            continue;
        for (TKestDockPanelBase *Child : static_cast<TKestDockLayoutPanel *>(Group)->ChildPanelList()) {
            KEST_ASSERT(qobject_cast<TKestDockControlPanel *>(Child));
            Panels.push_back(static_cast<TKestDockControlPanel *>(Child));
        }
    }
    return Panels;
}

TRectF TKestDockAutoHideWindow::SetGeometryEx(const TRectF &Rect)
{
    // Cleared first, so a side that takes no band leaves an empty rectangle and UpdateGeometryEx
    // does not place its tab bar.
    FBarRect = TRectF();
    // A panel can leave a group of the strip without the strip hearing of it.
    const std::vector<TKestDockControlPanel *> Panels = HiddenPanels();
    // Comparing the counts first keeps the index below within the tab bar's range. The same panels
    // in another order also count as a change.
    bool TabsCurrent = int(Panels.size()) == FTabBar->GetPanelCount();
    for (size_t I = 0; TabsCurrent && I < Panels.size(); ++I)
        TabsCurrent = FTabBar->GetPanelByIndex(int(I)) == Panels[I];
    if (!TabsCurrent)
        DoRebuildTabs();
    // An empty side takes nothing: the next side gets the rectangle unchanged.
    if (!FAutoHidePanel || FAutoHidePanel->IsEmpty()) {
        Hide();
        return Rect;
    }
    Show();
    TRectF R = Rect, Bar = Rect;
    const float T = float(StripThickness());
    // The band and the remainder share one edge. With T = 24, a left strip on 0..800 takes 0..24
    // and returns 24..800.
    switch (FDockArea) {
    case TKestDockPanelArea::LeftDockPanelArea: Bar.Right = R.Left + T; R.Left += T; break;
    case TKestDockPanelArea::RightDockPanelArea: Bar.Left = R.Right - T; R.Right -= T; break;
    case TKestDockPanelArea::TopDockPanelArea: Bar.Bottom = R.Top + T; R.Top += T; break;
    case TKestDockPanelArea::BottomDockPanelArea: Bar.Top = R.Bottom - T; R.Bottom -= T; break;
    default: return Rect;
    }
    // A site smaller than its strips leaves nothing between them, not less.
    R.Right = std::max(R.Left, R.Right);
    R.Bottom = std::max(R.Top, R.Bottom);
    FBarRect = Bar;
    FLayout->setGeometry(Rounded(Bar));
    DoRaise();
    return R;
}

void TKestDockAutoHideWindow::UpdateGeometryEx()
{
    if (!FAutoHidePanel)
        return;
    const float T = float(StripThickness());
    const bool ShiftTop = !FHorizontal && HasShownStrip(TKestDockPanelArea::TopDockPanelArea);
    const bool ShiftBottom = !FHorizontal && HasShownStrip(TKestDockPanelArea::BottomDockPanelArea);
    // Both flags are false for a top or bottom strip, which keeps its full length. With T = 24 and
    // both flags set, a left band from 0 to 600 becomes 24 to 576.
    auto LeaveCorners = [&](TRectF R) {
        if (ShiftTop)
            R.Top += T;
        if (ShiftBottom)
            R.Bottom -= T;
        R.Bottom = std::max(R.Top, R.Bottom); // a site lower than two strips leaves nothing
        return R;
    };
    if (!FBarRect.IsEmpty()) {
        // The tab bar in the strip's own coordinates, moved in by the margin.
        TRectF B = LeaveCorners(FBarRect);
        B = TRectF(B.Left - FBarRect.Left, B.Top - FBarRect.Top, B.Right - FBarRect.Left, B.Bottom - FBarRect.Top);
        const float M = FManager->GetMargin();
        // Only the leading end moves in; the far end stays, so the margin shortens the bar instead
        // of pushing it out of the strip.
        if (FHorizontal)
            B.Left += M;
        else
            B.Top += M;
        FTabBar->setGeometry(Rounded(B));
    }
    TKestDockControlPanel *Active = FAutoHidePanel->ActivePanel();
    // A running slide keeps the popup visible even when no panel is active.
    FAutoHidePanel->setVisible((Active || FAutoHidePanel->HasAnimation()) && FLayout->parentWidget());
    if (!Active)
        return;
    // The strip marks the panel slid out, however it was shown.
    const int ActiveIndex = FTabBar->IndexOfPanel(Active);
    if (ActiveIndex >= 0 && ActiveIndex != FTabBar->CurrentIndex()) {
        // Blocked because this only follows a change already made; listeners of the tab control
        // must not take it for a choice by the user.
        const QSignalBlocker Block(FTabBar->TabControl());
        FTabBar->SetCurrentIndex(ActiveIndex);
    }
    // Never narrower than the panel's minimum, which its widget keeps in any case and
    // would then stick out of the popup past the site's edge.
    const float L = std::max(Active->GetDockLength(!FHorizontal), Active->PassMinMaxData().GetMinSize(!FHorizontal)) +
                    KestDockConst::SplitterSize;
    // The popup starts at the band's inner edge and reaches L into the site: a left band 0..24
    // with L = 206 gives 24..230.
    TRectF P = FBarRect;
    switch (FDockArea) {
    case TKestDockPanelArea::LeftDockPanelArea: P = TRectF(P.Right, P.Top, P.Right + L, P.Bottom); break;
    case TKestDockPanelArea::RightDockPanelArea: P = TRectF(P.Left - L, P.Top, P.Left, P.Bottom); break;
    case TKestDockPanelArea::TopDockPanelArea: P = TRectF(P.Left, P.Bottom, P.Right, P.Bottom + L); break;
    case TKestDockPanelArea::BottomDockPanelArea: P = TRectF(P.Left, P.Top - L, P.Right, P.Top); break;
    default: break;
    }
    FAutoHidePanel->SetGeometryAnimated(LeaveCorners(P));
}

void TKestDockAutoHideWindow::DoRebuildTabs()
{
    const QSignalBlocker Block(FTabBar->TabControl());
    // The index is kept, not the panel: with B selected in A, B, C, removing A leaves index 1,
    // which is now C. UpdateGeometryEx moves the mark to the panel that is out, if there is one.
    const int Index = FTabBar->CurrentIndex();
    FTabBar->SetPanels(HiddenPanels());
    if (Index >= 0 && Index < FTabBar->GetPanelCount())
        FTabBar->SetCurrentIndex(Index);
}

void TKestDockAutoHideWindow::TabChanged(int Index)
{
    if (!FAutoHidePanel)
        return;
    TKestDockPanelManager *Manager = FManager;
    // Held to the end of the method, so the close and the open fall into one batch.
    const TKestDockUpdateLock Lock(Manager);
    // Remembered before the close, as afterwards it could no longer be told that the clicked tab
    // belongs to the panel just closed.
    TKestDockControlPanel *WasActive = FAutoHidePanel->ActivePanel();
    if (WasActive)
        Manager->CloseAutoHidePanels(false);
    // Qt reports index -1 for a click beside the tabs. What was out is closed by then, and a null
    // panel opens nothing.
    TKestDockControlPanel *Panel = FTabBar->GetPanelByIndex(Index);
    if (Panel && Panel != WasActive)
        FAutoHidePanel->ShowActivePanel(Panel, true);
}

// Moves the panels found under Panel into a group of this strip that has the same docking owner.
// Only the first panel of each side is compared, so a group is taken to belong to its first
// panel's owner.
bool TKestDockAutoHideWindow::FindTabbedPanelToHide(TKestDockPanelBase *Panel)
{
    if (!FAutoHidePanel)
        return false;
    const TKestDockPanelArray Found = Panel->FindPanels(KestDockClass::ControlPanel);
    if (Found.empty())
        return false;
    const TKestDockPanelBase *Owner = static_cast<TKestDockControlPanel *>(Found.front())->GetInfo().DockingOwner;
    if (!Owner)
        return false;
    for (TKestDockPanelBase *Child : FAutoHidePanel->ChildPanelList()) {
        auto *Group = static_cast<TKestDockLayoutPanel *>(Child);
        // Also protects the call to front below, which is undefined on an empty list.
        if (Group->IsEmpty() || Group->ChildPanelList().empty())
            continue;
        auto *First = qobject_cast<TKestDockControlPanel *>(Group->ChildPanelList().front());
        if (!First || First->GetInfo().DockingOwner != Owner)
            continue;
        // Found is a list of its own, so moving panels does not disturb this loop, and the return
        // after it ends the walk over the strip's groups.
        for (TKestDockPanelBase *P : Found) {
            auto *Control = static_cast<TKestDockControlPanel *>(P);
            if (Control->GetFeatures().Contains(TKestDockPanelFeature::DockPanelAutoHide))
                Control->SetParentPanel(Group);
        }
        // True means that a matching group exists; panels without the auto-hide feature have
        // stayed where they were.
        return true;
    }
    return false;
}

bool TKestDockAutoHideWindow::HasShownPanel() const
{
    return FAutoHidePanel && FAutoHidePanel->ActivePanel();
}

bool TKestDockAutoHideWindow::Contains(const QWidget *Control) const
{
    if (!Control)
        return false;
    // isAncestorOf stops at window borders, so a menu or dialog opened from a panel does not count
    // as within it.
    auto Within = [Control](const QWidget *W) { return W && (W == Control || W->isAncestorOf(Control)); };
    return Within(FLayout.get()) || Within(FAutoHidePanel);
}

void TKestDockAutoHideWindow::CloseActivePanel(bool Animated)
{
    if (FAutoHidePanel)
        FAutoHidePanel->CloseActivePanel(Animated);
}

void TKestDockAutoHideWindow::CloseWindow()
{
    if (FAutoHidePanel && !FAutoHidePanel->IsEmpty())
        return;
    // The engine owns this window, so the call comes last and no member is used after it.
    if (TKestDockLayoutEngine *Engine = FManager->CurrentLayoutEngine())
        Engine->CloseAutoHideWindow(this);
}

std::unique_ptr<TKestDockCustomWindow> CreateDockAutoHideWindow(TKestDockPanelManager *Manager, TKestDockPanelArea Side)
{
    auto Window = std::make_unique<TKestDockAutoHideWindow>(Manager, Side);
    Window->SetLayoutPanel(new TKestDockAutoHideLayoutPanel(Manager));
    return Window;
}
