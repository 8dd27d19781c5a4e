#include "store/SalesList.h"

#include "store/Connection.h"
#include "store/Statement.h"

namespace kavlo::store {

// Three things differ from a plain LEFT JOIN on the RFID:
// - a sale is joined to the first holder row of its RFID by id only, so
//   holders that share an RFID never list one sale twice;
// - a NULL address or phone counts as empty text, so the name still shows;
// - the caller binds the last day up to 23:59:59, so its last minute counts.
// "Walk-in" stands for a sale without a holder row or without a name.
const char* const kSalesListSql =
    "SELECT s.id, s.rfid_no, s.fAmount, s.dDate, "
    "CASE WHEN c.sName IS NULL THEN 'Walk-in' "
    "ELSE (c.sName || ', ' || IFNULL(c.sAddress, '') || ' ' || IFNULL(c.sPhone, '')) END as sName "
    "FROM sales s LEFT JOIN customers c "
    "ON c.id = (SELECT min(h.id) FROM customers h WHERE h.sRFID = s.rfid_no) "
    "WHERE s.dDate BETWEEN :dFrom AND :dTo ORDER BY dDate DESC";

QString SalesListFrom(const QString& firstDay)
{
    return firstDay;
}

QString SalesListTo(const QString& lastDay)
{
    return lastDay.isEmpty() ? lastDay : lastDay + QStringLiteral(" 23:59:59");
}

std::vector<SaleRow> ListSales(Connection& conn, const QString& firstDay, const QString& lastDay)
{
    Statement stmt(conn.handle(), QString::fromLatin1(kSalesListSql));
    stmt.bindText(QStringLiteral("dFrom"), SalesListFrom(firstDay));
    stmt.bindText(QStringLiteral("dTo"), SalesListTo(lastDay));
    const int id = stmt.columnIndex(QStringLiteral("id"));
    const int rfid = stmt.columnIndex(QStringLiteral("rfid_no"));
    const int amount = stmt.columnIndex(QStringLiteral("fAmount"));
    const int date = stmt.columnIndex(QStringLiteral("dDate"));
    const int name = stmt.columnIndex(QStringLiteral("sName"));
    std::vector<SaleRow> rows;
    while (stmt.step()) {
        SaleRow& row = rows.emplace_back();
        row.id = stmt.value(id).toLongLong();
        row.rfid_no = stmt.value(rfid).toString();
        const QVariant a = stmt.value(amount);
        if (a.isValid())
            row.fAmount = a.toDouble();
        row.dDate = stmt.value(date).toString();
        row.sName = stmt.value(name).toString();
    }
    return rows;
}

} // namespace kavlo::store
