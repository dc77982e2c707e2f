#pragma once

// The translucent window that shows, while a panel is dragged, where the panel lands:
// the target's screen rectangle filled in the palette's highlight colour at 70 %
// opacity and outlined, with a tab shape on its bottom side when the drop attaches
// the panel as a tab. The drag object creates it, moves it and frees it. Where the
// window system cannot show translucent windows it takes the preview's shape and
// paints it opaque (KestCustomForm.h).

#include "KestCustomForm.h"
#include "KestDockingTypes.h"

class TKestPainter;
class TKestDockDragDropObject;

// Paints the preview into R0 (device pixels). Only the tab's width and height are
// used: the tab hangs below the left part of the body (bottom) or stands above it
// (top). With FrameVisible only a dashed outline is drawn.
void PaintDockPreview(TKestPainter &Painter, const TRect &R0, bool FrameVisible, TKestDockTabPosition TabPosition,
                      TSize Tab, TAlphaColor Color);

class TKestDockHighlightWindow : public TKestCustomForm
{
    Q_OBJECT

public:
    TKestDockHighlightWindow(TKestDockDragDropObject *DragDropObject, bool FrameVisible);
    ~TKestDockHighlightWindow() override;

    bool IsFrameVisible() const { return FFrameVisible; }
    TKestDockTabPosition GetTabPosition() const { return FTabPosition; }
    void SetTabPosition(TKestDockTabPosition TabPostion) { FTabPosition = TabPostion; }
    bool IsTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Visible) { FTabVisible = Visible; }
    TRect GetTabRect() const { return FTabRect; }
    void SetTabRect(const TRect &TabRect) { FTabRect = TabRect; }
    // Shows the preview over the screen rectangle R with the tab settings made.
    void ShowAt(const TRect &R);
    // The preview as the window paints it, in device pixels.
    QImage RenderImage() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TKestDockDragDropObject *FDragDropObject; // owns the window
    bool FFrameVisible;
    bool FTabVisible = false;
    TKestDockTabPosition FTabPosition = TKestDockTabPosition::TopTabPosition;
    TRect FTabRect;
};
