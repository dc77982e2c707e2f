// Every editor kind against the longest values and both ends of its value type, on a real
// table view: opened by Enter, one arrow, page, Home or End key in its control, Enter
// again. A key that only moves the cursor writes nothing: the stored value stays byte for
// byte and of its type. A key that steps (a number, a date) stores a value of the same
// kind within the type's range, and leaves a value the control cannot step as it was.

#include "GridEditors/PictureTestSupport.h"
#include "TableTestGrid.h"
#include "TypeOverSweep.h"
#include "TestSupport.h"

#include "KestCurrencyText.h"
#include "KestDateTime.h"
#include "KestDateTimeFormat.h"
#include "KestGridDateTimeEditors.h"
#include "KestDeleteManager.h"
#include "KestGridEditor.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridNumericEditor.h"
#include "KestMessageHook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace EditorSweepCases {

// The grids below have 3 columns and 6 rows, so this cell has a neighbour on every side and a
// cursor key that reached the grid would have somewhere to go.
constexpr int EditColumn = 1;
constexpr int EditRow = 2;

struct TKindCase
{
    const char *Name;
    int EditorType;
    // Settings of the column's repository beyond its type.
    std::function<void(TKestGridEditorRepositoryAbstract &)> Configure;
    std::vector<Variant> Values;
    bool Steps = false; // Up, Down, Page Up and Page Down change the value
};

// Cycles through a to z, so LongText(28) ends in "zab"; Tail comes on top of Length rather than
// inside it.
QString LongText(qsizetype Length, const QString &Tail = QString())
{
    QString Text;
    Text.reserve(Length + Tail.size());
    for (qsizetype Index = 0; Index < Length; ++Index)
        Text += QChar(char16_t(u'a' + Index % 26));
    return Text + Tail;
}

// Time is added as a TDateTime, so both EncodeTime's result and a plain fraction such as 0.25 can
// be passed.
Variant Day(int Year, int Month, int Day, TDateTime Time = 0)
{
    return Variant::FromDateTime(ComposeDateTime(EncodeDate(Year, Month, Day), Time));
}

std::vector<TKindCase> Kinds()
{
    // The inner lambda copies both settings, because it runs long after this call has returned.
    // The cast to a reference throws if the repository is not numeric, so a case paired with the
    // wrong editor type fails loudly instead of running unconfigured.
    const auto Numbers = [](int Decimals, bool Currency) {
        return [=](TKestGridEditorRepositoryAbstract &Repository) {
            auto &Numeric = dynamic_cast<TKestGridNumericEditorRepository &>(Repository);
            Numeric.SetDecimals(Decimals);
            Numeric.SetCurrency(Currency);
        };
    };
    const auto None = [](TKestGridEditorRepositoryAbstract &) {};
    constexpr long long Max = std::numeric_limits<int64_t>::max(), Min = std::numeric_limits<int64_t>::min();
    const TDateTime LastMoment = EncodeTime(23, 59, 59, 999);
    // The texts mix several line breaks and a no-break space, which a text control may normalise,
    // so writing back an untouched value would show. 5e-324 is the smallest positive double and
    // reads as zero at two decimals, so a value rebuilt from the displayed text would be lost.
    return {
        {"text", StringEditorType, None,
         {Variant(QString()), Variant(LongText(40001)), Variant(QStringLiteral("a\r\nb\u00A0c\u2028d"))}},
        {"memo", MemoEditorType, None, {Variant(LongText(1000000)), Variant(QStringLiteral("one\r\ntwo\rthree\u2029"))}},
        {"memo combo", ComboBoxMemoEditorType, None, {Variant(LongText(1000000)), Variant(QStringLiteral("x\r\ny"))}},
        {"whole number", NumericEditorType, Numbers(0, false), {Variant(Min), Variant(Max), Variant(0)}, true},
        {"number with decimals", NumericEditorType, Numbers(2, false),
         {Variant(Min), Variant(Max), Variant(std::numeric_limits<double>::max()),
          Variant(-std::numeric_limits<double>::max()), Variant(5e-324)},
         true},
        {"currency", NumericEditorType, Numbers(2, true),
         {Variant(TCurrency{std::numeric_limits<int64_t>::max()}), Variant(TCurrency{std::numeric_limits<int64_t>::min()})},
         true},
        {"date", DateEditorType, None, {Day(1, 1, 1), Day(100, 1, 1), Day(9999, 12, 31, LastMoment), Day(2024, 1, 5, 0.5)}, true},
        {"time", TimeEditorType, None, {Day(1, 1, 1, 0.25), Day(9999, 12, 31, LastMoment), Day(2024, 1, 5)}, true},
        {"check box", CheckBoxEditorType, None, {Variant(true), Variant(false)}},
        {"picture", PictureEditorType, None, {Variant(EncodedPicture(8, 4))}},
        {"picture combo", ComboBoxPictureEditorType, None, {Variant(EncodedPicture(8, 4))}},
    };
}

// Integers of different widths count as one kind: a stepped Variant(0) may come back as a wider
// integer, while an integer that comes back as a double does not pass.
bool SameKind(const Variant &A, const Variant &B)
{
    return (A.IsInteger() && B.IsInteger()) || A.Type() == B.Type();
}

TEST(EditorSweep, ArrowAndPageKeysStoreNothingOrAStepOfTheSameKind)
{
    const struct
    {
        const char *Name;
        Qt::Key Key;
        // Whether the key can step at all. It changes a value only in a kind that has Steps set;
        // in a memo, Up must still store nothing.
        bool Step;
    } Keys[] = {
        {"Left", Qt::Key_Left, false},     {"Right", Qt::Key_Right, false},    {"Home", Qt::Key_Home, false},
        {"End", Qt::Key_End, false},       {"Up", Qt::Key_Up, true},           {"Down", Qt::Key_Down, true},
        {"Page Up", Qt::Key_PageUp, true}, {"Page Down", Qt::Key_PageDown, true},
    };
    std::vector<QString> Messages;
    // Declared after Messages, so the hook goes first and its reference to the vector stays valid.
    const TKestScopedMessageHook Hook([&](TKestMessageKind, const QString &Text) { Messages.push_back(Text); });
    for (const TKindCase &Kind : Kinds()) {
        TTableTestGrid Grid(3, 6);
        // The type comes first, because Configure works on the repository that belongs to that
        // type.
        Grid.Column(EditColumn).SetEditorType(Kind.EditorType);
        Kind.Configure(*Grid.Column(EditColumn).GetEditorRepository());
        Grid.Grid().show();
        // Qt reports a focus widget only while one of the program's windows is active, and the
        // keys below are sent to that widget.
        QApplication::setActiveWindow(&Grid.Grid());
        TKestGridTableView &View = Grid.View();
        for (const Variant &Value : Kind.Values)
            for (const auto &K : Keys) {
                // The value's index comes from its address, so the loop must bind Value by
                // reference and not copy it.
                const std::string Name = std::string(Kind.Name) + ", value " + std::to_string(&Value - Kind.Values.data()) +
                                         ", " + K.Name;
                Grid.Model().SetCell(EditRow, EditColumn, Value);
                View.HideEditor();
                View.SetCellFocus(EditRow, EditColumn, {}, {eaOtherMouseEvents});
                Grid.Grid().setFocus();
                Grid.Layout();
                QTest::keyClick(&Grid.Grid(), Qt::Key_Return);
                // The paint pass shows the control, and the events let the focus settle before the
                // key is sent.
                Grid.Render();
                QApplication::processEvents();
                ASSERT_TRUE(View.IsEditing()) << Name;
                QWidget *Control = View.ActiveEditor()->GetCellWidget();
                ASSERT_NE(Control, nullptr) << Name;
                QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Control;
                QTest::keyClick(Target, K.Key);
                QApplication::processEvents();
                // The key may have ended the edit, as navigation keys do on a check box cell.
                // Enter would then go to the grid and not to the editor under test.
                if (View.IsEditing())
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Target, Qt::Key_Return);
                View.HideEditor();
                const Variant Stored = Grid.Model().RowValues(EditRow)[EditColumn];
                // The type is compared too, so an integer that came back as an equal double counts
                // as a change.
                const bool Same = Stored == Value && Stored.Type() == Value.Type();
                // Dates before the control's range are shown, never stepped.
                const bool Held = !Value.IsDateTime() || Value.ToDateTime() >= EncodeDate(100, 1, 1);
                // All three must hold before a change is allowed. Up on 1 January of year 1 has
                // Steps and Step but not Held, so the value must stay; 1 January 100 is the first
                // date that may step.
                if (!(Kind.Steps && K.Step && Held)) {
                    EXPECT_TRUE(Same) << Name << " became " << Variant::TypeName(Stored.Type());
                } else {
                    // Only the kind is checked, since a value at the end of its range may have
                    // nowhere to step to.
                    EXPECT_TRUE(SameKind(Stored, Value)) << Name << " became " << Variant::TypeName(Stored.Type());
                }
                EXPECT_EQ(Grid.Model().GetRowCount(TModelIndex::Null()), 6) << Name;
                TDeleteManager::DeleteManagerInstance().Flush();
            }
    }
    // The message after the check is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
}

TEST(EditorSweep, TypingOverAFocusedCellStoresWhatWasTyped)
{
    CheckTypingOverFocusedCells(TKestCustomDataGrid::TableView);
}

// The paste keys on a picture cell outside edit mode paste the clipboard's picture into it.
TEST(EditorSweep, APasteKeyOnAPictureCellPastesTheClipboardsPicture)
{
    CheckPastingIntoFocusedPictureCells(TKestCustomDataGrid::TableView);
}

} // namespace EditorSweepCases
