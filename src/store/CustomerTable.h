#pragma once

#include "store/CustomerFilter.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace kavlo::store {

class Connection;

// The holder rows of one card (bound to ?1), first by id: what the cursor
// reads for every card the reader reports.
extern const char* const kHolderLookupSql;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// One row of table customers, columns in table order.
struct CustomerRow {
    static constexpr std::array<const char*, 6> kColumns{
        "id", "sRFID", "sName", "sAddress", "sPhone", "iTotalLoads"};
    std::array<QVariant, 6> values; // invalid QVariant: NULL

    static int columnIndex(const QString& name); // -1 when not a column
};

// The holder cursor over table customers (uCustomers).
//
// Rows are read from the database only when something asks for them, and
// only those the filter lets through (WHERE sRFID = ? ORDER BY id), so the
// table is never loaded whole. The program only ever looks at the first
// visible row and at the count. Only the first visible row by id is read,
// and count(*) of the visible rows when RecordCount is asked. Open and ExecSQL
// prepare the query (a missing table fails there and the cursor stays
// closed); a read that fails later (a lock) raises from whatever asked.
//
// The bound editors (name, phone, address) write their changed text into
// the current row themselves, before anything settles or posts the cursor.
class CustomerTable {
public:
    class Field {
    public:
        QString AsString() const;
        void setAsString(const QString& text);

    private:
        friend class CustomerTable;
        Field(CustomerTable& table, int column) : m_table(table), m_column(column) {}
        CustomerTable& m_table;
        int m_column;
    };

    explicit CustomerTable(Connection& conn);

    void Open();
    void Close();
    void ExecSQL();

    void setFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }
    // Only the form "sRFID = 'literal'" (two single quotes stand for one,
    // CustomerFilter::forRfid) is understood; a blank text means no filter. Anything else throws before
    // anything is settled or changed.
    void setFilter(const QString& filter);
    const QString& Filter() const { return m_filter; }

    DataSetState State() const { return m_state; }
    bool Active() const { return m_state != DataSetState::Inactive; }
    bool Modified() const { return m_modified; }
    int RecordCount(); // 0 while closed
    bool hasCurrentRow();

    void Edit();   // throws when closed or without a current row
    void Append(); // settles a pending row first
    // The column of that name in the current row; throws for an unknown name.
    // AsString reads empty text for NULL and while there is no current row;
    // setAsString throws unless editing or inserting.
    Field FindField(const QString& name);
    void Post();

private:
    void settle();
    // The pending edit or insertion is over (posted, dropped or closed):
    // nothing written, nothing modified, the cursor in `state`.
    void endPending(DataSetState state);
    void postPending();
    void postUpdate();
    void postInsert();
    void dropPending();
    void invalidateRows();
    void loadRows();
    void loadCount();
    void requireActive() const;
    void requireEditing() const;
    bool editing() const;
    bool filterInForce() const;
    QString firstRowsSql() const;
    QString columnText(int column);
    void writeColumn(int column, const QString& text);

    Connection& m_conn;
    bool m_filtered = false;
    QString m_filter;
    std::optional<CustomerFilter> m_parsedFilter; // nullopt: blank
    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;

    // The visible rows as far as they were read: their count and the current
    // (first) row. Read lazily: m_rowsLoaded is false until asked.
    bool m_rowsLoaded = false;
    bool m_countLoaded = false; // the count is read apart, when asked
    int m_recordCount = 0;
    std::optional<CustomerRow> m_current;
    CustomerRow m_asRead;            // the current row as read, for dropping an edit
    std::array<bool, 6> m_written{}; // columns written since Edit/Append
};

} // namespace kavlo::store
