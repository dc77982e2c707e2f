/*
 * Routes each view callback to the std::function member assigned for it, synchronously, so a
 * handler has finished before the controller goes on. Notifications go through Forward, which
 * drops the call when no handler is assigned. Questions that return a value test their handler in
 * place instead, because each needs its own fallback answer.
 */
#include "KestGridViewInterface.h"

namespace {

// Calling an empty std::function throws std::bad_function_call, hence the test. A deduces to an
// lvalue reference for named arguments, so Args and Allow reach the handler uncopied and what it
// writes there is seen by the caller.
template <typename F, typename... A>
void Forward(const F &Handler, A &&...Args)
{
    if (Handler)
        Handler(std::forward<A>(Args)...);
}

} // namespace

void TKestGridViewInterfaceImplemetation::ControllerChanged(const TKestGridChangeFlags &Changes)
{
    Forward(OnControllerChanged, Changes);
}

void TKestGridViewInterfaceImplemetation::QueryRelation(TKestGridRelationEventArgs &Args)
{
    Forward(OnQueryRelation, Args);
}

// With no handler Allow is left untouched, so the True it enters with stands and the group may
// expand.
void TKestGridViewInterfaceImplemetation::GroupExpanding(PKestGridModelGroup Group, bool &Allow)
{
    Forward(OnGroupExpanding, Group, Allow);
}

void TKestGridViewInterfaceImplemetation::GroupExpanded(PKestGridModelGroup Group)
{
    Forward(OnGroupExpanded, Group);
}

void TKestGridViewInterfaceImplemetation::GroupCollapsing(PKestGridModelGroup Group, bool &Allow)
{
    Forward(OnGroupCollapsing, Group, Allow);
}

void TKestGridViewInterfaceImplemetation::GroupCollapsed(PKestGridModelGroup Group)
{
    Forward(OnGroupCollapsed, Group);
}

void TKestGridViewInterfaceImplemetation::FilterActivated()
{
    Forward(OnFilterActivated);
}

void TKestGridViewInterfaceImplemetation::FilterDeactivated()
{
    Forward(OnFilterDeactivated);
}

void TKestGridViewInterfaceImplemetation::SelectionChanged(TKestGridSelection *Selection,
                                                           TKestGridSelection *OldSelection)
{
    Forward(OnSelectionChanged, Selection, OldSelection);
}

// Callers must expect nullptr, which is also the answer while no handler is assigned.
TKestGridModelDataBinding *TKestGridViewInterfaceImplemetation::DataBindingByColumnIndex(int ColumnIndex)
{
    return OnDataBindingByColumnIndex ? OnDataBindingByColumnIndex(ColumnIndex) : nullptr;
}

int TKestGridViewInterfaceImplemetation::GetFirstColumnIndex()
{
    return OnGetFirstColumnIndex ? OnGetFirstColumnIndex() : 0;
}

void TKestGridViewInterfaceImplemetation::ModelAboutToBeUpdated(bool ClearAll)
{
    Forward(OnModelAboutToBeUpdated, ClearAll);
}

void TKestGridViewInterfaceImplemetation::ModelUpdated()
{
    Forward(OnModelUpdated);
}

void TKestGridViewInterfaceImplemetation::ColumnInserted(int ModelColumn)
{
    Forward(OnColumnInserted, ModelColumn);
}

void TKestGridViewInterfaceImplemetation::ColumnRemoved(TKestGridModelDataBinding *DataBinding)
{
    Forward(OnColumnRemoved, DataBinding);
}

int TKestGridViewInterfaceImplemetation::KeepGroupLevelExpanded()
{
    return OnKeepGroupLevelExpanded ? OnKeepGroupLevelExpanded() : -1;
}

bool TKestGridViewInterfaceImplemetation::IsDestroying()
{
    return OnIsDestroying && OnIsDestroying();
}

void TKestGridViewInterfaceImplemetation::SubmitFailed(const QString &Message)
{
    Forward(OnSubmitFailed, Message);
}

// The test is the reverse of the one in IsDestroying and HasOpenEdit: an unassigned handler must
// give True here, since False would report an edit that could not be stored.
bool TKestGridViewInterfaceImplemetation::PrepareRowsRebuild()
{
    return !OnPrepareRowsRebuild || OnPrepareRowsRebuild();
}

bool TKestGridViewInterfaceImplemetation::HasOpenEdit()
{
    return OnHasOpenEdit && OnHasOpenEdit();
}
