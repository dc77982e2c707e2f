#pragma once

// The container node of the docking tree: an ordered, non-owning list of child
// panels (layout order: left to right or top to bottom in a split, tab order in a
// tab group). Children are also the panel's child widgets.

#include "KestDockingPanel.h"

class TKestDockControlPanel;

class TKestDockLayoutPanel : public TKestDockPanelBase
{
    Q_OBJECT

public:
    enum class Kind { Split = 0, Tabbed = 1, AutoHide = 2, Document = 3 };

    TKestDockLayoutPanel(TKestDockPanelManager *Manager, const QString &ClassName);
    ~TKestDockLayoutPanel() override;

    const TKestDockPanelArray &ChildPanelList() const { return FChildPanelList; }
    int GetChildCount() const { return int(FChildPanelList.size()); }

    virtual Kind GetLayoutType() const = 0;
    // Whether DragPanel may be docked on Area of this panel.
    virtual bool CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center);

    TKestDockPanelArray FindPanels(const QString &ClassName) override;
    bool IsEmpty() const override;
    // 1 for the panel itself, else the index of the child that holds PanelBase, or -1.
    int ContainsPanel(const TKestDockPanelBase *PanelBase) const override;
    void ChildLayoutChanged() override;
    void ParentLayoutChanged() override;

    // An auto-hide layout slides the panel out, or slides its shown panel back in.
    virtual void ShowActivePanel(TKestDockControlPanel *Panel, bool Focus) {}
    virtual void CloseActivePanel(bool Animated) {}
    // The side an auto-hide layout stands on; no area for the other kinds.
    virtual TKestDockPanelArea GetDockArea() const { return NoDockPanelArea; }

    // Back to the state a new panel of its kind has, for a layout load that keeps the
    // panel: its children and dock size are the loader's.
    virtual void ResetForLoad() { StoreGeometry(TRectF()); }

    // Leaves the limits as they are; kept as the hook the groups call after combining.
    void AdjustMinMaxClientSize(TKestDockMinMaxSize &MinMaxSize, bool Caption) const {}

    // Union of the allowed areas of the panels of ClassName inside PanelBase.
    static TKestDockPanelAreas GetAllowedAreas(TKestDockPanelBase *PanelBase, const QString &ClassName);

protected:
    // First in the destructor of each layout kind, while the panel is still whole: an
    // application that frees a layout panel still in its engine (Qt programs delete
    // widgets) closes every control panel below it, as a close of each would, in a batch
    // that lays out what is left. The central panel stays on the site (in the place of a
    // deleted split, or in a new root), and an auto-hide strip goes with its popup.
    // Nothing here may throw.
    void LeaveLayoutForDeletion() noexcept;

    TKestDockPanelArray FChildPanelList; // not owned
};

bool IsLayoutPanelKind(const TKestDockPanelBase *Panel, TKestDockLayoutPanel::Kind Kind);
// The panel as a layout panel of Kind, or null.
TKestDockLayoutPanel *AsLayoutPanel(TKestDockPanelBase *Panel, TKestDockLayoutPanel::Kind Kind);
