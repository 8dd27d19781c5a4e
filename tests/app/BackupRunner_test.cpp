// The window's daily backup: made at start-up between events, made at close
// when the day has turned, and a failure shown once in the status bar.

#include "app/BackupRunner.h"
#include "app/MainFrm.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using kavlo::app::TfrmMain;
using kavlo::test::TestDb;

namespace {

class WindowBackupTest : public testing::Test {
protected:
    std::unique_ptr<TfrmMain> start()
    {
        TfrmMain::Options options;
        options.databasePath = db.path();
        options.prompts = &prompts;
        options.today = [this] { return today; };
        auto w = std::make_unique<TfrmMain>(options);
        w->show();
        return w;
    }
    QString copyOf(QDate day) const { return db.dir() + "/backups/loader-" + day.toString("yyyy-MM-dd") + ".db"; }
    QLabel* label(TfrmMain& w) const { return w.form().RzStatusBar1->findChild<QLabel*>("lblBackup"); }

    TestDb db;
    kavlo::test::ScriptedPrompts prompts;
    QDate today{2026, 3, 1};
};

} // namespace

TEST_F(WindowBackupTest, MadeAtStartUpAndAgainAtCloseOnANewDay)
{
    auto w = start();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copyOf(today)), 10000);
    ASSERT_NE(label(*w), nullptr);
    EXPECT_FALSE(label(*w)->isVisible());

    today = today.addDays(1); // the shop stayed open past midnight
    w->close();
    EXPECT_TRUE(QFileInfo::exists(copyOf(today)));
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(WindowBackupTest, FailureShowsOnceInTheStatusBar)
{
    QFile f(db.dir() + "/backups"); // a file where the folder belongs
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    auto w = start();
    QLabel* lblBackup = label(*w);
    ASSERT_NE(lblBackup, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(lblBackup->isVisible(), 10000);
    EXPECT_TRUE(lblBackup->text().startsWith("Backup failed: cannot create " + db.dir() + "/backups"))
        << lblBackup->text().toStdString();
    EXPECT_TRUE(prompts.errors.empty()); // no error box
}

TEST_F(WindowBackupTest, NoneWithoutADatabase)
{
    QFile::remove(db.path());
    auto w = start();
    EXPECT_EQ(prompts.errors.size(), 1u); // the start-up error box, nothing more
    w->close();
    EXPECT_FALSE(QFileInfo::exists(db.dir() + "/backups"));
    EXPECT_FALSE(label(*w)->isVisible());
}
