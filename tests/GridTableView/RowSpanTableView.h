#pragma once

// A table view whose columns keep a row span, as a banded view's do.

#include "KestGridTableView.h"

#include <map>

class TRowSpanTableView : public TKestGridTableView
{
public:
    using TKestGridTableView::TKestGridTableView;
    int GetColumnRowSpan(const TKestGridColumnBase *Column) const override
    {
        const auto It = Spans.find(Column);
        return It == Spans.end() ? 1 : It->second;
    }
    void SetColumnRowSpan(TKestGridColumnBase *Column, int Span) override { Spans[Column] = Span; }
    std::map<const TKestGridColumnBase *, int> Spans;
};
