#pragma once

#include "store/Params.h"
#include "core/SaleRow.h"

#include <QString>

#include <vector>

namespace kavlo::store {

class Connection;

// The query behind the report page and the printed report (uQuery): a
// statement text, its named text parameters and Execute, with the result
// kept as SaleRow values read by column name (id, rfid_no, fAmount, dDate,
// sName). Repeated texts (a card's RFID, a holder's name) share one copy, so
// ten years of sales fit in memory.
class SalesQuery {
public:
    explicit SalesQuery(Connection& conn) : m_conn(conn) {}

    void setActive(bool active); // false closes and forgets the rows; true runs the text when closed
    bool Active() const { return m_active; }
    void setSQL(const QString& sql);
    const QString& SQL() const { return m_sql; }
    Param* FindParam(const QString& name) { return m_params.FindParam(name); }

    // Closes when open, runs the text with its parameters and keeps every
    // result row in the statement's order. On an error the query stays closed.
    void Execute();

    int RecordCount() const { return int(m_rows.size()); }
    const std::vector<SaleRow>& rows() const { return m_rows; }
    // Hands the rows over and closes.
    std::vector<SaleRow> takeRows();

private:
    Connection& m_conn;
    QString m_sql;
    Params m_params;
    bool m_active = false;
    std::vector<SaleRow> m_rows;
};

} // namespace kavlo::store
