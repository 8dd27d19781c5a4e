// --help, --version and an unknown option, as every program of the package
// answers them: without a display and without a database, also for an
// account that is not root (the child drops to nobody with setpriv when the
// tests run as root).

#include "core/ProgramOptions.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// An exitCode of -1 is left when the child hangs past 60 seconds or does not exit normally, so
// every exit-code check then fails.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display of any kind, and no database named.
Outcome runBare(const QString& program, const QStringList& args, bool asNobody)
{
    // The display variables and KAVLO_DB are removed, so --help and --version must work with no
    // display and no database named.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KAVLO_DB"})
        env.remove(name);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory("/");
    // setpriv runs the program as nobody and nogroup with no supplementary groups, and the
    // program's own arguments follow it.
    if (asNobody)
        p.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", program} + args);
    else
        p.start(program, args);
    Outcome r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    // Both streams are decoded as UTF-8 and compared whole, so any stray output fails a check.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

struct Program {
    const char* name;
    const char* path;
    const char* usageStart; // the first line of its usage
};

// Paths come from build-time definitions. The usage lines are checked exactly, including "usage:"
// against "Usage:".
const Program Programs[] = {
    {"kavlo", KAVLO_BINARY_DIR "/kavlo", "usage: kavlo [--db PATH]\n"},
    {"kavlo-setup-db", KAVLO_SETUP_DB, "usage: kavlo-setup-db SCHEMA.sql DB_PATH\n"},
    {"kavlo-report", KAVLO_REPORT,
     "Usage: kavlo-report --db PATH --from YYYY-MM-DD --to YYYY-MM-DD --output FILE.pdf|FILE.csv\n"},
    {"kavlo-sync", KAVLO_SYNC, "Usage: kavlo-sync --db PATH [--config FILE] [--check-all] [--batch ROWS]\n"},
};

struct OptionCase {
    const char* name;
    Program program;
    bool asNobody;
};

// Makes gtest name a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class StandardOptions : public testing::TestWithParam<OptionCase> {
protected:
    void SetUp() override
    {
        // Only root can switch to nobody with setpriv. When the tests already run without root,
        // the plain case covers the same ground.
        if (GetParam().asNobody && ::geteuid() != 0)
            GTEST_SKIP() << "the tests already run as an account that is not root";
    }
};

std::vector<OptionCase> allCases()
{
    // Each program runs once as itself and once as nobody, which gives 8 cases.
    std::vector<OptionCase> cases;
    for (const Program& p : Programs) {
        for (bool nobody : {false, true})
            cases.push_back({p.name, p, nobody});
    }
    return cases;
}

} // namespace

TEST_P(StandardOptions, HelpAndVersionPrintAndEndWithoutADisplay)
{
    const Program& p = GetParam().program;
    const Outcome help = runBare(p.path, {"--help"}, GetParam().asNobody);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    // The usage goes to standard output and must mention --version. Standard error stays empty.
    EXPECT_TRUE(help.out.startsWith(p.usageStart)) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
    EXPECT_EQ(help.err, "");

    const Outcome version = runBare(p.path, {"--version"}, GetParam().asNobody);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    // The version line is exactly the program's name, a space, KAVLO_VERSION and a newline.
    EXPECT_EQ(version.out, QStringLiteral("%1 %2\n").arg(p.name, KAVLO_VERSION));
    EXPECT_EQ(version.err, "");
}

TEST_P(StandardOptions, AnUnknownOptionPrintsTheUsageOnStandardErrorAndEndsWith2)
{
    const Program& p = GetParam().program;
    const Outcome r = runBare(p.path, {"--landscape"}, GetParam().asNobody);
    EXPECT_EQ(r.exitCode, kavlo::ExitUsage);
    EXPECT_EQ(r.out, "");
    // The error line is followed at once by the usage, with nothing on standard output.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("%1: unknown option '--landscape'\n%2").arg(p.name, p.usageStart)))
        << r.err.toStdString();
}

// Gives names such as "kavlosetupdbAsNobody". The hyphens are erased because gtest test names
// cannot hold them.
INSTANTIATE_TEST_SUITE_P(Programs, StandardOptions, testing::ValuesIn(allCases()), [](const auto& info) {
    std::string name = std::string(info.param.name) + (info.param.asNobody ? "AsNobody" : "");
    std::erase(name, '-');
    return name;
});

TEST(StandardOptions, TheSimulatorAlsoTellsItsVersion)
{
    // The simulator is checked only for --version and only as the current account.
    const Outcome r = runBare(KAVLO_READER_SIM, {"--version"}, false);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("kavlo-reader-sim %1\n").arg(KAVLO_VERSION));
}
