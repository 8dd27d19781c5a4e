// Start-up tells the operator plainly when no sale could be recorded in the
// database file - missing, closed to the account, read-only for it, or no
// Kavlo database - with what to do; the keypad then stays disabled and the
// reason stays in the status bar. Files of other accounts are checked with
// the window opened by the account nobody.

#include "app/MainFrm.h"

#include "common/AsAccount.h"
#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "ui/MainForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::app::TfrmMain;
using kavlo::test::AsAccount;
using kavlo::test::SetOwnership;
using kavlo::test::TestDb;

namespace {

struct StartCase {
    const char* name;
    bool asNobody;
    std::vector<std::string> groups;
    // Prepares the shop's file (the holder 04A1 is on file) and returns the
    // path Kavlo is started with.
    std::function<QString(const TestDb& db)> make;
    const char* box; // DB is the database path, DIR its folder
    const char* status;
    bool startUpCompletes; // title, dates and key preview set
    bool backedUp;         // a Kavlo database, if one that cannot be written
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUpDatabase : public testing::TestWithParam<StartCase> {};

QString filled(const char* text, const QString& path)
{
    return QString::fromUtf8(text).replace("DB", path).replace("DIR", QFileInfo(path).path());
}

} // namespace

TEST_P(StartUpDatabase, TellsWhyNoSaleCanBeRecordedAndKeepsTheKeypadDisabled)
{
    const StartCase& c = GetParam();
    if (c.asNobody && !AsAccount::possible())
        GTEST_SKIP() << "files of other accounts need root";
    TestDb db;
    db.addHolder("04A1", "Ana");
    if (c.asNobody)
        SetOwnership(db.dir().toStdString(), "root", "root", 0755);
    const QString path = c.make(db);

    test::ScriptedPrompts prompts;
    {
        std::unique_ptr<AsAccount> account;
        if (c.asNobody)
            account = std::make_unique<AsAccount>("nobody", c.groups);
        TfrmMain::Options options;
        options.databasePath = path;
        options.prompts = &prompts;
        TfrmMain w(options);
        w.show();
        const ui::MainForm& f = w.form();

        EXPECT_EQ(prompts.errors, QStringList{filled(c.box, path)});
        EXPECT_TRUE(w.databaseStatus()->isVisible());
        EXPECT_EQ(w.databaseStatus()->text(), filled(c.status, path));
        EXPECT_FALSE(f.pnlKeypad->isEnabled());
        EXPECT_EQ(w.keyPreview(), c.startUpCompletes);

        // A card of a holder on file would enable the keypad.
        w.onDataRecv("ID:04A1:0:150.00");
        EXPECT_FALSE(f.pnlKeypad->isEnabled());
        EXPECT_TRUE(w.databaseStatus()->isVisible());
    }
    if (!c.backedUp) {
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path() + "/backups")) << "no Kavlo database to back up";
    }
}

INSTANTIATE_TEST_SUITE_P(
    MainFrm, StartUpDatabase,
    testing::Values(
        StartCase{"MissingFile", false, {},
                  [](const TestDb& db) { return db.dir() + "/other.db"; },
                  "unable to open database file.\nThe file DB does not exist.\n"
                  "Name the shop's database with --db, or make a new one with:\n"
                  "    kavlo-setup-db /usr/share/kavlo/schema.sql DB",
                  "No sale can be recorded: the file DB does not exist", false, false},
        StartCase{"FolderClosedToTheAccount", true, {},
                  [](const TestDb& db) {
                      QDir().mkdir(db.dir() + "/shop");
                      const QString path = db.dir() + "/shop/loader.db";
                      QFile::copy(db.path(), path);
                      SetOwnership((db.dir() + "/shop").toStdString(), "root", "dialout", 02770);
                      SetOwnership(path.toStdString(), "root", "dialout", 0660);
                      return path;
                  },
                  "unable to open database file.\n"
                  "The account nobody may not open the folder DIR (owner root, group dialout, rwxrws---).\n"
                  "Add the account nobody to the group dialout, then log out and in again:\n"
                  "    sudo adduser nobody dialout",
                  "No sale can be recorded: the account nobody may not open the folder DIR (owner root, group "
                  "dialout, rwxrws---)",
                  false, false},
        StartCase{"ReadOnlyFileMadeByRoot", true, {"dialout"},
                  [](const TestDb& db) {
                      SetOwnership(db.path().toStdString(), "root", "root", 0644);
                      SetOwnership(db.dir().toStdString(), "root", "dialout", 02770);
                      return db.path();
                  },
                  "No sale can be recorded.\n"
                  "The account nobody may read DB but not write it (owner root, group root, rw-r--r--).\n"
                  "Give it to the group dialout and let the group dialout read and write it:\n"
                  "    sudo chgrp dialout DB && sudo chmod g+rw DB",
                  "No sale can be recorded: the account nobody may read DB but not write it (owner root, group "
                  "root, rw-r--r--)",
                  true, true},
        StartCase{"EmptyFile", false, {},
                  [](const TestDb& db) {
                      QFile(db.path()).resize(0);
                      return db.path();
                  },
                  "No sale can be recorded.\nDB is not a Kavlo database: it is empty.\n"
                  "Name the shop's database with --db.",
                  "No sale can be recorded: DB is not a Kavlo database: it is empty", true, false},
        StartCase{"AnotherProgramsFile", false, {},
                  [](const TestDb& db) {
                      db.exec("DROP TABLE sales; DROP TABLE customers; CREATE TABLE notes (id INTEGER, body TEXT)");
                      return db.path();
                  },
                  "No sale can be recorded.\n"
                  "DB is not a Kavlo database: it has neither of the tables customers and sales.\n"
                  "Name the shop's database with --db.",
                  "No sale can be recorded: DB is not a Kavlo database: it has neither of the tables customers "
                  "and sales",
                  true, false},
        StartCase{"NoSalesTable", false, {},
                  [](const TestDb& db) {
                      db.hideTable("sales");
                      return db.path();
                  },
                  "No sale can be recorded.\nDB is not a Kavlo database: it has no table sales.\n"
                  "Name the shop's database with --db.",
                  "No sale can be recorded: DB is not a Kavlo database: it has no table sales", true, false}),
    [](const auto& info) { return info.param.name; });

// A missing file put in place while Kavlo runs is used from the next card
// on, as every use of the store opens it again; the notice goes with it.
TEST(StartUpDatabaseMended, AFilePutInPlaceLaterIsUsedFromTheNextCard)
{
    TestDb none(TestDb::Kind::None);
    test::ScriptedPrompts prompts;
    TfrmMain::Options options;
    options.databasePath = none.path();
    options.prompts = &prompts;
    TfrmMain w(options);
    w.show();
    ASSERT_TRUE(w.databaseStatus()->isVisible());

    TestDb made;
    made.addHolder("04A1", "Ana");
    ASSERT_TRUE(QFile::copy(made.path(), none.path()));
    w.onDataRecv("ID:04A1:0:150.00");
    EXPECT_TRUE(w.form().pnlKeypad->isEnabled());
    EXPECT_FALSE(w.databaseStatus()->isVisible());
    EXPECT_EQ(prompts.errors.size(), 1);
}
