#pragma once

// What every model of one flat table that a benchmark reads but never reshapes answers
// alike, so that each of them says only how it holds and hands out its cells.

#include "KestGridModel.h"

class TBenchReadOnlyModel : public TKestModelAbstract
{
public:
    TModelIndex GetParent(const TModelIndex &) override { return TModelIndex::Null(); }
    bool HasChildren(const TModelIndex &) override { return false; }
    bool SetData(const TModelIndex &, const Variant &, TModelItemDataRole) override { return false; }
    bool SetHeaderData(int, int, const Variant &) override { return false; }
    bool InsertRow(int, const TModelIndex &) override { return false; }
    bool InsertColumns(int, int, const TModelIndex &) override { return false; }
    bool InsertColumn(int, const TModelIndex &) override { return false; }
    bool RemoveRows(int, int, const TModelIndex &) override { return false; }
    bool RemoveRow(int, const TModelIndex &) override { return false; }
    bool CanRemoveRows(const TModelIndex &) override { return false; }
    bool RemoveColumns(int, int, const TModelIndex &) override { return false; }
    bool RemoveColumn(int, const TModelIndex &) override { return false; }
    bool Submit() override { return true; }
    void Revert() override {}
    void Reset() override {}
};
