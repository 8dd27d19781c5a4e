#include "LockHolder.h"

#include <sqlite3.h>

#include <chrono>
#include <random>

namespace kavlo::soak {

namespace {

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

LockHolder::LockHolder(const QString& databasePath, std::uint32_t seed, bool longWrites)
    : m_path(databasePath)
    , m_seed(seed)
    , m_longWrites(longWrites)
{
}

LockHolder::~LockHolder()
{
    stop();
}

void LockHolder::start()
{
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
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ++m_counts.failures;
        sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, 10000);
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
        const int kind = between(1, 100);
        if (kind <= 75) {
            // A reader: the read lock stays until the transaction ends.
            if (exec(db, "BEGIN") && exec(db, "SELECT count(*), total(fAmount) FROM sales")) {
                ++m_counts.reads;
                hold(between(50, 2000));
            } else {
                ++m_counts.failures;
            }
        } else if (kind <= 99 || !m_longWrites) {
            if (exec(db, "BEGIN IMMEDIATE")) {
                ++m_counts.writes;
                hold(between(20, 800));
            } else {
                ++m_counts.failures;
            }
        } else {
            // Longer than the store waits: loads are refused meanwhile, or
            // a confirmed one is kept aside.
            if (exec(db, "BEGIN IMMEDIATE")) {
                ++m_counts.longWrites;
                hold(between(5500, 6500));
            } else {
                ++m_counts.failures;
            }
        }
        exec(db, "ROLLBACK");
    }
    sqlite3_close(db);
}

} // namespace kavlo::soak
