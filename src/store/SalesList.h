#pragma once

#include "store/SaleRow.h"

#include <QString>

#include <vector>

namespace kavlo::store {

class Connection;

// The sales between two dates, newest first, each with its holder: the
// statement behind the report page and the printed report.
extern const char* const kSalesListSql;

// The bounds as bound to :dFrom and :dTo. The first day counts from its
// first second; the last day counts whole, to its last second. An empty
// field stays empty (an empty last day lists nothing).
QString SalesListFrom(const QString& firstDay);
QString SalesListTo(const QString& lastDay);

// Runs the statement with the two days' texts ("yyyy-mm-dd" or empty).
std::vector<SaleRow> ListSales(Connection& conn, const QString& firstDay, const QString& lastDay);

} // namespace kavlo::store
