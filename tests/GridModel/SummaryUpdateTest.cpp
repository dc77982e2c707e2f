// Summaries kept up to date through the model's changes, against a fresh calculation by a
// second controller over the same model after every step.

#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

namespace SummaryUpdateTests {

// Columns: 0 small integers (sorted and grouped by), 1 integers, 2 doubles (wide and
// fractional magnitudes), 3 amounts, 4 mixed kinds (integers, doubles, text, dates).
constexpr int Columns = 5;

class TValues
{
public:
    explicit TValues(unsigned Seed) : FRandom(Seed) {}

    Variant Next(int Column)
    {
        if (Column == 0)
            return int(Pick(4));
        switch (Pick(12)) {
        case 0: return Variant::Null();
        case 1: return Variant();
        default: break;
        }
        switch (Column) {
        case 1: return Variant::FromInteger(int64_t(Pick(41)) - 20);
        case 2: {
            static const double Values[] = {0.1, 0.2, 0.3, -0.7, 1e16, -1e16, 1.0, 3.5, 1e-300, DBL_MAX / 4, -2.0};
            return Values[Pick(std::size(Values))];
        }
        case 3: return Variant(TCurrency{int64_t(Pick(2001)) - 1000});
        default:
            switch (Pick(4)) {
            case 0: return int(Pick(7));
            case 1: return double(Pick(7)) + 0.5;
            case 2: return QStringLiteral("%1").arg(QChar(Pick(2) ? 'a' + int(Pick(3)) : 'A' + int(Pick(3))));
            default: return Variant::FromDateTime(double(Pick(5)));
            }
        }
    }
    unsigned Pick(size_t Count) { return unsigned(FRandom() % Count); }

private:
    std::mt19937 FRandom;
};

// A model that also hands out a column's integers or texts without variants, where
// every cell asked for is one, as typed models do.
class TTypedTestModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    bool ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &, TModelItemDataRole,
                            std::span<int64_t> Values) override
    {
        for (size_t I = 0; I < Rows.size(); ++I)
            if (!RowValues(Rows[I])[size_t(Column)].ReadInteger(Values[I]))
                return false;
        return true;
    }
    bool ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &, TModelItemDataRole,
                         std::span<const QString *> Texts) override
    {
        for (size_t I = 0; I < Rows.size(); ++I)
            if (!(Texts[I] = RowValues(Rows[I])[size_t(Column)].StringIf()))
                return false;
        return true;
    }
};

const TKestGridSummaryType Types[] = {SummarySum, SummaryAvg, SummaryCount, SummaryMin, SummaryMax};

class SummaryUpdateTest : public ControllerFixture
{
protected:
    struct TSetup
    {
        TKestGridSummaryType Footer[Columns];
        bool Sorted = false;
        bool Grouped = false;
        int GroupSummaryColumn = 1;
        TKestGridSummaryType GroupType = SummarySum;
    };

    static void Apply(const TSetup &Setup, TKestGridModelController &Controller,
                      const std::vector<std::unique_ptr<TKestGridModelDataBinding>> &Bindings)
    {
        Controller.BeginUpdate();
        for (int C = 0; C < Columns; ++C)
            Controller.GetSummary()->SetFooterSetting(Bindings[size_t(C)].get(), DisplayRole, Setup.Footer[C]);
        Controller.ClearSorting();
        Controller.ClearGrouping();
        if (Setup.Sorted)
            Controller.SetSortOrder(Bindings[0].get(), -1, SortDescending);
        if (Setup.Grouped) {
            Controller.SetGroupOrder(Bindings[0].get(), -1, SortAscending);
            Controller.GetSummary()->SetDefaultGroupSetting(Bindings[size_t(Setup.GroupSummaryColumn)].get(),
                                                            DisplayRole, Setup.GroupType);
        }
        Controller.Refresh();
        Controller.EndUpdate();
    }

    static std::string Describe(const TKestGridSummaryValue &Value)
    {
        return std::to_string(int(Value.SummaryType)) + "/" + std::to_string(Value.Count) + "/"
               + std::to_string(int(Value.Value.Type())) + "/" + Value.Value.ToString().toStdString() + "/"
               + (Value.Value.IsFloat() ? QString::number(Value.Value.ToDouble(), 'g', 17).toStdString() : "");
    }

    // The results of this controller and of a fresh one over a copy of the model (a model
    // has one set of event handlers), as texts.
    void ExpectFresh(const TSetup &Setup, const std::string &Step)
    {
        TMemoryTestModel Copy(Columns, Model->AllRows());
        auto ViewHost = std::make_unique<TKestGridViewInterfaceImplemetation>();
        TKestGridViewInterfaceImplemetation *FreshView = ViewHost.get();
        TKestGridModelController Fresh(std::move(ViewHost));
        std::vector<std::unique_ptr<TKestGridModelDataBinding>> FreshBindings;
        for (int C = 0; C < Columns; ++C)
            FreshBindings.push_back(std::make_unique<TKestGridModelDataBinding>(&Fresh, C));
        FreshView->OnDataBindingByColumnIndex = [&](int Index) { return FreshBindings.at(size_t(Index)).get(); };
        Fresh.SetShowWaitCursor(false);
        Fresh.SetModel(&Copy);
        Apply(Setup, Fresh, FreshBindings);
        for (int C = 0; C < Columns; ++C)
            ASSERT_EQ(Describe(*Controller->GetSummary()->GetFooterSummaryValue(B(C))),
                      Describe(*Fresh.GetSummary()->GetFooterSummaryValue(FreshBindings[size_t(C)].get())))
                << Step << ", footer of column " << C;
        ASSERT_EQ(Controller->ModelGroupCount(), Fresh.ModelGroupCount()) << Step;
        for (int G = 0; G < Fresh.ModelGroupCount(); ++G)
            ASSERT_EQ(Describe(*Controller->GetSummary()->GetGroupSummaryValue(G, B(Setup.GroupSummaryColumn))),
                      Describe(*Fresh.GetSummary()->GetGroupSummaryValue(
                          G, FreshBindings[size_t(Setup.GroupSummaryColumn)].get())))
                << Step << ", group " << G;
        Fresh.SetModel(nullptr);
    }

    // A row holding Column's current footer extreme, or a random row.
    int RowOfExtreme(TValues &Values, int Column)
    {
        const Variant &Extreme = Controller->GetSummary()->GetFooterSummaryValue(B(Column))->Value;
        const int Rows = Model->GetRowCount(TModelIndex::Null());
        for (int Row = 0; Row < Rows && !Extreme.IsEmpty(); ++Row)
            if (Model->RowValues(Row)[size_t(Column)] == Extreme)
                return Row;
        return int(Values.Pick(size_t(Rows)));
    }
};

// Every step is an edit (often of a row holding an extreme, or to a value tying with
// one), an insertion, a removal, or a refresh; the seeds vary the summaries, the sort and
// the grouping.
TEST_F(SummaryUpdateTest, AfterEveryChangeTheSummariesEqualAFreshCalculation)
{
    for (unsigned Seed = 1; Seed <= 60; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        TValues Values(Seed);
        std::vector<TMemoryTestModel::TRow> Rows(size_t(5 + Values.Pick(30)));
        for (auto &Row : Rows)
            for (int C = 0; C < Columns; ++C)
                Row.push_back(Values.Next(C));
        // Odd seeds read through a model with the typed reads.
        if (Seed % 2)
            BuildWith(std::make_unique<TTypedTestModel>(Columns, std::move(Rows)));
        else
            Build(std::move(Rows), Columns);
        TSetup Setup;
        for (int C = 0; C < Columns; ++C)
            Setup.Footer[C] = Types[Values.Pick(std::size(Types))];
        Setup.Sorted = Values.Pick(2) == 0;
        Setup.Grouped = Values.Pick(3) == 0;
        Setup.GroupSummaryColumn = 1 + int(Values.Pick(Columns - 1));
        Setup.GroupType = Types[Values.Pick(std::size(Types))];
        Apply(Setup, *Controller, Bindings);
        ASSERT_NO_FATAL_FAILURE(ExpectFresh(Setup, "start"));
        for (int Step = 0; Step < 40; ++Step) {
            const int RowCount = Model->GetRowCount(TModelIndex::Null());
            const int Column = int(Values.Pick(Columns));
            std::string What;
            switch (Values.Pick(8)) {
            case 0: {
                What = "insert";
                TMemoryTestModel::TRow Row;
                for (int C = 0; C < Columns; ++C)
                    Row.push_back(Values.Next(C));
                Model->InsertRowValues(int(Values.Pick(size_t(RowCount + 1))), std::move(Row));
                break;
            }
            case 1:
                if (RowCount > 1) {
                    What = "remove";
                    Model->RemoveRows(int(Values.Pick(size_t(RowCount))), 1, TModelIndex::Null());
                }
                break;
            case 2:
                What = "refresh";
                Controller->Refresh();
                break;
            case 3: {
                What = "edit of an extreme";
                Model->SetCell(RowOfExtreme(Values, Column), Column, Values.Next(Column));
                break;
            }
            case 4: {
                What = "edit to a tie with an extreme";
                const int Row = int(Values.Pick(size_t(RowCount)));
                const Variant Extreme = Controller->GetSummary()->GetFooterSummaryValue(B(Column))->Value;
                Model->SetCell(Row, Column, Extreme.IsEmpty() ? Values.Next(Column) : Extreme);
                break;
            }
            default: {
                What = "edit";
                const int Row = int(Values.Pick(size_t(RowCount)));
                const Variant V = Values.Next(Column);
                Model->SetCell(Row, Column, V);
                break;
            }
            }
            ASSERT_NO_FATAL_FAILURE(ExpectFresh(Setup, "step " + std::to_string(Step) + " (" + What + ")"));
        }
    }
}

// A refresh that ends in the same records calculates nothing again; an edit of a value
// that is no extreme reads that value alone, and an edit of the extreme one pass of
// the cached numbers, no model reads beyond the new value and the extreme's.
TEST_F(SummaryUpdateTest, ARefreshReadsNothingAndAnEditReadsItsCell)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < 100; ++Row)
        Rows.push_back({Row % 3, Row, double(Row) / 4, Row * 2, Row});
    Build(std::move(Rows), Columns);
    int Calculations = 0;
    Controller->GetSummary()->OnCalculate = [&](TKestGridSummary *) { ++Calculations; };
    TSetup Setup{{SummarySum, SummaryMax, SummaryAvg, SummaryCount, SummaryMin}};
    Setup.Sorted = true;
    Apply(Setup, *Controller, Bindings);
    EXPECT_EQ(Calculations, 1);
    Controller->Refresh();
    EXPECT_EQ(Calculations, 1) << "same records";

    int Reads = Model->Reads;
    Model->SetCell(50, 1, Variant(7)); // neither the maximum nor a tie
    EXPECT_EQ(Calculations, 2);
    EXPECT_EQ(Model->Reads - Reads, 2) << "the new value, and the maximum's own";
    EXPECT_EQ(Controller->GetSummary()->GetFooterSummaryValue(B(1))->Value, Variant(99));

    Reads = Model->Reads;
    Model->SetCell(99, 1, Variant(-5)); // the maximum itself: a pass over the cached numbers
    EXPECT_EQ(Model->Reads - Reads, 2);
    EXPECT_EQ(Controller->GetSummary()->GetFooterSummaryValue(B(1))->Value, Variant(98));
    EXPECT_EQ(Controller->GetSummary()->GetFooterSummaryValue(B(1))->Count, 100);

    Reads = Model->Reads;
    Model->SetCell(0, 4, Variant::Null()); // the minimum leaves; Count and the sum follow
    EXPECT_EQ(Controller->GetSummary()->GetFooterSummaryValue(B(4))->Value, Variant(1));
    EXPECT_EQ(Controller->GetSummary()->GetFooterSummaryValue(B(4))->Count, 99);
    EXPECT_EQ(Model->Reads - Reads, 2);
    ASSERT_NO_FATAL_FAILURE(ExpectFresh(Setup, "after the edits"));
}

// The controller's groups through the host's one-by-one calls alone: the general path of
// the group summaries, beside the controller's groups handed over at once.
class TOneByOneHost : public TKestGridSummaryHost
{
public:
    explicit TOneByOneHost(TKestGridModelController &Controller) : FController(Controller) {}
    int GetModelColumnCount() override { return FController.GetModelColumnCount(); }
    int GetRecordCount() override { return FController.GetRecordCount(); }
    int GetModelRowIndexByRecord(int Record) override { return FController.GetModelRowIndexByRecord(Record); }
    const TKestGridSortColumnRules &GetSortRules() override { return FController.GetSortRules(); }
    int GetSummaryGroupCount() override { return FController.GetSummaryGroupCount(); }
    TKestGridSummaryGroup GetSummaryGroup(int Index) override { return FController.GetSummaryGroup(Index); }
    bool ShowWaitCursor() override { return false; }
    void BeginUpdate() override {}
    void EndUpdate() override {}

private:
    TKestGridModelController &FController;
};

// The groups handed over at once are those asked for one by one, and the group summaries
// over them equal those over the groups asked for one by one, at two levels, with groups
// collapsed.
TEST_F(SummaryUpdateTest, GroupsAtOnceEqualGroupsOneByOne)
{
    for (unsigned Seed = 1; Seed <= 12; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        TValues Values(Seed);
        std::vector<TMemoryTestModel::TRow> Rows(size_t(20 + Values.Pick(60)));
        for (auto &Row : Rows)
            for (int C = 0; C < Columns; ++C)
                Row.push_back(Values.Next(C));
        Build(std::move(Rows), Columns);
        const int Summed = 1 + int(Values.Pick(Columns - 1));
        const TKestGridSummaryType Type = Types[Values.Pick(std::size(Types))];
        Controller->BeginUpdate();
        Controller->SetGroupOrder(B(0), -1, SortAscending);
        Controller->SetGroupOrder(B(1), -1, SortDescending);
        Controller->GetSummary()->SetDefaultGroupSetting(B(Summed), DisplayRole, Type);
        Controller->Refresh();
        Controller->EndUpdate();
        for (int G = 0; G < Controller->ModelGroupCount(); G += 3)
            Controller->CollapseGroup(Controller->ModelGroup(G));

        std::vector<TKestGridSummaryGroup> AtOnce, OneByOne;
        Controller->GetSummaryGroups(AtOnce);
        TOneByOneHost Host(*Controller);
        static_cast<TKestGridSummaryHost &>(Host).GetSummaryGroups(OneByOne);
        ASSERT_EQ(AtOnce.size(), size_t(Controller->ModelGroupCount()));
        ASSERT_EQ(AtOnce.size(), OneByOne.size());
        for (size_t G = 0; G < AtOnce.size(); ++G) {
            EXPECT_EQ(AtOnce[G].DataBinding, OneByOne[G].DataBinding) << "group " << G;
            EXPECT_EQ(AtOnce[G].Index, OneByOne[G].Index) << "group " << G;
            EXPECT_EQ(AtOnce[G].FirstRecord, OneByOne[G].FirstRecord) << "group " << G;
            EXPECT_EQ(AtOnce[G].LastRecord, OneByOne[G].LastRecord) << "group " << G;
        }

        TKestGridSummary General(&Host);
        General.SetDefaultGroupSetting(B(Summed), DisplayRole, Type);
        General.MarkRecordsChanged();
        General.Calculate();
        ASSERT_GT(Controller->ModelGroupCount(), 0);
        for (int G = 0; G < Controller->ModelGroupCount(); ++G)
            EXPECT_EQ(Describe(*General.GetGroupSummaryValue(G, B(Summed))),
                      Describe(*Controller->GetSummary()->GetGroupSummaryValue(G, B(Summed))))
                << "group " << G;
    }
}

} // namespace SummaryUpdateTests
