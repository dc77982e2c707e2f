#pragma once

// Fields of a dataset: one TField per column while the dataset is open.
//
// A field reads and writes the dataset's current record: the stored record in browse
// state, the record being edited or inserted otherwise. Writing is allowed only while
// the dataset edits or inserts and converts the value to the field's kind first
// (TField::Coerce); reading returns each cell's own kind, since a database column may
// mix kinds (integers, reals, text and NULL in one column).
//
// Class tree (the kinds a dataset creates for each field type):
//   TField
//     TStringField        ftString, ftFixedChar
//       TWideStringField  ftWideString, ftFixedWideChar
//     TNumericField       (DisplayFormat, EditFormat; right aligned)
//       TIntegerField     ftInteger, ftSmallint, ftWord, ftShortint, ftByte, ftLongWord
//         TAutoIncField   ftAutoInc
//       TLargeintField    ftLargeint
//       TFloatField       ftFloat, ftSingle, ftExtended (Precision, Currency)
//         TCurrencyField  ftCurrency, ftBCD, ftFMTBcd (values held as fixed-point currency)
//     TBooleanField       ftBoolean
//     TDateTimeField      ftDateTime, ftTimeStamp (DisplayFormat)
//       TDateField        ftDate
//       TTimeField        ftTime
//     TBlobField          ftBlob, ftBytes, ftVarBytes, ftGraphic, ftTypedBinary
//       TMemoField        ftMemo, ftFmtMemo
//         TWideMemoField  ftWideMemo
//   Any other type makes a plain TField that keeps values as they are given.

#include "KestSet.h"
#include "KestTypes.h"
#include "KestVariant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

class TDataSet;

// An error of the data layer: a refused operation or a failure of the database.
class EDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit EDatabaseError(const QString &Message) : std::runtime_error(Message.toStdString()) {}
};

// The database is locked by another connection: the same operation may succeed later.
class EDatabaseBusy : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// Field data types; the ordinals are fixed (the grid reports them and chooses editors
// by them). Slots that this system never uses keep their place as ftReservedNN.
enum TFieldType : uint8_t {
    ftUnknown,        // 0
    ftString,         // 1
    ftSmallint,       // 2
    ftInteger,        // 3
    ftWord,           // 4
    ftBoolean,        // 5
    ftFloat,          // 6
    ftCurrency,       // 7
    ftBCD,            // 8
    ftDate,           // 9
    ftTime,           // 10
    ftDateTime,       // 11
    ftBytes,          // 12
    ftVarBytes,       // 13
    ftAutoInc,        // 14
    ftBlob,           // 15
    ftMemo,           // 16
    ftGraphic,        // 17
    ftFmtMemo,        // 18
    ftReserved19,     // 19
    ftReserved20,     // 20
    ftTypedBinary,    // 21
    ftCursor,         // 22
    ftFixedChar,      // 23
    ftWideString,     // 24
    ftLargeint,       // 25
    ftADT,            // 26
    ftArray,          // 27
    ftReference,      // 28
    ftDataSet,        // 29
    ftReserved30,     // 30
    ftReserved31,     // 31
    ftVariant,        // 32
    ftInterface,      // 33
    ftReserved34,     // 34
    ftGuid,           // 35
    ftTimeStamp,      // 36
    ftFMTBcd,         // 37
    ftFixedWideChar,  // 38
    ftWideMemo,       // 39
    ftReserved40,     // 40
    ftReserved41,     // 41
    ftLongWord,       // 42
    ftShortint,       // 43
    ftByte,           // 44
    ftExtended,       // 45
    ftConnection,     // 46
    ftParams,         // 47
    ftStream,         // 48
    ftTimeStampOffset,// 49
    ftObject,         // 50
    ftSingle,         // 51
};

// How the database fills a field by itself: not at all, as an automatic key, or by a
// default or a generated-column expression.
enum TAutoRefreshFlag : uint8_t { arNone, arAutoInc, arDefault };

enum TFieldAttribute : uint8_t { faReadonly, faRequired };
using TFieldAttributes = TSet<TFieldAttribute>;

// What a dataset knows of a column before it makes the field.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // text length limit, or the number of decimals of a fixed-point number
    int Precision = 0; // significant digits of a number, 0 when not stated
    TFieldAttributes Attributes;
    TAutoRefreshFlag AutoGenerateValue = arNone;
};

class TField
{
public:
    // Datasets make their fields (Create); Index is the field's position in DataSet.
    TField(TDataSet *DataSet, int Index, const TFieldDef &Def);
    virtual ~TField() = default;
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    // Makes the field class that fits Def.DataType (see the class tree above).
    static std::unique_ptr<TField> Create(TDataSet *DataSet, int Index, const TFieldDef &Def);

    TDataSet *DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }         // 0-based position in the dataset's fields
    int FieldNo() const { return FIndex + 1; }   // 1-based
    TFieldType DataType() const { return FDataType; }

    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &Name) { FFieldName = Name; }
    // The caption; the field name while none was set.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &Label) { FDisplayLabel = Label; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Alignment) { FAlignment = Alignment; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool ReadOnly) { FReadOnly = ReadOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Required) { FRequired = Required; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Visible) { FVisible = Visible; }
    TAutoRefreshFlag AutoGenerateValue() const { return FAutoGenerateValue; }
    void SetAutoGenerateValue(TAutoRefreshFlag Flag) { FAutoGenerateValue = Flag; }
    int Size() const { return FSize; }
    void SetSize(int Size) { FSize = Size; }

    // The value of the current record (null on an empty dataset).
    Variant Value() const;
    // Throws EDatabaseError unless the dataset edits or inserts, or when the field is
    // read-only; EVariantError (or EDatabaseError for a limit) when the value does not fit.
    void SetValue(const Variant &Value);
    void Clear() { SetValue(Variant::Null()); }
    bool IsNull() const { return Value().IsEmptyOrNull(); }
    QString AsString() const { return Value().ToString(); }
    int32_t AsInteger() const { return Value().ToInteger(); }
    int64_t AsLargeInt() const { return Value().ToInt64(); }
    double AsFloat() const { return Value().ToDouble(); }
    bool AsBoolean() const { return Value().ToBoolean(); }
    TDateTime AsDateTime() const { return Value().ToDateTime(); }

    // Asks the controls bound to the dataset to focus the one that shows this field.
    void FocusControl();

    // The value in the field's own kind; empty and null stay as they are.
    virtual Variant Coerce(const Variant &Value) const { return Value; }

protected:
    QString Quoted() const { return QLatin1Char('\'') + FFieldName + QLatin1Char('\''); }

private:
    TDataSet *FDataSet; // not owned
    int FIndex;
    TFieldType FDataType;
    QString FFieldName;
    QString FDisplayLabel;
    TAlignment FAlignment = taLeftJustify;
    bool FReadOnly = false;
    bool FRequired = false;
    bool FVisible = true;
    TAutoRefreshFlag FAutoGenerateValue = arNone;
    int FSize = 0;
};

class TStringField : public TField
{
public:
    using TField::TField;
    Variant Coerce(const Variant &Value) const override;
};

class TWideStringField : public TStringField
{
public:
    using TStringField::TStringField;
};

class TNumericField : public TField
{
public:
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Format) { FDisplayFormat = Format; }
    const QString &EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString &Format) { FEditFormat = Format; }

    TNumericField(TDataSet *DataSet, int Index, const TFieldDef &Def);

protected:
    // Limits apply when either is not zero; throws EDatabaseError outside them.
    void CheckRange(double Value, double MinValue, double MaxValue) const;
    // The same for whole numbers; without limits the field type's range applies.
    void CheckWholeRange(int64_t Value, int64_t MinValue, int64_t MaxValue) const;

private:
    QString FDisplayFormat;
    QString FEditFormat;
};

// The whole numbers a field of an integer type holds: Smallint, Shortint, Byte, Word and
// LongWord by their size; Integer, AutoInc and Largeint 64-bit, as SQLite stores them.
void WholeNumberRange(TFieldType Type, int64_t &Minimum, int64_t &Maximum);

// MinValue and MaxValue both 0 (the default) mean no limit: the field type's range bounds
// the value then.
class TIntegerField : public TNumericField
{
public:
    using TNumericField::TNumericField;
    int32_t MinValue() const { return FMinValue; }
    void SetMinValue(int32_t Value) { FMinValue = Value; }
    int32_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(int32_t Value) { FMaxValue = Value; }
    bool HasLimits() const { return FMinValue != 0 || FMaxValue != 0; }
    // Integral numbers and integer texts; a fraction is refused rather than rounded.
    Variant Coerce(const Variant &Value) const override;

private:
    int32_t FMinValue = 0;
    int32_t FMaxValue = 0;
};

class TAutoIncField : public TIntegerField
{
public:
    TAutoIncField(TDataSet *DataSet, int Index, const TFieldDef &Def);
};

class TLargeintField : public TNumericField
{
public:
    using TNumericField::TNumericField;
    int64_t MinValue() const { return FMinValue; }
    void SetMinValue(int64_t Value) { FMinValue = Value; }
    int64_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(int64_t Value) { FMaxValue = Value; }
    bool HasLimits() const { return FMinValue != 0 || FMaxValue != 0; }
    Variant Coerce(const Variant &Value) const override;

private:
    int64_t FMinValue = 0;
    int64_t FMaxValue = 0;
};

class TFloatField : public TNumericField
{
public:
    TFloatField(TDataSet *DataSet, int Index, const TFieldDef &Def);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value) { FMinValue = Value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value) { FMaxValue = Value; }
    // Both 0 (the default): no limit.
    bool HasLimits() const { return FMinValue != 0.0 || FMaxValue != 0.0; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Precision) { FPrecision = Precision; }
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool Currency) { FCurrency = Currency; }
    Variant Coerce(const Variant &Value) const override;

private:
    double FMinValue = 0.0;
    double FMaxValue = 0.0;
    int FPrecision = 15;
    bool FCurrency = false;
};

class TCurrencyField : public TFloatField
{
public:
    TCurrencyField(TDataSet *DataSet, int Index, const TFieldDef &Def);
    Variant Coerce(const Variant &Value) const override;
};

class TBooleanField : public TField
{
public:
    using TField::TField;
    Variant Coerce(const Variant &Value) const override;
};

class TDateTimeField : public TField
{
public:
    using TField::TField;
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Format) { FDisplayFormat = Format; }
    Variant Coerce(const Variant &Value) const override;

private:
    QString FDisplayFormat;
};

// Holds whole days: a time of day given to it is dropped.
class TDateField : public TDateTimeField
{
public:
    using TDateTimeField::TDateTimeField;
    Variant Coerce(const Variant &Value) const override;
};

// Holds times of day: a date given to it is dropped.
class TTimeField : public TDateTimeField
{
public:
    using TDateTimeField::TDateTimeField;
    Variant Coerce(const Variant &Value) const override;
};

class TBlobField : public TField
{
public:
    using TField::TField;
    Variant Coerce(const Variant &Value) const override;
};

class TMemoField : public TBlobField
{
public:
    using TBlobField::TBlobField;
    Variant Coerce(const Variant &Value) const override;
};

class TWideMemoField : public TMemoField
{
public:
    using TMemoField::TMemoField;
};
