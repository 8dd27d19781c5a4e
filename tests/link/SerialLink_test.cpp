/*
 * Drives SerialLink against a FarEnd device whose path it opens, reading and writing the far side
 * directly. The tests cover open and close reacting once each, opens that fail on a missing, busy
 * or non-terminal port and later succeed, how setPort reopens, the exact bytes WriteStr sends, how
 * much ReadStr returns, stale input not reaching a new session, and the link closing itself when
 * the device hangs up. Reactions turns the link's signals into a list of strings in arrival order,
 * so each test compares one expected sequence.
 */
#include "link/SerialLink.h"

#include "common/EventLoopWait.h"
#include "common/FarEnd.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

namespace kavlo::link {
namespace {

using test::FarEnd;
using test::SpinFor;
using test::SpinUntil;

// Records the link's open/close reactions in the order they happen.
struct Reactions {
    // The recorder sees only signals emitted after it is built, so tests create it just before the
    // calls whose reactions they check. The bool passed with openFailed is ignored.
    explicit Reactions(SerialLink& link)
    {
        QObject::connect(&link, &SerialLink::afterOpen, [this] { seen << "open"; });
        QObject::connect(&link, &SerialLink::afterClose, [this] { seen << "close"; });
        QObject::connect(&link, &SerialLink::openFailed,
                         [this](const QString& reason, bool) { seen << "open failed: " + reason; });
        QObject::connect(&link, &SerialLink::failed, [this](const QString& reason) { seen << "failed: " + reason; });
    }
    QStringList seen;
};

// The parent directory does not exist, so the open fails with "No such file or directory", the
// exact reason OpenMissingEndsClosed expects.
const QString MissingPort = QStringLiteral("/nonexistent/kavlo-port");

TEST(SerialLink, OpenAndCloseReactOnceEach)
{
    FarEnd device;
    SerialLink link;
    Reactions reactions(link);
    link.setPort(device.path());

    link.Open();
    // The second Open on an open link and the second Close on a closed one emit nothing, so seen
    // is exactly one "open" and one "close".
    link.Open();
    EXPECT_TRUE(link.Connected());
    link.Close();
    link.Close();
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(reactions.seen, QStringList({"open", "close"}));
}

enum class Blocker { Missing, HeldByAnotherLink, NotATerminal };

const char* blockerName(Blocker blocker)
{
    switch (blocker) {
    case Blocker::Missing: return "Missing";
    case Blocker::HeldByAnotherLink: return "HeldByAnotherLink";
    case Blocker::NotATerminal: return "NotATerminal";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

void PrintTo(Blocker blocker, std::ostream* os)
{
    *os << blockerName(blocker);
}

class SerialLinkOpenFailure : public ::testing::TestWithParam<Blocker> {};

TEST_P(SerialLinkOpenFailure, StaysClosedSaysWhyAndCanOpenLater)
{
    FarEnd device;
    // holder is declared for every case because holder.Close() runs after the switch in all of
    // them, but it has a port to release only in HeldByAnotherLink.
    SerialLink holder;
    QString name;
    switch (GetParam()) {
    case Blocker::Missing:
        name = MissingPort;
        break;
    case Blocker::HeldByAnotherLink:
        holder.setPort(device.path());
        holder.Open();
        ASSERT_TRUE(holder.Connected());
        name = device.path();
        break;
    case Blocker::NotATerminal:
        // /dev/null exists, so this failure is one that is not about a missing file.
        name = QStringLiteral("/dev/null");
        break;
    }

    SerialLink link;
    Reactions reactions(link);
    link.setPort(name);
    link.Open();
    EXPECT_FALSE(link.Connected());
    // Exactly one reaction, openFailed, is expected, with no afterOpen or afterClose around it.
    ASSERT_EQ(reactions.seen.size(), 1);
    EXPECT_TRUE(reactions.seen.front().startsWith("open failed: ")) << qPrintable(reactions.seen.front());
    EXPECT_GT(reactions.seen.front().size(), QString("open failed: ").size()); // a reason is given

    // Nothing of the failure lingers: once the port is free, it opens.
    reactions.seen.clear();
    holder.Close();
    // The link is closed here, so setPort should only store the new name, and the following Open
    // must succeed on the freed device.
    link.setPort(device.path());
    link.Open();
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(reactions.seen, QStringList({"open"}));
}

INSTANTIATE_TEST_SUITE_P(SerialLink, SerialLinkOpenFailure,
    ::testing::Values(Blocker::Missing, Blocker::HeldByAnotherLink, Blocker::NotATerminal),
    [](const auto& info) { return std::string(blockerName(info.param)); });

enum class NewName { Same, Other, Missing };

struct ReopenCase {
    const char* name;
    // startOpen says whether the link is opened on the first device before setPort. reactions
    // lists only the signals setPort itself causes.
    bool startOpen;
    NewName newName;
    QStringList reactions;
    bool connectedAfter;
};

void PrintTo(const ReopenCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerialLinkReopen : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(SerialLinkReopen, SettingPort)
{
    const ReopenCase& c = GetParam();
    FarEnd first;
    FarEnd second;
    SerialLink link;
    link.setPort(first.path());
    if (c.startOpen)
        link.Open();
    ASSERT_EQ(link.Connected(), c.startOpen);
    // The recorder is built after the initial open, so the "open" from that open is not counted.
    Reactions reactions(link);

    const QString name = c.newName == NewName::Same ? first.path()
        : c.newName == NewName::Other               ? second.path()
                                                    : MissingPort;
    link.setPort(name);

    EXPECT_EQ(link.Port(), name);
    EXPECT_EQ(reactions.seen, c.reactions);
    EXPECT_EQ(link.Connected(), c.connectedAfter);
    if (c.connectedAfter) {
        // The link really talks on the port it names now.
        link.WriteStr("x");
        FarEnd& expected = c.newName == NewName::Other ? second : first;
        EXPECT_EQ(expected.read(), "x");
    }
}

INSTANTIATE_TEST_SUITE_P(SerialLink, SerialLinkReopen, ::testing::Values(
    ReopenCase{"ClosedOtherOnlyStoresTheName", false, NewName::Other, {}, false},
    ReopenCase{"OpenSameDoesNothing", true, NewName::Same, {}, true},
    ReopenCase{"OpenOtherClosesThenOpens", true, NewName::Other, {"close", "open"}, true},
    ReopenCase{"OpenMissingEndsClosed", true, NewName::Missing, {"close", "open failed: No such file or directory"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialLink, WriteStrPutsExactlyTheBytesOnTheLine)
{
    QString all;
    QByteArray allBytes;
    // All 256 code points from 0 to 255 map to the same byte values, NUL included.
    for (int b = 0; b < 256; ++b) {
        all += QChar(b);
        allBytes += char(b);
    }
    const struct {
        const char* name;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"load command", "addLoad=5", QByteArray::fromHex("6164644c6f61643d35")},
        {"every byte, NUL included", all, allBytes},
        {"low 8 bits of wider characters", QString(QChar(0x20B1)) + QChar(0x0141), "\xB1\x41"},
        {"empty text", QString(), QByteArray()},
    };

    FarEnd device;
    SerialLink link;
    link.setPort(device.path());
    link.Open();
    ASSERT_TRUE(link.Connected());
    for (const auto& c : cases) {
        EXPECT_TRUE(link.WriteStr(c.text)) << c.name;
        // The bytes are on the line when WriteStr returns, and no more follow.
        EXPECT_EQ(device.read(), c.bytes) << c.name;
        EXPECT_EQ(device.readFor(120), QByteArray()) << c.name;
    }
    link.Close();
    // After Close, WriteStr returns false instead of sending anything.
    EXPECT_FALSE(link.WriteStr("addLoad=5"));
}

TEST(SerialLink, ReadStrTakesAtMostCountOfWhatArrived)
{
    FarEnd device;
    SerialLink link;
    link.setPort(device.path());
    QList<int> counts;
    // rxChar carries the count of characters that arrived: 6 for "NOCARD" delivered in one burst.
    QObject::connect(&link, &SerialLink::rxChar, [&](int count) { counts << count; });
    link.Open();

    device.write("NOCARD");
    ASSERT_TRUE(SpinUntil([&] { return !counts.isEmpty(); }, 1000));
    EXPECT_EQ(counts.first(), 6);
    EXPECT_EQ(link.ReadStr(4), "NOCA");
    // ReadStr(4) took "NOCA", so asking for 100 returns only the two characters left, "RD", and
    // the next call returns an empty string.
    EXPECT_EQ(link.ReadStr(100), "RD");
    EXPECT_EQ(link.ReadStr(100), QString());
}

TEST(SerialLink, BytesFromBeforeAnOpenAreNotDelivered)
{
    FarEnd device;
    SerialLink link;
    link.setPort(device.path());
    QString received;
    QObject::connect(&link, &SerialLink::rxChar,
                     [&](int count) { received += link.ReadStr(count); });

    link.Open();
    // Blocking signals keeps rxChar from firing, so "UNREAD" arrives but is never read. Neither it
    // nor "WHILE-CLOSED" may appear once the link reopens.
    link.blockSignals(true); // arrives, but nobody reads it before the close
    device.write("UNREAD");
    SpinFor(30);
    link.blockSignals(false);
    link.Close();
    device.write("WHILE-CLOSED");
    SpinFor(30);
    link.Open();
    device.write("NEW");

    ASSERT_TRUE(SpinUntil([&] { return received.size() >= 3; }, 1000));
    // After the first 3 characters arrive, a further 30 lets any stale bytes show up before the
    // comparison, so "NEW" must be the whole text.
    SpinFor(30);
    EXPECT_EQ(received, "NEW");
}

TEST(SerialLink, DeviceGoneClosesTheLink)
{
    auto device = std::make_unique<FarEnd>();
    SerialLink link;
    link.setPort(device->path());
    Reactions reactions(link);
    link.Open();
    ASSERT_TRUE(link.Connected());

    device->hangUp();
    // After the hang-up the link closes on its own, reporting "close" and then "failed" with a
    // message that starts with "the device ".
    ASSERT_TRUE(SpinUntil([&] { return !link.Connected(); }, 1000));
    ASSERT_EQ(reactions.seen.size(), 3);
    EXPECT_EQ(reactions.seen.mid(0, 2), QStringList({"open", "close"}));
    EXPECT_TRUE(reactions.seen.at(2).startsWith("failed: the device ")) << qPrintable(reactions.seen.at(2));

    // Closed, so Qt does not report the failed read again on every turn of
    // the event loop (kavlo_link_bench measures the processor time).
    EXPECT_FALSE(link.WriteStr("addLoad=5")); // goes nowhere
    EXPECT_FALSE(link.Connected());
}

} // namespace
} // namespace kavlo::link
