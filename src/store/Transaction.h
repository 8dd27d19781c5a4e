#pragma once

struct sqlite3;

namespace kavlo::store {

// A transaction on an open handle, taken back when it ends without
// commit(), also by an error. The locks it took are held until then.
class Transaction {
public:
    enum class Lock {
        Deferred,  // BEGIN: the read lock comes with the first read, the write lock with the first write
        Write,     // BEGIN IMMEDIATE: the write lock up front; others may still read
        Exclusive, // BEGIN EXCLUSIVE: no other connection may even read
    };

    // Throws SqliteError when the transaction cannot begin (the lock cannot
    // be had within the handle's busy time-out).
    Transaction(sqlite3* db, Lock lock);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws SqliteError; the transaction is then still open and taken back
    // at the end.
    void commit();
    // Takes it back now. Throws SqliteError.
    void rollback();

private:
    sqlite3* m_db;
    bool m_open = true;
};

} // namespace kavlo::store
