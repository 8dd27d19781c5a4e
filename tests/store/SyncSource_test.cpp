// What the chain's sync reads of loader.db, and the notes it keeps in its
// own file beside it.

#include "store/Connection.h"
#include "store/SyncSource.h"
#include "store/SyncState.h"

#include "common/TestDb.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::test::TestDb;

namespace {

class SyncSourceTest : public ::testing::Test {
protected:
    SyncSourceTest()
    {
        conn.setReadOnly(true);
        conn.setDatabase(db.path());
    }

    TestDb db;
    store::Connection conn;
    store::SyncSource source{conn};
};

TEST_F(SyncSourceTest, ReadsSalesByIdKeepingNullApartFromEmpty)
{
    db.addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    db.exec(QStringLiteral("INSERT INTO sales(rfid_no, fAmount, dDate) VALUES ('', NULL, NULL)"));
    db.addSale(QStringLiteral("04B2"), -20.5, QStringLiteral("2026-03-01 09:10:00"));

    EXPECT_EQ(source.lastSaleId(), 3);
    const std::vector<store::SyncSale> after = source.salesAfter(0, 10);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], (store::SyncSale{1, "04A1", 150, "2026-03-01 09:00:00"}));
    EXPECT_EQ(after[1], (store::SyncSale{2, QByteArray(""), std::nullopt, QByteArray()}));
    EXPECT_FALSE(after[1].rfid.isNull());
    EXPECT_TRUE(after[1].localDateTime.isNull());
    EXPECT_EQ(source.salesAfter(1, 1).front().id, 2);
    EXPECT_EQ(source.salesBetween(1, 3).size(), 2u);
    EXPECT_EQ(source.salesCountAfter(1), 2);
    EXPECT_TRUE(source.salesAfter(3, 10).empty());
}

TEST_F(SyncSourceTest, ReadsEveryHolderById)
{
    db.addHolder(QStringLiteral("04A1"), QStringLiteral("Ana"), QStringLiteral("Street 1"), QStringLiteral("0917"));
    db.addHolder(QStringLiteral("04B2"), QStringLiteral("Ben"));
    db.exec(QStringLiteral("UPDATE customers SET iTotalLoads = 7 WHERE id = 2"));
    std::vector<store::SyncHolder> holders;
    source.eachHolder([&](const store::SyncHolder& h) { holders.push_back(h); });
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0], (store::SyncHolder{1, "04A1", "Ana", "Street 1", "0917", std::nullopt}));
    EXPECT_EQ(holders[1], (store::SyncHolder{2, "04B2", "Ben", QByteArray(), QByteArray(), 7}));
}

TEST_F(SyncSourceTest, FingerprintChangesWithEveryCommitOfAnotherProgramOnly)
{
    db.addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    const QString first = source.fingerprint();
    ASSERT_FALSE(first.isEmpty());
    source.salesAfter(0, 10);
    EXPECT_EQ(source.fingerprint(), first) << "reading changes nothing";

    const QString changes[] = {
        QStringLiteral("INSERT INTO sales(rfid_no, fAmount, dDate) VALUES ('04A1', 5, '2026-03-01 10:00:00')"),
        QStringLiteral("UPDATE sales SET fAmount = 6 WHERE id = 2"),
        QStringLiteral("DELETE FROM sales WHERE id = 2"),
    };
    QString last = first;
    for (const QString& sql : changes) {
        SCOPED_TRACE(sql.toStdString());
        db.exec(sql);
        const QString now = source.fingerprint();
        EXPECT_NE(now, last);
        last = now;
    }
}

TEST_F(SyncSourceTest, FingerprintChangesWhenTheFileIsReplaced)
{
    db.addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    const QString before = source.fingerprint();
    conn.Disconnect();
    // A copy put in place as a restore does: same content, another file.
    QFile::copy(db.path(), db.path() + QStringLiteral(".copy"));
    QFile::remove(db.path());
    QFile::rename(db.path() + QStringLiteral(".copy"), db.path());
    EXPECT_NE(source.fingerprint(), before);
}

TEST_F(SyncSourceTest, NoFingerprintInWalMode)
{
    db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    EXPECT_TRUE(source.fingerprint().isEmpty());
}

TEST(SyncState, KeepsEveryNoteAcrossOpeningsAndForgetsThemAll)
{
    TestDb dir(TestDb::Kind::None);
    const QString path = dir.dir() + QStringLiteral("/loader-sync.db");
    store::SyncProgress p;
    p.central = QStringLiteral("host=central (counter 3)");
    p.lastSuccess = QDateTime::fromString(QStringLiteral("2026-03-01T06:05:00.250Z"), Qt::ISODateWithMs);
    p.lastAttempt = QDateTime::fromString(QStringLiteral("2026-03-01T06:06:00Z"), Qt::ISODate);
    p.lastError = QStringLiteral("connection refused");
    p.sentThrough = 1000;
    p.holdersFingerprint = QStringLiteral("1:2:3:4");
    p.checkedThrough = 400;
    p.checkFingerprint = QStringLiteral("1:2:3:5");
    p.checkTarget = 900;
    p.checkedSinceChange = 200;
    p.differences = 2;
    {
        store::SyncState state(path);
        state.save(p);
        state.holdersSent({{1, 11}, {2, 0xFFFFFFFFFFFFFFFFull}});
    }
    store::SyncState state(path);
    const store::SyncProgress read = state.progress();
    EXPECT_EQ(read.central, p.central);
    EXPECT_EQ(read.lastSuccess, p.lastSuccess);
    EXPECT_EQ(read.lastAttempt, p.lastAttempt);
    EXPECT_EQ(read.lastError, p.lastError);
    EXPECT_EQ(read.sentThrough, p.sentThrough);
    EXPECT_EQ(read.holdersFingerprint, p.holdersFingerprint);
    EXPECT_EQ(read.checkedThrough, p.checkedThrough);
    EXPECT_EQ(read.checkFingerprint, p.checkFingerprint);
    EXPECT_EQ(read.checkTarget, p.checkTarget);
    EXPECT_EQ(read.checkedSinceChange, p.checkedSinceChange);
    EXPECT_EQ(read.differences, p.differences);
    EXPECT_EQ(state.sentHolders(), (std::unordered_map<qint64, quint64>{{1, 11}, {2, 0xFFFFFFFFFFFFFFFFull}}));

    state.forgetAll();
    EXPECT_FALSE(state.progress().lastSuccess.isValid());
    EXPECT_EQ(state.progress().sentThrough, 0);
    EXPECT_TRUE(state.sentHolders().empty());
}

} // namespace
