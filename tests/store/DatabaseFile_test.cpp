// What is wrong with a database file, and what to do about it: told for
// files and folders the account may not use (checked as the account
// nobody, with the groups an operator's login would give it), files that
// do not exist, and files that are no Kavlo database.

#include "store/DatabaseFile.h"

#include "common/AsAccount.h"
#include "common/TestDb.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <functional>

#include <gtest/gtest.h>

using kavlo::store::FileProblem;
using kavlo::test::AsAccount;
using kavlo::test::SetOwnership;
using kavlo::test::TestDb;

namespace {

// Replaces each "DIR" in text with dir. The next search starts after the inserted dir, so a dir
// that itself contains "DIR" is not replaced again. Example: "sudo chmod g+r DIR/loader.db" with
// dir "/tmp/t" gives "sudo chmod g+r /tmp/t/loader.db". Empty text stays empty, which is how the
// cases that expect no problem compare.
std::string filled(std::string text, const std::string& dir)
{
    for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size()))
        text.replace(at, 3, dir);
    return text;
}

// A copy of a shop's loader.db at dir/relative.
std::string shopFileAt(const TestDb& db, const std::string& relative)
{
    // The path is joined from the test's folder and the relative part, so "shop/loader.db" lands
    // in a subfolder next to the shop's own loader.db.
    const QString path = db.dir() + "/" + QString::fromStdString(relative);
    // Creates the missing parent folders, such as "shop", so that the copy has a place to go.
    QDir().mkpath(QFileInfo(path).path());
    // A relative path naming the database itself would copy the file onto itself, so the copy is
    // skipped and that path is returned as it is.
    if (path != db.path())
        QFile::copy(db.path(), path);
    return path.toStdString();
}

// Chooses the function the test calls: Open calls WhyNotOpened(path), and Write calls
// WhyNotWritable(nullptr, path).
enum class Check { Open, Write };

// One row of the access table. Its name also names the generated test, through the lambda at the
// end of the instantiation.
struct AccessCase {
    const char* name;
    bool asNobody; // else as the account running the test
    // The groups handed to AsAccount together with "nobody". An empty list gives the account no
    // group from an operator's login.
    std::vector<std::string> groups;
    // Makes the files in dir (the folder of a shop's loader.db) and returns
    // the path to check.
    std::function<std::string(const TestDb& db, const std::string& dir)> make;
    Check check;
    const char* what; // empty: no problem; DIR is the test's folder
    const char* remedy;
    // An empty command means that no command is expected.
    const char* command;
};

// Makes gtest print a case by its name rather than by the bytes of the struct, which holds a
// std::function.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class DatabaseFileAccess : public testing::TestWithParam<AccessCase> {};

} // namespace

// Each case builds its files, runs one check as the chosen account and compares the three texts of
// the FileProblem it returns with the case's texts, in which DIR stands for the test's folder.
TEST_P(DatabaseFileAccess, SaysWhatIsWrongAndWhatToDo)
{
    const AccessCase& c = GetParam();
    // Skips before any file is made, because setting other accounts' files and switching to nobody
    // both need AsAccount::possible().
    if (c.asNobody && !AsAccount::possible())
        GTEST_SKIP() << "files of other accounts need root";
    TestDb db;
    const std::string dir = db.dir().toStdString();
    // Makes the test folder root's, rwxr-xr-x, so that nobody may pass through it to the files but
    // may not create anything directly in it.
    if (c.asNobody)
        SetOwnership(dir, "root", "root", 0755);
    const std::string path = c.make(db, dir);

    FileProblem problem;
    {
        // The account exists only inside this block. It is destroyed at the closing brace, so the
        // comparisons below run as the test's own account.
        std::unique_ptr<AsAccount> account;
        if (c.asNobody)
            account = std::make_unique<AsAccount>("nobody", c.groups);
        problem = c.check == Check::Open ? kavlo::store::WhyNotOpened(path)
                                         : kavlo::store::WhyNotWritable(nullptr, path);
    }
    // Each field is compared on its own, so a failure shows which of what, remedy and command
    // differs.
    EXPECT_EQ(problem.what, filled(c.what, dir));
    EXPECT_EQ(problem.remedy, filled(c.remedy, dir));
    EXPECT_EQ(problem.command, filled(c.command, dir));
}

INSTANTIATE_TEST_SUITE_P(
    DatabaseFile, DatabaseFileAccess,
    testing::Values(
        AccessCase{"FolderOfTheDialoutGroupWithoutIt", true, {},
                   [](const TestDb& db, const std::string& dir) {
                       // The shop folder is made setgid and closed to others (02770), so nobody
                       // without dialout cannot enter it. The expected mode text shows the s in
                       // the group's execute place.
                       const std::string path = shopFileAt(db, "shop/loader.db");
                       SetOwnership(dir + "/shop", "root", "dialout", 02770);
                       SetOwnership(path, "root", "dialout", 0660);
                       return path;
                   },
                   Check::Open, "The account nobody may not open the folder DIR/shop (owner root, group dialout, rwxrws---)",
                   "Add the account nobody to the group dialout, then log out and in again",
                   "sudo adduser nobody dialout"},
        AccessCase{"FileOfTheDialoutGroupWithoutIt", true, {},
                   [](const TestDb& db, const std::string&) {
                       // This case checks the file itself in the test folder: 0660 gives others
                       // nothing, so the remedy is only to join the group.
                       const std::string path = db.path().toStdString();
                       SetOwnership(path, "root", "dialout", 0660);
                       return path;
                   },
                   Check::Open, "The account nobody may not read DIR/loader.db (owner root, group dialout, rw-rw----)",
                   "Add the account nobody to the group dialout, then log out and in again",
                   "sudo adduser nobody dialout"},
        AccessCase{"GroupMayNotReadItsFile", true, {"dialout"},
                   [](const TestDb& db, const std::string&) {
                       // Here nobody is already in dialout, but 0600 gives the group nothing. The
                       // remedy is a chmod alone, with no adduser.
                       const std::string path = db.path().toStdString();
                       SetOwnership(path, "root", "dialout", 0600);
                       return path;
                   },
                   Check::Open, "The account nobody may not read DIR/loader.db (owner root, group dialout, rw-------)",
                   "Let the group dialout read it", "sudo chmod g+r DIR/loader.db"},
        AccessCase{"NeitherTheGroupNorItsPermission", true, {},
                   [](const TestDb& db, const std::string&) {
                       // The same file without the group: both remedies are joined with "and", and
                       // both commands with "&&".
                       const std::string path = db.path().toStdString();
                       SetOwnership(path, "root", "dialout", 0600);
                       return path;
                   },
                   Check::Open, "The account nobody may not read DIR/loader.db (owner root, group dialout, rw-------)",
                   "Let the group dialout read it and add the account nobody to the group dialout, then log out and "
                   "in again",
                   "sudo chmod g+r DIR/loader.db && sudo adduser nobody dialout"},
        AccessCase{"FileMadeByRootReadOnlyForOthers", true, {"dialout"},
                   [](const TestDb& db, const std::string&) {
                       // 0644 lets anyone read but only root write, so an Open check would pass.
                       // The Write check asks to hand the file to dialout with group read and
                       // write.
                       const std::string path = db.path().toStdString();
                       SetOwnership(path, "root", "root", 0644);
                       return path;
                   },
                   Check::Write,
                   "The account nobody may read DIR/loader.db but not write it (owner root, group root, rw-r--r--)",
                   "Give it to the group dialout and let the group dialout read and write it",
                   "sudo chgrp dialout DIR/loader.db && sudo chmod g+rw DIR/loader.db"},
        AccessCase{"FileMadeByRootForAnAccountOutsideTheGroup", true, {},
                   [](const TestDb& db, const std::string&) {
                       // The same file for an account outside dialout, so the adduser step is
                       // added last.
                       const std::string path = db.path().toStdString();
                       SetOwnership(path, "root", "root", 0644);
                       return path;
                   },
                   Check::Write,
                   "The account nobody may read DIR/loader.db but not write it (owner root, group root, rw-r--r--)",
                   "Give it to the group dialout, let the group dialout read and write it and add the account nobody "
                   "to the group dialout, then log out and in again",
                   "sudo chgrp dialout DIR/loader.db && sudo chmod g+rw DIR/loader.db && sudo adduser nobody dialout"},
        AccessCase{"FolderWhereTheJournalCannotBeWritten", true, {"dialout"},
                   [](const TestDb& db, const std::string& dir) {
                       // The file itself is group-writable for dialout, but the root-owned 0755
                       // folder lets nobody create nothing in it. The expected text blames the
                       // folder, where the journal is kept.
                       const std::string path = shopFileAt(db, "shop/loader.db");
                       SetOwnership(dir + "/shop", "root", "root", 0755);
                       SetOwnership(path, "root", "dialout", 0660);
                       return path;
                   },
                   Check::Write,
                   "The account nobody may not write in the folder DIR/shop (owner root, group root, rwxr-xr-x), "
                   "where every write keeps its journal",
                   "Give it to the group dialout and let the group dialout write in it",
                   "sudo chgrp dialout DIR/shop && sudo chmod g+wx DIR/shop"},
        AccessCase{"OwnFileWithoutWritePermission", true, {},
                   [](const TestDb& db, const std::string&) {
                       // The file belongs to nobody itself, so the remedy command is a plain chmod
                       // with no sudo.
                       const std::string path = db.path().toStdString();
                       SetOwnership(path, "nobody", "nogroup", 0444);
                       return path;
                   },
                   Check::Write,
                   "The account nobody may read DIR/loader.db but not write it (owner nobody, group nogroup, r--r--r--)",
                   "Let its owner read and write it", "chmod u+rw DIR/loader.db"},
        AccessCase{"TheInstalledSetUpForAMemberOfDialout", true, {"dialout"},
                   [](const TestDb& db, const std::string& dir) {
                       // The layout that the other remedies lead to: a setgid dialout folder
                       // 02770, a 0660 file and a member of dialout. All three expected texts are
                       // empty.
                       const std::string path = shopFileAt(db, "shop/loader.db");
                       SetOwnership(dir + "/shop", "root", "dialout", 02770);
                       SetOwnership(path, "root", "dialout", 0660);
                       return path;
                   },
                   Check::Write, "", "", ""},
        AccessCase{"MissingFile", false, {},
                   [](const TestDb&, const std::string& dir) { return dir + "/other.db"; }, Check::Open,
                   "The file DIR/other.db does not exist", "Name the shop's database with --db, or make a new one with",
                   "kavlo-setup-db /usr/share/kavlo/schema.sql DIR/other.db"},
        AccessCase{"MissingFolder", false, {},
                   [](const TestDb&, const std::string& dir) { return dir + "/gone/away/loader.db"; }, Check::Open,
                   "The folder DIR/gone does not exist, nor does DIR/gone/away/loader.db",
                   "Name the shop's database with --db", ""},
        AccessCase{"AFolderNamed", false, {},
                   [](const TestDb&, const std::string& dir) { return dir; }, Check::Open,
                   "DIR is a folder, not a database file", "Name the database file itself with --db", ""},
        AccessCase{"NoSqliteFile", false, {},
                   [](const TestDb&, const std::string& dir) {
                       // Fills the file with comma-separated text, so it exists and has content
                       // but is no SQLite file. f's destructor, at the end of the lambda, flushes
                       // and closes it before the check reads it.
                       QFile f(QString::fromStdString(dir + "/sales.csv"));
                       f.open(QIODevice::WriteOnly);
                       f.write("RFID,Name\n04A1,Ana Reyes\n");
                       return dir + "/sales.csv";
                   },
                   Check::Open, "DIR/sales.csv is not a Kavlo database: it is not an SQLite database file",
                   "Name the shop's database with --db", ""},
        AccessCase{"ThePathInCommandsIsQuoted", false, {},
                   [](const TestDb&, const std::string& dir) { return dir + "/Shop's books.db"; }, Check::Open,
                   "The file DIR/Shop's books.db does not exist",
                   "Name the shop's database with --db, or make a new one with",
                   "kavlo-setup-db /usr/share/kavlo/schema.sql 'DIR/Shop'\\''s books.db'"}),
    [](const auto& info) { return info.param.name; });

namespace {

// One way of spoiling the test database, and the what-text that NotAKavloDatabase should give for
// it.
struct ContentCase {
    const char* name;
    std::function<void(const TestDb& db)> make;
    // DIR stands for the database file's whole path here, not its folder, because the test fills
    // it with db.path().
    const char* what; // empty: it is a Kavlo database
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class DatabaseFileContent : public testing::TestWithParam<ContentCase> {};

} // namespace

TEST_P(DatabaseFileContent, NamesAFileThatIsNoKavloDatabase)
{
    const ContentCase& c = GetParam();
    TestDb db;
    // make changes the file through TestDb before it is opened below, so the check sees the
    // changed file.
    c.make(db);
    sqlite3* handle = nullptr;
    // The file is opened read-only, so the check cannot alter it. The ASSERT ends the test if the
    // open fails, since the check needs a handle.
    ASSERT_EQ(sqlite3_open_v2(db.path().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The check gets both the open handle, to inspect the tables, and the path, to name the file
    // in its message.
    const FileProblem problem = kavlo::store::NotAKavloDatabase(handle, db.path().toStdString());
    sqlite3_close_v2(handle);
    EXPECT_EQ(problem.what, filled(c.what, db.path().toStdString()));
    // The remedy is only compared when the problem tests true. For the shop's own database the
    // what-text is empty and no remedy is expected.
    if (problem) {
        EXPECT_EQ(problem.remedy, "Name the shop's database with --db");
    }
}

INSTANTIATE_TEST_SUITE_P(
    DatabaseFile, DatabaseFileContent,
    testing::Values(
        ContentCase{"TheShopsDatabase", [](const TestDb&) {}, ""},
        ContentCase{"EmptyFile", [](const TestDb& db) { QFile(db.path()).resize(0); },
                    "DIR is not a Kavlo database: it is empty"},
        ContentCase{"AnotherProgramsDatabase",
                    [](const TestDb& db) {
                        // Both tables the check looks for are removed and an unrelated one is
                        // left, so the message names both customers and sales.
                        db.exec("DROP TABLE sales; DROP TABLE customers; CREATE TABLE notes (id INTEGER, body TEXT)");
                    },
                    "DIR is not a Kavlo database: it has neither of the tables customers and sales"},
        ContentCase{"NoSalesTable", [](const TestDb& db) { db.hideTable("sales"); },
                    "DIR is not a Kavlo database: it has no table sales"},
        ContentCase{"SalesOfAnotherShape",
                    [](const TestDb& db) {
                        // sales is rebuilt with other column names. The message lists fAmount and
                        // dDate as missing, while id and rfid_no are present.
                        db.exec("DROP TABLE sales; CREATE TABLE sales (id INTEGER PRIMARY KEY, rfid_no TEXT, amount "
                                "REAL, day TEXT)");
                    },
                    "DIR is not a Kavlo database: its table sales has no column fAmount and no column dDate"}),
    [](const auto& info) { return info.param.name; });

TEST(DatabaseFile, TextForABoxAndALine)
{
    // The three texts, in the order what, remedy, command.
    const FileProblem problem{"The file /srv/loader.db does not exist", "Make a new one with",
                              "kavlo-setup-db /usr/share/kavlo/schema.sql /srv/loader.db"};
    // text() ends the what and each sentence with a full stop. When a command follows, the remedy
    // ends with a colon instead, and the command goes on its own line, indented by four spaces.
    EXPECT_EQ(problem.text(), "The file /srv/loader.db does not exist.\nMake a new one with:\n"
                              "    kavlo-setup-db /usr/share/kavlo/schema.sql /srv/loader.db");
    // line() puts everything on one line: the first letter of each part is lowered ("The" becomes
    // "the", "Make" becomes "make"), the parts are joined by "; " and ": ", and there is no
    // closing full stop.
    EXPECT_EQ(problem.line(), "the file /srv/loader.db does not exist; make a new one with: "
                              "kavlo-setup-db /usr/share/kavlo/schema.sql /srv/loader.db");

    // With no command, the remedy ends in a full stop and takes no colon. A text that begins with
    // "/" has no letter to lower.
    const FileProblem withoutCommand{"/srv/x.db is a folder, not a database file", "Name the file with --db", {}};
    EXPECT_EQ(withoutCommand.text(), "/srv/x.db is a folder, not a database file.\nName the file with --db.");
    EXPECT_EQ(withoutCommand.line(), "/srv/x.db is a folder, not a database file; name the file with --db");
}
