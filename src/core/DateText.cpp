/*
 * Writes date fields as fixed year-month-day text and reads typed dates by trying fixed patterns
 * before the locale's. Reading trims the text and then tries three things in order: year-first
 * with one separator used twice, eight compact digits, and the locale's short and long formats
 * with two-digit years widened.
 */
#include "core/DateText.h"

#include <QLocale>
#include <QRegularExpression>

namespace kavlo {

QString DateFieldText(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return QString();
    return date->toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

std::optional<QDate> valid(const QDate& date)
{
    if (date.isValid())
        return date;
    return std::nullopt;
}

// The locale's pattern with the year written in full: "M/d/yy" would read
// 22 as 1922.
QString withFullYear(QString pattern)
{
    // Every "yy" is widened, but only when the pattern has no "yyyy" already, so a full year is
    // never stretched to eight y's.
    if (!pattern.contains(QStringLiteral("yyyy")))
        pattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return pattern;
}

} // namespace

std::optional<QDate> ReadTypedDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    // The backreference makes both separators the same, so a text mixing '-' and '/' does not
    // match here.
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    if (const auto m = ymd.match(t); m.hasMatch())
        return valid(QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()));

    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    if (const auto m = compact.match(t); m.hasMatch())
        return valid(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));

    const QLocale locale;
    for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDate date = locale.toDate(t, withFullYear(locale.dateFormat(format)));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace kavlo
