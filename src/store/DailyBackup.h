#pragma once

#include "store/BackupFolder.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_backup;

namespace kavlo::store {

class Connection;

// Today's copy of the open database, made with SQLite's online backup: a
// few hundred pages at a time, each step holding the database's lock only
// briefly, so the copy is consistent while the program (or another one)
// goes on writing. The database itself is only read. A finished copy is
// checked with PRAGMA quick_check before it takes its name in the backups
// folder; then all but the newest copies are deleted.
class DailyBackup {
public:
    using Today = std::function<QDate()>;
    enum class Progress {
        Copying, // more pages to copy: call step() again
        Waiting, // another program holds a lock: call step() again a little later
        Done,    // the copy is checked and in place, older ones pruned
    };
    static constexpr int kKeep = 30;
    static constexpr int kPagesPerStep = 256; // 1 MiB of 4 KiB pages

    DailyBackup(Connection& connection, Today today, int pagesPerStep = kPagesPerStep);
    ~DailyBackup(); // abandons an unfinished copy and deletes its file
    DailyBackup(const DailyBackup&) = delete;
    DailyBackup& operator=(const DailyBackup&) = delete;

    // True when the database is open and its newest copy is older than today.
    bool due() const;
    // Begins today's copy when it is due (or goes on with one begun). False
    // when there is nothing to do. Throws StoreError.
    bool start();
    bool running() const { return m_backup != nullptr; }
    // Copies the next pages. Throws StoreError with the reason; the
    // unfinished copy is then deleted and nothing is retried.
    Progress step();
    // start(), then step() to the end, pausing briefly between the steps so
    // another program gets its turn. False when nothing was due. Throws.
    bool runToEnd();

    // The file of the last copy made.
    const QString& lastCopy() const { return m_lastCopy; }

private:
    [[noreturn]] void fail(const std::string& reason);
    void finishCopy();
    void abandon() noexcept;

    Connection& m_connection;
    Today m_today;
    int m_pagesPerStep;

    std::unique_ptr<BackupFolder> m_folder;
    QDate m_day;
    QString m_part;
    sqlite3* m_source = nullptr; // the connection's handle
    sqlite3* m_target = nullptr;
    sqlite3_backup* m_backup = nullptr;
    bool m_copied = false; // every page copied; checking and naming remain
    int m_steps = 0;
    int m_busySteps = 0;
    QString m_lastCopy;
};

} // namespace kavlo::store
