// kavlo-sync --db PATH [--config FILE] [--check-all] [--batch ROWS]
// kavlo-sync --status --db PATH
//
// Sends a counter's new and changed card holders and its new sales from
// loader.db (only read) to the chain's central PostgreSQL database, then
// compares sent sales with loader.db. Exit status: 0 done, 1 failure,
// 2 bad usage, 3 done but sales differ from the central copy.

#include "core/ProgramOptions.h"
#include "store/SqliteError.h"
#include "sync/CentralLogin.h"
#include "sync/CounterSync.h"
#include "sync/SyncConfig.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>

using namespace kavlo;

namespace {

// These match the exit statuses listed in Usage; bad usage returns ExitUsage.
constexpr int ExitFailure = 1;
constexpr int ExitDifferences = 3;

// Printed by --help and, through UsageError, after a usage mistake.
const char* const Usage =
    "Usage: kavlo-sync --db PATH [--config FILE] [--check-all] [--batch ROWS]\n"
    "       kavlo-sync --status --db PATH [--config FILE]\n"
    "       kavlo-sync --help | --version\n"
    "\n"
    "Sends the new and changed card holders and the new sales of the counter's\n"
    "database PATH (a loader.db; it is only read) to the chain's central\n"
    "PostgreSQL database, then compares sales sent earlier with PATH and lists\n"
    "those that changed or disappeared since; the central copy keeps what was\n"
    "sent. A run that is interrupted or fails loses nothing: the next one goes\n"
    "on from what the central database holds. Two runs at once are safe.\n"
    "\n"
    "  --config FILE  the configuration (default: sync.conf beside PATH):\n"
    "                   central = CONNECTION STRING (libpq; no password in it)\n"
    "                   password_file = FILE (mode 0600; default: ~/.pgpass)\n"
    "                   every = SECONDS (the pause of Kavlo's background job)\n"
    "  --check-all    compare every sent sale, not only the newest and a slice,\n"
    "                 and send every holder again (unchanged ones stay as they are)\n"
    "  --batch ROWS   rows per transaction on the central database (20000)\n"
    "  --status       tell the last run's outcome and the sales waiting,\n"
    "                 without contacting the central database\n"
    "\n"
    "Its notes (the last run, the holders as sent) are kept in PATH's folder\n"
    "as NAME-sync.db for PATH NAME.db.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 bad usage, 3 done, but sales differ from\n"
    "the central copy (listed on standard output).\n";

// Thrown to end a run. main turns it into the exit status, adding the usage text when the status
// is ExitUsage.
struct Stop {
    int status;
    QString message;
};

struct Options {
    QString db;
    QString config;
    bool checkAll = false;
    bool status = false;
    int batch = 20000;
};

// Builds Options from the arguments, program name first. Each usage mistake throws Stop with
// ExitUsage. --help and --version are not declared here because main answers them before parsing.
Options Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("db"), {}, QStringLiteral("PATH")},
                       {QStringLiteral("config"), {}, QStringLiteral("FILE")},
                       {QStringLiteral("batch"), {}, QStringLiteral("ROWS")},
                       {QStringLiteral("check-all"), {}},
                       {QStringLiteral("status"), {}}});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // An unknown name of one letter is shown with "-" and a longer one with "--", e.g. "-x"
        // but "--foo".
        throw Stop{ExitUsage, unknown.isEmpty() ? parser.errorText()
                                                : QStringLiteral("unknown option '%1%2'")
                                                      .arg(unknown.constFirst().size() == 1 ? "-" : "--",
                                                           unknown.constFirst())};
    }
    if (!parser.positionalArguments().isEmpty())
        throw Stop{ExitUsage, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst())};
    Options o;
    if (!parser.isSet(QStringLiteral("db")))
        throw Stop{ExitUsage, QStringLiteral("missing --db")};
    o.db = parser.value(QStringLiteral("db"));
    o.config = parser.isSet(QStringLiteral("config")) ? parser.value(QStringLiteral("config"))
                                                       : sync::SyncConfig::DefaultPath(o.db);
    o.checkAll = parser.isSet(QStringLiteral("check-all"));
    o.status = parser.isSet(QStringLiteral("status"));
    // A value that is not a number makes ok false, and a value below 1 is rejected too, e.g. "abc"
    // and "0" both stop the run.
    if (parser.isSet(QStringLiteral("batch"))) {
        bool ok = false;
        o.batch = parser.value(QStringLiteral("batch")).toInt(&ok);
        if (!ok || o.batch < 1)
            throw Stop{ExitUsage, QStringLiteral("--batch must be a number of rows above 0, not '%1'")
                                      .arg(parser.value(QStringLiteral("batch")))};
    }
    return o;
}

void Print(FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
}

// Gives the singular text for exactly 1 and otherwise fills %1 in the plural, e.g. 0 gives "0
// sales waiting".
QString Counted(qint64 count, const char* one, const char* many)
{
    return count == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(count);
}

// Reports the stored status without a round and exits 3 when that status records differences.
int ShowStatus(sync::CounterSync& syncer)
{
    const sync::SyncStatus status = syncer.status();
    Print(stdout, sync::StatusText(status, QDateTime::currentDateTimeUtc()));
    if (!status.problem.isEmpty())
        Print(stdout, QStringLiteral("Last failure: %1").arg(status.problem));
    return status.differences > 0 ? ExitDifferences : 0;
}

// Checks that the database file exists, then reads the config and login, turning any error from
// them into a failure Stop. --status returns after the syncer is made but before any round.
int Run(const Options& o)
{
    if (!QFileInfo(o.db).isFile())
        throw Stop{ExitFailure, QStringLiteral("%1: no such database file").arg(o.db)};
    sync::SyncConfig config;
    sync::PgLogin login;
    try {
        config = sync::SyncConfig::Read(o.config);
        login = sync::MakeLogin(config.central, config.passwordFile);
    } catch (const std::exception& e) {
        throw Stop{ExitFailure, QString::fromUtf8(e.what())};
    }
    sync::SyncOptions options;
    options.batchRows = o.batch;
    options.checkAll = o.checkAll;
    sync::CounterSync syncer(o.db, login, options);
    if (o.status)
        return ShowStatus(syncer);

    sync::RoundReport report;
    try {
        report = syncer.round();
    } catch (const std::exception& e) {
        // A failed round reports how many sales are still waiting, taken from the status after the
        // failure.
        const sync::SyncStatus status = syncer.status();
        throw Stop{ExitFailure, QStringLiteral("%1 (%2)").arg(QString::fromUtf8(e.what()),
                                                              Counted(status.waiting, "1 sale waiting", "%1 sales waiting"))};
    }
    // The sales figure adds salesSent and unsentAdded together. The difference clause is left
    // empty when nothing differs.
    Print(stdout, QStringLiteral("%1: %2 and %3 sent; %4%5")
                      .arg(report.counter, Counted(report.salesSent + report.unsentAdded, "1 sale", "%1 sales"),
                           Counted(report.holdersSent, "1 holder", "%1 holders"),
                           report.salesWaiting == 0 ? QStringLiteral("no sales waiting")
                                                    : Counted(report.salesWaiting, "1 sale waiting", "%1 sales waiting"),
                           report.openDifferences == 0
                               ? QString()
                               : QStringLiteral("; ") + Counted(report.openDifferences, "1 sale differs from the central copy",
                                                                "%1 sales differ from the central copy")));
    for (const sync::SaleDifference& difference : report.differences)
        Print(stdout, QStringLiteral("%1: %2").arg(report.counter, sync::DescribeDifference(difference)));
    return report.openDifferences > 0 ? ExitDifferences : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Standard options are answered before any parsing, so --help and --version work without --db.
    if (const auto option = FindStandardOption(argc, argv); option != StandardOption::None)
        return AnswerStandardOption(option, "kavlo-sync", Usage);
    QStringList arguments;
    // argv[0] is kept because QCommandLineParser::parse treats the first argument as the program
    // name.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        return Run(Parse(arguments));
    } catch (const Stop& stop) {
        // Usage errors go through UsageError. Other stops print their message to stderr and exit
        // with their own status.
        if (stop.status == ExitUsage)
            return UsageError("kavlo-sync", stop.message.toStdString(), Usage);
        Print(stderr, QStringLiteral("kavlo-sync: %1").arg(stop.message));
        return stop.status;
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("kavlo-sync: %1").arg(QString::fromUtf8(e.what())));
        return ExitFailure;
    }
}
