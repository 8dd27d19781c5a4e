/*
 * Fills a database with generated holders and sales. In each statement a recursive CTE counts i
 * from 1 to the asked number, and one INSERT computes every row's texts, amounts and dates from i
 * and the bound settings. Holders go in first, and a sale's card is built from a holder index with
 * the same hex format, so it matches a holder row's card.
 */
#include "store/SampleData.h"

#include "store/Connection.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace kavlo::store {

namespace {

// Holder i gets the card printf('%08X', i * cardStep), eight uppercase hex digits. With phoneCycle
// 3 the number fed to the phone format runs 1, 2, 0, 1 for i = 1..4, so phones repeat every three
// holders.
const QString kHolders = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :holders) "
    "INSERT INTO customers(sRFID, sName, sAddress, sPhone) "
    "SELECT printf('%08X', i * :cardStep), 'Holder ' || i, printf(:address, i), "
    "printf(:phone, CASE WHEN :phoneCycle > 0 THEN i % :phoneCycle ELSE i END) FROM n");

// A sale's holder index is (i * holderStride) % holders + 1: holders 3 and stride 2 give 3, 2, 1
// for i = 1, 2, 3. Its date lies i * spanSeconds / sales whole seconds after firstDate, so sale 4
// of 4 over 86400 seconds falls a full day later.
const QString kSales = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :sales) "
    "INSERT INTO sales(rfid_no, fAmount, dDate) "
    "SELECT CASE WHEN :walkInEvery > 0 AND i % :walkInEvery = 0 "
    "THEN printf(:walkInCard, CASE WHEN :walkInCards > 0 THEN i % :walkInCards ELSE i END) "
    "ELSE printf('%08X', ((i * :holderStride) % :holders + 1) * :cardStep) END, "
    ":amount + (i % :amountCycle) * :amountStep, "
    "datetime(:firstDate, '+' || (i * :spanSeconds / :sales) || ' seconds') FROM n");

} // namespace

void AddSampleData(Connection& conn, const SampleData& data)
{
    // Commit is only reached after both inserts have run; a throw from step() leaves it unreached.
    Transaction all(conn.handle(), Transaction::Lock::Deferred);
    if (data.holders > 0) {
        Statement holders(conn.handle(), kHolders);
        holders.bindInt64(QStringLiteral("holders"), data.holders);
        holders.bindInt64(QStringLiteral("cardStep"), data.cardStep);
        holders.bindText(QStringLiteral("address"), data.address);
        holders.bindText(QStringLiteral("phone"), data.phone);
        holders.bindInt64(QStringLiteral("phoneCycle"), data.phoneCycle);
        holders.step();
    }
    if (data.sales > 0) {
        Statement sales(conn.handle(), kSales);
        sales.bindInt64(QStringLiteral("sales"), data.sales);
        sales.bindInt64(QStringLiteral("holders"), data.holders);
        sales.bindInt64(QStringLiteral("cardStep"), data.cardStep);
        sales.bindInt64(QStringLiteral("holderStride"), data.holderStride);
        sales.bindInt64(QStringLiteral("walkInEvery"), data.walkInEvery);
        sales.bindText(QStringLiteral("walkInCard"), data.walkInCard);
        sales.bindInt64(QStringLiteral("walkInCards"), data.walkInCards);
        sales.bindDouble(QStringLiteral("amount"), data.amount);
        sales.bindInt64(QStringLiteral("amountCycle"), data.amountCycle);
        sales.bindDouble(QStringLiteral("amountStep"), data.amountStep);
        sales.bindText(QStringLiteral("firstDate"), data.firstDate);
        sales.bindInt64(QStringLiteral("spanSeconds"), data.spanSeconds);
        sales.step();
    }
    all.commit();
}

} // namespace kavlo::store
