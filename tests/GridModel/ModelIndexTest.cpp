/*
 * Checks the parts that the grid's model layer rests on: index validity and equality, the events a
 * model sends, the tester that watches those events, flag sets, and the routines for blank values,
 * value texts and tick counts. The model tests use a probe with no rows, so events can be sent
 * freely and their effect seen apart from any data. Several tests work from tables of input and
 * expected result, where a new case is one more line.
 */
#include "KestGridModel.h"

#include "GridModel/ModelTester.h"

#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A model with no content that counts GetParent calls and can fail its submit.
class TProbeModel : public TKestModelAbstract
{
public:
    // Raised in GetParent, which lets a test tell whether an index asked its model or answered by
    // itself.
    int ParentCalls = 0;

    bool HasIndex(int, int, const TModelIndex &) override { return false; }
    // Builds an index for any numbers, although HasIndex denies them all; nothing here ties an
    // index to an existing cell.
    TModelIndex CreateIndex(int Row, int Column, const TModelIndex &) override { return {this, Row, Column}; }
    TModelIndex GetParent(const TModelIndex &) override
    {
        ++ParentCalls;
        return TModelIndex::Null();
    }
    int GetRowCount(const TModelIndex &) override { return 0; }
    int GetColumnCount(const TModelIndex &) override { return 0; }
    bool HasChildren(const TModelIndex &) override { return false; }
    bool GetData(const TModelIndex &, Variant &, TModelItemDataRole) override { return false; }
    bool SetData(const TModelIndex &, const Variant &, TModelItemDataRole) override { return false; }
    Variant GetHeaderData(int, int, TModelItemDataRole) override { return {}; }
    bool SetHeaderData(int, int, const Variant &) override { return false; }
    bool InsertRow(int, const TModelIndex &) override { return false; }
    bool InsertColumns(int, int, const TModelIndex &) override { return false; }
    bool InsertColumn(int, const TModelIndex &) override { return false; }
    bool RemoveRows(int, int, const TModelIndex &) override { return false; }
    bool RemoveRow(int, const TModelIndex &) override { return false; }
    bool RemoveColumns(int, int, const TModelIndex &) override { return false; }
    bool RemoveColumn(int, const TModelIndex &) override { return false; }
    TModelItemFlags GetFlags(const TModelIndex &) override { return {}; }
    bool Submit() override
    {
        FLastError = QStringLiteral("disk full");
        return false;
    }
    void Revert() override {}
    void Reset() override
    {
        // The pair must come in this order: the model tester below reports a reset that was not
        // announced.
        AboutToBeResetEvent();
        ResetEvent();
    }
};

TEST(ModelIndexTest, ValidityTable)
{
    TProbeModel Model;
    struct Case
    {
        TModelIndex Index;
        bool Valid;
    };
    // An index is valid when it has a model and neither number is -1. The row -2 passes, so
    // validity is no range check.
    const Case Cases[] = {
        {TModelIndex::Null(), false},
        {TModelIndex(nullptr, 0, 0), false},
        {TModelIndex(&Model, -1, 0), false},
        {TModelIndex(&Model, 0, -1), false},
        {TModelIndex(&Model, -2, 0), true}, // only -1 means "none"
        {TModelIndex(&Model, 3, 4), true},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(C.Index.IsValid(), C.Valid) << C.Index.Row << "," << C.Index.Column;

    const TModelIndex Null = TModelIndex::Null();
    EXPECT_EQ(Null.Row, -1);
    EXPECT_EQ(Null.Column, -1);
    EXPECT_EQ(Null.P, nullptr);
    EXPECT_EQ(Null.M, nullptr);
}

TEST(ModelIndexTest, EqualityIgnoresTheInternalPointerButNotTheModel)
{
    TProbeModel A, B;
    // Serves only as an address that differs from null; its value is never read.
    int Tag = 0;
    EXPECT_TRUE(TModelIndex(&A, 1, 2, &Tag).IsEqual(TModelIndex(&A, 1, 2, nullptr)));
    EXPECT_FALSE(TModelIndex(&A, 1, 2).IsEqual(TModelIndex(&B, 1, 2)));
    EXPECT_FALSE(TModelIndex(&A, 1, 2).IsEqual(TModelIndex(&A, 2, 1)));
}

TEST(ModelIndexTest, ParentGoesThroughTheModelOnlyWhenThereIsOne)
{
    TProbeModel Model;
    // With no model to ask, the index answers Null by itself, and the counter stays at 0.
    EXPECT_EQ(TModelIndex(nullptr, 1, 1).GetParent(), TModelIndex::Null());
    EXPECT_EQ(Model.ParentCalls, 0);
    EXPECT_EQ(TModelIndex(&Model, 1, 1).GetParent(), TModelIndex::Null());
    EXPECT_EQ(Model.ParentCalls, 1);
}

TEST(ModelIndexTest, LastErrorIsReadOnce)
{
    TProbeModel Model;
    EXPECT_FALSE(Model.Submit());
    EXPECT_EQ(Model.GetLastError(), QStringLiteral("disk full"));
    // The first read cleared the text, so a caller that needs it twice has to keep it.
    EXPECT_EQ(Model.GetLastError(), QString());
}

TEST(ModelIndexTest, NotifiersPassTheModelAsSenderAndSkipUnassignedEvents)
{
    TProbeModel Model;
    // Nothing assigned: every notifier is a no-op.
    Model.Reset();
    Model.LayoutChangedEvent();
    Model.DataChangedEvent(TModelIndex(&Model, 0, 0));
    Model.InsertRowEvent(TModelIndex::Null(), 0);
    Model.RemoveRowsEvent(TModelIndex::Null(), 0, 0);

    std::vector<QString> Log;
    // Called first in each handler, so an event sent in another model's name fails even when its
    // numbers are right.
    auto Sender = [&](TKestModelAbstract *S) { EXPECT_EQ(S, &Model); };
    Model.OnAboutToBeReset = [&](TKestModelAbstract *S) { Sender(S); Log.push_back("about"); };
    Model.OnReset = [&](TKestModelAbstract *S) { Sender(S); Log.push_back("reset"); };
    Model.OnLayoutChange = [&](TKestModelAbstract *S) { Sender(S); Log.push_back("layout"); };
    Model.OnDataChange = [&](TKestModelAbstract *S, const TModelIndex &I) {
        Sender(S);
        Log.push_back(QString("data %1,%2").arg(I.Row).arg(I.Column));
    };
    Model.OnRowInsert = [&](TKestModelAbstract *S, const TModelIndex &, int Row) {
        Sender(S);
        Log.push_back(QString("insert %1").arg(Row));
    };
    Model.OnRowsRemove = [&](TKestModelAbstract *S, const TModelIndex &, int First, int Last) {
        Sender(S);
        Log.push_back(QString("remove %1-%2").arg(First).arg(Last));
    };
    // Gives two entries in the log, "about" and "reset", so five calls produce six entries.
    Model.Reset();
    Model.LayoutChangedEvent();
    Model.DataChangedEvent(TModelIndex(&Model, 3, 1));
    Model.InsertRowEvent(TModelIndex::Null(), 5);
    Model.RemoveRowsEvent(TModelIndex::Null(), 2, 4);
    // Comparing the whole log checks the order and the count as well as the arguments; a handler
    // called twice would show up here.
    EXPECT_EQ(Log, (std::vector<QString>{"about", "reset", "layout", "data 3,1", "insert 5", "remove 2-4"}));
}

TEST(ModelIndexTest, TheModelTesterCatchesABrokenEventProtocol)
{
    TProbeModel Model;
    int Passed = 0;
    // Assigned before the tester is made, because the tester attaches itself to the same event and
    // passes it on to the handler it finds there.
    Model.OnRowInsert = [&](TKestModelAbstract *, const TModelIndex &, int) { ++Passed; };
    TModelTester Tester(&Model);
    EXPECT_TRUE(ModelIsSound(Tester));

    // Each fault is reported as it happens.
    size_t Seen = 0;
    // Answers whether failures were added since the last call and moves the mark forward, so each
    // fault below must add one of its own.
    const auto Reported = [&] {
        const bool More = Tester.Failures().size() > Seen;
        Seen = Tester.Failures().size();
        return More;
    };
    Model.InsertRowEvent(TModelIndex::Null(), 0); // announced, but the count stays 0
    EXPECT_EQ(Passed, 1) << "the previous handler still hears the event";
    EXPECT_FALSE(Reported());
    // The insert event alone raises nothing. Only this check compares the announced row with the
    // model's count, which is still 0.
    Tester.Check();
    EXPECT_TRUE(Reported());
    Model.ResetEvent(); // no about-to-be-reset
    EXPECT_TRUE(Reported());
    // Row 3 cannot be removed from a model that has no rows.
    Model.RemoveRowsEvent(TModelIndex::Null(), 3, 3);
    EXPECT_TRUE(Reported());
    // A data change has to name a cell, and the null index names none.
    Model.DataChangedEvent(TModelIndex::Null());
    EXPECT_TRUE(Reported());
    Model.AboutToBeResetEvent();
    Model.LayoutChangedEvent(); // inside a reset
    EXPECT_TRUE(Reported());
    EXPECT_FALSE(ModelIsSound(Tester));
}

TEST(ModelIndexTest, FlagSetBitsAreTheOrdinals)
{
    const TModelItemFlags ReadOnly{ItemSelectable, ItemDragEnabled, ItemDropEnabled, ItemUserCheckable, ItemEnabled};
    // Each flag sets the bit of its ordinal: 0x10115 has bits 0, 2, 4, 8 and 16 set, one for each
    // of the five flags.
    EXPECT_EQ(ReadOnly.Bits(), 0x10115u);
    // ItemEditable has the ordinal 1 and adds 0x2, so 0x10115 becomes 0x10117. Reordering the
    // enumeration would change these numbers.
    EXPECT_EQ((ReadOnly + TModelItemFlags{ItemEditable}).Bits(), 0x10117u);
}

} // namespace

namespace {

TEST(DataRoutinesTest, BlankValues)
{
    struct Case
    {
        Variant Value;
        bool Blank;
    };
    // Blank means having no content, not being zero: 0, false, a space and the zero date all count
    // as values. The byte array with a single zero byte has length 1 and is therefore not blank
    // either.
    const Case Cases[] = {
        {Variant(), true},
        {Variant::Null(), true},
        {Variant(""), true},
        {Variant(QByteArray()), true},
        {Variant(0), false},
        {Variant(false), false},
        {Variant(" "), false},
        {Variant(QByteArray("\0", 1)), false},
        {Variant::FromDateTime(0), false},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(IsBlankValue(C.Value), C.Blank) << ::testing::PrintToString(C.Value);
}

TEST(DataRoutinesTest, ModelValueTexts)
{
    struct Case
    {
        Variant Value;
        const char *Text;
    };
    // The fraction of a date is the part of the day: 0.5 is 12:00 and 0.75 is 18:00. A date
    // without a fraction shows no time, and a time without a date shows no date. Null and an empty
    // Variant differ here, as the first has a text of its own.
    const Case Cases[] = {
        {Variant::FromDateTime(0.5), "12:00:00"},
        {Variant::FromDateTime(EncodeDate(2024, 2, 29)), "2024-02-29"},
        {Variant::FromDateTime(EncodeDate(2024, 2, 29) + 0.75), "2024-02-29 18:00:00"},
        {Variant::FromDateTime(0), "00:00:00"}, // the zero date shows its time
        {Variant::Null(), "Null"},
        {Variant(), ""},
        {Variant(42), "42"},
        {Variant(2.5), "2.5"},
        {Variant("text"), "text"},
        {Variant(true), "True"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(ModelValueToText(C.Value), QString::fromUtf8(C.Text)) << ::testing::PrintToString(C.Value);
}

TEST(DataRoutinesTest, TickCountIsMonotonicMillisecondsThatWrap)
{
    // Only the low 32 bits are kept, so 2^32 + 5 milliseconds read as 5.
    EXPECT_EQ(TickCountFromMilliseconds((int64_t(1) << 32) + 5), 5u);
    EXPECT_EQ(TickCountFromMilliseconds(0xFFFFFFFFll), 0xFFFFFFFFu);
    // Across the wrap the unsigned difference of two readings is still the elapsed time.
    const uint32_t Before = TickCountFromMilliseconds(0xFFFFFFF0ll);
    // Reads as 0x10 after the wrap. 0x10 - 0xFFFFFFF0 in 32-bit unsigned arithmetic is 0x20, the
    // 32 milliseconds that lie between the two.
    const uint32_t After = TickCountFromMilliseconds(0x100000010ll);
    EXPECT_EQ(uint32_t(After - Before), 0x20u);

    const uint32_t Start = GetTickCountValue();
    QThread::msleep(30);
    const uint32_t Elapsed = GetTickCountValue() - Start;
    // The lower bound leaves 5 milliseconds for a coarse clock, and the upper one leaves room for
    // a busy machine that wakes the thread late.
    EXPECT_GE(Elapsed, 25u);
    EXPECT_LT(Elapsed, 5000u);
}

} // namespace
