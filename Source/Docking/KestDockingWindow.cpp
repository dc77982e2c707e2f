#include "KestDockingWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

#include "KestAssert.h"
#include "KestDockingControlPanel.h"
#include "KestDockingDragDropObject.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingMainFormLayout.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingTitleBar.h"
#include "KestGeometry.h"

// ---------------------------------------------------------------------------------
// Keeping a window reachable

namespace {

int DistanceOutside(int Value, int Low, int High)
{
    return Value < Low ? Low - Value : Value > High ? Value - High : 0;
}

// The screen whose available area Rect overlaps most, else the one nearest to its
// top-left corner.
const QScreen *ScreenForRect(const QRect &Rect)
{
    const QScreen *Best = nullptr;
    qint64 BestArea = 0;
    int BestDistance = INT_MAX;
    for (const QScreen *Screen : QGuiApplication::screens()) {
        const QRect Avail = Screen->availableGeometry();
        const QRect Common = Avail & Rect;
        const qint64 Area = Common.isEmpty() ? 0 : qint64(Common.width()) * Common.height();
        const int Distance = DistanceOutside(Rect.left(), Avail.left(), Avail.right())
                             + DistanceOutside(Rect.top(), Avail.top(), Avail.bottom());
        if (Area > BestArea || (BestArea == 0 && Area == 0 && Distance < BestDistance)) {
            Best = Screen;
            BestArea = Area;
            BestDistance = Distance;
        }
    }
    return Best;
}

} // namespace

TRect KeepCaptionOnScreen(const TRect &Rect, int CaptionHeight, const QScreen *Screen)
{
    if (!Screen)
        Screen = ScreenForRect(Rect.ToQRect());
    if (!Screen)
        return Rect;
    // No larger than the area, so that its edges and buttons stay within reach.
    const QRect Avail = Screen->availableGeometry();
    const int Width = std::min(Rect.Width(), Avail.width()), Height = std::min(Rect.Height(), Avail.height());
    const int Left = std::clamp(Rect.Left, Avail.left(), Avail.left() + Avail.width() - Width);
    const int Caption = std::min(CaptionHeight, Height);
    const int Top = std::clamp(Rect.Top, Avail.top(), Avail.top() + Avail.height() - Caption);
    return RectFromBounds(Left, Top, Width, Height);
}

TRect KeepWindowOnScreen(const TRect &Rect, const QScreen *Screen)
{
    // A caption as high as the window: all of it inside.
    return KeepCaptionOnScreen(Rect, Rect.Height(), Screen);
}

// ---------------------------------------------------------------------------------
// TKestDockWindowForm

TKestDockWindowForm::TKestDockWindowForm(TKestDockWindow *DockWindow)
    : TKestCustomForm(nullptr, true), FDockWindow(DockWindow)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TKestDockWindowForm::changeEvent(QEvent *Event)
{
    TKestCustomForm::changeEvent(Event);
    if (Event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (TKestDockLayoutEngine *Engine = FDockWindow->DockManager()->CurrentLayoutEngine())
        Engine->DockWindowActivated(FDockWindow);
}

void TKestDockWindowForm::resizeEvent(QResizeEvent *Event)
{
    TKestCustomForm::resizeEvent(Event);
    // The window layout's own resize lays the contents out.
    FDockWindow->FitLayoutToForm();
}

// ---------------------------------------------------------------------------------
// TKestDockWindowLayout

TKestDockWindowLayout::TKestDockWindowLayout(QWidget *Parent) : QWidget(Parent)
{
}

void TKestDockWindowLayout::SetTitleBar(TKestDockTitleBar *TitleBar)
{
    FTitleBar = TitleBar;
    TitleBar->setParent(this);
}

void TKestDockWindowLayout::SetCentralControl(QWidget *Control)
{
    if (FCentralControl != Control)
        SetHostedWidget(this, FCentralControl, Control, QRect(0, 0, width(), height()));
}

void TKestDockWindowLayout::UpdateGeometry()
{
    const int H = FTitleBar && !FTitleBar->isHidden() ? FTitleBar->GetDefaultSize().height() : 0;
    if (FTitleBar)
        FTitleBar->setGeometry(0, 0, width(), H);
    if (!FCentralControl)
        return;
    // A window lower than its title bar leaves its panels nothing, not less.
    const int Top = std::min(H, height());
    const TRectF R(0, float(Top), float(width()), float(height()));
    if (auto *Panel = qobject_cast<TKestDockPanelBase *>(FCentralControl.data())) {
        const TKestDockLimitsPass Pass(Panel->DockManager()->CurrentLayoutEngine(), FResizing);
        Panel->SetGeometry(R);
    }
    else
        FCentralControl->setGeometry(0, Top, width(), height() - Top);
}

void TKestDockWindowLayout::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // A resize changes no panel's limits: those of the last pass are kept.
    FResizing = true;
    UpdateGeometry();
    FResizing = false;
}

// ---------------------------------------------------------------------------------
// TKestDockWindow

TKestDockWindow::TKestDockWindow(TKestDockPanelManager *Manager)
    : TKestDockCustomWindow(Manager), FForm(std::make_unique<TKestDockWindowForm>(this)),
      FLayout(new TKestDockWindowLayout(FForm.get())), FTitleBar(new TKestDockTitleBar(Manager, FLayout))
{
    KEST_ASSERT(Manager && Manager->CurrentLayoutEngine());
    FTitleBar->SetCloseButtonVisible(true);
    // The window's close button closes what may be closed.
    FTitleBar->OnCloseClick = [this](TKestDockTitleBar *) { CloseDockPanel(); };
    FLayout->SetTitleBar(FTitleBar);
    FForm->resize(KestDockConst::FloatWidth, KestDockConst::FloatHeight);
    WatchScreens();
}

void TKestDockWindow::WatchScreens()
{
    // Once the screens have settled (a screen being removed is still listed).
    auto Keep = [this] { QTimer::singleShot(0, FForm.get(), [this] { KeepOnScreen(); }); };
    auto Watch = [this, Keep](QScreen *Screen) {
        QObject::connect(Screen, &QScreen::availableGeometryChanged, FForm.get(), Keep);
    };
    for (QScreen *Screen : QGuiApplication::screens())
        Watch(Screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, FForm.get(), Watch);
    QObject::connect(qApp, &QGuiApplication::screenRemoved, FForm.get(), Keep);
}

TKestDockWindow::~TKestDockWindow()
{
    // A drag moving this window ends with it (the manager frees its drag object first).
    if (TKestDockDragDropObject *Drag = FManager->GetDragDropObject())
        Drag->EndDragOf(FRootPanel);
    // The root is a node: it leaves the form before the form's children die.
    SetLayoutPanel(nullptr);
}

void TKestDockWindow::InitWindow(TKestDockPanelBase *Panel)
{
    UpdateStyle();
    auto *Root = new TKestDockSplitLayoutPanel(FManager);
    TKestDockPanelBase *Content = Panel;
    if (qobject_cast<TKestDockControlPanel *>(Panel)) {
        auto *Group = new TKestDockTabbedLayoutPanel(FManager);
        Group->Init(Panel);
        Content = Group;
    }
    SetLayoutPanel(Root);
    Root->Init(Content, true);
}

void TKestDockWindow::FinitWindow()
{
    Hide();
    // A root that still holds (empty, preserved) groups stays with the hidden window,
    // so its panels can float back into them.
    if (FRootPanel && FRootPanel->GetChildCount() == 0)
        SetLayoutPanel(nullptr);
}

void TKestDockWindow::SetLayoutPanel(TKestDockLayoutPanel *LayoutPanel)
{
    TKestDockCustomWindow::SetLayoutPanel(LayoutPanel);
    FLayout->SetCentralControl(LayoutPanel);
}

void TKestDockWindow::Show()
{
    ShowOnScreen(TRect());
}

void TKestDockWindow::Hide()
{
    FForm->hide();
}

void TKestDockWindow::DoRaise()
{
    FForm->raise();
}

bool TKestDockWindow::IsVisible() const
{
    return FForm->isVisible();
}

TRect TKestDockWindow::ScreenGeometry() const
{
    return TRect::FromQRect(FForm->geometry());
}

void TKestDockWindow::SetScreenGeometry(const TRect &Rect)
{
    // Screen rectangles are logical, as the form's geometry is.
    FForm->setGeometry(KeepCaptionOnScreen(Rect, CaptionHeight()).ToQRect());
}

void TKestDockWindow::ForgetMinimumSize()
{
    FForm->setMinimumSize(0, 0);
}

void TKestDockWindow::PlaceHidden(const TRect &Rect)
{
    Hide();
    FForm->setGeometry(Rect.ToQRect());
}

int TKestDockWindow::CaptionHeight() const
{
    // The window's own title bar, or its group's of the same height, stands on top.
    return FTitleBar->GetDefaultSize().height();
}

void TKestDockWindow::KeepOnScreen()
{
    if (FForm->isVisible())
        SetScreenGeometry(ScreenGeometry());
}

void TKestDockWindow::ShowOnScreen(const TRect &Rect)
{
    // Without a rectangle where it stands, which a hidden window may hold past the
    // screen's edges.
    SetScreenGeometry(Rect.IsEmpty() ? ScreenGeometry() : Rect);
    FForm->show();
    UpdateGeometry();
}

void TKestDockWindow::CheckToFinalize()
{
    if (!FRootPanel)
        return;
    if (FRootPanel->IsEmpty())
        FinitWindow();
    UpdatePanel(false);
}

void TKestDockWindow::ChildLayoutChanged()
{
    KEST_ASSERT(FRootPanel);
    if (!FRootPanel->IsEmpty())
        UpdatePanel(true);
}

void TKestDockWindow::UpdatePanel(bool)
{
    if (!FRootPanel)
        return;
    const TKestDockPanelArray Groups = FRootPanel->FindPanels(KestDockClass::TabbedLayout);
    const size_t N = Groups.size();
    for (TKestDockPanelBase *G : Groups) {
        auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(G);
        KEST_ASSERT(Group);
        Group->SetTitleVisible(N != 1);
    }
    for (TKestDockPanelBase *P : FRootPanel->FindPanels(KestDockClass::ControlPanel))
        static_cast<TKestDockControlPanel *>(P)->GetTitleBar()->show();
    SetTitle(N == 1 ? static_cast<TKestDockTabbedLayoutPanel *>(Groups.front())->GetTitle()
                    : FManager->GetWindowTitle());
    const bool OwnTitle = N >= 2;
    if (FTitleBar->isHidden() == OwnTitle) {
        FTitleBar->setVisible(OwnTitle);
        FLayout->UpdateGeometry();
        UpdateMinimumSize();
    }
}

void TKestDockWindow::UpdateGeometry()
{
    FitLayoutToForm();
    FLayout->UpdateGeometry();
    // After the pass, from limits as the pass has left the tree; a form it grows lays
    // out once more.
    UpdateMinimumSize();
}

void TKestDockWindow::UpdateMinimumSize()
{
    // As in the site: every group keeps its title bar however small the window is made.
    // A hidden window keeps the place a file gives it until it is shown; a load sets
    // it once its tree is whole (the passes on its way would grow a window for good).
    if (FManager->State() == TKestDockManagerState::dsReadState)
        return;
    QSize Min(0, 0);
    if (FRootPanel && FForm->isVisible()) {
        const TSizeF Root = FRootPanel->PassMinMaxData().MinSize;
        Min = QSize(int(std::ceil(Root.cx)), int(std::ceil(Root.cy)));
    }
    if (!FTitleBar->isHidden())
        Min.rheight() += FTitleBar->GetDefaultSize().height();
    if (const QScreen *Screen = FForm->screen())
        Min = Min.boundedTo(Screen->availableGeometry().size());
    const QSize Before = FForm->size();
    FForm->setMinimumSize(Min);
    // Grown to it: still within reach, as any shown window.
    if (FForm->size() != Before)
        SetScreenGeometry(ScreenGeometry());
}

void TKestDockWindow::FitLayoutToForm()
{
    FLayout->setGeometry(FForm->rect());
}

TKestDockControlPanel *TKestDockWindow::SelectedPanel() const
{
    if (!FRootPanel)
        return nullptr;
    const TKestDockPanelArray Groups = FRootPanel->FindPanels(KestDockClass::TabbedLayout);
    return Groups.size() == 1 ? static_cast<TKestDockTabbedLayoutPanel *>(Groups.front())->ActivePanel() : nullptr;
}

void TKestDockWindow::CloseDockPanel()
{
    if (!FRootPanel)
        return;
    TKestDockPanelManager *Manager = FManager;
    const TKestDockPanelArray Panels = FRootPanel->FindPanels(KestDockClass::ControlPanel);
    // The batch keeps this window alive until every panel is closed.
    const TKestDockUpdateLock Lock(Manager);
    for (TKestDockPanelBase *P : Panels) {
        auto *Panel = static_cast<TKestDockControlPanel *>(P);
        if (Panel->GetFeatures().Contains(TKestDockPanelFeature::DockPanelClosable))
            Panel->ClosePanel();
    }
}

void TKestDockWindow::UpdateStyle()
{
    if (const TKestDockMainFormLayout *Site = FManager->DockLayout())
        FForm->setPalette(Site->window()->palette());
}

void TKestDockWindow::SetTitle(const QString &Title)
{
    FForm->setWindowTitle(Title);
}

std::unique_ptr<TKestDockCustomWindow> CreateDockWindow(TKestDockPanelManager *Manager, TKestDockPanelBase *Panel)
{
    auto Window = std::make_unique<TKestDockWindow>(Manager);
    Window->InitWindow(Panel);
    return Window;
}
