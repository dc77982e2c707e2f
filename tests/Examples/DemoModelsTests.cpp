// The generated in-memory models of the summaries and large data showcases.

#include "KestDemoModels.h"

#include "../GridModel/ModelTester.h"
#include "KestAssert.h"
#include "KestDateTime.h"
#include "TestSupport.h"

#include <QDate>

namespace {

// Reads column 3 through GetData and takes the date apart, so that tests can compare and print it
// as a QDate.
QDate DateOfRow(TKestModelAbstract &Model, int Row)
{
    Variant Value;
    EXPECT_TRUE(Model.GetData(Model.CreateIndex(Row, 3, TModelIndex::Null()), Value, DisplayRole));
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Value.ToDateTime(), Year, Month, Day);
    return QDate(Year, Month, Day);
}

Variant Cell(TKestModelAbstract &Model, int Row, int Column, TModelItemDataRole Role = DisplayRole)
{
    // The starting text shows up a model that answers True without writing the value. An expected
    // empty value could otherwise pass by accident.
    Variant Value = Variant(QStringLiteral("stale"));
    EXPECT_TRUE(Model.GetData(Model.CreateIndex(Row, Column, TModelIndex::Null()), Value, Role));
    return Value;
}

} // namespace

TEST(DemoModelsTest, RowsFollowTheGenerationRule)
{
    TKestDataSummaryDemoModel Model;
    ASSERT_EQ(Model.GetRowCount(TModelIndex::Null()), 100);
    ASSERT_EQ(Model.GetColumnCount(TModelIndex::Null()), 5);
    struct Case { int Row; QDate Date; };
    // The day moves on after a row whose number is not a multiple of 10, so rows 0 and 1 share a
    // day, as do 10 and 11. Before row 99 there are 99 rows, 10 of them multiples of 10, so 89
    // steps: three months of 28 days and 5 more, giving April 6.
    const Case Cases[] = {{0, {2013, 1, 1}},  {1, {2013, 1, 1}},   {2, {2013, 1, 2}},
                          {10, {2013, 1, 10}}, {11, {2013, 1, 10}}, {99, {2013, 4, 6}}};
    for (const Case &C : Cases)
        EXPECT_EQ(DateOfRow(Model, C.Row), C.Date) << "row " << C.Row;
    // Every month uses days 1 .. 28 only.
    for (int Row = 0; Row < 100; ++Row)
        EXPECT_LE(DateOfRow(Model, Row).day(), 28) << "row " << Row;

    // Cell returns the value as the model typed it, so the type is checked as well as the number:
    // a text "42" would not pass.
    const Variant Number = Cell(Model, 42, 1);
    EXPECT_TRUE(Number.IsInteger());
    EXPECT_EQ(Number.ToInteger(), 42);
    EXPECT_EQ(Cell(Model, 42, 0).ToBoolean(), true);
    EXPECT_EQ(Cell(Model, 42, 2).ToString(), QStringLiteral("String = 42"));
    EXPECT_TRUE(Cell(Model, 42, 4).IsDateTime());
    EXPECT_DOUBLE_EQ(Cell(Model, 42, 4).ToDateTime(), EncodeTime(12, 0, 0, 0));
}

TEST(DemoModelsTest, TheLargeModelEndsOnItsLastGeneratedRow)
{
    TKestDataGridTestModel Model;
    ASSERT_EQ(Model.GetRowCount(TModelIndex::Null()), 100000);
    // This model keeps the number in single precision and hands it out as a double. Whole numbers
    // up to 16777216 are exact in that format, so 99999 comes back unchanged.
    const Variant Number = Cell(Model, 99999, 1);
    EXPECT_EQ(Number.Type(), TVarType::varDouble);
    EXPECT_DOUBLE_EQ(Number.ToDouble(), 99999.0);
    EXPECT_EQ(Cell(Model, 99999, 2).ToString(), QStringLiteral("String = 99999"));
    // Before this row lie 99999 - 10000 = 89999 day steps. That is 3214 months of 28 days and 7
    // days over, or 267 years, 10 months and 7 days after January 1, 2013.
    EXPECT_EQ(DateOfRow(Model, 99999), QDate(2280, 11, 8));
}

TEST(DemoModelsTest, EveryLargeModelRowHasItsTextAndDate)
{
    TKestDataGridTestModel Model;
    // The rule, date by date: day 1 .. 28 of each month, a new day after every row
    // whose number is not a multiple of 10.
    int Year = 2013, Month = 1, Day = 1;
    // The loop ends after five wrong rows, so a broken rule does not print up to 100000 failures.
    int Wrong = 0;
    for (int Row = 0; Row < 100000 && Wrong < 5; ++Row) {
        // The month turns before the row is compared, so day 29 is never expected. Month 12
        // becomes 12 % 12 + 1 = 1, and only then does the year go up.
        if (Day > 28) {
            Day = 1;
            Month = Month % 12 + 1;
            Year += Month == 1;
        }
        // Item gives the stored fields directly, so this checks the generated data itself and not
        // the conversion in GetData.
        const bool Same = Model.Item(Row).v2 == QStringLiteral("String = ") + QString::number(Row) &&
                          Model.Item(Row).v3 == EncodeDate(Year, Month, Day);
        Wrong += !Same;
        EXPECT_TRUE(Same) << "row " << Row;
        // Stepping after the comparison gives the new day to the following row: row 10 adds
        // nothing, so row 11 keeps its date.
        Day += Row % 10 != 0;
    }
}

TEST(DemoModelsTest, ReadsOutsideTheTableFailAndOtherRolesGiveEmptyValues)
{
    TKestDataSummaryDemoModel Model;
    // The value starts non-empty, so finding it empty afterwards proves that the failed read
    // cleared it.
    Variant Value = Variant(1);
    EXPECT_FALSE(Model.GetData(TModelIndex::Null(), Value, DisplayRole));
    EXPECT_TRUE(Value.IsEmpty());
    // Row 100 and column 5 are the first ones past the end of a table of 100 rows and 5 columns.
    for (const auto &[Row, Column] : {std::pair{100, 0}, std::pair{-2, 0}, std::pair{0, 5}, std::pair{0, -2}}) {
        // Set again for each case, or the emptiness left by the one before would hide a read that
        // does not clear.
        Value = Variant(1);
        EXPECT_FALSE(Model.GetData(TModelIndex(&Model, Row, Column), Value, DisplayRole)) << Row << "," << Column;
        EXPECT_TRUE(Value.IsEmpty());
    }
    // Role 7: a valid cell answers True with an empty value.
    EXPECT_TRUE(Cell(Model, 3, 1, AlignmentRole).IsEmpty());
    // The check state is column 0's only.
    EXPECT_EQ(Cell(Model, 3, 0, CheckStateRole).ToBoolean(), true);
    EXPECT_TRUE(Cell(Model, 3, 2, CheckStateRole).IsEmpty());
    // The edit role reads the same text as the display role, so an editor starts from what the
    // cell shows.
    EXPECT_EQ(Cell(Model, 3, 2, EditRole).ToString(), QStringLiteral("String = 3"));
    // A non-null parent does not change the row count.
    EXPECT_EQ(Model.GetRowCount(TModelIndex(&Model, 0, 0)), 100);
}

TEST(DemoModelsTest, HeadersNameTheColumnsAndTheirFieldTypes)
{
    TKestDataSummaryDemoModel Summary;
    TKestDataGridTestModel Test;
    const QString Titles[] = {"Boolean", "Integer", "String", "Date", "Time"};
    // The two models differ in column 1 alone: whole numbers in the summary model, single
    // precision in the large one.
    const int SummaryTypes[] = {ftBoolean, ftInteger, ftString, ftDate, ftTime};
    const int TestTypes[] = {ftBoolean, ftSingle, ftString, ftDate, ftTime};
    for (int Section = 0; Section < 5; ++Section) {
        EXPECT_EQ(Summary.GetHeaderData(Section, 0, DisplayRole).ToString(), Titles[Section]);
        EXPECT_EQ(Test.GetHeaderData(Section, 0, DisplayRole).ToString(), Titles[Section]);
        EXPECT_EQ(Summary.GetHeaderData(Section, 0, DataTypeRole).ToInteger(), SummaryTypes[Section]);
        EXPECT_EQ(Test.GetHeaderData(Section, 0, DataTypeRole).ToInteger(), TestTypes[Section]);
        EXPECT_TRUE(Summary.GetHeaderData(Section, 0, TitleRole).IsEmpty());
    }
    // Headers hand the field type out as a plain number, so the values themselves are pinned here
    // and not just the names.
    EXPECT_EQ(ftInteger, 3);
    EXPECT_EQ(ftSingle, 51);
    // A section outside 0 to 4 gives an empty value and does not raise an error.
    EXPECT_TRUE(Summary.GetHeaderData(5, 0, DisplayRole).IsEmpty());
    EXPECT_TRUE(Summary.GetHeaderData(-1, 0, DataTypeRole).IsEmpty());
}

TEST(DemoModelsTest, EditsAreStoredAndAnnouncedInTheEditRoleOnly)
{
    TKestDataSummaryDemoModel Summary;
    TModelTester Tester(&Summary);
    std::vector<TModelIndex> Changed;
    // The handler already in place is kept and called first, so whoever listened before still
    // hears of each change while the test records the index.
    const auto Previous = Summary.OnDataChange;
    Summary.OnDataChange = [&](TKestModelAbstract *Sender, const TModelIndex &Index) {
        Previous(Sender, Index);
        Changed.push_back(Index);
    };
    const TModelIndex Number = Summary.CreateIndex(5, 1, TModelIndex::Null());
    // Neither the display role nor row 100 is accepted for writing. Both calls return False, leave
    // the field alone and raise no event, as the checks after them confirm.
    EXPECT_FALSE(Summary.SetData(Number, Variant(7), DisplayRole));
    EXPECT_FALSE(Summary.SetData(TModelIndex(&Summary, 100, 1), Variant(7), EditRole));
    EXPECT_TRUE(Changed.empty());
    EXPECT_EQ(Summary.Item(5).v1, 5);

    // The text "12" is converted to the column's type before it is stored.
    EXPECT_TRUE(Summary.SetData(Number, Variant(QStringLiteral("12")), EditRole));
    EXPECT_EQ(Summary.Item(5).v1, 12);
    // Exactly one event per edit; the assertion also guards the access to Changed[0] below.
    ASSERT_EQ(Changed.size(), 1u);
    EXPECT_EQ(Changed[0], Number);

    // Each column converts what it is given: 0 becomes False in the Boolean column, and 3.5
    // becomes the text "3.5" in the string column.
    EXPECT_TRUE(Summary.SetData(Summary.CreateIndex(5, 0, TModelIndex::Null()), Variant(0), EditRole));
    EXPECT_FALSE(Summary.Item(5).v0);
    EXPECT_TRUE(Summary.SetData(Summary.CreateIndex(5, 2, TModelIndex::Null()), Variant(3.5), EditRole));
    EXPECT_EQ(Summary.Item(5).v2, QStringLiteral("3.5"));
    EXPECT_TRUE(Summary.SetData(Summary.CreateIndex(5, 3, TModelIndex::Null()),
                                Variant::FromDateTime(EncodeDate(2020, 2, 29)), EditRole));
    EXPECT_DOUBLE_EQ(Summary.Item(5).v3, EncodeDate(2020, 2, 29));
    EXPECT_EQ(Summary.GetFlags(Number), (TModelItemFlags{ItemEditable, ItemEnabled}));
    EXPECT_TRUE(Summary.Submit());
    Tester.Check();
    EXPECT_TRUE(ModelIsSound(Tester));

    TKestDataGridTestModel Test;
    EXPECT_TRUE(Test.SetData(Test.CreateIndex(7, 1, TModelIndex::Null()), Variant(2.5), EditRole));
    // 2.5 has an exact single-precision form, so it also reads back as exactly 2.5 in double
    // precision.
    EXPECT_FLOAT_EQ(Test.Item(7).v1, 2.5f);
    EXPECT_DOUBLE_EQ(Cell(Test, 7, 1).ToDouble(), 2.5);
}

TEST(DemoModelsTest, ResetRaisesBothEventsAndStructuralChangesAreProgrammingErrors)
{
    TKestDataGridTestModel Model;
    TModelTester Tester(&Model);
    std::vector<int> Events;
    const auto AboutToBeReset = Model.OnAboutToBeReset;
    const auto Reset = Model.OnReset;
    // The earlier handlers are called on here too. The numbers 1 and 2 record the order, since the
    // announcement has to come before the reset itself.
    Model.OnAboutToBeReset = [&](TKestModelAbstract *Sender) { AboutToBeReset(Sender); Events.push_back(1); };
    Model.OnReset = [&](TKestModelAbstract *Sender) { Reset(Sender); Events.push_back(2); };
    Model.Reset();
    EXPECT_EQ(Events, (std::vector<int>{1, 2}));
    Tester.Check();
    EXPECT_TRUE(ModelIsSound(Tester));

    const TModelIndex Null = TModelIndex::Null();
    // The calls are kept as functions so that one loop can run them all and expect the same
    // exception from each.
    const std::function<void()> Calls[] = {
        [&] { Model.InsertRow(0, Null); },        [&] { Model.InsertColumns(0, 1, Null); },
        [&] { Model.InsertColumn(0, Null); },     [&] { Model.RemoveRows(0, 1, Null); },
        [&] { Model.RemoveRow(0, Null); },        [&] { Model.RemoveColumns(0, 1, Null); },
        [&] { Model.RemoveColumn(0, Null); },     [&] { Model.SetHeaderData(0, 0, Variant(1)); },
        [&] { Model.Revert(); },
    };
    for (const auto &Call : Calls) {
        try {
            Call();
            // Reached only when the call returns normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "expected the assertion exception";
        } catch (const EAssertionFailure &Error) {
            EXPECT_EQ(Error.GetFile(), "Examples/KestDataGrid/bulkrows_showcase/MainForm");
            EXPECT_TRUE(QString::fromUtf8(Error.what()).startsWith(QStringLiteral("Assertion failure")));
        }
    }
    // The refused calls must not have changed the table before they raised.
    EXPECT_EQ(Model.GetRowCount(Null), 100000);
    EXPECT_EQ(Model.GetColumnCount(Null), 5);
}

// The summaries showcase's numbers are 32-bit: a typed number outside that range is refused
// with what the column takes, and nothing changes; the range's ends are stored.
TEST(DemoModelsTest, ANumberOutsideTheColumnsRangeIsRefusedWithWhatItTakes)
{
    TKestDataSummaryDemoModel Model;
    const TModelIndex Index = Model.CreateIndex(3, 1, TModelIndex::Null());
    // 2147483648 is 2^31, one above the largest 32-bit number, and -2147483649 is one below the
    // smallest. The first value lies far outside and would turn into some other number if it were
    // just cut to 32 bits.
    for (const int64_t Refused : {int64_t(99999999999), int64_t(2147483648), int64_t(-2147483649)}) {
        try {
            // A number out of range raises an exception whose text can be shown to the user,
            // whereas a wrong role or index just returns False. The cast gives Variant one fixed
            // type, as int64_t is long on some platforms and long long on others.
            Model.SetData(Index, Variant(static_cast<long long>(Refused)), EditRole);
            ADD_FAILURE() << Refused << " was taken";
        } catch (const std::exception &Error) {
            EXPECT_STREQ(Error.what(), "Enter a whole number from -2147483648 to 2147483647.");
        }
        // Row 3 still holds its generated number, so the refusal came before anything was stored.
        EXPECT_EQ(Cell(Model, 3, 1).ToInteger(), 3);
    }
    for (const int64_t Taken : {int64_t(2147483647), int64_t(-2147483648)}) {
        EXPECT_TRUE(Model.SetData(Index, Variant(static_cast<long long>(Taken)), EditRole));
        EXPECT_EQ(Cell(Model, 3, 1).ToInt64(), Taken);
    }
}

namespace {

// Whether the model's typed reads of Rows agree with GetData in every column and role: an
// integer column hands out its numbers, a text column its texts, and only those.
void ExpectTypedReadsMatchCells(TKestModelAbstract &Model, const std::vector<int> &Rows)
{
    for (int Column = 0; Column < 5; ++Column) {
        for (const TModelItemDataRole Role : {DisplayRole, EditRole, CheckStateRole, TitleRole}) {
            SCOPED_TRACE(testing::Message() << "column " << Column << " role " << int(Role));
            // Both start True and are cleared by the first cell of another type, so one unfit cell
            // among Rows is enough to forbid the typed read.
            bool AllIntegers = true, AllTexts = true;
            for (const int Row : Rows) {
                const Variant Value = Cell(Model, Row, Column, Role);
                AllIntegers = AllIntegers && Value.IsInteger();
                AllTexts = AllTexts && Value.IsString();
            }
            // The results have one slot per requested row. The texts come as pointers to strings
            // held elsewhere, so the model must not be edited between the read and the comparison.
            std::vector<int64_t> Numbers(Rows.size());
            std::vector<const QString *> Texts(Rows.size());
            const bool ReadsNumbers = Model.ReadColumnIntegers(Column, Rows, TModelIndex::Null(), Role, Numbers);
            const bool ReadsTexts = Model.ReadColumnTexts(Column, Rows, TModelIndex::Null(), Role, Texts);
            // A model may decline; what it hands out must be what GetData reads.
            EXPECT_TRUE(!ReadsNumbers || AllIntegers);
            EXPECT_TRUE(!ReadsTexts || AllTexts);
            for (size_t I = 0; I < Rows.size(); ++I) {
                if (ReadsNumbers) {
                    EXPECT_EQ(Numbers[I], Cell(Model, Rows[I], Column, Role).ToInt64()) << Rows[I];
                }
                if (ReadsTexts) {
                    // The pointer is followed only after the read reported success; until then it
                    // may still be null.
                    EXPECT_EQ(*Texts[I], Cell(Model, Rows[I], Column, Role).ToString()) << Rows[I];
                }
            }
        }
    }
    std::vector<int64_t> Number(1);
    std::vector<const QString *> Text(1);
    // The row count is the first row past the end. Together with -1 it tests both edges, and the
    // typed read must refuse the list, not skip the row.
    const int Past = Model.GetRowCount(TModelIndex::Null());
    for (const int Row : {-1, Past}) {
        EXPECT_FALSE(Model.ReadColumnIntegers(1, std::vector<int>{Row}, TModelIndex::Null(), DisplayRole, Number));
        EXPECT_FALSE(Model.ReadColumnTexts(2, std::vector<int>{Row}, TModelIndex::Null(), DisplayRole, Text));
    }
}

} // namespace

// The showcases' models hand a filter pass their whole-number and text columns without a
// variant per cell: the same numbers and texts as their cells, also after an edit.
TEST(DemoModelsTest, TypedReadsGiveWhatTheCellsHold)
{
    TKestDataSummaryDemoModel Summary;
    // Descending rows show that the list need not be sorted.
    const std::vector<int> Backwards = {99, 50, 5, 0};
    std::vector<int64_t> Numbers(Backwards.size());
    std::vector<const QString *> Texts(Backwards.size());
    // These two reads are required to succeed. The helper below lets a model decline, so a model
    // that declined everything would pass it.
    EXPECT_TRUE(Summary.ReadColumnIntegers(1, Backwards, TModelIndex::Null(), DisplayRole, Numbers));
    EXPECT_TRUE(Summary.ReadColumnTexts(2, Backwards, TModelIndex::Null(), EditRole, Texts));
    ExpectTypedReadsMatchCells(Summary, Backwards);
    // After an edit the comparison runs again, so a typed read that kept old values would be
    // found. The negative number also checks the sign.
    EXPECT_TRUE(Summary.SetData(Summary.CreateIndex(50, 1, TModelIndex::Null()), Variant(-12), EditRole));
    EXPECT_TRUE(Summary.SetData(Summary.CreateIndex(5, 2, TModelIndex::Null()), Variant(3.5), EditRole));
    ExpectTypedReadsMatchCells(Summary, Backwards);

    // The large model's number column holds single-precision numbers: no integers.
    TKestDataGridTestModel Test;
    // Four rows again, because Numbers and Texts are used a second time and must have as many
    // slots as rows are asked for.
    const std::vector<int> Rows = {0, 1, 99999, 12345};
    // The read is refused by the column's type, although the values in these rows are whole
    // numbers.
    EXPECT_FALSE(Test.ReadColumnIntegers(1, Rows, TModelIndex::Null(), DisplayRole, Numbers));
    EXPECT_TRUE(Test.ReadColumnTexts(2, Rows, TModelIndex::Null(), DisplayRole, Texts));
    ExpectTypedReadsMatchCells(Test, Rows);
}
