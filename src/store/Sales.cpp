#include "store/Sales.h"

#include "store/Connection.h"
#include "store/SqliteError.h"
#include "store/Statement.h"

#include <sqlite3.h>

namespace kavlo::store {

namespace {

const QString kSaleInsert = QStringLiteral(
    "INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(:rfidno, :amount, datetime(\"now\",\"localtime\"));");
const QString kDatedSaleInsert =
    QStringLiteral("INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(:rfidno, :amount, :date)");

void exec(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError(db, rc);
}

} // namespace

Sales::Sales(Connection& conn)
    : m_conn(conn)
    , uqSave(conn)
{
    uqSave.setSQL(kSaleInsert);
}

void Sales::checkCanRecord()
{
    // A trial insert, taken back: it meets a missing table or column, a
    // read-only file and another program's lock just as the real one would.
    sqlite3* db = m_conn.handle();
    exec(db, "BEGIN IMMEDIATE");
    try {
        Statement& trial = m_conn.prepared(kSaleInsert);
        const ResetOnExit done(trial);
        trial.bindText(QStringLiteral("rfidno"), QString());
        trial.bindDouble(QStringLiteral("amount"), 0);
        trial.step();
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db, "ROLLBACK");
}

void Sales::record(const QString& rfid, double amount)
{
    uqSave.ParamByName(QStringLiteral("rfidno")).setAsString(rfid);
    uqSave.ParamByName(QStringLiteral("amount")).setAsFloat(amount);
    uqSave.ExecSQL();
}

void Sales::recordAt(const QString& rfid, double amount, const QString& localDateTime)
{
    Statement& stmt = m_conn.prepared(kDatedSaleInsert);
    const ResetOnExit done(stmt);
    stmt.bindText(QStringLiteral("rfidno"), rfid);
    stmt.bindDouble(QStringLiteral("amount"), amount);
    stmt.bindText(QStringLiteral("date"), localDateTime);
    stmt.step();
}

void Sales::recordAll(const std::vector<DatedSale>& sales)
{
    sqlite3* db = m_conn.handle();
    exec(db, "BEGIN IMMEDIATE");
    try {
        for (const DatedSale& sale : sales)
            recordAt(sale.rfid, sale.amount, sale.localDateTime);
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace kavlo::store
