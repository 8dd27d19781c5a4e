#include "store/SalesList.h"

#include "store/Connection.h"
#include "store/SalesQuery.h"
#include "store/Statement.h"

namespace kavlo::store {

// Three things differ from a plain LEFT JOIN of sales and customers on the
// RFID:
// - a sale is joined to the first holder row of its RFID in id order only,
//   so holders that share an RFID never list one sale twice (f holds one
//   row per RFID: with min(id), SQLite takes the other columns from the row
//   of that id);
// - a NULL address or phone counts as empty text, so the name still shows;
// - the caller binds the last day up to 23:59:59, so its last minute counts.
// "Walk-in" stands for a sale without a holder row or without a name.
// f holds only the RFIDs sold in the range and their holder texts, built
// once per card: with the indexes of the schema it is a few index look-ups,
// and on a file without indexes it still costs one pass over each table
// instead of one pass over customers per sale.
const char* const kSalesListSql =
    "SELECT s.id, s.rfid_no, s.fAmount, s.dDate, IFNULL(f.holder, 'Walk-in') as sName "
    "FROM sales s LEFT JOIN ("
    "SELECT sRFID, min(id), "
    "CASE WHEN sName IS NULL THEN 'Walk-in' "
    "ELSE (sName || ', ' || IFNULL(sAddress, '') || ' ' || IFNULL(sPhone, '')) END AS holder "
    "FROM customers "
    "WHERE sRFID IN (SELECT rfid_no FROM sales WHERE dDate BETWEEN :dFrom AND :dTo) "
    "GROUP BY sRFID) f ON f.sRFID = s.rfid_no "
    "WHERE s.dDate BETWEEN :dFrom AND :dTo ORDER BY dDate DESC";

QString SalesListFrom(const QString& firstDay)
{
    return firstDay + QStringLiteral(" 00:00:00");
}

QString SalesListTo(const QString& lastDay)
{
    return lastDay + QStringLiteral(" 23:59:59");
}

void RunSalesList(SalesQuery& uQuery, const QString& firstDay, const QString& lastDay)
{
    uQuery.setActive(false);
    uQuery.setSQL(QString::fromLatin1(kSalesListSql));
    uQuery.FindParam(QStringLiteral("dFrom"))->setAsString(SalesListFrom(firstDay));
    uQuery.FindParam(QStringLiteral("dTo"))->setAsString(SalesListTo(lastDay));
    uQuery.Execute();
}

std::vector<SaleRow> ListSales(Connection& conn, const QString& firstDay, const QString& lastDay)
{
    SalesQuery query(conn);
    RunSalesList(query, firstDay, lastDay);
    return query.takeRows();
}

std::vector<QString> SalesListPlan(Connection& conn)
{
    Statement plan(conn.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(kSalesListSql));
    std::vector<QString> lines;
    while (plan.step())
        lines.push_back(QStringLiteral("%1 %2 %3").arg(plan.int64(0)).arg(plan.int64(1)).arg(plan.value(3).toString()));
    return lines;
}

} // namespace kavlo::store
