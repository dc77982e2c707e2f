/*
 * Ties a docking manager to the widget that is its site, and builds a ready-made form around such
 * a widget. The link runs both ways, so it is made and cut in one method, which also has the
 * engine update its site. Sizes travel down from the form, which places the bars and the site, to
 * the manager through the site's resize event; the site's minimum size travels up to the form. The
 * form's panel calls are passed on to the manager.
 */
#include "KestDockingMainFormLayout.h"

#include <QScreen>

#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"

// ---------------------------------------------------------------------------------
// TKestDockMainFormLayout

TKestDockMainFormLayout::TKestDockMainFormLayout(QWidget *Parent) : QWidget(Parent)
{
}

TKestDockMainFormLayout::~TKestDockMainFormLayout()
{
    // Unlinked first: the engine takes its nodes out before Qt frees the children.
    SetDockPanelManager(nullptr);
}

TKestDockPanelManager *TKestDockMainFormLayout::DockPanelManager() const
{
    return FDockPanelManager;
}

void TKestDockMainFormLayout::SetDockPanelManager(TKestDockPanelManager *Manager)
{
    // The old link is cut completely before the new one is made, even when Manager is the one
    // already set. With null the method stops after this part.
    if (FDockPanelManager) {
        FDockPanelManager->SetDockLayout(nullptr);
        if (TKestDockLayoutEngine *Engine = FDockPanelManager->LayoutEngine())
            Engine->UpdateDockSite();
    }
    FDockPanelManager = Manager;
    if (Manager) {
        // A manager serves one layout at a time. The layout that had it only loses its pointer
        // here, since the next call overwrites the manager's side.
        if (TKestDockMainFormLayout *Previous = Manager->DockLayout(); Previous && Previous != this)
            Previous->FDockPanelManager = nullptr;
        // Must come before UpdateDockSite, so that the engine finds the new site in place.
        Manager->SetDockLayout(this);
        if (TKestDockLayoutEngine *Engine = Manager->LayoutEngine())
            Engine->UpdateDockSite();
    }
}

void TKestDockMainFormLayout::UpdateGeometry()
{
    if (FDockPanelManager)
        FDockPanelManager->ResizeDockLayout();
}

void TKestDockMainFormLayout::SetSiteMinimumSize(QSize Size)
{
    // Raising the form's minimum can resize the form and with it this site; if that reports the
    // same minimum again, it ends here.
    if (Size == FSiteMinimumSize)
        return;
    FSiteMinimumSize = Size;
    if (auto *Form = qobject_cast<TKestDockMainForm *>(parentWidget()))
        Form->UpdateMinimumSize();
}

void TKestDockMainFormLayout::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    UpdateGeometry();
}

// ---------------------------------------------------------------------------------
// TKestDockMainForm

TKestDockMainForm::TKestDockMainForm(QWidget *Owner) : TKestCustomForm(Owner, true),
    FFormLayout(new TKestDockMainFormLayout(this))
{
    // The manager belongs to the form layout; its own "RootLayout" inside the form
    // layout is replaced by the form layout itself as the site.
    auto *Manager = new TKestDockPanelManager(FFormLayout);
    FFormLayout->SetDockPanelManager(Manager);
    ArrangeChildren();
}

TKestDockMainForm::~TKestDockMainForm()
{
    // Cut while the form is still whole; Qt frees the child widgets only later, in the base
    // destructor. The layout's own destructor then finds no manager to unlink.
    FFormLayout->SetDockPanelManager(nullptr);
}

TKestDockPanelManager *TKestDockMainForm::DockPanelManager() const
{
    // Asked for on each call, since the manager can be exchanged through FormLayout().
    return FFormLayout->DockPanelManager();
}

void TKestDockMainForm::SetMenuBar(QWidget *MenuBar)
{
    // Stores the bar without making it a child. The two calls below count it only if its parent is
    // this form already, so give it that parent first. Arranging comes last because a larger
    // minimum may resize the form.
    FFormLayout->SetMenuBar(MenuBar);
    UpdateMinimumSize();
    ArrangeChildren();
}

void TKestDockMainForm::SetStatusBar(QWidget *StatusBar)
{
    FFormLayout->SetStatusBar(StatusBar);
    UpdateMinimumSize();
    ArrangeChildren();
}

void TKestDockMainForm::resizeEvent(QResizeEvent *Event)
{
    TKestCustomForm::resizeEvent(Event);
    ArrangeChildren();
}

void TKestDockMainForm::UpdateMinimumSize()
{
    // The site's minimum with the bars above and below it, within the screen's area.
    QSize Min = FFormLayout->SiteMinimumSize();
    // The bars add height but no width: a site minimum of 200 x 150 with bars of 24 and 20 gives
    // 200 x 194.
    if (QWidget *Menu = GetMenuBar(); Menu && Menu->parentWidget() == this)
        Min.rheight() += Menu->sizeHint().height();
    if (QWidget *Status = GetStatusBar(); Status && Status->parentWidget() == this)
        Min.rheight() += Status->sizeHint().height();
    if (const QScreen *Screen = screen())
        Min = Min.boundedTo(Screen->availableGeometry().size());
    setMinimumSize(Min);
}

void TKestDockMainForm::ArrangeChildren()
{
    // The site fills the form between the menu bar and the status bar.
    int Top = 0, Bottom = height();
    if (QWidget *Menu = GetMenuBar(); Menu && Menu->parentWidget() == this) {
        Menu->setGeometry(0, 0, width(), Menu->sizeHint().height());
        // Read back from the widget, because its own size limits may have changed the height asked
        // for.
        Top = Menu->height();
    }
    if (QWidget *Status = GetStatusBar(); Status && Status->parentWidget() == this) {
        const int H = Status->sizeHint().height();
        Status->setGeometry(0, height() - H, width(), H);
        Bottom -= H;
    }
    // In a form 600 high with bars of 24 and 20, the site starts at 24 and is 556 high. In a form
    // 30 high the difference would be -14, so it is held at 0.
    FFormLayout->setGeometry(0, Top, width(), std::max(0, Bottom - Top));
}

TKestDockCustomWindow *TKestDockMainForm::AddDockWindow(TKestDockPanelBase *Panel, const TRect &ScreenRect)
{
    // This call and the ones below use the manager without a check, so they need one to be set, as
    // it is from the constructor on unless a caller unlinks it.
    return DockPanelManager()->AddDockWindow(Panel, ScreenRect);
}

TKestDockControlPanel *TKestDockMainForm::AddDockPanel(const QString &Title, TKestDockPanelArea Area,
                                                       TKestDockPanelBase *TargetPanel)
{
    return DockPanelManager()->AddDockPanel(Title, Area, TargetPanel);
}

TKestDockControlPanel *TKestDockMainForm::AddDockPanel(const QString &Title, TSizeF DefaultSize,
                                                       TKestDockPanelArea Area, TKestDockPanelBase *TargetPanel)
{
    return DockPanelManager()->AddDockPanel(Title, DefaultSize, Area, TargetPanel);
}

void TKestDockMainForm::InsertDockPanel(TKestDockPanelBase *Panel, TKestDockPanelArea Area,
                                        TKestDockPanelBase *TargetPanel)
{
    DockPanelManager()->InsertDockPanel(Panel, Area, TargetPanel);
}

void TKestDockMainForm::InsertDockPanel(TKestDockPanelBase *Panel, TSizeF DefaultSize, TKestDockPanelArea Area,
                                        TKestDockPanelBase *TargetPanel)
{
    DockPanelManager()->InsertDockPanel(Panel, DefaultSize, Area, TargetPanel);
}

void TKestDockMainForm::RemoveDockPanel(TKestDockPanelBase *Panel)
{
    DockPanelManager()->RemoveDockPanel(Panel);
}

void TKestDockMainForm::ClearDockPanels()
{
    DockPanelManager()->ClearDockPanels();
}
