/*
 * Shows a strip of tabs for docked panels and starts dragging a panel by its tab. The tab control
 * caches tab sizes and masks off tabs that are partly scrolled out. The bar around it keeps a list
 * of panels parallel to the tabs, so one index serves both, and every change to tabs, side or size
 * ends in LayoutTabControl. The derived bar watches the tab control's mouse events through an
 * event filter: a press remembers the panel, a long enough move hands it to the manager's drag
 * object, and a release without such a move disarms that object.
 */
#include "KestDockingTabBar.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <utility>
#include <QStyle>

#include "KestAssert.h"
#include "KestDockingControlPanel.h"
#include "KestDockingDragDropObject.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTitleBar.h"
#include "KestGeometry.h"
#include "KestPainter.h"
#include "KestRounding.h"
#include "KestThemeManager.h"

// ---------------------------------------------------------------------------------
// TKestDockTabControl

TKestDockTabControl::TKestDockTabControl(QWidget *Parent) : QTabBar(Parent)
{
    // The tabs scroll on a selection and on a click of a scroll button (QTabBar's own
    // handlers run first).
    connect(this, &QTabBar::currentChanged, this, &TKestDockTabControl::ShowWholeTabsOnly);
    // QTabBar creates its scroll buttons in its own constructor, so they can already be found
    // here.
    for (QAbstractButton *Button : findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        connect(Button, &QAbstractButton::clicked, this, &TKestDockTabControl::ShowWholeTabsOnly);
}

// Returns the stored size of a tab while its text, icon, shape and selection match those it was
// measured with; otherwise calls Measure and stores the result under the new key.
template <typename TMeasureFn>
QSize TKestDockTabControl::Measured(TMeasures &Cache, int Index, TMeasureFn Measure) const
{
    // An index without a tab has no cache slot, so QTabBar answers directly.
    if (Index < 0 || Index >= count())
        return Measure();
    // A layout can ask for sizes before tabInserted or tabRemoved has run; a count that differs
    // marks the slots as outdated.
    if (Cache.size() != size_t(count()))
        Cache.assign(size_t(count()), std::nullopt);
    TMeasure Key{tabText(Index), tabIcon(Index).cacheKey(), shape(), Index == currentIndex(), QSize()};
    std::optional<TMeasure> &Entry = Cache[size_t(Index)];
    if (!Entry || Entry->Text != Key.Text || Entry->IconKey != Key.IconKey || Entry->Shape != Key.Shape ||
        Entry->Selected != Key.Selected) {
        Key.Size = Measure();
        Entry = std::move(Key);
    }
    return Entry->Size;
}

QSize TKestDockTabControl::tabSizeHint(int Index) const
{
    if (FSizesDeferred)
        return QSize();
    // QTabBar's minimum measure calls back into this method with the elided text put in place of
    // the title. Passing that call straight on keeps the short size from replacing the full one in
    // FSizes.
    if (FMeasuringMinimum)
        return QTabBar::tabSizeHint(Index);
    return Measured(FSizes, Index, [&] { return QTabBar::tabSizeHint(Index); });
}

QSize TKestDockTabControl::minimumTabSizeHint(int Index) const
{
    if (FSizesDeferred)
        return QSize();
    const QSize Elided = Measured(FMinimumSizes, Index, [&] {
        FMeasuringMinimum = true;
        const QSize Size = QTabBar::minimumTabSizeHint(Index);
        FMeasuringMinimum = false;
        return Size;
    });
    // Tabs that do not fit keep their whole titles and scroll, so that they can be
    // told apart; only a title longer than the strip's room beside its scroll
    // buttons is cut, so that one tab always shows whole.
    QSize Size = tabSizeHint(Index);
    const bool Vertical = shape() == QTabBar::RoundedWest || shape() == QTabBar::RoundedEast;
    const int Buttons = 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    // With 300 pixels of strip and 32 for both buttons, Room is 268: a 400 pixel tab is cut to
    // 268, a 120 pixel tab stays at 120. The elided size is the floor, even when Room is smaller.
    const int Room = std::max(0, (Vertical ? height() : width()) - Buttons);
    if (Vertical)
        Size.setHeight(std::max(Elided.height(), std::min(Size.height(), Room)));
    else
        Size.setWidth(std::max(Elided.width(), std::min(Size.width(), Room)));
    return Size;
}

void TKestDockTabControl::paintEvent(QPaintEvent *Event)
{
    // Catches any scrolling that reached none of the other hooks before the tabs are drawn.
    ShowWholeTabsOnly();
    QTabBar::paintEvent(Event);
}

void TKestDockTabControl::resizeEvent(QResizeEvent *Event)
{
    // QTabBar lays its tabs out and scrolls to the current one here.
    QTabBar::resizeEvent(Event);
    ShowWholeTabsOnly();
}

void TKestDockTabControl::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    ShowWholeTabsLater();
}

void TKestDockTabControl::wheelEvent(QWheelEvent *Event)
{
    QTabBar::wheelEvent(Event);
    ShowWholeTabsLater();
}

void TKestDockTabControl::ShowWholeTabsLater()
{
    // QTabBar may scroll again after it reports a change (a layout ends by bringing
    // the current tab into view): the mask follows once it is done.
    if (std::exchange(FWholeTabsPending, true))
        return;
    // Queued on this object, so the call is dropped if the control is destroyed first. The pending
    // flag folds several changes into one pass.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a change reported during it can queue another pass.
            FWholeTabsPending = false;
            ShowWholeTabsOnly();
        },
        Qt::QueuedConnection);
}

void TKestDockTabControl::ShowWholeTabsOnly()
{
    // Scrolled tabs stop at a tab's edge: a tab partly out of view (the scroll leaves
    // the one before the first whole tab partly in) is not shown until it scrolls in
    // whole, so no tab shows a cut title. The scroll buttons stay.
    const bool Vertical = shape() == QTabBar::RoundedWest || shape() == QTabBar::RoundedEast;
    const auto Near = [Vertical](const QRect &R) { return Vertical ? R.top() : R.left(); };
    // QRect's right and bottom are the last pixel inside, so one is added: a tab at 0 with width
    // 50 ends at 50.
    const auto Far = [Vertical](const QRect &R) { return Vertical ? R.bottom() + 1 : R.right() + 1; };
    // Stays empty while no scroll button is visible; then the tabs are not scrolled and no mask is
    // needed.
    QRect Buttons;
    for (const QWidget *Child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (Child->isVisible() && qobject_cast<const QAbstractButton *>(Child))
            Buttons |= Child->geometry();
    QRegion Shown;
    if (!Buttons.isEmpty()) {
        // With buttons from 200 on and tabs at -30 to 40, 40 to 120, 120 to 190 and 190 to 260,
        // the second and third fit whole, and the mask shows 40 to 190 plus the buttons. If no tab
        // fits whole, Shown stays empty and the mask is removed.
        const int Start = 0, End = Near(Buttons);
        int First = -1, Last = -1;
        for (int I = 0; I < count(); ++I) {
            const QRect R = tabRect(I);
            if (R.isEmpty() || Near(R) < Start || Far(R) > End)
                continue;
            if (First < 0)
                First = I;
            Last = I;
        }
        if (First >= 0) {
            const int A = Near(tabRect(First)), B = Far(tabRect(Last));
            Shown = Vertical ? QRegion(0, A, width(), B - A) : QRegion(A, 0, B - A, height());
            Shown += Buttons;
        }
    }
    // The mask is changed only when it differs: paintEvent comes through here, and setting it each
    // time would ask for another paint.
    if (Shown.isEmpty()) {
        if (!mask().isEmpty())
            clearMask();
    } else if (Shown != mask()) {
        setMask(Shown);
    }
}

void TKestDockTabControl::tabInserted(int Index)
{
    // Sizes are stored by index and an insertion shifts the tabs behind it, so all of them are
    // dropped.
    ForgetMeasures();
    QTabBar::tabInserted(Index);
}

void TKestDockTabControl::tabRemoved(int Index)
{
    ForgetMeasures();
    QTabBar::tabRemoved(Index);
}

void TKestDockTabControl::changeEvent(QEvent *Event)
{
    switch (Event->type()) {
    // Font, style and layout direction are not part of the cache key, so a change has to empty the
    // cache. This happens before QTabBar's handler, which may lay the tabs out again.
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        ForgetMeasures();
        break;
    default:
        break;
    }
    QTabBar::changeEvent(Event);
}

void TKestDockTabControl::ForgetMeasures()
{
    FSizes.clear();
    FMinimumSizes.clear();
}

// ---------------------------------------------------------------------------------
// TKestDockTabBar

TKestDockTabBar::TKestDockTabBar(TKestDockPanelManager *Manager, QWidget *Parent)
    : QWidget(Parent), FManager(Manager), FTabControl(new TKestDockTabControl(this))
{
    KEST_ASSERT(Manager);
    FTabControl->setDrawBase(false);
    // Without expanding, the control's size hint is the length its tabs really need, which
    // LayoutTabControl relies on.
    FTabControl->setExpanding(false);
    FTabControl->setElideMode(Qt::ElideRight);
    FTabControl->setUsesScrollButtons(true);
    FTabControl->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until LayoutTabControl has a side to place it on.
    FTabControl->hide();
}

TKestDockTabBar::~TKestDockTabBar() = default;

void TKestDockTabBar::SetTabPosition(TKestDockTabPosition Position)
{
    if (Position == FTabPosition)
        return;
    FTabPosition = Position;
    LayoutTabControl();
}

void TKestDockTabBar::InsertPanel(int Index, TKestDockControlPanel *Panel)
{
    const QIcon Icon = Panel->GetIcon().isNull() ? QIcon() : QIcon(QPixmap::fromImage(Panel->GetIcon()));
    // insertTab returns the index really used: with three tabs, an index of -1 or 9 becomes 3.
    // Storing the panel at that index keeps FPanels in step with the tabs.
    Index = FTabControl->insertTab(Index, Icon, Panel->GetTitle());
    FTabControl->setTabToolTip(Index, Panel->GetToolTip());
    FPanels.emplace(FPanels.begin() + Index, Panel);
    LayoutTabControl();
}

void TKestDockTabBar::SetPanels(const std::vector<TKestDockControlPanel *> &Panels)
{
    // The removals would each lay out the remaining tabs too, so measuring is already off for
    // them.
    FTabControl->SetSizesDeferred(true);
    while (FTabControl->count() > 0)
        FTabControl->removeTab(0);
    FPanels.clear();
    for (size_t I = 0; I < Panels.size(); ++I) {
        TKestDockControlPanel *Panel = Panels[I];
        // Of three panels, the first two are added unmeasured; measuring is back on for the third,
        // whose insertion lays out all three.
        FTabControl->SetSizesDeferred(I + 1 < Panels.size());
        const QIcon Icon = Panel->GetIcon().isNull() ? QIcon() : QIcon(QPixmap::fromImage(Panel->GetIcon()));
        const int Index = FTabControl->addTab(Icon, Panel->GetTitle());
        FTabControl->setTabToolTip(Index, Panel->GetToolTip());
        FPanels.emplace_back(Panel);
    }
    // Needed for an empty list, where the loop never switches measuring back on.
    FTabControl->SetSizesDeferred(false);
    LayoutTabControl();
}

void TKestDockTabBar::RemovePanel(int Index)
{
    if (Index < 0 || Index >= int(FPanels.size()))
        return;
    FTabControl->removeTab(Index);
    FPanels.erase(FPanels.begin() + Index);
    LayoutTabControl();
}

void TKestDockTabBar::ClearTabs()
{
    SetPanels({});
}

TKestDockControlPanel *TKestDockTabBar::GetPanelByIndex(int Index) const
{
    if (Index < 0 || Index >= int(FPanels.size()))
        return nullptr;
    // Entries are guarded pointers, so a valid index still gives null once its panel has been
    // destroyed. Callers must check the result.
    return FPanels[size_t(Index)];
}

int TKestDockTabBar::IndexOfPanel(const TKestDockControlPanel *Panel) const
{
    for (size_t I = 0; I < FPanels.size(); ++I)
        if (FPanels[I] == Panel)
            return int(I);
    return -1;
}

QSize TKestDockTabBar::GetDefaultSize() const
{
    if (FTabControl->count() == 0)
        return QWidget::sizeHint();
    const bool Vertical = FTabPosition == TKestDockTabPosition::LeftTabPosition
                          || FTabPosition == TKestDockTabPosition::RightTabPosition;
    // A vertical tab 24 wide and 90 high is turned to 90 x 24 and comes back as 24 + FIndent wide
    // and 90 high, so the indent is added across the strip in both cases.
    QSize Tab = FTabControl->tabRect(0).size();
    if (Vertical)
        Tab.transpose(); // the extent along the tabs, as for a horizontal strip
    if (Vertical)
        return QSize(Tab.height() + FIndent, Tab.width());
    return QSize(Tab.width(), Tab.height() + FIndent);
}

void TKestDockTabBar::LayoutTabControl()
{
    const int W = width(), H = height(), I = FIndent;
    QRect R;
    // The shape is set before the size hint is read below, since it decides whether the tabs run
    // across or down.
    switch (FTabPosition) {
    case TKestDockTabPosition::TopTabPosition:
        FTabControl->setShape(QTabBar::RoundedNorth);
        R = QRect(0, I, W, H - I);
        break;
    case TKestDockTabPosition::BottomTabPosition:
        FTabControl->setShape(QTabBar::RoundedSouth);
        R = QRect(0, 0, W, H - I);
        break;
    case TKestDockTabPosition::LeftTabPosition:
        FTabControl->setShape(QTabBar::RoundedWest);
        R = QRect(I, 0, W - I, H);
        break;
    case TKestDockTabPosition::RightTabPosition:
        FTabControl->setShape(QTabBar::RoundedEast);
        R = QRect(0, 0, W - I, H);
        break;
    case TKestDockTabPosition::NoneTabPosition:
        // A bar must be given a side before it is shown; until then it shows no tabs.
        FTabControl->hide();
        return;
    }
    if (FTabControl->count() > 0) {
        // In a bar 400 wide, tabs needing 260 get 260, while tabs needing 500 get 400 and scroll.
        const QSize Need = FTabControl->sizeHint();
        if (FTabControl->shape() == QTabBar::RoundedWest || FTabControl->shape() == QTabBar::RoundedEast)
            R.setHeight(std::min(R.height(), Need.height()));
        else
            R.setWidth(std::min(R.width(), Need.width()));
    }
    FTabControl->setGeometry(R);
    FTabControl->show();
}

void TKestDockTabBar::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    LayoutTabControl();
}

void TKestDockTabBar::paintEvent(QPaintEvent *)
{
    // Fills the whole bar; the tab control, a child, draws over it. What remains visible is the
    // indent, the stretch past the last tab and whatever the mask leaves out.
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    Painter.FillRect(ScaleRect(TRectF(0, 0, width(), height()), Painter.GetScaleFactor()),
                     FManager->Theme()->GetPalette().GetWindow());
}

TKestDockPanelTabBar::TKestDockPanelTabBar(TKestDockPanelManager *Manager, QWidget *Parent)
    : TKestDockTabBar(Manager, Parent)
{
    SetTabPosition(TKestDockTabPosition::BottomTabPosition);
    // The filter sees the tab control's events before the control does, so a press can be withheld
    // from it.
    TabControl()->installEventFilter(this);
}

bool TKestDockPanelTabBar::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != TabControl())
        return TKestDockTabBar::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        return TabPressed(static_cast<QMouseEvent *>(Event));
    case QEvent::MouseMove:
        TabMoved(static_cast<QMouseEvent *>(Event));
        // Moves and releases are passed on, so QTabBar still handles them as usual.
        return false;
    case QEvent::MouseButtonRelease:
        TabReleased();
        return false;
    default:
        return false;
    }
}

bool TKestDockPanelTabBar::TabPressed(const QMouseEvent *Event)
{
    // Any new press forgets the previous one, whichever button or place it concerns.
    FPressedPanel = nullptr;
    const int Index = TabControl()->tabAt(Event->position().toPoint());
    // Selecting a tab, and every other button, is the tab control's.
    if (Event->button() != Qt::LeftButton || Index < 0 || Index != CurrentIndex())
        return false;
    if (TKestDockControlPanel *Panel = GetPanelByIndex(Index)) {
        FPressedPanel = Panel;
        // Kept in screen coordinates, so the distance in TabMoved does not depend on where the
        // control lies.
        FPressedPos = Event->globalPosition();
        DockManager()->GetDragDropObject()->StartDrag(Panel, TabControl());
    }
    // The press is consumed even if the tab's panel is gone, as the tab is already selected.
    return true;
}

void TKestDockPanelTabBar::TabMoved(const QMouseEvent *Event)
{
    TKestDockDragDropObject *Drag = DockManager()->GetDragDropObject();
    if (!FPressedPanel || !Drag->IsDragStart())
        return;
    // At scale 1.5 the threshold is 6: a move of 4 across and 2 down is not enough, 5 and 2 starts
    // the drag.
    const QPointF D = Event->globalPosition() - FPressedPos;
    if (std::abs(D.x()) + std::abs(D.y()) <= 4 * ControlScale(this))
        return;
    TKestDockControlPanel *Panel = FPressedPanel;
    // Cleared before ExecDrag, so that a move or release arriving after this point finds no
    // pending press and neither starts a second drag nor stops this one.
    FPressedPanel = nullptr;
    const QPointF P = Event->globalPosition();
    Drag->ExecDrag(Panel, TornOffGrabPoint(Panel, FPressedPos), TPoint(RoundHalfEven(P.x()), RoundHalfEven(P.y())));
}

TPoint TKestDockPanelTabBar::TornOffGrabPoint(const TKestDockControlPanel *Panel, QPointF Press)
{
    // The tab stays behind: the window takes the cursor in its caption, as far along
    // it as the press was along the panel.
    const TRect R = Panel->ScreenRect();
    const TKestDockTitleBar *Title = Panel->GetTitleBar();
    const int CaptionHeight = Title ? Title->GetDefaultSize().height() : 0;
    // For a panel from 100 to 400, a press at 250 stays and one at 450 becomes 399. The inner
    // maximum keeps the bounds in order for a panel without width. Without a title bar the caption
    // height is 0 and the point lies on the top edge.
    const int X = std::clamp(RoundHalfEven(Press.x()), R.Left, std::max(R.Left, R.Right - 1));
    return TPoint(X, R.Top + CaptionHeight / 2);
}

void TKestDockPanelTabBar::TabReleased()
{
    // Once TabMoved has started the drag, the pending panel is null and the release leaves the
    // drag object alone; only a press that never became a drag is disarmed here.
    if (!FPressedPanel)
        return;
    FPressedPanel = nullptr;
    TKestDockDragDropObject *Drag = DockManager()->GetDragDropObject();
    if (Drag->IsDragStart())
        Drag->StopDrag();
}
