#pragma once

// The strip of tabs of a tab group (and of an auto-hide strip): a QTabBar placed
// inside the bar on one of four sides, 5 pixels in from the bar's outer edge. Each tab
// stands for a control panel. For the left and right sides the tab control uses
// Qt's vertical tab shapes in place of a rotation: it covers the same footprint.
//
// Footprint of the tab control in a W x H bar, I = indent:
//   Top    (0, I, W, H - I)      Bottom (0, 0, W, H - I)
//   Left   (I, 0, W - I, H)      Right  (0, 0, W - I, H)
// Along the tabs the control spans no more than its tabs need (the bar paints the
// rest), so resizing a group does not lay its tabs out again.

#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <optional>
#include <vector>

#include "KestDockingTypes.h"

class TKestDockControlPanel;

// The QTabBar of a tab strip. QTabBar lays every tab out again after each tab added,
// so while a strip adds its tabs in a row the tabs are not measured (those layouts
// are thrown away); the last tab added lays them all out with their real sizes.
//
// QTabBar also measures every tab's text again (twice) whenever it is resized, which
// a group does at each resize of the site. The measures are kept per tab and reused
// while the tab's text, icon, shape and selection (a style sheet may size the selected
// tab apart), the font and the style stay.
class TKestDockTabControl : public QTabBar
{
public:
    explicit TKestDockTabControl(QWidget *Parent = nullptr);

    void SetSizesDeferred(bool Deferred) { FSizesDeferred = Deferred; }

protected:
    QSize tabSizeHint(int Index) const override;
    QSize minimumTabSizeHint(int Index) const override;
    void tabInserted(int Index) override;
    void tabRemoved(int Index) override;
    void changeEvent(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void tabLayoutChange() override;
    void resizeEvent(QResizeEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;

private:
    // A scrolled strip shows only the tabs that are wholly in view (through a mask).
    void ShowWholeTabsOnly();
    void ShowWholeTabsLater();
    struct TMeasure
    {
        QString Text;
        qint64 IconKey = 0;
        QTabBar::Shape Shape = QTabBar::RoundedNorth;
        bool Selected = false;
        QSize Size;
    };
    using TMeasures = std::vector<std::optional<TMeasure>>;

    template <typename TMeasureFn>
    QSize Measured(TMeasures &Cache, int Index, TMeasureFn Measure) const;
    void ForgetMeasures();

    bool FSizesDeferred = false;
    bool FWholeTabsPending = false;
    mutable bool FMeasuringMinimum = false; // QTabBar measures the elided text meanwhile
    mutable TMeasures FSizes;
    mutable TMeasures FMinimumSizes;
};

class TKestDockTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit TKestDockTabBar(TKestDockPanelManager *Manager, QWidget *Parent = nullptr);
    ~TKestDockTabBar() override;

    TKestDockPanelManager *DockManager() const { return FManager; }
    QTabBar *TabControl() const { return FTabControl; }
    TKestDockTabPosition TabPosition() const { return FTabPosition; }
    void SetTabPosition(TKestDockTabPosition Position);
    int Indent() const { return FIndent; }
    int CurrentIndex() const { return FTabControl->currentIndex(); }
    void SetCurrentIndex(int Index) { FTabControl->setCurrentIndex(Index); }

    void AddPanel(TKestDockControlPanel *Panel) { InsertPanel(GetPanelCount(), Panel); }
    void InsertPanel(int Index, TKestDockControlPanel *Panel);
    void RemovePanel(int Index);
    void ClearTabs();
    // One tab per panel, in order, laid out once.
    void SetPanels(const std::vector<TKestDockControlPanel *> &Panels);
    TKestDockControlPanel *GetPanelByIndex(int Index) const;
    int GetPanelCount() const { return int(FPanels.size()); }
    int IndexOfPanel(const TKestDockControlPanel *Panel) const;

    // The first tab's extent plus the indent across the bar; Qt's default without tabs.
    QSize GetDefaultSize() const;
    QSize sizeHint() const override { return GetDefaultSize(); }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void LayoutTabControl();

    TKestDockPanelManager *FManager; // not owned
    TKestDockTabControl *FTabControl; // child widget
    TKestDockTabPosition FTabPosition = TKestDockTabPosition::NoneTabPosition;
    int FIndent = KestDockConst::TabBarIndent;
    std::vector<QPointer<TKestDockControlPanel>> FPanels; // one per tab
};

// The strip of a tab group: tabs at the bottom. A left press on a tab that is not
// selected only selects it; a left press on the selected tab arms the manager's drag
// object, and a move of more than 4 pixels (|dx| + |dy|, times the scale) drags that
// tab's panel out of the group, its window held by the caption under the cursor.
class TKestDockPanelTabBar : public TKestDockTabBar
{
    Q_OBJECT

public:
    explicit TKestDockPanelTabBar(TKestDockPanelManager *Manager, QWidget *Parent = nullptr);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool TabPressed(const QMouseEvent *Event);
    void TabMoved(const QMouseEvent *Event);
    void TabReleased();
    // The point of a torn-off panel's window that the cursor holds: in its caption.
    static TPoint TornOffGrabPoint(const TKestDockControlPanel *Panel, QPointF Press);

    QPointer<TKestDockControlPanel> FPressedPanel; // the panel of a pending press
    QPointF FPressedPos;                           // its screen point
};
