// The value list of the column filter popup: the distinct values of a column among the
// shown records, one item per text, in the listed order (see KestGridFilterColumnPopup.h).
//
// Two paths, the first one tried first:
//   typed   every value that is not blank has one kind (integers, currency, doubles,
//           date-times from 1899-12-30 on, Booleans or texts), or the values are
//           integers and texts. The column is read chunk by chunk, through the
//           binding's typed reads where it has them, into one plain vector; sorting it in
//           the kind's exact order and dropping neighbours that are equal gives the
//           distinct values in listed order, without a hash or a variant per value
//           (see TTypedValues for each kind). Numbers and date-times stay one 64-bit key
//           a row; the list makes a row's value and text when the row is asked for.
//   mixed   any other column (kinds mixed, dates before 1899-12-30): one hash pass over
//           the values, then one item per text, then a sort in the listed order. Equal
//           values of different kinds (5 and 5.0) and different values of one text (two
//           date-times inside one millisecond) come together here.
// Blanks (empty, null, empty text, bytes) are one item on both paths, listed first, with
// the value of the last blank record.

#include "KestGridFilterColumnPopup.h"

#include "KestDateTime.h"
#include "KestGridCompare.h"
#include "KestGridFilterValueModel.h"
#include "KestGridHashTable.h"
#include "KestGridModel.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridRadixSort.h"
#include "KestGridSortRules.h"
#include "KestGridTextKeys.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridWaitCursor.h"

#include <QHash>
#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

using TItem = TKestGridFilterValueModel::DataItem;

// The case folding of one UTF-16 unit; ASCII inline, as most texts are.
inline char32_t FoldedUnit(QChar C)
{
    const char16_t U = C.unicode();
    if (U < 0x80)
        return U >= u'A' && U <= u'Z' ? char32_t(U + (u'a' - u'A')) : char32_t(U);
    return C.toCaseFolded().unicode();
}

// Texts in natural order: digit runs by their number, other characters without case;
// texts that differ only in case or leading zeros are then told apart by their code points.
int NaturalCompare(QStringView A, QStringView B)
{
    const qsizetype SizeA = A.size(), SizeB = B.size();
    // The units both texts share from the start compare equal, except for a digit run
    // that goes on past them: the walk starts at the beginning of that run. Texts of a
    // column often share long beginnings.
    const qsizetype Common = std::min(SizeA, SizeB);
    const char16_t *UnitsA = A.utf16(), *UnitsB = B.utf16();
    qsizetype Same = 0;
    for (uint64_t WordA, WordB; Same + 4 <= Common; Same += 4) {
        std::memcpy(&WordA, UnitsA + Same, sizeof WordA);
        std::memcpy(&WordB, UnitsB + Same, sizeof WordB);
        if (WordA != WordB)
            break;
    }
    while (Same < Common && UnitsA[Same] == UnitsB[Same])
        ++Same;
    while (Same > 0 && KestGridIsDigitUnit(A[Same - 1]))
        --Same;
    qsizetype I = Same, J = Same;
    while (I < SizeA && J < SizeB) {
        // The common case first: the same unit that is no digit.
        if (A[I] == B[J] && !KestGridIsDigitUnit(A[I])) {
            ++I;
            ++J;
            continue;
        }
        if (KestGridIsDigitUnit(A[I]) && KestGridIsDigitUnit(B[J])) {
            const auto Run = [](QStringView S, qsizetype &At) {
                while (At < S.size() && S[At] == QLatin1Char('0') && At + 1 < S.size() && KestGridIsDigitUnit(S[At + 1]))
                    ++At;
                const qsizetype Start = At;
                while (At < S.size() && KestGridIsDigitUnit(S[At]))
                    ++At;
                return S.mid(Start, At - Start);
            };
            const QStringView RunA = Run(A, I), RunB = Run(B, J);
            if (RunA.size() != RunB.size())
                return RunA.size() < RunB.size() ? -1 : 1;
            if (const int Order = RunA.compare(RunB))
                return Order;
            continue;
        }
        const char32_t CharA = FoldedUnit(A[I]), CharB = FoldedUnit(B[J]);
        if (CharA != CharB)
            return CharA < CharB ? -1 : 1;
        ++I;
        ++J;
    }
    if (I < SizeA || J < SizeB)
        return I < SizeA ? 1 : -1;
    return A.compare(B);
}

// The distinct texts of a column in natural order, gathered as they are read. They sort
// by a 64-bit key that the natural order never reverses first, and by NaturalCompare
// only among texts of one key. The key holds the units that follow the beginning all
// texts share (cut back to the start of a digit run, as the comparison starts there
// too), one byte each: ASCII letters folded; a digit run as the byte of '0' (a digit
// against another unit compares as any digit does, the digits being contiguous), its
// length without leading zeros and then its digits; 0 bytes after the end (a text
// before its longer forms). A unit beyond ASCII in a key would need the comparison's
// own folding: the texts then sort by the comparison alone (the keys and the shared
// beginning: KestGridTextKeys.h).
//
// Each text's key is made as it comes, while its units are at hand, from the shared
// beginning as far as it is known; the texts that came before the beginning last grew
// shorter get their keys again at the end (few: a column's shared beginning shows soon).
// Repeats are dropped after the sort, as neighbours: NaturalCompare tells only equal
// texts equal, and equal texts have one key. Most keys stand for one text, so most texts
// are neither hashed nor compared; a key of many rows (a column of a few texts repeated)
// first drops the repeats among its rows by their hashes, so that the comparison sorts
// each of its texts about once.
class TNaturalTexts
{
public:
    bool Empty() const { return FTexts.empty(); }
    // Room for Count texts, taken only as it is filled.
    void Reserve(size_t Count)
    {
        FTexts.reserve(Count);
        FEntries.reserve(Count);
    }
    void Add(const QString &Text)
    {
        const auto Index = uint32_t(FTexts.size());
        FTexts.push_back(Text);
        FBeginning.Take(Text);
        uint64_t TextKey = 0;
        if (!KestGridNaturalTextKey(QStringView(Text).mid(FBeginning.Start()), TextKey))
            FUnkeyedUpTo = Index + 1;
        FEntries.push_back({TextKey, Index});
    }
    // The texts gathered, in natural order, each once.
    TKestGridFilterValueModel::TTextRows SortUnique()
    {
        if (!RekeyEarlyTexts()) {
            DropRepeatsByHash(FTexts);
            std::sort(FTexts.begin(), FTexts.end(), [](const QString &L, const QString &R) { return NaturalCompare(L, R) < 0; });
            return {std::move(FTexts), {}};
        }
        std::sort(FEntries.begin(), FEntries.end(), [](const TEntry &L, const TEntry &R) { return L.Key < R.Key; });
        std::vector<uint32_t> Order;
        Order.reserve(FEntries.size());
        for (size_t Start = 0, End = 0; Start < FEntries.size(); Start = End) {
            End = Start + 1;
            while (End < FEntries.size() && FEntries[End].Key == FEntries[Start].Key)
                ++End;
            const std::span<TEntry> Run(FEntries.data() + Start, End - Start);
            for (const TEntry &Entry : Run.first(Run.size() > 1 ? SortUniqueRun(FTexts, Run) : 1))
                Order.push_back(Entry.Index);
        }
        FEntries = {};
        // The texts stay where they were read, unless most of them are repeats.
        if (Order.size() > FTexts.size() / 2)
            return {std::move(FTexts), std::move(Order)};
        std::vector<QString> Distinct;
        Distinct.reserve(Order.size());
        for (const uint32_t Index : Order)
            Distinct.push_back(std::move(FTexts[Index]));
        FTexts = {};
        return {std::move(Distinct), {}};
    }

private:
    struct TEntry
    {
        uint64_t Key;
        uint32_t Index;
    };
    // Above this many rows a key's repeats go by their hashes before the comparison.
    static constexpr size_t HashedRun = 16;

    // The keys of the texts that came before the shared beginning last grew shorter, made
    // again from the beginning all texts share; False when a text has no key.
    bool RekeyEarlyTexts()
    {
        const size_t RekeyUpTo = FBeginning.RekeyUpTo();
        if (FUnkeyedUpTo > RekeyUpTo)
            return false;
        for (size_t I = 0; I < RekeyUpTo; ++I)
            if (!KestGridNaturalTextKey(QStringView(FTexts[I]).mid(FBeginning.Start()), FEntries[I].Key))
                return false;
        return true;
    }
    // The texts of one key's rows in natural order, each once, at the front of Run;
    // returns their count.
    static size_t SortUniqueRun(const std::vector<QString> &Texts, std::span<TEntry> Run)
    {
        auto Kept = Run.end();
        if (Run.size() > HashedRun) {
            // The key is the same in every row of the run: its place holds the hash.
            for (TEntry &Entry : Run)
                Entry.Key = qHash(Texts[Entry.Index]);
            std::sort(Run.begin(), Run.end(), [](const TEntry &L, const TEntry &R) { return L.Key < R.Key; });
            Kept = std::unique(Run.begin(), Run.end(), [&](const TEntry &L, const TEntry &R) {
                return L.Key == R.Key && Texts[L.Index] == Texts[R.Index];
            });
        }
        // Texts of one hash that are not next to each other meet here after the sort.
        std::sort(Run.begin(), Kept, [&](const TEntry &L, const TEntry &R) {
            return NaturalCompare(Texts[L.Index], Texts[R.Index]) < 0;
        });
        Kept = std::unique(Run.begin(), Kept, [&](const TEntry &L, const TEntry &R) { return Texts[L.Index] == Texts[R.Index]; });
        return size_t(Kept - Run.begin());
    }
    // Keeps each text once, in no particular order.
    static void DropRepeatsByHash(std::vector<QString> &Texts)
    {
        TKestGridHashTable<QString, char> Distinct;
        for (const QString &Text : Texts)
            Distinct.Insert(Text, qHash(Text), 0);
        Texts.clear();
        Texts.reserve(Distinct.Size());
        Distinct.ForEach([&](const QString &Text, char) { Texts.push_back(Text); });
    }
    std::vector<QString> FTexts; // in the order they came
    std::vector<TEntry> FEntries; // a key for each text
    TKestGridTextBeginning FBeginning{true}; // where the keys start: cut back to a digit run
    size_t FUnkeyedUpTo = 0;                 // a text before it has no key
};

// Sorts unsigned 64-bit keys ascending in place, by their offsets from the least key,
// eight bits at a time from the highest bit the offsets use (each bucket then sorted by
// the next eight), without a second buffer as long as the column: a column's keys are
// sorted once per list, and the fresh memory of such a buffer costs more than the
// passes themselves. A bucket small enough to stay in cache is sorted by its bytes with
// a buffer of its own size, and one of few keys by comparison.
class TInPlaceKeySort
{
public:
    static void Sort(std::span<uint64_t> Keys)
    {
        if (Keys.size() < 2)
            return;
        const auto [Min, Max] = std::minmax_element(Keys.begin(), Keys.end());
        const uint64_t Least = *Min, Range = *Max - *Min;
        if (Range == 0)
            return;
        for (uint64_t &Key : Keys)
            Key -= Least;
        SortBits(Keys, std::bit_width(Range));
        for (uint64_t &Key : Keys)
            Key += Least;
    }

private:
    static constexpr size_t FewKeys = 64;
    static constexpr size_t CachedKeys = 8192;

    // Sorts keys below 2^Bits.
    static void SortBits(std::span<uint64_t> Keys, int Bits)
    {
        if (Keys.size() <= FewKeys) {
            std::sort(Keys.begin(), Keys.end());
            return;
        }
        if (Keys.size() <= CachedKeys) {
            RadixSortKeys(Keys);
            return;
        }
        const int Shift = std::max(Bits - 8, 0);
        const auto Digit = [Shift](uint64_t Key) { return size_t(Key >> Shift) & 0xFF; };
        std::array<size_t, 257> Start{};
        for (const uint64_t Key : Keys)
            ++Start[Digit(Key) + 1];
        for (size_t D = 0; D < 256; ++D)
            Start[D + 1] += Start[D];
        // Each key is swapped into the next free place of its bucket until the key that
        // lands in bucket D's place belongs there.
        std::array<size_t, 256> Next;
        std::copy(Start.begin(), Start.end() - 1, Next.begin());
        for (size_t D = 0; D < 256; ++D)
            while (Next[D] < Start[D + 1]) {
                uint64_t Key = Keys[Next[D]];
                for (size_t Own = Digit(Key); Own != D; Own = Digit(Key))
                    std::swap(Key, Keys[Next[Own]++]);
                Keys[Next[D]++] = Key;
            }
        if (Shift == 0)
            return;
        for (size_t D = 0; D < 256; ++D)
            SortBits(Keys.subspan(Start[D], Start[D + 1] - Start[D]), Shift);
    }
};

// The listed order (see KestGridFilterColumnPopup.h): blanks, numbers by value, then texts
// naturally.
bool ListsBefore(const TItem &A, const TItem &B)
{
    enum { BlankRank, NumberRank, TextRank };
    const auto Rank = [](const TItem &Item) {
        if (Item.title.isEmpty())
            return BlankRank;
        return Item.value.IsNumeric() && !std::isnan(Item.value.ToDouble()) ? NumberRank : TextRank;
    };
    const int RankA = Rank(A), RankB = Rank(B);
    if (RankA != RankB)
        return RankA < RankB;
    // Numbers by their exact value: 64-bit integers and currency lie beyond a double's
    // precision, and integers, doubles and currency compare with each other exactly.
    if (RankA == NumberRank)
        if (const int Order = CompareValues(A.value, B.value, true, false))
            return Order < 0;
    return NaturalCompare(A.title, B.title) < 0;
}

// The column's values of the typed path. Take answers False for a value that does not
// fit the kind found so far, and MakeRows for values whose list the typed path cannot
// tell apart from the general one: the column then goes the mixed path.
//
//   kind          kept per record                 rows
//   integers      the number                      distinct numbers ascending
//   currency      the scaled number               distinct amounts ascending
//   doubles       the bits (-0 as +0, NaN apart)  distinct numbers ascending, then NaN
//   date-times    the bits of the day number      distinct date-times in time order
//   Booleans      nothing (two flags)             False, True
//   texts         the text                        distinct texts in natural order
//   integers      both of the above               the integers, then the texts; a text
//   and texts                                     that reads as a listed integer would
//                                                 be one row with it: mixed path
class TTypedValues
{
public:
    enum TKind { kNone, kInteger, kCurrency, kDouble, kDate, kBoolean, kText, kIntegerText };

    // Room for Count values, made for numbers or texts when the first one comes: a column
    // of one kind holds no room for the other.
    explicit TTypedValues(size_t Count) : Room(Count) {}

    bool Take(const Variant &Value)
    {
        if (IsBlankValue(Value) || Value.IsBytes()) {
            TakeBlank(Value);
            return true;
        }
        switch (Value.Type()) {
        case TVarType::varInteger:
        case TVarType::varInt64: {
            int64_t Number = 0;
            Value.ReadInteger(Number);
            if (!AcceptIntegers() || !NoteIntegerKind(Value.Type(), Number))
                return false;
            AddNumber(Number);
            return true;
        }
        case TVarType::varCurrency:
            if (!Is(kCurrency))
                return false;
            AddNumber(Value.ToCurrency().Scaled);
            return true;
        case TVarType::varDouble:
            return Is(kDouble) && TakeDouble(Value.ToDouble());
        case TVarType::varDate: {
            // Day numbers from 1899-12-30 to the day before the last one: their texts
            // list in time order (see DateTitleKey).
            const TDateTime Days = Value.ToDateTime();
            if (!Is(kDate) || !(Days >= 0 && Days < LastDay) || std::signbit(Days))
                return false;
            AddNumber(std::bit_cast<int64_t>(Days));
            return true;
        }
        case TVarType::varBoolean:
            if (!Is(kBoolean))
                return false;
            (Value.ToBoolean() ? HasTrue : HasFalse) = true;
            return true;
        case TVarType::varString:
            if (!AcceptTexts())
                return false;
            AddText(*Value.StringIf());
            return true;
        default: return false;
        }
    }
    void TakeBlank(const Variant &Value)
    {
        HasBlank = true;
        Blank = Value;
    }
    // Integers of a typed read: their variants' kind is that of Sample, a value of the
    // same read.
    bool TakeIntegers(std::span<const int64_t> Values, const Variant &Sample)
    {
        if (!AcceptIntegers())
            return false;
        int64_t Number = 0;
        if (Sample.ReadInteger(Number) && !NoteIntegerKind(Sample.Type(), Number))
            return false;
        if (Numbers.empty())
            Numbers.reserve(Room);
        Numbers.insert(Numbers.end(), Values.begin(), Values.end());
        return true;
    }
    bool TakeTexts(std::span<const QString *> Values)
    {
        for (const QString *Text : Values) {
            if (Text->isEmpty())
                TakeBlank(Variant(*Text));
            else if (!AcceptTexts())
                return false;
            else
                AddText(*Text);
        }
        return true;
    }
    bool AcceptsIntegers() const { return Kind == kNone || Kind == kInteger || Kind == kText || Kind == kIntegerText; }
    bool AcceptsTexts() const { return AcceptsIntegers(); }

    // The rows in listed order: the blank, then the sorted distinct values. False when
    // the values need the mixed path after all (the model is then left as it was).
    bool MakeRows(TKestGridFilterValueModel &Model)
    {
        const Variant *BlankRow = HasBlank ? &Blank : nullptr;
        switch (Kind) {
        case kNone:
        case kInteger: MakeIntegerRows(Model, BlankRow); return true;
        case kCurrency:
            SortUnique(Numbers);
            Model.SetNumbers(BlankRow, std::move(Numbers), +[](int64_t Key) { return Variant(TCurrency{Key}); });
            return true;
        case kDouble: MakeDoubleRows(Model, BlankRow); return true;
        case kDate: return MakeDateRows(Model, BlankRow);
        case kBoolean: {
            std::vector<int64_t> Keys;
            if (HasFalse)
                Keys.push_back(0); // "False" lists before "True"
            if (HasTrue)
                Keys.push_back(1);
            Model.SetNumbers(BlankRow, std::move(Keys), +[](int64_t Key) { return Variant(Key != 0); });
            return true;
        }
        case kText:
            Model.SetTexts(BlankRow, Texts.SortUnique());
            return true;
        case kIntegerText: return MakeIntegerTextRows(Model);
        }
        return false;
    }

private:
    void AddNumber(int64_t Number)
    {
        if (Numbers.empty())
            Numbers.reserve(Room);
        Numbers.push_back(Number);
    }
    void AddText(const QString &Text)
    {
        if (Texts.Empty())
            Texts.Reserve(Room);
        Texts.Add(Text);
    }
    bool Is(TKind Wanted)
    {
        if (Kind == kNone)
            Kind = Wanted;
        return Kind == Wanted;
    }
    bool AcceptIntegers()
    {
        if (Kind == kText)
            Kind = kIntegerText;
        return Is(kInteger) || Kind == kIntegerText;
    }
    bool AcceptTexts()
    {
        if (Kind == kInteger)
            Kind = kIntegerText;
        return Is(kText) || Kind == kIntegerText;
    }
    // Integers below 2^31 come as Integer or as Int64 variants, never both.
    bool NoteIntegerKind(TVarType Type, int64_t Number)
    {
        if (Number < INT32_MIN || Number > INT32_MAX)
            return true;
        const bool Wide = Type == TVarType::varInt64;
        if (SmallIntegerSeen && Wide != WideSmallIntegers)
            return false;
        SmallIntegerSeen = true;
        WideSmallIntegers = Wide;
        return true;
    }
    // Every NaN is one value, listed as a text after the numbers, and -0 is one value with
    // 0: each keeps the last record's value.
    bool TakeDouble(double Number)
    {
        if (std::isnan(Number)) {
            HasNan = true;
            LastNan = std::bit_cast<int64_t>(Number);
            return true;
        }
        if (Number == 0)
            LastZeroNegative = std::signbit(Number);
        AddNumber(std::bit_cast<int64_t>(Number + 0.0));
        return true;
    }
    TKestGridFilterValueModel::TMakeValue IntegerValue() const
    {
        // The variants' own kind: an Int64 below 2^31 where the source hands those out.
        return WideSmallIntegers ? +[](int64_t Key) { return Variant(static_cast<long long>(Key)); }
                                 : +[](int64_t Key) { return Variant::FromInteger(Key); };
    }
    void MakeIntegerRows(TKestGridFilterValueModel &Model, const Variant *BlankRow)
    {
        SortUnique(Numbers);
        Model.SetNumbers(BlankRow, std::move(Numbers), IntegerValue());
    }
    void MakeDoubleRows(TKestGridFilterValueModel &Model, const Variant *BlankRow)
    {
        SortUnique(Numbers, true);
        if (LastZeroNegative) {
            const auto Zero = std::lower_bound(Numbers.begin(), Numbers.end(), 0.0,
                                               [](int64_t Bits, double V) { return std::bit_cast<double>(Bits) < V; });
            *Zero = std::bit_cast<int64_t>(-0.0);
        }
        if (HasNan)
            Numbers.push_back(LastNan);
        Model.SetNumbers(BlankRow, std::move(Numbers), +[](int64_t Key) { return Variant(std::bit_cast<double>(Key)); });
    }
    // The order of a date-time's text among the texts of the day numbers taken: its time
    // alone below day 1, then its millisecond, a date alone before the date with a time
    // (as a text before its longer forms). Texts are fixed-width digit runs, so their
    // natural order is this key's order.
    static int64_t DateTitleKey(TDateTime Days)
    {
        const TTimeStamp Stamp = DateTimeToTimeStamp(Days);
        if (Days < 1)
            return Stamp.Time;
        return (TimeStampToMSecs(Stamp) + MSecsPerDay) * 2 + (TimeOf(Days) != 0 ? 1 : 0);
    }
    // Day numbers order as their bits (none is negative); a text made by two of them, or
    // two texts out of their time order, take the mixed path.
    bool MakeDateRows(TKestGridFilterValueModel &Model, const Variant *BlankRow)
    {
        SortUnique(Numbers);
        int64_t Previous = std::numeric_limits<int64_t>::min();
        for (const int64_t Number : Numbers) {
            const int64_t Key = DateTitleKey(std::bit_cast<double>(Number));
            if (Key <= Previous)
                return false;
            Previous = Key;
        }
        Model.SetNumbers(BlankRow, std::move(Numbers),
                         +[](int64_t Key) { return Variant::FromDateTime(std::bit_cast<double>(Key)); });
        return true;
    }
    // The integer a text is the decimal form of, as an integer's text is written.
    static bool IntegerOfText(const QString &Text, int64_t &Number)
    {
        const qsizetype Size = Text.size();
        const bool Negative = Size > 1 && Text[0] == u'-';
        const qsizetype First = Negative ? 1 : 0;
        if (Size - First < 1 || Size - First > 19 || (Text[First] == u'0' && Size - First > 1)
            || (Negative && Text[First] == u'0'))
            return Size == 20 && Text == QStringLiteral("-9223372036854775808")
                   && (Number = std::numeric_limits<int64_t>::min(), true);
        uint64_t Value = 0;
        for (qsizetype I = First; I < Size; ++I) {
            const char16_t U = Text[I].unicode();
            if (U < u'0' || U > u'9')
                return false;
            Value = Value * 10 + (U - u'0');
        }
        if (Value > uint64_t(std::numeric_limits<int64_t>::max()))
            return Size == 20 && Negative && Value == uint64_t(1) << 63 && (Number = std::numeric_limits<int64_t>::min(), true);
        Number = Negative ? -int64_t(Value) : int64_t(Value);
        return true;
    }
    // The integers before the texts; a text that reads as one of the integers would merge
    // with it.
    bool MakeIntegerTextRows(TKestGridFilterValueModel &Model)
    {
        SortUnique(Numbers);
        TKestGridFilterValueModel::TTextRows DistinctTexts = Texts.SortUnique();
        for (const QString &Text : DistinctTexts.Texts) {
            int64_t Number;
            if (IntegerOfText(Text, Number) && std::binary_search(Numbers.begin(), Numbers.end(), Number))
                return false;
        }
        Model.SetNumbersAndTexts(HasBlank ? &Blank : nullptr, std::move(Numbers), IntegerValue(), std::move(DistinctTexts));
        return true;
    }
    // Integers or scaled currency, or the bits of doubles (neither NaN nor -0 among them).
    static void SortUnique(std::vector<int64_t> &Values, bool Doubles = false)
    {
        if (Doubles)
            RadixSort(
                Values,
                [](uint64_t Bits) { return Bits & SignBit ? ~Bits : Bits | SignBit; },
                [](uint64_t Key) { return Key & SignBit ? Key & ~SignBit : ~Key; });
        else
            RadixSort(Values, [](uint64_t Bits) { return Bits ^ SignBit; }, [](uint64_t Key) { return Key ^ SignBit; });
        Values.erase(std::unique(Values.begin(), Values.end()), Values.end());
    }
    // Sorts by unsigned 64-bit keys that keep the values' order (ToKey of a value's bits).
    template <typename TToKey, typename TFromKey>
    static void RadixSort(std::vector<int64_t> &Values, TToKey ToKey, TFromKey FromKey)
    {
        const std::span<uint64_t> Keys(reinterpret_cast<uint64_t *>(Values.data()), Values.size());
        for (uint64_t &Key : Keys)
            Key = ToKey(Key);
        TInPlaceKeySort::Sort(Keys);
        for (uint64_t &Key : Keys)
            Key = FromKey(Key);
    }

    static constexpr uint64_t SignBit = uint64_t(1) << 63;
    static constexpr double LastDay = 2958465; // 9999-12-31

    size_t Room;
    TKind Kind = kNone;
    bool HasBlank = false;
    Variant Blank;
    bool SmallIntegerSeen = false;
    bool WideSmallIntegers = false;
    bool HasNan = false;
    int64_t LastNan = 0;
    bool LastZeroNegative = false;
    bool HasFalse = false, HasTrue = false;
    std::vector<int64_t> Numbers; // integers, scaled currency or the bits of doubles
    TNaturalTexts Texts;
};

// The typed path; False when the column does not fit it.
bool ReadTypedValues(TKestGridValueBinding &Binding, std::span<const int> Records, TModelItemDataRole Role,
                     TKestGridFilterValueModel &Model)
{
    TTypedValues Values(Records.size());
    TKestModelValueRefs Refs;
    std::vector<int64_t> Integers;
    std::vector<const QString *> Texts;
    bool TryIntegers = true, TryTexts = true;
    for (size_t First = 0; First < Records.size(); First += TKestModelValueRefs::ChunkRows) {
        const std::span<const int> Chunk =
            Records.subspan(First, std::min(TKestModelValueRefs::ChunkRows, Records.size() - First));
        if (TryIntegers && Values.AcceptsIntegers()) {
            Integers.resize(Chunk.size());
            if (Binding.ReadIntegers(Chunk, Role, Integers)) {
                Variant Sample;
                Binding.GetValue(Chunk[0], Role, Sample);
                if (!Values.TakeIntegers(Integers, Sample))
                    return false;
                continue;
            }
            TryIntegers = false;
        }
        if (TryTexts && Values.AcceptsTexts()) {
            Texts.resize(Chunk.size());
            if (Binding.ReadTexts(Chunk, Role, Texts)) {
                if (!Values.TakeTexts(Texts))
                    return false;
                continue;
            }
            TryTexts = false;
        }
        Binding.GetValueRefs(Chunk, Role, Refs);
        Refs.Prefetch();
        for (size_t I = 0; I < Chunk.size(); ++I) {
            if (!Refs.IsRead(I))
                continue;
            if (!Values.Take(Refs.Value(I)))
                return false;
        }
    }
    return Values.MakeRows(Model);
}

struct TLastRecord
{
    Variant Value;
    size_t Record = 0;
};

// The mixed path.
void ReadMixedValues(TKestGridValueBinding &Binding, std::span<const int> Records, TModelItemDataRole Role,
                     std::vector<TItem> &Items)
{
    // One hash pass over the shown records: each distinct value with its last record.
    // Equal values may differ in kind (5 and 5.0): the value of the last record is read
    // again afterwards, which is cheaper than a copy per record.
    TKestGridHashTable<Variant, TLastRecord> ByValue;
    ReadBindingValues(Binding, Records, Role, [&](size_t Position, bool Read, const Variant &Value) {
        if (!Read)
            return;
        ByValue.Insert(Value, Value.Hash(), TLastRecord()).first->Record = Position;
    });
    std::vector<int> LastRows;
    std::vector<TLastRecord *> Entries;
    LastRows.reserve(ByValue.Size());
    Entries.reserve(ByValue.Size());
    ByValue.ForEach([&](const Variant &First, TLastRecord &Last) {
        Last.Value = First;
        LastRows.push_back(Records[Last.Record]);
        Entries.push_back(&Last);
    });
    ReadBindingValues(Binding, LastRows, Role, [&](size_t I, bool Read, const Variant &Value) {
        if (Read)
            Entries[I]->Value = Value;
    });
    // Then one item per text, keeping the value of the latest record among the values
    // that read the same.
    QHash<QString, TLastRecord> ByText;
    ByText.reserve(qsizetype(Entries.size()));
    for (const TLastRecord *Entry : Entries) {
        const QString Title = FilterValueTitle(Entry->Value);
        const auto Found = ByText.find(Title);
        if (Found == ByText.end())
            ByText.insert(Title, *Entry);
        else if (Found->Record < Entry->Record)
            *Found = *Entry;
    }
    Items.reserve(size_t(ByText.size()));
    for (auto It = ByText.cbegin(); It != ByText.cend(); ++It)
        Items.push_back({false, It.key(), It->Value});
    std::sort(Items.begin(), Items.end(), ListsBefore);
}

} // namespace

QString FilterValueTitle(const Variant &Value)
{
    if (IsBlankValue(Value) || Value.IsBytes())
        return QString();
    try {
        return ModelValueToText(Value);
    } catch (const std::exception &) {
        return QString();
    }
}

namespace {

std::unique_ptr<TKestGridFilterValueModel> MakeColumnValueModel(TKestGridTableColumn &Column, bool TypedPath)
{
    auto Model = std::make_unique<TKestGridFilterValueModel>();
    TKestGridModelDataBinding *ColumnBinding = Column.GetDataBinding();
    TKestGridModelController *Controller = Column.GetView()->GetModelController();
    if (!ColumnBinding || !Controller || !Controller->HasModel())
        return Model;
    // The values as stored, whatever kind the column's editor shows them in: the filter
    // compares the same (see ResetColumnCondition).
    TKestGridValueBinding &Binding = ColumnBinding->StoredValues();
    const TModelItemDataRole Role = ColumnBinding->GetDisplayRole();
    const TKestGridWaitCursor Wait(Controller->ShowWaitCursor());
    const std::span<const int> Records(Controller->GetRecordsMap());
    if (!TypedPath || !ReadTypedValues(Binding, Records, Role, *Model))
        ReadMixedValues(Binding, Records, Role, Model->Items());
    return Model;
}

} // namespace

std::unique_ptr<TKestGridFilterValueModel> CreateColumnValueModel(TKestGridTableColumn &Column)
{
    return MakeColumnValueModel(Column, true);
}

std::unique_ptr<TKestGridFilterValueModel> CreateMixedColumnValueModel(TKestGridTableColumn &Column)
{
    return MakeColumnValueModel(Column, false);
}
