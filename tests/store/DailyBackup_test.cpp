// The daily copy of loader.db: once a day, the 30 newest kept, consistent
// while sales are written, and loader.db itself never changed.

#include "store/DailyBackup.h"

#include "common/Store.h"

#include "common/OtherConnection.h"
#include "common/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

using kavlo::store::BackupFolder;
using kavlo::store::DailyBackup;
using kavlo::test::OtherConnection;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

const QDate kFirstDay(2026, 3, 1);

// One value read from any database file, on a connection of its own.
QString valueIn(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString value = QStringLiteral("<error>");
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        value += QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

QByteArray digestOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList backupFiles(const TestDb& db)
{
    return QDir(db.dir() + "/backups").entryList(QDir::Files, QDir::Name);
}

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

class DailyBackupTest : public testing::Test {
protected:
    DailyBackupTest() { store.UConn.Connect(); }

    std::unique_ptr<DailyBackup> backup(int pagesPerStep = DailyBackup::kPagesPerStep)
    {
        return std::make_unique<DailyBackup>(store.UConn, [this] { return today; }, pagesPerStep);
    }
    QString copyOf(QDate day) const { return BackupFolder(db.path()).fileFor(day); }

    TestDb db;
    Store store{db.path()};
    QDate today = kFirstDay;
};

} // namespace

TEST_F(DailyBackupTest, OneCopyADayBesideTheDatabase)
{
    store.sales.record("04A1", 150);
    auto daily = backup();

    EXPECT_TRUE(daily->due());
    EXPECT_TRUE(daily->runToEnd());
    EXPECT_EQ(daily->lastCopy(), db.dir() + "/backups/loader-2026-03-01.db");
    EXPECT_EQ(valueIn(copyOf(today), "SELECT rfid_no || ' ' || fAmount FROM sales"), "04A1 150.0");

    // Later the same day: nothing more.
    store.sales.record("04A1", 50);
    EXPECT_FALSE(daily->due());
    EXPECT_FALSE(daily->runToEnd());
    EXPECT_EQ(valueIn(copyOf(today), "SELECT count(*) FROM sales"), "1");

    // The next day: a new copy, the first one kept as it was.
    today = kFirstDay.addDays(1);
    EXPECT_TRUE(daily->runToEnd());
    EXPECT_EQ(valueIn(copyOf(today), "SELECT count(*) FROM sales"), "2");
    EXPECT_EQ(backupFiles(db), (QStringList{"loader-2026-03-01.db", "loader-2026-03-02.db"}));

    // A clock set back does not make copies of days already past.
    today = kFirstDay;
    EXPECT_FALSE(daily->due());
}

TEST_F(DailyBackupTest, NamedAfterTheDatabaseFile)
{
    QFile::copy(db.path(), db.dir() + "/shop.db");
    Store shop(db.dir() + "/shop.db");
    shop.UConn.Connect();
    DailyBackup daily(shop.UConn, [this] { return today; });
    ASSERT_TRUE(daily.runToEnd());
    EXPECT_EQ(QFileInfo(daily.lastCopy()).fileName(), "shop-2026-03-01.db");
    // loader.db's copies are its own.
    EXPECT_TRUE(backup()->due());
}

TEST_F(DailyBackupTest, NothingWhileTheDatabaseIsNotOpen)
{
    store.UConn.Disconnect();
    auto daily = backup();
    EXPECT_FALSE(daily->due());
    EXPECT_FALSE(daily->runToEnd());
    EXPECT_FALSE(QFileInfo::exists(db.dir() + "/backups"));
}

TEST_F(DailyBackupTest, DatabaseFileIsNeverChanged)
{
    for (int i = 0; i < 50; ++i)
        store.sales.record(QString("C%1").arg(i), i);
    const QByteArray before = digestOf(db.path());
    const QDateTime modified = QFileInfo(db.path()).lastModified();

    ASSERT_TRUE(backup(4)->runToEnd());

    EXPECT_EQ(digestOf(db.path()), before);
    EXPECT_EQ(QFileInfo(db.path()).lastModified(), modified);
    EXPECT_EQ(QDir(db.dir()).entryList(QDir::Files), QStringList{"loader.db"}); // no journal left
}

struct PruneCase {
    const char* name;
    int earlierCopies; // copies of the days before today, one a day
    QStringList kept;  // first and last of the names kept, and their count
    int count;
};

void PrintTo(const PruneCase& c, std::ostream* os) { *os << c.name; }

class DailyBackupPrune : public DailyBackupTest, public testing::WithParamInterface<PruneCase> {};

TEST_P(DailyBackupPrune, KeepsTheThirtyNewest)
{
    const PruneCase& c = GetParam();
    today = QDate(2026, 3, 1);
    QDir().mkpath(db.dir() + "/backups");
    for (int i = 1; i <= c.earlierCopies; ++i)
        QFile::copy(db.path(), copyOf(today.addDays(-i)));
    // Not copies: never touched.
    const QStringList others{"notes.txt", "loader-2026-02-30.db", "shop-2020-01-01.db", "loader-2020-01-01.db.bak"};
    for (const QString& name : others)
        touch(db.dir() + "/backups/" + name);
    // An unfinished copy of an earlier day goes, today's of another program stays.
    touch(db.dir() + "/backups/loader-2026-02-01.db.part-99999");
    touch(db.dir() + "/backups/loader-2026-03-01.db.part-99999");

    ASSERT_TRUE(backup()->runToEnd());

    const std::vector<QDate> days = BackupFolder(db.path()).days();
    ASSERT_EQ(int(days.size()), c.count);
    EXPECT_EQ(QFileInfo(copyOf(days.front())).fileName(), c.kept.front());
    EXPECT_EQ(QFileInfo(copyOf(days.back())).fileName(), c.kept.back());
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(db.dir() + "/backups/" + name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db.dir() + "/backups/loader-2026-02-01.db.part-99999"));
    EXPECT_TRUE(QFileInfo::exists(db.dir() + "/backups/loader-2026-03-01.db.part-99999"));
}

INSTANTIATE_TEST_SUITE_P(
    DailyBackup, DailyBackupPrune,
    testing::Values(PruneCase{"FirstCopy", 0, {"loader-2026-03-01.db"}, 1},
                    PruneCase{"TwentyNineBefore", 29, {"loader-2026-03-01.db", "loader-2026-01-31.db"}, 30},
                    PruneCase{"ThirtyBefore", 30, {"loader-2026-03-01.db", "loader-2026-01-31.db"}, 30},
                    PruneCase{"FortyBefore", 40, {"loader-2026-03-01.db", "loader-2026-01-31.db"}, 30}),
    [](const auto& info) { return info.param.name; });

TEST_F(DailyBackupTest, ConsistentWhileSalesAreWritten)
{
    // Enough rows for many small steps.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
            "INSERT INTO sales(rfid_no, fAmount, dDate) SELECT printf('%08X', i), i, '2026-02-01 10:00:00' FROM n");
    auto daily = backup(8);
    ASSERT_TRUE(daily->start());

    // Sales go on between the steps: through the program's own connection
    // at every step, and now and then through another program's.
    OtherConnection other(db.path());
    int steps = 0;
    int own = 0;
    for (DailyBackup::Progress p = DailyBackup::Progress::Copying; p != DailyBackup::Progress::Done; ++steps) {
        store.sales.record("OWN", ++own);
        if (steps == 5 || steps == 15)
            other.exec("INSERT INTO sales(rfid_no, fAmount, dDate) VALUES('OTHER', 1, '2026-03-01 09:00:00')");
        p = daily->step();
    }
    ASSERT_GT(steps, 20); // it did run in steps

    const QString copy = daily->lastCopy();
    EXPECT_EQ(valueIn(copy, "PRAGMA quick_check"), "ok");
    // Every sale committed before the copy began is in it ...
    EXPECT_EQ(valueIn(copy, "SELECT count(*) FROM sales WHERE rfid_no NOT IN ('OWN', 'OTHER')"), "8000");
    EXPECT_EQ(valueIn(copy, "SELECT sum(fAmount) FROM sales WHERE rfid_no NOT IN ('OWN', 'OTHER')"), "32004000.0");
    // ... and so are those committed while it ran, up to the step that
    // copied the last page; the step after it only checks and names the copy.
    EXPECT_EQ(valueIn(copy, "SELECT count(*) FROM sales WHERE rfid_no = 'OWN'"), QString::number(own - 1));
    EXPECT_EQ(valueIn(copy, "SELECT count(*) FROM sales WHERE rfid_no = 'OTHER'"), "2");
}

TEST_F(DailyBackupTest, WaitsForAnotherProgramsLockThenFinishes)
{
    store.sales.record("04A1", 5);
    auto daily = backup();
    ASSERT_TRUE(daily->start());
    {
        OtherConnection other(db.path());
        other.exec("BEGIN EXCLUSIVE");
        EXPECT_EQ(daily->step(), DailyBackup::Progress::Waiting);
        EXPECT_EQ(daily->step(), DailyBackup::Progress::Waiting);
    } // the other program's transaction ends
    DailyBackup::Progress p;
    while ((p = daily->step()) != DailyBackup::Progress::Done)
        ASSERT_EQ(p, DailyBackup::Progress::Copying);
    EXPECT_EQ(valueIn(daily->lastCopy(), "SELECT count(*) FROM sales"), "1");
}

TEST_F(DailyBackupTest, GivesUpOnALockThatStays)
{
    auto daily = backup();
    ASSERT_TRUE(daily->start());
    OtherConnection other(db.path());
    other.exec("BEGIN EXCLUSIVE");
    const std::string error = kavlo::test::errorOf([&] {
        for (int i = 0; i < 1000; ++i)
            daily->step();
    });
    EXPECT_EQ(error, "database is locked");
    EXPECT_FALSE(daily->running());
    EXPECT_EQ(backupFiles(db), QStringList{}); // the unfinished copy is gone
}

TEST_F(DailyBackupTest, FolderThatCannotBeMadeFails)
{
    touch(db.dir() + "/backups"); // a file where the folder belongs
    auto daily = backup();
    const std::string error = kavlo::test::errorOf([&] { daily->runToEnd(); });
    EXPECT_NE(error.find("cannot create " + db.dir().toStdString() + "/backups"), std::string::npos) << error;
    EXPECT_FALSE(daily->running());
    EXPECT_TRUE(QFileInfo(db.dir() + "/backups").isFile());
}

TEST_F(DailyBackupTest, AbandonedCopyLeavesNoFile)
{
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO sales(rfid_no, fAmount, dDate) SELECT 'X', i, '2026-02-01 10:00:00' FROM n");
    {
        auto daily = backup(2);
        ASSERT_TRUE(daily->start());
        ASSERT_EQ(daily->step(), DailyBackup::Progress::Copying);
        EXPECT_EQ(backupFiles(db).size(), 1); // the part file
    }
    EXPECT_EQ(backupFiles(db), QStringList{});
    EXPECT_TRUE(backup()->due());
}

TEST_F(DailyBackupTest, NewFolderTakesTheDatabaseFoldersPermissions)
{
    QFile::setPermissions(db.dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    ASSERT_TRUE(backup()->runToEnd());
    EXPECT_EQ(QFileInfo(db.dir() + "/backups").permissions(), QFileInfo(db.dir()).permissions());
}
