#include "core/Numbers.h"

#include <QLocale>

#include <array>
#include <limits>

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
    int digits = 0;
    while (i < end && isDigit(text.at(i))) {
        out += text.at(i++);
        ++digits;
    }
    if (i < end && QStringView(text).mid(i).startsWith(decimalPoint)) {
        i += decimalPoint.size();
        out += u'.';
        while (i < end && isDigit(text.at(i))) {
            out += text.at(i++);
            ++digits;
        }
    }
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
    return i == end ? out : QString();
}

} // namespace

std::optional<double> TextToFloat(const QString& text)
{
    const QString c = normalise(text, QLocale().decimalPoint());
    if (c.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = c.toDouble(&ok); // QString::toDouble reads C notation
    if (!ok)
        return std::nullopt;
    return value;
}

double StrToFloat(const QString& text)
{
    if (auto value = TextToFloat(text))
        return *value;
    throw ConvertError(text);
}

QString FormatFloat(const QString& format, double value)
{
    const bool leadingZero = format == QStringLiteral("#,##0.00");
    if (!leadingZero && format != QStringLiteral("#,##.00"))
        throw std::invalid_argument("unsupported display pattern: " + format.toStdString());
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (value == 0)
        value = 0; // no "-0.00"
    QString text = locale.toString(value, 'f', 2);
    if (!leadingZero) {
        const QString zero = QStringLiteral("0") + locale.decimalPoint();
        if (text.startsWith(zero))
            text.remove(0, 1);
        else if (text.startsWith(u'-' + zero))
            text.remove(1, 1);
    }
    return text;
}

QString PesoDisplay(double value)
{
    QLocale locale;
    // "#,##0.00" always groups thousands, also where the locale's own
    // default leaves the separators out (the C locale does).
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (value == 0)
        value = 0; // no "-0.00"
    return QStringLiteral("\u20B1") + locale.toString(value, 'f', 2);
}

QString PesoDisplay(const QString& text)
{
    return PesoDisplay(TextToFloat(text).value_or(0.0));
}

int StrToIntDef(const QString& text, int def)
{
    qsizetype i = 0;
    const qsizetype end = text.size();
    while (i < end && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';

    int base = 10;
    if (i < end && (text.at(i) == u'$' || text.at(i) == u'x' || text.at(i) == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < end && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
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
        if (value > limit)
            return def;
    }
    const qint64 signedValue = base == 16 ? qint64(qint32(quint32(value))) : qint64(value);
    return int(negative ? -signedValue : signedValue);
}

} // namespace kavlo
