/*
 * Plays a second program contending for the database's locks, on its own thread and its own
 * connection. start runs run on a new thread, which loops with random pauses, each time picking a
 * read transaction, a short write lock, or, when longWrites is set, a rare write held for 5.5 to
 * 6.5 seconds. stop raises the atomic flag, joins, and returns the counts. Only the worker thread
 * writes m_counts, and the caller reads them only after the join. The seed fixes the whole
 * sequence of choices and durations.
 */
#include "LockHolder.h"

#include "store/Connection.h"
#include "store/Sales.h"
#include "store/SqliteError.h"
#include "store/Transaction.h"

#include <chrono>
#include <random>

namespace kavlo::soak {

using store::Transaction;

LockHolder::LockHolder(const QString& databasePath, std::uint32_t seed, bool longWrites)
    : m_path(databasePath)
    , m_seed(seed)
    , m_longWrites(longWrites)
{
}

LockHolder::~LockHolder()
{
    // Joins the thread before the members go away. After an explicit stop this only returns the
    // counts, since a joined thread is no longer joinable.
    stop();
}

void LockHolder::start()
{
    // The lambda captures this, so the object must outlive the thread; the destructor's join makes
    // sure it does.
    m_thread = std::thread([this] { run(); });
}

LockHolder::Counts LockHolder::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_counts;
}

void LockHolder::run()
{
    store::Connection conn;
    conn.setDatabase(m_path);
    // Its own lock requests wait up to 10 s before giving up with a failure.
    conn.setBusyTimeout(10000);
    try {
        conn.Connect();
    } catch (const store::StoreError&) {
        ++m_counts.failures;
        return;
    }
    store::Sales sales(conn);
    std::mt19937 random(m_seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Sleeps in small steps so stop() is never kept waiting long.
    const auto hold = [&](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };

    while (!m_stop) {
        hold(between(100, 1500));
        if (m_stop)
            break;
        // 1–75 is a read, 76–99 a short write, and 100 a long write only with m_longWrites. For
        // example, 100 without it takes the short-write branch.
        const int kind = between(1, 100);
        try {
            if (kind <= 75) {
                // A reader: the read lock stays until the transaction ends.
                Transaction reading(conn.handle(), Transaction::Lock::Deferred);
                sales.total();
                ++m_counts.reads;
                hold(between(50, 2000));
            } else if (kind <= 99 || !m_longWrites) {
                Transaction writing(conn.handle(), Transaction::Lock::Write);
                ++m_counts.writes;
                hold(between(20, 800));
            } else {
                // Longer than the store waits: loads are refused meanwhile, or
                // a confirmed one is kept aside.
                Transaction writing(conn.handle(), Transaction::Lock::Write);
                ++m_counts.longWrites;
                hold(between(5500, 6500));
            }
        } catch (const store::StoreError&) {
            // A failed lock is counted and the loop goes on.
            ++m_counts.failures;
        }
    }
}

} // namespace kavlo::soak
