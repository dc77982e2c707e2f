/*
 * Draws a dock caption with its buttons and turns mouse gestures on it into docking moves.
 * ElementRect() is the single source of geometry: it places the buttons, bounds the title text and
 * yields the minimum width. Button clicks leave through callbacks that the owner sets and may
 * clear again. A drag of a panel starts in three steps that share FPressedPos: the press records
 * the point, a move past the threshold hands over to ExecDrag(), and a release before that calls
 * the drag off. A bar that serves as a window's caption skips the wait and drags from the press
 * on.
 */
#include "KestDockingTitleBar.h"

#include <cmath>

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "KestDockingControlPanel.h"
#include "KestDockingDragDropObject.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestStyleBook.h"
#include "KestTextRoutines.h"
#include "KestThemeManager.h"

namespace {

constexpr float ButtonSize = 15; // default 14 plus 1
// Kept to the right of the first button and between buttons, so one visible button takes up 17 in
// all.
constexpr float ButtonGap = 2;

} // namespace

// ---------------------------------------------------------------------------------
// TKestDockTitleBarButton

TKestDockTitleBarButton::TKestDockTitleBarButton(TKestDockTitleBar *Owner, Role ARole)
    : QAbstractButton(Owner), FOwner(Owner), FRole(ARole)
{
    // A click on a caption button must not take the keyboard focus away from the panel.
    setFocusPolicy(Qt::NoFocus);
}

void TKestDockTitleBarButton::SetChecked(bool Checked)
{
    // This state is separate from QAbstractButton's own checked state: a click does not flip it,
    // the owner sets it through SetAutoHideButtonState().
    if (FChecked == Checked)
        return;
    FChecked = Checked;
    update();
}

void TKestDockTitleBarButton::mousePressEvent(QMouseEvent *Event)
{
    // A button with a menu opens it on the press. The base class does not see that press, so no
    // clicked() follows, and OnMenuClick runs only when there is no menu to show.
    QMenu *Menu = Event->button() == Qt::LeftButton ? PopupMenu() : nullptr;
    if (Menu) {
        // QRect's bottom is its last row inside: for a button 15 high that is 14, so adding 1
        // opens the menu right below the button.
        Menu->popup(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)));
        return;
    }
    QAbstractButton::mousePressEvent(Event);
}

void TKestDockTitleBarButton::enterEvent(QEnterEvent *Event)
{
    QAbstractButton::enterEvent(Event);
    if (isEnabled())
        update();
}

void TKestDockTitleBarButton::leaveEvent(QEvent *Event)
{
    QAbstractButton::leaveEvent(Event);
    if (isEnabled())
        update();
}

void TKestDockTitleBarButton::paintEvent(QPaintEvent *)
{
    TKestThemeManager::IconKind Kind;
    switch (FRole) {
    case Role::CloseButton:
        Kind = TKestThemeManager::TitleBarCloseIcon;
        break;
    case Role::AutohideButton:
        Kind = FChecked ? TKestThemeManager::TitleBarPinnedIcon : TKestThemeManager::TitleBarPinIcon;
        break;
    case Role::MenuButton:
        Kind = TKestThemeManager::TitleBarMenuIcon;
        break;
    // Other roles have no icon here; returning also keeps Kind from being read unset.
    default:
        return;
    }
    TKestDockPanelManager *Manager = FOwner->DockManager();
    if (!Manager)
        return;
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    const TRect R = ScaleRect(TRectF(0, 0, width(), height()), Painter.GetScaleFactor());
    // The icon is a square of 0.7 of the shorter side. A rectangle of 15 by 15 gives 10.5, which
    // rounds to the even 10.
    const int S = RoundHalfEven(0.7 * std::min(R.Width(), R.Height()));
    const TRect IconRect = AlignSizeInRect(taCenter, taVerticalCenter, TSize(S, S), R);
    // A deep copy, because TintBitmap() recolours the image it is given and the theme's own icon
    // has to stay as it is.
    QImage Icon = Manager->Theme()->GetIcon(Kind, TSize(S, S)).copy();
    TintBitmap(Icon, FOwner->TextColor());
    Painter.DrawBitmap(IconRect, Icon, true);
}

// ---------------------------------------------------------------------------------
// TKestDockTitleBar

TKestDockTitleBar::TKestDockTitleBar(TKestDockPanelManager *Manager, QWidget *Owner)
    : TStyledControl(Owner), FManager(Manager),
      FCloseButton(new TKestDockTitleBarButton(this, Role::CloseButton)),
      FAutoHideButton(new TKestDockTitleBarButton(this, Role::AutohideButton)),
      FMenuButton(new TKestDockTitleBarButton(this, Role::MenuButton))
{
    // Buttons start hidden and take no room in ElementRect() until SetDockFeatures() or one of the
    // setters shows them.
    for (TKestDockTitleBarButton *Button : {FCloseButton, FAutoHideButton, FMenuButton})
        Button->hide();
    // The callback is tested at each click because it comes and goes: a tab group sets it when a
    // panel joins and clears it when the panel leaves.
    connect(FCloseButton, &QAbstractButton::clicked, this, [this] {
        if (OnCloseClick)
            OnCloseClick(this);
    });
    connect(FAutoHideButton, &QAbstractButton::clicked, this, [this] {
        if (OnAutoHideClick)
            OnAutoHideClick(this);
    });
    connect(FMenuButton, &QAbstractButton::clicked, this, [this] {
        if (OnMenuClick)
            OnMenuClick(this);
    });
}

TKestDockTitleBar::~TKestDockTitleBar() = default;

void TKestDockTitleBar::SetTitleActive(bool Active)
{
    if (FTitleActive == Active)
        return;
    FTitleActive = Active;
    update();
}

void TKestDockTitleBar::SetButtonVisible(TKestDockTitleBarButton *Button, bool Visible)
{
    // Hidden equal to Visible means there is something to change. isHidden() is used since
    // isVisible() is also false for a shown button whose window is not on screen yet.
    if (Button->isHidden() != Visible)
        return;
    Button->setVisible(Visible);
    // Showing or hiding one button shifts those to its left and changes the room for the text,
    // hence the new placement and the repaint.
    PlaceButtons();
    update();
}

void TKestDockTitleBar::SetCloseButtonVisible(bool Visible)
{
    SetButtonVisible(FCloseButton, Visible);
}

void TKestDockTitleBar::SetAutoHideButtonVisible(bool Visible)
{
    SetButtonVisible(FAutoHideButton, Visible);
}

void TKestDockTitleBar::SetMenuButtonVisible(bool Visible)
{
    SetButtonVisible(FMenuButton, Visible);
}

void TKestDockTitleBar::SetDockFeatures(TKestDockPanelFeatures Features)
{
    SetCloseButtonVisible(Features.Contains(TKestDockPanelFeature::DockPanelClosable));
    SetAutoHideButtonVisible(Features.Contains(TKestDockPanelFeature::DockPanelAutoHide));
    SetMenuButtonVisible(Features.Contains(TKestDockPanelFeature::DockPanelMenuButton));
}

void TKestDockTitleBar::SetButtonMenuSource(TKestDockTitleBarButton::TMenuSource Source)
{
    FMenuButton->SetPopupMenuSource(std::move(Source));
}

void TKestDockTitleBar::SetAutoHideButtonState(bool State)
{
    FAutoHideButton->SetChecked(State);
}

QSize TKestDockTitleBar::GetDefaultSize() const
{
    return QSize(100, 2 * KestDockConst::TitleMargin + fontMetrics().height());
}

QSize TKestDockTitleBar::GetMinimumSize() const
{
    // The text's room in an area that ends at 0 starts left of the buttons, by their
    // footprint.
    const float Buttons = -ElementRect(Role::Text, TRectF()).Right;
    // With two visible buttons the text area ends at -36, that is 2 + 15 + 2 + 15 + 2, so the
    // minimum width is 36 plus both margins.
    return QSize(int(std::ceil(Buttons)) + 2 * KestDockConst::TitleMargin, GetDefaultSize().height());
}

TRectF TKestDockTitleBar::ElementRect(Role ARole, const TRectF &Area) const
{
    // X is the right edge of the next free slot and moves left past each visible button. In an
    // area that ends at 200 the close button spans 183 to 198, the auto-hide button 166 to 181,
    // and the text ends at 164.
    float X = Area.Right - ButtonGap;
    const float CentreY = (Area.Top + Area.Bottom) / 2;
    struct TSlot
    {
        Role R;
        bool Visible;
    };
    // The array order is the order on screen from right to left. The float slot depends on a flag
    // instead of a button widget, yet it takes the same room.
    const TSlot Slots[] = {{Role::CloseButton, !FCloseButton->isHidden()},
                           {Role::AutohideButton, !FAutoHideButton->isHidden()},
                           {Role::FloatButton, FFloatable},
                           {Role::MenuButton, !FMenuButton->isHidden()}};
    for (const TSlot &Slot : Slots) {
        // A hidden button leaves no hole: the next one moves into its slot.
        if (!Slot.Visible)
            continue;
        const TRectF Square(X - ButtonSize, CentreY - ButtonSize / 2, X, CentreY + ButtonSize / 2);
        if (Slot.R == ARole)
            return Square;
        X = Square.Left - ButtonGap;
    }
    // Reached for the areas that are not buttons, with X now left of all visible ones. The role of
    // a hidden button also ends up here and gets an empty rectangle.
    switch (ARole) {
    case Role::Text:
        return TRectF(Area.Left, Area.Top, X, Area.Bottom);
    case Role::EmptyPlace: {
        // The free part of the caption begins after the title and a margin as wide as two letters
        // X. A long title can push its left edge beyond its right one.
        const QFontMetricsF Metrics(font());
        const float W = float(Metrics.horizontalAdvance(FTitle) + 2 * Metrics.horizontalAdvance(QStringLiteral("X")));
        return TRectF(Area.Left + W, Area.Top, X, Area.Bottom);
    }
    default:
        return TRectF();
    }
}

void TKestDockTitleBar::PlaceButtons()
{
    // Hidden buttons are skipped because ElementRect() has no place for them; SetButtonVisible()
    // calls this again once one is shown.
    for (TKestDockTitleBarButton *Button : {FCloseButton, FAutoHideButton, FMenuButton})
        if (!Button->isHidden())
            Button->setGeometry(ScaleRect(ElementRect(Button->GetRole(), FTitleAreaRect), 1.0f).ToQRect());
}

void TKestDockTitleBar::resizeEvent(QResizeEvent *Event)
{
    TStyledControl::resizeEvent(Event);
    const float M = KestDockConst::TitleMargin;
    // Buttons and text are both laid out inside this rectangle, so it must be up to date before
    // PlaceButtons() runs.
    FTitleAreaRect = TRectF(M, M, float(width()) - M, float(height()) - M);
    PlaceButtons();
}

TAlphaColor TKestDockTitleBar::TextColor() const
{
    if (const TStyleElement *Text = FindStyleResource(QStringLiteral("text")))
        return Text->FontColor;
    // Without a styled title the palette's text colour keeps the title readable on
    // the Base background.
    return FManager ? FManager->Theme()->GetPalette().GetText() : 0xFF000000;
}

void TKestDockTitleBar::paintEvent(QPaintEvent *)
{
    ApplyStyleLookup();
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    const float Scale = Painter.GetScaleFactor();
    const TAlphaColor Back = FManager ? FManager->Theme()->GetPalette().GetBase() : 0xFFFFFFFF;
    Painter.FillRect(ScaleRect(TRectF(0, 0, width(), height()), Scale), Back);
    Painter.SetFont(font());
    Painter.SetTextColor(TextColor());
    Painter.DrawText(ScaleRect(ElementRect(Role::Text, FTitleAreaRect), Scale), FTitle, false, {}, taLeftJustify,
                     taVerticalCenter, TTextTrimming::None);
}

// ---------------------------------------------------------------------------------
// Dragging

namespace {

constexpr float DragThreshold = 4;

bool AllMayFloat(TKestDockPanelBase *Group)
{
    // A group without control panels passes this test, unlike AllFloatByDoubleClick(), which
    // refuses an empty list.
    for (TKestDockPanelBase *P : Group->FindPanels(KestDockClass::ControlPanel))
        if (!static_cast<TKestDockControlPanel *>(P)->GetFeatures().Contains(TKestDockPanelFeature::DockPanelFloatable))
            return false;
    return true;
}

// Whether every panel of Node (the node itself when it is one) floats and docks by a
// double click on its caption.
bool AllFloatByDoubleClick(TKestDockPanelBase *Node)
{
    // A control panel is taken as a list of itself, so the caller can pass either a single panel
    // or a group.
    const TKestDockPanelArray Panels = qobject_cast<TKestDockControlPanel *>(Node)
                                           ? TKestDockPanelArray{Node}
                                           : Node->FindPanels(KestDockClass::ControlPanel);
    for (TKestDockPanelBase *P : Panels)
        if (!static_cast<TKestDockControlPanel *>(P)->GetFeatures().Contains(
                TKestDockPanelFeature::DockPanelFloatableByCaptionDoubleClick))
            return false;
    // An empty list answers no, so a double click never moves a node that holds no panels.
    return !Panels.empty();
}

TPoint RoundedPoint(QPointF P)
{
    return TPoint(RoundHalfEven(P.x()), RoundHalfEven(P.y()));
}

} // namespace

TKestDockControlPanel *TKestDockTitleBar::FloatablePanel() const
{
    // The bar sits two widget levels below its control panel. A bar hosted elsewhere, for instance
    // by a window form, gets null here, as does a panel that may not float.
    auto *Panel = qobject_cast<TKestDockControlPanel *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (!Panel || !Panel->GetFeatures().Contains(TKestDockPanelFeature::DockPanelFloatable))
        return nullptr;
    return Panel;
}

void TKestDockTitleBar::mousePressEvent(QMouseEvent *Event)
{
    TStyledControl::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton || !FManager)
        return;
    QWidget *Host = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    TKestDockWindow *Window = nullptr;
    TKestDockControlPanel *Panel = nullptr;
    if (qobject_cast<TKestDockPanelBase *>(Host)) {
        Panel = FloatablePanel();
        if (!Panel)
            return;
        // A press on the caption gives the focus to the group's active panel, even if no drag
        // follows.
        if (auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(Panel->GetParentPanel()))
            Group->RestoreFocus();
        Window = dynamic_cast<TKestDockWindow *>(Panel->TopDockWindow());
    } else if (auto *Form = qobject_cast<TKestDockWindowForm *>(Host)) {
        Window = Form->DockWindow();
    } else {
        return;
    }
    FPressedPos = KestDockConst::NoPressPos;
    TKestDockDragDropObject *Drag = FManager->GetDragDropObject();
    // The drag waits for a move when the panel is in no dock window, or when the window shows a
    // caption other than this bar. Otherwise this bar acts as the window's caption and the window
    // is dragged at once.
    if (!Window || (!Window->TitleBar()->isHidden() && Window->TitleBar() != this)) {
        FPressedPos = TPointF::FromQPointF(Event->globalPosition());
        Drag->StartDrag(Panel, this);
        return;
    }
    // The caption of the window: the whole window moves at once.
    Drag->StartDrag();
    // The drag starts on the press itself, so the grab point and the cursor are the same.
    const TPoint Cursor = RoundedPoint(Event->globalPosition());
    Drag->ExecDrag(Window->GetLayoutPanel(), Cursor, Cursor);
}

void TKestDockTitleBar::mouseMoveEvent(QMouseEvent *Event)
{
    TStyledControl::mouseMoveEvent(Event);
    TKestDockControlPanel *Panel = FloatablePanel();
    // FPressedPos gets a real point only in mousePressEvent(), after its test for a manager, which
    // is why FManager is not tested again here.
    if (!Panel || !IsPressed() || !FManager->GetDragDropObject()->IsDragStart())
        return;
    const TPointF P = TPointF::FromQPointF(Event->globalPosition());
    // The horizontal and vertical distances are added up. At a scale of 1, moving 3 across and 1
    // down makes 4 and does not start the drag yet; 3 across and 2 down makes 5 and does.
    if (std::abs(P.X - FPressedPos.X) + std::abs(P.Y - FPressedPos.Y) <= DragThreshold * ControlScale(this))
        return;
    TKestDockPanelBase *Target = Panel;
    // One panel that may not float keeps the group where it is; only the panel under this bar is
    // dragged then.
    if (TKestDockPanelBase *Group = Panel->GetParentPanel(); Group && AllMayFloat(Group))
        Target = Group;
    // The drag is given the point of the press, not the present one, so the distance covered
    // before the threshold is not lost.
    const TPoint Grab = RoundedPoint(QPointF(FPressedPos.X, FPressedPos.Y));
    // Cleared before ExecDrag(), because this bar must not be touched afterwards; the release that
    // ends the drag then finds no pending press.
    FPressedPos = KestDockConst::NoPressPos;
    // The drag may move this title bar into another window; nothing of it is used after.
    FManager->GetDragDropObject()->ExecDrag(Target, Grab, RoundedPoint(Event->globalPosition()));
}

void TKestDockTitleBar::mouseReleaseEvent(QMouseEvent *Event)
{
    TStyledControl::mouseReleaseEvent(Event);
    // Only a press that never became a drag gets past this test. Its StartDrag() is still open and
    // has to be taken back below.
    if (!IsPressed())
        return;
    FPressedPos = KestDockConst::NoPressPos;
    TKestDockDragDropObject *Drag = FManager->GetDragDropObject();
    if (Drag->IsDragStart())
        Drag->StopDrag();
}

void TKestDockTitleBar::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The base class is not called: QWidget's default handler passes a double click on to
    // mousePressEvent(), which would begin a drag.
    Event->accept();
    if (!FManager)
        return;
    // A double click moves what a drag of this title bar would: a floating window's own
    // caption its whole window, a group's title bar the group (when all of its panels
    // may go so), else the panel.
    TKestDockPanelBase *Target = nullptr;
    QWidget *Host = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (auto *Form = qobject_cast<TKestDockWindowForm *>(Host)) {
        Target = Form->DockWindow()->GetLayoutPanel();
    } else if (TKestDockControlPanel *Panel = FloatablePanel()) {
        TKestDockPanelBase *Group = Panel->GetParentPanel();
        // Panels whose parent is not a tab group do not react to a double click.
        if (!qobject_cast<TKestDockTabbedLayoutPanel *>(Group))
            return;
        // An auto-hidden panel without the auto-hide feature stays where it is.
        if (Panel->IsAutoHide() && !Panel->GetFeatures().Contains(TKestDockPanelFeature::DockPanelAutoHide))
            return;
        // The whole group goes only if each of its panels may both float and react to a double
        // click. With one exception among them, the panel under this bar goes alone.
        Target = AllMayFloat(Group) && AllFloatByDoubleClick(Group) ? Group : Panel;
    }
    // This also covers the targets not tested so far, a window's whole layout and a single panel.
    if (!Target || !AllFloatByDoubleClick(Target))
        return;
    FManager->RestoreDockPanelOwner(Target);
}
