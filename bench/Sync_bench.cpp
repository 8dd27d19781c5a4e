// The chain's sync, measured by hand: build/bench/kavlo_sync_bench [SALES]
//
// On a PostgreSQL server of its own (durable writes, as a real one), with a
// counter's loader.db of SALES sales (1,000,000) and 1,000 holders:
// - a first sync of every sale (kavlo-sync's work: reading loader.db,
//   sending, storing under row-level security) against psql's \copy of the
//   same rows into the same table as its owner, in alternating rounds;
//   goal: the sync within 2x of \copy;
// - one round with nothing new, in the process that keeps its connections
//   (the window's job) and as a whole kavlo-sync run; goal: the round
//   within 20 ms.

#include "sync/ChainFixture.h"

#include "store/Connection.h"
#include "store/SyncSource.h"
#include "sync/CentralRows.h"
#include "sync/CounterSync.h"
#include "sync/SyncConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kavlo;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same rows as COPY text, as the owner would load them.
void WriteCopyFile(const test::ChainCounter& counter, const QString& counterId, const QString& path)
{
    store::Connection conn;
    conn.setReadOnly(true);
    conn.setDatabase(counter.db->path());
    store::SyncSource source(conn);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray rows;
    qint64 after = 0;
    for (;;) {
        const std::vector<store::SyncSale> sales = source.salesAfter(after, 50000);
        if (sales.empty())
            break;
        rows.clear();
        for (const store::SyncSale& sale : sales) {
            rows.append(counterId.toLatin1()).append('\t');
            sync::AppendSaleRow(rows, sale);
        }
        file.write(rows);
        after = sales.back().id;
    }
}

void Empty(test::Chain& chain, const test::ChainCounter& counter)
{
    chain.server().exec(QString::fromLatin1(test::Chain::kDatabase),
                        QStringLiteral("TRUNCATE kavlo.sale_differences, kavlo.sales, kavlo.holders"));
    chain.server().exec(QString::fromLatin1(test::Chain::kDatabase), QStringLiteral("CHECKPOINT"));
    QFile::remove(sync::StatePathFor(counter.db->path()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int salesCount = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    test::PgServer::Options durable;
    durable.durable = true;
    test::Chain chain(durable);
    test::ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    std::printf("making loader.db with %d sales...\n", salesCount);
    shop.db->addSampleData(test::SampleData::cardRecordFile(1000, salesCount));
    const QString counterId = chain.scalar(QStringLiteral("SELECT id FROM kavlo.counters"));
    const QString copyFile = shop.db->dir() + QStringLiteral("/sales.copy");
    WriteCopyFile(shop, counterId, copyFile);

    std::vector<double> copies, syncs;
    for (int round = 0; round < 3; ++round) {
        Empty(chain, shop);
        auto start = Clock::now();
        chain.server().psql(QString::fromLatin1(test::Chain::kDatabase),
                            {QStringLiteral("-c"), QStringLiteral("\\copy kavlo.sales (counter_id, local_id, rfid_no, "
                                                                  "amount, sold_at) FROM '%1'")
                                                       .arg(copyFile)});
        copies.push_back(Ms(Clock::now() - start));

        Empty(chain, shop);
        start = Clock::now();
        const sync::RoundReport report = sync::CounterSync(shop.db->path(), shop.login()).round();
        syncs.push_back(Ms(Clock::now() - start));
        if (report.salesSent != salesCount) {
            std::fprintf(stderr, "the sync sent %lld sales\n", static_cast<long long>(report.salesSent));
            return 1;
        }
        std::printf("round %d: psql \\copy %.0f ms, first sync %.0f ms\n", round + 1, copies.back(), syncs.back());
    }
    const double ratio = Median(syncs) / Median(copies);
    std::printf("first sync of %d sales: median %.0f ms; psql \\copy median %.0f ms; ratio %.2fx (goal <= 2x) %s\n",
                salesCount, Median(syncs), Median(copies), ratio, ratio <= 2 ? "MET" : "MISSED");

    sync::CounterSync keeping(shop.db->path(), shop.login());
    keeping.round();
    std::vector<double> rounds;
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        keeping.round();
        rounds.push_back(Ms(Clock::now() - start));
    }
    std::printf("a round with nothing new, connections kept: median %.2f ms, worst %.2f ms (goal <= 20 ms) %s\n",
                Median(rounds), *std::max_element(rounds.begin(), rounds.end()),
                Median(rounds) <= 20 ? "MET" : "MISSED");

    std::vector<double> runs;
    for (int i = 0; i < 10; ++i) {
        QProcess p;
        const auto start = Clock::now();
        p.start(QStringLiteral(KAVLO_SYNC), {QStringLiteral("--db"), shop.db->path()});
        p.waitForFinished(60000);
        runs.push_back(Ms(Clock::now() - start));
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "kavlo-sync: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    std::printf("a whole kavlo-sync run with nothing new (start, connect, round): median %.1f ms\n", Median(runs));
    return 0;
}
