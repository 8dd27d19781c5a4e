// The printed report at scale: kavlo-report writing 10,000 and 100,000 rows
// (245 and 2,440 pages) to PDF, with its peak memory; the layout's cost
// against a bare QPdfWriter drawing the same texts; the preview's first page
// of a 100,000-row report.
#include "common/TestDb.h"
#include "SampleFiles.h"
#include "report/FontMeasure.h"
#include "report/PagePainter.h"
#include "report/PreparedReport.h"
#include "report/ReportText.h"
#include "store/Connection.h"
#include "store/SalesList.h"
#include "common/SampleData.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// posix_spawn is passed this process's environment, so the child also sees the QT_QPA_PLATFORM
// that main may set.
extern char** environ;

using namespace kavlo;

namespace {

// A file with n sales in November 2026, two thirds of them by known holders.
test::TestDb& SalesFile(int n)
{
    // The name includes n, so the 10,000-row and 100,000-row benchmarks each get a file of their
    // own.
    return bench::SampleFile("printed report " + std::to_string(n), test::SampleData::printedReportFile(5000, n));
}

// Lists all of November once; the shared pointer to const rows lets many prepared reports reuse
// the same rows without listing them again.
std::shared_ptr<const SaleRows> Listed(int n)
{
    store::Connection conn;
    conn.setDatabase(SalesFile(n).path());
    return std::make_shared<const SaleRows>(store::ListSales(conn, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")));
}

// getValue answers the report's named values with the November range, and the total is read from
// the rows before the pointer is moved into the report.
report::PreparedReport Prepared(std::shared_ptr<const SaleRows> rows)
{
    report::PreparedReport::Inputs inputs;
    inputs.getValue = [](const QString& name, QVariant& value) {
        report::DateRangeValue(name, value, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"));
    };
    inputs.total = TotalOf(*rows);
    return report::PreparedReport(report::SalesReport(), std::move(rows), inputs);
}

// kavlo-report as a script runs it; the peak resident memory of the child.
void BM_KavloReportPdf(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string db = SalesFile(n).path().toStdString();
    QTemporaryDir out;
    const std::string pdf = out.filePath("report.pdf").toStdString();
    long peakKb = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        // The list is null-terminated as posix_spawn requires, with argv[0] being the program's
        // own path.
        const char* argv[] = {KAVLO_REPORT, "--db", db.c_str(), "--from", "2026-11-01", "--to", "2026-11-30",
                              "--output", pdf.c_str(), nullptr};
        pid_t pid = 0;
        // A nonzero result means no child was started, so there is nothing to wait for.
        if (posix_spawn(&pid, KAVLO_REPORT, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("kavlo-report did not start");
            return;
        }
        int status = 0;
        rusage usage{};
        // wait4 blocks until this child exits and fills usage with that child's resource use
        // alone.
        wait4(pid, &status, 0, &usage);
        // A crash or a nonzero exit code ends the benchmark with an error.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("kavlo-report failed");
            return;
        }
        // On Linux ru_maxrss is in kilobytes; the largest value over the iterations is kept.
        peakKb = std::max(peakKb, usage.ru_maxrss);
        // Seconds and microseconds are added separately: for example, 1 s user and 0 s system with
        // 250,000 and 50,000 µs gives 1.3 s.
        cpuSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                      + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    // The child's own processor time: on a busy machine the wall clock
    // counts the other processes too.
    state.counters["child_cpu_s"] = cpuSeconds / double(state.iterations());
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    // The page count comes from pagination for n rows alone, without running the report.
    state.counters["pages"] = double(report::Paginate(report::SalesReport(), n).size());
}
BENCHMARK(BM_KavloReportPdf)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// In the process: prepare, lay out and write every page to a PDF in memory.
void BM_LayoutAndPdf(benchmark::State& state)
{
    // The rows are listed before the loop, so each iteration times only preparation, layout and
    // PDF writing.
    const std::shared_ptr<const SaleRows> rows = Listed(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        const report::PreparedReport prepared = Prepared(rows);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(report::ReportPageLayout(prepared.layout()));
        // Pages 0 through pageCount() - 1, that is, every page.
        report::PaintReport(prepared, writer, 0, prepared.pageCount() - 1);
        pages = prepared.pageCount();
    }
    // kIsIterationInvariantRate multiplies the page count by the iterations and divides by the
    // elapsed time, giving pages per second.
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LayoutAndPdf)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same texts at the same places, laid out beforehand: what QPdfWriter
// alone costs.
void BM_BarePdfWriter(benchmark::State& state)
{
    // Preparation and layout run once here, so the loop times only the drawing.
    const report::PreparedReport prepared = Prepared(Listed(int(state.range(0))));
    std::vector<report::ReportPage> pages;
    for (int i = 0; i < prepared.pageCount(); ++i)
        pages.push_back(prepared.page(i));
    const QFont regular = report::ReportFont(prepared.layout().font, false, 10);
    const QFont bold = report::ReportFont(prepared.layout().font, true, 10);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(report::ReportPageLayout(prepared.layout()));
        QPainter painter(&writer);
        // Line positions are at 96 per inch; at QPdfWriter's default 1200 dpi the scale is 12.5,
        // so x = 100 is drawn at 1250.
        const double scale = writer.logicalDpiX() / 96.0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The painter starts on the first page, so a new page is opened only between pages.
            if (i > 0)
                writer.newPage();
            for (const report::PlacedLine& line : pages[i].lines) {
                painter.setFont(line.object->bold ? bold : regular);
                painter.drawText(QPointF(line.x * scale, line.baseline * scale), line.text);
            }
        }
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BarePdfWriter)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// From the listed rows to the first page painted in the preview.
void BM_PreviewFirstPage(benchmark::State& state)
{
    const std::shared_ptr<const SaleRows> rows = Listed(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const report::PreparedReport prepared = Prepared(rows);
        // The signal is connected before show() so that the first paint cannot be missed.
        ui::ReportPreview preview(prepared);
        bool painted = false;
        QObject::connect(preview.pageView(), &ui::PageView::painted, [&](int) { painted = true; });
        preview.show();
        // qWaitFor keeps serving events for up to 30 s while it waits for the first paint.
        if (!QTest::qWaitFor([&] { return painted; }, 30000)) {
            state.SkipWithError("no page painted");
            return;
        }
        // The manual time runs from before preparation to the first paint.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["pages"] = prepared.pageCount();
    }
}
BENCHMARK(BM_PreviewFirstPage)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Paging through the 100,000-row preview: one page shown and painted.
void BM_PreviewNextPage(benchmark::State& state)
{
    // The preview is built once, so each iteration only changes the page.
    const report::PreparedReport prepared = Prepared(Listed(int(state.range(0))));
    ui::ReportPreview preview(prepared);
    preview.show();
    int page = 0;
    for (auto _ : state) {
        // Steps 97 pages each time and wraps around: with 2,440 pages, page 2,425 is followed by
        // page 82.
        page = (page + 97) % prepared.pageCount();
        preview.showPage(page);
        // repaint() paints at once instead of queueing the paint, so the painting falls inside the
        // iteration's time.
        preview.pageView()->repaint();
    }
}
BENCHMARK(BM_PreviewNextPage)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Without a display the offscreen platform is used, unless the caller has already chosen a
    // platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed English (US) locale, so locale-dependent formatting does not change with the
    // machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
