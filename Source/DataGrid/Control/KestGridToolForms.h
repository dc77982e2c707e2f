#pragma once

// Small frameless windows that float above everything while a column header is dragged:
// an image of the dragged header that follows the pointer, and the four arrows that
// mark where the column would be dropped. They are real windows, so they can leave the
// grid's bounds, and they never take the focus. A form "hidden" with
// SetVisibleOnScreen(False) stays open but paints nothing visible; where the window
// system cannot show translucent windows it is hidden instead, and a shown form takes
// the shape of its image (KestCustomForm.h).

#include <QImage>

#include <memory>

#include "KestCustomForm.h"
#include "KestPalette.h"
#include "KestTypes.h"

class QPaintEvent;
class TKestPainter;
class TStyledControl;
class TKestGridColumnBase;
class TKestCustomDataGrid;

// The part of a header cell on which a dragged column or band is dropped.
enum TKestGridLayoutZone { ZoneUndefined = 0, ZoneLeft = 1, ZoneRight = 2, ZoneUp = 3, ZoneDown = 4 };

class TKestGridToolForm : public TKestCustomForm
{
public:
    // A frameless tool window without owner, painting disabled until shown on screen.
    TKestGridToolForm();
    ~TKestGridToolForm() override;

    // The wanted client size in device pixels.
    void SetSizeHint(const TSize &Size) { FSizeHint = Size; }
    TSize GetSizeHint() const { return FSizeHint; }
    // Shows the window for True; in both cases sizes it to the size hint in logical pixels
    // (plus 1) and enables or disables its painting.
    void SetVisibleOnScreen(bool VisibleOnScreen);
    bool IsPaintDisabled() const { return FDisablePaint; }
    // Moves the window to the screen point (X, Y), keeping its size.
    void MoveTo(int X, int Y);
    // What the window paints, in device pixels with the screen's ratio; transparent
    // while painting is disabled.
    virtual QImage RenderImage() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    // A transparent image of the size hint for the form's screen.
    QImage TransparentImage() const;

    TSize FSizeHint;
    bool FDisablePaint = true;
};

class TKestGridDragColumnForm : public TKestGridToolForm
{
public:
    // Where the window system cannot show translucent windows the header is opaque.
    static constexpr double HeaderOpacity = 0.7;

    // Size: the header cell's size in device pixels.
    TKestGridDragColumnForm(TKestGridColumnBase *ColumnBase, const TSize &Size);
    ~TKestGridDragColumnForm() override;

    TKestGridColumnBase *Column() const { return FColumnBase; }
    TStyledControl *StyledControl() const { return FStyledControl.get(); }

    // The header option the image is painted with: the column's own, raised, the caption
    // right-justified, over the whole size hint.
    TKestStyleOptionHeader MakeStyleOption() const;
    QImage RenderImage() const override;

    // The column's decoration colour; nothing in the base.
    virtual void PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option) const;
    // Icon and caption within Option.Rect; a concrete view paints its header cell content.
    virtual void PaintColumnHeaderContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option) const;

private:
    void PaintHeader(TKestPainter &Painter) const;

    TKestGridColumnBase *FColumnBase = nullptr; // not owned
    // The header background ("headeritemstyle"); never shown itself: the form paints it.
    std::unique_ptr<TStyledControl> FStyledControl;
};

class TKestGridColumnArrowForm : public TKestGridToolForm
{
public:
    static constexpr int ArrowSize = 9; // logical pixels

    TKestGridColumnArrowForm(TKestCustomDataGrid *Grid, TKestGridLayoutZone ArrowDirection);
    ~TKestGridColumnArrowForm() override;

    TKestGridLayoutZone ArrowDirection() const { return FArrowDirection; }
    const QImage &ArrowBitmap() const { return FArrowBitmap; }
    // The arrow turned to its zone.
    QImage RenderImage() const override;

private:
    TKestGridLayoutZone FArrowDirection = ZoneUndefined;
    QImage FArrowBitmap; // the tinted, resized arrow pointing down
};
