// The window and the reader's own thread: the simulated reader on a real
// pseudo-terminal, the real window, a real loader.db.
#include "app/MainFrm.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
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

class MainFrmReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.addHolder("04A1", "Ana", "-", "-");

        sim.start(QStringLiteral(KAVLO_BINARY_DIR "/tools/kavlo-reader-sim"), {});
        ASSERT_TRUE(sim.waitForStarted(5000));
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        const QString device = QString::fromUtf8(sim.readLine()).trimmed();
        ASSERT_FALSE(device.isEmpty());

        qputenv("KAVLO_EXTRA_PORTS", device.toUtf8());
        TfrmMain::Options options;
        options.databaseDir = db.dir();
        options.prompts = &prompts;
        w = std::make_unique<TfrmMain>(options);
        w->show();
        const ui::MainForm& f = w->form();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComComboBox->findText(device) >= 0; }, 5000));
        f.ComComboBox->setCurrentIndex(f.ComComboBox->findText(device));
        f.btnConnect->click();
        ASSERT_EQ(f.btnConnect->text(), "Disconnect");
    }
    void TearDown() override
    {
        w.reset();
        qunsetenv("KAVLO_EXTRA_PORTS");
        say("quit");
        sim.waitForFinished(3000);
    }

    void say(const QString& line)
    {
        sim.write((line + "\n").toUtf8());
        sim.waitForBytesWritten(3000);
    }
    // Reads the simulator's output until a line starts with `start`,
    // without serving any event of this thread.
    bool blockUntilSimSays(const QString& start)
    {
        const QDeadlineTimer deadline(10000);
        for (;;) {
            while (sim.canReadLine()) {
                if (QString::fromUtf8(sim.readLine()).startsWith(start))
                    return true;
            }
            if (deadline.hasExpired() || !sim.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
    }

    test::TestDb db;
    QProcess sim;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TfrmMain> w;
};

// The window's thread is frozen while the reader reports card B and, 300 ms
// later, card A. Once it runs again it shows card A with its balance and
// holder: the two records were not run together into one.
TEST_F(MainFrmReader, TheCardReportedLastIsShownAfterAFreeze)
{
    say("place 04B2 0 0");
    ASSERT_TRUE(blockUntilSimSays("> ID:04B2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    say("place 04A1 0 150");
    say("sync");
    ASSERT_TRUE(blockUntilSimSays("# synced")); // both records are on the line

    const ui::MainForm& f = w->form();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return f.lblID->text() == "04A1" && f.lblLoad->text() == QString::fromUtf8("₱150.00"); }, 5000))
        << qPrintable(f.lblID->text() + " " + f.lblLoad->text());
    EXPECT_EQ(f.edtName->toPlainText(), "Ana");
    EXPECT_EQ(db.holdersAsText("04B2").size(), 1u); // card B was read on its own, and filed
    EXPECT_TRUE(prompts.errors.isEmpty()) << qPrintable(prompts.errors.join('|'));
}

} // namespace
