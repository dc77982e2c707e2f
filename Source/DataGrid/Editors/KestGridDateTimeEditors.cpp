#include "KestGridDateTimeEditors.h"

#include "KestDateTimeFormat.h"
#include "KestDropDownKeys.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>

#include <utility>

namespace {

// The control's value for a date-time number: the fields as written, in no time zone.
QDateTime ToControlDateTime(TDateTime Value)
{
    return QDateTime(DateTimeToQDate(Value), DateTimeToQTime(Value), Qt::UTC);
}

QLocale::FormatType LocaleFormatType(TDTFormatKind Kind)
{
    return Kind == TDTFormatKind::Long ? QLocale::LongFormat : QLocale::ShortFormat;
}

// The earliest moment Qt's date-time edit holds.
const QDateTime EarliestHeld(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
// The special value text of no value: an empty one would switch it off.
const QString NoValueText = QStringLiteral(" ");

// Whether a key ends the typing in a field: anything but more digits, a deletion or a
// modifier alone.
bool LeavesField(const QKeyEvent *Event)
{
    const int Key = Event->key();
    if (Key == Qt::Key_Backspace || Key == Qt::Key_Delete || (Key >= Qt::Key_Shift && Key <= Qt::Key_ScrollLock) ||
        Key == Qt::Key_AltGr || Key == Qt::Key_unknown)
        return false;
    const bool Digit = !Event->text().isEmpty() && Event->text().front().isDigit() &&
                       !(Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    return !Digit;
}

} // namespace

// --- repositories ----------------------------------------------------------------------

TKestGridDateTimeEditorRepository::TKestGridDateTimeEditorRepository(TDTFormatKind Kind) : FFormatKind(Kind) {}

void TKestGridDateTimeEditorRepository::UpdateFormatter()
{
    FFormatter.SetFormat(GetFormat());
}

void TKestGridDateTimeEditorRepository::SetFormat(const QString &Format)
{
    if (FFormat == Format)
        return;
    FFormat = Format;
    UpdateFormatter();
    Changed();
}

void TKestGridDateTimeEditorRepository::SetFormatKind(TDTFormatKind Kind)
{
    if (FFormatKind == Kind)
        return;
    FFormatKind = Kind;
    UpdateFormatter();
    Changed();
}

void TKestGridDateTimeEditorRepository::SetClearButtonVisible(bool Visible)
{
    Assign(FClearButtonVisible, Visible);
}

QString TKestGridDateTimeEditorRepository::ValueToText(const Variant &Value) const
{
    // A database NULL shows nothing; an unassigned value shows the fields' placeholders. A
    // text that is no date shows as written.
    if (Value.IsNull())
        return QString();
    TDateTime Number = 0;
    const bool Empty = Value.IsEmpty();
    if (!Empty && !TryVariantToDateTime(Value, Number))
        return SafeVariantText(Value);
    QDateTime Shown = ToControlDateTime(0);
    try {
        if (!Empty)
            Shown = ToControlDateTime(Number);
    } catch (const EDateTimeError &) {
        return SafeVariantText(Value);
    }
    return FFormatter.FormatValue(Shown, Empty);
}

TKestGridDateEditorRepository::TKestGridDateEditorRepository()
    : TKestGridDateTimeEditorRepository(TDTFormatKind::Short)
{
    const Variant Today = Variant::FromDateTime(DateOf(Now()));
    SetKindDefaultValues(Today, Today);
    UpdateFormatter();
}

TDateTime TKestGridDateEditorRepository::NeutralValue() const
{
    return DateOf(Now());
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridDateEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridDateEditor>();
}

QString TKestGridDateEditorRepository::GetFormat() const
{
    // The locale's year has four digits here: two name no century ("27.07.49").
    const QString Explicit = ExplicitFormat();
    return Explicit.isEmpty() ? FourDigitYearFormat(QLocale().dateFormat(LocaleFormatType(GetFormatKind())))
                              : Explicit;
}

void TKestGridDateEditorRepository::SetCalendarPicker(bool Picker)
{
    Assign(FCalendarPicker, Picker);
}

void TKestGridDateEditorRepository::SetWeekNumbersVisible(bool Visible)
{
    Assign(FWeekNumbers, Visible);
}

TKestGridTimeEditorRepository::TKestGridTimeEditorRepository()
    : TKestGridDateTimeEditorRepository(TDTFormatKind::Long)
{
    const Variant TimeNow = Variant::FromDateTime(TimeOf(Now()));
    SetKindDefaultValues(TimeNow, TimeNow);
    UpdateFormatter();
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridTimeEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridTimeEditor>();
}

// Qt's format letters already tell minutes (m) from months (M).
QString TKestGridTimeEditorRepository::GetFormat() const
{
    const QString Explicit = ExplicitFormat();
    return Explicit.isEmpty() ? QLocale().timeFormat(LocaleFormatType(GetFormatKind())) : Explicit;
}

// --- control ---------------------------------------------------------------------------

TKestGridDateTimeEdit::TKestGridDateTimeEdit(QWidget *Parent) : QDateTimeEdit(Parent)
{
    setTimeSpec(Qt::UTC);
    setMinimumDateTime(EarliestHeld);
    setSpecialValueText(NoValueText);
    // The clear button empties the text; the control then holds no value.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &Text) {
        if (!Text.isEmpty() || !IsClearButtonVisible())
            return;
        const bool Unchanged = FPlaceholder && FBase.IsNull();
        Clear();
        const QScopedValueRollback<bool> Setting(FSetting, true);
        if (!Unchanged)
            emit dateTimeChanged(dateTime()); // also from a placeholder that stays where it is
    });
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (FSetting)
            return;
        UserChanged();
        // A value set from outside the section being typed (a day picked in the calendar)
        // leaves the selection at the old text's length: "1" of a new "15". Once the change
        // is through, a selected section is selected whole again. Typing selects nothing.
        QTimer::singleShot(0, this, [this] {
            const Section Current = currentSection();
            if (Current != NoSection && lineEdit()->hasSelectedText()
                && lineEdit()->selectedText() != sectionText(Current))
                setSelectedSection(Current);
        });
    });
}

void TKestGridDateTimeEdit::SetClearButtonVisible(bool Visible)
{
    lineEdit()->setClearButtonEnabled(Visible);
}

bool TKestGridDateTimeEdit::IsClearButtonVisible() const
{
    return lineEdit()->isClearButtonEnabled();
}

QString TKestGridDateTimeEdit::ValueText(TDateTime Value) const
{
    const QDateTime Shown(DateTimeToQDate(Value), DateTimeToQTime(Value), Qt::UTC);
    const QString Text = locale().toString(Shown, displayFormat());
    return Text.isEmpty() ? NoValueText : Text;
}

void TKestGridDateTimeEdit::UpdateSpecialText()
{
    if (!FPlaceholder && dateTime() != minimumDateTime())
        return; // not shown; setting it would rewrite a text being typed
    const Variant Shown = FPlaceholder ? FBase : Value();
    const QString Text = Shown.IsNull() ? NoValueText : ValueText(Shown.ToDateTime());
    if (specialValueText() != Text)
        setSpecialValueText(Text);
}

void TKestGridDateTimeEdit::ShowPlaceholder(const Variant &Base)
{
    const QScopedValueRollback<bool> Setting(FSetting, true);
    FPlaceholder = true;
    FOverPlaceholder = false;
    FBase = Base;
    setDateTime(EarliestHeld);
    UpdateSpecialText();
    if (lineEdit()->text() != specialValueText())
        lineEdit()->setText(specialValueText()); // the control rewrites its text on a change only
}

void TKestGridDateTimeEdit::UserChanged()
{
    if (FPlaceholder && dateTime() == EarliestHeld)
        return; // the text read back (on leaving, say): still the placeholder
    if (FPlaceholder) {
        FPlaceholder = false;
        FOverPlaceholder = true;
    }
    UpdateSpecialText();
}

void TKestGridDateTimeEdit::Clear()
{
    ShowPlaceholder(Variant::Null());
}

void TKestGridDateTimeEdit::SetValue(const Variant &Value)
{
    TDateTime Number = 0;
    if (!TryVariantToDateTime(Value, Number) || Value.IsEmpty()) {
        Clear();
        return;
    }
    QDateTime Held;
    try {
        Held = ToControlDateTime(Number);
    } catch (const EDateTimeError &) {
        Clear();
        return;
    }
    if (Held < EarliestHeld) {
        ShowPlaceholder(Variant::FromDateTime(Number));
        return;
    }
    const QScopedValueRollback<bool> Setting(FSetting, true);
    FPlaceholder = FOverPlaceholder = false;
    setDateTime(Held);
    UpdateSpecialText();
}

Variant TKestGridDateTimeEdit::Value() const
{
    if (FPlaceholder)
        return FBase;
    const QDateTime Current = dateTime();
    if (!FOverPlaceholder)
        return Variant::FromDateTime(QDateTimeToDateTime(Current));
    // Typed over a placeholder: what the format does not show comes from the value it
    // stood for, or the neutral one.
    const TDateTime Base = FBase.IsNull() ? FNeutralValue : FBase.ToDateTime();
    const bool Date = displayedSections() & DateSections_Mask;
    const bool Time = displayedSections() & TimeSections_Mask;
    const QDateTime Whole(Date ? Current.date() : DateTimeToQDate(Base), Time ? Current.time() : DateTimeToQTime(Base),
                          Qt::UTC);
    return Variant::FromDateTime(QDateTimeToDateTime(Whole));
}

void TKestGridDateTimeEdit::stepBy(int Steps)
{
    if (!FPlaceholder) {
        QDateTimeEdit::stepBy(Steps);
        return;
    }
    if (FBase.IsNull())
        LeavePlaceholder(); // a date before the control's range stays as it is
}

void TKestGridDateTimeEdit::LeavePlaceholder()
{
    const QScopedValueRollback<bool> Setting(FSetting, true);
    FPlaceholder = false;
    FOverPlaceholder = true;
    setDateTime(ToControlDateTime(FNeutralValue));
    UpdateSpecialText();
}

QAbstractSpinBox::StepEnabled TKestGridDateTimeEdit::stepEnabled() const
{
    if (!FPlaceholder)
        return QDateTimeEdit::stepEnabled();
    return FBase.IsNull() ? StepUpEnabled | StepDownEnabled : StepNone;
}

bool TKestGridDateTimeEdit::DropDownCalendar()
{
    if (!calendarPopup() || isReadOnly())
        return false;
    // The keys reach the calendar's day table first, which would move the day.
    QCalendarWidget *Calendar = calendarWidget();
    Calendar->installEventFilter(this);
    for (QWidget *Part : Calendar->findChildren<QWidget *>())
        Part->installEventFilter(this);
    // Qt opens the calendar only from a press on the arrow: one is made there.
    QStyleOptionComboBox Option;
    Option.initFrom(this);
    Option.editable = true;
    Option.subControls = QStyle::SC_All;
    const QPoint Arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent Press(QEvent::MouseButtonPress, Arrow, mapToGlobal(Arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QDateTimeEdit::mousePressEvent(&Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, Arrow, mapToGlobal(Arrow), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QDateTimeEdit::mouseReleaseEvent(&Release);
    return Calendar->isVisible();
}

bool TKestGridDateTimeEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    const auto *Target = Watched->isWidgetType() ? static_cast<QWidget *>(Watched) : nullptr;
    if (Event->type() == QEvent::KeyPress && Target && calendarPopup() &&
        (Target == calendarWidget() || calendarWidget()->isAncestorOf(Target))) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        if (IsCloseUpKey(Key)) {
            calendarWidget()->window()->hide();
            return true;
        }
    }
    return QDateTimeEdit::eventFilter(Watched, Event);
}

void TKestGridDateTimeEdit::keyPressEvent(QKeyEvent *Event)
{
    if (IsDropDownKey(Event) && DropDownCalendar()) {
        Event->accept();
        return;
    }
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Enter || (currentSection() == YearSection && LeavesField(Event)))
        CompleteTwoDigitYear();
    if (Enter && !hasAcceptableInput()) {
        Event->ignore(); // on to the grid
        return;
    }
    // The placeholder has no fields to type into: typing starts in the first field of the
    // neutral value.
    const bool Typing = !Event->text().isEmpty() && Event->text().front().isPrint() &&
                        !(Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (Typing && FPlaceholder && !isReadOnly()) {
        LeavePlaceholder();
        setSelectedSection(sectionAt(0));
    }
    // A value at the control's minimum (midnight in a time-only format) shows as the special
    // text, which takes no typing, selection or paste: it is shown in its fields for them.
    const bool Entering = Typing || Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::SelectAll);
    if (Entering && !FPlaceholder && !isReadOnly() && !specialValueText().isEmpty() &&
        lineEdit()->text() == specialValueText()) {
        setSpecialValueText(QString());
        if (Typing)
            setSelectedSection(sectionAt(0));
    } else if (Typing && !isReadOnly() && lineEdit()->hasSelectedText() &&
               lineEdit()->selectedText() == lineEdit()->text()) {
        // Over the whole text selected (Ctrl+A) typing writes the value from its first field;
        // the control would take no key.
        setSelectedSection(sectionAt(0));
    }
    // A field full of digits moves on by itself; the separator typed next, as the locale
    // writes the value ("24.12.2026"), is that same move, not one more.
    const bool Advanced = std::exchange(FAdvanced, false);
    if (Typing && Advanced && LiteralBefore(currentSectionIndex()).contains(Event->text())) {
        Event->accept();
        return;
    }
    const int Section = currentSectionIndex();
    QDateTimeEdit::keyPressEvent(Event);
    FAdvanced = Typing && Event->text().front().isDigit() && currentSectionIndex() == Section + 1;
}

QString TKestGridDateTimeEdit::LiteralBefore(int Section) const
{
    TKestDateTimeFormatter Format;
    Format.SetFormat(displayFormat());
    QString Literal;
    int Field = 0;
    for (const TKestDateTimeFormatter::TPart &Part : Format.Parts()) {
        if (Part.Kind != TKestDateTimeFormatter::TPartKind::Unknown) {
            if (Field++ == Section)
                return Literal;
            Literal.clear();
        } else
            Literal = Part.Text;
    }
    return QString();
}

bool TKestGridDateTimeEdit::CompleteTwoDigitYear()
{
    if (isReadOnly() || FPlaceholder)
        return false;
    const QString Typed = sectionText(YearSection);
    if (Typed.size() != 2 || !Typed[0].isDigit() || !Typed[1].isDigit())
        return false;
    // The text again, field by field, with the year in full; it must read as the text
    // shown, or the fields are not where they are thought to be.
    TKestDateTimeFormatter Format;
    Format.SetFormat(displayFormat());
    QString Shown, Completed;
    int Field = 0, YearEnd = -1;
    for (const TKestDateTimeFormatter::TPart &Part : Format.Parts()) {
        if (Part.Kind == TKestDateTimeFormatter::TPartKind::Unknown) {
            Shown += Part.Text;
            Completed += Part.Text;
            continue;
        }
        const Section Current = sectionAt(Field++);
        const QString Text = sectionText(Current);
        Shown += Text;
        if (Current == YearSection) {
            Completed += QString::number(TwoDigitYear(Typed.toInt()));
            YearEnd = int(Shown.size());
        } else
            Completed += Text;
    }
    if (Shown != lineEdit()->text() || YearEnd < 0)
        return false;
    const int Cursor = lineEdit()->cursorPosition();
    const int Grown = int(Completed.size() - Shown.size());
    lineEdit()->setText(Completed);
    lineEdit()->setCursorPosition(Cursor >= YearEnd - 2 ? Cursor + Grown : Cursor);
    return true;
}

QString TKestGridDateTimeEdit::PastedText(const QString &Text) const
{
    const QString Format = displayFormat();
    const QString Short = TwoDigitYearFormat(Format);
    if (Short == Format || locale().toDateTime(Text, Format).isValid())
        return Text;
    QDateTime Read = locale().toDateTime(Text.trimmed(), Short);
    if (!Read.isValid())
        return Text;
    const QDate Date = Read.date();
    Read.setDate(QDate(TwoDigitYear(Date.year()), Date.month(), Date.day()));
    return Read.isValid() ? locale().toString(Read, Format) : Text;
}

void TKestGridDateTimeEdit::focusOutEvent(QFocusEvent *Event)
{
    CompleteTwoDigitYear();
    const QString Refused = hasAcceptableInput() ? QString() : lineEdit()->text();
    const int Cursor = lineEdit()->cursorPosition();
    QDateTimeEdit::focusOutEvent(Event);
    if (!Refused.isNull() && lineEdit()->text() != Refused) {
        lineEdit()->setText(Refused);
        lineEdit()->setCursorPosition(Cursor);
    }
}

// --- editors ---------------------------------------------------------------------------

const TKestGridDateTimeEditorRepository *TKestGridDateTimeEditor::DateTimeRepository() const
{
    return static_cast<const TKestGridDateTimeEditorRepository *>(Repository());
}

TKestGridDateTimeEdit *TKestGridDateTimeEditor::MakeControl(QWidget *Parent)
{
    auto *Edit = new TKestGridDateTimeEdit(Parent);
    GuardTextPaste(Edit, [Edit](const QString &Text) { return Edit->PastedText(Text); });
    if (const TKestGridDateTimeEditorRepository *Settings = DateTimeRepository()) {
        Edit->setCalendarPopup(Settings->HasCalendar());
        Edit->SetNeutralValue(Settings->NeutralValue());
    }
    QObject::connect(Edit, &QDateTimeEdit::dateTimeChanged, Edit,
                     [this] { ControlValueChanged(ControlValue(), false); });
    return Edit;
}

void TKestGridDateTimeEditor::RepositoryUpdated()
{
    TKestGridDateTimeEdit *Edit = Control();
    const TKestGridDateTimeEditorRepository *Settings = DateTimeRepository();
    if (!Edit || !Settings)
        return;
    TUpdateBracket Bracket(*this);
    // The cell's fields: the formatter's reading of the format, in Qt's letters; a year is
    // typed in full.
    const QString Format = FourDigitYearFormat(Settings->Formatter().GetQtFormat());
    if (Edit->displayFormat() != Format)
        Edit->setDisplayFormat(Format);
    if (QCalendarWidget *Calendar = Edit->calendarPopup() ? Edit->calendarWidget() : nullptr) {
        const auto Header = Settings->GetWeekNumbersVisible() ? QCalendarWidget::ISOWeekNumbers
                                                              : QCalendarWidget::NoVerticalHeader;
        if (Calendar->verticalHeaderFormat() != Header)
            Calendar->setVerticalHeaderFormat(Header);
    }
    if (Edit->IsClearButtonVisible() != Settings->GetClearButtonVisible())
        Edit->SetClearButtonVisible(Settings->GetClearButtonVisible());
    Edit->setEnabled(Settings->GetEnabled());
    const Qt::Alignment Alignment = ToQtAlignment(Settings->GetAlignment(), taVerticalCenter);
    if (Edit->alignment() != Alignment)
        Edit->setAlignment(Alignment);
}

Variant TKestGridDateTimeEditor::ControlValue() const
{
    return Control() ? Control()->Value() : Variant();
}

void TKestGridDateTimeEditor::SetValueToControl(const Variant &Value)
{
    TKestGridDateTimeEdit *Edit = Control();
    if (!Edit)
        return;
    TUpdateBracket Bracket(*this);
    Edit->SetValue(Value);
}

bool TKestGridDateTimeEditor::IsInputAcceptable() const
{
    if (TKestGridDateTimeEdit *Edit = Control())
        Edit->CompleteTwoDigitYear();
    return TKestGridControlEditor<TKestGridDateTimeEdit>::IsInputAcceptable();
}

QString TKestGridDateTimeEditor::AcceptedInputText() const
{
    const TKestGridDateTimeEditorRepository *Settings = DateTimeRepository();
    if (!Settings)
        return QString();
    return QStringLiteral("Enter %1 in the form %2.")
        .arg(Settings->IsTimeOfDay() ? QStringLiteral("a time") : QStringLiteral("a date"),
             Control() ? Control()->displayFormat() : Settings->Formatter().GetQtFormat());
}
