/*
 * Tests the customer cursor of the test Store against a table of holders whose RFIDs differ only
 * in case, blanks, quotes, NULL or empty text, with one RFID held twice. The tests cover exact
 * matching, reading only the rows that are asked for (counted through SqlTrace), and how a pending
 * Edit or Append is settled. A modified edit or append is posted when the filter or Filtered
 * changes; an unmodified one is dropped. Close and ExecSQL drop a pending change without writing
 * it. The last group checks that writes outside Edit or Insert are refused. The fixture seeds the
 * rows before any test body runs, and it attaches the trace only when a test first asks for it.
 */
#include "store/SqlTrace.h"
#include "store/StoreFixture.h"

#include "common/TestDb.h"

#include <gtest/gtest.h>

#include <optional>

using kavlo::store::DataSetState;
using kavlo::store::StoreError;
using kavlo::test::errorOf;
using kavlo::test::rfidFilter;
using kavlo::test::SqlTrace;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

// Holders whose RFIDs differ only in case, blanks, quotes and NULL, and one
// RFID held twice (ids 3 and 7).
const char* const kHolders =
    "INSERT INTO customers(id, sRFID, sName, sAddress, sPhone, iTotalLoads) VALUES"
    " (1, '04A1', 'Ana', 'Main St', '111', 4),"
    " (2, '04a1', 'Ben', 'Side St', '222', NULL),"
    " (3, 'DUP', 'Cora', 'Hill', '333', NULL),"
    " (4, '04A1 ', 'Dan', 'Dale', '444', NULL),"
    " (5, NULL, 'Eve', 'Park', '555', NULL),"
    " (6, '04''A1', 'Fay', 'Lane', '666', NULL),"
    " (7, 'DUP', 'Gus', 'Road', '777', NULL),"
    " (8, '', 'Hal', 'Mall', '888', NULL)";

class CustomerTableTest : public testing::Test {
protected:
    // The rows are seeded with fixed ids, so that tests and cases can name the expected current
    // row by its id.
    CustomerTableTest()
    {
        db.exec(kHolders);
    }

    kavlo::store::CustomerTable& cursor() { return s.uCustomers; }
    // This reads the cursor's current row; it gives an empty string when there is none or the
    // cursor is closed.
    QString field(const char* name) { return cursor().FindField(name).AsString(); }
    QString dbValue(const QString& column, int id)
    {
        // This reads through the TestDb's own connection, so it shows only what was actually
        // written to the file, never the cursor's pending values.
        return db.column(QStringLiteral("SELECT %1 FROM customers WHERE id = %2").arg(column).arg(id)).at(0);
    }
    SqlTrace& trace()
    {
        // The trace attaches on the first call, so a test calls trace() just before the step whose
        // statements it wants counted.
        if (!m_trace)
            m_trace.emplace(s.UConn.handle());
        return *m_trace;
    }
    std::vector<SqlTrace::Run> writes()
    {
        // UPDATE runs come first and INSERT runs after them; a test expecting exactly one write
        // thus checks both kinds at once.
        auto runs = trace().runsOf("UPDATE");
        for (const auto& r : trace().runsOf("INSERT"))
            runs.push_back(r);
        return runs;
    }

    TestDb db;
    Store s{db.path()};

private:
    std::optional<SqlTrace> m_trace;
};

} // namespace

// --- what the filter lets through ---------------------------------------------

struct FilterCase {
    const char* name;
    const char* filter;
    int count;
    // This is compared with field("id"), which is "" when no row is current.
    const char* currentId; // empty: no current row
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class CustomerTableFilter : public CustomerTableTest,
                            public testing::WithParamInterface<FilterCase> {};

// The current row is the lowest matching id: for the Duplicates case, ids 3 and 7 match, so the
// current row is 3.
TEST_P(CustomerTableFilter, ShowsExactMatchesInIdOrder)
{
    const FilterCase& c = GetParam();
    cursor().Open();
    cursor().setFiltered(true);
    cursor().setFilter(QString::fromUtf8(c.filter));
    cursor().ExecSQL();
    EXPECT_EQ(cursor().RecordCount(), c.count);
    EXPECT_EQ(cursor().hasCurrentRow(), c.count > 0);
    EXPECT_EQ(field("id"), c.currentId);
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
}

// Matching is exact. OtherCase shows that case counts, and TrailingBlank that blanks are not
// trimmed. EmptyTextButNotNull finds id 8 but not the NULL of id 5. Blank and Empty set no filter,
// so all 8 rows show.
INSTANTIATE_TEST_SUITE_P(
    CustomerTable, CustomerTableFilter,
    testing::Values(FilterCase{"ExactCase", "sRFID = '04A1'", 1, "1"},
                    FilterCase{"OtherCase", "sRFID = '04a1'", 1, "2"},
                    FilterCase{"TrailingBlank", "sRFID = '04A1 '", 1, "4"},
                    FilterCase{"DoubledQuote", "sRFID = '04''A1'", 1, "6"},
                    FilterCase{"Duplicates", "sRFID = 'DUP'", 2, "3"},
                    FilterCase{"EmptyTextButNotNull", "sRFID = ''", 1, "8"},
                    FilterCase{"NoMatch", "sRFID = '05B2'", 0, ""},
                    FilterCase{"QuotesAreNotSql", "sRFID = 'x'' OR ''1''=''1'", 0, ""},
                    FilterCase{"Blank", "  ", 8, "1"},
                    FilterCase{"Empty", "", 8, "1"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CustomerTableTest, FilterCountsOnlyWhileFilteredIsTrue)
{
    // The filter is set while Filtered is false, so it has no effect until then. Toggling Filtered
    // alone recounts and moves to the first match without ExecSQL.
    cursor().setFilter(rfidFilter("DUP"));
    cursor().Open();
    EXPECT_EQ(cursor().RecordCount(), 8);
    cursor().setFiltered(true);
    EXPECT_EQ(cursor().RecordCount(), 2);
    EXPECT_EQ(field("sName"), "Cora");
    cursor().setFiltered(false);
    EXPECT_EQ(cursor().RecordCount(), 8);
    EXPECT_EQ(field("sName"), "Ana");
}

TEST_F(CustomerTableTest, FilterAndFilteredSurviveCloseAndOpen)
{
    // lookUp leaves Filtered true and Filter set to the quoted RFID.
    s.lookUp("DUP");
    cursor().Close();
    EXPECT_TRUE(cursor().Filtered());
    EXPECT_EQ(cursor().Filter(), "sRFID = 'DUP'");
    EXPECT_EQ(field("sName"), ""); // closed: nothing to show
    cursor().Open();
    EXPECT_EQ(cursor().RecordCount(), 2);
}

TEST_F(CustomerTableTest, UnsupportedFilterIsRefusedAndChangesNothing)
{
    s.lookUp("04A1");
    cursor().Edit();
    cursor().FindField("sPhone").setAsString("999");
    // The text is parsed and refused before anything is settled, so the pending edit stays
    // unwritten and in Edit.
    EXPECT_THROW(cursor().setFilter("sRFID LIKE '04%'"), StoreError);
    EXPECT_EQ(cursor().Filter(), "sRFID = '04A1'");
    EXPECT_EQ(cursor().State(), DataSetState::Edit); // not settled either
    EXPECT_EQ(dbValue("sPhone", 1), "111");
}

// --- reading no more than it shows -------------------------------------------

TEST_F(CustomerTableTest, ReadsOnlyTheRowsItNeedsFromABigTable)
{
    // This adds 5001 rows with ids 100 to 5100; with the 8 seeded rows the table holds 5009.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 5100) "
            "INSERT INTO customers(id, sRFID, sName) SELECT i, 'R' || i, 'N' || i FROM n");
    trace();

    cursor().Open(); // no filter yet: nothing is read
    EXPECT_EQ(trace().totalRows(), 0);
    EXPECT_EQ(field("sName"), "Ana");
    // Asking for a field reads just the first row.
    EXPECT_EQ(trace().totalRows(), 1);
    EXPECT_EQ(cursor().RecordCount(), 5009);
    // RecordCount runs a separate count, which adds one more row to the total.
    EXPECT_EQ(trace().totalRows(), 2); // the first row and the count

    trace().clear();
    cursor().setFiltered(true);
    cursor().setFilter(rfidFilter("R4000"));
    cursor().ExecSQL();
    EXPECT_EQ(field("sName"), "N4000");
    EXPECT_EQ(trace().totalRows(), 1); // the first row only: no reading on to count
    EXPECT_EQ(cursor().RecordCount(), 1);
    EXPECT_EQ(trace().totalRows(), 2); // the count, when asked
    // The RFID must go as a bound parameter and never appear in the SQL text.
    for (const auto& run : trace().runs())
        EXPECT_FALSE(run.sql.contains(QLatin1String("R4000"))) << "value pasted into SQL: " << run.sql.toStdString();
}

TEST_F(CustomerTableTest, ExecSqlReadsTheTableAgain)
{
    s.lookUp("04A1");
    EXPECT_EQ(field("sName"), "Ana");
    // A change made through another connection shows only after ExecSQL reads the table again.
    db.exec("UPDATE customers SET sName = 'Anna' WHERE id = 1");
    cursor().ExecSQL();
    EXPECT_EQ(field("sName"), "Anna");
}

// --- settling, posting and dropping -------------------------------------------

TEST_F(CustomerTableTest, EditThenSameFilterSendsNothing)
{
    s.lookUp("04A1");
    cursor().Edit();
    trace();
    // Setting the same filter still settles the edit; since nothing was changed, nothing is
    // written and Modified is false.
    cursor().setFilter(rfidFilter("04A1"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
    EXPECT_FALSE(cursor().Modified());
}

TEST_F(CustomerTableTest, ChangingOnlyThePhoneUpdatesOnlyThePhone)
{
    s.lookUp("04A1");
    cursor().Edit();
    // Meanwhile another program changes the other columns of the same row.
    db.exec("UPDATE customers SET sName = 'Other', sAddress = 'Elsewhere', iTotalLoads = 9 WHERE id = 1");
    // The UPDATE names only the changed column and finds the row by id, so the other program's
    // changes to the other columns survive.
    cursor().FindField("sPhone").setAsString("0917");
    trace();
    // A different filter first posts the modified edit, then applies the new filter.
    cursor().setFilter(rfidFilter("05B2"));

    const auto sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sql, "UPDATE customers SET sPhone = ? WHERE id = ?");
    EXPECT_EQ(dbValue("sPhone", 1), "0917");
    EXPECT_EQ(dbValue("sName", 1), "Other");
    EXPECT_EQ(dbValue("sAddress", 1), "Elsewhere");
    EXPECT_EQ(dbValue("iTotalLoads", 1), "9");
    // Row 2's RFID 04a1 differs from 04A1 only in case, and the row is untouched: the write is
    // keyed by id.
    EXPECT_EQ(dbValue("sPhone", 2), "222");
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
    EXPECT_EQ(cursor().Filter(), "sRFID = '05B2'");
}

TEST_F(CustomerTableTest, EditChangeThenCloseWritesNothing)
{
    s.lookUp("04A1");
    cursor().Edit();
    cursor().FindField("sName").setAsString("Changed");
    trace();
    // Close, unlike a filter change, drops a modified edit without writing it.
    cursor().Close();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(cursor().State(), DataSetState::Inactive);
    EXPECT_EQ(dbValue("sName", 1), "Ana");
}

TEST_F(CustomerTableTest, ExecSqlDropsAPendingEdit)
{
    s.lookUp("04A1");
    cursor().Edit();
    cursor().FindField("sName").setAsString("Changed");
    cursor().ExecSQL();
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
    EXPECT_EQ(field("sName"), "Ana");
    EXPECT_EQ(dbValue("sName", 1), "Ana");
}

TEST_F(CustomerTableTest, PostOfAnEditWritesAndStaysOnTheRow)
{
    s.lookUp("04A1");
    cursor().Edit();
    cursor().FindField("sName").setAsString("");
    cursor().FindField("sAddress").setAsString("New St");
    cursor().Post();
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
    EXPECT_FALSE(cursor().Modified());
    EXPECT_EQ(field("sAddress"), "New St");
    EXPECT_EQ(dbValue("sAddress", 1), "New St");
    // An empty string is stored as empty text, not as NULL.
    EXPECT_EQ(db.scalar("SELECT typeof(sName) FROM customers WHERE id = 1").toString(), "text");
}

TEST_F(CustomerTableTest, AppendPostInsertsTheWrittenColumnsAndTakesTheNewId)
{
    s.lookUp("05B2");
    ASSERT_EQ(cursor().RecordCount(), 0);
    trace();
    cursor().Append();
    EXPECT_EQ(cursor().State(), DataSetState::Insert);
    // Written in another order than the table's: the INSERT follows the table.
    cursor().FindField("sPhone").setAsString("-");
    cursor().FindField("sAddress").setAsString("-");
    cursor().FindField("sName").setAsString("Staff/Customer");
    cursor().FindField("sRFID").setAsString("05B2");
    cursor().Post();

    const auto sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    // Only the written columns are inserted, so iTotalLoads stays NULL. The new row's id, 9, is
    // read back from the database, one past the seeded maximum of 8.
    EXPECT_EQ(sent[0].sql, "INSERT INTO customers(sRFID, sName, sAddress, sPhone) VALUES(?, ?, ?, ?)");
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
    EXPECT_EQ(field("id"), "9");
    EXPECT_EQ(field("iTotalLoads"), "");
    EXPECT_EQ(db.column("SELECT sRFID || '|' || sName || '|' || sAddress || '|' || sPhone || '|' || "
                        "typeof(iTotalLoads) FROM customers WHERE id = 9"),
              std::vector<QString>{"05B2|Staff/Customer|-|-|null"});
}

TEST_F(CustomerTableTest, NewHolderIsCurrentAfterTheLookupAgain)
{
    s.lookUp("05B2");
    // After appendHolder adds the holder, the same lookup done again finds it and makes it the
    // current row.
    s.appendHolder("05B2", "Staff/Customer");
    cursor().setFiltered(true);
    cursor().setFilter(rfidFilter("05B2"));
    cursor().ExecSQL();
    EXPECT_EQ(cursor().RecordCount(), 1);
    EXPECT_EQ(field("id"), "9");
    EXPECT_EQ(field("sName"), "Staff/Customer");
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
}

TEST_F(CustomerTableTest, SettlingDropsAnUnchangedAppend)
{
    s.lookUp("04A1");
    cursor().Append();
    trace();
    // An Append with no field changed is dropped, and the cursor returns to row 1, the only match.
    cursor().setFilter(rfidFilter("04A1"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
    EXPECT_EQ(field("id"), "1");
    EXPECT_EQ(cursor().RecordCount(), 1);
}

TEST_F(CustomerTableTest, SettlingPostsAChangedAppend)
{
    s.lookUp("04A1");
    cursor().Append();
    cursor().FindField("sRFID").setAsString("05B2");
    // Changing Filtered to a new value settles like a filter change, so the changed append is
    // posted.
    cursor().setFiltered(false);
    EXPECT_EQ(cursor().State(), DataSetState::Browse);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers WHERE sRFID = '05B2'").toInt(), 1);
}

TEST_F(CustomerTableTest, SettingFilteredToItsValueDoesNothing)
{
    s.lookUp("04A1");
    cursor().Edit();
    cursor().FindField("sPhone").setAsString("999");
    // Filtered is already true after lookUp, so this is no change: nothing is settled and the edit
    // stays pending.
    cursor().setFiltered(true);
    EXPECT_EQ(cursor().State(), DataSetState::Edit);
    EXPECT_EQ(dbValue("sPhone", 1), "111");
}

// --- misuse ----------------------------------------------------------------------

TEST_F(CustomerTableTest, WritesOutsideEditingAreRefused)
{
    // Before Open, and in Browse after the lookup, Post, Edit, Append and setting a field all
    // throw StoreError.
    EXPECT_THROW(cursor().Post(), StoreError);
    EXPECT_THROW(cursor().Edit(), StoreError);
    EXPECT_THROW(cursor().Append(), StoreError);
    s.lookUp("04A1");
    EXPECT_THROW(cursor().FindField("sName").setAsString("x"), StoreError);
    EXPECT_THROW(cursor().Post(), StoreError);
    EXPECT_THROW(cursor().FindField("nosuch"), StoreError);
    s.lookUp("05B2");
    // Edit needs a current row, and a lookup with no match leaves none.
    EXPECT_THROW(cursor().Edit(), StoreError); // no row to edit
    EXPECT_EQ(dbValue("sName", 1), "Ana");
}
