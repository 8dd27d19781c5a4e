// kavlo --db PATH and KAVLO_DB: which database file is opened.

#include "app/CommandLine.h"

#include "common/TestDb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

using kavlo::app::CommandLine;
using kavlo::app::ParseCommandLine;
using kavlo::test::TestDb;

namespace {

// One parser case: the arguments and KAVLO_DB value given, and the path, help, version and error
// outcome expected.
struct PathCase {
    const char* name;
    QStringList arguments; // after the program's name
    QString env;           // KAVLO_DB
    QString path;          // expected; relative ones are from the working directory
    bool help;
    bool error;
    bool version = false;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class CommandLinePath : public testing::TestWithParam<PathCase> {};

} // namespace

TEST_P(CommandLinePath, DbOptionWinsOverTheVariableWhichWinsOverTheDefault)
{
    const PathCase& c = GetParam();
    // The program's name is put first, as the parser is given the full argument list.
    const CommandLine result = ParseCommandLine(QStringList{"kavlo"} + c.arguments, c.env);
    // An empty expected path means none was chosen; the others are compared after being made
    // absolute against the working directory, so "shop/loader.db" is expected as that directory
    // plus "/shop/loader.db".
    EXPECT_EQ(result.databasePath, c.path.isEmpty() ? QString() : QDir::current().absoluteFilePath(c.path));
    EXPECT_EQ(result.help, c.help);
    EXPECT_EQ(result.version, c.version);
    // Only whether an error text is present is checked, not its wording; the text is printed when
    // the check fails.
    EXPECT_EQ(!result.error.isEmpty(), c.error) << result.error.toStdString();
}

// Each instantiated test is named by the case's name field, so those names have to stay distinct
// valid test names.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLinePath,
    testing::Values(PathCase{"Nothing", {}, "", "", false, false},
                    PathCase{"VariableOnly", {}, "/srv/shop/loader.db", "/srv/shop/loader.db", false, false},
                    PathCase{"OptionOnly", {"--db", "/var/lib/kavlo/loader.db"}, "", "/var/lib/kavlo/loader.db", false, false},
                    PathCase{"OptionOverVariable", {"--db", "/a/loader.db"}, "/b/loader.db", "/a/loader.db", false, false},
                    PathCase{"OptionWithEquals", {"--db=/a/loader.db"}, "/b/loader.db", "/a/loader.db", false, false},
                    PathCase{"RelativeOption", {"--db", "shop/loader.db"}, "", "shop/loader.db", false, false},
                    PathCase{"RelativeVariable", {}, "loader.db", "loader.db", false, false},
                    PathCase{"LastOptionCounts", {"--db", "/a.db", "--db", "/b.db"}, "", "/b.db", false, false},
                    PathCase{"ToolkitOptionsLeftAlone", {"-platform", "offscreen", "--db", "/a.db"}, "", "/a.db", false, false},
                    PathCase{"ToolkitOptionsInEveryForm",
                             {"-style", "fusion", "-style=fusion", "--platform", "offscreen", "-reverse", "--db", "/a.db"},
                             "", "/a.db", false, false},
                    PathCase{"Help", {"--help"}, "", "", true, false},
                    PathCase{"Version", {"--version"}, "", "", false, false, true},
                    PathCase{"UnknownOption", {"--db", "/a.db", "--verbose"}, "", "", false, true},
                    PathCase{"ToolkitOptionWithAValueItTakesNone", {"-reverse=yes"}, "", "", false, true},
                    PathCase{"StrayArgument", {"loader.db"}, "", "", false, true},
                    PathCase{"OptionWithoutValue", {"--db"}, "/b.db", "", false, true},
                    PathCase{"OptionWithEmptyValue", {"--db="}, "/b.db", "", false, true}),
    [](const auto& info) { return info.param.name; });

namespace {

// The real executable, started with a database named on its command line
// or in its environment. The daily backup it makes at start-up shows which
// file it opened.
struct Started {
    // Output holds standard output and error together; exitCode stays -1 when the process is
    // killed after the awaited file appears.
    QString out;
    int exitCode = -1;
};

Started runKavlo(const QStringList& arguments, const QString& env, const QString& waitForFile)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window start without a display; KAVLO_DB is removed when no
    // value is given, so the runner's own environment cannot pick the database.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (env.isEmpty())
        environment.remove("KAVLO_DB");
    else
        environment.insert("KAVLO_DB", env);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(KAVLO_BINARY_DIR "/kavlo"), arguments);
    p.waitForStarted(30000);
    Started result;
    // Without a file to wait for, the process is expected to end by itself, as it does with --help
    // or bad arguments.
    if (waitForFile.isEmpty()) {
        p.waitForFinished(30000);
        result.exitCode = p.exitCode();
    } else {
        QDeadlineTimer deadline(30000);
        // Otherwise this polls every 50 ms until the file exists, 30 seconds pass or the process
        // exits, and then kills it, since a started window keeps running.
        while (!QFileInfo::exists(waitForFile) && !deadline.hasExpired() && p.state() == QProcess::Running)
            QTest::qWait(50);
        p.kill();
        p.waitForFinished(30000);
    }
    result.out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return result;
}

QString todaysCopy(const TestDb& db)
{
    // Uses the real current date, as no day is passed to the started process.
    return db.dir() + "/backups/loader-" + QDate::currentDate().toString("yyyy-MM-dd") + ".db";
}

} // namespace

TEST(CommandLineKavlo, OpensTheFileNamedByDbOverKavloDb)
{
    TestDb named;
    TestDb inEnvironment;
    runKavlo({"--db", named.path()}, inEnvironment.path(), todaysCopy(named));
    EXPECT_TRUE(QFileInfo::exists(todaysCopy(named)));
    // No backups folder beside the KAVLO_DB file shows that file was not opened.
    EXPECT_FALSE(QFileInfo::exists(inEnvironment.dir() + "/backups"));

    // Without --db, the same run now backs up the file named in KAVLO_DB.
    runKavlo({}, inEnvironment.path(), todaysCopy(inEnvironment));
    EXPECT_TRUE(QFileInfo::exists(todaysCopy(inEnvironment)));
}

TEST(CommandLineKavlo, HelpAndBadArgumentsNeedNoDisplay)
{
    const Started help = runKavlo({"--help"}, {}, {});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("usage: kavlo [--db PATH]")) << help.out.toStdString();

    const Started bad = runKavlo({"--db"}, {}, {});
    // A --db without its value exits with status 2.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.contains("--db needs the path")) << bad.out.toStdString();
}
