// Reads of many rows at once (GetValueRefs) against the row-by-row reads they stand for:
// the same value and the same answer for every row, whichever path the model and the
// binding take, and the same summaries as the row-by-row calculator.

#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

bool SameValue(const Variant &Left, const Variant &Right)
{
    return Left.Type() == Right.Type() && (Left.IsEmptyOrNull() || Left == Right);
}

// Reads through GetData only: the models' default bulk and in-place reads. Row 2 cannot
// be read.
class THoleModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        return Index.Row != 2 && TMemoryTestModel::GetData(Index, Value, Role);
    }
};

// Hands out column 1's numbers while every one is an integer.
class TIntegerColumnModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    bool GetColumnIntegers(int Column, const TModelIndex &, TModelItemDataRole, std::span<const int64_t> &Values) override
    {
        FNumbers.clear();
        for (const TRow &Row : AllRows()) {
            if (Column != 1 || !Row[1].IsInteger())
                return false;
            FNumbers.push_back(Row[1].ToInt64());
        }
        ++Offers;
        Values = FNumbers;
        return true;
    }
    int Offers = 0;

private:
    std::vector<int64_t> FNumbers;
};

class BulkReadTest : public ControllerFixture
{
protected:
    static std::vector<TMemoryTestModel::TRow> MixedRows()
    {
        const std::vector<Variant> Values = {Variant(), Variant::Null(), 1, 1LL << 40, 2.5, "a", "A",
                                             QByteArray("b"), Variant::FromDateTime(3.25), true};
        std::vector<TMemoryTestModel::TRow> Rows;
        for (const Variant &Value : Values)
            Rows.push_back({Value, Variant(QStringLiteral("t%1").arg(Rows.size()))});
        return Rows;
    }

    // Every binding's bulk read of Rows against its GetValueRef of each row.
    void ExpectBulkMatchesRowReads(const std::vector<int> &Rows, TModelItemDataRole Role)
    {
        for (int Column = 0; Column < 2; ++Column) {
            TKestModelValueRefs Refs;
            B(Column)->GetValueRefs(Rows, Role, Refs);
            ASSERT_EQ(Refs.Count(), Rows.size());
            for (size_t I = 0; I < Rows.size(); ++I) {
                SCOPED_TRACE(testing::Message() << "column " << Column << " row " << Rows[I] << " role " << int(Role));
                Variant Buffer;
                const Variant *Single = nullptr;
                const bool Read = B(Column)->GetValueRef(Rows[I], Role, Buffer, Single);
                EXPECT_EQ(Refs.IsRead(I), Read);
                EXPECT_TRUE(SameValue(Refs.Value(I), *Single))
                    << Refs.Value(I).ToString().toStdString() << " / " << Single->ToString().toStdString();
            }
        }
    }
};

TEST_F(BulkReadTest, ColumnReadsMatchRowReadsOnEveryPath)
{
    const int Count = int(MixedRows().size());
    const std::vector<int> Rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, Count, Count + 7, 3, 3, 9, 0};
    struct TCase
    {
        const char *Name;
        bool Holes;    // a model without in-place reads, one row unreadable
        bool Defaults; // a column default value converts what is read
    };
    for (const TCase &Case : {TCase{"stored", false, false}, TCase{"through GetData", true, false},
                              TCase{"with a default value", false, true}}) {
        SCOPED_TRACE(Case.Name);
        if (Case.Holes)
            BuildWith(std::make_unique<THoleModel>(2, MixedRows()));
        else
            Build(MixedRows(), 2);
        if (Case.Defaults)
            Controller->SetDefaultValue(0, Variant(0.5), DisplayRole);
        for (const TModelItemDataRole Role : {DisplayRole, EditRole, CheckStateRole})
            ExpectBulkMatchesRowReads(Rows, Role);
        // Longer than one chunk, in an order that is not the model's.
        std::vector<int> Many;
        for (size_t I = 0; I < 3 * TKestModelValueRefs::ChunkRows + 5; ++I)
            Many.push_back(int((I * 7) % size_t(Count + 2)) - 1);
        ExpectBulkMatchesRowReads(Many, DisplayRole);
    }
}

// Grouped by a letter and by a text in two cases, over a filtered model, every summary of a mixed column and a
// text column, per group and in the footer, is the row-by-row calculator's.
TEST_F(BulkReadTest, GroupedSummariesMatchTheRowByRowCalculator)
{
    const std::vector<Variant> Mixed = {Variant(), Variant::Null(), 3, -2, 2.5, 1LL << 40, "m", "M",
                                        QByteArray("b"), Variant::FromDateTime(2.0), 7, 3.0, true};
    const std::vector<Variant> Texts = {"b", "B", "a", "", Variant::Null(), "ab"};
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < 90; ++Row)
        Rows.push_back({Variant(QString(QChar(u'p' + Row % 3))), Mixed[size_t(Row * 5 % int(Mixed.size()))],
                        Texts[size_t(Row * 7 % int(Texts.size()))], Variant(Row % 4 == 1 ? "hide" : "show")});
    Build(Rows, 4);
    // Not every model row is a record, and records within a group are not in model-row order.
    auto Root = std::make_unique<TKestGridFilterGroupCondition>(Controller->GetFilter());
    Root->AddValue(3, DisplayRole, Variant("hide"), FilterNotEqual, FilterAnd);
    Controller->GetFilter()->SetCondition(std::move(Root), false);
    Controller->GetFilter()->SetActive(true);
    Sort(1, SortDescending);
    Group({0, 2});
    for (const TKestGridSummaryType Type : {SummarySum, SummaryMin, SummaryMax, SummaryCount, SummaryAvg}) {
        SCOPED_TRACE(testing::Message() << "summary " << int(Type));
        TKestGridSummary &Summary = *Controller->GetSummary();
        Controller->BeginUpdate();
        for (int Column : {1, 2}) {
            Summary.SetFooterSetting(B(Column), DisplayRole, Type);
            Summary.SetDefaultGroupSetting(B(Column), DisplayRole, Type);
        }
        Controller->EndUpdate();
        const auto Expect = [&](PKestGridSummaryValue Got, int First, int Last, int Column) {
            TKestGridSummaryCalculator Calculator(&Summary, Controller.get());
            Calculator.Start(B(Column), DisplayRole, Type);
            Calculator.Calculate(First, Last);
            const TKestGridSummaryValue Want = Calculator.Stop(B(Column));
            EXPECT_EQ(Got->Count, Want.Count) << "records " << First << ".." << Last << " column " << Column;
            EXPECT_TRUE(SameValue(Got->Value, Want.Value))
                << "records " << First << ".." << Last << " column " << Column << ": "
                << Got->Value.ToString().toStdString() << " / " << Want.Value.ToString().toStdString();
        };
        for (int Column : {1, 2}) {
            Expect(Summary.GetFooterSummaryValue(B(Column)), 0, Controller->GetRecordCount() - 1, Column);
            ASSERT_GT(Controller->ModelGroupCount(), 3);
            for (int G = 0; G < Controller->ModelGroupCount(); ++G) {
                const TKestGridModelGroup &Group = *Controller->ModelGroup(G);
                Expect(Summary.GetGroupSummaryValue(G, B(Column)), Group.FirstRecord, Group.LastRecord, Column);
            }
        }
    }
}

} // namespace

namespace {

// A filter by a column's number, through the controller and through the column's binding,
// compares the model's integers where it offers them; a default value, which the model's
// numbers do not show, turns the binding back to reading values.
TEST_F(BulkReadTest, FiltersCompareTheIntegersAModelOffers)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < 40; ++Row)
        Rows.push_back({Variant("x"), Variant((Row * 17) % 23), Variant(Row)});
    auto Owned = std::make_unique<TIntegerColumnModel>(3, Rows);
    TIntegerColumnModel &Numbers = *Owned;
    BuildWith(std::move(Owned));
    std::vector<int> Expected;
    for (int Row = 0; Row < 40; ++Row)
        if ((Row * 17) % 23 > 11)
            Expected.push_back(Row);
    const auto Shown = [&] {
        std::vector<int> Records;
        for (int Record = 0; Record < Controller->GetRecordCount(); ++Record)
            Records.push_back(Controller->GetModelRowIndexByRecord(Record));
        return Records;
    };
    for (const bool ByBinding : {false, true}) {
        SCOPED_TRACE(ByBinding ? "by binding" : "by column");
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(Controller->GetFilter());
        TKestGridFilterValueCondition *Condition = Root->AddValue(1, DisplayRole, 11, FilterGreater, FilterAnd);
        if (ByBinding)
            Condition->SetDataBinding(B(1));
        Controller->GetFilter()->SetCondition(std::move(Root), false);
        Controller->GetFilter()->SetActive(true);
        Numbers.Offers = 0;
        Controller->Refresh();
        EXPECT_EQ(Shown(), Expected);
        EXPECT_GT(Numbers.Offers, 0);
    }
    Controller->SetDefaultValue(0, Variant("y"), DisplayRole);
    Numbers.Offers = 0;
    Controller->Refresh();
    EXPECT_EQ(Shown(), Expected);
    EXPECT_EQ(Numbers.Offers, 0) << "the binding reads values while a default value applies";
    Controller->GetFilter()->SetActive(false);
}

} // namespace

namespace {

// Hands out column 1's integers and column 2's texts, chunk by chunk, when every cell of
// the chunk is of that kind (while Typed); TypedReads counts the chunks it answered.
class TTypedReadsModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    bool Typed = true;
    int TypedReads = 0;

    bool ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                            std::span<int64_t> Values) override
    {
        if (!Typed || Column != 1 || Parent.IsValid() || (Role != DisplayRole && Role != EditRole))
            return false;
        for (size_t I = 0; I < Rows.size(); ++I) {
            const Variant &Cell = RowValues(Rows[I])[1];
            if (!Cell.IsInteger())
                return false;
            Values[I] = Cell.ToInt64();
        }
        ++TypedReads;
        return true;
    }
    bool ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &Parent, TModelItemDataRole Role,
                         std::span<const QString *> Texts) override
    {
        if (!Typed || Column != 2 || Parent.IsValid() || (Role != DisplayRole && Role != EditRole))
            return false;
        for (size_t I = 0; I < Rows.size(); ++I) {
            Texts[I] = RowValues(Rows[I])[2].StringIf();
            if (!Texts[I])
                return false;
        }
        ++TypedReads;
        return true;
    }
};

// Rows in blocks of 1,500, by turns: a block holds only integers in column 1 and only
// strings in column 2 (what the typed reads hand out), or any kind of value in both.
std::vector<TMemoryTestModel::TRow> TypedReadRows(int Count, unsigned Seed)
{
    const std::vector<Variant> Texts = {"abc", "ABC", "Abc", "äbc", "ÄBC", "e\u0301", "é", "", "xaby", "ab", "b",
                                        "12", "a.c"};
    const std::vector<Variant> Others = {Variant(), Variant::Null(), 12, 600, 1LL << 40, 2.5, true,
                                         QByteArray("ab"), Variant::FromDateTime(3.25), "600", "abc", "",
                                         std::numeric_limits<double>::quiet_NaN(), -0.0, 600.0};
    std::mt19937 Random(Seed);
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < Count; ++Row) {
        const bool Pure = (unsigned(Row / 1500) + Seed) % 2 == 0;
        Variant Number = (Random() % 4 == 0) ? Variant::FromInteger(int64_t(Random() % 2000) - 500 + (1LL << 33))
                                             : Variant(int(Random() % 1000));
        Variant Text = Texts[Random() % Texts.size()];
        if (!Pure) {
            if (Random() % 3 == 0)
                Number = Others[Random() % Others.size()];
            if (Random() % 3 == 0)
                Text = Others[Random() % Others.size()];
        }
        Rows.push_back({Variant(Row % 7), Number, Text});
    }
    return Rows;
}

// Every kind of condition the typed reads serve, and groups of them, shows the same
// records through the typed reads, through the value-by-value integer reads of a model
// without them and through each row's value tested alone: by model column, by the
// column's binding and by its stored values, over sizes around the pass's chunks.
TEST_F(BulkReadTest, TypedReadsFilterAsTheValuesDo)
{
    struct TCase
    {
        const char *Name;
        int Column;
        TKestGridFilterValueOperator Op;
        std::vector<Variant> Keys;
    };
    const TCase Cases[] = {
        {"greater", 1, FilterGreater, {Variant(500)}},
        {"greater or equal, 64-bit", 1, FilterGreaterEqual, {Variant::FromInteger(1LL << 33)}},
        {"less", 1, FilterLess, {Variant(10)}},
        {"less or equal, two keys", 1, FilterLessEqual, {Variant(700), Variant(100)}},
        {"greater than a real", 1, FilterGreater, {Variant(2.5)}},
        {"like, plain", 2, FilterLike, {Variant("ab")}},
        {"like, case", 2, FilterLike, {Variant("AB")}},
        {"like, accent", 2, FilterLike, {Variant("é")}},
        {"like, expression", 2, FilterLike, {Variant("^[aA].c$")}},
        {"like, two patterns", 2, FilterLike, {Variant("a"), Variant("b")}},
        {"like, empty", 2, FilterLike, {Variant("")}},
        {"not like", 2, FilterNotLike, {Variant("b")}},
        {"not like, expression", 2, FilterNotLike, {Variant("^a")}},
        {"like over numbers", 1, FilterLike, {Variant("6")}},
        {"equal", 2, FilterEqual, {Variant("abc"), Variant("ÄBC")}},
        {"equal with a blank", 2, FilterEqual, {Variant("ab"), Variant("")}},
        {"equal with a null", 2, FilterEqual, {Variant::Null()}},
        {"not equal", 2, FilterNotEqual, {Variant("abc"), Variant("12")}},
    };
    enum TRead { ByColumn, ByBinding, ByStoredValues };
    int TypedReads = 0;
    for (const int Count : {0, 1, 1025, 3100}) {
        for (const unsigned Seed : {1u, 2u}) {
            auto Owned = std::make_unique<TTypedReadsModel>(3, TypedReadRows(Count, Seed));
            TTypedReadsModel &Typed = *Owned;
            BuildWith(std::move(Owned));
            TKestGridFilter &Filter = *Controller->GetFilter();
            const auto Records = [&](bool UseTyped, const auto &Fill) {
                Typed.Typed = UseTyped;
                auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
                Fill(*Root);
                Filter.SetCondition(std::move(Root), false);
                Filter.SetActive(true);
                Controller->Refresh();
                return Controller->GetRecordsMap();
            };
            // The rows the filter's condition holds for, each asked alone.
            const auto RowByRow = [&] {
                std::vector<int> Rows;
                for (int Row = 0; Row < Count; ++Row)
                    if (Filter.GetCondition()->IsTrue(Row))
                        Rows.push_back(Row);
                return Rows;
            };
            const auto AddCase = [&](TKestGridFilterGroupCondition &Group, const TCase &C, TRead Read,
                                     TKestGridFilterGroupOperator Op) {
                TKestGridFilterValueCondition *Condition = Group.AddValue(C.Column, DisplayRole, C.Keys[0], C.Op, Op);
                for (size_t K = 1; K < C.Keys.size(); ++K)
                    Condition->AddValue(C.Keys[K]);
                if (Read == ByBinding)
                    Condition->SetDataBinding(B(C.Column));
                else if (Read == ByStoredValues)
                    Condition->SetDataBinding(&B(C.Column)->StoredValues());
            };
            for (const TCase &C : Cases) {
                for (const TRead Read : {ByColumn, ByBinding, ByStoredValues}) {
                    SCOPED_TRACE(testing::Message() << C.Name << ", read " << int(Read) << ", " << Count << " rows, seed "
                                                    << Seed);
                    const auto One = [&](TKestGridFilterGroupCondition &Root) { AddCase(Root, C, Read, FilterAnd); };
                    const std::vector<int> Plain = Records(false, One);
                    EXPECT_EQ(Plain, RowByRow()) << "value by value";
                    const int Before = Typed.TypedReads;
                    EXPECT_EQ(Records(true, One), Plain);
                    TypedReads += Typed.TypedReads - Before;
                    // After a first condition (the rows it keeps are read), under an or
                    // and under a not.
                    for (const TKestGridFilterGroupOperator Op : {FilterAnd, FilterOr, FilterNot}) {
                        const auto Two = [&](TKestGridFilterGroupCondition &Root) {
                            Root.AddValue(0, DisplayRole, Variant(3), FilterGreater, FilterAnd);
                            AddCase(Root, C, Read, Op);
                        };
                        const std::vector<int> PlainTwo = Records(false, Two);
                        EXPECT_EQ(PlainTwo, RowByRow()) << "value by value, operator " << int(Op);
                        EXPECT_EQ(Records(true, Two), PlainTwo) << "after a first condition, operator " << int(Op);
                    }
                }
            }
            Filter.SetActive(false);
        }
    }
    EXPECT_GT(TypedReads, 0) << "the typed reads were never taken";
}

} // namespace
