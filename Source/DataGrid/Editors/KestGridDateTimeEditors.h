#pragma once

// The date and the time kind. Both show a value through a formatter of the kind's format
// (an explicit one, else the locale's short or long date or time format) and edit it in a
// QDateTimeEdit that shows the same fields. The control keeps the whole value: editing the
// date of a value with a time of day keeps the time, and the other way round (a time cell
// holding a date-time keeps its date and milliseconds).
//
// Values are date-time numbers (days since 1899-12-30); the control reports a date-time
// Variant, or Null after its clear button emptied it.

#include "KestDateTimeFormatter.h"
#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"

#include <QDateTimeEdit>

enum class TDTFormatKind { Short, Long };

class TKestGridDateTimeEditorRepository : public TKestGridEditorRepository
{
public:
    QString ValueToText(const Variant &Value) const override;
    // The format in use: the explicit one, else the kind's locale format.
    virtual QString GetFormat() const { return FFormat; }
    // Week numbers in the calendar; only the date kind shows them.
    virtual bool GetWeekNumbersVisible() const { return false; }
    // The date kind edits with a calendar popup.
    virtual bool HasCalendar() const { return false; }
    // The time kind edits the time of day, the date kind the date (a refused text's
    // message says which).
    virtual bool IsTimeOfDay() const { return false; }
    // Where a step in an empty cell starts: today for the date kind, midnight for the time kind.
    virtual TDateTime NeutralValue() const { return 0; }

    void SetFormat(const QString &Format);
    TDTFormatKind GetFormatKind() const { return FFormatKind; }
    void SetFormatKind(TDTFormatKind Kind);
    bool GetClearButtonVisible() const { return FClearButtonVisible; }
    void SetClearButtonVisible(bool Visible);
    const TKestDateTimeFormatter &Formatter() const { return FFormatter; }

protected:
    explicit TKestGridDateTimeEditorRepository(TDTFormatKind Kind);
    // The explicit format; empty when none.
    QString ExplicitFormat() const { return FFormat; }
    // Gives the formatter the current GetFormat; each kind calls it once constructed.
    void UpdateFormatter();

private:
    TKestDateTimeFormatter FFormatter;
    QString FFormat;
    TDTFormatKind FFormatKind;
    bool FClearButtonVisible = false;
};

class TKestGridDateEditorRepository : public TKestGridDateTimeEditorRepository
{
public:
    // The default value of new rows is the day the repository was made.
    TKestGridDateEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
    QString GetFormat() const override;
    bool GetWeekNumbersVisible() const override { return FWeekNumbers; }
    bool HasCalendar() const override { return true; }
    TDateTime NeutralValue() const override;

    // Kept for the application; the calendar always drops down.
    bool GetCalendarPicker() const { return FCalendarPicker; }
    void SetCalendarPicker(bool Picker);
    void SetWeekNumbersVisible(bool Visible);

private:
    bool FCalendarPicker = false;
    bool FWeekNumbers = false;
};

class TKestGridTimeEditorRepository : public TKestGridDateTimeEditorRepository
{
public:
    // The default value of new rows is the time of day the repository was made.
    TKestGridTimeEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
    QString GetFormat() const override;
    bool IsTimeOfDay() const override { return true; }
};

// The date-time control with an optional clear button. Qt's date-time edit holds dates
// from 0100-01-01 on; a placeholder at that earliest moment stands for what the control
// holds no date of its own for, shown as the special value text:
//
//   no value                       blank; a step goes to the neutral value first, never
//                                  to a day of the placeholder's year
//   a date before 0100-01-01       its text; steps are refused, so it stays as it is
//                                  unless the user types a new date (or picks one)
//
// Typing over a placeholder starts in the first field of the neutral value; the fields
// the format shows are then the typed ones, the rest those of the value the placeholder
// stood for (the neutral value's over no value).
//
// Every other value is held whole: a step or typing in the fields shown changes only
// them, so a time edit keeps the date of a date-time value and its milliseconds. (Qt shows
// the special text at its minimum, which follows the date in a time-only format: at
// midnight the special text is the value's own.)
class TKestGridDateTimeEdit : public QDateTimeEdit
{
public:
    explicit TKestGridDateTimeEdit(QWidget *Parent);

    void SetClearButtonVisible(bool Visible);
    bool IsClearButtonVisible() const;
    void SetValue(const Variant &Value);
    // Null without a value; a value the control holds no date for as it is.
    Variant Value() const;
    // What the clear button does.
    void Clear();
    void SetNeutralValue(TDateTime Value) { FNeutralValue = Value; }

protected:
    void stepBy(int Steps) override;
    StepEnabled stepEnabled() const override;
    // A text with a field the control cannot read (left empty, half typed) stays on Enter
    // and on leaving, instead of going back to the last value without a word: the grid
    // refuses it with its message and the user corrects it.
    // Alt+Down and F4 drop the calendar down, as the arrow does (not a step); in the
    // open calendar they and Alt+Up close it again.
    void keyPressEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

public:
    // Drops the calendar down; false without one (or read-only).
    bool DropDownCalendar();
    // A paste in the short format, two-digit year and all, as the fields show it; the
    // text as it is otherwise.
    QString PastedText(const QString &Text) const;
    // A year field holding two typed digits ("26") is complete once the user confirms it
    // or moves on: it names the year of the hundred around today (2026), as a pasted
    // "24.12.26" does. True when the text changed.
    bool CompleteTwoDigitYear();

private:
    // Shows the placeholder standing for Base (Null: no value).
    void ShowPlaceholder(const Variant &Base);
    // Puts the neutral value's fields in the placeholder's place, for a step or typing.
    void LeavePlaceholder();
    // A change the user made in the control.
    void UserChanged();
    // The special value text that the control shows at its minimum just now.
    void UpdateSpecialText();
    QString ValueText(TDateTime Value) const;
    // The literal text of the format in front of field Section; empty for the first.
    QString LiteralBefore(int Section) const;

    TDateTime FNeutralValue = 0;
    Variant FBase = Variant::Null(); // what the placeholder stands for
    bool FPlaceholder = true;        // the control shows the placeholder
    bool FOverPlaceholder = false;   // the user changed the control from the placeholder
    bool FSetting = false;           // the control is given a value, not edited
    bool FAdvanced = false;          // the last digit typed moved on to the next field
};

class TKestGridDateTimeEditor : public TKestGridControlEditor<TKestGridDateTimeEdit>
{
public:
    void RepositoryUpdated() override;

protected:
    TKestGridDateTimeEdit *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;
    QString AcceptedInputText() const override;
    // Closing the editor confirms what was typed: a two-digit year is completed first.
    bool IsInputAcceptable() const override;

private:
    const TKestGridDateTimeEditorRepository *DateTimeRepository() const;
};

class TKestGridDateEditor : public TKestGridDateTimeEditor
{
};

class TKestGridTimeEditor : public TKestGridDateTimeEditor
{
};
