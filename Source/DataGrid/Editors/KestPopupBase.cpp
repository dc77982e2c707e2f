/*
 * Runs a frameless tool window as a drop-down that decides by itself when to close. Popup places
 * and shows it and starts an event filter on the whole application; ClosePopup hides it, stops the
 * filter and calls Closed. The buttons, Escape and the window system come in through the virtual
 * click methods, an outside press or a lost activation through Deactivated. FOpen makes repeated
 * calls of Popup and ClosePopup do nothing. After a press that closed the popup, the filter stays
 * until the mouse button is released, and FClosingPress is set for that time.
 */
#include "KestPopupBase.h"

#include "KestStyleManager.h"
#include "KestStyledPrimitive.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>

namespace {

constexpr int GripSize = 20;
constexpr int ButtonRowPadding = 3;

} // namespace

TKestPopupBase::TKestPopupBase(QWidget *Owner, bool ShowOk, bool ShowCancel, bool ShowClose)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint), FOwner(Owner)
{
    setFocusPolicy(Qt::StrongFocus);
    FLayout = new QVBoxLayout(this);
    // Leaves one pixel free on each side for the frame that paintEvent draws; children would
    // otherwise cover it.
    FLayout->setContentsMargins(1, 1, 1, 1);
    FLayout->setSpacing(0);
    // The popup takes the size its owner gives it, even below what the buttons would like.
    FLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // With the layout's constraint off, this is what keeps the popup from shrinking below its
    // grip.
    setMinimumSize(GripSize, GripSize);

    auto *Row = FButtonRow = new QWidget(this);
    auto *RowLayout = new QHBoxLayout(Row);
    RowLayout->setContentsMargins(ButtonRowPadding, ButtonRowPadding, ButtonRowPadding, 0);
    RowLayout->setSpacing(ButtonRowPadding);
    RowLayout->addStretch(1);
    FOkButton = MakeButton(QStringLiteral("Ok"), ShowOk, &TKestPopupBase::OkClick);
    FCancelButton = MakeButton(QStringLiteral("Cancel"), ShowCancel, &TKestPopupBase::CancelClick);
    FCloseButton = MakeButton(QStringLiteral("Close"), ShowClose, &TKestPopupBase::CloseClick);
    for (TKestSpeedButton *Button : {FOkButton, FCancelButton, FCloseButton}) {
        Button->setParent(Row);
        RowLayout->addWidget(Button);
    }
    // The row keeps its height when every button is hidden, as the buttons' grid does.
    Row->setFixedHeight(FCloseButton->sizeHint().height() + ButtonRowPadding + 2);
    FLayout->addWidget(Row);

    FPanel = new QWidget(this);
    FPanel->setFixedHeight(GripSize);
    auto *PanelLayout = new QHBoxLayout(FPanel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    PanelLayout->addStretch(1);
    FGrip = new QSizeGrip(FPanel);
    FGrip->setFixedSize(GripSize, GripSize);
    PanelLayout->addWidget(FGrip);
    FLayout->addWidget(FPanel);

    SetPalette(TKestPalette());
    // By the time destroyed is emitted, FOwner is already null, so ClosePopup skips giving the
    // activation back.
    if (Owner)
        connect(Owner, &QObject::destroyed, this, [this] { ClosePopup(); });
}

TKestPopupBase::~TKestPopupBase()
{
    // Only the hiding: Closed belongs to a subclass that is already gone.
    FOpen = false;
    WatchApplication(false);
}

TKestSpeedButton *TKestPopupBase::MakeButton(const QString &Caption, bool Visible, void (TKestPopupBase::*Click)())
{
    auto *Button = new TKestSpeedButton(this);
    Button->setText(Caption);
    // Reached by Tab but not by mouse, so a click does not pull the focus out of the central
    // widget.
    Button->setFocusPolicy(Qt::TabFocus);
    Button->setVisible(Visible);
    // Queued: a handler may free what the button belongs to.
    connect(Button, &QAbstractButton::clicked, this, [this, Click] { (this->*Click)(); }, Qt::QueuedConnection);
    return Button;
}

void TKestPopupBase::SetButtonAreaVisible(bool Visible)
{
    FButtonRow->setVisible(Visible);
    FPanel->setVisible(Visible);
}

bool TKestPopupBase::IsButtonAreaVisible() const
{
    // Asks for the row's own flag, not isVisible, which would be false whenever the popup itself
    // is closed.
    return !FButtonRow->isHidden();
}

QAbstractButton *TKestPopupBase::GetOkButton() const
{
    return FOkButton;
}

QAbstractButton *TKestPopupBase::GetCancelButton() const
{
    return FCancelButton;
}

QAbstractButton *TKestPopupBase::GetCloseButton() const
{
    return FCloseButton;
}

void TKestPopupBase::SetCentralWidget(QWidget *Widget)
{
    // Without this, setting the same widget again would delete it and then insert the freed
    // pointer.
    if (Widget == FCentralWidget)
        return;
    delete FCentralWidget;
    FCentralWidget = Widget;
    if (Widget) {
        Widget->setParent(this);
        // Index 0 puts it above the button row, and the stretch of 1 gives it the spare height.
        FLayout->insertWidget(0, Widget, 1);
        // A child added to a popup already on screen stays hidden until it is shown explicitly.
        Widget->show();
    }
}

void TKestPopupBase::SetPalette(const TKestPalette &Palette)
{
    FPalette = Palette;
    setPalette(Palette.ToQPalette());
    update();
}

void TKestPopupBase::SetStyleLookup(const QString &Name)
{
    FStyleLookup = Name;
    update();
}

// --- opening and closing ---------------------------------------------------------------

void TKestPopupBase::Popup(const QPoint &ScreenTopLeft)
{
    if (FOpen)
        return;
    FOpen = true;
    // Clears what the previous opening left. If the popup reopens before the closing press is
    // released, the filter is still installed and WatchApplication(true) changes nothing.
    FClosingPress = false;
    FActivated = false;
    if (FOwner && FOwner->window()->windowHandle()) {
        winId(); // the popup's window, so that it can stay over its owner's
        windowHandle()->setTransientParent(FOwner->window()->windowHandle());
    }
    // Uses the popup's current width and height, so the owner has to size it before calling Popup.
    PlaceOnScreen(ScreenTopLeft);
    show();
    raise();
    activateWindow();
    WatchApplication(true);
}

void TKestPopupBase::ClosePopup()
{
    if (!FOpen)
        return;
    // Cleared before hide, so a deactivation caused by the hiding cannot close the popup again and
    // run Closed twice.
    FOpen = false;
    // The owner's window gets the activation back unless it went to another program
    // meanwhile; an activation of the popup still on its way counts as the popup's.
    const bool GiveBack = isActiveWindow() || !FActivated;
    // GiveBack has to be worked out before this, since a hidden window is no longer the active
    // one.
    hide();
    if (GiveBack && FOwner)
        FOwner->window()->activateWindow();
    // During a closing press the filter is still needed to see the release; eventFilter removes it
    // then.
    if (!FClosingPress)
        WatchApplication(false);
    // Comes last, when the popup already counts as closed, so an override may open it again.
    Closed();
}

void TKestPopupBase::OkClick()
{
    ClosePopup();
}

void TKestPopupBase::CancelClick()
{
    ClosePopup();
}

void TKestPopupBase::CloseClick()
{
    ClosePopup();
}

void TKestPopupBase::Deactivated()
{
    if (FAutoHiding)
        ClosePopup();
}

void TKestPopupBase::PlaceOnScreen(const QPoint &ScreenTopLeft)
{
    QScreen *Screen = QGuiApplication::screenAt(ScreenTopLeft);
    // No screen contains the point, for example when it lies beyond the desktop's edge.
    if (!Screen)
        Screen = FOwner ? FOwner->screen() : QGuiApplication::primaryScreen();
    QPoint Pos = ScreenTopLeft;
    if (Screen) {
        const QRect Area = Screen->availableGeometry();
        // With an area from 0 to 1919 and a width of 300, a point at 1800 moves to 1919 + 1 - 300
        // = 1620. The outer max wins when the popup is wider than the screen, so its left edge
        // stays visible.
        Pos.setX(std::max(Area.left(), std::min(Pos.x(), Area.right() + 1 - width())));
        Pos.setY(std::max(Area.top(), std::min(Pos.y(), Area.bottom() + 1 - height())));
    }
    move(Pos);
}

// --- leaving the popup -----------------------------------------------------------------

void TKestPopupBase::WatchApplication(bool On)
{
    // Keeps installing and removing paired, and does nothing when the application object is
    // already gone.
    if (On == FWatching || !qApp)
        return;
    FWatching = On;
    if (On)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TKestPopupBase::IsInside(const QWidget *Widget) const
{
    // parentWidget also crosses from a window to the widget it was opened from, which is how menus
    // and dialogs parented inside the popup count as inside.
    for (const QWidget *W = Widget; W; W = W->parentWidget())
        if (W == this)
            return true;
    return false;
}

bool TKestPopupBase::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        // The application filter also sees presses sent to objects that are not widgets, such as
        // QWindow; only a widget can be cast and tested for being inside.
        if (FOpen && FAutoHiding && Watched->isWidgetType() && !IsInside(static_cast<QWidget *>(Watched))) {
            // Set before Deactivated, because ClosePopup reads it to decide whether the filter
            // stays.
            FClosingPress = true;
            Deactivated();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FClosingPress) {
            FClosingPress = false;
            // When an override of Deactivated left the popup open, the filter has to stay.
            if (!FOpen)
                WatchApplication(false);
        }
        break;
    default:
        break;
    }
    // The press is only observed, not consumed, so it goes on to its target.
    return QFrame::eventFilter(Watched, Event);
}

bool TKestPopupBase::event(QEvent *Event)
{
    // Activation that moves to another window of this program comes with a press there,
    // which the filter sees; only a move to another program closes from here.
    if (Event->type() == QEvent::WindowActivate)
        FActivated = true;
    if (Event->type() == QEvent::WindowDeactivate && FOpen && !QApplication::activeWindow())
        Deactivated();
    return QFrame::event(Event);
}

void TKestPopupBase::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Event->accept();
        // Goes through the virtual method, so a subclass treats Escape exactly like its Cancel
        // button.
        CancelClick();
        return;
    }
    QFrame::keyPressEvent(Event);
}

void TKestPopupBase::closeEvent(QCloseEvent *Event)
{
    Event->ignore(); // hidden by ClosePopup, so that Closed runs
    if (FOpen)
        CancelClick();
}

void TKestPopupBase::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const TStyleBookPtr Book = FStyleLookup.isEmpty() ? nullptr : SceneStyle(this);
    // An unset name, a missing style book or an unknown element all lead to the palette painting
    // below.
    if (const TStyleElement *Style = Book ? Book->FindStyleResource(FStyleLookup) : nullptr) {
        Style->Paint(Painter, QRectF(rect()));
        return;
    }
    Painter.fillRect(rect(), QColor::fromRgba(FPalette.GetWindow()));
    Painter.setPen(QColor::fromRgba(FPalette.GetDark()));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is reduced by one:
    // a popup 200 wide is framed from column 0 to 199.
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
