/*
 * Turns currency amounts, held as a signed 64-bit count of ten-thousandths, into a locale's text
 * and reads such text back. For output the magnitude is rounded and split into whole part and
 * fraction with integers; the callers then add the sign or place the text in the locale's currency
 * pattern. Parsing goes the other way: it gathers digits, point and exponent, scales them to
 * ten-thousandths and writes the result only when it fits. The quotient follows the same
 * half-to-even rule as the output.
 */
#include "KestCurrencyText.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr int CurrencyPlaces = 4;
constexpr uint64_t MagnitudeLimit = uint64_t(std::numeric_limits<int64_t>::max()) + 1; // the magnitude of the minimum

uint64_t TenToThe(int Exponent)
{
    uint64_t Result = 1;
    for (int I = 0; I < Exponent; ++I)
        Result *= 10;
    return Result;
}

// Ascii digits in the locale's digits.
QString InLocaleDigits(const QString &Digits, const QLocale &Locale)
{
    // zeroDigit tells whether the locale writes the ASCII digits, in which case nothing needs
    // converting.
    if (Locale.zeroDigit() == QStringLiteral("0"))
        return Digits;
    QString Text;
    // Converted digit by digit: as one number, a fraction such as "05" would lose its leading
    // zero.
    for (const QChar C : Digits)
        Text += Locale.toString(C.unicode() - u'0');
    return Text;
}

// The magnitude's text, and whether the amount is below zero once rounded.
QString CurrencyMagnitudeText(TCurrency Amount, const QLocale &Locale, int Decimals, bool Grouped, bool &Negative)
{
    // Unsigned arithmetic takes the magnitude of the minimum too.
    const uint64_t Magnitude = Amount.Scaled < 0 ? 0 - uint64_t(Amount.Scaled) : uint64_t(Amount.Scaled);
    const int Kept = Decimals < 0 ? CurrencyPlaces : std::min(Decimals, CurrencyPlaces);
    // With Decimals 2, Unit is 100. An amount of 12350 (1.2350) gives Rounded 123 and Rest 50, a
    // tie on an odd number, so it becomes 1.24; 12450 ties on the even 124 and stays 1.24.
    const uint64_t Unit = TenToThe(CurrencyPlaces - Kept);
    uint64_t Rounded = Magnitude / Unit;
    const uint64_t Rest = Magnitude % Unit;
    // When all four places are kept, Unit is 1 and both Rest and Unit / 2 are 0. Without the first
    // test that would look like a tie and push odd amounts up by one.
    if (Unit > 1 && (Rest > Unit / 2 || (Rest == Unit / 2 && (Rounded & 1))))
        ++Rounded;
    // Decided after rounding: -40 (-0.0040) shown with two decimals is plain 0.00.
    Negative = Amount.Scaled < 0 && Rounded != 0;

    const uint64_t Shift = TenToThe(Kept);
    // Padding on the left restores zeros the remainder has lost: 5 with two places kept is "05",
    // not "5".
    QString Fraction = Kept > 0 ? QString::number(Rounded % Shift).rightJustified(Kept, u'0') : QString();
    if (Decimals < 0) {
        while (Fraction.endsWith(u'0'))
            Fraction.chop(1);
    } else if (Decimals > Kept) {
        Fraction += QString(Decimals - Kept, u'0');
    }
    // Grouped as the locale's own options say, as QLocale::toCurrencyString groups.
    QLocale Digits = Locale;
    if (!Grouped)
        Digits.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString Text = Digits.toString(qulonglong(Rounded / Shift));
    if (!Fraction.isEmpty())
        Text += Locale.decimalPoint() + InLocaleDigits(Fraction, Locale);
    return Text;
}

// Reads an optional sign at Text[At]; answers whether it was a minus.
bool ReadNumberSign(const QString &Text, const QLocale &Locale, qsizetype &At)
{
    // The locale's sign is tried first, then the ASCII one, which is accepted in every locale. At
    // moves past a sign that was found and otherwise stays where it is.
    for (const QString &Minus : {Locale.negativeSign(), QStringLiteral("-")})
        if (!Minus.isEmpty() && QStringView(Text).mid(At).startsWith(Minus)) {
            At += Minus.size();
            return true;
        }
    for (const QString &Plus : {Locale.positiveSign(), QStringLiteral("+")})
        if (!Plus.isEmpty() && QStringView(Text).mid(At).startsWith(Plus)) {
            At += Plus.size();
            return false;
        }
    return false;
}

int DecimalDigitAt(const QString &Text, qsizetype At)
{
    // At must lie within Text. Decimal digits of other scripts count too, whatever the locale's
    // own digits are.
    const QChar C = Text[At];
    return C.category() == QChar::Number_DecimalDigit ? C.digitValue() : -1;
}

// The exponent after its mark at Text[At..]; False when there is none or it is no number.
bool ReadNumberExponent(const QString &Text, const QLocale &Locale, qsizetype At, int &Exponent)
{
    const QStringView Rest = QStringView(Text).mid(At);
    qsizetype Mark = 0;
    for (const QString &E : {Locale.exponential(), QStringLiteral("e"), QStringLiteral("E")})
        if (!E.isEmpty() && Rest.startsWith(E)) {
            Mark = E.size();
            break;
        }
    if (Mark == 0)
        return false;
    At += Mark;
    const bool Negative = ReadNumberSign(Text, Locale, At);
    // A mark with nothing after it, as in "2e" or "2e-", is no exponent.
    if (At == Text.size())
        return false;
    long Value = 0;
    for (; At < Text.size(); ++At) {
        const int Digit = DecimalDigitAt(Text, At);
        if (Digit < 0)
            return false;
        Value = std::min(Value * 10 + Digit, 100000L); // far past any amount: only its sign matters
    }
    Exponent = int(Negative ? -Value : Value);
    return true;
}

} // namespace

QString CurrencyNumberText(TCurrency Amount, const QLocale &Locale, int Decimals, bool Grouped)
{
    bool Negative = false;
    const QString Magnitude = CurrencyMagnitudeText(Amount, Locale, Decimals, Grouped, Negative);
    return Negative ? Locale.negativeSign() + Magnitude : Magnitude;
}

QString CurrencyFormatText(TCurrency Amount, const QLocale &Locale, int Decimals)
{
    bool Negative = false;
    const QString Magnitude = CurrencyMagnitudeText(Amount, Locale, Decimals, true, Negative);
    // The locale's pattern around the amount 1, with a mark where the symbol goes.
    const QString Mark = QStringLiteral("\x01");
    // Only the sign passes through a double here, so the pattern for negative amounts is chosen
    // without touching the amount's digits.
    QString Text = Locale.toCurrencyString(Negative ? -1.0 : 1.0, Mark, 0);
    const QString One = Locale.toString(1);
    const qsizetype At = Text.indexOf(One);
    // A pattern in which the formatted 1 cannot be found leaves no place for the exact digits, so
    // here the amount does go through a double.
    if (At < 0)
        return Locale.toCurrencyString(Amount.ToDouble(), QString(), Decimals);
    Text.replace(At, One.size(), Magnitude);
    QString Symbol = Locale.currencySymbol();
    if (Symbol.isEmpty())
        Symbol = Locale.currencySymbol(QLocale::CurrencyIsoCode);
    // The symbol goes in last, so that the search for the 1 above cannot hit a character of the
    // symbol.
    return Text.replace(Mark, Symbol);
}

bool ParseCurrencyNumber(const QString &Input, const QLocale &Locale, TCurrency &Amount)
{
    const QString Text = Input.trimmed();
    qsizetype At = 0;
    const bool Negative = ReadNumberSign(Text, Locale, At);
    std::string Digits; // significant digits, no leading zeros
    int Decimals = 0;   // of them after the point
    bool Point = false, AnyDigit = false;
    const QString DecimalPoint = Locale.decimalPoint();
    for (; At < Text.size(); ++At) {
        const int Digit = DecimalDigitAt(Text, At);
        if (Digit >= 0) {
            AnyDigit = true;
            // Leading zeros are dropped from Digits but still counted after the point: "0.05"
            // gives Digits "5" and Decimals 2.
            if (!Digits.empty() || Digit != 0)
                Digits += char('0' + Digit);
            Decimals += Point ? 1 : 0;
        } else if (!Point && QStringView(Text).mid(At).startsWith(DecimalPoint)) {
            Point = true;
            // The loop's own ++At takes the last character of the decimal point.
            At += DecimalPoint.size() - 1;
        } else {
            break;
        }
    }
    int Exponent = 0;
    // At least one digit is required, and whatever follows the digits must be a complete exponent.
    // A group separator or trailing letter therefore makes the text invalid.
    if (!AnyDigit || (At < Text.size() && !ReadNumberExponent(Text, Locale, At, Exponent)))
        return false;
    // "1.5e3" has Digits "15", Decimals 1 and Exponent 3, so Places is -2. The scale is then 10 to
    // the 6th and the amount 15,000,000 ten-thousandths, which is 1500.
    int Places = Decimals - Exponent; // digits after the point once the exponent is applied
    // Zeros beyond the fourth place change nothing, so "1.50000" is accepted as 1.5000.
    while (Places > CurrencyPlaces && !Digits.empty() && Digits.back() == '0') {
        Digits.pop_back();
        --Places;
    }
    // Only zeros were read. The exponent and the sign have no effect then.
    if (Digits.empty()) {
        Amount.Scaled = 0;
        return true;
    }
    // The bound of 19 digits also keeps the sum below and the power of ten within 64 bits.
    if (Places > CurrencyPlaces || int(Digits.size()) + CurrencyPlaces - Places > 19)
        return false; // a fifth decimal, or more digits than any amount has
    uint64_t Magnitude = 0;
    for (const char D : Digits)
        Magnitude = Magnitude * 10 + uint64_t(D - '0');
    const uint64_t Scale = TenToThe(CurrencyPlaces - Places);
    // Compared by division, because the multiplication itself could wrap around.
    if (Magnitude > MagnitudeLimit / Scale)
        return false;
    Magnitude *= Scale;
    // The negative side reaches one step further: -922337203685477.5808 is accepted, the same
    // number without the sign is not.
    if (Magnitude > (Negative ? MagnitudeLimit : MagnitudeLimit - 1))
        return false;
    Amount.Scaled = Negative ? int64_t(0 - Magnitude) : int64_t(Magnitude);
    return true;
}

TCurrency CurrencyQuotient(TCurrency Amount, int64_t Divisor)
{
    const __int128 Value = Amount.Scaled;
    __int128 Quotient = Value / Divisor;
    const __int128 Rest = Value % Divisor;
    // Halves to even, on the side of the sign.
    const __int128 Twice = (Rest < 0 ? -Rest : Rest) * 2;
    // 5 / 2 leaves a tie on the even 2 and stays 2; 7 / 2 ties on 3 and becomes 4, and -7 / 2
    // becomes -4. The division truncates toward zero, so the step goes away from zero.
    if (Twice > Divisor || (Twice == Divisor && (Quotient & 1)))
        Quotient += Value < 0 ? -1 : 1;
    return TCurrency{int64_t(Quotient)};
}
