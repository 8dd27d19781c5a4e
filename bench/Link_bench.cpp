// The reader's line while the program has other work, on a real
// pseudo-terminal:
// - a card's record to the card painted: from the record's last byte on
//   the line to the window's paint of the card's RFID, less the 100 ms of
//   silence that end the record, on the large file (100,000 holders,
//   1,000,000 sales); with the window idle, and while a worker thread of
//   its own lists a month of sales again and again on its own connection;
//   the ratio busy / idle;
// - a device that hangs up: the processor time of the 300 ms after it,
//   against 300 ms of a quiet open line (the link must close the port, or
//   Qt reports the failed read again on every turn of the event loop);
// - a sender that never pauses: the window thread's longest gap between
//   the ticks of a 10 ms timer while 1 MiB floods the line, against the
//   same stretch with a quiet line.
#include "SampleFiles.h"

#include "app/MainFrm.h"
#include "common/EventLoopWait.h"
#include "common/FarEnd.h"
#include "common/TestDb.h"
#include "core/Prompts.h"
#include "link/ReaderLink.h"
#include "link/SteadyClock.h"
#include "store/Connection.h"
#include "store/DailyBackup.h"
#include "store/SalesList.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <atomic>
#include <chrono>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kavlo;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class SilentPrompts : public Prompts {
public:
    void notice(const QString&) override {}
    bool confirm(const QString&) override { return false; }
    void error(const QString&) override {}
};

// When a label is first painted showing the expected text.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QLabel* label) : m_label(label) { label->installEventFilter(this); }

    // Waits (serving events) for the label painted with `text`; its time,
    // or nothing after 5 s.
    std::optional<Clock::time_point> waitForPaint(const QString& text)
    {
        m_expected = text;
        m_paintedAt.reset();
        QEventLoop loop;
        m_painted = [&loop] { loop.quit(); };
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        m_painted = nullptr;
        return m_paintedAt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint && !m_paintedAt && m_label->text() == m_expected) {
            m_paintedAt = Clock::now();
            if (m_painted)
                QTimer::singleShot(0, m_painted);
        }
        return false;
    }

private:
    QLabel* m_label;
    QString m_expected;
    std::optional<Clock::time_point> m_paintedAt;
    std::function<void()> m_painted;
};

// The window on the large file, connected to a pseudo-terminal.
struct WindowOnTheLargeFile {
    WindowOnTheLargeFile()
        : file(bench::bigFile(test::TestDb::Kind::Schema))
    {
        // Today's copy is made first, so the window's start-up backup has
        // nothing to do while it is measured.
        store::Connection conn;
        conn.setDatabase(file.path());
        conn.Connect();
        store::DailyBackup(conn, [] { return QDate::currentDate(); }).runToEnd();

        app::TfrmMain::Options options;
        options.databasePath = file.path();
        options.prompts = &prompts;
        window = std::make_unique<app::TfrmMain>(options);
        window->show();
        window->link().setPort(device.path());
        window->link().Open();
        watch = std::make_unique<PaintWatch>(window->form().lblID);
    }

    test::TestDb& file;
    SilentPrompts prompts;
    test::FarEnd device;
    std::unique_ptr<app::TfrmMain> window;
    std::unique_ptr<PaintWatch> watch;
};

// Holder i's card in the sample file.
QString cardOfHolder(int i)
{
    return QStringLiteral("%1").arg(i * 7919, 8, 16, QChar(u'0')).toUpper();
}

// A thread that lists a month of sales on its own connection until stopped.
class BusyLister {
public:
    explicit BusyLister(const QString& path)
        : m_thread([this, path] {
            store::Connection conn;
            conn.setDatabase(path);
            conn.setReadOnly(true);
            conn.Connect();
            while (!m_stop)
                benchmark::DoNotOptimize(store::ListSales(conn, "2020-01-01", "2020-01-31").size());
        })
    {
    }
    ~BusyLister()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Made by the first card benchmark, gone before the application.
std::unique_ptr<WindowOnTheLargeFile> s_window;
double s_idleMedianMs = 0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void reportLatencies(benchmark::State& state, std::vector<double> latencies)
{
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = median(latencies);
    state.counters["p90_ms"] = latencies[latencies.size() * 9 / 10];
    state.counters["max_ms"] = latencies.back();
}

void cardPainted(benchmark::State& state, bool busy)
{
    if (!s_window)
        s_window = std::make_unique<WindowOnTheLargeFile>();
    WindowOnTheLargeFile* w = s_window.get();
    std::unique_ptr<BusyLister> lister;
    if (busy) {
        lister = std::make_unique<BusyLister>(w->file.path());
        test::SpinFor(500); // the lister is under way
    }
    std::vector<double> latencies;
    static int n = 0; // two cards in turn, so every record changes the screen
    for (auto _ : state) {
        const QString card = cardOfHolder(++n % 2 ? 1 : bench::kHolders / 2);
        w->device.write(QStringLiteral("ID:%1:0:150.00").arg(card).toLatin1());
        const Clock::time_point lastByte = Clock::now();
        const std::optional<Clock::time_point> painted = w->watch->waitForPaint(card);
        if (!painted) {
            state.SkipWithError("the card was not painted within 5 s");
            break;
        }
        const double ms = msBetween(lastByte, *painted) - link::ReaderLink::SilenceMs;
        latencies.push_back(ms);
        state.SetIterationTime(std::max(ms, 0.0) / 1000.0);
    }
    if (latencies.empty())
        return;
    reportLatencies(state, latencies);
    if (!busy)
        s_idleMedianMs = median(latencies);
    else if (s_idleMedianMs > 0)
        state.counters["median_vs_idle"] = median(latencies) / s_idleMedianMs;
}

void BM_CardPainted_WindowIdle(benchmark::State& state)
{
    cardPainted(state, false);
}
void BM_CardPainted_WhileAWorkerListsSales(benchmark::State& state)
{
    cardPainted(state, true);
}

void BM_DeviceGone_ProcessorTime(benchmark::State& state)
{
    double quietMs = 0;
    double goneMs = 0;
    for (auto _ : state) {
        auto device = std::make_unique<test::FarEnd>();
        link::ReaderLink link;
        link.setPort(device->path());
        link.Open();
        if (!link.Connected()) {
            state.SkipWithError("the pseudo-terminal did not open");
            break;
        }
        double before = test::ProcessCpuMs();
        test::SpinFor(300);
        quietMs += test::ProcessCpuMs() - before;

        device->hangUp();
        before = test::ProcessCpuMs();
        test::SpinFor(300);
        goneMs += test::ProcessCpuMs() - before;
        if (link.Connected())
            state.SkipWithError("the link stayed open");
    }
    const double n = double(state.iterations());
    state.counters["quiet_cpu_ms"] = quietMs / n;
    state.counters["gone_cpu_ms"] = goneMs / n;
    state.counters["ratio"] = goneMs / std::max(quietMs, 0.001);
}

// The longest gap between ticks of a 10 ms timer while `during` runs.
template <typename Work>
qint64 longestTickGap(Work&& during)
{
    qint64 last = link::SteadyMs();
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = link::SteadyMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start(10);
    during();
    return longest;
}

void BM_EndlessSender_WindowTickGap(benchmark::State& state)
{
    QByteArray burst(1024 * 1024, 'x');
    double quiet = 0;
    double flooded = 0;
    for (auto _ : state) {
        test::FarEnd device;
        link::ReaderLink link;
        link.setPort(device.path());
        link.Open();
        qint64 floodMs = 0;
        flooded += double(longestTickGap([&] {
            std::atomic<bool> sent = false;
            const qint64 start = link::SteadyMs();
            std::thread sender([&] {
                device.write(burst);
                sent = true;
            });
            test::SpinUntil([&] { return sent.load(); }, 60000);
            sender.join();
            test::SpinUntil([&] { return link.allHandedOver(); }, 10000);
            floodMs = link::SteadyMs() - start;
        }));
        quiet += double(longestTickGap([&] { test::SpinFor(int(floodMs)); }));
    }
    const double n = double(state.iterations());
    state.counters["quiet_gap_ms"] = quiet / n;
    state.counters["flood_gap_ms"] = flooded / n;
    state.counters["ratio"] = flooded / std::max(quiet, 1.0);
}

BENCHMARK(BM_CardPainted_WindowIdle)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardPainted_WhileAWorkerListsSales)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceGone_ProcessorTime)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndlessSender_WindowTickGap)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_window.reset();
    return 0;
}
