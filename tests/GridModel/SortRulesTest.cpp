/*
 * Checks the sort and group rules of the grid, the record order built from them, and the hash and
 * comparers of value keys. Rules refer to their columns by address, and TTableColumn objects
 * holding fixed values serve as those columns. The order tests start from a map of record numbers,
 * sort it through TKestGridRecordOrder and compare the result with an expected permutation,
 * written out by hand in the small cases and computed by a direct sort in the random ones. The
 * record order keeps reading the rules and frozen rows it was given, so both must outlive it.
 */
#include "KestGridSortRules.h"
#include "TableColumn.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>

#include <limits>
#include <random>
#include <stdexcept>

namespace {

// GetRule counts through the group rules first and then the sort rules, so a column that is both
// grouped and sorted appears twice in the result.
std::vector<const TKestGridValueBinding *> SortBindings(const TKestGridSortColumnRules &Rules)
{
    std::vector<const TKestGridValueBinding *> Result;
    for (int I = 0; I < Rules.GetCount(); ++I)
        Result.push_back(Rules.GetRule(I)->DataBinding);
    return Result;
}

TEST(SortRulesTest, RulePlacementAndRemoval)
{
    TTableColumn A(0, {}), B(1, {}), C(2, {});
    TKestGridSortColumnRules Rules;
    Rules.SetSortRule(&A, -1, SortAscending, false, false);
    Rules.SetSortRule(&B, -1, SortAscending, false, false);
    Rules.SetSortRule(&C, -1, SortAscending, false, false);
    // Index -1 appends a new rule but leaves an existing one in place, so A stays first while its
    // direction and case flag change.
    Rules.SetSortRule(&A, -1, SortDescending, true, false); // keeps its place
    EXPECT_EQ(SortBindings(Rules), (std::vector<const TKestGridValueBinding *>{&A, &B, &C}));
    EXPECT_EQ(Rules.GetSortRule(0)->Order, SortDescending);
    EXPECT_TRUE(Rules.GetSortRule(0)->CaseSensitivity);
    Rules.SetSortRule(&C, 0, SortAscending, false, false); // moves to the front
    EXPECT_EQ(SortBindings(Rules), (std::vector<const TKestGridValueBinding *>{&C, &A, &B}));
    Rules.SetSortRule(&A, -1, SortNone, false, false);
    EXPECT_EQ(SortBindings(Rules), (std::vector<const TKestGridValueBinding *>{&C, &B}));
    // A lost its rule above and two rules are left, so position 3 lies past the end.
    EXPECT_THROW(Rules.SetSortRule(&A, 3, SortAscending, false, false), std::out_of_range);

    Rules.SetGroupRule(&B, -1, SortDescending, false, false);
    EXPECT_EQ(SortBindings(Rules), (std::vector<const TKestGridValueBinding *>{&B, &C, &B}));
    EXPECT_EQ(Rules.GetCount(), 3);
    // One group rule and two sort rules make 0..2 the valid indexes. GetRule throws outside them,
    // whereas GetGroupRule and GetSortRule answer an index they do not have with null.
    EXPECT_THROW(Rules.GetRule(3), std::out_of_range);
    EXPECT_THROW(Rules.GetRule(-1), std::out_of_range);
    EXPECT_EQ(Rules.GetGroupRule(1), nullptr);
    EXPECT_EQ(Rules.GetSortRule(-1), nullptr);
    EXPECT_EQ(Rules.GetGroupRuleByColumn(&C), nullptr);
    EXPECT_EQ(Rules.GetSortRuleByColumn(&C), Rules.GetSortRule(0));
    Rules.Clear();
    EXPECT_EQ(Rules.GetCount(), 0);
}

TEST(SortRulesTest, GroupedColumnCanBeReversedButNotUnsorted)
{
    TTableColumn A(0, {});
    TKestGridSortColumnRules Rules;
    Rules.SetGroupOrder(&A, -1, SortAscending, false, false);
    // On a grouped column a sort order goes to the group rule, and no sort rule is made. SortNone
    // given this way does not end the grouping but sets it back to ascending; the column becomes
    // unsorted when its group order is removed below.
    Rules.SetSortOrder(&A, -1, SortDescending, false, false);
    EXPECT_EQ(Rules.GetGroupOrder(&A), SortDescending);
    Rules.SetSortOrder(&A, -1, SortNone, false, false);
    EXPECT_TRUE(Rules.IsGrouping());
    EXPECT_EQ(Rules.GetGroupOrder(&A), SortAscending);
    EXPECT_EQ(Rules.GetSortOrder(&A), SortAscending);
    EXPECT_EQ(Rules.GetSortRuleByColumn(&A), nullptr);
    Rules.SetGroupOrder(&A, -1, SortNone, false, false);
    EXPECT_EQ(Rules.GetSortOrder(&A), SortNone);
    EXPECT_EQ(Rules.GetGroupingDepth(), 0);
}

std::vector<int> Identity(int N)
{
    std::vector<int> Map(static_cast<size_t>(N));
    for (int I = 0; I < N; ++I)
        Map[size_t(I)] = I;
    return Map;
}

TEST(SortRulesTest, RecordOrderCases)
{
    TTableColumn Text(0, {"b", "A", "a", "B", Variant::Null(), "c"});
    TTableColumn Number(1, {1, 2, 1, 2, 1, 2});
    TKestGridFrozenRows Frozen;
    TKestGridSortColumnRules Rules;
    // Built while the rules and frozen rows are still empty. The cases below change both and
    // expect this same object to follow, so it must not work from a copy taken here.
    TKestGridRecordOrder Order(Rules, Frozen);

    std::vector<int> Map = Identity(6);
    Order.SortRecords(Map);
    EXPECT_EQ(Map, Identity(6)) << "no rules: model order";
    EXPECT_EQ(Text.Reads + Number.Reads, 0) << "no rules: no reads";

    struct TCase
    {
        const char *Name;
        TTableColumn *First;
        TKestGridSortOrder FirstOrder;
        bool CaseSensitive;
        TTableColumn *Second;
        std::vector<int> Expected;
    };
    // With case ignored, A in row 1 ties with a in row 2, and b in row 0 with B in row 3; the
    // lower row goes first in both directions. The null in row 4 sorts before the texts, hence
    // last when descending. In the final case rows 1, 3 and 5, with number 2, precede those with
    // number 1, and the text orders each part.
    const TCase Cases[] = {
        {"text asc, ties by model row", &Text, SortAscending, false, nullptr, {4, 1, 2, 0, 3, 5}},
        {"text desc, ties still ascending", &Text, SortDescending, false, nullptr, {5, 0, 3, 1, 2, 4}},
        {"text case-sensitive ordinal", &Text, SortAscending, true, nullptr, {4, 1, 3, 2, 0, 5}},
        {"number desc then text", &Number, SortDescending, false, &Text, {1, 3, 5, 4, 2, 0}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Rules.Clear();
        Rules.SetSortRule(Case.First, -1, Case.FirstOrder, Case.CaseSensitive, false);
        if (Case.Second)
            Rules.SetSortRule(Case.Second, -1, SortAscending, false, false);
        Map = Identity(6);
        Order.SortRecords(Map);
        EXPECT_EQ(Map, Case.Expected);
    }

    // Each entry is a record and whether it is frozen at the top. Row 5 holds c and would
    // otherwise end the list, and the null in row 4 would begin it; freezing overrides both. The
    // two top rows come out as 0, 5, not in the order listed here.
    Frozen = {{5, true}, {4, false}, {0, true}};
    Rules.Clear();
    Rules.SetSortRule(&Text, -1, SortAscending, false, false);
    Map = Identity(6);
    Order.SortRecords(Map);
    EXPECT_EQ(Map, (std::vector<int>{0, 5, 1, 2, 3, 4})) << "frozen top first, bottom last";
    EXPECT_LT(Order.CompareRecords(5, 1), 0);
    EXPECT_GT(Order.CompareRecords(4, 3), 0);
    EXPECT_EQ(Order.CompareRecords(2, 2), 0);
}

// The cached-key sort must give exactly the permutation that the direct record
// comparison defines: on columns of one kind (with blanks), on mixed kinds, with frozen
// rows and with every case/locale flag.
TEST(SortRulesTest, CachedSortMatchesRecordComparison)
{
    const Variant Null = Variant::Null();
    const double Nan = std::numeric_limits<double>::quiet_NaN(), Inf = std::numeric_limits<double>::infinity();
    const auto Date = [](double Value) { return Variant::FromDateTime(Value); };
    // Both columns of a run draw from one pool, so a pool decides which kinds meet in a sort.
    // Several hold values that a careless key would merge: 1LL << 60 and the integer after it are
    // equal as doubles, which carry 53 significant bits, and the smallest long long leaves no
    // lower integer to stand for a blank.
    std::vector<std::vector<Variant>> Pools = {
        {Variant(), Null, 1, 2.5, "x", "X", "y", QString::fromUtf8("\xc3\xa4"), Variant::FromDateTime(3.5), true,
         TCurrency::FromInt64(2), QByteArray("b")},
        {Null, 3, -7, 1LL << 60, (1LL << 60) + 1, Variant()},
        {Null, 3, 2.5, -0.0, 0, 1e300, -1e300, -std::numeric_limits<double>::infinity()},
        {std::numeric_limits<long long>::min(), Null, 5, std::numeric_limits<long long>::min() + 1, Variant()},
        {1LL << 60, 2.0, 3},
        {Variant(), "b", "B", "a", QString::fromUtf8("\xc3\x84"), QString::fromUtf8("\xc3\xa4"), "ab", Null},
        // Without blanks: keys of narrow ranges, which pack into one word with the row,
        // and of ranges too wide to pack.
        {3, -7, 12, 0, 1 << 20},
        {"b", "B", "a", "ab", QString::fromUtf8("\xc3\xa4")},
        {2.5, -0.0, 0.0, -1.25, 1e-300},
        {std::numeric_limits<long long>::min() + 2, std::numeric_limits<long long>::max(), 0},
        // Every kind on its own and mixed, each with blanks.
        {Nan, -Nan, -0.0, 0.0, 0, 2, -Inf, Inf, 1.5, Null, Variant()},
        {Nan, 1LL << 60, 3, Null}, // an integer no double holds: the values themselves
        {TCurrency::FromInt64(2), Variant(TCurrency{-15000}), Variant(TCurrency{1}), 2, -1, 0, Null},
        {TCurrency::FromInt64(2), 2.5, Null}, // currency beside a double
        {true, false, Null, Variant()},
        {Date(40000), Date(40000.5), Date(40000.5 + 0.3 / 86400000), Date(40000.5 + 1.7 / 86400000), Date(0.25),
         Date(0.75), Date(-0.25), Date(-1.5), Date(2958465.999), Null, Variant()},
        {Date(40000.5), Date(1e12), Date(Nan), Date(-1e12), Date(-0.5), Null}, // outside the valid dates
        {3, "b", "B", Null, true, 2.5, Date(40000.25), -7, "a", Variant(), false},
        {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), "x", true, Null},
        {Nan, "y", TCurrency::FromInt64(1), Date(1), QByteArray("b"), Null},
    };
    // Many texts, each held twice: the copies of one entry share their data, the two
    // entries of a text do not.
    std::vector<Variant> Texts;
    for (int I = 0; I < 80; ++I)
        for (int Copy = 0; Copy < 2; ++Copy)
            Texts.push_back(Variant(QStringLiteral("t%1").arg(I)));
    Pools.push_back(Texts);
    // Texts of every length up to 12 units that differ only in their last unit, each
    // entry its own copy: found by their contents, their tails included.
    std::vector<Variant> Tails;
    // Three endings in two copies for each length. At length 0 the ending is left out, so those
    // six entries are empty texts.
    for (int Length = 0; Length <= 12; ++Length)
        for (const char Last : {'a', 'b', 'B'})
            for (int Copy = 0; Copy < 2; ++Copy)
                Tails.push_back(Variant(QString(Length, QLatin1Char('x')) + (Length > 0 ? QString(QLatin1Char(Last)) : QString())));
    Pools.push_back(Tails);
    // The default locale is process-wide and steers the locale-aware comparisons, so it is set to
    // C again at the end; otherwise later tests would run under German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::mt19937 Random(7);
    const int N = 300;
    for (size_t P = 0; P < Pools.size(); ++P) {
        const std::vector<Variant> &Pool = Pools[P];
        std::vector<Variant> A, B;
        // No pool has more than 160 entries, so 300 draws must repeat some, and ties occur in each
        // column.
        for (int I = 0; I < N; ++I) {
            A.push_back(Pool[Random() % Pool.size()]);
            B.push_back(Pool[Random() % Pool.size()]);
        }
        TTableColumn ColumnA(0, A), ColumnB(1, B);
        const TKestGridFrozenRows Frozen = {{3, true}, {10, false}, {200, true}};
        // A named object of the same type as Frozen, so the conditional below yields a reference
        // to one of the two. A temporary in its place would be gone while Order still reads it.
        const TKestGridFrozenRows NoFrozen;
        const bool HasText = std::any_of(Pool.begin(), Pool.end(), [](const Variant &V) { return V.IsString(); });
        // Bits 1 and 2 are the case and locale flags of the group rule, 4 turns on the frozen rows
        // and 8 adds a sort rule. That rule takes the two flags swapped: flags 9 make the group
        // rule case-sensitive and the sort rule locale-aware. Pools without texts run with 0, 4, 8
        // and 12.
        for (int Flags = 0; Flags < 16; ++Flags) {
            if ((Flags & 3) && !HasText)
                continue; // the case and locale flags change nothing but texts
            SCOPED_TRACE(testing::Message() << "pool " << P << " flags " << Flags);
            TKestGridSortColumnRules Rules;
            Rules.SetGroupRule(&ColumnA, -1, SortDescending, Flags & 1, Flags & 2);
            if (Flags & 8)
                Rules.SetSortRule(&ColumnB, -1, SortAscending, Flags & 2, Flags & 1);
            TKestGridRecordOrder Order(Rules, Flags & 4 ? Frozen : NoFrozen);
            std::vector<int> Expected = Identity(N);
            // An unstable sort is enough, because CompareRecords settles ties by model row and
            // gives 0 only for a record against itself. There is just one possible permutation,
            // whatever order the records start in.
            std::sort(Expected.begin(), Expected.end(), [&](int L, int R) { return Order.CompareRecords(L, R) < 0; });
            // Records in model order (as a refresh hands them over) and shuffled.
            for (const bool Shuffled : {false, true}) {
                SCOPED_TRACE(Shuffled ? "shuffled" : "in model order");
                std::vector<int> Map = Identity(N);
                if (Shuffled)
                    std::shuffle(Map.begin(), Map.end(), Random);
                std::vector<TKestGridGroupBreak> Breaks, Recomputed;
                Order.SortRecords(Map, Breaks);
                EXPECT_EQ(Map, Expected);
                // A break wherever neighbours differ in the group rule's value.
                std::vector<TKestGridGroupBreak> ExpectedBreaks;
                // A break carries the position of the last record before the change: if the values
                // at positions 4 and 5 differ, it is {4, 0}. The second member stays 0, as there
                // is one group rule. Frozen records take part like others, so a value can form
                // more than one run.
                for (int I = 0; I + 1 < N; ++I)
                    if (CompareValues(A[size_t(Map[I])], A[size_t(Map[I + 1])], Flags & 1, Flags & 2) != 0)
                        ExpectedBreaks.push_back({I, 0});
                EXPECT_EQ(Breaks, ExpectedBreaks);
                // Finds the breaks from the sorted map alone, and must agree with those that
                // SortRecords collected while sorting.
                Order.GetGroupBreaks(Map, Recomputed);
                EXPECT_EQ(Recomputed, ExpectedBreaks);
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

// Texts of many shapes sort exactly as std::stable_sort by the grid's comparison does:
// texts are ranked by keys made after the beginning they share, and compared in full
// only where keys are equal, so every shape of beginning, key and tie must hold.
TEST(SortRulesTest, TextShapesSortAsStableSortByComparison)
{
    const auto Remarks = [](std::initializer_list<long long> Numbers, const char *Pattern) {
        std::vector<Variant> Pool;
        for (const long long Number : Numbers)
            Pool.push_back(Variant(QString::fromLatin1(Pattern).arg(Number)));
        return Pool;
    };
    // The characters U+00E9, U+00FF and U+0100. The last two lie on either side of the largest
    // value that fits in one byte, so a key that cut units down to bytes would misplace them.
    const QString E = QString::fromUtf8("\xc3\xa9"), Y = QString::fromUtf8("\xc3\xbf"), A = QString::fromUtf8("\xc4\x80");
    struct TShape
    {
        const char *Name;
        std::vector<Variant> Pool;
    };
    // The Entry texts agree in their first 16 units and differ from the 17th on, where one of them
    // has already ended. In the shape with ab, the shortest text is itself the shared beginning,
    // so nothing of it is left to make a key from.
    const TShape Shapes[] = {
        {"shared beginning, numbers inside",
         Remarks({0, 1, 2, 9, 10, 11, 99, 100, 1234, 12345, 123456, 1234567, 12345678, 123456789, 1234567890},
                 "Remark number %1 of the log")},
        {"numbers at the end", Remarks({7, 70, 700, 7000000000LL, 7000000001LL, 69}, "Log %1")},
        {"differing only past the key",
         {"Entry 0000000000a", "Entry 0000000000b", "Entry 0000000000B", "Entry 00000000001", "Entry 0000000000"}},
        {"equal texts and case",
         {"Remark", "remark", "REMARK", "Remark", "remarks", "Remark number", "remark number 5", "Remark Number 5"}},
        {"one text the beginning of all", {"ab", "abc", "abcd", "abcdefghijklmno", "abcdefghijklmnop", "ab"}},
        {"non-ASCII inside the key",
         {"Note " + E, "Note e", "Note " + Y, "Note " + A, "Note " + A + "b", "Note " + Y + "z", "Note f",
          "NOTE " + E, "Note " + QString(QChar(0xFE))}},
        {"no shared beginning", {"zeta", "Alpha", "alpha", "beta", "B", "b", "", " "}},
        {"blanks beside texts", {Variant(), Variant::Null(), "", "Remark 1", "Remark 2", "remark 1"}},
        {"mixed with numbers",
         {3, 2.5, "Remark 10", "Remark 9", Variant::Null(), -1, "remark 9", TCurrency::FromInt64(2), true}},
    };
    std::mt19937 Random(11);
    const int N = 400;
    for (const TShape &Shape : Shapes) {
        std::vector<Variant> Values;
        for (int I = 0; I < N; ++I) {
            // Every entry its own copy: equal texts are found by their contents.
            const Variant &Picked = Shape.Pool[Random() % Shape.Pool.size()];
            // Building from pointer and length copies the characters, where copying the QString
            // would share its data.
            Values.push_back(Picked.IsString() ? Variant(QString(Picked.ToString().data(), Picked.ToString().size()))
                                               : Picked);
        }
        TTableColumn Column(0, Values);
        for (const bool CaseSensitive : {false, true})
            for (const TKestGridSortOrder Direction : {SortAscending, SortDescending}) {
                SCOPED_TRACE(testing::Message() << Shape.Name << (CaseSensitive ? ", case-sensitive" : "")
                                                << (Direction == SortDescending ? ", descending" : ""));
                TKestGridSortColumnRules Rules;
                Rules.SetSortRule(&Column, -1, Direction, CaseSensitive, false);
                const TKestGridFrozenRows Frozen;
                const TKestGridRecordOrder Order(Rules, Frozen);
                std::vector<int> Expected = Identity(N);
                // Starting from model order, the stable sort leaves equal values in ascending row
                // order. Descending flips the test instead of reversing the result, which would
                // reverse the ties too: equal texts in rows 4 and 9 stay 4, 9 in both directions.
                std::stable_sort(Expected.begin(), Expected.end(), [&](int L, int R) {
                    const int Result = CompareValues(Values[size_t(L)], Values[size_t(R)], CaseSensitive, false);
                    return Direction == SortDescending ? Result > 0 : Result < 0;
                });
                std::vector<int> Map = Identity(N);
                // Shuffled so that a sort which merely kept ties in the order received would fail;
                // the order of ties has to come from the record numbers.
                std::shuffle(Map.begin(), Map.end(), Random);
                Order.SortRecords(Map);
                EXPECT_EQ(Map, Expected);
            }
    }
}

TEST(SortRulesTest, ValueKeyComparers)
{
    // Check values of the public lookup3 hash function hashlittle. The length 30 leaves out the
    // terminating zero, and the last argument is the starting value, which changes the hash of the
    // same text.
    EXPECT_EQ(HashLittle("", 0, 0), 0xdeadbeefu);
    EXPECT_EQ(HashLittle("Four score and seven years ago", 30, 0), 0x17770551u);
    EXPECT_EQ(HashLittle("Four score and seven years ago", 30, 1), 0xcd628161u);

    const TKestGridModelValueKey Key{3, 7, EditRole};
    const int32_t Column = 3, Row = 7;
    const uint8_t Role = EditRole;
    // The three fields are hashed apart, the role as a single byte, and added with wrap-around in
    // 32 bits. A sum ignores order, so column 3, row 7 collides with column 7, row 3, and Equals
    // has to tell such keys apart.
    EXPECT_EQ(uint32_t(TModelValueEqualityComparer::GetHashCode(Key)),
              HashLittle(&Column, 4, 0) + HashLittle(&Row, 4, 0) + HashLittle(&Role, 1, 0));
    EXPECT_TRUE(TModelValueEqualityComparer::Equals(Key, {3, 7, EditRole}));
    EXPECT_FALSE(TModelValueEqualityComparer::Equals(Key, {3, 7, DisplayRole}));
    EXPECT_FALSE(TModelValueEqualityComparer::Equals(Key, {3, 8, EditRole}));
    // Looks at the row alone: column 9 in row 2 comes before column 0 in row 5, and keys of one
    // row are equal whatever their column and role. A result of 0 therefore does not mean the same
    // key.
    EXPECT_LT(TKestGridKeyByRowComparer::Compare({9, 2, DisplayRole}, {0, 5, DisplayRole}), 0);
    EXPECT_EQ(TKestGridKeyByRowComparer::Compare({9, 5, DisplayRole}, {0, 5, EditRole}), 0);
}

} // namespace
