/*
 * Creates the field object for a column type and converts values to the kind that field holds. A
 * field stores no cell value: reads and writes go through its dataset, which works on the current
 * record. The conversions share one pattern: empty and null pass unchanged, anything else is
 * converted, then checked where the kind has limits, and refused by an exception rather than cut
 * to fit. Derived kinds build on their base, as dates and times do on the date-time check.
 */
#include "KestField.h"

#include "KestDataSet.h"

#include <cmath>
#include <cstdint>

namespace {

// An integral number from V; fractions are refused rather than rounded away.
int64_t IntegralValue(const Variant &V, const QString &QuotedName)
{
    // Ordinals skip the double, which cannot hold every whole number above 2^53.
    if (V.IsOrdinal())
        return V.ToInt64();
    const double D = V.ToDouble();
    // 2.0 passes, while 2.5 truncates to 2, differs and is refused.
    if (std::trunc(D) != D)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value for field %2")
                                 .arg(V.ToString(), QuotedName));
    return V.ToInt64();
}

template <typename TFieldClass>
std::unique_ptr<TField> Make(TDataSet *DataSet, int Index, const TFieldDef &Def)
{
    // The result is owned through the base class, whose virtual destructor makes deleting a
    // derived field correct.
    return std::make_unique<TFieldClass>(DataSet, Index, Def);
}

} // namespace

std::unique_ptr<TField> TField::Create(TDataSet *DataSet, int Index, const TFieldDef &Def)
{
    switch (Def.DataType) {
    case ftString:
    case ftFixedChar: return Make<TStringField>(DataSet, Index, Def);
    case ftWideString:
    case ftFixedWideChar: return Make<TWideStringField>(DataSet, Index, Def);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftShortint:
    case ftByte:
    case ftLongWord: return Make<TIntegerField>(DataSet, Index, Def);
    case ftAutoInc: return Make<TAutoIncField>(DataSet, Index, Def);
    case ftLargeint: return Make<TLargeintField>(DataSet, Index, Def);
    case ftFloat:
    case ftSingle:
    case ftExtended: return Make<TFloatField>(DataSet, Index, Def);
    // Decimal types share the fixed-point class, so their values do not go through TFloatField's
    // conversion to double.
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return Make<TCurrencyField>(DataSet, Index, Def);
    case ftBoolean: return Make<TBooleanField>(DataSet, Index, Def);
    case ftDateTime:
    case ftTimeStamp: return Make<TDateTimeField>(DataSet, Index, Def);
    case ftDate: return Make<TDateField>(DataSet, Index, Def);
    case ftTime: return Make<TTimeField>(DataSet, Index, Def);
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
    case ftTypedBinary: return Make<TBlobField>(DataSet, Index, Def);
    case ftMemo:
    case ftFmtMemo: return Make<TMemoField>(DataSet, Index, Def);
    case ftWideMemo: return Make<TWideMemoField>(DataSet, Index, Def);
    // Types without a class of their own, ftUnknown and ftGuid among them, land here and get no
    // conversion or limit check.
    default: return Make<TField>(DataSet, Index, Def);
    }
}

TField::TField(TDataSet *DataSet, int Index, const TFieldDef &Def)
    : FDataSet(DataSet), FIndex(Index), FDataType(Def.DataType), FFieldName(Def.Name),
      FReadOnly(Def.Attributes.Contains(faReadonly)), FRequired(Def.Attributes.Contains(faRequired)),
      FAutoGenerateValue(Def.AutoGenerateValue), FSize(Def.Size)
{
}

Variant TField::Value() const
{
    return FDataSet->CurrentValue(FIndex);
}

void TField::SetValue(const Variant &Value)
{
    FDataSet->SetCurrentValue(this, Value);
}

void TField::FocusControl()
{
    // The call wants the address of a field pointer, and this has none, so a local copy stands in;
    // a receiver that changes the pointer changes only the copy.
    TField *Field = this;
    FDataSet->NotifyFocusControl(&Field);
}

Variant TStringField::Coerce(const Variant &Value) const
{
    if (Value.IsEmptyOrNull())
        return Value;
    // The declared size bounds a text given here as it bounds what the editor takes.
    QString Text = Value.ToString();
    // Size 0 means no limit. The length counts UTF-16 units, so a character outside the basic
    // plane counts as two.
    if (Size() > 0 && Text.size() > Size())
        throw EDatabaseError(QStringLiteral("The text for field %1 is %2 characters long; the field holds at most %3")
                                 .arg(Quoted())
                                 .arg(Text.size())
                                 .arg(Size()));
    return Variant(std::move(Text));
}

TNumericField::TNumericField(TDataSet *DataSet, int Index, const TFieldDef &Def) : TField(DataSet, Index, Def)
{
    SetAlignment(taRightJustify);
}

void TNumericField::CheckRange(double Value, double MinValue, double MaxValue) const
{
    // The limits work as a pair: with 0 and 100, -1 is refused as well as 101, and the bounds
    // themselves are allowed.
    if ((MinValue != 0.0 || MaxValue != 0.0) && (Value < MinValue || Value > MaxValue))
        throw EDatabaseError(QStringLiteral("%1 is not a valid value for field %2. The allowed range is %3 to %4")
                                 .arg(Variant(Value).ToString(), Quoted(), Variant(MinValue).ToString(),
                                      Variant(MaxValue).ToString()));
}

void TNumericField::CheckWholeRange(int64_t Value, int64_t MinValue, int64_t MaxValue) const
{
    // The parameters are copies, so filling in the type's range leaves the field's own limits at
    // 0. For ftByte that gives 0 to 255, and 300 is refused. Limits that were set replace the
    // type's range.
    if (MinValue == 0 && MaxValue == 0)
        WholeNumberRange(DataType(), MinValue, MaxValue);
    if (Value < MinValue || Value > MaxValue)
        throw EDatabaseError(QStringLiteral("%1 is not a valid value for field %2. The allowed range is %3 to %4")
                                 .arg(QString::number(Value), Quoted(), QString::number(MinValue),
                                      QString::number(MaxValue)));
}

void WholeNumberRange(TFieldType Type, int64_t &Minimum, int64_t &Maximum)
{
    switch (Type) {
    case ftSmallint: Minimum = INT16_MIN, Maximum = INT16_MAX; break;
    case ftShortint: Minimum = INT8_MIN, Maximum = INT8_MAX; break;
    case ftByte: Minimum = 0, Maximum = UINT8_MAX; break;
    case ftWord: Minimum = 0, Maximum = UINT16_MAX; break;
    case ftLongWord: Minimum = 0, Maximum = UINT32_MAX; break;
    // ftInteger falls here too, so without limits it accepts 3000000000, beyond 32 bits.
    default: Minimum = INT64_MIN, Maximum = INT64_MAX; break;
    }
}

Variant TIntegerField::Coerce(const Variant &Value) const
{
    if (Value.IsEmptyOrNull())
        return Value;
    const int64_t Result = IntegralValue(Value, Quoted());
    CheckWholeRange(Result, MinValue(), MaxValue());
    return Variant::FromInteger(Result);
}

TAutoIncField::TAutoIncField(TDataSet *DataSet, int Index, const TFieldDef &Def) : TIntegerField(DataSet, Index, Def)
{
    // Only a missing setting is filled in; a definition that states arDefault keeps it.
    if (AutoGenerateValue() == arNone)
        SetAutoGenerateValue(arAutoInc);
}

Variant TLargeintField::Coerce(const Variant &Value) const
{
    if (Value.IsEmptyOrNull())
        return Value;
    const int64_t Result = IntegralValue(Value, Quoted());
    CheckWholeRange(Result, MinValue(), MaxValue());
    // int64_t is long on some platforms and long long on others; the cast gives the constructor
    // the same type on each.
    return Variant(static_cast<long long>(Result));
}

TFloatField::TFloatField(TDataSet *DataSet, int Index, const TFieldDef &Def) : TNumericField(DataSet, Index, Def)
{
    // An unstated precision (0) keeps the default of 15 digits.
    if (Def.Precision > 0)
        FPrecision = Def.Precision;
}

Variant TFloatField::Coerce(const Variant &Value) const
{
    if (Value.IsEmptyOrNull())
        return Value;
    const double Result = Value.ToDouble();
    CheckRange(Result, MinValue(), MaxValue());
    // Precision does not round the value here; it is passed on as converted.
    return Variant(Result);
}

TCurrencyField::TCurrencyField(TDataSet *DataSet, int Index, const TFieldDef &Def) : TFloatField(DataSet, Index, Def)
{
    SetCurrency(true);
}

Variant TCurrencyField::Coerce(const Variant &Value) const
{
    if (Value.IsEmptyOrNull())
        return Value;
    const TCurrency Result = Value.ToCurrency();
    // The check judges the fixed-point value that will be kept, not the number as it was given.
    CheckRange(Result.ToDouble(), MinValue(), MaxValue());
    return Variant(Result);
}

Variant TBooleanField::Coerce(const Variant &Value) const
{
    return Value.IsEmptyOrNull() ? Value : Variant(Value.ToBoolean());
}

Variant TDateTimeField::Coerce(const Variant &Value) const
{
    if (Value.IsEmptyOrNull())
        return Value;
    const TDateTime Result = Value.ToDateTime();
    try {
        // Called only for its exception: day 3000000 lies past 9999-12-31 and throws. The error is
        // turned into EDatabaseError so that callers meet the data layer's own kind.
        DateTimeToTimeStamp(Result);
    } catch (const EDateTimeError &) {
        throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time for field %2")
                                 .arg(QString::number(Result), Quoted()));
    }
    return Variant::FromDateTime(Result);
}

Variant TDateField::Coerce(const Variant &Value) const
{
    // The whole number is checked before its time is dropped, so an invalid date cannot slip
    // through. 1.75 becomes 1 and -1.25 becomes -1; an empty or null result is no date-time and is
    // returned as it is.
    const Variant Result = TDateTimeField::Coerce(Value);
    return Result.IsDateTime() ? Variant::FromDateTime(DateOf(Result.ToDateTime())) : Result;
}

Variant TTimeField::Coerce(const Variant &Value) const
{
    // The date is checked even though it is then dropped. 45000.5 becomes 0.5, and -1.25 becomes
    // 0.25 because the fraction is absolute.
    const Variant Result = TDateTimeField::Coerce(Value);
    return Result.IsDateTime() ? Variant::FromDateTime(TimeOf(Result.ToDateTime())) : Result;
}

Variant TBlobField::Coerce(const Variant &Value) const
{
    // Null is returned before the conversion so that it stays null instead of becoming a byte
    // array.
    return Value.IsEmptyOrNull() ? Value : Variant(Value.ToBytes());
}

Variant TMemoField::Coerce(const Variant &Value) const
{
    // Replaces the base's conversion to bytes with one to text; unlike TStringField, it does not
    // apply Size as a limit.
    return Value.IsEmptyOrNull() ? Value : Variant(Value.ToString());
}
