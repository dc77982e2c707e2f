/*
 * Draws controls, tool buttons, graphic primitives and menus from the named elements of a style
 * book. A TStyledControl first only marks that it needs a lookup; ApplyStyleLookup, run at the
 * latest by its paint event, finds the element, and PaintStyle draws it with the current triggers.
 * TKestStyledGraphicPrimitive makes such a control on first need, forwards mouse events to it and
 * paints it on its own canvas, while the control's callbacks ask the primitive for repaints.
 * Buttons look up their style at each paint instead. The tree routines mark or resolve the lookups
 * of a whole widget tree.
 */
#include "KestStyledPrimitive.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "KestGraphicControl.h"
#include "KestPainter.h"
#include "KestResources.h"

// ---------------------------------------------------------------------------------
// TStyledControl

TStyledControl::TStyledControl(QWidget *Parent) : QWidget(Parent)
{
}

TStyledControl::~TStyledControl() = default;

void TStyledControl::SetStyleLookup(const QString &Name)
{
    FStyleLookup = Name;
    NeedStyleLookup();
}

QString TStyledControl::GetDefaultStyleLookupName() const
{
    return QString();
}

void TStyledControl::NeedStyleLookup()
{
    // Only a mark and a repaint, so several changes in a row cost one lookup. Until that runs,
    // FElement is still the old element.
    FNeedStyleLookup = true;
    update();
}

void TStyledControl::ApplyStyleLookup()
{
    if (!FNeedStyleLookup)
        return;
    // Cleared before the work, so a NeedStyleLookup made by the callback below stays set for the
    // next pass.
    FNeedStyleLookup = false;
    const QString Name = FStyleLookup.isEmpty() ? GetDefaultStyleLookupName() : FStyleLookup;
    FBook = SceneStyle(this);
    // The overrides point at parts of the old element, so they are dropped with it.
    // OnApplyStyleLookup runs last and is the place to set them again.
    FShapeOverride = {};
    FTextOverride = {};
    FElement = FBook && !Name.isEmpty() ? FBook->FindStyleResource(Name) : nullptr;
    if (OnApplyStyleLookup)
        OnApplyStyleLookup(this);
}

const TStyleElement *TStyledControl::FindStyleResource(const QString &Name) const
{
    return FElement ? FElement->FindStyleResource(Name) : nullptr;
}

QSize TStyledControl::GetAdjustSizeValue() const
{
    if (!FElement || !UsesStyleFixedSize())
        return QSize(0, 0);
    return QSize(RoundHalfEven(FElement->FixedWidth.value_or(0)), RoundHalfEven(FElement->FixedHeight.value_or(0)));
}

QSize TStyledControl::sizeHint() const
{
    const QSize Adjust = GetAdjustSizeValue();
    // isNull is true only when both dimensions are 0. A style that fixes just a height of 22
    // therefore gives a hint of 0 x 22, not the QWidget hint.
    return Adjust.isNull() ? QWidget::sizeHint() : Adjust;
}

TStyleTriggers TStyledControl::Triggers() const
{
    TStyleTriggers T;
    if (underMouse())
        T.Include(TStyleTrigger::IsMouseOver);
    return T;
}

void TStyledControl::PaintStyle(QPainter &Painter, const QRectF &Rect) const
{
    // Does no lookup itself: before ApplyStyleLookup has found an element it draws nothing. An
    // override without a target is passed as null.
    if (FElement)
        FElement->Paint(Painter, Rect, Triggers(), FShapeOverride.Target ? &FShapeOverride : nullptr,
                        FTextOverride.Target ? &FTextOverride : nullptr);
}

void TStyledControl::paintEvent(QPaintEvent *Event)
{
    ApplyStyleLookup();
    QPainter Painter(this);
    PaintStyle(Painter, QRectF(rect()));
}

void TStyledControl::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::StyleChange || Event->type() == QEvent::PaletteChange)
        NeedStyleLookup();
    QWidget::changeEvent(Event);
}

// ---------------------------------------------------------------------------------
// TGraphicPrimitiveStyledControl

TGraphicPrimitiveStyledControl::TGraphicPrimitiveStyledControl(QWidget *Parent) : TStyledControl(Parent)
{
}

void TGraphicPrimitiveStyledControl::SetTrigger(bool &Field, bool Value)
{
    if (Field == Value)
        return;
    Field = Value;
    ApplyStateTriggers();
}

void TGraphicPrimitiveStyledControl::SetIsPressed(bool Value)
{
    SetTrigger(FIsPressed, Value);
}

void TGraphicPrimitiveStyledControl::SetIsExpanded(bool Value)
{
    SetTrigger(FExpanded, Value);
}

void TGraphicPrimitiveStyledControl::SetIsChecked(bool Value)
{
    SetTrigger(FChecked, Value);
}

void TGraphicPrimitiveStyledControl::SetIsMouseOver(bool Value)
{
    SetTrigger(FMouseOver, Value);
}

// The element is drawn from the current triggers at each paint: applying them is a repaint.
void TGraphicPrimitiveStyledControl::ApplyStateTriggers()
{
    update();
    if (OnApplyStateTriggers)
        OnApplyStateTriggers(this);
}

TStyleTriggers TGraphicPrimitiveStyledControl::Triggers() const
{
    TStyleTriggers T = TStyledControl::Triggers();
    // Hover counts from either source: the base asks Qt's underMouse, while FMouseOver is set by
    // the owning primitive, which receives the mouse events for a windowless control.
    if (FMouseOver)
        T.Include(TStyleTrigger::IsMouseOver);
    if (FIsPressed)
        T.Include(TStyleTrigger::IsPressed);
    if (FExpanded)
        T.Include(TStyleTrigger::IsExpanded);
    if (FChecked)
        T.Include(TStyleTrigger::IsChecked);
    return T;
}

void TGraphicPrimitiveStyledControl::MouseDown(TMouseButton Button)
{
    if (Button == TMouseButton::mbLeft)
        SetIsPressed(true);
}

void TGraphicPrimitiveStyledControl::MouseUp(TMouseButton Button)
{
    if (Button == TMouseButton::mbLeft && FIsPressed)
        SetIsPressed(false);
}

void TGraphicPrimitiveStyledControl::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        MouseDown(TMouseButton::mbLeft);
    TStyledControl::mousePressEvent(Event);
}

void TGraphicPrimitiveStyledControl::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        MouseUp(TMouseButton::mbLeft);
    TStyledControl::mouseReleaseEvent(Event);
}

// ---------------------------------------------------------------------------------
// TKestCustomStyledControl, TKestStyledButton and TKestSpeedButton

TKestCustomStyledControl::TKestCustomStyledControl(QWidget *Parent) : TStyledControl(Parent)
{
}

TKestStyledButton::TKestStyledButton(const QString &StyleLookup, QWidget *Parent)
    : QToolButton(Parent), FStyleLookup(StyleLookup)
{
}

void TKestStyledButton::SetStyleLookup(const QString &Name)
{
    if (Name == FStyleLookup)
        return;
    FStyleLookup = Name;
    update();
}

std::optional<TAlphaColor> TKestStyledButton::LabelColor(const TStyleElement &Style, TStyleTriggers Triggers)
{
    // nullopt means the style has no say and the button keeps its palette colour. For a button
    // text object pressed wins over hover: with both triggers set the result is PressedColor.
    const TStyleElement *Text = Style.FindStyleResource(QStringLiteral("text"));
    if (!Text)
        return std::nullopt;
    if (Text->Class == TStyleElementClass::Text)
        return Text->FontColor;
    if (Text->Class != TStyleElementClass::ButtonStyleTextObject)
        return std::nullopt;
    if (Triggers.Contains(TStyleTrigger::IsPressed))
        return Text->PressedColor;
    return Triggers.Contains(TStyleTrigger::IsMouseOver) ? Text->HotColor : Text->NormalColor;
}

void TKestStyledButton::paintEvent(QPaintEvent *Event)
{
    const TStyleBookPtr Book = SceneStyle(this);
    // Looked up at each paint, so no element pointer is kept between paints and a new name needs
    // only a repaint. Without a match the ordinary QToolButton drawing is used.
    const TStyleElement *Style = Book ? Book->FindStyleResource(FStyleLookup) : nullptr;
    if (!Style)
        return QToolButton::paintEvent(Event);
    QStylePainter Painter(this);
    TStyleTriggers Triggers;
    if (isDown() || isChecked())
        Triggers.Include(TStyleTrigger::IsPressed);
    if (underMouse())
        Triggers.Include(TStyleTrigger::IsMouseOver);
    Style->Paint(Painter, QRectF(rect()), Triggers);
    QStyleOptionToolButton Option;
    initStyleOption(&Option);
    if (const std::optional<TAlphaColor> Color = LabelColor(*Style, Triggers))
        Option.palette.setColor(QPalette::ButtonText, QColor::fromRgba(*Color));
    // Draws only the label, icon and text, over the styled background; the frame of the Qt style
    // is left out.
    Painter.drawControl(QStyle::CE_ToolButtonLabel, Option);
}

TKestSpeedButton::TKestSpeedButton(QWidget *Parent) : TKestStyledButton(QStringLiteral("speedbuttonstyle"), Parent)
{
    setAutoRaise(true);
}

// ---------------------------------------------------------------------------------
// TKestStyledGraphicPrimitive

TKestStyledGraphicPrimitive::TKestStyledGraphicPrimitive(TKestGraphicControl *Control,
                                                         TKestGraphicPrimitive *ParentPrimitive)
    : TKestEmbedGraphicPrimitive(Control, ParentPrimitive)
{
    SetWindowless(true);
}

TKestStyledGraphicPrimitive::~TKestStyledGraphicPrimitive()
{
    // Both callbacks capture this, so they are cut before FreeWidget can cause a last call into a
    // primitive that is being destroyed.
    if (FStyledControl) {
        FStyledControl->OnApplyStyleLookup = nullptr;
        FStyledControl->OnApplyStateTriggers = nullptr;
    }
    FreeWidget();
}

TGraphicPrimitiveStyledControl *TKestStyledGraphicPrimitive::StyledControl() const
{
    // Making the control changes nothing the primitive shows: it looks up the same style.
    return FStyledControl ? FStyledControl : const_cast<TKestStyledGraphicPrimitive *>(this)->CreateStyledControl();
}

TGraphicPrimitiveStyledControl *TKestStyledGraphicPrimitive::CreateStyledControl()
{
    auto *Control = new TGraphicPrimitiveStyledControl;
    // The callbacks are in place before the style name is set and the widget handed over, so a
    // lookup during either reaches StyleLoaded.
    Control->OnApplyStyleLookup = [this](TStyledControl *Sender) { StyleLoaded(Sender); };
    Control->OnApplyStateTriggers = [this](TGraphicPrimitiveStyledControl *Sender) {
        AddUpdateRect(QRectF(Sender->rect()));
    };
    if (FStyleNamed) {
        Control->SetStyleLookup(FStyleName);
        Control->setObjectName(GetClassName());
    }
    // Set before SetWidget: a StyledControl call made while that runs then finds this control and
    // does not make a second one.
    FStyledControl = Control;
    SetWidget(Control);
    return Control;
}

void TKestStyledGraphicPrimitive::StyleLoaded(TStyledControl *Sender)
{
}

void TKestStyledGraphicPrimitive::SetStyleName(const QString &Name)
{
    FStyleName = Name;
    // A flag of its own tells an empty name that was set from no name at all. The name is kept
    // here, so it can be set before the control exists.
    FStyleNamed = true;
    if (FStyledControl) {
        FStyledControl->SetStyleLookup(Name);
        FStyledControl->setObjectName(GetClassName());
    }
}

QString TKestStyledGraphicPrimitive::GetStyleName() const
{
    return FStyleName;
}

const TStyleElement *TKestStyledGraphicPrimitive::FindStyleResource(const QString &Name) const
{
    return StyledControl()->FindStyleResource(Name);
}

// Draws the style's text as empty, if it is a plain Text element. It works only once a lookup has
// found the element, and the next lookup clears the override, so it has to be repeated after each
// one.
void TKestStyledGraphicPrimitive::ClearStyleText()
{
    const TStyleElement *Text = FindStyleResource(QStringLiteral("text"));
    if (Text && Text->Class == TStyleElementClass::Text)
        StyledControl()->SetTextOverride({Text, QString()});
}

void TKestStyledGraphicPrimitive::PaintEvent(TKestPainter &Painter)
{
    TKestEmbedGraphicPrimitive::PaintEvent(Painter);
    TGraphicPrimitiveStyledControl *Control = StyledControl();
    const TRect WR = WidgetRect();
    if (WR.IsEmpty())
        return;
    QPainter &Canvas = Painter.PlatformCanvas();
    const float Scale = Painter.GetScaleFactor();
    Canvas.save();
    // WidgetRect is in device pixels, the style is drawn in unscaled units. Moving before scaling
    // keeps the offset in pixels; at a scale of 1.5 a rectangle of 150 x 30 is drawn as 100 x 20
    // units.
    Canvas.translate(WR.Left, WR.Top);
    Canvas.scale(Scale, Scale);
    Canvas.setOpacity(Painter.GetOpacity());
    Control->PaintStyle(Canvas, QRectF(0, 0, WR.Width() / Scale, WR.Height() / Scale));
    Canvas.restore();
}

void TKestStyledGraphicPrimitive::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    if (StyledControl()->isEnabled())
        StyledControl()->MouseDown(Button);
}

void TKestStyledGraphicPrimitive::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    if (StyledControl()->isEnabled())
        StyledControl()->MouseUp(Button);
}

void TKestStyledGraphicPrimitive::MouseEnterEvent(const TPoint &Pos)
{
    if (StyledControl()->isEnabled())
        StyledControl()->SetIsMouseOver(true);
}

// Unlike the other mouse events this does not ask isEnabled, so a control disabled under the mouse
// still loses its hover state.
void TKestStyledGraphicPrimitive::MouseLeaveEvent()
{
    // A control never made was never under the mouse.
    if (FStyledControl)
        FStyledControl->SetIsMouseOver(false);
}

// ---------------------------------------------------------------------------------
// Menus


void ApplyMenuItemStyle(QMenu &Menu, const QWidget *Scene)
{
    const TStyleBookPtr Book = SceneStyle(Scene);
    const TStyleElement *Style = Book ? Book->FindStyleResource(QStringLiteral("menuitemstyle")) : nullptr;
    if (!Style)
        return;
    QPalette Palette = Menu.palette();
    const auto Set = [&Palette](QPalette::ColorRole Role, TAlphaColor Color) {
        for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            Palette.setColor(Group, Role, QColor::fromRgba(Color));
    };
    const TStyleElement *Background = Style->FindStyleResource(QStringLiteral("background"));
    // Only a solid fill gives one colour to compute with; for other kinds the menu's own window
    // colour is used.
    const bool Filled = Background && Background->Fill.Kind == TBrushKind::Solid;
    const TAlphaColor Fill = Filled ? Background->Fill.Color : Palette.color(QPalette::Window).rgba();
    const TAlphaColor Hover = Background && Background->TriggerColors.IsMouseOver ? *Background->TriggerColors.IsMouseOver
                                                                                 : Palette.color(QPalette::Highlight).rgba();
    Set(QPalette::Window, Fill);
    Set(QPalette::Base, Fill);
    Set(QPalette::Button, Fill);
    Set(QPalette::Highlight, Hover);
    const TStyleElement *Text = Style->FindStyleResource(QStringLiteral("text"));
    const TAlphaColor Ink = Text ? Text->FontColor : Palette.color(QPalette::WindowText).rgba();
    // Text is fitted to the background it lands on: Fill here, Hover for the highlighted row
    // below. The same ink can therefore come out as two colours.
    for (const QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        Set(Role, ReadableTextOn(Fill, Ink));
    Set(QPalette::HighlightedText, ReadableTextOn(Hover, Ink));
    // Disabled items: the text half way to the fill, and no etched shadow beside it.
    const QColor Faded = QColor::fromRgba(MixColors(ReadableTextOn(Fill, Ink), Fill, 0.5));
    // Has to follow the loop above, since Set writes the Disabled group too and would overwrite
    // the faded text. Black on white gives 127.5 per channel, rounded to 128.
    for (const QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        Palette.setColor(QPalette::Disabled, Role, Faded);
    Set(QPalette::Light, Fill);
    Menu.setPalette(Palette);
    if (Text && Text->Font)
        Menu.setFont(*Text->Font);
}

// ---------------------------------------------------------------------------------
// Tree routines

void ReapplyStyleLookup(QWidget *Control)
{
    // Only marks the descendants, hidden ones too; Control itself is left out, which RestyleTree
    // makes up for.
    for (QWidget *Child : Control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        ReapplyStyleLookup(Child);
        if (auto *Styled = dynamic_cast<TStyledControl *>(Child))
            Styled->NeedStyleLookup();
    }
}

void RestyleTree(QWidget *Control)
{
    ReapplyStyleLookup(Control);
    if (auto *Styled = dynamic_cast<TStyledControl *>(Control))
        Styled->NeedStyleLookup();
}

void ApplyStyleLookupTree(QWidget *Control)
{
    // Parents resolve before their children. A size hint taken from the style is known only after
    // this or a paint.
    if (auto *Styled = dynamic_cast<TStyledControl *>(Control))
        Styled->ApplyStyleLookup();
    // A hidden child is skipped with everything below it. A mark it carries stays set, so it is
    // looked up when it is painted later.
    for (QWidget *Child : Control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!Child->isHidden())
            ApplyStyleLookupTree(Child);
}
