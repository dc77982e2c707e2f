// Values typed and pasted as the locale writes them are stored as written, in every editor
// that reads a value from text, for locales that order dates differently (en_US, de_DE,
// ja_JP), group digits with a point, a comma or a space (de_DE, en_US, fr_FR) and write
// the decimal point as a comma (de_DE, fr_FR). Each case types the whole value after
// Ctrl+A or pastes it over the selected value, closes the editor and reads the stored
// value back.

#include "EditorTestSupport.h"

#include "KestDateTime.h"
#include "KestDateTimeFormat.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridNumericEditor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace LocaleInputCases {

const char *const LocaleNames[] = {"en_US", "de_DE", "fr_FR", "ja_JP"};

class TLocaleScope
{
public:
    explicit TLocaleScope(const QLocale &Locale) { QLocale::setDefault(Locale); }
    ~TLocaleScope() { QLocale::setDefault(FPrevious); }

private:
    QLocale FPrevious;
};

// Types Text key by key as a keyboard does, any character included (a narrow no-break
// space, 時).
void TypeText(QWidget *Target, const QString &Text)
{
    for (const QChar C : Text) {
        const int Key = C.isLetter() && C.unicode() < 0x80 ? C.toUpper().unicode() : C.unicode();
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, QString(C));
        QApplication::sendEvent(Target, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier, QString(C));
        QApplication::sendEvent(Target, &Release);
    }
}

enum class TEntry { Typed, Pasted };

// Opens the editor of cell (0, 0) holding Stored, puts Text in over the whole value and
// closes the editor; the value stored then (unassigned when the editor refused to close).
Variant EnterText(std::unique_ptr<TKestGridEditorRepository> Repository, const Variant &Stored, const QString &Text,
                  TEntry Entry)
{
    TEditorGrid Grid;
    Grid.Widget().show();
    TEditorCell &Cell = Grid.Bind(0, std::move(Repository));
    Grid.Model().SetCell(0, 0, Stored);
    if (!Grid.Open() || !Cell.Hosted)
        return Variant();
    QWidget *Target = Cell.Hosted;
    if (!qobject_cast<QAbstractSpinBox *>(Target) && Target->findChild<QLineEdit *>())
        Target = Target->findChild<QLineEdit *>();
    Target->setFocus();
    QTest::keyClick(Target, Qt::Key_A, Qt::ControlModifier);
    if (Entry == TEntry::Typed) {
        TypeText(Target, Text);
    } else {
        QGuiApplication::clipboard()->setText(Text);
        QTest::keyClick(Target, Qt::Key_V, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();
    }
    if (!Grid.View().CloseEditor())
        return Variant();
    return Grid.ModelValue(0, 0);
}

// The text of a value in the locale's edit format: the date in the short format with a
// four-digit year, the time in the long format.
QString DateText(const QLocale &Locale, const QDateTime &Value, const QString &Format)
{
    return Locale.toString(Value, FourDigitYearFormat(QtDateTimeFormat(Format)));
}

TEST(LocaleInputTest, DatesAndTimesTypedOrPastedAsTheLocaleWritesThemAreStoredAsWritten)
{
    struct Case
    {
        const char *Name;
        bool TimeKind;
        QDateTime Value;
        // The explicit format of the case's locale; empty: the kind's own locale format.
        std::function<QString(const QLocale &)> Format;
    };
    const auto Kinds = [](const QLocale &) { return QString(); };
    const auto DateAndTime = [](const QLocale &Locale) {
        return Locale.dateFormat(QLocale::ShortFormat) + u' ' + Locale.timeFormat(QLocale::ShortFormat);
    };
    const Case Cases[] = {
        {"date 2026", false, QDateTime(QDate(2026, 12, 24), QTime(0, 0), Qt::UTC), Kinds},
        {"date 1950", false, QDateTime(QDate(1950, 12, 24), QTime(0, 0), Qt::UTC), Kinds},
        {"date 1949", false, QDateTime(QDate(1949, 7, 27), QTime(0, 0), Qt::UTC), Kinds},
        {"date 2011", false, QDateTime(QDate(2011, 4, 21), QTime(0, 0), Qt::UTC), Kinds},
        {"time", true, QDateTime(QDate(1899, 12, 30), QTime(14, 7, 9), Qt::UTC), Kinds},
        {"date and time", false, QDateTime(QDate(2026, 12, 24), QTime(14, 7), Qt::UTC), DateAndTime},
    };
    const Variant Stored = Variant::FromDateTime(EncodeDate(2012, 1, 1));
    for (const char *LocaleName : LocaleNames)
        for (const Case &C : Cases)
            for (const TEntry Entry : {TEntry::Typed, TEntry::Pasted}) {
                const QLocale Locale(QString::fromLatin1(LocaleName));
                const TLocaleScope Scope(Locale);
                std::unique_ptr<TKestGridDateTimeEditorRepository> Repository;
                if (C.TimeKind)
                    Repository = std::make_unique<TKestGridTimeEditorRepository>();
                else
                    Repository = std::make_unique<TKestGridDateEditorRepository>();
                Repository->SetFormat(C.Format(Locale));
                const QString Text = DateText(Locale, C.Value, Repository->GetFormat());
                const std::string Name = std::string(LocaleName) + ", " + C.Name + ", " +
                                         (Entry == TEntry::Typed ? "typed " : "pasted ") + Text.toStdString();
                const Variant Expected = Variant::FromDateTime(C.TimeKind
                                                                   ? EncodeDate(2012, 1, 1) + QTimeToDateTime(C.Value.time())
                                                                   : QDateTimeToDateTime(C.Value));
                const Variant Result = EnterText(std::move(Repository), Stored, Text, Entry);
                ASSERT_TRUE(Result.IsDateTime()) << Name;
                EXPECT_EQ(MilliSecondsBetween(Result.ToDateTime(), Expected.ToDateTime()), 0)
                    << Name << " stored " << DateTimeToQDateTime(Result.ToDateTime()).toString(Qt::ISODate).toStdString();
            }
}

// The year of the locale's short date format is shown and edited with four digits: two
// name no century.
TEST(LocaleInputTest, TheLocalesShortDateShowsAndEditsFourDigitYears)
{
    for (const char *LocaleName : LocaleNames) {
        const TLocaleScope Scope{QLocale(QString::fromLatin1(LocaleName))};
        TKestGridDateEditorRepository Date;
        EXPECT_TRUE(Date.GetFormat().contains(QStringLiteral("yyyy"))) << LocaleName;
        EXPECT_TRUE(Date.ValueToText(Variant::FromDateTime(EncodeDate(1949, 7, 27))).contains(QStringLiteral("1949")))
            << LocaleName;
    }
    const struct
    {
        const char *Format, *Wide;
    } Formats[] = {{"dd.MM.yy", "dd.MM.yyyy"}, {"M/d/yy", "M/d/yyyy"}, {"yyyy/MM/dd", "yyyy/MM/dd"},
                   {"'yy' yy", "'yy' yyyy"},   {"HH:mm", "HH:mm"}};
    for (const auto &F : Formats)
        EXPECT_EQ(FourDigitYearFormat(QString::fromLatin1(F.Format)), QString::fromLatin1(F.Wide)) << F.Format;
}

TEST(LocaleInputTest, NumbersInTheLocalesGroupingAreStoredAsWritten)
{
    struct Case
    {
        const char *Name;
        int Decimals;
        bool Currency;
        double Number;
        Variant Expected;
    };
    const Case Cases[] = {
        {"whole", 0, false, 1234567, Variant(int64_t(1234567))},
        {"whole negative", 0, false, -1234567, Variant(int64_t(-1234567))},
        {"2 decimals", 2, false, 1234.56, Variant(1234.56)},
        {"4 decimals", 4, false, 1234567.8125, Variant(1234567.8125)},
        {"currency", 2, true, 1234.56, Variant(TCurrency{12345600})},
        {"whole currency", 0, true, 1234, Variant(TCurrency{12340000})},
    };
    for (const char *LocaleName : LocaleNames)
        for (const Case &C : Cases)
            for (const TEntry Entry : {TEntry::Typed, TEntry::Pasted}) {
                const QLocale Locale(QString::fromLatin1(LocaleName));
                const TLocaleScope Scope(Locale);
                QStringList Texts{Locale.toString(C.Number, 'f', C.Decimals)};
                if (Locale.groupSeparator().front().isSpace() || Locale.groupSeparator().front() == QChar(0x202F))
                    Texts << QString(Texts.front()).replace(Locale.groupSeparator(), QStringLiteral(" "));
                for (const QString &Text : Texts) {
                    const std::string Name = std::string(LocaleName) + ", " + C.Name + ", " +
                                             (Entry == TEntry::Typed ? "typed " : "pasted ") + Text.toStdString();
                    ASSERT_TRUE(Text.contains(Locale.groupSeparator()) || Text.contains(u' ')) << Name;
                    auto Repository = std::make_unique<TKestGridNumericEditorRepository>();
                    Repository->SetDecimals(C.Decimals);
                    Repository->SetCurrency(C.Currency);
                    const Variant Result = EnterText(std::move(Repository), Variant(int64_t(5)), Text, Entry);
                    EXPECT_TRUE(Result == C.Expected && Result.Type() == C.Expected.Type())
                        << Name << " stored " << Result.ToString().toStdString();
                }
            }
}

// A separator out of its place is no grouping: the text is refused (or, as ever, read
// with the point as the decimal point), never read as a bigger number.
TEST(LocaleInputTest, ASeparatorOutOfPlaceIsNoGrouping)
{
    const struct
    {
        const char *Locale;
        const char *Typed;
        int Decimals;
        Variant Expected; // unassigned: refused
    } Cases[] = {
        {"de_DE", "1.5", 2, Variant(1.5)},       {"de_DE", "1.234", 2, Variant(1234.0)},
        {"de_DE", "12.34,5", 2, Variant()},      {"en_US", "1,5", 2, Variant()},
        {"en_US", "1,2345", 0, Variant()},       {"fr_FR", "1 23", 0, Variant()},
        {"de_DE", "1.234.567", 0, Variant(int64_t(1234567))},
    };
    for (const auto &C : Cases) {
        const TLocaleScope Scope{QLocale(QString::fromLatin1(C.Locale))};
        const std::string Name = std::string(C.Locale) + " " + C.Typed;
        auto Repository = std::make_unique<TKestGridNumericEditorRepository>();
        Repository->SetDecimals(C.Decimals);
        const Variant Stored = C.Decimals > 0 ? Variant(0.5) : Variant(int64_t(5));
        const Variant Result = EnterText(std::move(Repository), Stored, QString::fromUtf8(C.Typed), TEntry::Typed);
        EXPECT_TRUE(Result == C.Expected && Result.Type() == C.Expected.Type())
            << Name << " stored " << Result.ToString().toStdString();
    }
}

// A year typed with two digits is complete when the user confirms it (Enter, closing the
// editor, leaving the editor or moving on to another field): "26" is 2026, as in a pasted
// short date. Three and four digits stay as they are.
TEST(LocaleInputTest, ATwoDigitYearNamesTheYearOfTheHundredAroundToday)
{
    enum class TConfirm { Enter, Close, FocusOut, Pasted };
    const QDate Date(2026, 12, 24);
    for (const char *LocaleName : LocaleNames)
        for (const bool WithTime : {false, true})
            for (const TConfirm Confirm : {TConfirm::Enter, TConfirm::Close, TConfirm::FocusOut, TConfirm::Pasted}) {
                const QLocale Locale(QString::fromLatin1(LocaleName));
                const TLocaleScope Scope(Locale);
                auto Repository = std::make_unique<TKestGridDateEditorRepository>();
                if (WithTime)
                    Repository->SetFormat(Locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm"));
                const QString Format = TwoDigitYearFormat(QtDateTimeFormat(Repository->GetFormat()));
                const QString Text = Locale.toString(QDateTime(Date, QTime(14, 7), Qt::UTC), Format);
                const std::string Name = std::string(LocaleName) + " " + Text.toStdString() + " confirmed by " +
                                         std::to_string(int(Confirm));
                TEditorGrid Grid;
                Grid.Widget().show();
                TEditorCell &Cell = Grid.Bind(0, std::move(Repository));
                Grid.Model().SetCell(0, 0, Variant::FromDateTime(EncodeDate(2012, 1, 1)));
                ASSERT_TRUE(Grid.Open() && Cell.Hosted) << Name;
                auto *Edit = qobject_cast<QDateTimeEdit *>(Cell.Hosted);
                ASSERT_NE(Edit, nullptr) << Name;
                Edit->setFocus();
                QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
                if (Confirm == TConfirm::Pasted) {
                    QGuiApplication::clipboard()->setText(Text);
                    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
                    QGuiApplication::clipboard()->clear();
                } else
                    TypeText(Edit, Text);
                if (Confirm == TConfirm::Enter) {
                    QTest::keyClick(Edit, Qt::Key_Return);
                    EXPECT_TRUE(Edit->hasAcceptableInput()) << Name << " reads " << Edit->text().toStdString();
                } else if (Confirm == TConfirm::FocusOut) {
                    QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
                    QApplication::sendEvent(Edit, &Out);
                }
                ASSERT_TRUE(Grid.View().CloseEditor()) << Name << " reads " << Edit->text().toStdString();
                const Variant Result = Grid.ModelValue(0, 0);
                ASSERT_TRUE(Result.IsDateTime()) << Name;
                const QDateTime Stored = DateTimeToQDateTime(Result.ToDateTime());
                EXPECT_EQ(Stored.date(), Date) << Name;
                EXPECT_EQ(Stored.time(), WithTime ? QTime(14, 7) : QTime(0, 0)) << Name;
            }
}

// Moving on from a two-digit year to the next field (year first, as ja_JP writes dates)
// completes it before the fields after it are typed.
TEST(LocaleInputTest, ATwoDigitYearIsCompletedWhenTheNextFieldIsTyped)
{
    const TLocaleScope Scope{QLocale(QStringLiteral("ja_JP"))};
    const QString Typed = QStringLiteral("26/12/24");
    const Variant Result = EnterText(std::make_unique<TKestGridDateEditorRepository>(),
                                     Variant::FromDateTime(EncodeDate(2012, 1, 1)), Typed, TEntry::Typed);
    ASSERT_TRUE(Result.IsDateTime());
    EXPECT_EQ(DateTimeToQDate(Result.ToDateTime()), QDate(2026, 12, 24));
    // More digits are a year as typed.
    const Variant Full = EnterText(std::make_unique<TKestGridDateEditorRepository>(),
                                   Variant::FromDateTime(EncodeDate(2012, 1, 1)), QStringLiteral("0326/12/24"),
                                   TEntry::Typed);
    ASSERT_TRUE(Full.IsDateTime());
    EXPECT_EQ(DateTimeToQDate(Full.ToDateTime()), QDate(326, 12, 24));
}

} // namespace LocaleInputCases
