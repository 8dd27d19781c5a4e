// Printing reaches a real print system: a CUPS scheduler of the test's own
// (its configuration, spool and socket in a temporary folder), with a
// cups-pdf queue as its default printer. The machine's own scheduler and
// printers are never asked: CUPS_SERVER points every client of this
// process at the private socket.

#include "report/ReportRows.h"

#include "common/PdfText.h"
#include "common/QtPrinters.h"
#include "report/Exports.h"
#include "ui/ReportPreview.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace kavlo;
using namespace kavlo::report;
using kavlo::ui::PageView;
using kavlo::ui::ReportPreview;
using kavlo::test::Prepare;
using kavlo::test::ReadPdf;
using kavlo::test::DaySales;

namespace {

const QString QueueName = QStringLiteral("KavloTestPdf");
const QString CupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

struct Command {
    int status;
    QString output;
};

Command RunCommand(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

// cupsd in the foreground with everything it writes under one folder.
class PrivateScheduler {
public:
    PrivateScheduler()
    {
        // Filters run as the scheduler's user "lp": it must reach the spool.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        write("cupsd.conf", QStringLiteral("Listen %1\n"
                                           "LogLevel info\n"
                                           "Browsing No\n"
                                           "WebInterface No\n"
                                           "DefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                           "    Allow all\n  </Limit>\n</Policy>\n")
                                .arg(socket()));
        write("cups-files.conf", QStringLiteral("ServerRoot %1\n"
                                                "RequestRoot %1/spool\n"
                                                "TempDir %1/spool/tmp\n"
                                                "CacheDir %1/cache\n"
                                                "StateDir %1/state\n"
                                                "AccessLog %1/log/access_log\n"
                                                "ErrorLog %1/log/error_log\n"
                                                "PageLog %1/log/page_log\n")
                                     .arg(m_dir.path()));
        // Every CUPS client of this process (Qt's printer support, lpadmin,
        // lpstat) talks to this scheduler, and reads no lpoptions or
        // client.conf of the machine or the user.
        qputenv("CUPS_SERVER", socket().toLocal8Bit());
        qputenv("CUPS_SERVERROOT", m_dir.path().toLocal8Bit());
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(QStringLiteral("cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"), m_dir.filePath("cupsd.conf"),
                                                QStringLiteral("-s"), m_dir.filePath("cups-files.conf")});
        m_running = m_cupsd.waitForStarted(30000) && QTest::qWaitFor([] {
            return RunCommand(QStringLiteral("lpstat"), {QStringLiteral("-r")}).output.contains("scheduler is running");
        }, 60000);
    }

    ~PrivateScheduler()
    {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(30000))
            m_cupsd.kill();
    }

    bool running() const { return m_running && m_cupsd.state() == QProcess::Running; }
    QString socket() const { return m_dir.filePath("cups.sock"); }
    QString log() const
    {
        QFile f(m_dir.filePath("log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
    }

private:
    void write(const char* name, const QString& text)
    {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toLocal8Bit());
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    bool m_running = false;
};

// Where cups-pdf puts a job of this user: its "Out" setting in
// /etc/cups/cups-pdf.conf, ${HOME}/PDF unless changed.
QString CupsPdfOutput()
{
    const passwd* pw = getpwuid(getuid());
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        static const QRegularExpression outLine(QStringLiteral(R"(^\s*Out\s+(\S+)\s*$)"),
                                                QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = outLine.match(QString::fromLocal8Bit(conf.readAll()));
        if (m.hasMatch())
            out = m.captured(1);
    }
    return out.replace(QLatin1String("${HOME}"), QString::fromLocal8Bit(pw->pw_dir))
        .replace(QLatin1String("${USER}"), QString::fromLocal8Bit(pw->pw_name));
}

} // namespace

TEST(CupsPrint, PreviewPrintsThroughAPrivateSchedulerTheSamePagesAsTheExport)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "cups-pdf's backend runs only under a scheduler started as root";
    ASSERT_TRUE(QFile::exists(CupsPdfPpd)) << "printer-driver-cups-pdf is not installed (scripts/deps.sh)";

    PrivateScheduler cups;
    ASSERT_TRUE(cups.running()) << cups.log().toStdString();
    // The queue turns the job's PDF into PostScript for cups-pdf. Debian's
    // default converter gives Type 3 fonts without text (the page looks
    // right but its words read as symbols); pdftocairo keeps the text.
    const Command add = RunCommand(QStringLiteral("lpadmin"), {"-p", QueueName, "-E", "-v", "cups-pdf:/", "-P", CupsPdfPpd,
                                                        "-o", "pdftops-renderer-default=pdftocairo"});
    ASSERT_EQ(add.status, 0) << add.output.toStdString();
    ASSERT_EQ(RunCommand(QStringLiteral("lpadmin"), {"-d", QueueName}).status, 0);

    const PreparedReport report = Prepare(DaySales(80)); // 3 pages
    ReportPreview preview(report);
    QPrinter& printer = preview.printer();
    ASSERT_EQ(printer.printerName(), QueueName) << "the scheduler's default printer";
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    const QString title = QStringLiteral("kavlo-test-%1-%2").arg(getpid()).arg(QDateTime::currentMSecsSinceEpoch());
    printer.setDocName(title);
    // cups-pdf names the file after the job's title; it goes, pass or fail.
    const QDir out(CupsPdfOutput());
    const struct RemoveJobFiles {
        const QDir& dir;
        QString title;
        ~RemoveJobFiles()
        {
            for (const QString& f : dir.entryList({title + "*"}, QDir::Files))
                QFile::remove(dir.filePath(f));
        }
    } removeJobFiles{out, title};
    ASSERT_TRUE(preview.print(printer));

    QString printed;
    const bool done = QTest::qWaitFor([&] {
        const QStringList files = out.entryList({title + "*.pdf"}, QDir::Files);
        if (files.isEmpty())
            return false;
        printed = out.filePath(files.front());
        // The job is done when the scheduler says so; the file is whole then.
        return RunCommand(QStringLiteral("lpstat"), {"-W", "not-completed", "-o", QueueName}).output.trimmed().isEmpty();
    }, 120000);
    ASSERT_TRUE(done) << "no PDF from the queue in " << out.path().toStdString() << "\n" << cups.log().toStdString();

    QTemporaryDir dir;
    ExportPdf(report, dir.filePath("exported.pdf"));
    const auto fromQueue = ReadPdf(printed);
    const auto exported = ReadPdf(dir.filePath("exported.pdf"));
    ASSERT_EQ(exported.size(), 3u);
    ASSERT_EQ(fromQueue.size(), exported.size());
    for (std::size_t i = 0; i < exported.size(); ++i) {
        EXPECT_EQ(fromQueue[i].lines(), exported[i].lines()) << "page " << i + 1;
        EXPECT_NEAR(fromQueue[i].width, 612, 1) << "Letter";
        EXPECT_NEAR(fromQueue[i].height, 792, 1) << "Letter";
    }
}
