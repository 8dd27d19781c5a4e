// Every failure the store can meet with the file, with the message the
// operator sees and the state it leaves behind.

#include "store/ReadOnlyRun.h"
#include "store/StoreFixture.h"

#include "common/OtherConnection.h"
#include "common/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <functional>

using kavlo::store::DataSetState;
using kavlo::test::errorOf;
using kavlo::test::OtherConnection;
using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

const std::string kCannotOpen = "unable to open database file";
const std::string kLocked = "database is locked";
const std::string kReadOnly = "attempt to write a readonly database";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The rows of both tables, as one text, to see that nothing was written.
QString contents(const TestDb& db)
{
    QStringList rows;
    for (const QString& r : db.column("SELECT id || '|' || ifnull(sRFID,'') || '|' || ifnull(sName,'') "
                                      "|| '|' || ifnull(sPhone,'') FROM customers ORDER BY id"))
        rows << r;
    for (const QString& r : db.column("SELECT id || '|' || rfid_no || '|' || fAmount FROM sales ORDER BY id"))
        rows << r;
    return rows.join('\n');
}

} // namespace

// --- a file that is not there ------------------------------------------------

struct MissingCase {
    const char* name;
    const char* relativePath;
};

void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreMissingFile : public testing::TestWithParam<MissingCase> {};

TEST_P(StoreMissingFile, EveryOperationFailsAndNothingIsCreated)
{
    TestDb db(TestDb::Kind::None);
    const QString path = db.dir() + "/" + GetParam().relativePath;
    Store s(path);

    EXPECT_EQ(errorOf([&] { s.UConn.Connect(); }), kCannotOpen);
    EXPECT_FALSE(s.UConn.connected());
    EXPECT_EQ(errorOf([&] { s.uCustomers.Open(); }), kCannotOpen);
    EXPECT_EQ(s.uCustomers.State(), DataSetState::Inactive);
    EXPECT_EQ(errorOf([&] { s.saveSale("04A1", 100); }), kCannotOpen);
    s.uQuery.setSQL(kavlo::test::kStartupSalesList);
    EXPECT_EQ(errorOf([&] { s.uQuery.Execute(); }), kCannotOpen);
    EXPECT_FALSE(s.uQuery.Active());

    EXPECT_FALSE(s.UConn.connected());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QDir(db.dir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

INSTANTIATE_TEST_SUITE_P(, StoreMissingFile,
                         testing::Values(MissingCase{"FileMissing", "loader.db"},
                                         MissingCase{"DirectoryMissing", "gone/loader.db"}),
                         [](const auto& info) { return info.param.name; });

TEST(StoreFailure, FilePutInPlaceLaterIsOpenedByTheNextOperation)
{
    TestDb db(TestDb::Kind::None);
    Store s(db.path());
    ASSERT_EQ(errorOf([&] { s.UConn.Connect(); }), kCannotOpen);

    TestDb valid;
    valid.exec("INSERT INTO customers(sRFID, sName) VALUES('04A1', 'Ana')");
    ASSERT_TRUE(QFile::copy(valid.path(), db.path()));

    s.lookUp("04A1");
    EXPECT_TRUE(s.UConn.connected());
    EXPECT_EQ(s.uCustomers.RecordCount(), 1);
    EXPECT_EQ(s.uCustomers.FindField("sName").AsString(), "Ana");
}

// --- files that are not what they should be ---------------------------------

TEST(StoreFailure, EmptyFileOpensAndTheHolderLookupFindsNoTable)
{
    TestDb db(TestDb::Kind::None);
    writeFile(db.path(), {});
    Store s(db.path());

    EXPECT_NO_THROW(s.UConn.Connect());
    s.uCustomers.setFiltered(true);
    s.uCustomers.setFilter(kavlo::test::rfidFilter("04A1"));
    EXPECT_EQ(errorOf([&] { s.uCustomers.Open(); }), "no such table: customers");
    EXPECT_EQ(errorOf([&] { s.uCustomers.ExecSQL(); }), "no such table: customers");
    EXPECT_EQ(s.uCustomers.State(), DataSetState::Inactive);
    EXPECT_TRUE(s.uCustomers.Filtered());
    EXPECT_EQ(s.uCustomers.Filter(), "sRFID = '04A1'");
    EXPECT_EQ(QFileInfo(db.path()).size(), 0);
}

TEST(StoreFailure, FileThatIsNotADatabaseIsRefusedAtConnect)
{
    TestDb db(TestDb::Kind::None);
    writeFile(db.path(), QByteArray("this is a note, not a database\n").repeated(200));
    Store s(db.path());

    EXPECT_EQ(errorOf([&] { s.UConn.Connect(); }), "file is not a database");
    EXPECT_FALSE(s.UConn.connected());
    EXPECT_EQ(errorOf([&] { s.uCustomers.Open(); }), "file is not a database");
    EXPECT_FALSE(s.UConn.connected());
}

TEST(StoreFailure, MissingCustomersTableFailsTheCursorOpen)
{
    TestDb db(TestDb::Kind::None);
    db.exec("CREATE TABLE sales (id INTEGER PRIMARY KEY, rfid_no TEXT, fAmount REAL, dDate TEXT)");
    Store s(db.path());

    EXPECT_EQ(errorOf([&] { s.uCustomers.Open(); }), "no such table: customers");
    EXPECT_EQ(errorOf([&] { s.lookUp("04A1"); }), "no such table: customers");
    EXPECT_EQ(s.uCustomers.State(), DataSetState::Inactive);
    // The connection itself is fine: the sale table still works.
    EXPECT_NO_THROW(s.saveSale("04A1", 10));
}

TEST(StoreFailure, MissingSalesTableFailsTheSaleInsert)
{
    TestDb db(TestDb::Kind::None);
    db.exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, sRFID TEXT, sName TEXT, "
            "sAddress TEXT, sPhone TEXT, iTotalLoads INTEGER)");
    Store s(db.path());
    s.lookUp("04A1");
    s.appendHolder("04A1", "Ana");

    EXPECT_EQ(errorOf([&] { s.saveSale("04A1", 100); }), "no such table: sales");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 1);
    EXPECT_EQ(s.uCustomers.State(), DataSetState::Browse);
}

// --- a lock held by another program -----------------------------------------

struct LockCase {
    const char* name;
    const char* lockSql;
    // Brings the store to the point just before the operation (lock not yet
    // held), then runs the operation itself.
    std::function<void(Store&)> prepare;
    std::function<void(Store&)> operation;
    bool fails;
    DataSetState cursorAfter;
};

void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreLocked : public testing::TestWithParam<LockCase> {};

// A lock held longer than the busy time-out (shortened here) fails the
// statement with SQLite's message once the time-out has passed, and nothing
// of it is applied.
TEST_P(StoreLocked, StatementWaitsForTheLockThenFailsAndIsNotApplied)
{
    const LockCase& c = GetParam();
    TestDb db;
    db.exec("INSERT INTO customers(id, sRFID, sName, sPhone) VALUES(1, '04A1', 'Ana', '111')");
    const QString before = contents(db);

    Store s(db.path());
    s.UConn.setBusyTimeout(300);
    c.prepare(s);
    std::string error;
    qint64 elapsed = 0;
    {
        OtherConnection other(db.path());
        other.exec(c.lockSql);
        QElapsedTimer timer;
        timer.start();
        error = errorOf([&] { c.operation(s); });
        elapsed = timer.elapsed();
    } // the other program ends, and its lock with it

    EXPECT_EQ(error, c.fails ? kLocked : "no error");
    if (c.fails) {
        EXPECT_GE(elapsed, 250) << "the store did not wait for the lock";
    }
    EXPECT_EQ(s.uCustomers.State(), c.cursorAfter);
    if (c.fails) {
        EXPECT_EQ(contents(db), before);
    }
}

namespace {

void nothing(Store&) {}
void connect(Store& s) { s.UConn.Connect(); }
void lookUp(Store& s) { s.lookUp("04A1"); }
void readHolder(Store& s) { (void)s.uCustomers.RecordCount(); }
void editPhone(Store& s)
{
    s.lookUp("04A1");
    s.uCustomers.Edit();
    s.uCustomers.FindField("sPhone").setAsString("222");
}
void post(Store& s) { s.uCustomers.Post(); }
void appendHolder(Store& s) { s.appendHolder("05B2", "Ben"); }
void saveSale(Store& s) { s.saveSale("04A1", 100); }
void listSales(Store& s)
{
    s.uQuery.setSQL(kavlo::test::kStartupSalesList);
    s.uQuery.Execute();
}

const char* const kExclusive = "BEGIN EXCLUSIVE";
const char* const kImmediate = "BEGIN IMMEDIATE";

} // namespace

INSTANTIATE_TEST_SUITE_P(
    , StoreLocked,
    testing::Values(
        LockCase{"ExclusiveConnect", kExclusive, nothing, connect, true, DataSetState::Inactive},
        LockCase{"ExclusiveHolderRead", kExclusive, lookUp, readHolder, true, DataSetState::Browse},
        LockCase{"ExclusiveSalesList", kExclusive, connect, listSales, true, DataSetState::Inactive},
        LockCase{"ExclusiveSaleInsert", kExclusive, connect, saveSale, true, DataSetState::Inactive},
        LockCase{"ExclusiveHolderUpdate", kExclusive, editPhone, post, true, DataSetState::Edit},
        LockCase{"ReservedHolderRead", kImmediate, lookUp, readHolder, false, DataSetState::Browse},
        LockCase{"ReservedSaleInsert", kImmediate, connect, saveSale, true, DataSetState::Inactive},
        LockCase{"ReservedHolderUpdate", kImmediate, editPhone, post, true, DataSetState::Edit},
        LockCase{"ReservedHolderInsert", kImmediate, lookUp, appendHolder, true, DataSetState::Insert}),
    [](const auto& info) { return info.param.name; });

// Another program that reads the file (a report, a backup) only delays a
// sale: the insert waits for the read to end instead of failing at once.
TEST(StoreFailure, SaleWaitsForAnotherProgramsReadAndIsRecorded)
{
    TestDb db;
    Store s(db.path());
    s.UConn.Connect();
    auto other = std::make_unique<OtherConnection>(db.path());
    other->exec("BEGIN; SELECT count(*) FROM sales;"); // holds its read lock
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.reset(); // the report is done
    });
    QElapsedTimer timer;
    timer.start();
    const std::string error = errorOf([&] { s.saveSale("04A1", 100); });
    const qint64 elapsed = timer.elapsed();
    reader.join();
    EXPECT_EQ(error, "no error");
    EXPECT_GE(elapsed, 300) << "the insert did not have to wait: the read lock was not held";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sales").toInt(), 1);
}

TEST(StoreFailure, TheProgramWaitsFiveSecondsForALock)
{
    TestDb db;
    Store s(db.path());
    s.UConn.Connect();
    EXPECT_EQ(kavlo::store::Connection::kBusyTimeoutMs, 5000);
    OtherConnection other(db.path());
    other.exec("BEGIN IMMEDIATE");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(errorOf([&] { s.saveSale("04A1", 100); }), kLocked);
    EXPECT_GE(timer.elapsed(), 4900);
}

TEST(StoreFailure, HolderUpdateRefusedByALockIsSentAgainByTheNextPost)
{
    TestDb db;
    db.exec("INSERT INTO customers(id, sRFID, sName, sPhone) VALUES(1, '04A1', 'Ana', '111')");
    Store s(db.path());
    s.UConn.setBusyTimeout(100);
    editPhone(s);
    {
        OtherConnection other(db.path());
        other.exec(kImmediate);
        ASSERT_EQ(errorOf([&] { s.uCustomers.Post(); }), kLocked);
    }
    s.uCustomers.Post();
    EXPECT_EQ(s.uCustomers.State(), DataSetState::Browse);
    EXPECT_EQ(db.scalar("SELECT sPhone FROM customers WHERE id = 1").toString(), "222");
}

// --- a file that cannot be written -------------------------------------------

struct ReadOnlyCase {
    const char* name;
    std::function<void(Store&)> operation;
    DataSetState cursorAfter;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreReadOnly : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(StoreReadOnly, FirstWriteFailsAndNothingIsWritten)
{
    TestDb db;
    db.exec("INSERT INTO customers(id, sRFID, sName, sPhone) VALUES(1, '04A1', 'Ana', '111')");
    const QString before = contents(db);

    const auto run = kavlo::test::runWithReadOnlyFile(db.dir(), db.path(), [&] {
        Store s(db.path());
        s.UConn.Connect(); // opens all the same
        s.lookUp("04A1");
        const std::string error = errorOf([&] { GetParam().operation(s); });
        return error + " / state " + std::to_string(int(s.uCustomers.State()));
    });
    if (!run.ran)
        GTEST_SKIP() << "cannot make the file read-only here: " << run.skipReason;

    EXPECT_EQ(run.output, kReadOnly + " / state " + std::to_string(int(GetParam().cursorAfter)));
    EXPECT_EQ(contents(db), before);
}

INSTANTIATE_TEST_SUITE_P(
    , StoreReadOnly,
    testing::Values(ReadOnlyCase{"SaleInsert", saveSale, DataSetState::Browse},
                    ReadOnlyCase{"HolderInsert", appendHolder, DataSetState::Insert},
                    ReadOnlyCase{"HolderUpdate",
                                 [](Store& s) {
                                     s.uCustomers.Edit();
                                     s.uCustomers.FindField("sPhone").setAsString("222");
                                     s.uCustomers.Post();
                                 },
                                 DataSetState::Edit}),
    [](const auto& info) { return info.param.name; });

// --- a row deleted under an edit -----------------------------------------------

TEST(StoreFailure, EditedRowDeletedByAnotherProgramStaysPending)
{
    TestDb db;
    db.exec("INSERT INTO customers(id, sRFID, sName, sPhone) VALUES(1, '04A1', 'Ana', '111')");
    Store s(db.path());
    s.lookUp("04A1");
    s.uCustomers.Edit();
    s.uCustomers.FindField("sPhone").setAsString("222");
    db.exec("DELETE FROM customers WHERE id = 1");

    EXPECT_EQ(errorOf([&] { s.uCustomers.Post(); }), "Update failed. Found 0 records");
    EXPECT_EQ(s.uCustomers.State(), DataSetState::Edit);
    EXPECT_TRUE(s.uCustomers.Modified());
    EXPECT_EQ(s.uCustomers.FindField("sPhone").AsString(), "222");

    // The next card's filter settles first, which tries the same write again.
    EXPECT_EQ(errorOf([&] { s.uCustomers.setFilter(kavlo::test::rfidFilter("05B2")); }),
              "Update failed. Found 0 records");
    EXPECT_EQ(s.uCustomers.State(), DataSetState::Edit);
    EXPECT_EQ(s.uCustomers.Filter(), "sRFID = '04A1'");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 0);
}
