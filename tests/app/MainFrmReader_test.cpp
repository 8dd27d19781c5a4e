// The window and the reader's own thread: the simulated reader on a real
// pseudo-terminal, the real window, a real loader.db.
#include "app/MainFrm.h"

#include "common/ScriptedPrompts.h"
#include "common/SpawnedProcess.h"
#include "common/TestDb.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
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

        ASSERT_TRUE(sim.start(QStringLiteral(KAVLO_BINARY_DIR "/tools/kavlo-reader-sim"), {}));
        ASSERT_TRUE(sim.blockUntilLine("/", 5000)); // the device's path comes first
        const QString device = sim.lines().first();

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
        sim.waitForExit(3000);
    }

    void say(const QString& line) { sim.write((line + "\n").toUtf8()); }

    test::TestDb db;
    test::SpawnedProcess sim;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TfrmMain> w;
};

// The window's thread is frozen while the reader reports card B and, 300 ms
// later, card A. Once it runs again it shows card A with its balance and
// holder: the two records were not run together into one.
TEST_F(MainFrmReader, TheCardReportedLastIsShownAfterAFreeze)
{
    say("place 04B2 0 0");
    ASSERT_TRUE(sim.blockUntilLine("> ID:04B2", 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    say("place 04A1 0 150");
    say("sync");
    ASSERT_TRUE(sim.blockUntilLine("# synced", 10000)); // both records are on the line

    const ui::MainForm& f = w->form();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return f.lblID->text() == "04A1" && f.lblLoad->text() == QString::fromUtf8("₱150.00"); }, 5000))
        << qPrintable(f.lblID->text() + " " + f.lblLoad->text());
    EXPECT_EQ(f.edtName->toPlainText(), "Ana");
    EXPECT_EQ(db.holdersAsText("04B2").size(), 1u); // card B was read on its own, and filed
    EXPECT_TRUE(prompts.errors.isEmpty()) << qPrintable(prompts.errors.join('|'));
}

} // namespace
