#pragma once

// The root primitive of a grid view and the base of a concrete view's view graphic.
//
//   TKestGridViewLayoutPrimitive   scrollable; lays itself out again when its rectangle changes
//   TKestGridViewPrimitiveBase     owns the panels (header, footer, group, rows, filter) and
//                                  forwards column life-cycle events to them
//   TKestGridViewGraphic           Ctrl+wheel zoom, the zoom indicator and the sliding,
//                                  auto-hiding filter panel
//
// A concrete view graphic overrides the panel factories and UpdateZooming and places the
// panels in its UpdateLayout; that layout calls UpdateFilterPanelLayout and subtracts
// GetFilterPanelHeight from the room for the footer and the rows.
//
// The filter panel slide (auto-hide on): the hidden panel rests at FFilterTop, 5 pixels of
// it showing. Entering it slides it up over 100 ms; leaving it waits 500 ms, then slides it
// down over 200 ms. Leaving during the slide up reverses at once; entering during the wait
// cancels the hide. Slide times come from a monotonic clock (replaceable for tests).

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

#include "KestGridRows.h"
#include "KestScrollable.h"

class QTimer;
class TKestGridViewBase;
class TKestGridColumnBase;
class TKestGridHeaderPanelGraphic;
class TKestGridFooterPanelGraphic;
class TKestGridRowsGraphic;
class TKestGridRowsLayoutEngine;
class TKestGridGroupPanelPrimitive;
class TKestGridFilterPanelPrimitive;
class TKestGridFieldChooserPrimitive;
class TKestGridZoomIndicatorGraphic;
class TKestPainter;

class TKestGridViewLayoutPrimitive : public TKestScrollableGraphicPrimitive
{
public:
    TKestGridViewLayoutPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive);

    void RectChangedEvent(const TRect &Rect) override;
};

class TKestGridViewPrimitiveBase : public TKestGridViewLayoutPrimitive
{
public:
    // A root primitive of Control (no parent).
    explicit TKestGridViewPrimitiveBase(TKestGraphicControl *Control);
    ~TKestGridViewPrimitiveBase() override;

    // --- panel factories: each returns a new child of this primitive ----------------
    virtual TKestGridHeaderPanelGraphic *CreateHeaderPanel() = 0;
    virtual TKestGridFooterPanelGraphic *CreateFooterPanel() = 0;
    virtual TKestGridRowsGraphic *CreateRowsPanel() = 0;
    // The group-by panel, a child of the header panel.
    virtual TKestGridGroupPanelPrimitive *CreateGroupPanel();

    // Stores the view and builds the panels: header first (the filter panel reads its
    // z-index), then footer, group panel, rows panel and the hidden filter panel.
    virtual void Initialize(TKestGridViewBase *View);
    virtual void ColumnCreated(TKestGridColumnBase *Column);
    virtual void ColumnDestroying(TKestGridColumnBase *Column);
    virtual void ColumnVisibleChanged(TKestGridColumnBase *Column, bool Visible);

    void UpdateLayout() override;
    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;

    void UpdateRows(bool ForceUpdateLayout);
    void ResetAutoHeightMode();
    // Whether Row gets the alternate background: the option is on and Row is a data row
    // with an odd row index.
    bool AlternatingRowColors(PKestGridRow Row) const;

    TKestGridViewBase *View() const { return FView; }
    TKestGridHeaderPanelGraphic *Header() const { return FHeaderPanelGP; }
    TKestGraphicPrimitive *Columns() const;
    TKestGridFooterPanelGraphic *Footer() const { return FFooterPanelGP; }
    TKestGridGroupPanelPrimitive *GroupPanel() const { return FGroupPanel; }
    TKestGridFilterPanelPrimitive *FilterPanel() const { return FFilterPanel; }
    TKestGridRowsGraphic *RowsPanel() const { return FRowsPanel; }
    TKestGridRowsLayoutEngine *RowsLayoutEngine() const;
    TKestGridFieldChooserPrimitive *GetFieldChooser() const;

    static constexpr int SizeHintWidth = 200;
    static constexpr int SizeHintMaxRows = 7;

protected:
    TKestGridViewBase *FView = nullptr;                      // not owned
    TKestGridHeaderPanelGraphic *FHeaderPanelGP = nullptr;   // owned by the primitive tree
    TKestGridFooterPanelGraphic *FFooterPanelGP = nullptr;   // owned by the primitive tree
    TKestGridGroupPanelPrimitive *FGroupPanel = nullptr;     // owned by the primitive tree
    TKestGridFilterPanelPrimitive *FFilterPanel = nullptr;   // owned by the primitive tree; freed first
    TKestGridRowsGraphic *FRowsPanel = nullptr;              // owned by the primitive tree
};

class TKestGridViewGraphic : public TKestGridViewPrimitiveBase
{
public:
    using TClock = std::function<qint64()>; // milliseconds; only differences count

    static constexpr int FilterPeekHeight = 5;
    static constexpr int FilterShowDuration = 100;
    static constexpr int FilterHideDuration = 200;
    static constexpr int FilterStepInterval = 10;
    static constexpr int FilterHideDelay = 500;
    static constexpr int FooterZIndex = 55;

    explicit TKestGridViewGraphic(TKestGraphicControl *Control);
    ~TKestGridViewGraphic() override;

    void Initialize(TKestGridViewBase *View) override;
    // The base panels, fixed in X and Y (the footer at z-index 55); a concrete view
    // graphic returns its own.
    TKestGridHeaderPanelGraphic *CreateHeaderPanel() override;
    TKestGridFooterPanelGraphic *CreateFooterPanel() override;
    TKestGridRowsGraphic *CreateRowsPanel() override;

    // Ctrl zooms (and the wheel counts as handled even for a delta of 0); otherwise
    // the wheel scrolls.
    void MouseWheelEvent(const TPoint &Pos, TShiftState Shift, int WheelDelta, bool &Handled) override;

    // Shows the zoom indicator when the option ZoomIndicatorActive is on.
    void StartZooming();
    virtual void UpdateZooming() = 0;

    void ActivateFilterPanel();
    void HideFilterPanel();
    // Places the filter panel along the bottom edge and refreshes its contents.
    void UpdateFilterPanelLayout();
    // The height reserved for the filter panel: 0 hidden, 5 auto-hiding, else its height.
    int GetFilterPanelHeight() const;
    // One step of the slide (the timer's tick).
    void FilterSlideStep();

    TKestGridZoomIndicatorGraphic *ZoomIndicator() const { return FZoomIndicatorGP; }
    QTimer *FilterTimer() const { return FFilterPeerTimeout.get(); }
    bool IsFilterPanelShowing() const { return FFilterPanelShowing; }
    int FilterTop() const { return FFilterTop; }
    // Replaces the slide clock; an empty function restores the monotonic clock.
    void SetClock(TClock Clock);

private:
    bool IsFilterAutoHide() const;
    qint64 Now() const;
    // How far the panel slides: its height less the strip that stays visible.
    int FilterSlideRange() const;
    // Moves the panel to Top without relayout and repaints it, Delta pixels above it included.
    void MoveFilterPanel(int Top, int Delta);

    TKestGridZoomIndicatorGraphic *FZoomIndicatorGP = nullptr; // owned by the primitive tree
    std::unique_ptr<QTimer> FFilterPeerTimeout;
    bool FFilterPanelShowing = false;
    int FFilterTop = 0;
    std::optional<qint64> FStartFilterEffect; // empty until the slide's first step
    int FFilterEffectDuration = 0;
    TClock FClock;
};
