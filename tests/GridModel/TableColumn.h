#pragma once

// A column of a table held by the test, bound by its values; counts its reads. Rows
// beyond the values cannot be read. With DoubledEditValues, EditRole reads the value
// doubled, so a test can tell which role a reader used.

#include <utility>
#include <vector>

#include "KestGridSortRules.h"

class TTableColumn : public TKestGridValueBinding
{
public:
    TTableColumn(int Column, std::vector<Variant> Values, bool DoubledEditValues = false)
        : FColumn(Column), FValues(std::move(Values)), FDoubledEditValues(DoubledEditValues)
    {
    }
    int GetColumn() const override { return FColumn; }
    TModelItemDataRole GetSortRole() const override { return DisplayRole; }
    bool GetValue(int Row, TModelItemDataRole Role, Variant &Value) override
    {
        ++Reads;
        if (Row < 0 || Row >= int(FValues.size()))
            return false;
        const Variant &Stored = FValues[size_t(Row)];
        Value = FDoubledEditValues && Role == EditRole ? Variant(Stored.ToDouble() * 2) : Stored;
        return true;
    }
    int Reads = 0;

private:
    int FColumn;
    std::vector<Variant> FValues;
    bool FDoubledEditValues;
};
