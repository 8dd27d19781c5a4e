/*
 * Runs a statement for its effect: the connection's prepared statement for the text gets the
 * parameters bound and is stepped until done, and any rows are dropped.
 */
#include "store/SqlCommand.h"

#include "store/Connection.h"
#include "store/Statement.h"

namespace kavlo::store {

void SqlCommand::setSQL(const QString& sql)
{
    m_sql = sql;
    m_params.setNames(Params::namesIn(sql));
}

void SqlCommand::ExecSQL()
{
    Statement& stmt = m_conn.prepared(m_sql);
    const ResetOnExit done(stmt);
    m_params.bindTo(stmt);
    while (stmt.step()) {
    }
}

} // namespace kavlo::store
