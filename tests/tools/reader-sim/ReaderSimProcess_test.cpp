#include "link/ReaderLink.h"

#include "common/EventLoopWait.h"
#include "common/SpawnedProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavlo::sim {
namespace {

using link::ReaderLink;
using test::SpinUntil;

// The real kavlo-reader-sim process on one end, ReaderLink on the other.
class ReaderSimProcess : public ::testing::Test {
protected:
    void TearDown() override
    {
        link.Close();
        sim.closeInput();
        if (!sim.waitForExit(2000))
            sim.kill();
    }

    // Starts the simulator and opens the path it prints first.
    void start(const QStringList& args)
    {
        QObject::connect(&sim, &test::SpawnedProcess::lineRead, [this](const QString& line) { output << line; });
        QObject::connect(&link, &ReaderLink::messageReceived, [this](const QString& message) {
            messages << message;
            arrivals << clock.elapsed();
        });
        ASSERT_TRUE(sim.start(QStringLiteral(KAVLO_BINARY_DIR "/tools/kavlo-reader-sim"), args));
        ASSERT_TRUE(SpinUntil([this] { return !output.isEmpty(); }, 5000));
        devicePath = output.first();
        link.setPort(devicePath);
        link.Open();
        ASSERT_TRUE(link.Connected()) << qPrintable(devicePath);
        clock.start();
    }

    void say(const QByteArray& line) { sim.write(line + '\n'); }

    bool waitForMessages(int count, int ms = 3000)
    {
        return SpinUntil([&] { return messages.size() >= count; }, ms);
    }

    // Until the simulator has sent all it had to, and the link has handed
    // every message over.
    bool waitUntilQuiet()
    {
        const qsizetype synced = output.count("# synced");
        say("sync");
        return SpinUntil([&] { return output.count("# synced") > synced; }, 5000)
            && SpinUntil([&] { return link.allHandedOver(); }, 3000);
    }

    test::SpawnedProcess sim;
    ReaderLink link;
    QString devicePath;
    QStringList output;
    QStringList messages;
    QList<qint64> arrivals;
    QElapsedTimer clock;
};

TEST_F(ReaderSimProcess, LoadsAndResetsACardOverTheLine)
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("ttyReader");
    start({"--link", linkPath});
    EXPECT_TRUE(devicePath.startsWith("/dev/pts/")) << qPrintable(devicePath);
    EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), devicePath);

    say("place 04A1 2 75.5");
    ASSERT_TRUE(waitForMessages(1));
    link.WriteStr("addLoad=100");
    ASSERT_TRUE(waitForMessages(2));
    link.WriteStr("addLoad=-175.50"); // RESET: the balance text as received
    ASSERT_TRUE(waitForMessages(3));
    say("remove");
    ASSERT_TRUE(waitForMessages(4));
    EXPECT_EQ(messages, QStringList({"ID:04A1:2:75.50", "NL:04A1:2:175.50", "NL:04A1:2:0.00",
                                     "NOCARD"}));

    sim.closeInput(); // the end of its input ends the simulator
    EXPECT_EQ(sim.waitForExit(3000), std::optional<int>(0));
    EXPECT_FALSE(QFileInfo::exists(linkPath) || QFileInfo(linkPath).isSymLink());
    EXPECT_EQ(output.mid(1), QStringList({"> ID:04A1:2:75.50", "< addLoad=100",
                                          "> NL:04A1:2:175.50", "< addLoad=-175.50",
                                          "> NL:04A1:2:0.00", "> NOCARD"}));
}

TEST_F(ReaderSimProcess, PacesItsOutputLikeA9600BaudLine)
{
    start({});
    const QByteArray text(200, 'x');
    const qint64 sent = clock.elapsed();
    say("send " + text);
    ASSERT_TRUE(SpinUntil([&] { return messages.join("").size() >= text.size(); }, 3000));
    EXPECT_EQ(messages.join(""), QString::fromLatin1(text));
    // 200 bytes take about 208 ms on the line, then 100 ms of silence.
    EXPECT_GE(arrivals.last() - sent, 200 + ReaderLink::SilenceMs);
}

TEST_F(ReaderSimProcess, ChunkGapSplitsAMessage)
{
    start({"--chunk", "5", "--chunk-gap", "250"});
    say("place 04A1 0 5");
    const QString record = QStringLiteral("ID:04A1:0:5.00");
    ASSERT_TRUE(waitUntilQuiet());
    // Normally "ID:04", "A1:0:", "5.00". A process held up for more than
    // 150 ms on a very busy machine may read two pieces as one; the cuts
    // must still fall only between pieces.
    EXPECT_EQ(messages.join(""), record);
    EXPECT_GE(messages.size(), 2) << qPrintable(messages.join('|'));
    qsizetype cut = 0;
    for (const QString& message : messages.mid(0, messages.size() - 1)) {
        cut += message.size();
        EXPECT_EQ(cut % 5, 0) << qPrintable(messages.join('|'));
    }
}

TEST_F(ReaderSimProcess, NoiseLandsInFieldZero)
{
    start({"--noise", "6", "--seed", "3"});
    say("place 04A1 1 20");
    ASSERT_TRUE(waitForMessages(1));
    const QString message = messages.first();
    const QString record = QStringLiteral("ID:04A1:1:20.00");
    EXPECT_EQ(message.size(), 6 + record.size());
    EXPECT_TRUE(message.endsWith(record));
    EXPECT_FALSE(message.left(6).contains(':'));
}

TEST_F(ReaderSimProcess, DroppedAnswerIsStillApplied)
{
    start({"--drop", "1"});
    say("place 04A1 0 5");
    ASSERT_TRUE(waitForMessages(1));
    link.WriteStr("addLoad=1");
    ASSERT_TRUE(SpinUntil([&] { return output.contains("# dropped answer 1: NL:04A1:0:6.00"); }, 3000));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(messages.size(), 1);
    link.WriteStr("addLoad=2");
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(messages.last(), "NL:04A1:0:8.00");
}

TEST_F(ReaderSimProcess, DelayedAnswerComesLate)
{
    start({"--delay", "300"});
    say("place 04A1 0 5");
    ASSERT_TRUE(waitForMessages(1));
    const qint64 sent = clock.elapsed();
    link.WriteStr("addLoad=1");
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(messages.last(), "NL:04A1:0:6.00");
    // The device's own 100 ms of silence, the delay, the line and our 100 ms.
    EXPECT_GE(arrivals.last() - sent, 100 + 300 + ReaderLink::SilenceMs);
}

TEST_F(ReaderSimProcess, MessagesInARowStayApartOnTheLine)
{
    // A late answer due while a card's record goes out, a card laid down
    // and lifted at once: each message still ends with silence.
    start({"--delay", "10"});
    say("place 04A1 0 5");
    link.WriteStr("addLoad=1");
    // The answer starts to go out, then the card goes.
    ASSERT_TRUE(SpinUntil([&] { return output.contains("> NL:04A1:0:6.00"); }, 3000));
    say("remove");
    say("place 04A1");
    ASSERT_TRUE(waitForMessages(4));
    ASSERT_TRUE(SpinUntil([&] { return link.allHandedOver(); }, 3000));
    EXPECT_EQ(messages, QStringList({"ID:04A1:0:5.00", "NL:04A1:0:6.00", "NOCARD", "ID:04A1:0:6.00"}));
}

TEST_F(ReaderSimProcess, LedgerHoldsEveryAppliedChangeAsItHappens)
{
    QTemporaryDir dir;
    const QString ledger = dir.filePath("ledger.txt");
    QFile old(ledger);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left from an earlier run\n");
    old.close();
    start({"--ledger", ledger, "--drop", "2"});
    const auto lines = [&] {
        QFile file(ledger);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList{"(unreadable)"};
    };

    say("place 04A1 0 150");
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(lines(), QStringList{}); // placing a card is no change of a command
    link.WriteStr("addLoad=50");
    ASSERT_TRUE(waitForMessages(2));
    link.WriteStr("addLoad=-25.50"); // applied; its answer dropped
    ASSERT_TRUE(SpinUntil([&] { return lines().size() == 2; }, 3000)) << qPrintable(lines().join('|'));
    link.WriteStr("addLoad=-500"); // refused: no change
    ASSERT_TRUE(waitForMessages(3));
    say("remove");
    ASSERT_TRUE(waitForMessages(4));
    link.WriteStr("addLoad=5"); // no card
    say("sync");
    ASSERT_TRUE(SpinUntil([&] { return output.contains("# synced"); }, 3000));
    EXPECT_EQ(lines(), QStringList({"04A1 +50.00 200.00", "04A1 -25.50 174.50"}));
}

TEST_F(ReaderSimProcess, DelayCommandChangesTheDelayOfLaterAnswers)
{
    start({"--delay", "5000"});
    say("place 04A1 0 5");
    ASSERT_TRUE(waitForMessages(1));
    say("delay 0");
    say("sync");
    ASSERT_TRUE(SpinUntil([&] { return output.contains("# synced"); }, 3000));
    const qint64 sent = clock.elapsed();
    link.WriteStr("addLoad=1");
    ASSERT_TRUE(waitForMessages(2, 4000));
    EXPECT_EQ(messages.last(), "NL:04A1:0:6.00");
    EXPECT_LT(arrivals.last() - sent, 4000);

    say("delay 600");
    link.WriteStr("addLoad=2");
    ASSERT_TRUE(SpinUntil([&] { return output.contains("< addLoad=2"); }, 3000));
    say("sync"); // answered only once the late answer has gone out
    ASSERT_TRUE(SpinUntil([&] { return output.count("# synced") == 2; }, 5000));
    ASSERT_TRUE(waitForMessages(3)); // the link's own silence after the last byte
    EXPECT_EQ(messages.last(), "NL:04A1:0:8.00");
    const qsizetype synced = output.lastIndexOf("# synced");
    EXPECT_EQ(output.at(synced - 1), "> NL:04A1:0:8.00");
}

} // namespace
} // namespace kavlo::sim
