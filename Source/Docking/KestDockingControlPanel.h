#pragma once

// The panel an application creates for its own content: a title bar above the
// content, a title, tool tip, icon, features, the areas it may dock in, a menu with
// Float, Dock, Auto Hide and Hide, five actions for the application's own menus, and
// the record of the tab groups it last sat in. Its parent is a tab group or nothing
// (closed). The content widget becomes a child of the panel's layout and is freed
// with the panel, as Qt children are.

#include <QAction>
#include <QImage>
#include <QPointer>

#include "KestDockingPanel.h"

class QMenu;
class TKestDockTitleBar;

class TKestDockControlPanelLayout : public QWidget
{
    Q_OBJECT

public:
    explicit TKestDockControlPanelLayout(QWidget *Owner);

    TKestDockTitleBar *GetTitleBar() const { return FTitleBar; }
    void SetTitleBar(TKestDockTitleBar *TitleBar);
    QWidget *GetContent() const { return FContent; }
    void SetContent(QWidget *Content);
    TRectF ContentRect() const { return FContentRect; }
    // Title bar on top at its default height, the content below.
    void UpdateLayout();

private:
    TKestDockTitleBar *FTitleBar = nullptr; // child widget
    QPointer<QWidget> FContent;             // child widget while set
    TRectF FContentRect;
};

class TKestDockControlPanel : public TKestDockPanelBase
{
    Q_OBJECT

public:
    TKestDockControlPanel(TKestDockPanelManager *Manager, const QString &Title,
                          const QString &ClassName = KestDockClass::ControlPanel);
    ~TKestDockControlPanel() override;

    QString GetTitle() const { return FTitle; }
    void SetTitle(const QString &Title);
    QString GetToolTip() const { return FToolTip; }
    void SetToolTip(const QString &ToolTip) { FToolTip = ToolTip; }
    QWidget *GetContent() const { return FLayout->GetContent(); }
    void SetContent(QWidget *Content) { FLayout->SetContent(Content); update(); }
    bool IsValid() const { return GetContent() != nullptr; }
    const QImage &GetIcon() const { return FIcon; }
    void SetIcon(const QImage &Icon) { FIcon = Icon; }
    // The menu of the title bar's menu button: Float, Dock, Auto Hide and Hide unless
    // the application gave its own (or none).
    QMenu *GetMenuButton() const;
    void SetMenuButton(QMenu *Menu);

    // Own features intersected with the manager's defaults; empty without a manager.
    TKestDockPanelFeatures GetFeatures() const;
    TKestDockPanelFeatures GetOwnFeatures() const { return FFeatures; }
    void SetFeatures(TKestDockPanelFeatures Features);
    virtual TKestDockPanelAreas GetAllowedAreas() const { return FAllowedAreas; }
    void SetAllowedAreas(TKestDockPanelAreas Areas) { FAllowedAreas = Areas; }
    bool IsAreaAllowed(TKestDockPanelArea Area) const
    {
        return IsValidDockArea(Area) && GetAllowedAreas().Contains(Area);
    }

    TKestDockControlPanelInfo &GetInfo() { return FInfo; }
    TKestDockTitleBar *GetTitleBar() const { return FLayout->GetTitleBar(); }
    TKestDockControlPanelLayout *PanelLayout() const { return FLayout; }

    QAction *AutoHideAction() const
    {
        CreatePanelActions();
        return FAutoHideAction;
    }
    QAction *FloatAction() const
    {
        CreatePanelActions();
        return FFloatAction;
    }
    QAction *DockAction() const
    {
        CreatePanelActions();
        return FDockAction;
    }
    QAction *HideAction() const
    {
        CreatePanelActions();
        return FHideAction;
    }
    QAction *VisibleAction() const
    {
        CreatePanelActions();
        return FVisibleAction;
    }

    bool IsClosed() const { return GetParentPanel() == nullptr; }
    bool IsActive() const;
    bool IsAutoHide() const override;
    bool IsFloat() const;

    void ShowPanel();
    void Activate() { ShowPanel(); }
    void ClosePanel();
    void SetAutoHide(bool AutoHide);
    void SetFloat(bool Float);
    void Deactivate();

    void SetParentPanel(TKestDockPanelBase *PanelBase) override;
    void ParentLayoutChanged() override;
    TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap) override;
    void GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const override;
    // A panel behind another tab (hidden) takes its widget geometry when it is shown:
    // resizing the hidden panels of every group is a good part of a layout pass.
    void SetGeometry(const TRectF &Rect) override;
    void setVisible(bool Visible) override;

    // The message shown by a panel without content.
    QString PlaceholderText() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void CreatePanelControls();
    void LeaveLayoutForDeletion() noexcept;
    QAction *CreateAction(const QString &Caption, void (TKestDockControlPanel::*Handler)());
    void AutoHideExecute();
    void FloatExecute();
    void DockExecute();
    void VisibleExecute();
    void CreatePanelActions() const;
    void UpdatePanelActions();
    void UpdateActionStates();

    // Made on first use; QObject children.
    mutable QAction *FAutoHideAction = nullptr;
    mutable QAction *FFloatAction = nullptr;
    mutable QAction *FDockAction = nullptr;
    mutable QAction *FHideAction = nullptr;
    mutable QAction *FVisibleAction = nullptr;
    mutable QMenu *FMenuButton = nullptr; // QObject child, or the application's menu
    mutable bool FMenuButtonChosen = false;
    QImage FIcon;
    QString FTitle;
    QString FToolTip;
    TKestDockPanelFeatures FFeatures;
    TKestDockPanelAreas FAllowedAreas = AllDockPanelAreas;
    TKestDockControlPanelInfo FInfo;
    TKestDockControlPanelLayout *FLayout = nullptr; // child widget
    bool FGeometryPending = false; // hidden since the stored geometry changed
};
