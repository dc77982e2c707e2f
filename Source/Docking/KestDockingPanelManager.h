#pragma once

// The dock panel manager: the non-visual component a form places to get a docking
// site. It owns the layout engine and a theme manager, builds the site layout
// "RootLayout" inside its site widget, batches every change of the docking tree
// between BeginUpdate and EndUpdate (the outermost EndUpdate cleans up and lays out
// once), raises the panel events (a handler that sets Handled vetoes show, close,
// float and auto-hide) and implements the panel operations and the insertion and
// re-docking algorithms (KestDockingInsertion.cpp, KestDockingOperations.cpp).
//
// Floating and auto-hide windows are made through factories, so the window kinds
// stay out of the tree code. Floating windows default to TKestDockWindow, auto-hide
// windows to TKestDockAutoHideWindow; without an auto-hide window kind, auto-hiding
// leaves a panel where it is.

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

#include "KestDockingControlPanel.h"
#include "KestDockingMainFormLayout.h"
#include "KestDockingPanel.h"

class QIODevice;
class TKestDockDocumentLayoutPanel;
class TKestDockDragDropObject;
class TKestDockLayoutEngine;
class TKestDockSplitLayoutPanel;
class TKestDockTabbedLayoutPanel;
class TKestThemeManager;

class TKestDockPanelManagerBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};

enum class TKestDockManagerState { dsNormalState, dsReadState, dsSaveState };

class TKestDockPanelManager : public TKestDockPanelManagerBase
{
    Q_OBJECT

public:
    // A floating window for the manager, registered with its current engine by the
    // caller, initialised with Panel (a control panel or a tab group).
    using TFloatingWindowFactory =
        std::function<std::unique_ptr<TKestDockCustomWindow>(TKestDockPanelManager *Manager, TKestDockPanelBase *Panel)>;
    using TAutoHideWindowFactory =
        std::function<std::unique_ptr<TKestDockCustomWindow>(TKestDockPanelManager *Manager, TKestDockPanelArea Side)>;

    // A widget owner becomes the site; any other owner leaves the manager without one.
    explicit TKestDockPanelManager(QObject *Owner = nullptr);
    ~TKestDockPanelManager() override;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Clean-up and geometry of the site, every panel's limits computed afresh.
    void RecalcDockLayout();
    // The same for a resize of the site, which changes no panel's limits: those of the
    // last pass are kept (TKestDockLimitsPass).
    void ResizeDockLayout();
    // Number of layout passes run so far.
    int LayoutPassCount() const { return FLayoutPassCount; }

    TKestDockLayoutEngine *LayoutEngine() const { return FLayoutEngine.get(); }
    TKestDockLayoutEngine *CurrentLayoutEngine() const;
    TKestDockSplitLayoutPanel *GetLayoutPanel() const;
    // The document area at the centre of the site; null while the centre is a central
    // control (an engine without a central panel gets a document area first).
    TKestDockDocumentLayoutPanel *GetCentralDocumentPanel();
    TKestThemeManager *Theme() const { return FThemeManager.get(); }
    // The one drag object of the manager's panel drags.
    TKestDockDragDropObject *GetDragDropObject() const { return FDragDropObject.get(); }
    TKestDockMainFormLayout *DockLayout() const { return FLayout; }
    // Two-way link, set by the site layout.
    void SetDockLayout(TKestDockMainFormLayout *Layout) { FLayout = Layout; }

    QWidget *SiteControl() const;
    void SetSiteControl(QWidget *Site) { SetDockSite(Site); }
    QWidget *CentralControl() const;
    void SetCentralControl(QWidget *Control);

    TKestDockControlPanel *GetActiveDockPanel() const { return FActivePanel; }
    void SetActiveDockPanel(TKestDockControlPanel *Panel, bool Active);
    TKestDockPanelArea GetPanelDockArea(const TKestDockPanelBase *Panel) const;
    void CloseAutoHidePanels(bool Animated);

    float GetMargin() const { return FMargin; }
    void SetMargin(float Margin) { FMargin = Margin; }
    QString GetWindowTitle() const { return FWindowTitle; }
    void SetWindowTitle(const QString &Title) { FWindowTitle = Title; }
    bool IsDockPanelFullContentsWhileDraggingShown() const { return FShowDockWindowFullContentsWhileDragging; }
    void SetDockPanelFullContentsWhileDraggingShown(bool Show) { FShowDockWindowFullContentsWhileDragging = Show; }
    bool IsDockPanelTransparentWhileDragging() const { return FPanelTransparent; }
    void SetDockPanelTransparentWhileDragging(bool Transparent) { FPanelTransparent = Transparent; }
    TKestDockPanelFeatures GetDefaultFeatures() const { return FDefaultPanelFeatures; }
    void SetDefaultFeatures(TKestDockPanelFeatures Features) { FDefaultPanelFeatures = Features; }
    bool IsCentralPanelVisible() const { return FCentralPanelVisible; }
    void SetCentralPanelVisible(bool Value);
    TSizeF GetMinClientSize() const { return FMinClientSize; }
    bool GetCloseGroupOnButtonClick() const { return FCloseGroupOnButtonClick; }
    void SetCloseGroupOnButtonClick(bool Value) { FCloseGroupOnButtonClick = Value; }
    bool GetHideGroupOnButtonClick() const { return FHideGroupOnButtonClick; }
    void SetHideGroupOnButtonClick(bool Value) { FHideGroupOnButtonClick = Value; }
    bool IsLayoutCreated() const { return FLayoutCreated; }
    TKestDockManagerState State() const { return FState; }

    void SetFloatingWindowFactory(TFloatingWindowFactory Factory) { FFloatingWindowFactory = std::move(Factory); }
    void SetAutoHideWindowFactory(TAutoHideWindowFactory Factory) { FAutoHideWindowFactory = std::move(Factory); }
    std::unique_ptr<TKestDockCustomWindow> CreateAutoHideWindow(TKestDockPanelArea Side);

    // Panel operations. Each refuses an argument it cannot take (null, a node of another
    // manager, a target without a place for the panel) and leaves the layout as it was;
    // AddDockPanel and AddDockWindow then answer null.
    TKestDockControlPanel *AddDockPanel(const QString &Title, TKestDockPanelArea Area, TKestDockPanelBase *TargetPanel);
    TKestDockControlPanel *AddDockPanel(const QString &Title, TSizeF DefaultSize, TKestDockPanelArea Area,
                                        TKestDockPanelBase *TargetPanel);
    void InsertDockPanel(TKestDockPanelBase *Panel, TKestDockPanelArea Area, TKestDockPanelBase *TargetPanel);
    void InsertDockPanel(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelArea Area,
                         TKestDockPanelBase *TargetPanel);
    // Whether InsertDockPanel takes Panel (null: a panel AddDockPanel is to make) at
    // Area of TargetPanel: a root split, a free panel of this manager, a target of it
    // with a place for the panel outside the panel itself, and Inside a tab group, a
    // panel in one, or a document area to join.
    bool CanInsertDockPanel(const TKestDockPanelBase *Panel, TKestDockPanelArea Area,
                            TKestDockPanelBase *TargetPanel) const;
    void RemoveDockPanel(TKestDockPanelBase *Panel);
    void ClearDockPanels();
    TKestDockCustomWindow *AddDockWindow(TKestDockPanelBase *Panel, const TRect &ScreenRect);
    bool IsDockPanelFloat(const TKestDockPanelBase *Panel) const;
    void SetDockPanelFloat(TKestDockPanelBase *Panel, bool Float);
    bool IsDockPanelAutoHide(const TKestDockPanelBase *Panel) const;
    void SetDockPanelAutoHide(TKestDockPanelBase *Panel, bool AutoHide);
    void ShowDockPanel(TKestDockPanelBase *Panel, bool SetFocus);
    bool IsDockPanelClosed(const TKestDockPanelBase *Panel) const;
    void CloseDockPanel(TKestDockPanelBase *Panel);
    void BestFit();

    // Insertion and re-docking.
    TKestDockPanelBase *GetRecordedOwner(TKestDockPanelBase *Panel, bool Docked) const;
    void InsertDockPanelWithSize(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelArea Area,
                                 TKestDockPanelBase *Target);
    bool JoinTabGroupDirectly(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelBase *Target);
    void InsertPanelIntoLayout(TKestDockPanelBase *Panel, TKestDockPanelArea Area, TKestDockPanelBase *Target);
    void AttachPanelToTabbedLayout(TKestDockPanelBase *Panel, TKestDockPanelBase *Target);
    void AttachDockPanel(TKestDockPanelBase *Panel, TKestDockPanelBase *Target);
    void DockPanelNextToTarget(TKestDockPanelBase *Panel, TKestDockPanelArea Area, TKestDockPanelBase *Target);
    void RestoreDockPanelOwner(TKestDockPanelBase *Panel);
    bool MoveDockPanelToOwner(TKestDockControlPanel *Panel, TKestDockPanelBase *Owner);
    void AutoHideDockPanelGroup(TKestDockPanelBase *Panel);
    void ActivateDropTarget(TKestDockPanelBase *Target);

    // The docking layout file (KestDockingLayoutFile.h). Loading checks the whole
    // file first and changes nothing when it refuses it.
    bool SaveToStream(QIODevice &Stream);
    bool SaveToFile(const QString &FileName);
    bool LoadFromStream(QIODevice &Stream);
    bool LoadFromFile(const QString &FileName);

    TKestDockPanelNotifyEvent OnActivation;
    TKestDockPanelNotifyEvent OnDeactivation;
    TKestDockPanelNotifyEvent OnShowPanel;
    TKestDockPanelNotifyEvent OnClosePanel;
    TKestDockPanelNotifyEvent OnAutoHidePanel;
    TKestDockPanelNotifyEvent OnFloatPanel;

private:
    void SetDockSite(QWidget *Site);
    void RecordPanelOwners();
    void ApplyDockLayout();
    void LayOutSite(bool Resize);
    bool RaiseEvent(const TKestDockPanelNotifyEvent &Event, TKestDockPanelBase *Panel);
    // A node of this manager: the panel operations refuse null and other managers' nodes.
    bool IsOwnNode(const TKestDockPanelBase *Panel) const { return Panel && Panel->DockManager() == this; }
    void FocusChangingHandler(QWidget *NewFocus);
    void StyleChangedHandler();
    TRect FloatRectOnSite() const;
    void InsertIntoSplit(TKestDockSplitLayoutPanel *Split, TKestDockPanelBase *Next, bool After,
                         TKestDockPanelBase *Panel);
    void TakeInsertionSize(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelArea Area);
    TKestDockTabbedLayoutPanel *GroupToJoinDirectly(TKestDockPanelBase *Panel, TKestDockPanelBase *Target) const;
    // The node an insertion at Target goes beside (a target standing for the site is the
    // site's root); null when Target has no place for it.
    TKestDockPanelBase *InsertionTarget(TKestDockPanelBase *Target) const;
    // The tab group or document area that an attach to Target joins, or null.
    static TKestDockPanelBase *AttachTarget(TKestDockPanelBase *Target);

    int FFocusChangedId = 0;
    int FStyleChangedId = 0;
    std::unique_ptr<TKestThemeManager> FThemeManager;
    int FUpdateCount = 0;
    int FLayoutPassCount = 0;
    TKestDockManagerState FState = TKestDockManagerState::dsNormalState;
    std::unique_ptr<TKestDockLayoutEngine> FLayoutEngine;
    std::unique_ptr<TKestDockDragDropObject> FDragDropObject;
    QPointer<TKestDockControlPanel> FActivePanel;
    QString FWindowTitle;
    float FMargin = 0;
    TKestDockPanelFeatures FDefaultPanelFeatures = DefaultDockPanelFeatures;
    bool FSaveMode = false;
    bool FShowDockWindowFullContentsWhileDragging = false;
    bool FPanelTransparent = true;
    bool FCentralPanelVisible = true;
    bool FLayoutCreated = false;
    bool FCloseGroupOnButtonClick = false;
    bool FHideGroupOnButtonClick = true;
    TSizeF FMinClientSize{60, 60};
    TFloatingWindowFactory FFloatingWindowFactory;
    TAutoHideWindowFactory FAutoHideWindowFactory;
    QPointer<TKestDockMainFormLayout> FLayout; // a child of the site; freed with it or by the manager
};

// The manager's update bracket for one scope: BeginUpdate now, EndUpdate on leaving,
// also when an exception leaves the scope, so an assertion never leaves the manager
// locked. Every bracket of the docking code is one of these.
class TKestDockUpdateLock
{
public:
    explicit TKestDockUpdateLock(TKestDockPanelManager *Manager) : FManager(Manager) { Manager->BeginUpdate(); }
    // A destructor never throws (it may run while another exception leaves the scope,
    // or in a panel's destructor): a broken invariant the final layout pass reports is
    // logged instead.
    ~TKestDockUpdateLock() { EndUpdateLogged(FManager); }
    TKestDockUpdateLock(const TKestDockUpdateLock &) = delete;
    TKestDockUpdateLock &operator=(const TKestDockUpdateLock &) = delete;

    static void EndUpdateLogged(TKestDockPanelManager *Manager) noexcept;

private:
    TKestDockPanelManager *FManager;
};
