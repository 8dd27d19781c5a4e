// The daily backup of a shop's file that has grown large (100,000 holders,
// 1,000,000 sales): the whole copy, checked and in place; the longest
// copying step, during which the database's lock is held; and the last
// step, which checks the copy (quick_check) and names it without touching
// the database. The steps are paced as in DailyBackup::runToEnd.
#include "SampleFiles.h"
#include "store/Connection.h"
#include "store/DailyBackup.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace kavlo;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_DailyBackup_LargeFile(benchmark::State& state)
{
    test::TestDb& db = bench::bigFile(test::TestDb::Kind::Schema);
    store::Connection conn;
    conn.setDatabase(db.path());
    conn.Connect();
    QDate today(2026, 3, 1);
    store::DailyBackup backup(conn, [&today] { return today; }, int(state.range(0)));

    double longestStep = 0;
    double checkStep = 0;
    int steps = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!backup.start()) {
            state.SkipWithError("no backup was due");
            break;
        }
        for (;;) {
            const auto stepStart = Clock::now();
            const auto progress = backup.step();
            ++steps;
            if (progress == store::DailyBackup::Progress::Done) {
                checkStep = std::max(checkStep, msSince(stepStart));
                break;
            }
            longestStep = std::max(longestStep, msSince(stepStart));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(msSince(start) / 1000.0);

        state.PauseTiming();
        QDir(QFileInfo(backup.lastCopy()).absolutePath()).removeRecursively();
        today = today.addDays(1);
        state.ResumeTiming();
    }
    state.counters["lock_ms_max"] = longestStep;
    state.counters["check_ms_max"] = checkStep;
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["MiB"] = double(QFileInfo(db.path()).size()) / (1024 * 1024);
}

BENCHMARK(BM_DailyBackup_LargeFile)
    ->Arg(store::DailyBackup::kPagesPerStep)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
