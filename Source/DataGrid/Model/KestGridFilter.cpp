/*
 * Decides which model rows pass a tree of conditions and words that tree as text. A filter hands
 * row lists to its root group, which passes them on to its items; a value condition reads its
 * column through a binding or the filter's controller and tests each value against its keys.
 * CollectRows starts from bare row numbers, KeepRows narrows a list in place and EvaluateRows
 * marks each row. Integer keys, patterns and remembered LIKE results derive from a condition's
 * values and operator, so a change of either must rebuild them. The history holds clones, and
 * FilterModelRows applies the model, user and frozen-row filters in that order.
 */
#include "KestGridFilter.h"

#include "KestAssert.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

namespace {

// Past this length a presentation stops adding values and items.
constexpr qsizetype MaxPresentationLength = 1023;

// Bounds the LIKE results kept per condition; a column of mostly distinct texts starts over.
constexpr qsizetype MaxLikeResults = 65536;
// A prime, so that text addresses, which tend to be multiples of a power of two, still spread over
// the slots.
constexpr size_t LikeSlots = 1021;

// Turns a three-way comparison (negative, zero, positive) into the answer of an order operator.
// The other operators have no such reading and must not get here.
bool OrderHolds(TKestGridFilterValueOperator Op, int Result)
{
    switch (Op) {
    case FilterLess: return Result < 0;
    case FilterLessEqual: return Result <= 0;
    case FilterGreater: return Result > 0;
    case FilterGreaterEqual: return Result >= 0;
    default: KEST_ASSERT(false);
    }
    return false;
}

// Built from two comparisons because Left - Right could overflow for keys of opposite sign. For 3
// and 5 it gives 0 - 1 = -1, for 5 and 5 it gives 0.
int CompareIntegers(int64_t Left, int64_t Right)
{
    return (Left > Right) - (Left < Right);
}

// Null, unassigned and empty text are one blank: a cleared text field reads as either.
bool IsBlank(const Variant &Value)
{
    if (const QString *Text = Value.StringIf())
        return Text->isEmpty();
    return Value.IsEmptyOrNull();
}

// The text of a value for LIKE and for presentations; bytes have none.
QString ValueText(const Variant &Value)
{
    if (Value.IsBytes())
        return QString();
    // A value that cannot be converted counts as empty text, so one odd cell does not end a whole
    // filter pass with an exception.
    try {
        return Value.ToString();
    } catch (const EVariantError &) {
        return QString();
    }
}

// At most the first 64 characters of a pattern, for a message.
QString QuotedPattern(const QString &Pattern)
{
    constexpr qsizetype MaxQuoted = 64;
    if (Pattern.size() <= MaxQuoted)
        return Pattern;
    // A character outside the basic plane takes two units. When the 64th unit is the first half of
    // such a pair, the cut falls one unit earlier, at 63, so that no lone half ends up in the
    // message.
    const qsizetype Cut = Pattern[MaxQuoted - 1].isHighSurrogate() ? MaxQuoted - 1 : MaxQuoted;
    return Pattern.left(Cut) + QStringLiteral("...");
}

// Blank changes only the two equality operators, whose text then stands complete without a value;
// CreatePresentation leaves the quoted value out for a blank key.
QString OperatorText(TKestGridFilterValueOperator Op, bool Blank)
{
    switch (Op) {
    case FilterEqual: return Blank ? " is Blank" : " = ";
    case FilterNotEqual: return Blank ? " is not Blank" : " != ";
    case FilterLess: return " < ";
    case FilterLessEqual: return " =< ";
    case FilterGreater: return " > ";
    case FilterGreaterEqual: return " => ";
    case FilterLike: return " LIKE ";
    case FilterNotLike: return " !LIKE ";
    case FilterUndefined: break;
    }
    KEST_ASSERT(false);
    return QString();
}

// The operator that holds exactly where Op does not; FilterUndefined where none does (an
// order operator holds for an empty set, and so would its opposite).
TKestGridFilterValueOperator OppositeValueOperator(TKestGridFilterValueOperator Op)
{
    switch (Op) {
    case FilterEqual: return FilterNotEqual;
    case FilterNotEqual: return FilterEqual;
    case FilterLike: return FilterNotLike;
    case FilterNotLike: return FilterLike;
    default: return FilterUndefined;
    }
}

// The text put between two items. NOT joins as "and not": the item after it must fail for the row
// to hold.
QString GroupOperatorText(TKestGridFilterGroupOperator Op)
{
    switch (Op) {
    case FilterOr: return " OR ";
    case FilterAnd: return " AND ";
    case FilterNot: return " NOT ";
    case FilterGroupUndefined: break;
    }
    KEST_ASSERT(false);
    return QString();
}

// Presents a condition without its brackets for the lifetime of the guard.
class TWithoutBrackets
{
public:
    TWithoutBrackets(TKestGridFilter *Filter, const TKestGridFilterCondition *Condition)
        : FFilter(Filter), FCondition(Condition)
    {
        // A null condition makes the guard do nothing, which lets a caller declare it
        // unconditionally and decide by the argument.
        if (FCondition)
            FFilter->BeginWithoutBrackets(FCondition);
    }
    ~TWithoutBrackets()
    {
        if (FCondition)
            FFilter->EndWithoutBrackets(FCondition);
    }
    TWithoutBrackets(const TWithoutBrackets &) = delete;
    TWithoutBrackets &operator=(const TWithoutBrackets &) = delete;

private:
    // Neither pointer is owned; both objects must outlive the guard, whose destructor uses them
    // again.
    TKestGridFilter *FFilter;
    const TKestGridFilterCondition *FCondition;
};

// The row numbers First .. First + Count - 1, read as a list of rows is.
struct TRowRange
{
    int First = 0;
    size_t Count = 0;
    size_t size() const { return Count; }
    int operator[](size_t I) const { return First + int(I); }
};

// Whether Values has an entry for every row of Rows.
bool CoversRows(const TRowRange &Rows, size_t Size)
{
    // The two ends decide for the whole range. The first row is widened to size_t before the
    // addition, so the sum cannot overflow an int.
    return Rows.First >= 0 && size_t(Rows.First) + Rows.Count <= Size;
}

// A list may name rows in any order, so each one is checked. An empty list is covered by any size,
// even 0.
bool CoversRows(const std::vector<int> &Rows, size_t Size)
{
    return std::all_of(Rows.begin(), Rows.end(), [Size](int Row) { return Row >= 0 && size_t(Row) < Size; });
}

// Rows[First] .. Rows[First + Count - 1] of a list or range of rows, read as one.
template <typename TRows>
struct TRowSlice
{
    // The rows are looked up when asked for, not copied. While a sink compacts the same list, it
    // writes only to slots already read, so the part still ahead of the pass is unchanged.
    const TRows *Rows = nullptr;
    size_t First = 0;
    size_t Count = 0;
    size_t size() const { return Count; }
    int operator[](size_t I) const { return (*Rows)[First + I]; }
};

bool IsOrderOperator(TKestGridFilterValueOperator Op)
{
    return Op == FilterLess || Op == FilterLessEqual || Op == FilterGreater || Op == FilterGreaterEqual;
}

// Row numbers a collecting pass hands to a condition at a time: the list it fills grows by
// this much, so that it is never cleared in full before it is written.
constexpr size_t CollectChunkRows = 16384;

// Collect(Range, Sink) calls Sink(i, IsTrue(Range[i])) for a range of rows; this runs it over
// every row number in chunks and leaves the rows that hold in Rows.
template <typename TCollect>
void CollectInChunks(int RowCount, std::vector<int> &Rows, TCollect &&Collect)
{
    // A negative row count is treated as no rows.
    const size_t Count = size_t(std::max(RowCount, 0));
    Rows.clear();
    // Room for every row at once, so that the resize in the loop never moves the rows already
    // kept.
    Rows.reserve(Count);
    size_t Kept = 0;
    for (size_t First = 0; First < Count; First += CollectChunkRows) {
        const TRowRange Range{int(First), std::min(CollectChunkRows, Count - First)};
        // Each chunk gets one slot per row behind the rows kept so far. With 20000 rows the chunks
        // are 16384 and 3616; if the first keeps 100 rows, the second resizes the list to 3716.
        Rows.resize(Kept + Range.Count);
        // The next slot as a pointer and the first row as a size_t: neither can alias the
        // rows it writes, so the sink keeps both in registers.
        int *Next = Rows.data() + Kept;
        // Each row number is written, but the pointer moves on only when the row holds, so the
        // next row overwrites a rejected one. This needs Collect to call the sink once per row in
        // ascending order; otherwise the collected list would not be sorted.
        Collect(Range, [&Next, FirstRow = First](size_t I, bool Holds) {
            *Next = int(FirstRow + I);
            Next += Holds;
        });
        Kept = size_t(Next - Rows.data());
    }
    // Cuts off the slots that the last chunk's rejected rows left over.
    Rows.resize(Kept);
}

// Sink(i, Test(the value Read gives for Rows[i])), read in place (one buffer serves the
// rows whose source hands out copies). Rows[i] is read before Sink is called, so a sink
// may compact Rows in place.
template <typename TRows, typename TRead, typename TTest, typename TSink>
void EvaluateEach(const TRows &Rows, TRead &&Read, TTest &&Test, TSink &&Sink)
{
    Variant Buffer;
    const Variant *Value = nullptr;
    const size_t Count = Rows.size();
    for (size_t I = 0; I < Count; ++I) {
        Read(Rows[I], Buffer, Value);
        Sink(I, Test(*Value));
    }
}

// The same through a binding's bulk read, chunk by chunk, with the values of a chunk and
// their characters fetched ahead of the tests: on scattered storage the pass would
// otherwise wait for each row's memory in turn.
template <typename TRows, typename TTest, typename TSink>
void EvaluateInChunks(TKestGridValueBinding &Binding, TModelItemDataRole Role, const TRows &Rows, TTest &&Test,
                      TSink &&Sink)
{
    TKestModelValueRefs Refs;
    std::vector<int> Chunk;
    for (size_t First = 0; First < Rows.size(); First += TKestModelValueRefs::ChunkRows) {
        // The chunk's row numbers are copied out before the sink sees any result, because the sink
        // may be compacting the very list they come from.
        Chunk.resize(std::min(TKestModelValueRefs::ChunkRows, Rows.size() - First));
        for (size_t I = 0; I < Chunk.size(); ++I)
            Chunk[I] = Rows[First + I];
        Binding.GetValueRefs(Chunk, Role, Refs);
        // Values go first, since the characters of a text are reached through its value.
        Refs.Prefetch();
        Refs.PrefetchTexts();
        for (size_t I = 0; I < Chunk.size(); ++I)
            Sink(First + I, Test(Refs.Value(I)));
    }
}

// Keeps Rows[i] where Holds(i), in order, without a branch: on data in no order a
// taken-or-not guess fails half the time.
template <typename THolds>
void CompactRows(std::vector<int> &Rows, THolds &&Holds)
{
    // Next never runs ahead of the slot being read, so nothing unread is overwritten. Rows 4, 7, 9
    // with 7 rejected: 4 goes to slot 0, 7 to slot 1, then 9 replaces 7 and the list is cut to
    // two.
    int *const Begin = Rows.data();
    int *Next = Begin;
    for (size_t I = 0; I < Rows.size(); ++I) {
        *Next = Begin[I];
        Next += Holds(I);
    }
    Rows.resize(size_t(Next - Begin));
}

} // namespace

// --- Value condition -------------------------------------------------------------------

void TKestGridFilterValueCondition::SetModelColumn(int Column)
{
    // A condition reads either from a binding or straight from a model column. Choosing a column
    // drops the binding, which would otherwise take precedence in the read methods.
    FModelColumn = Column;
    FDataBinding = nullptr;
}

void TKestGridFilterValueCondition::SetDataBinding(TKestGridValueBinding *DataBinding)
{
    FDataBinding = DataBinding;
    // The binding's column is kept too, because the presentation looks up the header by
    // FModelColumn. Without a binding it becomes -1.
    FModelColumn = DataBinding ? DataBinding->GetColumn() : -1;
}

// Compiles one pattern per value into the caller's list and leaves the condition's own patterns
// alone. A caller can thus store the result after success and stay unchanged when a pattern is
// invalid. For operators other than LIKE and NOT LIKE the list comes back empty.
void TKestGridFilterValueCondition::CompilePatterns(TKestGridFilterValueOperator Op,
                                                    std::vector<TKestGridLikePattern> &Patterns) const
{
    Patterns.clear();
    if (Op != FilterLike && Op != FilterNotLike)
        return;
    for (const Variant &Value : FValues) {
        const QString Pattern = ValueText(Value);
        TKestGridLikePattern Like(Pattern);
        if (!Like.IsValid())
            throw EFilterError(QStringLiteral("Invalid LIKE pattern '%1': %2 at position %3")
                                   .arg(QuotedPattern(Pattern), Like.Expression().errorString())
                                   .arg(Like.Expression().patternErrorOffset())
                                   .toStdString());
        Patterns.push_back(std::move(Like));
    }
}

// The patterns are compiled for the new operator before anything is stored: if one of the values
// is no valid pattern, the exception leaves the old operator and patterns in force.
void TKestGridFilterValueCondition::SetValueOperator(TKestGridFilterValueOperator Op)
{
    std::vector<TKestGridLikePattern> Patterns;
    CompilePatterns(Op, Patterns);
    FOp = Op;
    FPatterns = std::move(Patterns);
    PatternsChanged();
}

void TKestGridFilterValueCondition::PatternsChanged()
{
    // The remembered results already include the operator's sense, so switching between LIKE and
    // NOT LIKE makes them just as stale as a changed pattern does.
    FLikeResults.clear();
    FLikeSlots.clear();
    // An empty list must not count as plain, although all_of alone would say so.
    FPlainPatterns = !FPatterns.empty() && std::all_of(FPatterns.begin(), FPatterns.end(), [](const auto &P) {
        return P.IsPlain();
    });
}

// Rebuilds what is derived from FValues. FIntegerKeys is complete only while FIntegerKeysOnly is
// true: for the keys 1, 'a', 3 it stops at 1 and the flag is false. With no keys the flag stays
// true and the list is empty.
void TKestGridFilterValueCondition::KeysChanged()
{
    FIntegerKeys.clear();
    FIntegerKeysOnly = true;
    for (const Variant &Key : FValues) {
        FIntegerKeysOnly = FIntegerKeysOnly && Key.IsInteger();
        if (FIntegerKeysOnly)
            FIntegerKeys.push_back(Key.ToInt64());
    }
    PatternsChanged();
}

// Adds a key or, when it is a duplicate or an invalid pattern, throws and leaves the condition as
// it was.
void TKestGridFilterValueCondition::AddValue(const Variant &Value)
{
    if (FValueSet.contains(Value))
        throw std::invalid_argument("Duplicates not allowed: the value is already in the filter");
    // Appended before compiling, because CompilePatterns works from FValues; the handler below
    // takes the value out again if that throws.
    FValues.push_back(Value);
    try {
        std::vector<TKestGridLikePattern> Patterns;
        CompilePatterns(FOp, Patterns);
        FPatterns = std::move(Patterns);
    } catch (...) {
        FValues.pop_back();
        throw;
    }
    // The set, the text keys and the blank flag follow only after the patterns have compiled, so a
    // refused value leaves no trace in them.
    FValueSet.insert(Value);
    // Empty text is not entered as a text key: blanks of every kind go by FHasBlank.
    if (const QString *Text = Value.StringIf(); Text && !Text->isEmpty())
        FTextKeys.Insert(*Text);
    FHasBlank = FHasBlank || IsBlank(Value);
    KeysChanged();
}

// Drops the keys and what derives from them; the operator, role and source stay.
void TKestGridFilterValueCondition::ClearValues()
{
    FValues.clear();
    FValueSet.clear();
    FTextKeys.Clear();
    FPatterns.clear();
    FHasBlank = false;
    KeysChanged();
}

bool TKestGridFilterValueCondition::ReadValue(int ModelRow, Variant &Value)
{
    if (FDataBinding)
        return FDataBinding->GetValue(ModelRow, FRole, Value);
    return FFilter->GetController()->GetModelValue(FModelColumn, ModelRow, FRole, Value);
}

bool TKestGridFilterValueCondition::ContainsNonText(const Variant &Value) const
{
    // A database NULL is as blank as a value that was never assigned or an empty text.
    if (Value.IsEmptyOrNull())
        return FHasBlank;
    // FValueSet finds a value by the equality and hash of Variant, without walking the keys.
    return FValueSet.contains(Value);
}

// The value must satisfy the operator against every key. With "less than" and the keys 5 and 9, 3
// passes and 7 fails because of the 5. Without keys every value passes.
bool TKestGridFilterValueCondition::MatchesAll(const Variant &Value) const
{
    if (FIntegerKeysOnly && Value.IsInteger()) {
        const int64_t Number = Value.ToInt64();
        bool All = true;
        // Combined without leaving the loop early, so there is no hard-to-predict branch per key.
        for (const int64_t Key : FIntegerKeys)
            All &= OrderHolds(FOp, CompareIntegers(Number, Key));
        return All;
    }
    // The general comparison serves mixed or non-integer keys and cells that hold no integer, and
    // stops at the first key that fails.
    for (const Variant &Key : FValues)
        if (!OrderHolds(FOp, CompareValues(Value, Key, false, false)))
            return false;
    return true;
}

// LIKE needs every pattern to match, NOT LIKE needs none to. One comparison covers both: a pattern
// whose outcome differs from what the operator wants rejects the text.
bool TKestGridFilterValueCondition::MatchesPatterns(QStringView Text) const
{
    for (const TKestGridLikePattern &Pattern : FPatterns)
        if (Pattern.Matches(Text) != (FOp == FilterLike))
            return false;
    return true;
}

bool TKestGridFilterValueCondition::MatchesLike(const Variant &Value)
{
    if (FPlainPatterns) {
        // A string is searched where it is stored.
        if (const QString *Text = Value.StringIf())
            return MatchesPatterns(*Text);
        // Plain patterns are tested directly and never enter the remembered results.
        return MatchesPatterns(ValueText(Value));
    }
    // The result depends only on the text: other kinds go by their text as a string.
    if (const QString *Text = Value.StringIf())
        return MatchesLikeText(*Text, &Value);
    // Wrapped as a string, the text takes the branch above on the second call.
    return MatchesLike(Variant(ValueText(Value)));
}

// Two levels of memory stand before the actual match: a slot found by the address of the
// characters, then a hash by their content. Value is the variant holding Text when the caller has
// one, else null.
bool TKestGridFilterValueCondition::MatchesLikeText(const QString &Text, const Variant *Value)
{
    if (FPlainPatterns)
        return MatchesPatterns(Text);
    // Strings are equal exactly when their texts are, so a string value is its own key
    // and is looked up without a copy.
    if (FLikeSlots.empty())
        FLikeSlots.resize(LikeSlots);
    // Cells that share one string buffer have the same character address and land in the same slot
    // without their text being hashed. Different buffers may collide; the newer one then takes the
    // slot.
    TLikeSlot &Slot = FLikeSlots[(quintptr(Text.constData()) / sizeof(QChar)) % LikeSlots];
    // Equal address and size mean equal text, because the slot's own QString shares the buffer.
    // That keeps the buffer from being freed and reused for another text, and makes a writer
    // detach instead of changing it in place. Storing only the address would lose this.
    if (Slot.Filled && Slot.Text.constData() == Text.constData() && Slot.Text.size() == Text.size())
        return Slot.Result;
    bool Result;
    // A variant is built from the text only if the caller brought none, to serve as the hash key.
    const Variant Key = Value ? Variant() : Variant(Text);
    const Variant &AsValue = Value ? *Value : Key;
    const auto Found = FLikeResults.constFind(AsValue);
    if (Found != FLikeResults.constEnd()) {
        Result = *Found;
    } else {
        // Everything is dropped at the limit, not just the oldest entries; results are cheap to
        // work out again.
        if (FLikeResults.size() >= MaxLikeResults)
            FLikeResults.clear();
        Result = MatchesPatterns(Text);
        FLikeResults.insert(AsValue, Result);
    }
    Slot = {Text, Result, true};
    return Result;
}

// The one test that covers every operator. The faster passes below must give the same answer for
// the same value.
bool TKestGridFilterValueCondition::Holds(const Variant &Value)
{
    switch (FOp) {
    case FilterEqual: return Contains(Value);
    case FilterNotEqual: return !Contains(Value);
    case FilterLike:
    case FilterNotLike: return MatchesLike(Value);
    case FilterUndefined:
        // An undefined operator lets every row pass, and is expected only on a condition without
        // values.
        KEST_ASSERT(FValues.empty());
        return true;
    default: return MatchesAll(Value);
    }
}

bool TKestGridFilterValueCondition::IsTrue(int ModelRow)
{
    Variant Value;
    ReadValue(ModelRow, Value);
    return Holds(Value);
}

// Asks for the whole column as integers. On success Values is indexed by model row, not by
// position in a row list.
bool TKestGridFilterValueCondition::ReadIntegers(std::span<const int64_t> &Values)
{
    if (FDataBinding)
        return FDataBinding->GetIntegerValues(FRole, Values);
    return FFilter->GetController()->GetModelIntegers(FModelColumn, FRole, Values);
}

// Calls Each once with a test fitted to the operator, so the loop inside Each is compiled for that
// test and does not choose the operator per row. Call it only with an order operator and integer
// keys.
template <typename TEach>
void TKestGridFilterValueCondition::WithIntegerTest(TEach &&Each) const
{
    // No keys or several: the general loop. Without keys it accepts every number, as MatchesAll
    // does.
    if (FIntegerKeys.size() != 1) {
        Each([this](int64_t Number) {
            bool All = true;
            for (const int64_t Key : FIntegerKeys)
                All &= OrderHolds(FOp, CompareIntegers(Number, Key));
            return All;
        });
        return;
    }
    const int64_t Key = FIntegerKeys.front();
    switch (FOp) {
    case FilterLess: Each([Key](int64_t Number) { return Number < Key; }); break;
    case FilterLessEqual: Each([Key](int64_t Number) { return Number <= Key; }); break;
    case FilterGreater: Each([Key](int64_t Number) { return Number > Key; }); break;
    // Stands for "greater or equal", the one order operator left.
    default: Each([Key](int64_t Number) { return Number >= Key; }); break;
    }
}

// The quickest pass, straight over the column's stored integers. It returns false only before the
// first call of the sink, so the caller can start over by another way.
template <typename TRows, typename TSink>
bool TKestGridFilterValueCondition::ForEachIntegerResult(const TRows &Rows, TSink &Sink)
{
    // Every value is an integer here, so only the integer comparison of MatchesAll applies.
    std::span<const int64_t> Values;
    // The source is asked only when its integers would be of use. The coverage check comes last
    // and keeps a row number beyond the end of Values from being read.
    if (!FIntegerKeysOnly || !IsOrderOperator(FOp) || !ReadIntegers(Values) || !CoversRows(Rows, Values.size()))
        return false;
    const int64_t *Numbers = Values.data();
    WithIntegerTest([&](auto Holds) {
        const size_t Count = Rows.size();
        for (size_t I = 0; I < Count; ++I)
            Sink(I, Holds(Numbers[Rows[I]]));
    });
    return true;
}

// Reads the integers of one chunk, all or nothing: Values[i] belongs to Rows[i], and false means
// the chunk must be read another way.
bool TKestGridFilterValueCondition::ReadChunkIntegers(std::span<const int> Rows, std::span<int64_t> Values)
{
    if (FDataBinding)
        return FDataBinding->ReadIntegers(Rows, FRole, Values);
    return FFilter->GetController()->ReadModelIntegers(FModelColumn, Rows, FRole, Values);
}

// Reads integers from the start of Rows and returns how many it got before the first row that
// holds none, so the result may be 0.
size_t TKestGridFilterValueCondition::ReadChunkLeadingIntegers(std::span<const int> Rows, std::span<int64_t> Values)
{
    if (FDataBinding)
        return FDataBinding->ReadLeadingIntegers(Rows, FRole, Values);
    return FFilter->GetController()->ReadModelLeadingIntegers(FModelColumn, Rows, FRole, Values);
}

// Fetches pointers to the texts of a chunk, one per row; false when the source does not give them
// all.
bool TKestGridFilterValueCondition::ReadChunkTexts(std::span<const int> Rows, std::span<const QString *> Texts)
{
    if (FDataBinding)
        return FDataBinding->ReadTexts(Rows, FRole, Texts);
    return FFilter->GetController()->ReadModelTexts(FModelColumn, Rows, FRole, Texts);
}

// Reads integers or texts chunk by chunk without making a variant of each cell. False comes back
// only before any row was reported; after that the pass finishes by itself, through Fallback where
// typed reads fail, and returns true.
template <typename TRows, typename TSink, typename TFallback>
bool TKestGridFilterValueCondition::ForEachTypedResult(const TRows &Rows, TSink &Sink, TFallback &&Fallback)
{
    // Integer reads help only if the keys are integers too; otherwise an order operator is left to
    // the variant pass.
    const bool ByIntegers = FIntegerKeysOnly && IsOrderOperator(FOp);
    const bool ByTexts = FOp == FilterLike || FOp == FilterNotLike || FOp == FilterEqual || FOp == FilterNotEqual;
    if (!ByIntegers && !ByTexts)
        return false;
    constexpr size_t ChunkRows = TKestModelValueRefs::ChunkRows;
    std::vector<int> Chunk(std::min(ChunkRows, Rows.size()));
    std::vector<int64_t> Numbers(ByIntegers ? Chunk.size() : 0);
    std::vector<const QString *> Texts(ByTexts ? Chunk.size() : 0);
    bool AskBulk = true, BulkAnswered = false;
    size_t OtherRows = 0; // rows read value by value that held no integer
    for (size_t First = 0; First < Rows.size(); First += ChunkRows) {
        const size_t Count = std::min(ChunkRows, Rows.size() - First);
        for (size_t I = 0; I < Count; ++I)
            Chunk[I] = Rows[First + I];
        const std::span<const int> ChunkRowsRead(Chunk.data(), Count);
        // Rows of the chunk are read (into Chunk) before the sink sees any of them; the
        // sink of the chunk is also that of the rest, which starts at the chunk.
        const auto ChunkSink = [&Sink, First](size_t I, bool Holds) { Sink(First + I, Holds); };
        if (ByIntegers) {
            const std::span<int64_t> ChunkNumbers(Numbers.data(), Count);
            // A source that answered a chunk is asked again for each (a chunk with a blank
            // may be refused); one that refused the first is not asked again.
            if (AskBulk && ReadChunkIntegers(ChunkRowsRead, ChunkNumbers)) {
                BulkAnswered = true;
                WithIntegerTest([&](auto Holds) {
                    for (size_t I = 0; I < Count; ++I)
                        ChunkSink(I, Holds(Numbers[I]));
                });
                continue;
            }
            AskBulk = BulkAnswered;
            // A source without bulk integer reads is read value by value into one buffer; a
            // row that is no integer (a blank, a text) is tested alone the general way, and
            // once such rows are common the rest of the pass goes that way.
            size_t Done = 0;
            // Alternates runs of integers with single other rows. For 7, 9, blank, 3 the first
            // read gives 2, the blank goes through Fallback alone, and the next read gives the
            // last one.
            while (Done < Count) {
                const size_t Read = ReadChunkLeadingIntegers(ChunkRowsRead.subspan(Done), ChunkNumbers.subspan(Done));
                WithIntegerTest([&](auto Holds) {
                    for (size_t I = Done; I < Done + Read; ++I)
                        ChunkSink(I, Holds(Numbers[I]));
                });
                Done += Read;
                if (Done == Count)
                    break;
                // A position in Rows, not a model row number; sinks count in such positions.
                const size_t Row = First + Done;
                // Other rows are common once there are more than 16 of them and they exceed an
                // eighth of the rows passed. The 17th at position 100 switches over, since 136 is
                // more than 100; at position 1000 it does not.
                if (++OtherRows > 16 && OtherRows * 8 > Row) {
                    // The slice starts at the current row, which has not been reported yet, and
                    // runs to the end. The sink adds Row back, as Fallback counts from 0.
                    Fallback(TRowSlice<TRows>{&Rows, Row, Rows.size() - Row},
                             [&Sink, Row](size_t I, bool Holds) { Sink(Row + I, Holds); });
                    return true;
                }
                Fallback(TRowSlice<TRows>{&Rows, Row, 1}, [&Sink, Row](size_t, bool Holds) { Sink(Row, Holds); });
                ++Done;
            }
        } else if (ByTexts && ReadChunkTexts(ChunkRowsRead, std::span<const QString *>(Texts.data(), Count))) {
            const auto Each = [&](auto Holds) {
                for (size_t I = 0; I < Count; ++I)
                    ChunkSink(I, Holds(*Texts[I]));
            };
            switch (FOp) {
            case FilterEqual: Each([this](const QString &Text) { return ContainsText(Text); }); break;
            case FilterNotEqual: Each([this](const QString &Text) { return !ContainsText(Text); }); break;
            default:
                // Only LIKE and NOT LIKE reach this case. Plain patterns are searched directly;
                // others go through the remembered results, without a variant at hand.
                if (FPlainPatterns)
                    WithPlainTest([&](auto Matches) { Each(Matches); });
                else
                    Each([this](const QString &Text) { return MatchesLikeText(Text, nullptr); });
                break;
            }
        } else {
            // The column holds other kinds (or the model reads none): the rest of the pass
            // reads values, as a pass without typed reads would.
            Fallback(TRowSlice<TRows>{&Rows, First, Rows.size() - First}, ChunkSink);
            // Fallback has reported all the remaining rows, so another round would report them
            // twice.
            break;
        }
    }
    return true;
}

// Chooses the test for plain patterns once per pass, as WithIntegerTest does for numbers. It
// requires FPlainPatterns to be set, which also means that there is at least one pattern.
template <typename TEach>
void TKestGridFilterValueCondition::WithPlainTest(TEach &&Each) const
{
    // Comparing a match with this flag serves both operators: a match equals true under LIKE and
    // differs from false under NOT LIKE.
    const bool Like = FOp == FilterLike;
    if (FPatterns.size() != 1) {
        Each([this](QStringView Text) { return MatchesPatterns(Text); });
        return;
    }
    const TKestGridLikePattern &Pattern = FPatterns.front();
    if (Pattern.GetKind() == TKestGridLikePattern::LikeAnywhere) {
        // The commonest pattern: its search inline in the pass.
        Each([Needle = Pattern.GetText(), Like](QStringView Text) {
            return TKestGridLikePattern::Contains(Text, Needle) == Like;
        });
        return;
    }
    Each([&Pattern, Like](QStringView Text) { return Pattern.Matches(Text) == Like; });
}

// Tries the passes from the fastest to the most general and reports each row exactly once, in
// ascending order. KeepRows and CollectRows depend on that order, since they compact while the
// results arrive.
template <typename TRows, typename TSink>
void TKestGridFilterValueCondition::ForEachResult(const TRows &Rows, TSink &&Sink)
{
    if (ForEachIntegerResult(Rows, Sink))
        return;
    if (ForEachTypedResult(Rows, Sink, [this](const auto &Rest, auto &&RestSink) {
            ForEachVariantResult(Rest, RestSink);
        }))
        return;
    ForEachVariantResult(Rows, Sink);
}

// Tests values as variants, which works for every kind of column and operator. It is both the last
// resort of ForEachResult and the Fallback of the typed pass.
template <typename TRows, typename TSink>
void TKestGridFilterValueCondition::ForEachVariantResult(const TRows &Rows, TSink &&Sink)
{
    // The source and the test are chosen once for the pass, not per row.
    const auto WithTest = [&](auto &&Each) {
        switch (FOp) {
        case FilterEqual:
            Each([this](const Variant &V) { return Contains(V); });
            return;
        case FilterNotEqual:
            Each([this](const Variant &V) { return !Contains(V); });
            return;
        case FilterLess:
        case FilterLessEqual:
        case FilterGreater:
        case FilterGreaterEqual:
            // Several keys, or one that is no integer, go on to the general test at the end.
            if (FIntegerKeysOnly && FIntegerKeys.size() == 1) {
                // One integer key: the operator is chosen here, and an integer is compared inline.
                const int64_t Key = FIntegerKeys.front();
                const auto AgainstKey = [&](auto Holds) {
                    Each([this, Key, Holds](const Variant &V) {
                        int64_t Integer = 0;
                        // A cell without an integer, such as a blank or a text, is still compared
                        // with the key by the general rules.
                        return V.ReadInteger(Integer) ? Holds(Integer, Key) : MatchesAll(V);
                    });
                };
                switch (FOp) {
                case FilterLess: AgainstKey(std::less<int64_t>()); return;
                case FilterLessEqual: AgainstKey(std::less_equal<int64_t>()); return;
                case FilterGreater: AgainstKey(std::greater<int64_t>()); return;
                default: AgainstKey(std::greater_equal<int64_t>()); return;
                }
            }
            // Leaves the switch for the general test below.
            break;
        case FilterLike:
        case FilterNotLike:
            if (FPlainPatterns) {
                WithPlainTest([&](auto Matches) {
                    Each([this, Matches](const Variant &V) {
                        if (const QString *Text = V.StringIf())
                            return Matches(*Text);
                        return MatchesLike(V);
                    });
                });
                return;
            }
            break;
        default: break;
        }
        // Whatever got no test of its own above is decided by Holds, which looks at the operator
        // for each value.
        Each([this](const Variant &V) { return Holds(V); });
    };
    // A binding can deliver many values in one call, so it is read in chunks; without one the
    // controller is asked row by row.
    if (FDataBinding) {
        WithTest([&](auto &&Test) { EvaluateInChunks(*FDataBinding, FRole, Rows, Test, Sink); });
    } else {
        const auto Read = [Host = FFilter->GetController(), Column = FModelColumn,
                           Role = FRole](int Row, Variant &Buffer, const Variant *&V) {
            return Host->GetModelValueRef(Column, Row, Role, Buffer, V);
        };
        WithTest([&](auto &&Test) { EvaluateEach(Rows, Read, Test, Sink); });
    }
}

void TKestGridFilterValueCondition::EvaluateRows(const std::vector<int> &Rows, std::vector<uint8_t> &Results)
{
    // Results runs parallel to Rows: entry i is 1 or 0 for Rows[i], whatever the model row number
    // is.
    Results.resize(Rows.size());
    ForEachResult(Rows, [&Results](size_t I, bool Holds) { Results[I] = Holds; });
}

void TKestGridFilterValueCondition::KeepRows(std::vector<int> &Rows, std::vector<uint8_t> &)
{
    // Evaluated and compacted in one pass: row i is read before slot i is written.
    int *const Begin = Rows.data();
    int *Next = Begin;
    ForEachResult(Rows, [Begin, &Next](size_t I, bool Holds) {
        *Next = Begin[I];
        Next += Holds;
    });
    Rows.resize(size_t(Next - Begin));
}

void TKestGridFilterValueCondition::CollectRows(int RowCount, std::vector<int> &Rows, std::vector<uint8_t> &)
{
    // Each chunk is a pass of its own through ForEachResult, so the way of reading is chosen anew
    // for every chunk.
    CollectInChunks(RowCount, Rows, [this](const TRowRange &Range, auto &&Sink) { ForEachResult(Range, Sink); });
}

std::unique_ptr<TKestGridFilterCondition> TKestGridFilterValueCondition::Clone() const
{
    return std::make_unique<TKestGridFilterValueCondition>(*this);
}

// Words the condition for the user. The column City with the keys Rome and Oslo gives ('City' =
// 'Rome' OR 'City' = 'Oslo'), and a blank key alone gives 'City' is Blank.
QString TKestGridFilterValueCondition::CreatePresentation()
{
    TKestGridFilterHost *Host = FFilter->GetController();
    if (!Host->HasModel())
        return QString();
    QString Name = ValueText(Host->GetHeaderData(FModelColumn, TitleRole));
    // A column without a title is named by its display header.
    if (Name.isEmpty())
        Name = ValueText(Host->GetHeaderData(FModelColumn, DisplayRole));
    const bool Brackets = FValues.size() > 1 && !FFilter->IsWithoutBrackets(this);
    QString Text = Brackets ? QStringLiteral("(") : QString();
    for (size_t I = 0; I < FValues.size(); ++I) {
        const Variant &Key = FValues[I];
        if (I > 0)
            Text += " OR ";
        Text += "'" + Name + "'" + OperatorText(FOp, IsBlank(Key));
        if (!IsBlank(Key))
            Text += "'" + ValueText(Key) + "'";
        // The value that crosses the limit is still shown whole; the text then ends there, without
        // a closing bracket.
        if (Text.size() > MaxPresentationLength)
            return Text;
    }
    if (Brackets)
        Text += ")";
    return Text;
}

// --- Any condition ---------------------------------------------------------------------

void TKestGridFilterCondition::EvaluateRows(const std::vector<int> &Rows, std::vector<uint8_t> &Results)
{
    // The plain way for conditions that have no faster one: a call of IsTrue for each row.
    Results.resize(Rows.size());
    for (size_t I = 0; I < Rows.size(); ++I)
        Results[I] = IsTrue(Rows[I]);
}

void TKestGridFilterCondition::KeepRows(std::vector<int> &Rows, std::vector<uint8_t> &Results)
{
    // Results is only working space lent by the caller, so that its memory can serve many calls;
    // its old content does not matter.
    EvaluateRows(Rows, Results);
    CompactRows(Rows, [&Results](size_t I) { return Results[I] != 0; });
}

void TKestGridFilterCondition::CollectRows(int RowCount, std::vector<int> &Rows, std::vector<uint8_t> &Results)
{
    Rows.resize(size_t(std::max(RowCount, 0)));
    // Lists every row number in ascending order, then lets KeepRows narrow the list.
    std::iota(Rows.begin(), Rows.end(), 0);
    KeepRows(Rows, Results);
}

// --- Frozen rows -----------------------------------------------------------------------

std::unique_ptr<TKestGridFilterCondition> TKestGridFilterFrozenValueCondition::Clone() const
{
    return std::make_unique<TKestGridFilterFrozenValueCondition>(*this);
}

bool TKestGridFilterFrozenValueCondition::GetFrozenPosition(int ModelRow) const
{
    // True means frozen at the top. False means frozen at the bottom but also comes back for a row
    // that is not frozen, so ask only about rows known to be frozen.
    const auto Found = FModelRows.find(ModelRow);
    return Found != FModelRows.end() && Found->second;
}

// --- Group -----------------------------------------------------------------------------

bool TKestGridFilterGroupCondition::IsTrue(int ModelRow)
{
    // Items are applied strictly from left to right, without precedence: a OR b AND c means (a OR
    // b) AND c. The first item's operator is ignored, and an empty group holds for every row.
    bool Result = true;
    for (size_t I = 0; I < FItems.size(); ++I) {
        const TKestGridFilterGroupConditionItem &Item = FItems[I];
        if (I == 0) {
            Result = Item.c->IsTrue(ModelRow);
            continue;
        }
        switch (Item.op) {
        case FilterOr:
            // An item that can no longer change the result is not evaluated. EvaluateRows follows
            // the same rule for whole lists.
            if (!Result)
                Result = Item.c->IsTrue(ModelRow);
            break;
        case FilterAnd:
            if (Result)
                Result = Item.c->IsTrue(ModelRow);
            break;
        case FilterNot:
            if (Result)
                Result = !Item.c->IsTrue(ModelRow);
            break;
        case FilterGroupUndefined: KEST_ASSERT(false);
        }
    }
    return Result;
}

void TKestGridFilterGroupCondition::EvaluateRows(const std::vector<int> &Rows, std::vector<uint8_t> &Results)
{
    if (FItems.empty()) {
        Results.assign(Rows.size(), 1);
        return;
    }
    FItems[0].c->EvaluateRows(Rows, Results);
    // Each further item sees only the rows whose result it can still change.
    std::vector<int> Pending;
    // Where[r] is the position in Results that Pending[r] came from, needed to put the item's
    // answers back.
    std::vector<size_t> Where;
    std::vector<uint8_t> ItemResults;
    for (size_t I = 1; I < FItems.size(); ++I) {
        const TKestGridFilterGroupConditionItem &Item = FItems[I];
        KEST_ASSERT(Item.op != FilterGroupUndefined || Rows.empty());
        // OR can only change rows that fail so far, AND and NOT only rows that hold so far.
        const bool Needed = Item.op != FilterOr; // the result so far that the item decides
        Pending.clear();
        Where.clear();
        for (size_t R = 0; R < Rows.size(); ++R)
            if (bool(Results[R]) == Needed) {
                Pending.push_back(Rows[R]);
                Where.push_back(R);
            }
        if (Pending.empty())
            continue;
        Item.c->EvaluateRows(Pending, ItemResults);
        // With results 1, 0, 1, 0 and an AND item, positions 0 and 2 are pending. Item answers 0
        // and 1 give 0, 0, 1, 0; the rows not asked about keep their result.
        for (size_t R = 0; R < Where.size(); ++R)
            Results[Where[R]] = Item.op == FilterNot ? !ItemResults[R] : ItemResults[R];
    }
}

// The first item's operator is left out because it is ignored everywhere. An empty or single-item
// group counts as a chain.
bool TKestGridFilterGroupCondition::IsAndChain() const
{
    return std::all_of(FItems.begin() + (FItems.empty() ? 0 : 1), FItems.end(),
                       [](const TKestGridFilterGroupConditionItem &Item) { return Item.op == FilterAnd; });
}

void TKestGridFilterGroupCondition::KeepRows(std::vector<int> &Rows, std::vector<uint8_t> &Results)
{
    // Narrowing the list item by item is right only for AND: under OR, a row dropped by one item
    // might be accepted by a later one.
    if (!IsAndChain()) {
        TKestGridFilterCondition::KeepRows(Rows, Results);
        return;
    }
    for (const TKestGridFilterGroupConditionItem &Item : FItems) {
        if (Rows.empty())
            return;
        Item.c->KeepRows(Rows, Results);
    }
}

void TKestGridFilterGroupCondition::CollectRows(int RowCount, std::vector<int> &Rows, std::vector<uint8_t> &Results)
{
    // An empty group has no first item to do the collecting; the base way lists every row and
    // keeps them all.
    if (FItems.empty() || !IsAndChain()) {
        TKestGridFilterCondition::CollectRows(RowCount, Rows, Results);
        return;
    }
    // The first item walks the row numbers; the others narrow what it kept.
    FItems.front().c->CollectRows(RowCount, Rows, Results);
    for (size_t I = 1; I < FItems.size() && !Rows.empty(); ++I)
        FItems[I].c->KeepRows(Rows, Results);
}

std::unique_ptr<TKestGridFilterGroupCondition> TKestGridFilterGroupCondition::CloneGroup() const
{
    // A deep copy: nested conditions are cloned as well, so changing either tree leaves the other
    // alone.
    auto Copy = std::make_unique<TKestGridFilterGroupCondition>(FFilter);
    for (const TKestGridFilterGroupConditionItem &Item : FItems)
        Copy->AddCondition(Item.c->Clone(), Item.op);
    return Copy;
}

QString TKestGridFilterGroupCondition::CreatePresentation()
{
    const bool Brackets = !FFilter->IsWithoutBrackets(this);
    QString Text = Brackets ? QStringLiteral("(") : QString();
    for (size_t I = 0; I < FItems.size(); ++I) {
        const TKestGridFilterGroupConditionItem &Item = FItems[I];
        // The first item's operator has no effect and is therefore not shown.
        if (I > 0)
            Text += GroupOperatorText(Item.op);
        // A group shown without brackets that has a single item passes the exemption on to it, so
        // a lone condition under the root appears bare. The guard lasts until the item's text has
        // been made.
        const TWithoutBrackets Guard(FFilter, !Brackets && FItems.size() == 1 ? Item.c.get() : nullptr);
        Text += Item.c->CreatePresentation();
        if (Text.size() > MaxPresentationLength)
            return Text;
    }
    if (Brackets)
        Text += ")";
    return Text;
}

int TKestGridFilterGroupCondition::GetConditionCount() const
{
    // The direct items plus what each of them counts within itself.
    int Count = int(FItems.size());
    for (const TKestGridFilterGroupConditionItem &Item : FItems)
        Count += Item.c->GetConditionCount();
    return Count;
}

TKestGridFilterGroupCondition *TKestGridFilterGroupCondition::AddGroup(TKestGridFilterGroupOperator GroupOperator)
{
    auto Group = std::make_unique<TKestGridFilterGroupCondition>(FFilter);
    // The pointer is taken before ownership moves to the group. It stays valid until the item is
    // removed or the group is destroyed.
    TKestGridFilterGroupCondition *Result = Group.get();
    AddCondition(std::move(Group), GroupOperator);
    return Result;
}

TKestGridFilterValueCondition *TKestGridFilterGroupCondition::AddValue(int ModelColumn, TModelItemDataRole Role,
                                                                       const Variant &Value,
                                                                       TKestGridFilterValueOperator ValueOperator,
                                                                       TKestGridFilterGroupOperator GroupOperator)
{
    auto Condition = std::make_unique<TKestGridFilterValueCondition>(FFilter);
    Condition->SetModelColumn(ModelColumn);
    Condition->SetModelRole(Role);
    Condition->SetValueOperator(ValueOperator);
    // Throws for an invalid LIKE pattern. The condition joins the group only afterwards, so the
    // group is then unchanged.
    Condition->AddValue(Value);
    TKestGridFilterValueCondition *Result = Condition.get();
    AddCondition(std::move(Condition), GroupOperator);
    return Result;
}

void TKestGridFilterGroupCondition::AddValue(std::unique_ptr<TKestGridFilterValueCondition> ValueCondition,
                                             TKestGridFilterGroupOperator GroupOperator)
{
    AddCondition(std::move(ValueCondition), GroupOperator);
}

void TKestGridFilterGroupCondition::AddCondition(std::unique_ptr<TKestGridFilterCondition> Condition,
                                                 TKestGridFilterGroupOperator GroupOperator)
{
    KEST_ASSERT(Condition);
    FItems.push_back({std::move(Condition), GroupOperator});
}

void TKestGridFilterGroupCondition::RemoveCondition(int Index)
{
    if (Index >= 0 && Index < GetCount())
        FItems.erase(FItems.begin() + Index);
}

// Drops the conditions that read through Binding, in nested groups as well, and returns whether
// anything was dropped. Binding serves only for comparison and is not dereferenced here.
bool TKestGridFilterGroupCondition::RemoveBinding(const TKestGridValueBinding *Binding)
{
    if (!Binding)
        return false; // conditions reading the model directly name no binding
    bool Removed = false;
    for (auto It = FItems.begin(); It != FItems.end();) {
        bool Changed = false;
        bool Drop = false;
        if (const auto *Value = dynamic_cast<const TKestGridFilterValueCondition *>(It->c.get())) {
            Drop = Value->GetDataBinding() == Binding;
        } else if (auto *Group = dynamic_cast<TKestGridFilterGroupCondition *>(It->c.get())) {
            Changed = Group->RemoveBinding(Binding);
            // A group emptied by this call must go: it would hold for every row and, joined by OR,
            // let everything through. A group that was already empty stays, as it may be part of a
            // negation built by Negated.
            Drop = Changed && Group->GetCount() == 0;
        }
        Removed = Removed || Changed || Drop;
        if (!Drop) {
            ++It;
            continue;
        }
        // Asked before the erase, which invalidates the iterator.
        const bool WasFirst = It == FItems.begin();
        It = FItems.erase(It);
        // The first item's operator is ignored: one that joined with AND NOT keeps its
        // meaning only negated.
        if (WasFirst && It != FItems.end() && It->op == FilterNot) {
            // In "a NOT b", losing a must leave "not b". Without the negation b would become the
            // first item, its operator would be ignored, and the filter would show the opposite
            // rows.
            It->c = Negated(std::move(It->c));
            It->op = FilterAnd;
        }
    }
    return Removed;
}

// Takes a condition and returns one that holds exactly where it did not. Where possible the same
// object is kept with the opposite operator, so "=" becomes "!=" over the same keys; otherwise it
// is wrapped in a group.
std::unique_ptr<TKestGridFilterCondition> TKestGridFilterGroupCondition::Negated(
    std::unique_ptr<TKestGridFilterCondition> Condition)
{
    if (auto *Value = dynamic_cast<TKestGridFilterValueCondition *>(Condition.get())) {
        const TKestGridFilterValueOperator Op = Value->GetValueOperator();
        if (const TKestGridFilterValueOperator Opposite = OppositeValueOperator(Op); Opposite != FilterUndefined) {
            Value->SetValueOperator(Opposite);
            return Condition;
        }
    }
    // An empty group holds for every row, so "(() NOT c)" is the negation of c.
    auto Group = std::make_unique<TKestGridFilterGroupCondition>(Condition->GetFilter());
    // The empty group must come first, because NOT works only on an item after the first.
    Group->AddGroup(FilterAnd);
    Group->AddCondition(std::move(Condition), FilterNot);
    return Group;
}

TKestGridFilterCondition *TKestGridFilterGroupCondition::GetCondition(int Index, TKestGridFilterGroupOperator &Op) const
{
    // Out of range, Op is left as the caller set it. The pointer returned otherwise still belongs
    // to the group.
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    Op = FItems[size_t(Index)].op;
    return FItems[size_t(Index)].c.get();
}

// --- History ---------------------------------------------------------------------------

TKestGridFilterGroupCondition *TKestGridFilterHistory::GetCondition(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return FConditions[size_t(Index)].get();
}

void TKestGridFilterHistory::AddEntry(std::unique_ptr<TKestGridFilterGroupCondition> Condition)
{
    // Entries after the current one are given up, as when typing after an undo. With five entries
    // and the current index 2, three stay and the new one gets index 3. An index of -1 clears the
    // list.
    FConditions.resize(size_t(FCurrentIndex + 1));
    FConditions.push_back(std::move(Condition));
    // Over the limit the oldest entry goes; the current index is set only after that, so it points
    // at the new last entry.
    if (int(FConditions.size()) > MaxCount)
        FConditions.erase(FConditions.begin());
    FCurrentIndex = GetCount() - 1;
    if (OnChange)
        OnChange(this);
}

void TKestGridFilterHistory::SetCondition(std::unique_ptr<TKestGridFilterGroupCondition> Condition, bool Update)
{
    // Replacing the current entry keeps the later ones and does not call OnChange. Without a
    // current entry an update adds one.
    if (Update && FCurrentIndex >= 0 && FCurrentIndex < GetCount())
        FConditions[size_t(FCurrentIndex)] = std::move(Condition);
    else
        AddEntry(std::move(Condition));
}

void TKestGridFilterHistory::SetCurrentIndex(int Index)
{
    if (Index < 0 || Index >= GetCount())
        return;
    FCurrentIndex = Index;
    FFilter->SetActive(true);
    // The filter gets a clone, so that changes to the active condition do not reach the stored
    // entry. False keeps this step out of the history; recording it would cut off the entries
    // after Index.
    FFilter->SetCondition(FConditions[size_t(Index)]->CloneGroup(), false);
    FFilter->GetController()->Refresh();
}

void TKestGridFilterHistory::RemoveBinding(const TKestGridValueBinding *Binding)
{
    bool Changed = false;
    // Runs from the end, so that erasing an entry does not shift those still to be visited.
    for (int Index = GetCount() - 1; Index >= 0; --Index) {
        TKestGridFilterGroupCondition &Entry = *FConditions[size_t(Index)];
        if (!Entry.RemoveBinding(Binding))
            continue;
        Changed = true;
        if (Entry.GetCount() != 0)
            continue;
        FConditions.erase(FConditions.begin() + Index);
        // Keeps the index on the same entry when an earlier one goes: with current 2, erasing
        // entry 1 makes it 1. If the current entry itself goes, the one before it becomes current,
        // or -1 when it was the first.
        if (FCurrentIndex >= Index)
            --FCurrentIndex;
    }
    if (Changed && OnChange)
        OnChange(this);
}

// --- Filter ----------------------------------------------------------------------------

TKestGridFilter::TKestGridFilter(TKestGridFilterHost *Controller) : FController(Controller), FHistory(this)
{
    KEST_ASSERT(Controller);
}

void TKestGridFilter::SetCondition(std::unique_ptr<TKestGridFilterGroupCondition> Condition, bool AddToHistory)
{
    if (Condition && Condition.get() == FCondition.get()) {
        (void)Condition.release(); // the same root: already owned
        return;
    }
    // Destroys the previous tree, so pointers into it end here. A null condition leaves the filter
    // empty, which lets every row pass and is not recorded in the history.
    FCondition = std::move(Condition);
    if (FCondition && AddToHistory)
        FHistory.SetCondition(FCondition->CloneGroup(), false);
}

bool TKestGridFilter::RemoveBinding(const TKestGridValueBinding *Binding)
{
    // Done first and regardless of the active condition, since older entries may use the binding
    // even if the active one does not. The return value speaks only of the active condition.
    FHistory.RemoveBinding(Binding);
    if (!FCondition || !FCondition->RemoveBinding(Binding))
        return false;
    // An emptied root is removed, so the filter is presented as empty.
    if (FCondition->GetCount() == 0)
        FCondition.reset();
    return true;
}

void TKestGridFilter::ValidateRows(std::vector<int> &Rows)
{
    if (!FCondition)
        return;
    // FRowResults is a working buffer kept between calls to reuse its memory.
    FCondition->KeepRows(Rows, FRowResults);
}

void TKestGridFilter::CollectRows(int RowCount, std::vector<int> &Rows)
{
    if (FCondition) {
        FCondition->CollectRows(RowCount, Rows, FRowResults);
        return;
    }
    Rows.resize(size_t(std::max(RowCount, 0)));
    std::iota(Rows.begin(), Rows.end(), 0);
}

QString TKestGridFilter::GetName()
{
    // An empty name is filled from the presentation when first asked for, and then kept.
    if (FName.isEmpty())
        FName = GetPresentation(FCondition.get());
    return FName;
}

void TKestGridFilter::SetActive(bool Active)
{
    if (Active == FActive)
        return;
    // Stored before the controller is told, so that it already sees the new state if it asks.
    FActive = Active;
    if (Active)
        FController->FilterActivated();
    else
        FController->FilterDeactivated();
}

QString TKestGridFilter::GetPresentation(TKestGridFilterCondition *Condition)
{
    if (!Condition)
        return QStringLiteral("<Filter is Empty>");
    // The outermost condition needs no brackets of its own; nested ones still get theirs.
    const TWithoutBrackets Guard(this, Condition);
    return Condition->CreatePresentation();
}

int TKestGridFilter::GetConditionCount() const
{
    if (!FCondition)
        return 0;
    const int Count = FCondition->GetConditionCount();
    return Count > 0 ? Count - 1 : Count;
}

bool TKestGridFilter::IsWithoutBrackets(const TKestGridFilterCondition *Condition) const
{
    return std::find(FBrackets.begin(), FBrackets.end(), Condition) != FBrackets.end();
}

void TKestGridFilter::EndWithoutBrackets(const TKestGridFilterCondition *Condition)
{
    // Searches from the end, so that with the same condition entered twice the inner guard removes
    // its own entry and the outer one's stays.
    const auto Found = std::find(FBrackets.rbegin(), FBrackets.rend(), Condition);
    // The base of a reverse iterator lies one element past the one it refers to, hence the step
    // forward before converting.
    if (Found != FBrackets.rend())
        FBrackets.erase(std::next(Found).base());
}

// --- Records before sorting ------------------------------------------------------------

TKestGridFilteredRows FilterModelRows(int RowCount, int AddingModelRowIndex, TKestGridFilter &ModelFilter,
                                      TKestGridFilter &UserFilter, TKestGridFilter &FrozenRowsFilter)
{
    TKestGridFilteredRows Result;
    std::vector<int> &Rows = Result.RecordsMap;
    const bool Adding = AddingModelRowIndex >= 0 && AddingModelRowIndex < RowCount;
    // With 10 rows, row 4 being added and a model filter that keeps 6 of the other 9, the count
    // below is 10 - (9 - 6) = 7: the 6 kept rows and the added one.
    const int Candidates = std::max(RowCount, 0) - (Adding ? 1 : 0);
    // The first active filter walks the row numbers itself; the row being added is no
    // candidate and leaves its result afterwards.
    if (ModelFilter.IsActive())
        ModelFilter.CollectRows(RowCount, Rows);
    else if (UserFilter.IsActive())
        UserFilter.CollectRows(RowCount, Rows);
    else {
        Rows.resize(size_t(std::max(RowCount, 0)));
        std::iota(Rows.begin(), Rows.end(), 0);
    }
    if (Adding)
        if (const auto Found = std::lower_bound(Rows.begin(), Rows.end(), AddingModelRowIndex);
            Found != Rows.end() && *Found == AddingModelRowIndex)
            Rows.erase(Found);
    // Rows the model filter rejects do not count; the user filter's do.
    Result.PureRowCount = ModelFilter.IsActive() ? RowCount - (Candidates - int(Rows.size())) : RowCount;
    // Needed only when the model filter did the collecting; a user filter active alone has already
    // walked the rows itself. It runs after the pure count is taken, so its rejections do not
    // lower that count.
    if (UserFilter.IsActive() && ModelFilter.IsActive())
        UserFilter.ValidateRows(Rows);
    if (FrozenRowsFilter.IsActive()) {
        const TKestGridFilterFrozenValueCondition *FrozenCondition = nullptr;
        if (FrozenRowsFilter.GetCondition()) {
            TKestGridFilterGroupOperator Op = FilterGroupUndefined;
            // Only the first item of the root is looked at for top or bottom positions. Without
            // such a condition there, every frozen row goes to the top.
            FrozenCondition = dynamic_cast<const TKestGridFilterFrozenValueCondition *>(
                FrozenRowsFilter.GetCondition()->GetCondition(0, Op));
        }
        // Goes through the rows that passed the other filters. Frozen rows are recorded in
        // addition and stay in the records map, and the row being added is not in the list yet, so
        // it is not frozen here.
        for (const int Row : Rows) {
            if (!FrozenRowsFilter.validateRow(Row))
                continue;
            const bool Top = !FrozenCondition || FrozenCondition->GetFrozenPosition(Row);
            Result.FrozenRows[Row] = Top;
            ++(Top ? Result.FrozenRowsTopCount : Result.FrozenRowsBottomCount);
        }
    }
    // The row being added is kept in its place whatever the filters say.
    if (AddingModelRowIndex >= 0 && AddingModelRowIndex < RowCount)
        Rows.insert(std::lower_bound(Rows.begin(), Rows.end(), AddingModelRowIndex), AddingModelRowIndex);
    return Result;
}
