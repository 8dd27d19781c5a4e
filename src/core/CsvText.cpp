/*
 * Quotes a CSV field only when it holds a comma, quote, CR or LF, and doubles any quotes inside
 * it.
 */
#include "core/CsvText.h"

namespace kavlo {

QString CsvField(const QString& field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString text = field;
    return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace kavlo
