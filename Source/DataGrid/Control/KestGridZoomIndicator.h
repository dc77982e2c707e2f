#pragma once

// The zoom indicator: a large percentage label in the middle of the view graphic that
// shows the zoom factor after a zoom and fades out over 900 ms.

#include <QFont>
#include <QString>

#include <memory>

#include "KestGraphicPrimitive.h"

class TKestGridViewBase;
class TKestGridViewGraphic;
class TKestPainter;

class TKestGridZoomIndicatorGraphic : public TKestGraphicPrimitive
{
public:
    static constexpr int ZoomIndicatorZIndex = 1000;
    static constexpr int FadeDuration = 900; // milliseconds
    static constexpr TAlphaColor TextColor = 0xFFD3D3D3;
    static constexpr int MinFontSize = 10;
    static constexpr int MaxFontSize = 100;

    // A primitive under the view graphic, fixed in X and Y, not active, without a font.
    TKestGridZoomIndicatorGraphic(TKestGridViewGraphic *ParentPrimitive, TKestGridViewBase *View);
    ~TKestGridZoomIndicatorGraphic() override;

    // Shows the current zoom factor at full opacity and (re)starts the fade.
    void Start();
    void PaintEvent(TKestPainter &Painter) override;

    // The text shown for a zoom factor: "125%" for 1.25.
    static QString ZoomText(double ZoomFactor);
    // The indicator's font size for a parent of that size: a quarter of the smaller side,
    // clamped to 10..100.
    static double FontSizeFor(int ParentWidth, int ParentHeight);

    const QFont *GetFont() const { return FFont.get(); }
    bool IsActive() const { return FActive; }

private:
    void PaintSnapshot(QImage &Snapshot, float Scale) const;

    TKestGridViewBase *FView = nullptr; // not owned
    bool FActive = false;
    std::unique_ptr<QFont> FFont;
};
