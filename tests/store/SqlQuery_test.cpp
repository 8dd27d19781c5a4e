/*
 * Runs the store's uQuery on the kSalesList and kStartupSalesList texts against fixed customers
 * and sales. The fixture seeds edge cases: sales one second before and after the day's bounds, a
 * walk-in card with no customer, a card filed under two customers, and a customer with no address.
 * listDay sets the text, fills dFrom and dTo, and executes; column then reads one named field from
 * every row. Other tests cover opening through setActive, unknown names, and a run that fails.
 */
#include "store/StoreFixture.h"

#include "common/TestDb.h"

#include <gtest/gtest.h>

#include <set>

using kavlo::store::StoreError;
using kavlo::test::kSalesList;
using kavlo::test::kStartupSalesList;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

class SqlQueryTest : public testing::Test {
protected:
    SqlQueryTest()
    {
        // 'DUP' is filed twice, so any sale with that card joins to two customer rows.
        db.exec("INSERT INTO customers(id, sRFID, sName, sAddress, sPhone) VALUES"
                " (1, '04A1', 'Ana', 'Main St', '111'),"
                " (2, 'DUP', 'Cora', 'Hill', '333'),"
                " (3, 'DUP', 'Gus', 'Road', '777'),"
                " (4, 'NOADDR', 'Ida', NULL, '999')");
        // Sale 1 falls one second before 2022-11-16, sale 6 falls at the next midnight, and sale 5
        // falls 30 seconds after the 23:59:00 upper bound that the tests use.
        db.exec("INSERT INTO sales(id, rfid_no, fAmount, dDate) VALUES"
                " (1, '04A1', 100, '2022-11-15 23:59:59'),"
                " (2, '04A1', 50, '2022-11-16 00:00:00'),"
                " (3, '04A1', -20, '2022-11-16 14:05:09'),"
                " (4, '04A1', 30, '2022-11-16 23:59:00'),"
                " (5, '04A1', 40, '2022-11-16 23:59:30'),"
                " (6, '04A1', 60, '2022-11-17 00:00:00'),"
                " (7, 'WALKIN', 70, '2022-11-16 10:00:00'),"
                " (8, 'DUP', 80, '2022-11-16 11:00:00'),"
                " (9, 'NOADDR', 90, '2022-11-16 12:00:00')");
    }

    void listDay(const QString& from, const QString& to)
    {
        auto& q = s.uQuery;
        q.setSQL(kSalesList);
        // These ASSERTs return only from listDay; the test that called it goes on running.
        ASSERT_NE(q.FindParam("dFrom"), nullptr);
        ASSERT_NE(q.FindParam("dTo"), nullptr);
        q.FindParam("dFrom")->setAsString(from);
        q.FindParam("dTo")->setAsString(to);
        q.Execute();
    }

    std::vector<QString> column(const QString& name)
    {
        std::vector<QString> out;
        for (int r = 0; r < s.uQuery.RecordCount(); ++r) {
            const QVariant v = s.uQuery.value(r, name);
            // An invalid QVariant means SQL NULL. It is shown as "NULL" so that it differs from
            // empty text.
            out.push_back(v.isValid() ? v.toString() : QStringLiteral("NULL"));
        }
        return out;
    }

    // db is declared before s, so it is built first and its path exists when Store is constructed.
    TestDb db;
    Store s{db.path()};
};

} // namespace

TEST_F(SqlQueryTest, SalesListBoundsAreComparedAsText)
{
    listDay("2022-11-16 00:00:00", "2022-11-16 23:59:00");
    // Newest first; 23:59:30 and the next day's midnight fall outside.
    EXPECT_EQ(column("id"), (std::vector<QString>{"4", "3", "9", "8", "8", "7", "2"}));
    EXPECT_EQ(s.uQuery.value(0, "dDate").toString(), "2022-11-16 23:59:00");
    EXPECT_EQ(s.uQuery.value(1, "fAmount").typeId(), QMetaType::Double);
    EXPECT_EQ(s.uQuery.value(1, "fAmount").toDouble(), -20.0);
    // The id comes back as a 64-bit integer, while the amount comes back as a double.
    EXPECT_EQ(s.uQuery.value(0, "id").typeId(), QMetaType::LongLong);
}

TEST_F(SqlQueryTest, SalesListNamesHolderOrWalkIn)
{
    listDay("2022-11-16 10:00:00", "2022-11-16 12:00:00");
    // Both ends of the range are inclusive: sale 9 at 12:00:00 and sale 7 at 10:00:00 are both
    // listed.
    EXPECT_EQ(column("rfid_no"), (std::vector<QString>{"NOADDR", "DUP", "DUP", "WALKIN"}));
    const auto names = column("sName");
    EXPECT_EQ(names[0], "NULL"); // a NULL address makes the whole text NULL
    // The two 'DUP' rows are compared as a set because their order is not fixed when they share
    // one date.
    EXPECT_EQ(std::set<QString>(names.begin() + 1, names.begin() + 3),
              (std::set<QString>{"Cora, Hill 333", "Gus, Road 777"}));
    // The 'WALKIN' card has no customer, so the list shows the fixed text in place of a name.
    EXPECT_EQ(names[3], "Walk-in");
}

TEST_F(SqlQueryTest, StartupTextListsOnlySalesWithAHolder)
{
    s.uQuery.setSQL(kStartupSalesList);
    s.uQuery.Execute();
    EXPECT_EQ(s.uQuery.RecordCount(), 9); // 6 of 04A1, DUP twice, NOADDR; no walk-in
    // The column names and their order are part of what the startup text must return.
    EXPECT_EQ(s.uQuery.columns(), (QStringList{"id", "rfid_no", "fAmount", "dDate", "sName"}));
}

TEST_F(SqlQueryTest, OpeningAClosedQueryRunsItsText)
{
    s.uQuery.setSQL(kSalesList);
    s.uQuery.ParamByName("dFrom").setAsString("2022-11-17 00:00:00");
    s.uQuery.ParamByName("dTo").setAsString("2022-11-17 23:59:00");
    // Setting the text and its parameters leaves the query closed until it is opened or executed.
    EXPECT_FALSE(s.uQuery.Active());
    s.uQuery.setActive(true);
    EXPECT_TRUE(s.uQuery.Active());
    EXPECT_EQ(column("id"), std::vector<QString>{"6"});

    db.exec("INSERT INTO sales(rfid_no, fAmount, dDate) VALUES('04A1', 1, '2022-11-17 08:00:00')");
    s.uQuery.setActive(true); // already open: the rows stay as read
    EXPECT_EQ(s.uQuery.RecordCount(), 1);
    s.uQuery.Execute(); // runs again
    EXPECT_EQ(s.uQuery.RecordCount(), 2);

    s.uQuery.setActive(false);
    EXPECT_FALSE(s.uQuery.Active());
    // Closing the query drops the rows it had read.
    EXPECT_EQ(s.uQuery.RecordCount(), 0);
}

TEST_F(SqlQueryTest, UnknownNamesAreRefused)
{
    listDay("2022-11-16 00:00:00", "2022-11-16 23:59:00");
    EXPECT_EQ(s.uQuery.FindParam("dUntil"), nullptr);
    // Both an unknown column and a row past the end throw, rather than returning an invalid value.
    EXPECT_THROW(s.uQuery.value(0, "nosuch"), StoreError);
    EXPECT_THROW(s.uQuery.value(99, "id"), StoreError);
}

TEST_F(SqlQueryTest, FailedRunLeavesTheQueryClosed)
{
    // The query is opened first, so the test shows that a failed run also closes a query that was
    // already active.
    listDay("2022-11-16 00:00:00", "2022-11-16 23:59:00");
    s.uQuery.setSQL("SELECT * FROM nosuch");
    EXPECT_EQ(kavlo::test::errorOf([&] { s.uQuery.Execute(); }), "no such table: nosuch");
    EXPECT_FALSE(s.uQuery.Active());
    EXPECT_EQ(s.uQuery.RecordCount(), 0);
}
