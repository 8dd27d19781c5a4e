#pragma once

#include "core/SaleRow.h"

#include <QString>

#include <functional>
#include <vector>

namespace kavlo::store {

class Connection;

// What the report page lists (uQuery): the sales list run for two days, its
// rows, the current row, and the count and total the operator counts the
// till against. Plain state that the grid, the status bar and the printed report
// read; the window only shows it.
class SalesReport {
public:
    enum class Change { Rows, CurrentRow };

    explicit SalesReport(Connection& conn) : m_conn(conn) {}

    // "Report" for the two days' texts ("yyyy-mm-dd" or empty): the rows
    // newest first, the first one current. On an error nothing is listed and
    // the error is thrown on.
    void Report(const QString& firstDay, const QString& lastDay);
    // Lists nothing: no rows, no current row.
    void Close();

    // Whether a list is shown (it may have no rows).
    bool isOpen() const { return m_open; }
    const std::vector<SaleRow>& rows() const { return m_rows; }
    int count() const { return int(rows().size()); }
    // The sum of the listed amounts (TotalOf), taken once when they are listed.
    double total() const { return m_total; }

    // The current row: -1 when no row is listed. Setting it keeps it within
    // the rows (printing leaves the last row current).
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // Called after every change of the rows or the current row.
    void setChangedHook(std::function<void(Change)> hook) { m_changed = std::move(hook); }

private:
    void changed(Change change);

    Connection& m_conn;
    bool m_open = false;
    std::vector<SaleRow> m_rows;
    double m_total = 0;
    int m_current = -1;
    std::function<void(Change)> m_changed;
};

} // namespace kavlo::store
