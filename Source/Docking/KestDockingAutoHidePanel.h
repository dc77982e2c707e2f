#pragma once

// The auto-hide layout panel: the tab groups hidden at one edge of the site. At most
// one of their panels is slid out at a time; its group then fills the panel, with a
// splitter on the inner side to resize it.
//
// States: idle (nothing out, hidden) -> opening (slide out) -> open -> closing (slide
// back) -> idle. A slide lasts 100 ms and is measured on a clock, not by ticks, so a
// late timer makes the motion coarser without lengthening it. The clock can be
// replaced (tests step it by hand).
//
// Geometry of the slid-out group inside the panel's W x H rectangle, S = splitter:
//   left    group (0, 0, dw, H)   splitter (dw, 0, W, H)
//   right   group (S, 0, W, H)    splitter (0, 0, S, H)
//   top     group (0, 0, W, dh)   splitter (0, dh, W, H)
//   bottom  group (0, S, W, H)    splitter (0, 0, W, S)

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "KestDockingLayoutPanel.h"
#include "KestDockingSplitPanel.h"

class TKestDockAutoHideLayoutPanel;

// The bar on the inner side of a slid-out group. It moves in the site layout's
// coordinates, within the site's root split, and sets the slid-out panel's dock
// length.
class TKestDockAutoHidePanelSplitter : public TKestDockSplitterBase
{
    Q_OBJECT

public:
    explicit TKestDockAutoHidePanelSplitter(TKestDockAutoHideLayoutPanel *Panel);

    bool IsHorizontal() const override;
    QWidget *GetReferenceControl() const override;

protected:
    void ApplySplitterGeometry(const TRectF &Rect, const TRectF &UnitedRect) override;
    bool CalcAllowedRect(TRectF &AllowedRect, TRectF &UnitedRect) override;

private:
    TKestDockAutoHideLayoutPanel *AutoHidePanel() const;
    TRectF RootRect() const;
};

class TKestDockAutoHideLayoutPanel : public TKestDockLayoutPanel
{
    Q_OBJECT

public:
    using TClock = std::function<int64_t()>;
    static constexpr int SlideDuration = 100; // milliseconds

    explicit TKestDockAutoHideLayoutPanel(TKestDockPanelManager *Manager);
    ~TKestDockAutoHideLayoutPanel() override;

    Kind GetLayoutType() const override { return Kind::AutoHide; }
    TKestDockPanelArea GetDockArea() const override;

    void InsertChildPanel(TKestDockPanelBase *Panel) override;
    void RemoveChildPanel(TKestDockPanelBase *Panel) override;
    void ChildLayoutChanged() override;
    TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap) override;
    void Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap) override;

    // The panel slid out, null when none (or when it has left this strip).
    TKestDockControlPanel *ActivePanel() const;
    bool HasAnimation() const { return FAnimation.has_value(); }
    bool IsOpening() const { return FAnimation && FAnimation->OpenPanel; }
    // Slides Panel out. Whatever another side (or this one) shows closes first, at once.
    void ShowActivePanel(TKestDockControlPanel *Panel, bool Focus) override;
    void CloseActivePanel(bool Animated) override;

    void CalcMinMaxInfo(TKestDockMinMaxSize &MinMaxSize, bool HasSplitter) const;
    void SetGeometry(const TRectF &Rect) override;
    // The target of the slide (or, without one, the geometry itself).
    void SetGeometryAnimated(const TRectF &Rect);

    // One step of the running slide (the timer's tick).
    void AnimationStep();
    void SetClock(TClock Clock);
    const QTimer &AnimationTimer() const { return FAnimationTimer; }
    TKestDockAutoHidePanelSplitter *Splitter() const { return FSplitter.get(); }

private:
    struct TAnimation
    {
        TRectF Rect;      // where the group slides to or from
        bool OpenPanel = false;
        int64_t Time = 0; // start of the slide
    };

    void StartAnimation(bool Open);
    void StopAnimation();
    int64_t Now() const;

    QPointer<TKestDockControlPanel> FActivePanel; // a grandchild while slid out
    QTimer FAnimationTimer;
    std::optional<TAnimation> FAnimation;
    std::unique_ptr<TKestDockAutoHidePanelSplitter> FSplitter; // child widget
    TClock FClock;
};
