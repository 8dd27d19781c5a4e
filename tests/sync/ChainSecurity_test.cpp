// What keeps the counters of a chain apart and the password out of sight:
// row-level security per counter role, the password only from a file of
// mode 0600 or libpq's own, TLS where the connection string asks for it.

#include "sync/ChainFixture.h"

#include "sync/CentralLogin.h"
#include "sync/CounterSync.h"
#include "sync/SyncConfig.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::test::Chain;
using kavlo::test::ChainCounter;

namespace {

// Gives each test a chain with two counters, so one counter's role can be tested against the
// other's rows.
class ChainSecurityTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so chain is built before shop1 and shop2 bind
    // to counters it owns. Moving the chain field below them would bind the references to a chain
    // that does not yet exist.
    ChainSecurityTest()
        : shop1(chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1")))
        , shop2(chain.addCounter(QStringLiteral("Shop 2"), QStringLiteral("shop_2")))
    {
    }

    Chain chain;
    ChainCounter& shop1;
    ChainCounter& shop2;
};

// Shop 1 syncs first so that it has central rows, and those rows are recorded. Shop 2's role then
// runs each statement, and afterwards shop 1's central data must be exactly as recorded.
TEST_F(ChainSecurityTest, ACounterCannotWriteAnotherCountersRows)
{
    shop1.db->addHolder(QStringLiteral("04A1"), QStringLiteral("Ana"), QStringLiteral("-"), QStringLiteral("-"));
    shop1.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    sync::CounterSync(shop1.db->path(), shop1.login()).round();
    const test::SalesTotals shop1Sales = chain.centralSales(shop1);
    const std::vector<QString> shop1Holders = chain.centralHolders(shop1);
    const QString id1 = chain.scalar(QStringLiteral("SELECT id FROM kavlo.counters WHERE name = 'Shop 1'"));
    const QString id2 = chain.scalar(QStringLiteral("SELECT id FROM kavlo.counters WHERE name = 'Shop 2'"));

    // Shop 2's own role, logged in as its kavlo-sync is.
    sync::PgConnection shop2Login(shop2.login());
    // Each case has a label, a statement, the substring the server's refusal must contain, and for
    // allowed statements the expected count. That count is rows returned for a SELECT and rows
    // affected otherwise.
    const struct {
        const char* what;
        QString sql;
        const char* refusal; // empty: allowed, touching `rows` rows
        qint64 rows;
    } cases[] = {
        {"a sale filed under shop 1",
         QStringLiteral("INSERT INTO kavlo.sales VALUES (%1, 99, '04A1', 1000, '2026-03-01 10:00:00')").arg(id1),
         "new row violates row-level security policy", 0},
        {"a holder filed under shop 1",
         QStringLiteral("INSERT INTO kavlo.holders VALUES (%1, 99, '04A1', 'Mallory', '-', '-', NULL)").arg(id1),
         "new row violates row-level security policy", 0},
        {"shop 1's sale overwritten by an upsert",
         QStringLiteral("INSERT INTO kavlo.holders VALUES (%1, 1, '04A1', 'Mallory', '-', '-', NULL) "
                        "ON CONFLICT (counter_id, local_id) DO UPDATE SET name = excluded.name")
             .arg(id1),
         "new row violates row-level security policy", 0},
        {"shop 1's holders updated", QStringLiteral("UPDATE kavlo.holders SET name = 'Mallory' WHERE counter_id = %1").arg(id1),
         "", 0},
        {"shop 1's sales changed", QStringLiteral("UPDATE kavlo.sales SET amount = 0 WHERE counter_id = %1").arg(id1),
         "permission denied for table sales", 0},
        {"shop 1's sales deleted", QStringLiteral("DELETE FROM kavlo.sales WHERE counter_id = %1").arg(id1),
         "permission denied for table sales", 0},
        {"shop 1's sales read", QStringLiteral("SELECT * FROM kavlo.sales WHERE counter_id = %1").arg(id1), "", 0},
        {"a difference noted for shop 1",
         QStringLiteral("INSERT INTO kavlo.sale_differences (counter_id, local_id, gone) VALUES (%1, 1, true)").arg(id1),
         "new row violates row-level security policy", 0},
        {"a holder of its own",
         QStringLiteral("INSERT INTO kavlo.holders VALUES (%1, 5, '04B2', 'Ben', '-', '-', NULL)").arg(id2), "", 1},
        {"its own holder handed to shop 1",
         QStringLiteral("UPDATE kavlo.holders SET counter_id = %1 WHERE counter_id = %2").arg(id1, id2),
         "new row violates row-level security policy", 0},
        {"a counter of its own", QStringLiteral("INSERT INTO kavlo.counters(name, db_role) VALUES ('Fake', 'shop_2')"),
         "permission denied for table counters", 0},
    };
    // An allowed statement must have an empty refusal and the expected count. A refused one must
    // carry the expected text, and the refusal must be non-empty. An empty refusal is found at
    // position 0 of any message, so the STRNE check is what makes an unexpected refusal fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const sync::PgResult result = shop2Login.exec(c.sql.toUtf8().constData());
            EXPECT_STREQ(c.refusal, "") << "allowed";
            // Some allowed statements still touch nothing. "shop 1's holders updated" passes but
            // affects 0 rows, and "shop 1's sales read" returns 0 rows, because row-level security
            // hides shop 1's rows from shop 2.
            EXPECT_EQ(c.sql.startsWith(u"SELECT") ? result.rows() : result.affected(), c.rows);
        } catch (const sync::CentralError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            EXPECT_STRNE(c.refusal, "") << e.what();
        }
    }
    // This catches any case that the server let through and that still changed shop 1's rows.
    EXPECT_EQ(chain.centralSales(shop1), shop1Sales);
    EXPECT_EQ(chain.centralHolders(shop1), shop1Holders);
}

// Each shop syncs one sale. A login made a member of kavlo_reader must then count both sales
// across the counters, and its insert and update must each throw CentralError.
TEST_F(ChainSecurityTest, TheReaderRoleReadsEveryCounterAndWritesNothing)
{
    shop1.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    shop2.db->addSale(QStringLiteral("04B2"), 20, QStringLiteral("2026-03-01 09:00:00"));
    sync::CounterSync(shop1.db->path(), shop1.login()).round();
    sync::CounterSync(shop2.db->path(), shop2.login()).round();
    // The fixed password is only for this throwaway role; the test never searches for it.
    chain.server().exec(QString::fromLatin1(Chain::kDatabase),
                        QStringLiteral("CREATE ROLE owner LOGIN PASSWORD 'pw-owner' IN ROLE kavlo_reader"));
    sync::PgConnection owner(
        {chain.server().conninfo(QStringLiteral("owner"), QString::fromLatin1(Chain::kDatabase)).toUtf8(), "pw-owner"});
    EXPECT_EQ(owner.exec("SELECT count(*) FROM kavlo.sales").int64(0, 0), 2);
    EXPECT_THROW(owner.exec("INSERT INTO kavlo.sales VALUES (1, 9, 'x', 1, 'd')"), sync::CentralError);
    EXPECT_THROW(owner.exec("UPDATE kavlo.holders SET name = 'x'"), sync::CentralError);
}

// Turns on statement and connection logging, runs the real sync program, and then checks its
// output, the error from a wrong password, the sync status, the server log and the notes file. The
// password must appear in none of them.
TEST_F(ChainSecurityTest, ThePasswordShowsNowhere)
{
    // Every statement and connection in the server's log.
    chain.server().exec(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"));
    chain.server().exec(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET log_connections = on"));
    // ALTER SYSTEM only writes the settings; the reload makes the server use them.
    chain.server().exec(QStringLiteral("postgres"), QStringLiteral("SELECT pg_reload_conf()"));
    shop1.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Only --db is passed, so the program has to take the connection and the password file from
    // the sync.conf the fixture wrote beside loader.db. Output and errors are merged, so both are
    // searched.
    run.start(QStringLiteral(KAVLO_SYNC), {QStringLiteral("--db"), shop1.db->path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QString::fromLatin1(shop1.password)));

    // A wrong password is refused by the server, and not echoed either.
    QFile wrong(shop1.passwordFile);
    // Replaces the password file's contents, keeping the file and its mode. The next login is
    // built from the file, the same way the program builds its own.
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly | QIODevice::Truncate));
    wrong.write("not-the-password\n");
    wrong.close();
    sync::CounterSync syncer(shop1.db->path(), sync::MakeLogin(shop1.conninfo, shop1.passwordFile));
    try {
        syncer.round();
        ADD_FAILURE() << "logged in";
    } catch (const sync::CentralError& e) {
        // The server's refusal has to come through, but not the wrong password that was sent.
        EXPECT_NE(std::string(e.what()).find("password authentication failed for user \"shop_1\""), std::string::npos)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos);
    }
    EXPECT_FALSE(syncer.status().problem.contains(QLatin1String("not-the-password")));

    // The check for logins shows that logging was really on, so the absence checks below are
    // meaningful.
    const QString log = chain.server().log();
    EXPECT_TRUE(log.contains(QLatin1String("connection authorized: user=shop_1"))) << "the log shows the logins";
    EXPECT_FALSE(log.contains(QString::fromLatin1(shop1.password)));
    EXPECT_FALSE(log.contains(QLatin1String("not-the-password")));
    // The notes kept beside loader.db must exist after the earlier run, and must hold neither
    // password.
    QFile notes(sync::StatePathFor(shop1.db->path()));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const QByteArray kept = notes.readAll();
    EXPECT_FALSE(kept.contains(shop1.password));
    EXPECT_FALSE(kept.contains("not-the-password"));
}

// Rewrites sync.conf without password_file and points HOME at a temporary directory that holds a
// .pgpass. PGPASSFILE and PGPASSWORD are removed from the environment, so libpq can only find the
// password in that file.
TEST_F(ChainSecurityTest, WithoutAPasswordFileLibpqsOwnIsUsed)
{
    shop1.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    QTemporaryDir home;
    const QString pgpass = home.filePath(QStringLiteral(".pgpass"));
    QFile file(pgpass);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first arg() fills %1 with the port, and the two-argument arg() fills %2 and %3. libpq
    // uses a .pgpass line only if its host, port, database and user match the connection.
    file.write(QStringLiteral("127.0.0.1:%1:%2:shop_1:%3\n")
                   .arg(chain.server().port())
                   .arg(QString::fromLatin1(Chain::kDatabase), QString::fromLatin1(shop1.password))
                   .toUtf8());
    file.close();
    // On Unix, libpq ignores a .pgpass that others can read, so the file is limited to its owner.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile config(shop1.config);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QStringLiteral("central = %1\n").arg(shop1.conninfo).toUtf8());
    config.close();

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("PGPASSFILE"));
    env.remove(QStringLiteral("PGPASSWORD"));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(KAVLO_SYNC), {QStringLiteral("--db"), shop1.db->path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
    // A successful exit is not enough on its own; the sale must also have reached the central
    // database.
    EXPECT_EQ(chain.centralSales(shop1), Chain::localSales(shop1));
}

// Starts a server with TLS and tries four connection strings against it. A self-signed "stranger"
// certificate, generated with openssl, stands in for a wrong root certificate. A real sync round
// over verify-full must then send the one sale.
TEST(ChainTls, UsedWhereTheConnectionStringAsksForIt)
{
    test::PgServer::Options tls;
    tls.tls = true;
    Chain chain(tls);
    ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    shop.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    QTemporaryDir other;
    const QString strangerCertificate = other.filePath(QStringLiteral("other.crt"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"), QStringLiteral("-nodes"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=stranger"), QStringLiteral("-keyout"),
                   other.filePath(QStringLiteral("other.key")), QStringLiteral("-out"), strangerCertificate});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAll().toStdString();

    // An empty refusal means the connection must succeed and use TLS; otherwise the error must
    // contain the refusal text.
    const struct {
        QString options;
        const char* refusal; // empty: connects, with TLS
    } cases[] = {
        {QStringLiteral("sslmode=require"), ""},
        {QStringLiteral("sslmode=verify-full sslrootcert=%1").arg(chain.server().certificate()), ""},
        {QStringLiteral("sslmode=disable"), "no encryption"},
        {QStringLiteral("sslmode=verify-full sslrootcert=%1").arg(strangerCertificate), "certificate verify failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.toStdString());
        // The extra options are passed to conninfo for the connection string, together with the
        // counter's usual role and password.
        const sync::PgLogin login{chain.server()
                                      .conninfo(shop.role, QString::fromLatin1(Chain::kDatabase), c.options)
                                      .toUtf8(),
                                  shop.password};
        try {
            sync::PgConnection conn(login);
            EXPECT_STREQ(c.refusal, "");
            EXPECT_TRUE(conn.usesTls());
            // pg_stat_ssl shows whether the server side sees this backend's connection as TLS, and
            // a true boolean comes back as the text "t".
            EXPECT_EQ(conn.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").text(0, 0), "t");
        } catch (const sync::CentralError& e) {
            EXPECT_STRNE(c.refusal, "") << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
    // The same verify-full string against the server's own certificate, now used for a whole sync
    // round rather than a bare connection.
    const sync::RoundReport report =
        sync::CounterSync(shop.db->path(),
                          {chain.server()
                               .conninfo(shop.role, QString::fromLatin1(Chain::kDatabase),
                                         QStringLiteral("sslmode=verify-full sslrootcert=%1").arg(chain.server().certificate()))
                               .toUtf8(),
                           shop.password})
            .round();
    EXPECT_EQ(report.salesSent, 1);
}

} // namespace
