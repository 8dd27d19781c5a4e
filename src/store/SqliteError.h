#pragma once

#include <stdexcept>
#include <string>

struct sqlite3;

namespace kavlo::store {

// Every failure of the store. what() is the text the operator sees, as it
// stands: SQLite's own message, or the store's own for a lost update.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure reported by SQLite, carrying sqlite3_errmsg() of the handle.
class SqliteError : public StoreError {
public:
    SqliteError(sqlite3* db, int code);
    SqliteError(const std::string& message, int code);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// Runs sql (one or more statements) on the handle; throws SqliteError.
void ExecOrThrow(sqlite3* db, const char* sql);

} // namespace kavlo::store
