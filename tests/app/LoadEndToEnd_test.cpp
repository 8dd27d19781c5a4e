// LOAD and RESET end to end: the window, a real pseudo-terminal, and the
// simulated reader on its far end, recording into a real loader.db.
#include "app/MainFrm.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "card/CardLogic.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace kavlo;
using kavlo::app::TfrmMain;

namespace {

QString peso(const char* utf8) { return QString::fromUtf8(utf8); }

class LoadEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.addHolder("04A1", "Ana", "-", "-");

        sim.setProgram(QStringLiteral(KAVLO_BINARY_DIR "/tools/kavlo-reader-sim"));
        sim.setArguments(simArguments());
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(5000));
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        const QString device = QString::fromUtf8(sim.readLine()).trimmed();
        ASSERT_FALSE(device.isEmpty());
        QObject::connect(&sim, &QProcess::readyReadStandardOutput, [this] {
            simLog += QString::fromUtf8(sim.readAllStandardOutput());
        });

        qputenv("KAVLO_EXTRA_PORTS", device.toUtf8());
        TfrmMain::Options options;
        options.databaseDir = db.dir();
        options.prompts = &prompts;
        w = std::make_unique<TfrmMain>(options);
        w->show();
        const ui::MainForm& f = w->form();
        // The port list is filled just after the window shows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComComboBox->findText(device) >= 0; }, 5000));
        const int item = f.ComComboBox->findText(device);
        f.ComComboBox->setCurrentIndex(item);
        f.btnConnect->click();
        ASSERT_EQ(f.btnConnect->text(), "Disconnect");
        ASSERT_EQ(prompts.notices, QStringList{"Connected"});
        prompts.notices.clear();

        say("place 04A1 0 150");
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.lblLoad->text() == peso("₱150.00"); }, 3000));
        ASSERT_TRUE(f.pnlKeypad->isEnabled());
    }
    void TearDown() override
    {
        w.reset();
        qunsetenv("KAVLO_EXTRA_PORTS");
        say("quit");
        sim.waitForFinished(3000);
    }

    // The simulator's fault options for a test's reader.
    virtual QStringList simArguments() const { return {}; }
    void say(const QString& line) { sim.write((line + "\n").toUtf8()); }
    void click(const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            *k == '-' ? w->form().RzButton10->click()
                      : w->form().digitButtons[std::size_t(*k - '0')]->click();
    }
    bool waitForBalance(const char* shown)
    {
        return QTest::qWaitFor([&] { return w->form().lblLoad->text() == peso(shown); }, 3000);
    }
    int commandsReceived()
    {
        QTest::qWait(150); // the simulator logs a command after 100 ms of silence
        sim.waitForReadyRead(50);
        return int(simLog.count(QStringLiteral("< addLoad=")));
    }
    std::vector<QString> sales() const { return db.salesAsText(); }

    test::TestDb db;
    QProcess sim;
    QString simLog;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TfrmMain> w;
};

TEST_F(LoadEndToEnd, ConfirmedLoadIsRecordedOnce)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    click("150");
    w->form().btnSave->click();
    ASSERT_TRUE(waitForBalance("₱300.00"));

    EXPECT_EQ(sales(), std::vector<QString>{"04A1|150.0"});
    const QDateTime at = QDateTime::fromString(db.firstSaleDate(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_GE(at, before);
    EXPECT_LE(at, QDateTime::currentDateTime().addSecs(2));
    EXPECT_EQ(prompts.notices, QStringList{"Load Successful."});
    EXPECT_EQ(w->form().edtInput->text(), peso("₱0.00"));
    EXPECT_EQ(commandsReceived(), 1);
}

TEST_F(LoadEndToEnd, ARepeatedConfirmationWhileTheNoticeIsOpenRecordsNothing)
{
    // A message box runs its own event loop: the reader's next message is
    // received and completed while "Load Successful." is still open.
    prompts.whileNotice = [&] {
        say("send NL:04A1:0:300.00");
        QTest::qWait(400);
        EXPECT_EQ(w->form().lblLoad->text(), peso("₱150.00")); // the first record is not finished yet
    };
    click("150");
    w->form().btnSave->click();
    ASSERT_TRUE(waitForBalance("₱300.00"));
    QTest::qWait(150);

    EXPECT_EQ(sales(), std::vector<QString>{"04A1|150.0"});
    EXPECT_EQ(prompts.notices, QStringList{"Load Successful."});
}

TEST_F(LoadEndToEnd, DeductionPastTheBalanceSendsNothing)
{
    click("151-");
    w->form().btnSave->click();
    EXPECT_EQ(prompts.notices.size(), 1);
    EXPECT_TRUE(prompts.notices.front().endsWith("your balance of 150.00."));
    EXPECT_EQ(commandsReceived(), 0);
    EXPECT_TRUE(sales().empty());

    w->form().btnCA->click();
    click("150-");
    w->form().btnSave->click();
    ASSERT_TRUE(waitForBalance("₱0.00"));
    EXPECT_EQ(sales(), std::vector<QString>{"04A1|-150.0"});
}

TEST_F(LoadEndToEnd, ResetBringsTheCardToZeroAndRecordsNoSale)
{
    prompts.answers = {true};
    w->form().btnReset->click();
    ASSERT_TRUE(waitForBalance("₱0.00"));
    EXPECT_EQ(prompts.questions, QStringList{"Are you sure you want to reset the ballance?"});
    EXPECT_TRUE(sales().empty());
    EXPECT_TRUE(simLog.contains("< addLoad=-150.00"));
}

TEST_F(LoadEndToEnd, DoubleClickOnLoadLoadsTheCardOnce)
{
    click("20");
    QTest::mouseDClick(w->form().btnSave, Qt::LeftButton);
    w->form().btnSave->click();
    ASSERT_TRUE(waitForBalance("₱170.00"));
    QTest::qWait(300); // a second load would have been answered by now
    EXPECT_EQ(w->form().lblLoad->text(), peso("₱170.00"));
    EXPECT_EQ(sales(), std::vector<QString>{"04A1|20.0"});
    EXPECT_EQ(commandsReceived(), 1);
}

TEST_F(LoadEndToEnd, NewCardIsFiledAndUsableFromItsNextRecord)
{
    say("remove");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->form().lblLoad->text() == "-"; }, 3000));
    say("place 0BEEF 1 40");
    ASSERT_TRUE(waitForBalance("₱40.00"));
    EXPECT_EQ(db.holdersAsText("0BEEF"), std::vector<QString>{"0BEEF|Admin|-|-|NULL"});
    EXPECT_FALSE(w->form().pnlKeypad->isEnabled());
    say("place 0BEEF");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->form().pnlKeypad->isEnabled(); }, 3000));
}

// CA (and Backspace, which clicks it) pressed between LOAD and the reader's
// answer clears only the typed amount: the load the reader applies is
// recorded.
TEST_F(LoadEndToEnd, ClearingTheAmountAfterLoadKeepsThePendingLoad)
{
    click("250");
    w->form().btnSave->click();
    for (int i = 0; i < 5; ++i)
        w->form().btnCA->click();
    ASSERT_TRUE(waitForBalance("₱400.00"));
    EXPECT_EQ(sales(), std::vector<QString>{"04A1|250.0"});
    EXPECT_EQ(prompts.notices, QStringList{"Load Successful."});

    // The next load starts from the card's true balance: nothing else was sent.
    click("5");
    w->form().btnSave->click();
    ASSERT_TRUE(waitForBalance("₱405.00"));
    EXPECT_EQ(sales(), (std::vector<QString>{"04A1|250.0", "04A1|5.0"}));
}

// A sale that cannot be recorded is not sent to the reader.
TEST_F(LoadEndToEnd, LoadIsNotSentWhileTheSaleCannotBeRecorded)
{
    db.hideTable("sales");
    click("50");
    w->form().btnSave->click();
    EXPECT_EQ(prompts.errors,
              QStringList{"The sale could not be recorded (no such table: sales), so the card was not loaded."});
    db.restoreTable("sales");

    w->form().btnSave->click(); // the amount is still typed
    ASSERT_TRUE(waitForBalance("₱200.00")); // 150 + 50 once: the first LOAD never reached the reader
    EXPECT_EQ(sales(), std::vector<QString>{"04A1|50.0"});
}

// Another program reading the file (an owner's report, a backup) only
// delays the sale.
TEST_F(LoadEndToEnd, AnotherProgramReadingTheFileDelaysTheSaleInsteadOfLosingIt)
{
    auto reader = db.holdLock(test::HeldLock::Kind::Read);
    std::thread done([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        reader.reset();
    });
    click("150");
    w->form().btnSave->click();
    const bool loaded = waitForBalance("₱300.00");
    done.join();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sales(), std::vector<QString>{"04A1|150.0"});
    EXPECT_TRUE(prompts.errors.isEmpty()) << qPrintable(prompts.errors.join('|'));
}

// A reader that never answers the first command.
class SilentReaderEndToEnd : public LoadEndToEnd {
protected:
    QStringList simArguments() const override { return {"--drop", "1"}; }
};

TEST_F(SilentReaderEndToEnd, UnansweredLoadIsToldAndSettledByTheCardsNextRecord)
{
    click("50");
    w->form().btnSave->click();
    const QString told = peso("The reader did not confirm the load of ₱50.00 on card 04A1. Place the card on the "
                              "reader again before loading it again.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.errors.isEmpty(); }, 6000));
    EXPECT_EQ(prompts.errors, QStringList{told});

    // The operator's natural next step: clear, retype, LOAD. Refused.
    w->form().btnCA->click();
    click("50");
    w->form().btnSave->click();
    EXPECT_EQ(prompts.errors, (QStringList{told, told}));

    // The card, placed again, shows the load applied: its sale is recorded.
    say("place 04A1");
    ASSERT_TRUE(waitForBalance("₱200.00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.notices.isEmpty(); }, 3000));
    EXPECT_EQ(prompts.notices,
              QStringList{peso("The reader did apply the load of ₱50.00 on card 04A1: its sale is now recorded.")});
    EXPECT_EQ(sales(), std::vector<QString>{"04A1|50.0"});
}

} // namespace
