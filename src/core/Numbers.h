#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace kavlo {

// A text that the strict conversion refuses. what() is the operator's text:
// "'%s' is not a valid floating point value".
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& text);
};

// A decimal number written with the current locale's decimal separator and
// no thousands separators: optional blanks around it, an optional sign,
// digits with an optional fraction, an optional exponent.
std::optional<double> TextToFloat(const QString& text);

// As TextToFloat, but throws ConvertError on text that is not such a number.
double StrToFloat(const QString& text);

// The card balance as the reader writes it: "." is its decimal mark
// ("1234.50") under every locale. Text without a "." may use the locale's
// own decimal separator instead ("1234,50" under de_DE). Otherwise as
// TextToFloat: no thousands separators, nothing else around the number.
std::optional<double> BalanceToFloat(const QString& text);
// As BalanceToFloat, but throws ConvertError on text it refuses.
double BalanceStrToFloat(const QString& text);

// A number written with a display pattern: "#,##0.00" (groups of three
// digits, two decimals, at least one digit before the decimal mark) or
// "#,##.00" (the same, but 0.5 gives ".50" and 0 gives ".00"). Whatever the
// locale, digits are ASCII, groups hold three digits and a negative number
// starts with an ASCII "-"; only the group and decimal separators are the
// current locale's own (fr_FR: "1", U+202F, "234,50"). The value is rounded to
// two decimals as stored in binary, so 2.675 (stored as 2.67499...) gives
// "2.67", while an exact half such as 0.125 rounds away from zero ("0.13");
// a value that rounds to zero shows without a sign. Infinities and
// NaN show as "inf", "-inf" and "nan". Any other pattern throws
// std::invalid_argument.
QString FormatFloat(const QString& format, double value);

// An amount as the sales list shows it, on the screen and on paper:
// "#,##0.00" (see FormatFloat); empty for none.
QString AmountDisplay(std::optional<double> amount);

// The peso display: "₱" followed by the amount display
// (see FormatFloat). Text is read by TextToFloat; text that does not
// convert shows as 0.
QString PesoDisplay(const QString& text);
QString PesoDisplay(double value);
// The peso display of a balance text from the reader, read by
// BalanceToFloat; text that does not convert shows as 0.
QString BalanceDisplay(const QString& text);

// A signed 32-bit integer: decimal with an optional sign, or hexadecimal
// after '$', 'x', 'X', '0x' or '0X'. Anything else, or a value that does not
// fit in 32 bits, gives def.
int StrToIntDef(const QString& text, int def);


} // namespace kavlo
