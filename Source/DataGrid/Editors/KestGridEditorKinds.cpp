#include "KestGridEditorKinds.h"

#include "KestField.h"
#include "KestGridCheckBoxEditor.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridNumericEditor.h"
#include "KestGridStringEditor.h"

namespace {

const TKestGridSummaryTypes CountOnly{SummaryCount};
const TKestGridSummaryTypes MinMaxCount{SummaryMin, SummaryMax, SummaryCount};
const TKestGridSummaryTypes AllSummaries{SummarySum, SummaryMin, SummaryMax, SummaryCount, SummaryAvg};

template <class TRepository>
TKestGridEditorRepositoryClass ClassOf()
{
    return [] { return std::make_unique<TRepository>(); };
}

TKestGridEditorRepositoryClass NumericWithDecimals(int Decimals)
{
    return [Decimals] {
        auto Repository = std::make_unique<TKestGridNumericEditorRepository>();
        Repository->SetDecimals(Decimals);
        return std::unique_ptr<TKestGridEditorRepositoryAbstract>(std::move(Repository));
    };
}

TKestGridEditorKind KindOfField(int FieldType)
{
    switch (FieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftLongWord: case ftByte: case ftShortint:
    case ftLargeint: case ftAutoInc:
        return {ClassOf<TKestGridNumericEditorRepository>(), AllSummaries};
    case ftFloat: case ftCurrency: case ftExtended: case ftSingle:
        return {NumericWithDecimals(2), AllSummaries};
    case ftBCD: case ftFMTBcd:
        return {NumericWithDecimals(5), AllSummaries};
    case ftBoolean:
        return {ClassOf<TKestGridCheckBoxEditorRepository>(), std::nullopt};
    case ftDate: case ftDateTime: case ftTimeStamp:
        return {ClassOf<TKestGridDateEditorRepository>(), MinMaxCount};
    case ftTime:
        return {ClassOf<TKestGridTimeEditorRepository>(), MinMaxCount};
    default:
        return {ClassOf<TKestGridStringEditorRepository>(), CountOnly};
    }
}

} // namespace

TKestGridEditorKind EditorKindOf(TKestGridEditorType EditorType, int FieldType,
                                 const TKestGridEditorRepositoryClass &CustomClass)
{
    switch (EditorType) {
    case AutoEditorType: return KindOfField(FieldType);
    case NumericEditorType: return {ClassOf<TKestGridNumericEditorRepository>(), AllSummaries};
    case CheckBoxEditorType: return {ClassOf<TKestGridCheckBoxEditorRepository>(), std::nullopt};
    case DateTimeEditorType:
    case DateEditorType: return {ClassOf<TKestGridDateEditorRepository>(), MinMaxCount};
    case TimeEditorType: return {ClassOf<TKestGridTimeEditorRepository>(), AllSummaries};
    case CustomEditType:
        if (CustomClass)
            return {CustomClass, CountOnly};
        break;
    default: break;
    }
    return {ClassOf<TKestGridStringEditorRepository>(), CountOnly};
}

void ApplyHeaderData(TKestGridEditorRepositoryAbstract &Repository, const TKestGridModelDataBinding &Binding)
{
    TKestGridModelController *Controller = Binding.GetController();
    if (!Controller || !Controller->HasModel())
        return;
    const int Column = Binding.GetColumn();
    const auto Header = [&](TModelItemDataRole Role) { return Controller->GetHeaderData(Column, Role); };

    const Variant Alignment = Header(AlignmentRole);
    if (Alignment.IsOrdinal()) {
        const int Value = Alignment.ToInteger();
        if (Value >= taLeftJustify && Value <= taCenter)
            Repository.SetAlignment(TAlignment(Value));
    }
    auto *Numeric = dynamic_cast<TKestGridNumericEditorRepository *>(&Repository);
    if (!Numeric)
        return;
    if (const Variant Currency = Header(CurrencyRole); !Currency.IsEmpty())
        Numeric->SetCurrency(VariantToCheckState(Currency));
    if (const Variant Format = Header(DisplayFormatRole); Format.IsString())
        Numeric->SetFormat(Format.ToString());
    if (const Variant Precision = Header(PrecisionRole); Precision.IsOrdinal())
        Numeric->SetPrecision(Precision.ToInteger());
    if (const Variant Minimum = Header(MinValueRole); Minimum.IsOrdinal())
        Numeric->SetMinimum(double(Minimum.ToInt64()));
    if (const Variant Maximum = Header(MaxValueRole); Maximum.IsOrdinal())
        Numeric->SetMaximum(double(Maximum.ToInt64()));
}
