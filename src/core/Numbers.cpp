/*
 * Converts between numbers and text using the default QLocale. Floats are read by rewriting the
 * text into C notation under a given decimal separator and then parsing it, and balances holding
 * '.' are read with '.' whatever the locale. Amounts are formatted with two decimals, locale
 * grouping and an optional peso sign. Integers are read in decimal or hexadecimal with range
 * checks. A failed read gives an empty optional, the caller's default, or a ConvertError from the
 * throwing forms.
 */
#include "core/Numbers.h"

#include <QLocale>

#include <cmath>

namespace kavlo {

ConvertError::ConvertError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString())
{
}

namespace {

bool isBlank(QChar c) { return c.unicode() <= 0x20; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The number in C notation ('.' as separator), or empty when the text is
// not a plain number under the given decimal separator.
QString normalise(const QString& text, const QString& decimalPoint)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text.at(i)))
        ++i;
    while (end > i && isBlank(text.at(end - 1)))
        --end;

    QString out;
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
        out += text.at(i++);
    // Digits are counted on both sides of the separator, so "5" and ".5" pass but a lone separator
    // does not.
    int digits = 0;
    while (i < end && isDigit(text.at(i))) {
        out += text.at(i++);
        ++digits;
    }
    // The separator is compared as a string because a locale's decimal point need not be one
    // character. Group separators are not accepted: under '.', "1,234.5" stops at the comma.
    if (i < end && QStringView(text).mid(i).startsWith(decimalPoint)) {
        i += decimalPoint.size();
        out += u'.';
        while (i < end && isDigit(text.at(i))) {
            out += text.at(i++);
            ++digits;
        }
    }
    // Checked before the exponent, so "e5" with no mantissa digits is rejected.
    if (digits == 0)
        return {};
    if (i < end && (text.at(i) == u'e' || text.at(i) == u'E')) {
        out += u'e';
        ++i;
        if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
            out += text.at(i++);
        int expDigits = 0;
        while (i < end && isDigit(text.at(i))) {
            out += text.at(i++);
            ++expDigits;
        }
        if (expDigits == 0)
            return {};
    }
    // Anything left over rejects the whole text: " 1,5 " under ',' gives "1.5", but "12abc" gives
    // nothing.
    return i == end ? out : QString();
}

} // namespace

namespace {

std::optional<double> toFloat(const QString& text, const QString& decimalPoint)
{
    const QString c = normalise(text, decimalPoint);
    if (c.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = c.toDouble(&ok); // QString::toDouble reads C notation
    if (!ok)
        return std::nullopt;
    return value;
}

// "1234567" as "1,234,567" with the given separator between groups of three.
QString grouped(const QString& digits, const QString& separator)
{
    QString out;
    out.reserve(digits.size() + (digits.size() / 3) * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose remaining count is a multiple of three. For
        // "1234567" that is before position 1 (six left) and position 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

} // namespace

std::optional<double> TextToFloat(const QString& text)
{
    return toFloat(text, QLocale().decimalPoint());
}

double StrToFloat(const QString& text)
{
    if (auto value = TextToFloat(text))
        return *value;
    throw ConvertError(text);
}

std::optional<double> BalanceToFloat(const QString& text)
{
    // Without a '.', the locale's separator is used, so "12,50" reads under a ',' locale but not
    // under a '.' one.
    if (text.contains(u'.'))
        return toFloat(text, QStringLiteral("."));
    return TextToFloat(text);
}

double BalanceStrToFloat(const QString& text)
{
    if (auto value = BalanceToFloat(text))
        return *value;
    throw ConvertError(text);
}

QString FormatFloat(const QString& format, double value)
{
    // Only these two patterns are supported. "#,##.00" leaves out a whole part of "0", so 0.5
    // shows as ".50" with a '.' separator.
    const bool leadingZero = format == QStringLiteral("#,##0.00");
    if (!leadingZero && format != QStringLiteral("#,##.00"))
        throw std::invalid_argument("unsupported display pattern: " + format.toStdString());
    // Infinities and NaN skip grouping and come back as QString::number text.
    if (!std::isfinite(value))
        return QString::number(value);

    // Rounded to two decimals in C notation, digits only from here on.
    QString c = QString::number(value, 'f', 2);
    const bool negative = c.startsWith(u'-');
    if (negative)
        c.remove(0, 1);
    const qsizetype point = c.indexOf(u'.');
    const QString whole = c.left(point);
    const QString fraction = c.mid(point + 1);
    // A value that rounds to zero, such as -0.004 giving "-0.00", loses its minus sign.
    const bool zero = whole == QStringLiteral("0") && fraction == QStringLiteral("00");

    const QLocale locale;
    QString text;
    if (negative && !zero)
        text += u'-';
    if (leadingZero || whole != QStringLiteral("0"))
        text += grouped(whole, locale.groupSeparator());
    text += locale.decimalPoint();
    text += fraction;
    return text;
}

QString AmountDisplay(std::optional<double> amount)
{
    return amount ? FormatFloat(QStringLiteral("#,##0.00"), *amount) : QString();
}

QString PesoDisplay(double value)
{
    return QStringLiteral("\u20B1") + AmountDisplay(value);
}

QString PesoDisplay(const QString& text)
{
    // Text that does not read as a number shows as ₱0.00.
    return PesoDisplay(TextToFloat(text).value_or(0.0));
}

QString BalanceDisplay(const QString& text)
{
    return PesoDisplay(BalanceToFloat(text).value_or(0.0));
}

int StrToIntDef(const QString& text, int def)
{
    qsizetype i = 0;
    const qsizetype end = text.size();
    // Only spaces are skipped, so a leading tab makes the text fall back to def.
    while (i < end && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';

    int base = 10;
    // The prefix "$", "x" or "X" switches to base 16, and so does "0x" below.
    if (i < end && (text.at(i) == u'$' || text.at(i) == u'x' || text.at(i) == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < end && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // A text holding only a sign or a prefix has no digits and gives def.
    if (i == end)
        return def;

    // Decimal must fit a signed 32-bit value; hexadecimal is a 32-bit
    // pattern, so $FFFFFFFF reads as -1.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 value = 0;
    for (; i < end; ++i) {
        const int digit = digitValue(text.at(i));
        if (digit < 0 || digit >= base)
            return def;
        value = value * base + quint64(digit);
        // The check runs after every digit, so value never grows past one digit beyond the limit
        // and cannot overflow.
        if (value > limit)
            return def;
    }
    // A negative decimal may reach 2147483648, which negates to -2147483648 and still fits an int;
    // "-10" reads 10 and then becomes -10.
    const qint64 signedValue = base == 16 ? qint64(qint32(quint32(value))) : qint64(value);
    return int(negative ? -signedValue : signedValue);
}

} // namespace kavlo
