/*
 * Keeps the links, geometry and size limits that the nodes of the docking tree share, and ties a
 * root node to its window. A node enters the engine's list when built; SetParentPanel then moves
 * it, keeping the docking link, the Qt parent and the parent's child list in step and marking the
 * layout dirty. Window lookups and updates climb the parent links until they reach a root, where
 * the window link sits. Nodes being freed use DetachForDeletion instead, and the destructor runs
 * it again for a node still attached.
 */
#include "KestDockingPanel.h"

#include "KestAssert.h"
#include "KestGeometry.h"
#include "KestDockingDragDropObject.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingLayoutPanel.h"
#include "KestDockingPanelManager.h"

TKestDockPanelBase::TKestDockPanelBase(TKestDockPanelManager *Manager, const QString &ClassName,
                                       TKestDockNodeRole Role)
    : QWidget(nullptr), FManager(Manager), FClassName(ClassName), FRole(Role)
{
    KEST_ASSERT(Manager && Manager->CurrentLayoutEngine());
    // Sizes are logical: the scale applies only when drawing.
    FDockSize = TSizeF(KestDockConst::DefaultDockWidth, KestDockConst::DefaultDockHeight);
    Manager->CurrentLayoutEngine()->AddDockPanelToList(this);
}

TKestDockPanelBase::~TKestDockPanelBase()
{
    // The engine frees nodes detached and a control panel leaves its group itself; a
    // node freed some other way is taken out here, so no parent or window names it
    // afterwards. A destructor must not throw: what cannot be undone is dropped.
    try {
        // A node has its place through a parent or, as a root, through a window, so both links are
        // cut. The engine forgets the node last, as the steps before still mark its layout dirty.
        DetachForDeletion();
        if (FDockWindow)
            FDockWindow->SetLayoutPanel(nullptr);
        if (TKestDockLayoutEngine *Engine = CurrentEngine())
            Engine->ForgetDockPanel(this);
    } catch (...) {
    }
}

void TKestDockPanelBase::EndDragOfThis() noexcept
{
    // The manager frees its drag object before its nodes.
    try {
        if (TKestDockDragDropObject *Drag = FManager ? FManager->GetDragDropObject() : nullptr)
            Drag->EndDragOf(this);
    } catch (...) {
    }
}

TKestDockLayoutEngine *TKestDockPanelBase::CurrentEngine() const
{
    return FManager ? FManager->CurrentLayoutEngine() : nullptr;
}

void TKestDockPanelBase::SetParentPanel(TKestDockPanelBase *PanelBase)
{
    // Setting the same parent again changes nothing: the child keeps its place in the list and the
    // layout stays clean.
    if (PanelBase == FParentPanel)
        return;
    // The old parent drops the node while FParentPanel still names it; the link changes only
    // afterwards.
    if (FParentPanel)
        FParentPanel->RemoveChildPanel(this);
    FParentPanel = PanelBase;
    // Done before InsertChildPanel, so the new parent receives a node that is already its child
    // widget. Qt hides a widget when its parent changes, so the node must be shown again later.
    setParent(PanelBase);
    if (PanelBase) {
        PanelBase->InsertChildPanel(this);
        PanelBase->ChildLayoutChanged();
    }
    ParentLayoutChanged();
    if (TKestDockLayoutEngine *Engine = CurrentEngine())
        Engine->SetLayoutDirty();
}

void TKestDockPanelBase::DetachForDeletion()
{
    if (!FParentPanel)
        return;
    // Called from the destructor, virtual calls reach only this class's versions, so a derived
    // ParentLayoutChanged does not run then.
    FParentPanel->RemoveChildPanel(this);
    FParentPanel = nullptr;
    ParentLayoutChanged();
    if (TKestDockLayoutEngine *Engine = CurrentEngine())
        Engine->SetLayoutDirty();
}

void TKestDockPanelBase::OrphanChildForDeletion(TKestDockPanelBase *Child)
{
    // Cuts both links directly, without RemoveChildPanel or the change hooks, so the parent's list
    // is left for the caller to deal with.
    Child->FParentPanel = nullptr;
    Child->setParent(nullptr);
}

TKestDockCustomWindow *TKestDockPanelBase::TopDockWindow() const
{
    for (const TKestDockPanelBase *Panel = this; Panel; Panel = Panel->FParentPanel)
        if (Panel->FDockWindow)
            return Panel->FDockWindow;
    return nullptr;
}

bool TKestDockPanelBase::IsInFloatingWindow() const
{
    const TKestDockCustomWindow *Window = TopDockWindow();
    return Window && Window->IsFloatingWindow();
}

void TKestDockPanelBase::SetGeometry(const TRectF &Rect)
{
    FGeometry = Rect;
    ApplyGeometry();
}

void TKestDockPanelBase::ApplyGeometry()
{
    const TRectF &Rect = FGeometry;
    // Rounds the edges, not the size, so neighbours sharing an edge still meet. A pane from 10.4
    // to 20.6 covers 10 to 21 and the next starts at 21; rounding its width of 10.2 to 10 would
    // leave a gap of one pixel. A reversed rectangle gets size 0.
    setGeometry(QRect(RoundHalfEven(Rect.Left), RoundHalfEven(Rect.Top),
                      std::max(0, RoundHalfEven(Rect.Right) - RoundHalfEven(Rect.Left)),
                      std::max(0, RoundHalfEven(Rect.Bottom) - RoundHalfEven(Rect.Top))));
}

TRect TKestDockPanelBase::ScreenRect() const
{
    return ControlScreenRect(this);
}

void TKestDockPanelBase::InsertChildPanel(TKestDockPanelBase *)
{
    KestAssertionFailed(__FILE__, __LINE__);
}

void TKestDockPanelBase::RemoveChildPanel(TKestDockPanelBase *)
{
    KestAssertionFailed(__FILE__, __LINE__);
}

TKestDockPanelArray TKestDockPanelBase::FindPanels(const QString &ClassName)
{
    if (ClassNameIs(ClassName))
        return {this};
    return {};
}

TKestDockPanelBase *TKestDockPanelBase::Clone(TKestDockPanelMap *)
{
    KestAssertionFailed(__FILE__, __LINE__);
}

void TKestDockPanelBase::Assign(TKestDockPanelBase *Source, TKestDockPanelMap *)
{
    KEST_ASSERT(Source);
    // Only the dock size is copied: a clone gets neither the source's ID nor its parent, window or
    // geometry.
    FDockSize = Source->FDockSize;
}

int TKestDockPanelBase::ContainsPanel(const TKestDockPanelBase *PanelBase) const
{
    return PanelBase == this ? 1 : -1;
}

bool TKestDockPanelBase::HoldsPanel(const TKestDockPanelBase *Panel) const
{
    // The walk starts at Panel itself, so a node holds itself; null gives false.
    for (const TKestDockPanelBase *P = Panel; P; P = P->FParentPanel)
        if (P == this)
            return true;
    return false;
}

void TKestDockPanelBase::GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const
{
    MinMaxSize.MinSize = TSizeF(0, 0);
    if (FRole == TKestDockNodeRole::Central && FManager && FManager->IsCentralPanelVisible())
        MinMaxSize.MinSize = FManager->GetMinClientSize();
    MinMaxSize.MaxSize = TSizeF(KestDockConst::MaxPanelSize, KestDockConst::MaxPanelSize);
}

TKestDockMinMaxSize TKestDockPanelBase::PassMinMaxData() const
{
    const TKestDockLayoutEngine *Engine = CurrentEngine();
    const int Pass = Engine ? Engine->LimitsPassID() : 0;
    // Pass 0 is tested first because FPassMinMaxID also starts at 0: comparing alone would hand
    // out limits that were never computed.
    if (Pass == 0 || Pass != FPassMinMaxID) {
        GetMinMaxData(FPassMinMax);
        FPassMinMaxID = Pass;
    }
    return FPassMinMax;
}

void TKestDockPanelBase::UpdatePanel(bool ActivateChanged)
{
    if (FParentPanel)
        FParentPanel->UpdatePanel(ActivateChanged);
    else if (FDockWindow && FDockWindow->IsFloatingWindow())
        FDockWindow->UpdatePanel(ActivateChanged);
}

void TKestDockPanelBase::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)
        if (TKestDockLayoutEngine *Engine = CurrentEngine())
            Engine->InvalidateLimits();
}

QSize TKestDockPanelBase::sizeHint() const
{
    return QSize(RoundHalfEven(FDockSize.cx), RoundHalfEven(FDockSize.cy));
}

void SetHostedWidget(QWidget *Host, QPointer<QWidget> &Slot, QWidget *Widget, const QRect &Geometry)
{
    // A widget that has meanwhile moved to another host is left there.
    if (Slot && Slot->parentWidget() == Host)
        Slot->setParent(nullptr);
    Slot = Widget;
    if (Widget) {
        Widget->setParent(Host);
        Widget->setGeometry(Geometry);
        Widget->show();
    }
}

TRect ControlScreenRect(const QWidget *Control)
{
    if (!Control)
        return TRect();
    const QPoint Origin = Control->mapToGlobal(QPoint(0, 0));
    return RectFromBounds(Origin.x(), Origin.y(), Control->width(), Control->height());
}

TSizeF TransposeSize(TSizeF Size)
{
    return TSizeF(Size.cy, Size.cx);
}

TRectF TransposeRect(const TRectF &Rect)
{
    // The top left corner stays and the extents swap: (10, 20, 110, 50), 100 by 30, becomes (10,
    // 20, 40, 120).
    return TRectF(Rect.Left, Rect.Top, Rect.Left + Rect.Height(), Rect.Top + Rect.Width());
}

int IndexOfPanel(const TKestDockPanelArray &Panels, const TKestDockPanelBase *Panel)
{
    for (size_t I = 0; I < Panels.size(); ++I)
        if (Panels[I] == Panel)
            return int(I);
    return -1;
}

void TKestDockCustomWindow::SetLayoutPanel(TKestDockLayoutPanel *LayoutPanel)
{
    TKestDockLayoutEngine *Engine = FManager ? FManager->CurrentLayoutEngine() : nullptr;
    // The old root is released before the new one is linked, so passing the current root again
    // ends with its window link set.
    if (FRootPanel) {
        FRootPanel->SetDockWindow(nullptr);
        FRootPanel->setParent(nullptr);
        if (Engine)
            Engine->SetLayoutDirty();
    }
    FRootPanel = LayoutPanel;
    if (LayoutPanel) {
        // A root has no docking parent, so a panel taken from inside a tree leaves its parent's
        // list first.
        LayoutPanel->SetParentPanel(nullptr);
        LayoutPanel->SetDockWindow(this);
        if (Engine)
            Engine->SetLayoutDirty();
    }
}
