/*
 * Tests Statement against an in-memory database created fresh for each test. Values come back as
 * typed QVariants, and columnIndex finds columns by name. Bind methods accept a name with or
 * without its colon and throw StoreError for a name the text lacks. SQLite failures arrive as
 * SqliteError with SQLite's message and code, whether they happen at prepare or at step. A text
 * holding a second statement is refused, but a trailing comment is allowed.
 */
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using kavlo::store::SqliteError;
using kavlo::store::Statement;
using kavlo::store::StoreError;

namespace {

class StatementTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK); }
    void TearDown() override { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

} // namespace


TEST_F(StatementTest, ValuesKeepTheirTypesAndAreFoundByName)
{
    Statement st(db, "SELECT NULL AS n, 7 AS i, -50.0 AS r, 'caf\u00e9' AS t, '' AS e");
    ASSERT_TRUE(st.step());
    // A NULL column comes back as an invalid QVariant.
    EXPECT_FALSE(st.value(st.columnIndex("n")).isValid());
    EXPECT_EQ(st.value(st.columnIndex("i")).typeId(), QMetaType::LongLong);
    // "I" finds the column "i", so the name lookup ignores case.
    EXPECT_EQ(st.value(st.columnIndex("I")).toLongLong(), 7);
    EXPECT_EQ(st.value(st.columnIndex("r")).typeId(), QMetaType::Double);
    EXPECT_EQ(st.value(st.columnIndex("r")).toDouble(), -50.0);
    EXPECT_EQ(st.value(st.columnIndex("t")).toString(), QString::fromUtf8("caf\u00e9"));
    // Empty text stays a QString and is not turned into NULL.
    EXPECT_EQ(st.value(st.columnIndex("e")).typeId(), QMetaType::QString);
    EXPECT_EQ(st.columnIndex("nosuch"), -1);
    // The text yields one row, so the second step reports that there are no more rows.
    EXPECT_FALSE(st.step());
}

TEST_F(StatementTest, BindsByNameWithOrWithoutTheColon)
{
    Statement st(db, "SELECT :a || '/' || typeof(:b) || '/' || typeof(:c) || '/' || :d");
    st.bindText("a", "x'y");
    st.bindDouble(":b", 2.5);
    // :c left unbound reads as NULL
    st.bindText("d", QString()); // empty text, not NULL
    ASSERT_TRUE(st.step());
    // The values come through as a = "x'y", b as real, c as null and d as empty text, which gives
    // "x'y/real/null/".
    EXPECT_EQ(st.value(0).toString(), "x'y/real/null/");
}

TEST_F(StatementTest, BindingAnAbsentNameThrows)
{
    Statement st(db, "SELECT :a");
    EXPECT_THROW(st.bindText("b", "x"), StoreError);
    // "ab" is refused even though ":a" exists, so a name must match in full.
    EXPECT_THROW(st.bindDouble("ab", 1), StoreError);
}

TEST_F(StatementTest, ErrorsCarrySqliteMessage)
{
    try {
        Statement st(db, "SELECT * FROM nosuch");
        FAIL() << "prepared";
    } catch (const SqliteError& e) {
        EXPECT_STREQ(e.what(), "no such table: nosuch");
        EXPECT_EQ(e.code(), SQLITE_ERROR);
    }
    // The absolute value of the smallest 64-bit integer overflows. The statement prepares without
    // error, and the failure appears only when it steps.
    Statement st(db, "SELECT abs(-9223372036854775807 - 1)");
    EXPECT_THROW(st.step(), SqliteError); // integer overflow, found while stepping
}

TEST_F(StatementTest, SecondStatementInOneTextIsRefused)
{
    EXPECT_THROW(Statement(db, "SELECT 1; SELECT 2"), StoreError);
    // A comment after the semicolon does not count as a second statement.
    Statement one(db, "SELECT 1; -- a comment after the end\n");
    EXPECT_TRUE(one.step());
}
