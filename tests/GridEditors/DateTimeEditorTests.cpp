/*
 * Checks date and time values on their way between a grid cell and its editor: formatting, mapping
 * of format letters to Qt's, default values, stepping, typing and storing. The formatter, the
 * repositories and the text functions are tested directly where no control is needed. The other
 * tests bind a repository to a column, put a Variant in the model, open the editor, act on the
 * hosted control, close the editor and read the model again. Settings are made before the
 * repository is bound, and the control is looked up only after the editor is open. Tests that
 * change the process-wide default locale set it to C at their end.
 */
#include "EditorTestSupport.h"

#include "KestDateTime.h"
#include "KestDateTimeFormat.h"
#include "KestIsoDateTime.h"
#include "KestGridDateTimeEditors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DateTimeFormatterTest, EmptyValuesShowPlaceholdersInTheFieldsPlaces)
{
    // Day, month, minute and second have one digit each, so padded and unpadded fields give
    // different texts: "dd" shows 05, "d" shows 5.
    const QDateTime Value(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    struct Case
    {
        const char *Format;
        const char *Shown;
        const char *Empty;
    };
    // An empty value gets one underscore per letter of a field, while separators and quoted text
    // stay: "d/M/yy" becomes "_/_/__", although a day may need two digits.
    const Case Cases[] = {
        {"dd.MM.yyyy", "05.03.2024", "__.__.____"},
        {"yyyy-MM-dd", "2024-03-05", "____-__-__"},
        {"hh:mm:ss", "14:07:09", "__:__:__"},
        {"d/M/yy", "5/3/24", "_/_/__"},
        {"'day' d", "day 5", "day _"},
        {"HH:mm t", "14:07", "__:__"}, // the zone is left out
    };
    for (const Case &C : Cases) {
        TKestDateTimeFormatter Formatter;
        Formatter.SetFormat(QString::fromUtf8(C.Format));
        // The second argument chooses the placeholders; the same value is passed both times, so
        // with true its digits must not show through.
        EXPECT_EQ(Formatter.FormatValue(Value, false), QString::fromUtf8(C.Shown)) << C.Format;
        EXPECT_EQ(Formatter.FormatValue(Value, true), QString::fromUtf8(C.Empty)) << C.Format;
    }
}

TEST(DateTimeRepositoryTest, ValueToTextShowsTheFormatsFields)
{
    TKestGridDateEditorRepository Date;
    Date.SetFormat(QStringLiteral("dd.MM.yyyy"));
    // A TDateTime counts days, with the time as a fraction of a day, so a date and a time can be
    // added. The format has no time field, and 10:30 leaves no trace in the text.
    EXPECT_EQ(Date.ValueToText(Variant::FromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(10, 30, 0, 0))),
              QStringLiteral("05.03.2024"));
    // Three kinds of missing or odd values differ here: an unset Variant shows placeholders, a
    // database NULL shows an empty text, and text that is no date is shown unchanged.
    EXPECT_EQ(Date.ValueToText(Variant()), QStringLiteral("__.__.____"));
    EXPECT_EQ(Date.ValueToText(Variant::Null()), QString()); // a database NULL
    EXPECT_EQ(Date.ValueToText(Variant("2024-03-05")), QStringLiteral("05.03.2024")); // date text from SQLite
    EXPECT_EQ(Date.ValueToText(Variant("not a date")), QStringLiteral("not a date"));

    TKestGridTimeEditorRepository Time;
    Time.SetFormat(QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(Time.ValueToText(Variant::FromDateTime(EncodeTime(9, 41, 3, 0))), QStringLiteral("09:41:03"));
}

TEST(DateTimeRepositoryTest, LocaleFormatsByKindAndMinutesStayMinutes)
{
    // QLocale() without arguments takes this default, so the expected formats below and the
    // repositories' own come from the same locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TKestGridTimeEditorRepository Time;
    EXPECT_EQ(Time.GetFormatKind(), TDTFormatKind::Long);
    EXPECT_EQ(Time.GetFormat(), QLocale().timeFormat(QLocale::LongFormat));
    Time.SetFormatKind(TDTFormatKind::Short);
    // 09:41 on 2 January: the minute field shows 41, not the month.
    EXPECT_EQ(Time.ValueToText(Variant::FromDateTime(EncodeDate(2000, 1, 2) + EncodeTime(9, 41, 0, 0))),
              QStringLiteral("09:41"));

    TKestGridDateEditorRepository Date;
    // The kinds start differently: a time repository begins with the long format, a date
    // repository with the short one.
    EXPECT_EQ(Date.GetFormat(), QLocale().dateFormat(QLocale::ShortFormat));
    Date.SetFormatKind(TDTFormatKind::Long);
    EXPECT_EQ(Date.GetFormat(), QLocale().dateFormat(QLocale::LongFormat));
    QLocale::setDefault(QLocale::c());
}

TEST(DateTimeRepositoryTest, SetFormatNotifiesOnlyOnANewText)
{
    TEditorGrid Grid;
    TKestGridDateEditorRepository Date;
    // Ties the repository to the view, whose counter then records the change notifications.
    Date.Initialize(&Grid.View(), Grid.View().TestColumn(0)->GetDataBinding());
    Date.SetFormat(QStringLiteral("yyyy"));
    // The first SetFormat is set-up, so its notification is dropped. After that, repeating "yyyy"
    // must leave the counter at 0 and "MM/yyyy" must raise it to 1.
    Grid.View().ResetCounters();
    Date.SetFormat(QStringLiteral("yyyy"));
    EXPECT_EQ(Grid.View().EditorRepositoryChangedCalls, 0);
    Date.SetFormat(QStringLiteral("MM/yyyy"));
    EXPECT_EQ(Grid.View().EditorRepositoryChangedCalls, 1);
    EXPECT_EQ(Date.ValueToText(Variant::FromDateTime(EncodeDate(2021, 7, 1))), QStringLiteral("07/2021"));
}

TEST(DateTimeRepositoryTest, NewRowsDefaultToTheDayAndTimeOfCreation)
{
    TEditorGrid Grid;
    // Taken before the defaults are asked for, so it can only be earlier than they are.
    const TDateTime Before = Now();
    TKestGridDateEditorRepository Date;
    TKestGridTimeEditorRepository Time;
    Date.Initialize(&Grid.View(), Grid.View().TestColumn(0)->GetDataBinding());
    Time.Initialize(&Grid.View(), Grid.View().TestColumn(1)->GetDataBinding());
    const Variant Day = Date.GetDefaultValue(EditRole);
    ASSERT_TRUE(Day.IsDateTime());
    EXPECT_EQ(Day.ToDateTime(), DateOf(Before)); // may differ across midnight only
    const Variant Clock = Time.GetDefaultValue(DisplayRole);
    ASSERT_TRUE(Clock.IsDateTime());
    // A value below 1.0 has no whole days, which shows that the default is a time of day without a
    // date.
    EXPECT_LT(Clock.ToDateTime(), 1.0);
    // The tolerance is one hour, expressed in days.
    EXPECT_NEAR(Clock.ToDateTime(), TimeOf(Before), 1.0 / 24);
}

class DateTimeEditorTest : public ::testing::Test
{
protected:
    // Gives null when the cell hosts no control or one of another type. Leaving edit mode sets
    // Hosted to null, so tests fetch the control anew for each opened editor instead of keeping
    // the pointer.
    TKestGridDateTimeEdit *Edit(TEditorCell &Cell) const { return dynamic_cast<TKestGridDateTimeEdit *>(Cell.Hosted); }

    TEditorGrid Grid;
};

TEST_F(DateTimeEditorTest, EditingTheDateKeepsTheTimeOfTheValue)
{
    auto Owned = std::make_unique<TKestGridDateEditorRepository>();
    Owned->SetFormat(QStringLiteral("dd.MM.yyyy"));
    Owned->SetWeekNumbersVisible(true);
    // Bind takes the repository over and Owned is null from here on, so its settings have to be
    // made before.
    TEditorCell &Cell = Grid.Bind(0, std::move(Owned));
    const TDateTime Stored = EncodeDate(2024, 3, 5) + EncodeTime(10, 30, 0, 0);
    Grid.Model().SetCell(0, 0, Variant::FromDateTime(Stored));

    TKestGridEditor *Editor = Grid.Open();
    ASSERT_NE(Edit(Cell), nullptr);
    EXPECT_EQ(Edit(Cell)->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(Edit(Cell)->date(), QDate(2024, 3, 5));
    ASSERT_TRUE(Edit(Cell)->calendarPopup());
    EXPECT_EQ(Edit(Cell)->calendarWidget()->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);

    Edit(Cell)->setDate(QDate(2024, 3, 9)); // as the calendar does
    EXPECT_TRUE(Editor->IsContextModified());
    EXPECT_TRUE(Grid.View().CloseEditor());
    const Variant Value = Grid.ModelValue(0, 0);
    ASSERT_TRUE(Value.IsDateTime());
    // Only the day was changed and the control shows no time, yet 10:30 must survive. The
    // comparison is in milliseconds because day fractions such as 10:30 are not exact in floating
    // point.
    EXPECT_EQ(MilliSecondsBetween(Value.ToDateTime(), EncodeDate(2024, 3, 9) + EncodeTime(10, 30, 0, 0)), 0);
}

TEST_F(DateTimeEditorTest, TheTimeEditorEditsTheTimeAndClearingLeavesNoValue)
{
    auto Owned = std::make_unique<TKestGridTimeEditorRepository>();
    Owned->SetFormat(QStringLiteral("HH:mm"));
    Owned->SetClearButtonVisible(true);
    TEditorCell &Cell = Grid.Bind(1, std::move(Owned));
    Grid.Model().SetCell(0, 1, Variant::FromDateTime(EncodeTime(8, 15, 0, 0)));
    // Open takes no cell as an argument, so the focus has to be moved to column 1 first.
    ASSERT_TRUE(Grid.View().SetCellFocus(0, 1, {}, {}));

    TKestGridEditor *Editor = Grid.Open();
    ASSERT_NE(Edit(Cell), nullptr);
    EXPECT_FALSE(Edit(Cell)->calendarPopup());
    EXPECT_TRUE(Edit(Cell)->IsClearButtonVisible());
    EXPECT_EQ(Edit(Cell)->time(), QTime(8, 15));
    Edit(Cell)->setTime(QTime(9, 45));
    // GetEditingValue is read while the editor is still open, so it gives the pending value before
    // anything is closed. It must equal 09:45 alone, without a date in front.
    ASSERT_TRUE(Editor->GetEditingValue().IsDateTime());
    EXPECT_EQ(MilliSecondsBetween(Editor->GetEditingValue().ToDateTime(), EncodeTime(9, 45, 0, 0)), 0);

    Edit(Cell)->findChild<QLineEdit *>()->clear(); // the clear button's action
    EXPECT_TRUE(Editor->GetEditingValue().IsNull());
    // A cleared control shows a single blank rather than an empty text, while its editing value is
    // null.
    EXPECT_EQ(Edit(Cell)->text(), QStringLiteral(" "));
    EXPECT_TRUE(Editor->IsContextModified());
}

// The editor's format is the cell's: a letter that Qt reads otherwise (a time zone, the
// minute letter n, the AM/PM words) reaches Qt mapped, and the control shows exactly the
// text the cell paints, in the locale formats of both kinds too.
TEST_F(DateTimeEditorTest, TheEditorShowsTheCellsFields)
{
    struct Case
    {
        bool TimeKind;
        const char *Format; // empty: the locale's format of the kind
        const char *QtFormat;
        const char *Shown;
    };
    // All rows show 2024-03-05 14:07:09. An AM/PM word switches the hours to twelve, so "hh" gives
    // 02 and "h" gives 2; without one "h" gives 14. The two rows with an empty format have no
    // fixed text, because it depends on the locale, and are checked only against the cell.
    const Case Cases[] = {
        {true, "HH:mm:ss t", "HH:mm:ss", "14:07:09"},
        {true, "t HH:mm", "HH:mm", "14:07"},
        {true, "HH:mm tttt", "HH:mm", "14:07"},
        {true, "hh:nn", "hh:mm", "14:07"},
        {true, "h:n:s", "h:m:s", "14:7:9"},
        {true, "hh:mm am/pm", "hh:mm ap", "02:07 pm"},
        {true, "hh:mm AM/PM", "hh:mm AP", "02:07 PM"},
        {true, "h:mm a/p", "h:mm ap", "2:07 pm"},
        {true, "h:mm ampm", "h:mm AP", "2:07 PM"},
        {true, "HH:mm 'at night'", "HH:mm 'at night'", "14:07 at night"},
        {true, "HH \"h\" mm", "HH 'h' mm", "14 h 07"},
        {false, "dd.MM.yyyy", "dd.MM.yyyy", "05.03.2024"},
        {false, "yyyy-MM-dd t", "yyyy-MM-dd", "2024-03-05"},
        {false, "dd.MM.yyyy hh:nn", "dd.MM.yyyy hh:mm", "05.03.2024 14:07"},
        {true, "", nullptr, nullptr},
        {false, "", nullptr, nullptr},
    };
    const TDateTime Stored = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    for (const QLocale &Locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)})
    for (const Case &C : Cases) {
        // Set before the repository and the control are made, so that both work with the same
        // locale.
        QLocale::setDefault(Locale);
        const std::string Name =
            Locale.name().toStdString() + (C.TimeKind ? " time " : " date ") + C.Format;
        TEditorGrid CaseGrid;
        std::unique_ptr<TKestGridDateTimeEditorRepository> Owned;
        if (C.TimeKind)
            Owned = std::make_unique<TKestGridTimeEditorRepository>();
        else
            Owned = std::make_unique<TKestGridDateEditorRepository>();
        Owned->SetFormat(QString::fromUtf8(C.Format));
        // Moving the unique_ptr moves only the ownership. The repository stays at its address, so
        // this reference is still good after Bind.
        TKestGridDateTimeEditorRepository &Settings = *Owned;
        TEditorCell &Cell = CaseGrid.Bind(0, std::move(Owned));
        // The time rows store 14:07:09 without a date, the date rows store date and time together.
        const Variant Value = Variant::FromDateTime(C.TimeKind ? TimeOf(Stored) : Stored);
        CaseGrid.Model().SetCell(0, 0, Value);
        const QString CellText = Settings.ValueToText(Value);
        if (C.Shown) {
            EXPECT_EQ(CellText, QString::fromUtf8(C.Shown)) << Name;
        }
        ASSERT_NE(CaseGrid.Open(), nullptr) << Name;
        ASSERT_NE(Edit(Cell), nullptr) << Name;
        if (C.QtFormat) {
            EXPECT_EQ(Edit(Cell)->displayFormat(), QString::fromUtf8(C.QtFormat)) << Name;
        }
        // The main check, made for every row: whatever the format, opening the editor must not
        // change the text the user sees.
        EXPECT_EQ(Edit(Cell)->text(), CellText) << Name;
        // The control offers for typing exactly the fields the cell shows.
        const auto &Parts = Settings.Formatter().Parts();
        // For "HH:mm:ss t" the control has three sections, because the zone letter never reaches
        // it. The formatter must come to three as well once the parts of kind Unknown are left
        // out.
        const auto Fields = std::count_if(Parts.begin(), Parts.end(), [](const auto &Part) {
            return Part.Kind != TKestDateTimeFormatter::TPartKind::Unknown;
        });
        EXPECT_EQ(Edit(Cell)->sectionCount(), int(Fields)) << Name;
        for (int Index = 0; Index < Edit(Cell)->sectionCount(); ++Index)
            EXPECT_NE(Edit(Cell)->sectionAt(Index), QDateTimeEdit::NoSection) << Name << " field " << Index;
        CaseGrid.View().HideEditor();
    }
    QLocale::setDefault(QLocale::c());
}

TEST(DateTimeFormatTest, QtGetsTheMappedLetters)
{
    struct Case
    {
        const char *Format;
        const char *QtFormat;
    };
    // The pairs pin down the mapping. An unquoted t disappears with the blank beside it, a quoted
    // one stays; n becomes m. The AM/PM words become "ap" when written in lower case and "AP"
    // otherwise, except "ampm", which gives "AP". Double quotes turn into single ones, and an
    // apostrophe between them is doubled, so "o'clock" is not cut off at its apostrophe.
    const Case Cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},       {"t", ""},
        {"tt HH", "HH"},                  {"nn:ss", "mm:ss"},
        {"'t' n", "'t' m"},               {"'it''s' t", "'it''s'"},
        {"hh am/pm", "hh ap"},            {"hh AM/PM", "hh AP"},
        {"hh Am/Pm", "hh AP"},            {"hh a/p", "hh ap"},
        {"hh A/P", "hh AP"},              {"hh ampm", "hh AP"},
        {"hh AP", "hh AP"},               {"hh ap", "hh ap"},
        {"\"o'clock\" h", "'o''clock' h"}, {"d MMMM yyyy", "d MMMM yyyy"},
        {"ddd, d.M.yy", "ddd, d.M.yy"},   {"hh:mm:ss.zzz", "hh:mm:ss.zzz"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(QtDateTimeFormat(QString::fromUtf8(C.Format)), QString::fromUtf8(C.QtFormat)) << C.Format;
    // Texts made with a format: the mapped one.
    const QDateTime Value(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    // The same mapping must apply when text is made directly: "hh:nn t" is used as "hh:mm" and
    // gives 14:07 without a zone.
    EXPECT_EQ(FormatDateTimeText(Value, QStringLiteral("hh:nn t"), QLocale::c()), QStringLiteral("14:07"));
    EXPECT_EQ(IsoDateText(EncodeDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
}

// A step in an empty cell starts from a neutral value (today, midnight), and the time kind
// stores a time of day only, never the control's placeholder date.
TEST_F(DateTimeEditorTest, AStepInAnEmptyCellStartsFromANeutralValue)
{
    struct Case
    {
        bool TimeKind;
        QDateTimeEdit::Section Section;
        int Key;
    };
    // The steps go both up and down from no value at all, so a step below midnight or out of the
    // current year is tried as well.
    const Case Cases[] = {
        {true, QDateTimeEdit::HourSection, Qt::Key_Up},
        {true, QDateTimeEdit::MinuteSection, Qt::Key_Down},
        {false, QDateTimeEdit::DaySection, Qt::Key_Up},
        {false, QDateTimeEdit::YearSection, Qt::Key_Down},
    };
    for (const Case &C : Cases) {
        TEditorGrid CaseGrid;
        std::unique_ptr<TKestGridDateTimeEditorRepository> Owned;
        if (C.TimeKind)
            Owned = std::make_unique<TKestGridTimeEditorRepository>();
        else
            Owned = std::make_unique<TKestGridDateEditorRepository>();
        Owned->SetFormat(C.TimeKind ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM.yyyy"));
        TEditorCell &Cell = CaseGrid.Bind(0, std::move(Owned));
        // NULL rather than some date, so the control has no fields of its own to start the step
        // from.
        CaseGrid.Model().SetCell(0, 0, Variant::Null());
        ASSERT_NE(CaseGrid.Open(), nullptr);
        ASSERT_NE(Edit(Cell), nullptr);
        // The key changes whichever field is current, so the section has to be chosen first.
        Edit(Cell)->setCurrentSection(C.Section);
        QTest::keyClick(Edit(Cell), Qt::Key(C.Key));
        ASSERT_TRUE(CaseGrid.View().CloseEditor());
        const Variant Value = CaseGrid.ModelValue(0, 0);
        // C refers to an element of Cases, so the difference of the addresses is its index. With a
        // copy in the loop this would be meaningless.
        const std::string Name = "case " + std::to_string(&C - Cases);
        ASSERT_TRUE(Value.IsDateTime()) << Name;
        if (C.TimeKind) {
            EXPECT_GE(Value.ToDateTime(), 0.0) << Name;
            // From 0.0 up to but not including 1.0 is one day, so any date left in the value would
            // fail here.
            EXPECT_LT(Value.ToDateTime(), 1.0) << Name;
        } else
            EXPECT_EQ(Value.ToDateTime(), DateOf(Now())) << Name; // may differ across midnight only
    }
}

// Every key that changes a time leaves the rest of a date-time value as it was: the date
// part, and the milliseconds the fields do not show.
TEST_F(DateTimeEditorTest, TheTimeEditorKeepsTheDateAndTheMilliseconds)
{
    struct Case
    {
        QDateTimeEdit::Section Section;
        Qt::Key Key;
        int Hours, Minutes, Seconds; // the change
    };
    // The start is 12:34:56, so no change carries into the next field: the hour becomes 13 or 11,
    // the minute 44 or 33, the second 57. That is why the expected time can be built by simply
    // adding the numbers.
    const Case Cases[] = {
        {QDateTimeEdit::HourSection, Qt::Key_Up, 1, 0, 0},      {QDateTimeEdit::HourSection, Qt::Key_Down, -1, 0, 0},
        {QDateTimeEdit::MinuteSection, Qt::Key_PageUp, 0, 10, 0}, {QDateTimeEdit::SecondSection, Qt::Key_Up, 0, 0, 1},
        {QDateTimeEdit::MinuteSection, Qt::Key_Down, 0, -1, 0},
    };
    // The dates cover both sides of 1899-12-30, which is day 0 of a TDateTime, and lie close to
    // both ends of the control's range.
    const TDateTime Dates[] = {EncodeDate(2024, 1, 5), EncodeDate(1899, 12, 30), EncodeDate(1850, 6, 1),
                               EncodeDate(9999, 12, 31), EncodeDate(100, 1, 2)};
    for (const TDateTime Date : Dates)
        for (const Case &C : Cases) {
            TEditorGrid CaseGrid;
            auto Owned = std::make_unique<TKestGridTimeEditorRepository>();
            Owned->SetFormat(QStringLiteral("HH:mm:ss"));
            TEditorCell &Cell = CaseGrid.Bind(0, std::move(Owned));
            // Before day 0 a plain sum is wrong, because the fraction counts away from zero there.
            // With 06:00 on 1899-12-29 the value is -1.25, whereas -1 + 0.25 gives -0.75, which is
            // 18:00 on the next day. ComposeDateTime takes care of the sign.
            const TDateTime Stored = ComposeDateTime(Date, EncodeTime(12, 34, 56, 789));
            CaseGrid.Model().SetCell(0, 0, Variant::FromDateTime(Stored));
            ASSERT_NE(CaseGrid.Open(), nullptr);
            ASSERT_NE(Edit(Cell), nullptr);
            Edit(Cell)->setCurrentSection(C.Section);
            QTest::keyClick(Edit(Cell), C.Key);
            ASSERT_TRUE(CaseGrid.View().CloseEditor());
            const Variant Value = CaseGrid.ModelValue(0, 0);
            const std::string Name = IsoDateText(Date).toStdString() + ", case " + std::to_string(&C - Cases);
            ASSERT_TRUE(Value.IsDateTime()) << Name;
            // The 789 milliseconds are in the expected value although "HH:mm:ss" never shows them;
            // a value rebuilt from the visible fields alone would lose them.
            const TDateTime Expected =
                ComposeDateTime(Date, EncodeTime(12 + C.Hours, 34 + C.Minutes, 56 + C.Seconds, 789));
            EXPECT_EQ(MilliSecondsBetween(Value.ToDateTime(), Expected), 0)
                << Name << ": " << IsoDateTimeText(Value.ToDateTime()).toStdString();
        }
}

// The control holds dates from 0100-01-01 on. Every date of the value type is shown as it
// is; one the control holds is stepped from itself, one before it stays as it is unless a
// new date is typed.
TEST_F(DateTimeEditorTest, EveryDateIsShownAndOnlyHeldOnesAreStepped)
{
    struct Case
    {
        int Year, Month, Day;
        bool Steps; // an Up changes the day
    };
    // The rows meet at the limit of the control: 0099-12-31 is shown but stays as it is, while
    // 0100-01-01 becomes 0100-01-02. At the other end 9999-12-30 still moves and 9999-12-31 does
    // not.
    const Case Cases[] = {
        {1, 1, 1, false},       {50, 6, 15, false},   {99, 12, 31, false}, {100, 1, 1, true},
        {100, 1, 2, true},      {1752, 9, 14, true},  {1899, 12, 30, true}, {2024, 1, 5, true},
        {9999, 12, 30, true},   {9999, 12, 31, false}, // the last day: Up stops there
    };
    // Each date runs once at midnight and once with 12:34:56.789, because the hidden time has to
    // survive both a step and a refused step.
    for (const bool WithTime : {false, true})
        for (const Case &C : Cases) {
            TEditorGrid CaseGrid;
            auto Owned = std::make_unique<TKestGridDateEditorRepository>();
            Owned->SetFormat(QStringLiteral("dd.MM.yyyy"));
            TKestGridDateTimeEditorRepository &Settings = *Owned;
            TEditorCell &Cell = CaseGrid.Bind(0, std::move(Owned));
            const TDateTime Date = EncodeDate(C.Year, C.Month, C.Day);
            const TDateTime Stored = WithTime ? ComposeDateTime(Date, EncodeTime(12, 34, 56, 789)) : Date;
            CaseGrid.Model().SetCell(0, 0, Variant::FromDateTime(Stored));
            const std::string Name = IsoDateTimeText(Stored).toStdString();
            ASSERT_NE(CaseGrid.Open(), nullptr) << Name;
            ASSERT_NE(Edit(Cell), nullptr) << Name;
            // Compared with the cell's own text, which also holds for years below 100 that the
            // control cannot store as a date.
            EXPECT_EQ(Edit(Cell)->text(), Settings.ValueToText(Variant::FromDateTime(Stored))) << Name;
            Edit(Cell)->setCurrentSection(QDateTimeEdit::DaySection);
            QTest::keyClick(Edit(Cell), Qt::Key_Up);
            ASSERT_TRUE(CaseGrid.View().CloseEditor()) << Name;
            const Variant Value = CaseGrid.ModelValue(0, 0);
            ASSERT_TRUE(Value.IsDateTime()) << Name;
            // Adding 1 moves the value by one day and leaves its time alone. When no step is
            // possible, closing the editor must give back the stored value, not the nearest date
            // the control could hold.
            EXPECT_EQ(MilliSecondsBetween(Value.ToDateTime(), C.Steps ? Stored + 1 : Stored), 0)
                << Name << " became " << IsoDateTimeText(Value.ToDateTime()).toStdString();
        }

    // A date before the control's range, and no date, take a new date typed over them; the
    // time of the old value stays.
    const Variant Typed[] = {Variant::FromDateTime(ComposeDateTime(EncodeDate(50, 6, 15), EncodeTime(9, 30, 0, 0))),
                             Variant::Null()};
    for (const Variant &Old : Typed) {
        TEditorGrid TypedGrid;
        auto Owned = std::make_unique<TKestGridDateEditorRepository>();
        Owned->SetFormat(QStringLiteral("dd.MM.yyyy"));
        TEditorCell &Cell = TypedGrid.Bind(0, std::move(Owned));
        TypedGrid.Model().SetCell(0, 0, Old);
        ASSERT_NE(TypedGrid.Open(), nullptr);
        // The eight digits fill the fields in turn: 07 for the day, 02 for the month, 2020 for the
        // year, with no separators typed.
        QTest::keyClicks(Edit(Cell), QStringLiteral("07022020")); // the fields advance by themselves
        EXPECT_EQ(Edit(Cell)->text(), QStringLiteral("07.02.2020"));
        ASSERT_TRUE(TypedGrid.View().CloseEditor());
        // An old value of 09:30 passes its time to the new date; NULL has none, so the result is
        // 2020-02-07 at midnight.
        const TDateTime Time = Old.IsNull() ? 0 : EncodeTime(9, 30, 0, 0);
        EXPECT_EQ(TypedGrid.ModelValue(0, 0), Variant::FromDateTime(ComposeDateTime(EncodeDate(2020, 2, 7), Time)));
    }

    // Midnight in a time edit is a time like any other (Qt's minimum follows the date).
    TEditorGrid TimeGrid;
    auto Time = std::make_unique<TKestGridTimeEditorRepository>();
    Time->SetFormat(QStringLiteral("HH:mm:ss"));
    TEditorCell &TimeCell = TimeGrid.Bind(0, std::move(Time));
    // A date without a time is midnight. It must be shown as 00:00:00 and not as an empty value,
    // and one step up has to give 01:00 on the same date.
    TimeGrid.Model().SetCell(0, 0, Variant::FromDateTime(EncodeDate(2024, 1, 5)));
    ASSERT_NE(TimeGrid.Open(), nullptr);
    EXPECT_EQ(Edit(TimeCell)->text(), QStringLiteral("00:00:00"));
    Edit(TimeCell)->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(Edit(TimeCell), Qt::Key_Up);
    ASSERT_TRUE(TimeGrid.View().CloseEditor());
    EXPECT_EQ(TimeGrid.ModelValue(0, 0), Variant::FromDateTime(ComposeDateTime(EncodeDate(2024, 1, 5), EncodeTime(1, 0, 0, 0))));
}

// Popups opened while editing (the calendar, a drop-down of the application) do not
// outlive edit mode.
TEST_F(DateTimeEditorTest, LeavingEditModeClosesOpenPopups)
{
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridDateEditorRepository>());
    Grid.Model().SetCell(0, 0, Variant::FromDateTime(EncodeDate(2024, 3, 5)));
    ASSERT_NE(Grid.Open(), nullptr);
    ASSERT_NE(Edit(Cell), nullptr);
    // Plays the part of a popup that belongs to the application and not to the date editor.
    QWidget Other(&Grid.Widget(), Qt::Popup);
    Other.show();
    QWidget *Calendar = Edit(Cell)->calendarWidget()->window();
    Calendar->show();
    // Qt keeps open popups in a stack and reports the one shown last. The calendar is therefore on
    // top with Other beneath it, and leaving edit mode has to close both.
    ASSERT_EQ(QApplication::activePopupWidget(), Calendar);
    // The calendar belongs to the editor, which no longer exists after this call, so the pointer
    // to it is not touched again.
    Grid.View().HideEditor();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(Other.isVisible());
    EXPECT_EQ(Cell.Hosted, nullptr);
}

// A day picked in the calendar selects the whole day of the new date, whatever the
// length of the old one: 7 -> 15, 15 -> 3, 29 -> 30.
TEST_F(DateTimeEditorTest, ADayPickedInTheCalendarIsSelectedWhole)
{
    auto Owned = std::make_unique<TKestGridDateEditorRepository>();
    // The day has no leading zero here, so its field changes length: going from 7 to 15 it grows
    // by one character, and a selection kept at the old length would cover only the 1.
    Owned->SetFormat(QStringLiteral("d MMM yyyy"));
    TEditorCell &Cell = Grid.Bind(0, std::move(Owned));
    struct Case { int From; int To; };
    for (const Case C : {Case{7, 15}, Case{15, 3}, Case{29, 30}}) {
        Grid.Model().SetCell(0, 0, Variant::FromDateTime(EncodeDate(2017, 1, C.From)));
        ASSERT_NE(Grid.Open(), nullptr);
        TKestGridDateTimeEdit *E = Edit(Cell);
        ASSERT_NE(E, nullptr);
        // Starts from a selected day field, the state in which the old selection length could be
        // carried over to the new date.
        E->setSelectedSection(QDateTimeEdit::DaySection);
        ASSERT_EQ(E->findChild<QLineEdit *>()->selectedText(), QString::number(C.From));
        QCalendarWidget *Calendar = E->calendarWidget();
        const QDate Picked(2017, 1, C.To);
        Calendar->setSelectedDate(Picked);
        // setSelectedDate does not emit clicked, which QCalendarWidget sends only for a mouse
        // click, so the signal is raised by hand.
        emit Calendar->clicked(Picked);
        // Work may be queued in answer to the click, and that work may queue more, so the event
        // loop runs twice before the selection is read.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(E->date(), Picked);
        EXPECT_EQ(E->findChild<QLineEdit *>()->selectedText(), QString::number(C.To)) << C.From << " -> " << C.To;
        Grid.View().HideEditor();
    }
}

} // namespace
