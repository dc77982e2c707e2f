/*
 * Formats numbers for the cells of a column and edits them in a spin box that works on a Variant
 * instead of a double, so that 64-bit integers and currency amounts keep their last digits. The
 * repository holds the settings, and RepositoryUpdated() copies them to the box.
 * SetValueToControl() feeds a value through SetNumber(); typing goes through validate() and
 * TextEdited(), steps through stepBy(), and both report by OnNumberEdited to the editor, which
 * passes on Number(). FNumber is the last number taken, so it can differ from the text while an
 * unfinished or refused entry is shown.
 */
#include "KestGridNumericEditor.h"

#include "KestCurrencyText.h"
#include "KestFloatFormat.h"
#include "KestLocaleNumber.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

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
    // Whole numbers are 64-bit, fractions doubles and a currency column's amounts currency:
    // the defaults' types are what the binding brings stored values to, so they must hold
    // every value the column shows.
    const Variant Zero = FCurrency ? Variant(TCurrency{}) : FDecimals < 1 ? Variant(int64_t(0)) : Variant(0.0);
    SetKindDefaultValues(Zero, Zero);
}

void TKestGridNumericEditorRepository::SetMaximum(double Maximum)
{
    FMaximum = Maximum;
    // From here on GetEditRange() reports the stored pair, even when only one of the two bounds
    // was set.
    FRangeSet = true;
    Changed();
}

void TKestGridNumericEditorRepository::SetMinimum(double Minimum)
{
    FMinimum = Minimum;
    FRangeSet = true;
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
    FRangeSet = true;
    Changed();
}

// Gives the range the box enforces. With no range set, a column that is not currency takes
// whatever its type holds, so that a stored number is not refused because of bounds nobody chose.
void TKestGridNumericEditorRepository::GetEditRange(double &Minimum, double &Maximum) const
{
    if (FRangeSet || FCurrency) {
        GetRange(Minimum, Maximum);
        return;
    }
    const bool Whole = FDecimals < 1;
    // The largest int64 has no double of its own and rounds up to 2^63, one too many. WholeRange()
    // brings that bound back to 9223372036854775807.
    Maximum = Whole ? double(std::numeric_limits<int64_t>::max()) : std::numeric_limits<double>::max();
    Minimum = Whole ? double(std::numeric_limits<int64_t>::min()) : -Maximum;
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
    // An unchanged count stops here, because KindChanged() would rebuild the defaults and push
    // them to the binding for nothing.
    if (FDecimals == Decimals)
        return;
    FDecimals = Decimals;
    KindChanged();
}

// Runs after a setting that can change the type of the defaults. They are rebuilt and pushed to
// the binding before Changed(), so that whoever reacts to it already meets the new type.
void TKestGridNumericEditorRepository::KindChanged()
{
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
    if (FCurrency == Currency)
        return;
    FCurrency = Currency;
    KindChanged();
}

// Prefix and suffix go only around a number: with the suffix " kg" the integer 12 shows as "12
// kg", while an Empty value shows as nothing rather than as a lone " kg".
QString TKestGridNumericEditorRepository::ValueToText(const Variant &Value) const
{
    const QString Number = NumberText(Value);
    return Number.isEmpty() ? Number : FPrefix + Number + FSuffix;
}

namespace {

bool TryVariantToCurrency(const Variant &Value, TCurrency &Amount)
{
    // These are turned away before the conversion; a conversion that throws also ends as false,
    // which lets NumberText() go on with the double.
    if (Value.IsEmptyOrNull() || Value.IsBytes())
        return false;
    try {
        Amount = Value.ToCurrency();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// Picks the first form that fits: the exact amount, the amount as a double, the exact integer,
// then the forms for a double. The order matters, since a later form can lose digits that an
// earlier one keeps.
QString TKestGridNumericEditorRepository::NumberText(const Variant &Value) const
{
    QLocale Locale;
    // Amounts are formatted from their integer: a double would change their last digits.
    TCurrency Amount;
    if (FCurrency && TryVariantToCurrency(Value, Amount))
        return CurrencyFormatText(Amount, Locale, std::max(0, FDecimals));
    double X = 0;
    if (Value.IsEmpty() || !TryVariantToDouble(Value, X))
        return QString();
    if (FCurrency) {
        // Beyond the currency range.
        const int Decimals = std::max(0, FDecimals);
        return Locale.toCurrencyString(X, QString(), Decimals);
    }
    // A whole number prints exactly, also beyond the 53 bits of a double.
    int64_t Whole = 0;
    // Format and Decimals are not applied to integers: 5 shows as "5" in a column with two
    // decimals, and so does the double 5.0 further down.
    if (Value.ReadInteger(Whole))
        return QString::number(Whole);
    // Must come before the fraction test: infinity minus its own trunc() is NaN, which differs
    // from 0 and would pass as a fraction.
    if (!std::isfinite(X))
        return QString::number(X);
    // With Decimals at 0 a fraction skips this branch and is rounded at the end, so 2.5 shows as
    // "2" and 3.5 as "4".
    if (X - std::trunc(X) != 0 && FDecimals != 0) {
        if (!FFormat.isEmpty())
            return FormatFloat(FFormat, X, Locale);
        // Fixed: the value cut to Precision significant digits, shown with Decimals digits.
        const double Significant = QString::number(X, 'g', std::clamp(FPrecision, 1, 17)).toDouble();
        // Precision has cut the number before Decimals pads it: 1234.5678 with Precision 3 is 1230
        // by now and with Decimals 2 shows as 1230.00, where Precision 6 gives 1234.57.
        Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
        return Locale.toString(Significant, 'f', std::max(0, FDecimals));
    }
    // Beyond the 64-bit whole numbers a number has more digits than any column's precision
    // keeps: the format, else Precision significant digits in exponent form (1e+308).
    if (std::fabs(X) >= double(std::numeric_limits<int64_t>::max())) {
        if (!FFormat.isEmpty())
            return FormatFloat(FFormat, X, Locale);
        return Locale.toString(X, 'g', std::clamp(FPrecision, 1, 17));
    }
    // nearbyint rounds halves to even and, unlike an int64 cast, takes any magnitude.
    return QString::number(std::nearbyint(X), 'f', 0);
}

// --- number box ------------------------------------------------------------------------

namespace {

// The casts and comparisons below need both limits exact. That holds where long double has at
// least 64 significant bits; with fewer, WholeHigh would round up to 2^63 and a cast of it to
// int64 would overflow.
constexpr long double WholeLow = static_cast<long double>(std::numeric_limits<int64_t>::min());
constexpr long double WholeHigh = static_cast<long double>(std::numeric_limits<int64_t>::max());
constexpr int CurrencyDecimals = 4;

// A whole number or double with every digit: long double holds each 64-bit integer and
// each double (amounts go by their integer instead).
bool ExactNumber(const Variant &Number, long double &Value)
{
    int64_t Whole = 0;
    if (Number.ReadInteger(Whole)) {
        Value = static_cast<long double>(Whole);
        return true;
    }
    double X = 0;
    if (!TryVariantToDouble(Number, X))
        return false;
    Value = X;
    return true;
}

// A text that may still become a number: digits, signs, a decimal point, group
// separators, an exponent.
bool MayBecomeNumber(const QString &Text, const QLocale &Locale)
{
    // Looks at single characters, not at their order: "1e-" and even "1-2" pass, "12a" does not.
    // It only has to tell validate() which texts may stay while the user goes on typing.
    for (const QChar C : Text) {
        const bool Sign = C == u'-' || C == u'+' || C == Locale.negativeSign().front() || C == Locale.positiveSign().front();
        if (!(C.isDigit() || Sign || C == u'.' || C == u',' || C == u'e' || C == u'E' ||
              QString(C) == Locale.decimalPoint() || IsLocaleGroupSeparator(C, Locale)))
            return false;
    }
    return true;
}

// A sign and digits only: a whole number written out, whatever its size.
bool IsWholeDigits(const QString &Text)
{
    qsizetype At = 0;
    if (At < Text.size() && (Text[At] == u'-' || Text[At] == u'+'))
        ++At;
    // Without this a lone sign would pass, because all_of() is true for an empty range.
    if (At == Text.size())
        return false;
    return std::all_of(Text.begin() + At, Text.end(), [](QChar C) { return C.isDigit(); });
}

// The digits typed after the decimal point of a text without an exponent.
qsizetype TypedDecimals(const QString &Text, const QLocale &Locale)
{
    // Digits after the point are not decimals here: 1.23456e5 is the whole number 123456.
    if (Text.contains(u'e', Qt::CaseInsensitive) || (!Locale.exponential().isEmpty() && Text.contains(Locale.exponential())))
        return 0;
    // The locale's own point goes first. In German "1.234,56" has two decimals by its comma; the
    // dot, tried first, would count five digits.
    for (const QString &Point : {Locale.decimalPoint(), QStringLiteral(".")}) {
        const qsizetype At = Text.indexOf(Point);
        if (At >= 0)
            return std::count_if(Text.begin() + At + Point.size(), Text.end(), [](QChar C) { return C.isDigit(); });
    }
    return 0;
}

// The shortest text that reads back as X: fixed, or the exponent form where that is shorter
// (1e-300 has 302 characters fixed).
QString ShortestText(double X, QLocale Locale)
{
    Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString Fixed = Locale.toString(X, 'f', QLocale::FloatingPointShortest);
    const QString Exponent = Locale.toString(X, 'e', QLocale::FloatingPointShortest);
    return Exponent.size() < Fixed.size() ? Exponent : Fixed;
}

// A bound of the box in 10,000ths: the amount nearest to it on its inner side.
int64_t CurrencyBound(double Bound, bool Upper)
{
    // A bound that is not a number limits nothing on its side.
    if (std::isnan(Bound))
        return Upper ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    // Rounding goes inwards, so that no amount outside the bound gets in: 1.23456 is 12345.6
    // ten-thousandths, which makes 1.2345 as an upper bound and 1.2346 as a lower one.
    const long double Scaled = static_cast<long double>(Bound) * TCurrency::Scale;
    const long double Inside = Upper ? std::floor(Scaled) : std::ceil(Scaled);
    // Both limits are tested before the cast, since converting a floating-point number beyond
    // int64 is undefined.
    if (Inside >= WholeHigh)
        return std::numeric_limits<int64_t>::max();
    if (Inside <= WholeLow)
        return std::numeric_limits<int64_t>::min();
    return int64_t(Inside);
}

} // namespace

TKestGridNumberBox::TKestGridNumberBox(QWidget *Parent) : QAbstractSpinBox(Parent)
{
    lineEdit()->setText(NumberText(FNumber));
    // textEdited comes from the user's typing, not from setText(). Code that sets the text itself
    // therefore triggers no report and has to update FNumber and call OnNumberEdited where that is
    // wanted.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &Text) { TextEdited(Text); });
}

void TKestGridNumberBox::setDecimals(int Decimals)
{
    if (FDecimals == Decimals)
        return;
    FDecimals = Decimals;
    // Feeding the number again settles its type anew: once WholeNumbers() holds, a double 5.0
    // becomes the integer 5, while 2.5 stays a double.
    SetNumber(FNumber);
}

double TKestGridNumberBox::value() const
{
    double X = 0;
    TryVariantToDouble(FNumber, X);
    return X;
}

// The zero has the type that the current mode works with; currency goes before the whole-number
// test, so a currency column without decimals still gets an amount.
Variant TKestGridNumberBox::Zero() const
{
    if (FCurrency)
        return Variant(TCurrency{});
    return WholeNumbers() ? Variant(int64_t(0)) : Variant(0.0);
}

void TKestGridNumberBox::CurrencyRange(int64_t &Low, int64_t &High) const
{
    Low = CurrencyBound(FMinimum, false);
    High = CurrencyBound(FMaximum, true);
}

// The bounds as integers, drawn inwards: 0.5 to 9.5 allows 1 to 9. A bound at or past the end of
// int64 becomes that end before the cast could overflow.
void TKestGridNumberBox::WholeRange(int64_t &Low, int64_t &High) const
{
    const auto Inside = [](long double Bound) {
        if (std::isnan(Bound) || Bound >= WholeHigh)
            return std::numeric_limits<int64_t>::max();
        return Bound <= WholeLow ? std::numeric_limits<int64_t>::min() : int64_t(Bound);
    };
    Low = Inside(std::ceil(static_cast<long double>(FMinimum)));
    High = Inside(std::floor(static_cast<long double>(FMaximum)));
}

void TKestGridNumberBox::SetNumber(const Variant &Value)
{
    // A numeric value decides by its own type whether the box works in currency; other values
    // follow the column. This has to be set before Parse(), because ParseIn() and Zero() read
    // FCurrency.
    FCurrency = Value.IsNumeric() ? Value.IsCurrency() : FCurrencyColumn;
    FWhole = Value.IsInteger();
    Variant Number;
    long double Exact = 0;
    // Integers and amounts are kept as they come, a double without a fraction becomes an integer
    // in whole-number mode, other numbers become doubles, and what holds no number becomes Zero().
    // The range is not checked here, so FNumber can lie outside it; InRange() is asked before a
    // step.
    const bool FromText = Value.IsString() && Parse(Value.ToString(), Number);
    if (FromText)
        ; // a number stored as text, read as typed
    else if (!Value.IsNumeric() || !ExactNumber(Value, Exact))
        Number = Zero();
    else if (Value.IsInteger() || Value.IsCurrency())
        Number = Value;
    else if (WholeNumbers() && std::trunc(Exact) == Exact && Exact >= WholeLow && Exact < WholeHigh)
        Number = Variant::FromInteger(int64_t(Exact));
    else
        Number = Variant(double(Exact)); // shown as it is, also where the column's type could not hold it
    FNumber = Number;
    lineEdit()->setText(NumberText(Number));
    update();
}

// Treats Text as if it had been typed, calling TextEdited() by hand because setText() does not. A
// text that is no number of the range is shown but leaves FNumber as it was.
void TKestGridNumberBox::SetText(const QString &Text)
{
    QString Shown = Text.trimmed().isEmpty() ? QStringLiteral("0") : Text;
    lineEdit()->setText(Shown);
    TextEdited(Shown);
}

QString TKestGridNumberBox::Text() const
{
    return lineEdit()->text();
}

bool TKestGridNumberBox::IsBlank() const
{
    return lineEdit()->text().trimmed().isEmpty();
}

bool TKestGridNumberBox::Parse(const QString &Text, Variant &Number) const
{
    const QString Clean = Text.trimmed();
    if (Clean.isEmpty())
        return false;
    // The box's locale first, with its group separators where it writes them ("1.234,56"
    // in German), then the C locale without any (a '.' typed where ',' is the decimal
    // point), so that "1.5" is never read as 15.
    QLocale Local = locale();
    Local.setNumberOptions(Local.numberOptions() | QLocale::RejectGroupSeparator);
    QString Plain;
    // When the grouping does not fit the locale, the local reading is skipped and the C locale
    // alone decides.
    if (StripLocaleGrouping(Clean, Local, Plain)) {
        const TReading Reading = ParseIn(Plain, Local, Number);
        // Only NoNumber lets the C locale try. A text the locale did understand but the mode
        // refuses must not get a second meaning.
        if (Reading != TReading::NoNumber)
            return Reading == TReading::Number;
    }
    QLocale C = QLocale::c();
    C.setNumberOptions(QLocale::RejectGroupSeparator);
    return ParseIn(Clean, C, Number) == TReading::Number;
}

// Reads a text in one locale. NoNumber means it could not be read there; Refused means it was
// read, but is no value for the current mode.
TKestGridNumberBox::TReading TKestGridNumberBox::ParseIn(const QString &Clean, const QLocale &Locale,
                                                         Variant &Number) const
{
    if (FCurrency) {
        // An amount is read from its digits, exactly; "2.5" is none in whole-number mode.
        TCurrency Amount;
        if (!ParseCurrencyNumber(Clean, Locale, Amount))
            return TReading::NoNumber;
        // "2.5" is 25000 ten-thousandths and leaves a remainder of 5000, so it is refused; "2.0"
        // is 20000 and passes.
        if (WholeNumbers() && Amount.Scaled % TCurrency::Scale != 0)
            return TReading::Refused;
        Number = Variant(Amount);
        return TReading::Number;
    }
    bool Ok = false;
    // Integers are tried before doubles, because 9007199254740993 read as a double comes back as
    // 9007199254740992.
    if (KeepsWholeNumbers()) {
        const qlonglong Whole = Locale.toLongLong(Clean, &Ok);
        if (Ok) {
            Number = Variant::FromInteger(Whole);
            return TReading::Number;
        }
    }
    const double X = Locale.toDouble(Clean, &Ok);
    // A number too large for a double, such as 1e999, ends here as well.
    if (!Ok || !std::isfinite(X))
        return TReading::NoNumber;
    if (!WholeNumbers()) {
        Number = Variant(X);
        return TReading::Number;
    }
    // "5e15" is a whole number; "2.5" is none in whole-number mode, nor is a number beyond
    // the 64-bit ones: -9223372036854775809 reads as the double -2^63 but is no int64.
    if (std::trunc(X) != X || X < double(WholeLow) || X >= double(WholeHigh) || IsWholeDigits(Clean))
        return TReading::Refused;
    Number = Variant::FromInteger(int64_t(X));
    return TReading::Number;
}

bool TKestGridNumberBox::IsNumberText(const QString &Text) const
{
    Variant Number;
    return Parse(Text, Number);
}

// Amounts are compared as integers in ten-thousandths, other numbers as long double. NaN fails
// both comparisons and so lies in no range.
bool TKestGridNumberBox::InRange(const Variant &Number) const
{
    if (Number.IsCurrency()) {
        int64_t Low = 0, High = 0;
        CurrencyRange(Low, High);
        const int64_t Scaled = Number.ToCurrency().Scaled;
        return Scaled >= Low && Scaled <= High;
    }
    long double X = 0;
    return ExactNumber(Number, X) && X >= FMinimum && X <= FMaximum;
}

QString TKestGridNumberBox::NumberText(const Variant &Number) const
{
    if (Number.IsCurrency())
        return CurrencyNumberText(Number.ToCurrency(), locale(), -1);
    int64_t Whole = 0;
    // Integers are written without group separators, as ShortestText() writes doubles, so a number
    // looks the same in the box whichever type it has.
    if (Number.ReadInteger(Whole))
        return locale().toString(qlonglong(Whole)).remove(locale().groupSeparator());
    double X = 0;
    TryVariantToDouble(Number, X);
    if (!std::isfinite(X))
        return QString::number(X);
    return ShortestText(X, locale());
}

QString TKestGridNumberBox::AcceptedText() const
{
    if (FCurrency) {
        int64_t Low = 0, High = 0;
        CurrencyRange(Low, High);
        return QStringLiteral("Enter %1 from %2 to %3.")
            .arg(WholeNumbers() ? QStringLiteral("a whole amount") : QStringLiteral("an amount"),
                 NumberText(Variant(TCurrency{Low})), NumberText(Variant(TCurrency{High})));
    }
    if (WholeNumbers()) {
        // Clamps before the cast: the upper bound 2^63 of a column without a range is named as
        // 9223372036854775807.
        const auto Whole = [](long double Bound) {
            const long double Clamped = std::clamp(Bound, WholeLow, WholeHigh);
            return Clamped >= WholeHigh ? std::numeric_limits<int64_t>::max() : int64_t(Clamped);
        };
        return QStringLiteral("Enter a whole number from %1 to %2.")
            .arg(NumberText(Variant::FromInteger(Whole(std::ceil(static_cast<long double>(FMinimum))))),
                 NumberText(Variant::FromInteger(Whole(std::floor(static_cast<long double>(FMaximum))))));
    }
    constexpr double Largest = std::numeric_limits<double>::max();
    // With both ends open there is no bound worth naming.
    if (FMinimum <= -Largest && FMaximum >= Largest)
        return QStringLiteral("Enter a number.");
    return QStringLiteral("Enter a number from %1 to %2.")
        .arg(NumberText(Variant(FMinimum)), NumberText(Variant(FMaximum)));
}

void TKestGridNumberBox::keyPressEvent(QKeyEvent *Event)
{
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // hasAcceptableInput() goes through validate(), so a number outside the range stops Enter just
    // like an unfinished one. A blank text is acceptable and goes on.
    if (Enter && !hasAcceptableInput()) {
        Event->ignore(); // on to the grid, which says why; the text and its cursor stay
        return;
    }
    QAbstractSpinBox::keyPressEvent(Event);
}

void TKestGridNumberBox::focusOutEvent(QFocusEvent *Event)
{
    // The line edit would replace a refused text by a bound (fixup), and the value would
    // not follow it.
    const QString Refused = hasAcceptableInput() ? QString() : lineEdit()->text();
    const int Cursor = lineEdit()->cursorPosition();
    QAbstractSpinBox::focusOutEvent(Event);
    // A null Refused stands for a text that was acceptable. A refused one cannot be empty, since
    // validate() accepts blanks, so the null test is enough.
    if (!Refused.isNull() && lineEdit()->text() != Refused) {
        lineEdit()->setText(Refused);
        // setText() puts the cursor at the end, so its place is restored afterwards.
        lineEdit()->setCursorPosition(Cursor);
    }
}

QValidator::State TKestGridNumberBox::validate(QString &Input, int &) const
{
    if (Input.trimmed().isEmpty())
        return QValidator::Acceptable; // taken as 0
    // An amount has four decimals: a fifth is refused as it is typed.
    if (FCurrency && TypedDecimals(Input.trimmed(), locale()) > CurrencyDecimals)
        return QValidator::Invalid;
    Variant Number;
    // Out of range is Intermediate, not Invalid, because more typing can bring the number in: with
    // a range of 10 to 99, "5" must be allowed on the way to "50". Invalid would drop the
    // keystroke.
    if (Parse(Input, Number))
        return InRange(Number) ? QValidator::Acceptable : QValidator::Intermediate;
    return MayBecomeNumber(Input.trimmed(), locale()) ? QValidator::Intermediate : QValidator::Invalid;
}

void TKestGridNumberBox::fixup(QString &Input) const
{
    if (Input.trimmed().isEmpty()) {
        Input = QStringLiteral("0");
        return;
    }
    Variant Number;
    // A text that cannot be read falls back to the last number taken.
    if (!Parse(Input, Number)) {
        Input = NumberText(FNumber);
        return;
    }
    if (InRange(Number))
        return;
    if (Number.IsCurrency()) {
        int64_t Low = 0, High = 0;
        CurrencyRange(Low, High);
        // The number is known to be out of range by now, so one that is not below Low must be
        // above High.
        Input = NumberText(Variant(TCurrency{Number.ToCurrency().Scaled < Low ? Low : High}));
        return;
    }
    long double X = 0;
    ExactNumber(Number, X);
    // The bound that was crossed replaces the number: 25 in a range of 1 to 10 becomes 10.
    const long double Bound = X < FMinimum ? FMinimum : FMaximum;
    Input = NumberText(WholeNumbers() ? Variant::FromInteger(int64_t(std::clamp(Bound, WholeLow, WholeHigh)))
                                      : Variant(double(Bound)));
}

// Moves FNumber along with the text, but only for a blank or for a number in the range. With a
// range of 10 to 99, typing "5" keeps the old number and reports nothing; "50" then replaces it.
void TKestGridNumberBox::TextEdited(const QString &Text)
{
    Variant Number;
    if (Text.trimmed().isEmpty())
        Number = Zero();
    else if (!Parse(Text, Number) || !InRange(Number))
        return; // not a number of the range yet
    FNumber = Number;
    if (OnNumberEdited)
        OnNumberEdited();
}

void TKestGridNumberBox::StepAmount(int Steps)
{
    int64_t Low = 0, High = 0;
    CurrencyRange(Low, High);
    // The step in ten-thousandths: two steps of 0.5 add 10000, which is 1.
    const long double Delta = static_cast<long double>(FSingleStep) * TCurrency::Scale * Steps;
    const int64_t X = FNumber.ToCurrency().Scaled;
    // The sum is made in 128 bits, so it cannot overflow near the ends of int64 before it is
    // compared with the bounds. The clamp keeps the cast of the step itself within int64.
    const __int128 Next = __int128(X) + int64_t(std::clamp(std::nearbyint(Delta), WholeLow, WholeHigh - 1));
    int64_t Scaled = 0;
    if (Next > High)
        Scaled = wrapping() && X >= High ? Low : High;
    else if (Next < Low)
        Scaled = wrapping() && X <= Low ? High : Low;
    else
        Scaled = int64_t(Next);
    FNumber = Variant(TCurrency{Scaled});
}

// Needs a step without a fraction and below 1e18 in size, which stepBy() checks first; the cast to
// int64 relies on it.
void TKestGridNumberBox::StepWhole(int Steps)
{
    int64_t Low = 0, High = 0, X = 0;
    WholeRange(Low, High);
    FNumber.ReadInteger(X);
    const __int128 Next = __int128(X) + __int128(Steps) * int64_t(FSingleStep);
    int64_t Whole = 0;
    // Wrapping starts only from the bound itself. In a range of 0 to 100, a step of 10 from 95
    // stops at 100, and the next one goes to 0, or stays at 100 without wrapping.
    if (Next > High)
        Whole = wrapping() && X >= High ? Low : High;
    else if (Next < Low)
        Whole = wrapping() && X <= Low ? High : Low;
    else
        Whole = int64_t(Next);
    FNumber = Variant::FromInteger(Whole);
}

void TKestGridNumberBox::stepBy(int Steps)
{
    // A value the box cannot hold (1e308 in whole-number mode) stays as it is: a step
    // would put a bound in its place.
    if (!InRange(FNumber))
        return;
    // Integers step exactly only by a whole step; any other step takes the floating-point branch
    // below.
    const bool WholeStep = std::trunc(FSingleStep) == FSingleStep && std::fabs(FSingleStep) < 1e18;
    if (FNumber.IsCurrency()) {
        StepAmount(Steps);
    } else if (FNumber.IsInteger() && WholeStep) {
        StepWhole(Steps);
    } else {
        long double X = 0;
        ExactNumber(FNumber, X);
        long double Next = X + static_cast<long double>(Steps) * FSingleStep;
        const long double Low = FMinimum, High = FMaximum;
        if (Next > High)
            Next = wrapping() && X >= High ? Low : High;
        else if (Next < Low)
            Next = wrapping() && X <= Low ? High : Low;
        if (WholeNumbers()) {
            // The result has to be whole again: from 2 a step of 1.5 gives 3.5, which becomes 4.
            Next = std::clamp(std::nearbyint(Next), WholeLow, WholeHigh);
            FNumber = Variant::FromInteger(Next >= WholeHigh ? std::numeric_limits<int64_t>::max() : int64_t(Next));
        } else
            FNumber = Variant(double(Next));
    }
    // setText() does not emit textEdited, so the new number is reported by hand below, even when a
    // bound left it unchanged.
    lineEdit()->setText(NumberText(FNumber));
    selectAll();
    if (OnNumberEdited)
        OnNumberEdited();
}

QAbstractSpinBox::StepEnabled TKestGridNumberBox::stepEnabled() const
{
    // Matches stepBy(), which does nothing for a number out of range, so the buttons offer no step
    // that would have no effect.
    if (isReadOnly() || !InRange(FNumber))
        return StepNone;
    if (wrapping())
        return StepUpEnabled | StepDownEnabled;
    // Below means that the number is below the upper bound and can go up; Above means that it is
    // above the lower bound and can go down.
    bool Below = false, Above = false;
    if (FNumber.IsCurrency()) {
        int64_t Low = 0, High = 0;
        CurrencyRange(Low, High);
        Below = FNumber.ToCurrency().Scaled < High;
        Above = FNumber.ToCurrency().Scaled > Low;
    } else if (int64_t Whole = 0; FNumber.ReadInteger(Whole)) {
        int64_t Low = 0, High = 0;
        WholeRange(Low, High);
        Below = Whole < High;
        Above = Whole > Low;
    } else {
        long double X = 0;
        ExactNumber(FNumber, X);
        Below = X < FMaximum;
        Above = X > FMinimum;
    }
    StepEnabled Enabled = StepNone;
    if (Below)
        Enabled |= StepUpEnabled;
    if (Above)
        Enabled |= StepDownEnabled;
    return Enabled;
}

// --- editor ----------------------------------------------------------------------------

const TKestGridNumericEditorRepository *TKestGridNumericEditor::NumericRepository() const
{
    // The cast is unchecked: it relies on this editor being used with a numeric repository, the
    // kind whose CreateEditor() makes it.
    return static_cast<const TKestGridNumericEditorRepository *>(Repository());
}

TKestGridNumberBox *TKestGridNumericEditor::MakeControl(QWidget *Parent)
{
    auto *Box = new TKestGridNumberBox(Parent);
    // A paste that is no number (a copied blank, a line break, a word) changes nothing.
    GuardTextPaste(
        Box,
        [Box](const QString &Text) {
            const QString Number = Text.trimmed();
            // Pasting uses the same Parse() as typing. The range is not checked here, so a number
            // outside it passes this filter.
            return Box->IsNumberText(Number) ? Number : QString();
        },
        QStringLiteral("The clipboard holds no number to paste."));
    // The callback keeps a plain pointer to the editor, so the editor must still exist whenever
    // the box reports an edit.
    Box->OnNumberEdited = [this] { NumberEdited(); };
    return Box;
}

void TKestGridNumericEditor::RepositoryUpdated()
{
    TKestGridNumberBox *Box = Control();
    const TKestGridNumericEditorRepository *Settings = NumericRepository();
    if (!Box || !Settings)
        return;
    TUpdateBracket Bracket(*this);
    // A negative count is taken as 0. The call can feed the box its number again, so it belongs
    // inside the bracket.
    Box->setDecimals(std::max(0, Settings->GetDecimals()));
    double Minimum = 0, Maximum = 0;
    // The edit range is used instead of GetRange(), so a column with no range of its own is not
    // held to the stored bounds unless it is a currency column.
    Settings->GetEditRange(Minimum, Maximum);
    Box->setMinimum(Minimum);
    Box->setMaximum(Maximum);
    Box->setSingleStep(Settings->GetSingleStep());
    Box->setWrapping(Settings->GetWrapping());
    Box->SetCurrencyColumn(Settings->IsCurrency());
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
    // The types are compared as well, because SetNumber() takes the box's mode from the type: an
    // amount of 5 and the integer 5 are parsed and stepped differently.
    if (Box->Number() == Value && Box->Number().Type() == Value.Type())
        return; // the user's selection stays
    Box->SetNumber(Value);
    // As in the string kind: what is typed next replaces the value.
    if (Repository() && Repository()->GetAutoSelect())
        Box->selectAll();
}

Variant TKestGridNumericEditor::ControlValue() const
{
    // The number comes from the box's own Variant, not from reading the text again, so its type
    // and digits are kept.
    return Control() ? Control()->Number() : Variant();
}

void TKestGridNumericEditor::NumberEdited()
{
    if (TKestGridNumberBox *Box = Control())
        ControlValueChanged(Box->Number(), false);
}

QString TKestGridNumericEditor::AcceptedInputText() const
{
    return Control() ? Control()->AcceptedText() : QString();
}
