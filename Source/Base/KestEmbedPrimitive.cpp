// The embedded widget primitive: ownership and attachment of the widget, placement after
// each paint pass (TKestEmbedWidgetSites), key and focus forwarding (TKestEmbedWidgetLink),
// painting into off-screen targets, size hint and font scaling.

#include "KestEmbedPrimitive.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <exception>

#include "KestGeometry.h"
#include "KestGraphicControl.h"
#include "KestPainter.h"
#include "KestQtInput.h"
#include "KestStyledPrimitive.h"

namespace {

bool IsInside(const QWidget *Root, const QWidget *W)
{
    return Root && W && (W == Root || Root->isAncestorOf(W));
}

// Whether the keyboard is inside Root: it has the focus, or its window gives the focus back
// to it when the window is active again (a dialog or popup of the program runs meanwhile).
bool HoldsKeyboard(const QWidget *Root)
{
    return Root && (IsInside(Root, QApplication::focusWidget()) || IsInside(Root, Root->window()->focusWidget()));
}

} // namespace

// ---------------------------------------------------------------------------------
// TKestEmbedWidgetLink: the event filter on the widget, its descendants and the host.
//
// Keys: the first time a key event is seen inside the widget, the link delivers it itself
// (a nested send, Qt's own propagation included) while watching the host. When the event
// comes through to the host, no control inside the widget consumed it; then, and for
// Escape always (but for an Escape in a window of the widget's own, such as a calendar
// popup, which closes just that window), it goes to the primitive's key chain. The host
// never sees it natively.

class TKestEmbedWidgetLink : public QObject
{
public:
    explicit TKestEmbedWidgetLink(TKestEmbedGraphicPrimitive *Owner) : FOwner(Owner) {}

    void Watch(QWidget *Host, QWidget *Widget)
    {
        FHost = Host;
        FWidget = Widget;
        if (Host)
            Host->installEventFilter(this);
        WatchTree(Widget, true);
    }

    void Unwatch()
    {
        if (FHost)
            FHost->removeEventFilter(this);
        if (FWidget)
            WatchTree(FWidget, false);
        FHost = nullptr;
        FWidget = nullptr;
    }

    // The owner is going away; the link frees itself once no dispatch runs.
    void Release()
    {
        Unwatch();
        FOwner = nullptr;
        if (FDispatchDepth == 0)
            delete this;
    }

    bool IsDispatching() const { return FDispatchDepth > 0; }
    bool HostLosingFocusToWidget() const { return FHostLosingFocus; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!FOwner)
            return false;
        try {
            if (Watched == FHost)
                return FilterHost(Event);
            return FilterWidget(static_cast<QWidget *>(Watched), Event);
        } catch (const std::exception &E) {
            qCritical("Embedded widget: %s", E.what());
        }
        return false;
    }

private:
    void WatchTree(QWidget *W, bool On)
    {
        if (On)
            W->installEventFilter(this);
        else
            W->removeEventFilter(this);
        for (QWidget *Child : W->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            WatchTree(Child, On);
    }

    bool FilterHost(QEvent *Event)
    {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (Event != FCurrentKey)
                return false;
            FReachedHost = true;
            Event->accept();
            return true;
        case QEvent::FocusOut:
            FHostLosingFocus = IsInside(FWidget, QApplication::focusWidget());
            return false;
        default:
            return false;
        }
    }

    bool FilterWidget(QWidget *Watched, QEvent *Event)
    {
        switch (Event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved: {
            QObject *Child = static_cast<QChildEvent *>(Event)->child();
            if (Child->isWidgetType())
                WatchTree(static_cast<QWidget *>(Child), Event->type() == QEvent::ChildAdded);
            return false;
        }
        case QEvent::FocusIn:
            FHostLosingFocus = false;
            FOwner->WidgetFocusIn(Watched);
            return false;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (Watched == FWidget && !FOwner->FChangingVisibility)
                FOwner->FWidgetHiddenByUser = Event->type() == QEvent::HideToParent;
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return FilterKey(Watched, static_cast<QKeyEvent *>(Event));
        default:
            return false;
        }
    }

    bool FilterKey(QWidget *Receiver, QKeyEvent *Event)
    {
        if (Event == FCurrentKey || !FHost)
            return false;
        struct TDepth
        {
            int &Depth;
            ~TDepth() { --Depth; }
        } Depth{++FDispatchDepth};
        // Saved and restored: a handler may run a nested event loop that delivers more keys.
        // Escape reaches the host even when the widget took it, unless a window of the
        // widget's own (a calendar, a list popup) got it: there it closes only that window.
        const bool OwnWindow = FHost && Receiver->window() != FHost->window();
        QKeyEvent *OuterKey = std::exchange(FCurrentKey, Event);
        const bool OuterReached = std::exchange(FReachedHost, false);
        QCoreApplication::sendEvent(Receiver, Event);
        const bool Unconsumed = FReachedHost;
        FCurrentKey = OuterKey;
        FReachedHost = OuterReached;
        Event->accept();
        if (FOwner && (Unconsumed || (Event->key() == Qt::Key_Escape && !OwnWindow))) {
            QPointer<QWidget> Host = FHost;
            const bool Consumed = FOwner->ForwardKey(*Event, Event->type() == QEvent::KeyPress);
            // What nobody consumed goes on above the host, as the host's own key handling would.
            if (Unconsumed && !Consumed && Host && !Host->isWindow() && Host->parentWidget()) {
                Event->ignore();
                QCoreApplication::sendEvent(Host->parentWidget(), Event);
                Event->accept();
            }
        }
        if (FDispatchDepth == 1 && !FOwner)
            deleteLater();
        return true;
    }

    TKestEmbedGraphicPrimitive *FOwner; // not owned
    QPointer<QWidget> FHost;
    QPointer<QWidget> FWidget;
    QKeyEvent *FCurrentKey = nullptr; // the key event being delivered, valid during the send
    bool FReachedHost = false;
    bool FHostLosingFocus = false;
    int FDispatchDepth = 0;
};

// ---------------------------------------------------------------------------------
// TKestEmbedWidgetSites: one per host control; after each paint pass it collects where
// the primitives of the live widgets lie and places, clips, shows or hides the widgets.

class TKestEmbedWidgetSites : public QObject
{
public:
    static TKestEmbedWidgetSites *Of(TKestGraphicControl *Host, bool Create)
    {
        static const QString Name = QStringLiteral("KestEmbedWidgetSites");
        if (QObject *Found = Host->findChild<QObject *>(Name, Qt::FindDirectChildrenOnly))
            return static_cast<TKestEmbedWidgetSites *>(Found);
        if (!Create)
            return nullptr;
        auto *Sites = new TKestEmbedWidgetSites(Host);
        Sites->setObjectName(Name);
        return Sites;
    }

    void Add(TKestEmbedGraphicPrimitive *Primitive)
    {
        if (std::find(FPrimitives.begin(), FPrimitives.end(), Primitive) == FPrimitives.end())
            FPrimitives.push_back(Primitive);
    }

    void Remove(TKestEmbedGraphicPrimitive *Primitive)
    {
        FPrimitives.erase(std::remove(FPrimitives.begin(), FPrimitives.end(), Primitive), FPrimitives.end());
    }

private:
    explicit TKestEmbedWidgetSites(TKestGraphicControl *Host) : QObject(Host), FHost(Host)
    {
        // Queued: widgets are moved and shown after the pass, not inside the host's paint.
        connect(Host, &TKestGraphicControl::PaintPassFinished, this, [this] {
            if (FQueued)
                return;
            FQueued = true;
            QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
        });
    }

    bool IsRegistered(const TKestEmbedGraphicPrimitive *P) const
    {
        return std::find(FPrimitives.begin(), FPrimitives.end(), P) != FPrimitives.end();
    }

    void Sync()
    {
        FQueued = false;
        if (FPrimitives.empty())
            return;
        const float Scale = FHost->GetControlScale();
        struct TVisible
        {
            TKestEmbedGraphicPrimitive *P;
            TKestGraphicPaintData Data;
            QRegion Covered; // by the covering primitives painted after it
        };
        std::vector<TVisible> Visible;
        if (TKestGraphicPrimitive *Root = FHost->RootGP()) {
            TKestPaintOrder Order;
            const TRect Clip = ScaleRect(TRectF(0, 0, float(FHost->width()), float(FHost->height())), Scale);
            Root->ExecutePaint(0, 0, 0, 0, 1.0, Clip, Order);
            for (const TKestGraphicPaintData &D : Order.InPaintingOrder()) {
                if (D.GP->GetCoversWidgets() && !D.Clip.IsEmpty()) {
                    const QRect Cover(D.Clip.Left, D.Clip.Top, D.Clip.Width(), D.Clip.Height());
                    for (TVisible &Below : Visible)
                        Below.Covered += Cover;
                }
                for (TKestEmbedGraphicPrimitive *P : FPrimitives)
                    if (D.GP == P)
                        Visible.push_back({P, D, QRegion()});
            }
        }
        // Showing or hiding moves the focus, whose handlers may free primitives.
        const std::vector<TKestEmbedGraphicPrimitive *> Primitives = FPrimitives;
        try {
            for (TKestEmbedGraphicPrimitive *P : Primitives) {
                if (!IsRegistered(P))
                    continue;
                const auto It = std::find_if(Visible.begin(), Visible.end(), [P](const auto &V) { return V.P == P; });
                if (It == Visible.end())
                    P->SyncLiveWidget(nullptr, QRegion(), Scale);
                else
                    P->SyncLiveWidget(&It->Data, It->Covered, Scale);
            }
        } catch (const std::exception &E) {
            qCritical("Embedded widget placement: %s", E.what());
        }
    }

    TKestGraphicControl *FHost; // not owned: the parent
    std::vector<TKestEmbedGraphicPrimitive *> FPrimitives; // not owned
    bool FQueued = false;
};

// ---------------------------------------------------------------------------------
// TKestEmbedGraphicPrimitive

TKestEmbedGraphicPrimitive::TKestEmbedGraphicPrimitive(TKestGraphicControl *Control,
                                                       TKestGraphicPrimitive *ParentPrimitive)
    : TKestGraphicPrimitive(Control, ParentPrimitive)
{
}

TKestEmbedGraphicPrimitive::~TKestEmbedGraphicPrimitive()
{
    FreeWidget();
    if (FLink)
        FLink->Release();
    FLink = nullptr;
}

// A widget still inside its own event dispatch must outlive it: detached, it goes later.
void TKestEmbedGraphicPrimitive::FreeWidget()
{
    QWidget *Widget = FWidget;
    if (!Widget || !FLink || !FLink->IsDispatching()) {
        DetachWidget(true);
        return;
    }
    DetachWidget(false);
    Widget->deleteLater();
}

std::unique_ptr<QWidget> TKestEmbedGraphicPrimitive::SetWidget(QWidget *Widget)
{
    if (Widget == FWidget)
        return nullptr;
    std::unique_ptr<QWidget> Old(FWidget.data());
    DetachWidget(false);
    FWidget = Widget;
    FFontScaled = false;
    FScale = 1.0f;
    if (FWidget) {
        AttachWidget();
        UpdateWidgetBounds(true);
    }
    return Old;
}

void TKestEmbedGraphicPrimitive::AttachWidget()
{
    QWidget *W = FWidget;
    TKestGraphicControl *Host = GraphicControl();
    FWidgetHiddenByUser = W->testAttribute(Qt::WA_WState_ExplicitShowHide) && W->testAttribute(Qt::WA_WState_Hidden)
        && W->parentWidget();
    FChangingVisibility = true;
    // A windowless widget is only ever painted into the primitive: it stands with the
    // others of its kind, out of the host's own children.
    W->setParent(FWindowless && Host ? Host->WindowlessWidgetParent() : Host);
    W->hide(); // shown by the first paint pass that finds the primitive visible
    FChangingVisibility = false;
    FDestroyedConnection = QObject::connect(W, &QObject::destroyed, [this] { WidgetDestroyed(); });
    // A windowless widget never has the focus nor keys: it needs neither filter nor placement.
    if (!FWindowless) {
        if (!FLink)
            FLink = new TKestEmbedWidgetLink(this);
        FLink->Watch(Host, W);
        if (Host)
            TKestEmbedWidgetSites::Of(Host, true)->Add(this);
    }
    if (Host && Host->GetFocusedGP() == this)
        FocusInEvent();
}

// A widget being freed is not reparented first: taking it out of the host's window walks
// the window's whole focus chain (n widgets freed would cost n^2), while its destructor
// leaves the chain at once.
void TKestEmbedGraphicPrimitive::DetachWidget(bool Free)
{
    ForgetWidgetLinks();
    // Cleared first: handing the focus back below re-enters the focus handlers.
    QWidget *W = std::exchange(FWidget, nullptr);
    if (!W)
        return;
    QObject::disconnect(FDestroyedConnection);
    // Given to the host even while another window has the focus: otherwise the window would
    // give it, when active again, to whatever comes first in its tab order.
    const bool HadFocus = HoldsKeyboard(W);
    FChangingVisibility = true;
    W->hide();
    if (Free)
        delete W;
    else
        W->setParent(nullptr);
    FChangingVisibility = false;
    if (HadFocus && GraphicControl())
        GraphicControl()->setFocus(Qt::OtherFocusReason);
}

// Destroyed elsewhere while attached: detach quietly (FWidget is already null).
void TKestEmbedGraphicPrimitive::WidgetDestroyed()
{
    QObject::disconnect(FDestroyedConnection);
    ForgetWidgetLinks();
}

// What ties the primitive to its widget besides the widget itself: the host's list of
// embedded sites, the key watcher and the focused control.
void TKestEmbedGraphicPrimitive::ForgetWidgetLinks()
{
    if (TKestGraphicControl *Host = GraphicControl())
        if (TKestEmbedWidgetSites *Sites = TKestEmbedWidgetSites::Of(Host, false))
            Sites->Remove(this);
    if (FLink)
        FLink->Unwatch();
    FFocused = nullptr;
}

TRect TKestEmbedGraphicPrimitive::WidgetRect() const
{
    TRect R = BoundedRect();
    AdjustRect(R, FMargins.Left, FMargins.Top, -FMargins.Right, -FMargins.Bottom);
    return R;
}

void TKestEmbedGraphicPrimitive::SetScale(float Value)
{
    // Layouts set the scale again and again; the widget keeps the font of the same scale.
    if (!FWidget || (FFontScaled && Value == FScale))
        return;
    FScale = Value;
    if (!FFontScaled) {
        FUnscaledFont = FWidget->font();
        FFontScaled = true;
    }
    QFont Font = FUnscaledFont;
    if (FUnscaledFont.pointSizeF() > 0)
        Font.setPointSizeF(FUnscaledFont.pointSizeF() * Value);
    else
        Font.setPixelSize(std::max(1, RoundHalfEven(FUnscaledFont.pixelSize() * Value)));
    FWidget->setFont(Font);
}

QRect TKestEmbedGraphicPrimitive::LogicalRect(const TRect &R, float Scale)
{
    const int L = RoundHalfEven(R.Left / Scale);
    const int T = RoundHalfEven(R.Top / Scale);
    const int W = std::max(0, RoundHalfEven(R.Right / Scale) - L);
    const int H = std::max(0, RoundHalfEven(R.Bottom / Scale) - T);
    return QRect(L, T, W, H);
}

void TKestEmbedGraphicPrimitive::UpdateWidgetBounds(bool Force)
{
    TKestGraphicControl *Host = GraphicControl();
    if (!FWidget || !Host)
        return;
    const TRect WR = WidgetRect();
    const QRect G = LogicalRect(RectFromPointSize(MapToSite(WR.TopLeft()), WR.Size()), Host->GetControlScale());
    if (Force || FWidget->geometry() != G)
        FWidget->setGeometry(G);
}

void TKestEmbedGraphicPrimitive::UpdateWidget()
{
    EnsureWidget();
    if (!FWidget)
        return;
    ApplyStyleLookupTree(FWidget);
    UpdateWidgetBounds(false);
}

void TKestEmbedGraphicPrimitive::SyncLiveWidget(const TKestGraphicPaintData *Data, const QRegion &Covered,
                                                float Scale)
{
    if (!FWidget)
        return;
    if (!Data || FWidgetHiddenByUser) {
        ShowWidget(false);
        return;
    }
    const TRect Site = WidgetRect().Offsetted(Data->GX, Data->GY);
    const TRect Clipped = TRect::Intersect(Site, Data->Clip);
    const QRegion Visible = QRegion(Clipped.Left, Clipped.Top, Clipped.Width(), Clipped.Height()) - Covered;
    if (Clipped.IsEmpty() || Visible.isEmpty()) {
        ShowWidget(false);
        return;
    }
    const QRect G = LogicalRect(Site, Scale);
    if (FWidget->geometry() != G)
        FWidget->setGeometry(G);
    if (Visible == QRegion(Site.Left, Site.Top, Site.Width(), Site.Height())) {
        if (!FWidget->mask().isEmpty())
            FWidget->clearMask();
    } else {
        QRegion Mask;
        for (const QRect &Part : Visible)
            Mask += LogicalRect(TRect(Part.left(), Part.top(), Part.left() + Part.width(), Part.top() + Part.height()),
                                Scale);
        Mask.translate(-G.topLeft());
        if (FWidget->mask() != Mask)
            FWidget->setMask(Mask);
    }
    ShowWidget(true);
}

void TKestEmbedGraphicPrimitive::ShowWidget(bool Show)
{
    if (FWidget->isHidden() != Show)
        return;
    const bool HadFocus = HoldsKeyboard(FWidget);
    FChangingVisibility = true;
    FWidget->setVisible(Show);
    FChangingVisibility = false;
    // A hidden editor leaves the focus to the host (Qt gives it back when it shows again).
    if (!Show && HadFocus && GraphicControl())
        GraphicControl()->setFocus(Qt::OtherFocusReason);
}

bool TKestEmbedGraphicPrimitive::HasFocusWithin() const
{
    return IsInside(FWidget, QApplication::focusWidget());
}

TSize TKestEmbedGraphicPrimitive::SizeHint()
{
    EnsureWidget();
    if (!FWidget)
        return TKestGraphicPrimitive::SizeHint();
    ApplyStyleLookupTree(FWidget);
    QSize Hint = FWidget->sizeHint();
    if (!Hint.isValid())
        Hint = QSize(0, 0);
    const float Scale = GraphicControl() ? GraphicControl()->GetControlScale() : 1.0f;
    const TPoint Scaled = ScalePointF(TPointF(float(Hint.width()), float(Hint.height())), Scale);
    return {Scaled.X + BorderLeft() + BorderRight() + FMargins.Left + FMargins.Right + 2,
            Scaled.Y + BorderTop() + BorderBottom() + FMargins.Top + FMargins.Bottom + 2};
}

bool TKestEmbedGraphicPrimitive::NeedsClip() const
{
    return FWidget != nullptr;
}

void TKestEmbedGraphicPrimitive::PaintEvent(TKestPainter &Painter)
{
    EnsureWidget();
    FPainted = true;
    if (!FWidget || FWidgetHiddenByUser)
        return;
    // On the host itself the live child widget paints itself.
    if (!FWindowless && Painter.PlatformCanvas().device() == GraphicControl())
        return;
    UpdateWidget();
    if (!FWindowless)
        RenderWidget(Painter);
}

void TKestEmbedGraphicPrimitive::RenderWidget(TKestPainter &Painter)
{
    QPainter &Canvas = Painter.PlatformCanvas();
    const float Scale = Painter.GetScaleFactor();
    const TRect WR = WidgetRect();
    Canvas.save();
    Canvas.translate(WR.Left, WR.Top);
    Canvas.scale(Scale, Scale);
    Canvas.setOpacity(Painter.GetOpacity());
    // On screen a child widget fills its background only when it asks to; an image shows the same.
    QWidget::RenderFlags Flags = QWidget::DrawChildren;
    if (FWidget->autoFillBackground())
        Flags |= QWidget::DrawWindowBackground;
    FWidget->render(&Canvas, QPoint(), QRegion(), Flags);
    Canvas.restore();
}

void TKestEmbedGraphicPrimitive::AddUpdateRect(const QRectF &R)
{
    FPainted = false;
    const float Scale = GraphicControl() ? GraphicControl()->GetControlScale() : 1.0f;
    const TRect WR = WidgetRect();
    Update(ScaleRect(TRectF::FromQRectF(R), Scale).Offsetted(WR.Left, WR.Top));
}

void TKestEmbedGraphicPrimitive::FocusInEvent()
{
    // A widget that takes no focus leaves the keyboard with the host.
    if (FWidget && !FWindowless && NewFocusedControl(FWidget))
        SetFocused(FWidget);
}

void TKestEmbedGraphicPrimitive::FocusOutEvent()
{
    // The host losing the Qt focus to this widget is no focus change of the primitive.
    if (FLink && FLink->HostLosingFocusToWidget() && HasFocusWithin())
        return;
    if (FWidget && !FWindowless)
        SetFocused(nullptr);
}

void TKestEmbedGraphicPrimitive::WidgetFocusIn(QWidget *Target)
{
    FFocused = NewFocusedControl(Target);
    TKestGraphicControl *Host = GraphicControl();
    if (Host && Host->GetFocusedGP() != this)
        Host->SetFocusGP(this);
}

QWidget *TKestEmbedGraphicPrimitive::NewFocusedControl(QWidget *Value) const
{
    if (!IsInside(FWidget, Value) || FWidgetHiddenByUser)
        return nullptr;
    QWidget *Candidate = Value;
    while (Candidate != FWidget && Candidate->focusPolicy() == Qt::NoFocus)
        Candidate = Candidate->parentWidget();
    if (Candidate->focusPolicy() == Qt::NoFocus || !Candidate->isEnabled())
        return nullptr;
    for (QWidget *W = Candidate; W != FWidget; W = W->parentWidget())
        if (W->isHidden())
            return nullptr;
    return Candidate;
}

bool TKestEmbedGraphicPrimitive::SetFocused(QWidget *Value)
{
    if (!Value) {
        FFocused = nullptr;
        if (HasFocusWithin() && GraphicControl())
            GraphicControl()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    QWidget *New = NewFocusedControl(Value);
    if (!New) {
        qWarning("Cannot focus this control");
        return false;
    }
    FFocused = New;
    if (QApplication::focusWidget() != New)
        New->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TKestEmbedGraphicPrimitive::ForwardKey(const QKeyEvent &Event, bool Down)
{
    TKestGraphicControl *Host = GraphicControl();
    uint16_t Key = VirtualKeyOf(Event);
    char16_t KeyChar = KeyCharOf(Event);
    if (!Host || (Key == 0 && KeyChar == 0))
        return false;
    const TShiftState Shift = ShiftStateOf(Event.modifiers());
    TKestGraphicControl::TPrimitiveRef GP(*Host, this);
    while (GP && (Key != 0 || KeyChar != 0)) {
        if (Down)
            GP->KeyDownEvent(Key, KeyChar, Shift);
        else
            GP->KeyUpEvent(Key, KeyChar, Shift);
        GP.Reset(GP ? GP->ParentGP() : nullptr);
    }
    return Key == 0 && KeyChar == 0;
}

void TKestEmbedGraphicPrimitive::StyleChangedEvent()
{
    if (FWidget)
        RestyleTree(FWidget);
    TKestGraphicPrimitive::StyleChangedEvent();
}
