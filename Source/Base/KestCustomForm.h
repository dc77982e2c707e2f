#pragma once

// TKestCustomForm: the form class of floating tool windows. A frameless form is a
// tool window without the window system's frame; it carries a resize frame of its
// own, FrameThickness wide along its edges (KestFormResizeFrame.h). StartDrag moves a form with the mouse until the button is
// released, through the window system's move when it offers one and otherwise by
// following the mouse.
//
// Translucent forms (tool windows that show an image with transparent parts) show
// the image as it is where the window system blends translucent windows with what
// lies below them. Elsewhere (X11 without a compositing manager) the transparent
// parts would show black: the form takes the shape of the image's alpha instead (the
// pixels at least half opaque) and shows the image opaque inside it.
//
// TKestPopup: the popup window base of the base layer.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>

#include "KestTypes.h"

class TKestFormResizeFrame;

class TKestCustomForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool NativeFrameless READ GetNativeFrameless WRITE SetNativeFrameless)
    Q_PROPERTY(int FrameThickness READ GetFrameThickness WRITE SetFrameThickness)

public:
    explicit TKestCustomForm(QWidget *Owner = nullptr, bool Frameless = false);
    ~TKestCustomForm() override;

    bool GetNativeFrameless() const { return FNativeFrameless; }
    // Changes the window flags only when the value changes; a shown form stays shown.
    void SetNativeFrameless(bool Value);
    // Thickness of the resize frame of a frameless form in logical pixels.
    int GetFrameThickness() const { return FFrameThickness; }
    void SetFrameThickness(int Value) { FFrameThickness = Value; }
    int GetTitleBarHeight() const { return FTitleBarHeight; }
    void SetTitleBarHeight(int Value) { FTitleBarHeight = Value; }

    // Device pixels per logical pixel of the form.
    virtual float GetScreenScale() const;
    // Left and top as they are, width and height in device pixels (rounded half to even).
    TRect GetScaledBounds() const;
    // The inverse of GetScaledBounds: the left and top as given, the size unscaled.
    void SetScaledPosition(const TRect &Rect);
    TRect ScreenGeometry() const { return GetScaledBounds(); }
    void SetScreenGeometry(const TRect &Rect) { SetScaledPosition(Rect); }

    // Moves Form with the mouse from the screen point Pos (where the button went down)
    // and returns once no mouse button is pressed. Events are dispatched meanwhile.
    static void StartDrag(QWidget *Form, const TPoint &Pos);

    // Whether a translucent form shows its image as it is (see above).
    static bool IsTranslucencyAvailable();

protected:
    bool event(QEvent *Event) override;
    // For a translucent form about to show Image: where translucency is unavailable
    // the form takes the image's shape. Answers whether anything of the image shows;
    // a form with nothing to show stays hidden there (an empty shape would be no shape).
    bool ShapeToImage(const QImage &Image);
    // Paints Image (with its device pixel ratio) over the whole form, cleared first;
    // opaque where translucency is unavailable. A null image clears the form.
    void PaintTranslucentImage(const QImage &Image);

private:
    Qt::WindowFlags FormFlags() const;
    void UpdateResizeFrame();

    bool FNativeFrameless = false;
    int FFrameThickness = 5;
    int FTitleBarHeight = 0;
    std::unique_ptr<TKestFormResizeFrame> FResizeFrame; // while frameless
};

class TKestPopup : public QWidget
{
    Q_OBJECT

public:
    explicit TKestPopup(QWidget *Parent = nullptr);
    ~TKestPopup() override;
};
