#include "link/ReaderLink.h"

#include "link/SerialLink.h"

#include "common/EventLoopWait.h"
#include "common/FarEnd.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <atomic>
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

// A link open on a fresh pty, with every message and when it came, and
// when the link read bytes.
struct LinkOnPty {
    LinkOnPty()
    {
        link.port().setPort(device.path());
        QObject::connect(&link, &ReaderLink::messageReceived, [this](const QString& message) {
            messages << message;
            arrivals << clock.elapsed();
        });
        QObject::connect(&link.port(), &SerialLink::rxChar, [this](int) { reads << clock.elapsed(); });
        link.port().Open();
        clock.start();
    }

    bool waitForMessages(int count, int ms = 2000)
    {
        return SpinUntil([&] { return messages.size() >= count; }, ms);
    }

    FarEnd device;
    ReaderLink link;
    QStringList messages;
    QList<qint64> arrivals;
    QList<qint64> reads;
    QElapsedTimer clock;
};

class ReaderLinkOnPty : public ::testing::Test, public LinkOnPty {
protected:
    void SetUp() override { ASSERT_TRUE(link.port().Connected()); }
};

QByteArray everyByte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

struct Piece {
    int pauseBeforeMs;
    QByteArray bytes;
};

struct FramingCase {
    const char* name;
    QList<Piece> pieces;
    QStringList messages;
};

void PrintTo(const FramingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Whether the link read the pieces with pauses clearly on one side of
// 100 ms, as the case meant. A test thread held up by a busy machine can
// read two pieces meant 50 ms apart more than 100 ms apart; such a run
// says nothing about the framing and is repeated.
bool ranOnSchedule(const LinkOnPty& run, const FramingCase& c)
{
    int silences = 0;
    for (qsizetype i = 1; i < run.reads.size(); ++i) {
        const qint64 gap = run.reads[i] - run.reads[i - 1];
        if (gap > 85 && gap < 115)
            return false;
        silences += gap >= 100;
    }
    return silences == c.messages.size() - 1;
}

class ReaderLinkFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(ReaderLinkFraming, MessagesEndWith100msOfSilence)
{
    const FramingCase& c = GetParam();
    for (int attempt = 1;; ++attempt) {
        LinkOnPty run;
        ASSERT_TRUE(run.link.port().Connected());
        qint64 lastWrite = 0;
        for (const Piece& piece : c.pieces) {
            SpinFor(piece.pauseBeforeMs);
            run.device.write(piece.bytes);
            lastWrite = run.clock.elapsed();
        }
        ASSERT_TRUE(run.waitForMessages(c.messages.size()));
        SpinFor(150); // nothing more comes
        if (!ranOnSchedule(run, c) && attempt < 3)
            continue;

        EXPECT_EQ(run.messages, c.messages);
        EXPECT_GE(run.arrivals.last() - lastWrite, ReaderLink::SilenceMs);
        EXPECT_EQ(run.link.buffer().size(), 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(ReaderLink, ReaderLinkFraming, ::testing::Values(
    FramingCase{"PiecesUnder100msApartJoin", {{0, "NOC"}, {30, "ARD"}}, {"NOCARD"}},
    FramingCase{"TwoMessages50msApartJoin", {{0, "ID:04A1:0:150.00"}, {50, "NOCARD"}},
                {"ID:04A1:0:150.00NOCARD"}},
    FramingCase{"TwoMessages150msApartStaySeparate", {{0, "ID:04A1:0:150.00"}, {150, "NOCARD"}},
                {"ID:04A1:0:150.00", "NOCARD"}},
    FramingCase{"EveryByteMapsToTheSameCharacterCode", {{0, everyByte()}},
                {QString::fromLatin1(everyByte())}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderLinkOnPty, HalfMessageIsHandedOverAfterDisconnect)
{
    device.write("ID:04A1:0:1");
    ASSERT_TRUE(SpinUntil([&] { return link.buffer().size() == 11; }, 1000));
    const qint64 lastByte = reads.last();
    link.port().Close();
    EXPECT_TRUE(messages.isEmpty());

    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(messages, QStringList({"ID:04A1:0:1"}));
    EXPECT_GE(arrivals.first() - lastByte, ReaderLink::SilenceMs);
}

TEST_F(ReaderLinkOnPty, AMessageThatCameDuringAHoldKeepsItsTime)
{
    // The answer comes while the thread is held after a load command; the
    // card is lifted soon after the hold ends, but long after the answer.
    device.write("NL:04A1:0:200.00");
    link.hold(300);
    device.write("NOCARD");
    ASSERT_TRUE(waitForMessages(2));
    SpinFor(150);
    EXPECT_EQ(messages, QStringList({"NL:04A1:0:200.00", "NOCARD"}));
}

TEST_F(ReaderLinkOnPty, HoldLastsItsTimeWhateverTheLineDoes)
{
    QElapsedTimer held;
    held.start();
    link.hold(200); // a quiet line
    EXPECT_GE(held.elapsed(), 200);

    std::atomic<bool> stop{false};
    std::thread chatter([&] {
        while (!stop) {
            device.write("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    held.restart();
    link.hold(200); // a busy one
    const qint64 busy = held.elapsed();
    stop = true;
    chatter.join();
    EXPECT_GE(busy, 200);
    EXPECT_LT(busy, 2000);
    EXPECT_TRUE(messages.isEmpty()); // nothing is handed over during a hold

    link.port().Close();
    held.restart();
    link.hold(100); // a closed line
    EXPECT_GE(held.elapsed(), 100);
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
            SpinFor(300);
        }
    });
    device.write("NL:04A1:0:200.00");
    ASSERT_TRUE(waitForMessages(2));
    SpinFor(150);
    EXPECT_EQ(messages, QStringList({"NL:04A1:0:200.00", "NOCARD"}));
}

TEST_F(ReaderLinkOnPty, EndlessSenderKeepsTheBufferBoundedAndTheLoopResponsive)
{
    constexpr int Total = 1024 * 1024;
    QByteArray burst(Total, Qt::Uninitialized);
    std::mt19937 random(7);
    for (char& b : burst)
        b = char(random() & 0xFF);

    qsizetype largestBuffer = 0;
    QObject::connect(&link.port(), &SerialLink::rxChar,
                     [&](int) { largestBuffer = qMax(largestBuffer, link.buffer().size()); });
    qint64 lastTick = clock.elapsed();
    qint64 longestTickGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestTickGap = qMax(longestTickGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start(10);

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
    const bool allSent = SpinUntil([&] { return sent.load(); }, 20000);
    sender.join();
    ASSERT_TRUE(allSent);
    ASSERT_TRUE(waitForMessages(1, 5000));
    SpinFor(150);

    EXPECT_LE(largestBuffer, ReceiveBuffer::DefaultCapacity);
    EXPECT_LT(longestTickGap, 250);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QString::fromLatin1(burst.right(ReceiveBuffer::DefaultCapacity)));
}

// A device that fails in the middle of a record: the cut record is never
// handed over as if it were whole, and the operator is told once.
TEST(ReaderLinkFailure, APartMessageIsDroppedWhenTheDeviceFails)
{
    auto device = std::make_unique<FarEnd>();
    ReaderLink link;
    link.port().setPort(device->path());
    QStringList messages;
    QStringList lost;
    QObject::connect(&link, &ReaderLink::messageReceived, [&](const QString& m) { messages << m; });
    QObject::connect(&link, &ReaderLink::readerLost, [&](const QString& reason) { lost << reason; });
    link.port().Open();
    ASSERT_TRUE(link.port().Connected());

    device->write("NL:04A1:0:15"); // of "NL:04A1:0:150"
    ASSERT_TRUE(SpinUntil([&] { return link.buffer().size() == 12; }, 2000));
    device->hangUp();
    ASSERT_TRUE(SpinUntil([&] { return !lost.isEmpty(); }, 2000));
    SpinFor(300); // three silences long: the timer would have handed it over by now
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('|'));
    EXPECT_EQ(lost.size(), 1);
    EXPECT_EQ(link.buffer().size(), 0);
}

// The operator's own Disconnect is no failure: what was half received is
// still handed over after the silence.
TEST(ReaderLinkFailure, DisconnectStillHandsOverWhatArrived)
{
    FarEnd device;
    ReaderLink link;
    link.port().setPort(device.path());
    QStringList messages;
    QStringList lost;
    QObject::connect(&link, &ReaderLink::messageReceived, [&](const QString& m) { messages << m; });
    QObject::connect(&link, &ReaderLink::readerLost, [&](const QString& reason) { lost << reason; });
    link.port().Open();
    device.write("NOC");
    ASSERT_TRUE(SpinUntil([&] { return link.buffer().size() == 3; }, 2000));
    link.port().Close();
    ASSERT_TRUE(SpinUntil([&] { return !messages.isEmpty(); }, 2000));
    EXPECT_EQ(messages, QStringList{"NOC"});
    EXPECT_TRUE(lost.isEmpty());
}

} // namespace
} // namespace kavlo::link
