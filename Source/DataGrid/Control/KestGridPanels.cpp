#include "KestGridPanels.h"

#include "KestAssert.h"
#include "KestGridContracts.h"
#include "KestGridViewBase.h"
#include "KestGridViewGraphic.h"
#include "KestRounding.h"

void ScaleFontSize(QFont &Font, double Factor)
{
    // A font given in pixels keeps its unit.
    if (Font.pointSizeF() <= 0 && Font.pixelSize() > 0) {
        Font.setPixelSize(std::max(1, RoundHalfEven(Font.pixelSize() * Factor)));
        return;
    }
    Font.setPointSize(std::max(1, RoundHalfEven(Font.pointSizeF() * Factor)));
}

namespace {

// The view's view graphic, which the view must already hold.
TKestGridViewGraphic *ViewGraphicOf(TKestGridViewBase *View)
{
    KEST_ASSERT(View && View->GetLayout());
    return View->GetLayout();
}

} // namespace

TKestGridHeaderPanelGraphic::TKestGridHeaderPanelGraphic(TKestGraphicPrimitive *ParentPrimitive)
    : TKestScrollableGraphicPrimitive(ParentPrimitive ? ParentPrimitive->GraphicControl() : nullptr, ParentPrimitive)
{
}

TKestGridFooterPanelGraphic::TKestGridFooterPanelGraphic(TKestGridViewBase *View)
    : TKestGraphicPrimitive(ViewGraphicOf(View)->GraphicControl(), ViewGraphicOf(View)), FView(View)
{
    SetBorder(0, 0, 0, 0);
}

void TKestGridFooterPanelGraphic::UpdateBorder()
{
}

TKestGridRowsGraphic::TKestGridRowsGraphic(TKestGridViewBase *View)
    : TKestScrollableGraphicPrimitive(ViewGraphicOf(View)->GraphicControl(), ViewGraphicOf(View)), FView(View),
      FLayoutEngine(View->CreateRowsLayoutEngine())
{
}

TKestGridRowsGraphic::~TKestGridRowsGraphic()
{
    // The engine refers to the row primitives below this panel: it goes first.
    FLayoutEngine.reset();
}

void TKestGridRowsGraphic::UpdateLayout()
{
    TKestScrollableGraphicPrimitive::UpdateLayout();
}

void TKestGridRowsGraphic::PaintEvent(TKestPainter &)
{
}
