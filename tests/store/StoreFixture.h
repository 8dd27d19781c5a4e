#pragma once

#include "store/Connection.h"
#include "store/CustomerTable.h"
#include "store/SqlCommand.h"
#include "store/SqlQuery.h"
#include "store/SqliteError.h"

#include <QString>

#include <string>

namespace kavlo::test {

// The statement texts the program runs, exactly as it writes them.
inline const QString kSaleInsert = QStringLiteral(
    "INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(:rfidno, :amount, "
    "datetime(\"now\",\"localtime\"));");
inline const QString kStartupSalesList = QStringLiteral(
    "SELECT s.id, s.rfid_no, s.fAmount, s.dDate, c.sName  FROM sales s INNER JOIN customers c "
    "ON s.rfid_no = c.sRFID");
inline const QString kSalesList = QStringLiteral(
    "SELECT s.id, s.rfid_no, s.fAmount, s.dDate, CASE WHEN c.sName IS NULL THEN 'Walk-in' ELSE "
    "(c.sName || ', ' || c.sAddress || ' ' || c.sPhone) END as sName FROM sales s LEFT JOIN "
    "customers c ON s.rfid_no = c.sRFID WHERE s.dDate BETWEEN :dFrom AND :dTo ORDER BY dDate DESC");

// The filter text the program sets for an RFID: quotes doubled.
QString rfidFilter(const QString& rfid);

// The four store objects on one connection, as the window holds them, and
// the sequences the card handling runs through them.
struct Store {
    explicit Store(const QString& path);

    store::Connection UConn;
    store::SqlCommand uqSave{UConn};
    store::CustomerTable uCustomers{UConn};
    store::SqlQuery uQuery{UConn};

    void saveSale(const QString& rfid, double amount);
    // Open, filter on the RFID and read again: the holder lookup.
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
