#include "KestGridSortRules.h"

#include "KestDateTime.h"
#include "KestGridRadixSort.h"
#include "KestGridTextKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>

// --- Rules -----------------------------------------------------------------------------

void TKestGridSortColumnRules::Clear()
{
    ClearGrouping();
    ClearSorting();
}

void TKestGridSortColumnRules::ClearSorting()
{
    FSortRulesList.clear();
}

void TKestGridSortColumnRules::ClearGrouping()
{
    FGroupRulesList.clear();
}

TKestGridSortColumnRule *TKestGridSortColumnRules::FindRuleByBinding(const TRuleList &List,
                                                                     const TKestGridValueBinding *DataBinding)
{
    for (const auto &Rule : List)
        if (Rule->DataBinding == DataBinding)
            return Rule.get();
    return nullptr;
}

void TKestGridSortColumnRules::SetRuleInList(TRuleList &List, TKestGridValueBinding *DataBinding, int Index,
                                             TKestGridSortOrder Order, bool CaseSensitivity, bool LocaleAware)
{
    const auto Found = std::find_if(List.begin(), List.end(),
                                    [&](const auto &Rule) { return Rule->DataBinding == DataBinding; });
    if (Found != List.end()) {
        if (Index == -1)
            Index = int(Found - List.begin());
        List.erase(Found);
    }
    if (Order == SortNone)
        return;
    auto Rule = std::make_unique<TKestGridSortColumnRule>(
        TKestGridSortColumnRule{Order, CaseSensitivity, LocaleAware, DataBinding});
    if (Index == -1) {
        List.push_back(std::move(Rule));
        return;
    }
    if (Index < 0 || Index > int(List.size()))
        throw std::out_of_range("Argument out of range: rule index " + std::to_string(Index));
    List.insert(List.begin() + Index, std::move(Rule));
}

void TKestGridSortColumnRules::SetSortRule(TKestGridValueBinding *DataBinding, int Index, TKestGridSortOrder Order,
                                           bool CaseSensitivity, bool LocaleAware)
{
    SetRuleInList(FSortRulesList, DataBinding, Index, Order, CaseSensitivity, LocaleAware);
}

void TKestGridSortColumnRules::SetGroupRule(TKestGridValueBinding *DataBinding, int Index, TKestGridSortOrder Order,
                                            bool CaseSensitivity, bool LocaleAware)
{
    SetRuleInList(FGroupRulesList, DataBinding, Index, Order, CaseSensitivity, LocaleAware);
}

const TKestGridSortColumnRule *TKestGridSortColumnRules::GetRule(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw std::out_of_range("Argument out of range: rule index " + std::to_string(Index));
    if (Index < GetGroupRulesCount())
        return FGroupRulesList[size_t(Index)].get();
    return FSortRulesList[size_t(Index - GetGroupRulesCount())].get();
}

const TKestGridSortColumnRule *TKestGridSortColumnRules::GetGroupRule(int Index) const
{
    return Index >= 0 && Index < GetGroupRulesCount() ? FGroupRulesList[size_t(Index)].get() : nullptr;
}

const TKestGridSortColumnRule *TKestGridSortColumnRules::GetSortRule(int Index) const
{
    return Index >= 0 && Index < GetSortRulesCount() ? FSortRulesList[size_t(Index)].get() : nullptr;
}

const TKestGridSortColumnRule *TKestGridSortColumnRules::GetGroupRuleByColumn(
    const TKestGridValueBinding *DataBinding) const
{
    return FindRuleByBinding(FGroupRulesList, DataBinding);
}

const TKestGridSortColumnRule *TKestGridSortColumnRules::GetSortRuleByColumn(
    const TKestGridValueBinding *DataBinding) const
{
    return FindRuleByBinding(FSortRulesList, DataBinding);
}

void TKestGridSortColumnRules::SetSortOrder(TKestGridValueBinding *DataBinding, int SortIndex,
                                            TKestGridSortOrder Order, bool CaseSensitivity, bool LocaleAware)
{
    SetSortRule(DataBinding, SortIndex, Order, CaseSensitivity, LocaleAware);
    if (TKestGridSortColumnRule *GroupRule = FindRuleByBinding(FGroupRulesList, DataBinding))
        GroupRule->Order = Order == SortNone ? SortAscending : Order;
}

TKestGridSortOrder TKestGridSortColumnRules::GetSortOrder(const TKestGridValueBinding *DataBinding) const
{
    if (const TKestGridSortColumnRule *Rule = GetGroupRuleByColumn(DataBinding))
        return Rule->Order;
    if (const TKestGridSortColumnRule *Rule = GetSortRuleByColumn(DataBinding))
        return Rule->Order;
    return SortNone;
}

void TKestGridSortColumnRules::SetGroupOrder(TKestGridValueBinding *DataBinding, int GroupIndex,
                                             TKestGridSortOrder Order, bool CaseSensitivity, bool LocaleAware)
{
    SetGroupRule(DataBinding, GroupIndex, Order, CaseSensitivity, LocaleAware);
}

TKestGridSortOrder TKestGridSortColumnRules::GetGroupOrder(const TKestGridValueBinding *DataBinding) const
{
    const TKestGridSortColumnRule *Rule = GetGroupRuleByColumn(DataBinding);
    return Rule ? Rule->Order : SortNone;
}

// --- Record order ----------------------------------------------------------------------

int TKestGridRecordOrder::FrozenWeight(int ModelRow) const
{
    const auto Found = FFrozenRows.find(ModelRow);
    if (Found == FFrozenRows.end())
        return 0;
    return Found->second ? -1 : 1;
}

namespace {

// A rule's value of one row; a failed read leaves it empty.
Variant ReadSortValue(const TKestGridSortColumnRule &Rule, int ModelRow)
{
    Variant Value;
    Rule.DataBinding->GetValue(ModelRow, Rule.DataBinding->GetSortRole(), Value);
    return Value;
}

int ApplyOrder(const TKestGridSortColumnRule &Rule, int Result)
{
    return Rule.Order == SortDescending ? -Result : Result;
}

} // namespace

int TKestGridRecordOrder::CompareRecords(int LeftModelRow, int RightModelRow) const
{
    if (LeftModelRow == RightModelRow)
        return 0;
    if (!FFrozenRows.empty()) {
        const int Weight = FrozenWeight(LeftModelRow) - FrozenWeight(RightModelRow);
        if (Weight != 0)
            return Weight;
    }
    for (int I = 0; I < FRules.GetCount(); ++I) {
        const TKestGridSortColumnRule &Rule = *FRules.GetRule(I);
        const int Result = CompareValues(ReadSortValue(Rule, LeftModelRow), ReadSortValue(Rule, RightModelRow),
                                         Rule.CaseSensitivity, Rule.LocaleAware);
        if (Result != 0)
            return ApplyOrder(Rule, Result);
    }
    return LeftModelRow < RightModelRow ? -1 : 1;
}

namespace {

// Ids by a 64-bit hash: open addressing, at most half full. Entries of equal hash are
// told apart by the caller's Matches(Id).
class THashedIds
{
public:
    // The id that Matches accepts among those of this hash, -1 when none.
    template <typename TMatches>
    int Find(uint64_t Hash, TMatches &&Matches) const
    {
        if (FEntries.empty())
            return -1;
        for (size_t I = Home(Hash);; I = (I + 1) & (FEntries.size() - 1)) {
            const TEntry &Entry = FEntries[I];
            if (Entry.Id < 0)
                return -1;
            if (Entry.Hash == Hash && Matches(Entry.Id))
                return Entry.Id;
        }
    }
    void Insert(uint64_t Hash, int Id)
    {
        if (2 * (FUsed + 1) > FEntries.size()) {
            std::vector<TEntry> Old(std::max<size_t>(64, FEntries.size() * 2));
            std::swap(Old, FEntries);
            for (const TEntry &Entry : Old)
                if (Entry.Id >= 0)
                    Place(Entry);
        }
        Place({Hash, Id});
        ++FUsed;
    }

private:
    struct TEntry
    {
        uint64_t Hash = 0;
        int Id = -1;
    };
    // Fibonacci hashing: the high bits of the hash times 2^64 / phi.
    size_t Home(uint64_t Hash) const
    {
        return size_t((Hash * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(FEntries.size())));
    }
    void Place(const TEntry &Entry)
    {
        size_t I = Home(Entry.Hash);
        while (FEntries[I].Id >= 0)
            I = (I + 1) & (FEntries.size() - 1);
        FEntries[I] = Entry;
    }

    std::vector<TEntry> FEntries;
    size_t FUsed = 0;
};

// The distinct texts of a column, numbered in the order they first come.
//
// Sources often hand out one shared copy of each distinct text, so a text whose data is
// the copy kept for its id is found again by the address of its data, without reading
// it; the kept copy holds that data, so the address stays the text's while the column
// is read. Other texts are found by a hash of their UTF-16 units, eight bytes a step.
class TTextIds
{
public:
    int Id(const QString &Text)
    {
        const auto IsKeptCopy = [&](int Id) {
            const QString &Kept = FTexts[size_t(Id)];
            return Kept.constData() == Text.constData() && Kept.size() == Text.size();
        };
        const uint64_t Address = uint64_t(quintptr(Text.constData()));
        if (const int Found = FByAddress.Find(Address, IsKeptCopy); Found >= 0)
            return Found;
        const uint64_t Hash = ContentHash(Text);
        int Found = FByContent.Find(Hash, [&](int Id) {
            const QString &Kept = FTexts[size_t(Id)];
            return Kept.size() == Text.size()
                   && std::memcmp(Kept.constData(), Text.constData(), size_t(Text.size()) * sizeof(QChar)) == 0;
        });
        if (Found < 0) {
            Found = int(FTexts.size());
            FTexts.push_back(Text);
            FByContent.Insert(Hash, Found);
        }
        if (IsKeptCopy(Found))
            FByAddress.Insert(Address, Found);
        return Found;
    }
    std::vector<QString> &Texts() { return FTexts; }
    const std::vector<QString> &Texts() const { return FTexts; }

private:
    static uint64_t ContentHash(const QString &Text)
    {
        const char *Bytes = reinterpret_cast<const char *>(Text.constData());
        size_t Left = size_t(Text.size()) * sizeof(QChar);
        uint64_t Hash = Left;
        const auto Mix = [&](uint64_t Word) {
            Hash = (Hash ^ Word) * 0xFF51AFD7ED558CCDull;
            Hash ^= Hash >> 32;
        };
        for (; Left >= 8; Bytes += 8, Left -= 8) {
            uint64_t Word;
            std::memcpy(&Word, Bytes, 8);
            Mix(Word);
        }
        // The last 2, 4 or 6 bytes, in loads of a fixed size.
        uint64_t Tail = 0;
        if (Left >= 4) {
            uint32_t Half;
            std::memcpy(&Half, Bytes, 4);
            Tail = Half;
            Bytes += 4;
            Left -= 4;
        }
        if (Left >= 2) {
            uint16_t Unit;
            std::memcpy(&Unit, Bytes, 2);
            Tail = Tail << 16 | Unit;
        }
        Mix(Tail);
        return Hash;
    }

    std::vector<QString> FTexts; // by id
    THashedIds FByAddress; // ids whose kept copy has this data address
    THashedIds FByContent;
};

// One rule's keys for a list of records, each value read once, as one 64-bit integer per
// record whose order is CompareValues' order of the values:
//   Boolean     0 or 1
//   number      the integer; or the double key (integers a double holds exactly join
//               doubles, a NaN orders first); or the currency's scaled integer
//               (integers join currency as whole amounts)
//   date-time   the millisecond since day 1, as the date-time order counts it
//   text        the rank of the text among the column's distinct texts
// Where the values have several kinds, each kind's keys move into a range of its own,
// in the order of the kinds. Blanks are kept apart in the record's kind: empty, then
// null, then values. A column whose values fit none of this (byte arrays, a double
// beside currency, a date-time outside the valid dates, key ranges that need more than
// 64 bits together) keeps the values themselves (texts folded).
class TSortKeyColumn
{
public:
    // Empty keys for Count records; Add takes their values in order, then Finish.
    TSortKeyColumn(const TKestGridSortColumnRule &Rule, size_t Count);
    void Add(const Variant &Value);
    void Finish();
    // The finished keys of every rule for the records, the rules' columns read together.
    static std::vector<TSortKeyColumn> Read(const std::vector<const TKestGridSortColumnRule *> &Rules,
                                            const std::vector<int> &RecordsMap);
    // With the rule's direction applied.
    int Compare(size_t Left, size_t Right) const
    {
        const int Result = CompareKeys(Left, Right);
        return FDescending ? -Result : Result;
    }
    bool Equal(size_t Left, size_t Right) const { return CompareKeys(Left, Right) == 0; }

    // True when OrderKey gives one 64-bit key per position whose signed order is this
    // column's order, blanks and direction included, and whose equality is the values'.
    bool HasOrderKeys() const { return !FVariants && FRoomForBlanks; }
    int64_t OrderKey(size_t Position) const
    {
        const int64_t Key = FKind[Position] < kBoolean ? FBlankBase + FKind[Position] : FKeys[Position];
        return FDescending ? ~Key : Key;
    }

private:
    // A record's kind, in the order CompareValues ranks kinds.
    enum TKind : uint8_t { kEmpty, kNull, kBoolean, kNumber, kDate, kText, KindCount };
    // The form of the number keys.
    enum TNumbers : uint8_t { nNone, nInteger, nDouble, nCurrency };
    static constexpr int64_t MaxExactInDouble = int64_t(1) << 53;
    static constexpr int64_t MaxWholeCurrency = std::numeric_limits<int64_t>::max() / TCurrency::Scale;

    int CompareKeys(size_t L, size_t R) const;
    static TKind KindOf(const Variant &Value);
    bool Take(TKind Kind, const Variant &Value);
    bool TakeNumber(const Variant &Value);
    bool ConvertNumbers(TNumbers To);
    bool CombineKinds();
    void RankTexts();
    static std::vector<int64_t> RankCollated(std::vector<QString> &Texts, bool CaseSensitivity);
    static std::vector<int64_t> RankOrdinal(const std::vector<QString> &Texts, bool CaseSensitivity);
    Variant ValueOf(size_t Position) const;
    void ToVariants();
    // The bits of a double, flipped so that their order as integers is the numbers'
    // order; adding +0.0 turns -0.0 into +0.0, which compares equal to it. Every NaN
    // takes the key just below minus infinity's.
    static int64_t DoubleKey(double Value)
    {
        if (std::isnan(Value))
            return NanKey;
        uint64_t Bits = std::bit_cast<uint64_t>(Value + 0.0);
        Bits = (Bits & 0x8000000000000000ull) ? ~Bits : Bits | 0x8000000000000000ull;
        return int64_t(Bits ^ 0x8000000000000000ull);
    }
    static double DoubleOfKey(int64_t Key)
    {
        uint64_t Bits = uint64_t(Key) ^ 0x8000000000000000ull;
        Bits = (Bits & 0x8000000000000000ull) ? Bits & ~0x8000000000000000ull : ~Bits;
        return std::bit_cast<double>(Bits); // NanKey gives a NaN
    }
    static constexpr int64_t NanKey = int64_t(0x800FFFFFFFFFFFFEull); // DoubleKey(-inf) - 1

    const TKestGridSortColumnRule *FRule; // not owned
    bool FDescending;
    bool FVariants = false;
    bool FRoomForBlanks = true;
    // The blanks' order keys lie just below the lowest value's key, so that a few
    // values beside blanks still pack into a narrow range.
    int64_t FBlankBase = 0;
    TNumbers FNumbers = nNone;
    std::array<bool, KindCount> FHasKind{};
    std::vector<uint8_t> FKind; // TKind of each record
    std::vector<int64_t> FKeys; // the kinds' keys (text ids until ranked), one range once combined
    TTextIds FTextIds;
    std::vector<Variant> FValues;
    bool FLocaleAware;
};

TSortKeyColumn::TSortKeyColumn(const TKestGridSortColumnRule &Rule, size_t Count)
    : FRule(&Rule), FDescending(Rule.Order == SortDescending), FLocaleAware(Rule.LocaleAware)
{
    FKind.reserve(Count);
    FKeys.reserve(Count);
}

std::vector<TSortKeyColumn> TSortKeyColumn::Read(const std::vector<const TKestGridSortColumnRule *> &Rules,
                                                 const std::vector<int> &RecordsMap)
{
    std::vector<TSortKeyColumn> Keys;
    std::vector<TKestGridColumnRead> Columns;
    Keys.reserve(Rules.size());
    for (const TKestGridSortColumnRule *Rule : Rules) {
        Keys.emplace_back(*Rule, RecordsMap.size());
        Columns.push_back({Rule->DataBinding, Rule->DataBinding->GetSortRole()});
    }
    ReadColumnValues(Columns, RecordsMap,
                     [&](size_t Column, size_t, bool, const Variant &Value) { Keys[Column].Add(Value); });
    for (TSortKeyColumn &Key : Keys)
        Key.Finish();
    return Keys;
}

TSortKeyColumn::TKind TSortKeyColumn::KindOf(const Variant &Value)
{
    switch (Value.Type()) {
    case TVarType::varEmpty: return kEmpty;
    case TVarType::varNull: return kNull;
    case TVarType::varBoolean: return kBoolean;
    case TVarType::varInteger:
    case TVarType::varInt64:
    case TVarType::varSingle:
    case TVarType::varDouble:
    case TVarType::varCurrency: return kNumber;
    case TVarType::varDate: return kDate;
    case TVarType::varString: return kText;
    case TVarType::varBytes: break;
    }
    return KindCount;
}

void TSortKeyColumn::Add(const Variant &Value)
{
    const TKind Kind = KindOf(Value);
    FKind.push_back(uint8_t(Kind)); // byte arrays rank after texts, as KindCount
    if (!FVariants && Kind < kBoolean)
        FKeys.push_back(0);
    else if (!FVariants && !Take(Kind, Value))
        ToVariants();
    if (FVariants) {
        if (Value.IsString() && !FRule->CaseSensitivity)
            FValues.push_back(Variant(FoldCase(Value.ToString(), false, FRule->LocaleAware)));
        else
            FValues.push_back(Value);
    }
}

// Adds the key of a value that is not blank; False when it does not fit the keys.
bool TSortKeyColumn::Take(TKind Kind, const Variant &Value)
{
    switch (Kind) {
    case kBoolean: FKeys.push_back(Value.ToBoolean()); break;
    case kNumber:
        if (!TakeNumber(Value))
            return false;
        break;
    case kDate:
        try {
            FKeys.push_back(TimeStampToMSecs(DateTimeToTimeStamp(Value.ToDateTime())));
        } catch (const EDateTimeError &) {
            return false;
        }
        break;
    case kText: FKeys.push_back(FTextIds.Id(*Value.StringIf())); break;
    default: return false;
    }
    FHasKind[Kind] = true;
    return true;
}

bool TSortKeyColumn::TakeNumber(const Variant &Value)
{
    const TNumbers Form = Value.IsInteger() ? nInteger : Value.IsFloat() ? nDouble : nCurrency;
    if (FNumbers == nNone)
        FNumbers = Form;
    else if (FNumbers == nInteger && Form != nInteger && !ConvertNumbers(Form))
        return false;
    switch (FNumbers) {
    case nInteger: FKeys.push_back(Value.ToInt64()); return true;
    case nDouble:
        if (Form == nCurrency)
            return false;
        if (Form == nInteger) {
            const int64_t Number = Value.ToInt64();
            if (Number > MaxExactInDouble || Number < -MaxExactInDouble)
                return false;
            FKeys.push_back(DoubleKey(double(Number)));
            return true;
        }
        FKeys.push_back(DoubleKey(Value.ToDouble()));
        return true;
    case nCurrency:
        if (Form == nDouble)
            return false;
        if (Form == nInteger) {
            const int64_t Number = Value.ToInt64();
            if (Number > MaxWholeCurrency || Number < -MaxWholeCurrency)
                return false;
            FKeys.push_back(Number * TCurrency::Scale);
            return true;
        }
        FKeys.push_back(Value.ToCurrency().Scaled);
        return true;
    case nNone: break;
    }
    return false;
}

// The integer keys taken so far as doubles or currency; False when one does not fit.
bool TSortKeyColumn::ConvertNumbers(TNumbers To)
{
    const int64_t Limit = To == nDouble ? MaxExactInDouble : MaxWholeCurrency;
    for (size_t I = 0; I < FKeys.size(); ++I)
        if (FKind[I] == kNumber && (FKeys[I] > Limit || FKeys[I] < -Limit))
            return false;
    for (size_t I = 0; I < FKeys.size(); ++I)
        if (FKind[I] == kNumber)
            FKeys[I] = To == nDouble ? DoubleKey(double(FKeys[I])) : FKeys[I] * TCurrency::Scale;
    FNumbers = To;
    return true;
}

void TSortKeyColumn::Finish()
{
    if (FVariants)
        return;
    if (std::count(FHasKind.begin(), FHasKind.end(), true) > 1 && !CombineKinds()) {
        ToVariants();
        return;
    }
    if (FHasKind[kText])
        RankTexts();
    constexpr int64_t LowestValueKey = std::numeric_limits<int64_t>::min() + kBoolean;
    int64_t MinValueKey = std::numeric_limits<int64_t>::max();
    bool HasValue = false;
    for (size_t I = 0; I < FKeys.size(); ++I)
        if (FKind[I] >= kBoolean) {
            MinValueKey = std::min(MinValueKey, FKeys[I]);
            HasValue = true;
        }
    FRoomForBlanks = !HasValue || MinValueKey >= LowestValueKey;
    if (HasValue && FRoomForBlanks)
        FBlankBase = MinValueKey - kBoolean;
}

// Moves each kind's keys into a range of its own above the blanks' keys, the kinds in
// their order (texts ranked on the way); False when the ranges do not fit 64 bits.
bool TSortKeyColumn::CombineKinds()
{
    std::array<int64_t, KindCount> Min, Max;
    Min.fill(std::numeric_limits<int64_t>::max());
    Max.fill(std::numeric_limits<int64_t>::min());
    for (size_t I = 0; I < FKeys.size(); ++I)
        if (FKind[I] >= kBoolean && FKind[I] != kText) {
            Min[FKind[I]] = std::min(Min[FKind[I]], FKeys[I]);
            Max[FKind[I]] = std::max(Max[FKind[I]], FKeys[I]);
        }
    if (FHasKind[kText]) {
        // Ranks are below the count of distinct texts.
        Min[kText] = 0;
        Max[kText] = int64_t(FTextIds.Texts().size()) - 1;
    }
    std::array<uint64_t, KindCount> Offset{};
    unsigned __int128 Next = kBoolean; // the keys of the blanks come first
    for (int Kind = kBoolean; Kind < KindCount; ++Kind) {
        if (!FHasKind[size_t(Kind)])
            continue;
        Offset[size_t(Kind)] = uint64_t(Next);
        Next += (unsigned __int128)(uint64_t(Max[size_t(Kind)]) - uint64_t(Min[size_t(Kind)])) + 1;
    }
    if (Next > (unsigned __int128)std::numeric_limits<uint64_t>::max() + 1)
        return false;
    if (FHasKind[kText])
        RankTexts();
    constexpr uint64_t Lowest = uint64_t(std::numeric_limits<int64_t>::min());
    for (size_t I = 0; I < FKeys.size(); ++I)
        if (const uint8_t Kind = FKind[I]; Kind >= kBoolean)
            FKeys[I] = int64_t(Lowest + Offset[Kind] + (uint64_t(FKeys[I]) - uint64_t(Min[Kind])));
    FHasKind[kText] = false; // ranked
    return true;
}

// Replaces text ids by the rank of their text in the rule's text order.
void TSortKeyColumn::RankTexts()
{
    std::vector<QString> &Texts = FTextIds.Texts();
    const std::vector<int64_t> Rank =
        FRule->LocaleAware ? RankCollated(Texts, FRule->CaseSensitivity) : RankOrdinal(Texts, FRule->CaseSensitivity);
    for (size_t I = 0; I < FKeys.size(); ++I)
        if (FKind[I] == kText)
            FKeys[I] = Rank[size_t(FKeys[I])];
}

// Each text's rank in the locale's collation; texts that compare equal share one.
std::vector<int64_t> TSortKeyColumn::RankCollated(std::vector<QString> &Texts, bool CaseSensitivity)
{
    for (QString &Text : Texts)
        Text = FoldCase(Text, CaseSensitivity, true);
    std::vector<int> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), 0);
    const auto Compare = [&](int L, int R) { return CompareStrings(Texts[size_t(L)], Texts[size_t(R)], true, true); };
    std::sort(Order.begin(), Order.end(), [&](int L, int R) { return Compare(L, R) < 0; });
    std::vector<int64_t> Rank(Texts.size());
    for (size_t I = 0; I < Order.size(); ++I)
        Rank[size_t(Order[I])] = I > 0 && Compare(Order[I - 1], Order[I]) == 0 ? Rank[size_t(Order[I - 1])] : int64_t(I);
    return Rank;
}

// Each text's rank in ordinal order; texts that compare equal share one. The texts sort
// by their ordinal keys (see KestGridTextKeys.h) and are compared only among texts of
// one key: the comparisons then read the keys in place instead of each text's data,
// which lies far apart in memory.
std::vector<int64_t> TSortKeyColumn::RankOrdinal(const std::vector<QString> &Texts, bool CaseSensitivity)
{
    TKestGridTextBeginning Beginning(false);
    for (const QString &Text : Texts)
        Beginning.Take(Text);
    const qsizetype Start = Beginning.Start();
    struct TEntry
    {
        uint64_t Key;
        uint32_t Id;
    };
    std::vector<TEntry> Entries(Texts.size());
    for (size_t I = 0; I < Texts.size(); ++I)
        Entries[I] = {KestGridOrdinalTextKey(QStringView(Texts[I]).mid(Start), !CaseSensitivity), uint32_t(I)};
    std::sort(Entries.begin(), Entries.end(), [](const TEntry &L, const TEntry &R) { return L.Key < R.Key; });
    const auto Compare = [&](const TEntry &L, const TEntry &R) {
        return CompareStrings(QStringView(Texts[L.Id]).mid(Start), QStringView(Texts[R.Id]).mid(Start), CaseSensitivity,
                              false);
    };
    for (size_t First = 0, End = 0; First < Entries.size(); First = End) {
        End = First + 1;
        while (End < Entries.size() && Entries[End].Key == Entries[First].Key)
            ++End;
        if (End - First > 1)
            std::sort(Entries.begin() + ptrdiff_t(First), Entries.begin() + ptrdiff_t(End),
                      [&](const TEntry &L, const TEntry &R) { return Compare(L, R) < 0; });
    }
    std::vector<int64_t> Rank(Texts.size());
    for (size_t I = 0; I < Entries.size(); ++I) {
        const bool Tie = I > 0 && Entries[I - 1].Key == Entries[I].Key && Compare(Entries[I - 1], Entries[I]) == 0;
        Rank[Entries[I].Id] = Tie ? Rank[Entries[I - 1].Id] : int64_t(I);
    }
    return Rank;
}

// The value a record's key stands for, as CompareValues orders it (texts folded).
Variant TSortKeyColumn::ValueOf(size_t I) const
{
    const int64_t Key = FKeys[I];
    switch (FKind[I]) {
    case kEmpty: return Variant();
    case kNull: return Variant::Null();
    case kBoolean: return Variant(Key != 0);
    case kNumber:
        if (FNumbers == nDouble)
            return Variant(DoubleOfKey(Key));
        if (FNumbers == nCurrency)
            return Variant(TCurrency{Key});
        return Variant::FromInteger(Key);
    case kDate:
        return Variant::FromDateTime(
            TimeStampToDateTime({int32_t(Key % MSecsPerDay), int32_t(Key / MSecsPerDay)}));
    default: return Variant(FoldCase(FTextIds.Texts()[size_t(Key)], FRule->CaseSensitivity, FRule->LocaleAware));
    }
}

// The keys taken so far as values, for a column that fits no keys.
void TSortKeyColumn::ToVariants()
{
    FValues.reserve(FKind.capacity());
    for (size_t I = 0; I < FKeys.size(); ++I)
        FValues.push_back(ValueOf(I));
    FKeys = {};
    FTextIds = {};
    FVariants = true;
}

int TSortKeyColumn::CompareKeys(size_t L, size_t R) const
{
    if (FKind[L] < kBoolean || FKind[R] < kBoolean)
        return int(FKind[L]) - int(FKind[R]);
    if (FVariants)
        return CompareValues(FValues[L], FValues[R], true, FLocaleAware);
    return (FKeys[L] > FKeys[R]) - (FKeys[L] < FKeys[R]);
}

// Appends a break for every neighbour pair whose group keys differ.
template <typename TDiffers>
void CollectBreaks(size_t Count, int Levels, TDiffers Differs, std::vector<TKestGridGroupBreak> &Breaks)
{
    Breaks.clear();
    for (size_t I = 0; I + 1 < Count; ++I)
        for (int Level = 0; Level < Levels; ++Level)
            if (Differs(I, Level)) {
                Breaks.push_back({int(I), Level});
                break;
            }
}

// Sorts the map by R key columns (frozen weights first) held inline with each record,
// then by model row.
template <size_t R>
void SortByKeyColumns(const std::vector<int> &Weights, const std::vector<TSortKeyColumn> &Columns, int GroupLevels,
                      std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> *Breaks)
{
    struct TEntry
    {
        std::array<int64_t, R> Key;
        int Row;
        bool operator<(const TEntry &Other) const
        {
            for (size_t C = 0; C < R; ++C)
                if (Key[C] != Other.Key[C])
                    return Key[C] < Other.Key[C];
            return Row < Other.Row;
        }
    };
    const size_t Offset = Weights.empty() ? 0 : 1;
    std::vector<TEntry> Entries(RecordsMap.size());
    for (size_t I = 0; I < RecordsMap.size(); ++I) {
        if (Offset)
            Entries[I].Key[0] = Weights[I];
        for (size_t C = Offset; C < R; ++C)
            Entries[I].Key[C] = Columns[C - Offset].OrderKey(I);
        Entries[I].Row = RecordsMap[I];
    }
    std::sort(Entries.begin(), Entries.end());
    for (size_t I = 0; I < Entries.size(); ++I)
        RecordsMap[I] = Entries[I].Row;
    if (Breaks)
        CollectBreaks(
            Entries.size(), GroupLevels,
            [&](size_t I, int Level) { return Entries[I].Key[Offset + size_t(Level)] != Entries[I + 1].Key[Offset + size_t(Level)]; },
            *Breaks);
}

// One field of a packed key: a key's offset from its minimum in Bits bits.
struct TPackedField
{
    int64_t Min = 0;
    int Bits = 0;
    int Shift = 0; // of the field's lowest bit
};

// Sorts by one 64-bit word per record holding every key and the model row, each as its
// offset from its minimum, the first key in the highest bits: the word's order is the
// keys' order, then the row's. The words sort by their bytes; keys of 16 bits or fewer
// over records in model order sort by counting instead. False when the ranges need more
// than 64 bits.
bool SortByPackedKeys(const std::vector<TSortKeyColumn> &Columns, const std::vector<int> &Weights, int GroupLevels,
                      std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> *Breaks)
{
    const size_t N = RecordsMap.size();
    const size_t Offset = Weights.empty() ? 0 : 1;
    const size_t FieldCount = Offset + Columns.size() + 1; // the row last
    const auto FieldKey = [&](size_t Field, size_t I) -> int64_t {
        if (Field < Offset)
            return Weights[I];
        if (Field + 1 < FieldCount)
            return Columns[Field - Offset].OrderKey(I);
        return RecordsMap[I];
    };
    std::vector<TPackedField> Fields(FieldCount);
    int TotalBits = 0;
    for (size_t F = 0; F < FieldCount; ++F) {
        int64_t Min = FieldKey(F, 0), Max = Min;
        for (size_t I = 1; I < N; ++I) {
            const int64_t Key = FieldKey(F, I);
            Min = std::min(Min, Key);
            Max = std::max(Max, Key);
        }
        Fields[F].Min = Min;
        Fields[F].Bits = int(std::bit_width(uint64_t(Max) - uint64_t(Min)));
        TotalBits += Fields[F].Bits;
        if (TotalBits > 64)
            return false;
    }
    for (size_t F = FieldCount, Shift = 0; F-- > 0;) {
        Fields[F].Shift = int(Shift);
        Shift += size_t(Fields[F].Bits);
    }
    const auto FieldOf = [&](uint64_t Word, size_t F) {
        const TPackedField &Field = Fields[F];
        const uint64_t Shifted = Field.Shift >= 64 ? 0 : Word >> Field.Shift;
        return Field.Bits >= 64 ? Shifted : Shifted & ((uint64_t(1) << Field.Bits) - 1);
    };
    // The breaks between sorted neighbours, WordAt(I) the word of the I-th sorted record.
    const auto KeyBreaks = [&](auto WordAt) {
        if (Breaks)
            CollectBreaks(
                N, GroupLevels,
                [&](size_t I, int Level) {
                    const size_t F = Offset + size_t(Level);
                    return FieldOf(WordAt(I), F) != FieldOf(WordAt(I + 1), F);
                },
                *Breaks);
    };
    // Adds field F to the words, moved down by Down bits.
    const auto AddField = [&](size_t F, auto &Words, int Down) {
        using TWord = std::remove_reference_t<decltype(Words[0])>;
        if (Fields[F].Bits > 0)
            for (size_t I = 0; I < N; ++I)
                Words[I] |= TWord((uint64_t(FieldKey(F, I)) - uint64_t(Fields[F].Min)) << (Fields[F].Shift - Down));
    };
    // Records in model order are in the order of the row's field already.
    const bool InRowOrder = std::is_sorted(RecordsMap.begin(), RecordsMap.end());
    const int RowBits = Fields.back().Bits;
    if (InRowOrder && TotalBits - RowBits <= 16) {
        // Few distinct keys: a stable counting sort by the keys alone keeps the model order
        // of equal keys, without the row in the words.
        std::vector<uint16_t> Keys(N, 0);
        for (size_t F = 0; F + 1 < FieldCount; ++F)
            AddField(F, Keys, RowBits);
        std::vector<size_t> Start((size_t(1) << (TotalBits - RowBits)) + 1, 0);
        for (const uint16_t Key : Keys)
            ++Start[size_t(Key) + 1];
        std::partial_sum(Start.begin(), Start.end(), Start.begin());
        std::vector<int> Sorted(N);
        std::vector<uint16_t> SortedKeys(Breaks ? N : 0);
        for (size_t I = 0; I < N; ++I) {
            const size_t To = Start[Keys[I]]++;
            Sorted[To] = RecordsMap[I];
            if (Breaks)
                SortedKeys[To] = Keys[I];
        }
        RecordsMap = std::move(Sorted);
        KeyBreaks([&](size_t I) { return uint64_t(SortedKeys[I]) << RowBits; });
        return true;
    }
    std::vector<uint64_t> Words(N, 0);
    for (size_t F = 0; F < FieldCount; ++F)
        AddField(F, Words, 0);
    RadixSortKeys(Words, InRowOrder ? RowBits / 8 : 0);
    for (size_t I = 0; I < N; ++I)
        RecordsMap[I] = int(int64_t(FieldOf(Words[I], FieldCount - 1)) + Fields.back().Min);
    KeyBreaks([&](size_t I) { return Words[I]; });
    return true;
}

// The inline sorts for the frozen weight and up to four typed key columns in all;
// False when they do not apply.
bool SortByTypedKeys(const std::vector<TSortKeyColumn> &Columns, const std::vector<int> &Weights, int GroupLevels,
                     std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> *Breaks)
{
    if (!std::all_of(Columns.begin(), Columns.end(), [](const TSortKeyColumn &C) { return C.HasOrderKeys(); }))
        return false;
    if (SortByPackedKeys(Columns, Weights, GroupLevels, RecordsMap, Breaks))
        return true;
    switch (Columns.size() + (Weights.empty() ? 0 : 1)) {
    case 1: SortByKeyColumns<1>(Weights, Columns, GroupLevels, RecordsMap, Breaks); return true;
    case 2: SortByKeyColumns<2>(Weights, Columns, GroupLevels, RecordsMap, Breaks); return true;
    case 3: SortByKeyColumns<3>(Weights, Columns, GroupLevels, RecordsMap, Breaks); return true;
    case 4: SortByKeyColumns<4>(Weights, Columns, GroupLevels, RecordsMap, Breaks); return true;
    default: return false;
    }
}

} // namespace

void TKestGridRecordOrder::SortRecords(std::vector<int> &RecordsMap) const
{
    Sort(RecordsMap, nullptr);
}

void TKestGridRecordOrder::SortRecords(std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> &GroupBreaks) const
{
    Sort(RecordsMap, &GroupBreaks);
}

void TKestGridRecordOrder::Sort(std::vector<int> &RecordsMap, std::vector<TKestGridGroupBreak> *Breaks) const
{
    const int RuleCount = FRules.GetCount();
    const int GroupLevels = FRules.GetGroupRulesCount();
    if (Breaks)
        Breaks->clear();
    if (RecordsMap.empty() || (RuleCount == 0 && FFrozenRows.empty()))
        return;
    const size_t N = RecordsMap.size();
    std::vector<const TKestGridSortColumnRule *> Rules;
    for (int R = 0; R < RuleCount; ++R)
        Rules.push_back(FRules.GetRule(R));
    const std::vector<TSortKeyColumn> Keys = TSortKeyColumn::Read(Rules, RecordsMap);
    std::vector<int> Weights;
    if (!FFrozenRows.empty()) {
        Weights.reserve(N);
        for (int ModelRow : RecordsMap)
            Weights.push_back(FrozenWeight(ModelRow));
    }
    if (SortByTypedKeys(Keys, Weights, GroupLevels, RecordsMap, Breaks))
        return;
    std::vector<int> Positions(N);
    std::iota(Positions.begin(), Positions.end(), 0);
    std::sort(Positions.begin(), Positions.end(), [&](int L, int R) {
        if (!Weights.empty() && Weights[size_t(L)] != Weights[size_t(R)])
            return Weights[size_t(L)] < Weights[size_t(R)];
        for (const TSortKeyColumn &Column : Keys)
            if (const int Result = Column.Compare(size_t(L), size_t(R)))
                return Result < 0;
        return RecordsMap[size_t(L)] < RecordsMap[size_t(R)];
    });
    std::vector<int> Sorted;
    Sorted.reserve(N);
    for (int Position : Positions)
        Sorted.push_back(RecordsMap[size_t(Position)]);
    RecordsMap = std::move(Sorted);
    if (Breaks)
        CollectBreaks(
            N, GroupLevels,
            [&](size_t I, int Level) { return !Keys[size_t(Level)].Equal(size_t(Positions[I]), size_t(Positions[I + 1])); },
            *Breaks);
}

void TKestGridRecordOrder::GetGroupBreaks(const std::vector<int> &RecordsMap,
                                          std::vector<TKestGridGroupBreak> &GroupBreaks) const
{
    std::vector<const TKestGridSortColumnRule *> Rules;
    for (int R = 0; R < FRules.GetGroupRulesCount(); ++R)
        Rules.push_back(FRules.GetGroupRule(R));
    const std::vector<TSortKeyColumn> Keys = TSortKeyColumn::Read(Rules, RecordsMap);
    CollectBreaks(
        RecordsMap.size(), int(Keys.size()),
        [&](size_t I, int Level) { return !Keys[size_t(Level)].Equal(I, I + 1); }, GroupBreaks);
}

// --- Comparers -------------------------------------------------------------------------

namespace {

constexpr uint32_t Rot(uint32_t X, int K)
{
    return (X << K) | (X >> (32 - K));
}

void Mix(uint32_t &A, uint32_t &B, uint32_t &C)
{
    A -= C; A ^= Rot(C, 4);  C += B;
    B -= A; B ^= Rot(A, 6);  A += C;
    C -= B; C ^= Rot(B, 8);  B += A;
    A -= C; A ^= Rot(C, 16); C += B;
    B -= A; B ^= Rot(A, 19); A += C;
    C -= B; C ^= Rot(B, 4);  B += A;
}

void Final(uint32_t &A, uint32_t &B, uint32_t &C)
{
    C ^= B; C -= Rot(B, 14);
    A ^= C; A -= Rot(C, 11);
    B ^= A; B -= Rot(A, 25);
    C ^= B; C -= Rot(B, 16);
    A ^= C; A -= Rot(C, 4);
    B ^= A; B -= Rot(A, 14);
    C ^= B; C -= Rot(B, 24);
}

uint32_t Word(const uint8_t *K, size_t Count)
{
    uint32_t Result = 0;
    for (size_t I = 0; I < Count; ++I)
        Result += uint32_t(K[I]) << (8 * I);
    return Result;
}

} // namespace

uint32_t HashLittle(const void *Key, size_t Length, uint32_t InitVal)
{
    const uint8_t *K = static_cast<const uint8_t *>(Key);
    uint32_t A = 0xdeadbeef + uint32_t(Length) + InitVal;
    uint32_t B = A;
    uint32_t C = A;
    while (Length > 12) {
        A += Word(K, 4);
        B += Word(K + 4, 4);
        C += Word(K + 8, 4);
        Mix(A, B, C);
        Length -= 12;
        K += 12;
    }
    if (Length == 0)
        return C;
    A += Word(K, std::min<size_t>(Length, 4));
    if (Length > 4)
        B += Word(K + 4, std::min<size_t>(Length - 4, 4));
    if (Length > 8)
        C += Word(K + 8, Length - 8);
    Final(A, B, C);
    return C;
}

bool TModelValueEqualityComparer::Equals(const TKestGridModelValueKey &Left, const TKestGridModelValueKey &Right)
{
    return Left.Column == Right.Column && Left.Role == Right.Role && Left.Row == Right.Row;
}

int TModelValueEqualityComparer::GetHashCode(const TKestGridModelValueKey &Value)
{
    const int32_t Column = Value.Column;
    const int32_t Row = Value.Row;
    const uint8_t Role = Value.Role;
    const uint32_t Sum = HashLittle(&Column, 4, 0) + HashLittle(&Row, 4, 0) + HashLittle(&Role, 1, 0);
    return int(Sum);
}
