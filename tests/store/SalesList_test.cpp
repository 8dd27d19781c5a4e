/*
 * Tests ListSales, ReadSales and SalesReport on fixed sales around 2022-11-16 and holders of
 * several kinds. A range covers whole days, from the first day's midnight to the last day's final
 * second, newest first. An empty last day gives nothing, and an empty first day means from the
 * oldest sale. Each sale is named once, from the lowest-id holder of its RFID, as "name, address
 * phone", with NULL parts as empty text and "Walk-in" when there is no holder or no name.
 * SalesReport keeps a count, a total and a current row held within the rows.
 */
#include "store/SalesList.h"
#include "store/SalesReport.h"

#include "common/Store.h"
#include "common/TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using kavlo::SaleRow;
using kavlo::store::SalesReport;
using kavlo::test::errorOf;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

// Sales around the edges of 2022-11-16, and holders of every kind: a plain
// one, a NULL address, a NULL phone, a NULL name, and one RFID held by two
// rows whose first in id order (2) was inserted last.
const char* const kHolders =
    "INSERT INTO customers(id, sRFID, sName, sAddress, sPhone) VALUES"
    " (1, '04A1', 'Ana', 'Main St', '111'),"
    " (5, 'DUP', 'Gus', 'Road', '777'),"
    " (2, 'DUP', 'Cora', 'Hill', '333'),"
    " (3, 'NOADDR', 'Ida', NULL, '999'),"
    " (4, 'NOPHONE', 'Jo', 'Bay', NULL),"
    " (6, 'NONAME', NULL, 'Cove', '555')";
// Sales 1 and 6 lie one second on either side of 2022-11-16, and 5 is its last second. Sale 7's
// RFID has no holder, and 12 is the oldest, with a NULL amount.
const char* const kSales =
    "INSERT INTO sales(id, rfid_no, fAmount, dDate) VALUES"
    " (1, '04A1', 100, '2022-11-15 23:59:59'),"
    " (2, '04A1', 50, '2022-11-16 00:00:00'),"
    " (3, '04A1', -50, '2022-11-16 14:05:09'),"
    " (4, '04A1', 30, '2022-11-16 23:59:00'),"
    " (5, '04A1', 40, '2022-11-16 23:59:59'),"
    " (6, '04A1', 60, '2022-11-17 00:00:00'),"
    " (7, 'WALKIN', 70, '2022-11-16 10:00:00'),"
    " (8, 'DUP', 1234.5, '2022-11-16 11:00:00'),"
    " (9, 'NOADDR', 90, '2022-11-16 12:00:00'),"
    " (10, 'NOPHONE', 20, '2022-11-16 12:30:00'),"
    " (11, 'NONAME', 10, '2022-11-16 13:00:00'),"
    " (12, '04A1', NULL, '2022-10-01 09:00:00')";

// Keeps only the ids, in the order listed, so ranges compare as short lists.
std::vector<qint64> ids(const std::vector<SaleRow>& rows)
{
    std::vector<qint64> out;
    for (const SaleRow& r : rows)
        out.push_back(r.id);
    return out;
}

// The list tests run on both TestDb kinds. Holders and sales are inserted after the Store is
// opened on the file.
class SalesListTest : public testing::TestWithParam<TestDb::Kind> {
protected:
    SalesListTest()
    {
        db.exec(kHolders);
        db.exec(kSales);
    }
    std::vector<SaleRow> list(const QString& from, const QString& to)
    {
        return kavlo::store::ListSales(s.UConn, from, to);
    }

    // db is declared before s, so the file exists, made for this test's kind, before the Store
    // opens it.
    TestDb db{GetParam()};
    Store s{db.path()};
};

struct Range {
    const char* what;
    const char* from;
    const char* to;
    std::vector<qint64> ids; // newest first
};

TEST_P(SalesListTest, ListsTheSalesOfTheRangeNewestFirst)
{
    // "empty first day" gives 1 and then 12: the October sale is the oldest and is listed last. A
    // first day after the last day gives nothing.
    const Range ranges[] = {
        {"one day: from its midnight to its last second, not the next midnight", "2022-11-16", "2022-11-16",
         {5, 4, 3, 11, 10, 9, 8, 7, 2}},
        {"the last day counts whole", "2022-11-15", "2022-11-15", {1}},
        {"the next day starts at midnight", "2022-11-17", "2022-11-30", {6}},
        {"first day after the last day", "2022-11-17", "2022-11-16", {}},
        {"empty first day: from the oldest sale", "", "2022-11-15", {1, 12}},
        {"empty last day: nothing", "2022-11-01", "", {}},
        {"both empty: nothing", "", "", {}},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(ids(list(r.from, r.to)), r.ids) << r.what;
}

TEST_P(SalesListTest, NamesEachSaleOnceWithItsFirstHolder)
{
    const auto rows = list("2022-11-16", "2022-11-16");
    std::map<qint64, QString> names;
    for (const SaleRow& r : rows)
        names[r.id] = r.sName;
    EXPECT_EQ(names[4], "Ana, Main St 111");
    EXPECT_EQ(names[7], "Walk-in");        // no holder row
    EXPECT_EQ(names[8], "Cora, Hill 333"); // listed once, with the holder of id 2
    EXPECT_EQ(names[9], "Ida,  999");      // NULL address as empty text
    EXPECT_EQ(names[10], "Jo, Bay ");      // NULL phone as empty text
    EXPECT_EQ(names[11], "Walk-in");       // a holder without a name
    // Equal sizes show that no sale appears twice, though DUP has two holder rows.
    EXPECT_EQ(rows.size(), names.size());
}

TEST_P(SalesListTest, ReadsEveryColumnAsStored)
{
    // From 2022-10-01, row 12 is the oldest and comes last, with row 1 (amount 100) just before
    // it.
    const auto rows = list("2022-10-01", "2022-11-16");
    const auto minusIt = std::find_if(rows.begin(), rows.end(), [](const SaleRow& r) { return r.id == 3; });
    ASSERT_NE(minusIt, rows.end());
    const SaleRow& minus = *minusIt;
    EXPECT_EQ(minus.rfid_no, "04A1");
    EXPECT_EQ(minus.fAmount, -50.0);
    EXPECT_EQ(minus.dDate, "2022-11-16 14:05:09");
    EXPECT_EQ(rows.back().id, 12);
    EXPECT_FALSE(rows.back().fAmount.has_value()); // NULL amount
    EXPECT_EQ(rows[rows.size() - 2].fAmount, 100.0);
}

// Both TestDb kinds, so the tests run on the schema-made file and on the bare one.
INSTANTIATE_TEST_SUITE_P(, SalesListTest, testing::Values(TestDb::Kind::Schema, TestDb::Kind::Bare));

// Row by row, the same rows as the whole list; the reader may stop early.
TEST_P(SalesListTest, ReadsTheSameRowsOneAtATime)
{
    const auto whole = list("2022-10-01", "2022-11-30");
    std::vector<SaleRow> one;
    // Returning true asks for the next row.
    kavlo::store::ReadSales(s.UConn, "2022-10-01", "2022-11-30", [&](const SaleRow& row) {
        one.push_back(row);
        return true;
    });
    ASSERT_EQ(one.size(), whole.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].id, whole[i].id);
        EXPECT_EQ(one[i].rfid_no, whole[i].rfid_no);
        EXPECT_EQ(one[i].fAmount, whole[i].fAmount);
        EXPECT_EQ(one[i].dDate, whole[i].dDate);
        EXPECT_EQ(one[i].sName, whole[i].sName);
    }

    int read = 0;
    // Returns false on the third call, so exactly three rows are read.
    kavlo::store::ReadSales(s.UConn, "2022-10-01", "2022-11-30", [&](const SaleRow&) { return ++read < 3; });
    EXPECT_EQ(read, 3);
    // Stopped early, it leaves no lock behind: another program can write.
    db.exec("DELETE FROM sales WHERE id = 1");
}

TEST(SalesListFailure, AMissingSalesTableFails)
{
    TestDb db;
    Store s(db.path());
    // The table is hidden after the Store is open, so both calls fail at query time with SQLite's
    // message.
    db.hideTable("sales");
    EXPECT_EQ(errorOf([&] { kavlo::store::ListSales(s.UConn, "2022-11-16", "2022-11-16"); }),
              "no such table: sales");
    EXPECT_EQ(errorOf([&] { kavlo::store::ReadSales(s.UConn, "2022-11-16", "2022-11-16", [](auto&) { return true; }); }),
              "no such table: sales");
}

class SalesReportTest : public testing::Test {
protected:
    SalesReportTest()
    {
        db.exec(kHolders);
        db.exec(kSales);
        // Records every change the report announces, in order, for the tests to compare.
        report.setChangedHook([this](SalesReport::Change c) { changes.push_back(c); });
    }
    TestDb db;
    Store s{db.path()};
    SalesReport report{s.UConn};
    std::vector<SalesReport::Change> changes;
};

TEST_F(SalesReportTest, CountsAndTotalsTheListedSalesWithTheFirstRowCurrent)
{
    EXPECT_FALSE(report.isOpen());
    // Before any Report, nothing is open and there is no current row (-1).
    EXPECT_EQ(report.currentRow(), -1);

    // Rows 1 (100) and 12 (NULL): the count is 2 and the total is 100.
    report.Report("2022-10-01", "2022-11-15");
    EXPECT_TRUE(report.isOpen());
    EXPECT_EQ(report.count(), 2);
    EXPECT_EQ(report.total(), 100.0); // the NULL amount adds nothing
    EXPECT_EQ(report.currentRow(), 0);

    report.Report("2022-11-16", "2022-11-16");
    EXPECT_EQ(report.count(), 9);
    // Nine sales: 50 - 50 + 30 + 40 + 70 + 1234.5 + 90 + 20 + 10 = 1494.5.
    EXPECT_DOUBLE_EQ(report.total(), 50 - 50 + 30 + 40 + 70 + 1234.5 + 90 + 20 + 10);

    // An empty result still leaves the report open, with count and total 0 and no current row.
    report.Report("2022-11-17", "2022-11-16");
    EXPECT_TRUE(report.isOpen());
    EXPECT_EQ(report.count(), 0);
    EXPECT_EQ(report.total(), 0.0);
    EXPECT_EQ(report.currentRow(), -1);
}

TEST_F(SalesReportTest, CurrentRowStaysWithinTheRows)
{
    report.Report("2022-11-16", "2022-11-16");
    changes.clear();
    // With nine rows the last index is 8. Moving from 0 to 8 is a change. 8 again, and 42, which
    // stays at 8, are not. -3 becomes 0, a second change, so exactly two CurrentRow calls are
    // recorded.
    report.setCurrentRow(8);
    EXPECT_EQ(report.currentRow(), 8);
    report.setCurrentRow(8); // no change, no call
    report.setCurrentRow(42);
    EXPECT_EQ(report.currentRow(), 8);
    report.setCurrentRow(-3);
    EXPECT_EQ(report.currentRow(), 0);
    EXPECT_EQ(changes, (std::vector{SalesReport::Change::CurrentRow, SalesReport::Change::CurrentRow}));
}

TEST_F(SalesReportTest, AFailedReportLeavesNothingListed)
{
    report.Report("2022-11-16", "2022-11-16");
    // Renaming the table makes the next Report fail with "no such table".
    db.exec("ALTER TABLE sales RENAME TO sales_old");
    changes.clear();
    EXPECT_EQ(errorOf([&] { report.Report("2022-11-16", "2022-11-16"); }), "no such table: sales");
    // The failed report closes: no rows, count and total 0, no current row, and the last change
    // announced is Rows.
    EXPECT_FALSE(report.isOpen());
    EXPECT_EQ(report.count(), 0);
    EXPECT_EQ(report.total(), 0.0);
    EXPECT_EQ(report.currentRow(), -1);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), SalesReport::Change::Rows);
}

} // namespace

namespace {

// The rows share their texts per card; every row must still carry its own.
TEST(SalesListRows, EachRowKeepsItsOwnRfidAndName)
{
    TestDb db;
    // Files 5000 holders R1 to R5000 and 20000 sales. The RFIDs 'R' || (i * 7 % 5003) range over
    // R0 to R5002, so R0, R5001 and R5002 have no holder. A second R1 holder with a higher id
    // comes last, so it must not replace H1.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO customers(sRFID, sName, sAddress, sPhone) SELECT 'R' || i, 'H' || i, 'A', 'P' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO sales(rfid_no, fAmount, dDate) SELECT 'R' || (i * 7 % 5003), i, "
            "datetime('2022-01-01', '+' || i || ' minutes') FROM n;"
            "INSERT INTO customers(sRFID, sName, sAddress, sPhone) VALUES('R1', 'Second', 'A', 'P')");
    Store s(db.path());
    const auto rows = kavlo::store::ListSales(s.UConn, "2022-01-01", "2022-12-31");
    ASSERT_EQ(rows.size(), 20000u);
    for (const SaleRow& r : rows) {
        // The card number is the text after "R". R0 gives 0 and takes the Walk-in branch below.
        const int card = r.rfid_no.mid(1).toInt();
        // Cards 1 to 5000 expect their own holder, "H<n>, A P". Every other card expects
        // "Walk-in".
        const QString holder = card >= 1 && card <= 5000 ? "H" + r.rfid_no.mid(1) + ", A P" : "Walk-in";
        ASSERT_EQ(r.sName, holder) << r.id;
    }
}

} // namespace
