/*
 * Records and reads sales through statements the connection prepares. It records one sale stamped
 * with SQLite's local time, one with a given date, or a batch of dated sales in one write
 * transaction. It reads every sale's card and amount in id order, and the count and sum of
 * amounts.
 */
#include "store/Sales.h"

#include "store/Connection.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace kavlo::store {

namespace {

// The sale insert (uqSave); SQLite writes the local date and time.
const QString kSaleInsert = QStringLiteral(
    "INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(:rfidno, :amount, datetime('now','localtime'));");
const QString kDatedSaleInsert =
    QStringLiteral("INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(:rfidno, :amount, :date)");
const QString kSalesInOrder = QStringLiteral("SELECT rfid_no, fAmount FROM sales ORDER BY id");
// total() gives 0.0 for no rows or for all-NULL amounts, and count(*) also counts rows with a NULL
// amount.
const QString kSalesTotal = QStringLiteral("SELECT count(*), total(fAmount) FROM sales");

} // namespace

Sales::Sales(Connection& conn)
    : m_conn(conn)
{
}

void Sales::checkCanRecord()
{
    // A trial insert, taken back: it meets a missing table or column, a
    // read-only file and another program's lock just as the real one would.
    Transaction trial(m_conn.handle(), Transaction::Lock::Write);
    {
        Statement& insert = m_conn.prepared(kSaleInsert);
        const ResetOnExit done(insert);
        insert.bindText(QStringLiteral("rfidno"), QString());
        insert.bindDouble(QStringLiteral("amount"), 0);
        // The insert is stepped for real and then rolled back.
        insert.step();
    }
    trial.rollback();
}

void Sales::record(const QString& rfid, double amount)
{
    Statement& insert = m_conn.prepared(kSaleInsert);
    const ResetOnExit done(insert);
    insert.bindText(QStringLiteral("rfidno"), rfid);
    insert.bindDouble(QStringLiteral("amount"), amount);
    insert.step();
}

void Sales::recordAt(const QString& rfid, double amount, const QString& localDateTime)
{
    Statement& stmt = m_conn.prepared(kDatedSaleInsert);
    const ResetOnExit done(stmt);
    stmt.bindText(QStringLiteral("rfidno"), rfid);
    stmt.bindDouble(QStringLiteral("amount"), amount);
    // The date text is stored as given, with no check of its form.
    stmt.bindText(QStringLiteral("date"), localDateTime);
    stmt.step();
}

void Sales::recordAll(const std::vector<DatedSale>& sales)
{
    Transaction all(m_conn.handle(), Transaction::Lock::Write);
    // commit is reached only after every insert has stepped without throwing.
    for (const DatedSale& sale : sales)
        recordAt(sale.rfid, sale.amount, sale.localDateTime);
    all.commit();
}

std::vector<SaleAmount> Sales::inOrder()
{
    Statement& stmt = m_conn.prepared(kSalesInOrder);
    const ResetOnExit done(stmt);
    std::vector<SaleAmount> sales;
    while (stmt.step())
        sales.push_back({QString::fromUtf8(stmt.utf8(0)), stmt.real(1)});
    return sales;
}

SalesTotal Sales::total()
{
    Statement& stmt = m_conn.prepared(kSalesTotal);
    const ResetOnExit done(stmt);
    stmt.step();
    // The single row is read after one step; both columns have a value even for an empty table.
    return {stmt.int64(0), stmt.real(1)};
}

} // namespace kavlo::store
