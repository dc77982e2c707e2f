/*
 * Keeps a hit's kind, view and cell together, and answers a null model index without a row.
 */
#include "KestGridHitInfo.h"

TKestGridHitInfo::TKestGridHitInfo(TInfo Info, TKestGridViewBase *ViewBase, PKestGridRow Row, int ColumnIndex)
    : FInfo(Info), FView(ViewBase), FCell(Row, ColumnIndex)
{
}

TModelIndex TKestGridHitInfo::GetModelIndex() const
{
    if (!FCell.GetRow())
        return TModelIndex::Null();
    return FCell.GetModelIndex();
}
