// A card record of a known holder in a shop's file that has grown large:
// 100,000 card holders and 1,000,000 sales, with and without the indexes
// of db/schema.sql; side by side with a bare SQLite lookup of the same row,
// the least any lookup can cost: the program's statement prepared once,
// bound, stepped, the holder's columns read, reset; on a connection with
// the program's page cache.
#include "SampleFiles.h"
#include "common/TestDb.h"
#include "card/CardLogic.h"
#include "card/Counter.h"
#include "core/Prompts.h"
#include "store/Holder.h"

#include <sqlite3.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kavlo;
using kavlo::bench::bigFile;
using kavlo::bench::kHolders;

namespace {

class SilentPrompts : public Prompts {
public:
    void notice(const QString&) override {}
    bool confirm(const QString&) override { return false; }
    void error(const QString&) override {}
};

// A holder in the middle of the table.
QString middleRfid()
{
    return QStringLiteral("%1").arg(kHolders / 2 * 7919, 8, 16, QChar(u'0')).toUpper();
}

void bareLookup(benchmark::State& state, test::TestDb::Kind kind)
{
    test::TestDb& db = bigFile(kind);
    sqlite3* conn = nullptr;
    sqlite3_open_v2(db.path().toUtf8().constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(conn, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(conn, store::kHolderLookupSql, -1, &stmt, nullptr);
    const QByteArray rfid = middleRfid().toUtf8();
    const int columns = sqlite3_column_count(stmt);
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, rfid.constData(), int(rfid.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_ROW)
            state.SkipWithError("holder not found");
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
        for (int c = 1; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(conn);
}

void cardRecordOfAKnownHolder(benchmark::State& state, test::TestDb::Kind kind)
{
    test::TestDb& db = bigFile(kind);
    SilentPrompts prompts;
    card::Counter counter(prompts, {[] { return true; }, [](const QString&) {}, [](int) {}});
    counter.open(db.path());
    card::CardLogic& logic = counter.card();

    const QString record = QStringLiteral("ID:%1:0:150.00").arg(middleRfid());
    for (auto _ : state) {
        logic.onDataRecv(record);
        if (!logic.display().pnlKeypad)
            state.SkipWithError("holder not found");
    }
}

void BM_BareLookup_Indexed(benchmark::State& state)
{
    bareLookup(state, test::TestDb::Kind::Schema);
}
void BM_BareLookup_NoIndex(benchmark::State& state)
{
    bareLookup(state, test::TestDb::Kind::Bare);
}
void BM_OnDataRecv_KnownHolder_Indexed(benchmark::State& state)
{
    cardRecordOfAKnownHolder(state, test::TestDb::Kind::Schema);
}
void BM_OnDataRecv_KnownHolder_NoIndex(benchmark::State& state)
{
    cardRecordOfAKnownHolder(state, test::TestDb::Kind::Bare);
}

BENCHMARK(BM_BareLookup_Indexed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLookup_NoIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OnDataRecv_KnownHolder_Indexed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OnDataRecv_KnownHolder_NoIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
