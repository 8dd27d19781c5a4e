/*
 * Holds named parameter values in a map ordered by name and binds them to a statement by name.
 * namesIn finds the :name tokens in a statement text, skipping quoted parts and comments so a
 * colon inside them is not taken. setNames then trims the map to those names.
 */
#include "store/Params.h"

#include "store/Statement.h"

namespace kavlo::store {

Param* Params::FindParam(const QString& name)
{
    const auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : &it->second;
}

void Params::setNames(const QStringList& names)
{
    std::map<QString, Param> kept;
    for (const QString& name : names) {
        const auto it = m_params.find(name);
        // Existing values carry over; new names start with no value.
        kept[name] = it == m_params.end() ? Param() : it->second;
    }
    m_params = std::move(kept);
}

void Params::bindTo(Statement& stmt) const
{
    for (const auto& [name, param] : m_params) {
        const QVariant& value = param.value();
        if (!value.isValid())
            continue;
        // Only doubles bind as numbers; any other value, such as one set by setAsString, binds as
        // its text.
        if (value.typeId() == QMetaType::Double)
            stmt.bindDouble(name, value.toDouble());
        else
            stmt.bindText(name, value.toString());
    }
}

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The index just past a quoted part that starts at i with the quote `open`,
// closed by `close`; a doubled closing quote stands for one inside.
qsizetype skipQuoted(const QString& sql, qsizetype i, QChar close)
{
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        // A doubled closing quote stays inside, as in 'it''s'; a ] does not double. An unclosed
        // part runs to the end of the text.
        if (i + 1 < sql.size() && sql[i + 1] == close && close != u']') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

} // namespace

QStringList Params::namesIn(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = skipQuoted(sql, i, c);
        } else if (c == u'[') {
            i = skipQuoted(sql, i, u']');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype eol = sql.indexOf(u'\n', i);
            i = eol < 0 ? n : eol + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            if (!names.contains(name))
                names.append(name);
            i = end;
        } else {
            ++i;
        }
    }
    return names;
}

} // namespace kavlo::store
