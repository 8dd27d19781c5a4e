/*
 * Tests the SqlCommand path. A sale saved through the store gets a date that SQLite writes in
 * local time, and each save adds exactly one row. A command that names a parameter its SQL text
 * lacks throws before anything is written. ScopedTimeZone changes TZ for the whole process and
 * puts it back on destruction, so a test that checks local time must keep it alive for its whole
 * body.
 */
#include "store/StoreFixture.h"
#include "store/SqlCommand.h"

#include "common/TestDb.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using kavlo::store::StoreError;
using kavlo::test::errorOf;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

// Sets TZ for the life of the object, so "local time" differs from UTC.
class ScopedTimeZone {
public:
    // The old TZ is copied before setenv overwrites it, and tzset makes the C library read the new
    // value.
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // If TZ was set before, it is restored; otherwise it is removed, so later tests do not inherit
    // the test zone.
    ~ScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // An empty optional means TZ was unset when the object was built.
    std::optional<std::string> m_old;
};

} // namespace

TEST(SqlCommand, SaleInsertStoresAmountAsDoubleAndLocalTime)
{
    // Eight hours east of UTC, without daylight saving.
    const ScopedTimeZone zone("KVL-8");
    constexpr qint64 kOffset = 8 * 3600;
    TestDb db;
    Store s(db.path());

    // The save is bracketed by two clock reads, and the checks below allow one extra second either
    // side because the stored date has whole seconds only.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    s.saveSale("04A1", -50);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    EXPECT_EQ(db.column("SELECT rfid_no || '|' || typeof(fAmount) || '|' || fAmount FROM sales"),
              std::vector<QString>{"04A1|real|-50.0"});
    const QString dDate = db.scalar("SELECT dDate FROM sales").toString();
    ASSERT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(dDate).hasMatch())
        << dDate.toStdString();
    // The wall-clock text, taken as if it were UTC, is UTC plus the offset.
    const QDateTime parsed = QDateTime::fromString(dDate, "yyyy-MM-dd HH:mm:ss");
    // For example, with before = 1000 and after = 1001, the wall-clock seconds must fall between
    // 1000 + 28800 - 1 = 29799 and 1001 + 28800 + 1 = 29802.
    const qint64 wallClock = QDateTime(parsed.date(), parsed.time(), Qt::UTC).toSecsSinceEpoch();
    EXPECT_GE(wallClock, before + kOffset - 1);
    EXPECT_LE(wallClock, after + kOffset + 1);
}

TEST(SqlCommand, EachExecSqlWritesOneRow)
{
    TestDb db;
    Store s(db.path());
    s.saveSale("04A1", 100);
    // The quote inside the card number is stored as given, so the value is bound rather than
    // pasted into the text. The rows get ids 1 and 2.
    s.saveSale("04'A1", 0.5);
    EXPECT_EQ(db.column("SELECT id || '|' || rfid_no || '|' || fAmount FROM sales ORDER BY id"),
              (std::vector<QString>{"1|04A1|100.0", "2|04'A1|0.5"}));
}

TEST(SqlCommand, ParameterTheTextLacksIsRefusedAndNothingIsWritten)
{
    TestDb db;
    Store s(db.path());
    kavlo::store::SqlCommand command(s.UConn);
    command.setSQL("INSERT INTO sales(rfid_no, fAmount) VALUES(:rfidno, :amount)");
    command.ParamByName("rfidno").setAsString("04A1");
    command.ParamByName("amount").setAsFloat(10);
    // "rfid" is a prefix of "rfidno", so this checks that names must match exactly. ParamByName
    // accepts the unknown name without throwing.
    command.ParamByName("rfid").setAsString("typo");
    // The refusal comes when the command runs, not when the parameter is named.
    EXPECT_EQ(errorOf([&] { command.ExecSQL(); }), "Parameter 'rfid' not found");
    // The count of zero shows the refusal happens before the insert, even though both real
    // parameters were set.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sales").toInt(), 0);
}
