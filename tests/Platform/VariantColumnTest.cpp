// A dataset column against a plain list of the same values, over random changes: every
// cell reads back as stored, and the column's integers and texts are handed out exactly
// while the list says so.

#include "KestVariantColumn.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Kinds are compared before values because == calls numbers of different kinds equal: a column
// that turned the integer 5 into the double 5.0 would pass a plain comparison. Two empties, or two
// nulls, match by kind alone.
bool SameCell(const Variant &Left, const Variant &Right)
{
    return Left.Type() == Right.Type() && (Left.IsEmptyOrNull() || Left == Right);
}

void ExpectColumnIs(const TVariantColumn &Column, const std::vector<Variant> &Values)
{
    ASSERT_EQ(Column.Count(), int(Values.size()));
    // Starts true, so an empty list demands that GetIntegers succeeds and hands out an empty span.
    bool AllIntegers = true;
    for (size_t I = 0; I < Values.size(); ++I) {
        EXPECT_TRUE(SameCell(Column.Get(int(I)), Values[I])) << I;
        AllIntegers = AllIntegers && Values[I].IsInteger();
        const QString *Text = Column.TextAt(int(I));
        EXPECT_EQ(Text != nullptr, Values[I].IsString()) << I;
        // The pointer is tested again because the EXPECT above carries on after a mismatch; a null
        // Text must not be dereferenced here.
        if (Text && Values[I].IsString()) {
            EXPECT_EQ(*Text, Values[I].ToString()) << I;
        }
    }
    std::span<const int64_t> Numbers;
    // A failed ASSERT leaves this helper only, so the caller has to ask HasFailure itself.
    ASSERT_EQ(Column.GetIntegers(Numbers), AllIntegers);
    if (AllIntegers) {
        ASSERT_EQ(Numbers.size(), Values.size());
        for (size_t I = 0; I < Values.size(); ++I)
            EXPECT_EQ(Numbers[I], Values[I].ToInt64()) << I;
    }
}

TEST(VariantColumnTest, IntegersAndTextsAreHandedOutExactlyWhileTheCellsAreSo)
{
    // Mostly integers, so that runs of changes pass through all-integer columns.
    const std::vector<Variant> Kinds = {1, -7, Variant::FromInteger(1LL << 40), Variant::FromInteger(INT64_MIN), 0,
                                        Variant(), Variant::Null(), 2.5, "a", "", true, QByteArray("b"),
                                        Variant::FromDateTime(3.5)};
    // Fixed seeds let a failing run be repeated, and the trace names the seed that led to it.
    for (const unsigned Seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(Seed);
        std::mt19937 Random(Seed);
        // Relies on the first five Kinds being the integers. Two draws in three take one of those,
        // the rest take any of the 13, so about four values in five are integers: 2/3 + 1/3 * 5/13
        // = 0.79.
        const auto Any = [&] { return Random() % 3 != 0 ? Kinds[Random() % 5] : Kinds[Random() % Kinds.size()]; };
        TVariantColumn Column;
        std::vector<Variant> Values;
        for (int Step = 0; Step < 400; ++Step) {
            const int Count = int(Values.size());
            switch (Random() % 7) {
            case 0:
            case 1: {
                const Variant V = Any();
                Column.Append(V);
                Values.push_back(V);
                break;
            }
            case 2:
                if (Count > 0) {
                    // The check for Count > 0 also keeps the modulus from being zero.
                    const int At = int(Random() % unsigned(Count));
                    const Variant V = Any();
                    Column.Set(At, V);
                    Values[size_t(At)] = V;
                }
                break;
            case 3: {
                // Count + 1 places, since inserting at Count, behind the last cell, is allowed as
                // well; an empty column has the single place 0.
                const int At = int(Random() % unsigned(Count + 1));
                const Variant V = Any();
                Column.Insert(At, V);
                Values.insert(Values.begin() + At, V);
                break;
            }
            case 4:
                if (Count > 0) {
                    const int At = int(Random() % unsigned(Count));
                    Column.Erase(At);
                    Values.erase(Values.begin() + At);
                }
                break;
            case 5: {
                // The draw less 2^31 covers -2^31 to 2^31 - 1, the 32-bit range. Half the time
                // 2^35 is added, which puts the number beyond 32 bits, so both sizes pass through
                // AppendInteger.
                const int64_t Number = int64_t(Random()) - (1LL << 31) + (Random() % 2 ? (1LL << 35) : 0);
                Column.AppendInteger(Number);
                Values.push_back(Variant::FromInteger(Number));
                if (Random() % 4 == 0) {
                    Column.AppendNull();
                    Values.push_back(Variant::Null());
                }
                break;
            }
            default:
                // Clearing happens in about one step of 70 (1/7 * 1/10), which leaves the column
                // time to grow in between.
                if (Random() % 10 == 0) {
                    Column.Clear();
                    Values.clear();
                } else {
                    Column.AppendText("t", 1);
                    Values.push_back(Variant("t"));
                }
                break;
            }
            ExpectColumnIs(Column, Values);
            // Stops at the first step where column and list part; later steps would only repeat
            // the same difference.
            if (HasFailure())
                return;
        }
    }
}

} // namespace
