/*
 * Checks how numbers and currency amounts of a grid column are turned into cell text, edited in a
 * number box and written back to the model. The text tests call a repository or FormatFloat
 * directly. The editing tests bind a repository to column 0, store a value, open the editor, send
 * keys to the hosted box, close the editor and compare what the model then holds. Settings and the
 * stored value go in before the editor opens. The default QLocale is shared by the whole process,
 * so tests whose texts depend on it hold a TLocaleScope.
 */
#include "EditorTestSupport.h"

#include "KestFloatFormat.h"
#include "KestGridNumericEditor.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the tests of this file in one known locale, then puts the default back.
class TLocaleScope
{
public:
    explicit TLocaleScope(const QLocale &Locale) { QLocale::setDefault(Locale); }
    ~TLocaleScope() { QLocale::setDefault(FPrevious); }

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialised
    // before the constructor body runs, so this catches the old locale just before setDefault
    // replaces it.
    QLocale FPrevious;
};

TEST(NumericTextTest, ValueToTextFollowsDecimalsFormatAndCurrency)
{
    // The scope has to be a named variable that lives to the end of the test. A temporary would
    // put the old default back before the first text is made.
    TLocaleScope Locale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        Variant Value;
        int Decimals;
        const char *Format;
        bool Currency;
        const char *Prefix;
        const char *Suffix;
        QString Text;
    };
    // With an empty format, a whole value drops its decimals (5.0 at 2 decimals gives 5), while
    // 1.5 is filled up to 1.50. Halves round to even: 2.5 gives 2 and 3.5 gives 4.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so its text has to come from the
    // integer. A negative amount that rounds to zero loses its sign: -0.4 gives $0 at 0 decimals
    // but ($0.40) at 2. Null and unreadable text give an empty string, without even the prefix.
    const Case Cases[] = {
        {Variant(5.0), 2, "", false, "", "", QStringLiteral("5")},
        {Variant(5.25), 0, "", false, "", "", QStringLiteral("5")},
        {Variant(2.5), 0, "", false, "", "", QStringLiteral("2")},
        {Variant(3.5), 0, "", false, "", "", QStringLiteral("4")},
        {Variant(-2.5), 0, "", false, "", "", QStringLiteral("-2")},
        {Variant(1.5), 2, "", false, "", "", QStringLiteral("1.50")},
        {Variant(1234.5), 2, "", false, "", "", QStringLiteral("1234.50")},
        {Variant(1.5), 2, "0.000", false, "", "", QStringLiteral("1.500")},
        {Variant(1.5), 2, "", true, "", "", QStringLiteral("$1.50")},
        {Variant(1.5), 2, "", true, "<", ">", QStringLiteral("<$1.50>")},
        {Variant(7), 0, "", false, "No. ", " pcs", QStringLiteral("No. 7 pcs")},
        // Beyond the 64-bit whole numbers: the column's precision, in exponent form.
        {Variant(1e20), 0, "", false, "", "", QStringLiteral("1E+20")},
        {Variant(9007199254740993LL), 0, "", false, "", "", QStringLiteral("9007199254740993")},
        {Variant(-9007199254740993LL), 2, "", false, "", "", QStringLiteral("-9007199254740993")},
        {Variant(-0.4), 0, "", true, "", "", QStringLiteral("$0")},
        {Variant(-0.004), 2, "", true, "", "", QStringLiteral("$0.00")},
        {Variant(-0.4), 2, "", true, "", "", QStringLiteral("($0.40)")},
        {Variant("12"), 0, "", false, "", "", QStringLiteral("12")},
        {Variant("twelve"), 0, "", false, "", "", QString()},
        {Variant::Null(), 2, "", false, "x", "", QString()},
        {Variant(), 0, "", false, "", "", QString()},
    };
    for (const Case &C : Cases) {
        TKestGridNumericEditorRepository Repository;
        Repository.SetDecimals(C.Decimals);
        Repository.SetFormat(QString::fromUtf8(C.Format));
        Repository.SetCurrency(C.Currency);
        Repository.SetPrefix(QString::fromUtf8(C.Prefix));
        Repository.SetSuffix(QString::fromUtf8(C.Suffix));
        // Walking the array by reference lets the address of the case give its index, which names
        // the failing row.
        EXPECT_EQ(Repository.ValueToText(C.Value), C.Text) << "case " << (&C - Cases);
    }
}

TEST(NumericTextTest, TheFixedFormatUsesTheLocaleSeparator)
{
    TLocaleScope Locale(QLocale(QLocale::German, QLocale::Germany));
    TKestGridNumericEditorRepository Repository;
    Repository.SetDecimals(2);
    EXPECT_EQ(Repository.ValueToText(Variant(1.5)), QStringLiteral("1,50"));
    // The precision counts significant digits, not decimals: 3.14159 at three of them is 3,14.
    Repository.SetPrecision(3);
    EXPECT_EQ(Repository.ValueToText(Variant(3.14159)), QStringLiteral("3,14"));
}

TEST(FloatFormatTest, FormatsAsTheirPlaceholdersSay)
{
    // FormatFloat gets its locale as an argument, so this test leaves the process default alone.
    const QLocale Locale(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        const char *Format;
        double Value;
        const char *Text;
    };
    // A 0 forces a digit and a # shows one where it is needed: 0.5 under #.## has no leading zero,
    // and 2.0 under 0.## loses its separator too. Quoted text is copied as it stands. Semicolons
    // split sections for positive, negative and zero. The negative section gets no minus of its
    // own, so -4.5 becomes (4.50). The zero section also takes 0.001, which rounds to 0.00, and
    // -0.2 under 0 gives 0 without a sign.
    const Case Cases[] = {
        {"0.00", 1.5, "1.50"},
        {"#.##", 0.5, ".5"},
        {"0.##", 2.0, "2"},
        {"0.0#", 2.345, "2.35"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"000", 7, "007"},
        {"\"EUR \"0.00", 3.5, "EUR 3.50"},
        {"0.0 'kg'", 12.26, "12.3 kg"},
        {"0.00;(0.00)", -4.5, "(4.50)"},
        {"0.00", -4.5, "-4.50"},
        {"0.00;(0.00);\"zero\"", 0.001, "zero"},
        {"0", -0.2, "0"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(C.Format), C.Value, Locale), QString::fromUtf8(C.Text)) << C.Format;
}

TEST(NumberBoxTest, AnEmptyTextBecomesZero)
{
    TKestGridNumberBox Box;
    Box.setDecimals(0);
    // Start from a value other than zero, so that the 0 below can come from nothing but the
    // emptied text.
    Box.setValue(5);
    Box.SetText(QString());
    EXPECT_EQ(Box.Text(), QStringLiteral("0"));
    EXPECT_EQ(Box.value(), 0.0);
}

// Fixture with one numeric column. A test changes Settings() first and opens the editor
// afterwards, then reaches the box through Box().
class NumericEditorTest : public ::testing::Test
{
protected:
    // The static cast holds because Bind below puts a TKestGridNumericEditorRepository into column
    // 0. Binding another kind of repository there would make it undefined behaviour.
    TKestGridNumericEditorRepository &Settings() { return static_cast<TKestGridNumericEditorRepository &>(Grid.Repository(0)); }
    // Looks the widget up on each call instead of keeping a pointer. The result is null when
    // nothing is hosted or the hosted widget is of another kind, hence the ASSERT_NE on it in the
    // tests.
    TKestGridNumberBox *Box() const { return dynamic_cast<TKestGridNumberBox *>(Cell.Hosted); }

    TEditorGrid Grid;
    // Has to stay below Grid: members are initialised in the order they are declared, and this
    // reference is obtained from Grid.
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridNumericEditorRepository>());
};

TEST_F(NumericEditorTest, TheBoxTakesTheSettingsAndTypedNumbersReachTheModel)
{
    Settings().SetRange(-10, 500);
    Settings().SetSingleStep(5);
    Settings().SetAlignment(taRightJustify);
    Grid.Model().SetCell(0, 0, Variant(12));
    TKestGridEditor *Editor = Grid.Open();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->decimals(), 0);
    EXPECT_EQ(Box()->minimum(), -10.0);
    EXPECT_EQ(Box()->maximum(), 500.0);
    EXPECT_EQ(Box()->singleStep(), 5.0);
    EXPECT_EQ(Box()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(Box()->value(), 12.0);

    // One step is the single step of 5 set above, so 12 becomes 17, well inside the range of -10
    // to 500.
    Box()->stepBy(1);
    EXPECT_EQ(Editor->GetEditingValue(), Variant(17));
    EXPECT_EQ(Editor->GetEditingValue().Type(), TVarType::varInteger); // whole numbers stay integers
    EXPECT_TRUE(Grid.View().CloseEditor());
    // Comparing with Variant(17) succeeds for varInteger in the editor and for varInt64 in the
    // model, so equality says nothing about the type. That is why Type() has a check of its own.
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant(17));
    EXPECT_EQ(Grid.ModelValue(0, 0).Type(), TVarType::varInt64); // the column's whole numbers
}

TEST_F(NumericEditorTest, TypingIntoTheBoxEditsTheValue)
{
    Settings().SetDecimals(2);
    TKestGridEditor *Editor = Grid.Open();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->decimals(), 2);
    QLineEdit *Line = Box()->LineEdit();
    // Without the selection the keys would be added to the text already in the box instead of
    // replacing it.
    Line->selectAll();
    QTest::keyClicks(Line, QStringLiteral("3.25"));
    EXPECT_EQ(Editor->GetEditingValue(), Variant(3.25));
    EXPECT_TRUE(Editor->IsContextModified());

    // Clearing the text is a 0, not a refusal.
    Line->selectAll();
    QTest::keyClick(Line, Qt::Key_Delete);
    EXPECT_EQ(Editor->GetEditingValue(), Variant(0.0));
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant(0));
}

} // namespace

namespace {

// Edit mode shows the stored value exactly, and what is typed is stored exactly, for every
// value of the column's type: 64-bit whole numbers, doubles.
TEST(NumericExactTest, EditModeShowsTheStoredValueAndStoresWhatIsTyped)
{
    TLocaleScope Locale(QLocale::c());
    struct Case
    {
        int Decimals;
        Variant Stored;
        const char *Shown;
        const char *Typed;
        Variant Expected;
    };
    // The smallest positive whole number a double cannot hold. Any detour through double on the
    // way in or out would turn it into a neighbour.
    const int64_t Big = 9007199254740993LL; // 2^53 + 1
    // The column's decimals decide the shown form: a stored 5e15 is written out in full at 0
    // decimals and as 5e+15 at 2. They do not cut digits, so 1.2345 is shown whole in a column
    // with 2 decimals. Exponent text may also be typed into a whole-number column, where 5e15 is
    // stored as the integer 5000000000000000.
    const Case Cases[] = {
        {0, Variant(9.3e14), "930000000000000", "930000000000001", Variant(int64_t(930000000000001LL))},
        {0, Variant(5e15), "5000000000000000", "-5000000000000000", Variant(int64_t(-5000000000000000LL))},
        {0, Variant(Big), "9007199254740993", "9007199254740995", Variant(Big + 2)},
        {0, Variant(std::numeric_limits<int64_t>::max()), "9223372036854775807", "-9223372036854775808",
         Variant(std::numeric_limits<int64_t>::min())},
        {0, Variant(12), "12", "5e15", Variant(int64_t(5000000000000000LL))},
        {2, Variant(0.1 + 0.2), "0.30000000000000004", "0.1", Variant(0.1)},
        {2, Variant(1.2345), "1.2345", "1e300", Variant(1e300)},
        {2, Variant(5e15), "5e+15", "922337203685477.75", Variant(922337203685477.75)},
        {5, Variant(-2.5e-7), "-2.5e-07", "123456789.123456789", Variant(123456789.123456789)},
        {2, Variant(1e-300), "1e-300", "5e-324", Variant(5e-324)},
        {2, Variant(1.5), "1.5", "1e-300", Variant(1e-300)},
    };
    for (const Case &C : Cases) {
        const std::string Name = "case " + std::to_string(&C - Cases);
        TEditorGrid Grid;
        auto Owned = std::make_unique<TKestGridNumericEditorRepository>();
        // Done before the move, because Bind takes over the pointer and Owned is empty afterwards.
        Owned->SetDecimals(C.Decimals);
        TEditorCell &Cell = Grid.Bind(0, std::move(Owned));
        Grid.Model().SetCell(0, 0, C.Stored);
        TKestGridEditor *Editor = Grid.Open();
        auto *Box = dynamic_cast<TKestGridNumberBox *>(Cell.Hosted);
        ASSERT_NE(Box, nullptr) << Name;
        EXPECT_EQ(Box->Text(), QString::fromUtf8(C.Shown)) << Name;
        // Showing the value must not count as an edit, even where its text has more digits than
        // the column's decimals.
        EXPECT_FALSE(Editor->IsContextModified()) << Name;

        Box->LineEdit()->selectAll();
        QTest::keyClicks(Box->LineEdit(), QString::fromUtf8(C.Typed));
        ASSERT_TRUE(Grid.View().CloseEditor()) << Name;
        const Variant Stored = Grid.ModelValue(0, 0);
        EXPECT_EQ(Stored, C.Expected) << Name << ": " << Stored.ToString().toStdString();
        // The equality above does not tell 5 from 5.0, so the kind is checked too: an integer at 0
        // decimals, a float in a column with decimals for the fractions and exponent texts typed
        // here.
        EXPECT_EQ(Stored.IsInteger(), C.Decimals < 1) << Name;
    }
}

// A whole number stays exact and whole in a whole-number column and in one with decimals:
// shown with every digit, stepped by whole steps that stop at the 64-bit bounds, and a
// whole number typed over it is stored as one.
TEST(NumericExactTest, WholeNumbersStayExactAndWholeInEveryNumberEditor)
{
    TLocaleScope Locale(QLocale::c());
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    constexpr int64_t Min = std::numeric_limits<int64_t>::min();
    // Values at and next to both 64-bit bounds, where a step has to stop early, and 2^53 + 1 with
    // either sign, where arithmetic in double would lose the last digit.
    const int64_t Stored[] = {Min, Min + 1, Min + 5, -9007199254740993LL, 0, 9007199254740993LL, Max - 5, Max - 1, Max};
    struct Key
    {
        Qt::Key Code;
        int Steps;
    };
    // The arrow keys move by one step and the page keys by ten. With no step set on the
    // repository, one step is 1.
    const Key Keys[] = {{Qt::Key_Up, 1}, {Qt::Key_Down, -1}, {Qt::Key_PageUp, 10}, {Qt::Key_PageDown, -10}};
    for (const int Decimals : {0, 2})
        for (const int64_t Value : Stored)
            for (const Key &K : Keys) {
                const std::string Name = std::to_string(Decimals) + " decimals, " + std::to_string(Value) + ", " +
                                         std::to_string(K.Steps) + " steps";
                // Each combination of decimals, value and key gets a new grid, so nothing is left
                // over from the one before.
                TEditorGrid Grid;
                auto Owned = std::make_unique<TKestGridNumericEditorRepository>();
                Owned->SetDecimals(Decimals);
                TEditorCell &Cell = Grid.Bind(0, std::move(Owned));
                Grid.Model().SetCell(0, 0, Variant(static_cast<long long>(Value)));
                ASSERT_NE(Grid.Open(), nullptr) << Name;
                auto *Box = dynamic_cast<TKestGridNumberBox *>(Cell.Hosted);
                ASSERT_NE(Box, nullptr) << Name;
                EXPECT_EQ(Box->Text(), QString::number(Value)) << Name;
                QTest::keyClick(Box->LineEdit(), K.Code);
                ASSERT_TRUE(Grid.View().CloseEditor()) << Name;
                // The sum is made in 128 bits because it can leave the 64-bit range before it is
                // clamped. For example, Max - 5 and PageUp give Max + 5, which is clamped to Max;
                // in int64_t that addition would overflow.
                const __int128 Wanted = std::clamp<__int128>(__int128(Value) + K.Steps, Min, Max);
                const Variant Result = Grid.ModelValue(0, 0);
                // Read as an integer rather than as a double, which could not show an error of 1
                // at this size.
                int64_t Whole = 0;
                ASSERT_TRUE(Result.ReadInteger(Whole)) << Name << ": " << Variant::TypeName(Result.Type());
                EXPECT_EQ(Whole, int64_t(Wanted)) << Name;
            }

    // Typed over a whole number in a column with decimals: a whole number stays one, a
    // fraction is a fraction.
    const struct
    {
        const char *Typed;
        Variant Expected;
    } Typed[] = {{"9223372036854775807", Variant(static_cast<long long>(Max))},
                 {"-9223372036854775808", Variant(static_cast<long long>(Min))},
                 {"9007199254740993", Variant(9007199254740993LL)},
                 {"2.5", Variant(2.5)}};
    for (const auto &T : Typed) {
        TEditorGrid Grid;
        auto Owned = std::make_unique<TKestGridNumericEditorRepository>();
        Owned->SetDecimals(2);
        TEditorCell &Cell = Grid.Bind(0, std::move(Owned));
        Grid.Model().SetCell(0, 0, Variant(static_cast<long long>(Min)));
        ASSERT_NE(Grid.Open(), nullptr);
        auto *Box = dynamic_cast<TKestGridNumberBox *>(Cell.Hosted);
        Box->LineEdit()->selectAll();
        QTest::keyClicks(Box->LineEdit(), QString::fromUtf8(T.Typed));
        ASSERT_TRUE(Grid.View().CloseEditor()) << T.Typed;
        const Variant Result = Grid.ModelValue(0, 0);
        // Both halves are needed: equality compares the number, IsInteger its kind. A whole number
        // stored as a double could pass the first and fail the second.
        EXPECT_TRUE(Result == T.Expected && Result.IsInteger() == T.Expected.IsInteger())
            << T.Typed << " became " << Variant::TypeName(Result.Type()) << " " << Result.ToString().toStdString();
    }
}

// Opened by Enter or by a typed character, the box selects its whole value, so that what
// is typed replaces it.
TEST(NumericExactTest, TheOpenedBoxSelectsItsValue)
{
    // The policy is passed to ShowEditor directly, since the way of opening is what is tested
    // here.
    for (const auto &Policy : {TKestGridEditorActivationPolicy{eaActivateByEnter},
                               TKestGridEditorActivationPolicy{eaActivateByKeyPress}}) {
        TEditorGrid Grid;
        TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridNumericEditorRepository>());
        Grid.Model().SetCell(0, 0, Variant(99));
        ASSERT_TRUE(Grid.View().ShowEditor(Policy));
        auto *Box = dynamic_cast<TKestGridNumberBox *>(Cell.Hosted);
        ASSERT_NE(Box, nullptr);
        EXPECT_EQ(Box->LineEdit()->selectedText(), QStringLiteral("99"));
        // If the value were not selected, the 7 would join the old digits and the model would get
        // 997 or 799.
        QTest::keyClicks(Box->LineEdit(), QStringLiteral("7"));
        ASSERT_TRUE(Grid.View().CloseEditor());
        EXPECT_EQ(Grid.ModelValue(0, 0), Variant(7));
    }
}

} // namespace

namespace {

// Edit mode shows a double as the shortest text that reads back as it, in exponent form
// where that is shorter: never 1e-300 as 302 characters.
TEST(NumericExactTest, ADoubleShowsItsShortestTextFixedOrWithAnExponent)
{
    TLocaleScope Locale(QLocale::c());
    struct Case
    {
        double Value;
        const char *Text;
    };
    // The shorter form wins and a tie goes to the fixed one. 1000 has 4 characters against 5 for
    // 1e+03 and stays fixed; 100000 has 6 against 5 and becomes 1e+05. 0.001 and 1e-03 both have
    // 5, so 0.001 stays, while 0.0001 becomes 1e-04.
    const Case Cases[] = {
        {1e-300, "1e-300"},   {5e-324, "5e-324"},  {-1e-300, "-1e-300"}, {1e300, "1e+300"},
        {1.7976931348623157e308, "1.7976931348623157e+308"}, {0.1, "0.1"}, {0.001, "0.001"},
        {0.0001, "1e-04"},    {1e-5, "1e-05"},     {123456.789, "123456.789"}, {1e20, "1e+20"},
        {1000, "1000"},       {100000, "1e+05"},   {0.1 + 0.2, "0.30000000000000004"}, {-2.5, "-2.5"},
    };
    TKestGridNumberBox Box;
    Box.setDecimals(2);
    // Opens the range to every finite double, so that no case, the largest double included, lies
    // outside the bounds of the box.
    Box.setMinimum(-std::numeric_limits<double>::max());
    Box.setMaximum(std::numeric_limits<double>::max());
    for (const Case &C : Cases) {
        Box.SetNumber(Variant(C.Value));
        EXPECT_EQ(Box.Text(), QString::fromUtf8(C.Text)) << C.Text;
    }
    // Any double: the text is no longer than either form and reads back as the same double.
    std::mt19937_64 Random(5);
    for (int I = 0; I < 5000; ++I) {
        // Random bit patterns spread over all exponents, very small and very large, which evenly
        // drawn numbers would hardly reach. Patterns that are an infinity or a NaN are skipped
        // below.
        const uint64_t Bits = Random();
        double X = 0;
        std::memcpy(&X, &Bits, sizeof X);
        if (!std::isfinite(X))
            continue;
        Box.SetNumber(Variant(X));
        const QString Text = Box.Text();
        const QLocale C = QLocale::c();
        ASSERT_LE(Text.size(), C.toString(X, 'f', QLocale::FloatingPointShortest).size()) << Text.toStdString();
        ASSERT_LE(Text.size(), C.toString(X, 'e', QLocale::FloatingPointShortest).size()) << Text.toStdString();
        // Puts another number in between, so that the value read back must come from the text and
        // not from the SetNumber call above.
        Box.SetNumber(Variant(0.5));
        Box.SetText(Text);
        const double Read = Box.Number().ToDouble();
        // The sign bit is compared as well, because == takes -0.0 and 0.0 for equal.
        ASSERT_TRUE(Read == X && std::signbit(Read) == std::signbit(X)) << Text.toStdString();
    }
}

// A currency amount is shown and edited from its integer: the cell, the number box and
// what is typed hold every one of its digits, and what is typed over an amount is stored
// as an amount.
class CurrencyEditorTest : public ::testing::Test
{
protected:
    // Runs after all the members are initialised, so the column is already bound when Settings()
    // is used.
    CurrencyEditorTest()
    {
        Settings().SetDecimals(4);
        Settings().SetCurrency(true);
    }
    TKestGridNumericEditorRepository &Settings() { return static_cast<TKestGridNumericEditorRepository &>(Grid.Repository(0)); }
    TKestGridNumberBox *Box() const { return dynamic_cast<TKestGridNumberBox *>(Cell.Hosted); }

    // Declared first, so the locale is set before the grid is built and put back after the grid is
    // gone.
    TLocaleScope Locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridNumericEditorRepository>());
};

// The extremes of an amount, counted in 10,000ths: the largest is 922337203685477.5807 and the
// smallest -922337203685477.5808.
constexpr int64_t MaxScaled = std::numeric_limits<int64_t>::max();
constexpr int64_t MinScaled = std::numeric_limits<int64_t>::min();

TEST_F(CurrencyEditorTest, TheCellShowsEveryDigitOfTheAmount)
{
    struct Case
    {
        int64_t Scaled;
        int Decimals;
        const char *Text;
    };
    // 9007199254740993 and 9007199254740992 collapse into one double, so their differing last
    // digits show that the text is made from the integer. -40 is -0.0040, which rounds to zero at
    // 2 decimals and so gets no parentheses.
    const Case Cases[] = {
        {12345678901234567, 4, "$1,234,567,890,123.4567"},
        {9007199254740993, 4, "$900,719,925,474.0993"},
        {9007199254740992, 4, "$900,719,925,474.0992"},
        {MaxScaled, 4, "$922,337,203,685,477.5807"},
        {MinScaled, 4, "($922,337,203,685,477.5808)"},
        {MaxScaled, 2, "$922,337,203,685,477.58"},
        {12345678901234565, 3, "$1,234,567,890,123.456"}, // .4565: halves to even
        {1, 4, "$0.0001"},
        {-40, 2, "$0.00"},
    };
    for (const Case &C : Cases) {
        Settings().SetDecimals(C.Decimals);
        EXPECT_EQ(Settings().ValueToText(Variant(TCurrency{C.Scaled})), C.Text) << C.Scaled;
    }
    // Values of other kinds are converted to an amount first; beyond its range, as they are.
    Settings().SetDecimals(2);
    EXPECT_EQ(Settings().ValueToText(Variant(1.5)), "$1.50");
    // As an amount the text is exactly 12.3450, a true half at 2 decimals, and goes to the even
    // 12.34.
    EXPECT_EQ(Settings().ValueToText(Variant("12.345")), "$12.34");
    // 1e20 is far above the largest amount of about 9.2e14, so it is formatted as the double it
    // is, still with the currency sign and groups.
    EXPECT_EQ(Settings().ValueToText(Variant(1e20)), "$100,000,000,000,000,000,000.00");
    EXPECT_EQ(Settings().ValueToText(Variant("twelve")), "");
    EXPECT_EQ(Settings().ValueToText(Variant::Null()), "");
}

TEST_F(CurrencyEditorTest, EditModeShowsTheAmountAndTypedAmountsAreStoredAsAmounts)
{
    std::vector<int64_t> Amounts = {12345678901234567, 9007199254740993, 9007199254740992, MaxScaled, MinScaled, 1, 0};
    std::mt19937_64 Random(4);
    // Every 64-bit pattern is a valid amount, so random bits can be used unfiltered.
    for (int I = 0; I < 40; ++I)
        Amounts.push_back(int64_t(Random()));
    for (const int64_t Stored : Amounts) {
        Grid.Model().SetCell(0, 0, Variant(TCurrency{Stored}));
        TKestGridEditor *Editor = Grid.Open();
        ASSERT_NE(Box(), nullptr);
        // The box shows the plain amount, without the currency sign and groups that the cell text
        // has.
        EXPECT_EQ(Box()->Text(), TCurrency{Stored}.ToString()) << Stored;
        EXPECT_EQ(Editor->GetEditingValue().Type(), TVarType::varCurrency) << Stored;
        EXPECT_FALSE(Editor->IsContextModified()) << Stored;
        ASSERT_TRUE(Grid.View().CloseEditor());
        EXPECT_EQ(Grid.ModelValue(0, 0).ToCurrency().Scaled, Stored) << "an untouched amount stays";
    }
    // Typed over an amount, over a null and into a new value: an amount, exactly.
    struct Case
    {
        Variant Before;
        const char *Typed;
        int64_t Scaled;
    };
    // Scaled is the typed amount times 10,000: 1.5e3 is 1500 and is stored as 15000000. In 0.12345
    // the key for the last 5 has no effect, which leaves 0.1234 and so 1234.
    const Case Cases[] = {
        {Variant(TCurrency{50000}), "9876543210.9876", 98765432109876},
        {Variant(TCurrency{50000}), "0.0001", 1},
        {Variant(TCurrency{5000}), "922337203685477.5807", MaxScaled},
        {Variant(TCurrency{5000}), "-922337203685477.5808", MinScaled},
        {Variant(TCurrency{5000}), "1234567890123.4567", 12345678901234567},
        {Variant(TCurrency{5000}), "900719925474.0993", 9007199254740993},
        {Variant(TCurrency{5000}), "1.5e3", 15000000},
        {Variant(TCurrency{5000}), "0.12345", 1234}, // a fifth decimal is refused as typed
        {Variant(0.5), "0.0001", 1},                 // a double of a currency column becomes an amount
        {Variant::Null(), "0.0001", 1},
    };
    for (const Case &C : Cases) {
        Grid.Model().SetCell(0, 0, C.Before);
        TKestGridEditor *Editor = Grid.Open();
        ASSERT_NE(Box(), nullptr);
        Box()->LineEdit()->selectAll();
        QTest::keyClicks(Box()->LineEdit(), QString::fromUtf8(C.Typed));
        // The type follows the column's currency setting, not the value that was there: rows that
        // start from a double or a null give an amount as well.
        EXPECT_EQ(Editor->GetEditingValue().Type(), TVarType::varCurrency) << C.Typed;
        ASSERT_TRUE(Grid.View().CloseEditor()) << C.Typed;
        const Variant Stored = Grid.ModelValue(0, 0);
        EXPECT_EQ(Stored.Type(), TVarType::varCurrency) << C.Typed;
        EXPECT_EQ(Stored.ToCurrency().Scaled, C.Scaled) << C.Typed;
    }
}

// Steps and the range bound an amount in 10,000ths, exactly up to the extremes.
TEST(CurrencyNumberBoxTest, StepsAndBoundsKeepAnAmountExact)
{
    TLocaleScope Locale(QLocale::c());
    TKestGridNumberBox Box;
    Box.setDecimals(4);
    Box.setMinimum(-TKestGridNumericEditorRepository::LargestCurrency);
    Box.setMaximum(TKestGridNumericEditorRepository::LargestCurrency);
    Box.setSingleStep(1);
    // Three whole units below the largest amount, since one unit is 10,000. The first step leaves
    // two units of room, so the five steps after it are cut short at the bound.
    Box.SetNumber(Variant(TCurrency{MaxScaled - 30000}));
    Box.stepBy(1);
    EXPECT_EQ(Box.Number().ToCurrency().Scaled, MaxScaled - 20000);
    Box.stepBy(5);
    EXPECT_EQ(Box.Number().ToCurrency().Scaled, MaxScaled) << "stops at the largest amount";
    EXPECT_EQ(Box.Text(), "922337203685477.5807");
    Box.SetNumber(Variant(TCurrency{MinScaled + 1}));
    // There is room for just one 10,000th here, so a full step of one unit is shortened to land on
    // the smallest amount.
    Box.stepBy(-1);
    EXPECT_EQ(Box.Number().ToCurrency().Scaled, MinScaled);
    Box.SetNumber(Variant(TCurrency{12345678901234567}));
    // 12345678901234567 lies above 2^53, where doubles no longer reach every integer, so the
    // expected last digit 7 survives only in integer arithmetic.
    Box.stepBy(-1);
    EXPECT_EQ(Box.Number().ToCurrency().Scaled, 12345678901224567);
    Box.setMaximum(500);
    QString Above = QStringLiteral("600.0001");
    // fixup changes the string it is given, and a text above the maximum is replaced by the
    // maximum.
    Box.fixup(Above);
    EXPECT_EQ(Above, "500");
}

} // namespace

namespace {

// A value a whole-number box cannot hold (a double beyond the 64-bit whole numbers, an
// infinity) stays as it is: no step puts a bound in its place, and nothing is written.
// The cell shows such a number in exponent form, as a column of that precision gives it.
TEST(NumericExactTest, AValueTheBoxCannotHoldIsNeverReplacedByABound)
{
    TLocaleScope Locale(QLocale::c());
    constexpr double Largest = std::numeric_limits<double>::max();
    // The keys step the first four values towards the 64-bit range, where a clamp would put a
    // bound in their place. 1e19 lies just above that range, whose upper end is about 9.22e18, and
    // is stepped away from it. The largest double is shown with 15 significant digits, so its cell
    // text is rounded while the stored value has to stay exact.
    const struct
    {
        double Stored;
        Qt::Key Key;
        const char *Shown;
    } Cases[] = {
        {1e308, Qt::Key_Down, "1e+308"},
        {Largest, Qt::Key_Down, "1.79769313486232e+308"},
        {-Largest, Qt::Key_Up, "-1.79769313486232e+308"},
        {std::numeric_limits<double>::infinity(), Qt::Key_Down, "inf"},
        {1e19, Qt::Key_Up, "1e+19"},
    };
    for (const auto &C : Cases) {
        const std::string Name = std::to_string(C.Stored);
        TEditorGrid Grid;
        Grid.Widget().show();
        TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridNumericEditorRepository>());
        EXPECT_EQ(Grid.Repository(0).ValueToText(Variant(C.Stored)), QString::fromLatin1(C.Shown)) << Name;
        Grid.Model().SetCell(0, 0, Variant(C.Stored));
        TKestGridEditor *Editor = Grid.Open();
        auto *Box = dynamic_cast<TKestGridNumberBox *>(Cell.Hosted);
        ASSERT_NE(Box, nullptr) << Name;
        QTest::keyClick(Box, C.Key);
        EXPECT_FALSE(Editor->IsContextModified()) << Name;
        ASSERT_TRUE(Grid.View().CloseEditor()) << Name;
        const Variant Stored = Grid.ModelValue(0, 0);
        // Checks the kind along with the number, so a value turned into an integer on closing
        // would fail. The comparison also holds for infinity, which equals itself.
        EXPECT_TRUE(Stored.IsFloat() && Stored.ToDouble() == C.Stored) << Name << " stored " << Stored.ToString().toStdString();
    }
}

} // namespace
