/*
 * Begins a SQLite transaction with the chosen lock in the constructor and rolls it back in the
 * destructor unless commit or rollback has ended it.
 */
#include "store/Transaction.h"

#include "store/SqliteError.h"

#include <sqlite3.h>

namespace kavlo::store {

namespace {

const char* beginSql(Transaction::Lock lock)
{
    switch (lock) {
    case Transaction::Lock::Write: return "BEGIN IMMEDIATE";
    case Transaction::Lock::Exclusive: return "BEGIN EXCLUSIVE";
    case Transaction::Lock::Deferred: break;
    }
    return "BEGIN";
}

} // namespace

Transaction::Transaction(sqlite3* db, Lock lock)
    : m_db(db)
{
    ExecOrThrow(m_db, beginSql(lock));
}

Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    ExecOrThrow(m_db, "COMMIT");
    m_open = false;
}

void Transaction::rollback()
{
    // Cleared first, so the destructor does not try a ROLLBACK that has already failed.
    m_open = false;
    ExecOrThrow(m_db, "ROLLBACK");
}

} // namespace kavlo::store
