#pragma once

#include "core/SaleRow.h"

#include <QString>

#include <vector>

namespace kavlo::store {

class Connection;
class SalesQuery;

// The sales between two dates, newest first, each with its holder: the
// statement behind the report page and the printed report.
extern const char* const kSalesListSql;

// The bounds as bound to :dFrom and :dTo, for the days' texts "yyyy-mm-dd"
// (or empty). The first day counts from 00:00:00, the last day up to
// 23:59:59. An empty first day sorts before every sale (the list starts at
// the oldest), an empty last day before every sale too (the list is empty).
QString SalesListFrom(const QString& firstDay);
QString SalesListTo(const QString& lastDay);

// "Report" on uQuery: closes it, sets the statement, binds dFrom and dTo as
// text and executes. Throws on an error, leaving the query closed.
void RunSalesList(SalesQuery& uQuery, const QString& firstDay, const QString& lastDay);

// The same on a query of its own, for whoever needs only the rows.
std::vector<SaleRow> ListSales(Connection& conn, const QString& firstDay, const QString& lastDay);

// How SQLite runs the sales list on this file: EXPLAIN QUERY PLAN, a line a
// step ("id parent detail").
std::vector<QString> SalesListPlan(Connection& conn);

} // namespace kavlo::store
