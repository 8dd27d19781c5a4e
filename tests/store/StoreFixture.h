#pragma once

#include "store/Connection.h"
#include "store/CustomerFilter.h"
#include "store/CustomerTable.h"
#include "store/Holders.h"
#include "store/Sales.h"
#include "store/SqlQuery.h"
#include "store/SqliteError.h"

#include <QString>

#include <string>

namespace kavlo::test {

inline const QString kStartupSalesList = QStringLiteral(
    "SELECT s.id, s.rfid_no, s.fAmount, s.dDate, c.sName  FROM sales s INNER JOIN customers c "
    "ON s.rfid_no = c.sRFID");
inline const QString kSalesList = QStringLiteral(
    "SELECT s.id, s.rfid_no, s.fAmount, s.dDate, CASE WHEN c.sName IS NULL THEN 'Walk-in' ELSE "
    "(c.sName || ', ' || c.sAddress || ' ' || c.sPhone) END as sName FROM sales s LEFT JOIN "
    "customers c ON s.rfid_no = c.sRFID WHERE s.dDate BETWEEN :dFrom AND :dTo ORDER BY dDate DESC");

// The filter text the program sets for an RFID: quotes doubled.
inline QString rfidFilter(const QString& rfid)
{
    return store::CustomerFilter::forRfid(rfid);
}

// The store objects on one connection, as the counter holds them, and the
// steps of the holder cursor the tests drive one by one.
struct Store {
    explicit Store(const QString& path);

    store::Connection UConn;
    store::Sales sales{UConn};
    store::Holders holders{UConn};
    store::CustomerTable& uCustomers = holders.cursor();
    store::SqlQuery uQuery{UConn};

    void saveSale(const QString& rfid, double amount) { sales.record(rfid, amount); }
    // Open, filter on the RFID and read again: the first steps of the
    // holder lookup, without editing.
    void lookUp(const QString& rfid);
    // Append a holder with the four columns the program writes, and Post.
    void appendHolder(const QString& rfid, const QString& name);
};

// what() of the StoreError that f throws, or "no error".
template <typename F>
std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const store::StoreError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace kavlo::test
