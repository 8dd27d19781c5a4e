// The Report page over a shop's file grown large: 100,000 card holders and
// 1,000,000 sales over ten years, a tenth of them by cards without a holder
// row, with and without the indexes of db/schema.sql.
//
// - one month, "Report" as the page runs it (statement, rows, grid), against
//   the sqlite3 shell running the same statement on the same file, in
//   paired rounds that take turns: the median of the rounds' ratios by wall
//   time (ratio) and by CPU time (cpu_ratio), which a busy machine disturbs
//   less;
// - the whole ten years listed in the page's grid (best_ms, best_cpu_ms),
//   with the peak memory of the run (peak_MB, from VmHWM after resetting it)
//   and the time to make the last row current and repaint (scroll_ms);
// - one month on the file without indexes.
// The EXPLAIN QUERY PLAN of the statement on each file goes to stderr.
#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "SampleFiles.h"
#include "store/Connection.h"
#include "store/SalesList.h"
#include "store/SalesReport.h"
#include "common/SampleData.h"
#include "ui/MainForm.h"
#include "ui/ReportPage.h"
#include "ui/SalesGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace kavlo;

namespace {

using bench::kHolders;
using bench::kSales;
// One month in the middle of the ten years.
const QString kMonthFrom = QStringLiteral("2020-03-01");
const QString kMonthTo = QStringLiteral("2020-03-31");
const QString kAllFrom = QStringLiteral("2000-01-01");
const QString kAllTo = QStringLiteral("2030-12-31");

void printPlan(const QString& path, const char* what)
{
    store::Connection conn;
    conn.setDatabase(path);
    std::fprintf(stderr, "EXPLAIN QUERY PLAN of the sales list, %s:\n", what);
    for (const QString& line : store::SalesListPlan(conn))
        std::fprintf(stderr, "  %s\n", line.toUtf8().constData());
}

// Sales every 315 seconds from 2016-01-01: ten years. Every tenth sale is
// by one of 50,000 cards without a holder row; the others by one of the
// 100,000 holders.
test::TestDb& bigFile(test::TestDb::Kind kind)
{
    bool made = false;
    test::TestDb& file =
        bench::SampleFile("report page", test::SampleData::reportPageFile(kHolders, kSales), kind, &made);
    if (made)
        printPlan(file.path(), kind == test::TestDb::Kind::Schema ? "file with indexes" : "file without indexes");
    return file;
}

// Wall and CPU time of one measured stretch, in milliseconds.
struct Times {
    double wall = 1e12;
    double cpu = 1e12;
    void keepBest(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The sqlite3 shell running the same statement with the same bound texts,
// its output to /dev/null. Wall time from start to exit; CPU time of the
// child (user and system).
bool runShell(const QString& path, const QString& from, const QString& to, Times& took)
{
    const QString script = QStringLiteral(".parameter init\n"
                                          ".parameter set :dFrom \"'%1'\"\n"
                                          ".parameter set :dTo \"'%2'\"\n"
                                          "%3;\n")
                               .arg(store::SalesListFrom(from), store::SalesListTo(to),
                                    QString::fromLatin1(store::kSalesListSql));
    QProcess shell;
    shell.setStandardOutputFile(QStringLiteral("/dev/null"));
    const double cpuBefore = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {path});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    if (!shell.waitForFinished(120'000) || shell.exitCode() != 0)
        return false;
    took = {timer.nsecsElapsed() / 1e6, cpuMs(RUSAGE_CHILDREN) - cpuBefore};
    return true;
}

// The page as the window has it: the form's controls, the page's logic and
// its grid, shown on the offscreen screen.
struct Page {
    explicit Page(const QString& path)
    {
        conn.setDatabase(path);
        form.setupUi(&window);
        page = std::make_unique<ui::ReportPage>(form, conn, prompts);
        form.PageControl->setCurrentWidget(form.tsReport);
        window.show();
        QApplication::processEvents();
    }
    void list(const QString& from, const QString& to)
    {
        form.edtDateFrom->setValue(QDate::fromString(from, Qt::ISODate));
        form.edtDateTo->setValue(QDate::fromString(to, Qt::ISODate));
        page->RzButton12Click();
    }

    store::Connection conn;
    test::ScriptedPrompts prompts;
    QMainWindow window;
    ui::MainForm form;
    std::unique_ptr<ui::ReportPage> page;
};

// Rounds of one run of ours and one of the shell's, in alternating order
// (ours first in odd rounds, the shell first in even ones), so both see the
// same load on the machine and neither always gets the warmer cache. Each
// round gives one ratio; the medians of the rounds' ratios and times count.
void oneMonth(benchmark::State& state, test::TestDb::Kind kind)
{
    const QString path = bigFile(kind).path();
    Page page(path);
    std::vector<double> oursWall, oursCpu, shellWall, shellCpu, ratio, cpuRatio;
    const auto runOurs = [&](Times& took) {
        const double cpuBefore = cpuMs(RUSAGE_SELF);
        QElapsedTimer timer;
        timer.start();
        page.list(kMonthFrom, kMonthTo);
        took = {timer.nsecsElapsed() / 1e6, cpuMs(RUSAGE_SELF) - cpuBefore};
        return page.prompts.errors.isEmpty() && page.page->report().count() > 0;
    };
    for (auto _ : state) {
        Times ours, shell;
        const bool oursFirst = ratio.size() % 2 == 0;
        bool ok = oursFirst ? runOurs(ours) : true;
        ok = ok && runShell(path, kMonthFrom, kMonthTo, shell);
        ok = ok && (oursFirst || runOurs(ours));
        if (!ok) {
            state.SkipWithError("no rows, or the sqlite3 shell failed");
            return;
        }
        state.SetIterationTime(ours.wall / 1e3);
        oursWall.push_back(ours.wall);
        oursCpu.push_back(ours.cpu);
        shellWall.push_back(shell.wall);
        shellCpu.push_back(shell.cpu);
        ratio.push_back(ours.wall / shell.wall);
        cpuRatio.push_back(ours.cpu / shell.cpu);
    }
    state.counters["rows"] = page.page->report().count();
    state.counters["ours_ms"] = median(oursWall);
    state.counters["shell_ms"] = median(shellWall);
    state.counters["ratio"] = median(ratio);
    state.counters["ours_cpu_ms"] = median(oursCpu);
    state.counters["shell_cpu_ms"] = median(shellCpu);
    state.counters["cpu_ratio"] = median(cpuRatio);
    state.counters["cpu_ratio_max"] = *std::max_element(cpuRatio.begin(), cpuRatio.end());
}

void BM_Report_OneMonth_Indexed(benchmark::State& state)
{
    oneMonth(state, test::TestDb::Kind::Schema);
}
void BM_Report_OneMonth_NoIndex(benchmark::State& state)
{
    oneMonth(state, test::TestDb::Kind::Bare);
}

long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_Report_TenYears(benchmark::State& state)
{
    const QString path = bigFile(test::TestDb::Kind::Schema).path();
    long peak = 0;
    double scrollMs = 0;
    int rows = 0;
    Times listed;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Page>(path);
        resetPeak();
        state.ResumeTiming();

        const double cpuBefore = cpuMs(RUSAGE_SELF);
        QElapsedTimer listing;
        listing.start();
        page->list(kAllFrom, kAllTo);
        QApplication::processEvents();
        listed.keepBest(listing.nsecsElapsed() / 1e6, cpuMs(RUSAGE_SELF) - cpuBefore);

        state.PauseTiming();
        rows = page->page->report().count();
        QTableView* grid = page->form.RzDBGrid1;
        QElapsedTimer timer;
        timer.start();
        page->page->setCurrentRow(rows - 1);
        grid->viewport()->repaint();
        scrollMs = timer.nsecsElapsed() / 1e6;
        peak = std::max(peak, peakKb());
        page.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["best_ms"] = listed.wall;
    state.counters["best_cpu_ms"] = listed.cpu;
    state.counters["peak_MB"] = peak / 1024.0;
    state.counters["scroll_ms"] = scrollMs;
}

BENCHMARK(BM_Report_OneMonth_Indexed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_Report_OneMonth_NoIndex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_Report_TenYears)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
