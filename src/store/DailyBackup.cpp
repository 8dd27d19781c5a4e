#include "store/DailyBackup.h"

#include "store/Connection.h"
#include "store/Schema.h"
#include "store/SqliteError.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace kavlo::store {

namespace {

// A copy that starts over more often than this (each write by another
// connection restarts it) or meets a lock this many times in a row gives up.
constexpr int kMaxRestarts = 10;
constexpr int kMaxBusySteps = 250;
constexpr auto kPause = std::chrono::milliseconds(1);
constexpr auto kBusyPause = std::chrono::milliseconds(20);

// Empty when the file (or folder) is on the disk, else the reason.
std::string syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::string error;
    if (fd < 0 || ::fsync(fd) != 0)
        error = "cannot write " + path.toStdString() + " to disk: " + std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return error;
}

} // namespace

DailyBackup::DailyBackup(Connection& connection, Today today, int pagesPerStep)
    : m_connection(connection),
      m_today(today ? std::move(today) : [] { return QDate::currentDate(); }),
      m_pagesPerStep(pagesPerStep)
{
}

DailyBackup::~DailyBackup() { abandon(); }

bool DailyBackup::due() const
{
    if (!m_connection.connected())
        return false;
    const auto newest = BackupFolder(m_connection.database()).newest();
    return !newest || *newest < m_today();
}

bool DailyBackup::start()
{
    if (running())
        return true;
    if (!due())
        return false;

    m_folder = std::make_unique<BackupFolder>(m_connection.database());
    m_day = m_today();
    m_folder->ensureExists();
    m_part = m_folder->partFileFor(m_day);
    QFile::remove(m_part);

    const int rc = sqlite3_open_v2(QFile::encodeName(m_part).constData(), &m_target,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        fail(m_target ? sqlite3_errmsg(m_target) : sqlite3_errstr(rc));
    // An unfinished copy is thrown away, never repaired: no journal needed.
    // The copy is flushed to disk once it is whole (finishCopy), not at the
    // last step, which still holds the database's lock.
    sqlite3_exec(m_target, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    m_source = m_connection.handle();
    m_backup = sqlite3_backup_init(m_target, "main", m_source, "main");
    if (!m_backup)
        fail(sqlite3_errmsg(m_target));
    m_steps = 0;
    m_busySteps = 0;
    m_copied = false;
    return true;
}

DailyBackup::Progress DailyBackup::step()
{
    if (!m_backup)
        return Progress::Done;
    if (m_copied) {
        // A step of its own: the database is no longer locked meanwhile.
        finishCopy();
        return Progress::Done;
    }
    // A lock held by another program ends the step at once instead of
    // keeping the window waiting for the connection's busy timeout.
    sqlite3_busy_timeout(m_source, 0);
    const int rc = sqlite3_backup_step(m_backup, m_pagesPerStep);
    sqlite3_busy_timeout(m_source, m_connection.busyTimeout());
    ++m_steps;
    switch (rc) {
    case SQLITE_DONE:
        m_copied = true;
        return Progress::Copying;
    case SQLITE_OK: {
        m_busySteps = 0;
        const int stepsPerPass = sqlite3_backup_pagecount(m_backup) / m_pagesPerStep + 1;
        if (m_steps > stepsPerPass * kMaxRestarts)
            fail("the database kept changing during the copy");
        return Progress::Copying;
    }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        if (++m_busySteps > kMaxBusySteps)
            fail(sqlite3_errstr(rc));
        return Progress::Waiting;
    default:
        fail(sqlite3_errstr(rc));
    }
}

bool DailyBackup::runToEnd()
{
    if (!start())
        return false;
    for (;;) {
        switch (step()) {
        case Progress::Done: return true;
        case Progress::Copying: std::this_thread::sleep_for(kPause); break;
        case Progress::Waiting: std::this_thread::sleep_for(kBusyPause); break;
        }
    }
}

void DailyBackup::finishCopy()
{
    int rc = sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    if (rc != SQLITE_OK)
        fail(sqlite3_errmsg(m_target));

    const std::string verdict = QuickCheck(m_target);
    if (verdict != "ok")
        fail("the copy failed its check: " + verdict);

    rc = sqlite3_close(m_target);
    m_target = nullptr;
    if (rc != SQLITE_OK)
        fail(sqlite3_errstr(rc));
    if (const std::string error = syncFile(m_part); !error.empty())
        fail(error);

    const QString copy = m_folder->fileFor(m_day);
    if (::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(copy).constData()) != 0)
        fail("cannot name the copy " + copy.toStdString() + ": " + std::strerror(errno));
    m_part.clear();
    syncFile(m_folder->path()); // the new name on disk too, as far as the folder allows
    m_lastCopy = copy;
    m_folder->prune(kKeep, m_day);
}

void DailyBackup::fail(const std::string& reason)
{
    abandon();
    throw StoreError(reason);
}

void DailyBackup::abandon() noexcept
{
    if (m_backup)
        sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    if (m_target)
        sqlite3_close(m_target);
    m_target = nullptr;
    if (!m_part.isEmpty())
        QFile::remove(m_part);
    m_part.clear();
}

} // namespace kavlo::store
