// A text an editor's control cannot take (a number outside the column's range, a date or
// time with a field left empty) is refused on Enter and on leaving the cell with the
// grid's error message and what the column accepts; the editor stays open and the text
// stays as typed, for correcting.

#include "EditorTestSupport.h"

#include "KestDateTime.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridEventArgs.h"
#include "KestGridNumericEditor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct TRefusalCase
{
    const char *Name;
    std::function<std::unique_ptr<TKestGridEditorRepository>()> MakeRepository;
    Variant Stored;
    std::function<void(QAbstractSpinBox &)> TypeRefused;
    const char *Accepted; // what the message says the column takes
    std::function<void(QAbstractSpinBox &)> Correct;
    // Qt's date edit with its calendar puts the last date back when it loses the focus;
    // the value stays the stored one.
    bool KeepsTextOnLeaving = true;
};

std::unique_ptr<TKestGridEditorRepository> Numbers(int Decimals, bool Currency, double Low, double High)
{
    auto Repository = std::make_unique<TKestGridNumericEditorRepository>();
    Repository->SetDecimals(Decimals);
    Repository->SetCurrency(Currency);
    Repository->SetRange(Low, High);
    return Repository;
}

std::unique_ptr<TKestGridEditorRepository> Dates(bool TimeKind, const char *Format)
{
    std::unique_ptr<TKestGridDateTimeEditorRepository> Repository;
    if (TimeKind)
        Repository = std::make_unique<TKestGridTimeEditorRepository>();
    else
        Repository = std::make_unique<TKestGridDateEditorRepository>();
    Repository->SetFormat(QString::fromUtf8(Format));
    return Repository;
}

void Retype(QAbstractSpinBox &Box, const QString &Text)
{
    Box.selectAll();
    QTest::keyClicks(&Box, Text);
}

// Empties one field of a date-time control, as Backspace in a selected field does.
void EmptyField(QAbstractSpinBox &Box, QDateTimeEdit::Section Section)
{
    auto &Edit = static_cast<QDateTimeEdit &>(Box);
    Edit.setSelectedSection(Section);
    QTest::keyClick(&Edit, Qt::Key_Backspace);
}

QString Text(QAbstractSpinBox &Box)
{
    return Box.findChild<QLineEdit *>()->text();
}

class RefusedInputTest : public ::testing::TestWithParam<int>
{
};

const std::vector<TRefusalCase> &Cases()
{
    static const std::vector<TRefusalCase> List = {
        {"whole number above the range", [] { return Numbers(0, false, -2147483648.0, 2147483647.0); }, Variant(7),
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("99999999999")); },
         "Enter a whole number from -2147483648 to 2147483647.",
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("99")); }},
        {"whole number below the range", [] { return Numbers(0, false, 0, 100); }, Variant(7),
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("-5")); }, "Enter a whole number from 0 to 100.",
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("5")); }},
        {"whole number below the 64-bit ones",
         [] { return Numbers(0, false, -9223372036854775808.0, 9223372036854775807.0); }, Variant(7),
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("-9223372036854775809")); },
         "Enter a whole number from -9223372036854775808 to 9223372036854775807.",
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("-9223372036854775808")); }},
        {"number not complete", [] { return Numbers(2, false, -1000, 1000); }, Variant(1.5),
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("-")); }, "Enter a number from -1000 to 1000.",
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("2.5")); }},
        {"amount above the range", [] { return Numbers(2, true, 0, 500); }, Variant(TCurrency{10000}),
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("600.25")); }, "Enter an amount from 0 to 500.",
         [](QAbstractSpinBox &Box) { Retype(Box, QStringLiteral("400.25")); }},
        {"date with an empty day", [] { return Dates(false, "dd.MM.yyyy"); },
         Variant::FromDateTime(EncodeDate(2024, 3, 5)),
         [](QAbstractSpinBox &Box) { EmptyField(Box, QDateTimeEdit::DaySection); },
         "Enter a date in the form dd.MM.yyyy.",
         [](QAbstractSpinBox &Box) {
             static_cast<QDateTimeEdit &>(Box).setSelectedSection(QDateTimeEdit::DaySection);
             QTest::keyClicks(&Box, QStringLiteral("09"));
         },
         false},
        {"time with empty minutes", [] { return Dates(true, "HH:mm"); }, Variant::FromDateTime(EncodeTime(8, 15, 0, 0)),
         [](QAbstractSpinBox &Box) { EmptyField(Box, QDateTimeEdit::MinuteSection); }, "Enter a time in the form HH:mm.",
         [](QAbstractSpinBox &Box) {
             static_cast<QDateTimeEdit &>(Box).setSelectedSection(QDateTimeEdit::MinuteSection);
             QTest::keyClicks(&Box, QStringLiteral("45"));
         }},
    };
    return List;
}

TEST_P(RefusedInputTest, IsRefusedWithAWordAndKeptForCorrecting)
{
    QLocale::setDefault(QLocale::c());
    const TRefusalCase &C = Cases().at(size_t(GetParam()));
    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, C.MakeRepository());
    Grid.Model().SetCell(0, 0, C.Stored);
    ASSERT_NE(Grid.Open(), nullptr) << C.Name;
    auto *Box = dynamic_cast<QAbstractSpinBox *>(Cell.Hosted);
    ASSERT_NE(Box, nullptr) << C.Name;

    C.TypeRefused(*Box);
    const QString Typed = Text(*Box);
    ASSERT_FALSE(Box->hasAcceptableInput()) << C.Name << ": " << Typed.toStdString();

    const QString Message =
        TKestGridEditorValidationEventArgs::DefaultErrorHint() + u' ' + QString::fromUtf8(C.Accepted);
    // Enter: the control lets the key through and changes nothing; the view refuses.
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_EQ(Text(*Box), Typed) << C.Name << ": Enter changed the text";
    EXPECT_FALSE(Grid.View().CloseEditor()) << C.Name;
    EXPECT_TRUE(Grid.View().IsEditing()) << C.Name;
    ASSERT_FALSE(Cell.Site().Hints.empty()) << C.Name << ": refused without a word";
    EXPECT_EQ(Cell.Site().Hints.back(), Message) << C.Name;
    EXPECT_EQ(Grid.ModelValue(0, 0), C.Stored) << C.Name;

    // Leaving: the control keeps the text when it loses the focus; the move is refused.
    QFocusEvent Out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(Box, &Out);
    if (C.KeepsTextOnLeaving) {
        EXPECT_EQ(Text(*Box), Typed) << C.Name << ": leaving changed the text";
        Cell.Site().Hints.clear();
        EXPECT_FALSE(Grid.View().SetCellFocus(1, 0, {}, {})) << C.Name;
        EXPECT_EQ(Grid.View().GetFocusedRowIndex(), 0) << C.Name;
        EXPECT_EQ(Cell.Site().Hints.size(), 1u) << C.Name;
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Stored) << C.Name;
    } else {
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Stored) << C.Name;
        return;
    }

    // Corrected, the value goes to the model.
    C.Correct(*Box);
    ASSERT_TRUE(Box->hasAcceptableInput()) << C.Name << ": " << Text(*Box).toStdString();
    EXPECT_TRUE(Grid.View().CloseEditor()) << C.Name;
    EXPECT_NE(Grid.ModelValue(0, 0), C.Stored) << C.Name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedInputTest, ::testing::Range(0, 6));

} // namespace
