// The editor-kind factory: kinds and summaries by editor type and field type, registered
// factories and the custom column's own class, and integer keys that get a numeric editor
// once.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestAssert.h"
#include "KestField.h"
#include "KestGridModelDataBinding.h"
#include "KestGridStringEditor.h"
#include "KestGridTableEditorKinds.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using K = TKestGridEditorKind;

// Registers a text repository for a kind while it lives, counting what it makes.
class TKindInstall
{
public:
    // Made is held by reference inside the registered factory, so the counter must outlive this
    // object. The tests declare their counters first, and reverse destruction order then does the
    // rest.
    TKindInstall(K Kind, int &Made) : FKind(Kind)
    {
        // RegisterEditorKind hands back the factory it replaces, which is kept so that the
        // destructor can put it back.
        FPrevious = RegisterEditorKind(Kind, [&Made](const TKestGridEditorKindRequest &) {
            ++Made;
            return std::make_unique<TTextRepository>();
        });
    }
    // Restoring the earlier factory keeps a test's registration from leaking into the next one.
    // Two installs for the same kind must end in reverse order, as nested scopes do, or the wrong
    // factory stays registered.
    ~TKindInstall() { RegisterEditorKind(FKind, std::move(FPrevious)); }

private:
    K FKind;
    TKestGridEditorKindFactory FPrevious;
};

// A model with header data of its own for some (section, role) pairs.
class THeaderModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    Variant GetHeaderData(int Section, int Reserved, TModelItemDataRole Role) override
    {
        // Both section and role must match an entry. With only {0, DataTypeRole} stored, section 1
        // or another role of section 0 still gets the base model's answer.
        const auto It = Header.find({Section, Role});
        return It != Header.end() ? It->second : TMemoryTestModel::GetHeaderData(Section, Reserved, Role);
    }
    std::map<std::pair<int, TModelItemDataRole>, Variant> Header;
};

} // namespace

TEST(EditorKinds, ChoiceTable)
{
    // One row pairs the two inputs of ChooseEditorKind with the four results expected from it.
    struct Case
    {
        int EditorType, FieldType;
        K Kind;
        TKestGridSummaryTypes Summaries;
        // True just in the two check box rows, where the summary set is empty.
        bool Keep;
        // Stays at -1 except for four field types under AutoEditorType: 2 for ftFloat and
        // ftCurrency, 5 for ftBCD and ftFMTBcd.
        int Decimals;
    };
    const TKestGridSummaryTypes Count{SummaryCount}, MinMax{SummaryMin, SummaryMax, SummaryCount},
        All{SummarySum, SummaryMin, SummaryMax, SummaryCount, SummaryAvg};
    // An explicit editor type beats the field type: StringEditorType over ftInteger gives String,
    // while AutoEditorType over ftInteger gives Numeric. Time differs by route: TimeEditorType
    // expects all five summaries, AutoEditorType with ftTime only min, max and count. The bare 99
    // falls back to String with count, as ftGuid does.
    const Case Cases[] = {
        {StringEditorType, ftInteger, K::String, Count, false, -1},
        {TableEditorType, 0, K::String, Count, false, -1},
        {NumericEditorType, 0, K::Numeric, All, false, -1},
        {CheckBoxEditorType, 0, K::CheckBox, {}, true, -1},
        {TimeEditorType, 0, K::Time, All, false, -1},
        {DateTimeEditorType, 0, K::Date, MinMax, false, -1},
        {AutoEditorType, ftTime, K::Time, MinMax, false, -1},
        {AutoEditorType, ftInteger, K::Numeric, All, false, -1},
        {AutoEditorType, ftLargeint, K::Numeric, All, false, -1},
        {AutoEditorType, ftAutoInc, K::Numeric, All, false, -1},
        {AutoEditorType, ftFloat, K::Numeric, All, false, 2},
        {AutoEditorType, ftFMTBcd, K::Numeric, All, false, 5},
        {AutoEditorType, ftBCD, K::Numeric, All, false, 5},
        {AutoEditorType, ftCurrency, K::Numeric, All, false, 2},
        {AutoEditorType, ftSmallint, K::Numeric, All, false, -1},
        {AutoEditorType, ftDate, K::Date, MinMax, false, -1},
        {AutoEditorType, ftTimeStamp, K::Date, MinMax, false, -1},
        {AutoEditorType, ftWideMemo, K::String, Count, false, -1},
        {DateEditorType, 0, K::Date, MinMax, false, -1},
        {MemoEditorType, ftMemo, K::Memo, Count, false, -1},
        {LookupComboBoxEditorType, ftInteger, K::LookupComboBox, Count, false, -1},
        {PictureEditorType, ftBlob, K::Picture, Count, false, -1},
        {CustomEditType, ftInteger, K::Custom, Count, false, -1},
        {AutoEditorType, ftBoolean, K::CheckBox, {}, true, -1},
        {AutoEditorType, ftBlob, K::PictureComboBox, Count, false, -1},
        {AutoEditorType, ftGuid, K::String, Count, false, -1},
        {99, 0, K::String, Count, false, -1},
    };
    for (const Case &C : Cases) {
        const TKestGridEditorChoice Choice = ChooseEditorKind(C.EditorType, C.FieldType);
        // The streamed pair names the failing row, and EXPECT lets the loop go on to the remaining
        // rows.
        EXPECT_EQ(Choice.Kind, C.Kind) << C.EditorType << "/" << C.FieldType;
        EXPECT_EQ(Choice.Summaries, C.Summaries) << C.EditorType << "/" << C.FieldType;
        EXPECT_EQ(Choice.KeepSummaries, C.Keep);
        EXPECT_EQ(Choice.Decimals, C.Decimals);
    }
}

TEST(EditorKinds, ARegisteredFactoryServesItsKindAndTheRepositoryIsMadeOnce)
{
    int Memos = 0, Numbers = 0;
    TKindInstall MemoKind(K::Memo, Memos);
    {
        // The inner scope destroys the grid before Memos is read, so a repository made during
        // teardown would be counted too.
        TTableTestGrid Grid(2, 5);
        Grid.Column(1).SetEditorType(MemoEditorType);
        // This request already needs a repository, so both renders below have to reuse it for the
        // count to stay at 1.
        ASSERT_NE(Grid.Column(1).GetEditorRepository(), nullptr);
        Grid.Render();
        Grid.Render();
        EXPECT_EQ(Grid.Column(1).GetDataBinding()->GetSupportedSummaryTypes(), TKestGridSummaryTypes{SummaryCount});
        // A kind without a registered factory gets the editors' standard repository.
        EXPECT_NE(dynamic_cast<TKestGridStringEditorRepository *>(Grid.Column(0).GetEditorRepository()), nullptr);
    }
    EXPECT_EQ(Memos, 1); // however often the column paints

    TKindInstall NumericKind(K::Numeric, Numbers);
    // Column 0 reports an integer-key field type.
    THeaderModel Model(2, {{Variant(1), Variant(2)}, {Variant(3), Variant(4)}});
    // Only section 0 reports ftLargeint, so one numeric repository is expected although the grid
    // has two columns and renders twice.
    Model.Header[{0, DataTypeRole}] = Variant(int(ftLargeint));
    TTableTestGrid Grid(2, 1);
    Grid.View().SetModel(&Model);
    Grid.Render();
    Grid.Render();
    ASSERT_NE(Grid.View().GetTableColumn(0)->GetEditorRepository(), nullptr);
    EXPECT_EQ(Numbers, 1);
    // Detaches the model while both objects are alive. Model is declared before Grid, so it also
    // outlives the grid when an ASSERT returns early.
    Grid.View().SetModel(nullptr);
}

TEST(EditorKinds, TheModelsHeaderAlignmentReachesTheColumn)
{
    THeaderModel Model(2, {{Variant(1), Variant(2)}, {Variant(3), Variant(4)}});
    // The alignment travels as an int inside the Variant. Section 0 has no entry, which makes
    // column 0 the control that must stay left-justified.
    Model.Header[{1, AlignmentRole}] = Variant(int(taRightJustify));
    TTableTestGrid Grid(2, 1);
    Grid.View().SetModel(&Model);
    Grid.Render();
    TKestGridTableColumn &Aligned = *Grid.View().GetTableColumn(1);
    EXPECT_EQ(Aligned.GetTextAlignment(), taRightJustify);
    ASSERT_NE(Aligned.GetEditorRepository(), nullptr);
    // The repository must carry the alignment as well as the column.
    EXPECT_EQ(Aligned.GetEditorRepository()->GetAlignment(), taRightJustify);
    EXPECT_EQ(Grid.View().GetTableColumn(0)->GetTextAlignment(), taLeftJustify);

    // An alignment a program or a layout sets before the repository is made wins.
    TTableTestGrid Other(2, 1);
    Other.View().SetModel(&Model);
    TKestGridTableColumn &Set = *Other.View().GetTableColumn(1);
    // Has to come before Render. The model still says right-justify for this column, so the
    // centered result proves that the explicit value was not overwritten.
    Set.SetTextAlignment(taCenter);
    Other.Render();
    EXPECT_EQ(Set.GetTextAlignment(), taCenter);
    EXPECT_EQ(Set.GetEditorRepository()->GetAlignment(), taCenter);
    Grid.View().SetModel(nullptr);
    Other.View().SetModel(nullptr);
}

// A custom column makes its own class before the one registered for every custom column;
// naming its class keeps the repository it has until the editor type changes.
TEST(EditorKinds, ACustomColumnMakesItsOwnClassFirst)
{
    int Registered = 0, Own = 0;
    TKindInstall Everywhere(K::Custom, Registered);
    TTableTestGrid Grid(2, 3);
    Grid.Column(0).SetEditorType(CustomEditType);
    Grid.Column(1).SetEditorType(CustomEditType);
    // Column 0 gets no class of its own and falls back to the registered factory. Had column 1
    // used that factory too, Registered would be 2 and Own 0.
    Grid.Column(1).SetCustomEditorRepositoryClass([&Own] {
        ++Own;
        return std::make_unique<TTextRepository>();
    });
    ASSERT_NE(Grid.Column(0).GetEditorRepository(), nullptr);
    ASSERT_NE(Grid.Column(1).GetEditorRepository(), nullptr);
    EXPECT_EQ(Registered, 1);
    EXPECT_EQ(Own, 1);
    EXPECT_EQ(Grid.Column(1).GetDataBinding()->GetSupportedSummaryTypes(), TKestGridSummaryTypes{SummaryCount});

    TKestGridEditorRepositoryAbstract *Kept = Grid.Column(1).GetEditorRepository();
    // This factory leaves Own alone; the pointer comparison below is what shows that the existing
    // repository was kept.
    Grid.Column(1).SetCustomEditorRepositoryClass([] { return std::make_unique<TTextRepository>(); });
    EXPECT_EQ(Grid.Column(1).GetEditorRepository(), Kept);
}

TEST(EditorKinds, ACustomColumnWithoutAClassIsAProgrammingError)
{
    TTableTestGrid Grid(1, 1);
    Grid.Column(0).SetEditorType(CustomEditType);
    // No factory is installed for K::Custom here and the column names no class, so the request
    // throws instead of returning null.
    EXPECT_THROW((void)Grid.Column(0).GetEditorRepository(), EAssertionFailure);
    // Gives the column a kind that needs no class before the grid is torn down.
    Grid.Column(0).SetEditorType(StringEditorType);
}
