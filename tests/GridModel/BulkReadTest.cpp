// Reads of many rows at once (GetValueRefs) against the row-by-row reads they stand for:
// the same value and the same answer for every row, whichever path the model and the
// binding take, and the same summaries as the row-by-row calculator.

#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <limits>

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
