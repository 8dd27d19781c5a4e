// The sale insert (uqSave) and the other ways a sale is written: dated by
// SQLite in local time, tried and taken back before a command is sent, and
// written all together or not at all.

#include "store/Sales.h"

#include "common/OtherConnection.h"
#include "common/Store.h"
#include "common/TestDb.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using kavlo::store::DatedSale;
using kavlo::test::errorOf;
using kavlo::test::OtherConnection;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

// Sets TZ for the life of the object, so "local time" differs from UTC.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

} // namespace

TEST(Sales, RecordStoresTheAmountAsADoubleAndTheLocalTime)
{
    // Eight hours east of UTC, without daylight saving.
    const ScopedTimeZone zone("KVL-8");
    constexpr qint64 kOffset = 8 * 3600;
    TestDb db;
    Store s(db.path());

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    s.sales.record("04A1", -50);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    EXPECT_EQ(db.column("SELECT rfid_no || '|' || typeof(fAmount) || '|' || fAmount FROM sales"),
              std::vector<QString>{"04A1|real|-50.0"});
    const QString dDate = db.scalar("SELECT dDate FROM sales").toString();
    ASSERT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(dDate).hasMatch())
        << dDate.toStdString();
    // The wall-clock text, taken as if it were UTC, is UTC plus the offset.
    const QDateTime parsed = QDateTime::fromString(dDate, "yyyy-MM-dd HH:mm:ss");
    const qint64 wallClock = QDateTime(parsed.date(), parsed.time(), Qt::UTC).toSecsSinceEpoch();
    EXPECT_GE(wallClock, before + kOffset - 1);
    EXPECT_LE(wallClock, after + kOffset + 1);
}

TEST(Sales, EachRecordWritesOneRow)
{
    TestDb db;
    Store s(db.path());
    s.sales.record("04A1", 100);
    s.sales.record("04'A1", 0.5);
    EXPECT_EQ(db.column("SELECT id || '|' || rfid_no || '|' || fAmount FROM sales ORDER BY id"),
              (std::vector<QString>{"1|04A1|100.0", "2|04'A1|0.5"}));
}

// Where SQLite reads a double-quoted word as a column only (its
// recommended setting, and the default of some builds), the sale insert
// must still work; the store leaves the old reading off.
TEST(Sales, InsertsWithDoubleQuotedTextsReadAsColumnsOnly)
{
    TestDb db;
    Store s(db.path());
    sqlite3* handle = s.UConn.handle();
    for (const int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL}) {
        int enabled = -1;
        sqlite3_db_config(handle, option, -1, &enabled);
        EXPECT_EQ(enabled, 0) << "option " << option;
        sqlite3_db_config(handle, option, 0, nullptr);
    }

    EXPECT_EQ(errorOf([&] { s.sales.checkCanRecord(); }), "no error");
    EXPECT_EQ(errorOf([&] { s.sales.record("04A1", 50); }), "no error");
    EXPECT_EQ(db.salesAsText(), std::vector<QString>{"04A1|50.0"});
}

// The trial insert meets what the real one would, and leaves nothing.
TEST(Sales, CheckCanRecordWritesNothingAndFailsAsTheInsertWould)
{
    TestDb db;
    Store s(db.path());
    s.UConn.setBusyTimeout(0);
    EXPECT_EQ(errorOf([&] { s.sales.checkCanRecord(); }), "no error");
    {
        OtherConnection other(db.path());
        other.exec("BEGIN IMMEDIATE");
        EXPECT_EQ(errorOf([&] { s.sales.checkCanRecord(); }), "database is locked");
    }
    db.hideTable("sales");
    EXPECT_EQ(errorOf([&] { s.sales.checkCanRecord(); }), "no such table: sales");
    db.restoreTable("sales");
    EXPECT_EQ(db.saleCount(), 0);
}

TEST(Sales, RecordAllWritesEverySaleWithItsDateOrNone)
{
    TestDb db;
    Store s(db.path());
    s.sales.recordAll({DatedSale{"04A1", 150, "2026-03-01 09:15:00"}, DatedSale{"05B2", -20, "2026-03-01 09:16:00"}});
    EXPECT_EQ(db.column("SELECT rfid_no || '|' || fAmount || '|' || dDate FROM sales ORDER BY id"),
              (std::vector<QString>{"04A1|150.0|2026-03-01 09:15:00", "05B2|-20.0|2026-03-01 09:16:00"}));

    // A trigger refuses the second of two: the first is taken back too.
    db.exec("CREATE TRIGGER refuse BEFORE INSERT ON sales WHEN NEW.rfid_no = 'BAD' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(errorOf([&] {
                  s.sales.recordAll({DatedSale{"06C3", 1, "2026-03-02 10:00:00"}, DatedSale{"BAD", 2, "2026-03-02 10:00:01"}});
              }),
              "refused");
    EXPECT_EQ(db.saleCount(), 2);
}
