/*
 * Reads and writes the single filter form the holder cursor accepts. parse walks the trimmed text
 * once with one index, checking the column name, the equals sign and the quoted literal in turn.
 * forRfid builds that same form, so parse(forRfid(x)) gives the literal x.
 */
#include "store/CustomerFilter.h"

#include "store/SqliteError.h"

namespace kavlo::store {

namespace {

[[noreturn]] void unsupported(const QString& text)
{
    throw StoreError("Unsupported filter: " + text.toStdString());
}

} // namespace

std::optional<CustomerFilter> CustomerFilter::parse(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;

    // The column name.
    qsizetype i = 0;
    while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_'))
        ++i;
    CustomerFilter filter;
    if (s.left(i).compare(QLatin1String("sRFID"), Qt::CaseInsensitive) != 0)
        unsupported(text);

    // The equals sign, blanks around it.
    while (i < s.size() && s[i].isSpace())
        ++i;
    if (i >= s.size() || s[i] != u'=')
        unsupported(text);
    ++i;
    while (i < s.size() && s[i].isSpace())
        ++i;

    // The quoted literal, which must end the text.
    if (i >= s.size() || s[i] != u'\'')
        unsupported(text);
    for (++i; i < s.size(); ++i) {
        if (s[i] != u'\'') {
            filter.literal.append(s[i]);
        } else if (i + 1 < s.size() && s[i + 1] == u'\'') {
            filter.literal.append(u'\'');
            ++i;
        } else {
            break;
        }
    }
    // The loop breaks with i on the closing quote, so the text passes only when that quote is its
    // last character.
    if (i != s.size() - 1) // no closing quote, or text after it
        unsupported(text);
    return filter;
}

QString CustomerFilter::forRfid(const QString& rfid)
{
    QString literal = rfid;
    return QStringLiteral("sRFID = '") + literal.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace kavlo::store
