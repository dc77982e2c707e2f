/*
 * Runs the same checks over tables of editor kinds, taking each repository from
 * StandardRepositoryClass. Painting tests create a bare editor on a test site, feed it a value and
 * look for ink in the resulting image. Editing tests bind the repository to a grid column, open
 * the real control and compare the model's value afterwards. Together they check which class a
 * kind makes, how header data configures a numeric repository, how NULL and odd values are
 * handled, and that closing or cancelling an untouched or orphaned editor leaves the stored data
 * alone.
 */
#include "EditorTestSupport.h"
#include "PictureTestSupport.h"

#include "KestField.h"
#include "KestGridCheckBoxEditor.h"
#include "KestGridComboEditors.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridLookupComboBoxEditor.h"
#include "KestGridMemoEditor.h"
#include "KestGridPictureEditor.h"
#include "KestGridEditorKinds.h"
#include "KestGridNumericEditor.h"
#include "KestGridStringEditor.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QDateTimeEdit>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

#include <typeinfo>

namespace {

// The repository class each kind makes, by its most derived type.
template <class T>
bool Is(const TKestGridEditorRepositoryAbstract &Repository)
{
    // Compares the dynamic types exactly, so a class derived from T does not pass, as it would
    // with dynamic_cast.
    return typeid(Repository) == typeid(T);
}

TEST(EditorKindTest, EachKindHasItsOwnRepository)
{
    using K = TKestGridEditorKind;
    // A row pairs a request with the class it must make. Made points to an instance of Is, which
    // lets the table name a type as if it were a value.
    struct Case
    {
        K Kind;
        int Decimals; // asked for
        bool (*Made)(const TKestGridEditorRepositoryAbstract &);
        int MadeDecimals; // numeric only
    };
    // Read from a fresh repository rather than written as a number, so the rows that ask for -1
    // follow the class default if it changes.
    const int DefaultDecimals = TKestGridNumericEditorRepository().GetDecimals();
    const Case Cases[] = {
        {K::String, -1, Is<TKestGridStringEditorRepository>, 0},
        {K::Numeric, -1, Is<TKestGridNumericEditorRepository>, DefaultDecimals},
        {K::Numeric, 2, Is<TKestGridNumericEditorRepository>, 2},
        {K::Numeric, 5, Is<TKestGridNumericEditorRepository>, 5},
        {K::CheckBox, -1, Is<TKestGridCheckBoxEditorRepository>, 0},
        {K::Date, -1, Is<TKestGridDateEditorRepository>, 0},
        {K::Time, -1, Is<TKestGridTimeEditorRepository>, 0},
        {K::Memo, -1, Is<TKestGridMemoEditorRepository>, 0},
        {K::ComboBoxMemo, -1, Is<TKestGridComboBoxMemoEditorRepository>, 0},
        {K::LookupComboBox, -1, Is<TKestGridLookupComboBoxEditorRepository>, 0},
        {K::Picture, -1, Is<TKestGridPictureEditorRepository>, 0},
        {K::PictureComboBox, -1, Is<TKestGridPictureComboBoxEditorRepository>, 0},
    };
    for (const Case &C : Cases) {
        const std::string Name = "kind " + std::to_string(int(C.Kind)) + ", decimals " + std::to_string(C.Decimals);
        // Yields a callable factory, not a repository; it is tested for being empty before it is
        // called.
        const TKestGridEditorRepositoryClass Class = StandardRepositoryClass(C.Kind, C.Decimals);
        ASSERT_TRUE(Class) << Name;
        const std::unique_ptr<TKestGridEditorRepositoryAbstract> Repository = Class();
        ASSERT_NE(Repository, nullptr) << Name;
        EXPECT_TRUE(C.Made(*Repository)) << Name << ": " << typeid(*Repository).name();
        // Null for the other kinds, so the MadeDecimals of their rows is not looked at.
        if (auto *Numeric = dynamic_cast<TKestGridNumericEditorRepository *>(Repository.get())) {
            EXPECT_EQ(Numeric->GetDecimals(), C.MadeDecimals) << Name;
        }
    }
    // A custom kind names its own class.
    EXPECT_FALSE(StandardRepositoryClass(K::Custom));
}

// A model whose header data describes a numeric column.
class THeaderModel : public TEditTestModel
{
public:
    using TEditTestModel::TEditTestModel;
    // Gives the same answer for any section and orientation. Roles missing from the map fall
    // through to the base model.
    Variant GetHeaderData(int Section, int Orientation, TModelItemDataRole Role) override
    {
        const auto It = Header.find(Role);
        return It != Header.end() ? It->second : TEditTestModel::GetHeaderData(Section, Orientation, Role);
    }
    // Public so that a test can swap the whole description between two ApplyHeaderData calls.
    std::map<TModelItemDataRole, Variant> Header;
};

// Applies three header descriptions in turn, each to a new repository, so that limits taken from
// one description cannot be mistaken for the result of the next.
TEST(EditorKindTest, HeaderDataReachesTheRepository)
{
    THeaderModel Model(1, NumberRows(1, 1));
    Model.Header = {{AlignmentRole, Variant(1)},    {CurrencyRole, Variant(true)},  {DisplayFormatRole, Variant("0.0")},
                    {PrecisionRole, Variant(9)},    {MinValueRole, Variant(0.5)},   {MaxValueRole, Variant(100)}};
    // The grid keeps working on this model by pointer, so the model is declared first and outlives
    // it.
    TGridTestGrid Grid(&Model);
    TKestGridNumericEditorRepository Numeric;
    ApplyHeaderData(Numeric, *Grid.View().TestColumn(0)->GetDataBinding());
    // The header's plain number 1 arrives as right alignment.
    EXPECT_EQ(Numeric.GetAlignment(), taRightJustify);
    EXPECT_TRUE(Numeric.IsCurrency());
    EXPECT_EQ(Numeric.GetFormat(), QStringLiteral("0.0"));
    EXPECT_EQ(Numeric.GetPrecision(), 9);
    EXPECT_EQ(Numeric.GetMinimum(), -TKestGridNumericEditorRepository::LargestCurrency); // fractional: not taken
    // The whole number 100 is taken although the fractional minimum beside it is not: the two
    // limits are judged separately.
    EXPECT_EQ(Numeric.GetMaximum(), 100.0);

    // 0 and 0 are no limits: the whole-number range of the column's type stays.
    Model.Header = {{MinValueRole, Variant(0)}, {MaxValueRole, Variant(0)}};
    TKestGridNumericEditorRepository Whole;
    ApplyHeaderData(Whole, *Grid.View().TestColumn(0)->GetDataBinding());
    double Low = 0, High = 0;
    Whole.GetEditRange(Low, High);
    // The limits are compared as doubles. The minimum, -2^63, is exact, while the maximum, 2^63 -
    // 1, has no exact double and rounds to 2^63.
    EXPECT_EQ(Low, double(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(High, double(std::numeric_limits<int64_t>::max()));
    // Here 0 does count as a limit, because the other end is not 0 as well; the range becomes 0 to
    // 10.
    Model.Header = {{MinValueRole, Variant(0)}, {MaxValueRole, Variant(10)}};
    TKestGridNumericEditorRepository Ranged;
    ApplyHeaderData(Ranged, *Grid.View().TestColumn(0)->GetDataBinding());
    Ranged.GetEditRange(Low, High);
    EXPECT_EQ(Low, 0.0);
    EXPECT_EQ(High, 10.0);
}

// Outside edit mode a cell has no control: the editor paints the repository's text.
TEST(EditorKindTest, EachKindPaintsItsValueWithoutAControl)
{
    // A null Text skips the comparison with ValueToText, and the row is then judged by its ink
    // alone. The numeric row shows rounding to the default decimals: 2.5 must read "2".
    struct Case
    {
        TKestGridEditorKind Kind;
        Variant Value;
        const char *Text;
    };
    const Case Cases[] = {
        {TKestGridEditorKind::String, Variant("text"), "text"},
        {TKestGridEditorKind::Numeric, Variant(2.5), "2"},
        {TKestGridEditorKind::Date, Variant(), nullptr}, // placeholders
        {TKestGridEditorKind::Time, Variant::FromDateTime(0.5), nullptr},
    };
    for (const Case &C : Cases) {
        auto Repository = StandardRepositoryClass(C.Kind)();
        TEditorTestSite Site;
        std::unique_ptr<TKestGridEditorAbstract> Editor = Repository->CreateEditor();
        // The editor is given plain pointers to the repository and the site, so both are declared
        // before it and are destroyed after it.
        Editor->InitEditor(Repository.get(), &Site);
        Editor->UpdateContext(C.Value);
        EXPECT_EQ(Editor->GetCellWidget(), nullptr) << int(C.Kind);
        if (C.Text) {
            EXPECT_EQ(Repository->ValueToText(C.Value), QString::fromUtf8(C.Text));
        }
        TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 160, 20));
        // Right alignment makes the inset measurable: the text must end near the right edge,
        // whatever its width.
        Option.Alignment = taRightJustify;
        const QImage Image = PaintCell(*Editor, Option, 160, 20);
        const QRect Ink = InkBounds(Image);
        ASSERT_FALSE(Ink.isEmpty()) << int(C.Kind);
        // QRect::right() is the last inked column, so in a 160 pixel cell the ink has to end
        // between columns 151 and 156.
        EXPECT_GT(Ink.right(), 160 - 10) << int(C.Kind);
        EXPECT_LE(Ink.right(), 160 - 4) << int(C.Kind); // the inset, give or take antialiasing
        KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("kind-paint-%1").arg(int(C.Kind)));
    }
}

// Each kind opens its own Qt control in edit mode and gives it back when the mode ends.
TEST(EditorKindTest, EachKindEditsInItsControl)
{
    // IsControl recognises the expected widget class; the casts turn a null widget into null, so a
    // missing control fails too. KeepsControl says whether the widget stays hosted after closing,
    // which holds for the check box only.
    struct Case
    {
        TKestGridEditorKind Kind;
        Variant Value;
        bool (*IsControl)(QWidget *);
        bool KeepsControl;
    };
    const Case Cases[] = {
        {TKestGridEditorKind::String, Variant("text"), [](QWidget *W) { return qobject_cast<QLineEdit *>(W) != nullptr; }, false},
        {TKestGridEditorKind::Numeric, Variant(5), [](QWidget *W) { return dynamic_cast<TKestGridNumberBox *>(W) != nullptr; }, false},
        {TKestGridEditorKind::Date, Variant::FromDateTime(45000), [](QWidget *W) { return qobject_cast<QDateTimeEdit *>(W) != nullptr; }, false},
        {TKestGridEditorKind::Time, Variant::FromDateTime(0.5), [](QWidget *W) { return qobject_cast<QDateTimeEdit *>(W) != nullptr; }, false},
        {TKestGridEditorKind::CheckBox, Variant(true), [](QWidget *W) { return qobject_cast<QCheckBox *>(W) != nullptr; }, true},
        {TKestGridEditorKind::Memo, Variant("two\nlines"), [](QWidget *W) { return qobject_cast<QPlainTextEdit *>(W) != nullptr; }, false},
        {TKestGridEditorKind::LookupComboBox, Variant(2), [](QWidget *W) { return qobject_cast<QComboBox *>(W) != nullptr; }, false},
        {TKestGridEditorKind::Picture, Variant(EncodedPicture(6, 3)), [](QWidget *W) { return qobject_cast<TKestPictureEdit *>(W) != nullptr; }, false},
        {TKestGridEditorKind::ComboBoxMemo, Variant("long text"), [](QWidget *W) { return qobject_cast<TKestMemoComboEdit *>(W) != nullptr; }, false},
        {TKestGridEditorKind::PictureComboBox, Variant(AnimatedGif()), [](QWidget *W) { return qobject_cast<TKestPictureComboEdit *>(W) != nullptr; }, false},
    };
    for (const Case &C : Cases) {
        TEditorGrid Grid;
        Grid.Model().SetCell(0, 0, C.Value);
        auto Repository = StandardRepositoryClass(C.Kind)();
        // The factory returns the abstract base, while Bind takes ownership of a
        // TKestGridEditorRepository, so the pointer is released, cast down and wrapped again.
        TEditorCell &Cell = Grid.Bind(
            0, std::unique_ptr<TKestGridEditorRepository>(static_cast<TKestGridEditorRepository *>(Repository.release())));
        ASSERT_NE(Grid.Open(), nullptr) << int(C.Kind);
        EXPECT_TRUE(C.IsControl(Cell.Hosted)) << int(C.Kind);
        // The control has to be a direct child of the grid's widget.
        EXPECT_EQ(Cell.Hosted->parentWidget(), &Grid.Widget());
        EXPECT_TRUE(Grid.View().CloseEditor());
        EXPECT_EQ(Cell.Hosted != nullptr, C.KeepsControl) << int(C.Kind);
        // Opening and closing without input must give back an equal value, even where the control
        // holds it in another form.
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Value);
    }
}

// Odd values reach every kind: database NULLs, texts in number or date columns, bytes in
// text columns. Painting, texts and height hints take them all without throwing.
TEST(EditorKindTest, NoKindThrowsOnNullOrUnconvertibleValues)
{
    // The numbers probe both sides of the 64-bit integer range: 1e300 is far outside it, while
    // -9.2e18 lies just inside the lower end of about -9.22e18.
    const Variant Values[] = {Variant(),
                              Variant::Null(),
                              Variant("not a number, date or picture"),
                              Variant(QByteArray("\x00\x01bytes")),
                              Variant(1e300),
                              Variant(-9.2e18),
                              Variant(true),
                              Variant(AnimatedGif())};
    using K = TKestGridEditorKind;
    // The ten kinds that have a standard class. Custom is left out because it yields an empty
    // factory, which cannot be called.
    for (K Kind : {K::String, K::Memo, K::ComboBoxMemo, K::Numeric, K::CheckBox, K::LookupComboBox, K::Date, K::Time,
                   K::Picture, K::PictureComboBox}) {
        auto Repository = StandardRepositoryClass(Kind)();
        TEditorTestSite Site;
        std::unique_ptr<TKestGridEditorAbstract> Editor = Repository->CreateEditor();
        Editor->InitEditor(Repository.get(), &Site);
        // One editor takes all the values in turn, so each value also meets whatever state the
        // previous one left behind.
        for (const Variant &Value : Values) {
            // The four calls share one check: the first to throw skips the rest for this value,
            // and the message names the kind and the value's type.
            EXPECT_NO_THROW({
                (void)Repository->ValueToText(Value);
                (void)Repository->HeightHint(120, Value);
                Editor->UpdateContext(Value);
                (void)PaintCell(*Editor, CellOption(TRect(0, 0, 120, 20)), 120, 20);
            }) << "kind " << int(Kind) << ", " << Variant::TypeName(Value.Type());
        }
    }
}

// A database NULL paints an empty cell in every kind with a mask or a format: no date or
// time placeholders, no prefix, suffix or currency sign.
TEST(EditorKindTest, ANullCellPaintsNothingOfAMaskOrFormat)
{
    // Set adjusts the new repository before any text is made. Rows that test the defaults pass an
    // empty function instead of a null pointer, so the loop can call it unconditionally.
    struct Case
    {
        const char *Name;
        TKestGridEditorKind Kind;
        void (*Set)(TKestGridEditorRepositoryAbstract &);
    };
    const Case Cases[] = {
        {"date, the locale's short format", TKestGridEditorKind::Date, [](TKestGridEditorRepositoryAbstract &) {}},
        {"date, the locale's long format", TKestGridEditorKind::Date,
         [](TKestGridEditorRepositoryAbstract &R) {
             // The cast to a reference throws if the kind stops making a date-time repository, so
             // a wrong class cannot slip through unnoticed.
             dynamic_cast<TKestGridDateTimeEditorRepository &>(R).SetFormatKind(TDTFormatKind::Long);
         }},
        {"date, dd MMM yyyy", TKestGridEditorKind::Date,
         [](TKestGridEditorRepositoryAbstract &R) {
             dynamic_cast<TKestGridDateTimeEditorRepository &>(R).SetFormat(QStringLiteral("dd MMM yyyy"));
         }},
        {"date-time", TKestGridEditorKind::Date,
         [](TKestGridEditorRepositoryAbstract &R) {
             dynamic_cast<TKestGridDateTimeEditorRepository &>(R).SetFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
         }},
        {"time", TKestGridEditorKind::Time, [](TKestGridEditorRepositoryAbstract &) {}},
        {"number", TKestGridEditorKind::Numeric, [](TKestGridEditorRepositoryAbstract &) {}},
        {"number with a format, prefix and suffix", TKestGridEditorKind::Numeric,
         [](TKestGridEditorRepositoryAbstract &R) {
             // Decimals, format, prefix and suffix are set together, so that a leftover of any of
             // them would show up in a NULL cell.
             auto &N = dynamic_cast<TKestGridNumericEditorRepository &>(R);
             N.SetDecimals(2);
             N.SetFormat(QStringLiteral("0.00"));
             N.SetPrefix(QStringLiteral("~"));
             N.SetSuffix(QStringLiteral(" kg"));
         }},
        {"currency", TKestGridEditorKind::Numeric,
         [](TKestGridEditorRepositoryAbstract &R) {
             auto &N = dynamic_cast<TKestGridNumericEditorRepository &>(R);
             N.SetDecimals(2);
             N.SetCurrency(true);
         }},
    };
    for (const Case &C : Cases) {
        // Adds the row's name to each failure message below, since several rows share a kind.
        SCOPED_TRACE(C.Name);
        auto Repository = StandardRepositoryClass(C.Kind)();
        C.Set(*Repository);
        // Qt treats null and empty strings as equal, so either passes here.
        EXPECT_EQ(Repository->ValueToText(Variant::Null()), QString());
        // The counterpart of the check above: without it, a repository that turned every value
        // into an empty text would pass. The value is half a day past day 45000, so it has both a
        // date and a time part to show.
        EXPECT_FALSE(Repository->ValueToText(Variant::FromDateTime(45000.5)).isEmpty()) << "a value still shows";
        TEditorTestSite Site;
        std::unique_ptr<TKestGridEditorAbstract> Editor = Repository->CreateEditor();
        Editor->InitEditor(Repository.get(), &Site);
        // Variant::Null() is not the same as an empty Variant(): the date row of the painting test
        // above feeds the empty one and expects placeholder ink, whereas here no ink is allowed.
        Editor->UpdateContext(Variant::Null());
        const QImage Image = PaintCell(*Editor, CellOption(TRect(0, 0, 160, 20)), 160, 20);
        EXPECT_TRUE(InkBounds(Image).isEmpty());
        KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("null-paint-%1").arg(int(C.Kind)));
    }
}

} // namespace

namespace {

// An editor the user did not touch never writes: opening it on a value its control cannot
// show, focusing the control and pressing Enter there leave the stored value as it was.
TEST(EditorKindTest, AnUntouchedEditorNeverWrites)
{
    using K = TKestGridEditorKind;
    // The byte array is given its length because its first byte is zero and would otherwise end
    // it. The last text mixes CRLF, a lone CR, a no-break space and a Unicode line separator,
    // which a text control may hand back in another form; writing that form back would change the
    // stored data.
    const Variant Odd[] = {Variant("not a number, date or picture"), Variant::Null(), Variant(9.3e14), Variant(1e300),
                           Variant(QByteArray("\x00\x01", 2)), Variant(QStringLiteral("a\r\nb\u00A0c\u2028d\re"))};
    for (K Kind : {K::String, K::Memo, K::ComboBoxMemo, K::Numeric, K::CheckBox, K::LookupComboBox, K::Date, K::Time,
                   K::Picture, K::PictureComboBox}) {
        for (const Variant &Value : Odd) {
            const std::string Name = "kind " + std::to_string(int(Kind)) + ", value " + std::to_string(&Value - Odd);
            // A new grid for each pair of kind and value, so that one stored value cannot affect
            // the next.
            TEditorGrid Grid;
            // Shown because a widget can take the keyboard focus only while its window is visible.
            Grid.Widget().show();
            Grid.Model().SetCell(0, 0, Value);
            auto Repository = StandardRepositoryClass(Kind)();
            TEditorCell &Cell = Grid.Bind(0, std::unique_ptr<TKestGridEditorRepository>(
                                                 static_cast<TKestGridEditorRepository *>(Repository.release())));
            TKestGridEditor *Editor = Grid.Open();
            ASSERT_NE(Editor, nullptr) << Name;
            // A kind that hosts no control for the value skips the key press but still has to pass
            // the checks below.
            if (QWidget *Control = Cell.Hosted) {
                Control->show();
                Control->setFocus();
                // A composite control may pass its focus to an inner widget; the key must go where
                // a user's key press would go.
                QWidget *Target = Control->focusProxy() ? Control->focusProxy() : Control;
                QTest::keyClick(Target, Qt::Key_Return);
                // Leaving the control is one more moment at which it could commit its own reading
                // of the value.
                Control->clearFocus();
            }
            EXPECT_FALSE(Editor->IsContextModified()) << Name;
            EXPECT_TRUE(Grid.View().CloseEditor()) << Name;
            const Variant Stored = Grid.ModelValue(0, 0);
            // The type is compared too, because a value that compares equal after being converted,
            // say from text to a number, would still be a write.
            EXPECT_TRUE(Stored == Value && Stored.Type() == Value.Type()) << Name << " became " << Variant::TypeName(Stored.Type());
        }
    }
}

} // namespace

namespace {

// The row being edited goes (through the model) while the editor's popup is open: the
// editor and its popup close without storing, and nothing reports a success after it.
TEST(EditorKindTest, RemovingTheEditedRowCancelsTheEditorAndClosesItsPopup)
{
    using K = TKestGridEditorKind;
    // These are the kinds that open a popup, which is what this test needs to have on screen when
    // the row goes.
    struct Case
    {
        K Kind;
        Variant Value;
    };
    const Case Cases[] = {
        {K::ComboBoxMemo, Variant("long text")},
        {K::PictureComboBox, Variant(AnimatedGif())},
        {K::Date, Variant::FromDateTime(45000)},
        {K::LookupComboBox, Variant(2)},
    };
    for (const Case &C : Cases) {
        const std::string Name = "kind " + std::to_string(int(C.Kind));
        TEditorGrid Grid;
        Grid.Widget().show();
        Grid.Model().SetCell(0, 0, C.Value);
        // The second row gets the same value. Once row 0 is removed this row becomes row 0, and a
        // late store from the cancelled editor would land in it.
        Grid.Model().SetCell(1, 0, C.Value);
        auto Repository = StandardRepositoryClass(C.Kind)();
        TEditorCell &Cell = Grid.Bind(
            0, std::unique_ptr<TKestGridEditorRepository>(static_cast<TKestGridEditorRepository *>(Repository.release())));
        ASSERT_NE(Grid.Open(), nullptr) << Name;
        QWidget *Control = Cell.Hosted;
        ASSERT_NE(Control, nullptr) << Name;
        Control->show();
        // A QPointer turns null when its widget is destroyed, so the check after the removal
        // accepts a popup that was deleted as well as one that was only hidden.
        QPointer<QWidget> Popup;
        if (auto *Combo = qobject_cast<TKestCustomComboEdit *>(Control)) {
            Combo->DropDown();
            Popup = Combo->GetPopup();
            // Typing into the memo leaves an unsaved change pending, so cancelling has something
            // to lose: " more" must not reach the row that moves up.
            if (auto *Memo = qobject_cast<TKestMemoComboEdit *>(Combo))
                QTest::keyClicks(Memo->GetMemo(), QStringLiteral(" more"));
        } else if (auto *Date = qobject_cast<QDateTimeEdit *>(Control)) {
            // The calendar is embedded in a popup of its own; window() climbs from it to the
            // top-level widget whose visibility matters.
            Popup = Date->calendarWidget()->window();
            Popup->show();
        } else if (auto *Lookup = qobject_cast<QComboBox *>(Control)) {
            // QComboBox does not open its popup while it has no items, so an empty list is filled
            // first.
            if (Lookup->count() == 0)
                Lookup->addItems({QStringLiteral("one"), QStringLiteral("two")}); // no relation model here
            Lookup->showPopup();
            Popup = Lookup->view()->window();
        }
        // Without an open popup the checks after the removal would pass without testing anything.
        ASSERT_TRUE(Popup && Popup->isVisible()) << Name;

        // Removed through the model and not through the view, so the editor learns of it only from
        // the model's notification.
        ASSERT_TRUE(Grid.Model().RemoveRow(0, TModelIndex::Null())) << Name;
        EXPECT_FALSE(Grid.View().IsEditing()) << Name;
        EXPECT_TRUE(!Popup || !Popup->isVisible()) << Name;
        EXPECT_EQ(Grid.ModelValue(0, 0), C.Value) << Name; // the row that moved up is untouched
    }
}

} // namespace
