#include "KestGridBandedTableView.h"

bool TKestGridBandedTableView::SaveLayout(TXmlNode &Node)
{
    return TKestGridTableView::SaveLayout(Node);
}

bool TKestGridBandedTableView::LoadLayout(const TXmlNode &Node)
{
    return TKestGridTableView::LoadLayout(Node);
}

bool TKestGridBandedTableView::SaveColumnLayout(TKestGridColumnBase *Column, TXmlNode &Node)
{
    return TKestGridTableView::SaveColumnLayout(Column, Node);
}

bool TKestGridBandedTableView::LoadColumnLayout(TKestGridColumnBase *Column, const TXmlNode &Node)
{
    return TKestGridTableView::LoadColumnLayout(Column, Node);
}
