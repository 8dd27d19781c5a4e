/*
 * Tests SyncConfig::Parse, which reads "key = value" lines for central, password_file and every,
 * skips comments and blank lines, and throws ConfigError naming the file and line. It also tests
 * where the config and the sync state files sit beside the database. When a key is left out,
 * password_file defaults to empty and every defaults to 60 seconds.
 */
#include "sync/SyncConfig.h"

#include <gtest/gtest.h>

using kavlo::sync::ConfigError;
using kavlo::sync::SyncConfig;

namespace {

TEST(SyncConfig, ReadsKeysCommentsAndBlanks)
{
    // Whitespace around a line, key and value is trimmed, and the spaces around "=" are optional.
    const SyncConfig config = SyncConfig::Parse(QStringLiteral("# the chain\n"
                                                               "\n"
                                                               "  central = host=central.example dbname=kavlo user=shop_1  \n"
                                                               "password_file=/var/lib/kavlo/sync.password\n"
                                                               "every = 120\n"),
                                                QStringLiteral("sync.conf"));
    // The line is split at its first "=" only, so the connection string keeps its own "key=value"
    // pairs.
    EXPECT_EQ(config.central, "host=central.example dbname=kavlo user=shop_1");
    EXPECT_EQ(config.passwordFile, "/var/lib/kavlo/sync.password");
    EXPECT_EQ(config.everySeconds, 120);

    // An empty file name is fine when nothing is wrong.
    const SyncConfig least = SyncConfig::Parse(QStringLiteral("central = postgresql://shop_1@central/kavlo"), {});
    EXPECT_TRUE(least.passwordFile.isEmpty());
    EXPECT_EQ(least.everySeconds, 60);
}

TEST(SyncConfig, RefusesWhatItCannotUseNamingTheLine)
{
    // Errors read "file:line: ..." when one line is at fault. A missing central has no line, so
    // its message names only the file.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"central = x\nsecret = y\n", "sync.conf:2: unknown key \"secret\" (known: central, password_file, every)"},
        {"central = x\njust words\n", "sync.conf:2: expected \"key = value\", not \"just words\""},
        {"central = x\nevery = 1\n", "sync.conf:2: every must be a number of seconds from 5 to 86400, not \"1\""},
        {"central = x\nevery = soon\n", "sync.conf:2: every must be a number of seconds from 5 to 86400, not \"soon\""},
        {"# nothing\n", "sync.conf: no \"central = ...\" line naming the central database"},
        {"central =\n", "sync.conf: no \"central = ...\" line naming the central database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            SyncConfig::Parse(QString::fromUtf8(c.text), QStringLiteral("sync.conf"));
            // Reaching this line means Parse returned without throwing, which fails the case.
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(SyncConfig, LivesBesideTheDatabaseAsDoTheNotes)
{
    // DefaultPath puts sync.conf in the database's directory. StatePathFor keeps the directory and
    // inserts "-sync" before ".db".
    EXPECT_EQ(SyncConfig::DefaultPath(QStringLiteral("/var/lib/kavlo/loader.db")), "/var/lib/kavlo/sync.conf");
    EXPECT_EQ(kavlo::sync::StatePathFor(QStringLiteral("/var/lib/kavlo/loader.db")), "/var/lib/kavlo/loader-sync.db");
    EXPECT_EQ(kavlo::sync::StatePathFor(QStringLiteral("/tmp/x/training.db")), "/tmp/x/training-sync.db");
}

} // namespace
