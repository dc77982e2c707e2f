#include "KestGridNumericEditor.h"

#include "KestFloatFormat.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>

TKestGridNumericEditorRepository::TKestGridNumericEditorRepository()
{
    UpdateKindDefaultValues();
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridNumericEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridNumericEditor>();
}

void TKestGridNumericEditorRepository::UpdateKindDefaultValues()
{
    // Whole numbers are 64-bit and fractions doubles: the defaults' types are what the
    // binding brings stored values to, so they must hold every value the column shows.
    const Variant Zero = FDecimals < 1 ? Variant(int64_t(0)) : Variant(0.0);
    SetKindDefaultValues(Zero, Zero);
}

void TKestGridNumericEditorRepository::SetMaximum(double Maximum)
{
    FMaximum = Maximum;
    Changed();
}

void TKestGridNumericEditorRepository::SetMinimum(double Minimum)
{
    FMinimum = Minimum;
    Changed();
}

void TKestGridNumericEditorRepository::GetRange(double &Minimum, double &Maximum) const
{
    Minimum = FMinimum;
    Maximum = FMaximum;
}

void TKestGridNumericEditorRepository::SetRange(double Minimum, double Maximum)
{
    FMinimum = Minimum;
    FMaximum = Maximum;
    Changed();
}

void TKestGridNumericEditorRepository::SetPrefix(const QString &Prefix)
{
    FPrefix = Prefix;
    Changed();
}

void TKestGridNumericEditorRepository::SetSuffix(const QString &Suffix)
{
    FSuffix = Suffix;
    Changed();
}

void TKestGridNumericEditorRepository::SetDecimals(int Decimals)
{
    if (FDecimals == Decimals)
        return;
    FDecimals = Decimals;
    UpdateKindDefaultValues();
    if (GetDataBinding())
        PushKindDefaultValues();
    Changed();
}

void TKestGridNumericEditorRepository::SetPrecision(int Precision)
{
    Assign(FPrecision, Precision);
}

void TKestGridNumericEditorRepository::SetSingleStep(double Step)
{
    Assign(FSingleStep, Step);
}

void TKestGridNumericEditorRepository::SetWrapping(bool Wrapping)
{
    Assign(FWrapping, Wrapping);
}

void TKestGridNumericEditorRepository::SetFormat(const QString &Format)
{
    Assign(FFormat, Format);
}

void TKestGridNumericEditorRepository::SetCurrency(bool Currency)
{
    Assign(FCurrency, Currency);
}

QString TKestGridNumericEditorRepository::ValueToText(const Variant &Value) const
{
    const QString Number = NumberText(Value);
    return Number.isEmpty() ? Number : FPrefix + Number + FSuffix;
}

QString TKestGridNumericEditorRepository::NumberText(const Variant &Value) const
{
    double X = 0;
    if (Value.IsEmpty() || !TryVariantToDouble(Value, X))
        return QString();
    QLocale Locale;
    if (FCurrency) {
        const int Decimals = std::max(0, FDecimals);
        // An amount that rounds to zero is no debt: "$0", not "($0)".
        if (QString::number(std::fabs(X), 'f', Decimals).toDouble() == 0)
            X = 0;
        return Locale.toCurrencyString(X, QString(), Decimals);
    }
    // A whole number prints exactly, also beyond the 53 bits of a double.
    int64_t Whole = 0;
    if (Value.ReadInteger(Whole))
        return QString::number(Whole);
    if (!std::isfinite(X))
        return QString::number(X);
    if (X - std::trunc(X) != 0 && FDecimals != 0) {
        if (!FFormat.isEmpty())
            return FormatFloat(FFormat, X, Locale);
        // Fixed: the value cut to Precision significant digits, shown with Decimals digits.
        const double Significant = QString::number(X, 'g', std::clamp(FPrecision, 1, 17)).toDouble();
        Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
        return Locale.toString(Significant, 'f', std::max(0, FDecimals));
    }
    // nearbyint rounds halves to even and, unlike an int64 cast, takes any magnitude.
    return QString::number(std::nearbyint(X), 'f', 0);
}

// --- number box ------------------------------------------------------------------------

void TKestGridNumberBox::SetText(const QString &Text)
{
    lineEdit()->setText(Text.isEmpty() ? QStringLiteral("0") : Text);
    interpretText();
}

QString TKestGridNumberBox::Text() const
{
    return lineEdit()->text();
}

bool TKestGridNumberBox::IsBlank() const
{
    return cleanText().trimmed().isEmpty();
}

void TKestGridNumberBox::fixup(QString &Input) const
{
    QString Clean = Input;
    if (Clean.startsWith(prefix()))
        Clean.remove(0, prefix().size());
    if (Clean.endsWith(suffix()))
        Clean.chop(suffix().size());
    if (Clean.trimmed().isEmpty())
        Input = prefix() + QStringLiteral("0") + suffix();
    else
        QDoubleSpinBox::fixup(Input);
}

// --- editor ----------------------------------------------------------------------------

const TKestGridNumericEditorRepository *TKestGridNumericEditor::NumericRepository() const
{
    return static_cast<const TKestGridNumericEditorRepository *>(Repository());
}

TKestGridNumberBox *TKestGridNumericEditor::MakeControl(QWidget *Parent)
{
    auto *Box = new TKestGridNumberBox(Parent);
    // Typing reports through ValueTyping; valueChanged reports the steps and arrows.
    Box->setKeyboardTracking(true);
    QObject::connect(Box, &QDoubleSpinBox::valueChanged, Box, [this](double Value) { ValueChanged(Value); });
    QObject::connect(Box->LineEdit(), &QLineEdit::textEdited, Box, [this] { ValueTyping(); });
    return Box;
}

void TKestGridNumericEditor::RepositoryUpdated()
{
    TKestGridNumberBox *Box = Control();
    const TKestGridNumericEditorRepository *Settings = NumericRepository();
    if (!Box || !Settings)
        return;
    TUpdateBracket Bracket(*this);
    const int Decimals = std::max(0, Settings->GetDecimals());
    if (Box->decimals() != Decimals)
        Box->setDecimals(Decimals); // before the range, which the box rounds to its decimals
    if (Box->maximum() != Settings->GetMaximum())
        Box->setMaximum(Settings->GetMaximum());
    if (Box->minimum() != Settings->GetMinimum())
        Box->setMinimum(Settings->GetMinimum());
    if (Box->singleStep() != Settings->GetSingleStep())
        Box->setSingleStep(Settings->GetSingleStep());
    Box->setEnabled(Settings->GetEnabled());
    const Qt::Alignment Alignment = ToQtAlignment(Settings->GetAlignment(), Settings->GetVerticalAlignment());
    if (Box->alignment() != Alignment)
        Box->setAlignment(Alignment);
}

void TKestGridNumericEditor::SetValueToControl(const Variant &Value)
{
    TKestGridNumberBox *Box = Control();
    if (!Box)
        return;
    TUpdateBracket Bracket(*this);
    if (Variant(Box->value()) == Value)
        return;
    double X = 0;
    TryVariantToDouble(Value, X);
    Box->setValue(X);
}

Variant TKestGridNumericEditor::BoxValue(double Value) const
{
    const TKestGridNumericEditorRepository *Settings = NumericRepository();
    if (Settings && Settings->GetDecimals() < 1 && std::fabs(Value) < 9.2e18)
        return Variant::FromInteger(int64_t(std::nearbyint(Value)));
    return Variant(Value);
}

Variant TKestGridNumericEditor::ControlValue() const
{
    const TKestGridNumberBox *Box = Control();
    if (!Box)
        return Variant();
    return BoxValue(Box->IsBlank() ? 0 : Box->value());
}

// A text the box takes reaches ValueChanged through valueChanged; a blank one (which the
// box would refuse until it fixes it up) counts as 0 at once.
void TKestGridNumericEditor::ValueTyping()
{
    TKestGridNumberBox *Box = Control();
    if (Box && Box->IsBlank())
        ControlValueChanged(BoxValue(0), false);
}

void TKestGridNumericEditor::ValueChanged(double Value)
{
    ControlValueChanged(BoxValue(Value), false);
}
