#include "link/MessageFramer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kavlo::link {

// Found by GoogleTest next to MessageFramer::Message.
void PrintTo(const MessageFramer::Message& m, std::ostream* os)
{
    *os << '"' << m.text.toStdString() << "\" from " << m.firstByteMs;
}

namespace {

using Message = MessageFramer::Message;

struct Arrival {
    qint64 at;
    QString text;
};

// Every whole message the framer has when asked at `askedAt`.
std::vector<Message> feedAndTakeAll(const std::vector<Arrival>& arrivals, qint64 askedAt)
{
    MessageFramer framer;
    for (const Arrival& a : arrivals)
        framer.append(a.text, a.at);
    std::vector<Message> messages;
    while (std::optional<Message> message = framer.take(askedAt))
        messages.push_back(*message);
    return messages;
}

// A record sent at 9600 baud: one character every millisecond from `at`.
std::vector<Arrival> onTheLine(const char* record, qint64 at)
{
    std::vector<Arrival> arrivals;
    for (const char* c = record; *c; ++c)
        arrivals.push_back({at++, QString(QLatin1Char(*c))});
    return arrivals;
}

std::vector<Arrival> operator+(std::vector<Arrival> a, const std::vector<Arrival>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The framer is told the time, so the silence is checked to the
// millisecond: 99 ms after the last character is too early, 100 is not.
// The arrival times decide where a message ends, not the time the framer
// is asked: a thread that was held asks late and still gets the messages
// as the line cut them.
TEST(MessageFramer, AMessageEndsWhereOneHundredMillisecondsOfSilenceFollow)
{
    const struct {
        const char* name;
        std::vector<Arrival> arrivals;
        qint64 askedAt;
        std::vector<Message> messages;
    } cases[] = {
        {"nothing arrived", {}, 500, {}},
        {"99 ms after", {{0, "NOCARD"}}, 99, {}},
        {"100 ms after", {{0, "NOCARD"}}, 100, {{"NOCARD", 0}}},
        {"101 ms after", {{0, "NOCARD"}}, 101, {{"NOCARD", 0}}},
        {"pieces 30 ms apart, 99 ms after the last", {{0, "NOC"}, {30, "ARD"}}, 129, {}},
        {"pieces 30 ms apart, 100 ms after the last", {{0, "NOC"}, {30, "ARD"}}, 130, {{"NOCARD", 0}}},
        {"two messages 50 ms apart are one", {{0, "NOCARD"}, {50, "ID:04A1:0:5"}}, 150,
         {{"NOCARDID:04A1:0:5", 0}}},
        {"two messages 99 ms apart are one, asked late", {{0, "NOCARD"}, {99, "ID:04A1:0:5"}}, 5000,
         {{"NOCARDID:04A1:0:5", 0}}},
        {"two messages 150 ms apart are two", {{0, "NOCARD"}, {150, "ID:04A1:0:5"}}, 250,
         {{"NOCARD", 0}, {"ID:04A1:0:5", 150}}},
        {"two messages 100 ms apart are two, asked late", {{10, "NOCARD"}, {110, "ID:04A1:0:5"}}, 5000,
         {{"NOCARD", 10}, {"ID:04A1:0:5", 110}}},
        {"the second still arriving stays", {{0, "NOCARD"}, {150, "ID:04A1"}}, 249, {{"NOCARD", 0}}},
        {"a late arrival restarts the silence", {{0, "ID:"}, {150, "04A1"}}, 249, {{"ID:", 0}}},
        // Card B, then card A 300 ms later, while the thread that takes
        // them is held for seconds: two records, each with its own time.
        {"two records 300 ms apart, asked 4.5 s later",
         onTheLine("ID:04B2:0:0.00", 0) + onTheLine("ID:04A1:0:150.00", 314), 4500,
         {{"ID:04B2:0:0.00", 0}, {"ID:04A1:0:150.00", 314}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feedAndTakeAll(c.arrivals, c.askedAt), c.messages) << c.name;
}

TEST(MessageFramer, MessagesAreTakenOneByOneOldestFirst)
{
    MessageFramer framer;
    framer.append("NOCARD", 0);
    framer.append("ID:04A1:0:5", 100);
    framer.append("NOCARD", 300);
    EXPECT_EQ(framer.take(300), (Message{"NOCARD", 0}));
    EXPECT_EQ(framer.take(300), (Message{"ID:04A1:0:5", 100}));
    EXPECT_EQ(framer.take(399), std::nullopt);
    EXPECT_TRUE(framer.holdsText());
    EXPECT_EQ(framer.take(400), (Message{"NOCARD", 300}));
    EXPECT_FALSE(framer.holdsText());
}

TEST(MessageFramer, DueInCountsFromTheLastArrival)
{
    MessageFramer framer;
    EXPECT_EQ(framer.dueIn(0), std::nullopt); // nothing held
    framer.append("NOC", 10);
    EXPECT_EQ(framer.dueIn(10), 100);
    EXPECT_EQ(framer.dueIn(60), 50);
    framer.append("ARD", 60);
    EXPECT_EQ(framer.dueIn(60), 100);
    EXPECT_EQ(framer.dueIn(161), 0);
    framer.append("NOCARD", 400); // the one before has ended: due at once
    EXPECT_EQ(framer.dueIn(400), 0);
    framer.take(400);
    EXPECT_EQ(framer.dueIn(400), 100);
}

TEST(MessageFramer, ADiscardedPartMessageIsNeverHandedOver)
{
    MessageFramer framer;
    framer.append("NOCARD", 0);
    framer.append("NL:04A1:0:15", 200); // "...:150" was cut by a failing device
    framer.discard();
    EXPECT_EQ(framer.take(1000), (Message{"NOCARD", 0})); // it had ended: it stays
    EXPECT_EQ(framer.take(1000), std::nullopt);
    framer.append("NOCARD", 1000);
    EXPECT_EQ(framer.take(1100), (Message{"NOCARD", 1000}));
}

} // namespace
} // namespace kavlo::link
