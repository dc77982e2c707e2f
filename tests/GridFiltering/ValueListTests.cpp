// The column filter popup's value list over columns of one kind and of mixed kinds:
// numbers in their exact order at the limits of their types, random columns against an
// exact sort, the list of a column of one kind against the list the same values give
// among values of another kind, and typed reads in chunks against reads value by value.

#include "FilterTestSupport.h"
#include "GridModel/ExactNumbers.h"

#include "KestDateTime.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <typeinfo>

namespace ValueListCases {

constexpr long long Min = std::numeric_limits<long long>::min(), Max = std::numeric_limits<long long>::max();

Variant Currency(int64_t Scaled)
{
    return Variant(TCurrency{Scaled});
}

Variant Int64(long long Value)
{
    return Variant(Value);
}

// A memory model whose columns also answer the typed reads, chunk by chunk, as the
// dataset model does: integers when every row of the chunk holds one, texts likewise.
class TTypedReadsModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;

    bool ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &, TModelItemDataRole,
                            std::span<int64_t> Values) override
    {
        for (size_t I = 0; I < Rows.size(); ++I)
            if (!RowValues(Rows[I])[size_t(Column)].ReadInteger(Values[I]))
                return false;
        ++TypedReads;
        return true;
    }
    bool ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &, TModelItemDataRole,
                         std::span<const QString *> Texts) override
    {
        for (size_t I = 0; I < Rows.size(); ++I)
            if (!(Texts[I] = RowValues(Rows[I])[size_t(Column)].StringIf()))
                return false;
        ++TypedReads;
        return true;
    }
    int TypedReads = 0;
};

std::vector<TMemoryTestModel::TRow> Column(const std::vector<Variant> &Values)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (const Variant &Value : Values)
        Rows.push_back({Value});
    return Rows;
}

class ValueList : public ::testing::Test
{
protected:
    // The list of a one-column grid holding Values, through Model when given.
    std::unique_ptr<TKestGridFilterValueModel> List(const std::vector<Variant> &Values, bool TypedReads = false)
    {
        Grid.View().SetModel(nullptr);
        Model = TypedReads ? std::make_unique<TTypedReadsModel>(1, Column(Values))
                           : std::make_unique<TMemoryTestModel>(1, Column(Values));
        Grid.View().SetModel(Model.get());
        return CreateColumnValueModel(Grid.Column(0));
    }
    ~ValueList() override { Grid.View().SetModel(nullptr); }

    TFilterTestGrid Grid{1, {}};
    std::unique_ptr<TMemoryTestModel> Model;
};

std::vector<Variant> ListedValues(const TKestGridFilterValueModel &List)
{
    std::vector<Variant> Result;
    for (size_t Row = 0; Row < List.Count(); ++Row)
        Result.push_back(List.Value(Row));
    return Result;
}

// The listed order of numbers, as written out by hand.
TEST_F(ValueList, NumbersAreListedByTheirExactValueAtTheLimitsOfTheirTypes)
{
    struct TCase
    {
        const char *Name;
        std::vector<Variant> Values;
        std::vector<QString> Expected;
    };
    const TCase Cases[] = {
        {"int64 ends",
         {Int64(Min + 1), Int64(Max), Int64(Min), Int64(Max - 1)},
         {"-9223372036854775808", "-9223372036854775807", "9223372036854775806", "9223372036854775807"}},
        {"beyond 2^53",
         {Int64(-9007199254740992), Int64(9007199254740993), Int64(-9007199254740993), Int64(9007199254740992)},
         {"-9007199254740993", "-9007199254740992", "9007199254740992", "9007199254740993"}},
        {"currency ends",
         {Currency(Min + 1), Currency(Max), Currency(Min), Currency(Max - 1)},
         {"-922337203685477.5808", "-922337203685477.5807", "922337203685477.5806", "922337203685477.5807"}},
        {"doubles", {Variant(1e300), Variant(-2.5), Variant(-1e300), Variant(0.1)}, {"-1E300", "-2.5", "0.1", "1E300"}},
        {"int64 beside doubles (mixed kinds)",
         {Int64(9007199254740993), Variant(9007199254740994.0), Int64(-9007199254740993), Variant(0.5), Int64(Min)},
         {"-9223372036854775808", "-9007199254740993", "0.5", "9007199254740993", "9.007199254740994E15"}},
        {"currency beside integers and doubles (mixed kinds)",
         {Currency(Max), Int64(922337203685477), Variant(922337203685477.625), Currency(-1), Variant(-0.0001),
          Int64(Max)},
         {"-0.0001", "922337203685477", "922337203685477.5807", "922337203685477.6", "9223372036854775807"}},
        {"blanks first, then integers", {Variant::Null(), Int64(Max), Variant(""), Int64(Min)},
         {"", "-9223372036854775808", "9223372036854775807"}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Titles(*List(Case.Values)), Case.Expected);
    }
    // Two values of one text are one item, with the value of the later record.
    EXPECT_TRUE(List({Currency(-1), Variant(-0.0001)})->Value(0).IsFloat());
    EXPECT_TRUE(List({Variant(-0.0001), Currency(-1)})->Value(0).IsCurrency());
}

// A column of random numbers of each kind (and of mixed kinds) with repeats and blanks,
// of sizes around the read chunk: the list is the blank, then each distinct value once
// in the exact order, each with its own text.
TEST_F(ValueList, RandomColumnsListEachValueOnceInExactOrder)
{
    enum TKind { Integers, NearTwo53, Small, Currencies, Doubles, Mixed, KindCount };
    const auto Draw = [](std::mt19937_64 &Random, TKind Kind) -> Variant {
        const int64_t Wide = int64_t(Random()) >> (Random() % 64);
        switch (Kind == Mixed ? TKind(Random() % Mixed) : Kind) {
        case Integers: return Int64(Wide);
        case NearTwo53: return Variant::FromInteger(int64_t(Random() % 9) - 4 + (Random() % 2 ? 1 : -1) * (int64_t(1) << 53));
        case Small: return Variant::FromInteger(int64_t(Random() % 2001) - 1000);
        case Currencies: return Currency(Wide);
        default: {
            const double D = double(Wide) / double(1 + Random() % 1000);
            return ExactNumbers::ExactlyComparable(D) ? Variant(D) : Variant(1.5);
        }
        }
    };
    for (int Kind = 0; Kind < KindCount; ++Kind)
        for (const size_t Size : {size_t(1), size_t(2), size_t(50), size_t(1024), size_t(3000), size_t(12000)})
            for (const unsigned Seed : {1u, 2u}) {
                // One long column of each kind of number, whose keys sort in buckets (among
                // mixed kinds that many values come to share texts, which list once).
                if (Size > 3000 && (Seed > 1 || Kind == Mixed))
                    continue;
                SCOPED_TRACE(testing::Message() << "kind " << Kind << ", " << Size << " rows, seed " << Seed);
                std::mt19937_64 Random(Seed * 100 + unsigned(Kind));
                std::vector<Variant> Values;
                bool Blank = false;
                while (Values.size() < Size) {
                    const uint64_t Pick = Random() % 20;
                    if (Pick == 0 && Size > 2) {
                        Values.push_back(Pick % 2 ? Variant() : Variant::Null());
                        Blank = true;
                    } else if (Pick < 5 && !Values.empty()) {
                        Values.push_back(Values[Random() % Values.size()]); // a repeat
                    } else {
                        Values.push_back(Draw(Random, TKind(Kind)));
                    }
                }
                std::vector<Variant> Expected;
                for (const Variant &V : Values)
                    if (!V.IsEmptyOrNull())
                        Expected.push_back(V);
                std::sort(Expected.begin(), Expected.end(),
                          [](const Variant &L, const Variant &R) { return ExactNumbers::Compare(L, R) < 0; });
                Expected.erase(std::unique(Expected.begin(), Expected.end(),
                                           [](const Variant &L, const Variant &R) { return ExactNumbers::Compare(L, R) == 0; }),
                               Expected.end());
                const std::unique_ptr<TKestGridFilterValueModel> Listed = List(Values);
                ASSERT_EQ(Listed->Count(), Expected.size() + (Blank ? 1 : 0));
                if (Blank) {
                    EXPECT_TRUE(Listed->Value(0).IsEmptyOrNull());
                }
                for (size_t I = 0; I < Expected.size(); ++I) {
                    const size_t Row = I + (Blank ? 1 : 0);
                    ASSERT_EQ(ExactNumbers::Compare(Listed->Value(Row), Expected[I]), 0)
                        << "row " << Row << ": " << testing::PrintToString(Listed->Value(Row)) << ", expected "
                        << testing::PrintToString(Expected[I]);
                    ASSERT_EQ(Listed->Title(Row), FilterValueTitle(Listed->Value(Row)));
                }
            }
}

// The same values listed alone and among values of another kind (a date, which lists as
// a text of its own) give the same rows: values, kinds, texts and order.
TEST_F(ValueList, AColumnOfOneKindListsAsItsValuesAmongOthers)
{
    std::mt19937_64 Random(7);
    const auto Text = [&] {
        const char16_t Units[] = {u'a', u'B', u'b', u'1', u'0', u'9', u' ', u'\u00e4', u'\u00c4', u'-'};
        QString Result;
        for (int I = int(Random() % 8); I >= 0; --I)
            Result.append(QChar(Units[Random() % std::size(Units)]));
        return Result;
    };
    std::vector<std::vector<Variant>> Columns(5);
    for (int Row = 0; Row < 2500; ++Row) {
        const int64_t Wide = int64_t(Random()) >> (Random() % 64);
        Columns[0].push_back(Variant(Text()));
        Columns[1].push_back(Row % 50 == 0 ? Variant(QString()) : Variant(Text())); // empty texts are blanks
        Columns[2].push_back(Int64(Wide));
        Columns[3].push_back(Currency(Wide));
        Columns[4].push_back(Variant(double(Wide % 100000) / 8));
    }
    const Variant Date = Variant::FromDateTime(EncodeDate(1850, 1, 1));
    for (size_t C = 0; C < Columns.size(); ++C) {
        SCOPED_TRACE(testing::Message() << "column " << C);
        const std::unique_ptr<TKestGridFilterValueModel> Alone = List(Columns[C]);
        std::vector<Variant> WithDate = Columns[C];
        WithDate.insert(WithDate.begin() + 1000, Date);
        const std::unique_ptr<TKestGridFilterValueModel> Among = List(WithDate);
        std::vector<TKestGridFilterValueModel::DataItem> Rows = Among->Items();
        const auto Dated = std::find_if(Rows.begin(), Rows.end(), [&](const auto &Item) { return Item.value == Date; });
        ASSERT_NE(Dated, Rows.end());
        Rows.erase(Dated);
        ASSERT_EQ(Alone->Count(), Rows.size());
        for (size_t Row = 0; Row < Rows.size(); ++Row) {
            ASSERT_EQ(Alone->Title(Row), Rows[Row].title) << "row " << Row;
            ASSERT_EQ(Alone->Value(Row), Rows[Row].value) << "row " << Row;
            ASSERT_EQ(Alone->Value(Row).Type(), Rows[Row].value.Type()) << "row " << Row;
        }
    }
}

// Typed reads of whole chunks and reads value by value give the same list, also where a
// chunk holds a blank or a value of another kind and where the small integers are Int64.
TEST_F(ValueList, TypedReadsInChunksListAsReadsValueByValue)
{
    std::mt19937_64 Random(11);
    struct TCase
    {
        const char *Name;
        std::vector<Variant> Values;
        bool SameKinds = true;
    };
    std::vector<TCase> Cases(6);
    Cases[0].Name = "integers, a NULL in the second chunk";
    Cases[1].Name = "small integers as Int64";
    Cases[2].Name = "texts, an empty text in the third chunk";
    Cases[3].Name = "texts, then a number in the second chunk";
    Cases[4].Name = "integers, then a double in the third chunk";
    // A typed read hands out numbers without their kinds: the values are the same, their
    // kinds those of the chunk's first row.
    Cases[5].Name = "Integer and Int64 kinds of small numbers";
    Cases[5].SameKinds = false;
    for (int Row = 0; Row < 3000; ++Row) {
        const int64_t Wide = int64_t(Random()) >> (Random() % 64);
        Cases[0].Values.push_back(Row == 1500 ? Variant::Null() : Variant::FromInteger(Wide));
        Cases[1].Values.push_back(Int64(Wide % 1000));
        Cases[2].Values.push_back(Row == 2100 ? Variant(QString()) : Variant(QStringLiteral("n%1").arg(Wide % 700)));
        Cases[3].Values.push_back(Row == 1100 ? Variant(5) : Variant(QStringLiteral("%1").arg(Wide % 700)));
        Cases[4].Values.push_back(Row == 2500 ? Variant(0.5) : Variant::FromInteger(Wide % 5000));
        Cases[5].Values.push_back(Row == 2900 ? Int64(Wide % 100) : Variant::FromInteger(Wide % 100));
    }
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::vector<Variant> ByValue = ListedValues(*List(Case.Values));
        const std::unique_ptr<TKestGridFilterValueModel> Typed = List(Case.Values, true);
        EXPECT_GT(static_cast<TTypedReadsModel &>(*Model).TypedReads, 0);
        const std::vector<Variant> ByChunk = ListedValues(*Typed);
        ASSERT_EQ(ByChunk.size(), ByValue.size());
        for (size_t Row = 0; Row < ByValue.size(); ++Row) {
            ASSERT_EQ(ByChunk[Row], ByValue[Row]) << "row " << Row;
            if (Case.SameKinds) {
                ASSERT_EQ(ByChunk[Row].Type(), ByValue[Row].Type()) << "row " << Row;
            }
        }
    }
    // Each value keeps its source's kind where the column holds one kind.
    EXPECT_EQ(List(Cases[1].Values, true)->Value(0).Type(), TVarType::varInt64);
    EXPECT_EQ(List(Cases[1].Values)->Value(0).Type(), TVarType::varInt64);
}

// Columns of every kind, their edge values among repeats and blanks, list on the typed
// path exactly as on the mixed path: the same rows in the same order, each with the same
// value, kind and text.
TEST_F(ValueList, EveryKindListsAsTheMixedPathDoes)
{
    const auto Date = [](double Days) { return Variant::FromDateTime(Days); };
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const double Day = EncodeDate(2026, 12, 18);
    struct TCase
    {
        const char *Name;
        std::vector<Variant> Values;
    };
    std::vector<TCase> Cases = {
        {"doubles with NaN, -0 last", {Variant(2.5), Variant(Nan), Variant(0.0), Variant(-1.0), Variant(-0.0), Variant(Nan)}},
        {"doubles with -0, 0 last", {Variant(-0.0), Variant(1e-300), Variant(0.0), Variant::Null(), Variant(-1e300)}},
        {"doubles, NaN alone", {Variant(Nan), Variant(), Variant(-Nan)}},
        {"infinities", {Variant(std::numeric_limits<double>::infinity()), Variant(-std::numeric_limits<double>::infinity()), Variant(0.5)}},
        {"date-times, dates and times",
         {Date(Day + 0.5), Date(Day), Date(Day + 1.0 / 86400000), Date(Day - 1 + 0.75), Date(0.25), Date(0.0),
          Date(1.0), Date(Day + 0.5), Variant::Null(), Date(2958464.999)}},
        {"date-times inside one millisecond", {Date(Day + 0.5), Date(Day + 0.5 + 1e-12), Date(Day + 0.25)}},
        {"a time and a date-time that round to the next day",
         {Date(0.9999999999), Date(0.5), Date(Day - 0.0000000001), Date(Day), Date(Day + 0.1)}},
        {"dates before 1899-12-30", {Date(-1.25), Date(-1.75), Date(5.5), Date(-700000.0)}},
        {"Booleans", {Variant(true), Variant::Null(), Variant(false), Variant(true), Variant(QString())}},
        {"only True", {Variant(true), Variant(true)}},
        {"integers and texts",
         {Variant(5), Variant(QStringLiteral("b")), Variant(-12), Variant(QStringLiteral("007")),
          Variant(QStringLiteral("-0")), Variant(QStringLiteral("5.0")), Variant(QStringLiteral("a 10")),
          Variant(QStringLiteral("a 9")), Variant(), Variant(5)}},
        {"a text that reads as a listed integer", {Variant(5), Variant(QStringLiteral("5")), Variant(7)}},
        {"an integer that reads as a listed text", {Variant(QStringLiteral("-9223372036854775808")), Int64(Min), Variant(1)}},
        {"texts and Int64 integers", {Variant(QStringLiteral("x")), Int64(3), Int64(Max)}},
    };
    // Random columns of each kind with repeats and blanks, around a read chunk long.
    std::mt19937_64 Random(5);
    const auto Draw = [&](int Kind) -> Variant {
        switch (Kind) {
        case 0: return Random() % 50 == 0 ? Variant(Random() % 2 ? Nan : -0.0) : Variant(double(int64_t(Random() % 2000) - 1000) / 8);
        case 1: return Date(double(Random() % 20) + Day + double(Random() % 86400) / 86400 * (Random() % 2));
        case 2: return Date(double(Random() % 100000) / 1000); // times and early date-times
        case 3: return Variant(Random() % 2 == 0);
        case 4: { // shared beginnings, digit runs with leading zeros, case
            const char Units[] = "aBbZz019 -.";
            QString Text = QStringLiteral("Item 0");
            Text.truncate(int(Random() % 7));
            for (int I = int(Random() % 9); I >= 0; --I)
                Text.append(QLatin1Char(Units[Random() % (std::size(Units) - 1)]));
            return Variant(Text);
        }
        default:
            return Random() % 2 ? Variant::FromInteger(int64_t(Random() % 200) - 100)
                                : Variant(QStringLiteral("%1%2").arg(Random() % 3 ? "" : "n").arg(Random() % 200));
        }
    };
    const char *Kinds[] = {"random doubles", "random date-times", "random times", "random Booleans", "random texts",
                           "random integers and texts"};
    for (int Kind = 0; Kind < int(std::size(Kinds)); ++Kind) {
        std::vector<Variant> Values;
        for (int Row = 0; Row < 1500; ++Row)
            Values.push_back(Row % 97 == 5 ? Variant::Null() : Draw(Kind));
        Cases.push_back({Kinds[Kind], Values});
    }
    // Texts whose order the first units after their shared beginning do not settle: many
    // rows of one such beginning, repeated, differing in case, digit runs or only at the
    // end; a shared beginning that only the last rows shorten (into a digit run, past a
    // unit beyond ASCII); and units beyond ASCII after the beginning.
    const auto Texts = [&](const char *Name, int Rows, auto &&Text) {
        std::vector<Variant> Values;
        for (int Row = 0; Row < Rows; ++Row)
            Values.push_back(Row % 97 == 5 ? Variant::Null() : Variant(Text(Row)));
        Cases.push_back({Name, Values});
    };
    const QString Tails[] = {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("10"), QStringLiteral("9"),
                             QStringLiteral("09"), QStringLiteral("x 2"), QStringLiteral("x 10"), QString()};
    Texts("texts of few beginnings, repeated", 1500, [&](int) {
        return QStringLiteral("%1 beginning alike %2").arg(Random() % 2 ? "Many" : "many").arg(Tails[Random() % std::size(Tails)]);
    });
    Texts("texts of few beginnings, mostly distinct", 1500, [&](int) {
        return QStringLiteral("Many beginning alike %1 %2").arg(Random() % 5000).arg(Tails[Random() % std::size(Tails)]);
    });
    Texts("texts whose shared beginning shortens at the end", 1500, [&](int Row) {
        return Row < 1490 ? QStringLiteral("Item number 12%1").arg(Random() % 3000) : QStringLiteral("Item nr %1").arg(Row);
    });
    Texts("texts beyond ASCII within the shared beginning", 1500, [&](int Row) {
        return QStringLiteral("\u00c4rger %1%2").arg(Row < 1490 ? "\u00e4 " : "").arg(Random() % 3000);
    });
    Texts("texts beyond ASCII", 1500, [&](int) {
        const char16_t Units[] = {u'a', u'\u00e4', u'\u00c4', u'b', u'1', u' '};
        QString Text = QStringLiteral("x");
        for (int I = int(Random() % 6); I >= 0; --I)
            Text.append(QChar(Units[Random() % std::size(Units)]));
        return Text;
    });
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::unique_ptr<TKestGridFilterValueModel> Typed = List(Case.Values);
        const std::unique_ptr<TKestGridFilterValueModel> Mixed = CreateMixedColumnValueModel(Grid.Column(0));
        ASSERT_EQ(Titles(*Typed), Titles(*Mixed));
        // Random numbers of one kind list on the typed path as keys (Boolean only up to two),
        // texts as texts, without an item per value.
        if (Case.Name[0] == 'r' && !std::strstr(Case.Name, "texts")) {
            EXPECT_TRUE(Typed->HoldsNumbers());
        }
        if (std::strstr(Case.Name, "texts") && !std::strstr(Case.Name, "integers")) {
            EXPECT_TRUE(Typed->HoldsTexts());
        }
        for (size_t Row = 0; Row < Mixed->Count(); ++Row) {
            ASSERT_EQ(Typed->Value(Row), Mixed->Value(Row)) << "row " << Row;
            ASSERT_EQ(Typed->Value(Row).Type(), Mixed->Value(Row).Type()) << "row " << Row;
            if (Mixed->Value(Row).IsFloat()) {
                ASSERT_EQ(std::signbit(Typed->Value(Row).ToDouble()), std::signbit(Mixed->Value(Row).ToDouble()))
                    << "row " << Row;
            }
        }
    }
}

// Texts in natural order where they share beginnings, digit runs cross the first unit
// that differs, and texts differ only in case or leading zeros.
TEST_F(ValueList, TextsSharingTheirBeginningsListInNaturalOrder)
{
    const std::vector<QString> Expected{
        "ab",       "Ab1",      "ab1",      "ab2",      "ab9x",     "ab10",     "ab012",    "ab12",
        "ab12a",    "ab12b",    "ab123",    "abc",      "ABd",      "Item 2",   "item 10",  "Item 10a",
        "x1a",      "x1B",      "x10",      "x19y",     "x19z",     "x0020 y",  "x20 y",    "x20 z",
        "x\u00e4",  "x\u00e4b",
    };
    std::vector<QString> Shuffled = Expected;
    std::mt19937 Random(3);
    for (int Round = 0; Round < 5; ++Round) {
        std::shuffle(Shuffled.begin(), Shuffled.end(), Random);
        std::vector<Variant> Values;
        for (const QString &Text : Shuffled)
            Values.push_back(Variant(Text));
        EXPECT_EQ(Titles(*List(Values)), Expected);
    }
}

// A popup over a column of integers: checks by click and by key, Select All and Ok work
// on the list of numbers as it is, without making an item per value.
TEST(ValueListPopup, ChecksOfANumberListFilterTheRows)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < 40; ++Row)
        Rows.push_back({Variant::FromInteger((Row % 10) * 1000000000000LL - 3000000000000LL)});
    TFilterTestGrid Grid(1, Rows);
    TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(0);
    ASSERT_NE(Popup, nullptr);
    TKestGridFilterValueModel &Values = *Popup->PopupWidget()->ValueModel();
    ASSERT_TRUE(Values.HoldsNumbers());
    ASSERT_EQ(Values.Count(), 10u);
    EXPECT_EQ(Values.Title(0), "-3000000000000");
    TFilterTestGrid::ClickValue(*Popup, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(Values.IsActive(1));
    EXPECT_TRUE(Values.IsActive(3));
    EXPECT_TRUE(Values.HoldsNumbers());
    Popup->OkClick();
    std::vector<int> Expected;
    for (int Row = 0; Row < 40; ++Row)
        if (Row % 10 == 1 || Row % 10 == 3)
            Expected.push_back(Row);
    EXPECT_EQ(Grid.ShownRows(), Expected);

    ASSERT_EQ(Grid.PressFilterButton(0), Popup);
    ClickButton(Popup->PopupWidget()->LinkButton(2)); // Select All
    for (size_t Row = 0; Row < Values.Count(); ++Row)
        EXPECT_TRUE(Values.IsActive(Row)) << Row;
    EXPECT_TRUE(Values.HoldsNumbers());
    Popup->OkClick();
    EXPECT_EQ(Grid.ShownRows().size(), 40u);
}

} // namespace ValueListCases

namespace ValueListCases {

// The same over columns of texts, listed as texts without an item per value: texts
// repeated, texts mostly distinct, and integers and texts.
TEST(ValueListPopup, ChecksOfATextListFilterTheRows)
{
    struct TCase
    {
        const char *Name;
        Variant (*Value)(int Row);
        size_t Count; // the blank included
        const char *FourthTitle; // row 3
    };
    const TCase Cases[] = {
        {"texts repeated", [](int Row) { return Variant(QStringLiteral("Item %1").arg(Row % 10)); }, 11, "Item 2"},
        {"texts mostly distinct", [](int Row) { return Variant(QStringLiteral("Item %1").arg(Row % 30)); }, 29, "Item 2"},
        {"integers and texts",
         [](int Row) { return Row % 2 ? Variant(Row - 20) : Variant(QStringLiteral("Item %1").arg(Row)); }, 37, "-15"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<TMemoryTestModel::TRow> Rows;
        for (int Row = 0; Row < 40; ++Row)
            Rows.push_back({Row % 13 == 0 ? Variant::Null() : Case.Value(Row)});
        TFilterTestGrid Grid(1, Rows);
        TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(0);
        ASSERT_NE(Popup, nullptr);
        TKestGridFilterValueModel &Values = *Popup->PopupWidget()->ValueModel();
        ASSERT_TRUE(Values.HoldsTexts());
        ASSERT_EQ(Values.Count(), Case.Count);
        EXPECT_EQ(Values.Title(0), "");
        ASSERT_EQ(Values.Title(3), Case.FourthTitle);
        const Variant Checked = Values.Value(3);
        EXPECT_EQ(Checked.ToString(), Case.FourthTitle);
        for (int Step = 0; Step < 3; ++Step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_TRUE(Values.IsActive(3));
        EXPECT_TRUE(Values.HoldsTexts());
        Popup->OkClick();
        std::vector<int> Expected;
        for (int Row = 0; Row < 40; ++Row)
            if (Row % 13 != 0 && Case.Value(Row) == Checked)
                Expected.push_back(Row);
        EXPECT_FALSE(Expected.empty());
        EXPECT_EQ(Grid.ShownRows(), Expected);
    }
}

} // namespace ValueListCases
