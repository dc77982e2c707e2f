/*
 * Implements a dockable panel: an inner layout stacks the title bar above the content, and the
 * panel around it holds the title, features, menu and actions. Show, close, float and auto-hide
 * requests go to the manager, and ParentLayoutChanged then brings the button and action states up
 * to date. Geometry runs from SetGeometry through the resize event to UpdateLayout, except that a
 * hidden panel only stores its rectangle until it is shown. Actions and the default menu do not
 * exist until first asked for.
 */
#include "KestDockingControlPanel.h"

#include <QMenu>
#include <QPainter>

#include "KestAssert.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingLayoutPanel.h"
#include "KestDockingPaint.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingTitleBar.h"
#include "KestGeometry.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestTextRoutines.h"

// ---------------------------------------------------------------------------------
// TKestDockControlPanelLayout

TKestDockControlPanelLayout::TKestDockControlPanelLayout(QWidget *Owner) : QWidget(Owner)
{
}

void TKestDockControlPanelLayout::SetTitleBar(TKestDockTitleBar *TitleBar)
{
    // A layout takes its title bar once.
    KEST_ASSERT(!FTitleBar);
    FTitleBar = TitleBar;
    TitleBar->setParent(this);
    // A child shown without a size of its own is first fitted to its size hint;
    // UpdateLayout places it anyway.
    TitleBar->setGeometry(0, 0, width(), 0);
    TitleBar->show();
}

void TKestDockControlPanelLayout::SetContent(QWidget *Content)
{
    if (FContent == Content)
        return;
    SetHostedWidget(this, FContent, Content, ScaleRect(FContentRect, 1.0f).ToQRect());
    UpdateLayout();
}

void TKestDockControlPanelLayout::UpdateLayout()
{
    if (!qobject_cast<TKestDockControlPanel *>(parentWidget()))
        return;
    // A document group hides its documents' title bars.
    const int H = FTitleBar && !FTitleBar->isHidden() ? FTitleBar->GetDefaultSize().height() : 0;
    if (FTitleBar)
        FTitleBar->setGeometry(0, 0, width(), H);
    // The content gets what the title bar leaves: a 200 x 150 panel with a bar 22 high gives (0,
    // 22, 200, 150). With the bar hidden it gets the whole panel.
    FContentRect = TRectF(0, float(H), float(width()), float(height()));
    if (FContent)
        FContent->setGeometry(ScaleRect(FContentRect, 1.0f).ToQRect());
}

// ---------------------------------------------------------------------------------
// TKestDockControlPanel

TKestDockControlPanel::TKestDockControlPanel(TKestDockPanelManager *Manager, const QString &Title,
                                             const QString &ClassName)
    : TKestDockPanelBase(Manager, ClassName, TKestDockNodeRole::Control)
{
    setFocusPolicy(Qt::StrongFocus);
    // Must come before SetTitle, which writes to the title bar made here.
    CreatePanelControls();
    SetTitle(Title);
}

TKestDockControlPanel::~TKestDockControlPanel()
{
    // Both steps run here and not in the base destructor, because by then this class's overrides
    // and members are gone.
    EndDragOfThis();
    LeaveLayoutForDeletion();
    FInfo.Clear();
}

// An application may free a panel that is still docked, floating or auto-hidden (Qt
// programs delete widgets, and parents their children): it leaves as a removal does,
// but out of the engine before the batch's clean-up, so the groups kept for it go and
// a floating window goes with its last panel. Nothing here may throw.
void TKestDockControlPanel::LeaveLayoutForDeletion() noexcept
{
    TKestDockPanelManager *Manager = DockManager();
    // A panel without a parent is in no layout and has nothing to leave.
    if (!GetParentPanel() || !Manager)
        return;
    try {
        const TKestDockUpdateLock Lock(Manager);
        SetParentPanel(nullptr);
        if (TKestDockLayoutEngine *Engine = Manager->CurrentLayoutEngine())
            Engine->ForgetDockPanel(this);
        // Cleared while the lock is still held; the destructor's own Clear serves the panels that
        // returned early above.
        FInfo.Clear();
    } catch (...) {
    }
}

QAction *TKestDockControlPanel::CreateAction(const QString &Caption, void (TKestDockControlPanel::*Handler)())
{
    // The panel is the action's parent and frees it. The handlers take no argument, so the checked
    // state that triggered sends is dropped and they go by the panel's own state.
    auto *Action = new QAction(Caption, this);
    connect(Action, &QAction::triggered, this, Handler);
    return Action;
}

void TKestDockControlPanel::CreatePanelControls()
{
    FLayout = new TKestDockControlPanelLayout(this);
    FLayout->SetTitleBar(new TKestDockTitleBar(DockManager(), FLayout));
    // Passed as a callback, so the default menu is not built until the title bar asks for it.
    GetTitleBar()->SetButtonMenuSource([this] { return GetMenuButton(); });
    SetFeatures(DefaultDockPanelFeatures);
    UpdatePanelActions();
}

// Most panels of a large site never show their menu nor have their actions asked
// for, so both are made on first use.
void TKestDockControlPanel::CreatePanelActions() const
{
    // The first action stands for all five, here and in UpdatePanelActions. UpdateActionStates
    // uses all of them without a check, so it may run only after the last one is made.
    if (FAutoHideAction)
        return;
    auto *Self = const_cast<TKestDockControlPanel *>(this);
    FAutoHideAction = Self->CreateAction(QStringLiteral("Auto Hide"), &TKestDockControlPanel::AutoHideExecute);
    FFloatAction = Self->CreateAction(QStringLiteral("Float"), &TKestDockControlPanel::FloatExecute);
    FDockAction = Self->CreateAction(QStringLiteral("Dock"), &TKestDockControlPanel::DockExecute);
    FHideAction = Self->CreateAction(QStringLiteral("Hide"), &TKestDockControlPanel::ClosePanel);
    FVisibleAction = Self->CreateAction(QStringLiteral("Visible"), &TKestDockControlPanel::VisibleExecute);
    FVisibleAction->setCheckable(true);
    Self->UpdateActionStates();
}

QMenu *TKestDockControlPanel::GetMenuButton() const
{
    // The flag is separate from the pointer because null is a valid choice: after
    // SetMenuButton(nullptr) the panel has no menu, and the default must not take its place.
    if (FMenuButtonChosen)
        return FMenuButton;
    FMenuButtonChosen = true;
    auto *Self = const_cast<TKestDockControlPanel *>(this);
    FMenuButton = new QMenu(Self);
    FMenuButton->addAction(FloatAction());
    FMenuButton->addAction(DockAction());
    FMenuButton->addAction(AutoHideAction());
    FMenuButton->addAction(HideAction());
    return FMenuButton;
}

void TKestDockControlPanel::SetTitle(const QString &Title)
{
    if (Title == FTitle)
        return;
    FTitle = Title;
    GetTitleBar()->SetTitle(Title);
}

void TKestDockControlPanel::SetMenuButton(QMenu *Menu)
{
    if (FMenuButtonChosen && Menu == FMenuButton)
        return;
    FMenuButtonChosen = true;
    FMenuButton = Menu;
    // The window flags are passed on because setParent with a parent alone clears them, which
    // would turn the popup menu into a widget embedded in the panel. The panel now owns the menu.
    if (Menu)
        Menu->setParent(this, Menu->windowFlags());
}

TKestDockPanelFeatures TKestDockControlPanel::GetFeatures() const
{
    if (!DockManager())
        return {};
    // The product of the two sets: a feature counts only when both the panel and the manager have
    // it.
    return FFeatures * DockManager()->GetDefaultFeatures();
}

void TKestDockControlPanel::SetFeatures(TKestDockPanelFeatures Features)
{
    if (Features == FFeatures)
        return;
    FFeatures = Features;
    GetTitleBar()->SetDockFeatures(Features);
    update();
}

bool TKestDockControlPanel::IsActive() const
{
    if (!GetParentPanel())
        return false;
    // The cast is expected to succeed, as SetParentPanel accepts nothing but a tabbed group or
    // null.
    auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(GetParentPanel());
    KEST_ASSERT(Group);
    return Group->ActivePanel() == this;
}

bool TKestDockControlPanel::IsAutoHide() const
{
    return GetParentPanel() && GetParentPanel()->IsAutoHide();
}

bool TKestDockControlPanel::IsFloat() const
{
    if (!GetParentPanel() || IsAutoHide())
        return false;
    return IsInFloatingWindow();
}

void TKestDockControlPanel::ShowPanel()
{
    if (DockManager())
        DockManager()->ShowDockPanel(this, true);
}

void TKestDockControlPanel::ClosePanel()
{
    if (DockManager())
        DockManager()->CloseDockPanel(this);
}

void TKestDockControlPanel::SetAutoHide(bool AutoHide)
{
    if (DockManager())
        DockManager()->SetDockPanelAutoHide(this, AutoHide);
}

void TKestDockControlPanel::SetFloat(bool Float)
{
    if (DockManager())
        DockManager()->SetDockPanelFloat(this, Float);
}

void TKestDockControlPanel::Deactivate()
{
    if (DockManager())
        DockManager()->SetActiveDockPanel(this, false);
}

void TKestDockControlPanel::AutoHideExecute()
{
    SetAutoHide(true);
}

void TKestDockControlPanel::FloatExecute()
{
    SetFloat(true);
}

void TKestDockControlPanel::DockExecute()
{
    if (!DockManager())
        return;
    DockManager()->SetDockPanelFloat(this, false);
    const TKestDockPanelFeatures Effective = GetFeatures();
    if (Effective.Contains(TKestDockPanelFeature::DockPanelDockable))
        SetFeatures(Effective + TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelDockable});
}

void TKestDockControlPanel::VisibleExecute()
{
    // The same condition as the check mark in UpdateActionStates, so triggering a checked action
    // closes the panel and an unchecked one shows it.
    if (IsAutoHide() || !IsClosed())
        ClosePanel();
    else
        ShowPanel();
}

void TKestDockControlPanel::UpdatePanelActions()
{
    GetTitleBar()->SetAutoHideButtonState(IsAutoHide());
    // Before first use there are no actions to update, and only the title bar's button needs the
    // new state.
    if (FAutoHideAction)
        UpdateActionStates();
}

void TKestDockControlPanel::UpdateActionStates()
{
    // For a floating panel that is not closed, Dock and Hide are enabled while Float and Auto Hide
    // are not. An auto-hidden panel counts as visible even when its popup is not out.
    const bool Closed = IsClosed(), AutoHidden = IsAutoHide(), Floating = IsFloat();
    FFloatAction->setEnabled(!Floating && !AutoHidden && !Closed);
    FDockAction->setEnabled((Floating || AutoHidden) && !Closed);
    FAutoHideAction->setEnabled(!AutoHidden && !Floating && !Closed);
    FHideAction->setEnabled(!Closed);
    FVisibleAction->setChecked(!Closed || AutoHidden);
}

void TKestDockControlPanel::SetParentPanel(TKestDockPanelBase *PanelBase)
{
    KEST_ASSERT(!PanelBase || IsLayoutPanelKind(PanelBase, TKestDockLayoutPanel::Kind::Tabbed));
    TKestDockPanelBase::SetParentPanel(PanelBase);
}

void TKestDockControlPanel::ParentLayoutChanged()
{
    UpdatePanelActions();
}

TKestDockPanelBase *TKestDockControlPanel::Clone(TKestDockPanelMap *PanelMap)
{
    // The panel enters the map as its own copy and null is returned: a cloned tree refers to this
    // same widget, and no second one is made.
    if (PanelMap)
        (*PanelMap)[this] = this;
    return nullptr;
}

void TKestDockControlPanel::GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const
{
    MinMaxSize.MinSize = TSizeF(float(minimumWidth()), float(minimumHeight()));
    // However short of room a site is, a shown panel keeps its title bar; a document
    // group hides its documents' bars. Decided by the tree alone, as the limits of a
    // pass must not change with what the pass itself shows or hides.
    const TKestDockTitleBar *TitleBar = GetTitleBar();
    const TKestDockPanelBase *Group = GetParentPanel();
    if (TitleBar && !(Group && Group->ClassNameIs(KestDockClass::DocumentTabbedLayout))) {
        const QSize Title = TitleBar->GetMinimumSize();
        // The larger value wins for each direction: a widget minimum of 50 x 40 and a title bar
        // minimum of 80 x 22 give 80 x 40.
        MinMaxSize.MinSize.cx = std::max(MinMaxSize.MinSize.cx, float(Title.width()));
        MinMaxSize.MinSize.cy = std::max(MinMaxSize.MinSize.cy, float(Title.height()));
    }
    MinMaxSize.MaxSize = TSizeF(KestDockConst::MaxControlPanelSize, KestDockConst::MaxControlPanelSize);
}

void TKestDockControlPanel::SetGeometry(const TRectF &Rect)
{
    // The resize event lays the title bar and the content out.
    if (isHidden()) {
        // A hidden panel, such as one behind another tab, is not resized. A further call
        // overwrites the stored rectangle, so only the last one is applied when the panel is
        // shown.
        StoreGeometry(Rect);
        FGeometryPending = true;
        return;
    }
    FGeometryPending = false;
    TKestDockPanelBase::SetGeometry(Rect);
}

void TKestDockControlPanel::setVisible(bool Visible)
{
    // Applied before the base class shows the widget, so the panel does not appear at its old size
    // first.
    if (Visible && FGeometryPending) {
        FGeometryPending = false;
        ApplyGeometry();
    }
    TKestDockPanelBase::setVisible(Visible);
}

void TKestDockControlPanel::resizeEvent(QResizeEvent *Event)
{
    TKestDockPanelBase::resizeEvent(Event);
    // UpdateLayout reads the layout's own width and height, so the rectangle has to be set first.
    FLayout->setGeometry(rect());
    FLayout->UpdateLayout();
}

QString TKestDockControlPanel::PlaceholderText() const
{
    return QStringLiteral("The panel \"%1\" is not configured to show content.").arg(FTitle);
}

void TKestDockControlPanel::paintEvent(QPaintEvent *)
{
    if (IsValid())
        return;
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    Painter.SetFont(font());
    const QImage Logo = LoadBitmapResource(QStringLiteral("vorlanlogo32x32_png"));
    // The content rectangle, not the whole panel, so the placeholder stays below the title bar.
    const TRect R = ScaleRect(FLayout->ContentRect(), Painter.GetScaleFactor());
    DrawPlaceholder(Painter, R, Logo, PlaceholderText(), KestDockConst::EmptyPanelColor);
}
