#pragma once

// Where a dragged panel lands for a cursor position (screen coordinates): attached as
// a tab of a group (the cursor on its title bar or tab strip), docked on one side of
// a panel (the cursor near an edge), or nowhere (the panel stays floating). Floating
// windows are searched first, in the engine's list order, the dock site last; the
// window holding the dragged panel and hidden windows are never targets.

#include <QPointer>

#include "KestDockingPanel.h"

struct TKestDockDropTarget
{
    // Null: no target. Weak: a drop runs after the release, when the panel may be gone.
    QPointer<TKestDockPanelBase> TargetPanel;
    TKestDockPanelArea TargetArea = NoDockPanelArea; // the side of a side dock
    bool Attach = false;
    TRect ContainerRect; // the group for an attach, the dragged panel's rectangle after a side dock
};

class TKestDockDropTargetSearch
{
public:
    TKestDockDropTargetSearch(TKestDockPanelManager *Manager, TKestDockPanelBase *DragPanel);

    // Whether every control panel inside the dragged panel may float / dock.
    bool IsFloatable() const { return FFloatable; }
    bool IsDockable() const { return FDockable; }

    TKestDockDropTarget Find(TPoint Point) const;

    // The deepest panel under the point, or null.
    static TKestDockPanelBase *PanelAtPoint(TKestDockPanelBase *Panel, TPoint Point);
    bool CanDockAt(TKestDockPanelBase *Panel, TKestDockPanelArea Area, bool Center) const;
    bool CanAttach(TKestDockPanelBase *Panel) const;
    // Screen rectangle of the dragged panel after a side dock at Area of Target (null:
    // the site's root).
    TRect PreviewRect(TKestDockPanelArea Area, TKestDockPanelBase *Target) const;

private:
    bool SnapToLayout(TKestDockPanelBase *Root, TPoint Point, TKestDockDropTarget &Result) const;

    TKestDockPanelManager *FManager;  // not owned
    TKestDockPanelBase *FDragPanel;   // not owned
    float FScale = 1;
    bool FFloatable = true;
    bool FDockable = true;
};
