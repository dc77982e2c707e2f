/*
 * Checks a flat two-column model, a check and a title per row, in its two storage forms: a vector
 * of items, and a list of int64 keys whose values and titles are made on reading. The fixture
 * fills the item form through Items(), and its tests cover reads, writes, headers, flags, reset
 * events and refused edits. The last test starts from SetNumbers and follows the checks as the
 * keys turn into items. Calling Items() is itself what converts the keys, so the order of calls
 * matters there: HoldsNumbers has to be asked before it.
 */
#include "KestAssert.h"
#include "KestGridFilterValueModel.h"

#include <cstdint>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Row 1 pairs the title "5" with the integer value 5, so a test can tell whether a call reads or
// changes the text or the value behind it.
class FilterValueModelTest : public ::testing::Test
{
protected:
    FilterValueModelTest()
    {
        Model.Items() = {{false, "Oslo", Variant("Oslo")}, {true, "5", Variant(5)}};
    }
    // Also used with positions outside the table, such as row -1 or column 2; the tests expect
    // reads and writes through such an index to return False.
    TModelIndex At(int Row, int Column) { return Model.CreateIndex(Row, Column, TModelIndex::Null()); }

    TKestGridFilterValueModel Model;
};

TEST_F(FilterValueModelTest, AnEmptyModelHasTwoColumnsAndNoRows)
{
    TKestGridFilterValueModel Empty;
    EXPECT_EQ(Empty.GetRowCount(TModelIndex::Null()), 0);
    EXPECT_EQ(Empty.GetColumnCount(TModelIndex::Null()), 2);
    // Starts filled, so the check for empty below proves that a failed read clears the output and
    // does not leave the old value in it.
    Variant Value = 7;
    EXPECT_FALSE(Empty.GetData(Empty.CreateIndex(0, 0, TModelIndex::Null()), Value, DisplayRole));
    EXPECT_TRUE(Value.IsEmpty());
    EXPECT_EQ(Model.GetRowCount(TModelIndex::Null()), 2);
    EXPECT_EQ(Model.GetRowCount(At(0, 0)), 0) << "flat: a valid parent has no rows";
    EXPECT_EQ(Model.GetColumnCount(At(0, 0)), 0);
    // False for the root although it has two rows, so HasChildren cannot tell whether the model is
    // empty.
    EXPECT_FALSE(Model.HasChildren(TModelIndex::Null()));
    EXPECT_FALSE(Model.GetParent(At(1, 1)).IsValid());
}

TEST_F(FilterValueModelTest, DataByColumnAndRole)
{
    struct TCase
    {
        int Row, Column;
        TModelItemDataRole Role;
        bool Result;
        Variant Value;
    };
    // Column 0 answers the display, edit and check state roles with a Boolean. Column 1 answers
    // display and edit with the title, so row 1 gives the text "5" and not its integer, and it has
    // no check state.
    const TCase Cases[] = {
        {0, 0, DisplayRole, true, Variant(false)}, {1, 0, EditRole, true, Variant(true)},
        {0, 1, DisplayRole, true, Variant("Oslo")}, {1, 1, EditRole, true, Variant("5")},
        {1, 0, CheckStateRole, true, Variant(true)}, {1, 1, CheckStateRole, false, Variant()},
        {0, 0, TitleRole, false, Variant()},       {2, 0, DisplayRole, false, Variant()},
        {-1, 0, DisplayRole, false, Variant()},     {0, 2, DisplayRole, false, Variant()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Row << "," << C.Column << " role " << int(C.Role));
        Variant Value = 99;
        EXPECT_EQ(Model.GetData(At(C.Row, C.Column), Value, C.Role), C.Result);
        EXPECT_EQ(Value, C.Value);
        // Equal variants can differ in kind, as an Integer and an Int64 of the same number do, so
        // the kind is compared separately.
        EXPECT_EQ(Value.Type(), C.Value.Type());
    }
    Variant Value;
    EXPECT_FALSE(Model.GetData(TModelIndex::Null(), Value, DisplayRole));
    // Row 0, column 0 exists in Model, so its own range is no reason to refuse this index.
    TKestGridFilterValueModel Other;
    EXPECT_FALSE(Model.GetData(Other.CreateIndex(0, 0, TModelIndex::Null()), Value, DisplayRole))
        << "an index of another model";
}

TEST_F(FilterValueModelTest, OnlyTheEditRoleWritesAndTheHiddenValueStays)
{
    EXPECT_FALSE(Model.SetData(At(0, 0), Variant(true), DisplayRole));
    EXPECT_FALSE(Model.Items()[0].active);
    EXPECT_TRUE(Model.SetData(At(0, 0), Variant(1), EditRole));
    EXPECT_TRUE(Model.Items()[0].active) << "any non-zero value is True";
    EXPECT_TRUE(Model.SetData(At(0, 0), Variant(0), EditRole));
    EXPECT_FALSE(Model.Items()[0].active);
    EXPECT_TRUE(Model.SetData(At(0, 0), Variant("no Boolean"), EditRole));
    EXPECT_FALSE(Model.Items()[0].active) << "a text that is no Boolean is False, not an error";
    // The integer 6 is stored as the title "6", while the value stays 5: editing a title does not
    // change the value it stands for.
    EXPECT_TRUE(Model.SetData(At(1, 1), Variant(6), EditRole));
    EXPECT_EQ(Model.Items()[1].title, "6");
    EXPECT_EQ(Model.Items()[1].value, Variant(5));
    EXPECT_FALSE(Model.SetData(At(2, 0), Variant(true), EditRole));
    EXPECT_FALSE(Model.SetData(At(0, 2), Variant(true), EditRole));
}

TEST_F(FilterValueModelTest, HeaderDataAndFlags)
{
    EXPECT_EQ(Model.GetHeaderData(0, 0, DisplayRole), Variant("Boolean"));
    EXPECT_EQ(Model.GetHeaderData(1, 0, DisplayRole), Variant("Integer"));
    EXPECT_EQ(Model.GetHeaderData(0, 0, AlignmentRole), Variant(0));
    EXPECT_EQ(Model.GetHeaderData(0, 0, DataTypeRole), Variant(5));
    EXPECT_EQ(Model.GetHeaderData(1, 0, DataTypeRole), Variant(1));
    // An unanswered role and a section past the two columns both give an empty variant, with no
    // assertion.
    EXPECT_TRUE(Model.GetHeaderData(0, 0, TitleRole).IsEmpty());
    EXPECT_TRUE(Model.GetHeaderData(2, 0, DisplayRole).IsEmpty());
    // The flags of the two columns differ in one bit, 0x2, which is set for the check column
    // alone.
    EXPECT_EQ(Model.GetFlags(At(0, 0)).Bits(), 0x00010103u);
    EXPECT_EQ(Model.GetFlags(At(0, 1)).Bits(), 0x00010101u);
    EXPECT_TRUE(Model.Submit());
}

TEST_F(FilterValueModelTest, ResetRaisesBothEventsInOrder)
{
    // Both handlers append to one string, so it records their order as well as their number. A
    // sender other than Model would leave "? " in it.
    std::string Events;
    Model.OnAboutToBeReset = [&](TKestModelAbstract *Sender) { Events += Sender == &Model ? "about " : "? "; };
    Model.OnReset = [&](TKestModelAbstract *) { Events += "reset"; };
    Model.Reset();
    EXPECT_EQ(Events, "about reset");
}

TEST_F(FilterValueModelTest, StructuralEditsAreProgrammingErrors)
{
    const TModelIndex Root = TModelIndex::Null();
    // Wrapping the calls in std::function<void()> drops their results, so methods of different
    // return types fit in one array.
    const std::function<void()> Unsupported[] = {
        [&] { Model.SetHeaderData(0, 0, Variant(1)); }, [&] { Model.InsertRow(0, Root); },
        [&] { Model.InsertColumns(0, 1, Root); },       [&] { Model.InsertColumn(0, Root); },
        [&] { Model.RemoveColumns(0, 1, Root); },       [&] { Model.RemoveColumn(0, Root); },
        [&] { Model.Revert(); },
    };
    for (const auto &Call : Unsupported)
        EXPECT_THROW(Call(), EAssertionFailure);
    // The inserts must fail before they touch the rows, so the count is still that of the fixture.
    EXPECT_EQ(Model.GetRowCount(Root), 2);
}

// A key can ask the values grid to remove a row (Delete): the model offers no removal and
// refuses it, with no assertion.
TEST_F(FilterValueModelTest, RowsAreNeverRemoved)
{
    const TModelIndex Root = TModelIndex::Null();
    EXPECT_FALSE(Model.CanRemoveRows(Root));
    // Both removals name rows that exist, so the refusal does not come from the range.
    EXPECT_FALSE(Model.RemoveRows(0, 1, Root));
    EXPECT_FALSE(Model.RemoveRow(1, Root));
    EXPECT_EQ(Model.GetRowCount(Root), 2);
}

// A list of numbers: one key per row behind a blank row, values and texts made when a
// row is read, checks kept beside the keys and carried over when the rows become items.
TEST(FilterValueNumbers, RowsOfKeysReadAndCheckAsItems)
{
    TKestGridFilterValueModel Model;
    const Variant Blank = Variant::Null();
    // The lowest int64 is written as a subtraction because its digits without the sign do not fit
    // in a long long literal. The unary plus turns the lambda into a plain function pointer.
    Model.SetNumbers(&Blank, {-9223372036854775807LL - 1, 7, 42},
                     +[](int64_t Key) { return Variant(TCurrency{Key}); });
    const auto At = [&](int Row, int Column) { return Model.CreateIndex(Row, Column, TModelIndex::Null()); };
    ASSERT_TRUE(Model.HoldsNumbers());
    EXPECT_EQ(Model.GetRowCount(TModelIndex::Null()), 4);
    struct TCase
    {
        int Row, Column;
        TModelItemDataRole Role;
        bool Result;
        Variant Value;
    };
    const TCase Cases[] = {
        {0, 1, DisplayRole, true, Variant("")},
        {1, 1, DisplayRole, true, Variant("-922337203685477.5808")},
        {2, 1, EditRole, true, Variant("0.0007")},
        {3, 0, DisplayRole, true, Variant(false)},
        {3, 0, CheckStateRole, true, Variant(false)},
        {3, 1, CheckStateRole, false, Variant()},
        {4, 1, DisplayRole, false, Variant()},
        {-1, 0, DisplayRole, false, Variant()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Row << "," << C.Column);
        Variant Value = 99;
        EXPECT_EQ(Model.GetData(At(C.Row, C.Column), Value, C.Role), C.Result);
        EXPECT_EQ(Value, C.Value);
    }
    EXPECT_EQ(Model.Value(0), Blank);
    EXPECT_EQ(Model.Value(3), Variant(TCurrency{42}));
    // Past the last row Value gives an empty variant, where the blank row gives the Null it was
    // set with.
    EXPECT_TRUE(Model.Value(4).IsEmpty());

    // Writing a check, unlike writing a title, keeps the list in its key form.
    EXPECT_TRUE(Model.SetData(At(2, 0), Variant(true), EditRole));
    EXPECT_TRUE(Model.IsActive(2));
    Model.SetActive(0, true);
    Model.SetActive(9, true); // beyond the rows: nothing
    EXPECT_TRUE(Model.HoldsNumbers()) << "checks leave the keys as they are";

    const std::vector<TKestGridFilterValueModel::DataItem> &Items = Model.Items();
    EXPECT_FALSE(Model.HoldsNumbers());
    ASSERT_EQ(Items.size(), 4u);
    // Row 0 was checked through SetActive and row 2 through SetData; both have to survive the
    // change to items.
    const bool Active[] = {true, false, true, false};
    const char *Texts[] = {"", "-922337203685477.5808", "0.0007", "0.0042"};
    for (size_t Row = 0; Row < Items.size(); ++Row) {
        EXPECT_EQ(Items[Row].active, Active[Row]) << Row;
        EXPECT_EQ(Items[Row].title, QString::fromUtf8(Texts[Row])) << Row;
        EXPECT_EQ(Items[Row].value, Model.Value(Row)) << Row;
        EXPECT_EQ(Model.Title(Row), Items[Row].title) << Row;
    }
    Model.SetAllActive(false);
    EXPECT_FALSE(Model.Items()[0].active);

    // Titles are edited as items; a list of numbers becomes items for it.
    Model.SetNumbers(nullptr, {1, 2}, +[](int64_t Key) { return Variant::FromInteger(Key); });
    // With no blank given, the first key is at row 0, so key 2 is at row 1.
    Model.SetAllActive(true);
    EXPECT_TRUE(Model.SetData(At(1, 1), Variant("two"), EditRole));
    EXPECT_FALSE(Model.HoldsNumbers());
    EXPECT_EQ(Model.Title(1), "two");
    // The new title replaces only the text: the value made from key 2 remains, as do the checks
    // set while the rows were still keys.
    EXPECT_EQ(Model.Value(1), Variant(2));
    EXPECT_TRUE(Model.IsActive(0) && Model.IsActive(1));
}

} // namespace
