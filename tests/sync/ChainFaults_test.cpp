// The sync under the faults a chain of shops meets: counters syncing at
// once, kavlo-sync killed at any instant, the central server down for a
// long while. After each the central copy must equal every counter's
// loader.db: the same count, sum and rows, none twice, none missing.

#include "sync/ChainFixture.h"

#include "store/Connection.h"
#include "store/Sales.h"
#include "sync/SyncJob.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <signal.h>

using namespace kavlo;
using kavlo::test::Chain;
using kavlo::test::ChainCounter;

namespace {

constexpr int kRunTimeoutMs = 300000;

struct SyncRun {
    int exitCode = -1;
    QString output;
};

SyncRun RunSync(const ChainCounter& counter, const QStringList& extra = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KAVLO_SYNC), QStringList{QStringLiteral("--db"), counter.db->path()} + extra);
    if (!p.waitForFinished(kRunTimeoutMs) || p.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromUtf8(p.readAll())};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

TEST(ChainFaults, ThreeCountersSyncingAtOnce)
{
    Chain chain;
    std::vector<ChainCounter*> counters;
    for (int i = 1; i <= 3; ++i) {
        ChainCounter& c = chain.addCounter(QStringLiteral("Shop %1").arg(i), QStringLiteral("shop_%1").arg(i));
        test::SampleData data = test::SampleData::cardRecordFile(100 * i, 3000 * i);
        data.amount = 10 * i;
        data.amountCycle = 7;
        data.amountStep = -5;
        c.db->addSampleData(data);
        counters.push_back(&c);
    }

    // Four runs at once, two of them for the first counter, in small
    // batches, while the second counter goes on selling.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (ChainCounter* c : {counters[0], counters[0], counters[1], counters[2]}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(KAVLO_SYNC), {QStringLiteral("--db"), c->db->path(), QStringLiteral("--batch"),
                                              QStringLiteral("500")});
        runs.push_back(std::move(p));
    }
    store::Connection kavlo;
    kavlo.setDatabase(counters[1]->db->path());
    store::Sales sales(kavlo);
    for (int i = 0; i < 100; ++i)
        sales.record(QStringLiteral("04A1"), 5);
    for (const auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(kRunTimeoutMs));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    // What was sold during the run goes with the next one.
    EXPECT_EQ(RunSync(*counters[1]).exitCode, 0);

    qint64 all = 0;
    for (ChainCounter* c : counters) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(chain.centralSales(*c), Chain::localSales(*c));
        EXPECT_EQ(chain.centralHolders(*c), c->db->holdersAsText());
        all += Chain::localSales(*c).count;
    }
    EXPECT_EQ(chain.scalar(QStringLiteral("SELECT count(*) FROM kavlo.sales")).toLongLong(), all);
    EXPECT_EQ(all, 3000 + 6100 + 9000);
}

TEST(ChainFaults, KavloSyncKilledAtRandomInstants)
{
    Chain chain;
    ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    shop.db->addSampleData(test::SampleData::cardRecordFile(300, 30000));
    const qint64 total = 30000;

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const QString stored = QStringLiteral("SELECT count(*) FROM kavlo.sales");
    const QString highest = QStringLiteral("SELECT coalesce(max(local_id), 0) FROM kavlo.sales");

    int killed = 0;
    for (int round = 0; round < 15; ++round) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(KAVLO_SYNC), {QStringLiteral("--db"), shop.db->path(), QStringLiteral("--batch"),
                                             QStringLiteral("700")});
        ASSERT_TRUE(p.waitForStarted());
        // The instant: when the central copy has reached a random count
        // above what it holds (or at once), inside a batch or between two.
        const qint64 before = chain.scalar(stored).toLongLong();
        const qint64 when = before + std::uniform_int_distribution<qint64>(-(total - before) / 3, (total - before) / 5)(random);
        while (when > 0 && p.state() == QProcess::Running && chain.scalar(stored).toLongLong() < when)
            std::this_thread::yield();
        if (p.state() == QProcess::Running) {
            ::kill(pid_t(p.processId()), SIGKILL);
            ++killed;
        }
        p.waitForFinished(kRunTimeoutMs);
        // Whatever was stored is a whole run of ids from the first one.
        EXPECT_EQ(chain.scalar(stored), chain.scalar(highest)) << "round " << round;
    }
    EXPECT_GT(killed, 0);
    const SyncRun last = RunSync(shop);
    EXPECT_EQ(last.exitCode, 0) << last.output.toStdString();
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
    EXPECT_EQ(chain.centralHolders(shop), shop.db->holdersAsText());
    // Its notes survived every kill.
    EXPECT_EQ(RunSync(shop, {QStringLiteral("--status")}).exitCode, 0);
}

// Minutes the test's clock moves while the server is down; each minute
// the counter sells and the window's job tries a round, as every minute.
int OfflineMinutes()
{
    const int given = qEnvironmentVariableIntValue("KAVLO_SYNC_OFFLINE_MINUTES");
    return given > 0 ? given : 30;
}

TEST(ChainFaults, SalesGoOnForMinutesWhileTheServerIsDown)
{
    Chain chain;
    ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    shop.db->addHolder(QStringLiteral("04A1"), QStringLiteral("Ana"), QStringLiteral("-"), QStringLiteral("-"));
    shop.db->addSale(QStringLiteral("04A1"), 100, QStringLiteral("2026-03-02 07:55:00"));

    QDateTime clock = QDateTime::fromString(QStringLiteral("2026-03-02T08:00:00+08:00"), Qt::ISODate).toUTC();
    sync::SyncJob job(shop.db->path(), sync::SyncConfig::Read(shop.config), [&clock] { return clock; });
    std::vector<sync::SyncStatus> seen;
    QObject::connect(&job, &sync::SyncJob::statusChanged, [&seen](const sync::SyncStatus& s) { seen.push_back(s); });

    job.runRound();
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(seen.back().problem.isEmpty()) << seen.back().problem.toStdString();
    const QDateTime synced = clock;

    chain.server().stop();
    store::Connection kavlo;
    kavlo.setDatabase(shop.db->path());
    store::Sales sales(kavlo);
    const int minutes = OfflineMinutes();
    for (int minute = 1; minute <= minutes; ++minute) {
        for (int i = 0; i < 3; ++i)
            sales.record(QStringLiteral("04A1"), 10 + i);
        clock = clock.addSecs(60);
        job.runRound();
        const sync::SyncStatus& status = seen.back();
        ASSERT_FALSE(status.problem.isEmpty()) << "minute " << minute;
        EXPECT_EQ(status.lastSuccess, synced);
        EXPECT_EQ(status.lastAttempt, clock);
        EXPECT_EQ(status.waiting, 3 * minute);
    }
    EXPECT_EQ(sync::StatusText(seen.back(), clock),
              QStringLiteral("Sync failed at %1 · last sync 08:00 · %2 sales waiting")
                  .arg(clock.toLocalTime().toString(QStringLiteral("HH:mm")))
                  .arg(3 * minutes));

    chain.server().start();
    clock = clock.addSecs(60);
    job.runRound();
    EXPECT_TRUE(seen.back().problem.isEmpty()) << seen.back().problem.toStdString();
    EXPECT_EQ(seen.back().lastSuccess, clock);
    EXPECT_EQ(seen.back().waiting, 0);
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
    EXPECT_EQ(Chain::localSales(shop).count, 1 + 3 * minutes);
}

} // namespace
