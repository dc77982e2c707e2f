#include "KestGridSummary.h"

#include "KestAssert.h"
#include "KestCurrencyText.h"
#include "KestGridWaitCursor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Sum and average take numbers, Booleans and date-times.
bool IsSummable(const Variant &Value)
{
    return !(Value.IsEmptyOrNull() || Value.IsString() || Value.IsBytes());
}

// Minimum and maximum take every value that CompareValues orders, text included.
bool IsOrderable(const Variant &Value)
{
    return !Value.IsEmptyOrNull();
}

// Opens the controller's update bracket for the lifetime of the guard.
class TUpdateBracket
{
public:
    explicit TUpdateBracket(TKestGridSummaryHost *Host) : FHost(Host) { FHost->BeginUpdate(); }
    ~TUpdateBracket() { FHost->EndUpdate(); }
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;

private:
    TKestGridSummaryHost *FHost;
};

const TKestGridSummaryValue NoSummaryValue;

// A sum of 10,000ths as a value: a Currency while in range, else the nearest Double.
Variant AmountSum(__int128 Total)
{
    if (Total >= std::numeric_limits<int64_t>::min() && Total <= std::numeric_limits<int64_t>::max())
        return Variant(TCurrency{int64_t(Total)});
    return Variant(double(Total) / double(TCurrency::Scale));
}

// Sum + X: amounts add exactly while the sum holds only amounts, anything else as doubles.
Variant SumWith(const Variant &Sum, const Variant &X)
{
    if (X.IsCurrency() && (Sum.IsEmpty() || Sum.IsCurrency())) {
        const __int128 Total = __int128(Sum.IsEmpty() ? 0 : Sum.ToCurrency().Scaled) + X.ToCurrency().Scaled;
        return AmountSum(Total);
    }
    return Variant(Sum.ToDouble() + X.ToDouble());
}

// The exact sum of doubles. Each finite value is an integer below 2^53 times a power of
// two; the integers add into 64 limbs of 32 binary places each, so taking a value out
// again is exact and the sum is rounded once, to the double nearest to it.
class TExactSum
{
public:
    void Add(double X, int Sign)
    {
        if (!std::isfinite(X)) {
            (std::isnan(X) ? FNaNs : X > 0 ? FPlusInfinities : FMinusInfinities) += Sign;
            return;
        }
        if (X == 0)
            return;
        uint64_t Bits;
        std::memcpy(&Bits, &X, sizeof Bits);
        const int Exponent = int((Bits >> 52) & 0x7FF);
        uint64_t Mantissa = Bits & ((uint64_t(1) << 52) - 1);
        // X = Mantissa * 2^(Place - 1074)
        int Place = 0;
        if (Exponent != 0) {
            Mantissa |= uint64_t(1) << 52;
            Place = Exponent - 1;
        }
        __int128 Part = __int128(Mantissa) << (Place % 32);
        if ((Bits >> 63) != 0)
            Part = -Part;
        FLimbs[size_t(Place / 32)] += Sign > 0 ? Part : -Part;
    }

    // Adds an integer exactly, in parts that doubles hold exactly.
    void AddInteger(__int128 X)
    {
        const bool Negative = X < 0;
        unsigned __int128 Magnitude = Negative ? -static_cast<unsigned __int128>(X) : static_cast<unsigned __int128>(X);
        for (int Shift = 0; Magnitude != 0; Shift += 48, Magnitude >>= 48) {
            const double Part = std::ldexp(double(uint64_t(Magnitude & ((uint64_t(1) << 48) - 1))), Shift);
            Add(Negative ? -Part : Part, 1);
        }
    }

    double Value() const
    {
        if (FNaNs > 0 || (FPlusInfinities > 0 && FMinusInfinities > 0))
            return std::numeric_limits<double>::quiet_NaN();
        if (FPlusInfinities > 0)
            return std::numeric_limits<double>::infinity();
        if (FMinusInfinities > 0)
            return -std::numeric_limits<double>::infinity();
        // Carries into 32-bit digits (two's complement), then the magnitude.
        uint32_t Digits[Limbs + 2];
        __int128 Carry = 0;
        for (size_t K = 0; K < Limbs; ++K) {
            const __int128 V = FLimbs[K] + Carry;
            Digits[K] = uint32_t(uint64_t(V));
            Carry = V >> 32;
        }
        Digits[Limbs] = uint32_t(uint64_t(Carry));
        Carry >>= 32;
        Digits[Limbs + 1] = uint32_t(uint64_t(Carry));
        Carry >>= 32;
        const bool Negative = Carry < 0;
        if (Negative) {
            uint64_t C = 1;
            for (uint32_t &Digit : Digits) {
                const uint64_t V = uint64_t(~Digit) + C;
                Digit = uint32_t(V);
                C = V >> 32;
            }
        }
        int Top = int(Limbs) + 1;
        while (Top >= 0 && Digits[Top] == 0)
            --Top;
        if (Top < 0)
            return 0.0;
        // The leading 64 bits, with every bit below them folded into the last one: that
        // bit lies below the rounding place, so one conversion rounds as the exact value.
        unsigned __int128 High = 0;
        for (int K = Top; K >= Top - 3; --K)
            High = (High << 32) | (K >= 0 ? Digits[K] : 0u);
        bool Sticky = false;
        for (int K = Top - 4; K >= 0; --K)
            Sticky = Sticky || Digits[K] != 0;
        const uint64_t Upper = uint64_t(High >> 64);
        const int Lead = Upper != 0 ? __builtin_clzll(Upper) : 64 + __builtin_clzll(uint64_t(High));
        High <<= Lead;
        Sticky = Sticky || uint64_t(High) != 0;
        const uint64_t Leading = uint64_t(High >> 64) | uint64_t(Sticky);
        const double Result = std::ldexp(double(Leading), 32 * (Top - 3) - 1074 + 64 - Lead);
        return Negative ? -Result : Result;
    }

private:
    static constexpr size_t Limbs = 64;
    __int128 FLimbs[Limbs] = {};
    int FNaNs = 0, FPlusInfinities = 0, FMinusInfinities = 0;
};

} // namespace

Variant SummaryAverage(const TKestGridSummaryValue &Value)
{
    if (Value.Count <= 0 || Value.Value.IsEmptyOrNull())
        return Variant();
    if (Value.Value.IsCurrency())
        return Variant(CurrencyQuotient(Value.Value.ToCurrency(), Value.Count));
    return Variant(double(static_cast<long double>(Value.Value.ToDouble()) / Value.Count));
}

// --- Column values --------------------------------------------------------------------

namespace {

// The records of a calculation and which model rows they read. A column is read in
// model-row order, which walks a model's storage forward, into arrays by model row, and
// then gathered into record order: loads from scattered places overlap, where stores to
// scattered places behind each read would wait for one another.
struct TSummaryRecords
{
    TSummaryRecords(TKestGridSummaryHost &Host, int FirstRecord, int LastRecord) : First(FirstRecord)
    {
        ModelRows.reserve(size_t(std::max(LastRecord - FirstRecord + 1, 0)));
        for (int Record = FirstRecord; Record <= LastRecord; ++Record)
            ModelRows.push_back(Host.GetModelRowIndexByRecord(Record));
        Index();
    }
    // The records from record 0 on, their model rows known.
    explicit TSummaryRecords(std::span<const int> RecordRows) : First(0), ModelRows(RecordRows.begin(), RecordRows.end())
    {
        Index();
    }
    void Index()
    {
        int MaxRow = -1;
        for (const int Row : ModelRows)
            MaxRow = std::max(MaxRow, Row);
        Wanted.assign(size_t(MaxRow + 1), 0);
        bool Distinct = true;
        for (const int Row : ModelRows) {
            Distinct = Distinct && Row >= 0 && !Wanted[size_t(Row)];
            if (Row >= 0)
                Wanted[size_t(Row)] = 1;
        }
        // A model row listed twice, or a negative one, is read in record order.
        if (!Distinct) {
            Wanted.clear();
            return;
        }
        AscendingRows.reserve(ModelRows.size());
        for (size_t Row = 0; Row < Wanted.size(); ++Row)
            if (Wanted[Row])
                AscendingRows.push_back(int(Row));
    }
    bool ByModelRow() const { return !Wanted.empty(); }
    // The rows in the order they are read; the slot of the I-th is SlotOf(I).
    std::span<const int> ReadOrder() const { return ByModelRow() ? AscendingRows : ModelRows; }
    size_t SlotOf(size_t I) const { return ByModelRow() ? size_t(AscendingRows[I]) : I; }

    int First;
    std::vector<int> ModelRows;     // by record - First
    std::vector<uint8_t> Wanted;    // by model row: whether a record shows it; empty: read by record
    std::vector<int> AscendingRows; // the rows Wanted lists, when it does
};

// One binding's values in one role over a range of records, each read once: whether the
// read succeeded and which summaries take the value, the number of each value that sum
// and average take, and (for minimum and maximum) an order as exact as CompareValues's.
class TSummaryColumn
{
public:
    // Reads nothing: Add takes the values in reading order (see TSummaryRecords), then Finish.
    TSummaryColumn(TKestGridValueBinding *Binding, TModelItemDataRole Role, const TSummaryRecords &Records,
                   bool Ordered, bool Summed);
    // The I-th value read.
    void Add(size_t I, bool Read, const Variant &X);
    void Finish();
    // The summary of the records First .. Last (inclusive, inside the column's range),
    // into an empty result.
    void SummariseInto(TKestGridSummaryValue &Summary, TKestGridSummaryType Type, int First, int Last) const;
    TKestGridSummaryValue Summarise(TKestGridSummaryType Type, int First, int Last) const
    {
        TKestGridSummaryValue Summary;
        SummariseInto(Summary, Type, First, Last);
        return Summary;
    }

    TKestGridValueBinding *Binding() const { return FBinding; }
    TModelItemDataRole Role() const { return FRole; }
    bool IsOrdered() const { return FOrdered; }

private:
    // sOrderable: minimum and maximum take the value; sSummable: every summary does.
    enum TState : uint8_t { sUnread, sCounted, sOrderable, sSummable };
    enum TOrder : uint8_t { oIntegers, oDoubles, oValues };
    static constexpr int64_t MaxExactInDouble = int64_t(1) << 53;

    // Record position of the minimum (first of equals) or maximum (last of equals); -1
    // when no value was taken.
    int Extreme(bool Maximum, int First, int Last) const;
    int CompareAt(size_t L, size_t R) const;
    void AddAmount(size_t S, const Variant &X);
    // The numbers sum and average take at positions From .. To when there are at most two
    // (Count grows by how many); nullopt, Count unchanged, when there are more.
    std::optional<std::array<double, 2>> FewSummable(size_t From, size_t To, int &Count) const;

    TKestGridValueBinding *FBinding; // not owned
    TModelItemDataRole FRole;
    const TSummaryRecords &FRecords;
    int FFirst;
    bool FOrdered; // minimum or maximum is asked for
    bool FSummed;  // sum or average is asked for
    // While reading: an ordered column that is not summed needs its numbers only once a
    // value is no integer.
    bool FKeepNumbers;
    bool FAllIntegers = true, FDoubles = true;
    TOrder FOrder = oIntegers;
    // By slot while reading, then by record - FFirst. Numbers are kept when summed or
    // ordered as doubles.
    std::unique_ptr<uint8_t[]> FState;
    std::unique_ptr<double[]> FNumbers;
    std::unique_ptr<int64_t[]> FIntegers; // oIntegers
    // A summed column's values in 10,000ths, while every value summed is an amount.
    std::unique_ptr<int64_t[]> FAmounts;
    bool FAllAmounts = true;
    size_t FSlots;
    std::vector<Variant> FValues;   // oValues
};

// The values are kept by slot while reading: by model row, or by record when the records
// are read in their own order. Only the slots of records are written, and only they are
// gathered.
TSummaryColumn::TSummaryColumn(TKestGridValueBinding *Binding, TModelItemDataRole Role,
                               const TSummaryRecords &Records, bool Ordered, bool Summed)
    : FBinding(Binding), FRole(Role), FRecords(Records), FFirst(Records.First), FOrdered(Ordered), FSummed(Summed),
      FKeepNumbers(Summed)
{
    const size_t Slots = Records.ByModelRow() ? Records.Wanted.size() : Records.ModelRows.size();
    FSlots = Slots;
    FState = std::make_unique_for_overwrite<uint8_t[]>(Slots);
    FNumbers = std::make_unique_for_overwrite<double[]>(Slots);
    FIntegers = std::make_unique_for_overwrite<int64_t[]>(FOrdered ? Slots : 0);
}

void TSummaryColumn::Add(size_t I, bool Read, const Variant &X)
{
    const size_t S = FRecords.SlotOf(I);
    const bool Summable = Read && IsSummable(X);
    const bool Orderable = Read && IsOrderable(X);
    FState[S] = Summable ? sSummable : Orderable ? sOrderable : Read ? sCounted : sUnread;
    int64_t Integer = 0;
    const bool IsInteger = Orderable && FOrdered && X.ReadInteger(Integer);
    if (Orderable && FOrdered && !IsInteger && !FKeepNumbers) {
        // Every value before this one is an integer: its number is the integer's.
        for (size_t Before = 0; Before < S; ++Before)
            if (!FRecords.ByModelRow() || FRecords.Wanted[Before])
                FNumbers[Before] = FState[Before] >= sOrderable ? double(FIntegers[Before]) : 0.0;
        FKeepNumbers = true;
    }
    if (FKeepNumbers)
        FNumbers[S] = Summable ? X.ToDouble() : 0.0;
    if (Summable && FSummed && FAllAmounts)
        AddAmount(S, X);
    if (!Orderable || !FOrdered)
        return;
    FIntegers[S] = Integer;
    FAllIntegers = FAllIntegers && IsInteger;
    FDoubles = FDoubles
               && (IsInteger ? Integer <= MaxExactInDouble && Integer >= -MaxExactInDouble
                             : X.IsFloat() && !std::isnan(X.ToDouble()));
}

void TSummaryColumn::AddAmount(size_t S, const Variant &X)
{
    if (!X.IsCurrency()) {
        FAllAmounts = false;
        FAmounts.reset();
        return;
    }
    if (!FAmounts)
        FAmounts = std::make_unique<int64_t[]>(FSlots); // the slots of other rows are never summed
    FAmounts[S] = X.ToCurrency().Scaled;
}

void TSummaryColumn::Finish()
{
    if (FOrdered)
        FOrder = FAllIntegers ? oIntegers : FDoubles ? oDoubles : oValues;
    if (!FKeepNumbers)
        FNumbers.reset();
    if (!FOrdered || FOrder != oIntegers)
        FIntegers.reset();
    const size_t Count = FRecords.ModelRows.size();
    if (FRecords.ByModelRow()) {
        const auto Gather = [&](auto &BySlot) {
            if (!BySlot)
                return;
            auto ByRecord = std::make_unique_for_overwrite<std::remove_reference_t<decltype(BySlot[0])>[]>(Count);
            for (size_t I = 0; I < Count; ++I)
                ByRecord[I] = BySlot[size_t(FRecords.ModelRows[I])];
            BySlot = std::move(ByRecord);
        };
        Gather(FState);
        Gather(FNumbers);
        Gather(FIntegers);
        Gather(FAmounts);
    }
    if (!FOrdered || FOrder != oValues)
        return;
    // Mixed kinds: the values themselves, read again.
    FValues.resize(Count);
    for (size_t I = 0; I < Count; ++I)
        if (FState[I] >= sOrderable)
            FBinding->GetValue(FRecords.ModelRows[I], FRole, FValues[I]);
}

int TSummaryColumn::CompareAt(size_t L, size_t R) const
{
    switch (FOrder) {
    case oIntegers: return (FIntegers[L] > FIntegers[R]) - (FIntegers[L] < FIntegers[R]);
    case oDoubles: return (FNumbers[L] > FNumbers[R]) - (FNumbers[L] < FNumbers[R]);
    default: return CompareValues(FValues[L], FValues[R], false, false);
    }
}

int TSummaryColumn::Extreme(bool Maximum, int First, int Last) const
{
    int Best = -1;
    for (size_t I = size_t(First - FFirst); I <= size_t(Last - FFirst); ++I) {
        if (FState[I] < sOrderable)
            continue;
        if (Best < 0) {
            Best = int(I);
            continue;
        }
        const int Result = CompareAt(I, size_t(Best));
        if (Maximum ? Result >= 0 : Result < 0)
            Best = int(I);
    }
    return Best < 0 ? -1 : Best + FFirst;
}

std::optional<std::array<double, 2>> TSummaryColumn::FewSummable(size_t From, size_t To, int &Count) const
{
    std::array<double, 2> Few{};
    int Found = 0;
    for (size_t I = From; I <= To; ++I)
        if (FState[I] == sSummable) {
            if (Found == 2)
                return std::nullopt;
            Few[size_t(Found++)] = FNumbers[I];
        }
    Count += Found;
    return Few;
}

void TSummaryColumn::SummariseInto(TKestGridSummaryValue &Summary, TKestGridSummaryType Type, int First, int Last) const
{
    Summary.SummaryType = Type;
    Summary.Role = FRole;
    if (Last < First)
        return;
    const size_t From = size_t(First - FFirst), To = size_t(Last - FFirst);
    switch (Type) {
    case SummarySum:
    case SummaryAvg: {
        const auto Total = [&](auto Sum, const auto &Values) {
            for (size_t I = From; I <= To; ++I)
                if (FState[I] == sSummable) {
                    Sum += Values[I];
                    ++Summary.Count;
                }
            return Sum;
        };
        // Amounts add exactly, every other number as a double.
        if (FAmounts) {
            const __int128 Sum = Total(__int128(0), FAmounts);
            if (Summary.Count > 0)
                Summary.Value = AmountSum(Sum);
        } else if (const auto Few = FewSummable(From, To, Summary.Count)) {
            // One or two numbers: IEEE addition rounds their sum once, as the exact sum
            // does; adding +0.0 turns a sum of negative zeros into the exact sum's +0.
            if (Summary.Count > 0)
                Summary.Value = (Summary.Count == 1 ? (*Few)[0] : (*Few)[0] + (*Few)[1]) + 0.0;
        } else {
            TExactSum Sum;
            for (size_t I = From; I <= To; ++I)
                if (FState[I] == sSummable) {
                    Sum.Add(FNumbers[I], 1);
                    ++Summary.Count;
                }
            if (Summary.Count > 0)
                Summary.Value = Sum.Value();
        }
        break;
    }
    case SummaryMin:
    case SummaryMax: {
        KEST_ASSERT(FOrdered);
        const int Record = Extreme(Type == SummaryMax, First, Last);
        if (Record < 0)
            break;
        for (size_t I = From; I <= To; ++I)
            Summary.Count += FState[I] >= sOrderable;
        if (FOrder == oValues)
            Summary.Value = FValues[size_t(Record - FFirst)];
        else
            FBinding->GetValue(FRecords.ModelRows[size_t(Record - FFirst)], FRole, Summary.Value);
        break;
    }
    case SummaryCount:
        for (size_t I = From; I <= To; ++I)
            Summary.Count += FState[I] != sUnread;
        if (Summary.Count > 0)
            Summary.Value = Summary.Count;
        break;
    default: KEST_ASSERT(false);
    }
}

// The columns a calculation reads, each (binding, role) once.
class TSummaryColumns
{
public:
    TSummaryColumns(TKestGridSummaryHost &Host, int FirstRecord, int LastRecord)
        : FHost(Host), FFirst(FirstRecord), FLast(LastRecord)
    {
    }
    // Over every record, whose model rows RecordRows lists in record order.
    TSummaryColumns(TKestGridSummaryHost &Host, std::span<const int> RecordRows)
        : FHost(Host), FFirst(0), FLast(int(RecordRows.size()) - 1),
          FRecords(std::make_unique<TSummaryRecords>(RecordRows))
    {
    }
    // Before the first Get: the columns asked for, and which of them for minimum or
    // maximum, and for sum or average.
    void Need(TKestGridValueBinding *Binding, TModelItemDataRole Role, TKestGridSummaryType Type)
    {
        if (std::find(FNeeded.begin(), FNeeded.end(), TColumnKey(Binding, Role)) == FNeeded.end())
            FNeeded.push_back({Binding, Role});
        if (Type == SummaryMin || Type == SummaryMax)
            FOrdered.push_back({Binding, Role});
        if (Type == SummarySum || Type == SummaryAvg)
            FSummed.push_back({Binding, Role});
    }
    // The first Get reads every column needed, all in one pass over the records: a
    // calculation without settings reads nothing.
    const TSummaryColumn &Get(TKestGridValueBinding *Binding, TModelItemDataRole Role)
    {
        if (FColumns.empty())
            Read(FNeeded);
        if (const TSummaryColumn *Column = Find(Binding, Role))
            return *Column;
        Read({{Binding, Role}});
        return *FColumns.back();
    }

private:
    using TColumnKey = std::pair<TKestGridValueBinding *, TModelItemDataRole>;

    const TSummaryColumn *Find(TKestGridValueBinding *Binding, TModelItemDataRole Role) const
    {
        for (const auto &Column : FColumns)
            if (Column->Binding() == Binding && Column->Role() == Role)
                return Column.get();
        return nullptr;
    }
    void Read(const std::vector<TColumnKey> &Keys)
    {
        const auto Listed = [](const std::vector<TColumnKey> &List, const TColumnKey &Key) {
            return std::find(List.begin(), List.end(), Key) != List.end();
        };
        if (!FRecords)
            FRecords = std::make_unique<TSummaryRecords>(FHost, FFirst, FLast);
        const size_t First = FColumns.size();
        std::vector<TKestGridColumnRead> Columns;
        for (const TColumnKey &Key : Keys) {
            FColumns.push_back(std::make_unique<TSummaryColumn>(Key.first, Key.second, *FRecords,
                                                                Listed(FOrdered, Key), Listed(FSummed, Key)));
            Columns.push_back({Key.first, Key.second});
        }
        ReadColumnValues(Columns, FRecords->ReadOrder(), [&](size_t Column, size_t I, bool Read, const Variant &X) {
            FColumns[First + Column]->Add(I, Read, X);
        });
        for (size_t C = First; C < FColumns.size(); ++C)
            FColumns[C]->Finish();
    }

    TKestGridSummaryHost &FHost;
    int FFirst, FLast;
    std::unique_ptr<TSummaryRecords> FRecords;
    std::vector<TColumnKey> FNeeded, FOrdered, FSummed;
    std::vector<std::unique_ptr<TSummaryColumn>> FColumns;
};

} // namespace

// --- Calculator ------------------------------------------------------------------------

void TKestGridSummaryCalculator::Start(TKestGridValueBinding *DataBinding, TModelItemDataRole Role,
                                       TKestGridSummaryType SummaryType)
{
    for (const TAccumulator &Accumulator : FColumnValuesHash)
        KEST_ASSERT(Accumulator.DataBinding != DataBinding);
    TAccumulator Accumulator{DataBinding, {}};
    Accumulator.Value.SummaryType = SummaryType;
    Accumulator.Value.Role = Role;
    FColumnValuesHash.push_back(std::move(Accumulator));
}

void TKestGridSummaryCalculator::Accumulate(TKestGridSummaryValue &Summary, const Variant &X)
{
    switch (Summary.SummaryType) {
    case SummarySum:
    case SummaryAvg:
        if (!IsSummable(X))
            return;
        Summary.Value = SumWith(Summary.Value, X);
        break;
    case SummaryMin:
        if (!IsOrderable(X))
            return;
        if (Summary.Value.IsEmpty() || CompareValues(X, Summary.Value, false, false) < 0)
            Summary.Value = X;
        break;
    case SummaryMax:
        if (!IsOrderable(X))
            return;
        if (Summary.Value.IsEmpty() || CompareValues(X, Summary.Value, false, false) >= 0)
            Summary.Value = X;
        break;
    case SummaryCount: Summary.Value = Summary.Value.ToInteger() + 1; break;
    default: KEST_ASSERT(false);
    }
    ++Summary.Count;
}

void TKestGridSummaryCalculator::Calculate(int FirstRecord, int SecondRecord)
{
    for (TAccumulator &Accumulator : FColumnValuesHash) {
        for (int Record = FirstRecord; Record <= SecondRecord; ++Record) {
            Variant X;
            if (Accumulator.DataBinding->GetValue(FController->GetModelRowIndexByRecord(Record),
                                                  Accumulator.Value.Role, X))
                Accumulate(Accumulator.Value, X);
        }
    }
}

TKestGridSummaryValue TKestGridSummaryCalculator::Stop(TKestGridValueBinding *DataBinding) const
{
    for (const TAccumulator &Accumulator : FColumnValuesHash)
        if (Accumulator.DataBinding == DataBinding)
            return Accumulator.Value;
    throw std::out_of_range("Item not found: no summary was started for the column");
}

// --- Settings --------------------------------------------------------------------------

TKestGridSummary::TKestGridSummary(TKestGridSummaryHost *Controller) : FController(Controller)
{
    KEST_ASSERT(Controller);
}

void TKestGridSummary::SetFooterSetting(TKestGridValueBinding *DataBinding, TModelItemDataRole Role,
                                        TKestGridSummaryType SummaryType)
{
    const TUpdateBracket Bracket(FController);
    const auto Found = std::find_if(FFooterSummaryMap.begin(), FFooterSummaryMap.end(),
                                    [&](const auto &Setting) { return Setting->GetDataBinding() == DataBinding; });
    if (SummaryType == SummaryNone) {
        if (Found == FFooterSummaryMap.end())
            return;
        FFooterSummaryMap.erase(Found);
    } else {
        auto Setting = std::make_unique<TKestGridSummarySetting>(DataBinding, Role, SummaryType);
        if (Found != FFooterSummaryMap.end())
            *Found = std::move(Setting);
        else
            FFooterSummaryMap.push_back(std::move(Setting));
    }
    MarkChanged(-1);
}

void TKestGridSummary::SetGroupSetting(TKestGridValueBinding *GroupDataBinding, TKestGridValueBinding *DataBinding,
                                       TModelItemDataRole Role, TKestGridSummaryType SummaryType)
{
    const TUpdateBracket Bracket(FController);
    auto Grouping = std::find_if(FGroupSummaryMap.begin(), FGroupSummaryMap.end(),
                                 [&](const TGroupSettings &Entry) { return Entry.GroupDataBinding == GroupDataBinding; });
    if (GroupDataBinding || SummaryType != SummaryNone) {
        if (Grouping == FGroupSummaryMap.end())
            Grouping = FGroupSummaryMap.insert(FGroupSummaryMap.end(), TGroupSettings{GroupDataBinding, {}});
        auto Setting = std::make_unique<TKestGridSummaryGroupSetting>(GroupDataBinding, DataBinding, Role,
                                                                      SummaryType, FooterPlace);
        auto &Settings = Grouping->Settings;
        const auto Found = std::find_if(Settings.begin(), Settings.end(),
                                        [&](const auto &S) { return S->GetDataBinding() == DataBinding; });
        if (Found != Settings.end())
            *Found = std::move(Setting);
        else
            Settings.push_back(std::move(Setting));
        MarkChanged(-1);
        return;
    }
    if (Grouping == FGroupSummaryMap.end())
        return;
    auto &Settings = Grouping->Settings;
    const auto Found = std::find_if(Settings.begin(), Settings.end(),
                                    [&](const auto &S) { return S->GetDataBinding() == DataBinding; });
    if (Found == Settings.end())
        return;
    Settings.erase(Found);
    if (Settings.empty())
        FGroupSummaryMap.erase(Grouping);
    MarkChanged(-1);
}

const TKestGridSummary::TGroupSettings *TKestGridSummary::FindGrouping(
    const TKestGridValueBinding *GroupDataBinding) const
{
    for (const TGroupSettings &Entry : FGroupSummaryMap)
        if (Entry.GroupDataBinding == GroupDataBinding)
            return &Entry;
    return nullptr;
}

int TKestGridSummary::GetGroupSettingsCount(const TKestGridValueBinding *GroupDataBinding) const
{
    const TGroupSettings *Grouping = FindGrouping(GroupDataBinding);
    return Grouping ? int(Grouping->Settings.size()) : 0;
}

TKestGridSummaryGroupSetting *TKestGridSummary::GetGroupSetting(const TKestGridValueBinding *GroupDataBinding,
                                                                int Index) const
{
    const TGroupSettings *Grouping = FindGrouping(GroupDataBinding);
    KEST_ASSERT(Grouping);
    return Grouping->Settings.at(size_t(Index)).get();
}

bool TKestGridSummary::HasGroupSummaries() const
{
    return std::any_of(FGroupSummaryMap.begin(), FGroupSummaryMap.end(), [](const TGroupSettings &Grouping) {
        return std::any_of(Grouping.Settings.begin(), Grouping.Settings.end(),
                           [](const auto &Setting) { return Setting->GetSummaryType() != SummaryNone; });
    });
}

void TKestGridSummary::GetGroupSummarySettings(const TKestGridValueBinding *GroupDataBinding,
                                               std::vector<TKestGridSummaryGroupSetting *> &Settings) const
{
    Settings.clear();
    const auto Has = [&](const TKestGridValueBinding *Binding) {
        return std::any_of(Settings.begin(), Settings.end(),
                           [&](const TKestGridSummaryGroupSetting *S) { return S->GetDataBinding() == Binding; });
    };
    if (const TGroupSettings *Own = FindGrouping(GroupDataBinding)) {
        for (const auto &Setting : Own->Settings) {
            KEST_ASSERT(!Has(Setting->GetDataBinding()));
            Settings.push_back(Setting.get());
        }
    }
    if (const TGroupSettings *Defaults = GroupDataBinding ? FindGrouping(nullptr) : nullptr)
        for (const auto &Setting : Defaults->Settings)
            if (!Has(Setting->GetDataBinding()))
                Settings.push_back(Setting.get());
    std::erase_if(Settings, [](const TKestGridSummaryGroupSetting *S) { return S->GetSummaryType() == SummaryNone; });
}

// --- Footer cache --------------------------------------------------------------------

// One summarised column's values by model row, as kinds and numbers, and its totals over
// the records the footer covers. A row keeps one 64-bit slot: the integer or the amount
// in 10,000ths where its state says so (its number follows from it exactly), else the
// bits of its number.
class TKestGridSummary::TFooterColumn
{
public:
    enum : uint8_t {
        fCached = 1,
        fRead = 2,
        fOrderable = 4,
        fSummable = 8,
        fInteger = 16, // the slot holds the integer
        fAmount = 32,  // the slot holds the amount in 10,000ths
        fExact = 64,   // an order as exact as CompareValues's: an integer within 2^53 or a float
        fRecord = 128, // a record the totals hold
    };
    enum TMode { mIntegers, mDoubles, mValues };

    TFooterColumn(TKestGridValueBinding *Binding, TModelItemDataRole Role)
        : FBinding(Binding), FRole(Role), FColumn(Binding->GetColumn())
    {
    }

    TKestGridValueBinding *Binding() const { return FBinding; }
    // The model column the cache holds, which its binding may since have left.
    int Column() const { return FColumn; }
    TModelItemDataRole Role() const { return FRole; }
    void Need(TKestGridSummaryType Type)
    {
        FOrdered = FOrdered || Type == SummaryMin || Type == SummaryMax;
        const bool Summed = Type == SummarySum || Type == SummaryAvg;
        // Totals taken without the sum are taken again.
        FStale = FStale || (Summed && !FSummed);
        FSummed = FSummed || Summed;
    }
    // The totals lack what a new setting needs.
    bool IsStale() const { return FStale; }

    // The totals over the records Records (model rows in record order); rows not cached
    // yet are read first, in model-row order. A negative row is no value read; a row
    // listed twice counts twice.
    void Total(const std::vector<int> &Records)
    {
        size_t Rows = 0;
        for (const int Row : Records)
            Rows = std::max(Rows, size_t(std::max(Row, -1) + 1));
        Ensure(Rows);
        for (uint8_t &State : FState)
            State &= uint8_t(~fRecord);
        FDuplicates = false;
        for (const int Row : Records)
            if (Row >= 0) {
                FDuplicates = FDuplicates || (FState[size_t(Row)] & fRecord);
                FState[size_t(Row)] |= fRecord;
            }
        // The rows not cached yet, read a chunk at a time in model-row order.
        TUnreadReader Reader;
        std::vector<int> Unread;
        Unread.reserve(TKestModelValueRefs::ChunkRows);
        for (size_t Row = 0; Row < FState.size(); ++Row) {
            if ((FState[Row] & (fRecord | fCached)) != fRecord)
                continue;
            Unread.push_back(int(Row));
            if (Unread.size() == TKestModelValueRefs::ChunkRows) {
                ReadUnread(Reader, Unread);
                Unread.clear();
            }
        }
        ReadUnread(Reader, Unread);
        FStale = false;
        FSum = TExactSum();
        FIntegerSum = 0;
        FAmounts = 0;
        FSummable = FNonAmounts = FRead = FOrderable = FNonIntegers = FNonExact = 0;
        // The totals do not depend on the order: rows are taken in their own, which walks
        // the cache forward.
        if (FDuplicates) {
            for (const int Row : Records)
                if (Row >= 0)
                    Take(size_t(Row), 1);
        } else {
            for (size_t Row = 0; Row < FState.size(); ++Row)
                if (FState[Row] & fRecord)
                    Take(Row, 1);
        }
        FindExtremes(Records);
    }

    enum TChange { cDone, cExtremes, cTotal };
    // A changed cell of a record or of another row: cExtremes when the extremes need a
    // pass over the records (see FindExtremes), cTotal when the totals do.
    TChange Change(int Row)
    {
        if (Row < 0)
            return cDone;
        if (size_t(Row) >= FState.size() || !(FState[size_t(Row)] & fRecord)) {
            if (size_t(Row) < FState.size())
                FState[size_t(Row)] = 0; // read again once it is a record
            return cDone;
        }
        Variant X;
        const bool Read = FBinding->GetValue(Row, FRole, X);
        if (FDuplicates) {
            Store(Row, Read, X);
            return cTotal;
        }
        const TMode Before = Mode();
        const bool WasOrderable = FState[size_t(Row)] & fOrderable;
        Take(size_t(Row), -1);
        Store(Row, Read, X);
        Take(size_t(Row), 1);
        if (!FOrdered)
            return cDone;
        if (Mode() != Before || Mode() == mValues)
            return cExtremes;
        const bool IsOrderable = FState[size_t(Row)] & fOrderable;
        for (int *Extreme : {&FMinRow, &FMaxRow}) {
            if (WasOrderable && *Extreme == Row)
                return cExtremes; // the old value was the extreme
            if (!IsOrderable)
                continue;
            if (*Extreme < 0) {
                *Extreme = Row;
                continue;
            }
            const int Order = Compare(size_t(Row), size_t(*Extreme));
            if (Order == 0)
                return cExtremes; // a tie: the record order decides
            if (Extreme == &FMinRow ? Order < 0 : Order > 0)
                *Extreme = Row;
        }
        return cDone;
    }

    // Minimum (first of equals) and maximum (last of equals) in record order, over the
    // cached numbers; in value mode nothing (the caller reads the model). The extreme
    // numbers are found walking the cache forward; only ties need the record order.
    void FindExtremes(const std::vector<int> &Records)
    {
        FMinRow = FMaxRow = -1;
        if (!FOrdered || Mode() == mValues)
            return;
        int MinTies = 0, MaxTies = 0;
        for (size_t Row = 0; Row < FState.size(); ++Row) {
            if ((FState[Row] & (fRecord | fOrderable)) != (fRecord | fOrderable))
                continue;
            if (FMinRow < 0) {
                FMinRow = FMaxRow = int(Row);
                MinTies = MaxTies = 1;
                continue;
            }
            const int ToMin = Compare(Row, size_t(FMinRow)), ToMax = Compare(Row, size_t(FMaxRow));
            if (ToMin < 0)
                FMinRow = int(Row), MinTies = 1;
            else if (ToMin == 0)
                ++MinTies;
            if (ToMax > 0)
                FMaxRow = int(Row), MaxTies = 1;
            else if (ToMax == 0)
                ++MaxTies;
        }
        if (MinTies > 1 || FDuplicates) {
            const int Value = FMinRow;
            for (const int Row : Records)
                if (Row >= 0 && (FState[size_t(Row)] & fOrderable) && Compare(size_t(Row), size_t(Value)) == 0) {
                    FMinRow = Row;
                    break;
                }
        }
        if (MaxTies > 1 || FDuplicates) {
            const int Value = FMaxRow;
            for (auto Row = Records.rbegin(); Row != Records.rend(); ++Row)
                if (*Row >= 0 && (FState[size_t(*Row)] & fOrderable) && Compare(size_t(*Row), size_t(Value)) == 0) {
                    FMaxRow = *Row;
                    break;
                }
        }
    }

    TMode Mode() const { return FNonIntegers == 0 ? mIntegers : FNonExact == 0 ? mDoubles : mValues; }

    // The result of a summary but minimum and maximum in value mode.
    TKestGridSummaryValue Result(TKestGridSummaryType Type) const
    {
        TKestGridSummaryValue Summary;
        Summary.SummaryType = Type;
        Summary.Role = FRole;
        switch (Type) {
        case SummarySum:
        case SummaryAvg:
            KEST_ASSERT(FSummed);
            Summary.Count = FSummable;
            if (FSummable > 0)
                Summary.Value = FNonAmounts == 0 ? AmountSum(FAmounts) : Variant(SumValue());
            break;
        case SummaryCount:
            Summary.Count = FRead;
            if (FRead > 0)
                Summary.Value = FRead;
            break;
        case SummaryMin:
        case SummaryMax: {
            KEST_ASSERT(Mode() != mValues);
            const int Row = Type == SummaryMin ? FMinRow : FMaxRow;
            if (Row < 0)
                break;
            Summary.Count = FOrderable;
            FBinding->GetValue(Row, FRole, Summary.Value);
            break;
        }
        default: KEST_ASSERT(false);
        }
        return Summary;
    }

    void RowsInserted(int StartRow, int EndRow)
    {
        if (size_t(StartRow) > FState.size())
            return;
        const size_t Count = size_t(EndRow - StartRow + 1);
        FState.insert(FState.begin() + StartRow, Count, uint8_t(0));
        FSlots.insert(FSlots.begin() + StartRow, Count, int64_t(0));
    }
    void RowsRemoved(int StartRow, int EndRow)
    {
        if (size_t(StartRow) >= FState.size())
            return;
        const size_t End = std::min(FState.size(), size_t(EndRow) + 1);
        FState.erase(FState.begin() + StartRow, FState.begin() + ptrdiff_t(End));
        FSlots.erase(FSlots.begin() + StartRow, FSlots.begin() + ptrdiff_t(End));
    }

private:
    // A column of integers or of texts is read without a variant per cell where the
    // model offers it; any other through the values. The reads go chunk by chunk, so that
    // a pass costs no buffer for every row, and a chunk the typed reads refuse is read
    // through its values. A model without typed reads refuses the first chunk and is not
    // asked again.
    struct TUnreadReader
    {
        std::vector<int64_t> Integers;
        std::vector<const QString *> Texts;
        TKestModelValueRefs Refs; // one set of buffers for every chunk
        bool TryIntegers = true, TryTexts = true, First = true;
    };
    void ReadUnread(TUnreadReader &Reader, std::span<const int> Part)
    {
        if (Part.empty())
            return;
        const bool First = std::exchange(Reader.First, false);
        if (Reader.TryIntegers) {
            Reader.Integers.resize(Part.size());
            if (FBinding->ReadIntegers(Part, FRole, Reader.Integers)) {
                StoreIntegers(Part, Reader.Integers);
                return;
            }
            Reader.TryIntegers = !First;
        }
        if (Reader.TryTexts) {
            Reader.Texts.resize(Part.size());
            if (FBinding->ReadTexts(Part, FRole, Reader.Texts)) {
                for (const int Row : Part)
                    FState[size_t(Row)] = uint8_t((FState[size_t(Row)] & fRecord) | fCached | fRead | fOrderable);
                return;
            }
            Reader.TryTexts = !First;
        }
        FBinding->GetValueRefs(Part, FRole, Reader.Refs);
        Reader.Refs.Prefetch();
        for (size_t I = 0; I < Part.size(); ++I)
            Store(Part[I], Reader.Refs.IsRead(I), Reader.Refs.Value(I));
    }
    void StoreIntegers(std::span<const int> Rows, std::span<const int64_t> Integers)
    {
        for (size_t I = 0; I < Rows.size(); ++I) {
            const size_t R = size_t(Rows[I]);
            const int64_t Integer = Integers[I];
            const bool Exact = Integer <= MaxExactInDouble && Integer >= -MaxExactInDouble;
            FState[R] = uint8_t((FState[R] & fRecord) | fCached | fRead | fOrderable | fSummable | fInteger
                                | (Exact ? fExact : 0));
            FSlots[R] = Integer;
        }
    }

    void Ensure(size_t Rows)
    {
        if (FState.size() >= Rows)
            return;
        FState.resize(Rows, 0);
        FSlots.resize(Rows);
    }

    void Store(int Row, bool Read, const Variant &X)
    {
        const size_t R = size_t(Row);
        uint8_t State = uint8_t(fCached | (FState[R] & fRecord));
        if (Read) {
            State |= fRead;
            if (IsOrderable(X))
                State |= fOrderable;
            if (IsSummable(X)) {
                State |= fSummable;
                if (X.IsCurrency()) {
                    State |= fAmount;
                    FSlots[R] = X.ToCurrency().Scaled;
                } else {
                    FSlots[R] = std::bit_cast<int64_t>(X.ToDouble());
                }
            }
            int64_t Integer = 0;
            if ((State & fOrderable) && X.ReadInteger(Integer)) {
                State |= fInteger;
                FSlots[R] = Integer;
                if (Integer <= MaxExactInDouble && Integer >= -MaxExactInDouble)
                    State |= fExact;
            } else if ((State & fOrderable) && X.IsFloat() && !std::isnan(X.ToDouble())) {
                State |= fExact;
            }
        }
        FState[R] = State;
    }

    // Adds (Sign 1) or takes out (-1) the cached value of Row.
    void Take(size_t Row, int Sign)
    {
        const uint8_t State = FState[Row];
        if (State & fRead)
            FRead += Sign;
        if (State & fSummable) {
            FSummable += Sign;
            // Only a summed column sums; integers a double holds exactly add as integers,
            // which is the same exact sum.
            if (FSummed) {
                if ((State & (fInteger | fExact)) == (fInteger | fExact))
                    FIntegerSum += Sign > 0 ? FSlots[Row] : -FSlots[Row];
                else
                    FSum.Add(Number(Row), Sign);
            }
            if (State & fAmount)
                FAmounts += Sign > 0 ? __int128(FSlots[Row]) : -__int128(FSlots[Row]);
            else
                FNonAmounts += Sign;
        }
        if (State & fOrderable) {
            FOrderable += Sign;
            if (!(State & fInteger))
                FNonIntegers += Sign;
            if (!(State & fExact))
                FNonExact += Sign;
        }
    }

    int Compare(size_t L, size_t R) const
    {
        if (Mode() == mIntegers)
            return (FSlots[L] > FSlots[R]) - (FSlots[L] < FSlots[R]);
        const double Left = Number(L), Right = Number(R);
        return (Left > Right) - (Left < Right);
    }

    // The number of a summable row, as Variant::ToDouble gives it.
    double Number(size_t Row) const
    {
        const uint8_t State = FState[Row];
        if (State & fInteger)
            return double(FSlots[Row]);
        if (State & fAmount)
            return TCurrency{FSlots[Row]}.ToDouble();
        return std::bit_cast<double>(FSlots[Row]);
    }

    static constexpr int64_t MaxExactInDouble = int64_t(1) << 53;

    TKestGridValueBinding *FBinding; // not owned
    TModelItemDataRole FRole;
    int FColumn;
    bool FOrdered = false;
    std::vector<uint8_t> FState; // by model row
    // The exact sum of the summable values but integers within 2^53, and those apart.
    double SumValue() const
    {
        TExactSum Sum = FSum;
        Sum.AddInteger(FIntegerSum);
        return Sum.Value();
    }

    // Allocates without filling: a slot is written before its state lets it be read, and
    // the pages of slots never written (a column of texts) are never touched.
    template <typename T>
    struct TUnfilledAllocator : std::allocator<T>
    {
        template <typename U>
        struct rebind
        {
            using other = TUnfilledAllocator<U>;
        };
        TUnfilledAllocator() = default;
        template <typename U>
        TUnfilledAllocator(const TUnfilledAllocator<U> &) noexcept
        {
        }
        template <typename U>
        void construct(U *Place) noexcept
        {
            ::new (static_cast<void *>(Place)) U;
        }
        template <typename U, typename... TArgs>
        void construct(U *Place, TArgs &&...Args)
        {
            ::new (static_cast<void *>(Place)) U(std::forward<TArgs>(Args)...);
        }
    };
    std::vector<int64_t, TUnfilledAllocator<int64_t>> FSlots;
    bool FSummed = false; // sum or average is asked for
    bool FStale = false;
    TExactSum FSum;
    __int128 FIntegerSum = 0;
    __int128 FAmounts = 0;
    int FSummable = 0, FNonAmounts = 0, FRead = 0, FOrderable = 0, FNonIntegers = 0, FNonExact = 0;
    int FMinRow = -1, FMaxRow = -1;
    bool FDuplicates = false; // a model row is listed as more than one record
};

TKestGridSummary::~TKestGridSummary() = default;

// --- Calculation -----------------------------------------------------------------------

void TKestGridSummary::ReadRecords(std::vector<int> &Records) const
{
    const int Count = std::max(FController->GetRecordCount(), 0);
    Records.resize(size_t(Count));
    for (int Record = 0; Record < Count; ++Record)
        Records[size_t(Record)] = FController->GetModelRowIndexByRecord(Record);
}

TKestGridSummary::TFooterColumn *TKestGridSummary::FindFooterColumn(TKestGridValueBinding *Binding,
                                                                    TModelItemDataRole Role) const
{
    for (const auto &Column : FFooterColumns)
        if (Column->Binding() == Binding && Column->Role() == Role)
            return Column.get();
    return nullptr;
}

void TKestGridSummary::Calculate()
{
    if (!FChanged)
        return;
    FChanged = false;
    const TKestGridWaitCursor Cursor(FController->ShowWaitCursor());
    FResultColumnCount = std::max(FController->GetModelColumnCount(), 0);
    // The records are read when they may be others than the last calculation's, and only
    // when a summary covers them: a filtered or regrouped grid without summaries reads none.
    std::vector<int> Records;
    const bool Covered = !FFooterSummaryMap.empty() || !FGroupResults.empty() || HasGroupSummaries();
    const bool RecordsRead =
        Covered && (FRecordsMayChange || FFooterFull || !FFooterFullColumns.empty() || FGroupsFull);
    if (RecordsRead)
        ReadRecords(Records);
    const bool FooterChanged = FFooterFull || !FFooterFullColumns.empty() || !FChangedCells.empty()
                               || (RecordsRead && Records != FFooterRecords);
    if (FooterChanged)
        CalculateFooter(RecordsRead ? &Records : nullptr);
    // The last use of the records: the groups keep them.
    const bool Grouped = (FGroupsFull || FRecordsMayChange) && CalculateGroups(std::move(Records));
    FFooterFull = false;
    FFooterFullColumns.clear();
    FChangedCells.clear();
    FRecordsMayChange = false;
    FGroupsFull = false;
    if (((FooterChanged && !FFooterSummaryMap.empty()) || Grouped) && OnCalculate)
        OnCalculate(this);
}

// Records nullptr: the records of the last calculation.
void TKestGridSummary::CalculateFooter(const std::vector<int> *Records)
{
    // The cached columns the settings use, each once; a full calculation reads them anew.
    std::vector<std::unique_ptr<TFooterColumn>> Columns;
    std::vector<const TFooterColumn *> Touched;
    for (const auto &Setting : FFooterSummaryMap) {
        TKestGridValueBinding *Binding = Setting->GetDataBinding();
        const auto Same = [&](const auto &Column) {
            return Column && Column->Binding() == Binding && Column->Role() == Setting->GetRole();
        };
        auto Found = std::find_if(Columns.begin(), Columns.end(), Same);
        if (Found == Columns.end()) {
            const bool Again = FFooterFull || std::find(FFooterFullColumns.begin(), FFooterFullColumns.end(),
                                                        Binding->GetColumn()) != FFooterFullColumns.end();
            auto Kept = std::find_if(FFooterColumns.begin(), FFooterColumns.end(), Same);
            if (Kept != FFooterColumns.end() && !Again && (*Kept)->Column() == Binding->GetColumn()) {
                Columns.push_back(std::move(*Kept));
            } else {
                Columns.push_back(std::make_unique<TFooterColumn>(Binding, Setting->GetRole()));
                Touched.push_back(Columns.back().get());
            }
            Found = Columns.end() - 1;
        }
        (*Found)->Need(Setting->GetSummaryType());
    }
    FFooterColumns = std::move(Columns);
    const bool SameRecords = !Records || *Records == FFooterRecords;
    const std::vector<int> &Shown = Records ? *Records : FFooterRecords;
    for (const auto &Column : FFooterColumns) {
        const bool New = std::find(Touched.begin(), Touched.end(), Column.get()) != Touched.end();
        bool Changed = New || Column->IsStale(), Pass = false, Again = Column->IsStale();
        for (const auto &[ModelColumn, Row] : FChangedCells)
            if (Column->Binding()->GetColumn() == ModelColumn && !New) {
                // With other records only the cache takes the value; the totals follow.
                const TFooterColumn::TChange Change = Column->Change(Row);
                Pass = Pass || Change == TFooterColumn::cExtremes;
                Again = Again || Change == TFooterColumn::cTotal;
                Changed = true;
            }
        if (New || !SameRecords || Again)
            Column->Total(Shown);
        else if (Pass)
            Column->FindExtremes(Shown);
        if ((Changed || !SameRecords) && !New)
            Touched.push_back(Column.get());
    }
    if (Records)
        FFooterRecords = *Records;

    // Results anew for the columns touched; a setting of an untouched column keeps its own.
    if (FFooterResults.size() != size_t(FResultColumnCount) || FFooterFull)
        FFooterResults.assign(size_t(FResultColumnCount), TKestGridSummaryValue());
    std::unique_ptr<TSummaryColumns> ValueColumns; // minimum and maximum over mixed kinds
    const int Last = int(FFooterRecords.size()) - 1;
    std::vector<bool> Set(size_t(FResultColumnCount), false);
    for (const auto &Setting : FFooterSummaryMap) {
        const int Column = Setting->GetDataBinding()->GetColumn();
        if (Column < 0 || Column >= FResultColumnCount)
            continue;
        Set[size_t(Column)] = true;
        const TFooterColumn *Cached = FindFooterColumn(Setting->GetDataBinding(), Setting->GetRole());
        if (std::find(Touched.begin(), Touched.end(), Cached) == Touched.end())
            continue;
        const TKestGridSummaryType Type = Setting->GetSummaryType();
        if ((Type == SummaryMin || Type == SummaryMax) && Cached->Mode() == TFooterColumn::mValues) {
            if (!ValueColumns) {
                ValueColumns = std::make_unique<TSummaryColumns>(*FController, 0, Last);
                for (const auto &Other : FFooterSummaryMap)
                    if (Other->GetSummaryType() == SummaryMin || Other->GetSummaryType() == SummaryMax)
                        ValueColumns->Need(Other->GetDataBinding(), Other->GetRole(), Other->GetSummaryType());
            }
            FFooterResults[size_t(Column)] =
                ValueColumns->Get(Setting->GetDataBinding(), Setting->GetRole()).Summarise(Type, 0, Last);
        } else {
            FFooterResults[size_t(Column)] = Cached->Result(Type);
        }
    }
    for (size_t Column = 0; Column < Set.size(); ++Column)
        if (!Set[Column])
            FFooterResults[Column] = TKestGridSummaryValue();
}

// The groups' results anew when the groups, their records or a column they use changed.
bool TKestGridSummary::CalculateGroups(std::vector<int> &&Records)
{
    const TKestGridSortColumnRules &Rules = FController->GetSortRules();
    std::vector<std::vector<TKestGridSummaryGroupSetting *>> LevelSettings(size_t(Rules.GetGroupRulesCount()));
    bool Any = false;
    for (size_t Level = 0; Level < LevelSettings.size(); ++Level) {
        GetGroupSummarySettings(Rules.GetGroupRule(int(Level))->DataBinding, LevelSettings[Level]);
        Any = Any || !LevelSettings[Level].empty();
    }
    if (!Any) {
        const bool Had = !FGroupResults.empty();
        FGroupResults = {};
        FGroupSlots.clear();
        FGroupSlotCount = 0;
        FGroupRanges = {};
        FGroupRecords = {};
        return Had;
    }
    std::vector<TKestGridSummaryGroup> Ranges;
    FController->GetSummaryGroups(Ranges);
    const auto SameRange = [](const TKestGridSummaryGroup &L, const TKestGridSummaryGroup &R) {
        return L.DataBinding == R.DataBinding && L.Index == R.Index && L.FirstRecord == R.FirstRecord
               && L.LastRecord == R.LastRecord;
    };
    if (!FGroupsFull && Records == FGroupRecords
        && std::equal(Ranges.begin(), Ranges.end(), FGroupRanges.begin(), FGroupRanges.end(), SameRange))
        return false;
    FGroupRecords = std::move(Records);
    FGroupRanges = std::move(Ranges);

    // Every summarised column is read once over all records; each group takes its range.
    TSummaryColumns Columns(*FController, FGroupRecords);
    // Groups hold results only for the columns some level summarises.
    FGroupSlots.assign(size_t(FResultColumnCount), -1);
    FGroupSlotCount = 0;
    for (const auto &Settings : LevelSettings)
        for (const TKestGridSummaryGroupSetting *Setting : Settings) {
            Columns.Need(Setting->GetDataBinding(), Setting->GetRole(), Setting->GetSummaryType());
            const int Column = Setting->GetDataBinding()->GetColumn();
            if (Column >= 0 && Column < FResultColumnCount && FGroupSlots[size_t(Column)] < 0)
                FGroupSlots[size_t(Column)] = FGroupSlotCount++;
        }
    // Emptied and value-initialised rather than assigned: no copy of a variant per result.
    FGroupResults.clear();
    FGroupResults.resize(size_t(FGroupSlotCount) * FGroupRanges.size());
    // Setting by setting, its column found once, each group of its level summarised into
    // its empty result.
    for (size_t Level = 0; Level < LevelSettings.size(); ++Level) {
        const TKestGridValueBinding *GroupBinding = Rules.GetGroupRule(int(Level))->DataBinding;
        for (const TKestGridSummaryGroupSetting *Setting : LevelSettings[Level]) {
            const TSummaryColumn &Column = Columns.Get(Setting->GetDataBinding(), Setting->GetRole());
            const int ModelColumn = Setting->GetDataBinding()->GetColumn();
            for (const TKestGridSummaryGroup &Group : FGroupRanges)
                if (Group.DataBinding == GroupBinding)
                    if (TKestGridSummaryValue *Result = GroupResult(Group.Index, ModelColumn)) {
                        if (Result->SummaryType != SummaryNone)
                            *Result = TKestGridSummaryValue(); // another binding of the column: the last one's
                        Column.SummariseInto(*Result, Setting->GetSummaryType(), Group.FirstRecord, Group.LastRecord);
                    }
        }
    }
    return true;
}

bool TKestGridSummary::do_calculate_summary(TKestGridValueBinding *GroupDataBinding)
{
    std::vector<TKestGridSummaryGroupSetting *> Settings;
    GetGroupSummarySettings(GroupDataBinding, Settings);
    if (Settings.empty())
        return false;
    const int GroupCount = FController->GetSummaryGroupCount();
    for (int G = 0; G < GroupCount; ++G) {
        const TKestGridSummaryGroup Group = FController->GetSummaryGroup(G);
        if (Group.DataBinding != GroupDataBinding)
            continue;
        TKestGridSummaryCalculator Calculator(this, FController);
        for (const TKestGridSummaryGroupSetting *Setting : Settings)
            Calculator.Start(Setting->GetDataBinding(), Setting->GetRole(), Setting->GetSummaryType());
        Calculator.Calculate(Group.FirstRecord, Group.LastRecord);
        for (const TKestGridSummaryGroupSetting *Setting : Settings)
            if (TKestGridSummaryValue *Result = GroupResult(Group.Index, Setting->GetDataBinding()->GetColumn()))
                *Result = Calculator.Stop(Setting->GetDataBinding());
    }
    return true;
}

PKestGridSummaryValue TKestGridSummary::GetFooterSummaryValue(const TKestGridValueBinding *DataBinding) const
{
    const int Column = DataBinding ? DataBinding->GetColumn() : -1;
    if (Column < 0 || Column >= int(FFooterResults.size()))
        return &NoSummaryValue;
    return &FFooterResults[size_t(Column)];
}

PKestGridSummaryValue TKestGridSummary::GetGroupSummaryValue(int GroupIndex,
                                                             const TKestGridValueBinding *DataBinding) const
{
    const TKestGridSummaryValue *Result =
        const_cast<TKestGridSummary *>(this)->GroupResult(GroupIndex, DataBinding ? DataBinding->GetColumn() : -1);
    return Result ? Result : &NoSummaryValue;
}

TKestGridSummaryValue *TKestGridSummary::GroupResult(int GroupIndex, int Column)
{
    if (Column < 0 || Column >= int(FGroupSlots.size()) || FGroupSlots[size_t(Column)] < 0 || GroupIndex < 0)
        return nullptr;
    const size_t Slot = size_t(FGroupSlotCount) * size_t(GroupIndex) + size_t(FGroupSlots[size_t(Column)]);
    return Slot < FGroupResults.size() ? &FGroupResults[Slot] : nullptr;
}

bool TKestGridSummary::UsesColumn(const TKestGridValueBinding *DataBinding, int ModelColumn) const
{
    return DataBinding && DataBinding->GetColumn() == ModelColumn;
}

bool TKestGridSummary::GroupsUseColumn(int ModelColumn) const
{
    for (const TGroupSettings &Grouping : FGroupSummaryMap) {
        if (UsesColumn(Grouping.GroupDataBinding, ModelColumn))
            return true;
        for (const auto &Setting : Grouping.Settings)
            if (UsesColumn(Setting->GetDataBinding(), ModelColumn))
                return true;
    }
    return false;
}

void TKestGridSummary::MarkChanged(int ModelColumn)
{
    if (ModelColumn == -1) {
        FChanged = FFooterFull = FGroupsFull = true;
        return;
    }
    for (const auto &Setting : FFooterSummaryMap)
        if (UsesColumn(Setting->GetDataBinding(), ModelColumn)) {
            FChanged = true;
            FFooterFullColumns.push_back(ModelColumn);
            break;
        }
    if (GroupsUseColumn(ModelColumn))
        FChanged = FGroupsFull = true;
}

void TKestGridSummary::MarkCellChanged(int ModelColumn, int ModelRow)
{
    for (const auto &Setting : FFooterSummaryMap)
        if (UsesColumn(Setting->GetDataBinding(), ModelColumn)) {
            FChanged = true;
            FChangedCells.emplace_back(ModelColumn, ModelRow);
            break;
        }
    if (GroupsUseColumn(ModelColumn))
        FChanged = FGroupsFull = true;
}

void TKestGridSummary::MarkRecordsChanged()
{
    FChanged = FRecordsMayChange = true;
}

void TKestGridSummary::MarkRowsInserted(int StartRow, int EndRow)
{
    for (const auto &Column : FFooterColumns)
        Column->RowsInserted(StartRow, EndRow);
    for (auto &[ModelColumn, Row] : FChangedCells)
        if (Row >= StartRow)
            Row += EndRow - StartRow + 1;
    FChanged = FRecordsMayChange = FGroupsFull = true;
}

void TKestGridSummary::MarkRowsRemoved(int StartRow, int EndRow)
{
    for (const auto &Column : FFooterColumns)
        Column->RowsRemoved(StartRow, EndRow);
    std::erase_if(FChangedCells, [&](const auto &Cell) { return Cell.second >= StartRow && Cell.second <= EndRow; });
    for (auto &[ModelColumn, Row] : FChangedCells)
        if (Row > EndRow)
            Row -= EndRow - StartRow + 1;
    FChanged = FRecordsMayChange = FGroupsFull = true;
}

void TKestGridSummary::RemoveForDataBinding(const TKestGridValueBinding *DataBinding)
{
    std::erase_if(FFooterSummaryMap, [&](const auto &Setting) { return Setting->GetDataBinding() == DataBinding; });
    // The grouping keyed by the binding, and every grouping holding a setting for it,
    // lose all their settings.
    std::erase_if(FGroupSummaryMap, [&](const TGroupSettings &Grouping) {
        if (Grouping.GroupDataBinding && Grouping.GroupDataBinding == DataBinding)
            return true;
        return std::any_of(Grouping.Settings.begin(), Grouping.Settings.end(),
                           [&](const auto &Setting) { return Setting->GetDataBinding() == DataBinding; });
    });
}
