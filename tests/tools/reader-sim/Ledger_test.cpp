/*
 * Tests Ledger::Line and Ledger::Read. Line writes the card, the signed change and the balance in
 * pesos with two decimals, separated by single spaces. Read accepts exactly that shape, tolerating
 * only a trailing "\n" or "\r\n", and otherwise returns nullopt.
 */
#include "Ledger.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace kavlo::sim {

// Prints an Entry in the ledger's field order, in cents, when a comparison fails.
void PrintTo(const Ledger::Entry& e, std::ostream* os)
{
    *os << e.rfid << ' ' << e.changeCents << ' ' << e.balanceCents;
}

namespace {

TEST(Ledger, LineSaysCardChangeAndBalanceInPesos)
{
    EXPECT_EQ(Ledger::Line("04A1", 5000, 20000), "04A1 +50.00 200.00");
    EXPECT_EQ(Ledger::Line("04A1", -20050, 0), "04A1 -200.50 0.00");
    // The change always carries a sign, even +0.00, while the balance has none.
    EXPECT_EQ(Ledger::Line("B7", 0, 5), "B7 +0.00 0.05");
}

TEST(Ledger, ReadTakesBackTheLinesItWrote)
{
    using Entry = Ledger::Entry;
    // A change without "+", a third decimal, a comma, a fourth field or a doubled space each makes
    // the line unreadable.
    const struct {
        std::string line;
        std::optional<Entry> entry;
    } cases[] = {
        {"04A1 +50.00 200.00", Entry{"04A1", 5000, 20000}},
        {"04A1 -200.50 0.00\n", Entry{"04A1", -20050, 0}},
        {"B7 +0.00 0.05\r\n", Entry{"B7", 0, 5}},
        {"L3C4 +0.01 999999999999.99", Entry{"L3C4", 1, 99999999999999}},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"04A1 +50.00", std::nullopt},              // no balance
        {"04A1 +50.00 200.00 7", std::nullopt},     // a fourth field
        {" +50.00 200.00", std::nullopt},           // no card
        {"04A1  +50.00 200.00", std::nullopt},      // two spaces
        {"04A1 50.00 200.00", std::nullopt},        // the change unsigned
        {"04A1 +50.005 200.00", std::nullopt},      // three decimals
        {"04A1 +5O.00 200.00", std::nullopt},       // a letter O
        {"04A1 +50.00 200.00x", std::nullopt},
        {"04A1 +50,00 200.00", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ledger::Read(c.line), c.entry) << '"' << c.line << '"';

    // Any line Line writes must read back as the same entry.
    for (const auto& [rfid, change, balance] : {Entry{"04A1", 123456, 123456}, Entry{"Z", -5, 0}})
        EXPECT_EQ(Ledger::Read(Ledger::Line(rfid, change, balance)), (Entry{rfid, change, balance}));
}

} // namespace
} // namespace kavlo::sim
