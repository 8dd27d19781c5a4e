// A counter that has sold for years joins the chain: its first sync sends
// a million sales in batches, with a new sale recorded while it runs.

#include "sync/ChainFixture.h"

#include "store/Connection.h"
#include "store/Sales.h"
#include "sync/CounterSync.h"

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::test::Chain;
using kavlo::test::ChainCounter;

namespace {

TEST(ChainLarge, FirstSyncOfAMillionSales)
{
    Chain chain;
    ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    test::SampleData data = test::SampleData::reportPageFile(10'000, 1'000'000);
    shop.db->addSampleData(data);

    store::Connection kavlo;
    kavlo.setDatabase(shop.db->path());
    store::Sales sales(kavlo);
    sync::SyncOptions options;
    int batches = 0;
    options.afterBatch = [&](qint64) {
        if (++batches == 10)
            sales.record(QStringLiteral("04A1"), 20); // the counter goes on selling
    };
    sync::CounterSync syncer(shop.db->path(), shop.login(), options);
    const sync::RoundReport first = syncer.round();
    EXPECT_EQ(first.salesSent, 1'000'001);
    EXPECT_EQ(first.holdersSent, 10'000);
    EXPECT_EQ(first.salesWaiting, 0);
    EXPECT_EQ(chain.centralSales(shop), Chain::localSales(shop));
    EXPECT_EQ(chain.scalar(QStringLiteral("SELECT count(*) FROM kavlo.holders")), "10000");

    const sync::RoundReport next = syncer.round();
    EXPECT_EQ(next.salesSent, 0);
    EXPECT_EQ(next.holdersSent, 0);
    EXPECT_TRUE(next.differences.empty());
}

} // namespace
