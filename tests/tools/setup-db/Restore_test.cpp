// kavlo-setup-db --restore BACKUP DB, run as an administrator would run it.

#include "common/Store.h"

#include "common/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "common/ToolRun.h"

using kavlo::test::HeldLock;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

struct RestoreRun {
    int exitCode;
    QString out; // what it wrote, standard output and error together
};

RestoreRun restore(const QString& backup, const QString& db)
{
    const kavlo::test::ToolRun r = kavlo::test::RunTool(QStringLiteral(KAVLO_SETUP_DB), {"--restore", backup, db});
    return {r.exitCode, r.out + r.err};
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);
}

// loader.db with three sales, and a backup of it from when it had one.
class RestoreTest : public testing::Test {
protected:
    RestoreTest()
    {
        db.addSale("04A1", 100, "2026-03-01 10:00:00");
        QDir().mkpath(db.dir() + "/backups");
        QFile::copy(db.path(), backup());
        db.addSale("04A1", 200, "2026-03-02 10:00:00");
        db.addSale("04A1", 300, "2026-03-02 11:00:00");
    }
    QString backup() const { return db.dir() + "/backups/loader-2026-03-01.db"; }

    TestDb db;
};

} // namespace

TEST_F(RestoreTest, PutsTheBackupBackAndKeepsTheReplacedFile)
{
    QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::WriteGroup);
    const QByteArray replaced = bytesOf(db.path());

    const RestoreRun r = restore(backup(), db.path());
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();

    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|100.0"});
    const QStringList kept = QDir(db.dir()).entryList({"loader.db.replaced-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression("^loader\\.db\\.replaced-\\d{8}-\\d{6}$").match(kept.front()).hasMatch())
        << kept.front().toStdString();
    EXPECT_EQ(bytesOf(db.dir() + "/" + kept.front()), replaced);
    EXPECT_TRUE(r.out.contains(kept.front())) << r.out.toStdString();
    EXPECT_EQ(QFileInfo(db.path()).permissions(), QFileInfo(db.dir() + "/" + kept.front()).permissions());
    EXPECT_EQ(entries(db.dir()), (QStringList{"backups", "loader.db", kept.front()}));

    // The program works on the restored file.
    Store s(db.path());
    s.sales.record("04A1", 5);
    EXPECT_EQ(db.saleCount(), 2);
}

TEST_F(RestoreTest, IntoAMissingFile)
{
    QFile::remove(db.path());
    const RestoreRun r = restore(backup(), db.path());
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|100.0"});
    EXPECT_EQ(entries(db.dir()), (QStringList{"backups", "loader.db"}));
}

struct InUseCase {
    const char* name;
    // Opens the target the way some other user would; the holder keeps it open.
    std::function<std::shared_ptr<void>(const QString& path)> hold;
    const char* message;
};

void PrintTo(const InUseCase& c, std::ostream* os) { *os << c.name; }

class RestoreInUse : public RestoreTest, public testing::WithParamInterface<InUseCase> {};

TEST_P(RestoreInUse, RefusesAndChangesNothing)
{
    const QByteArray before = bytesOf(db.path());
    const QStringList filesBefore = entries(db.dir());
    {
        auto holder = GetParam().hold(db.path());
        const RestoreRun r = restore(backup(), db.path());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.out.contains(GetParam().message)) << r.out.toStdString();
    }
    EXPECT_EQ(bytesOf(db.path()), before);
    EXPECT_EQ(entries(db.dir()), filesBefore);
    // Once it is let go, the restore goes through.
    EXPECT_EQ(restore(backup(), db.path()).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Restore, RestoreInUse,
    testing::Values(
        InUseCase{"KavloHasItOpen",
                  [](const QString& path) {
                      auto s = std::make_shared<Store>(path);
                      s->UConn.Connect(); // idle: no SQLite lock at all
                      return std::shared_ptr<void>(s);
                  },
                  "is in use by another program"},
        InUseCase{"AnotherProgramReads",
                  [](const QString& path) {
                      return std::shared_ptr<void>(std::make_shared<HeldLock>(path, HeldLock::Kind::Read));
                  },
                  "is in use by another connection: database is locked"},
        InUseCase{"AnotherProgramWrites",
                  [](const QString& path) {
                      return std::shared_ptr<void>(std::make_shared<HeldLock>(path, HeldLock::Kind::UnsavedSale));
                  },
                  "is in use by another connection: database is locked"}),
    [](const auto& info) { return info.param.name; });

struct BadBackupCase {
    const char* name;
    QByteArray bytes; // empty: no file at all
    const char* message;
};

void PrintTo(const BadBackupCase& c, std::ostream* os) { *os << c.name; }

class RestoreBadBackup : public RestoreTest, public testing::WithParamInterface<BadBackupCase> {};

TEST_P(RestoreBadBackup, RefusesAndChangesNothing)
{
    const QString bad = db.dir() + "/backups/bad.db";
    if (!GetParam().bytes.isEmpty()) {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().bytes);
    }
    const QByteArray before = bytesOf(db.path());
    const QStringList filesBefore = entries(db.dir());

    const RestoreRun r = restore(bad, db.path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(GetParam().message)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("nothing changed")) << r.out.toStdString();
    EXPECT_EQ(r.out.count('\n'), 1) << "one line: " << r.out.toStdString();
    EXPECT_EQ(bytesOf(db.path()), before);
    EXPECT_EQ(entries(db.dir()), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Restore, RestoreBadBackup,
    testing::Values(BadBackupCase{"Missing", {}, "unable to open database file"},
                    BadBackupCase{"NotADatabase", QByteArray(8192, 'x'), "file is not a database"},
                    BadBackupCase{"OtherTables", [] {
                                      return bytesOf(TestDb(TestDb::Kind::Foreign).path());
                                  }(),
                                  "holds no tables customers and sales"},
                    BadBackupCase{"Damaged", [] {
                                      TestDb damaged;
                                      kavlo::test::SampleData sales; // enough to fill many pages
                                      sales.sales = 2000;
                                      sales.walkInEvery = 1;
                                      damaged.addSampleData(sales);
                                      QByteArray bytes = bytesOf(damaged.path());
                                      // Scribble over a page in the middle of the sales table.
                                      bytes.replace(bytes.size() / 2, 4096, QByteArray(4096, '\xff'));
                                      return bytes;
                                  }(),
                                  "is not a sound database"}),
    [](const auto& info) { return info.param.name; });
