// The set-up tool, run as the operator would run it.

#include "common/Store.h"

#include "common/AsAccount.h"
#include "common/TestDb.h"
#include "store/DatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/ToolRun.h"

using kavlo::test::Store;
using kavlo::test::TestDb;

namespace {

// Runs the built set-up tool, whose path is the KAVLO_SETUP_DB macro, and returns its exit code
// and captured output for the checks.
kavlo::test::ToolRun runTool(const QStringList& args)
{
    return kavlo::test::RunTool(QStringLiteral(KAVLO_SETUP_DB), args);
}

// When the file cannot be opened this returns the text "<unreadable>" rather than empty bytes, so
// a missing file never passes for an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Gives a folder's names sorted, without "." and "..", so a test can compare the whole folder with
// an exact list and catch a leftover journal or temporary file.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);
}

} // namespace

TEST(SetupDb, CreatesANewFileTheStoreOpens)
{
    TestDb dir(TestDb::Kind::None);
    // The arguments are the schema file and then the database path; Kind::None leaves that path
    // not yet existing.
    const auto r = runTool({TestDb::schemaPath(), dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The expected sorted "type name" list is the two tables and two indexes the schema must leave
    // behind.
    EXPECT_EQ(dir.schemaObjects(),
              (std::vector<QString>{"index idx_customers_sRFID", "index idx_sales_dDate",
                                    "table customers", "table sales"}));
    EXPECT_EQ(entries(dir.dir()), QStringList{"loader.db"}); // no journal left

    Store s(dir.path());
    // The same call goes from false to true once a sale is recorded, so the store can both read
    // and write the file the tool made.
    EXPECT_FALSE(s.holders.show("04A1", "Staff/Customer")); // not on file: filed
    s.sales.record("04A1", 100);
    EXPECT_TRUE(s.holders.show("04A1", "Staff/Customer"));
}

// One file already at the database path; its name labels the test, and its bytes are written there
// before the run.
struct ExistingCase {
    const char* name;
    QByteArray bytes;
};

// Lets gtest print the case by name instead of dumping its raw bytes.
void PrintTo(const ExistingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetupDbExisting : public testing::TestWithParam<ExistingCase> {};

TEST_P(SetupDbExisting, RefusesAndLeavesTheFileAsItWas)
{
    TestDb dir(TestDb::Kind::None);
    {
        QFile f(dir.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().bytes);
    }
    // Taken before the run, so the check below also fails if the tool rewrote the same bytes.
    const QDateTime modified = QFileInfo(dir.path()).lastModified();

    const auto r = runTool({TestDb::schemaPath(), dir.path()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("already exists")) << r.err.toStdString();
    // Content, modification time and the folder listing together show the file was neither changed
    // nor touched, and that no side file was made.
    EXPECT_EQ(bytesOf(dir.path()), GetParam().bytes);
    EXPECT_EQ(QFileInfo(dir.path()).lastModified(), modified);
    EXPECT_EQ(entries(dir.dir()), QStringList{"loader.db"});
}

// An empty file, plain text and a real database must all give "already exists", so any file at the
// path stops the tool.
INSTANTIATE_TEST_SUITE_P(
    SetupDb, SetupDbExisting,
    testing::Values(ExistingCase{"Empty", {}},
                    ExistingCase{"NotADatabase", "some notes\n"},
                    ExistingCase{"ADatabase", [] {
                                     // The lambda runs once when the suite is set up: it makes a
                                     // real database with one holder, keeps its bytes, and the
                                     // temporary database goes away with db.
                                     TestDb db;
                                     db.addHolder("04A1", {});
                                     return bytesOf(db.path());
                                 }()}),
    [](const auto& info) { return info.param.name; });

TEST(SetupDb, ExistingDatabaseIsNotAltered)
{
    TestDb db;
    db.addSale("04A1", 5, "2022-11-16 10:00:00");
    const QByteArray before = bytesOf(db.path());
    // Only a nonzero exit is required here; the byte comparison and the sale count below show the
    // existing data is intact.
    EXPECT_NE(runTool({TestDb::schemaPath(), db.path()}).exitCode, 0);
    EXPECT_EQ(bytesOf(db.path()), before);
    EXPECT_EQ(db.saleCount(), 1);
}

// One failing setup: the schema text to write, the database path under the test folder, an
// optional stale file to make first, and text the error must contain.
struct FailureCase {
    const char* name;
    const char* schema;      // nullptr: the schema file is missing
    const char* dbRelative;  // where the database should go
    const char* stale;       // a file to put beside it first, or nullptr
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetupDbFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SetupDbFailure, FailsAndLeavesNoFile)
{
    const FailureCase& c = GetParam();
    TestDb dir(TestDb::Kind::None);
    // The schema sits in the same folder as the database, so it is part of the listing taken
    // before the run and may stay.
    const QString schema = dir.dir() + "/schema.sql";
    if (c.schema) {
        QFile f(schema);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.schema);
    }
    if (c.stale) {
        QFile f(dir.dir() + "/" + c.stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Taken after the schema and any stale file exist, so the final comparison only demands that
    // the tool adds and removes nothing.
    const QStringList before = entries(dir.dir());

    const auto r = runTool({schema, dir.dir() + "/" + c.dbRelative});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_EQ(entries(dir.dir()), before);
}

// DirectoryMissing aims at a "gone" subfolder that is never made. StaleJournalBeside leaves an
// empty loader.db-journal beside the target, and the tool must refuse instead of creating the
// database.
INSTANTIATE_TEST_SUITE_P(
    SetupDb, SetupDbFailure,
    testing::Values(
        FailureCase{"SchemaFileMissing", nullptr, "loader.db", nullptr, "cannot read"},
        FailureCase{"SchemaSyntaxError",
                    "CREATE TABLE customers (id INTEGER PRIMARY KEY);\nCREATE TABLE sales (oops",
                    "loader.db", nullptr, "schema failed"},
        FailureCase{"SchemaWithoutTables", "-- nothing here\n", "loader.db", nullptr, "no table"},
        FailureCase{"DirectoryMissing", "CREATE TABLE t (x);", "gone/loader.db", nullptr, "cannot create"},
        FailureCase{"StaleJournalBeside", "CREATE TABLE t (x);", "loader.db", "loader.db-journal",
                    "loader.db-journal exists"}),
    [](const auto& info) { return info.param.name; });

TEST(SetupDb, WrongArgumentsShowUsage)
{
    // Only one of the two arguments is given; exit code 2 marks a usage error, apart from the
    // nonzero exits of real failures.
    const auto r = runTool({TestDb::schemaPath()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("usage")) << r.err.toStdString();
}

// A file made by root in a folder of the group dialout (as /var/lib/kavlo)
// is one that the members of dialout can record sales in; the tool says
// what it made.
TEST(SetupDb, MakesTheFileForTheGroupOfItsFolderAndSaysSo)
{
    if (!kavlo::test::AsAccount::possible())
        GTEST_SKIP() << "files for another group need root";
    TestDb dir(TestDb::Kind::None);
    // Without the set-group-ID bit, a file root makes here would normally take root's group, so
    // the dialout group checked below must come from the tool.
    kavlo::test::SetOwnership(dir.dir().toStdString(), "root", "dialout", 0775); // no set-group-ID bit
    const auto r = runTool({TestDb::schemaPath(), dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "kavlo-setup-db: created " + dir.path()
                         + " (owner root, group dialout, mode 0660: the group dialout may read and write it)\n");
    struct stat st;
    ASSERT_EQ(::stat(dir.path().toUtf8().constData(), &st), 0);
    // The 07777 mask drops the file-type bits and keeps the permission, set-ID and sticky bits, so
    // any extra bit fails the check.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(kavlo::store::GroupName(st.st_gid), "dialout");

    QProcess member;
    // setpriv runs sqlite3 as nobody with dialout as its only extra group, so the insert can only
    // succeed through the group write bit on the file and folder.
    member.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--groups=dialout", "sqlite3", dir.path(),
                             "INSERT INTO sales(rfid_no, fAmount, dDate) VALUES('04A1', 5, '2026-03-01 10:00:00')"});
    ASSERT_TRUE(member.waitForFinished(30000));
    EXPECT_EQ(member.exitCode(), 0) << member.readAllStandardError().toStdString();
    EXPECT_EQ(dir.saleCount(), 1);
}
