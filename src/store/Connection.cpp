#include "store/Connection.h"

#include "store/SqliteError.h"
#include "store/Statement.h"

#include <sqlite3.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavlo::store {

void Connection::Closer::operator()(sqlite3* db) const noexcept
{
    // close_v2 never fails: with statements still alive the handle lingers
    // until the last of them is finalized.
    sqlite3_close_v2(db);
}

Connection::InUseMark::~InUseMark()
{
    if (fd >= 0)
        ::close(fd);
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::setDatabase(const QString& path)
{
    if (path == m_path)
        return;
    // A connection always belongs to the file named now: the next use opens
    // the new one.
    Disconnect();
    m_path = path;
}

void Connection::Connect()
{
    if (m_db)
        return;
    // A restore puts another file in place under the same name. Should that
    // happen between taking the in-use mark and SQLite's open, the two
    // would be different files: open again, now both on the new one.
    for (int attempt = 1; !connectOnce(); ++attempt) {
        if (attempt == 3)
            throw StoreError("the database file was replaced while it was being opened; try again");
    }
}

bool Connection::connectOnce()
{
    const QByteArray path = m_path.toUtf8();
    // The in-use mark first: a restore holds the file exclusively from
    // before it copies until the new file is in place, so this refuses at
    // once instead of opening a file about to be replaced.
    auto inUse = std::make_unique<InUseMark>();
    inUse->fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (inUse->fd >= 0 && ::flock(inUse->fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        throw StoreError("the database is being restored (kavlo-setup-db --restore); try again when that has "
                         "finished");

    sqlite3* raw = nullptr;
    const int openRc = sqlite3_open_v2(path.constData(), &raw,
                                       m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    // Owned from here on: a handle from a failed open must be closed too.
    // Declared after the mark, so it is closed first.
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (openRc != SQLITE_OK)
        throw SqliteError(raw, openRc);

    // A double-quoted word names a column, never a text: a misspelt column
    // fails at once instead of being stored as its own name.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

    auto exec = [&db](const char* sql) { ExecOrThrow(db.get(), sql); };
    sqlite3_busy_timeout(db.get(), m_busyTimeoutMs);
    // The open itself reads nothing; reading the schema is what tells a
    // file that is not a database, or one locked exclusively.
    exec("select * from sqlite_master");
    exec("PRAGMA foreign_keys = ON");
    // Temporary tables and indexes (the sales list builds one per run) stay
    // in memory instead of spilling to a temporary file.
    exec("PRAGMA temp_store = MEMORY");
    // A page cache large enough for a year of sales, so a long list reads
    // each page of the file once.
    exec("PRAGMA cache_size = -32768");

    if (inUse->fd >= 0 && !sameFile(inUse->fd, path.constData(), db.get()))
        return false;
    m_inUse = std::move(inUse);
    m_db = std::move(db);
    return true;
}

// Whether the marked descriptor, the name and SQLite's handle are one file.
bool Connection::sameFile(int fd, const char* path, sqlite3* db)
{
    struct stat marked;
    struct stat named;
    if (::fstat(fd, &marked) != 0 || ::stat(path, &named) != 0)
        return false;
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        moved = 0; // no answer: the names agree, which is what is known
    return marked.st_dev == named.st_dev && marked.st_ino == named.st_ino && !moved;
}

void Connection::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db.get(), milliseconds);
}

void Connection::Disconnect()
{
    m_prepared.clear();
    m_db.reset();
    m_inUse.reset();
}

sqlite3* Connection::handle()
{
    if (!m_db)
        Connect();
    return m_db.get();
}

} // namespace kavlo::store

namespace kavlo::store {

Statement& Connection::prepared(const QString& sql)
{
    sqlite3* db = handle();
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end())
        found = m_prepared.emplace(sql, std::make_unique<Statement>(db, sql)).first;
    Statement& stmt = *found->second;
    stmt.reset();
    return stmt;
}

} // namespace kavlo::store
