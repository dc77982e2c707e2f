#pragma once

// The node of the docking tree and the abstract window base.
//
// Every node (layout panel, control panel, central control) is a QWidget whose Qt
// parent is its docking parent, so its geometry is in the parent's local
// coordinates. Nodes are owned by the layout engine of their manager: a node
// registers with the manager's current engine when it is created, the engine frees
// it (ClearLayout, clean-up), and a node must be detached (no parent panel, no
// window) before it is freed. Widgets that host nodes take them out before they die,
// so Qt never deletes a node as a child widget.
//
// Geometry is kept as a float rectangle (GetGeometry) and applied rounded.

#include <QPointer>
#include <QWidget>

#include <cmath>
#include <map>

#include "KestDockingPaneLengths.h"
#include "KestDockingTypes.h"

class TKestDockCustomWindow;
class TKestDockLayoutEngine;
class TKestDockPanelManager;

using TKestDockPanelMap = std::map<TKestDockPanelBase *, TKestDockPanelBase *>;

// What a node is, for the engine's registers (the dynamic type is not known while the
// base is being constructed).
enum class TKestDockNodeRole { Central, Layout, Control };

class TKestDockPanelBase : public QWidget
{
    Q_OBJECT

public:
    TKestDockPanelBase(TKestDockPanelManager *Manager, const QString &ClassName, TKestDockNodeRole Role);
    ~TKestDockPanelBase() override;

    TKestDockPanelManager *DockManager() const { return FManager; }
    TKestDockNodeRole NodeRole() const { return FRole; }
    const QString &GetClassName() const { return FClassName; }
    bool ClassNameIs(const QString &Name) const { return FClassName == Name; }

    QString GetID() const { return FID; }
    // The ID the application gives. The layout file generates IDs for unnamed panels
    // (SetGeneratedID); an application's ID takes precedence over a generated one.
    void SetID(const QString &ID)
    {
        FID = ID;
        FIDGenerated = false;
    }
    void SetGeneratedID(const QString &ID)
    {
        FID = ID;
        FIDGenerated = true;
    }
    bool IsIDGenerated() const { return FIDGenerated; }

    // Dock sizes are kept in whole pixels. A length taken from a shared-out geometry
    // carries float noise (258.99997 for 259) that a layout file would record and that
    // a load, laying out from the recorded value, could not reproduce.
    TSizeF GetDockSize() const { return FDockSize; }
    void SetDockSize(TSizeF Size) { FDockSize = TSizeF(WholeDockLength(Size.cx), WholeDockLength(Size.cy)); }
    float GetDockLength(bool Horizontal) const { return Horizontal ? FDockSize.cx : FDockSize.cy; }
    void SetDockLength(bool Horizontal, float Length)
    {
        (Horizontal ? FDockSize.cx : FDockSize.cy) = WholeDockLength(Length);
    }
    // Working length of the split algorithm.
    float FLength = 0;

    TKestDockPanelBase *GetParentPanel() const { return FParentPanel; }
    virtual void SetParentPanel(TKestDockPanelBase *PanelBase);
    // Leaves the docking parent ahead of being freed: the Qt parent stays, as
    // reparenting a widget out of a large window walks that window's focus chain.
    void DetachForDeletion();

    TKestDockCustomWindow *DockWindow() const { return FDockWindow; }
    // Set and cleared by the window that holds this node as its root.
    void SetDockWindow(TKestDockCustomWindow *Window) { FDockWindow = Window; }
    // The window holding this node or one of its ancestors; null in the main site.
    TKestDockCustomWindow *TopDockWindow() const;
    // True when the top dock window is a floating window.
    bool IsInFloatingWindow() const;

    TRectF GetGeometry() const { return FGeometry; }
    virtual void SetGeometry(const TRectF &Rect);
    // Local rectangle (0, 0, width, height) of the stored geometry.
    TRectF LocalRect() const { return {0, 0, FGeometry.Width(), FGeometry.Height()}; }
    TRect ScreenRect() const;

    // Tree hooks; only layout panels accept children.
    virtual void InsertChildPanel(TKestDockPanelBase *Panel);
    virtual void RemoveChildPanel(TKestDockPanelBase *Panel);
    virtual TKestDockPanelArray FindPanels(const QString &ClassName);
    virtual void FocusChanged() {}
    virtual void ChildLayoutChanged() {}
    virtual void ParentLayoutChanged() {}
    // A copy of the node for re-docking; PanelMap (optional) records source -> copy.
    virtual TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap);
    virtual void Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap);
    virtual bool IsEmpty() const { return false; }
    virtual bool IsAutoHide() const { return false; }
    // 1 for the node itself, else -1; layouts answer the child index that holds it.
    virtual int ContainsPanel(const TKestDockPanelBase *PanelBase) const;
    // Whether Panel is this node or lies below it; found up Panel's parents, which
    // is shorter than a walk down this node's subtree.
    bool HoldsPanel(const TKestDockPanelBase *Panel) const;
    virtual void GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const;
    // GetMinMaxData, computed once per limits pass of the engine (TKestDockLimitsPass)
    // and afresh outside one. Containers ask their children through this.
    TKestDockMinMaxSize PassMinMaxData() const;
    // Passes an update up to the root and from there to its floating window.
    virtual void UpdatePanel(bool ActivateChanged);

    QSize sizeHint() const override;

protected:
    // A new font or style may change the limits (the height of tab strips).
    void changeEvent(QEvent *Event) override;
    // The stored geometry alone: the widget keeps its own until ApplyGeometry (or the
    // next SetGeometry) places it.
    void StoreGeometry(const TRectF &Rect) { FGeometry = Rect; }
    // A layout panel freed with children still in it lets them go as they are: out of
    // its list and out of its widget, so Qt does not free the engine's nodes with it.
    static void OrphanChildForDeletion(TKestDockPanelBase *Child);
    // First in the destructor of a node that a drag may move, while its links still
    // show what it holds: a drag holding it ends, its pointer released.
    void EndDragOfThis() noexcept;
    void ApplyGeometry();

private:
    TKestDockLayoutEngine *CurrentEngine() const;

    TKestDockPanelManager *FManager;          // not owned
    TKestDockPanelBase *FParentPanel = nullptr; // not owned
    TKestDockCustomWindow *FDockWindow = nullptr; // not owned
    TSizeF FDockSize;
    TRectF FGeometry;
    QString FID;
    bool FIDGenerated = false;
    QString FClassName;
    TKestDockNodeRole FRole;
    mutable TKestDockMinMaxSize FPassMinMax;
    mutable int FPassMinMaxID = 0; // the limits pass FPassMinMax was computed in
};

// The tab groups a control panel last sat in: in the main site (DockingOwner), in a
// floating window (FloatingOwner), anywhere (LastOwner). Guarded pointers: a group
// freed by the clean-up reads as null instead of dangling.
struct TKestDockControlPanelInfo
{
    QPointer<TKestDockPanelBase> FloatingOwner;
    QPointer<TKestDockPanelBase> DockingOwner;
    QPointer<TKestDockPanelBase> LastOwner;

    void Clear() { FloatingOwner = DockingOwner = LastOwner = nullptr; }
    void Assign(const TKestDockControlPanelInfo &Source) { *this = Source; }
};

// A new node of the source's class for its manager, assigned from the source and
// recorded in the map (when given).
template <typename T>
T *ClonePanel(T *Source, TKestDockPanelMap *PanelMap)
{
    auto *Copy = new T(Source->DockManager());
    Copy->Assign(Source, PanelMap);
    if (PanelMap)
        (*PanelMap)[Source] = Copy;
    return Copy;
}

// Hosts Widget as the one child kept in Slot: the previous one leaves (it is not
// freed), the new one becomes a shown child of Host at Geometry (placed before it is
// shown, which spares Qt sizing it first).
void SetHostedWidget(QWidget *Host, QPointer<QWidget> &Slot, QWidget *Widget, const QRect &Geometry);

// Shows or hides a widget only when that changes something: a layout pass reaches
// every panel. A widget never shown nor hidden explicitly would follow its parent's
// next show, so it is set either way.
inline void SetWidgetVisible(QWidget *Widget, bool Visible)
{
    if (Widget->isHidden() == Visible || !Widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        Widget->setVisible(Visible);
}
inline void ShowWidget(QWidget *Widget)
{
    SetWidgetVisible(Widget, true);
}

// Screen rectangle of a widget in logical units: its origin mapped to the screen and
// its size. (0, 0, 0, 0) for null.
TRect ControlScreenRect(const QWidget *Control);
TSizeF TransposeSize(TSizeF Size);
TRectF TransposeRect(const TRectF &Rect);
int IndexOfPanel(const TKestDockPanelArray &Panels, const TKestDockPanelBase *Panel);

// The windows that hold a docking tree outside the site's layout.
class TKestDockWindowBase
{
public:
    virtual ~TKestDockWindowBase() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void DoRaise() = 0;
    virtual bool IsVisible() const = 0;
};

class TKestDockLayoutPanel;

// Floating and auto-hide windows: a manager and a root layout panel (not owned; the
// engine owns the nodes). The hooks below are what the engine, the panels and the
// manager call; a window kind overrides those that concern it.
class TKestDockCustomWindow : public TKestDockWindowBase
{
public:
    explicit TKestDockCustomWindow(TKestDockPanelManager *Manager) : FManager(Manager) {}

    TKestDockPanelManager *DockManager() const { return FManager; }
    TKestDockLayoutPanel *GetLayoutPanel() const { return FRootPanel; }
    virtual void SetLayoutPanel(TKestDockLayoutPanel *LayoutPanel);

    // A floating window (as opposed to an auto-hide strip).
    virtual bool IsFloatingWindow() const { return false; }
    virtual void UpdatePanel(bool ActivateChanged) {}
    virtual void ChildLayoutChanged() {}
    virtual void CheckToFinalize() {}
    virtual void UpdateGeometry() {}
    virtual void FocusChanged() {}
    virtual void UpdateStyle() {}
    virtual void ShowOnScreen(const TRect &Rect) { Show(); }
    // Auto-hide strips: the slid-out panel, the focus rule and the site geometry.
    virtual bool HasShownPanel() const { return false; }
    virtual bool Contains(const QWidget *Control) const { return false; }
    virtual void CloseActivePanel(bool Animated) {}
    virtual void UpdateDockSite() {}
    virtual TRectF SetGeometryEx(const TRectF &Rect) { return Rect; }
    virtual void UpdateGeometryEx() {}
    // Joins the panels to a group of the strip that came from the same docked group.
    virtual bool FindTabbedPanelToHide(TKestDockPanelBase *Panel) { return false; }

protected:
    TKestDockPanelManager *FManager;           // not owned
    TKestDockLayoutPanel *FRootPanel = nullptr; // not owned
};
