#include "link/MessageFramer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kavlo::link {
namespace {

struct Arrival {
    qint64 at;
    const char* text;
};

// The framer is told the time, so the silence is checked to the
// millisecond: 99 ms after the last character is too early, 100 is not.
TEST(MessageFramer, AMessageEndsAfterOneHundredMillisecondsOfSilence)
{
    const struct {
        const char* name;
        std::vector<Arrival> arrivals;
        qint64 askedAt;
        std::optional<QString> message;
    } cases[] = {
        {"nothing arrived", {}, 500, std::nullopt},
        {"99 ms after", {{0, "NOCARD"}}, 99, std::nullopt},
        {"100 ms after", {{0, "NOCARD"}}, 100, QStringLiteral("NOCARD")},
        {"101 ms after", {{0, "NOCARD"}}, 101, QStringLiteral("NOCARD")},
        {"pieces 30 ms apart, 99 ms after the last", {{0, "NOC"}, {30, "ARD"}}, 129, std::nullopt},
        {"pieces 30 ms apart, 100 ms after the last", {{0, "NOC"}, {30, "ARD"}}, 130, QStringLiteral("NOCARD")},
        {"two messages 99 ms apart are one", {{0, "NOCARD"}, {99, "ID:04A1:0:5"}}, 199,
         QStringLiteral("NOCARDID:04A1:0:5")},
        {"a late arrival restarts the silence", {{0, "ID:"}, {150, "04A1"}}, 249, std::nullopt},
    };
    for (const auto& c : cases) {
        MessageFramer framer;
        for (const Arrival& a : c.arrivals)
            framer.append(QString::fromLatin1(a.text), a.at);
        EXPECT_EQ(framer.take(c.askedAt), c.message) << c.name;
    }
}

TEST(MessageFramer, TwoMessagesOneHundredMillisecondsApartAreTwo)
{
    MessageFramer framer;
    framer.append("NOCARD", 0);
    EXPECT_EQ(framer.take(100), QStringLiteral("NOCARD"));
    framer.append("ID:04A1:0:5", 100);
    EXPECT_EQ(framer.take(199), std::nullopt);
    EXPECT_EQ(framer.take(200), QStringLiteral("ID:04A1:0:5"));
    EXPECT_FALSE(framer.holdsText());
}

TEST(MessageFramer, DueInCountsFromTheLastArrival)
{
    MessageFramer framer;
    framer.append("NOC", 10);
    EXPECT_EQ(framer.dueIn(10), 100);
    EXPECT_EQ(framer.dueIn(60), 50);
    framer.append("ARD", 60);
    EXPECT_EQ(framer.dueIn(60), 100);
    EXPECT_EQ(framer.dueIn(161), 0);
}

TEST(MessageFramer, ADiscardedPartMessageIsNeverHandedOver)
{
    MessageFramer framer;
    framer.append("NL:04A1:0:15", 0); // "...:150" was cut by a failing device
    framer.discard();
    EXPECT_EQ(framer.take(1000), std::nullopt);
    framer.append("NOCARD", 1000);
    EXPECT_EQ(framer.take(1100), QStringLiteral("NOCARD"));
}

} // namespace
} // namespace kavlo::link
