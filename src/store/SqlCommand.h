#pragma once

#include "store/Params.h"

namespace kavlo::store {

class Connection;

// A statement without result rows (uqSave): text, named parameters, ExecSQL.
class SqlCommand {
public:
    explicit SqlCommand(Connection& conn) : m_conn(conn) {}

    void setSQL(const QString& sql);
    const QString& SQL() const { return m_sql; }
    Param& ParamByName(const QString& name) { return m_params.ParamByName(name); }

    // Binds the parameters by name and runs the text once; the statement is
    // prepared once per connection.
    void ExecSQL();

private:
    Connection& m_conn;
    QString m_sql;
    Params m_params;
};

} // namespace kavlo::store
