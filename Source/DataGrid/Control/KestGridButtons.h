#pragma once

// The grid's small controls drawn as primitives:
//
//   TShadowEffect                  a soft drop shadow of an image's opaque shape
//   TKestGridShadowPrimitive       the shadow (and the face) of a shadowed window
//   TKestGridWinShadowedPrimitive  a popup "window" whose shadow is a sibling primitive
//   TKestGridCheckBoxPrimitive     a primitive embedding a QCheckBox
//   TKestGridShadeButtonPrimitive  a flat button with text and icon over a glass face
//   TKestGridPinButtonPrimitive    the filter panel's auto-hide pin
//   TKestGridCloseButtonPrimitive  the small cross button
//   TKestGridPushButtonPrimitive   a shade button with the square glass face
//
// Buttons are children of the primitive that creates them and die with it. A window's
// shadow lies one z-level below the window and is grown by the shadow's borders (50 on
// every side); the window shows and hides only through SetWinVisible so both stay in step.

#include <QImage>
#include <QString>

#include <functional>

#include "KestEmbedPrimitive.h"
#include "KestGraphicPrimitive.h"
#include "KestPalette.h"
#include "KestStyledPrimitive.h"

class QCheckBox;
class TKestGridViewBase;
class TKestGridWinShadowedPrimitive;
class TKestPainterPath;
class TKestThemeManager;

// A soft shadow of the non-transparent shape of an image, cast at Direction (degrees,
// clockwise from the positive x axis) by Distance pixels.
class TShadowEffect
{
public:
    double Softness = 0.5;  // blur radius = Softness x 16 pixels
    TAlphaColor ShadowColor = 0xFF000000;
    double Distance = 4;
    double Opacity = 0.5;
    double Direction = 45;

    int BlurRadius() const;
    // Replaces Bitmap by the shadow of its shape (same size, premultiplied ARGB).
    void ProcessEffect(QImage &Bitmap) const;
};

class TKestGridShadowPrimitive : public TKestGraphicPrimitive
{
public:
    static constexpr int ShadowBorder = 50;

    TKestGridShadowPrimitive(TKestGridWinShadowedPrimitive *Primitive, TKestGraphicPrimitive *Parent);
    ~TKestGridShadowPrimitive() override;

    void PaintEvent(TKestPainter &Painter) override;
    void PaintBorder(TKestPainter &Painter) override;

    TKestGridWinShadowedPrimitive *GetWindow() const { return FPrimitive; }
    const TShadowEffect &GetEffect() const { return *FEffect; }

private:
    friend class TKestGridWinShadowedPrimitive;

    TKestGridWinShadowedPrimitive *FPrimitive; // not owned; cleared when the window goes
    std::unique_ptr<TShadowEffect> FEffect;
};

class TKestGridWinShadowedPrimitive : public TKestGraphicPrimitive
{
public:
    explicit TKestGridWinShadowedPrimitive(TKestGraphicPrimitive *Parent);
    // Frees the shadow with the window, so no shadow is left painting a freed window.
    ~TKestGridWinShadowedPrimitive() override;

    // The window's background shape; its shadow paints it (the window paints none).
    virtual void PaintBackground(TKestPainter &Painter) = 0;

    void RectChangedEvent(const TRect &Rect) override;
    void SetWinVisible(bool Visible);
    TKestGridShadowPrimitive *GetShadow() const { return FShadow; }

protected:
    // The face of a popup window: an opaque underlay, Brush, and a one-pixel outline in
    // FrameColor, all along Path.
    static void PaintPopupFrame(TKestPainter &Painter, const TKestPainterPath &Path, const TBrush &Brush,
                                TAlphaColor FrameColor);

private:
    friend class TKestGridShadowPrimitive;

    TKestGridShadowPrimitive *FShadow; // not owned: a sibling, owned by the common parent
};

class TKestGridCheckBoxPrimitive : public TKestEmbedGraphicPrimitive
{
public:
    // NativeStyleUsed has no effect.
    explicit TKestGridCheckBoxPrimitive(TKestGraphicPrimitive *Parent, bool NativeStyleUsed = false);

    TSize SizeHint() override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

    void SetText(const QString &Text);
    void SetChecked(bool Checked);
    bool IsChecked() const;
    void SetFont(const QFont &Font);
    QCheckBox *CheckBox() const;
};

class TKestGridShadeButtonPrimitive : public TKestStyledGraphicPrimitive
{
public:
    // Two-phase so CreateTexture of the most derived class runs: the constructor
    // of each button class that overrides CreateTexture calls InitTexture.
    explicit TKestGridShadeButtonPrimitive(TKestGraphicPrimitive *Parent);
    ~TKestGridShadeButtonPrimitive() override;

    virtual void Click();
    virtual void PaintButtonFace(TKestPainter &Painter, TAlphaColor Color, const TRect &Rect);
    virtual QImage CreateTexture();
    virtual TKestPalette GetPalette();

    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseMoveEvent(const TPoint &Pos, TShiftState Shift) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

    void SetText(const QString &Text) { FText = Text; }
    QString GetText() const { return FText; }
    void SetIcon(const QImage &Icon) { FIcon = Icon.copy(); }
    const QImage &GetIcon() const { return FIcon; }
    bool GetAutoRise() const { return FAutoRise; }
    void SetAutoRaise(bool AutoRaise) { FAutoRise = AutoRaise; }
    bool GetSubButton() const { return FSubButton; }
    void SetSubButton(bool SubButton) { FSubButton = SubButton; }
    const QImage &GetTexture() const { return FTexture; }

    std::function<void(TKestGridShadeButtonPrimitive *Sender)> FOnClick;

    // Pressed with the left button while the pointer is over the button or a descendant.
    bool IsShownPressed() const;

protected:
    void InitTexture() { FTexture = CreateTexture(); }
    // The host's font (the grid control's font).
    QFont ButtonFont() const;

private:
    QString FText;
    QImage FIcon;
    bool FAutoRise = false;
    bool FSubButton = false;
    QImage FTexture;
};

class TKestGridPinButtonPrimitive : public TKestGridShadeButtonPrimitive
{
public:
    TKestGridPinButtonPrimitive(TKestGridViewBase *View, TKestGraphicPrimitive *Parent);

    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;

private:
    TKestGridViewBase *FView; // not owned
};

class TKestGridCloseButtonPrimitive : public TKestGridShadeButtonPrimitive
{
public:
    explicit TKestGridCloseButtonPrimitive(TKestGraphicPrimitive *Parent);

    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    // The press image when Pressed, else the over image when Over, else the normal one,
    // centred in Rect; moved by (1, 1) only when both pressed and over.
    void Paint(TKestPainter &Painter, const TRect &Rect, bool Pressed, bool Over);

private:
    QImage FTexturePress;
    QImage FTextureOver;
    QImage FTexture;
};

class TKestGridPushButtonPrimitive : public TKestGridShadeButtonPrimitive
{
public:
    explicit TKestGridPushButtonPrimitive(TKestGraphicPrimitive *Parent);

    void PaintButtonFace(TKestPainter &Painter, TAlphaColor Color, const TRect &Rect) override;
    QImage CreateTexture() override;
    TKestPalette GetPalette() override;
    TSize SizeHint() override;
};

// What a grid primitive paints and measures with: its grid's theme manager and metrics;
// outside a grid a shared default theme manager and the host's own canvas.
TKestThemeManager &GridThemeManagerOf(const TKestGraphicPrimitive *Primitive);
// The header cell size of a text without column at scale 1 (margins included).
TSize GridTextSizeHint(const TKestGraphicPrimitive *Primitive, const QFont &Font, const QString &Text);
// The one-line extent of Text.
TSize GridTextExtent(const TKestGraphicPrimitive *Primitive, const QFont &Font, const QString &Text);
int GridFontHeight(const TKestGraphicPrimitive *Primitive, const QFont &Font);
