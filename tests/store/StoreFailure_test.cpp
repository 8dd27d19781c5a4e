// Every failure the store can meet with the file, with the message the
// operator sees and the state it leaves behind.

#include "store/ReadOnlyRun.h"
#include "store/SalesList.h"

#include "common/OtherConnection.h"
#include "common/Store.h"
#include "common/TestDb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

// What the store shows of the holder: "none", "on file", "on file, edited"
// or "not on file".
std::string holderState(const Store& s)
{
    if (!s.holders.shown())
        return "none";
    if (!s.holders.onFile())
        return "not on file";
    return s.holders.hasPendingEdits() ? "on file, edited" : "on file";
}

void saveSale(Store& s) { s.sales.record("04A1", 100); }
void lookUp(Store& s) { s.holders.show("04A1", "Admin"); }
void listSales(Store& s) { kavlo::store::ListSales(s.UConn, "2022-11-16", "2022-11-16"); }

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
    EXPECT_EQ(errorOf([&] { lookUp(s); }), kCannotOpen);
    EXPECT_EQ(holderState(s), "none");
    EXPECT_EQ(errorOf([&] { saveSale(s); }), kCannotOpen);
    EXPECT_EQ(errorOf([&] { s.sales.checkCanRecord(); }), kCannotOpen);
    EXPECT_EQ(errorOf([&] { listSales(s); }), kCannotOpen);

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

    lookUp(s);
    EXPECT_TRUE(s.UConn.connected());
    ASSERT_NE(s.holders.shown(), nullptr);
    EXPECT_EQ(s.holders.shown()->name, "Ana");
}

// --- files that are not what they should be ---------------------------------

TEST(StoreFailure, EmptyFileOpensAndTheHolderLookupFindsNoTable)
{
    TestDb db(TestDb::Kind::None);
    writeFile(db.path(), {});
    Store s(db.path());

    EXPECT_NO_THROW(s.UConn.Connect());
    EXPECT_EQ(errorOf([&] { lookUp(s); }), "no such table: customers");
    EXPECT_EQ(holderState(s), "none");
    EXPECT_EQ(QFileInfo(db.path()).size(), 0);
}

TEST(StoreFailure, FileThatIsNotADatabaseIsRefusedAtConnect)
{
    TestDb db(TestDb::Kind::None);
    writeFile(db.path(), QByteArray("this is a note, not a database\n").repeated(200));
    Store s(db.path());

    EXPECT_EQ(errorOf([&] { s.UConn.Connect(); }), "file is not a database");
    EXPECT_FALSE(s.UConn.connected());
    EXPECT_EQ(errorOf([&] { lookUp(s); }), "file is not a database");
    EXPECT_FALSE(s.UConn.connected());
}

TEST(StoreFailure, MissingCustomersTableFailsTheHolderLookup)
{
    TestDb db(TestDb::Kind::None);
    db.exec("CREATE TABLE sales (id INTEGER PRIMARY KEY, rfid_no TEXT, fAmount REAL, dDate TEXT)");
    Store s(db.path());

    EXPECT_EQ(errorOf([&] { lookUp(s); }), "no such table: customers");
    EXPECT_EQ(holderState(s), "none");
    // The connection itself is fine: the sale table still works.
    EXPECT_NO_THROW(saveSale(s));
}

TEST(StoreFailure, MissingSalesTableFailsTheSaleInsert)
{
    TestDb db(TestDb::Kind::None);
    db.exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, sRFID TEXT, sName TEXT, "
            "sAddress TEXT, sPhone TEXT, iTotalLoads INTEGER)");
    Store s(db.path());
    lookUp(s); // files the new holder

    EXPECT_EQ(errorOf([&] { saveSale(s); }), "no such table: sales");
    EXPECT_EQ(errorOf([&] { s.sales.checkCanRecord(); }), "no such table: sales");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 1);
    EXPECT_EQ(holderState(s), "on file");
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
    std::string holderAfter;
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
    EXPECT_EQ(holderState(s), c.holderAfter);
    if (c.fails) {
        EXPECT_EQ(contents(db), before);
    }
}

namespace {

void nothing(Store&) {}
void connect(Store& s) { s.UConn.Connect(); }
void editPhone(Store& s)
{
    lookUp(s);
    s.holders.edit(kavlo::store::HolderField::Phone, "222");
}
void saveEdits(Store& s) { s.holders.saveEdits(); }
void fileHolder(Store& s) { s.holders.show("05B2", "Admin"); }

const char* const kExclusive = "BEGIN EXCLUSIVE";
const char* const kImmediate = "BEGIN IMMEDIATE";

} // namespace

INSTANTIATE_TEST_SUITE_P(
    , StoreLocked,
    testing::Values(
        LockCase{"ExclusiveConnect", kExclusive, nothing, connect, true, "none"},
        LockCase{"ExclusiveHolderRead", kExclusive, connect, lookUp, true, "none"},
        LockCase{"ExclusiveSalesList", kExclusive, connect, listSales, true, "none"},
        LockCase{"ExclusiveSaleInsert", kExclusive, connect, saveSale, true, "none"},
        LockCase{"ExclusiveHolderUpdate", kExclusive, editPhone, saveEdits, true, "on file, edited"},
        LockCase{"ReservedHolderRead", kImmediate, connect, lookUp, false, "on file"},
        LockCase{"ReservedSalesList", kImmediate, connect, listSales, false, "none"},
        LockCase{"ReservedSaleInsert", kImmediate, connect, saveSale, true, "none"},
        LockCase{"ReservedHolderUpdate", kImmediate, editPhone, saveEdits, true, "on file, edited"},
        LockCase{"ReservedHolderInsert", kImmediate, connect, fileHolder, true, "not on file"}),
    [](const auto& info) { return info.param.name; });

// Another program that reads the file (a report, a backup) only delays a
// sale: the insert waits for the read to end instead of failing at once.
// The reader ends once the insert is seen waiting: it has announced its
// write (SQLite's pending lock), so no new reader is let in.
TEST(StoreFailure, SaleWaitsForAnotherProgramsReadAndIsRecorded)
{
    TestDb db;
    Store s(db.path());
    s.UConn.Connect();
    auto other = std::make_unique<OtherConnection>(db.path());
    other->exec("BEGIN; SELECT count(*) FROM sales;"); // holds its read lock
    std::atomic<bool> sawWriterWaiting = false;
    std::thread reader([&] {
        OtherConnection probe(db.path());
        const QDeadlineTimer deadline(30000);
        while (!sawWriterWaiting && !deadline.hasExpired()) {
            try {
                probe.exec("BEGIN; SELECT count(*) FROM sales; ROLLBACK;");
            } catch (const std::runtime_error&) {
                sawWriterWaiting = true;
            }
            std::this_thread::yield();
        }
        other.reset(); // the report is done
    });
    const std::string error = errorOf([&] { saveSale(s); });
    reader.join();
    EXPECT_EQ(error, "no error");
    EXPECT_TRUE(sawWriterWaiting) << "the insert did not have to wait: the read lock was not held";
    EXPECT_EQ(db.saleCount(), 1);
}

// --- a file that cannot be written -------------------------------------------

struct ReadOnlyCase {
    const char* name;
    std::function<void(Store&)> operation;
    std::string holderAfter;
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
        lookUp(s);
        const std::string error = errorOf([&] { GetParam().operation(s); });
        return error + " / " + holderState(s);
    });
    if (!run.ran)
        GTEST_SKIP() << "cannot make the file read-only here: " << run.skipReason;

    EXPECT_EQ(run.output, kReadOnly + " / " + GetParam().holderAfter);
    EXPECT_EQ(contents(db), before);
}

INSTANTIATE_TEST_SUITE_P(
    , StoreReadOnly,
    testing::Values(ReadOnlyCase{"SaleInsert", saveSale, "on file"},
                    ReadOnlyCase{"TrialInsert", [](Store& s) { s.sales.checkCanRecord(); }, "on file"},
                    ReadOnlyCase{"HolderInsert", fileHolder, "not on file"},
                    ReadOnlyCase{"HolderUpdate",
                                 [](Store& s) {
                                     editPhone(s);
                                     saveEdits(s);
                                 },
                                 "on file, edited"}),
    [](const auto& info) { return info.param.name; });

// --- a row deleted under an edit -----------------------------------------------

TEST(StoreFailure, EditedRowDeletedByAnotherProgramStaysPending)
{
    TestDb db;
    db.exec("INSERT INTO customers(id, sRFID, sName, sPhone) VALUES(1, '04A1', 'Ana', '111')");
    Store s(db.path());
    editPhone(s);
    db.exec("DELETE FROM customers WHERE id = 1");

    EXPECT_EQ(errorOf([&] { saveEdits(s); }), "Update failed. Found 0 records");
    EXPECT_EQ(holderState(s), "on file, edited");
    EXPECT_EQ(s.holders.shown()->phone, "222");

    // The next card saves first, which tries the same write again.
    EXPECT_EQ(errorOf([&] { fileHolder(s); }), "Update failed. Found 0 records");
    EXPECT_EQ(s.holders.shown()->rfid, "04A1");
    EXPECT_EQ(db.holderCount(), 0);
}
