#include "store/SalesReport.h"

#include "store/SalesList.h"

#include <algorithm>

namespace kavlo::store {

void SalesReport::Report(const QString& firstDay, const QString& lastDay)
{
    // Emptied quietly: the page is told once, when the new rows (or the
    // failure) are there.
    m_open = false;
    std::vector<SaleRow>().swap(m_rows); // gives the memory back before the new list is read
    m_total = 0;
    m_current = -1;
    try {
        m_rows = ListSales(m_conn, firstDay, lastDay);
    } catch (...) {
        changed(Change::Rows);
        throw;
    }
    m_open = true;
    m_total = TotalOf(m_rows);
    m_current = m_rows.empty() ? -1 : 0;
    changed(Change::Rows);
}

void SalesReport::Close()
{
    const bool hadRows = m_open;
    m_open = false;
    std::vector<SaleRow>().swap(m_rows);
    m_total = 0;
    m_current = -1;
    if (hadRows)
        changed(Change::Rows);
}

void SalesReport::setCurrentRow(int row)
{
    const int next = count() == 0 ? -1 : std::clamp(row, 0, count() - 1);
    if (next == m_current)
        return;
    m_current = next;
    changed(Change::CurrentRow);
}

void SalesReport::changed(Change change)
{
    if (m_changed)
        m_changed(change);
}

} // namespace kavlo::store
