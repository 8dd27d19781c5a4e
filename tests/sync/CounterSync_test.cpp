/*
 * Runs CounterSync rounds for one counter against a chain and checks the outcome on the central
 * side. The tests cover what a first round and later rounds send, that loader.db is left
 * byte-for-byte unchanged, and that rows sent twice are stored once. They also cover how changed,
 * deleted and reused sales become open differences, sliced checks against checkAll, a server
 * stopping in the middle of a sync, and a role with no counter. Results are compared through
 * Chain's centralSales, localSales and holders text.
 */
#include "sync/ChainFixture.h"

#include "store/Connection.h"
#include "store/Sales.h"
#include "sync/CounterSync.h"
#include "sync/SyncConfig.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::test::Chain;
using kavlo::test::ChainCounter;

namespace {

// chain is declared before shop, so the counter it returns already exists when shop binds to it.
class CounterSyncTest : public ::testing::Test {
protected:
    CounterSyncTest() : shop(chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"))) {}

    // Each call builds a new CounterSync. Separate objects share progress only through the notes
    // file at StatePathFor, as the test that deletes that file shows.
    std::unique_ptr<sync::CounterSync> syncOf(const ChainCounter& counter, sync::SyncOptions options = {})
    {
        return std::make_unique<sync::CounterSync>(counter.db->path(), counter.login(), std::move(options));
    }

    // Two holders, one of them with an empty address. Three sales: one with a negative amount, and
    // one on a card that has no holder.
    void addShopData()
    {
        shop.db->addHolder(QStringLiteral("04A1"), QStringLiteral("Ana Peña"), QStringLiteral("Street 1"),
                           QStringLiteral("0917"));
        shop.db->addHolder(QStringLiteral("04B2"), QStringLiteral("Ben"), QString(), QStringLiteral("-"));
        shop.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
        shop.db->addSale(QStringLiteral("04B2"), -20, QStringLiteral("2026-03-01 09:05:00"));
        shop.db->addSale(QStringLiteral("WALK1"), 50, QStringLiteral("2026-03-01 09:10:00"));
    }

    Chain chain;
    ChainCounter& shop;
};

// The first round sends 3 sales and 2 holders, and the second sends nothing. After one new sale,
// one changed address and one new holder, the third round sends 1 sale and 2 holders: the changed
// holder and the new one.
TEST_F(CounterSyncTest, FirstRoundSendsEverythingAndTheNextOnlyWhatIsNew)
{
    addShopData();
    auto syncer = syncOf(shop);

    sync::RoundReport report = syncer->round();
    EXPECT_EQ(report.counter, "Shop 1");
    EXPECT_EQ(report.salesSent, 3);
    EXPECT_EQ(report.holdersSent, 2);
    EXPECT_EQ(report.salesWaiting, 0);
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
    EXPECT_EQ(chain.centralHolders(shop), shop.db->holdersAsText());

    report = syncer->round();
    EXPECT_EQ(report.salesSent, 0);
    EXPECT_EQ(report.holdersSent, 0);

    shop.db->addSale(QStringLiteral("04B2"), 30, QStringLiteral("2026-03-01 10:00:00"));
    shop.db->changeHolderAddress(QStringLiteral("04B2"), QStringLiteral("Street 2"));
    shop.db->addHolder(QStringLiteral("04C3"), QStringLiteral("Cora"), QStringLiteral("-"), QStringLiteral("-"));
    report = syncer->round();
    EXPECT_EQ(report.salesSent, 1);
    EXPECT_EQ(report.holdersSent, 2);
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
    EXPECT_EQ(chain.centralHolders(shop), shop.db->holdersAsText());
}

// The file's bytes are read before and after the round. The only file a round may add is the notes
// file beside it.
TEST_F(CounterSyncTest, NeverWritesLoaderDb)
{
    addShopData();
    const QFileInfo before(shop.db->path());
    const QByteArray content = [&] {
        QFile f(shop.db->path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    syncOf(shop)->round();
    QFile after(shop.db->path());
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), content);
    EXPECT_TRUE(QFileInfo::exists(sync::StatePathFor(shop.db->path())));
}

// Sales already stored centrally are not stored again, whether the notes are lost or two syncs of
// the same counter overlap.
TEST_F(CounterSyncTest, RowsSentAgainAreStoredOnce)
{
    addShopData();
    syncOf(shop)->round();
    // The notes lost (deleted, or another machine's copy of loader.db):
    // the holders go again and are found unchanged, no sale goes twice.
    QFile::remove(sync::StatePathFor(shop.db->path()));
    const sync::RoundReport again = syncOf(shop)->round();
    EXPECT_EQ(again.salesSent, 0);
    EXPECT_EQ(again.holdersSent, 2);
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
    EXPECT_EQ(chain.centralHolders(shop), shop.db->holdersAsText());

    // A second sync of the same counter runs whole between two batches of
    // the first, which then finds its next rows stored already.
    for (int i = 0; i < 50; ++i)
        shop.db->addSale(QStringLiteral("04A1"), i, QStringLiteral("2026-03-02 10:00:00"));
    // small is passed by value at the next line, before afterBatch is set, so the second sync runs
    // without the callback and cannot start a third.
    sync::SyncOptions small;
    small.batchRows = 7;
    auto other = syncOf(shop, small);
    sync::RoundReport otherReport;
    // The empty-counter guard makes the second sync run only once, after the first sync's first
    // batch. With 50 new sales in batches of 7, the first sync sends 7 and the second sends the
    // remaining 43.
    small.afterBatch = [&](qint64) {
        if (otherReport.counter.isEmpty())
            otherReport = other->round();
    };
    const sync::RoundReport firstReport = syncOf(shop, small)->round();
    EXPECT_EQ(firstReport.salesSent, 7);
    EXPECT_EQ(otherReport.salesSent, 43);
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
}

// After it is sent, sale 2 changes from -20 to -25. The change is reported and recorded as an open
// difference, and the central copy keeps -20.
TEST_F(CounterSyncTest, ASaleThatChangedOrWentAfterItWasSentIsReportedNotOverwritten)
{
    addShopData();
    auto syncer = syncOf(shop);
    syncer->round();
    const test::SalesTotals sent = chain.centralSales(shop);

    shop.db->changeSaleAmount(2, -25);
    sync::RoundReport report = syncer->round();
    ASSERT_EQ(report.differences.size(), 1u);
    EXPECT_EQ(sync::DescribeDifference(report.differences[0]),
              "sale 2 was sent as 04B2 -20 2026-03-01 09:05:00; loader.db now holds 04B2 -25 2026-03-01 09:05:00");
    EXPECT_EQ(report.openDifferences, 1);
    EXPECT_EQ(chain.openDifferences(shop), std::vector<QString>{"2 04B2|-25"});
    EXPECT_EQ(chain.centralSales(shop), sent);
    EXPECT_EQ(syncer->status().differences, 1);

    // The newest sale deleted and the next one taking its id.
    shop.db->exec(QStringLiteral("DELETE FROM sales WHERE id = 3"));
    report = syncer->round();
    EXPECT_EQ(chain.openDifferences(shop), (std::vector<QString>{"2 04B2|-25", "3 gone"}));
    shop.db->addSale(QStringLiteral("04C3"), 75, QStringLiteral("2026-03-01 11:00:00"));
    report = syncer->round();
    EXPECT_EQ(report.salesSent, 0);
    EXPECT_EQ(chain.openDifferences(shop), (std::vector<QString>{"2 04B2|-25", "3 04C3|75"}));
    EXPECT_EQ(chain.centralSales(shop), sent);

    // Put back as sent, the differences settle.
    shop.db->changeSaleAmount(2, -20);
    shop.db->exec(QStringLiteral("UPDATE sales SET rfid_no = 'WALK1', fAmount = 50, dDate = '2026-03-01 09:10:00' "
                                 "WHERE id = 3"));
    report = syncer->round();
    EXPECT_EQ(report.openDifferences, 0);
    EXPECT_TRUE(chain.openDifferences(shop).empty());
    EXPECT_EQ(syncer->status().differences, 0);
}

// Two of 40 sales change, with checkRows at 10, so one round checks only one slice of 10 sent
// sales. Both changes are found within 4 rounds; the loop stops at 10 rounds so that a miss fails
// instead of hanging. The ids are sorted because they are found in slice order. A new syncer with
// checkAll finds both changes in one round.
TEST_F(CounterSyncTest, OlderSalesAreCheckedSliceBySliceAndAllAtOnceOnRequest)
{
    for (int i = 1; i <= 40; ++i)
        shop.db->addSale(QStringLiteral("04A1"), i, QStringLiteral("2026-03-01 09:00:00"));
    sync::SyncOptions options;
    options.checkRows = 10;
    auto syncer = syncOf(shop, options);
    syncer->round();
    shop.db->changeSaleAmount(5, 500);
    shop.db->changeSaleAmount(25, 2500);

    int rounds = 0;
    std::vector<qint64> found;
    while (found.size() < 2 && rounds < 10) {
        for (const sync::SaleDifference& d : syncer->round().differences)
            found.push_back(d.sent.id);
        ++rounds;
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<qint64>{5, 25}));
    EXPECT_LE(rounds, 4) << "40 sales in slices of 10";

    sync::SyncOptions all;
    all.checkAll = true;
    const sync::RoundReport report = syncOf(shop, all)->round();
    EXPECT_EQ(report.differences.size(), 2u);
}

// A holder is deleted centrally. A normal round trusts its notes and sends 0 holders, while
// checkAll sends both holders again and the central copy matches loader.db once more.
TEST_F(CounterSyncTest, ACheckOfEverythingSendsTheHoldersAgain)
{
    addShopData();
    syncOf(shop)->round();
    // The central copy lost a holder (a hand edit there); the notes say it
    // was sent, so only a check of everything brings it back.
    chain.server().exec(QString::fromLatin1(Chain::kDatabase), QStringLiteral("DELETE FROM kavlo.holders WHERE local_id = 2"));
    EXPECT_EQ(syncOf(shop)->round().holdersSent, 0);
    sync::SyncOptions all;
    all.checkAll = true;
    EXPECT_EQ(syncOf(shop, all)->round().holdersSent, 2);
    EXPECT_EQ(chain.centralHolders(shop), shop.db->holdersAsText());
}

// Sales 1 and 3 are sent while sale 2 is absent. After sale 2 is put back, checkAll finds it below
// the newest sent sale and sends it (unsentAdded 1), and it is not a difference.
TEST_F(CounterSyncTest, ASaleMissingBelowTheNewestSentIsSent)
{
    addShopData();
    // Sale 2 is out of the file when the first sync runs, and comes back.
    shop.db->exec(QStringLiteral("DELETE FROM sales WHERE id = 2"));
    syncOf(shop)->round();
    shop.db->exec(QStringLiteral("INSERT INTO sales(id, rfid_no, fAmount, dDate) VALUES (2, '04B2', -20, '2026-03-01 09:05:00')"));
    sync::SyncOptions all;
    all.checkAll = true;
    const sync::RoundReport report = syncOf(shop, all)->round();
    EXPECT_EQ(report.unsentAdded, 1);
    EXPECT_TRUE(report.differences.empty());
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
}

// The expected counts imply 5000 sales. With batches of 500, the server stops after the second
// batch, so 1000 sales are stored and the round throws. The status then shows a problem, no valid
// last success and 4000 waiting. After a restart, the same syncer sends the remaining 4000.
TEST_F(CounterSyncTest, TheServerStoppedInTheMiddleOfASyncLosesNothing)
{
    shop.db->addSampleData(test::SampleData::cardRecordFile(50, 5000));
    sync::SyncOptions options;
    options.batchRows = 500;
    int batches = 0;
    options.afterBatch = [&](qint64) {
        if (++batches == 2)
            chain.server().stop();
    };
    auto syncer = syncOf(shop, options);
    EXPECT_THROW(syncer->round(), sync::CentralError);
    const sync::SyncStatus failed = syncer->status();
    EXPECT_FALSE(failed.problem.isEmpty());
    EXPECT_FALSE(failed.lastSuccess.isValid());
    EXPECT_EQ(failed.waiting, 4000);

    chain.server().start();
    EXPECT_EQ(chain.centralSales(shop).count, 1000);
    const sync::RoundReport report = syncer->round();
    EXPECT_EQ(report.salesSent, 4000);
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
    const sync::SyncStatus done = syncer->status();
    EXPECT_TRUE(done.problem.isEmpty());
    EXPECT_TRUE(done.lastSuccess.isValid());
    EXPECT_EQ(done.waiting, 0);
}

// A login that belongs to kavlo_counter but has no kavlo.counters row must be refused with an
// error naming the role.
TEST_F(CounterSyncTest, ARoleWithoutACounterIsToldSo)
{
    chain.server().exec(QString::fromLatin1(Chain::kDatabase),
                        QStringLiteral("CREATE ROLE stray LOGIN PASSWORD 'pw-stray' IN ROLE kavlo_counter"));
    sync::CounterSync syncer(shop.db->path(),
                             {chain.server().conninfo(QStringLiteral("stray"), QString::fromLatin1(Chain::kDatabase)).toUtf8(),
                              QByteArray("pw-stray")});
    try {
        syncer.round();
        ADD_FAILURE() << "synced";
    } catch (const sync::CentralError& e) {
        EXPECT_NE(std::string(e.what()).find("the role stray is no counter's"), std::string::npos) << e.what();
    }
}

} // namespace
