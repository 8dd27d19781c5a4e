// kavlo-soak: loads, deductions and resets by a scripted operator through
// the real card logic and the real serial link, against simulated readers
// with faults switched on, while another connection locks loader.db at
// random. At the end the readers' ledgers of what each card received are
// matched against the sales recorded and the loads the operator was told
// about. Exits 1 on any discrepancy, double sale or stall.

#include "Lane.h"
#include "LockHolder.h"
#include "Reconcile.h"

#include "store/Connection.h"
#include "store/Sales.h"
#include "store/SqliteError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kavlo;
using namespace kavlo::soak;

namespace {

// Sums over every lane: the lane counters in sum, the reconciled money in money, and keptAside as
// the number of sales still held back by the lanes at the end. That last figure differs from
// sum.prompts.keptAside, which counts the times a sale was kept aside.
struct Totals {
    LaneResult sum;
    Reconciliation money;
    int keptAside = 0;
};

// Adds each counter of c into the same counter of to, to fold one lane's prompt counts into the
// total. A counter added to Counts but not added here stays zero in the report.
void add(SoakPrompts::Counts& to, const SoakPrompts::Counts& c)
{
    to.confirmed += c.confirmed;
    to.unconfirmedLoads += c.unconfirmedLoads;
    to.unconfirmedResets += c.unconfirmedResets;
    to.reminders += c.reminders;
    to.settledApplied += c.settledApplied;
    to.settledNotApplied += c.settledNotApplied;
    to.settledMismatch += c.settledMismatch;
    to.keptAside += c.keptAside;
    to.keptWritten += c.keptWritten;
    to.refusedStore += c.refusedStore;
    to.refusedAmount += c.refusedAmount;
    to.questions += c.questions;
    to.other += c.other;
}

// Opens loader.db read-only and appends each sale in the order Sales::inOrder gives, wrapping the
// stored amount in Cents. A StoreError ends the read with its text in error and a false result;
// sales pushed before the throw stay in the vector, and other exceptions pass through.
bool readSales(const QString& path, std::vector<CardAmount>& sales, QString& error)
{
    store::Connection conn;
    conn.setReadOnly(true);
    conn.setDatabase(path);
    try {
        for (const store::SaleAmount& sale : store::Sales(conn).inOrder())
            sales.push_back({sale.rfid, Cents(sale.amount)});
    } catch (const store::StoreError& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The boxes' amounts are read back with ',' grouping and '.' decimals.
    QLocale::setDefault(QLocale::c());
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Money soak of the card logic and the reader link."));
    parser.addHelpOption();
    const QCommandLineOption operationsOption("operations", "Operator actions in all (default 10000).", "N", "10000");
    const QCommandLineOption lanesOption("lanes", "Counters with a reader each, run side by side (default 8).", "N", "8");
    const QCommandLineOption seedOption("seed", "Seed of every random choice (default 1).", "S", "1");
    const QCommandLineOption confirmOption("confirm-ms", "The card logic's wait for an answer (default 3000).", "MS", "3000");
    const QCommandLineOption schemaOption("schema", "db/schema.sql for the new loader.db.", "FILE",
                                          QStringLiteral(KAVLO_SOURCE_DIR "/db/schema.sql"));
    const QCommandLineOption workOption("work", "Keep loader.db and the ledgers in DIR (default: a temporary one).", "DIR");
    const QCommandLineOption traceOption("trace", "Write lane-N.log beside loader.db (use with --work).");
    const QCommandLineOption noLongLocksOption("no-long-locks", "The other program never holds its write lock past the store's wait.");
    parser.addOptions({operationsOption, lanesOption, seedOption, confirmOption, schemaOption, workOption, noLongLocksOption, traceOption});
    parser.process(app);

    // toInt gives 0 for text that is not a number. The lane count is clamped to at least 1, so the
    // division and modulo that split the operations never divide by zero.
    const int operations = parser.value(operationsOption).toInt();
    const int lanes = std::max(1, parser.value(lanesOption).toInt());
    const auto seed = parser.value(seedOption).toUInt();
    const int confirmMs = parser.value(confirmOption).toInt();

    // The temporary directory is deleted when main returns. With --work it is still made but not
    // used, so loader.db and the ledgers outlive the run.
    QTemporaryDir temporary;
    const QString work = parser.isSet(workOption) ? parser.value(workOption) : temporary.path();
    QDir().mkpath(work);
    const QString db = QDir(work).filePath(QStringLiteral("loader.db"));
    // An old loader.db is removed so that kavlo-setup-db makes a fresh one from the schema. Other
    // files in the work directory are left alone.
    QFile::remove(db);
    const QString tools = QCoreApplication::applicationDirPath();
    // Any nonzero result, including the negative codes QProcess::execute returns when the program
    // cannot start or crashes, ends the run with status 2. That keeps setup failures apart from
    // status 1, which means a money discrepancy.
    if (QProcess::execute(tools + QStringLiteral("/kavlo-setup-db"), {parser.value(schemaOption), db}) != 0) {
        std::fprintf(stderr, "kavlo-soak: could not make %s\n", qPrintable(db));
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    // The lock holder's seed is derived from --seed, so a given seed repeats its locking too. Long
    // write locks are on unless --no-long-locks is given.
    LockHolder other(db, seed * 7919u + 13u, !parser.isSet(noLongLocksOption));
    other.start();

    // There is one slot per lane, made before any thread starts. Each thread writes only its own
    // index, and the slots are read only after every thread is waited for, so no lock is needed.
    std::vector<LaneResult> results(std::size_t(lanes), LaneResult{});
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < lanes; ++i) {
        LaneConfig config;
        config.index = i;
        // The operations are spread so that the first operations % lanes lanes take one extra,
        // e.g. 10 operations over 3 lanes gives 4, 3 and 3.
        config.operations = operations / lanes + (i < operations % lanes ? 1 : 0);
        // Lane seeds are seed*1000+i, e.g. seed 1 and lane 2 give 1002, so lanes of one run get
        // different seeds while the lane count stays under 1000.
        config.seed = seed * 1000u + std::uint32_t(i);
        config.databasePath = db;
        config.simProgram = tools + QStringLiteral("/kavlo-reader-sim");
        config.workDir = work;
        config.confirmMs = confirmMs;
        // Even lanes run chunked and odd lanes do not, so any run with two or more lanes covers
        // both modes.
        config.chunked = i % 2 == 0;
        config.trace = parser.isSet(traceOption);
        // config is captured by copy and results by reference. The Lane is built and run inside
        // the new thread.
        threads.emplace_back(QThread::create([config, &results] { results[std::size_t(config.index)] = Lane(config).run(); }));
        threads.back()->start();
    }
    // Every lane finishes before the other connection stops, so the random locking lasts the whole
    // run.
    for (auto& thread : threads)
        thread->wait();
    const LockHolder::Counts locks = other.stop();

    std::vector<CardAmount> sales;
    QString error;
    // Sales are read only after all writers, lanes and lock holder alike, have stopped.
    if (!readSales(db, sales, error)) {
        std::fprintf(stderr, "kavlo-soak: reading the sales: %s\n", qPrintable(error));
        return 2;
    }

    Totals t;
    for (int i = 0; i < lanes; ++i) {
        LaneResult& r = results[std::size_t(i)];
        // Sales are assigned to lanes by card prefix "L<i>C". The trailing C keeps lane 1's "L1C"
        // from matching lane 10's "L10C".
        const QString prefix = QStringLiteral("L%1C").arg(i);
        std::vector<CardAmount> laneSales;
        for (const CardAmount& sale : sales) {
            if (sale.rfid.startsWith(prefix))
                laneSales.push_back(sale);
        }
        // Sales a lane kept aside and never wrote count as recorded for that lane's
        // reconciliation.
        laneSales.insert(laneSales.end(), r.keptAside.begin(), r.keptAside.end());
        const Reconciliation m = Reconcile(r.sent, r.ledger, laneSales, r.mismatchLoads);
        t.money.loadsApplied += m.loadsApplied;
        t.money.resetsApplied += m.resetsApplied;
        t.money.creditedCents += m.creditedCents;
        t.money.recordedCents += m.recordedCents;
        t.money.salesCount += m.salesCount;
        t.money.toldMismatches += m.toldMismatches;
        t.money.discrepancies += m.discrepancies;
        t.money.doubleSales += m.doubleSales;
        for (const QString& d : m.details)
            t.money.details << QStringLiteral("lane %1: %2").arg(i).arg(d);
        // Each ledger line that could not be read counts as one discrepancy with its own detail.
        for (const QString& unread : r.unreadableLedger) {
            ++t.money.discrepancies;
            t.money.details << QStringLiteral("lane %1: unreadable ledger line '%2'").arg(i).arg(unread);
        }
        t.sum.operations += r.operations;
        t.sum.loadsSent += r.loadsSent;
        t.sum.resetsSent += r.resetsSent;
        t.sum.lifts += r.lifts;
        t.sum.lateAnswers += r.lateAnswers;
        t.sum.stalls += r.stalls;
        t.sum.oddMessages += r.oddMessages;
        t.keptAside += int(r.keptAside.size());
        add(t.sum.prompts, r.prompts);
        t.sum.problems << r.problems;
    }

    const SoakPrompts::Counts& p = t.sum.prompts;
    // Prints a name left-aligned in 34 columns followed by its count.
    const auto line = [](const char* name, long long value) { std::printf("%-34s %lld\n", name, value); };
    std::printf("kavlo-soak: %d lanes, seed %u, confirm wait %d ms, %.1f s\n", lanes, seed, confirmMs,
                double(clock.elapsed()) / 1000.0);
    line("operations", t.sum.operations);
    line("loads sent", t.sum.loadsSent);
    line("  confirmed (Load Successful.)", p.confirmed);
    line("  unconfirmed, told", p.unconfirmedLoads);
    line("  settled: applied, recorded", p.settledApplied);
    line("  settled: not applied", p.settledNotApplied);
    line("  settled: mismatch, told", p.settledMismatch);
    line("  answers made late (> wait)", t.sum.lateAnswers);
    line("resets sent", t.sum.resetsSent);
    line("  unconfirmed resets, told", p.unconfirmedResets);
    line("refused: unconfirmed reminder", p.reminders);
    line("refused: sale not recordable", p.refusedStore);
    line("refused: past the balance", p.refusedAmount);
    line("cards lifted", t.sum.lifts);
    line("sales kept aside / written later", p.keptAside);
    line("  written later", p.keptWritten);
    line("  still kept at the end", t.keptAside);
    line("other program: read locks", locks.reads);
    line("other program: write locks", locks.writes);
    line("other program: long write locks", locks.longWrites);
    line("loads applied by the readers", t.money.loadsApplied);
    line("resets applied by the readers", t.money.resetsApplied);
    line("sales", t.money.salesCount);
    std::printf("%-34s %s\n", "credited total", qPrintable(PesoText(t.money.creditedCents)));
    std::printf("%-34s %s\n", "recorded total", qPrintable(PesoText(t.money.recordedCents)));
    line("applied without sale, mismatch told", t.money.toldMismatches);
    line("discrepancies", t.money.discrepancies);
    line("double sales", t.money.doubleSales);
    line("stalls", t.sum.stalls);
    line("odd messages (run together, cut)", t.sum.oddMessages);
    line("other boxes", p.other);
    // Only the first 40 details and notes are printed; the counts above include all of them.
    for (const QString& d : t.money.details.mid(0, 40))
        std::printf("DISCREPANCY %s\n", qPrintable(d));
    for (const QString& problem : t.sum.problems.mid(0, 40))
        std::printf("NOTE %s\n", qPrintable(problem));
    std::fflush(stdout);
    // The run passes only with no discrepancies, no double sales and no stalls. Told mismatches,
    // odd messages and notes are reported but never fail it.
    return t.money.discrepancies == 0 && t.money.doubleSales == 0 && t.sum.stalls == 0 ? 0 : 1;
}
