#pragma once

#include <QString>

#include <memory>

struct sqlite3;

namespace kavlo::store {

// The connection to loader.db (UConn). It opens an existing file only: a
// missing file is never created. While closed, every user of the store opens
// it again first (handle()), so a file put in place later is picked up.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setDatabase(const QString& path); // Database :=
    const QString& database() const { return m_path; }

    // Opens the file read-write without create, reads the schema, sets the
    // busy timeout to 0 and switches foreign keys on. Throws SqliteError and
    // stays closed on any failure. Does nothing when already open.
    void Connect();
    void Disconnect();
    bool connected() const { return m_db != nullptr; }

    // The open handle, opening first when closed.
    sqlite3* handle();

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    QString m_path;
    std::unique_ptr<sqlite3, Closer> m_db;
};

} // namespace kavlo::store
