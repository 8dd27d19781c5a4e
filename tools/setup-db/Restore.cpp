/*
 * Puts a backup back in place of a database file. It checks the backup read-only, then locks an
 * existing target with both a non-blocking flock and an exclusive SQLite transaction. It copies
 * the backup through SQLite's backup API into DB.restoring and gives the copy the old file's mode
 * and ownership. The old file gets a second, time-stamped hard link, and one rename swaps the copy
 * in. The lock lives until the function returns, so the swap happens while no other connection can
 * hold the file.
 */
#include "Restore.h"

#include "store/Schema.h"
#include "store/SqliteError.h"
#include "store/Transaction.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using kavlo::store::Transaction;

namespace {

// sqlite3_close_v2 accepts a null handle. A null handle after a failed open means SQLite could not
// allocate one, hence "out of memory".
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
    std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

// SQLite's verdict on a damaged file, a line per fault under a heading, as
// its first fault and how many more there are.
std::string firstFault(const std::string& verdict)
{
    std::string first;
    int more = 0;
    std::size_t start = 0;
    // Using `<=` lets the last line be read even without a trailing newline. Empty lines and "***"
    // headings are skipped. For example, a heading line then "Page 3: x" and "Page 5: y" gives
    // "Page 3: x (and 1 more)". With no fault line at all, the verdict is returned whole.
    while (start <= verdict.size()) {
        std::size_t end = verdict.find('\n', start);
        if (end == std::string::npos)
            end = verdict.size();
        const std::string line = verdict.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.rfind("***", 0) == 0)
            continue;
        if (first.empty())
            first = line;
        else
            ++more;
    }
    if (first.empty())
        return verdict;
    return more == 0 ? first : first + " (and " + std::to_string(more) + " more)";
}

std::string checkBackup(const std::string& path)
{
    Db b;
    if (sqlite3_open_v2(path.c_str(), &b.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return path + ": " + b.error();
    const std::string verdict = kavlo::store::QuickCheck(b.db);
    if (verdict != "ok")
        return path + " is not a sound database: " + firstFault(verdict);
    if (!kavlo::store::HasShopTables(b.db))
        return path + " holds no tables customers and sales";
    return {};
}

// A whole, consistent copy of the backup into a new file.
std::string copyInto(const std::string& from, const std::string& to)
{
    Db source;
    Db target;
    if (sqlite3_open_v2(from.c_str(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return from + ": " + source.error();
    if (sqlite3_open_v2(to.c_str(), &target.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return to + ": " + target.error();
    // A step of -1 copies every page at once, and sqlite3_backup_finish returns that step's error.
    sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup)
        return target.error();
    sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK)
        return target.error();
    return {};
}

std::string stamp()
{
    // Local time to the second, such as "20260301-142530". Two restores within one second get the
    // same name, and the link then fails with EEXIST.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Syncing the folder makes the rename itself durable. A folder that cannot be opened is passed
// over.
void syncFolder(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Holds the target for the swap: Kavlo's in-use mark and any SQLite lock
// keep it out. Closed in the order that keeps SQLite's locks intact.
class TargetLock {
public:
    std::string take(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return "cannot open " + path + ": " + std::strerror(errno);
        // LOCK_NB refuses at once rather than waiting. Kavlo's shared flock conflicts with this
        // exclusive lock.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            return path + " is in use by another program (is Kavlo running?); close it first";
        if (sqlite3_open_v2(path.c_str(), &m_db.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return path + ": " + m_db.error();
        // With a zero timeout, a busy database makes the exclusive transaction throw at once
        // instead of waiting.
        sqlite3_busy_timeout(m_db.db, 0);
        try {
            m_exclusive.emplace(m_db.db, Transaction::Lock::Exclusive);
        } catch (const kavlo::store::SqliteError& e) {
            return path + " is in use by another connection: " + e.what();
        }
        return {};
    }
    // Closing any descriptor of a file drops all of the process's POSIX record locks on it. So the
    // transaction and SQLite's connection are ended before m_fd is closed.
    ~TargetLock()
    {
        m_exclusive.reset();
        sqlite3_close_v2(m_db.db);
        m_db.db = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    Db m_db;
    std::optional<Transaction> m_exclusive;
};

} // namespace

std::string RestoreDatabase(const std::string& backupPath, const std::string& dbPath, std::string& replacedPath)
{
    replacedPath.clear();
    if (std::string error = checkBackup(backupPath); !error.empty())
        return error;

    struct stat old;
    // lstat counts a symbolic link at the path as an existing target to lock and keep.
    const bool replacing = ::lstat(dbPath.c_str(), &old) == 0;
    TargetLock lock;
    if (replacing) {
        if (std::string error = lock.take(dbPath); !error.empty())
            return error;
    }

    // A leftover from an earlier run is removed first, so the copy starts from a new file.
    const std::string part = dbPath + ".restoring";
    ::unlink(part.c_str());
    if (std::string error = copyInto(backupPath, part); !error.empty()) {
        ::unlink(part.c_str());
        return error;
    }
    if (replacing) {
        // The restored file is used by the same people as the one it replaces.
        ::chmod(part.c_str(), old.st_mode & 07777);
        if (::chown(part.c_str(), old.st_uid, old.st_gid) != 0)
            (void)::chown(part.c_str(), uid_t(-1), old.st_gid);
        const std::string kept = dbPath + ".replaced-" + stamp();
        // A second name for the old file, so it stays whole whatever happens.
        if (::link(dbPath.c_str(), kept.c_str()) != 0) {
            const std::string error = std::strerror(errno);
            ::unlink(part.c_str());
            return "cannot keep " + dbPath + " as " + kept + ": " + error;
        }
        replacedPath = kept;
    }
    // One rename puts the new file in place: the name is never missing.
    if (::rename(part.c_str(), dbPath.c_str()) != 0) {
        const std::string error = std::strerror(errno);
        ::unlink(part.c_str());
        if (!replacedPath.empty())
            ::unlink(replacedPath.c_str());
        replacedPath.clear();
        return "cannot put the backup in place: " + error;
    }
    syncFolder(dbPath);
    return {};
}
