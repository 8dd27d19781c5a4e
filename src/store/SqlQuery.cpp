/*
 * Runs a query and keeps its whole result as rows of QVariant plus the column names; closing
 * clears both.
 */
#include "store/SqlQuery.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

namespace kavlo::store {

void SqlQuery::setActive(bool active)
{
    if (active) {
        if (!m_active)
            Execute();
        return;
    }
    m_active = false;
    m_columns.clear();
    m_rows.clear();
}

void SqlQuery::setSQL(const QString& sql)
{
    setActive(false);
    m_sql = sql;
    m_params.setNames(Params::namesIn(sql));
}

void SqlQuery::Execute()
{
    // Closing first means that a failure while preparing, binding or stepping leaves the query
    // closed with no rows, since the members are set only after the last step.
    setActive(false);
    Statement stmt(m_conn.handle(), m_sql);
    m_params.bindTo(stmt);

    QStringList columns;
    for (int c = 0; c < stmt.columnCount(); ++c)
        columns.append(stmt.columnName(c));
    std::vector<std::vector<QVariant>> rows;
    while (stmt.step()) {
        std::vector<QVariant>& row = rows.emplace_back();
        row.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            row.push_back(stmt.value(c));
    }

    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_active = true;
}

QVariant SqlQuery::value(int r, const QString& column) const
{
    qsizetype c = 0;
    // Names match case-insensitively and the first match wins, so of two columns named alike only
    // the first is reachable.
    while (c < m_columns.size() && m_columns[c].compare(column, Qt::CaseInsensitive) != 0)
        ++c;
    if (c == m_columns.size())
        throw StoreError("Field '" + column.toStdString() + "' not found");
    if (r < 0 || r >= RecordCount())
        throw StoreError("Row " + std::to_string(r) + " out of range");
    return m_rows[r][c];
}

} // namespace kavlo::store
