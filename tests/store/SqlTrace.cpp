/*
 * Hooks SQLite's trace callback. Each statement that starts becomes a Run, and each row that
 * statement yields adds one to that run's count. runsOf and totalRows summarize the recorded runs,
 * and the destructor removes the hook.
 */
#include "store/SqlTrace.h"

#include <sqlite3.h>

namespace kavlo::test {

SqlTrace::SqlTrace(sqlite3* db)
    : m_db(db)
{
    // this is passed as the callback's context, so the object must outlive the hook; that is why
    // copying is deleted.
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &SqlTrace::callback, this);
}

SqlTrace::~SqlTrace()
{
    // Removing the hook here keeps the callback from ever reaching a destroyed object.
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int SqlTrace::callback(unsigned type, void* self, void* p, void* x)
{
    auto* trace = static_cast<SqlTrace*>(self);
    if (type == SQLITE_TRACE_STMT) {
        const QString text = QString::fromUtf8(static_cast<const char*>(x));
        if (!text.startsWith(QLatin1String("--"))) { // not a trigger's own line
            trace->m_runs.push_back({text, 0});
            trace->m_lastStmt = p;
        }
    } else if (type == SQLITE_TRACE_ROW && p == trace->m_lastStmt && !trace->m_runs.empty()) {
        ++trace->m_runs.back().rows;
    }
    return 0;
}

std::vector<SqlTrace::Run> SqlTrace::runsOf(const QString& firstWord) const
{
    std::vector<Run> out;
    for (const Run& run : m_runs) {
        // The text is trimmed first, so runsOf("select") also matches "  SELECT ...".
        if (run.sql.trimmed().startsWith(firstWord, Qt::CaseInsensitive))
            out.push_back(run);
    }
    return out;
}

int SqlTrace::totalRows() const
{
    int rows = 0;
    for (const Run& run : m_runs)
        rows += run.rows;
    return rows;
}

} // namespace kavlo::test
