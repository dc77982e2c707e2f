/*
 * Tests a grid filter by running its conditions over a small in-memory table and comparing the
 * accepted rows with sets worked out by hand or by a simpler reference. The host class stands in
 * for the grid's controller: it hands out cells, integers or stored texts on request and counts
 * the calls, so a test can tell which route a condition took. Most row checks go through one
 * helper that runs the same condition row by row and in three kinds of bulk pass and requires
 * equal answers. Further tests cover groups of conditions, removal of bindings, the displayed
 * text, the history of roots and the final step that turns three filters into a list of model
 * rows.
 */
#include "KestGridFilter.h"

#include "KestAssert.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <set>

namespace {

// A controller stand-in over a table of columns; counts its callbacks.
class TTableHost : public TKestGridFilterHost
{
public:
    // A column beyond the end of this list gets an empty title, so a test needs to set only the
    // titles it looks at.
    std::vector<QString> Titles;
    // Indexed by column, then row. Columns may differ in length, and a row beyond a column's end
    // counts as unreadable.
    std::vector<std::vector<Variant>> Columns;
    bool Model = true;
    // Reads grows on failed reads too, because it is raised before the range check. Zero therefore
    // means that nobody asked the host for a single cell.
    int Activated = 0, Deactivated = 0, Refreshed = 0, Reads = 0;

    bool HasModel() const override { return Model; }
    bool GetModelValue(int Column, int Row, TModelItemDataRole, Variant &Value) override
    {
        ++Reads;
        if (Column < 0 || Column >= int(Columns.size()) || Row < 0 || Row >= int(Columns[size_t(Column)].size()))
            return false;
        Value = Columns[size_t(Column)][size_t(Row)];
        return true;
    }
    // The numbers of every column whose values are all integers, while OfferIntegers.
    bool GetModelIntegers(int Column, TModelItemDataRole, std::span<const int64_t> &Values) override
    {
        // Refusing leaves Values untouched and the offer uncounted; the caller then has to read
        // the values one at a time.
        if (!OfferIntegers || Column < 0 || Column >= int(Columns.size()))
            return false;
        // The span handed out points into this member, so it holds only until the next call for
        // integers, which refills the buffer.
        Integers.clear();
        for (const Variant &Value : Columns[size_t(Column)]) {
            // One cell of another kind, a blank included, refuses the whole column. For {7, blank,
            // 3} the buffer already holds 7, but neither Values nor the counter changes.
            if (!Value.IsInteger())
                return false;
            Integers.push_back(Value.ToInt64());
        }
        Values = Integers;
        ++IntegerOffers;
        return true;
    }
    // Off by default, so a test reads plain values unless it asks for the integer route.
    bool OfferIntegers = false;
    int IntegerOffers = 0;
    std::vector<int64_t> Integers;
    // The stored texts of rows that all hold a string, while OfferTexts.
    bool ReadModelTexts(int Column, std::span<const int> Rows, TModelItemDataRole,
                        std::span<const QString *> Texts) override
    {
        // As with the integers, a refusal is not counted; TextOffers grows only when every
        // requested row was served.
        if (!OfferTexts || Column < 0 || Column >= int(Columns.size()))
            return false;
        const std::vector<Variant> &Cells = Columns[size_t(Column)];
        for (size_t I = 0; I < Rows.size(); ++I) {
            // A single row out of range or without a string refuses the whole request, though
            // entries of Texts before it may already be filled. A caller must not use them after
            // false.
            if (Rows[I] < 0 || size_t(Rows[I]) >= Cells.size() || !Cells[size_t(Rows[I])].StringIf())
                return false;
            // The pointers lead straight into Columns, so they hold only while the cells stay
            // unchanged.
            Texts[I] = Cells[size_t(Rows[I])].StringIf();
        }
        ++TextOffers;
        return true;
    }
    bool OfferTexts = false;
    int TextOffers = 0;
    Variant GetHeaderData(int Column, TModelItemDataRole Role) override
    {
        // The title role gives the text set by the test; any other role gives a made-up field name
        // such as "field2" for column 2, which shows when a presentation falls back from an empty
        // title.
        if (Role == TitleRole)
            return Column < int(Titles.size()) ? Variant(Titles[size_t(Column)]) : Variant("");
        return Variant(QStringLiteral("field%1").arg(Column));
    }
    void FilterActivated() override { ++Activated; }
    void FilterDeactivated() override { ++Deactivated; }
    void Refresh() override { ++Refreshed; }
};

// The rows accepted one by one; a pass over all rows at once, and one that keeps the
// accepted rows in place, must agree.
std::set<int> AcceptedRows(TKestGridFilterCondition &Condition, int RowCount)
{
    std::set<int> Rows, Passed;
    std::vector<int> All;
    for (int Row = 0; Row < RowCount; ++Row) {
        // All is filled in ascending order, the same order in which the set yields its rows, so
        // the vectors below can be compared directly.
        All.push_back(Row);
        if (Condition.IsTrue(Row))
            Rows.insert(Row);
    }
    // One buffer serves all three passes, so a pass that relied on finding it empty would give
    // itself away.
    std::vector<uint8_t> Results;
    Condition.EvaluateRows(All, Results);
    for (size_t I = 0; I < Results.size(); ++I)
        if (Results[I])
            Passed.insert(All[I]);
    EXPECT_EQ(Passed, Rows) << "a pass over the rows disagrees with row by row";
    std::vector<int> Kept = All;
    Condition.KeepRows(Kept, Results);
    EXPECT_EQ(Kept, std::vector<int>(Rows.begin(), Rows.end())) << "the rows kept disagree with row by row";
    // The 42 is there to be thrown away: a pass that appended to the list instead of replacing its
    // content would leave it in front and fail the comparison.
    std::vector<int> Collected = {42};
    Condition.CollectRows(RowCount, Collected, Results);
    EXPECT_EQ(Collected, std::vector<int>(Rows.begin(), Rows.end())) << "the rows collected disagree with row by row";
    return Rows;
}

// Gives each test its own host and filter, so counters start at zero and no root or history
// carries over. Host must stay declared before Filter, which receives its address: members are
// built in this order and destroyed in reverse.
class FilterTest : public ::testing::Test
{
protected:
    TTableHost Host;
    TKestGridFilter Filter{&Host};

    std::unique_ptr<TKestGridFilterValueCondition> Value(int Column, TKestGridFilterValueOperator Op,
                                                         std::vector<Variant> Values)
    {
        // The operator is set before the values go in, so under LIKE each pattern is checked as it
        // is added and a bad one throws out of this helper.
        auto Condition = std::make_unique<TKestGridFilterValueCondition>(&Filter);
        Condition->SetModelColumn(Column);
        Condition->SetValueOperator(Op);
        for (const Variant &V : Values)
            Condition->AddValue(V);
        return Condition;
    }
};

// Runs each operator over one column that mixes numbers, blanks, texts and bytes. The order these
// cases rest on is blanks first, then numbers, then texts without regard to case, then bytes.
TEST_F(FilterTest, ValueOperators)
{
    //                 0  1  2     3                4          5      6        7    8
    Host.Columns = {{1, 5, 10, Variant::Null(), Variant(), "abc", "Abc x", 5.0, QByteArray("b")}};
    struct TCase
    {
        const char *Name;
        TKestGridFilterValueOperator Op;
        std::vector<Variant> Values;
        std::set<int> Expected;
    };
    // Order tests must hold against every value of the set: "greater than" {1, 5} takes 10, both
    // texts and the bytes, but not 5.0, which equals 5. An empty set therefore accepts all rows.
    // LIKE must find every pattern: {"a", "c"} takes "abc" but not "Abc x", which has no small a.
    const TCase Cases[] = {
        {"equal across numeric kinds", FilterEqual, {5}, {1, 7}},
        {"equal set", FilterEqual, {1, "abc"}, {0, 5}},
        {"blank matches empty and NULL", FilterEqual, {Variant()}, {3, 4}},
        {"NULL entry is blank too", FilterEqual, {Variant::Null()}, {3, 4}},
        {"not blank", FilterNotEqual, {Variant()}, {0, 1, 2, 5, 6, 7, 8}},
        {"not equal", FilterNotEqual, {5, 10}, {0, 3, 4, 5, 6, 8}},
        {"less: blanks order first", FilterLess, {5}, {0, 3, 4}},
        {"less, empty set: all", FilterLess, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"less-equal", FilterLessEqual, {5}, {0, 1, 3, 4, 7}},
        {"greater than every value", FilterGreater, {1, 5}, {2, 5, 6, 8}},
        {"greater-equal, text without case", FilterGreaterEqual, {"ABC"}, {5, 6, 8}},
        {"like anywhere, case-sensitive", FilterLike, {"ab"}, {5}},
        {"like anchored", FilterLike, {"^A"}, {6}},
        {"like: empty match does not count", FilterLike, {"x*"}, {6}},
        {"like on number texts", FilterLike, {"^1"}, {0, 2}},
        {"like every pattern", FilterLike, {"a", "c"}, {5}},
        {"not like", FilterNotLike, {"ab"}, {0, 1, 2, 3, 4, 6, 7, 8}},
        {"like plain text with a space", FilterLike, {"c x"}, {6}},
        {"like plain text on number texts", FilterLike, {"0"}, {2}},
        {"like: an empty pattern matches nothing", FilterLike, {""}, {}},
        {"not like: an empty pattern keeps everything", FilterNotLike, {""}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"like plain text and an expression together", FilterLike, {"b", "^A"}, {6}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto Condition = Value(0, Case.Op, Case.Values);
        EXPECT_EQ(AcceptedRows(*Condition, 9), Case.Expected);
    }
}

// LIKE through every kind of pass answers as the patterns' expressions do row by row: one
// pattern or several, plain, anchored or not, or an expression, over texts read as values
// or handed over as stored texts, and over a column that mixes in integers.
TEST_F(FilterTest, LikePassesAnswerAsTheExpressions)
{
    // The pieces are chosen for the edge cases of matching: both letter cases, a line break that
    // matters to "$" and ".", a letter outside ASCII, and a plus sign that is special in
    // expressions.
    const QStringList Pieces = {"a", "b", "A", "B", "1", " ", "\n", "\u00E9", "+"};
    // The fixed seed, used without a library distribution, gives the same texts on every run, so a
    // failure can be repeated.
    std::mt19937 Random(11);
    std::vector<Variant> Texts, Mixed;
    for (int Row = 0; Row < 600; ++Row) {
        QString Text;
        // Zero to six pieces are joined, so empty texts can occur as well.
        for (int I = int(Random() % 7); I > 0; --I)
            Text += Pieces[int(Random() % unsigned(Pieces.size()))];
        Texts.push_back(Text);
        // Every fifth row of the second column is a number from 0 to 299. Any request for stored
        // texts that includes such a row is refused, which forces the way back to reading values.
        Mixed.push_back(Row % 5 == 0 ? Variant(int(Random() % 300)) : Variant(Text));
    }
    Host.Columns = {Texts, Mixed};
    // The reference compiles each pattern as it stands, without shortcuts for plain or anchored
    // text, so it can judge any shortcut the condition takes.
    const auto Expressions = [](const std::vector<Variant> &Patterns) {
        std::vector<QRegularExpression> Compiled;
        for (const Variant &Pattern : Patterns)
            Compiled.emplace_back(Pattern.ToString());
        return Compiled;
    };
    // The sets with "" and "^" can only match at zero length, so LIKE must accept no row for them
    // and NOT LIKE all rows.
    const std::vector<std::vector<Variant>> PatternSets = {
        {"ab"}, {"^a"}, {"b$"}, {"^ab$"}, {"1"}, {"^1"}, {"a\\+"}, {"a", "b$"}, {"^A", "b", "^ab$"}, {"a.b"},
        {"ab", "a.b"}, {""}, {"^"}, {"\u00E9"},
    };
    for (const bool OfferTexts : {false, true})
        for (int Column = 0; Column < 2; ++Column)
            for (const auto &Patterns : PatternSets)
                for (const auto Op : {FilterLike, FilterNotLike}) {
                    SCOPED_TRACE(testing::Message() << "column " << Column << (OfferTexts ? ", texts offered" : "")
                                                    << ", operator " << int(Op) << ", first pattern "
                                                    << Patterns.front().ToString().toStdString());
                    Host.OfferTexts = OfferTexts;
                    std::set<int> Expected;
                    const std::vector<QRegularExpression> Compiled = Expressions(Patterns);
                    for (int Row = 0; Row < int(Texts.size()); ++Row) {
                        const QString Text = Host.Columns[size_t(Column)][size_t(Row)].ToString();
                        bool All = true;
                        for (const QRegularExpression &Expression : Compiled) {
                            bool Found = false;
                            // The search goes on past empty matches, since a later match in the
                            // same text may have a length; the first one that does ends the loop.
                            for (auto It = Expression.globalMatch(Text); !Found && It.hasNext();)
                                Found = It.next().capturedLength() > 0;
                            // LIKE needs every pattern found and NOT LIKE needs every pattern
                            // absent. With "a" and "b$", the text "a1" fails both: "b$" is missing
                            // for LIKE, while "a" is present for NOT LIKE.
                            All = All && Found == (Op == FilterLike);
                        }
                        if (All)
                            Expected.insert(Row);
                    }
                    auto Condition = Value(Column, Op, Patterns);
                    EXPECT_EQ(AcceptedRows(*Condition, int(Texts.size())), Expected);
                }
    // Without this check the test could pass while every request for stored texts was refused,
    // leaving that route untested.
    EXPECT_GT(Host.TextOffers, 0);
}

// Null, unassigned and empty text are one blank, whichever of them the set holds, and the
// blank entry's negation keeps exactly the rest.
TEST_F(FilterTest, EmptyTextIsBlank)
{
    Host.Titles = {"Name"};
    //               0                1          2   3    4
    Host.Columns = {{Variant::Null(), Variant(), "", "a", 0}};
    // Row 4 holds the number 0, which must not count as blank, so the negation keeps it together
    // with "a".
    for (const Variant &Blank : {Variant(), Variant::Null(), Variant("")}) {
        SCOPED_TRACE(Variant::TypeName(Blank.Type()));
        EXPECT_EQ(AcceptedRows(*Value(0, FilterEqual, {Blank}), 5), (std::set<int>{0, 1, 2}));
        EXPECT_EQ(AcceptedRows(*Value(0, FilterNotEqual, {Blank}), 5), (std::set<int>{3, 4}));
        EXPECT_EQ(Value(0, FilterEqual, {Blank})->CreatePresentation(), "'Name' is Blank");
    }
    // A blank entry beside an ordinary one adds the three blank rows to the row with "a".
    EXPECT_EQ(AcceptedRows(*Value(0, FilterEqual, {"a", ""}), 5), (std::set<int>{0, 1, 2, 3}));
}

// Where the model offers a column's integers, an order test against integer keys compares
// them and gives what the values give; other keys and operators read the values.
TEST_F(FilterTest, OrderTestsCompareTheModelsIntegersWhereOffered)
{
    // The largest 64-bit integer and its neighbour become the same number when turned into
    // doubles, so a comparison by way of double could not tell them apart.
    const int64_t Big = std::numeric_limits<int64_t>::max();
    Host.Columns = {{7, -3, 0, 12, Variant::FromInteger(Big), 7, Variant::FromInteger(-Big)}};
    struct TCase
    {
        TKestGridFilterValueOperator Op;
        std::vector<Variant> Keys;
        bool Compared; // through the integers
    };
    // With several keys the strictest decides: greater than {-3, 7} leaves 12 and Big, rows 3 and
    // 4; at most {12, 0} leaves -3, 0 and -Big, rows 1, 2 and 6. A single fractional key among
    // integers is enough to send the test back to the values.
    const TCase Cases[] = {
        {FilterGreater, {7}, true},
        {FilterGreaterEqual, {7}, true},
        {FilterLess, {0}, true},
        {FilterLessEqual, {-3}, true},
        {FilterGreater, {Variant::FromInteger(Big - 1)}, true},
        {FilterLess, {Variant::FromInteger(-Big + 1)}, true},
        {FilterGreater, {-3, 7}, true},
        {FilterLessEqual, {12, 0}, true},
        {FilterGreater, {}, false}, // holds for every value
        {FilterGreater, {6.5}, false},
        {FilterGreater, {7, 2.5}, false},
        {FilterEqual, {7}, false},
        {FilterNotEqual, {7}, false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << "operator " << int(Case.Op) << ", " << Case.Keys.size() << " keys");
        auto Condition = Value(0, Case.Op, Case.Keys);
        // The run without offers comes first and serves as the reference for the same condition
        // object.
        Host.OfferIntegers = false;
        const std::set<int> ByValues = AcceptedRows(*Condition, 7);
        Host.OfferIntegers = true;
        // Reset for each case, so the check below tells whether this case alone used the integers.
        Host.IntegerOffers = 0;
        EXPECT_EQ(AcceptedRows(*Condition, 7), ByValues);
        EXPECT_EQ(Host.IntegerOffers > 0, Case.Compared);
    }
    // OfferIntegers is still true from the loop. Values 7, 12, Big and 7 exceed 5, giving rows 0,
    // 3, 4 and 5.
    auto Greater = Value(0, FilterGreater, {5});
    const std::vector<int> Expected = {0, 3, 4, 5};
    std::vector<int> Rows = {0, 1, 3, 4, 5, 9}; // 9 has no cell: the pass reads values
    std::vector<uint8_t> Results;
    // Row 1 holds -3 and is dropped; row 9 cannot be read, counts as blank and orders below 5, so
    // it is dropped too.
    Greater->KeepRows(Rows, Results);
    EXPECT_EQ(Rows, Expected);
    std::vector<int> Collected;
    // Nine rows are asked for, but the column has seven; rows 7 and 8 must be treated as blanks
    // and not looked up in the offered numbers.
    Greater->CollectRows(9, Collected, Results);
    EXPECT_EQ(Collected, Expected) << "rows past the offered numbers read values";
    // The blank replaces 0, which was rejected anyway, so the accepted rows stay the same while
    // the host now refuses to offer integers.
    Host.Columns[0][2] = Variant();
    EXPECT_EQ(AcceptedRows(*Greater, 7), (std::set<int>{0, 3, 4, 5})) << "a blank value: no integers offered";
}

// Evaluates one condition again after each change, so any answer remembered for a text from an
// earlier operator, pattern set or cell would show up. Rows 0 and 2 share a text on purpose.
TEST_F(FilterTest, LikeResultsFollowChangesOfTheCondition)
{
    Host.Columns = {{"abc", "xyz", "abc", "ABC"}};
    auto Condition = Value(0, FilterLike, {"b"});
    EXPECT_EQ(AcceptedRows(*Condition, 4), (std::set<int>{0, 2}));
    Condition->SetValueOperator(FilterNotLike);
    EXPECT_EQ(AcceptedRows(*Condition, 4), (std::set<int>{1, 3}));
    Condition->AddValue("y");
    // Under NOT LIKE every pattern must be absent: "xyz" now falls to "y", and only "ABC" has
    // neither a small b nor a y.
    EXPECT_EQ(AcceptedRows(*Condition, 4), (std::set<int>{3}));
    // Clearing the values keeps the operator, so the new pattern still works as NOT LIKE and
    // rejects only "ABC".
    Condition->ClearValues();
    Condition->AddValue("^A");
    EXPECT_EQ(AcceptedRows(*Condition, 4), (std::set<int>{0, 1, 2}));
    Host.Columns[0][1] = "Ayz";
    EXPECT_EQ(AcceptedRows(*Condition, 4), (std::set<int>{0, 2})) << "a changed cell is matched afresh";
}

TEST_F(FilterTest, ValuesReadThroughBindingWhenSet)
{
    // Gives row times ten for the edit role and a blank for other roles, so a condition that asked
    // with the wrong role would find nothing.
    struct TBinding : TKestGridValueBinding
    {
        int GetColumn() const override { return 4; }
        TModelItemDataRole GetSortRole() const override { return DisplayRole; }
        bool GetValue(int Row, TModelItemDataRole Role, Variant &Value) override
        {
            Value = Role == EditRole ? Variant(Row * 10) : Variant();
            return true;
        }
    } Binding;
    auto Condition = Value(0, FilterEqual, {20});
    Condition->SetDataBinding(&Binding);
    Condition->SetModelRole(EditRole);
    // The column comes from the binding, although the condition was created for model column 0.
    EXPECT_EQ(Condition->GetModelColumn(), 4);
    // Row 2 yields 2 * 10 = 20, the value sought.
    EXPECT_EQ(AcceptedRows(*Condition, 4), (std::set<int>{2}));
    EXPECT_EQ(Host.Reads, 0);
    // Choosing a model column lets go of the binding, so the two sources never apply together.
    Condition->SetModelColumn(1);
    EXPECT_EQ(Condition->GetDataBinding(), nullptr);
}

// A binding about to be freed leaves the root at any depth and every history entry;
// conditions reading the model directly name none and stay.
TEST_F(FilterTest, RemovingABindingDropsItsConditionsAndTheGroupsItEmpties)
{
    // Two objects of one type with equal answers: only their addresses tell them apart, which is
    // what removal has to go by.
    struct TBinding : TKestGridValueBinding
    {
        int GetColumn() const override { return 1; }
        TModelItemDataRole GetSortRole() const override { return DisplayRole; }
        bool GetValue(int, TModelItemDataRole, Variant &Value) override
        {
            Value = Variant(1);
            return true;
        }
    } Gone, Kept;
    const auto Bound = [this](TKestGridValueBinding &Binding) {
        auto Condition = Value(0, FilterEqual, {1});
        Condition->SetDataBinding(&Binding);
        return Condition;
    };
    auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    Root->AddValue(Value(0, FilterEqual, {1}), FilterAnd);
    // This group holds nothing but the doomed condition, so removal must take the group away as
    // well and not leave an empty one behind.
    Root->AddGroup(FilterOr)->AddValue(Bound(Gone), FilterAnd);
    Root->AddValue(Bound(Kept), FilterAnd);
    // The filter receives a copy here because Root itself is handed over further down.
    Filter.SetCondition(Root->CloneGroup(), true);
    auto Only = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    Only->AddValue(Bound(Gone), FilterAnd);
    Filter.SetCondition(std::move(Only), true);
    Filter.SetCondition(std::move(Root), true); // history: [mixed], [gone], [mixed]
    int Changes = 0;
    // Hooked up only after the setup, so the three entries made above are not counted.
    Filter.GetHistory().OnChange = [&](TKestGridFilterHistory *) { ++Changes; };

    EXPECT_FALSE(Filter.RemoveBinding(nullptr));
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(Filter.RemoveBinding(&Gone));
    // One call raises one change, although it altered two entries and dropped a third.
    EXPECT_EQ(Changes, 1);
    ASSERT_EQ(Filter.GetCondition()->GetCount(), 2) << "the model condition and the kept binding's";
    TKestGridFilterGroupOperator Op;
    // The item that moved up to position 1 is the kept condition with its one value, not the
    // remains of the group.
    EXPECT_EQ(Filter.GetCondition()->GetCondition(1, Op)->GetConditionCount(), 1);
    TKestGridFilterHistory &History = Filter.GetHistory();
    ASSERT_EQ(History.GetCount(), 2) << "the entry of the gone binding alone went";
    // The current entry was the last of three, index 2. With the middle one gone the index moves
    // to 1 and still names the same entry.
    EXPECT_EQ(History.GetCurrentIndex(), 1);
    for (int Index : {0, 1})
        EXPECT_EQ(History.GetCondition(Index)->GetCount(), 2);
    EXPECT_FALSE(Filter.RemoveBinding(&Gone)) << "nothing left to remove";

    EXPECT_TRUE(Filter.RemoveBinding(&Kept));
    EXPECT_EQ(Filter.GetCondition()->GetCount(), 1);
}

// What remains after a removed first item means what it meant: an item that joined with
// AND NOT stays negated when it becomes the first, whose operator is ignored.
TEST_F(FilterTest, RemovingTheFirstItemKeepsTheMeaningOfTheRest)
{
    struct TBinding : TKestGridValueBinding
    {
        int GetColumn() const override { return 0; }
        TModelItemDataRole GetSortRole() const override { return DisplayRole; }
        bool GetValue(int, TModelItemDataRole, Variant &Value) override
        {
            Value = Variant(1);
            return true;
        }
    } Gone;
    // Each value occurs twice, so every expected set holds matching pairs: 1 in rows 0 and 3, 2 in
    // rows 1 and 4, 3 in rows 2 and 5.
    Host.Columns = {{1, 2, 3, 1, 2, 3}};
    using TBuild = std::function<void(TKestGridFilterGroupCondition &)>;
    struct TCase
    {
        const char *Name;
        TKestGridFilterGroupOperator Op; // joins the item after the removed one
        TBuild Item;
        std::set<int> Accepted;
    };
    // The expected sets already include the later item that excludes 2. For "NOT LIKE", rows
    // without a 2 remain: 0, 2, 3 and 5. For "NOT !=", the double negation means equal to 1, which
    // leaves 0 and 3.
    const TCase Cases[] = {
        {"AND", FilterAnd, [this](auto &G) { G.AddValue(Value(0, FilterEqual, {1}), FilterAnd); }, {0, 3}},
        {"OR", FilterOr, [this](auto &G) { G.AddValue(Value(0, FilterEqual, {1}), FilterOr); }, {0, 3}},
        {"NOT =", FilterNot, [this](auto &G) { G.AddValue(Value(0, FilterEqual, {1}), FilterNot); }, {2, 5}},
        {"NOT !=", FilterNot, [this](auto &G) { G.AddValue(Value(0, FilterNotEqual, {1}), FilterNot); }, {0, 3}},
        {"NOT LIKE", FilterNot, [this](auto &G) { G.AddValue(Value(0, FilterLike, {"2"}), FilterNot); }, {0, 2, 3, 5}},
        {"NOT >", FilterNot, [this](auto &G) { G.AddValue(Value(0, FilterGreater, {1}), FilterNot); }, {0, 3}},
        {"NOT a group", FilterNot,
         [this](auto &G) {
             // Negating the group as a whole excludes both 1 and 2 and leaves the threes; negating
             // only its first item would give another result.
             TKestGridFilterGroupCondition *Inner = G.AddGroup(FilterNot);
             Inner->AddValue(Value(0, FilterEqual, {1}), FilterAnd);
             Inner->AddValue(Value(0, FilterEqual, {2}), FilterOr);
         },
         {2, 5}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TKestGridFilterGroupCondition Root(&Filter);
        auto First = Value(0, FilterEqual, {1});
        First->SetDataBinding(&Gone);
        Root.AddValue(std::move(First), FilterAnd);
        C.Item(Root);
        Root.AddValue(Value(0, FilterEqual, {2}), FilterNot); // a later item keeps its operator
        TKestGridFilterGroupCondition Outer(&Filter); // the same one level down
        // Cloned before the removal, so the copy still contains the bound item and the removal has
        // to reach it inside a nested group.
        Outer.AddCondition(Root.CloneGroup(), FilterAnd);
        ASSERT_TRUE(Root.RemoveBinding(&Gone));
        // The case's item and the later one remain, and the former now stands first.
        ASSERT_EQ(Root.GetCount(), 2);
        EXPECT_EQ(AcceptedRows(Root, 6), C.Accepted);
        ASSERT_TRUE(Outer.RemoveBinding(&Gone));
        EXPECT_EQ(AcceptedRows(Outer, 6), C.Accepted);
    }
}

// A row whose value cannot be read is blank, also when the row before it was read, and
// whether the source copies its values or hands them out in place.
TEST_F(FilterTest, UnreadableRowsAreBlankInAPass)
{
    // Fails for odd rows without touching the output, so after row 0 the caller's variable still
    // holds 7 when row 1 fails.
    struct TCopyingBinding : TKestGridValueBinding
    {
        std::vector<Variant> Values = {7, 7, 7, 7, 7};
        int GetColumn() const override { return 0; }
        TModelItemDataRole GetSortRole() const override { return DisplayRole; }
        bool GetValue(int Row, TModelItemDataRole, Variant &Value) override
        {
            if (Row % 2 == 1)
                return false; // Value untouched
            Value = Values[size_t(Row)];
            return true;
        }
    };
    struct TInPlaceBinding : TCopyingBinding
    {
        // Even rows are served by pointer into Values, with Buffer unused; odd rows take the
        // inherited way, which the failing read above makes unreadable.
        bool GetValueRef(int Row, TModelItemDataRole Role, Variant &Buffer, const Variant *&Value) override
        {
            if (Row % 2 == 1)
                return TCopyingBinding::GetValueRef(Row, Role, Buffer, Value);
            Value = &Values[size_t(Row)];
            return true;
        }
    };
    TCopyingBinding Copying;
    TInPlaceBinding InPlace;
    // The casts give both pointers the base type, which the braced list needs to have a single
    // element type.
    for (TKestGridValueBinding *Binding : {static_cast<TKestGridValueBinding *>(&Copying),
                                           static_cast<TKestGridValueBinding *>(&InPlace)}) {
        auto Blank = Value(0, FilterEqual, {Variant()});
        Blank->SetDataBinding(Binding);
        // A pass that kept the 7 of the row before would find no blanks here, and below it would
        // accept all five rows as greater than 5.
        EXPECT_EQ(AcceptedRows(*Blank, 5), (std::set<int>{1, 3}));
        auto Greater = Value(0, FilterGreater, {5});
        Greater->SetDataBinding(Binding);
        EXPECT_EQ(AcceptedRows(*Greater, 5), (std::set<int>{0, 2, 4}));
    }
}

TEST_F(FilterTest, InvalidLikePatternIsRejectedWhenSet)
{
    auto Condition = Value(0, FilterLike, {"ok"});
    try {
        Condition->AddValue("(unclosed");
        FAIL() << "no error";
    } catch (const EFilterError &Error) {
        EXPECT_NE(std::string(Error.what()).find("Invalid LIKE pattern '(unclosed'"), std::string::npos) << Error.what();
    }
    // The rejected pattern was not stored; only "ok" is left.
    EXPECT_EQ(Condition->GetConditionCount(), 1);
    // The host has no columns in this test, so row 0 is unreadable and its blank text does not
    // contain "ok".
    EXPECT_EQ(AcceptedRows(*Condition, 1), std::set<int>()) << "still usable";
}

// A pattern that is a plain text, its regular-expression characters escaped, is searched
// as that text at any length (a regular expression of such a length does not compile); an
// invalid pattern's message quotes at most its first 64 characters.
TEST_F(FilterTest, EscapedPlainTextOfAnyLengthIsSearchedAndMessagesQuoteLittle)
{
    // Joins copies of the piece until the length is reached, then cuts to exactly that length,
    // possibly within a piece.
    const auto Repeated = [](const QString &Piece, qsizetype Length) {
        QString Text;
        while (Text.size() < Length)
            Text += Piece;
        return Text.left(Length);
    };
    // Puts a backslash before each character special to expressions, so "C++ (x)" becomes "C\+\+
    // \(x\)" and the pattern means the text itself.
    const auto Escaped = [](const QString &Text) {
        QString Pattern;
        for (const QChar C : Text)
            Pattern += (QStringView(u"\\^$.|?*+()[]{}").contains(C) ? QStringLiteral("\\") : QString()) + C;
        return Pattern;
    };
    for (const qsizetype Length : {qsizetype(1), qsizetype(64), qsizetype(32767), qsizetype(100000)})
        for (const QString &Piece : {QStringLiteral("a"), QStringLiteral("+"), QStringLiteral("C++ (x) [y]? \\d 3.5")}) {
            const QString Text = Repeated(Piece, Length);
            // Rows 0 and 2 contain the text, inside brackets and doubled. Row 1 is one character
            // too short to contain it, and empty at length 1. Row 3 checks a number, whose text
            // "5" matches none of them.
            Host.Columns = {{Variant("<" + Text + ">"), Variant(Text.left(Length - 1)), Variant(Text + Text), Variant(5)}};
            for (const auto Op : {FilterLike, FilterNotLike}) {
                std::unique_ptr<TKestGridFilterValueCondition> Condition;
                ASSERT_NO_THROW(Condition = Value(0, Op, {Escaped(Text)})) << Length;
                EXPECT_EQ(AcceptedRows(*Condition, 4), (Op == FilterLike ? std::set<int>{0, 2} : std::set<int>{1, 3}))
                    << Length << " " << Piece.toStdString();
            }
        }
    // The opening bracket is never closed, so this can be neither a valid expression nor an
    // escaped plain text.
    const QString Invalid = QStringLiteral("(") + Repeated(QStringLiteral("b"), 40000);
    auto Condition = Value(0, FilterLike, {"ok"});
    try {
        Condition->AddValue(Invalid);
        FAIL() << "no error";
    } catch (const EFilterError &Error) {
        const QString Message = QString::fromStdString(Error.what());
        // The quote holds the bracket and 63 letters, followed by dots that mark the cut, so a
        // pattern of 40,001 characters still gives a short message.
        EXPECT_TRUE(Message.startsWith("Invalid LIKE pattern '" + Invalid.left(64) + "...'")) << Error.what();
        EXPECT_LT(Message.size(), 200);
    }
}

TEST_F(FilterTest, InvalidPatternLeavesConditionsUnchanged)
{
    // Accepted as a value because equality never reads it as a pattern; it turns invalid only when
    // the operator changes to a LIKE kind.
    auto Plain = Value(0, FilterEqual, {"[a-"});
    EXPECT_THROW(Plain->SetValueOperator(FilterNotLike), EFilterError);
    // The values are checked before the new operator takes hold, so a failed switch leaves the
    // condition usable as it was.
    EXPECT_EQ(Plain->GetValueOperator(), FilterEqual);

    TKestGridFilterGroupCondition Group(&Filter);
    EXPECT_THROW(Group.AddValue(0, DisplayRole, "*", FilterLike, FilterAnd), EFilterError);
    EXPECT_EQ(Group.GetCount(), 0);

    auto Condition = Value(0, FilterEqual, {1});
    // The integer 1 and the double 1.0 are equal as variants, so the second is refused as a
    // duplicate even though their types differ.
    EXPECT_THROW(Condition->AddValue(1.0), std::invalid_argument) << "duplicate by variant equality";
    EXPECT_EQ(Condition->GetConditionCount(), 1);
}

// Conditions on a row number that count how often they run.
struct TRowCondition : TKestGridFilterCondition
{
    TRowCondition(TKestGridFilter *Filter, std::set<int> Rows, int *Calls)
        : TKestGridFilterCondition(Filter), FRows(std::move(Rows)), FCalls(Calls)
    {
    }
    // The counter goes up before the row is looked up, so a rejected row counts as a run too.
    bool IsTrue(int Row) override { return ++*FCalls, FRows.count(Row) != 0; }
    std::unique_ptr<TKestGridFilterCondition> Clone() const override
    {
        // A copy shares the pointer to the counter, so runs of a clone add to the same total.
        return std::make_unique<TRowCondition>(*this);
    }
    QString CreatePresentation() override { return "R"; }
    int GetConditionCount() const override { return 1; }
    std::set<int> FRows;
    // Not owned: the integer belongs to the test and must outlive the condition and its clones.
    int *FCalls;
};

TEST_F(FilterTest, GroupFoldsLeftToRightWithoutPrecedence)
{
    int Calls = 0;
    auto Cond = [&](std::set<int> Rows) { return std::make_unique<TRowCondition>(&Filter, std::move(Rows), &Calls); };
    {
        TKestGridFilterGroupCondition Group(&Filter); // [A (Not), B (And)] = A and B
        // The first item's operator is ignored; if NOT applied to it, row 2 would be accepted
        // instead of row 1.
        Group.AddCondition(Cond({0, 1}), FilterNot);
        Group.AddCondition(Cond({1, 2}), FilterAnd);
        EXPECT_EQ(AcceptedRows(Group, 4), (std::set<int>{1}));
    }
    {
        TKestGridFilterGroupCondition Group(&Filter); // [A, B (Or), C (And)] = (A or B) and C
        Group.AddCondition(Cond({0}), FilterAnd);
        Group.AddCondition(Cond({1}), FilterOr);
        // Folding from the left gives {0, 1} and then {1}. If AND bound tighter than OR, row 0
        // would be accepted as well.
        Group.AddCondition(Cond({1, 3}), FilterAnd);
        EXPECT_EQ(AcceptedRows(Group, 4), (std::set<int>{1}));
    }
    {
        TKestGridFilterGroupCondition Group(&Filter); // A and not B
        Group.AddCondition(Cond({0, 1}), FilterOr);
        Group.AddCondition(Cond({1}), FilterNot);
        EXPECT_EQ(AcceptedRows(Group, 3), (std::set<int>{0}));
        // The passes above have already run the conditions many times, so the count starts afresh
        // for a single row.
        Calls = 0;
        // Row 2 fails A, which settles the result, and B is skipped, so one call is counted.
        EXPECT_FALSE(Group.IsTrue(2));
        EXPECT_EQ(Calls, 1) << "AND after False is not evaluated";
    }
    {
        TKestGridFilterGroupCondition Group(&Filter);
        Group.AddCondition(Cond({0}), FilterAnd);
        Group.AddCondition(Cond({}), FilterOr);
        Calls = 0;
        EXPECT_TRUE(Group.IsTrue(0));
        EXPECT_EQ(Calls, 1) << "OR after True is not evaluated";
        Group.AddCondition(Cond({}), FilterGroupUndefined);
        // An undefined operator is an error even when the result so far is already true and no
        // further condition need run.
        EXPECT_THROW(Group.IsTrue(0), EAssertionFailure);
    }
    TKestGridFilterGroupCondition Empty(&Filter);
    EXPECT_TRUE(Empty.IsTrue(0));
    EXPECT_TRUE(Filter.validateRow(0)) << "no root accepts every row";
}

TEST_F(FilterTest, Presentation)
{
    // The empty third title makes the presentation fall back to the field name, "field2".
    Host.Titles = {"City", "Qty", ""};
    EXPECT_EQ(Filter.GetPresentation(nullptr), "<Filter is Empty>");

    auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    Root->AddValue(Value(0, FilterEqual, {"Oslo", "Rome"}), FilterAnd);
    Root->AddValue(1, DisplayRole, 5, FilterGreater, FilterAnd);
    EXPECT_EQ(Filter.GetPresentation(Root.get()), "('City' = 'Oslo' OR 'City' = 'Rome') AND 'Qty' > '5'");
    // Comes to 5 although the two items hold only three values between them: the count covers more
    // than the values.
    EXPECT_EQ(Root->GetConditionCount(), 2 + 2 + 1);

    TKestGridFilterGroupCondition *Sub = Root->AddGroup(FilterNot);
    Sub->AddValue(2, DisplayRole, Variant(), FilterEqual, FilterAnd);
    Sub->AddValue(2, DisplayRole, Variant::Null(), FilterNotEqual, FilterOr);
    // The inner group gets brackets and its joining NOT appears without an AND. Unassigned and
    // NULL values both read as blank.
    EXPECT_EQ(Filter.GetPresentation(Root.get()),
              "('City' = 'Oslo' OR 'City' = 'Rome') AND 'Qty' > '5' NOT ('field2' is Blank OR 'field2' is not Blank)");

    TKestGridFilterGroupCondition Single(&Filter); // one item: no brackets around it either
    Single.AddValue(Value(0, FilterLike, {"^O", "e$"}), FilterAnd);
    EXPECT_EQ(Filter.GetPresentation(&Single), "'City' LIKE '^O' OR 'City' LIKE 'e$'");
    const auto Ops = {std::pair{FilterLess, " < "}, {FilterLessEqual, " =< "}, {FilterGreaterEqual, " => "},
                      {FilterNotEqual, " != "}, {FilterNotLike, " !LIKE "}};
    for (const auto &[Op, Text] : Ops) {
        // A lone value needs no brackets, whether the condition stands as the root or not.
        auto Condition = Value(1, Op, {7});
        EXPECT_EQ(Filter.GetPresentation(Condition.get()), QString("'Qty'") + Text + "'7'");
    }

    std::vector<Variant> Many;
    // The number at the end keeps the texts distinct once the letters repeat after 26, as equal
    // values would be refused.
    for (int I = 0; I < 100; ++I)
        Many.push_back(QString(20, QChar('a' + I % 26)) + QString::number(I));
    auto Long = Value(0, FilterEqual, Many);
    const QString Text = Long->CreatePresentation();
    EXPECT_TRUE(Text.startsWith("('City' = '")) << "bracketed when not the root";
    EXPECT_GT(Text.size(), 1023);
    // Each value adds fewer than 40 characters here, name, quotes and " OR " included, so the text
    // may pass the limit by no more than that.
    EXPECT_LT(Text.size(), 1023 + 40) << "stops after the value that passed the limit";
    // The bracket opened at the start is not closed once the text has been cut short.
    EXPECT_FALSE(Text.endsWith(")"));

    // Without a model there are no headers to name the columns, and the result is an empty text.
    Host.Model = false;
    EXPECT_EQ(Filter.GetPresentation(Long.get()), "");
}

TEST_F(FilterTest, FilterStateNameAndCount)
{
    Host.Titles = {"City"};
    Filter.SetActive(true);
    // Setting the state it already has must not notify the host again, which the counts of one
    // below confirm.
    Filter.SetActive(true);
    Filter.SetActive(false);
    EXPECT_EQ(Host.Activated, 1);
    EXPECT_EQ(Host.Deactivated, 1);

    EXPECT_EQ(Filter.GetConditionCount(), 0);
    auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    Root->AddValue(0, DisplayRole, "Oslo", FilterEqual, FilterAnd);
    TKestGridFilterGroupCondition *Raw = Root.get();
    Filter.SetCondition(std::move(Root), false);
    EXPECT_EQ(Filter.GetConditionCount(), 1);
    EXPECT_EQ(Filter.GetName(), "'City' = 'Oslo'");
    // A second owner is made for an object the filter already holds. This works only as long as
    // SetCondition recognises its own root and keeps it; freeing the old root first would destroy
    // the new one.
    Filter.SetCondition(std::unique_ptr<TKestGridFilterGroupCondition>(Raw), false); // same root again
    EXPECT_EQ(Filter.GetCondition(), Raw);
    Raw->AddValue(0, DisplayRole, "Rome", FilterEqual, FilterOr);
    EXPECT_EQ(Filter.GetName(), "'City' = 'Oslo'") << "a stored name is not refreshed";
    // Both roots above were set with false, which keeps them out of the history.
    EXPECT_EQ(Filter.GetHistory().GetCount(), 0);
    Filter.Clear();
    EXPECT_EQ(Filter.GetCondition(), nullptr);
}

// Builds a root with a single equality, whose number serves as the entry's label in the history
// tests.
std::unique_ptr<TKestGridFilterGroupCondition> RootFor(TKestGridFilter &Filter, int Value)
{
    auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    Root->AddValue(0, DisplayRole, Value, FilterEqual, FilterAnd);
    return Root;
}

int EntryValue(const TKestGridFilterHistory &History, int Index)
{
    TKestGridFilterGroupOperator Op;
    // The cast is valid only for roots made by RootFor, whose first item is a value condition; a
    // group or another kind of condition there must not be read this way.
    auto *Condition = static_cast<TKestGridFilterValueCondition *>(History.GetCondition(Index)->GetCondition(0, Op));
    return Condition->GetValues().front().ToInteger();
}

std::vector<int> Entries(const TKestGridFilterHistory &History)
{
    std::vector<int> Values;
    for (int I = 0; I < History.GetCount(); ++I)
        Values.push_back(EntryValue(History, I));
    return Values;
}

TEST_F(FilterTest, History)
{
    TKestGridFilterHistory &History = Filter.GetHistory();
    int Changes = 0;
    History.OnChange = [&](TKestGridFilterHistory *Sender) {
        EXPECT_EQ(Sender, &History);
        ++Changes;
    };
    EXPECT_EQ(History.GetCurrentIndex(), -1);
    EXPECT_THROW(History.GetCondition(0), std::out_of_range);

    // Set on the history directly, not through the filter. Later, with a current entry, the same
    // call replaces that entry instead.
    History.SetCondition(RootFor(Filter, 0), true); // no current entry: kept as a new one
    EXPECT_EQ(Entries(History), (std::vector<int>{0}));
    EXPECT_EQ(History.GetCurrentIndex(), 0);
    // Five more roots follow the first, six in all, and entry 0 falls out, so the history holds at
    // most five.
    for (int I = 1; I <= 5; ++I)
        Filter.SetCondition(RootFor(Filter, I), true);
    EXPECT_EQ(Entries(History), (std::vector<int>{1, 2, 3, 4, 5})) << "the oldest is dropped";
    EXPECT_EQ(History.GetCurrentIndex(), 4);
    // One for the first entry and one for each of the five that followed; the step that also
    // dropped the oldest counts once.
    EXPECT_EQ(Changes, 6);
    EXPECT_NE(History.GetCondition(4), Filter.GetCondition()) << "the history holds a clone";

    // Both indexes lie just outside the range 0 to 4 and are ignored, without a refresh.
    History.SetCurrentIndex(-1);
    History.SetCurrentIndex(5);
    EXPECT_EQ(History.GetCurrentIndex(), 4);
    EXPECT_EQ(Host.Refreshed, 0);

    // Going back to an entry gives the filter a copy of it, switches the filter on and refreshes
    // the host once.
    History.SetCurrentIndex(1);
    EXPECT_EQ(History.GetCurrentIndex(), 1);
    EXPECT_TRUE(Filter.IsActive());
    EXPECT_EQ(Host.Activated, 1);
    EXPECT_EQ(Host.Refreshed, 1);
    EXPECT_NE(Filter.GetCondition(), History.GetCondition(1));
    // Entry 1 seeks the value 2, so row 0 passes and row 1 with 3 does not, which shows that the
    // root really changed.
    Host.Columns = {{2, 3}};
    EXPECT_TRUE(Filter.validateRow(0));
    EXPECT_FALSE(Filter.validateRow(1));
    EXPECT_EQ(History.GetCount(), 5) << "bringing an entry back adds none";

    History.SetCondition(RootFor(Filter, 9), true);
    // The current entry 1 is overwritten in place: its 2 becomes 9, and the entries after it stay.
    EXPECT_EQ(Entries(History), (std::vector<int>{1, 9, 3, 4, 5}));
    EXPECT_EQ(Changes, 6) << "an update raises no change";

    Filter.SetCondition(RootFor(Filter, 7), true); // a branch from entry 1
    // Adding a root while an earlier entry is current drops the entries after it: 3, 4 and 5 go,
    // then 7 is appended and becomes current.
    EXPECT_EQ(Entries(History), (std::vector<int>{1, 9, 7}));
    EXPECT_EQ(History.GetCurrentIndex(), 2);
    Filter.SetCondition(nullptr, true);
    EXPECT_EQ(History.GetCount(), 3) << "no root, no entry";
}

TEST_F(FilterTest, ModelRowsBeforeSorting)
{
    // Each value equals its row number, so the conditions below can be read as rows.
    Host.Columns = {{0, 1, 2, 3, 4, 5}};
    TKestGridFilter ModelFilter(&Host), UserFilter(&Host), FrozenFilter(&Host);
    ModelFilter.SetCondition(std::make_unique<TKestGridFilterGroupCondition>(&ModelFilter), false);
    ModelFilter.GetCondition()->AddValue(0, DisplayRole, 0, FilterNotEqual, FilterAnd);
    UserFilter.SetCondition(std::make_unique<TKestGridFilterGroupCondition>(&UserFilter), false);
    UserFilter.GetCondition()->AddValue(0, DisplayRole, 4, FilterNotEqual, FilterAnd);
    auto Frozen = std::make_unique<TKestGridFilterGroupCondition>(&FrozenFilter);
    auto Rows = std::make_unique<TKestGridFilterFrozenValueCondition>(&FrozenFilter);
    // The flag says where a row is pinned: true for the top, false for the bottom.
    Rows->AddFrozenModelRow(5, false);
    Rows->AddFrozenModelRow(1, true);
    Rows->AddFrozenModelRow(2, true);
    EXPECT_FALSE(Rows->GetFrozenPosition(5));
    // False also comes back for a row that was never frozen, so this answer alone does not tell it
    // from a row frozen at the bottom.
    EXPECT_FALSE(Rows->GetFrozenPosition(3));
    Frozen->AddCondition(std::move(Rows), FilterOr);
    FrozenFilter.SetCondition(std::move(Frozen), false);

    // Inactive filters take no part.
    TKestGridFilteredRows Result = FilterModelRows(6, -1, ModelFilter, UserFilter, FrozenFilter);
    // The filters already have roots here but are not active, so all six rows pass; the -1 means
    // that no new row is being added.
    EXPECT_EQ(Result.RecordsMap, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Result.PureRowCount, 6);
    EXPECT_TRUE(Result.FrozenRows.empty());

    ModelFilter.SetActive(true);
    UserFilter.SetActive(true);
    FrozenFilter.SetActive(true);
    Result = FilterModelRows(6, 2, ModelFilter, UserFilter, FrozenFilter);
    // Row 2 stays in the list although it was frozen at the top, because the new row is exempt
    // from freezing.
    EXPECT_EQ(Result.RecordsMap, (std::vector<int>{1, 2, 3, 5})) << "0 model-filtered, 4 user-filtered, 2 new row";
    // Six rows less row 0 give 5; row 4, which the user filter hides, still counts.
    EXPECT_EQ(Result.PureRowCount, 5) << "only the model filter lowers the row count";
    EXPECT_EQ(Result.FrozenRows, (TKestGridFrozenRows{{1, true}, {5, false}})) << "the new row is never frozen";
    EXPECT_EQ(Result.FrozenRowsTopCount, 1);
    EXPECT_EQ(Result.FrozenRowsBottomCount, 1);

    // Either filter alone, the row being added kept in its place.
    FrozenFilter.SetActive(false);
    ModelFilter.SetActive(false);
    Result = FilterModelRows(6, 4, ModelFilter, UserFilter, FrozenFilter);
    // The user filter rejects row 4, but as the new row it stays, so nothing is missing.
    EXPECT_EQ(Result.RecordsMap, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Result.PureRowCount, 6);
    Result = FilterModelRows(6, 2, ModelFilter, UserFilter, FrozenFilter);
    // With another row being added, row 4 loses its exemption and disappears from the list, while
    // the count stays at 6.
    EXPECT_EQ(Result.RecordsMap, (std::vector<int>{0, 1, 2, 3, 5}));
    EXPECT_EQ(Result.PureRowCount, 6);
    ModelFilter.SetActive(true);
    UserFilter.SetActive(false);
    Result = FilterModelRows(6, 0, ModelFilter, UserFilter, FrozenFilter);
    EXPECT_EQ(Result.RecordsMap, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Result.PureRowCount, 6) << "the new row counts although the model filter rejects it";
    Result = FilterModelRows(6, 3, ModelFilter, UserFilter, FrozenFilter);
    // Row 3 would pass anyway, so the exemption changes nothing: row 0 is rejected and lowers both
    // the list and the count to five.
    EXPECT_EQ(Result.RecordsMap, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Result.PureRowCount, 5);
}

} // namespace
