#include "store/SalesReport.h"

#include "store/SalesList.h"
#include "store/SalesQuery.h"

#include <algorithm>

namespace kavlo::store {

void SalesReport::Report(const QString& firstDay, const QString& lastDay)
{
    // Closed quietly: the page is told once, when the new rows (or the
    // failure) are there.
    m_query.setActive(false);
    m_total = 0;
    m_current = -1;
    try {
        RunSalesList(m_query, firstDay, lastDay);
    } catch (...) {
        m_query.setActive(false);
        changed(Change::Rows);
        throw;
    }
    m_total = TotalOf(m_query.rows());
    m_current = m_query.rows().empty() ? -1 : 0;
    changed(Change::Rows);
}

void SalesReport::Close()
{
    const bool hadRows = m_query.Active();
    m_query.setActive(false);
    m_total = 0;
    m_current = -1;
    if (hadRows)
        changed(Change::Rows);
}

bool SalesReport::isOpen() const
{
    return m_query.Active();
}

const std::vector<SaleRow>& SalesReport::rows() const
{
    return m_query.rows();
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
