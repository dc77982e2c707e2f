#pragma once

// The numeric kind: numbers with a prefix and suffix, a number of decimals, a float format
// or the currency format, edited in a number box that holds every value of the column's
// type exactly: 64-bit whole numbers below 1 decimal, doubles otherwise, and currency
// amounts as currency. A currency column's default values are the Currency 0.
//
// ValueToText, what every numeric cell shows outside edit mode:
//   Currency set               the locale's currency text with Decimals digits, from the
//                              amount's integer (an amount that rounds to zero shows
//                              without a sign)
//   integer value              its digits, exactly (also beyond 2^53)
//   fractional, Decimals != 0  Format when set, else fixed: Precision significant digits,
//                              Decimals after the point
//   otherwise                  the whole number, halves to even (2.5 -> 2, 3.5 -> 4)
// then Prefix + text + Suffix. Null, empty and values that are no number show nothing.

#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"

#include <QAbstractSpinBox>
#include <QLocale>
#include <QLineEdit>

#include <functional>

class TKestGridNumericEditorRepository : public TKestGridEditorRepository
{
public:
    static constexpr double LargestCurrency = 922337203685477.5807;

    TKestGridNumericEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
    QString ValueToText(const Variant &Value) const override;

    double GetMaximum() const { return FMaximum; }
    void SetMaximum(double Maximum);
    double GetMinimum() const { return FMinimum; }
    void SetMinimum(double Minimum);
    void GetRange(double &Minimum, double &Maximum) const;
    void SetRange(double Minimum, double Maximum);
    // The bounds of typing and steps: the range once one was set, else the currency range
    // for a currency column and the column type's whole range otherwise.
    void GetEditRange(double &Minimum, double &Maximum) const;
    QString GetPrefix() const { return FPrefix; }
    void SetPrefix(const QString &Prefix);
    QString GetSuffix() const { return FSuffix; }
    void SetSuffix(const QString &Suffix);
    // Below 1: whole numbers; the column's default values follow (Int64 or Double 0).
    int GetDecimals() const { return FDecimals; }
    void SetDecimals(int Decimals);
    int GetPrecision() const { return FPrecision; }
    void SetPrecision(int Precision);
    double GetSingleStep() const { return FSingleStep; }
    void SetSingleStep(double Step);
    bool GetWrapping() const { return FWrapping; }
    void SetWrapping(bool Wrapping);
    QString GetFormat() const { return FFormat; }
    void SetFormat(const QString &Format);
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Currency);

private:
    void UpdateKindDefaultValues();
    // Decimals or Currency changed: the default values follow.
    void KindChanged();
    QString NumberText(const Variant &Value) const;

    double FMaximum = LargestCurrency;
    double FMinimum = -LargestCurrency;
    bool FRangeSet = false;
    QString FPrefix;
    QString FSuffix;
    int FDecimals = 0;
    int FPrecision = 15;
    double FSingleStep = 1.0;
    bool FWrapping = false;
    QString FFormat;
    bool FCurrency = false;
};

// The number box: a spin box whose text is the value. It holds whole numbers as 64-bit
// integers, fractions as doubles and currency amounts as currency, and shows a value
// exactly (every digit of a whole number or an amount, the shortest text that reads back
// as the same double, in exponent form where that is shorter), so that an edit starts
// from the stored value and stores what was typed, of the stored value's type: a whole
// number fed to a box with decimals stays whole when a whole number is typed over it or
// it is stepped by a whole step. The range bounds typing and steps, and whole steps stop
// at the 64-bit bounds; a value fed from outside the range is shown as it is. An empty
// text is taken as 0 rather than refused. Its accessors follow QDoubleSpinBox's.
class TKestGridNumberBox : public QAbstractSpinBox
{
public:
    explicit TKestGridNumberBox(QWidget *Parent = nullptr);

    // Below 1: whole numbers.
    int decimals() const { return FDecimals; }
    void setDecimals(int Decimals);
    double minimum() const { return FMinimum; }
    void setMinimum(double Minimum) { FMinimum = Minimum; }
    double maximum() const { return FMaximum; }
    void setMaximum(double Maximum) { FMaximum = Maximum; }
    double singleStep() const { return FSingleStep; }
    void setSingleStep(double Step) { FSingleStep = Step; }
    // The value as a double (the nearest one for a whole number beyond 2^53).
    double value() const;
    void setValue(double Value) { SetNumber(Variant(Value)); }

    // The value exactly: Currency when the value set was an amount, else Int64 in
    // whole-number mode and Double otherwise; 0 for an empty text and the last number for
    // a text that is not one yet ("-", "1e").
    Variant Number() const { return FNumber; }
    // Shows Value exactly (0 for no number) without reporting a change. A number keeps its
    // kind; anything else takes the column's (SetCurrencyColumn).
    void SetNumber(const Variant &Value);
    // Whether values that are no number (null, a text) are taken as amounts.
    void SetCurrencyColumn(bool Currency) { FCurrencyColumn = Currency; }
    // Puts Text into the box as if typed; an empty text becomes "0".
    void SetText(const QString &Text);
    QString Text() const;
    QLineEdit *LineEdit() const { return lineEdit(); }
    // The text holds no digits.
    bool IsBlank() const;
    // Whether Text reads as a number of the box's kind (in its range or not).
    bool IsNumberText(const QString &Text) const;

    // What the box takes, for the message of a text it refuses: "Enter a whole number
    // from -2147483648 to 2147483647."
    QString AcceptedText() const;

    QValidator::State validate(QString &Input, int &Pos) const override;
    void fixup(QString &Input) const override;
    void stepBy(int Steps) override;

    // A change by typing or a step.
    std::function<void()> OnNumberEdited;

protected:
    StepEnabled stepEnabled() const override;
    // A text the box refuses stays on Enter and on leaving, for the grid to refuse it
    // with a word and the user to correct it.
    void keyPressEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    bool WholeNumbers() const { return FDecimals < 1; }
    // Whether a whole number typed is kept as one: in whole-number mode, or over a whole
    // number fed to a box with decimals.
    bool KeepsWholeNumbers() const { return WholeNumbers() || FWhole; }
    Variant Zero() const;
    // The range in 10,000ths: the amounts from Low to High inclusive.
    void CurrencyRange(int64_t &Low, int64_t &High) const;
    // The whole numbers of the range, within the 64-bit ones.
    void WholeRange(int64_t &Low, int64_t &High) const;
    // Text as a number of the box's kind; False when it is none (yet).
    bool Parse(const QString &Text, Variant &Number) const;
    // Refused: a number, but none of the box's kind (2.5 or 2^63 in whole-number mode).
    enum class TReading { NoNumber, Number, Refused };
    TReading ParseIn(const QString &Clean, const QLocale &Locale, Variant &Number) const;
    bool InRange(const Variant &Number) const;
    QString NumberText(const Variant &Number) const;
    void TextEdited(const QString &Text);
    void StepAmount(int Steps);
    // A whole step from a whole number, in whole numbers.
    void StepWhole(int Steps);

    int FDecimals = 2;
    double FMinimum = 0;
    double FMaximum = 99.99;
    double FSingleStep = 1;
    Variant FNumber = Variant(0.0);
    bool FCurrency = false; // FNumber is an amount
    bool FWhole = false;    // a whole number was fed
    bool FCurrencyColumn = false;
};

class TKestGridNumericEditor : public TKestGridControlEditor<TKestGridNumberBox>
{
public:
    void RepositoryUpdated() override;

protected:
    TKestGridNumberBox *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;
    QString AcceptedInputText() const override;

private:
    const TKestGridNumericEditorRepository *NumericRepository() const;
    void NumberEdited();
};
