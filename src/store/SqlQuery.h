#pragma once

#include "store/Params.h"

#include <QStringList>
#include <QVariant>

#include <vector>

namespace kavlo::store {

class Connection;

// A query with result rows (uQuery): text, named text parameters, Execute,
// open or closed, and the rows read by column name.
class SqlQuery {
public:
    explicit SqlQuery(Connection& conn) : m_conn(conn) {}

    void setActive(bool active); // false closes and forgets the rows; true opens
    bool Active() const { return m_active; }
    void setSQL(const QString& sql);
    const QString& SQL() const { return m_sql; }
    Param* FindParam(const QString& name) { return m_params.FindParam(name); }
    Param& ParamByName(const QString& name) { return m_params.ParamByName(name); }

    // Closes when open, runs the text with its parameters and keeps every
    // result row in the statement's order.
    void Execute();

    int RecordCount() const { return int(m_rows.size()); }
    const QStringList& columns() const { return m_columns; }
    // Value of a column of row r by its name; throws for an unknown name.
    QVariant value(int r, const QString& column) const;

private:
    Connection& m_conn;
    QString m_sql;
    Params m_params;
    bool m_active = false;
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
};

} // namespace kavlo::store
