#pragma once

// The numeric kind: numbers with a prefix and suffix, a number of decimals, a float format
// or the currency format, edited in a number box (a QDoubleSpinBox: its range covers the
// currency range, which an int spin box does not).
//
// ValueToText, what every numeric cell shows outside edit mode:
//   Currency set               the locale's currency text with Decimals digits (an amount
//                              that rounds to zero shows without a sign)
//   integer value              its digits, exactly (also beyond 2^53)
//   fractional, Decimals != 0  Format when set, else fixed: Precision significant digits,
//                              Decimals after the point
//   otherwise                  the whole number, halves to even (2.5 -> 2, 3.5 -> 4)
// then Prefix + text + Suffix. Null, empty and values that are no number show nothing.

#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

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
    QString NumberText(const Variant &Value) const;

    double FMaximum = LargestCurrency;
    double FMinimum = -LargestCurrency;
    QString FPrefix;
    QString FSuffix;
    int FDecimals = 0;
    int FPrecision = 15;
    double FSingleStep = 1.0;
    bool FWrapping = false;
    QString FFormat;
    bool FCurrency = false;
};

// The number box: an empty text is taken as 0 rather than refused.
class TKestGridNumberBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Puts Text into the box as if typed; an empty text becomes "0".
    void SetText(const QString &Text);
    QString Text() const;
    QLineEdit *LineEdit() const { return lineEdit(); }
    // The text without prefix and suffix holds no digits.
    bool IsBlank() const;
    void fixup(QString &Input) const override;
};

class TKestGridNumericEditor : public TKestGridControlEditor<TKestGridNumberBox>
{
public:
    void RepositoryUpdated() override;

protected:
    TKestGridNumberBox *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;

private:
    const TKestGridNumericEditorRepository *NumericRepository() const;
    // The box's value as the column's kind of number: an Integer in whole-number mode.
    Variant BoxValue(double Value) const;
    void ValueTyping();
    void ValueChanged(double Value);
};
