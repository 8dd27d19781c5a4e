/*
 * Runs every central-database statement one counter's sync needs, on one PgConnection. Sales and
 * holders go in by COPY into session temporary tables, made once per ChainDb, and an INSERT ...
 * SELECT then moves them into the kavlo tables with the counter id as $1. Each write runs inside a
 * PgTransaction, so a throw part-way rolls the whole batch back. appendSales takes the counter's
 * advisory lock and rereads the stored highest id before copying; when another sync has moved that
 * id on, it returns without writing.
 */
#include "sync/ChainDb.h"

#include "sync/CentralRows.h"
#include "sync/PgConnection.h"

namespace kavlo::sync {

namespace {

// Two syncs of the same counter (the window's job and a kavlo-sync run)
// take turns on this lock, keyed by the counter's id.
const char* const kLockCounter = "SELECT pg_advisory_xact_lock(1263555148, $1::integer)";

// Finds the counter by the connection's login role; the subqueries give its highest stored
// local_id (0 when it has none) and its count of unsettled differences.
const char* const kWhoAmI =
    "SELECT c.id, c.name,"
    " (SELECT coalesce(max(s.local_id), 0) FROM kavlo.sales s WHERE s.counter_id = c.id),"
    " (SELECT count(*) FROM kavlo.sale_differences d WHERE d.counter_id = c.id AND d.settled_at IS NULL)"
    " FROM kavlo.counters c WHERE c.db_role = current_user";
// Read under the lock in appendSales; coalesce turns an empty counter into 0, the afterId of a
// first sync.
const char* const kLastSaleId = "SELECT coalesce(max(local_id), 0) FROM kavlo.sales WHERE counter_id = $1";
// Rows arrive by COPY into a temporary table first: COPY cannot write into
// a table under row-level security.
const char* const kMakeIncomingSales =
    "CREATE TEMP TABLE IF NOT EXISTS incoming_sales"
    " (local_id bigint, rfid_no text, amount numeric, sold_at text) ON COMMIT DELETE ROWS";
// ON COMMIT DELETE ROWS empties both staging tables at each commit, so rows copied for one batch
// never reach the next.
const char* const kMakeIncomingHolders =
    "CREATE TEMP TABLE IF NOT EXISTS incoming_holders"
    " (local_id bigint, rfid text, name text, address text, phone text, total_loads bigint) ON COMMIT DELETE ROWS";
const char* const kCopySales = "COPY incoming_sales FROM STDIN";
const char* const kCopyHolders = "COPY incoming_holders FROM STDIN";
// Has no conflict clause: a local_id already stored for the counter fails the unique (counter_id,
// local_id) key and the whole batch, which the lock and id check in appendSales keep from
// happening.
const char* const kAppendSales =
    "INSERT INTO kavlo.sales (counter_id, local_id, rfid_no, amount, sold_at)"
    " SELECT $1, local_id, rfid_no, amount, sold_at FROM incoming_sales";
const char* const kAddUnsent = "INSERT INTO kavlo.sales (counter_id, local_id, rfid_no, amount, sold_at)"
                               " SELECT $1, local_id, rfid_no, amount, sold_at FROM incoming_sales"
                               " ON CONFLICT (counter_id, local_id) DO NOTHING";
// Updates a holder only when some column differs; IS DISTINCT FROM treats two NULLs as equal, so
// an unchanged row is not rewritten.
const char* const kPutHolders =
    "INSERT INTO kavlo.holders AS h (counter_id, local_id, rfid, name, address, phone, total_loads)"
    " SELECT $1, local_id, rfid, name, address, phone, total_loads FROM incoming_holders"
    " ON CONFLICT (counter_id, local_id) DO UPDATE SET rfid = excluded.rfid, name = excluded.name,"
    " address = excluded.address, phone = excluded.phone, total_loads = excluded.total_loads"
    " WHERE (h.rfid, h.name, h.address, h.phone, h.total_loads)"
    " IS DISTINCT FROM (excluded.rfid, excluded.name, excluded.address, excluded.phone, excluded.total_loads)";
// The half-open range (afterId, lastId], in id order; amount comes as text for AmountOf.
const char* const kSalesBetween =
    "SELECT local_id, rfid_no, amount::text, sold_at FROM kavlo.sales"
    " WHERE counter_id = $1 AND local_id > $2 AND local_id <= $3 ORDER BY local_id";
// On a repeat, the new values replace the old. noticed_at keeps its first time only while the
// difference is open and unchanged, otherwise it restarts at now(). settled_at is cleared, so a
// settled difference that shows again reopens.
const char* const kNoteDifference =
    "INSERT INTO kavlo.sale_differences AS d (counter_id, local_id, gone, rfid_no, amount, sold_at)"
    " VALUES ($1, $2, $3, $4, $5, $6)"
    " ON CONFLICT (counter_id, local_id) DO UPDATE SET gone = excluded.gone, rfid_no = excluded.rfid_no,"
    " amount = excluded.amount, sold_at = excluded.sold_at,"
    " noticed_at = CASE WHEN d.settled_at IS NULL AND (d.gone, d.rfid_no, d.amount, d.sold_at)"
    " IS NOT DISTINCT FROM (excluded.gone, excluded.rfid_no, excluded.amount, excluded.sold_at)"
    " THEN d.noticed_at ELSE now() END, settled_at = NULL";
// $4 is an array literal of the ids just noted; every other open difference in the range is
// settled.
const char* const kSettleDifferences =
    "UPDATE kavlo.sale_differences SET settled_at = now()"
    " WHERE counter_id = $1 AND local_id > $2 AND local_id <= $3 AND settled_at IS NULL"
    " AND NOT (local_id = ANY ($4::bigint[]))";
const char* const kOpenDifferences =
    "SELECT count(*) FROM kavlo.sale_differences WHERE counter_id = $1 AND settled_at IS NULL";

// Decimal text for libpq's text parameters, e.g. 42 gives "42".
QByteArray Number(qint64 value)
{
    return QByteArray::number(value);
}

// A transaction taken back when it ends without commit(), also by an error.
class PgTransaction {
public:
    // exec throws when BEGIN fails, so a constructed PgTransaction is always inside an open
    // transaction.
    explicit PgTransaction(PgConnection& conn) : m_conn(conn) { m_conn.exec("BEGIN"); }
    ~PgTransaction()
    {
        if (m_open && m_conn.usable()) {
            try {
                m_conn.exec("ROLLBACK");
            } catch (const CentralError&) {
                // The server ends it by itself when the connection goes.
            }
        }
    }
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    void commit()
    {
        // Cleared before COMMIT, so a failing COMMIT is not followed by a ROLLBACK from the
        // destructor.
        m_open = false;
        m_conn.exec("COMMIT");
    }

private:
    PgConnection& m_conn;
    bool m_open = true;
};

} // namespace

CounterInfo ChainDb::whoAmI()
{
    const PgResult result = m_conn.exec(kWhoAmI);
    // Zero rows, and also more than one, throw.
    if (result.rows() != 1)
        throw CentralError(QStringLiteral("the role %1 is no counter's: add a row to kavlo.counters naming it "
                                          "(INSERT INTO kavlo.counters(name, db_role) VALUES ('Shop name', '%1'))")
                               .arg(m_conn.user())
                               .toStdString());
    return {int(result.int64(0, 0)), result.text(0, 1), result.int64(0, 2), result.int64(0, 3)};
}

void ChainDb::copyRows(const char* copySql, const QByteArray& rows)
{
    // The temporary tables belong to the session; a ChainDb stays on one connection, so the flag
    // matches it, and IF NOT EXISTS makes a repeat harmless.
    if (!m_tablesMade) {
        m_conn.exec(kMakeIncomingSales);
        m_conn.exec(kMakeIncomingHolders);
        m_tablesMade = true;
    }
    m_conn.copyIn(copySql, rows);
}

qint64 ChainDb::appendSales(int counterId, qint64 afterId, const std::vector<store::SyncSale>& sales)
{
    if (sales.empty())
        return afterId;
    PgTransaction appending(m_conn);
    const QByteArray counter = Number(counterId);
    // A transaction-level lock, held until commit or rollback, so a second sync of the same
    // counter waits here.
    m_conn.exec(kLockCounter, {counter});
    const qint64 stored = m_conn.exec(kLastSaleId, {counter}).int64(0, 0);
    // Example: afterId 100 but 150 stored: 150 is returned, nothing is copied, and the destructor
    // rolls back and so releases the lock.
    if (stored != afterId)
        return stored;
    QByteArray rows;
    rows.reserve(qsizetype(sales.size()) * 48);
    for (const store::SyncSale& sale : sales)
        AppendSaleRow(rows, sale);
    copyRows(kCopySales, rows);
    m_conn.exec(kAppendSales, {counter});
    appending.commit();
    // The last element's id is taken as the new highest, so the sales must come in ascending id
    // order.
    return sales.back().id;
}

void ChainDb::addUnsent(int counterId, const std::vector<store::SyncSale>& sales)
{
    if (sales.empty())
        return;
    PgTransaction adding(m_conn);
    QByteArray rows;
    for (const store::SyncSale& sale : sales)
        AppendSaleRow(rows, sale);
    copyRows(kCopySales, rows);
    m_conn.exec(kAddUnsent, {Number(counterId)});
    adding.commit();
}

void ChainDb::putHolders(int counterId, const std::vector<store::SyncHolder>& holders)
{
    if (holders.empty())
        return;
    PgTransaction putting(m_conn);
    QByteArray rows;
    rows.reserve(qsizetype(holders.size()) * 64);
    for (const store::SyncHolder& holder : holders)
        AppendHolderRow(rows, holder);
    copyRows(kCopyHolders, rows);
    m_conn.exec(kPutHolders, {Number(counterId)});
    putting.commit();
}

std::vector<store::SyncSale> ChainDb::salesBetween(int counterId, qint64 afterId, qint64 lastId)
{
    const PgResult result = m_conn.exec(kSalesBetween, {Number(counterId), Number(afterId), Number(lastId)});
    std::vector<store::SyncSale> sales;
    sales.reserve(size_t(result.rows()));
    for (int row = 0; row < result.rows(); ++row)
        sales.push_back({result.int64(row, 0), result.bytes(row, 1), AmountOf(result.bytes(row, 2)),
                         result.bytes(row, 3)});
    return sales;
}

void ChainDb::noteDifferences(int counterId, qint64 afterId, qint64 lastId,
                              const std::vector<SaleDifference>& differences)
{
    PgTransaction noting(m_conn);
    const QByteArray counter = Number(counterId);
    // Ids 5 and 9 give "{5,9}"; no differences give "{}", which settles every open one in the
    // range.
    QByteArray ids = "{";
    for (const SaleDifference& d : differences) {
        const store::SyncSale now = d.now ? CentralSale(*d.now) : store::SyncSale{};
        // For a sale gone from loader.db, the default SyncSale's null byte arrays go as SQL NULL.
        m_conn.exec(kNoteDifference, {counter, Number(d.sent.id), d.now ? "false" : "true", now.rfid,
                                      now.amount ? AmountText(*now.amount) : QByteArray(), now.localDateTime});
        if (ids.size() > 1)
            ids.append(',');
        ids.append(Number(d.sent.id));
    }
    ids.append('}');
    // Runs after the notes, in the same transaction, so only ids not found again this time are
    // settled.
    m_conn.exec(kSettleDifferences, {counter, Number(afterId), Number(lastId), ids});
    noting.commit();
}

qint64 ChainDb::openDifferences(int counterId)
{
    return m_conn.exec(kOpenDifferences, {Number(counterId)}).int64(0, 0);
}

} // namespace kavlo::sync
