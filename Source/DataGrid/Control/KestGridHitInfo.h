#pragma once

// The result of a hit test on the grid control: what kind of primitive lies under a
// point, and the grid row and view column index it stands for. The kinds are also the
// IDs (TKestGraphicPrimitive::SetID) every grid primitive carries.

#include <cstdint>

#include "KestGridModel.h"
#include "KestGridRows.h"

class TKestGridViewBase;

class TKestGridHitInfo
{
public:
    enum TInfo : uint8_t
    {
        hitUnknown = 0,
        hitFieldChooser = 1,
        hitGroupPanel = 2,
        hitView = 3,
        hitColumn = 4,
        hitTabColumn = 5,
        hitColumnFilterButton = 6,
        hitBand = 7,
        hitCell = 8,
        hitPreviewCell = 9,
        hitCellButton = 10,
        hitGroupSummaryCell = 11,
        hitFooterSummaryCell = 12,
        hitGroupRow = 13,
        hitGroupBranchButton = 14
    };

    TKestGridHitInfo(TInfo Info, TKestGridViewBase *ViewBase, PKestGridRow Row, int ColumnIndex);

    TInfo GetInfo() const { return FInfo; }
    TKestGridViewBase *GetView() const { return FView; }
    // The cell's row; nullptr when the hit has none.
    PKestGridRow GetRow() const { return FCell.GetRow(); }
    int GetColumnIndex() const { return FCell.GetColumnIndex(); }
    // The model index of the cell; null without a row.
    TModelIndex GetModelIndex() const;

private:
    TInfo FInfo;
    TKestGridViewBase *FView; // not owned
    TKestGridCell FCell;
};
