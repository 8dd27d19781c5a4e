/*
 * Tests SimReader, which keeps every card it has seen with at most one on the reader. place puts a
 * card down and returns its "ID:rfid:type:balance" record, and remove returns "NOCARD". command
 * parses "addLoad=amount" for the card on the reader and answers with "NL:..." and the new
 * balance. A deduction below zero gets the unchanged ID record, and malformed input or no card
 * gets no answer. An applied hook sees each change that actually took place.
 */
#include "SimReader.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kavlo::sim {
namespace {

// The reader holds card 04A1 (type 1, 150.00) unless onReader is false.
struct CommandCase {
    // Serves as the test's name through PrintTo and the name generator at the end of the suite.
    const char* name;
    std::string command;
    // nullopt means the reader sends nothing back.
    std::optional<std::string> answer;
    // The balance is checked even when there is no answer, to prove the command left it alone.
    std::int64_t balanceAfter; // cents of 04A1
    bool onReader = true;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimReaderCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SimReaderCommand, AnswersAndBalance)
{
    const CommandCase& c = GetParam();
    SimReader reader;
    // 15000 cents is the 150.00 that the ID and NL records show.
    reader.place("04A1", 1, 15000);
    // Removing takes the card off the reader but keeps it in cards(), so the check below still
    // finds it.
    if (!c.onReader)
        reader.remove();

    EXPECT_EQ(reader.command(c.command), c.answer);
    ASSERT_EQ(reader.cards().size(), 1u);
    EXPECT_EQ(reader.cards().front().cents, c.balanceAfter);
}

// A deduction of exactly the balance brings it to 0.00, while one cent more is refused with the ID
// record. A trailing line end is tolerated, but any other trailing text, a comma or a wrong-case
// key gets no answer.
INSTANTIATE_TEST_SUITE_P(SimReader, SimReaderCommand, ::testing::Values(
    CommandCase{"Load", "addLoad=150", "NL:04A1:1:300.00", 30000},
    CommandCase{"Deduct", "addLoad=-50", "NL:04A1:1:100.00", 10000},
    CommandCase{"LeadingZeros", "addLoad=005", "NL:04A1:1:155.00", 15500},
    CommandCase{"ExplicitPlus", "addLoad=+1", "NL:04A1:1:151.00", 15100},
    CommandCase{"Centavos", "addLoad=2.5", "NL:04A1:1:152.50", 15250},
    CommandCase{"ResetWithBalanceText", "addLoad=-150.00", "NL:04A1:1:0.00", 0},
    CommandCase{"DeductPastBalanceRefused", "addLoad=-200", "ID:04A1:1:150.00", 15000},
    CommandCase{"DeductOneCentTooMany", "addLoad=-150.01", "ID:04A1:1:150.00", 15000},
    CommandCase{"TrailingLineEndTolerated", "addLoad=10\r\n", "NL:04A1:1:160.00", 16000},
    CommandCase{"NoCardNoAnswer", "addLoad=5", std::nullopt, 15000, false},
    CommandCase{"NoNumber", "addLoad=", std::nullopt, 15000},
    CommandCase{"SignOnly", "addLoad=-", std::nullopt, 15000},
    CommandCase{"NotANumber", "addLoad=abc", std::nullopt, 15000},
    CommandCase{"TrailingGarbage", "addLoad=5x", std::nullopt, 15000},
    CommandCase{"ThreeDecimals", "addLoad=1.234", std::nullopt, 15000},
    CommandCase{"ThousandsSeparator", "addLoad=1,000", std::nullopt, 15000},
    CommandCase{"WrongCase", "addload=5", std::nullopt, 15000},
    CommandCase{"TwoCommandsRunTogether", "addLoad=5addLoad=6", std::nullopt, 15000},
    CommandCase{"Garbage", std::string("\x00\xff hello", 8), std::nullopt, 15000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimReader, PlaceCreatesUnknownCardsWithDefaults)
{
    SimReader reader;
    // An unknown card starts as type 0 with 0.00.
    EXPECT_EQ(reader.place("04A1"), "ID:04A1:0:0.00");
    EXPECT_EQ(reader.place("B7", 3, 12345), "ID:B7:3:123.45");
    // The card placed last is the one on the reader.
    ASSERT_NE(reader.cardOnReader(), nullptr);
    EXPECT_EQ(reader.cardOnReader()->rfid, "B7");
    EXPECT_EQ(reader.cards().size(), 2u);
}

TEST(SimReader, PlaceOfAKnownCardKeepsOrReplacesItsValues)
{
    SimReader reader;
    reader.place("04A1", 2, 5000);
    reader.remove();
    // Leaving out the type or balance keeps the stored value, and a value that is given replaces
    // it, even 0.
    EXPECT_EQ(reader.place("04A1"), "ID:04A1:2:50.00");
    EXPECT_EQ(reader.place("04A1", 1), "ID:04A1:1:50.00");
    EXPECT_EQ(reader.place("04A1", 1, 0), "ID:04A1:1:0.00");
    EXPECT_EQ(reader.cards().size(), 1u);
}

TEST(SimReader, LoadGoesToTheCardOnTheReaderOnly)
{
    SimReader reader;
    reader.place("A", 0, 1000);
    reader.place("B", 0, 2000);
    // Placing B takes A's place on the reader, so only B's balance moves.
    EXPECT_EQ(reader.command("addLoad=1"), "NL:B:0:21.00");
    EXPECT_EQ(reader.cards().at(0).cents, 1000);
}

TEST(SimReader, RemoveSendsNocardAndLoadsStop)
{
    SimReader reader;
    reader.place("04A1", 0, 1000);
    EXPECT_EQ(reader.remove(), "NOCARD");
    EXPECT_EQ(reader.cardOnReader(), nullptr);
    EXPECT_EQ(reader.command("addLoad=1"), std::nullopt);
}

TEST(SimReader, AppliedHookSeesEveryAppliedChangeOnly)
{
    SimReader reader;
    std::vector<std::string> applied;
    reader.setAppliedHook([&](const SimCard& card, std::int64_t change) {
        // The hook gets the card after the change and the change in cents. "A 5000 6000" is 1000
        // plus 5000.
        applied.push_back(card.rfid + ' ' + std::to_string(change) + ' ' + std::to_string(card.cents));
    });
    reader.place("A", 0, 1000);
    reader.command("addLoad=50");
    reader.command("addLoad=-2000"); // refused: the balance would go below zero
    reader.command("addLoad=x");     // no command
    reader.place("B", 0, 0);
    // "-0" parses as a change of zero and counts as applied, whereas refused or unparsable
    // commands never reach the hook.
    reader.command("addLoad=-0");    // applied, even though it changes nothing
    reader.remove();
    reader.command("addLoad=5"); // no card
    EXPECT_EQ(applied, (std::vector<std::string>{"A 5000 6000", "B 0 0"}));
}

TEST(SimReader, RejectsRfidsThatWouldBreakTheRecord)
{
    SimReader reader;
    // An empty rfid, a ":" that splits record fields, a space or a NUL would break the record.
    for (const std::string& rfid : {std::string(), std::string("04:A1"), std::string("04 A1"), std::string("04\0A1", 5)})
        EXPECT_THROW(reader.place(rfid), std::invalid_argument) << rfid;
    // Types 4 and -1 are refused here, while type 3 was accepted earlier.
    EXPECT_THROW(reader.place("04A1", 4), std::invalid_argument);
    EXPECT_THROW(reader.place("04A1", -1), std::invalid_argument);
    // A place call that throws stores no card.
    EXPECT_TRUE(reader.cards().empty());
}

} // namespace
} // namespace kavlo::sim
