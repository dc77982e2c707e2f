#pragma once

// Styled controls: QWidgets drawn by a style element that they look up by name in the
// style book of their scene (SceneStyle: the window's book, else the active book).
//
//   TStyledControl                  the base: style lookup, resources, painting the element
//   TGraphicPrimitiveStyledControl  the control of a styled primitive, with the pressed,
//                                   expanded and checked triggers
//   TKestCustomStyledControl        base of the dock title bars and splitters; the style's
//                                   fixed size never overrides the size given by code
//   TKestStyledButton               a button painted by the element of its style lookup
//   TKestSpeedButton                a flat tool button painted by "speedbuttonstyle"
//   TKestStyledGraphicPrimitive     the primitive showing a TGraphicPrimitiveStyledControl;
//                                   the control is windowless: the primitive paints its
//                                   element and hands it the mouse. Its cursor is the
//                                   primitive's own. The control is made at its first use
//                                   (a paint, the mouse, a size hint, a style read), so a
//                                   header of thousands of cells makes widgets only for
//                                   the cells it shows.

#include <QToolButton>
#include <QWidget>

class QMenu;

#include <functional>
#include <optional>

#include "KestEmbedPrimitive.h"
#include "KestStyleManager.h"

class TStyledControl : public QWidget
{
public:
    explicit TStyledControl(QWidget *Parent = nullptr);
    ~TStyledControl() override;

    QString GetStyleLookup() const { return FStyleLookup; }
    void SetStyleLookup(const QString &Name);
    // The name looked up while StyleLookup is empty.
    virtual QString GetDefaultStyleLookupName() const;

    // The next ApplyStyleLookup (at the latest the next paint) looks the element up again.
    void NeedStyleLookup();
    bool IsStyleLookupPending() const { return FNeedStyleLookup; }
    // Looks the element up when a lookup is pending, then raises OnApplyStyleLookup.
    void ApplyStyleLookup();

    // The looked-up element; null when the book has none of that name.
    const TStyleElement *StyleElement() const { return FElement; }
    // A part of the element by (dotted) name; null when there is none.
    const TStyleElement *FindStyleResource(const QString &Name) const;

    std::function<void(TStyledControl *Sender)> OnApplyStyleLookup;

    // The element's fixed extents (0 where it declares none); ignored when
    // UsesStyleFixedSize answers False.
    QSize GetAdjustSizeValue() const;
    virtual bool UsesStyleFixedSize() const { return true; }
    QSize sizeHint() const override;

    virtual TStyleTriggers Triggers() const;
    // Draws the element (when there is one) into Rect, logical pixels.
    void PaintStyle(QPainter &Painter, const QRectF &Rect) const;
    // Reshapes one Rectangle of the shared element in this control's paints; a null target
    // paints the element as it is.
    void SetShapeOverride(const TStyleShapeOverride &Override) { FShapeOverride = Override; }
    // Replaces the caption of one Text of the shared element in this control's paints.
    // Both overrides are dropped at each lookup, since they point into the element.
    void SetTextOverride(const TStyleTextOverride &Override) { FTextOverride = Override; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    QString FStyleLookup;
    bool FNeedStyleLookup = true;
    TStyleBookPtr FBook; // keeps FElement alive
    const TStyleElement *FElement = nullptr; // owned by FBook
    TStyleShapeOverride FShapeOverride;
    TStyleTextOverride FTextOverride;
};

class TGraphicPrimitiveStyledControl : public TStyledControl
{
public:
    explicit TGraphicPrimitiveStyledControl(QWidget *Parent = nullptr);

    bool IsPressed() const { return FIsPressed; }
    bool IsExpanded() const { return FExpanded; }
    bool IsChecked() const { return FChecked; }
    bool IsMouseOver() const { return FMouseOver; }
    void SetIsPressed(bool Value);
    void SetIsExpanded(bool Value);
    void SetIsChecked(bool Value);
    void SetIsMouseOver(bool Value);

    // Mouse input handed over by the primitive: the left button drives IsPressed.
    void MouseDown(TMouseButton Button);
    void MouseUp(TMouseButton Button);

    TStyleTriggers Triggers() const override;

    // Raised after a trigger changed, so the owner repaints the element.
    std::function<void(TGraphicPrimitiveStyledControl *Sender)> OnApplyStateTriggers;

protected:
    void ApplyStateTriggers();
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    void SetTrigger(bool &Field, bool Value);

    bool FIsPressed = false;
    bool FExpanded = false;
    bool FChecked = false;
    bool FMouseOver = false;
};

class TKestCustomStyledControl : public TStyledControl
{
public:
    explicit TKestCustomStyledControl(QWidget *Parent = nullptr);
    bool UsesStyleFixedSize() const override { return false; }
};

// A button whose background is the element its style lookup names in the scene's book
// (the style's fixed size, if any, is ignored: the button keeps the size the code gives
// it) and whose label is drawn by Qt's style in the colour of the element's "text" part
// for the button's state. Without such an element it is a plain tool button.
class TKestStyledButton : public QToolButton
{
public:
    explicit TKestStyledButton(const QString &StyleLookup, QWidget *Parent = nullptr);

    QString GetStyleLookup() const { return FStyleLookup; }
    void SetStyleLookup(const QString &Name);
    // The colour of the label in the state given: a Text part's font colour, or the
    // normal, hot or pressed colour of a ButtonStyleTextObject part.
    static std::optional<TAlphaColor> LabelColor(const TStyleElement &Style, TStyleTriggers Triggers);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QString FStyleLookup;
};

class TKestSpeedButton : public TKestStyledButton
{
public:
    explicit TKestSpeedButton(QWidget *Parent = nullptr);
};

class TKestStyledGraphicPrimitive : public TKestEmbedGraphicPrimitive
{
public:
    TKestStyledGraphicPrimitive(TKestGraphicControl *Control, TKestGraphicPrimitive *ParentPrimitive);
    ~TKestStyledGraphicPrimitive() override;

    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    bool NeedsClip() const override { return true; }

    // Called each time the control has looked its element up; subclasses read the parts
    // they need there.
    virtual void StyleLoaded(TStyledControl *Sender);

    // The control looks Name up; the control is named after the primitive's class.
    void SetStyleName(const QString &Name);
    QString GetStyleName() const;
    const TStyleElement *FindStyleResource(const QString &Name) const;
    // The control, made on the first call.
    TGraphicPrimitiveStyledControl *StyledControl() const;
    bool HasStyledControl() const { return FStyledControl != nullptr; }

protected:
    void EnsureWidget() override { StyledControl(); }
    // For StyleLoaded of primitives that paint their own caption: the style's "text"
    // child, when it is a Text, shows no caption of its own.
    void ClearStyleText();

private:
    TGraphicPrimitiveStyledControl *CreateStyledControl();

    // Owned through SetWidget; null until first used.
    TGraphicPrimitiveStyledControl *FStyledControl = nullptr;
    QString FStyleName; // kept for the control made later
    bool FStyleNamed = false;
};

// The items of Menu take the "menuitemstyle" of Scene's style book: the fill of its
// "background" (its mouse-over colour for the item under the pointer) and the colour and
// font of its "text"; a text that would not read on those fills gives way. Nothing changes
// when the book has no such element. Disabled items keep the palette's disabled colours.
void ApplyMenuItemStyle(QMenu &Menu, const QWidget *Scene);

// Lets every styled control below Control (not Control itself) look its style up again at
// the next paint; children first.
void ReapplyStyleLookup(QWidget *Control);
// The same including Control itself.
void RestyleTree(QWidget *Control);
// Applies pending style lookups in the tree of Control, depth first, skipping hidden
// children (Control itself is always visited).
void ApplyStyleLookupTree(QWidget *Control);
