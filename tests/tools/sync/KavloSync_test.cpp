// kavlo-sync run as cron or an operator would run it.

#include "sync/ChainFixture.h"

#include "common/TestDb.h"
#include "common/ToolRun.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using kavlo::test::Chain;
using kavlo::test::ChainCounter;
using kavlo::test::TestDb;
using kavlo::test::ToolRun;

namespace {

// Runs the built kavlo-sync, whose path is the KAVLO_SYNC macro, and returns its exit code and
// captured output.
ToolRun RunSync(const QStringList& args)
{
    return kavlo::test::RunTool(QStringLiteral(KAVLO_SYNC), args);
}

// The permissions are set after the content is written and the file is closed. A failed open ends
// only this helper, not the calling test, through the ASSERT.
void WriteFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(permissions);
}

// The local times a run that ended just now may show: the minute may turn
// between the run and the look.
QStringList MinutesNow(const QDateTime& before)
{
    // Gives the minute when the run started and the minute now; callers accept either one, since a
    // run near a minute's end shows the earlier one.
    return {before.toString(QStringLiteral("HH:mm")), QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"))};
}

// kOwnerOnly is mode 0600; kAllRead adds group and other read, giving the 0644 named in the
// refusal message below.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kAllRead = kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// --help, --version and unknown options are StandardOptions' cases.
TEST(KavloSync, BadUsageIsOneLineAndTheUsage)
{
    // Each bad command line must exit with 2, print its one-line reason followed at once by the
    // usage text on stderr, and print nothing on stdout.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "kavlo-sync: missing --db\n"},
        {{QStringLiteral("--db")}, "kavlo-sync: Missing value after '--db'.\n"},
        {{QStringLiteral("--db"), QStringLiteral("x.db"), QStringLiteral("y")}, "kavlo-sync: unexpected argument 'y'\n"},
        {{QStringLiteral("--db"), QStringLiteral("x.db"), QStringLiteral("--batch"), QStringLiteral("0")},
         "kavlo-sync: --batch must be a number of rows above 0, not '0'\n"},
        // No way to hand it a password where the process list shows it.
        {{QStringLiteral("--db"), QStringLiteral("x.db"), QStringLiteral("--password"), QStringLiteral("s3cret")},
         "kavlo-sync: unknown option '--password'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun run = RunSync(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.message) + QStringLiteral("Usage: kavlo-sync --db PATH")))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(KavloSync, RefusesWhatItCannotUseBeforeContactingAnyone)
{
    TestDb db;
    // Only --db is passed, yet the first case reports sync.conf missing, so the tool looks for its
    // configuration in the database's folder.
    const QString config = db.dir() + QStringLiteral("/sync.conf");
    const QString password = db.dir() + QStringLiteral("/sync.password");
    WriteFile(password, "s3cret\n", kOwnerOnly);
    const struct {
        const char* what;
        QByteArray config;
        QFileDevice::Permissions passwordMode;
        const char* message;
    } cases[] = {
        {"no configuration", {}, kOwnerOnly, "sync.conf: No such file or directory"},
        {"a password in the connection string", "central = host=127.0.0.1 user=shop_1 password=s3cret\n", kOwnerOnly,
         "the connection string holds a password"},
        {"a password file others may read", "central = host=127.0.0.1 user=shop_1\npassword_file = " + password.toUtf8(),
         kAllRead, "the password file may be read by others (mode 0644)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before every case, so no case sees the previous case's configuration; the first
        // case then runs with none at all.
        QFile::remove(config);
        if (!c.config.isEmpty())
            WriteFile(config, c.config, kAllRead);
        // Only the third case loosens the password file to 0644; the others keep it at 0600, so
        // their failure comes from the configuration.
        QFile::setPermissions(password, c.passwordMode);
        const ToolRun run = RunSync({QStringLiteral("--db"), db.path()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        // No refusal may echo the password, whether it came from the connection string or from the
        // file.
        EXPECT_FALSE(run.err.contains(QLatin1String("s3cret")));
    }
    // A database path that does not exist exits with 1 and gives exactly this one line, naming the
    // path.
    const ToolRun missing = RunSync({QStringLiteral("--db"), db.dir() + QStringLiteral("/none.db")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, QStringLiteral("kavlo-sync: %1/none.db: no such database file\n").arg(db.dir()));
}

TEST(KavloSync, ACentralDatabaseOutOfReachLeavesTheSalesWaiting)
{
    TestDb db;
    db.addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    db.addSale(QStringLiteral("04A1"), 20, QStringLiteral("2026-03-01 09:05:00"));
    const QDateTime before = QDateTime::currentDateTime();
    // A port nothing listens on.
    WriteFile(db.dir() + QStringLiteral("/sync.conf"), "central = host=127.0.0.1 port=1 user=shop_1 dbname=chain\n",
              kAllRead);
    // The connection fails at once, and the run exits with 1 without touching the two sales.
    const ToolRun run = RunSync({QStringLiteral("--db"), db.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QLatin1String("kavlo-sync: connection to server at \"127.0.0.1\", port 1 failed")))
        << run.err.toStdString();
    // The error line ends with how many unsent sales remain, here the two added above.
    EXPECT_TRUE(run.err.endsWith(QLatin1String(" (2 sales waiting)\n"))) << run.err.toStdString();

    // --status reports the stored outcome of the last run and exits 0 even though that run failed.
    const ToolRun status = RunSync({QStringLiteral("--db"), db.path(), QStringLiteral("--status")});
    EXPECT_EQ(status.exitCode, 0);
    // Builds the expected start of the status for one given minute, so both candidate minutes can
    // be tried.
    const auto startsRight = [&status](const QString& minute) {
        return status.out.startsWith(QStringLiteral("Sync failed at %1 · last sync never · 2 sales waiting\n"
                                                    "Last failure: connection to server")
                                         .arg(minute));
    };
    const QStringList minutes = MinutesNow(before);
    EXPECT_TRUE(startsRight(minutes[0]) || startsRight(minutes[1])) << status.out.toStdString();
}

TEST(KavloSync, TellsWhatItSentAndWhichSalesDiffer)
{
    Chain chain;
    // A counter named "Shop 1", with its own local database, that signs in to the central database
    // as shop_1.
    ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    shop.db->addHolder(QStringLiteral("04A1"), QStringLiteral("Ana"), QStringLiteral("-"), QStringLiteral("-"));
    shop.db->addHolder(QStringLiteral("04B2"), QStringLiteral("Ben"), QStringLiteral("-"), QStringLiteral("-"));
    shop.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    shop.db->addSale(QStringLiteral("04B2"), -20, QStringLiteral("2026-03-01 09:05:00"));
    shop.db->addSale(QStringLiteral("04A1"), 1, QStringLiteral("2026-03-01 09:10:00"));
    const QStringList args{QStringLiteral("--db"), shop.db->path()};

    ToolRun run = RunSync(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Shop 1: 3 sales and 2 holders sent; no sales waiting\n");
    // A second run sends nothing, so rows already sent are not sent again.
    run = RunSync(args);
    EXPECT_EQ(run.out, "Shop 1: 0 sales and 0 holders sent; no sales waiting\n");

    // Sale 2, the 04B2 sale sent as -20, is changed to -25 after it was sent, and one new sale is
    // added.
    shop.db->changeSaleAmount(2, -25);
    shop.db->addSale(QStringLiteral("04A1"), 5, QStringLiteral("2026-03-01 09:20:00"));
    const QDateTime before = QDateTime::currentDateTime();
    run = RunSync(args);
    // Exit code 3 means the run sent the new sale but found a local sale that differs from what
    // was sent; the second line gives both versions.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "Shop 1: 1 sale and 0 holders sent; no sales waiting; 1 sale differs from the central copy\n"
                       "Shop 1: sale 2 was sent as 04B2 -20 2026-03-01 09:05:00; loader.db now holds 04B2 -25 "
                       "2026-03-01 09:05:00\n");
    run = RunSync(args + QStringList{QStringLiteral("--status")});
    // --status keeps exit code 3 while the difference remains, so cron or a script can see it
    // without a new sync.
    EXPECT_EQ(run.exitCode, 3);
    const QString shown = QStringLiteral("Last sync %1 · no sales waiting · 1 sale differs from the central copy\n");
    const QStringList minutes = MinutesNow(before);
    EXPECT_TRUE(run.out == shown.arg(minutes[0]) || run.out == shown.arg(minutes[1])) << run.out.toStdString();
}

} // namespace
