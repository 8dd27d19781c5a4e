/*
 * Checks sync::CompareSales, which lines up the sales in loader.db against the central copy by id,
 * and sync::DescribeDifference, which turns one difference into a sentence. A local row the
 * central copy lacks counts as unsent and not as a difference. A central row that changed or
 * vanished locally becomes a pair of the row as sent and the local row now, or nullopt when it is
 * gone.
 */
#include "sync/SalesCheck.h"

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::store::SyncSale;

namespace {

// Every sale shares the same time and, by default, card 04A1, so the cases differ only where they
// mean to.
SyncSale Sale(qint64 id, double amount, const char* rfid = "04A1")
{
    return {id, rfid, amount, "2026-03-01 10:00:00"};
}

// Reduces the unsent rows to their ids, so each case can state them as plain numbers.
std::vector<qint64> Ids(const std::vector<SyncSale>& sales)
{
    std::vector<qint64> ids;
    for (const SyncSale& s : sales)
        ids.push_back(s.id);
    return ids;
}

TEST(SalesCheck, ComparesBothSidesIdById)
{
    // In each expected difference, the first element is the central row and the second is the
    // local one. In "a changed amount" the central copy holds 20 and loader.db holds 70, which
    // gives {Sale(2, 20), Sale(2, 70)}.
    struct Case {
        const char* what;
        std::vector<SyncSale> local, central;
        std::vector<qint64> unsent;
        std::vector<sync::SaleDifference> differences;
    };
    const Case cases[] = {
        {"the same rows", {Sale(1, 50), Sale(2, 20)}, {Sale(1, 50), Sale(2, 20)}, {}, {}},
        {"nothing on either side", {}, {}, {}, {}},
        {"a row not sent yet", {Sale(1, 50), Sale(2, 20), Sale(3, 5)}, {Sale(1, 50), Sale(3, 5)}, {2}, {}},
        {"a changed amount", {Sale(1, 50), Sale(2, 70)}, {Sale(1, 50), Sale(2, 20)}, {}, {{Sale(2, 20), Sale(2, 70)}}},
        {"a changed card", {Sale(1, 50, "04B2")}, {Sale(1, 50)}, {}, {{Sale(1, 50), Sale(1, 50, "04B2")}}},
        {"a row gone", {Sale(2, 20)}, {Sale(1, 50), Sale(2, 20)}, {}, {{Sale(1, 50), std::nullopt}}},
        {"every row gone", {}, {Sale(1, 50), Sale(2, 20)}, {}, {{Sale(1, 50), std::nullopt}, {Sale(2, 20), std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are passed in id order. "a row not sent yet" yields id 2 as unsent and no
        // difference at all.
        const sync::SalesComparison got = sync::CompareSales(c.local, c.central);
        EXPECT_EQ(Ids(got.unsent), c.unsent);
        EXPECT_EQ(got.differences, c.differences);
    }
}

TEST(SalesCheck, ComparesTheTextAsTheCentralCopyHoldsIt)
{
    // A NUL in loader.db travels as U+FFFD: that is no difference.
    const SyncSale local{1, QByteArray("04\0A1", 5), 50, "2026-03-01 10:00:00"};
    // These three bytes are the UTF-8 form of U+FFFD, standing where the local text has its NUL.
    const SyncSale central{1, "04\xef\xbf\xbd" "A1", 50, "2026-03-01 10:00:00"};
    EXPECT_TRUE(sync::CompareSales({local}, {central}).differences.empty());
    // NULL and empty text are not the same.
    EXPECT_EQ(sync::CompareSales({{1, QByteArray(""), 50, "d"}}, {{1, QByteArray(), 50, "d"}}).differences.size(), 1u);
}

TEST(SalesCheck, DescribesWhatWasSentAndWhatIsThereNow)
{
    // The first row is read as what was sent and the second as what loader.db holds now.
    EXPECT_EQ(sync::DescribeDifference({Sale(17, 50), Sale(17, 70)}),
              "sale 17 was sent as 04A1 50 2026-03-01 10:00:00; loader.db now holds 04A1 70 2026-03-01 10:00:00");
    // The amount is written without trailing zeros, so -20.5 stays -20.5. A nullopt local side
    // gives the "no longer in loader.db" wording.
    EXPECT_EQ(sync::DescribeDifference({Sale(17, -20.5), std::nullopt}),
              "sale 17 was sent as 04A1 -20.5 2026-03-01 10:00:00; it is no longer in loader.db");
}

} // namespace
