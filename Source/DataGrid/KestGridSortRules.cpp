/*
 * Keeps the group and sort rules of a grid and puts model rows in the order they ask for. Frozen
 * rows weigh first, then the group rules, then the sort rules, and the model row number settles
 * what is left. CompareRecords applies this to two rows by reading their values, while SortRecords
 * reads every value once into key columns and sorts those, by plain 64-bit keys where it can. At
 * the end stand a byte hash and the equality and hash functions for keys made of column, row and
 * role.
 */
#include "KestGridSortRules.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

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

// Rules are matched by the address of their binding. The result is borrowed from the list, and
// null when the binding has no rule there.
TKestGridSortColumnRule *TKestGridSortColumnRules::FindRuleByBinding(const TRuleList &List,
                                                                     const TKestGridValueBinding *DataBinding)
{
    for (const auto &Rule : List)
        if (Rule->DataBinding == DataBinding)
            return Rule.get();
    return nullptr;
}

// Keeps at most one rule per binding in a list: an existing rule is removed and a new one is put
// in. Index -1 means the rule's present place, or the end of the list for a new rule.
void TKestGridSortColumnRules::SetRuleInList(TRuleList &List, TKestGridValueBinding *DataBinding, int Index,
                                             TKestGridSortOrder Order, bool CaseSensitivity, bool LocaleAware)
{
    const auto Found = std::find_if(List.begin(), List.end(),
                                    [&](const auto &Rule) { return Rule->DataBinding == DataBinding; });
    if (Found != List.end()) {
        if (Index == -1)
            Index = int(Found - List.begin());
        // This destroys the old rule, so a pointer to it from an earlier lookup is no longer
        // valid. Index now counts in the shortened list: moving A to 2 in A, B, C gives B, C, A.
        List.erase(Found);
    }
    // SortNone is never stored; setting it is the way to remove a rule.
    if (Order == SortNone)
        return;
    auto Rule = std::make_unique<TKestGridSortColumnRule>(
        TKestGridSortColumnRule{Order, CaseSensitivity, LocaleAware, DataBinding});
    if (Index == -1) {
        List.push_back(std::move(Rule));
        return;
    }
    // An index equal to the size is valid and appends.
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

// Numbers both lists as one, group rules first, which makes grouping outrank sorting. With two
// group rules, index 3 is the sort rule at 1. An index out of range throws here, while
// GetGroupRule and GetSortRule return null.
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
    // A grouped column follows the new direction too. Its group rule has to keep some direction,
    // so removing the sort order sets it to ascending; the rule's case and locale settings stay as
    // they are.
    if (TKestGridSortColumnRule *GroupRule = FindRuleByBinding(FGroupRulesList, DataBinding))
        GroupRule->Order = Order == SortNone ? SortAscending : Order;
}

TKestGridSortOrder TKestGridSortColumnRules::GetSortOrder(const TKestGridValueBinding *DataBinding) const
{
    // The group rule is asked first, in line with its higher rank in GetRule.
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
    // Rows frozen at the top weigh -1, ordinary rows 0 and rows frozen at the bottom 1, so
    // ascending weights give the order on screen.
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
    // Turning the result round also moves blanks, so in a descending column they come after the
    // values.
    return Rule.Order == SortDescending ? -Result : Result;
}

} // namespace

int TKestGridRecordOrder::CompareRecords(int LeftModelRow, int RightModelRow) const
{
    if (LeftModelRow == RightModelRow)
        return 0;
    if (!FFrozenRows.empty()) {
        // The weights are compared before any rule and without a rule's direction, so a descending
        // sort does not swap the top and bottom rows.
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
    // Two different rows never compare equal, which gives a total order. SortRecords ends with the
    // same tie-break, so both must change together.
    return LeftModelRow < RightModelRow ? -1 : 1;
}

namespace {

// One rule's keys for every record position, in the cheapest form that orders them as
// CompareValues does: 64-bit integers or doubles when all values that are not blank have
// that kind, the rank of the text among the column's distinct texts when all are texts,
// else the values themselves (texts folded). Blank values of the typed forms are ranked
// apart: empty, then null, then values.
class TSortKeyColumn
{
public:
    TSortKeyColumn(const TKestGridSortColumnRule &Rule, const std::vector<int> &RecordsMap);
    // With the rule's direction applied.
    int Compare(size_t Left, size_t Right) const
    {
        const int Result = CompareKeys(Left, Right);
        return FDescending ? -Result : Result;
    }

    // One 64-bit key per position whose signed order is this column's order, blanks and
    // direction included; False when the keys are not typed or leave no room for blanks.
    bool GetOrderKeys(std::vector<int64_t> &Keys) const;

private:
    // kText and kCollation exist only during construction: RankTexts replaces the texts by ranks
    // and sets kInteger. A finished column is kInteger, kDouble or kVariant.
    enum TKind { kInteger, kDouble, kText, kCollation, kVariant };
    // The numbers are the sort order of the blanks, and OrderKey also adds them to the smallest
    // key, so their values matter.
    enum TBlank : uint8_t { bEmpty, bNull, bValue };
    // Up to 2^53 a double holds every integer exactly. One above it, 9007199254740993 would become
    // 9007199254740992 and compare equal to its neighbour.
    static constexpr int64_t MaxExactInDouble = int64_t(1) << 53;

    int CompareKeys(size_t L, size_t R) const;
    static TKind KindOf(const std::vector<Variant> &Values, bool LocaleAware);
    void RankTexts(const std::vector<Variant> &Values, const TKestGridSortColumnRule &Rule);
    int64_t OrderKey(size_t Position) const;

    TKind FKind = kVariant;
    bool FDescending;
    bool FLocaleAware;
    // One entry per record position in the typed forms; it stays empty for kVariant.
    std::vector<uint8_t> FBlank;
    // Holds either the integer values or the ranks of texts, with 0 in the places of blanks.
    std::vector<int64_t> FIntegers;
    std::vector<double> FDoubles;
    std::vector<Variant> FValues;
};

void TSortKeyColumn::RankTexts(const std::vector<Variant> &Values, const TKestGridSortColumnRule &Rule)
{
    // Sorts the distinct texts once and gives each record the rank of its text. Ignoring case, the
    // column b, a, B, a gets the ids 0, 1, 2, 1; "a" has rank 0, "b" and "B" share rank 1, and the
    // keys become 1, 0, 1, 0.
    QHash<QString, int> Ids;
    std::vector<QString> Distinct;
    std::vector<int> IdOf;
    IdOf.reserve(Values.size());
    for (const Variant &Value : Values) {
        if (Value.IsEmptyOrNull()) {
            // The id -1 marks a blank. Its key is set to 0 below, which does no harm because
            // FBlank is consulted before the key.
            IdOf.push_back(-1);
            continue;
        }
        const QString Text = Value.ToString();
        auto Found = Ids.find(Text);
        if (Found == Ids.end()) {
            Found = Ids.insert(Text, int(Distinct.size()));
            // Ids are looked up by the text as read, while the folded text is kept for comparing,
            // so folding runs once per distinct text.
            Distinct.push_back(FoldCase(Text, Rule.CaseSensitivity, Rule.LocaleAware));
        }
        IdOf.push_back(Found.value());
    }
    std::vector<int> Order(Distinct.size());
    std::iota(Order.begin(), Order.end(), 0);
    // Case was already dealt with by the folding, so the comparison itself is case-sensitive.
    const auto Compare = [&](int L, int R) { return CompareStrings(Distinct[size_t(L)], Distinct[size_t(R)], true, Rule.LocaleAware); };
    std::sort(Order.begin(), Order.end(), [&](int L, int R) { return Compare(L, R) < 0; });
    std::vector<int64_t> Rank(Distinct.size());
    for (size_t I = 0; I < Order.size(); ++I)
        Rank[size_t(Order[I])] = I > 0 && Compare(Order[I - 1], Order[I]) == 0 ? Rank[size_t(Order[I - 1])] : int64_t(I);
    for (int Id : IdOf)
        FIntegers.push_back(Id < 0 ? 0 : Rank[size_t(Id)]);
    FKind = kInteger;
}

int64_t TSortKeyColumn::OrderKey(size_t Position) const
{
    if (FBlank[Position] != bValue)
        return std::numeric_limits<int64_t>::min() + FBlank[Position];
    if (FKind == kInteger)
        return FIntegers[Position];
    // The bits of a double, flipped so that their order as integers is the numbers'
    // order; adding +0.0 turns -0.0 into +0.0, which compares equal to it.
    uint64_t Bits = std::bit_cast<uint64_t>(FDoubles[Position] + 0.0);
    // For 1.0 the two steps cancel out and leave 0x3FF0000000000000. For -1.0 they give
    // 0xC00FFFFFFFFFFFFF and for -2.0 0xBFFFFFFFFFFFFFFF, both negative as signed numbers and with
    // -2.0 the lower.
    Bits = (Bits & 0x8000000000000000ull) ? ~Bits : Bits | 0x8000000000000000ull;
    return int64_t(Bits ^ 0x8000000000000000ull);
}

bool TSortKeyColumn::GetOrderKeys(std::vector<int64_t> &Keys) const
{
    if (FKind != kInteger && FKind != kDouble)
        return false;
    Keys.clear();
    Keys.reserve(FBlank.size());
    for (size_t I = 0; I < FBlank.size(); ++I) {
        // Only integers can run into the blanks' keys; among doubles even minus infinity becomes
        // 0x800FFFFFFFFFFFFF, well above them.
        const int64_t Key = OrderKey(I);
        // The two smallest keys are the blanks'.
        if (FBlank[I] == bValue && Key <= std::numeric_limits<int64_t>::min() + 1)
            return false;
        // The complement reverses the order without overflow: 5 becomes -6 and 6 becomes -7, and
        // the smallest key becomes the largest, whereas negating it would overflow.
        Keys.push_back(FDescending ? ~Key : Key);
    }
    return true;
}

// Sorts the map by R key columns held inline with each record, then by model row.
template <size_t R>
void SortByKeyColumns(const std::vector<std::vector<int64_t>> &Keys, std::vector<int> &RecordsMap)
{
    struct TEntry
    {
        std::array<int64_t, R> Key;
        int Row;
        // Arrays compare from their first element on, so earlier columns outrank later ones.
        // std::sort does not keep equal entries in order, hence the row as the last key.
        bool operator<(const TEntry &Other) const { return Key != Other.Key ? Key < Other.Key : Row < Other.Row; }
    };
    std::vector<TEntry> Entries(RecordsMap.size());
    for (size_t I = 0; I < RecordsMap.size(); ++I) {
        // Turns the keys from one vector per column into one array per record, so that comparing
        // two records reads no other memory.
        for (size_t C = 0; C < R; ++C)
            Entries[I].Key[C] = Keys[C][I];
        Entries[I].Row = RecordsMap[I];
    }
    std::sort(Entries.begin(), Entries.end());
    for (size_t I = 0; I < Entries.size(); ++I)
        RecordsMap[I] = Entries[I].Row;
}

// The inline sort for the frozen weight and up to four typed key columns in all;
// False when it does not apply.
bool SortByTypedKeys(const std::vector<TSortKeyColumn> &Columns, const std::vector<int> &Weights,
                     std::vector<int> &RecordsMap)
{
    // The frozen weights take up one of the four columns: three rules with frozen rows still fit,
    // four do not.
    if (Columns.size() + (Weights.empty() ? 0 : 1) > 4)
        return false;
    std::vector<std::vector<int64_t>> Keys;
    // The weights go in first so that they outrank every rule.
    if (!Weights.empty())
        Keys.emplace_back(Weights.begin(), Weights.end());
    for (const TSortKeyColumn &Column : Columns) {
        Keys.emplace_back();
        // One column without typed keys rules out the whole method. RecordsMap has not been
        // touched by then, so the caller can sort it another way.
        if (!Column.GetOrderKeys(Keys.back()))
            return false;
    }
    // The number of keys is a template argument and must be known when compiling, so each size has
    // its own case.
    switch (Keys.size()) {
    case 1: SortByKeyColumns<1>(Keys, RecordsMap); return true;
    case 2: SortByKeyColumns<2>(Keys, RecordsMap); return true;
    case 3: SortByKeyColumns<3>(Keys, RecordsMap); return true;
    case 4: SortByKeyColumns<4>(Keys, RecordsMap); return true;
    default: return false;
    }
}

// Finds the narrowest kind that fits all values that are not blank. The values 1 and 2.5 give
// kDouble, 1 and a text give kVariant, and a column of blanks alone gives kInteger, as nothing
// speaks against it.
TSortKeyColumn::TKind TSortKeyColumn::KindOf(const std::vector<Variant> &Values, bool LocaleAware)
{
    bool Integers = true, Doubles = true, Texts = true;
    for (const Variant &Value : Values) {
        if (Value.IsEmptyOrNull())
            continue;
        const bool Integer = Value.IsInteger();
        Integers = Integers && Integer;
        Texts = Texts && Value.IsString();
        if (Integer)
            Doubles = Doubles && Value.ToInt64() <= MaxExactInDouble && Value.ToInt64() >= -MaxExactInDouble;
        else
            Doubles = Doubles && Value.IsFloat() && !std::isnan(Value.ToDouble());
        // Once no typed form is left, the remaining values cannot change the answer.
        if (!Integers && !Doubles && !Texts)
            return kVariant;
    }
    if (Integers)
        return kInteger;
    if (Doubles)
        return kDouble;
    return LocaleAware ? kCollation : kText;
}

TSortKeyColumn::TSortKeyColumn(const TKestGridSortColumnRule &Rule, const std::vector<int> &RecordsMap)
    : FDescending(Rule.Order == SortDescending), FLocaleAware(Rule.LocaleAware)
{
    std::vector<Variant> Values;
    Values.reserve(RecordsMap.size());
    for (int ModelRow : RecordsMap)
        Values.push_back(ReadSortValue(Rule, ModelRow));
    FKind = KindOf(Values, Rule.LocaleAware);
    if (FKind == kVariant) {
        // Texts are folded once here, which is why CompareKeys can ask for a case-sensitive
        // comparison whatever the rule says.
        for (Variant &Value : Values)
            if (Value.IsString() && !Rule.CaseSensitivity)
                Value = Variant(FoldCase(Value.ToString(), false, Rule.LocaleAware));
        FValues = std::move(Values);
        return;
    }
    FBlank.reserve(Values.size());
    for (const Variant &Value : Values) {
        const bool Blank = Value.IsEmptyOrNull();
        FBlank.push_back(Value.IsEmpty() ? bEmpty : Value.IsNull() ? bNull : bValue);
        switch (FKind) {
        // A blank still gets a key, so that positions in this vector match those in FBlank.
        case kInteger: FIntegers.push_back(Blank ? 0 : Value.ToInt64()); break;
        case kDouble: FDoubles.push_back(Blank ? 0.0 : Value.ToDouble()); break;
        default: break;
        }
    }
    // This has to follow the loop: RankTexts changes FKind to kInteger, and the switch above would
    // then try to read texts as numbers.
    if (FKind == kText || FKind == kCollation)
        RankTexts(Values, Rule);
}

int TSortKeyColumn::CompareKeys(size_t L, size_t R) const
{
    // This form is tested first because its FBlank is empty and must not be indexed.
    if (FKind == kVariant)
        return CompareValues(FValues[L], FValues[R], true, FLocaleAware);
    // Two blanks of the same sort are equal, and a blank against a value is negative: empty
    // against a value gives 0 - 2 = -2.
    if (FBlank[L] != bValue || FBlank[R] != bValue)
        return int(FBlank[L]) - int(FBlank[R]);
    switch (FKind) {
    // Subtracting two comparisons gives -1, 0 or 1, where subtracting the keys could overflow.
    case kInteger: return (FIntegers[L] > FIntegers[R]) - (FIntegers[L] < FIntegers[R]);
    case kDouble: return (FDoubles[L] > FDoubles[R]) - (FDoubles[L] < FDoubles[R]);
    default: break;
    }
    return 0;
}

} // namespace

void TKestGridRecordOrder::SortRecords(std::vector<int> &RecordsMap) const
{
    const int RuleCount = FRules.GetCount();
    // With neither rules nor frozen rows the records stay in the order they came in.
    if (RecordsMap.empty() || (RuleCount == 0 && FFrozenRows.empty()))
        return;
    const size_t N = RecordsMap.size();
    std::vector<TSortKeyColumn> Keys;
    Keys.reserve(size_t(RuleCount));
    for (int R = 0; R < RuleCount; ++R)
        Keys.emplace_back(*FRules.GetRule(R), RecordsMap);
    std::vector<int> Weights;
    if (!FFrozenRows.empty()) {
        Weights.reserve(N);
        for (int ModelRow : RecordsMap)
            Weights.push_back(FrozenWeight(ModelRow));
    }
    // The typed sort has done the whole job if it returns true; otherwise the comparisons below
    // handle any number and kind of columns.
    if (SortByTypedKeys(Keys, Weights, RecordsMap))
        return;
    // Keys and weights are indexed by position in the unsorted map, so positions are sorted and
    // the map itself stays unchanged until the order is known.
    std::vector<int> Positions(N);
    std::iota(Positions.begin(), Positions.end(), 0);
    std::sort(Positions.begin(), Positions.end(), [&](int L, int R) {
        if (!Weights.empty() && Weights[size_t(L)] != Weights[size_t(R)])
            return Weights[size_t(L)] < Weights[size_t(R)];
        for (const TSortKeyColumn &Column : Keys)
            if (const int Result = Column.Compare(size_t(L), size_t(R)))
                return Result < 0;
        // Falling back on the row number makes the outcome repeatable, since std::sort may swap
        // records that compare equal.
        return RecordsMap[size_t(L)] < RecordsMap[size_t(R)];
    });
    std::vector<int> Sorted;
    Sorted.reserve(N);
    for (int Position : Positions)
        Sorted.push_back(RecordsMap[size_t(Position)]);
    RecordsMap = std::move(Sorted);
}

// --- Comparers -------------------------------------------------------------------------

namespace {

constexpr uint32_t Rot(uint32_t X, int K)
{
    // K must lie between 1 and 31: with 0 the right shift would be by 32 bits, which is undefined
    // for a 32-bit number. The callers use constants from 4 to 25.
    return (X << K) | (X >> (32 - K));
}

void Mix(uint32_t &A, uint32_t &B, uint32_t &C)
{
    // The order of these steps is part of the hash: each uses what the one before has left, and
    // unsigned arithmetic wraps round by definition.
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
    // The first byte is the lowest, so the bytes 01 02 give 0x0201 on any machine. Reading byte by
    // byte also puts no demand on the alignment of the key.
    for (size_t I = 0; I < Count; ++I)
        Result += uint32_t(K[I]) << (8 * I);
    return Result;
}

} // namespace

// Takes the key in blocks of 12 bytes spread over three words. InitVal goes into the starting
// state, so another value gives another hash for the same bytes.
uint32_t HashLittle(const void *Key, size_t Length, uint32_t InitVal)
{
    const uint8_t *K = static_cast<const uint8_t *>(Key);
    uint32_t A = 0xdeadbeef + uint32_t(Length) + InitVal;
    uint32_t B = A;
    uint32_t C = A;
    // The loop stops with 12 bytes or fewer left, so that the last block goes through Final
    // instead of Mix. A key of 12 bytes skips the loop, and one of 13 takes it once and leaves one
    // byte.
    while (Length > 12) {
        A += Word(K, 4);
        B += Word(K + 4, 4);
        C += Word(K + 8, 4);
        Mix(A, B, C);
        Length -= 12;
        K += 12;
    }
    // Length reaches 0 only for an empty key, which returns the starting state without mixing.
    if (Length == 0)
        return C;
    // The tail fills the words in order: of 7 remaining bytes A takes four and B three, and C is
    // left as it was. The tests on Length keep reads within the key.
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
    // Compares the same three fields that GetHashCode uses; a field added to one must be added to
    // the other, or equal keys could get different hashes.
    return Left.Column == Right.Column && Left.Role == Right.Role && Left.Row == Right.Row;
}

int TModelValueEqualityComparer::GetHashCode(const TKestGridModelValueKey &Value)
{
    // Copies of fixed width settle how many bytes are hashed, whatever the types of the key's
    // fields.
    const int32_t Column = Value.Column;
    const int32_t Row = Value.Row;
    const uint8_t Role = Value.Role;
    // Each field is hashed apart and the sums wrap round. Different keys may share a hash, and
    // Equals then tells them apart.
    const uint32_t Sum = HashLittle(&Column, 4, 0) + HashLittle(&Row, 4, 0) + HashLittle(&Role, 1, 0);
    return int(Sum);
}
