#include "EditorTestSupport.h"

#include "KestField.h"
#include "KestGridCheckBoxEditor.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridEditorKinds.h"
#include "KestGridNumericEditor.h"
#include "KestGridStringEditor.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

enum class TKind { String, Numeric, Date, Time, CheckBox };

TKind KindOf(const TKestGridEditorRepositoryAbstract &Repository)
{
    if (dynamic_cast<const TKestGridNumericEditorRepository *>(&Repository))
        return TKind::Numeric;
    if (dynamic_cast<const TKestGridDateEditorRepository *>(&Repository))
        return TKind::Date;
    if (dynamic_cast<const TKestGridTimeEditorRepository *>(&Repository))
        return TKind::Time;
    if (dynamic_cast<const TKestGridCheckBoxEditorRepository *>(&Repository))
        return TKind::CheckBox;
    EXPECT_NE(dynamic_cast<const TKestGridStringEditorRepository *>(&Repository), nullptr);
    return TKind::String;
}

const TKestGridSummaryTypes Count{SummaryCount};
const TKestGridSummaryTypes MinMaxCount{SummaryMin, SummaryMax, SummaryCount};
const TKestGridSummaryTypes All{SummarySum, SummaryMin, SummaryMax, SummaryCount, SummaryAvg};

TEST(EditorKindTest, EditorAndFieldTypesChooseTheKind)
{
    struct Case
    {
        TKestGridEditorType Type;
        int Field;
        TKind Kind;
        std::optional<TKestGridSummaryTypes> Summaries;
        int Decimals; // numeric only
    };
    const Case Cases[] = {
        {StringEditorType, ftInteger, TKind::String, Count, 0},
        {TableEditorType, ftUnknown, TKind::String, Count, 0},
        {NumericEditorType, ftString, TKind::Numeric, All, 0},
        {CheckBoxEditorType, ftString, TKind::CheckBox, std::nullopt, 0},
        {DateTimeEditorType, ftUnknown, TKind::Date, MinMaxCount, 0},
        {DateEditorType, ftUnknown, TKind::Date, MinMaxCount, 0},
        {TimeEditorType, ftUnknown, TKind::Time, All, 0},
        {MemoEditorType, ftMemo, TKind::String, Count, 0},
        {LookupComboBoxEditorType, ftInteger, TKind::String, Count, 0},
        {PictureEditorType, ftBlob, TKind::String, Count, 0},
        {ComboBoxPictureEditorType, ftBlob, TKind::String, Count, 0},
        {ComboBoxMemoEditorType, ftMemo, TKind::String, Count, 0},
        {CustomEditType, ftInteger, TKind::String, Count, 0}, // no custom class given
        {TKestGridEditorType(99), ftInteger, TKind::String, Count, 0},
        {AutoEditorType, ftString, TKind::String, Count, 0},
        {AutoEditorType, ftWideMemo, TKind::String, Count, 0},
        {AutoEditorType, ftInteger, TKind::Numeric, All, 0},
        {AutoEditorType, ftSmallint, TKind::Numeric, All, 0},
        {AutoEditorType, ftLargeint, TKind::Numeric, All, 0}, // SQLite INTEGER
        {AutoEditorType, ftAutoInc, TKind::Numeric, All, 0},  // SQLite INTEGER PRIMARY KEY
        {AutoEditorType, ftFloat, TKind::Numeric, All, 2},
        {AutoEditorType, ftCurrency, TKind::Numeric, All, 2},
        {AutoEditorType, ftBCD, TKind::Numeric, All, 5},
        {AutoEditorType, ftFMTBcd, TKind::Numeric, All, 5},
        {AutoEditorType, ftBoolean, TKind::CheckBox, std::nullopt, 0},
        {AutoEditorType, ftDate, TKind::Date, MinMaxCount, 0},
        {AutoEditorType, ftDateTime, TKind::Date, MinMaxCount, 0},
        {AutoEditorType, ftTime, TKind::Time, MinMaxCount, 0},
        {AutoEditorType, ftBlob, TKind::String, Count, 0},
        {AutoEditorType, ftUnknown, TKind::String, Count, 0},
    };
    for (const Case &C : Cases) {
        const std::string Name = "editor type " + std::to_string(C.Type) + ", field " + std::to_string(C.Field);
        const TKestGridEditorKind Kind = EditorKindOf(C.Type, C.Field);
        ASSERT_TRUE(Kind.RepositoryClass) << Name;
        const std::unique_ptr<TKestGridEditorRepositoryAbstract> Repository = Kind.RepositoryClass();
        ASSERT_NE(Repository, nullptr) << Name;
        EXPECT_EQ(KindOf(*Repository), C.Kind) << Name;
        EXPECT_EQ(Kind.SummaryTypes, C.Summaries) << Name;
        if (auto *Numeric = dynamic_cast<TKestGridNumericEditorRepository *>(Repository.get())) {
            EXPECT_EQ(Numeric->GetDecimals(), C.Decimals) << Name;
        }
    }
}

TEST(EditorKindTest, ACustomClassServesTheCustomType)
{
    int Made = 0;
    const TKestGridEditorRepositoryClass Custom = [&Made] {
        ++Made;
        return std::unique_ptr<TKestGridEditorRepositoryAbstract>(std::make_unique<TKestGridCheckBoxEditorRepository>());
    };
    const TKestGridEditorKind Kind = EditorKindOf(CustomEditType, ftString, Custom);
    EXPECT_EQ(KindOf(*Kind.RepositoryClass()), TKind::CheckBox);
    EXPECT_EQ(Made, 1);
    EXPECT_EQ(Kind.SummaryTypes, Count);
}

// A model whose header data describes a numeric column.
class THeaderModel : public TEditTestModel
{
public:
    using TEditTestModel::TEditTestModel;
    Variant GetHeaderData(int Section, int Orientation, TModelItemDataRole Role) override
    {
        const auto It = Header.find(Role);
        return It != Header.end() ? It->second : TEditTestModel::GetHeaderData(Section, Orientation, Role);
    }
    std::map<TModelItemDataRole, Variant> Header;
};

TEST(EditorKindTest, HeaderDataReachesTheRepository)
{
    THeaderModel Model(1, NumberRows(1, 1));
    Model.Header = {{AlignmentRole, Variant(1)},    {CurrencyRole, Variant(true)},  {DisplayFormatRole, Variant("0.0")},
                    {PrecisionRole, Variant(9)},    {MinValueRole, Variant(0.5)},   {MaxValueRole, Variant(100)}};
    TGridTestGrid Grid(&Model);
    TKestGridNumericEditorRepository Numeric;
    ApplyHeaderData(Numeric, *Grid.View().TestColumn(0)->GetDataBinding());
    EXPECT_EQ(Numeric.GetAlignment(), taRightJustify);
    EXPECT_TRUE(Numeric.IsCurrency());
    EXPECT_EQ(Numeric.GetFormat(), QStringLiteral("0.0"));
    EXPECT_EQ(Numeric.GetPrecision(), 9);
    EXPECT_EQ(Numeric.GetMinimum(), -TKestGridNumericEditorRepository::LargestCurrency); // fractional: not taken
    EXPECT_EQ(Numeric.GetMaximum(), 100.0);
}

// Outside edit mode a cell has no control: the editor paints the repository's text.
TEST(EditorKindTest, EachKindPaintsItsValueWithoutAControl)
{
    struct Case
    {
        TKestGridEditorType Type;
        Variant Value;
        const char *Text;
    };
    const Case Cases[] = {
        {StringEditorType, Variant("text"), "text"},
        {NumericEditorType, Variant(2.5), "2"},
        {DateEditorType, Variant(), nullptr}, // placeholders
        {TimeEditorType, Variant::FromDateTime(0.5), nullptr},
    };
    for (const Case &C : Cases) {
        auto Repository = EditorKindOf(C.Type, ftUnknown).RepositoryClass();
        TEditorTestSite Site;
        std::unique_ptr<TKestGridEditorAbstract> Editor = Repository->CreateEditor();
        Editor->InitEditor(Repository.get(), &Site);
        Editor->UpdateContext(C.Value);
        EXPECT_EQ(Editor->GetCellWidget(), nullptr) << int(C.Type);
        if (C.Text) {
            EXPECT_EQ(Repository->ValueToText(C.Value), QString::fromUtf8(C.Text));
        }
        TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 160, 20));
        Option.Alignment = taRightJustify;
        const QImage Image = PaintCell(*Editor, Option, 160, 20);
        const QRect Ink = InkBounds(Image);
        ASSERT_FALSE(Ink.isEmpty()) << int(C.Type);
        EXPECT_GT(Ink.right(), 160 - 10) << int(C.Type);
        EXPECT_LE(Ink.right(), 160 - 4) << int(C.Type); // the inset, give or take antialiasing
        KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("kind-paint-%1").arg(int(C.Type)));
    }
}

// Each kind opens its own Qt control in edit mode and gives it back when the mode ends.
TEST(EditorKindTest, EachKindEditsInItsControl)
{
    struct Case
    {
        TKestGridEditorType Type;
        Variant Value;
        bool (*IsControl)(QWidget *);
        bool KeepsControl;
    };
    const Case Cases[] = {
        {StringEditorType, Variant("text"), [](QWidget *W) { return qobject_cast<QLineEdit *>(W) != nullptr; }, false},
        {NumericEditorType, Variant(5), [](QWidget *W) { return qobject_cast<QDoubleSpinBox *>(W) != nullptr; }, false},
        {DateEditorType, Variant::FromDateTime(45000), [](QWidget *W) { return qobject_cast<QDateTimeEdit *>(W) != nullptr; }, false},
        {TimeEditorType, Variant::FromDateTime(0.5), [](QWidget *W) { return qobject_cast<QDateTimeEdit *>(W) != nullptr; }, false},
        {CheckBoxEditorType, Variant(true), [](QWidget *W) { return qobject_cast<QCheckBox *>(W) != nullptr; }, true},
    };
    for (const Case &C : Cases) {
        TEditorGrid Grid;
        Grid.Model().SetCell(0, 0, C.Value);
        auto Repository = EditorKindOf(C.Type, ftUnknown).RepositoryClass();
        TEditorCell &Cell = Grid.Bind(
            0, std::unique_ptr<TKestGridEditorRepository>(static_cast<TKestGridEditorRepository *>(Repository.release())));
        ASSERT_NE(Grid.Open(), nullptr) << int(C.Type);
        EXPECT_TRUE(C.IsControl(Cell.Hosted)) << int(C.Type);
        EXPECT_EQ(Cell.Hosted->parentWidget(), &Grid.Widget());
        EXPECT_TRUE(Grid.View().CloseEditor());
        EXPECT_EQ(Cell.Hosted != nullptr, C.KeepsControl) << int(C.Type);
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Value);
    }
}

} // namespace
