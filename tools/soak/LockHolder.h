#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

namespace kavlo::soak {

// Another program using loader.db on its own connection and thread: it
// reads (holding a read lock for a while, as a report or a backup does),
// now and then takes the write lock briefly, and, when asked, rarely holds
// it longer than the store's busy time-out.
class LockHolder {
public:
    struct Counts {
        int reads = 0;
        int writes = 0;
        int longWrites = 0;
        int failures = 0; // its own lock could not be had
    };

    LockHolder(const QString& databasePath, std::uint32_t seed, bool longWrites);
    ~LockHolder();

    void start();
    // Ends the current hold and the thread.
    Counts stop();

private:
    void run();

    QString m_path;
    std::uint32_t m_seed;
    bool m_longWrites;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    Counts m_counts;
};

} // namespace kavlo::soak
