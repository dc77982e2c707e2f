/*
 * Gives models their shared plumbing: each event method passes a change on to its handler if one
 * is set, and an index finds its parent by asking its model.
 */
#include "KestGridModel.h"

TModelIndex TModelIndex::GetParent() const
{
    // An index without a model has the null index as parent.
    return M ? M->GetParent(*this) : TModelIndex::Null();
}

QString TKestModelAbstract::GetLastError()
{
    QString Result;
    // Reading the error also clears it, so a second call returns an empty text.
    Result.swap(FLastError);
    return Result;
}

void TKestModelAbstract::AboutToBeResetEvent()
{
    if (OnAboutToBeReset)
        OnAboutToBeReset(this);
}

void TKestModelAbstract::ResetEvent()
{
    if (OnReset)
        OnReset(this);
}

void TKestModelAbstract::LayoutChangedEvent()
{
    if (OnLayoutChange)
        OnLayoutChange(this);
}

void TKestModelAbstract::DataChangedEvent(const TModelIndex &Index)
{
    if (OnDataChange)
        OnDataChange(this, Index);
}

void TKestModelAbstract::InsertRowEvent(const TModelIndex &Parent, int Row)
{
    if (OnRowInsert)
        OnRowInsert(this, Parent, Row);
}

void TKestModelAbstract::RemoveRowsEvent(const TModelIndex &Parent, int StartRow, int EndRow)
{
    if (OnRowsRemove)
        OnRowsRemove(this, Parent, StartRow, EndRow);
}
