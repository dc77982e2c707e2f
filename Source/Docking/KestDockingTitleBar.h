#pragma once

// The caption strip of a control panel (and of a floating window): the title and up
// to three buttons, placed from the right: close, auto-hide pin, [float], menu. The
// buttons report clicks through OnCloseClick, OnAutoHideClick and OnMenuClick; the
// tab group that holds the panel connects them.
//
// Dragging: a press arms the manager's drag object; a move of more than 4 pixels
// (|dx| + |dy|, times the scale) starts the drag of the panel's group (of the panel
// alone when some panel of the group may not float). The caption of a floating
// window, and a panel's title bar that stands in for it, move the window at once. A
// double click moves the panel back to its recorded owner: a docked panel floats, a
// floating one docks.

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

#include <functional>

#include "KestDockingTypes.h"
#include "KestStyledPrimitive.h"

class TKestDockControlPanel;
class TKestDockTitleBar;
class TKestDockWindow;

class TKestDockTitleBarButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Role { Content, CloseButton, MenuButton, FloatButton, AutohideButton, Text, Icon, EmptyPlace, RoleCount };

    TKestDockTitleBarButton(TKestDockTitleBar *Owner, Role ARole);

    Role GetRole() const { return FRole; }
    bool IsChecked() const { return FChecked; }
    void SetChecked(bool Checked);
    using TMenuSource = std::function<QMenu *()>;
    // The menu a left press pops up, asked for at the press.
    void SetPopupMenuSource(TMenuSource Source) { FPopupMenu = std::move(Source); }
    QMenu *PopupMenu() const { return FPopupMenu ? FPopupMenu() : nullptr; }
    QSize sizeHint() const override { return QSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override {}

private:
    TKestDockTitleBar *FOwner; // the parent
    Role FRole;
    bool FChecked = false;
    TMenuSource FPopupMenu; // the menu is not owned
};

class TKestDockTitleBar : public TStyledControl
{
    Q_OBJECT

public:
    using Role = TKestDockTitleBarButton::Role;
    using TNotify = std::function<void(TKestDockTitleBar *Sender)>;

    TKestDockTitleBar(TKestDockPanelManager *Manager, QWidget *Owner);
    ~TKestDockTitleBar() override;

    TKestDockPanelManager *DockManager() const { return FManager; }
    QString GetTitle() const { return FTitle; }
    void SetTitle(const QString &Title) { FTitle = Title; }
    bool IsTitleActive() const { return FTitleActive; }
    void SetTitleActive(bool Active);
    TOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TOrientation Orientation) { FOrientation = Orientation; }

    bool IsCloseButtonVisible() const { return !FCloseButton->isHidden(); }
    void SetCloseButtonVisible(bool Visible);
    bool IsAutoHideButtonVisible() const { return !FAutoHideButton->isHidden(); }
    void SetAutoHideButtonVisible(bool Visible);
    bool IsMenuButtonVisible() const { return !FMenuButton->isHidden(); }
    void SetMenuButtonVisible(bool Visible);
    void SetDockFeatures(TKestDockPanelFeatures Features);
    void SetButtonMenuSource(TKestDockTitleBarButton::TMenuSource Source);
    void SetAutoHideButtonState(bool State);

    TKestDockTitleBarButton *CloseButton() const { return FCloseButton; }
    TKestDockTitleBarButton *AutoHideButton() const { return FAutoHideButton; }
    TKestDockTitleBarButton *MenuButton() const { return FMenuButton; }

    // Width 100, height two margins plus the text height of "X".
    QSize GetDefaultSize() const;
    // The least a layout leaves it: its default height and room for its buttons.
    QSize GetMinimumSize() const;
    QSize sizeHint() const override { return GetDefaultSize(); }
    QString GetDefaultStyleLookupName() const override { return QStringLiteral("menuitemstyle"); }
    // The rectangle of an element (a button, the text, the place right of the title)
    // inside Area.
    TRectF ElementRect(Role ARole, const TRectF &Area) const;
    TRectF TitleAreaRect() const { return FTitleAreaRect; }
    // The colour the title and the button icons are drawn in.
    TAlphaColor TextColor() const;

    TNotify OnCloseClick;
    TNotify OnAutoHideClick;
    TNotify OnMenuClick;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    // The control panel this title bar heads, when it may float; null otherwise.
    TKestDockControlPanel *FloatablePanel() const;
    bool IsPressed() const { return FPressedPos != KestDockConst::NoPressPos; }
    void SetButtonVisible(TKestDockTitleBarButton *Button, bool Visible);
    void PlaceButtons();

    TKestDockPanelManager *FManager; // not owned
    TKestDockTitleBarButton *FCloseButton;    // child widget
    TKestDockTitleBarButton *FAutoHideButton; // child widget
    TKestDockTitleBarButton *FMenuButton;     // child widget
    TOrientation FOrientation = TOrientation::Horizontal;
    QString FTitle;
    bool FTitleActive = false;
    bool FFloatable = false; // reserves a float button's place; no float button exists
    TRectF FTitleAreaRect;
    TPointF FPressedPos = KestDockConst::NoPressPos; // screen point of a pending press
};
