#pragma once

// The panels the view graphic stacks inside itself: the column header panel and the
// footer panel (empty bases the concrete views derive from) and the rows panel, the
// scrolling area that owns the rows layout engine. ScaleFontSize is the font routine
// the grid's parts share.

#include <QFont>

#include <memory>

#include "KestScrollable.h"

class TKestGridViewBase;
class TKestGridRowsLayoutEngine;
class TKestPainter;

// Sets Font's size to its size times Factor, rounded to whole points (halves to even).
void ScaleFontSize(QFont &Font, double Factor);

class TKestGridHeaderPanelGraphic : public TKestScrollableGraphicPrimitive
{
public:
    // A scrollable primitive in ParentPrimitive's host control, child of ParentPrimitive.
    explicit TKestGridHeaderPanelGraphic(TKestGraphicPrimitive *ParentPrimitive);
};

class TKestGridFooterPanelGraphic : public TKestGraphicPrimitive
{
public:
    // A child of the view's view graphic (which must exist), all four borders 0.
    explicit TKestGridFooterPanelGraphic(TKestGridViewBase *View);

    // Sets the borders from the view's options; the base footer has none to set.
    virtual void UpdateBorder();

    TKestGridViewBase *View() const { return FView; }

protected:
    TKestGridViewBase *FView = nullptr; // not owned
};

class TKestGridRowsGraphic : public TKestScrollableGraphicPrimitive
{
public:
    // A child of the view's view graphic; the layout engine comes from the view.
    explicit TKestGridRowsGraphic(TKestGridViewBase *View);
    ~TKestGridRowsGraphic() override;

    void UpdateLayout() override;
    void PaintEvent(TKestPainter &Painter) override; // the row primitives paint themselves

    TKestGridViewBase *View() const { return FView; }
    TKestGridRowsLayoutEngine *LayoutEngine() const { return FLayoutEngine.get(); }

protected:
    TKestGridViewBase *FView = nullptr; // not owned
    std::unique_ptr<TKestGridRowsLayoutEngine> FLayoutEngine;
};
