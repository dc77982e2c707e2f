/*
 * Builds a new grid for each combination of inputs, stores a known value in one cell, focuses that
 * cell without opening an editor, sends keys to whichever widget has the focus, and then compares
 * what the model holds. A test body calls either sweep with the view type it wants. Process-wide
 * state is touched on the way: the default locale, the clipboard and the delete manager's queue,
 * so each round sets or empties what it uses. Messages raised during a sweep are gathered by a
 * hook, and their absence is checked once at the end.
 */
#pragma once

// Keys over a focused cell that is not being edited, for the table view and the banded
// view, each checked by reading the stored value back: typing, in every editor kind that
// takes typing and in four locales, opened by the typed key and ended by Enter; and the
// paste keys on a picture cell of both kinds, for clipboards with and without a picture.

#include "GridEditors/PictureTestSupport.h"
#include "TableTestGrid.h"

#include "KestDateTime.h"
#include "KestDateTimeFormat.h"
#include "KestDeleteManager.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridModelDataBinding.h"
#include "KestGridNumericEditor.h"
#include "KestMessageHook.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QKeyEvent>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace TypeOverSweep {

// The same pair of indexes picks the focused cell in the view and the value read back from the
// model, so the grid must show its rows and columns in model order.
constexpr int EditColumn = 1;
constexpr int EditRow = 2;

// Leaving Time at zero gives midnight, which is what a date typed without a time must store; the
// cases with a time pass an EncodeTime result.
inline Variant At(int Year, int Month, int Day, TDateTime Time = 0)
{
    return Variant::FromDateTime(ComposeDateTime(EncodeDate(Year, Month, Day), Time));
}

// Types Text as a keyboard does: each press and release goes to the widget that has the
// focus at that moment (the grid, then the editor that the first key opened).
inline void TypeAsKeyboard(QWidget *Fallback, const QString &Text)
{
    for (const QChar C : Text) {
        // Qt's key codes for Latin letters are those of the capitals, so 't' is sent as Qt::Key_T,
        // while the event's text still carries the small 't' that the editor must receive.
        const int Key = C.toUpper().unicode();
        for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // Looked up again for the release too, because the press just sent may have moved the
            // focus. Fallback serves while no widget has it.
            QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Fallback;
            QKeyEvent Event(Type, Key, Qt::NoModifier, QString(C));
            // sendEvent returns only after the event was handled, so an editor opened by this key
            // is already there when the next target is looked up.
            QApplication::sendEvent(Target, &Event);
        }
    }
}

// Typing over a focused cell that is not being edited opens its editor (where the column
// lets a key press open it), and the first character is the first one the editor gets:
// every kind that takes text, in locales that write numbers and dates differently, stores
// exactly what was typed once Enter (or, in a memo, closing the editor) ends the edit.
inline void CheckTypingOverFocusedCells(TKestCustomDataGrid::TKestGridViewType ViewType)
{
    // One kind of editor with the value it starts from, the text typed and the value wanted. Text
    // is a function of the locale and Expected is not: the spelling changes from locale to locale,
    // the stored value must not.
    struct Case
    {
        const char *Name;
        int EditorType;
        std::function<void(TKestGridEditorRepositoryAbstract &, const QLocale &)> Configure;
        Variant Stored;
        std::function<QString(const QLocale &)> Text;
        Variant Expected;
        bool EnterEnds = true; // else the editor is closed (Enter is a line break)
    };
    // Captures by value, since the returned function runs long after this call has ended. The cast
    // to a reference throws if the column's repository is not a numeric one, so a wrong pairing in
    // the table cannot pass unnoticed.
    const auto Numbers = [](int Decimals, bool Currency) {
        return [=](TKestGridEditorRepositoryAbstract &Repository, const QLocale &) {
            auto &Numeric = dynamic_cast<TKestGridNumericEditorRepository &>(Repository);
            Numeric.SetDecimals(Decimals);
            Numeric.SetCurrency(Currency);
        };
    };
    const auto None = [](TKestGridEditorRepositoryAbstract &, const QLocale &) {};
    const auto DateAndTime = [](TKestGridEditorRepositoryAbstract &Repository, const QLocale &Locale) {
        dynamic_cast<TKestGridDateTimeEditorRepository &>(Repository).SetFormat(
            Locale.dateFormat(QLocale::ShortFormat) + u' ' + Locale.timeFormat(QLocale::ShortFormat));
    };
    // Writes the number with the locale's own decimal and group separators: -1234.56 is typed as
    // "-1,234.56" in en_US and as "-1.234,56" in de_DE, so the editor has to read both signs
    // correctly.
    const auto Number = [](double Value, int Decimals) {
        return [=](const QLocale &Locale) { return Locale.toString(Value, 'f', Decimals); };
    };
    // Time takes precedence over WithTime. The time alone uses the long format because its
    // expected value includes the 9 seconds; the date with time uses the short format, which drops
    // them, and therefore expects 14:07:00.
    const auto Written = [](const QDateTime &Value, bool Time, bool WithTime) {
        return [=](const QLocale &Locale) {
            const QString Format = Time       ? Locale.timeFormat(QLocale::LongFormat)
                                   : WithTime ? Locale.dateFormat(QLocale::ShortFormat) + u' ' +
                                                    Locale.timeFormat(QLocale::ShortFormat)
                                              : Locale.dateFormat(QLocale::ShortFormat);
            return Locale.toString(Value, FourDigitYearFormat(QtDateTimeFormat(Format)));
        };
    };
    const auto Literal = [](const char *Text) { return [=](const QLocale &) { return QString::fromUtf8(Text); }; };
    const QDateTime Christmas(QDate(2026, 12, 24), QTime(14, 7, 9), Qt::UTC);
    // Each stored value differs from the expected one, so an edit that changes nothing fails.
    // Currency counts ten-thousandths: 1234.56 becomes 12345600. A typed date replaces the stored
    // one, while a typed time keeps the stored day, here 1 January 2012. For the check box the
    // typed blank is the whole edit and turns false into true.
    const Case Cases[] = {
        {"text", StringEditorType, None, Variant("old"), Literal("typed 1"), Variant("typed 1")},
        {"memo", MemoEditorType, None, Variant("old"), Literal("typed 1"), Variant("typed 1"), false},
        {"whole number", NumericEditorType, Numbers(0, false), Variant(int64_t(5)), Number(1234567, 0),
         Variant(int64_t(1234567))},
        {"2 decimals", NumericEditorType, Numbers(2, false), Variant(0.5), Number(-1234.56, 2), Variant(-1234.56)},
        {"4 decimals", NumericEditorType, Numbers(4, false), Variant(0.5), Number(1234.5625, 4), Variant(1234.5625)},
        {"currency", NumericEditorType, Numbers(2, true), Variant(TCurrency{50000}), Number(1234.56, 2),
         Variant(TCurrency{12345600})},
        {"date", DateEditorType, None, At(2012, 1, 1), Written(Christmas, false, false), At(2026, 12, 24)},
        {"time", TimeEditorType, None, At(2012, 1, 1), Written(Christmas, true, false),
         At(2012, 1, 1, EncodeTime(14, 7, 9, 0))},
        {"date and time", DateEditorType, DateAndTime, At(2012, 1, 1), Written(Christmas, false, true),
         At(2026, 12, 24, EncodeTime(14, 7, 0, 0))},
        {"check box", CheckBoxEditorType, None, Variant(false), Literal(" "), Variant(true)},
    };
    std::vector<QString> Messages;
    // Declared after Messages so that it is destroyed first; its callback writes into that vector.
    const TKestScopedMessageHook Hook([&](TKestMessageKind, const QString &Text) { Messages.push_back(Text); });
    // A default-constructed QLocale is a copy of the current default, kept here to be put back
    // after the sweep.
    const QLocale Previous;
    for (const char *LocaleName : {"en_US", "de_DE", "fr_FR", "ja_JP"})
        for (const Case &C : Cases) {
            const QLocale Locale(QString::fromLatin1(LocaleName));
            // Set before the grid is built, so that everything reading the default locale during
            // the round agrees with the text that is typed.
            QLocale::setDefault(Locale);
            TTableTestGrid Grid(3, 6, 600, 300, ViewType);
            Grid.Column(EditColumn).SetEditorType(C.EditorType);
            TKestGridEditorRepositoryAbstract &Repository = *Grid.Column(EditColumn).GetEditorRepository();
            C.Configure(Repository, Locale);
            // Adds opening by key press to the policy the editor kind already has, leaving its
            // other ways of opening as they are.
            Repository.SetEditorActivationPolicy(Repository.GetEditorActivationPolicy() + TKestGridEditorActivationPolicy{eaActivateByKeyPress});
            Grid.Grid().show();
            // Qt reports a focus widget only within the active window, and the typed keys are sent
            // by that report.
            QApplication::setActiveWindow(&Grid.Grid());
            Grid.Model().SetCell(EditRow, EditColumn, C.Stored);
            TKestGridTableView &View = Grid.View();
            View.SetCellFocus(EditRow, EditColumn, {}, {eaOtherMouseEvents});
            Grid.Grid().setFocus();
            Grid.Layout();
            Grid.Render();
            // Checked before typing, because an editor that was already open would take the keys
            // without the first one having to open it.
            ASSERT_FALSE(View.IsEditing()) << C.Name;
            const QString Text = C.Text(Locale);
            const std::string Name = std::string(LocaleName) + ", " + C.Name + ", typed " + Text.toStdString();
            TypeAsKeyboard(&Grid.Grid(), Text);
            ASSERT_TRUE(View.IsEditing()) << Name;
            if (C.EnterEnds)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Grid.Grid(), Qt::Key_Return);
            else
                EXPECT_TRUE(View.CloseEditor()) << Name;
            EXPECT_FALSE(View.IsEditing()) << Name;
            View.HideEditor();
            const Variant Stored = Grid.Model().RowValues(EditRow)[EditColumn];
            // Equality alone could let a value of another type pass. Both sides must be integers,
            // of whatever width, or share exactly the same type.
            EXPECT_TRUE(Stored == C.Expected && (Stored.IsInteger() == C.Expected.IsInteger()) &&
                        (Stored.IsInteger() || Stored.Type() == C.Expected.Type()))
                << Name << " stored " << Stored.ToString().toStdString();
            // Flushed while this round's grid still exists, since the delete manager is a single
            // instance shared by all rounds.
            TDeleteManager::DeleteManagerInstance().Flush();
        }
    QLocale::setDefault(Previous);
    // The message after the macro is evaluated only when the check fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
}

// Tells the old picture from the pasted one by size: 8 by 4 before, 5 by 3 on the clipboard. A
// clipboard without a picture must leave the cell as it was, without a message.
inline void CheckPastingIntoFocusedPictureCells(TKestCustomDataGrid::TKestGridViewType ViewType)
{
    const QByteArray Old = EncodedPicture(8, 4);
    QImage Copied(5, 3, QImage::Format_RGB32);
    Copied.fill(qRgb(10, 200, 30));
    const struct
    {
        const char *Name;
        // Makes new data for every round, because the clipboard takes ownership of the object
        // given to it and it cannot be used twice.
        std::function<QMimeData *()> Clipboard;
        QSize Stored; // the size of the picture stored afterwards
    } Cases[] = {
        {"an image", [&] { auto *Data = new QMimeData; Data->setImageData(Copied); return Data; }, QSize(5, 3)},
        {"text", [] { auto *Data = new QMimeData; Data->setText(QStringLiteral("no picture")); return Data; },
         QSize(8, 4)},
        {"nothing", [] { return new QMimeData; }, QSize(8, 4)},
    };
    const struct
    {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } Keys[] = {{"Ctrl+V", Qt::Key_V, Qt::ControlModifier}, {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier}};
    std::vector<QString> Messages;
    const TKestScopedMessageHook Hook([&](TKestMessageKind, const QString &Text) { Messages.push_back(Text); });
    for (const int Kind : {PictureEditorType, ComboBoxPictureEditorType})
        for (const auto &C : Cases)
            for (const auto &K : Keys) {
                const std::string Name = std::string(Kind == PictureEditorType ? "picture, " : "picture combo, ") + K.Name +
                                         " with " + C.Name;
                TTableTestGrid Grid(3, 6, 600, 300, ViewType);
                Grid.Column(EditColumn).SetEditorType(Kind);
                Grid.Grid().show();
                QApplication::setActiveWindow(&Grid.Grid());
                Grid.Model().SetCell(EditRow, EditColumn, Variant(Old));
                TKestGridTableView &View = Grid.View();
                View.SetCellFocus(EditRow, EditColumn, {}, {eaOtherMouseEvents});
                Grid.Grid().setFocus();
                Grid.Layout();
                Grid.Render();
                QGuiApplication::clipboard()->setMimeData(C.Clipboard());
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Grid.Grid(), K.Key, K.Modifiers);
                QGuiApplication::clipboard()->clear();
                // The paste key stores the picture straight from the focused cell and must not
                // open the editor.
                EXPECT_FALSE(View.IsEditing()) << Name;
                const Variant Stored = Grid.Model().RowValues(EditRow)[EditColumn];
                ASSERT_TRUE(Stored.IsBytes()) << Name;
                EXPECT_EQ(QImage::fromData(Stored.ToBytes()).size(), C.Stored) << Name;
                // Where nothing may be pasted the very bytes must survive, not just a picture of
                // equal size. A pasted image is compared by size only, as its encoding is left to
                // the grid.
                if (C.Stored == QSize(8, 4)) {
                    EXPECT_EQ(Stored.ToBytes(), Old) << Name;
                }
                View.HideEditor();
                TDeleteManager::DeleteManagerInstance().Flush();
            }
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
}

} // namespace TypeOverSweep

using TypeOverSweep::CheckPastingIntoFocusedPictureCells;
using TypeOverSweep::CheckTypingOverFocusedCells;
