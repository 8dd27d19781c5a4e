#include "link/ReaderLink.h"

#include "link/ReceiveBuffer.h"
#include "link/SteadyClock.h"

#include "common/EventLoopWait.h"
#include "common/FarEnd.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <random>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kavlo::link {
namespace {

using test::FarEnd;
using test::SpinFor;
using test::SpinUntil;

// Blocks this thread as a busy window does: no event is served.
void freeze(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A link open on a fresh pty, with every message, when its first byte
// came, and when it was handed over.
struct LinkOnPty {
    LinkOnPty()
    {
        link.setPort(device.path());
        QObject::connect(&link, &ReaderLink::messageReceived, [this](const QString& message, qint64 firstByteMs) {
            messages << message;
            firstBytes << firstByteMs;
            handedOver << SteadyMs();
        });
        QObject::connect(&link, &ReaderLink::readerLost, [this](const QString& reason) { lost << reason; });
        link.Open();
    }

    bool waitForMessages(int count, int ms = 3000)
    {
        return SpinUntil([&] { return messages.size() >= count; }, ms);
    }

    FarEnd device;
    ReaderLink link;
    QStringList messages;
    QList<qint64> firstBytes;
    QList<qint64> handedOver;
    QStringList lost;
};

class ReaderLinkOnPty : public ::testing::Test, public LinkOnPty {
protected:
    void SetUp() override { ASSERT_TRUE(link.Connected()); }
};

// Card B, then card A 300 ms later, while this thread is blocked: the
// link's own thread ends each record at its silence, so both come, apart
// and in order, once the thread runs again.
TEST_F(ReaderLinkOnPty, RecordsThatArriveWhileTheThreadIsBlockedStayApart)
{
    const qint64 start = SteadyMs();
    device.write("ID:04B2:0:0.00");
    freeze(300);
    const qint64 secondSent = SteadyMs();
    device.write("ID:04A1:0:150.00");
    freeze(300);

    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(messages, QStringList({"ID:04B2:0:0.00", "ID:04A1:0:150.00"}));
    EXPECT_GE(firstBytes[0], start);
    EXPECT_LT(firstBytes[0], secondSent);
    EXPECT_GE(firstBytes[1], secondSent);
}

TEST_F(ReaderLinkOnPty, EveryByteMapsToTheSameCharacterCode)
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    device.write(bytes);
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(messages, QStringList{QString::fromLatin1(bytes)});
}

// The first byte's time is taken when it comes, and the message is handed
// over no sooner than 100 ms after the last.
TEST_F(ReaderLinkOnPty, AMessageCarriesItsFirstBytesTime)
{
    const qint64 before = SteadyMs();
    device.write("NOCARD");
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_GE(firstBytes[0], before);
    EXPECT_GE(handedOver[0] - firstBytes[0], ReaderLink::SilenceMs);
}

// WriteStr returns when the command went out: a record already on its
// way came before that time, the reader's answer after it.
TEST_F(ReaderLinkOnPty, WriteStrTellsWhenTheCommandWentOut)
{
    device.write("ID:04A1:0:5.00");
    const std::optional<qint64> written = link.WriteStr("addLoad=5");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(device.read(), "addLoad=5");
    ASSERT_TRUE(waitForMessages(1));
    device.write("NL:04A1:0:10.00");
    ASSERT_TRUE(waitForMessages(2));

    EXPECT_EQ(messages, QStringList({"ID:04A1:0:5.00", "NL:04A1:0:10.00"}));
    EXPECT_LE(firstBytes[0], *written);
    EXPECT_GT(firstBytes[1], *written);

    EXPECT_TRUE(link.WriteStr(QString()).has_value()); // nothing to write: done at once
    link.Close();
    EXPECT_EQ(link.WriteStr("addLoad=5"), std::nullopt);
    EXPECT_EQ(device.read(), QByteArray());
}

TEST_F(ReaderLinkOnPty, AMessageThatCameDuringAHoldKeepsItsTime)
{
    // The answer comes while the thread is held after a load command; the
    // card is lifted soon after the hold ends, but long after the answer.
    const qint64 holdStart = SteadyMs();
    device.write("NL:04A1:0:200.00");
    link.hold(300);
    const qint64 holdEnd = SteadyMs();
    device.write("NOCARD");
    ASSERT_TRUE(waitForMessages(2));

    EXPECT_GE(holdEnd - holdStart, 300);
    EXPECT_EQ(messages, QStringList({"NL:04A1:0:200.00", "NOCARD"}));
    EXPECT_LT(firstBytes[0], holdEnd);
    EXPECT_GE(firstBytes[1], holdEnd);
}

TEST_F(ReaderLinkOnPty, MessagesCompletingInsideAListenerAreHandedOverOnceInOrder)
{
    // The first listener keeps the event loop running, as a modal notice
    // does, while the next message arrives and completes.
    bool nested = false;
    QObject::connect(&link, &ReaderLink::messageReceived, [&](const QString& message) {
        if (message.startsWith("NL:") && !nested) {
            nested = true;
            device.write("NOCARD");
            SpinUntil([&] { return messages.size() == 2; }, 3000);
        }
    });
    device.write("NL:04A1:0:200.00");
    ASSERT_TRUE(waitForMessages(2));
    ASSERT_TRUE(SpinUntil([&] { return link.allHandedOver(); }, 3000));
    EXPECT_EQ(messages, QStringList({"NL:04A1:0:200.00", "NOCARD"}));
}

TEST_F(ReaderLinkOnPty, AllHandedOverWaitsForBytesStillInTheDriver)
{
    EXPECT_TRUE(link.allHandedOver());
    device.write("NOCARD");
    EXPECT_FALSE(link.allHandedOver()); // read, not yet followed by its silence
    ASSERT_TRUE(SpinUntil([&] { return link.allHandedOver(); }, 3000));
    EXPECT_EQ(messages, QStringList{"NOCARD"});
}

TEST_F(ReaderLinkOnPty, EndlessSenderKeepsOnlyTheNewestCharacters)
{
    constexpr int Total = 1024 * 1024;
    QByteArray burst(Total, Qt::Uninitialized);
    std::mt19937 random(7);
    for (char& b : burst)
        b = char(random() & 0xFF);

    // The device writes on its own, as fast as the line takes it.
    std::atomic<bool> sent = false;
    const int master = device.masterFd();
    std::thread sender([&] {
        qsizetype done = 0;
        while (done < burst.size()) {
            const ssize_t n = ::write(master, burst.constData() + done, size_t(burst.size() - done));
            if (n > 0) {
                done += n;
            } else {
                pollfd out{master, POLLOUT, 0};
                ::poll(&out, 1, 50);
            }
        }
        sent = true;
    });
    const bool allSent = SpinUntil([&] { return sent.load(); }, 30000);
    sender.join();
    ASSERT_TRUE(allSent);
    ASSERT_TRUE(SpinUntil([&] { return link.allHandedOver(); }, 5000));

    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QString::fromLatin1(burst.right(ReceiveBuffer::DefaultCapacity)));
}

// A device that fails in the middle of a record: the cut record is never
// handed over as if it were whole, and the operator is told once.
TEST(ReaderLinkFailure, APartMessageIsDroppedWhenTheDeviceFails)
{
    auto device = std::make_unique<FarEnd>();
    ReaderLink link;
    link.setPort(device->path());
    QStringList messages;
    QStringList lost;
    QStringList reactions;
    QObject::connect(&link, &ReaderLink::messageReceived, [&](const QString& m) { messages << m; });
    QObject::connect(&link, &ReaderLink::afterClose, [&] { reactions << "close"; });
    QObject::connect(&link, &ReaderLink::readerLost, [&](const QString& reason) {
        lost << reason;
        reactions << "lost";
    });
    link.Open();
    ASSERT_TRUE(link.Connected());

    device->write("NL:04A1:0:15"); // of "NL:04A1:0:150"
    ASSERT_FALSE(link.allHandedOver()); // the link has it
    device->hangUp();
    ASSERT_TRUE(SpinUntil([&] { return !lost.isEmpty() && link.allHandedOver(); }, 3000));
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('|'));
    EXPECT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost.first().startsWith("the device ")) << qPrintable(lost.first());
    EXPECT_EQ(reactions, QStringList({"close", "lost"}));
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(link.WriteStr("addLoad=5"), std::nullopt);
}

// The operator's own Disconnect is no failure: what was half received is
// still handed over after the silence.
TEST(ReaderLinkFailure, DisconnectStillHandsOverWhatArrived)
{
    FarEnd device;
    ReaderLink link;
    link.setPort(device.path());
    QStringList messages;
    QStringList lost;
    QObject::connect(&link, &ReaderLink::messageReceived, [&](const QString& m) { messages << m; });
    QObject::connect(&link, &ReaderLink::readerLost, [&](const QString& reason) { lost << reason; });
    link.Open();
    device.write("NOC");
    ASSERT_FALSE(link.allHandedOver());
    link.Close();
    ASSERT_TRUE(SpinUntil([&] { return !messages.isEmpty(); }, 3000));
    EXPECT_EQ(messages, QStringList{"NOC"});
    EXPECT_TRUE(lost.isEmpty());
}

} // namespace
} // namespace kavlo::link
