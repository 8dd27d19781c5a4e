/*
 * Opens a second raw SQLite connection to an existing file, without creating one, and runs SQL on
 * it. Failures throw std::runtime_error with SQLite's message.
 */
#include "common/OtherConnection.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kavlo::test {

OtherConnection::OtherConnection(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message is copied before the close, because the handle that holds it is freed by
        // sqlite3_close.
        const std::string message = sqlite3_errmsg(m_db);
        sqlite3_close(m_db);
        throw std::runtime_error(message);
    }
}

OtherConnection::~OtherConnection()
{
    sqlite3_close_v2(m_db); // an open transaction is rolled back
}

void OtherConnection::exec(const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

} // namespace kavlo::test
