// kavlo-report --db PATH --from YYYY-MM-DD --to YYYY-MM-DD --output FILE.pdf|FILE.csv
// kavlo-report --db postgresql://... [--counter NAME] [--password-file FILE] ...
//
// Lists the sales of the range as the report page does and writes the pages
// Print would show (PDF) or the rows (CSV). The database is opened read-only
// and never created. Exit status: 0 done, 1 failure, 2 bad usage; a failure
// leaves no output file behind.

#include "ChainRows.h"
#include "core/ProgramOptions.h"
#include "report/Exports.h"
#include "report/PreparedReport.h"
#include "report/ReportText.h"
#include "store/Connection.h"
#include "store/DatabaseFile.h"
#include "store/SalesList.h"
#include "store/SqliteError.h"
#include "sync/CentralLogin.h"
#include "sync/PgConnection.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <stdexcept>

using namespace kavlo;

namespace {

constexpr int ExitFailure = 1;

const char* const Usage =
    "Usage: kavlo-report --db PATH --from YYYY-MM-DD --to YYYY-MM-DD --output FILE.pdf|FILE.csv\n"
    "       kavlo-report --help | --version\n"
    "\n"
    "Writes the sales report of the days FROM to TO (both whole) from the\n"
    "database PATH: a PDF with the pages the program's Print shows, or the\n"
    "rows as CSV (RFID,Name,Amount,Date), by the output's extension. The\n"
    "database is only read. The output appears complete or not at all.\n"
    "\n"
    "A report over a chain of shops reads the central database instead:\n"
    "\n"
    "  kavlo-report --db postgresql://USER@HOST/DATABASE [--counter NAME]\n"
    "               [--password-file FILE] --from DAY --to DAY --output FILE\n"
    "\n"
    "with a counter column and each counter's subtotal (in the CSV a record\n"
    "\"COUNTER,,Subtotal,AMOUNT,\" after its rows), for every counter or only\n"
    "the one named. The password comes from FILE (mode 0600) or ~/.pgpass,\n"
    "never from the command line; TLS as the URI's sslmode asks.\n"
    "\n"
    "Exit status: 0 written, 1 failed (database or output), 2 bad usage.\n";

// Bad usage or a failure, with the line to show.
struct Stop {
    int status;
    QString message;
};

QString Value(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name))
        throw Stop{ExitUsage, QStringLiteral("missing --%1").arg(name)};
    return parser.value(name);
}

QString Day(const QCommandLineParser& parser, const QString& name)
{
    const QString text = Value(parser, name);
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || text.size() != 10)
        throw Stop{ExitUsage, QStringLiteral("--%1 must be a day written YYYY-MM-DD, not '%2'").arg(name, text)};
    return text;
}

struct Options {
    QString db, from, to, output;
    bool csv = false;
    // A report over a chain: db is the central database's URI.
    bool chain = false;
    QString counter, passwordFile;
};

Options Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("db"), {}, QStringLiteral("PATH")},
                       {QStringLiteral("from"), {}, QStringLiteral("DAY")},
                       {QStringLiteral("to"), {}, QStringLiteral("DAY")},
                       {QStringLiteral("output"), {}, QStringLiteral("FILE")},
                       {QStringLiteral("counter"), {}, QStringLiteral("NAME")},
                       {QStringLiteral("password-file"), {}, QStringLiteral("FILE")}});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        throw Stop{ExitUsage, unknown.isEmpty() ? parser.errorText()
                                                : QStringLiteral("unknown option '%1%2'")
                                                      .arg(unknown.constFirst().size() == 1 ? "-" : "--",
                                                           unknown.constFirst())};
    }
    if (!parser.positionalArguments().isEmpty())
        throw Stop{ExitUsage, QStringLiteral("unexpected argument '%1'")
                                  .arg(parser.positionalArguments().constFirst())};
    Options o;
    o.db = Value(parser, QStringLiteral("db"));
    o.from = Day(parser, QStringLiteral("from"));
    o.to = Day(parser, QStringLiteral("to"));
    if (o.from > o.to) // the same form, so text order is day order
        throw Stop{ExitUsage, QStringLiteral("--from %1 is after --to %2").arg(o.from, o.to)};
    o.output = Value(parser, QStringLiteral("output"));
    o.chain = sync::IsCentralUri(o.db);
    o.counter = parser.value(QStringLiteral("counter"));
    o.passwordFile = parser.value(QStringLiteral("password-file"));
    if (o.chain) {
        // A password on the command line would show in the process list.
        try {
            sync::CheckConnectionString(o.db);
        } catch (const sync::LoginError& e) {
            throw Stop{ExitUsage, QStringLiteral("--db: %1").arg(QString::fromUtf8(e.what()))};
        }
    }
    if (!o.chain && (parser.isSet(QStringLiteral("counter")) || parser.isSet(QStringLiteral("password-file"))))
        throw Stop{ExitUsage, QStringLiteral("--counter and --password-file go with a central database "
                                             "(--db postgresql://...)")};
    // The output replaces its file whole: never let that be the database.
    if (!o.chain
        && (QFileInfo(o.output).absoluteFilePath() == QFileInfo(o.db).absoluteFilePath()
            || (QFileInfo::exists(o.output)
                && QFileInfo(o.output).canonicalFilePath() == QFileInfo(o.db).canonicalFilePath())))
        throw Stop{ExitUsage, QStringLiteral("--output must not be the database '%1'").arg(o.db)};
    const QString suffix = QFileInfo(o.output).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("csv"))
        throw Stop{ExitUsage, QStringLiteral("--output must name a .pdf or .csv file, not '%1'").arg(o.output)};
    o.csv = suffix == QLatin1String("csv");
    return o;
}

tool::ReportRows ListChainRows(const Options& o)
{
    try {
        return tool::ChainRows(o.db, o.passwordFile, o.from, o.to, o.counter);
    } catch (const sync::LoginError& e) {
        throw Stop{ExitFailure, QString::fromUtf8(e.what())};
    } catch (const sync::CentralError& e) {
        throw Stop{ExitFailure, QString::fromUtf8(e.what())};
    }
}

tool::ReportRows ListRows(const Options& o)
{
    if (o.chain)
        return ListChainRows(o);
    try {
        store::Connection conn;
        conn.setReadOnly(true);
        conn.setDatabase(o.db);
        // Connect waits a while for a sale the window is writing just now.
        conn.Connect();
        return {store::ListSales(conn, o.from, o.to), {}};
    } catch (const store::StoreError& e) {
        // SQLite's message, and what lies behind it when the file itself
        // is the cause (missing, not readable for this account, no database).
        const QString message = QString::fromUtf8(e.what());
        if (const store::FileProblem problem = store::WhyNotOpened(o.db.toStdString()))
            throw Stop{ExitFailure, QStringLiteral("%1: %2").arg(message, QString::fromStdString(problem.line()))};
        throw Stop{ExitFailure, QStringLiteral("%1: %2").arg(o.db, message)};
    }
}

void Write(const Options& o, tool::ReportRows listed)
{
    SaleRows& rows = listed.rows;
    try {
        if (o.csv) {
            report::ExportCsv(rows, o.output, listed.groups);
            return;
        }
        report::PreparedReport::Inputs inputs;
        inputs.getValue = [&o](const QString& name, QVariant& value) {
            report::DateRangeValue(name, value, o.from, o.to);
        };
        inputs.total = TotalOf(rows);
        inputs.groups = std::move(listed.groups);
        const report::PreparedReport prepared(o.chain ? report::ChainSalesReport() : report::SalesReport(),
                                              std::make_shared<const SaleRows>(std::move(rows)), inputs);
        report::ExportPdf(prepared, o.output);
    } catch (const report::ExportError& e) {
        throw Stop{ExitFailure, QString::fromUtf8(e.what())};
    }
}

// Qt's own notes (a missing runtime folder and the like) would spoil the
// one line a failure prints; only its critical messages are kept.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "kavlo-report: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto option = FindStandardOption(argc, argv); option != StandardOption::None)
        return AnswerStandardOption(option, "kavlo-report", Usage);
    // A command for scripts: no display is needed or used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQt);
    QGuiApplication app(argc, argv);
    try {
        const Options options = Parse(app.arguments());
        Write(options, ListRows(options));
        return 0;
    } catch (const Stop& stop) {
        if (stop.status == ExitUsage)
            return UsageError("kavlo-report", stop.message.toStdString(), Usage);
        std::fprintf(stderr, "kavlo-report: %s\n", qPrintable(stop.message));
        return stop.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavlo-report: %s\n", e.what());
        return ExitFailure;
    }
}
