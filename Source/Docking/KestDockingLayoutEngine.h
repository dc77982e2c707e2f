#pragma once

// One complete docking layout of a manager: the site's root split, the central
// panel, the registers of live layout panels, control panels and floating windows,
// and one auto-hide window per side.
//
// Ownership: the engine owns every node registered with it (the registers hold them
// as unique pointers), its floating windows and its auto-hide windows. A node that is
// destroyed some other way takes itself out of the registers (ForgetDockPanel).
//
// Call flow of a layout pass (the manager's outermost EndUpdate):
//   DeleteEmptyDockControls  -> frees empty groups and splits, lifts single children,
//                               finalises and frees emptied windows
//   UpdateLayoutGeometry     -> auto-hide strips take their bands, margin, root split,
//                               in one limits pass (each panel's limits computed once;
//                               a resize's pass keeps those of the pass before)

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "KestDockingPanel.h"

class TKestDockControlPanel;
class TKestDockSplitLayoutPanel;

using TKestDockPanelSet = std::unordered_set<const TKestDockPanelBase *>;

class TKestDockLayoutEngine
{
public:
    explicit TKestDockLayoutEngine(TKestDockPanelManager *Manager);
    ~TKestDockLayoutEngine();
    TKestDockLayoutEngine(const TKestDockLayoutEngine &) = delete;
    TKestDockLayoutEngine &operator=(const TKestDockLayoutEngine &) = delete;

    // A root split (when there is none) and a new central panel as its first child.
    TKestDockPanelBase *Init(bool DocumentLayout);
    // A tree change also ends the reuse of limits within a running limits pass.
    void SetLayoutDirty();
    bool IsDirty() const { return FDirty; }
    bool IsFinalized() const { return FFinalized; }
    bool IsValid() const;

    TKestDockPanelManager *DockManager() const { return FManager; }
    TKestDockSplitLayoutPanel *GetRootPanel() const { return FRootSplitPanel; }
    TKestDockPanelBase *GetCentralPanel() const { return FCentralPanel.get(); }
    TKestDockCustomWindow *GetAutoHideWindow(TKestDockPanelArea Area) const;
    TKestDockLayoutEngine *CopyLayout() const { return FCopyLayout; }
    void SetCopyLayout(TKestDockLayoutEngine *Engine) { FCopyLayout = Engine; }

    // Registers.
    void AddDockPanelToList(TKestDockPanelBase *Panel);
    void ForgetDockPanel(TKestDockPanelBase *Panel);
    bool IsRegistered(const TKestDockPanelBase *Panel) const;
    std::vector<TKestDockPanelBase *> LayoutPanelList() const;
    std::vector<TKestDockControlPanel *> ControlPanelList() const;
    // Detaches and frees a registered layout or control panel.
    void FreePanel(TKestDockPanelBase *Panel);
    // The same for many listed panels at once, in one walk of the registers.
    void FreePanels(const std::vector<TKestDockPanelBase *> &Panels);

    TKestDockCustomWindow *AddDockWindow(std::unique_ptr<TKestDockCustomWindow> Window);
    std::vector<TKestDockCustomWindow *> GetWindowList() const;
    // A window destroyed elsewhere leaves its slot empty.
    void ResetDockWindow(TKestDockCustomWindow *Window);
    bool DeleteDockWindow(TKestDockCustomWindow *Window);
    // Takes a floating window out of the list, root and all, for the caller to add
    // again; null when it is not listed.
    std::unique_ptr<TKestDockCustomWindow> TakeDockWindow(TKestDockCustomWindow *Window);
    void DockWindowActivated(TKestDockCustomWindow *Window);
    void DetachDockPanel(TKestDockPanelBase *Panel);

    TKestDockPanelBase *GetControlPanelByID(const QString &ID) const;
    // The side of the site a panel lies on, NoDockPanelArea when none.
    TKestDockPanelArea FindDockPanelArea(const TKestDockPanelBase *Panel) const;
    static QString PanelIDText(int N) { return QStringLiteral("Panel%1").arg(N); }
    static QString DocumentIDText(int N) { return QStringLiteral("Document%1").arg(N); }
    static QString LayoutIDText(int N) { return QStringLiteral("Layout%1").arg(N); }

    void SetRootPanel(TKestDockSplitLayoutPanel *Panel);
    void UpdateDockSite();
    // Resize: the geometry pass of a resize of the site (TKestDockLimitsPass).
    void UpdateLayoutGeometry(bool Resize = false);
    void UpdateAutoHideGeometry(const TRectF &Rect, bool Resize = false);
    // The least size of the site that shows every group's title bar: the root's
    // minimum with the auto-hide strips' bands and the margin of the last pass.
    QSize SiteMinimumSize() const;
    void SendPanelToAutoHide(TKestDockPanelBase *Panel);
    // Installs the window of a side that has none (the layout file reader).
    void SetAutoHideWindow(TKestDockPanelArea Area, std::unique_ptr<TKestDockCustomWindow> Window);
    // Takes an auto-hide window out of its slot at once and frees it, with its empty
    // popup, at the next clean-up (the caller may be one of its handlers).
    void CloseAutoHideWindow(TKestDockCustomWindow *Window);

    // Frees windows and layout panels (and with FreeControlPanels the control panels
    // and the central panel); surviving panels are detached.
    void ClearLayout(bool FreeControlPanels);
    // The same for a layout about to be replaced, keeping the layout panels of Kept:
    // the nodes of InPlace keep their parent (a root its window or the site), every
    // other node is detached.
    void ClearLayoutExcept(const TKestDockPanelSet &Kept, const TKestDockPanelSet &InPlace);
    // Puts the listed layout panels first in the register, in the order given.
    void OrderLayoutPanels(const std::vector<TKestDockPanelBase *> &Order);
    // A fresh root split holding the central panel, after ClearLayout(false).
    void RebuildRoot();
    // Forgets the central panel and the control panels without freeing them.
    void ClearControlPanels();
    void DeleteEmptyDockControls();

    // The tree's invariants; the empty list when they all hold.
    QStringList CheckSanity() const;

    // The running limits pass, 0 outside one.
    int LimitsPassID() const { return FLimitsPassID; }
    // The limits of the last pass are not to be kept (a font or style changed).
    void InvalidateLimits();

private:
    friend class TKestDockLimitsPass;
    using TOwnedPanels = std::vector<std::unique_ptr<TKestDockPanelBase>>;

    TKestDockPanelBase *CreateCentralPanel(bool DocumentLayout);
    // Frees the floating and auto-hide windows (their roots stay) and forgets the root.
    void FreeWindows();
    std::vector<TKestDockPanelBase *> PreservedPanels() const;
    bool FreeEmptyPanelsPass();
    void CheckSubtree(const TKestDockPanelBase *Panel, std::vector<const TKestDockPanelBase *> &Seen,
                      QStringList &Problems) const;
    // Whether every control panel's minimum size is the one of the kept pass.
    bool ControlPanelLimitsKept() const;
    // Keeps the limits of the running pass for the next resize.
    void KeepPassLimits();

    TKestDockSplitLayoutPanel *FRootSplitPanel = nullptr; // registered layout panel
    std::unique_ptr<TKestDockPanelBase> FCentralPanel;
    TOwnedPanels FLayoutPanelList;
    TOwnedPanels FControlPanelList;
    TKestDockPanelSet FRegistered; // the nodes of both lists
    std::vector<std::unique_ptr<TKestDockCustomWindow>> FWindowList; // most recently activated first
    TKestDockLayoutEngine *FCopyLayout = nullptr;                    // not owned
    std::array<std::unique_ptr<TKestDockCustomWindow>, 4> FAutoHideWindows;
    std::vector<std::unique_ptr<TKestDockCustomWindow>> FClosedWindows; // freed at the next clean-up
    TKestDockPanelManager *FManager; // not owned
    bool FDirty = false;
    bool FFinalized = false;
    TSizeF FSiteBorder;      // what strips and margin took of the site in the last pass
    TSizeF FRootMinimumSize; // the root's least size in that pass
    int FLimitsPassID = 0;
    // The last pass, whose limits a resize's pass may keep; 0 after a tree change.
    int FKeptPassID = 0;
    std::vector<QSize> FKeptMinimumSizes; // the control panels' own limits in that pass
};

// A scope in which every panel computes its minimum and maximum sizes once
// (PassMinMaxData): a layout pass would otherwise compute a subtree's limits again at
// each level of nested splits above it. Scopes nest; the outer pass resumes with
// limits computed afresh.
//
// A resize changes no panel's limits: the pass of a resize (Resize True) keeps the
// limits of the last pass, unless the tree changed since, a control panel's minimum
// size changed, or InvalidateLimits was called.
class TKestDockLimitsPass
{
public:
    // Nothing without an engine.
    explicit TKestDockLimitsPass(TKestDockLayoutEngine *Engine, bool Resize = false);
    ~TKestDockLimitsPass();
    TKestDockLimitsPass(const TKestDockLimitsPass &) = delete;
    TKestDockLimitsPass &operator=(const TKestDockLimitsPass &) = delete;

private:
    TKestDockLayoutEngine *FEngine; // not owned
    bool FNested;
};
