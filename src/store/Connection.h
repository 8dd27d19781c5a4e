#pragma once

#include <QString>

#include <map>
#include <memory>

struct sqlite3;

namespace kavlo::store {

class Statement;

// The connection to loader.db (UConn). It opens an existing file only: a
// missing file is never created. While closed, every user of the store opens
// it again first (handle()), so a file put in place later is picked up.
// While open it holds a shared flock() on the file, by which a restore
// (kavlo-setup-db --restore) sees that the file is in use; SQLite's own
// locks are only held during a statement. The file it marks is the file
// SQLite has open, also when a restore replaces it during the open.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setDatabase(const QString& path); // Database :=
    const QString& database() const { return m_path; }

    // A write that meets another program's lock (a report or a backup
    // reading the file) waits this long for it before it fails with
    // "database is locked".
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens the file for reading only from the next Connect on (tools that
    // must never change a database).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Opens the file read-write (or read-only) without create, reads the
    // schema, sets the busy timeout and switches foreign keys on. Throws
    // SqliteError and stays closed on any failure. Does nothing when already
    // open.
    void Connect();
    // Tests shorten the wait; the program keeps kBusyTimeoutMs.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs; }
    void Disconnect();
    bool connected() const { return m_db != nullptr; }

    // The open handle, opening first when closed.
    sqlite3* handle();

    // The statement for this text, prepared once per open connection and
    // reset, with its parameters cleared, for every use.
    Statement& prepared(const QString& sql);

private:
    // One attempt: false when the file was replaced meanwhile.
    bool connectOnce();
    static bool sameFile(int fd, const char* path, sqlite3* db);

    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    struct InUseMark {
        int fd = -1;
        ~InUseMark();
    };
    QString m_path;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    // Declared before the handle, so it is released after the handle is
    // closed: closing any descriptor of the file drops the process's POSIX
    // locks on it, which must not happen while SQLite holds one.
    std::unique_ptr<InUseMark> m_inUse;
    bool m_readOnly = false;
    // Declared after the handle, so the statements go first.
    std::unique_ptr<sqlite3, Closer> m_db;
    std::map<QString, std::unique_ptr<Statement>> m_prepared;
};

} // namespace kavlo::store
