// The connection and a restore (kavlo-setup-db --restore) at the same time:
// the connection refuses plainly while the restore runs, and never ends up
// with SQLite on the replaced file while its in-use mark is on the new one.

#include "store/Connection.h"
#include "store/Sales.h"

#include "common/OtherConnection.h"
#include "common/TestDb.h"
#include "common/Store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using kavlo::store::Connection;
using kavlo::test::OtherConnection;
using kavlo::test::TestDb;

namespace {

// How many descriptors of this process have the file at path open.
int descriptorsOf(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget() == canonical;
    return count;
}

// What a restore does to the file: holds it exclusively (its in-use lock and
// SQLite's exclusive lock) while it copies, then renames the copy into place
// and lets go.
class RunningRestore {
public:
    explicit RunningRestore(const QString& path) : m_path(path), m_exclusive(std::make_unique<OtherConnection>(path))
    {
        m_fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot hold the file");
        m_exclusive->exec("BEGIN EXCLUSIVE; SELECT count(*) FROM sales;");
    }
    ~RunningRestore() { finish({}); }

    void finish(const QString& copy)
    {
        if (!copy.isEmpty())
            ::rename(copy.toUtf8().constData(), m_path.toUtf8().constData());
        m_exclusive.reset();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_path;
    std::unique_ptr<OtherConnection> m_exclusive;
    int m_fd = -1;
};

} // namespace

TEST(ConnectionRestore, RefusesPlainlyWhileARestoreRuns)
{
    TestDb db;
    RunningRestore restore(db.path());
    Connection conn;
    conn.setDatabase(db.path());
    EXPECT_EQ(kavlo::test::errorOf([&] { conn.Connect(); }),
              "the database is being restored (kavlo-setup-db --restore); try again when that has finished");
    EXPECT_FALSE(conn.connected());
}

// The restore finishes while the connection opens: whatever it got, a sale
// recorded through it must land in the file that now has the name.
TEST(ConnectionRestore, AConnectionOpenedDuringARestoreUsesTheRestoredFile)
{
    TestDb db;
    TestDb backup;
    backup.addSale("04A1", 100, "2026-03-01 10:00:00");
    const QString copy = db.dir() + "/loader.db.restoring";
    ASSERT_TRUE(QFile::copy(backup.path(), copy));

    auto restore = std::make_unique<RunningRestore>(db.path());
    const int before = descriptorsOf(db.path());
    std::atomic<bool> opened{false};
    // The restore ends once the connection has the old file open (its
    // in-use mark, or SQLite waiting for the restore's lock), or has given up.
    std::thread finisher([&] {
        const QDeadlineTimer deadline(60000);
        while (!opened && descriptorsOf(db.path()) == before && !deadline.hasExpired())
            std::this_thread::yield();
        restore->finish(copy);
    });
    Connection conn;
    conn.setDatabase(db.path());
    conn.setBusyTimeout(60000); // a restore that ends in time is waited for
    const std::string error = kavlo::test::errorOf([&] { conn.Connect(); });
    opened = true;
    finisher.join();

    if (error != "no error") {
        EXPECT_EQ(error, "the database is being restored (kavlo-setup-db --restore); try again when that has finished");
        conn.Connect(); // the restore is over now
    }
    kavlo::store::Sales sales(conn);
    EXPECT_NO_THROW(sales.record("04B2", 50));
    EXPECT_EQ(db.salesAsText(), (std::vector<QString>{"04A1|100.0", "04B2|50.0"}));
}
