/*
 * Helpers on a raw SQLite handle for the database as a whole: creating the schema from a script,
 * counting tables, checking for the shop's two tables and running a quick integrity check. The
 * throwing functions use prepare() and SqliteError, while HasShopTables and QuickCheck report
 * failure through their return value.
 */
#include "store/Schema.h"

#include "store/SqliteError.h"

#include <sqlite3.h>

#include <memory>

namespace kavlo::store {

namespace {

struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, Finalizer>;

Stmt prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    // The statement is owned before rc is tested, so whatever was prepared is finalized when the
    // throw leaves.
    Stmt stmt(raw);
    if (rc != SQLITE_OK)
        throw SqliteError(db, rc);
    return stmt;
}

} // namespace

void CreateSchema(sqlite3* db, const std::string& schema)
{
    // The newline ends a trailing -- comment in the schema, and the extra semicolon ends a last
    // statement written without one, so COMMIT parses as a statement of its own.
    const std::string script = "BEGIN;\n" + schema + "\n;COMMIT;";
    ExecOrThrow(db, script.c_str());
    // A failed count is treated as zero tables, so the caller gets the single "no table" error.
    int tables = 0;
    try {
        tables = TableCount(db);
    } catch (const SqliteError&) {
    }
    if (tables == 0)
        throw StoreError("the schema creates no table");
}

int TableCount(sqlite3* db)
{
    const Stmt stmt = prepare(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW)
        throw SqliteError(db, rc);
    return sqlite3_column_int(stmt.get(), 0);
}

bool HasShopTables(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('customers', 'sales')",
                       -1, &raw, nullptr);
    const Stmt stmt(raw);
    // Both names must be present: a file with only one of the two counts 1 and gives false.
    return stmt && sqlite3_step(stmt.get()) == SQLITE_ROW && sqlite3_column_int(stmt.get(), 0) == 2;
}

std::string QuickCheck(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    const Stmt stmt(raw);
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW || !sqlite3_column_text(stmt.get(), 0))
        return sqlite3_errmsg(db);
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    // A sound file gives the one row "ok"; a damaged one a row per fault.
    if (verdict == "ok" && sqlite3_step(stmt.get()) == SQLITE_ROW && sqlite3_column_text(stmt.get(), 0))
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return verdict;
}

} // namespace kavlo::store
