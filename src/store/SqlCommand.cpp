#include "store/SqlCommand.h"

#include "store/Connection.h"
#include "store/Statement.h"

namespace kavlo::store {

void SqlCommand::setActive(bool active)
{
    // Every ExecSQL prepares, runs and finalizes its statement: there is no
    // earlier use left to end.
    Q_UNUSED(active);
}

void SqlCommand::setSQL(const QString& sql)
{
    m_sql = sql;
    m_params.setNames(Params::namesIn(sql));
}

void SqlCommand::ExecSQL()
{
    Statement stmt(m_conn.handle(), m_sql);
    m_params.bindTo(stmt);
    while (stmt.step()) {
    }
}

} // namespace kavlo::store
