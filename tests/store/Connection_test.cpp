#include "store/Connection.h"
#include "store/SqliteError.h"

#include "common/Store.h"
#include "common/TestDb.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using kavlo::store::Connection;
using kavlo::store::SqliteError;
using kavlo::test::TestDb;

namespace {

int pragma(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    const int value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
}

} // namespace

TEST(Connection, ConnectOpensTheFileWithForeignKeysOn)
{
    TestDb db;
    Connection conn;
    conn.setDatabase(db.path());
    EXPECT_FALSE(conn.connected());
    conn.Connect();
    ASSERT_TRUE(conn.connected());
    EXPECT_EQ(pragma(conn.handle(), "PRAGMA foreign_keys"), 1);
    EXPECT_TRUE(sqlite3_db_readonly(conn.handle(), "main") == 0);
}

// A write waits this long for another program's lock (the README promises
// 5 seconds); the tests that wait for a lock set a time-out of their own.
TEST(Connection, WritesWaitFiveSecondsForAnotherProgramsLock)
{
    TestDb db;
    Connection conn;
    conn.setDatabase(db.path());
    EXPECT_EQ(pragma(conn.handle(), "PRAGMA busy_timeout"), 5000);
    conn.setBusyTimeout(300);
    EXPECT_EQ(pragma(conn.handle(), "PRAGMA busy_timeout"), 300);
    conn.Disconnect();
    EXPECT_EQ(pragma(conn.handle(), "PRAGMA busy_timeout"), 300); // kept for the next open
}

TEST(Connection, ConnectWhenOpenKeepsTheSameHandle)
{
    TestDb db;
    Connection conn;
    conn.setDatabase(db.path());
    sqlite3* first = conn.handle();
    conn.Connect();
    EXPECT_EQ(conn.handle(), first);
}

TEST(Connection, HandleOpensAgainAfterDisconnect)
{
    TestDb db;
    Connection conn;
    conn.setDatabase(db.path());
    conn.Connect();
    conn.Disconnect();
    EXPECT_FALSE(conn.connected());
    EXPECT_NE(conn.handle(), nullptr);
    EXPECT_TRUE(conn.connected());
}

TEST(Connection, NewPathClosesTheOldFile)
{
    TestDb first;
    TestDb second;
    second.exec("INSERT INTO customers(sRFID) VALUES('only in second')");
    Connection conn;
    conn.setDatabase(first.path());
    conn.Connect();
    conn.setDatabase(second.path());
    EXPECT_FALSE(conn.connected());
    EXPECT_EQ(pragma(conn.handle(), "SELECT count(*) FROM customers"), 1);
}

// While open, the connection marks the file as in use with a shared flock(),
// which a restore's exclusive lock runs into; a restore in progress makes
// Connect fail instead of opening a file about to be replaced.
TEST(Connection, MarksTheFileInUseWhileOpen)
{
    TestDb db;
    const int fd = ::open(db.path().toUtf8().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Connection conn;
    conn.setDatabase(db.path());
    conn.Connect();
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    conn.Disconnect();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    // Now held exclusively, as by a restore.
    EXPECT_EQ(kavlo::test::errorOf([&] { conn.Connect(); }),
              "the database is being restored (kavlo-setup-db --restore); try again when that has finished");
    EXPECT_FALSE(conn.connected());
    ::close(fd);
    conn.Connect();
    EXPECT_TRUE(conn.connected());
}
