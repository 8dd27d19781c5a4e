// Transactions: taken back unless committed, and the locks they hold keep
// another program out for as long as they last.

#include "store/Transaction.h"

#include "common/OtherConnection.h"
#include "common/Store.h"
#include "common/TestDb.h"

#include <gtest/gtest.h>

using kavlo::store::SqliteError;
using kavlo::store::Transaction;
using kavlo::test::OtherConnection;
using kavlo::test::TestDb;

namespace {

class TransactionTest : public testing::Test {
protected:
    TransactionTest() { conn.setBusyTimeout(0); }
    int saleCount() const { return db.saleCount(); }

    TestDb db;
    kavlo::test::Store s{db.path()};
    kavlo::store::Connection& conn = s.UConn;
    kavlo::store::Sales& sales = s.sales;
};

TEST_F(TransactionTest, KeepsOnlyWhatIsCommitted)
{
    {
        Transaction kept(conn.handle(), Transaction::Lock::Write);
        sales.record("04A1", 100);
        kept.commit();
    }
    {
        Transaction dropped(conn.handle(), Transaction::Lock::Deferred);
        sales.record("04A1", 200);
    }
    {
        Transaction takenBack(conn.handle(), Transaction::Lock::Write);
        sales.record("04A1", 300);
        takenBack.rollback();
    }
    EXPECT_EQ(saleCount(), 1);
    EXPECT_EQ(sales.total().amount, 100);
}

struct HeldLockCase {
    const char* name;
    Transaction::Lock lock;
    bool read;           // the transaction reads the sales
    bool otherMayRead;   // another program can still read
    bool otherMayWrite;  // another program can still write
};

void PrintTo(const HeldLockCase& c, std::ostream* os) { *os << c.name; }

} // namespace

class TransactionLock : public TransactionTest, public testing::WithParamInterface<HeldLockCase> {};

TEST_P(TransactionLock, KeepsOthersOutWhileItLasts)
{
    const HeldLockCase& c = GetParam();
    OtherConnection other(db.path());
    const auto can = [&other](const char* begin) {
        try {
            other.exec(begin);
            other.exec("ROLLBACK");
            return true;
        } catch (const std::runtime_error&) {
            try {
                other.exec("ROLLBACK"); // a BEGIN that went through before the read failed
            } catch (const std::runtime_error&) {
            }
            return false;
        }
    };
    {
        Transaction t(conn.handle(), c.lock);
        if (c.read)
            sales.total();
        EXPECT_EQ(can("BEGIN; SELECT count(*) FROM sales"), c.otherMayRead);
        EXPECT_EQ(can("BEGIN IMMEDIATE"), c.otherMayWrite);
    }
    EXPECT_TRUE(can("BEGIN EXCLUSIVE"));
}

INSTANTIATE_TEST_SUITE_P(
    , TransactionLock,
    testing::Values(HeldLockCase{"DeferredWithoutReading", Transaction::Lock::Deferred, false, true, true},
                    HeldLockCase{"DeferredReading", Transaction::Lock::Deferred, true, true, true},
                    HeldLockCase{"Write", Transaction::Lock::Write, false, true, false},
                    HeldLockCase{"Exclusive", Transaction::Lock::Exclusive, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransactionTest, FailsToBeginWhileAnotherProgramWrites)
{
    OtherConnection other(db.path());
    other.exec("BEGIN IMMEDIATE");
    try {
        Transaction t(conn.handle(), Transaction::Lock::Write);
        FAIL() << "began";
    } catch (const SqliteError& e) {
        EXPECT_STREQ(e.what(), "database is locked");
    }
}

TEST_F(TransactionTest, SalesInOrderAsTheyWereRecorded)
{
    sales.record("04A1", 100);
    sales.record("05B2", -25.5);
    sales.record("04A1", 0.1);
    std::vector<std::pair<QString, double>> got;
    for (const auto& s : sales.inOrder())
        got.emplace_back(s.rfid, s.amount);
    EXPECT_EQ(got, (std::vector<std::pair<QString, double>>{{"04A1", 100}, {"05B2", -25.5}, {"04A1", 0.1}}));
    EXPECT_EQ(sales.total().count, 3);
    EXPECT_DOUBLE_EQ(sales.total().amount, 74.6);
}
