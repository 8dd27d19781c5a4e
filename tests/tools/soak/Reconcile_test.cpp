/*
 * Tests the soak tool's bookkeeping: Reconcile compares the load and reset commands sent with the
 * credits the card ledger shows, the sales recorded and the amounts the operator was told about,
 * and returns counts plus one detail line per kind of problem. Each money case is one table row
 * run through the same checks. Separate tests cover the totals, the peso-to-cents conversions both
 * ways, and how SoakPrompts sorts the dialog texts an operator would see into counters, mismatch
 * loads and leftovers.
 */
#include "Reconcile.h"
#include "SoakPrompts.h"

#include <gtest/gtest.h>

namespace kavlo::soak {
namespace {

// Builds a SentCommand with the reset flag false; reset below is the same with the flag true.
SentCommand load(const char* rfid, qint64 cents) { return {rfid, false, cents}; }
SentCommand reset(const char* rfid, qint64 cents) { return {rfid, true, cents}; }

// One reconciliation row: sent is the command order, ledger the credits the card actually got,
// sales the recorded sales, told the amounts reported back. The last three fields are the expected
// counts.
struct MoneyCase {
    const char* name;
    std::vector<SentCommand> sent;
    std::vector<CardAmount> ledger;
    std::vector<CardAmount> sales;
    std::vector<CardAmount> told;
    int discrepancies;
    int doubleSales;
    // Defaults to 0, so only rows that expect a told mismatch need to spell it out.
    int toldMismatches = 0;
};

void PrintTo(const MoneyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReconcileCase : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(ReconcileCase, CountsWhatDoesNotAddUp)
{
    const MoneyCase& c = GetParam();
    const Reconciliation r = Reconcile(c.sent, c.ledger, c.sales, c.told);
    EXPECT_EQ(r.discrepancies, c.discrepancies) << r.details.join("; ").toStdString();
    EXPECT_EQ(r.doubleSales, c.doubleSales) << r.details.join("; ").toStdString();
    EXPECT_EQ(r.toldMismatches, c.toldMismatches);
    // Details hold one line per kind of problem, not per problem: SaleOnTheWrongCard, with 1
    // discrepancy and 1 double sale, expects 2 lines, and told mismatches add none.
    EXPECT_EQ(r.details.size(), (c.discrepancies > 0 ? 1 : 0) + (c.doubleSales > 0 ? 1 : 0));
}

// In CreditBeforeItsCommandDoesNotMatch, commands 100 then 5000 meet credits 5000 then 100. The
// 5000 credit takes the second command, so the later 100 credit has no command left and counts as
// 1 discrepancy. The only sale, 5000, matches its load.
INSTANTIATE_TEST_SUITE_P(Reconcile, ReconcileCase, ::testing::Values(
    MoneyCase{"EveryLoadItsSale", {load("A", 5000), load("B", -2000)}, {{"A", 5000}, {"B", -2000}},
              {{"B", -2000}, {"A", 5000}}, {}, 0, 0},
    MoneyCase{"UnappliedCommandsNeedNoSale", {load("A", 5000), load("A", 5000), load("A", 100)},
              {{"A", 5000}}, {{"A", 5000}}, {}, 0, 0},
    MoneyCase{"AppliedLoadWithoutSale", {load("A", 5000)}, {{"A", 5000}}, {}, {}, 1, 0},
    MoneyCase{"AppliedLoadWithoutSaleButToldAsMismatch", {load("A", 5000)}, {{"A", 5000}}, {}, {{"A", 5000}}, 0, 0, 1},
    MoneyCase{"ToldAboutAnotherAmountExcusesNothing", {load("A", 5000)}, {{"A", 5000}}, {}, {{"A", 2000}}, 1, 0},
    MoneyCase{"SaleWithoutAnAppliedLoad", {load("A", 5000)}, {}, {{"A", 5000}}, {}, 0, 1},
    MoneyCase{"TwoSalesForOneLoad", {load("A", 5000)}, {{"A", 5000}}, {{"A", 5000}, {"A", 5000}}, {}, 0, 1},
    MoneyCase{"SaleOnTheWrongCard", {load("A", 5000)}, {{"A", 5000}}, {{"B", 5000}}, {}, 1, 1},
    MoneyCase{"ResetRecordsNoSale", {reset("A", -15000)}, {{"A", -15000}}, {}, {}, 0, 0},
    MoneyCase{"ResetWithASaleIsADoubleSale", {reset("A", -15000)}, {{"A", -15000}}, {{"A", -15000}}, {}, 0, 1},
    MoneyCase{"CreditNoCommandAskedFor", {load("A", 5000)}, {{"A", 5000}, {"A", 5000}}, {{"A", 5000}}, {}, 1, 0},
    // The reader applies commands in the order they came, each once.
    MoneyCase{"CreditBeforeItsCommandDoesNotMatch", {load("A", 100), load("A", 5000)}, {{"A", 5000}, {"A", 100}},
              {{"A", 5000}}, {}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reconcile, TotalsLeaveResetsOut)
{
    // Two loads (A 5000, B 1234) and one reset (A -20000) are all credited, so credited cents are
    // 5000 + 1234 = 6234, with the reset left out, and they equal the two recorded sales.
    const Reconciliation r = Reconcile({load("A", 5000), reset("A", -20000), load("B", 1234)},
                                       {{"A", 5000}, {"A", -20000}, {"B", 1234}}, {{"A", 5000}, {"B", 1234}}, {});
    EXPECT_EQ(r.loadsApplied, 2);
    EXPECT_EQ(r.resetsApplied, 1);
    EXPECT_EQ(r.creditedCents, 6234);
    EXPECT_EQ(r.recordedCents, 6234);
    EXPECT_EQ(r.salesCount, 2);
}

TEST(Reconcile, MoneyConversions)
{
    // Amounts come as doubles that are not exact in binary: 0.29 * 100 is 28.999...
    const struct {
        double pesos;
        qint64 cents;
    } toCents[] = {{0.0, 0}, {0.29, 29}, {150.10, 15010}, {-50.25, -5025}, {999999.99, 99999999}};
    for (const auto& c : toCents)
        EXPECT_EQ(Cents(c.pesos), c.cents) << c.pesos;

    const struct {
        qint64 cents;
        const char* text;
    } toText[] = {{0, "0.00"}, {5, "0.05"}, {15025, "150.25"}, {-500, "-5.00"}, {-5, "-0.05"}, {99999999, "999999.99"}};
    for (const auto& c : toText)
        EXPECT_EQ(PesoText(c.cents), QString::fromLatin1(c.text)) << c.cents;
}

TEST(SoakPrompts, SortsTheBoxesAnOperatorSees)
{
    SoakPrompts prompts;
    prompts.notice("Load Successful.");
    // The same unconfirmed-load text is sent with clicking false and then true; the expected
    // counts put one in unconfirmedLoads and the other in reminders.
    prompts.error("The reader did not confirm the load of \u20B150.00 on card 04A1. Place the card on the reader "
                  "again before loading it again.");
    prompts.clicking = true;
    prompts.error("The reader did not confirm the load of \u20B150.00 on card 04A1. Place the card on the reader "
                  "again before loading it again.");
    prompts.clicking = false;
    // The card shows one amount and expects another after the load. The amount after "the load
    // of", ₱1,050.00, is what lands in mismatchLoads as 105000 cents for card 04A1.
    prompts.error("Card 04A1 shows a balance of \u20B11,175.00, but \u20B11,200.00 was expected after the load of "
                  "\u20B11,050.00 on card 04A1 (\u20B1150.00 before it). Nothing was recorded; check the card "
                  "before loading it again.");
    prompts.notice("The reader did apply the load of \u20B150.00 on card 04A1: its sale is now recorded.");
    // A text that matches none of the known patterns is kept unchanged in others.
    prompts.error("database is locked.");
    EXPECT_TRUE(prompts.confirm("Are you sure you want to reset the ballance?"));

    // Each of the six counters ends at exactly 1, so every prompt above was sorted into one place
    // and none was counted twice.
    EXPECT_EQ(prompts.counts.confirmed, 1);
    EXPECT_EQ(prompts.counts.unconfirmedLoads, 1);
    EXPECT_EQ(prompts.counts.reminders, 1);
    EXPECT_EQ(prompts.counts.settledMismatch, 1);
    EXPECT_EQ(prompts.counts.settledApplied, 1);
    EXPECT_EQ(prompts.counts.questions, 1);
    ASSERT_EQ(prompts.mismatchLoads.size(), 1u);
    EXPECT_EQ(prompts.mismatchLoads[0].rfid, "04A1");
    EXPECT_EQ(prompts.mismatchLoads[0].cents, 105000);
    EXPECT_EQ(prompts.others, QStringList{"database is locked."});
}

TEST(SoakPrompts, PesoCents)
{
    // The peso sign and thousands separators are stripped: "₱1,050.00" gives 105000 cents, and a
    // minus after the sign is kept.
    EXPECT_EQ(PesoCents("\u20B11,050.00"), 105000);
    EXPECT_EQ(PesoCents("\u20B1-50.25"), -5025);
    EXPECT_EQ(PesoCents("\u20B10.00"), 0);
}

} // namespace
} // namespace kavlo::soak
