#pragma once

#include <string>

struct sqlite3;

// What a loader.db holds as a whole: its tables and its soundness. Plain
// SQLite handles and std::string only, so the set-up tool needs no Qt.
namespace kavlo::store {

// Runs the schema text (db/schema.sql) on a new, empty database as one
// transaction. Throws StoreError with SQLite's message when the text fails
// (the transaction stays open; closing the handle takes it back), or with
// "the schema creates no table".
void CreateSchema(sqlite3* db, const std::string& schema);

// The number of tables in the file. Throws SqliteError.
int TableCount(sqlite3* db);

// Whether the file holds the shop's tables customers and sales; false
// also when the file cannot be read.
bool HasShopTables(sqlite3* db);

// PRAGMA quick_check: "ok" for a sound file, otherwise what is wrong with
// it (SQLite's message when the check cannot even run).
std::string QuickCheck(sqlite3* db);

} // namespace kavlo::store
