#pragma once

// A model of one's own: a fixed list of airports in memory that the grid shows and never
// changes. A read-only model answers the reads (indexes, counts, cells, column headers,
// flags) and says no to every change.

#include "KestField.h"
#include "KestGridModel.h"

#include <QString>

#include <vector>

class TAirportsModel : public TKestModelAbstract
{
public:
    struct TAirport
    {
        QString Code;
        QString City;
        int RunwayMetres;
    };

    TAirportsModel();

    // What the grid reads.
    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override;
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override;
    int GetRowCount(const TModelIndex &) override { return int(FAirports.size()); }
    int GetColumnCount(const TModelIndex &) override { return 3; }
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override;
    Variant GetHeaderData(int Section, int Reserved, TModelItemDataRole Role) override;
    TModelItemFlags GetFlags(const TModelIndex &) override { return {ItemSelectable, ItemEnabled}; }

    // A flat table: no row has children.
    TModelIndex GetParent(const TModelIndex &) override { return TModelIndex::Null(); }
    bool HasChildren(const TModelIndex &) override { return false; }

    // Read-only: every change is refused, and the views offer none.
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

private:
    std::vector<TAirport> FAirports;
};
