#pragma once

// A table view that counts its rows passes: each apply pass of the view runs one, so the
// count tells how many times a batch of changes reached the rows.

#include "KestGridTableView.h"

class TCountingTableView : public TKestGridTableView
{
public:
    using TKestGridTableView::TKestGridTableView;
    void UpdateRows(bool ForceUpdateLayout) override
    {
        ++Passes;
        TKestGridTableView::UpdateRows(ForceUpdateLayout);
    }
    int Passes = 0;
};
