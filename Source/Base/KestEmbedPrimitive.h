#pragma once

// TKestEmbedGraphicPrimitive: a QWidget (the widget) living inside a primitive tree.
//
// A live widget is a real child widget of the host control:
//   - after every paint pass of the host it is placed over the primitive's widget
//     rectangle (mapped to the host, divided by the scale), shown when the primitive was
//     visible, clipped with setMask where only part of it is visible, and hidden when the
//     primitive or an ancestor is invisible, scrolled out of its parents' clip or detached;
//   - input reaches it natively from Qt. Keys it leaves unconsumed, and Escape always, go on
//     to the primitive's KeyDownEvent / KeyUpEvent and then to its parents'. Focus-in of the
//     widget makes the primitive the host's focused primitive;
//   - painted onto anything other than the host itself (an image, a fade snapshot) it is
//     drawn with QWidget::render at the widget rectangle.
// The cursor over the widget is the widget's own (Qt shows it); over the margins and
// borders it is the primitive's.
// Limits of a child widget: it always lies above the host's own painting and is shown at
// full opacity on screen. Its own hide() counts while it is shown; hide it through its
// primitive (SetVisibility) otherwise.
//
// A windowless widget (subclasses, SetWindowless) is never shown: the subclass paints it
// and hands it its input itself, which keeps hundreds of them cheap.

#include <QPointer>
#include <QRegion>
#include <QRectF>
#include <QWidget>

#include <memory>

#include "KestGraphicPrimitive.h"

class QKeyEvent;
class TKestEmbedWidgetLink;
class TKestEmbedWidgetSites;
struct TKestGraphicPaintData;

class TKestEmbedGraphicPrimitive : public TKestGraphicPrimitive
{
    friend class TKestEmbedWidgetLink;
    friend class TKestEmbedWidgetSites;

public:
    TKestEmbedGraphicPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive);
    ~TKestEmbedGraphicPrimitive() override;

    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void FocusInEvent() override;
    void FocusOutEvent() override;
    void StyleChangedEvent() override;
    bool NeedsClip() const override;

    // Takes ownership of Widget. The replaced widget is detached and handed back to the
    // caller; setting the current widget again changes nothing and returns null.
    virtual std::unique_ptr<QWidget> SetWidget(QWidget *Widget);
    QWidget *GetWidget() const { return FWidget; }

    // The control inside the widget that has the focus (null when none).
    QWidget *GetFocused() const { return FFocused; }
    // Focuses the control NewFocusedControl(Value) finds (null: takes the focus away from
    // the widget). False, with the focus unchanged, when no such control can take it.
    bool SetFocused(QWidget *Value);
    // Value or its nearest ancestor inside the widget that can take the focus; null when
    // none can or when one above it is hidden or disabled.
    QWidget *NewFocusedControl(QWidget *Value) const;

    // A repaint request from the widget; R in the widget's logical coordinates.
    void AddUpdateRect(const QRectF &R);
    // Brings the widget up to date before it is painted: pending style lookups, bounds.
    virtual void UpdateWidget();

    void SetMargins(int Left, int Top, int Right, int Bottom) { FMargins = TRect(Left, Top, Right, Bottom); }
    const TRect &GetMargins() const { return FMargins; }
    // The client rectangle inside the borders, deflated by the margins.
    TRect WidgetRect() const;
    // Scales the widget's font (a QWidget cannot be scaled by a matrix); its geometry
    // always follows the primitive.
    void SetScale(float Value);
    float GetScale() const { return FScale; }
    // True after PaintEvent painted the widget, False again after AddUpdateRect.
    bool IsPainted() const { return FPainted; }

protected:
    // Makes a widget made on demand before it is painted or measured; the base has none.
    virtual void EnsureWidget() {}
    void SetWindowless(bool Value) { FWindowless = Value; }
    bool IsWindowless() const { return FWindowless; }
    // Places the widget at the widget rectangle mapped to the host (logical pixels);
    // unless Force, nothing happens when it is already there.
    void UpdateWidgetBounds(bool Force);
    // The widget rectangle given in primitive space of the host, in logical pixels.
    static QRect LogicalRect(const TRect &R, float Scale);
    // Frees the widget (the destructor does so too); a subclass whose widget must not
    // outlive its own part calls it from its destructor.
    void FreeWidget();

private:
    void AttachWidget();
    // Takes the widget out of the host and forgets it; freed when Free, otherwise handed
    // back without a parent.
    void DetachWidget(bool Free);
    void WidgetDestroyed();
    void ForgetWidgetLinks();
    void WidgetFocusIn(QWidget *Target);
    // The key chain of a key from the widget: this primitive, then its parents, until the
    // key is consumed. True when it was.
    bool ForwardKey(const QKeyEvent &Event, bool Down);
    // Places, clips, shows or hides a live widget after a paint pass; Data is null when
    // the primitive was not visible. Covered: where primitives painted above it cover
    // widgets (host primitive space).
    void SyncLiveWidget(const TKestGraphicPaintData *Data, const QRegion &Covered, float Scale);
    void ShowWidget(bool Show);
    bool HasFocusWithin() const;
    void RenderWidget(TKestPainter &Painter);

    QPointer<QWidget> FWidget; // owned: freed by the destructor (unless destroyed elsewhere)
    bool FPainted = false;
    QPointer<QWidget> FFocused; // not owned
    TRect FMargins;
    float FScale = 1.0f;
    bool FWindowless = false;
    bool FWidgetHiddenByUser = false;
    bool FChangingVisibility = false;
    QFont FUnscaledFont;
    bool FFontScaled = false;
    TKestEmbedWidgetLink *FLink = nullptr; // owned; frees itself once no key dispatch runs
    QMetaObject::Connection FDestroyedConnection;
};
