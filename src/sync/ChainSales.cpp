/*
 * Lists the central database's sales for a span of days, of every counter or of one named counter,
 * as a report groups them. ListChainSales first checks that a named counter exists, then runs one
 * query ordered by counter name. It walks the rows once, filling a SaleRow from each and counting
 * the rows of each run of equal counter names into the counters list.
 */
#include "sync/ChainSales.h"

#include "store/SalesList.h"
#include "sync/PgConnection.h"

namespace kavlo::sync {

namespace {

// The shop's sales list over every counter: the same holder text, the
// same "Walk-in", a sale listed once per holder row of its card at its
// own counter.
const char* const kChainSales =
    "SELECT c.name, s.local_id, s.rfid_no, s.amount::float8, s.sold_at,"
    " CASE WHEN h.name IS NULL THEN 'Walk-in' ELSE (h.name || ', ' || h.address || ' ' || h.phone) END"
    " FROM kavlo.sales s JOIN kavlo.counters c ON c.id = s.counter_id"
    " LEFT JOIN kavlo.holders h ON h.counter_id = s.counter_id AND h.rfid = s.rfid_no"
    " WHERE s.sold_at BETWEEN $1 AND $2 AND ($3::text IS NULL OR c.name = $3)"
    " ORDER BY c.name, s.sold_at DESC, s.local_id DESC";
const char* const kCounterKnown = "SELECT count(*) FROM kavlo.counters WHERE name = $1";

} // namespace

ChainSales ListChainSales(PgConnection& conn, const QString& firstDay, const QString& lastDay, const QString& counter)
{
    // An empty name skips the check and lists all counters.
    if (!counter.isEmpty() && conn.exec(kCounterKnown, {counter.toUtf8()}).int64(0, 0) == 0)
        throw CentralError(QStringLiteral("no counter named '%1' in the central database").arg(counter).toStdString());
    const PgResult result = conn.exec(kChainSales, {store::SalesListFrom(firstDay).toUtf8(),
                                                    store::SalesListTo(lastDay).toUtf8(),
                                                    counter.isEmpty() ? QByteArray() : counter.toUtf8()});
    ChainSales sales;
    sales.rows.reserve(std::size_t(result.rows()));
    for (int i = 0; i < result.rows(); ++i) {
        const QString name = result.text(i, 0);
        // Works only because the query orders by c.name, which keeps each counter's rows together:
        // names A, A, B give (A, 2) and (B, 1).
        if (sales.counters.empty() || sales.counters.back().first != name)
            sales.counters.emplace_back(name, 0);
        ++sales.counters.back().second;
        SaleRow row;
        row.id = result.int64(i, 1);
        row.rfid_no = result.text(i, 2);
        // A NULL amount leaves fAmount at its default.
        if (!result.isNull(i, 3))
            row.fAmount = result.bytes(i, 3).toDouble();
        row.dDate = result.text(i, 4);
        row.sName = result.text(i, 5);
        sales.rows.push_back(std::move(row));
    }
    return sales;
}

} // namespace kavlo::sync
