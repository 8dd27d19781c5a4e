#include "store/SqliteError.h"

#include <sqlite3.h>

namespace kavlo::store {

namespace {

// The handle's message; without a handle (out of memory at open) only the
// code is left to describe the failure.
std::string messageOf(sqlite3* db, int code)
{
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

} // namespace

SqliteError::SqliteError(sqlite3* db, int code)
    : StoreError(messageOf(db, code)), m_code(code)
{
}

SqliteError::SqliteError(const std::string& message, int code)
    : StoreError(message), m_code(code)
{
}

void ExecOrThrow(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError(db, rc);
}

} // namespace kavlo::store
