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

// A number written with a display pattern, under the current locale's
// separators: "#,##0.00" (groups of three, two decimals, at least one digit
// before the decimal mark) or "#,##.00" (the same, but 0.5 gives ".50" and 0
// gives ".00"). Any other pattern throws std::invalid_argument.
QString FormatFloat(const QString& format, double value);

// The peso display: "₱" followed by the number formatted as "#,##0.00" with
// the current locale's separators. Text that does not convert shows as 0.
QString PesoDisplay(const QString& text);
QString PesoDisplay(double value);

// A signed 32-bit integer: decimal with an optional sign, or hexadecimal
// after '$', 'x', 'X', '0x' or '0X'. Anything else, or a value that does not
// fit in 32 bits, gives def.
int StrToIntDef(const QString& text, int def);


} // namespace kavlo
