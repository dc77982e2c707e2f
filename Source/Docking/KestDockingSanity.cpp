// The docking tree's invariants as code. The tests run this after every operation.
//
//   1. every child's parent panel (and Qt parent) is the panel that lists it;
//   2. no panel is listed twice, and the tree has no cycle;
//   3. control panels sit only in tab groups, and tab groups hold only control panels;
//   4. every node of the tree is registered with this engine (the central panel as such);
//   5. a laid-out child fits inside its parent (an empty parent holds only empty ones);
//   6. after a clean-up, a registered layout panel outside the tree is a tab group
//      that some control panel names as its owner;
//   7. no node has a negative (or non-finite) size, laid out or remembered;
//   8. a floating window's root is a split, as its drag and float need.

#include "KestDockingLayoutEngine.h"

#include <algorithm>
#include <cmath>

#include "KestDockingControlPanel.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"

namespace {

QString Describe(const TKestDockPanelBase *Panel)
{
    return QStringLiteral("%1 \"%2\"").arg(Panel->GetClassName(), Panel->objectName());
}

// A rectangle whose edges are numbers and whose sides are not negative. An inverted
// rectangle counts as empty elsewhere, so it would pass every other check.
bool IsSound(const TRectF &R)
{
    return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom)
           && R.Right >= R.Left && R.Bottom >= R.Top;
}

bool IsSound(TSizeF Size)
{
    return std::isfinite(Size.cx) && std::isfinite(Size.cy) && Size.cx >= 0 && Size.cy >= 0;
}

// Inside a panel laid out to nothing only an empty child fits.
bool Fits(const TRectF &Child, const TRectF &Parent)
{
    constexpr float Tolerance = 0.5f;
    return Child.IsEmpty()
           || (!Parent.IsEmpty() && Child.Left >= -Tolerance && Child.Top >= -Tolerance
               && Child.Right <= Parent.Width() + Tolerance && Child.Bottom <= Parent.Height() + Tolerance);
}

} // namespace

void TKestDockLayoutEngine::CheckSubtree(const TKestDockPanelBase *Panel, std::vector<const TKestDockPanelBase *> &Seen,
                                         QStringList &Problems) const
{
    if (std::find(Seen.begin(), Seen.end(), Panel) != Seen.end()) {
        Problems << Describe(Panel) + QStringLiteral(" is listed twice");
        return;
    }
    Seen.push_back(Panel);
    if (Panel != FCentralPanel.get() && !IsRegistered(Panel))
        Problems << Describe(Panel) + QStringLiteral(" is not registered");
    if (!IsSound(Panel->GetGeometry()))
        Problems << Describe(Panel) + QStringLiteral(" is laid out at a negative size");
    auto *Layout = qobject_cast<const TKestDockLayoutPanel *>(Panel);
    if (!Layout)
        return;
    const bool IsGroup = Layout->GetLayoutType() == TKestDockLayoutPanel::Kind::Tabbed;
    for (const TKestDockPanelBase *Child : Layout->ChildPanelList()) {
        if (Child->GetParentPanel() != Panel || Child->parentWidget() != Panel)
            Problems << Describe(Child) + QStringLiteral(" does not name its parent ") + Describe(Panel);
        const bool IsControl = Child->NodeRole() == TKestDockNodeRole::Control;
        if (IsControl != IsGroup)
            Problems << Describe(Child) + QStringLiteral(" may not be a child of ") + Describe(Panel);
        if (!Fits(Child->GetGeometry(), Panel->GetGeometry()))
            Problems << Describe(Child) + QStringLiteral(" does not fit into ") + Describe(Panel);
        CheckSubtree(Child, Seen, Problems);
    }
}

QStringList TKestDockLayoutEngine::CheckSanity() const
{
    QStringList Problems;
    std::vector<const TKestDockPanelBase *> Seen;
    if (FRootSplitPanel) {
        if (FRootSplitPanel->GetParentPanel() || FRootSplitPanel->DockWindow())
            Problems << QStringLiteral("the root split has a parent or a window");
        if (FRootSplitPanel->parentWidget() != FManager->DockLayout())
            Problems << QStringLiteral("the root split is not a child of the site layout");
        CheckSubtree(FRootSplitPanel, Seen, Problems);
    }
    for (const TKestDockCustomWindow *Window : GetWindowList()) {
        if (!Window || !Window->GetLayoutPanel())
            continue;
        if (Window->IsFloatingWindow() && !IsLayoutPanelKind(Window->GetLayoutPanel(), TKestDockLayoutPanel::Kind::Split))
            Problems << QStringLiteral("a floating window's root is no split");
        CheckSubtree(Window->GetLayoutPanel(), Seen, Problems);
    }
    for (const auto &Window : FAutoHideWindows)
        if (Window && Window->GetLayoutPanel())
            CheckSubtree(Window->GetLayoutPanel(), Seen, Problems);
    auto InTree = [&Seen](const TKestDockPanelBase *P) { return std::find(Seen.begin(), Seen.end(), P) != Seen.end(); };
    if (FCentralPanel && FRootSplitPanel && !InTree(FCentralPanel.get()))
        Problems << QStringLiteral("the central panel is not in the site");
    for (const TKestDockControlPanel *Panel : ControlPanelList())
        if (Panel->GetParentPanel() && !InTree(Panel))
            Problems << Describe(Panel) + QStringLiteral(" hangs in a detached group");
    for (const auto *List : {&FLayoutPanelList, &FControlPanelList})
        for (const auto &Panel : *List)
            if (!IsSound(Panel->GetDockSize()))
                Problems << Describe(Panel.get()) + QStringLiteral(" remembers a negative size");
    if (!FDirty) {
        const std::vector<TKestDockPanelBase *> Preserved = PreservedPanels();
        for (const TKestDockPanelBase *Panel : LayoutPanelList()) {
            if (InTree(Panel))
                continue;
            if (!IsLayoutPanelKind(Panel, TKestDockLayoutPanel::Kind::Tabbed)
                || std::find(Preserved.begin(), Preserved.end(), Panel) == Preserved.end())
                Problems << Describe(Panel) + QStringLiteral(" is registered but outside the tree");
        }
    }
    return Problems;
}
