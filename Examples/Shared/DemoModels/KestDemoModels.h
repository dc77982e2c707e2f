#pragma once

// The in-memory tables of two showcases: five columns (Boolean, a number, a string, a
// date and a time) over one contiguous array of records, generated when the model is
// made. TKestDataSummaryDemoModel has 100 rows with an integer column 1,
// TKestDataGridTestModel 100,000 rows with a single-precision column 1; both are one
// template, TKestDemoItemModel, told apart by a traits type.
//
// Row i holds True, i, "String = i", a date and 12:00. The dates start at 2013-01-01
// and use days 1 .. 28 of each month only; the day advances after every row except the
// rows whose number is a multiple of 10, so rows 0 and 1 share 2013-01-01 and the
// 100,000th row falls on 2280-11-08.
//
// Rows and columns are fixed: the structural operations (and header edits, Revert) are
// programming errors and throw the assertion exception naming the model's source.

#include "KestField.h"
#include "KestGridModel.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

template <typename TTraits>
class TKestDemoItemModel : public TKestModelAbstract
{
public:
    using TValue = typename TTraits::TValue;

    struct TDataItem
    {
        bool v0 = false;
        TValue v1{};
        QString v2;
        TDateTime v3 = 0; // date
        TDateTime v4 = 0; // time of day
    };

    static constexpr int ColumnCount = 5;

    TKestDemoItemModel();

    const TDataItem &Item(int Row) const { return FValues[size_t(Row)]; }

    bool HasIndex(int Row, int Column, const TModelIndex &Parent) override;
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) override;
    TModelIndex GetParent(const TModelIndex &Child) override;
    int GetRowCount(const TModelIndex &Parent) override;
    int GetColumnCount(const TModelIndex &Parent) override;
    bool HasChildren(const TModelIndex &Parent) override;
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override;
    // The number column (when it holds whole numbers) and the text column without a
    // variant per cell, for filter passes.
    bool ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                            std::span<int64_t> Values) override;
    bool ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                         std::span<const QString *> Texts) override;
    bool SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role) override;
    Variant GetHeaderData(int Section, int Reserved, TModelItemDataRole Role) override;
    bool SetHeaderData(int Section, int Reserved, const Variant &Value) override;
    bool InsertRow(int Row, const TModelIndex &Parent) override;
    bool InsertColumns(int Column, int Count, const TModelIndex &Parent) override;
    bool InsertColumn(int Column, const TModelIndex &Parent) override;
    bool RemoveRows(int Row, int Count, const TModelIndex &Parent) override;
    bool RemoveRow(int Row, const TModelIndex &Parent) override;
    // The records are fixed: views offer no removal.
    bool CanRemoveRows(const TModelIndex &) override { return false; }
    bool RemoveColumns(int Column, int Count, const TModelIndex &Parent) override;
    bool RemoveColumn(int Column, const TModelIndex &Parent) override;
    TModelItemFlags GetFlags(const TModelIndex &Index) override;
    bool Submit() override { return true; } // edits are stored at once
    void Revert() override;
    void Reset() override;

private:
    [[noreturn]] static void Unsupported(int Line);
    bool InRange(const TModelIndex &Index);

    std::vector<TDataItem> FValues;
};

struct TKestSummaryDemoTraits
{
    using TValue = int;
    static constexpr int RowCount = 100;
    static constexpr TFieldType ValueFieldType = ftInteger;
    static constexpr const char *SourcePath = "Examples/KestDataGrid/totals_showcase/MainForm";
    static Variant ToVariant(TValue Value) { return Variant(Value); }
    // The column holds 32-bit numbers: a larger one is refused with what the column takes.
    static TValue FromVariant(const Variant &Value)
    {
        const int64_t Number = Value.ToInt64();
        if (Number < std::numeric_limits<TValue>::min() || Number > std::numeric_limits<TValue>::max())
            throw std::out_of_range(QStringLiteral("Enter a whole number from %1 to %2.")
                                        .arg(std::numeric_limits<TValue>::min())
                                        .arg(std::numeric_limits<TValue>::max())
                                        .toStdString());
        return TValue(Number);
    }
};

struct TKestGridTestTraits
{
    using TValue = float;
    static constexpr int RowCount = 100000;
    static constexpr TFieldType ValueFieldType = ftSingle;
    static constexpr const char *SourcePath = "Examples/KestDataGrid/bulkrows_showcase/MainForm";
    static Variant ToVariant(TValue Value) { return Variant(double(Value)); }
    static TValue FromVariant(const Variant &Value) { return float(Value.ToDouble()); }
};

extern template class TKestDemoItemModel<TKestSummaryDemoTraits>;
extern template class TKestDemoItemModel<TKestGridTestTraits>;

class TKestDataSummaryDemoModel : public TKestDemoItemModel<TKestSummaryDemoTraits>
{
};

class TKestDataGridTestModel : public TKestDemoItemModel<TKestGridTestTraits>
{
};
